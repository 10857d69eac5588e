/*
 * Keeps the hits of a document current while it is edited, without searching it whole after each
 * change. search() takes the full list and follows the document only if each block is exactly one
 * line of its text; update() then searches the changed blocks and shifts the hits behind them.
 * When the list can't be carried over, reset() drops the document, isValid() turns false and a new
 * search() is needed. Blocks count from 0, the lines of hits from 1.
 */
#include "vrn/editors/find/LiveSearch.h"

#include <QTextBlock>

#include <algorithm>

namespace Morvanth::Vrn::Editors {

namespace {

constexpr int tooManyHits = FindInFilesWidget::tooManyHits;

// Characters that the document's plain text turns into line ends.
bool holdsLineEnd(const QString& in_cText)
{
    return std::any_of(in_cText.begin(), in_cText.end(), [](QChar c) {
        return c == QChar::LineSeparator || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1;
    });
}

} // namespace

void LiveSearch::reset()
{
    m_pDocument = nullptr;
    m_cNeedle.clear();
    m_cItem = FindInFilesWidget::ResultItem();
}

bool LiveSearch::isValid(const QTextDocument* in_pDocument, const QString& in_cPath,
                         const QByteArray& in_cNeedle) const
{
    return m_pDocument && m_pDocument == in_pDocument && m_cItem.filePath == in_cPath && m_cNeedle == in_cNeedle;
}

const FindInFilesWidget::ResultItem& LiveSearch::search(const QTextDocument* in_pDocument, const QString& in_cPath,
                                                         const QByteArray& in_cNeedle)
{
    reset();
    const QByteArray cText = in_pDocument->toPlainText().toUtf8();
    m_cItem = FindInFilesWidget::searchText(in_cPath, cText, in_cNeedle, true);
    m_nBlocks = in_pDocument->blockCount();
    // Three blocks give two line ends; a third one means that a block holds a line separator, and
    // block numbers no longer match lines. The hits are still returned, but isValid() stays false.
    if (!in_cNeedle.contains('\n') && cText.count('\n') == m_nBlocks - 1) {
        m_pDocument = in_pDocument;
        m_cNeedle = in_cNeedle;
    }
    return m_cItem;
}

// The blocks from the change's first to its last replace those the change removed; a list that was cut at the
// limit can only be completed by a whole search.
void LiveSearch::update(int in_nPosition, int in_nAdded)
{
    if (!m_pDocument)
        return;
    const QTextDocument* pDocument = m_pDocument;
    const int nBlocks = pDocument->blockCount();
    QTextBlock cFirst = pDocument->findBlock(in_nPosition);
    QTextBlock cLast = pDocument->findBlock(in_nPosition + in_nAdded);
    if (!cFirst.isValid())
        cFirst = pDocument->lastBlock();
    if (!cLast.isValid())
        cLast = pDocument->lastBlock();
    const int nDelta = nBlocks - m_nBlocks;
    const int nOldLast = cLast.blockNumber() - nDelta;
    if (nOldLast < cFirst.blockNumber()) {
        reset();
        return;
    }
    const QList<FindInFilesWidget::ResultHit>& cOld = m_cItem.hits;
    QList<FindInFilesWidget::ResultHit> cHits;
    int nOld = 0;
    for (; nOld < cOld.size() && cOld.at(nOld).line <= cFirst.blockNumber(); ++nOld)
        cHits.append(cOld.at(nOld));
    for (QTextBlock cBlock = cFirst; cHits.size() < tooManyHits; cBlock = cBlock.next()) {
        if (!searchBlock(cBlock, cHits)) {
            reset();
            return;
        }
        if (cBlock == cLast)
            break;
    }
    for (; nOld < cOld.size() && cHits.size() < tooManyHits; ++nOld) {
        if (cOld.at(nOld).line > nOldLast + 1) {
            cHits.append(cOld.at(nOld));
            cHits.last().line += nDelta;
        }
    }
    // With 50 old hits and 49 left, a 51st that was never listed may exist.
    if (cHits.size() < tooManyHits && cOld.size() >= tooManyHits) {
        reset();
        return;
    }
    // One block can add several hits, so 49 may have grown to 52 here.
    m_cItem.hits = cHits.mid(0, tooManyHits);
    m_nBlocks = nBlocks;
}

// The block's hits with its line number; false when the block holds a line end of its own.
bool LiveSearch::searchBlock(const QTextBlock& in_cBlock, QList<FindInFilesWidget::ResultHit>& io_cHits) const
{
    QString cText = in_cBlock.text();
    if (holdsLineEnd(cText))
        return false;
    // toPlainText() does the same. A no-break space takes two bytes in UTF-8, so without this the
    // columns would differ from those of search().
    cText.replace(QChar::Nbsp, QLatin1Char(' '));
    const FindInFilesWidget::ResultItem cItem =
        FindInFilesWidget::searchText(m_cItem.filePath, cText.toUtf8(), m_cNeedle, true);
    for (FindInFilesWidget::ResultHit cHit : cItem.hits) {
        cHit.line = in_cBlock.blockNumber() + 1;
        io_cHits.append(cHit);
    }
    return true;
}

} // namespace Morvanth::Vrn::Editors
