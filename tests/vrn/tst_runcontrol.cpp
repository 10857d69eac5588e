#include "ShippedKit.h"
#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "resources/Resources.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextMark.h"
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "widgets/LineEdit.h"
#include "widgets/MemoryBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QAction>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <memory>

using Morvanth::Debugger::DebugEngine;
using Morvanth::Debugger::ELF;
using Morvanth::Vrn::Debugger::DebugActions;
using Morvanth::Vrn::Debugger::DebugManager;
using TestSupport::EngineFixture;
using CORE_DEBUG = Morvanth::Device::CORE_DEBUG;

namespace {

const char* const s_pSource = "/src/demo/demo.c";

enum Command { StepInto, StepOver, StepOut, Continue, Pause };

QAction* command(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace

// Run control, the current core and its location in the editors, and the session questions, with the
// Debug mode's manager on a copy of the demo kit.
class TestRunControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void commandsNeedAReadyListedCore();
    void actionStates_data();
    void actionStates();
    void locationInTheSource();
    void breakpointMarkAtItsLineWithCode();
    void followsTheStoppedCore();
    void staleStateChangesNothing();
    void noCoresDebuggable();
    void transportDead_data();
    void transportDead();
    void reconnectFollowsTheStoppedCore();
    void declinedReconnectEndsTheSession_data();
    void declinedReconnectEndsTheSession();
    void lossIsToldOnce();
    void consoleOutputOutlivesALostConnection_data();
    void consoleOutputOutlivesALostConnection();
    void reconnectNamesEveryResetCore_data();
    void reconnectNamesEveryResetCore();
    void restartLeavesTheCoresWhereTheRestartPutThem();
    void questionsNeverStack();
    void connectionLostDuringCheckLeavesNoWaitCursor();
    void marksRedrawnOnceAfterBurst();
    void applyingBreakpointsIsImmediate();
    void newSymbolsRefreshTheStop();
    void disconnectionRemovesTheLocation();
    void runStateReportsLeaveTheCursorAlone_data();
    void runStateReportsLeaveTheCursorAlone();
    void refreshViewsReadsMemoryEditors();
    void detachSendsThePendingUpdates();
    void unwindingACoreThatRunsAgainIsNoError();

private:
    DebugEngine* engine() const { return m_pManager->debugEngine(); }
    bool connectDual(unsigned int in_nOptions = 0);
    uint64_t lineAddress(const std::string& in_cCore, int in_nLine);
    // Stops the core at a line of the demo by a breakpoint that goes again once it stopped.
    void stopAt(const std::string& in_cCore, int in_nLine);
    void waitState(const std::string& in_cCore, int in_nState);
    long calls(const char* in_pFunction) const;
    QString shownCore() const;
    // Adds the column "reconnect": the answer to the lost-connection question, Yes or No.
    static void addAnswerRows();
    // Drops the dual board's link and answers the lost-connection question (reconnect: Yes), after
    // in_cWhileAsked ran with the question up; false when the link did not drop or no question came.
    bool loseTheConnection(bool in_bReconnect, const std::function<void()>& in_cWhileAsked = {});
    // The Commands console with its tool started and the answer to print(6*7) shown.
    Morvanth::Debugger::CoreCommands* commandsConsoleAfterAnAnswer();
    QString consoleText() const;
    // The library's state of an attached core (1 running, 2 sleeping); -1 when it cannot be read.
    int libraryState(const std::string& in_cCore);

    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pFactory;
    std::unique_ptr<Morvanth::Vrn::Editors::MemoryViewFactory> m_pMemoryFactory;
    std::unique_ptr<Morvanth::Vrn::Editors::DisassemblerFactory> m_pDisassemblerFactory;
    std::unique_ptr<EngineFixture> m_pFixture;
    std::unique_ptr<DebugManager> m_pManager;
    QStringList m_cMessages;
};

void TestRunControl::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pFactory = std::make_unique<TextEditor::PlainTextEditorFactory>();
    m_pMemoryFactory = std::make_unique<Morvanth::Vrn::Editors::MemoryViewFactory>();
    m_pDisassemblerFactory = std::make_unique<Morvanth::Vrn::Editors::DisassemblerFactory>();
}

void TestRunControl::cleanupTestCase()
{
    m_pDisassemblerFactory.reset();
    m_pMemoryFactory.reset();
    m_pFactory.reset();
    m_pHost.reset();
}

void TestRunControl::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pFixture->engine.reset();
    m_pManager = std::make_unique<DebugManager>();
    m_cMessages.clear();
    connect(engine(), &DebugEngine::systemInfo, this, [this](const QString& in_cText) { m_cMessages << in_cText; });
}

void TestRunControl::cleanup()
{
    Core::EditorManager::closeAllEditors(false);
    m_pManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pFixture.reset();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool TestRunControl::connectDual(unsigned int in_nOptions)
{
    // Both cores attach paused; cpu1 runs, so that the window follows cpu0 when it stops.
    if (!m_pFixture->connectDemoDual(engine(), in_nOptions) || !EngineFixture::runCore(engine(), "cpu1"))
        return false;
    // The window learns the core states queued.
    QCoreApplication::processEvents();
    return true;
}

uint64_t TestRunControl::lineAddress(const std::string& in_cCore, int in_nLine)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug(in_cCore, &pApi, &pHandle)
        && pApi->cd_get_single_break_address_from_source_location(pHandle, s_pSource, in_nLine, &pAddress) == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

// Running counts for sleeping too.
void TestRunControl::waitState(const std::string& in_cCore, int in_nState)
{
    auto reached = [&] {
        const int nState = engine()->coreState(in_cCore);
        return nState == in_nState || (in_nState == Morvanth::Debugger::Running && nState == Morvanth::Debugger::Sleeping);
    };
    QVERIFY2(QTest::qWaitFor(reached, TestSupport::scaledTime(5000)),
             qPrintable(QStringLiteral("%1 in state %2").arg(QString::fromStdString(in_cCore)).arg(engine()->coreState(in_cCore))));
    QCoreApplication::processEvents();
}

void TestRunControl::stopAt(const std::string& in_cCore, int in_nLine)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug(in_cCore, &pApi, &pHandle));
    const void* pAddress = engine()->createProgramAddress(in_cCore, lineAddress(in_cCore, in_nLine));
    QVERIFY(pAddress);
    QCOMPARE(pApi->cd_set_program_bp(pHandle, pAddress, -1, nullptr), 0);
    // The engine learns of the stop queued: until it reported it, its Paused may be the one from before the run
    // while the library's location is the line already.
    QSignalSpy cStates(engine(), qOverload<QString, int>(&DebugEngine::coreState));
    const QVariantList cStopped{QString::fromStdString(in_cCore), int(Morvanth::Debugger::Paused)};
    if (engine()->coreState(in_cCore) != Morvanth::Debugger::Running)
        QCOMPARE(pApi->cd_run(pHandle), 0);
    const uint64_t nLine = lineAddress(in_cCore, in_nLine);
    QVERIFY(QTest::qWaitFor([&] {
        const void* pPc = nullptr;
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        if (!cStates.contains(cStopped) || engine()->coreState(in_cCore) != Morvanth::Debugger::Paused
            || pApi->cd_get_program_location(pHandle, &pPc))
            return false;
        pApi->cd_get_logical_address_value(pPc, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pPc);
        return nValue == nLine;
    }, TestSupport::scaledTime(5000)));
    QCoreApplication::processEvents();
    QCOMPARE(pApi->cd_remove_program_bp(pHandle, pAddress), 0);
    QVERIFY(engine()->freeAddress(in_cCore, &pAddress));
}

