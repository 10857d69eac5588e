#pragma once

#include <cstdint>
#include <vector>

namespace Sim {

// The item with the id in a table whose ids count from 1 in order; a search covers hand-made tables. Null
// when no item has the id.
template <typename T>
const T* byId(const std::vector<T>& in_cItems, uint32_t in_nId)
{
    if (in_nId >= 1 && in_nId <= in_cItems.size() && in_cItems[in_nId - 1].id == in_nId)
        return &in_cItems[in_nId - 1];
    for (const T& cItem : in_cItems)
        if (cItem.id == in_nId)
            return &cItem;
    return nullptr;
}

} // namespace Sim
