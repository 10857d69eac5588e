// Run control of a simulated core through a kit session on a copy of the demo kit and the bound
// core-debug table: the program is placed on the board's flash with the instruction set's encoder.

#include "ShippedKit.h"
#include "device/KitSessions.h"

#include "FlashImage.h"
#include "Isa.h"
#include "SymbolFile.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"

#include <QtTest>

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Morvanth::Device;
using namespace Sim::Isa;

namespace {

const char* const s_pCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
// The solo and cpu0 parts have to match the board directory and core name under which initTestCase
// saves the flash image; otherwise the session would connect to a core without this program.
const char* const s_pCore = "device://sim/solo/cpu0";

// main calls a, a calls b, b calls c (three deep); a data write, a sleep, an endless loop, a program
// end and a fault path follow.
enum Label : uint32_t {
    // Byte addresses of the words that program() returns, four bytes per instruction. Inserting or
    // removing an instruction there shifts the labels behind it, and the expected program counters
    // in the tests with them. Main has to stay 0, because the operations table uses 0 for "stay at
    // the entry".
    Main = 0x00, CallA = 0x04, AfterA = 0x08, Store = 0x10, Sleep = 0x14, Loop = 0x18, LoopBody = 0x1c,
    End = 0x24, FaultPath = 0x28, Faulting = 0x2c, A = 0x30, CallB = 0x34, AfterB = 0x38, B = 0x40,
    CallC = 0x44, AfterC = 0x48, C = 0x50, InC = 0x54
};
// The address the program's store writes: register 3 is loaded with 0x2000, shifted left by 16 to
// 0x20000000, and the store adds 0x100.
const uint32_t s_nWatched = 0x20000100u;

// The words are in address order from Main, so an entry's index times four is its address: the
// sleep is entry 5, at 0x14. Branches are encoded with their own address and their target, which
// ties both arguments to the labels. The load at Faulting reads from 0x1000, which makes the core
// fault there.
std::vector<uint32_t> program()
{
    return {encodeI(OpLdi, 1, 0, 0), encodeBranch(OpCall, CallA, A), encodeI(OpLdi, 3, 0, 0x2000),
            encodeI(OpShli, 3, 3, 16), encodeI(OpStw, 1, 3, 0x100), encode(OpSleep), encodeI(OpLdi, 4, 0, 0),
            encodeI(OpAddi, 4, 4, 1), encodeBranch(OpB, 0x20, LoopBody), encode(OpHalt), encodeI(OpLdi, 5, 0, 0x1000),
            encodeI(OpLdw, 6, 5, 0),
            /* a */ encodeI(OpAddi, 1, 1, 1), encodeBranch(OpCall, CallB, B), encodeI(OpAddi, 1, 1, 16), encode(OpRet),
            /* b */ encodeI(OpAddi, 1, 1, 1), encodeBranch(OpCall, CallC, C), encode(OpNop), encode(OpRet),
            /* c */ encodeI(OpAddi, 1, 1, 1), encode(OpNop), encode(OpRet)};
}

// One callback invocation, copied by value so that it outlives the pointers passed in. The tests
// expect kind 0 for a stop and kind 1 for a lost connection. Status and operation mean something
// only when hasStatus is set. Status 1 is a normal stop and 3 a failed one, and error is filled
// for 3 alone.
struct Event
{
    int kind;
    int state;
    uint64_t pc;
    bool hasStatus;
    int status;
    int operation;
    int error;
    std::thread::id thread;
};

// What the run-control callback saw; the callback frees the program counter it receives.
class Recorder
{
public:
    // Has to be set before the callback is registered, since the callback calls through it without
    // a check.
    CORE_DEBUG* table = nullptr;

    // Runs on the thread that reports the event, not on the test's thread. It turns the raw
    // pointers into an Event first and takes the mutex only to append it, so no call into the
    // table is made while the lock is held.
    static void callback(void* in_pContext, int in_nKind, int in_nState, const void* in_pPc, const int* in_pStatus)
    {
        Recorder* pThis = static_cast<Recorder*>(in_pContext);
        Event cEvent{in_nKind, in_nState, 0, in_pStatus != nullptr, in_pStatus ? in_pStatus[0] : 0,
                     in_pStatus ? in_pStatus[1] : 0, 0, std::this_thread::get_id()};
        if (in_pPc) {
            // The value has to be read before the address is freed on the next line; afterwards
            // the handle is no longer valid.
            pThis->table->cd_get_logical_address_value(in_pPc, 0, &cEvent.pc, nullptr);
            pThis->table->cd_free_logical_address(in_pPc);
        }
        // The last error belongs to the calling thread, so it has to be fetched here on the
        // reporting thread. The test's thread would read its own error instead, as
        // injectedStepTimeout checks.
        if (cEvent.status == 3)
            cEvent.error = pThis->table->cd_get_last_error(nullptr);
        std::lock_guard<std::mutex> cLock(pThis->m_cMutex);
        pThis->m_cEvents.push_back(cEvent);
        pThis->m_cChanged.notify_all();
    }