long TestRunControl::calls(const char* in_pFunction) const
{
    using Count = long (*)(const char*);
    const Count pCount = m_pFixture->cd<Count>("sim_call_count");
    return pCount ? pCount(in_pFunction) : -1;
}

QString TestRunControl::shownCore() const
{
    return m_pManager->debugMainWindow()->coreBox()->currentCoreName();
}

void TestRunControl::commands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("called");
    QTest::addColumn<QStringList>("notCalled");
    QTest::addColumn<QString>("message");
    const QStringList cInto{"cd_step_source_line", "cd_step_instruction"};
    const QStringList cOver{"cd_step_over_source_line", "cd_step_over"};
    const QString cIntoSource = QStringLiteral("DebugManager::handleStepIn() - cd_step_source_line()");
    const QString cOverSource = QStringLiteral("DebugManager::stepOver() - cd_step_over_source_line()");
    QTest::newRow("into 0") << int(StepInto) << 0 << QStringList(cInto.mid(0, 1)) << QStringList(cInto.mid(1)) << QString();
    QTest::newRow("into 41") << int(StepInto) << 41 << cInto << QStringList() << QString();
    QTest::newRow("into 5") << int(StepInto) << 5 << cInto << QStringList() << cIntoSource;
    QTest::newRow("into 97") << int(StepInto) << 97 << QStringList(cInto.mid(0, 1)) << QStringList(cInto.mid(1)) << QString();
    QTest::newRow("over 0") << int(StepOver) << 0 << QStringList(cOver.mid(0, 1)) << QStringList(cOver.mid(1)) << QString();
    QTest::newRow("over 41") << int(StepOver) << 41 << cOver << QStringList() << QString();
    QTest::newRow("over 5") << int(StepOver) << 5 << cOver << QStringList() << cOverSource;
    QTest::newRow("over 97") << int(StepOver) << 97 << QStringList(cOver.mid(0, 1)) << QStringList(cOver.mid(1)) << QString();
    const QStringList cOut{"cd_step_out"};
    const QString cOutText = QStringLiteral("DebugManager::stepOut() - cd_step_out()");
    QTest::newRow("out 0") << int(StepOut) << 0 << cOut << QStringList() << QString();
    QTest::newRow("out 41") << int(StepOut) << 41 << cOut << QStringList() << cOutText;
    QTest::newRow("out 5") << int(StepOut) << 5 << cOut << QStringList() << cOutText;
    QTest::newRow("out 97") << int(StepOut) << 97 << cOut << QStringList() << QString();
    const QStringList cRun{"cd_run"};
    QTest::newRow("continue 0") << int(Continue) << 0 << cRun << QStringList() << QString();
    QTest::newRow("continue 41") << int(Continue) << 41 << cRun << QStringList() << QStringLiteral("Continue FAILED");
    QTest::newRow("continue 5") << int(Continue) << 5 << cRun << QStringList() << QStringLiteral("Continue FAILED");
    QTest::newRow("continue 97") << int(Continue) << 97 << cRun << QStringList() << QStringLiteral("Continue FAILED");
    const QStringList cPause{"cd_pause"};
    const QString cPauseText = QStringLiteral("DebugManager::handleInterrupt() - cd_pause()");
    QTest::newRow("pause 0") << int(Pause) << 0 << cPause << QStringList() << QString();
    QTest::newRow("pause 41") << int(Pause) << 41 << cPause << QStringList() << cPauseText;
    QTest::newRow("pause 5") << int(Pause) << 5 << cPause << QStringList() << cPauseText;
    QTest::newRow("pause 97") << int(Pause) << 97 << cPause << QStringList() << cPauseText;
}

// Each command once on the demo stopped at inner's first line, the library answering the first call.
void TestRunControl::commands()
{
    QFETCH(int, command);
    QFETCH(int, result);
    QFETCH(QStringList, called);
    QFETCH(QStringList, notCalled);
    QFETCH(QString, message);
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    if (command == Pause) {
        m_pManager->handleContinue(false);
        waitState("cpu0", Morvanth::Debugger::Running);
    }
    QMap<QString, long> cBefore;
    for (const QString& cName : called + notCalled)
        cBefore[cName] = calls(qPrintable(cName));
    m_cMessages.clear();
    m_pFixture->inject(true, qPrintable(called.first()), result);
    switch (command) {
    case StepInto: m_pManager->handleStepIn(false); break;
    case StepOver: m_pManager->handleStepOver(false); break;
    case StepOut: m_pManager->handleStepOut(false); break;
    case Continue: m_pManager->handleContinue(false); break;
    default: m_pManager->handlePause(false); break;
    }
    m_pFixture->clearFaults();
    for (const QString& cName : called)
        QVERIFY2(calls(qPrintable(cName)) == cBefore[cName] + 1,
                 qPrintable(QStringLiteral("%1: %2 calls before, %3 after; cpu0 in state %4")
                                .arg(cName)
                                .arg(cBefore[cName])
                                .arg(calls(qPrintable(cName)))
                                .arg(engine()->coreState("cpu0"))));
    for (const QString& cName : notCalled)
        QVERIFY2(calls(qPrintable(cName)) == cBefore[cName], qPrintable(cName));
    const QStringList cErrors = m_cMessages.filter(QStringLiteral("FAIL")) + m_cMessages.filter(QStringLiteral("DebugManager::"));
    if (message.isEmpty())
        QVERIFY2(cErrors.isEmpty(), qPrintable(cErrors.join(QLatin1Char('\n'))));
    else
        QVERIFY2(cErrors.size() == 1 && cErrors.first().contains(message), qPrintable(m_cMessages.join(QLatin1Char('\n'))));
}

