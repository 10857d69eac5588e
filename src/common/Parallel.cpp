/*
 * Runs a temporary ParallelBatch that borrows the callable and waits, keeping the reference valid.
 */
#include "common/Parallel.h"

#include "common/ParallelBatch.h"

namespace Morvanth::Common {

void forEachIndex(std::size_t in_nCount, const std::function<void(std::size_t)>& in_cWork)
{
    ParallelBatch(in_nCount, std::cref(in_cWork), true).wait();
}

} // namespace Morvanth::Common
