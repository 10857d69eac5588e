/*
 * Appends fields to one record's bytes, each call returning the writer for chaining.
 */
#include "RecordWriter.h"

namespace Sim {

RecordWriter::RecordWriter(uint32_t in_nTag)
{
    m_cRecord.tag = in_nTag;
}

RecordWriter& RecordWriter::u32(uint32_t in_nValue)
{
    for (int n = 0; n < 4; ++n)
        m_cRecord.bytes.push_back(uint8_t(in_nValue >> (8 * n)));
    return *this;
}

RecordWriter& RecordWriter::text(const std::string& in_cText)
{
    u32(uint32_t(in_cText.size()));
    m_cRecord.bytes.insert(m_cRecord.bytes.end(), in_cText.begin(), in_cText.end());
    // Padding by the total size works because each earlier field also ended on a word boundary.
    while (m_cRecord.bytes.size() % 4)
        m_cRecord.bytes.push_back(0);
    return *this;
}

} // namespace Sim
