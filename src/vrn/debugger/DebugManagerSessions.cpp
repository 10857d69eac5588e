/*
 * Runs a debug session from start to end: builds the engine, connects it to a device with the
 * project's symbol files, tears the connection down and sets it up again after a loss. The start
 * commands go through runForDebugging, which ends the old session and hands the project to the
 * host; attaching and reconnecting call startSession directly. Stopping, restarting and
 * reconnecting share stopSession, which clears the per-core state, so whatever must survive is
 * copied before it. Dialogs and connects can run nested event loops, so m_pServices, the run
 * configuration and at times the manager itself are checked again afterwards.
 */
#include "vrn/debugger/DebugManager.h"
#include "vrn/build_deploy_run/OverwrittenCode.h"

#include "common/StringFunctions.h"
#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IOutputPane.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/dialogs/DeviceSelectDialog.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "device/DeviceControl.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <utility>

// Sessions: the engine, the symbol files, start, attach, stop, restart and reconnect.

namespace Morvanth::Vrn::Debugger {

namespace {

using Morvanth::Debugger::CoreServices;

using Morvanth::Device::CORE_DEBUG;

} // namespace

// Without a connected device this still applies the queued kit moves, redraws the marks and resets
// the actions; saving, disconnecting and clearing are left out. Callers can therefore use it to
// reach a known idle state without asking first whether a session exists.
void DebugManager::stopSession(bool in_bToEditMode)
{
    // Taken once, because the device is disconnected further down and the last step still has to
    // know whether there was a session to leave.
    const bool bConnected = m_pServices && m_pServices->isDeviceConnected();
    if (bConnected) {
        const std::unique_ptr<Settings> pSettings = followedSettings();
        m_pServices->setDeviceLost();
        // Copied before the disconnect, and used for both the write and the read back so that they
        // work on the same key.
        const std::string cDevice = m_pServices->deviceURI();
        // The settings are written by the concrete engine; when m_pServices is another
        // implementation of the interface, the cast gives null and the save is skipped.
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
        // From here on what the session showed is dropped: open disassembly, location marks and
        // the record of stopped, running and sleeping cores. reconnectSession depends on this
        // order and takes its copies before calling stopSession.
        m_pDisassemblerAgent->closeAll();
        m_pDisassemblerAgent->clearLocation();
        m_pSourceAgent->removeLocationMark();
        m_cCurrentCore.clear();
        m_cSessionCore.clear();
        m_cLocation.reset();
        m_cStopAddresses.clear();
        m_cRunningCores.clear();
        m_cSleepingCores.clear();
    }
    // The session wrote its list back on the way out: the kits that moved meanwhile are followed now.
    for (const auto& cMove : std::exchange(m_cKitMoves, {}))
        Projects::Project::moveKitSymbolFiles(cMove.first, cMove.second);
    // Done with or without a connection, since marks can be left in the editors either way.
    m_pDisassemblerAgent->updateMarks();
    m_pSourceAgent->updateBreakpointMarks();
    // Without the Debug mode the session actions were not swapped in, so there is nothing to swap
    // back.
    if (!m_pDebugMode)
        return;
    setSessionActions(false);
    onUpdateRunActions();
    // The mode changes only if a session really ended. A stop with no device connected leaves the
    // user in the mode they were in.
    if (in_bToEditMode && bConnected)
        Core::ModeManager::activateMode("Edit");
}

// The reason completes the sentence "was ended to ...", so callers pass a translated verb phrase.
// The message is written before the stop, while the device is still connected, and is left out
// when no session is ended.
void DebugManager::stopSessionToRun(const QString& in_cWhy)
{
    if (m_pServices && m_pServices->isDeviceConnected()) {
        const QString cProject = m_pStartupProject ? m_pStartupProject->displayName() : QString();
        Core::MessageManager::write(tr("The debug session of '%1' on %2 was ended to %3.")
                                        .arg(cProject, QString::fromStdString(m_pServices->deviceURI()), in_cWhy),
                                    Core::MessageManager::Flash);
    }
    stopSession(false);
}

// The order matters: the breakpoint handler exists before the engine that is given a pointer to
// it, and the engine's signals are connected before attachEngine makes it the one in use.
void DebugManager::createEngine()
{
    m_pBreakpoints = std::make_unique<BreakpointHandler>();
    m_pBreakpoints->setTextBuilder(&managerLineText);
    connectBreakpointRequests();
    // The engine receives plain pointers to the breakpoint handler and the icons. Both stay owned
    // by the manager and have to outlive the engine.
    m_pDebugEngine = std::make_unique<Morvanth::Debugger::DebugEngine>(
        nullptr, Config::Configurations::loadCompatibility(), m_pBreakpoints.get(), &m_cIcons);
    m_pDebugEngine->connectDeviceEvents();
    Morvanth::Debugger::VariableManager* pWatches = m_pDebugEngine->variableManager();
    connect(pWatches, &Morvanth::Debugger::VariableManager::watchAdded, this, &DebugManager::onListsChanged);
    connect(pWatches, &Morvanth::Debugger::VariableManager::watchRemoved, this, &DebugManager::onListsChanged);
    connect(pWatches, &Morvanth::Debugger::VariableManager::preferredFormatsChanged, this,
            &DebugManager::onListsChanged);
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::requestDeviceDisconnect, this,
            &DebugManager::onRequestDeviceDisconnect);
    // UniqueConnection keeps onKitChanged from running twice for one signal if the same pair is
    // connected again.
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::kitChanged, this, &DebugManager::onKitChanged,
            Qt::UniqueConnection);
    connect(m_pDebugEngine->symbolManager(), &Morvanth::Debugger::SymbolManager::symbolsChanged, this,
            &DebugManager::onSymbolsChanged);
    attachEngine(m_pDebugEngine.get());
    if (ProjectExplorer::BuildManager* pBuilds = ProjectExplorer::BuildManager::instance())
    {
        // The sender is the host's build manager and not the engine, so these two connections do
        // not end with deleteEngine.
        connect(pBuilds, &ProjectExplorer::BuildManager::buildQueueFinished, this, &DebugManager::onBuildQueueFinished);
        connect(pBuilds, &ProjectExplorer::BuildManager::tasksCleared, this, &DebugManager::onTasksCleared);
    }
}

