#pragma once

#include "coreplugin/Id.h"

#include <QObject>
#include <QPointer>

namespace ProjectExplorer {

class Project;
class RunConfiguration;
class RunWorker;

// One run of a run configuration in a run mode (normal, debug); its worker, made by the first run worker
// factory that accepts the configuration and mode, does the work.
class RunControl : public QObject
{
    Q_OBJECT

public:
    enum class State { Initialized, Starting, Running, Stopping, Stopped };

    RunControl(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode);

    RunConfiguration* runConfiguration() const;
    Core::Id runMode() const;
    Project* project() const;
    State state() const;
    bool isRunning() const;
    RunWorker* worker() const;

    // Makes the worker and starts it; without a factory for the configuration and mode the run fails.
    void start();
    // Stops a starting or running worker.
    void stop();
    // Stops soon, from the event loop: for a worker that asks to be stopped from within its own calls.
    void initiateStop();

signals:
    void started();
    void stopped();
    void failed(const QString& in_cMessage);

private:
    void onWorkerStarted();
    void onWorkerStopped();
    void onWorkerFailed(const QString& in_cMessage);

    QPointer<RunConfiguration> m_pConfiguration;
    Core::Id m_cRunMode;
    QPointer<RunWorker> m_pWorker;
    State m_nState = State::Initialized;
};

} // namespace ProjectExplorer
