/*
 * Checks how the mount table is parsed and how a path is matched to a file system type, and
 * whether that type counts as a network one. The parsing and matching tests run on a fixed sample
 * table, so their results don't depend on the machine. The remaining path tests ask the running
 * system, and the last two also mount and unmount file systems in a mount namespace of their own,
 * skipping where that isn't permitted.
 */
#include "platform/Volume.h"
#include "platform/linux/MountTable.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>

using Platform::MountTable;

namespace {

// The optional fields before the lone dash vary in number (none, shared:1, shared:5 master:2), so
// the type can only be found by looking for the dash, not by counting columns. The doubled
// backslash leaves \040 in the data, the octal escape for a space. The last two lines are
// malformed: one has no fields to read, the other ends at the dash without a type.
const QByteArray g_cMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "25 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "30 22 0:40 / /mnt/share rw shared:5 master:2 - nfs4 srv:/export rw,vers=4.2\n"
    "31 30 8:2 / /mnt/share/local rw - ext4 /dev/sdb1 rw\n"
    "32 22 0:41 / /mnt/my\\040files rw - cifs //srv/files rw\n"
    "33 22 0:42 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
    "34 22 0:43 / /mnt/stack rw - nfs srv:/a rw\n"
    "35 22 0:44 / /mnt/stack rw - tmpfs tmpfs rw\n"
    "garbage line\n"
    "36 22 0:45 / /mnt/bad rw -\n";

} // namespace

class TestVolume : public QObject
{
    Q_OBJECT

private slots:
    void parsesMountInfo();
    void typeOf_data();
    void typeOf();
    void networkTypes_data();
    void networkTypes();
    void localPathsAreNotRemote_data();
    void localPathsAreNotRemote();
    void volumeTypeOfAnyExistingPath_data();
    void volumeTypeOfAnyExistingPath();
    // Slots run in the order declared. This one and the next leave the process in a new mount
    // namespace, so a slot added after them would run there too.
    void currentFollowsMountChanges();
    void typeAtFollowsMountsAndLinks();
};

void TestVolume::parsesMountInfo()
{
    const MountTable cTable(g_cMountInfo);
    // Ten lines go in and the two malformed ones are dropped, so mount 36 has no type below.
    QCOMPARE(cTable.mounts().size(), 8);
    QCOMPARE(cTable.mounts()[4].point, QStringLiteral("/mnt/my files"));
    QCOMPARE(cTable.mounts()[4].type, QStringLiteral("cifs"));
    QCOMPARE(cTable.mounts()[2].type, QStringLiteral("nfs4"));
    QCOMPARE(cTable.typeOfMount(31), QStringLiteral("ext4"));
    QCOMPARE(cTable.typeOfMount(34), QStringLiteral("nfs"));
    QCOMPARE(cTable.typeOfMount(36), QString());
}

void TestVolume::typeOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::newRow("root") << "/" << "ext4";
    QTest::newRow("local") << "/home/u/a.elf" << "ext4";
    QTest::newRow("mount point itself") << "/mnt/share" << "nfs4";
    QTest::newRow("below network mount") << "/mnt/share/x/a.elf" << "nfs4";
    QTest::newRow("local mount inside network mount") << "/mnt/share/local/a.elf" << "ext4";
    // A mount covers a path only up to a whole component: /mnt/share is a prefix of the text
    // /mnt/shared but not its parent, so the root's ext4 applies.
    QTest::newRow("name only starts like a mount") << "/mnt/shared/a.elf" << "ext4";
    QTest::newRow("escaped space") << "/mnt/my files/a.elf" << "cifs";
    QTest::newRow("fuse") << "/home/u/remote/a.elf" << "fuse.sshfs";
    // Mounts 34 and 35 share one point; the later one hides the earlier.
    QTest::newRow("later mount on same point") << "/mnt/stack/a" << "tmpfs";
    QTest::newRow("relative") << "a/b" << "";
}

void TestVolume::typeOf()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QCOMPARE(MountTable(g_cMountInfo).typeOf(path), type);
}

void TestVolume::networkTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("network");
    for (const char* pType : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs",
                              "fuse.glusterfs", "fuse.sshfs"})
        QTest::newRow(pType) << pType << true;
    // Plain fuse says nothing about what lies behind it, so only the listed subtypes, such as
    // fuse.sshfs, count as network types.
    for (const char* pType : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "proc", "fuse", ""})
        QTest::newRow(pType) << pType << false;
}

void TestVolume::networkTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, network);
    QCOMPARE(MountTable::isNetworkType(type), network);
}

void TestVolume::localPathsAreNotRemote_data()
{
    QTest::addColumn<QString>("path");
    // This row and the next need a temporary folder that is on a local disk or in memory.
    QTest::newRow("temporary folder") << QDir::tempPath();
    QTest::newRow("missing below it") << QDir::tempPath() + QStringLiteral("/zelk-missing/x/y");
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("relative") << QStringLiteral("a/b");
    QTest::newRow("empty") << QString();
}

