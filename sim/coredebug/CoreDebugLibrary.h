#pragma once

#include "CoreConnection.h"
#include "FaultTable.h"
#include "Ledger.h"
#include "SymbolStore.h"
#include "VariableCatalog.h"

#include <map>
#include <memory>
#include <mutex>

namespace Sim {

// One cd_open session: the handle the library hands out.
struct CoreSession
{
    int access = -1; // cd_access_set: 0 kit checksums verified, 1 not; -1 not set
    std::unique_ptr<CoreConnection> connection;
};

// The state of the loaded core-debug library: its sessions, injected faults and handed-out objects.
class CoreDebugLibrary
{
public:
    static CoreDebugLibrary& instance();

    FaultTable& faults();
    Ledger& ledger();
    SymbolStore& symbols();
    VariableCatalog& variables();

    int open(void** in_pHandle);
    int close(void* in_pHandle);
    int setAccess(void* in_pHandle, int in_nMode);
    // -1 for an unknown handle.
    int access(void* in_pHandle) const;

    int connect(void* in_pHandle, const char* in_pUri);
    int disconnect(void* in_pHandle);
    // The connection of a session; null with the last error set (44 unknown session, 16 not connected
    // or lost) naming in_pFunction.
    CoreConnection* connection(void* in_pHandle, const char* in_pFunction);
    // The connection of a session that is still open and connected, or null.
    CoreConnection* liveConnection(const void* in_pHandle);

private:
    CoreDebugLibrary() = default;

    mutable std::mutex m_cMutex;
    std::map<const void*, std::unique_ptr<CoreSession>> m_cSessions;
    std::map<std::string, const void*> m_cCores; // connected core URI -> session
    FaultTable m_cFaults;
    Ledger m_cLedger;
    SymbolStore m_cSymbols;

    void dropSymbols(const void* in_pHandle);
    VariableCatalog m_cVariables{m_cLedger, m_cSymbols};
};

} // namespace Sim
