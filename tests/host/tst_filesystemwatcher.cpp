/*
 * Drives Utils::FileSystemWatcher against real files in a temporary folder and checks that
 * fileChanged names the watched path after writes, renames, removals and link changes, and after a
 * file is taken off the watch and put back. init() lays out a fresh folder before each test row,
 * so rows share no files. A typical test adds files, lets time and the event loop pass, attaches a
 * QSignalSpy, makes one change and waits for the signal. Two of the tests then write once more to
 * show that the watch outlived the first change.
 */
#include "utils/FileSystemWatcher.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// WriteOnly truncates, so an existing file is rewritten in place and stays the same file on disk,
// while a missing one is created. The QFile closes at the end of the helper, so the data has been
// handed to the system when it returns.
void writeFile(const QString& in_cPath, const QByteArray& in_cData)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    QCOMPARE(cFile.write(in_cData), qint64(in_cData.size()));
}

} // namespace

// Files added together share the system watch of their folder: a file stays watched (also when replaced
// by a rename) while other files of its folder come and go.
class TestFileSystemWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reportsChanges_data();
    void reportsChanges();
    void reportsChangesThroughOtherNames_data();
    void reportsChangesThroughOtherNames();
    void modifiedDateModeIgnoresUnchangedTimes();
    void watchedAgainAfterRemoval_data();
    void watchedAgainAfterRemoval();

private:
    QString path(const QString& in_cName) const { return m_pDir->filePath(in_cName); }

    // Set by init(), so path() works only from there on.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestFileSystemWatcher::init()
{
    // The assignment destroys the previous row's QTemporaryDir, which deletes that folder with its
    // contents.
    m_pDir = std::make_unique<QTemporaryDir>();
    // writeFile() creates no folders, so "other" has to exist before other/c.txt is written.
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("other")));
    for (const char* pName : {"a.txt", "b.txt", "other/c.txt"})
        writeFile(path(pName), "first\n");
}

void TestFileSystemWatcher::reportsChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    // Takes a.txt off the watch before b.txt changes. Both lie in the same folder, so this row
    // shows that dropping one file leaves the other one watched.
    QTest::addColumn<bool>("dropNeighbour");
    QTest::newRow("written in place") << "a.txt" << "write" << false;
    QTest::newRow("replaced by a rename") << "b.txt" << "rename" << false;
    QTest::newRow("replaced after its neighbour left the watch") << "b.txt" << "rename" << true;
    QTest::newRow("removed") << "other/c.txt" << "remove" << false;
    QTest::newRow("created again after a removal") << "other/c.txt" << "recreate" << false;
}

