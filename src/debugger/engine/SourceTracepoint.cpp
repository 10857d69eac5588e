/*
 * Turns a source breakpoint into the start or the end of a trace. Location, comparison and
 * children come from the base class; the one flag fixed at construction picks the resource type,
 * the text prefix and the icon.
 */
#include "debugger/engine/SourceTracepoint.h"

namespace Morvanth::Debugger {

SourceTracepoint::SourceTracepoint(int in_nStart, const BreakpointIcons* in_pIcons,
                                   const TextBuilder& in_cTextBuilder)
    : SourceBreakpoint(in_pIcons, in_cTextBuilder), m_bStart(in_nStart != 0)
{
}

SourceTracepoint::SourceTracepoint(const SourceTracepoint& in_cOther)
    : SourceBreakpoint(in_cOther), m_bStart(in_cOther.m_bStart)
{
}

int SourceTracepoint::resourceType() const
{
    return m_bStart ? ResourceType::TraceStart : ResourceType::TraceEnd;
}

QString SourceTracepoint::toString() const
{
    return (m_bStart ? tr("IN ") : tr("OUT ")) + SourceBreakpoint::toString();
}

Breakpoint* SourceTracepoint::clone() const
{
    // Overridden so that a copy made through the base pointer keeps its type and its flag.
    return new SourceTracepoint(*this);
}

const QIcon& SourceTracepoint::stateIcon() const
{
    switch (state()) {
    case State::Pending:
        return icon(m_bStart ? 16 : 17);
    // Enabled and disabled tracepoints share one icon per direction.
    case State::Enabled:
    case State::Disabled:
        return icon(m_bStart ? 10 : 11);
    default:
        return icon(7);
    }
}

QString SourceTracepoint::kindName() const
{
    return tr("Source Tracepoint");
}

} // namespace Morvanth::Debugger
