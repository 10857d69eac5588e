#pragma once

#include "common/DelayEvent.h"
#include "coreplugin/IContext.h"
#include "coreplugin/Id.h"
#include "coreplugin/IMode.h"
#include "debugger/core/ConsoleState.h"
#include "debugger/core/ui/Control.h"
#include "debugger/engine/ELF.h"
#include "debugger/engine/VariableId.h"
#include "texteditor/TextMark.h"
#include "utils/Icon.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"
#include "vrn/debugger/CoreLocation.h"
#include "vrn/debugger/DebugActions.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <array>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QDockWidget;
class QSettings;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QIcon;

namespace Core {
class IEditor;
}

namespace Morvanth::Device {
class CORE_DEBUG;
struct DeviceEntry;
}

namespace Morvanth::Debugger {
class CoreManager;
class CoreServices;
class DebugEngine;
}

namespace Morvanth::Vrn {
class RunConfiguration;
class Settings;
}

namespace ProjectExplorer {
class Node;
class DeployConfiguration;
class Project;
class Target;
}

namespace Core {
class IDocument;
}

namespace Morvanth::Vrn::Projects {
class Project;
class ProjectFile;
}

namespace Morvanth::Config {
class UriList;
}

namespace Morvanth::Helper {
class Telemetrics;
}

namespace Morvanth::Vrn::Editors {
class DisassemblerAgent;
class SourceAgent;
}

namespace TextEditor {
class BaseTextEditor;
class TextEditorWidget;
}

namespace Morvanth::Debugger {
class Breakpoint;
class SourceBreakpoint;
}

namespace Morvanth::Vrn::Debugger {

class DebugMainWindow;

// The debug mode's manager: the debugger actions and their menus, the Debug mode with its window and
// editor agents, the status-bar widgets, the start-up reports (kit validation, activity log), what the kit
// menu commands need (the device state they are built for and the device refresh after a command), the
// debug engine it owns with the session on it, and the symbol-file lists of builds and sessions. There is
// one current instance.
class DebugManager : public QObject, public Morvanth::Debugger::UI::Control
{
    Q_OBJECT
    Q_INTERFACES(Morvanth::Debugger::UI::Control)

public:
    static constexpr int runActionsDelayMs = 500;
    // A change to the breakpoints or watches is in the project's settings file this long after the first change
    // of its burst at the latest.
    static constexpr int listsSaveDelayMs = 2000;

    // The Debug mode: deletes its widget when that still exists.
    class DebugMode : public Core::IMode
    {
    public:
        explicit DebugMode(QObject* in_pParent);
        ~DebugMode() override;
    };

    // Gives the Debug mode's editor area the editor context.
    class DebugModeContext : public Core::IContext
    {
    public:
        DebugModeContext();
    };

    // What the kit validation report reads of a kit.
    struct KitState
    {
        QString name;
        QString build;
        quint16 flags;
    };

    // Becomes the current instance, deleting an older one.
    DebugManager();
    ~DebugManager() override;

    // The current instance; null before one is made and after shutdown.
    static DebugManager* instance();
    // The pictures of the commands on the mode bar, shown from the start.
    static QStringList modeBarPictures();
    // Ends the delayed work and stops being the current instance.
    void shutdown();

    // The debug engine's services (device, connection, symbol and breakpoint managers); null detaches. The
    // debug engine's reports go to General Messages while it is attached.
    void attachEngine(Morvanth::Debugger::CoreServices* in_pServices);

    // Rebuilds the kit menus of the kit for the session's device, its lock and connection state.
    void updateDeviceLock(const std::string& in_cKit, bool in_bForce);
    // Enumerates the devices of the start-up project's kit again; a stored device stays, listed or not.
    void refreshDevices();
    // Ends a session on a connected device: saves the engine's settings for the device and disconnects; with
    // toEditMode the Edit mode follows. Without a connected device nothing happens.
    void stopSession(bool in_bToEditMode);
    // Ends a session on a connected device for a build, clean or deploy (in_cWhy: "build 'App'"), and says so
    // in General Messages.
    void stopSessionToRun(const QString& in_cWhy);
    // The identity of the start-up project's active kit when it is one of the plug-in's; else empty.
    static std::string startupKit();
    // The device text and tool tip for the status-bar device selector, kept while the start-up project is one
    // of the plug-in's with an active target. Nothing shows them yet.
    void setStatusDevice(const QString& in_cDevice);
    const QString& statusDevice() const { return m_cStatusDevice; }
    const QString& statusDeviceToolTip() const { return m_cStatusDeviceToolTip; }

