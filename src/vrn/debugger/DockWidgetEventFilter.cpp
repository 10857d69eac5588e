/*
 * Turns resize, stacking-order and close events of the objects it is installed on into two
 * signals, and returns the base class's result.
 */
#include "vrn/debugger/DockWidgetEventFilter.h"

#include <QEvent>
#include <QWidget>

namespace Morvanth::Vrn::Debugger {

bool DockWidgetEventFilter::eventFilter(QObject* in_pObject, QEvent* in_pEvent)
{
    const bool bFiltered = QObject::eventFilter(in_pObject, in_pEvent);
    switch (in_pEvent->type()) {
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        emit updateDockWidgetSettings();
        break;
    case QEvent::Close:
        // A closing object that is no widget is reported as null.
        emit dockWidgetClose(qobject_cast<QWidget*>(in_pObject));
        break;
    default:
        break;
    }
    return bFiltered;
}

} // namespace Morvanth::Vrn::Debugger