void TestRunControl::commandsNeedAReadyListedCore()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    const long nSteps = calls("cd_step_source_line");
    const long nRuns = calls("cd_run");
    // Running: no step, no second run.
    m_pManager->handleContinue(false);
    waitState("cpu0", Morvanth::Debugger::Running);
    m_pManager->handleStepIn(false);
    m_pManager->handleContinue(false);
    QCOMPARE(calls("cd_step_source_line"), nSteps);
    QCOMPARE(calls("cd_run"), nRuns + 1);
    // A current core missing from the engine's core list is not paused.
    const long nPauses = calls("cd_pause");
    m_pManager->onCoreListUpdated({QStringLiteral("cpu1")});
    m_pManager->handlePause(false);
    QCOMPARE(calls("cd_pause"), nPauses);
    m_pManager->onCoreListUpdated({QStringLiteral("cpu0"), QStringLiteral("cpu1")});
    m_pManager->handlePause(false);
    QCOMPARE(calls("cd_pause"), nPauses + 1);
}

void TestRunControl::actionStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("otherCore");
    QTest::addColumn<bool>("pauseShown");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<bool>("locate");
    // Rows of the current core; then the same states for another core change nothing.
    const struct
    {
        int state;
        bool pauseShown, pause, steps, locate;
    } cRows[] = {{0, false, false, false, false}, {1, false, false, true, true},  {2, true, true, false, true},
                 {3, true, true, false, true},    {4, false, false, true, true},  {5, false, false, false, true},
                 {6, false, false, false, false}, {7, false, false, true, true},  {-1, false, false, true, true}};
    for (const auto& cRow : cRows) {
        QTest::addRow("current core, state %d", cRow.state)
            << cRow.state << false << cRow.pauseShown << cRow.pause << cRow.steps << cRow.locate;
        QTest::addRow("other core, state %d", cRow.state) << cRow.state << true << false << false << true << true;
    }
}

// From the current core stopped (Continue and the steps on), a state report for a core.
void TestRunControl::actionStates()
{
    QFETCH(int, state);
    QFETCH(bool, otherCore);
    QFETCH(bool, pauseShown);
    QFETCH(bool, pause);
    QFETCH(bool, steps);
    QFETCH(bool, locate);
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    m_pManager->updateRunState(otherCore ? "cpu1" : "cpu0", state, false);
    QAction* pPause = m_pManager->action(DebugActions::Pause);
    QAction* pContinue = m_pManager->action(DebugActions::Continue);
    QCOMPARE(pPause->isEnabled(), pause);
    QCOMPARE(pContinue->isEnabled(), steps);
    for (DebugActions::Action eStep : {DebugActions::StepOver, DebugActions::StepIn, DebugActions::StepOut})
        QCOMPARE(m_pManager->action(eStep)->isEnabled(), steps);
    // The manager's own button comes first (the managers of earlier tests left theirs).
    const QList<QAction*> cBar = Core::ModeManager::actions();
    const auto pShown = std::find_if(cBar.begin(), cBar.end(), [](QAction* in_pAction) {
        return in_pAction == command("Debugger.Pause") || in_pAction == command("Debugger.Continue");
    });
    QVERIFY(pShown != cBar.end());
    QCOMPARE(*pShown, command(pauseShown ? "Debugger.Pause" : "Debugger.Continue"));
    QCOMPARE(m_pManager->action(DebugActions::ShowLocation)->isEnabled(), locate);
    // A new disassembler follows the locate actions; source to disassembly follows the source agent's rule for
    // the cursor's line, the stop's line with code, and is off without a current core.
    QCOMPARE(m_pManager->action(DebugActions::DisassemblerEditor)->isEnabled(), locate);
    QCOMPARE(m_pManager->action(DebugActions::SourceDisassembler)->isEnabled(), locate);
}

void TestRunControl::locationInTheSource()
{
    // The paused core's location opens the source at the connect already; the stop reuses that editor.
    QSignalSpy cOpened(Core::EditorManager::instance(), &Core::EditorManager::editorOpened);
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    const QString cSource = m_pFixture->kitFolder + QStringLiteral("/demo/demo.c");
    QTRY_VERIFY(Core::EditorManager::currentEditor());
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    QCOMPARE(QFileInfo(pEditor->document()->filePath().toString()), QFileInfo(cSource));
    QCOMPARE(pEditor->currentLine(), 11);
    QCOMPARE(m_pManager->location().line, 11);
    QCOMPARE(m_pManager->location().address, lineAddress("cpu0", 11));
    Morvanth::Vrn::Editors::SourceAgent* pAgent = m_pManager->sourceAgent();
    QVERIFY(pAgent->locationMark());
    QCOMPARE(pAgent->locationMark()->lineNumber(), 11);
    QCOMPARE(pAgent->locationMark()->category(), Core::Id("Zelk.Debugger.Mark.Location"));
    QVERIFY(pAgent->locationMark()->isLineHighlighted());
    QCOMPARE(cOpened.count(), 1);

    // The same location again opens and activates nothing.
    Core::IEditor* pHeader = Core::EditorManager::openEditor(m_pFixture->kitFolder + QStringLiteral("/demo/demo.h"));
    QVERIFY(pHeader);
    const void* pAddress = engine()->createProgramAddress("cpu0", lineAddress("cpu0", 11));
    emit engine()->setLocation(QStringLiteral("cpu0"), pAddress, true);
    QCOMPARE(Core::EditorManager::currentEditor(), pHeader);
    QCOMPARE(cOpened.count(), 2);
    Core::EditorManager::activateEditor(pEditor);
    // An address that cannot be read changes nothing.
    const auto cBefore = m_pManager->location();
    emit engine()->setLocation(QStringLiteral("nocore"), pAddress, true);
    QCOMPARE(m_pManager->location().address, cBefore.address);
    QCOMPARE(m_pManager->location().core, cBefore.core);
    QVERIFY(pAgent->locationMark());
    QVERIFY(engine()->freeAddress("cpu0", &pAddress));

    // A step moves the mark at once.
    m_pManager->handleStepOver(false);
    QTRY_COMPARE(pAgent->locationMark() ? pAgent->locationMark()->lineNumber() : -1, 12);
    QCOMPARE(Core::EditorManager::currentEditor(), pEditor);
    QCOMPARE(cOpened.count(), 2);

    // No core: no mark.
    m_pManager->selectCore(QString());
    QVERIFY(!pAgent->locationMark());
}

