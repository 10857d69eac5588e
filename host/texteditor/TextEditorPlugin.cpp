/*
 * Sets up the text editor module: the plain text factory, the shared settings, the locator's line
 * filter and the Select Encoding command. What initialize creates, the destructor releases. Select
 * Encoding works on the current editor and passes the chosen codec to its document, which does the
 * reading.
 */
#include "texteditor/TextEditorPlugin.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/LineNumberFilter.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorSettings.h"

#include <QAction>
#include <QInputDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTextCodec>

namespace TextEditor {

TextEditorPlugin::TextEditorPlugin() = default;

TextEditorPlugin::~TextEditorPlugin()
{
    // The filter leaves the object pool before it is deleted, so the pool never holds a dead
    // object. If initialize did not run, the pointers are null and the deletes do nothing.
    if (m_pLineFilter)
        ExtensionSystem::PluginManager::removeObject(m_pLineFilter);
    delete m_pLineFilter;
    delete m_pFactory;
    delete m_pSettings;
}

bool TextEditorPlugin::initialize(const QStringList&, QString*)
{
    m_pFactory = new PlainTextEditorFactory;
    // Has to exist before editors are made: a widget connects to the settings in its constructor,
    // and only if there is an instance by then.
    m_pSettings = new TextEditorSettings;
    m_pLineFilter = new LineNumberFilter;
    ExtensionSystem::PluginManager::addObject(m_pLineFilter);
    createEncodingAction();
    return true;
}

void TextEditorPlugin::extensionsInitialized() {}

void TextEditorPlugin::createEncodingAction()
{
    Core::ActionContainer* pEdit = Core::ActionManager::actionContainer(Core::Constants::M_EDIT);
    auto* pAction = new QAction(tr("Select Encoding..."), this);
    connect(pAction, &QAction::triggered, this, &TextEditorPlugin::onSelectEncoding);
    Core::Command* pCommand = Core::ActionManager::registerAction(pAction, Core::Constants::SELECT_ENCODING);
    if (pEdit)
        pEdit->addAction(pCommand, Core::Constants::G_EDIT_OTHER);
}

// Shows the current unmodified file read with another encoding; it is saved as UTF-8 as before.
void TextEditorPlugin::onSelectEncoding()
{
    QPointer<BaseTextEditor> pEditor = qobject_cast<BaseTextEditor*>(Core::EditorManager::currentEditor());
    // Reading the file again replaces the text, so a document with unsaved changes is left alone,
    // as is one with no file to read.
    if (!pEditor || pEditor->textDocument()->isModified() || pEditor->textDocument()->filePath().isEmpty())
        return;
    QStringList cNames;
    for (const QByteArray& cName : QTextCodec::availableCodecs())
        cNames << QString::fromLatin1(cName);
    cNames.sort(Qt::CaseInsensitive);
    bool bOk = false;
    // If UTF-8 is not in the list, indexOf gives -1 and qMax preselects the first entry instead.
    const QString cChosen = QInputDialog::getItem(Core::ICore::mainWindow(), tr("Text Encoding"), tr("Encoding:"), cNames,
                                                  qMax(0, cNames.indexOf(QStringLiteral("UTF-8"))), false, &bOk);
    // The dialog's loop may have closed or edited the editor.
    QTextCodec* pCodec = QTextCodec::codecForName(cChosen.toLatin1());
    // The guard is tested before the document is used, and the modified state is checked anew
    // because the dialog ran its own event loop.
    if (!bOk || !pEditor || !pCodec || pEditor->textDocument()->isModified())
        return;
    pEditor->textDocument()->reloadWith(nullptr, pCodec);
}

} // namespace TextEditor
