#include "vrn/projects/Project.h"

#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/AliasTable.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/ProjectNode.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/toolchain/ToolChain.h"

#include "common/DelayEvent.h"
#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/NavigationWidget.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/FolderNode.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/ProjectTreeWidget.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QTreeView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QMutex>

#include <algorithm>

using ProjectExplorer::BuildConfiguration;
using ProjectExplorer::DeployConfiguration;
using ProjectExplorer::FileNode;
using ProjectExplorer::FolderNode;
using ProjectExplorer::Node;
using ProjectExplorer::SessionManager;
using ProjectExplorer::SetActive;
using ProjectExplorer::Target;

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

const char g_cAllDeployKey[] = "ProjectExplorer.AllDeployConfigurations";
const char g_cNetworkIcon[] = ":/morvanth/images/network_folder.png";
const char g_cProjectIcon[] = ":/morvanth/images/project.png";
const int g_nListLimit = 20;

QMutex s_cLoadLock;
bool s_bSpreading = false;

QString kitPart(const QString& in_cKey)
{
    return in_cKey.left(in_cKey.lastIndexOf('/'));
}

QList<Project*> sessionProjects()
{
    QList<Project*> cResult;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        if (auto* pOwn = qobject_cast<Project*>(pProject))
            cResult.append(pOwn);
    return cResult;
}

} // namespace

Project::Project(const Utils::FileName& in_cFile)
    : ProjectExplorer::Project(QLatin1String(Constants::PROJECT_MIME_TYPE), in_cFile),
      m_pTreeDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayBuildFileNodeTree()"), 2000, this,
                                          &Project::onDelayEventBuildFileNodeTree)),
      m_pLoadDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayEventLoadProject()"), 500, this,
                                          &Project::onDelayEventLoadProject)),
      m_pDefaultConfigurationDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelaySetDefaultConfiguration"),
                                                          100, this, &Project::onDelayEventSetDefaultConfiguration)),
      m_pCodeModelDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayUpdateCodeModel()"), 500, this,
                                               &Project::onDelayEventUpdateCodeModel)),
      m_pPluginsDelay(new Helper::DelayEvent(QStringLiteral("Project::onDelayEventUpdatePlugins()"), 500, this,
                                             &Project::onDelayEventUpdatePlugins))
{
    for (Helper::DelayEvent* pEvent :
         {m_pTreeDelay, m_pLoadDelay, m_pDefaultConfigurationDelay, m_pCodeModelDelay, m_pPluginsDelay})
        pEvent->setParent(this);
    setId(Constants::PROJECT_TYPE);
    setProjectLanguages(Core::Context("C"));
    m_cFileName = QFileInfo(in_cFile.toString()).completeBaseName();
    setDisplayName(m_cFileName);
    setFolderIcon(containerNode());

    QString cPath = in_cFile.toString();
    const QString cLong = QString::fromStdString(Common::File::longPathName(cPath.toStdString()));
    if (!cLong.isEmpty() && cLong != cPath) {
        report(tr("WARNING: '%1' is the wrong case and has been corrected to '%2'").arg(cPath, cLong));
        cPath = cLong;
    }
    m_pProjectFile = new ProjectFile(this, cPath);
    QString cRoot;
    WorkspaceManager::instance()->findWorkspaceRoot(cRoot);

    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this, &Project::onStartupProjectChanged);
    connect(m_pProjectFile, &ProjectFile::buildFileNodeTree, this, &Project::onBuildFileNodeTree);
    connect(m_pProjectFile, &ProjectFile::createTargets, this, &Project::onCreateTargets);
    connect(this, &Project::addedTarget, m_pProjectFile, &ProjectFile::onAddedTarget);
    connect(this, &Project::removedTarget, m_pProjectFile, &ProjectFile::onRemovedTarget);
    connectTargetSignals();

    emitParsingStarted();
    m_pLoadDelay->trigger(false);
}

Project::~Project()
{
    QFuture<void> cUpdate = m_pProjectFile->codeModelUpdate();
    if (cUpdate.isRunning()) {
        cUpdate.cancel();
        cUpdate.waitForFinished();
    }
    disconnect(m_pProjectFile, nullptr, this, nullptr);
    delete m_pProjectFile;
    m_pProjectFile = nullptr;
    setRootProjectNode(nullptr);
}

bool Project::isLoading() const
{
    return m_pProjectFile->isLoading();
}

// Reports go to the general messages pane.
void Project::report(const QString& in_cText)
{
    Core::MessageManager::write(in_cText);
}

bool Project::isStartupProject() const
{
    return SessionManager::startupProject() == this;
}

