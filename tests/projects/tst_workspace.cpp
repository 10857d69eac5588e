/*
 * Drives the host IDE's session, project and workspace handling end to end and checks what the
 * user would find afterwards. A typical test writes project files and a workspace file into a
 * fresh temporary folder, queues the answers to the dialogs it expects, opens the file through the
 * host and then compares the session, General Messages and the files on disk. The helpers at the
 * top turn that state into strings and string lists, so one comparison covers order, names and
 * dependencies together. Session, workspace manager and message list are shared by the whole
 * process: cleanup() closes everything between rows, and message checks start from a position
 * noted earlier. Answers must be queued before the call that raises the dialog, because that call
 * does not return until the dialog is closed.
 */
#include "ShippedKit.h"
#include "config/Configurations.h"
#include "vrn/debugger/DebugManager.h"

#include "debugger/core/CoreManager.h"
#include "debugger/engine/DebugEngine.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/ProjectNode.h"
#include "vrn/projects/Workspace.h"
#include "vrn/projects/WorkspaceManager.h"

#include "vrn/build_deploy_run/Constants.h"

#include "DialogAnswerer.h"
#include "ShownText.h"
#include "TestSupport.h"
#include "HostTestMain.h"
#include "resources/Resources.h"
#include "ProjectFileFixture.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "utils/MimeDatabase.h"
#include "utils/PersistentSettings.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <tinyxml2.h>

using ZelkProject = Morvanth::Vrn::Projects::Project;
using Morvanth::Vrn::Projects::WorkspaceManager;
using ProjectFileFixture::readFile;
using ProjectFileFixture::writeFile;
using TestSupport::DialogAnswerer;
using namespace ProjectExplorer;

namespace {

// The id ties three places together: initTestCase() registers the kit under it, projectText()
// writes it into each generated project, and the tests compare or replace it. missingKitIsNamed()
// swaps it for an id no kit is registered under.
const char g_cDemoKit[] = "kitres://{74dea6cd-fe2a-463d-8901-05aade376796}";
// A project file on the demo kit listing <base>.c, with Debug and Release; the options of Release are given.
QByteArray projectText(const QString& in_cBase, const QByteArray& in_cReleaseOptions = "build|deploy")
{
    // The name goes into the XML unescaped, as project name and as file name, so it has to be free
    // of markup characters. Tests that want markup in a project replace parts of the finished text
    // with escaped markup instead.
    const QByteArray cBase = in_cBase.toUtf8();
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"" + cBase + "\"><file path=\"" +
                       cBase + ".c\"/><configurations defaultKit=\"" + g_cDemoKit + "\" default=\"Debug\">";
    // Debug keeps its full set of steps and the caller's options reach Release alone. With
    // "build|deploy|finalDeploy" the report therefore speaks of "Project a (Release)". Several
    // tests replace pieces of this text, such as "<devkitConfiguration>Debug", and a changed
    // spelling would make those replacements do nothing.
    for (const QByteArray& cName : {QByteArray("Debug"), QByteArray("Release")})
        cText += "<configuration name=\"" + cName + "\" kit=\"" + g_cDemoKit + "\" options=\"" +
                 (cName == "Debug" ? QByteArray("clean|build|deploy|run") : in_cReleaseOptions) +
                 "\"><devkitConfiguration>" + cName +
                 "</devkitConfiguration><devkitGroup>kitres://sim</devkitGroup><target>device</target></configuration>";
    // The target name "device" has to match the <target> of both configurations and the inner item
    // that deviceStore() writes, otherwise a stored device would belong to no target of the
    // project.
    return cText + "</configurations><targets><target name=\"device\"/></targets></project>";
}

// The names come in the session's own order, unsorted, so a comparison with this list also checks
// the order in which projects entered. A test for which the order does not matter sorts the result
// itself.
QStringList sessionNames()
{
    QStringList cNames;
    for (Project* pProject : SessionManager::projects())
        cNames.append(pProject->displayName());
    return cNames;
}

// The first project with that display name is returned, or null when there is none. Tests look
// projects up again after a session was closed and loaded, because the earlier pointers belong to
// projects that are gone.
Project* byName(const QString& in_cName)
{
    for (Project* pProject : SessionManager::projects())
        if (pProject->displayName() == in_cName)
            return pProject;
    return nullptr;
}

// "a->b" for every dependency of the session, sorted.
QStringList sessionDependencies()
{
    // Two projects where App depends on Lib give the single entry "App->Lib"; a project without
    // dependencies adds nothing.
    QStringList cPairs;
    for (Project* pProject : SessionManager::projects())
        for (Project* pDependency : SessionManager::dependencies(pProject))
            cPairs.append(pProject->displayName() + "->" + pDependency->displayName());
    // Sorting makes the result independent of the order in which the session hands out projects
    // and their dependencies.
    cPairs.sort();
    return cPairs;
}

// The project elements of a workspace file, order-insensitive: "name path default [dependency attributes]".
QStringList fileEntries(const QString& in_cPath)
{
    // The file is parsed here with tinyxml2 directly rather than through the workspace classes, so
    // a save is checked by something other than the code that wrote it.
    tinyxml2::XMLDocument cDocument;
    // A file that cannot be parsed gives a one-entry list that matches no expected list, so the
    // comparison fails with a readable word in its output.
    if (cDocument.LoadFile(in_cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return {"unreadable"};
    QStringList cEntries;
    for (auto p = cDocument.RootElement()->FirstChildElement("project"); p; p = p->NextSiblingElement("project")) {
        // A missing attribute becomes an empty string and its blanks stay. <project name="a"
        // path="a/a.x2p" default="yes"/> gives "a a/a.x2p yes", while an entry without default
        // would end in a blank.
        QString cText = QString::fromUtf8(p->Attribute("name")) + ' ' + QString::fromUtf8(p->Attribute("path")) + ' ' +
                        QString::fromUtf8(p->Attribute("default"));
        QStringList cDependencies;
        // The name wins where a dependency has both attributes, and otherwise the path is shown.
        // The prefix lets a test tell in which of the two forms the dependency was saved, as in "a
        // a/a.x2p yes [name=b]".
        if (auto pDependencies = p->FirstChildElement("dependencies"))
            for (auto d = pDependencies->FirstChildElement("project"); d; d = d->NextSiblingElement("project"))
                cDependencies.append(d->Attribute("name") ? QString("name=") + d->Attribute("name")
                                                          : QString("path=") + d->Attribute("path"));
        cDependencies.sort();
        if (!cDependencies.isEmpty())
            cText += " [" + cDependencies.join(',') + ']';
        cEntries.append(cText);
    }
    // Entries are sorted by their whole text, so in practice by project name. Expected lists must
    // be written in that order and not in the order of the file.
    cEntries.sort();
    return cEntries;
}

// The text a dialog shows the user: a message box's text as its format renders it, or the sections of a
// message dialog.
QString shownText(QWidget* in_pDialog)
{
    if (auto* pBox = qobject_cast<QMessageBox*>(in_pDialog)) {
        // AutoText is decided with the same Qt function that Qt itself uses to guess the format.
        // Rich text is then reduced to what remains visible: an unescaped "<b>X</b>" would come
        // out as "X", and a test looking for the literal markup would fail.
        const bool bRich = pBox->textFormat() == Qt::RichText
                           || (pBox->textFormat() == Qt::AutoText && Qt::mightBeRichText(pBox->text()));
        return bRich ? QTextDocumentFragment::fromHtml(pBox->text()).toPlainText() : pBox->text();
    }
    // Other dialogs are read through their QTextEdit children, joined by line breaks.
    // QPlainTextEdit is not derived from QTextEdit and is not found here; a dialog without such a
    // child gives an empty string.
    QStringList cTexts;
    for (const QTextEdit* pEdit : in_pDialog->findChildren<QTextEdit*>())
        cTexts.append(pEdit->toPlainText());
    return cTexts.join('\n');
}

// Every entry below the folder with its bytes.
QMap<QString, QByteArray> folderContent(const QString& in_cFolder)
{
    QMap<QString, QByteArray> cContent;
    // Hidden entries are included so that a stray dot file also counts as a change. Symbolic links
    // to folders are not followed, since the iterator is not told to.
    QDirIterator itEntry(in_cFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (itEntry.hasNext()) {
        const QString cPath = itEntry.next();
        // Keys are relative paths in a sorted map, so two snapshots can be compared whatever order
        // the file system lists entries in. A folder gets a marker as its value, which lets even a
        // new empty folder show up as a difference.
        cContent.insert(QDir(in_cFolder).relativeFilePath(cPath), itEntry.fileInfo().isDir() ? "<folder>" : readFile(cPath));
    }
    return cContent;
}

// A project's store holding the device of the target "device" in the Debug configuration of the session.
QByteArray deviceStore(const QString& in_cDevice)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n    <group name=\"kitres://sim/Debug/" +
           SessionManager::activeSession().toUtf8() + "\">\n        <item name=\"deploy\">\n            <item name=\"device\">" +
           in_cDevice.toUtf8() + "</item>\n        </item>\n    </group>\n</settings>\n";
}

// "group: target=device" for every deploy item of a settings file; "unreadable" when it is not XML.
QStringList storedDevices(const QString& in_cPath)
{
    // A store that does not exist gives an empty list, which keeps it apart from one that exists
    // and is damaged.
    if (!QFile::exists(in_cPath))
        return {};
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(in_cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS || !cDocument.RootElement())
        return {"unreadable"};
    QStringList cDevices;
    for (auto g = cDocument.RootElement()->FirstChildElement("group"); g; g = g->NextSiblingElement("group"))
        for (auto d = g->FirstChildElement("item"); d; d = d->NextSiblingElement("item"))
            if (QByteArray(d->Attribute("name")) == "deploy")
                for (auto t = d->FirstChildElement("item"); t; t = t->NextSiblingElement("item"))
                    cDevices << QString::fromUtf8(g->Attribute("name")) + ": " + QString::fromUtf8(t->Attribute("name")) +
                                    '=' + QString::fromUtf8(t->GetText());
    return cDevices;
}

} // namespace

// Workspaces opened through the host: the demo workspace, dependencies and their checks, a moved project
// found through the file dialog, saving, and paths the build cannot take.
class TestWorkspace : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name and calls them itself. This one and cleanupTestCase() run
    // once around the whole class, and the test functions run in the order of their declaration.
    void initTestCase();
    void cleanupTestCase();
    // init() and cleanup() run around each row of a data-driven test and not just around each
    // function. cleanup() also runs after a row that failed halfway.
    void init();
    void cleanup();
    void demoWorkspace();
    // A slot ending in "_data" is not a test of its own: it fills the table for the slot named
    // without the ending, which then runs once per row and reads the columns with QFETCH under the
    // same names and types.
    void restartReopensTheWorkspace_data();
    void restartReopensTheWorkspace();
    void storedDeviceSurvivesRestart_data();
    void storedDeviceSurvivesRestart();
    void deviceOfAnotherSession();
    void switchAsksBeforeClosing_data();
    void switchAsksBeforeClosing();
    void goneWorkspaceOpensNothing();
    void goneWorkspaceOpensWhenBack();
    void unreadableProjectStaysInSession_data();
    void unreadableProjectStaysInSession();
    void loneProjectOpensAlone();
    void movedKitProjectOpensOnce();
    void missingKitProjectChosen_data();
    void missingKitProjectChosen();
    void dependencies_data();
    void dependencies();
    void movedProject();
    void keptProjectKeepsItsDependencies_data();
    void keptProjectKeepsItsDependencies();
    void outsideEditDuringLoad();
    void renameKeepsTheProject_data();
    void renameKeepsTheProject();
    void nonAsciiNameSurvivesSaves();
    void spaceInPathKeepsTheSession();
    void noSettingsBesideRefusedWorkspace_data();
    void noSettingsBesideRefusedWorkspace();
    void markupFromFilesIsText_data();
    void markupFromFilesIsText();
    void newerRevision_data();
    void newerRevision();
    void projectNode();
    void noKitMenusWithoutStartupProject();
    void loadAndCloseReachTheDebugManager();
    void snapshotAndRevert();
    void failedSaveSaysWhy();
    void fileListsOfEveryProject_data();
    void fileListsOfEveryProject();
    void badFilesReportedAndLeftAlone_data();
    void badFilesReportedAndLeftAlone();
    void missingKitIsNamed();

private:
    // Writes the workspace text and projects "<name>/<name>.x2p" for each name; opens the workspace.
    void openWorkspace(const QByteArray& in_cText, const QStringList& in_cProjects,
                       const QByteArray& in_cReleaseOptions = "build|deploy");
    // Copies the example workspace beside the demo kit into the test's folder.
    void copyDemoWorkspace();
    // Usable between init() and cleanup(), while m_pDir is set. The folder changes with each row,
    // so a path from one row means nothing in the next.
    QString folder() const { return m_pDir->path(); }
    QString workspaceFile() const { return m_pDir->filePath("ws.x2w"); }
    // What General Messages received during the test.
    QString newMessages() const { return Core::MessageManager::messages().mid(m_nMessagesBefore).join('\n'); }

    ProjectFileFixture::Environment m_cEnvironment;
    // Made after the kit is registered and kept for the whole run, so they are there for each
    // project that a test opens.
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Replaced in init() and released in cleanup() once the projects are closed; its destruction
    // deletes the folder with what the test wrote.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // The message list goes on from test to test. This is its length when the current row began,
    // and newMessages() takes what follows it.
    int m_nMessagesBefore = 0;
    // Appended to the names of sessions that tests create, because those sessions are not deleted
    // again: two rows of one test would otherwise ask for the same name. It grows across the whole
    // class, giving "other 1", "other 2" and so on.
    int m_nSessions = 0;
};

void TestWorkspace::initTestCase()
{
    // The environment has to run before anything below it: kits, MIME types and project types are
    // registered with the host it provides.
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    Morvanth::Vrn::Plugin::registerResources();
    QVERIFY(TestSupport::addWorkspaceMimeType());
    Kit* pDemo = PluginKits::registerKit(g_cDemoKit);
    QVERIFY(pDemo);
    DeviceTypeKitInformation::setDeviceTypeId(pDemo, Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pFactories = std::make_unique<PluginKits::Factories>();
    // The host picks the class for a file by its MIME type. With both types registered, a single
    // openProject() call makes a Project from an ".x2p" file and a Workspace from an ".x2w" file.
    // The workspace type itself was made known by addWorkspaceMimeType() above.
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectManager::registerProjectType<Morvanth::Vrn::Projects::Workspace>("text/x-zelk-workspace");
}

void TestWorkspace::cleanupTestCase()
{
    // Both project types go before the environment stops, since unregistering still needs the
    // host.
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectManager::unregisterProjectCreator("text/x-zelk-workspace");
    m_cEnvironment.stop();
}

void TestWorkspace::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // Workspaces in a path with blanks are refused, as spaceInPathKeepsTheSession() shows. With a
    // temporary folder of that kind nearly all tests would fail for a reason that has nothing to
    // do with them, so it is caught here.
    QVERIFY(!folder().contains(' '));
    m_nMessagesBefore = Core::MessageManager::messages().size();
}

void TestWorkspace::cleanup()
{
    // A test may leave a project modified, and closing it would raise a question that nobody
    // answers. Some tests also set this flag and end without clearing it; they rely on the reset
    // below.
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    // The workspace closes first, then whatever the session still holds, such as a project that
    // was opened without a workspace.
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    // The folder goes last, because closing projects still writes files beside them.
    m_pDir.reset();
}

// A QVERIFY in a helper leaves the helper alone: the failure is recorded, but the calling test
// goes on. Answers to dialogs must be queued before this call, since the opening happens inside
// it.
void TestWorkspace::openWorkspace(const QByteArray& in_cText, const QStringList& in_cProjects,
                                  const QByteArray& in_cReleaseOptions)
{
    // The name "a" becomes "a/a.x2p" below the test folder, so the workspace text has to use that
    // path. A project the test wants to be missing is simply left out of this list.
    for (const QString& cName : in_cProjects)
        QVERIFY(writeFile(m_pDir->filePath(cName + '/' + cName + ".x2p"), projectText(cName, in_cReleaseOptions)));
    // The workspace is written after its projects, so they are all in place by the time it is
    // opened.
    QVERIFY(writeFile(workspaceFile(), in_cText));
    ProjectExplorerPlugin::openProject(workspaceFile());
}

// The example workspace of the demo kit: App first and start-up project, Lib, Probe and the kit's own Demo
// project; dependencies by name; the workspace itself leaves the session.
void TestWorkspace::copyDemoWorkspace()
{
    const QString cSource = QStringLiteral(ZELK_DEMO_WORKSPACE);
    // The files are listed by name rather than found by a search: a file added to the example has
    // to be added here too before a test can rely on it.
    for (const char* cFile : {"demo.x2w", "app/app.x2p", "app/app.settings", "app/app.c", "lib/lib.x2p", "lib/lib.c",
                              "probe/probe.x2p", "probe/probe_cpu1.asm"}) {
        // QFile::copy() makes no folders and does not overwrite. The parent folder is therefore
        // created first, and the function can run once per test folder.
        QDir().mkpath(QFileInfo(m_pDir->filePath(cFile)).absolutePath());
        QVERIFY(QFile::copy(cSource + '/' + cFile, m_pDir->filePath(cFile)));
    }
}

void TestWorkspace::demoWorkspace()
{
    copyDemoWorkspace();
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(m_pDir->filePath("demo.x2w"));
    // The project inside the kit opens on its own, before the batch of the others.
    QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
    // App is the start-up project because its entry in the workspace file carries default="yes";
    // the saved file checked further down shows the same.
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    QCOMPARE(sessionDependencies(), QStringList({"App->Demo", "App->Lib", "Lib->Demo"}));
    auto pDemo = qobject_cast<ZelkProject*>(byName("Demo"));
    QVERIFY(pDemo);
    QVERIFY(pDemo->projectFilePath().toString().startsWith(QString(TestSupport::shippedKit(ZELK_DEMO_KIT))));
    QCOMPARE(pDemo->activeKitName(), std::string(g_cDemoKit));
    // The core the debugger starts on comes from the kit's mapping in the start-up project's configuration: App's
    // program is on cpu1 (the kit's demo program, a dependency, on cpu0).
    auto pApp = qobject_cast<ZelkProject*>(byName("App"));
    QVERIFY(pApp);
    // The two calls differ in how far the lookup goes: with false the result is the name the
    // property is mapped to, DEBUG_CORE, and with true it is the value behind that name, cpu1.
    QCOMPARE(pApp->projectFile()->activeMappedProperty("DEBUGCORE", false), QStringLiteral("DEBUG_CORE"));
    QCOMPARE(pApp->projectFile()->activeMappedProperty("DEBUGCORE", true), QStringLiteral("cpu1"));
    // Its target is stored on the dual-core board.
    QCOMPARE(Morvanth::Vrn::Settings(pApp).value("/deploy/device"), QStringLiteral("device://sim/dual"));
    // The expected path is cleaned before the comparison because the alias holds a cleaned one;
    // the same folder spelled with ".." would otherwise count as different.
    QCOMPARE(WorkspaceManager::instance()->aliasValue("sdk"), QDir::cleanPath(QString(TestSupport::shippedKit(ZELK_DEMO_KIT))));
    const QString cMessages = newMessages();
    QVERIFY2(cMessages.contains("Loading Workspace: '" + m_pDir->filePath("demo.x2w") + "'"), qPrintable(cMessages));
    // The loading line above shows that the messages are those of this load, so the absence of
    // "ERROR: " is a real result and not that of an empty list.
    QVERIFY2(!cMessages.contains("ERROR: "), qPrintable(cMessages));
    for (Project* pProject : SessionManager::projects()) {
        QVERIFY(pProject->activeTarget());
        QCOMPARE(pProject->activeTarget()->activeBuildConfiguration()->displayName(), QStringLiteral("Debug"));
        // The project tree is built after the opening has returned, hence the wait. The file list
        // is read once the tree exists, otherwise it could still be empty.
        QTRY_VERIFY_WITH_TIMEOUT(pProject->rootProjectNode(), TestSupport::scaledTime(10000));
        QVERIFY(!pProject->files(Project::SourceFiles).isEmpty());
    }

    // Saved again: the same projects, dependencies by name, App the default.
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QCOMPARE(fileEntries(m_pDir->filePath("demo.x2w")),
             QStringList({"App app/app.x2p yes [name=Demo,name=Lib]", "Demo sdk://demo/demo.x2p no",
                          "Lib lib/lib.x2p no [name=Demo]", "Probe probe/probe.x2p no"}));
    // Saving leaves two more files beside the workspace. The ".original" one is what snapshot()
    // writes and revert() reads, see snapshotAndRevert().
    QVERIFY(QFile::exists(m_pDir->filePath("demo.x2w.original")));
    QVERIFY(QFile::exists(m_pDir->filePath("demo.x2w.bak")));
}

void TestWorkspace::restartReopensTheWorkspace_data()
{
    QTest::addColumn<bool>("projectSettingsWritten");
    // The flag says whether the ".user" files written at closing are kept. The second row deletes
    // them, which leaves the session file as the one place that still names the workspace.
    QTest::newRow("projects closed at the end") << true;
    QTest::newRow("the IDE ended without closing its projects") << false;
}

// The next start brings the session's workspace back with the kits chosen for it, so nothing is asked again
// and the workspace is open, not only its projects; also when the IDE ended before the projects' own settings
// (the start-up project's workspace among them) were written.
void TestWorkspace::restartReopensTheWorkspace()
{
    QFETCH(bool, projectSettingsWritten);
    copyDemoWorkspace();
    const QString cWorkspace = m_pDir->filePath("demo.x2w");
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace);
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    // The session is saved while the workspace is open. Saved after the closing below, it would
    // have no projects to bring back.
    QVERIFY(SessionManager::save());
    // The prompt is silenced around the closing and switched on again at once, so a question
    // raised by the later restore would still be seen.
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    // Makes sure the workspace is really closed; otherwise the wait for its file name after the
    // reload would succeed at once and prove nothing.
    QVERIFY(WorkspaceManager::instance()->fileName().isEmpty());
    if (!projectSettingsWritten) {
        // App's file must exist, as App was the start-up project of a closed workspace, so its
        // removal is checked. The other two may or may not have been written, so their results are
        // ignored.
        QVERIFY(QFile::remove(m_pDir->filePath("app/app.x2p.user")));
        QFile::remove(m_pDir->filePath("lib/lib.x2p.user"));
        QFile::remove(m_pDir->filePath("probe/probe.x2p.user"));
    }

    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(SessionManager::loadSession(SessionManager::activeSession()));
    // Part of the restore runs after loadSession() has returned, so the workspace and the full
    // list of projects are each waited for.
    QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->fileName(), cWorkspace, TestSupport::scaledTime(5000));
    QTRY_COMPARE_WITH_TIMEOUT(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}), TestSupport::scaledTime(5000));
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    QCOMPARE(sessionDependencies(), QStringList({"App->Demo", "App->Lib", "Lib->Demo"}));
    // Wait out the projects' own delayed loads: none of them asks for a kit.
    QTest::qWait(1500);
    // The answerer has been there since the first opening, so this covers both the first load and
    // the restore.
    QVERIFY(cDialogs.seen().isEmpty());
    // Loaded once: a second load would clear General Messages of what the first one reported.
    QCOMPARE(Core::MessageManager::messages().mid(nMessages).join('\n').count("Loading Workspace:"), 1);
}

