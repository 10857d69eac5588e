#include "utils/FileSystemWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utils {

namespace {

// A folder's watch reports its files written, changed, created, removed and renamed, and the folder going.
constexpr uint32_t g_nFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                     | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A file's own watch (through a symbolic link) reports it written, changed, removed or renamed.
constexpr uint32_t g_nFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// A file as it is on disk (through a symbolic link), and whether its folder's watch would miss changes of it:
// a link's target changes in another folder, a file with several names changes through the others too.
struct Look
{
    FileStamp cStamp;
    bool bOwnWatch = false;
};

Look lookAt(const QByteArray& in_cNative)
{
    Look cLook;
    struct stat cStat;
    if (in_cNative.isEmpty() || ::lstat(in_cNative.constData(), &cStat) != 0)
        return cLook;
    if (S_ISLNK(cStat.st_mode)) {
        cLook.bOwnWatch = true;
        if (::stat(in_cNative.constData(), &cStat) != 0)
            return cLook;
    } else {
        cLook.bOwnWatch = S_ISREG(cStat.st_mode) && cStat.st_nlink > 1;
    }
    cLook.cStamp = {qint64(cStat.st_mtim.tv_sec) * 1000000000 + cStat.st_mtim.tv_nsec, qint64(cStat.st_size), true};
    return cLook;
}

// A path's folder and its name there, as the system gives names in a folder's events. An absolute clean
// path is split as it is; any other goes through QFileInfo.
// An absolute path without a final slash and without empty, "." or ".." parts.
bool isCleanAbsolute(const QString& in_cPath)
{
    const int nSize = in_cPath.size();
    if (nSize < 2 || in_cPath[0] != QLatin1Char('/') || in_cPath[nSize - 1] == QLatin1Char('/'))
        return false;
    const QChar* p = in_cPath.constData();
    for (int nStart = 1, i = 1; i <= nSize; ++i) {
        if (i < nSize && p[i] != QLatin1Char('/'))
            continue;
        const int nLength = i - nStart;
        if (nLength == 0 || (p[nStart] == QLatin1Char('.') && (nLength == 1 || (nLength == 2 && p[nStart + 1] == QLatin1Char('.')))))
            return false;
        nStart = i + 1;
    }
    return true;
}

void split(const QString& in_cPath, const QByteArray& in_cNative, QString& out_cFolder, QByteArray& out_cName)
{
    const int nSlash = in_cPath.lastIndexOf(QLatin1Char('/'));
    const int nNativeSlash = in_cNative.lastIndexOf('/');
    if (nNativeSlash >= 0 && isCleanAbsolute(in_cPath)) {
        out_cFolder = nSlash == 0 ? QStringLiteral("/") : in_cPath.left(nSlash);
        out_cName = in_cNative.mid(nNativeSlash + 1);
        return;
    }
    const QFileInfo cInfo(in_cPath);
    out_cFolder = cInfo.absolutePath();
    out_cName = QFile::encodeName(cInfo.fileName());
}

} // namespace

namespace Internal {

// The system watch behind every FileSystemWatcher: one inotify watch per folder of watched paths, and one
// on a watched file itself where its folder's watch would miss changes (or the folder cannot be watched).
// Each path is counted by the watchers that watch it; a change is looked at once and told to every watcher.
class SharedWatch
{
public:
    using Report = std::function<void(const QString&, const FileStamp&)>;

    static SharedWatch& instance()
    {
        static auto* s_pShared = new SharedWatch; // lives as long as the process
        return *s_pShared;
    }

    void listen(const QObject* in_pWatcher, const Report& in_cReport)
    {
        m_cListeners.append({in_pWatcher, in_cReport});
    }

    void unlisten(const QObject* in_pWatcher)
    {
        for (int i = 0; i < m_cListeners.size(); ++i)
            if (m_cListeners[i].first == in_pWatcher)
                m_cListeners.remove(i--);
    }

    // One more watcher watches the path, which was just looked at.
    void use(const QString& in_cPath, const QByteArray& in_cNative, const Look& in_cLook)
    {
        Path& cPath = m_cPaths[in_cPath];
        if (cPath.nUsers++ > 0)
            return;
        split(in_cPath, in_cNative, cPath.cFolder, cPath.cName);
        Folder& cFolder = m_cFolders[cPath.cFolder];
        cFolder.cNames[cPath.cName].append(in_cPath);
        fitWatches(in_cPath, in_cNative, cPath, in_cLook);
    }

