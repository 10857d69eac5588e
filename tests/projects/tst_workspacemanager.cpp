#include "vrn/projects/WorkspaceManager.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "InstalledKits.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "projectexplorer/SessionManager.h"
#include "utils/FileSystemWatcher.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include <tinyxml2.h>

using Morvanth::Vrn::Projects::WorkspaceManager;
using ProjectExplorer::Project;
using ProjectExplorer::SessionManager;
using TestSupport::DialogAnswerer;

namespace {

// The projects of a workspace file: "name" with "*" for the default project and the names it depends on in
// brackets, sorted.
QString projectsInFile(const QString& in_cPath)
{
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(in_cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return QStringLiteral("unreadable");
    QStringList cProjects;
    const tinyxml2::XMLElement* pWorkspace = cDocument.RootElement();
    for (auto pProject = pWorkspace->FirstChildElement("project"); pProject;
         pProject = pProject->NextSiblingElement("project")) {
        QString cText = QString::fromUtf8(pProject->Attribute("name"));
        if (pProject->Attribute("default", "yes"))
            cText += '*';
        QStringList cDependencies;
        if (auto pDependencies = pProject->FirstChildElement("dependencies"))
            for (auto pDependency = pDependencies->FirstChildElement("project"); pDependency;
                 pDependency = pDependency->NextSiblingElement("project"))
                cDependencies.append(QString::fromUtf8(pDependency->Attribute("name")));
        if (!cDependencies.isEmpty())
            cText += '(' + cDependencies.join(',') + ')';
        cProjects.append(cText);
    }
    cProjects.sort();
    return cProjects.join(' ');
}

void touch(const QString& in_cPath, int in_nSeconds)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::Append));
    cFile.write(" ");
    // Written out first: a write left in the buffer would land at close, stamping the present time over the
    // time set here (the time of the workspace's own save when both fall in one clock tick).
    QVERIFY(cFile.flush());
    QVERIFY(cFile.setFileTime(QDateTime::currentDateTime().addSecs(in_nSeconds), QFileDevice::FileModificationTime));
}

} // namespace

// The workspace manager following the host's session, with projects of the tests' own type. A test opens a
// workspace as a load leaves it: path, aliases, projects table, projects in the session, the file watched.
class TestWorkspaceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void closingAllAnnouncedTogether();
    void removingOneAtATime();
    void outsideChangeWhileTheQuestionIsOpen();
    void startupProject_data();
    void startupProject();
    void chooseKit();
    void sessionKits();
    void workspaceRoot_data();
    void workspaceRoot();
    void rootFromMarkerWhileLoading();

private:
    QList<Project*> openWorkspace(const QStringList& in_cProjects, const QStringList& in_cSources = {"main.c"});
    QString workspaceFile() const { return m_pDir->filePath("ws/all.x2w"); }
    // The action that menus show for the command.
    QAction* saveAction() const { return Core::ActionManager::command("Zelk.ProjectExplorer.SaveProject")->action(); }

    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    QTemporaryDir m_cKitDir;
    std::unique_ptr<QTemporaryDir> m_pDir;
    WorkspaceManager* m_pManager = nullptr;
};

void TestWorkspaceManager::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    InstalledKits::install(m_cKitDir);
    Core::ActionManager::registerAction(new QAction(this), "Zelk.ProjectExplorer.SaveProject");
    m_pManager = WorkspaceManager::instance();
}

void TestWorkspaceManager::cleanupTestCase()
{
    InstalledKits::uninstall();
}

void TestWorkspaceManager::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void TestWorkspaceManager::cleanup()
{
    m_pManager->closeAll();
    SessionManager::closeAllProjects();
    m_pManager->m_bCancelled = false;
    m_pManager->m_bLoading = false;
    m_pManager->m_cDefaultProject.clear();
    m_pManager->m_cKits.clear();
    m_pDir.reset();
}