void TestWorkspace::storedDeviceSurvivesRestart_data()
{
    // App, Demo, Lib and Probe: the device each one's store holds ("" none), the device each has once open;
    // the projects General Messages names with the device they got, the one it warns of.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QString>("warned");
    const QString cSolo = QStringLiteral("device://sim/solo");
    const QString cDual = QStringLiteral("device://sim/dual");
    const QString cGone = QStringLiteral("device://sim/gone");
    // App has solo stored, so the status bar shows solo, and the three projects without a device
    // take it over. Those three are announced; App keeps what it had and is not.
    QTest::newRow("stored solo") << QStringList{cSolo, "", "", ""} << QStringList{cSolo, cSolo, cSolo, cSolo}
                                 << QStringList{"Demo", "Lib", "Probe"} << QString();
    // With no device stored anywhere there is none to take over, so App is announced as well, and
    // all four end on dual.
    QTest::newRow("nothing stored") << QStringList{"", "", "", ""} << QStringList{cDual, cDual, cDual, cDual}
                                    << QStringList{"App", "Demo", "Lib", "Probe"} << QString();
    // App keeps the device that the kit does not list and is warned of. The others do not inherit
    // it: they get dual, which the kit does list.
    QTest::newRow("stored device not listed now") << QStringList{cGone, "", "", ""} << QStringList{cGone, cDual, cDual, cDual}
                                                  << QStringList{"Demo", "Lib", "Probe"} << "App";
    // Lib is the one project without a device. It gets the start-up project's solo although Demo,
    // on which it depends, has dual: the device shown decides, not the dependency.
    QTest::newRow("several projects of one workspace") << QStringList{cSolo, cDual, "", cSolo}
                                                       << QStringList{cSolo, cDual, cSolo, cSolo} << QStringList{"Lib"}
                                                       << QString();
}

