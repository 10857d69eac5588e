/*
 * Claims boards for debug sessions, gives them free again and hands out device lists to C callers.
 * A claim writes this process's id into the board's stored state and raises a process-wide session
 * count; ending the session undoes both. A release that cannot reach its board is remembered, and
 * a background thread, the next listing or the next connect tries it again. Handles and lists
 * given out are booked in a ledger, so unknown pointers can be refused. m_cMutex guards the
 * defaults, filters, connections and log; where both locks are needed, m_cReleaseMutex is taken
 * first.
 */
#include "DeviceControlLibrary.h"

#include "DeviceUri.h"
#include "LastError.h"
#include "SimCounters.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

using namespace Morvanth::Device;

namespace Sim {

namespace {

// Signal 0 sends nothing and only asks whether the process exists. EPERM also means alive: the
// process is there but may not be signalled by this one. Zero and negative numbers are ruled out
// first because kill() takes them for process groups, and because owner 0 marks a free board.
bool processAlive(long in_nProcess)
{
    return in_nProcess > 0 && (::kill(pid_t(in_nProcess), 0) == 0 || errno == EPERM);
}

// Whether this process holds a session on the board, through any loaded copy of the library.
bool sessionHere(const std::string& in_cCounter)
{
    return sim_counter_get(in_cCounter.c_str()) > 0;
}

// A board whose recorded owner holds no session on it is free: a process that is gone, or this process without
// a session there (a board folder copied with its state while this process held the original).
bool heldByOwner(const Board& in_cBoard, const std::string& in_cCounter)
{
    return in_cBoard.owner == long(::getpid()) ? sessionHere(in_cCounter) : processAlive(in_cBoard.owner);
}

} // namespace

// Built on the first call and destroyed when the library is unloaded or the process exits, which
// is when the destructor ends the sessions still open.
DeviceControlLibrary& DeviceControlLibrary::instance()
{
    static DeviceControlLibrary s_cLibrary;
    return s_cLibrary;
}

DeviceControlLibrary::DeviceControlLibrary() = default;

// Unloading ends the connections that were not disconnected, and gives their boards free.
DeviceControlLibrary::~DeviceControlLibrary()
{
    {
        // Set under the mutex so that the releasing thread cannot miss it. From here on
        // releaseBoard() starts no new thread and keepLoaded() does nothing.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bStopReleasing = true;
        m_cReleaseWake.notify_all();
    }
    // Joined without holding m_cMutex, which the thread needs to leave its loop.
    if (m_cReleaser.joinable())
        m_cReleaser.join();
    // For each connection the order matters: the monitor thread ends first, then the session count
    // drops, then the board is released. With the count still up, releaseBoard() would take the
    // board for one in use and leave its owner in place.
    for (auto& cEntry : m_cConnections) {
        cEntry.second->stop();
        sim_counter_add(cEntry.second->sessionCounter().c_str(), -1);
        std::lock_guard<std::mutex> cReleasing(m_cReleaseMutex);
        releaseBoard(cEntry.second->board());
    }
    if (m_pLog)
        std::fclose(m_pLog);
}

// A board that cannot be reached (its folder gone) is released once it can be read again: by a thread that
// tries every poll interval while such a board is left. The caller holds m_cReleaseMutex.
void DeviceControlLibrary::releaseBoard(const std::string& in_cBoard)
{
    // store() takes m_cMutex itself, as does keepLoaded() below, so both run before this method
    // locks it.
    const BoardStore cStore = store();
    const std::string cCounter = Connection::sessionCounter(cStore, in_cBoard);
    // The result tells whether the board was reached, not whether it was changed: a board that now
    // belongs to somebody else counts as settled too.
    const bool bReached = cStore.update(in_cBoard, [&cCounter](Board& in_cBoard) {
        // Another session of this process (another copy of the library) may have claimed it since.
        if (in_cBoard.owner != long(::getpid()) || sessionHere(cCounter))
            return false;
        in_cBoard.owner = 0;
        // Cores left waiting for the debugger that went away run on.
        for (Core& cCore : in_cBoard.cores)
            if (cCore.run == RunState::Waiting)
                cCore.run = RunState::Running;
        return true;
    });
    if (!bReached)
        keepLoaded();
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (bReached) {
        m_cUnreleased.erase(in_cBoard);
        return;
    }
    m_cUnreleased.insert(in_cBoard);
    // A running loop finds the new entry by itself. This also keeps the releasing thread, which
    // comes through here on each failed try, from joining itself.
    if (m_bReleasing || m_bStopReleasing)
        return;
    // A finished thread stays joinable, and assigning to a joinable std::thread would terminate
    // the process.
    if (m_cReleaser.joinable())
        m_cReleaser.join(); // it has left its loop
    m_bReleasing = true;
    try {
        m_cReleaser = std::thread(&DeviceControlLibrary::releaseLoop, this);
    } catch (const std::system_error&) {
        // Without a thread the board stays in m_cUnreleased, and the next listing or connect tries
        // it again.
        m_bReleasing = false;
    }
}

// A board still owed its release keeps the library loaded to the end of the process: the session whose end
// could not release it is often the last one holding the library, and the releasing thread must outlive it.
// The caller holds the library, so that no unload runs meanwhile.
void DeviceControlLibrary::keepLoaded()
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // The flag is set by the first caller, so the library is pinned at most once. While the
        // library is being destroyed there is nothing left to pin.
        if (m_bStopReleasing || std::exchange(m_bKeptLoaded, true))
            return;
    }
    Dl_info cInfo;
    // RTLD_NOLOAD finds the copy already in memory instead of loading another, and RTLD_NODELETE
    // marks that copy as staying there whatever dlclose() calls follow. The handle is not needed
    // afterwards.
    if (::dladdr(reinterpret_cast<void*>(&DeviceControlLibrary::ownFolder), &cInfo) && cInfo.dli_fname)
        ::dlopen(cInfo.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void DeviceControlLibrary::releaseLoop()
{
    // The mutex is held whenever the conditions are tested and given up for the work, since
    // releaseBoard() locks it again and m_cReleaseMutex has to come before it.
    std::unique_lock<std::mutex> cLock(m_cMutex);
    while (!m_bStopReleasing && !m_cUnreleased.empty()) {
        // The wait comes before the try, because the attempt that started the thread has just
        // failed. Waking early does no harm: it only brings the next try forward.
        m_cReleaseWake.wait_for(cLock, std::chrono::milliseconds(50));
        // Tested again after the wait, so that unloading does not have to sit through another
        // round of board access.
        if (m_bStopReleasing)
            break;
        cLock.unlock();
        {
            std::lock_guard<std::mutex> cReleasing(m_cReleaseMutex);
            releaseUnreleasedBoards();
        }
        cLock.lock();
    }
    // Cleared under the same lock as the last look at the set. A board added later therefore finds
    // the flag false and starts a new thread, and none is left behind between the two.
    m_bReleasing = false;
}

// The caller holds m_cReleaseMutex.
void DeviceControlLibrary::releaseUnreleasedBoards()
{
    // Works on a copy, because releaseBoard() locks m_cMutex and erases from the set.
    std::set<std::string> cBoards;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        cBoards = m_cUnreleased;
    }
    // A board this library is connected to again is passed over. Its entry stays until that
    // connection ends, when disconnect() releases the board and takes it out of the set.
    for (const std::string& cBoard : cBoards)
        if (connections(DeviceUri::device(cBoard)).empty())
            releaseBoard(cBoard);
}

