/*
 * Puts string pairs into one block: list head, pointer array, text. Both functions follow this
 * layout, so a change to one needs the other.
 */
#include "config/PairList.h"

#include <cstring>

namespace Morvanth::Config {

std::size_t pairListBytes(const TextPairs& in_cPairs)
{
    std::size_t bytes = sizeof(DK_LIST) + 2 * in_cPairs.size() * sizeof(char*);
    for (const auto& pair : in_cPairs)
        bytes += pair.first.size() + pair.second.size() + 2;
    return bytes;
}

DK_LIST* fillPairList(void* in_pBlock, const TextPairs& in_cPairs)
{
    auto* list = static_cast<DK_LIST*>(in_pBlock);
    list->count = in_cPairs.size();
    list->items = reinterpret_cast<char**>(list + 1);
    // Two pointers a pair: for the one pair "a", "bc" the text starts after 2 pointers and takes 2
    // + 3 bytes.
    char* text = reinterpret_cast<char*>(list->items + 2 * in_cPairs.size());
    std::size_t item = 0;
    for (const auto& pair : in_cPairs) {
        for (const std::string* part : {&pair.first, &pair.second}) {
            list->items[item++] = text;
            std::memcpy(text, part->c_str(), part->size() + 1);
            text += part->size() + 1;
        }
    }
    return list;
}

} // namespace Morvanth::Config
