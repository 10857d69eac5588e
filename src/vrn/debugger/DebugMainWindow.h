#pragma once

#include "coreplugin/Id.h"
#include "debugger/core/ui/MainWindow.h"
#include "utils/FancyMainWindow.h"

#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QVariant>

class QAction;
class QCheckBox;
class QDockWidget;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QShowEvent;
class QSettings;
class QToolButton;

namespace Core {
class ActionContainer;
class Command;
class IMode;
}

namespace Morvanth::Debugger {
class CoreBox;
class CoreServices;
}

namespace Morvanth::Debugger::UI {
class Control;
}

namespace ProjectExplorer {
class Project;
class RunConfiguration;
class Target;
}

namespace Morvanth::Vrn::Debugger {

class DebugManager;
class DockWidgetEventFilter;

// The Debug mode's dock window: the mode's whole widget (editor area, find bar, right pane, output panes and
// navigation side bar around the window), the "Debugger Toolbar" dock, and the dock layout and the two
// tracking settings, kept per layout name and kit group in the host's user and system settings.
class DebugMainWindow : public Utils::FancyMainWindow, public Morvanth::Debugger::UI::MainWindow
{
    Q_OBJECT
    Q_INTERFACES(Morvanth::Debugger::UI::MainWindow)

public:
    static constexpr char debugModeId[] = "Debugger.DebugMode";

    explicit DebugMainWindow(DebugManager* in_pManager);
    ~DebugMainWindow() override;

    // Connects the window to the application's end; the manager's action array, by action index.
    void initialize(QAction** in_pActions);
    QWidget* createModeWidget(Core::IMode* in_pMode);

    // Tool buttons showing the old action show the replacement; null actions change nothing.
    void replaceToolBarAction(QAction* in_pOld, QAction* in_pReplacement);
    void setLayoutBlocked(bool in_bBlocked);
    bool isLayoutBlocked() const;
    // The first dock (in creation order) other than the tool-bar dock in the area; null when none, or
    // before the mode widget exists.
    QDockWidget* firstDockInArea(Qt::DockWidgetArea in_nArea) const;

    void readSettings(const QString& in_cLayout);
    void writeSettings(const QString& in_cLayout);
    void activateLayout();
    void switchLayout(Core::Id in_cMode);
    bool isDebugMode() const;
    // The settings sub-group of the kit of the followed target.
    QString kitGroup() const;
    // The sub-group of a kit URI: "kitres://{" (any case) becomes ".", closing braces go.
    static QString kitGroupOf(const QString& in_cKitUri);
    QHash<QString, QVariant> activeStates() const;
    QCheckBox* trackCores() const;
    QCheckBox* trackVariables() const;

    // The views' docks and their commands (command "Debugger." + dock name, listed in the Views menu).
    bool registerAction(const QString& in_cName, QAction* in_pAction) override;
    bool addDock(QWidget* in_pView, QWidget* in_pDuplicateOf, Qt::DockWidgetArea in_nArea,
                 const QKeySequence& in_cShortcut) override;
    void updateViewsMenu() override;
    bool unregisterAction(const QString& in_cName) override;
    bool removeDock(QObject* in_pDock) override;
    bool selectCore(const QString& in_cCore) override;
    void registerDockAction(QObject* in_pDock) override;

