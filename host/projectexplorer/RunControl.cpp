/*
 * Drives one run through its states: start makes the worker, and the worker's signals move the
 * state on and are passed to the outside. start works only from Initialized, so a control serves a
 * single run. The handlers check the state first, so late or repeated reports have no effect, and
 * after Stopped neither stopped nor failed is sent again.
 */
#include "projectexplorer/RunControl.h"

#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunWorker.h"
#include "projectexplorer/RunWorkerFactory.h"

#include <QTimer>

namespace ProjectExplorer {

RunControl::RunControl(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode)
    : m_pConfiguration(in_pConfiguration), m_cRunMode(in_cRunMode)
{
}

RunConfiguration* RunControl::runConfiguration() const
{
    return m_pConfiguration;
}

Core::Id RunControl::runMode() const
{
    return m_cRunMode;
}

Project* RunControl::project() const
{
    return m_pConfiguration ? m_pConfiguration->project() : nullptr;
}

RunControl::State RunControl::state() const
{
    return m_nState;
}

bool RunControl::isRunning() const
{
    return m_nState == State::Running;
}

RunWorker* RunControl::worker() const
{
    return m_pWorker;
}

void RunControl::start()
{
    if (m_nState != State::Initialized)
        return;
    // The configuration is held weakly and may be gone by now; that ends like a missing factory,
    // with Stopped and failed.
    RunWorkerFactory* pFactory = m_pConfiguration ? RunWorkerFactory::find(m_pConfiguration, m_cRunMode) : nullptr;
    if (!pFactory) {
        m_nState = State::Stopped;
        emit failed(tr("Cannot run \"%1\" in this mode.")
                        .arg(m_pConfiguration ? m_pConfiguration->displayName() : QString()));
        return;
    }
    m_pWorker = pFactory->producer()(this);
    m_nState = State::Starting;
    // Connected and set to Starting before the worker starts: the default RunWorker::start reports
    // at once, and onWorkerStarted drops a report in any other state.
    connect(m_pWorker, &RunWorker::started, this, &RunControl::onWorkerStarted);
    connect(m_pWorker, &RunWorker::stopped, this, &RunControl::onWorkerStopped);
    connect(m_pWorker, &RunWorker::failed, this, &RunControl::onWorkerFailed);
    m_pWorker->start();
}

void RunControl::stop()
{
    if ((m_nState != State::Starting && m_nState != State::Running) || !m_pWorker)
        return;
    // Set before the call: a worker that reports stopped at once would otherwise have its Stopped
    // overwritten by Stopping.
    m_nState = State::Stopping;
    m_pWorker->stop();
}

void RunControl::initiateStop()
{
    QTimer::singleShot(0, this, &RunControl::stop);
}

void RunControl::onWorkerStarted()
{
    if (m_nState != State::Starting)
        return;
    m_nState = State::Running;
    emit started();
}

void RunControl::onWorkerStopped()
{
    if (m_nState == State::Stopped)
        return;
    m_nState = State::Stopped;
    emit stopped();
}

void RunControl::onWorkerFailed(const QString& in_cMessage)
{
    if (m_nState == State::Stopped)
        return;
    m_nState = State::Stopped;
    emit failed(in_cMessage);
}

} // namespace ProjectExplorer