    void release(const QString& in_cPath)
    {
        const auto it = m_cPaths.find(in_cPath);
        if (it == m_cPaths.end() || --it->nUsers > 0)
            return;
        const Path cPath = *it;
        m_cPaths.erase(it);
        if (cPath.nOwnWd >= 0)
            detach(cPath.nOwnWd, in_cPath, false);
        const auto itFolder = m_cFolders.find(cPath.cFolder);
        if (itFolder == m_cFolders.end())
            return;
        const auto itName = itFolder->cNames.find(cPath.cName);
        if (itName != itFolder->cNames.end()) {
            itName->removeOne(in_cPath);
            if (itName->isEmpty())
                itFolder->cNames.erase(itName);
        }
        if (!itFolder->cNames.isEmpty())
            return;
        if (itFolder->nWd >= 0)
            park(cPath.cFolder, itFolder->nWd);
        m_cFolders.erase(itFolder);
    }

private:
    struct Path
    {
        int nUsers = 0;
        QString cFolder;
        QByteArray cName;
        int nOwnWd = -1;
    };
    struct Folder
    {
        int nWd = -1;
        QHash<QByteArray, QStringList> cNames; // the watched paths by their name in the folder
    };
    // What one system watch stands for: folders (more than one when they are the same folder by other paths)
    // and paths watched on their own (more than one when they lead to the same file).
    struct Watch
    {
        QStringList cFolders;
        QStringList cPaths;
    };

    SharedWatch() : m_nFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_nFd < 0)
            return;
        m_pNotifier = new QSocketNotifier(m_nFd, QSocketNotifier::Read);
        QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] { onReadable(); });
    }

    // A folder whose last path went keeps its system watch until the event loop runs again: a close followed
    // by an open of the same files (a reload) takes it back without a system call. Its events find no paths
    // meanwhile; a folder removed meanwhile is dropped (and watched again) as a watched one is.
    void park(const QString& in_cFolder, int in_nWd)
    {
        if (m_cParked.isEmpty())
            QTimer::singleShot(0, m_pNotifier, [this] { dropParked(); });
        m_cParked.insert(in_cFolder, in_nWd);
    }

    void dropParked()
    {
        const QHash<QString, int> cParked = m_cParked;
        m_cParked.clear();
        for (auto it = cParked.cbegin(); it != cParked.cend(); ++it)
            detach(it.value(), it.key(), true);
    }

    // The folder is watched if it can be; the path on its own when it needs it or its folder is not watched.
    void fitWatches(const QString& in_cPath, const QByteArray& in_cNative, Path& io_cPath, const Look& in_cLook)
    {
        Folder& cFolder = m_cFolders[io_cPath.cFolder];
        if (cFolder.nWd < 0) {
            const auto itParked = m_cParked.find(io_cPath.cFolder);
            if (itParked != m_cParked.end()) {
                cFolder.nWd = *itParked;
                m_cParked.erase(itParked);
            } else {
                cFolder.nWd = attach(QFile::encodeName(io_cPath.cFolder), g_nFolderEvents, io_cPath.cFolder, true);
            }
        }
        const int nOld = io_cPath.nOwnWd;
        io_cPath.nOwnWd = -1;
        if (in_cLook.cStamp.bExists && (in_cLook.bOwnWatch || cFolder.nWd < 0))
            io_cPath.nOwnWd = attach(in_cNative, g_nFileEvents, in_cPath, false);
        if (nOld >= 0 && nOld != io_cPath.nOwnWd)
            detach(nOld, in_cPath, false);
    }

    int attach(const QByteArray& in_cNative, uint32_t in_nEvents, const QString& in_cKey, bool in_bFolder)
    {
        if (m_nFd < 0)
            return -1;
        // Added to what another path may watch on the same file or folder already.
        const int nWd = inotify_add_watch(m_nFd, in_cNative.constData(), in_nEvents | IN_MASK_ADD);
        if (nWd < 0)
            return -1;
        Watch& cWatch = m_cWatches[nWd];
        QStringList& cKeys = in_bFolder ? cWatch.cFolders : cWatch.cPaths;
        if (!cKeys.contains(in_cKey))
            cKeys.append(in_cKey);
        return nWd;
    }

    void detach(int in_nWd, const QString& in_cKey, bool in_bFolder)
    {
        const auto it = m_cWatches.find(in_nWd);
        if (it == m_cWatches.end())
            return;
        (in_bFolder ? it->cFolders : it->cPaths).removeOne(in_cKey);
        if (!it->cFolders.isEmpty() || !it->cPaths.isEmpty())
            return;
        m_cWatches.erase(it);
        inotify_rm_watch(m_nFd, in_nWd);
    }

    // The system dropped the watch (its file or folder went), or it no longer stands for its paths.
    void forget(int in_nWd)
    {
        const Watch cWatch = m_cWatches.take(in_nWd);
        for (const QString& cFolder : cWatch.cFolders) {
            const auto it = m_cFolders.find(cFolder);
            if (it != m_cFolders.end() && it->nWd == in_nWd)
                it->nWd = -1;
            const auto itParked = m_cParked.find(cFolder);
            if (itParked != m_cParked.end() && *itParked == in_nWd)
                m_cParked.erase(itParked);
        }
        for (const QString& cPath : cWatch.cPaths) {
            const auto it = m_cPaths.find(cPath);
            if (it != m_cPaths.end() && it->nOwnWd == in_nWd)
                it->nOwnWd = -1;
        }
    }

    void onReadable()
    {
        QStringList cChanged;
        QSet<QString> cSeen;
        const auto changed = [&](const QString& in_cPath) {
            if (!cSeen.contains(in_cPath)) {
                cSeen.insert(in_cPath);
                cChanged.append(in_cPath);
            }
        };
        const auto changedInFolders = [&](const QStringList& in_cFolders) {
            for (const QString& cFolder : in_cFolders)
                for (const QStringList& cPaths : m_cFolders.value(cFolder).cNames)
                    for (const QString& cPath : cPaths)
                        changed(cPath);
        };
        alignas(inotify_event) char cBuffer[16384];
        for (;;) {
            const ssize_t nRead = ::read(m_nFd, cBuffer, sizeof cBuffer);
            if (nRead <= 0)
                break;
            for (const char* p = cBuffer; p < cBuffer + nRead;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + pEvent->len;
                if (pEvent->mask & IN_Q_OVERFLOW) {
                    for (auto it = m_cPaths.cbegin(); it != m_cPaths.cend(); ++it)
                        changed(it.key());
                    continue;
                }
                const auto it = m_cWatches.constFind(pEvent->wd);
                if (it == m_cWatches.cend())
                    continue;
                const Watch cWatch = *it;
                if (pEvent->len > 0) {
                    const QByteArray cName(pEvent->name);
                    for (const QString& cFolder : cWatch.cFolders)
                        for (const QString& cPath : m_cFolders.value(cFolder).cNames.value(cName))
                            changed(cPath);
                    continue;
                }
                for (const QString& cPath : cWatch.cPaths)
                    changed(cPath);
                if (pEvent->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))
                    changedInFolders(cWatch.cFolders);
                if (pEvent->mask & IN_IGNORED) {
                    forget(pEvent->wd);
                } else if (pEvent->mask & IN_MOVE_SELF) {
                    // The watch went along with its file or folder, away from the watched path.
                    forget(pEvent->wd);
                    inotify_rm_watch(m_nFd, pEvent->wd);
                }
            }
        }
        for (const QString& cPath : qAsConst(cChanged)) {
            const auto it = m_cPaths.find(cPath);
            if (it == m_cPaths.end())
                continue;
            const QByteArray cNative = QFile::encodeName(cPath);
            const Look cLook = lookAt(cNative);
            fitWatches(cPath, cNative, *it, cLook);
            // A watcher may go, or stop watching, while an earlier one is told.
            const auto cListeners = m_cListeners;
            for (const auto& cListener : cListeners) {
                if (std::any_of(m_cListeners.cbegin(), m_cListeners.cend(),
                                [&](const auto& in_cNow) { return in_cNow.first == cListener.first; }))
                    cListener.second(cPath, cLook.cStamp);
            }
        }
    }

    const int m_nFd;
    QSocketNotifier* m_pNotifier = nullptr;
    QHash<QString, Path> m_cPaths;
    QHash<QString, Folder> m_cFolders;
    QHash<int, Watch> m_cWatches;
    QHash<QString, int> m_cParked; // folders without paths, by their watch (see park)
    QVector<QPair<const QObject*, Report>> m_cListeners;
};

} // namespace Internal

