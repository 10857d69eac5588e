/*
 * Marks a code address where a trace starts or ends, with one flag choosing resource type, text
 * prefix and icons. Kind, address, core and equality come from AddressBreakpoint, so a start and
 * an end at the same address differ by resourceType() alone.
 */
#include "debugger/engine/AddressTracepoint.h"

namespace Morvanth::Debugger {

AddressTracepoint::AddressTracepoint(int in_nStart, const std::string& in_cCoreName,
                                     const BreakpointIcons* in_pIcons)
    : AddressBreakpoint(in_cCoreName, in_pIcons), m_bStart(in_nStart != 0)
{
}

AddressTracepoint::AddressTracepoint(const AddressTracepoint& in_cOther)
    : AddressBreakpoint(in_cOther), m_bStart(in_cOther.m_bStart)
{
}

int AddressTracepoint::resourceType() const
{
    return m_bStart ? ResourceType::TraceStart : ResourceType::TraceEnd;
}

QString AddressTracepoint::toString() const
{
    return (m_bStart ? tr("IN ") : tr("OUT ")) + AddressBreakpoint::toString();
}

Breakpoint* AddressTracepoint::clone() const
{
    return new AddressTracepoint(*this);
}

const QIcon& AddressTracepoint::stateIcon() const
{
    switch (state()) {
    case State::Pending:
        return icon(m_bStart ? 16 : 17);
    case State::Enabled:
        return icon(m_bStart ? 10 : 11);
    // States other than Pending and Enabled share icon 7, so a disabled tracepoint looks like a
    // failed one.
    default:
        return icon(7);
    }
}

QString AddressTracepoint::kindName() const
{
    return tr("Address Tracepoint");
}

} // namespace Morvanth::Debugger
