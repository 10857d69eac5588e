#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/AboutDialog.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/plugin/Settings.h"
#include "vrn/plugin/SettingsPage.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectOrphansWidget.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "SandboxKits.h"
#include "OpenedProjects.h"
#include "ProjectMimeType.h"
#include "TestProjectType.h"

#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/AbstractProcessStep.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProcessParameters.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "projectexplorer/ToolChainManager.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextMark.h"
#include "utils/PersistentSettings.h"
#include "vrn/debugger/BreakpointHandler.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <utility>

using Morvanth::Vrn::Plugin::Plugin;
using namespace ProjectExplorer;

namespace {

// "host kit name: tool chain type" of every host kit, sorted.
QStringList hostKits()
{
    QStringList cKits;
    for (Kit* pKit : KitManager::kits()) {
        ToolChain* pToolChain = ToolChainKitInformation::toolChain(pKit, "C");
        cKits.append(pKit->displayName() + QStringLiteral(": ") + (pToolChain ? pToolChain->typeId().toString() : QString()));
    }
    cKits.sort();
    return cKits;
}

// The kit's commands the user sees: the shown "Simulator" sub-menus of the Tools and Debug menus, and their
// entries.
QStringList simulatorTools()
{
    QStringList cItems;
    for (const char* pMenu : {Core::Constants::M_TOOLS, Core::Constants::M_DEBUG})
        for (QAction* pAction : Core::ActionManager::actionContainer(pMenu)->menu()->actions())
            if (pAction->menu() && pAction->isVisible() && pAction->menu()->title() == QStringLiteral("Simulator")) {
                cItems.append(QLatin1String(pMenu));
                for (QAction* pItem : pAction->menu()->actions())
                    cItems.append(pItem->text());
            }
    return cItems;
}

QStringList treeTexts(const QTreeWidget* in_pTree)
{
    QStringList cTexts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(in_pTree)); *it; ++it)
        cTexts.append((*it)->text(1).isEmpty() ? (*it)->text(0) : (*it)->text(1));
    return cTexts;
}

// Every host kit as the user and the host see it, with the object and its tool chain object, in list order.
QStringList hostKitRecords()
{
    QStringList cKits;
    for (Kit* pKit : KitManager::kits()) {
        ToolChain* pToolChain = ToolChainKitInformation::toolChain(pKit, "C");
        cKits.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                         .arg(pKit->displayName(), pKit->id().toString(),
                              DeviceTypeKitInformation::deviceTypeId(pKit).toString(), pKit->iconPath().toString())
                         .arg(pKit->isAutoDetected())
                         .arg(pKit->isSticky(ToolChainKitInformation::id()))
                         .arg(quintptr(pKit))
                         .arg(quintptr(pToolChain)));
    }
    return cKits;
}

QStringList pluginToolChains()
{
    QStringList cNames;
    for (ToolChain* pToolChain : ToolChainManager::toolChains()) {
        if (Plugin::isPluginToolChain(pToolChain))
            cNames.append(pToolChain->displayName());
    }
    cNames.sort();
    return cNames;
}

// Where each part of the IDE finds the kit of the identity: the kit model, the plug-in's tool chains, the host
// kit's tool chain, the kit folder watch (those of the folders given) and the templates of the kit.
QStringList kitFolders(const Plugin& in_cPlugin, const QString& in_cUri, const QStringList& in_cFolders)
{
    QStringList cParts;
    const auto* pKit = Morvanth::Config::Configurations::instance()->findKit(in_cUri.toStdString());
    cParts << QStringLiteral("model ") + (pKit ? QString::fromUtf8(pKit->path) : QString());
    for (ToolChain* pToolChain : ToolChainManager::toolChains()) {
        const auto* pOurs = dynamic_cast<const Morvanth::Vrn::ToolChain*>(pToolChain);
        if (pOurs && pOurs->kitUri() == in_cUri)
            cParts << QStringLiteral("tool chain ") + pOurs->devkitPath(true);
    }
    for (Kit* pHostKit : KitManager::kits()) {
        const Morvanth::Vrn::ToolChain* pOurs = Morvanth::Vrn::ToolChain::ofKit(pHostKit);
        if (pOurs && pOurs->kitUri() == in_cUri)
            cParts << QStringLiteral("host kit ") + pOurs->devkitPath(true);
    }
    for (const QString& cFolder : in_cPlugin.watchedKitFolders())
        if (in_cFolders.contains(cFolder))
            cParts << QStringLiteral("watched ") + cFolder;
    for (const auto* pWizard : in_cPlugin.projectWizards(in_cUri.toStdString()))
        cParts << QStringLiteral("template ") + QFileInfo(pWizard->path()).path();
    return cParts;
}

QString demoKitUri()
{
    return QStringLiteral("kitres://{74dea6cd-fe2a-463d-8901-05aade376796}");
}

// The open project of the name, none when there is none.
Morvanth::Vrn::Projects::Project* openProject(const QString& in_cName)
{
    for (Project* pProject : SessionManager::projects())
        if (pProject->displayName() == in_cName)
            return qobject_cast<Morvanth::Vrn::Projects::Project*>(pProject);
    return nullptr;
}

// "project->dependency" of every dependency of the open projects, sorted.
QStringList projectDependencies()
{
    QStringList cDependencies;
    for (Project* pProject : SessionManager::projects())
        for (Project* pDependency : SessionManager::dependencies(pProject))
            cDependencies << pProject->displayName() + "->" + pDependency->displayName();
    cDependencies.sort();
    return cDependencies;
}

} // namespace

// The host's tool chains and kits follow the kits installed and removed by another program while the host
// runs, through the plug-in's registry poll; the user's own kits stay; a restart restores the same.
class TestKitSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsInstalledKits();
    void pluginKitsOnly();
    void applySettings();
    void startupProject();
    void restart();
    void kitGoesAndComesBack();
    void about();
    void kitsBeforeTheSession();
    void kitRegisteredDuringTheSync();
    void kitMovesToAnotherFolder_data();
    void kitMovesToAnotherFolder();
    void openWorkspaceFollowsMovedKit_data();
    void openWorkspaceFollowsMovedKit();
    void removedKitIsNotTakenForAnother();
    void sessionFollowsMovedKit();
    void sessionFollowsKitMovedAgain_data();
    void sessionFollowsKitMovedAgain();
    void sessionKeepsWorkspaceDependencies();
    void sessionFollowsKitMovedWhileClosed_data();
    void sessionFollowsKitMovedWhileClosed();
    void kitMoveIsFollowedOnce();
    void editedKitFileAsksBeforeReplacing_data();
    void editedKitFileAsksBeforeReplacing();
    void oneHostKitPerKit_data();
    void oneHostKitPerKit();
    void debugManagerLifetime();

private:
    void startPlugin();
    // Stops the plug-in and the host, installs the kit, starts both again; the plug-in is then told of the
    // host's kits, after in_cBeforeKits. False when the kit could not be installed.
    bool restartInstalling(const QString& in_cKitFolder, const std::function<void()>& in_cBeforeKits = {});
    QString kit(const char* in_pName) const { return m_cSandbox.filePath(QLatin1String(in_pName)); }
    // Waits for the plug-in's next registry poll to take in the change.
    void waitForKits(const QStringList& in_cToolChains);
    // Copies the build's demo kit to in_cKit and the example workspace to in_cWorkspace.
    void copyExample(const QString& in_cKit, const QString& in_cWorkspace);
    // Registers the demo kit's copy at in_cKit and waits until the plug-in has taken it in.
    void registerDemoKit(const QString& in_cKit);
    // The demo kit copied to the folder and registered, the example workspace copied beside it.
    void installExample(const QString& in_cKit, const QString& in_cWorkspace);
    // Closes the workspace and every project without asking, and removes the kits.
    void closeWorkspace(const QStringList& in_cKits);

    QTemporaryDir m_cSandbox;
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<Plugin> m_pPlugin;
};

