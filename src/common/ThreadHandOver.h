#pragma once

// Hands a call from one thread to an object living in another through Qt's event queue, whose locking
// ThreadSanitizer cannot see (Qt is not built with it).
//   HandOver::post(receiver, call): runs call() in the receiver's thread: at once when called there, else
//     queued to the receiver. The caller evaluates what the call needs into it (captured by value) before, with
//     the thread's accesses recorded; the signals the call emits and the slots they reach run in the receiver's
//     thread, recorded too. In the ThreadSanitizer build the queueing alone is not recorded (Qt allocates the
//     event and moves the call into it, which goes to the receiver with the event), and each block allocated
//     meanwhile is released under its own address: the event carries what the thread did before this post and
//     nothing it does after it. The same code runs in every build; only these annotations differ.
//   ZELK_HAND_OVER_RECEIVE(event): in the receiver's event(), before Qt runs a queued call: acquires what the
//     post of that event released. Nothing outside the ThreadSanitizer build.
#if defined(__SANITIZE_THREAD__)
#define ZELK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELK_THREAD_SANITIZER 1
#endif
#endif

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

#ifdef ZELK_THREAD_SANITIZER
#include <QEvent>

#include <cstddef>

extern "C" {
void __tsan_acquire(void* in_pAddress);
void __tsan_release(void* in_pAddress);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
int __sanitizer_install_malloc_and_free_hooks(void (*in_pMalloc)(const volatile void*, std::size_t),
                                              void (*in_pFree)(const volatile void*));
}
#endif

namespace Morvanth::Common::HandOver {

#ifdef ZELK_THREAD_SANITIZER
// Whether the thread is queueing a call (initial-exec: the allocation hook reads it, and reading it never
// allocates).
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
#endif

template <typename Call>
void post(QObject* in_pReceiver, Call&& in_cCall)
{
    if (QThread::currentThread() == in_pReceiver->thread()) {
        in_cCall();
        return;
    }
#ifdef ZELK_THREAD_SANITIZER
    installHooks();
    __tsan_ignore_thread_begin();
    t_bPosting = true;
#endif
    QMetaObject::invokeMethod(in_pReceiver, std::forward<Call>(in_cCall), Qt::QueuedConnection);
#ifdef ZELK_THREAD_SANITIZER
    t_bPosting = false;
    __tsan_ignore_thread_end();
#endif
}

} // namespace Morvanth::Common::HandOver

#ifdef ZELK_THREAD_SANITIZER
#define ZELK_HAND_OVER_RECEIVE(in_pEvent) __tsan_acquire(static_cast<QEvent*>(in_pEvent))
#else
#define ZELK_HAND_OVER_RECEIVE(in_pEvent) ((void)0)
#endif
