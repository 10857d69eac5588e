/*
 * Tests the background reader that merges host activity rows from a CSV file and looks up a newer
 * installer in a version file. The table-driven tests feed rows through activityFile() into a
 * temporary folder, call the static read functions directly and compare the records as text lines
 * from summary(). Day counts are measured against a fixed point in time, except where a real
 * thread is started. The last two tests run that thread: one follows its signals over two runs,
 * the other releases it while it is blocked on a file.
 */
#include "BlockingFifo.h"
#include "TestSupport.h"

#include "vrn/welcome/BackgroundThread.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>

using Morvanth::Vrn::Welcome::ActivityRecord;
using Morvanth::Vrn::Welcome::ActivityRecords;
using Morvanth::Vrn::Welcome::BackgroundThread;

namespace {

// Fixed so that expected day counts don't depend on the date of the run. At noon, the minute
// activityFile() takes off can't push a time into the previous day.
const QDateTime g_cNow(QDate(2026, 6, 1), QTime(12, 0));

// "status,host,version,L,F" with L and F as whole days before now become ISO times; other texts stay.
QByteArray activityFile(const QStringList& in_cRows, const QDateTime& in_cNow = g_cNow)
{
    QByteArray cContent;
    for (const QString& cRow : in_cRows) {
        QStringList cFields = cRow.split(QLatin1Char(','));
        // Fields 3 and 4 are last and first use. The size check lets rows with too few fields
        // through unchanged, as the "short" row needs.
        for (int i = 3; i < 5 && i < cFields.size(); ++i) {
            bool bDays = false;
            const int nDays = cFields[i].toInt(&bDays);
            // With g_cNow, "5" becomes 2026-05-27T11:59:00. The minute taken off keeps a "0" from
            // lying at or after now.
            if (bDays)
                cFields[i] = in_cNow.addDays(-nDays).addSecs(-60).toString(Qt::ISODate);
        }
        cContent += cFields.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    return cContent;
}

// "host version build first last" plus "unofficial" and "old" where set.
QStringList summary(const ActivityRecords& in_cRecords)
{
    // First use comes before last use here, the reverse of the CSV order: a row ending in "5,20"
    // is expected as "20 5". The flags bring their own leading space, so a record with neither has
    // no trailing blank.
    QStringList cLines;
    for (const ActivityRecord& r : in_cRecords)
        cLines.append(QStringLiteral("%1 %2 %3 %4 %5%6%7")
                          .arg(r.hostName, r.versionText)
                          .arg(r.buildNumber)
                          .arg(r.firstUsedDays)
                          .arg(r.lastUsedDays)
                          .arg(r.isUnofficial ? QStringLiteral(" unofficial") : QString(),
                               r.isOld ? QStringLiteral(" old") : QString()));
    return cLines;
}

// Replaces an existing file and returns false on a short write. The folder must already exist; the
// file is closed when cFile goes out of scope, so a reader called afterwards sees the whole
// content.
bool writeFile(const QString& in_cPath, const QByteArray& in_cContent)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(in_cContent) == in_cContent.size();
}

} // namespace

class TestBackgroundReader : public QObject
{
    Q_OBJECT

private slots:
    void activityRows_data();
    void activityRows();
    void daysFollowTheZone_data();
    void daysFollowTheZone();
    void newestActivityFileOnly();
    void latestVersion_data();
    void latestVersion();
    void runHandsBackMergedCopy();
    void releasedWhileBlockedReturnsAndCleansUp();
};

