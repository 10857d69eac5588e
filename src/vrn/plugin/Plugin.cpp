#include "vrn/plugin/Plugin.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "device/SessionManager.h"
#include "extensionsystem/PluginManager.h"
#include "platform/ConfigFolder.h"
#include "platform/Registry.h"
#include "projectexplorer/DeviceManager.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunWorkerFactory.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "projectexplorer/ToolChainManager.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/RunConfigurationFactory.h"
#include "vrn/build_deploy_run/RunWorker.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/AboutDialog.h"
#include "vrn/plugin/Awards.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/PluginFactories.h"
#include "vrn/plugin/ProjectWizards.h"
#include "vrn/plugin/SettingsPage.h"
#include "vrn/plugin/SettingsRenames.h"
#include "vrn/plugin/Splash.h"
#include "vrn/plugin/crash/CrashHandler.h"
#include "vrn/projects/DependenciesWidget.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectOrphansWidget.h"
#include "vrn/projects/Workspace.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"
#include "vrn/welcome/WelcomeMode.h"
#include "vrn/toolchain/ToolChainFactory.h"
#include "vrn/wizards/AsmWizard.h"
#include "vrn/wizards/CFileWizard.h"
#include "vrn/wizards/HtfWizard.h"
#include "vrn/wizards/PropertiesWizard.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <future>
#include <limits>
#include <utility>
#include <string>
#include <vector>


