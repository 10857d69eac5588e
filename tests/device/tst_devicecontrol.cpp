// The device-control table bound to the simulated library, against boards in a temporary folder.

#include "device/DeviceControlObject.h"
#include "TestSupport.h"

#include "BoardStore.h"
#include "devctrl/SimControl.h"

#include <QProcess>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace Morvanth::Device;

namespace {

// The core events the library raised, and on which threads.
struct EventLog
{
    // Guards events and threads, which the callback fills on the library's thread while the test
    // thread reads them through count(), at() and waitFor().
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, int>> events;
    std::vector<std::thread::id> threads;
    // Raised on entry and lowered after the event is recorded, so 1 means a callback is running
    // right now. It is atomic because the test thread reads it without the mutex.
    std::atomic<int> inCallback{0};
    std::atomic<int> readyResult{-1};   // dc_signal_debugger_ready2 called inside the callback
    DEVICE_CONTROL* api = nullptr;  // set to try calls from the monitor thread
    // Plain pointer, read by the callback on a waiting event when api is set. It has to be written
    // before dc_start_debugging with the reset option, since that call brings those events.
    void* handle = nullptr;
    // Keeps the callback busy for this long before it records its event, so that a test can act
    // while a callback is under way. 0 means no delay.
    std::atomic<int> sleepMs{0};

    // Static, so that it fits the library's plain function pointer; the log travels as the context
    // given at registration. The API result is stored first, then comes the sleep, then the event
    // is appended. A test that sees a waiting event in the list can therefore rely on readyResult
    // being set.
    static void callback(void* in_pContext, const char* in_pUri, int in_nEvent)
    {
        EventLog* pLog = static_cast<EventLog*>(in_pContext);
        ++pLog->inCallback;
        if (pLog->api && in_nEvent == DC_EVENT_WAITING_FOR_DEBUGGER)
            pLog->readyResult = pLog->api->dc_signal_debugger_ready2(pLog->handle, in_pUri, 1);
        if (pLog->sleepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pLog->sleepMs));
        {
            // Locked just for the append. Holding the mutex through the sleep or the API call
            // would block a test thread that wants to look at the log meanwhile.
            std::lock_guard<std::mutex> cLock(pLog->mutex);
            // The URI is copied into a std::string, so the record does not depend on how long the
            // library keeps its text.
            pLog->events.emplace_back(in_pUri, in_nEvent);
            pLog->threads.push_back(std::this_thread::get_id());
        }
        --pLog->inCallback;
        // Notifying without the lock loses no wake-up: the append was made under the mutex, and
        // the waiter tests the count under that same mutex.
        pLog->changed.notify_all();
    }

    // The count is the total since the log was made, not the number of new events: after two
    // events waitFor(2) returns true at once. Asking for one more than expected with a short
    // timeout, and wanting false, is how the tests show that nothing further arrived.
    bool waitFor(size_t in_nCount, int in_nTimeoutMs = TestSupport::scaledTime(3000))
    {
        std::unique_lock<std::mutex> cLock(mutex);
        // The condition runs with the mutex held, so it reads events directly; calling count()
        // here would lock the same mutex twice.
        return changed.wait_for(cLock, std::chrono::milliseconds(in_nTimeoutMs),
                                [&] { return events.size() >= in_nCount; });
    }

    size_t count()
    {
        std::lock_guard<std::mutex> cLock(mutex);
        return events.size();
    }

    // Returns a copy, which stays valid after the lock is gone. An index not yet reached throws
    // std::out_of_range, so callers first wait for in_nIndex + 1 events.
    std::pair<std::string, int> at(size_t in_nIndex)
    {
        std::lock_guard<std::mutex> cLock(mutex);
        return events.at(in_nIndex);
    }
};

// Builds a board description in memory; nothing reaches the disk until a BoardStore creates it.
// Cores are named by position, so two cores give cpu0 and cpu1, the names the URI constants below
// rely on.
Sim::Board board(const std::string& in_cName, int in_nCores, bool in_bReset)
{
    Sim::Board cBoard;
    cBoard.name = in_cName;
    cBoard.description = "Board " + in_cName;
    cBoard.resetSupported = in_bReset;
    cBoard.singleCoreUri = in_nCores == 1;
    for (int i = 0; i < in_nCores; ++i) {
        Sim::Core cCore;
        cCore.name = "cpu" + std::to_string(i);
        cBoard.cores.push_back(cCore);
    }
    return cBoard;
}

// The test-only functions of the simulated library.
struct SimControl
{
    // Opens the same file as the DeviceControlObject under test, so the functions resolved here
    // act on that loaded copy and its state. It also holds the library loaded, which matters to
    // tests that want it unloaded.
    QLibrary library{SIM_DC_LIBRARY};
    // decltype takes the pointer types from the declarations in the header without linking to the
    // functions; the addresses come from resolve() at run time.
    decltype(&sim_inject) inject = nullptr;
    decltype(&sim_outstanding) outstanding = nullptr;
    decltype(&sim_load_count) loadCount = nullptr;
    decltype(&sim_raise_event) raiseEvent = nullptr;
    decltype(&sim_drop_connection) dropConnection = nullptr;
    decltype(&sim_set_core_power) setPower = nullptr;
    decltype(&sim_set_core_suspended) setSuspended = nullptr;
    decltype(&sim_set_core_control) setControl = nullptr;
    decltype(&sim_set_board_locked) setLocked = nullptr;

