#include "vrn/plugin/ShapedText.h"

#include <QPaintDevice>
#include <QPainter>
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
    if (in_cText != m_cLayout.text() || nDpi != m_nDpi || nDirection != m_nDirection || !(cFont == m_cFont)
        || cFont.resolve() != m_cFont.resolve())
        layOut(in_cText, cFont, nDpi, nDirection);
    m_cLayout.draw(in_pPainter, QPointF(in_cBase.x(), in_cBase.y() - m_nAscent));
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
    m_nAscent = cLine.ascent();
}

} // namespace Morvanth::Vrn::Plugin
