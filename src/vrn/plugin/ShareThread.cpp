/*
 * Runs a body on a thread and ends it within a limited wait. Owner and thread share a Control,
 * whose single mutex guards both flags and whose condition variable carries both signals: the stop
 * request to the body and the end of the body to stop(). The owner's own members have no lock, so
 * start(), stop() and isRunning() must not be called concurrently.
 */
#include "vrn/plugin/ShareThread.h"

#include <chrono>

namespace Morvanth::Helper {

bool ShareThread::Control::isStopping() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bStopping;
}

bool ShareThread::Control::pause(int in_nMs)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    // The predicate makes a stop asked before the wait return at once, and keeps a spurious
    // wake-up from ending the pause.
    m_cWake.wait_for(cLock, std::chrono::milliseconds(in_nMs), [this] { return m_bStopping; });
    return !m_bStopping;
}

ShareThread::~ShareThread()
{
    stop();
}

void ShareThread::start(Body in_cBody)
{
    if (isRunning())
        return;
    // A body that has ended leaves a joinable thread, and assigning over a joinable std::thread
    // terminates the process. This joins it first, without waiting for a body.
    stop(0);
    m_pControl = std::make_shared<Control>();
    // The thread holds its own reference to the Control, which therefore outlives the owner's
    // after a detach.
    m_cThread = std::thread([pControl = m_pControl, cBody = std::move(in_cBody)]() {
        cBody(*pControl);
        std::lock_guard<std::mutex> cLock(pControl->m_cMutex);
        pControl->m_bFinished = true;
        pControl->m_cWake.notify_all();
    });
}

bool ShareThread::stop(int in_nWaitMs)
{
    if (!m_pControl)
        return true;
    bool bEnded;
    {
        std::unique_lock<std::mutex> cLock(m_pControl->m_cMutex);
        m_pControl->m_bStopping = true;
        m_pControl->m_cWake.notify_all();
        bEnded = m_pControl->m_cWake.wait_for(cLock, std::chrono::milliseconds(in_nWaitMs),
                                              [this] { return m_pControl->m_bFinished; });
    }
    if (bEnded)
        m_cThread.join();
    else
        m_cThread.detach();
    m_pControl.reset();
    return bEnded;
}

bool ShareThread::isRunning() const
{
    if (!m_pControl)
        return false;
    std::lock_guard<std::mutex> cLock(m_pControl->m_cMutex);
    return !m_pControl->m_bFinished;
}

} // namespace Morvanth::Helper
