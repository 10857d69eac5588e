/*
 * Compares the cleaned absolute forms of the path and the home folder.
 */
#include "utils/FileUtils.h"

#include <QDir>

namespace Utils {

QString withTildeHomePath(const QString& in_cPath)
{
    const QString cHome = QDir::cleanPath(QDir::homePath());
    const QString cPath = QDir::cleanPath(QDir(in_cPath).absolutePath());
    if (cHome.isEmpty() || cHome == QLatin1String("/") || !cPath.startsWith(cHome))
        return in_cPath;
    if (cPath.size() == cHome.size())
        return QStringLiteral("~");
    // With the home /home/u, /home/u/src becomes ~/src, while /home/u2 merely shares the letters
    // and is returned as given.
    return cPath.at(cHome.size()) == QLatin1Char('/') ? QLatin1Char('~') + cPath.mid(cHome.size()) : in_cPath;
}

} // namespace Utils
