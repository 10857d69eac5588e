#pragma once

#include <QHash>
#include <QString>

namespace Morvanth::Debugger {

// What QFileInfo::exists answers, for many files of few folders: each folder is listed once, links and
// paths it cannot answer for are asked directly. Keep one only as long as the files may be taken as
// unchanged (one pass over a tree): a later pass makes a new one and sees the disk as it is then.
class FileExistence
{
public:
    bool exists(const QString& in_cPath);
    // An absolute path without ".", ".." or empty components and without a trailing separator: the file
    // system's own absolute form of it is the path itself.
    static bool isPlainPath(const QString& in_cPath);

private:
    enum Entry : char { Link, Other };
    struct Folder
    {
        bool listed = false;  // the entries are known; else each path is asked directly
        bool missing = false; // the folder is not there: nothing in it is
        QHash<QString, Entry> entries;
    };

    const Folder& folder(const QString& in_cPath);
    static bool list(const QString& in_cPath, QHash<QString, Entry>& out_cEntries);

    QHash<QString, Folder> m_cFolders;
};

} // namespace Morvanth::Debugger
