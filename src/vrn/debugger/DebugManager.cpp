#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/IOutputPane.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/core/CoreViewDescriptor.h"
#include "debugger/dialogs/DeviceSelectDialog.h"
#include "debugger/engine/VariableManager.h"
#include "device/DeviceControl.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectTree.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/FileUtils.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/NavigationWidget.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/StatusBarManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/editors/find/FindInFilesWidget.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Node.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "platform/ConfigFolder.h"
#include "utils/StyledBar.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/LazyIconEngine.h"
#include "vrn/debugger/ViewTable.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"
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
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "utils/ToolTip.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/IEditorFactory.h"
#include "common/StringFunctions.h"
#include "debugger/engine/VariableRecord.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlock>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>

#include <functional>
#include <map>

namespace Morvanth::Vrn::Debugger {

namespace {

DebugManager* g_pInstance = nullptr;

const char g_cDebugContext[] = "Debugger.Context";
const char g_cGlobalContext[] = "Global Context";

// Option bits of a project's build configuration.
enum RunFlagBit : std::uint8_t { BuildFlag = 0x01, CleanFlag = 0x02, DeployFlag = 0x04, RunFlag = 0x08 };
// Option bits of a device list entry.
enum DeviceEntryBit : std::uint32_t { DeviceLocked = Device::DEVICE_OPTION_LOCKED, DeviceLockable = Device::DEVICE_OPTION_LOCK_KNOWN };

QAction* commandAction(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

// The host's and the manager's commands on the mode bar, with the index of their icon.
const struct
{
    const char* id;
    int icon;
} g_aModeBarIcons[] = {{"ProjectExplorer.CancelBuild", 21}, {"Debugger.Start.Active", 37}, {"Debugger.Stop", 42},
                       {"Debugger.Attach.ToRunning", 19},   {"Debugger.Restart", 35},      {"Debugger.Pause", 28},
                       {"Debugger.Continue", 24},           {"ProjectExplorer.Clean", 22}, {"ProjectExplorer.Deploy", 26}};

QString iconPath(int in_nIndex)
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        if (DebugActions::icons()[i].index == in_nIndex)
            return QLatin1String(DebugActions::icons()[i].path);
    }
    return {};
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
    m_cDelayEventCheckCores = Helper::DelayEvent(QStringLiteral("DebugManager::onDelayEventCheckCores()"), 2000, this,
                                                 &DebugManager::onDelayEventCheckCores);
    m_cDelayEventUpdateMarks = Helper::DelayEvent(QStringLiteral("DebugManager::onDelayEventUpdateMarks()"), 500, this,
                                                  &DebugManager::onDelayEventUpdateMarks);
    // Made now, so that the kit menus see the help's set-up at the end of the IDE's start.
    Plugin::PluginManager::instance();
    createEngine();
    initialize();
}

void DebugManager::initialize()
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        const DebugIcon& cRow = DebugActions::icons()[i];
        m_cIconSources[cRow.index] = Utils::Icon(QLatin1String(cRow.path));
        m_cIcons[cRow.index] = LazyIconEngine::icon(m_cIconSources[cRow.index].fileName());
    }
    connectHostSignals();
    createContextMenu();
    createActions();
    placeMenus();
    m_pActions[DebugActions::Stop]->setEnabled(false);
    m_pActions[DebugActions::Restart]->setEnabled(false);
    // The run-action update enables the start commands the startup project allows.
    for (DebugActions::Action eAction : {DebugActions::StartActive, DebugActions::StartActiveWithoutDeploy,
                                         DebugActions::StartCurrent, DebugActions::StartCurrentWithoutDeploy})
        m_pActions[eAction]->setEnabled(false);
    reportKitErrors();
    startActivityLog();
    m_pDebugMainWindow = new DebugMainWindow(this);
    // The agents live until the application ends.
    m_pDisassemblerAgent = new Editors::DisassemblerAgent(this);
    m_pDisassemblerAgent->setParent(QCoreApplication::instance());
    m_pSourceAgent = new Editors::SourceAgent(this);
    m_pSourceAgent->setParent(QCoreApplication::instance());
    followModes();
    m_pDebugMainWindow->initialize(m_pActions.data());
    createDebugMode();
    createStatusWidget();
    addModeBarActions();
    onStartupProjectChanged(ProjectExplorer::SessionManager::instance() ? ProjectExplorer::SessionManager::startupProject()
                                                                        : nullptr);
    if (QAction* pSaveAll = commandAction("QtCreator.SaveAll"))
        pSaveAll->setEnabled(false);
    resetRunActions();
    followHost();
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
    // Break on data waits for a current disassembler view, which enables it.
    m_pActions[DebugActions::BreakData]->setEnabled(false);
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
    for (const auto& cRow : g_aModeBarIcons) {
        if (QAction* pAction = commandAction(cRow.id))
            pAction->setIcon(LazyIconEngine::icon(m_cIconSources[cRow.icon].fileName()));
    }
}

QStringList DebugManager::modeBarPictures()
{
    QStringList cPaths;
    for (const auto& cRow : g_aModeBarIcons)
        cPaths << iconPath(cRow.icon);
    return cPaths;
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
    if (!Config::Configurations::loadVerifiesChecksums())
        return;
    Config::Configurations* pKits = Config::Configurations::instance();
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
                                .arg(Helper::SharedLocations::statusWord(), cIdentity, QSysInfo::machineHostName(),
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
    Core::Context cContext{Core::Id(DebugMainWindow::debugModeId)};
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
    m_pStatusWorkspace->setTextFormat(Qt::PlainText);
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
    QList<QAction*> cActions;
    for (const char* pId : {"ProjectExplorer.Clean", "ProjectExplorer.Deploy", "ProjectExplorer.Build", "Debugger.Pause",
                            "Debugger.Restart", "Debugger.Attach.ToRunning", "Debugger.Start.Active"})
        cActions.append(commandAction(pId));
    Core::ModeManager::addActions(cActions, 90);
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
    // A copy of the table's icon: it shares the image, read once when first needed.
    return m_cIcons.at(in_nIndex);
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

QAction* DebugManager::action(DebugActions::Action in_eAction) const
{
    return m_pActions.at(in_eAction);
}

void DebugManager::setActionEnabled(DebugActions::Action in_eAction, bool in_bEnabled) const
{
    if (QAction* pAction = m_pActions.at(in_eAction))
        pAction->setEnabled(in_bEnabled);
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

DebugManager::~DebugManager()
{
    // The engine and the breakpoint list go after the delayed calls: their last reports go nowhere.
    if (m_pDebugEngine) {
        disconnect(m_pDebugEngine.get(), nullptr, this, nullptr);
        disconnect(m_pDebugEngine->symbolManager(), nullptr, this, nullptr);
    }
    if (m_pBreakpoints)
        disconnect(m_pBreakpoints.get(), nullptr, this, nullptr);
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
    // The host closes the projects after this, when the engine is gone: their removal saves nothing then.
    saveWatchesAndBreakpoints();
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
    if (auto* pOld = dynamic_cast<DebugEngine*>(m_pServices)) {
        disconnect(pOld, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
        connectEngineNotifications(pOld, false);
    }
    m_pServices = in_pServices;
    connectEngineNotifications(dynamic_cast<DebugEngine*>(m_pServices), true);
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
    const bool bConnected = m_pServices && m_pServices->isDeviceConnected();
    if (bConnected) {
        const std::unique_ptr<Settings> pSettings = followedSettings();
        m_pServices->setDeviceLost();
        const std::string cDevice = m_pServices->deviceURI();
        if (auto* pEngine = dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices))
            pEngine->saveSettings(pSettings.get(), cDevice);
        // Read back from the store just written: another store on the same file would not see it yet.
        if (RunConfiguration* pRun = startupRunConfiguration())
            pRun->updateSymbols(sessionSymbolFiles(pSettings.get(), cDevice), false);
        if (m_pDebugMode)
            m_pDebugMainWindow->onAboutToQuit();
        // The hand-over may have run a nested loop: the engine may be gone since.
        if (m_pServices)
            m_pServices->disconnectDevice(pSettings.get());
        m_pDisassemblerAgent->closeAll();
        m_pDisassemblerAgent->clearLocation();
        m_pSourceAgent->removeLocationMark();
        m_cCurrentCore.clear();
        m_cSessionCore.clear();
        m_cLocation.reset();
        m_cStopAddresses.clear();
        m_cRunningCores.clear();
    }
    m_pDisassemblerAgent->updateMarks();
    m_pSourceAgent->updateBreakpointMarks();
    if (!m_pDebugMode)
        return;
    setSessionActions(false);
    onUpdateRunActions();
    if (in_bToEditMode && bConnected)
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

// Save All saves the project files too: it follows them as Save Project does.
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
    if (QAction* pSaveAll = commandAction("QtCreator.SaveAll")) {
        bool bSaveAll = bModified;
        for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
            bSaveAll = bSaveAll || (pEditor->document() && pEditor->document()->isModified());
        pSaveAll->setEnabled(bSaveAll);
    }
}

// Sessions and their symbol files.

namespace {
std::string managerLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint);
}

void DebugManager::createEngine()
{
    m_pBreakpoints = std::make_unique<BreakpointHandler>();
    m_pBreakpoints->setTextBuilder(&managerLineText);
    connectBreakpointRequests();
    m_pDebugEngine = std::make_unique<Morvanth::Debugger::DebugEngine>(
        nullptr, Config::Configurations::loadCompatibility(), m_pBreakpoints.get(), &m_cIcons);
    m_pDebugEngine->connectDeviceEvents();
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::requestDeviceDisconnect, this,
            &DebugManager::onRequestDeviceDisconnect);
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::kitChanged, this, &DebugManager::onKitChanged,
            Qt::UniqueConnection);
    connect(m_pDebugEngine->symbolManager(), &Morvanth::Debugger::SymbolManager::symbolsChanged, this,
            &DebugManager::onSymbolsChanged);
    attachEngine(m_pDebugEngine.get());
    if (ProjectExplorer::BuildManager* pBuilds = ProjectExplorer::BuildManager::instance())
    {
        connect(pBuilds, &ProjectExplorer::BuildManager::buildQueueFinished, this, &DebugManager::onBuildQueueFinished);
        connect(pBuilds, &ProjectExplorer::BuildManager::tasksCleared, this, &DebugManager::onTasksCleared);
    }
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
    ensureViews();
    if (m_bKitErrorsPending) {
        m_bKitErrorsPending = false;
        Core::MessageManager::showOutputPane(Core::MessageManager::Flash);
    }
    m_pDisassemblerAgent->closeAll();
    std::string cDebugCore;
    auto* pProject = qobject_cast<Projects::Project*>(m_pStartupProject.data());
    ProjectExplorer::Target* pTarget = pProject ? m_pTarget.data() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (pBuild && !pBuild->displayName().isEmpty()) {
        const QString cName = pBuild->displayName();
        const QString cKey = QString::fromStdString(in_cKitURI) + QLatin1Char('/') + cName;
        if (const auto* pProperty = pProject->configurationProperty(
                cKey, tr("kit://configurations/%1/mappings/DEBUGCORE").arg(cName)))
            cDebugCore = pProperty->value;
        else // the kit maps the role to one of the configuration's own properties
            cDebugCore = pProject->projectFile()->mappedProperty(cKey, "DEBUGCORE", true).toStdString();
    }
    const std::unique_ptr<Settings> pSettings = followedSettings();
    const bool bConnected = m_pServices->connectDevice(pSettings.get(), false, in_cKitURI, in_cDeviceURI, cDebugCore,
                                                       in_cSymbolFiles, in_nOptions, in_bAttach);
    if (Core::ModeManager::instance())
        Core::ModeManager::activateMode("Debugger.DebugMode");
    // Connecting may have run a nested loop: the engine may be gone since.
    if (!bConnected || !m_pServices)
        return false;
    setSessionActions(true);
    updateDeviceLock(in_cKitURI, false);
    if (m_pCoreManager)
        m_pCoreManager->setConnected(true);
    checkSymbolsOutOfSync();
    return true;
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
    const std::unique_ptr<Settings> pSettings = followedSettings();
    return sessionSymbolFiles(pSettings.get(), in_cDeviceURI);
}

Morvanth::Debugger::ELFlist DebugManager::sessionSymbolFiles(Settings* in_pSettings, const std::string& in_cDeviceURI)
{
    if (!m_pDebugEngine || !in_pSettings || !in_pSettings->isOpen())
        return {};
    return m_pDebugEngine->loadSettings(in_pSettings, in_cDeviceURI.empty() ? std::string("*") : in_cDeviceURI);
}

void DebugManager::setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles)
{
    if (!m_pDebugEngine)
        return;
    Morvanth::Debugger::SymbolManager* pSymbols = m_pDebugEngine->symbolManager();
    for (const Morvanth::Debugger::ELF& cFile : pSymbols->setCores(in_cFiles))
        pSymbols->addSymbolFile(cFile.core, cFile.file);
    if (!m_pStartupProject)
        return;
    Settings cSettings(m_pStartupProject.data());
    m_pDebugEngine->saveSettings(&cSettings, "*");
    m_pDebugEngine->saveSettings(&cSettings, in_cDeviceURI);
}

bool DebugManager::validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip)
{
    return validateSymbolFileForRoot(in_cFile, Projects::WorkspaceManager::instance()->workspaceRoot().toStdString(),
                                     out_cIcon, out_cToolTip);
}

bool DebugManager::validateSymbolFileForRoot(const Morvanth::Debugger::ELF& in_cFile, const std::string& in_cRoot,
                                             QIcon& out_cIcon, QString& out_cToolTip)
{
    const bool bInside = in_cFile.file.find(in_cRoot) != std::string::npos;
    out_cIcon = QIcon(bInside ? QStringLiteral(":/morvanth/vrn/debugger/res/symbol_ok.png")
                              : QStringLiteral(":/morvanth/vrn/debugger/res/symbol_error.png"));
    out_cToolTip = bInside ? QStringLiteral("<b>OK:</b> Valid and suitable for use.")
                           : QStringLiteral("<b>Warning:</b> This ELF is not within the domain of your project "
                                            "workspace.<hr/>Breakpoints within source code may not resolve as expected.");
    return bInside;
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
    onBuildConfigurationChanged();
    onDeployConfigurationChanged();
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
    onBuildConfigurationChanged();
    onDeployConfigurationChanged();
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
    const_cast<DebugManager*>(this)->ensureViews();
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
    ensureViews();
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
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->resetLayout();
}

