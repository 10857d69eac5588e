#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Sim {

// Every object a library hands out, by kind, from its creation until it is given back. Giving back
// an object that is not outstanding (never handed out, or already given back) is refused.
class Ledger
{
public:
    void add(const std::string& in_cKind, const void* in_pObject);
    bool remove(const std::string& in_cKind, const void* in_pObject);
    bool contains(const std::string& in_cKind, const void* in_pObject) const;
    // Of one kind, or of all kinds for an empty kind.
    long outstanding(const std::string& in_cKind) const;

private:
    mutable std::mutex m_cMutex;
    std::map<std::string, std::set<const void*>> m_cObjects;
};

} // namespace Sim