void TestBackgroundReader::activityRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("records");

    // Last use is the smallest of 5, 2 and 9 days, first use the largest of 20, 40 and 10, so the
    // two values come from merging rather than from one row's position.
    QTest::newRow("one host twice, one build: earliest first use, latest last use")
        << QStringList{"s,a,2.4.1.4.3000000,5,20", "s,a,2.4.1.4.3000000,2,40", "s,a,2.4.1.4.3000000,9,10"}
        << QStringList{"a 2.4.1.4 3000000 40 2"};
    // For host a, build 3000001 beats 3000000 on the same day, then 2999999 wins with 3 days
    // although its build is lower, and 3000005 at 4 days loses. The winner keeps its own first
    // use: 3, not 20.
    QTest::newRow("one host, two builds: the more recent row, or the higher build on the same day")
        << QStringList{"s,a,2.4.1.4.3000000,5,20", "s,a,2.4.1.4.3000001,5,6", "s,a,2.4.1.4.2999999,3,3",
                       "s,a,2.4.1.4.3000005,4,4", "s,b,2.4.1.4.10,5,5", "s,b,2.4.1.4.11,6,6"}
        << QStringList{"a 2.4.1.4 2999999 3 3", "b 2.4.1.4 10 5 5"};
    // Both limits are inclusive. A host with equal first and last use is kept at 30 days and
    // dropped at 31; one used over a longer span is kept at 100 and dropped at 101.
    QTest::newRow("pruned: one day over 30 days ago, last use over 100 days ago")
        << QStringList{"s,p31,2.4.1.4.5,31,31", "s,p30,2.4.1.4.5,30,30", "s,p101,2.4.1.4.5,101,200",
                       "s,p100,2.4.1.4.5,100,200"}
        << QStringList{"p30 2.4.1.4 5 30 30", "p100 2.4.1.4 5 200 100"};
    // Larger day counts of first use sort earlier, so x and y (9) precede z (1), and the name
    // decides between x and y. Unofficial v sorts as build 0, below u with build 1, yet still
    // shows its real build 9.
    QTest::newRow("order: build, last use, first use, host; unofficial counts as build 0")
        << QStringList{"s,z,2.4.1.4.5,1,1", "s,y,2.4.1.4.5,1,9", "s,x,2.4.1.4.5,1,9", "s,w,2.4.1.4.7,8,9",
                       "s,v,9.9.9.9.9,0,0", "s,u,2.2.0.39.1,0,0"}
        << QStringList{"w 2.4.1.4 7 9 8", "x 2.4.1.4 5 9 1", "y 2.4.1.4 5 9 1", "z 2.4.1.4 5 1 1",
                       "u 2.2.0.39 1 0 0 old", "v 9.9.9.9 9 0 0 unofficial old"};
    QTest::newRow("official, unofficial and old; a build above the threshold is latest")
        << QStringList{"s,latest,2.4.1.4.3431732,1,1", "s,older,2.3.0.115.3431732,1,1",
                       "s,private,2.5.0.1.3431732,1,1", "s,new,7.0.0.1.3431733,1,1"}
        << QStringList{"new 7.0.0.1 3431733 1 1", "latest 2.4.1.4 3431732 1 1", "older 2.3.0.115 3431732 1 1 old",
                       "private 2.5.0.1 3431732 1 1 unofficial old"};
    QTest::newRow("four parts get revision 0; malformed versions skipped")
        << QStringList{"s,four,1.2.3.3500000,1,1", "s,zero,0.1.2.3.4,1,1", "s,three,1.2.3,1,1",
                       "s,text,x.1.2.3.4,1,1", "s,six,2.4.1.4.3500000.9,2,2"}
        << QStringList{"four 1.2.3.0 3500000 1 1", "six 2.4.1.4 3500000 2 2"};
    QTest::newRow("excluded host, short and status-less rows skipped; unreadable time is 0 days")
        << QStringList{"s,build-farm,2.4.1.4.9,1,1", "s,short,2.4.1.4.9,1", ",nostatus,2.4.1.4.9,1,1",
                       "s,odd,2.4.1.4.9,yesterday,2"}
        << QStringList{"odd 2.4.1.4 9 2 0"};
    // A line of blanks counts as empty, so the row for b after it is not read.
    QTest::newRow("an empty line ends the file")
        << QStringList{"s,a,2.4.1.4.9,1,1", "   ", "s,b,2.4.1.4.9,1,1"} << QStringList{"a 2.4.1.4 9 1 1"};
    QTest::newRow("host names are UTF-8")
        << QStringList{QString::fromUtf8("s,h\xc3\xa9te,2.4.1.4.9,1,1")}
        << QStringList{QString::fromUtf8("h\xc3\xa9te 2.4.1.4 9 1 1")};
}

