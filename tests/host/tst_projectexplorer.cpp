/*
 * Exercises the project explorer through its static managers, with a test project type in place of
 * a real build system. Each test runs between init, which removes stored state and then builds the
 * project type and the explorer fixture, and cleanup, which closes the projects before it takes
 * both down. The tests write small files into a temporary folder, open them through
 * ProjectExplorerPlugin and then look at the session, targets, kits, views or the saved session
 * file. The managers are shared by the whole program, so the tests count on starting without open
 * projects. Several tests feed signals by hand or restart the module to reach states that a user
 * would cause.
 */
#include "HostTestMain.h"
#include "TestProjectType.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/IOutputParser.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitInformation.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/ProjectTreeWidget.h"
#include "projectexplorer/ProjectWindow.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/TaskHub.h"
#include "projectexplorer/TaskWindow.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "projectexplorer/ToolChainManager.h"

#include "coreplugin/ICore.h"
#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/CoreConstants.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "texteditor/PlainTextEditorFactory.h"

#include "cpptools/CppModelManager.h"
#include "cpptools/CppToolsPlugin.h"

#include "extensionsystem/PluginManager.h"
#include "utils/PersistentSettings.h"
#include "coreplugin/NavigationWidget.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItem>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

using namespace ProjectExplorer;
using TestProjects::ExplorerFixture;
using TestProjects::TestProject;

namespace {

// The raw pointer is taken before the move, which leaves pKit empty. The result is null when the
// manager refuses the kit; otherwise the kit has been handed over, so callers may deregister it
// but must not delete it.
Kit* registerKit(const QString& in_cName)
{
    auto pKit = std::make_unique<Kit>();
    pKit->setUnexpandedDisplayName(in_cName);
    Kit* pResult = pKit.get();
    return KitManager::registerKit(std::move(pKit)) ? pResult : nullptr;
}

// Keeps the order of the list, so comparing the result checks the order of the configurations as
// well as their names.
QStringList names(const QList<BuildConfiguration*>& in_cList)
{
    QStringList cNames;
    for (const BuildConfiguration* pConfiguration : in_cList)
        cNames.append(pConfiguration->displayName());
    return cNames;
}

} // namespace

// The project explorer module with the tests' project type: opening projects, targets and their
// configurations, the session's projects, signals, dependencies and persistence, and the project tree.
class TestProjectExplorer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openProject_data();
    void openProject();
    void recentProjectsListTheLastOpenedFirst_data();
    void recentProjectsListTheLastOpenedFirst();
    void createTargetUsesTheFactorySetups();
    void createTargetLeavesDeployToTheProject();
    void sessionSignalOrder();
    void dependencies();
    void projectClosedWhileOpening_data();
    void projectClosedWhileOpening();
    void cascadingActiveConfigurations_data();
    void cascadingActiveConfigurations();
    void sessionKitsAndToolChainsSurviveARestart();
    void sessionFileFollowsTheSession();
    void sessionRestoresItsEditors();
    void sessionDependenciesFromTheFile();
    void fileOpensAtItsStart();
    void projectOpenedOnTheHomePageShowsInEdit();
    void kitToolChainFollowsChanges();
    void kitDeviceTypeFollowsChanges();
    void nestedNodes();
    void projectTreeViewAndPanels();
    void projectsModeFollowsAProjectThatLoadsLater();
    void outputParserChainFillsTheIssuesPane();
    void issueOpensItsFileAtItsLine_data();
    void issueOpensItsFileAtItsLine();
    void codeModelKeepsProjectInfo();

private:
    QString projectFile(const QString& in_cName, const QStringList& in_cSources = {"main.c"});

    // Replaced by the next init and not reset in cleanup, so the files on disk outlast the
    // explorer and the project type that work with them.
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<ExplorerFixture> m_pExplorer;
};

// Every test starts with an empty configuration folder and a folder of its own for its projects.
void TestProjectExplorer::init()
{
    // The module loads its session, kits and tool chains when it starts, as the restart test
    // shows. Leftovers of an earlier test must therefore go before ExplorerFixture is made at the
    // end of this method.
    const QDir cConfig(Core::ICore::userResourcePath());
    for (const QString& cFile : cConfig.entryList({"*.json", "*.qws"}, QDir::Files))
        QVERIFY(QFile::remove(cConfig.filePath(cFile)));
    Core::ICore::settings()->remove(QStringLiteral("ProjectExplorer"));
    m_pFolder = std::make_unique<QTemporaryDir>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_pExplorer = std::make_unique<ExplorerFixture>();
}

void TestProjectExplorer::cleanup()
{
    // The projects are closed while the explorer and their project type still exist; those two
    // then go in the reverse of the order in which init made them.
    SessionManager::closeAllProjects();
    m_pExplorer.reset();
    m_pType.reset();
}

// Places the file in the test's own folder and returns the path that tests later compare with
// projectFilePath(). Tests also call writeTestProject directly to make source files, where the
// list gives the lines of the file.
QString TestProjectExplorer::projectFile(const QString& in_cName, const QStringList& in_cSources)
{
    return TestProjects::writeTestProject(m_pFolder->filePath(in_cName), in_cSources);
}

void TestProjectExplorer::openProject_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("project type by MIME type") << "a.tproj" << "";
    QTest::newRow("no creator for the type") << "b.txt" << "No plugin can open project type \"text/plain\"";
    QTest::newRow("missing file") << "missing.tproj" << "Project is not a file";
}

void TestProjectExplorer::openProject()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    // A name that begins with "missing" only gets a path and no file is written; the other rows
    // write their file first, so that b.txt fails for its type and not for its absence.
    const QString cPath = file.startsWith(QLatin1String("missing")) ? m_pFolder->filePath(file) : projectFile(file);
    const OpenProjectResult cResult = ProjectExplorerPlugin::openProject(cPath);
    QVERIFY2(cResult.errorMessage().contains(error), qPrintable(cResult.errorMessage()));
    // A failed open must leave nothing behind: the result converts to false and the session stays
    // without projects.
    if (!error.isEmpty()) {
        QVERIFY(!cResult);
        QVERIFY(!SessionManager::hasProjects());
        return;
    }
    QVERIFY(cResult);
    // The cast shows that the test's own project type was chosen for the file, not merely that
    // some project was made.
    auto* pProject = dynamic_cast<TestProject*>(cResult.project());
    QVERIFY(pProject);
    QCOMPARE(pProject->projectFilePath().toString(), cPath);
    QCOMPARE(SessionManager::projects(), QList<Project*>{pProject});
    QCOMPARE(SessionManager::startupProject(), pProject);
    QCOMPARE(ProjectExplorerPlugin::recentProjects().value(0).first, cPath);

    // Opening the same file again makes no second project. The result is false, yet alreadyOpen()
    // names the open project, which lets a caller tell this case from an error.
    const OpenProjectResult cAgain = ProjectExplorerPlugin::openProject(cPath);
    QVERIFY(!cAgain);
    QCOMPARE(cAgain.alreadyOpen(), QList<Project*>{pProject});
    QCOMPARE(SessionManager::projects().size(), 1);
}

