/*
 * Hands activity records and file copies from callers to a writer thread. Both sides share one
 * Queues object, whose mutex guards the two lists and the running flag; path and prefix are set
 * before the thread starts and not changed afterwards. run() empties both lists in each cycle,
 * then pauses, and makes a last pass once the flag is cleared. Without a path there is no Queues
 * object, and a null m_pQueues is what the public methods test for.
 */
#include "vrn/plugin/Telemetrics.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

#include <mutex>

namespace Morvanth::Helper {

struct Telemetrics::Queues
{
    QString m_cPath;
    QString m_cPrefix;
    std::mutex m_cMutex;
    QList<QPair<QString, QString>> m_cCopies;
    QStringList m_cRecords;
    bool m_bRunning = true;

    bool hasRecords()
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return !m_cRecords.isEmpty();
    }
    bool isRunning()
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        return m_bRunning;
    }
    // The caller must hold m_cMutex. hasRecords() and isRunning() lock it themselves, so calling
    // them with the lock held would deadlock.
    void add(const QString& in_cEvent, const QString& in_cDetail)
    {
        if (m_bRunning)
            m_cRecords.append(in_cEvent + QLatin1Char(',') + in_cDetail);
    }
};

Telemetrics::Telemetrics(const QString& in_cActivityPath, const QString& in_cPrefix)
{
    if (in_cActivityPath.isEmpty())
        return;
    m_pQueues = std::make_shared<Queues>();
    m_pQueues->m_cPath = in_cActivityPath;
    m_pQueues->m_cPrefix = in_cPrefix;
    // Queued before the thread starts and before a caller can reach the object, so it is the first
    // record.
    record(QStringLiteral("INIT"), QString());
    // The thread gets the shared queues and not this object, which may be gone while a blocked
    // file call is still pending.
    m_cThread.start([pQueues = m_pQueues](ShareThread::Control& in_cControl) { run(pQueues, in_cControl); });
}

Telemetrics::~Telemetrics()
{
    if (!m_pQueues)
        return;
    {
        std::lock_guard<std::mutex> cLock(m_pQueues->m_cMutex);
        // The order matters: add() drops everything once the flag is false. Both steps share one
        // lock, so no record can follow this one.
        m_pQueues->add(QStringLiteral("DONE"), QString());
        m_pQueues->m_bRunning = false;
    }
    // Comes after the flag is cleared, so that the woken thread finds it false and ends.
    m_cThread.stop();
}

void Telemetrics::record(const QString& in_cEvent, const QString& in_cDetail)
{
    if (!m_pQueues)
        return;
    std::lock_guard<std::mutex> cLock(m_pQueues->m_cMutex);
    m_pQueues->add(in_cEvent, in_cDetail);
}

void Telemetrics::copyFile(const QString& in_cSource, const QString& in_cDestination)
{
    // An empty destination means that no copy is wanted, the answer
    // SharedLocations::dumpCopyFile() gives without a folder.
    if (!m_pQueues || in_cDestination.isEmpty())
        return;
    std::lock_guard<std::mutex> cLock(m_pQueues->m_cMutex);
    if (m_pQueues->m_bRunning)
        m_pQueues->m_cCopies.append(qMakePair(in_cSource, in_cDestination));
}

bool Telemetrics::isActive() const
{
    return m_pQueues != nullptr;
}

void Telemetrics::run(const std::shared_ptr<Queues>& in_pQueues, ShareThread::Control& in_cControl)
{
    for (;;) {
        writeRecords(*in_pQueues);
        copyFiles(*in_pQueues);
        if (!in_pQueues->isRunning()) {
            // Entries may have been added between the pass above and the flag's change. Nothing
            // can be queued after it, so this second pass sees the final lists.
            writeRecords(*in_pQueues);
            copyFiles(*in_pQueues);
            return;
        }
        // The result is not needed, as the flag decides the end. A stop without a cleared flag
        // would make this return at once and the loop spin.
        in_cControl.pause(cycleMs);
    }
}

void Telemetrics::writeRecords(Queues& in_cQueues)
{
    if (!in_cQueues.hasRecords())
        return;
    QFile cFile(in_cQueues.m_cPath);
    if (!cFile.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString cFormat = tr("%1,%2,%3,%4\n");
    const QString cCommas(20, QLatin1Char(','));
    for (;;) {
        // The lock is held only to take one record, so a slow write does not block callers of
        // record().
        QString cRecord;
        {
            std::lock_guard<std::mutex> cLock(in_cQueues.m_cMutex);
            if (in_cQueues.m_cRecords.isEmpty())
                break;
            cRecord = in_cQueues.m_cRecords.takeFirst();
        }
        // This is the time of writing; records that waited for the file to open carry the later
        // time.
        const QString cTime = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // The strings are filled in together in one arg() call, so a "%1" inside a record is not
        // taken for a placeholder.
        cFile.write(cFormat.arg(in_cQueues.m_cPrefix, cTime, cRecord, cCommas).toUtf8());
    }
    cFile.close();
}

void Telemetrics::copyFiles(Queues& in_cQueues)
{
    for (;;) {
        QPair<QString, QString> cCopy;
        {
            std::lock_guard<std::mutex> cLock(in_cQueues.m_cMutex);
            if (in_cQueues.m_cCopies.isEmpty())
                return;
            cCopy = in_cQueues.m_cCopies.takeFirst();
        }
        // QFile::copy() does not overwrite, so an existing destination file stays as it is. The
        // request has already left the queue and is not repeated.
        QFile::copy(cCopy.first, cCopy.second);
    }
}

} // namespace Morvanth::Helper