    // The services the manager works with: its engine unless attachEngine gave others; null after shutdown.
    Morvanth::Debugger::CoreServices* coreServices() const { return m_pServices; }
    // The debug engine the manager made and owns; null after shutdown.
    Morvanth::Debugger::DebugEngine* debugEngine() const;
    // Connects the engine to the device with the symbol files and device options, the start-up build
    // configuration's core mapping and the start-up project's settings; true when the device is connected.
    bool startSession(const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                      const Morvanth::Debugger::ELFlist& in_cSymbolFiles, unsigned int in_nOptions, bool in_bAttach);
    // The symbol files of the last build of the start-up project and the projects it depends on, each pair once,
    // without those whose code a later deploy wrote over.
    static Morvanth::Debugger::ELFlist buildSymbolFiles();
    // A deploy step failed: a debug start waiting for the build queue says that it stopped there, and why.
    void noteDeployFailure(const QString& in_cProject, const QString& in_cDevice, const QString& in_cReason);
    // Replaces those lists: every entry goes to the start-up project's active build configuration.
    static void setBuildSymbolFiles(const Morvanth::Debugger::ELFlist& in_cFiles);
    // The symbol files last used on the device (any device for an empty URI), from the start-up project's settings.
    Morvanth::Debugger::ELFlist sessionSymbolFiles(const std::string& in_cDeviceURI);
    // Gives the attached cores their files and stores the engine's list for the device and for any device.
    void setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles);
    // A kit moved to another folder while a session holds the engine's list: the symbol files of the old folder
    // become those of the new one once the session has ended (and written its list back).
    void moveSymbolFilesAfterSession(const QString& in_cOld, const QString& in_cNew);
    // True when the file lies in the workspace root folder; the icon and tool tip say so.
    static bool validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip);
    // The same for a workspace root: the root occurs anywhere in the path (an empty root always does).
    static bool validateSymbolFileForRoot(const Morvanth::Debugger::ELF& in_cFile, const std::string& in_cRoot,
                                          QIcon& out_cIcon, QString& out_cToolTip);

    // The dock area (a Qt::DockWidgetArea value) of the view whose dock id this is; the bottom area for others.
    static int dockArea(const QString& in_cDockId);
    // The settings group of the debug layout, after the start-up project's kit.
    static QString layoutName();
    // The start-up project's run options (build, clean, deploy, run, ...), 0 while copy tasks run or when
    // the project has no build configuration of the plug-in.
    std::uint8_t runFlags(ProjectExplorer::Project* in_pProject) const;
    // A fresh icon of the icon table.
    QIcon icon(int in_nIndex) const;
    // The environment switch of the debug log is on.
    static bool isDebugLogEnabled();
    BreakpointHandler* breakpointHandler();
    QAction* action(DebugActions::Action in_eAction) const;
    // Enables or disables one of the manager's actions (its command follows it); nothing while it is missing.
    void setActionEnabled(DebugActions::Action in_eAction, bool in_bEnabled) const;
    Core::IMode* debugMode() const;
    DebugMainWindow* debugMainWindow() const;
    Editors::SourceAgent* sourceAgent() const;
    Editors::DisassemblerAgent* disassemblerAgent() const;
    QList<QWidget*> statusWidgets() const;
    // The view manager, its views made on first call; null after shutdown.
    Morvanth::Debugger::CoreManager* coreManager() const;

    // The views' layout, forwarded to the view manager.
    QList<QDockWidget*> dockWidgets(const QString& in_cPrefix) override;
    void closeDock(QObject* in_pDock) override;
    void resetLayout() override;
    void restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    void selectCore(const QString& in_cCore) override;
    void createDefaultViews() override;
    void saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) override;
    // Every view reloads its data, high priority first.
    void refreshViews();

    // The current core and its location.
    Morvanth::Debugger::CoreServices* services() const { return m_pServices; }
    QString currentCoreName() const;
    const CoreLocation& location() const { return m_cLocation; }
    // Shows the location of a core (read from the logical address, or the current location without one)
    // in the agents, and with showInEditor in the editor that fits it.
    void applyLocation(const std::string& in_cCore, const void* in_pAddress, bool in_bShowInEditor);
    void showSourceLocation(const std::string& in_cCore, const void* in_pAddress, const std::string& in_cFile,
                            int in_nLine);
    void showDisassemblerAt(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow);
    // The one place that opens a memory view of a core, at the address when one is given.
    void openMemoryView(const std::string& in_cCore, const void* in_pAddress);
    // The current editor when it is a disassembler view of the current core; null while none exist.
    Core::IEditor* currentDisassemblerView() const;
    // Brings the editor that shows the current location forward; null when none does.
    Core::IEditor* locationEditor(bool in_bPreferSource);
    // Selects frame 0 of the current core; with snapshot the engine keeps a data snapshot when that changed nothing.
    void selectTopFrame(bool in_bSnapshot);
    void stepOver(bool in_bSnapshot);
    void stepOut(bool in_bSnapshot);
    // The run-control and locate actions for a state of the current core (nothing for another core).
    void updateRunState(const std::string& in_cCore, int in_nState, bool in_bSelect);
    void updateLocation(int in_nState, bool in_bShowInEditor);
    // Every run-control and locate action off; no current core or location.
    void resetRunActions();

    // The kit validation report for the kits: empty when every kit without a target or compatibility problem
    // has a valid checksum and a unique identity.
    static QString kitValidationReport(const QList<KitState>& in_cKits);
    // Shows a report in General Messages and in a modal message box; false (nothing shown) for an empty one.
    bool showKitValidationReport(const QString& in_cReport);
    // The report has been shown and the messages pane not yet flashed for it.
    bool kitErrorsPending() const;

    // Counts a background copy until its thread finishes.
    void watchTask(QThread* in_pTask);
    int taskCount() const { return m_nTasks; }

    // Sessions: a connected session stops, then the start commands show Cancel Build until the build ends.
    void switchToCancelBuild();
    // The session's device is locked; lockable tells whether it can be.
    bool isDeviceLocked(bool* out_pLockable);
    // Stops the session and starts it again with its own parameters; without keepReset the device is not
    // reset again. Asks whether to try again for as long as connecting fails.
    void reconnectSession(bool in_bKeepReset);
    // The symbol files of a set of the device dialog: 0 last on the device, 1 last anywhere, 2 last built.
    Morvanth::Debugger::ELFlist symbolFilesForSet(const std::string& in_cDeviceURI, int in_nSet);
    // The startup project the manager follows and its active target.
    ProjectExplorer::Project* followedProject() const;
    ProjectExplorer::Target* followedTarget() const;

    // Kit command tabs and device properties.
    // Rebuilds the kit's command tabs when the kit or device changed.
    void updateKit();
    // Fills the engine's device properties from the workspace, the startup project, its target and device.
    void updateEngineVariables();
    // The log file of a command tab: the tab's name made safe as a file name, in the folder.
    static QString commandLogFile(const QString& in_cFolder, const QString& in_cName);
    // A command tab's shortcut: Ctrl+Shift and the name's first character upper-cased; none for other
    // than a letter or digit.
    static QKeySequence commandShortcut(const QString& in_cName);
    // Session start: asks about mapped source files and files the builds take that have unsaved changes; only
    // while connected.
    void checkSymbolsOutOfSync();
    // Whether the file is one a loaded symbol file maps to, or one the build of the startup project or
    // of a project it depends on takes (its project files aside).
    bool isSessionSource(const QString& in_cPath) const;
    // The session's programs that are older than a file their project's build takes: one line each, naming
    // the symbol file, its core and the newer files.
    QStringList programsOlderThanSources() const;
    // What the out-of-sync check remembers of the session.
    const QStringList& checkedFiles() const { return m_cCheckedFiles; }
    const QStringList& outOfSyncFiles() const { return m_cOutOfSyncFiles; }

    // Status-bar device selector: refills the device combo with the start-up project's kit devices, the
    // engine's device current, and gives projects without a device one the kit lists.
    void updateDeviceStatus();
    // "'Project' (target 'name')" for every target of the open projects that stores the device.
    static QStringList projectsUsingDevice(const QString& in_cUri);
    // Stores the device for the start-up project's target name in every project; force stores it again.
    void assignDevice(const std::string& in_cDeviceURI, bool in_bForce);
    // The device projects without one get while it is set (a template names it for the projects it makes).
    void setNewProjectDevice(const std::string& in_cDeviceURI);

