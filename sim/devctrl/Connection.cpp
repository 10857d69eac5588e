/*
 * Runs debugging for one board kept in a board store and reports its changes through a callback.
 * Calls read or update the board through the store, and most need startDebugging first.
 * Registering a callback starts a monitor thread, which polls the board, compares it with the last
 * copy seen and queues events. The calls queue events too, but delivery happens on the monitor
 * thread alone. m_cMutex guards the queue, the callback, the started flag and the last copy; it is
 * not recursive, so helpers that lock must be called without it.
 */
#include "Connection.h"

#include "DeviceUri.h"
#include "LastError.h"

#include <chrono>
#include <filesystem>

using namespace Morvanth::Device;

namespace Sim {

namespace {
// The longest sleep between two polls; a queued event or a stop wakes the monitor sooner.
const std::chrono::milliseconds s_cPollInterval(20);
}

Connection::Connection(const BoardStore& in_cStore, const std::string& in_cBoard)
    : m_cStore(in_cStore), m_cBoard(in_cBoard), m_cSessionCounter(sessionCounter(in_cStore, in_cBoard))
{
}

Connection::~Connection()
{
    // The monitor uses the members of this object, so it has to end before they are destroyed.
    stop();
}

const std::string& Connection::board() const
{
    return m_cBoard;
}

std::string Connection::sessionCounter(const BoardStore& in_cStore, const std::string& in_cBoard)
{
    const std::filesystem::path cFolder = std::filesystem::path(in_cStore.folder()) / in_cBoard;
    std::error_code cError;
    // Different spellings of one folder must give one counter: /a/b/../x and /a/x both lead to
    // /a/x when no links are involved. The weak form also accepts a folder that does not exist,
    // and on an error the plain path is used.
    const std::filesystem::path cCanonical = std::filesystem::weakly_canonical(cFolder, cError);
    return "board_session:" + (cError ? cFolder : cCanonical).string();
}

const std::string& Connection::sessionCounter() const
{
    return m_cSessionCounter;
}

bool Connection::onMonitorThread() const
{
    // Before the thread starts and after it ends the id is the default one, which no running
    // thread has, so the answer is false.
    return m_cMonitorId.load() == std::this_thread::get_id();
}

int Connection::registerCallback(void* in_pContext, CoreStateCallback in_pCallback)
{
    if (!in_pCallback)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_register_core_state_change_callback: no callback");
    // Context and callback change together under the lock, so the monitor cannot pair an old
    // context with a new callback. A running thread is kept and uses the new pair from its next
    // event.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_pContext = in_pContext;
    m_pCallback = in_pCallback;
    if (m_cThread.joinable())
        return DC_OK;
    try {
        m_cThread = std::thread(&Connection::monitor, this);
    } catch (const std::system_error&) {
        return LastError::set(DC_ERR_MONITOR_THREAD, "Could not start the monitor thread of " + m_cBoard);
    }
    return DC_OK;
}

int Connection::readBoard(Board& in_cBoard)
{
    // Tested before the store, because a connection once dropped stays lost even if the board can
    // be read again.
    if (m_bLost)
        return LastError::set(DC_ERR_TRANSPORT, "The connection to " + m_cBoard + " was lost");
    if (!m_cStore.read(m_cBoard, in_cBoard))
        return LastError::set(DC_ERR_TRANSPORT, "The board " + m_cBoard + " does not answer");
    return DC_OK;
}

int Connection::checkStarted()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (!m_bStarted)
        return LastError::set(DC_ERR_NOT_STARTED, "Debugging of " + m_cBoard + " has not been started");
    return DC_OK;
}

int Connection::readStarted(Board& in_cBoard)
{
    const int nResult = checkStarted();
    return nResult ? nResult : readBoard(in_cBoard);
}

