#pragma once

// A queued signal emitted on one thread hands its arguments to the receiver's thread through Qt's event queue,
// whose locking ThreadSanitizer cannot see (Qt is not built with it). In the ThreadSanitizer build these
// macros tell it about the hand-over; elsewhere they are the plain emission and nothing.
//   ZELK_HAND_OVER_EMIT(receiver, emission): releases the receiving object's address, then runs the emission;
//     when it is queued (the receiver lives in another thread) the thread's memory accesses during it are
//     ignored: the event and the copies of the arguments that Qt makes there go to the receiver with the event;
//   ZELK_HAND_OVER_RECEIVE(receiver): acquires the receiving object's address, in its event() before Qt
//     delivers a queued call (the delivery reads the copies before the slot runs), so that what the emitting
//     thread did before the emission happens before the slot.
#if defined(__SANITIZE_THREAD__)
#define ZELK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZELK_THREAD_SANITIZER 1
#endif
#endif

#ifdef ZELK_THREAD_SANITIZER
#include <QObject>
#include <QThread>

extern "C" {
void __tsan_acquire(void* in_pAddress);
void __tsan_release(void* in_pAddress);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}

#define ZELK_HAND_OVER_EMIT(in_pReceiver, ...)                                                                  \
    do {                                                                                                         \
        QObject* const pReceiver_ = in_pReceiver;                                                                \
        __tsan_release(pReceiver_);                                                                              \
        const bool bQueued_ = QThread::currentThread() != pReceiver_->thread();                                  \
        if (bQueued_)                                                                                            \
            __tsan_ignore_thread_begin();                                                                        \
        __VA_ARGS__;                                                                                             \
        if (bQueued_)                                                                                            \
            __tsan_ignore_thread_end();                                                                          \
    } while (false)
#define ZELK_HAND_OVER_RECEIVE(in_pReceiver) __tsan_acquire(static_cast<QObject*>(in_pReceiver))
#else
#define ZELK_HAND_OVER_EMIT(in_pReceiver, ...) __VA_ARGS__
#define ZELK_HAND_OVER_RECEIVE(in_pReceiver) ((void)0)
#endif
