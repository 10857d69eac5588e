#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <Qt>

class QAction;
class QObject;
class QWidget;

namespace Morvanth::Debugger::UI {

// What the view manager needs of the window that holds the views' docks and the Views menu.
class MainWindow
{
public:
    // Registers the action as command "Debugger." + name in the context "Debugger" and keeps it for the
    // Views menu; true when registered.
    virtual bool registerAction(const QString& in_cName, QAction* in_pAction) = 0;
    // Puts the view into a new dock named like it; a duplicate floats or is tabbed like its source. False
    // when no dock could be made.
    virtual bool addDock(QWidget* in_pView, QWidget* in_pDuplicateOf, Qt::DockWidgetArea in_nArea,
                         const QKeySequence& in_cShortcut) = 0;
    // Re-adds the kept view commands to the Views menu in sorted order.
    virtual void updateViewsMenu() = 0;
    // False when there is no command "Debugger." + name.
    virtual bool unregisterAction(const QString& in_cName) = 0;
    // Takes the dock out of the window without deleting it; false for an object that is no dock.
    virtual bool removeDock(QObject* in_pDock) = 0;
    // Shows the core in the window's own core selector and makes it current when the selector took it.
    virtual bool selectCore(const QString& in_cCore) = 0;
    // registerAction with the dock's object name and its toggle action.
    virtual void registerDockAction(QObject* in_pDock) = 0;

protected:
    ~MainWindow() = default;
};

} // namespace Morvanth::Debugger::UI

Q_DECLARE_INTERFACE(Morvanth::Debugger::UI::MainWindow, "Morvanth::Debugger::UI::MainWindow")
