/*
 * Drives a complete IDE window through its own commands and checks the outcome in what a user
 * sees: open editors, dock views and messages, next to the state of the debug engine. The main
 * function prepares a throwaway configuration before the application exists, and initTestCase then
 * copies and registers a kit, copies the workspace and starts the one window that the tests share.
 * Open projects, start-up project, chosen device and board files therefore carry over from test to
 * test, and openWorkspace restores the common ground: workspace open, no session. Parsing,
 * building and connecting go on in the event loop, so the checks on them poll with a scaled time
 * limit instead of reading once.
 */
#include "ShippedKit.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"

#include "DialogAnswerer.h"
#include "IdeUnderTest.h"
#include "SandboxKits.h"
#include "TestSupport.h"

#include "common/FileFunctions.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextEditorWidget.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/projects/ProjectFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using ExtensionSystem::PluginManager;
using IdeUnderTest::command;
using IdeUnderTest::shownRows;
using Morvanth::Debugger::DebugEngine;
using Morvanth::Vrn::Debugger::DebugManager;

namespace {

// app.c: the first line of app_run, called by main at line 19 with the round in r1; main keeps it in r4.
const int g_nRunLine = 11;

} // namespace

// The example workspace of the README's first steps as a new user takes it: opened from a copy of the build's
// folder, a breakpoint in the start-up project's source, Start Debugging and Continue: the core of App's program
// stops there, and the source, the call stack and the registers are those of App's program.
class TestExampleWorkspace : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase first and cleanupTestCase last, and runs the tests in the order
    // declared here, so moving a slot changes the state that the next test finds. A slot ending in
    // _data is not a test: it supplies the rows for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();
    void startupProjectStopsInItsSource();
    void debuggedProjectsCoreIsCurrent_data();
    void debuggedProjectsCoreIsCurrent();
    void deployThatFitsNoCoreIsTold();
    void buildTakesTheProjectAsShown();
    void endedSessionNamesTheRequest_data();
    void endedSessionNamesTheRequest();
    void debugStartDuringABuildSaysWhy_data();
    void debugStartDuringABuildSaysWhy();

private:
    // Looked up again on each call, so the test object holds no pointer to the manager or engine
    // beyond the plugin shutdown in cleanupTestCase.
    static DebugManager* manager() { return DebugManager::instance(); }
    static DebugEngine* engine() { return manager()->debugEngine(); }
    static QStringList rowsOf(const char* in_pPrefix);
    static quint64 registerOf(const std::string& in_cCore, const QString& in_cName);
    // The first test compares this path as text with the path of the shown editor, so it has to
    // keep the spelling under which the file is opened.
    QString source() const { return m_cWorkspace + QStringLiteral("/app/app.c"); }
    // The workspace open (as the first test leaves it), the session ended.
    void openWorkspace();
    static ProjectExplorer::Project* projectNamed(const QString& in_cName);
    bool waitForStop(const std::string& in_cCore, quint64 in_nAddress) const;
    // F5 on the start-up project; true once the session is connected.
    static bool startDebugging();
    static quint64 lineAddress(const std::string& in_cCore, int in_nLine);

    // Stays null when initTestCase fails before startIde returns; cleanupTestCase relies on that
    // to know whether there is anything to shut down.
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    // Holds the copies of the kit and the workspace and deletes them when destroyed. Members go in
    // reverse order, so the folder would vanish before the window, were the window not already
    // reset in cleanupTestCase.
    QTemporaryDir m_cFolder;
    QString m_cWorkspace;
};

