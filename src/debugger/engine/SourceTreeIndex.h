#pragma once

#include "debugger/engine/ArenaMap.h"

#include <memory_resource>
#include <string_view>
#include <unordered_map>

namespace Morvanth::Debugger {

// A symbol file's source tree (key -> value) written through this index while one build step runs, so that
// the first key in key order of a value is found without a walk through the tree.
class SourceTreeIndex
{
public:
    using Tree = ArenaMap<std::string_view>;

    explicit SourceTreeIndex(Tree& io_cTree);

    // Empty when no entry has the value; valid while the tree keeps its entries.
    std::string_view firstKey(std::string_view in_cValue) const;
    void set(std::string_view in_cKey, std::string_view in_cValue);
    void reserve(size_t in_nValues) { m_cFirst.reserve(in_nValues); }

private:
    Tree& m_cTree;
    std::pmr::monotonic_buffer_resource m_cNodes;
    std::pmr::unordered_map<std::string_view, Tree::const_iterator> m_cFirst{&m_cNodes};
};

} // namespace Morvanth::Debugger
