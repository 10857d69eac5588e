// Disassembler editors of the demo board's cores, opened by the disassembler agent of the debug mode's manager.

#include "ShippedKit.h"
#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"
#include "RecycledBreakpoint.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/dialogs/DataBreakpointDialog.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "resources/Resources.h"
#include "vrn/plugin/PluginManager.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/ILocatorFilter.h"
#include "debugger/engine/SymbolManager.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/TextEditorPlugin.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorSettings.h"
#include "texteditor/TextMark.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"
#include "vrn/editors/disassembler/DisassemblyReader.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QImage>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <memory>

using Morvanth::Debugger::DebugEngine;
using Morvanth::Debugger::ELF;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Editors::DisassemblerAgent;
using Morvanth::Vrn::Editors::DisassemblerView;
using TestSupport::EngineFixture;

// Drives disassembler editors through the debug manager against the simulated demo board. The host
// window, the text editors and the editor factory live for the whole run, while init and cleanup
// give each test its own fixture and manager. Most tests first connect with connectDual or
// connectWithCpu0Paused, then open views through agent() and look at their lines, text and marks.
// The fixture counts calls into the kit library and can make one fail, which shows whether a view
// fetched again or kept what it had.
class TestDisassemblerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void operandAddress_data();
    void operandAddress();
    void regionData_data();
    void regionData();
    void childIcons_data();
    void childIcons();
    void openViewForAnotherCore();
    void marginWithoutLineNumbers();
    void prepareViewWithRefreshEmpties();
    void showDisassemblerTwiceFetchesAgain();
    void goToOutsideTheWindowKeepsTheMark();
    void extendWindowKeepsTheCacheOnFailure();
    void sliderHeldAtTheEndScrolls();
    void copyInAnotherEditorKeepsTheClipboard();
    void regionsAndInstructionSets();
    void breakOnData_data();
    void breakOnData();
    void uniqueNamesAndTitles();
    void contextMenuOncePerRequest();
    void contextMenuActsOnItsRow_data();
    void contextMenuActsOnItsRow();
    void locationArrowOnTheInstruction();
    void blockedHostFeatures_data();
    void blockedHostFeatures();
    void symbolsChanged_data();
    void symbolsChanged();
    void doubleClickOnAMessage_data();
    void doubleClickOnAMessage();
    void breakpointFromView_data();
    void breakpointFromView();
    void replaceText_data();
    void replaceText();
    void refreshShowsWhatChangedMeanwhile();
    void refreshKeepsWhatAFreshViewShows();
    void contextHelpThroughTheHost();
    void sessionEndUnderAView_data();
    void sessionEndUnderAView();
    void locationWithoutAnEditor_data();
    void locationWithoutAnEditor();
    void noPoweredCore();
    void runningAndRefreshedViews();
    void editorSwitchSetsLineCommands_data();
    void editorSwitchSetsLineCommands();
    void trackVariables_data();
    void trackVariables();
    void wordsSentFromTheCursor_data();
    void wordsSentFromTheCursor();
    void removedBreakpointIsNotRead();
    void markLeavesABreakpointMadeInItsPlace_data();
    void markLeavesABreakpointMadeInItsPlace();
    void showDisassemblerOfTheRequestedCore_data();
    void showDisassemblerOfTheRequestedCore();
    void closingViewStopsScrolling();
    void autoShowsTheSetInUseAtTheTop();

private:
    // Engine and agent belong to the manager, so these pointers hold only between init and
    // cleanup.
    DebugEngine* engine() const { return m_pManager->debugEngine(); }
    DisassemblerAgent* agent() const { return m_pManager->disassemblerAgent(); }
    // Returns false when connecting fails or a core does not become active in time, so callers
    // wrap it in QVERIFY.
    bool connectDual();
    bool connectWithCpu0Paused();
    // The program counter of a core, read from the library.
    quint64 programCounter(const std::string& in_cCore);
    // cpu0 stopped in its innermost frame at 0x10.
    static Morvanth::Vrn::Debugger::CoreLocation cpu0Stop();
    // A comment after the statement of demo.c's line 11, in the kit copy's source file.
    bool commentDemoLine(const QByteArray& in_cWord) const;

    // Members are destroyed in reverse order, which matches the resets in cleanup and
    // cleanupTestCase: manager, fixture, factory, text editors, host.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TextEditor::TextEditorPlugin> m_pTextEditors;
    std::unique_ptr<Morvanth::Vrn::Editors::DisassemblerFactory> m_pFactory;
    std::unique_ptr<EngineFixture> m_pFixture;
    std::unique_ptr<DebugManager> m_pManager;
};

void TestDisassemblerView::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pTextEditors = std::make_unique<TextEditor::TextEditorPlugin>();
    // The plugin gets no arguments and no string for an error message, so its return value is all
    // that tells of a failure.
    QVERIFY(m_pTextEditors->initialize({}, nullptr));
    m_pFactory = std::make_unique<Morvanth::Vrn::Editors::DisassemblerFactory>();
}

void TestDisassemblerView::cleanupTestCase()
{
    // Taken down in the reverse order of initTestCase, with the host window last because the
    // others were set up inside it.
    m_pFactory.reset();
    m_pTextEditors.reset();
    m_pHost.reset();
}

void TestDisassemblerView::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    // The fixture's own engine is dropped because the manager brings one. All tests use the
    // manager's, so only one engine works with the kit.
    m_pFixture->engine.reset();
    m_pManager = std::make_unique<DebugManager>();
}

void TestDisassemblerView::cleanup()
{
    // The editors go before the manager, whose agent and engine the views work with. False closes
    // them without asking to save.
    Core::EditorManager::closeAllEditors(false);
    m_pManager.reset();
    // Objects given to deleteLater wait for an event loop, which does not run here. Sending the
    // deletions now lets the views let go of their data before the count below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each disassembly taken from the library must have been given back by now, so a test whose
    // views keep one fails here.
    if (m_pFixture)
        QCOMPARE(m_pFixture->outstanding(true, "disassembly"), 0L);
    m_pFixture.reset();
}

bool TestDisassemblerView::connectDual()
{
    if (!m_pFixture->connectDemoDual(engine()))
        return false;
    // Handles what the connection has queued before the wait begins.
    QCoreApplication::processEvents();
    // The cores become active after the connect call has returned, so both are awaited. The limit
    // of 5000 ms is scaled by the test support.
    return QTest::qWaitFor([&] { return engine()->isCoreActive("cpu0") && engine()->isCoreActive("cpu1"); }, TestSupport::scaledTime(5000));
}

// Both cores connected, cpu0 paused.
bool TestDisassemblerView::connectWithCpu0Paused()
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // The chain stops at the first failure, so the core's handle is used only once connected. A
    // return of 0 from cd_pause means the pause was accepted. The engine learns of the stop later,
    // hence the wait for its own state.
    return connectDual() && engine()->getCoreDebug("cpu0", &pApi, &pHandle) && pApi->cd_pause(pHandle) == 0
           && QTest::qWaitFor([&] { return engine()->coreState("cpu0") == Morvanth::Debugger::Paused; }, TestSupport::scaledTime(5000));
}

quint64 TestDisassemblerView::programCounter(const std::string& in_cCore)
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    // Preset to all ones, which stays the answer when the core or its location cannot be read. No
    // test expects that value, so a failed read cannot pass as a match.
    uint64_t nValue = ~uint64_t(0);
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug(in_cCore, &pApi, &pHandle) && pApi->cd_get_program_location(pHandle, &pAddress) == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        // The address object comes from the library and has to go back to it after its value is
        // read.
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

Morvanth::Vrn::Debugger::CoreLocation TestDisassemblerView::cpu0Stop()
{
    Morvanth::Vrn::Debugger::CoreLocation cStop;
    cStop.core = "cpu0";
    cStop.address = 0x10;
    cStop.frame = 0;
    return cStop;
}

bool TestDisassemblerView::commentDemoLine(const QByteArray& in_cWord) const
{
    QFile cSource(m_pFixture->kitFolder + QStringLiteral("/demo/demo.c"));
    if (!cSource.open(QIODevice::ReadOnly))
        return false;
    QByteArray cText = cSource.readAll();
    cSource.close();
    // The statement must stand in the source exactly like this. If it does not, the function
    // returns false, so the caller's check fails instead of testing an unchanged file.
    const QByteArray cLine = "int twice = m + m;";
    if (!cText.contains(cLine))
        return false;
    // The comment goes on the same line, so the line numbers in the debug information still fit
    // the file.
    cText.replace(cLine, cLine + " /* " + in_cWord + " */");
    // Opening with Truncate drops the old content. A short write counts as a failure, and the file
    // is closed as cSource goes out of scope.
    return cSource.open(QIODevice::WriteOnly | QIODevice::Truncate) && cSource.write(cText) == cText.size();
}

void TestDisassemblerView::operandAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("address");
    // A run of decimal digits only is read as decimal, so 1234 is not 0x1234. One with a letter
    // from a to f is read as hexadecimal, as the row with abc shows.
    QTest::newRow("decimal") << "ldi r1, 1234" << 1234ull;
    QTest::newRow("hexadecimal") << "ldi r1, 0x1f" << 0x1full;
    QTest::newRow("letters") << "ldi r1, abc" << 0xabcull;
    // The closing bracket ends the text but is not part of the run: 0x10 before it is still found.
    QTest::newRow("run inside a bracket") << "ldw r3, [r2, 0x10]" << 0x10ull;
    // A run that begins the text is not taken as an operand. The answer 0 means that none was
    // found, which breakOnData relies on in its search.
    QTest::newRow("nothing before the run") << "1234" << 0ull;
    // Two characters are too few for an address, so small constants are not proposed.
    QTest::newRow("two characters") << "ldi r1, 12" << 0ull;
}

