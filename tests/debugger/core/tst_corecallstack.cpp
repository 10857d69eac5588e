// The call stack view on the debug engine of a copy of the demo kit: the demo program stopped three calls
// deep on the dual board, and a generated chain of twelve frames on a board with 64-bit program addresses.

// The assembler first: Qt's emit macro would hide its member of that name.
#include "ShippedKit.h"
#include "Assembler.h"

#include "DialogAnswerer.h"
#include "PaintCounter.h"
#include "ViewFixture.h"

#include "debugger/core/CoreCallstack.h"
#include "debugger/core/TableWidget.h"
#include "debugger/engine/CoreState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThread>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::ViewFixture;

namespace {

// With main this gives 12 frames: more than the 10 the view asks for at first, so its last row
// offers more, and fewer than the 20 it asks for next, so the second unwind reaches main.
const int s_nChain = 11; // functions below main

// A board like the dual one with one core whose program addresses have 8 bytes.
const char* const s_pWideBoard = R"(<?xml version="1.0" encoding="UTF-8"?>
<board name="wide" description="One core with 64-bit program addresses" type="sim-board" reset="yes">
    <options supported="0" defaults="0"/>
    <core name="cpu0" power="on" control="yes"/>
    <space name="program" addressSize="8" byteOrder="0">
        <region name="flash" first="0x00000000" last="0x0000ffff" readOnly="yes"/>
    </space>
    <space name="data" addressSize="4" byteOrder="0">
        <region name="ram" first="0x20000000" last="0x2000ffff" readOnly="no"/>
    </space>
</board>
)";

// main calls f1, f1 calls f2 and so on; the last spins.
std::string chainSource()
{
    std::string cText = ".compdir \"/src/chain\"\n.unit \"/src/chain/chain.c\"\n.text\n.global main\n.entry main\n"
                        "main: .func main, 1\n.line 2\ncall f1\n.line 3\nb main\n.endfunc\n";
    for (int i = 1; i <= s_nChain; ++i) {
        const std::string cName = "f" + std::to_string(i);
        const int nLine = 10 * i;
        cText += cName + ": .func " + cName + ", " + std::to_string(nLine) + "\n.line " + std::to_string(nLine + 1)
                 + "\n";
        // Functions 1 to 10 call the next one and return on the following line. Function 11
        // branches to itself, so whenever the core is paused after the calls, the whole chain is
        // still on the stack.
        cText += i < s_nChain ? "call f" + std::to_string(i + 1) + "\n.line " + std::to_string(nLine + 2) + "\nret\n"
                              : "spin: b spin\n";
        cText += ".endfunc\n";
    }
    return cText;
}

// Handed to the fixture's set-up as a callback that gets the kit folder. It returns false if the
// folder cannot be made, the file cannot be opened or nothing is written, so a missing board does
// not go unnoticed.
bool writeWideBoard(const QString& in_cKit)
{
    const QString cFolder = in_cKit + QStringLiteral("/boards/wide");
    QFile cFile(cFolder + QStringLiteral("/board.xml"));
    return QDir().mkpath(cFolder) && cFile.open(QIODevice::WriteOnly) && cFile.write(s_pWideBoard) > 0;
}

} // namespace

// Each test starts from a fresh fixture with the view on screen, calls stopInInner or stopChain to
// get a paused core and a filled table, then drives the view's slots directly. Results are read
// from three places: the table's items, the engine's state and the fixture's log of requests.
// Tests that care about reads from the debug library compare its call counts as well.
class TestCoreCallstack : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void demoStack();
    void chainRowTexts_data();
    void chainRowTexts();
    void moreFrames();
    void runningNote();
    void currentFrameIcons();
    void failedFrameLeavesAGap();
    void menuRequests();
    void copyRows();
    void unwoundOnceWhenShownAgain();
    void staleStackUnwoundAgain();
    void equalRowsKept();

