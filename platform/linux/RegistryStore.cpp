/*
 * Turns the store file into a RegistryNode tree and back. read loads the bytes and parses them
 * only when they differ from the one cached file, then hands out a shared snapshot. modify is the
 * way to change the store: it takes the lock, reads, runs the editor and writes the result through
 * a replacing save. Parsing starts from emptyTree, whose root keys the other functions look up
 * without testing for null. The cache is shared by all threads and guarded by its mutex, while the
 * lock file keeps processes apart.
 */
#include "platform/linux/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

const QString g_cFormat = QStringLiteral("zelk-registry");
// The version that is written; parse also accepts version 1.
const int g_nVersion = 2;

// Remembers one file only, so reading another path replaces the entry. The mutex guards the other
// three members, which must change together.
struct Cache
{
    std::mutex mutex;
    QString file;
    QByteArray bytes;
    RegistryStore::Snapshot snapshot;
};

Cache& cache()
{
    static Cache s_cCache;
    return s_cCache;
}

// Reads the whole file; false with errno set when it cannot be opened or read.
bool readFile(const QString& in_cFile, QByteArray& out_cBytes)
{
    const int fd = ::open(QFile::encodeName(in_cFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out_cBytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any data arrives, which is no failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close may overwrite errno, which read needs afterwards to tell a missing file from
            // an unreadable one.
            const int error = errno;
            ::close(fd);
            errno = error;
            return n == 0;
        }
        out_cBytes.append(buffer, int(n));
    }
}

