#include "platform/linux/MountTable.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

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
    MountTable get()
    {
        QMutexLocker cLock(&m_cMutex);
        // An open table stays with the namespace it was opened in.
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

    QMutex m_cMutex;
    int m_nFile = -1;
    ino_t m_nNamespace = 0;
    bool m_bValid = false;
    MountTable m_cTable{QByteArray()};
};

} // namespace

MountTable::MountTable(const QByteArray& in_cMountInfo)
{
    for (const QByteArray& cLine : in_cMountInfo.split('\n'))
        parseLine(cLine);
}

MountTable MountTable::current()
{
    static CachedMounts s_cMounts;
    return s_cMounts.get();
}

// id parent major:minor root mount-point options [optional fields...] - type source super-options
void MountTable::parseLine(const QByteArray& in_cLine)
{
    const QList<QByteArray> cFields = in_cLine.simplified().split(' ');
    const int nSeparator = cFields.indexOf("-", 6);
    if (nSeparator < 0 || nSeparator + 1 >= cFields.size())
        return;
    m_cMounts.append({unescape(cFields[4]), QString::fromUtf8(cFields[nSeparator + 1])});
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