void TestFileSystemWatcher::reportsChanges()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(bool, dropNeighbour);
    Utils::FileSystemWatcher cWatcher;
    // Four paths are passed but a.txt is among them twice, so files() has to report 3.
    cWatcher.addFiles({path("a.txt"), path("b.txt"), path("other/c.txt"), path("a.txt")},
                      Utils::FileSystemWatcher::WatchAllChanges);
    QCOMPARE(cWatcher.files().size(), 3);
    if (dropNeighbour)
        cWatcher.removeFile(path("a.txt"));
    // The removal comes before the spy exists, so only the file's return is counted for this row.
    if (change == QLatin1String("recreate"))
        QVERIFY(QFile::remove(path(name)));
    // The sleep sets the coming change apart in time from the first write. The wait then runs the
    // event loop, so that notices about earlier steps are delivered before the spy is attached.
    QThread::msleep(20);
    QTest::qWait(50);
    QSignalSpy cChanged(&cWatcher, &Utils::FileSystemWatcher::fileChanged);

    if (change == QLatin1String("write") || change == QLatin1String("recreate")) {
        writeFile(path(name), "second\n");
    } else if (change == QLatin1String("rename")) {
        // QFile::rename refuses to replace an existing file, so the old one is removed first. The
        // watched name is missing for a moment and comes back as a different file on disk.
        writeFile(path("new.tmp"), "second\n");
        QVERIFY(QFile::remove(path(name)));
        QVERIFY(QFile::rename(path("new.tmp"), path(name)));
    } else {
        QVERIFY(QFile::remove(path(name)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    // Leaves time for further signals, since one change may be reported more than once. The number
    // is not checked, but a signal for new.tmp or for a neighbour would fail the loop below.
    QTest::qWait(50);
    for (const QList<QVariant>& cSignal : qAsConst(cChanged))
        QCOMPARE(cSignal.at(0).toString(), path(name));

    if (change == QLatin1String("remove"))
        return;
    // Still watched afterwards.
    cChanged.clear();
    // Keeps the third write apart in time from the second one.
    QThread::msleep(20);
    writeFile(path(name), "third\n");
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    QCOMPARE(cChanged.first().at(0).toString(), path(name));
}

// A folder's watch does not see every change of a file in it: a link's target is elsewhere, a file with several
// names is written through another. Other files of the folder and other watchers of the file do not matter.
void TestFileSystemWatcher::reportsChangesThroughOtherNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    // The path the test writes to, while "name" is the path that is watched and expected in the
    // signal. In the hard link row other/f.txt is written and hard.txt has to be reported.
    QTest::addColumn<QString>("written");
    QTest::newRow("symbolic link: its target written") << "link.txt" << "" << "other/d.txt";
    QTest::newRow("symbolic link pointed at another file") << "link.txt" << "repoint" << "other/e.txt";
    QTest::newRow("hard link: written through its other name") << "hard.txt" << "" << "other/f.txt";
    QTest::newRow("dropped by another watcher of the file") << "a.txt" << "second watcher" << "a.txt";
    QTest::newRow("after an unwatched neighbour was written") << "a.txt" << "neighbour" << "a.txt";
}

void TestFileSystemWatcher::reportsChangesThroughOtherNames()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(QString, written);
    // n.txt is not handed to a watcher in any row; it is the unwatched neighbour of a.txt.
    for (const char* pName : {"other/d.txt", "other/e.txt", "other/f.txt", "n.txt"})
        writeFile(path(pName), "first\n");
    // QFile::link makes a symbolic link here, so the hard link below needs the system's own call,
    // which takes encoded names and returns 0 on success.
    QVERIFY(QFile::link(path("other/d.txt"), path("link.txt")));
    QCOMPARE(::link(QFile::encodeName(path("other/f.txt")).constData(),
                    QFile::encodeName(path("hard.txt")).constData()),
             0);
    Utils::FileSystemWatcher cWatcher;
    cWatcher.addFiles({path(name), path("b.txt")}, Utils::FileSystemWatcher::WatchAllChanges);
    // cSecond goes out of scope with the file still added, so cWatcher has to survive both an
    // explicit removal and the destruction of another watcher of the same path.
    if (change == QLatin1String("second watcher")) {
        Utils::FileSystemWatcher cSecond;
        cSecond.addFile(path(name), Utils::FileSystemWatcher::WatchAllChanges);
        cSecond.removeFile(path(name));
        cSecond.addFile(path(name), Utils::FileSystemWatcher::WatchAllChanges);
    }
    QThread::msleep(20);
    QTest::qWait(50);
    QSignalSpy cChanged(&cWatcher, &Utils::FileSystemWatcher::fileChanged);

    if (change == QLatin1String("repoint")) {
        // The new link is made under a spare name and moved over the old one. std::rename replaces
        // an existing name in one step, so link.txt is never missing.
        QVERIFY(QFile::link(path("other/e.txt"), path("new.lnk")));
        QCOMPARE(std::rename(QFile::encodeName(path("new.lnk")).constData(),
                             QFile::encodeName(path(name)).constData()),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
        QTest::qWait(50);
        // The repointing itself has been reported by now. Emptying the spy makes the write to
        // other/e.txt, the new target, prove itself separately.
        cChanged.clear();
        QThread::msleep(20);
    } else if (change == QLatin1String("neighbour")) {
        writeFile(path("n.txt"), "second\n");
        // There is no signal to wait for, so a fixed time is given in which an unwanted one would
        // show up.
        QTest::qWait(100);
        QVERIFY(cChanged.isEmpty());
    }
    writeFile(path(written), "second\n");
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    QTest::qWait(50);
    for (const QList<QVariant>& cSignal : qAsConst(cChanged))
        QCOMPARE(cSignal.at(0).toString(), path(name));

    // Still watched afterwards.
    cChanged.clear();
    QThread::msleep(20);
    writeFile(path(written), "third\n");
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    QCOMPARE(cChanged.first().at(0).toString(), path(name));
}

// In modified-date mode only a moved modification time (or a file that went or came) is reported.
void TestFileSystemWatcher::modifiedDateModeIgnoresUnchangedTimes()
{
    Utils::FileSystemWatcher cWatcher;
    const QString cFile = path("a.txt");
    QFile cHandle(cFile);
    // The handle stays open for the whole test, and ReadWrite does not truncate, so the file is
    // changed only by the steps below.
    QVERIFY(cHandle.open(QIODevice::ReadWrite));
    // Whole seconds can be set again exactly, and a time 100 seconds back differs from the one a
    // write leaves behind.
    const QDateTime cTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 100);
    QVERIFY(cHandle.setFileTime(cTime, QFileDevice::FileModificationTime));
    cWatcher.addFile(cFile, Utils::FileSystemWatcher::WatchModifiedDate);
    QSignalSpy cChanged(&cWatcher, &Utils::FileSystemWatcher::fileChanged);
    // Overwrites the first five of the six bytes of "first\n", so the contents change but the size
    // does not.
    cHandle.write("more\n");
    // Buffered data reaching the file after the time is put back would move the time again, so it
    // is flushed first.
    cHandle.flush();
    // The event loop has not run since the write, so the watcher gets to look only when the time
    // is back at its recorded value.
    QVERIFY(cHandle.setFileTime(cTime, QFileDevice::FileModificationTime));
    QTest::qWait(300);
    QVERIFY(cChanged.isEmpty());

    // The new time still lies about 90 seconds in the past: a different time is enough, it need
    // not be recent.
    QVERIFY(cHandle.setFileTime(cTime.addSecs(10), QFileDevice::FileModificationTime));
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    QCOMPARE(cChanged.first().at(0).toString(), cFile);
}