void Project::restartCodeModelDelay()
{
    if (!isStartupProject())
        return;
    m_bCodeModelPending = true;
    m_pCodeModelDelay->trigger(false);
}

// ---- Loading.

void Project::onDelayEventLoadProject(const Helper::DelayEvent&)
{
    loadProject();
}

bool Project::loadProject()
{
    if (!s_cLoadLock.tryLock()) {
        m_pLoadDelay->trigger(false);
        return false;
    }
    disconnect(this, &Project::activeTargetChanged, this, &Project::onActiveTargetChanged);
    if (ProjectExplorer::ProjectTree* pTree = ProjectExplorer::ProjectTree::instance())
        disconnect(pTree, &ProjectExplorer::ProjectTree::currentProjectChanged, this, &Project::onCurrentProjectChanged);
    if (!WorkspaceManager::instance()->isLoading())
        WorkspaceManager::instance()->resetKitChoice();
    Config::Configurations::instance()->markKitsForEnumeration();
    const bool bLoaded = m_pProjectFile->load();
    emitParsingFinished(bLoaded);
    restartCodeModelDelay();
    if (!bLoaded) {
        QMessageBox::information(Core::ICore::mainWindow(), tr("Load Project"),
                                 tr("Failed opening project '%1': Project may be corrupt")
                                     .arg(m_pProjectFile->filePath().toString()),
                                 QMessageBox::Ok);
    } else {
        finaliseLoad(true);
    }
    if (m_pProjectFile->isSdkProject() && !QFileInfo::exists(m_pProjectFile->filePath().toString()))
        showMissingProject();
    s_cLoadLock.unlock();
    return bLoaded;
}

// The Projects pane lets the user find a project file that is missing from its kit.
void Project::showMissingProject()
{
    auto pTree = qobject_cast<ProjectExplorer::ProjectTreeWidget*>(
        Core::NavigationWidget::activateSubWidget(ProjectExplorer::Constants::PROJECTTREE_ID, Core::Side::Left));
    if (pTree)
        connect(pTree->treeView(), &QAbstractItemView::activated, this, &Project::onProjectActivated,
                Qt::UniqueConnection);
}

// Acts for the current project of the tree only: the file chosen becomes the project file, in "sdk://" form
// when it lies in the kit.
void Project::onProjectActivated(QModelIndex)
{
    if (ProjectExplorer::ProjectTree::currentProject() != this)
        return;
    AliasTable cAliases;
    cAliases.setAlias(QStringLiteral("sdk"), WorkspaceManager::instance()->aliasValue(QStringLiteral("sdk")));
    const QString cFolder = cAliases.resolvePath(containerNode()->filePath().toString());
    const QString cChosen = QFileDialog::getOpenFileName(nullptr, tr("Missing Project '%1'").arg(displayName()),
                                                         QFileInfo(cFolder).absolutePath(),
                                                         tr("Project File (*.x2p);; All Files (*.*)"), nullptr,
                                                         QFileDialog::DontUseNativeDialog);
    if (cChosen.isEmpty())
        return;
    if (auto pTree = qobject_cast<ProjectExplorer::ProjectTreeWidget*>(
            Core::NavigationWidget::activateSubWidget(ProjectExplorer::Constants::PROJECTTREE_ID, Core::Side::Left)))
        disconnect(pTree->treeView(), &QAbstractItemView::activated, this, &Project::onProjectActivated);
    m_pProjectFile->setOpenedPath(cAliases.aliasPath(cChosen, false));
    emitParsingStarted();
    m_pLoadDelay->trigger(false);
    m_pTreeDelay->trigger(false);
}

void Project::onDelayEventUpdatePlugins(const Helper::DelayEvent&)
{
    if (!isStartupProject())
        return;
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->updateDeviceLock(activeKitName(), true);
}

void Project::finaliseLoad(bool in_bKeepFiles)
{
    if (isParsing() && m_pLoadDelay->isActive())
        m_pLoadDelay->trigger(true);
    m_pProjectFile->setSdkAlias(activeKitName());
    QString cName = m_cWorkspaceName;
    if (cName.isEmpty())
        cName = displayName();
    if (cName.isEmpty())
        cName = QFileInfo(m_pProjectFile->displayName()).completeBaseName();
    setDisplayName(cName);
    connectTargetSignals();
    if (m_bBuildingNodes)
        return;
    if (!in_bKeepFiles)
        m_cTreeFiles.clear();
    m_pTreeDelay->trigger(false);
}

void Project::setWorkspaceName(const QString& in_cName)
{
    if (in_cName == displayName() || in_cName == m_cFileName)
        return;
    m_cWorkspaceName = in_cName;
    setDisplayName(in_cName);
}

