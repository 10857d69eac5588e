// The breakpoint agent on simulated cores of a board with two program slots and one data slot per core,
// through the tests' CoreServices and the debug mode's breakpoint list: the demo program on both cores,
// its symbol file loaded for the source lines. The list's unset requests go to the agent, as the engine
// passes them on.

#include "ShippedKit.h"
#include "debugger/dialogs/ResolveBreakpointsDialog.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/BreakpointAgent.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include "DialogAnswerer.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"

#include <QDir>
#include <QPointer>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <dlfcn.h>

#include <memory>

using namespace Morvanth::Debugger;
using Morvanth::Vrn::Debugger::BreakpointHandler;
using Morvanth::Vrn::Debugger::BreakpointIcons;
using TestSupport::TestCoreServices;

namespace {

using State = Breakpoint::State;

// This path is passed to the library's source look-up and recorded in the source breakpoints. No
// file is opened under it: the source text comes from m_cLines, which is read from the kit's copy.
const char* const s_pDemo = "/src/demo/demo.c";
// Source lines of the demo program (demo.c).
const int s_nRoundLine = 29;   // calls outer: one address
// Tests that expect exactly one child, or one address on the device, use this line. A line such as
// 28, which resolves to two addresses, would fill both program slots of the core by itself.
const int s_nRoundsLine = 30;  // rounds = round: one address
const int s_nLastLine = 31;    // last = result: one address
const int s_nSleepLine = 33;

// The middle part of the path is the name of the board directory that initTestCase creates, so the
// two have to change together.
std::string coreUri(const std::string& in_cCore)
{
    return "device://sim/agent/" + in_cCore;
}

// Joins the state numbers with blanks in the order given, so one comparison covers several
// breakpoints and a failure prints all their states. Expected texts are built from the State
// values in the same form. The pointers are dereferenced, so a deleted breakpoint must not be
// passed; deletedInsideTheConflictDialog handles its first one separately for that reason.
QString describeStates(const std::vector<Breakpoint*>& in_cBreakpoints)
{
    QStringList cStates;
    for (Breakpoint* pBreakpoint : in_cBreakpoints)
        cStates << QString::number(pBreakpoint->state());
    return cStates.join(' ');
}

} // namespace

// Qt Test runs the private slots in the order declared, calling init before and cleanup after each
// test, once per row where a function with the suffix _data supplies rows. The tests share the
// same pattern: put breakpoints in the list, queue an answer for an expected dialog, call
// applyBreakpoints, then compare the states in the list with what the core itself reports. The kit
// copy is made once, while services, symbols, list and agent are new for each row.
class TestBreakpointAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void conflicts_data();
    void conflicts();
    void dataSlotConflict();
    void conflictDialogOnlyForTheFailingCore_data();
    void conflictDialogOnlyForTheFailingCore();
    void notSettableYetIsTriedAgain();
    void unsetPending();
    void sourceLines_data();
    void sourceLines();
    void allChildrenFailing_data();
    void allChildrenFailing();
    void unsetDisabledOrError_data();
    void unsetDisabledOrError();
    void equalBreakpointsOneState_data();
    void equalBreakpointsOneState();
    void appliedBreakpointStopsTheCore();
    void resetTakesEverythingOff();
    void tracepointsStayOffTheDevice();
    void disconnectInsideTheConflictDialog();
    void deletedInsideTheConflictDialog_data();
    void deletedInsideTheConflictDialog();

private:
    bool attach(const std::string& in_cCore);
    template <typename F>
    F control(const char* in_pName);
    uint64_t lineAddress(int in_nLine, const std::string& in_cCore = "cpu0");
    AddressBreakpoint* addAddress(uint64_t in_nAddress, const std::string& in_cCore = "cpu0");
    SourceBreakpoint* addSource(int in_nLine, const std::string& in_cFile = s_pDemo);
    DataBreakpoint* addData(uint64_t in_nStart, const std::string& in_cCore = "cpu0");
    // The program breakpoints set on the core, ascending.
    QList<uint64_t> deviceBreakpoints(const std::string& in_cCore = "cpu0");
    QList<uint64_t> enabledAddresses();
    int coreState(const std::string& in_cCore);
    long calls(const char* in_pFunction);

    // Holds the kit copy and the registry file. The directory is removed when the test object is
    // destroyed, so it lasts for the whole run.
    QTemporaryDir m_cDir;
    QString m_cKit;
    QStringList m_cLines; // of demo.c
    // The breakpoints are given a pointer to this object. It is declared before the owning
    // pointers below and therefore destroyed after them.
    BreakpointIcons m_cIcons;
    // The four objects are declared in the order in which init creates them, with the services
    // first because the symbol manager and the agent receive a pointer to them. Destruction runs
    // in reverse, as in cleanup.
    std::unique_ptr<TestCoreServices> m_pServices;
    std::unique_ptr<SymbolManager> m_pSymbols;
    std::unique_ptr<BreakpointHandler> m_pList;
    std::unique_ptr<BreakpointAgent> m_pAgent;
};