void TestDisassemblerView::operandAddress()
{
    QFETCH(QString, text);
    QFETCH(qulonglong, address);
    QCOMPARE(DisassemblerView::operandAddress(text), quint64(address));
}

void TestDisassemblerView::regionData_data()
{
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<uint>("size");
    QTest::addColumn<qulonglong>("data");
    // The upper 32 bits hold the start and the lower 32 the last address, which is start + size -
    // 1. For 0 and 0x10000 that gives 0 and 0xffff.
    QTest::newRow("flash") << 0x0ull << 0x10000u << 0x000000000000ffffull;
    // Only the low half of the start is kept: 0x100000010 becomes 0x10, and 0x10 + 0x10 - 1 = 0x1f
    // goes into the lower half.
    QTest::newRow("low 32 bits of the start") << 0x100000010ull << 0x10u << 0x000000100000001full;
}

void TestDisassemblerView::regionData()
{
    QFETCH(qulonglong, start);
    QFETCH(uint, size);
    QFETCH(qulonglong, data);
    QCOMPARE(DisassemblerView::regionData(start, size), quint64(data));
}

void TestDisassemblerView::childIcons_data()
{
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("icon");
    QTest::newRow("program, enabled") << 0 << 2 << 2;
    QTest::newRow("program, disabled") << 0 << 3 << 5;
    // State 3 picks the disabled icon 5 for a program breakpoint, while a data breakpoint in the
    // same state keeps icon 2.
    QTest::newRow("data") << 1 << 3 << 2;
    // The two trace types have icons of their own, 14 for the start and 15 for the end.
    QTest::newRow("trace start") << 2 << 2 << 14;
    QTest::newRow("trace end") << 3 << 2 << 15;
}

void TestDisassemblerView::childIcons()
{
    QFETCH(int, resourceType);
    QFETCH(int, state);
    QFETCH(int, icon);
    QCOMPARE(DisassemblerAgent::childIconIndex(resourceType, state), icon);
}

// Without a stop of that core the view shows the window from address 0.
void TestDisassemblerView::openViewForAnotherCore()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    QVERIFY(pView);
    QCOMPARE(pView->coreName(), std::string("cpu1"));
    QCOMPARE(pView->lines().firstAddress(), quint64(0));
    // A window holds at least 500 lines, header and source lines included. Other tests use the
    // same bound to tell a real fetch from a leftover.
    QVERIFY(pView->lines().count() >= 500);
    // The title holds the core and the window's address in eight hex digits.
    QCOMPARE(pView->document()->displayName(), QStringLiteral("ASM:/cpu1 @00000000"));
    // Opening a view also makes its core the agent's current one, without any stop having been
    // reported.
    QCOMPARE(agent()->currentCore(), std::string("cpu1"));
    // True asks for a further view even though one of this core is open. From then on the newer
    // view answers both lookups below.
    DisassemblerView* pSecond = agent()->openView("cpu1", true);
    QVERIFY(pSecond && pSecond != pView);
    QCOMPARE(agent()->findView(DisassemblerAgent::Current, std::string()), pSecond);
    QCOMPARE(agent()->findView(DisassemblerAgent::Opened, "cpu1"), pSecond);
    agent()->closeAll();
    // The lookup must fail right after closeAll, before any deferred deletion has run.
    QVERIFY(!agent()->findView(DisassemblerAgent::Opened, "cpu1"));
}

// The numbers would count the lines of the fetched window, which mean nothing of the program: the margin holds
// the marks only, narrower than a plain editor's on the same text.
void TestDisassemblerView::marginWithoutLineNumbers()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    QVERIFY(pView && pView->lines().count() >= 500);
    TextEditor::TextEditorWidget* pWidget = pView->textWidget();
    QVERIFY(!pWidget->lineNumbersVisible());
    // Given the same font, marks and text as the view, so that only the line numbers can make its
    // margin wider.
    TextEditor::TextEditorWidget cPlain(nullptr);
    cPlain.setFont(pWidget->font());
    cPlain.setMarksVisible(pWidget->marksVisible());
    cPlain.setPlainText(pWidget->toPlainText());
    // Makes sure that the plain editor does show numbers, without which the comparison of widths
    // would say nothing.
    QVERIFY(cPlain.lineNumbersVisible());
    QVERIFY2(pWidget->markerAreaWidth() < cPlain.markerAreaWidth(),
             qPrintable(QStringLiteral("%1 %2").arg(pWidget->markerAreaWidth()).arg(cPlain.markerAreaWidth())));
    // The text starts exactly where the margin ends, so no empty strip is left in place of the
    // numbers.
    QCOMPARE(pWidget->viewport()->x() - pWidget->contentsRect().x(), pWidget->markerAreaWidth());
}

void TestDisassemblerView::prepareViewWithRefreshEmpties()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView && pView->lines().count());
    const long nBefore = m_pFixture->calls("cd_disassemble_forward");
    // The last argument asks for a refresh. It empties the view's cache but fetches nothing, which
    // the unchanged call count shows. The lines come only when a location is shown next.
    agent()->prepareView("cpu0", false, true);
    QCOMPARE(pView->lines().count(), 0);
    QCOMPARE(m_pFixture->calls("cd_disassemble_forward"), nBefore);
}

// A request for an open view fetches once more and makes the view current.
void TestDisassemblerView::showDisassemblerTwiceFetchesAgain()
{
    QVERIFY(connectDual());
    agent()->setLocation(cpu0Stop());
    // The address is created through the engine and stays with the test. Neither call of
    // showDisassemblerAt takes it over, so it is freed once at the end.
    const void* pAddress = engine()->createProgramAddress("cpu0", 0x40);
    m_pManager->showDisassemblerAt("cpu0", pAddress, true);
    auto* pView = qobject_cast<DisassemblerView*>(Core::EditorManager::currentEditor());
    QVERIFY(pView);
    QVERIFY(pView->lines().bound(0x40));
    // Opened and closed only to get an existing empty file with a unique name. It is removed when
    // cFile goes out of scope.
    QTemporaryFile cFile(QDir::tempPath() + QStringLiteral("/XXXXXX.txt"));
    QVERIFY(cFile.open());
    cFile.close();
    QVERIFY(Core::EditorManager::openEditor(cFile.fileName()));
    // Another editor must be current now, or the later check that the view came forward would pass
    // without any switch.
    QVERIFY(Core::EditorManager::currentEditor() != pView);
    const long nBefore = m_pFixture->calls("cd_disassemble_forward");
    m_pManager->showDisassemblerAt("cpu0", pAddress, false);
    // Exactly one more call: the open view is fetched again although its window already covers
    // 0x40, and it is not fetched twice.
    QCOMPARE(m_pFixture->calls("cd_disassemble_forward"), nBefore + 1);
    // The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(Core::EditorManager::currentEditor(), static_cast<Core::IEditor*>(pView));
    QVERIFY(pView->lines().bound(0x40));
    QVERIFY(engine()->freeAddress("cpu0", &pAddress));
}

// A plain address outside the window fetches around it; the stop location stays where it was.
void TestDisassemblerView::goToOutsideTheWindowKeepsTheMark()
{
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    // Reported through the agent as a stop, which is what places the mark. The calls on the view
    // further down only go to an address.
    agent()->setLocation(cpu0Stop());
    QVERIFY(pView->locationMark());
    // Lines of the cache count from 0 and those of the editor from 1, hence the + 1 here and in
    // the other tests.
    QCOMPARE(pView->locationMark()->lineNumber(), pView->lines().indexOf(0x10, false) + 1);
    pView->setLocation(Morvanth::Vrn::Debugger::CoreLocation("cpu0", 0x8000), true);
    QVERIFY(pView->lines().bound(0x8000));
    // Going to 0x8000 moves the window but must not replace the stop that the view remembers.
    QCOMPARE(pView->location().address, quint64(0x10));
    // The window around 0x8000 does not hold 0x10, so there is no line to carry the mark.
    QVERIFY(!pView->locationMark());
    // The window fetched around 0x20 holds 0x10 again, and the mark comes back from the remembered
    // stop without a new report.
    pView->setLocation(Morvanth::Vrn::Debugger::CoreLocation("cpu0", 0x20), true);
    QVERIFY(pView->locationMark());
    QCOMPARE(pView->locationMark()->lineNumber(), pView->lines().indexOf(0x10, false) + 1);
}

// An address outside every line, or a fetch that fails, leaves the window as it was, and shown.
void TestDisassemblerView::extendWindowKeepsTheCacheOnFailure()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    const int nCount = pView->lines().count();
    const quint64 nLast = pView->lines().lastAddress();
    QVERIFY(nCount >= 500);
    // Address 0x9000 lies outside the fetched window, so there is no line to extend from and the
    // request is refused.
    QVERIFY(!pView->extendWindow(0x9000, false, 10));
    QCOMPARE(pView->lines().count(), nCount);
    // Makes the library's next forward disassembly fail with error 10. It works for one call only:
    // the same request succeeds at the end of the test.
    m_pFixture->inject(true, "cd_disassemble_forward", 10);
    // The address after the tenth line from the end is still inside the window. This request
    // therefore gets as far as the library, unlike the one for 0x9000.
    const quint64 nNearEnd = pView->lines().addressAfter(nCount - 10);
    const QString cShown = pView->textWidget()->toPlainText();
    QStringList cReports;
    connect(engine(), &DebugEngine::systemInfo, this, [&cReports](const QString& in_cText) { cReports << in_cText; });
    QVERIFY(!pView->extendWindow(nNearEnd, false, 10));
    QCOMPARE(pView->lines().count(), nCount);
    QCOMPARE(pView->lines().lastAddress(), nLast);
    // The lines it has stay on show, the failure said once in the log.
    QVERIFY(pView->textWidget()->isEnabled());
    QCOMPARE(pView->textWidget()->toPlainText(), cShown);
    // Compared with the wording the engine reports, in which the final 10 is the injected error.
    // Exactly one entry may hold it.
    QCOMPARE(cReports.filter("Unabled to disassemble: 10").size(), 1);
    // The same request again: the failed attempt must not have left the view in a state that
    // blocks a later one.
    QVERIFY(pView->extendWindow(nNearEnd, false, 10));
    QVERIFY(pView->lines().lastAddress() > nLast);
    // bound leaves out the window's last address, so the former last address is inside only
    // because new lines now follow it.
    QVERIFY(pView->lines().bound(nLast));
}