void TestRunControl::breakpointMarkAtItsLineWithCode()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_VERIFY(m_pManager->sourceAgent()->locationMark());
    Morvanth::Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    // Line 16 is the line of middle's brace; its code starts at line 17.
    cBreakpoint.setLocation(m_pFixture->kitFolder.toStdString() + "/demo/demo.c", 16);
    auto* pHeld = static_cast<Morvanth::Debugger::SourceBreakpoint*>(pList->addBreakpoint(&cBreakpoint, true));
    QVERIFY(pHeld);
    QTRY_COMPARE(m_pManager->sourceAgent()->breakpointMarks().size(), 1);
    TextEditor::TextMark* pMark = m_pManager->sourceAgent()->breakpointMarks().first();
    QCOMPARE(pMark->category(), Core::Id("Zelk.Debugger.Mark.Breakpoint"));
    QCOMPARE(pMark->lineNumber(), pHeld->lineNumber(false));
    QCOMPARE(pHeld->lineNumber(false), 17);
    QCOMPARE(pMark->icon().cacheKey(), pHeld->stateIcon().cacheKey());
    QCOMPARE(m_pManager->sourceAgent()->findBreakpointAt(pMark->document()->filePath().toString(), 17, 2, 0), pHeld);
}

// The dual board: cpu0 stops at a breakpoint while cpu1 runs, then runs again while cpu1 is paused.
void TestRunControl::followsTheStoppedCore()
{
    QVERIFY(connectDual());
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug("cpu1", &pApi, &pHandle));
    if (engine()->coreState("cpu1") != Morvanth::Debugger::Running)
        QCOMPARE(pApi->cd_run(pHandle), 0);
    waitState("cpu1", Morvanth::Debugger::Running);
    stopAt("cpu0", 11);
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu0"));
    QCOMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    // cpu1 pauses, then cpu0 runs again: cpu1 is shown.
    QCOMPARE(pApi->cd_pause(pHandle), 0);
    waitState("cpu1", Morvanth::Debugger::Paused);
    QVERIFY(engine()->getCoreDebug("cpu0", &pApi, &pHandle));
    QCOMPARE(pApi->cd_run(pHandle), 0);
    waitState("cpu0", Morvanth::Debugger::Running);
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu1"));
    QCOMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu1"));
}

void TestRunControl::staleStateChangesNothing()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu0"));
    Morvanth::Debugger::CoreBox* pBox = m_pManager->debugMainWindow()->coreBox();
    const int nState = pBox->currentCoreState();
    // cpu0 is paused: a late report of it running is stale.
    m_pManager->debugMainWindow()->onCoreState(QStringLiteral("cpu0"), Morvanth::Debugger::Running);
    QCOMPARE(pBox->currentCoreState(), nState);
    QCOMPARE(shownCore(), QStringLiteral("cpu0"));
}

// Both cores powered down two seconds after the check: one question; Reconnect connects again without the
// reset, so without a core check.
void TestRunControl::noCoresDebuggable()
{
    QList<bool> cChecks;
    connect(engine(), &DebugEngine::setCoreChecking, this, [&](bool in_bSet) { cChecks << in_bSet; });
    const std::string cElf = (m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    QVERIFY(engine()->connectDevice(nullptr, false, m_pFixture->kitUri, "device://sim/dual", std::string(),
                                    {ELF{"cpu0", cElf}}, 0x10, false));
    QVERIFY(cChecks.contains(false));
    QTRY_VERIFY(cChecks.endsWith(true));
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        cChecks.clear();
        for (QAbstractButton* pButton : static_cast<QMessageBox*>(in_pDialog)->buttons())
            if (pButton->text() == QStringLiteral("&Reconnect"))
                pButton->click();
    }).withText(QStringLiteral("No Cores Debuggable"));
    using Power = int (*)(const char*, int);
    const Power pPower = m_pFixture->dc<Power>("sim_set_core_power");
    QVERIFY(pPower);
    QElapsedTimer cTimer;
    cTimer.start();
    QCOMPARE(pPower("device://sim/dual/cpu0", 0), 0);
    QCOMPARE(pPower("device://sim/dual/cpu1", 0), 0);
    QVERIFY(cDialogs.wait());
    QVERIFY(cTimer.elapsed() >= 1900);
    QCOMPARE(cDialogs.seen().size(), 1);
    QTRY_VERIFY(engine()->isDeviceConnected());
    QVERIFY(!cChecks.contains(false));
    QVERIFY(!QGuiApplication::overrideCursor());
    // No second question while no core became debuggable.
    QTest::qWait(2500);
    QCOMPARE(cDialogs.seen().size(), 1);
}

void TestRunControl::addAnswerRows()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("No: the session ends") << false;
    QTest::newRow("Yes: reconnected") << true;
}

