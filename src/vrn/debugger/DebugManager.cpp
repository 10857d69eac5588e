#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/StatusBarManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "platform/ConfigFolder.h"
#include "utils/StyledBar.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/ViewTable.h"
#include "vrn/editors/DisassemblerAgent.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/plugin/SharedLocations.h"
#include "vrn/plugin/Telemetrics.h"
#include "vrn/plugin/VersionText.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>

#include <map>

namespace Morvanth::Vrn::Debugger {

namespace {

DebugManager* g_pInstance = nullptr;

const char g_cDebugContext[] = "Debugger.Context";
const char g_cGlobalContext[] = "Global Context";

QAction* commandAction(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace

DebugManager::DebugMode::DebugMode(QObject* in_pParent) : Core::IMode(in_pParent) {}

DebugManager::DebugMode::~DebugMode()
{
    delete widget();
}

DebugManager::DebugModeContext::DebugModeContext()
{
    setContext(Core::Context("Core.EditorManager"));
}

DebugManager::DebugManager()
{
    delete g_pInstance;
    g_pInstance = this;
    m_cRunActionsDelay.setSingleShot(true);
    m_cRunActionsDelay.setInterval(runActionsDelayMs);
    connect(&m_cRunActionsDelay, &QTimer::timeout, this, &DebugManager::updateRunActions);
    // Made now, so that the kit menus see the help's set-up at the end of the IDE's start.
    Plugin::PluginManager::instance();
    createEngine();
    if (ProjectExplorer::SessionManager::instance()) {
        connect(ProjectExplorer::SessionManager::instance(), &ProjectExplorer::SessionManager::startupProjectChanged,
                this, [this](ProjectExplorer::Project* in_pProject) {
                    followStartupProject(in_pProject);
                    onUpdateRunActions();
                });
        followStartupProject(ProjectExplorer::SessionManager::startupProject());
    }
    initialize();
}

void DebugManager::initialize()
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        const DebugIcon& cRow = DebugActions::icons()[i];
        m_cIconSources[cRow.index] = Utils::Icon(QLatin1String(cRow.path));
        m_cIcons[cRow.index] = m_cIconSources[cRow.index].icon();
    }
    createContextMenu();
    createActions();
    placeMenus();
    m_pActions[DebugActions::Stop]->setEnabled(false);
    m_pActions[DebugActions::Restart]->setEnabled(false);
    reportKitErrors();
    startActivityLog();
    m_pDebugMainWindow = new DebugMainWindow(this);
    // The agents live until the application ends.
    m_pDisassemblerAgent = new Editors::DisassemblerAgent(this);
    m_pDisassemblerAgent->setParent(QCoreApplication::instance());
    m_pSourceAgent = new Editors::SourceAgent(this);
    m_pSourceAgent->setParent(QCoreApplication::instance());
    createViews();
    m_pDebugMainWindow->initialize(m_pActions.data());
    createDebugMode();
    createStatusWidget();
    addModeBarActions();
    if (QAction* pSaveAll = commandAction("QtCreator.SaveAll"))
        pSaveAll->setEnabled(false);
}

void DebugManager::createContextMenu()
{
    Core::ActionContainer* pMenu = Core::ActionManager::createMenu(g_cDebugContext);
    pMenu->appendGroup("Debugger.Group.General");
    pMenu->appendGroup("Debugger.Group.Special");
    pMenu->addSeparator(Core::Context(g_cGlobalContext), "Debugger.Group.General");
    pMenu->addSeparator(Core::Context(g_cGlobalContext), "Debugger.Group.Special");
}

void DebugManager::createActions()
{
    Core::Context cContext(g_cGlobalContext);
    cContext.add(Core::Id("Debugger"));
    Plugin::registerActions(cContext, this, DebugActions::actions(), DebugActions::actionCount(), m_cIcons.data(),
                            m_pActions.data());
    m_pActions[DebugActions::Busy]->setEnabled(false);
    connectActionSlots();
    m_pActions[DebugActions::CancelBuild] = commandAction("ProjectExplorer.CancelBuild");
    setModeBarIcons();
}

// An action goes to its slot once the manager has that slot; until then, and when no slot of the manager
// is meant for it, it stays disabled, so that no command does nothing.
void DebugManager::connectActionSlots()
{
    QList<QAction*> cConnected;
    const QMetaMethod cTriggered = QMetaMethod::fromSignal(&QAction::triggered);
    for (std::size_t i = 0; i < DebugActions::actionSlotCount(); ++i) {
        const ActionSlot& cRow = DebugActions::actionSlotTable()[i];
        const int nSlot = metaObject()->indexOfSlot(QByteArray(cRow.slot).append("(bool)").constData());
        if (nSlot < 0)
            continue;
        QAction* pAction = m_pActions[cRow.actionIndex];
        connect(pAction, cTriggered, this, metaObject()->method(nSlot), Qt::UniqueConnection);
        cConnected.append(pAction);
    }
    for (std::size_t i = 0; i < DebugActions::actionCount(); ++i) {
        QAction* pAction = m_pActions[DebugActions::actions()[i].actionIndex];
        if (!cConnected.contains(pAction))
            pAction->setEnabled(false);
    }
}

void DebugManager::setModeBarIcons()
{
    const struct
    {
        const char* id;
        int icon;
    } cRows[] = {{"ProjectExplorer.CancelBuild", 21}, {"Debugger.Start.Active", 37}, {"Debugger.Stop", 42},
                 {"Debugger.Attach.ToRunning", 19},   {"Debugger.Restart", 35},      {"Debugger.Pause", 28},
                 {"Debugger.Continue", 24},           {"ProjectExplorer.Clean", 22}, {"ProjectExplorer.Deploy", 26}};
    for (const auto& cRow : cRows) {
        if (QAction* pAction = commandAction(cRow.id))
            pAction->setIcon(Utils::Icon::sideBarIcon(m_cIconSources[cRow.icon], m_cIconSources[cRow.icon]));
    }
}

void DebugManager::placeMenus()
{
    Core::ActionContainer* pContainer = nullptr;
    const char* pPrevious = nullptr;
    for (std::size_t i = 0; i < DebugActions::menuPlacementCount(); ++i) {
        const MenuPlacement& cRow = DebugActions::menuPlacements()[i];
        if (!pPrevious || qstrcmp(pPrevious, cRow.container) != 0)
            pContainer = Core::ActionManager::actionContainer(cRow.container);
        pPrevious = cRow.container;
        const Core::Id cGroup = cRow.group ? Core::Id(cRow.group) : Core::Id();
        if (!pContainer)
            continue;
        if (!cRow.command) {
            pContainer->addSeparator(Core::Context(g_cGlobalContext), cGroup);
            continue;
        }
        if (Core::Command* pCommand = Core::ActionManager::command(cRow.command))
            pContainer->addAction(pCommand, cGroup);
    }
}

QString DebugManager::kitValidationReport(const QList<KitState>& in_cKits)
{
    QStringList cChecksum;
    QStringList cDuplicate;
    for (const KitState& cKit : in_cKits) {
        if (cKit.flags & (DK_FLAG_NOT_AMD64 | DK_FLAG_INCOMPATIBLE))
            continue;
        const QString cLine = tr("   %1 - %2").arg(cKit.name, cKit.build);
        if (!(cKit.flags & DK_FLAG_VALID))
            cChecksum.append(cLine);
        if (cKit.flags & DK_FLAG_DUPLICATE)
            cDuplicate.append(cLine);
    }
    QString cReport;
    if (!cChecksum.isEmpty())
        cReport += tr("%1<pre>%2</pre>").arg(tr("These SDKs do not have a valid checksum:"), cChecksum.join('\n'));
    if (!cDuplicate.isEmpty()) {
        if (!cReport.isEmpty())
            cReport += QLatin1Char('\n');
        cReport += tr("%1<pre>%2</pre>").arg(tr("These SDKs have a UUID duplicated in another SDK:"), cDuplicate.join('\n'));
    }
    return cReport;
}

bool DebugManager::showKitValidationReport(const QString& in_cReport)
{
    if (in_cReport.isEmpty())
        return false;
    m_bKitErrorsPending = true;
    QString cPane = in_cReport;
    cPane.replace(QLatin1String("<pre>"), QLatin1String("\n")).remove(QLatin1String("</pre>"));
    Core::MessageManager::write(cPane, Core::MessageManager::Flash);
    QString cBox = in_cReport;
    cBox.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    QMessageBox cMessage(QMessageBox::Critical, tr("Tarnwick Avt"),
                         tr("<b>Critical errors</b> were discovered validating SDKs.\n\nPlease review and update your "
                            "SDKs as some have been disabled.<br/><br/>%1")
                             .arg(cBox),
                         QMessageBox::Ok, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    cMessage.exec();
    return true;
}

bool DebugManager::kitErrorsPending() const
{
    return m_bKitErrorsPending;
}

// Only when the kit model verifies the kits' checksums.
void DebugManager::reportKitErrors()
{
    Config::Configurations* pKits = Config::Configurations::instance();
    if (!pKits->verifyKitChecksums())
        return;
    QList<KitState> cKits;
    for (const Config::Configurations::Kit* pKit : pKits->kits(true))
        cKits.append(KitState{QString::fromUtf8(pKit->info.name), QString::fromUtf8(pKit->info.build_text), pKit->info.flags});
    showKitValidationReport(kitValidationReport(cKits));
}

// Off unless a shared activity folder is configured and the machine identity matches its domain.
void DebugManager::startActivityLog()
{
    const QString cIdentity = Helper::IdCheck::instance() ? Helper::IdCheck::instance()->identityText() : QStringLiteral("NoId");
    const QString cFile = Helper::SharedLocations::activityFile(cIdentity);
    if (cFile.isEmpty())
        return;
    const QString cPrefix = tr("%1,EXT,%2,%3,%4")
                                .arg(Helper::SharedLocations::statusWord(), cIdentity, QHostInfo::localHostName(),
                                     Plugin::versionText());
    m_pTelemetrics = std::make_unique<Helper::Telemetrics>(cFile, cPrefix);
    const QDir cFolder(Platform::configFolder());
    const QStringList cDumps = cFolder.entryList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Unsorted);
    QString cNewest;
    qint64 nNewest = 0;
    for (const QString& cDump : cDumps) {
        const QFileInfo cInfo(cFolder.filePath(cDump));
        const QDateTime cBirth = cInfo.birthTime();
        const qint64 nTime = (cBirth.isValid() ? cBirth : cInfo.lastModified()).toMSecsSinceEpoch();
        if (cNewest.isEmpty() || nTime > nNewest) {
            cNewest = cDump;
            nNewest = nTime;
        }
    }
    if (!cNewest.isEmpty()) {
        m_pTelemetrics->record(QStringLiteral("DUMP"), cNewest);
        const QString cCopy = Helper::SharedLocations::dumpCopyFile(cNewest);
        if (!cCopy.isEmpty())
            m_pTelemetrics->copyFile(cFolder.filePath(cNewest), cCopy);
    }
    m_pTelemetrics->record(QStringLiteral("CRSH"), tr("%1 crash dumps").arg(cDumps.size()));
}

void DebugManager::createDebugMode()
{
    m_pDebugMode = new DebugMode(this);
    m_pDebugMode->setObjectName(QStringLiteral("DebugMode"));
    Core::Context cContext(Core::Id(DebugMainWindow::debugModeId));
    cContext.add(Core::Id("Core.NavigationPane"));
    m_pDebugMode->setContext(cContext);
    m_pDebugMode->setDisplayName(tr("Debug"));
    const Utils::Icon& cIcon = m_cIconSources[DebugActions::DebugModeIcon];
    m_pDebugMode->setIcon(Utils::Icon::modeIcon(cIcon, cIcon, cIcon));
    m_pDebugMode->setPriority(85);
    m_pDebugMode->setId(DebugMainWindow::debugModeId);
    QWidget* pWidget = m_pDebugMainWindow->createModeWidget(m_pDebugMode);
    m_pDebugMode->setWidget(pWidget);
    m_pDebugModeContext = new DebugModeContext;
    m_pDebugModeContext->setWidget(pWidget);
    Core::ICore::addContextObject(m_pDebugModeContext);
}

// The workspace label, the target and device selectors and the refresh button, all disabled until a
// project is open.
void DebugManager::createStatusWidget()
{
    auto* pWidget = new QWidget;
    auto* pLayout = new QHBoxLayout(pWidget);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(new Utils::StyledSeparator);
    m_pStatusWorkspace = new QLabel(tr("No Workspace Loaded"));
    m_pStatusWorkspace->setEnabled(false);
    pLayout->addWidget(m_pStatusWorkspace);
    pLayout->addWidget(new Utils::StyledSeparator);
    m_pStatusTarget = new QComboBox;
    m_pStatusTarget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pStatusTarget->setMinimumWidth(100);
    m_pStatusTarget->addItem(tr("n/a"));
    m_pStatusTarget->setEnabled(false);
    pLayout->addWidget(m_pStatusTarget);
    m_pStatusDevice = new QComboBox;
    m_pStatusDevice->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_pStatusDevice->setMinimumWidth(250);
    m_pStatusDevice->addItem(tr("No Project Open"));
    m_pStatusDevice->setEnabled(false);
    pLayout->addWidget(m_pStatusDevice);
    m_pStatusRefresh = new QPushButton;
    m_pStatusRefresh->setEnabled(false);
    QIcon cRefresh;
    cRefresh.addFile(QStringLiteral(":/morvanth/debugger/res/refresh.png"));
    m_pStatusRefresh->setIcon(cRefresh);
    pLayout->addWidget(m_pStatusRefresh);
    connectStatusCombos();
    connect(m_pStatusDevice, &QComboBox::textActivated, this, &DebugManager::onStatusDeviceActivated);
    connect(m_pStatusRefresh, &QAbstractButton::clicked, this, &DebugManager::onStatusDeviceRefresh);
    m_pStatusWidget = pWidget;
    Core::StatusBarManager::addStatusBarWidget(pWidget, Core::StatusBarManager::Third);
}

void DebugManager::addModeBarActions()
{
    for (const char* pId : {"ProjectExplorer.Clean", "ProjectExplorer.Deploy", "ProjectExplorer.Build", "Debugger.Pause",
                            "Debugger.Restart", "Debugger.Attach.ToRunning", "Debugger.Start.Active"}) {
        if (QAction* pAction = commandAction(pId))
            Core::ModeManager::addAction(pAction, 90);
    }
}

void DebugManager::deleteDebugMode()
{
    delete m_pDebugMode;
    m_pDebugMode = nullptr;
    delete m_pDebugModeContext;
    m_pDebugModeContext = nullptr;
}

int DebugManager::dockArea(const QString& in_cDockId)
{
    for (int i = 0; i < ViewTable::size; ++i) {
        if (in_cDockId == ViewTable::rows()[i].id)
            return ViewTable::rows()[i].dockArea;
    }
    return Qt::BottomDockWidgetArea;
}

QString DebugManager::layoutName()
{
    QString cId = QStringLiteral("default");
    if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject())) {
        const QString cKit = QString::fromStdString(pProject->activeKitName());
        if (cKit.size() > 9)
            cId = cKit.mid(9);
    }
    return QStringLiteral("Zelk.Debugger.Layout.") + cId;
}

