#pragma once

#include <QKeySequence>
#include <QString>

namespace Morvanth::Debugger {

// The kinds of debugger views.
enum CoreViewType : int {
    ViewRegisters = 1,
    ViewGlobals = 2,
    ViewVariables = 3,
    ViewMemory = 4,
    ViewCallstack = 5,
    ViewCores = 6,
    ViewWatch = 7,
    ViewBreakpoints = 8,
    ViewSymbolFiles = 9,
    ViewCommands = 10
};

// One row of the view table.
struct CoreViewDescriptor
{
    int type = 0;          // a CoreViewType
    QString title;         // the view's title
    QString id;            // the dock id; object names are the id, '.' and a number
    int dockArea = 0;      // the Qt::DockWidgetArea the dock first goes to
    int flags = 0;         // bit 0: title bar with core selector and split button
    QKeySequence shortcut; // brings the view's dock up
};

} // namespace Morvanth::Debugger