// The device stored for a project's target is the one it has after the workspace opens, after a restart and
// after a device search (as every deploy and kit command ends), and its store is not written; the status bar
// shows the start-up project's; a project with none gets the one shown (one the kit lists when the kit does not
// list that one) and General Messages says which; a stored device the kit does not list now is kept and warned of.
void TestWorkspace::storedDeviceSurvivesRestart()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, announced);
    QFETCH(QString, warned);
    // With fewer than two devices the rows could not tell a kept device from one picked out of the
    // kit's list.
    QVERIFY(Morvanth::Config::Configurations::instance()->devices(true, true, g_cDemoKit).size() >= 2);
    copyDemoWorkspace();
    const QStringList cNames{"App", "Demo", "Lib", "Probe"};
    // Same order as cNames; the loops below use one index for both. Demo's store lies in the kit's
    // folder, which is not deleted with the test folder.
    const QStringList cStores{m_pDir->filePath("app/app.settings"),
                              QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/demo/demo.settings",
                              m_pDir->filePath("lib/lib.settings"), m_pDir->filePath("probe/probe.settings")};
    for (int i = 0; i < cStores.size(); ++i) {
        // Each store is removed before it may be written, so neither the settings that come with
        // the example nor a store left in the kit's folder by an earlier row reaches this one.
        QFile::remove(cStores[i]);
        if (!stored[i].isEmpty())
            QVERIFY(writeFile(cStores[i], deviceStore(stored[i])));
    }
    const auto storeTexts = [&cStores] {
        QStringList cTexts;
        for (const QString& cStore : cStores)
            cTexts << QString::fromUtf8(readFile(cStore));
        return cTexts;
    };
    // A project that is absent or has no target yet gives "not open" instead of a null access.
    // That allows the list to be polled while a load is still going on.
    const auto devices = [&cNames] {
        QStringList cDevices;
        for (const QString& cName : cNames) {
            auto* pProject = qobject_cast<ZelkProject*>(byName(cName));
            cDevices << (pProject && pProject->activeTarget()
                             ? QString::fromStdString(pProject->deviceURI(pProject->activeTarget(), false))
                             : QStringLiteral("not open"));
        }
        return cDevices;
    };
    // The lines about devices, each as the names of the projects it names.
    const auto deviceLines = [&cNames](const QStringList& in_cMessages, bool in_bWarnings) {
        QStringList cNamed;
        // One message may hold several lines, so all are joined and split again. A line counts
        // when it names a device and its beginning fits the kind asked for.
        for (const QString& cLine : in_cMessages.join('\n').split('\n')) {
            if (!cLine.contains("device://") || cLine.startsWith("WARNING") != in_bWarnings)
                continue;
            // The name is looked for with its quotes: "The project 'App' had no device chosen"
            // gives App, while a path containing the same letters without quotes does not count.
            for (const QString& cName : cNames)
                if (cLine.contains('\'' + cName + '\''))
                    cNamed << cName;
        }
        return cNamed;
    };
    const QStringList cBefore = storeTexts();
    DialogAnswerer cDialogs;

    // Held by a pointer so that the restart below can replace it. It exists before the workspace
    // opens, which lets it follow the load from the beginning.
    auto pManager = std::make_unique<Morvanth::Vrn::Debugger::DebugManager>();
    int nMessages = Core::MessageManager::messages().size();
    ProjectExplorerPlugin::openProject(m_pDir->filePath("demo.x2w"));
    QTRY_COMPARE(devices(), expected);
    // The third status widget is the device list. value() gives null when there are fewer widgets,
    // and the check below then reports that rather than reading past the end.
    const auto* pShown = qobject_cast<QComboBox*>(pManager->statusWidgets().value(2));
    QVERIFY(pShown);
    QTRY_COMPARE(pShown->currentText(), expected.first());
    // Two views of the stores are kept: the text for the comparison with the state before the
    // load, and the parsed devices for the one after the restart, where the text may differ.
    const QStringList cLoaded = storeTexts();
    QList<QStringList> cLoadedDevices;
    for (const QString& cStore : cStores)
        cLoadedDevices << storedDevices(cStore);
    for (int i = 0; i < cStores.size(); ++i) {
        // A store that already had a device must be unchanged byte for byte; one that had none
        // must now hold the device its project was given, so that the next start finds it.
        if (!stored[i].isEmpty())
            QCOMPARE(cLoaded[i], cBefore[i]);
        else
            QVERIFY2(cLoaded[i].contains(">" + expected[i] + "</item>"), qPrintable(cNames[i] + ": " + cLoaded[i]));
        // An empty name would mean that a value was stored before the target or the group was
        // known.
        QVERIFY2(!cLoaded[i].contains("name=\"\""), qPrintable(cNames[i] + ": " + cLoaded[i]));
    }
    QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    QStringList cAnnounced = deviceLines(cMessages, false);
    // The order in which projects are announced is not part of the check, so it is sorted away.
    cAnnounced.sort();
    QCOMPARE(cAnnounced, announced);
    QCOMPARE(deviceLines(cMessages, true), warned.isEmpty() ? QStringList() : QStringList(warned));

    // As at a restart: the session saved and closed, a new manager, the session loaded again.
    QVERIFY(SessionManager::save());
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    // Destroyed before the new one is made: a plain assignment from make_unique would have two
    // managers alive at the same time. pShown points to a widget of the old one and must not be
    // used until it is fetched again below.
    pManager.reset();
    pManager = std::make_unique<Morvanth::Vrn::Debugger::DebugManager>();
    nMessages = Core::MessageManager::messages().size();
    QVERIFY(SessionManager::loadSession(SessionManager::activeSession()));
    // Same expectation as for the first load. Whatever a project was given then is now stored, so
    // the restart has to read it back rather than choose again.
    QTRY_COMPARE_WITH_TIMEOUT(devices(), expected, TestSupport::scaledTime(5000));
    pShown = qobject_cast<QComboBox*>(pManager->statusWidgets().value(2));
    QVERIFY(pShown);
    QTRY_COMPARE(pShown->currentText(), expected.first());
    // The search at the end of a deploy or a kit command replaces none of them.
    pManager->refreshDevices();
    // Compared without waiting: the search has to leave the devices alone from the moment it
    // returns.
    QCOMPARE(devices(), expected);
    QCOMPARE(pShown->currentText(), expected.first());
    // The session's end adds its own values; the devices stay as the load left them.
    for (int i = 0; i < cStores.size(); ++i) {
        // Parsed devices are compared instead of the text, since closing may add other values to
        // the file without that being an error.
        QCOMPARE(storedDevices(cStores[i]), cLoadedDevices[i]);
        QVERIFY2(!readFile(cStores[i]).contains("name=\"\""), qPrintable(cNames[i]));
    }
    cMessages = Core::MessageManager::messages().mid(nMessages);
    // Nothing is announced this time, because after the first load each project has a device of
    // its own stored.
    QCOMPARE(deviceLines(cMessages, false), QStringList());
    // Now every project that holds the unlisted device is warned of, those that took it over included.
    QStringList cWarnedAfter;
    // The first condition also protects the index: without a warned project indexOf() would give
    // -1. In the row with the unlisted device App alone has it, as the others were given dual, so
    // the list is just App.
    for (int i = 0; !warned.isEmpty() && i < cNames.size(); ++i)
        if (expected[i] == expected[cNames.indexOf(warned)])
            cWarnedAfter << cNames[i];
    QStringList cWarnedNow = deviceLines(cMessages, true);
    cWarnedNow.sort();
    cWarnedAfter.sort();
    QCOMPARE(cWarnedNow, cWarnedAfter);
}

// A project with no device stored for the session gets the one stored for it under another session (the
// example ships its devices under "default"), and General Messages names both sessions.
void TestWorkspace::deviceOfAnotherSession()
{
    copyDemoWorkspace();
    const QString cStore = m_pDir->filePath("app/app.settings");
    const QString cOld = SessionManager::activeSession();
    // deviceStore() writes the group for the session active now; the replacement moves it to
    // "default". The new session created below therefore finds no group of its own and has to look
    // at another one.
    QVERIFY(writeFile(cStore, deviceStore("device://sim/solo").replace("/Debug/" + cOld.toUtf8(), "/Debug/default")));
    const QString cSession = "elsewhere " + QString::number(++m_nSessions);
    QVERIFY(SessionManager::createSession(cSession));
    // The switch comes before the workspace is opened, so the load already runs in the session
    // that has no device stored.
    QVERIFY(SessionManager::loadSession(cSession));
    DialogAnswerer cDialogs;
    Morvanth::Vrn::Debugger::DebugManager cManager;
    const int nMessages = Core::MessageManager::messages().size();
    ProjectExplorerPlugin::openProject(m_pDir->filePath("demo.x2w"));
    auto* pApp = qobject_cast<ZelkProject*>(byName("App"));
    QVERIFY(pApp);
    // The device is waited for, because it is settled after the project has opened.
    QTRY_COMPARE(QString::fromStdString(pApp->deviceURI(pApp->activeTarget(), false)), QString("device://sim/solo"));
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    QVERIFY2(cMessages.contains(QString("The project 'App' had no device chosen for the target 'device' in the session "
                                        "'%1': it gets device://sim/solo, the device chosen for it in the session "
                                        "'default'.").arg(cSession)),
             qPrintable(cMessages));
    // The group of the old session stays as it was and the new session gets one beside it. From
    // then on the choice in one session does not depend on the other.
    QCOMPARE(storedDevices(cStore), QStringList({"kitres://sim/Debug/default: device=device://sim/solo",
                                                 "kitres://sim/Debug/" + cSession + ": device=device://sim/solo"}));
    // Returns to the session the test started in, since later tests go on with whatever session is
    // active.
    QVERIFY(SessionManager::loadSession(cOld));
}

void TestWorkspace::switchAsksBeforeClosing_data()
{
    QTest::addColumn<QString>("answer");
    // The texts are the captions of the buttons to press, and the test also uses them to choose
    // which outcome it checks.
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Do Not Save") << "Do Not Save";
}

// A session switch asks about unsaved changes before it closes anything: Cancel leaves the session, its
// workspace and its editors as they were; Do Not Save switches without asking again and leaves the file alone.
void TestWorkspace::switchAsksBeforeClosing()
{
    QFETCH(QString, answer);
    // A factory has to exist for the host to open app.c in a text editor, and it has to outlive
    // that editor. The cast to QPlainTextEdit below depends on it.
    TextEditor::PlainTextEditorFactory cFactory;
    copyDemoWorkspace();
    const QString cWorkspace = m_pDir->filePath("demo.x2w");
    const QString cFile = m_pDir->filePath("app/app.c");
    const QByteArray cOnDisk = readFile(cFile);
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace);
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    const QString cOld = SessionManager::activeSession();
    const QString cOther = "other " + QString::number(++m_nSessions);
    // Only created here; the session stays inactive until the switch below, so the changed editor
    // belongs to the old one.
    QVERIFY(SessionManager::createSession(cOther));
    Core::IEditor* pEditor = Core::EditorManager::openEditor(cFile);
    QVERIFY(pEditor);
    auto* pText = qobject_cast<QPlainTextEdit*>(pEditor->widget());
    QVERIFY(pText);
    // Changes the text in the editor and not the file, which gives the switch something unsaved to
    // ask about.
    pText->insertPlainText("changed ");
    QVERIFY(pEditor->document()->isModified());

    cDialogs.button(answer).withText("app.c");
    // A refused switch and a failed one both return false; this flag tells them apart.
    bool bCanceled = false;
    const bool bLoaded = SessionManager::loadSession(cOther, &bCanceled);
    QVERIFY(cDialogs.wait());
    // Exactly one question is expected: the switch must not ask again when it goes on to close the
    // workspace and the editors.
    QCOMPARE(cDialogs.seen().size(), 1);
    // Holds for both answers, as neither of them saves.
    QCOMPARE(readFile(cFile), cOnDisk);
    if (answer == "Cancel") {
        QVERIFY(!bLoaded);
        QVERIFY(bCanceled);
        QCOMPARE(SessionManager::activeSession(), cOld);
        QCOMPARE(WorkspaceManager::instance()->fileName(), cWorkspace);
        QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
        // The very same editor object is still the visible one, so it was not closed and opened
        // again, and its unsaved text is still there.
        QCOMPARE(Core::EditorManager::visibleEditors(), QList<Core::IEditor*>{pEditor});
        QVERIFY(pEditor->document()->isModified());
        // Passing false drops the change without asking; otherwise the modified editor would still
        // be open when cleanup() closes the session.
        QVERIFY(Core::EditorManager::closeAllEditors(false));
    } else {
        QVERIFY(bLoaded);
        QCOMPARE(SessionManager::activeSession(), cOther);
        QVERIFY(!SessionManager::hasProjects());
        QVERIFY(WorkspaceManager::instance()->fileName().isEmpty());
        QVERIFY(Core::EditorManager::visibleEditors().isEmpty());
        QVERIFY(SessionManager::save());
        // The new session must not have taken over the editors of the old one: its saved file does
        // not mention the file that was open.
        QVERIFY(!readFile(SessionManager::sessionNameToFileName(cOther)).contains("app.c"));
        // Going back shows that the switch saved the old session before closing it, since its
        // workspace opens again.
        QVERIFY(SessionManager::loadSession(cOld));
        QCOMPARE(WorkspaceManager::instance()->fileName(), cWorkspace);
    }
}

// A session whose workspace folder was deleted opens none of its projects (not even the kit's project, which
// still exists) and asks nothing; General Messages names the workspace and the projects. The session keeps
// naming the workspace.
void TestWorkspace::goneWorkspaceOpensNothing()
{
    copyDemoWorkspace();
    const QString cWorkspace = m_pDir->filePath("demo.x2w");
    const QString cOld = SessionManager::activeSession();
    const QString cSession = "gone " + QString::number(++m_nSessions);
    // A session of its own keeps the lost workspace out of the session that the other tests use.
    QVERIFY(SessionManager::createSession(cSession));
    QVERIFY(SessionManager::loadSession(cSession));
    {
        // The inner scope ends this answerer before the next one is made, so the later check for
        // questions sees those of the restore alone.
        DialogAnswerer cDialogs;
        ProjectExplorerPlugin::openProject(cWorkspace);
        QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
    }
    // Taken as a string while Demo is open; the project object is gone after the switch to the
    // other session.
    const QString cDemo = byName("Demo")->projectFilePath().toString();
    QVERIFY(QFileInfo::exists(cDemo));
    const QString cAway = "away " + QString::number(m_nSessions);
    QVERIFY(SessionManager::createSession(cAway));
    // The switch saves the session with its workspace and closes the projects, after which the
    // folder can be deleted without touching anything that is open.
    QVERIFY(SessionManager::loadSession(cAway));
    QVERIFY(!SessionManager::hasProjects());
    // Deletes the folder on disk but keeps the object, so its path can still be used to build the
    // expected messages.
    QVERIFY(m_pDir->remove());

    DialogAnswerer cNoQuestion;
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(SessionManager::loadSession(cSession));
    // Lets queued work run first, so that a question or a project coming a little late would still
    // be caught by the checks below.
    QCoreApplication::processEvents();
    QVERIFY(cNoQuestion.seen().isEmpty());
    QCOMPARE(sessionNames(), QStringList());
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    // The projects of the deleted folder are listed as gone. Demo still exists on disk, so it is
    // listed with a different remark: it stays closed because its workspace is missing.
    for (const QString& cExpected :
         {QString("the workspace %1 of the session '%2' is gone, and so is its folder %3.")
              .arg(QDir::toNativeSeparators(cWorkspace), cSession, QDir::toNativeSeparators(m_pDir->path())),
          QDir::toNativeSeparators(m_pDir->filePath("app/app.x2p")) + " (gone)",
          QDir::toNativeSeparators(m_pDir->filePath("lib/lib.x2p")) + " (gone)",
          QDir::toNativeSeparators(cDemo) + " (not opened without its workspace)"})
        QVERIFY2(cMessages.contains(cExpected), qPrintable(cMessages));
    QVERIFY(SessionManager::save());
    // The session file is read back directly, to show that saving it without the workspace open
    // has not dropped the reference. That reference is what allows the workspace to return later.
    const QVariantMap cValues =
        Utils::PersistentSettings::load(SessionManager::sessionNameToFileName(cSession)).value("SessionValues").toMap();
    QCOMPARE(cValues.value("Zelk.Workspace").toString(), cWorkspace);
    QVERIFY(SessionManager::loadSession(cOld));
}