// Projects at paths relative to the temporary folder, each listing the sources; the first is the default
// and start-up project. The workspace file is written by the manager.
QList<Project*> TestWorkspaceManager::openWorkspace(const QStringList& in_cProjects, const QStringList& in_cSources)
{
    QDir().mkpath(m_pDir->filePath("ws"));
    TestSupport::writeBytes(workspaceFile(), "<workspace/>");
    WorkspaceManager& cManager = *m_pManager;
    cManager.fileName() = workspaceFile();
    QString cErrors;
    cManager.m_cAliases.load(workspaceFile(), cErrors);
    cManager.m_bLoading = true;
    QList<Project*> cProjects;
    for (const QString& cRelative : in_cProjects) {
        const QString cPath = m_pDir->filePath(cRelative);
        QDir().mkpath(QFileInfo(cPath).absolutePath());
        TestProjects::writeTestProject(cPath, in_cSources);
        auto pProject = new TestProjects::TestProject(Utils::FileName::fromString(cPath));
        SessionManager::addProject(pProject);
        cManager.m_cProjects.insert(pProject->displayName(),
                                    {cManager.m_cAliases.aliasPath(cPath, true), cPath, false, true});
        cProjects.append(pProject);
    }
    cManager.m_cDefaultProject = cProjects.first()->projectFilePath().toString();
    cManager.m_bLoading = false;
    cManager.m_bInactive = false;
    cManager.m_pWatcher->addFile(workspaceFile(), Utils::FileSystemWatcher::WatchModifiedDate);
    SessionManager::setStartupProject(cProjects.first());
    [&] { QVERIFY(cManager.saveWorkspace()); }();
    return cProjects;
}

// Announced together, the removals save nothing; the workspace closes after the last one.
void TestWorkspaceManager::closingAllAnnouncedTogether()
{
    DialogAnswerer cDialogs;
    openWorkspace({"ws/alpha/alpha.tproj", "ws/beta/beta.tproj", "ws/gamma/gamma.tproj"});
    QCOMPARE(projectsInFile(workspaceFile()), QStringLiteral("alpha* beta gamma"));
    QCOMPARE(m_pManager->m_cWatchedProjects.size(), 3);
    const QByteArray cBefore = TestSupport::readBytes(workspaceFile());

    SessionManager::closeAllProjects();
    QCOMPARE(TestSupport::readBytes(workspaceFile()), cBefore);
    QVERIFY(m_pManager->fileName().isEmpty());
    QVERIFY(m_pManager->m_cProjects.isEmpty());
    QVERIFY(m_pManager->m_cWatchedProjects.isEmpty());
    QVERIFY(m_pManager->m_pWatcher->files().isEmpty());
    QVERIFY(m_pManager->m_bInactive);
    QVERIFY(!saveAction()->isEnabled());
}

// Each removal while others stay saves the file without the project; the last one saves nothing, disables
// the save action and closes the workspace.
void TestWorkspaceManager::removingOneAtATime()
{
    DialogAnswerer cDialogs;
    const QList<Project*> cProjects =
        openWorkspace({"ws/alpha/alpha.tproj", "ws/beta/beta.tproj", "ws/gamma/gamma.tproj"});
    QVERIFY(SessionManager::addDependency(cProjects[0], cProjects[2]));
    QCOMPARE(projectsInFile(workspaceFile()), QStringLiteral("alpha*(gamma) beta gamma"));

    SessionManager::removeProject(cProjects[1]);
    QCOMPARE(projectsInFile(workspaceFile()), QStringLiteral("alpha*(gamma) gamma"));
    QVERIFY(saveAction()->isEnabled());
    QVERIFY(!m_pManager->m_cWatchedProjects.contains(m_pDir->filePath("ws/beta/beta.tproj")));
    QVERIFY(QFile::exists(workspaceFile() + ".bak"));
    QVERIFY(QFile::exists(workspaceFile() + ".original"));

    SessionManager::removeProject(cProjects[2]);
    QCOMPARE(projectsInFile(workspaceFile()), QStringLiteral("alpha*"));
    QVERIFY(saveAction()->isEnabled());

    SessionManager::removeProject(cProjects[0]);
    QCOMPARE(projectsInFile(workspaceFile()), QStringLiteral("alpha*"));
    QVERIFY(!saveAction()->isEnabled());
    QVERIFY(m_pManager->fileName().isEmpty());
    QVERIFY(m_pManager->m_pWatcher->files().isEmpty());
}