void DebugManager::restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->restoreLayout(io_cDockSettings, io_cTypeSettings);
}

void DebugManager::createDefaultViews()
{
    ensureViews();
    if (m_pCoreManager)
        m_pCoreManager->createDefaultViews();
}

void DebugManager::saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    if (m_pCoreManager)
        m_pCoreManager->saveLayout(io_cDockSettings, io_cTypeSettings);
}

// Sessions: start, attach, stop, restart and reconnect.

std::unique_ptr<Settings> DebugManager::followedSettings() const
{
    return m_pStartupProject ? std::make_unique<Settings>(m_pStartupProject.data()) : nullptr;
}

void DebugManager::setCommandsEnabled(std::initializer_list<const char*> in_cIds, bool in_bEnabled)
{
    for (const char* pId : in_cIds)
        if (QAction* pAction = commandAction(pId))
            pAction->setEnabled(in_bEnabled);
}

void DebugManager::showStartBox(const QString& in_cText)
{
    QMessageBox cBox(QMessageBox::Critical, tr("Tarnwick Avt"), in_cText, QMessageBox::Ok, m_pDebugMainWindow,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    cBox.exec();
}

bool DebugManager::startChecked(bool in_bLockedOnlyWhenLockable)
{
    const std::string cKit = m_pServices ? m_pServices->kitURI() : std::string();
    const Config::Configurations::Kit* pKit = cKit.empty() ? nullptr : Config::Configurations::instance()->findKit(cKit);
    if (!pKit || (pKit->info.flags & DK_FLAG_NOT_AMD64)) {
        showStartBox(tr("Debugging is not possible at this time because no suitable platform is installed.\n\nTo "
                        "debug this project, install/select a compatible %1 SDK.")
                         .arg(QStringLiteral("64 bit")));
        return false;
    }
    bool bLockable = false;
    const bool bLocked = isDeviceLocked(&bLockable);
    if (bLocked && (bLockable || !in_bLockedOnlyWhenLockable)) {
        const QString cDevice = m_pServices ? QString::fromStdString(m_pServices->deviceURI()) : QString();
        showStartBox(tr("Debugging is not possible at this time because the device has been locked.<br/><br/>To "
                        "debug this project, unlock <b>%1</b> first.")
                         .arg(cDevice.toHtmlEscaped()));
        return false;
    }
    return true;
}

void DebugManager::handleStartActive(bool)
{
    if (startChecked(false))
        runForDebugging(false, false);
}

void DebugManager::handleStartActiveWithoutDeploy(bool)
{
    if (startChecked(true))
        runForDebugging(false, true);
}

void DebugManager::handleStartCurrent(bool)
{
    runForDebugging(true, false);
}

void DebugManager::handleStartCurrentWithoutDeploy(bool)
{
    runForDebugging(true, true);
}

// The host builds (and deploys unless skipped) the startup or the current project, then the run worker
// starts the session; the current project is run without its dependencies.
void DebugManager::runForDebugging(bool in_bCurrent, bool in_bSkipDeploy)
{
    switchToCancelBuild();
    if (in_bSkipDeploy)
        onBuildQueueFinished(true);
    ProjectExplorer::Project* pProject = in_bCurrent ? ProjectExplorer::ProjectTree::currentProject()
                                                     : ProjectExplorer::SessionManager::startupProject();
    if (pProject)
        ProjectExplorer::ProjectExplorerPlugin::runProject(pProject, ProjectExplorer::Constants::DEBUG_RUN_MODE,
                                                           in_bSkipDeploy, in_bCurrent);
}

void DebugManager::switchToCancelBuild()
{
    stopSession(false);
    Core::ModeManager::swapAction(commandAction("Debugger.Start.Active"), commandAction("ProjectExplorer.CancelBuild"));
    swapToolBarAction(DebugActions::StartCurrent, DebugActions::CancelBuild);
}

bool DebugManager::isDeviceLocked(bool* out_pLockable)
{
    *out_pLockable = false;
    if (!m_pServices)
        return false;
    const std::string cDevice = m_pServices->deviceURI();
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, false, m_pServices->kitURI())) {
        if (cDevice == cEntry.uri) {
            *out_pLockable = cEntry.options & DeviceLockable;
            return cEntry.options & DeviceLocked;
        }
    }
    return false;
}

// The window goes with the Debug mode.
void DebugManager::swapToolBarAction(DebugActions::Action in_eOld, DebugActions::Action in_eReplacement)
{
    if (m_pDebugMode)
        m_pDebugMainWindow->replaceToolBarAction(m_pActions[in_eOld], m_pActions[in_eReplacement]);
}

void DebugManager::setSessionActions(bool in_bConnected)
{
    QAction* pStart = commandAction("Debugger.Start.Active");
    QAction* pStop = commandAction("Debugger.Stop");
    if (in_bConnected) {
        Core::ModeManager::swapAction(pStart, pStop);
        swapToolBarAction(DebugActions::StartCurrent, DebugActions::Stop);
        for (DebugActions::Action eAction : {DebugActions::Attach, DebugActions::StartActive,
                                             DebugActions::StartActiveWithoutDeploy, DebugActions::StartCurrent,
                                             DebugActions::StartCurrentWithoutDeploy})
            m_pActions[eAction]->setEnabled(false);
    } else {
        m_pActions[DebugActions::Attach]->setEnabled(true);
    }
    m_pActions[DebugActions::Stop]->setEnabled(in_bConnected);
    m_pActions[DebugActions::Restart]->setEnabled(in_bConnected);
    if (Core::ActionContainer* pDevice = Core::ActionManager::actionContainer("Debugger.Device"))
        if (pDevice->menu())
            pDevice->menu()->setEnabled(!in_bConnected);
    if (!in_bConnected) {
        Core::ModeManager::swapAction(pStop, pStart);
        swapToolBarAction(DebugActions::Stop, DebugActions::StartCurrent);
    }
}

void DebugManager::handleAttach(bool)
{
    const bool bShowOptions = (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                              == (Qt::ControlModifier | Qt::ShiftModifier);
    Morvanth::Debugger::DeviceSelectDialog cDialog(m_pDebugMainWindow, DK_HANDLE(-1), false, bShowOptions);
    cDialog.setWindowTitle(tr("Attach Debugger..."));
    if (ProjectExplorer::SessionManager::hasProjects() && m_pServices) {
        auto* pProject = qobject_cast<Projects::Project*>(m_pStartupProject.data());
        cDialog.setSession(m_pServices->kitURI(), m_pServices->deviceURI(), pProject ? projectFolder(pProject) : QString());
    } else {
        cDialog.readSettings(Core::ICore::settings(), false);
    }
    cDialog.setSymbolCallbacks([this](const std::string& in_cDevice, Morvanth::Debugger::SymbolSelectWidget::ESymbolSet in_nSet) {
                                   return symbolFilesForSet(in_cDevice, in_nSet);
                               },
                               &DebugManager::validateSymbolFile);
    if (cDialog.exec() != QDialog::Accepted)
        return;
    // The dialog ran a nested loop: the run configuration is looked up again.
    const Morvanth::Debugger::ELFlist cFiles = cDialog.symbolFiles();
    if (RunConfiguration* pRun = startupRunConfiguration())
        pRun->updateSymbols(cFiles, false);
    clearOutputPanes();
    cDialog.writeSettings(Core::ICore::settings());
    unsigned int nOptions = (cDialog.resetWhenAttaching() ? Device::DC_OPTION_RESET_ON_ATTACH : 0u)
                            | (cDialog.deepSleepAllowed() ? 0u : Device::DC_OPTION_DISABLE_DEEP_SLEEP);
    if (cDialog.handshakeMode() == 1)
        nOptions |= Device::DC_OPTION_CONTINUE_ON_HANDSHAKE_FAILURE;
    else if (cDialog.handshakeMode() == 2)
        nOptions |= Device::DC_OPTION_SKIP_HANDSHAKE;
    Core::ModeManager::activateMode(DebugMainWindow::debugModeId);
    if (!startSession(cDialog.kitUri(), cDialog.deviceUri(), cFiles, nOptions, cDialog.pauseWhenAvailable()))
        QMessageBox::information(m_pDebugMainWindow, QStringLiteral("Attach Debugger"),
                                 tr("Cannot connect to:\n%1").arg(QString::fromStdString(cDialog.deviceUri())),
                                 QMessageBox::Ok);
}

void DebugManager::clearOutputPanes()
{
    const QStringList cPanes{tr("Issues"), tr("Compile Output"), tr("General Messages")};
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto* pPane = qobject_cast<Core::IOutputPane*>(pObject); pPane && cPanes.contains(pPane->displayName()))
            pPane->clearContents();
}

void DebugManager::handleStop(bool)
{
    stopSession(true);
}

void DebugManager::handleDetach(bool)
{
    flushCurrentCore();
    saveWatchesAndBreakpoints();
    stopSession(true);
}

void DebugManager::saveWatchesAndBreakpoints()
{
    ProjectExplorer::Target* pTarget = m_pStartupProject ? m_pStartupProject->activeTarget() : nullptr;
    if (!pTarget || !m_pDebugEngine)
        return;
    Settings cSettings(pTarget);
    if (!cSettings.isOpen())
        return;
    m_pDebugEngine->variableManager()->save(cSettings);
    m_pBreakpoints->setProjectFolder(projectFolder(m_pStartupProject.data()));
    m_pBreakpoints->save(&cSettings);
}

QString DebugManager::projectFolder(ProjectExplorer::Project* in_pProject)
{
    return QFileInfo(in_pProject->projectFilePath().toString()).absolutePath();
}

void DebugManager::handleRestart(bool)
{
    reconnectSession(true);
}

void DebugManager::reconnectSession(bool in_bKeepReset)
{
    if (!m_pServices)
        return;
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    const std::string cKit = m_pServices->kitURI();
    const std::string cDevice = m_pServices->deviceURI();
    unsigned int nOptions = m_pServices->debuggingOptions();
    const bool bAttach = m_pServices->attachOption();
    Morvanth::Debugger::ELFlist cFiles;
    if (Morvanth::Debugger::SymbolManager* pSymbols = m_pServices->symbolManager())
        for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
            if (const Morvanth::Debugger::SymbolFile* pFile = pSymbols->symbolFile(i))
                cFiles.append({pFile->core, pFile->elfPath});
    // The session goes on with the core it showed (the loss may have left no current core).
    const QString cCore = m_cSessionCore;
    const std::map<std::string, uint64_t> cStops = m_cStopAddresses;
    const std::set<std::string> cRunning = m_cRunningCores;
    m_bReconnecting = true;
    stopSession(false);
    if (!in_bKeepReset)
        nOptions &= ~Device::DC_OPTION_RESET_ON_ATTACH;
    QPointer<DebugManager> pGuard(this);
    bool bConnected = startSession(cKit, cDevice, cFiles, nOptions, bAttach);
    while (!bConnected && pGuard) {
        QMessageBox cBox(QMessageBox::Critical, tr("Unable To Reconnect"),
                         tr("Unable to connect to device.  This may be due to it rebooting.\n\nDo you wish to try again?"),
                         QMessageBox::Yes | QMessageBox::No, m_pDebugMainWindow,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        if (cBox.exec() != QMessageBox::Yes || !pGuard)
            break;
        bConnected = startSession(cKit, cDevice, cFiles, nOptions, bAttach);
    }
    if (!pGuard)
        return;
    m_bReconnecting = false;
    onKitChanged();
    if (!bConnected) {
        Core::ModeManager::activateMode("Edit");
        return;
    }
    reportResetCores(cStops);
    resumeCores(cRunning);
    if (!cCore.isEmpty() && m_pDebugMainWindow)
        m_pDebugMainWindow->selectCore(cCore);
}

void DebugManager::resumeCores(const std::set<std::string>& in_cCores)
{
    for (const std::string& cCore : in_cCores) {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!m_pServices || !m_pServices->isCoreActive(cCore) || m_pServices->isCoreRunning(cCore)
            || !m_pServices->getCoreDebug(cCore, &pApi, &pHandle) || !pApi || !pHandle)
            continue;
        if (pApi->cd_run(pHandle) != 0)
            m_pServices->reportError(pApi, "DebugManager::reconnectSession() - cd_run()", nullptr);
    }
}

void DebugManager::reportResetCores(const std::map<std::string, uint64_t>& in_cStops)
{
    for (const auto& cStop : in_cStops) {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        const void* pPc = nullptr;
        if (!m_pServices || !m_pServices->getCoreDebug(cStop.first, &pApi, &pHandle) || !pApi || !pHandle
            || m_pServices->isCoreRunning(cStop.first) || pApi->cd_get_program_location(pHandle, &pPc) != 0)
            continue;
        uint64_t nPc = 0;
        uint32_t nSpace = 0;
        const bool bRead = m_pServices->getAddressValue(cStop.first, pPc, &nPc, &nSpace);
        pApi->cd_free_logical_address(pPc);
        if (!bRead || nPc == cStop.second)
            continue;
        const int nDigits = m_pServices->addressPadding(cStop.first, true);
        Core::MessageManager::write(
            tr("The reconnect reset the program of %1: it had stopped at 0x%2 and starts again at 0x%3.")
                .arg(QString::fromStdString(cStop.first))
                .arg(cStop.second, nDigits, 16, QLatin1Char('0'))
                .arg(nPc, nDigits, 16, QLatin1Char('0')),
            Core::MessageManager::Flash);
    }
}

Morvanth::Debugger::ELFlist DebugManager::symbolFilesForSet(const std::string& in_cDeviceURI, int in_nSet)
{
    switch (in_nSet) {
    case 0:
        return sessionSymbolFiles(in_cDeviceURI);
    case 1:
        return sessionSymbolFiles("*");
    case 2:
        return buildSymbolFiles();
    default:
        return {};
    }
}

ProjectExplorer::Project* DebugManager::followedProject() const
{
    return m_pStartupProject.data();
}

ProjectExplorer::Target* DebugManager::followedTarget() const
{
    return m_pTarget.data();
}

// Project, target and run-action tracking.