namespace Morvanth::Vrn::Plugin {

namespace {

const char g_pCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

const char g_cOlderToolChainType[] = "Morvanth.ToolChain.Type";

Plugin* g_pInstance = nullptr;

// The start-up project whose active target changes are followed.
QPointer<ProjectExplorer::Project> g_pStartupProject;

using ProjectExplorer::KitManager;
using ProjectExplorer::ToolChainKitInformation;
using ProjectExplorer::ToolChainManager;

Config::Configurations& kitModel()
{
    return *Config::Configurations::instance();
}

} // namespace

Plugin::Plugin()
    : m_cDelayEventDevkitWatcher(tr("Plugin::onDelayEventDevkitWatcher()"), folderDelayMs, this,
                                 &Plugin::onDelayEventDevkitWatcher)
{
    delete g_pInstance;
    g_pInstance = this;
}

// The kit model goes last: the rest is taken down while a kit load still running ends.
Plugin::~Plugin()
{
    Device::SessionManager::destroyInstance();
    delete m_pAwards;
    delete m_pIdentity;
    delete m_pSplash;
    // Without aboutToShutdown the page would stay in the object pool after it is gone.
    ExtensionSystem::PluginManager::removeObject(m_pOptionsPage);
    delete m_pOptionsPage;
    ExtensionSystem::PluginManager::removeObject(m_pWelcomeMode);
    delete m_pWelcomeMode;
    delete m_pDebugManager;
    delete m_pFactories;
    destroyProjectPanels();
    Config::Configurations::release();
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

Plugin* Plugin::instance()
{
    return g_pInstance;
}

bool Plugin::initialize(const QStringList&, QString*)
{
    m_cPictureReadAhead.start(Welcome::WelcomeMode::pictures() + Debugger::DebugManager::modeBarPictures());
    createIdentity();
    startKitReadAhead();
    m_pAwards = new Helper::Awards(m_pIdentity->identityText());
    connect(m_pAwards, &Helper::Awards::awardsChanged, this, &Plugin::onAwardsChanged);
    m_pSplash = new Splash;
    showMessage(tr("Adding Tarnwick fonts"));
    Splash::addFonts();
    const QString cFolder = Platform::configFolder();
    showMessage(tr("Intializing breakpad handler"));
    installCrashDumps(cFolder);
    showMessage(tr("Loading SDKs"));
    loadKits(cFolder);
    showMessage(tr("Adding Help"));
    registerHelp();
    showMessage(tr("Initialising Factories"));
    m_pFactories = new PluginFactories;
    ProjectExplorer::ProjectManager::registerProjectType<Projects::Project>(QLatin1String(Constants::PROJECT_MIME_TYPE));
    ProjectExplorer::ProjectManager::registerProjectType<Projects::Workspace>(QStringLiteral("text/x-zelk-workspace"));
    registerWizards();
    addRunWorkerFactory();
    addWelcomeMode();
    showMessage(tr("Adding Plugins"));
    addOptionsPage();
    addAboutAction();
    followStartupProject();
    startKitWatch();
    startFolderWatch();
    registerProjectPanels();
    return true;
}

void Plugin::extensionsInitialized()
{
    showMessage(tr("Initialized.  Now starting IDE"));
    m_pDebugManager = new Debugger::DebugManager;
    connect(m_pDebugManager, &Debugger::DebugManager::tasksFinished, this, &Plugin::updateProjectWizards);
    if (m_pWelcomeMode) {
        if (!m_bLoadingKits)
            m_pWelcomeMode->refresh();
        Core::ModeManager::activateMode(m_pWelcomeMode->id());
    }
    QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + tr("/projects"));
}

ExtensionSystem::IPlugin::ShutdownFlag Plugin::aboutToShutdown()
{
    m_cTimerCheckWatch.stop();
    dk_unwatch_kits(kitWatchHandle());
    m_nKitWatch = -1;
    const QStringList cFolders = m_cDevkitWatcher.directories();
    if (!cFolders.isEmpty())
        m_cDevkitWatcher.removePaths(cFolders);
    if (m_pDebugManager)
        m_pDebugManager->shutdown();
    ExtensionSystem::PluginManager::removeObject(m_pWelcomeMode);
    ExtensionSystem::PluginManager::removeObject(m_pOptionsPage);
    delete m_pFactories;
    m_pFactories = nullptr;
    return SynchronousShutdown;
}

bool Plugin::isPollingKits() const
{
    return m_cTimerCheckWatch.isActive();
}

std::intptr_t Plugin::kitWatch() const
{
    return kitWatchHandle();
}

// The registry watch handle, once the watch is made.
std::intptr_t& Plugin::kitWatchHandle() const
{
    if (m_cKitWatchMade.valid())
        m_nKitWatch = m_cKitWatchMade.get();
    return m_nKitWatch;
}

QStringList Plugin::watchedKitFolders() const
{
    return m_cDevkitWatcher.directories();
}

void Plugin::onApplySettings()
{
    ZELK_TRACE("Plugin::onApplySettings()");
    kitModel().refresh();
    updateWelcomeSdks();
    syncToolChainsAndKits();
    updateWatcher();
    updateQtCreatorKitList();
    updateProjectWizards();
    updateWelcomeSdks();
}

void Plugin::onAwardsChanged()
{
    if (m_pSplash)
        m_pSplash->QWidget::repaint();
    if (m_pWelcomeMode)
        m_pWelcomeMode->updateAwards();
}

void Plugin::onDelayEventDevkitWatcher(const Helper::DelayEvent&)
{
    ZELK_TRACE("Plugin::onDelayEventDevkitWatcher()");
    onKitsLoaded();
}

void Plugin::onDeviceListReplaced()
{
    ZELK_TRACE("Plugin::onDeviceListReplaced()");
}

void Plugin::onDirectoryChanged()
{
    ZELK_TRACE("Plugin::onDirectoryChanged()");
    m_bKitModelFresh = false;
    m_cDelayEventDevkitWatcher.trigger(false);
}

void Plugin::onKitsLoaded()
{
    ZELK_TRACE("Plugin::onKitsLoaded()");
    if (m_bLoadingKits) {
        m_bSyncAfterLoad = true;
        waitForKitLoad();
        return;
    }
    reportRegistryStore();
    if (!std::exchange(m_bKitModelFresh, false) && kitModel().refresh())
        updateWelcomeSdks();
    syncToolChainsAndKits();
    if (!std::exchange(m_bWatcherFresh, false))
        updateWatcher();
    updateQtCreatorKitList();
    updateProjectWizards();
    updateWelcomeSdks();
}

void Plugin::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    ZELK_TRACE("Plugin::onCurrentProjectChanged()");
    if (in_pProject == g_pStartupProject) {
        ZELK_TRACE("Plugin::onCurrentProjectChanged() -> aborted as same project");
        return;
    }
    if (g_pStartupProject)
        disconnect(g_pStartupProject, &ProjectExplorer::Project::activeTargetChanged, this, &Plugin::onTargetChanged);
    g_pStartupProject = in_pProject;
    if (in_pProject)
        connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &Plugin::onTargetChanged);
    updateQtCreatorKitList();
    updateProjectWizards();
    updateWelcomeSdks();
    ZELK_TRACE("Plugin::onCurrentProjectChanged() -> complete");
}