// A second change while the reload question is open asks nothing; No leaves the session and the watch.
void TestWorkspaceManager::outsideChangeWhileTheQuestionIsOpen()
{
    openWorkspace({"ws/alpha/alpha.tproj", "ws/beta/beta.tproj"});
    DialogAnswerer cDialogs(20000); // file notifications come late on a loaded machine
    int nChangesSeen = 0;
    cDialogs.run([&](QWidget* in_pDialog) {
        QSignalSpy cChanged(m_pManager->m_pWatcher, &Utils::FileSystemWatcher::fileChanged);
        touch(workspaceFile(), 20);
        QVERIFY(cChanged.wait(TestSupport::scaledTime(20000)));
        nChangesSeen = cChanged.count();
        static_cast<QMessageBox*>(in_pDialog)->button(QMessageBox::No)->click();
    }).withText("The workspace has been changed.");
    touch(workspaceFile(), 10);
    QVERIFY(cDialogs.wait());
    QCOMPARE(nChangesSeen, 1);
    QCOMPARE(cDialogs.seen().size(), 1);
    QCOMPARE(cDialogs.seen().first().title, QStringLiteral("Reload Workspace"));
    QCOMPARE(SessionManager::projects().size(), 2);
    QCOMPARE(m_pManager->fileName(), workspaceFile());

    // The question comes again for the next change; changes of project files ask nothing.
    cDialogs.button(QMessageBox::No);
    touch(m_pDir->filePath("ws/beta/beta.tproj"), 30);
    touch(workspaceFile(), 40);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 2);
    QVERIFY(m_pManager->m_pWatcher->watchesFile(workspaceFile()));
}

void TestWorkspaceManager::startupProject_data()
{
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<bool>("open");
    QTest::newRow("another project of the workspace") << "beta" << "alpha beta*" << true;
    QTest::newRow("a workspace file") << "extra.x2w" << "alpha* beta" << true;
    QTest::newRow("none") << "" << "alpha* beta" << false;
}

void TestWorkspaceManager::startupProject()
{
    QFETCH(QString, startup);
    QFETCH(QString, inFile);
    QFETCH(bool, open);
    DialogAnswerer cDialogs;
    const QList<Project*> cProjects = openWorkspace({"ws/alpha/alpha.tproj", "ws/beta/beta.tproj"});
    Project* pStartup = startup.isEmpty() ? nullptr : cProjects.value(1);
    if (startup.endsWith(".x2w")) {
        const QString cPath = TestProjects::writeTestProject(m_pDir->filePath("ws/extra.x2w"), {"main.c"});
        pStartup = new TestProjects::TestProject(Utils::FileName::fromString(cPath));
        SessionManager::addProject(pStartup);
    }
    SessionManager::setStartupProject(pStartup);
    QCOMPARE(projectsInFile(workspaceFile()), inFile);
    QCOMPARE(!m_pManager->fileName().isEmpty(), open);
    QCOMPARE(SessionManager::hasProjects(), open);
}