    // The next event with a status (a stop), or kind 1; false after the time-out.
    bool waitStop(Event& in_cEvent, int in_nMilliseconds = 5000)
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        // The predicate looks at events already recorded before it sleeps, so a stop that arrived
        // before this call is not missed. It does not move m_nSeen, because it may run several
        // times.
        const bool bFound = m_cChanged.wait_for(cLock, std::chrono::milliseconds(TestSupport::scaledTime(in_nMilliseconds)), [this] {
            for (size_t i = m_nSeen; i < m_cEvents.size(); ++i)
                if (m_cEvents[i].hasStatus || m_cEvents[i].kind == 1)
                    return true;
            return false;
        });
        if (!bFound)
            return false;
        // Skips the events without a status, such as the running report. The loop needs no bounds
        // check: the predicate has just found a match at or after m_nSeen, and the lock has been
        // held since.
        while (!m_cEvents[m_nSeen].hasStatus && m_cEvents[m_nSeen].kind != 1)
            ++m_nSeen;
        in_cEvent = m_cEvents[m_nSeen++];
        return true;
    }

    // Returns a copy taken under the lock, including events waitStop has already consumed, so a
    // test can count and index them while the core may still be reporting.
    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return m_cEvents;
    }

private:
    // Guards m_cEvents and m_nSeen, which the reporting thread and the test's thread share.
    std::mutex m_cMutex;
    std::condition_variable m_cChanged;
    std::vector<Event> m_cEvents;
    // Index of the first event waitStop has not yet consumed; never greater than the size of
    // m_cEvents.
    size_t m_nSeen = 0;
};

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test function and each row of
// its data table. Every row therefore starts with a new session, a new handle and an empty
// recorder, with the core at the program's entry, while the kit copy on disk is shared by all of
// them.
class TestRunControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void breakpointStopsOnAnotherThread();
    void operations_data();
    void operations();
    void secondOperationWhileRunning();
    void injectedStepTimeout();
    void fullSlots();
    void refusedBreakpoints_data();
    void refusedBreakpoints();
    void dataBreakpointStopsAWrite();
    void unwindThreeFrames();
    void memoryAndAddressSpaces();
    void lostConnection();
    void noCallbackAfterClose();
    void demoProgram();

private:
    // Space 0 is the code space and 1 the data space. The caller owns the result and has to free
    // it.
    const void* address(uint32_t in_nValue, uint32_t in_nSpace = 0);
    uint64_t programCounter();
    void runTo(uint32_t in_nAddress);
    template <typename F>
    F control(const char* in_pName);

    // Removes the kit copy with the directory when the test object is destroyed.
    QTemporaryDir m_cDir;
    QString m_cKit;
    int64_t m_nSession = -1;
    CORE_DEBUG* m_pTable = nullptr;
    // Null when no handle is open, which tells cleanup that there is nothing to close.
    void* m_pHandle = nullptr;
    // Registered by its address as the callback's context, so it must stay in place while the
    // handle is open.
    Recorder m_cRecorder;
};

// Looks up one of the simulator's control functions by name. The path has to be that of the kit
// copy, because that is the kit init opens the session on. F is the function pointer type and is
// not checked against the library, so it must match the real signature; callers check the result
// for null before using it.
template <typename F>
F TestRunControl::control(const char* in_pName)
{
    return TestSupport::loadedFunction<F>(m_cKit + "/lib/libsimcd.so", in_pName);
}

void TestRunControl::initTestCase()
{
    // Works on a copy because the tests write flash images below the kit's boards directory.
    m_cKit = m_cDir.path() + "/demo";
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    Sim::FlashImage cImage;
    cImage.entry = Main;
    cImage.signature = "run-control test";
    // The image has to be saved before a handle connects to the core, and stays in place for all
    // later tests.
    cImage.addWords(0, Main, program());
    QVERIFY(cImage.save(Sim::FlashImage::path((m_cKit + "/boards/solo").toStdString(), "cpu0")));
}

void TestRunControl::init()
{
    m_nSession = ds_open(nullptr, m_cKit.toUtf8(), s_pCompatibility, 1, "kit://plugins/debug/system");
    QVERIFY(m_nSession != -1);
    m_pTable = nullptr;
    QCOMPARE(ds_get_core_debug(m_nSession, "kit://plugins/debug/system/cpu0", &m_pTable), 0);
    // A mutex and a condition variable can't be assigned, so the recorder is destroyed and built
    // again at the same address to drop the events of the last test. This relies on cleanup having
    // closed the previous handle, after which no callback may use the object.
    m_cRecorder.~Recorder();
    new (&m_cRecorder) Recorder();
    // Set after the rebuild, which resets it to null, and before the registration below, from
    // which point the callback may need it.
    m_cRecorder.table = m_pTable;
    QCOMPARE(m_pTable->cd_open(&m_pHandle), 0);
    QCOMPARE(m_pTable->cd_connect(m_pHandle, s_pCore), 0);
    QCOMPARE(m_pTable->cd_register_run_control_event_callback(m_pHandle, &m_cRecorder, &Recorder::callback), 0);
}

