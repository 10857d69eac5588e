// A debug session from end to end on the simulated dual-core board, offscreen: the demo deployed, a source
// breakpoint in the list, connect with the symbol file, run, stop, call stack, variables, a value written,
// steps, the other core running, disconnect.

#include "ShippedKit.h"
#include "EngineFixture.h"

#include "debugger/engine/CoreState.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"

#include <QDir>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::EngineFixture;

namespace {

const char* const s_pSource = "/src/demo/demo.c";

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestEngineEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void session();

private:
    uint64_t pc(const char* in_pCore);
    QString location(const void* in_pAddress);
    // Runs one step operation of the core's table and waits for its stop to be shown.
    void step(int (*in_pStep)(CORE_DEBUG*, void*), const QString& in_cWhat);
    QString value(const QString& in_cPath);

    EngineFixture m_cFixture;
    CORE_DEBUG* m_pApi = nullptr;
    void* m_pHandle = nullptr;
};

uint64_t TestEngineEndToEnd::pc(const char* in_pCore)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (m_cFixture.engine->getCoreDebug(in_pCore, &pApi, &pHandle) && pApi->cd_get_program_location(pHandle, &pAddress) == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

QString TestEngineEndToEnd::location(const void* in_pAddress)
{
    std::string cFile;
    uint32_t nLine = 0;
    m_cFixture.engine->symbolManager()->sourceLocation("cpu0", in_pAddress, cFile, nLine);
    return QStringLiteral("%1 %2:%3")
        .arg(QString::fromStdString(m_cFixture.engine->functionName("cpu0", in_pAddress)),
             QFileInfo(QString::fromStdString(cFile)).fileName())
        .arg(nLine);
}

void TestEngineEndToEnd::step(int (*in_pStep)(CORE_DEBUG*, void*), const QString& in_cWhat)
{
    m_cFixture.log.clear();
    QCOMPARE(in_pStep(m_pApi, m_pHandle), 0);
    QVERIFY2(QTest::qWaitFor([&] {
        return !m_cFixture.logOf({QStringLiteral("setLocation")}).isEmpty()
               && m_cFixture.log.contains(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused)));
    }, TestSupport::scaledTime(5000)), qPrintable(in_cWhat));
    QCOMPARE(m_cFixture.logOf({QStringLiteral("setLocation")}).value(0),
             QStringLiteral("setLocation(cpu0,0x%1,true)").arg(pc("cpu0"), 0, 16));
}

QString TestEngineEndToEnd::value(const QString& in_cPath)
{
    // As a view reads it: the value again from the core, then its text.
    const VariableId cId(QStringLiteral("cpu0"), in_cPath);
    QString cText;
    VariableManager* pVariables = m_cFixture.engine->variableManager();
    if (!pVariables->refreshValue(cId) || !pVariables->findDisplayValue(cId, cText))
        return QStringLiteral("<unknown>");
    return cText.trimmed();
}

