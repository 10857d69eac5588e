/*
 * Follows the start-up project and its active target, and keeps the run and build commands, the
 * watch and breakpoint lists and the engine's properties in step with them. Host signals joined in
 * connectHostSignals drive it: a new start-up project has its lists loaded, then its target is
 * followed, then the commands are set from the build configuration's flags. m_pStartupProject,
 * m_pTarget and the engine can go away during calls that run a nested event loop, so they are
 * tested again after such calls. The later part compares changed source files with the symbols of
 * a connected session and warns when they no longer match.
 */
#include "vrn/debugger/DebugManager.h"

#include "common/StringFunctions.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Node.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/plugin/Settings.h"
#include "vrn/plugin/Telemetrics.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPair>
#include <QPushButton>

// The start-up project and target, their run actions and the engine's project properties.

namespace Morvanth::Vrn::Debugger {

namespace {

// Option bits of a project's build configuration.
enum RunFlagBit : std::uint8_t { BuildFlag = 0x01, CleanFlag = 0x02, DeployFlag = 0x04, RunFlag = 0x08 };

} // namespace

// Zero means that nothing may be started. It is the answer while m_nTasks is not zero, and also
// without a project, an active target or a build configuration of our own type; qobject_cast
// passes a null on, so one test covers these cases.
std::uint8_t DebugManager::runFlags(ProjectExplorer::Project* in_pProject) const
{
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    auto* pConfiguration =
        qobject_cast<Vrn::BuildConfiguration*>(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
    if (m_nTasks || !pConfiguration)
        return 0;
    // The low eight bits hold the options: 0x109 gives 0x09, which is build and run.
    return pConfiguration->configurationFlags() & 0xFF;
}

// Just starts the delay, so a caller must not expect the actions to have changed on return.
void DebugManager::onUpdateRunActions()
{
    m_cRunActionsDelay.start();
}

// Our projects' edits are in their project files; the host's document of a project stands for others.
bool DebugManager::anyProjectModified()
{
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        auto* pOwn = qobject_cast<Projects::Project*>(pProject);
        if ((pOwn && pOwn->projectFile() && pOwn->projectFile()->isModified())
            || (pProject->document() && pProject->document()->isModified()))
            return true;
    }
    return false;
}

// Save All saves the project files too: it follows them as Save Project does.
void DebugManager::onProjectFileChanged(Projects::ProjectFile* in_pProjectFile)
{
    Core::Command* pSave = Core::ActionManager::command("Zelk.ProjectExplorer.SaveProject");
    if (!pSave)
        return;
    // The other projects are asked even when the given file is unmodified or null, because one of
    // them may still need saving.
    const bool bModified = (in_pProjectFile && in_pProjectFile->isModified()) || anyProjectModified();
    pSave->action()->setEnabled(bModified);
    if (QAction* pSaveAll = commandAction("QtCreator.SaveAll")) {
        // A modified project settles it. Otherwise one modified document in a visible editor is
        // enough; an editor without a document counts as unmodified.
        bool bSaveAll = bModified;
        for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
            bSaveAll = bSaveAll || (pEditor->document() && pEditor->document()->isModified());
        pSaveAll->setEnabled(bSaveAll);
    }
}

// Gives the project that onStartupProjectChanged stored, not the session manager's, so the two can
// differ until that slot has run.
ProjectExplorer::Project* DebugManager::followedProject() const
{
    return m_pStartupProject.data();
}

ProjectExplorer::Target* DebugManager::followedTarget() const
{
    return m_pTarget.data();
}

// Unique connections let this run more than once without a slot being called twice for one signal.
// A missing session manager, mode manager, explorer or tree costs just its own connections; the
// editor manager is not tested and must exist by now.
void DebugManager::connectHostSignals()
{
    using ProjectExplorer::SessionManager;
    if (SessionManager* pSession = SessionManager::instance()) {
        connect(pSession, &SessionManager::aboutToSaveSession, this, &DebugManager::onAboutToSaveSession, Qt::UniqueConnection);
        connect(pSession, &SessionManager::aboutToUnloadSession, this, &DebugManager::onAboutToUnloadSession,
                Qt::UniqueConnection);
        // A clone of the session starts with the breakpoints and watches it has now.
        connect(pSession, &SessionManager::aboutToCloneSession, this, &DebugManager::saveWatchesAndBreakpoints,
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

// The order matters: detach first, disown the lists, let go of the old project, then load the new
// one's lists and follow its target. A null project clears the watches and breakpoints instead.
void DebugManager::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    handleDetach();
    // Until the next project's lists are loaded the lists are no project's: nothing writes them.
    m_pListsProject = nullptr;
    // Must come before the pointer is replaced, or target changes of the old project would still
    // reach onTargetChanged.
    if (m_pStartupProject)
        disconnect(m_pStartupProject, &ProjectExplorer::Project::activeTargetChanged, this,
                   &DebugManager::onTargetChanged);
    // The two negations differ when exactly one side is null, that is, when going from no project
    // to one or back. Debug mode is then left for Edit; a switch from one project to another keeps
    // the mode.
    if (!m_pStartupProject != !in_pProject && Core::ModeManager::instance()
        && Core::ModeManager::currentModeId() == Core::Id(DebugMainWindow::debugModeId))
        Core::ModeManager::activateMode("Edit");
    // Has to be set before onProjectAdded, which ignores a project that is not the start-up
    // project.
    m_pStartupProject = in_pProject;
    if (in_pProject) {
        onProjectAdded(in_pProject);
        // Loading the watches may have run a nested loop: the project may be gone since.
        if (!m_pStartupProject)
            return;
        connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &DebugManager::onTargetChanged,
                Qt::UniqueConnection);
        // The signal reports later changes; the target that is active already has to be handed
        // over here.
        onTargetChanged(in_pProject->activeTarget());
        return;
    }
    if (m_pDebugEngine)
        m_pDebugEngine->variableManager()->clearWatches();
    if (m_pBreakpoints)
        m_pBreakpoints->clear();
    // Lets go of the old target and runs the configuration handlers without one, so the build
    // commands are set anew.
    onTargetChanged(nullptr);
}

// Runs both for the host's signal and as the loading step of onStartupProjectChanged. It replaces
// the watches and breakpoints by those in the project's settings.
void DebugManager::onProjectAdded(ProjectExplorer::Project* in_pProject)
{
    if (!in_pProject || in_pProject != m_pStartupProject)
        return;
    stopSession(true);
    // Stopping the session may have removed the project or the engine, so both are tested before
    // the settings are opened.
    if (!m_pStartupProject || !m_pDebugEngine)
        return;
    Settings cSettings(m_pStartupProject.data());
    // If the settings do not open, m_pListsProject is not set to this project, so the lists do not
    // count as its own.
    if (!cSettings.isOpen())
        return;
    m_pDebugEngine->variableManager()->load(cSettings);
    m_pBreakpoints->setProjectFolder(projectFolder(m_pStartupProject.data()));
    m_pBreakpoints->load(&cSettings, &m_cIcons);
    // The lists become this project's only after both loads. They now match the store, so the
    // changed flag is dropped and a pending save is stopped. The folder moves below come after
    // this reset, so it cannot wipe out a change they make.
    m_pListsProject = m_pStartupProject;
    m_bListsChanged = false;
    m_cListsSaveDelay.stop();
    // A store written before a kit moved names the folder the kit left (moved breakpoints are written again).
    for (const auto& cMove : Projects::Project::kitMoves())
        m_pBreakpoints->moveSourceFiles(cMove.first, cMove.second);
}

// Comes after the removal and stops the whole session. If another project has become the start-up
// project by then, the pointers differ and nothing is stopped.
void DebugManager::onProjectRemoved(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject && in_pProject == m_pStartupProject)
        stopSession(true);
}

// Comes while the project still exists, so the debugger is detached before the project goes away.
void DebugManager::onAboutToRemoveProject(ProjectExplorer::Project* in_pProject)
{
    if (in_pProject && in_pProject == m_pStartupProject)
        handleDetach();
}

void DebugManager::onTargetChanged(ProjectExplorer::Target* in_pTarget)
{
    // Null for the signal and the slot removes every connection from the old target to this
    // object. Otherwise a configuration change in a target no longer followed would still set the
    // commands.
    if (m_pTarget)
        disconnect(m_pTarget, nullptr, this, nullptr);
    m_pTarget = in_pTarget;
    if (in_pTarget) {
        connect(in_pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &DebugManager::onBuildConfigurationChanged, Qt::UniqueConnection);
        connect(in_pTarget, &ProjectExplorer::Target::activeDeployConfigurationChanged, this,
                &DebugManager::onDeployConfigurationChanged, Qt::UniqueConnection);
    }
    // Both handlers run even for a null target: the new target's configurations are active already
    // and send no signal, and without a target the commands must still be refreshed.
    onBuildConfigurationChanged();
    onDeployConfigurationChanged();
}

// The build, clean and deploy commands of one scope follow the project's options.
void DebugManager::setBuildCommands(const char* in_pScope, std::uint8_t in_nFlags)
{
    // Builds each command id from a kind and the scope: "Clean" with "CM" gives
    // "ProjectExplorer.CleanCM", and an empty scope gives "ProjectExplorer.Clean". Rebuild depends
    // on the build bit alone. Flags of 0x05 enable build, rebuild and deploy and disable clean.
    // The temporary id lives until the end of its statement, so the callee must not keep the
    // pointer.
    const QByteArray cScope(in_pScope);
    const auto id = [&cScope](const char* in_pKind) { return QByteArray("ProjectExplorer.") + in_pKind + cScope; };
    setCommandsEnabled({id("Clean").constData()}, in_nFlags & CleanFlag);
    setCommandsEnabled({id("Build").constData()}, in_nFlags & BuildFlag);
    setCommandsEnabled({id("Rebuild").constData()}, in_nFlags & BuildFlag);
    setCommandsEnabled({id("Deploy").constData()}, in_nFlags & DeployFlag);
}

void DebugManager::onBuildConfigurationChanged()
{
    // This scope follows the project that is current in the tree, the two below the start-up
    // project, and the two projects can differ. The "Session" scope is not set here but in
    // updateRunActions.
    setBuildCommands("CM", runFlags(ProjectExplorer::ProjectTree::currentProject()));
    const std::uint8_t nStartup = runFlags(ProjectExplorer::SessionManager::startupProject());
    setBuildCommands("ProjectOnly", nStartup);
    setBuildCommands("", nStartup);
    onUpdateRunActions();
    updateDeviceStatus();
}

// Read from the host at each call, so no copy has to be kept up to date. Where it is false,
// running skips the deploy step anyway, and the separate actions without deploy are disabled.
bool DebugManager::deployBeforeRun()
{
    return ProjectExplorer::ProjectExplorerPlugin::projectExplorerSettings().deployBeforeRun;
}

// While a session runs the actions keep the state the session gave them.
void DebugManager::updateRunActions()
{
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    auto* pOwn = qobject_cast<Projects::Project*>(pStartup);
    // A project that is still loading has no final flags yet, so it too leaves the actions as they
    // are.
    if ((pOwn && pOwn->isLoading()) || (m_pServices && m_pServices->isDeviceConnected()))
        return;
    // Used here as a plain helper for the actions of one project; the node is not looked at, so
    // null will do.
    onAboutToShowContextMenu(pStartup, nullptr);
    if (pOwn)
        pOwn->notifyDeviceURIchanged();
    // Joins the flags of our projects, so a session command is enabled when at least one of them
    // allows it: 0x01 from one and 0x04 from another give 0x05, and build and deploy are on while
    // clean is off.
    std::uint8_t nSession = 0;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (qobject_cast<Projects::Project*>(pProject))
            nSession |= runFlags(pProject);
    setBuildCommands("Session", nSession);
    const std::uint8_t nStartup = runFlags(pStartup);
    setBuildCommands("ProjectOnly", nStartup);
    setBuildCommands("", nStartup);
    const bool bRun = nStartup & RunFlag;
    // The debugger's own actions and the commands registered with the host are separate objects,
    // so both have to be set or the tool bar and the menus would disagree.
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
    // The registered command may be missing, and the loop then skips it. An empty tool tip makes
    // QAction fall back to its text, which removes an earlier "Not supported".
    for (QAction* pAction : {m_pActions[DebugActions::StartCurrent], commandAction("Debugger.Start.Current")}) {
        if (!pAction)
            continue;
        pAction->setEnabled(bRun);
        pAction->setToolTip(bRun ? QString() : tr("Not supported"));
    }
    m_pActions[DebugActions::StartCurrentWithoutDeploy]->setEnabled(bRun && deployBeforeRun());
    setCommandsEnabled({"Debugger.Start.Current.WithoutDeploy"}, bRun && deployBeforeRun());
}

void DebugManager::onBuildQueueFinished(bool in_bSuccess)
{
    // A name in m_cDebugStart means that a debug start was waiting for this build. A failure is
    // reported with the deploy step's reason if there is one, else with the general text.
    if (!m_cDebugStart.isEmpty() && !in_bSuccess)
        Core::MessageManager::write(
            tr("Start Debugging of '%1' stopped before the session: %2")
                .arg(m_cDebugStart, m_cDeployFailure.isEmpty() ? tr("a build or deploy step failed or was cancelled "
                                                                     "(Compile Output shows it).")
                                                               : m_cDeployFailure + QLatin1Char('.')),
            Core::MessageManager::Flash);
    // Cleared after success as well, so a later ordinary build that fails is not reported as a
    // failed debug start.
    m_cDebugStart.clear();
    m_cDeployFailure.clear();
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
    // Asked for again after updateSymbols, so the signal carries the files as they stand after the
    // update and not the list that went into it.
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
    // While a start-up project is still set, the device properties are kept. The engine is tested
    // here because clearing needs it.
    if (ProjectExplorer::SessionManager::startupProject() || !m_pDebugEngine)
        return;
    m_pDebugEngine->clearDeviceProperties();
    updateEngineVariables();
}

void DebugManager::onSettingsChanged()
{
    // The host's deploy-before-run setting decides whether the actions without deploy are enabled,
    // so a change of settings has to refresh them.
    onUpdateRunActions();
}

// The run actions are refreshed on every mode change; the device status, the editor focus and the
// held-back kit errors matter just on entering debug mode.
void DebugManager::onCurrentModeChanged(Core::Id in_cMode, Core::Id)
{
    onUpdateRunActions();
    if (in_cMode != Core::Id(DebugMainWindow::debugModeId))
        return;
    updateDeviceStatus();
    if (Core::IEditor* pEditor = Core::EditorManager::currentEditor())
        if (pEditor->widget())
            pEditor->widget()->setFocus();
    // The flag is cleared before the pane shows, so the errors come up once and not at each later
    // entry.
    if (m_bKitErrorsPending) {
        m_bKitErrorsPending = false;
        Core::MessageManager::showOutputPane(Core::MessageManager::Flash);
    }
}

// Uses the engine without a test, so callers must have one. The flag is true for values that are
// paths, such as the project file, and false for plain names, such as the configuration.
void DebugManager::setEngineProperty(const char* in_pName, const QString& in_cValue, bool in_bPath)
{
    m_pDebugEngine->setDeviceProperty(in_pName, in_cValue.toStdString(), in_bPath);
}

// Writes the workspace, project, device, configuration and kit to the engine in turn, then
// refreshes the status bar. Without an engine it does nothing, and the helpers it calls rely on
// that test. Without a target the kit stays empty and the target and configuration properties are
// not written.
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
    // This tests the target found again above, which may be another one than before or null.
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
    // Written when the kit differs from the engine's, so repeated refreshes with the same kit add
    // no telemetry records.
    if (!cKit.empty() && cKit != m_pDebugEngine->kitURI()) {
        m_pDebugEngine->setDeviceProperty("kitURI", cKit, false);
        if (m_pTelemetrics)
            m_pTelemetrics->record(QStringLiteral("SETK"), QString::fromStdString(cKit));
    }
    updateDeviceLock(cKit, false);
    const std::string cDevice = m_pDebugEngine->deviceProperty("device");
    // Either a kit or a device is enough to allow a refresh. Without a device the status device is
    // not set here, so its earlier text is not replaced by an empty one.
    m_pStatusRefresh->setEnabled(!cKit.empty() || !cDevice.empty());
    if (!cDevice.empty())
        setStatusDevice(QString::fromStdString(cDevice));
}

