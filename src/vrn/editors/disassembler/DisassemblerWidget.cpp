#include "vrn/editors/disassembler/DisassemblerWidget.h"

#include <QScrollBar>
#include <QStringRef>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace Morvanth::Vrn::Editors {

namespace {

using Lines = QVector<QStringRef>;

// The lines between the separators, each at its place in the text (empty ones too, unlike splitRef).
Lines splitLines(const QString& in_cText, QChar in_cSeparator)
{
    Lines cLines;
    cLines.reserve(in_cText.size() / 32 + 1);
    int nStart = 0;
    for (int nEnd = in_cText.indexOf(in_cSeparator); nEnd >= 0; nEnd = in_cText.indexOf(in_cSeparator, nStart)) {
        cLines.append(QStringRef(&in_cText, nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    cLines.append(QStringRef(&in_cText, nStart, in_cText.size() - nStart));
    return cLines;
}

// The first line from in_nFrom up to in_nEnd that equals the text; -1 for none.
int findLine(const Lines& in_cLines, const QStringRef& in_cText, int in_nFrom, int in_nEnd)
{
    for (int n = in_nFrom; n < in_nEnd; ++n) {
        if (in_cLines.at(n) == in_cText)
            return n;
    }
    return -1;
}

// How many lines from in_nLeft and in_nRight on are equal, before either end.
int runLength(const Lines& in_cLeft, int in_nLeft, int in_nLeftEnd, const Lines& in_cRight, int in_nRight,
              int in_nRightEnd)
{
    int nCount = 0;
    while (in_nLeft + nCount < in_nLeftEnd && in_nRight + nCount < in_nRightEnd
           && in_cLeft.at(in_nLeft + nCount) == in_cRight.at(in_nRight + nCount))
        ++nCount;
    return nCount;
}

// Lines [in_nFirst, in_nEnd) of the text they were split from, joined by their line breaks.
QString joined(const QString& in_cText, const Lines& in_cLines, int in_nFirst, int in_nEnd)
{
    if (in_nFirst >= in_nEnd)
        return QString();
    const int nStart = in_cLines.at(in_nFirst).position();
    const QStringRef& cLast = in_cLines.at(in_nEnd - 1);
    return in_cText.mid(nStart, cLast.position() + cLast.size() - nStart);
}

} // namespace

DisassemblerWidget::DisassemblerWidget(TextEditor::TextDocument* in_pDocument, QWidget* in_pParent)
    : TextEditor::TextEditorWidget(in_pDocument, in_pParent)
{
    setRequestMarkEnabled(true);
    // The numbers would count the lines of the fetched window, not anything of the program.
    setLineNumbersVisible(false);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
}

// The lines the old and new text share at both ends stay; in between, a window moved by some lines keeps
// the run of lines both hold and only the lines that left or came are removed or inserted.
void DisassemblerWidget::replaceText(const QString& in_cText)
{
    QTextDocument* pText = document();
    watchDocument();
    if (m_bShown && in_cText == m_cShownText) {
        pText->setModified(false);
        showStart();
        return;
    }
    const QString cShown = pText->toRawText();
    const Lines cOld = splitLines(cShown, QChar::ParagraphSeparator);
    const Lines cNew = splitLines(in_cText, QLatin1Char('\n'));
    const int nOld = cOld.size();
    const int nNew = cNew.size();
    int nHead = 0;
    while (nHead < qMin(nOld, nNew) && cOld.at(nHead) == cNew.at(nHead))
        ++nHead;
    int nTail = 0;
    while (nTail < qMin(nOld, nNew) - nHead && cOld.at(nOld - 1 - nTail) == cNew.at(nNew - 1 - nTail))
        ++nTail;
    const int nOldEnd = nOld - nTail;
    const int nNewEnd = nNew - nTail;
    // Old lines dropped before the shared run, or new lines inserted before it, and the run's length.
    int nDropped = 0;
    int nInserted = 0;
    int nKept = 0;
    if (nHead < nOldEnd && nHead < nNewEnd) {
        const int nForward = findLine(cOld, cNew.at(nHead), nHead + 1, nOldEnd);
        const int nBackward = findLine(cNew, cOld.at(nHead), nHead + 1, nNewEnd);
        const int nForwardRun = nForward < 0 ? 0 : runLength(cOld, nForward, nOldEnd, cNew, nHead, nNewEnd);
        const int nBackwardRun = nBackward < 0 ? 0 : runLength(cOld, nHead, nOldEnd, cNew, nBackward, nNewEnd);
        if (nForwardRun >= nBackwardRun && nForwardRun > 0) {
            nDropped = nForward - nHead;
            nKept = nForwardRun;
        } else if (nBackwardRun > 0) {
            nInserted = nBackward - nHead;
            nKept = nBackwardRun;
        }
    }
    // A read-only text keeps no undo steps.
    const bool bUndo = pText->isUndoRedoEnabled();
    pText->setUndoRedoEnabled(false);
    const int nOldRest = nHead + nDropped + nKept;
    const int nNewRest = nHead + nInserted + nKept;
    replaceLines(nOldRest, nOldEnd - nOldRest, joined(in_cText, cNew, nNewRest, nNewEnd), nNewEnd - nNewRest);
    replaceLines(nHead, nDropped, joined(in_cText, cNew, nHead, nHead + nInserted), nInserted);
    pText->setUndoRedoEnabled(bUndo);
    pText->setModified(false);
    m_cShownText = in_cText;
    m_bShown = true;
    showStart();
}

// At the top first: the cursor then needs no scroll, which measures every line between the old top and it.
void DisassemblerWidget::showStart()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    setTextCursor(QTextCursor(document()));
}

void DisassemblerWidget::watchDocument()
{
    if (m_pShownDocument == document())
        return;
    if (m_pShownDocument)
        disconnect(m_pShownDocument, &QTextDocument::contentsChange, this, nullptr);
    m_pShownDocument = document();
    m_bShown = false;
    connect(m_pShownDocument, &QTextDocument::contentsChange, this, [this] { m_bShown = false; });
}

void DisassemblerWidget::replaceLines(int in_nFirst, int in_nOld, const QString& in_cLines, int in_nNew)
{
    QTextDocument* pText = document();
    QTextCursor cEdit(pText);
    if (in_nOld) {
        // Removed lines take one line break with them: the one after them, or before them at the end.
        const QTextBlock cLast = pText->findBlockByNumber(in_nFirst + in_nOld - 1);
        int nStart = pText->findBlockByNumber(in_nFirst).position();
        int nEnd = cLast.position() + cLast.length() - 1;
        if (!in_nNew) {
            if (cLast.next().isValid())
                ++nEnd;
            else if (nStart > 0)
                --nStart;
        }
        cEdit.setPosition(nStart);
        cEdit.setPosition(nEnd, QTextCursor::KeepAnchor);
        cEdit.insertText(in_cLines);
    } else if (in_nNew && in_nFirst < pText->blockCount()) {
        cEdit.setPosition(pText->findBlockByNumber(in_nFirst).position());
        cEdit.insertText(in_cLines + QLatin1Char('\n'));
    } else if (in_nNew) {
        cEdit.movePosition(QTextCursor::End);
        cEdit.insertText(QLatin1Char('\n') + in_cLines);
    }
}

} // namespace Morvanth::Vrn::Editors