// A session whose workspace folder is gone opens the workspace once the folder is back, as it was: no switch
// away and back is needed.
void TestWorkspace::goneWorkspaceOpensWhenBack()
{
    copyDemoWorkspace();
    const QString cWorkspace = m_pDir->filePath("demo.x2w");
    const QString cOld = SessionManager::activeSession();
    const QString cSession = "back " + QString::number(++m_nSessions);
    QVERIFY(SessionManager::createSession(cSession));
    QVERIFY(SessionManager::loadSession(cSession));
    {
        DialogAnswerer cDialogs;
        ProjectExplorerPlugin::openProject(cWorkspace);
        QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
    }
    const QString cAway = "away " + QString::number(m_nSessions);
    QVERIFY(SessionManager::createSession(cAway));
    QVERIFY(SessionManager::loadSession(cAway));
    // The folder is renamed rather than deleted, so it can be put back exactly as it was.
    QVERIFY(QDir().rename(folder(), folder() + "-moved"));
    QVERIFY(SessionManager::loadSession(cSession));
    QCOMPARE(sessionNames(), QStringList());

    DialogAnswerer cNoQuestion;
    QVERIFY(QDir().rename(folder() + "-moved", folder()));
    // Nothing is called between the rename and this wait: the session has to notice by itself that
    // the folder is back. The limit is generous because the moment of noticing is not fixed.
    QTRY_COMPARE_WITH_TIMEOUT(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}),
                              TestSupport::scaledTime(10000));
    QCOMPARE(SessionManager::activeSession(), cSession);
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    QCOMPARE(WorkspaceManager::instance()->fileName(), cWorkspace);
    QVERIFY2(newMessages().contains(QString("The workspace %1 of the session '%2' is back: the session opened it.")
                                        .arg(QDir::toNativeSeparators(cWorkspace), cSession)),
             qPrintable(newMessages()));
    QVERIFY(cNoQuestion.seen().isEmpty());
    QVERIFY(SessionManager::loadSession(cOld));
}

void TestWorkspace::unreadableProjectStaysInSession_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    const QByteArray cText = projectText("q");
    // A lone byte E9 followed by a quote is not a valid UTF-8 sequence. The project element stands
    // on the second line of the text, which gives the line in the message.
    QTest::newRow("not UTF-8") << QByteArray(cText).replace("name=\"q\"", "name=\"q\xE9\"")
                               << "'$F' is not UTF-8 text at line 2.";
    QTest::newRow("merge conflict") << "<?xml version=\"1.0\"?>\n<<<<<<< HEAD\n" + cText.mid(cText.indexOf("<project"))
                                           + "\n=======\n" + cText.mid(cText.indexOf("<project")) + "\n>>>>>>> theirs\n"
                                    << "'$F' is not XML at line 2";
    // The text stays valid here; the test takes the access rights away, which it decides by the
    // name of the row.
    QTest::newRow("mode 000") << cText << "Cannot read '$F': ";
    // The empty text is the sign for the test to put a folder where the file was. "$F" stands for
    // the path, which is known only once the test runs.
    QTest::newRow("a folder in its place") << QByteArray() << "'$F' is a folder, not a file.";
}

// A session listing a readable project and one that cannot be read: the restore opens the first, names the
// other in General Messages with its reason, and the session keeps both (the start-up project too) for the
// next start, when the file may be readable again.
void TestWorkspace::unreadableProjectStaysInSession()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const QString cGood = m_pDir->filePath("p/p.x2p");
    const QString cBad = m_pDir->filePath("q/q.x2p");
    QVERIFY(writeFile(cGood, projectText("p")));
    QVERIFY(writeFile(cBad, projectText("q")));
    const QString cOld = SessionManager::activeSession();
    const QString cSession = "unreadable " + QString::number(++m_nSessions);
    QVERIFY(SessionManager::createSession(cSession));
    QVERIFY(SessionManager::loadSession(cSession));
    DialogAnswerer cNoQuestion;
    // Both projects are opened without a workspace, so this test is about the session's own list
    // of projects and not about a workspace file.
    QVERIFY(ProjectExplorerPlugin::openProjects({cGood, cBad}));
    QCOMPARE(sessionNames(), QStringList({"p", "q"}));
    // The project that will become unreadable is made the start-up project, so the session has to
    // remember that role as well.
    SessionManager::setStartupProject(byName("q"));
    const QString cAway = "away " + QString::number(m_nSessions);
    QVERIFY(SessionManager::createSession(cAway));
    // Leaving the session closes both files first; the damage is then done to a project that is
    // not open.
    QVERIFY(SessionManager::loadSession(cAway));

    if (text.isEmpty())
        QVERIFY(QFile::remove(cBad) && QDir().mkpath(cBad));
    else
        QVERIFY(writeFile(cBad, text));
    if (QByteArray(QTest::currentDataTag()) == "mode 000") {
        QVERIFY(QFile::setPermissions(cBad, {}));
        // Some users, such as root, can read a file whatever its mode. The row cannot show
        // anything for them and is skipped.
        if (QFile(cBad).open(QIODevice::ReadOnly))
            QSKIP("this user reads files of any mode");
    }
    QVERIFY(SessionManager::loadSession(cSession));
    QCOMPARE(sessionNames(), QStringList({"p"}));
    reason.replace("$F", QDir::toNativeSeparators(cBad));
    const QString cMessages = newMessages();
    QVERIFY2(cMessages.contains(QString("The session '%1' lists projects that could not be opened").arg(cSession))
                 && cMessages.contains(reason),
             qPrintable(cMessages));
    // File > Exit saves the session: it still lists both, and the start-up project.
    QVERIFY(SessionManager::save());
    const QVariantMap cSaved = Utils::PersistentSettings::load(SessionManager::sessionNameToFileName(cSession));
    // The list keeps both paths in their old order although only "p" is open. Saving just the open
    // projects would lose "q" for good.
    QCOMPARE(cSaved.value("ProjectList").toStringList(), QStringList({cGood, cBad}));
    QCOMPARE(cSaved.value("StartupProject").toString(), cBad);

    // Readable again: the next restore opens both.
    QVERIFY(QDir().rmdir(cBad) || QFile::setPermissions(cBad, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeFile(cBad, projectText("q")));
    // The same session is loaded again although it is already active; the project that is now
    // readable has to come in with it.
    QVERIFY(SessionManager::loadSession(cSession));
    QCOMPARE(sessionNames(), QStringList({"p", "q"}));
    QCOMPARE(SessionManager::startupProject(), byName("q"));
    QVERIFY(cNoQuestion.seen().isEmpty());
    QVERIFY(SessionManager::loadSession(cOld));
}

// The start-up project of a workspace, opened later on its own, opens alone: its settings name the workspace,
// which only a session brings back.
void TestWorkspace::loneProjectOpensAlone()
{
    copyDemoWorkspace();
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(m_pDir->filePath("demo.x2w"));
    QCOMPARE(SessionManager::startupProject(), byName("App"));
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    const QString cApp = m_pDir->filePath("app/app.x2p");
    // Checks the starting point: the settings beside App do name the workspace. Without that entry
    // the test would pass without having shown anything.
    QVERIFY(Utils::PersistentSettings::load(cApp + ".user").contains("Zelk.Project.SessionWorkspace"));

    ProjectExplorerPlugin::openProject(cApp);
    QCOMPARE(SessionManager::projects().size(), 1);
    auto* pApp = qobject_cast<ZelkProject*>(SessionManager::startupProject());
    QVERIFY(pApp);
    // A workspace that opens by mistake would come in after the project itself. Waiting for the
    // parsing and then for queued events gives it the time to appear.
    QTRY_VERIFY_WITH_TIMEOUT(!pApp->isParsing(), TestSupport::scaledTime(5000));
    QCoreApplication::processEvents();
    QVERIFY(WorkspaceManager::instance()->fileName().isEmpty());
    QCOMPARE(sessionNames(), QStringList{"App"});
}

// A session saved before the kit was registered from another folder names the kit's project in the folder the
// kit left: restored, the workspace opens the project from the kit's folder now and the old copy stays out.
void TestWorkspace::movedKitProjectOpensOnce()
{
    copyDemoWorkspace();
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(m_pDir->filePath("demo.x2w"));
    QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
    const QString cDemo = byName("Demo")->projectFilePath().toString();
    QVERIFY(SessionManager::save());
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);

    const QString cOldKit = m_pDir->filePath("oldkit");
    QVERIFY(QDir().mkpath(cOldKit + "/demo"));
    // The old folder gets the kit's description as well as the project, so it still looks like a
    // kit to whatever examines it.
    QVERIFY(QFile::copy(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/sdk.xml", cOldKit + "/sdk.xml"));
    QVERIFY(QFile::copy(cDemo, cOldKit + "/demo/demo.x2p"));
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    QVariantMap cData = Utils::PersistentSettings::load(cSession);
    QStringList cFiles = cData.value("ProjectList").toStringList();
    // Also protects the replacement below, which would otherwise work with the index -1.
    QVERIFY(cFiles.contains(cDemo));
    // The session file is edited by hand while the session is closed, so that it looks like one
    // saved when the kit was still in the old folder.
    cFiles.replace(cFiles.indexOf(cDemo), cOldKit + "/demo/demo.x2p");
    cData.insert("ProjectList", cFiles);
    QVERIFY(Utils::PersistentSettings::save(cSession, cData));

    QVERIFY(SessionManager::loadSession(SessionManager::activeSession()));
    QTRY_COMPARE_WITH_TIMEOUT(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}), TestSupport::scaledTime(5000));
    QCOMPARE(byName("Demo")->projectFilePath().toString(), cDemo);
    // The old copy might be opened later than the workspace; after this pause there must still be
    // a single Demo.
    QTest::qWait(500);
    QCOMPARE(sessionNames(), QStringList({"App", "Demo", "Lib", "Probe"}));
}

void TestWorkspace::missingKitProjectChosen_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("atLoad");
    // Three places for the chosen file and two moments for the question make six rows.
    for (const bool bAtLoad : {true, false}) {
        const char* pWhen = bAtLoad ? "asked by the load" : "asked from the project tree";
        QTest::addRow("inside the kit, %s", pWhen) << "kit" << bAtLoad;
        QTest::addRow("outside the kit, %s", pWhen) << "outside" << bAtLoad;
        QTest::addRow("beside the workspace, %s", pWhen) << "beside" << bAtLoad;
    }
}