void TestBreakpointAgent::initTestCase()
{
    // Redirects Qt's standard locations to test directories, so the run neither reads nor changes
    // the settings of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
    // Set before simdeploy runs and before init opens the kit, so whatever reads the variable
    // finds the registry in the temporary directory.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    m_cKit = m_cDir.path() + "/kit";
    // Works on a copy because a board is added to the kit below. The result must be above zero: a
    // copy of nothing would make the later steps fail in less obvious ways.
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    QVERIFY(QDir().mkpath(m_cKit + "/boards/agent"));
    // The slot counts in this board description decide when the tests meet a conflict: a third
    // program breakpoint or a second data breakpoint on one core is one too many. Changing either
    // number changes the expected states throughout the class.
    TestSupport::writeBytes(m_cKit + "/boards/agent/board.xml",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<board name=\"agent\" description=\"Two program slots, one data slot\" "
                            "type=\"sim-board\" reset=\"no\">\n"
                            "    <options supported=\"0\" defaults=\"0\"/>\n"
                            "    <core name=\"cpu0\" power=\"on\" control=\"yes\"/>\n"
                            "    <core name=\"cpu1\" power=\"on\" control=\"yes\"/>\n"
                            "    <breakpoints program=\"2\" data=\"1\"/>\n"
                            "</board>\n");
    for (const char* pCore : {"cpu0", "cpu1"})
        QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"),
                                      {"--boards", m_cKit + "/boards", m_cKit + "/demo/demo.elf",
                                       QString::fromStdString(coreUri(pCore))}),
                 0);
    m_cLines = QString::fromUtf8(TestSupport::readBytes(m_cKit + "/demo/demo.c")).split('\n');
}

// Builds a new set of objects for each row, so no breakpoint or recorded error is carried over
// from the one before. Just cpu0 is attached here; tests that need the second core attach it
// themselves.
void TestBreakpointAgent::init()
{
    m_pServices.reset(new TestCoreServices);
    m_pSymbols.reset(new SymbolManager(m_pServices.get()));
    m_pList.reset(new BreakpointHandler);
    m_pAgent.reset(new BreakpointAgent(nullptr, m_pServices.get()));
    m_pServices->setSymbolManager(m_pSymbols.get());
    m_pServices->setBreakpointManager(m_pList.get());
    m_pServices->setBreakpointIcons(&m_cIcons);
    connect(m_pList.get(), &BreakpointHandler::unsetBreakpoint, m_pAgent.get(), &BreakpointAgent::unsetWithChildren);
    QVERIFY(m_pServices->openKit(m_cKit));
    QVERIFY(attach("cpu0"));
}

// Runs after each row, also after a failed one. It first checks that nothing unexpected was
// recorded and no library address is still held, then destroys the objects.
void TestBreakpointAgent::cleanup()
{
    // The hook is static and outlives the agent, and one row of conflicts replaces it. It is
    // restored first because a failing QVERIFY below returns from this function, and the next test
    // would then run as if Control were held.
    BreakpointAgent::isControlHeld = [] { return false; };
    QVERIFY(m_pServices->unexpected.empty());
    auto pOutstanding = control<long (*)(const char*)>("sim_outstanding");
    QVERIFY(pOutstanding);
    // Asked while the agent and the symbol manager still exist, so an address one of them fetched
    // and did not free shows up here. The helpers of this class must free their own addresses for
    // the same reason.
    QCOMPARE(pOutstanding("address"), 0L);
    QCOMPARE(pOutstanding("address_list"), 0L);
    // The users go before what they use: the agent and the symbol manager were constructed with a
    // pointer to the services, which are therefore destroyed last.
    m_pAgent.reset();
    m_pList.reset();
    m_pSymbols.reset();
    m_pServices.reset();
}

// The symbol file is loaded only if the connection succeeded. The disconnect tests reconnect
// through m_pServices directly instead, which leaves out loading the symbols a second time.
bool TestBreakpointAgent::attach(const std::string& in_cCore)
{
    return m_pServices->attach(in_cCore, coreUri(in_cCore)) &&
           m_pSymbols->addSymbolFile(in_cCore, (m_cKit + "/demo/demo.elf").toStdString());
}

// Fetches a control function of the simulator library by name from the kit copy. F is the function
// pointer type; nothing here compares it with the real signature, so the caller has to state it
// exactly.
template <typename F>
F TestBreakpointAgent::control(const char* in_pName)
{
    return TestSupport::loadedFunction<F>(m_cKit + "/lib/libsimcd.so", in_pName);
}