// Must be called with an engine present, since setEngineProperty does not test for one. A missing
// workspace manager and a workspace without a file name both leave the name empty, which disables
// the label and shows the default texts.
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

void DebugManager::checkSymbolsOutOfSync()
{
    if (!m_pServices || !m_pServices->isDeviceConnected() || !m_pServices->symbolManager())
        return;
    // Starting afresh makes documents reported earlier count again. The files found are put back
    // into the list, so onDocumentChanged does not ask about them a second time.
    m_cCheckedFiles.clear();
    QString cReport;
    for (Core::IDocument* pDocument : Core::DocumentManager::modifiedDocuments()) {
        const QString cPath = pDocument->filePath().toString();
        if (m_cCheckedFiles.contains(cPath) || !isSessionSource(cPath))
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
    // Comes before the session tests, because the save commands must follow a change even when no
    // device is connected.
    onFileModified(in_pDocument);
    if (!in_pDocument || !m_pServices || !m_pServices->isDeviceConnected() || !m_pServices->symbolManager())
        return;
    const QString cPath = in_pDocument->filePath().toString();
    if (cPath.isEmpty() || m_cCheckedFiles.contains(cPath))
        return;
    if (isSessionSource(cPath)) {
        m_cOutOfSyncFiles.append(cPath);
        // The file is queued and the question left to the delayed event, so files that change
        // before it runs share one question.
        m_cDelayEventOutOfSync.trigger(false);
    }
    // Noted whether or not it is a session source. Further changes to the same path then return
    // early, without searching the projects' file lists again.
    m_cCheckedFiles.append(cPath);
}

namespace {

// The startup project and the projects it depends on, with their source files (project files aside).
QList<QPair<ProjectExplorer::Project*, QStringList>> sessionProjectSources(ProjectExplorer::Project* in_pStartup)
{
    QList<QPair<ProjectExplorer::Project*, QStringList>> cProjects;
    if (!in_pStartup)
        return cProjects;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(in_pStartup)) {
        QStringList cFiles;
        for (const Utils::FileName& cFile : pProject->files(ProjectExplorer::Project::SourceFiles))
            if (cFile != pProject->projectFilePath())
                cFiles << cFile.toString();
        cProjects.append({pProject, cFiles});
    }
    return cProjects;
}

} // namespace