    SimControl()
    {
        // If loading fails, the resolve() calls below yield null pointers, and init() stops on a
        // null inject or setLocked before a test can call one.
        library.load();
        inject = reinterpret_cast<decltype(inject)>(library.resolve("sim_inject"));
        outstanding = reinterpret_cast<decltype(outstanding)>(library.resolve("sim_outstanding"));
        loadCount = reinterpret_cast<decltype(loadCount)>(library.resolve("sim_load_count"));
        raiseEvent = reinterpret_cast<decltype(raiseEvent)>(library.resolve("sim_raise_event"));
        dropConnection = reinterpret_cast<decltype(dropConnection)>(library.resolve("sim_drop_connection"));
        setPower = reinterpret_cast<decltype(setPower)>(library.resolve("sim_set_core_power"));
        setSuspended = reinterpret_cast<decltype(setSuspended)>(library.resolve("sim_set_core_suspended"));
        setControl = reinterpret_cast<decltype(setControl)>(library.resolve("sim_set_core_control"));
        setLocked = reinterpret_cast<decltype(setLocked)>(library.resolve("sim_set_board_locked"));
    }

    // A QLibrary keeps its load until unloaded, also past its destruction.
    ~SimControl() { library.unload(); }
};

const char* const s_pDual = "device://sim/dual";
const char* const s_pDualCpu0 = "device://sim/dual/cpu0";
const char* const s_pDualCpu1 = "device://sim/dual/cpu1";
const char* const s_pSolo = "device://sim/solo";
const char* const s_pLocked = "device://sim/locked";

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// row starts with three new boards and a newly bound function table. Tests may therefore lock,
// edit or drop boards without putting them back, but must disconnect and free what they took,
// because cleanup() counts it.
class TestDeviceControl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listDevices();
    void listWithFilters_data();
    void listWithFilters();
    void connectRefusals_data();
    void connectRefusals();
    void oneSessionPerBoard();
    void recordedOwner_data();
    void recordedOwner();
    void boardsCopiedDuringASession();
    void startWithReset();
    void resetUnsupportedRetry();
    void callsBeforeStart();
    void readySignalOnMonitorThreadRefused();
    void boardChangesRaiseEvents();
    void powerCycleBetweenPolls_data();
    void powerCycleBetweenPolls();
    void disconnectJoinsMonitor();
    void injectedResults_data();
    void injectedResults();
    void defaultsNameBoardsFolderAndFaults();
    void dropConnectionDoesItsWork_data();
    void dropConnectionDoesItsWork();
    void loadsOncePerLoadedCopy();
    void unloadEndsConnections();

private:
    // Hides QObject::connect inside this class, so a signal connection here would need the
    // qualified name.
    void connect(const char* in_pUri, void** in_pHandle, EventLog* in_pLog);

    // Replaced in init(), not removed in cleanup(), so the boards folder still exists while
    // cleanup() unloads the library.
    QScopedPointer<QTemporaryDir> m_pBoards;
    std::unique_ptr<DeviceControlObject> m_pObject;
    // Points into m_pObject and owns nothing. A test that replaces m_pObject must set it again, or
    // it refers to a destroyed table.
    DEVICE_CONTROL* m_pApi = nullptr;
    std::unique_ptr<SimControl> m_pSim;
};

void TestDeviceControl::init()
{
    m_pBoards.reset(new QTemporaryDir);
    const Sim::BoardStore cStore(m_pBoards->path().toStdString());
    Sim::Board cLocked = board("locked", 1, false);
    cLocked.locked = true;
    QVERIFY(cStore.create(board("dual", 2, true)) && cStore.create(board("solo", 1, false)) && cStore.create(cLocked));
    // Set anew for each test, which also restores it after the dropConnectionDoesItsWork row that
    // unsets it.
    qputenv("ZELK_SIM_BOARDS", m_pBoards->path().toUtf8());
    m_pObject.reset(new DeviceControlObject(SIM_DC_LIBRARY));
    // Checked before the table is used, because its function pointers are of use only when the
    // library was found and bound.
    QVERIFY2(m_pObject->isBound(), m_pObject->errorString().c_str());
    m_pApi = m_pObject.get();
    m_pSim.reset(new SimControl);
    QVERIFY(m_pSim->inject && m_pSim->setLocked);
}

// The count of objects still held, asked for here without naming a kind, has to be 0, so a
// forgotten dc_disconnect or dc_device_list_free fails the test that caused it. Both holders of
// the library are then released; while either remained, the library would stay loaded into the
// next test.
void TestDeviceControl::cleanup()
{
    // Null when init() stopped before it got as far as creating it.
    if (m_pSim)
        QCOMPARE(m_pSim->outstanding(nullptr), 0L);
    m_pSim.reset();
    m_pObject.reset();
}

// Expects to open the sole connection: the count must be exactly 1 afterwards. Tests that want a
// second connection call dc_connect themselves. A failed check returns from this helper, not from
// the calling test.
void TestDeviceControl::connect(const char* in_pUri, void** in_pHandle, EventLog* in_pLog)
{
    QCOMPARE(m_pApi->dc_connect(in_pUri, in_pHandle), 0);
    QCOMPARE(m_pSim->outstanding("connection"), 1L);
    // Without a log no callback is registered, which suits tests that look at return values alone.
    if (in_pLog)
        QCOMPARE(m_pApi->dc_register_core_state_change_callback(*in_pHandle, in_pLog, &EventLog::callback), 0);
}

