/*
 * Runs a project of the plug-in against simulated boards and checks what the debug session, the
 * run control and the dialogs do. One project, opened in initTestCase(), is shared by the
 * functions, while init() gives each of them a new DebugManager with its own engine. Some
 * functions go through run() and a RunControl; others call startSession() on the manager directly.
 * The functions change files of the boards, the link state, injected faults and project settings,
 * so init() and cleanup() have to put these back for the next function. Questions to the user are
 * answered by a DialogAnswerer, which is set up before the step that raises the dialog.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/build_deploy_run/RunConfigurationFactory.h"
#include "vrn/build_deploy_run/RunWorker.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"
#include "HostTestMain.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"

#include "coreplugin/internal/MainWindow.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/ModeManager.h"
#include "DialogAnswerer.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/RunWorkerFactory.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

using Morvanth::Config::Configurations;
using Morvanth::Debugger::ELF;
using Morvanth::Debugger::ELFlist;
using Morvanth::Vrn::Debugger::DebugManager;
using ZelkProject = Morvanth::Vrn::Projects::Project;
using namespace ProjectExplorer;

namespace {

// Device of the board kept in the folder "dual" under boards(); setBoardOptions() edits its
// board.xml and endState() may move the whole folder away.
const char g_cDual[] = "device://sim/dual";

// A document of a source file whose modified state the test sets.
class SourceDocument : public Core::IDocument
{
public:
    // The path is what ties the document to a mapped source or a project file; the file itself
    // need not exist.
    explicit SourceDocument(const QString& in_cPath) { setFilePath(Utils::FileName::fromString(in_cPath)); }
    bool isModified() const override { return modified; }
    // Starts as true, so a new document counts as edited. Setting it emits no changed() signal; a
    // test has to tell the manager itself.
    bool modified = true;
};

// States other than Running and Stopped all read "starting", so a run that has not settled, or is
// still stopping, fails a comparison with either end state.
QString stateName(RunControl::State in_nState)
{
    switch (in_nState) {
    case RunControl::State::Running:
        return QStringLiteral("running");
    case RunControl::State::Stopped:
        return QStringLiteral("stopped");
    default:
        return QStringLiteral("starting");
    }
}

// Linux keeps one directory per thread of the process under /proc/self/task. Without that folder
// the list is empty and the count 0.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

// Running a project of the plug-in's kind on the demo kit's simulated boards: the device the run picks, the
// options and symbol files the session gets, how the run ends when no session starts, and what stopping,
// a lost board and shutting down leave behind.
class TestRunWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void endState_data();
    void endState();
    void options_data();
    void options();
    void symbolFiles_data();
    void symbolFiles();
    void stopStoresTheSessionFiles();
    void lostBoardStopsTheRun();
    void lostBoardReconnected_data();
    void lostBoardReconnected();
    void shutdownEndsTheSession();
    void validateSymbolFile_data();
    void validateSymbolFile();
    void sessionListStoredForTheDeviceAndAnyDevice();
    void buildListWithoutDuplicates();
    void startCheckListsModifiedMappedFiles();
    void editsOfAMappedSourceAskOnce();
    void editsOfABuiltSourceAsk_data();
    void editsOfABuiltSourceAsk();
    void restartOfAnOlderProgram_data();
    void restartOfAnOlderProgram();
    void saveActionsFollowDocuments_data();
    void saveActionsFollowDocuments();

private:
    // Runs the project; the run control once its start is over.
    RunControl* run();
    // Needs a manager, and is null once the manager has shut down, so it must not be used after
    // shutdown().
    Morvanth::Debugger::DebugEngine* engine() const { return m_pManager->debugEngine(); }
    BuildConfiguration* build() const { return m_pProject->activeTarget()->activeBuildConfiguration(); }
    // Null if the active build configuration is of another class; initTestCase() checks this once
    // for all functions.
    Morvanth::Vrn::BuildConfiguration* zelkBuild() const { return qobject_cast<Morvanth::Vrn::BuildConfiguration*>(build()); }
    // Pairs of core and file in the order of the engine's symbol table, so comparing two results
    // also compares their order.
    ELFlist records() const;
    // Whether the project's tree lists main.c (a change of its configuration parses it again).
    bool projectListsMain() const;
    // Starts from the original board.xml each time, so a later call replaces the options of an
    // earlier one instead of adding to them.
    void setBoardOptions(const QString& in_cOptions);
    // A session on the dual board with the demo's symbols on cpu0.
    void startDemoSession();

    // Declared before the other members, and so destroyed after them: the kit outlasts the manager
    // and the run control.
    TestSupport::EngineFixture m_cKit;
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    // A paused core's location opens its source, as in the IDE.
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pTextEditors;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Lives for one test function: made in init(), shut down and deleted in cleanup().
    std::unique_ptr<DebugManager> m_pManager;
    // Owns the control that run() returns; the next run() or cleanup() deletes it.
    std::unique_ptr<RunControl> m_pControl;
    // Holds the project file and the files the functions create, which stay there for later
    // functions. The folder of the dual board is parked here while endState() hides it.
    QTemporaryDir m_cDir;
    // Not owned here: valid from initTestCase() until closeAllProjects(). Changes to it carry over
    // from one function to the next unless init() or the function undoes them.
    ZelkProject* m_pProject = nullptr;
    QString m_cDemoElf;
    // Bytes of the dual board's board.xml as read before the first edit; the source for
    // setBoardOptions() and for the restore in cleanup().
    QByteArray m_cDualBoard;
    // Lines the engine reported through systemInfo since init().
    QStringList m_cInfo;
    // Text of the last failed() signal; empty while the current run has not failed.
    QString m_cFailure;
};

// The order matters: the kit must be set up before its paths and URI are read, and the MIME type,
// project class and kit must be registered before the project file that needs them is opened.
void TestRunWorker::initTestCase()
{
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pTextEditors = std::make_unique<TextEditor::PlainTextEditorFactory>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    QVERIFY(m_cKit.setUp(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    // The manager's engine is the one under test.
    m_cKit.engine.reset();
    m_cDemoElf = m_cKit.kitFolder + "/demo/demo.elf";
    m_cDualBoard = TestSupport::readBytes(m_cKit.boards() + "/dual/board.xml");
    m_pFactories = std::make_unique<PluginKits::Factories>();
    QVERIFY(TestSupport::addProjectMimeType());
    // openProject() picks the project class by the file's MIME type, so it would find no class for
    // the .x2p file without this registration.
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    Kit* pKit = PluginKits::registerKit(m_cKit.kitUri);
    QVERIFY(pKit);
    DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    // The project has one target, "device", the name under which the functions store a device URI.
    // It lists main.c, but the file is not written here; restartOfAnOlderProgram() creates it, and
    // the others need just its path.
    const QString cFile = m_cDir.filePath("P.x2p");
    const QByteArray cKit = QByteArray::fromStdString(m_cKit.kitUri);
    TestSupport::writeBytes(cFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>"
                                   "<configurations defaultKit=\"" + cKit + "\" default=\"Debug\">"
                                   "<configuration name=\"Debug\" kit=\"" + cKit + "\" options=\"build|deploy|run\">"
                                   "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://sim</devkitGroup>"
                                   "<target>device</target>"
                                   "</configuration></configurations><targets><target name=\"device\"/></targets></project>");
    m_pProject = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(cFile).project());
    QVERIFY(m_pProject);
    // Parsing may be over by now, and waiting for a signal already sent would time out. So the
    // wait depends on isParsing(), with the spy in place first; no events run between the two
    // lines.
    QSignalSpy cParsed(m_pProject, &ZelkProject::parsingFinished);
    if (m_pProject->isParsing())
        QVERIFY(cParsed.wait(TestSupport::scaledTime(5000)));
    QVERIFY(m_pProject->activeTarget() && zelkBuild());
    // The checks of the started project's own sources, such as editsOfABuiltSourceAsk(), depend on
    // this being the startup project.
    SessionManager::setStartupProject(m_pProject);
    QVERIFY(qobject_cast<Morvanth::Vrn::RunConfiguration*>(m_pProject->activeTarget()->activeRunConfiguration()));
}

// Takes things down in reverse: the project is closed while its factories still exist, and its
// type is unregistered after that.
void TestRunWorker::cleanupTestCase()
{
    m_pManager.reset();
    // The functions leave the project file edited, and a question about saving it would have
    // nobody to answer it here.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pFactories.reset();
    m_pExplorer.reset();
    m_pWindow.reset();
}

// Brings the shared project back to a known start: run option on, no symbol files from the build,
// the dual board stored as the device. The manager comes first, since the connection below is to
// its engine.
void TestRunWorker::init()
{
    m_pManager = std::make_unique<DebugManager>();
    m_cInfo.clear();
    connect(engine(), &Morvanth::Debugger::DebugEngine::systemInfo, this,
            [this](const QString& in_cLine) { m_cInfo << in_cLine; });
    // Bit 8 is the run option, which endState() clears in one of its rows. The OR gives an int,
    // hence the cast back to the flags' type.
    m_pProject->setConfigurationFlags(build(), std::uint8_t(m_pProject->configurationFlags(build()) | 8));
    zelkBuild()->clearSymbolFiles();
    // Without reset the cores are attached while the session starts.
    setBoardOptions("<options supported=\"14\" defaults=\"0\"/>");
    QVERIFY(m_pProject->setDeviceURI("device", g_cDual, true, false));
}

// Runs after a failed function too, so each step must cope with work half done: a session still
// open, a board folder still moved, or a manager already shut down.
void TestRunWorker::cleanup()
{
    // The run control goes before the manager whose session it may still be running.
    m_pControl.reset();
    // After shutdownEndsTheSession() this is the second shutdown() of the same manager, so the
    // call has to stand being repeated.
    if (m_pManager)
        m_pManager->shutdown();
    m_pManager.reset();
    m_cKit.clearFaults();
    m_cKit.dc<int (*)(const char*, int)>("sim_set_link_up")(g_cDual, 1);
    // The folder has to be back before board.xml is written into it below.
    if (QFileInfo::exists(m_cDir.filePath("dual")))
        QVERIFY(QDir().rename(m_cDir.filePath("dual"), m_cKit.boards() + "/dual"));
    TestSupport::writeBytes(m_cKit.boards() + "/dual/board.xml", m_cDualBoard);
    // Called after each change to the board folders, here and in setBoardOptions() and endState(),
    // so that the device list matches what is on disk.
    Configurations::instance()->devices(true, false, m_cKit.kitUri);
}

// Callers look at the state right after this returns, so start() has to reach its end state within
// the call. The returned pointer stays owned by m_pControl.
RunControl* TestRunWorker::run()
{
    // The plug-in's worker factory comes with the first restored configuration.
    RunConfiguration* pConfiguration = m_pProject->activeTarget()->activeRunConfiguration();
    // Restoring a configuration is done for its side effect of registering the worker factory, so
    // the restored object itself is deleted at once. With a factory already found, nothing is
    // restored.
    if (!RunWorkerFactory::find(pConfiguration, Constants::DEBUG_RUN_MODE))
        delete m_pFactories->run.restore(m_pProject->activeTarget(), pConfiguration->toMap());
    m_pControl = std::make_unique<RunControl>(pConfiguration, Constants::DEBUG_RUN_MODE);
    m_cFailure.clear();
    // Connected before start(), because a failure during start() would otherwise go unseen.
    connect(m_pControl.get(), &RunControl::failed, this, [this](const QString& in_cText) { m_cFailure = in_cText; });
    m_pControl->start();
    return m_pControl.get();
}

ELFlist TestRunWorker::records() const
{
    ELFlist cList;
    Morvanth::Debugger::SymbolManager* pSymbols = engine()->symbolManager();
    for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
        cList.append({pSymbols->symbolFile(i)->core, pSymbols->symbolFile(i)->elfPath});
    return cList;
}

// The tree is filled by parsing, which runs on after a change; callers therefore poll this with
// QTRY_VERIFY.
bool TestRunWorker::projectListsMain() const
{
    return m_pProject->files(Project::SourceFiles).contains(Utils::FileName::fromString(m_cDir.filePath("main.c")));
}

void TestRunWorker::setBoardOptions(const QString& in_cOptions)
{
    QByteArray cText = m_cDualBoard;
    // Matches the element text exactly as the kit's board.xml has it; if that text differed,
    // replace() would change nothing and the board would keep its own options.
    cText.replace("<options supported=\"0\" defaults=\"0\"/>", in_cOptions.toUtf8());
    TestSupport::writeBytes(m_cKit.boards() + "/dual/board.xml", cText);
    Configurations::instance()->devices(true, false, m_cKit.kitUri);
}

// Every run ends in a state the host can show: running with a session, or stopped or failed without one.
void TestRunWorker::endState_data()
{
    QTest::addColumn<bool>("runBit");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("oneBoard");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("message");

    QTest::newRow("run option off") << false << "device://sim/gone" << false << "" << "stopped" << ""
                                    << "device://sim/gone" << "Skipping run debugger for 'P'";
    QTest::newRow("stored device answers") << true << g_cDual << false << "" << "running" << g_cDual << g_cDual << "";
    // A stored device is the user's: one that does not answer stays, and the run says how to choose another.
    const QString cGone = "The device device://sim/gone of the target 'device' does not answer (Could not open a debug "
                          "connection to device://sim/gone); the project 'P' keeps it.";
    QTest::newRow("stored device gone, one board found")
        << true << "device://sim/gone" << true << "" << "stopped" << "" << "device://sim/gone" << cGone;
    QTest::newRow("stored device gone, two boards found")
        << true << "device://sim/gone" << false << "" << "stopped" << "" << "device://sim/gone" << cGone;
    // With no stored device the run chooses one of the boards and also stores it in the project,
    // which is why both columns say "found".
    QTest::newRow("none stored") << true << "" << false << "" << "running" << "found" << "found" << "";
    QTest::newRow("device does not start")
        << true << g_cDual << false << "dc_start_debugging" << "failed: Failed to connect to: device://sim/dual" << "" << g_cDual
        << "Failed to connect to: device://sim/dual";
}

// Sets up the row's flags, stored device, boards and fault, runs the project, then compares four
// views of the result: run control, engine, project and the messages shown.
void TestRunWorker::endState()
{
    QFETCH(bool, runBit);
    QFETCH(QString, stored);
    QFETCH(bool, oneBoard);
    QFETCH(QString, failing);
    QFETCH(QString, state);
    QFETCH(QString, connected);
    QFETCH(QString, storedAfter);
    QFETCH(QString, message);
    // Clears the run option and leaves the other bits: flags of 15 would become 7.
    if (!runBit)
        m_pProject->setConfigurationFlags(build(), std::uint8_t(m_pProject->configurationFlags(build()) & ~8));
    m_pProject->setDeviceURI("device", stored.toStdString(), true, false);
    // Moving the dual board's folder away leaves a single board to find. cleanup() moves it back.
    if (oneBoard) {
        QVERIFY(QDir().rename(m_cKit.boards() + "/dual", m_cDir.filePath("dual")));
        Configurations::instance()->devices(true, false, m_cKit.kitUri);
    }
    if (!failing.isEmpty())
        m_cKit.inject(false, qPrintable(failing), 4);
    // A device that does not start counts as lost: the manager asks whether to reconnect.
    std::unique_ptr<TestSupport::DialogAnswerer> pDialogs;
    // The answerer has to exist before run(), since the question can come up before run() returns.
    if (failing == "dc_start_debugging") {
        pDialogs = std::make_unique<TestSupport::DialogAnswerer>();
        pDialogs->button(QMessageBox::No).withText(QStringLiteral("Transport Dead"));
    }
    RunControl* pControl = run();
    if (pDialogs)
        QVERIFY(pDialogs->wait());
    // A failure text takes precedence over the state, so a failed run cannot pass as one that
    // merely stopped.
    QCOMPARE(m_cFailure.isEmpty() ? stateName(pControl->state()) : "failed: " + m_cFailure, state);
    const QString cStored = QString::fromStdString(m_pProject->deviceURI(m_pProject->activeTarget(), false));
    // For "found" the engine's device is compared with the one now stored, so a run that connected
    // to one board and stored another would fail here.
    QCOMPARE(QString::fromStdString(engine()->deviceURI()), connected == "found" ? cStored : connected);
    QCOMPARE(engine()->isDeviceConnected(), !connected.isEmpty());
    if (storedAfter == "found")
        QVERIFY(cStored.startsWith("device://sim/"));
    else
        QCOMPARE(cStored, storedAfter);
    // A run that is skipped says so in one line and reports nothing else.
    if (!runBit)
        QCOMPARE(m_cInfo.size(), 1);
    // The message must appear in exactly one line, so a repeated report fails as well; on failure
    // the output shows all the lines.
    QVERIFY2(message.isEmpty() || m_cInfo.filter(message).size() == 1, qPrintable(m_cInfo.join('|')));
}

// The session gets the device's default options, with reset exactly when the device supports it.
void TestRunWorker::options_data()
{
    QTest::addColumn<QString>("boardOptions");
    QTest::addColumn<uint>("expected");

    QTest::newRow("reset supported") << "<options supported=\"16\" defaults=\"5\"/>" << 0x15u;
    QTest::newRow("reset not supported") << "<options supported=\"14\" defaults=\"21\"/>" << 0x05u;
}

// Checks the value twice: as deviceOptions() works it out, and as the engine holds it once the run
// has passed it on.
void TestRunWorker::options()
{
    QFETCH(QString, boardOptions);
    QFETCH(uint, expected);
    setBoardOptions(boardOptions);
    QCOMPARE(Morvanth::Vrn::RunWorker::deviceOptions(m_cKit.kitUri, g_cDual), expected);
    // A device missing from the kit's list gets no options at all, not even reset.
    QCOMPARE(Morvanth::Vrn::RunWorker::deviceOptions(m_cKit.kitUri, "device://sim/unlisted"), 0u);
    QCOMPARE(stateName(run()->state()), QStringLiteral("running"));
    QCOMPARE(engine()->debuggingOptions(), expected);
}

// The build's symbol files when it found any, else those the engine knows.
void TestRunWorker::symbolFiles_data()
{
    QTest::addColumn<bool>("fromBuild");

    QTest::newRow("the build's") << true;
    QTest::newRow("the engine's") << false;
}

// The two sources use different cores, so the record shows where the file came from. In the second
// row the build has no files, as init() cleared them, and the run has to keep the engine's own.
void TestRunWorker::symbolFiles()
{
    QFETCH(bool, fromBuild);
    const ELF cFile{fromBuild ? "cpu0" : "cpu1", m_cDemoElf.toStdString()};
    if (fromBuild)
        zelkBuild()->addSymbolFile(cFile.core, cFile.file);
    else
        engine()->symbolManager()->addSymbolFile(cFile.core, cFile.file);
    QCOMPARE(stateName(run()->state()), QStringLiteral("running"));
    // Exactly one record: the file must be neither lost nor entered twice by the start.
    QCOMPARE(records(), ELFlist{cFile});
    QVERIFY(engine()->isCoreAttached(cFile.core));
    QVERIFY(engine()->loadSymbols(cFile.core));
}

// Stopping closes the session and keeps its files for the device and for any device.
void TestRunWorker::stopStoresTheSessionFiles()
{
    const ELFlist cFiles{{"cpu0", m_cDemoElf.toStdString()}, {"cpu1", m_cDemoElf.toStdString()}};
    for (const ELF& cFile : cFiles)
        zelkBuild()->addSymbolFile(cFile.core, cFile.file);
    RunControl* pControl = run();
    QCOMPARE(stateName(pControl->state()), QStringLiteral("running"));
    QSignalSpy cStopped(pControl, &RunControl::stopped);
    pControl->stop();
    QCOMPARE(cStopped.count(), 1);
    QVERIFY(!engine()->isDeviceConnected());
    QCOMPARE(m_cKit.outstanding(true, "session"), 0L);
    QCOMPARE(m_pManager->sessionSymbolFiles(g_cDual), cFiles);
    QCOMPARE(m_pManager->sessionSymbolFiles(""), cFiles);
    // A device that had no session gets an empty list; the copy kept for any device is not handed
    // out in its place.
    QCOMPARE(m_pManager->sessionSymbolFiles("device://sim/solo"), ELFlist());
}

// A board that drops the connection stops the run, and its symbol files are off the device.
void TestRunWorker::lostBoardStopsTheRun()
{
    zelkBuild()->addSymbolFile("cpu0", m_cDemoElf.toStdString());
    RunControl* pControl = run();
    QCOMPARE(stateName(pControl->state()), QStringLiteral("running"));
    QVERIFY(engine()->loadSymbols("cpu0"));
    // A nonzero handle shows that the symbols are on the device, which gives the check for 0 after
    // the loss its meaning.
    QVERIFY(engine()->symbolManager()->symbolFile(0)->symbolHandle != 0);
    // The manager asks whether to reconnect; No ends the session.
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::No).withText(QStringLiteral("Transport Dead"));
    QCOMPARE(m_cKit.dc<int (*)(const char*)>("sim_drop_connection")(g_cDual), 1);
    QVERIFY(cDialogs.wait());
    // The loss reaches the run control through the event loop, so the state is polled and not read
    // once.
    QVERIFY(QTest::qWaitFor([pControl] { return pControl->state() == RunControl::State::Stopped; }, TestSupport::scaledTime(5000)));
    QVERIFY(!engine()->isDeviceConnected());
    // The record itself survives the loss; just its handle is reset, so the file can be loaded
    // again in a later session.
    QCOMPARE(engine()->symbolManager()->symbolFile(0)->symbolHandle, uint64_t(0));
    QCOMPARE(m_cKit.outstanding(true, "session"), 0L);
}

void TestRunWorker::lostBoardReconnected_data()
{
    QTest::addColumn<bool>("downAtFirstTry");
    QTest::newRow("link up again at once") << false;
    QTest::newRow("link still down at the first try") << true;
}

// Yes to "Transport Dead" reconnects, asking again for as long as the link stays down; the run ends with its
// lost session, the reconnected one stays, in the Debug mode, with the same symbol files.
void TestRunWorker::lostBoardReconnected()
{
    QFETCH(bool, downAtFirstTry);
    using LinkUp = int (*)(const char*, int);
    const LinkUp setLinkUp = m_cKit.dc<LinkUp>("sim_set_link_up");
    // The function is looked up in the kit's library by name; a null result would crash at the
    // first call.
    QVERIFY(setLinkUp);
    zelkBuild()->addSymbolFile("cpu0", m_cDemoElf.toStdString());
    RunControl* pControl = run();
    QCOMPARE(stateName(pControl->state()), QStringLiteral("running"));
    // Taken before the loss, to compare with the list after the reconnection.
    const ELFlist cFiles = records();
    TestSupport::DialogAnswerer cDialogs(10000);
    cDialogs.button(QMessageBox::Yes).withText(QStringLiteral("Transport Dead"));
    if (downAtFirstTry) {
        // The link comes up inside the handler, before Yes is clicked, so the first try has failed
        // and the second one succeeds. Clicking first would start that try with the link still
        // down.
        cDialogs.run([&](QWidget* in_pDialog) {
            QCOMPARE(setLinkUp(g_cDual, 1), 0);
            static_cast<QMessageBox*>(in_pDialog)->button(QMessageBox::Yes)->click();
        }).withText(QStringLiteral("Unable To Reconnect"));
    }
    QCOMPARE(setLinkUp(g_cDual, 0), 0);
    // Follows the link's fall with no event processing in between, so the link is up again when
    // the question is answered and the first try succeeds.
    if (!downAtFirstTry)
        QCOMPARE(setLinkUp(g_cDual, 1), 0);
    QVERIFY(cDialogs.wait());
    QVERIFY(QTest::qWaitFor([pControl] { return pControl->state() == RunControl::State::Stopped; }, TestSupport::scaledTime(5000)));
    QVERIFY(engine()->isDeviceConnected());
    QCOMPARE(engine()->deviceURI(), std::string(g_cDual));
    QCOMPARE(records(), cFiles);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Debugger.DebugMode"));
    // One question about the lost link, plus one more when the first try fails.
    QCOMPARE(cDialogs.seen().size(), downAtFirstTry ? 2 : 1);
}

// Shutting down with a session open leaves no thread of the simulated board running.
void TestRunWorker::shutdownEndsTheSession()
{
    const int nBefore = threadCount();
    QCOMPARE(stateName(run()->state()), QStringLiteral("running"));
    QVERIFY(threadCount() > nBefore);
    m_pManager->shutdown();
    QVERIFY(!m_pManager->debugEngine());
    QVERIFY(!DebugManager::instance());
    QCOMPARE(m_cKit.outstanding(true, "session"), 0L);
    // Threads may need a moment to end after shutdown(), hence the polling. The test is "at most",
    // since an unrelated thread may end meanwhile too.
    QVERIFY(QTest::qWaitFor([nBefore] { return threadCount() <= nBefore; }, TestSupport::scaledTime(3000)));
}

// Starts the session without a RunControl. A failed QVERIFY returns from this helper alone; the
// calling function goes on.
void TestRunWorker::startDemoSession()
{
    QVERIFY(m_pManager->startSession(m_cKit.kitUri, g_cDual, {{"cpu0", m_cDemoElf.toStdString()}}, 0, false));
    QVERIFY(engine()->loadSymbols("cpu0"));
    // Paths count as mapped once the symbols that name them are loaded, so this check comes after
    // loadSymbols().
    QVERIFY(engine()->symbolManager()->isMappedPath((m_cKit.kitFolder + "/demo/demo.c").toStdString()));
}

// The root has to occur somewhere in the file's path, with the same letter case. "/ws/app" is
// inside "/home/ws/app/build/app.elf" and passes, "/HOME/WS" does not; an empty root is contained
// in any path.
void TestRunWorker::validateSymbolFile_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("good");
    QTest::newRow("root at the start") << "/home/ws" << true;
    QTest::newRow("root in the middle") << "/ws/app" << true;
    QTest::newRow("other letter case") << "/HOME/WS" << false;
    QTest::newRow("elsewhere") << "/other" << false;
    QTest::newRow("empty root") << QString() << true;
}

void TestRunWorker::validateSymbolFile()
{
    QFETCH(QString, root);
    QFETCH(bool, good);
    QIcon cIcon;
    QString cTip;
    const ELF cFile{"cpu0", "/home/ws/app/build/app.elf"};
    QCOMPARE(DebugManager::validateSymbolFileForRoot(cFile, root.toStdString(), cIcon, cTip), good);
    QCOMPARE(cTip, good ? QStringLiteral("<b>OK:</b> Valid and suitable for use.")
                        : QStringLiteral("<b>Warning:</b> This ELF is not within the domain of your project "
                                         "workspace.<hr/>Breakpoints within source code may not resolve as expected."));
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    QCOMPARE(cIcon.pixmap(16).toImage(),
             QIcon(good ? QStringLiteral(":/morvanth/vrn/debugger/res/symbol_ok.png")
                        : QStringLiteral(":/morvanth/vrn/debugger/res/symbol_error.png")).pixmap(16).toImage());
}

// The list goes to the attached cores and is kept for the device and under the default key.
void TestRunWorker::sessionListStoredForTheDeviceAndAnyDevice()
{
    QVERIFY(m_pManager->startSession(m_cKit.kitUri, g_cDual, {}, 0, false));
    const ELFlist cFiles{{"cpu1", m_cDemoElf.toStdString()}, {"cpu0", m_cDemoElf.toStdString()}};
    m_pManager->setSessionSymbolFiles(g_cDual, cFiles);
    QCOMPARE(records(), cFiles);
    engine()->disconnectDevice(nullptr);
    QCOMPARE(m_pManager->sessionSymbolFiles(g_cDual), cFiles);
    QCOMPARE(m_pManager->sessionSymbolFiles(""), cFiles);
}

// Of the four entries two remain: the second cpu0 entry repeats the first, and missing.elf does
// not exist. A core may have several files, but the demo file added for cpu1 beforehand is gone,
// so the new list replaces the old one.
void TestRunWorker::buildListWithoutDuplicates()
{
    const QString cCopy = m_cDir.filePath("copy.elf");
    // QFile::copy() does not overwrite, so a copy that is already there is accepted.
    QVERIFY(QFile::exists(cCopy) || QFile::copy(m_cDemoElf, cCopy));
    zelkBuild()->addSymbolFile("cpu1", m_cDemoElf.toStdString());
    DebugManager::setBuildSymbolFiles({{"cpu0", m_cDemoElf.toStdString()},
                                       {"cpu0", m_cDemoElf.toStdString()},
                                       {"cpu1", cCopy.toStdString()},
                                       {"cpu1", m_cDir.filePath("missing.elf").toStdString()}});
    QCOMPARE(DebugManager::buildSymbolFiles(),
             ELFlist({{"cpu0", m_cDemoElf.toStdString()}, {"cpu1", cCopy.toStdString()}}));
}

// Modified documents of mapped sources and of the started project's sources are listed once when the session
// starts; others are not.
void TestRunWorker::startCheckListsModifiedMappedFiles()
{
    const QString cMapped = m_cKit.kitFolder + "/demo/demo.c";
    const QString cBuilt = m_cDir.filePath("main.c");
    SourceDocument cDemo(cMapped);
    SourceDocument cSource(cBuilt);
    SourceDocument cOther(m_cDir.filePath("notes.txt"));
    SourceDocument cSaved(m_cKit.kitFolder + "/demo/shapes.c");
    cSaved.modified = false;
    const QList<Core::IDocument*> cDocuments{&cDemo, &cSource, &cOther, &cSaved};
    // The project's sources come from its tree, so main.c would be left out if the session started
    // before parsing is done.
    QTRY_VERIFY(projectListsMain());
    Core::DocumentManager::addDocuments(cDocuments, false);
    {
        // Before its symbols load, the session asks about the project's own source.
        TestSupport::DialogAnswerer cStart;
        // The path follows directly on the heading, so the text matches only if main.c opens the
        // list; demo.c, which would come before it, is not mapped yet.
        cStart.button(QMessageBox::Ok).withText(QStringLiteral("firmware.\n\n") + cBuilt + "\n");
        startDemoSession();
        QVERIFY(cStart.wait());
    }
    // The paused core's location opens its source; an opened editor is checked anew.
    QTRY_VERIFY(!Core::DocumentModel::editorsForFilePath(cMapped).isEmpty());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::Ok).withText(QStringLiteral("The files below have been changed."));
    m_pManager->checkSymbolsOutOfSync();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 1);
    QCOMPARE(cDialogs.seen()[0].title, QStringLiteral("Symbols Out Of Sync"));
    // Matching the end of the text from the heading on proves that the list holds these two files
    // once each and nothing after them.
    QVERIFY2(cDialogs.seen()[0].text.endsWith(QStringLiteral("firmware.\n\n") + cMapped + "\n" + cBuilt + "\n"),
             qPrintable(cDialogs.seen()[0].text));
    QCOMPARE(m_pManager->checkedFiles(), QStringList({cMapped, cBuilt}));
    // The documents live on the stack, so the document manager must let go of them before they are
    // destroyed.
    for (Core::IDocument* pDocument : cDocuments)
        Core::DocumentManager::removeDocument(pDocument);
}

// Edits of a mapped source give one question 500 ms after the first; later edits of it none.
void TestRunWorker::editsOfAMappedSourceAskOnce()
{
    startDemoSession();
    const QString cMapped = m_cKit.kitFolder + "/demo/demo.c";
    SourceDocument cDemo(cMapped);
    SourceDocument cOther(m_cDir.filePath("notes.txt"));
    // These documents are not added to the document manager, so their signals are passed on by
    // hand. With the manager as context object, the connections end when it does.
    for (SourceDocument* pDocument : {&cDemo, &cOther})
        connect(pDocument, &Core::IDocument::changed, m_pManager.get(),
                [this, pDocument] { m_pManager->onDocumentChanged(pDocument); });
    QElapsedTimer cSinceFirst;
    qint64 nWaited = -1;
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pBox) {
        nWaited = cSinceFirst.elapsed();
        // The blank line right after the path shows that notes.txt, edited just as often, is not
        // in the list.
        QVERIFY(static_cast<QMessageBox*>(in_pBox)->text().contains(QStringLiteral("changed:\n\n") + cMapped + "\n\n"));
        static_cast<QMessageBox*>(in_pBox)->button(QMessageBox::No)->click();
    });
    cSinceFirst.start();
    for (int i = 0; i < 3; ++i) {
        emit cDemo.changed();
        emit cOther.changed();
        QTest::qWait(100);
    }
    QVERIFY(cDialogs.wait());
    // The question is due at 500 ms; 450 leaves room for a timer that fires a little early, while
    // a question at the first edit would fail.
    QVERIFY2(nWaited >= 450, qPrintable(QString::number(nWaited)));
    QVERIFY(m_pManager->outOfSyncFiles().isEmpty());
    // Both documents were looked at, though just one was reported.
    QCOMPARE(m_pManager->checkedFiles(), QStringList({cMapped, m_cDir.filePath("notes.txt")}));
    QVERIFY(engine()->isDeviceConnected());
    // The file was reported: further edits ask nothing.
    emit cDemo.changed();
    // Longer than the 500 ms delay, so a second question would have come up by now.
    QTest::qWait(700);
    QVERIFY(m_pManager->outOfSyncFiles().isEmpty());
}

void TestRunWorker::editsOfABuiltSourceAsk_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asked");
    QTest::newRow("source the started project builds, in no line table") << "main.c" << true;
    QTest::newRow("file of no project") << "notes.txt" << false;
}

// A change to a file the started project's build takes asks as a change to a mapped source does.
void TestRunWorker::editsOfABuiltSourceAsk()
{
    QFETCH(QString, file);
    QFETCH(bool, asked);
    QTRY_VERIFY(projectListsMain());
    startDemoSession();
    const QString cPath = m_cDir.filePath(file);
    QVERIFY(!engine()->symbolManager()->isMappedPath(cPath.toStdString()));
    SourceDocument cDocument(cPath);
    TestSupport::DialogAnswerer cDialogs;
    if (asked)
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("changed:\n\n") + cPath + "\n\n");
    m_pManager->onDocumentChanged(&cDocument);
    // Read right after the change, while the delay still runs: the waiting list shows the decision
    // before any dialog does, so the row without a question needs no long wait.
    QCOMPARE(m_pManager->outOfSyncFiles(), asked ? QStringList{cPath} : QStringList());
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), asked ? 1 : 0);
    QVERIFY(engine()->isDeviceConnected());
}

void TestRunWorker::restartOfAnOlderProgram_data()
{
    QTest::addColumn<int>("sourceAge");   // seconds the source was saved before (negative: after) the program
    QTest::addColumn<QString>("answer");  // empty: no question
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<bool>("built");
    QTest::newRow("sources older than the program") << 10 << QString() << true << false;
    QTest::newRow("source saved since, Restart Old Program") << -10 << "Restart Old Program" << true << false;
    QTest::newRow("source saved since, Cancel") << -10 << "Cancel" << false << false;
    QTest::newRow("source saved since, Build First") << -10 << "Build First" << false << true;
}

// Restart over a program older than a source its project builds says so and offers to build first.
void TestRunWorker::restartOfAnOlderProgram()
{
    QFETCH(int, sourceAge);
    QFETCH(QString, answer);
    QFETCH(bool, restarted);
    QFETCH(bool, built);
    const QString cProgram = m_cDir.filePath("p_cpu0.elf");
    QVERIFY(QFile::exists(cProgram) || QFile::copy(m_cDemoElf, cProgram));
    const QString cSource = m_cDir.filePath("main.c");
    TestSupport::writeBytes(cSource, "int main(void) { return 0; }\n");
    QFile cFile(cSource);
    // The time is set relative to the program's own: age 10 puts the source 10 s before it, age
    // -10 puts it 10 s after. It must follow the write, which would set the current time, and
    // setFileTime() needs an open file.
    QVERIFY(cFile.open(QIODevice::ReadWrite)
            && cFile.setFileTime(QFileInfo(cProgram).lastModified().addSecs(-sourceAge), QFileDevice::FileModificationTime));
    cFile.close();
    zelkBuild()->addSymbolFile("cpu0", cProgram.toStdString());
    QTRY_VERIFY(projectListsMain());
    // Earlier functions leave the project file edited; Build First would ask to save it first.
    m_pProject->projectFile()->setModified(false);
    QVERIFY(m_pManager->startSession(m_cKit.kitUri, g_cDual, {{"cpu0", cProgram.toStdString()}}, 0, false));
    QVERIFY(engine()->loadSymbols("cpu0"));
    // Both spies start after the session is up and before handleRestart(), so they count what the
    // restart causes.
    QSignalSpy cDisconnected(engine(), &Morvanth::Debugger::DebugEngine::deviceDisconnected);
    QSignalSpy cBuilds(BuildManager::instance(), &BuildManager::buildQueueFinished);
    {
        TestSupport::DialogAnswerer cDialogs;
        if (!answer.isEmpty())
            cDialogs.button(answer).withText(QDir::toNativeSeparators(cProgram) + " (core cpu0), built before "
                                             + QDir::toNativeSeparators(cSource) + " changed");
        m_pManager->handleRestart();
        QVERIFY(cDialogs.wait());
        QCOMPARE(cDialogs.seen().size(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty())
            QCOMPARE(cDialogs.seen()[0].title, QStringLiteral("Restart Debugger"));
    }
    // The build may be over before this line is reached, so the count is checked before waiting
    // for the signal.
    if (built)
        QVERIFY(cBuilds.size() == 1 || cBuilds.wait(TestSupport::scaledTime(20000)));
    else
        QCOMPARE(cBuilds.size(), 0);
    // A restart drops the connection and makes it again, and Build First drops it too; Cancel must
    // leave it untouched, so a brief disconnect would be noticed.
    QCOMPARE(cDisconnected.size() > 0, restarted || built);
    if (!built)
        QVERIFY(engine()->isDeviceConnected());
}

void TestRunWorker::saveActionsFollowDocuments_data()
{
    QTest::addColumn<bool>("projectEdited");
    QTest::newRow("project file saved") << false;
    QTest::newRow("project file with unsaved edits") << true;
}

// Save Project follows the project files' edits, whatever source changes meanwhile; Save All follows both.
void TestRunWorker::saveActionsFollowDocuments()
{
    QFETCH(bool, projectEdited);
    QAction* pSaveAll = Core::ActionManager::command("QtCreator.SaveAll")->action();
    QAction cRegistered;
    // registerAction() returns the command whose own action the menus show; its enabled state is
    // checked, not that of cRegistered.
    QAction& cSaveProject = *Core::ActionManager::registerAction(&cRegistered, "Zelk.ProjectExplorer.SaveProject")->action();
    // The project is shared with the other functions, so its modified state is remembered here and
    // put back at the end.
    const bool bWasModified = m_pProject->projectFile()->isModified();
    m_pProject->projectFile()->setModified(projectEdited);
    const bool bProject = projectEdited;
    SourceDocument cDocument(m_cDir.filePath("main.c"));
    m_pManager->onDocumentChanged(&cDocument);
    QVERIFY(pSaveAll->isEnabled());
    QCOMPARE(cSaveProject.isEnabled(), bProject);
    cDocument.modified = false;
    m_pManager->onDocumentChanged(&cDocument);
    QCOMPARE(pSaveAll->isEnabled(), bProject);
    QCOMPARE(cSaveProject.isEnabled(), bProject);
    // Without a connected device nothing is checked.
    QVERIFY(m_pManager->checkedFiles().isEmpty());
    m_pProject->projectFile()->setModified(bWasModified);
    // cRegistered is a local object, so it has to be unregistered before it goes out of scope.
    Core::ActionManager::unregisterAction(&cRegistered, "Zelk.ProjectExplorer.SaveProject");
}

HOST_GUI_TEST_MAIN(TestRunWorker)
#include "tst_runworker.moc"
