/*
 * Checks how decorations are read from a text file and how an Awards object follows that file. The
 * rows of readFile call the static reader directly on a file in a temporary folder, while the
 * other tests build an object from a "domain:id" text and count its change signals. init() points
 * the environment at a fresh folder and cleanup() deletes the instance that is left, so the tests
 * do not see each other's files or objects.
 */
#include "BlockingFifo.h"
#include "vrn/plugin/Awards.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Morvanth::Helper::Awards;

namespace {

// name=glyph/width/colour/family/points/style, in name order.
QString summary(const Awards::Decorations& in_cMap)
{
    // Turns the map into one line of text, so that a row can state its whole expected result as a
    // string and a failure shows all fields at once. Line ends in the style are written as \n to
    // stay visible.
    QStringList cItems;
    for (auto it = in_cMap.begin(); it != in_cMap.end(); ++it) {
        const Awards::Decoration& d = it.value();
        QString cStyle = d.m_cStyle;
        cStyle.replace('\n', "\\n");
        // An arg() call fills the lowest-numbered places still open, so the calls must stay in the
        // order of the fields: the first takes %1 and %2, the width %3, and so on.
        cItems << QString("%1=%2/%3/%4/%5/%6/%7")
                      .arg(it.key(), QString(d.m_cGlyph))
                      .arg(d.m_nWidth)
                      .arg(d.m_cColour.isValid() ? d.m_cColour.name() : "invalid", d.m_cFont.family())
                      .arg(d.m_cFont.pointSize())
                      .arg(cStyle);
    }
    return cItems.join(" | ");
}

bool writeFile(const QString& in_cPath, const QByteArray& in_cContent)
{
    // The file is closed, and so flushed, when cFile goes out of scope; the content is on disk by
    // the time the caller goes on.
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(in_cContent) == in_cContent.size();
}

// Names the eight fields in their order. The row "header only" expects an empty map, so this line
// must not be taken for a decoration.
const QByteArray header = "gate,,name,,family,,points,,glyph,,width,,colour,,style\n";

} // namespace

class AwardsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readFile_data();
    void readFile();
    void missingFile();
    void idleWithoutLocation();
    void readsAndFollowsChanges();
    void notWatchedWhenMissingAtStart();
    void singleton();
    void boundedStopOnBlockedFile();

private:
    std::unique_ptr<QTemporaryDir> m_pShare;
    int m_nChanges = 0;
};

void AwardsTest::init()
{
    // Runs before each test and each data row. Replacing the pointer deletes the previous folder
    // with its files.
    m_pShare = std::make_unique<QTemporaryDir>();
    qputenv("ZELK_DECORATIONS_FOLDER", m_pShare->path().toUtf8());
    qunsetenv("ZELK_NETWORK_DOMAIN");
    m_nChanges = 0;
}

void AwardsTest::cleanup()
{
    // After a test that has already deleted its object instance() is null, and deleting null does
    // nothing.
    delete Awards::instance();
    qunsetenv("ZELK_DECORATIONS_FOLDER");
}