signals:
    // The last watched copy finished: what it wrote may change the projects and the templates.
    void tasksFinished();

public slots:
    // Writes the message to General Messages, flashing the pane.
    void onReportSystemInfo(const QString& in_cMessage);
    // (Re)starts the delayed update of what depends on the start-up project and device.
    void onUpdateRunActions();
    // Save Project is enabled while the project file or any project file of the session is modified.
    void onProjectFileChanged(Morvanth::Vrn::Projects::ProjectFile* in_pProjectFile);
    // The engine lost the device: the session ends.
    void onRequestDeviceDisconnect();
    // One watched copy fewer; after the last the start-up project announces its files and tasksFinished goes.
    // The build actions and the target chooser then follow what the copies made.
    void onTaskFinished();

    // Session commands.
    void handleAttach(bool in_bChecked = false);
    void handleStartActive(bool in_bChecked = false);
    void handleStartActiveWithoutDeploy(bool in_bChecked = false);
    void handleStartCurrent(bool in_bChecked = false);
    void handleStartCurrentWithoutDeploy(bool in_bChecked = false);
    void handleRestart(bool in_bChecked = false);
    void handleStop(bool in_bChecked = false);
    // Saves the watches and breakpoints of the followed project, then stops the session.
    void handleDetach(bool in_bChecked = false);
    // The breakpoints or watches (their lines, formats) changed: they are written within listsSaveDelayMs, or with
    // the next write of a settings file, whichever comes first.
    void onListsChanged();

    // Project, target and run-action tracking.
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onProjectAdded(ProjectExplorer::Project* in_pProject);
    void onProjectRemoved(ProjectExplorer::Project* in_pProject);
    void onAboutToRemoveProject(ProjectExplorer::Project* in_pProject);
    void onTargetChanged(ProjectExplorer::Target* in_pTarget);
    void onBuildConfigurationChanged();
    void onBuildQueueFinished(bool in_bSuccess);
    void onTasksCleared();
    void onAboutToSaveSession();
    void onAboutToUnloadSession();
    void onSettingsChanged();
    void onAboutToShowContextMenu(ProjectExplorer::Project* in_pProject, ProjectExplorer::Node* in_pNode);
    void onCurrentModeChanged(Core::Id in_cMode, Core::Id in_cOldMode);
    void onCurrentEditorChanged(Core::IEditor* in_pEditor);
    // The engine's kit or device changed: the command tabs follow.
    void onKitChanged();
    // A text editor's document changed: the Save actions follow it, and while connected a mapped source
    // file changed for the first time in the session is queued for the out-of-sync question.
    void onDocumentChanged(Core::IDocument* in_pDocument);
    // Keeps Save All and Save Project enabled while something they save is modified.
    void onFileModified(Core::IDocument* in_pDocument);
    void onDelayEventOutOfSync(const Morvanth::Helper::DelayEvent& in_cEvent);
    // New symbols of a core: file mappings, breakpoints and the current core's stack are brought up to date.
    void onSymbolsChanged(const QString& in_cCoreName, bool in_bShowSymbols);

    // Status-bar target and device selectors.
    void onDeployConfigurationChanged();
    void onDeployConfigurationDisplayNameChanged();
    void onStatusTargetChanged(const QString& in_cTarget);
    void onStatusDeviceChanged(const QString& in_cDeviceURI);
    void onStatusDeviceActivated(const QString& in_cDeviceURI);
    void onStatusDeviceRefresh();

    // Run control and the view and layout commands.
    void handleContinue(bool in_bChecked);
    void handlePause(bool in_bChecked);
    void handleStepIn(bool in_bChecked);
    void handleStepOver(bool in_bChecked);
    void handleStepOut(bool in_bChecked);
    void handleLocateAny(bool in_bChecked);
    void handleViewRefresh(bool in_bChecked);
    void handleMemoryEditor(bool in_bChecked);
    // A new disassembler view of the current core.
    void handleDisassembler(bool in_bChecked);
    void handleLayoutLoad(bool in_bChecked);
    void handleLayoutSave(bool in_bChecked);

    // The engine's notifications.
    void onCoreState(QString in_cName, int in_eState);
    void onCoreListUpdated(QStringList in_cCoreList);
    void onCoreSelect(QString in_cName);
    void onSetLocation(QString in_cCoreName, const void* in_pAddress, bool in_bShowInEditor);
    void onShowSourceFile(QString in_cCoreName, QString in_cFilename, int in_nLineNumber);
    void onShowSourceFileByAddress(QString in_cCoreName, const void* in_pAddress, bool in_bForceEditorChange);
    void onShowDisassembler(QString in_cCoreName, const void* in_pAddress, bool in_bNewWindow);
    void onShowMemory(QString in_cCoreName, const void* in_pAddress);
    void onCloseDisassembler(QString in_cCoreName);
    void onDeviceDisconnected();
    void onSetCoreChecking(bool in_bSet);
    void onFindAllReferences(QString in_cText);
    void onStepOut();
    void onStepOver();
    // The breakpoint list's requests.
    void onSetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void onUnsetBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void onUpdateMarks(bool in_bApplyBreakpoints);
    // The host opening and closing.
    void onCoreAboutToOpen();
    void onCoreAboutToClose();
    void onShowFileLocation(QString in_cFilename);
    void onRemoveWidget(QWidget* in_pOwner);
    void onDelayEventCheckCores(const Morvanth::Helper::DelayEvent& in_cEvent);
    void onDelayEventUpdateMarks(const Morvanth::Helper::DelayEvent& in_cEvent);