// Holding the virtual slider at its lower end moves the text one line per turn of the event loop.
void TestDisassemblerView::sliderHeldAtTheEndScrolls()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    // The editor's own scroll bar holds the real position. The view's scrollBar() is a separate
    // slider whose value is an offset from the position at which it was pressed.
    QScrollBar* pOwn = pView->textWidget()->verticalScrollBar();
    pOwn->setValue(100);
    const int nStart = pOwn->value();
    pView->onSliderPressed();
    pView->scrollBar()->setValue(pView->scrollBar()->maximum());
    const int nAfterMove = pOwn->value();
    // At its maximum the slider moves the text by that many lines from where it was pressed.
    QCOMPARE(nAfterMove, nStart + pView->scrollBar()->maximum());
    // Each processEvents runs one queued step. A step that queues the next one is what keeps the
    // text moving while the slider is held.
    QCoreApplication::processEvents();
    QCOMPARE(pOwn->value(), nAfterMove + 1);
    QCoreApplication::processEvents();
    QCOMPARE(pOwn->value(), nAfterMove + 2);
    pView->onSliderReleased();
    // On release the slider returns to 0, ready for the next press, and the text stays where it
    // is.
    QCOMPARE(pView->scrollBar()->value(), 0);
    // A step still queued at the release must not move the text any more.
    QCoreApplication::processEvents();
    QCOMPARE(pOwn->value(), nAfterMove + 2);
}

// Copy belongs to the current editor: a disassembler in the background leaves the clipboard alone.
void TestDisassemblerView::copyInAnotherEditorKeepsTheClipboard()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    // With everything selected there is something to copy, so an unchanged clipboard proves that
    // the view held back.
    pView->textWidget()->selectAll();
    QTemporaryFile cFile(QDir::tempPath() + QStringLiteral("/XXXXXX.txt"));
    QVERIFY(cFile.open());
    cFile.write("source\n");
    cFile.close();
    QVERIFY(Core::EditorManager::openEditor(cFile.fileName()));
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's"));
    // Called directly, as the host's copy command would reach the view while the other editor is
    // current.
    pView->onCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's"));
    Core::EditorManager::activateEditor(pView);
    pView->onCopy();
    // The copied text includes the address column: eight digits and a space before the first
    // instruction.
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("00000000 ")));
}

// One region per loaded symbol file and "Unmapped"; one instruction set disables its chooser.
void TestDisassemblerView::regionsAndInstructionSets()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QComboBox* pRegions = pView->mappedRegions();
    // "Unmapped" takes the first place, so at least one entry for a symbol file has to follow it.
    QVERIFY(pRegions->count() >= 2);
    QCOMPARE(pRegions->itemText(0), QStringLiteral("Unmapped"));
    QVERIFY(pRegions->itemText(1).startsWith(QStringLiteral("0x00000000 to 0x")));
    QVERIFY(pRegions->itemText(1).endsWith(QStringLiteral("demo.elf)")));
    QComboBox* pSets = pView->instructionSets();
    QCOMPARE(pSets->count(), 2);
    // The value -1 stands for Auto, the same number that marks an instruction of unknown set.
    QCOMPARE(pSets->itemData(0).toInt(), -1);
    QCOMPARE(pSets->itemText(1), QStringLiteral("sim32"));
    // With a single set Auto and that set mean the same, so there is nothing to choose.
    QVERIFY(!pSets->isEnabled());
}

void TestDisassemblerView::breakOnData_data()
{
    QTest::addColumn<bool>("fromView"); // the view's command at an operand, else the debug menu's
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("chosenCore");
    QTest::newRow("view, operand proposed") << true << true << "cpu0";
    QTest::newRow("debug menu, nothing proposed") << false << true << "cpu0";
    QTest::newRow("another core chosen") << false << true << "cpu1";
    QTest::newRow("cancelled") << true << false << "cpu0";
}

// The dialog's range, accesses and core go to the breakpoint list, which sets them in the library.
void TestDisassemblerView::breakOnData()
{
    QFETCH(bool, fromView);
    QFETCH(bool, accept);
    QFETCH(QString, chosenCore);
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    // The dialog opened from the debug menu starts at 0, which is also what operandAddress gives
    // for a line without an operand.
    quint64 nProposed = 0;
    if (fromView) {
        int nLine = 0;
        // Looks for the first line whose text has an operand. A result other than 0 ends the
        // search, so the row does not depend on a fixed line of the demo program.
        while (nLine < pView->lines().count() && !DisassemblerView::operandAddress(pView->lines().at(nLine).text))
            ++nLine;
        QVERIFY(nLine < pView->lines().count());
        nProposed = DisassemblerView::operandAddress(pView->lines().at(nLine).text);
        pView->gotoLine(nLine + 1, 0, false);
    }
    const long nSetBefore = m_pFixture->calls("cd_set_data_bp");
    TestSupport::DialogAnswerer cDialogs;
    // Preset to a value that no row proposes, so a dialog that never opened cannot match the 0
    // expected from the debug menu.
    quint64 nShown = ~quint64(0);
    // Called with the dialog once it is open. A failing check returns only from this lambda but is
    // still recorded against the test.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<Morvanth::Debugger::DataBreakpointDialog*>(in_pDialog);
        QVERIFY(pDialog);
        // Read before the range is set further down, as it would otherwise show the test's own
        // value.
        nShown = pDialog->startAddress();
        QCOMPARE(pDialog->coreName(), std::string("cpu0"));
        // Offers both cores and selects the row's one. The dialog opened with cpu0, which was
        // checked just before.
        pDialog->setCores({"cpu0", "cpu1"}, chosenCore.toStdString());
        pDialog->setStartAddress(0x1000);
        pDialog->setLastAddress(0x1003);
        // The first argument is reading and the second writing, so this breakpoint stops on writes
        // only.
        pDialog->setTrigger(false, true);
        accept ? pDialog->accept() : pDialog->reject();
    });
    if (fromView)
        pView->onBreakData();
    else
        m_pManager->handleBreakData();
    QVERIFY(cDialogs.wait());
    QCOMPARE(nShown, nProposed);
    Morvanth::Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    // Cancelling must leave the list empty, although a range and a core had already been entered.
    if (!accept) {
        QCOMPARE(pList->size(), 0);
        return;
    }
    QCOMPARE(pList->size(), 1);
    auto* pBreakpoint = qobject_cast<Morvanth::Debugger::DataBreakpoint*>(pList->at(0));
    QVERIFY(pBreakpoint);
    QCOMPARE(QString::fromStdString(pBreakpoint->coreName()), chosenCore);
    QCOMPARE(pBreakpoint->startAddress(), Q_UINT64_C(0x1000));
    QCOMPARE(pBreakpoint->lastAddress(), Q_UINT64_C(0x1003));
    QVERIFY(pBreakpoint->isWrite() && !pBreakpoint->isRead());
    // The library gets the breakpoint some time after the dialog closes, so the count is awaited.
    // Exactly one more call is expected.
    QTRY_COMPARE(m_pFixture->calls("cd_set_data_bp"), nSetBefore + 1);
    QCOMPARE(pBreakpoint->state(), int(Morvanth::Debugger::Breakpoint::State::Enabled));
}

// The n-th view set up is told apart by "(#n)", whatever its core; the title follows the location.
void TestDisassemblerView::uniqueNamesAndTitles()
{
    QVERIFY(connectDual());
    DisassemblerView* pFirst = agent()->openView("cpu0", false);
    DisassemblerView* pSecond = agent()->openView("cpu1", true);
    DisassemblerView* pThird = agent()->openView("cpu1", true);
    QVERIFY(pFirst && pSecond && pThird);
    // The number goes on counting from view to view across the tests. Its start is therefore read
    // from the first name, not assumed.
    const QString cFirst = pFirst->document()->uniqueDisplayName();
    QVERIFY(cFirst.startsWith(QStringLiteral("ASM:/cpu0 (#")));
    // "ASM:/cpu0 (#" is 12 characters long. From "ASM:/cpu0 (#7)" mid(12) leaves "7)" and
    // chopped(1) leaves "7".
    const int nFirst = cFirst.mid(12).chopped(1).toInt();
    // toInt gives 0 for a text that is no number, so this also catches a name of another form.
    QVERIFY(nFirst >= 1);
    // Views of different cores share one count, so cpu1 goes on from the number of cpu0.
    QCOMPARE(pSecond->document()->uniqueDisplayName(), QStringLiteral("ASM:/cpu1 (#%1)").arg(nFirst + 1));
    QCOMPARE(pThird->document()->uniqueDisplayName(), QStringLiteral("ASM:/cpu1 (#%1)").arg(nFirst + 2));
    QCOMPARE(pFirst->document()->displayName(), QStringLiteral("ASM:/cpu0 @00000000"));
    QCOMPARE(pThird->document()->displayName(), QStringLiteral("ASM:/cpu1 @00000000"));
}

