/*
 * Reads the text of XML elements and copies text into fixed arrays; elementText leaves the null
 * checks to hasText and the cutting of blanks to trimmed.
 */
#include "config/ElementText.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace Morvanth::Config {

namespace {
// Bytes from 0x80 up count as text, so trimming cannot cut into a UTF-8 sequence.
bool isBlank(unsigned char in_nChar)
{
    return in_nChar <= 0x20 || in_nChar == 0x7f;
}
} // namespace

bool hasText(const tinyxml2::XMLElement* in_pElement)
{
    return in_pElement && in_pElement->FirstChild() && in_pElement->FirstChild()->ToText();
}

std::string elementText(const tinyxml2::XMLElement* in_pElement)
{
    return hasText(in_pElement) ? trimmed(in_pElement->FirstChild()->Value()) : std::string();
}

std::string trimmed(const char* in_pText)
{
    if (!in_pText)
        return std::string();
    const char* begin = in_pText;
    const char* end = in_pText + std::strlen(in_pText);
    while (begin < end && isBlank(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

void copyText(char* in_pTarget, std::size_t in_nSize, const std::string& in_cText)
{
    if (in_nSize == 0)
        return;
    // For example, a size of 4 and the bytes a, b, C3, A9 give length 3; the byte at 3 is a
    // continuation byte, so length drops to 2 and "ab" is copied.
    std::size_t length = std::min(in_cText.size(), in_nSize - 1);
    // Do not leave half of a UTF-8 sequence at the end.
    if (length < in_cText.size())
        while (length > 0 && (static_cast<unsigned char>(in_cText[length]) & 0xc0) == 0x80)
            --length;
    std::memcpy(in_pTarget, in_cText.data(), length);
    in_pTarget[length] = '\0';
}

} // namespace Morvanth::Config