QString Project::workspaceName() const
{
    return m_cWorkspaceName.isEmpty() ? displayName() : m_cWorkspaceName;
}

QString Project::loadMessages(int in_nCategory) const
{
    return in_nCategory < 0 || in_nCategory > 2 ? QString() : m_pProjectFile->message(in_nCategory);
}

void Project::setProjectFilePath(const QString& in_cPath, bool in_bReset)
{
    if (in_bReset)
        m_cRootFolder.clear();
    const Utils::FileName cFile = Utils::FileName::fromString(in_cPath);
    containerNode()->setDisplayName(in_cPath);
    document()->setFilePath(cFile);
    containerNode()->setAbsoluteFilePathAndLine(cFile.parentDir(), -1);
    if (in_bReset && rootProjectNode())
        setRootProjectNode(std::make_unique<ProjectNode>(this, in_cPath));
}

bool Project::setDocumentsRegistered(bool in_bRegister)
{
    if (in_bRegister) {
        Core::DocumentManager::addDocument(m_pProjectFile);
        Core::DocumentManager::addDocument(document());
        return true;
    }
    const bool bRemoved = Core::DocumentManager::removeDocument(m_pProjectFile);
    Core::DocumentManager::removeDocument(document());
    return bRemoved;
}

void Project::notifyFileListChanged()
{
    restartCodeModelDelay();
    emit fileListChanged();
}

void Project::refreshAllDependencies()
{
    for (Project* pProject : sessionProjects())
        emit pProject->refreshDependencies();
}

QVariantMap Project::stripTargets(const QVariantMap& in_cMap)
{
    QVariantMap cMap = in_cMap;
    cMap.remove(QStringLiteral("ProjectExplorer.Project.ActiveTarget"));
    const int nCount = cMap.take(QStringLiteral("ProjectExplorer.Project.TargetCount")).toInt();
    for (int i = 0; i < nCount; ++i)
        cMap.remove(QStringLiteral("ProjectExplorer.Project.Target.") + QString::number(i));
    return cMap;
}

QVariantMap Project::toMap() const
{
    if (m_pProjectFile->isModified() && !WorkspaceManager::instance()->suppressSavePrompt()) {
        bool bCancelled = false;
        const bool bSaved = Core::DocumentManager::saveAllModifiedDocuments(QString(), &bCancelled);
        if ((!bSaved || bCancelled)
            && QMessageBox::question(nullptr, QStringLiteral("Revert Changes"),
                                     QStringLiteral("Do you want to revert your configuration(s)?<br/><br/>Selecting "
                                                    "<b>[Yes]</b> will revert them to the last saved."),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            m_pProjectFile->discardChanges();
    }
    return stripTargets(ProjectExplorer::Project::toMap());
}

ProjectExplorer::Project::RestoreResult Project::fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage)
{
    const RestoreResult nResult = ProjectExplorer::Project::fromMap(stripTargets(in_cMap), out_pErrorMessage);
    if (nResult != Ok)
        return nResult;
    if (!WorkspaceManager::instance()->isLoading()) {
        emitParsingStarted();
        m_pLoadDelay->trigger(false);
    }
    return Ok;
}

bool Project::needsConfiguration() const
{
    return !m_pLoadDelay->isActive() && ProjectExplorer::Project::needsConfiguration();
}

QList<Utils::FileName> Project::addedFiles() const
{
    QList<Utils::FileName> cFiles;
    for (const QString& cPath : m_cTreeFiles)
        cFiles.append(Utils::FileName::fromString(cPath));
    return cFiles;
}

void Project::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject != this) {
        setProperty("SessionWorkspace", QVariant());
        setProperty("SessionKits", QVariant());
        return;
    }
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    const QString cWorkspace = property("SessionWorkspace").toString();
    if (cWorkspace.isEmpty()) {
        pWorkspace->setSessionKits({});
        if (!pWorkspace->fileName().isEmpty())
            setProperty("SessionWorkspace", pWorkspace->fileInfo().absoluteFilePath());
        setProperty("SessionKits", pWorkspace->sessionKits());
        m_pTreeDelay->trigger(false);
        m_pPluginsDelay->trigger(true);
        return;
    }
    pWorkspace->setSessionKits(property("SessionKits").toStringList());
    ProjectExplorer::ProjectExplorerPlugin::openProject(cWorkspace);
}

void Project::onCurrentProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject == this && m_bCodeModelPending && isStartupProject())
        m_pCodeModelDelay->trigger(false);
}

