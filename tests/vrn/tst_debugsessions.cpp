/*
 * Drives a debug manager inside a small host made of a main window, a project explorer, a kit copy
 * and two projects, all built once and shared by the tests. A test first attaches either the test
 * services, whose connect results it can set and whose connects it can count, or the manager's own
 * engine, which holds sessions on the simulated boards. It then acts through the manager and reads
 * the outcome from the mode bar, the enabled commands, the engine's properties or the settings
 * file on disk. Modal dialogs block the call that opens them, so their answers are registered
 * beforehand. Since projects, manager and services live on from test to test, each test sets up
 * what it depends on and many put back what they changed.
 */
#include "ShippedKit.h"
#include "vrn/debugger/DebugManager.h"

#include "BoardStore.h"
#include "DialogAnswerer.h"
#include "EngineFixture.h"
#include "HostTestMain.h"
#include "PluginKits.h"
#include "OpenedProjects.h"
#include "ProjectFileFixture.h"
#include "ProjectMimeType.h"
#include "TestCoreServices.h"
#include "TestProjectType.h"

#include "config/Configurations.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "config/CommandProcess.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/VariableManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "resources/Resources.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"
#include "widgets/LineEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <optional>

#include <tinyxml2.h>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Debugger::CoreCommands;
using ZelkProject = Morvanth::Vrn::Projects::Project;

namespace {

// Gives null when no command is registered under the id, so a caller that uses the result
// directly, as runActions does for the tooltip, relies on the manager having registered it.
QAction* commandAction(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

// The commands of the list that are enabled, in list order.
QStringList enabledCommands(const QStringList& in_cIds)
{
    // An id without a registered command is dropped just like a disabled one. The result keeps the
    // order of the ids passed in, so an expected list has to be written in that order too.
    QStringList cEnabled;
    for (const QString& cId : in_cIds) {
        // The Latin-1 copy is a temporary that lives to the end of this statement, which is long
        // enough for the lookup to use its characters.
        QAction* pAction = commandAction(cId.toLatin1().constData());
        if (pAction && pAction->isEnabled())
            cEnabled << cId;
    }
    return cEnabled;
}

// Makes the new board from the stored "solo" record, so it differs from solo in its name,
// description and lock state alone. The result is false when solo cannot be read or the new record
// cannot be created, and the kit's set-up callback passes that on.
bool addLockedBoard(const Sim::BoardStore& in_cStore, const char* in_pName)
{
    Sim::Board cBoard;
    if (!in_cStore.read("solo", cBoard))
        return false;
    cBoard.name = in_pName;
    cBoard.description = in_pName;
    cBoard.lockKnown = true;
    cBoard.locked = true;
    return in_cStore.create(cBoard);
}

} // namespace

// Debug sessions started, attached, stopped, restarted and reconnected through the manager, the run actions
// it keeps, and the command tabs and device properties it derives from the startup project, on a copy of the
// demo kit with a locked board ("vault").
class TestDebugSessions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots in the order they are declared: initTestCase once, then init
    // before each test function and each data row, and cleanupTestCase at the end. The order
    // matters because changes stay: debugCoreMapping, for example, takes the DEBUGCORE property
    // out of the project and leaves cpu0 as the core for all tests after it.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void logFileAndShortcut_data();
    void logFileAndShortcut();
    void deviceProperties();
    void commandTabs();
    void commandTabsGoOnAfterARebuild_data();
    void commandTabsGoOnAfterARebuild();
    void pickedDeviceStaysShown();
    void startChecks_data();
    void startChecks();
    void debugCoreMapping();
    void connectedActions();
    void restartAndReconnect();
    void attach_data();
    void attach();
    void attachFailure();
    void symbolSets();
    void runActions_data();
    void runActions();
    void copyTaskDisablesRunning();
    void copyTaskEndListsWhatItMade();
    void startupProjectAndModes();
    void detachSavesWatchesAndBreakpoints();
    void attachWithoutProject();
    void shutdownSavesWatchesAndBreakpoints();
    void changedListsReachTheFile_data();
    void changedListsReachTheFile();
    void sessionValuesWrittenBeforeTheCloseQuestion();
    void closingWithoutSessionKeepsSymbolFiles();
    void endingSessionKeepsTheRunPageSymbols();
    void callerFramesAlikeInEverySession_data();
    void callerFramesAlikeInEverySession();
    void ordinarySessionAddsNoMessage();

private:
    ZelkProject* openZelkProject();
    void useTestServices();
    QStringList commandTabTitles() const;
    CoreCommands* commandTab(const QString& in_cTitle) const;
    // The console's session started (it shows the tool's banner).
    static bool startConsole(CoreCommands* in_pConsole);
    // The line pasted into the console; true once the answer is in its trace and in the log file.
    static bool answered(CoreCommands* in_pConsole, const QString& in_cLine, const QString& in_cAnswer,
                         const QString& in_cLog);
    // The console's saved state but its running state, key by key.
    static QVariantMap consoleSettings(CoreCommands* in_pConsole, const QString& in_cFolder);
    void setFlags(std::uint8_t in_nFlags);
    // The texts stored on disk for the followed project under root/<entry>/leaf, entry by entry.
    QStringList storedLeaves(const QString& in_cRoot, const QString& in_cLeaf) const;
    QString settingsFile() const;
    // A session on the dual board with cpu0 stopped at the first line of the demo's inner function; the address
    // of the caller's frame (after the user's choice of call sites, 0 or 1, when given), 0 when there is none.
    uint64_t callerFrameAtInner(int in_nChoice = -1);

    TestSupport::EngineFixture m_cKit;
    // Not reset in cleanupTestCase, so the window outlives the manager, the factories and the
    // explorer fixture, and goes when the test object itself is destroyed.
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Replaced by a second manager in shutdownSavesWatchesAndBreakpoints. Pointers taken from it,
    // such as the engine, the breakpoint handler or a console tab, must therefore be fetched anew
    // in each test.
    std::unique_ptr<DebugManager> m_pManager;
    // The manager is handed the address of this member in useTestServices. Members are destroyed
    // in reverse order, so this one would go before the manager; cleanupTestCase resets the
    // manager explicitly to keep the order right.
    TestSupport::TestCoreServices m_cServices;
    // This pointer and the next refer to opened projects that the class does not delete; they are
    // closed through the session manager in cleanupTestCase and must not be used after that.
    ZelkProject* m_pProject = nullptr;
    ProjectExplorer::Project* m_pTestProject = nullptr;
    std::string m_cDemo;
};

// The steps build on each other. The kit copy must exist before its URI can be used, the project
// type must be registered before a project of that type is opened, the kit before a target is
// added for it, and the startup project is chosen before the manager is built, so that the manager
// finds one from the beginning.
void TestDebugSessions::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pWindow->show();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    // The callback gets the folder of the kit copy and adds the locked board to its "boards"
    // store. The shipped kit stays as it is, and "vault" exists in the copy alone.
    QVERIFY(m_cKit.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM), [](const QString& in_cFolder) {
        const Sim::BoardStore cStore((in_cFolder + "/boards").toStdString());
        return addLockedBoard(cStore, "vault");
    }));
    m_cDemo = m_cKit.kitUri;
    Configurations::instance()->setApplicationFolder(APP_DIR);
    Configurations::instance()->devices(true, false, m_cDemo);
    QVERIFY(TestSupport::addProjectMimeType());
    m_pFactories = std::make_unique<PluginKits::Factories>();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectExplorer::Kit* pKit = PluginKits::registerKit(m_cDemo);
    QVERIFY(pKit);
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pTestProject = PluginKits::openProject(m_cKit.kitFolder + QStringLiteral("/../t.tproj"));
    QVERIFY(m_pTestProject);
    PluginKits::addTarget(m_pTestProject, pKit);
    m_pProject = openZelkProject();
    QVERIFY(m_pProject);
    ProjectExplorer::SessionManager::setStartupProject(m_pProject);
    m_pManager = std::make_unique<DebugManager>();
    m_pManager->debugMainWindow()->resize(1000, 700);
    m_pManager->debugMainWindow()->show();
}

// Takes things down in the reverse of the order they were built. The manager goes first, while the
// projects it follows, the factories and the attached services still exist.
void TestDebugSessions::cleanupTestCase()
{
    m_pManager.reset();
    // Set before the projects are closed, because nothing in this function answers a dialog and a
    // question about saving would leave the run waiting.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    ProjectExplorer::SessionManager::closeAllProjects();
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pFactories.reset();
    m_pType.reset();
    m_pExplorer.reset();
}

// Puts the startup project back for tests that leave another one or none, as
// commandTabsGoOnAfterARebuild and attachWithoutProject do. When it is already the right one
// nothing is set, so no change of startup project is announced.
void TestDebugSessions::init()
{
    if (m_pManager && ProjectExplorer::SessionManager::startupProject() != m_pProject)
        ProjectExplorer::SessionManager::setStartupProject(m_pProject);
}

// Three targets ("second" current, "first" without a device), a debug-core mapping for the Debug configuration.
ZelkProject* TestDebugSessions::openZelkProject()
{
    const QString cKit = QString::fromStdString(m_cDemo);
    const QString cPath = m_cKit.kitFolder + QStringLiteral("/../zelk/app.x2p");
    // The single arg() call fills both %1 places with the kit's URI. The targets are written as
    // first, third, second on purpose of nothing but their order in the file; deviceProperties
    // expects second;first;third, since it puts the current target in front.
    const QString cText = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"App\">\n  <file path=\"main.c\"/>\n"
        "  <configurations defaultKit=\"%1\" default=\"Debug\">\n"
        "    <configuration name=\"Debug\" kit=\"%1\" options=\"clean|build|deploy|run|default\">\n"
        "      <devkitConfiguration>Debug</devkitConfiguration>\n      <devkitGroup>kitres://sim</devkitGroup>\n"
        "      <target>second</target>\n"
        "      <property name=\"kit://configurations/Debug/mappings/DEBUGCORE\">cpu1</property>\n"
        "    </configuration>\n  </configurations>\n"
        "  <targets>\n    <target name=\"first\"/>\n    <target name=\"third\"/>\n    <target name=\"second\"/>\n"
        "  </targets>\n</project>\n").arg(cKit);
    ZelkProject* pProject = OpenedProjects::open(cPath, cText.toUtf8());
    if (!pProject)
        return nullptr;
    // "second" gets the locked board and "third" the dual one, while "first" is left without a
    // device. That gap is what deviceProperties looks for in its lists.
    pProject->setDeviceURI(QStringLiteral("second"), "device://sim/vault", true, false);
    pProject->setDeviceURI(QStringLiteral("third"), "device://sim/dual", true, false);
    return pProject;
}

