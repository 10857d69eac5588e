/*
 * Converts between value blocks and text, chosen by a numeric format. Text output works from the
 * bits and traits of a value that was read. Text input takes two steps: fromText parses into a
 * sign, magnitude, real number or raw text without knowing a target, and bitsFor later fits that
 * to a target's width, float trait and enumerators. A block marked as coming from text has no bits
 * until then, so toText refuses it. Results are 0 or an error code, and recording the error is
 * left to the caller.
 */
#include "ValueText.h"

#include "device/CoreDebug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Sim {

namespace {

const int c_nInvalid = Morvanth::Device::CD_ERR_INVALID_PARAMETER;
const int c_nNotApplicable = Morvanth::Device::CD_ERR_NOT_APPLICABLE_TYPE;

// The lowest bits set: 3 gives 7. Widths from 64 up need their own case, because shifting by the
// full width is undefined.
uint64_t maskOf(uint32_t in_nBits)
{
    return in_nBits >= 64 ? ~0ull : (1ull << in_nBits) - 1;
}

// Sign-extends by flipping the sign bit and subtracting its weight. With 3 bits, 7 becomes 7 ^ 4 =
// 3 and 3 - 4 = -1, while 3 becomes 7 and 7 - 4 = 3. Widths 0 and 64 need no extension.
int64_t signedValue(const ValueData& in_cData)
{
    const uint32_t nBits = in_cData.bitCount;
    if (nBits == 0 || nBits >= 64)
        return int64_t(in_cData.bits);
    const uint64_t nSign = 1ull << (nBits - 1);
    return int64_t((in_cData.bits & maskOf(nBits)) ^ nSign) - int64_t(nSign);
}

// A float's bits are reinterpreted by memcpy, which avoids aliasing trouble; all other values are
// converted as integers according to their sign trait.
double realValue(const ValueData& in_cData)
{
    if (in_cData.isFloat && in_cData.bitCount == 32) {
        const uint32_t nBits = uint32_t(in_cData.bits);
        float fValue;
        std::memcpy(&fValue, &nBits, sizeof fValue);
        return fValue;
    }
    if (in_cData.isFloat && in_cData.bitCount == 64) {
        double dValue;
        std::memcpy(&dValue, &in_cData.bits, sizeof dValue);
        return dValue;
    }
    return in_cData.isSigned ? double(signedValue(in_cData)) : double(in_cData.bits);
}

std::string printed(const char* in_pForm, double in_dValue)
{
    char aText[64];
    std::snprintf(aText, sizeof aText, in_pForm, in_dValue);
    return aText;
}

std::string digits(uint64_t in_nValue, unsigned in_nBase, size_t in_nWidth)
{
    static const char s_aDigits[] = "0123456789ABCDEF";
    std::string cText;
    // Runs at least once, so zero gives "0" and not an empty text. The width then pads on the
    // left: 5 in base 2 with width 8 gives 00000101.
    do {
        cText.insert(cText.begin(), s_aDigits[in_nValue % in_nBase]);
        in_nValue /= in_nBase;
    } while (in_nValue);
    if (cText.size() < in_nWidth)
        cText.insert(0, in_nWidth - cText.size(), '0');
    return cText;
}

bool printable(uint8_t in_nByte)
{
    return in_nByte >= 32 && in_nByte < 127;
}

// Digits of the base, at least one, without overflow.
bool parseDigits(const std::string& in_cText, unsigned in_nBase, uint64_t& out_nValue)
{
    if (in_cText.empty())
        return false;
    out_nValue = 0;
    for (char cChar : in_cText) {
        // 99 stands for no digit. It is above every base used here, so the base check below
        // refuses such characters too.
        unsigned nDigit = 99;
        if (cChar >= '0' && cChar <= '9')
            nDigit = unsigned(cChar - '0');
        else if (cChar >= 'a' && cChar <= 'f')
            nDigit = unsigned(cChar - 'a' + 10);
        else if (cChar >= 'A' && cChar <= 'F')
            nDigit = unsigned(cChar - 'A' + 10);
        // Tests before multiplying. In base 10 the value 1844674407370955161 still accepts a 5,
        // reaching the 64-bit maximum, but refuses a 6.
        if (nDigit >= in_nBase || out_nValue > (~0ull - nDigit) / in_nBase)
            return false;
        out_nValue = out_nValue * in_nBase + nDigit;
    }
    return true;
}

// Sign and magnitude are kept apart, so the full 64-bit range is open until integerBits applies
// the target's limits. A second sign is refused as a non-digit.
bool parseSigned(const std::string& in_cText, ValueData& out_cData)
{
    std::string cDigits = in_cText;
    if (!cDigits.empty() && (cDigits[0] == '-' || cDigits[0] == '+')) {
        out_cData.negative = cDigits[0] == '-';
        cDigits.erase(0, 1);
    }
    return parseDigits(cDigits, 10, out_cData.magnitude);
}

bool parseReal(const std::string& in_cText, double& out_dValue)
{
    if (in_cText.empty())
        return false;
    char* pEnd = nullptr;
    out_dValue = std::strtod(in_cText.c_str(), &pEnd);
    // The whole text must be consumed, so "1.5x" fails. The finite test refuses "inf", "nan" and
    // numbers too large for a double.
    return pEnd && *pEnd == 0 && std::isfinite(out_dValue);
}

// Accepts a single character or \x with one or two hex digits, each with or without single quotes:
// A, 'A' and \x41 all give 65.
bool parseChar(const std::string& in_cText, uint64_t& out_nValue)
{
    std::string cInner = in_cText;
    if (cInner.size() >= 2 && cInner.front() == '\'' && cInner.back() == '\'')
        cInner = cInner.substr(1, cInner.size() - 2);
    if (cInner.size() == 1) {
        out_nValue = uint8_t(cInner[0]);
        return true;
    }
    return cInner.size() > 2 && cInner.compare(0, 2, "\\x") == 0 && cInner.size() <= 4 &&
           parseDigits(cInner.substr(2), 16, out_nValue);
}

// Width 32 rounds to a float first; any other width gets the 64-bit pattern, so callers must pass
// 32 or 64 for a float target.
uint64_t realBits(double in_dValue, uint32_t in_nBits)
{
    if (in_nBits == 32) {
        const float fValue = float(in_dValue);
        uint32_t nBits;
        std::memcpy(&nBits, &fValue, sizeof nBits);
        return nBits;
    }
    uint64_t nBits;
    std::memcpy(&nBits, &in_dValue, sizeof nBits);
    return nBits;
}

// Accepts the signed and the unsigned range of the width together: 8 bits take -128 to 255. Sign
// is not checked against the target, so -1 and 255 both give 0xFF.
int integerBits(bool in_bNegative, uint64_t in_nMagnitude, uint32_t in_nBits, uint64_t& out_nBits)
{
    const uint64_t nMask = maskOf(in_nBits);
    if (in_bNegative) {
        if (in_nMagnitude > (nMask >> 1) + 1)
            return c_nInvalid;
        out_nBits = (~in_nMagnitude + 1) & nMask;
    } else {
        if (in_nMagnitude > nMask)
            return c_nInvalid;
        out_nBits = in_nMagnitude;
    }
    return 0;
}

// Hexadecimal digits of all the bytes of a value wider than 64 bits, most significant first.
std::string wideDigits(const ValueData& in_cData)
{
    static const char s_aDigits[] = "0123456789ABCDEF";
    std::string cText;
    const size_t nCount = in_cData.bytes.size();
    for (size_t n = 0; n < nCount; ++n) {
        const uint8_t nByte = in_cData.bytes[in_cData.bigEndian ? n : nCount - 1 - n];
        cText += s_aDigits[nByte >> 4];
        cText += s_aDigits[nByte & 15];
    }
    // Leading zeros are dropped, and a value of nothing but zeros becomes a single "0".
    const size_t nFirst = cText.find_first_not_of('0');
    return nFirst == std::string::npos ? std::string("0") : cText.substr(nFirst);
}

} // namespace

