// The debug engine's run control, call stacks and code locations, its run-control reports and update
// timers, its device properties and settings, on the demo program of a copy of the demo kit.

#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "EngineFixture.h"

#include "common/UserSettings.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngineCore.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::EngineFixture;

namespace {

// The path the demo's source goes by in the symbol file. Line look-ups pass it as it stands, while
// the readable demo.c lies in the kit folder beside demo.elf.
const char* const s_pSource = "/src/demo/demo.c";

// What runs the breakpoint conflict dialog in disconnectInsideConflictDialog.
enum Provoke { ConnectAttaches, PowerOnAttaches, StopSeesMovedMapping, SourceLineLoadsSymbols };

} // namespace

// Each test gets its own engine from init and drives cpu0 mostly through the library's function
// table, then checks what the engine made of it in the fixture's log of signals. The helpers that
// use m_pApi and m_pHandle need stopInInner, or a getCoreDebug of the test's own, to have run
// first. Log checks follow one pattern: clear the log, start the core, wait for the entry. An
// entry left from an earlier stop would otherwise satisfy the wait.
class TestEngineRun : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after each test function, and for each data row as well,
    // so no row sees the connection or breakpoints of the one before.
    void init();
    void cleanup();

    // QtTest pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row. Renaming one without the other cuts the test off from its rows.
    void selectFrameUnwinds_data();
    void selectFrameUnwinds();
    void frameAddresses();
    void staleFrameAddressIsFreed();
    void psrAndCyclesFollowTheCore();
    void findSourceLine_data();
    void findSourceLine();
    void relativeFilename_data();
    void relativeFilename();
    void runToAddressAndSetProgramLocation();
    void burstGivesOneUpdateOfEach();
    void flushAndSnapshot();
    void onlyTheLatestReportIsHandled();
    void kindOneDetaches();
    void reportsOfAClosedConnectionAreDropped();
    void closingKeepsOtherQueuedCalls_data();
    void closingKeepsOtherQueuedCalls();
    void stepTimeOutReports();
    void firstReportAfterWaitingAttachIsDropped();
    void movedFileMapping();
    void disconnectInsideConflictDialog_data();
    void disconnectInsideConflictDialog();
    void properties();
    void settings();

private:
    // Connected to the dual board with the demo's symbols on cpu0, stopped in inner at line 11.
    void stopInInner();
    // Address at which a breakpoint on the line would be set, or 0 when the library finds none.
    // Needs symbols loaded on cpu0.
    uint64_t lineAddress(int in_nLine);
    // The program counter asked from the library itself, not from the engine, so it can be
    // compared with what the engine reported. 0 when it cannot be read.
    uint64_t pc();
    // Waits for cpu0 to stop without running the event loop: the engine has not heard of the stop after it.
    void waitStoppedUnheard();
    // A register of cpu0 read through the library; ~0 when it cannot be read.
    uint64_t readRegister(uint32_t in_nIndex);

    // Held by pointer so that it can be destroyed and built anew between tests while the test
    // object itself lives on.
    std::unique_ptr<EngineFixture> m_pFixture;
    // Table and handle are filled in by the engine's getCoreDebug and are not released here. They
    // belong to the current connection, so a test must fetch them again after connecting.
    CORE_DEBUG* m_pApi = nullptr;
    void* m_pHandle = nullptr;
};

void TestEngineRun::init()
{
    // A failing check in init makes QtTest skip the test function, so the tests can rely on a
    // complete fixture.
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
}

void TestEngineRun::cleanup()
{
    m_pFixture.reset();
}