FaultTable& DeviceControlLibrary::faults()
{
    return m_cFaults;
}

Ledger& DeviceControlLibrary::ledger()
{
    return m_cLedger;
}

std::string DeviceControlLibrary::ownFolder()
{
    // Looking up an address inside this library yields the file it was loaded from, so each loaded
    // copy finds its own folder. The result is empty if the loader does not know the file.
    Dl_info cInfo;
    if (!::dladdr(reinterpret_cast<void*>(&DeviceControlLibrary::ownFolder), &cInfo) || !cInfo.dli_fname)
        return std::string();
    return std::filesystem::path(cInfo.dli_fname).parent_path().string();
}

BoardStore DeviceControlLibrary::store() const
{
    // Made afresh on each call, so a changed SIM_BOARDS counts from the next call on. The caller
    // must not hold m_cMutex.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cDefaults.find("SIM_BOARDS");
    return BoardStore(BoardStore::locate(it == m_cDefaults.end() ? std::string() : it->second, ownFolder()));
}

void DeviceControlLibrary::setDefaults(const GlobalDefault* in_pDefaults, uint32_t in_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The new defaults replace the old set as a whole, so a count of 0 empties it. Entries without
    // a name or value are skipped, and of two with the same name the later one wins.
    m_cDefaults.clear();
    for (uint32_t i = 0; i < in_nCount; ++i)
        if (in_pDefaults[i].name && in_pDefaults[i].value)
            m_cDefaults[in_pDefaults[i].name] = in_pDefaults[i].value;
    auto it = m_cDefaults.find("SIM_FAULTS");
    if (it != m_cDefaults.end())
        m_cFaults.injectAll(it->second);
}

