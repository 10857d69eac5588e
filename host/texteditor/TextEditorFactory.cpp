/*
 * Assembles text editors from a document, a widget and an editor, taking the creators where they
 * are set and the plain classes otherwise. New editors and duplicates both run through
 * createEditorOn, so they get the same options; a duplicate differs in using the document it is
 * passed.
 */
#include "texteditor/TextEditorFactory.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorActionHandler.h"
#include "texteditor/TextEditorWidget.h"

#include <QPointer>

namespace TextEditor {

TextEditorFactory::TextEditorFactory(QObject* in_pParent) : Core::IEditorFactory(in_pParent) {}

Core::IEditor* TextEditorFactory::createEditor()
{
    return createEditorOn(nullptr);
}

BaseTextEditor* TextEditorFactory::createEditorOn(TextDocument* in_pShared)
{
    TextDocument* pDocument = in_pShared ? in_pShared : m_cDocumentCreator ? m_cDocumentCreator() : new TextDocument;
    TextEditorWidget* pWidget = m_cWidgetCreator ? m_cWidgetCreator() : new TextEditorWidget(nullptr);
    BaseTextEditor* pEditor = m_cEditorCreator ? m_cEditorCreator() : new BaseTextEditor;
    pWidget->setTextDocument(pDocument);
    if (m_cComment.isValid())
        pWidget->setCommentDefinition(m_cComment);
    pWidget->setMarksVisible(m_bMarksVisible);
    pWidget->setCodeFoldingSupported(m_bCodeFolding);
    pWidget->setParenthesesMatchingEnabled(m_bParentheses);
    if (in_pShared)
        pEditor->setSharedParts(pDocument, pWidget);
    else
        pEditor->setParts(pDocument, pWidget);
    // Comes after setTextDocument, since the widget ignores the request while it has no document.
    if (m_bGenericHighlighter)
        pWidget->setGenericHighlighting(true);
    // The editor may outlive the factory; the guard then makes duplication return null.
    const QPointer<TextEditorFactory> pFactory(this);
    pEditor->setDuplicator([pFactory](TextDocument* in_pDocument) {
        return pFactory ? pFactory->createEditorOn(in_pDocument) : nullptr;
    });
    return pEditor;
}

void TextEditorFactory::setEditorActionHandlers(uint in_nOptionalActions)
{
    m_nOptionalActions = in_nOptionalActions;
    // The old handler goes first: both use the same context, and its destructor could otherwise
    // take away the one the new handler has just activated.
    delete m_pActionHandler;
    m_pActionHandler = new TextEditorActionHandler(this, id(), id(), in_nOptionalActions);
}

} // namespace TextEditor