// The engine goes before the breakpoint list it works on.
void DebugManager::deleteEngine()
{
    // Detached first, so that m_pServices is not left pointing at a destroyed engine. If other
    // services are attached at the moment, they stay.
    if (m_pServices == m_pDebugEngine.get())
        attachEngine(nullptr);
    m_pDebugEngine.reset();
    m_pBreakpoints.reset();
}

Morvanth::Debugger::DebugEngine* DebugManager::debugEngine() const
{
    return m_pDebugEngine.get();
}

// Returns true only when the device is connected and the engine still exists afterwards. The Debug
// mode is activated even if the connect fails, so a caller that wants another mode then has to
// switch itself, as reconnectSession does.
bool DebugManager::startSession(const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                                const Morvanth::Debugger::ELFlist& in_cSymbolFiles, unsigned int in_nOptions,
                                bool in_bAttach)
{
    if (!m_pServices)
        return false;
    // The start announced by runForDebugging has arrived. With the name empty, noteDeployFailure
    // no longer records failures for it.
    m_cDebugStart.clear();
    ensureViews();
    // The flag is lowered as the pane is shown, so earlier errors come to the front once and not
    // at each following session.
    if (m_bKitErrorsPending) {
        m_bKitErrorsPending = false;
        Core::MessageManager::showOutputPane(Core::MessageManager::Flash);
    }
    m_pDisassemblerAgent->closeAll();
    // Stays empty when there is no project of this plugin, no target or no named build
    // configuration; the connect then gets no debug core.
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
    // Buttons, device lock and core manager change only after a successful connect, so a failed
    // one leaves the start commands as they were.
    setSessionActions(true);
    updateDeviceLock(in_cKitURI, false);
    if (m_pCoreManager)
        m_pCoreManager->setConnected(true);
    checkSymbolsOutOfSync();
    return true;
}

// Collects the files of the active build configurations in the host's project order for the
// startup project. A file listed by two projects is taken once, at its first place; without a
// startup project the list is empty.
Morvanth::Debugger::ELFlist DebugManager::buildSymbolFiles()
{
    Morvanth::Debugger::ELFlist cFiles;
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return cFiles;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup)) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        auto* pBuild = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
        // A project without an active target, or with a build configuration of another type, adds
        // nothing and does not end the search.
        if (!pBuild)
            continue;
        // A file whose code a later deploy wrote over no longer describes its core.
        for (const Morvanth::Debugger::ELF& cFile : pBuild->symbolFiles())
            if (!cFiles.contains(cFile) && !OverwrittenCode::isOverwritten(cFile))
                cFiles.append(cFile);
    }
    return cFiles;
}