// Asks the core's library for the single break address of a demo line. The result is all ones if
// the core has no function table or the look-up fails, a value that differs from a real code
// address of the demo. For a line with two addresses, such as 28, it gives one of them, which
// sourceLines expects to be the first child's.
uint64_t TestBreakpointAgent::lineAddress(int in_nLine, const std::string& in_cCore)
{
    CORE_DEBUG* pApi = m_pServices->table(in_cCore);
    const void* pAddress = nullptr;
    uint64_t nValue = ~0ull;
    if (pApi && pApi->cd_get_single_break_address_from_source_location(m_pServices->handle(in_cCore), s_pDemo,
                                                                        in_nLine, &pAddress) == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, nullptr);
        // The library hands out an address object that the caller has to free; without this call
        // the count checked in cleanup would not return to zero.
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

// The local object is just the pattern: it ends with this function, and the pointer returned is
// the list's own entry. Tests keep that pointer to watch the state, and it is valid as long as the
// entry stays in the list.
AddressBreakpoint* TestBreakpointAgent::addAddress(uint64_t in_nAddress, const std::string& in_cCore)
{
    AddressBreakpoint cBreakpoint(in_cCore, &m_cIcons);
    cBreakpoint.setAddress(in_nAddress);
    cBreakpoint.setAddressPadding(8);
    return static_cast<AddressBreakpoint*>(m_pList->addBreakpoint(&cBreakpoint, false));
}

SourceBreakpoint* TestBreakpointAgent::addSource(int in_nLine, const std::string& in_cFile)
{
    // The demo's source under its recorded path: the text comes from the copy beside the symbol file.
    SourceBreakpoint cBreakpoint(&m_cIcons, [this](SourceBreakpoint* in_pBreakpoint) {
        return m_cLines.value(in_pBreakpoint->lineNumber(false) - 1).trimmed().toStdString();
    });
    cBreakpoint.setLocation(in_cFile, in_nLine);
    return static_cast<SourceBreakpoint*>(m_pList->addBreakpoint(&cBreakpoint, false));
}

// The end is the start plus 3, so a range from 0x20000000 ends at 0x20000003 and one from
// 0x20000004 does not touch it. The two are different breakpoints and need a data slot each.
DataBreakpoint* TestBreakpointAgent::addData(uint64_t in_nStart, const std::string& in_cCore)
{
    DataBreakpoint cBreakpoint(in_cCore, &m_cIcons);
    cBreakpoint.setRange(in_nStart, in_nStart + 3);
    cBreakpoint.setAccess(false, true);
    return static_cast<DataBreakpoint*>(m_pList->addBreakpoint(&cBreakpoint, false));
}

QList<uint64_t> TestBreakpointAgent::deviceBreakpoints(const std::string& in_cCore)
{
    CORE_DEBUG* pApi = m_pServices->table(in_cCore);
    const Morvanth::Device::ProgramBreakpoint* pList = nullptr;
    uint32_t nCount = 0;
    QList<uint64_t> cAddresses;
    // A failed query returns one impossible address rather than an empty list. Otherwise a test
    // that expects no breakpoints would pass on a core that could not be asked.
    if (!pApi || pApi->cd_list_program_bps(m_pServices->handle(in_cCore), &pList, &nCount) != 0)
        return {~0ull};
    for (uint32_t n = 0; n < nCount; ++n) {
        uint64_t nValue = 0;
        pApi->cd_get_logical_address_value(pList[n].address, 0, &nValue, nullptr);
        cAddresses << nValue;
    }
    // The addresses in the list belong to the library, so their values are copied out before the
    // list is freed.
    pApi->cd_free_program_bp_list(pList);
    // Sorted so that the order in which the slots were filled does not matter in the comparison
    // with enabledAddresses.
    std::sort(cAddresses.begin(), cAddresses.end());
    return cAddresses;
}

// The addresses of the Enabled program breakpoints of the list and of its source breakpoints' children.
QList<uint64_t> TestBreakpointAgent::enabledAddresses()
{
    QList<uint64_t> cAddresses;
    // An address counts once even if a listed breakpoint and a source breakpoint's child share it,
    // because the device holds it once. The core is not looked at, so comparing the result with
    // one core's breakpoints requires that the Enabled ones all belong to that core.
    auto add = [&cAddresses](Breakpoint* in_pBreakpoint) {
        auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint);
        if (pAddress && pAddress->state() == State::Enabled && !cAddresses.contains(pAddress->address()))
            cAddresses << pAddress->address();
    };
    for (int i = 0; i < m_pList->size(); ++i) {
        add(m_pList->at(i));
        if (auto pSource = qobject_cast<SourceBreakpoint*>(m_pList->at(i)))
            for (int j = 0; j < pSource->size(); ++j)
                add(pSource->at(j));
    }
    std::sort(cAddresses.begin(), cAddresses.end());
    return cAddresses;
}

// The result stays -1 if the library writes no state. The function table is used without a check,
// so the core must be attached.
int TestBreakpointAgent::coreState(const std::string& in_cCore)
{
    int nState = -1;
    m_pServices->table(in_cCore)->cd_get_core_state(m_pServices->handle(in_cCore), &nState);
    return nState;
}

// The count keeps running, so tests take it before the step they examine and compare the
// difference or an unchanged value afterwards.
long TestBreakpointAgent::calls(const char* in_pFunction)
{
    return control<long (*)(const char*)>("sim_call_count")(in_pFunction);
}

// Three program breakpoints on cpu0 with two slots, cpu1 attached too: the third is Insufficient and the
// conflict dialog for program breakpoints opens for cpu0 only. Each row answers it.
void TestBreakpointAgent::conflicts_data()
{
    QTest::addColumn<QString>("answer");   // cancel, breakpoints, reset, control
    QTest::addColumn<QString>("states");   // of A, B, C
    QTest::addColumn<int>("clearCalls");   // cd_remove_all_program_bps

    // The rows carry the states as text in the form of describeStates, built from the enumeration
    // so that they do not depend on its numbers.
    const QString cEnabled = QString::number(State::Enabled);
    const QString cDisabled = QString::number(State::Disabled);
    QTest::newRow("cancel: the third is Disabled") << "cancel" << cEnabled + ' ' + cEnabled + ' ' + cDisabled << 0;
    QTest::newRow("breakpoints: C instead of A")
        << "breakpoints" << cDisabled + ' ' + cEnabled + ' ' + cEnabled << 0;
    // Differs from the row before only in the clear count: the agent empties the core with one
    // library call and then sets B and C, so the end states are the same.
    QTest::newRow("reset, then C instead of A") << "reset" << cDisabled + ' ' + cEnabled + ' ' + cEnabled << 1;
    QTest::newRow("Control held: no dialog, the third is Disabled")
        << "control" << cEnabled + ' ' + cEnabled + ' ' + cDisabled << 0;
}