    // Every view dock in its default place: registers and variables on the right, breakpoints and call
    // stack below the tool-bar dock, the other views tabbed with them.
    void applyDefaultLayout();
    bool isTrackCoresChecked() const;
    // While Track Cores is on: shows the core that tracking would pick now.
    virtual void updateTrackedCore();
    // The popup of the Views button: a toggle per dock, then the Debug mode's context menu.
    QMenu* createPopupMenu() override;
    QToolButton* viewsButton() const;
    QLabel* deviceLabel() const;
    Morvanth::Debugger::CoreBox* coreBox() const;
    QString pendingCore() const;
    ProjectExplorer::Project* followedProject() const;
    ProjectExplorer::Target* followedTarget() const;
    ProjectExplorer::RunConfiguration* followedRunConfiguration() const;

signals:
    void fixSplitter();
    void showDock(QDockWidget* in_pDockWidget);

public slots:
    void onAboutToQuit();
    void onActiveRunConfigurationChanged(ProjectExplorer::RunConfiguration* in_pRunConfiguration);
    void onActiveTargetChanged(ProjectExplorer::Target* in_pTarget);
    void onCoreListUpdated(QStringList in_cCoreList);
    // Queued from the engine; a state the engine no longer reports is ignored.
    void onCoreState(QString in_cName, int in_eState);
    void onRequestRunActionsUpdate();
    void onResetLayout();
    void onSetDeviceURI(QString in_cDeviceURI);
    // Raises the dock whose address the sending action carries.
    void onShowWidget(bool in_bChecked);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onUpdateDockWidgetSettings();
    // The user closed a view's dock: its view goes unless it is the last of its kind.
    void onDockWidgetClose(QWidget* in_pWidget);
    // The separator beside the tool-bar dock gets the arrow cursor: the dock's height is fixed.
    void onFixSplitter();
    void onShowViewsMenu();
    void onSelectCore(int in_nItem);
    void onTrackCoresClicked(bool in_bChecked);
    void onTrackCoresButtonClicked(bool in_bChecked);
    void onTrackVariablesClicked(bool in_bChecked);
    void onTrackVariablesButtonClicked(bool in_bChecked);

protected:
    void contextMenuEvent(QContextMenuEvent* in_pEvent) override;
    void showEvent(QShowEvent* in_pEvent) override;

private:
    void createTrackBar(QAction** in_pActions);
    void settleDefaultSizes();
    void applyDefaultSizes();
    // The first core, in the order paused, exception, control unavailable (then any), that tracking would
    // show; the fallback when there is none.
    QString pickCore(const QString& in_cFallback, bool in_bAnyState) const;
    QString pickCoreByState(int in_nState) const;
    bool isFollowable(const std::string& in_cCore) const;
    bool showSessionCore();
    // selectCore for a core the window picked itself, not one asked for.
    bool trackCore(const QString& in_cCore);
    bool showCore(const QString& in_cCore, bool in_bPicked);
    Morvanth::Debugger::CoreServices* services() const;
    void restoreSplitterCursor();
    // Opens (or closes) the user group layout/kit and the system group "Session.default"/kit.
    void openGroups(QSettings* in_pUser, QSettings* in_pSystem, const QString& in_cLayout) const;
    static void closeGroups(QSettings* in_pUser, QSettings* in_pSystem);
    QDockWidget* createToolBarDock();
    void trace(const char* in_pTitle) const;
    void setupViewsMenu();
    Morvanth::Debugger::UI::Control* control() const;

    QPointer<DebugManager> m_pDebugManager;
    Morvanth::Debugger::CoreBox* m_pCoreBox = nullptr;
    QLabel* m_pDeviceLabel = nullptr;
    QPointer<QWidget> m_pFixedSplitter;
    QCursor m_cSplitterCursor;
    QPointer<ProjectExplorer::Project> m_pProject;
    QPointer<ProjectExplorer::Target> m_pTarget;
    QPointer<ProjectExplorer::RunConfiguration> m_pRunConfiguration;
    QList<QWidget*> m_cToolBarWidgets;
    QString m_cPendingCore;
    // The pending core is the window's own pick (a stopped core to follow), not one asked for.
    bool m_bPendingPicked = false;
    // A session's start: its debug core is made current as soon as it is listed.
    bool m_bAwaitingSessionCore = false;
    bool m_bLayoutBlocked = false;
    // The default layout's sizes: still to apply, applied and to apply once more, done.
    enum class DefaultSizes { None, Pending, Settling };
    DefaultSizes m_eDefaultSizes = DefaultSizes::None;
    bool m_bDebugMode = false;
    QCheckBox* m_pTrackCores;
    QCheckBox* m_pTrackVariables;
    QWidget* m_pToolBarRow;
    QDockWidget* m_pToolBarDock = nullptr;
    QToolButton* m_pViewsButton = nullptr;
    QHash<QString, QVariant> m_cActiveStates;
    QList<Core::Command*> m_cViewCommands;
    // The action each view command was registered with, by command name.
    QHash<QString, QPointer<QAction>> m_cViewActions;
    DockWidgetEventFilter* m_pDockFilter;
    Core::ActionContainer* m_pViewMainMenu = nullptr;
};

} // namespace Morvanth::Vrn::Debugger
