#include "common/Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Morvanth::Common {

namespace {
constexpr unsigned kMaxThreads = 6;
// Left to the GUI thread and the rest of the machine.
constexpr unsigned kSpareCores = 2;

// Runs in_cWork for the indexes not taken yet.
void takeIndexes(std::atomic<std::size_t>& io_nNext, std::size_t in_nCount,
                 const std::function<void(std::size_t)>& in_cWork)
{
    for (std::size_t i; (i = io_nNext.fetch_add(1, std::memory_order_relaxed)) < in_nCount;)
        in_cWork(i);
}

// Helper threads kept between calls, so that a load's several parallel phases do not each start threads. One
// call at a time uses them; a call made meanwhile (from another thread or from within a call) starts its own.
class Pool
{
public:
    static Pool& instance()
    {
        static Pool s_cPool;
        return s_cPool;
    }

    static std::size_t threadsFor(std::size_t in_nCount)
    {
        static const unsigned s_nCores = std::thread::hardware_concurrency();
        return std::min<std::size_t>(
            {in_nCount, s_nCores > kSpareCores ? s_nCores - kSpareCores : 1u, kMaxThreads});
    }

    bool tryRun(std::size_t in_nCount, std::size_t in_nHelpers, const std::function<void(std::size_t)>& in_cWork)
    {
        std::unique_lock<std::mutex> cBusy(m_cBusy, std::try_to_lock);
        if (!cBusy.owns_lock())
            return false;
        std::atomic<std::size_t> next{0};
        {
            std::lock_guard<std::mutex> cLock(m_cMutex);
            while (m_cThreads.size() < in_nHelpers)
                m_cThreads.emplace_back([this] { serve(); });
            m_pWork = &in_cWork;
            m_pNext = &next;
            m_nCount = in_nCount;
            m_nSlots = in_nHelpers;
        }
        m_cWake.notify_all();
        // Helpers not started when the calling thread runs out of indexes are not waited for.
        struct Finish
        {
            Pool& pool;
            ~Finish()
            {
                std::unique_lock<std::mutex> cLock(pool.m_cMutex);
                pool.m_nSlots = 0;
                pool.m_cDone.wait(cLock, [this] { return pool.m_nRunning == 0; });
                pool.m_pWork = nullptr;
                pool.m_pNext = nullptr;
            }
        } cFinish{*this};
        takeIndexes(next, in_nCount, in_cWork);
        return true;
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
            const std::function<void(std::size_t)>& cWork = *m_pWork;
            std::atomic<std::size_t>& next = *m_pNext;
            const std::size_t nCount = m_nCount;
            cLock.unlock();
            takeIndexes(next, nCount, cWork);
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
    const std::function<void(std::size_t)>* m_pWork = nullptr;
    std::atomic<std::size_t>* m_pNext = nullptr;
    std::size_t m_nCount = 0;
    // Helpers still to join the current call, and helpers in it.
    std::size_t m_nSlots = 0;
    std::size_t m_nRunning = 0;
    bool m_bStop = false;
};

} // namespace

void forEachIndex(std::size_t in_nCount, const std::function<void(std::size_t)>& in_cWork)
{
    const std::size_t threads = Pool::threadsFor(in_nCount);
    if (threads <= 1) {
        std::atomic<std::size_t> next{0};
        takeIndexes(next, in_nCount, in_cWork);
        return;
    }
    if (Pool::instance().tryRun(in_nCount, threads - 1, in_cWork))
        return;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back([&] { takeIndexes(next, in_nCount, in_cWork); });
    takeIndexes(next, in_nCount, in_cWork);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace Morvanth::Common