int ValueText::toText(int in_nFormat, const ValueData& in_cData, std::string& out_cText)
{
    if (in_cData.fromText)
        return c_nInvalid;
    // Works on the bytes in memory order, not on the bits, so it comes before the width check and
    // serves values of any size.
    if (in_nFormat == 8) {
        out_cText.clear();
        for (uint8_t nByte : in_cData.bytes)
            out_cText += printable(nByte) ? char(nByte) : '.';
        return 0;
    }
    // Values over 64 bits have a text only in format 5 and format 8. Others fall to the width
    // check below.
    if (in_nFormat == 5 && in_cData.bitCount > 64 && in_cData.bytes.size() * 8 == in_cData.bitCount) {
        out_cText = wideDigits(in_cData);
        return 0;
    }
    if (in_cData.bitCount == 0 || in_cData.bitCount > 64)
        return c_nNotApplicable;
    const uint64_t nBits = in_cData.bits & maskOf(in_cData.bitCount);
    switch (in_nFormat) {
    // Base 2 is padded to the full bit count, while the other bases print without leading zeros.
    case 1: out_cText = digits(nBits, 2, in_cData.bitCount); return 0;
    case 2: out_cText = digits(nBits, 8, 1); return 0;
    case 3: out_cText = digits(nBits, 10, 1); return 0;
    case 4: out_cText = std::to_string(signedValue(in_cData)); return 0;
    case 5: out_cText = digits(nBits, 16, 1); return 0;
    case 6:
    case 13: {
        // The number is the fallback text; the first enumerator with the same value replaces it
        // with its name.
        const int64_t nValue = in_cData.isSigned ? signedValue(in_cData) : int64_t(nBits);
        out_cText = std::to_string(nValue);
        for (const auto& cEntry : in_cData.enumerators) {
            if (cEntry.first == nValue) {
                out_cText = cEntry.second;
                break;
            }
        }
        return 0;
    }
    case 7: {
        const uint8_t nByte = uint8_t(nBits);
        out_cText = printable(nByte) ? std::string("'") + char(nByte) + "'"
                                     : "'\\x" + std::string(1, "0123456789abcdef"[nByte >> 4]) + "0123456789abcdef"[nByte & 15] + "'";
        return 0;
    }
    case 9: out_cText = printed("%e", realValue(in_cData)); return 0;
    case 10: out_cText = printed("%g", realValue(in_cData)); return 0;
    case 11:
        if (in_cData.isFloat)
            return c_nNotApplicable;
        // Reads the integer as a signed fraction: with 16 bits, 0x4000 is 16384, and scaled by 2
        // to the power -15 it gives 0.5.
        out_cText = printed("%g", std::ldexp(double(signedValue(in_cData)), 1 - int(in_cData.bitCount)));
        return 0;
    default: return c_nInvalid;
    }
}

