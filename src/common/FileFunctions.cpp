/*
 * Copies, lists, creates and atomically replaces files, turning the std::string paths of the
 * public functions into QString before Qt or the platform layer sees them. A tree copy runs in a
 * DirectoryCopy, whose methods call each other down the folders and share one cancel flag; it
 * replaces existing files through an AtomicFile. Whole-file writes go through writeWithMode, and
 * copyAtomically first reads its source by way of openRegularFile, which checks the opened handle
 * rather than the name. Listings append to the caller's vector, which lets a recursive search
 * gather its results in one place.
 */
#include "common/FileFunctions.h"

#include "common/AtomicFile.h"
#include "common/RemotePathCache.h"

#include "platform/FolderListing.h"
#include "platform/LongPath.h"
#include "platform/Volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Morvanth {
namespace Common {
namespace File {

namespace {

std::string replaced(std::string in_cText, char in_cFrom, char in_cTo)
{
    std::replace(in_cText.begin(), in_cText.end(), in_cFrom, in_cTo);
    return in_cText;
}

// Works on single bytes without a locale, so the bytes of multi-byte UTF-8 characters pass
// unchanged. 'Q' is 81: 81 - 65 + 97 gives 113, 'q'.
char lowerAscii(char in_cChar)
{
    return in_cChar >= 'A' && in_cChar <= 'Z' ? char(in_cChar - 'A' + 'a') : in_cChar;
}

QString qPath(const std::string& in_cPath)
{
    return QString::fromStdString(in_cPath);
}

bool appendEntries(const std::string& in_cFolder, const QStringList& in_cNames, std::vector<std::string>& out_cPaths)
{
    for (const QString& cName : in_cNames)
        out_cPaths.push_back(in_cFolder + '/' + cName.toStdString());
    return !out_cPaths.empty();
}

// Replaces an existing file only once the new content is complete.
bool replaceFile(const QString& in_cSource, const QString& in_cDestination)
{
    QFile cSource(in_cSource);
    AtomicFile cDestination(in_cDestination);
    if (!cSource.open(QIODevice::ReadOnly) || !cDestination.open())
        return false;
    QByteArray cBlock;
    while (!(cBlock = cSource.read(1 << 20)).isEmpty())
        cDestination.write(cBlock);
    // An empty block ends the loop at the end of the file and also on a read error, so the error
    // state must be checked before the commit, or a truncated copy would replace the file.
    if (cSource.error() != QFileDevice::NoError || !cDestination.commit())
        return false;
    QFile::setPermissions(in_cDestination, cSource.permissions());
    return true;
}

} // namespace

// The size test must come before at(), which would otherwise read past the end when both paths are
// equal. With "a/b" excluded, "a/bc" passes the prefix test but has 'c' at index 3, so it is kept.
// An empty exclusion is refused first because every path starts with it.
bool isExcludedPath(const QString& in_cPath, const QString& in_cExcluded)
{
    if (in_cExcluded.isEmpty() || !in_cPath.startsWith(in_cExcluded, Qt::CaseInsensitive))
        return false;
    return in_cPath.size() == in_cExcluded.size() || in_cExcluded.endsWith(QLatin1Char('/'))
           || in_cPath.at(in_cExcluded.size()) == QLatin1Char('/');
}

namespace {

// State of one copy run. copyPath and copyFolder call each other for nested folders, and a
// cancelled object stays cancelled, so each run needs a new one.
class DirectoryCopy
{
public:
    DirectoryCopy(bool in_bOverwrite, const std::vector<std::string>& in_cExcluded, CopyProgress in_pProgress,
                  void* in_pContext)
        : m_bOverwrite(in_bOverwrite), m_pProgress(in_pProgress), m_pContext(in_pContext)
    {
        for (const std::string& cPrefix : in_cExcluded)
            m_cExcluded.append(qPath(cPrefix));
    }

    std::uint64_t copyPath(const QString& in_cSource, const QString& in_cDestination)
    {
        if (QFileInfo(in_cSource).isDir())
            return copyFolder(in_cSource, in_cDestination);
        return copyFile(in_cSource, in_cDestination);
    }

private:
    bool isExcluded(const QString& in_cPath) const
    {
        return std::any_of(m_cExcluded.begin(), m_cExcluded.end(), [&in_cPath](const QString& in_cExcluded) {
            return isExcludedPath(in_cPath, in_cExcluded);
        });
    }