void TestDeviceControl::listDevices()
{
    // Starts empty; the call fills in the count and an array of ids that dc_device_list_free has
    // to give back.
    DeviceIdList cList{0, nullptr};
    QCOMPARE(m_pApi->dc_device_list_get(&cList), 0);
    QCOMPARE(cList.count, 3u);
    QStringList cRows;
    for (uint32_t i = 0; i < cList.count; ++i) {
        const char* pUri = nullptr;
        const char* pDescription = nullptr;
        uint32_t nSupported = 0;
        uint32_t nDefaults = 0;
        int nLocked = -1;
        QCOMPARE(m_pApi->dc_device_identifier_get_uri(cList.ids[i], &pUri), 0);
        // The results of these two calls are kept rather than checked, because a locked board
        // refuses them. Each goes into the row, so one comparison covers open and locked boards
        // alike.
        const int nDescription = m_pApi->dc_device_identifier_get_description(cList.ids[i], &pDescription);
        const int nOptions = m_pApi->dc_device_identifier_get_debugging_options(cList.ids[i], &nSupported, &nDefaults);
        QCOMPARE(m_pApi->dc_device_identifier_is_locked(cList.ids[i], &nLocked), 0);
        cRows << QStringLiteral("%1 %2 %3 %4 0x%5 %6")
                     .arg(pUri)
                     .arg(nDescription ? QString::number(nDescription) : QString::fromUtf8(pDescription))
                     .arg(nOptions)
                     .arg(nLocked)
                     .arg(nSupported, 0, 16)
                     .arg(nDefaults);
    }
    // A row reads URI, description or its error code, options result, lock state, supported
    // options in hex, default options. For locked that is 21 and 21 for the two refused calls,
    // then 1 for the lock. dual is the one board made with reset support, and its 0x1e has the bit
    // 0x10 more than the 0xe of the others.
    QCOMPARE(cRows, QStringList({"device://sim/dual Board dual 0 0 0x1e 0", "device://sim/locked 21 21 1 0xe 0",
                                 "device://sim/solo Board solo 0 0 0xe 0"}));
    QCOMPARE(m_pSim->outstanding("device_list"), 1L);
    // Both the id and a copy of the list are taken before the free, since the free clears cList
    // and would leave nothing stale to try.
    void* pFreedId = cList.ids[0];
    DeviceIdList cCopy = cList;
    QCOMPARE(m_pApi->dc_device_list_free(&cList), 0);
    QVERIFY(!cList.ids && cList.count == 0);
    // Freed objects are refused.
    QCOMPARE(m_pApi->dc_device_list_free(&cCopy), int(DC_ERR_INVALID_PARAMETER));
    const char* pUri = nullptr;
    QCOMPARE(m_pApi->dc_device_identifier_get_uri(pFreedId, &pUri), int(DC_ERR_INVALID_PARAMETER));
}

// A filter is compared with a whole segment unless it ends in *, so "sol" finds nothing while
// "du*" finds dual. Several filters add up, and the result keeps the order of the device list:
// "solo", "locked" gives locked first.
void TestDeviceControl::listWithFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("uris");
    QTest::newRow("segment prefix") << QStringList{"du*"} << QStringList{s_pDual};
    QTest::newRow("whole segment") << QStringList{"solo"} << QStringList{s_pSolo};
    QTest::newRow("not a whole segment") << QStringList{"sol"} << QStringList();
    QTest::newRow("two filters") << QStringList{"solo", "locked"} << QStringList{s_pLocked, s_pSolo};
    QTest::newRow("none") << QStringList() << QStringList{s_pDual, s_pLocked, s_pSolo};
}

void TestDeviceControl::listWithFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, uris);
    // An earlier filter for dual is set first, so each row also shows that a new call replaces the
    // old filters. If they were added together, the "solo" row would list dual too.
    const char* pStale = "dual";
    QCOMPARE(m_pApi->dc_set_device_filters(&pStale, 1, 1), 0);
    // Owns the bytes that cFilters merely points to, so it is filled completely first and has to
    // live until the library call is done.
    std::vector<QByteArray> cTexts;
    std::vector<const char*> cFilters;
    for (const QString& cFilter : filters)
        cTexts.push_back(cFilter.toLatin1());
    for (const QByteArray& cText : cTexts)
        cFilters.push_back(cText.constData());
    // In the row without filters the count is 0 and data() may be null; the expected result is the
    // full list, which shows that an empty set lifts the filter.
    QCOMPARE(m_pApi->dc_set_device_filters(cFilters.data(), uint32_t(cFilters.size()), 1), 0);
    DeviceIdList cList{0, nullptr};
    QCOMPARE(m_pApi->dc_device_list_get(&cList), 0);
    QStringList cUris;
    for (uint32_t i = 0; i < cList.count; ++i) {
        const char* pUri = nullptr;
        m_pApi->dc_device_identifier_get_uri(cList.ids[i], &pUri);
        cUris << pUri;
    }
    QCOMPARE(m_pApi->dc_device_list_free(&cList), 0);
    QCOMPARE(cUris, uris);
}

void TestDeviceControl::connectRefusals_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("result");
    // Every row must fail with its own code. A core URI is refused although its board exists,
    // because a connection is made to a board; an unknown name is a well-formed URI and fails
    // later, with a different code.
    QTest::newRow("locked board") << s_pLocked << int(DC_ERR_DEVICE_LOCKED);
    QTest::newRow("other transport") << "device://usb/1" << int(DC_ERR_INVALID_DEVICE_URI);
    QTest::newRow("core URI") << s_pDualCpu0 << int(DC_ERR_INVALID_DEVICE_URI);
    QTest::newRow("no such board") << "device://sim/nosuch" << int(DC_ERR_CANNOT_OPEN);
}

void TestDeviceControl::connectRefusals()
{
    QFETCH(QString, uri);
    QFETCH(int, result);
    void* pHandle = nullptr;
    QCOMPARE(m_pApi->dc_connect(uri.toLatin1().constData(), &pHandle), result);
    // A refused connect leaves the handle null, so callers can test the handle as well as the
    // result.
    QVERIFY(!pHandle);
    const char* pText = nullptr;
    QCOMPARE(m_pApi->dc_get_last_error(&pText), result);
    QVERIFY(pText && *pText);
    // The failed attempt must not remain counted as a connection, or cleanup() would report it as
    // a leak.
    QCOMPARE(m_pSim->outstanding("connection"), 0L);
}