bool DeviceControlLibrary::defaultValue(const std::string& in_cName, std::string& out_cValue) const
{
    // Copies the text out under the lock, since setDefaults() may drop the entry at any time.
    // out_cValue is left alone when the name is not set.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cDefaults.find(in_cName);
    if (it == m_cDefaults.end())
        return false;
    out_cValue = it->second;
    return true;
}

void DeviceControlLibrary::setFilters(const char** in_pFilters, uint32_t in_nCount, bool in_bReplace)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (in_bReplace)
        m_cFilters.clear();
    // Empty filters are dropped here because matchesFilters() looks at the last character of each
    // one.
    for (uint32_t i = 0; i < in_nCount; ++i)
        if (in_pFilters[i] && *in_pFilters[i])
            m_cFilters.emplace_back(in_pFilters[i]);
}

// A filter "part*" matches a URI segment beginning with part, any other filter a whole segment.
bool DeviceControlLibrary::matchesFilters(const std::string& in_cUri) const
{
    // The caller holds m_cMutex.
    if (m_cFilters.empty())
        return true;
    for (const std::string& cFilter : m_cFilters) {
        // "ab*" searches for "/ab" and so finds a segment "abc"; "ab" searches for "/ab/" and does
        // not. The slash added to the URI lets the last segment match as well. A lone "*" searches
        // for "/", which that added slash always supplies.
        const bool bPrefix = cFilter.back() == '*';
        const std::string cSegment = "/" + cFilter.substr(0, cFilter.size() - (bPrefix ? 1 : 0));
        const size_t nFound = (in_cUri + "/").find(bPrefix ? cSegment : cSegment + "/");
        if (nFound != std::string::npos)
            return true;
    }
    return false;
}

DeviceIdentifier* DeviceControlLibrary::identify(const Board& in_cBoard) const
{
    // A snapshot of the board: later changes, such as locking it, do not reach it. The caller owns
    // the object until the list that holds it is freed.
    DeviceIdentifier* pId = new DeviceIdentifier;
    pId->uri = in_cBoard.deviceUri();
    pId->description = in_cBoard.description;
    pId->supported = in_cBoard.supportedOptions();
    pId->defaults = in_cBoard.defaults;
    pId->locked = in_cBoard.locked;
    pId->lockKnown = in_cBoard.lockKnown;
    return pId;
}

// The default SIM_DELAY_MS makes the listing take that long, as a slow transport would.
void DeviceControlLibrary::delayListing() const
{
    std::string cDelay;
    if (!defaultValue("SIM_DELAY_MS", cDelay))
        return;
    // A text that is no number gives 0, hence no delay.
    const long nDelay = std::strtol(cDelay.c_str(), nullptr, 10);
    if (nDelay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(nDelay));
}

