#pragma once

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

// Checks on processes that tests start, for the tests of process trees.
namespace ProcessProbe {

// Makes this process adopt the orphans of its descendants, so that their ends can be seen and reaped here.
inline bool adoptOrphans()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

// True when the process is gone or a zombie; an adopted zombie is reaped. Not for QProcess children.
inline bool hasEnded(qint64 in_nId)
{
    if (::kill(pid_t(in_nId), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(in_nId));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
    if (state != 'Z' && state != 'X')
        return false;
    ::waitpid(pid_t(in_nId), nullptr, WNOHANG);
    return true;
}

inline bool waitEnded(qint64 in_nId, int in_nMilliseconds = 5000)
{
    QDeadlineTimer deadline(TestSupport::scaledTime(in_nMilliseconds));
    while (!hasEnded(in_nId)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

inline void end(qint64 in_nId)
{
    if (in_nId > 1 && !hasEnded(in_nId)) {
        ::kill(pid_t(in_nId), SIGKILL);
        waitEnded(in_nId, 1000);
    }
}

} // namespace ProcessProbe
