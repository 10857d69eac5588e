/*
 * Joins a properties form and its document into one editor: the form shows the document, and a
 * change or a successful reload of the document makes the form read its names again.
 */
#include "vrn/editors/properties/PropertiesEditor.h"

#include "vrn/editors/properties/PropertiesEditorDlg.h"
#include "vrn/projects/PropertiesDocument.h"

#include "coreplugin/HelpItem.h"

namespace Morvanth::Vrn::Editors {

PropertiesEditor::PropertiesEditor(QObject* in_pParent)
    : Core::IEditor(in_pParent), m_pForm(new PropertiesEditorDlg), m_pDocument(new Projects::PropertiesDocument)
{
    // The document goes with the editor; the host may still hold it while the editor closes.
    m_pDocument->setParent(this);
    m_pForm->setDocument(m_pDocument);
    setContextHelp(Core::HelpItem(QStringLiteral("PropertyEditor")));
    setWidget(m_pForm);
    connect(m_pDocument, &Core::IDocument::contentsChanged, this, &PropertiesEditor::onContentsChanged);
    connect(m_pDocument, &Core::IDocument::reloadFinished, this, &PropertiesEditor::onReloadFinished);
}

PropertiesEditor::~PropertiesEditor()
{
    // The form goes here, while the document, a child of the editor, still exists; the QObject
    // base deletes that one afterwards.
    delete m_pForm.data();
}

Core::IDocument* PropertiesEditor::document() const
{
    return m_pDocument;
}

PropertiesEditorDlg* PropertiesEditor::form() const
{
    return m_pForm;
}

void PropertiesEditor::onContentsChanged()
{
    if (m_pForm)
        m_pForm->reloadNames();
}

void PropertiesEditor::onReloadFinished(bool in_bSuccess)
{
    // After a failed reload the form keeps the names it shows.
    if (in_bSuccess && m_pForm)
        m_pForm->reloadNames();
}

} // namespace Morvanth::Vrn::Editors
