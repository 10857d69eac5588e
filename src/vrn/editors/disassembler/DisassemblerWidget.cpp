#include "vrn/editors/disassembler/DisassemblerWidget.h"

#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Morvanth::Vrn::Editors {

DisassemblerWidget::DisassemblerWidget(TextEditor::TextDocument* in_pDocument, QWidget* in_pParent)
    : TextEditor::TextEditorWidget(in_pDocument, in_pParent)
{
    setRequestMarkEnabled(true);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
}

void DisassemblerWidget::replaceText(const QString& in_cText)
{
    QTextDocument* pText = document();
    const QStringList cLines = in_cText.split(QLatin1Char('\n'));
    const int nOld = pText->blockCount();
    const int nNew = cLines.size();
    int nHead = 0;
    for (QTextBlock cBlock = pText->begin(); nHead < qMin(nOld, nNew) && cBlock.text() == cLines.at(nHead);
         cBlock = cBlock.next())
        ++nHead;
    int nTail = 0;
    for (QTextBlock cBlock = pText->lastBlock();
         nTail < qMin(nOld, nNew) - nHead && cBlock.text() == cLines.at(nNew - 1 - nTail); cBlock = cBlock.previous())
        ++nTail;
    // A read-only text keeps no undo steps.
    const bool bUndo = pText->isUndoRedoEnabled();
    pText->setUndoRedoEnabled(false);
    if (nHead + nTail < nOld || nHead + nTail < nNew) {
        const QString cMiddle = QStringList(cLines.mid(nHead, nNew - nHead - nTail)).join(QLatin1Char('\n'));
        QTextCursor cEdit(pText);
        if (nHead + nTail < nOld) {
            // Old lines go: the middle's text, and one line break when no new line takes their place.
            const QTextBlock cLast = pText->findBlockByNumber(nOld - nTail - 1);
            int nStart = pText->findBlockByNumber(nHead).position();
            int nEnd = cLast.position() + cLast.length() - 1;
            if (nHead + nTail == nNew) {
                if (nTail)
                    ++nEnd;
                else
                    --nStart;
            }
            cEdit.setPosition(nStart);
            cEdit.setPosition(nEnd, QTextCursor::KeepAnchor);
            cEdit.insertText(nHead + nTail == nNew ? QString() : cMiddle);
        } else if (nTail) {
            cEdit.setPosition(pText->findBlockByNumber(nHead).position());
            cEdit.insertText(cMiddle + QLatin1Char('\n'));
        } else {
            cEdit.movePosition(QTextCursor::End);
            cEdit.insertText(QLatin1Char('\n') + cMiddle);
        }
    }
    pText->setUndoRedoEnabled(bUndo);
    pText->setModified(false);
    setTextCursor(QTextCursor(pText));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

} // namespace Morvanth::Vrn::Editors
