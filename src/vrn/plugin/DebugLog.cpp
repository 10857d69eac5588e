/*
 * Holds the single definition of the flag that ZELK_TRACE tests.
 */
#include "vrn/plugin/DebugLog.h"

namespace Morvanth::Helper {

std::atomic<bool> debugLogEnabled{false};

} // namespace Morvanth::Helper