void Plugin::onTargetChanged(ProjectExplorer::Target*)
{
    ZELK_TRACE("Plugin::onTargetChanged()");
    updateQtCreatorKitList();
    updateProjectWizards();
    updateWelcomeSdks();
}

void Plugin::addWelcomeMode()
{
    m_pWelcomeMode = new Welcome::WelcomeMode;
    ExtensionSystem::PluginManager::addObject(m_pWelcomeMode);
}

// While the kits load in the background the kit model is not to be read on this thread.
void Plugin::updateWelcomeSdks()
{
    if (m_pWelcomeMode && !m_bLoadingKits)
        m_pWelcomeMode->updateSdks();
}

void Plugin::updateProjectWizards()
{
    ZELK_TRACE("Plugin::updateProjectWizards()");
    if (!m_pProjectWizards)
        m_pProjectWizards = std::make_unique<ProjectWizards>();
    auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    m_pProjectWizards->update(kitModel().kits(false), pProject ? pProject->activeKitName() : std::string());
}

QList<Projects::Wizards::ProjectWizardFactory*> Plugin::projectWizards(const std::string& in_cKitId) const
{
    return m_pProjectWizards ? m_pProjectWizards->projectWizards(in_cKitId)
                             : QList<Projects::Wizards::ProjectWizardFactory*>();
}

// The project wizards of the current plug-in object.
QList<Core::IWizardFactory*> Plugin::createProjectWizards()
{
    Plugin* pPlugin = Plugin::instance();
    return pPlugin && pPlugin->m_pProjectWizards ? pPlugin->m_pProjectWizards->factories() : QList<Core::IWizardFactory*>();
}

// New file wizards, made again after each clearing.
QList<Core::IWizardFactory*> Plugin::createFileWizards()
{
    return {new Editors::AsmWizard, new CFileWizard(CFileWizard::Header), new CFileWizard(CFileWizard::Source),
            new Editors::PropertiesWizard, new Editors::HtfWizard};
}

void Plugin::registerWizards()
{
    Core::IWizardFactory::registerFactoryCreator(&Plugin::createProjectWizards);
    Core::IWizardFactory::registerFactoryCreator(&Plugin::createFileWizards);
}

// A watch that could not be made (the store was damaged) is tried again; once made, the kits are reloaded.
void Plugin::onTimerCheckWatch()
{
    std::intptr_t& nWatch = kitWatchHandle();
    const bool bChanged = nWatch == -1 ? (nWatch = dk_watch_kits()) != -1 : dk_kits_changed(nWatch);
    if (!bChanged)
        return;
    m_bKitModelFresh = false;
    onKitsLoaded();
}