int DeviceControlLibrary::listDevices(DeviceIdList* in_pList)
{
    if (!in_pList)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_device_list_get: no list");
    // Sleeps before any lock is taken, so a slow listing does not hold up other threads.
    delayListing();
    {
        std::lock_guard<std::mutex> cReleasing(m_cReleaseMutex);
        releaseUnreleasedBoards();
    }
    const BoardStore cStore = store();
    if (!cStore.folder().empty() && !cStore.exists())
        return LastError::set(DC_ERR_TRANSPORT, "The boards folder " + cStore.folder() + " cannot be read");
    std::vector<DeviceIdentifier*> cIds;
    bool bFailed = false;
    for (const std::string& cName : cStore.boardNames()) {
        Board cBoard;
        // One unreadable board does not end the listing; the others are still returned. The board
        // is read without m_cMutex, which is then held just for the filters and the copy.
        if (!cStore.read(cName, cBoard))
            bFailed = true;
        else if (std::lock_guard<std::mutex> cLock(m_cMutex); matchesFilters(cBoard.deviceUri()))
            cIds.push_back(identify(cBoard));
    }
    in_pList->count = uint32_t(cIds.size());
    // One slot more than there are devices. It is not set, so readers have to go by count.
    in_pList->ids = new void*[cIds.size() + 1];
    for (size_t i = 0; i < cIds.size(); ++i) {
        in_pList->ids[i] = cIds[i];
        m_cLedger.add("device_id", cIds[i]);
    }
    // The array's address identifies the list, so a caller may pass a copy of the DeviceIdList to
    // freeDevices().
    m_cLedger.add("device_list", in_pList->ids);
    // The list is already filled in at this point, so the caller has to free it in spite of this
    // error.
    if (bFailed)
        return LastError::set(DC_ERR_TRANSPORT, "A board of " + cStore.folder() + " could not be read");
    return DC_OK;
}

int DeviceControlLibrary::freeDevices(DeviceIdList* in_pList)
{
    // Taking the array out of the ledger comes before any access to its entries, so a list freed
    // before or made elsewhere is turned down untouched.
    if (!in_pList || !m_cLedger.remove("device_list", in_pList->ids))
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_device_list_free: not a list of this library");
    for (uint32_t i = 0; i < in_pList->count; ++i) {
        m_cLedger.remove("device_id", in_pList->ids[i]);
        delete static_cast<DeviceIdentifier*>(in_pList->ids[i]);
    }
    delete[] in_pList->ids;
    in_pList->ids = nullptr;
    in_pList->count = 0;
    return DC_OK;
}

const DeviceIdentifier* DeviceControlLibrary::identifier(const void* in_pId) const
{
    // The pointer is cast only after the ledger knows it, as a C caller can pass anything.
    return m_cLedger.contains("device_id", in_pId) ? static_cast<const DeviceIdentifier*>(in_pId) : nullptr;
}

int DeviceControlLibrary::connect(const char* in_pUri, void** in_pHandle)
{
    std::string cBoard;
    std::string cCore;
    if (!in_pHandle)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_connect: no handle");
    // A URI that names a core is refused too: sessions are held on whole boards.
    if (!in_pUri || !DeviceUri::parse(in_pUri, cBoard, cCore) || !cCore.empty())
        return LastError::set(DC_ERR_INVALID_DEVICE_URI, std::string("Not a device URI: ") + (in_pUri ? in_pUri : ""));
    // A release still to be made goes before the claim, never after it.
    std::lock_guard<std::mutex> cReleasing(m_cReleaseMutex);
    releaseUnreleasedBoards();
    const BoardStore cStore = store();
    const std::string cCounter = Connection::sessionCounter(cStore, cBoard);
    int nResult = DC_OK;
    bool bClaimed = false;
    // The checks and the claim run within one update of the board, and the first reason found is
    // the one reported. nResult carries the verdict, separately from whether the update itself
    // worked.
    const bool bRead = cStore.update(cBoard, [&](Board& in_cBoard) {
        if (in_cBoard.linkHeld)
            nResult = LastError::set(DC_ERR_TRANSPORT, "the link to " + in_cBoard.name + " is down");
        else if (in_cBoard.locked)
            nResult = LastError::set(DC_ERR_DEVICE_LOCKED, in_cBoard.name + " is locked for debugging");
        else if (heldByOwner(in_cBoard, cCounter))
            nResult = LastError::set(DC_ERR_ALREADY_IN_SESSION, in_cBoard.name + " is in a debug session already");
        else {
            in_cBoard.owner = long(::getpid());
            in_cBoard.linkDown = false;
            // Counted under the board's lock: a claim through another copy of the library waits for it.
            sim_counter_add(cCounter.c_str(), 1);
            bClaimed = true;
        }
        return nResult == DC_OK;
    });
    // The update can fail after the claim was made inside it, so the session counted there is
    // taken back.
    if (!bRead) {
        if (bClaimed)
            sim_counter_add(cCounter.c_str(), -1);
        return LastError::set(DC_ERR_CANNOT_OPEN, "Could not open a debug connection to " + std::string(in_pUri));
    }
    if (nResult != DC_OK)
        return nResult;
    auto pConnection = std::make_shared<Connection>(cStore, cBoard);
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The address of the connection serves as the handle. The shared pointer lets a call on
    // another thread finish with it after disconnect() has erased the entry.
    m_cConnections[pConnection.get()] = pConnection;
    m_cLedger.add("connection", pConnection.get());
    *in_pHandle = pConnection.get();
    return DC_OK;
}