void TestBreakpointAgent::conflicts()
{
    QFETCH(QString, answer);
    QFETCH(QString, states);
    QFETCH(int, clearCalls);

    // cpu1 gets no breakpoints. It is attached to show that a conflict on cpu0 leaves it alone,
    // which the check of its empty device list confirms below.
    QVERIFY(attach("cpu1"));
    AddressBreakpoint* pA = addAddress(lineAddress(s_nRoundLine));
    AddressBreakpoint* pB = addAddress(lineAddress(s_nRoundsLine));
    AddressBreakpoint* pC = addAddress(lineAddress(s_nLastLine));
    const long nClears = calls("cd_remove_all_program_bps");
    QString cListed;
    QString cDuring;
    // Runs inside the dialog's own event loop, while applyBreakpoints has not yet returned. A
    // failing QVERIFY in here leaves just this function object, not the test.
    auto choose = [&](QWidget* in_pDialog) {
        auto pDialog = qobject_cast<ResolveBreakpointsDialog*>(in_pDialog);
        QVERIFY(pDialog);
        // Taken while the dialog is open, because Insufficient is a passing state: once the dialog
        // is answered, the third breakpoint is Disabled or Enabled.
        cDuring = describeStates({pA, pB, pC});
        auto pTree = pDialog->findChild<QTreeWidget*>("treeWidget_breakpoints");
        for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
            // Each entry carries its breakpoint as an untyped pointer under the user role.
            // Comparing pointers identifies A, B and C without relying on the displayed text.
            auto pBreakpoint = static_cast<Breakpoint*>((*it)->data(0, Qt::UserRole).value<void*>());
            cListed += (cListed.isEmpty() ? "" : " ") + QString(pBreakpoint == pA ? "A" : pBreakpoint == pB ? "B" : "C");
            if (pBreakpoint == pA)
                (*it)->setCheckState(0, Qt::Unchecked);
        }
        // A is unchecked in the cancel row as well, so that row also shows that rejecting the
        // dialog discards the choice: A stays Enabled. In the accepted rows, three entries less A
        // leave two, which fit the two slots.
        pDialog->findChild<QRadioButton*>(answer == "reset" ? "radioButton_reset" : "radioButton_breakpoints")
            ->setChecked(true);
        if (answer == "cancel")
            pDialog->reject();
        else
            pDialog->accept();
    };
    // The answer has to be queued before applyBreakpoints, which does not return while a dialog is
    // open. With Control held nothing is queued.
    TestSupport::DialogAnswerer cDialogs;
    if (answer == "control")
        BreakpointAgent::isControlHeld = [] { return true; };
    else
        cDialogs.run(choose).withText("cpu0: Resolve Program Breakpoint Conflict(s)");

    m_pAgent->applyBreakpoints();
    QVERIFY(cDialogs.wait());

    if (answer != "control") {
        QCOMPARE(cDuring, QStringLiteral("%1 %1 %2").arg(State::Enabled).arg(State::Insufficient));
        QCOMPARE(cListed, QString("A B C"));
    }
    QCOMPARE(describeStates({pA, pB, pC}), states);
    // The list and the core must agree: a state of Enabled without a breakpoint on the device, or
    // the reverse, fails here.
    QCOMPARE(deviceBreakpoints(), enabledAddresses());
    QCOMPARE(deviceBreakpoints("cpu1"), QList<uint64_t>());
    QCOMPARE(calls("cd_remove_all_program_bps") - nClears, long(clearCalls));
    // The application also fills in the function name, and it is there in the rows where A ends up
    // Disabled too.
    QCOMPARE(pA->symbol(), std::string("main"));
}

// Two data breakpoints compete for one slot. The first added gets it, and rejecting the dialog
// disables the second. After the first is unset, the second fits.
void TestBreakpointAgent::dataSlotConflict()
{
    DataBreakpoint* pFirst = addData(0x20000000);
    DataBreakpoint* pSecond = addData(0x20000004);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject().withText("cpu0: Resolve Data Breakpoint Conflict(s)");
    m_pAgent->applyBreakpoints();
    QVERIFY(cDialogs.wait());
    QCOMPARE(pFirst->state(), int(State::Enabled));
    QCOMPARE(pSecond->state(), int(State::Disabled));

    QVERIFY(m_pAgent->unsetWithChildren(pFirst));
    QCOMPARE(pFirst->state(), int(State::Disabled));
    // The rejected dialog left this breakpoint Disabled, so it has to be enabled again before the
    // next application can set it.
    QVERIFY(pSecond->setEnabled(true));
    m_pAgent->applyBreakpoints(); // the slot is free again: no dialog
    QCOMPARE(pSecond->state(), int(State::Enabled));
}

// Both cores attached, one core short of slots: only that core's dialog opens, listing its breakpoints.
void TestBreakpointAgent::conflictDialogOnlyForTheFailingCore_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<bool>("data");
    QTest::newRow("program slots of cpu1") << "cpu1" << false;
    QTest::newRow("data slots of cpu1") << "cpu1" << true;
    QTest::newRow("program slots of cpu0") << "cpu0" << false;
}

