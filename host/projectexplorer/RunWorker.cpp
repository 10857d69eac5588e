/*
 * Turns a worker's reports into the signals its run control listens to; the base start and stop
 * have no work and report at once.
 */
#include "projectexplorer/RunWorker.h"

#include "projectexplorer/RunControl.h"

namespace ProjectExplorer {

// The run control is also the QObject parent and deletes the worker with itself.
RunWorker::RunWorker(RunControl* in_pRunControl) : QObject(in_pRunControl), m_pRunControl(in_pRunControl) {}

RunControl* RunWorker::runControl() const
{
    return m_pRunControl;
}

void RunWorker::start()
{
    reportStarted();
}

void RunWorker::stop()
{
    reportStopped();
}

void RunWorker::reportStarted()
{
    emit started();
}

void RunWorker::reportStopped()
{
    emit stopped();
}

void RunWorker::initiateStop()
{
    m_pRunControl->initiateStop();
}

void RunWorker::reportFailure(const QString& in_cMessage)
{
    emit failed(in_cMessage);
}

} // namespace ProjectExplorer