private:
    void stopInInner();
    void stopChain(bool in_bSymbols);
    QStringList rowTexts() const;
    QDockWidget* dock() const { return qobject_cast<QDockWidget*>(m_pView->parentWidget()); }
    TableWidget* table() const { return m_pView->table(); }
    QStringList tableState() const;
    // The count is kept by the simulator, so it shows which calls really reach the library,
    // whoever makes them. Tests compare two counts taken at different times and never rely on an
    // absolute number.
    long calls(const char* in_pFunction) const
    {
        return m_pFixture->cd<long (*)(const char*)>("sim_call_count")(in_pFunction);
    }
    int frameOfRow(int in_nRow) const { return table()->item(in_nRow, 0)->data(Qt::UserRole + 1).toInt(); }

    // Owns the engine and the window that the tests work on; m_pView is only borrowed from it.
    std::unique_ptr<ViewFixture> m_pFixture;
    CoreCallstack* m_pView = nullptr;
    // This and m_pHandle are filled by stopInInner and stopChain, so a test can use them only
    // after one of the two. They let a test run and pause the core behind the engine's back.
    CORE_DEBUG* m_pApi = nullptr;
    void* m_pHandle = nullptr;
};

// Qt Test calls this before each test function and again for each data row, so no stop, switch or
// injected failure carries over from one to the next.
void TestCoreCallstack::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM), writeWideBoard));
    m_pView = m_pFixture->view<CoreCallstack>(QStringLiteral("Docks.Stack"));
    QVERIFY(m_pView);
    // The view does not read the stack while it is hidden, so every test that expects rows depends
    // on this.
    QVERIFY(dock()->isVisible());
}

void TestCoreCallstack::cleanup()
{
    // The view goes away with the fixture, so the borrowed pointer is dropped first.
    m_pView = nullptr;
    m_pFixture.reset();
}

QStringList TestCoreCallstack::rowTexts() const
{
    QStringList cTexts;
    for (int i = 0; i < table()->rowCount(); ++i)
        cTexts << table()->item(i, 0)->text();
    return cTexts;
}

