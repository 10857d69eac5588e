/*
 * Draws one line of text from a kept QTextLayout. draw() compares the text and the painter's font,
 * resolution and direction with those of the last layout and calls layOut() only when one differs.
 * layOut() also stores the ascent and height that place the line and feed the visibility test in
 * outsidePaint(), so it has to run before both.
 */
#include "vrn/plugin/ShapedText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTextLine>
#include <QTextOption>

#include <climits>

namespace Morvanth::Vrn::Plugin {

void ShapedText::draw(QPainter* in_pPainter, const QPointF& in_cBase, const QString& in_cText)
{
    if (in_cText.isEmpty() || in_pPainter->pen().style() == Qt::NoPen)
        return;
    const QFont& cFont = in_pPainter->font();
    const int nDpi = in_pPainter->device() ? in_pPainter->device()->logicalDpiY() : 0;
    const Qt::LayoutDirection nDirection = in_pPainter->layoutDirection();
    // Equal fonts can still differ in which attributes were set explicitly, so the resolve masks
    // are compared as well.
    if (in_cText != m_cLayout.text() || nDpi != m_nDpi || nDirection != m_nDirection || !(cFont == m_cFont)
        || cFont.resolve() != m_cFont.resolve())
        layOut(in_cText, cFont, nDpi, nDirection);
    // The layout is drawn from its top left corner, while the caller gives the base line: base y
    // 200 with an ascent of 30 gives top 170.
    const QPointF cTopLeft(in_cBase.x(), in_cBase.y() - m_nAscent);
    if (!outsidePaint(in_pPainter, cTopLeft.y(), m_nHeight))
        m_cLayout.draw(in_pPainter, cTopLeft);
}

bool ShapedText::outsidePaint(QPainter* in_pPainter, qreal in_nTop, qreal in_nHeight)
{
    const QPaintEngine* pEngine = in_pPainter->paintEngine();
    const QRegion cPainted = pEngine ? pEngine->systemClip() : QRegion();
    // An empty clip tells nothing about the painted region, so the text counts as visible and is
    // drawn.
    if (cPainted.isEmpty())
        return false;
    const QRect cBounds = cPainted.boundingRect();
    // For top 100 and height 20 this spans y 80 to 140. Only the rows are used after mapping, so
    // the width of 1 does not limit the test.
    const QRectF cLine(cBounds.left(), in_nTop - in_nHeight, 1, 3 * in_nHeight);
    const QRect cRows = in_pPainter->deviceTransform().mapRect(cLine).toAlignedRect();
    return !cPainted.intersects(QRect(cBounds.left(), cRows.top(), cBounds.width(), cRows.height()));
}

// One line as wide as it needs, its text starting at the left whatever the direction, as drawText does.
void ShapedText::layOut(const QString& in_cText, const QFont& in_cFont, int in_nDpi, Qt::LayoutDirection in_nDirection)
{
    m_cFont = in_cFont;
    m_nDpi = in_nDpi;
    m_nDirection = in_nDirection;
    QTextOption cOption(Qt::AlignLeft | Qt::AlignAbsolute);
    cOption.setTextDirection(in_nDirection);
    cOption.setWrapMode(QTextOption::NoWrap);
    m_cLayout.setText(in_cText);
    m_cLayout.setFont(in_cFont);
    m_cLayout.setTextOption(cOption);
    m_cLayout.setCacheEnabled(true);
    m_cLayout.beginLayout();
    QTextLine cLine = m_cLayout.createLine();
    cLine.setLineWidth(qreal(INT_MAX));
    cLine.setPosition(QPointF(0, 0));
    m_cLayout.endLayout();
    // The line's metrics are read after its layout and kept for later paints that skip this
    // method.
    m_nAscent = cLine.ascent();
    m_nHeight = cLine.height();
}

} // namespace Morvanth::Vrn::Plugin