std::uint8_t DebugManager::runFlags(ProjectExplorer::Project* in_pProject) const
{
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    auto* pConfiguration =
        qobject_cast<Vrn::BuildConfiguration*>(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
    if (m_nTasks || !pConfiguration)
        return 0;
    return pConfiguration->configurationFlags() & 0xFF;
}

QIcon DebugManager::icon(int in_nIndex) const
{
    return m_cIconSources.at(in_nIndex).icon();
}

bool DebugManager::isDebugLogEnabled()
{
    Helper::IdCheck* pIdentity = Helper::IdCheck::instance();
    return pIdentity && pIdentity->isSwitchOn(QStringLiteral("Avt_DEBUG_LOG"));
}

BreakpointHandler* DebugManager::breakpointHandler()
{
    return m_pBreakpoints.get();
}

QAction* DebugManager::action(int in_nIndex) const
{
    return m_pActions.at(in_nIndex);
}

Core::IMode* DebugManager::debugMode() const
{
    return m_pDebugMode;
}

DebugMainWindow* DebugManager::debugMainWindow() const
{
    return m_pDebugMainWindow;
}

Editors::SourceAgent* DebugManager::sourceAgent() const
{
    return m_pSourceAgent;
}

Editors::DisassemblerAgent* DebugManager::disassemblerAgent() const
{
    return m_pDisassemblerAgent;
}

QList<QWidget*> DebugManager::statusWidgets() const
{
    return {m_pStatusWorkspace, m_pStatusTarget, m_pStatusDevice, m_pStatusRefresh};
}

// The start-up project's kit is that of its active target.
void DebugManager::followStartupProject(ProjectExplorer::Project* in_pProject)
{
    if (m_pStartupProject)
        disconnect(m_pStartupProject, &ProjectExplorer::Project::activeTargetChanged, this,
                   &DebugManager::onUpdateRunActions);
    m_pStartupProject = in_pProject;
    if (in_pProject)
        connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &DebugManager::onUpdateRunActions);
}