// In the second row a is opened, then b, then c and a together. The list grows from "a" to "b,a"
// to "c,b,a"; opening a again moves it to the front instead of listing it twice, which gives
// "a,c,b".
void TestProjectExplorer::recentProjectsListTheLastOpenedFirst_data()
{
    QTest::addColumn<QStringList>("batches"); // names of projects opened together, comma-separated
    QTest::addColumn<QString>("recent");
    QTest::newRow("one at a time") << QStringList{"a", "b", "c"} << "c,b,a";
    QTest::newRow("a batch with one opened before") << QStringList{"a", "b", "c,a"} << "a,c,b";
    // Thirty names, p0 to p29, go into one batch. With 25 kept, p0 to p4 drop out; prepending p5
    // to p29 in turn gives the expected list from p29 down to p5.
    QStringList cMany;
    QStringList cKept;
    for (int i = 0; i < 30; ++i) {
        cMany.append(QStringLiteral("p%1").arg(i));
        if (i >= 5)
            cKept.prepend(cMany.last());
    }
    QTest::newRow("more than are kept in one batch") << QStringList{cMany.join(',')} << cKept.join(',');
    // Here x and p0 to p23, opened one at a time, fill the list with exactly 25 entries. The batch
    // "y,z" then pushes out the two oldest, x and p0. What remains is z, y and p23 down to p1,
    // which is 2 + 23 = 25.
    QStringList cNewest{"z", "y"};
    for (int i = 23; i >= 1; --i)
        cNewest.append(cMany[i]);
    QTest::newRow("the oldest go") << QStringList{"x"} + cMany.mid(0, 24) + QStringList{"y,z"} << cNewest.join(',');
}

// The recent projects: the last opened first, each file once, at most 25.
void TestProjectExplorer::recentProjectsListTheLastOpenedFirst()
{
    QFETCH(QStringList, batches);
    QFETCH(QString, recent);
    for (const QString& cBatch : qAsConst(batches)) {
        QStringList cFiles;
        for (const QString& cName : cBatch.split(','))
            cFiles.append(projectFile(cName + QStringLiteral(".tproj")));
        QVERIFY(ProjectExplorerPlugin::openProjects(cFiles));
        // Closed after each batch, so that a file that comes up again, such as a in the second
        // row, is really opened anew instead of being reported as already open.
        SessionManager::closeAllProjects();
    }
    QStringList cExpected;
    for (const QString& cName : recent.split(','))
        cExpected.append(m_pFolder->filePath(cName + QStringLiteral(".tproj")));
    QStringList cFiles;
    for (const auto& cEntry : ProjectExplorerPlugin::recentProjects()) {
        cFiles.append(cEntry.first);
        QVERIFY(!cEntry.second.isEmpty());
    }
    QCOMPARE(cFiles, cExpected);
}

// A project that makes its own deploy configurations gets none by default; the rest is set up as before.
void TestProjectExplorer::createTargetLeavesDeployToTheProject()
{
    Kit* pKit = registerKit(QStringLiteral("Own Deploy Kit"));
    auto* pProject = dynamic_cast<TestProjects::TestProject*>(
        ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("own.tproj"))).project());
    QVERIFY(pProject);
    // Has to be set before createTarget, which fills the new target with its configurations. The
    // target is not added to the project here, so the unique_ptr deletes it when the test ends.
    pProject->m_bDefaultDeploy = false;
    std::unique_ptr<Target> pTarget = pProject->createTarget(pKit);
    QVERIFY(pTarget);
    QVERIFY(pTarget->deployConfigurations().isEmpty());
    QVERIFY(!pTarget->activeDeployConfiguration());
    QCOMPARE(names(pTarget->buildConfigurations()), QStringList({"Debug", "Release"}));
    QCOMPARE(pTarget->runConfigurations().size(), 1);
}

// Follows a target through its two stages. createTarget returns one that is already filled with
// configurations but still belongs to the caller; addTarget hands it to the project, and only then
// can it become the active target and be announced by signals.
void TestProjectExplorer::createTargetUsesTheFactorySetups()
{
    Kit* pFirst = registerKit(QStringLiteral("First Kit"));
    Kit* pSecond = registerKit(QStringLiteral("Second Kit"));
    Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("t.tproj"))).project();
    QVERIFY(pProject);
    QSignalSpy cAdded(pProject, &Project::addedTarget);
    QSignalSpy cActive(pProject, &Project::activeTargetChanged);

    std::unique_ptr<Target> pTarget = pProject->createTarget(pFirst);
    QVERIFY(pTarget);
    QCOMPARE(names(pTarget->buildConfigurations()), QStringList({"Debug", "Release"}));
    QCOMPARE(pTarget->activeBuildConfiguration()->displayName(), QStringLiteral("Debug"));
    QVERIFY(pTarget->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD));
    QVERIFY(pTarget->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_CLEAN));
    QCOMPARE(pTarget->deployConfigurations().size(), 1);
    QCOMPARE(pTarget->activeDeployConfiguration()->displayName(), QStringLiteral("Deploy Here"));
    QCOMPARE(pTarget->activeDeployConfiguration()->stepList()->id(), Core::Id(Constants::BUILDSTEPS_DEPLOY));
    QCOMPARE(pTarget->runConfigurations().size(), 1);
    QCOMPARE(pTarget->activeRunConfiguration()->displayName(), QStringLiteral("Run Here"));
    // Kept because the move in the next line empties pTarget, while the checks below still need
    // the address.
    Target* pFirstTarget = pTarget.get();
    pProject->addTarget(std::move(pTarget));
    pProject->addTarget(pProject->createTarget(pSecond));
    // The project already has a target for the first kit, so a second one is refused with a null
    // result.
    QVERIFY(!pProject->createTarget(pFirst));

    QCOMPARE(cAdded.size(), 2);
    // Two targets were added but the active one changed once: the first becomes active because
    // there was none, and the second leaves it alone.
    QCOMPARE(cActive.size(), 1);
    QCOMPARE(pProject->activeTarget(), pFirstTarget);
    QVERIFY(pFirstTarget->isActive() && pFirstTarget->activeBuildConfiguration()->isActive());
    QCOMPARE(pProject->target(pSecond)->displayName(), QStringLiteral("Second Kit"));

    QSignalSpy cRemoved(pProject, &Project::removedTarget);
    // The target removed is the active one, so the role has to pass to the target that is left.
    QVERIFY(pProject->removeTarget(pFirstTarget));
    QCOMPARE(cRemoved.size(), 1);
    QCOMPARE(pProject->activeTarget(), pProject->target(pSecond));
}

// Add, remove and close all, as the projects' own code relies on: announce, remove, delete; close all
// announces every project before it removes the first.
void TestProjectExplorer::sessionSignalOrder()
{
    QStringList cEvents;
    SessionManager* pSession = SessionManager::instance();
    // The start-up signal carries a null project once none is left, hence the "none" text.
    auto name = [](Project* in_pProject) { return in_pProject ? in_pProject->displayName() : QStringLiteral("none"); };
    connect(pSession, &SessionManager::projectAdded, this, [&](Project* p) { cEvents << "added " + name(p); });
    connect(pSession, &SessionManager::aboutToRemoveProject, this, [&](Project* p) { cEvents << "aboutToRemove " + name(p); });
    connect(pSession, &SessionManager::projectRemoved, this, [&](Project* p) { cEvents << "removed " + name(p); });
    connect(pSession, &SessionManager::startupProjectChanged, this, [&](Project* p) { cEvents << "startup " + name(p); });
    auto open = [&](const QString& in_cName) {
        Project* pProject = ProjectExplorerPlugin::openProject(projectFile(in_cName + ".tproj")).project();
        // The name is captured by value because destroyed() is emitted from the QObject
        // destructor, when the Project part is already gone and its display name can no longer be
        // read.
        connect(pProject, &QObject::destroyed, this, [&cEvents, in_cName] { cEvents << "deleted " + in_cName; });
        return pProject;
    };
    Project* pA = open(QStringLiteral("A"));
    open(QStringLiteral("B"));
    SessionManager::removeProject(pA);
    open(QStringLiteral("C"));
    SessionManager::closeAllProjects();
    // The slots above write to the local cEvents through a reference, while their receiver, the
    // test object, lives on. Without this, signals sent after the test returns would write to a
    // list that no longer exists.
    disconnect(pSession, nullptr, this, nullptr);
    // When A goes, the start-up role passes to B between "removed A" and "deleted A", so slots
    // still get a live project in both signals. When all are closed, the role goes straight to
    // none and does not pass to C on the way.
    QCOMPARE(cEvents, QStringList({"added A", "startup A", "added B",
                                   "aboutToRemove A", "removed A", "startup B", "deleted A",
                                   "added C",
                                   "aboutToRemove B", "aboutToRemove C", "removed B", "removed C", "startup none",
                                   "deleted B", "deleted C"}));
}

