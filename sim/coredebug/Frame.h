#pragma once

#include <cstdint>

namespace Sim {

// One frame of an unwound call stack: it belongs to the stop it was read at. pc is the program
// counter of frame 0 and the return address of the others.
struct Frame
{
    const void* session;
    uint64_t stop;
    uint32_t pc;
    uint32_t index;
};

} // namespace Sim
