/*
 * Collects the address ranges of an ELF file's code sections, so that two files can be compared
 * for overlapping code. read checks the header, loads the section header table in one piece and
 * keeps the sections that qualify. Ranges are added only after the last check, so a failed read
 * leaves the list empty.
 */
#include "vrn/build_deploy_run/ElfCodeRanges.h"

#include <QFile>

namespace Morvanth {
namespace Vrn {

namespace {

const quint64 g_nAlloc = 0x2;
const quint64 g_nExecute = 0x4;
// Section type of an area that occupies no bytes in the file.
const quint32 g_nNoBits = 8;

// Reads unsigned numbers of 2, 4 or 8 bytes in the file's byte order.
class Reader
{
public:
    Reader(const QByteArray& in_cBytes, bool in_bBigEndian) : m_cBytes(in_cBytes), m_bBigEndian(in_bBigEndian) {}

    // Takes the most significant byte first: the little-endian bytes 34 12 are read from the end
    // and give 0x1234.
    quint64 at(int in_nOffset, int in_nSize) const
    {
        quint64 nValue = 0;
        for (int n = 0; n < in_nSize; ++n) {
            const int nByte = m_bBigEndian ? n : in_nSize - 1 - n;
            nValue = (nValue << 8) | quint8(m_cBytes.at(in_nOffset + nByte));
        }
        return nValue;
    }

private:
    // Only a reference, so the bytes must outlive the reader.
    const QByteArray& m_cBytes;
    bool m_bBigEndian;
};

} // namespace

bool ElfCodeRanges::read(const QString& in_cFile)
{
    m_cRanges.clear();
    QFile cFile(in_cFile);
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cHeader = cFile.read(64);
    // A 32-bit header has 52 bytes and a 64-bit one 64; the larger size is checked once the class
    // byte is known.
    if (cHeader.size() < 52 || !cHeader.startsWith("\x7f" "ELF"))
        return false;
    const bool b64 = cHeader.at(4) == 2;
    if ((!b64 && cHeader.at(4) != 1) || (cHeader.at(5) != 1 && cHeader.at(5) != 2) || (b64 && cHeader.size() < 64))
        return false;
    const Reader cHead(cHeader, cHeader.at(5) == 2);
    const quint64 nTable = b64 ? cHead.at(0x28, 8) : cHead.at(0x20, 4);
    const quint64 nEntrySize = cHead.at(b64 ? 0x3a : 0x2e, 2);
    const quint64 nCount = cHead.at(b64 ? 0x3c : 0x30, 2);
    const quint64 nMinimum = b64 ? 64 : 40;
    const quint64 nFileSize = quint64(cFile.size());
    // A file without section headers is accepted and yields no ranges.
    if (nCount == 0)
        return true;
    // The whole table must lie inside the file: with 1000 bytes left from its offset and entries
    // of 64 bytes, at most 15 headers fit.
    if (nEntrySize < nMinimum || nTable >= nFileSize || nCount > (nFileSize - nTable) / nEntrySize
        || !cFile.seek(qint64(nTable)))
        return false;
    const QByteArray cTable = cFile.read(qint64(nCount * nEntrySize));
    if (quint64(cTable.size()) != nCount * nEntrySize)
        return false;
    const Reader cSections(cTable, cHeader.at(5) == 2);
    for (quint64 n = 0; n < nCount; ++n) {
        const int nAt = int(n * nEntrySize);
        const quint32 nType = quint32(cSections.at(nAt + 4, 4));
        const quint64 nFlags = cSections.at(nAt + 8, b64 ? 8 : 4);
        const quint64 nAddress = cSections.at(nAt + (b64 ? 16 : 12), b64 ? 8 : 4);
        const quint64 nSize = cSections.at(nAt + (b64 ? 32 : 20), b64 ? 8 : 4);
        if ((nFlags & (g_nAlloc | g_nExecute)) != (g_nAlloc | g_nExecute) || nType == g_nNoBits || nSize == 0)
            continue;
        // An end that wraps past 64 bits is cut to the highest value, so the range does not end
        // before it starts.
        const quint64 nEnd = nAddress + nSize < nAddress ? ~quint64(0) : nAddress + nSize;
        m_cRanges.append({nAddress, nEnd});
    }
    return true;
}

// Ends are exclusive: 0x100 to 0x200 and 0x200 to 0x300 only touch and do not overlap.
bool ElfCodeRanges::overlaps(const ElfCodeRanges& in_cOther) const
{
    for (const Range& cOwn : m_cRanges)
        for (const Range& cOther : in_cOther.m_cRanges)
            if (cOwn.first < cOther.end && cOther.first < cOwn.end)
                return true;
    return false;
}

} // namespace Vrn
} // namespace Morvanth