// A plug-in's slot may close projects while others are opened: the result lists only the open ones.
void TestProjectExplorer::projectClosedWhileOpening_data()
{
    QTest::addColumn<QString>("closedAtAddingOf");
    QTest::newRow("closed as it is added") << "a.tproj";
    QTest::newRow("closed as a later one is added") << "b.tproj";
}

void TestProjectExplorer::projectClosedWhileOpening()
{
    QFETCH(QString, closedAtAddingOf);
    const QString cA = projectFile(QStringLiteral("a.tproj"));
    const QString cB = projectFile(QStringLiteral("b.tproj"));
    // The first row removes a.tproj from within the signal that announces it; the second removes
    // it, already open, while b.tproj is being announced. Either way b.tproj alone must be left,
    // both in the session and in the result of openProjects.
    const QMetaObject::Connection cClose =
        connect(SessionManager::instance(), &SessionManager::projectAdded, this, [&](Project* in_pAdded) {
            if (in_pAdded->projectFilePath().fileName() != closedAtAddingOf)
                return;
            for (Project* pProject : SessionManager::projects()) {
                if (pProject->projectFilePath().toString() == cA)
                    SessionManager::removeProject(pProject);
            }
        });
    const OpenProjectResult cResult = ProjectExplorerPlugin::openProjects({cA, cB});
    disconnect(cClose);
    QCOMPARE(SessionManager::projects().size(), 1);
    QCOMPARE(cResult.projects(), SessionManager::projects());
    QCOMPARE(cResult.projects().value(0)->projectFilePath().toString(), cB);
}

// Builds the chain a needs b, b needs c. A dependency that would close a circle is refused, be it
// c on a or a on itself, and sends no signal: four calls, two changes.
void TestProjectExplorer::dependencies()
{
    QList<Project*> cProjects;
    for (const char* pName : {"a.tproj", "b.tproj", "c.tproj"})
        cProjects.append(ProjectExplorerPlugin::openProject(projectFile(QLatin1String(pName))).project());
    Project* pA = cProjects[0];
    Project* pB = cProjects[1];
    Project* pC = cProjects[2];
    QSignalSpy cChanged(SessionManager::instance(), &SessionManager::dependencyChanged);
    QVERIFY(SessionManager::addDependency(pA, pB));
    QVERIFY(SessionManager::addDependency(pB, pC));
    QVERIFY(!SessionManager::addDependency(pC, pA));
    QVERIFY(!SessionManager::addDependency(pA, pA));
    QCOMPARE(cChanged.size(), 2);
    QVERIFY(SessionManager::hasDependency(pA, pB));
    // Only direct dependencies count here: a reaches c through b, yet hasDependency says no.
    QVERIFY(!SessionManager::hasDependency(pA, pC));
    QCOMPARE(SessionManager::dependencies(pA), QList<Project*>{pB});
    // Projects come after those they need, hence c, b, a. Asked for one project, projectOrder
    // gives that project and what it needs, so a is missing from the order for b.
    QCOMPARE(SessionManager::projectOrder(), QList<Project*>({pC, pB, pA}));
    QCOMPARE(SessionManager::projectOrder(pB), QList<Project*>({pC, pB}));

    SessionManager::removeDependency(pB, pC);
    // With the link from b to c gone, a still pulls b in front of itself and c, now on its own,
    // follows. The dependency of c on a was refused before but closes no circle now, and the order
    // already satisfies it.
    QCOMPARE(SessionManager::projectOrder(), QList<Project*>({pB, pA, pC}));
    QVERIFY(SessionManager::addDependency(pC, pA));
    QCOMPARE(SessionManager::projectOrder(), QList<Project*>({pB, pA, pC}));
    SessionManager::removeProject(pA);
    // Removing a project must also drop it from the dependencies of others, or c would still name
    // a project that is gone.
    QVERIFY(SessionManager::dependencies(pC).isEmpty());
}

// otherActive is what the second project shows after the first has switched from Debug to Release.
// It follows only when cascading is switched on and the call asks for it too. The mode travels as
// an int because a data column needs a type known to Qt's meta type system.
void TestProjectExplorer::cascadingActiveConfigurations_data()
{
    QTest::addColumn<bool>("cascadingOn");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("otherActive");
    QTest::newRow("cascade") << true << int(SetActive::Cascade) << "Release";
    QTest::newRow("no cascade") << true << int(SetActive::NoCascade) << "Debug";
    QTest::newRow("cascading switched off") << false << int(SetActive::Cascade) << "Debug";
}

void TestProjectExplorer::cascadingActiveConfigurations()
{
    QFETCH(bool, cascadingOn);
    QFETCH(int, mode);
    QFETCH(QString, otherActive);
    Kit* pKit = registerKit(QStringLiteral("Kit"));
    QList<Target*> cTargets;
    // Both projects get a target for the same kit with the same pair of configurations, so the
    // second has a counterpart to follow with. Being the first in its project, each target becomes
    // the active one, which the last line of the loop relies on.
    for (const char* pName : {"one.tproj", "two.tproj"}) {
        Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QLatin1String(pName))).project();
        pProject->addTarget(pProject->createTarget(pKit));
        cTargets.append(pProject->activeTarget());
    }
    SessionManager::setProjectConfigurationCascading(cascadingOn);
    QSignalSpy cChanged(cTargets[0], &Target::activeBuildConfigurationChanged);
    // Index 1 is Release, as the factory lists Debug first and makes it active; the call is
    // therefore a real change for the first target in every row.
    SessionManager::setActiveBuildConfiguration(cTargets[0], cTargets[0]->buildConfigurations().at(1), SetActive(mode));
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(cTargets[0]->activeBuildConfiguration()->displayName(), QStringLiteral("Release"));
    QCOMPARE(cTargets[1]->activeBuildConfiguration()->displayName(), otherActive);
}