void Plugin::createIdentity()
{
    m_pIdentity = new Helper::IdCheck;
    m_pIdentity->registerSwitch(QStringLiteral("Avt_DEBUG_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("DEVCTRL_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("COREDEBUG_LOG"));
    m_pIdentity->setLogSwitch(QStringLiteral("Avt_DEBUG_LOG"));
}

void Plugin::showMessage(const QString& in_cMessage)
{
    if (m_pSplash)
        m_pSplash->showMessage(in_cMessage, Qt::AlignLeft, Qt::white);
}

// The handler is installed before the folder exists.
void Plugin::installCrashDumps(const QString& in_cFolder)
{
    installCrashHandler(in_cFolder);
    QDir().mkpath(in_cFolder);
}

// The kits load while the steps before their own run, with the debug log switch already set; their step takes
// the load over (see KitReadAhead).
void Plugin::startKitReadAhead()
{
    const QString cFolder = Platform::configFolder();
    m_cReadAhead.start(cFolder, QDateTime::currentMSecsSinceEpoch());
    startKitLoad(cFolder, true);
}

void Plugin::startKitLoad(const QString& in_cFolder, bool in_bReadAhead)
{
    const unsigned nLoad = ++m_nKitLoad;
    m_bKitLoadEnded = false;
    kitModel().configureInBackground(
        (in_cFolder + QStringLiteral("/db.xml")).toUtf8().toStdString(), g_pCompatibility, false,
        [this, nLoad] {
            QMetaObject::invokeMethod(
                this, [this, nLoad] { if (nLoad == m_nKitLoad) onKitLoadEnded(); }, Qt::QueuedConnection);
        },
        in_bReadAhead ? m_cReadAhead.beforeLoad() : std::function<void()>(),
        in_bReadAhead ? m_cReadAhead.afterLoad() : std::function<bool(const Config::Configurations&)>());
}

// The kits load in the background while the IDE starts; what needs them waits for the end of the load.
void Plugin::loadKits(const QString& in_cFolder)
{
    m_bLoadingKits = true;
    m_cKitLoadStart = QDateTime::currentDateTimeUtc();
    m_bKitModelFresh = true;
    switch (m_cReadAhead.adopt(in_cFolder, m_cKitLoadStart.toMSecsSinceEpoch())) {
    case KitReadAhead::Adoption::Running:
        return;
    case KitReadAhead::Adoption::Ended:
        if (m_bKitLoadEnded)
            QMetaObject::invokeMethod(this, &Plugin::onKitModelLoaded, Qt::QueuedConnection);
        return;
    case KitReadAhead::Adoption::Refused:
    case KitReadAhead::Adoption::EndedOutdated:
        startKitLoad(in_cFolder, false);
    }
}

// Before the kits' own step the end is only noted.
void Plugin::onKitLoadEnded()
{
    m_bKitLoadEnded = true;
    if (m_bLoadingKits)
        onKitModelLoaded();
}

// The folder watch starts; tool chains and kits follow the kits if the host announced its own meanwhile (which
// ends with the home page's kit list, the folders just watched kept: a registry change since is the poll's);
// a damaged registry store is reported either way.
void Plugin::onKitModelLoaded()
{
    m_cReadAhead.end();
    m_bLoadingKits = false;
    updateWatcher();
    followFoldersChangedDuringLoad();
    const bool bSynced = std::exchange(m_bSyncAfterLoad, false);
    m_bWatcherFresh = bSynced;
    if (bSynced)
        onKitsLoaded();
    else
        reportRegistryStore();
    if (m_pWelcomeMode)
        m_pWelcomeMode->refresh(!bSynced);
    if (m_pKitLoadWait)
        m_pKitLoadWait->quit();
}

// The host restores its session as soon as it has announced its kits: the session's projects are to find the
// host kits of the installed kits, so the announcement is answered once the load has ended. The IDE repaints
// meanwhile; what the user does waits.
void Plugin::waitForKitLoad()
{
    if (m_pKitLoadWait)
        return;
    QEventLoop cWait;
    m_pKitLoadWait = &cWait;
    cWait.exec(QEventLoop::ExcludeUserInputEvents);
    m_pKitLoadWait = nullptr;
}

// The folders are watched from the end of the load on: a file in one changed since the load began (the merged
// descriptions that loads write there aside) is taken as a change the watch saw. The folders are looked at side
// by side.
void Plugin::followFoldersChangedDuringLoad()
{
    if (KitReadAhead::changedWithin(m_cDevkitWatcher.directories(), m_cKitLoadStart.toMSecsSinceEpoch(),
                                    std::numeric_limits<qint64>::max()))
        onDirectoryChanged();
}

bool Plugin::isLoadingKits() const
{
    return m_bLoadingKits;
}

void Plugin::registerHelp()
{
    Core::HelpManager::registerDocumentation(
        {QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("ide.qch"))});
}

// Kept for the life of the process: debug runs of the plug-in's run configurations.
void Plugin::addRunWorkerFactory()
{
    static bool s_bAdded = false;
    if (std::exchange(s_bAdded, true))
        return;
    RunWorker::addFactory([](ProjectExplorer::RunConfiguration* in_pConfiguration) {
        return in_pConfiguration->id().name() == QByteArray(RunConfigurationFactory::kId);
    });
}

void Plugin::addOptionsPage()
{
    m_pOptionsPage = new SettingsPage(this);
    ExtensionSystem::PluginManager::addObject(m_pOptionsPage);
    connect(m_pOptionsPage, &SettingsPage::applySettings, this, &Plugin::onApplySettings, Qt::UniqueConnection);
    if (KitManager::instance())
        connect(KitManager::instance(), &KitManager::kitsLoaded, this, &Plugin::onKitsLoaded, Qt::UniqueConnection);
    if (ProjectExplorer::DeviceManager::instance())
        connect(ProjectExplorer::DeviceManager::instance(), &ProjectExplorer::DeviceManager::deviceListReplaced, this,
                &Plugin::onDeviceListReplaced, Qt::UniqueConnection);
}

