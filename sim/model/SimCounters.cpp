/*
 * Keeps named counters in one map behind one mutex, both created on first use.
 */
#include "SimCounters.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex& counterMutex()
{
    static std::mutex s_cMutex;
    return s_cMutex;
}

std::map<std::string, long>& counters()
{
    static std::map<std::string, long> s_cCounters;
    return s_cCounters;
}

} // namespace

long sim_counter_add(const char* in_pName, long in_nDelta)
{
    std::lock_guard<std::mutex> cLock(counterMutex());
    // A name not seen before starts at 0; the result is the new total.
    return counters()[in_pName] += in_nDelta;
}

long sim_counter_get(const char* in_pName)
{
    std::lock_guard<std::mutex> cLock(counterMutex());
    // Looking up with find() keeps a mere query from creating an entry.
    auto it = counters().find(in_pName);
    return it == counters().end() ? 0 : it->second;
}
