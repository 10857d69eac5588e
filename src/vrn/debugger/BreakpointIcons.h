#pragma once

#include <QIcon>

#include <array>

namespace Morvanth::Vrn::Debugger {

// The debugger's icons, one per debugger icon number. Breakpoints read their state icons from it
// (0 breakpoint, 3 disabled, 6 pending, 7 error, 8 partly set, 9 no free slot, 10/11 trace start/end,
// 16/17 pending trace start/end).
class BreakpointIcons : public std::array<QIcon, 62>
{
};

} // namespace Morvanth::Vrn::Debugger