void TestKitSync::initTestCase()
{
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
    QVERIFY(SandboxKits::writeKit(kit("one"), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"), QStringLiteral("One")));
    QVERIFY(SandboxKits::writeKit(kit("two"), QStringLiteral("{00000000-0000-4000-8000-0000000000A2}"), QStringLiteral("Two")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kit("one")));
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    startPlugin();
}

void TestKitSync::cleanupTestCase()
{
    if (m_pPlugin)
        m_pPlugin->aboutToShutdown();
    m_pPlugin.reset();
    m_pType.reset();
    m_pExplorer.reset();
}

// As the host starts the plug-in: initialize, then the host's kits are loaded.
void TestKitSync::startPlugin()
{
    m_pPlugin = std::make_unique<Plugin>();
    m_pPlugin->initialize({}, nullptr);
    emit KitManager::instance()->kitsLoaded();
    QTRY_VERIFY(!m_pPlugin->isLoadingKits());
}

bool TestKitSync::restartInstalling(const QString& in_cKitFolder, const std::function<void()>& in_cBeforeKits)
{
    m_pPlugin->aboutToShutdown();
    m_pPlugin.reset();
    m_pExplorer->stop();
    const bool bInstalled = SandboxKits::kitreg(QStringLiteral("add"), in_cKitFolder);
    Morvanth::Config::Configurations::release();
    // The host's kits come after the plug-in's start; the fixture starts them at once, so the plug-in is
    // told of them here.
    m_pPlugin = std::make_unique<Plugin>();
    m_pPlugin->initialize({}, nullptr);
    m_pExplorer->start();
    if (in_cBeforeKits)
        in_cBeforeKits();
    m_pPlugin->onKitsLoaded();
    return bInstalled;
}

void TestKitSync::waitForKits(const QStringList& in_cToolChains)
{
    QTRY_COMPARE_WITH_TIMEOUT(pluginToolChains(), in_cToolChains, TestSupport::scaledTime(Plugin::pollMs * 4));
}

void TestKitSync::copyExample(const QString& in_cKit, const QString& in_cWorkspace)
{
    QVERIFY(TestSupport::addProjectMimeType());
    QVERIFY(TestSupport::addWorkspaceMimeType());
    QVERIFY(QProcess::execute("cp", {"-r", QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), in_cKit}) == 0);
    QVERIFY(QProcess::execute("cp", {"-r", QStringLiteral(ZELK_DEMO_WORKSPACE), in_cWorkspace}) == 0);
}

void TestKitSync::registerDemoKit(const QString& in_cKit)
{
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), in_cKit));
    QTRY_VERIFY_WITH_TIMEOUT(kitFolders(*m_pPlugin, demoKitUri(), {in_cKit}).contains("host kit " + in_cKit),
                             TestSupport::scaledTime(Plugin::pollMs * 4));
}

void TestKitSync::installExample(const QString& in_cKit, const QString& in_cWorkspace)
{
    copyExample(in_cKit, in_cWorkspace);
    if (!QTest::currentTestFailed())
        registerDemoKit(in_cKit);
}

void TestKitSync::closeWorkspace(const QStringList& in_cKits)
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    WorkspaceManager::instance()->closeAll();
    SessionManager::closeAllProjects();
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    for (const QString& cKit : in_cKits)
        QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), cKit));
    m_pPlugin->onApplySettings();
}

void TestKitSync::followsInstalledKits()
{
    QCOMPARE(pluginToolChains(), QStringList{"One - demo"});
    QCOMPARE(hostKits(), QStringList{"One - demo: Zelk.ToolChain.Type"});
    Kit* pKit = KitManager::kits().first();
    QVERIFY(pKit->isAutoDetected());
    QVERIFY(pKit->isSticky(ToolChainKitInformation::id()));
    QCOMPARE(DeviceTypeKitInformation::deviceTypeId(pKit), Core::Id("Zelk.Device.Type"));

    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kit("two")));
    waitForKits({"One - demo", "Two - demo"});
    QCOMPARE(hostKits(), QStringList({"One - demo: Zelk.ToolChain.Type", "Two - demo: Zelk.ToolChain.Type"}));
    QCOMPARE(KitManager::kits().first(), pKit);

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), kit("one")));
    waitForKits({"Two - demo"});
    QCOMPARE(hostKits(), QStringList{"Two - demo: Zelk.ToolChain.Type"});
    QCOMPARE(m_pPlugin->watchedKitFolders(), QStringList(kit("two")));
}

// A user's kit on a tool chain of another type stays, also when it shares that tool chain with another kit;
// a second kit on the plug-in's tool chain goes.
void TestKitSync::pluginKitsOnly()
{
    auto* pForeign = new TestProjects::TestToolChain;
    QVERIFY(ToolChainManager::registerToolChain(pForeign));
    for (const char* pName : {"Mine", "Mine too"}) {
        auto pKit = std::make_unique<Kit>();
        pKit->setUnexpandedDisplayName(QLatin1String(pName));
        ToolChainKitInformation::setToolChain(pKit.get(), pForeign);
        QVERIFY(KitManager::registerKit(std::move(pKit)));
    }
    auto pSecond = std::make_unique<Kit>();
    pSecond->setUnexpandedDisplayName(QStringLiteral("Second on plug-in"));
    ToolChainKitInformation::setToolChain(pSecond.get(), ToolChainKitInformation::toolChain(KitManager::kits().first(), "C"));
    QVERIFY(KitManager::registerKit(std::move(pSecond)));

    m_pPlugin->onKitsLoaded();
    QCOMPARE(hostKits(), QStringList({"Mine too: ZelkTest.ToolChain", "Mine: ZelkTest.ToolChain",
                                      "Two - demo: Zelk.ToolChain.Type"}));
}

// Applying the options page after it was shown registers missing tool chains and drops invalid ones of
// the plug-in; without the page shown nothing changes.
void TestKitSync::applySettings()
{
    auto* pPage = ExtensionSystem::PluginManager::getObject<Morvanth::Vrn::Plugin::SettingsPage>();
    QVERIFY(pPage);
    auto* pInvalid = new Morvanth::Vrn::ToolChain;
    pInvalid->setDisplayName(QStringLiteral("Gone - 1"));
    QVERIFY(ToolChainManager::registerToolChain(pInvalid));
    QSignalSpy cApplied(pPage, &Morvanth::Vrn::Plugin::SettingsPage::applySettings);
    pPage->apply();
    QCOMPARE(cApplied.count(), 0);
    QCOMPARE(pluginToolChains(), QStringList({"Gone - 1", "Two - demo"}));

    pPage->widget();
    pPage->apply();
    QCOMPARE(cApplied.count(), 1);
    QCOMPARE(pluginToolChains(), QStringList{"Two - demo"});
    pPage->finish();
}

// After a restart the stored tool chains and kits come back as they were, and the kit installed meanwhile
// is added.
void TestKitSync::restart()
{
    const QStringList cBefore = hostKits();
    QVERIFY(restartInstalling(kit("one")));
    QTRY_VERIFY(!m_pPlugin->isLoadingKits());
    QCOMPARE(pluginToolChains(), QStringList({"One - demo", "Two - demo"}));
    QStringList cAfter = cBefore + QStringList{"One - demo: Zelk.ToolChain.Type"};
    cAfter.sort();
    QCOMPARE(hostKits(), cAfter);
}

// A plug-in tool chain whose host kit went gets one again when the start-up project or its active target
// changes; setting the same start-up project again changes nothing.
void TestKitSync::startupProject()
{
    const auto dropHostKit = [] {
        for (Kit* pKit : KitManager::kits()) {
            if (pKit->displayName() == QStringLiteral("Two - demo"))
                KitManager::deregisterKit(pKit);
        }
    };
    const QStringList cAll = hostKits();
    const QList<Project*> cOpened = ProjectExplorerPlugin::openProjects(
        {TestProjects::writeTestProject(m_cSandbox.filePath(QStringLiteral("first.tproj")), {"main.c"}),
         TestProjects::writeTestProject(m_cSandbox.filePath(QStringLiteral("second.tproj")), {"main.c"})}).projects();
    QCOMPARE(cOpened.size(), 2);
    Project* pProject = cOpened.first();
    // Targets on the user's kits, which stay.
    for (Kit* pKit : KitManager::kits()) {
        if (pKit->displayName().startsWith(QStringLiteral("Mine")))
            pProject->addTarget(pProject->createTarget(pKit));
    }
    QCOMPARE(pProject->targets().size(), 2);
    QCOMPARE(SessionManager::startupProject(), pProject);

    dropHostKit();
    QVERIFY(hostKits() != cAll);
    SessionManager::setStartupProject(pProject);
    QVERIFY(hostKits() != cAll);
    SessionManager::setActiveTarget(pProject, pProject->targets().last(), SetActive::NoCascade);
    QCOMPARE(hostKits(), cAll);

    dropHostKit();
    SessionManager::setStartupProject(cOpened.last());
    QCOMPARE(hostKits(), cAll);
    // The former start-up project's target changes are no longer followed.
    dropHostKit();
    SessionManager::setActiveTarget(pProject, pProject->targets().first(), SetActive::NoCascade);
    QVERIFY(hostKits() != cAll);
    m_pPlugin->onKitsLoaded();
    SessionManager::closeAllProjects();
}