void TestBreakpointAgent::conflictDialogOnlyForTheFailingCore()
{
    QFETCH(QString, core);
    QFETCH(bool, data);
    QVERIFY(attach("cpu1"));
    const std::string cCore = core.toStdString();
    QList<Breakpoint*> cOwn;
    if (data) {
        cOwn << addData(0x20000000, cCore) << addData(0x20000004, cCore);
    } else {
        for (int nLine : {s_nRoundLine, s_nRoundsLine, s_nLastLine})
            cOwn << addAddress(lineAddress(nLine, cCore), cCore);
    }
    // One breakpoint on the other core, set without a conflict.
    const std::string cOther = cCore == "cpu0" ? "cpu1" : "cpu0";
    // The cast gives both branches a common type, since pointers to the two breakpoint classes do
    // not convert to each other.
    Breakpoint* pOther = data ? static_cast<Breakpoint*>(addData(0x20000010, cOther))
                              : addAddress(lineAddress(s_nRoundLine, cOther), cOther);
    // Stays -1 if no dialog appears, which sets that case apart from a dialog that lists none of
    // the expected breakpoints.
    int nListed = -1;
    const QString cTitle = core + (data ? ": Resolve Data Breakpoint Conflict(s)"
                                        : ": Resolve Program Breakpoint Conflict(s)");
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        nListed = 0;
        for (QTreeWidgetItemIterator it(in_pDialog->findChild<QTreeWidget*>("treeWidget_breakpoints")); *it; ++it)
            nListed += cOwn.contains(static_cast<Breakpoint*>((*it)->data(0, Qt::UserRole).value<void*>()));
        static_cast<QDialog*>(in_pDialog)->reject();
    }).withText(cTitle);
    m_pAgent->applyBreakpoints();
    QVERIFY(cDialogs.wait());
    // Both cores were handled in one application, so a second dialog for the core without a
    // conflict would be counted here.
    QCOMPARE(cDialogs.seen().size(), 1);
    QCOMPARE(nListed, cOwn.size());
    QCOMPARE(pOther->state(), int(State::Enabled));
    // The breakpoints are set in the order added, so the last one is the one without a slot.
    QCOMPARE(cOwn.last()->state(), int(State::Disabled));
}

// 55: the breakpoint waits (Pending, reported) and is set at the next application.
void TestBreakpointAgent::notSettableYetIsTriedAgain()
{
    auto pRefuse = control<int (*)(void*, int, int)>("sim_refuse_breakpoints");
    QVERIFY(pRefuse);
    // The arguments are the core, the result to return and how often. With 1, a single setting is
    // refused and the next application succeeds. allChildrenFailing passes 0, which keeps the
    // refusal in force until it is lifted.
    QCOMPARE(pRefuse(m_pServices->handle("cpu0"), 55, 1), 0);
    AddressBreakpoint* pBreakpoint = addAddress(lineAddress(s_nRoundsLine));
    m_pAgent->applyBreakpoints(); // no dialog: 55 counts as success
    QCOMPARE(pBreakpoint->state(), int(State::Pending));
    QCOMPARE(pBreakpoint->stateText(), QString("Pending Breakpoint"));
    // Being refused for now opens no dialog but is still reported once, with the agent method and
    // the library function named in the system information.
    QCOMPARE(m_pServices->errorTexts.size(), size_t(1));
    QVERIFY(QString::fromStdString(m_pServices->systemInfo.back())
                .contains("BreakpointAgent::setAddressBreakpoint() - cd_set_program_bp()"));
    QVERIFY(QString::fromStdString(m_pServices->systemInfo.back()).contains("not known yet"));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
    m_pAgent->applyBreakpoints();
    QCOMPARE(pBreakpoint->state(), int(State::Enabled));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>{pBreakpoint->address()});
}

// A breakpoint the device refused for now was never placed: unsetting it disables it without a library call.
void TestBreakpointAgent::unsetPending()
{
    auto pRefuse = control<int (*)(void*, int, int)>("sim_refuse_breakpoints");
    QVERIFY(pRefuse);
    QCOMPARE(pRefuse(m_pServices->handle("cpu0"), 55, 1), 0);
    AddressBreakpoint* pBreakpoint = addAddress(lineAddress(s_nRoundsLine));
    m_pAgent->applyBreakpoints();
    QCOMPARE(pBreakpoint->state(), int(State::Pending));
    const long nRemoves = calls("cd_remove_program_bp");
    // Returns true although the device is not involved, because the state changes from Pending to
    // Disabled. For a breakpoint that is already Disabled or in Error the result is false, see
    // unsetDisabledOrError.
    QVERIFY(m_pAgent->unsetWithChildren(pBreakpoint));
    QCOMPARE(pBreakpoint->state(), int(State::Disabled));
    QCOMPARE(calls("cd_remove_program_bp"), nRemoves);
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
}

void TestBreakpointAgent::sourceLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("actual");     // the line with code
    QTest::addColumn<QList<int>>("childLines"); // lines whose first address each child is at (-1: a second address)
    QTest::addColumn<QString>("text");

    // The text consists of the function name, an exclamation mark, the file name with the line
    // actually used, and the trimmed source line indented by four blanks. Where no code was found
    // the function name is empty and the text starts with the exclamation mark.
    QTest::newRow("line with code") << s_pDemo << s_nRoundsLine << int(State::Enabled) << s_nRoundsLine
                                    << QList<int>{s_nRoundsLine} << "main!demo.c[30]\n    rounds = round;";
    QTest::newRow("line without code: the next with code") << s_pDemo << 20 << int(State::Enabled) << 22
                                                           << QList<int>{22} << "outer!demo.c[22]\n    return middle(n);";
    QTest::newRow("address shared with the next line dropped")
        << s_pDemo << 27 << int(State::Enabled) << 28 << QList<int>{28, -1}
        << "main!demo.c[28]\n    for (int round = 0; round < ROUNDS; round++) {";
    // A waiting breakpoint keeps the line it was given and has no children, so it can be resolved
    // again at a later application.
    QTest::newRow("no code within ten lines: waits") << s_pDemo << 1 << int(State::Pending) << 1 << QList<int>{}
                                                     << "!demo.c[1]\n    /* The demo program of the simulated "
                                                        "cores: main counts rounds of a call chain three deep,";
    QTest::newRow("unknown file: waits") << "/src/demo/other.c" << 5 << int(State::Pending) << 5 << QList<int>{}
                                         << "!other.c[5]\n    int rounds;";
}

