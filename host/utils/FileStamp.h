#pragma once

#include <QString>

namespace Utils {

// What a file looks like on disk, enough to tell that it changed: one stat, no time zone conversion.
struct FileStamp
{
    qint64 nModified = -1; // nanoseconds since the epoch
    qint64 nSize = -1;
    bool bExists = false;

    static FileStamp of(const QString& in_cPath);

    bool operator==(const FileStamp& in_cOther) const
    {
        return bExists == in_cOther.bExists && nModified == in_cOther.nModified && nSize == in_cOther.nSize;
    }
    bool operator!=(const FileStamp& in_cOther) const { return !(*this == in_cOther); }
};

} // namespace Utils
