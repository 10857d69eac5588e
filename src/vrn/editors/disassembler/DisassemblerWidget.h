#pragma once

#include "texteditor/TextEditorWidget.h"

#include <QPointer>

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
    // The cursor and scroll bars at the start, as setPlainText leaves them.
    void showStart();
    // The text's lines from in_nFirst on, in_nOld of them, become the in_nNew lines of in_cLines.
    void replaceLines(int in_nFirst, int in_nOld, const QString& in_cLines, int in_nNew);
    // Forgets the text replaceText left once its document changes.
    void watchDocument();

    // The text replaceText last left in m_pShownDocument, while that document did not change since.
    QString m_cShownText;
    QPointer<QTextDocument> m_pShownDocument;
    bool m_bShown = false;
};

} // namespace Morvanth::Vrn::Editors
