#include "platform/linux/MountTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Platform {

namespace {

bool isOctalCode(const QByteArray& in_cCode)
{
    return in_cCode.size() == 3 && in_cCode[0] >= '0' && in_cCode[0] <= '3' && in_cCode[1] >= '0'
        && in_cCode[1] <= '7' && in_cCode[2] >= '0' && in_cCode[2] <= '7';
}

// Mount points escape space, tab, newline and backslash as \ooo.
QString unescape(const QByteArray& in_cField)
{
    QByteArray cOut;
    cOut.reserve(in_cField.size());
    for (int n = 0; n < in_cField.size(); ++n) {
        if (in_cField[n] == '\\' && isOctalCode(in_cField.mid(n + 1, 3))) {
            cOut.append(char(in_cField.mid(n + 1, 3).toInt(nullptr, 8)));
            n += 3;
        } else {
            cOut.append(in_cField[n]);
        }
    }
    return QString::fromUtf8(cOut);
}

QString parentOf(const QString& in_cCleanPath)
{
    const int nSlash = in_cCleanPath.lastIndexOf(QLatin1Char('/'));
    return nSlash > 0 ? in_cCleanPath.left(nSlash) : QStringLiteral("/");
}

bool contains(const QString& in_cMountPoint, const QString& in_cPath)
{
    if (in_cMountPoint == QLatin1String("/"))
        return in_cPath.startsWith(QLatin1Char('/'));
    return in_cPath.startsWith(in_cMountPoint)
        && (in_cPath.size() == in_cMountPoint.size() || in_cPath[in_cMountPoint.size()] == QLatin1Char('/'));
}

// The whole file from its start; false when it cannot be read.
bool readAll(int in_nFile, QByteArray& out_cText)
{
    if (::lseek(in_nFile, 0, SEEK_SET) != 0)
        return false;
    out_cText.clear();
    char cBuffer[16384];
    for (;;) {
        const ssize_t nRead = ::read(in_nFile, cBuffer, sizeof cBuffer);
        if (nRead < 0)
            return false;
        if (nRead == 0)
            return true;
        out_cText.append(cBuffer, int(nRead));
    }
}

// The kernel marks the open mount table with a priority event whenever a mount or unmount changes it since the
// last read, so the parsed table is kept until then.
class CachedMounts
{
public:
    // Without in_bCheckNamespace the table is kept for the namespace it was read in: a caller that can tell a
    // table of another namespace by itself saves looking the namespace up.
    MountTable get(bool in_bCheckNamespace)
    {
        const std::lock_guard<std::mutex> cLock(m_cMutex);
        // An open table stays with the namespace it was opened in.
        if (in_bCheckNamespace || m_nFile < 0) {
            const ino_t nNamespace = mountNamespace();
            if (m_nFile >= 0 && nNamespace != m_nNamespace) {
                ::close(m_nFile);
                m_nFile = -1;
            }
            if (m_nFile < 0) {
                m_nFile = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
                m_nNamespace = nNamespace;
                m_bValid = false;
            }
        }
        if (m_nFile < 0)
            return MountTable(QByteArray());
        if (!m_bValid || changed()) {
            QByteArray cText;
            m_bValid = readAll(m_nFile, cText);
            m_cTable = MountTable(cText);
        }
        return m_cTable;
    }

private:
    static ino_t mountNamespace()
    {
        struct stat cInfo;
        return ::stat("/proc/self/ns/mnt", &cInfo) == 0 ? cInfo.st_ino : 0;
    }

    bool changed() const
    {
        pollfd cPoll{m_nFile, POLLPRI, 0};
        return ::poll(&cPoll, 1, 0) != 0;
    }

    std::mutex m_cMutex;
    int m_nFile = -1;
    ino_t m_nNamespace = 0;
    bool m_bValid = false;
    MountTable m_cTable{QByteArray()};
};

CachedMounts& cachedMounts()
{
    static CachedMounts s_cMounts;
    return s_cMounts;
}

// The longest leading part of the path that exists ("/" at least).
QString existingPart(const QString& in_cCleanPath)
{
    QString cExisting = in_cCleanPath;
    while (cExisting != QLatin1String("/") && !QFileInfo::exists(cExisting))
        cExisting = parentOf(cExisting);
    return cExisting;
}

// The path with symbolic links resolved as far as it exists; the missing rest is appended unchanged.
QString resolvedPath(const QString& in_cCleanPath)
{
    const QString cExisting = existingPart(in_cCleanPath);
    QString cRest = in_cCleanPath.mid(cExisting.size());
    QString cCanonical = QFileInfo(cExisting).canonicalFilePath();
    if (cCanonical.isEmpty())
        cCanonical = cExisting;
    if (cCanonical.endsWith(QLatin1Char('/')) && cRest.startsWith(QLatin1Char('/')))
        cRest.remove(0, 1);
    return cCanonical + cRest;
}

// The id of the mount holding the nearest existing part of the path (links followed), as the mount table
// numbers it; false where the kernel does not tell it.
bool mountIdAt(const QString& in_cCleanPath, int& out_nId, QString& out_cExisting)
{
    out_cExisting = in_cCleanPath;
    for (;;) {
        struct statx cInfo;
        if (::statx(AT_FDCWD, QFile::encodeName(out_cExisting).constData(), 0, STATX_MNT_ID, &cInfo) == 0) {
            out_nId = int(cInfo.stx_mnt_id);
            return (cInfo.stx_mask & STATX_MNT_ID) != 0;
        }
        if (errno == ENOSYS || out_cExisting == QLatin1String("/"))
            return false;
        out_cExisting = parentOf(out_cExisting);
    }
}

} // namespace