void TestBreakpointAgent::sourceLines()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(int, state);
    QFETCH(int, actual);
    QFETCH(QList<int>, childLines);
    QFETCH(QString, text);

    SourceBreakpoint* pSource = addSource(line, file.toStdString());
    m_pAgent->applyBreakpoints();
    QCOMPARE(pSource->state(), state);
    QCOMPARE(pSource->lineNumber(false), actual);
    QCOMPARE(pSource->toString(), text);
    QCOMPARE(pSource->size(), childLines.size());
    for (int i = 0; i < childLines.size(); ++i) {
        auto pChild = qobject_cast<AddressBreakpoint*>(pSource->at(i));
        QCOMPARE(pChild->state(), int(State::Enabled));
        QCOMPARE(pChild->coreName(), std::string("cpu0"));
        QCOMPARE(pChild->symbol(), pSource->functionName());
        QCOMPARE(pChild->addressPadding(), 8);
        // For a second address of the same line there is no look-up to compare with, so its row
        // entry is -1 and the address is checked only through the device list below.
        if (childLines[i] > 0)
            QCOMPARE(pChild->address(), lineAddress(childLines[i]));
    }
    QCOMPARE(deviceBreakpoints(), enabledAddresses());
    // A source breakpoint that finds no code waits silently, unlike an address the device refuses
    // for now, which is reported.
    QVERIFY(m_pServices->errorTexts.empty());
}

void TestBreakpointAgent::allChildrenFailing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The library's own last-error text.
    QTest::newRow("invalid parameter") << 12 << "Error: cd_set_program_bp: refused by the session (result 12)";
    QTest::newRow("no loader entry")
        << 88 << "Error: cd_set_program_bp: no entry for that address in the loader's look-up table";
}

// Line 28 resolves to two addresses; both settings fail.
void TestBreakpointAgent::allChildrenFailing()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    auto pRefuse = control<int (*)(void*, int, int)>("sim_refuse_breakpoints");
    QCOMPARE(pRefuse(m_pServices->handle("cpu0"), code, 0), 0);
    SourceBreakpoint* pSource = addSource(28);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject().withText("Program Breakpoint");
    m_pAgent->applyBreakpoints();
    QVERIFY(cDialogs.wait());
    // Lifted before the comparisons, since a failing one returns at once and would leave the
    // refusal in place.
    QCOMPARE(pRefuse(m_pServices->handle("cpu0"), 0, 0), 0);

    // The source breakpoint and its children part ways here: with the dialog rejected the parent
    // is Disabled, while each child keeps its Error and the library's text for it.
    QCOMPARE(pSource->state(), int(State::Disabled));
    QCOMPARE(pSource->size(), 2);
    for (int i = 0; i < pSource->size(); ++i) {
        QCOMPARE(pSource->at(i)->state(), int(State::Error));
        QCOMPARE(pSource->at(i)->stateText(), text);
    }
    QCOMPARE(m_pServices->errorTexts.size(), size_t(2));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
}

void TestBreakpointAgent::unsetDisabledOrError_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<int>("state");
    QTest::newRow("address Disabled") << false << int(State::Disabled);
    QTest::newRow("address Error") << false << int(State::Error);
    QTest::newRow("source Disabled") << true << int(State::Disabled);
    QTest::newRow("source Error") << true << int(State::Error);
}

void TestBreakpointAgent::unsetDisabledOrError()
{
    QFETCH(bool, source);
    QFETCH(int, state);

    Breakpoint* pBreakpoint = source ? static_cast<Breakpoint*>(addSource(s_nRoundsLine))
                                     : addAddress(lineAddress(s_nRoundsLine));
    m_pAgent->applyBreakpoints();
    QCOMPARE(pBreakpoint->state(), int(State::Enabled));
    // A source breakpoint's children are in the same state (as propagation leaves them).
    auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint);
    // The states are written straight into the objects, so the core still holds the address. A
    // removal would therefore be possible, and the unchanged call count shows that the agent goes
    // by the state. For an address breakpoint pSource is null and the loop does not run.
    for (int i = 0; pSource && i < pSource->size(); ++i)
        pSource->at(i)->setState(state);
    pBreakpoint->setState(state);
    pBreakpoint->setErrorText("kept");
    const long nRemoves = calls("cd_remove_program_bp");
    // False means there was nothing to unset. The state and the error text must survive the
    // attempt, so that the reason for a failure stays visible.
    QVERIFY(!m_pAgent->unsetWithChildren(pBreakpoint));
    QCOMPARE(pBreakpoint->state(), state);
    QCOMPARE(calls("cd_remove_program_bp"), nRemoves);
    if (state == State::Error)
        QCOMPARE(pBreakpoint->stateText(), QString("Error: kept"));
}

void TestBreakpointAgent::equalBreakpointsOneState_data()
{
    QTest::addColumn<bool>("viaChild"); // set through the source breakpoint's child, else the listed one
    QTest::newRow("the listed one set") << false;
    QTest::newRow("the child set") << true;
}