// A kit project that is missing and that the user points at another file is stored in a form that opens again,
// whatever the IDE's working folder: "sdk://" inside the kit, else relative to the workspace as its other
// projects; the project opens from the file chosen, now and after the workspace is opened again, with the
// dependencies on it.
void TestWorkspace::missingKitProjectChosen()
{
    QFETCH(QString, place);
    QFETCH(bool, atLoad);
    const QString cKit = QDir::cleanPath(TestSupport::shippedKit(ZELK_DEMO_KIT));
    QTemporaryDir cElsewhere;
    QVERIFY(cElsewhere.isValid());
    const QString cChosen = place == "kit"       ? cKit + "/demo/demo.x2p"
                            : place == "outside" ? cElsewhere.filePath("other/demo.x2p")
                                                 : m_pDir->filePath("demo.x2p");
    // The kit brings its own demo project, so a file is written for the other two places only.
    if (place != "kit")
        QVERIFY(writeFile(cChosen, projectText("Demo")));
    const QString cStored = place == "kit" ? QString("sdk://demo/demo.x2p") : QDir(folder()).relativeFilePath(cChosen);
    // Puts the working folder back when the test ends, also when a failed check returns early.
    // Declared after cElsewhere, it is destroyed first, so the process has left that folder by the
    // time it is deleted.
    struct WorkingFolder
    {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } cWorking;
    // With the working folder moved away from the workspace, a path that was wrongly resolved
    // against it would lead nowhere and the test would notice.
    QVERIFY(QDir::setCurrent(cElsewhere.path()));

    copyDemoWorkspace();
    const QString cWorkspace = m_pDir->filePath("demo.x2w");
    QByteArray cText = readFile(cWorkspace);
    // The replacement below does nothing when the text is not found, so its presence is checked
    // first.
    QVERIFY(cText.contains("sdk://demo/demo.x2p"));
    QVERIFY(writeFile(cWorkspace, cText.replace("sdk://demo/demo.x2p", "sdk://demo/gone.x2p")));
    // The kit's project is there while the workspace opens and goes before the user is asked.
    const QString cGone = cKit + "/demo/gone.x2p";
    // The file lies in the kit's folder, which other tests use too. It is removed on each way out
    // of the test; where it was never made, the removal has no effect.
    struct Removal
    {
        QString file;
        ~Removal() { QFile::remove(file); }
    } cRemoval{cGone};
    // For the question from the project tree the file has to exist while the workspace opens, so
    // that the load itself has nothing to ask.
    if (!atLoad)
        QVERIFY(QFile::copy(cKit + "/demo/demo.x2p", cGone));
    DialogAnswerer cDialogs;
    if (atLoad)
        cDialogs.file(cChosen).withText("Missing Project 'gone.x2p'");
    ProjectExplorerPlugin::openProject(cWorkspace);
    QVERIFY(cDialogs.wait());
    // A guarded pointer becomes null if the project is destroyed while it is moved to the chosen
    // file. The check after the question thus shows that the same object is still there.
    QPointer<ZelkProject> pDemo = qobject_cast<ZelkProject*>(byName("Demo"));
    QVERIFY(pDemo);
    if (!atLoad) {
        QCOMPARE(pDemo->projectFilePath().toString(), cGone);
        QVERIFY(QFile::remove(cGone));
        // Reading the project again after its file was removed puts it into the missing state from
        // which its activation asks for a file.
        QVERIFY(pDemo->loadProject());
        // The project is made the current one of the tree for the activation, and the tree is
        // cleared afterwards so that it does not go on pointing to this project.
        ProjectTree::setCurrent(pDemo->containerNode(), pDemo);
        cDialogs.file(cChosen).withText("Missing Project 'Demo'");
        pDemo->onProjectActivated(QModelIndex());
        QVERIFY(cDialogs.wait());
        ProjectTree::setCurrent(nullptr, nullptr);
        QVERIFY(pDemo);
        QTRY_VERIFY(!pDemo->isParsing());
    }
    QCOMPARE(pDemo->projectFilePath().toString(), cChosen);
    // The project keeps its name in the tree although its file is now another one.
    QCOMPARE(pDemo->containerNode()->displayName(), QStringLiteral("Demo"));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    const QStringList cEntries({"App app/app.x2p yes [name=Demo,name=Lib]", "Demo " + cStored + " no",
                                "Lib lib/lib.x2p no [name=Demo]", "Probe probe/probe.x2p no"});
    QCOMPARE(fileEntries(cWorkspace), cEntries);

    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    // The stored form has to work without the user: no answer is queued for this second opening,
    // and the chosen file must be found from the workspace file alone.
    ProjectExplorerPlugin::openProject(cWorkspace);
    QVERIFY(cDialogs.wait());
    QVERIFY(byName("Demo"));
    QCOMPARE(byName("Demo")->projectFilePath().toString(), cChosen);
    QCOMPARE(sessionDependencies(), QStringList({"App->Demo", "App->Lib", "Lib->Demo"}));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    // A second save gives the same entries, so the stored form does not drift from one load to the
    // next.
    QCOMPARE(fileEntries(cWorkspace), cEntries);
}

void TestWorkspace::dependencies_data()
{
    QTest::addColumn<QByteArray>("workspace");
    QTest::addColumn<QByteArray>("releaseOptions");
    QTest::addColumn<QStringList>("session");
    // "report" lists lines expected in General Messages, and an empty list means that no report
    // dialog comes. "saved" is the workspace file in the form fileEntries() gives.
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("saved");
    const QByteArray cHead = "<workspace>";
    // The input has no names at all: the save adds those from the project files and a default="no"
    // for b, while the dependency keeps the path form it was written in.
    QTest::newRow("by path") << cHead + "<project path=\"a/a.x2p\" default=\"yes\"><dependencies>"
                                        "<project path=\"b/b.x2p\"/></dependencies></project>"
                                        "<project path=\"b/b.x2p\"/></workspace>"
                             << QByteArray("build|deploy") << QStringList{"a->b"} << QStringList()
                             << QStringList{"a a/a.x2p yes [path=b/b.x2p]", "b b/b.x2p no"};
    // No project is called x, so the path decides and the dependency on b is made. It is saved by
    // the name of the project that was found, so the contradiction is gone from the file.
    QTest::newRow("name and path, the name unknown")
        << cHead + "<project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies>"
                   "<project name=\"x\" path=\"b/b.x2p\"/></dependencies></project>"
                   "<project name=\"b\" path=\"b/b.x2p\"/></workspace>"
        << QByteArray("build|deploy") << QStringList{"a->b"}
        << QStringList{"Project a can't have both name='x' and path='b/b.x2p' in a dependent."}
        << QStringList{"a a/a.x2p yes [name=b]", "b b/b.x2p no"};
    // Dependencies are taken in file order: a->b comes first and stands, then b->a would close the
    // circle and is left out of the session. The file still keeps it, which leaves the decision to
    // the user.
    QTest::newRow("a cycle is refused and kept")
        << cHead + "<project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies><project name=\"b\"/>"
                   "</dependencies></project><project name=\"b\" path=\"b/b.x2p\"><dependencies>"
                   "<project name=\"a\"/></dependencies></project></workspace>"
        << QByteArray("build|deploy") << QStringList{"a->b"}
        << QStringList{"Project b can't have a as a dependent as it would make the dependencies circular."}
        << QStringList{"a a/a.x2p yes [name=b]", "b b/b.x2p no [name=a]"};
    // The caller's options reach Release alone, so the message names that configuration. Unlike
    // the circular case, this dependency also disappears from the saved file.
    QTest::newRow("final deploy removes the dependency")
        << cHead + "<project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies><project name=\"b\"/>"
                   "</dependencies></project><project name=\"b\" path=\"b/b.x2p\"/></workspace>"
        << QByteArray("build|deploy|finalDeploy") << QStringList()
        << QStringList{"Project a (Release) can't have b as a dependent as a has final deploy step."}
        << QStringList{"a a/a.x2p yes", "b b/b.x2p no"};
}

// Dependencies by name or path, their checks and the report; the file as the load leaves it.
void TestWorkspace::dependencies()
{
    QFETCH(QByteArray, workspace);
    QFETCH(QByteArray, releaseOptions);
    QFETCH(QStringList, session);
    QFETCH(QStringList, report);
    QFETCH(QStringList, saved);
    DialogAnswerer cDialogs;
    // The answer is queued only where a report is expected.
    if (!report.isEmpty())
        cDialogs.accept().withText("Load Workspace Report");
    openWorkspace(workspace, {"a", "b"}, releaseOptions);
    QVERIFY(cDialogs.wait());
    QCOMPARE(sessionNames(), QStringList({"a", "b"}));
    QCOMPARE(sessionDependencies(), session);
    const QString cMessages = newMessages();
    for (const QString& cLine : report)
        QVERIFY2(cMessages.contains(cLine), qPrintable(cMessages));
    if (report.isEmpty())
        QVERIFY2(!cMessages.contains("ERROR: "), qPrintable(cMessages));
    // Saving before the comparison brings the file into the form the manager writes, so rows
    // without a report can be compared in the same way.
    WorkspaceManager::instance()->saveWorkspace();
    QCOMPARE(fileEntries(workspaceFile()), saved);
}

// A project file changed outside while the load asks a question, after the load read it, is taken as it is
// on disk when its project is made; the next save keeps the change.
void TestWorkspace::outsideEditDuringLoad()
{
    // The file for c lies in "moved", while the workspace names "c/c.x2p". That makes the load
    // stop and ask, which is the moment this test needs.
    QVERIFY(writeFile(m_pDir->filePath("moved/c.x2p"), projectText("c")));
    const QString cB = m_pDir->filePath("b/b.x2p");
    QByteArray cEdited = projectText("b");
    cEdited.replace("<file path=\"b.c\"/>", "<file path=\"b.c\"/><file path=\"edited outside.c\"/>");
    DialogAnswerer cDialogs;
    // The function runs while the dialog is open, in the middle of the load: it first changes b on
    // disk and then chooses the file for c, which lets the load go on. Since b stands before c in
    // the workspace, its file has been read by then.
    cDialogs.run([&](QWidget* in_pDialog) {
        QVERIFY(writeFile(cB, cEdited));
        auto* pFiles = qobject_cast<QFileDialog*>(in_pDialog);
        QVERIFY(pFiles);
        DialogAnswerer::selectFiles(pFiles, {m_pDir->filePath("moved/c.x2p")});
    }).withText("Missing Project 'c.x2p'");
    // openWorkspace() writes the unchanged text of b itself; the edit has to come later, from
    // inside the dialog, or it would be overwritten.
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/>"
                  "<project name=\"b\" path=\"b/b.x2p\"/><project name=\"c\" path=\"c/c.x2p\"/></workspace>",
                  {"a", "b"});
    QVERIFY(cDialogs.wait());
    auto* pB = qobject_cast<ZelkProject*>(byName("b"));
    QVERIFY(pB);
    const QString cExtra = m_pDir->filePath("b/edited outside.c");
    QVERIFY(pB->projectFile()->files().contains(cExtra));
    // A change made in the program on top of the outside one: the saved file must hold both, which
    // fails if the project still works from the text read before the edit.
    pB->projectFile()->setPathsText(QStringLiteral("inc"));
    QVERIFY(Core::DocumentManager::saveDocument(pB->projectFile()));
    const QByteArray cSaved = readFile(cB);
    QVERIFY2(cSaved.contains("edited outside.c") && cSaved.contains("path=\"inc\""), cSaved.constData());
    // No change is left to be found on disk: the file is the one saved.
    QTest::qWait(50);
    QVERIFY(!pB->projectFile()->isModified());
    QCOMPARE(readFile(cB), cSaved);
}

void TestWorkspace::renameKeepsTheProject_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("refused");
    // "c" is a free name. "taken" is the name of a file the test puts into the folder of b, so the
    // rename would have to overwrite it.
    QTest::newRow("new name") << "c" << false;
    QTest::newRow("a file of the name exists") << "taken" << true;
}

// A renamed project stays in the workspace under its new name and path, with the dependencies in both
// directions, also after another save; a refused rename leaves the project, the workspace file and the
// session as they were.
void TestWorkspace::renameKeepsTheProject()
{
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    DialogAnswerer cDialogs;
    // The chain a->b->u gives the renamed project one dependency in each direction, so both the
    // reference to it and its own reference are checked.
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies>"
                  "<project name=\"b\"/></dependencies></project><project name=\"b\" path=\"b/b.x2p\">"
                  "<dependencies><project name=\"u\"/></dependencies></project>"
                  "<project name=\"u\" path=\"u/u.x2p\"/></workspace>",
                  {"a", "b", "u"});
    QVERIFY(cDialogs.wait());
    QVERIFY(writeFile(m_pDir->filePath("b/taken.x2p"), "<project/>"));
    // Workspace and session are saved before their bytes are noted. The refused case compares byte
    // for byte, and a save that merely changed the layout would look like a change.
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QVERIFY(SessionManager::save());
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    const QByteArray cWorkspaceBefore = readFile(workspaceFile());
    const QByteArray cSessionBefore = readFile(cSession);
    auto* pB = qobject_cast<ZelkProject*>(byName("b"));
    QVERIFY(pB);
    ProjectTree::setCurrent(pB->containerNode(), pB);
    // The answer is the new name typed into the question. The refusal is told after the name has
    // been given, so its answer is queued second.
    cDialogs.text(answer).withText("New name for project <b>b</b>:");
    if (refused)
        cDialogs.accept().withText("could not be renamed to <b>taken</b>");
    pB->onRenameProjectAction();
    QVERIFY(cDialogs.wait());
    ProjectTree::setCurrent(nullptr, nullptr);
    if (refused) {
        // After a refusal nothing may have moved: names, path, dependencies and both files are
        // compared with the state noted before.
        QCOMPARE(sessionNames(), QStringList({"a", "b", "u"}));
        QCOMPARE(pB->projectFilePath().toString(), m_pDir->filePath("b/b.x2p"));
        QCOMPARE(readFile(workspaceFile()), cWorkspaceBefore);
        QCOMPARE(readFile(cSession), cSessionBefore);
        QCOMPARE(sessionDependencies(), QStringList({"a->b", "b->u"}));
        return;
    }
    // The file is renamed and its folder is not, so the project is now at "b/c.x2p". The
    // dependency of a follows the new name.
    const QStringList cSaved{"a a/a.x2p yes [name=c]", "c b/c.x2p no [name=u]", "u u/u.x2p no"};
    QCOMPARE(sessionNames(), QStringList({"a", "c", "u"}));
    QCOMPARE(sessionDependencies(), QStringList({"a->c", "c->u"}));
    QCOMPARE(fileEntries(workspaceFile()), cSaved);
    // The session file is read without another save by the test: the rename has to write it
    // itself, or the next start would look for a file that is gone.
    QVERIFY(readFile(cSession).contains(m_pDir->filePath("b/c.x2p").toUtf8()));
    QVERIFY(!readFile(cSession).contains(m_pDir->filePath("b/b.x2p").toUtf8()));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QCOMPARE(fileEntries(workspaceFile()), cSaved);
}

