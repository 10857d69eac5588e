#pragma once

#include "SymbolFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Sim {

// The types and variables of a symbol file's ".sim.debug" section. Numbers are 32-bit little-endian
// words; a text is its byte count and its bytes, padded to 4.
//
//   tag 64 type:     id, kind letter, qualifiers (bit 0 const, bit 1 volatile), size, element count,
//                    target id (element, pointee, typedef's or member's type; 0 none), member offset,
//                    bit width (0: no bit-field), bit offset, name, member name, member count and ids,
//                    enumerator count and (value, name) pairs
//   tag 65 variable: id, scope, unit id, function id, type id, location, range count and (first,
//                    end, location) triples, name; a location is a place and a value
//   tag 66 globals:  count and the ids of the global variables (the globals table); a file without
//                    types and variables has none and needs none
//
// Ids of types and variables count from 1 in file order. Unit and function ids are those of the
// source information of the same section.
class VariableInfo
{
public:
    static const uint32_t TagType = 64;
    static const uint32_t TagVariable = 65;
    static const uint32_t TagGlobals = 66;

    enum class Scope : uint32_t { Global, FileStatic, Parameter, Local, FunctionStatic, AsmUnit };
    enum class Place : uint32_t { None, Address, Frame, Register };

    struct Enumerator
    {
        int32_t value = 0;
        std::string name;
    };

    struct Type
    {
        uint32_t id = 0;
        char kind = 'b';
        uint32_t qualifiers = 0;
        uint32_t size = 0;
        uint32_t count = 0;
        uint32_t target = 0;
        uint32_t offset = 0;
        uint32_t bitWidth = 0;
        uint32_t bitOffset = 0;
        std::string name;
        std::string member; // kind 'm': the member's name, empty for a nameless one
        std::vector<uint32_t> members;
        std::vector<Enumerator> enumerators;
    };

    struct Location
    {
        Place place = Place::None;
        int32_t value = 0; // address, frame offset or register number
    };

    struct Range
    {
        uint32_t first = 0;
        uint32_t end = 0; // exclusive
        Location location;
    };

    struct Variable
    {
        uint32_t id = 0;
        Scope scope = Scope::Global;
        uint32_t unit = 0;
        uint32_t function = 0;
        uint32_t type = 0;
        Location location;
        std::vector<Range> ranges; // where the location differs from the default one, or is known at all
        std::string name;
    };

    std::vector<Type> types;
    std::vector<Variable> variables;
    std::vector<uint32_t> globals;
    bool hasGlobalsTable = false;

    void write(std::vector<SymbolFile::DebugRecord>& io_cRecords) const;
    // Reads tags 64 to 66 and skips the others; false with a reason for a malformed record.
    bool read(const std::vector<SymbolFile::DebugRecord>& in_cRecords, std::string* out_pError = nullptr);

    // Null when absent.
    const Type* type(uint32_t in_nId) const;
    const Variable* variable(uint32_t in_nId) const;
    // 0 automatic, 1 function static, 2 file static, 3 global.
    static int lifetimeClass(Scope in_nScope);
    // The location at a program address: the range that holds it, else the variable's own.
    static Location locationAt(const Variable& in_cVariable, uint32_t in_nAddress);
};

} // namespace Sim