// Puts the test services in the engine's place, with the demo kit and the free board as a starting
// point. They stay attached until another test attaches the engine again. The list of connects is
// not emptied here, so a test that counts connects or reads them by index clears it first.
void TestDebugSessions::useTestServices()
{
    m_cServices.answerSessions = true;
    m_cServices.setKitURI(m_cDemo);
    m_cServices.setDeviceURI("device://sim/solo");
    m_pManager->attachEngine(&m_cServices);
}

QStringList TestDebugSessions::commandTabTitles() const
{
    QStringList cTitles;
    for (Morvanth::Debugger::CoreWidget* pView : m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")))
        cTitles << pView->windowTitle();
    return cTitles;
}

// Gives null when no tab has the title or when the view found is not a console. A tab found
// earlier may not be the current one after a change of kit or device, so look it up again then.
CoreCommands* TestDebugSessions::commandTab(const QString& in_cTitle) const
{
    for (Morvanth::Debugger::CoreWidget* pView : m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")))
        if (pView->windowTitle() == in_cTitle)
            return qobject_cast<CoreCommands*>(pView);
    return nullptr;
}

namespace {

// Compares just the first line of the tooltip, so a button is still found when further lines
// follow it.
QToolButton* consoleButton(CoreCommands* in_pConsole, const QString& in_cToolTip)
{
    for (QToolButton* pButton : in_pConsole->findChildren<QToolButton*>())
        if (pButton->toolTip().section('\n', 0, 0) == in_cToolTip)
            return pButton;
    return nullptr;
}

// True means the button exists, not that it reacted: click() does nothing on a disabled button.
// Callers that merely want a state to be off, like the "Stop Logging" click at the start of a row,
// ignore the result.
bool clickConsoleButton(CoreCommands* in_pConsole, const QString& in_cToolTip)
{
    QToolButton* pButton = consoleButton(in_pConsole, in_cToolTip);
    if (pButton)
        pButton->click();
    return pButton;
}

// A console without the trace widget gives an empty text, so the polling in startConsole and
// answered just runs into its timeout instead of using a null pointer.
QString consoleTrace(CoreCommands* in_pConsole)
{
    const auto* pTrace = in_pConsole->findChild<QTextEdit*>(QStringLiteral("textEdit_trace"));
    return pTrace ? pTrace->toPlainText() : QString();
}

} // namespace

bool TestDebugSessions::startConsole(CoreCommands* in_pConsole)
{
    // The process object is searched among the console's children; without one there is no session
    // to start and the function gives up at once.
    auto* pProcess = in_pConsole->findChild<Morvanth::Config::CommandProcess*>();
    if (!pProcess)
        return false;
    pProcess->setStartPause(0);
    // Delivers the delayed update by hand instead of waiting for it. If that already got the
    // process running, the button is left alone; otherwise "Start Session" is clicked.
    in_pConsole->onDelayEventUpdate(Morvanth::Helper::DelayEvent());
    if (!pProcess->isRunning())
        if (QToolButton* pStart = consoleButton(in_pConsole, QStringLiteral("Start Session")))
            pStart->click();
    // A running process is not enough, as input could reach it before it is ready. The banner in
    // the trace shows that output arrives, and is awaited for ten seconds before scaling.
    return QTest::qWaitFor([&] { return consoleTrace(in_pConsole).contains("Simulated kit console"); },
                           TestSupport::scaledTime(10000));
}

// Pasted, not typed: typing asks for completions, whose output the log leaves out.
bool TestDebugSessions::answered(CoreCommands* in_pConsole, const QString& in_cLine, const QString& in_cAnswer,
                                 const QString& in_cLog)
{
    auto* pInput = in_pConsole->findChild<Morvanth::Widgets::LineEdit*>();
    if (!pInput)
        return false;
    // The added newline ends the line, so that the pasted text is submitted as well as entered.
    // This replaces whatever the clipboard held.
    QApplication::clipboard()->setText(in_cLine + '\n');
    pInput->onPaste(false);
    // Opens the file afresh on every poll, so it sees what has reached the disk by then. The
    // answer is searched together with its newline: "42" counts when it ends a line, and the echo
    // of "6*7" cannot be mistaken for it.
    const auto logged = [&] {
        QFile cLog(in_cLog);
        return cLog.open(QIODevice::ReadOnly) && cLog.readAll().contains((in_cAnswer + '\n').toUtf8());
    };
    // Both places are polled together because the trace and the file need not be filled at the
    // same moment.
    return QTest::qWaitFor([&] { return consoleTrace(in_pConsole).contains(in_cAnswer + '\n') && logged(); },
                           TestSupport::scaledTime(10000));
}

// Used to compare a tab with the one that takes its place after a rebuild: both write their state
// through saveState, and the maps must be equal.
QVariantMap TestDebugSessions::consoleSettings(CoreCommands* in_pConsole, const QString& in_cFolder)
{
    const QString cPath = in_cFolder + QStringLiteral("/saved.ini");
    // The same folder is used twice within one test. Without the removal, keys written by the
    // first console would still be there for the second and hide that it did not save them.
    QFile::remove(cPath);
    {
        // The inner block matters: QSettings writes its file at the latest when it is destroyed,
        // so both objects have to be gone before the file is read below. The dock file is needed
        // for the call and is not read back.
        QSettings cDock(in_cFolder + QStringLiteral("/dock.ini"), QSettings::IniFormat);
        QSettings cType(cPath, QSettings::IniFormat);
        in_pConsole->saveState(cDock, cType);
    }
    QVariantMap cValues;
    const QSettings cType(cPath, QSettings::IniFormat);
    // "Running" is left out because the comparison takes place while the old console had a session
    // and the new one has not been started by the test yet.
    for (const QString& cKey : cType.allKeys())
        if (cKey != QLatin1String("Running"))
            cValues.insert(cKey, cType.value(cKey));
    return cValues;
}

// Sets the options of the active build configuration in the project file. The rows of
// runActions_data show their effect: 0x08 alone leaves the start commands, 0x05 gives build and
// deploy without start, and 0x0F enables every group.
void TestDebugSessions::setFlags(std::uint8_t in_nFlags)
{
    ProjectExplorer::Target* pTarget = m_pProject->activeTarget();
    m_pProject->projectFile()->setConfigurationFlags(pTarget->activeBuildConfiguration(), in_nFlags);
}

void TestDebugSessions::logFileAndShortcut_data()
{
    // The file name keeps letters, digits, spaces, dots, '-' and '_' as these rows have them, and
    // turns each other character into '_'. The shortcut takes the first character of the name in
    // upper case, when it is a letter or a digit.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("plain") << "Commands" << "/docs/Commands.log" << QKeySequence("Ctrl+Shift+C");
    QTest::newRow("lower case") << "board 2" << "/docs/board 2.log" << QKeySequence("Ctrl+Shift+B");
    QTest::newRow("digit first") << "9-lives_x" << "/docs/9-lives_x.log" << QKeySequence("Ctrl+Shift+9");
    QTest::newRow("slash") << "a/b" << "/docs/a_b.log" << QKeySequence("Ctrl+Shift+A");
    // Each slash becomes '_' while the dots stay: "../../x" gives ".._.._x", a plain file name
    // that cannot lead out of the folder. A name that begins with a dot gets no shortcut.
    QTest::newRow("parent folder") << "../../x" << "/docs/.._.._x.log" << QKeySequence();
    // With nothing but dots the result would still name a folder, so the fixed name "console" is
    // used, the same as for an empty name.
    QTest::newRow("dots only") << ".." << "/docs/console.log" << QKeySequence();
    QTest::newRow("empty") << "" << "/docs/console.log" << QKeySequence();
    // The colon, the backslash and the star each become one '_', hence "C__tmp_". The shortcut
    // equals that of "Commands": it depends on the name alone and is not made unique among tabs.
    QTest::newRow("drive and colon") << "C:\\tmp*" << "/docs/C__tmp_.log" << QKeySequence("Ctrl+Shift+C");
}

// A tab's log file stays in the folder whatever the kit names the tab.
void TestDebugSessions::logFileAndShortcut()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QKeySequence, shortcut);
    QCOMPARE(DebugManager::commandLogFile(QStringLiteral("/docs"), name), file);
    QCOMPARE(DebugManager::commandShortcut(name), shortcut);
}