// Projects, start-up project, dependencies, the projects' targets, the kits and the tool chains are
// stored at shut-down and back after the module starts again.
void TestProjectExplorer::sessionKitsAndToolChainsSurviveARestart()
{
    auto* pToolChain = new TestProjects::TestToolChain;
    pToolChain->setDisplayName(QStringLiteral("Stored Compiler"));
    QVERIFY(ToolChainManager::registerToolChain(pToolChain));
    // The same tool chain cannot be registered twice. The refusal must leave the first
    // registration intact, as the test goes on working with this object.
    QVERIFY(!ToolChainManager::registerToolChain(pToolChain));
    // Like the kit's id below, kept by value to recognise the object after the restart, when the
    // pointers taken before it are no longer to be used.
    const QByteArray cToolChainId = pToolChain->id();
    Kit* pKit = registerKit(QStringLiteral("Stored Kit"));
    ToolChainKitInformation::setToolChain(pKit, pToolChain);
    DeviceTypeKitInformation::setDeviceTypeId(pKit, "Zelk.Device.Type");
    pKit->setSdkProvided(true);
    pKit->makeSticky();
    const Core::Id cKitId = pKit->id();

    const QString cA = projectFile(QStringLiteral("a.tproj"));
    const QString cB = projectFile(QStringLiteral("b.tproj"));
    const QList<Project*> cProjects = ProjectExplorerPlugin::openProjects({cA, cB}).projects();
    QCOMPARE(cProjects.size(), 2);
    QVERIFY(SessionManager::addDependency(cProjects[0], cProjects[1]));
    // The second project and, further down, the second build configuration are chosen on purpose.
    // A restart that merely fell back to the first of each would fail the checks.
    SessionManager::setStartupProject(cProjects[1]);
    cProjects[0]->addTarget(cProjects[0]->createTarget(pKit));
    Target* pTarget = cProjects[0]->activeTarget();
    SessionManager::setActiveBuildConfiguration(pTarget, pTarget->buildConfigurations().at(1), SetActive::NoCascade);

    // From here on the test looks up projects, kit and tool chain afresh; the pointers from above
    // belong to the run that has just ended.
    m_pExplorer->restart();

    QCOMPARE(SessionManager::activeSession(), QStringLiteral("default"));
    const QList<Project*> cRestored = SessionManager::projects();
    QCOMPARE(cRestored.size(), 2);
    QCOMPARE(cRestored[0]->projectFilePath().toString(), cA);
    QCOMPARE(SessionManager::startupProject(), cRestored[1]);
    QVERIFY(SessionManager::hasDependency(cRestored[0], cRestored[1]));
    Kit* pRestoredKit = KitManager::kit(cKitId);
    QVERIFY(pRestoredKit);
    QCOMPARE(pRestoredKit->displayName(), QStringLiteral("Stored Kit"));
    QVERIFY(pRestoredKit->isSdkProvided());
    QVERIFY(pRestoredKit->isSticky(DeviceTypeKitInformation::id()));
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(pRestoredKit), Core::Id("Zelk.Device.Type"));
    ToolChain* pRestoredChain = ToolChainKitInformation::toolChain(pRestoredKit, "C");
    QVERIFY(pRestoredChain);
    // The tool chain has to come back as its own class and not just as some tool chain with the
    // right id and name.
    QVERIFY(dynamic_cast<TestProjects::TestToolChain*>(pRestoredChain));
    QCOMPARE(pRestoredChain->id(), cToolChainId);
    QCOMPARE(pRestoredChain->displayName(), QStringLiteral("Stored Compiler"));
    QCOMPARE(pRestoredChain->detection(), ToolChain::ManualDetection);
    Target* pRestoredTarget = cRestored[0]->activeTarget();
    QVERIFY(pRestoredTarget);
    QCOMPARE(pRestoredTarget->kit(), pRestoredKit);
    QCOMPARE(names(pRestoredTarget->buildConfigurations()), QStringList({"Debug", "Release"}));
    QCOMPARE(pRestoredTarget->activeBuildConfiguration()->displayName(), QStringLiteral("Release"));
    QCOMPARE(pRestoredTarget->activeDeployConfiguration()->displayName(), QStringLiteral("Deploy Here"));
    // The second project never had a target, so none may appear for it, even though a kit is
    // available.
    QVERIFY(cRestored[1]->targets().isEmpty());

    // Taken down from user to used: the projects first, since a target refers to the kit, then the
    // kit, which names the tool chain, and the tool chain last.
    SessionManager::closeAllProjects();
    KitManager::deregisterKit(pRestoredKit);
    ToolChainManager::deregisterToolChain(pRestoredChain);
}

// Saving writes the session when it changed, and when its file was changed or removed on disk since.
void TestProjectExplorer::sessionFileFollowsTheSession()
{
    const QString cFile = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    const QString cA = projectFile(QStringLiteral("a.tproj"));
    QCOMPARE(ProjectExplorerPlugin::openProjects({cA}).projects().size(), 1);
    QVERIFY(SessionManager::save());
    // The first save gives the reference content; the two steps that follow spoil only the file
    // and must both end with this same content.
    const QVariantMap cSaved = Utils::PersistentSettings::load(cFile);
    QCOMPARE(cSaved.value(QStringLiteral("ProjectList")).toStringList(), QStringList{cA});

    // Nothing in the session has changed at this point, so save() can only do the right thing if
    // it also looks at the file and not just at its own record of changes.
    QVERIFY(QFile::remove(cFile));
    QVERIFY(SessionManager::save());
    QCOMPARE(Utils::PersistentSettings::load(cFile), cSaved);
    {
        // The block ends the life of the QFile, which writes out and closes it before save() looks
        // at it. The new content names no projects, so finding cSaved again proves that the file
        // was rewritten.
        QFile cChanged(cFile);
        QVERIFY(cChanged.open(QIODevice::WriteOnly));
        QVERIFY(cChanged.write("{}") == 2);
    }
    QVERIFY(SessionManager::save());
    QCOMPARE(Utils::PersistentSettings::load(cFile), cSaved);

    // This time the session itself changes, and the new project is listed after the first, in the
    // order of opening.
    const QString cB = projectFile(QStringLiteral("b.tproj"));
    QCOMPARE(ProjectExplorerPlugin::openProjects({cB}).projects().size(), 1);
    QVERIFY(SessionManager::save());
    QCOMPARE(Utils::PersistentSettings::load(cFile).value(QStringLiteral("ProjectList")).toStringList(),
             QStringList({cA, cB}));
}

// The session keeps its editors in tab order with their cursors, and which is current, also when the window has
// closed them before the last save (File > Exit); the mode stays. A file gone since is left out.
void TestProjectExplorer::sessionRestoresItsEditors()
{
    TextEditor::PlainTextEditorFactory cFactory;
    QStringList cLines;
    for (int i = 1; i <= 60; ++i)
        cLines << QStringLiteral("int v%1;").arg(i);
    const QStringList cNames{"Blinky.c", "Blinky_cpu0.asm", "gone.c"};
    for (const QString& cName : cNames)
        TestProjects::writeTestProject(m_pFolder->filePath(cName), cLines);
    QCOMPARE(ProjectExplorerPlugin::openProjects({projectFile(QStringLiteral("a.tproj"))}).projects().size(), 1);
    const QList<QPoint> cCursors{{3, 12}, {5, 40}, {0, 2}};
    for (int i = 0; i < cNames.size(); ++i) {
        Core::IEditor* pEditor = Core::EditorManager::openEditor(m_pFolder->filePath(cNames[i]));
        QVERIFY(pEditor);
        pEditor->gotoLine(cCursors[i].y(), cCursors[i].x(), false);
    }
    // Picks the middle of the three editors, so that the current one is not simply the one opened
    // last.
    Core::EditorManager::activateEditor(Core::EditorManager::visibleEditors().value(1));
    // Sent by hand in place of the window. The editors have to be recorded at this moment, since
    // the next line closes them and the save comes only after that.
    emit Core::ICore::instance()->windowAboutToClose();
    QVERIFY(Core::EditorManager::closeAllEditors(false));
    QVERIFY(SessionManager::save());
    // Deleted only after the save, so the stored session still names gone.c and loading has to
    // cope with its absence.
    QVERIFY(QFile::remove(m_pFolder->filePath(cNames[2])));
    // The copy keeps the saved state under another name, so that loadSession below is asked for a
    // session other than the active one.
    QVERIFY(SessionManager::cloneSession(SessionManager::activeSession(), QStringLiteral("restarted")));
    SessionManager::closeAllProjects();

    // The home page is made current before loading, since the restored editors must not pull the
    // window into another mode.
    Core::IMode cWelcome;
    cWelcome.setId(Core::Constants::MODE_WELCOME);
    Core::ModeManager::activateMode(Core::Constants::MODE_WELCOME);
    QVERIFY(SessionManager::loadSession(QStringLiteral("restarted")));
    QStringList cRestored;
    for (const Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
        cRestored << QStringLiteral("%1 %2:%3")
                         .arg(pEditor->document()->filePath().fileName())
                         .arg(pEditor->currentLine())
                         .arg(pEditor->currentColumn());
    QCOMPARE(cRestored, QStringList({"Blinky.c 12:3", "Blinky_cpu0.asm 40:5"}));
    QVERIFY(Core::EditorManager::currentEditor());
    QCOMPARE(Core::EditorManager::currentEditor()->document()->filePath().fileName(), cNames[1]);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Core::Constants::MODE_WELCOME));
    // The editors are closed while cFactory, a local object of this test, still exists.
    QVERIFY(Core::EditorManager::closeAllEditors(false));
}

