#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// A core's symbol file: an ELF32 little-endian executable of machine SymbolFile::Machine with
//   - one allocated section per address space: ".text" (program, space 0) and ".data" (data, space 1,
//     marked by the processor flag SpaceFlag);
//   - ".symtab"/".strtab": the symbols, locals first;
//   - ".sim.debug": the simulator's own information, "ZDBG", version, then records (tag, length, bytes
//     padded to 4; all numbers 32-bit little-endian). Readers skip tags they do not know. Tag 1 holds
//     the build signature; the others are kept in records (DebugInfo reads tags 2 to 5).
// e_entry is the entry point.
class SymbolFile
{
public:
    static const uint16_t Machine = 0x5a4b;
    static const uint32_t SpaceFlag = 0x10000000; // section of the data space
    static const uint32_t DebugVersion = 1;
    static const uint32_t TagSignature = 1;

    struct Section
    {
        std::string name;
        uint32_t space = 0;
        uint32_t address = 0;
        std::vector<uint8_t> bytes;
    };

    struct DebugRecord
    {
        uint32_t tag = 0;
        std::vector<uint8_t> bytes;
    };

    enum class SymbolType { None, Object, Function };

    struct Symbol
    {
        std::string name;
        uint32_t value = 0;
        int section = -1; // index into sections; -1 absolute
        bool global = false;
        SymbolType type = SymbolType::None;
    };

    uint32_t entry = 0;
    std::string signature;
    std::vector<Section> sections;
    std::vector<Symbol> symbols;
    std::vector<DebugRecord> records; // of ".sim.debug" after the signature, in file order

    // A signature of the image: the entry and every section's space, address and bytes.
    std::string imageSignature() const;
    const Symbol* findSymbol(const std::string& in_cName) const;

    std::vector<uint8_t> serialize() const;
    // False with a reason for a file that is no symbol file of this machine.
    bool parse(const std::vector<uint8_t>& in_cBytes, std::string* out_pError = nullptr);
    bool load(const std::string& in_cPath, std::string* out_pError = nullptr);
    bool save(const std::string& in_cPath, std::string* out_pError = nullptr) const;
};

} // namespace Sim
