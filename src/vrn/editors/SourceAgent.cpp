#include "vrn/editors/SourceAgent.h"

namespace Morvanth::Vrn::Editors {

SourceAgent::SourceAgent(Vrn::Debugger::DebugManager* in_pManager) : m_pManager(in_pManager) {}

SourceAgent::~SourceAgent() = default;

bool SourceAgent::setLocation(const Vrn::Debugger::DebugLocation&, Vrn::Debugger::DebugLocation&)
{
    return false;
}

bool SourceAgent::showFile(const Vrn::Debugger::DebugLocation&)
{
    return false;
}

void SourceAgent::updateBreakpointMarks() {}

void SourceAgent::removeLocationMark() {}

Morvanth::Debugger::Breakpoint* SourceAgent::findBreakpointAt(const QString&, int, int, int) const
{
    return nullptr;
}

Morvanth::Debugger::VariableList SourceAgent::variablesAtPosition(QPlainTextEdit*, int, bool*) const
{
    return {};
}

void SourceAgent::onSourceCursorPositionChanged() {}

} // namespace Morvanth::Vrn::Editors