// Each display-settings change builds the menu anew; a request still shows one menu of the commands.
void TestDisassemblerView::contextMenuOncePerRequest()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    TextEditor::DisplaySettings cSettings = TextEditor::TextEditorSettings::displaySettings();
    // Two toggles report two changes and leave the setting as it was for the tests that follow.
    for (int n = 0; n < 2; ++n) {
        cSettings.m_markTextChanges = !cSettings.m_markTextChanges;
        TextEditor::TextEditorSettings::setDisplaySettings(cSettings);
    }
    // Under this policy Qt reports a request by signal and shows no menu of its own.
    QCOMPARE(pView->textWidget()->contextMenuPolicy(), Qt::CustomContextMenu);
    // Emitted once. If each rebuild had added a connection, this single request would be answered
    // several times.
    emit pView->textWidget()->customContextMenuRequested(QPoint(5, 5));
    QList<QMenu*> cShown;
    // Menus from earlier builds may still be children of the widget, so only the visible ones
    // count.
    for (QMenu* pMenu : pView->textWidget()->findChildren<QMenu*>())
        if (pMenu->isVisible())
            cShown << pMenu;
    QCOMPARE(cShown.size(), 1);
    QCOMPARE(cShown.first(), pView->contextMenu());
    // The actions are turned back into command ids. Separators match no command and drop out, and
    // the order of the menu is kept for the comparison.
    QStringList cIds;
    for (QAction* pAction : cShown.first()->actions())
        for (const char* pId : {"QtCreator.Copy", "Debugger.Disassembler.Locate", "Debugger.Disassembler.Source",
                                "Debugger.Disassembler.SetPC", "Debugger.Disassembler.RunTo",
                                "Debugger.Disassembler.GotoTo", "Debugger.Disassembler.Break.Data"})
            if (Core::ActionManager::command(pId) && Core::ActionManager::command(pId)->action() == pAction)
                cIds << QString::fromLatin1(pId);
    QCOMPARE(cIds, QStringList({"QtCreator.Copy", "Debugger.Disassembler.Locate", "Debugger.Disassembler.Source",
                                "Debugger.Disassembler.SetPC", "Debugger.Disassembler.RunTo",
                                "Debugger.Disassembler.GotoTo", "Debugger.Disassembler.Break.Data"}));
    // An open popup would take the input of the tests that follow.
    cShown.first()->hide();
}

void TestDisassemblerView::contextMenuActsOnItsRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Run To Line") << "Debugger.Disassembler.RunTo";
    QTest::newRow("Set Program Location") << "Debugger.Disassembler.SetPC";
}

// With the cursor on the stop's row, a command chosen in the menu of another row acts on the row
// right-clicked; the views follow the new location at once.
void TestDisassemblerView::contextMenuActsOnItsRow()
{
    QFETCH(QString, command);
    QVERIFY(connectWithCpu0Paused());
    // The host has to be shown so that rows have a position on screen and the menu can take key
    // events.
    m_pHost->show();
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QCOMPARE(Core::EditorManager::currentEditor(), pView);
    // Stopped at main's first instruction; two instructions on, the call: the run stops there.
    const quint64 nStop = 0;
    // Instructions here are 4 bytes long, so two instructions after 0 is 8.
    const quint64 nTarget = 8;
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug("cpu0", &pApi, &pHandle));
    const void* pEntry = engine()->createProgramAddress("cpu0", nStop);
    QVERIFY(pEntry);
    // Sets the program counter in the library directly. The views do not learn of it this way,
    // which is why the stop is also reported to the agent below.
    QCOMPARE(pApi->cd_set_program_location(pHandle, pEntry), 0);
    engine()->freeAddress("cpu0", &pEntry);
    Morvanth::Vrn::Debugger::CoreLocation cStop = cpu0Stop();
    cStop.address = nStop;
    agent()->setLocation(cStop);
    TextEditor::TextEditorWidget* pWidget = pView->textWidget();
    const int nStopLine = pView->lines().indexOf(nStop, false) + 1;
    const int nTargetLine = pView->lines().indexOf(nTarget, false) + 1;
    // The target has to lie below the stop's row, so the two rows cannot be mixed up in the
    // checks.
    QVERIFY(nStopLine > 0 && nTargetLine > nStopLine);
    // Puts the cursor on the stop's row. A command that went by the cursor would then act on
    // address 0 and not on 8.
    pView->gotoLine(nStopLine, 0, false);
    QCOMPARE(pView->currentLine(), nStopLine);

    const QTextCursor cLine(pWidget->document()->findBlockByNumber(nTargetLine - 1));
    // cursorRect gives viewport coordinates, and the request carries the middle of the target row.
    emit pWidget->customContextMenuRequested(pWidget->cursorRect(cLine).center());
    QMenu* pMenu = pView->contextMenu();
    QVERIFY(pMenu && pMenu->isVisible());
    QAction* pAction = Core::ActionManager::command(command.toLatin1().constData())->action();
    QVERIFY(pAction->isEnabled());
    // Chosen by keyboard as a user would: the active action runs on Return and the menu closes.
    // Triggering the action directly would pass by the menu.
    pMenu->setActiveAction(pAction);
    QTest::keyClick(pMenu, Qt::Key_Return);
    QVERIFY(!pMenu->isVisible());
    // A run ends some time later, so the program counter is awaited. Both commands end at the same
    // address, one by running and the other by setting it.
    QTRY_COMPARE(programCounter("cpu0"), nTarget);
    QTRY_COMPARE(pView->location().address, nTarget);
    QVERIFY(pView->locationMark());
    QCOMPARE(pView->locationMark()->lineNumber(), nTargetLine);
    // The text cursor has left the stop's row and followed the new location.
    QCOMPARE(pView->currentLine(), nTargetLine);
}

// A stop on the first instruction of the code shows the arrow on that instruction's row, not on the file
// header or the source line before it.
void TestDisassemblerView::locationArrowOnTheInstruction()
{
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    Morvanth::Vrn::Debugger::CoreLocation cStop = cpu0Stop();
    cStop.address = 0;
    agent()->setLocation(cStop);
    QVERIFY(pView->lines().count() > 1);
    // Makes sure that the listing does begin with a line without an address, which is the case
    // this test is about.
    QVERIFY(!pView->lines().at(0).hasAddress);
    // Counts the lines before the first instruction. This index is found without indexOf, so the
    // mark is checked independently of that function.
    int nFirst = 0;
    while (!pView->lines().at(nFirst).hasAddress)
        ++nFirst;
    QCOMPARE(pView->lines().at(nFirst).address, quint64(0));
    QVERIFY(pView->locationMark());
    QCOMPARE(pView->locationMark()->lineNumber(), nFirst + 1);
}

void TestDisassemblerView::blockedHostFeatures_data()
{
    QTest::addColumn<bool>("otherEditorLeft");
    QTest::newRow("a source editor stays") << true;
    QTest::newRow("no editor stays") << false;
}

// Text features a disassembly has no use for are off while a disassembler is current, and back after.
void TestDisassemblerView::blockedHostFeatures()
{
    QFETCH(bool, otherEditorLeft);
    // Gives one entry per feature, true where it is switched off: the advanced edit menu, the line
    // locator filter, Goto and Select Encoding.
    const auto blocked = [] {
        Core::ActionContainer* pAdvanced = Core::ActionManager::actionContainer(Core::Constants::M_EDIT_ADVANCED);
        Core::ILocatorFilter* pFilter = nullptr;
        // The locator filter is found by its id among the objects registered with the plugin
        // manager. It must exist there, as its state is read without a check.
        for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
            if (auto* pCandidate = qobject_cast<Core::ILocatorFilter*>(pObject);
                pCandidate && pCandidate->id() == Core::Id(Core::Constants::LINE_FILTER))
                pFilter = pCandidate;
        QList<bool> cStates{!pAdvanced->menu()->isEnabled(), !pFilter->isEnabled()};
        for (const char* pId : {Core::Constants::GOTO, Core::Constants::SELECT_ENCODING})
            cStates << !Core::ActionManager::command(pId)->action()->isEnabled();
        return cStates;
    };
    const QList<bool> cAllOn{true, true, true, true};
    const QList<bool> cAllOff{false, false, false, false};
    QVERIFY(connectDual());
    // The starting point: nothing is switched off before a disassembler has been opened, also not
    // by an earlier test.
    QCOMPARE(blocked(), cAllOff);
    Core::IEditor* pSource = nullptr;
    QTemporaryFile cFile(QDir::tempPath() + QStringLiteral("/XXXXXX.txt"));
    if (otherEditorLeft) {
        QVERIFY(cFile.open());
        cFile.close();
        pSource = Core::EditorManager::openEditor(cFile.fileName());
        QVERIFY(pSource);
    }
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QCOMPARE(blocked(), cAllOn);
    // With a second editor open, each switch between the two has to turn the features on or off.
    if (pSource) {
        Core::EditorManager::activateEditor(pSource);
        QCOMPARE(blocked(), cAllOff);
        Core::EditorManager::activateEditor(pView);
        QCOMPARE(blocked(), cAllOn);
    }
    // Turned on behind the view's back: the view's focus turns them off again.
    DisassemblerView::blockTextEditorActions(false);
    // Emitted by hand, since real focus depends on the window system of the machine. The effect
    // may need a turn of the event loop, hence QTRY.
    emit pView->textWidget()->focusIn();
    QTRY_COMPARE(blocked(), cAllOn);
    Core::EditorManager::closeEditor(pView, false);
    // Holds whether the source editor becomes current or no editor is left.
    QCOMPARE(blocked(), cAllOff);
}

