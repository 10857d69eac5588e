#include "utils/FileSystemWatcher.h"

#include <QFileInfo>

namespace Utils {

FileSystemWatcher::FileSystemWatcher(QObject* in_pParent) : QObject(in_pParent)
{
    connect(&m_cWatcher, &QFileSystemWatcher::fileChanged, this, &FileSystemWatcher::onFileChanged);
    connect(&m_cWatcher, &QFileSystemWatcher::directoryChanged, this, &FileSystemWatcher::onDirectoryChanged);
}

void FileSystemWatcher::addFile(const QString& in_cPath, WatchMode in_nMode)
{
    if (m_cFiles.contains(in_cPath))
        return;
    const QFileInfo cInfo(in_cPath);
    m_cFiles.insert(in_cPath, {in_nMode, cInfo.lastModified(), cInfo.exists()});
    if (cInfo.exists())
        m_cWatcher.addPath(in_cPath);
    watchFolderOf(in_cPath);
}

void FileSystemWatcher::addFiles(const QStringList& in_cPaths, WatchMode in_nMode)
{
    for (const QString& cPath : in_cPaths)
        addFile(cPath, in_nMode);
}

void FileSystemWatcher::removeFile(const QString& in_cPath)
{
    if (!m_cFiles.remove(in_cPath))
        return;
    m_cWatcher.removePath(in_cPath);
    const QString cFolder = QFileInfo(in_cPath).absolutePath();
    if (--m_cFolders[cFolder] <= 0) {
        m_cFolders.remove(cFolder);
        m_cWatcher.removePath(cFolder);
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

QStringList FileSystemWatcher::files() const
{
    return m_cFiles.keys();
}

void FileSystemWatcher::watchFolderOf(const QString& in_cPath)
{
    const QString cFolder = QFileInfo(in_cPath).absolutePath();
    if (m_cFolders[cFolder]++ == 0)
        m_cWatcher.addPath(cFolder);
}

void FileSystemWatcher::onFileChanged(const QString& in_cPath)
{
    report(in_cPath);
}

// A folder changes when one of its files is created, removed or renamed over: watched files there that
// came, went or were replaced are reported (changes in place come through the file itself).
void FileSystemWatcher::onDirectoryChanged(const QString& in_cPath)
{
    for (auto it = m_cFiles.cbegin(); it != m_cFiles.cend(); ++it) {
        if (QFileInfo(it.key()).absolutePath() != in_cPath)
            continue;
        const QFileInfo cInfo(it.key());
        if (cInfo.exists() != it->bExists || (cInfo.exists() && !m_cWatcher.files().contains(it.key())))
            QMetaObject::invokeMethod(this, "onFileChanged", Qt::QueuedConnection, Q_ARG(QString, it.key()));
    }
}

void FileSystemWatcher::report(const QString& in_cPath)
{
    auto it = m_cFiles.find(in_cPath);
    if (it == m_cFiles.end())
        return;
    const QFileInfo cInfo(in_cPath);
    if (cInfo.exists() && !m_cWatcher.files().contains(in_cPath))
        m_cWatcher.addPath(in_cPath);
    const bool bMoved = cInfo.exists() != it->bExists || cInfo.lastModified() != it->cModified;
    it->bExists = cInfo.exists();
    it->cModified = cInfo.lastModified();
    if (it->nMode == WatchAllChanges || bMoved)
        emit fileChanged(in_cPath);
}

} // namespace Utils