// The Part's sequence: a first choice among all kits, answers from the table, the warning for a recorded
// kit that is gone, a group without kits, and a cancel that ends every later choice of the load.
void TestWorkspaceManager::chooseKit()
{
    using InstalledKits::g_cFamily;
    DialogAnswerer cDialogs;
    WorkspaceManager& cManager = *m_pManager;
    std::string cKit;
    bool bSave = true;
    QStringList cListed;
    cDialogs.run([&](QWidget* in_pDialog) {
        auto pList = in_pDialog->findChild<QListWidget*>("listWidget");
        for (int i = 0; i < pList->count(); ++i)
            cListed.append(pList->item(i)->data(Qt::UserRole).toString());
        QVERIFY(!in_pDialog->findChild<QLabel*>("label_groupUUID_note")->isHidden());
        pList->setCurrentRow(cListed.indexOf("kitres://{other}"));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    QVERIFY(cManager.chooseKit("app", "", cKit, bSave));
    QVERIFY(cDialogs.wait());
    cListed.sort();
    QCOMPARE(cListed, QStringList({"kitres://{a64}", "kitres://{old32}", "kitres://{other}"}));
    QCOMPARE(cKit, std::string("kitres://{other}"));
    QVERIFY(!bSave);
    QCOMPARE(cManager.sessionKits(), QStringList{"kitres://{other}"});

    // Answered from the table: the group in any case, an empty group taking the table's first group.
    for (const char* pGroup : {"KITRES://{OTHER}", ""}) {
        cKit.clear();
        QVERIFY(cManager.chooseKit("app", pGroup, cKit, bSave));
        QCOMPARE(cKit, std::string("kitres://{other}"));
    }

    cManager.m_cKits[g_cFamily] = "kitres://{gone}";
    cDialogs.run([&](QWidget* in_pDialog) {
        QCOMPARE(in_pDialog->windowTitle(), QStringLiteral("Missing Information In lib Project"));
        QVERIFY(!in_pDialog->findChild<QLabel*>("label_replaceDevkit_note")->isHidden());
        in_pDialog->findChild<QCheckBox*>("checkBox_save")->setChecked(true);
        auto pList = in_pDialog->findChild<QListWidget*>("listWidget");
        pList->setCurrentItem(pList->findItems("Alpha 32 old", Qt::MatchExactly).value(0));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    QVERIFY(cManager.chooseKit("lib", g_cFamily, cKit, bSave));
    QVERIFY(cDialogs.wait());
    QCOMPARE(cKit, std::string("kitres://{old32}"));
    QVERIFY(bSave);
    QCOMPARE(cManager.m_cKits[g_cFamily], std::string("kitres://{old32}"));

    cKit = "unchanged";
    QVERIFY(cManager.chooseKit("none", "kitres://{nokits}", cKit, bSave));
    QCOMPARE(cKit, std::string("unchanged"));

    cManager.m_cKits.erase(g_cFamily);
    cDialogs.reject();
    QVERIFY(!cManager.chooseKit("lib", g_cFamily, cKit, bSave));
    QVERIFY(cDialogs.wait());
    QVERIFY(!cManager.chooseKit("app", "kitres://{other}", cKit, bSave));
    QCOMPARE(cDialogs.seen().size(), 3);
}

// Installed kits only, keyed by their group, in the case given; a later kit of a group wins.
void TestWorkspaceManager::sessionKits()
{
    WorkspaceManager& cManager = *m_pManager;
    cManager.setSessionKits({"KITRES://{A64}", "kitres://{gone}", "kitres://{other}"});
    QCOMPARE(cManager.m_cSessionKits, (WorkspaceManager::KitTable{{InstalledKits::g_cFamily, "KITRES://{A64}"},
                                                                  {InstalledKits::g_cOther, "kitres://{other}"}}));
    cManager.setSessionKits({"KITRES://{A64}", "kitres://{old32}"});
    QCOMPARE(cManager.m_cSessionKits, (WorkspaceManager::KitTable{{InstalledKits::g_cFamily, "kitres://{old32}"}}));
}

void TestWorkspaceManager::workspaceRoot_data()
{
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("root");
    const QStringList cMain{"main.c"};
    QTest::newRow("sibling folders") << QStringList{"ws/a/a.tproj", "ws/b/b.tproj"} << cMain << "ws";
    QTest::newRow("a folder that is a parent of the root")
        << QStringList{"ws/a/deep/d.tproj", "ws/a/a.tproj"} << cMain << "ws/a";
    QTest::newRow("names with a common beginning") << QStringList{"ws/ab/x.tproj", "ws/abc/y.tproj"} << cMain << "ws";
    QTest::newRow("sources below the project") << QStringList{"ws/a/a.tproj"} << QStringList{"src/x/m.c", "inc/h.h"}
                                               << "ws/a";
    QTest::newRow("a source above the project") << QStringList{"ws/a/a.tproj"} << QStringList{"../lib/l.c"} << "ws";
    QTest::newRow("wildcard folders skipped") << QStringList{"ws/a/a.tproj"} << QStringList{"../*/l.c"} << "ws/a";
}

// The folder that leads every project folder and source folder; cached until the workspace closes.
void TestWorkspaceManager::workspaceRoot()
{
    QFETCH(QStringList, projects);
    QFETCH(QStringList, sources);
    QFETCH(QString, root);
    DialogAnswerer cDialogs;
    openWorkspace(projects, sources);
    QCOMPARE(m_pManager->workspaceRoot(), QDir::cleanPath(m_pDir->filePath(root)));
    QVERIFY(!m_pManager->m_cAliases.hasWorkspaceRoot());
    m_pManager->closeAll();
    QVERIFY(m_pManager->workspaceRoot().isEmpty());
}

// Empty while loading, unless a marker names the root.
void TestWorkspaceManager::rootFromMarkerWhileLoading()
{
    DialogAnswerer cDialogs;
    WorkspaceManager& cManager = *m_pManager;
    openWorkspace({"ws/a/a.tproj"});
    cManager.m_cRoot.clear();
    cManager.m_bLoading = true;
    QVERIFY(cManager.workspaceRoot().isEmpty());

    TestSupport::writeBytes(m_pDir->filePath("ws/all.wsroot"), "<aliases><alias name=\"wsroot\">..</alias></aliases>");
    QString cErrors;
    cManager.m_cAliases.clear();
    QVERIFY(cManager.m_cAliases.load(workspaceFile(), cErrors));
    QCOMPARE(cManager.workspaceRoot(), m_pDir->path());
    cManager.m_bLoading = false;
}

HOST_GUI_TEST_MAIN(TestWorkspaceManager)
#include "tst_workspacemanager.moc"