void TestVolume::localPathsAreNotRemote()
{
    QFETCH(QString, path);
    QVERIFY(!Platform::isOnRemoteVolume(path));
}

void TestVolume::volumeTypeOfAnyExistingPath_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QString>("path");
    const QByteArray cNoRoot = "25 22 0:21 / /proc rw,nosuid - proc proc rw\n";
    // A null array, not merely an empty one, selects the live table in the test.
    QTest::newRow("current table, root") << QByteArray() << QStringLiteral("/");
    QTest::newRow("current table, temporary folder") << QByteArray() << QDir::tempPath();
    QTest::newRow("root not listed, root") << cNoRoot << QStringLiteral("/");
    QTest::newRow("root not listed, temporary folder") << cNoRoot << QDir::tempPath();
}

// Entered with chroot, the root need not be listed in the mount table: the file system still has a type.
void TestVolume::volumeTypeOfAnyExistingPath()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QString, path);
    const MountTable cTable = mountInfo.isNull() ? MountTable::current() : MountTable(mountInfo);
    const QString cType = cTable.volumeType(path);
    QVERIFY(!cType.isEmpty());
    // With only /proc listed, no mount covers "/", so typeOf gives nothing and the answer has to
    // come from the file system itself.
    if (cTable.typeOf(path).isEmpty())
        QCOMPARE(cType, MountTable::fileSystemType(path));
}

namespace {

bool listed(const QString& in_cPoint)
{
    const MountTable cTable = MountTable::current();
    for (const MountTable::Mount& cMount : cTable.mounts())
        if (cMount.point == in_cPoint)
            return true;
    return false;
}

} // namespace

// The table is kept between calls: a mount and an unmount made after it was read must still show.
void TestVolume::currentFollowsMountChanges()
{
    QTemporaryDir cFolder;
    QVERIFY(cFolder.isValid());
    // The mount table lists resolved paths, so a temporary folder reached through a link would
    // never match by its unresolved name.
    const QString cPoint = QFileInfo(cFolder.path()).canonicalFilePath();
    // A new namespace can inherit shared propagation, so everything is made private first;
    // otherwise the mounts below could spread to the rest of the system.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("no private mount namespace here");
    // Also reads the table before the mount, so that the next check would fail on a stale copy.
    QVERIFY(!listed(cPoint));
    QCOMPARE(::mount("none", QFile::encodeName(cPoint).constData(), "tmpfs", 0, nullptr), 0);
    QVERIFY(listed(cPoint));
    QVERIFY(!Platform::isOnRemoteVolume(cPoint + "/file"));
    // Has to precede the end of the function, since cFolder can't remove a directory that is still
    // a mount point.
    QCOMPARE(::umount(QFile::encodeName(cPoint).constData()), 0);
    QVERIFY(!listed(cPoint));
}

// The type is found by the mount the path resolves to, with the table read before: a mount made since, in
// this namespace or in a new one, and a mount that takes the place (and perhaps the id) of an unmounted one
// must still show.
void TestVolume::typeAtFollowsMountsAndLinks()
{
    QTemporaryDir cFolder;
    QVERIFY(cFolder.isValid());
    const QString cBase = QFileInfo(cFolder.path()).canonicalFilePath();
    const QString cPoint = cBase + "/point";
    const QString cLink = cBase + "/link";
    QVERIFY(QDir().mkpath(cPoint));
    QVERIFY(QFile::link(cPoint, cLink));
    const QString cBefore = MountTable::cached().typeAt(cPoint);
    QVERIFY(!cBefore.isEmpty());
    QCOMPARE(MountTable::cached().typeAt(cLink + "/missing/x"), cBefore);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("no private mount namespace here");
    const QByteArray cNative = QFile::encodeName(cPoint);
    // Neighbouring rounds use different types on the same point, so an answer left over from the
    // round before shows up as a mismatch, even if the kernel hands out the same mount id again.
    for (const char* pType : {"tmpfs", "ramfs", "tmpfs"}) {
        QCOMPARE(::mount("none", cNative.constData(), pType, 0, nullptr), 0);
        QCOMPARE(MountTable::cached().typeAt(cPoint), QString::fromLatin1(pType));
        QCOMPARE(MountTable::cached().typeAt(cPoint + "/missing/x"), QString::fromLatin1(pType));
        // The link lies in cBase, outside the new mount: matching its text alone would give
        // cBefore, so the link must be followed even when the end of the path is missing.
        QCOMPARE(MountTable::cached().typeAt(cLink + "/missing"), QString::fromLatin1(pType));
        QCOMPARE(MountTable::cached().typeAt(cBase), cBefore);
        QCOMPARE(::umount(cNative.constData()), 0);
        QCOMPARE(MountTable::cached().typeAt(cPoint), cBefore);
    }
}

QTEST_APPLESS_MAIN(TestVolume)
#include "tst_volume.moc"