// A board takes one debug connection, from any process; its lock can be set from outside.
void TestDeviceControl::oneSessionPerBoard()
{
    void* pHandle = nullptr;
    connect(s_pDual, &pHandle, nullptr);
    void* pSecond = nullptr;
    // The board is already held, so the same process is turned away too. The helper is not used
    // here because it expects success and a count of 1.
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pSecond), int(DC_ERR_ALREADY_IN_SESSION));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
    // The old handle is recognised as closed and answered with an error code.
    QCOMPARE(m_pApi->dc_disconnect(pHandle), int(DC_ERR_INVALID_PARAMETER));
    // The board is free at this point, so the refusal that follows comes from the lock alone, and
    // its code differs from that of a board in session.
    QCOMPARE(m_pSim->setLocked(s_pDual, 1), 0);
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pSecond), int(DC_ERR_DEVICE_LOCKED));
    QCOMPARE(m_pSim->setLocked(s_pDual, 0), 0);
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pSecond), 0);
    QCOMPARE(m_pApi->dc_disconnect(pSecond), 0);
}

void TestDeviceControl::recordedOwner_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("result");
    // The first two rows record an owner that holds no session, so the connect succeeds and takes
    // the board over. The third records a running process, and the board counts as taken.
    QTest::newRow("this process, no session of its own there") << "this" << 0;
    QTest::newRow("a process that is gone") << "gone" << 0;
    QTest::newRow("another process that lives") << "living" << int(DC_ERR_ALREADY_IN_SESSION);
}

// The owner recorded in the board's state holds it only while it has a session on it.
void TestDeviceControl::recordedOwner()
{
    QFETCH(QString, owner);
    QFETCH(int, result);
    QProcess cOther;
    long nOwner = long(::getpid());
    if (owner != QLatin1String("this")) {
        // "sleep 0" ends at once and gives the id of a process that is gone; "sleep 60" is still
        // running when the connect is tried and is killed at the end.
        cOther.start(QStringLiteral("sleep"), {owner == QLatin1String("gone") ? QStringLiteral("0") : QStringLiteral("60")});
        QVERIFY(cOther.waitForStarted());
        // Read before waitForFinished, because QProcess reports 0 as the id once the process has
        // ended. The wait also reaps the child; until then its id would still exist as a zombie.
        nOwner = long(cOther.processId());
        if (owner == QLatin1String("gone"))
            QVERIFY(cOther.waitForFinished(TestSupport::scaledTime(10000)));
    }
    const Sim::BoardStore cStore(m_pBoards->path().toStdString());
    QVERIFY(cStore.update("dual", [nOwner](Sim::Board& in_cBoard) {
        in_cBoard.owner = nOwner;
        return true;
    }));
    void* pHandle = nullptr;
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pHandle), result);
    Sim::Board cDual;
    QVERIFY(cStore.read("dual", cDual));
    // A successful connect writes this process's id over the recorded one, while a refused connect
    // leaves the foreign id untouched.
    QCOMPARE(cDual.owner, result == 0 ? long(::getpid()) : nOwner);
    if (pHandle)
        QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
    // Does nothing in the "this" row, where the process was never started.
    cOther.kill();
    cOther.waitForFinished(TestSupport::scaledTime(10000));
}

// A boards folder copied while this process holds one of its boards names this process as the copy's owner:
// the copy's board is free, the original stays held until the session ends.
void TestDeviceControl::boardsCopiedDuringASession()
{
    void* pHandle = nullptr;
    connect(s_pDual, &pHandle, nullptr);
    QTemporaryDir cCopy;
    // The "/." copies the contents of the folder, so the board files lie directly in cCopy as a
    // BoardStore expects them.
    QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_pBoards->path() + QStringLiteral("/."), cCopy.path()}) == 0);
    const Sim::BoardStore cCopied(cCopy.path().toStdString());
    Sim::Board cDual;
    QVERIFY(cCopied.read("dual", cDual));
    QCOMPARE(cDual.owner, long(::getpid()));

    const QByteArray cCopyFolder = cCopy.path().toUtf8();
    // The default wins over the environment variable from init(), which still names the original
    // folder.
    const GlobalDefault aCopy[] = {{"SIM_BOARDS", cCopyFolder.constData()}};
    QCOMPARE(m_pApi->dc_set_global_defaults(aCopy, 1), 0);
    void* pCopy = nullptr;
    // Same URI and same recorded owner as the held board, yet free: a session belongs to a board
    // in a certain folder, so the URI and process id alone do not decide.
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pCopy), 0);
    const QByteArray cOriginal = m_pBoards->path().toUtf8();
    const GlobalDefault aOriginal[] = {{"SIM_BOARDS", cOriginal.constData()}};
    QCOMPARE(m_pApi->dc_set_global_defaults(aOriginal, 1), 0);
    void* pSecond = nullptr;
    // Back in the original folder the first session still counts, so neither the switch of folders
    // nor the session on the copy has released it.
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pSecond), int(DC_ERR_ALREADY_IN_SESSION));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pSecond), 0);
    QCOMPARE(m_pApi->dc_disconnect(pSecond), 0);
    QCOMPARE(m_pApi->dc_set_global_defaults(aCopy, 1), 0);
    QCOMPARE(m_pApi->dc_disconnect(pCopy), 0);
    QVERIFY(cCopied.read("dual", cDual));
    // Disconnecting clears the owner in the board's state on disk; 0 stands for nobody.
    QCOMPARE(cDual.owner, 0L);
}