DebugManager::~DebugManager()
{
    m_pTelemetrics.reset();
    deleteDebugMode();
    if (m_pStatusWidget && !m_pStatusWidget->parent())
        delete m_pStatusWidget;
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

DebugManager* DebugManager::instance()
{
    return g_pInstance;
}

void DebugManager::shutdown()
{
    deleteDebugMode();
    m_pCoreManager.reset();
    m_cRunActionsDelay.stop();
    stopSession(false);
    deleteEngine();
    m_pServices = nullptr;
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

void DebugManager::attachEngine(Morvanth::Debugger::CoreServices* in_pServices)
{
    using Morvanth::Debugger::DebugEngine;
    if (auto* pOld = dynamic_cast<DebugEngine*>(m_pServices))
        disconnect(pOld, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
    m_pServices = in_pServices;
    Editors::MemoryViewFactory::setServices(in_pServices);
    // The engine's reports and error lines go to General Messages.
    if (auto* pEngine = dynamic_cast<DebugEngine*>(m_pServices))
        connect(pEngine, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
}

void DebugManager::updateDeviceLock(const std::string& in_cKit, bool in_bForce)
{
    auto yes = [this](const char* in_pName) { return m_pServices->deviceProperty(in_pName) == "yes"; };
    Plugin::PluginManager* pMenus = Plugin::PluginManager::instance();
    if (!m_pServices) {
        pMenus->update(nullptr, nullptr, in_cKit, in_bForce, false, false, false, std::string());
        return;
    }
    pMenus->update(m_pServices->symbolManager(), m_pServices->breakpointManager(), in_cKit, in_bForce,
                   m_pServices->isDeviceConnected(), yes("canLock"), yes("locked"), m_pServices->deviceURI());
}

void DebugManager::stopSession(bool in_bToEditMode)
{
    if (!m_pServices || !m_pServices->isDeviceConnected())
        return;
    Settings cSettings(m_pStartupProject.data());
    m_pServices->setDeviceLost();
    const std::string cDevice = m_pServices->deviceURI();
    if (auto* pEngine = dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices))
        pEngine->saveSettings(&cSettings, cDevice);
    if (RunConfiguration* pRun = startupRunConfiguration())
        pRun->updateSymbols(sessionSymbolFiles(cDevice), false);
    // The hand-over may have run a nested loop: the engine may be gone since.
    if (m_pServices)
        m_pServices->disconnectDevice(&cSettings);
    if (in_bToEditMode)
        Core::ModeManager::activateMode("Edit");
}

void DebugManager::refreshDevices()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    onDeployConfigurationChanged();
    const std::string cKit = startupKit();
    if (cKit.empty()) {
        updateDeviceStatus();
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    // A start-up project of another type on the plug-in's kit gets the search, but has no device to keep.
    auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    const std::string cCurrent = pProject ? pProject->deviceURI(pProject->activeTarget(), false) : std::string();
    const std::string cBest = Config::Configurations::instance()->bestDeviceUri(cCurrent, true, true, cKit);
    if (pProject)
        pProject->notifyDeviceListChanged();
    updateDeviceStatus();
    if (pProject && cBest != cCurrent)
        assignDevice(cBest, false);
    QGuiApplication::restoreOverrideCursor();
}

void DebugManager::setStatusDevice(const QString& in_cDevice)
{
    StatusCombosHold cHold(this);
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    if (!qobject_cast<Projects::Project*>(pProject) || !pProject->activeTarget())
        return;
    m_cStatusDevice = in_cDevice;
    m_cStatusDeviceToolTip = tr("Device shown applies to all '<b>%1</b>' based projects.")
                                 .arg(Projects::Project::targetName(pProject->activeTarget()).toHtmlEscaped());
    if (m_pStatusDevice) {
        m_pStatusDevice->setCurrentText(in_cDevice);
        m_pStatusDevice->setToolTip(m_cStatusDeviceToolTip);
    }
}

std::string DebugManager::startupKit()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

void DebugManager::onReportSystemInfo(const QString& in_cMessage)
{
    Core::MessageManager::write(in_cMessage, Core::MessageManager::Flash);
}

void DebugManager::onUpdateRunActions()
{
    m_cRunActionsDelay.start();
}

void DebugManager::updateRunActions()
{
    updateDeviceLock(startupKit(), false);
}

void DebugManager::onProjectFileChanged(Projects::ProjectFile* in_pProjectFile)
{
    Core::Command* pSave = Core::ActionManager::command("Zelk.ProjectExplorer.SaveProject");
    if (!pSave)
        return;
    bool bModified = in_pProjectFile && in_pProjectFile->isModified();
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        auto* pOwn = qobject_cast<Projects::Project*>(pProject);
        bModified = bModified || (pOwn && pOwn->projectFile() && pOwn->projectFile()->isModified());
    }
    pSave->action()->setEnabled(bModified);
}

// Sessions and their symbol files.

void DebugManager::createEngine()
{
    m_pBreakpoints = std::make_unique<BreakpointHandler>();
    m_pDebugEngine = std::make_unique<Morvanth::Debugger::DebugEngine>(
        nullptr, Config::Configurations::instance()->compatibility(), m_pBreakpoints.get(), &m_cIcons);
    m_pDebugEngine->connectDeviceEvents();
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::requestDeviceDisconnect, this,
            &DebugManager::onRequestDeviceDisconnect);
    attachEngine(m_pDebugEngine.get());
    if (ProjectExplorer::BuildManager* pBuilds = ProjectExplorer::BuildManager::instance())
        connect(pBuilds, &ProjectExplorer::BuildManager::buildQueueFinished, this, &DebugManager::onBuildQueueFinished);
}

// The engine goes before the breakpoint list it works on.
void DebugManager::deleteEngine()
{
    if (m_pServices == m_pDebugEngine.get())
        attachEngine(nullptr);
    m_pDebugEngine.reset();
    m_pBreakpoints.reset();
}

Morvanth::Debugger::DebugEngine* DebugManager::debugEngine() const
{
    return m_pDebugEngine.get();
}

bool DebugManager::startSession(const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                                const Morvanth::Debugger::ELFlist& in_cSymbolFiles, unsigned int in_nOptions,
                                bool in_bAttach)
{
    if (!m_pServices)
        return false;
    std::string cDebugCore;
    auto* pProject = qobject_cast<Projects::Project*>(m_pStartupProject.data());
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (pBuild && !pBuild->displayName().isEmpty()) {
        const QString cName = pBuild->displayName();
        const QString cKey = QString::fromStdString(in_cKitURI) + QLatin1Char('/') + cName;
        if (const auto* pProperty = pProject->configurationProperty(
                cKey, tr("kit://configurations/%1/mappings/DEBUGCORE").arg(cName)))
            cDebugCore = pProperty->value;
    }
    Settings cSettings(m_pStartupProject.data());
    const bool bConnected = m_pServices->connectDevice(&cSettings, false, in_cKitURI, in_cDeviceURI, cDebugCore,
                                                       in_cSymbolFiles, in_nOptions, in_bAttach);
    if (Core::ModeManager::instance())
        Core::ModeManager::activateMode("Debugger.DebugMode");
    if (bConnected && m_pServices)
        updateDeviceLock(in_cKitURI, false);
    return bConnected;
}

Morvanth::Debugger::ELFlist DebugManager::buildSymbolFiles()
{
    Morvanth::Debugger::ELFlist cFiles;
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return cFiles;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup)) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        auto* pBuild = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
        if (!pBuild)
            continue;
        for (const Morvanth::Debugger::ELF& cFile : pBuild->symbolFiles())
            if (!cFiles.contains(cFile))
                cFiles.append(cFile);
    }
    return cFiles;
}

