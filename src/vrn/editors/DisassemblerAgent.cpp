/*
 * Remembers the last call-stack location it is given and answers the other requests as an agent
 * without views: queries give an empty result and commands do nothing.
 */
#include "vrn/editors/DisassemblerAgent.h"

namespace Morvanth::Vrn::Editors {

DisassemblerAgent::DisassemblerAgent(Vrn::Debugger::DebugManager* in_pManager) : m_pManager(in_pManager) {}

DisassemblerAgent::~DisassemblerAgent() = default;

void DisassemblerAgent::setLocation(const Vrn::Debugger::CoreLocation& in_cLocation)
{
    // Frame -1 marks a location that belongs to no stack frame; it leaves the one kept before in
    // place.
    if (in_cLocation.frame != -1)
        m_cLocation = in_cLocation;
}

Vrn::Debugger::CoreLocation DisassemblerAgent::location() const
{
    return m_cLocation;
}

void DisassemblerAgent::refresh() {}

bool DisassemblerAgent::addressAtLine(int, std::string*, quint64*) const
{
    return false;
}

std::string DisassemblerAgent::currentCore() const
{
    return std::string();
}

Morvanth::Debugger::Breakpoint* DisassemblerAgent::findBreakpoint(const std::string&, quint64, int, int) const
{
    return nullptr;
}

void DisassemblerAgent::activateView() {}

void DisassemblerAgent::prepareView(const std::string&, bool, bool) {}

} // namespace Morvanth::Vrn::Editors