// A second run over the same file leaves the league as it is.
void TestBackgroundReader::activityRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, records);
    QTemporaryDir cShare;
    QVERIFY(writeFile(cShare.filePath("A_IDE_ACTIVITY_LATEST.CSV"), activityFile(rows)));
    ActivityRecords cRecords;
    QVERIFY(BackgroundThread::readActivityLogs(cShare.path(), QStringLiteral("build-farm"), g_cNow, cRecords));
    QCOMPARE(summary(cRecords), records);
    const ActivityRecords cFirst = cRecords;
    // The records go in as well as out, so the same rows now merge with their own earlier result.
    // Taking the earliest first use and latest last use again must change nothing.
    QVERIFY(BackgroundThread::readActivityLogs(cShare.path(), QStringLiteral("build-farm"), g_cNow, cRecords));
    QCOMPARE(cRecords, cFirst);
}

void TestBackgroundReader::daysFollowTheZone_data()
{
    // Days are counted by calendar date up to 31 May 2022. An offset doesn't move the date, so
    // 23:30+14:00 and 01:00-10:00 both give 3805, while 24:00 belongs to the next day and gives
    // 3804. Unreadable texts give 0.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("days");
    // Pacific/Apia skipped 30 December 2011; Sao Paulo's clocks went from 00:00 to 01:00 on 4 November 2018.
    const QList<QPair<QString, qint64>> cTimes{
        {"2011-12-30T12:00:00", 3805},        {"2011-12-30", 3805},
        {"2011-12-29T23:59:59.999", 3806},    {"2018-11-04T00:30:00", 1304},
        {"2018-11-04", 1304},                 {"2011-12-30T24:00:00", 3804},
        {"2011-12-30T12:00:00Z", 3805},       {"2011-12-30T23:00:00z", 3805},
        {"2011-12-30T23:30:00+14:00", 3805},  {"2011-12-30T01:00:00-10:00", 3805},
        {"2011-12-30 12:00", 3805},           {"2011-12-30T", 0},
        {"2011-12-30T25:00:00", 0},           {"2011-13-30T12:00:00", 0},
        {"2011-12-30t12:00:00", 3805},        {"2012-02-29T23:59:59Z", 3744},
        {"2011-02-29T12:00:00", 0},           {"2011-12-30T12:00:60", 0},
        {"2011-12-30T12:60:00Z", 0},          {"2011-12-30/12:00:00", 0},
        {"2011/12/30T12:00:00", 3805},        {"yesterday", 0},
        {"", 0}};
    for (const char* pZone : {"UTC", "Pacific/Apia", "America/Sao_Paulo", "Europe/Berlin"})
        for (const auto& cTime : cTimes) {
            // Only the bare date is excepted: it means the start of a day that doesn't exist in
            // Apia, which is an invalid time and counts as 0 days. Texts with a time on that date
            // still expect 3805.
            const bool bSkippedDay = QByteArray(pZone) == "Pacific/Apia" && cTime.first == "2011-12-30";
            QTest::addRow("%s %s", pZone, qPrintable(cTime.first))
                << QByteArray(pZone) << cTime.first << (bSkippedDay ? 0 : cTime.second);
        }
}

// Each row switches the zone: a time's days follow the zone it is read in as the plain local-time read does.
void TestBackgroundReader::daysFollowTheZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, time);
    QFETCH(qint64, days);
    const QByteArray cOldZone = qgetenv("TZ");
    // qgetenv() returns an empty array both for an unset and for an empty TZ, so this flag is
    // needed to restore the right one of the two.
    const bool bHadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", ":" + zone);
    // Makes the C library take up the changed TZ; the same call is needed after restoring it.
    tzset();
    const QDateTime cNow(QDate(2022, 5, 31), QTime(10, 0));
    ActivityRecord cRecord;
    const bool bRead = ActivityRecord::fromLine("s,h,2.4.1.4.9," + time + ",2022-05-30T10:00:00", QString(), cNow, cRecord);
    const qint64 nPlain = QDateTime::fromString(time, Qt::ISODate).daysTo(cNow);
    // The zone is restored before any check, because a failing QVERIFY or QCOMPARE returns at once
    // and would leave the wrong zone to the tests that follow. Both reads of the time therefore
    // come before this point.
    if (bHadZone)
        qputenv("TZ", cOldZone);
    else
        qunsetenv("TZ");
    tzset();
    QVERIFY(bRead);
    QCOMPARE(cRecord.lastUsedDays, nPlain);
    // Checked against the table as well as Qt's own read, so a wrong result shared by both reads
    // is still noticed.
    QCOMPARE(cRecord.lastUsedDays, days);
    QCOMPARE(cRecord.firstUsedDays, qint64(1));
}