// The counterpart of buildSymbolFiles. The whole list goes to the startup project's build
// configuration and the others are emptied: with startup project A depending on B, A holds the
// files of both and B holds none.
void DebugManager::setBuildSymbolFiles(const Morvanth::Debugger::ELFlist& in_cFiles)
{
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return;
    auto buildOf = [](ProjectExplorer::Project* in_pProject) -> BuildConfiguration* {
        ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
        return pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
    };
    // Cleared in all projects of the order before adding. A file left in a dependency would
    // otherwise reappear in buildSymbolFiles after the user had removed it.
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup))
        if (BuildConfiguration* pBuild = buildOf(pProject))
            pBuild->clearSymbolFiles();
    if (BuildConfiguration* pBuild = buildOf(pStartup))
        for (const Morvanth::Debugger::ELF& cFile : in_cFiles)
            pBuild->addSymbolFile(cFile.core, cFile.file);
}

// Opens a store just for this read. A caller that has just written to a store uses the other
// overload with that same store.
Morvanth::Debugger::ELFlist DebugManager::sessionSymbolFiles(const std::string& in_cDeviceURI)
{
    const std::unique_ptr<Settings> pSettings = followedSettings();
    return sessionSymbolFiles(pSettings.get(), in_cDeviceURI);
}

Morvanth::Debugger::ELFlist DebugManager::sessionSymbolFiles(Settings* in_pSettings, const std::string& in_cDeviceURI)
{
    // No engine, no followed project or a store that did not open all give an empty list, which
    // callers can't tell from a list saved empty.
    if (!m_pDebugEngine || !in_pSettings || !in_pSettings->isOpen())
        return {};
    // An empty URI reads the entry "*", the one that setSessionSymbolFiles and saveSessionSettings
    // write beside the device's own.
    return m_pDebugEngine->loadSettings(in_pSettings, in_cDeviceURI.empty() ? std::string("*") : in_cDeviceURI);
}

// Changes the engine's list first and then stores what the engine holds, so the saved entries
// match the session. Without a startup project the engine still takes the list, but nothing is
// saved.
void DebugManager::setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles)
{
    if (!m_pDebugEngine)
        return;
    Morvanth::Debugger::SymbolManager* pSymbols = m_pDebugEngine->symbolManager();
    // The loop runs over what setCores returns, not over the list passed in, so just those files
    // are added.
    for (const Morvanth::Debugger::ELF& cFile : pSymbols->setCores(in_cFiles))
        pSymbols->addSymbolFile(cFile.core, cFile.file);
    if (!m_pStartupProject)
        return;
    Settings cSettings(m_pStartupProject.data());
    // Written twice: under "*" for reading without a particular device, and under the device's own
    // URI.
    m_pDebugEngine->saveSettings(&cSettings, "*");
    m_pDebugEngine->saveSettings(&cSettings, in_cDeviceURI);
}

void DebugManager::moveSymbolFilesAfterSession(const QString& in_cOld, const QString& in_cNew)
{
    // Queued because a running session saves its own list as it ends and would write the old paths
    // back over an immediate move. stopSession empties the queue after that save, in the order the
    // moves were added.
    m_cKitMoves.emplace_back(in_cOld, in_cNew);
}

// Has the signature that the attach dialog expects of its check, and fills in the current
// workspace root on each call.
bool DebugManager::validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip)
{
    return validateSymbolFileForRoot(in_cFile, Projects::WorkspaceManager::instance()->workspaceRoot().toStdString(),
                                     out_cIcon, out_cToolTip);
}

// Icon and tooltip are set for either result, so the caller can show them without looking at the
// return value. The file itself is not opened; the verdict rests on its path alone.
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

// Null without a startup project or active target, or when the active run configuration is of
// another type. Look it up again after a dialog instead of keeping the pointer, since the project
// may have changed meanwhile.
RunConfiguration* DebugManager::startupRunConfiguration()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    return pTarget ? qobject_cast<RunConfiguration*>(pTarget->activeRunConfiguration()) : nullptr;
}

// Call this before the thread can finish. A finished signal sent before the connect would be
// missed, and the count would never return to zero.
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
    // With two watched threads the first end takes the count from 2 to 1 and only refreshes the
    // configurations; the second takes it to 0, which also announces the file list and emits
    // tasksFinished.
    if (m_nTasks == 0) {
        if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject()))
            pProject->notifyFileListChanged();
        emit tasksFinished();
    }
    onBuildConfigurationChanged();
    onDeployConfigurationChanged();
}

// Each call opens a new store that the caller owns. The result is null without a startup project,
// so test it before use.
std::unique_ptr<Settings> DebugManager::followedSettings() const
{
    return m_pStartupProject ? std::make_unique<Settings>(m_pStartupProject.data()) : nullptr;
}

