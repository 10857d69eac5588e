#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace Morvanth::Vrn::Plugin {

// Draws a text like QPainter::drawText(base point, text) with the painter's font, pen and direction; the
// shaped glyphs are kept for the next paint of the same text in the same font, resolution and direction.
// A text whose line, with a line's height of room above and below, misses the region being painted is skipped.
class ShapedText
{
public:
    void draw(QPainter* in_pPainter, const QPointF& in_cBase, const QString& in_cText);

private:
    static bool outsidePaint(QPainter* in_pPainter, qreal in_nTop, qreal in_nHeight);
    void layOut(const QString& in_cText, const QFont& in_cFont, int in_nDpi, Qt::LayoutDirection in_nDirection);

    QTextLayout m_cLayout;
    QFont m_cFont;
    int m_nDpi = -1;
    Qt::LayoutDirection m_nDirection = Qt::LeftToRight;
    qreal m_nAscent = 0;
    qreal m_nHeight = 0;
};

} // namespace Morvanth::Vrn::Plugin