bool TestRunControl::loseTheConnection(bool in_bReconnect, const std::function<void()>& in_cWhileAsked)
{
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        if (in_cWhileAsked)
            in_cWhileAsked();
        static_cast<QMessageBox*>(in_pDialog)->button(in_bReconnect ? QMessageBox::Yes : QMessageBox::No)->click();
    }).withText(QStringLiteral("Transport Dead"));
    using Drop = int (*)(const char*);
    const int nConnections = m_pFixture->dc<Drop>("sim_drop_connection")("device://sim/dual");
    if (nConnections != 1) {
        qWarning("sim_drop_connection: %d connections", nConnections);
        return false;
    }
    return cDialogs.wait();
}

void TestRunControl::transportDead_data()
{
    addAnswerRows();
}

// The engine asks once it lost the device.
void TestRunControl::transportDead()
{
    QFETCH(bool, reconnect);
    QVERIFY(connectDual());
    Core::ModeManager::activateMode("Debugger.DebugMode");
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(reconnect ? QMessageBox::Yes : QMessageBox::No).withText(QStringLiteral("Transport Dead"));
    emit engine()->requestDeviceDisconnect();
    QVERIFY(cDialogs.wait());
    QCOMPARE(engine()->isDeviceConnected(), reconnect);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(reconnect ? "Debugger.DebugMode" : "Edit"));
}

// The device is lost while cpu0 is stopped at a line and cpu1 runs; Yes reconnects. The reconnect restarts
// the demo on both cores, paused at its entry: General Messages says so for cpu0, the kit's console tabs stay
// as they were, cpu0 stays the current core, no view opens for cpu1 and cpu1 runs again. The next stop of
// cpu0 is followed as before the loss.
void TestRunControl::reconnectFollowsTheStoppedCore()
{
    QVERIFY(connectDual());
    Core::ModeManager::activateMode("Debugger.DebugMode");
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    const QList<Morvanth::Debugger::CoreWidget*> cTabs = m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands"));
    QVERIFY(!cTabs.isEmpty());
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(loseTheConnection(true));
    QTRY_VERIFY(engine()->isDeviceConnected());
    waitState("cpu0", Morvanth::Debugger::Paused);
    // The session loads the symbol files it had again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(engine()->symbolManager()->hasSymbolFiles("cpu0", true), TestSupport::scaledTime(5000));
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu0"));
    QCOMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    const QStringList cReset = Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("reset the program of cpu0:"));
    QCOMPARE(cReset.size(), 1);
    QCOMPARE(m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")), cTabs);
    QVERIFY(!m_pManager->disassemblerAgent()->findView(Morvanth::Vrn::Editors::DisassemblerAgent::Opened, "cpu1"));

    // cpu1 ran before the loss: it runs again.
    waitState("cpu1", Morvanth::Debugger::Running);
    stopAt("cpu0", 11);
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu0"));
    QCOMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    QCOMPARE(m_pManager->location().line, 11);
    QVERIFY(!m_pManager->disassemblerAgent()->findView(Morvanth::Vrn::Editors::DisassemblerAgent::Opened, "cpu1"));
}

void TestRunControl::declinedReconnectEndsTheSession_data()
{
    QTest::addColumn<bool>("tryFirst");
    // Whether the session is the last one holding the kit's libraries, as in the IDE (the test's own session
    // closed): its end unloads them.
    QTest::addColumn<bool>("lastHolder");
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes, then No at Unable To Reconnect") << true << false;
    QTest::newRow("No, the session the libraries' last holder") << false << true;
}

// The board vanishes (its folder renamed away) while cpu0 is stopped and the reconnect is declined: the session
// ends as Stop ends it, and once the board is back it is released and the next session connects.
void TestRunControl::declinedReconnectEndsTheSession()
{
    QFETCH(bool, tryFirst);
    QFETCH(bool, lastHolder);
    QVERIFY(connectDual());
    if (lastHolder)
        m_pFixture->closeSession();
    Core::ModeManager::activateMode("Debugger.DebugMode");
    stopAt("cpu0", 11);
    TestSupport::DialogAnswerer cDialogs;
    if (tryFirst) {
        cDialogs.button(QMessageBox::Yes).withText(QStringLiteral("Transport Dead"));
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("Unable To Reconnect"));
    } else {
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("Transport Dead"));
    }
    const QString cBoard = m_pFixture->boards() + QStringLiteral("/dual");
    QVERIFY(QDir().rename(cBoard, cBoard + QStringLiteral("-away")));
    QVERIFY(cDialogs.wait());
    QVERIFY(!engine()->isDeviceConnected());
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    QVERIFY(!m_pManager->action(DebugActions::Stop)->isEnabled());
    QVERIFY(m_pManager->action(DebugActions::Attach)->isEnabled());
    QVERIFY(QDir().rename(cBoard + QStringLiteral("-away"), cBoard));
    const QString cOwner = QStringLiteral("owner=\"%1\"").arg(QCoreApplication::applicationPid());
    const QString cState = cBoard + QStringLiteral("/state.xml");
    QTRY_VERIFY_WITH_TIMEOUT(!QString::fromUtf8(TestSupport::readBytes(cState)).contains(cOwner),
                             TestSupport::scaledTime(5000));
    QVERIFY2(m_pManager->startSession(m_pFixture->kitUri, "device://sim/dual", {}, 0, false),
             qPrintable(m_cMessages.join(QLatin1Char('\n'))));
    QVERIFY(engine()->isDeviceConnected());
    QVERIFY(m_pManager->action(DebugActions::Stop)->isEnabled());
    m_pManager->stopSession(true);
    // The board is free again: no process holds it.
    QVERIFY(!QString::fromUtf8(TestSupport::readBytes(cState)).contains(cOwner));
}

