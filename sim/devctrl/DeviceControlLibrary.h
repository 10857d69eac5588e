#pragma once

#include "BoardStore.h"
#include "Connection.h"
#include "DeviceIdentifier.h"
#include "FaultTable.h"
#include "Ledger.h"
#include "device/DeviceControl.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Sim {

// The state of the loaded device-control library: its defaults, filters, connections, handed-out
// device lists, injected faults and log. Unloading the library ends every connection.
class DeviceControlLibrary
{
public:
    static DeviceControlLibrary& instance();
    ~DeviceControlLibrary();

    FaultTable& faults();
    Ledger& ledger();
    BoardStore store() const;

    void setDefaults(const Morvanth::Device::GlobalDefault* in_pDefaults, uint32_t in_nCount);
    bool defaultValue(const std::string& in_cName, std::string& out_cValue) const;
    void setFilters(const char** in_pFilters, uint32_t in_nCount, bool in_bReplace);

    int listDevices(Morvanth::Device::DeviceIdList* in_pList);
    int freeDevices(Morvanth::Device::DeviceIdList* in_pList);
    // The identifier when it belongs to a list not yet freed.
    const DeviceIdentifier* identifier(const void* in_pId) const;

    int connect(const char* in_pUri, void** in_pHandle);
    int disconnect(void* in_pHandle);
    std::shared_ptr<Connection> connection(void* in_pHandle) const;
    // The connections to the board of in_cUri (every connection for an empty text).
    std::vector<std::shared_ptr<Connection>> connections(const std::string& in_cUri) const;

    int startLog(const char* in_pPath);
    int stopLog();
    void log(const char* in_pFunction, int in_nResult);

private:
    DeviceControlLibrary();
    bool matchesFilters(const std::string& in_cUri) const;
    void delayListing() const;
    DeviceIdentifier* identify(const Board& in_cBoard) const;
    void releaseBoard(const std::string& in_cBoard);
    void releaseUnreleasedBoards();
    void releaseLoop();
    void keepLoaded();
    static std::string ownFolder();

    mutable std::mutex m_cMutex;
    std::map<std::string, std::string> m_cDefaults;
    std::vector<std::string> m_cFilters;
    std::map<const void*, std::shared_ptr<Connection>> m_cConnections;
    // Boards this process held whose release could not reach them.
    std::set<std::string> m_cUnreleased;
    // Serialises releases with claims: a late release never frees a board claimed again.
    std::mutex m_cReleaseMutex;
    std::thread m_cReleaser;
    std::condition_variable m_cReleaseWake;
    bool m_bReleasing = false;
    bool m_bStopReleasing = false;
    bool m_bKeptLoaded = false;
    FaultTable m_cFaults;
    Ledger m_cLedger;
    std::FILE* m_pLog = nullptr;
};

} // namespace Sim