signals:
    void showDock(QDockWidget* in_pDockWidget);

protected slots:
    void onShowDock(QDockWidget* in_pDockWidget);

private:
    void initialize();
    void createContextMenu();
    void createActions();
    void connectActionSlots();
    void setModeBarIcons();
    void placeMenus();
    void reportKitErrors();
    void startActivityLog();
    void createDebugMode();
    void createStatusWidget();
    void addModeBarActions();
    void deleteDebugMode();
    void updateRunActions();
    void createEngine();
    void deleteEngine();
    void createViews();
    void followModes();
    static RunConfiguration* startupRunConfiguration();
    // The action of a host command; null when there is no such command.
    static QAction* commandAction(const char* in_pId);
    // A source breakpoint's line text, through the manager while there is one.
    static std::string managerLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint);
    // Whether a project of the session has unsaved edits.
    static bool anyProjectModified();

    // While a status combo is refilled or set, its text changes reach no slot; holds nest.
    class StatusCombosHold
    {
    public:
        explicit StatusCombosHold(DebugManager* in_pManager);
        ~StatusCombosHold();

    private:
        DebugManager* m_pManager;
    };
    void disconnectStatusCombos();
    void connectStatusCombos();
    void fillDeviceCombo(const std::string& in_cKit);
    void assignDefaultDevice(const std::string& in_cCandidate, const std::set<std::string>& in_cListed,
                             bool in_bKitListed);
    // A device added or removed in the kit model: the status bar is filled again after it.
    static void onDeviceNotice(void* in_pContext, int in_nRemoved, const Device::DeviceEntry* in_pDevice);
    // Writes the text to General Messages the first time the key comes.
    void reportOnce(const QString& in_cKey, const QString& in_cText);
    static ProjectExplorer::Target* startupTarget();

    // Run control and the current core's location.
    void connectEngineNotifications(Morvanth::Debugger::DebugEngine* in_pEngine, bool in_bConnect);
    void connectBreakpointRequests();
    void followHost();
    Morvanth::Debugger::DebugEngine* engine() const;
    bool coreReady(Morvanth::Device::CORE_DEBUG** out_pApi, void** out_pHandle) const;
    // A source-line step (Step Into, or Step Over with over), falling back to an instruction step.
    void step(bool in_bSnapshot, bool in_bOver);
    void setRunActions(bool in_bRunning, bool in_bStopped);
    void enableLocateActions(bool in_bEnabled);
    // The breakpoint commands of an editor's line: on with a text or disassembler editor.
    void enableLineActions(Core::IEditor* in_pEditor);
    // The line commands and the commands of the editor's cursor, with nothing read, flushed or selected.
    void updateEditorActions(Core::IEditor* in_pEditor);
    bool preferSourceAt(const std::string& in_cCore, quint64 in_nAddress, bool in_bHasSource) const;
    void setWaitCursor(bool in_bOn);
    void askNoCoresDebuggable();

    Morvanth::Debugger::CoreServices* m_pServices = nullptr;
    QTimer m_cRunActionsDelay;
    QPointer<ProjectExplorer::Project> m_pStartupProject;
    QString m_cStatusDevice;
    QString m_cStatusDeviceToolTip;
    std::string m_cNewProjectDevice;
    // What reportOnce said.
    QSet<QString> m_cReported;
    // The project a debug start builds and deploys first (empty when none waits), and the deploy that failed.
    QString m_cDebugStart;
    QString m_cDeployFailure;

    std::array<Utils::Icon, DebugActions::iconCount> m_cIconSources;
    BreakpointIcons m_cIcons;
    std::unique_ptr<BreakpointHandler> m_pBreakpoints;
    std::unique_ptr<Morvanth::Debugger::DebugEngine> m_pDebugEngine;
    std::array<QAction*, DebugActions::actionSlots> m_pActions{};
    QComboBox* m_pStatusTarget = nullptr;
    QComboBox* m_pStatusDevice = nullptr;
    bool m_bDeviceStatusQueued = false;
    QPushButton* m_pStatusRefresh = nullptr;
    QLabel* m_pStatusWorkspace = nullptr;
    QPointer<QWidget> m_pStatusWidget;
    DebugMode* m_pDebugMode = nullptr;
    DebugModeContext* m_pDebugModeContext = nullptr;
    DebugMainWindow* m_pDebugMainWindow = nullptr;
    std::unique_ptr<Morvanth::Debugger::CoreManager> m_pCoreManager;
    std::unique_ptr<Helper::Telemetrics> m_pTelemetrics;
    Editors::SourceAgent* m_pSourceAgent = nullptr;
    Editors::DisassemblerAgent* m_pDisassemblerAgent = nullptr;
    bool m_bKitErrorsPending = false;
    int m_nTasks = 0;

    // Project tracking and sessions.
    void connectHostSignals();
    void updateRunActionStates(ProjectExplorer::Project* in_pStartup);
    static void setCommandsEnabled(std::initializer_list<const char*> in_cIds, bool in_bEnabled);
    static void setBuildCommands(const char* in_pScope, std::uint8_t in_nFlags);
    static bool deployBeforeRun();
    // Shows the box of a refused start; false when the kit, or the device's lock, refuses debugging.
    bool startChecked(bool in_bLockedOnlyWhenLockable);
    void showStartBox(const QString& in_cText);
    void setSessionActions(bool in_bConnected);
    void runForDebugging(bool in_bCurrent, bool in_bSkipDeploy);
    void swapToolBarAction(DebugActions::Action in_eOld, DebugActions::Action in_eReplacement);
    static void clearOutputPanes();
    // The followed project's settings; null without a followed project.
    std::unique_ptr<Settings> followedSettings() const;
    // General Messages names every core that a reconnect reset: found elsewhere than where it had stopped, or
    // found stopped where it ran.
    void reportResetCores(const std::map<std::string, uint64_t>& in_cStops, const std::set<std::string>& in_cRunning,
                          const std::set<std::string>& in_cSleeping);
    // The program location of an attached core that is not running.
    bool stoppedAt(const std::string& in_cCore, uint64_t* out_pPc);
    // Runs again the cores that ran before the loss and were found stopped by the reconnect.
    void resumeCores(const std::set<std::string>& in_cCores);
    Morvanth::Debugger::ELFlist sessionSymbolFiles(Settings* in_pSettings, const std::string& in_cDeviceURI);
    void addCommandTabs(const Morvanth::Config::UriList& in_cUris, bool in_bDevice);
    void setEngineProperty(const char* in_pName, const QString& in_cValue, bool in_bPath);
    void updateWorkspaceLabel();
    void setTargetProperties(Projects::Project* in_pProject, ProjectExplorer::Target* in_pTarget);
    // Writes the watches and breakpoints into the settings of the followed project they were loaded from.
    void saveWatchesAndBreakpoints();
    // What ending the connected session would write into the followed project's settings.
    void saveSessionSettings();
    QTimer m_cListsSaveDelay;
    // The breakpoints and watches changed since they were loaded or last written, and the project they belong to.
    bool m_bListsChanged = false;
    QPointer<ProjectExplorer::Project> m_pListsProject;
    // The folder of the project's file.
    static QString projectFolder(ProjectExplorer::Project* in_pProject);
    QPointer<ProjectExplorer::Target> m_pTarget;
    std::string m_cKitURI;
    std::string m_cDeviceURI;
    // What the command tabs removed by a rebuild hand on to the tabs of the same tools, by tool.
    std::map<std::string, Morvanth::Debugger::ConsoleState> m_cConsoleStates;
    // The out-of-sync check.
    QStringList m_cCheckedFiles;
    QStringList m_cOutOfSyncFiles;
    Helper::DelayEvent m_cDelayEventOutOfSync{QStringLiteral("DebugManager::onDelayEventOutOfSync()"), 500, this,
                                              &DebugManager::onDelayEventOutOfSync};

    QPointer<ProjectExplorer::DeployConfiguration> m_pDeployConfiguration;
    int m_nStatusHolds = 0;

    // Run control and the current core's location.
    QStringList m_cCoreList;
    // Where each core stopped last (the top frame), while it has not run since.
    std::map<std::string, uint64_t> m_cStopAddresses;
    // The cores last reported running (a loss leaves them so): a reconnect runs them again.
    std::set<std::string> m_cRunningCores;
    // Those of them last reported sleeping.
    std::set<std::string> m_cSleepingCores;
    // The kit folders moved (old, new) while the session ran, in order.
    std::vector<std::pair<QString, QString>> m_cKitMoves;
    // The last core the session showed; a lost connection clears the current core before the reconnect.
    QString m_cSessionCore;
    // A reconnect keeps the kit's command tabs (and their history) of the same kit and device.
    bool m_bReconnecting = false;
    std::string m_cCurrentCore;
    CoreLocation m_cLocation;
    Morvanth::Helper::DelayEvent m_cDelayEventCheckCores;
    Morvanth::Helper::DelayEvent m_cDelayEventUpdateMarks;
    bool m_bCoresChecked = false;
    bool m_bCoreChecking = false;
    bool m_bPromptAllowed = true;
    bool m_bWaitCursor = false;

    // Breakpoint and watch commands.