void TestDeviceControl::startWithReset()
{
    void* pHandle = nullptr;
    EventLog cLog;
    connect(s_pDual, &pHandle, &cLog);
    // The reset makes each core go away and come back waiting for the debugger. With two cores
    // that is four events, cpu0's pair before cpu1's.
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, DC_OPTION_SKIP_HANDSHAKE | DC_OPTION_RESET_ON_ATTACH), 0);
    QVERIFY(cLog.waitFor(4));
    QCOMPARE(cLog.at(0), std::make_pair(std::string(s_pDualCpu0), int(DC_EVENT_CORE_GONE)));
    QCOMPARE(cLog.at(1), std::make_pair(std::string(s_pDualCpu0), int(DC_EVENT_WAITING_FOR_DEBUGGER)));
    QCOMPARE(cLog.at(2), std::make_pair(std::string(s_pDualCpu1), int(DC_EVENT_CORE_GONE)));
    QCOMPARE(cLog.at(3), std::make_pair(std::string(s_pDualCpu1), int(DC_EVENT_WAITING_FOR_DEBUGGER)));
    // The callbacks must all have come on one thread, and not on the one that called
    // dc_start_debugging.
    for (std::thread::id cThread : cLog.threads)
        QVERIFY(cThread != std::this_thread::get_id() && cThread == cLog.threads.front());

    const char** pUris = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(m_pApi->dc_list_cores(pHandle, &pUris, &nCount), 0);
    QCOMPARE(nCount, 2u);
    // QCOMPARE compares the text of two const char* values, so the library may return pointers of
    // its own.
    QCOMPARE(pUris[0], s_pDualCpu0);
    QCOMPARE(pUris[1], s_pDualCpu1);
    int nState = 1;
    QCOMPARE(m_pApi->dc_get_core_state(pHandle, s_pDualCpu1, &nState), 0);
    QCOMPARE(nState, int(DC_CORE_ATTACHABLE));
    // The board has cpu0 and cpu1 only, so cpu7 gets an error about the URI rather than a state.
    QCOMPARE(m_pApi->dc_get_core_state(pHandle, "device://sim/dual/cpu7", &nState), int(DC_ERR_INVALID_CORE_URI));
    // Waiting ends with the first signal, so the second one for the same core is refused. cpu1 is
    // unaffected and still accepts its own signal, sent here through the variant without the third
    // argument.
    QCOMPARE(m_pApi->dc_signal_debugger_ready2(pHandle, s_pDualCpu0, 1), 0);
    QCOMPARE(m_pApi->dc_signal_debugger_ready2(pHandle, s_pDualCpu0, 1), int(DC_ERR_NOT_WAITING));
    QCOMPARE(m_pApi->dc_signal_debugger_ready(pHandle, s_pDualCpu1), 0);
    uint32_t nSupported = 0;
    uint32_t nDefaults = 0;
    QCOMPARE(m_pApi->dc_get_debugging_options(pHandle, &nSupported, &nDefaults), 0);
    QVERIFY(nSupported & DC_OPTION_RESET_ON_ATTACH);
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

// As the engine does: 18 for the reset option, then once more without it.
void TestDeviceControl::resetUnsupportedRetry()
{
    void* pHandle = nullptr;
    EventLog cLog;
    connect(s_pSolo, &pHandle, &cLog);
    uint32_t nSupported = 0;
    uint32_t nDefaults = 0;
    QCOMPARE(m_pApi->dc_get_debugging_options(pHandle, &nSupported, &nDefaults), 0);
    QVERIFY(!(nSupported & DC_OPTION_RESET_ON_ATTACH));
    const uint32_t nOptions = DC_OPTION_SKIP_HANDSHAKE | DC_OPTION_RESET_ON_ATTACH;
    // The whole start is refused; the unsupported option is not silently left out. The connection
    // survives this, and the same handle is started again below.
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, nOptions), int(DC_ERR_UNSUPPORTED_OPTIONS));
    // The text pointer may be null when just the code is wanted.
    QCOMPARE(m_pApi->dc_get_last_error(nullptr), int(DC_ERR_UNSUPPORTED_OPTIONS));
    // Clears the one bit, so SKIP_HANDSHAKE | RESET_ON_ATTACH becomes SKIP_HANDSHAKE. The cast
    // makes the inversion work on an unsigned 32-bit value.
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, nOptions & ~uint32_t(DC_OPTION_RESET_ON_ATTACH)), 0);
    const char** pUris = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(m_pApi->dc_list_cores(pHandle, &pUris, &nCount), 0);
    QCOMPARE(nCount, 1u);
    QCOMPARE(pUris[0], s_pSolo);
    // Without a reset no core stopped to wait, so there is nothing to signal, and no event is
    // expected below either.
    QCOMPARE(m_pApi->dc_signal_debugger_ready2(pHandle, s_pSolo, 1), int(DC_ERR_NOT_WAITING));
    QVERIFY(!cLog.waitFor(1, 150));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

// These three functions need dc_start_debugging first and say so with a code of their own.
// dc_disconnect does not need it and works on a connection that was never started.
void TestDeviceControl::callsBeforeStart()
{
    void* pHandle = nullptr;
    connect(s_pDual, &pHandle, nullptr);
    const char** pUris = nullptr;
    uint32_t nCount = 0;
    int nState = 1;
    QCOMPARE(m_pApi->dc_list_cores(pHandle, &pUris, &nCount), int(DC_ERR_NOT_STARTED));
    QCOMPARE(m_pApi->dc_get_core_state(pHandle, s_pDualCpu0, &nState), int(DC_ERR_NOT_STARTED));
    QCOMPARE(m_pApi->dc_signal_debugger_ready2(pHandle, s_pDualCpu0, 0), int(DC_ERR_NOT_STARTED));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

void TestDeviceControl::readySignalOnMonitorThreadRefused()
{
    void* pHandle = nullptr;
    EventLog cLog;
    cLog.api = m_pApi;
    connect(s_pDual, &pHandle, &cLog);
    // The handle exists only after the connect, which has already registered the callback. Setting
    // it here is early enough because the waiting event comes with the start below.
    cLog.handle = pHandle;
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, DC_OPTION_RESET_ON_ATTACH), 0);
    // The second event is cpu0 waiting, after cpu0 gone. The callback stores readyResult before it
    // appends that event, so the result is there once two events are counted.
    QVERIFY(cLog.waitFor(2));
    QCOMPARE(cLog.readyResult.load(), int(DC_ERR_ON_MONITOR_THREAD));
    // The core still waits: the refused call changed nothing.
    QCOMPARE(m_pApi->dc_signal_debugger_ready2(pHandle, s_pDualCpu0, 0), 0);
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