void DebugManager::setCommandsEnabled(std::initializer_list<const char*> in_cIds, bool in_bEnabled)
{
    // Ids without a registered action are skipped, so a list may name commands that do not exist
    // yet.
    for (const char* pId : in_cIds)
        if (QAction* pAction = commandAction(pId))
            pAction->setEnabled(in_bEnabled);
}

// Modal: the call returns when the user closes the box, and other events are handled meanwhile.
void DebugManager::showStartBox(const QString& in_cText)
{
    QMessageBox cBox(QMessageBox::Critical, tr("Tarnwick Avt"), in_cText, QMessageBox::Ok, m_pDebugMainWindow,
                     Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    cBox.exec();
}

// Two conditions in turn, each with its own message: a usable kit, then an unlocked device. False
// means the user has already been told why, so callers just return.
bool DebugManager::startChecked(bool in_bLockedOnlyWhenLockable)
{
    const std::string cKit = m_pServices ? m_pServices->kitURI() : std::string();
    const Config::Configurations::Kit* pKit = cKit.empty() ? nullptr : Config::Configurations::instance()->findKit(cKit);
    // A kit that is not set, not found or flagged as not AMD64 is refused with the same message.
    if (!pKit || (pKit->info.flags & DK_FLAG_NOT_AMD64)) {
        showStartBox(tr("Debugging is not possible at this time because no suitable platform is installed.\n\nTo "
                        "debug this project, install/select a compatible %1 SDK.")
                         .arg(QStringLiteral("64 bit")));
        return false;
    }
    bool bLockable = false;
    const bool bLocked = isDeviceLocked(&bLockable);
    // A locked device that is lockable is refused for both callers. If it is locked but not
    // lockable, a start with deploy (argument false) is refused and one without deploy (argument
    // true) goes on.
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
// starts the session; the current project is run without its dependencies. A build that runs already is not
// taken for this start's: the start is refused with the reason.
void DebugManager::runForDebugging(bool in_bCurrent, bool in_bSkipDeploy)
{
    ProjectExplorer::Project* pProject = in_bCurrent ? ProjectExplorer::ProjectTree::currentProject()
                                                     : ProjectExplorer::SessionManager::startupProject();
    if (!pProject)
        return;
    // Tested before the session is stopped, so a refused start leaves a running session alone.
    if (ProjectExplorer::BuildManager::isBuilding()) {
        Core::MessageManager::write(tr("Start Debugging of '%1' did not start: a build is running. Start it again when "
                                       "the build has ended, or end the build with Build > Cancel Build first.")
                                        .arg(pProject->displayName()),
                                    Core::MessageManager::Flash);
        return;
    }
    const QString cName = pProject->displayName();
    switchToCancelBuild();
    // The end-of-build handler is called by hand to take back the switch to Cancel Build made just
    // above.
    if (in_bSkipDeploy)
        onBuildQueueFinished(true);
    // The name marks a start that waits for its deploy. It stays empty when the deploy is skipped,
    // which turns off both noteDeployFailure and the fallback at the end of this method.
    m_cDebugStart = in_bSkipDeploy ? QString() : cName;
    // Emptied for each start, since noteDeployFailure keeps an existing text and would hold on to
    // the reason of the previous attempt.
    m_cDeployFailure.clear();
    // Stopping the session may have run a nested loop: the project is looked up again.
    pProject = in_bCurrent ? ProjectExplorer::ProjectTree::currentProject()
                           : ProjectExplorer::SessionManager::startupProject();
    if (pProject)
        ProjectExplorer::ProjectExplorerPlugin::runProject(pProject, ProjectExplorer::Constants::DEBUG_RUN_MODE,
                                                           in_bSkipDeploy, in_bCurrent);
    // Nothing was queued (the question about unsaved files cancelled, a file not saved, the project gone): the
    // start command comes back.
    if (!m_cDebugStart.isEmpty() && !ProjectExplorer::BuildManager::isBuilding()) {
        // Cleared before the handler runs, so that the handler finds no start pending.
        m_cDebugStart.clear();
        onBuildQueueFinished(true);
    }
}

// Keeps the first failure of a pending start. If two deploys fail, the reason of the second is
// dropped; with no start pending nothing is recorded.
void DebugManager::noteDeployFailure(const QString& in_cProject, const QString& in_cDevice, const QString& in_cReason)
{
    if (!m_cDebugStart.isEmpty() && m_cDeployFailure.isEmpty())
        m_cDeployFailure = tr("the deploy of '%1' onto %2 failed: %3").arg(in_cProject, in_cDevice, in_cReason);
}

void DebugManager::switchToCancelBuild()
{
    // Has to come first: in the Debug mode stopSession puts Start back in the place of Stop, and
    // the swaps below then replace Start with Cancel Build.
    stopSession(false);
    Core::ModeManager::swapAction(commandAction("Debugger.Start.Active"), commandAction("ProjectExplorer.CancelBuild"));
    swapToolBarAction(DebugActions::StartCurrent, DebugActions::CancelBuild);
}

// The window goes with the Debug mode.
void DebugManager::swapToolBarAction(DebugActions::Action in_eOld, DebugActions::Action in_eReplacement)
{
    if (m_pDebugMode)
        m_pDebugMainWindow->replaceToolBarAction(m_pActions[in_eOld], m_pActions[in_eReplacement]);
}

// The two directions are not mirror images. Connecting disables Attach and the four start actions,
// while disconnecting enables only Attach here; stopSession calls onUpdateRunActions right
// afterwards for the rest.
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
    // The device menu can be used only while no session runs. Both the container and its menu may
    // be missing.
    if (Core::ActionContainer* pDevice = Core::ActionManager::actionContainer("Debugger.Device"))
        if (pDevice->menu())
            pDevice->menu()->setEnabled(!in_bConnected);
    if (!in_bConnected) {
        Core::ModeManager::swapAction(pStop, pStart);
        swapToolBarAction(DebugActions::Stop, DebugActions::StartCurrent);
    }
}

// Attaches to a running device without building or deploying. The choices in the dialog become the
// symbol list, the option bits and the arguments of startSession.
void DebugManager::handleAttach(bool)
{
    // Both keys must be held. With Ctrl alone the masked value is Ctrl, which differs from
    // Ctrl|Shift, so the extra options stay hidden.
    const bool bShowOptions = (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                              == (Qt::ControlModifier | Qt::ShiftModifier);
    Morvanth::Debugger::DeviceSelectDialog cDialog(m_pDebugMainWindow, DK_HANDLE(-1), false, bShowOptions);
    cDialog.setWindowTitle(tr("Attach Debugger..."));
    // With a project open the dialog starts from the session's kit and device; otherwise from the
    // values that an earlier accepted dialog wrote with writeSettings below.
    if (ProjectExplorer::SessionManager::hasProjects() && m_pServices) {
        auto* pProject = qobject_cast<Projects::Project*>(m_pStartupProject.data());
        cDialog.setSession(m_pServices->kitURI(), m_pServices->deviceURI(), pProject ? projectFolder(pProject) : QString());
    } else {
        cDialog.readSettings(Core::ICore::settings(), false);
    }
    // The callback captures this, which is sound because the dialog is a local object and is gone
    // when the method returns.
    cDialog.setSymbolCallbacks([this](const std::string& in_cDevice, Morvanth::Debugger::SymbolSelectWidget::ESymbolSet in_nSet) {
                                   return symbolFilesForSet(in_cDevice, in_nSet);
                               },
                               &DebugManager::validateSymbolFile);
    cDialog.setDeviceUsers(&DebugManager::projectsUsingDevice);
    // Cancelling leaves the run configuration, the output panes and the stored dialog settings
    // untouched.
    if (cDialog.exec() != QDialog::Accepted)
        return;
    // The dialog ran a nested loop: the run configuration is looked up again.
    const Morvanth::Debugger::ELFlist cFiles = cDialog.symbolFiles();
    if (RunConfiguration* pRun = startupRunConfiguration())
        pRun->updateSymbols(cFiles, false);
    clearOutputPanes();
    cDialog.writeSettings(Core::ICore::settings());
    // The sleep choice is inverted, because the bit forbids deep sleep. Reset ticked and deep
    // sleep allowed gives just DC_OPTION_RESET_ON_ATTACH; neither of them gives just
    // DC_OPTION_DISABLE_DEEP_SLEEP.
    unsigned int nOptions = (cDialog.resetWhenAttaching() ? Device::DC_OPTION_RESET_ON_ATTACH : 0u)
                            | (cDialog.deepSleepAllowed() ? 0u : Device::DC_OPTION_DISABLE_DEEP_SLEEP);
    // The two handshake bits exclude each other; a mode other than 1 or 2 adds neither.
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
    // Panes are found by their displayed name, so these translations must equal the names the
    // panes show. A pane with a different name keeps its contents.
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
    // Flushing and saving come before the stop, which clears the current core and disconnects the
    // device.
    flushCurrentCore();
    saveWatchesAndBreakpoints();
    stopSession(true);
}

void DebugManager::saveWatchesAndBreakpoints()
{
    // The pending delayed save is cancelled and the flag lowered even if one of the checks below
    // then returns without writing.
    m_cListsSaveDelay.stop();
    m_bListsChanged = false;
    // The lists are saved only if they belong to the current startup project. After a change of
    // project they would otherwise be written into the settings of the wrong one.
    const bool bOwn = m_pListsProject && m_pListsProject == m_pStartupProject;
    ProjectExplorer::Target* pTarget = bOwn ? m_pStartupProject->activeTarget() : nullptr;
    // Testing the engine covers m_pBreakpoints as well: createEngine makes both and deleteEngine
    // drops both.
    if (!pTarget || !m_pDebugEngine)
        return;
    // Watches and breakpoints are kept per target, whereas the symbol files and session settings
    // use a store opened on the project.
    Settings cSettings(pTarget);
    if (!cSettings.isOpen())
        return;
    m_pDebugEngine->variableManager()->save(cSettings);
    m_pBreakpoints->setProjectFolder(projectFolder(m_pStartupProject.data()));
    m_pBreakpoints->save(&cSettings);
}

// Writes the live session under "*" and under its device, the two entries that sessionSymbolFiles
// can read. Does nothing without a connection.
void DebugManager::saveSessionSettings()
{
    auto* pEngine = engine();
    if (!pEngine || !pEngine->isDeviceConnected())
        return;
    const std::unique_ptr<Settings> pSettings = followedSettings();
    const std::string cDevice = pEngine->deviceURI();
    pEngine->saveSettings(pSettings.get(), "*");
    pEngine->saveSettings(pSettings.get(), cDevice);
}

// The project is dereferenced unchecked, so callers test it first. For "/work/app/app.pro" the
// result is "/work/app".
QString DebugManager::projectFolder(ProjectExplorer::Project* in_pProject)
{
    return QFileInfo(in_pProject->projectFilePath().toString()).absolutePath();
}

// A program older than its sources would run again as it was: the user chooses to build and start anew (as
// Start Debugging does), to restart the old program, or neither.
void DebugManager::handleRestart(bool)
{
    const QStringList cOlder = programsOlderThanSources();
    if (!cOlder.isEmpty()) {
        QMessageBox cBox(QMessageBox::Warning, tr("Restart Debugger"),
                         tr("The program on %1 is older than its sources:\n\n%2\n\nA restart runs that older "
                            "program. Build and deploy first, then start the debugger again?")
                             .arg(QString::fromStdString(m_pServices ? m_pServices->deviceURI() : std::string()),
                                  cOlder.join(QLatin1Char('\n'))),
                         QMessageBox::Cancel, m_pDebugMainWindow);
        QPushButton* pBuild = cBox.addButton(tr("Build First"), QMessageBox::AcceptRole);
        QPushButton* pRestart = cBox.addButton(tr("Restart Old Program"), QMessageBox::DestructiveRole);
        cBox.setDefaultButton(pBuild);
        cBox.exec();
        QAbstractButton* pClicked = cBox.clickedButton();
        if (pClicked == pBuild) {
            handleStartActive();
            return;
        }
        // Cancel, or closing the box, ends here. The connection is tested again because the device
        // may have gone while the box was open.
        if (pClicked != pRestart || !m_pServices || !m_pServices->isDeviceConnected())
            return;
    }
    // True keeps the reset option as the session was started with it, and leaves out the report
    // and resume steps that follow a loss.
    reconnectSession(true);
}

// Ends the session and starts it again with the same kit, device, options and symbol files, asking
// after each failure until it connects or the user gives up.
void DebugManager::reconnectSession(bool in_bKeepReset)
{
    if (!m_pServices)
        return;
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    // From here to the stop, all that the new session needs is copied into locals, because
    // stopSession clears the members and disconnects the engine.
    const std::string cKit = m_pServices->kitURI();
    const std::string cDevice = m_pServices->deviceURI();
    unsigned int nOptions = m_pServices->debuggingOptions();
    const bool bAttach = m_pServices->attachOption();
    Morvanth::Debugger::ELFlist cFiles;
    // The list comes from the engine and not from the settings, so files loaded during the session
    // but not saved are carried over. Empty slots are skipped.
    if (Morvanth::Debugger::SymbolManager* pSymbols = m_pServices->symbolManager())
        for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
            if (const Morvanth::Debugger::SymbolFile* pFile = pSymbols->symbolFile(i))
                cFiles.append({pFile->core, pFile->elfPath});
    // The session goes on with the core it showed (the loss may have left no current core).
    const QString cCore = m_cSessionCore;
    const std::map<std::string, uint64_t> cStops = m_cStopAddresses;
    const std::set<std::string> cRunning = m_cRunningCores;
    const std::set<std::string> cSleeping = m_cSleepingCores;
    // Raised before the stop and lowered after the last attempt, so the manager and the engine see
    // the whole stop and start, retries included, as one reconnect.
    m_bReconnecting = true;
    if (auto* pEngine = engine())
        pEngine->setReconnecting(true);
    stopSession(false);
    // After a loss only the reset bit is removed, so the programs can go on where they were;
    // handshake and sleep options stay as chosen.
    if (!in_bKeepReset)
        nOptions &= ~Device::DC_OPTION_RESET_ON_ATTACH;
    // Connecting and asking run nested loops in which the manager may be destroyed. From here the
    // pointer is tested before members are touched again.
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
    if (auto* pEngine = engine())
        pEngine->setReconnecting(false);
    onKitChanged();
    // startSession has already switched to the Debug mode, even for the failed attempt, so the way
    // back to Edit is taken here.
    if (!bConnected) {
        Core::ModeManager::activateMode("Edit");
        return;
    }
    // Restart resets on purpose; after a loss the session goes on as it was.
    if (!in_bKeepReset) {
        // The report must come before the resume: stoppedAt gives no address for a running core,
        // so a reset would go unnoticed once the cores run again.
        reportResetCores(cStops, cRunning, cSleeping);
        resumeCores(cRunning);
    }
    if (!cCore.isEmpty() && m_pDebugMainWindow)
        m_pDebugMainWindow->selectCore(cCore);
}

// Starts the cores that ran before the loss and are now halted. If cpu0 and cpu1 ran before and
// cpu1 still does, only cpu0 is started.
void DebugManager::resumeCores(const std::set<std::string>& in_cCores)
{
    for (const std::string& cCore : in_cCores) {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!m_pServices || !m_pServices->isCoreActive(cCore) || m_pServices->isCoreRunning(cCore)
            || !m_pServices->getCoreDebug(cCore, &pApi, &pHandle) || !pApi || !pHandle)
            continue;
        // A failed start is reported and the loop goes on, so one core does not keep the others
        // halted.
        if (pApi->cd_run(pHandle) != 0)
            m_pServices->reportError(pApi, "DebugManager::reconnectSession() - cd_run()", nullptr);
    }
}

// Compares where each core stands now with where it was before the loss, and writes a message for
// those that seem to have started over.
void DebugManager::reportResetCores(const std::map<std::string, uint64_t>& in_cStops,
                                    const std::set<std::string>& in_cRunning,
                                    const std::set<std::string>& in_cSleeping)
{
    // The cores looked at are those that were running or had a stop address. The sleeping set adds
    // none; it only chooses the wording.
    std::set<std::string> cCores = in_cRunning;
    for (const auto& cStop : in_cStops)
        cCores.insert(cStop.first);
    for (const std::string& cCore : cCores) {
        uint64_t nPc = 0;
        // A core that is running, or whose position can't be read, gets no message.
        if (!stoppedAt(cCore, &nPc))
            continue;
        // Both addresses are padded to the same width: with 8 digits, 0x1a0 is shown as
        // 0x000001a0.
        const int nDigits = m_pServices->addressPadding(cCore, true);
        const QString cStart = QStringLiteral("0x%1").arg(nPc, nDigits, 16, QLatin1Char('0'));
        // No stop address means the core was running or asleep, so finding it halted now counts as
        // a reset. With one, the addresses decide: stopped at 0x400 before and now gives no
        // message, while 0x400 before and 0x0 now gives one.
        const auto pStop = in_cStops.find(cCore);
        QString cText;
        if (pStop == in_cStops.end() && in_cSleeping.count(cCore))
            cText = tr("The reconnect reset the program of %1: it was sleeping and starts again at %2.")
                        .arg(QString::fromStdString(cCore), cStart);
        else if (pStop == in_cStops.end())
            cText = tr("The reconnect reset the program of %1: it was running and starts again at %2.")
                        .arg(QString::fromStdString(cCore), cStart);
        else if (pStop->second != nPc)
            cText = tr("The reconnect reset the program of %1: it had stopped at 0x%2 and starts again at %3.")
                        .arg(QString::fromStdString(cCore))
                        .arg(pStop->second, nDigits, 16, QLatin1Char('0'))
                        .arg(cStart);
        if (!cText.isEmpty())
            Core::MessageManager::write(cText, Core::MessageManager::Flash);
    }
}

// Gives the program counter of a halted core as a number. On false the output must not be used.
bool DebugManager::stoppedAt(const std::string& in_cCore, uint64_t* out_pPc)
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pPc = nullptr;
    // The order of the tests counts: the interface and handle must be there before
    // cd_get_program_location can be called, and a running core is turned away before it is asked
    // for a position.
    if (!m_pServices || !m_pServices->getCoreDebug(in_cCore, &pApi, &pHandle) || !pApi || !pHandle
        || m_pServices->isCoreRunning(in_cCore) || pApi->cd_get_program_location(pHandle, &pPc) != 0)
        return false;
    uint32_t nSpace = 0;
    const bool bRead = m_pServices->getAddressValue(in_cCore, pPc, out_pPc, &nSpace);
    // The driver allocated the address, so it is freed here whether or not the conversion worked,
    // and only after the conversion has read it.
    pApi->cd_free_logical_address(pPc);
    return bRead;
}