void DebugManager::connectHostSignals()
{
    using ProjectExplorer::SessionManager;
    if (SessionManager* pSession = SessionManager::instance()) {
        connect(pSession, &SessionManager::aboutToSaveSession, this, &DebugManager::onAboutToSaveSession, Qt::UniqueConnection);
        connect(pSession, &SessionManager::aboutToUnloadSession, this, &DebugManager::onAboutToUnloadSession,
                Qt::UniqueConnection);
        connect(pSession, &SessionManager::aboutToRemoveProject, this, &DebugManager::onAboutToRemoveProject,
                Qt::UniqueConnection);
        connect(pSession, &SessionManager::projectAdded, this, &DebugManager::onProjectAdded, Qt::UniqueConnection);
        connect(pSession, &SessionManager::projectRemoved, this, &DebugManager::onProjectRemoved, Qt::UniqueConnection);
        connect(pSession, &SessionManager::startupProjectChanged, this, &DebugManager::onStartupProjectChanged,
                Qt::UniqueConnection);
    }
    if (Core::ModeManager* pModes = Core::ModeManager::instance())
        connect(pModes, &Core::ModeManager::currentModeChanged, this, &DebugManager::onCurrentModeChanged,
                Qt::UniqueConnection);
    if (auto* pExplorer = ProjectExplorer::ProjectExplorerPlugin::instance()) {
        connect(pExplorer, &ProjectExplorer::ProjectExplorerPlugin::updateRunActions, this,
                &DebugManager::onUpdateRunActions, Qt::UniqueConnection);
        connect(pExplorer, &ProjectExplorer::ProjectExplorerPlugin::settingsChanged, this,
                &DebugManager::onSettingsChanged, Qt::UniqueConnection);
    }
    if (ProjectExplorer::ProjectTree* pTree = ProjectExplorer::ProjectTree::instance())
        connect(pTree, &ProjectExplorer::ProjectTree::aboutToShowContextMenu, this,
                &DebugManager::onAboutToShowContextMenu, Qt::UniqueConnection);
    connect(Core::EditorManager::instance(), &Core::EditorManager::editorOpened, this, &DebugManager::onEditorOpened,
            Qt::UniqueConnection);
    connect(Core::EditorManager::instance(), &Core::EditorManager::currentEditorChanged, this,
            &DebugManager::onCurrentEditorChanged, Qt::UniqueConnection);
}

void DebugManager::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    handleDetach();
    if (m_pStartupProject)
        disconnect(m_pStartupProject, &ProjectExplorer::Project::activeTargetChanged, this,
                   &DebugManager::onTargetChanged);
    if (!m_pStartupProject != !in_pProject && Core::ModeManager::instance()
        && Core::ModeManager::currentModeId() == Core::Id(DebugMainWindow::debugModeId))
        Core::ModeManager::activateMode("Edit");
    m_pStartupProject = in_pProject;
    if (in_pProject) {
        onProjectAdded(in_pProject);
        // Loading the watches may have run a nested loop: the project may be gone since.
        if (!m_pStartupProject)
            return;
        connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &DebugManager::onTargetChanged,
                Qt::UniqueConnection);
        onTargetChanged(in_pProject->activeTarget());
        return;
    }
    if (m_pDebugEngine)
        m_pDebugEngine->variableManager()->clearWatches();
    if (m_pBreakpoints)
        m_pBreakpoints->clear();
    onTargetChanged(nullptr);
}

void DebugManager::onProjectAdded(ProjectExplorer::Project* in_pProject)
{
    if (!in_pProject || in_pProject != m_pStartupProject)
        return;
    stopSession(true);
    if (!m_pStartupProject || !m_pDebugEngine)
        return;
    Settings cSettings(m_pStartupProject.data());
    if (!cSettings.isOpen())
        return;
    m_pDebugEngine->variableManager()->load(cSettings);
    m_pBreakpoints->setProjectFolder(projectFolder(m_pStartupProject.data()));
    m_pBreakpoints->load(&cSettings, &m_cIcons);
}

void DebugManager::onProjectRemoved(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject && in_pProject == m_pStartupProject)
        stopSession(true);
}

void DebugManager::onAboutToRemoveProject(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject && in_pProject == m_pStartupProject)
        handleDetach();
}

void DebugManager::onTargetChanged(ProjectExplorer::Target* in_pTarget)
{
    if (m_pTarget)
        disconnect(m_pTarget, nullptr, this, nullptr);
    m_pTarget = in_pTarget;
    if (in_pTarget) {
        connect(in_pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &DebugManager::onBuildConfigurationChanged, Qt::UniqueConnection);
        connect(in_pTarget, &ProjectExplorer::Target::activeDeployConfigurationChanged, this,
                &DebugManager::onDeployConfigurationChanged, Qt::UniqueConnection);
    }
    onBuildConfigurationChanged();
    onDeployConfigurationChanged();
}


// The build, clean and deploy commands of one scope follow the project's options.
void DebugManager::setBuildCommands(const char* in_pScope, std::uint8_t in_nFlags)
{
    const QByteArray cScope(in_pScope);
    const auto id = [&cScope](const char* in_pKind) { return QByteArray("ProjectExplorer.") + in_pKind + cScope; };
    setCommandsEnabled({id("Clean").constData()}, in_nFlags & CleanFlag);
    setCommandsEnabled({id("Build").constData()}, in_nFlags & BuildFlag);
    setCommandsEnabled({id("Rebuild").constData()}, in_nFlags & BuildFlag);
    setCommandsEnabled({id("Deploy").constData()}, in_nFlags & DeployFlag);
}

void DebugManager::onBuildConfigurationChanged()
{
    setBuildCommands("CM", runFlags(ProjectExplorer::ProjectTree::currentProject()));
    const std::uint8_t nStartup = runFlags(ProjectExplorer::SessionManager::startupProject());
    setBuildCommands("ProjectOnly", nStartup);
    setBuildCommands("", nStartup);
    onUpdateRunActions();
    updateDeviceStatus();
}

bool DebugManager::deployBeforeRun()
{
    return ProjectExplorer::ProjectExplorerPlugin::projectExplorerSettings().deployBeforeRun;
}

// While a session runs the actions keep the state the session gave them.
void DebugManager::updateRunActions()
{
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    auto* pOwn = qobject_cast<Projects::Project*>(pStartup);
    if ((pOwn && pOwn->isLoading()) || (m_pServices && m_pServices->isDeviceConnected()))
        return;
    onAboutToShowContextMenu(pStartup, nullptr);
    if (pOwn)
        pOwn->notifyDeviceURIchanged();
    std::uint8_t nSession = 0;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (qobject_cast<Projects::Project*>(pProject))
            nSession |= runFlags(pProject);
    setBuildCommands("Session", nSession);
    const std::uint8_t nStartup = runFlags(pStartup);
    setBuildCommands("ProjectOnly", nStartup);
    setBuildCommands("", nStartup);
    const bool bRun = nStartup & RunFlag;
    m_pActions[DebugActions::StartActive]->setEnabled(bRun);
    m_pActions[DebugActions::StartActiveWithoutDeploy]->setEnabled(bRun && deployBeforeRun());
    setCommandsEnabled({"Debugger.Start.Active"}, bRun);
    setCommandsEnabled({"Debugger.Start.Active.WithoutDeploy"}, bRun && deployBeforeRun());
    updateEngineVariables();
}

void DebugManager::onAboutToShowContextMenu(ProjectExplorer::Project* in_pProject, ProjectExplorer::Node*)
{
    const std::uint8_t nFlags = runFlags(in_pProject);
    setBuildCommands("CM", nFlags);
    const bool bRun = nFlags & RunFlag;
    for (QAction* pAction : {m_pActions[DebugActions::StartCurrent], commandAction("Debugger.Start.Current")}) {
        if (!pAction)
            continue;
        pAction->setEnabled(bRun);
        pAction->setToolTip(bRun ? QString() : tr("Not supported"));
    }
    m_pActions[DebugActions::StartCurrentWithoutDeploy]->setEnabled(bRun && deployBeforeRun());
    setCommandsEnabled({"Debugger.Start.Current.WithoutDeploy"}, bRun && deployBeforeRun());
}

void DebugManager::onBuildQueueFinished(bool)
{
    Core::ModeManager::swapAction(commandAction("ProjectExplorer.CancelBuild"), commandAction("Debugger.Start.Active"));
    swapToolBarAction(DebugActions::CancelBuild, DebugActions::StartCurrent);
    if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject()))
        pProject->notifyFileListChanged();
    // The run page follows every build: the build's files become the run's.
    RunConfiguration* pRun = startupRunConfiguration();
    if (!pRun)
        return;
    Morvanth::Debugger::ELFlist cFiles = buildSymbolFiles();
    pRun->updateSymbols(cFiles, true);
    cFiles = buildSymbolFiles();
    emit pRun->symbolsChanged(true, cFiles);
}

// The build steps prune their own logs; a log of the workspace's name would be the user's file.
void DebugManager::onTasksCleared() {}

void DebugManager::onAboutToSaveSession()
{
    if (Projects::WorkspaceManager* pWorkspace = Projects::WorkspaceManager::instance())
        pWorkspace->setSuppressSavePrompt(false);
}

void DebugManager::onAboutToUnloadSession()
{
    if (ProjectExplorer::SessionManager::startupProject() || !m_pDebugEngine)
        return;
    m_pDebugEngine->clearDeviceProperties();
    updateEngineVariables();
}

void DebugManager::onSettingsChanged()
{
    onUpdateRunActions();
}

void DebugManager::onCurrentModeChanged(Core::Id in_cMode, Core::Id)
{
    onUpdateRunActions();
    if (in_cMode != Core::Id(DebugMainWindow::debugModeId))
        return;
    updateDeviceStatus();
    if (Core::IEditor* pEditor = Core::EditorManager::currentEditor())
        if (pEditor->widget())
            pEditor->widget()->setFocus();
    if (m_bKitErrorsPending) {
        m_bKitErrorsPending = false;
        Core::MessageManager::showOutputPane(Core::MessageManager::Flash);
    }
}

// Kit command tabs and device properties.

void DebugManager::updateKit()
{
    onKitChanged();
}

QString DebugManager::commandLogFile(const QString& in_cFolder, const QString& in_cName)
{
    QString cName = in_cName;
    bool bNamed = false;
    for (QChar& rcChar : cName) {
        if (rcChar.isLetterOrNumber())
            bNamed = true;
        else if (rcChar != QLatin1Char(' ') && rcChar != QLatin1Char('.') && rcChar != QLatin1Char('_')
                 && rcChar != QLatin1Char('-'))
            rcChar = QLatin1Char('_');
    }
    return tr("%1/%2.log").arg(in_cFolder, bNamed ? cName : QStringLiteral("console"));
}

QKeySequence DebugManager::commandShortcut(const QString& in_cName)
{
    if (in_cName.isEmpty() || !in_cName.at(0).isLetterOrNumber())
        return QKeySequence();
    return QKeySequence(int(Qt::CTRL | Qt::SHIFT) + in_cName.at(0).toUpper().unicode());
}

void DebugManager::onKitChanged()
{
    if (!m_pServices || !m_pDebugMainWindow)
        return;
    const std::string cKit = m_pServices->kitURI();
    const std::string cDevice = m_pServices->deviceURI();
    updateDeviceStatus();
    onDeployConfigurationChanged();
    // Without views yet, the consoles are added when the views are made.
    if (!m_pCoreManager || !m_pDebugMainWindow->firstDockInArea(Qt::BottomDockWidgetArea) || m_bReconnecting)
        return;
    if (cKit == m_cKitURI && (cDevice == m_cDeviceURI || cDevice == "nodevice"))
        return;
    m_cKitURI = cKit;
    m_cDeviceURI = cDevice;
    m_pDebugMainWindow->setTrackingEnabled(false);
    for (Morvanth::Debugger::CoreWidget* pView : m_pCoreManager->findViews(QStringLiteral("Docks.Commands"))) {
        if (auto* pConsole = qobject_cast<Morvanth::Debugger::CoreCommands*>(pView))
            m_cConsoleStates[pConsole->command()] = pConsole->takeState();
        m_pDebugMainWindow->removeDock(pView->parentWidget());
        m_pCoreManager->removeView(pView);
    }
    if (const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit))
        addCommandTabs(pKit->plugins, !cDevice.empty());
    m_pDebugMainWindow->setTrackingEnabled(true);
    m_pDebugMainWindow->update();
    m_pCoreManager->kitChanged(m_pServices->kitURI());
}

// One command console per "commandline" tool of the kit, tabified in the bottom area.
void DebugManager::addCommandTabs(const Config::UriList& in_cUris, bool in_bDevice)
{
    QDockWidget* pBottom = m_pDebugMainWindow->firstDockInArea(Qt::BottomDockWidgetArea);
    const QString cFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                            + QCoreApplication::applicationName();
    QDir().mkpath(cFolder);
    QList<QPointer<QDockWidget>> cDocks;
    std::string cPrevious;
    for (const std::string& cTool : Config::Configurations::childUris(in_cUris, "kit://plugins/tabs/")) {
        if (cTool == cPrevious) {
            std::string cError;
            m_pServices->reportError(nullptr, tr("WARNING: Duplicate names found '%1'").arg(QString::fromStdString(cTool)).toStdString(),
                                     &cError);
            continue;
        }
        cPrevious = cTool;
        if (Config::Configurations::uriValue(in_cUris, cTool + "/type") != "commandline")
            continue;
        if (Config::Configurations::uriValue(in_cUris, cTool + "/access") == "device" && !in_bDevice)
            continue;
        const QString cName = QString::fromStdString(cTool).section(QLatin1Char('/'), -1);
        Morvanth::Debugger::CoreViewDescriptor cRow;
        cRow.type = Morvanth::Debugger::ViewCommands;
        cRow.title = cName;
        cRow.id = QStringLiteral("Docks.Commands.") + cName;
        cRow.dockArea = Qt::BottomDockWidgetArea;
        cRow.shortcut = commandShortcut(cName);
        auto* pView = qobject_cast<Morvanth::Debugger::CoreCommands*>(m_pCoreManager->addView(cRow));
        if (!pView)
            continue;
        pView->setCommand(cTool);
        pView->setLogFilename(commandLogFile(cFolder, cName));
        const auto pState = m_cConsoleStates.find(cTool);
        if (pState != m_cConsoleStates.end()) {
            pView->continueFrom(pState->second);
            m_cConsoleStates.erase(pState);
        }
        auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
        if (!pDock)
            continue;
        m_pDebugMainWindow->addDockWidget(Qt::BottomDockWidgetArea, pDock);
        if (pBottom && pBottom != pDock)
            m_pDebugMainWindow->tabifyDockWidget(pBottom, pDock);
        cDocks.append(pDock);
    }
    // Shown once the window finished its layout.
    for (const QPointer<QDockWidget>& pDock : cDocks)
        QTimer::singleShot(0, this, [pDock] {
            if (pDock) {
                pDock->show();
                pDock->raise();
            }
        });
}

