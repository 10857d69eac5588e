/*
 * Paints a bar and its divider from the widget's palette. The bar keeps its look in dynamic
 * properties instead of members: setLightColored() writes one, and paintEvent() reads it back at
 * each paint.
 */
#include "StyledBar.h"

#include <QPainter>
#include <QVariant>

namespace Utils {

StyledBar::StyledBar(QWidget* in_pParent)
    : QWidget(in_pParent)
{
    setProperty("panelwidget", true);
    setProperty("panelwidget_singlerow", true);
    setProperty("lightColored", false);
    setMinimumHeight(24);
}

void StyledBar::setLightColored(bool in_bLight)
{
    setProperty("lightColored", in_bLight);
    // A changed dynamic property does not repaint the widget by itself.
    update();
}

bool StyledBar::isLightColored() const
{
    return property("lightColored").toBool();
}

void StyledBar::paintEvent(QPaintEvent*)
{
    QPainter cPainter(this);
    const QPalette& rcPalette = palette();
    cPainter.fillRect(rect(), isLightColored() ? rcPalette.base() : rcPalette.window());
    cPainter.setPen(rcPalette.color(QPalette::Mid));
    cPainter.drawLine(rect().bottomLeft(), rect().bottomRight());
    // A property that was never set reads as false, so the upper line appears only on bars given
    // "topBorder".
    if (property("topBorder").toBool())
        cPainter.drawLine(rect().topLeft(), rect().topRight());
}

StyledSeparator::StyledSeparator(QWidget* in_pParent)
    : QWidget(in_pParent)
{
    setFixedWidth(1);
}

void StyledSeparator::paintEvent(QPaintEvent*)
{
    QPainter cPainter(this);
    cPainter.setPen(palette().color(QPalette::Mid));
    cPainter.drawLine(0, 0, 0, height());
}

} // namespace Utils
