/*
 * Binds the edit commands of one kind of text editor to whichever editor of that kind is current.
 * The constructor registers the actions and then follows the editor manager; a change of editor
 * picks the new target widget, switches the context on or off and hooks up the widget's undo, redo
 * and copy signals, which lead to updateActions. Triggered actions and updateActions both go
 * through m_pWidget, so that pointer decides what a command does and whether it is enabled. The
 * jump to a file is static and works on the widget it is handed, not on that pointer.
 */
#include "texteditor/TextEditorActionHandler.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorFactory.h"
#include "texteditor/TextEditorWidget.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"

#include <QAction>
#include <QFileInfo>
#include <QTextBlock>

namespace TextEditor {

TextEditorActionHandler::TextEditorActionHandler(QObject* in_pParent, Core::Id in_cEditorId, Core::Id in_cContextId,
                                                 uint in_nOptionalActions)
    : QObject(in_pParent), m_cEditorId(in_cEditorId), m_cContext(in_cContextId)
{
    m_pUndo = registerAction("QtCreator.Undo", tr("&Undo"), &QPlainTextEdit::undo);
    m_pRedo = registerAction("QtCreator.Redo", tr("&Redo"), &QPlainTextEdit::redo);
    m_pCut = registerAction("QtCreator.Cut", tr("Cu&t"), &QPlainTextEdit::cut);
    m_pCopy = registerAction("QtCreator.Copy", tr("&Copy"), &QPlainTextEdit::copy);
    m_pPaste = registerAction("QtCreator.Paste", tr("&Paste"), &QPlainTextEdit::paste);
    registerAction("QtCreator.SelectAll", tr("Select &All"), &QPlainTextEdit::selectAll);
    if (in_nOptionalActions & TextEditorFactory::UnCommentSelection)
        registerAction("TextEditor.UnCommentSelection", tr("Toggle Comment &Selection"),
                       &TextEditorWidget::unCommentSelection);
    if (in_nOptionalActions & TextEditorFactory::JumpToFileUnderCursor)
        registerAction("TextEditor.JumpToFileUnderCursor", tr("Jump To File Under Cursor"),
                       [](TextEditorWidget* in_pWidget) { jumpToFileUnderCursor(in_pWidget); });
    // The signal reports later changes only, so the direct call after it takes in an editor that
    // is current already. Both must follow the registrations above, because updateActions uses the
    // five stored actions without a null check.
    connect(Core::EditorManager::instance(), &Core::EditorManager::currentEditorChanged, this,
            &TextEditorActionHandler::onCurrentEditorChanged);
    onCurrentEditorChanged(Core::EditorManager::currentEditor());
}

// The actions leave their commands as they are deleted.
TextEditorActionHandler::~TextEditorActionHandler()
{
    // The first argument is the context to take away, the second the one to add. Without this the
    // context would stay active after its handler is gone.
    if (m_bContextActive)
        Core::ICore::updateAdditionalContexts(m_cContext, Core::Context());
}

// A command seen for the first time goes into the Edit menu.
QAction* TextEditorActionHandler::registerAction(const char* in_pId, const QString& in_cText,
                                                 const std::function<void(TextEditorWidget*)>& in_cAct)
{
    auto* pAction = new QAction(in_cText, this);
    // The widget is looked up when the action fires, not when it is registered, so one action
    // serves successive editors. The guarded pointer turns null when the widget is deleted, and
    // the trigger then does nothing.
    connect(pAction, &QAction::triggered, this, [this, in_cAct] {
        if (m_pWidget)
            in_cAct(m_pWidget);
    });
    // Has to be asked before the registration below, after which the command exists in any case. A
    // second handler with the same id thus adds its action to the command without a second menu
    // entry.
    const bool bNew = !Core::ActionManager::command(in_pId);
    Core::Command* pCommand = Core::ActionManager::registerAction(pAction, in_pId, m_cContext);
    if (!bNew)
        return pAction;
    if (qstrcmp(in_pId, "TextEditor.UnCommentSelection") == 0)
        pCommand->setDefaultKeySequence(QKeySequence(tr("Ctrl+/")));
    if (Core::ActionContainer* pEdit = Core::ActionManager::actionContainer(Core::Constants::M_EDIT))
        pEdit->addAction(pCommand, Core::Constants::G_EDIT_OTHER);
    return pAction;
}

void TextEditorActionHandler::onCurrentEditorChanged(Core::IEditor* in_pEditor)
{
    // Without this the previous widget would go on triggering updates, and coming back to it would
    // connect it a second time.
    if (m_pWidget)
        disconnect(m_pWidget, nullptr, this, nullptr);
    auto* pEditor = qobject_cast<BaseTextEditor*>(in_pEditor);
    // The class alone is not enough: the editor's context must also hold this handler's editor id.
    // Anything else, a null editor included, leaves no widget.
    m_pWidget = pEditor && pEditor->context().contains(m_cEditorId) ? pEditor->editorWidget() : nullptr;
    // The contexts are touched only when the answer flips; going from one editor of the kind to
    // another changes the widget but not the context.
    if (m_bContextActive != bool(m_pWidget)) {
        m_bContextActive = m_pWidget;
        Core::ICore::updateAdditionalContexts(m_bContextActive ? Core::Context() : m_cContext,
                                              m_bContextActive ? m_cContext : Core::Context());
    }
    if (m_pWidget) {
        connect(m_pWidget, &QPlainTextEdit::undoAvailable, this, &TextEditorActionHandler::updateActions);
        connect(m_pWidget, &QPlainTextEdit::redoAvailable, this, &TextEditorActionHandler::updateActions);
        connect(m_pWidget, &QPlainTextEdit::copyAvailable, this, &TextEditorActionHandler::updateActions);
    }
    updateActions();
}

void TextEditorActionHandler::updateActions()
{
    // Copy needs just a selection, while the other four also need a writable widget. With text
    // selected in a read-only editor, copy is enabled and cut and paste are not.
    const bool bEditable = m_pWidget && !m_pWidget->isReadOnly();
    m_pUndo->setEnabled(bEditable && m_pWidget->document()->isUndoAvailable());
    m_pRedo->setEnabled(bEditable && m_pWidget->document()->isRedoAvailable());
    m_pCut->setEnabled(bEditable && m_pWidget->textCursor().hasSelection());
    m_pCopy->setEnabled(m_pWidget && m_pWidget->textCursor().hasSelection());
    m_pPaste->setEnabled(bEditable);
}

bool TextEditorActionHandler::jumpToFileUnderCursor(TextEditorWidget* in_pWidget)
{
    const QTextCursor cCursor = in_pWidget->textCursor();
    const QString cLine = cCursor.block().text();
    const auto isNameCharacter = [](QChar in_cChar) {
        return in_cChar.isLetterOrNumber() || QStringLiteral("_-.+~/\\:").contains(in_cChar);
    };
    // The name grows from the cursor in both directions, so a cursor right behind its last
    // character still finds it. In #include "foo/bar.h" with the cursor at 12, the start moves
    // back to 10 and the end on to 19, where the quotes stop them, giving foo/bar.h.
    int nStart = cCursor.positionInBlock();
    int nEnd = nStart;
    while (nStart > 0 && isNameCharacter(cLine.at(nStart - 1)))
        --nStart;
    while (nEnd < cLine.size() && isNameCharacter(cLine.at(nEnd)))
        ++nEnd;
    const QString cName = cLine.mid(nStart, nEnd - nStart);
    if (cName.isEmpty())
        return false;
    const TextDocument* pDocument = in_pWidget->textDocument();
    const QString cPath = pDocument ? pDocument->filePath().toString() : QString();
    const QString cFolder = cPath.isEmpty() ? QString() : QFileInfo(cPath).absolutePath();
    // A relative name is joined to the document's folder: util/x.h in /src/app/main.cpp becomes
    // /src/app/util/x.h. For a document without a path the name stays as it is, and QFileInfo
    // resolves it against the working directory.
    const QFileInfo cFile(QFileInfo(cName).isAbsolute() || cFolder.isEmpty() ? cName
                                                                             : cFolder + QLatin1Char('/') + cName);
    // A folder or a missing file ends here, before the editor manager is asked to open anything.
    return cFile.isFile() && Core::EditorManager::openEditor(cFile.absoluteFilePath());
}

} // namespace TextEditor