void AwardsTest::readFile_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("header only") << QByteArray() << "";
    // The line end belongs to the last field: the style comes out as "color: red;" plus a line end
    // here, and without one in the next row, whose line just stops.
    QTest::newRow("one decoration") << QByteArray("0:1,,star,,Serif,,14,,'*',,40,,#ff0000,,color: red;\n")
                                    << "star=*/40/#ff0000/Serif/14/color: red;\\n";
    QTest::newRow("last line without end")
        << QByteArray("0:1,,star,,Serif,,14,,'*',,40,,gold,,s") << "star=*/40/#ffd700/Serif/14/s";
    // The gate decides whether a line counts. With B the number must be at least 3477073, so
    // 3477080 passes and 3477072 does not; with another letter it must be at most that, so 3477073
    // passes and 3477074 does not.
    QTest::newRow("B at build") << QByteArray("B:3477073,,a,,F,,9,,'a',,8,,red,,s\n") << "a=a/8/#ff0000/F/9/s\\n";
    QTest::newRow("B above build") << QByteArray("B:3477080,,a,,F,,9,,'a',,8,,red,,s\n") << "a=a/8/#ff0000/F/9/s\\n";
    QTest::newRow("B below build") << QByteArray("B:3477072,,a,,F,,9,,'a',,8,,red,,s\n") << "";
    QTest::newRow("other at build") << QByteArray("X:3477073,,a,,F,,9,,'a',,8,,red,,s\n") << "a=a/8/#ff0000/F/9/s\\n";
    QTest::newRow("other above build") << QByteArray("X:3477074,,a,,F,,9,,'a',,8,,red,,s\n") << "";
    // Without the colon, or with text that is no number, a gate acts as if its number were 0: too
    // low for B, low enough for other letters.
    QTest::newRow("B without separator") << QByteArray("B3477073,,a,,F,,9,,'a',,8,,red,,s\n") << "";
    QTest::newRow("other without separator")
        << QByteArray("X3477074,,a,,F,,9,,'a',,8,,red,,s\n") << "a=a/8/#ff0000/F/9/s\\n";
    QTest::newRow("gate not a number") << QByteArray("X:abc,,a,,F,,9,,'a',,8,,red,,s\n") << "a=a/8/#ff0000/F/9/s\\n";
    QTest::newRow("B not a number") << QByteArray("B:abc,,a,,F,,9,,'a',,8,,red,,s\n") << "";
    // A glyph is either a character in quotes or a decimal character code: '7' and 55 give the
    // same one.
    QTest::newRow("glyph quoted and as code")
        << QByteArray("0:0,,a,,F,,9,,'7',,8,,red,,s\n0:0,,b,,F,,9,,55,,8,,red,,s\n")
        << "a=7/8/#ff0000/F/9/s\\n | b=7/8/#ff0000/F/9/s\\n";
    QTest::newRow("seven fields") << QByteArray("0:0,,a,,F,,9,,'a',,8,,red\n") << "";
    QTest::newRow("comment") << QByteArray("//0:0,,a,,F,,9,,'a',,8,,red,,s\n") << "";
    QTest::newRow("later line wins")
        << QByteArray("0:0,,a,,F,,9,,'a',,8,,red,,s\n0:0,,a,,G,,11,,'b',,16,,blue,,t\n") << "a=b/16/#0000ff/G/11/t\\n";
    // Only the low 8 bits of the width are kept: 300 - 256 = 44.
    QTest::newRow("width in 8 bits") << QByteArray("0:0,,a,,F,,9,,'a',,300,,red,,s\n") << "a=a/44/#ff0000/F/9/s\\n";
    // Nothing between two separators is an empty field, not a skipped one, so later fields keep
    // their places. The line end falls into a ninth field here, which leaves the style empty; the
    // next row shows the same with "more".
    QTest::newRow("empty fields kept") << QByteArray("0:0,,a,,,,9,,'a',,,,,,,,\n") << "a=a/0/invalid//9/";
    QTest::newRow("extra fields") << QByteArray("0:0,,a,,F,,9,,'a',,8,,red,,s,,more\n") << "a=a/8/#ff0000/F/9/s";
    QTest::newRow("UTF-8 name") << QByteArray("0:0,,\xc3\xa9t\xc3\xa9,,F,,9,,9733,,8,,red,,s\n")
                                << QString::fromUtf8("\xc3\xa9t\xc3\xa9=\xe2\x98\x85/8/#ff0000/F/9/s\\n");
    QTest::newRow("CR LF") << QByteArray("0:0,,a,,F,,9,,'a',,8,,red,,s\r\n") << "a=a/8/#ff0000/F/9/s\\n";
}

void AwardsTest::readFile()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, expected);
    const QString cPath = m_pShare->filePath("x.dat");
    QVERIFY(writeFile(cPath, header + lines));
    // An optional tells a file that could not be read from one without decorations: the latter
    // gives an empty map, which still passes the check below.
    const std::optional<Awards::Decorations> cMap = Awards::readAwardsFile(cPath);
    QVERIFY(cMap);
    QCOMPARE(summary(*cMap), expected);
}

void AwardsTest::missingFile()
{
    QVERIFY(!Awards::readAwardsFile(m_pShare->filePath("none.dat")));
}

void AwardsTest::idleWithoutLocation()
{
    // A file of the right name exists, so the missing folder setting alone keeps the object idle.
    QVERIFY(writeFile(m_pShare->filePath("1a2b.dat"), header + "0:0,,a,,F,,9,,'a',,8,,red,,s\n"));
    qunsetenv("ZELK_DECORATIONS_FOLDER");
    Awards cAwards("corp:1a2b");
    connect(&cAwards, &Awards::awardsChanged, this, [this] { ++m_nChanges; });
    QVERIFY(cAwards.dataFile().isEmpty());
    QVERIFY(!cAwards.isWatching());
    QTest::qWait(200);
    QCOMPARE(m_nChanges, 0);
    QVERIFY(cAwards.decorations().isEmpty());
}

