/*
 * Builds the fixed table of debugger views on the first call of rows() and hands out a pointer to
 * its first row. The pointer carries no length, so a caller walks it with ViewTable::size.
 */
#include "vrn/debugger/ViewTable.h"

namespace Morvanth::Vrn::Debugger {

namespace {

// The modifier bits and the key code share one int, which makes a single chord and not a sequence
// of key presses: Key_R gives Meta+Ctrl+Shift+R.
QKeySequence viewShortcut(Qt::Key in_nKey)
{
    return QKeySequence(int(Qt::META) | int(Qt::CTRL) | int(Qt::SHIFT) | int(in_nKey));
}

} // namespace

const Morvanth::Debugger::CoreViewDescriptor* ViewTable::rows()
{
    using namespace Morvanth::Debugger;
    const int nRight = Qt::RightDockWidgetArea;
    const int nBottom = Qt::BottomDockWidgetArea;
    // Static, so the returned pointer stays valid after the call. A row beyond size does not
    // compile, but a missing one leaves an empty row at the end: change both together.
    static const CoreViewDescriptor s_cRows[size] = {
        {ViewRegisters, QStringLiteral("Registers"), QStringLiteral("Docks.Register"), nRight, 1,
         viewShortcut(Qt::Key_R)},
        {ViewWatch, QStringLiteral("Watch"), QStringLiteral("Docks.Watch"), nRight, 0, viewShortcut(Qt::Key_W)},
        {ViewGlobals, QStringLiteral("Globals"), QStringLiteral("Docks.Globals"), nRight, 1, viewShortcut(Qt::Key_G)},
        {ViewVariables, QStringLiteral("Variables"), QStringLiteral("Docks.Variables"), nRight, 1,
         viewShortcut(Qt::Key_V)},
        {ViewCores, QStringLiteral("Cores"), QStringLiteral("Docks.Cores"), nRight, 0, viewShortcut(Qt::Key_C)},
        {ViewMemory, QStringLiteral("Memory"), QStringLiteral("Docks.Memory"), nBottom, 1, viewShortcut(Qt::Key_M)},
        {ViewCallstack, QStringLiteral("Callstack"), QStringLiteral("Docks.Stack"), nBottom, 0,
         viewShortcut(Qt::Key_K)},
        {ViewBreakpoints, QStringLiteral("Breakpoints"), QStringLiteral("Docks.Break"), nBottom, 0,
         viewShortcut(Qt::Key_P)},
        {ViewSymbolFiles, QStringLiteral("Symbol Files"), QStringLiteral("Docks.SymbolFiles"), nBottom, 0,
         viewShortcut(Qt::Key_S)}};
    return s_cRows;
}

} // namespace Morvanth::Vrn::Debugger
