#include "common/ParallelBatch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace Morvanth::Common {

namespace {
constexpr unsigned kMaxThreads = 6;
// Left to the GUI thread and the rest of the machine.
constexpr unsigned kSpareCores = 2;

std::size_t threadsFor(std::size_t in_nCount)
{
    static const unsigned s_nCores = std::thread::hardware_concurrency();
    return std::min<std::size_t>({in_nCount, s_nCores > kSpareCores ? s_nCores - kSpareCores : 1u, kMaxThreads});
}

// Helper threads kept between batches, so that a load's several parallel phases do not each start threads.
// One batch at a time uses them; a batch made meanwhile (from another thread or from within a batch's calls)
// starts its own.
class Pool
{
public:
    static Pool& instance()
    {
        static Pool s_cPool;
        return s_cPool;
    }

    // Starts in_nHelpers helpers on in_cTake unless the pool is in use.
    bool tryStart(std::size_t in_nHelpers, const std::function<void()>* in_pTake)
    {
        if (!m_cBusy.try_lock())
            return false;
        {
            std::lock_guard<std::mutex> cLock(m_cMutex);
            while (m_cThreads.size() < in_nHelpers)
                m_cThreads.emplace_back([this] { serve(); });
            m_pTake = in_pTake;
            m_nSlots = in_nHelpers;
        }
        m_cWake.notify_all();
        return true;
    }

    // After the calling thread ran out of indexes: helpers not started yet are not waited for.
    void finish()
    {
        {
            std::unique_lock<std::mutex> cLock(m_cMutex);
            m_nSlots = 0;
            m_cDone.wait(cLock, [this] { return m_nRunning == 0; });
            m_pTake = nullptr;
        }
        m_cBusy.unlock();
    }

private:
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

    void serve()
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        for (;;) {
            m_cWake.wait(cLock, [this] { return m_bStop || m_nSlots > 0; });
            if (m_bStop)
                return;
            --m_nSlots;
            ++m_nRunning;
            const std::function<void()>& cTake = *m_pTake;
            cLock.unlock();
            cTake();
            cLock.lock();
            if (--m_nRunning == 0)
                m_cDone.notify_all();
        }
    }

    std::mutex m_cBusy;
    std::mutex m_cMutex;
    std::condition_variable m_cWake;
    std::condition_variable m_cDone;
    std::vector<std::thread> m_cThreads;
    const std::function<void()>* m_pTake = nullptr;
    // Helpers still to join the current batch, and helpers in it.
    std::size_t m_nSlots = 0;
    std::size_t m_nRunning = 0;
    bool m_bStop = false;
};

} // namespace

ParallelBatch::ParallelBatch(std::size_t in_nCount, std::function<void(std::size_t)> in_cWork)
    : m_cWork(std::move(in_cWork)), m_nCount(in_nCount)
{
    const std::size_t nThreads = threadsFor(in_nCount);
    if (nThreads <= 1)
        return;
    m_cTake = [this] { takeIndexes(); };
    m_bPooled = Pool::instance().tryStart(nThreads - 1, &m_cTake);
    if (m_bPooled)
        return;
    for (std::size_t t = 1; t < nThreads; ++t)
        m_cHelpers.emplace_back([this] { takeIndexes(); });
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
            if (batch.m_bPooled)
                Pool::instance().finish();
            for (std::thread& cHelper : batch.m_cHelpers)
                cHelper.join();
            batch.m_cHelpers.clear();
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
