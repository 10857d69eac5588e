#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Platform {

// The mounted file systems of the process, as /proc/self/mountinfo lists them.
class MountTable
{
public:
    struct Mount
    {
        QString point;
        QString type;
        int id = -1;
    };

    // Parses the text of a mountinfo file; malformed lines are skipped.
    explicit MountTable(const QByteArray& in_cMountInfo);
    // The process's table now; read again only after a mount or unmount changed it.
    static MountTable current();
    // current, except that a change of the process's mount namespace is not looked for.
    static MountTable cached();

    const QVector<Mount>& mounts() const;
    // Type of the file system holding an absolute, clean path: the mount with the longest mount point that
    // contains it (the later one of equal mount points); empty when none does.
    QString typeOf(const QString& in_cPath) const;
    // Type of the mount with that id; empty when the table has none.
    QString typeOfMount(int in_nId) const;
    // Type of the file system that holds an absolute, clean path, symbolic links followed; a missing path counts
    // as its nearest existing folder. Looked up by the mount the kernel resolves the path to, so that one look-up
    // answers; a mount this table lacks is looked for in the current one (a new mount, or a new namespace). The
    // table must be recent (cached() or current()).
    // Falls back to the current volumeType of the resolved path where the kernel tells no mount id.
    QString typeAt(const QString& in_cPath) const;
    // typeOf, or for a path no listed mount holds (a root entered with chroot is not a mount point) the type
    // statfs reports for the path, which must exist then.
    QString volumeType(const QString& in_cPath) const;
    // The file system type statfs reports: a mount table name for the usual types, else "0x" and the magic
    // number in hex; empty when the path cannot be looked up.
    static QString fileSystemType(const QString& in_cPath);

    static bool isNetworkType(const QString& in_cType);

private:
    void parseLine(const QByteArray& in_cLine);

    QVector<Mount> m_cMounts;
};

} // namespace Platform
