#include "platform/Volume.h"

#include "platform/linux/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace Platform {

namespace {

QMutex s_cTestMutex;
QStringList s_cTestFolders;

bool isTestRemote(const QString& in_cCleanPath)
{
    QMutexLocker cLock(&s_cTestMutex);
    for (const QString& cFolder : s_cTestFolders)
        if (in_cCleanPath == cFolder || in_cCleanPath.startsWith(cFolder + QLatin1Char('/')))
            return true;
    return false;
}

// The longest leading part of the path that exists ("/" at least).
QString existingPart(const QString& in_cCleanPath)
{
    QString cExisting = in_cCleanPath;
    while (cExisting != QLatin1String("/") && !QFileInfo::exists(cExisting)) {
        const int nSlash = cExisting.lastIndexOf(QLatin1Char('/'));
        cExisting = nSlash > 0 ? cExisting.left(nSlash) : QStringLiteral("/");
    }
    return cExisting;
}

// The path with symbolic links resolved as far as it exists; the missing rest is appended unchanged.
QString resolvedPath(const QString& in_cCleanPath)
{
    const QString cExisting = existingPart(in_cCleanPath);
    QString cRest = in_cCleanPath.mid(cExisting.size());
    QString cCanonical = QFileInfo(cExisting).canonicalFilePath();
    if (cCanonical.isEmpty())
        cCanonical = cExisting;
    if (cCanonical.endsWith(QLatin1Char('/')) && cRest.startsWith(QLatin1Char('/')))
        cRest.remove(0, 1);
    return cCanonical + cRest;
}

} // namespace

bool isOnRemoteVolume(const QString& in_cPath)
{
    if (!in_cPath.startsWith(QLatin1Char('/')))
        return false;
    const QString cClean = QDir::cleanPath(in_cPath);
    if (isTestRemote(cClean))
        return true;
    const MountTable cMounts = MountTable::current();
    // A path that lies on a network mount as written needs no look-up on that mount.
    if (MountTable::isNetworkType(cMounts.typeOf(cClean)))
        return true;
    return MountTable::isNetworkType(cMounts.volumeType(existingPart(resolvedPath(cClean))));
}

void setRemoteFoldersForTest(const QStringList& in_cFolders)
{
    QMutexLocker cLock(&s_cTestMutex);
    s_cTestFolders.clear();
    for (const QString& cFolder : in_cFolders)
        s_cTestFolders << QDir::cleanPath(cFolder);
}

} // namespace Platform