void TestWorkspace::keptProjectKeepsItsDependencies_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("reload");
    // The rows vary how the project fails, the form of the dependencies, and whether the mended
    // project returns with the whole workspace or is opened alone.
    QTest::newRow("its settings damaged, dependencies by name, workspace reopened") << false << "name" << true;
    QTest::newRow("a folder in its place, dependencies by path, workspace reopened") << true << "path" << true;
    QTest::newRow("its settings damaged, dependencies by name, project opened again") << false << "name" << false;
}

// A project that failed to open and that the user kept stays in the workspace with the dependencies on it and
// its own: saves write them as read, and with the project mended, reopened alone or with the workspace, they
// are the session's again and give the same build order.
void TestWorkspace::keptProjectKeepsItsDependencies()
{
    QFETCH(bool, folder);
    QFETCH(QString, form);
    QFETCH(bool, reload);
    // For "lib" this gives <project name="lib"/> in the name form and <project
    // path="lib/lib.x2p"/> in the path form, each inside its dependencies element.
    const auto dependency = [&form](const char* in_pName) {
        return QString("<dependencies><project %1=\"%2\"/></dependencies>")
            .arg(form, form == "name" ? QString(in_pName) : QString("%1/%1.x2p").arg(in_pName))
            .toUtf8();
    };
    for (const char* pName : {"app", "lib", "util"})
        QVERIFY(writeFile(m_pDir->filePath(QString("%1/%1.x2p").arg(pName)), projectText(pName)));
    const QString cLib = m_pDir->filePath("lib/lib.x2p");
    // Two ways to make the middle project fail: a folder where its file should be, or a settings
    // file beside it that cannot be parsed while the project itself is fine.
    if (folder)
        QVERIFY(QFile::remove(cLib) && QDir().mkpath(cLib + "/sub"));
    else
        QVERIFY(writeFile(cLib + ".user", "{ damaged"));
    QVERIFY(writeFile(workspaceFile(), "<workspace><project name=\"app\" path=\"app/app.x2p\" default=\"yes\">" +
                                           dependency("lib") + "</project><project name=\"lib\" path=\"lib/lib.x2p\">" +
                                           dependency("util") +
                                           "</project><project name=\"util\" path=\"util/util.x2p\"/></workspace>"));
    DialogAnswerer cDialogs;
    // "No" keeps the failed project in the workspace, and this is the answer on which everything
    // after it depends.
    cDialogs.button(QMessageBox::No).withText("Do you wish to clear bad project(s) from the workspace?");
    ProjectExplorerPlugin::openProject(workspaceFile());
    QVERIFY(cDialogs.wait());
    QCOMPARE(sessionNames(), QStringList({"app", "util"}));
    // The default moves from app to util, as the start-up project is changed next. The entries of
    // lib must be complete although lib is not open and the session knows none of its
    // dependencies.
    const QStringList cSaved{"app app/app.x2p no [" + form + '=' + (form == "name" ? "lib" : "lib/lib.x2p") + ']',
                             "lib lib/lib.x2p no [" + form + '=' + (form == "name" ? "util" : "util/util.x2p") + ']',
                             "util util/util.x2p yes"};
    // Another change saves the workspace: the start-up project.
    SessionManager::setStartupProject(byName("util"));
    // The change of the start-up project leads to a save of its own a little later, hence the
    // wait. The explicit save after it must not change the entries.
    QTRY_COMPARE_WITH_TIMEOUT(fileEntries(workspaceFile()), cSaved, TestSupport::scaledTime(5000));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QCOMPARE(fileEntries(workspaceFile()), cSaved);

    if (folder)
        QVERIFY(QDir(cLib).removeRecursively());
    else
        QVERIFY(QFile::remove(cLib + ".user"));
    // In the row with damaged settings this writes the same text again; in the row with the folder
    // it puts the project file back.
    QVERIFY(writeFile(cLib, projectText("lib")));
    if (reload) {
        WorkspaceManager::instance()->setSuppressSavePrompt(true);
        WorkspaceManager::instance()->closeAll();
        SessionManager::closeAllProjects();
        WorkspaceManager::instance()->setSuppressSavePrompt(false);
        ProjectExplorerPlugin::openProject(workspaceFile());
    } else {
        ProjectExplorerPlugin::openProject(cLib);
    }
    QVERIFY(cDialogs.wait());
    // Sorted, because a project that is opened later on its own may stand at the end of the
    // session.
    QStringList cNames = sessionNames();
    cNames.sort();
    QCOMPARE(cNames, QStringList({"app", "lib", "util"}));
    QTRY_COMPARE_WITH_TIMEOUT(sessionDependencies(), QStringList({"app->lib", "lib->util"}), TestSupport::scaledTime(5000));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QCOMPARE(fileEntries(workspaceFile()), cSaved);
    // The build order lists a project after those it depends on: util first, then lib, which needs
    // it, then app.
    QStringList cOrder;
    for (Project* pProject : SessionManager::projectOrder())
        cOrder.append(pProject->displayName());
    // This comparison keeps the order, which is what is being tested here; with a dependency lost,
    // the list could come out differently.
    QCOMPARE(cOrder, QStringList({"util", "lib", "app"}));
}

// A project that moved is asked for; its new place is written at the next save. Cancelling the question for
// the default project closes the session again and says what was not opened.
void TestWorkspace::movedProject()
{
    QVERIFY(writeFile(m_pDir->filePath("moved/b.x2p"), projectText("b")));
    DialogAnswerer cDialogs;
    // The workspace names "b/b.x2p" but the file was written to "moved", so the load asks and is
    // given the new place.
    cDialogs.file(m_pDir->filePath("moved/b.x2p")).withText("Missing Project 'b.x2p'");
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/>"
                  "<project name=\"b\" path=\"b/b.x2p\"/></workspace>",
                  {"a"});
    QVERIFY(cDialogs.wait());
    QCOMPARE(sessionNames(), QStringList({"a", "b"}));
    QCOMPARE(byName("b")->projectFilePath().toString(), m_pDir->filePath("moved/b.x2p"));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    QCOMPARE(fileEntries(workspaceFile()), QStringList({"a a/a.x2p yes", "b moved/b.x2p no"}));

    // Two dialogs follow each other: the question for the missing file is cancelled, then the
    // message about it is confirmed. They are queued in the order in which they come.
    cDialogs.reject().withText("Missing Project 'gone.x2p'");
    cDialogs.accept().withText("the project file '" + m_pDir->filePath("gone/gone.x2p") + "' was not found");
    QVERIFY(writeFile(workspaceFile(), "<workspace><project name=\"a\" path=\"gone/gone.x2p\" default=\"yes\"/>"
                                       "<project name=\"b\" path=\"moved/b.x2p\"/></workspace>"));
    ProjectExplorerPlugin::openProject(workspaceFile());
    QVERIFY(cDialogs.wait());
    // The session is empty although b exists and could have been opened: without its default
    // project the workspace does not stay open at all.
    QVERIFY(SessionManager::projects().isEmpty());
    QVERIFY(WorkspaceManager::instance()->fileName().isEmpty());
}

// Names outside ASCII are read and written as UTF-8: three load-save cycles leave the file unchanged.
void TestWorkspace::nonAsciiNameSurvivesSaves()
{
    // The name has characters that take two bytes in UTF-8 and others that take three, so reading
    // or writing it in an 8-bit character set would change it.
    const QString cName = QStringLiteral("Zähler-ß-東京");
    DialogAnswerer cDialogs;
    openWorkspace(QString("<workspace><project name=\"%1\" path=\"a/a.x2p\" default=\"yes\"/>"
                          "<project path=\"b/b.x2p\"/></workspace>").arg(cName).toUtf8(),
                  {"a", "b"});
    // The project file itself says "a". The project is found under the name given in the workspace
    // file, so that one wins.
    QVERIFY(byName(cName));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    // The first save adds what the written text lacks, such as the name of b, so its result is the
    // reference and not the text written by the test.
    const QByteArray cFirst = readFile(workspaceFile());
    QVERIFY(cFirst.contains(cName.toUtf8()));
    for (int i = 0; i < 3; ++i) {
        WorkspaceManager::instance()->closeAll();
        ProjectExplorerPlugin::openProject(workspaceFile());
        QCOMPARE(sessionNames(), QStringList({cName, "b"}));
        QVERIFY(WorkspaceManager::instance()->saveWorkspace());
        QCOMPARE(readFile(workspaceFile()), cFirst);
    }
    QCOMPARE(fileEntries(workspaceFile()), QStringList({cName + " a/a.x2p yes", "b b/b.x2p no"}));
}

// The space check comes before the open session is closed.
void TestWorkspace::spaceInPathKeepsTheSession()
{
    DialogAnswerer cDialogs;
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\"/></workspace>", {"a"});
    const QString cSpaced = m_pDir->filePath("with space/ws.x2w");
    // The copy has valid content, so the blank in the path is the one thing that can make the
    // opening fail.
    QVERIFY(writeFile(cSpaced, readFile(workspaceFile())));
    cDialogs.accept().withText("there are spaces in the file path");
    ProjectExplorerPlugin::openProject(cSpaced);
    QVERIFY(cDialogs.wait());
    QCOMPARE(sessionNames(), QStringList({"a"}));
    // The refused file must not replace the open workspace: the manager still names the first one.
    QCOMPARE(WorkspaceManager::instance()->fileName(), workspaceFile());
}

void TestWorkspace::noSettingsBesideRefusedWorkspace_data()
{
    // The workspace lies one folder below the test folder in all rows, so the path to the project
    // begins with "..".
    const QByteArray cWorkspace = "<workspace><project name=\"a\" path=\"../a/a.x2p\"/></workspace>";
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("settings");
    QTest::newRow("not XML") << "w/ws.x2w" << QByteArray("<workspace") << "is not XML at line 1" << false;
    // Well-formed XML with another root element is turned down without a question, so no answer is
    // queued for it.
    QTest::newRow("another document") << "w/ws.x2w" << QByteArray("<project/>") << QString() << false;
    QTest::newRow("blanks in the path") << "with space/ws.x2w" << cWorkspace
                                        << "there are spaces in the file path" << false;
    // The counterpart of the other rows: a workspace that opens does get its settings file, which
    // shows that the check looks in the right place.
    QTest::newRow("a workspace") << "w/ws.x2w" << cWorkspace << QString() << true;
}

// A file that did not open as a workspace gets no settings file beside it.
void TestWorkspace::noSettingsBesideRefusedWorkspace()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, question);
    QFETCH(bool, settings);
    QVERIFY(writeFile(m_pDir->filePath("a/a.x2p"), projectText("a")));
    const QString cPath = m_pDir->filePath(file);
    QVERIFY(writeFile(cPath, text));
    DialogAnswerer cDialogs;
    if (!question.isEmpty())
        cDialogs.accept().withText(question);
    ProjectExplorerPlugin::openProject(cPath);
    QVERIFY(cDialogs.wait());
    // The file is looked for right after the opening, without closing the workspace first.
    QCOMPARE(QFileInfo::exists(cPath + ".user"), settings);
}

void TestWorkspace::markupFromFilesIsText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("workspace");
    QTest::addColumn<QByteArray>("projectB");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // The markup is escaped because it has to pass through an XML attribute; parsing turns it into
    // the text of cShown, which the user has to see character by character.
    const QByteArray cMarkup = "&lt;img src=&quot;/tmp/x.png&quot;&gt;&lt;b&gt;X&lt;/b&gt;";
    const QString cShown = QStringLiteral("<img src=\"/tmp/x.png\"><b>X</b>");
    // The dependency names the markup and also a path, a contradiction that the report quotes
    // together with the name.
    QTest::newRow("dependency by name and path")
        << "ws.x2w" << "<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies><project name=\""
                      + cMarkup + "\" path=\"b/b.x2p\"/></dependencies></project><project name=\"b\" path=\"b/b.x2p\"/>"
                      "</workspace>"
        << QByteArray() << "Load Workspace Report" << "name='" + cShown + "'";
    QTest::newRow("circular dependency")
        << "ws.x2w" << "<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"><dependencies><project name=\""
                      + cMarkup + "\"/></dependencies></project><project name=\"" + cMarkup + "\" path=\"b/b.x2p\">"
                      "<dependencies><project name=\"a\"/></dependencies></project></workspace>"
        << QByteArray() << "Load Workspace Report" << "Project " + cShown + " can't have a as a dependent";
    // The replacements rename Release and turn it into a final deploy that deploys project a. The
    // second one searches for the exact text projectText() writes, options and closing quote
    // included.
    QTest::newRow("configuration name in a load message")
        << "ws.x2w" << QByteArray("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/>"
                             "<project name=\"b\" path=\"b/b.x2p\"/></workspace>")
        << projectText("b").replace("name=\"Release\"", "name=\"" + cMarkup + "\"")
               .replace("build|deploy\"><devkitConfiguration>Release", "build|finalDeploy\"><deployProject>a</deployProject>"
                                                                        "<devkitConfiguration>Release")
        << "Load Workspace Report" << "/" + cShown + "(b.x2p) has been marked as a final deploy";
    // The slash in "</i>" splits the name, so on disk this is a folder "<i>a b<" with a folder
    // "i>" inside. The message shows the path put together again, looking like markup.
    QTest::newRow("blanks in the workspace's folder")
        << "<i>a b</i>/ws.x2w" << QByteArray("<workspace><project name=\"a\" path=\"../a/a.x2p\"/></workspace>")
        << QByteArray() << "Workspace Issue" << "<i>a b</i>/ws.x2w' as there are spaces";
    // The one row that opens a project file directly, and its failure reaches the user through a
    // different dialog from the workspace rows.
    QTest::newRow("project cut short in a folder named with markup")
        << "<img src=x.png><u>p/p.x2p" << QByteArray("<project name=\"p\"") << QByteArray() << "Failed to Open Project"
        << "<img src=x.png><u>p/p.x2p' is not XML at line 1";
    // No title means that no dialog is expected. This row checks the status bar, where the
    // workspace's file name must show its tags and its "&amp;" unchanged.
    QTest::newRow("workspace named with markup")
        << "<b>w&amp;.x2w" << QByteArray("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/></workspace>")
        << QByteArray() << QString() << QString();
}