uint64_t TestEngineRun::lineAddress(int in_nLine)
{
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    // The library's functions return 0 for success. The address object is the caller's to free,
    // and the tests that count outstanding addresses would fail if it were kept.
    if (m_pApi->cd_get_single_break_address_from_source_location(m_pHandle, s_pSource, in_nLine, &pAddress) == 0) {
        m_pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        m_pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

uint64_t TestEngineRun::pc()
{
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (m_pApi->cd_get_program_location(m_pHandle, &pAddress) == 0) {
        m_pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        m_pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

void TestEngineRun::waitStoppedUnheard()
{
    // The deadline only keeps a core that never stops from hanging the test. The state check after
    // the loop decides whether it passes.
    QDeadlineTimer cDeadline(TestSupport::scaledTime(5000));
    // 1 is the state of a running core. Starting with it makes a core that was never read count as
    // still running.
    int nState = 1;
    // Sleeps instead of calling QTest::qWait, which would run the event loop and deliver the
    // queued stop report to the engine. A failed state query counts as not stopped yet.
    while ((m_pApi->cd_get_core_state(m_pHandle, &nState) != 0 || nState == 1) && !cDeadline.hasExpired())
        QThread::msleep(1);
    QVERIFY(nState != 1);
}

void TestEngineRun::stopInInner()
{
    EngineFixture& f = *m_pFixture;
    const QString cElf = f.kitFolder + QStringLiteral("/demo/demo.elf");
    QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{"cpu0", cElf.toStdString()}}));
    QVERIFY(f.engine->loadSymbols("cpu0"));
    QVERIFY(f.engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    const void* pAddress = f.engine->createProgramAddress("cpu0", lineAddress(11));
    QVERIFY(pAddress);
    // Set through the library's table and not through the engine's breakpoint list, so the list
    // stays empty for the tests that fill it themselves.
    QCOMPARE(m_pApi->cd_set_program_bp(m_pHandle, pAddress, -1, nullptr), 0);
    f.log.clear();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    // Taken away again so that later runs and steps do not stop here a second time. The address is
    // still needed for this call, so it is freed only afterwards.
    QCOMPARE(m_pApi->cd_remove_program_bp(m_pHandle, pAddress), 0);
    QVERIFY(f.engine->freeAddress("cpu0", &pAddress));
    QCOMPARE(pc(), lineAddress(11));
    // By now the log must hold both the state and the location. The location entry carries the
    // address in hexadecimal, the same form the test builds from lineAddress.
    QVERIFY(f.log.contains(QStringLiteral("setLocation(cpu0,0x%1,true)").arg(lineAddress(11), 0, 16)));
    QCOMPARE(f.engine->currentFrame("cpu0"), 0u);
}

void TestEngineRun::selectFrameUnwinds_data()
{
    // Each row gives the configured depth, the frames selected one after another, and for each
    // selection the frame count expected after it and whether selectFrame reports a change.
    QTest::addColumn<uint>("depth");
    QTest::addColumn<QList<uint>>("frames");
    QTest::addColumn<QList<uint>>("counts");
    // The count follows the larger of the configured depth and the selected frame + 1, up to the
    // end of the stack. With depth 1, selecting 2 unwinds 3 frames, going back to 1 leaves 2,
    // selecting 1 again changes nothing, and 0 leaves 1. With depth 10 the count stays at 4, as
    // the stack has no more.
    QTest::addColumn<QList<bool>>("changed");

    // The stop unwound frame 0 only (depth 1); the stack has four frames.
    QTest::newRow("depth 1: deeper on demand, back to current + 1")
        << 1u << QList<uint>{2, 1, 1, 0} << QList<uint>{3, 2, 2, 1} << QList<bool>{true, true, false, true};
    QTest::newRow("depth 10: all four") << 10u << QList<uint>{3, 0} << QList<uint>{4, 4} << QList<bool>{true, true};
    // No frame (0xFFFFFFFF, -1 as a signed number) lies below any count: the configured depth.
    QTest::newRow("no frame: the configured depth")
        << 2u << QList<uint>{0xFFFFFFFF, 1} << QList<uint>{2, 2} << QList<bool>{true, true};
}

void TestEngineRun::selectFrameUnwinds()
{
    QFETCH(uint, depth);
    QFETCH(QList<uint>, frames);
    QFETCH(QList<uint>, counts);
    QFETCH(QList<bool>, changed);
    EngineFixture& f = *m_pFixture;
    // Comes before the stop, because the stop already unwinds to this depth.
    f.engine->raiseCallStackDepth(depth);
    stopInInner();
    for (int i = 0; i < frames.size(); ++i) {
        f.log.clear();
        QCOMPARE(f.engine->selectFrame("cpu0", frames[i], false), changed[i]);
        QCOMPARE(f.engine->callStack("cpu0")->frameCount, counts[i]);
        // The selection is kept even when no such frame exists: after selecting 0xFFFFFFFF the
        // current frame is 0xFFFFFFFF.
        QCOMPARE(f.engine->currentFrame("cpu0"), frames[i]);
        // A change takes a snapshot and shows the frame; a repeat does neither.
        QCOMPARE(f.logOf({QStringLiteral("snapshotAllData")}).size(), changed[i] ? 1 : 0);
        // A location is shown only for a frame that was unwound. 0xFFFFFFFF is a change and takes
        // a snapshot, but it is not below the count of 2, so no setLocation is expected.
        QCOMPARE(f.logOf({QStringLiteral("setLocation")}).size(), changed[i] && frames[i] < counts[i] ? 1 : 0);
    }
    f.log.clear();
    // With true as the last argument the location is shown again although the frame is selected
    // already. The return value still says that nothing changed.
    QVERIFY(!f.engine->selectFrame("cpu0", frames.last(), true));
    QCOMPARE(f.logOf({QStringLiteral("setLocation")}).size(), 1);
}

void TestEngineRun::frameAddresses()
{
    EngineFixture& f = *m_pFixture;
    f.engine->raiseCallStackDepth(10);
    stopInInner();
    // Taken after the stop, so that addresses the engine holds for its own call stack are part of
    // the baseline and only those handed out below are measured.
    const long nAddresses = f.outstanding(true, "address");
    QStringList cNames;
    QList<uint64_t> cCallSites;
    for (uint32_t i = 0; i < 4; ++i) {
        const void* pAddress = f.engine->frameAddress("cpu0", i);
        QVERIFY(pAddress);
        cNames << QString::fromStdString(f.engine->functionName("cpu0", pAddress));
        uint64_t nValue = 0;
        // Starts at a value other than the expected 0, so the check proves that getAddressValue
        // wrote the space.
        uint32_t nSpace = 9;
        QVERIFY(f.engine->getAddressValue("cpu0", pAddress, &nValue, &nSpace));
        QCOMPARE(nSpace, 0u);
        cCallSites << nValue;
        QVERIFY(f.engine->hasSourceFile("cpu0", pAddress, false));
        QVERIFY(f.engine->hasSourceFile("cpu0", pAddress, true)); // demo.c beside the symbol file
        // freeAddress takes the pointer's own address and sets it to null, so a freed address
        // cannot be used again by mistake.
        QVERIFY(f.engine->freeAddress("cpu0", &pAddress));
        QVERIFY(!pAddress);
    }
    QCOMPARE(cNames, QStringList({QStringLiteral("inner"), QStringLiteral("middle"), QStringLiteral("outer"),
                                  QStringLiteral("main")}));
    QCOMPARE(cCallSites[0], lineAddress(11));
    // Frame 0 is always the code location; the others the calling instruction, or with call sites off the
    // return address just after it.
    f.engine->setShowCallSiteLocation(false);
    for (uint32_t i = 1; i < 4; ++i) {
        const void* pAddress = f.engine->frameAddress("cpu0", i);
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        QVERIFY(f.engine->getAddressValue("cpu0", pAddress, &nValue, &nSpace));
        // The call instruction takes four bytes: a call site at 0x40 would give a return address
        // of 0x44.
        QCOMPARE(nValue, cCallSites[int(i)] + 4);
        f.engine->freeAddress("cpu0", &pAddress);
    }
    const void* pZero = f.engine->frameAddress("cpu0", 0);
    uint64_t nZero = 0;
    uint32_t nSpace = 0;
    QVERIFY(f.engine->getAddressValue("cpu0", pZero, &nZero, &nSpace));
    QCOMPARE(nZero, cCallSites[0]);
    f.engine->freeAddress("cpu0", &pZero);
    // The stack has the frames 0 to 3, so index 4 yields null and nothing to free.
    QVERIFY(!f.engine->frameAddress("cpu0", 4));
    QCOMPARE(f.outstanding(true, "address"), nAddresses);
    QCOMPARE(f.engine->addressPadding("cpu0", true), 8);
    QCOMPARE(f.engine->addressPadding("cpu0", false), 8);
    // Made only after the count of outstanding addresses was compared, so this address does not
    // disturb it.
    const void* pBreak = f.engine->createProgramAddress("cpu0", lineAddress(12));
    QVERIFY(!f.engine->hasProgramBreakpoint("cpu0", pBreak));
    // Set directly in the library, yet hasProgramBreakpoint finds it: the answer does not depend
    // on the engine's own breakpoint list.
    QCOMPARE(m_pApi->cd_set_program_bp(m_pHandle, pBreak, -1, nullptr), 0);
    QVERIFY(f.engine->hasProgramBreakpoint("cpu0", pBreak));
    f.engine->freeAddress("cpu0", &pBreak);
}

void TestEngineRun::staleFrameAddressIsFreed()
{
    EngineFixture& f = *m_pFixture;
    stopInInner();
    // The core moves on before the engine hears of it: its frames are of an earlier stop.
    QCOMPARE(m_pApi->cd_step_instruction(m_pHandle), 0);
    // Waiting with the event loop here would let the engine rebuild its call stack, and the frames
    // would no longer be stale.
    waitStoppedUnheard();
    const long nAddresses = f.outstanding(true, "address");
    // A stale frame gives null rather than an address of the earlier stop. The unchanged count
    // shows that nothing obtained on the way to that answer was left unfreed.
    QVERIFY(!f.engine->frameAddress("cpu0", 0));
    QCOMPARE(f.outstanding(true, "address"), nAddresses);
}

uint64_t TestEngineRun::readRegister(uint32_t in_nIndex)
{
    void* pData = nullptr;
    const char* pText = nullptr;
    // Reads a single register: one index and a count of 1. On failure there is no data to free, so
    // the function can return at once.
    if (m_pApi->cd_read_register_set(m_pHandle, &in_nIndex, &pData, 1) != 0)
        return ~uint64_t(0);
    uint64_t nValue = ~uint64_t(0);
    // The text is parsed as hexadecimal. If it cannot be made, nValue stays ~0, but the register
    // data is freed in either case, and the string only when there is one.
    if (m_pApi->cd_variable_data_to_string(5, pData, &pText) == 0) {
        nValue = QByteArray(pText).toULongLong(nullptr, 16);
        m_pApi->cd_free_string(pText);
    }
    m_pApi->cd_free_variable_data(pData);
    return nValue;
}

// psr and cycles are the core's: the flags of its latest compare and the instructions it executed.
void TestEngineRun::psrAndCyclesFollowTheCore()
{
    EngineFixture& f = *m_pFixture;
    const uint32_t nPsr = 17;
    const uint32_t nCycles = 18;
    // The first round in inner: main made no compare yet.
    stopInInner();
    QCOMPARE(readRegister(nPsr), uint64_t(0));
    const uint64_t nAtStop = readRegister(nCycles);
    // The exact number depends on the demo's start-up code, so only a plausible range is checked
    // here. The exact comparison is the one after the single step.
    QVERIFY2(nAtStop > 0 && nAtStop < 100, qPrintable(QString::number(nAtStop)));
    f.log.clear();
    QCOMPARE(m_pApi->cd_step_instruction(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    // One instruction stepped, one more counted: a count of 20 at the stop would have to read 21
    // here.
    QCOMPARE(readRegister(nCycles), nAtStop + 1);
    // The second round: main compared round 1 with 5 (negative, a borrow: N and C).
    const void* pAddress = f.engine->createProgramAddress("cpu0", lineAddress(11));
    // stopInInner removed its breakpoint, so it is set again. The core has already stepped past
    // the start of the line and reaches it next in the second round.
    QCOMPARE(m_pApi->cd_set_program_bp(m_pHandle, pAddress, -1, nullptr), 0);
    f.log.clear();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    QCOMPARE(m_pApi->cd_remove_program_bp(m_pHandle, pAddress), 0);
    QVERIFY(f.engine->freeAddress("cpu0", &pAddress));
    QCOMPARE(pc(), lineAddress(11));
    // 0xA0000000 has bits 31 and 29 set, which are N and C, and bits 30 and 28 clear. Round 1
    // minus 5 is -4: negative and not zero.
    QCOMPARE(readRegister(nPsr), uint64_t(0xA0000000u));
    // Only a lower bound, since a whole round of the demo ran in between.
    QVERIFY(readRegister(nCycles) > nAtStop + 1);
}

void TestEngineRun::findSourceLine_data()
{
    // The search goes forward from the line asked for, and where consecutive lines share an
    // address the last of them is taken. So 10 moves to 11 and stays there, because 12 has an
    // address of its own, while 26 and 27 both end at 28.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("10 without code, 11 and 12 at two addresses") << 10 << 11;
    QTest::newRow("11 itself") << 11 << 11;
    QTest::newRow("26 without code, 27 and 28 at one address") << 26 << 28;
    QTest::newRow("27 and 28 at one address") << 27 << 28;
    QTest::newRow("no code within ten lines") << 38 << -1;
}

void TestEngineRun::findSourceLine()
{
    QFETCH(int, line);
    QFETCH(int, expected);
    stopInInner();
    // The look-up has to compare addresses of several lines to find the last one that shares an
    // address. The count shows that each of them is freed again, also when the answer is -1.
    const long nAddresses = m_pFixture->outstanding(true, "address");
    QCOMPARE(m_pFixture->engine->findSourceLine("cpu0", s_pSource, line), expected);
    QCOMPARE(m_pFixture->outstanding(true, "address"), nAddresses);
    QCOMPARE(m_pFixture->engine->findSourceLine("cpu1", s_pSource, line), -1); // no symbols there
}

void TestEngineRun::relativeFilename_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a line with code") << QString::fromLatin1(s_pSource) << 11 << QString::fromLatin1(s_pSource);
    QTest::newRow("no code: the next lines") << QString::fromLatin1(s_pSource) << 14 << QString::fromLatin1(s_pSource);
    QTest::newRow("no code in ten lines") << QString::fromLatin1(s_pSource) << 38 << QString();
    QTest::newRow("a file no unit has") << QStringLiteral("/src/other.c") << 3 << QString();
}

void TestEngineRun::relativeFilename()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, expected);
    stopInInner();
    m_pFixture->log.clear();
    QCOMPARE(QString::fromStdString(m_pFixture->engine->relativeFilename("cpu0", file.toStdString(), uint32_t(line))),
             expected);
    // Finding nothing is an ordinary answer and must not put an error message into the log. The
    // rows with an empty result are the ones that test this.
    QVERIFY(m_pFixture->logOf({QStringLiteral("systemInfo")}).isEmpty());
    // The line queries allocate instruction lists in the library, and these must be released
    // whether or not the file was found.
    QCOMPARE(m_pFixture->outstanding(true, "instruction_infos"), 0L);
}

void TestEngineRun::runToAddressAndSetProgramLocation()
{
    EngineFixture& f = *m_pFixture;
    stopInInner();
    f.log.clear();
    const uint64_t nTarget = lineAddress(31);
    f.engine->runToAddress("cpu0", nTarget);
    // Checked without running the event loop: the snapshot is taken inside the call, ahead of any
    // report of the run, so views can compare with the values from before it.
    QCOMPARE(f.log.value(0), QStringLiteral("snapshotAllData(cpu0)"));
    QVERIFY(f.waitFor(QStringLiteral("setLocation(cpu0,0x%1,true)").arg(nTarget, 0, 16)));
    QCOMPARE(pc(), nTarget);
    f.log.clear();
    // Nothing is waited for after this call. The new program counter and the state report must
    // both be there when it returns.
    f.engine->setProgramLocation("cpu0", lineAddress(30));
    QCOMPARE(pc(), lineAddress(30));
    QVERIFY(f.log.contains(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    // Frame 0 was selected already: nothing changed to show.
    QVERIFY(f.logOf({QStringLiteral("setLocation")}).isEmpty());
    QCOMPARE(f.outstanding(true, "address"), 0L);
}

void TestEngineRun::burstGivesOneUpdateOfEach()
{
    EngineFixture& f = *m_pFixture;
    // Passed along as the sender and expected back in the signal. It is also the connection's
    // context object, so the lambda with its references to locals is disconnected when the test
    // ends.
    QObject cSender;
    QList<QPair<qint64, QString>> cUpdates;
    QElapsedTimer cClock;
    QObject::connect(f.engine.get(), &DebugEngine::updateAllData, &cSender,
                     [&](QObject* in_pSender, bool in_bFast, bool in_bRefresh) {
                         QCOMPARE(in_pSender, &cSender);
                         cUpdates << qMakePair(cClock.elapsed(),
                                               QStringLiteral("%1,%2").arg(in_bFast).arg(in_bRefresh));
                     });
    cClock.start();
    qint64 nLast = 0;
    for (int i = 0; i < 10; ++i) {
        if (i)
            QTest::qWait(4);
        // Only the tenth request asks for a refresh, yet both updates of the burst must carry it.
        f.engine->requestUpdate(&cSender, "cpu0", i == 9);
        nLast = cClock.elapsed();
    }
    // Ten requests give just two updates: first the fast one (1), then the slow one (0).
    QTRY_COMPARE_WITH_TIMEOUT(cUpdates.size(), 2, TestSupport::scaledTime(1600));
    QCOMPARE(cUpdates[0].second, QStringLiteral("1,1"));
    QCOMPARE(cUpdates[1].second, QStringLiteral("0,1"));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(cUpdates[0].first - nLast >= 90 && cUpdates[0].first - nLast < TestSupport::scaledTime(500), qPrintable(QString::number(cUpdates[0].first - nLast)));
    // Both waits are measured from the last request, because each request starts them anew.
    // Counted from the first, they would end at least 36 ms sooner (nine pauses of 4 ms), too
    // early for the lower bounds.
    QVERIFY2(cUpdates[1].first - nLast >= 940 && cUpdates[1].first - nLast < TestSupport::scaledTime(1600), qPrintable(QString::number(cUpdates[1].first - nLast)));
    // The refresh wish went with the firing.
    f.engine->requestUpdate(&cSender, "cpu0", false);
    // Two further updates, four in all. The third is the fast one, now without the refresh flag.
    QTRY_COMPARE_WITH_TIMEOUT(cUpdates.size(), 4, TestSupport::scaledTime(1300));
    QCOMPARE(cUpdates[2].second, QStringLiteral("1,0"));
}

void TestEngineRun::flushAndSnapshot()
{
    EngineFixture& f = *m_pFixture;
    // With no timer pending a flush does nothing, whether a core is named or the name is empty.
    f.engine->flushUpdates("cpu0");
    f.engine->flushUpdates("");
    QVERIFY(f.log.isEmpty());
    f.engine->requestSnapshot("cpu0");
    QCOMPARE(f.log, QStringList{QStringLiteral("snapshotAllData(cpu0)")});
    // Pending timers are fired at once, fast then slow, and not again later.
    f.log.clear();
    f.engine->requestUpdate(nullptr, "cpu0", true);
    f.engine->flushUpdates("cpu0");
    QCOMPARE(f.log, QStringList({QStringLiteral("updateAllData(true,true)"), QStringLiteral("updateAllData(false,true)")}));
    f.engine->requestUpdate(nullptr, "cpu0", false);
    f.engine->requestSnapshot("cpu0");
    // A snapshot first fires the waiting fast update and leaves the slow timer running. The first
    // two entries of the log are those of the flush above.
    QCOMPARE(f.log.mid(2), QStringList({QStringLiteral("updateAllData(true,false)"), QStringLiteral("snapshotAllData(cpu0)")}));
    // The slow one still came, and nothing else.
    QTRY_VERIFY_WITH_TIMEOUT(f.log.size() >= 5, TestSupport::scaledTime(1200));
    // Two updates from the flush, the fast one and the snapshot, and the slow one: 2 + 2 + 1 = 5.
    // A flushed timer firing again would make it more.
    QCOMPARE(f.log.size(), 5);
    QVERIFY2(f.log.last().startsWith(QStringLiteral("updateAllData(false,")), qPrintable(f.log.last()));
}

void TestEngineRun::onlyTheLatestReportIsHandled()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    // The cores are child objects of the engine, and findChild returns the first one, which the
    // next check confirms to be cpu0.
    DebugEngineCore* pCore = f.engine->findChild<DebugEngineCore*>();
    QVERIFY(pCore && pCore->name == "cpu0");
    QList<uint> cIds;
    QObject::connect(pCore, &DebugEngineCore::coreEvent, f.engine.get(), [&](QString, uint in_nId) { cIds << in_nId; });
    // Slots run in the engine's thread, even one called directly.
    QList<QThread*> cEmitters;
    // A direct connection runs the lambda in whichever thread emits, so it records where the
    // signal was raised. An ordinary connection would be queued to the engine's thread and prove
    // nothing.
    QObject::connect(pCore, &DebugEngineCore::coreEvent, f.engine.get(), [&] { cEmitters << QThread::currentThread(); },
                     Qt::DirectConnection);
    f.log.clear();
    // Two reports in one burst (as the library's thread would raise them): running, then an exception.
    QThread* pThread = QThread::create([&] {
        DebugEngine::runControlCallback(pCore, 0, 1, nullptr, nullptr);
        DebugEngine::runControlCallback(pCore, 0, 6, nullptr, nullptr);
    });
    pThread->start();
    // Joining the thread before the event loop runs puts both reports in the queue before either
    // is handled. That is what makes them a burst.
    QVERIFY(pThread->wait(TestSupport::scaledTime(3000)));
    delete pThread;
    QVERIFY(QTest::qWaitFor([&] { return cIds.size() == 2; }, TestSupport::scaledTime(3000)));
    // Leaves time for a surplus third event, which would make the list comparison fail.
    QTest::qWait(50);
    QCOMPARE(cIds, QList<uint>({2, 3}));
    QCOMPARE(cEmitters, QList<QThread*>({f.engine->thread(), f.engine->thread()}));
    // Both events are delivered, but only the one with the latest id, 3, is acted on. The running
    // state of id 2 never appears in the log.
    QCOMPARE(f.logOf({QStringLiteral("coreState")}), QStringList{QStringLiteral("coreState(cpu0,%1)").arg(int(Exception))});
}

// A core's report still queued when the connection closed does not reach the next connection's core of that name.
void TestEngineRun::reportsOfAClosedConnectionAreDropped()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    DebugEngineCore* pCore = f.engine->findChild<DebugEngineCore*>();
    QVERIFY(pCore && pCore->name == "cpu0");
    const int nState = f.engine->coreState("cpu0");
    QVERIFY(nState != Unpowered);
    // Reports raised by the library's thread, still queued: the core went away.
    QThread* pThread = QThread::create([&] {
        for (int i = 0; i < 4; ++i)
            DebugEngine::runControlCallback(pCore, 1, 7, nullptr, nullptr);
    });
    pThread->start();
    // The event loop does not run between here and the disconnect, so the four reports are still
    // queued when their core goes.
    QVERIFY(pThread->wait(TestSupport::scaledTime(3000)));
    delete pThread;
    f.engine->disconnectDevice(nullptr);
    QVERIFY(f.connect("device://sim/dual"));
    // Gives any report that survived the closing its chance to run. Without this the checks below
    // could pass merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    QVERIFY(f.engine->isCoreAttached("cpu0"));
    QCOMPARE(f.engine->coreState("cpu0"), nState);
}

void TestEngineRun::closingKeepsOtherQueuedCalls_data()
{
    // Both ways of closing are tried: an explicit disconnect, and a second connect that has to
    // close the open connection itself.
    QTest::addColumn<bool>("stop"); // false: a connect over the open connection
    QTest::newRow("stopped") << true;
    QTest::newRow("connected again") << false;
}

// A call queued to the engine behind the closed connection's reports still runs; the reports (of a core and of
// the device) do not.
void TestEngineRun::closingKeepsOtherQueuedCalls()
{
    QFETCH(bool, stop);
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    DebugEngineCore* pCore = f.engine->findChild<DebugEngineCore*>();
    QVERIFY(pCore && pCore->name == "cpu0");
    const int nState = f.engine->coreState("cpu0");
    QSignalSpy cLost(f.engine.get(), &DebugEngine::requestDeviceDisconnect);
    QThread* pThread = QThread::create([&] {
        DebugEngine::runControlCallback(pCore, 1, 7, nullptr, nullptr);
        // The device's report goes to the engine and not to a core object, so it has to be dropped
        // separately. If delivered, it would show up as a requestDeviceDisconnect signal.
        DebugEngine::coreStateCallback(f.engine.get(), "device://sim/dual", Morvanth::Device::DC_EVENT_CONNECTION_LOST);
    });
    pThread->start();
    QVERIFY(pThread->wait(TestSupport::scaledTime(3000)));
    delete pThread;
    int nCalls = 0;
    // Queued after the reports, and Qt delivers events posted to one object in order. Once this
    // call has run, a report still in the queue would have run before it, so the checks need no
    // further waiting.
    QMetaObject::invokeMethod(f.engine.get(), [&] { ++nCalls; }, Qt::QueuedConnection);
    if (stop)
        f.engine->disconnectDevice(nullptr);
    QVERIFY(f.connect("device://sim/dual"));
    QTRY_COMPARE_WITH_TIMEOUT(nCalls, 1, TestSupport::scaledTime(5000));
    QVERIFY(f.engine->isCoreAttached("cpu0"));
    QCOMPARE(f.engine->coreState("cpu0"), nState);
    QCOMPARE(cLost.count(), 0);
}

void TestEngineRun::kindOneDetaches()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    DebugEngineCore* pCore = f.engine->findChild<DebugEngineCore*>();
    f.log.clear();
    QThread* pThread = QThread::create([&] { DebugEngine::runControlCallback(pCore, 1, 7, nullptr, nullptr); });
    pThread->start();
    QVERIFY(pThread->wait(TestSupport::scaledTime(3000)));
    delete pThread;
    // The detach happens when the engine's event loop handles the queued report, not inside the
    // callback.
    QVERIFY(QTest::qWaitFor([&] { return !f.engine->isCoreAttached("cpu0"); }, TestSupport::scaledTime(3000)));
    // Published again with the device-control state: powered, attachable.
    QCOMPARE(f.engine->coreState("cpu0"), int(Powered));
    QVERIFY(f.log.contains(QStringLiteral("coreListUpdated(cpu0,cpu1)")));
    QVERIFY(f.engine->isCoreAttached("cpu1"));
}