// The kit's properties a save writes into the project file: none while they are the kit's defaults.
static QString savedProperties(Morvanth::Vrn::Projects::Project* in_pProject)
{
    QString cError;
    if (!in_pProject->projectFile()->write(cError))
        return QStringLiteral("not written: ") + cError;
    QFile cFile(in_pProject->projectFilePath().toString());
    if (!cFile.open(QIODevice::ReadOnly))
        return QStringLiteral("not read");
    const QByteArray cText = cFile.readAll();
    return cText.contains("<property") ? QString::fromUtf8(cText) : QString();
}

// Open projects follow a kit that is removed and installed again while the IDE runs: the kit's target goes
// with it and comes back, the project file keeps the kit's configurations and stays unmodified, the panels
// and the kit's menu commands follow without touching the gone kit. A save meanwhile or after it came back
// writes the kit's defaults no more than one before.
void TestKitSync::kitGoesAndComesBack()
{
    using ZelkProject = Morvanth::Vrn::Projects::Project;
    QVERIFY(TestSupport::addProjectMimeType());
    const QString cOne = QString::fromUtf8(
        Morvanth::Config::Configurations::instance()->findKitByPath(kit("one").toStdString())->info.uri);
    Morvanth::Vrn::Debugger::DebugManager cMenus;
    ZelkProject* pProject = OpenedProjects::open(
        m_cSandbox.filePath(QStringLiteral("follow.x2p")),
        OpenedProjects::projectText({{cOne.toUtf8(), "Debug", "kitres://sim"}, {cOne.toUtf8(), "Release", "kitres://sim"}},
                                    {"device"}));
    QVERIFY(pProject);
    SessionManager::setStartupProject(pProject);
    QCOMPARE(pProject->activeKitName(), cOne.toStdString());
    QTRY_VERIFY(!simulatorTools().isEmpty());
    const QStringList cKeys = pProject->projectFile()->configurations().keys();
    Morvanth::Vrn::Projects::ProjectOrphansWidget cOrphans(pProject, nullptr);
    QVERIFY(treeTexts(cOrphans.findChild<QTreeWidget*>()).contains(QStringLiteral("No orphaned projects")));

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), kit("one")));
    m_pPlugin->onApplySettings();
    QVERIFY(pProject->targets().isEmpty());
    QCOMPARE(pProject->activeKitName(), std::string());
    QCOMPARE(pProject->projectFile()->configurations().keys(), cKeys);
    QVERIFY(!pProject->projectFile()->isModified());
    cOrphans.onKitsChanged();
    QVERIFY(treeTexts(cOrphans.findChild<QTreeWidget*>()).contains(QStringLiteral("Release")));
    QTRY_COMPARE(simulatorTools(), QStringList());
    QCOMPARE(savedProperties(pProject), QString());

    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kit("one")));
    m_pPlugin->onApplySettings();
    QCOMPARE(pProject->targets().size(), 1);
    QCOMPARE(pProject->activeKitName(), cOne.toStdString());
    QCOMPARE(pProject->activeTarget()->activeBuildConfiguration()->displayName(), QStringLiteral("Debug"));
    QVERIFY(!pProject->projectFile()->isModified());
    QTRY_VERIFY(!simulatorTools().isEmpty());
    QVERIFY(treeTexts(cOrphans.findChild<QTreeWidget*>()).contains(QStringLiteral("No orphaned projects")));
    QCOMPARE(savedProperties(pProject), QString());
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// Help > About lists the installed kits by name, each with its folder, build text, platform, status and
// description below it.
void TestKitSync::about()
{
    Core::Command* pCommand = Core::ActionManager::command("Zelk.About");
    QVERIFY(pCommand);
    QCOMPARE(pCommand->action()->text(), QStringLiteral("About Tarnwick Avt..."));
    QVERIFY(Core::ActionManager::actionContainer(Core::Constants::M_HELP)->menu()->actions().contains(pCommand->action()));
    QStringList cRows;
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&cRows](QWidget* in_pDialog) {
        auto* pAbout = qobject_cast<Morvanth::Vrn::Plugin::AboutDialog*>(in_pDialog);
        if (pAbout) {
            QTreeWidget* pTree = pAbout->treeWidget();
            for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* pKit = pTree->topLevelItem(i);
                cRows << QStringList{pKit->text(0), pKit->text(1), pKit->text(2), pKit->text(3), pKit->text(4)}.join('|');
                for (int j = 0; j < pKit->childCount(); ++j)
                    cRows << QStringLiteral("  ") + pKit->child(j)->text(0) + '|' + pKit->child(j)->text(1);
            }
            QVERIFY(pAbout->header()->text().contains(QStringLiteral("64bit Version: ")));
        }
        in_pDialog->close();
    });
    pCommand->action()->trigger();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cRows, QStringList({"One|" + kit("one") + "|demo|amd64|OK", "  |Simulated boards with one and two cores",
                                 "Two|" + kit("two") + "|demo|amd64|OK", "  |Simulated boards with one and two cores"}));
}

// The host restores its session as soon as it has announced its kits: by then a kit installed since the last
// run has its host kit, also when the plug-in's own kit load is still running.
void TestKitSync::kitsBeforeTheSession()
{
    QVERIFY(SandboxKits::writeKit(kit("three"), QStringLiteral("{00000000-0000-4000-8000-0000000000A3}"),
                                  QStringLiteral("Three")));
    QVERIFY(restartInstalling(kit("three")));
    QVERIFY(!m_pPlugin->isLoadingKits());
    QVERIFY(hostKits().contains(QStringLiteral("Three - demo: Zelk.ToolChain.Type")));

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), kit("three")));
    m_pPlugin->onApplySettings();
    QVERIFY(!hostKits().contains(QStringLiteral("Three - demo: Zelk.ToolChain.Type")));
}

// A kit registered while the plug-in brings the host's kits in step after the start-up load is watched and has
// its host kit once the registry poll saw it.
void TestKitSync::kitRegisteredDuringTheSync()
{
    QVERIFY(SandboxKits::writeKit(kit("four"), QStringLiteral("{00000000-0000-4000-8000-0000000000A4}"),
                                  QStringLiteral("Four")));
    QVERIFY(SandboxKits::writeKit(kit("five"), QStringLiteral("{00000000-0000-4000-8000-0000000000A5}"),
                                  QStringLiteral("Five")));
    bool bRegistered = false;
    const auto registerFive = [&] {
        if (!std::exchange(bRegistered, true))
            bRegistered = SandboxKits::kitreg(QStringLiteral("add"), kit("five"));
    };
    QMetaObject::Connection cToolChain;
    QMetaObject::Connection cKit;
    const bool bInstalled = restartInstalling(kit("four"), [&] {
        cToolChain = connect(ToolChainManager::instance(), &ToolChainManager::toolChainAdded, this, registerFive);
        cKit = connect(KitManager::instance(), &KitManager::kitAdded, this, registerFive);
    });
    disconnect(cToolChain);
    disconnect(cKit);
    QVERIFY(bInstalled);
    QVERIFY(bRegistered);
    QTRY_VERIFY_WITH_TIMEOUT(m_pPlugin->watchedKitFolders().contains(kit("five")), TestSupport::scaledTime(Plugin::pollMs * 4));
    QTRY_VERIFY_WITH_TIMEOUT(hostKits().contains(QStringLiteral("Five - demo: Zelk.ToolChain.Type")), TestSupport::scaledTime(Plugin::pollMs * 4));
    QVERIFY(hostKits().contains(QStringLiteral("Four - demo: Zelk.ToolChain.Type")));
    QStringList cWatched = m_pPlugin->watchedKitFolders();
    cWatched.sort();
    QCOMPARE(cWatched, QStringList({kit("five"), kit("four"), kit("one"), kit("two")}));

    for (const char* pName : {"four", "five"})
        QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), kit(pName)));
    m_pPlugin->onApplySettings();
    QVERIFY(!hostKits().contains(QStringLiteral("Four - demo: Zelk.ToolChain.Type")));
}