// A lost connection is told once, on one line; what the views fail to read while the question is up is not
// told again, and once the session ended failures are told as before.
void TestRunControl::lossIsToldOnce()
{
    QVERIFY(connectDual());
    Core::ModeManager::activateMode("Debugger.DebugMode");
    stopAt("cpu0", 11);
    m_cMessages.clear();
    QVERIFY(loseTheConnection(false, [&] {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        // What a view does with a call the lost link fails; a second report of the loss.
        if (engine()->getCoreDebug("cpu0", &pApi, &pHandle))
            engine()->reportError(pApi, "CoreRegisters::getRegisterList() - cd_get_register_list()", nullptr);
        m_pFixture->dc<int (*)(const char*, int)>("sim_raise_event")("device://sim/dual", 5);
        QTest::qWait(100);
    }));
    const QStringList cLosses = m_cMessages.filter(QStringLiteral("lost"));
    QCOMPARE(cLosses.size(), 1);
    QVERIFY2(cLosses.first().startsWith(QStringLiteral("Device: ")) && !cLosses.first().contains(QLatin1Char('\n')),
             qPrintable(cLosses.first()));
    QVERIFY2(m_cMessages.filter(QStringLiteral("Core: ")).isEmpty(), qPrintable(m_cMessages.join(QLatin1Char('\n'))));
    QVERIFY(!engine()->isDeviceConnected());
    m_cMessages.clear();
    engine()->reportError(nullptr, "a later failure", nullptr);
    QCOMPARE(m_cMessages.size(), 1);
}

Morvanth::Debugger::CoreCommands* TestRunControl::commandsConsoleAfterAnAnswer()
{
    Morvanth::Debugger::CoreCommands* pFound = nullptr;
    for (Morvanth::Debugger::CoreWidget* pView : m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")))
        if (auto* pConsole = qobject_cast<Morvanth::Debugger::CoreCommands*>(pView))
            if (pConsole->command() == "kit://plugins/tabs/Commands")
                pFound = pConsole;
    if (!pFound)
        return nullptr;
    // The tool runs as the kit says, or as an earlier session left it.
    auto started = [&] { return consoleText().contains(QStringLiteral("Simulated kit console")); };
    if (!QTest::qWaitFor([&] { return started() || consoleText().contains(QStringLiteral("Stopped Session")); },
                         TestSupport::scaledTime(10000)))
        return nullptr;
    if (!started())
        for (QToolButton* pButton : pFound->findChildren<QToolButton*>())
            if (pButton->toolTip() == QStringLiteral("Start Session"))
                pButton->click();
    if (!QTest::qWaitFor(started, TestSupport::scaledTime(10000)))
        return nullptr;
    auto* pInput = pFound->findChild<Morvanth::Widgets::LineEdit*>();
    QTest::keyClicks(pInput, QStringLiteral("print(6*7)"));
    QTest::keyClick(pInput, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return consoleText().contains(QStringLiteral("print(6*7)\n42\n")); },
                         TestSupport::scaledTime(10000)))
        return nullptr;
    return pFound;
}

QString TestRunControl::consoleText() const
{
    for (Morvanth::Debugger::CoreWidget* pView : m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")))
        if (auto* pConsole = qobject_cast<Morvanth::Debugger::CoreCommands*>(pView))
            if (pConsole->command() == "kit://plugins/tabs/Commands")
                return pConsole->findChild<QTextEdit*>(QStringLiteral("textEdit_trace"))->toPlainText();
    return QString();
}

int TestRunControl::libraryState(const std::string& in_cCore)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    int nState = -1;
    if (!engine()->getCoreDebug(in_cCore, &pApi, &pHandle) || pApi->cd_get_core_state(pHandle, &nState) != 0)
        return -1;
    return nState;
}

void TestRunControl::consoleOutputOutlivesALostConnection_data()
{
    addAnswerRows();
}