void DebugManager::setBuildSymbolFiles(const Morvanth::Debugger::ELFlist& in_cFiles)
{
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return;
    auto buildOf = [](ProjectExplorer::Project* in_pProject) -> BuildConfiguration* {
        ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
        return pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
    };
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup))
        if (BuildConfiguration* pBuild = buildOf(pProject))
            pBuild->clearSymbolFiles();
    if (BuildConfiguration* pBuild = buildOf(pStartup))
        for (const Morvanth::Debugger::ELF& cFile : in_cFiles)
            pBuild->addSymbolFile(cFile.core, cFile.file);
}

Morvanth::Debugger::ELFlist DebugManager::sessionSymbolFiles(const std::string& in_cDeviceURI)
{
    Settings cSettings(m_pStartupProject.data());
    if (!m_pDebugEngine || !cSettings.isOpen())
        return {};
    return m_pDebugEngine->loadSettings(&cSettings, in_cDeviceURI.empty() ? std::string("*") : in_cDeviceURI);
}

void DebugManager::setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles)
{
    if (!m_pDebugEngine)
        return;
    Morvanth::Debugger::SymbolManager* pSymbols = m_pDebugEngine->symbolManager();
    for (const Morvanth::Debugger::ELF& cFile : pSymbols->setCores(in_cFiles))
        pSymbols->addSymbolFile(cFile.core, cFile.file);
    Settings cSettings(m_pStartupProject.data());
    m_pDebugEngine->saveSettings(&cSettings, "*");
    m_pDebugEngine->saveSettings(&cSettings, in_cDeviceURI);
}

