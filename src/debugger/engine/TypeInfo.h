#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace Morvanth::Debugger {

struct EnumeratorEntry
{
    QString name;
    int32_t value = 0;
};

// What the core-debug library says of one type, copied when first asked. Queries that fail leave
// their field at its default.
struct TypeInfo
{
    int32_t kind = 'b'; // 'a' array, 'b' basic, 'e' enum, 'f' function, 'm' member, 'p' pointer, 's' struct,
                        // 't' typedef, 'u' union, 'x' param
    uint32_t qualifiers = 0; // bit 0 const, bit 1 volatile
    uint32_t elementCount = 0;
    uint32_t size = 0;
    std::vector<EnumeratorEntry> enumerators;
    QString name; // the library's, else the kind's word
    std::vector<quint64> childTypes;
    int32_t defaultFormat = 5; // worked out from the above: the display format its variables start with
};

} // namespace Morvanth::Debugger
