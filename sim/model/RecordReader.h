#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// Reads what RecordWriter wrote; a read past the end or an impossible count makes the record bad.
class RecordReader
{
public:
    explicit RecordReader(const std::vector<uint8_t>& in_cBytes) : m_cBytes(in_cBytes) {}

    uint32_t u32();
    std::string text();
    // A count of entries of at least in_nWords words each that the record can still hold.
    uint32_t count(size_t in_nWords);
    void fail() { m_bOk = false; }
    bool ok() const { return m_bOk; }

private:
    const std::vector<uint8_t>& m_cBytes;
    size_t m_nOffset = 0;
    bool m_bOk = true;
};

} // namespace Sim