public:
    // Editor command modes.
    enum BreakpointMode { ModeBreakpoint = 0, ModeDisabled = 2, ModeTraceIn = 4, ModeTraceOut = 5 };
    // Toggles at a line of the editor (in a disassembler view of the current core, at the line's address);
    // a file that no symbol file maps and no open project lists asks first.
    void addBreakpointFromEditor(int in_nMode, TextEditor::TextEditorWidget* in_pWidget, int in_nLine);
    // Removes, enables or disables a breakpoint by the mode and its state; false for none.
    bool applyToBreakpoint(int in_nMode, Morvanth::Debugger::Breakpoint* in_pBreakpoint);
    void setAddressBreakpoint(int in_nMode, const std::string& in_cCore, const void* in_pAddress);
    // Returns the line with code the breakpoint went to, else the requested line.
    int setSourceBreakpoint(int in_nMode, const QString& in_cFile, int in_nLine);
    // The trimmed text of the breakpoint's line with code, read from an editor opened without showing it.
    std::string breakpointLineText(Morvanth::Debugger::SourceBreakpoint* in_pBreakpoint, bool in_bGotoLine);
    // The breakpoint of an action's "Breakpoint" property while it is listed (or resolved from a listed one).
    Morvanth::Debugger::Breakpoint* listedBreakpoint(const QObject* in_pAction) const;