void TestKitSync::kitMovesToAnotherFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");
    QTest::newRow("while the IDE runs") << "six" << true;
    QTest::newRow("while the IDE is stopped") << "seven" << false;
}

// A kit registered again from another folder (moved or installed again; the same identity): every part of the
// IDE takes the new folder, at the next registry poll while it runs, and from its next start on.
void TestKitSync::kitMovesToAnotherFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, running);
    const QString cOld = m_cSandbox.filePath(name);
    const QString cNew = m_cSandbox.filePath(name + " moved");
    QVERIFY(SandboxKits::writeKit(cOld, QStringLiteral("{00000000-0000-4000-8000-0000000000B%1}").arg(int(running)), name));
    QVERIFY(QDir().mkpath(cOld + "/templates"));
    QVERIFY(QProcess::execute("cp", {"-r", QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/templates/workspace",
                                     cOld + "/templates/"}) == 0);
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cOld));
    const auto findOld = [&cOld] { return Morvanth::Config::Configurations::instance()->findKitByPath(cOld.toStdString()); };
    QTRY_VERIFY_WITH_TIMEOUT(findOld(), TestSupport::scaledTime(Plugin::pollMs * 4));
    const QString cUri = QString::fromUtf8(findOld()->info.uri);
    const auto folders = [&] { return kitFolders(*m_pPlugin, cUri, {cOld, cNew}).join(", "); };
    const auto expected = [](const QString& in_cFolder) {
        return QStringList({"model " + in_cFolder, "tool chain " + in_cFolder, "host kit " + in_cFolder,
                            "watched " + in_cFolder, "template " + in_cFolder + "/templates"})
            .join(", ");
    };
    QTRY_COMPARE_WITH_TIMEOUT(folders(), expected(cOld), TestSupport::scaledTime(Plugin::pollMs * 4));

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    if (running) {
        QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cNew));
        QTRY_COMPARE_WITH_TIMEOUT(folders(), expected(cNew), TestSupport::scaledTime(Plugin::pollMs * 4));
    }
    QVERIFY(restartInstalling(cNew));
    QTRY_VERIFY(!m_pPlugin->isLoadingKits());
    QCOMPARE(folders(), expected(cNew));

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), cNew));
    m_pPlugin->onApplySettings();
    QCOMPARE(folders(), QStringLiteral("model "));
}

void TestKitSync::openWorkspaceFollowsMovedKit_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<bool>("oldFolderGone");
    QTest::addColumn<bool>("movedAgain");
    QTest::newRow("the kit's project unchanged") << false << false << false << false;
    QTest::newRow("the kit's project with unsaved edits") << true << false << false << false;
    QTest::newRow("unsaved edits, the old folder then renamed away") << true << false << true << false;
    QTest::newRow("a debug session running") << false << true << false << false;
    // Both folders are renamed away before the save.
    QTest::newRow("unsaved edits, the kit moved again before the save") << true << false << true << true;
}

// A workspace open while its kit is registered again from another folder: its "sdk" alias, the kit's own project
// (opened through it) with its file tree, and the symbol files of the last build and of the device's sessions
// take the new folder at the next registry poll; the workspace still stores the project in "sdk://" form, with
// the dependencies on it. A kit's project with unsaved edits stays open where it is until it is saved, General
// Messages says where the save takes it; the save ends in the newest folder, also when the kit moved on before
// it. A session running meanwhile keeps its list until it ends; the list it leaves names the new folder.
void TestKitSync::openWorkspaceFollowsMovedKit()
{
    using ZelkProject = Morvanth::Vrn::Projects::Project;
    using Morvanth::Vrn::Projects::WorkspaceManager;
    QFETCH(bool, edited);
    QFETCH(bool, debugging);
    QFETCH(bool, oldFolderGone);
    QFETCH(bool, movedAgain);
    const QString cRow = QString::fromLatin1(QTest::currentDataTag()).section(' ', -1);
    const QString cOld = m_cSandbox.filePath("demokit-" + cRow);
    const QString cNew = cOld + "-moved";
    const QString cWorkspace = m_cSandbox.filePath("ws-" + cRow);
    copyExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;
    // What a build of the kit's project left in the kit.
    QVERIFY(QDir().mkpath(cOld + "/demo/Debug"));
    QVERIFY(QFile::copy(cOld + "/demo/demo.elf", cOld + "/demo/Debug/demo.elf"));
    registerDemoKit(cOld);
    if (QTest::currentTestFailed())
        return;

    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QPointer<ZelkProject> pDemo = openProject("Demo");
    ZelkProject* pApp = openProject("App");
    QVERIFY(pDemo && pApp);
    QCOMPARE(pDemo->projectFilePath().toString(), cOld + "/demo/demo.x2p");
    QCOMPARE(WorkspaceManager::instance()->aliasValue("sdk"), cOld);
    auto* pBuild = qobject_cast<Morvanth::Vrn::BuildConfiguration*>(pApp->activeTarget()->activeBuildConfiguration());
    QVERIFY(pBuild);
    pBuild->addSymbolFile("cpu0", (cOld + "/demo/Debug/demo.elf").toStdString());
    const auto symbolFiles = [] {
        QStringList cFiles;
        for (const Morvanth::Debugger::ELF& cFile : Morvanth::Vrn::Debugger::DebugManager::buildSymbolFiles())
            cFiles << QString::fromStdString(cFile.core + ' ' + cFile.file);
        return cFiles;
    };
    QCOMPARE(symbolFiles(), QStringList("cpu0 " + cOld + "/demo/Debug/demo.elf"));
    // A session on a device ended with the old folder's file in its list, as the start-up project stores it.
    Morvanth::Vrn::Debugger::DebugManager* pDebug = &cDebug;
    const std::string cDevice = "device://sim/dual";
    const QString cStore = Morvanth::Vrn::Settings::storeName(pApp->projectFilePath().toString()) + ".settings";
    pDebug->setSessionSymbolFiles(cDevice, {{"cpu0", (cOld + "/demo/Debug/demo.elf").toStdString()}});
    const auto sessionFiles = [pDebug, cDevice] {
        QStringList cFiles;
        for (const Morvanth::Debugger::ELF& cFile : pDebug->sessionSymbolFiles(cDevice))
            cFiles << QString::fromStdString(cFile.core + ' ' + cFile.file);
        return cFiles;
    };
    QCOMPARE(sessionFiles(), QStringList("cpu0 " + cOld + "/demo/Debug/demo.elf"));
    QVERIFY(ProjectFileFixture::readFile(cStore).contains((cOld + "/demo/Debug/demo.elf").toUtf8()));
    if (debugging)
        QVERIFY(pDebug->startSession(demoKitUri().toStdString(), cDevice, pDebug->sessionSymbolFiles(cDevice), 0, false));
    if (edited) {
        QVERIFY(pDemo->projectFile()->addTarget("edited", "device"));
        pDemo->projectFile()->setModified(true);
    }
    const int nMessages = Core::MessageManager::messages().size();

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cNew));
    QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->aliasValue("sdk"), cNew,
                              TestSupport::scaledTime(Plugin::pollMs * 4));
    QCOMPARE(symbolFiles(), QStringList("cpu0 " + cNew + "/demo/Debug/demo.elf"));
    if (debugging)
        pDebug->stopSession(false);
    // The next session restores the new folder's file, from the store and from what the debugger holds.
    const QByteArray cStored = ProjectFileFixture::readFile(cStore);
    QVERIFY2(cStored.contains((cNew + "/demo/Debug/demo.elf").toUtf8()) &&
                 !cStored.contains((cOld + '/').toUtf8()),
             cStored.constData());
    QCOMPARE(sessionFiles(), QStringList("cpu0 " + cNew + "/demo/Debug/demo.elf"));
    QVERIFY(pDemo);
    QTRY_COMPARE(pDemo->projectFilePath().toString(), (edited ? cOld : cNew) + "/demo/demo.x2p");
    QCOMPARE(pDemo->projectFile()->isModified(), edited);
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    QCOMPARE(cMessages.contains("unsaved changes"), edited);
    QString cLast = cNew;
    if (edited) {
        // Told where the save takes the edits; the save puts them where the workspace reads the project.
        QVERIFY2(cMessages.contains(cNew + "/demo/demo.x2p"), qPrintable(cMessages));
        if (movedAgain) {
            cLast = cNew + "-again";
            const int nBefore = Core::MessageManager::messages().size();
            QVERIFY(QProcess::execute("cp", {"-a", cNew, cLast}) == 0);
            QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cLast));
            QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->aliasValue("sdk"), cLast,
                                      TestSupport::scaledTime(Plugin::pollMs * 4));
            const QString cAgain = Core::MessageManager::messages().mid(nBefore).join('\n');
            QVERIFY2(cAgain.contains("unsaved changes") && cAgain.contains(cLast + "/demo/demo.x2p"),
                     qPrintable(cAgain));
            QVERIFY(QDir().rename(cNew, cNew + "-gone"));
        }
        if (oldFolderGone)
            QVERIFY(QDir().rename(cOld, cOld + "-gone"));
        QString cError;
        QVERIFY2(pDemo->projectFile()->save(&cError), qPrintable(cError));
        QTRY_COMPARE(pDemo->projectFilePath().toString(), cLast + "/demo/demo.x2p");
        const QByteArray cSavedProject = ProjectFileFixture::readFile(cLast + "/demo/demo.x2p");
        QVERIFY2(cSavedProject.contains("<target name=\"edited\"/>") && cSavedProject.contains("<file path=\"demo.c\"/>"),
                 cSavedProject.constData());
        // The kit's own file is kept beside.
        QVERIFY(!ProjectFileFixture::readFile(cLast + "/demo/demo.x2p.bak").contains("edited"));
        QVERIFY(ProjectFileFixture::readFile(cLast + "/demo/demo.x2p.bak").contains("<file path=\"demo.c\"/>"));
        QVERIFY(!pDemo->projectFile()->isModified());
    }
    QCOMPARE(pDemo->containerNode()->displayName(), QStringLiteral("Demo"));
    // The file tree is built again after the project is read from the new folder.
    const auto filesOutside = [pDemo, &cLast] {
        QStringList cOutside;
        for (const Utils::FileName& cFile : pDemo->files(Project::SourceFiles))
            if (!cFile.toString().startsWith(cLast + "/demo/"))
                cOutside << cFile.toString();
        return pDemo->files(Project::SourceFiles).isEmpty() ? QStringList("none") : cOutside;
    };
    QTRY_COMPARE_WITH_TIMEOUT(filesOutside(), QStringList(), TestSupport::scaledTime(5000));
    QCOMPARE(projectDependencies(), QStringList({"App->Demo", "App->Lib", "Lib->Demo"}));
    QVERIFY(WorkspaceManager::instance()->saveWorkspace());
    const QByteArray cSaved = ProjectFileFixture::readFile(cWorkspace + "/demo.x2w");
    QVERIFY2(cSaved.contains("path=\"sdk://demo/demo.x2p\"") && cSaved.count("<project name=\"Demo\"/>") == 2,
             cSaved.constData());
    // The session keeps the dependencies on the kit project under its new file.
    QVERIFY(SessionManager::save());
    const QByteArray cSession =
        ProjectFileFixture::readFile(SessionManager::sessionNameToFileName(SessionManager::activeSession()));
    QVERIFY2(!cSession.contains((cOld + '/').toUtf8()) && cSession.count((cLast + "/demo/demo.x2p").toUtf8()) == 3,
             cSession.constData());
    QVERIFY(cDialogs.wait());

    closeWorkspace({cLast});
}

