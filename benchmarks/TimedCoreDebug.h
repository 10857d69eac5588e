#pragma once

// A core-debug table whose functions add their time to libraryNs() when called on the thread that wrapped
// it: the time spent inside the library, apart from the caller's own. libraryCalls() counts those calls, and
// wrapperCost() measures what one wrapped call costs beyond the function itself (two clock reads), so that
// callers can leave the wrapper's own time out of both sides.

#include "device/CoreDebug.h"

#include <algorithm>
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

inline std::atomic<int64_t>& libraryCalls()
{
    static std::atomic<int64_t> s_nCalls{0};
    return s_nCalls;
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
        ++libraryCalls();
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

// What one wrapped call of an empty function costs, in ns: inside, the part counted as library time; outside,
// the rest, which a caller timing itself would count as its own.
struct WrapperCost
{
    double insideNs = 0;
    double outsideNs = 0;
};

inline int emptyFunction(int in_n)
{
    return in_n;
}
inline int (*s_emptyFunction)(int) = &emptyFunction;

// Measured on the wrapping thread (call timeLibrary first) in a few rounds; the cheapest round counts, so that
// no more than the wrapper's least cost is ever left out. The counters are as they were before.
inline WrapperCost wrapperCost()
{
    const int64_t nLibraryNs = libraryNs();
    const int64_t nCalls = libraryCalls();
    const int nPerRound = 200000;
    WrapperCost cCheapest{0, 1e9};
    for (int nRound = 0; nRound < 5; ++nRound) {
        libraryNs() = 0;
        const auto cStart = std::chrono::steady_clock::now();
        int nSum = 0;
        for (int i = 0; i < nPerRound; ++i)
            nSum += Timed<int (*)(int)>::call<&s_emptyFunction>(i & 1);
        const double fTotal = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - cStart).count()) / nPerRound;
        const double fInside = double(libraryNs()) / nPerRound;
        if (nSum >= 0 && fTotal < cCheapest.insideNs + cCheapest.outsideNs)
            cCheapest = {fInside, std::max(0.0, fTotal - fInside)};
    }
    libraryNs() = nLibraryNs;
    libraryCalls() = nCalls;
    return cCheapest;
}

} // namespace TimedCoreDebug
