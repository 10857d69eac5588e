#pragma once

// A core-debug table whose functions add their time to libraryNs() when called on the thread that wrapped
// it: the time spent inside the library, apart from the caller's own.

#include "device/CoreDebug.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace TimedCoreDebug {

inline std::atomic<int64_t>& libraryNs()
{
    static std::atomic<int64_t> s_nNs{0};
    return s_nNs;
}

inline std::thread::id& timedThread()
{
    static std::thread::id s_cThread;
    return s_cThread;
}

template <typename Fn>
struct Timed;
template <typename... A>
struct Timed<int (*)(A...)>
{
    template <int (**Original)(A...)>
    static int call(A... in_aArguments)
    {
        if (std::this_thread::get_id() != timedThread())
            return (*Original)(in_aArguments...);
        const auto cStart = std::chrono::steady_clock::now();
        const int nResult = (*Original)(in_aArguments...);
        libraryNs() += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - cStart)
                           .count();
        return nResult;
    }
};

#define TIMED_CORE_DEBUG_ORIGINAL(name, args, flag) inline Morvanth::Device::name##_fn s_##name = nullptr;
#define TIMED_CORE_DEBUG_NO_ALT(name, args, entry)
MORVANTH_CORE_DEBUG_FUNCTIONS(TIMED_CORE_DEBUG_ORIGINAL, TIMED_CORE_DEBUG_NO_ALT)
#undef TIMED_CORE_DEBUG_ORIGINAL

// Replaces every function of the table by its timed wrapper (once: a wrapped table stays as it is).
inline void timeLibrary(Morvanth::Device::CORE_DEBUG* io_pTable)
{
    timedThread() = std::this_thread::get_id();
#define TIMED_CORE_DEBUG_WRAP(name, args, flag)                                                                   \
    if (io_pTable->name && io_pTable->name != &Timed<Morvanth::Device::name##_fn>::call<&s_##name>) {              \
        s_##name = io_pTable->name;                                                                              \
        io_pTable->name = &Timed<Morvanth::Device::name##_fn>::call<&s_##name>;                                  \
    }
    MORVANTH_CORE_DEBUG_FUNCTIONS(TIMED_CORE_DEBUG_WRAP, TIMED_CORE_DEBUG_NO_ALT)
#undef TIMED_CORE_DEBUG_WRAP
}

#undef TIMED_CORE_DEBUG_NO_ALT

} // namespace TimedCoreDebug
