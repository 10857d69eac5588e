#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Morvanth::Helper {

// A thread for file work on a shared, possibly remote folder, that its owner can always stop in bounded
// time. stop() wakes the body's pause and waits a limited time for the body to return; a body still busy
// then (a file call blocked on an unreachable share) is left to end on its own. The body must therefore
// reach everything it touches through shared pointers it holds itself, never through its owner.
class ShareThread
{
public:
    class Control
    {
    public:
        bool isStopping() const;
        // Waits in_nMs or until a stop is asked; false when stopping.
        bool pause(int in_nMs);

    private:
        friend class ShareThread;

        mutable std::mutex m_cMutex;
        std::condition_variable m_cWake;
        bool m_bStopping = false;
        bool m_bFinished = false;
    };

    using Body = std::function<void(Control&)>;

    // How long a stop waits for the body by default.
    static constexpr int stopWaitMs = 2000;

    ShareThread() = default;
    ~ShareThread();

    ShareThread(const ShareThread&) = delete;
    ShareThread& operator=(const ShareThread&) = delete;

    // Starts the body on a new thread; does nothing while a body is running.
    void start(Body in_cBody);
    // Asks the body to stop and waits up to in_nWaitMs for it; true when it ended (or never ran).
    bool stop(int in_nWaitMs = stopWaitMs);
    bool isRunning() const;

private:
    std::shared_ptr<Control> m_pControl;
    std::thread m_cThread;
};

} // namespace Morvanth::Helper
