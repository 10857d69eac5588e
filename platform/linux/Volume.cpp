#include "platform/Volume.h"

#include "platform/linux/MountTable.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {

namespace {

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
    const MountTable cMounts = MountTable::current();
    const QString cClean = QDir::cleanPath(in_cPath);
    // A path that lies on a network mount as written needs no look-up on that mount.
    if (MountTable::isNetworkType(cMounts.typeOf(cClean)))
        return true;
    return MountTable::isNetworkType(cMounts.volumeType(existingPart(resolvedPath(cClean))));
}

} // namespace Platform