bool DebugManager::validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip)
{
    const std::string cRoot = Projects::WorkspaceManager::instance()->workspaceRoot().toStdString();
    const bool bInside = in_cFile.file.find(cRoot) != std::string::npos;
    out_cIcon = QIcon(bInside ? QStringLiteral(":/morvanth/vrn/debugger/res/symbol_ok.png")
                              : QStringLiteral(":/morvanth/vrn/debugger/res/symbol_error.png"));
    out_cToolTip = bInside ? QStringLiteral("<b>OK:</b> Valid and suitable for use.")
                           : QStringLiteral("<b>Warning:</b> This ELF is not within the domain of your project "
                                            "workspace.<hr/>Breakpoints within source code may not resolve as expected.");
    return bInside;
}

void DebugManager::onRequestDeviceDisconnect()
{
    stopSession(true);
}

// The run page follows every build: the build's files become the run's.
void DebugManager::onBuildQueueFinished()
{
    RunConfiguration* pRun = startupRunConfiguration();
    if (!pRun)
        return;
    Morvanth::Debugger::ELFlist cFiles = buildSymbolFiles();
    pRun->updateSymbols(cFiles, true);
    cFiles = buildSymbolFiles();
    emit pRun->symbolsChanged(true, cFiles);
}

RunConfiguration* DebugManager::startupRunConfiguration()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    return pTarget ? qobject_cast<RunConfiguration*>(pTarget->activeRunConfiguration()) : nullptr;
}

