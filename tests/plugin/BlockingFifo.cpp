/*
 * Puts a named pipe in a test's way, so that code opening one end of it blocks until someone opens
 * the other. The constructor makes the pipe and starts a thread that sleeps on a condition
 * variable; either the destructor wakes it or the deadline passes and it opens the other end
 * itself. The mutex guards the two flags that the thread shares with its owner.
 */
#include "BlockingFifo.h"
#include "TestSupport.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BlockingFifo::BlockingFifo(const QString& in_cPath, Side in_nSide, int in_nWatchdogMs)
    : m_cPath(in_cPath)
    , m_nSide(in_nSide)
{
    m_bValid = ::mkfifo(in_cPath.toLocal8Bit().constData(), 0600) == 0;
    m_cWatchdog = std::thread([this, in_nWatchdogMs] {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        if (m_cWake.wait_for(cLock, std::chrono::milliseconds(TestSupport::scaledTime(in_nWatchdogMs)), [this] { return m_bDone; }))
            return;
        m_bFired = true;
        m_nWatchdogFd = openOther();
    });
}

BlockingFifo::~BlockingFifo()
{
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bDone = true;
    }
    m_cWake.notify_all();
    m_cWatchdog.join();
    // Read without the lock: the thread that sets it has been joined. The descriptor stays open
    // until here.
    if (m_nWatchdogFd >= 0)
        ::close(m_nWatchdogFd);
}

bool BlockingFifo::watchdogFired() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bFired;
}

int BlockingFifo::openOther()
{
    // Without O_NONBLOCK this open could block in its turn, as the one under test does.
    const int nFlags = (m_nSide == Side::WriteEnd ? O_RDONLY : O_WRONLY) | O_NONBLOCK;
    return ::open(m_cPath.toLocal8Bit().constData(), nFlags);
}

QByteArray BlockingFifo::release(const QByteArray& in_cData, int in_nMs)
{
    const int nFd = openOther();
    if (nFd < 0)
        return QByteArray();
    QByteArray cRead;
    if (m_nSide == Side::ReadEnd) {
        if (::write(nFd, in_cData.constData(), size_t(in_cData.size())) < 0)
            cRead = "write failed";
        ::close(nFd);
        return cRead;
    }
    QElapsedTimer cTimer;
    cTimer.start();
    char cBuffer[4096];
    while (cTimer.elapsed() < TestSupport::scaledTime(in_nMs)) {
        const ssize_t n = ::read(nFd, cBuffer, sizeof cBuffer);
        if (n == 0)
            break;
        // A negative result mostly means that nothing is there to read yet, so the loop waits 10
        // ms and tries again; 0 means that the writer has closed.
        if (n > 0)
            cRead.append(cBuffer, int(n));
        else
            ::usleep(10000);
    }
    ::close(nFd);
    return cRead;
}
