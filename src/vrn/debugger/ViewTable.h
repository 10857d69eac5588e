#pragma once

#include "debugger/core/CoreViewDescriptor.h"

namespace Morvanth::Vrn::Debugger {

// The debugger views the Debug mode shows, one row per kind, in creation order.
class ViewTable
{
public:
    static const Morvanth::Debugger::CoreViewDescriptor* rows();
    static constexpr int size = 9;
    // Dock ids no row uses: the prefix of the command consoles, and the output.
    static constexpr char commandsDockId[] = "Docks.Commands";
    static constexpr char outputDockId[] = "Docks.Output";
};

} // namespace Morvanth::Vrn::Debugger
