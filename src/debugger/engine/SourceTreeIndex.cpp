#include "debugger/engine/SourceTreeIndex.h"

#include <utility>

namespace Morvanth::Debugger {

SourceTreeIndex::SourceTreeIndex(Tree& io_cTree) : m_cTree(io_cTree)
{
    for (auto it = io_cTree.begin(); it != io_cTree.end(); ++it)
        m_cFirst.emplace(it->second, it);
}

std::string SourceTreeIndex::firstKey(const std::string& in_cValue) const
{
    const auto it = m_cFirst.find(in_cValue);
    if (it == m_cFirst.end())
        return std::string();
    if (it->second->second == in_cValue)
        return it->second->first;
    // The entry took another value meanwhile: the tree itself answers.
    for (const auto& cEntry : m_cTree)
        if (cEntry.second == in_cValue)
            return cEntry.first;
    return std::string();
}

void SourceTreeIndex::set(std::string in_cKey, const std::string& in_cValue)
{
    // Keys mostly come in ascending order: the end is tried first.
    const auto itEntry = m_cTree.insert_or_assign(m_cTree.end(), std::move(in_cKey), in_cValue);
    const auto cAdded = m_cFirst.try_emplace(in_cValue, itEntry);
    if (!cAdded.second && itEntry->first < cAdded.first->second->first)
        cAdded.first->second = itEntry;
}

} // namespace Morvanth::Debugger
