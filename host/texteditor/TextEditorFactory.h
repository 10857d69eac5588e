#pragma once

#include "coreplugin/IEditorFactory.h"
#include "utils/CommentDefinition.h"

#include <functional>

namespace TextEditor {

class BaseTextEditor;
class TextDocument;
class TextEditorWidget;

// Makes text editors for its MIME types from a document, a widget and an editor of the kinds its creators
// make, with the options it was given.
class TextEditorFactory : public Core::IEditorFactory
{
    Q_OBJECT

public:
    // The optional editor actions a factory's editors take part in.
    enum OptionalActions { None = 0, Format = 1, UnCommentSelection = 2, UnCollapseAll = 4,
                           FollowSymbolUnderCursor = 8, JumpToFileUnderCursor = 16 };
    using DocumentCreator = std::function<TextDocument*()>;
    using EditorWidgetCreator = std::function<TextEditorWidget*()>;
    using EditorCreator = std::function<BaseTextEditor*()>;

    explicit TextEditorFactory(QObject* in_pParent = nullptr);

    void setDocumentCreator(const DocumentCreator& in_cCreator) { m_cDocumentCreator = in_cCreator; }
    void setEditorWidgetCreator(const EditorWidgetCreator& in_cCreator) { m_cWidgetCreator = in_cCreator; }
    void setEditorCreator(const EditorCreator& in_cCreator) { m_cEditorCreator = in_cCreator; }
    void setCommentDefinition(const Utils::CommentDefinition& in_cDefinition) { m_cComment = in_cDefinition; }
    void setCodeFoldingSupported(bool in_bSupported) { m_bCodeFolding = in_bSupported; }
    void setMarksVisible(bool in_bVisible) { m_bMarksVisible = in_bVisible; }
    void setParenthesesMatchingEnabled(bool in_bEnabled) { m_bParentheses = in_bEnabled; }
    void setUseGenericHighlighter(bool in_bUse) { m_bGenericHighlighter = in_bUse; }
    // Registers the edit actions (and the optional ones in the mask) for the factory's editors.
    void setEditorActionHandlers(uint in_nOptionalActions);
    bool usesGenericHighlighter() const { return m_bGenericHighlighter; }
    uint optionalActions() const { return m_nOptionalActions; }

    Core::IEditor* createEditor() override;

private:
    // A new editor on its own new document, or with a widget on a document shown already.
    BaseTextEditor* createEditorOn(TextDocument* in_pShared);

    DocumentCreator m_cDocumentCreator;
    EditorWidgetCreator m_cWidgetCreator;
    EditorCreator m_cEditorCreator;
    Utils::CommentDefinition m_cComment;
    bool m_bCodeFolding = false;
    bool m_bMarksVisible = false;
    bool m_bParentheses = false;
    bool m_bGenericHighlighter = false;
    uint m_nOptionalActions = None;
    class TextEditorActionHandler* m_pActionHandler = nullptr;
};

} // namespace TextEditor
