#pragma once

#include "coreplugin/Context.h"
#include "coreplugin/Id.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;

namespace Core {
class IEditor;
}

namespace TextEditor {

class TextEditorWidget;

// The edit commands (undo, redo, cut, copy, paste, select all) and the optional ones of a kind of text
// editor, registered in its context. The context is active while an editor of the kind (its context holds
// the editor id) is the current editor; the commands act on that editor's widget and follow its state.
// Of the optional actions the host's widgets can do "un-comment selection" and "jump to file under
// cursor"; the others have no command.
class TextEditorActionHandler : public QObject
{
    Q_OBJECT

public:
    // The optional-action mask takes TextEditorFactory::OptionalActions.
    TextEditorActionHandler(QObject* in_pParent, Core::Id in_cEditorId, Core::Id in_cContextId,
                            uint in_nOptionalActions = 0);
    ~TextEditorActionHandler() override;

    // The widget the commands act on: the current editor's when it is of the handler's kind.
    TextEditorWidget* currentWidget() const { return m_pWidget; }
    // Opens the file whose name (a path, relative to the document's folder or absolute) stands at the
    // cursor; false when there is none.
    static bool jumpToFileUnderCursor(TextEditorWidget* in_pWidget);

private:
    // The action acts on the current widget of the handler's kind.
    QAction* registerAction(const char* in_pId, const QString& in_cText,
                            const std::function<void(TextEditorWidget*)>& in_cAct);
    void onCurrentEditorChanged(Core::IEditor* in_pEditor);
    void updateActions();

    Core::Id m_cEditorId;
    Core::Context m_cContext;
    QAction* m_pUndo = nullptr;
    QAction* m_pRedo = nullptr;
    QAction* m_pCut = nullptr;
    QAction* m_pCopy = nullptr;
    QAction* m_pPaste = nullptr;
    QPointer<TextEditorWidget> m_pWidget;
    bool m_bContextActive = false;
};

} // namespace TextEditor
