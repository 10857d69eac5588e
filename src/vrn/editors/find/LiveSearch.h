#pragma once

#include "vrn/editors/find/FindInFilesWidget.h"

#include <QPointer>
#include <QTextDocument>

namespace Morvanth::Vrn::Editors {

// The hits of one edited document, kept up to date per change: only the blocks a change touched are searched
// again, the hits after them move by the change's lines. It holds while every line of the text is one block (no
// line separator inside a block) and the needle has no line end; otherwise each change searches the whole text.
class LiveSearch
{
public:
    void reset();
    // Up to date for this document, its path and the needle.
    bool isValid(const QTextDocument* in_pDocument, const QString& in_cPath, const QByteArray& in_cNeedle) const;
    const FindInFilesWidget::ResultItem& result() const { return m_cItem; }

    // Searches the whole text, as the search job does.
    const FindInFilesWidget::ResultItem& search(const QTextDocument* in_pDocument, const QString& in_cPath,
                                                const QByteArray& in_cNeedle);
    // Follows a change of the document (QTextDocument::contentsChange); without hits known it does nothing.
    void update(int in_nPosition, int in_nAdded);

private:
    bool searchBlock(const QTextBlock& in_cBlock, QList<FindInFilesWidget::ResultHit>& io_cHits) const;

    QPointer<const QTextDocument> m_pDocument;
    QByteArray m_cNeedle;
    FindInFilesWidget::ResultItem m_cItem;
    int m_nBlocks = 0;
};

} // namespace Morvanth::Vrn::Editors