// The workspace's kit removed while the start-up project is built with another kit: that kit did not move there,
// so nothing takes its folder: not the "sdk" alias, not the kit's own project, not the symbol files a store lists.
void TestKitSync::removedKitIsNotTakenForAnother()
{
    using ZelkProject = Morvanth::Vrn::Projects::Project;
    using Morvanth::Vrn::Projects::WorkspaceManager;
    const QString cOld = m_cSandbox.filePath("demokit-removed");
    const QString cOther = m_cSandbox.filePath("otherkit");
    const QString cWorkspace = m_cSandbox.filePath("ws-removed");
    const QString cOtherUri = QStringLiteral("kitres://{00000000-0000-4000-8000-0000000000C1}");
    copyExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(SandboxKits::writeKit(cOther, cOtherUri.mid(9), QStringLiteral("Other")));
    // The workspace's probe is built with the other kit.
    QByteArray cProbe = ProjectFileFixture::readFile(cWorkspace + "/probe/probe.x2p");
    QVERIFY(cProbe.contains(demoKitUri().toUtf8()));
    cProbe.replace(demoKitUri().toUtf8(), cOtherUri.toUtf8());
    QVERIFY(ProjectFileFixture::writeFile(cWorkspace + "/probe/probe.x2p", cProbe));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cOther));
    registerDemoKit(cOld);
    if (QTest::currentTestFailed())
        return;
    const auto otherKit = [&cOther] {
        const auto* pKit = Morvanth::Config::Configurations::instance()->findKitByPath(cOther.toStdString());
        return pKit ? QString::fromUtf8(pKit->info.uri) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(kitFolders(*m_pPlugin, otherKit(), {cOther}).contains("host kit " + cOther),
                             TestSupport::scaledTime(Plugin::pollMs * 4));

    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QPointer<ZelkProject> pDemo = openProject("Demo");
    ZelkProject* pApp = openProject("App");
    ZelkProject* pProbe = openProject("Probe");
    QVERIFY(pDemo && pApp && pProbe);
    QCOMPARE(WorkspaceManager::instance()->aliasValue("sdk"), cOld);
    const std::string cDevice = "device://sim/dual";
    const QString cElf = cOld + "/demo/Debug/demo.elf";
    const QString cStore = Morvanth::Vrn::Settings::storeName(pApp->projectFilePath().toString()) + ".settings";
    cDebug.setSessionSymbolFiles(cDevice, {{"cpu0", cElf.toStdString()}});
    QVERIFY(ProjectFileFixture::readFile(cStore).contains(cElf.toUtf8()));
    SessionManager::setStartupProject(pProbe);
    QCOMPARE(QString::fromStdString(pProbe->activeKitName()), otherKit());

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), cOld));
    m_pPlugin->onApplySettings();
    QVERIFY(!kitFolders(*m_pPlugin, demoKitUri(), {cOld}).contains("host kit " + cOld));
    QCOMPARE(WorkspaceManager::instance()->aliasValue("sdk"), cOld);
    QVERIFY(pDemo);
    QCOMPARE(pDemo->projectFilePath().toString(), cOld + "/demo/demo.x2p");
    const QByteArray cStored = ProjectFileFixture::readFile(cStore);
    QVERIFY2(cStored.contains(cElf.toUtf8()) && !cStored.contains(cOther.toUtf8()), cStored.constData());
    QVERIFY(cDialogs.wait());

    closeWorkspace({cOther});
}

