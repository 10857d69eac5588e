/*
 * Flushes the folder's own entries through a read-only descriptor, so names just created or
 * renamed in it survive a crash.
 */
#include "platform/FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

bool syncFolder(const QString& in_cFolder)
{
    const int nFolder = ::open(QFile::encodeName(in_cFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return false;
    const bool bSynced = ::fsync(nFolder) == 0;
    ::close(nFolder);
    return bSynced;
}

} // namespace Platform
