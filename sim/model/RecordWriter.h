#pragma once

#include "SymbolFile.h"

#include <cstdint>
#include <string>

namespace Sim {

// Builds one debug-section record: little-endian words and length-prefixed texts padded to a word.
class RecordWriter
{
public:
    explicit RecordWriter(uint32_t in_nTag);

    RecordWriter& u32(uint32_t in_nValue);
    RecordWriter& text(const std::string& in_cText);
    const SymbolFile::DebugRecord& record() const { return m_cRecord; }

private:
    SymbolFile::DebugRecord m_cRecord;
};

} // namespace Sim
