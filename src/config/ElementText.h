#pragma once

#include <cstddef>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace Morvanth::Config {

// An element has text when its first child is a text node.
bool hasText(const tinyxml2::XMLElement* in_pElement);
// That text without leading and trailing blanks and control characters; empty without text.
std::string elementText(const tinyxml2::XMLElement* in_pElement);
std::string trimmed(const char* in_pText);

// Copies a text into a fixed array, cut at a character boundary to leave room for the terminator.
void copyText(char* in_pTarget, std::size_t in_nSize, const std::string& in_cText);
template <std::size_t N>
void copyText(char (&in_cTarget)[N], const std::string& in_cText)
{
    copyText(in_cTarget, N, in_cText);
}

} // namespace Morvanth::Config
