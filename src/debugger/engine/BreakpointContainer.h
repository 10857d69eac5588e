#pragma once

#include <QtPlugin>

namespace Morvanth::Debugger {

class Breakpoint;

// Anything that holds breakpoints: a source breakpoint holds the address breakpoints its line resolved
// to, the IDE's breakpoint list all of the user's breakpoints. Held breakpoints are owned by the container.
class BreakpointContainer
{
public:
    virtual ~BreakpointContainer() = default;

    // Keeps a clone of in_pBreakpoint unless an equal one is held; the caller keeps what it passed.
    virtual Breakpoint* addBreakpoint(Breakpoint* in_pBreakpoint, bool in_bApply) = 0;
    virtual Breakpoint* at(int in_nIndex) const = 0;
    virtual int size() const = 0;
    // Brings the contents back to an unapplied state; returns the number of breakpoints affected.
    virtual int unsetAll() = 0;
};

} // namespace Morvanth::Debugger

Q_DECLARE_INTERFACE(Morvanth::Debugger::BreakpointContainer, "BreakpointContainer")
