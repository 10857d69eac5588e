#pragma once

#include <map>
#include <string>
#include <unordered_map>

namespace Morvanth::Debugger {

// A symbol file's source tree (key -> value) written through this index while one build step runs, so that
// the first key in key order of a value is found without a walk through the tree.
class SourceTreeIndex
{
public:
    using Tree = std::map<std::string, std::string>;

    explicit SourceTreeIndex(Tree& io_cTree);

    // Empty when no entry has the value.
    std::string firstKey(const std::string& in_cValue) const;
    void set(std::string in_cKey, const std::string& in_cValue);
    void reserve(size_t in_nValues) { m_cFirst.reserve(in_nValues); }

private:
    Tree& m_cTree;
    std::unordered_map<std::string, Tree::iterator> m_cFirst;
};

} // namespace Morvanth::Debugger