void AwardsTest::readsAndFollowsChanges()
{
    const QString cPath = m_pShare->filePath("1a2b.dat");
    QVERIFY(writeFile(cPath, header + "0:0,,a,,F,,9,,'a',,8,,red,,s\n"));
    Awards cAwards("corp.example:1a2b");
    QCOMPARE(Awards::instance(), &cAwards);
    // The part after the colon names the file: "corp.example:1a2b" leads to 1a2b.dat in the
    // folder.
    QCOMPARE(cAwards.dataFile(), cPath);
    // The first reading starts at once and may signal before this connection exists.
    connect(&cAwards, &Awards::awardsChanged, this, [this] { ++m_nChanges; });
    QTRY_COMPARE_WITH_TIMEOUT(cAwards.decorations().keys(), QStringList{"a"}, TestSupport::scaledTime(1000));
    QVERIFY(cAwards.isWatching());
    // Gives a signal of the first reading time to arrive, so that it is counted in nFirst and not
    // taken for the first change.
    QTest::qWait(20);
    const int nFirst = m_nChanges;

    QVERIFY(writeFile(cPath, header + "0:0,,b,,F,,9,,'b',,8,,red,,s\n0:0,,c,,F,,9,,'c',,8,,red,,s\n"));
    // Two new names and one lost make a single signal, not one for each decoration.
    QTRY_COMPARE_WITH_TIMEOUT(m_nChanges, nFirst + 1, TestSupport::scaledTime(2000));
    QCOMPARE(cAwards.decorations().keys(), (QStringList{"b", "c"}));

    // A file with nothing but the header empties the map: a new reading replaces the old content
    // and does not add to it.
    QVERIFY(writeFile(cPath, header));
    QTRY_COMPARE_WITH_TIMEOUT(m_nChanges, nFirst + 2, TestSupport::scaledTime(2000));
    QVERIFY(cAwards.decorations().isEmpty());
}

void AwardsTest::notWatchedWhenMissingAtStart()
{
    Awards cAwards("corp:1a2b");
    connect(&cAwards, &Awards::awardsChanged, this, [this] { ++m_nChanges; });
    QVERIFY(!cAwards.dataFile().isEmpty());
    // Watching may still be on right after construction; it ends once the first reading has found
    // no file.
    QTRY_VERIFY_WITH_TIMEOUT(!cAwards.isWatching(), TestSupport::scaledTime(1000));
    QVERIFY(writeFile(cAwards.dataFile(), header + "0:0,,a,,F,,9,,'a',,8,,red,,s\n"));
    // Waits longer than one poll interval, so a poll still running would have found the new file.
    QTest::qWait(Awards::pollMs + 300);
    QCOMPARE(m_nChanges, 0);
    QVERIFY(cAwards.decorations().isEmpty());
}

void AwardsTest::singleton()
{
    // Must be on the heap, since creating the second object deletes the first; the QPointer turns
    // null when that happens.
    auto* pFirst = new Awards(QString());
    QPointer<Awards> cFirst(pFirst);
    auto* pSecond = new Awards("no colon");
    QVERIFY(cFirst.isNull());
    QCOMPARE(Awards::instance(), pSecond);
    delete pSecond;
    QVERIFY(!Awards::instance());
}

void AwardsTest::boundedStopOnBlockedFile()
{
    // The pipe stands where the data file is expected, so the reading hangs as it opens it.
    BlockingFifo cFifo(m_pShare->filePath("1a2b.dat"), BlockingFifo::Side::ReadEnd);
    QVERIFY(cFifo.isValid());
    auto* pAwards = new Awards("corp:1a2b");
    connect(pAwards, &Awards::awardsChanged, this, [this] { ++m_nChanges; });
    QTest::qWait(100);
    QElapsedTimer cTimer;
    cTimer.start();
    delete pAwards;
    const qint64 nStop = cTimer.elapsed();
    // Had the watchdog opened the pipe, the reading would have ended by itself and the time
    // measured below would say nothing about the limit on the stop.
    QVERIFY(!cFifo.watchdogFired());
    // The lower bound shows that the destructor did wait for the reading, the upper one that it
    // gave up on it.
    QVERIFY2(nStop >= 1500 && nStop < 3000, qPrintable(QString::number(nStop)));
    QVERIFY(!Awards::instance());

    // The reading left behind finishes without its owner.
    QCOMPARE(cFifo.release(header + "0:0,,a,,F,,9,,'a',,8,,red,,s\n"), QByteArray());
    // Leaves the released reading time to end, and a signal, if one came, to be counted.
    QTest::qWait(200);
    QCOMPARE(m_nChanges, 0);
}

QTEST_MAIN(AwardsTest)
#include "tst_awards.moc"