// The lock is on a file of its own because a save replaces the store file by renaming, and a lock
// on the old file would not hold off someone who opens the new one. Waits until other holders are
// done; closing the returned descriptor releases the lock.
int lockStore(const QString& in_cFile)
{
    const int fd = ::open(QFile::encodeName(in_cFile + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

// The current user's root is the same for both views, so the view counts only for the local
// machine: {"64", "HKEY_LOCAL_MACHINE"} against {"HKEY_CURRENT_USER"}.
QStringList RegistryStore::rootPath(Registry::Root in_nRoot, Registry::View in_nView)
{
    if (in_nRoot == Registry::CurrentUser)
        return {Registry::rootName(in_nRoot)};
    return {Registry::viewName(in_nView), Registry::rootName(in_nRoot)};
}

RegistryNode RegistryStore::emptyTree()
{
    RegistryNode tree;
    for (Registry::View view : {Registry::View32, Registry::View64}) {
        // The second view finds the current user's root already there, so ensure does nothing for
        // it.
        for (Registry::Root root : {Registry::CurrentUser, Registry::LocalMachine})
            tree.ensure(rootPath(root, view));
    }
    // ensure has stamped the new keys; an untouched tree starts from 0.
    tree.clearSerials();
    return tree;
}

bool RegistryStore::parseRoots(const QJsonObject& in_cTop, int in_nVersion, RegistryNode& io_cTree)
{
    const QString currentUser = Registry::rootName(Registry::CurrentUser);
    const QString localMachine = Registry::rootName(Registry::LocalMachine);
    const QJsonObject views = in_cTop.value(QStringLiteral("views")).toObject();
    // Stays valid below, as reading the other roots changes only their own contents, not the
    // vector that holds this node.
    RegistryNode* shared = io_cTree.find(rootPath(Registry::CurrentUser, Registry::View64));
    if (in_nVersion == 2) {
        const QJsonValue key = in_cTop.value(currentUser);
        if (!key.isObject() || !shared->fromJson(key.toObject(), false))
            return false;
    }
    // Version 1: the 64-bit view's tree first, so that it wins where the two differ.
    for (Registry::View view : {Registry::View64, Registry::View32}) {
        // A missing view becomes an empty object, whose root is then no object, so the file is
        // refused.
        const QJsonObject roots = views.value(Registry::viewName(view)).toObject();
        const QJsonValue key = roots.value(localMachine);
        if (!key.isObject() || !io_cTree.find(rootPath(Registry::LocalMachine, view))->fromJson(key.toObject(), false))
            return false;
        if (in_nVersion == 2)
            continue;
        // Version 1 has a current user's tree in each view; both are merged into the shared one.
        RegistryNode user;
        const QJsonValue userKey = roots.value(currentUser);
        if (!userKey.isObject() || !user.fromJson(userKey.toObject(), false))
            return false;
        shared->mergeFrom(user);
    }
    return true;
}

RegistryStore::Snapshot RegistryStore::parse(const QByteArray& in_cBytes)
{
    Snapshot snapshot;
    // Set up first so that each early return reports damage together with an empty, non-null tree.
    snapshot.status = Registry::StoreCorrupt;
    snapshot.tree = std::make_shared<const RegistryNode>(emptyTree());
    QJsonParseError error;
    const QJsonObject top = QJsonDocument::fromJson(in_cBytes, &error).object();
    const QJsonValue version = top.value(QStringLiteral("version"));
    // The version must be a JSON number; the string "2" does not compare equal.
    if (error.error != QJsonParseError::NoError || top.value(QStringLiteral("format")).toString() != g_cFormat
        || (version != QJsonValue(g_nVersion) && version != QJsonValue(1)))
        return snapshot;
    // Filled separately, so a tree left half read by a failure never gets into the snapshot.
    auto tree = std::make_shared<RegistryNode>(emptyTree());
    if (!parseRoots(top, version.toInt(), *tree))
        return snapshot;
    // The file has no serials for the top and the view keys, as serialize writes only the roots
    // below them. They are 0 until raised here, and stamp counts from the top.
    tree->settleSerials();
    snapshot.status = Registry::StoreOk;
    snapshot.tree = tree;
    return snapshot;
}

QByteArray RegistryStore::serialize(const RegistryNode& in_cTree)
{
    QJsonObject views;
    for (Registry::View view : {Registry::View32, Registry::View64}) {
        const QJsonObject key = in_cTree.find(rootPath(Registry::LocalMachine, view))->toJson(false);
        views.insert(Registry::viewName(view), QJsonObject{{Registry::rootName(Registry::LocalMachine), key}});
    }
    const QJsonObject currentUser = in_cTree.find(rootPath(Registry::CurrentUser, Registry::View64))->toJson(false);
    const QJsonObject top{{QStringLiteral("format"), g_cFormat},
                          {QStringLiteral("version"), g_nVersion},
                          {Registry::rootName(Registry::CurrentUser), currentUser},
                          {QStringLiteral("views"), views}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

RegistryStore::Snapshot RegistryStore::read(const QString& in_cFile)
{
    QByteArray bytes;
    if (!readFile(in_cFile, bytes)) {
        Snapshot snapshot;
        // No file yet counts as an empty store, which lets modify create the first one. Other
        // errors leave the tree null and the status unreadable.
        if (errno == ENOENT || errno == ENOTDIR) {
            snapshot.status = Registry::StoreMissing;
            snapshot.tree = std::make_shared<const RegistryNode>(emptyTree());
        }
        return snapshot;
    }
    Cache& c = cache();
    const std::lock_guard<std::mutex> locker(c.mutex);
    // The cache's texts are never shared with another thread's: Qt counts their references where a
    // thread checker cannot see it. The bytes they replace leave with the local.
    if (c.file != in_cFile || c.bytes != bytes) {
        c.snapshot = parse(bytes);
        c.file = QString(in_cFile.constData(), in_cFile.size());
        c.bytes.swap(bytes);
    }
    return c.snapshot;
}

bool RegistryStore::write(const QString& in_cFile, const RegistryNode& in_cTree)
{
    QByteArray bytes = serialize(in_cTree);
    // The data goes to a temporary file that replaces the store on commit, so a reader without the
    // lock gets the old or the new contents, not a mixture.
    QSaveFile file(in_cFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    Cache& c = cache();
    const std::lock_guard<std::mutex> locker(c.mutex);
    c.file = QString(in_cFile.constData(), in_cFile.size());
    // The cache now has exactly what was written, so the next read of an unchanged file needs no
    // parsing.
    c.bytes.swap(bytes);
    c.snapshot.status = Registry::StoreOk;
    c.snapshot.tree = std::make_shared<const RegistryNode>(in_cTree);
    return true;
}

bool RegistryStore::modify(const QString& in_cFile, const Editor& in_cEditor)
{
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(in_cFile).absolutePath()))
        return false;
    const int lock = lockStore(in_cFile);
    if (lock < 0)
        return false;
    // Read only once the lock is held; a tree read earlier could miss another process's change and
    // undo it when written.
    const Snapshot old = read(in_cFile);
    bool ok = false;
    // A damaged store is left as it is instead of being replaced by an almost empty one.
    if (old.tree && old.status != Registry::StoreCorrupt) {
        RegistryNode tree = *old.tree;
        const Edit edit = in_cEditor(tree);
        // EditNone succeeds without touching the file, so watchers are not woken.
        ok = edit == EditNone || (edit == EditDone && write(in_cFile, tree));
    }
    ::close(lock);
    return ok;
}

} // namespace Platform
