#pragma once

#include "texteditor/TextEditorWidget.h"

namespace Morvanth::Vrn::Editors {

// The assembler editor's text: "#" line comments, margin clicks ask for breakpoints, and the assembler
// context menu.
class AsmEditorWidget : public TextEditor::TextEditorWidget
{
    Q_OBJECT

public:
    explicit AsmEditorWidget(QWidget* in_pParent);

public slots:
    void unCommentSelection() override;

protected:
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override;

private:
    Utils::CommentDefinition m_cCommentDefinition;
};

} // namespace Morvanth::Vrn::Editors