FileSystemWatcher::FileSystemWatcher(QObject* in_pParent) : QObject(in_pParent)
{
    Internal::SharedWatch::instance().listen(
        this, [this](const QString& in_cPath, const FileStamp& in_cStamp) { report(in_cPath, in_cStamp); });
}

FileSystemWatcher::~FileSystemWatcher()
{
    removeFiles(files());
    Internal::SharedWatch::instance().unlisten(this);
}

void FileSystemWatcher::addFile(const QString& in_cPath, WatchMode in_nMode)
{
    if (m_cFiles.contains(in_cPath))
        return;
    const QByteArray cNative = QFile::encodeName(in_cPath);
    const Look cLook = lookAt(cNative);
    m_cFiles.insert(in_cPath, {in_nMode, cLook.cStamp});
    Internal::SharedWatch::instance().use(in_cPath, cNative, cLook);
}

void FileSystemWatcher::addFiles(const QStringList& in_cPaths, WatchMode in_nMode)
{
    for (const QString& cPath : in_cPaths)
        addFile(cPath, in_nMode);
}

void FileSystemWatcher::removeFile(const QString& in_cPath)
{
    if (m_cFiles.remove(in_cPath))
        Internal::SharedWatch::instance().release(in_cPath);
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

void FileSystemWatcher::report(const QString& in_cPath, const FileStamp& in_cStamp)
{
    const auto it = m_cFiles.find(in_cPath);
    if (it == m_cFiles.end())
        return;
    const bool bMoved = in_cStamp.bExists != it->cStamp.bExists || in_cStamp.nModified != it->cStamp.nModified;
    it->cStamp = in_cStamp;
    if (it->nMode == WatchAllChanges || bMoved)
        emit fileChanged(in_cPath);
}

} // namespace Utils
