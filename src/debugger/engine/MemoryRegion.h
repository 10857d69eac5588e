#pragma once

#include <cstdint>

namespace Morvanth::Debugger {

// One region of a core's memory map, its addresses as values.
struct MemoryRegion
{
    uint32_t space = 0;
    uint64_t first = 0;
    uint64_t last = 0;
    uint32_t flags = 0; // bit 3: read-only
};

} // namespace Morvanth::Debugger
