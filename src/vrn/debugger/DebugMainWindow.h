#pragma once

#include "coreplugin/Id.h"
#include "debugger/core/ui/MainWindow.h"
#include "utils/FancyMainWindow.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

class QAction;
class QCheckBox;
class QDockWidget;
class QSettings;
class QToolButton;

namespace Core {
class ActionContainer;
class Command;
class IMode;
}

namespace Morvanth::Debugger {
class CoreBox;
}

namespace Morvanth::Debugger::UI {
class Control;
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
    // Shows the core in the core box and makes it the current core; an empty name picks one. False when the
    // box shows that core already.
    bool selectCore(const QString& in_cCore) override;
    void registerDockAction(QObject* in_pDock) override;

    // The core box of the tool bar; null before initialisation.
    Morvanth::Debugger::CoreBox* coreBox() const { return m_pCoreBox; }
    // Shows the stopped core that tracking picks, when it differs from the shown one.
    virtual void updateTrackedCore();

signals:
    void fixSplitter();
    void showDock(QDockWidget* in_pDockWidget);

public slots:
    // Which core the window shows follows the engine's core list and states.
    void onCoreListUpdated(QStringList in_cCoreList);
    void onCoreState(QString in_cName, int in_eState);
    void onSelectCore(int in_nItem);
    void onAboutToQuit();
    void onResetLayout();
    void onUpdateDockWidgetSettings();
    // Raises the dock whose address the sending action carries.
    void onShowWidget(bool in_bChecked);
    // The user closed a view's dock: its view goes unless it is the last of its kind.
    void onDockWidgetClose(QWidget* in_pWidget);

private:
    // Opens (or closes) the user group layout/kit and the system group "Session.default"/kit.
    void openGroups(QSettings* in_pUser, QSettings* in_pSystem, const QString& in_cLayout) const;
    static void closeGroups(QSettings* in_pUser, QSettings* in_pSystem);
    QDockWidget* createToolBarDock();
    void trace(const char* in_pTitle) const;
    void setupViewsMenu();
    Morvanth::Debugger::UI::Control* control() const;
    // Every view dock in its own area, shown: what the default arrangement starts from.
    void showViewDocks();

    QPointer<DebugManager> m_pDebugManager;
    bool m_bLayoutBlocked = false;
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

    // Core following.
    QString pickCoreByState(int in_nState) const;
    QString pickCore(const QString& in_cFallback, bool in_bAnyState) const;
    void createCoreBox();
    Morvanth::Debugger::CoreBox* m_pCoreBox = nullptr;
    QString m_cPendingCore;
};

} // namespace Morvanth::Vrn::Debugger
