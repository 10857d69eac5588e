#pragma once

#include <cstdint>
#include <string>

namespace Sim {

enum class Power { Off, On, Asleep };

// Halted: stopped under debug control; Waiting: stopped after a reset until the debugger is ready.
enum class RunState { Halted, Running, Waiting };

// One core of a board. Execution (registers, memory, instructions) comes with the core-debug side.
struct Core
{
    std::string name;
    Power power = Power::On;
    bool control = true;    // run control available
    bool suspended = false; // usage suspended by the device
    RunState run = RunState::Halted;
    // Times the core was turned off, so that an off and on between two looks at the board is seen.
    uint64_t powerOffs = 0;
};

} // namespace Sim