void TestExampleWorkspace::initTestCase()
{
    // A copy, because a later test deletes a flash file below kit/boards/dual; the kit of the
    // build has to stay as it is.
    const QString cKit = m_cFolder.filePath(QStringLiteral("kit"));
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(ZELK_DEMO_KIT), cKit.toStdString(), true, {},
                                                  nullptr, nullptr) > 0);
    // The kit is registered before startIde, so that it is already there when the IDE comes up.
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cKit));
    m_cWorkspace = m_cFolder.filePath(QStringLiteral("demoworkspace"));
    // The target does not exist yet, so cp makes demoworkspace itself the copy; into an existing
    // folder it would put the source one level deeper. QProcess::execute gives a negative value
    // when cp cannot start or crashes, so comparing with 0 covers that as well as a failed copy.
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(ZELK_DEMO_WORKSPACE), m_cWorkspace}), 0);
    m_pWindow = IdeUnderTest::startIde(QSize(1280, 800));
    // Any plugin that reports an error ends the set-up here with the plugin's own text, rather
    // than letting the tests fail later on a command or view that is absent.
    for (const ExtensionSystem::PluginSpec* pSpec : PluginManager::plugins())
        QVERIFY2(!pSpec->hasError(), qPrintable(pSpec->errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestExampleWorkspace::cleanupTestCase()
{
    // The plugins are shut down while the main window still exists, and only then is the window
    // destroyed.
    if (m_pWindow)
        PluginManager::shutdown();
    m_pWindow.reset();
}

// Reads the first view found for the prefix and raises its dock first, so a view tabbed behind
// another comes to the front. No such view gives an empty list, the same as a view without rows.
QStringList TestExampleWorkspace::rowsOf(const char* in_pPrefix)
{
    Morvanth::Debugger::CoreWidget* pView = manager()->coreManager()->findViews(QLatin1String(in_pPrefix)).value(0);
    if (!pView)
        return {};
    if (auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget()))
        pDock->raise();
    return shownRows(pView);
}

// A register's value as the Registers view shows it ("name|0x...|"), or ~0 when it shows none.
quint64 TestExampleWorkspace::registerOf(const std::string& in_cCore, const QString& in_cName)
{
    // The view is read only while in_cCore is the current core; otherwise the caller gets ~0
    // instead of another core's value. That is why the first test selects cpu1 before it asks for
    // a register.
    if (manager()->currentCoreName() != QString::fromStdString(in_cCore))
        return ~quint64(0);
    for (const QString& cRow : rowsOf("Docks.Register")) {
        const QStringList cColumns = cRow.split(QLatin1Char('|'));
        bool bOk = false;
        // Base 16 accepts the 0x prefix: "r1|0x1f|" splits into "r1", "0x1f" and an empty column,
        // giving 31. A row without a second column yields an empty string, fails to convert and is
        // skipped.
        const quint64 nValue = cColumns.value(1).toULongLong(&bOk, 16);
        if (cColumns.value(0) == in_cName && bOk)
            return nValue;
    }
    return ~quint64(0);
}

// Asks the debug library of the given core where the code of a line in app.c begins. The file is
// named by the path passed to the library, not by the workspace copy's path. The result is 0 when
// the core has no such library or the lookup fails, so callers have to treat 0 as not found.
quint64 TestExampleWorkspace::lineAddress(const std::string& in_cCore, int in_nLine)
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug(in_cCore, &pApi, &pHandle)
        && pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/app/app.c", in_nLine, &pAddress) == 0) {
        // The value is copied out before the address object is freed; pAddress must not be used
        // after that.
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

// Needs both the paused state and the expected pc in the Registers view, because the engine may
// report the pause before the view has caught up. A stop at another address keeps it polling until
// the time runs out and then gives false.
bool TestExampleWorkspace::waitForStop(const std::string& in_cCore, quint64 in_nAddress) const
{
    return QTest::qWaitFor([&] {
        return engine()->coreState(in_cCore) == Morvanth::Debugger::Paused && registerOf(in_cCore, QStringLiteral("pc")) == in_nAddress;
    }, TestSupport::scaledTime(20000));
}

void TestExampleWorkspace::startupProjectStopsInItsSource()
{
    TestSupport::DialogAnswerer cNoDialogs;
    // Messages pile up over the whole run. Remembering the count and reading from there with mid()
    // keeps the checks and failure texts to what this test caused.
    const int nMessages = Core::MessageManager::messages().size();
    ProjectExplorer::ProjectExplorerPlugin::openProject(m_cWorkspace + QStringLiteral("/demo.x2w"));
    ProjectExplorer::Project* pApp = ProjectExplorer::SessionManager::startupProject();
    QVERIFY(pApp);
    // Here the start-up project comes from the workspace itself, as no test has set one yet; the
    // later tests set theirs explicitly.
    QCOMPARE(pApp->displayName(), QStringLiteral("App"));
    const Utils::FileName cSource = Utils::FileName::fromString(source());
    // The project exists before its file list is complete, so the source is awaited rather than
    // looked up once.
    QVERIFY(QTest::qWaitFor([&] { return pApp->files(ProjectExplorer::Project::SourceFiles).contains(cSource); },
                            TestSupport::scaledTime(10000)));

    // A breakpoint in the margin of app.c, as a click there sets it.
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(source()));
    QVERIFY(pEditor);
    // The toggle command works on the cursor's line, so the cursor has to be moved first. The
    // count of 1 afterwards also shows that no breakpoint was there before, as toggling an
    // existing one would have removed it.
    pEditor->editorWidget()->gotoLine(g_nRunLine);
    command("Debugger.Break.Toggle")->trigger();
    QCOMPARE(manager()->breakpointHandler()->size(), 1);

    // F5 builds, deploys and connects; the cores wait at their entry. F5 again runs App's core into the
    // breakpoint.
    QVERIFY(QTest::qWaitFor([] { return !engine()->kitURI().empty(); }, TestSupport::scaledTime(10000)));
    // Triggering a disabled QAction does nothing and reports nothing, so the tests wait for a
    // command to be enabled before they trigger it.
    QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Start.Active")->isEnabled(), TestSupport::scaledTime(10000));
    command("Debugger.Start.Active")->trigger();
    QVERIFY2(QTest::qWaitFor([] { return engine()->isDeviceConnected() && engine()->coreState("cpu1") == Morvanth::Debugger::Paused; },
                             TestSupport::scaledTime(60000)),
             qPrintable(Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n')).right(2000)));
    // App's core chosen in the core selector.
    manager()->selectCore(QStringLiteral("cpu1"));
    // Has to be settled before any register is read, since registerOf answers only for the current
    // core.
    QTRY_COMPARE_WITH_TIMEOUT(manager()->currentCoreName(), QStringLiteral("cpu1"), TestSupport::scaledTime(5000));
    QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Continue")->isEnabled(), TestSupport::scaledTime(5000));
    command("Debugger.Continue")->trigger();

    // The line's address in App's program, as the core-debug library of App's core finds it.
    const quint64 nAddress = lineAddress("cpu1", g_nRunLine);
    // Zero is lineAddress's answer for a failed lookup; going on with it would only show up as a
    // timeout in waitForStop.
    QVERIFY(nAddress != 0);
    for (quint64 nRound : {0, 1}) {
        // Both rounds stop at the same address, so in round 1 this may already be satisfied by the
        // stop of round 0 if the core has not yet moved on. The wait for r1 to reach 1 is what
        // tells the two stops apart.
        QVERIFY2(waitForStop("cpu1", nAddress),
                 qPrintable(QStringLiteral("cpu1 in state %1, pc 0x%2, line at 0x%3; breakpoints: %4")
                                .arg(engine()->coreState("cpu1"))
                                .arg(registerOf("cpu1", QStringLiteral("pc")), 0, 16)
                                .arg(nAddress, 0, 16)
                                .arg(rowsOf("Docks.Break").join(QStringLiteral(" / ")))
                                .append(Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n')).right(3000))));
        // The round in r1 (the argument) and r4 (main's counter).
        QTRY_COMPARE_WITH_TIMEOUT(registerOf("cpu1", QStringLiteral("r1")), nRound, TestSupport::scaledTime(5000));
        // Compared once, without a wait: r4 comes from the same Registers view that has just shown
        // the new r1.
        QCOMPARE(registerOf("cpu1", QStringLiteral("r4")), nRound);
        // The stop's source line is open with the location mark.
        QTRY_VERIFY_WITH_TIMEOUT(Core::EditorManager::currentEditor()
                                     && Core::EditorManager::currentEditor()->document()->filePath().toString() == source(),
                                 TestSupport::scaledTime(5000));
        auto* pShown = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor());
        QVERIFY(pShown);
        QCOMPARE(pShown->editorWidget()->textCursor().blockNumber() + 1, g_nRunLine);
        QVERIFY2(QTest::qWaitFor([] {
            const QStringList cRows = rowsOf("Docks.Stack");
            return cRows.size() == 2 && cRows[0].contains(QStringLiteral("!app_run(")) && cRows[0].endsWith(QStringLiteral("!app.c[11]"))
                   && cRows[1].contains(QStringLiteral("!main(")) && cRows[1].endsWith(QStringLiteral("!app.c[19]"));
        }, TestSupport::scaledTime(5000)),
                 qPrintable(rowsOf("Docks.Stack").join(QStringLiteral(" / "))));
        // Only the first stop is continued; after the second the core stays at the breakpoint
        // until the detach below.
        if (nRound == 0)
            command("Debugger.Continue")->trigger();
    }
    // Every program is on its own core: no deploy wrote over the code of a symbol file the session loaded.
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n'));
    QVERIFY2(!cMessages.contains(QStringLiteral("over code")), qPrintable(cMessages));
    QStringList cFiles;
    for (const Morvanth::Debugger::ELF& cFile : DebugManager::buildSymbolFiles())
        cFiles << QString::fromStdString(cFile.core) + QLatin1Char(' ') + QFileInfo(QString::fromStdString(cFile.file)).fileName();
    // Sorted so that the comparison does not depend on the order in which the symbol files are
    // listed. Each entry starts with its core, which puts cpu0's program before cpu1's.
    cFiles.sort();
    QCOMPARE(cFiles, QStringList({QStringLiteral("cpu0 demo.elf"), QStringLiteral("cpu1 app_cpu1.elf")}));
    // Here the session has to be over as soon as handleDetach returns; the next line does not wait
    // for it.
    manager()->handleDetach();
    QVERIFY(!engine()->isDeviceConnected());
}

// Opens the workspace only when App is not among the open projects, so a test also works when it
// is run alone, without the first one. A session left connected by an earlier test is ended, and
// the end awaited.
void TestExampleWorkspace::openWorkspace()
{
    if (!projectNamed(QStringLiteral("App")))
        ProjectExplorer::ProjectExplorerPlugin::openProject(m_cWorkspace + QStringLiteral("/demo.x2w"));
    QVERIFY(projectNamed(QStringLiteral("App")));
    if (engine()->isDeviceConnected())
        manager()->handleDetach();
    QTRY_VERIFY_WITH_TIMEOUT(!engine()->isDeviceConnected(), TestSupport::scaledTime(10000));
}

// Gives the first open project with that display name, or null when there is none, which
// openWorkspace takes as the sign that the workspace still has to be opened.
ProjectExplorer::Project* TestExampleWorkspace::projectNamed(const QString& in_cName)
{
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (pProject->displayName() == in_cName)
            return pProject;
    return nullptr;
}

void TestExampleWorkspace::debuggedProjectsCoreIsCurrent_data()
{
    // Column names and types have to match the QFETCH lines of the test, which looks the values up
    // by name at run time.
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("program"); // the file of the program's source
    QTest::addColumn<bool>("fresh");      // the other core's flash erased: it faults as the session starts it

    // The rows run in this order on the same kit copy, so board files changed by one row are what
    // the next one starts with.
    QTest::newRow("Probe, the demo on cpu0") << "Probe" << "cpu1" << "probe_cpu1.asm" << false;
    QTest::newRow("Probe, cpu0 fresh") << "Probe" << "cpu1" << "probe_cpu1.asm" << true;
    QTest::newRow("Demo") << "Demo" << "cpu0" << "demo.c" << false;
}

// Each of the example's projects debugged on its own: the window shows the core its program runs on, in the
// core selector and as the manager's current core, and that program's location when it stops; no other core's
// disassembly opens, and a core that faults as the session starts it is told in words, not shown.
void TestExampleWorkspace::debuggedProjectsCoreIsCurrent()
{
    QFETCH(QString, project);
    QFETCH(QString, core);
    QFETCH(QString, program);
    QFETCH(bool, fresh);
    TestSupport::DialogAnswerer cNoDialogs;
    openWorkspace();
    ProjectExplorer::Project* pProject = projectNamed(project);
    QVERIFY(pProject);
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    // With no editors left over from earlier tests, whatever is shown or open further down was
    // opened by this session.
    Core::EditorManager::closeAllEditors(false);
    // The board used here has two cores, so the one not under test follows from the row: for Probe
    // on cpu1 it is cpu0, and the fresh row removes cpu0.flash. openWorkspace has ended the
    // session by then, so no connected board is using the file.
    const QString cOther = core == QLatin1String("cpu1") ? QStringLiteral("cpu0") : QStringLiteral("cpu1");
    if (fresh)
        QFile::remove(m_cFolder.filePath(QStringLiteral("kit/boards/dual/%1.flash").arg(cOther)));
    const int nMessages = Core::MessageManager::messages().size();
    // The start index is captured by value, but the messages are fetched on each call, so later
    // calls see those added in the meantime.
    const auto messages = [nMessages] { return Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n')); };
    QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Start.Active")->isEnabled(), TestSupport::scaledTime(10000));
    command("Debugger.Start.Active")->trigger();
    QVERIFY2(QTest::qWaitFor([&] { return engine()->isDeviceConnected() && engine()->isCoreActive(core.toStdString()); },
                             TestSupport::scaledTime(60000)),
             qPrintable(messages().right(2000)));
    // The selector and the manager each report a current core, and both have to arrive at the
    // debugged one.
    Morvanth::Debugger::CoreBox* pSelector = manager()->debugMainWindow()->coreBox();
    QTRY_COMPARE_WITH_TIMEOUT(pSelector->currentCoreName(), core, TestSupport::scaledTime(5000));
    QTRY_COMPARE_WITH_TIMEOUT(manager()->currentCoreName(), core, TestSupport::scaledTime(5000));
    // A running program shows its location once paused.
    if (engine()->isCoreRunning(core.toStdString())) {
        QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Pause")->isEnabled(), TestSupport::scaledTime(5000));
        command("Debugger.Pause")->trigger();
    }
    // An empty string stands for no editor, so the polling below can run before anything is open.
    const auto shown = [] {
        Core::IEditor* pEditor = Core::EditorManager::currentEditor();
        return pEditor ? pEditor->document()->displayName() : QString();
    };
    // Either the program's source or a disassembly of the debugged core counts as its location.
    // The space after the core name keeps cpu1 from also matching a name such as cpu10.
    QVERIFY2(QTest::qWaitFor([&] { return shown() == program || shown().startsWith(QStringLiteral("ASM:/%1 ").arg(core)); },
                             TestSupport::scaledTime(10000)),
             qPrintable(shown()));
    // Asked again after the stop, because showing a location must not have moved the selector to
    // the other core.
    QCOMPARE(pSelector->currentCoreName(), core);
    QStringList cOpen;
    for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
        cOpen << pDocument->displayName();
    QVERIFY2(cOpen.filter(QStringLiteral("ASM:/%1").arg(cOther)).isEmpty(), qPrintable(cOpen.join(QLatin1Char(','))));
    QVERIFY2(!messages().contains(QStringLiteral("DebugEngine::")), qPrintable(messages().right(2000)));
    // Works in both directions: the fresh row requires the message about the other core, and the
    // remaining rows require that it is absent.
    QCOMPARE(messages().contains(QStringLiteral("%1 stopped on a fault as the session started it").arg(cOther)), fresh);
    // The closing slash makes the prefix test below match whole folder names; without it a folder
    // app would also match files in app2.
    const QString cFolder = QFileInfo(pProject->projectFilePath().toString()).absolutePath() + QLatin1Char('/');
    bool bOwn = false;
    for (const Morvanth::Debugger::ELF& cFile : DebugManager::buildSymbolFiles())
        bOwn = bOwn || (QString::fromStdString(cFile.core) == core && QString::fromStdString(cFile.file).startsWith(cFolder));
    QVERIFY(bOwn);
    manager()->handleDetach();
    QTRY_VERIFY_WITH_TIMEOUT(!engine()->isDeviceConnected(), TestSupport::scaledTime(10000));
}

// On the single-core board App's images (for cpu1) fit no core: the deploy fails with that reason and General
// Messages says that the debug start stopped there, and why; the stored device stays.
void TestExampleWorkspace::deployThatFitsNoCoreIsTold()
{
    TestSupport::DialogAnswerer cNoDialogs;
    openWorkspace();
    ProjectExplorer::Project* pApp = projectNamed(QStringLiteral("App"));
    QVERIFY(pApp);
    ProjectExplorer::SessionManager::setStartupProject(pApp);
    manager()->assignDevice("device://sim/solo", true);
    // Failed checks return early from the test, so the two-core board is put back by a scope
    // guard; the tests after this one count on cpu1.
    const auto cRestore = qScopeGuard([] { manager()->assignDevice("device://sim/dual", true); });
    const int nMessages = Core::MessageManager::messages().size();
    QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Start.Active")->isEnabled(), TestSupport::scaledTime(10000));
    command("Debugger.Start.Active")->trigger();
    // Looked up in the message list with contains, which compares whole entries: the text has to
    // arrive as one message and match to the letter.
    const QString cStopped = QStringLiteral(
        "Start Debugging of 'App' stopped before the session: the deploy of 'App' onto device://sim/solo failed: app "
        "(Debug) has no image for the board solo: its images are for the core cpu1, the board has the core cpu0.");
    QVERIFY2(QTest::qWaitFor([&] { return Core::MessageManager::messages().mid(nMessages).contains(cStopped); },
                             TestSupport::scaledTime(60000)),
             qPrintable(Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n')).right(3000)));
    QVERIFY(!engine()->isDeviceConnected());
    auto* pZelk = qobject_cast<Morvanth::Vrn::Projects::Project*>(pApp);
    QVERIFY(pZelk);
    // A failed deploy must not switch the project back to another device, so the stored one is
    // read before the guard restores the board.
    QCOMPARE(pZelk->deviceURI(pApp->activeTarget(), false), std::string("device://sim/solo"));
}

// Reports failure through its result, because QVERIFY returns without a value and so cannot be
// used in a bool function; the caller adds the messages. It waits only for the connection, not for
// any core to stop.
bool TestExampleWorkspace::startDebugging()
{
    if (!QTest::qWaitFor([] { return !engine()->kitURI().empty(); }, TestSupport::scaledTime(10000)))
        return false;
    if (!QTest::qWaitFor([] { return command("Debugger.Start.Active")->isEnabled(); }, TestSupport::scaledTime(10000)))
        return false;
    command("Debugger.Start.Active")->trigger();
    return QTest::qWaitFor([] { return engine()->isDeviceConnected(); }, TestSupport::scaledTime(60000));
}

// New > Asm File with Add to project leaves App modified (a file in the tree the file on disk lacks): Build
// Project asks first, and after Save All builds both of App's assembly sources.
void TestExampleWorkspace::buildTakesTheProjectAsShown()
{
    TestSupport::DialogAnswerer cDialogs;
    openWorkspace();
    auto* pApp = qobject_cast<Morvanth::Vrn::Projects::Project*>(projectNamed(QStringLiteral("App")));
    QVERIFY(pApp);
    ProjectExplorer::SessionManager::setStartupProject(pApp);
    // The file is written to disk before it is added to the project, and holds just one data word,
    // enough to count as a second assembly source.
    const QString cExtra = m_cWorkspace + QStringLiteral("/app/extra_cpu1.asm");
    QFile cFile(cExtra);
    QVERIFY(cFile.open(QIODevice::WriteOnly) && cFile.write("        .data\nextra_value:\n        .word 7\n") > 0);
    cFile.close();
    QVERIFY(pApp->addFile(cExtra, true, false));
    // The precondition of the test: with an unmodified project there would be nothing to ask about
    // before the build.
    QVERIFY(pApp->projectFile()->isModified());
    // Takes the file out of the project and saves that without a question, also after a failed
    // check, so later tests build App with its usual sources and meet no save dialog.
    const auto cRestore = qScopeGuard([pApp, cExtra] {
        pApp->removeFiles({cExtra}, nullptr);
        Core::DocumentManager::saveModifiedDocumentsSilently({pApp->projectFile()});
    });

    QStringList cOutput;
    const QMetaObject::Connection cConnection =
        connect(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::outputAdded, this,
                [&cOutput](const QString& in_cText) { cOutput << in_cText; });
    // The answer is prepared before the build is triggered, since a modal question can hold up
    // trigger() until someone replies.
    cDialogs.button(QStringLiteral("Save All")).withText(QStringLiteral("Save the changes before you build 'App'?"));
    QTRY_VERIFY_WITH_TIMEOUT(command("ProjectExplorer.Build")->isEnabled(), TestSupport::scaledTime(10000));
    command("ProjectExplorer.Build")->trigger();
    QVERIFY(cDialogs.wait());
    QVERIFY(QTest::qWaitFor([] { return !ProjectExplorer::BuildManager::isBuilding(); }, TestSupport::scaledTime(60000)));
    disconnect(cConnection);
    // The number in the build output shows that the added file was really built: App's own
    // assembly source plus extra_cpu1.asm makes 2.
    QVERIFY2(!cOutput.filter(QStringLiteral("building app (Debug): 2 assembly sources")).isEmpty(),
             qPrintable(cOutput.join(QString())));
    QVERIFY(!pApp->projectFile()->isModified());
    // Read back from disk, as the cleared modified flag alone does not show that the new entry was
    // written.
    QFile cSaved(pApp->projectFilePath().toString());
    QVERIFY(cSaved.open(QIODevice::ReadOnly) && cSaved.readAll().contains("extra_cpu1.asm"));
}

void TestExampleWorkspace::endedSessionNamesTheRequest_data()
{
    // The second column is the end of the expected sentence: the first row gives "was ended to
    // deploy 'App'."
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::newRow("Deploy Project") << "ProjectExplorer.Deploy" << "deploy 'App'";
    QTest::newRow("Clean Project") << "ProjectExplorer.Clean" << "clean 'App'";
    QTest::newRow("Build All") << "ProjectExplorer.BuildSession" << "build all projects";
}

// A build command during App's session ends the session; General Messages names what the user chose, not
// the dependency whose step happened to run first.
void TestExampleWorkspace::endedSessionNamesTheRequest()
{
    QFETCH(QString, command);
    QFETCH(QString, request);
    TestSupport::DialogAnswerer cNoDialogs;
    openWorkspace();
    ProjectExplorer::SessionManager::setStartupProject(projectNamed(QStringLiteral("App")));
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY2(startDebugging(), qPrintable(Core::MessageManager::messages().mid(nMessages).join(QLatin1Char('\n')).right(2000)));
    // Taken while the session is connected, because the command below ends it and the expected
    // message needs the device.
    const QString cDevice = QString::fromStdString(engine()->deviceURI());
    // The fetched variable named command hides the helper of the same name in this function, hence
    // the qualified call.
    QTRY_VERIFY_WITH_TIMEOUT(IdeUnderTest::command(command.toLatin1().constData())->isEnabled(), TestSupport::scaledTime(10000));
    IdeUnderTest::command(command.toLatin1().constData())->trigger();
    QVERIFY(QTest::qWaitFor([] { return !ProjectExplorer::BuildManager::isBuilding(); }, TestSupport::scaledTime(60000)));
    const QStringList cEnded =
        Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("The debug session of"));
    // Comparing the whole list also demands that the end is told exactly once, however many
    // projects the command works through. Giving both values to one arg() call keeps a percent
    // sign in the device from being taken for a placeholder.
    QCOMPARE(cEnded, QStringList(QStringLiteral("The debug session of 'App' on %1 was ended to %2.").arg(cDevice, request)));
    QVERIFY(!engine()->isDeviceConnected());
}

void TestExampleWorkspace::debugStartDuringABuildSaysWhy_data()
{
    QTest::addColumn<bool>("cancelBuild");
    QTest::newRow("the build succeeds") << false;
    QTest::newRow("the build is cancelled") << true;
}

// F5 while an ordinary Build runs says why it does not start, and that build's end is not told as the debug
// start's.
void TestExampleWorkspace::debugStartDuringABuildSaysWhy()
{
    QFETCH(bool, cancelBuild);
    TestSupport::DialogAnswerer cNoDialogs;
    openWorkspace();
    ProjectExplorer::SessionManager::setStartupProject(projectNamed(QStringLiteral("App")));
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(QTest::qWaitFor([] { return !engine()->kitURI().empty(); }, TestSupport::scaledTime(10000)));
    QTRY_VERIFY_WITH_TIMEOUT(command("Debugger.Start.Active")->isEnabled(), TestSupport::scaledTime(10000));
    QTRY_VERIFY_WITH_TIMEOUT(command("ProjectExplorer.Rebuild")->isEnabled(), TestSupport::scaledTime(10000));
    // The build has to be under way as soon as trigger() returns: the next line checks it at once,
    // and the debug start follows without the event loop being run here in between.
    command("ProjectExplorer.Rebuild")->trigger();
    QVERIFY(ProjectExplorer::BuildManager::isBuilding());
    command("Debugger.Start.Active")->trigger();
    if (cancelBuild)
        command("ProjectExplorer.CancelBuild")->trigger();
    QVERIFY(QTest::qWaitFor([] { return !ProjectExplorer::BuildManager::isBuilding(); }, TestSupport::scaledTime(60000)));
    // Whether the build succeeds or is cancelled, the refusal has to be the only message about
    // Start Debugging; a second one would mean that the build's end was reported as the debug
    // start's.
    const QStringList cSaid = Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("Start Debugging"));
    QCOMPARE(cSaid, QStringList(QStringLiteral("Start Debugging of 'App' did not start: a build is running. Start it "
                                               "again when the build has ended, or end the build with Build > Cancel "
                                               "Build first.")));
    QVERIFY(!engine()->isDeviceConnected());
}

// The environment is set before QApplication is constructed, as Qt picks its platform plugin
// there; offscreen lets the test run without a display. The sandbox is declared before the
// application and the test object, so it is deleted after both.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cSandbox.filePath(QStringLiteral("config"))));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cSandbox.filePath(QStringLiteral("registry.json"))));
    // Sends QStandardPaths to test locations, so files placed through it stay out of the user's
    // own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication cApplication(argc, argv);
    TestExampleWorkspace cTest;
    // The result is the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_exampleworkspace.moc"