// Names and paths from files reach the user's dialogs as text, whatever markup they hold.
void TestWorkspace::markupFromFilesIsText()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, workspace);
    QFETCH(QByteArray, projectB);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Morvanth::Vrn::Debugger::DebugManager cManager;
    for (const char* pName : {"a", "b"})
        QVERIFY(writeFile(m_pDir->filePath(QString("%1/%1.x2p").arg(pName)), projectText(pName)));
    // Replaces the plain project b written above in the row that needs a special one.
    if (!projectB.isEmpty())
        QVERIFY(writeFile(m_pDir->filePath("b/b.x2p"), projectB));
    const QString cPath = m_pDir->filePath(file);
    QVERIFY(writeFile(cPath, workspace));
    QString cShown;
    DialogAnswerer cDialogs;
    // The function notes what the dialog shows before closing it; afterwards its widgets could no
    // longer be read.
    if (!title.isEmpty())
        cDialogs.run([&cShown](QWidget* in_pDialog) {
            cShown = shownText(in_pDialog);
            in_pDialog->close();
        }).withText(title);
    // A project that fails to open is returned as an error in the result, and the dialog for it
    // comes from showOpenProjectError(). The workspace dialogs come up during openProject()
    // itself.
    ProjectExplorerPlugin::showOpenProjectError(ProjectExplorerPlugin::openProject(cPath));
    QVERIFY(cDialogs.wait());
    // In the row without a dialog both strings are empty, and an empty string contains the empty
    // string, so the check passes there.
    QVERIFY2(cShown.contains(shown), qPrintable(cShown));
    if (title.isEmpty()) {
        QCOMPARE(WorkspaceManager::instance()->fileName(), cPath);
        const auto* pLabel = qobject_cast<QLabel*>(cManager.statusWidgets().value(0));
        QVERIFY(pLabel);
        // This is the version from TestSupport, which reads a label; the function of the same name
        // above reads dialogs.
        QTRY_COMPARE(TestSupport::shownText(pLabel), QFileInfo(cPath).fileName());
    }
}

void TestWorkspace::newerRevision_data()
{
    QTest::addColumn<QByteArray>("revision");
    QTest::addColumn<bool>("warned");
    // The first two rows mark the limit: 3477074 brings the warning and 3477073 does not. A
    // missing revision and one that is not a number count as not newer.
    QTest::newRow("one above") << QByteArray("lastRevision=\"3477074\"") << true;
    QTest::newRow("the same") << QByteArray("lastRevision=\"3477073\"") << false;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a number") << QByteArray("lastRevision=\"x9\"") << false;
}

void TestWorkspace::newerRevision()
{
    QFETCH(QByteArray, revision);
    QFETCH(bool, warned);
    DialogAnswerer cDialogs;
    if (warned)
        cDialogs.accept().withText("Load Workspace Report");
    // Without a revision the element reads "<workspace >", which is still valid XML.
    openWorkspace("<workspace " + revision + "><project name=\"a\" path=\"a/a.x2p\"/></workspace>", {"a"});
    QVERIFY(cDialogs.wait());
    QCOMPARE(newMessages().contains("modified in a newer version of the IDE"), warned);
}

// When the workspace's start-up project becomes none, the kit's menu commands go at once.
void TestWorkspace::noKitMenusWithoutStartupProject()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    DialogAnswerer cDialogs;
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/></workspace>", {"a"});
    QVERIFY(cDialogs.wait());
    QVERIFY(SessionManager::startupProject());
    // Puts the kit's commands into the menus. The check below confirms that there are some, as
    // otherwise their absence at the end would mean nothing.
    cManager.updateDeviceLock(g_cDemoKit, true);
    QVERIFY(!Morvanth::Vrn::Plugin::PluginManager::instance()->projectEntries().empty());
    // Left on until cleanup() clears it, so nothing is asked when the start-up project is taken
    // away.
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::setStartupProject(nullptr);
    // Checked without waiting: an entry left for even a moment could be used while no project
    // stands behind it.
    QVERIFY(Morvanth::Vrn::Plugin::PluginManager::instance()->projectEntries().empty());
}

// A loaded workspace's start-up project and its target are followed by the debug manager; closing the
// workspace rebuilds the command tabs for the engine's kit, here an unknown one: none is left.
void TestWorkspace::loadAndCloseReachTheDebugManager()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    DialogAnswerer cDialogs;
    // The default is the second project, so following the start-up project cannot be confused with
    // following the first one.
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\"/><project name=\"b\" path=\"b/b.x2p\" "
                  "default=\"yes\"/></workspace>",
                  {"a", "b"});
    QVERIFY(cDialogs.wait());
    QVERIFY(byName("b"));
    QCOMPARE(cManager.followedProject(), byName("b"));
    QCOMPARE(cManager.followedTarget(), byName("b")->activeTarget());
    Morvanth::Debugger::DebugEngine* pEngine = cManager.debugEngine();
    // Naming the demo kit builds the command tabs, which the next line confirms before they are to
    // disappear.
    pEngine->setDeviceProperty("kitURI", g_cDemoKit, false);
    QVERIFY(!cManager.coreManager()->findViews(QStringLiteral("Docks.Commands")).isEmpty());
    {
        // With its signals blocked the engine changes its kit without telling anyone, so the tabs
        // of the demo kit stay. The rebuild is thereby left to the closing of the workspace, which
        // is what is being tested.
        const QSignalBlocker cBlocker(pEngine);
        pEngine->setDeviceProperty("kitURI", "kitres://{00000000-0000-4000-8000-000000000000}", false);
    }
    QVERIFY(!cManager.coreManager()->findViews(QStringLiteral("Docks.Commands")).isEmpty());
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    // The rebuild uses the engine's kit, now an unknown one with no commands, so none of the old
    // tabs remain.
    QVERIFY(cManager.coreManager()->findViews(QStringLiteral("Docks.Commands")).isEmpty());
    QCOMPARE(cManager.followedProject(), nullptr);
}

// The root node of a project of the workspace: its actions and the workspace root.
void TestWorkspace::projectNode()
{
    DialogAnswerer cDialogs;
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\"/><project name=\"b\" path=\"b/b.x2p\"/>"
                  "</workspace>",
                  {"a", "b"});
    auto pProject = qobject_cast<ZelkProject*>(byName("a"));
    QVERIFY(pProject);
    // The root node comes with the project tree, which is built after the opening has returned.
    QTRY_VERIFY(pProject->rootProjectNode());
    auto pNode = dynamic_cast<Morvanth::Vrn::Projects::ProjectNode*>(pProject->rootProjectNode());
    QVERIFY(pNode);
    // The node gives the folder of the workspace file and not the project's own "a" folder.
    QCOMPARE(pNode->workspaceRootPath().toString(), folder());
    QVERIFY(pNode->supportsAction(AddNewFile, nullptr));
    QVERIFY(pNode->supportsAction(RemoveFile, nullptr));
    QVERIFY(!pNode->supportsAction(AddSubProject, nullptr));
    QVERIFY(!pNode->supportsAction(HideFolderActions, nullptr));
    // A file that the project does not list cannot be renamed through its node.
    QVERIFY(!pNode->canRenameFile(m_pDir->filePath("a/none.c"), m_pDir->filePath("a/new.c")));
    QStringList cNotAdded;
    // The file is added to the project's list although the test writes no such file to disk. The
    // project is modified from here on, which leads to the question at the end.
    QVERIFY(pNode->addFiles({m_pDir->filePath("a/extra.c")}, &cNotAdded));
    QVERIFY(pProject->treeFiles().contains(m_pDir->filePath("a/extra.c")));
    QVERIFY(QFile::exists(":/morvanth/images/project.png"));

    // The project is modified: closing the workspace offers to save it.
    cDialogs.accept().withText("unsaved changes");
    // The prompt is not suppressed here, so closing the workspace has to ask about the project
    // changed above.
    WorkspaceManager::instance()->closeAll();
    QVERIFY(cDialogs.wait());
}

// The snapshot taken while both projects are in; a project removed since comes back with the revert, which
// loads the workspace again a second later.
void TestWorkspace::snapshotAndRevert()
{
    DialogAnswerer cDialogs;
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/>"
                  "<project name=\"b\" path=\"b/b.x2p\"/></workspace>",
                  {"a", "b"});
    WorkspaceManager* pManager = WorkspaceManager::instance();
    // Saving first brings the file into the form the manager writes, so the snapshot can be
    // compared with it byte for byte.
    QVERIFY(pManager->saveWorkspace());
    // Opening or saving may already have left a snapshot; without this the next call could find
    // one and do nothing.
    QFile::remove(workspaceFile() + ".original");
    pManager->snapshot(false);
    const QByteArray cSnapshot = readFile(workspaceFile() + ".original");
    QCOMPARE(cSnapshot, readFile(workspaceFile()));
    // With false an existing snapshot is kept. That shows below, where the file has lost project b
    // and the snapshot still holds both.
    pManager->snapshot(false);
    QCOMPARE(readFile(workspaceFile() + ".original"), cSnapshot);

    SessionManager::removeProject(byName("b"));
    // Removing a project writes the workspace at once, without a call to save it.
    QCOMPARE(fileEntries(workspaceFile()), QStringList({"a a/a.x2p yes"}));
    pManager->snapshot(false);
    QCOMPARE(readFile(workspaceFile() + ".original"), cSnapshot);
    pManager->revert();
    // The file is restored by the time revert() returns, while the projects come back with the
    // delayed load, which is waited for.
    QCOMPARE(readFile(workspaceFile()), cSnapshot);
    QTRY_COMPARE_WITH_TIMEOUT(sessionNames(), QStringList({"a", "b"}), TestSupport::scaledTime(5000));
    QCOMPARE(pManager->fileName(), workspaceFile());

    SessionManager::removeProject(byName("b"));
    // With true the snapshot is taken again from the current file, so project b is now missing
    // there too and a revert would no longer bring it back.
    pManager->snapshot(true);
    QCOMPARE(fileEntries(workspaceFile() + ".original"), QStringList({"a a/a.x2p yes"}));
}

// A workspace that cannot be saved (a full disk) is told with the file and the reason, and stays as it was.
void TestWorkspace::failedSaveSaysWhy()
{
    DialogAnswerer cDialogs;
    openWorkspace("<workspace><project name=\"a\" path=\"a/a.x2p\" default=\"yes\"/></workspace>", {"a"});
    QCOMPARE(sessionNames(), QStringList({"a"}));
    const QByteArray cBefore = readFile(workspaceFile());
    // The expected reason is the system's own text for a file that grows too large, the error that
    // the size limit below produces.
    cDialogs.accept().withText("Unable to save the workspace '" + QDir::toNativeSeparators(workspaceFile()) + "':\n"
                               + qt_error_string(EFBIG) + '.');
    {
        // The limit applies to the whole process, so it is lifted at the end of this block, before
        // anything else has to be written.
        const TestSupport::FileSizeLimit cLimit;
        QVERIFY(!WorkspaceManager::instance()->saveWorkspace());
    }
    QVERIFY(cDialogs.wait());
    // The failed save must leave the old content in place, neither emptied nor half written.
    QCOMPARE(readFile(workspaceFile()), cBefore);
}