void TestRunControl::cleanup()
{
    // A test that closes the handle itself sets it to null, as noCallbackAfterClose does.
    if (m_pHandle)
        QCOMPARE(m_pTable->cd_close(m_pHandle), 0);
    m_pHandle = nullptr;
    auto pOutstanding = control<long (*)(const char*)>("sim_outstanding");
    QVERIFY(pOutstanding);
    // Checked after the handle is closed and before the session is. It is the reason the tests
    // free every address, list and call stack they receive: whatever is still counted here fails
    // the test that ran last.
    QCOMPARE(pOutstanding(nullptr), 0L);
    QVERIFY(ds_close(m_nSession));
}

// The result of the creation is not checked here; if it sets no address, the caller gets null.
const void* TestRunControl::address(uint32_t in_nValue, uint32_t in_nSpace)
{
    const void* pAddress = nullptr;
    m_pTable->cd_create_logical_address(m_pHandle, in_nValue, 0, in_nSpace, &pAddress);
    return pAddress;
}

uint64_t TestRunControl::programCounter()
{
    const void* pPc = nullptr;
    // Starts as all ones, which is no address of the program, so a failed query shows up as a
    // mismatch in the caller's comparison.
    uint64_t nValue = ~0ull;
    if (m_pTable->cd_get_program_location(m_pHandle, &pPc) == 0) {
        m_pTable->cd_get_logical_address_value(pPc, 0, &nValue, nullptr);
        m_pTable->cd_free_logical_address(pPc);
    }
    return nValue;
}

// Brings the core to an address by running, and consumes the stop this causes, so the next
// waitStop returns the stop of the operation under test. From the entry it reaches only code
// before the sleep and the three functions; Loop, End and FaultPath lie behind the sleep and need
// cd_set_program_location.
void TestRunControl::runTo(uint32_t in_nAddress)
{
    const void* pTarget = address(in_nAddress);
    QCOMPARE(m_pTable->cd_run_to_address(m_pHandle, pTarget, -1), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pTarget), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.pc, uint64_t(in_nAddress));
}

// From the entry the core runs 0x00, 0x04, 0x30 and 0x34 and stops at 0x40 before b's first
// instruction.
void TestRunControl::breakpointStopsOnAnotherThread()
{
    const void* pAddress = address(B);
    const void* pPlaced = nullptr;
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, pAddress, -1, &pPlaced), 0);
    uint64_t nPlaced = 0;
    QCOMPARE(m_pTable->cd_get_logical_address_value(pPlaced, 0, &nPlaced, nullptr), 0);
    QCOMPARE(nPlaced, uint64_t(B));
    // The placed address is a handle of its own, separate from the requested one, and has to be
    // freed as well.
    QCOMPARE(m_pTable->cd_free_logical_address(pPlaced), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);
    QCOMPARE(m_pTable->cd_run(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.kind, 0);
    QCOMPARE(cStop.state, 3);
    QCOMPARE(cStop.pc, uint64_t(B));
    QCOMPARE(cStop.status, 1);
    QCOMPARE(cStop.operation, 1);
    QVERIFY(cStop.thread != std::this_thread::get_id());
    const std::vector<Event> cEvents = m_cRecorder.events();
    // Exactly two events: the report that the core is running, which has no status, and the stop.
    QCOMPARE(int(cEvents.size()), 2);
    QCOMPARE(cEvents[0].state, 1);
    QVERIFY(!cEvents[0].hasStatus);
    int nState = -1;
    QCOMPARE(m_pTable->cd_get_core_state(m_pHandle, &nState), 0);
    QCOMPARE(nState, 3);

    const ProgramBreakpoint* pList = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(m_pTable->cd_list_program_bps(m_pHandle, &pList, &nCount), 0);
    QCOMPARE(nCount, 1u);
    const void* pSame = address(B);
    int nDiffer = -1;
    // Two handles for the same address are different pointers, so they are compared by the table;
    // nDiffer is 0 when they are equal.
    QCOMPARE(m_pTable->cd_compare_logical_addresses(pSame, pList[0].address, &nDiffer), 0);
    QCOMPARE(nDiffer, 0);
    QCOMPARE(m_pTable->cd_free_program_bp_list(pList), 0);
    // A second free is answered with an error code, for lists as for addresses below.
    QCOMPARE(m_pTable->cd_free_program_bp_list(pList), int(CD_ERR_INVALID_HANDLE));
    QCOMPARE(m_pTable->cd_free_logical_address(pSame), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pSame), int(CD_ERR_INVALID_HANDLE));
}

