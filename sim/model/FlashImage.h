#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// The program image of one core on a board's flash: "<board folder>/<core>.flash". All numbers are
// 32-bit little-endian:
//   "ZFLS", version 1, entry address, signature length, signature bytes, section count,
//   then per section: address space (0 program, 1 data), address, size, bytes.
// The deploy tool writes it under the board's lock; a core loads it at power-up and reset.
class FlashImage
{
public:
    struct Section
    {
        uint32_t space = 0;
        uint32_t address = 0;
        std::vector<uint8_t> bytes;
    };

    static const uint32_t Version = 1;

    uint32_t entry = 0;
    std::string signature; // the build signature of the symbol file it came from
    std::vector<Section> sections;

    static std::string fileName(const std::string& in_cCore);
    static std::string path(const std::string& in_cBoardFolder, const std::string& in_cCore);

    std::vector<uint8_t> serialize() const;
    // False with a reason for a truncated or foreign image.
    bool parse(const std::vector<uint8_t>& in_cBytes, std::string* in_pError = nullptr);
    bool load(const std::string& in_cPath, std::string* in_pError = nullptr);
    // Replaces the file atomically.
    bool save(const std::string& in_cPath, std::string* in_pError = nullptr) const;

    // Appends 32-bit words to a section of the space at the address (a new section when none ends
    // there), for images built in code.
    void addWords(uint32_t in_nSpace, uint32_t in_nAddress, const std::vector<uint32_t>& in_cWords);
};

} // namespace Sim