public slots:
    void handleBreakToggle(bool in_bChecked = false);
    void handleBreakToggleDisabled(bool in_bChecked = false);
    void handleTraceInToggle(bool in_bChecked = false);
    void handleTraceOutToggle(bool in_bChecked = false);
    void handleBreakAdd(bool in_bChecked = false);
    void handleBreakAddDisabled(bool in_bChecked = false);
    void handleTraceInAdd(bool in_bChecked = false);
    void handleTraceOutAdd(bool in_bChecked = false);
    void handleBreakDelete(bool in_bChecked = false);
    void handleBreakDisable(bool in_bChecked = false);
    void handleBreakEnable(bool in_bChecked = false);
    void handleEditorWatch(bool in_bChecked = false);

private:
    void flushCurrentCore();
    void toggleAtCursor(int in_nMode);
    void addAtMenuLine(int in_nMode);
    bool askForUnrelatedFile(const QString& in_cFile);

    // Editor hooks.
public:
    // Each label is the variable's path after its nearest listed ancestor's, indented by three blanks per level.
    static void indentVariableNames(const Morvanth::Debugger::VariableList& in_cVariables,
                                    QMap<Morvanth::Debugger::VariableId, QString>& out_cLabels);
    // The variable with its known members (array elements left out) and their values, or its address.
    bool showVariableTooltip(const Morvanth::Debugger::VariableId& in_cVariable, bool in_bAddressOf,
                             const QPoint& in_cGlobalPos);