void DebugManager::setEngineProperty(const char* in_pName, const QString& in_cValue, bool in_bPath)
{
    m_pDebugEngine->setDeviceProperty(in_pName, in_cValue.toStdString(), in_bPath);
}

void DebugManager::updateEngineVariables()
{
    if (!m_pDebugEngine)
        return;
    updateWorkspaceLabel();
    std::string cKit;
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    if (pProject)
        setEngineProperty("project", pProject->projectFilePath().toString(), true);
    if (pTarget) {
        if (const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit()))
            cKit = pToolChain->kitUri().toStdString();
        if (auto* pOwn = qobject_cast<Projects::Project*>(pProject))
            setTargetProperties(pOwn, pTarget);
        // Setting the device may have run a nested loop: the target is looked up again.
        pProject = ProjectExplorer::SessionManager::startupProject();
        pTarget = pProject ? pProject->activeTarget() : nullptr;
    }
    if (pTarget) {
        ProjectExplorer::BuildConfiguration* pBuild = pTarget->activeBuildConfiguration();
        const QString cConfiguration = pBuild ? pBuild->displayName() : QString();
        setEngineProperty("configuration", cConfiguration, false);
        ToolChain::Entries cValues;
        if (const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit()))
            pToolChain->configurationProperties(pProject, cConfiguration, cValues);
        m_pDebugEngine->setConfigurationValues(cValues);
        if (auto* pRun = qobject_cast<RunConfiguration*>(pTarget->activeRunConfiguration())) {
            Morvanth::Debugger::ELFlist cFiles = buildSymbolFiles();
            emit pRun->symbolsChanged(true, cFiles);
        }
    }
    if (!cKit.empty() && cKit != m_pDebugEngine->kitURI()) {
        m_pDebugEngine->setDeviceProperty("kitURI", cKit, false);
        if (m_pTelemetrics)
            m_pTelemetrics->record(QStringLiteral("SETK"), QString::fromStdString(cKit));
    }
    updateDeviceLock(cKit, false);
    const std::string cDevice = m_pDebugEngine->deviceProperty("device");
    m_pStatusRefresh->setEnabled(!cKit.empty() || !cDevice.empty());
    if (!cDevice.empty())
        setStatusDevice(QString::fromStdString(cDevice));
}

void DebugManager::updateWorkspaceLabel()
{
    QString cName;
    QString cPath;
    if (Projects::WorkspaceManager* pWorkspace = Projects::WorkspaceManager::instance()) {
        setEngineProperty("wsroot", pWorkspace->workspaceRoot(), true);
        setEngineProperty("workspace", pWorkspace->fileName(), true);
        if (!pWorkspace->fileName().isEmpty()) {
            cName = pWorkspace->fileInfo().fileName();
            cPath = QDir::toNativeSeparators(pWorkspace->fileName());
        }
    }
    m_pStatusWorkspace->setEnabled(!cName.isEmpty());
    m_pStatusWorkspace->setText(cName.isEmpty() ? tr("No Workspace Loaded") : cName);
    m_pStatusWorkspace->setToolTip(cPath.isEmpty() ? tr("Open a workspace to see its location.") : cPath);
}

// The device of the target (found and stored when none is), its lock bits and every target's device.
void DebugManager::setTargetProperties(Projects::Project* in_pProject, ProjectExplorer::Target* in_pTarget)
{
    const QPointer<Projects::Project> pProject(in_pProject);
    const QString cTarget = Projects::Project::targetName(in_pTarget);
    // A target without a device gets the one the status bar shows (updateDeviceStatus), not a guess here.
    const std::string cDevice = in_pProject->deviceURI(in_pTarget, false);
    if (!pProject)
        return;
    m_pDebugEngine->setDeviceProperty("device", cDevice, false);
    std::uint32_t nOptions = 0;
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, false, std::string()))
        if (cDevice == cEntry.uri)
            nOptions = cEntry.options;
    m_pDebugEngine->setDeviceProperty("canLock", nOptions & DeviceLockable ? "yes" : "no", false);
    m_pDebugEngine->setDeviceProperty("locked", nOptions & DeviceLocked ? "yes" : "no", false);
    setEngineProperty("target", cTarget, false);
    const Projects::ProjectFile* pFile = pProject->projectFile();
    if (!pFile)
        return;
    QStringList cNames = pFile->targetNames();
    cNames.removeAll(cTarget);
    cNames.prepend(cTarget);
    QStringList cDevices;
    QStringList cPairs;
    for (const QString& cName : qAsConst(cNames)) {
        const QString cUri = QString::fromStdString(pFile->deviceURI(cName));
        cDevices.append(cUri);
        cPairs.append(cName + QLatin1Char(':') + cUri);
    }
    setEngineProperty("targetdevices", cPairs.join(QLatin1Char(';')), false);
    setEngineProperty("targets", cNames.join(QLatin1Char(';')), false);
    setEngineProperty("devices", cDevices.join(QLatin1Char(';')), false);
}

void DebugManager::checkSymbolsOutOfSync()
{
    if (!m_pServices || !m_pServices->isDeviceConnected() || !m_pServices->symbolManager())
        return;
    m_cCheckedFiles.clear();
    QString cReport;
    for (Core::IDocument* pDocument : Core::DocumentManager::modifiedDocuments()) {
        const QString cPath = pDocument->filePath().toString();
        if (m_cCheckedFiles.contains(cPath) || !m_pServices->symbolManager()->isMappedPath(cPath.toStdString()))
            continue;
        m_cCheckedFiles.append(cPath);
        cReport += cPath + QLatin1Char('\n');
    }
    if (cReport.isEmpty())
        return;
    QMessageBox cBox(QMessageBox::Critical, tr("Symbols Out Of Sync"),
                     tr("The files below have been changed.  As such debugging may be unpredictable as the source "
                        "files no longer match the device's firmware.\n\n%1")
                         .arg(cReport),
                     QMessageBox::Ok, m_pDebugMainWindow);
    cBox.exec();
}

void DebugManager::onDocumentChanged(Core::IDocument* in_pDocument)
{
    onFileModified(in_pDocument);
    if (!in_pDocument || !m_pServices || !m_pServices->isDeviceConnected() || !m_pServices->symbolManager())
        return;
    const QString cPath = in_pDocument->filePath().toString();
    if (cPath.isEmpty() || m_cCheckedFiles.contains(cPath))
        return;
    if (m_pServices->symbolManager()->isMappedPath(cPath.toStdString())) {
        m_cOutOfSyncFiles.append(cPath);
        m_cDelayEventOutOfSync.trigger(false);
    }
    m_cCheckedFiles.append(cPath);
}

void DebugManager::onFileModified(Core::IDocument* in_pDocument)
{
    QAction* pSaveAll = commandAction("QtCreator.SaveAll");
    QAction* pSaveProject = commandAction("Zelk.ProjectExplorer.SaveProject");
    const bool bModified = in_pDocument && in_pDocument->isModified();
    bool bProjectModified = bModified && qobject_cast<Projects::ProjectFile*>(in_pDocument);
    bool bSaveAll = bProjectModified;
    if (!bProjectModified) {
        for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
            bProjectModified = bProjectModified || (pProject->document() && pProject->document()->isModified());
        bSaveAll = bModified || bProjectModified;
        for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
            bSaveAll = bSaveAll || (pEditor->document() && pEditor->document()->isModified());
    }
    if (pSaveAll)
        pSaveAll->setEnabled(bSaveAll);
    if (pSaveProject)
        pSaveProject->setEnabled(bProjectModified);
}

// The list is taken before the question shows: changes meanwhile make a question of their own.
void DebugManager::onDelayEventOutOfSync(const Morvanth::Helper::DelayEvent&)
{
    const QString cList = m_cOutOfSyncFiles.join(QLatin1Char('\n'));
    m_cOutOfSyncFiles.clear();
    QMessageBox cBox(QMessageBox::Critical, tr("Symbols Out Of Sync"),
                     tr("The following files have changed:\n\n%1\n\nAs such debugging may be unpredictable as the "
                        "source no longer matches the device's firmware.\n\nDo you wish to disconnect the debugger?")
                         .arg(cList),
                     QMessageBox::Yes | QMessageBox::No, m_pDebugMainWindow);
    if (cBox.exec() == QMessageBox::Yes)
        stopSession(true);
}

void DebugManager::onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols)
{
    if (!m_pDebugEngine || m_pServices != m_pDebugEngine.get())
        return;
    const std::string cCore = in_cCoreName.toStdString();
    const bool bSame = !cCore.empty() && cCore == m_cCurrentCore;
    if (bSame)
        m_pServices->unwindCallStack(cCore, m_pServices->callStackDepth());
    else if (!in_bShowSymbols)
        return;
    m_pDebugEngine->updateFileMappings();
    m_pDebugEngine->resetBreakpoints();
    if (bSame && m_pServices->isCoreActive(cCore))
        updateLocation(m_pServices->coreState(cCore), false);
    m_pDebugEngine->loadAllSymbols();
    // A conflict dialog of the load may have seen the engine go.
    if (!m_pDebugEngine || m_pServices != m_pDebugEngine.get())
        return;
    m_cDelayEventUpdateMarks.trigger(true);
    m_pDebugMainWindow->updateTrackedCore();
    selectTopFrame(true);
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
    bool bChanged = false;
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        if (auto* pProject = qobject_cast<Projects::Project*>(pOther))
            bChanged = pProject->setDeviceURI(cName, in_cDeviceURI, in_bForce, true) || bChanged;
    }
    // The engine takes the device at once, so the combo's refill shows it; a session keeps its own device.
    if (bChanged && !(m_pServices && m_pServices->isDeviceConnected()))
        updateEngineVariables();
}

} // namespace Morvanth::Vrn::Debugger

// Run control, the current core and its location.

namespace Morvanth::Vrn::Debugger {

namespace {

using Morvanth::Debugger::CoreServices;
using Morvanth::Device::CORE_DEBUG;

// Step results that are no errors: done, or a run-control operation still in progress.
constexpr int g_nInProgress = 97;
// No compile unit covers the location: a source-line step becomes an instruction step.
constexpr int g_nNoCompileUnit = 41;

bool isRunning(int in_nState)
{
    return in_nState == Morvanth::Debugger::Running || in_nState == Morvanth::Debugger::Sleeping;
}

bool isStopped(int in_nState)
{
    return in_nState == Morvanth::Debugger::Paused || in_nState == Morvanth::Debugger::Unavailable
           || in_nState == Morvanth::Debugger::Exception;
}

} // namespace

Morvanth::Debugger::DebugEngine* DebugManager::engine() const
{
    return dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices);
}

void DebugManager::connectEngineNotifications(Morvanth::Debugger::DebugEngine* in_pEngine, bool in_bConnect)
{
    using Morvanth::Debugger::DebugEngine;
    if (!in_pEngine)
        return;
    if (!in_bConnect) {
        disconnect(in_pEngine, nullptr, this, nullptr);
        return;
    }
    const auto eUnique = Qt::UniqueConnection;
    connect(in_pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &DebugManager::onCoreState, eUnique);
    connect(in_pEngine, &DebugEngine::coreListUpdated, this, &DebugManager::onCoreListUpdated, eUnique);
    connect(in_pEngine, &DebugEngine::kitChanged, this, &DebugManager::onKitChanged, eUnique);
    connect(in_pEngine, &DebugEngine::coreSelect, this, &DebugManager::onCoreSelect, eUnique);
    connect(in_pEngine, &DebugEngine::setLocation, this, &DebugManager::onSetLocation, eUnique);
    connect(in_pEngine, &DebugEngine::showSourceFile, this, &DebugManager::onShowSourceFile, eUnique);
    connect(in_pEngine, &DebugEngine::showSourceFileByAddress, this, &DebugManager::onShowSourceFileByAddress, eUnique);
    connect(in_pEngine, &DebugEngine::showDisassembler, this, &DebugManager::onShowDisassembler, eUnique);
    connect(in_pEngine, &DebugEngine::showMemory, this, &DebugManager::onShowMemory, eUnique);
    connect(in_pEngine, &DebugEngine::closeDisassembler, this, &DebugManager::onCloseDisassembler, eUnique);
    connect(in_pEngine, &DebugEngine::deviceDisconnected, this, &DebugManager::onDeviceDisconnected, eUnique);
    connect(in_pEngine, &DebugEngine::requestDeviceDisconnect, this, &DebugManager::onRequestDeviceDisconnect, eUnique);
    connect(in_pEngine, &DebugEngine::setCoreChecking, this, &DebugManager::onSetCoreChecking, eUnique);
    connect(in_pEngine, &DebugEngine::findAllReferences, this, &DebugManager::onFindAllReferences, eUnique);
    connect(in_pEngine, &DebugEngine::stepOut, this, &DebugManager::onStepOut, eUnique);
    connect(in_pEngine, &DebugEngine::stepOver, this, &DebugManager::onStepOver, eUnique);
}

// The host's opening and closing, and docks shown once the event loop runs again.
void DebugManager::followHost()
{
    if (Core::ICore* pCore = Core::ICore::instance()) {
        connect(pCore, &Core::ICore::coreAboutToOpen, this, &DebugManager::onCoreAboutToOpen, Qt::UniqueConnection);
        connect(pCore, &Core::ICore::coreAboutToClose, this, &DebugManager::onCoreAboutToClose, Qt::UniqueConnection);
    }
    const auto eQueued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(this, &DebugManager::showDock, this, &DebugManager::onShowDock, eQueued);
    connect(m_pDebugMainWindow, &DebugMainWindow::showDock, this, &DebugManager::onShowDock, eQueued);
}

