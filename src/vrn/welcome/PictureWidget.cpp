/*
 * Paints an icon centred in the widget's whole rectangle on each paint event, so it follows the
 * widget's size.
 */
#include "vrn/welcome/PictureWidget.h"

#include <QPainter>

namespace Morvanth::Vrn::Welcome {

PictureWidget::PictureWidget(const QIcon& in_cPicture, QWidget* in_pParent)
    : QWidget(in_pParent), m_cPicture(in_cPicture)
{
}

void PictureWidget::paintEvent(QPaintEvent*)
{
    QPainter cPainter(this);
    m_cPicture.paint(&cPainter, rect(), Qt::AlignCenter);
}

} // namespace Morvanth::Vrn::Welcome