// Connected to the dual board with the demo's symbols on cpu0, stopped in inner at line 11.
void TestCoreCallstack::stopInInner()
{
    QVERIFY(m_pFixture->connectDemo());
    QVERIFY(m_pFixture->engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    QVERIFY(m_pFixture->runToLine(11));
    // Fills the table now instead of waiting for the view's own turn. The flags mean not high
    // priority and refreshing; moreFrames shows that the view declines an update with either one
    // the other way round.
    m_pView->updateData(nullptr, false, true);
}

// The chain deployed onto the wide board, run and paused in its spinning last function.
void TestCoreCallstack::stopChain(bool in_bSymbols)
{
    ViewFixture& f = *m_pFixture;
    Sim::Assembler cAssembler;
    cAssembler.addSource("chain.s", chainSource());
    Sim::SymbolFile cFile;
    QVERIFY2(cAssembler.assemble(cFile), cAssembler.errors().empty() ? "" : cAssembler.errors().front().c_str());
    const QString cElf = f.kitFolder + QStringLiteral("/chain.elf");
    QVERIFY(cFile.save(cElf.toStdString()));
    // The program is put on the board by the separate deploy tool, which must exit with 0 before
    // the views connect.
    QCOMPARE(TestSupport::runTool(QStringLiteral(SIMDEPLOY_PROGRAM), {QStringLiteral("--boards"), f.boards(), cElf,
                                                                       QStringLiteral("device://sim/wide")}),
             0);
    ELFlist cFiles;
    // Only the engine's file list depends on the flag. The same program is deployed either way, so
    // the two cases differ in what the engine knows and not in what the core runs.
    if (in_bSymbols)
        cFiles.append(ELF{"cpu0", cElf.toStdString()});
    QVERIFY(f.connectViews("device://sim/wide", cFiles, QStringLiteral("cpu0")));
    if (in_bSymbols)
        QVERIFY(f.engine->loadSymbols("cpu0"));
    QVERIFY(f.engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    // Cleared so that the wait below is met by the pause of this run and not by a state logged
    // while connecting.
    f.log.clear();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    // Gives the core time to get through the eleven calls to the spinning function, and handles
    // events meanwhile.
    QTest::qWait(100);
    QCOMPARE(m_pApi->cd_pause(m_pHandle), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    m_pView->updateData(nullptr, false, true);
}

// Checks each row against the engine: the text must have the right form, and the address in it
// must be the very one the engine gives for that frame.
void TestCoreCallstack::demoStack()
{
    stopInInner();
    const QStringList cTexts = rowTexts();
    QCOMPARE(cTexts.size(), 4);
    const QStringList cNames{"inner", "middle", "outer", "main"};
    const QList<int> cLines{11, 17, 22, 29};
    for (int i = 0; i < 4; ++i) {
        // For i = 1 this matches an 8-digit address followed by !middle(...)!demo.c[17]. Eight
        // digits are two for each byte of a 4-byte address.
        const QRegularExpression cRow(QStringLiteral("^0x[0-9a-f]{8}!%1\\(.*\\)!demo\\.c\\[%2\\]$")
                                          .arg(cNames[i])
                                          .arg(cLines[i]));
        QVERIFY2(cRow.match(cTexts[i]).hasMatch(), qPrintable(cTexts[i]));
        // The engine hands out an address object that has to be given back, so its number is read
        // before freeAddress is called.
        const void* pAddress = m_pFixture->engine->frameAddress("cpu0", uint32_t(i));
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        QVERIFY(m_pFixture->engine->getAddressValue("cpu0", pAddress, &nValue, &nSpace));
        m_pFixture->engine->freeAddress("cpu0", &pAddress);
        // The item carries the address as a number beside its text; the menu tests build their
        // expected requests from it. The header item carries a flag that is false when there are
        // no symbols for the row.
        QCOMPARE(table()->item(i, 0)->data(Qt::UserRole).toULongLong(), qulonglong(nValue));
        QVERIFY(table()->verticalHeaderItem(i)->data(Qt::UserRole).toBool());
        QVERIFY(cTexts[i].startsWith(QStringLiteral("0x%1!").arg(nValue, 8, 16, QLatin1Char('0'))));
    }
    // Copies of one icon share a cache key, so equal keys mean the same icon without comparing
    // pixels. Only the current frame's header has an icon.
    QCOMPARE(table()->verticalHeaderItem(0)->icon().cacheKey(), m_pFixture->iconKey(46));
    QVERIFY(table()->verticalHeaderItem(1)->icon().isNull());
}

// Both patterns want 16 digits, two for each byte of the 8-byte program address. Without symbols a
// fixed note takes the place of function, file and line.
void TestCoreCallstack::chainRowTexts_data()
{
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("symbols") << true << QStringLiteral("^0x[0-9a-f]{16}!f11\\(.*\\)!chain\\.c\\[111\\]$");
    QTest::newRow("no symbols") << false << QStringLiteral("^0x[0-9a-f]{16}!\\[symbolic information unavailable\\]$");
}

void TestCoreCallstack::chainRowTexts()
{
    QFETCH(bool, symbols);
    QFETCH(QString, pattern);
    stopChain(symbols);
    QCOMPARE(m_pFixture->engine->addressPadding("cpu0", true), 16);
    const QStringList cTexts = rowTexts();
    // A lower bound is enough for both data rows; moreFrames checks the exact number.
    QVERIFY(cTexts.size() >= 10);
    QVERIFY2(QRegularExpression(pattern).match(cTexts[0]).hasMatch(), qPrintable(cTexts[0]));
    QCOMPARE(table()->verticalHeaderItem(0)->data(Qt::UserRole).toBool(), symbols);
    // Without a function name the menu has no source entry and a double-click opens the disassembler.
    table()->setCurrentCell(1, 0);
    QStringList cEntries;
    for (const QAction* pAction : table()->actions())
        cEntries << pAction->text();
    QCOMPARE(cEntries.contains(QStringLiteral("Source File")), symbols);
    m_pFixture->log.clear();
    m_pView->onItemDoubleClicked(table()->item(1, 0));
    QCOMPARE(m_pFixture->logOf({QStringLiteral("showDisassembler")}).size(), symbols ? 0 : 1);
    QCOMPARE(m_pFixture->logOf({QStringLiteral("showSourceFileByAddress")}).size(), symbols ? 1 : 0);
    // The double-click makes the row's frame current in both cases; only the window it asks for
    // differs.
    QCOMPARE(m_pFixture->engine->currentFrame("cpu0"), 1u);
}

void TestCoreCallstack::moreFrames()
{
    stopChain(true);
    // Ten frames are shown and the eleventh row is the offer of more. Double-clicking that row,
    // index 10, raises the depth to 20; the unwind then finds 12 frames, fewer than asked for, so
    // there are 12 rows and no further offer.
    QCOMPARE(m_pView->depth(), 10u);
    QStringList cTexts = rowTexts();
    QCOMPARE(cTexts.size(), 11);
    QCOMPARE(cTexts.last(), QStringLiteral("double-click for more"));
    QVERIFY(table()->item(10, 0)->font().italic() && table()->item(10, 0)->font().bold());
    m_pView->onItemDoubleClicked(table()->item(10, 0));
    QCOMPARE(m_pView->depth(), 20u);
    QCOMPARE(m_pFixture->engine->callStack("cpu0")->frameCount, uint32_t(s_nChain + 1));
    cTexts = rowTexts();
    QCOMPARE(cTexts.size(), s_nChain + 1);
    QVERIFY(cTexts.last().contains(QStringLiteral("!main(")));
    // The next normal update goes back to the engine's depth.
    m_pView->updateData(nullptr, false, true);
    QCOMPARE(m_pView->depth(), 10u);
    // High-priority and non-refreshing updates are declined.
    QVERIFY(!m_pView->updateData(nullptr, true, true));
    QVERIFY(!m_pView->updateData(nullptr, false, false));
}

void TestCoreCallstack::runningNote()
{
    stopInInner();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    // The engine learns of the run through events. Until then it would still take the core for
    // paused, and the view would have no reason to show the note.
    QVERIFY(QTest::qWaitFor([&] { return m_pFixture->engine->isCoreRunning("cpu0"); }, TestSupport::scaledTime(5000)));
    m_pView->unwindStack();
    QCOMPARE(rowTexts(), QStringList{QStringLiteral("Callstack unavailable - core is probably running/sleeping - a "
                                                    "callstack is only available when a core is paused / uncontrolled")});
    QVERIFY(table()->item(0, 0)->font().italic());
    m_pFixture->log.clear();
    m_pView->onItemDoubleClicked(table()->item(0, 0));
    // The note is italic like the row that offers more, yet a double-click on it must neither
    // raise the depth nor ask for another window.
    QCOMPARE(m_pView->depth(), 10u);
    QVERIFY(m_pFixture->logOf({QStringLiteral("showDisassembler"), QStringLiteral("showSourceFileByAddress")}).isEmpty());
}

void TestCoreCallstack::currentFrameIcons()
{
    stopInInner();
    ViewFixture& f = *m_pFixture;
    // The expected icons depend on this switch, so the test makes sure that it starts switched on.
    QVERIFY(f.engine->showCallSiteLocation());
    m_pView->onItemDoubleClicked(table()->item(2, 0));
    QCOMPARE(f.engine->currentFrame("cpu0"), 2u);
    QCOMPARE(table()->verticalHeaderItem(2)->icon().cacheKey(), f.iconKey(50));
    // The mark moves: choosing frame 2 must also take the icon away from frame 0.
    QVERIFY(table()->verticalHeaderItem(0)->icon().isNull());
    m_pView->onShowCallSiteLocation();
    QVERIFY(!f.engine->showCallSiteLocation());
    // Read straight after the slot returns, so the slot itself has to bring the icon up to date.
    // Callers' frames have one icon with the switch on and another with it off.
    QCOMPARE(table()->verticalHeaderItem(2)->icon().cacheKey(), f.iconKey(51));
    m_pView->onShowCallSiteLocation();
    QCOMPARE(table()->verticalHeaderItem(2)->icon().cacheKey(), f.iconKey(50));
    // Frame 0 keeps the current-location icon whatever the switch.
    m_pView->onItemDoubleClicked(table()->item(0, 0));
    // Two calls have put the switch back on, so this one turns it off while frame 0 is current.
    m_pView->onShowCallSiteLocation();
    QCOMPARE(table()->verticalHeaderItem(0)->icon().cacheKey(), f.iconKey(46));
}

// Frame 1's call site cannot be had: its row is missing, and the later rows still select their own frames.
void TestCoreCallstack::failedFrameLeavesAGap()
{
    stopInInner();
    ViewFixture& f = *m_pFixture;
    QVERIFY(f.engine->showCallSiteLocation());
    f.log.clear();
    // Set after the first fill, so the failure meets the unwind on the next line. Frame 0 still
    // gets its row because it is shown at its current location and not at a call site.
    f.inject(true, "cd_get_call_site_location_from_frame_ex", 20, 1);
    m_pView->unwindStack();
    QCOMPARE(table()->rowCount(), 3);
    QVERIFY(rowTexts()[1].contains(QStringLiteral("!outer(")));
    QVERIFY(f.log.filter(QStringLiteral("CoreCallstack::unwindStack() - frameAddress()")).size() == 1);
    // Rows 0, 1 and 2 now stand for frames 0, 2 and 3, so row 2 must select frame 3 and row 1
    // frame 2. A view that took the row number for the frame number would be one off in both.
    for (int nRow : {2, 1}) {
        m_pView->onItemDoubleClicked(table()->item(nRow, 0));
        QCOMPARE(f.engine->currentFrame("cpu0"), uint32_t(nRow + 1));
        QCOMPARE(table()->verticalHeaderItem(nRow)->icon().cacheKey(), f.iconKey(50));
    }
    // The loop left frame 2 current, so reaching frame 3 shows that the menu's slot also uses the
    // frame kept with the row.
    table()->setCurrentCell(2, 0);
    m_pView->onGotoDisassembler();
    QCOMPARE(f.engine->currentFrame("cpu0"), 3u);
}

void TestCoreCallstack::menuRequests()
{
    stopInInner();
    ViewFixture& f = *m_pFixture;
    table()->setCurrentCell(1, 0);
    QStringList cEntries;
    for (const QAction* pAction : table()->actions())
        cEntries << pAction->text();
    // The actions are triggered by position below, so their number and order are checked first: 2
    // is the source file, 3 the disassembler and 4 the memory view.
    QCOMPARE(cEntries.size(), 5);
    QCOMPARE(cEntries.mid(0, 4), QStringList({QStringLiteral("&Copy"), QStringLiteral("Show Call Site Location"),
                                              QStringLiteral("Source File"), QStringLiteral("Disassembler")}));
    const Morvanth::Device::AddressSpace* pSpaces = nullptr;
    uint32_t nCount = 0;
    QCOMPARE(m_pApi->cd_address_spaces_list_get(m_pHandle, &pSpaces, &nCount), 0);
    // The memory entry bears the library's own name for the address space, here the first in its
    // list.
    QCOMPARE(cEntries[4], QString::fromLatin1(pSpaces[0].name));
    // Written without leading zeros, as the log writes addresses, unlike the padded form in the
    // row text.
    const QString cValue = QStringLiteral("0x%1").arg(table()->item(1, 0)->data(Qt::UserRole).toULongLong(), 0, 16);
    f.log.clear();
    table()->actions()[4]->trigger();
    QCOMPARE(f.logOf({QStringLiteral("showMemory")}), QStringList{QStringLiteral("showMemory(cpu0,%1)").arg(cValue)});
    // Showing memory leaves the current frame alone, while the disassembler and source entries
    // make the row's frame current.
    QCOMPARE(f.engine->currentFrame("cpu0"), 0u);
    table()->actions()[3]->trigger();
    QCOMPARE(f.logOf({QStringLiteral("showDisassembler")}),
             QStringList{QStringLiteral("showDisassembler(cpu0,%1)").arg(cValue)});
    QCOMPARE(f.engine->currentFrame("cpu0"), 1u);
    table()->setCurrentCell(2, 0);
    const QString cOuter = QStringLiteral("0x%1").arg(table()->item(2, 0)->data(Qt::UserRole).toULongLong(), 0, 16);
    table()->actions()[2]->trigger();
    QCOMPARE(f.logOf({QStringLiteral("showSourceFileByAddress")}),
             QStringList{QStringLiteral("showSourceFileByAddress(cpu0,%1,true)").arg(cOuter)});
    QCOMPARE(f.engine->currentFrame("cpu0"), 2u);
    // The memory entry is missing when the library cannot name the program space.
    f.inject(true, "cd_get_program_address_space_index", 20, 1);
    // Built directly so that the injected failure is met here; the other four entries must survive
    // it.
    m_pView->createMenu();
    QCOMPARE(table()->actions().size(), 4);
}

void TestCoreCallstack::copyRows()
{
    stopInInner();
    table()->setCurrentCell(0, 0);
    table()->selectRow(0);
    // In this mode the next two calls add their rows to the selection instead of replacing row 0.
    table()->setSelectionMode(QAbstractItemView::MultiSelection);
    table()->selectRow(1);
    table()->selectRow(2);
    const QStringList cTexts = rowTexts();
    m_pView->onCopy();
    const QString cCopied = QApplication::clipboard()->text();
    // One line break for each of the three rows, the last included. The loop below looks for each
    // row's text but leaves their order open.
    QCOMPARE(cCopied.count(QLatin1Char('\n')), 3);
    QVERIFY(cCopied.endsWith(QLatin1Char('\n')));
    for (int i = 0; i < 3; ++i)
        QVERIFY(cCopied.contains(cTexts[i] + QLatin1Char('\n')));
}

// Behind another tab the view reads nothing; shown again it unwinds once.
void TestCoreCallstack::unwoundOnceWhenShownAgain()
{
    stopInInner();
    ViewFixture& f = *m_pFixture;
    auto* pOther = qobject_cast<QDockWidget*>(f.view<CoreWidget>(QStringLiteral("Docks.Break"))->parentWidget());
    f.window->tabifyDockWidget(dock(), pOther);
    pOther->raise();
    // The tab change takes effect through events, so counting starts only once no part of the view
    // can be seen.
    QVERIFY(QTest::qWaitFor([&] { return m_pView->visibleRegion().isEmpty(); }, TestSupport::scaledTime(2000)));
    // Unwinding is the view's own read; source look-ups are also made by other views' passes after the stop.
    const long nBefore = calls("cd_unwind_call_stack");
    // Tries both ways an update can arrive, five times over, and handles events after each so that
    // postponed work would show up in the count.
    for (int i = 0; i < 5; ++i) {
        m_pView->currentCoreStateChanged(Paused);
        m_pView->updateData(nullptr, false, true);
        QTest::qWait(10);
    }
    QCOMPARE(calls("cd_unwind_call_stack"), nBefore);
    dock()->raise();
    QVERIFY(QTest::qWaitFor([&] { return !m_pView->visibleRegion().isEmpty(); }, TestSupport::scaledTime(2000)));
    // Retried because the unwind may come a little after the view is exposed. Five missed updates
    // must cost one unwind, not five.
    QTRY_COMPARE(calls("cd_unwind_call_stack"), nBefore + 1);
    QCOMPARE(table()->rowCount(), 4);
}

// The core stopped again before the engine heard of it: the view shows the new stop, as the engine's own
// unwind at that stop then shows it, and reports no frame of the stop before.
void TestCoreCallstack::staleStackUnwoundAgain()
{
    stopChain(true);
    ViewFixture& f = *m_pFixture;
    // The engine's stack is already as deep as the view wants, so a new unwind later on cannot be
    // explained by a lack of frames.
    QCOMPARE(f.engine->callStack("cpu0")->frameCount, m_pView->depth());
    // Read while the core is known to be paused, this gives the library's own number for that
    // state without assuming that it equals the engine's Paused.
    int nPaused = -1;
    QCOMPARE(m_pApi->cd_get_core_state(m_pHandle, &nPaused), 0);
    f.log.clear();
    QCOMPARE(m_pApi->cd_run(m_pHandle), 0);
    // A plain sleep, because QTest::qWait would handle events and let the engine hear of the run,
    // which would spoil the case under test.
    QThread::msleep(20);
    QCOMPARE(m_pApi->cd_pause(m_pHandle), 0);
    // No event is handled meanwhile: the engine keeps the stack of the first stop.
    int nState = -1;
    QElapsedTimer cLimit;
    cLimit.start();
    // Asks the library directly and takes a failed call as not paused yet. If the time runs out,
    // the comparison below fails.
    while ((m_pApi->cd_get_core_state(m_pHandle, &nState) != 0 || nState != nPaused) && cLimit.elapsed() < TestSupport::scaledTime(5000))
        QThread::msleep(5);
    QCOMPARE(nState, nPaused);
    // An empty log shows that the engine has announced neither the run nor the new stop.
    QVERIFY(f.log.isEmpty());
    m_pView->unwindStack();
    const QStringList cEarly = rowTexts();
    QVERIFY2(f.log.filter(QStringLiteral("CoreCallstack::unwindStack()")).isEmpty(), qPrintable(f.log.join(QLatin1Char('\n'))));
    // Events are handled from here on, so the engine now does its own unwind for the second stop.
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    // The engine's stack of this stop is current: the view reads it as it is.
    const long nUnwinds = calls("cd_unwind_call_stack");
    m_pView->unwindStack();
    QCOMPARE(calls("cd_unwind_call_stack"), nUnwinds);
    // Ten frames and the row that offers more.
    QCOMPARE(cEarly.size(), 11);
    QCOMPARE(cEarly, rowTexts());
}

// Everything of the table that filling its rows sets or resets.
QStringList TestCoreCallstack::tableState() const
{
    const TableWidget* pTable = table();
    // One line for the whole table comes first, then one for each row, so a failed comparison
    // points to the row that differs.
    QStringList cState{QStringLiteral("width %1 of %2, current %3, selected %4, scrolled %5 %6")
                           .arg(pTable->columnWidth(0))
                           .arg(pTable->width())
                           .arg(pTable->currentIndex().isValid())
                           .arg(pTable->selectionModel()->selectedIndexes().size())
                           .arg(pTable->verticalScrollBar()->value())
                           .arg(pTable->horizontalScrollBar()->value())};
    for (int i = 0; i < pTable->rowCount(); ++i) {
        const QTableWidgetItem* pItem = pTable->item(i, 0);
        const QTableWidgetItem* pHeader = pTable->verticalHeaderItem(i);
        // The six texts go in through one call, which fills %1 to %6 in a single pass; the numbers
        // then take %7 to %9.
        cState << QStringLiteral("%1 | %2 | %3 %4 | %5 %6 %7 | %8 %9")
                      .arg(pItem->text(), pItem->font().toString(), pItem->data(Qt::UserRole).toString(),
                           pItem->data(Qt::UserRole + 1).toString(), pHeader->text(), pHeader->data(Qt::UserRole).toString())
                      .arg(pHeader->icon().isNull() ? 0 : pHeader->icon().cacheKey())
                      .arg(pTable->rowHeight(i))
                      .arg(pTable->isRowHidden(i));
    }
    return cState;
}

// An update at the same stop keeps rows equal to those shown, and leaves the table as filling them anew
// leaves it, to the pixel, the view's width changed or not; a current row makes it fill them anew.
void TestCoreCallstack::equalRowsKept()
{
    stopChain(true);
    // Lets pending layout and resizing finish, so that the snapshot shows a settled table.
    QCoreApplication::processEvents();
    const QStringList cFilled = tableState();
    const QImage cShown = table()->grab().toImage();
    // Eleven rows and the line for the table itself.
    QCOMPARE(cFilled.size(), 12);
    // A mark no filling sets tells kept rows from new ones.
    const int nMark = Qt::UserRole + 50;
    table()->item(0, 0)->setData(nMark, true);
    m_pView->unwindStack();
    QCoreApplication::processEvents();
    QVERIFY(table()->item(0, 0)->data(nMark).isValid());
    QCOMPARE(tableState(), cFilled);
    QCOMPARE(table()->grab().toImage(), cShown);

    // Both widths are worked out before the loop starts, so each is relative to the original one:
    // a dock 500 wide is tried at 800 and then at 300.
    for (int nWidth : {dock()->width() + 300, dock()->width() - 200}) {
        // Equal minimum and maximum widths force the window's layout to give the dock exactly this
        // width.
        dock()->setMinimumWidth(nWidth);
        dock()->setMaximumWidth(nWidth);
        QTest::qWait(50);
        m_pView->unwindStack();
        QCoreApplication::processEvents();
        QVERIFY(table()->item(0, 0)->data(nMark).isValid());
        const QStringList cKept = tableState();
        const QImage cKeptImage = table()->grab().toImage();
        // Once more at this width: nothing changes, nothing is painted.
        QTest::qWait(50);
        {
            // The counter lives only in this block, so it is gone before the grab below, which
            // paints the table itself.
            TestSupport::PaintCounter cPaints(table()->viewport());
            m_pView->unwindStack();
            // Painting happens in the event loop, so a count taken right after the unwind would be
            // 0 even if a repaint had been requested.
            QTest::qWait(50);
            QCOMPARE(cPaints.paints, 0);
        }
        QCOMPARE(tableState(), cKept);
        QCOMPARE(table()->grab().toImage(), cKeptImage);
        // A current row is one of the things that filling resets, so the rows may not be kept
        // here. The mark must vanish, and the state must again equal the one recorded without a
        // current row.
        table()->setCurrentCell(2, 0);
        m_pView->unwindStack();
        QCoreApplication::processEvents();
        QVERIFY(!table()->item(0, 0)->data(nMark).isValid());
        // The new items have no mark, and the next width needs one to tell whether its rows were
        // kept.
        table()->item(0, 0)->setData(nMark, true);
        QCOMPARE(tableState(), cKept);
        QCOMPARE(table()->grab().toImage(), cKeptImage);
    }
}

// Makes the application object and runs the private slots as tests. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestCoreCallstack)
#include "tst_corecallstack.moc"