void TestRunControl::operations_data()
{
    QTest::addColumn<int>("start");   // run to this address first (0: stay at the entry)
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("pc");     // -1: inside the loop
    QTest::addColumn<int>("status"); // 0: no stop reported
    QTest::addColumn<int>("reported");

    // Some rows show where the program counter ends up. The sleep at 0x14 leaves it behind the
    // instruction, at Loop (0x18), while the halt at 0x24 and the faulting load at 0x2c leave it
    // on the instruction itself. The "reported" column is the operation number in the stop event.
    QTest::newRow("step") << 0 << "step" << 0 << 0 << int(CallA) << 1 << 3;
    QTest::newRow("step into a call") << int(CallA) << "step" << 0 << 0 << int(A) << 1 << 3;
    QTest::newRow("step over a call") << int(CallA) << "over" << 0 << 0 << int(AfterA) << 1 << 4;
    QTest::newRow("step over a plain instruction") << int(AfterA) << "over" << 0 << 0 << int(AfterA + 4) << 1 << 4;
    QTest::newRow("step out from three deep") << int(InC) << "out" << 0 << 0 << int(AfterC) << 1 << 7;
    // Both rows start in c. Leaving one frame ends in b at AfterC (0x48); leaving two ends in a at
    // AfterB (0x38).
    QTest::newRow("step out of two frames") << int(InC) << "out2" << 0 << 0 << int(AfterB) << 1 << 7;
    QTest::newRow("run to address") << 0 << "runto" << int(C) << 0 << int(C) << 1 << 9;
    // Moving the program counter runs nothing, so no stop is expected and only the state and the
    // address are checked.
    QTest::newRow("set program counter") << 0 << "setpc" << int(FaultPath) << 0 << int(FaultPath) << 0 << 0;
    QTest::newRow("pause a loop") << int(Loop) << "pause" << 0 << 0 << -1 << 1 << 2;
    QTest::newRow("run into a sleep") << 0 << "run" << 0 << 2 << int(Loop) << 1 << 1;
    QTest::newRow("run into a fault") << int(FaultPath) << "run" << 0 << 6 << int(Faulting) << 3 << 1;
    QTest::newRow("run to the program's end") << int(End) << "run" << 0 << 5 << int(End) << 1 << 1;
}

void TestRunControl::operations()
{
    QFETCH(int, start);
    QFETCH(QString, operation);
    QFETCH(int, target);
    QFETCH(int, state);
    QFETCH(int, pc);
    QFETCH(int, status);
    QFETCH(int, reported);
    // These three can't be reached by running from the entry, because the sleep at 0x14 comes
    // first, so the program counter is set directly. No event has to be consumed in this case.
    if (start && (start == Loop || start == FaultPath || start == End)) {
        const void* pStart = address(uint32_t(start));
        QCOMPARE(m_pTable->cd_set_program_location(m_pHandle, pStart), 0);
        QCOMPARE(m_pTable->cd_free_logical_address(pStart), 0);
    } else if (start) {
        runTo(uint32_t(start));
    }
    // Created for every row, also where the operation takes no target, so that the free below
    // needs no condition.
    const void* pTarget = address(uint32_t(target));
    // Stays -1 when the operation's name matches no branch, so a misspelt row fails at the
    // comparison below.
    int nResult = -1;
    if (operation == "step")
        nResult = m_pTable->cd_step_instruction(m_pHandle);
    else if (operation == "over")
        nResult = m_pTable->cd_step_over(m_pHandle);
    else if (operation == "out" || operation == "out2")
        nResult = m_pTable->cd_step_out(m_pHandle, operation == "out" ? -1 : 2);
    else if (operation == "runto")
        nResult = m_pTable->cd_run_to_address(m_pHandle, pTarget, -1);
    else if (operation == "setpc")
        nResult = m_pTable->cd_set_program_location(m_pHandle, pTarget);
    else if (operation == "run" || operation == "pause")
        nResult = m_pTable->cd_run(m_pHandle);
    QCOMPARE(nResult, 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pTarget), 0);
    // The wait gives the core time to enter the loop, and the state check proves that the pause
    // interrupts a running core. The stop is then reported for the pause (2), not for the run (1).
    if (operation == "pause") {
        QTest::qWait(50);
        int nRunning = -1;
        QCOMPARE(m_pTable->cd_get_core_state(m_pHandle, &nRunning), 0);
        QCOMPARE(nRunning, 1);
        QCOMPARE(m_pTable->cd_pause(m_pHandle), 0);
    }
    if (status) {
        Event cStop{};
        QVERIFY(m_cRecorder.waitStop(cStop));
        QCOMPARE(cStop.status, status);
        QCOMPARE(cStop.operation, reported);
        QCOMPARE(cStop.state, state);
        // Only the fault row has status 3; for the others the recorder leaves the error at 0.
        QCOMPARE(cStop.error, status == 3 ? int(CD_ERR_CHIP_ACCESS) : 0);
    }
    int nState = -1;
    QCOMPARE(m_pTable->cd_get_core_state(m_pHandle, &nState), 0);
    QCOMPARE(nState, state);
    const uint64_t nPc = programCounter();
    // The loop is three instructions, 0x18 to 0x20, and the pause may land on any of them.
    if (pc == -1)
        QVERIFY2(nPc >= Loop && nPc <= LoopBody + 4, qPrintable(QString::number(nPc, 16)));
    else
        QCOMPARE(nPc, uint64_t(pc));
}