void DebugManager::connectBreakpointRequests()
{
    BreakpointHandler* pList = m_pBreakpoints.get();
    connect(pList, &BreakpointHandler::setBreakpoint, this, &DebugManager::onSetBreakpoint, Qt::UniqueConnection);
    connect(pList, &BreakpointHandler::unsetBreakpoint, this, &DebugManager::onUnsetBreakpoint, Qt::UniqueConnection);
    connect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks, Qt::UniqueConnection);
}

QString DebugManager::currentCoreName() const
{
    return QString::fromStdString(m_cCurrentCore);
}

// The current core is active, stopped and has a core-debug handle.
bool DebugManager::coreReady(CORE_DEBUG** out_pApi, void** out_pHandle) const
{
    *out_pApi = nullptr;
    *out_pHandle = nullptr;
    return m_pServices && m_pServices->isCoreActive(m_cCurrentCore) && !m_pServices->isCoreRunning(m_cCurrentCore)
           && m_pServices->getCoreDebug(m_cCurrentCore, out_pApi, out_pHandle) && *out_pApi && *out_pHandle;
}

void DebugManager::selectTopFrame(bool in_bSnapshot)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle))
        return;
    if (!m_pServices->selectFrame(m_cCurrentCore, 0, false) && in_bSnapshot)
        m_pServices->requestSnapshot(m_cCurrentCore);
}

void DebugManager::handleContinue(bool)
{
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(true);
    if (pApi->cd_run(pHandle) != 0)
        m_pServices->reportError(pApi, "Continue FAILED", nullptr);
}

void DebugManager::handlePause(bool)
{
    if (!m_pServices)
        return;
    for (const QString& cCore : qAsConst(m_cCoreList)) {
        const std::string cName = cCore.toStdString();
        if (cName != m_cCurrentCore || !m_pServices->isCoreActive(cName) || !m_pServices->isCoreRunning(cName))
            continue;
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!m_pServices->getCoreDebug(cName, &pApi, &pHandle) || !pApi || !pHandle)
            return;
        if (pApi->cd_pause(pHandle) != 0)
            m_pServices->reportError(pApi, "DebugManager::handleInterrupt() - cd_pause()", nullptr);
    }
}

void DebugManager::handleStepIn(bool)
{
    step(true, false);
}

void DebugManager::handleStepOver(bool)
{
    stepOver(true);
}

void DebugManager::handleStepOut(bool)
{
    stepOut(true);
}

void DebugManager::stepOver(bool in_bSnapshot)
{
    step(in_bSnapshot, true);
}

void DebugManager::step(bool in_bSnapshot, bool in_bOver)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(in_bSnapshot);
    Core::IEditor* pView = currentDisassemblerView();
    locationEditor(!pView);
    if (!pView) {
        const int nResult = in_bOver ? pApi->cd_step_over_source_line(pHandle, 0)
                                     : pApi->cd_step_source_line(pHandle, 0);
        if (nResult == 0 || nResult == g_nInProgress)
            return;
        if (nResult != g_nNoCompileUnit)
            m_pServices->reportError(pApi,
                                     in_bOver ? "DebugManager::stepOver() - cd_step_over_source_line()"
                                              : "DebugManager::handleStepIn() - cd_step_source_line()",
                                     nullptr);
    }
    const int nResult = in_bOver ? pApi->cd_step_over(pHandle) : pApi->cd_step_instruction(pHandle);
    if (nResult != 0 && nResult != g_nInProgress)
        m_pServices->reportError(pApi,
                                 in_bOver ? "DebugManager::stepOver() - cd_step_over()"
                                          : "DebugManager::handleStepIn() - cd_step_instruction()",
                                 nullptr);
}

void DebugManager::stepOut(bool in_bSnapshot)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(in_bSnapshot);
    const int nResult = pApi->cd_step_out(pHandle, -1);
    if (nResult != 0 && nResult != g_nInProgress)
        m_pServices->reportError(pApi, "DebugManager::stepOut() - cd_step_out()", nullptr);
}

// Pause takes Continue's place on the mode bar and the tool bar while the core runs, and gives it back.
void DebugManager::setRunActions(bool in_bRunning, bool in_bStopped)
{
    QAction* pContinue = m_pActions[DebugActions::Continue];
    QAction* pPause = m_pActions[DebugActions::Pause];
    QAction* pContinueCommand = commandAction("Debugger.Continue");
    QAction* pPauseCommand = commandAction("Debugger.Pause");
    if (in_bRunning) {
        Core::ModeManager::swapAction(pContinueCommand, pPauseCommand);
        m_pDebugMainWindow->replaceToolBarAction(pContinue, pPause);
    } else {
        Core::ModeManager::swapAction(pPauseCommand, pContinueCommand);
        m_pDebugMainWindow->replaceToolBarAction(pPause, pContinue);
    }
    pPause->setEnabled(in_bRunning);
    for (DebugActions::Action eAction :
         {DebugActions::Continue, DebugActions::StepOver, DebugActions::StepIn, DebugActions::StepOut})
        m_pActions[eAction]->setEnabled(in_bStopped);
    enableLocateActions(true);
}

// Show Location, Memory Editor and Disassembler follow the session; the commands between source and
// disassembly (current and new view) and Show Variable follow the current editor's cursor, and are off
// without a current core.
void DebugManager::enableLocateActions(bool in_bEnabled)
{
    for (DebugActions::Action eAction :
         {DebugActions::ShowLocation, DebugActions::MemoryEditor, DebugActions::DisassemblerEditor})
        m_pActions[eAction]->setEnabled(in_bEnabled);
    if (in_bEnabled) {
        updateEditorActions(Core::EditorManager::currentEditor());
        return;
    }
    for (DebugActions::Action eAction : {DebugActions::SourceDisassembler, DebugActions::SourceDisassemblerNew,
                                         DebugActions::DisassemblerSource, DebugActions::SourceVariable})
        m_pActions[eAction]->setEnabled(false);
}

void DebugManager::updateRunState(const std::string& in_cCore, int in_nState, bool in_bSelect)
{
    if (!m_cCurrentCore.empty() && m_cCurrentCore != in_cCore)
        return;
    if (in_nState == Morvanth::Debugger::Unpowered || in_nState == Morvanth::Debugger::Suspended) {
        resetRunActions();
    } else if (isRunning(in_nState)) {
        setRunActions(true, false);
        updateLocation(in_nState, in_bSelect);
    } else if (isStopped(in_nState)) {
        setRunActions(false, in_nState != Morvanth::Debugger::Unavailable);
        updateLocation(in_nState, false);
    }
    if (in_nState != Morvanth::Debugger::Unpowered && in_nState != Morvanth::Debugger::Powered) {
        m_bCoresChecked = false;
        if (in_bSelect)
            selectTopFrame(true);
    } else if (!m_bCoresChecked && m_bCoreChecking) {
        m_cDelayEventCheckCores.trigger(false);
    }
}

void DebugManager::updateLocation(int in_nState, bool in_bShowInEditor)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->isCoreActive(m_cCurrentCore)
        || !m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle) || !pApi)
        return;
    if (isRunning(in_nState)) {
        m_pDisassemblerAgent->clearLocation();
        m_pSourceAgent->removeLocationMark();
        m_cLocation.reset();
        if (!in_bShowInEditor)
            return;
    } else if (isStopped(in_nState)) {
        const void* pAddress = nullptr;
        if (pApi->cd_get_program_location(pHandle, &pAddress) == 0) {
            applyLocation(m_cCurrentCore, pAddress, true);
            pApi->cd_free_logical_address(pAddress);
            return;
        }
        m_pServices->reportError(pApi, "DebugManager::updateLocation() - cd_get_program_location()", nullptr);
    }
    m_pDisassemblerAgent->clearLocation();
    m_pSourceAgent->removeLocationMark();
}

void DebugManager::resetRunActions()
{
    updateEditorActions(Core::EditorManager::currentEditor());
    for (DebugActions::Action eAction : {DebugActions::Continue, DebugActions::Pause, DebugActions::StepOver,
                                         DebugActions::StepIn, DebugActions::StepOut})
        m_pActions[eAction]->setEnabled(false);
    enableLocateActions(false);
    m_cCurrentCore.clear();
    m_cLocation.reset();
}

// A stop at an address breakpoint shows in disassembly even when a source line is known.
bool DebugManager::preferSourceAt(const std::string& in_cCore, quint64 in_nAddress, bool in_bHasSource) const
{
    return in_bHasSource && !m_pBreakpoints->findAddressBreakpoint(in_cCore, in_nAddress, 1, 0);
}

void DebugManager::applyLocation(const std::string& in_cCore, const void* in_pAddress, bool in_bShowInEditor)
{
    if (!m_pServices)
        return;
    const bool bViewCurrent = currentDisassemblerView() != nullptr;
    bool bPreferSource = false;
    if (in_pAddress) {
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        if (!m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
            return;
        CoreLocation cLocation;
        cLocation.core = in_cCore;
        cLocation.address = nValue;
        cLocation.frame = int(m_pServices->currentFrame(in_cCore));
        cLocation.callSite = m_pServices->showCallSiteLocation();
        if (cLocation.frame == 0)
            m_cStopAddresses[in_cCore] = nValue;
        m_pDisassemblerAgent->setLocation(cLocation);
        const bool bHasSource = m_pSourceAgent->setLocation(cLocation, cLocation);
        bPreferSource = preferSourceAt(in_cCore, nValue, bHasSource);
        if (in_bShowInEditor && cLocation.core == m_cLocation.core && cLocation.address == m_cLocation.address
            && cLocation.frame == m_cLocation.frame && cLocation.callSite == m_cLocation.callSite)
            return;
        m_cLocation = cLocation;
    } else {
        m_pDisassemblerAgent->setLocation(m_cLocation);
        const bool bHasSource = m_pSourceAgent->setLocation(m_cLocation, m_cLocation);
        bPreferSource = preferSourceAt(in_cCore, m_cLocation.address, bHasSource);
    }
    if (!in_bShowInEditor) {
        m_pServices->requestUpdate(this, in_cCore, true);
        return;
    }
    if (in_cCore != m_cCurrentCore || bViewCurrent)
        return;
    const bool bNoFile = m_cLocation.file.isEmpty();
    Core::IEditor* pEditor = locationEditor(bPreferSource && !bNoFile);
    if (!bNoFile && bPreferSource) {
        if (pEditor && pEditor->document()->filePath().toString() == m_cLocation.file)
            return;
        pEditor = Core::EditorManager::openEditorAt(m_cLocation.file, m_cLocation.line, 0);
    }
    if (pEditor)
        return;
    // An open view of the core (it shows the location already) rather than one more at every stop.
    if (Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Opened, in_cCore))
        Core::EditorManager::activateEditor(pView);
    else
        m_pDisassemblerAgent->openView(in_cCore, false);
}

Core::IEditor* DebugManager::currentDisassemblerView() const
{
    return m_pDisassemblerAgent ? m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Current, m_cCurrentCore)
                                : nullptr;
}

Core::IEditor* DebugManager::locationEditor(bool in_bPreferSource)
{
    Core::IEditor* pCurrent = Core::EditorManager::currentEditor();
    if (!in_bPreferSource && pCurrent && pCurrent == currentDisassemblerView())
        return pCurrent;
    const QString cCurrentPath = pCurrent ? pCurrent->document()->filePath().toString() : QString();
    if (cCurrentPath == m_cLocation.file)
        return pCurrent;
    if (!in_bPreferSource)
        return nullptr;
    const QList<Core::IEditor*> cEditors = Core::DocumentModel::editorsForFilePath(m_cLocation.file);
    if (!cEditors.isEmpty()) {
        Core::EditorManager::activateEditor(cEditors.first());
        return cEditors.first();
    }
    const QList<Core::IEditor*> cCurrentEditors = Core::DocumentModel::editorsForFilePath(cCurrentPath);
    if (!cCurrentEditors.isEmpty()) {
        Core::EditorManager::activateEditor(cCurrentEditors.first());
        return nullptr;
    }
    Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Visible, m_cCurrentCore);
    if (pView)
        Core::EditorManager::activateEditor(pView);
    return pView;
}

void DebugManager::selectCore(const QString& in_cCore)
{
    if (!m_pServices || !m_pServices->isDeviceConnected())
        return;
    m_cCurrentCore = in_cCore.toStdString();
    // A lost connection takes the cores away one by one and the window switches to one still there: the session
    // keeps the core it showed while that one is gone.
    const std::string cSessionCore = m_cSessionCore.toStdString();
    if (!in_cCore.isEmpty()
        && (cSessionCore.empty() || m_pServices->coreState(cSessionCore) != Morvanth::Debugger::Unpowered))
        m_cSessionCore = in_cCore;
    if (m_pCoreManager)
        m_pCoreManager->setCurrentCore(in_cCore);
    int nState = Morvanth::Debugger::Unpowered;
    if (!m_cCurrentCore.empty()) {
        nState = m_pServices->coreState(m_cCurrentCore);
        m_cLocation.reset();
    }
    if (m_cCurrentCore.empty() || nState == Morvanth::Debugger::Unpowered) {
        m_pDisassemblerAgent->showMessage(m_cCurrentCore,
                                          tr("No cores are powered.  Disassembly is not possible at this time."));
        m_pSourceAgent->removeLocationMark();
    }
    const bool bViewCurrent = currentDisassemblerView() != nullptr;
    if (!locationEditor(!bViewCurrent))
        if (Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Current, {}))
            Core::EditorManager::activateEditor(pView);
    updateRunState(m_cCurrentCore, nState, true);
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    m_cDelayEventUpdateMarks.trigger(false);
}

void DebugManager::showSourceLocation(const std::string& in_cCore, const void* in_pAddress, const std::string& in_cFile,
                                      int in_nLine)
{
    CoreLocation cLocation;
    cLocation.core = in_cCore;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (in_pAddress && m_pServices && m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
        cLocation.address = nValue;
    cLocation.file = QString::fromStdString(in_cFile);
    cLocation.line = in_nLine;
    m_pSourceAgent->showFile(cLocation);
    m_pSourceAgent->setLocation(cLocation, cLocation);
}

// Opens or refreshes the core's disassembler view, brings it forward and moves it to the address.
void DebugManager::showDisassemblerAt(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow)
{
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (!m_pServices || !m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace))
        return;
    m_pDisassemblerAgent->prepareView(in_cCore, in_bNewWindow, true);
    m_pDisassemblerAgent->activateView(in_cCore);
    m_pDisassemblerAgent->setLocation(CoreLocation(in_cCore, nValue));
}