void TestDisassemblerView::symbolsChanged_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<bool>("refetched");
    QTest::newRow("the view's core") << "cpu0" << true;
    QTest::newRow("another core") << "cpu1" << false;
}

// New symbol files of the view's core refill the instruction sets, select Auto and fetch again.
void TestDisassemblerView::symbolsChanged()
{
    QFETCH(QString, core);
    QFETCH(bool, refetched);
    QVERIFY(connectDual());
    agent()->setLocation(cpu0Stop());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QComboBox* pSets = pView->instructionSets();
    // Emptied on purpose: a refill shows as two entries, while a view that ignores the signal
    // keeps none.
    pSets->clear();
    const long nBefore = m_pFixture->calls("cd_disassemble_forward");
    // The signal is emitted without loading a file. The checks follow without waiting, so the view
    // has to fetch before emit returns.
    emit engine()->symbolManager()->symbolsChanged(core, true);
    QCOMPARE(m_pFixture->calls("cd_disassemble_forward") > nBefore, refetched);
    QCOMPARE(pSets->count(), refetched ? 2 : 0);
    if (refetched) {
        // Index 0 with the value -1 is Auto, selected again because the sets on offer may have
        // changed.
        QCOMPARE(pSets->currentIndex(), 0);
        QCOMPARE(pSets->currentData().toInt(), -1);
        QVERIFY(pView->lines().count() >= 500);
    }
}

void TestDisassemblerView::doubleClickOnAMessage_data()
{
    QTest::addColumn<bool>("message");
    QTest::newRow("message shown") << true;
    QTest::newRow("code shown") << false;
}

// A double click on a message offers a symbol file; on code it is the text widget's.
void TestDisassemblerView::doubleClickOnAMessage()
{
    QFETCH(bool, message);
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    if (message)
        pView->onDeviceDisconnected();
    QCOMPARE(pView->textWidget()->isEnabled(), !message);
    // When code is shown no answer is prepared, and the list of seen dialogs must stay empty.
    TestSupport::DialogAnswerer cDialogs(500);
    if (message)
        cDialogs.reject().withText(QStringLiteral("Add Symbol File"));
    // Sent to the viewport also while the widget is disabled, because that is the state in which a
    // message is shown.
    QTest::mouseDClick(pView->textWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), message ? 1 : 0);
}

void TestDisassemblerView::breakpointFromView_data()
{
    QTest::addColumn<bool>("marginClick"); // else the toggle command at the cursor
    QTest::newRow("margin click") << true;
    QTest::newRow("toggle command") << false;
}

// A line of a stopped core's disassembly takes an address breakpoint as a source line does; a second
// toggle removes it.
void TestDisassemblerView::breakpointFromView()
{
    QFETCH(bool, marginClick);
    QVERIFY(connectWithCpu0Paused());
    m_pHost->show();
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QCOMPARE(Core::EditorManager::currentEditor(), pView);
    TextEditor::TextEditorWidget* pWidget = pView->textWidget();
    // The address 0x1c was chosen as a line of its own, and the check below makes sure that the
    // window holds it.
    const int nLine = pView->lines().indexOf(0x1c, false) + 1;
    QVERIFY(nLine > 0);
    // The margin is a child widget that can be reached only by its object name.
    auto* pMargin = pWidget->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    QVERIFY(pMargin);
    const QTextCursor cLine(pWidget->document()->findBlockByNumber(nLine - 1));
    // The row's height comes from the text viewport and is used in the margin, as both show the
    // same rows side by side. Two pixels from the left is inside the margin.
    const QPoint cPoint(2, pWidget->cursorRect(cLine).center().y());
    const auto toggle = [&] {
        if (marginClick) {
            QTest::mouseClick(pMargin, Qt::LeftButton, Qt::NoModifier, cPoint);
            return;
        }
        // The command works on the cursor's line, so the cursor goes there first. The margin takes
        // the row from the click and leaves this out.
        pView->gotoLine(nLine, 0, false);
        Core::Command* pCommand = Core::ActionManager::command("Debugger.Break.Toggle");
        QVERIFY(pCommand);
        pCommand->action()->trigger();
    };
    using Morvanth::Debugger::Breakpoint;
    // Looks the breakpoint up anew on each call, since a pointer kept from before the second
    // toggle would outlive the object.
    const auto found = [&] {
        return m_pManager->breakpointHandler()->findAddressBreakpoint("cpu0", 0x1c, Breakpoint::Kind::Address,
                                                                      Breakpoint::ResourceType::Program);
    };
    toggle();
    QVERIFY(found());
    // Enabled by hand, as the second toggle is meant for a breakpoint that is enabled.
    found()->setState(Breakpoint::State::Enabled);
    toggle();
    QVERIFY(!found());
}

void TestDisassemblerView::replaceText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("same") << "a\nb\nc" << "a\nb\nc";
    // The last two old lines are the first two new ones, as when a window moves to higher
    // addresses. Such a shift can keep c and d and replace only the rest.
    QTest::newRow("moved down") << "a\nb\nc\nd" << "c\nd\ne\nf";
    QTest::newRow("moved up") << "c\nd\ne" << "a\nb\nc\nd";
    QTest::newRow("middle changed") << "a\nb\nc" << "a\nx\ny\nc";
    QTest::newRow("middle gone") << "a\nb\nc" << "a\nc";
    QTest::newRow("last gone") << "a\nb" << "a";
    QTest::newRow("first gone") << "a\nb" << "b";
    QTest::newRow("added at the end") << "a" << "a\nb\nc";
    QTest::newRow("added at the start") << "c" << "a\nb\nc";
    QTest::newRow("all new") << "a\nb" << "x\ny\nz";
    // An empty text still has one block, which fits the check for the number of newlines plus one.
    QTest::newRow("to empty") << "a\nb" << "";
    QTest::newRow("from empty") << "" << "a\nb";
    // With equal lines there are several ways to match old and new, and each must lead to the same
    // text.
    QTest::newRow("repeated lines") << "a\na\na" << "a\na";
    QTest::newRow("empty lines") << "a\n\nb" << "\na\n\n";
    // The header stays in place while the lines under it move, so the kept run is not at the start
    // of the old text.
    QTest::newRow("moved down under a header") << "h\na\nb\nc\nd\ne" << "h\nc\nd\ne\nf\ng";
    QTest::newRow("moved up under a header") << "h\nc\nd\ne\nf" << "h\na\nb\nc\nd\ne";
    // The repeated x matches at several shifts, so a single equal line is not enough to tell how
    // far the text moved.
    QTest::newRow("moved with repeated lines") << "h\nx\na\nx\nb\nx" << "h\nx\nb\nx\nc\nx\nd";
    // Only c and d in the middle are shared. Both ends differ in content and the texts differ in
    // length.
    QTest::newRow("shared run inside") << "a\nb\nc\nd\ne" << "x\nc\nd\ny";
    QTest::newRow("shared run to the end") << "a\nb\nc" << "b\nc";
    QTest::newRow("shared run from the start") << "b\nc" << "a\nb\nc\nd";
}

// Only differing lines are replaced, yet the text, cursor and scroll bars are what setPlainText leaves.
void TestDisassemblerView::replaceText()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    TextEditor::TextDocument cDocument;
    // The document is declared before the widget, so it is destroyed after it.
    Morvanth::Vrn::Editors::DisassemblerWidget cWidget(&cDocument);
    cWidget.setPlainText(before);
    cWidget.replaceText(after);
    QCOMPARE(cWidget.toPlainText(), after);
    // QTextDocument has one block more than the text has newlines, also when the text ends with
    // one.
    QCOMPARE(cWidget.document()->blockCount(), after.count('\n') + 1);
    // setPlainText clears the undo history and leaves the document unmodified. Replacing single
    // lines must do the same, or Undo would bring back old code.
    QVERIFY(!cWidget.document()->isUndoAvailable());
    QVERIFY(!cWidget.document()->isModified());
    // The same text again leaves what a full replacement leaves, also after an edit in between.
    cWidget.replaceText(after);
    QCOMPARE(cWidget.toPlainText(), after);
    // Changes the document behind replaceText's back. If it compared only with the text it was
    // last given, it would find no difference and leave "edited" standing.
    QTextCursor(cWidget.document()).insertText(QStringLiteral("edited\n"));
    cWidget.replaceText(after);
    QCOMPARE(cWidget.toPlainText(), after);
    QCOMPARE(cWidget.textCursor().position(), 0);
    // Another text set meanwhile (a message) is replaced as well.
    cWidget.setPlainText(QStringLiteral("message"));
    cWidget.replaceText(after);
    QCOMPARE(cWidget.toPlainText(), after);
    // Scrolled down in a longer text, the replaced one starts at the top.
    const QString cFiller = QString(QStringLiteral("filler\n")).repeated(60);
    // Sixty lines do not fit into a widget 100 pixels high, so the scroll bar can move to 20. The
    // shared lines at the start would otherwise let the old position stay.
    cWidget.resize(300, 100);
    cWidget.setPlainText(cFiller + before);
    cWidget.verticalScrollBar()->setValue(20);
    cWidget.moveCursor(QTextCursor::End);
    // The cursor at the end and the moved scroll bar both have to return to the start, although
    // all filler lines are kept.
    cWidget.replaceText(cFiller + after);
    QCOMPARE(cWidget.toPlainText(), cFiller + after);
    QCOMPARE(cWidget.textCursor().position(), 0);
    QCOMPARE(cWidget.verticalScrollBar()->value(), 0);
}