void Project::onDelayEventUpdateCodeModel(const Helper::DelayEvent&)
{
    m_bCodeModelPending = false;
    m_pProjectFile->updateCodeModel();
}

// ---- Targets and configurations.

void Project::connectTargetSignals()
{
    connect(this, &Project::activeTargetChanged, this, &Project::onActiveTargetChanged, Qt::UniqueConnection);
    if (ProjectExplorer::ProjectTree* pTree = ProjectExplorer::ProjectTree::instance())
        connect(pTree, &ProjectExplorer::ProjectTree::currentProjectChanged, this, &Project::onCurrentProjectChanged,
                Qt::UniqueConnection);
}

std::string Project::activeKitName() const
{
    Target* pTarget = activeTarget();
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

QString Project::targetName(Target* in_pTarget)
{
    DeployConfiguration* pDeploy = in_pTarget ? in_pTarget->activeDeployConfiguration() : nullptr;
    return pDeploy ? pDeploy->displayName() : QString();
}

std::string Project::deviceURI(Target* in_pTarget, bool) const
{
    const QString cName = targetName(in_pTarget);
    return cName.isEmpty() ? std::string() : m_pProjectFile->deviceURI(cName);
}

bool Project::setDeviceURI(const QString& in_cName, const std::string& in_cUri, bool in_bForce, bool in_bNotify)
{
    if (!in_bForce && (in_cUri.empty() || in_cUri == m_pProjectFile->deviceURI(in_cName)))
        return false;
    const bool bKnown = m_pProjectFile->setDeviceURI(in_cName, in_cUri);
    Settings(this).setValue(QStringLiteral("/deploy/") + in_cName, QString::fromStdString(in_cUri));
    if (!bKnown || !in_bNotify)
        return bKnown;
    emit deviceURIchanged();
    if (isStartupProject() && Debugger::DebugManager::instance())
        Debugger::DebugManager::instance()->onUpdateRunActions();
    return true;
}

QString Project::deployProject(BuildConfiguration* in_pConfiguration) const
{
    return m_pProjectFile->deployProject(in_pConfiguration);
}

std::uint8_t Project::configurationFlags(BuildConfiguration* in_pConfiguration) const
{
    return m_pProjectFile->configurationFlags(in_pConfiguration);
}

void Project::setConfigurationFlags(BuildConfiguration* in_pConfiguration, std::uint8_t in_nBits)
{
    m_pProjectFile->setConfigurationFlags(in_pConfiguration, in_nBits);
}

void Project::setDeployProject(BuildConfiguration* in_pConfiguration, const QString& in_cName)
{
    m_pProjectFile->setDeployProject(in_pConfiguration, in_cName);
}

bool Project::isTargetAll() const
{
    return m_pProjectFile->isTargetAll();
}

bool Project::setTargetAll(BuildConfiguration* in_pConfiguration, bool in_bOn)
{
    if (!m_pProjectFile->setTargetAll(in_pConfiguration, in_bOn))
        return false;
    if (activeTarget() && activeTarget()->activeBuildConfiguration() == in_pConfiguration)
        setProperty(g_cAllDeployKey, in_bOn);
    refreshAllDependencies();
    return true;
}

bool Project::copyConfiguration(const QString& in_cFrom, const QString& in_cTo)
{
    if (!m_pProjectFile->copyConfiguration(in_cFrom, in_cTo, true, false))
        return false;
    if (!m_bCreatingTargets)
        m_pDefaultConfigurationDelay->trigger(false);
    return true;
}

void Project::removeKitTarget(ProjectExplorer::Kit* in_pKit)
{
    Target* pTarget = target(in_pKit);
    if (!pTarget)
        return;
    m_pProjectFile->setKeepConfigurations(true);
    removeTarget(pTarget);
    m_pProjectFile->setKeepConfigurations(false);
}

void Project::activateConfiguration(Target* in_pTarget, const QString& in_cName)
{
    for (BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations()) {
        if (pConfiguration->displayName() == in_cName) {
            SessionManager::setActiveBuildConfiguration(in_pTarget, pConfiguration, SetActive::NoCascade);
            return;
        }
    }
}

void Project::onCreateTargets(QString in_cDefaultKit, QString in_cDefaultConfiguration)
{
    QString cDefaultName = in_cDefaultConfiguration;
    const QStringList cKeys = m_pProjectFile->configurations().keys();
    for (ProjectExplorer::Kit* pKit : ProjectExplorer::KitManager::kits()) {
        const ToolChain* pToolChain = ToolChain::ofKit(pKit);
        if (!pToolChain)
            continue;
        const QString cKit = pToolChain->kitUri();
        const bool bConfigured = std::any_of(cKeys.cbegin(), cKeys.cend(), [&cKit](const QString& in_cKey) {
            return kitPart(in_cKey).compare(cKit, Qt::CaseInsensitive) == 0;
        });
        if (!bConfigured) {
            removeKitTarget(pKit);
            continue;
        }
        BuildConfigurationFactory::Setups cTable;
        for (const QString& cKey : cKeys)
            if (kitPart(cKey) == cKit)
                cTable.insert(cKey, cKey.mid(cKey.lastIndexOf('/') + 1));
        if (cTable.isEmpty())
            continue;
        removeKitTarget(pKit);
        auto* pFactory = dynamic_cast<BuildConfigurationFactory*>(
            ProjectExplorer::BuildConfigurationFactory::find(pKit, projectFilePath().toString()));
        if (!pFactory)
            continue;
        m_bCreatingTargets = true;
        pFactory->setPendingConfigurations(cTable);
        addTarget(createTarget(pKit));
        pFactory->setPendingConfigurations({});
        m_bCreatingTargets = false;
        Target* pTarget = target(pKit);
        if (!pTarget)
            continue;
        if (!ProjectExplorer::BuildConfigurationFactory::find(pTarget)) {
            qWarning("No build configuration factory found for target id '%s'.", Constants::PROJECT_TYPE);
            continue;
        }
        if (cDefaultName.isEmpty())
            cDefaultName = cTable.value(cTable.keys().value(0));
        activateConfiguration(pTarget, cDefaultName);
        for (Target* pEach : targets())
            createDeployConfigurations(pEach);
        pTarget->updateDefaultDeployConfigurations();
        pTarget->updateDefaultRunConfigurations();
        for (DeployConfiguration* pDeploy : pTarget->deployConfigurations())
            m_cDeployNames.insert(pDeploy, pDeploy->displayName());
        if (DeployConfiguration* pActive = pTarget->activeDeployConfiguration()) {
            BuildConfiguration* pBuild = pTarget->activeBuildConfiguration();
            if (m_pProjectFile->configurationTarget(pBuild).isEmpty())
                m_pProjectFile->setConfigurationTarget(pBuild, pActive->displayName());
            setProperty(g_cAllDeployKey, m_pProjectFile->isTargetAll());
        }
        if (cKit.compare(in_cDefaultKit, Qt::CaseInsensitive) == 0)
            SessionManager::setActiveTarget(this, pTarget, SetActive::NoCascade);
    }
    for (Target* pTarget : targets()) {
        connect(pTarget, &Target::activeBuildConfigurationChanged, this, &Project::onBuildConfigurationChanged,
                Qt::UniqueConnection);
    }
}

void Project::createDeployConfigurations(Target* in_pTarget)
{
    for (DeployConfiguration* pDeploy : in_pTarget->deployConfigurations()) {
        m_cDeployNames.remove(pDeploy);
        in_pTarget->removeDeployConfiguration(pDeploy);
    }
    const QString cActive = m_pProjectFile->configurationTarget(in_pTarget->activeBuildConfiguration());
    QStringList cHandled;
    for (const QString& cName : m_pProjectFile->targetNames()) {
        if (cHandled.contains(cName))
            continue;
        for (ProjectExplorer::DeployConfigurationFactory* pFactory :
             ProjectExplorer::DeployConfigurationFactory::find(in_pTarget)) {
            DeployConfiguration* pDeploy = pFactory->create(in_pTarget);
            if (!pDeploy)
                continue;
            pDeploy->setDisplayName(cName);
            in_pTarget->addDeployConfiguration(pDeploy);
            setupDeployConfiguration(pDeploy);
            if (cName == cActive)
                SessionManager::setActiveDeployConfiguration(in_pTarget, pDeploy, SetActive::NoCascade);
        }
        cHandled.append(cName);
    }
}

void Project::setupDeployConfiguration(DeployConfiguration* in_pConfiguration)
{
    Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    if (!pTarget)
        return;
    BuildConfiguration* pBuild = pTarget->activeBuildConfiguration();
    const bool bProjectWanted = !m_pProjectFile->deployProject(pBuild).isEmpty();
    const bool bDeviceWanted = (m_pProjectFile->configurationFlags(pBuild) & OptionDeploy) && !bProjectWanted;
    ProjectExplorer::BuildStepList* pList = in_pConfiguration->stepList();
    bool bHasProject = false;
    bool bHasDevice = false;
    for (ProjectExplorer::BuildStep* pStep : pList->steps())
        (qobject_cast<DeployStepProject*>(pStep) ? bHasProject : bHasDevice) = true;
    if (bHasProject == bProjectWanted && bHasDevice == bDeviceWanted)
        return;
    m_pProjectFile->disconnectStepList(pList);
    bool bKeptDevice = false;
    bool bKeptProject = false;
    for (int i = 0; i < pList->count();) {
        const bool bProject = qobject_cast<DeployStepProject*>(pList->at(i)) != nullptr;
        bool& bKept = bProject ? bKeptProject : bKeptDevice;
        if (!bKept && (bProject ? bProjectWanted : bDeviceWanted)) {
            bKept = true;
            ++i;
        } else {
            pList->removeStep(i);
        }
    }
    if (bDeviceWanted && !bKeptDevice)
        pList->insertStep(0, new DeployStepDevice(pList));
    if (bProjectWanted && !bKeptProject)
        pList->insertStep(0, new DeployStepProject(pList));
    m_pProjectFile->connectStepList(pList);
    refreshAllDependencies();
}

void Project::onActiveTargetChanged(Target* in_pTarget)
{
    if (m_pProjectFile->isLoading() || !in_pTarget)
        return;
    if (!m_pProjectFile->isSdkProject())
        m_pProjectFile->setModified(true);
    if (s_bSpreading)
        return;
    s_bSpreading = true;
    if (const ToolChain* pToolChain = ToolChain::ofKit(in_pTarget->kit()))
        WorkspaceManager::instance()->setAlias(QStringLiteral("sdk"), pToolChain->devkitPath(false));
    for (Project* pOther : sessionProjects()) {
        if (pOther == this || pOther->projectFile()->isSdkProject())
            continue;
        Target* pTarget = pOther->target(in_pTarget->kit());
        if (!pTarget) {
            pOther->addTarget(pOther->createTarget(in_pTarget->kit()));
            pTarget = pOther->target(in_pTarget->kit());
        }
        if (pTarget)
            SessionManager::setActiveTarget(pOther, pTarget, SetActive::NoCascade);
    }
    s_bSpreading = false;
    for (Project* pProject : sessionProjects()) {
        if (pProject->projectFile()->isSdkProject()) {
            pProject->emitParsingStarted();
            pProject->m_pLoadDelay->trigger(false);
        }
    }
    m_pTreeDelay->trigger(false);
    connect(in_pTarget, &Target::activeBuildConfigurationChanged, this, &Project::onBuildConfigurationChanged,
            Qt::UniqueConnection);
    m_pDefaultConfigurationDelay->trigger(false);
    m_pPluginsDelay->trigger(false);
}

void Project::onBuildConfigurationChanged(BuildConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration)
        return;
    m_pTreeDelay->trigger(false);
    m_pProjectFile->setDefaultConfiguration(in_pConfiguration->displayName());
    Target* pTarget = in_pConfiguration->target();
    const QString cActive = m_pProjectFile->configurationTarget(in_pConfiguration);
    for (DeployConfiguration* pDeploy : pTarget->deployConfigurations()) {
        setupDeployConfiguration(pDeploy);
        if (pDeploy->displayName() == cActive)
            SessionManager::setActiveDeployConfiguration(pTarget, pDeploy, SetActive::NoCascade);
    }
}