// Changes of the board's state, made through the library or by another process, reach the monitor.
void TestDeviceControl::boardChangesRaiseEvents()
{
    void* pHandle = nullptr;
    EventLog cLog;
    connect(s_pDual, &pHandle, &cLog);
    // No reset option, so the start raises no events and the first one logged belongs to the first
    // step.
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, 0), 0);
    // A change returns 0 for success. raiseEvent and dropConnection return the number of
    // connections reached, so their steps turn the expected 1 into 0.
    struct Step
    {
        std::function<int()> change;
        const char* uri;
        int event;
    };
    // The order matters: cpu0 has to go off before it can come back, and the lost connection comes
    // last because core queries fail after it. A new step must raise exactly one event, since step
    // i is compared with event i.
    const std::vector<Step> cSteps = {
        {[&] { return m_pSim->setSuspended(s_pDualCpu1, 1); }, s_pDualCpu1, DC_EVENT_SUSPENDED},
        {[&] { return m_pSim->setSuspended(s_pDualCpu1, 0); }, s_pDualCpu1, DC_EVENT_RESUMED},
        {[&] { return m_pSim->setPower(s_pDualCpu0, 0); }, s_pDualCpu0, DC_EVENT_CORE_GONE},
        {[&] { return m_pSim->setPower(s_pDualCpu0, 1); }, s_pDualCpu0, DC_EVENT_AVAILABLE},
        {[&] { return m_pSim->setControl(s_pDualCpu0, 0); }, s_pDualCpu0, DC_EVENT_AVAILABLE_NO_CONTROL},
        {[&] {
             // Another process powers cpu1 down.
             const pid_t nChild = ::fork();
             // In the child only the forking thread exists, not the library's monitor. It
             // therefore changes the board through a BoardStore of its own and leaves with _exit,
             // which skips the exit handlers inherited from the test.
             if (nChild == 0) {
                 const bool bDone = Sim::BoardStore(m_pBoards->path().toStdString()).update("dual", [](Sim::Board& in_cBoard) {
                     in_cBoard.cores[1].power = Sim::Power::Off;
                     return true;
                 });
                 ::_exit(bDone ? 0 : 1);
             }
             // Stays -1, and so fails the step, when waitpid collects no child. The raw status is
             // 0 only for a normal exit with code 0.
             int nStatus = -1;
             ::waitpid(nChild, &nStatus, 0);
             return nStatus;
         },
         s_pDualCpu1, DC_EVENT_CORE_GONE},
        {[&] { return m_pSim->raiseEvent(s_pDualCpu0, 42) == 1 ? 0 : 1; }, s_pDualCpu0, 42},
        {[&] { return m_pSim->dropConnection(s_pDual) == 1 ? 0 : 1; }, s_pDual, DC_EVENT_CONNECTION_LOST},
    };
    for (size_t i = 0; i < cSteps.size(); ++i) {
        QCOMPARE(cSteps[i].change(), 0);
        // Waiting here before the next change keeps the monitor from seeing two changes at once.
        // For i = 2 it waits for three events and then compares event 2, the power-off of cpu0.
        QVERIFY2(cLog.waitFor(i + 1), qPrintable(QString::number(i)));
        QCOMPARE(cLog.at(i), std::make_pair(std::string(cSteps[i].uri), cSteps[i].event));
    }
    // Eight steps must give eight events, so waiting for a ninth has to time out.
    QVERIFY(!cLog.waitFor(cSteps.size() + 1, 100));
    int nState = 1;
    // The link is down, so core queries fail, but the handle remains valid and still has to be
    // disconnected.
    QCOMPARE(m_pApi->dc_get_core_state(pHandle, s_pDualCpu0, &nState), int(DC_ERR_TRANSPORT));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

void TestDeviceControl::powerCycleBetweenPolls_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::newRow("through the library") << false;
    QTest::newRow("by another process") << true;
}

// A core turned off and on again before the monitor looked is still reported gone, then available.
void TestDeviceControl::powerCycleBetweenPolls()
{
    QFETCH(bool, otherProcess);
    void* pHandle = nullptr;
    EventLog cLog;
    connect(s_pDual, &pHandle, &cLog);
    // Disconnects on early return from a failed check too. Declared after cLog, it runs before
    // cLog is destroyed, so the monitor cannot call into a dead log.
    const auto cDisconnect = qScopeGuard([&] { m_pApi->dc_disconnect(pHandle); });
    QCOMPARE(m_pApi->dc_start_debugging(pHandle, 0), 0);
    if (otherProcess) {
        const pid_t nChild = ::fork();
        if (nChild == 0) {
            const Sim::BoardStore cStore(m_pBoards->path().toStdString());
            bool bDone = true;
            // Off and then On, one directly after the other, so the state on disk may look
            // unchanged by the time the monitor reads it. bDone stops the second update if the
            // first failed.
            for (Sim::Power nPower : {Sim::Power::Off, Sim::Power::On})
                bDone = bDone && cStore.update("dual", [nPower](Sim::Board& in_cBoard) {
                    in_cBoard.cores[0].power = nPower;
                    return true;
                });
            ::_exit(bDone ? 0 : 1);
        }
        int nStatus = -1;
        ::waitpid(nChild, &nStatus, 0);
        QCOMPARE(nStatus, 0);
    } else {
        // Nothing waits between these two calls, unlike the steps of boardChangesRaiseEvents, so
        // both changes can fall between two looks of the monitor.
        QCOMPARE(m_pSim->setPower(s_pDualCpu0, 0), 0);
        QCOMPARE(m_pSim->setPower(s_pDualCpu0, 1), 0);
    }
    QVERIFY(cLog.waitFor(2));
    QCOMPARE(cLog.at(0), std::make_pair(std::string(s_pDualCpu0), int(DC_EVENT_CORE_GONE)));
    QCOMPARE(cLog.at(1), std::make_pair(std::string(s_pDualCpu0), int(DC_EVENT_AVAILABLE)));
    QVERIFY(!cLog.waitFor(3, 100));
}