void TestEngineEndToEnd::session()
{
    EngineFixture& f = m_cFixture;
    QVERIFY(f.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    const int nThreads = threadCount();
    DebugEngine& e = *f.engine;
    e.raiseCallStackDepth(10);
    VariableManager& cVariables = *e.variableManager();
    QSignalSpy cChanged(&cVariables, &VariableManager::variablesChanged);

    // A breakpoint on "int twice = m + m;" of the readable source.
    const QString cElf = f.kitFolder + QStringLiteral("/demo/demo.elf");
    const QStringList cLines = QString::fromUtf8(TestSupport::readBytes(f.kitFolder + QStringLiteral("/demo/demo.c")))
                                   .split(QLatin1Char('\n'));
    SourceBreakpoint cBreakpoint(&f.icons, [&](SourceBreakpoint* in_pBreakpoint) {
        return cLines.value(in_pBreakpoint->lineNumber(false) - 1).trimmed().toStdString();
    });
    cBreakpoint.setLocation(s_pSource, 11);
    auto* pBreakpoint = static_cast<SourceBreakpoint*>(f.breakpoints->addBreakpoint(&cBreakpoint, false));
    QVERIFY(pBreakpoint);
    QVERIFY(f.breakpoints->hasPending());

    QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{"cpu0", cElf.toStdString()}}));
    QVERIFY(e.isCoreProtected("") == false);
    QCOMPARE(pBreakpoint->state(), int(Breakpoint::State::Enabled));
    QVERIFY(!e.isCoreProtected("cpu0"));

    // cpu1 runs the demo undisturbed; cpu0 stops at the breakpoint.
    CORE_DEBUG* pApi1 = nullptr;
    void* pHandle1 = nullptr;
    QVERIFY(e.getCoreDebug("cpu1", &pApi1, &pHandle1));
    QCOMPARE(pApi1->cd_run(pHandle1), 0);
    QVERIFY(e.getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    const void* pLine = nullptr;
    QCOMPARE(m_pApi->cd_get_single_break_address_from_source_location(m_pHandle, s_pSource, 11, &pLine), 0);
    uint64_t nLine = 0;
    uint32_t nSpace = 0;
    m_pApi->cd_get_logical_address_value(pLine, 0, &nLine, &nSpace);
    m_pApi->cd_free_logical_address(pLine);
    f.log.clear();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("setLocation(cpu0,0x%1,true)").arg(nLine, 0, 16)));
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));

    // The call stack: inner, called from middle, from outer, from main.
    QStringList cFrames;
    for (uint32_t i = 0; i < 4; ++i) {
        const void* pAddress = e.frameAddress("cpu0", i);
        QVERIFY(pAddress);
        cFrames << location(pAddress);
        e.freeAddress("cpu0", &pAddress);
    }
    QCOMPARE(cFrames, QStringList({QStringLiteral("inner demo.c:11"), QStringLiteral("middle demo.c:17"),
                                   QStringLiteral("outer demo.c:22"), QStringLiteral("main demo.c:29")}));

    // The variables after the stop's list rebuild.
    QVERIFY(QTest::qWaitFor([&] { return cChanged.count() > 0; }, TestSupport::scaledTime(5000)));
    QCOMPARE(value(QStringLiteral("/frame/formal/m")), QStringLiteral("1"));
    VariableList cMembers;
    QVERIFY(cVariables.expandVariable(VariableId(QStringLiteral("cpu0"), QStringLiteral("/global/origin")), cMembers));
    QCOMPARE(value(QStringLiteral("/global/rounds")), QStringLiteral("0"));
    QStringList cPaths;
    cVariables.variablePaths(QStringLiteral("cpu0"), false, cPaths);
    QVERIFY2(cPaths.contains(QStringLiteral("/global/origin/x")), qPrintable(cPaths.join(QLatin1Char(' '))));
    QCOMPARE(value(QStringLiteral("/global/origin/x")), QStringLiteral("3"));
    VariableList cElements;
    QVERIFY(cVariables.expandVariable(VariableId(QStringLiteral("cpu0"), QStringLiteral("/global/samples")), cElements));
    QCOMPARE(value(QStringLiteral("/global/samples/[4]")), QStringLiteral("0"));

    // A value written goes to the core's memory.
    QVERIFY(cVariables.setValue(VariableId(QStringLiteral("cpu0"), QStringLiteral("/global/last")), QStringLiteral("0x1F")));
    quint64 nWritten = 0;
    QVERIFY(cVariables.readUnsigned(m_pApi, m_pHandle, VariableId(QStringLiteral("cpu0"), QStringLiteral("/global/last")),
                                    nWritten));
    QCOMPARE(nWritten, quint64(0x1F));

    // Steps through the core's table, each stop shown: over two instructions (twice comes into scope), out
    // of inner, into the next instruction.
    step([](CORE_DEBUG* in_pApi, void* in_pHandle) { return in_pApi->cd_step_over(in_pHandle); }, QStringLiteral("over"));
    step([](CORE_DEBUG* in_pApi, void* in_pHandle) { return in_pApi->cd_step_over(in_pHandle); }, QStringLiteral("over"));
    cChanged.clear();
    QVERIFY(QTest::qWaitFor([&] { return cChanged.count() > 0; }, TestSupport::scaledTime(5000)));
    QCOMPARE(value(QStringLiteral("/frame/local/twice")), QStringLiteral("2"));
    step([](CORE_DEBUG* in_pApi, void* in_pHandle) { return in_pApi->cd_step_out(in_pHandle, 1); }, QStringLiteral("out"));
    const void* pHere = e.frameAddress("cpu0", 0);
    QCOMPARE(location(pHere), QStringLiteral("middle demo.c:18"));
    e.freeAddress("cpu0", &pHere);
    step([](CORE_DEBUG* in_pApi, void* in_pHandle) { return in_pApi->cd_step_instruction(in_pHandle); },
         QStringLiteral("into"));

    // The other core kept running (it sleeps once its rounds are done).
    QVERIFY(e.isCoreRunning("cpu1"));

    e.disconnectDevice(nullptr);
    QVERIFY(!e.isDeviceConnected());
    QCOMPARE(pBreakpoint->state(), int(Breakpoint::State::Pending));
    for (const char* pKind : {"address", "call_stack", "session", "variable", "variable_list", "frame"})
        QVERIFY2(f.outstanding(true, pKind) == 0, pKind);
    QCOMPARE(f.outstanding(false, "connection"), 0L);
    // Every library thread ended with the connection.
    QVERIFY(QTest::qWaitFor([&] { return threadCount() <= nThreads; }, TestSupport::scaledTime(3000)));
    f.engine.reset();
}

QTEST_MAIN(TestEngineEndToEnd)
#include "tst_engineendtoend.moc"
