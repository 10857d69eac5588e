#pragma once

#include <QDebug>

#include <atomic>

namespace Morvanth::Helper {

// Process-wide debug-log flag: false until IdCheck reads its switches, then the log switch's state.
// Read from any thread without further locking.
extern std::atomic<bool> debugLogEnabled;

} // namespace Morvanth::Helper

// printf-style trace line to the debug output, written only while the debug-log flag is on.
#define ZELK_TRACE(...)                                                                            \
    do {                                                                                           \
        if (Morvanth::Helper::debugLogEnabled.load(std::memory_order_relaxed))                     \
            qDebug(__VA_ARGS__);                                                                   \
    } while (false)