// The kit registered again from another folder, the old folder then renamed away, with the example workspace
// open, a breakpoint in the kit project's demo.c and that file open: the kit project builds in the new folder, the
// breakpoint and the editor take the new file (the breakpoint resolves in a session, no second editor opens), and
// the session saved then names only the new folder's files (the dependencies on the kit project, its editors).
void TestKitSync::sessionFollowsMovedKit()
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    const QString cOld = m_cSandbox.filePath("demokit-whole");
    const QString cNew = cOld + "-moved";
    const QString cWorkspace = m_cSandbox.filePath("ws-whole");
    installExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    TextEditor::PlainTextEditorFactory cEditorFactory;
    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QVERIFY(openProject("Demo") && openProject("App"));
    QCOMPARE(SessionManager::startupProject(), openProject("App"));
    const QStringList cDependencies = projectDependencies();
    QVERIFY(cDependencies.contains("App->Demo"));
    QVERIFY(Core::EditorManager::openEditor(cOld + "/demo/demo.c"));
    // As the editor's margin sets it: its text is read from the file's editor.
    QCOMPARE(cDebug.setSourceBreakpoint(Morvanth::Vrn::Debugger::DebugManager::ModeBreakpoint, cOld + "/demo/demo.c",
                                        11),
             11);
    QCOMPARE(cDebug.breakpointHandler()->size(), 1);
    QPointer<Morvanth::Debugger::Breakpoint> pBreakpoint = cDebug.breakpointHandler()->at(0);
    QVERIFY(pBreakpoint);
    QCOMPARE(Core::DocumentModel::openedDocuments().size(), 1);

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    // The new folder's demo.c differs: its editor reads it again.
    {
        QFile cSource(cNew + "/demo/demo.c");
        QVERIFY(cSource.open(QIODevice::Append));
        QVERIFY(cSource.write("/* moved */\n") > 0);
    }
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cNew));
    QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->aliasValue("sdk"), cNew,
                              TestSupport::scaledTime(Plugin::pollMs * 4));
    QTRY_COMPARE(openProject("Demo")->projectFilePath().toString(), cNew + "/demo/demo.x2p");
    QVERIFY(QDir().rename(cOld, cOld + "-gone"));

    // The kit project's build runs the new folder's program in the new folder.
    BuildStepList* pBuild =
        openProject("Demo")->activeTarget()->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD);
    QVERIFY(pBuild && !pBuild->steps().isEmpty());
    QStringList cOutput;
    const QMetaObject::Connection cOutputConnection =
        connect(BuildManager::instance(), &BuildManager::outputAdded, this,
                [&cOutput](const QString& in_cText) { cOutput << in_cText; });
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    QVERIFY(BuildManager::buildLists({pBuild}, {"Demo"}));
    QVERIFY(cFinished.wait(TestSupport::scaledTime(20000)));
    disconnect(cOutputConnection);
    QVERIFY2(cFinished[0][0].toBool(), qPrintable(cOutput.join('\n')));
    const ProjectExplorer::ProcessParameters* pParameters =
        qobject_cast<ProjectExplorer::AbstractProcessStep*>(pBuild->steps().first())->processParameters();
    QVERIFY2(pParameters->command().startsWith(cNew + '/'), qPrintable(pParameters->command()));
    QCOMPARE(pParameters->workingDirectory(), cNew + "/demo");

    // The breakpoint and the editor are on the new file; a session resolves the breakpoint there.
    QVERIFY(pBreakpoint);
    QCOMPARE(QString::fromStdString(qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint)->fileName()),
             cNew + "/demo/demo.c");
    QCOMPARE(Core::DocumentModel::editorsForFilePath(cOld + "/demo/demo.c").size(), 0);
    QCOMPARE(Core::DocumentModel::openedDocuments().size(), 1);
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(cNew + "/demo/demo.c");
    QCOMPARE(cEditors.size(), 1);
    QCOMPARE(Core::EditorManager::openEditor(cNew + "/demo/demo.c"), cEditors.first());
    // The file read again keeps the breakpoint on its line, in the editor and as stored.
    auto* pText = qobject_cast<TextEditor::TextDocument*>(cEditors.first()->document());
    QVERIFY(pText && pText->plainText().endsWith("/* moved */\n"));
    QCOMPARE(qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint)->lineNumber(true), 11);
    QTRY_COMPARE(pText->marks().size(), 1);
    QCOMPARE(pText->marks().first()->lineNumber(), 11);
    QVERIFY(cDebug.startSession(demoKitUri().toStdString(), "device://sim/solo",
                                {{"cpu0", (cNew + "/demo/demo.elf").toStdString()}}, 0, false));
    QTRY_COMPARE_WITH_TIMEOUT(pBreakpoint->state(), int(Morvanth::Debugger::Breakpoint::State::Enabled),
                              TestSupport::scaledTime(5000));
    cDebug.stopSession(false);

    // The session names the new folder's files only: its dependencies and editors.
    QVERIFY(SessionManager::save());
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    const QByteArray cSaved = ProjectFileFixture::readFile(cSession);
    QVERIFY2(!cSaved.contains((cOld + '/').toUtf8()) && cSaved.contains((cNew + "/demo/demo.c").toUtf8())
                 && cSaved.contains((cNew + "/demo/demo.x2p").toUtf8()),
             cSaved.constData());
    QVERIFY(cDialogs.wait());

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cNew});
}

void TestKitSync::sessionFollowsKitMovedAgain_data()
{
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("savedBetween");
    QTest::newRow("twice") << 2 << false;
    QTest::newRow("three times") << 3 << false;
    QTest::newRow("three times, the session saved after each") << 3 << true;
}

// The kit moved again and again in one run, each old folder renamed away: the session names the last folder's
// files only, with every dependency on the kit's project.
void TestKitSync::sessionFollowsKitMovedAgain()
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    QFETCH(int, moves);
    QFETCH(bool, savedBetween);
    const QString cRow = QString::number(moves) + (savedBetween ? "s" : "");
    const QString cFirst = m_cSandbox.filePath("demokit-again" + cRow);
    const QString cWorkspace = m_cSandbox.filePath("ws-again" + cRow);
    installExample(cFirst, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    TextEditor::PlainTextEditorFactory cEditorFactory;
    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QVERIFY(openProject("Demo") && openProject("App"));
    const QStringList cDependencies = projectDependencies();
    QVERIFY(cDependencies.contains("App->Demo") && cDependencies.contains("Lib->Demo"));
    QVERIFY(Core::EditorManager::openEditor(cFirst + "/demo/demo.c"));
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    QStringList cLeft;
    QString cFolder = cFirst;
    for (int i = 1; i <= moves; ++i) {
        const QString cNext = cFirst + "-" + QString::number(i);
        QVERIFY(QProcess::execute("cp", {"-a", cFolder, cNext}) == 0);
        QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cNext));
        QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->aliasValue("sdk"), cNext,
                                  TestSupport::scaledTime(Plugin::pollMs * 4));
        QTRY_COMPARE(openProject("Demo")->projectFilePath().toString(), cNext + "/demo/demo.x2p");
        QVERIFY(QDir().rename(cFolder, cFolder + "-gone"));
        cLeft << cFolder;
        cFolder = cNext;
        QCOMPARE(projectDependencies(), cDependencies);
        if (savedBetween)
            QVERIFY(SessionManager::save());
    }

    QVERIFY(SessionManager::save());
    const QByteArray cSaved = ProjectFileFixture::readFile(cSession);
    for (const QString& cOld : qAsConst(cLeft))
        QVERIFY2(!cSaved.contains((cOld + '/').toUtf8()), cSaved.constData());
    QVERIFY2(cSaved.contains((cFolder + "/demo/demo.c").toUtf8())
                 && cSaved.count((cFolder + "/demo/demo.x2p").toUtf8()) == 3,
             cSaved.constData());
    QVERIFY(cDialogs.wait());

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cFolder});
}

// A session left by a run that ended before the kit's last move names the kit's project under a folder that is
// gone; the workspace names it by "sdk://". The workspace's dependencies hold, and the session forgets the
// folder.
void TestKitSync::sessionKeepsWorkspaceDependencies()
{
    const QString cKit = m_cSandbox.filePath("demokit-stale");
    const QString cGone = cKit + "-gone";
    const QString cWorkspace = m_cSandbox.filePath("ws-stale");
    installExample(cKit, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    // The workspaces follow the host's session of now, as in the IDE, where the host's session comes first.
    delete Morvanth::Vrn::Projects::WorkspaceManager::instance();
    Morvanth::Vrn::Projects::WorkspaceManager::instance();
    const QString cApp = cWorkspace + "/app/app.x2p";
    const QString cLib = cWorkspace + "/lib/lib.x2p";
    const QString cStaleDemo = cGone + "/demo/demo.x2p";
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    const QVariantMap cData{
        {"ProjectList", QStringList({cApp, cStaleDemo, cLib})},
        {"StartupProject", cApp},
        {"OpenEditors", QVariantList({QVariantMap({{"File", cKit + "/demo/demo.c"}, {"Line", 3}, {"Column", 0}})})},
        {"ProjectDependencies", QVariantMap({{cApp, QStringList({cLib, cStaleDemo})}, {cLib, QStringList({cStaleDemo})}})},
        {"SessionValues", QVariantMap({{"Zelk.Workspace", cWorkspace + "/demo.x2w"},
                                       {"Zelk.WorkspaceKits", QStringList({demoKitUri()})}})}};
    QVERIFY(Utils::PersistentSettings::save(cSession, cData));

    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    TextEditor::PlainTextEditorFactory cEditorFactory;
    QVERIFY(SessionManager::loadSession(SessionManager::activeSession()));
    // The load itself leaves the file as it was: a run that ends without saving loses nothing of it.
    QCOMPARE(Utils::PersistentSettings::load(cSession).value("OpenEditors"), cData.value("OpenEditors"));
    QVERIFY(openProject("Demo") && openProject("App") && openProject("Lib"));
    QCOMPARE(openProject("Demo")->projectFilePath().toString(), cKit + "/demo/demo.x2p");
    QCOMPARE(projectDependencies(), QStringList({"App->Demo", "App->Lib", "Lib->Demo"}));
    QVERIFY(SessionManager::save());
    const QByteArray cSaved = ProjectFileFixture::readFile(cSession);
    QVERIFY2(!cSaved.contains(cGone.toUtf8()) && cSaved.count((cKit + "/demo/demo.x2p").toUtf8()) == 3,
             cSaved.constData());
    QVERIFY(cDialogs.wait());

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cKit});
}

