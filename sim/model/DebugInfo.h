#pragma once

#include "SymbolFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// The source information of a symbol file's ".sim.debug" section (tags 2 to 5): compile folders,
// units (primary sources and the files they include), the line table and the functions. Every number
// is a 32-bit little-endian word; a text is its byte count followed by its bytes, padded to 4.
//
//   tag 2 compile folder: id, path
//   tag 3 unit:           id, folder id, includer id (0: a primary unit; else the unit including it), path
//   tag 4 line table:     count, then count rows of address, unit id, line (ascending addresses; a row
//                         holds from its address up to the next row's; line 0: no source from there)
//   tag 5 function:       id, unit id, first address, end address (exclusive), line, name
//
// Ids count from 1 in file order within their kind. Other tags are left to other readers.
class DebugInfo
{
public:
    static const uint32_t TagFolder = 2;
    static const uint32_t TagUnit = 3;
    static const uint32_t TagLines = 4;
    static const uint32_t TagFunction = 5;

    struct Folder
    {
        uint32_t id = 0;
        std::string path;
    };

    struct Unit
    {
        uint32_t id = 0;
        uint32_t folder = 0;
        uint32_t includer = 0;
        std::string path;
    };

    struct Line
    {
        uint32_t address = 0;
        uint32_t unit = 0;
        uint32_t line = 0;
    };

    struct Function
    {
        uint32_t id = 0;
        uint32_t unit = 0;
        uint32_t first = 0;
        uint32_t end = 0;
        uint32_t line = 0;
        std::string name;
    };

    std::vector<Folder> folders;
    std::vector<Unit> units;
    std::vector<Line> lines;
    std::vector<Function> functions;

    // Appends this information's records.
    void write(std::vector<SymbolFile::DebugRecord>& io_cRecords) const;
    // Reads the records of tags 2 to 5 and skips the others; false with a reason for a malformed one.
    bool read(const std::vector<SymbolFile::DebugRecord>& in_cRecords, std::string* out_pError = nullptr);

    // Look-ups; null when absent.
    const Folder* folder(uint32_t in_nId) const;
    const Unit* unit(uint32_t in_nId) const;
    const Function* function(uint32_t in_nId) const;
    const Function* functionAt(uint32_t in_nAddress) const;
    const Function* findFunction(const std::string& in_cName) const;
    // The row that holds an address (null outside every row, or where line 0 holds).
    const Line* lineAt(uint32_t in_nAddress) const;
    // The first address of every row of a unit's line, ascending.
    std::vector<uint32_t> addressesOf(uint32_t in_nUnit, uint32_t in_nLine) const;
    // The units with that path.
    std::vector<uint32_t> unitsWithPath(const std::string& in_cPath) const;
};

} // namespace Sim
