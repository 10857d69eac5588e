/*
 * Turns environment settings and parts of a machine identity or dump name into file paths. Each
 * path method checks that its folder is configured and passes the outside name through
 * safeFileName() before joining the two. An empty string is the common answer for "off" or "not
 * applicable", so callers have to test for it.
 */
#include "vrn/plugin/SharedLocations.h"

#include <QDir>
#include <QStringList>

namespace Morvanth::Helper {

QString SharedLocations::decorationsFolder()
{
    return setting("ZELK_DECORATIONS_FOLDER");
}

QString SharedLocations::activityFolder()
{
    return setting("ZELK_ACTIVITY_FOLDER");
}

QString SharedLocations::networkDomain()
{
    return setting("ZELK_NETWORK_DOMAIN");
}

QString SharedLocations::statusWord()
{
    return setting("ZELK_ACTIVITY_STATUS");
}

QString SharedLocations::latestVersionFile()
{
    return setting("ZELK_LATEST_VERSION_FILE");
}

QString SharedLocations::excludedActivityHost()
{
    return setting("ZELK_EXCLUDED_ACTIVITY_HOST");
}

QString SharedLocations::decorationsFile(const QString& in_cIdentity)
{
    const QStringList cParts = in_cIdentity.split(QLatin1Char(':'));
    // contains() is true for an empty text, so an unset domain accepts any first part. An identity
    // "a:b:c" is refused here, whereas activityFile() accepts it and uses "b".
    if (in_cIdentity.isEmpty() || cParts.size() != 2 || !cParts[0].contains(networkDomain()))
        return QString();
    return fileIn(decorationsFolder(), cParts[1]);
}

QString SharedLocations::activityFile(const QString& in_cIdentity)
{
    const QStringList cParts = in_cIdentity.split(QLatin1Char(':'));
    // The domain text is looked for in the whole identity, not just in its first part as in
    // decorationsFile().
    if (cParts.size() < 2 || !in_cIdentity.contains(networkDomain()))
        return QString();
    return fileIn(activityFolder(), cParts[1]);
}

QString SharedLocations::dumpCopyFile(const QString& in_cDumpName)
{
    const QString cFolder = activityFolder();
    if (cFolder.isEmpty())
        return QString();
    const QString cName = safeFileName(in_cDumpName);
    if (cName.isEmpty())
        return QString();
    // The dump name keeps its own extension; unlike fileIn(), nothing is appended.
    return QDir(cFolder).absoluteFilePath(QStringLiteral("minidumps/") + cName);
}

QString SharedLocations::safeFileName(const QString& in_cName)
{
    QString cName;
    cName.reserve(in_cName.size());
    for (const QChar c : in_cName) {
        // Works on UTF-16 units, so a character outside the basic plane becomes two underscores.
        // As an example of all the steps, "../x" first becomes ".._x" and then "__x".
        const ushort n = c.unicode();
        const bool bSafe = (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9') || n == '-'
                           || n == '_' || n == '.';
        cName += bSafe ? c : QLatin1Char('_');
    }
    while (cName.contains(QLatin1String("..")))
        cName.replace(QLatin1String(".."), QLatin1String("_"));
    if (cName.startsWith(QLatin1Char('.')))
        cName[0] = QLatin1Char('_');
    return cName;
}

QString SharedLocations::setting(const char* in_pName)
{
    // A value of blanks only becomes empty here and so counts as not set.
    return qEnvironmentVariable(in_pName).trimmed();
}

QString SharedLocations::fileIn(const QString& in_cFolder, const QString& in_cName)
{
    const QString cName = safeFileName(in_cName);
    // Without the check on the name, an empty one would yield a file called just ".dat".
    if (in_cFolder.isEmpty() || cName.isEmpty())
        return QString();
    return QDir(in_cFolder).absoluteFilePath(cName + QStringLiteral(".dat"));
}

} // namespace Morvanth::Helper