void Plugin::addAboutAction()
{
    auto* pAbout = new QAction(tr("About Tarnwick Avt..."), this);
    Core::Command* pCommand =
        Core::ActionManager::registerAction(pAbout, "Zelk.About", Core::Context(Core::Constants::C_GLOBAL));
    connect(pAbout, &QAction::triggered, this, &Plugin::onTriggeredAbout, Qt::UniqueConnection);
    if (Core::ActionContainer* pHelp = Core::ActionManager::actionContainer(Core::Constants::M_HELP))
        pHelp->addAction(pCommand, Core::Constants::G_HELP_ABOUT);
}

void Plugin::onTriggeredAbout()
{
    AboutDialog cDialog(Core::ICore::mainWindow());
    cDialog.exec();
}

// The workspace manager follows the session from the start, so that the session restored at start-up
// reopens its workspace; so do the moves of per-project settings on renames.
void Plugin::followStartupProject()
{
    if (!ProjectExplorer::SessionManager::instance())
        return;
    connect(ProjectExplorer::SessionManager::instance(), &ProjectExplorer::SessionManager::startupProjectChanged, this,
            &Plugin::onStartupProjectChanged);
    Projects::WorkspaceManager::instance();
    new SettingsRenames(this);
}

// The registry watch is made on a thread of its own, as the kits load; its handle is taken when first needed.
void Plugin::startKitWatch()
{
    connect(&m_cTimerCheckWatch, &QTimer::timeout, this, &Plugin::onTimerCheckWatch);
    m_cKitWatchMade = std::async(std::launch::async, [] { return std::intptr_t(dk_watch_kits()); });
    m_cTimerCheckWatch.start(pollMs);
}

// The watched folders are set once the kits are loaded.
void Plugin::startFolderWatch()
{
    connect(&m_cDevkitWatcher, &QFileSystemWatcher::directoryChanged, this, &Plugin::onDirectoryChanged);
}

// The panels of the Projects mode; the orphans panel refills when the options page applies.
void Plugin::registerProjectPanels()
{
    auto* pOrphans = new ProjectExplorer::ProjectPanelFactory;
    pOrphans->setPriority(30);
    pOrphans->setDisplayName(QCoreApplication::translate("ProjectOrphansFactory", "Project Orphans"));
    pOrphans->setIcon(QStringLiteral(":/morvanth/images/project.png"));
    const QPointer<SettingsPage> pPage(m_pOptionsPage);
    pOrphans->setCreateWidgetFunction([pPage](ProjectExplorer::Project* in_pProject) -> QWidget* {
        return new Projects::ProjectOrphansWidget(in_pProject, pPage);
    });
    registerProjectPanel(pOrphans);

    auto* pDependencies = new ProjectExplorer::ProjectPanelFactory;
    pDependencies->setPriority(50);
    pDependencies->setDisplayName(QCoreApplication::translate("DependenciesPanelFactory", "Dependencies"));
    pDependencies->setIcon(QStringLiteral(":/projectexplorer/images/ProjectDependencies.png"));
    pDependencies->setCreateWidgetFunction([](ProjectExplorer::Project* in_pProject) -> QWidget* {
        auto* pProject = qobject_cast<Projects::Project*>(in_pProject);
        return pProject ? new Projects::DependenciesWidget(pProject, nullptr) : nullptr;
    });
    registerProjectPanel(pDependencies);
}

void Plugin::registerProjectPanel(ProjectExplorer::ProjectPanelFactory* in_pFactory)
{
    m_cPanelFactories.append(in_pFactory);
    ProjectExplorer::ProjectPanelFactory::registerFactory(in_pFactory);
}

// A project explorer that shut down first has deleted those it still listed.
void Plugin::destroyProjectPanels()
{
    const QList<ProjectExplorer::ProjectPanelFactory*> cListed = ProjectExplorer::ProjectPanelFactory::factories();
    for (ProjectExplorer::ProjectPanelFactory* pFactory : qAsConst(m_cPanelFactories))
        if (cListed.contains(pFactory))
            delete pFactory;
    m_cPanelFactories.clear();
}

ProjectExplorer::ToolChain* Plugin::findMatch(const QList<ProjectExplorer::ToolChain*>& in_cList,
                                              const ProjectExplorer::ToolChain* in_pToolChain)
{
    for (ProjectExplorer::ToolChain* pCandidate : in_cList) {
        if (*pCandidate == *in_pToolChain && pCandidate->displayName() == in_pToolChain->displayName())
            return pCandidate;
    }
    return nullptr;
}

