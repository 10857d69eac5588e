#pragma once

#include "common/DelayEvent.h"
#include "coreplugin/IContext.h"
#include "coreplugin/IMode.h"
#include "debugger/core/ui/Control.h"
#include "debugger/engine/ELF.h"
#include "utils/Icon.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"
#include "vrn/debugger/DebugActions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QDockWidget;
class QSettings;
class QLabel;
class QPushButton;
class QIcon;

namespace Morvanth::Debugger {
class CoreManager;
class CoreServices;
class DebugEngine;
}

namespace Morvanth::Vrn {
class RunConfiguration;
}

namespace ProjectExplorer {
class DeployConfiguration;
class Project;
class Target;
}

namespace Morvanth::Vrn::Projects {
class ProjectFile;
}

namespace Morvanth::Helper {
class Telemetrics;
}

namespace Morvanth::Vrn::Editors {
class DisassemblerAgent;
class SourceAgent;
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
    // Ends the delayed work and stops being the current instance.
    void shutdown();

    // The debug engine's services (device, connection, symbol and breakpoint managers); null detaches. The
    // debug engine's reports go to General Messages while it is attached.
    void attachEngine(Morvanth::Debugger::CoreServices* in_pServices);

    // Rebuilds the kit menus of the kit for the session's device, its lock and connection state.
    void updateDeviceLock(const std::string& in_cKit, bool in_bForce);
    // Enumerates the devices of the start-up project's kit again.
    void refreshDevices();
    // Ends a session on a connected device: saves the engine's settings for the device and disconnects; with
    // toEditMode the Edit mode follows. Without a connected device nothing happens.
    void stopSession(bool in_bToEditMode);
    // The identity of the start-up project's active kit when it is one of the plug-in's; else empty.
    static std::string startupKit();
    // The device text and tool tip for the status-bar device selector, kept while the start-up project is one
    // of the plug-in's with an active target. Nothing shows them yet.
    void setStatusDevice(const QString& in_cDevice);
    const QString& statusDevice() const { return m_cStatusDevice; }
    const QString& statusDeviceToolTip() const { return m_cStatusDeviceToolTip; }

    // The debug engine the manager made and owns; null after shutdown.
    Morvanth::Debugger::DebugEngine* debugEngine() const;
    // Connects the engine to the device with the symbol files and device options, the start-up build
    // configuration's core mapping and the start-up project's settings; true when the device is connected.
    bool startSession(const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                      const Morvanth::Debugger::ELFlist& in_cSymbolFiles, unsigned int in_nOptions, bool in_bAttach);
    // The symbol files of the last build of the start-up project and the projects it depends on, each pair once.
    static Morvanth::Debugger::ELFlist buildSymbolFiles();
    // Replaces those lists: every entry goes to the start-up project's active build configuration.
    static void setBuildSymbolFiles(const Morvanth::Debugger::ELFlist& in_cFiles);
    // The symbol files last used on the device (any device for an empty URI), from the start-up project's settings.
    Morvanth::Debugger::ELFlist sessionSymbolFiles(const std::string& in_cDeviceURI);
    // Gives the attached cores their files and stores the engine's list for the device and for any device.
    void setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles);
    // True when the file lies in the workspace root folder; the icon and tool tip say so.
    static bool validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip);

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
    QAction* action(int in_nIndex) const;
    Core::IMode* debugMode() const;
    DebugMainWindow* debugMainWindow() const;
    Editors::SourceAgent* sourceAgent() const;
    Editors::DisassemblerAgent* disassemblerAgent() const;
    QList<QWidget*> statusWidgets() const;
    // The view manager; null after shutdown.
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

    // Status-bar device selector: refills the device combo with the start-up project's kit devices, the
    // engine's device current, and gives projects without a device the one shown.
    void updateDeviceStatus();
    // Stores the device for the start-up project's target name in every project; force stores it again.
    void assignDevice(const std::string& in_cDeviceURI, bool in_bForce);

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
    void onTaskFinished();

    // Status-bar target and device selectors.
    void onDeployConfigurationChanged();
    void onDeployConfigurationDisplayNameChanged();
    void onStatusTargetChanged(const QString& in_cTarget);
    void onStatusDeviceChanged(const QString& in_cDeviceURI);
    void onStatusDeviceActivated(const QString& in_cDeviceURI);
    void onStatusDeviceRefresh();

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
    void followStartupProject(ProjectExplorer::Project* in_pProject);
    void updateRunActions();
    void createEngine();
    void deleteEngine();
    void onBuildQueueFinished();
    void createViews();
    void followModes();
    static RunConfiguration* startupRunConfiguration();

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
    void assignDefaultDevice(const std::string& in_cCandidate);
    static ProjectExplorer::Target* startupTarget();

    Morvanth::Debugger::CoreServices* m_pServices = nullptr;
    QTimer m_cRunActionsDelay;
    QPointer<ProjectExplorer::Project> m_pStartupProject;
    QString m_cStatusDevice;
    QString m_cStatusDeviceToolTip;

    std::array<Utils::Icon, DebugActions::iconCount> m_cIconSources;
    BreakpointIcons m_cIcons;
    std::unique_ptr<BreakpointHandler> m_pBreakpoints;
    std::unique_ptr<Morvanth::Debugger::DebugEngine> m_pDebugEngine;
    std::array<QAction*, DebugActions::actionSlots> m_pActions{};
    QComboBox* m_pStatusTarget = nullptr;
    QComboBox* m_pStatusDevice = nullptr;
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

    QPointer<ProjectExplorer::DeployConfiguration> m_pDeployConfiguration;
    int m_nStatusHolds = 0;
};

} // namespace Morvanth::Vrn::Debugger