    std::uint64_t copyFolder(const QString& in_cSource, const QString& in_cDestination)
    {
        // Made before the listing, so a folder without entries is still created at the
        // destination.
        makePath(in_cDestination);
        const QStringList cNames = Platform::listFolderEntries(in_cSource, {}, QDir::Files | QDir::Dirs);
        // Exclusions are compared as text: a source given as "a/" must yield "a/x", since "a//x"
        // would not match an excluded "a/x".
        const QString cSourceFolder =
            in_cSource.endsWith(QLatin1Char('/')) ? in_cSource : in_cSource + QLatin1Char('/');
        // Counts the files copied below this folder, not those of the whole run. A sub-folder that
        // takes it from 7 to 12 passes 10 without a call at this level, while a skipped first file
        // leaves it at 0 and does cause one.
        std::uint64_t nCount = 0;
        for (int n = 0; n < cNames.size() && m_bContinue; ++n) {
            const QString cSource = cSourceFolder + cNames[n];
            const QString cDestination = in_cDestination + QLatin1Char('/') + cNames[n];
            // Tested before descending, so an excluded sub-folder is neither created nor listed.
            if (isExcluded(cSource) || isExcluded(cDestination))
                continue;
            nCount += copyPath(cSource, cDestination);
            // Once cancelled, the copy ends at every level: the callback is not asked again.
            if (m_bContinue && nCount % 10 == 0 && m_pProgress)
                m_bContinue = m_pProgress(m_pContext, cNames[n].toStdString(), nCount);
        }
        return nCount;
    }

    std::uint64_t copyFile(const QString& in_cSource, const QString& in_cDestination)
    {
        const int nSlash = in_cDestination.lastIndexOf(QLatin1Char('/'));
        if (nSlash >= 0)
            makePath(in_cDestination.left(nSlash));
        const bool bExists = QFileInfo::exists(in_cDestination);
        if ((bExists && !m_bOverwrite) || isExcluded(in_cSource) || isExcluded(in_cDestination))
            return 0;
        // QFile::copy refuses an existing destination, hence the separate way for replacing one. A
        // failed copy returns 0 like a skipped file, and the run goes on.
        const bool bCopied =
            bExists ? replaceFile(in_cSource, in_cDestination) : QFile::copy(in_cSource, in_cDestination);
        return bCopied ? 1 : 0;
    }

