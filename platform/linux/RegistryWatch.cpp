/*
 * Watches a registry key through inotify events on the folder of the store file. arm sets up the
 * descriptor and then records the key's names and serial as the baseline. hasChanged drains the
 * events and reads the store again only if one concerned it, comparing the result with the
 * baseline. Once true, it stays true until rearm takes a new baseline. In both arm and rearm the
 * baseline is read last, so a later write still raises an event.
 */
#include "platform/RegistryWatch.h"

#include "platform/linux/RegistryStore.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <system_error>
#include <thread>
#include <sys/inotify.h>
#include <unistd.h>

namespace Platform {

// The serial of a watched key and the names below it (with the values, when watched), or that it is missing.
struct SubtreeNames
{
    bool exists = false;
    quint64 serial = 0;
    QStringList paths;
    QByteArray values;

    // The serial shows a key that was deleted and created again between two reads, when the paths
    // look the same.
    bool operator==(const SubtreeNames& in_cOther) const
    {
        return exists == in_cOther.exists && serial == in_cOther.serial && paths == in_cOther.paths
               && values == in_cOther.values;
    }
};

namespace {

// Closing an inotify descriptor that held a watch waits until the kernel has retired the watch, often several
// milliseconds; a short-lived thread of its own waits instead of the caller. The number stays taken until then.
void closeInBackground(int in_nFd)
{
    // Without a new thread the caller has to wait for the close itself.
    try {
        std::thread([in_nFd] { ::close(in_nFd); }).detach();
    } catch (const std::system_error&) {
        ::close(in_nFd);
    }
}

} // namespace

class RegistryWatch::Private
{
public:
    // Also runs when arm gives up early, so the descriptor is closed on those paths too.
    ~Private()
    {
        if (m_nFd >= 0)
            closeInBackground(m_nFd);
    }

    // Reads every pending event; true when one concerns the store file.
    bool drain() const;
    // False when the store cannot be read.
    bool readNames(SubtreeNames& out_cNames) const;

    int m_nFd = -1;
    QString m_cFile;
    // In the file system's encoding, as event names are compared byte by byte.
    QByteArray m_cFileName;
    QStringList m_cPath;
    SubtreeNames m_cArmed;
    bool m_bValues = false;
    bool m_bChanged = false;
    // An event was drained but the store could not be read, so the comparison is still owed.
    bool m_bPending = false;
};

bool RegistryWatch::Private::drain() const
{
    bool relevant = false;
    // Events are read in place from the buffer, which therefore needs their alignment.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(m_nFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so an empty queue ends the loop here with an error.
        if (n <= 0)
            return relevant;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events named after other files, such as the lock file, are skipped. One without a
            // name concerns the folder itself or a queue overflow and counts as relevant.
            const bool other = event->len > 0 && qstrcmp(event->name, m_cFileName.constData()) != 0;
            relevant = relevant || !other;
            // len includes the padding of the name: a 16-byte header with len 32 puts the next
            // event 48 bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

bool RegistryWatch::Private::readNames(SubtreeNames& out_cNames) const
{
    const RegistryStore::Snapshot snapshot = RegistryStore::read(m_cFile);
    if (!snapshot.tree)
        return false;
    const RegistryNode* node = snapshot.tree->find(m_cPath);
    out_cNames.exists = node != nullptr;
    out_cNames.serial = node ? node->serial() : 0;
    out_cNames.paths.clear();
    if (node)
        node->collectPaths(QString(), out_cNames.paths);
    // Value changes do not alter serials, so the whole subtree is compared as JSON when values are
    // watched.
    out_cNames.values = node && m_bValues ? QJsonDocument(node->toJson(false)).toJson(QJsonDocument::Compact) : QByteArray();
    return true;
}

RegistryWatch::RegistryWatch() = default;

RegistryWatch::~RegistryWatch() = default;

bool RegistryWatch::arm(const RegistryKey& in_cKey, bool in_bValues)
{
    disarm();
    if (!in_cKey.isOpen())
        return false;
    auto watch = std::make_unique<Private>();
    // Made absolute so that a later change of the working directory does not matter.
    const QFileInfo file(in_cKey.storeFile());
    watch->m_cFile = file.absoluteFilePath();
    watch->m_cFileName = QFile::encodeName(file.fileName());
    watch->m_bValues = in_bValues;
    watch->m_cPath = RegistryStore::rootPath(in_cKey.root(), in_cKey.view());
    // Splitting an empty path would give one empty name, which finds no key, so the root itself is
    // left without additions.
    if (!in_cKey.path().isEmpty())
        watch->m_cPath += in_cKey.path().split(QLatin1Char('\\'));
    watch->m_nFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched because a save renames a new file over the store, reported as
    // IN_MOVED_TO; a watch on the file would stay with the replaced one.
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF
        | IN_MOVE_SELF;
    if (watch->m_nFd < 0
        || inotify_add_watch(watch->m_nFd, QFile::encodeName(file.absolutePath()).constData(), mask) < 0)
        return false;
    if (!watch->readNames(watch->m_cArmed) || !watch->m_cArmed.exists)
        return false;
    m_pPrivate = std::move(watch);
    return true;
}

void RegistryWatch::disarm()
{
    m_pPrivate.reset();
}

bool RegistryWatch::isArmed() const
{
    return m_pPrivate != nullptr;
}

bool RegistryWatch::hasChanged()
{
    Private* d = m_pPrivate.get();
    if (!d)
        return false;
    if (d->m_bChanged)
        return true;
    // drain comes first so that the queue is emptied even if a comparison is already pending;
    // otherwise the handle would stay readable.
    d->m_bPending = d->drain() || d->m_bPending;
    SubtreeNames names;
    if (!d->m_bPending || !d->readNames(names))
        return false;
    d->m_bPending = false;
    d->m_bChanged = !(names == d->m_cArmed);
    return d->m_bChanged;
}

bool RegistryWatch::rearm()
{
    Private* d = m_pPrivate.get();
    if (!d)
        return false;
    // Events before the new baseline are dropped, as the read that follows includes their changes.
    d->drain();
    // A failed read keeps the old baseline and makes the next hasChanged try again.
    d->m_bPending = !d->readNames(d->m_cArmed);
    d->m_bChanged = false;
    return true;
}

// For polling only: it becomes readable when events wait, and this object closes it.
int RegistryWatch::handle() const
{
    return m_pPrivate ? m_pPrivate->m_nFd : -1;
}

} // namespace Platform