// The Commands console's tool goes on while the lost-connection question is up and after the answer: its output
// stays the last thing shown, with no second session. The core's loss unloads the symbol files, which asks the
// console for an update; it runs while the question is up, as it does a second after the loss.
void TestRunControl::consoleOutputOutlivesALostConnection()
{
    QFETCH(bool, reconnect);
    QVERIFY(connectDual());
    // The device the project names, as the IDE sets it.
    engine()->setDeviceProperty("device", "device://sim/dual", false);
    Core::ModeManager::activateMode("Debugger.DebugMode");
    const QPointer<Morvanth::Debugger::CoreCommands> pConsole = commandsConsoleAfterAnAnswer();
    QVERIFY(pConsole);
    const QString cHistory = QStringLiteral("print(6*7)\n42\n");
    QString cDuringQuestion;
    QVERIFY(loseTheConnection(reconnect, [&] {
        if (pConsole)
            pConsole->onDelayEventUpdate(Morvanth::Helper::DelayEvent());
        cDuringQuestion = consoleText();
    }));
    QVERIFY2(cDuringQuestion.endsWith(cHistory), qPrintable(cDuringQuestion));
    QCOMPARE(cDuringQuestion.count(QStringLiteral("Session Started")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(engine()->isDeviceConnected(), reconnect, TestSupport::scaledTime(5000));
    // No ends the session as Stop does.
    if (!reconnect)
        return;
    QVERIFY(pConsole);
    pConsole->onDelayEventUpdate(Morvanth::Helper::DelayEvent());
    QVERIFY2(consoleText().endsWith(cHistory), qPrintable(consoleText()));
    QCOMPARE(consoleText().count(QStringLiteral("Session Started")), 1);
}

void TestRunControl::reconnectNamesEveryResetCore_data()
{
    QTest::addColumn<QString>("before"); // cpu1 before the loss: "stopped" at line 11, "sleeping", "unpowered"
    QTest::addColumn<QString>("note");   // General Messages' note of cpu1; empty: none
    QTest::newRow("stopped") << "stopped" << "of cpu1: it had stopped at 0x";
    // cpu1 runs from the connect on: the demo runs into its sleep at once.
    QTest::newRow("sleeping") << "sleeping" << "of cpu1: it was sleeping and starts again at 0x";
    QTest::newRow("unpowered") << "unpowered" << "";
}

// Yes to the lost-connection question: every core the reconnect reset is named once.
void TestRunControl::reconnectNamesEveryResetCore()
{
    QFETCH(QString, before);
    QFETCH(QString, note);
    QVERIFY(connectDual());
    Core::ModeManager::activateMode("Debugger.DebugMode");
    if (before == "sleeping") {
        waitState("cpu1", Morvanth::Debugger::Running);
        QTRY_COMPARE(engine()->coreState("cpu1"), int(Morvanth::Debugger::Sleeping));
        QCoreApplication::processEvents();
    } else if (before == "stopped") {
        stopAt("cpu1", 11);
    } else if (before == "unpowered") {
        using Power = int (*)(const char*, int);
        QCOMPARE(m_pFixture->dc<Power>("sim_set_core_power")("device://sim/dual/cpu1", 0), 0);
        waitState("cpu1", Morvanth::Debugger::Unpowered);
    }
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(loseTheConnection(true));
    QTRY_VERIFY_WITH_TIMEOUT(engine()->isDeviceConnected(), TestSupport::scaledTime(5000));
    const QStringList cNotes =
        Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("The reconnect reset the program of cpu1"));
    QCOMPARE(cNotes.size(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(cNotes.first().contains(note), qPrintable(cNotes.first()));
}

// Restart Debugger starts the session again: a core that ran is left where the restart put it, and no note
// calls it a loss. The single-core board cannot reset, so the restart attaches its core at once.
void TestRunControl::restartLeavesTheCoresWhereTheRestartPutThem()
{
    const std::string cElf = (m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    QVERIFY(engine()->connectDevice(nullptr, false, m_pFixture->kitUri, "device://sim/solo", std::string(),
                                    {ELF{"cpu0", cElf}}, 0, false));
    QVERIFY(EngineFixture::runCore(engine(), "cpu0"));
    QCoreApplication::processEvents();
    Core::ModeManager::activateMode("Debugger.DebugMode");
    const int nMessages = Core::MessageManager::messages().size();
    m_pManager->handleRestart();
    QVERIFY(engine()->isCoreAttached("cpu0"));
    QCOMPARE(libraryState("cpu0"), 0);
    QCOMPARE(Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("reset the program")), QStringList());
}

// While one question is open the other is not asked.
void TestRunControl::questionsNeverStack()
{
    QVERIFY(connectDual());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([this](QWidget* in_pDialog) {
        emit engine()->requestDeviceDisconnect();
        static_cast<QMessageBox*>(in_pDialog)->done(0);
    }).withText(QStringLiteral("No Cores Debuggable"));
    using Power = int (*)(const char*, int);
    const Power pPower = m_pFixture->dc<Power>("sim_set_core_power");
    QCOMPARE(pPower("device://sim/dual/cpu0", 0), 0);
    QCOMPARE(pPower("device://sim/dual/cpu1", 0), 0);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 1);
    // Afterwards questions are asked again.
    cDialogs.button(QMessageBox::No).withText(QStringLiteral("Transport Dead"));
    emit engine()->requestDeviceDisconnect();
    QVERIFY(cDialogs.wait());
}

// The check sets the wait cursor; a connection that ends during it leaves none.
void TestRunControl::connectionLostDuringCheckLeavesNoWaitCursor()
{
    bool bCursorDuringCheck = false;
    connect(engine(), &DebugEngine::setCoreChecking, this, [&](bool in_bSet) {
        bCursorDuringCheck = bCursorDuringCheck || (!in_bSet && QGuiApplication::overrideCursor());
    });
    QSignalSpy cDisconnected(engine(), &DebugEngine::deviceDisconnected);
    QVERIFY(engine()->connectDevice(nullptr, false, m_pFixture->kitUri, "device://sim/dual", std::string(), {}, 0x10,
                                    false));
    QVERIFY(bCursorDuringCheck);
    QVERIFY(QGuiApplication::overrideCursor());
    engine()->disconnectDevice(nullptr);
    QVERIFY(!cDisconnected.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Ten requests within the delay redraw the breakpoint marks once (a redraw takes the mark off its document
// and puts a new one on: two changes), half a second after the last.
void TestRunControl::marksRedrawnOnceAfterBurst()
{
    QVERIFY(connectDual());
    auto* pEditor = Core::EditorManager::openEditor(m_pFixture->kitFolder + QStringLiteral("/demo/demo.c"));
    QVERIFY(pEditor);
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(pEditor->document()->filePath().toString().toStdString(), 11);
    QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    QTRY_COMPARE(m_pManager->sourceAgent()->breakpointMarks().size(), 1);
    QTest::qWait(1000);
    auto* pDocument = qobject_cast<TextEditor::TextDocument*>(pEditor->document());
    QSignalSpy cChanges(pDocument, &TextEditor::TextDocument::marksChanged);
    for (int i = 0; i < 10; ++i) {
        emit m_pManager->breakpointHandler()->update(false);
        QTest::qWait(10);
    }
    QCOMPARE(cChanges.count(), 0);
    // One redraw tells the document once.
    QTRY_COMPARE(cChanges.count(), 1);
    QTest::qWait(1000);
    QCOMPARE(cChanges.count(), 1);
}

void TestRunControl::applyingBreakpointsIsImmediate()
{
    QVERIFY(connectDual());
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(s_pSource, 11);
    auto* pHeld = m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false);
    QVERIFY(pHeld);
    QCOMPARE(pHeld->state(), int(Morvanth::Debugger::Breakpoint::State::Pending));
    emit m_pManager->breakpointHandler()->update(true);
    QCOMPARE(pHeld->state(), int(Morvanth::Debugger::Breakpoint::State::Enabled));
}

// New symbols at a stop put the location, the top frame, the tracked core and the marks right at once.
void TestRunControl::newSymbolsRefreshTheStop()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(shownCore(), QStringLiteral("cpu0"));
    Morvanth::Vrn::Editors::SourceAgent* pAgent = m_pManager->sourceAgent();
    QTRY_VERIFY(pAgent->locationMark());
    Morvanth::Debugger::SymbolManager* pSymbols = engine()->symbolManager();
    auto markLine = [&] { return pAgent->locationMark() ? pAgent->locationMark()->lineNumber() : -1; };

    // The mark is placed again.
    pAgent->removeLocationMark();
    emit pSymbols->symbolsChanged(QStringLiteral("cpu0"), false);
    QCOMPARE(markLine(), 11);

    // A caller frame shown: back to the top frame.
    QVERIFY(engine()->selectFrame("cpu0", 1, true));
    QTRY_VERIFY(markLine() != 11);
    emit pSymbols->symbolsChanged(QStringLiteral("cpu0"), false);
    QCOMPARE(engine()->currentFrame("cpu0"), 0u);
    QCOMPARE(markLine(), 11);

    // The running core shown: the window goes back to the stopped one.
    QVERIFY(m_pManager->debugMainWindow()->selectCore(QStringLiteral("cpu1")));
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu1"));
    emit pSymbols->symbolsChanged(QStringLiteral("cpu1"), false);
    QCOMPARE(shownCore(), QStringLiteral("cpu0"));
    QCOMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));

    // A new breakpoint's mark is drawn without the delay.
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(m_pFixture->kitFolder.toStdString() + "/demo/demo.c", 16);
    QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    QVERIFY(pAgent->breakpointMarks().isEmpty());
    emit pSymbols->symbolsChanged(QStringLiteral("cpu0"), false);
    QCOMPARE(pAgent->breakpointMarks().size(), 1);
    QCOMPARE(pAgent->breakpointMarks().first()->lineNumber(), 17);
}

void TestRunControl::runStateReportsLeaveTheCursorAlone_data()
{
    QTest::addColumn<bool>("disassembler"); // else the source editor of the stop
    QTest::newRow("source editor") << false;
    QTest::newRow("disassembler") << true;
}

// Run-state reports of a core that runs and sleeps in turn set the commands of the current editor's cursor as
// its last move left them, and look for nothing in the variable views.
void TestRunControl::runStateReportsLeaveTheCursorAlone()
{
    QFETCH(bool, disassembler);
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    engine()->setTrackVariables(2);
    if (disassembler) {
        QVERIFY(m_pManager->disassemblerAgent()->openView("cpu0", false));
    } else {
        QTRY_VERIFY(qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor()));
        TextEditor::TextEditorWidget* pWidget =
            qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor())->editorWidget();
        // The last "m" of "int twice = m + m;" selected.
        QTextCursor cCursor(pWidget->document()->findBlockByNumber(10));
        cCursor.movePosition(QTextCursor::EndOfBlock);
        cCursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 1);
        cCursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 1);
        QCOMPARE(cCursor.selectedText(), QStringLiteral("m"));
        pWidget->setTextCursor(cCursor);
    }
    const QStringList cIds{"Debugger.Source.Disassembler", "Debugger.Source.Variable",    "Debugger.Source.Watch",
                           "Debugger.Source.SetPC",        "Debugger.Disassembler.Source", "Debugger.Disassembler.Locate",
                           "Debugger.Disassembler.SetPC"};
    const auto states = [&cIds] {
        QStringList cOn;
        for (const QString& cId : cIds)
            if (command(cId.toLatin1().constData())->isEnabled())
                cOn << cId;
        return cOn;
    };
    const QStringList cAfterTheMove = states();
    QVERIFY(!cAfterTheMove.isEmpty());
    QSignalSpy cLookups(engine(), &DebugEngine::selectByName);
    QSignalSpy cShown(engine()->variableManager(), &Morvanth::Debugger::VariableManager::variableShow);
    for (int nState : {int(Morvanth::Debugger::Running), int(Morvanth::Debugger::Sleeping),
                       int(Morvanth::Debugger::Running), int(Morvanth::Debugger::Sleeping)})
        m_pManager->updateRunState("cpu0", nState, false);
    QCOMPARE(cLookups.count() + cShown.count(), 0);
    QCOMPARE(states(), cAfterTheMove);
}

