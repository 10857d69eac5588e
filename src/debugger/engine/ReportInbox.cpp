#include "debugger/engine/ReportInbox.h"

#include <QCoreApplication>
#include <QEvent>

namespace Morvanth::Debugger {

void ReportInbox::dropQueued()
{
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

bool ReportInbox::event(QEvent* in_pEvent)
{
    // The reports queued from the libraries' threads.
    if (in_pEvent->type() == QEvent::MetaCall)
        ZELK_HAND_OVER_RECEIVE(in_pEvent);
    return QObject::event(in_pEvent);
}

} // namespace Morvanth::Debugger