// The symbol manager is asked first; the projects' lists also catch files that it does not map.
// The lists are compared as exact strings, so the path must be written as the projects write
// theirs.
bool DebugManager::isSessionSource(const QString& in_cPath) const
{
    if (m_pServices && m_pServices->symbolManager() && m_pServices->symbolManager()->isMappedPath(in_cPath.toStdString()))
        return true;
    for (const auto& cProject : sessionProjectSources(ProjectExplorer::SessionManager::startupProject()))
        if (cProject.second.contains(in_cPath))
            return true;
    return false;
}

// A program counts as the session's when its symbol file is loaded and the project's last build or deploy
// named it; it is older when one of the project's files was written after it.
QStringList DebugManager::programsOlderThanSources() const
{
    QStringList cLines;
    Morvanth::Debugger::SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    if (!pSymbols)
        return cLines;
    // Core and path must both match: a program loaded on one core does not count as loaded for
    // another core that uses the same file.
    const auto loaded = [pSymbols](const Morvanth::Debugger::ELF& in_cFile) {
        for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
            if (const Morvanth::Debugger::SymbolFile* pFile = pSymbols->symbolFile(i))
                if (pFile->core == in_cFile.core && pFile->elfPath == in_cFile.file)
                    return true;
        return false;
    };
    for (const auto& cProject : sessionProjectSources(ProjectExplorer::SessionManager::startupProject())) {
        ProjectExplorer::Target* pTarget = cProject.first->activeTarget();
        auto* pBuild = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
        if (!pBuild)
            continue;
        for (const Morvanth::Debugger::ELF& cFile : pBuild->symbolFiles()) {
            const QFileInfo cProgram(QString::fromStdString(cFile.file));
            // A program that no longer exists has no time to compare with, so it is left out and
            // not reported as old.
            if (!loaded(cFile) || !cProgram.exists())
                continue;
            QStringList cNewer;
            // The comparison is strict, so a source with the program's own time is not newer. For
            // a program written at 10:00, a source from 10:05 is listed and one from 9:50 is not.
            for (const QString& cSource : cProject.second)
                if (QFileInfo(cSource).lastModified() > cProgram.lastModified())
                    cNewer << QDir::toNativeSeparators(cSource);
            if (!cNewer.isEmpty())
                cLines << tr("%1 (core %2), built before %3 changed")
                              .arg(QDir::toNativeSeparators(cProgram.filePath()), QString::fromStdString(cFile.core),
                                   cNewer.join(QStringLiteral(", ")));
        }
    }
    return cLines;
}