void DebugManager::watchTask(QThread* in_pTask)
{
    ++m_nTasks;
    connect(in_pTask, &QThread::finished, this, &DebugManager::onTaskFinished, Qt::UniqueConnection);
    onUpdateRunActions();
}

void DebugManager::onTaskFinished()
{
    if (m_nTasks > 0)
        --m_nTasks;
    if (m_nTasks == 0) {
        if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject()))
            pProject->notifyFileListChanged();
        emit tasksFinished();
    }
    onUpdateRunActions();
}

// The view manager on the engine and the window, with one view of each kind.
void DebugManager::createViews()
{
    m_pCoreManager = std::make_unique<Morvanth::Debugger::CoreManager>(m_pDebugEngine.get(), m_pDebugMainWindow);
    m_pCoreManager->createViews(ViewTable::rows(), ViewTable::size);
    followModes();
}

// The window reads its layout on entering the Debug mode and writes it on leaving.
void DebugManager::followModes()
{
    if (Core::ModeManager* pModes = Core::ModeManager::instance())
        connect(pModes, &Core::ModeManager::currentModeChanged, m_pDebugMainWindow, &DebugMainWindow::switchLayout,
                Qt::UniqueConnection);
}

Morvanth::Debugger::CoreManager* DebugManager::coreManager() const
{
    return m_pCoreManager.get();
}

