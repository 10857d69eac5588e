#pragma once

#include "BoardStore.h"
#include "device/DeviceControl.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Sim {

// One debug connection to a board. Its monitor thread (started by the callback registration) raises
// the core events: those queued by the library and those that follow from changes of the board's
// state, whichever process made them. stop() joins it: no callback runs after stop() returned.
class Connection
{
public:
    Connection(const BoardStore& in_cStore, const std::string& in_cBoard);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& board() const;
    // The name of the process-wide count of this process's sessions on the board (shared by every loaded copy
    // of the library): the board's folder.
    static std::string sessionCounter(const BoardStore& in_cStore, const std::string& in_cBoard);
    const std::string& sessionCounter() const;
    bool onMonitorThread() const;

    int registerCallback(void* in_pContext, Morvanth::Device::CoreStateCallback in_pCallback);
    int startDebugging(uint32_t in_nOptions);
    int stopDebugging();
    int listCores(const char*** in_pUris, uint32_t* in_pCount);
    int coreState(const std::string& in_cUri, int* in_pState);
    int debuggingOptions(uint32_t* in_pSupported, uint32_t* in_pDefaults);
    // in_bRun false: the core runs on by itself (nobody debugs it); true: it stays stopped for the caller.
    int signalReady(const std::string& in_cUri, bool in_bRun);
    int deviceType(const char** in_pType);

    void raise(const std::string& in_cUri, int in_nEvent);
    // The transport went away: event 5, and every later call answers 4.
    void drop();
    void stop();

private:
    int readBoard(Board& in_cBoard);
    int checkStarted();
    int readStarted(Board& in_cBoard);
    void monitor();
    void deliverEvents(std::unique_lock<std::mutex>& in_cLock);
    void pollBoard();
    void compareCores(const Board& in_cBoard);

    const BoardStore m_cStore;
    const std::string m_cBoard;
    const std::string m_cSessionCounter;

    std::mutex m_cMutex;
    std::condition_variable m_cWake;
    std::deque<std::pair<std::string, int>> m_cEvents;
    void* m_pContext = nullptr;
    Morvanth::Device::CoreStateCallback m_pCallback = nullptr;
    bool m_bStop = false;
    bool m_bStarted = false;
    std::atomic<bool> m_bLost{false};
    std::thread m_cThread;
    std::atomic<std::thread::id> m_cMonitorId{};

    Board m_cSeen;        // the board state the monitor last compared with
    bool m_bSeen = false;
    std::vector<std::string> m_cCoreUris;
    std::vector<const char*> m_cCoreUriTexts;
    std::string m_cType;
};

} // namespace Sim
