#pragma once

#include <cstddef>
#include <cstdint>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// Appends data to an open file through a fixed buffer and hands back where each piece starts (its RVA).
// Async-signal-safe: raw read/write/lseek only, no allocation. The first error is kept and later calls do nothing.
class DumpFile
{
public:
    DumpFile() = default;
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    void start(int in_nFd);
    bool ok() const;
    uint32_t position() const;

    uint32_t append(const void* in_pData, size_t in_nSize);
    // Zero bytes, filled in later with writeAt.
    uint32_t reserve(size_t in_nSize);
    void align(size_t in_nAlignment);
    // Copies process memory; pages that cannot be read are written as zeros.
    uint32_t appendMemory(uintptr_t in_nAddress, size_t in_nSize);
    // Copies a whole file (such as one below /proc); the size copied goes to out_nSize.
    uint32_t appendFile(const char* in_pPath, uint32_t& out_nSize);
    void writeAt(uint32_t in_nRva, const void* in_pData, size_t in_nSize);
    bool flush();

private:
    bool writeRaw(const void* in_pData, size_t in_nSize);

    static constexpr size_t c_nBufferSize = 64 * 1024;

    int m_nFd = -1;
    bool m_bOk = false;
    uint32_t m_nPosition = 0;
    size_t m_nBuffered = 0;
    unsigned char m_aBuffer[c_nBufferSize];
};

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