// The startup project's workspace, target and device properties; the target's device comes first, and a
// target without a device keeps its place in "devices".
void TestDebugSessions::deviceProperties()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    // The properties are read from the manager's own engine, so that one has to be attached before
    // the update; the services of another test may still be in place.
    m_pManager->attachEngine(pEngine);
    m_pManager->updateEngineVariables();
    const auto property = [pEngine](const char* in_pName) { return QString::fromStdString(pEngine->deviceProperty(in_pName)); };
    QCOMPARE(property("project"), m_pProject->projectFilePath().toString());
    QCOMPARE(property("configuration"), QStringLiteral("Debug"));
    QCOMPARE(property("target"), QStringLiteral("second"));
    QCOMPARE(property("device"), QStringLiteral("device://sim/vault"));
    QCOMPARE(property("canLock"), QStringLiteral("yes"));
    QCOMPARE(property("locked"), QStringLiteral("yes"));
    // The current target comes first and the others follow in file order, so first, third, second
    // turns into second;first;third.
    QCOMPARE(property("targets"), QStringLiteral("second;first;third"));
    // Same positions as in "targets": the empty text between the two semicolons belongs to
    // "first". Dropping it would shift dual to the wrong target.
    QCOMPARE(property("devices"), QStringLiteral("device://sim/vault;;device://sim/dual"));
    QCOMPARE(property("targetdevices"), QStringLiteral("second:device://sim/vault;first:;third:device://sim/dual"));
    QCOMPARE(property("kitURI"), QString::fromStdString(m_cDemo));
    QVERIFY(pEngine->devicePropertyType("project"));
    QVERIFY(!pEngine->devicePropertyType("targets"));
    // Nothing changed: nothing is set again.
    QSignalSpy cChanged(pEngine, &Morvanth::Debugger::DebugEngine::kitChanged);
    // The spy was set up after the first update, so it counts just this one. An update with
    // unchanged values must not announce a new kit, as that would have the listeners do their work
    // again.
    m_pManager->updateEngineVariables();
    QCOMPARE(cChanged.count(), 0);
    // Another device for the current target.
    QVERIFY(m_pProject->setDeviceURI(QStringLiteral("second"), "device://sim/solo", true, false));
    // The new device reaches the engine's properties through this call, which the test makes
    // itself rather than waiting for one.
    m_pManager->updateEngineVariables();
    // Whether a board can be locked and whether it is locked are separate values: for solo the
    // first stays "yes" while the second changes to "no".
    QCOMPARE(property("canLock"), QStringLiteral("yes"));
    QCOMPARE(property("locked"), QStringLiteral("no"));
    QCOMPARE(property("devices"), QStringLiteral("device://sim/solo;;device://sim/dual"));
    // Puts the vault back, since pickedDeviceStaysShown and endingSessionKeepsTheRunPageSymbols
    // expect it as the device of "second".
    QVERIFY(m_pProject->setDeviceURI(QStringLiteral("second"), "device://sim/vault", true, false));
    m_pManager->updateEngineVariables();
}

// Tabs of the "commandline" tools only, the device's only with a device; one rebuild per kit or device change.
void TestDebugSessions::commandTabs()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    pEngine->setDeviceProperty("kitURI", m_cDemo, false);
    pEngine->setDeviceProperty("device", "", false);
    // Called by hand here to get the tabs into a known state; the later changes of the kit or
    // device property are expected to bring the tabs up to date without it.
    m_pManager->updateKit();
    QCOMPARE(commandTabTitles(), QStringList{"Commands"});
    pEngine->setDeviceProperty("device", "device://sim/solo", false);
    QCOMPARE(commandTabTitles(), QStringList({"Board", "Commands"}));
    // The views are kept as pointers. Comparing the lists later shows whether the same widgets are
    // still there, which equal titles would not prove.
    const QList<Morvanth::Debugger::CoreWidget*> cViews = m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands"));
    m_pManager->updateKit();
    QCOMPARE(m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")), cViews);
    // This value leaves the tabs as they are, the Board tab included, in contrast to the empty
    // device used at the start and the end of the test.
    pEngine->setDeviceProperty("device", "nodevice", false);
    QCOMPARE(m_pManager->coreManager()->findViews(QStringLiteral("Docks.Commands")), cViews);
    // Takes the first three parts of the dotted object name and ignores what may follow them.
    QCOMPARE(cViews.first()->objectName().section('.', 0, 2), QStringLiteral("Docks.Commands.Board"));
    // The view's direct parent has to be the dock widget itself; a wrapper in between would make
    // the cast fail.
    auto* pDock = qobject_cast<QDockWidget*>(cViews.first()->parentWidget());
    QVERIFY(pDock);
    QCOMPARE(m_pManager->debugMainWindow()->dockWidgetArea(pDock), Qt::BottomDockWidgetArea);
    // An unknown kit leaves no tabs.
    pEngine->setDeviceProperty("kitURI", "kitres://{00000000-0000-4000-8000-000000000000}", false);
    QCOMPARE(commandTabTitles(), QStringList());
    // Back to the demo kit without a device. The tabs return although an unknown kit had removed
    // all of them.
    pEngine->setDeviceProperty("kitURI", m_cDemo, false);
    pEngine->setDeviceProperty("device", "", false);
    QCOMPARE(commandTabTitles(), QStringList{"Commands"});
}

void TestDebugSessions::commandTabsGoOnAfterARebuild_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("session"); // the per-session policy's button
    QTest::addColumn<QStringList>("changes"); // property=value, in order; "demo": the demo kit
    // A change is split at its first '=', so "device=" sets an empty device and the URI after
    // "device=" is kept whole.
    QTest::newRow("another device") << "Commands" << "radioButton_session_new"
                                    << QStringList{"device=device://sim/dual"};
    QTest::newRow("no device") << "Commands" << "radioButton_session_clear" << QStringList{"device="};
    // The unknown kit leaves no tabs at all, so the log settings and the history have to outlast a
    // time in which no console exists to hold them.
    QTest::newRow("another kit and back")
        << "Commands" << "radioButton_session_append"
        << QStringList{"kitURI=kitres://{00000000-0000-4000-8000-000000000000}", "kitURI=demo"};
    // The Board tab depends on a device: the first change removes it and the second brings it
    // back, for a different board than before.
    QTest::newRow("device tab gone and back") << "Board" << "radioButton_session_new"
                                              << QStringList{"device=", "device=device://sim/dual"};
}

// The tabs are made again when the kit or the device changes: a tab of the same tool keeps its log settings and
// history, and goes on logging in its file.
void TestDebugSessions::commandTabsGoOnAfterARebuild()
{
    QFETCH(QString, tab);
    QFETCH(QString, session);
    QFETCH(QStringList, changes);
    QTemporaryDir cFolder;
    // A start-up project of another type leaves the engine's device to the test.
    ProjectExplorer::SessionManager::setStartupProject(m_pTestProject);
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    pEngine->setDeviceProperty("kitURI", m_cDemo, false);
    pEngine->setDeviceProperty("device", "device://sim/solo", false);
    // These two may still hold the values of the vault, written by deviceProperties. They are set
    // here because no update from a project of the tested type will replace them.
    pEngine->setDeviceProperty("canLock", "no", false);
    pEngine->setDeviceProperty("locked", "no", false);
    m_pManager->updateKit();
    CoreCommands* pConsole = commandTab(tab);
    QVERIFY(pConsole);
    QVERIFY(startConsole(pConsole));
    // A row that failed may have left it logging.
    clickConsoleButton(pConsole, QStringLiteral("Stop Logging"));
    const QString cLog = cFolder.filePath(QStringLiteral("mine.log"));
    {
        // Registered before the "Settings" click, which does not return until the dialog is
        // closed. The block limits the answerer to this one dialog, and wait() reports whether it
        // did come.
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.run([&cLog, &session](QWidget* in_pDialog) {
            in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(cLog);
            in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_size"))->setText(QStringLiteral("5"));
            in_pDialog->findChild<QRadioButton*>(session)->setChecked(true);
            in_pDialog->findChild<QRadioButton*>(QStringLiteral("radioButton_limit_discard"))->setChecked(true);
            static_cast<QDialog*>(in_pDialog)->accept();
        }).withText(QStringLiteral("Log Settings"));
        QVERIFY(clickConsoleButton(pConsole, QStringLiteral("Settings")));
        QVERIFY(cDialogs.wait());
    }
    QVERIFY(clickConsoleButton(pConsole, QStringLiteral("Start Logging")));
    QVERIFY(answered(pConsole, QStringLiteral("6*7"), QStringLiteral("42"), cLog));
    // Taken while the tab is logging, so that "Logging" is part of what the new tab has to take
    // over, next to the file and its limits.
    const QVariantMap cSettings = consoleSettings(pConsole, cFolder.path());
    // The dialog's size counts in millions: the 5 entered above is saved as 5000000.
    QCOMPARE(cSettings.value("LogSize").toULongLong(), quint64(5000000));
    QCOMPARE(cSettings.value("Logging").toBool(), true);

    for (const QString& cChange : qAsConst(changes)) {
        // Everything after the first '=' is the value. "demo" stands for the demo kit's URI, which
        // is put in here.
        const QString cValue = cChange.section('=', 1);
        pEngine->setDeviceProperty(cChange.section('=', 0, 0).toStdString(),
                                   cValue == "demo" ? m_cDemo : cValue.toStdString(), false);
    }
    // Looked up again, as the changes above may have replaced the widget that pConsole points to.
    CoreCommands* pAfter = commandTab(tab);
    QVERIFY(pAfter);
    // Compared before the new session starts, so the match comes from the rebuild and not from
    // anything the session does afterwards.
    QCOMPARE(consoleSettings(pAfter, cFolder.path()), cSettings);
    QVERIFY(startConsole(pAfter));
    QVERIFY(answered(pAfter, QStringLiteral("7*8"), QStringLiteral("56"), cLog));
    // The same file goes on: neither a new one nor one started again.
    QVERIFY(!QFile::exists(cFolder.filePath(QStringLiteral("mine1.log"))));
    // The answer given before the rebuild is still in the file next to the new one, so the log was
    // continued and not emptied.
    QVERIFY(TestSupport::readBytes(cLog).contains("42\n"));
    // Ends logging and the session before the temporary folder with the log file is removed at the
    // end of the test, and leaves a quiet tab for the next row.
    QVERIFY(clickConsoleButton(pAfter, QStringLiteral("Stop Logging")));
    QVERIFY(clickConsoleButton(pAfter, QStringLiteral("Stop Session")));
}

