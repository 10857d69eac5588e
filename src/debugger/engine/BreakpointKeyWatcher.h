#pragma once

namespace Morvanth::Debugger {

class Breakpoint;

// Told after a breakpoint's fields that Breakpoint::isEqual compares have changed.
class BreakpointKeyWatcher
{
public:
    virtual void breakpointKeyChanged(Breakpoint* in_pBreakpoint) = 0;

protected:
    ~BreakpointKeyWatcher() = default;
};

} // namespace Morvanth::Debugger