void DebugManager::onFileModified(Core::IDocument* in_pDocument)
{
    QAction* pSaveAll = commandAction("QtCreator.SaveAll");
    QAction* pSaveProject = commandAction("Zelk.ProjectExplorer.SaveProject");
    const bool bModified = in_pDocument && in_pDocument->isModified();
    // A modified project file settles both save commands without asking the other projects.
    // Otherwise they are asked: a modified source file with unmodified projects enables Save All
    // and leaves Save Project disabled.
    bool bProjectModified = bModified && qobject_cast<Projects::ProjectFile*>(in_pDocument);
    bool bSaveAll = bProjectModified;
    if (!bProjectModified) {
        bProjectModified = anyProjectModified();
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
    // After No the session goes on, and the files stay in m_cCheckedFiles, so further edits to
    // them raise no new question until that list is cleared.
    if (cBox.exec() == QMessageBox::Yes)
        stopSession(true);
}

// Brings the views and breakpoints in line with changed symbols. For the current core the call
// stack is unwound again first; for another core, or an empty name, the work goes on only when
// in_bShowSymbols is set.
void DebugManager::onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols)
{
    // The engine must be the services in use; with other services in m_pServices the change is not
    // for this session and is ignored.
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
    // The location is refreshed only for the current core and only while it is active, since its
    // state is what updateLocation works from.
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

} // namespace Morvanth::Vrn::Debugger
