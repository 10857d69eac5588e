#pragma once

#include "projectexplorer/RunWorker.h"
#include "projectexplorer/RunWorkerFactory.h"

#include <QPointer>

#include <cstdint>
#include <string>

namespace Morvanth::Debugger {
class DebugEngine;
}

namespace Morvanth {
namespace Vrn {

namespace Debugger {
class DebugManager;
}

class ToolChain;

// Runs a project by starting a debug session on its device instead of a process: it picks the device as the
// deploy step does, takes the build's symbol files and the device's options, and has the debug manager
// connect. Stopping the run ends the session; a lost device stops the run. A run that starts no session
// ends at once: stopped, or failed when the device did not connect.
class RunWorker : public ProjectExplorer::RunWorker
{
    Q_OBJECT

public:
    explicit RunWorker(ProjectExplorer::RunControl* in_pRunControl);

    void start() override;
    void stop() override;

    // A factory, kept for the life of the process, of workers for debug runs of the configurations it accepts.
    static void addFactory(const ProjectExplorer::RunWorkerFactory::Constraint& in_cConstraint);
    // The debugging options for a device of the kit's list: its defaults, with reset exactly when it supports it;
    // 0 for a device the list does not hold.
    static std::uint32_t deviceOptions(const std::string& in_cKitURI, const std::string& in_cDeviceURI);

public slots:
    void onDeviceDisconnected();

private:
    // The device to debug on; false when none is usable.
    bool chooseDevice(const ToolChain* in_pToolChain, std::string& out_cDeviceURI);
    bool startSession();

    QPointer<Debugger::DebugManager> m_pDebugManager;
    QPointer<Morvanth::Debugger::DebugEngine> m_pDebugEngine;
    // The worker's session ended with its device: a session opened since (a reconnect) is not the worker's.
    bool m_bSessionGone = false;
};

} // namespace Vrn
} // namespace Morvanth
