#pragma once

#include "device/CoreDebug.h"

#include <cstdint>
#include <mutex>

namespace Sim {

class CoreRunner;

// The registers a session sees of its core: r0..r15, pc, "psr" (fields "flags" 31..28, "level" 7..4,
// "mode" 2..0) and the 64-bit "cycles" (fields "epoch" 47..40, "count" 31..0) of the processor, then
// the read-only "id" and the read-sensitive "status", whose value is the number of times it was read
// before.
class RegisterBank
{
public:
    enum Index : uint32_t { Pc = 16, Psr, Cycles, Id, Status, Count };

    static const Morvanth::Device::RegisterDescription* descriptions();
    static uint32_t width(uint32_t in_nIndex);

    // False for an index past the list.
    bool read(CoreRunner& io_cRunner, uint32_t in_nIndex, uint64_t& out_nValue);
    // 0, or the library's code (12 read-only register or bad index, 97 pc while running).
    int write(CoreRunner& io_cRunner, uint32_t in_nIndex, uint64_t in_nValue);
    long statusReads() const;

private:
    mutable std::mutex m_cMutex;
    long m_nStatusReads = 0;
};

} // namespace Sim