int ValueText::fromText(int in_nFormat, const std::string& in_cText, ValueData& out_cData)
{
    // Clears whatever the block held, so no sign or text of an earlier parse is left over.
    out_cData = ValueData();
    out_cData.fromText = true;
    out_cData.format = in_nFormat;
    bool bParsed = false;
    switch (in_nFormat) {
    case 1: bParsed = parseDigits(in_cText, 2, out_cData.magnitude); break;
    case 2: bParsed = parseDigits(in_cText, 8, out_cData.magnitude); break;
    case 3: bParsed = parseDigits(in_cText, 10, out_cData.magnitude); break;
    case 4: bParsed = parseSigned(in_cText, out_cData); break;
    case 5: bParsed = parseDigits(in_cText, 16, out_cData.magnitude); break;
    case 6:
    case 13:
        // A number is tried first. Any other non-empty text is kept as an enumerator name, and an
        // unknown name is refused only in bitsFor.
        bParsed = parseSigned(in_cText, out_cData);
        if (!bParsed && !in_cText.empty()) {
            out_cData.text = in_cText;
            bParsed = true;
        }
        break;
    case 7: bParsed = parseChar(in_cText, out_cData.magnitude); break;
    case 8:
        out_cData.text = in_cText;
        bParsed = !in_cText.empty();
        break;
    case 9:
    case 10: bParsed = parseReal(in_cText, out_cData.real); break;
    case 11: bParsed = parseReal(in_cText, out_cData.real) && out_cData.real >= -1 && out_cData.real < 1; break;
    default: break;
    }
    return bParsed ? 0 : c_nInvalid;
}

