/*
 * Holds one byte vector per region and copies data in and out of them. Reads, writes and the
 * writability test go through find, which returns the single block covering the whole access, or
 * null; sized loads and stores convert between values and bytes and then use read and write. The
 * stride, 4 bytes per address in spaces of 24-bit units and 1 elsewhere, has to enter both the
 * range check and the byte offset.
 */
#include "Memory.h"

#include "FlashImage.h"

#include <algorithm>
#include <cstring>

namespace Sim {

Memory::Memory(const MemoryLayout& in_cLayout) : m_cLayout(in_cLayout)
{
    // A space's number is its position in the layout. A region of 0x10000 addresses takes 65536
    // bytes, or 262144 in a space of 24-bit units.
    for (uint32_t nSpace = 0; nSpace < m_cLayout.spaces.size(); ++nSpace)
        for (const MemoryLayout::Region& cRegion : m_cLayout.spaces[nSpace].regions)
            m_cBlocks.push_back(Block{nSpace, cRegion, std::vector<uint8_t>(size_t(cRegion.size()) * stride(nSpace), 0)});
}

const MemoryLayout& Memory::layout() const
{
    return m_cLayout;
}

void Memory::clear()
{
    for (Block& cBlock : m_cBlocks)
        std::fill(cBlock.bytes.begin(), cBlock.bytes.end(), 0);
}

bool Memory::load(const FlashImage& in_cImage, std::string* in_pError)
{
    clear();
    for (const FlashImage::Section& cSection : in_cImage.sections) {
        const uint32_t nCount = static_cast<uint32_t>(cSection.bytes.size());
        // find rejects a count of zero, so an empty section is skipped here instead of failing the
        // load. A failure leaves the sections copied before it in place.
        if (nCount && !write(cSection.space, cSection.address, cSection.bytes.data(), nCount, true)) {
            if (in_pError)
                *in_pError = "a section at " + std::to_string(cSection.address) + " of space " +
                             std::to_string(cSection.space) + " lies outside the memory";
            return false;
        }
    }
    return true;
}

const Memory::Block* Memory::find(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t in_nCount) const
{
    if (in_nCount == 0)
        return nullptr;
    // Rounds up to whole units: at stride 4, 5 bytes span 2 addresses.
    const uint32_t nUnits = (in_nCount + stride(in_nSpace) - 1) / stride(in_nSpace);
    // The 64-bit sum keeps an access near 0xffffffff from wrapping to a low address and passing
    // the check.
    for (const Block& cBlock : m_cBlocks)
        if (cBlock.space == in_nSpace && cBlock.region.contains(in_nAddress) &&
            uint64_t(in_nAddress) + nUnits - 1 <= cBlock.region.last)
            return &cBlock;
    return nullptr;
}

bool Memory::read(uint32_t in_nSpace, uint32_t in_nAddress, uint8_t* in_pBuffer, uint32_t in_nCount) const
{
    const Block* pBlock = find(in_nSpace, in_nAddress, in_nCount);
    if (!pBlock)
        return false;
    std::memcpy(in_pBuffer, pBlock->bytes.data() + size_t(in_nAddress - pBlock->region.first) * stride(in_nSpace),
                in_nCount);
    return true;
}

bool Memory::writable(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t in_nCount) const
{
    const Block* pBlock = find(in_nSpace, in_nAddress, in_nCount);
    return pBlock && !pBlock->region.readOnly;
}

bool Memory::write(uint32_t in_nSpace, uint32_t in_nAddress, const uint8_t* in_pData, uint32_t in_nCount,
                   bool in_bForce)
{
    Block* pBlock = const_cast<Block*>(find(in_nSpace, in_nAddress, in_nCount));
    if (!pBlock || (pBlock->region.readOnly && !in_bForce))
        return false;
    uint8_t* pBytes = pBlock->bytes.data() + size_t(in_nAddress - pBlock->region.first) * stride(in_nSpace);
    std::memcpy(pBytes, in_pData, in_nCount);
    if (stride(in_nSpace) == 4)
        clearUnitPads(in_nSpace, pBytes, in_nCount);
    return true;
}

uint32_t Memory::stride(uint32_t in_nSpace) const
{
    // An unknown space gets 1, which keeps the division in find valid; no block matches it
    // afterwards.
    return in_nSpace < m_cLayout.spaces.size() && m_cLayout.spaces[in_nSpace].unitSize == 3 ? 4 : 1;
}

// A 24-bit unit's fourth byte, its most significant one, stays 0.
void Memory::clearUnitPads(uint32_t in_nSpace, uint8_t* io_pBytes, uint32_t in_nCount) const
{
    // Writes start on a unit boundary, so the pad is byte 0 of each four when big-endian and byte
    // 3 otherwise: storing 0x12345678 leaves 0x00345678 in either order.
    const uint32_t nPad = m_cLayout.spaces[in_nSpace].byteOrder == 1 ? 0 : 3;
    for (uint32_t i = nPad; i < in_nCount; i += 4)
        io_pBytes[i] = 0;
}

bool Memory::load(uint32_t in_nSpace, uint32_t in_nAddress, int in_nSize, uint32_t& in_nValue) const
{
    uint8_t aBytes[4] = {0, 0, 0, 0};
    if (!read(in_nSpace, in_nAddress, aBytes, uint32_t(in_nSize)))
        return false;
    const bool bBig = in_nSpace < m_cLayout.spaces.size() && m_cLayout.spaces[in_nSpace].byteOrder == 1;
    in_nValue = 0;
    // Builds the value from its lowest byte up: the bytes 12 34 give 0x3412, or 0x1234 in a
    // big-endian space, where the lowest byte comes last.
    for (int i = 0; i < in_nSize; ++i)
        in_nValue |= uint32_t(aBytes[bBig ? in_nSize - 1 - i : i]) << (8 * i);
    return true;
}

bool Memory::store(uint32_t in_nSpace, uint32_t in_nAddress, int in_nSize, uint32_t in_nValue)
{
    uint8_t aBytes[4];
    const bool bBig = in_nSpace < m_cLayout.spaces.size() && m_cLayout.spaces[in_nSpace].byteOrder == 1;
    for (int i = 0; i < in_nSize; ++i)
        aBytes[bBig ? in_nSize - 1 - i : i] = static_cast<uint8_t>(in_nValue >> (8 * i));
    return write(in_nSpace, in_nAddress, aBytes, uint32_t(in_nSize), false);
}

} // namespace Sim