// An address breakpoint and a source breakpoint on the same line: the source breakpoint's child equals it.
void TestBreakpointAgent::equalBreakpointsOneState()
{
    QFETCH(bool, viaChild);

    AddressBreakpoint* pAddress = addAddress(lineAddress(s_nRoundsLine));
    SourceBreakpoint* pSource = addSource(s_nRoundsLine);
    m_pAgent->applyBreakpoints();
    QCOMPARE(pSource->size(), 1);
    Breakpoint* pChild = pSource->at(0);
    QVERIFY(pChild->isEqual(pAddress));
    QCOMPARE(describeStates({pAddress, pChild, pSource}), QStringLiteral("%1 %1 %1").arg(State::Enabled));

    // Unsetting either of the two equal breakpoints has to reach the other and the source
    // breakpoint above the child, as they share one address on the device.
    QVERIFY(m_pAgent->unsetWithChildren(viaChild ? pChild : static_cast<Breakpoint*>(pAddress)));
    QCOMPARE(describeStates({pAddress, pChild, pSource}), QStringLiteral("%1 %1 %1").arg(State::Disabled));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());

    // Requested again: the listed equal one (the child, looked up deep) is set, the other follows.
    AddressBreakpoint cLike("cpu0", &m_cIcons);
    // This object just describes what is wanted and is not put in the list. The agent finds an
    // equal breakpoint and sets that one, so the list keeps its size.
    cLike.setAddress(pAddress->address());
    if (viaChild)
        pAddress->setState(State::Error); // not equal in state: the look-up finds the listed one first
    const int nSize = m_pList->size();
    QVERIFY(m_pAgent->requestBreakpoint(&cLike, true));
    QCOMPARE(m_pList->size(), nSize);
    QCOMPARE(pAddress->state(), int(State::Enabled));
    QCOMPARE(pChild->state(), int(State::Enabled));
    QCOMPARE(pSource->state(), int(State::Enabled));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>{pAddress->address()});
}

void TestBreakpointAgent::appliedBreakpointStopsTheCore()
{
    SourceBreakpoint* pSource = addSource(s_nLastLine);
    m_pAgent->applyBreakpoints();
    QCOMPARE(pSource->state(), int(State::Enabled));
    QCOMPARE(m_pServices->table("cpu0")->cd_run(m_pServices->handle("cpu0")), 0);
    // The core runs on its own after cd_run returns, so the state is polled until it matches or
    // the time limit of the macro ends.
    QTRY_COMPARE(coreState("cpu0"), 3); // at a program breakpoint
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    const void* pPc = nullptr;
    uint64_t nPc = 0;
    QCOMPARE(pApi->cd_get_program_location(m_pServices->handle("cpu0"), &pPc), 0);
    pApi->cd_get_logical_address_value(pPc, 0, &nPc, nullptr);
    pApi->cd_free_logical_address(pPc);
    // The core stops at the address itself, so the program location equals that of the source
    // breakpoint's only child.
    QCOMPARE(nPc, qobject_cast<AddressBreakpoint*>(pSource->at(0))->address());
}

void TestBreakpointAgent::resetTakesEverythingOff()
{
    AddressBreakpoint* pAddress = addAddress(lineAddress(s_nRoundLine));
    SourceBreakpoint* pSource = addSource(s_nRoundsLine);
    DataBreakpoint* pData = addData(0x20000000);
    m_pAgent->applyBreakpoints();
    QCOMPARE(describeStates({pAddress, pSource, pData}), QStringLiteral("%1 %1 %1").arg(State::Enabled));
    // One address for the address breakpoint and one for the source breakpoint's child. The data
    // breakpoint is not in this list and is checked separately after the reset.
    QCOMPARE(deviceBreakpoints().size(), 2);

    m_pAgent->resetBreakpoints();
    QCOMPARE(describeStates({pAddress, pSource, pData}), QStringLiteral("%1 %1 %1").arg(State::Pending));
    // The children are results of resolving the line, so the reset drops them, and the next
    // application creates them anew.
    QCOMPARE(pSource->size(), 0);
    QVERIFY(pAddress->symbol().empty());
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
    const Morvanth::Device::DataBreakpointRange* pRanges = nullptr;
    // Starts at a value other than zero, so the check below passes only if the library wrote the
    // count.
    uint32_t nRanges = 99;
    QCOMPARE(m_pServices->table("cpu0")->cd_list_data_bps(m_pServices->handle("cpu0"), &pRanges, &nRanges), 0);
    QCOMPARE(nRanges, 0u);
    m_pServices->table("cpu0")->cd_free_data_bp_list(pRanges);

    m_pAgent->applyBreakpoints();
    QCOMPARE(describeStates({pAddress, pSource, pData}), QStringLiteral("%1 %1 %1").arg(State::Enabled));
    QCOMPARE(deviceBreakpoints(), enabledAddresses());
}

// Tracepoints take no hardware slot: they are Enabled without a library call.
void TestBreakpointAgent::tracepointsStayOffTheDevice()
{
    AddressTracepoint cTrace(1, "cpu0", &m_cIcons);
    cTrace.setAddress(lineAddress(s_nRoundLine));
    Breakpoint* pTrace = m_pList->addBreakpoint(&cTrace, false);
    SourceTracepoint cSourceTrace(0, &m_cIcons, [](SourceBreakpoint*) { return std::string(); });
    cSourceTrace.setLocation(s_pDemo, s_nRoundsLine);
    auto pSourceTrace = static_cast<SourceBreakpoint*>(m_pList->addBreakpoint(&cSourceTrace, false));
    // Taken before the application, so that the comparison at the end shows no setting was
    // attempted, not merely that none remained on the device.
    const long nSets = calls("cd_set_program_bp");
    m_pAgent->applyBreakpoints();
    QCOMPARE(describeStates({pTrace, pSourceTrace}), QStringLiteral("%1 %1").arg(State::Enabled));
    QCOMPARE(pSourceTrace->size(), 1);
    // The child of a source tracepoint takes over the trace resource instead of a program slot,
    // which is what keeps it away from the library.
    QCOMPARE(pSourceTrace->at(0)->resourceType(), int(Breakpoint::ResourceType::TraceEnd));
    QCOMPARE(pSourceTrace->at(0)->state(), int(State::Enabled));
    QCOMPARE(calls("cd_set_program_bp"), nSets);
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
}