// A refresh shows the window as read now: a source file changed on disk meanwhile, mixed mode switched.
// Refreshes keep showing the manager's location icon, and the window as a fresh view shows it.
void TestDisassemblerView::refreshKeepsWhatAFreshViewShows()
{
    QVERIFY(connectWithCpu0Paused());
    agent()->setLocation(cpu0Stop());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView && pView->locationMark());
    // QIcon cannot be compared, so the rendered 16-pixel images are.
    const QImage cIcon = m_pManager->icon(46).pixmap(16).toImage();
    for (int n = 0; n < 3; ++n) {
        // Emptying the cache makes the next setLocation fetch again. Three rounds show that the
        // mark and its icon outlast more than the first refresh.
        pView->resetLines();
        pView->setLocation(cpu0Stop(), false);
        QVERIFY(pView->locationMark());
        QCOMPARE(pView->locationMark()->icon().pixmap(16).toImage(), cIcon);
        QCOMPARE(pView->locationMark()->lineNumber(), pView->lines().indexOf(0x10, false) + 1);
    }
    DisassemblerView* pFresh = agent()->openView("cpu0", true);
    QVERIFY(pFresh && pFresh != pView);
    // The text after several partial replacements must equal the one a new view fills in from
    // nothing.
    QCOMPARE(pView->textWidget()->toPlainText(), pFresh->textWidget()->toPlainText());
    QCOMPARE(pView->locationMark()->lineNumber(), pFresh->locationMark()->lineNumber());
}

void TestDisassemblerView::refreshShowsWhatChangedMeanwhile()
{
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView && pView->lines().count() >= 500);
    // Builds the text from the view's cached lines with a reader of its own, so the editor's
    // content is compared with what its cache stands for.
    auto shown = [&] {
        return Morvanth::Vrn::Editors::DisassemblyReader(m_pManager->services(), "cpu0").displayText(pView->lines());
    };
    QCOMPARE(pView->textWidget()->toPlainText(), shown());
    // The source file changes only after the view has been filled, so its old line is already
    // known when the refresh comes.
    QVERIFY(commentDemoLine("changed"));
    for (bool bMixed : {true, false}) {
        // Mixed mode decides whether source lines are shown. The comment must appear in the first
        // round and be gone in the second.
        pView->mixedMode()->setChecked(bMixed);
        pView->resetLines();
        // After resetLines the cache is empty, so this call fetches and shows the window around
        // 0x10 again.
        pView->setLocation(Morvanth::Vrn::Debugger::CoreLocation("cpu0", 0x10), false);
        QCOMPARE(pView->textWidget()->toPlainText(), shown());
        QCOMPARE(pView->textWidget()->toPlainText().contains(QStringLiteral("/* changed */")), bMixed);
    }
}

// F1 in a disassembler: the host asks the view, which hands over the kit help's page of the word at the cursor,
// or the kit help's index for a word it does not name.
void TestDisassemblerView::contextHelpThroughTheHost()
{
    // Done before a view is opened, as the source text is read with the fetch. It brings a word
    // that the kit's help knows into the listing.
    QVERIFY(commentDemoLine("simtool"));
    m_pManager->updateDeviceLock(m_pFixture->kitUri, true);
    // Emitted by hand in place of the host's help engine. The check below shows that the kit's
    // help is registered afterwards.
    emit Core::HelpManager::Signals::instance()->setupFinished();
    QCOMPARE(Morvanth::Vrn::Plugin::PluginManager::instance()->helpNamespace(), QStringLiteral("org.zelk.simkit.demo"));
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QPlainTextEdit* pText = pView->textWidget();
    // The first word has an entry of its own in the help and leads to that place on its page. The
    // second has none and leads to the index.
    const struct
    {
        QString word;
        QString link;
    } aCases[] = {{QStringLiteral("simtool"), QStringLiteral("qthelp://org.zelk.simkit.demo/doc/simkit.html#simtool")},
                  {QStringLiteral("twice"), QStringLiteral("qthelp://org.zelk.simkit.demo/doc/index.html")}};
    for (const auto& cCase : aCases) {
        const int nAt = pText->toPlainText().indexOf(cCase.word);
        QVERIFY2(nAt > 0, qPrintable(cCase.word));
        QTextCursor cCursor = pText->textCursor();
        // Two characters into the word, so the word has to be found around the cursor and not just
        // after it.
        cCursor.setPosition(nAt + 2);
        pText->setTextCursor(cCursor);
        // Asked with the viewport, the widget that has the mouse and paints the text. The host
        // must get from there to the view.
        const Core::HelpItem cItem = Core::HelpManager::contextHelpFor(pText->viewport());
        QCOMPARE(cItem.helpId(), cCase.link);
        QCOMPARE(Core::HelpManager::urlForItem(cItem).toString(), cCase.link);
    }
    // An empty kit address replaces the one set above, so the kit does not stay selected for later
    // tests.
    m_pManager->updateDeviceLock(std::string(), true);
}

// The main function needs only the class declaration. Test bodies further down belong to the run
// just the same.
HOST_GUI_TEST_MAIN(TestDisassemblerView)
enum SessionEnd { StopSession, Detach, ConnectionLost, SymbolsFirst };

void TestDisassemblerView::sessionEndUnderAView_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("closed");
    // A session ended on purpose closes its views. When the device is lost instead, they stay open
    // with a message.
    QTest::newRow("stop") << int(StopSession) << true;
    QTest::newRow("detach") << int(Detach) << true;
    QTest::newRow("connection lost") << int(ConnectionLost) << false;
    QTest::newRow("symbols unloaded, then the device") << int(SymbolsFirst) << false;
}

// The cores and their symbols go while a view of a stopped core is open: the view lets them go, the session's
// own end closes it, and the next session finds the symbol files to load again.
void TestDisassemblerView::sessionEndUnderAView()
{
    QFETCH(int, end);
    QFETCH(bool, closed);
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    agent()->setLocation(cpu0Stop());
    QVERIFY(pView->locationMark());
    // Becomes null as soon as the view is destroyed, so the test can ask about the view after the
    // session's end.
    QPointer<DisassemblerView> pGuard(pView);
    Morvanth::Debugger::SymbolManager* pSymbols = engine()->symbolManager();
    if (end == StopSession)
        m_pManager->stopSession(true);
    else if (end == Detach)
        m_pManager->handleDetach();
    // Here the symbols go first, while the view is still open on a connected core. In the other
    // rows they go with the connection or the session.
    if (end == SymbolsFirst)
        pSymbols->unloadSymbolFiles(std::string());
    // Called on the engine and not on the manager, so the connection ends without the session
    // being ended on purpose.
    if (end == ConnectionLost || end == SymbolsFirst)
        engine()->disconnectDevice(nullptr);
    // Closed views are deleted later, and no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!engine()->isDeviceConnected());
    // A view counts as closed when it is destroyed or when the agent no longer knows it.
    QCOMPARE(pGuard.isNull() || !agent()->findView(DisassemblerAgent::Opened, "cpu0"), closed);
    QVERIFY(!pSymbols->hasSymbolFiles("cpu0", true));
    if (!closed) {
        QVERIFY(!pView->textWidget()->isEnabled());
        QVERIFY(!pView->locationMark());
        QVERIFY(pView->textWidget()->toPlainText().startsWith(QStringLiteral("Connection to the device has been lost")));
        // A refresh without a device must keep the message and must not enable the text again.
        pView->refreshContent();
        QVERIFY(!pView->textWidget()->isEnabled());
    }
    // A new session starts without the views of the last.
    const std::string cElf = (m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    // The same kit and program start once more. This works only if the last session left neither
    // cores nor symbols behind.
    QVERIFY(m_pManager->startSession(m_pFixture->kitUri, "device://sim/dual", {ELF{"cpu0", cElf}}, 0, false));
    QVERIFY(pGuard.isNull() || !agent()->findView(DisassemblerAgent::Opened, "cpu0"));
    QVERIFY(engine()->loadSymbols("cpu0"));
    QVERIFY(pSymbols->hasSymbolFiles("cpu0", true));
}

void TestDisassemblerView::locationWithoutAnEditor_data()
{
    QTest::addColumn<bool>("lineAddress"); // else an address without a source line
    QTest::addColumn<bool>("addressBreakpoint");
    QTest::addColumn<bool>("disassembly");
    QTest::newRow("address without a line") << false << false << true;
    QTest::newRow("line with an address breakpoint") << true << true << true;
    QTest::newRow("line") << true << false << false;
}

// With every editor closed a stop is shown: in its source file, else, and at an address breakpoint, in a new
// disassembler view of the core with the location marked.
void TestDisassemblerView::locationWithoutAnEditor()
{
    QFETCH(bool, lineAddress);
    QFETCH(bool, addressBreakpoint);
    QFETCH(bool, disassembly);
    QVERIFY(connectWithCpu0Paused());
    m_pManager->selectCore(QStringLiteral("cpu0"));
    // Starting and pausing may have opened an editor, and the test needs the case with none.
    Core::EditorManager::closeAllEditors(false);
    QVERIFY(!Core::EditorManager::currentEditor());
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug("cpu0", &pApi, &pHandle));
    // An address of the demo program without a source line, which the check of sourceLocation
    // below confirms.
    quint64 nAddress = 0x84;
    if (lineAddress) {
        const void* pLine = nullptr;
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        QCOMPARE(pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/demo/demo.c", 11, &pLine), 0);
        pApi->cd_get_logical_address_value(pLine, 0, &nValue, &nSpace);
        // Only the number is kept. The location needs an address made by the engine, which is
        // created and freed further down.
        pApi->cd_free_logical_address(pLine);
        nAddress = nValue;
    }
    const void* pAddress = engine()->createProgramAddress("cpu0", nAddress);
    QVERIFY(pAddress);
    std::string cFile;
    uint32_t nLine = uint32_t(-1);
    // Confirms the row's premise: the address has a source line exactly when the row says so.
    QCOMPARE(engine()->symbolManager()->sourceLocation("cpu0", pAddress, cFile, nLine), lineAddress);
    Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", &m_pFixture->icons);
    cBreakpoint.setAddress(nAddress);
    // A breakpoint set on an address asks for the disassembly even where a source line is known.
    if (addressBreakpoint)
        QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false));
    m_pManager->applyLocation("cpu0", pAddress, true);
    QVERIFY(engine()->freeAddress("cpu0", &pAddress));
    auto* pView = qobject_cast<DisassemblerView*>(Core::EditorManager::currentEditor());
    QCOMPARE(pView != nullptr, disassembly);
    // Either way an editor must have opened. In the last row it is the source file, and the checks
    // after it concern only a disassembler.
    QVERIFY(Core::EditorManager::currentEditor());
    if (!pView)
        return;
    QCOMPARE(pView->coreName(), std::string("cpu0"));
    QVERIFY(pView->locationMark());
    QCOMPARE(pView->locationMark()->lineNumber(), pView->lines().indexOf(nAddress, false) + 1);
}

