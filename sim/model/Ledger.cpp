/*
 * Records object addresses in sets grouped by a kind string, with one mutex held for the whole of
 * each method.
 */
#include "Ledger.h"

namespace Sim {

void Ledger::add(const std::string& in_cKind, const void* in_pObject)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Adding the same address twice under one kind counts once.
    m_cObjects[in_cKind].insert(in_pObject);
}

bool Ledger::remove(const std::string& in_cKind, const void* in_pObject)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cObjects.find(in_cKind);
    // erase returns how many elements it removed, so removing an address a second time gives
    // false.
    return it != m_cObjects.end() && it->second.erase(in_pObject) == 1;
}

bool Ledger::contains(const std::string& in_cKind, const void* in_pObject) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cObjects.find(in_cKind);
    return it != m_cObjects.end() && it->second.count(in_pObject) == 1;
}

long Ledger::outstanding(const std::string& in_cKind) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    long nCount = 0;
    for (const auto& cKind : m_cObjects)
        if (in_cKind.empty() || cKind.first == in_cKind)
            nCount += long(cKind.second.size());
    return nCount;
}

} // namespace Sim