public slots:
    void onEditorOpened(Core::IEditor* in_pEditor);
    void onRequestMark(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber,
                       TextEditor::TextMarkRequestKind in_eKind);
    void onRequestContextMenu(TextEditor::TextEditorWidget* in_pWidget, int in_nLineNumber, QMenu* in_pMenu);
    void onTooltipOverrideRequested(TextEditor::TextEditorWidget* in_pWidget, const QPoint& in_cGlobalPos,
                                    int in_nPosition, bool* inout_pHandled);
    void onTooltipRequested(const QPoint& in_cGlobalPos, int in_nLine);
    void onContextHelpIdRequested(TextEditor::BaseTextEditor* in_pEditor, int in_nPosition);

private:
    QString valueLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel);
    QString addressLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel, bool* out_pShown);
    void addMarginAction(QMenu* in_pMenu, DebugActions::Action in_eAction, const char* in_pProperty,
                         const QVariant& in_cValue);

    // Compared only, never read: the breakpoint whose tip is shown.
    const Morvanth::Debugger::Breakpoint* m_pTooltipBreakpoint = nullptr;

    // Break on data.
public slots:
    // The data breakpoint dialog for the current disassembler view's core, no address preset.
    void handleBreakData(bool in_bChecked = false);

    // Context help of any editor's text: the selection, else the word at the character position.
public:
    void setContextHelpAt(Core::IContext* in_pContext, QPlainTextEdit* in_pWidget, int in_nPosition);

    // The views are made on first need: the Debug mode shown, a session started, a layout read or the
    // view manager asked for.
public:
    // Makes the views, lays them out and adds the kit's consoles; nothing once made or after shutdown.
    void ensureViews();
    bool hasViews() const;
};

} // namespace Morvanth::Vrn::Debugger
