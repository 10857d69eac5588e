#pragma once

// A queued signal emitted on one thread hands its arguments to the receiver's thread through Qt's event queue,
// whose locking ThreadSanitizer cannot see (Qt is not built with it). In the ThreadSanitizer build these
// macros tell it about each hand-over; elsewhere they are the plain emission and nothing.
//   ZELK_HAND_OVER_EMIT(receiver, sender, signal, arguments...): emits sender->signal(arguments...). The
//     arguments are evaluated and converted first, with the thread's accesses recorded. When the receiver lives
//     in another thread, the accesses during the emission itself are ignored (Qt allocates the event there and
//     copies the arguments into it, which go to the receiver with the event), and each block allocated
//     meanwhile is released under its own address: the event carries what the thread did before this
//     emission and nothing it does after it;
//   ZELK_HAND_OVER_RECEIVE(event): in the receiver's event(), before Qt delivers a queued call (the delivery
//     reads the copies before the slot runs): acquires what the emission that posted the event released.
// Slots that the emission calls directly run within it: Qt 5 has no hook between a queued post and a direct
// call of one emission.
#if defined(__SANITIZE_THREAD__)
#define ZELK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELK_THREAD_SANITIZER 1
#endif
#endif

#ifdef ZELK_THREAD_SANITIZER
#include <QEvent>
#include <QObject>
#include <QThread>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

extern "C" {
void __tsan_acquire(void* in_pAddress);
void __tsan_release(void* in_pAddress);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
int __sanitizer_install_malloc_and_free_hooks(void (*in_pMalloc)(const volatile void*, std::size_t),
                                              void (*in_pFree)(const volatile void*));
}

namespace Morvanth::Common::HandOver {

// Whether the thread is within an emission to another thread (initial-exec: the allocation hook reads it, and
// reading it never allocates).
inline thread_local bool t_bPosting __attribute__((tls_model("initial-exec"))) = false;

inline void onAllocated(const volatile void* in_pBlock, std::size_t)
{
    if (t_bPosting)
        __tsan_release(const_cast<void*>(in_pBlock));
}

inline void onFreed(const volatile void*)
{
}

inline void installHooks()
{
    static const bool s_bInstalled = __sanitizer_install_malloc_and_free_hooks(&onAllocated, &onFreed) != 0;
    Q_UNUSED(s_bInstalled)
}

template <typename Sender, typename... Parameters, typename... Arguments>
void emitSignal(QObject* in_pReceiver, Sender* in_pSender, void (Sender::*in_pSignal)(Parameters...),
                Arguments&&... in_cArguments)
{
    std::tuple<std::decay_t<Parameters>...> cValues(std::forward<Arguments>(in_cArguments)...);
    const bool bQueued = QThread::currentThread() != in_pReceiver->thread() && !t_bPosting;
    if (bQueued) {
        installHooks();
        __tsan_ignore_thread_begin();
        t_bPosting = true;
    }
    std::apply([&](auto&... io_cValue) { (in_pSender->*in_pSignal)(io_cValue...); }, cValues);
    if (bQueued) {
        t_bPosting = false;
        __tsan_ignore_thread_end();
    }
}

} // namespace Morvanth::Common::HandOver

#define ZELK_HAND_OVER_EMIT(in_pReceiver, in_pSender, in_Signal, ...)                                            \
    ::Morvanth::Common::HandOver::emitSignal(in_pReceiver, in_pSender,                                          \
                                             &std::remove_pointer_t<decltype(in_pSender)>::in_Signal, __VA_ARGS__)
#define ZELK_HAND_OVER_RECEIVE(in_pEvent) __tsan_acquire(static_cast<QEvent*>(in_pEvent))
#else
#define ZELK_HAND_OVER_EMIT(in_pReceiver, in_pSender, in_Signal, ...) emit(in_pSender)->in_Signal(__VA_ARGS__)
#define ZELK_HAND_OVER_RECEIVE(in_pEvent) ((void)0)
#endif