// The dependencies a session file names are taken as far as they hold: a project file gone since and a
// dependency that would close a circle are left out, and the next save forgets them.
void TestProjectExplorer::sessionDependenciesFromTheFile()
{
    const QString cA = projectFile(QStringLiteral("a.tproj"));
    const QString cB = projectFile(QStringLiteral("b.tproj"));
    const QString cGone = m_pFolder->filePath(QStringLiteral("gone.tproj"));
    const QString cFile = SessionManager::sessionNameToFileName(QStringLiteral("stale"));
    // Written by hand to hold what the program itself would refuse. Of a on gone and b, b on a and
    // b, and gone on a, just a on b can stand: b on a would close a circle, b on b is one by
    // itself, and the rest involve a project without a file.
    QVERIFY(Utils::PersistentSettings::save(
        cFile, {{"ProjectList", QStringList({cA, cB, cGone})},
                {"ProjectDependencies", QVariantMap({{cA, QStringList({cGone, cB})},
                                                     {cB, QStringList({cA, cB})},
                                                     {cGone, QStringList({cA})}})}}));
    QVERIFY(SessionManager::loadSession(QStringLiteral("stale")));
    // b comes first because a needs it, so first() is b and last() is a in the checks below.
    const QList<Project*> cOrder = SessionManager::projectOrder(nullptr);
    QCOMPARE(cOrder.size(), 2);
    QCOMPARE(cOrder.first()->document()->filePath().toString(), cB);
    QCOMPARE(SessionManager::dependencies(cOrder.last()), QList<Project*>({cOrder.first()}));
    QVERIFY(SessionManager::dependencies(cOrder.first()).isEmpty());
    QVERIFY(SessionManager::save());
    const QVariantMap cSaved = Utils::PersistentSettings::load(cFile).value(QStringLiteral("ProjectDependencies")).toMap();
    // One entry is left; b, which has no dependencies, is not written with an empty list.
    QCOMPARE(cSaved, QVariantMap({{cA, QStringList({cB})}}));
}

// A file opened from the Projects view shows its first line at the top, the cursor on it.
void TestProjectExplorer::fileOpensAtItsStart()
{
    TextEditor::PlainTextEditorFactory cFactory;
    QStringList cLines;
    for (int i = 1; i <= 200; ++i)
        cLines << QStringLiteral("int v%1;").arg(i);
    auto* pTree = qobject_cast<ProjectTreeWidget*>(Core::NavigationWidget::activateSubWidget("Projects", Core::Side::Left));
    QVERIFY(pTree);
    Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("long.tproj"), {"long.c"})).project();
    QVERIFY(pProject);
    // The project names long.c before the file exists; it only has to be there when it is opened.
    // Its 200 lines are far more than the view will show.
    TestProjects::writeTestProject(m_pFolder->filePath(QStringLiteral("long.c")), cLines);
    QStandardItem* pContainer = pTree->itemForNode(pProject->containerNode());
    QVERIFY(pContainer);
    // Child 0 of the container is the project's root. Its first row is the project file itself, so
    // the source is in row 1.
    QStandardItem* pFile = pContainer->child(0)->child(1);
    QVERIFY(pFile);
    QCOMPARE(pFile->text(), QStringLiteral("long.c"));
    // Emitted directly in place of a key press or double-click on the item, which would need the
    // tree to be laid out on the screen.
    emit pTree->treeView()->activated(pFile->index());
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    QVERIFY(pEditor);
    auto* pText = qobject_cast<QPlainTextEdit*>(pEditor->widget());
    QVERIFY(pText);
    pText->resize(400, 200);
    pText->show();
    QVERIFY(QTest::qWaitForWindowExposed(pText));
    QCOMPARE(pEditor->currentLine(), 1);
    // The top left corner of the view lies over the first visible line. Blocks are counted from 0
    // and currentLine() from 1, so both checks speak of the same line.
    QCOMPARE(pText->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
    QVERIFY(Core::EditorManager::closeAllEditors(false));
}

// Opening a project while the home page is shown goes to the Edit mode, where the project tree is; loading a
// session, as at start-up, leaves the home page where it is, and other modes stay too.
void TestProjectExplorer::projectOpenedOnTheHomePageShowsInEdit()
{
    Core::IMode cWelcome;
    cWelcome.setId(Core::Constants::MODE_WELCOME);
    Core::IMode cEdit;
    cEdit.setId(Core::Constants::MODE_EDIT);
    Core::IMode cOther;
    cOther.setId("Other");
    const QString cA = projectFile(QStringLiteral("a.tproj"));
    QCOMPARE(ProjectExplorerPlugin::openProjects({cA}).projects().size(), 1);
    QVERIFY(SessionManager::save());
    // Stored under a name of its own, so that a session with one project can be loaded after all
    // projects have been closed.
    QVERIFY(SessionManager::cloneSession(SessionManager::activeSession(), QStringLiteral("with a")));
    SessionManager::closeAllProjects();

    Core::ModeManager::activateMode(Core::Constants::MODE_WELCOME);
    QVERIFY(SessionManager::loadSession(QStringLiteral("with a")));
    QCOMPARE(SessionManager::projects().size(), 1);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Core::Constants::MODE_WELCOME));
    // An attempt that opens no project must not leave the home page either. The successful attempt
    // after it starts from this same mode, so the change to Edit can come from that one alone.
    QCOMPARE(ProjectExplorerPlugin::openProjects({m_pFolder->filePath("missing.tproj")}).projects().size(), 0);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Core::Constants::MODE_WELCOME));
    QCOMPARE(ProjectExplorerPlugin::openProjects({projectFile(QStringLiteral("b.tproj"))}).projects().size(), 1);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id(Core::Constants::MODE_EDIT));

    // Shows that the change to Edit depends on the home page being current and not on opening a
    // project as such.
    Core::ModeManager::activateMode("Other");
    QCOMPARE(ProjectExplorerPlugin::openProjects({projectFile(QStringLiteral("c.tproj"))}).projects().size(), 1);
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Other"));
}