// Every request opens a new memory editor on the core.
void DebugManager::openMemoryView(const std::string& in_cCore, const void* in_pAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(in_cCore, &pApi, &pHandle))
        return;
    uint64_t nAddress = 0;
    uint32_t nSpace = 0;
    const bool bAddress = in_pAddress && m_pServices->getAddressValue(in_cCore, in_pAddress, &nAddress, &nSpace);
    // The editor follows the engine's notifications itself.
    Editors::MemoryView::open(in_cCore, nAddress, bAddress ? int(nSpace) : -1);
}

void DebugManager::onCoreState(QString in_cName, int in_eState)
{
    if (isRunning(in_eState)) {
        m_cStopAddresses.erase(in_cName.toStdString());
        m_cRunningCores.insert(in_cName.toStdString());
    } else if (isStopped(in_eState)) {
        m_cRunningCores.erase(in_cName.toStdString());
    }
    updateRunState(in_cName.toStdString(), in_eState, false);
}

void DebugManager::onCoreListUpdated(QStringList in_cCoreList)
{
    m_cCoreList = in_cCoreList;
}

void DebugManager::onCoreSelect(QString in_cName)
{
    m_pDebugMainWindow->selectCore(in_cName);
}

void DebugManager::onSetLocation(QString in_cCoreName, const void* in_pAddress, bool in_bShowInEditor)
{
    applyLocation(in_cCoreName.toStdString(), in_pAddress, in_bShowInEditor);
    if (in_bShowInEditor || !m_pServices)
        return;
    m_cLocation.reset();
    m_pServices->requestSnapshot(m_cCurrentCore);
}

void DebugManager::onShowSourceFile(QString in_cCoreName, QString in_cFilename, int in_nLineNumber)
{
    showSourceLocation(in_cCoreName.toStdString(), nullptr, in_cFilename.toStdString(), in_nLineNumber);
}

void DebugManager::onShowSourceFileByAddress(QString in_cCoreName, const void* in_pAddress, bool in_bForceEditorChange)
{
    const std::string cCore = in_cCoreName.toStdString();
    Morvanth::Debugger::SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    if (!in_bForceEditorChange && currentDisassemblerView()) {
        showDisassemblerAt(cCore, in_pAddress, false);
        return;
    }
    std::string cFile;
    uint32_t nLine = uint32_t(-1);
    if (pSymbols && pSymbols->sourceLocation(cCore, in_pAddress, cFile, nLine))
        showSourceLocation(cCore, in_pAddress, cFile, int(nLine));
    else
        showDisassemblerAt(cCore, in_pAddress, false);
}

void DebugManager::onShowDisassembler(QString in_cCoreName, const void* in_pAddress, bool in_bNewWindow)
{
    showDisassemblerAt(in_cCoreName.toStdString(), in_pAddress, in_bNewWindow);
}

void DebugManager::onShowMemory(QString in_cCoreName, const void* in_pAddress)
{
    openMemoryView(in_cCoreName.toStdString(), in_pAddress);
}

void DebugManager::onCloseDisassembler(QString in_cCoreName)
{
    if (m_cCurrentCore.empty() || m_cCurrentCore == in_cCoreName.toStdString())
        m_pDisassemblerAgent->closeAll();
}

void DebugManager::onDeviceDisconnected()
{
    if (m_pCoreManager)
        m_pCoreManager->setConnected(false);
    m_pActions[DebugActions::Stop]->setEnabled(false);
    m_pActions[DebugActions::Restart]->setEnabled(false);
    resetRunActions();
    // No core stands anywhere once the device is gone.
    m_pSourceAgent->removeLocationMark();
    if (m_pDisassemblerAgent)
        m_pDisassemblerAgent->clearLocation();
    setWaitCursor(false);
    onUpdateRunActions();
    updateDeviceLock(std::string(), false);
}

// The engine turns checking off while it checks a new connection's cores: the wait cursor covers that.
void DebugManager::onSetCoreChecking(bool in_bSet)
{
    m_bCoreChecking = in_bSet;
    if (in_bSet)
        m_cDelayEventCheckCores.trigger(false);
    setWaitCursor(!in_bSet);
}

// At most one override cursor of the manager's own.
void DebugManager::setWaitCursor(bool in_bOn)
{
    if (in_bOn == m_bWaitCursor)
        return;
    m_bWaitCursor = in_bOn;
    if (in_bOn)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void DebugManager::onDelayEventCheckCores(const Morvanth::Helper::DelayEvent&)
{
    if (m_bCoresChecked || !m_bCoreChecking || !m_pServices)
        return;
    const std::vector<CoreServices::CoreInfo> cCores = m_pServices->cores(false);
    if (cCores.empty())
        return;
    for (const CoreServices::CoreInfo& cCore : cCores)
        if (uint32_t(cCore.state) > uint32_t(Morvanth::Debugger::Powered))
            return;
    m_bCoresChecked = true;
    if (auto* pEngine = engine())
        pEngine->setDisconnectRequested(true);
    if (m_bPromptAllowed)
        askNoCoresDebuggable();
}

void DebugManager::askNoCoresDebuggable()
{
    m_bPromptAllowed = false;
    QPointer<DebugManager> pGuard(this);
    QMessageBox cBox(QMessageBox::Critical, tr("No Cores Debuggable"),
                     tr("Your device may have been recently reset.  Check your adapter and device for issues.\n\n"
                        "Reconnecting may make cores debuggable again."),
                     QMessageBox::NoButton, m_pDebugMainWindow);
    QPushButton* pReconnect = cBox.addButton(QStringLiteral("&Reconnect"), QMessageBox::ActionRole);
    QPushButton* pDisconnect = cBox.addButton(QStringLiteral("&Disconnect"), QMessageBox::ActionRole);
    cBox.addButton(QStringLiteral("&Ignore"), QMessageBox::ActionRole);
    pReconnect->setAutoDefault(true);
    cBox.setDefaultButton(pReconnect);
    cBox.exec();
    if (!pGuard)
        return;
    m_bPromptAllowed = true;
    if (cBox.clickedButton() == pDisconnect)
        stopSession(true);
    else if (cBox.clickedButton() == pReconnect)
        reconnectSession(false);
}

void DebugManager::onRequestDeviceDisconnect()
{
    if (!m_bPromptAllowed)
        return;
    m_bPromptAllowed = false;
    QPointer<DebugManager> pGuard(this);
    const QMessageBox::StandardButton nAnswer = QMessageBox::critical(
        m_pDebugMainWindow, tr("Transport Dead"),
        tr("Connection to the device has been lost.  Check your transport, adapter and device for issues.  If there "
           "was a legitimate reason you can reconnect.\n\nDo you wish to reconnect?"),
        QMessageBox::Yes | QMessageBox::No);
    if (!pGuard)
        return;
    m_bPromptAllowed = true;
    if (nAnswer == QMessageBox::Yes)
        reconnectSession(false);
    else
        stopSession(true);
}

// The find pane of the left side bar, else of the right one, searches for the text.
void DebugManager::onFindAllReferences(QString in_cText)
{
    if (in_cText.isEmpty())
        return;
    const Core::Id cPane("Zelk.VariablesView.Id");
    QWidget* pPane = Core::NavigationWidget::activateSubWidget(cPane, Core::Side::Left);
    if (!pPane)
        pPane = Core::NavigationWidget::activateSubWidget(cPane, Core::Side::Right);
    if (auto* pFind = qobject_cast<Editors::FindInFilesWidget*>(pPane))
        pFind->findAllReferences(in_cText);
}

void DebugManager::onStepOut()
{
    stepOut(false);
}

void DebugManager::onStepOver()
{
    stepOver(false);
}

void DebugManager::onSetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    if (auto* pEngine = engine())
        pEngine->setBreakpoint(in_pBreakpoint);
}

void DebugManager::onUnsetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    if (auto* pEngine = engine())
        pEngine->unsetBreakpoint(in_pBreakpoint);
}

void DebugManager::onUpdateMarks(bool in_bApplyBreakpoints)
{
    if (!in_bApplyBreakpoints) {
        m_cDelayEventUpdateMarks.trigger(false);
    } else if (auto* pEngine = engine()) {
        pEngine->loadAllSymbols();
    }
}

// The list's update signal stays off while the marks are drawn, so that drawing them does not re-arm the delay.
void DebugManager::onDelayEventUpdateMarks(const Morvanth::Helper::DelayEvent&)
{
    BreakpointHandler* pList = m_pBreakpoints.get();
    disconnect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks);
    m_pSourceAgent->updateBreakpointMarks();
    m_pDisassemblerAgent->updateMarks();
    if (m_pServices)
        m_pServices->requestUpdate(this, m_cCurrentCore, true);
    connect(pList, &BreakpointHandler::update, this, &DebugManager::onUpdateMarks, Qt::UniqueConnection);
}

void DebugManager::onCoreAboutToOpen()
{
    m_pDebugMainWindow->switchLayout(Core::ModeManager::currentModeId());
}

void DebugManager::onCoreAboutToClose()
{
    // Only a connected device has session settings: with none, the stored lists stay as they are.
    auto* pEngine = engine();
    if (pEngine && pEngine->isDeviceConnected()) {
        Settings cSettings(m_pStartupProject.data());
        pEngine->saveSettings(&cSettings, pEngine->deviceURI());
        pEngine->resetBreakpoints();
    }
    stopSession(false);
}

void DebugManager::onShowDock(QDockWidget* in_pDockWidget)
{
    if (in_pDockWidget)
        in_pDockWidget->show();
}

void DebugManager::onShowFileLocation(QString in_cFilename)
{
    QString cPath = in_cFilename;
    if (!QFileInfo::exists(cPath))
        cPath = cPath.left(cPath.lastIndexOf(QLatin1Char('/')));
    Core::FileUtils::showInGraphicalShell(m_pDebugMainWindow, cPath);
}

void DebugManager::onRemoveWidget(QWidget* in_pOwner)
{
    closeDock(in_pOwner);
}

// The breakpoint and tracepoint commands work on a text or disassembler editor's line, a data breakpoint on a
// disassembler's core.
void DebugManager::enableLineActions(Core::IEditor* in_pEditor)
{
    auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor);
    const bool bLines = pView || qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    for (DebugActions::Action eAction : {DebugActions::BreakToggle, DebugActions::BreakToggleDisabled,
                                         DebugActions::BreakAdd, DebugActions::BreakAddDisabled,
                                         DebugActions::TraceInToggle, DebugActions::TraceOutToggle,
                                         DebugActions::TraceInAdd, DebugActions::TraceOutAdd})
        m_pActions[eAction]->setEnabled(bLines);
    m_pActions[DebugActions::BreakData]->setEnabled(pView != nullptr);
}

void DebugManager::updateEditorActions(Core::IEditor* in_pEditor)
{
    enableLineActions(in_pEditor);
    if (auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor))
        pView->updateActions();
    else if (m_pSourceAgent && in_pEditor)
        m_pSourceAgent->updateActions();
}

// An editor switch is a cursor move: the cursor rule of the editor sets the locate, source and disassembler
// commands.
void DebugManager::onCurrentEditorChanged(Core::IEditor* in_pEditor)
{
    enableLineActions(in_pEditor);
    if (auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor))
        pView->onCursorPositionChanged();
    else if (m_pSourceAgent && in_pEditor)
        m_pSourceAgent->onSourceCursorPositionChanged();
}

void DebugManager::handleLocateAny(bool)
{
    if (!m_pServices)
        return;
    Core::IEditor* pView = currentDisassemblerView();
    locationEditor(!pView);
    bool bUseDisassembly = pView
                           || m_pBreakpoints->findAddressBreakpoint(m_cLocation.core, m_cLocation.address, 1, 0);
    if (bUseDisassembly && m_pBreakpoints->findSourceBreakpoint(m_cLocation.file, m_cLocation.line, 2, 0))
        bUseDisassembly = false;
    m_pServices->showLocation(m_cCurrentCore, !bUseDisassembly);
}

void DebugManager::handleViewRefresh(bool)
{
    m_cLocation.reset();
    if (m_pServices)
        m_pServices->requestSnapshot(m_cCurrentCore);
    m_pDisassemblerAgent->refresh();
    refreshViews();
    for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
        for (Core::IEditor* pEditor : Core::DocumentModel::editorsForDocument(pDocument))
            if (auto* pMemory = qobject_cast<Editors::MemoryView*>(pEditor)) {
                pMemory->onUpdateAllData(this, true, true);
                pMemory->onUpdateAllData(this, false, true);
            }
}

void DebugManager::handleMemoryEditor(bool)
{
    openMemoryView(m_cCurrentCore, nullptr);
}

void DebugManager::handleDisassembler(bool)
{
    m_pDisassemblerAgent->openView(m_cCurrentCore, true);
}

void DebugManager::handleLayoutLoad(bool)
{
    m_pDebugMainWindow->readSettings(layoutName());
    m_pDebugMainWindow->activateLayout();
}

void DebugManager::handleLayoutSave(bool)
{
    m_pDebugMainWindow->writeSettings(layoutName());
}

// Breakpoint and watch commands.

namespace {

int resourceTypeOf(int in_nMode)
{
    using ResourceType = Morvanth::Debugger::Breakpoint::ResourceType;
    if (in_nMode == DebugManager::ModeTraceIn)
        return ResourceType::TraceStart;
    return in_nMode == DebugManager::ModeTraceOut ? ResourceType::TraceEnd : ResourceType::Program;
}

bool containerHolds(const Morvanth::Debugger::BreakpointContainer& in_cContainer,
                    const Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    for (int i = 0; i < in_cContainer.size(); ++i) {
        Morvanth::Debugger::Breakpoint* pEntry = in_cContainer.at(i);
        const auto* pChildren = dynamic_cast<const Morvanth::Debugger::BreakpointContainer*>(pEntry);
        if (pEntry == in_pBreakpoint || (pChildren && containerHolds(*pChildren, in_pBreakpoint)))
            return true;
    }
    return false;
}

bool canOpenInEditor(const QString& in_cFile)
{
    if (!Core::IEditorFactory::preferredEditorFactories(in_cFile).isEmpty())
        return true;
    for (Core::IEditorFactory* pFactory : Core::IEditorFactory::allEditorFactories())
        if (pFactory->mimeTypes().contains(QLatin1String("text/plain")))
            return true;
    return false;
}

std::string managerLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint)
{
    DebugManager* pManager = DebugManager::instance();
    return pManager ? pManager->breakpointLineText(in_pBreakpoint, false)
                    : BreakpointHandler::sourceLineText(in_pBreakpoint);
}