// Uses the endless loop so that the first run can't end by itself while the other calls are being
// refused. Running, stepping, moving the program counter and unwinding are refused; the pause is
// accepted. The step after it shows that the refused calls left nothing behind.
void TestRunControl::secondOperationWhileRunning()
{
    const void* pStart = address(Loop);
    QCOMPARE(m_pTable->cd_set_program_location(m_pHandle, pStart), 0);
    QCOMPARE(m_pTable->cd_run(m_pHandle), 0);
    QCOMPARE(m_pTable->cd_step_instruction(m_pHandle), int(CD_ERR_OPERATION_IN_PROGRESS));
    const char* pText = nullptr;
    // Has to follow the refused call directly, on the same thread, because it reports that
    // thread's last error.
    QCOMPARE(m_pTable->cd_get_last_error(&pText), int(CD_ERR_OPERATION_IN_PROGRESS));
    QVERIFY(QByteArray(pText).contains("already in progress"));
    QCOMPARE(m_pTable->cd_run(m_pHandle), int(CD_ERR_OPERATION_IN_PROGRESS));
    QCOMPARE(m_pTable->cd_set_program_location(m_pHandle, pStart), int(CD_ERR_OPERATION_IN_PROGRESS));
    CallStack cStack{};
    QCOMPARE(m_pTable->cd_unwind_call_stack(m_pHandle, 1, &cStack), int(CD_ERR_OPERATION_IN_PROGRESS));
    QCOMPARE(m_pTable->cd_pause(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.operation, 2);
    QCOMPARE(m_pTable->cd_step_instruction(m_pHandle), 0);
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.operation, 3);
    // Kept until here because the refused cd_set_program_location above uses it again.
    QCOMPARE(m_pTable->cd_free_logical_address(pStart), 0);
}

// The injected failure doesn't show in the return value of the step: the call is accepted with 0
// and the error arrives with the stop event. The program counter stays at Main, and as only one
// failure was requested, the next step succeeds and reaches CallA.
void TestRunControl::injectedStepTimeout()
{
    auto pFail = control<int (*)(void*, int)>("sim_fail_steps");
    QVERIFY(pFail);
    QCOMPARE(pFail(m_pHandle, 1), 0);
    QCOMPARE(m_pTable->cd_step_instruction(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.status, 3);
    QCOMPARE(cStop.operation, 3);
    QCOMPARE(cStop.error, int(CD_ERR_STEP_TIMED_OUT));
    QCOMPARE(cStop.pc, uint64_t(Main));
    // The caller's own last error is not the run thread's.
    QVERIFY(m_pTable->cd_get_last_error(nullptr) != int(CD_ERR_STEP_TIMED_OUT));
    QCOMPARE(m_pTable->cd_step_instruction(m_pHandle), 0);
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.status, 1);
    QCOMPARE(cStop.pc, uint64_t(CallA));
}

void TestRunControl::fullSlots()
{
    // Five addresses for four slots. They lie behind the program, whose last word is at 0x58, and
    // the core is never started here.
    std::vector<const void*> cAddresses;
    for (uint32_t nAddress : {0x100u, 0x104u, 0x108u, 0x10cu, 0x110u})
        cAddresses.push_back(address(nAddress));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, cAddresses[size_t(i)], -1, nullptr), 0);
    // An address that already has a breakpoint is accepted even with all slots taken, so it needs
    // no second slot.
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, cAddresses[0], -1, nullptr), 0);
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, cAddresses[4], -1, nullptr), int(CD_ERR_NO_FREE_BREAKPOINT));
    QCOMPARE(m_pTable->cd_get_last_error(nullptr), int(CD_ERR_NO_FREE_BREAKPOINT));
    // Removing one breakpoint frees its slot, which the address refused before can then take.
    QCOMPARE(m_pTable->cd_remove_program_bp(m_pHandle, cAddresses[1]), 0);
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, cAddresses[4], -1, nullptr), 0);
    QCOMPARE(m_pTable->cd_remove_all_program_bps(m_pHandle), 0);
    for (const void* pAddress : cAddresses)
        QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);

    // The last address is inclusive, so the range covers four bytes, 0x20000100 to 0x20000103.
    const void* pFirst = address(s_nWatched, 1);
    const void* pLast = address(s_nWatched + 3, 1);
    // Same addresses with different access flags, read then write, each counting as a range of its
    // own: the first two fill both slots and the third is refused.
    const DataBreakpointRange aRanges[3] = {{pFirst, pLast, true, false}, {pFirst, pLast, false, true},
                                            {pFirst, pLast, true, true}};
    QCOMPARE(m_pTable->cd_set_data_bp(m_pHandle, &aRanges[0]), 0);
    QCOMPARE(m_pTable->cd_set_data_bp(m_pHandle, &aRanges[1]), 0);
    QCOMPARE(m_pTable->cd_set_data_bp(m_pHandle, &aRanges[2]), int(CD_ERR_NO_FREE_BREAKPOINT));
    QCOMPARE(m_pTable->cd_remove_all_data_bps(m_pHandle), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pFirst), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pLast), 0);
}

void TestRunControl::refusedBreakpoints_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("not settable yet") << int(CD_ERR_UNDETERMINED_INSTRUCTION_SET);
    QTest::newRow("no loader entry") << int(CD_ERR_NO_LOADER_ENTRY);
    QTest::newRow("invalid parameter") << int(CD_ERR_INVALID_PARAMETER);
}

