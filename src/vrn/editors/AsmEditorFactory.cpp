/*
 * Tells the editor framework how to open the assembler sources: the constructor registers the id,
 * the MIME type, the callbacks that make document, widget and editor, and the features that are
 * switched on. The callbacks run later, when a file is opened, and capture nothing. The
 * constructor also creates the context menus.
 */
#include "vrn/editors/AsmEditorFactory.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "texteditor/TextDocument.h"
#include "vrn/editors/AsmEditor.h"
#include "vrn/editors/AsmEditorWidget.h"

namespace Morvanth::Vrn::Editors {

namespace {

// A command the action manager does not know yet is left out for good, so the text editor's
// commands must be registered before the factory is made.
void createContextMenu(const char* in_pId)
{
    Core::ActionContainer* pMenu = Core::ActionManager::createMenu(in_pId);
    if (Core::Command* pJump = Core::ActionManager::command("TextEditor.JumpToFileUnderCursor"))
        pMenu->addAction(pJump);
    pMenu->addSeparator(Core::Context(AsmEditorFactory::contextId));
    if (Core::Command* pComment = Core::ActionManager::command("TextEditor.UnCommentSelection"))
        pMenu->addAction(pComment);
}

} // namespace

AsmEditorFactory::AsmEditorFactory()
{
    setId(editorId);
    setDisplayName(tr("ASM Editor"));
    addMimeType(QLatin1String(mimeType));
    setDocumentCreator([] {
        auto* pDocument = new TextEditor::TextDocument;
        pDocument->setId(Core::Id());
        return pDocument;
    });
    setEditorWidgetCreator([] { return new AsmEditorWidget(nullptr); });
    setEditorCreator([] { return new AsmEditor; });
    setCommentDefinition(Utils::CommentDefinition::HashStyle);
    setCodeFoldingSupported(true);
    setMarksVisible(true);
    setParenthesesMatchingEnabled(true);
    setUseGenericHighlighter(true);
    setEditorActionHandlers(Format | UnCommentSelection | UnCollapseAll | FollowSymbolUnderCursor
                            | JumpToFileUnderCursor);
    // Both menus start with the same entries but have their own ids, so each can be extended
    // separately.
    createContextMenu(contextMenuId);
    createContextMenu(internalContextMenuId);
}

} // namespace Morvanth::Vrn::Editors
