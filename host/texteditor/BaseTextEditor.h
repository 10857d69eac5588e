#pragma once

#include "coreplugin/IEditor.h"

#include <functional>

namespace TextEditor {

class TextDocument;
class TextEditorWidget;

// The plain text editor: a text edit on its own document. It owns both.
class BaseTextEditor : public Core::IEditor
{
    Q_OBJECT

public:
    BaseTextEditor();
    ~BaseTextEditor() override;

    Core::IDocument* document() const override;
    TextDocument* textDocument() const;
    TextEditorWidget* editorWidget() const;
    void gotoLine(int in_nLine, int in_nColumn = 0, bool in_bCenterLine = true) override;
    int currentLine() const override;
    int currentColumn() const override;
    // Takes the document and widget an editor factory made instead of its own; owns both.
    void setParts(TextDocument* in_pDocument, TextEditorWidget* in_pWidget);

    // Several editors on one document: a duplicate has its own widget on this editor's document. The
    // document belongs to one of its editors and passes to another when that one goes.
    using Duplicator = std::function<BaseTextEditor*(TextDocument*)>;
    void setDuplicator(const Duplicator& in_cDuplicator) { m_cDuplicator = in_cDuplicator; }
    Core::IEditor* duplicate() override;
    // Takes a widget on another editor's document; the document stays that editor's.
    void setSharedParts(TextDocument* in_pDocument, TextEditorWidget* in_pWidget);

    // Context help (F1): first asks for the help of the text at the cursor (contextHelpIdRequested, whose
    // handler may set the editor's help), then answers with the editor's help.
    void contextHelp(const HelpCallback& in_cCallback) const override;

signals:
    void contextHelpIdRequested(TextEditor::BaseTextEditor* in_pEditor, int in_nPosition);

private:
    TextDocument* m_pDocument;
    Duplicator m_cDuplicator;
};

} // namespace TextEditor
