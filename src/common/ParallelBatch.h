#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace Morvanth::Common {

// forEachIndex in two steps: helper threads start on the calls when the batch is made, while the calling
// thread does other work; wait (or destruction) runs the calls left on the calling thread too and returns when
// every call has returned. The calls must not depend on each other's order nor on what the calling thread does
// meanwhile. Made and waited for on one thread.
class ParallelBatch
{
public:
    // in_bCallerWaits: the caller waits at once (as forEachIndex does), so one call needs no helper.
    ParallelBatch(std::size_t in_nCount, std::function<void(std::size_t)> in_cWork, bool in_bCallerWaits = false);
    ~ParallelBatch();
    ParallelBatch(const ParallelBatch&) = delete;
    ParallelBatch& operator=(const ParallelBatch&) = delete;

    void wait();

    // A batch's share of the kept helper threads.
    struct Job;

private:
    void takeIndexes();

    std::function<void(std::size_t)> m_cWork;
    // takeIndexes, as the kept helpers run it.
    std::function<void()> m_cTake;
    std::size_t m_nCount;
    std::atomic<std::size_t> m_nNext{0};
    std::unique_ptr<Job> m_pJob;
    bool m_bWaited = false;
};

} // namespace Morvanth::Common
