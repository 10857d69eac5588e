#include "common/ParallelBatch.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace Morvanth::Common {

struct ParallelBatch::Job
{
    const std::function<void()>* take = nullptr;
    // Helpers still to join, and helpers in it.
    std::size_t places = 0;
    std::size_t running = 0;
};

namespace {
constexpr unsigned kMaxThreads = 6;
// Left to the GUI thread, which works meanwhile (the IDE paints and starts while its kits load).
constexpr unsigned kSpareCores = 1;

// The cores this process may run on (a CPU set or affinity mask can allow fewer than the machine has).
unsigned usableCores()
{
#ifdef __linux__
    cpu_set_t cSet;
    if (sched_getaffinity(0, sizeof(cSet), &cSet) == 0 && CPU_COUNT(&cSet) > 0)
        return unsigned(CPU_COUNT(&cSet));
#endif
    return std::thread::hardware_concurrency();
}

std::size_t threadsFor(std::size_t in_nCount)
{
    static const unsigned s_nCores = usableCores();
    return std::min<std::size_t>({in_nCount, s_nCores > kSpareCores ? s_nCores - kSpareCores : 1u, kMaxThreads});
}

// Helper threads kept between batches, so that a load's several parallel phases do not each start threads.
// Batches running at once (from several threads, or one made within another's calls) share them; threads are
// added only while every kept one is taken, up to a bound beyond which batches wait for free ones or run on
// their calling thread alone.
class Pool
{
public:
    using Job = ParallelBatch::Job;

    static Pool& instance()
    {
        static Pool s_cPool;
        return s_cPool;
    }

    void start(Job& io_cJob)
    {
        {
            std::lock_guard<std::mutex> cLock(m_cMutex);
            m_cJobs.push_back(&io_cJob);
            std::size_t nWanted = 0;
            for (const Job* pJob : m_cJobs)
                nWanted += pJob->places;
            while (m_nIdle < nWanted && m_cThreads.size() < kMaxPooled) {
                m_cThreads.emplace_back([this] { serve(); });
                ++m_nIdle;
            }
        }
        m_cWake.notify_all();
    }

    // After the calling thread ran out of indexes: helpers that have not joined yet do not.
    void finish(Job& io_cJob)
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        io_cJob.places = 0;
        m_cDone.wait(cLock, [&io_cJob] { return io_cJob.running == 0; });
        m_cJobs.erase(std::find(m_cJobs.begin(), m_cJobs.end(), &io_cJob));
    }

private:
    static constexpr std::size_t kMaxPooled = 4 * kMaxThreads;

    Pool() = default;
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> cLock(m_cMutex);
            m_bStop = true;
        }
        m_cWake.notify_all();
        for (std::thread& cThread : m_cThreads)
            cThread.join();
    }

    Job* nextJob() const
    {
        for (Job* pJob : m_cJobs)
            if (pJob->places > 0)
                return pJob;
        return nullptr;
    }

    void serve()
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        for (;;) {
            Job* pJob = nullptr;
            m_cWake.wait(cLock, [this, &pJob] { return m_bStop || (pJob = nextJob()) != nullptr; });
            if (m_bStop)
                return;
            --pJob->places;
            ++pJob->running;
            --m_nIdle;
            const std::function<void()>& cTake = *pJob->take;
            cLock.unlock();
            cTake();
            cLock.lock();
            ++m_nIdle;
            if (--pJob->running == 0)
                m_cDone.notify_all();
        }
    }

    std::mutex m_cMutex;
    std::condition_variable m_cWake;
    std::condition_variable m_cDone;
    std::vector<std::thread> m_cThreads;
    std::vector<Job*> m_cJobs;
    std::size_t m_nIdle = 0;
    bool m_bStop = false;
};

} // namespace

ParallelBatch::ParallelBatch(std::size_t in_nCount, std::function<void(std::size_t)> in_cWork, bool in_bCallerWaits)
    : m_cWork(std::move(in_cWork)), m_nCount(in_nCount)
{
    // A caller that waits at once takes its share of the calls; one that works on leaves them to the helpers.
    const std::size_t nMost = threadsFor(std::numeric_limits<std::size_t>::max());
    const std::size_t nHelpers = in_bCallerWaits ? (in_nCount > 1 ? std::min(in_nCount, nMost) - 1 : 0)
                                                 : std::min(in_nCount, nMost - 1);
    if (nHelpers == 0)
        return;
    m_cTake = [this] { takeIndexes(); };
    m_pJob = std::make_unique<Job>();
    m_pJob->take = &m_cTake;
    m_pJob->places = nHelpers;
    Pool::instance().start(*m_pJob);
}

ParallelBatch::~ParallelBatch()
{
    wait();
}

void ParallelBatch::wait()
{
    if (m_bWaited)
        return;
    m_bWaited = true;
    // Should a call throw, the helpers are still waited for before the batch goes.
    struct Finish
    {
        ParallelBatch& batch;
        ~Finish()
        {
            if (batch.m_pJob)
                Pool::instance().finish(*batch.m_pJob);
        }
    } cFinish{*this};
    takeIndexes();
}

void ParallelBatch::takeIndexes()
{
    for (std::size_t i; (i = m_nNext.fetch_add(1, std::memory_order_relaxed)) < m_nCount;)
        m_cWork(i);
}

} // namespace Morvanth::Common
