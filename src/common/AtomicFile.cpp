#include "common/AtomicFile.h"

#include "platform/FolderSync.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Morvanth {
namespace Common {

namespace {

const QLatin1String s_cMarker(".zelk4-save-");
constexpr int kRandomLength = 12;
constexpr int kNameMax = 255;
constexpr int kCreateTries = 16;
// The owner part of a temporary's name: "<machine><boot>p<process>t<start>-", the machine and the boot eight
// hexadecimal digits each, the process id and its start time (clock ticks since the boot) in decimal.
constexpr int kTagLength = 8;
constexpr int kOwnerMax = 2 * kTagLength + 1 + 10 + 1 + 20 + 1;

std::atomic<bool> s_bNamedOnly{false};
std::atomic<AtomicFile::LockFunction> s_pLock{&::flock};

int lock(int in_nHandle, int in_nOperation)
{
    return s_pLock.load()(in_nHandle, in_nOperation);
}

const char s_cRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isRandomChar(QChar in_cChar)
{
    const ushort nChar = in_cChar.unicode();
    return (nChar >= 'a' && nChar <= 'z') || (nChar >= 'A' && nChar <= 'Z') || (nChar >= '0' && nChar <= '9');
}

// The file's name and the marker; the name cut short where the temporary's name, with in_nRest characters
// after the marker, would be too long.
QString temporaryStem(const QString& in_cFileName, int in_nRest)
{
    QString cStem = in_cFileName;
    while (!cStem.isEmpty() && QFile::encodeName(cStem).size() + s_cMarker.size() + in_nRest > kNameMax)
        cStem.chop(cStem.size() > 1 && cStem.at(cStem.size() - 1).isLowSurrogate() ? 2 : 1);
    return cStem + s_cMarker;
}

QString hashTag(const QByteArray& in_cText)
{
    return QString::fromLatin1(QCryptographicHash::hash(in_cText, QCryptographicHash::Sha1).toHex().left(kTagLength));
}

QByteArray fileText(const char* in_pPath)
{
    QFile cFile(QString::fromLatin1(in_pPath));
    return cFile.open(QIODevice::ReadOnly) ? cFile.read(4096).trimmed() : QByteArray();
}

// This machine as its processes see it: its identity, its name and the process id space of this process.
const QString& machineTag()
{
    static const QString s_cTag = [] {
        QByteArray cIdentity = fileText("/etc/machine-id");
        if (cIdentity.isEmpty())
            cIdentity = fileText("/var/lib/dbus/machine-id");
        char aHost[256] = {};
        ::gethostname(aHost, sizeof(aHost) - 1);
        struct stat cSpace;
        const QByteArray cSpaceId =
            ::stat("/proc/self/ns/pid", &cSpace) == 0 ? QByteArray::number(qulonglong(cSpace.st_ino)) : QByteArray();
        return hashTag(cIdentity + '\n' + QByteArray(aHost) + '\n' + cSpaceId);
    }();
    return s_cTag;
}

// This boot of the machine; empty where the system does not tell it.
const QString& bootTag()
{
    static const QString s_cTag = [] {
        const QByteArray cBoot = fileText("/proc/sys/kernel/random/boot_id");
        return cBoot.isEmpty() ? QString() : hashTag(cBoot);
    }();
    return s_cTag;
}

// When the process started, in clock ticks since the boot; 0 when that cannot be read.
quint64 processStart(qint64 in_nProcess)
{
    const QByteArray cStat = fileText(QByteArray("/proc/" + QByteArray::number(in_nProcess) + "/stat").constData());
    // The fields after the command's name, which may hold blanks and parentheses: the start is the 20th.
    const int nEnd = cStat.lastIndexOf(')');
    const QList<QByteArray> cFields = nEnd < 0 ? QList<QByteArray>() : cStat.mid(nEnd + 2).split(' ');
    return cFields.size() > 19 ? cFields.at(19).toULongLong() : 0;
}

// The owner part for a temporary of this process; empty where the machine's boot or the process's start
// cannot be told.
QString ownerPart()
{
    const qint64 nProcess = ::getpid();
    const quint64 nStart = processStart(nProcess);
    if (bootTag().isEmpty() || nStart == 0)
        return QString();
    return machineTag() + bootTag() + QStringLiteral("p%1t%2-").arg(nProcess).arg(nStart);
}

struct Owner
{
    QString machine;
    QString boot;
    qint64 process = 0;
    quint64 start = 0;
};

// The owner a temporary's name after the marker names (the random part at its end); false for none.
bool parseOwner(const QString& in_cRest, Owner& out_cOwner)
{
    static const QRegularExpression s_cPattern(
        QStringLiteral("^([0-9a-f]{%1})([0-9a-f]{%1})p([0-9]{1,10})t([0-9]{1,20})-[a-z0-9]{%2}$")
            .arg(kTagLength)
            .arg(kRandomLength),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch cMatch = s_cPattern.match(in_cRest);
    if (!cMatch.hasMatch())
        return false;
    out_cOwner.machine = cMatch.captured(1).toLower();
    out_cOwner.boot = cMatch.captured(2).toLower();
    out_cOwner.process = cMatch.captured(3).toLongLong();
    out_cOwner.start = cMatch.captured(4).toULongLong();
    return out_cOwner.process > 0;
}

// A name as temporaries had before they named their owner: the marker and the random part only.
bool hasRandomName(const QString& in_cName, const QString& in_cFileName)
{
    const QString cStem = temporaryStem(in_cFileName, kRandomLength);
    if (in_cName.size() != cStem.size() + kRandomLength || !in_cName.startsWith(cStem))
        return false;
    return std::all_of(in_cName.cbegin() + cStem.size(), in_cName.cend(), isRandomChar);
}

// A temporary's name of the file that names its owner.
bool temporaryOwner(const QString& in_cName, const QString& in_cFileName, Owner& out_cOwner)
{
    const QString cStem = temporaryStem(in_cFileName, kOwnerMax + kRandomLength);
    return in_cName.startsWith(cStem) && parseOwner(in_cName.mid(cStem.size()), out_cOwner);
}

// The save that named the temporary has ended for certain: it ran on this machine, in an earlier boot or in a
// process that is gone (its id unused, or used by a process started at another time).
bool ownerGone(const Owner& in_cOwner)
{
    if (bootTag().isEmpty() || in_cOwner.machine != machineTag())
        return false;
    if (in_cOwner.boot != bootTag())
        return true;
    if (::kill(pid_t(in_cOwner.process), 0) != 0 && errno == ESRCH)
        return true;
    const quint64 nStart = processStart(in_cOwner.process);
    return nStart != 0 && nStart != in_cOwner.start;
}

QString randomPart()
{
    QString cPart;
    for (int n = 0; n < kRandomLength; ++n)
        cPart += QLatin1Char(s_cRandomChars[QRandomGenerator::global()->bounded(int(sizeof(s_cRandomChars) - 1))]);
    return cPart;
}

// As QSaveFile: the last target of a chain of links, the path itself when the chain is too long.
QString finalTarget(const QString& in_cPath)
{
    QFileInfo cFile(in_cPath);
    int nDepth = 128;
    while (--nDepth && cFile.isSymLink())
        cFile.setFile(cFile.symLinkTarget());
    return nDepth > 0 ? cFile.filePath() : in_cPath;
}

// A file without a name in the folder, gone when closed unless linked; -1 and errno EOPNOTSUPP where the
// system makes none there or has no /proc to link it by, -1 and errno for other failures.
int openUnnamed(const QString& in_cFolder, mode_t in_nMode)
{
#ifdef O_TMPFILE
    if (!s_bNamedOnly && ::access("/proc/self/fd", F_OK) == 0) {
        const int nHandle = ::open(QFile::encodeName(in_cFolder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, in_nMode);
        if (nHandle >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return nHandle;
    }
#else
    Q_UNUSED(in_cFolder)
    Q_UNUSED(in_nMode)
#endif
    errno = EOPNOTSUPP;
    return -1;
}

// The open file is still the one of that name.
bool isNamedBy(int in_nHandle, const QString& in_cPath)
{
    struct stat cOpen;
    struct stat cNamed;
    return ::fstat(in_nHandle, &cOpen) == 0 && ::lstat(QFile::encodeName(in_cPath).constData(), &cNamed) == 0
        && cOpen.st_dev == cNamed.st_dev && cOpen.st_ino == cNamed.st_ino;
}

// The lock call was refused as such (no lock manager, a file system without locks), not because another save
// holds the lock.
bool lockUnsupported(int in_nError)
{
    return in_nError != EWOULDBLOCK && in_nError != EAGAIN && in_nError != EACCES && in_nError != EINTR;
}

// A temporary no save owns: a regular file whose exclusive lock is free (its save ended without removing it).
// Opened for writing where it can be (a file system that emulates the lock by byte ranges, as NFS does, gives an
// exclusive one only so), else for reading. Only where the lock cannot be taken does the name decide: it goes
// when its save has ended for certain. Anything else is left alone.
bool removeIfUnowned(const QString& in_cPath, const Owner* in_pOwner)
{
    const QByteArray cPath = QFile::encodeName(in_cPath);
    struct stat cStat;
    if (::lstat(cPath.constData(), &cStat) != 0 || !S_ISREG(cStat.st_mode))
        return false;
    int nHandle = ::open(cPath.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (nHandle < 0 && errno == EACCES)
        nHandle = ::open(cPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (nHandle < 0)
        return in_pOwner && ownerGone(*in_pOwner) && ::unlink(cPath.constData()) == 0;
    bool bRemoved = false;
    if (::fstat(nHandle, &cStat) == 0 && S_ISREG(cStat.st_mode)) {
        const bool bLocked = lock(nHandle, LOCK_EX | LOCK_NB) == 0;
        const bool bByName = !bLocked && lockUnsupported(errno) && in_pOwner && ownerGone(*in_pOwner);
        if ((bLocked || bByName) && isNamedBy(nHandle, in_cPath))
            bRemoved = ::unlink(cPath.constData()) == 0;
    }
    ::close(nHandle);
    return bRemoved;
}

} // namespace

AtomicFile::AtomicFile(const QString& in_cPath) : m_cPath(in_cPath)
{
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::isTemporaryName(const QString& in_cName, const QString& in_cFileName)
{
    Owner cOwner;
    return temporaryOwner(in_cName, in_cFileName, cOwner) || hasRandomName(in_cName, in_cFileName);
}

bool AtomicFile::open()
{
    if (m_nHandle >= 0)
        return false;
    m_bFailed = false;
    m_cError.clear();
    const QFileInfo cExisting(m_cPath);
    if (cExisting.exists() && !cExisting.isWritable()) {
        fail(QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(m_cPath));
        return false;
    }
    if (cExisting.isDir()) {
        fail(QCoreApplication::translate("QSaveFile", "Filename refers to a directory"));
        return false;
    }
    m_cTarget = finalTarget(m_cPath);
    removeLeftovers();

    struct stat cStat;
    const bool bExists = ::stat(QFile::encodeName(m_cTarget).constData(), &cStat) == 0;
    // Nobody else reads the temporary before it has the file's permissions.
    const mode_t nMode = bExists ? 0600 : 0666;
    const QString cFolder = QFileInfo(m_cTarget).absolutePath();
    m_nHandle = openUnnamed(cFolder, nMode);
    if (m_nHandle < 0 && errno == EOPNOTSUPP)
        openNamed(nMode);
    if (m_nHandle < 0) {
        failWithErrno();
        m_cTemporary.clear();
        return false;
    }
    if (bExists)
        ::fchmod(m_nHandle, cStat.st_mode & 0777);
    if (m_cTemporary.isEmpty())
        lock(m_nHandle, LOCK_EX);
    return true;
}

bool AtomicFile::setPermissions(unsigned in_nMode)
{
    if (m_nHandle < 0 || m_bFailed)
        return false;
    if (::fchmod(m_nHandle, mode_t(in_nMode & 07777)) != 0) {
        failWithErrno();
        return false;
    }
    return true;
}

bool AtomicFile::write(const char* in_pData, qint64 in_nSize)
{
    if (m_nHandle < 0 || m_bFailed)
        return false;
    while (in_nSize > 0) {
        const ssize_t nWritten = ::write(m_nHandle, in_pData, size_t(in_nSize));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            if (nWritten == 0)
                errno = EIO;
            failWithErrno();
            return false;
        }
        in_pData += nWritten;
        in_nSize -= nWritten;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_nHandle < 0)
        return false;
    if (!m_bFailed && ::fsync(m_nHandle) != 0)
        failWithErrno();
    if (!m_bFailed && m_cTemporary.isEmpty())
        nameUnnamed();
    // Renamed and removed while still open: the lock keeps other saves from taking it for a leftover.
    const QByteArray cTemporary = QFile::encodeName(m_cTemporary);
    if (!m_bFailed && std::rename(cTemporary.constData(), QFile::encodeName(m_cTarget).constData()) != 0)
        failWithErrno();
    if (m_bFailed && !cTemporary.isEmpty())
        ::unlink(cTemporary.constData());
    const int nHandle = m_nHandle;
    m_nHandle = -1;
    if (::close(nHandle) != 0 && !m_bFailed)
        failWithErrno();
    m_cTemporary.clear();
    if (m_bFailed)
        return false;
    Platform::syncFolder(QFileInfo(m_cTarget).absolutePath());
    return true;
}

void AtomicFile::cancel()
{
    if (m_nHandle < 0)
        return;
    if (!m_cTemporary.isEmpty())
        ::unlink(QFile::encodeName(m_cTemporary).constData());
    ::close(m_nHandle);
    m_nHandle = -1;
    m_cTemporary.clear();
}

void AtomicFile::forceNamedTemporaries(bool in_bForce)
{
    s_bNamedOnly = in_bForce;
}

void AtomicFile::setLockFunction(LockFunction in_pLock)
{
    s_pLock = in_pLock ? in_pLock : &::flock;
}

void AtomicFile::openNamed(unsigned in_nMode)
{
    for (int nTry = 0; nTry < kCreateTries; ++nTry) {
        m_cTemporary = newTemporaryPath();
        m_nHandle = ::open(QFile::encodeName(m_cTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           mode_t(in_nMode));
        if (m_nHandle < 0 && errno != EEXIST)
            return;
        if (m_nHandle >= 0 && lockNamed())
            return;
    }
    errno = EEXIST;
}

// Locks the new temporary; false (the handle closed) when another save's clean-up removed it before the lock.
// Where the file system has no locks the temporary goes unlocked: no clean-up can lock it either.
bool AtomicFile::lockNamed()
{
    if (lock(m_nHandle, LOCK_EX) != 0 || isNamedBy(m_nHandle, m_cTemporary))
        return true;
    ::close(m_nHandle);
    m_nHandle = -1;
    return false;
}

QString AtomicFile::newTemporaryPath() const
{
    const QFileInfo cTarget(m_cTarget);
    const QString cOwner = ownerPart();
    const int nRest = cOwner.isEmpty() ? kRandomLength : kOwnerMax + kRandomLength;
    return cTarget.absolutePath() + QLatin1Char('/') + temporaryStem(cTarget.fileName(), nRest) + cOwner + randomPart();
}

// The unnamed temporary gets a name of ours beside the file, to be renamed over it.
void AtomicFile::nameUnnamed()
{
    const QByteArray cHandle = "/proc/self/fd/" + QByteArray::number(m_nHandle);
    for (int nTry = 0; nTry < kCreateTries; ++nTry) {
        const QString cTemporary = newTemporaryPath();
        if (::linkat(AT_FDCWD, cHandle.constData(), AT_FDCWD, QFile::encodeName(cTemporary).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            m_cTemporary = cTemporary;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    failWithErrno();
}

void AtomicFile::fail(const QString& in_cError)
{
    if (!m_bFailed)
        m_cError = in_cError;
    m_bFailed = true;
}

void AtomicFile::failWithErrno()
{
    fail(qt_error_string(errno));
}

void AtomicFile::removeLeftovers() const
{
    const QFileInfo cTarget(m_cTarget);
    const QString cFileName = cTarget.fileName();
    QDirIterator itEntry(cTarget.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (itEntry.hasNext()) {
        itEntry.next();
        Owner cOwner;
        if (temporaryOwner(itEntry.fileName(), cFileName, cOwner))
            removeIfUnowned(itEntry.filePath(), &cOwner);
        else if (hasRandomName(itEntry.fileName(), cFileName))
            removeIfUnowned(itEntry.filePath(), nullptr);
    }
}

} // namespace Common
} // namespace Morvanth
