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
    void showStart();

    // The text replaceText last left, while no other change came since.
    QString m_cShownText;
    bool m_bShown = false;
};

} // namespace Morvanth::Vrn::Editors
