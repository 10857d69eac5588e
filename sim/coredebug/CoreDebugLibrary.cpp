/*
 * Keeps the sessions of the process and sees that a core is connected to one of them at a time. A
 * session is known by its own address, which serves as the handle, as the key in the session map
 * and as a ledger entry; a second map leads from core URI to handle. One mutex guards both maps,
 * but connections are opened and destroyed outside it, because that reads files and waits for
 * threads. Calls on a core get their connection here, or null with the reason in LastError.
 */
#include "CoreDebugLibrary.h"

#include "LastError.h"
#include "device/CoreDebug.h"

using namespace Morvanth::Device;

namespace Sim {

// Built on first use; the language makes that initialisation happen once even when several threads
// call in together.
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

VariableCatalog& CoreDebugLibrary::variables()
{
    return m_cVariables;
}

SymbolStore& CoreDebugLibrary::symbols()
{
    return m_cSymbols;
}

// Takes the symbol store's own mutex, after close and disconnect have let go of the session mutex.
// On close the session is already destroyed, so the handle may serve as a key but must not be
// followed.
void CoreDebugLibrary::dropSymbols(const void* in_pHandle)
{
    std::lock_guard<std::mutex> cLock(m_cSymbols.mutex());
    m_cSymbols.dropSession(in_pHandle, m_cLedger);
}

int CoreDebugLibrary::open(void** in_pHandle)
{
    if (!in_pHandle)
        return LastError::set(CD_ERR_INVALID_PARAMETER, "cd_open: no handle");
    auto pSession = std::make_unique<CoreSession>();
    std::lock_guard<std::mutex> cLock(m_cMutex);
    *in_pHandle = pSession.get();
    m_cLedger.add("session", pSession.get());
    // std::move is only a cast here, so get() still yields the pointer for the key; ownership
    // passes in the assignment itself.
    m_cSessions[pSession.get()] = std::move(pSession);
    return CD_OK;
}

// First takes the session out of both maps and the ledger, so other calls see an unknown handle,
// and only then destroys it. A null or repeated handle is simply not found.
int CoreDebugLibrary::close(void* in_pHandle)
{
    std::unique_ptr<CoreSession> pSession;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        auto it = m_cSessions.find(in_pHandle);
        if (it == m_cSessions.end())
            return LastError::set(CD_ERR_INVALID_HANDLE, "cd_close: not a session of this library");
        pSession = std::move(it->second);
        m_cSessions.erase(it);
        if (pSession->connection)
            m_cCores.erase(pSession->connection->uri());
        m_cLedger.remove("session", in_pHandle);
    }
    // Outside the lock: ending the core's thread waits for a callback that may call in.
    pSession.reset();
    dropSymbols(in_pHandle);
    return CD_OK;
}

// Checks, opens without the lock, then checks again. If two sessions ask for the same core
// together, both may pass the first check and open it; the first to take the lock again is
// recorded and the other gets "already connected".
int CoreDebugLibrary::connect(void* in_pHandle, const char* in_pUri)
{
    if (!in_pUri)
        return LastError::set(CD_ERR_INVALID_URI, "cd_connect: no core URI");
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        auto it = m_cSessions.find(in_pHandle);
        if (it == m_cSessions.end())
            return LastError::set(CD_ERR_INVALID_HANDLE, "cd_connect: not a session of this library");
        // Cores are told apart by the exact text of the URI.
        if (it->second->connection || m_cCores.count(in_pUri))
            return LastError::set(CD_ERR_ALREADY_CONNECTED, std::string("cd_connect: already connected to ") + in_pUri);
    }
    std::unique_ptr<CoreConnection> pConnection;
    const int nResult = CoreConnection::open(in_pUri, m_cLedger, pConnection);
    if (nResult)
        return nResult;
    // Declared after pConnection, so on a failed check the lock is released before the unwanted
    // connection is destroyed and its threads are waited for.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    if (it == m_cSessions.end() || it->second->connection || m_cCores.count(in_pUri))
        return LastError::set(CD_ERR_ALREADY_CONNECTED, std::string("cd_connect: already connected to ") + in_pUri);
    m_cCores[in_pUri] = in_pHandle;
    it->second->connection = std::move(pConnection);
    return CD_OK;
}

// The session itself stays, with its access mode, and may connect again.
int CoreDebugLibrary::disconnect(void* in_pHandle)
{
    std::unique_ptr<CoreConnection> pConnection;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        auto it = m_cSessions.find(in_pHandle);
        if (it == m_cSessions.end())
            return LastError::set(CD_ERR_INVALID_HANDLE, "cd_disconnect: not a session of this library");
        if (!it->second->connection)
            return LastError::set(CD_ERR_REQUIRES_CONNECTION, "cd_disconnect: not connected");
        pConnection = std::move(it->second->connection);
        m_cCores.erase(pConnection->uri());
    }
    // Done without the lock, since the destructor joins the watch thread and ends the runner,
    // whose callback may call back into this library.
    pConnection.reset();
    dropSymbols(in_pHandle);
    return CD_OK;
}

CoreConnection* CoreDebugLibrary::connection(void* in_pHandle, const char* in_pFunction)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    if (it == m_cSessions.end()) {
        LastError::set(CD_ERR_INVALID_HANDLE, std::string(in_pFunction) + ": not a session of this library");
        return nullptr;
    }
    CoreConnection* pConnection = it->second->connection.get();
    // A lost connection is refused but not removed: until disconnect or close, its core still
    // counts as taken.
    if (!pConnection || pConnection->runner().lost()) {
        LastError::set(CD_ERR_REQUIRES_CONNECTION, std::string(in_pFunction) +
                                                       (pConnection ? ": the connection to the core was lost" : ": not connected to a core"));
        return nullptr;
    }
    return pConnection;
}

// Unlike connection, records no error and also returns a connection that was lost, so the caller
// has to test for that.
CoreConnection* CoreDebugLibrary::liveConnection(const void* in_pHandle)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    return it == m_cSessions.end() ? nullptr : it->second->connection.get();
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

// The -1 for an unknown session cannot be mistaken for a mode, as setAccess accepts only 0 and 1.
int CoreDebugLibrary::access(void* in_pHandle) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cSessions.find(in_pHandle);
    return it == m_cSessions.end() ? -1 : it->second->access;
}

} // namespace Sim
