#include "vrn/editors/disassembler/DisassemblerWidget.h"

namespace Morvanth::Vrn::Editors {

DisassemblerWidget::DisassemblerWidget(TextEditor::TextDocument* in_pDocument, QWidget* in_pParent)
    : TextEditor::TextEditorWidget(in_pDocument, in_pParent)
{
    setRequestMarkEnabled(true);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
}

} // namespace Morvanth::Vrn::Editors
