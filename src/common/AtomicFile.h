#pragma once

#include <QByteArray>
#include <QString>

namespace Morvanth {
namespace Common {

// Replaces a file's content in one step. The content goes to a temporary in the file's folder, unnamed where
// the system allows it (a crash while writing leaves nothing), which commit() syncs, names "<name>.zelk4-save-",
// its owner ("<machine><boot>p<process id>t<process start>-") and twelve random ASCII letters or digits (the
// name cut short where the whole would be too long) and renames over the file; where the system has no unnamed
// files the temporary has that name from the start. A crash leaves the old content or the new one.
// Like QSaveFile: a symbolic link is written through (the temporary beside its last target, the link kept),
// an existing file that is not writable or is a folder is refused, and the file's permissions are kept.
// Temporaries left by an interrupted save of the same file are removed when the next one opens; a save holds
// an exclusive flock on its temporary while it lives, so the live temporary of another save (another process
// included) is never taken for one; where the lock can be taken, it alone decides. Only where it cannot (a mount
// without a lock manager, a temporary that cannot be opened) does a temporary go when its name shows that its
// save has ended: made on this machine by a process that is gone, or in an earlier boot.
class AtomicFile
{
public:
    explicit AtomicFile(const QString& in_cPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    bool write(const char* in_pData, qint64 in_nSize);
    bool write(const QByteArray& in_cData) { return write(in_cData.constData(), in_cData.size()); }
    // The permissions the file has once committed (by default those of the file it replaces).
    bool setPermissions(unsigned in_nMode);
    // Syncs the temporary, names it, renames it over the file and syncs the folder. False, and the temporary removed,
    // when anything failed since open().
    bool commit();
    // Removes the temporary; the file stays as it was.
    void cancel();
    QString errorString() const { return m_cError; }

    // A name this class gives the temporaries of a file of that name (no folder).
    static bool isTemporaryName(const QString& in_cName, const QString& in_cFileName);
    // For tests: temporaries named from the start, as where the system has no unnamed files.
    static void forceNamedTemporaries(bool in_bForce);
    // For tests: the call that takes the temporaries' locks, with flock's arguments (flock when null).
    using LockFunction = int (*)(int in_nHandle, int in_nOperation);
    static void setLockFunction(LockFunction in_pLock);

private:
    void fail(const QString& in_cError);
    void failWithErrno();
    void removeLeftovers() const;
    void openNamed(unsigned in_nMode);
    bool lockNamed();
    QString newTemporaryPath() const;
    void nameUnnamed();

    QString m_cPath;
    QString m_cTarget;
    QString m_cTemporary; // empty while the temporary has no name
    QString m_cError;
    int m_nHandle = -1;
    bool m_bFailed = false;
};

} // namespace Common
} // namespace Morvanth