void TestDeviceControl::disconnectJoinsMonitor()
{
    void* pHandle = nullptr;
    EventLog cLog;
    // Set before the callback is registered, so it holds for the first event. The 200 ms leave
    // time to disconnect while that callback is still asleep.
    cLog.sleepMs = 200;
    connect(s_pDual, &pHandle, &cLog);
    // Returns the number of connections reached: 1 here, and 0 for the same call after the
    // disconnect. No dc_start_debugging is needed for injected events.
    QCOMPARE(m_pSim->raiseEvent(s_pDualCpu0, DC_EVENT_SUSPENDED), 1);
    QCOMPARE(m_pSim->raiseEvent(s_pDualCpu0, DC_EVENT_RESUMED), 1);
    // Makes sure the first callback is inside its sleep before the disconnect; otherwise the
    // disconnect might come before any callback had begun.
    QTRY_VERIFY_WITH_TIMEOUT(cLog.inCallback.load() == 1, TestSupport::scaledTime(3000));
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
    // The running callback ended before the disconnect returned; the queued event is dropped.
    QCOMPARE(cLog.inCallback.load(), 0);
    // The first event was recorded by the callback that was allowed to finish. The second was
    // still queued behind it and must not show up later.
    QCOMPARE(cLog.count(), size_t(1));
    QCOMPARE(m_pSim->raiseEvent(s_pDualCpu0, DC_EVENT_SUSPENDED), 0);
    QVERIFY(!cLog.waitFor(2, 100));
}

void TestDeviceControl::injectedResults_data()
{
    // The name is used three times: as the function to inject into, as the key of the call to
    // make, and as text expected in the error message.
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("code");
    QTest::newRow("dc_connect") << "dc_connect" << int(DC_ERR_TRANSPORT);
    QTest::newRow("dc_register_core_state_change_callback") << "dc_register_core_state_change_callback" << int(DC_ERR_MONITOR_THREAD);
    QTest::newRow("dc_start_debugging") << "dc_start_debugging" << int(DC_ERR_UNSUPPORTED_OPTIONS);
    QTest::newRow("dc_list_cores") << "dc_list_cores" << int(DC_ERR_BKCMD_SEND);
    QTest::newRow("dc_get_core_state") << "dc_get_core_state" << int(DC_ERR_INVALID_CORE_URI);
    QTest::newRow("dc_signal_debugger_ready2") << "dc_signal_debugger_ready2" << int(DC_ERR_ON_MONITOR_THREAD);
    QTest::newRow("dc_device_list_get") << "dc_device_list_get" << int(DC_ERR_TRANSPORT);
}