// The disassembler view in front, whichever core it shows: its lines take address breakpoints of that core.
Editors::DisassemblerView* shownDisassemblerView()
{
    return qobject_cast<Editors::DisassemblerView*>(Core::EditorManager::currentEditor());
}

// The text widget of a text editor or of a disassembler view.
TextEditor::TextEditorWidget* editorTextWidget(Core::IEditor* in_pEditor)
{
    if (auto* pText = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor))
        return pText->editorWidget();
    auto* pView = qobject_cast<Editors::DisassemblerView*>(in_pEditor);
    return pView ? pView->textWidget() : nullptr;
}

} // namespace

Morvanth::Debugger::Breakpoint* DebugManager::listedBreakpoint(const QObject* in_pAction) const
{
    const quint64 nKey = in_pAction ? in_pAction->property("Breakpoint").toULongLong() : 0;
    auto* pBreakpoint = reinterpret_cast<Morvanth::Debugger::Breakpoint*>(quintptr(nKey));
    return pBreakpoint && containerHolds(*m_pBreakpoints, pBreakpoint) ? pBreakpoint : nullptr;
}

void DebugManager::flushCurrentCore()
{
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
}

void DebugManager::toggleAtCursor(int in_nMode)
{
    flushCurrentCore();
    if (TextEditor::TextEditorWidget* pWidget = editorTextWidget(Core::EditorManager::currentEditor()))
        addBreakpointFromEditor(in_nMode, pWidget, pWidget->currentLine());
}

void DebugManager::addAtMenuLine(int in_nMode)
{
    const int nLine = sender() ? sender()->property("LineNumber").toInt() : 0;
    flushCurrentCore();
    TextEditor::TextEditorWidget* pWidget = editorTextWidget(Core::EditorManager::currentEditor());
    if (pWidget && nLine > 0)
        addBreakpointFromEditor(in_nMode, pWidget, nLine);
}

void DebugManager::handleBreakToggle(bool)
{
    toggleAtCursor(ModeBreakpoint);
}

void DebugManager::handleBreakToggleDisabled(bool)
{
    toggleAtCursor(ModeDisabled);
}

void DebugManager::handleTraceInToggle(bool)
{
    toggleAtCursor(ModeTraceIn);
}

void DebugManager::handleTraceOutToggle(bool)
{
    toggleAtCursor(ModeTraceOut);
}

void DebugManager::handleBreakAdd(bool)
{
    addAtMenuLine(ModeBreakpoint);
}

void DebugManager::handleBreakAddDisabled(bool)
{
    addAtMenuLine(ModeDisabled);
}

void DebugManager::handleTraceInAdd(bool)
{
    addAtMenuLine(ModeTraceIn);
}

void DebugManager::handleTraceOutAdd(bool)
{
    addAtMenuLine(ModeTraceOut);
}

void DebugManager::handleBreakDelete(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->removeBreakpoint(pBreakpoint);
}

void DebugManager::handleBreakDisable(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->setBreakpointEnabled(pBreakpoint, false);
}

void DebugManager::handleBreakEnable(bool)
{
    flushCurrentCore();
    if (Morvanth::Debugger::Breakpoint* pBreakpoint = listedBreakpoint(sender()))
        m_pBreakpoints->setBreakpointEnabled(pBreakpoint, true);
}

void DebugManager::handleEditorWatch(bool) {}

// The question's loop may close the editor: the widget is held by a guard.
void DebugManager::addBreakpointFromEditor(int in_nMode, TextEditor::TextEditorWidget* in_pWidget, int in_nLine)
{
    if (m_cDelayEventUpdateMarks.isActive())
        m_cDelayEventUpdateMarks.trigger(true);
    if (shownDisassemblerView()) {
        std::string cCore;
        quint64 nValue = 0;
        if (!m_pServices || !m_pDisassemblerAgent->addressAtLine(in_nLine - 1, &cCore, &nValue))
            return;
        const std::string cViewCore = m_pDisassemblerAgent->currentCore();
        const void* pAddress = m_pServices->createProgramAddress(cCore, nValue);
        if (!pAddress)
            return;
        setAddressBreakpoint(in_nMode, cViewCore, pAddress);
        m_pServices->freeAddress(cViewCore, &pAddress);
        return;
    }
    if (!in_pWidget || !in_pWidget->textDocument())
        return;
    QPointer<TextEditor::TextEditorWidget> pWidget(in_pWidget);
    const QString cFile = in_pWidget->textDocument()->filePath().toString();
    using Kind = Morvanth::Debugger::Breakpoint::Kind;
    if (!m_pBreakpoints->findSourceBreakpoint(cFile, in_nLine, Kind::Source, 0) && !askForUnrelatedFile(cFile))
        return;
    const int nLine = setSourceBreakpoint(in_nMode, cFile, in_nLine);
    if (pWidget)
        pWidget->gotoLine(nLine, 0, false, false);
}

// True when a symbol file maps the file, an open project lists it, or the user adds the breakpoint anyway.
bool DebugManager::askForUnrelatedFile(const QString& in_cFile)
{
    Morvanth::Debugger::SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    if (pSymbols && pSymbols->isMappedPath(in_cFile.toStdString()))
        return true;
    const Utils::FileName cFile = Utils::FileName::fromString(in_cFile);
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (pProject->files(ProjectExplorer::Project::SourceFiles).contains(cFile))
            return true;
    QMessageBox cBox(QMessageBox::Critical, tr("Add Breakpoint"),
                     tr("The file you're using isn't associated with a project, are you sure you're adding a "
                        "breakpoint to the correct one?"),
                     QMessageBox::Yes | QMessageBox::No, m_pDebugMainWindow,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    return cBox.exec() == QMessageBox::Yes;
}

bool DebugManager::applyToBreakpoint(int in_nMode, Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    using State = Morvanth::Debugger::Breakpoint::State;
    if (!in_pBreakpoint)
        return false;
    const int nState = in_pBreakpoint->state();
    switch (in_nMode) {
    case ModeBreakpoint:
    case ModeTraceIn:
    case ModeTraceOut:
        if (nState == State::Pending || nState == State::Enabled || nState == State::Error)
            m_pBreakpoints->removeBreakpoint(in_pBreakpoint);
        else
            m_pBreakpoints->setBreakpointEnabled(in_pBreakpoint, true);
        break;
    case ModeDisabled:
        if (nState == State::Disabled)
            m_pBreakpoints->removeBreakpoint(in_pBreakpoint);
        else
            m_pBreakpoints->setBreakpointEnabled(in_pBreakpoint, false);
        break;
    default:
        break;
    }
    return true;
}

void DebugManager::setAddressBreakpoint(int in_nMode, const std::string& in_cCore, const void* in_pAddress)
{
    using Morvanth::Debugger::Breakpoint;
    if (!m_pServices)
        return;
    const int nType = resourceTypeOf(in_nMode);
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    const bool bValue = m_pServices->getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace);
    bool bCreate = true;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut) {
        Breakpoint* pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Address, nType);
        if (!pExisting)
            pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Source, nType);
        if (auto* pAddress = qobject_cast<Morvanth::Debugger::AddressBreakpoint*>(pExisting);
            pAddress && bValue && pAddress->address() == nValue)
            bCreate = false;
        applyToBreakpoint(in_nMode, pExisting);
    }
    Breakpoint* pFound = bValue ? m_pBreakpoints->findAddressBreakpoint(in_cCore, nValue, Breakpoint::Kind::Address, nType)
                                : nullptr;
    if (!pFound) {
        if (Breakpoint* pShown = m_pDisassemblerAgent->findBreakpoint(in_cCore, nValue, Breakpoint::Kind::Address, nType)) {
            const int nState = pShown->state();
            m_pBreakpoints->setBreakpointEnabled(pShown, nState == Breakpoint::State::Disabled
                                                             || nState == Breakpoint::State::Pending
                                                             || nState == Breakpoint::State::Partial);
            return;
        }
    }
    if (!bCreate || applyToBreakpoint(in_nMode, pFound))
        return;
    std::unique_ptr<Morvanth::Debugger::AddressBreakpoint> pNew;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut)
        pNew = std::make_unique<Morvanth::Debugger::AddressTracepoint>(in_nMode == ModeTraceIn, in_cCore, &m_cIcons);
    else
        pNew = std::make_unique<Morvanth::Debugger::AddressBreakpoint>(in_cCore, &m_cIcons);
    pNew->setAddressPadding(m_pServices->addressPadding(in_cCore, true));
    if (bValue)
        pNew->setAddress(nValue);
    if (in_nMode == ModeDisabled)
        pNew->setState(Breakpoint::State::Disabled);
    m_pBreakpoints->addBreakpoint(pNew.get(), true);
}

int DebugManager::setSourceBreakpoint(int in_nMode, const QString& in_cFile, int in_nLine)
{
    using Morvanth::Debugger::Breakpoint;
    const std::string cFile = in_cFile.toStdString();
    auto* pEngine = engine();
    int nResult = pEngine ? pEngine->findSourceLine(m_cCurrentCore, cFile, in_nLine) : -1;
    if (nResult == -1) {
        nResult = in_nLine;
        for (const QString& cCore : qAsConst(m_cCoreList)) {
            const std::string cName = cCore.toStdString();
            const int nLine = cName == m_cCurrentCore || !pEngine ? -1 : pEngine->findSourceLine(cName, cFile, in_nLine);
            if (nLine != -1) {
                nResult = nLine;
                break;
            }
        }
    }
    const int nType = resourceTypeOf(in_nMode);
    bool bCreate = true;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut) {
        Breakpoint* pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Source, nType);
        if (!pExisting)
            pExisting = m_pBreakpoints->findByKind(Breakpoint::Kind::Address, nType);
        if (auto* pSource = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pExisting);
            pSource && pSource->lineNumber(false) == nResult
            && pSource->fileIdentity() == Morvanth::Debugger::SourceBreakpoint::fileIdentity(cFile))
            bCreate = false;
        applyToBreakpoint(in_nMode, pExisting);
    }
    if (!bCreate)
        return nResult;
    Breakpoint* pFound = m_pBreakpoints->findSourceBreakpoint(in_cFile, nResult, Breakpoint::Kind::Source, nType);
    if (!pFound)
        pFound = m_pSourceAgent->findBreakpointAt(in_cFile, in_nLine, Breakpoint::Kind::Source, nType);
    if (applyToBreakpoint(in_nMode, pFound))
        return nResult;
    std::unique_ptr<Morvanth::Debugger::SourceBreakpoint> pNew;
    if (in_nMode == ModeTraceIn || in_nMode == ModeTraceOut)
        pNew = std::make_unique<Morvanth::Debugger::SourceTracepoint>(in_nMode == ModeTraceIn, &m_cIcons,
                                                                      &managerLineText);
    else
        pNew = std::make_unique<Morvanth::Debugger::SourceBreakpoint>(&m_cIcons, &managerLineText);
    pNew->setLocation(cFile, in_nLine);
    if (in_nMode == ModeDisabled)
        pNew->setState(Breakpoint::State::Disabled);
    m_pBreakpoints->addBreakpoint(pNew.get(), true);
    return nResult;
}

std::string DebugManager::breakpointLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint, bool in_bGotoLine)
{
    const QString cFile = QString::fromStdString(in_pBreakpoint->fileName());
    if (!QFileInfo(cFile).isFile())
        return std::string();
    // Without an editor for the file the text comes from the disk: opening one would only report an error.
    if (!canOpenInEditor(cFile))
        return BreakpointHandler::sourceLineText(in_pBreakpoint);
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(
        Core::EditorManager::openEditor(cFile, Core::Id(), Core::EditorManager::DoNotMakeVisible));
    if (!pEditor || !pEditor->textDocument())
        return std::string();
    const int nLine = in_pBreakpoint->lineNumber(false);
    if (in_bGotoLine && in_pBreakpoint->state() != Morvanth::Debugger::Breakpoint::State::Disabled
        && pEditor->currentLine() <= 1)
        pEditor->gotoLine(nLine);
    const QTextBlock cBlock = pEditor->textDocument()->document()->findBlockByNumber(nLine - 1);
    return cBlock.isValid() ? cBlock.text().trimmed().toStdString() : std::string();
}

// Editor hooks.

void DebugManager::onEditorOpened(Core::IEditor* in_pEditor)
{
    TextEditor::TextEditorWidget* pWidget = editorTextWidget(in_pEditor);
    if (!pWidget)
        return;
    using TextEditor::TextEditorWidget;
    connect(pWidget, &TextEditorWidget::markRequested, this, &DebugManager::onRequestMark, Qt::UniqueConnection);
    connect(pWidget, &TextEditorWidget::markContextMenuRequested, this, &DebugManager::onRequestContextMenu,
            Qt::UniqueConnection);
    pWidget->setRequestMarkEnabled(true);
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
    if (!pEditor)
        return;
    connect(pWidget, &TextEditorWidget::tooltipOverrideRequested, this, &DebugManager::onTooltipOverrideRequested,
            Qt::UniqueConnection);
    connect(pWidget, &TextEditorWidget::tooltipRequested, this, &DebugManager::onTooltipRequested,
            Qt::UniqueConnection);
    connect(pEditor, &TextEditor::BaseTextEditor::contextHelpIdRequested, this, &DebugManager::onContextHelpIdRequested,
            Qt::UniqueConnection);
    Core::IDocument* pDocument = pEditor->document();
    connect(pDocument, &Core::IDocument::changed, this, [this, pDocument] { onDocumentChanged(pDocument); });
    m_cCheckedFiles.removeOne(pDocument->filePath().toString());
}

void DebugManager::onRequestMark(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber,
                                 TextEditor::TextMarkRequestKind in_eKind)
{
    if (in_eKind == TextEditor::BreakpointRequest)
        addBreakpointFromEditor(ModeBreakpoint, in_pWidget, in_nLineNumber);
}