void DebugManager::refreshViews()
{
    if (!m_pCoreManager)
        return;
    m_pCoreManager->onUpdateAllData(this, true, true);
    m_pCoreManager->onUpdateAllData(this, false, true);
}

QList<QDockWidget*> DebugManager::dockWidgets(const QString& in_cPrefix)
{
    QList<QDockWidget*> cDocks;
    if (m_pCoreManager) {
        for (Morvanth::Debugger::CoreWidget* pView : m_pCoreManager->findViews(in_cPrefix))
            cDocks.append(qobject_cast<QDockWidget*>(pView->parentWidget()));
    }
    return cDocks;
}

void DebugManager::closeDock(QObject* in_pDock)
{
    auto* pDock = qobject_cast<QDockWidget*>(in_pDock);
    auto* pView = pDock ? qobject_cast<Morvanth::Debugger::CoreWidget*>(pDock->widget()) : nullptr;
    if (pView && m_pCoreManager && m_pCoreManager->views().contains(pView))
        m_pCoreManager->closeView(pView);
}

void DebugManager::resetLayout()
{
    if (m_pCoreManager)
        m_pCoreManager->resetLayout();
}

void DebugManager::restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    if (m_pCoreManager)
        m_pCoreManager->restoreLayout(io_cDockSettings, io_cTypeSettings);
}

// The current core and its location display come with the location handling.
void DebugManager::selectCore(const QString&) {}

void DebugManager::createDefaultViews()
{
    if (m_pCoreManager)
        m_pCoreManager->createDefaultViews();
}

void DebugManager::saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    if (m_pCoreManager)
        m_pCoreManager->saveLayout(io_cDockSettings, io_cTypeSettings);
}

DebugManager::StatusCombosHold::StatusCombosHold(DebugManager* in_pManager) : m_pManager(in_pManager)
{
    if (m_pManager->m_nStatusHolds++ == 0)
        m_pManager->disconnectStatusCombos();
}

DebugManager::StatusCombosHold::~StatusCombosHold()
{
    if (--m_pManager->m_nStatusHolds == 0)
        m_pManager->connectStatusCombos();
}

void DebugManager::disconnectStatusCombos()
{
    if (!m_pStatusTarget)
        return;
    disconnect(m_pStatusTarget, &QComboBox::currentTextChanged, this, &DebugManager::onStatusTargetChanged);
    disconnect(m_pStatusDevice, &QComboBox::currentTextChanged, this, &DebugManager::onStatusDeviceChanged);
}

void DebugManager::connectStatusCombos()
{
    if (!m_pStatusTarget)
        return;
    connect(m_pStatusTarget, &QComboBox::currentTextChanged, this, &DebugManager::onStatusTargetChanged,
            Qt::UniqueConnection);
    connect(m_pStatusDevice, &QComboBox::currentTextChanged, this, &DebugManager::onStatusDeviceChanged,
            Qt::UniqueConnection);
}

ProjectExplorer::Target* DebugManager::startupTarget()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    return pProject ? pProject->activeTarget() : nullptr;
}

void DebugManager::onDeployConfigurationChanged()
{
    if (m_pDeployConfiguration)
        disconnect(m_pDeployConfiguration, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
                   &DebugManager::onDeployConfigurationDisplayNameChanged);
    ProjectExplorer::Target* pTarget = startupTarget();
    m_pDeployConfiguration = pTarget ? pTarget->activeDeployConfiguration() : nullptr;
    if (!m_pStatusTarget)
        return;
    StatusCombosHold cHold(this);
    m_pStatusTarget->clear();
    m_pStatusTarget->setEnabled(!m_pDeployConfiguration.isNull());
    if (!m_pDeployConfiguration) {
        m_pStatusTarget->addItem(tr("n/a"));
        m_pStatusTarget->setToolTip(tr("Target device is associated with the active project"));
        return;
    }
    connect(m_pDeployConfiguration, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
            &DebugManager::onDeployConfigurationDisplayNameChanged);
    for (ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations())
        m_pStatusTarget->addItem(pConfiguration->displayName(), QVariant::fromValue<QObject*>(pConfiguration));
    m_pStatusTarget->setCurrentText(m_pDeployConfiguration->displayName());
}

void DebugManager::onDeployConfigurationDisplayNameChanged()
{
    if (!m_pDeployConfiguration || !m_pStatusTarget)
        return;
    StatusCombosHold cHold(this);
    m_pStatusTarget->setItemText(m_pStatusTarget->currentIndex(), m_pDeployConfiguration->displayName());
}

void DebugManager::onStatusTargetChanged(const QString& in_cTarget)
{
    ProjectExplorer::Target* pTarget = startupTarget();
    if (!pTarget)
        return;
    {
        StatusCombosHold cHold(this);
        for (ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations()) {
            if (pConfiguration->displayName() == in_cTarget) {
                ProjectExplorer::SessionManager::setActiveDeployConfiguration(pTarget, pConfiguration,
                                                                              ProjectExplorer::SetActive::NoCascade);
                m_pDeployConfiguration = pConfiguration;
                break;
            }
        }
    }
    onUpdateRunActions();
}