bool Plugin::isPluginToolChain(const ProjectExplorer::ToolChain* in_pToolChain)
{
    return in_pToolChain
           && (in_pToolChain->typeId() == Core::Id(ToolChain::kTypeId)
               || in_pToolChain->typeId() == Core::Id(g_cOlderToolChainType));
}

void Plugin::syncToolChainsAndKits()
{
    if (!ToolChainManager::instance() || !KitManager::instance())
        return;
    QList<ProjectExplorer::ToolChain*> cUnmatched = ToolChainManager::toolChains();
    for (ToolChain* pNew : ToolChainFactory::detectToolChains()) {
        ProjectExplorer::ToolChain* pMatch = findMatch(cUnmatched, pNew);
        if (!pMatch) {
            if (!ToolChainManager::registerToolChain(pNew))
                delete pNew;
        } else {
            // The kit may be installed in another folder now.
            if (auto* pOurs = dynamic_cast<ToolChain*>(pMatch))
                pOurs->followKit(*pNew);
            cUnmatched.removeOne(pMatch);
            delete pNew;
        }
    }
    for (ProjectExplorer::ToolChain* pLeft : cUnmatched) {
        if (isPluginToolChain(pLeft) && !pLeft->isValid())
            ToolChainManager::deregisterToolChain(pLeft);
    }

    // Each tool chain belongs to one kit; a second plug-in kit on a claimed tool chain goes.
    QList<ProjectExplorer::ToolChain*> cUnclaimed = ToolChainManager::toolChains();
    QList<ProjectExplorer::Kit*> cStale;
    for (ProjectExplorer::Kit* pKit : KitManager::kits()) {
        ProjectExplorer::ToolChain* pToolChain = ToolChainKitInformation::toolChain(pKit, "C");
        if (!pToolChain)
            continue;
        ProjectExplorer::ToolChain* pMatch = findMatch(cUnclaimed, pToolChain);
        if (pMatch)
            cUnclaimed.removeOne(pMatch);
        else if (isPluginToolChain(pToolChain))
            cStale.append(pKit);
    }
    for (ProjectExplorer::ToolChain* pToolChain : cUnclaimed) {
        if (pToolChain->typeId() == Core::Id(ToolChain::kTypeId))
            registerKit(createKit(pToolChain));
    }
    for (ProjectExplorer::Kit* pKit : cStale)
        KitManager::deregisterKit(pKit);
    // The open workspace follows a kit that moved to another folder.
    Projects::Project::followKitFolder();
}

// Kits are made only for the tool chains that no host kit keeps.
void Plugin::updateQtCreatorKitList()
{
    ZELK_TRACE("Plugin::updateQtCreatorKitList()");
    if (!ToolChainManager::instance() || !KitManager::instance())
        return;
    // Each tool chain with the one its kit would answer for "C".
    std::vector<std::pair<ProjectExplorer::ToolChain*, ProjectExplorer::ToolChain*>> cNew;
    for (ProjectExplorer::ToolChain* pToolChain : ToolChainManager::toolChains()) {
        if (pToolChain->detection() != ProjectExplorer::ToolChain::ManualDetection && isPluginToolChain(pToolChain))
            cNew.emplace_back(pToolChain, kitToolChain(pToolChain));
    }
    QList<ProjectExplorer::Kit*> cOld;
    for (ProjectExplorer::Kit* pKit : KitManager::kits()) {
        if (ProjectExplorer::DeviceTypeKitInformation::deviceTypeId(pKit) == Core::Id(Constants::DEVICE_TYPE)
            && pKit->isAutoDetected() && !pKit->isSdkProvided())
            cOld.append(pKit);
    }
    for (int i = cOld.size() - 1; i >= 0; --i) {
        ProjectExplorer::ToolChain* pToolChain = ToolChainKitInformation::toolChain(cOld[i], "C");
        auto it = std::find_if(cNew.begin(), cNew.end(), [pToolChain](const auto& in_cNew) {
            return in_cNew.second == pToolChain;
        });
        if (it == cNew.end())
            continue;
        cNew.erase(it);
        const auto* pOurs = dynamic_cast<const ToolChain*>(pToolChain);
        if (pOurs && kitModel().findKit(pOurs->kitUri().toStdString())) {
            cOld[i]->makeSticky();
            cOld.removeAt(i);
        }
    }
    // Made before any tool chain goes: one of them may be among those.
    std::vector<std::unique_ptr<ProjectExplorer::Kit>> cKits;
    for (const auto& cToolChain : cNew)
        cKits.push_back(createKit(cToolChain.first));
    for (ProjectExplorer::Kit* pKit : cOld) {
        if (ProjectExplorer::ToolChain* pToolChain = ToolChainKitInformation::toolChain(pKit, "C"))
            ToolChainManager::deregisterToolChain(pToolChain);
        KitManager::deregisterKit(pKit);
    }
    for (auto& pKit : cKits) {
        ProjectExplorer::ToolChain* pToolChain = ToolChainKitInformation::toolChain(pKit.get(), "C");
        const auto* pOurs = dynamic_cast<const ToolChain*>(pToolChain);
        const bool bShared = pOurs && std::any_of(cKits.begin(), cKits.end(), [&](const std::unique_ptr<ProjectExplorer::Kit>& p) {
            const auto* pOther = dynamic_cast<const ToolChain*>(ToolChainKitInformation::toolChain(p.get(), "C"));
            return p != pKit && pOther && pOther->kitUri() == pOurs->kitUri();
        });
        if (bShared)
            pKit->setUnexpandedDisplayName(tr("%1").arg(pToolChain->displayName()));
        registerKit(std::move(pKit));
    }
}