void Project::onDelayEventSetDefaultConfiguration(const Helper::DelayEvent&)
{
    Target* pTarget = activeTarget();
    if (!pTarget)
        return;
    for (BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
        if (pConfiguration->displayName() == m_pProjectFile->defaultConfiguration()) {
            SessionManager::setActiveBuildConfiguration(pTarget, pConfiguration, SetActive::NoCascade);
            setProperty(g_cAllDeployKey, m_pProjectFile->isTargetAll());
            return;
        }
    }
}

// ---- The file node tree.

void Project::onBuildFileNodeTree()
{
    m_pTreeDelay->trigger(false);
}

void Project::onDelayEventBuildFileNodeTree(const Helper::DelayEvent&)
{
    if (!m_bBuildingNodes)
        rebuildFileNodes();
}

void Project::rebuildFileNodes()
{
    QStringList cFiles = m_pProjectFile->allFiles();
    std::sort(cFiles.begin(), cFiles.end());
    if (cFiles != m_cTreeFiles) {
        m_cTreeFiles = cFiles;
        buildFileNodes();
    } else if (m_cTreeFiles.isEmpty() && !rootProjectNode()) {
        setRootProjectNode(std::make_unique<ProjectNode>(this, projectFilePath().toString()));
    }
    restartCodeModelDelay();
}