// A kit's tool chain, asked again and again, follows changes of the kit and of the registered tool chains.
void TestProjectExplorer::kitToolChainFollowsChanges()
{
    auto* pFirst = new TestProjects::TestToolChain;
    auto* pSecond = new TestProjects::TestToolChain;
    QVERIFY(ToolChainManager::registerToolChain(pFirst));
    QVERIFY(ToolChainManager::registerToolChain(pSecond));
    Kit* pKit = registerKit(QStringLiteral("Changing Kit"));
    // The null answer must not stick: the same question has to give pFirst right after the kit is
    // changed.
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), nullptr);
    ToolChainKitInformation::setToolChain(pKit, pFirst);
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), pFirst);
    // The language is part of the question, so a tool chain set for C is not handed out for
    // another language.
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "Cxx"), nullptr);
    ToolChainKitInformation::setToolChain(pKit, pSecond);
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), pSecond);

    // The kit names a tool chain by id: gone, it is none; another taking that id is the one.
    const QVariantMap cSecond = pSecond->toMap();
    ToolChainManager::deregisterToolChain(pSecond);
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), nullptr);
    // pThird starts with an id of its own, so the kit still finds nothing after it is registered.
    // fromMap then gives it the id of pSecond; neither the kit nor the set of registered tool
    // chains changes at that moment, yet the lookup must find it.
    auto* pThird = new TestProjects::TestToolChain;
    QVERIFY(ToolChainManager::registerToolChain(pThird));
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), nullptr);
    QVERIFY(pThird->fromMap(cSecond));
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), pThird);
    ToolChainKitInformation::clearToolChain(pKit, "C");
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), nullptr);

    // A kit made where a removed one was is asked for its own tool chain.
    ToolChainKitInformation::setToolChain(pKit, pFirst);
    QCOMPARE(ToolChainKitInformation::toolChain(pKit, "C"), pFirst);
    KitManager::deregisterKit(pKit);
    // Each round makes a new local Kit, which may well lie at the address of the one before. An
    // answer remembered by address alone would show in the null check. Switching between pThird
    // for even and pFirst for odd rounds also exposes an answer from the previous round after the
    // tool chain is set.
    for (int i = 0; i < 20; ++i) {
        Kit cKit;
        QCOMPARE(ToolChainKitInformation::toolChain(&cKit, "C"), nullptr);
        ToolChainKitInformation::setToolChain(&cKit, i % 2 ? pFirst : pThird);
        QCOMPARE(ToolChainKitInformation::toolChain(&cKit, "C"), i % 2 ? pFirst : pThird);
    }
    ToolChainManager::deregisterToolChain(pFirst);
    ToolChainManager::deregisterToolChain(pThird);
}

// The folders between the base and each file are made once; files outside the base hang below folders of
// their absolute path.
// A kit's device type, asked again and again, follows changes of the kit; a kit made where a removed one
// was is asked for its own.
void TestProjectExplorer::kitDeviceTypeFollowsChanges()
{
    const Core::Id cDesktop(Constants::DESKTOP_DEVICE_TYPE);
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(nullptr), Core::Id());
    Kit* pKit = registerKit(QStringLiteral("Device Kit"));
    // A kit without a device type entry counts as desktop, unlike the null kit above, which gives
    // an empty id.
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(pKit), cDesktop);
    DeviceTypeKitInformation::setDeviceTypeId(pKit, "Zelk.Device.A");
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(pKit), Core::Id("Zelk.Device.A"));
    // Takes the entry out of the kit directly instead of through DeviceTypeKitInformation, so the
    // lookup has to notice changes made on the kit itself.
    pKit->removeKey(DeviceTypeKitInformation::id());
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(pKit), cDesktop);
    DeviceTypeKitInformation::setDeviceTypeId(pKit, "Zelk.Device.B");
    KitManager::deregisterKit(pKit);
    // Every new kit must read as desktop before its type is set, although the kit before it,
    // possibly at the same address, had one of the two test types. Even rounds set B and odd
    // rounds A, so a stale type would differ from the one just set.
    for (int i = 0; i < 20; ++i) {
        Kit cKit;
        QCOMPARE(DeviceTypeKitInformation::deviceTypeId(&cKit), cDesktop);
        const Core::Id cType(i % 2 ? "Zelk.Device.A" : "Zelk.Device.B");
        DeviceTypeKitInformation::setDeviceTypeId(&cKit, cType);
        QCOMPARE(DeviceTypeKitInformation::deviceTypeId(&cKit), cType);
    }
}

// The base is /work/p. c.c lies directly in it and hangs at the root, src is made once for both
// a.c and sub/b.c, and d.c lies outside and goes below /other. That leaves one file and two
// folders at the top level.
void TestProjectExplorer::nestedNodes()
{
    using Utils::FileName;
    const FileName cBase = FileName::fromString(QStringLiteral("/work/p"));
    ProjectNode cRoot(cBase);
    for (const char* pFile : {"/work/p/src/a.c", "/work/p/src/sub/b.c", "/work/p/c.c", "/other/d.c"})
        cRoot.addNestedNode(std::make_unique<FileNode>(FileName::fromString(QLatin1String(pFile)), FileType::Source, false));
    QCOMPARE(cRoot.fileNodes().size(), 1);
    QCOMPARE(cRoot.fileNodes()[0]->displayName(), QStringLiteral("c.c"));
    QCOMPARE(cRoot.folderNodes().size(), 2);
    FolderNode* pSrc = cRoot.folderNodes()[0];
    QCOMPARE(pSrc->filePath().toString(), QStringLiteral("/work/p/src"));
    QCOMPARE(pSrc->displayName(), QStringLiteral("src"));
    QCOMPARE(pSrc->folderNodes()[0]->filePath().toString(), QStringLiteral("/work/p/src/sub"));
    QCOMPARE(pSrc->folderNodes()[0]->fileNodes()[0]->parentFolderNode(), pSrc->folderNodes()[0]);
    QCOMPARE(cRoot.folderNodes()[1]->filePath().toString(), QStringLiteral("/other"));
    // b.c sits two folders down, so findNode has to search the whole tree. parentProjectNode
    // likewise has to climb through sub and src to reach the root, where parentFolderNode stops at
    // the nearest folder.
    Node* pFound = cRoot.findNode([](Node* in_pNode) { return in_pNode->filePath().fileName() == QLatin1String("b.c"); });
    QVERIFY(pFound && pFound->asFileNode());
    QCOMPARE(pFound->parentProjectNode(), &cRoot);

    // With a base passed in, the folders are counted from it and not from the node's own path, /x.
    // Of /work/p/e/f.c that leaves e/f.c, so a single folder e is made, and it keeps its full
    // path.
    FolderNode cOther(FileName::fromString(QStringLiteral("/x")));
    cOther.addNestedNode(std::make_unique<FileNode>(FileName::fromString(QStringLiteral("/work/p/e/f.c")), FileType::Source, false),
                         cBase);
    QCOMPARE(cOther.folderNodes()[0]->filePath().toString(), QStringLiteral("/work/p/e"));
}