void TestWorkspace::badFilesReportedAndLeftAlone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // An empty dialog column means that the error comes back in the result of the opening. With a
    // title the problem is told in that dialog, and the message is looked for in General Messages.
    QTest::addColumn<QString>("dialog");
    const QByteArray cProject = projectText("p");
    const QByteArray cDeep = "<project>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</project>";
    QTest::newRow("empty project") << "p/p.x2p" << QByteArray() << "'$F' is empty." << QString();
    // The length is given because a plain literal would end at the NUL: 21 characters of
    // declaration, a line break, 9 for <project>, the NUL and 10 for </project> make 42.
    QTest::newRow("NUL byte in a project") << "p/p.x2p" << QByteArray("<?xml version=\"1.0\"?>\n<project>\0</project>", 42)
                                           << "'$F' holds a NUL byte at line 2." << QString();
    QTest::newRow("NUL after a project") << "p/p.x2p" << cProject + QByteArray("\n\0<x/>", 6)
                                         << "'$F' holds a NUL byte at line 3." << QString();
    QTest::newRow("project not UTF-8") << "p/p.x2p" << QByteArray("<?xml version=\"1.0\"?>\n\n<project name=\"\xE9t\xE9\"/>")
                                       << "'$F' is not UTF-8 text at line 3." << QString();
    // Cut 20 characters after the start of "<configurations", which is in the middle of the name
    // of its first attribute.
    QTest::newRow("project cut short") << "p/p.x2p" << cProject.left(cProject.indexOf("<configurations") + 20)
                                       << "'$F' is not XML at line 2: " << QString();
    QTest::newRow("project nested 100,000 levels") << "p/p.x2p" << cDeep << "'$F' is not XML at line 1: " << QString();
    // The content is valid; the test takes the read access away because of the words "cannot be
    // read" in the row's name.
    QTest::newRow("project that cannot be read") << "p/p.x2p" << cProject << "Cannot read '$F': " << QString();
    QTest::newRow("project that is a folder") << "p/p.x2p" << QByteArray() << "'$F' is a folder, not a file." << QString();
    QTest::newRow("workspace that is a folder") << "ws.x2w" << QByteArray() << "'$F' is a folder, not a file." << QString();
    // A workspace that is not XML is reported in a dialog and in General Messages, unlike a
    // project file, whose error comes back in the result.
    QTest::newRow("workspace cut short") << "ws.x2w" << QByteArray("<workspace>\n<project path=\"p/p.x2p\" default=\"yes\"")
                                         << "ERROR: '$F' is not XML at line 2: " << "Load Workspace";
    QTest::newRow("workspace reported with errors")
        << "ws.x2w"
        << QByteArray("<workspace><project name=\"p\" path=\"p/p.x2p\" default=\"yes\"><dependencies>"
                      "<project name=\"x\" path=\"q/q.x2p\"/></dependencies></project>"
                      "<project name=\"q\" path=\"q/q.x2p\"/></workspace>")
        << "Project p can't have both name='x' and path='q/q.x2p' in a dependent." << "Load Workspace Report";
    // Shared by the rows below; both projects are good, so what is reported is caused by the
    // aliases or the configuration.
    const QByteArray cProjects = "<project name=\"p\" path=\"p/p.x2p\" default=\"yes\"/><project name=\"q\" path=\"q/q.x2p\"/>";
    // The file self.xml includes itself and is written by the test in each row. The message shows
    // that the second visit is noticed instead of being followed without end.
    QTest::newRow("workspace whose alias include includes itself")
        << "ws.x2w" << "<workspace><aliases><include src=\"self.xml\"/></aliases>" + cProjects + "</workspace>"
        << "ws: <include> is recursive.  Already processing '" << "Load Workspace Report";
    // noroot.xml is well-formed, but its top element is <aliases> where an included file needs
    // <root>.
    QTest::newRow("workspace including a file without a root element")
        << "ws.x2w" << "<workspace><aliases><include src=\"noroot.xml\"/></aliases>" + cProjects + "</workspace>"
        << "ws: <root> could not be found as top element in '" << "Load Workspace Report";
    QTest::newRow("workspace with an alias location that cannot be resolved")
        << "ws.x2w" << "<workspace><aliases><alias name=\"lost\">nowhere://x</alias></aliases>" + cProjects + "</workspace>"
        << "ws: The path 'nowhere://x' in alias 'lost' cannot be resolved to a location." << "Load Workspace Report";
    QTest::newRow("workspace with an alias without a name")
        << "ws.x2w" << "<workspace><aliases><alias>x</alias></aliases>" + cProjects + "</workspace>"
        << "Loading Workspace: '$F'" << "Alias Table Issues";
    QTest::newRow("workspace with an alias without content")
        << "ws.x2w" << "<workspace><aliases><alias name=\"a\"/></aliases>" + cProjects + "</workspace>"
        << "Loading Workspace: '$F'" << "Alias Table Issues";
    // The workspace text is good here; the test changes the project p because of the row's name.
    QTest::newRow("workspace whose project names an undefined base configuration")
        << "ws.x2w" << QByteArray("<workspace>") + cProjects + "</workspace>"
        << "p.x2p: 'Simulated Demo Kit/Nosuch' is not a defined base configuration." << "Load Workspace Report";
}

// A project file that cannot be read opens nothing: its problem is told, no project enters the tree or the
// recent projects. A workspace that did not load cleanly is reported and not written, nor any file beside it.
void TestWorkspace::badFilesReportedAndLeftAlone()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(QString, dialog);
    const QString cPath = m_pDir->filePath(file);
    // These files are written in all rows, needed or not, so the comparison of the folder covers
    // them too.
    QVERIFY(writeFile(m_pDir->filePath("q/q.x2p"), projectText("q")));
    QVERIFY(writeFile(m_pDir->filePath("self.xml"), "<root><aliases><include src=\"self.xml\"/></aliases></root>"));
    QVERIFY(writeFile(m_pDir->filePath("noroot.xml"), "<aliases><alias name=\"b\">b</alias></aliases>"));
    if (file.endsWith(".x2w"))
        QVERIFY(writeFile(m_pDir->filePath("p/p.x2p"), projectText("p")));
    // The names of some rows steer the test: the words looked for here, "is a folder" and "cannot
    // be read" select a special preparation, so renaming such a row changes what it tests.
    if (QByteArray(QTest::currentDataTag()).contains("undefined base configuration"))
        QVERIFY(writeFile(m_pDir->filePath("p/p.x2p"),
                          projectText("p").replace("<devkitConfiguration>Debug", "<devkitConfiguration>Nosuch")));
    if (QByteArray(QTest::currentDataTag()).contains("is a folder"))
        QVERIFY(QDir().mkpath(cPath + "/sub"));
    else
        QVERIFY(writeFile(cPath, text));
    // Taken before the access rights are removed, since it reads the bytes of all files.
    const QMap<QString, QByteArray> cBefore = folderContent(folder());
    const bool bUnreadable = QByteArray(QTest::currentDataTag()).contains("cannot be read");
    if (bUnreadable) {
        QVERIFY(QFile::setPermissions(cPath, {}));
        if (QFile(cPath).open(QIODevice::ReadOnly))
            QSKIP("this user reads files of any mode");
    }
    // Noted before the opening, because the list already holds files from earlier tests.
    const auto cRecent = ProjectExplorerPlugin::recentProjects();
    message.replace("$F", QDir::toNativeSeparators(cPath));

    DialogAnswerer cDialogs;
    if (!dialog.isEmpty())
        cDialogs.accept().withText(dialog);
    const OpenProjectResult cResult = ProjectExplorerPlugin::openProject(cPath);
    QVERIFY(cDialogs.wait());
    if (dialog.isEmpty()) {
        // The text is compared in part: where a message ends with a colon, what follows comes from
        // the parser or the system.
        QVERIFY2(cResult.errorMessage().contains(message), qPrintable(cResult.errorMessage()));
        QVERIFY(SessionManager::projects().isEmpty());
        QCOMPARE(ProjectExplorerPlugin::recentProjects(), cRecent);
    } else {
        QVERIFY2(newMessages().contains(message), qPrintable(newMessages()));
    }
    // Settings and workspaces may be saved with a delay; the pause gives such a write the time to
    // happen and be noticed.
    QTest::qWait(700);
    // The file must be readable again before the folder is read a second time, or its content
    // would differ from the first reading.
    if (bUnreadable)
        QVERIFY(QFile::setPermissions(cPath, QFile::ReadOwner | QFile::WriteOwner));
    const QMap<QString, QByteArray> cAfter = folderContent(folder());
    // The names are compared first, joined into one string, so that a failure prints which file
    // was added or lost. The comparison of the whole maps then covers the content.
    QCOMPARE(cAfter.keys().join(QLatin1Char(' ')), cBefore.keys().join(QLatin1Char(' ')));
    QCOMPARE(cAfter, cBefore);
}

// A project whose kit is not installed is reported with the kit it names, and, not loaded cleanly, gets no host
// settings file beside it when it closes.
void TestWorkspace::missingKitIsNamed()
{
    const QByteArray cKit = "kitres://{0000abcd-0000-4000-8000-000000000000}";
    // The kit's id appears several times in a project, as the default and in both configurations,
    // and the replacement changes all of them. With one left, the project would still name an
    // installed kit.
    QVERIFY(writeFile(m_pDir->filePath("app/app.x2p"), projectText("app").replace(g_cDemoKit, cKit)));
    QVERIFY(writeFile(workspaceFile(), "<workspace><project name=\"app\" path=\"app/app.x2p\" default=\"yes\"/></workspace>"));
    QString cShown;
    DialogAnswerer cDialogs;
    // No kit is chosen for it.
    cDialogs.reject().withText("Missing Information In app.x2p Project");
    cDialogs.run([&cShown](QWidget* in_pDialog) {
        cShown = shownText(in_pDialog);
        in_pDialog->close();
    }).withText("Missing SDK(s)");
    ProjectExplorerPlugin::openProject(workspaceFile());
    QVERIFY(cDialogs.wait());
    QVERIFY2(cShown.contains("no associated SDK installed:") && cShown.contains("app (kit " + cKit + ")"),
             qPrintable(cShown));
    // The project stays in the session although it has no kit, so the user can still see it and
    // give it one later.
    QCOMPARE(sessionNames(), QStringList({"app"}));
    QVERIFY(SessionManager::save());
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    // The counterpart to loneProjectOpensAlone(), where closing App does leave such a file. Here
    // it would record settings of a project that was never fully loaded.
    QVERIFY(!QFileInfo::exists(m_pDir->filePath("app/app.x2p.user")));
}

void TestWorkspace::fileListsOfEveryProject_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QByteArray>("entries");
    // "<kind>: path, path" per list; $P stands for the project's folder, $W for the workspace's.
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("aliases of the workspace and of the project")
        << QByteArray("<aliases><alias name=\"shared\">common</alias></aliases>")
        << QByteArray("<aliases><alias name=\"own\">src</alias></aliases><file path=\"own://main.c\"/>"
                      "<file path=\"shared://util.c\"/><file path=\"../x/../$N/local.c\"/>")
        << QStringList{"files: $P/src/main.c, $W/common/util.c, $P/local.c", "network"};
    // For a file listed twice the last entry decides: c.c is first ignored and then listed, so it
    // counts as a file, while d.c goes the other way and ends up ignored. The repeated a.c appears
    // once, b.c is hidden, and "inc;more" gives two paths.
    QTest::newRow("folders, hidden, ignored and repeated entries")
        << QByteArray()
        << QByteArray("<folder path=\"inc;more\"><file path=\"a.c\"/><file path=\"a.c\"/>"
                      "<folder><file path=\"b.c\" visible=\"no\"/></folder></folder><file path=\"c.c\" ignore=\"yes\"/>"
                      "<file path=\"c.c\"/><file path=\"d.c\"/><file path=\"d.c\" ignore=\"yes\"/>")
        << QStringList{"files: $P/a.c, $P/c.c", "ignored: $P/d.c", "hidden: b.c", "paths: $P/inc, $P/more"};
    // Whether a pattern counts as plain or recursive depends on its subfolders attribute alone.
    QTest::newRow("patterns")
        << QByteArray()
        << QByteArray("<files path=\"src/*.c\"/><files path=\"lib/*.h\" subfolders=\"yes\"/>")
        << QStringList{"patterns: $P/src/*.c", "recursive: $P/lib/*.h"};
}

// Each project of a workspace gets the file lists of its own file, read with its own aliases.
void TestWorkspace::fileListsOfEveryProject()
{
    QFETCH(QByteArray, aliases);
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, lists);
    const QStringList cNames{"a", "b", "c", "d"};
    QByteArray cWorkspace = "<workspace>" + aliases;
    for (const QString& cName : cNames) {
        QByteArray cText = projectText(cName);
        // The same entries go into each project, with its own name filled in. The copy is needed
        // because replace() changes the array it is called on, and the next project needs the
        // placeholder again.
        cText.replace("<file path=\"" + cName.toUtf8() + ".c\"/>", QByteArray(entries).replace("$N", cName.toUtf8()));
        QVERIFY(writeFile(m_pDir->filePath(cName + '/' + cName + ".x2p"), cText));
        cWorkspace += "<project name=\"" + cName.toUtf8() + "\" path=\"" + cName.toUtf8() + '/' + cName.toUtf8() +
                      ".x2p\"/>";
    }
    QVERIFY(writeFile(workspaceFile(), cWorkspace + "</workspace>"));
    DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(workspaceFile());
    // Four projects are used so that lists or aliases carried over from one project to the next
    // would show up as wrong paths.
    QCOMPARE(sessionNames(), cNames);
    for (const QString& cName : cNames) {
        const auto* pFile = Morvanth::Vrn::Projects::ProjectFile::ofProject(byName(cName));
        QVERIFY(pFile);
        QStringList cActual;
        // Empty lists are left out, so a row names just the kinds it expects, and a kind that
        // appears unexpectedly makes the comparison fail. The order of the calls below must match
        // the order used in the rows.
        const auto add = [&cActual](const char* in_pKind, const QStringList& in_cPaths) {
            if (!in_cPaths.isEmpty())
                cActual.append(QString::fromLatin1(in_pKind) + ": " + in_cPaths.join(", "));
        };
        add("files", pFile->files());
        add("ignored", pFile->ignoredFiles());
        add("hidden", pFile->hiddenFiles());
        add("paths", pFile->paths());
        add("patterns", pFile->filePatterns());
        add("recursive", pFile->recursivePatterns());
        if (pFile->hasNetworkFiles())
            cActual.append("network");
        QStringList cExpected = lists;
        // The placeholders are filled in for each project in turn, on a copy, because the folder
        // behind $P differs from project to project.
        cExpected.replaceInStrings("$P", m_pDir->filePath(cName)).replaceInStrings("$W", folder());
        QCOMPARE(cActual, cExpected);
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it. Without that line the meta-object, through which Qt Test finds the
// slots, would be undefined at link time.
HOST_GUI_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
