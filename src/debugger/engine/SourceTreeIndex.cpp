#include "debugger/engine/SourceTreeIndex.h"

namespace Morvanth::Debugger {

SourceTreeIndex::SourceTreeIndex(Tree& io_cTree) : m_cTree(io_cTree)
{
    for (auto it = io_cTree.begin(); it != io_cTree.end(); ++it)
        m_cFirst.emplace(it->second, it);
}

std::string_view SourceTreeIndex::firstKey(std::string_view in_cValue) const
{
    const auto it = m_cFirst.find(in_cValue);
    if (it == m_cFirst.end())
        return std::string_view();
    if (it->second->second == in_cValue)
        return it->second->first;
    // The entry took another value meanwhile: the tree itself answers.
    for (const auto& cEntry : m_cTree)
        if (cEntry.second == in_cValue)
            return cEntry.first;
    return std::string_view();
}

void SourceTreeIndex::set(std::string_view in_cKey, std::string_view in_cValue)
{
    const auto itEntry = m_cTree.insert_or_assign(in_cKey, in_cValue);
    // Keyed by the tree's own copy of the value, which lives as long as the tree's entries.
    const auto cAdded = m_cFirst.try_emplace(itEntry->second, itEntry);
    if (!cAdded.second && itEntry->first < cAdded.first->second->first)
        cAdded.first->second = itEntry;
}

} // namespace Morvanth::Debugger