// Without a core to show the open views say so.
void TestDisassemblerView::noPoweredCore()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    QVERIFY(pView);
    // An empty name selects no core. The view of cpu1 has to react although the selection never
    // named its core.
    m_pManager->selectCore(QString());
    QCOMPARE(pView->textWidget()->toPlainText(),
             QStringLiteral("No cores are powered.  Disassembly is not possible at this time."));
    QVERIFY(!pView->textWidget()->isEnabled());
}

// Refresh Views fetches the open views again; a core that runs has no location mark.
void TestDisassemblerView::runningAndRefreshedViews()
{
    QVERIFY(connectWithCpu0Paused());
    m_pManager->selectCore(QStringLiteral("cpu0"));
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    // The mark comes with the updates that follow the selection, so it is awaited before calls are
    // counted.
    QTRY_VERIFY(pView->locationMark());
    const long nBefore = m_pFixture->calls("cd_disassemble_forward");
    m_pManager->handleViewRefresh(false);
    // More calls, not exactly one more, as several views or updates may fetch during a refresh.
    QVERIFY(m_pFixture->calls("cd_disassemble_forward") > nBefore);
    // Checked without waiting: the refresh itself has to put the mark back.
    QVERIFY(pView->locationMark());
    QVERIFY(EngineFixture::runCore(engine(), "cpu0"));
    // The engine reports the running core through events, so the mark goes a little later.
    QTRY_VERIFY(!pView->locationMark());
}

void TestDisassemblerView::editorSwitchSetsLineCommands_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("none") << "none";
    QTest::newRow("text") << "text";
    QTest::newRow("disassembler") << "disassembler";
    QTest::newRow("text after a disassembler") << "text after disassembler";
    QTest::newRow("disassembler closed") << "disassembler closed";
}

// The breakpoint and tracepoint commands of a line are there while a text or disassembler editor is current, Add
// Data Breakpoint while a disassembler is.
void TestDisassemblerView::editorSwitchSetsLineCommands()
{
    QFETCH(QString, editor);
    QVERIFY(connectDual());
    QTemporaryFile cFile(QDir::tempPath() + QStringLiteral("/XXXXXX.txt"));
    QVERIFY(cFile.open());
    cFile.close();
    // Opening and closing an editor first makes each row start from a real switch. The row "none"
    // then tests the state after a close and not the initial one.
    QVERIFY(Core::EditorManager::openEditor(cFile.fileName()));
    Core::EditorManager::closeAllEditors(false);
    // The second half catches "text after disassembler", which opens the disassembler first and
    // the text editor after it.
    if (editor.startsWith(QLatin1String("disassembler")) || editor.endsWith(QLatin1String("disassembler")))
        QVERIFY(agent()->openView("cpu0", false));
    if (editor.startsWith(QLatin1String("text")))
        QVERIFY(Core::EditorManager::openEditor(cFile.fileName()));
    if (editor.endsWith(QLatin1String("closed")))
        Core::EditorManager::closeAllEditors(false);
    const bool bText = editor.startsWith(QLatin1String("text"));
    // An exact comparison, so "disassembler closed" counts as no editor.
    const bool bDisassembler = editor == QLatin1String("disassembler");
    // A failure prints the command's id, as the loop gives no other hint which of them was wrong.
    for (const char* pId : {"Debugger.Break.Toggle", "Debugger.Break.Toggle.Disabled", "Debugger.Break.Add",
                            "Debugger.Break.Add.Disabled", "Debugger.Trace.In.Toggle", "Debugger.Trace.Out.Toggle",
                            "Debugger.Trace.In.Add", "Debugger.Trace.Out.Add"})
        QVERIFY2(Core::ActionManager::command(pId)->action()->isEnabled() == (bText || bDisassembler), pId);
    QCOMPARE(Core::ActionManager::command("Debugger.Break.Data")->action()->isEnabled(), bDisassembler);
}

void TestDisassemblerView::trackVariables_data()
{
    QTest::addColumn<int>("tracking"); // 0 off, 1 partially, 2 fully
    QTest::newRow("off") << 0;
    QTest::newRow("partially") << 1;
    QTest::newRow("fully") << 2;
}

// Tracking variables partially looks for the words of the cursor's line as the location mark is placed; tracking
// them fully looks for the word at the cursor as it moves.
void TestDisassemblerView::trackVariables()
{
    QFETCH(int, tracking);
    QVERIFY(connectWithCpu0Paused());
    // After the connection, which reads the setting stored by an earlier session.
    engine()->setTrackVariables(tracking);
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    // One line down, as the arrow key moves it (with or without a laid-out view).
    const auto down = [pView] {
        QTextCursor cCursor = pView->textWidget()->textCursor();
        cCursor.movePosition(QTextCursor::NextBlock);
        pView->textWidget()->setTextCursor(cCursor);
    };
    // The first stop moves the cursor to the location's line; the mark of the next one looks there.
    agent()->setLocation(cpu0Stop());
    // The first stop has moved the cursor off the start of the text, which the second one needs to
    // find words on the line.
    QVERIFY(pView->textWidget()->textCursor().position() > 0);
    // Listening starts only after the first stop, so just the second placing of the mark is
    // counted.
    QSignalSpy cLookups(engine(), &DebugEngine::selectByName);
    agent()->setLocation(cpu0Stop());
    QVERIFY(pView->locationMark());
    const int nAtTheMark = cLookups.count();
    // Separates lookups made by the mark from those made by moving the cursor.
    cLookups.clear();
    // Ten lines down, so that cursor moves pass lines of several kinds. Partial tracking must stay
    // quiet for all of them.
    for (int i = 0; i < 10; ++i)
        down();
    // Each mode reacts to its own event only: with tracking off, both counts stay at 0.
    QCOMPARE(nAtTheMark > 0, tracking == 1);
    QCOMPARE(cLookups.count() > 0, tracking == 2);
}

void TestDisassemblerView::wordsSentFromTheCursor_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("word");  // sent for a cursor move while tracking fully
    QTest::addColumn<QString>("words"); // sent for the location mark while tracking partially
    // Columns count from 0: the address fills 0 to 7, the bytes 9 to 16, stw starts at 20, r4 at
    // 24, r2 at 29, and the closing bracket is at 34.
    const QString cStore = QStringLiteral("00000014 4a420000   stw r4, [r2, 0]");
    QTest::newRow("on the instruction") << cStore << 20 << "stw" << "stw|r4|r2|0";
    QTest::newRow("inside a word") << cStore << 22 << "stw" << "stw|r4|r2|0";
    // Column 26 is the comma after r4. No word stands there, so the one before it is taken.
    QTest::newRow("on a comma after a register") << cStore << 26 << "r4" << "r4|r2|0";
    QTest::newRow("inside a bracket") << cStore << 30 << "r2" << "r2|0";
    QTest::newRow("on the closing bracket") << cStore << 34 << "0" << "0";
    // Address and bytes count as words too, so partial tracking sends the whole line from here.
    QTest::newRow("on the address") << cStore << 3 << "00000014" << "00000014|4a420000|stw|r4|r2|0";
    QTest::newRow("source line") << "    29:             int result = outer(round);" << 26 << "result"
                                 << "result|outer|round";
}

// The words looked for in the variable views: the word at or before the cursor, and with partial tracking every
// word after it on its line.
void TestDisassemblerView::wordsSentFromTheCursor()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, word);
    QFETCH(QString, words);
    // Earlier tests leave the host taller than the fetched listing; a cursor move would then fetch further lines.
    m_pHost->resize(1280, 800);
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    agent()->setLocation(cpu0Stop());
    // Goes through the blocks until the text matches exactly. At the end the block becomes
    // invalid, so a missing line fails the next check and does not loop on.
    QTextBlock cLine = pView->textWidget()->document()->begin();
    while (cLine.isValid() && cLine.text() != line)
        cLine = cLine.next();
    QVERIFY2(cLine.isValid(), qPrintable(line));
    QSignalSpy cLookups(engine(), &DebugEngine::selectByName);
    // The second argument of the signal carries the words, joined by "|" when there are several.
    const auto sent = [&cLookups] { return cLookups.isEmpty() ? QString() : cLookups.last().at(1).toString(); };
    // Full tracking is switched on just before the cursor moves, so this one move accounts for the
    // single lookup.
    engine()->setTrackVariables(2);
    QTextCursor cCursor(cLine);
    cCursor.setPosition(cLine.position() + column);
    pView->textWidget()->setTextCursor(cCursor);
    QCOMPARE(cLookups.count(), 1);
    QCOMPARE(sent(), word);
    engine()->setTrackVariables(1);
    cLookups.clear();
    // The same stop again places the mark anew, while the cursor stays where the row put it. The
    // words therefore start at that column and not at the stop's line.
    agent()->setLocation(cpu0Stop());
    QCOMPARE(cLookups.count(), 1);
    QCOMPARE(sent(), words);
}

