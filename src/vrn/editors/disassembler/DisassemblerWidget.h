#pragma once

#include "texteditor/TextEditorWidget.h"

namespace Morvanth::Vrn::Editors {

// The text widget of a disassembler editor: read-only code with marks, without line numbers.
class DisassemblerWidget : public TextEditor::TextEditorWidget
{
    Q_OBJECT

public:
    explicit DisassemblerWidget(TextEditor::TextDocument* in_pDocument, QWidget* in_pParent = nullptr);
};

} // namespace Morvanth::Vrn::Editors