// The tool chain a kit made on the tool chain answers for "C", without making the kit.
ProjectExplorer::ToolChain* Plugin::kitToolChain(ProjectExplorer::ToolChain* in_pToolChain)
{
    if (in_pToolChain->language() != Core::Id("C"))
        return nullptr;
    const QByteArray cId = QString::fromUtf8(in_pToolChain->id()).toUtf8();
    return cId.isEmpty() ? nullptr : ToolChainManager::findToolChain(cId);
}

// A sticky, auto-detected kit of the plug-in's device type on the tool chain.
std::unique_ptr<ProjectExplorer::Kit> Plugin::createKit(ProjectExplorer::ToolChain* in_pToolChain)
{
    auto pKit = std::make_unique<ProjectExplorer::Kit>();
    pKit->setIconPath(Utils::FileName::fromString(QStringLiteral(":/morvanth/res/morvanth.bmp")));
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit.get(), Constants::DEVICE_TYPE);
    ToolChainKitInformation::setToolChain(pKit.get(), in_pToolChain);
    pKit->setUnexpandedDisplayName(kitDisplayName(in_pToolChain));
    pKit->makeSticky();
    pKit->setAutoDetected(true);
    return pKit;
}

// The kit's name and build text; the tool chain's name for tool chains of another class.
QString Plugin::kitDisplayName(const ProjectExplorer::ToolChain* in_pToolChain)
{
    const auto* pOurs = dynamic_cast<const ToolChain*>(in_pToolChain);
    return pOurs ? tr("%1 - %2").arg(pOurs->kitName(), pOurs->kitBuild()) : in_pToolChain->displayName();
}

void Plugin::registerKit(std::unique_ptr<ProjectExplorer::Kit>&& in_pKit)
{
    KitManager::registerKit(std::move(in_pKit));
}

// Watches the install folders of the registered kits, and no others.
void Plugin::updateWatcher()
{
    ZELK_TRACE("Plugin::updateWatcher()");
    QStringList cWatched = m_cDevkitWatcher.directories();
    std::vector<std::string> cFolders;
    kitModel().installedKitFolders(cFolders);
    for (const std::string& cFolder : cFolders) {
        const QString cPath = QString::fromUtf8(cFolder.c_str(), int(cFolder.size()));
        if (cWatched.contains(cPath))
            cWatched.removeAll(cPath);
        else
            m_cDevkitWatcher.addPath(cPath);
    }
    if (!cWatched.isEmpty())
        m_cDevkitWatcher.removePaths(cWatched);
}

void Plugin::reportRegistryStore()
{
    const QString cFile = Platform::Registry::storeFile();
    const bool bDamaged = Platform::Registry::storeStatus(cFile) == Platform::Registry::StoreCorrupt;
    if (bDamaged && !m_bStoreDamageReported)
        Core::MessageManager::write(tr("No installed SDKs are listed. %1").arg(Platform::Registry::damagedStoreMessage(cFile)));
    m_bStoreDamageReported = bDamaged;
}

} // namespace Morvanth::Vrn::Plugin
