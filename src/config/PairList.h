#pragma once

#include "config/DevkitTypes.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Morvanth::Config {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// Size of the one block that holds a DK_LIST of these pairs: the list, the item pointers, then every key and
// value with its terminating NUL.
std::size_t pairListBytes(const TextPairs& in_cPairs);

// Lays the pairs out in a zero-filled block of pairListBytes bytes.
DK_LIST* fillPairList(void* in_pBlock, const TextPairs& in_cPairs);

} // namespace Morvanth::Config