// The menu's actions are the manager's own: what they carry is cleared once the menu is gone, so that a
// later trigger (a shortcut) finds no breakpoint.
void DebugManager::addMarginAction(QMenu* in_pMenu, DebugActions::Action in_eAction, const char* in_pProperty,
                                   const QVariant& in_cValue)
{
    QAction* pAction = action(in_eAction);
    if (!pAction)
        return;
    pAction->setProperty(in_pProperty, in_cValue);
    in_pMenu->addAction(pAction);
    const QPointer<QAction> pGuard(pAction);
    connect(in_pMenu, &QObject::destroyed, pAction, [pGuard, in_pProperty] {
        if (pGuard)
            pGuard->setProperty(in_pProperty, QVariant());
    });
}

void DebugManager::onRequestContextMenu(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber, QMenu* in_pMenu)
{
    using Morvanth::Debugger::Breakpoint;
    Breakpoint* cFound[3] = {nullptr, nullptr, nullptr};
    const int cTypes[3] = {Breakpoint::ResourceType::Program, Breakpoint::ResourceType::TraceStart,
                           Breakpoint::ResourceType::TraceEnd};
    if (shownDisassemblerView()) {
        std::string cCore;
        quint64 nValue = 0;
        if (m_pDisassemblerAgent->addressAtLine(in_nLineNumber - 1, &cCore, &nValue))
            for (int i = 0; i < 3; ++i)
                cFound[i] = m_pBreakpoints->findAddressBreakpoint(cCore, nValue, Breakpoint::Kind::Address, cTypes[i]);
    } else if (in_pWidget && in_pWidget->textDocument()) {
        const QString cFile = in_pWidget->textDocument()->filePath().toString();
        for (int i = 0; i < 3; ++i)
            cFound[i] = m_pBreakpoints->findSourceBreakpoint(cFile, in_nLineNumber, Breakpoint::Kind::Source, cTypes[i]);
    }
    const auto key = [](Breakpoint* in_pBreakpoint) { return QVariant(qulonglong(quintptr(in_pBreakpoint))); };
    if (Breakpoint* pBreakpoint = cFound[0]) {
        const bool bDisabled = pBreakpoint->state() == Breakpoint::State::Disabled;
        addMarginAction(in_pMenu, bDisabled ? DebugActions::BreakEnable : DebugActions::BreakDisable, "Breakpoint",
                        key(pBreakpoint));
        addMarginAction(in_pMenu, DebugActions::BreakDelete, "Breakpoint", key(pBreakpoint));
        if (QAction* pDelete = action(DebugActions::BreakDelete))
            pDelete->setText(QCoreApplication::translate("QObject", DebugActions::deleteBreakpointText())
                             + QLatin1Char('\t') + (bDisabled ? tr("Ctrl+F9") : tr("F9")));
    } else {
        addMarginAction(in_pMenu, DebugActions::BreakAdd, "LineNumber", in_nLineNumber);
        addMarginAction(in_pMenu, DebugActions::BreakAddDisabled, "LineNumber", in_nLineNumber);
    }
    if (cFound[1])
        addMarginAction(in_pMenu, DebugActions::TraceInDelete, "Breakpoint", key(cFound[1]));
    else
        addMarginAction(in_pMenu, DebugActions::TraceInAdd, "LineNumber", in_nLineNumber);
    if (cFound[2])
        addMarginAction(in_pMenu, DebugActions::TraceOutDelete, "Breakpoint", key(cFound[2]));
    else
        addMarginAction(in_pMenu, DebugActions::TraceOutAdd, "LineNumber", in_nLineNumber);
}

void DebugManager::onTooltipRequested(const QPoint& in_cGlobalPos, int in_nLine)
{
    auto* pWidget = qobject_cast<TextEditor::TextEditorWidget*>(sender());
    if (!pWidget || !pWidget->textDocument())
        return;
    const QString cFile = pWidget->textDocument()->filePath().toString();
    Morvanth::Debugger::Breakpoint* pBreakpoint =
        m_pBreakpoints->findSourceBreakpoint(cFile, in_nLine, Morvanth::Debugger::Breakpoint::Kind::Source, 0);
    if (pBreakpoint && pBreakpoint != m_pTooltipBreakpoint) {
        m_pTooltipBreakpoint = pBreakpoint;
        Utils::ToolTip::show(in_cGlobalPos, pBreakpoint->toString(), m_pDebugMainWindow);
    } else if (!pBreakpoint && m_pTooltipBreakpoint) {
        m_pTooltipBreakpoint = nullptr;
        Utils::ToolTip::hide();
    }
    if (auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor()))
        onContextHelpIdRequested(pEditor, in_nLine);
}

void DebugManager::onTooltipOverrideRequested(TextEditor::TextEditorWidget* in_pWidget, const QPoint& in_cGlobalPos,
                                              int in_nPosition, bool* inout_pHandled)
{
    if (!m_pServices || !m_pServices->isCoreActive(m_cCurrentCore) || m_pServices->isCoreRunning(m_cCurrentCore)) {
        if (in_pWidget)
            in_pWidget->unsetCursor();
        return;
    }
    bool bAddressOf = false;
    const Morvanth::Debugger::VariableList cVariables =
        m_pSourceAgent->variablesAtPosition(in_pWidget, in_nPosition, &bAddressOf);
    if (!cVariables.isEmpty() && inout_pHandled)
        *inout_pHandled = showVariableTooltip(cVariables.constLast(), bAddressOf, in_cGlobalPos);
}

namespace {

// The variables as a tree reads, each below its nearest listed ancestor and after that ancestor's earlier
// children; the list comes in the order the members were found, so a member expanded later would otherwise
// follow its parent's later siblings.
Morvanth::Debugger::VariableList treeOrder(const Morvanth::Debugger::VariableList& in_cIds)
{
    const int nCount = in_cIds.size();
    QVector<int> cParents(nCount, -1);
    for (int i = 0; i < nCount; ++i)
        for (int j = 0; j < nCount; ++j)
            if (in_cIds.at(i).path.startsWith(in_cIds.at(j).path + QLatin1Char('/'))
                && (cParents[i] < 0 || in_cIds.at(j).path.size() > in_cIds.at(cParents[i]).path.size()))
                cParents[i] = j;
    Morvanth::Debugger::VariableList cOrdered;
    std::function<void(int)> add = [&](int in_nParent) {
        for (int i = 0; i < nCount; ++i)
            if (cParents[i] == in_nParent) {
                cOrdered << in_cIds.at(i);
                add(i);
            }
    };
    add(-1);
    return cOrdered;
}

} // namespace

bool DebugManager::showVariableTooltip(const Morvanth::Debugger::VariableId& in_cVariable, bool in_bAddressOf,
                                       const QPoint& in_cGlobalPos)
{
    using Morvanth::Debugger::VariableId;
    Morvanth::Debugger::VariableManager* pVariables = m_pServices ? m_pServices->variableManager() : nullptr;
    if ((in_cVariable.coreName.isEmpty() && in_cVariable.path.isEmpty()) || !pVariables
        || !m_pServices->isDeviceConnected())
        return false;
    Morvanth::Debugger::VariableList cIds{in_cVariable};
    QStringList cPaths;
    pVariables->descendantPaths(in_cVariable, cPaths);
    Morvanth::Debugger::VariableList cDescendants;
    for (const QString& cPath : qAsConst(cPaths))
        cDescendants << VariableId(in_cVariable.coreName, cPath);
    pVariables->refreshValues(cDescendants);
    cIds << cDescendants;
    const Morvanth::Debugger::VariableList cAll = cIds;
    for (const VariableId& cArray : cAll) {
        if (!pVariables->isArray(cArray))
            continue;
        const QString cElements = cArray.path + QLatin1Char('/') + QLatin1Char('[');
        cIds.erase(std::remove_if(cIds.begin(), cIds.end(),
                                  [&](const VariableId& in_cId) { return in_cId.path.startsWith(cElements); }),
                   cIds.end());
    }
    cIds = treeOrder(cIds);
    QMap<VariableId, QString> cLabels;
    indentVariableNames(cIds, cLabels);
    QStringList cLines;
    for (int i = 0; i < cIds.size(); ++i) {
        bool bShown = true;
        const QString cLine = i == 0 && in_bAddressOf ? addressLine(cIds.at(i), cLabels.value(cIds.at(i)), &bShown)
                                                      : valueLine(cIds.at(i), cLabels.value(cIds.at(i)));
        if (bShown)
            cLines << cLine;
    }
    Utils::ToolTip::show(in_cGlobalPos, cLines.join(QLatin1Char('\n')), m_pDebugMainWindow);
    return true;
}

namespace {

QString withValue(const QString& in_cLabel, const QString& in_cValue)
{
    const QString cName = Morvanth::Helper::variablePathToName(in_cLabel, 0);
    return in_cValue.isEmpty() ? cName : cName + DebugManager::tr(" = %1").arg(in_cValue.trimmed());
}

} // namespace

QString DebugManager::valueLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel)
{
    const Morvanth::Debugger::VariableRecord* pRecord = m_pServices->variableManager()->findRecord(in_cId);
    return withValue(in_cLabel, pRecord ? pRecord->valueText : QString());
}

// "&0x..." padded to the core's address width, or "<no address>"; no line without the current core's table.
QString DebugManager::addressLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel,
                                  bool* out_pShown)
{
    Morvanth::Debugger::VariableManager* pVariables = m_pServices->variableManager();
    const void* pAddress = pVariables->address(in_cId);
    const std::string cCore = in_cId.coreName.toStdString();
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    const bool bValue = pAddress && m_pServices->getAddressValue(cCore, pAddress, &nValue, &nSpace);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QString cText = tr("<no address>");
    *out_pShown = m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle);
    if (*out_pShown && bValue) {
        uint32_t nProgram = uint32_t(-1);
        pApi->cd_get_program_address_space_index(pHandle, &nProgram);
        const int nPadding = m_pServices->addressPadding(cCore, nSpace == nProgram);
        cText = tr("&0x%1").arg(nValue, nPadding, 16, QLatin1Char('0'));
    }
    if (pAddress)
        pVariables->freeAddress(in_cId.coreName, &pAddress);
    return withValue(in_cLabel, cText);
}

namespace {

struct NameNode
{
    Morvanth::Debugger::VariableId id;
    std::vector<NameNode> children;
};

bool insertName(NameNode& io_cNode, const Morvanth::Debugger::VariableId& in_cVariable, const QString& in_cName,
                int& io_nDepth, QMap<Morvanth::Debugger::VariableId, QString>& out_cLabels)
{
    if (io_cNode.id.isEmpty()) {
        out_cLabels[in_cVariable] = in_cName;
        io_cNode.id = in_cVariable;
        return true;
    }
    if (io_cNode.id.path == in_cVariable.path)
        return true;
    const QString cPrefix = io_cNode.id.path + QLatin1Char('/');
    if (!in_cVariable.path.startsWith(cPrefix))
        return false;
    ++io_nDepth;
    const QString cLabel = QString(3 * io_nDepth, QLatin1Char(' ')) + in_cVariable.path.mid(cPrefix.size());
    bool bTaken = false;
    for (NameNode& cChild : io_cNode.children)
        if ((bTaken = insertName(cChild, in_cVariable, cLabel, io_nDepth, out_cLabels)))
            break;
    if (!bTaken) {
        out_cLabels[in_cVariable] = cLabel;
        io_cNode.children.push_back(NameNode{in_cVariable, {}});
    }
    --io_nDepth;
    return true;
}

} // namespace

void DebugManager::indentVariableNames(const Morvanth::Debugger::VariableList& in_cVariables,
                                       QMap<Morvanth::Debugger::VariableId, QString>& out_cLabels)
{
    const int nPrefix = in_cVariables.isEmpty()
                            ? 0
                            : Morvanth::Debugger::VariableManager::rootPrefixLength(in_cVariables.constFirst().path);
    NameNode cRoot;
    for (const Morvanth::Debugger::VariableId& cVariable : in_cVariables) {
        int nDepth = 0;
        insertName(cRoot, cVariable, cVariable.path.mid(nPrefix), nDepth, out_cLabels);
    }
}

void DebugManager::onContextHelpIdRequested(TextEditor::BaseTextEditor* in_pEditor, int in_nPosition)
{
    setContextHelpAt(in_pEditor, in_pEditor ? in_pEditor->editorWidget() : nullptr, in_nPosition);
}

void DebugManager::setContextHelpAt(Core::IContext* in_pContext, QPlainTextEdit* in_pWidget, int in_nPosition)
{
    QPlainTextEdit* pWidget = in_pContext ? in_pWidget : nullptr;
    if (!pWidget)
        return;
    QString cWord = pWidget->textCursor().selectedText();
    if (cWord.isEmpty()) {
        const QTextDocument* pDocument = pWidget->document();
        int nStart = in_nPosition;
        while (nStart > 0 && pDocument->characterAt(nStart - 1).isLetterOrNumber())
            --nStart;
        int nEnd = in_nPosition;
        while (pDocument->characterAt(nEnd).isLetterOrNumber())
            ++nEnd;
        for (int i = nStart; i < nEnd; ++i)
            cWord.append(pDocument->characterAt(i));
    }
    const Plugin::PluginManager* pPlugin = Plugin::PluginManager::instance();
    const QString cNamespace = pPlugin ? pPlugin->helpNamespace() : QString();
    if (cWord.isEmpty() || cNamespace.isEmpty())
        return;
    const QList<QUrl> cLinks = Core::HelpManager::linksForKeyword(cWord);
    const QString cUrl = cLinks.isEmpty() ? tr("qthelp://%1/doc/index.html").arg(cNamespace)
                                          : cLinks.constFirst().toString();
    in_pContext->setContextHelp(Core::HelpItem(cUrl));
}

// ---- break on data

void DebugManager::handleBreakData(bool)
{
    flushCurrentCore();
    if (m_pDisassemblerAgent)
        m_pDisassemblerAgent->addDataBreakpoint(0);
}

// Views made on first need.

void DebugManager::ensureViews()
{
    if (m_pCoreManager || !m_pDebugMode || !m_pDebugEngine)
        return;
    createViews();
    m_pDebugMainWindow->updateViewsMenu();
    m_pDebugMainWindow->applyDefaultLayout();
    onKitChanged();
}

bool DebugManager::hasViews() const
{
    return m_pCoreManager != nullptr;
}

} // namespace Morvanth::Vrn::Debugger