// A breakpoint that left the list before the marks were redrawn is neither read nor handed out.
void TestDisassemblerView::removedBreakpointIsNotRead()
{
    QVERIFY(connectWithCpu0Paused());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", &m_pFixture->icons);
    cBreakpoint.setAddress(0x10);
    // The returned pointer is the list's own breakpoint. The local one only served as a pattern
    // for it.
    Morvanth::Debugger::Breakpoint* pHeld = m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false);
    QVERIFY(pHeld);
    // Draws the marks now, so the view holds one for the breakpoint before it is removed.
    agent()->updateMarks();
    QCOMPARE(pView->breakpointMarks().size(), size_t(1));
    QVERIFY(agent()->findBreakpoint("cpu0", 0x10, pHeld->kind(), pHeld->resourceType()));
    // Kept as numbers, because pHeld may not be read after the removal.
    const int nKind = pHeld->kind();
    const int nType = pHeld->resourceType();
    QVERIFY(m_pManager->breakpointHandler()->removeBreakpoint(pHeld));
    QVERIFY(!agent()->findBreakpoint("cpu0", 0x10, nKind, nType));
    // The mark is still there at this point. Refreshing the content must manage without the
    // breakpoint it was made for.
    pView->refreshContent();
    // The mark keeps an address of its own and can be placed without asking the breakpoint.
    QCOMPARE(pView->breakpointMarks().front().address, quint64(0x10));
}

void TestDisassemblerView::markLeavesABreakpointMadeInItsPlace_data()
{
    QTest::addColumn<bool>("marginClick"); // else the toggle command at the cursor
    QTest::newRow("margin click") << true;
    QTest::newRow("toggle command") << false;
}

// A mark of a source breakpoint's resolved address hands out no breakpoint once that address went, also not a
// new one resolved where the old one lay in memory: a toggle on the mark's line makes an address breakpoint
// there and leaves the new resolved address as it is.
void TestDisassemblerView::markLeavesABreakpointMadeInItsPlace()
{
    QFETCH(bool, marginClick);
    using Morvanth::Debugger::Breakpoint;
    using Recycled = TestSupport::RecycledBreakpoint<Morvanth::Debugger::AddressBreakpoint>;
    QVERIFY(connectWithCpu0Paused());
    m_pHost->show();
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    QCOMPARE(Core::EditorManager::currentEditor(), pView);
    Morvanth::Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    Morvanth::Debugger::SourceBreakpoint cSource(&m_pFixture->icons, {});
    cSource.setLocation("/src/main.c", 10);
    cSource.setState(Breakpoint::State::Enabled);
    auto* pSource = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pList->addBreakpoint(&cSource, false));
    QVERIFY(pSource);
    // Adds a resolved address under the source breakpoint. The Recycled type makes a later one
    // take the memory of one that is gone, which an ordinary allocation would do only by chance.
    const auto resolveAt = [&](quint64 in_nAddress) {
        Recycled cResolved("cpu0", &m_pFixture->icons);
        cResolved.setAddress(in_nAddress);
        // The state is Disabled, so a toggle that reached this breakpoint would show in the last
        // checks.
        cResolved.setState(Breakpoint::State::Disabled);
        return pSource->addBreakpoint(&cResolved, false);
    };
    Breakpoint* pGone = resolveAt(0x1c);
    // The list's change is drawn by the manager's delayed redraw, which then asks the views for an update. The
    // engine merges requests for a core: the update may come in another requester's name.
    bool bUpdatedAfterDrawing = false;
    // Ends the connection when the test function returns, as the lambda refers to its local
    // variables.
    QObject cScope;
    connect(engine(), &DebugEngine::updateAllData, &cScope, [&](QObject*, bool, bool) {
        // Updates that arrive before the mark is drawn do not count. Only one that finds a mark
        // shows that the redraw has taken place.
        if (pView->breakpointMarks().size() == 1)
            bUpdatedAfterDrawing = true;
    });
    pList->applyBreakpoints(false);
    QVERIFY(QTest::qWaitFor([&] { return bUpdatedAfterDrawing; }, TestSupport::scaledTime(5000)));
    QCOMPARE(pView->breakpointMarks().size(), size_t(1));
    // Removes the resolved address and leaves the mark in the view. From here on pGone serves only
    // for comparing where objects lie in memory.
    pSource->unsetAll();
    Breakpoint* pNew = resolveAt(0x20);
    // Confirms the premise: the new breakpoint lies exactly where the old one did, so comparing
    // pointers alone could not tell them apart.
    QCOMPARE(pNew, pGone);
    // The new breakpoint resolves to 0x20, so the lookup for 0x1c must come back empty although a
    // mark is still drawn there.
    QVERIFY(!agent()->findBreakpoint("cpu0", 0x1c, Breakpoint::Kind::Address, Breakpoint::ResourceType::Program));
    const int nLine = pView->lines().indexOf(0x1c, false) + 1;
    QVERIFY(nLine > 0);
    if (marginClick) {
        TextEditor::TextEditorWidget* pWidget = pView->textWidget();
        auto* pMargin = pWidget->findChild<QWidget*>(QStringLiteral("MarkerArea"));
        QVERIFY(pMargin);
        const QTextCursor cLine(pWidget->document()->findBlockByNumber(nLine - 1));
        QTest::mouseClick(pMargin, Qt::LeftButton, Qt::NoModifier, QPoint(2, pWidget->cursorRect(cLine).center().y()));
    } else {
        pView->gotoLine(nLine, 0, false);
        Core::ActionManager::command("Debugger.Break.Toggle")->action()->trigger();
    }
    // Still disabled: the toggle on the line of 0x1c did not reach the breakpoint at 0x20.
    QCOMPARE(pNew->state(), int(Breakpoint::State::Disabled));
    QVERIFY(pList->findAddressBreakpoint("cpu0", 0x1c, Breakpoint::Kind::Address, Breakpoint::ResourceType::Program));
}

void TestDisassemblerView::showDisassemblerOfTheRequestedCore_data()
{
    QTest::addColumn<bool>("newWindow");
    QTest::newRow("current view") << false;
    QTest::newRow("new view") << true;
}

// Show Disassembler for a core brings that core's view forward, not one of the core that stopped last.
void TestDisassemblerView::showDisassemblerOfTheRequestedCore()
{
    QFETCH(bool, newWindow);
    QVERIFY(connectWithCpu0Paused());
    // cpu0 is the core that stopped last and would be shown if the request's own core were not
    // followed.
    agent()->setLocation(cpu0Stop());
    const void* pAddress = engine()->createProgramAddress("cpu1", 0x20);
    QVERIFY(pAddress);
    m_pManager->showDisassemblerAt("cpu1", pAddress, newWindow);
    QVERIFY(engine()->freeAddress("cpu1", &pAddress));
    auto* pView = qobject_cast<DisassemblerView*>(Core::EditorManager::currentEditor());
    QVERIFY(pView);
    QCOMPARE(pView->coreName(), std::string("cpu1"));
    QVERIFY(pView->lines().indexOf(0x20, false) >= 0);
    // The request must not have opened a view of cpu0 along the way, and none was open before.
    QVERIFY(!agent()->findView(DisassemblerAgent::Opened, "cpu0"));
}

// A view about to close forgets its slider and choosers: a slider held at an end scrolls no further.
void TestDisassemblerView::closingViewStopsScrolling()
{
    QVERIFY(connectDual());
    DisassemblerView* pView = agent()->openView("cpu1", false);
    QVERIFY(pView);
    QScrollBar* pOwn = pView->textWidget()->verticalScrollBar();
    pOwn->setValue(100);
    pView->onSliderPressed();
    // Moving the slider to its end while it is pressed queues the first step of the scrolling.
    pView->scrollBar()->setValue(pView->scrollBar()->maximum());
    const int nHeld = pOwn->value();
    // The slot is called without closing the editor, so the view still exists and can be examined.
    pView->onEditorAboutToClose(pView);
    // All three pointers have to be null, as the controls can be destroyed before the view is.
    QVERIFY(!pView->scrollBar() && !pView->instructionSets() && !pView->mixedMode());
    // What the held slider queued acts no more. Called here: the connect's own reports, still on their way
    // under load, may move the view, which the host would have removed by now.
    pView->onTriggerScroll();
    pView->onTriggerScroll();
    QCOMPARE(pOwn->value(), nHeld);
}

// At the top of a listing, on the lines before the first instruction, Auto names the set that instruction uses.
void TestDisassemblerView::autoShowsTheSetInUseAtTheTop()
{
    QVERIFY(connectWithCpu0Paused());
    agent()->setLocation(cpu0Stop());
    DisassemblerView* pView = agent()->openView("cpu0", false);
    QVERIFY(pView);
    // The window begins at address 0 although the stop is at 0x10, so the lines before the first
    // instruction can be reached.
    QCOMPARE(pView->lines().firstAddress(), quint64(0));
    QVERIFY(!pView->lines().at(0).hasAddress);
    QComboBox* pSets = pView->instructionSets();
    // Puts the cursor on the header line, which has no address and so no instruction set of its
    // own.
    pView->textWidget()->moveCursor(QTextCursor::Start);
    QCOMPARE(pView->textWidget()->textCursor().blockNumber(), 0);
    // The name in brackets comes from the first instruction after the cursor's line. Without that
    // step forward, Auto would stand alone here.
    QCOMPARE(pSets->itemText(0), QStringLiteral("Auto(sim32)"));
}

#include "tst_disassemblerview.moc"
