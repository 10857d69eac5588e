/*
 * Reads two shared sources away from the caller's thread and answers by signals. start copies the
 * sources and records into members, and run works on those copies in the new thread, first the
 * version file, then the activity folder. An owner that goes calls release last, because the
 * object is deleted there or once the run ends.
 */
#include "vrn/welcome/BackgroundThread.h"

#include "common/FileFunctions.h"
#include "vrn/welcome/WelcomeConstants.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace Morvanth::Vrn::Welcome {

BackgroundThread::BackgroundThread()
{
    // A queued signal can carry the record list to another thread only when its type is
    // registered.
    qRegisterMetaType<ActivityRecords>();
}

bool BackgroundThread::start(const Sources& in_cSources, const ActivityRecords& in_cRecords)
{
    // run reads both members without a lock, so they are replaced only while no run is going.
    if (isRunning())
        return false;
    m_cSources = in_cSources;
    m_cRecords = in_cRecords;
    QThread::start(QThread::InheritPriority);
    return true;
}

void BackgroundThread::release(int in_nMs)
{
    if (wait(static_cast<unsigned long>(in_nMs))) {
        delete this;
        return;
    }
    // Connected before the check below: a run that ended between the wait and this line has
    // already sent finished, and isFinished then catches it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (isFinished())
        deleteLater();
}

void BackgroundThread::run()
{
    if (!m_cSources.latestVersionFile.isEmpty()) {
        const QString cLink = readLatestVersion(m_cSources.latestVersionFile);
        if (!cLink.isEmpty())
            emit newVersionAvailable(cLink);
    }
    if (!m_cSources.activityFolder.isEmpty()
        && readActivityLogs(m_cSources.activityFolder, m_cSources.excludedHost, QDateTime::currentDateTime(),
                            m_cRecords))
        emit userDataAvailable(m_cRecords);
}

QString BackgroundThread::readLatestVersion(const QString& in_cFile)
{
    QFile cFile(in_cFile);
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QList<QByteArray> cFields = cFile.readLine().split(',');
    // Text that is not a number reads as 0 and so counts as no newer build.
    if (cFields.size() < 2 || cFields[0].toULongLong() <= ownBuild)
        return QString();
    const QString cLink = QString::fromUtf8(cFields[1]).trimmed();
    return !cLink.isEmpty() && QFileInfo::exists(cLink) ? cLink : QString();
}

bool BackgroundThread::readActivityLogs(const QString& in_cFolder, const QString& in_cExcludedHost,
                                        const QDateTime& in_cNow, ActivityRecords& io_cRecords)
{
    std::vector<std::string> cPaths;
    if (!Common::File::findFiles(in_cFolder.toStdString(), ActivityFilePattern.toStdString(), cPaths))
        return false;
    // The path that sorts last is taken as the newest file.
    std::sort(cPaths.begin(), cPaths.end());
    QFile cFile(QString::fromStdString(cPaths.back()));
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QHash<QString, int> cIndex;
    // Records passed in are indexed first, so a row for a known host merges instead of adding a
    // second record.
    for (int i = 0; i < io_cRecords.size(); ++i)
        cIndex.insert(io_cRecords[i].hostName, i);
    ActivityRecord cRow;
    while (!cFile.atEnd()) {
        const QString cLine = QString::fromUtf8(cFile.readLine()).trimmed();
        if (cLine.isEmpty())
            break;
        if (ActivityRecord::fromLine(cLine, in_cExcludedHost, in_cNow, cRow))
            ActivityRecord::merge(io_cRecords, cIndex, cRow);
    }
    ActivityRecord::prune(io_cRecords);
    ActivityRecord::sort(io_cRecords);
    return true;
}

} // namespace Morvanth::Vrn::Welcome