int ValueText::bitsFor(const ValueData& in_cText, const ValueData& in_cTarget, uint64_t& out_nBits)
{
    const uint32_t nBits = in_cTarget.bitCount;
    if (nBits == 0 || nBits > 64)
        return c_nNotApplicable;
    bool bNegative = in_cText.negative;
    uint64_t nMagnitude = in_cText.magnitude;
    switch (in_cText.format) {
    case 8:
        // One byte per character, the first in the lowest byte: "AB" gives 0x4241. A shorter text
        // leaves the upper bytes zero; a longer one is refused.
        if (in_cText.text.size() * 8 > nBits)
            return c_nInvalid;
        out_nBits = 0;
        for (size_t n = 0; n < in_cText.text.size(); ++n)
            out_nBits |= uint64_t(uint8_t(in_cText.text[n])) << (8 * n);
        return 0;
    case 6:
    case 13:
        if (!in_cText.text.empty()) {
            for (const auto& cEntry : in_cTarget.enumerators) {
                if (cEntry.second == in_cText.text) {
                    bNegative = cEntry.first < 0;
                    nMagnitude = bNegative ? uint64_t(-int64_t(cEntry.first)) : uint64_t(cEntry.first);
                    return integerBits(bNegative, nMagnitude, nBits, out_nBits);
                }
            }
            return c_nInvalid;
        }
        break;
    case 9:
    case 10:
        if (in_cTarget.isFloat) {
            out_nBits = realBits(in_cText.real, nBits);
            return 0;
        }
        // An integer target takes whole numbers only, so 1.5 is refused. The bound is 2 to the
        // power 64, past which the conversion to uint64_t would be undefined.
        if (std::trunc(in_cText.real) != in_cText.real || std::fabs(in_cText.real) >= 18446744073709551616.0)
            return c_nInvalid;
        bNegative = in_cText.real < 0;
        nMagnitude = uint64_t(std::fabs(in_cText.real));
        break;
    case 11: {
        if (in_cTarget.isFloat)
            return c_nNotApplicable;
        // The inverse of the scaling in toText: 0.5 on 16 bits gives 16384.
        const double dScaled = std::round(std::ldexp(in_cText.real, int(nBits) - 1));
        const double dLimit = std::ldexp(1.0, int(nBits) - 1);
        bNegative = dScaled < 0;
        // A value just below 1 can round up to 32768 on 16 bits and is held at 32767. -1 keeps its
        // magnitude 32768, which integerBits accepts for a negative value.
        nMagnitude = uint64_t(std::fabs(std::min(dScaled, dLimit - 1)));
        break;
    }
    default: break;
    }
    // An integer text for a float target is converted by value, also in base 2, 8 or 16: 3 becomes
    // 3.0, whose 32-bit pattern is 0x40400000.
    if (in_cTarget.isFloat) {
        const double dValue = bNegative ? -double(nMagnitude) : double(nMagnitude);
        out_nBits = realBits(dValue, nBits);
        return 0;
    }
    return integerBits(bNegative, nMagnitude, nBits, out_nBits);
}

} // namespace Sim