// Refresh Views reads the open memory editors again, as it does the views.
void TestRunControl::refreshViewsReadsMemoryEditors()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    m_pHost->show();
    Morvanth::Vrn::Editors::MemoryView* pMemory = Morvanth::Vrn::Editors::MemoryView::open("cpu0", 0x20000000, 0);
    QVERIFY(pMemory);
    const auto reads = [this] {
        return calls("cd_read_block8") + calls("cd_read_block16") + calls("cd_read_block32");
    };
    QTRY_VERIFY(reads() > 0);
    // The stop's own updates are sent and read before Refresh.
    engine()->flushUpdates("cpu0");
    pMemory->widget()->findChild<Morvanth::Widgets::MemoryBox*>()->refreshNow();
    const long nBefore = reads();
    m_pManager->handleViewRefresh(false);
    pMemory->widget()->findChild<Morvanth::Widgets::MemoryBox*>()->refreshNow();
    QVERIFY(reads() > nBefore);
}

// Detach sends the current core's pending view updates before it disconnects.
void TestRunControl::detachSendsThePendingUpdates()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    QCoreApplication::processEvents();
    QSignalSpy cUpdates(engine(), &DebugEngine::updateAllData);
    QSignalSpy cGone(engine(), &DebugEngine::deviceDisconnected);
    engine()->requestUpdate(this, "cpu0", true);
    int nBeforeTheLoss = 0;
    connect(engine(), &DebugEngine::updateAllData, this, [&] { nBeforeTheLoss += cGone.isEmpty() ? 1 : 0; });
    m_pManager->handleDetach(false);
    QCOMPARE(nBeforeTheLoss, 2);
}

// A core that runs again before the engine heard of it has no stack to unwind: that reports nothing.
void TestRunControl::unwindingACoreThatRunsAgainIsNoError()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug("cpu0", &pApi, &pHandle));
    m_cMessages.clear();
    QCOMPARE(pApi->cd_run(pHandle), 0);
    QCOMPARE(engine()->coreState("cpu0"), int(Morvanth::Debugger::Paused));
    engine()->unwindCallStack("cpu0", 4);
    QVERIFY2(m_cMessages.isEmpty(), qPrintable(m_cMessages.join(QLatin1Char('\n'))));
}

HOST_GUI_TEST_MAIN(TestRunControl)

#include "tst_runcontrol.moc"

void TestRunControl::disconnectionRemovesTheLocation()
{
    QVERIFY(connectDual());
    stopAt("cpu0", 11);
    Morvanth::Vrn::Editors::SourceAgent* pAgent = m_pManager->sourceAgent();
    QTRY_VERIFY(pAgent->locationMark());
    engine()->disconnectDevice(nullptr);
    QTRY_VERIFY(!engine()->isDeviceConnected());
    QVERIFY(!pAgent->locationMark());
    QVERIFY(m_pManager->location().core.empty());
}