int Connection::startDebugging(uint32_t in_nOptions)
{
    Board cBoard;
    if (int nResult = readBoard(cBoard))
        return nResult;
    // Both refusals come before the update, so a failed start leaves the board unchanged.
    if ((in_nOptions & DC_OPTION_RESET_ON_ATTACH) && !cBoard.resetSupported)
        return LastError::set(DC_ERR_UNSUPPORTED_OPTIONS, cBoard.name + " cannot reset its cores when attaching");
    if (cBoard.handshakeFails && !(in_nOptions & (DC_OPTION_SKIP_HANDSHAKE | DC_OPTION_CONTINUE_ON_HANDSHAKE_FAILURE)))
        return LastError::set(DC_ERR_TRANSPORT, "The initial handshake with " + cBoard.name + " failed");
    const bool bReset = in_nOptions & DC_OPTION_RESET_ON_ATTACH;
    const bool bWake = in_nOptions & DC_OPTION_DISABLE_DEEP_SLEEP;
    if (!m_cStore.update(m_cBoard, [&](Board& in_cBoard) {
            for (Core& cCore : in_cBoard.cores) {
                // Waking comes before the reset: with both options a sleeping core is turned on
                // here and then set waiting like the others. With the reset alone it stays asleep.
                if (bWake && cCore.power == Power::Asleep)
                    cCore.power = Power::On;
                if (bReset && cCore.power == Power::On)
                    cCore.run = RunState::Waiting;
            }
            cBoard = in_cBoard;
            return bReset || bWake;
        }))
        return LastError::set(DC_ERR_TRANSPORT, "The board " + m_cBoard + " does not answer");
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bStarted = true;
    // The monitor reports none of the changes made here but the reset's own events.
    m_cSeen = cBoard;
    // The copy was taken inside the update, so one is added for the change being made. A poll that
    // finds this serial sees nothing new, and one that finds a lower serial is ignored.
    m_cSeen.serial += (bReset || bWake) ? 1 : 0;
    m_bSeen = true;
    if (bReset) {
        // Each core is reported gone before it is reported waiting; a core without power gets the
        // first event only.
        for (const Core& cCore : cBoard.cores) {
            m_cEvents.emplace_back(cBoard.coreUri(cCore), DC_EVENT_CORE_GONE);
            if (cCore.power == Power::On)
                m_cEvents.emplace_back(cBoard.coreUri(cCore), DC_EVENT_WAITING_FOR_DEBUGGER);
        }
        m_cWake.notify_all();
    }
    return DC_OK;
}

int Connection::stopDebugging()
{
    if (int nResult = checkStarted())
        return nResult;
    // Releases cores still waiting for a debugger. The started flag is cleared only once this has
    // succeeded, so after a transport error the call can be repeated.
    if (!m_cStore.update(m_cBoard, [](Board& in_cBoard) {
            for (Core& cCore : in_cBoard.cores)
                if (cCore.run == RunState::Waiting)
                    cCore.run = RunState::Halted;
            return true;
        }))
        return LastError::set(DC_ERR_TRANSPORT, "The board " + m_cBoard + " does not answer");
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bStarted = false;
    return DC_OK;
}

int Connection::listCores(const char*** in_pUris, uint32_t* in_pCount)
{
    if (!in_pUris || !in_pCount)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_list_cores: no output");
    Board cBoard;
    if (int nResult = readStarted(cBoard))
        return nResult;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Built once and then reused, so the arrays given to earlier callers stay valid for as long as
    // the connection does.
    if (m_cCoreUris.empty()) {
        for (const Core& cCore : cBoard.cores)
            m_cCoreUris.push_back(cBoard.coreUri(cCore));
        // The pointers are taken only after the last string is added, since growing the vector
        // moves the strings and can change their addresses.
        for (const std::string& cUri : m_cCoreUris)
            m_cCoreUriTexts.push_back(cUri.c_str());
    }
    *in_pUris = m_cCoreUriTexts.data();
    *in_pCount = uint32_t(m_cCoreUriTexts.size());
    return DC_OK;
}

int Connection::coreState(const std::string& in_cUri, int* in_pState)
{
    if (!in_pState)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_get_core_state: no output");
    Board cBoard;
    if (int nResult = readStarted(cBoard))
        return nResult;
    const Core* pCore = cBoard.findCore(in_cUri);
    if (!pCore)
        return LastError::set(DC_ERR_INVALID_CORE_URI, "No core " + in_cUri + " on " + m_cBoard);
    *in_pState = Board::controlState(*pCore);
    return DC_OK;
}

int Connection::debuggingOptions(uint32_t* in_pSupported, uint32_t* in_pDefaults)
{
    if (!in_pSupported || !in_pDefaults)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_get_debugging_options: no output");
    Board cBoard;
    // Uses readBoard and not readStarted, so the options can be asked for before debugging starts,
    // when they are needed.
    if (int nResult = readBoard(cBoard))
        return nResult;
    *in_pSupported = cBoard.supportedOptions();
    *in_pDefaults = cBoard.defaults;
    return DC_OK;
}

int Connection::signalReady(const std::string& in_cUri, bool in_bRun)
{
    if (int nResult = checkStarted())
        return nResult;
    int nResult = DC_OK;
    // The callback reports a refusal through nResult and returns false, having changed nothing.
    // The update's own result tells only whether the board answered.
    const bool bKnown = m_cStore.update(m_cBoard, [&](Board& in_cBoard) {
        Core* pCore = in_cBoard.findCore(in_cUri);
        if (!pCore)
            nResult = LastError::set(DC_ERR_INVALID_CORE_URI, "No core " + in_cUri + " on " + m_cBoard);
        else if (pCore->run != RunState::Waiting)
            nResult = LastError::set(DC_ERR_NOT_WAITING, in_cUri + " is not waiting for the debugger");
        else
            pCore->run = in_bRun ? RunState::Halted : RunState::Running;
        return nResult == DC_OK;
    });
    if (!bKnown)
        return LastError::set(DC_ERR_TRANSPORT, "The board " + m_cBoard + " does not answer");
    return nResult;
}

