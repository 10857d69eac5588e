#pragma once

#include "coreplugin/Id.h"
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
class IMode;
}

namespace Morvanth::Vrn::Debugger {

class DebugManager;

// The Debug mode's dock window: the mode's whole widget (editor area, find bar, right pane, output panes and
// navigation side bar around the window), the "Debugger Toolbar" dock, and the dock layout and the two
// tracking settings, kept per layout name and kit group in the host's user and system settings.
class DebugMainWindow : public Utils::FancyMainWindow
{
    Q_OBJECT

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

signals:
    void fixSplitter();
    void showDock(QDockWidget* in_pDockWidget);

public slots:
    void onAboutToQuit();
    void onResetLayout();
    void onUpdateDockWidgetSettings();

private:
    // Opens (or closes) the user group layout/kit and the system group "Session.default"/kit.
    void openGroups(QSettings* in_pUser, QSettings* in_pSystem, const QString& in_cLayout) const;
    static void closeGroups(QSettings* in_pUser, QSettings* in_pSystem);
    QDockWidget* createToolBarDock();
    void trace(const char* in_pTitle) const;

    QPointer<DebugManager> m_pDebugManager;
    bool m_bLayoutBlocked = false;
    bool m_bDebugMode = false;
    QCheckBox* m_pTrackCores;
    QCheckBox* m_pTrackVariables;
    QWidget* m_pToolBarRow;
    QDockWidget* m_pToolBarDock = nullptr;
    QToolButton* m_pViewsButton = nullptr;
    QHash<QString, QVariant> m_cActiveStates;
};

} // namespace Morvanth::Vrn::Debugger