void DebugManager::onStatusDeviceChanged(const QString& in_cDeviceURI)
{
    assignDevice(in_cDeviceURI.toStdString(), false);
    updateDeviceStatus();
}

void DebugManager::onStatusDeviceActivated(const QString& in_cDeviceURI)
{
    assignDevice(in_cDeviceURI.toStdString(), true);
    updateDeviceStatus();
}

void DebugManager::onStatusDeviceRefresh()
{
    refreshDevices();
}

void DebugManager::updateDeviceStatus()
{
    if (!m_pStatusDevice)
        return;
    std::string cCandidate;
    {
        StatusCombosHold cHold(this);
        m_pStatusDevice->clear();
        const std::string cKit = startupKit();
        m_pStatusRefresh->setEnabled(!cKit.empty());
        if (cKit.empty()) {
            m_pStatusDevice->addItem(tr("Use [Open Project] to see devices"));
            m_pStatusDevice->setEnabled(false);
            m_pStatusDevice->setToolTip(tr("Target devices are associated with an active project"));
        } else {
            fillDeviceCombo(cKit);
        }
        m_pStatusDevice->adjustSize();
        m_pStatusDevice->updateGeometry();
        ProjectExplorer::Target* pTarget = startupTarget();
        if (m_pStatusDevice->isEnabled() && pTarget &&
            qobject_cast<Vrn::BuildConfiguration*>(pTarget->activeBuildConfiguration()))
            cCandidate = m_pStatusDevice->currentText().toStdString();
    }
    assignDefaultDevice(cCandidate);
}

// The kit's devices once per URI in byte order, the later entry winning; lock icons for lockable devices.
void DebugManager::fillDeviceCombo(const std::string& in_cKit)
{
    std::map<std::string, std::uint32_t> cDevices;
    using Morvanth::Device::DeviceEntry;
    for (const DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, true, in_cKit)) {
        if (in_cKit == cEntry.kit)
            cDevices[cEntry.uri] = cEntry.options;
    }
    if (cDevices.empty()) {
        m_pStatusDevice->addItem(tr("No Devices Found"));
        m_pStatusDevice->setEnabled(false);
        m_pStatusDevice->setToolTip(tr("Use refresh to search for devices to associated with a project"));
        return;
    }
    for (const auto& cDevice : cDevices) {
        QIcon cIcon;
        if (cDevice.second & Morvanth::Device::DEVICE_OPTION_LOCK_KNOWN)
            cIcon.addFile(cDevice.second & Morvanth::Device::DEVICE_OPTION_LOCKED
                              ? QStringLiteral(":/morvanth/debugger/res/lock.png")
                              : QStringLiteral(":/morvanth/debugger/res/unlock.png"));
        m_pStatusDevice->addItem(cIcon, QString::fromStdString(cDevice.first));
    }
    m_pStatusDevice->setEnabled(true);
    const std::string cEngineDevice = m_pServices ? m_pServices->deviceURI() : std::string();
    m_pStatusDevice->setCurrentText(QString::fromStdString(cEngineDevice));
    const QString cName = Projects::Project::targetName(startupTarget());
    QString cToolTip = cName.isEmpty() ? QString() : tr("'%1' device is associated with active project").arg(cName);
    const auto pEngineDevice = cDevices.find(cEngineDevice);
    if (pEngineDevice != cDevices.end() && (pEngineDevice->second & Morvanth::Device::DEVICE_OPTION_LOCK_KNOWN)) {
        cToolTip += pEngineDevice->second & Morvanth::Device::DEVICE_OPTION_LOCKED
                        ? tr(".  Device is LOCKED. Unlock to debug.")
                        : tr(".  Device is UNLOCKED.");
    }
    m_pStatusDevice->setToolTip(cToolTip);
}

// Projects without a device for their target name get the candidate; a project with one passes it on.
void DebugManager::assignDefaultDevice(const std::string& in_cCandidate)
{
    std::string cCandidate = in_cCandidate;
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        auto* pProject = qobject_cast<Projects::Project*>(pOther);
        ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
        if (!pTarget)
            continue;
        const QString cName = Projects::Project::targetName(pTarget);
        const std::string cStored = pProject->deviceURI(pTarget, false);
        if (cName.isEmpty() || !cStored.empty())
            cCandidate = cStored;
        else
            pProject->setDeviceURI(cName, cCandidate, false, false);
    }
}

void DebugManager::assignDevice(const std::string& in_cDeviceURI, bool in_bForce)
{
    auto* pStartup = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    if (!pStartup || !pStartup->activeTarget())
        return;
    const QString cName = Projects::Project::targetName(pStartup->activeTarget());
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        if (auto* pProject = qobject_cast<Projects::Project*>(pOther))
            pProject->setDeviceURI(cName, in_cDeviceURI, in_bForce, true);
    }
}

} // namespace Morvanth::Vrn::Debugger
