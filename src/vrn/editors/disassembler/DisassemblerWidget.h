#pragma once

#include "texteditor/TextEditorWidget.h"

namespace Morvanth::Vrn::Editors {

// The text widget of a disassembler editor: read-only code with marks, without line numbers.
class DisassemblerWidget : public TextEditor::TextEditorWidget
{
    Q_OBJECT

public:
    explicit DisassemblerWidget(TextEditor::TextDocument* in_pDocument, QWidget* in_pParent = nullptr);

    // The text as setPlainText leaves it (cursor and scroll bars at the start), but only the lines that
    // differ from those shown are replaced: a window moved by a few lines keeps most of its laid-out lines.
    void replaceText(const QString& in_cText);

private:
    // The text's lines from in_nFirst on, in_nOld of them, become the in_nNew lines of in_cLines.
    void replaceLines(int in_nFirst, int in_nOld, const QString& in_cLines, int in_nNew);
};

} // namespace Morvanth::Vrn::Editors
