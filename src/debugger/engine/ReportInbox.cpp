#include "debugger/engine/ReportInbox.h"

#include "common/ThreadHandOver.h"

#include <QCoreApplication>
#include <QEvent>

namespace Morvanth::Debugger {

ReportInbox::ReportInbox(QObject*)
{
}

void ReportInbox::dropQueued()
{
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

bool ReportInbox::event(QEvent* in_pEvent)
{
    // The callbacks' signals, queued from the libraries' threads.
    if (in_pEvent->type() == QEvent::MetaCall)
        ZELK_HAND_OVER_RECEIVE(in_pEvent);
    return QObject::event(in_pEvent);
}

} // namespace Morvanth::Debugger