void TestKitSync::sessionFollowsKitMovedWhileClosed_data()
{
    QTest::addColumn<bool>("oldFolderGone");
    QTest::newRow("the old folder renamed away") << true;
    QTest::newRow("the old folder left, with an edit the new one lacks") << false;
}

// The example workspace saved in a session with a breakpoint in the kit project's demo.c, that file open and a
// symbol file of the kit's folder stored; closed; the kit registered from a copy in another folder. The session
// loaded again restores one editor, on the new folder's demo.c; the breakpoint is on that file and resolves in a
// session; the stored symbol files name the new folder; General Messages says once where the kit moved, and
// which of its project's files keep edits in the old folder.
void TestKitSync::sessionFollowsKitMovedWhileClosed()
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    QFETCH(bool, oldFolderGone);
    const QString cRow = oldFolderGone ? "gone" : "left";
    const QString cOld = m_cSandbox.filePath("demokit-closed-" + cRow);
    const QString cNew = cOld + "-moved";
    const QString cWorkspace = m_cSandbox.filePath("ws-closed-" + cRow);
    installExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    // The workspaces follow the host's session of now, as in the IDE.
    delete WorkspaceManager::instance();
    WorkspaceManager::instance();
    TextEditor::PlainTextEditorFactory cEditorFactory;
    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QVERIFY(openProject("Demo") && openProject("App"));
    QVERIFY(Core::EditorManager::openEditor(cOld + "/demo/demo.c"));
    QCOMPARE(cDebug.setSourceBreakpoint(Morvanth::Vrn::Debugger::DebugManager::ModeBreakpoint, cOld + "/demo/demo.c",
                                        11),
             11);
    const QString cStore = Morvanth::Vrn::Settings::storeName(openProject("App")->projectFilePath().toString())
                           + ".settings";
    cDebug.setSessionSymbolFiles("device://sim/dual", {{"cpu0", (cOld + "/demo/demo.elf").toStdString()}});
    QVERIFY(ProjectFileFixture::readFile(cStore).contains((cOld + "/demo/demo.elf").toUtf8()));
    // The IDE ends: the session is saved, the projects write their stores as they close.
    const QString cSession = SessionManager::sessionNameToFileName(SessionManager::activeSession());
    QVERIFY(SessionManager::save());
    const QVariantMap cSaved = Utils::PersistentSettings::load(cSession);
    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({});
    QVERIFY(Utils::PersistentSettings::save(cSession, cSaved));
    QCOMPARE(cDebug.breakpointHandler()->size(), 0);

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    registerDemoKit(cNew);
    if (QTest::currentTestFailed())
        return;
    if (oldFolderGone) {
        QVERIFY(QDir().rename(cOld, cOld + "-gone"));
    } else {
        QFile cEdited(cOld + "/demo/demo.c");
        QVERIFY(cEdited.open(QIODevice::Append));
        QVERIFY(cEdited.write("/* an edit made in the old folder */\n") > 0);
    }
    const int nMessages = Core::MessageManager::messages().size();
    QVERIFY(SessionManager::loadSession(SessionManager::activeSession()));

    QVERIFY(openProject("Demo") && openProject("App"));
    QCOMPARE(openProject("Demo")->projectFilePath().toString(), cNew + "/demo/demo.x2p");
    // One editor, on the new folder's file; opening the file again finds it.
    const auto documents = [] {
        QStringList cFiles;
        for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
            cFiles << pDocument->filePath().toString();
        return cFiles;
    };
    QCOMPARE(documents(), QStringList(cNew + "/demo/demo.c"));
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(cNew + "/demo/demo.c");
    QCOMPARE(cEditors.size(), 1);
    QCOMPARE(Core::EditorManager::openEditor(cNew + "/demo/demo.c"), cEditors.first());
    QCOMPARE(Core::DocumentModel::openedDocuments().size(), 1);
    // The breakpoint is on the new file and resolves in a session.
    QCOMPARE(cDebug.breakpointHandler()->size(), 1);
    QPointer<Morvanth::Debugger::Breakpoint> pBreakpoint = cDebug.breakpointHandler()->at(0);
    auto* pSource = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint);
    QVERIFY(pSource);
    QCOMPARE(QString::fromStdString(pSource->fileName()), cNew + "/demo/demo.c");
    QVERIFY(cDebug.startSession(demoKitUri().toStdString(), "device://sim/solo",
                                {{"cpu0", (cNew + "/demo/demo.elf").toStdString()}}, 0, false));
    QTRY_COMPARE_WITH_TIMEOUT(pBreakpoint->state(), int(Morvanth::Debugger::Breakpoint::State::Enabled),
                              TestSupport::scaledTime(5000));
    cDebug.stopSession(false);
    // The stored symbol files name the new folder.
    const QByteArray cStored = ProjectFileFixture::readFile(cStore);
    QVERIFY2(cStored.contains((cNew + "/demo/demo.elf").toUtf8()) && !cStored.contains((cOld + '/').toUtf8()),
             cStored.constData());
    // Said once, with the files whose edits stay behind.
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    const QStringList cSaid = cMessages.filter("was moved while the IDE was closed");
    QVERIFY2(cSaid.size() == 1 && cSaid.first().contains("'" + cNew + "'") && cSaid.first().contains("'" + cOld + "'"),
             qPrintable(cMessages.join('\n')));
    QCOMPARE(cSaid.first().contains("stay in the old folder"), !oldFolderGone);
    if (!oldFolderGone)
        QVERIFY2(cSaid.first().contains(cOld + "/demo/demo.c") && !cSaid.first().contains(cOld + "/demo/demo.x2p"),
                 qPrintable(cSaid.first()));
    QVERIFY(cDialogs.wait());

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cNew});
}

// The kit moved while the IDE was closed, its old folder left: the load that finds the move follows it. The
// user then opens the old folder's demo.c on purpose and sets a breakpoint there; a switch to another session
// and back leaves both on the old folder's file.
void TestKitSync::kitMoveIsFollowedOnce()
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    const QString cOld = m_cSandbox.filePath("demokit-once");
    const QString cNew = cOld + "-moved";
    const QString cWorkspace = m_cSandbox.filePath("ws-once");
    installExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    delete WorkspaceManager::instance();
    WorkspaceManager::instance();
    TextEditor::PlainTextEditorFactory cEditorFactory;
    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QVERIFY(openProject("Demo") && openProject("App"));
    const QString cSessionName = SessionManager::activeSession();
    const QString cSession = SessionManager::sessionNameToFileName(cSessionName);
    QVERIFY(SessionManager::save());
    const QVariantMap cSaved = Utils::PersistentSettings::load(cSession);
    closeWorkspace({});
    QVERIFY(Utils::PersistentSettings::save(cSession, cSaved));

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    registerDemoKit(cNew);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(SessionManager::loadSession(cSessionName));
    QCOMPARE(openProject("Demo")->projectFilePath().toString(), cNew + "/demo/demo.x2p");

    const QString cOldFile = cOld + "/demo/demo.c";
    QVERIFY(Core::EditorManager::openEditor(cNew + "/demo/demo.c"));
    QVERIFY(Core::EditorManager::openEditor(cOldFile));
    QCOMPARE(cDebug.setSourceBreakpoint(Morvanth::Vrn::Debugger::DebugManager::ModeBreakpoint, cOldFile, 11), 11);
    const auto shown = [&cDebug] {
        QStringList cFiles;
        for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
            cFiles << "editor " + pDocument->filePath().toString();
        for (int i = 0; i < cDebug.breakpointHandler()->size(); ++i)
            if (auto* pSource = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(cDebug.breakpointHandler()->at(i)))
                cFiles << "breakpoint " + QString::fromStdString(pSource->fileName());
        cFiles.sort();
        return cFiles;
    };
    const QStringList cBefore = shown();
    QVERIFY2(cBefore.contains("editor " + cOldFile) && cBefore.contains("breakpoint " + cOldFile),
             qPrintable(cBefore.join('\n')));

    QVERIFY(SessionManager::createSession("kit-once-other"));
    QVERIFY(SessionManager::loadSession("kit-once-other"));
    QVERIFY(SessionManager::loadSession(cSessionName));
    QVERIFY(openProject("Demo"));
    QCOMPARE(shown(), cBefore);
    QVERIFY(cDialogs.wait());

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cNew});
}

