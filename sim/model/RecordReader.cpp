/*
 * Takes words and padded texts off a byte vector in sequence; the failure flag sticks, so a caller
 * can read a whole record and ask ok() once.
 */
#include "RecordReader.h"

namespace Sim {

uint32_t RecordReader::u32()
{
    if (m_nOffset + 4 > m_cBytes.size()) {
        m_bOk = false;
        return 0;
    }
    uint32_t nValue = 0;
    for (int n = 3; n >= 0; --n)
        nValue = nValue << 8 | m_cBytes[m_nOffset + size_t(n)];
    m_nOffset += 4;
    return nValue;
}

std::string RecordReader::text()
{
    const uint32_t nLength = u32();
    if (!m_bOk || nLength > m_cBytes.size() - m_nOffset) {
        m_bOk = false;
        return std::string();
    }
    const std::string cText(m_cBytes.begin() + long(m_nOffset), m_cBytes.begin() + long(m_nOffset + nLength));
    m_nOffset += (size_t(nLength) + 3) & ~size_t(3);
    return cText;
}

uint32_t RecordReader::count(size_t in_nWords)
{
    const uint32_t nCount = u32();
    // Dividing keeps a huge count from overflowing: with 40 bytes left and entries of 4 words, at
    // most 2 pass.
    if (m_bOk && nCount > (m_cBytes.size() - m_nOffset) / (4 * in_nWords))
        m_bOk = false;
    return m_bOk ? nCount : 0;
}

} // namespace Sim
