#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace Sim {

// The address spaces of a board's cores and their memory regions, from the board description:
//   <space name addressSize byteOrder wordSize> with <region name first last readOnly="yes|no"/> children,
// in space order (0 program, 1 data). Without <space> elements the default layout holds.
struct MemoryLayout
{
    struct Region
    {
        std::string name;
        uint32_t first = 0; // inclusive
        uint32_t last = 0;  // inclusive
        bool readOnly = false;

        uint64_t size() const { return uint64_t(last) - first + 1; }
        bool contains(uint32_t in_nAddress) const { return in_nAddress >= first && in_nAddress <= last; }
    };

    struct Space
    {
        std::string name;
        uint32_t addressSize = 4;
        uint8_t byteOrder = 0; // 0 little-endian, 1 big-endian
        std::vector<Region> regions;
        uint32_t wordSize = 4; // bytes of a data word, as the debugger is told
        // Bytes of an address unit: 1, or 3 for 24-bit units, each held (and passed in buffers) as four
        // bytes whose last one in the space's byte order is always 0.
        uint32_t unitSize = 1;
    };

    std::vector<Space> spaces;

    // Program: "flash" 0x00000000..0x0000ffff read-only; data: "ram" 0x20000000..0x2000ffff.
    static MemoryLayout standard();
    // The region of a space that holds the address, or null.
    const Region* find(uint32_t in_nSpace, uint32_t in_nAddress) const;

    void read(const tinyxml2::XMLElement* in_pBoard);
    void write(tinyxml2::XMLElement* in_pBoard) const;
};

} // namespace Sim
