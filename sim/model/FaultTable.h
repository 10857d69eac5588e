#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Sim {

// Result codes that a library's functions answer instead of doing their work, by function name, and
// the number of calls of each function.
class FaultTable
{
public:
    // The next in_nCount calls of in_cFunction answer in_nCode; a count below 1 means every call
    // until cleared. Code 0 clears the function's fault.
    void inject(const std::string& in_cFunction, int in_nCode, int in_nCount);
    // "name=code" or "name=code*count" items separated by ';' or ','; without a count every call.
    void injectAll(const std::string& in_cList);
    void clear();
    // Counts the call; the injected code, or 0 when the call does its work.
    int take(std::string_view in_cFunction);
    long calls(const std::string& in_cFunction) const;

private:
    struct Fault
    {
        int code;
        int remaining; // below 1: unlimited
    };

    mutable std::mutex m_cMutex;
    std::map<std::string, Fault, std::less<>> m_cFaults;
    std::map<std::string, long, std::less<>> m_cCalls;
};

} // namespace Sim
