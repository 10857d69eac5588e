#pragma once

#include "MemoryLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

class FlashImage;

// The memory of one core: the bytes of every region of its layout. An access succeeds only when all
// its bytes lie in one region; 16- and 32-bit values use the byte order of their address space.
class Memory
{
public:
    explicit Memory(const MemoryLayout& in_cLayout);

    const MemoryLayout& layout() const;
    // Every byte 0.
    void clear();
    // Clears the memory and copies the image's sections in (read-only regions too).
    bool load(const FlashImage& in_cImage, std::string* in_pError = nullptr);

    bool read(uint32_t in_nSpace, uint32_t in_nAddress, uint8_t* in_pBuffer, uint32_t in_nCount) const;
    // in_bForce writes read-only regions as well (loader and debugger).
    bool write(uint32_t in_nSpace, uint32_t in_nAddress, const uint8_t* in_pData, uint32_t in_nCount,
               bool in_bForce);
    bool writable(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t in_nCount) const;

    // in_nSize 1, 2 or 4.
    bool load(uint32_t in_nSpace, uint32_t in_nAddress, int in_nSize, uint32_t& in_nValue) const;
    bool store(uint32_t in_nSpace, uint32_t in_nAddress, int in_nSize, uint32_t in_nValue);

private:
    struct Block
    {
        uint32_t space;
        MemoryLayout::Region region;
        std::vector<uint8_t> bytes;
    };

    const Block* find(uint32_t in_nSpace, uint32_t in_nAddress, uint32_t in_nCount) const;
    // Bytes held per address: 4 in a space of 24-bit units, else 1.
    uint32_t stride(uint32_t in_nSpace) const;
    void clearUnitPads(uint32_t in_nSpace, uint8_t* io_pBytes, uint32_t in_nCount) const;

    MemoryLayout m_cLayout;
    std::vector<Block> m_cBlocks;
};

} // namespace Sim
