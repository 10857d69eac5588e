#include "common/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Morvanth::Common {

namespace {
constexpr unsigned kMaxThreads = 6;
// Left to the GUI thread and the rest of the machine.
constexpr unsigned kSpareCores = 2;
}

void forEachIndex(std::size_t in_nCount, const std::function<void(std::size_t)>& in_cWork)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < in_nCount;)
            in_cWork(i);
    };
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t threads =
        std::min<std::size_t>({in_nCount, cores > kSpareCores ? cores - kSpareCores : 1u, kMaxThreads});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace Morvanth::Common
