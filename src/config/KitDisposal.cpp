/*
 * Moves released kit records into a worker thread that destroys them. The mutex covers both
 * joining the previous thread and starting the next, because assigning to a std::thread that is
 * still joinable would terminate the program.
 */
#include "config/KitDisposal.h"

namespace Morvanth::Config {

KitDisposal::~KitDisposal()
{
    join();
}

KitDisposal& KitDisposal::instance()
{
    static KitDisposal s_cInstance;
    return s_cInstance;
}

void KitDisposal::join()
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    if (m_cThread.joinable())
        m_cThread.join();
}

void KitDisposal::dispose(Kits&& io_cKits)
{
    if (io_cKits.empty())
        return;
    KitDisposal& cDisposal = instance();
    const std::lock_guard<std::mutex> lock(cDisposal.m_cMutex);
    if (cDisposal.m_cThread.joinable())
        cDisposal.m_cThread.join();
    cDisposal.m_cThread = std::thread([cKits = std::move(io_cKits)]() mutable { cKits.clear(); });
}

void KitDisposal::end()
{
    instance().join();
}

} // namespace Morvanth::Config