// Only the last activity file by name is read; none, or one that does not open, leaves the records as
// they were.
void TestBackgroundReader::newestActivityFileOnly()
{
    QTemporaryDir cShare;
    ActivityRecords cRecords;
    QVERIFY(!BackgroundThread::readActivityLogs(cShare.path(), QString(), g_cNow, cRecords));
    QVERIFY(writeFile(cShare.filePath("2026-05_IDE_ACTIVITY_LATEST.CSV"), activityFile({"s,may,2.4.1.4.9,1,1"})));
    QVERIFY(writeFile(cShare.filePath("2026-06_IDE_ACTIVITY_LATEST.CSV"), activityFile({"s,june,2.4.1.4.9,1,1"})));
    // Sorts after both activity files by name, so it would be picked if the name pattern were not
    // applied.
    QVERIFY(writeFile(cShare.filePath("other.csv"), activityFile({"s,other,2.4.1.4.9,1,1"})));
    QVERIFY(BackgroundThread::readActivityLogs(cShare.path(), QString(), g_cNow, cRecords));
    QCOMPARE(summary(cRecords), QStringList{"june 2.4.1.4 9 1 1"});
    QVERIFY(QFile::setPermissions(cShare.filePath("2026-06_IDE_ACTIVITY_LATEST.CSV"), QFileDevice::WriteOwner));
    // A superuser can open the file despite its permissions, which would make the failure below
    // impossible to provoke.
    if (QFile(cShare.filePath("2026-06_IDE_ACTIVITY_LATEST.CSV")).open(QIODevice::ReadOnly))
        QSKIP("running with rights that ignore file permissions");
    // The May file is still readable, but it is no fallback: the call fails and the June record
    // from the earlier read stays.
    QVERIFY(!BackgroundThread::readActivityLogs(cShare.path(), QString(), g_cNow, cRecords));
    QCOMPARE(summary(cRecords), QStringList{"june 2.4.1.4 9 1 1"});
}

void TestBackgroundReader::latestVersion_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("link");
    // A build must be higher than 3477073 to give a link, so 3477074 in the next rows is the
    // smallest that does.
    QTest::newRow("own build: no notice") << QByteArray("3477073,@") << "";
    QTest::newRow("newer build") << QByteArray("3477074,@,ignored\nsecond line") << "@";
    QTest::newRow("line end trimmed") << QByteArray("3477074, @ \r\n") << "@";
    QTest::newRow("link with markup") << QByteArray("3477074,@/<b>\"x&y\".msi\n") << "@/<b>\"x&y\".msi";
    QTest::newRow("link to nothing") << QByteArray("3477074,@/missing.msi\n") << "";
    QTest::newRow("no link field") << QByteArray("3477074\n") << "";
    QTest::newRow("empty link") << QByteArray("3477074,\n") << "";
    QTest::newRow("build not a number") << QByteArray("new,@\n") << "";
}

// '@' stands for a folder of the test.
void TestBackgroundReader::latestVersion()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, link);
    QTemporaryDir cShare;
    QVERIFY(QDir().mkpath(cShare.filePath("installers")));
    const QString cFolder = cShare.filePath("installers");
    // The link's target must exist for the link to be returned; without this file the markup row
    // would come back empty like the missing.msi row.
    QVERIFY(writeFile(cFolder + "/<b>\"x&y\".msi", "MZ"));
    QVERIFY(writeFile(cShare.filePath("latest.txt"), line.replace('@', QFile::encodeName(cFolder))));
    QCOMPARE(BackgroundThread::readLatestVersion(cShare.filePath("latest.txt")), link.replace('@', cFolder));
    QVERIFY(BackgroundThread::readLatestVersion(cShare.filePath("missing.txt")).isEmpty());
}

