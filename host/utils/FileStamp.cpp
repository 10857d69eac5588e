/*
 * Takes a file's stamp with one stat, which follows symbolic links; an empty path or a failed stat
 * gives the default stamp.
 */
#include "utils/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace Utils {

FileStamp FileStamp::of(const QString& in_cPath)
{
    struct stat cStat;
    if (in_cPath.isEmpty() || ::stat(QFile::encodeName(in_cPath).constData(), &cStat) != 0)
        return {};
    return {qint64(cStat.st_mtim.tv_sec) * 1000000000 + cStat.st_mtim.tv_nsec, qint64(cStat.st_size), true};
}

} // namespace Utils