bool Project::buildFileNodes()
{
    if (m_bBuildingNodes)
        return false;
    m_bBuildingNodes = true;
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    std::unique_ptr<ProjectExplorer::ProjectNode> pNewRoot;
    if (!pRoot) {
        pNewRoot = std::make_unique<ProjectNode>(this, projectFilePath().toString());
        pRoot = pNewRoot.get();
    }
    int nType = m_pProjectFile->treeType();
    if (nType == 0) {
        nType = m_cTreeFiles.size() <= g_nListLimit ? 2 : 1;
        m_pProjectFile->setTreeType(nType);
    }
    const QString cBase = commonFolder(m_cTreeFiles);
    if (nType == 1 && m_bRootKnown && cBase != m_cRootFolder) {
        for (Node* pNode : pRoot->nodes())
            pRoot->takeNode(pNode);
    }
    QStringList cFolders;
    for (const QString& cPath : m_cTreeFiles) {
        const Utils::FileName cFile = Utils::FileName::fromString(cPath);
        if (pRoot->findNode([&cFile](Node* in_pNode) { return in_pNode->filePath() == cFile; }))
            continue;
        auto pNode = std::make_unique<FileNode>(cFile, ProjectExplorer::FileType::Source, false, -1);
        if (nType == 1)
            pRoot->addNestedNode(std::move(pNode), Utils::FileName::fromString(cBase));
        else
            pRoot->addNode(std::move(pNode));
        const QString cFolder = QFileInfo(cPath).absolutePath();
        if (!cFolders.contains(cFolder))
            cFolders.append(cFolder);
    }
    if (pNewRoot)
        setRootProjectNode(std::move(pNewRoot));
    else if (ProjectExplorer::ProjectTree::instance())
        ProjectExplorer::ProjectTree::emitSubtreeChanged(pRoot);
    pRoot = rootProjectNode();
    m_bHasNetworkFiles = updateNetworkFlags(pRoot);
    if (m_bHasNetworkFiles)
        report(tr("WARNING: This project (%1) contains files on the network.  Your IDE experience may be adversely "
                  "effected.")
                   .arg(projectFilePath().fileName()));
    std::sort(cFolders.begin(), cFolders.end());
    m_pProjectFile->addIncludeDirectories(cFolders);
    updateRootFolder();
    if (isStartupProject() && ProjectExplorer::ProjectTree::instance())
        ProjectExplorer::ProjectTree::expandProject(pRoot);
    m_bBuildingNodes = false;
    return true;
}