void TestProjectExplorer::projectTreeViewAndPanels()
{
    // The panel with the larger priority value is registered first. The tabs must still read
    // First, Later, so they follow the priority, 30 before 50, and not the order of registration.
    auto* pLater = new ProjectPanelFactory;
    pLater->setPriority(50);
    pLater->setDisplayName(QStringLiteral("Later"));
    pLater->setCreateWidgetFunction([](Project* in_pProject) { return new QLabel(in_pProject->displayName()); });
    ProjectPanelFactory::registerFactory(pLater);
    auto* pFirst = new ProjectPanelFactory;
    pFirst->setPriority(30);
    pFirst->setDisplayName(QStringLiteral("First"));
    pFirst->setCreateWidgetFunction([](Project*) { return new QLabel; });
    ProjectPanelFactory::registerFactory(pFirst);

    auto* pTree = qobject_cast<ProjectTreeWidget*>(Core::NavigationWidget::activateSubWidget("Projects", Core::Side::Left));
    QVERIFY(pTree);
    Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("tree.tproj"), {"src/x.c", "y.c"})).project();
    QCOMPARE(ProjectTree::currentProject(), pProject);
    QStandardItem* pContainer = pTree->itemForNode(pProject->containerNode());
    QVERIFY(pContainer);
    QCOMPARE(pContainer->text(), QStringLiteral("tree"));
    QStandardItem* pRoot = pContainer->child(0);
    QCOMPARE(pRoot->rowCount(), 3); // tree.tproj, src, y.c
    QCOMPARE(pRoot->child(1)->text(), QStringLiteral("src"));
    QCOMPARE(pRoot->child(1)->child(0)->text(), QStringLiteral("x.c"));

    // Making an item current in the view is all that happens here; ProjectTree has to pick up the
    // node and its project from that.
    pTree->treeView()->setCurrentIndex(pRoot->child(2)->index());
    QCOMPARE(ProjectTree::findCurrentNode()->filePath().fileName(), QStringLiteral("y.c"));
    QCOMPARE(ProjectTree::projectForNode(ProjectTree::findCurrentNode()), pProject);

    ProjectWindow cWindow;
    cWindow.show();
    // Two panels, one from each factory; the project has no target yet that could add a third.
    QCOMPARE(cWindow.panels()->count(), 2);
    QCOMPARE(cWindow.panels()->tabText(0), QStringLiteral("First"));
    QCOMPARE(cWindow.panels()->tabText(1), QStringLiteral("Later"));
    // The text comes from the create function, so it shows that the function was called with the
    // current project.
    QCOMPARE(qobject_cast<QLabel*>(cWindow.panels()->widget(1))->text(), QStringLiteral("tree"));

    // A target adds its Build & Run panel; the tab shows every '&' (a single one would be a mnemonic).
    pProject->addTarget(pProject->createTarget(registerKit(QStringLiteral("R&D Kit"))));
    // A second window is opened after the target was added, so its tabs are built with the target
    // already there: the two factory panels and then the one for the target.
    ProjectWindow cWithTarget;
    cWithTarget.show();
    QCOMPARE(cWithTarget.panels()->count(), 3);
    QCOMPARE(cWithTarget.panels()->tabText(2), QStringLiteral("Build && Run: R&&D Kit"));
}

// The Projects mode shown while a project opens: its name and targets come after it became current (as a
// project read in the background gives them), and the page follows, also after all projects closed.
void TestProjectExplorer::projectsModeFollowsAProjectThatLoadsLater()
{
    // Shown before any project is open, so everything checked below has to reach a page that is
    // already visible.
    ProjectWindow cWindow;
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    auto* pTitle = cWindow.findChild<QLabel*>(QStringLiteral("ProjectTitle"));
    QVERIFY(pTitle);
    Kit* pKit = registerKit(QStringLiteral("Later Kit"));
    // The second round opens the same file again after all projects were closed, in a window that
    // has been through the closed state. Only the first round removes the target before closing,
    // so both ways of losing a target are covered.
    for (int nOpen = 0; nOpen < 2; ++nOpen) {
        Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("app.tproj"), {"a.c"})).project();
        QVERIFY(pProject);
        QCOMPARE(ProjectTree::currentProject(), pProject);
        QCOMPARE(pTitle->text(), QStringLiteral("app"));
        // The title starts as "app", from the file name; changing just the case is enough to see
        // whether the page follows the new name.
        pProject->setDisplayName(QStringLiteral("App"));
        pProject->addTarget(pProject->createTarget(pKit));
        QCOMPARE(pTitle->text(), QStringLiteral("App"));
        // The panels may follow later than the title, hence the waiting check. A count of one also
        // means that panel factories registered by another test must be gone by now.
        QTRY_COMPARE(cWindow.panels()->count(), 1);
        QCOMPARE(cWindow.panels()->tabText(0), QStringLiteral("Build && Run: Later Kit"));
        if (nOpen == 0) {
            QVERIFY(pProject->removeTarget(pProject->targets().constFirst()));
            QCOMPARE(cWindow.panels()->count(), 0);
        }
        SessionManager::closeAllProjects();
        QCOMPARE(pTitle->text(), QStringLiteral("No project is open."));
    }
}

namespace {

// Reports "error: <text>" lines as tasks; holds back a task until flushed when the line ends with '\\'.
class ErrorParser : public IOutputParser
{
public:
    // Lines without the prefix go to the base class. The prefix has seven characters, hence
    // mid(7), and blanks at the end are cut: "error: no such symbol" followed by spaces and a tab
    // gives "no such symbol". The file is main.c in the working directory and the line number is
    // fixed at 3, so the test knows what to expect.
    void stdOutput(const QString& in_cLine) override
    {
        if (!in_cLine.startsWith(QLatin1String("error: ")))
            return IOutputParser::stdOutput(in_cLine);
        const Task cTask(Task::Error, rightTrimmed(in_cLine.mid(7)), Utils::FileName::fromString(m_cFolder + "/main.c"), 3,
                         Constants::TASK_CATEGORY_COMPILE);
        m_bFatal = true;
        emit addTask(cTask, 1);
    }
    // True once this parser has seen an error line; until then the base class gives the answer.
    bool hasFatalErrors() const override { return m_bFatal || IOutputParser::hasFatalErrors(); }
    // Has to be called before the output is fed in, because the path of a task is put together
    // when its line arrives.
    void setWorkingDirectory(const QString& in_cFolder) override { m_cFolder = in_cFolder; }

private:
    QString m_cFolder;
    // Set by the first error line and never cleared, so a parser object is meant for one run of
    // output.
    bool m_bFatal = false;
};

} // namespace

// Sends text in at the top of a chain of three parsers and expects the task back at the top. The
// plain parser in the middle has to pass lines down to ErrorParser and its addTask signal up
// again; the connection on cTop then hands the task to TaskHub, which the pane shows.
void TestProjectExplorer::outputParserChainFillsTheIssuesPane()
{
    IOutputParser cTop;
    auto* pParser = new ErrorParser;
    cTop.appendOutputParser(new IOutputParser);
    cTop.appendOutputParser(pParser);
    // Each parser is appended at the end of the chain, so the second becomes the child of the
    // first and not of cTop.
    QCOMPARE(cTop.childParser()->childParser(), pParser);
    connect(&cTop, &IOutputParser::addTask, this, [](const Task& in_cTask) { TaskHub::addTask(in_cTask); });
    cTop.setWorkingDirectory(QStringLiteral("/src"));
    cTop.stdOutput(QStringLiteral("compiling"));
    QVERIFY(!cTop.hasFatalErrors());
    cTop.stdOutput(QStringLiteral("error: no such symbol  \t"));
    cTop.flush();
    QVERIFY(cTop.hasFatalErrors());

    auto* pPane = ExtensionSystem::PluginManager::getObject<TaskWindow>();
    QVERIFY(pPane);
    QCOMPARE(pPane->displayName(), QStringLiteral("Issues"));
    auto* pView = qobject_cast<QTreeWidget*>(pPane->outputWidget());
    QCOMPARE(pView->topLevelItemCount(), 1);
    QCOMPARE(pView->topLevelItem(0)->text(0), QStringLiteral("no such symbol"));
    // The column shows just the file name, with the full path in the tool tip.
    QCOMPARE(pView->topLevelItem(0)->text(1), QStringLiteral("main.c"));
    QCOMPARE(pView->topLevelItem(0)->toolTip(1), QStringLiteral("/src/main.c"));
    QCOMPARE(pView->topLevelItem(0)->text(2), QStringLiteral("3"));
    // A task of another category joins the error. Clearing the compile category must take away the
    // error alone, so one row stays, and clearContents then removes that as well.
    TaskHub::addTask(Task::Warning, QStringLiteral("other"), Constants::TASK_CATEGORY_BUILDSYSTEM);
    TaskHub::clearTasks(Constants::TASK_CATEGORY_COMPILE);
    QCOMPARE(pView->topLevelItemCount(), 1);
    pPane->clearContents();
    QCOMPARE(pView->topLevelItemCount(), 0);
}