// A device picked in the status bar is what the combo shows from then on: neither the refill that follows the
// pick nor the engine's and the run actions' updates after it bring back the device before.
void TestDebugSessions::pickedDeviceStaysShown()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    m_pManager->updateEngineVariables();
    m_pManager->updateDeviceStatus();
    // The manager's status widgets are taken by position: index 2 is the device combo, and index 1
    // the target chooser used in copyTaskEndListsWhatItMade. A new widget in front of them would
    // break both tests.
    auto* pDevices = qobject_cast<QComboBox*>(m_pManager->statusWidgets().value(2));
    QVERIFY(pDevices && pDevices->isEnabled());
    const QString cBefore = QStringLiteral("device://sim/vault");
    const QString cPicked = QStringLiteral("device://sim/dual");
    QCOMPARE(pDevices->currentText(), cBefore);
    QVERIFY(pDevices->findText(cPicked) >= 0);
    QStringList cShown;
    // A timer with interval 0 fires each time the event loop has nothing else to do. It catches a
    // short return of the old device between two updates, which a check at the end would miss.
    QTimer cSampler;
    connect(&cSampler, &QTimer::timeout, this, [&] { cShown << pDevices->currentText(); });
    cSampler.start(0);
    QSignalSpy cRunActions(m_pProject, &ZelkProject::deviceURIchanged);

    // Selecting an item by code does not emit textActivated, a signal Qt keeps for choices by the
    // user, so the test emits it itself. The combo has to show the item first, as it would after a
    // click.
    pDevices->setCurrentIndex(pDevices->findText(cPicked));
    emit pDevices->textActivated(cPicked);
    cShown << pDevices->currentText();
    m_pManager->updateDeviceStatus();
    cShown << pDevices->currentText();
    m_pManager->updateKit();
    cShown << pDevices->currentText();
    // The run actions' update tells the start-up project's listeners of its device again.
    cRunActions.clear();
    m_pManager->onUpdateRunActions();
    // The update of the run actions is delayed, so the test waits for the project's signal as
    // proof that it has run. The spy was emptied just before, which keeps earlier signals from
    // counting.
    QVERIFY(QTest::qWaitFor([&] { return !cRunActions.isEmpty(); }, TestSupport::scaledTime(5000)));
    cShown << pDevices->currentText();
    // Stopped before the samples are judged, so the list no longer changes while it is checked.
    cSampler.stop();
    QCOMPARE(QString::fromStdString(pEngine->deviceProperty("device")), cPicked);
    // Not one sample may show the old device. Looking at the last sample alone would let a brief
    // flicker pass.
    QCOMPARE(cShown.count(cBefore), 0);
    QCOMPARE(cShown.last(), cPicked);

    // The pick has changed the target's device in the project; the vault is put back for the tests
    // that follow.
    QVERIFY(m_pProject->setDeviceURI(QStringLiteral("second"), cBefore.toStdString(), true, false));
    m_pManager->updateEngineVariables();
}

void TestDebugSessions::startChecks_data()
{
    QTest::addColumn<QString>("kit");
    QTest::addColumn<bool>("otherTarget");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("withoutDeploy");
    QTest::addColumn<QString>("box");
    const QString cDemo = QString::fromStdString(m_cDemo);
    // The expected texts are parts of the message in the box. An empty text in the last column
    // marks the one row in which the start has to be accepted.
    const QString cPlatform = QStringLiteral("no suitable platform is installed");
    const QString cLocked = QStringLiteral("unlock <b>device://sim/vault</b> first");
    QTest::newRow("kit missing") << "kitres://{00000000-0000-4000-8000-000000000000}" << false << "device://sim/solo"
                                 << false << cPlatform;
    QTest::newRow("kit missing, skip steps") << "" << false << "device://sim/solo" << true << cPlatform;
    // Kit and board are both fine here. It is the extra flag startChecks sets on the kit record
    // that makes the start fail.
    QTest::newRow("kit for another target") << cDemo << true << "device://sim/solo" << false << cPlatform;
    QTest::newRow("locked board") << cDemo << false << "device://sim/vault" << false << cLocked;
    // The lock is checked for both ways of starting: skipping the deploy step does not get round
    // it.
    QTest::newRow("locked board, skip steps") << cDemo << false << "device://sim/vault" << true << cLocked;
    QTest::newRow("free board") << cDemo << false << "device://sim/solo" << false << QString();
}

// A refused start shows its box and starts nothing; an accepted one shows Cancel Build in Start's place and
// runs the startup project.
void TestDebugSessions::startChecks()
{
    QFETCH(QString, kit);
    QFETCH(bool, otherTarget);
    QFETCH(QString, device);
    QFETCH(bool, withoutDeploy);
    QFETCH(QString, box);
    useTestServices();
    m_cServices.setKitURI(kit.toStdString());
    m_cServices.setDeviceURI(device.toStdString());
    // Points at the record the configuration singleton holds, so the flag set below counts for
    // everyone who looks the kit up. The old flags are kept and put back once the start has been
    // tried.
    Configurations::Kit* pKit = Configurations::instance()->findKit(m_cDemo);
    const auto nFlags = pKit->info.flags;
    if (otherTarget)
        pKit->info.flags |= DK_FLAG_NOT_AMD64;
    // Depending on the steps configured, an accepted start shows up as a run control, as a
    // finished build queue or as both. The two counts are therefore added up below.
    QSignalSpy cRuns(ProjectExplorer::ProjectExplorerPlugin::instance(), &ProjectExplorer::ProjectExplorerPlugin::runControlStarted);
    QSignalSpy cBuilds(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::buildQueueFinished);
    {
        TestSupport::DialogAnswerer cDialogs;
        // An answer is registered just for the rows that expect a box. For the free board nothing
        // is pending and wait() has nothing to wait for.
        if (!box.isEmpty())
            cDialogs.button(QMessageBox::Ok).withText(box);
        if (withoutDeploy)
            m_pManager->handleStartActiveWithoutDeploy();
        else
            m_pManager->handleStartActive();
        QVERIFY(cDialogs.wait());
        if (!box.isEmpty())
            QCOMPARE(cDialogs.seen().first().title, QStringLiteral("Tarnwick Avt"));
    }
    pKit->info.flags = nFlags;
    QTRY_VERIFY(!ProjectExplorer::BuildManager::isBuilding());
    // Gives signals that follow the end of the build a moment to arrive before the spies are read.
    QTest::qWait(100);
    // For a refused start the sum has to be 0, for an accepted one at least 1; comparing the
    // condition with box.isEmpty() checks both cases in one line.
    QCOMPARE(cRuns.count() + cBuilds.count() > 0, box.isEmpty());
    // Holds for every row: a refused start leaves the Start button in place, and after an accepted
    // one it is back when the build is over.
    QVERIFY(Core::ModeManager::actions().contains(commandAction("Debugger.Start.Active")));
}

// The build configuration's "DEBUGCORE" mapping of the kit reaches the engine's connect with the project's settings.
void TestDebugSessions::debugCoreMapping()
{
    useTestServices();
    m_cServices.connects.clear();
    // The fourth argument arrives as the connect's options and the last one as its attach flag,
    // which restartAndReconnect checks with 0x1A and true.
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0, false));
    m_pManager->stopSession(false);
    ProjectExplorer::SessionManager::setStartupProject(m_pTestProject);
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0, true));
    m_pManager->stopSession(false);
    QCOMPARE(m_cServices.connects.size(), std::size_t(2));
    QCOMPARE(m_cServices.connects[0].debugCore, std::string("cpu1"));
    QVERIFY(m_cServices.connects[0].withSettings);
    // With the other project as startup project there is no mapping, so the core stays empty
    // instead of keeping cpu1 from the session before.
    QCOMPARE(m_cServices.connects[1].debugCore, std::string());
    QVERIFY(m_cServices.connects[1].attach);

    // Without that property the kit's mapping names the configuration's property that holds the core.
    ProjectExplorer::SessionManager::setStartupProject(m_pProject);
    // Properties of a configuration are filed under the kit's URI, a slash and the configuration's
    // name, here "Debug".
    const QString cKey = QString::fromStdString(m_cDemo) + QStringLiteral("/Debug");
    m_pProject->removeConfigurationProperty(cKey, QStringLiteral("kit://configurations/Debug/mappings/DEBUGCORE"));
    Morvanth::Vrn::Projects::ProjectFile::Property cCore;
    cCore.value = "cpu0";
    QVERIFY(m_pProject->setConfigurationProperty(cKey, QStringLiteral("DEBUG_CORE"), cCore));
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0, false));
    m_pManager->stopSession(false);
    // This is the third connect. The kit maps to the property DEBUG_CORE, whose value is cpu0. The
    // project is left in this state.
    QCOMPARE(m_cServices.connects.back().debugCore, std::string("cpu0"));
}

// Connected: Detach Debugger in Start's place on the mode bar, start and attach disabled, Stop and Restart
// enabled; stopped: back, and the Edit mode only when asked.
void TestDebugSessions::connectedActions()
{
    useTestServices();
    const QStringList cIds{"Debugger.Attach.ToRunning", "Debugger.Start.Active", "Debugger.Stop", "Debugger.Restart"};
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0, false));
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId));
    QVERIFY(Core::ModeManager::actions().contains(commandAction("Debugger.Stop")));
    QVERIFY(!Core::ModeManager::actions().contains(commandAction("Debugger.Start.Active")));
    QCOMPARE(enabledCommands(cIds), QStringList({"Debugger.Stop", "Debugger.Restart"}));
    // A run-action update during the session changes nothing.
    m_pManager->onUpdateRunActions();
    // The update is carried out with a delay, so the test waits that long and 100 ms more. A check
    // made at once would pass before the update had run.
    QTest::qWait(DebugManager::runActionsDelayMs + 100);
    QCOMPARE(enabledCommands(cIds), QStringList({"Debugger.Stop", "Debugger.Restart"}));
    // The counter runs on over all tests that share the services, so it is compared with its value
    // before the stop.
    const int nLost = m_cServices.devicesLost;
    m_pManager->handleStop();
    QCOMPARE(m_cServices.devicesLost, nLost + 1);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    QVERIFY(Core::ModeManager::actions().contains(commandAction("Debugger.Start.Active")));
    QVERIFY(enabledCommands(cIds).contains("Debugger.Attach.ToRunning"));
    QVERIFY(!enabledCommands(cIds).contains("Debugger.Stop"));
    // Stopping with nothing connected touches no device and stays in the mode.
    Core::ModeManager::activateMode(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId);
    // Even with true, which asks for the Edit mode, nothing is switched: without a connection the
    // call ends before it gets that far.
    m_pManager->stopSession(true);
    QCOMPARE(m_cServices.devicesLost, nLost + 1);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId));
}

