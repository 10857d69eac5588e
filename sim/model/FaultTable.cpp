/*
 * Keeps injected result codes and call counts by function name, both guarded by one mutex. take()
 * counts a call, then answers with the pending fault and uses it up. injectAll() parses its list
 * without the lock and passes items to inject(), which locks for itself; holding the non-recursive
 * mutex around the loop would deadlock.
 */
#include "FaultTable.h"

#include <cstdlib>
#include <sstream>

namespace Sim {

namespace {

std::string trimmed(const std::string& in_cText)
{
    const size_t nFirst = in_cText.find_first_not_of(" \t");
    return nFirst == std::string::npos ? std::string() : in_cText.substr(nFirst, in_cText.find_last_not_of(" \t") + 1 - nFirst);
}

} // namespace

void FaultTable::inject(const std::string& in_cFunction, int in_nCode, int in_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (in_nCode == 0)
        m_cFaults.erase(in_cFunction);
    else
        m_cFaults[in_cFunction] = Fault{in_nCode, in_nCount};
}

void FaultTable::injectAll(const std::string& in_cList)
{
    std::string cItem;
    std::istringstream cStream(in_cList);
    while (std::getline(cStream, cItem, ';')) {
        std::istringstream cParts(cItem);
        std::string cPart;
        while (std::getline(cParts, cPart, ',')) {
            const size_t nEquals = cPart.find('=');
            if (nEquals == std::string::npos)
                continue;
            // In "open=5*2" atoi reads "5*2" only up to the star, giving code 5, and the count is
            // 2. Without a star the count is 0, which take() treats as unlimited.
            const size_t nStar = cPart.find('*', nEquals);
            const int nCode = std::atoi(cPart.substr(nEquals + 1).c_str());
            const int nCount = nStar == std::string::npos ? 0 : std::atoi(cPart.substr(nStar + 1).c_str());
            const std::string cName = trimmed(cPart.substr(0, nEquals));
            if (!cName.empty())
                inject(cName, nCode, nCount);
        }
    }
}

void FaultTable::clear()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The call counts survive; only the faults go.
    m_cFaults.clear();
}

int FaultTable::take(std::string_view in_cFunction)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Every call passes here: a name already counted is looked up without a copy.
    const auto itCalls = m_cCalls.find(in_cFunction);
    if (itCalls != m_cCalls.end())
        ++itCalls->second;
    else
        m_cCalls.emplace(std::string(in_cFunction), 1);
    auto it = m_cFaults.find(in_cFunction);
    if (it == m_cFaults.end())
        return 0;
    const int nCode = it->second.code;
    // A count of 2 drops to 1, then to 0, where the entry is erased and the third call works
    // again. The code was copied out beforehand because erasing destroys the entry.
    if (it->second.remaining > 0 && --it->second.remaining == 0)
        m_cFaults.erase(it);
    return nCode;
}

long FaultTable::calls(const std::string& in_cFunction) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cCalls.find(in_cFunction);
    return it == m_cCalls.end() ? 0 : it->second;
}

} // namespace Sim
