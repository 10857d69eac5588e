#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Sim {

// A value block of the core-debug library: either a value read from a variable (its bits and how to
// read them) or a text parsed in a display format, waiting to be written into a variable.
struct ValueData
{
    // Read from a variable.
    uint64_t bits = 0;      // zero-extended
    uint32_t bitCount = 0;  // size in bits (the width of a bit-field)
    bool isSigned = false;
    bool isFloat = false;   // 32 or 64 bits
    std::vector<uint8_t> bytes; // the variable's bytes in memory order
    bool bigEndian = false;     // the order of bytes, for values wider than bits holds
    std::vector<std::pair<int32_t, std::string>> enumerators;

    // Parsed from a text.
    bool fromText = false;
    int format = 0;
    uint64_t magnitude = 0; // integer formats
    bool negative = false;
    double real = 0;        // formats 9, 10, 11
    std::string text;       // formats 6 (a name) and 8 (the bytes)
};

// Conversions of display formats 1 to 11 (see the README). 0 when done, else the library's code.
class ValueText
{
public:
    static int toText(int in_nFormat, const ValueData& in_cData, std::string& out_cText);
    static int fromText(int in_nFormat, const std::string& in_cText, ValueData& out_cData);
    // The bits a parsed text gives for a variable described by in_cTarget (its bitCount, sign, float
    // and enumerators); 12 when the text does not fit it.
    static int bitsFor(const ValueData& in_cText, const ValueData& in_cTarget, uint64_t& out_nBits);
};

} // namespace Sim
