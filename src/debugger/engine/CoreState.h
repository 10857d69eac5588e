#pragma once

#include <cstdint>

namespace Morvanth::Debugger {

// The engine's state of a core.
enum CoreState : int32_t {
    Unknown = -1,    // a library state outside the known range
    Unpowered = 0,   // not powered, or not reachable
    Powered = 1,     // powered, no core-debug connection
    Running = 2,
    Sleeping = 3,    // running, asleep
    Paused = 4,
    Unavailable = 5, // no run, pause or step
    Suspended = 6,   // usage suspended by the device
    Exception = 7    // stopped on a known exception
};

} // namespace Morvanth::Debugger