// The session's next setting answers the code and places nothing; the one after it is placed and stops.
void TestRunControl::refusedBreakpoints()
{
    QFETCH(int, code);
    auto pRefuse = control<int (*)(void*, int, int)>("sim_refuse_breakpoints");
    QVERIFY(pRefuse);
    // Without a handle there is no session to arm, so the call fails and leaves the next setting
    // alone.
    QCOMPARE(pRefuse(nullptr, code, 1), -1);
    QCOMPARE(pRefuse(m_pHandle, code, 1), 0);
    const void* pAddress = address(B);
    const void* pPlaced = nullptr;
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, pAddress, -1, &pPlaced), code);
    QCOMPARE(m_pTable->cd_get_last_error(nullptr), code);
    QVERIFY(!pPlaced);
    const ProgramBreakpoint* pList = nullptr;
    // Starts at a value the list can't have, so the 0 checked below must come from the call.
    uint32_t nCount = 99;
    QCOMPARE(m_pTable->cd_list_program_bps(m_pHandle, &pList, &nCount), 0);
    QCOMPARE(nCount, 0u);
    // An empty list is passed to the free function like any other, and that has to succeed.
    QCOMPARE(m_pTable->cd_free_program_bp_list(pList), 0);
    QCOMPARE(m_pTable->cd_set_program_bp(m_pHandle, pAddress, -1, &pPlaced), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pPlaced), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);
    QCOMPARE(m_pTable->cd_run(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.pc, uint64_t(B));
}