// Restart keeps the reset bit; the reconnect after a lost device clears it and asks for as long as it fails.
void TestDebugSessions::restartAndReconnect()
{
    useTestServices();
    m_cServices.connects.clear();
    // 0x1A is 0x10, 0x08 and 0x02 together. The restart has to repeat all of it, and the reconnect
    // further down arrives with 0x0A, which is the same without the reset bit 0x10.
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0x1A, true));
    m_pManager->handleRestart();
    QCOMPARE(m_cServices.connects.size(), std::size_t(2));
    QCOMPARE(m_cServices.connects[1].options, 0x1Au);
    QVERIFY(m_cServices.connects[1].attach);
    QCOMPARE(m_cServices.connects[1].device, std::string("device://sim/dual"));
    // Two failures in a row, one for each connect the reconnect makes below.
    m_cServices.connectResults = {false, false};
    {
        TestSupport::DialogAnswerer cDialogs;
        // The first failure is answered with Yes, which leads to the second try, and that failure
        // with No, which ends the asking. Two more connects follow from this, four in all.
        cDialogs.button(QMessageBox::Yes).withText("Do you wish to try again?");
        cDialogs.button(QMessageBox::No).withText("Do you wish to try again?");
        m_pManager->reconnectSession(false);
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(m_cServices.connects.size(), std::size_t(4));
    QCOMPARE(m_cServices.connects[2].options, 0x0Au);
    QCOMPARE(m_cServices.connects[3].options, 0x0Au);
    // Giving up leaves no half-open session: no device is connected and the Edit mode is back.
    QVERIFY(!m_cServices.isDeviceConnected());
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Edit"));
}

void TestDebugSessions::attach_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<unsigned int>("options");
    // With the controls shown the test picks skip, reset and disable deep sleep, which gives 0x1A.
    // Without them the dialog's defaults give 0x08.
    QTest::newRow("Ctrl and Shift held") << true << 0x1Au;
    QTest::newRow("plain") << false << 0x08u;
}

