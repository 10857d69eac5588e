#include "platform/Volume.h"

#include "platform/linux/MountTable.h"

#include <QDir>

#include <mutex>

namespace Platform {

namespace {

std::mutex s_cTestMutex;
QStringList s_cTestFolders;

bool isTestRemote(const QString& in_cCleanPath)
{
    const std::lock_guard<std::mutex> cLock(s_cTestMutex);
    for (const QString& cFolder : qAsConst(s_cTestFolders))
        if (in_cCleanPath == cFolder || in_cCleanPath.startsWith(cFolder + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

bool isOnRemoteVolume(const QString& in_cPath)
{
    if (!in_cPath.startsWith(QLatin1Char('/')))
        return false;
    const QString cClean = QDir::cleanPath(in_cPath);
    if (isTestRemote(cClean))
        return true;
    // A path that lies on a network mount as written needs no look-up on that mount (a table read in another
    // namespace is not taken for it).
    const MountTable cMounts = MountTable::cached();
    if (MountTable::isNetworkType(cMounts.typeOf(cClean)) && MountTable::isNetworkType(MountTable::current().typeOf(cClean)))
        return true;
    return MountTable::isNetworkType(cMounts.typeAt(cClean));
}

void setRemoteFoldersForTest(const QStringList& in_cFolders)
{
    const std::lock_guard<std::mutex> cLock(s_cTestMutex);
    s_cTestFolders.clear();
    for (const QString& cFolder : in_cFolders)
        s_cTestFolders << QDir::cleanPath(cFolder);
}

} // namespace Platform