void TestFileSystemWatcher::watchedAgainAfterRemoval_data()
{
    QTest::addColumn<bool>("replaceFolder"); // between removing the file from the watch and adding it back
    QTest::addColumn<bool>("addBack");
    QTest::newRow("added back") << false << true;
    QTest::newRow("added back after its folder was replaced") << true << true;
    QTest::newRow("not added back") << false << false;
}

// A file removed from the watch and added back before the event loop runs again (a reload) is watched as
// before, also when its folder was replaced meanwhile; one not added back is no longer reported.
void TestFileSystemWatcher::watchedAgainAfterRemoval()
{
    QFETCH(bool, replaceFolder);
    QFETCH(bool, addBack);
    const QString cFile = path("other/c.txt");
    Utils::FileSystemWatcher cWatcher;
    cWatcher.addFile(cFile, Utils::FileSystemWatcher::WatchAllChanges);
    QThread::msleep(20);
    QTest::qWait(50);
    cWatcher.removeFile(cFile);
    if (replaceFolder) {
        // The new folder has the same path but is another directory, so a system watch held on the
        // old one would see nothing of the new file.
        QVERIFY(QDir(path("other")).removeRecursively());
        QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("other")));
        writeFile(cFile, "first\n");
    }
    if (addBack)
        cWatcher.addFile(cFile, Utils::FileSystemWatcher::WatchAllChanges);
    QSignalSpy cChanged(&cWatcher, &Utils::FileSystemWatcher::fileChanged);
    // Replacing the folder or adding the file back may itself cause signals. They are collected
    // and dropped here, so that only the second write counts.
    QTest::qWait(100);
    cChanged.clear();
    QThread::msleep(20);
    writeFile(cFile, "second\n");
    if (!addBack) {
        QTest::qWait(300);
        QVERIFY(cChanged.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!cChanged.isEmpty(), TestSupport::scaledTime(5000));
    QCOMPARE(cChanged.first().at(0).toString(), cFile);
}

QTEST_GUILESS_MAIN(TestFileSystemWatcher)
#include "tst_filesystemwatcher.moc"
