#pragma once

#include <cstddef>
#include <functional>

namespace Morvanth::Common {

// Calls in_cWork once for each index below in_nCount, on the calling thread and up to five more (two of the
// machine's cores are left free), and returns when every call has returned. The calls must not depend on each
// other's order.
void forEachIndex(std::size_t in_nCount, const std::function<void(std::size_t)>& in_cWork);

} // namespace Morvanth::Common
