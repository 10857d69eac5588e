#include "CoreDebugLibrary.h"

#include "LastError.h"
#include "device/CoreDebug.h"

using namespace Morvanth::Device;

namespace Sim {

CoreDebugLibrary& CoreDebugLibrary::instance()
{
    static CoreDebugLibrary s_cLibrary;
    return s_cLibrary;
}

FaultTable& CoreDebugLibrary::faults()
{
    return m_cFaults;
}

Ledger& CoreDebugLibrary::ledger()
{
    return m_cLedger;
}

int CoreDebugLibrary::open(void** in_pHandle)
{
    if (!in_pHandle)
        return LastError::set(CD_ERR_INVALID_PARAMETER, "cd_open: no handle");
    auto pSession = std::make_unique<CoreSession>();
    std::lock_guard<std::mutex> cLock(m_cMutex);
    *in_pHandle = pSession.get();
    m_cLedger.add("session", pSession.get());
    m_cSessions[pSession.get()] = std::move(pSession);
    return CD_OK;
}

int CoreDebugLibrary::close(void* in_pHandle)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_cSessions.erase(in_pHandle) == 0)
        return LastError::set(CD_ERR_INVALID_HANDLE, "cd_close: not a session of this library");
    m_cLedger.remove("session", in_pHandle);
    return CD_OK;
}

int CoreDebugLibrary::setAccess(void* in_pHandle, int in_nMode)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    if (it == m_cSessions.end())
        return LastError::set(CD_ERR_INVALID_HANDLE, "cd_access_set: not a session of this library");
    if (in_nMode != 0 && in_nMode != 1)
        return LastError::set(CD_ERR_INVALID_PARAMETER, "cd_access_set: the mode is 0 or 1");
    it->second->access = in_nMode;
    return CD_OK;
}

int CoreDebugLibrary::access(void* in_pHandle) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    return it == m_cSessions.end() ? -1 : it->second->access;
}

} // namespace Sim