QString Project::commonFolder(const QStringList& in_cPaths)
{
    if (in_cPaths.isEmpty())
        return QString();
    QStringList cCommon = QFileInfo(in_cPaths.first()).path().split('/');
    for (int i = 1; i < in_cPaths.size(); ++i) {
        const QStringList cParts = QFileInfo(in_cPaths[i]).path().split('/');
        int n = 0;
        while (n < cCommon.size() && n < cParts.size() && cCommon[n] == cParts[n])
            ++n;
        cCommon = cCommon.mid(0, n);
    }
    return cCommon.join('/');
}

void Project::updateRootFolder()
{
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    if (!pRoot)
        return;
    QString cCandidate = projectDirectory().toString();
    const QList<Node*> cNodes = allNodes(pRoot);
    for (Node* pNode : cNodes) {
        if (!pNode->asFileNode())
            continue;
        while (!pNode->filePath().toString().startsWith(cCandidate) && cCandidate.contains('/'))
            cCandidate.truncate(cCandidate.lastIndexOf('/'));
    }
    if (cCandidate == m_cRootFolder)
        return;
    if (!m_bRootKnown && m_cRootFolder.isEmpty())
        m_bRootKnown = true;
    m_cRootFolder = cCandidate;
    for (Node* pNode : cNodes) {
        const QString cPath = pNode->filePath().toString();
        if (pNode->asFileNode() || cPath.startsWith(m_cRootFolder))
            continue;
        const QString cJoined = cPath.startsWith('/') || m_cRootFolder.endsWith('/') ? m_cRootFolder + cPath
                                                                                    : m_cRootFolder + '/' + cPath;
        pNode->setAbsoluteFilePathAndLine(Utils::FileName::fromString(cJoined), -1);
    }
}

QList<Node*> Project::allNodes(FolderNode* in_pParent)
{
    if (!in_pParent) {
        qWarning("SOFT ASSERT: \"in_pParent\" in file project, line 1155");
        return {};
    }
    QList<Node*> cNodes;
    for (FolderNode* pFolder : in_pParent->folderNodes()) {
        cNodes.append(pFolder);
        cNodes.append(allNodes(pFolder));
    }
    for (FileNode* pFile : in_pParent->fileNodes())
        cNodes.append(pFile);
    return cNodes;
}