// The function answers the code once, with the code as last error, then does its work again.
void TestDeviceControl::injectedResults()
{
    QFETCH(QString, function);
    QFETCH(int, code);
    const QByteArray cName = function.toLatin1();
    void* pHandle = nullptr;
    EventLog cLog;
    // The lambdas capture by reference, so the handle that dc_connect stores is the one the later
    // calls pass on.
    const std::map<QByteArray, std::function<int()>> cCalls = {
        {"dc_connect", [&] { return m_pApi->dc_connect(s_pDual, &pHandle); }},
        {"dc_register_core_state_change_callback",
         [&] { return m_pApi->dc_register_core_state_change_callback(pHandle, &cLog, &EventLog::callback); }},
        {"dc_start_debugging", [&] { return m_pApi->dc_start_debugging(pHandle, DC_OPTION_RESET_ON_ATTACH); }},
        {"dc_list_cores", [&] { const char** p; uint32_t n; return m_pApi->dc_list_cores(pHandle, &p, &n); }},
        {"dc_get_core_state", [&] { int n; return m_pApi->dc_get_core_state(pHandle, s_pDualCpu0, &n); }},
        {"dc_signal_debugger_ready2", [&] { return m_pApi->dc_signal_debugger_ready2(pHandle, s_pDualCpu0, 0); }},
        {"dc_device_list_get", [&] {
             DeviceIdList cList{0, nullptr};
             const int nResult = m_pApi->dc_device_list_get(&cList);
             // A refused call hands out no list, so only a successful one has something to free;
             // cleanup() would count a list left behind.
             if (nResult == 0)
                 m_pApi->dc_device_list_free(&cList);
             return nResult;
         }},
    };
    // Each call needs the ones before it: a handle, then the callback, then a started session with
    // a core waiting for the ready signal.
    const std::vector<QByteArray> cOrder = {"dc_connect", "dc_register_core_state_change_callback", "dc_start_debugging",
                                            "dc_list_cores", "dc_get_core_state", "dc_signal_debugger_ready2"};
    // The last argument limits the fault to one call, which is why the same call made again must
    // return 0.
    m_pSim->inject(cName.constData(), code, 1);
    // Needs no connection, so it is tried alone and not as part of the sequence.
    if (cName == "dc_device_list_get") {
        QCOMPARE(cCalls.at(cName)(), code);
        QCOMPARE(cCalls.at(cName)(), 0);
        return;
    }
    // In the dc_list_cores row, connect, register and start return 0, dc_list_cores returns its
    // injected code and then 0, and the remaining two return 0. The fault thus hits only the
    // function it names.
    for (const QByteArray& cStep : cOrder) {
        if (cStep == cName) {
            QCOMPARE(cCalls.at(cStep)(), code);
            const char* pText = nullptr;
            QCOMPARE(m_pApi->dc_get_last_error(&pText), code);
            QVERIFY(QByteArray(pText).contains(cName));
        }
        QCOMPARE(cCalls.at(cStep)(), 0);
        // The start used the reset option. Two events are cpu0 gone and cpu0 waiting, and the
        // ready signal for cpu0 at the end of the order succeeds only once it waits.
        if (cStep == "dc_start_debugging")
            QVERIFY(cLog.waitFor(2));
    }
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

void TestDeviceControl::dropConnectionDoesItsWork_data()
{
    QTest::addColumn<bool>("folderKnown");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("result");
    // 0 is success here: it counts the connections reached, and there are none, although the board
    // was changed. A negative result means that no board could be changed.
    QTest::newRow("no connection here") << true << s_pDual << 0;
    QTest::newRow("no boards folder") << false << s_pDual << -1;
    QTest::newRow("no such board") << true << "device://sim/none" << -1;
    QTest::newRow("not a device") << true << "dual" << -1;
}

// The link goes down in the board's state, also without a connection in this process; a call that cannot
// change it says so.
void TestDeviceControl::dropConnectionDoesItsWork()
{
    QFETCH(bool, folderKnown);
    QFETCH(QString, uri);
    QFETCH(int, result);
    // The library is already loaded at this point, so this row depends on the variable being read
    // when the call is made. init() sets it again for the next row.
    if (!folderKnown)
        qunsetenv("ZELK_SIM_BOARDS");
    QCOMPARE(m_pSim->dropConnection(uri.toUtf8().constData()), result);
    if (result < 0)
        QCOMPARE(m_pApi->dc_get_last_error(nullptr), int(DC_ERR_INVALID_DEVICE_URI));
    Sim::Board cDual;
    // Reads the board through the folder's path rather than the environment, so the check also
    // works in the row that unset the variable.
    QVERIFY(Sim::BoardStore(m_pBoards->path().toStdString()).read("dual", cDual));
    // The link may be down in the first row alone. The rows that fail must leave dual as it was.
    QCOMPARE(cDual.linkDown, result == 0 && uri == s_pDual);
}

void TestDeviceControl::defaultsNameBoardsFolderAndFaults()
{
    QTemporaryDir cOther;
    QVERIFY(Sim::BoardStore(cOther.path().toStdString()).create(board("other", 1, true)));
    // Relative to the library's own folder.
    const QByteArray cRelative = QDir(QFileInfo(SIM_DC_LIBRARY).path()).relativeFilePath(cOther.path()).toUtf8();
    // The fault entry carries no count, so it stays in force: dc_get_version fails twice below,
    // unlike a fault injected for one call.
    const GlobalDefault aDefaults[] = {{"SIM_BOARDS", cRelative.constData()}, {"SIM_FAULTS", "dc_get_version=14"}};
    QCOMPARE(m_pApi->dc_set_global_defaults(aDefaults, 2), 0);
    DeviceIdList cList{0, nullptr};
    QCOMPARE(m_pApi->dc_device_list_get(&cList), 0);
    // One board instead of the three from init(), so the default folder took the place of the one
    // in the environment.
    QCOMPARE(cList.count, 1u);
    const char* pUri = nullptr;
    QCOMPARE(m_pApi->dc_device_identifier_get_uri(cList.ids[0], &pUri), 0);
    QCOMPARE(pUri, "device://sim/other");
    QCOMPARE(m_pApi->dc_device_list_free(&cList), 0);
    const char* pVersion = nullptr;
    QCOMPARE(m_pApi->dc_get_version(&pVersion), int(DC_ERR_TOOLCMD));
    QCOMPARE(m_pApi->dc_get_version(&pVersion), int(DC_ERR_TOOLCMD));
}

// Copies of one library share one load; it is loaded again only after all of them were unloaded.
void TestDeviceControl::loadsOncePerLoadedCopy()
{
    // The count goes on across an unload, so the test compares with this starting value rather
    // than with a fixed number.
    const long nLoads = m_pSim->loadCount();
    QVERIFY(nLoads >= 1);
    {
        DeviceControlObject cSecond(SIM_DC_LIBRARY);
        QVERIFY(cSecond.isBound());
        QCOMPARE(m_pSim->loadCount(), nLoads);
    }
    // Both holders have to let go before the new object is made. With reset(new ...) alone, the
    // new object would open the library while the old one still held it, and no second load would
    // happen.
    m_pSim.reset();
    m_pObject.reset();
    m_pObject.reset(new DeviceControlObject(SIM_DC_LIBRARY));
    m_pApi = m_pObject.get();
    // Resolved again because the addresses from before the unload are no longer valid.
    m_pSim.reset(new SimControl);
    QCOMPARE(m_pSim->loadCount(), nLoads + 1);
}

// A connection left open when the library unloads stops its monitor and gives the board free.
void TestDeviceControl::unloadEndsConnections()
{
    void* pHandle = nullptr;
    EventLog cLog;
    // Deliberately not disconnected. The callback still points at cLog on this stack, so the
    // unload has to stop the monitor before the test returns.
    connect(s_pDual, &pHandle, &cLog);
    m_pSim.reset();
    m_pObject.reset();
    // A new QLibrary for the same path reports whether the file is still loaded. Without this
    // check the connect below might be answered by the old copy.
    QVERIFY(!QLibrary(SIM_DC_LIBRARY).isLoaded());
    m_pObject.reset(new DeviceControlObject(SIM_DC_LIBRARY));
    m_pApi = m_pObject.get();
    m_pSim.reset(new SimControl);
    // Succeeds only if the unload released the board, since a held board answers
    // DC_ERR_ALREADY_IN_SESSION. The old handle is simply overwritten, as it went away with the
    // library.
    QCOMPARE(m_pApi->dc_connect(s_pDual, &pHandle), 0);
    QCOMPARE(m_pApi->dc_disconnect(pHandle), 0);
}

// Runs with a QCoreApplication, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDeviceControl)
#include "tst_devicecontrol.moc"