    bool m_bOverwrite;
    QStringList m_cExcluded;
    CopyProgress m_pProgress;
    void* m_pContext;
    // Shared by all levels of the recursion: once false, each enclosing folder's loop stops too.
    bool m_bContinue = true;
};

} // namespace

std::string toForwardSlashes(const std::string& in_cPath)
{
    return replaced(in_cPath, '\\', '/');
}

std::string toBackslashes(const std::string& in_cPath)
{
    return replaced(in_cPath, '/', '\\');
}

std::string longPathName(const std::string& in_cPath)
{
    return Platform::longPathName(qPath(in_cPath)).toStdString();
}

bool equalsNoCase(const std::string& in_cA, const std::string& in_cB)
{
    // The sizes must match first, because std::equal reads as many bytes from in_cB as in_cA has.
    return in_cA.size() == in_cB.size()
        && std::equal(in_cA.begin(), in_cA.end(), in_cB.begin(),
                      [](char in_cX, char in_cY) { return lowerAscii(in_cX) == lowerAscii(in_cY); });
}

bool fileExists(const std::string& in_cPath)
{
    return QFileInfo::exists(qPath(in_cPath));
}

bool findFiles(const std::string& in_cFolder, const std::string& in_cWildcard, std::vector<std::string>& out_cFiles)
{
    const QStringList cNames = Platform::listFolderEntries(qPath(in_cFolder), {qPath(in_cWildcard)}, QDir::Files);
    return appendEntries(in_cFolder, cNames, out_cFiles);
}

bool findFilesRecursive(const std::string& in_cFolder, const std::string& in_cWildcard,
                        std::vector<std::string>& out_cFiles)
{
    std::vector<std::string> cFolders;
    listFolders(in_cFolder, cFolders);
    // The results of the inner calls can be ignored: they append to the same vector, whose content
    // decides the final return value.
    for (const std::string& cFolder : cFolders)
        findFilesRecursive(cFolder, in_cWildcard, out_cFiles);
    return findFiles(in_cFolder, in_cWildcard, out_cFiles);
}

bool listFolders(const std::string& in_cFolder, std::vector<std::string>& out_cFolders)
{
    const QStringList cNames = Platform::listFolderEntries(qPath(in_cFolder), {}, QDir::Dirs);
    return appendEntries(in_cFolder, cNames, out_cFolders);
}

std::uint64_t countFiles(const std::string& in_cFolder)
{
    const QString cFolder = qPath(in_cFolder);
    std::uint64_t nCount = std::uint64_t(Platform::listFolderEntries(cFolder, {}, QDir::Files).size());
    for (const QString& cName : Platform::listFolderEntries(cFolder, {}, QDir::Dirs))
        nCount += countFiles(in_cFolder + '/' + cName.toStdString());
    return nCount;
}

std::uint64_t copyDirectory(const std::string& in_cSource, const std::string& in_cDestination, bool in_bOverwrite,
                            const std::vector<std::string>& in_cExcluded, CopyProgress in_pProgress,
                            void* in_pContext)
{
    DirectoryCopy cCopy(in_bOverwrite, in_cExcluded, in_pProgress, in_pContext);
    return cCopy.copyPath(qPath(in_cSource), qPath(in_cDestination));
}

// Recurses up to the nearest existing folder, then creates the missing ones on the way back. With
// only "a" present, "a/b/c" goes up to "a", then makes "a/b" and "a/b/c".
bool makePath(const QString& in_cFolder)
{
    if (QDir(in_cFolder).exists())
        return true;
    QString cFolder = in_cFolder;
    // With its slash left on, "a/b/" would be split into itself and an empty name.
    if (cFolder.endsWith(QLatin1Char('/')))
        cFolder.chop(1);
    const int nSlash = cFolder.lastIndexOf(QLatin1Char('/'));
    if (nSlash < 0)
        return false;
    if (makePath(cFolder.left(nSlash)))
        QDir().mkdir(cFolder);
    return true;
}

namespace {

// A negative in_nMode sets no permissions. The steps stop at the first failure, so the commit is
// reached only after the content and mode were accepted, and the error text comes from the same
// AtomicFile.
bool writeWithMode(const QString& in_cPath, const QByteArray& in_cData, int in_nMode, QString* out_pError)
{
    AtomicFile cTarget(in_cPath);
    const bool bWritten = cTarget.open() && cTarget.write(in_cData)
                       && (in_nMode < 0 || cTarget.setPermissions(unsigned(in_nMode))) && cTarget.commit();
    if (!bWritten && out_pError)
        *out_pError = cTarget.errorString();
    return bWritten;
}

} // namespace

bool writeAtomically(const QString& in_cPath, const QByteArray& in_cData, QString* out_pError)
{
    return writeWithMode(in_cPath, in_cData, -1, out_pError);
}

bool copyAtomically(const QString& in_cFrom, const QString& in_cTo, QString* out_pError)
{
    QFile cSource(in_cFrom);
    struct stat cStat;
    if (!openRegularFile(cSource, out_pError))
        return false;
    // Asks the open handle, not the path, so mode and content belong to the same file even if the
    // name is replaced meanwhile.
    if (::fstat(cSource.handle(), &cStat) != 0) {
        if (out_pError)
            *out_pError = qt_error_string(errno);
        return false;
    }
    const QByteArray cData = cSource.readAll();
    // An empty result is valid for an empty file, so only the error state reveals a failed read.
    if (cSource.error() != QFileDevice::NoError) {
        if (out_pError)
            *out_pError = cSource.errorString();
        return false;
    }
    // The mask drops the file type bits and keeps the permission bits: 0100644 becomes 0644.
    return writeWithMode(in_cTo, cData, int(cStat.st_mode & 07777), out_pError);
}

int openRegularFile(const QString& in_cPath, QString* out_pError)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would block here, before its
    // type could be checked. O_CLOEXEC keeps the handle from programs started later.
    const int nHandle = ::open(QFile::encodeName(in_cPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nHandle < 0) {
        if (out_pError)
            *out_pError = qt_error_string(errno);
        return -1;
    }
    struct stat cStat;
    const bool bStat = ::fstat(nHandle, &cStat) == 0;
    if (!bStat || !S_ISREG(cStat.st_mode)) {
        // Saved before close, which may change errno. A successful fstat sets no error, so EINVAL
        // stands for the wrong file type.
        const int nError = bStat ? EINVAL : errno;
        ::close(nHandle);
        if (out_pError)
            *out_pError = bStat ? QStringLiteral("it is not a regular file") : qt_error_string(nError);
        errno = nError;
        return -1;
    }
    // Reads wait for data again.
    ::fcntl(nHandle, F_SETFL, ::fcntl(nHandle, F_GETFL) & ~O_NONBLOCK);
    return nHandle;
}

bool openRegularFile(QFile& io_cFile, QString* out_pError)
{
    const int nHandle = openRegularFile(io_cFile.fileName(), out_pError);
    if (nHandle < 0)
        return false;
    // AutoCloseHandle makes io_cFile close the handle later. It must not be open already, and if
    // this open fails the handle is closed here instead.
    if (io_cFile.open(nHandle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (out_pError)
        *out_pError = io_cFile.errorString();
    ::close(nHandle);
    return false;
}

bool isRemotePath(const std::string& in_cPath)
{
    // Comparing from position 0 also works for paths shorter than two characters, which simply
    // differ.
    if (in_cPath.compare(0, 2, "//") == 0)
        return true;
    bool bRemote = false;
    // Prepared answers spare the volume query. They match the exact text only, so "a/b" and "a/b/"
    // are different entries.
    if (RemotePathCache::find(in_cPath, bRemote))
        return bRemote;
    return Platform::isOnRemoteVolume(qPath(in_cPath));
}

} // namespace File
} // namespace Common
} // namespace Morvanth