// The device dialog's choices give the connect's device, options and symbol files; the option controls show
// only while Ctrl and Shift are held.
void TestDebugSessions::attach()
{
    QFETCH(bool, held);
    QFETCH(unsigned int, options);
    useTestServices();
    m_cServices.connects.clear();
    // The key is sent to the native window, not to a widget, so that it passes through Qt's window
    // system input and the application sees Ctrl and Shift as held. F24 itself has no meaning
    // here; it merely carries the modifiers. The handle exists because the window was shown in
    // initTestCase.
    QWindow* pWindow = m_pWindow->windowHandle();
    QVERIFY(pWindow);
    if (held)
        QTest::keyPress(pWindow, Qt::Key_F24, Qt::ControlModifier | Qt::ShiftModifier);
    bool bShown = false;
    {
        TestSupport::DialogAnswerer cDialogs;
        // Runs inside the dialog's own event loop while handleAttach is waiting. A failed QCOMPARE
        // in here leaves just this function, so what has to be judged later is put into bShown.
        cDialogs.run([&bShown, held](QWidget* in_pDialog) {
            QCOMPARE(in_pDialog->windowTitle(), QStringLiteral("Attach Debugger..."));
            auto* pTree = in_pDialog->findChild<QTreeWidget*>("treeWidget");
            // Walks all levels of the tree, as the boards may be below other items, and finds the
            // device by its URI in column 1.
            for (QTreeWidgetItemIterator it(pTree); *it; ++it)
                if ((*it)->text(1) == QLatin1String("device://sim/dual"))
                    pTree->setCurrentItem(*it);
            bShown = in_pDialog->findChild<QRadioButton*>("radioButton_default")->isVisible();
            if (held) {
                in_pDialog->findChild<QRadioButton*>("radioButton_skip")->setChecked(true);
                in_pDialog->findChild<QCheckBox*>("checkBox_reset")->setChecked(true);
                in_pDialog->findChild<QCheckBox*>("checkBox_disable_deep_sleep")->setChecked(true);
            }
            // Clicks the real OK button instead of closing the dialog by code, so the choices are
            // taken over the way they are for a user.
            in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        m_pManager->handleAttach();
        QVERIFY(cDialogs.wait());
    }
    // Without the release the application would go on treating Ctrl and Shift as held in the tests
    // that follow.
    if (held)
        QTest::keyRelease(pWindow, Qt::Key_F24, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(bShown, held);
    QCOMPARE(m_cServices.connects.size(), std::size_t(1));
    QCOMPARE(m_cServices.connects[0].device, std::string("device://sim/dual"));
    QCOMPARE(m_cServices.connects[0].kit, m_cDemo);
    QCOMPARE(m_cServices.connects[0].options, options);
    QVERIFY(m_cServices.isDeviceConnected());
    m_pManager->stopSession(false);
}

void TestDebugSessions::attachFailure()
{
    useTestServices();
    m_cServices.connectResults = {false};
    TestSupport::DialogAnswerer cDialogs;
    // Two dialogs come one after the other: the device choice first, then the message that the
    // connect failed. Both answers are registered before handleAttach is called.
    cDialogs.run([](QWidget* in_pDialog) {
        auto* pTree = in_pDialog->findChild<QTreeWidget*>("treeWidget");
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            if ((*it)->text(1) == QLatin1String("device://sim/solo"))
                pTree->setCurrentItem(*it);
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    cDialogs.button(QMessageBox::Ok).withText("Cannot connect to:\ndevice://sim/solo");
    m_pManager->handleAttach();
    QVERIFY(cDialogs.wait());
    QVERIFY(!m_cServices.isDeviceConnected());
    // The failed connect must not leave the mode bar with the button of a running session.
    QVERIFY(Core::ModeManager::actions().contains(commandAction("Debugger.Start.Active")));
}

// The device dialog's three sets: the device's last files, the last files anywhere, the last build's.
void TestDebugSessions::symbolSets()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    const std::string cElf = (m_cKit.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    // The lists differ in length or in core, so each of the three sets can be told apart by its
    // contents although all of them name the same program file.
    const Morvanth::Debugger::ELFlist cSolo{{"cpu0", cElf}};
    const Morvanth::Debugger::ELFlist cDual{{"cpu0", cElf}, {"cpu1", cElf}};
    m_pManager->setSessionSymbolFiles("device://sim/solo", cSolo);
    // Stored after solo's list, so this one is the latest for any device. Set 1 therefore gives
    // dual's two files even when it is asked for solo.
    m_pManager->setSessionSymbolFiles("device://sim/dual", cDual);
    auto* pBuild = qobject_cast<Morvanth::Vrn::BuildConfiguration*>(m_pProject->activeTarget()->activeBuildConfiguration());
    QVERIFY(pBuild);
    pBuild->clearSymbolFiles();
    pBuild->addSymbolFile("cpu1", cElf);
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/solo", 0), cSolo);
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/solo", 1), cDual);
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/solo", 2), (Morvanth::Debugger::ELFlist{{"cpu1", cElf}}));
    // A set number beyond the three gives an empty list.
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/solo", 3), Morvanth::Debugger::ELFlist());
    // Emptied again so that later sessions do not find symbol files of a build that did not take
    // place.
    pBuild->clearSymbolFiles();
}

void TestDebugSessions::runActions_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("deployBeforeRun");
    QTest::addColumn<QStringList>("enabled");
    // The groups are joined in the order in which runActions lists all commands, because
    // enabledCommands keeps that order and the lists are compared as they are.
    const QStringList cBuild{"ProjectExplorer.Build", "ProjectExplorer.BuildProjectOnly", "ProjectExplorer.BuildSession",
                             "ProjectExplorer.Rebuild"};
    const QStringList cClean{"ProjectExplorer.Clean", "ProjectExplorer.CleanSession"};
    const QStringList cDeploy{"ProjectExplorer.Deploy", "ProjectExplorer.DeploySession"};
    const QStringList cStart{"Debugger.Start.Active", "Debugger.Start.Current"};
    const QStringList cSkip{"Debugger.Start.Active.WithoutDeploy", "Debugger.Start.Current.WithoutDeploy"};
    QTest::newRow("everything") << 0x0F << true << cBuild + cClean + cDeploy + cStart + cSkip;
    // With deploying before a run switched off there is nothing to skip, so the two
    // "WithoutDeploy" commands are disabled while the ordinary start commands stay.
    QTest::newRow("deploy before run off") << 0x0F << false << cBuild + cClean + cDeploy + cStart;
    QTest::newRow("run only") << 0x08 << true << cStart + cSkip;
    QTest::newRow("build and deploy") << 0x05 << true << cBuild + cDeploy;
    QTest::newRow("nothing") << 0x00 << true << QStringList();
}

// The startup project's configuration options decide the build, clean, deploy and start commands.
void TestDebugSessions::runActions()
{
    QFETCH(int, flags);
    QFETCH(bool, deployBeforeRun);
    QFETCH(QStringList, enabled);
    useTestServices();
    // A connected device disables the start commands whatever the options are, as connectedActions
    // shows, so the state is set to disconnected first.
    m_cServices.setDeviceConnected(false);
    ProjectExplorer::ProjectExplorerSettings cSettings;
    cSettings.deployBeforeRun = deployBeforeRun;
    ProjectExplorer::ProjectExplorerPlugin::setProjectExplorerSettings(cSettings);
    setFlags(std::uint8_t(flags));
    m_pManager->onUpdateRunActions();
    // Waits until the delayed update has run. The comparison below then polls, as the commands may
    // settle a little later.
    QTest::qWait(DebugManager::runActionsDelayMs + 100);
    const QStringList cAll{"ProjectExplorer.Build", "ProjectExplorer.BuildProjectOnly", "ProjectExplorer.BuildSession",
                           "ProjectExplorer.Rebuild", "ProjectExplorer.Clean", "ProjectExplorer.CleanSession",
                           "ProjectExplorer.Deploy", "ProjectExplorer.DeploySession", "Debugger.Start.Active",
                           "Debugger.Start.Current", "Debugger.Start.Active.WithoutDeploy",
                           "Debugger.Start.Current.WithoutDeploy"};
    QTRY_COMPARE_WITH_TIMEOUT(enabledCommands(cAll), enabled, TestSupport::scaledTime(5000));
    // The tooltip has to follow the run option 0x08 in both directions: "Not supported" without
    // it, another text with it.
    QCOMPARE(commandAction("Debugger.Start.Current")->toolTip() == QLatin1String("Not supported"), !(flags & 0x08));
    // All options and the default explorer settings come back, since the tests after this one need
    // build and start to be possible.
    setFlags(0x0F);
    ProjectExplorer::ProjectExplorerPlugin::setProjectExplorerSettings(ProjectExplorer::ProjectExplorerSettings());
}

// While a copy task runs nothing can be built or started.
void TestDebugSessions::copyTaskDisablesRunning()
{
    useTestServices();
    m_cServices.setDeviceConnected(false);
    // Not started yet, but watched already: the commands have to be disabled from the moment a
    // task is handed over, not from its first action on.
    QThread cTask;
    m_pManager->watchTask(&cTask);
    QTRY_COMPARE_WITH_TIMEOUT(enabledCommands({"ProjectExplorer.Build", "Debugger.Start.Active", "Debugger.Start.Current"}),
                              QStringList(), TestSupport::scaledTime(5000));
    // The thread does nothing but run its event loop, which quit() ends, so the task is over right
    // away.
    cTask.start();
    cTask.quit();
    QVERIFY(cTask.wait(TestSupport::scaledTime(5000)));
    // Polled, because wait() above blocks this thread's event loop and the manager can take note
    // of the end only once events are handled again.
    QTRY_COMPARE(m_pManager->taskCount(), 0);
    QTRY_COMPARE(enabledCommands({"ProjectExplorer.Build", "Debugger.Start.Active", "Debugger.Start.Current"}),
                 QStringList({"ProjectExplorer.Build", "Debugger.Start.Active", "Debugger.Start.Current"}));
}

// A deploy configuration made while a copy task ran is offered by the target chooser once the task is over.
void TestDebugSessions::copyTaskEndListsWhatItMade()
{
    useTestServices();
    m_cServices.setDeviceConnected(false);
    ProjectExplorer::Target* pTarget = m_pProject->activeTarget();
    QVERIFY(pTarget);
    // Index 1 of the status widgets, the neighbour of the device combo.
    auto* pChooser = qobject_cast<QComboBox*>(m_pManager->statusWidgets().value(1));
    QVERIFY(pChooser);
    QThread cTask;
    m_pManager->watchTask(&cTask);
    // Made after the task is being watched, as a copy task would do it, and handed to the target
    // below.
    auto* pMade = new ProjectExplorer::DeployConfiguration(pTarget, Core::Id("Test.Deploy.Copied"));
    pMade->setDisplayName(QStringLiteral("copied"));
    {
        // The project offers the new target to its neighbours: not wanted here.
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::No);
        pTarget->addDeployConfiguration(pMade);
        QVERIFY(cDialogs.wait());
    }
    // While the task runs the chooser is not filled again, so the new entry has to be missing;
    // this makes the check after the end of the task meaningful.
    QCOMPARE(pChooser->findText(QStringLiteral("copied")), -1);
    cTask.start();
    cTask.quit();
    QVERIFY(cTask.wait(TestSupport::scaledTime(5000)));
    QTRY_COMPARE(m_pManager->taskCount(), 0);
    QVERIFY(pChooser->findText(QStringLiteral("copied")) >= 0);
    // Removing the configuration does not count on the chooser noticing it: the manager is told in
    // the next line, so the following tests see a list without "copied".
    QVERIFY(pTarget->removeDeployConfiguration(pMade));
    m_pManager->onDeployConfigurationChanged();
}

// From one project to another the Debug mode stays; to none it gives way to the Edit mode.
void TestDebugSessions::startupProjectAndModes()
{
    useTestServices();
    m_cServices.setDeviceConnected(false);
    // The Debug mode is switched on without a session, so what happens to it next depends on the
    // change of project alone.
    Core::ModeManager::activateMode(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId);
    ProjectExplorer::SessionManager::setStartupProject(m_pTestProject);
    QCOMPARE(m_pManager->followedProject(), m_pTestProject);
    QCOMPARE(m_pManager->followedTarget(), m_pTestProject->activeTarget());
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId));
    ProjectExplorer::SessionManager::setStartupProject(nullptr);
    // Without a startup project both followed pointers must be null, or they would outlive the
    // project they refer to.
    QCOMPARE(m_pManager->followedProject(), nullptr);
    QCOMPARE(m_pManager->followedTarget(), nullptr);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    ProjectExplorer::SessionManager::setStartupProject(m_pProject);
    QCOMPARE(m_pManager->followedTarget(), m_pProject->activeTarget());
}

// The watches and breakpoints go into the project's settings at detach and come back when the project is
// added again; the source path is kept relative to the project's folder.
void TestDebugSessions::detachSavesWatchesAndBreakpoints()
{
    useTestServices();
    m_cServices.setDeviceConnected(false);
    // Watches and breakpoints belong to the manager and its engine, so they can be set and saved
    // while the test services are attached in place of the engine.
    Morvanth::Debugger::VariableManager* pWatches = m_pManager->debugEngine()->variableManager();
    pWatches->clearWatches();
    pWatches->addWatch(QStringLiteral("rounds"), false);
    pWatches->addWatch(QStringLiteral("last"), false);
    Morvanth::Vrn::Debugger::BreakpointHandler* pBreakpoints = m_pManager->breakpointHandler();
    pBreakpoints->clear();
    // The path is cleaned because the project was opened through a folder with "/../" in it; the
    // comparison after loading needs one common spelling.
    const std::string cSource = QDir::cleanPath(QFileInfo(m_pProject->projectFilePath().toString()).absolutePath()
                                                + "/main.c").toStdString();
    QVERIFY(ProjectFileFixture::writeFile(QString::fromStdString(cSource), "int main(void) { return 0; }\n"));
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(nullptr, {});
    cBreakpoint.setLocation(cSource, 7);
    QVERIFY(pBreakpoints->addBreakpoint(&cBreakpoint, false));
    m_pManager->handleDetach();
    // Both lists are emptied after saving, so what is found after onProjectAdded can come from the
    // settings alone.
    pWatches->clearWatches();
    pBreakpoints->clear();
    m_pManager->onProjectAdded(m_pProject);
    QCOMPARE(pBreakpoints->size(), 1);
    auto* pLoaded = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->at(0));
    QVERIFY(pLoaded);
    QCOMPARE(QDir::cleanPath(QString::fromStdString(pLoaded->fileName())), QString::fromStdString(cSource));
    QCOMPARE(pLoaded->lineNumber(true), 7);
    // What is saved now is what was loaded.
    m_pManager->handleDetach();
    Morvanth::Vrn::Settings cSettings(m_pProject->activeTarget());
    QVERIFY(cSettings.isOpen());
    QCOMPARE(cSettings.value(QStringLiteral("watches/number")), QStringLiteral("2"));
    // Entries count from 0 in the order they were added: "rounds" is number 0 and "last" number 1.
    // The slash at the end of the key addresses the entry's own value.
    QCOMPARE(cSettings.value(QStringLiteral("watches/1/")), QStringLiteral("last"));
    // An absolute path would begin with a slash; a relative one lets the project folder be moved
    // without losing its breakpoints.
    QVERIFY(!cSettings.value(QStringLiteral("breakpoints/0/Filename")).startsWith(QLatin1Char('/')));
    pBreakpoints->clear();
}

// With no project followed a session stores nothing and finds no stored symbol files.
void TestDebugSessions::attachWithoutProject()
{
    useTestServices();
    m_cServices.connects.clear();
    ProjectExplorer::SessionManager::setStartupProject(nullptr);
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/solo", {}, 0, false));
    m_pManager->stopSession(false);
    QCOMPARE(m_cServices.connects.size(), std::size_t(1));
    // The settings belong to the followed project, so without one the connect is made with none.
    QVERIFY(!m_cServices.connects[0].withSettings);
    // Dual did get files in symbolSets, but they were stored for the project that is not followed
    // now.
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/dual", 0), Morvanth::Debugger::ELFlist());
}

