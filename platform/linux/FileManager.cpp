/*
 * Reduces a file to its parent folder and hands that to a detached xdg-open; true means only that
 * it started.
 */
#include "platform/FileManager.h"

#include <QFileInfo>
#include <QProcess>

namespace Platform {

bool showInFileManager(const QString& in_cPath)
{
    const QFileInfo cInfo(in_cPath);
    if (in_cPath.isEmpty() || !cInfo.exists())
        return false;
    const QString cFolder = cInfo.isDir() ? cInfo.absoluteFilePath() : cInfo.absolutePath();
    return QProcess::startDetached(QStringLiteral("xdg-open"), {cFolder});
}

} // namespace Platform