MountTable::MountTable(const QByteArray& in_cMountInfo)
{
    for (const QByteArray& cLine : in_cMountInfo.split('\n'))
        parseLine(cLine);
}

MountTable MountTable::current()
{
    return cachedMounts().get(true);
}

MountTable MountTable::cached()
{
    return cachedMounts().get(false);
}

QString MountTable::typeAt(const QString& in_cPath) const
{
    int nId = -1;
    QString cExisting;
    if (!mountIdAt(in_cPath, nId, cExisting))
        return current().volumeType(existingPart(resolvedPath(in_cPath)));
    // Mount ids are unique among the mounts alive: an id that a table read since the last mount or unmount knows
    // (as cached() is) is that mount, even when the process has moved to another namespace since.
    QString cType = typeOfMount(nId);
    if (cType.isEmpty())
        cType = current().typeOfMount(nId);
    // Entered with chroot, the mount holding the root is not listed.
    return cType.isEmpty() ? fileSystemType(cExisting) : cType;
}

// id parent major:minor root mount-point options [optional fields...] - type source super-options
void MountTable::parseLine(const QByteArray& in_cLine)
{
    const QList<QByteArray> cFields = in_cLine.simplified().split(' ');
    const int nSeparator = cFields.indexOf("-", 6);
    if (nSeparator < 0 || nSeparator + 1 >= cFields.size())
        return;
    bool bNumber = false;
    const int nId = cFields[0].toInt(&bNumber);
    m_cMounts.append({unescape(cFields[4]), QString::fromUtf8(cFields[nSeparator + 1]), bNumber ? nId : -1});
}

const QVector<MountTable::Mount>& MountTable::mounts() const
{
    return m_cMounts;
}

QString MountTable::typeOf(const QString& in_cPath) const
{
    int nBest = -1;
    for (int n = 0; n < m_cMounts.size(); ++n) {
        if (contains(m_cMounts[n].point, in_cPath)
            && (nBest < 0 || m_cMounts[n].point.size() >= m_cMounts[nBest].point.size()))
            nBest = n;
    }
    return nBest < 0 ? QString() : m_cMounts[nBest].type;
}

QString MountTable::typeOfMount(int in_nId) const
{
    for (const Mount& cMount : m_cMounts)
        if (cMount.id == in_nId)
            return cMount.type;
    return QString();
}

QString MountTable::volumeType(const QString& in_cPath) const
{
    const QString cType = typeOf(in_cPath);
    return cType.isEmpty() ? fileSystemType(in_cPath) : cType;
}

QString MountTable::fileSystemType(const QString& in_cPath)
{
    static const QHash<quint32, QString> cNames = {
        {0xEF53, QStringLiteral("ext4")},          {0x58465342, QStringLiteral("xfs")},
        {0x9123683E, QStringLiteral("btrfs")},     {0x01021994, QStringLiteral("tmpfs")},
        {0x794C7630, QStringLiteral("overlay")},   {0x9FA0, QStringLiteral("proc")},
        {0x6969, QStringLiteral("nfs")},           {0xFF534D42, QStringLiteral("cifs")},
        {0xFE534D42, QStringLiteral("smb3")},      {0x517B, QStringLiteral("smbfs")},
        {0x01021997, QStringLiteral("9p")},        {0x5346414F, QStringLiteral("afs")},
        {0x00C36400, QStringLiteral("ceph")},      {0x65735546, QStringLiteral("fuse")},
        {0x2FC12FC1, QStringLiteral("zfs")},       {0x4D44, QStringLiteral("vfat")}};
    struct statfs cInfo;
    if (::statfs(QFile::encodeName(in_cPath).constData(), &cInfo) != 0)
        return QString();
    const quint32 nMagic = quint32(cInfo.f_type);
    return cNames.value(nMagic, QStringLiteral("0x") + QString::number(nMagic, 16));
}

bool MountTable::isNetworkType(const QString& in_cType)
{
    static const QSet<QString> cTypes = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),           QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),          QStringLiteral("ncpfs"),
        QStringLiteral("9p"),         QStringLiteral("afs"),            QStringLiteral("ceph"),
        QStringLiteral("fuse.ceph"),  QStringLiteral("glusterfs"),      QStringLiteral("fuse.glusterfs"),
        QStringLiteral("lustre"),     QStringLiteral("gpfs"),           QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),          QStringLiteral("fuse.davfs2"),
        QStringLiteral("coda"),       QStringLiteral("fuse.s3fs"),      QStringLiteral("fuse.rclone")};
    return cTypes.contains(in_cType);
}

} // namespace Platform
