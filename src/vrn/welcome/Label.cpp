#include "vrn/welcome/Label.h"

namespace Morvanth::Vrn::Welcome {

void Label::enterEvent(QEvent* in_pEvent)
{
    emit enter();
    QLabel::enterEvent(in_pEvent);
}

void Label::leaveEvent(QEvent* in_pEvent)
{
    emit leave();
    QLabel::leaveEvent(in_pEvent);
}

} // namespace Morvanth::Vrn::Welcome
