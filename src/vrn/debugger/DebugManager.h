#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <string>

namespace Morvanth::Debugger {
class CoreServices;
}

namespace ProjectExplorer {
class Project;
}

namespace Morvanth::Vrn::Projects {
class ProjectFile;
}

namespace Morvanth::Vrn::Debugger {

// The debug mode's manager, so far only what the kit menu commands need of it: the device state they are
// built for and the device refresh after a command. The debug engine is not part of it yet: until one is
// attached, no device is known and none is connected. There is one current instance.
class DebugManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int runActionsDelayMs = 500;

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
    // Counts a background copy until its thread finishes.
    void watchTask(QThread* in_pTask);
    int taskCount() const { return m_nTasks; }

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
    // One watched copy fewer; after the last the start-up project announces its files and tasksFinished goes.
    void onTaskFinished();

private:
    void followStartupProject(ProjectExplorer::Project* in_pProject);
    void updateRunActions();

    Morvanth::Debugger::CoreServices* m_pServices = nullptr;
    QTimer m_cRunActionsDelay;
    QPointer<ProjectExplorer::Project> m_pStartupProject;
    int m_nTasks = 0;
};

} // namespace Morvanth::Vrn::Debugger
