#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO whose open blocks until the other end is opened: a file on an unreachable share. A watchdog opens
// the other end after a deadline, so that a test can never hang on it; release() opens it at once.
class BlockingFifo
{
public:
    enum class Side { ReadEnd, WriteEnd };

    // in_nSide: the end the code under test opens (and blocks on); the watchdog opens the other one.
    BlockingFifo(const QString& in_cPath, Side in_nSide, int in_nWatchdogMs = 8000);
    ~BlockingFifo();

    bool isValid() const { return m_bValid; }
    // Opens the other end without blocking; for a read end, returns what the code under test wrote
    // until it closed its end (or in_nMs passed); for a write end, writes in_cData and closes.
    QByteArray release(const QByteArray& in_cData = QByteArray(), int in_nMs = 3000);
    bool watchdogFired() const;

private:
    int openOther();

    QString m_cPath;
    Side m_nSide;
    bool m_bValid = false;
    mutable std::mutex m_cMutex;
    std::condition_variable m_cWake;
    bool m_bDone = false;
    bool m_bFired = false;
    int m_nWatchdogFd = -1;
    std::thread m_cWatchdog;
};