bool Project::updateNetworkFlags(FolderNode* in_pFolder)
{
    if (!in_pFolder)
        return false;
    bool bNetwork = setFolderIcon(in_pFolder);
    for (FolderNode* pChild : in_pFolder->folderNodes())
        bNetwork = updateNetworkFlags(pChild) || bNetwork;
    return bNetwork;
}

bool Project::setFolderIcon(FolderNode* in_pFolder)
{
    const bool bNetwork = Common::File::isRemotePath(in_pFolder->filePath().toString().toStdString());
    in_pFolder->setIcon(QIcon(QLatin1String(bNetwork ? g_cNetworkIcon : g_cProjectIcon)));
    return bNetwork;
}

bool Project::addFile(const QString& in_cPath, bool in_bRefresh, bool in_bForce)
{
    QStringList cAdded;
    if (!m_pProjectFile->addFile(in_cPath, in_bForce, cAdded))
        return false;
    if (!m_cTreeFiles.contains(in_cPath))
        m_cTreeFiles.append(in_cPath);
    if (in_bRefresh)
        refreshFileNodes(cAdded);
    return true;
}

void Project::refreshFileNodes(const QStringList& in_cPaths)
{
    buildFileNodes();
    restartCodeModelDelay();
    QList<FolderNode*> cParents;
    for (const QString& cPath : in_cPaths) {
        Node* pNode = findNode(cPath);
        FolderNode* pParent = pNode ? pNode->parentFolderNode() : nullptr;
        if (pParent && !cParents.contains(pParent))
            cParents.append(pParent);
    }
    if (ProjectExplorer::ProjectTree::instance())
        for (FolderNode* pParent : cParents)
            ProjectExplorer::ProjectTree::emitSubtreeChanged(pParent);
}

Node* Project::findNode(const QString& in_cPath, FolderNode* in_pFolder) const
{
    FolderNode* pFolder = in_pFolder ? in_pFolder : rootProjectNode();
    if (!pFolder)
        return nullptr;
    const Utils::FileName cPath = Utils::FileName::fromString(in_cPath);
    for (FolderNode* pChild : pFolder->folderNodes()) {
        if (pChild->filePath() == cPath)
            return pChild;
        if (Node* pFound = findNode(in_cPath, pChild))
            return pFound;
    }
    for (FileNode* pFile : pFolder->fileNodes())
        if (pFile->filePath() == cPath)
            return pFile;
    return nullptr;
}

bool Project::removeFiles(const QStringList& in_cPaths, QStringList* out_pNotRemoved)
{
    QList<Node*> cFound;
    if (ProjectExplorer::ProjectNode* pRoot = rootProjectNode())
        for (Node* pNode : allNodes(pRoot))
            if (pNode->asFileNode() && in_cPaths.contains(pNode->filePath().toString()))
                cFound.append(pNode);
    QStringList cRemaining = in_cPaths;
    for (Node* pNode : cFound)
        cRemaining.removeAll(pNode->filePath().toString());
    for (Node* pNode : cFound) {
        const QString cPath = pNode->filePath().toString();
        m_pProjectFile->removeFile(cPath);
        m_cTreeFiles.removeAll(cPath);
        pNode->parentFolderNode()->takeNode(pNode);
    }
    if (out_pNotRemoved)
        out_pNotRemoved->append(cRemaining);
    if (m_bRootKnown)
        buildFileNodes();
    return cRemaining.isEmpty();
}

// A rename that fails on disk leaves the project file, the list and the tree as they were.
bool Project::renameFile(const QString& in_cFrom, const QString& in_cTo)
{
    if (!QFile::rename(in_cFrom, in_cTo))
        return false;
    m_pProjectFile->removeFile(in_cFrom);
    m_cTreeFiles.removeAll(in_cFrom);
    QStringList cAdded;
    m_pProjectFile->addFile(in_cTo, false, cAdded);
    m_cTreeFiles.append(cAdded);
    if (Node* pNode = findNode(in_cFrom)) {
        pNode->setAbsoluteFilePathAndLine(Utils::FileName::fromString(in_cTo), pNode->line());
        if (ProjectExplorer::ProjectTree::instance())
            ProjectExplorer::ProjectTree::emitSubtreeChanged(pNode->parentFolderNode());
    }
    return true;
}

void Project::clearFileNodes()
{
    ProjectExplorer::ProjectNode* pRoot = rootProjectNode();
    if (!pRoot)
        return;
    for (Node* pNode : pRoot->nodes())
        pRoot->takeNode(pNode);
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