// A run merges into a copy of the records it was given and hands the result over; the list given is not
// touched.
void TestBackgroundReader::runHandsBackMergedCopy()
{
    QTemporaryDir cShare;
    // start() takes no reference time, so this row is dated from the real clock instead of g_cNow.
    QVERIFY(writeFile(cShare.filePath("A_IDE_ACTIVITY_LATEST.CSV"), activityFile({"s,b,2.4.1.4.9,0,0"}, QDateTime::currentDateTime())));
    QVERIFY(writeFile(cShare.filePath("latest.txt"), "3477080," + QFile::encodeName(cShare.path())));
    ActivityRecord cKnown;
    cKnown.hostName = QStringLiteral("a");
    cKnown.versionText = QStringLiteral("2.4.1.4");
    cKnown.buildNumber = 9;
    const ActivityRecords cGiven{cKnown};
    BackgroundThread cThread;
    QSignalSpy cLink(&cThread, &BackgroundThread::newVersionAvailable);
    QSignalSpy cData(&cThread, &BackgroundThread::userDataAvailable);
    QVERIFY(cThread.start({cShare.filePath("latest.txt"), cShare.path(), QString()}, cGiven));
    QVERIFY(cThread.wait(TestSupport::scaledTime(5000)));
    QCOMPARE(cLink.size(), 1);
    QCOMPARE(cLink[0][0].toString(), cShare.path());
    QCOMPARE(cData.size(), 1);
    // Host b from the file joins the given host a. Had both had the same name, they would have
    // merged into one record.
    QCOMPARE(cData[0][0].value<ActivityRecords>().size(), 2);
    QCOMPARE(cGiven.size(), 1);

    QVERIFY(QFile::remove(cShare.filePath("A_IDE_ACTIVITY_LATEST.CSV")));
    // The same object is started again, now with no version file named and no activity file in the
    // folder. Neither signal may fire, so the counts stay at 1 from the first run.
    QVERIFY(cThread.start({QString(), cShare.path(), QString()}, cGiven));
    QVERIFY(cThread.wait(TestSupport::scaledTime(5000)));
    QCOMPARE(cLink.size(), 1);
    QCOMPARE(cData.size(), 1);
}

// A reader blocked on a file that never answers: release() returns after its wait, and the thread
// deletes itself once the file answers.
void TestBackgroundReader::releasedWhileBlockedReturnsAndCleansUp()
{
    QTemporaryDir cShare;
    BlockingFifo cFifo(cShare.filePath("latest.txt"), BlockingFifo::Side::ReadEnd);
    QVERIFY(cFifo.isValid());
    // Not owned by the test: after release() the thread deletes itself, so the pointer must not be
    // used from then on.
    auto* pThread = new BackgroundThread;
    QSignalSpy cDestroyed(pThread, &QObject::destroyed);
    QVERIFY(pThread->start({cShare.filePath("latest.txt"), QString(), QString()}, {}));
    // Gives the thread time to reach the blocking read; released earlier, it might end without
    // ever being blocked.
    QTest::qWait(100);
    QElapsedTimer cTimer;
    cTimer.start();
    pThread->release(300);
    QVERIFY(cTimer.elapsed() < TestSupport::scaledTime(1000));
    // The thread is still stuck in its read, so the object must outlive release().
    QCOMPARE(cDestroyed.size(), 0);
    cFifo.release("1,x\n");
    // Waiting on the spy runs the event loop, so a deletion posted to this thread can also take
    // place.
    QVERIFY(cDestroyed.wait(TestSupport::scaledTime(5000)));
    QVERIFY(!cFifo.watchdogFired());
}

QTEST_GUILESS_MAIN(TestBackgroundReader)
#include "tst_backgroundreader.moc"