int Connection::deviceType(const char** in_pType)
{
    if (!in_pType)
        return LastError::set(DC_ERR_INVALID_PARAMETER, "dc_get_device_type: no output");
    Board cBoard;
    if (int nResult = readBoard(cBoard))
        return nResult;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Kept in the connection so that the text outlives the local board; a later call replaces it.
    m_cType = cBoard.type;
    *in_pType = m_cType.c_str();
    return DC_OK;
}

void Connection::raise(const std::string& in_cUri, int in_nEvent)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cEvents.emplace_back(in_cUri, in_nEvent);
    m_cWake.notify_all();
}

void Connection::drop()
{
    // The exchange lets only one caller through, so the loss is reported once even when the
    // monitor and another thread notice it together.
    if (m_bLost.exchange(true))
        return;
    raise(DeviceUri::device(m_cBoard), DC_EVENT_CONNECTION_LOST);
}

void Connection::stop()
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bStop = true;
        m_cWake.notify_all();
    }
    // The lock is released first, because the monitor needs it to leave its loop. A thread cannot
    // join itself, so a stop made from within the callback only sets the flag.
    if (m_cThread.joinable() && !onMonitorThread())
        m_cThread.join();
}

void Connection::monitor()
{
    m_cMonitorId = std::this_thread::get_id();
    std::unique_lock<std::mutex> cLock(m_cMutex);
    while (!m_bStop) {
        m_cWake.wait_for(cLock, s_cPollInterval, [this] { return m_bStop || !m_cEvents.empty(); });
        if (m_bStop)
            break;
        // pollBoard takes the mutex itself, and reading the board should not hold up other calls.
        cLock.unlock();
        pollBoard();
        cLock.lock();
        deliverEvents(cLock);
    }
    m_cMonitorId = std::thread::id();
}

// Entered and left with the lock held. Events still queued when a stop is requested are not
// delivered.
void Connection::deliverEvents(std::unique_lock<std::mutex>& in_cLock)
{
    while (!m_bStop && !m_cEvents.empty()) {
        const std::pair<std::string, int> cEvent = m_cEvents.front();
        m_cEvents.pop_front();
        const CoreStateCallback pCallback = m_pCallback;
        void* const pContext = m_pContext;
        // The callback runs without the lock, so it may call methods of this connection that take
        // it. Event, callback and context were copied beforehand because they can change
        // meanwhile.
        in_cLock.unlock();
        pCallback(pContext, cEvent.first.c_str(), cEvent.second);
        in_cLock.lock();
    }
}

void Connection::pollBoard()
{
    if (m_bLost)
        return;
    Board cBoard;
    // A board that reports its link down counts as lost, just like one that cannot be read. drop
    // locks through raise, so it has to run before the lock below.
    if (!m_cStore.read(m_cBoard, cBoard) || cBoard.linkDown) {
        drop();
        return;
    }
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The board was read without the lock, so startDebugging may have stored a newer copy since:
    // with 8 stored, a copy with serial 7 is dropped.
    if (m_bSeen && cBoard.serial < m_cSeen.serial)
        return; // read before a change of this connection's own
    if (m_bSeen && cBoard.serial != m_cSeen.serial)
        compareCores(cBoard);
    m_cSeen = cBoard;
    m_bSeen = true;
}

// Needs m_cMutex held, as it reads m_cSeen and adds to the queue directly. Cores are matched by
// position, and those present in only one copy are ignored.
void Connection::compareCores(const Board& in_cBoard)
{
    for (size_t i = 0; i < in_cBoard.cores.size() && i < m_cSeen.cores.size(); ++i) {
        const Core& cNow = in_cBoard.cores[i];
        const Core& cThen = m_cSeen.cores[i];
        const std::string cUri = in_cBoard.coreUri(cNow);
        // Turned off and on again between two polls: both events still.
        const bool bLost = cNow.powerOffs != cThen.powerOffs;
        // A core that is on in both copies while its count of power-offs went from 2 to 3 is
        // reported gone here and available below, in that order.
        if (cThen.power == Power::On && (cNow.power != Power::On || bLost))
            m_cEvents.emplace_back(cUri, DC_EVENT_CORE_GONE);
        // A change of control alone also lands here, giving an availability event without a
        // preceding gone event.
        if (cNow.power == Power::On && (cThen.power != Power::On || bLost || cNow.control != cThen.control))
            m_cEvents.emplace_back(cUri, cNow.control ? DC_EVENT_AVAILABLE : DC_EVENT_AVAILABLE_NO_CONTROL);
        if (cNow.suspended != cThen.suspended)
            m_cEvents.emplace_back(cUri, cNow.suspended ? DC_EVENT_SUSPENDED : DC_EVENT_RESUMED);
    }
}

} // namespace Sim