void TestEngineRun::stepTimeOutReports()
{
    EngineFixture& f = *m_pFixture;
    stopInInner();
    const uint64_t nPc = pc();
    // f.cd fetches a function of the core library by name and casts it to the type given here.
    // Nothing checks that type, so it must match the simulator's function exactly.
    QCOMPARE(f.cd<int (*)(void*, int)>("sim_fail_steps")(m_pHandle, 1), 0);
    f.log.clear();
    // Returns 0 because the step was started. The time-out arrives later as a report, upon which
    // the engine shows the disassembly at the unchanged program counter.
    QCOMPARE(m_pApi->cd_step_over(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("showDisassembler(cpu0,0x%1)").arg(nPc, 0, 16)));
    const QString cReport = f.logOf({QStringLiteral("systemInfo")}).value(0);
    // The core's report with the text it carried, nothing of the device-control library's.
    const QRegularExpression cExpected(
        QStringLiteral("^systemInfo\\(Core: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: DebugEngine::onCoreEvent\\(cpu0\\) - Step Timed Out\\)$"));
    QVERIFY2(cExpected.match(cReport).hasMatch(), qPrintable(cReport));
    QCOMPARE(f.outstanding(true, "address"), 0L);
}

void TestEngineRun::firstReportAfterWaitingAttachIsDropped()
{
    EngineFixture& f = *m_pFixture;
    QList<uint> cIds;
    QVERIFY(f.connect("device://sim/dual", 0x10, true));
    QVERIFY(QTest::qWaitFor([&] { return f.engine->coreState("cpu0") == Paused; }, TestSupport::scaledTime(5000)));
    DebugEngineCore* pCore = f.engine->findChild<DebugEngineCore*>();
    // Connected only after the core has paused, so the list holds the ids of the step below and
    // none from attaching.
    QObject::connect(pCore, &DebugEngineCore::coreEvent, f.engine.get(), [&](QString, uint in_nId) { cIds << in_nId; });
    QVERIFY(f.engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    QCOMPARE(m_pApi->cd_step_instruction(m_pHandle), 0);
    QVERIFY(QTest::qWaitFor([&] { return !cIds.isEmpty(); }, TestSupport::scaledTime(3000)));
    // Time for a late event to arrive, so that the list proves the first report was dropped and
    // not merely slow.
    QTest::qWait(100);
    // The step's start (1) was dropped; its stop (2) came.
    QCOMPARE(cIds, QList<uint>{2});
}

void TestEngineRun::movedFileMapping()
{
    EngineFixture& f = *m_pFixture;
    stopInInner();
    // Takes in whatever mapping is new since the connection, so its result does not matter. The
    // second call must then find nothing changed.
    f.engine->updateFileMappings();
    QVERIFY(!f.engine->updateFileMappings());
    QVERIFY(!f.engine->refreshFileMappings("cpu1"));
    // A breakpoint on the device, then the file's mapping moves: the next stop resets the breakpoints and
    // sets them again (the library is asked once more).
    SourceBreakpoint cBreakpoint(&f.icons, [](SourceBreakpoint*) { return std::string("return twice - 1;"); });
    cBreakpoint.setLocation(s_pSource, 12);
    auto* pBreakpoint = static_cast<SourceBreakpoint*>(f.breakpoints->addBreakpoint(&cBreakpoint, false));
    f.engine->loadAllSymbols();
    QCOMPARE(pBreakpoint->state(), int(Breakpoint::State::Enabled));
    using Count = long (*)(const char*);
    // The simulator counts the calls of each library function. A higher count after the stop shows
    // that the breakpoint was really set again, which its state, Enabled before and after, could
    // not show.
    const long nSets = f.cd<Count>("sim_call_count")("cd_set_program_bp");
    const uint64_t nSymbols = f.engine->symbolManager()->symbolFile(0)->symbolHandle;
    QCOMPARE(f.cd<int (*)(uint64_t, uint32_t)>("sim_move_file_mapping")(nSymbols, 0x100), 0);
    f.log.clear();
    QCOMPARE(m_pApi->cd_step_instruction(m_pHandle), 0);
    QVERIFY(QTest::qWaitFor([&] { return !f.logOf({QStringLiteral("setLocation")}).isEmpty(); }, TestSupport::scaledTime(5000)));
    QVERIFY(f.cd<Count>("sim_call_count")("cd_set_program_bp") > nSets);
    QCOMPARE(pBreakpoint->state(), int(Breakpoint::State::Enabled));
    // The stop took the new mapping in.
    QVERIFY(!f.engine->updateFileMappings());
    QCOMPARE(f.outstanding(true, "mapping_list"), 0L);
}

void TestEngineRun::disconnectInsideConflictDialog_data()
{
    QTest::addColumn<int>("provoke");

    QTest::newRow("connect: attaching the cores applies them") << int(ConnectAttaches);
    QTest::newRow("a core powered on again is attached") << int(PowerOnAttaches);
    QTest::newRow("a stop sees a moved file mapping") << int(StopSeesMovedMapping);
    QTest::newRow("a source line look-up loads symbols") << int(SourceLineLoadsSymbols);
}

// Five address breakpoints against a core's four program slots open the conflict dialog, inside whose
// loop the device is disconnected. The engine ends quietly: it neither uses the deleted cores nor says
// anything more of the device.
void TestEngineRun::disconnectInsideConflictDialog()
{
    QFETCH(int, provoke);
    EngineFixture& f = *m_pFixture;
    const std::string cCore = provoke == PowerOnAttaches ? "cpu1" : "cpu0";
    const std::string cElf = (f.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    // Addresses 0x10, 0x14, 0x18, 0x1C and 0x20: five different ones, so each needs a slot of its
    // own and the fifth finds none.
    auto addBreakpoints = [&] {
        for (uint64_t n = 0; n < 5; ++n) {
            AddressBreakpoint cBreakpoint(cCore, &f.icons);
            cBreakpoint.setAddress(0x10 + 4 * n);
            QVERIFY(f.breakpoints->addBreakpoint(&cBreakpoint, false));
        }
    };
    using Power = int (*)(const char*, int);
    using Count = long (*)(const char*);
    if (provoke == PowerOnAttaches) {
        QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{cCore, cElf}}));
        f.log.clear();
        // The core is switched off first, so that switching it on again below makes the engine
        // attach it and apply the breakpoints added in between.
        QCOMPARE(f.dc<Power>("sim_set_core_power")("device://sim/dual/cpu1", 0), 0);
        QVERIFY(QTest::qWaitFor([&] { return !f.engine->isCoreAttached(cCore); }, TestSupport::scaledTime(3000)));
        // The updates the detach asked for are over.
        QVERIFY(f.waitFor(QStringLiteral("updateAllData(false,false)"), 3000));
    } else if (provoke == StopSeesMovedMapping) {
        stopInInner();
        const uint64_t nSymbols = f.engine->symbolManager()->symbolFile(0)->symbolHandle;
        QCOMPARE(f.cd<int (*)(uint64_t, uint32_t)>("sim_move_file_mapping")(nSymbols, 0x100), 0);
    } else if (provoke == SourceLineLoadsSymbols) {
        // Nothing pending at the connection: the symbol file is left for the look-up to load.
        QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{cCore, cElf}}));
        QVERIFY(f.engine->symbolManager()->hasSymbolFiles(cCore, false));
    }
    if (provoke != ConnectAttaches)
        addBreakpoints();

    TestSupport::DialogAnswerer cDialogs;
    // Runs inside the dialog's own event loop. The disconnect comes before accept, so when the
    // dialog returns to the engine code that opened it, the cores are already gone.
    cDialogs.run([&](QWidget* in_pDialog) {
        f.engine->disconnectDevice(nullptr);
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    f.log.clear();
    // Counted before the provoking call. The comparison at the end shows that findSourceLine, once
    // its symbol loading was interrupted, did not go on to ask the library for addresses.
    const long nLookUps = f.cd<Count>("sim_call_count")("cd_get_single_break_address_from_source_location");
    switch (provoke) {
    case ConnectAttaches:
        addBreakpoints();
        // The breakpoints are applied while connecting, so the disconnect happens inside this call
        // and it must report failure.
        QVERIFY(!f.connect("device://sim/dual", 0, false, {ELF{cCore, cElf}}));
        break;
    case PowerOnAttaches:
        QCOMPARE(f.dc<Power>("sim_set_core_power")("device://sim/dual/cpu1", 1), 0);
        break;
    case StopSeesMovedMapping:
        QCOMPARE(m_pApi->cd_step_instruction(m_pHandle), 0);
        break;
    case SourceLineLoadsSymbols:
        QCOMPARE(f.engine->findSourceLine(cCore, s_pSource, 11), -1);
        break;
    }
    // Connecting and looking up a line open the dialog within the call. After the power change and
    // the step it can come later, from a queued report, so it is waited for here.
    QVERIFY(cDialogs.wait());
    QTest::qWait(200);
    QVERIFY(!f.engine->isDeviceConnected());
    const int nGone = f.log.indexOf(QStringLiteral("deviceDisconnected()"));
    QVERIFY(nGone >= 0);
    // After deviceDisconnected only kitChanged may follow. A message, state or location logged
    // later would mean that the interrupted code carried on.
    QCOMPARE(f.log.mid(nGone + 1), QStringList{QStringLiteral("kitChanged()")});
    QCOMPARE(f.cd<Count>("sim_call_count")("cd_get_single_break_address_from_source_location"), nLookUps);
    QCOMPARE(f.outstanding(true, "session"), 0L);
    QCOMPARE(f.outstanding(true, "address"), 0L);
}

void TestEngineRun::properties()
{
    EngineFixture& f = *m_pFixture;
    DebugEngine& e = *f.engine;
    QVERIFY(e.setDeviceProperty("wsroot", "/w", true));
    QCOMPARE(f.log, QStringList{QStringLiteral("kitChanged()")});
    // The return value tells whether the value changed, so setting the same one again gives false.
    QVERIFY(!e.setDeviceProperty("wsroot", "/w", false));
    QVERIFY(e.devicePropertyType("wsroot"));
    QVERIFY(e.setDeviceProperty("device", "device://sim/dual", false));
    QVERIFY(e.setDeviceProperty("canLock", "no", false));
    QCOMPARE(e.deviceProperty("absent"), std::string());
    // The names come back sorted, not in the order they were set, which was wsroot, device,
    // canLock.
    QCOMPARE(e.devicePropertyNames(), std::list<std::string>({"canLock", "device", "wsroot"}));
    e.setConfigurationValues({{"DEFINES", "A=1"}});
    QCOMPARE(e.configurationValues()->size(), size_t(1));
    // Clears the configuration values along with the properties.
    e.clearDeviceProperties();
    QVERIFY(e.devicePropertyNames().empty());
    QVERIFY(e.configurationValues()->empty());
    // The kit's cores, without a device; protection follows the kit and loaded symbols.
    e.setDeviceProperty("kitURI", f.kitUri, false);
    QStringList cNames;
    for (const auto& cCore : e.cores(true))
        cNames << QString::fromStdString(cCore.name + "=" + cCore.uri);
    // Without a connection the cores are those the kit describes, and their addresses point into
    // the kit instead of to a device.
    QVERIFY(cNames.contains(QStringLiteral("cpu0=kit://plugins/debug/system/cpu0")));
    QVERIFY(cNames.contains(QStringLiteral("cpu1=kit://plugins/debug/system/cpu1")));
    QVERIFY(e.isCoreProtected(""));
    QVERIFY(e.isCoreProtected("cpu0"));
    QVERIFY(f.connect("device://sim/dual"));
    QVERIFY(!e.isCoreProtected("")); // the demo kit says "no"
    QVERIFY(!e.isCoreProtected("cpu0"));
}

void TestEngineRun::settings()
{
    EngineFixture& f = *m_pFixture;
    // Declared before the stores, so it is destroyed after them and the folder is removed only
    // when they are gone.
    QTemporaryDir cDir;
    Morvanth::Common::File::UserSettings cStore;
    QVERIFY(cStore.open(cDir.filePath(QStringLiteral("p")).toUtf8().constData(), "session"));
    const QString cElf = f.kitFolder + QStringLiteral("/demo/demo.elf");
    QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{"cpu0", cElf.toStdString()}}));
    f.engine->setShowCallSiteLocation(false);
    // Passing a store makes the disconnect save the settings, the symbol files among them. With
    // nullptr, as elsewhere in these tests, there is nowhere to save them.
    f.engine->disconnectDevice(&cStore);
    std::string cValue;
    // The key's presence is checked apart from its value, since a false alone would not prove that
    // it was written.
    QVERIFY(cStore.getString("settings/CallSiteLocation", cValue));
    QVERIFY(!cStore.getBool("settings/CallSiteLocation"));
    // A new engine takes the symbol files last used on the device.
    f.makeEngine();
    // The symbol files are looked up by the device's address, so this must be the one that was
    // connected above.
    const ELFlist cFiles = f.engine->loadSettings(&cStore, "device://sim/dual");
    QCOMPARE(cFiles.size(), 1);
    QCOMPARE(cFiles.value(0).core, std::string("cpu0"));
    QVERIFY(!f.engine->showCallSiteLocation());
    // Without the key call sites are on, as in a new engine.
    Morvanth::Common::File::UserSettings cEmpty;
    QVERIFY(cEmpty.open(cDir.filePath(QStringLiteral("q")).toUtf8().constData(), "session"));
    // Switched off first, so that finding it on afterwards shows loadSettings restored the
    // default.
    f.engine->setShowCallSiteLocation(false);
    f.engine->loadSettings(&cEmpty, std::string());
    QVERIFY(f.engine->showCallSiteLocation());
}

// Creates a full application object and not just a core one, which the dialog in
// disconnectInsideConflictDialog needs.
QTEST_MAIN(TestEngineRun)
#include "tst_enginerun.moc"