void TestKitSync::editedKitFileAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("otherVersion");
    QTest::addColumn<bool>("oldFolderGone");
    QTest::addColumn<int>("answer");
    QTest::newRow("the same file in the new folder") << false << false << int(QMessageBox::NoButton);
    QTest::newRow("the same file, the old folder moved away") << false << true << int(QMessageBox::NoButton);
    QTest::newRow("another version, the save declined") << true << false << int(QMessageBox::Cancel);
    QTest::newRow("another version, the old folder moved away, the save declined")
        << true << true << int(QMessageBox::Cancel);
    QTest::newRow("another version, the save confirmed") << true << false << int(QMessageBox::Save);
}

// An editor of the kit project's demo.c with unsaved edits while the kit is registered from another folder: the
// editor takes the new folder's file with its edits. Where that file differs from the one edited (another version
// of the kit), a save asks first; declined, the file stays as it is and the edits stay unsaved. A plain move,
// whose old folder is gone, asks nothing.
void TestKitSync::editedKitFileAsksBeforeReplacing()
{
    using Morvanth::Vrn::Projects::WorkspaceManager;
    QFETCH(bool, otherVersion);
    QFETCH(bool, oldFolderGone);
    QFETCH(int, answer);
    const QString cRow = QString::number(answer) + (oldFolderGone ? "-gone" : "");
    const QString cOld = m_cSandbox.filePath("demokit-edited" + cRow);
    const QString cNew = cOld + "-moved";
    const QString cWorkspace = m_cSandbox.filePath("ws-edited" + cRow);
    installExample(cOld, cWorkspace);
    if (QTest::currentTestFailed())
        return;

    TextEditor::PlainTextEditorFactory cEditorFactory;
    Morvanth::Vrn::Debugger::DebugManager cDebug;
    TestSupport::DialogAnswerer cDialogs;
    ProjectExplorerPlugin::openProject(cWorkspace + "/demo.x2w");
    QVERIFY(openProject("Demo"));
    Core::IEditor* pEditor = Core::EditorManager::openEditor(cOld + "/demo/demo.c");
    QVERIFY(pEditor);
    QPointer<TextEditor::TextDocument> pDocument = qobject_cast<TextEditor::TextDocument*>(pEditor->document());
    QVERIFY(pDocument);
    const QString cEdited = QStringLiteral("/* the user's unsaved text */\n");
    const auto type = [&pDocument](const QString& in_cText) {
        QTextCursor cCursor(pDocument->document());
        cCursor.select(QTextCursor::Document);
        cCursor.insertText(in_cText);
    };
    type(cEdited);
    QVERIFY(pDocument->isModified());

    QVERIFY(QProcess::execute("cp", {"-a", cOld, cNew}) == 0);
    QByteArray cNewText = ProjectFileFixture::readFile(cNew + "/demo/demo.c");
    if (otherVersion) {
        cNewText += "/* another version of the kit */\n";
        QVERIFY(ProjectFileFixture::writeFile(cNew + "/demo/demo.c", cNewText));
    }
    if (oldFolderGone)
        QVERIFY(QDir().rename(cOld, cOld + "-gone"));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cNew));
    QTRY_COMPARE_WITH_TIMEOUT(WorkspaceManager::instance()->aliasValue("sdk"), cNew,
                              TestSupport::scaledTime(Plugin::pollMs * 4));
    QVERIFY(pDocument);
    QCOMPARE(pDocument->filePath().toString(), cNew + "/demo/demo.c");
    QVERIFY(pDocument->isModified());

    if (answer != QMessageBox::NoButton)
        cDialogs.button(QMessageBox::StandardButton(answer)).withText(cNew + "/demo/demo.c");
    const bool bSaved = Core::DocumentManager::saveDocument(pDocument);
    QVERIFY(cDialogs.wait());
    const bool bReplaced = answer != QMessageBox::Cancel;
    QCOMPARE(bSaved, bReplaced);
    QVERIFY(pDocument);
    QCOMPARE(pDocument->isModified(), !bReplaced);
    QCOMPARE(ProjectFileFixture::readFile(cNew + "/demo/demo.c"), bReplaced ? cEdited.toUtf8() : cNewText);
    // Once replaced, the next save does not ask again.
    if (bReplaced) {
        type(cEdited + cEdited);
        QVERIFY(Core::DocumentManager::saveDocument(pDocument));
    }

    Core::EditorManager::closeAllEditors(false);
    closeWorkspace({cNew});
}

void TestKitSync::oneHostKitPerKit_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("no more kits") << 0;
    QTest::newRow("one more kit") << 1;
    QTest::newRow("fifty more kits") << 50;
}

// However many kits are installed, each has one sticky host kit on its own tool chain, made once: another sync
// and a restart keep the same host kits, and kits removed take theirs along.
void TestKitSync::oneHostKitPerKit()
{
    QFETCH(int, count);
    const QStringList cBefore = hostKitRecords();
    const QStringList cStart = hostKits();
    QStringList cExpected = cStart;
    QStringList cFolders;
    for (int i = 0; i < count; ++i) {
        cFolders << kit("many") + QString::number(i);
        const QString cUuid = QStringLiteral("{00000000-0000-4000-8000-0000000002%1}").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(SandboxKits::writeKit(cFolders.last(), cUuid, QStringLiteral("Many %1").arg(i)));
        QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cFolders.last()));
        cExpected << QStringLiteral("Many %1 - demo: Zelk.ToolChain.Type").arg(i);
    }
    cExpected.sort();
    m_pPlugin->onApplySettings();
    QCOMPARE(hostKits(), cExpected);
    const QStringList cSynced = hostKitRecords();
    QCOMPARE(cSynced.mid(0, cBefore.size()), cBefore);
    for (const QString& cRecord : cSynced.mid(cBefore.size()))
        QVERIFY2(cRecord.contains(QStringLiteral("|Zelk.Device.Type|:/morvanth/res/morvanth.bmp|1|1|")), qPrintable(cRecord));
    m_pPlugin->onApplySettings();
    QCOMPARE(hostKitRecords(), cSynced);
    m_pPlugin->updateQtCreatorKitList();
    QCOMPARE(hostKitRecords(), cSynced);

    QVERIFY(restartInstalling(kit("one")));
    QTRY_VERIFY(!m_pPlugin->isLoadingKits());
    QCOMPARE(hostKits(), cExpected);

    for (const QString& cFolder : qAsConst(cFolders))
        QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), cFolder));
    m_pPlugin->onApplySettings();
    QCOMPARE(hostKits(), cStart);
}

// The plug-in makes the debug mode's manager when the IDE's extensions are up; none is reachable after
// shut-down.
void TestKitSync::debugManagerLifetime()
{
    QVERIFY(!Morvanth::Vrn::Debugger::DebugManager::instance());
    m_pPlugin->extensionsInitialized();
    QVERIFY(Morvanth::Vrn::Debugger::DebugManager::instance());
    m_pPlugin->aboutToShutdown();
    QVERIFY(!Morvanth::Vrn::Debugger::DebugManager::instance());
    m_pPlugin.reset();
}

HOST_GUI_TEST_MAIN(TestKitSync)

#include "tst_kitsync.moc"
