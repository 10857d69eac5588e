/*
 * Sets up the text widget of the assembler editor, whose context menu comes from the factory's
 * menu id and whose comment toggling uses the hash style kept in m_cCommentDefinition.
 */
#include "vrn/editors/AsmEditorWidget.h"

#include "vrn/editors/AsmEditorFactory.h"

namespace Morvanth::Vrn::Editors {

AsmEditorWidget::AsmEditorWidget(QWidget* in_pParent)
    : TextEditor::TextEditorWidget(nullptr, in_pParent), m_cCommentDefinition(Utils::CommentDefinition::HashStyle)
{
    setRequestMarkEnabled(true);
    setMarksVisible(true);
}

void AsmEditorWidget::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    showDefaultContextMenu(in_pEvent, Core::Id(AsmEditorFactory::contextMenuId));
}

void AsmEditorWidget::unCommentSelection()
{
    Utils::unCommentSelection(this, m_cCommentDefinition);
}

} // namespace Morvanth::Vrn::Editors