// The plug-in shuts down before the host closes the projects: the watches and breakpoints are saved then, and
// a new manager finds them.
void TestDebugSessions::shutdownSavesWatchesAndBreakpoints()
{
    useTestServices();
    m_cServices.setDeviceConnected(false);
    {
        // Removes what earlier tests have stored, so the new manager can find only what the
        // shutdown writes. The block closes the settings object before the manager works on the
        // same store.
        Morvanth::Vrn::Settings cStored(m_pProject->activeTarget());
        cStored.remove(QStringLiteral("watches"));
        cStored.remove(QStringLiteral("breakpoints"));
    }
    m_pManager->debugEngine()->variableManager()->clearWatches();
    m_pManager->debugEngine()->variableManager()->addWatch(QStringLiteral("rounds"), false);
    m_pManager->breakpointHandler()->clear();
    const std::string cSource = QDir::cleanPath(QFileInfo(m_pProject->projectFilePath().toString()).absolutePath()
                                                + "/main.c").toStdString();
    QVERIFY(ProjectFileFixture::writeFile(QString::fromStdString(cSource), "int main(void) { return 0; }\n"));
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(nullptr, {});
    cBreakpoint.setLocation(cSource, 3);
    QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false));
    m_pManager->shutdown();
    // The old manager has to be gone before the next one is built. Assigning the new one directly
    // would construct it while the old one still exists.
    m_pManager.reset();
    m_pManager = std::make_unique<DebugManager>();
    // Nothing has to be called for this: the startup project is already set, so the new manager
    // loads its lists while it is being built.
    QCOMPARE(m_pManager->breakpointHandler()->size(), 1);
    auto* pLoaded = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(m_pManager->breakpointHandler()->at(0));
    QVERIFY(pLoaded);
    QCOMPARE(pLoaded->lineNumber(true), 3);
    QCOMPARE(m_pManager->debugEngine()->variableManager()->watches(), QStringList{QStringLiteral("rounds")});
}

// The path follows from the project file's path through storeName, so it fits the store that the
// Settings objects of these tests work on.
QString TestDebugSessions::settingsFile() const
{
    return Morvanth::Vrn::Settings::storeName(m_pProject->projectFilePath().toString()) + QStringLiteral(".settings");
}

QStringList TestDebugSessions::storedLeaves(const QString& in_cRoot, const QString& in_cLeaf) const
{
    // The values are filed in a group named after the kit's devkit group, the build configuration
    // and the active session, joined with slashes. The name has to be put together in the same way
    // here, or nothing is found.
    const auto* pChain = Morvanth::Vrn::ToolChain::ofKit(m_pProject->activeTarget()->kit());
    const QString cScope = QString::fromStdString(pChain ? pChain->devkitGroup() : std::string()) + '/'
                           + m_pProject->activeTarget()->activeBuildConfiguration()->displayName() + '/'
                           + ProjectExplorer::SessionManager::activeSession();
    tinyxml2::XMLDocument cDocument;
    QStringList cLeaves;
    // Reads the file itself and not a Settings object, so the result shows what has reached the
    // disk. A file that is missing or cannot be parsed counts as one without entries.
    if (cDocument.LoadFile(settingsFile().toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return cLeaves;
    // Accepts a null parent and then gives null, so a missing level further up needs no check of
    // its own. A missing name attribute compares equal to an empty name, which is how an empty
    // leaf finds the value of an entry.
    const auto child = [](const tinyxml2::XMLElement* in_pParent, const char* in_pElement, const QString& in_cName) {
        const tinyxml2::XMLElement* pChild = in_pParent ? in_pParent->FirstChildElement(in_pElement) : nullptr;
        while (pChild && QString::fromUtf8(pChild->Attribute("name")) != in_cName)
            pChild = pChild->NextSiblingElement(in_pElement);
        return pChild;
    };
    const tinyxml2::XMLElement* pRoot = child(cDocument.FirstChildElement("settings"), "group", cScope);
    // Goes down one item per part: "settings/devices" takes two steps, and the entries are the
    // children of the last one.
    for (const QString& cName : in_cRoot.split(QLatin1Char('/')))
        pRoot = child(pRoot, "item", cName);
    for (const tinyxml2::XMLElement* pEntry = pRoot ? pRoot->FirstChildElement("item") : nullptr; pEntry;
         pEntry = pEntry->NextSiblingElement("item")) {
        // An entry without this leaf adds nothing, so the list may be shorter than the number of
        // entries.
        if (const tinyxml2::XMLElement* pLeaf = child(pEntry, "item", in_cLeaf))
            cLeaves << QString::fromUtf8(pLeaf->GetText());
    }
    return cLeaves;
}

void TestDebugSessions::changedListsReachTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stop");
    // Two kinds of change, each with and without a session's stop, make four rows.
    for (const char* pChange : {"breakpoint", "watch"}) {
        QTest::addRow("%s, a few seconds later", pChange) << pChange << false;
        QTest::addRow("%s, with the write of a session's stop", pChange) << pChange << true;
    }
}

// A breakpoint or watch set is in the project's settings file within a few seconds, and every write of that
// file (a session's stop) carries it: a kill of the IDE loses at most those seconds.
void TestDebugSessions::changedListsReachTheFile()
{
    QFETCH(QString, change);
    QFETCH(bool, stop);
    useTestServices();
    m_cServices.setDeviceConnected(false);
    // Writes out what is pending from earlier tests, so that no leftover save falls into the time
    // measured below.
    m_pManager->handleDetach();
    const int nRow = QTest::currentDataTag()[0] == 'b' ? 11 : 13;
    const QString cWatch = QStringLiteral("counter%1").arg(stop);
    const QString cRoot = change == "watch" ? QStringLiteral("watches") : QStringLiteral("breakpoints");
    const QString cLeaf = change == "watch" ? QString() : QStringLiteral("LineNumber");
    const QString cExpected = change == "watch" ? cWatch : QString::number(nRow + stop);
    // The value must not be in the file yet; otherwise the checks below would pass without
    // anything being written.
    QVERIFY(!storedLeaves(cRoot, cLeaf).contains(cExpected));
    if (change == "watch") {
        QVERIFY(m_pManager->debugEngine()->variableManager()->addWatch(cWatch, false));
    } else {
        const QString cSource =
            QFileInfo(m_pProject->projectFilePath().toString()).absolutePath() + QStringLiteral("/main.c");
        QVERIFY(ProjectFileFixture::writeFile(cSource, QByteArray("int main(void) { return 0; }\n").repeated(20)));
        Morvanth::Debugger::SourceBreakpoint cBreakpoint(nullptr, {});
        cBreakpoint.setLocation(QDir::cleanPath(cSource).toStdString(), nRow + stop);
        QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    }
    if (stop) {
        QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/solo", {}, 0, false));
        m_pManager->stopSession(false);
        // Checked at once and without polling: the write made by the stop itself has to carry the
        // change, not the delayed save that would come later.
        QVERIFY2(storedLeaves(cRoot, cLeaf).contains(cExpected), qPrintable(storedLeaves(cRoot, cLeaf).join(',')));
    } else {
        // The save waits for listsSaveDelayMs after a change; five more seconds are allowed for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(storedLeaves(cRoot, cLeaf).contains(cExpected),
                                 TestSupport::scaledTime(DebugManager::listsSaveDelayMs + 5000));
    }
    // The final detach writes the shortened lists, so the file is left without this row's value.
    m_pManager->debugEngine()->variableManager()->removeWatch(cWatch);
    m_pManager->breakpointHandler()->clear();
    m_pManager->handleDetach();
}

// A session still connected at close writes what its end writes before the question about unsaved settings,
// which then names the file it could not write, and Try Again writes it.
void TestDebugSessions::sessionValuesWrittenBeforeTheCloseQuestion()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    {
        // Drops the devices stored so far, so the list checked after the start is empty and a
        // device found at the end was written by this session.
        Morvanth::Vrn::Settings cStored(m_pProject->activeTarget());
        cStored.remove(QStringLiteral("settings"));
    }
    const std::string cElf = (m_cKit.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {{"cpu0", cElf}}, 0, false));
    // Starting the session has not stored the device yet. It is the close that has to do it.
    QVERIFY(storedLeaves(QStringLiteral("settings/devices"), QStringLiteral("uri")).isEmpty());
    // Keeps the settings file from being written for as long as the object lives. It sits in an
    // optional so that it can be ended early, from within the dialog's answer.
    std::optional<TestSupport::FileSizeLimit> cLimit(std::in_place);
    QStringList cAsked;
    {
        TestSupport::DialogAnswerer cAnswerer;
        cAnswerer.run([&](QWidget* in_pDialog) {
            auto* pBox = qobject_cast<QMessageBox*>(in_pDialog);
            cAsked << pBox->text();
            // Lifted before the button is clicked, so that the second try can succeed.
            cLimit.reset();
            // The button is found by its text, from which the '&' of the keyboard shortcut is
            // removed first.
            for (QAbstractButton* pButton : pBox->buttons()) {
                if (pButton->text().remove(QLatin1Char('&')) == QLatin1String("Try Again"))
                    pButton->click();
            }
        });
        // Returns true when the close may go on, which it does here because the second try has
        // worked.
        QVERIFY(Core::ICore::askPreCloseListeners());
        QVERIFY2(!cAnswerer.pending(), "nothing asked");
    }
    // Does nothing when the answer has lifted the limit already, and ends it when no dialog came.
    cLimit.reset();
    QCOMPARE(cAsked.size(), 1);
    QVERIFY2(cAsked[0].contains(QDir::toNativeSeparators(settingsFile())), qPrintable(cAsked[0]));
    QVERIFY(storedLeaves(QStringLiteral("settings/devices"), QStringLiteral("uri")).contains("device://sim/dual"));
    // Asking the listeners does not end the session, so the test has to do that.
    m_pManager->stopSession(false);
}

// Closing the IDE with no session open keeps the symbol files stored for the status bar's device.
void TestDebugSessions::closingWithoutSessionKeepsSymbolFiles()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    const std::string cElf = (m_cKit.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    const Morvanth::Debugger::ELFlist cDual{{"cpu0", cElf}, {"cpu1", cElf}};
    m_pManager->setSessionSymbolFiles("device://sim/dual", cDual);
    // Stored last and empty, so the latest files of any device are none. What is found for dual at
    // the end has to be dual's own entry.
    m_pManager->setSessionSymbolFiles("device://sim/solo", {});
    pEngine->setDeviceProperty("device", "device://sim/dual", false);
    // Makes sure the case is the intended one: a device is selected, but no session is connected
    // to it.
    QVERIFY(!pEngine->isDeviceConnected());
    // Emitted by the test in the host's place, so the manager does its closing work while the
    // application goes on running.
    emit Core::ICore::instance()->coreAboutToClose();
    QCOMPARE(m_pManager->symbolFilesForSet("device://sim/dual", 0), cDual);
    pEngine->setDeviceProperty("device", std::string(), false);
}