int DeviceControlLibrary::disconnect(void* in_pHandle)
{
    std::shared_ptr<Connection> pConnection = connection(in_pHandle);
    if (!pConnection)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_disconnect: not a connection of this library");
    // stop() joins the monitor thread, which therefore cannot end its own connection from a
    // callback.
    if (pConnection->onMonitorThread())
        return LastError::set(DC_ERR_ON_MONITOR_THREAD, "dc_disconnect was called on the monitor thread");
    {
        // From here on no new call finds the handle. The lock is dropped before stop(), because a
        // callback still running may call exported functions that need it.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_cConnections.erase(in_pHandle);
        m_cLedger.remove("connection", in_pHandle);
    }
    pConnection->stop();
    // Has to come before the release, which leaves the owner in place while this process still
    // counts a session on the board.
    sim_counter_add(pConnection->sessionCounter().c_str(), -1);
    std::lock_guard<std::mutex> cReleasing(m_cReleaseMutex);
    releaseBoard(pConnection->board());
    return DC_OK;
}

std::shared_ptr<Connection> DeviceControlLibrary::connection(void* in_pHandle) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cConnections.find(in_pHandle);
    return it == m_cConnections.end() ? nullptr : it->second;
}

// A core's URI selects the connections of its board, and one that cannot be parsed selects none.
// The result shares ownership, so callers can use the connections without holding the mutex.
std::vector<std::shared_ptr<Connection>> DeviceControlLibrary::connections(const std::string& in_cUri) const
{
    std::string cBoard;
    std::string cCore;
    const bool bAll = in_cUri.empty();
    if (!bAll && !DeviceUri::parse(in_cUri, cBoard, cCore))
        return {};
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::vector<std::shared_ptr<Connection>> cFound;
    for (const auto& cEntry : m_cConnections)
        if (bAll || cEntry.second->board() == cBoard)
            cFound.push_back(cEntry.second);
    return cFound;
}

int DeviceControlLibrary::startLog(const char* in_pPath)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The new file is opened before the old one is closed, so a failed call leaves the current log
    // running. Existing content is kept and appended to.
    std::FILE* pLog = in_pPath ? std::fopen(in_pPath, "a") : nullptr;
    if (!pLog)
        return LastError::set(DC_ERR_LOG_FILE, std::string("Cannot open the log file ") + (in_pPath ? in_pPath : ""));
    if (m_pLog)
        std::fclose(m_pLog);
    m_pLog = pLog;
    return DC_OK;
}

int DeviceControlLibrary::stopLog()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (!m_pLog)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "No log is open");
    std::fclose(m_pLog);
    m_pLog = nullptr;
    return DC_OK;
}

void DeviceControlLibrary::log(const char* in_pFunction, int in_nResult)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_pLog) {
        // The mutex keeps lines of different threads apart, and flushing each one keeps the file
        // complete up to the last call if the process dies.
        std::fprintf(m_pLog, "%s -> %d\n", in_pFunction, in_nResult);
        std::fflush(m_pLog);
    }
}

} // namespace Sim
