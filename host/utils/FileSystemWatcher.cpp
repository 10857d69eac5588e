#include "utils/FileSystemWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPair>
#include <QVector>

namespace Utils {

namespace {

// The system watcher behind every FileSystemWatcher, with the number of watchers that asked for each path.
struct SharedWatch
{
    QFileSystemWatcher cWatcher;
    QHash<QString, int> cUsers;

    static SharedWatch& instance()
    {
        static auto* s_pShared = new SharedWatch; // lives as long as the process
        return *s_pShared;
    }

    // Each path with whether it exists now; those new to the system watcher are given to it in one call.
    void use(const QVector<QPair<QString, bool>>& in_cPaths)
    {
        QStringList cNew;
        for (const auto& cPath : in_cPaths)
            if (cUsers[cPath.first]++ == 0 && cPath.second)
                cNew.append(cPath.first);
        if (!cNew.isEmpty())
            cWatcher.addPaths(cNew);
    }

    void release(const QString& in_cPath)
    {
        const auto it = cUsers.find(in_cPath);
        if (it == cUsers.end() || --*it > 0)
            return;
        cUsers.erase(it);
        cWatcher.removePath(in_cPath);
    }

    bool watching(const QString& in_cPath) const { return cWatcher.files().contains(in_cPath); }
};

} // namespace

FileSystemWatcher::FileSystemWatcher(QObject* in_pParent) : QObject(in_pParent)
{
    QFileSystemWatcher* pSystem = &SharedWatch::instance().cWatcher;
    connect(pSystem, &QFileSystemWatcher::fileChanged, this, &FileSystemWatcher::onFileChanged);
    connect(pSystem, &QFileSystemWatcher::directoryChanged, this, &FileSystemWatcher::onDirectoryChanged);
}

FileSystemWatcher::~FileSystemWatcher()
{
    removeFiles(files());
}

void FileSystemWatcher::addFile(const QString& in_cPath, WatchMode in_nMode)
{
    addFiles({in_cPath}, in_nMode);
}

void FileSystemWatcher::addFiles(const QStringList& in_cPaths, WatchMode in_nMode)
{
    QVector<QPair<QString, bool>> cPaths;
    for (const QString& cPath : in_cPaths) {
        if (m_cFiles.contains(cPath))
            continue;
        const FileStamp cStamp = FileStamp::of(cPath);
        m_cFiles.insert(cPath, {in_nMode, cStamp});
        cPaths.append({cPath, cStamp.bExists});
        const QString cFolder = QFileInfo(cPath).absolutePath();
        if (m_cFolders[cFolder]++ == 0)
            cPaths.append({cFolder, true});
    }
    SharedWatch::instance().use(cPaths);
}

void FileSystemWatcher::removeFile(const QString& in_cPath)
{
    if (!m_cFiles.remove(in_cPath))
        return;
    SharedWatch& cShared = SharedWatch::instance();
    cShared.release(in_cPath);
    const QString cFolder = QFileInfo(in_cPath).absolutePath();
    if (--m_cFolders[cFolder] <= 0) {
        m_cFolders.remove(cFolder);
        cShared.release(cFolder);
    }
}

void FileSystemWatcher::removeFiles(const QStringList& in_cPaths)
{
    for (const QString& cPath : in_cPaths)
        removeFile(cPath);
}

bool FileSystemWatcher::watchesFile(const QString& in_cPath) const
{
    return m_cFiles.contains(in_cPath);
}

FileStamp FileSystemWatcher::stamp(const QString& in_cPath) const
{
    return m_cFiles.value(in_cPath).cStamp;
}

QStringList FileSystemWatcher::files() const
{
    return m_cFiles.keys();
}

void FileSystemWatcher::onFileChanged(const QString& in_cPath)
{
    report(in_cPath);
}

// A folder changes when one of its files is created, removed or renamed over: watched files there that
// came, went or were replaced are reported (changes in place come through the file itself).
void FileSystemWatcher::onDirectoryChanged(const QString& in_cPath)
{
    if (!m_cFolders.contains(in_cPath))
        return;
    const SharedWatch& cShared = SharedWatch::instance();
    for (auto it = m_cFiles.cbegin(); it != m_cFiles.cend(); ++it) {
        if (QFileInfo(it.key()).absolutePath() != in_cPath)
            continue;
        const bool bExists = QFileInfo::exists(it.key());
        if (bExists != it->cStamp.bExists || (bExists && !cShared.watching(it.key())))
            QMetaObject::invokeMethod(this, "onFileChanged", Qt::QueuedConnection, Q_ARG(QString, it.key()));
    }
}

void FileSystemWatcher::report(const QString& in_cPath)
{
    auto it = m_cFiles.find(in_cPath);
    if (it == m_cFiles.end())
        return;
    const FileStamp cStamp = FileStamp::of(in_cPath);
    SharedWatch& cShared = SharedWatch::instance();
    if (cStamp.bExists && !cShared.watching(in_cPath))
        cShared.cWatcher.addPath(in_cPath);
    const bool bMoved = cStamp.bExists != it->cStamp.bExists || cStamp.nModified != it->cStamp.nModified;
    it->cStamp = cStamp;
    if (it->nMode == WatchAllChanges || bMoved)
        emit fileChanged(in_cPath);
}

} // namespace Utils