// Ending a session stores what the engine keeps and, through the run page, the session's symbol files of the
// followed target's device: the file ends with both.
void TestDebugSessions::endingSessionKeepsTheRunPageSymbols()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    const std::string cElf = (m_cKit.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    const Morvanth::Debugger::ELFlist cDual{{"cpu0", cElf}, {"cpu1", cElf}};
    m_pManager->attachEngine(pEngine);
    // Stored before the session, which is started with an empty list of its own.
    m_pManager->setSessionSymbolFiles("device://sim/dual", cDual);
    {
        // Clears the stored values after the line above has set the session's files, so what is
        // read at the end was written after this point.
        Morvanth::Vrn::Settings cStored(m_pProject->activeTarget());
        cStored.remove(QStringLiteral("settings"));
        cStored.remove(QStringLiteral("watches"));
    }
    useTestServices();
    // Plays the part of the engine, which writes its own values into the project's settings when
    // it disconnects. A failed QVERIFY in here leaves just the callback.
    m_cServices.onDisconnect = [](Morvanth::Common::File::UserSettings* in_pSettings) {
        QVERIFY(in_pSettings);
        in_pSettings->setString("watches/number", "0");
    };
    QVERIFY(m_pManager->startSession(m_cDemo, "device://sim/dual", {}, 0, false));
    m_pManager->stopSession(false);
    // The services are shared, so the callback must not run at the end of other tests' sessions.
    m_cServices.onDisconnect = nullptr;

    Morvanth::Vrn::Settings cSettings(m_pProject->activeTarget());
    QCOMPARE(cSettings.value(QStringLiteral("watches/number")), QStringLiteral("0"));
    std::vector<std::string> cDevices;
    // Collects the keys that begin with this prefix, one for each stored device.
    cSettings.childKeys("settings/devices/device.", cDevices);
    QStringList cStored;
    for (const std::string& cDevice : cDevices) {
        const QString cKey = QString::fromStdString(cDevice);
        cStored << cSettings.value(cKey + "/uri") + ' ' + cSettings.value(cKey + "/symbols/files") + ' '
                       + cSettings.value(cKey + "/symbols/1/corename");
    }
    // Exactly one device is stored. It is the vault, the device of the followed target, although
    // the session ran on dual; it has 2 symbol files, and the one with index 1 belongs to cpu1.
    QCOMPARE(cStored, QStringList({QStringLiteral("device://sim/vault 2 cpu1")}));
}

HOST_GUI_TEST_MAIN(TestDebugSessions)
uint64_t TestDebugSessions::callerFrameAtInner(int in_nChoice)
{
    using CORE_DEBUG = Morvanth::Device::CORE_DEBUG;
    // Starts the session, sets a breakpoint at the line, lets the core run to it and unwinds the
    // stack from there. Any step that fails gives 0. The session is left open in all cases, and
    // the caller has to stop it.
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    const std::string cElf = (m_cKit.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    if (!m_pManager->startSession(m_cDemo, "device://sim/dual", {{"cpu0", cElf}}, 0, false))
        return 0;
    // Loaded already when the session loaded them itself.
    pEngine->loadSymbols("cpu0");
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pLine = nullptr;
    const std::string cSource = (m_cKit.kitFolder + QStringLiteral("/demo/demo.c")).toStdString();
    if (!pEngine->getCoreDebug("cpu0", &pApi, &pHandle)
        || pApi->cd_get_single_break_address_from_source_location(pHandle, cSource.c_str(), 11, &pLine) != 0)
        return 0;
    uint64_t nLine = 0;
    uint32_t nSpace = 0;
    pApi->cd_get_logical_address_value(pLine, 0, &nLine, &nSpace);
    // The address object is freed right after this, which is fine because its value has been read
    // into nLine and the breakpoint is set. The result is kept so that the object is freed in
    // either case.
    const bool bSet = pApi->cd_set_program_bp(pHandle, pLine, -1, nullptr) == 0;
    pApi->cd_free_logical_address(pLine);
    // A core that is running already is not started a second time.
    if (!bSet || (pEngine->coreState("cpu0") != Morvanth::Debugger::Running && pApi->cd_run(pHandle) != 0))
        return 0;
    // Being paused is not enough, as the core may still be in its first pause or have stopped
    // somewhere else; the program counter has to equal the breakpoint's address. Each poll frees
    // the location object it was given.
    const bool bStopped = QTest::qWaitFor([&] {
        const void* pPc = nullptr;
        uint64_t nPc = 0;
        if (pEngine->coreState("cpu0") != Morvanth::Debugger::Paused || pApi->cd_get_program_location(pHandle, &pPc))
            return false;
        pApi->cd_get_logical_address_value(pPc, 0, &nPc, &nSpace);
        pApi->cd_free_logical_address(pPc);
        return nPc == nLine;
    }, TestSupport::scaledTime(5000));
    // With the default of -1 the engine keeps its convention, which is how the second session
    // shows what was remembered. It is set before the unwinding, so that the frames are computed
    // with it.
    if (in_nChoice >= 0)
        pEngine->setShowCallSiteLocation(in_nChoice == 1);
    pEngine->unwindCallStack("cpu0", 3);
    // Frame 0 is the stopped function itself and frame 1 its caller.
    const void* pCaller = bStopped ? pEngine->frameAddress("cpu0", 1) : nullptr;
    uint64_t nCaller = 0;
    if (pCaller && !pEngine->getAddressValue("cpu0", pCaller, &nCaller, &nSpace))
        nCaller = 0;
    // The frame's address is handed out to the caller and has to be given back, whether or not its
    // value could be read.
    if (pCaller)
        pEngine->freeAddress("cpu0", &pCaller);
    return nCaller;
}

void TestDebugSessions::callerFramesAlikeInEverySession_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("callSite");
    // In "chosen", -1 means no choice in the session, 0 return locations and 1 call sites;
    // "callSite" is the convention expected at the end.
    QTest::newRow("nothing stored") << QString() << -1 << true;
    QTest::newRow("return locations stored") << "false" << -1 << false;
    // The choice in the session goes against the stored value in this row and the next, so the
    // result shows that the choice wins.
    QTest::newRow("call sites chosen in the session") << "false" << 1 << true;
    QTest::newRow("return locations chosen in the session") << "true" << 0 << false;
}

// The same stop in two sessions one after the other: the caller's frame is at the same address in both, with
// the convention last chosen, call sites when none was.
void TestDebugSessions::callerFramesAlikeInEverySession()
{
    QFETCH(QString, stored);
    QFETCH(int, chosen);
    QFETCH(bool, callSite);
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    // The stop opens its source file.
    TextEditor::PlainTextEditorFactory cEditors;
    {
        // The block closes the settings before the session starts. The old value is removed first,
        // so that a row with nothing stored does not inherit the one of the row before.
        Morvanth::Vrn::Settings cStore(m_pProject);
        cStore.remove(QStringLiteral("settings/CallSiteLocation"));
        if (!stored.isEmpty())
            cStore.setValue(QStringLiteral("settings/CallSiteLocation"), stored);
    }
    m_pManager->sessionSymbolFiles("device://sim/dual");
    const uint64_t nFirst = callerFrameAtInner(chosen);
    m_pManager->stopSession(false);
    // Checked after the session was stopped, so a failure here leaves no session open for the next
    // test.
    QVERIFY(nFirst != 0);
    QCOMPARE(pEngine->showCallSiteLocation(), callSite);
    // Started without a choice, so the convention has to come from what the first session left
    // behind.
    const uint64_t nSecond = callerFrameAtInner();
    m_pManager->stopSession(false);
    // Closes the source opened by the stop before the local editor factory is destroyed at the end
    // of the test.
    Core::EditorManager::closeAllEditors(false);
    QCOMPARE(nSecond, nFirst);
    QCOMPARE(pEngine->showCallSiteLocation(), callSite);
}

// A session on the demo program stopped in inner: the variables found at the stop, pointer targets among them,
// add nothing to General Messages.
void TestDebugSessions::ordinarySessionAddsNoMessage()
{
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    m_pManager->attachEngine(pEngine);
    TextEditor::PlainTextEditorFactory cEditors;
    m_pManager->sessionSymbolFiles("device://sim/dual");
    // Messages of earlier tests stay in the list, so its length is noted and only what comes after
    // it is judged.
    const int nMessages = Core::MessageManager::messages().size();
    const bool bStopped = callerFrameAtInner() != 0;
    // Names what the global pointer "cursor" points to: the "*" stands for the target, below the
    // pointer's own path.
    const Morvanth::Debugger::VariableId cTarget(QStringLiteral("cpu0"), QStringLiteral("/global/cursor/*"));
    const auto resolved = [&] { return pEngine->variableManager()->findRecord(cTarget) != nullptr; };
    // The variables are looked up after the stop, so the record is awaited. When the core did not
    // stop there is nothing to wait for.
    const bool bResolved = bStopped && QTest::qWaitFor(resolved, TestSupport::scaledTime(5000));
    // Taken before the session is stopped, so messages from ending it are not counted.
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    m_pManager->stopSession(false);
    Core::EditorManager::closeAllEditors(false);
    // The checks come last, so the session and the editors are closed even when one of them fails.
    QVERIFY(bStopped);
    QVERIFY(bResolved);
    QCOMPARE(cMessages, QStringList());
}

#include "tst_debugsessions.moc"
