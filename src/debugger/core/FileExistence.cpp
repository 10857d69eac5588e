#include "debugger/core/FileExistence.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace Morvanth::Debugger {

namespace {

// A plain absolute path whose last component names an entry of its folder: no ".", "..", empty component
// or trailing separator, which a listing would not answer the way the file system does.
bool isPlainPath(const QString& in_cPath)
{
    return in_cPath.startsWith(QLatin1Char('/')) && !in_cPath.endsWith(QLatin1Char('/'))
           && !in_cPath.endsWith(QLatin1String("/.")) && !in_cPath.endsWith(QLatin1String("/.."))
           && !in_cPath.contains(QLatin1String("//")) && !in_cPath.contains(QLatin1String("/./"))
           && !in_cPath.contains(QLatin1String("/../"));
}

} // namespace

bool FileExistence::exists(const QString& in_cPath)
{
    if (!isPlainPath(in_cPath))
        return QFileInfo::exists(in_cPath);
    const int nSlash = in_cPath.lastIndexOf(QLatin1Char('/'));
    const Folder& cFolder = folder(nSlash == 0 ? QStringLiteral("/") : in_cPath.left(nSlash));
    if (cFolder.missing)
        return false;
    if (!cFolder.listed)
        return QFileInfo::exists(in_cPath);
    const auto it = cFolder.entries.constFind(in_cPath.mid(nSlash + 1));
    if (it == cFolder.entries.constEnd())
        return false;
    // A link exists only when its target does.
    return *it == Other || QFileInfo::exists(in_cPath);
}

const FileExistence::Folder& FileExistence::folder(const QString& in_cPath)
{
    const auto it = m_cFolders.constFind(in_cPath);
    if (it != m_cFolders.constEnd())
        return *it;
    Folder cFolder;
    const QFileInfo cInfo(in_cPath);
    if (!cInfo.exists()) {
        cFolder.missing = true;
    } else if (cInfo.isDir() && cInfo.isReadable() && cInfo.isExecutable()) {
        cFolder.listed = true;
        QDirIterator cEntries(in_cPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (cEntries.hasNext()) {
            cEntries.next();
            cFolder.entries.insert(cEntries.fileName(), cEntries.fileInfo().isSymLink() ? Link : Other);
        }
    }
    return *m_cFolders.insert(in_cPath, cFolder);
}

} // namespace Morvanth::Debugger