Morvanth::Debugger::ELFlist DebugManager::symbolFilesForSet(const std::string& in_cDeviceURI, int in_nSet)
{
    // The dialog's ESymbolSet arrives as a plain int, so these numbers must keep step with that
    // enum: 0 is the device's own list, 1 the list under "*", 2 the files of the builds. Other
    // values give an empty list.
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
    // If the device goes during a core check, the wait cursor may still be up, so it is taken down
    // here and does not depend on the check being turned on again.
    setWaitCursor(false);
    onUpdateRunActions();
    updateDeviceLock(std::string(), false);
}

// The engine turns checking off while it checks a new connection's cores: the wait cursor covers that.
void DebugManager::onSetCoreChecking(bool in_bSet)
{
    m_bCoreChecking = in_bSet;
    // Turning the checking on triggers the delayed check, which ends up in onDelayEventCheckCores;
    // turning it off only puts up the wait cursor.
    if (in_bSet)
        m_cDelayEventCheckCores.trigger(false);
    setWaitCursor(!in_bSet);
}

// At most one override cursor of the manager's own.
void DebugManager::setWaitCursor(bool in_bOn)
{
    // Qt stacks override cursors, so a second set would need a second restore. Ignoring a repeated
    // request keeps the manager at one push and one pop.
    if (in_bOn == m_bWaitCursor)
        return;
    m_bWaitCursor = in_bOn;
    if (in_bOn)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// Looks once per connection state for a device on which no core can be debugged, and then offers
// to reconnect.
void DebugManager::onDelayEventCheckCores(const Morvanth::Helper::DelayEvent&)
{
    if (m_bCoresChecked || !m_bCoreChecking || !m_pServices)
        return;
    const std::vector<CoreServices::CoreInfo> cCores = m_pServices->cores(false);
    // An empty list proves nothing yet. m_bCoresChecked stays false, so a later event can check
    // again.
    if (cCores.empty())
        return;
    // Relies on the order of the state enum: one core in a state above Powered is enough to end
    // the check without a prompt.
    for (const CoreServices::CoreInfo& cCore : cCores)
        if (uint32_t(cCore.state) > uint32_t(Morvanth::Debugger::Powered))
            return;
    // Set before the prompt, whose nested loop could deliver the same event again and open a
    // second box.
    m_bCoresChecked = true;
    if (auto* pEngine = engine())
        pEngine->setDisconnectRequested(true);
    if (m_bPromptAllowed)
        askNoCoresDebuggable();
}

void DebugManager::askNoCoresDebuggable()
{
    // onRequestDeviceDisconnect tests and sets the same flag, so just one of the two prompts is
    // open at a time.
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
    // Allowed again before the answer is acted on, so a loss during the reconnect can raise a
    // prompt. Ignore matches neither branch below and leaves the session as it is.
    m_bPromptAllowed = true;
    if (cBox.clickedButton() == pDisconnect)
        stopSession(true);
    else if (cBox.clickedButton() == pReconnect)
        reconnectSession(false);
}

void DebugManager::onRequestDeviceDisconnect()
{
    // A request that comes while a prompt is open is dropped; the open prompt already lets the
    // user disconnect or reconnect.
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
    // Reconnecting passes false, so the cores are not reset on purpose and those that ran are
    // resumed. An answer other than Yes ends the session and returns to Edit.
    if (nAnswer == QMessageBox::Yes)
        reconnectSession(false);
    else
        stopSession(true);
}

} // namespace Morvanth::Vrn::Debugger
