/*
 * Answers existence queries from folder listings held in memory, so many files of one folder cost
 * a single directory read. exists() sends paths that isPlainPath rejects to QFileInfo, and looks
 * the others up in the record that folder() builds on first use through the platform's list().
 */
#include "debugger/core/FileExistence.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace Morvanth::Debugger {

// Its last component names an entry of its folder, as a listing answers it.
bool FileExistence::isPlainPath(const QString& in_cPath)
{
    // Paths with a drive letter fail here too and are asked directly.
    if (!in_cPath.startsWith(QLatin1Char('/')) || in_cPath.endsWith(QLatin1Char('/')))
        return false;
    const QChar* pData = in_cPath.constData();
    const int nSize = in_cPath.size();
    int nStart = 1;
    // The loop runs to nSize inclusive so that the last component is tested as well. In "/a/../b"
    // the component from 3 to 5 has length 2 and is all dots, so the path is rejected; "..." has
    // length 3 and passes as a name.
    for (int i = 1; i <= nSize; ++i) {
        if (i < nSize && pData[i] != QLatin1Char('/'))
            continue;
        const int nLength = i - nStart;
        const bool bDots = nLength > 0 && nLength <= 2 && pData[nStart] == QLatin1Char('.')
                           && (nLength == 1 || pData[nStart + 1] == QLatin1Char('.'));
        if (nLength == 0 || bDots)
            return false;
        nStart = i + 1;
    }
    return true;
}

bool FileExistence::exists(const QString& in_cPath)
{
    if (!isPlainPath(in_cPath))
        return QFileInfo::exists(in_cPath);
    const int nSlash = in_cPath.lastIndexOf(QLatin1Char('/'));
    // For "/etc" the part left of the slash is empty, so the root is named explicitly; "/a/b"
    // gives folder "/a" and entry "b".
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

// The reference points into m_cFolders; use it before the next call, whose insertion may move the
// records.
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
        cFolder.listed = list(in_cPath, cFolder.entries);
    }
    return *m_cFolders.insert(in_cPath, cFolder);
}

#ifdef Q_OS_UNIX
// The folder's entries straight from readdir: its entry types spare a file information per entry.
bool FileExistence::list(const QString& in_cPath, QHash<QString, Entry>& out_cEntries)
{
    const QByteArray cPath = QFile::encodeName(in_cPath);
    DIR* pDir = opendir(cPath.constData());
    if (!pDir)
        return false;
    while (const dirent* pEntry = readdir(pDir)) {
        const char* pName = pEntry->d_name;
        if (pName[0] == '.' && (pName[1] == 0 || (pName[1] == '.' && pName[2] == 0)))
            continue;
        bool bLink = pEntry->d_type == DT_LNK;
        // Some file systems report no entry type. lstat describes the link itself, where stat
        // would follow it.
        if (pEntry->d_type == DT_UNKNOWN) {
            struct stat cStat;
            bLink = lstat((cPath + '/' + pName).constData(), &cStat) == 0 && S_ISLNK(cStat.st_mode);
        }
        out_cEntries.insert(QFile::decodeName(pName), bLink ? Link : Other);
    }
    closedir(pDir);
    return true;
}
#else
bool FileExistence::list(const QString& in_cPath, QHash<QString, Entry>& out_cEntries)
{
    // Hidden and system entries must be included, or exists() would deny files that are there.
    QDirIterator cEntries(in_cPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (cEntries.hasNext()) {
        cEntries.next();
        out_cEntries.insert(cEntries.fileName(), cEntries.fileInfo().isSymLink() ? Link : Other);
    }
    return true;
}
#endif

} // namespace Morvanth::Debugger
