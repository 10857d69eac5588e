/*
 * Runs Telemetrics against files in temporary folders and reads back what it wrote. Most tests
 * create a writer, queue records or copies, destroy the writer and then parse the file with the
 * helpers below, so they rely on the destructor finishing pending work. Others watch the file
 * while the writer lives, to check when lines appear, or hold the file blocked to time the
 * destructor.
 */
#include "BlockingFifo.h"
#include "vrn/plugin/SharedLocations.h"
#include "vrn/plugin/Telemetrics.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Morvanth::Helper::SharedLocations;
using Morvanth::Helper::Telemetrics;

namespace {

// An unopenable file gives an empty list, so polling may start before the writer has created the
// file. Skipping empty parts drops the piece after the final newline, which would otherwise count
// as a line.
QStringList linesOf(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(cFile.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Prefix, UTC time, event, detail, twenty commas.
QRegularExpressionMatch matchLine(const QString& in_cLine)
{
    // The detail is matched lazily, so it ends where exactly 21 commas remain before the line's
    // end. With 22 commas left, the first would be captured as part of the detail and the record
    // comparisons would fail.
    static const QRegularExpression cLine("^(.*),(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ),([A-Z]+),(.*?),{21}$");
    return cLine.match(in_cLine);
}

QDateTime timeOf(const QString& in_cLine)
{
    return QDateTime::fromString(matchLine(in_cLine).captured(2), Qt::ISODate);
}

// An INIT line without detail gives "INIT,". A line that does not match gives just ",", because
// both captures are empty, so it equals no expected record.
QString recordOf(const QString& in_cLine)
{
    const QRegularExpressionMatch cMatch = matchLine(in_cLine);
    return cMatch.captured(3) + ',' + cMatch.captured(4);
}

} // namespace

class TelemetricsTest : public QObject
{
    Q_OBJECT

private slots:
    void openingAndClosingRecords();
    void appendsOnceASecond();
    void waitsForMissingFolder();
    void copies_data();
    void copies();
    void offWithoutLocation();
    void boundedStopOnBlockedFile();

private:
    // Shared by the test functions of the one test object, so each uses a file name of its own; a
    // reused name would mix in another test's lines.
    QTemporaryDir m_cDir;
};

void TelemetricsTest::openingAndClosingRecords()
{
    const QString cPath = m_cDir.filePath("open-close.dat");
    // Destroyed right after construction, with no wait in between, so both lines must be in the
    // file by the time the destructor returns.
    delete new Telemetrics(cPath, "STAT,EXT,corp:1a2b,host,64bit Version: 2.5.3477073");
    const QStringList cLines = linesOf(cPath);
    // A failed QCOMPARE leaves the function, which keeps the indexing below within the list.
    QCOMPARE(cLines.size(), 2);
    for (const QString& cLine : cLines) {
        QVERIFY2(matchLine(cLine).hasMatch(), qPrintable(cLine));
        QVERIFY(cLine.startsWith("STAT,EXT,corp:1a2b,host,64bit Version: 2.5.3477073,"));
        QVERIFY(qAbs(timeOf(cLine).secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
    QCOMPARE(recordOf(cLines[0]), QString("INIT,"));
    QCOMPARE(recordOf(cLines[1]), QString("DONE,"));
}

void TelemetricsTest::appendsOnceASecond()
{
    const QString cPath = m_cDir.filePath("cycle.dat");
    auto pWriter = std::make_unique<Telemetrics>(cPath, "P");
    // Waiting for the opening line places the next records just after a write, so the 300 ms that
    // follow fall inside one cycle.
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(cPath).size(), 1, TestSupport::scaledTime(1000));
    pWriter->record("SETK", "kitres://a/b");
    pWriter->record("CRSH", "0 crash dumps");
    QTest::qWait(300);
    QCOMPARE(linesOf(cPath).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(cPath).size(), 3, TestSupport::scaledTime(1500));
    pWriter.reset();
    const QStringList cLines = linesOf(cPath);
    QCOMPARE(cLines.size(), 4);
    QCOMPARE(recordOf(cLines[1]), QString("SETK,kitres://a/b"));
    QCOMPARE(recordOf(cLines[2]), QString("CRSH,0 crash dumps"));
    QCOMPARE(recordOf(cLines[3]), QString("DONE,"));
}

void TelemetricsTest::waitsForMissingFolder()
{
    const QString cFolder = m_cDir.filePath("share");
    const QString cPath = cFolder + "/1a2b.dat";
    auto pWriter = std::make_unique<Telemetrics>(cPath, "P");
    pWriter->record("DUMP", "a.dmp");
    const QDateTime cQueued = QDateTime::currentDateTimeUtc();
    // Longer than one second on purpose. File times have whole seconds, so a record queued at
    // 10:00:04.500 and written from 10:00:05.700 on is stamped 10:00:05 or later, still after the
    // queue time.
    QTest::qWait(1200);
    QVERIFY(!QFile::exists(cPath));
    const QDateTime cReachable = QDateTime::currentDateTimeUtc();
    QVERIFY(QDir().mkpath(cFolder));
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(cPath).size(), 2, TestSupport::scaledTime(1500));
    const QStringList cLines = linesOf(cPath);
    QCOMPARE(recordOf(cLines[1]), QString("DUMP,a.dmp"));
    // Cuts the milliseconds off, as 10:00:05.700 would otherwise compare as later than a correct
    // stamp of 10:00:05. The check shows that the stamp is the time of writing, not of queueing.
    QVERIFY(timeOf(cLines[1]) >= cReachable.addMSecs(-cReachable.time().msec()));
    QVERIFY(timeOf(cLines[1]) > cQueued);
}

void TelemetricsTest::copies_data()
{
    // A null "expected" means that the destination must not exist afterwards, which differs from
    // an empty file.
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("destinationExists");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("new destination") << true << "minidumps/new.dmp" << false << QByteArray("dump");
    QTest::newRow("existing destination kept") << true << "minidumps/old.dmp" << true << QByteArray("old");
    QTest::newRow("missing source") << false << "minidumps/none.dmp" << false << QByteArray();
    QTest::newRow("missing folder") << true << "nofolder/x.dmp" << false << QByteArray();
}

void TelemetricsTest::copies()
{
    QFETCH(bool, sourceExists);
    QFETCH(QString, destination);
    QFETCH(bool, destinationExists);
    QFETCH(QByteArray, expected);
    QTemporaryDir cShare;
    QVERIFY(QDir(cShare.path()).mkpath("minidumps"));
    const QString cSource = cShare.filePath("source.dmp");
    const QString cDestination = cShare.filePath(destination);
    if (sourceExists) {
        QFile cFile(cSource);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write("dump");
    }
    if (destinationExists) {
        QFile cFile(cDestination);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write("old");
    }
    {
        // The inner scope destroys the writer before the result is examined, so the copy has been
        // handled by then.
        Telemetrics cWriter(cShare.filePath("log.dat"), "P");
        cWriter.copyFile(cSource, cDestination);
    }
    QFile cResult(cDestination);
    QCOMPARE(cResult.exists(), !expected.isNull());
    if (cResult.open(QIODevice::ReadOnly))
        QCOMPARE(cResult.readAll(), expected);
}

void TelemetricsTest::offWithoutLocation()
{
    qunsetenv("ZELK_ACTIVITY_FOLDER");
    QTemporaryDir cDir;
    const QString cSaved = QDir::currentPath();
    // An empty current folder makes a file written through a relative path show up in the listing
    // at the end.
    QVERIFY(QDir::setCurrent(cDir.path()));
    QFile cSource(cDir.filePath("a.dmp"));
    QVERIFY(cSource.open(QIODevice::WriteOnly));
    cSource.close();
    {
        Telemetrics cWriter(SharedLocations::activityFile("corp:1a2b"), "P");
        QVERIFY(!cWriter.isActive());
        cWriter.record("DUMP", "a.dmp");
        cWriter.copyFile(cSource.fileName(), SharedLocations::dumpCopyFile("a.dmp"));
        // The destination is usable here, so only the writer being inactive can prevent this copy.
        cWriter.copyFile(cSource.fileName(), cDir.filePath("b.dmp"));
    }
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
    // later tests in a deleted folder.
    QDir::setCurrent(cSaved);
    QCOMPARE(QDir(cDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"a.dmp"});
}

void TelemetricsTest::boundedStopOnBlockedFile()
{
    const QString cPath = m_cDir.filePath("blocked.dat");
    BlockingFifo cFifo(cPath, BlockingFifo::Side::WriteEnd);
    QVERIFY(cFifo.isValid());
    auto* pWriter = new Telemetrics(cPath, "P");
    pWriter->record("SETK", "k");
    // Gives the writer time to reach the blocked file before the stop is timed.
    QTest::qWait(100);
    QElapsedTimer cTimer;
    cTimer.start();
    delete pWriter;
    const qint64 nStop = cTimer.elapsed();
    QVERIFY(!cFifo.watchdogFired());
    // The lower bound shows that the destructor does wait for the blocked thread, the upper one
    // that it gives up.
    QVERIFY2(nStop >= 1500 && nStop < Telemetrics::cycleMs + 2500, qPrintable(QString::number(nStop)));

    // Once the file opens, the thread left behind still writes everything, then ends.
    const QStringList cLines = QString::fromUtf8(cFifo.release()).split('\n', Qt::SkipEmptyParts);
    // The writer object is already deleted, so these lines must come from data that outlives it.
    QCOMPARE(cLines.size(), 3);
    QCOMPARE(recordOf(cLines[0]), QString("INIT,"));
    QCOMPARE(recordOf(cLines[1]), QString("SETK,k"));
    QCOMPARE(recordOf(cLines[2]), QString("DONE,"));
}

QTEST_GUILESS_MAIN(TelemetricsTest)
#include "tst_telemetrics.moc"