// The device goes away while the conflict dialog runs: the engine resets the breakpoints and the core is
// detached inside the dialog's loop. The reset is carried out once the application ends, so the next
// connection sets the breakpoints again.
void TestBreakpointAgent::disconnectInsideTheConflictDialog()
{
    AddressBreakpoint* pA = addAddress(lineAddress(s_nRoundsLine));
    AddressBreakpoint* pB = addAddress(lineAddress(s_nLastLine));
    AddressBreakpoint* pC = addAddress(lineAddress(s_nSleepLine));
    {
        // The inner block ends the answerer before the second application, which has to run
        // without a dialog.
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.run([this](QWidget* in_pDialog) {
            // Called while applyBreakpoints is still waiting for the dialog, so the agent is
            // entered a second time. The reset comes before the detach, while the core is still
            // connected.
            m_pAgent->resetBreakpoints();
            m_pServices->detach("cpu0");
            static_cast<QDialog*>(in_pDialog)->accept();
        });
        m_pAgent->applyBreakpoints();
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(describeStates({pA, pB, pC}), QStringLiteral("%1 %1 %1").arg(State::Pending));
    QVERIFY(pA->symbol().empty());

    QVERIFY(m_pServices->attach("cpu0", coreUri("cpu0")));
    QCOMPARE(deviceBreakpoints(), QList<uint64_t>());
    // Two breakpoints remain for two slots, so the application after the reconnection meets no
    // conflict.
    QVERIFY(m_pList->removeBreakpoint(pC));
    m_pAgent->applyBreakpoints();
    QCOMPARE(describeStates({pA, pB}), QStringLiteral("%1 %1").arg(State::Enabled));
    QCOMPARE(deviceBreakpoints(), enabledAddresses());
    // Running the core shows that the breakpoints set after the reconnection really stop it,
    // beyond being listed.
    QCOMPARE(m_pServices->table("cpu0")->cd_run(m_pServices->handle("cpu0")), 0);
    QTRY_COMPARE(coreState("cpu0"), 3);
}

void TestBreakpointAgent::deletedInsideTheConflictDialog_data()
{
    QTest::addColumn<bool>("source");     // the first breakpoint: a source line of two addresses, or an address
    QTest::addColumn<bool>("disconnect"); // inside the dialog: a disconnect, or the user deletes the first
    QTest::addColumn<QString>("states");  // of the three afterwards, - for a deleted one

    const QString cEnabled = QString::number(State::Enabled);
    const QString cPending = QString::number(State::Pending);
    const QString cDisabled = QString::number(State::Disabled);
    QTest::newRow("address deleted: the third takes its slot")
        << false << false << "- " + cEnabled + ' ' + cEnabled;
    QTest::newRow("source deleted with its addresses: both take their slots")
        << true << false << "- " + cEnabled + ' ' + cEnabled;
    // The reset waits for the dialog: the unchecked first is taken off, the others wait for the device.
    QTest::newRow("disconnect") << false << true << cDisabled + ' ' + cPending + ' ' + cPending;
    QTest::newRow("disconnect, source first") << true << true << cDisabled + ' ' + cPending + ' ' + cPending;
}

// The first breakpoint is unchecked in the conflict dialog, so it would be taken off the device; inside the
// dialog's loop the user deletes it, or the device goes away. The agent carries out the rest.
void TestBreakpointAgent::deletedInsideTheConflictDialog()
{
    QFETCH(bool, source);
    QFETCH(bool, disconnect);
    QFETCH(QString, states);

    // The pointer becomes null when the breakpoint is destroyed, so the end of the test can tell a
    // deleted breakpoint from a surviving one without touching freed memory.
    QPointer<Breakpoint> pFirst = source ? static_cast<Breakpoint*>(addSource(28))
                                         : addAddress(lineAddress(s_nRoundsLine));
    AddressBreakpoint* pSecond = addAddress(lineAddress(s_nLastLine));
    AddressBreakpoint* pThird = addAddress(lineAddress(s_nSleepLine));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        auto pTree = in_pDialog->findChild<QTreeWidget*>("treeWidget_breakpoints");
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).value<void*>() == pFirst.data())
                (*it)->setCheckState(0, Qt::Unchecked);
        if (disconnect) {
            m_pAgent->resetBreakpoints();
            m_pServices->detach("cpu0");
        } else {
            // Destroys the breakpoint while the agent is still inside applyBreakpoints and the
            // dialog lists it as unchecked. After the dialog closes, the agent must not use its
            // pointer to it.
            QVERIFY(m_pList->removeBreakpoint(pFirst));
        }
        static_cast<QDialog*>(in_pDialog)->accept();
    }).withText("cpu0: Resolve Program Breakpoint Conflict(s)");
    m_pAgent->applyBreakpoints();
    QVERIFY(cDialogs.wait());

    const QString cFirst = pFirst ? QString::number(pFirst->state()) : QString("-");
    QCOMPARE(cFirst + ' ' + describeStates({pSecond, pThird}), states);
    // Without a connection deviceBreakpoints would return its failure value. After the
    // reconnection both sides are empty, as none of the three is Enabled.
    if (disconnect)
        QVERIFY(m_pServices->attach("cpu0", coreUri("cpu0")));
    QCOMPARE(deviceBreakpoints(), enabledAddresses());
}

// Supplies main with an application object, which the dialogs need. The generated file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBreakpointAgent)
#include "tst_breakpointagent.moc"