// "Open" is also the expected text of the menu entry, which the test compares with this column.
void TestProjectExplorer::issueOpensItsFileAtItsLine_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("context menu") << "Open";
}

// An error row opens its file in an editor with the cursor on its line; a row without a file opens nothing.
void TestProjectExplorer::issueOpensItsFileAtItsLine()
{
    QFETCH(QString, how);
    TextEditor::PlainTextEditorFactory cFactory;
    QStringList cLines;
    for (int i = 1; i <= 30; ++i)
        cLines << QStringLiteral("int v%1;").arg(i);
    const QString cFile = m_pFolder->filePath(QStringLiteral("deep/folder/unit.c"));
    QVERIFY(QDir().mkpath(QFileInfo(cFile).path()));
    TestProjects::writeTestProject(cFile, cLines);
    TaskHub::clearTasks();
    // The task without a file becomes row 0 and the one with a file row 1. The list was cleared
    // just before, so these row numbers can be relied on below.
    TaskHub::addTask(Task(Task::Warning, QStringLiteral("no file"), Utils::FileName(), -1,
                          Constants::TASK_CATEGORY_BUILDSYSTEM));
    TaskHub::addTask(Task(Task::Error, QStringLiteral("bad"), Utils::FileName::fromString(cFile), 17,
                          Constants::TASK_CATEGORY_COMPILE));
    auto* pView = qobject_cast<QTreeWidget*>(ExtensionSystem::PluginManager::getObject<TaskWindow>()->outputWidget());
    QCOMPARE(pView->topLevelItemCount(), 2);
    QCOMPARE(pView->topLevelItem(1)->text(1), QStringLiteral("unit.c"));
    QCOMPARE(pView->topLevelItem(1)->toolTip(1), QDir::toNativeSeparators(cFile));
    // The view is given a size and shown because keys and mouse clicks are sent to it, and the
    // position of a row is known only once it is laid out.
    pView->resize(600, 200);
    pView->show();
    QVERIFY(QTest::qWaitForWindowExposed(pView));
    // With the ActionsContextMenu policy checked below, the actions of the view are its context
    // menu, so the entry can be tested without opening a menu.
    QAction* pOpen = pView->actions().value(0);
    QVERIFY(pOpen);
    QCOMPARE(pView->contextMenuPolicy(), Qt::ActionsContextMenu);

    // Row 0 is tried first, while no editor is open; a null current editor afterwards then proves
    // that Return opened nothing.
    pView->setCurrentItem(pView->topLevelItem(0));
    QVERIFY(!pOpen->isEnabled());
    QTest::keyClick(pView, Qt::Key_Return);
    QVERIFY(!Core::EditorManager::currentEditor());

    pView->setCurrentItem(pView->topLevelItem(1));
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(pView, Qt::Key_Return);
    } else if (how == QLatin1String("double-click")) {
        // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to
        // the view itself, where a header or frame would shift them.
        const QPoint cAt = pView->visualItemRect(pView->topLevelItem(1)).center();
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
        QTest::mouseDClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
    } else {
        QVERIFY(pOpen->isEnabled());
        QCOMPARE(pOpen->text(), how);
        pOpen->trigger();
    }
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    QVERIFY(pEditor);
    QCOMPARE(pEditor->document()->filePath().toString(), cFile);
    QCOMPARE(pEditor->currentLine(), 17);
    // The view belongs to the pane and outlives this test, so it is hidden again; the editors are
    // closed before the local cFactory goes.
    pView->hide();
    Core::EditorManager::closeAllEditors(false);
    TaskHub::clearTasks();
}

void TestProjectExplorer::codeModelKeepsProjectInfo()
{
    CppTools::CppToolsPlugin cPlugin;
    QString cError;
    // The model manager is fetched only after the plug-in has been initialized.
    QVERIFY(cPlugin.initialize({}, &cError));
    CppTools::CppModelManager* pModel = CppTools::CppModelManager::instance();
    QVERIFY(pModel);
    Project* pProject = ProjectExplorerPlugin::openProject(projectFile(QStringLiteral("cm.tproj"), {"a.c", "b.c"})).project();
    // a.c is written while b.c is merely named by the project part. This is why the set of indexed
    // files at the end holds a.c alone.
    TestProjects::writeTestProject(m_pFolder->filePath(QStringLiteral("a.c")), {"int a;"});
    CppTools::ProjectInfo cInfo(pProject);
    auto pPart = CppTools::ProjectPart::Ptr::create();
    pPart->project = pProject;
    pPart->languageVersion = CppTools::ProjectPart::C11;
    // The text covers the cases of the macro reader. "#define ONE 1" gives a name and a value,
    // "#undef TWO" an entry of its own kind, "int x;" nothing, and "#define  EMPTY", with two
    // blanks, a name without a value. Four lines therefore make three macros.
    pPart->toolChainMacros = Macro::toMacros("#define ONE 1\n#undef TWO\nint x;\n#define  EMPTY");
    for (const QString& cName : {QStringLiteral("a.c"), QStringLiteral("b.c")})
        pPart->files.append(CppTools::ProjectFile(m_pFolder->filePath(cName), CppTools::ProjectFile::CSource));
    // Derives the feature flags from languageVersion, which must be set before this call. For C11
    // the test expects C99 features on and C++ off.
    pPart->updateLanguageFeatures();
    cInfo.appendProjectPart(pPart);
    QCOMPARE(pPart->toolChainMacros, Macros({Macro("ONE", "1"), Macro("TWO", MacroType::Undefine), Macro("EMPTY")}));
    QVERIFY(pPart->languageFeatures.c99Enabled && !pPart->languageFeatures.cxxEnabled);

    QFutureInterface<void> cCaller;
    QFuture<void> cUpdate = pModel->updateProjectInfo(cCaller, cInfo);
    // The update returns a future, so the model is looked at only after waiting for it.
    cUpdate.waitForFinished();
    QVERIFY(cUpdate.isFinished() && !cUpdate.isCanceled());
    QCOMPARE(pModel->projectInfo(pProject).projectParts().size(), 1);
    QCOMPARE(pModel->indexedFiles(), QSet<QString>{m_pFolder->filePath(QStringLiteral("a.c"))});

    // The model has to follow the session: the stored project part refers to this project and must
    // not stay behind when the project is removed.
    SessionManager::removeProject(pProject);
    QVERIFY(pModel->projectInfos().isEmpty());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
HOST_GUI_TEST_MAIN(TestProjectExplorer)
#include "tst_projectexplorer.moc"