// The stop comes after the write has taken effect: the store is at 0x10, the program counter is
// already at 0x14, and the new value can be read from memory.
void TestRunControl::dataBreakpointStopsAWrite()
{
    const void* pFirst = address(s_nWatched, 1);
    const void* pLast = address(s_nWatched + 3, 1);
    const DataBreakpointRange cRange{pFirst, pLast, false, true};
    QCOMPARE(m_pTable->cd_set_data_bp(m_pHandle, &cRange), 0);
    const DataBreakpointRange* pList = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(m_pTable->cd_list_data_bps(m_pHandle, &pList, &nCount), 0);
    QCOMPARE(nCount, 1u);
    QVERIFY(pList[0].write && !pList[0].read);
    QCOMPARE(m_pTable->cd_free_data_bp_list(pList), 0);
    QCOMPARE(m_pTable->cd_run(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    QCOMPARE(cStop.state, 4);
    QCOMPARE(cStop.pc, uint64_t(Sleep));
    uint8_t aValue[4] = {};
    QCOMPARE(m_pTable->cd_read_block8(m_pHandle, pFirst, aValue, 4), 0);
    QCOMPARE(int(aValue[0]), 19); // a, b and c each added one, a sixteen
    // The range is matched by its contents, and once removed it is no longer found, so the second
    // removal fails.
    QCOMPARE(m_pTable->cd_remove_data_bp(m_pHandle, &cRange), 0);
    QCOMPARE(m_pTable->cd_remove_data_bp(m_pHandle, &cRange), int(CD_ERR_INVALID_ADDRESS));
    QCOMPARE(m_pTable->cd_free_logical_address(pFirst), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pLast), 0);
}

void TestRunControl::unwindThreeFrames()
{
    runTo(C);
    CallStack cStack{};
    QCOMPARE(m_pTable->cd_unwind_call_stack(m_pHandle, 3, &cStack), 0);
    QCOMPARE(cStack.frameCount, 3u);
    // Frame 0 holds the current program counter, the outer frames their return addresses. The call
    // site is the instruction before the return address, for example 0x48 - 4 = 0x44 for b. Frame
    // 0 has made no call, so its entry in aCallSite is never compared.
    const uint64_t aCode[3] = {C, AfterC, AfterB};
    const uint64_t aCallSite[3] = {0, CallC, CallB};
    for (uint32_t i = 0; i < 3; ++i) {
        const void* pCode = nullptr;
        QCOMPARE(m_pTable->cd_get_code_location_from_frame(cStack.frames[i], &pCode), 0);
        uint64_t nValue = 0;
        QCOMPARE(m_pTable->cd_get_logical_address_value(pCode, 0, &nValue, nullptr), 0);
        QCOMPARE(nValue, aCode[i]);
        QCOMPARE(m_pTable->cd_free_logical_address(pCode), 0);
        const void* pSite = nullptr;
        const int nSite = m_pTable->cd_get_call_site_location_from_frame_ex(m_pHandle, cStack.frames[i], &pSite);
        QCOMPARE(nSite, i == 0 ? int(CD_ERR_FRAME_ZERO_CALL_SITE) : 0);
        if (i) {
            QCOMPARE(m_pTable->cd_get_logical_address_value(pSite, 0, &nValue, nullptr), 0);
            QCOMPARE(nValue, aCallSite[i]);
            QCOMPARE(m_pTable->cd_free_logical_address(pSite), 0);
        }
    }
    // A maximum of 0 unwinds the whole stack: c, b, a and main. This second stack is freed on its
    // own and leaves the frames of cStack usable.
    CallStack cAll{};
    QCOMPARE(m_pTable->cd_unwind_call_stack(m_pHandle, 0, &cAll), 0);
    QCOMPARE(cAll.frameCount, 4u);
    QCOMPARE(m_pTable->cd_free_call_stack(m_pHandle, &cAll), 0);

    // One step is enough to make the frames of cStack out of date. They remain valid handles,
    // though, and are answered with a code of their own rather than as invalid.
    QCOMPARE(m_pTable->cd_step_instruction(m_pHandle), 0);
    Event cStop{};
    QVERIFY(m_cRecorder.waitStop(cStop));
    for (uint32_t i = 0; i < 3; ++i) {
        const void* pCode = nullptr;
        QCOMPARE(m_pTable->cd_get_code_location_from_frame_ex(m_pHandle, cStack.frames[i], &pCode),
                 int(CD_ERR_EARLIER_STOP_FRAME));
        QCOMPARE(m_pTable->cd_free_logical_address(pCode), 0);
    }
    // Saved first, because freeing the stack clears the frames pointer. After that the frame
    // itself is an invalid handle.
    void* pFrame = cStack.frames[0];
    QCOMPARE(m_pTable->cd_free_call_stack(m_pHandle, &cStack), 0);
    QVERIFY(!cStack.frames && cStack.frameCount == 0);
    const void* pCode = nullptr;
    QCOMPARE(m_pTable->cd_get_code_location_from_frame(pFrame, &pCode), int(CD_ERR_INVALID_HANDLE));
    // Freeing a stack that was never filled has to succeed too.
    CallStack cEmpty{};
    QCOMPARE(m_pTable->cd_free_call_stack(m_pHandle, &cEmpty), 0);
}

void TestRunControl::memoryAndAddressSpaces()
{
    const AddressSpace* pSpaces = nullptr;
    uint32_t nSpaces = 0;
    QCOMPARE(m_pTable->cd_address_spaces_list_get(m_pHandle, &pSpaces, &nSpaces), 0);
    QCOMPARE(nSpaces, 2u);
    QCOMPARE(pSpaces[0].addressSize, 4u);
    QCOMPARE(int(pSpaces[1].byteOrder), 0);
    const void* pDescriptor = nullptr;
    QCOMPARE(m_pTable->cd_get_data_address_space(m_pHandle, &pDescriptor), 0);
    // The descriptor is the list's own element, not a copy, so the pointers themselves can be
    // compared.
    QCOMPARE(pDescriptor, static_cast<const void*>(&pSpaces[1]));
    QCOMPARE(m_pTable->cd_memory_map_load_from_dir(m_pHandle, nullptr, nullptr), 0);
    MemoryMap cMap{};
    QCOMPARE(m_pTable->cd_memory_map_get(m_pHandle, &cMap), 0);
    QCOMPARE(cMap.count, 2u);
    QCOMPARE(cMap.blocks[0].count, 1u);
    QCOMPARE(cMap.blocks[0].regions[0].flags, 0x08u);
    uint64_t nLast = 0;
    QCOMPARE(m_pTable->cd_get_logical_address_value(cMap.blocks[1].regions[0].last, 0, &nLast, nullptr), 0);
    // The last address belongs to the region: 64 KiB from 0x20000000 end at 0x2000ffff. It is part
    // of the map and goes with cd_memory_map_free, so it isn't freed here.
    QCOMPARE(nLast, uint64_t(0x2000ffff));

    // The code as placed on the flash; a read past the region's end fails, one byte less succeeds.
    const void* pCode = address(Main);
    uint8_t aWord[4] = {};
    QCOMPARE(m_pTable->cd_read_block8(m_pHandle, pCode, aWord, 4), 0);
    // Puts the bytes together with the lowest first. The cast keeps the top byte from being
    // shifted into the sign bit of an int.
    QCOMPARE(uint32_t(aWord[0] | aWord[1] << 8 | aWord[2] << 16 | uint32_t(aWord[3]) << 24), program()[0]);
    // Four bytes from here end exactly at 0x2000ffff; a fifth would be at 0x20010000, outside the
    // region.
    const void* pNearEnd = address(0x2000fffc, 1);
    uint8_t aBuffer[8] = {};
    QCOMPARE(m_pTable->cd_read_block8(m_pHandle, pNearEnd, aBuffer, 5), int(CD_ERR_INVALID_ADDRESS));
    QCOMPARE(m_pTable->cd_read_block8(m_pHandle, pNearEnd, aBuffer, 4), 0);
    // A write lands in writable memory only: not on the flash, not past a region's end.
    const uint8_t aWritten[4] = {0xde, 0xad, 0xbe, 0xef};
    QCOMPARE(m_pTable->cd_write_block8(m_pHandle, pCode, aWritten, 4), int(CD_ERR_INVALID_ADDRESS));
    QCOMPARE(m_pTable->cd_write_block8(m_pHandle, pNearEnd, aWritten, 5), int(CD_ERR_INVALID_ADDRESS));
    QCOMPARE(m_pTable->cd_write_block8(m_pHandle, pNearEnd, aWritten, 4), 0);
    QCOMPARE(m_pTable->cd_read_block8(m_pHandle, pNearEnd, aBuffer, 4), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(aBuffer), 4), QByteArray::fromHex("deadbeef"));
    const void* pNowhere = nullptr;
    // The core has spaces 0 and 1 only, so 2 is refused and there is no address to free.
    QCOMPARE(m_pTable->cd_create_logical_address(m_pHandle, 0, 0, 2, &pNowhere), int(CD_ERR_UNDETERMINED_ADDRESS_SPACE));
    QCOMPARE(m_pTable->cd_memory_map_free(m_pHandle, &cMap), 0);
    for (const void* pAddress : {pCode, pNearEnd})
        QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);
}

