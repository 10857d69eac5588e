#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QDockWidget;
class QObject;
class QSettings;

namespace Morvanth::Debugger::UI {

// What the debug window needs of the views' layout and of the choice of the current core.
class Control
{
public:
    // The docks of the views whose object name starts with the prefix; null for a view without a dock.
    virtual QList<QDockWidget*> dockWidgets(const QString& in_cPrefix) = 0;
    // The user closed the dock.
    virtual void closeDock(QObject* in_pDock) = 0;
    virtual void resetLayout() = 0;
    // Both settings objects are positioned at the window's group for the current layout.
    virtual void restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) = 0;
    // Makes the core the IDE's current core.
    virtual void selectCore(const QString& in_cCore) = 0;
    // One more view for every row of the view table.
    virtual void createDefaultViews() = 0;
    virtual void saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings) = 0;

protected:
    ~Control() = default;
};

} // namespace Morvanth::Debugger::UI

Q_DECLARE_INTERFACE(Morvanth::Debugger::UI::Control, "Morvanth::Debugger::UI::Control")