// The loss is reported as an event of kind 1, which waitStop accepts without a status. The handle
// stays open: it can still be asked whether it is connected, and cleanup closes it as usual.
void TestRunControl::lostConnection()
{
    auto pLose = control<int (*)(void*)>("sim_lose_connection");
    QVERIFY(pLose);
    QCOMPARE(pLose(m_pHandle), 0);
    Event cEvent{};
    QVERIFY(m_cRecorder.waitStop(cEvent));
    QCOMPARE(cEvent.kind, 1);
    QCOMPARE(cEvent.state, 7);
    QCOMPARE(m_pTable->cd_run(m_pHandle), int(CD_ERR_REQUIRES_CONNECTION));
    int nConnected = -1;
    QCOMPARE(m_pTable->cd_is_connected(m_pHandle, &nConnected), 0);
    QCOMPARE(nConnected, 0);
}

// Closes the handle while the core is in its endless loop. Events up to the return of cd_close are
// allowed, so the count is taken after it; one more during the next 100 ms would mean a callback
// into a recorder that init is about to destroy.
void TestRunControl::noCallbackAfterClose()
{
    const void* pStart = address(Loop);
    QCOMPARE(m_pTable->cd_set_program_location(m_pHandle, pStart), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pStart), 0);
    QCOMPARE(m_pTable->cd_run(m_pHandle), 0);
    QTest::qWait(20);
    QCOMPARE(m_pTable->cd_close(m_pHandle), 0);
    m_pHandle = nullptr;
    const size_t nEvents = m_cRecorder.events().size();
    QTest::qWait(100);
    QCOMPARE(m_cRecorder.events().size(), nEvents);
}

// The demo program, deployed by the kit's deploy tool onto the dual board's second core: a breakpoint
// in the innermost function of its three-deep chain, four frames, then its loop ends in its sleep.
void TestRunControl::demoProgram()
{
    // The symbols come from the shipped file and the same file is deployed to the kit copy, so the
    // addresses match what the core runs.
    const QString cElf = QString(TestSupport::shippedKit(DEMO_KIT)) + "/demo/demo.elf";
    Sim::SymbolFile cSymbols;
    QVERIFY(cSymbols.load(cElf.toStdString()));
    // The symbols are looked up in cSymbols, which is kept alive until the end of the test.
    const Sim::SymbolFile::Symbol* pInner = cSymbols.findSymbol("inner");
    const Sim::SymbolFile::Symbol* pRounds = cSymbols.findSymbol("rounds");
    QVERIFY(pInner && pRounds);
    QString cErrors;
    // Deploys before cd_connect below, so that the core finds the new image when the handle
    // connects.
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"),
                                  {"--boards", m_cKit + "/boards", cElf, "device://sim/dual/cpu1"}, nullptr, &cErrors),
             0);

    // A second handle of the same session, next to the one init connected to the solo board, with
    // a recorder of its own. Cleanup knows nothing of it, and the recorder is a local, so the
    // handle has to be closed before the function ends.
    void* pHandle = nullptr;
    Recorder cRecorder;
    cRecorder.table = m_pTable;
    QCOMPARE(m_pTable->cd_open(&pHandle), 0);
    QCOMPARE(m_pTable->cd_connect(pHandle, "device://sim/dual/cpu1"), 0);
    QCOMPARE(m_pTable->cd_register_run_control_event_callback(pHandle, &cRecorder, &Recorder::callback), 0);
    const void* pAddress = nullptr;
    QCOMPARE(m_pTable->cd_create_logical_address(pHandle, pInner->value, 0, 0, &pAddress), 0);
    QCOMPARE(m_pTable->cd_set_program_bp(pHandle, pAddress, -1, nullptr), 0);
    QCOMPARE(m_pTable->cd_run(pHandle), 0);
    Event cStop{};
    QVERIFY(cRecorder.waitStop(cStop));
    QCOMPARE(cStop.state, 3);
    QCOMPARE(cStop.pc, uint64_t(pInner->value));
    CallStack cStack{};
    QCOMPARE(m_pTable->cd_unwind_call_stack(pHandle, 0, &cStack), 0);
    QCOMPARE(cStack.frameCount, 4u);
    QCOMPARE(m_pTable->cd_free_call_stack(pHandle, &cStack), 0);

    // Without the removal the core would stop in the function again on a later round instead of
    // reaching the sleep.
    QCOMPARE(m_pTable->cd_remove_program_bp(pHandle, pAddress), 0);
    QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);
    QCOMPARE(m_pTable->cd_run(pHandle), 0);
    QVERIFY(cRecorder.waitStop(cStop));
    QCOMPARE(cStop.state, 2);
    QCOMPARE(m_pTable->cd_create_logical_address(pHandle, pRounds->value, 0, 1, &pAddress), 0);
    // Two neighbouring words starting at the symbol; their low bytes are at index 0 and 4.
    uint8_t aValues[8] = {};
    QCOMPARE(m_pTable->cd_read_block8(pHandle, pAddress, aValues, 8), 0);
    QCOMPARE(int(aValues[0]), 4); // the last round
    QCOMPARE(int(aValues[4]), 9); // 2 * 4 + 1
    QCOMPARE(m_pTable->cd_free_logical_address(pAddress), 0);
    QCOMPARE(m_pTable->cd_close(pHandle), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below supplies
// the meta-object code for the Q_OBJECT class, which is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
