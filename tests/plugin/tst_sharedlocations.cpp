/*
 * Checks how file paths in shared folders are built from an identity of the form domain:value and
 * from environment variables. An empty path means the feature is off, so the tests look either at
 * the path itself or only at whether there is one. The variables are process-wide and take effect
 * at the next call, which lets a test change them midway and obliges cleanup to remove them.
 */
#include "vrn/plugin/SharedLocations.h"

#include <QtTest>

using Morvanth::Helper::SharedLocations;

class SharedLocationsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void safeFileName_data();
    void safeFileName();
    void namesStayInFolder_data();
    void namesStayInFolder();
    void offWithoutFolder();
    void domainGate_data();
    void domainGate();
};

// QTest runs this after each test function and each data row, even a failed one, so no folder or
// domain carries over into the next.
void SharedLocationsTest::cleanup()
{
    qunsetenv("ZELK_DECORATIONS_FOLDER");
    qunsetenv("ZELK_ACTIVITY_FOLDER");
    qunsetenv("ZELK_NETWORK_DOMAIN");
}

void SharedLocationsTest::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hex value") << "1a2b3c" << "1a2b3c";
    QTest::newRow("dump name") << "crash-2024_01.dmp" << "crash-2024_01.dmp";
    QTest::newRow("empty") << "" << "";
    // Two dots together become one underscore, not two.
    QTest::newRow("parent") << ".." << "_";
    QTest::newRow("current") << "." << "_";
    QTest::newRow("hidden") << ".profile" << "_profile";
    // Traced: "..", "/", "..", "/" give one underscore each, hence four before "etc"; the last
    // slash gives the one before "passwd".
    QTest::newRow("slash") << "../../etc/passwd" << "____etc_passwd";
    QTest::newRow("backslash") << "..\\..\\x" << "____x";
    QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0x7f) << "a_b_c_";
    QTest::newRow("drive and blanks") << "C:\\a b" << "C__a_b";
    // The two UTF-8 bytes form one character, so one underscore replaces them.
    QTest::newRow("non-ASCII") << QString::fromUtf8("h\xc3\xa9te") << "h_te";
    // The first two dots are replaced as a pair; the third is then a single dot inside the name
    // and stays.
    QTest::newRow("three dots") << "a...b" << "a_.b";
}

void SharedLocationsTest::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SharedLocations::safeFileName(name), expected);
}

void SharedLocationsTest::namesStayInFolder_data()
{
    QTest::addColumn<QString>("identity");
    QTest::newRow("plain") << "corp.example:1a2b";
    QTest::newRow("parent") << "corp.example:..";
    QTest::newRow("path") << "corp.example:../../tmp/x";
    QTest::newRow("absolute") << "corp.example:/etc/x";
    QTest::newRow("backslashes") << "corp.example:..\\..\\x";
    QTest::newRow("newline") << "corp.example:a\n/b";
}

void SharedLocationsTest::namesStayInFolder()
{
    QFETCH(QString, identity);
    qputenv("ZELK_DECORATIONS_FOLDER", "/srv/share/decorations");
    qputenv("ZELK_ACTIVITY_FOLDER", "/srv/share/activity");
    const QString cDecorations = SharedLocations::decorationsFile(identity);
    const QString cActivity = SharedLocations::activityFile(identity);
    // absolutePath works on the text of the path, so the folders need not exist. A separator
    // surviving in the name would move the folder part and fail the comparison.
    QCOMPARE(QFileInfo(cDecorations).absolutePath(), QString("/srv/share/decorations"));
    QCOMPARE(QFileInfo(cActivity).absolutePath(), QString("/srv/share/activity"));
    QVERIFY(cDecorations.endsWith(".dat"));
    // A dump is named directly, without a domain, so everything after the first colon is passed as
    // the name.
    QCOMPARE(QFileInfo(SharedLocations::dumpCopyFile(identity.section(':', 1))).absolutePath(),
             QString("/srv/share/activity/minidumps"));
}

void SharedLocationsTest::offWithoutFolder()
{
    const QString cIdentity = "corp.example:1a2b";
    QVERIFY(SharedLocations::decorationsFile(cIdentity).isEmpty());
    QVERIFY(SharedLocations::activityFile(cIdentity).isEmpty());
    QVERIFY(SharedLocations::dumpCopyFile("a.dmp").isEmpty());
    // A folder of blanks counts as none.
    qputenv("ZELK_ACTIVITY_FOLDER", "  ");
    QVERIFY(SharedLocations::activityFile(cIdentity).isEmpty());
    // Each folder switches on its own files only: with the activity folder set, decorations stay
    // off, while dump copies follow it into its minidumps subfolder.
    qputenv("ZELK_ACTIVITY_FOLDER", "/srv/a");
    QVERIFY(SharedLocations::decorationsFile(cIdentity).isEmpty());
    QCOMPARE(SharedLocations::activityFile(cIdentity), QString("/srv/a/1a2b.dat"));
    QCOMPARE(SharedLocations::dumpCopyFile("a.dmp"), QString("/srv/a/minidumps/a.dmp"));
}

void SharedLocationsTest::domainGate_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("decorations");
    QTest::addColumn<bool>("activity");
    QTest::newRow("any domain") << "" << "x.org:1a2b" << true << true;
    QTest::newRow("empty domain, any") << "" << ":1a2b" << true << true;
    QTest::newRow("matching") << "corp" << "eu.corp.example:1a2b" << true << true;
    // The domain is looked for as part of the text, so "corp" matches inside "eu.corp.example",
    // but upper and lower case must agree.
    QTest::newRow("case differs") << "Corp" << "eu.corp.example:1a2b" << false << false;
    QTest::newRow("other domain") << "corp" << "x.org:1a2b" << false << false;
    // The two kinds differ here: decorations need the match in the part before the colon, activity
    // accepts it anywhere in the identity.
    QTest::newRow("text only in value") << "1a2b" << "x.org:1a2b" << false << true;
    QTest::newRow("no colon") << "" << "1a2b" << false << false;
    // A second colon turns decorations off but leaves activity on.
    QTest::newRow("three parts") << "" << "a:1a2b:c" << false << true;
    // Without a value there is nothing to name a file by, so both are off even where any domain is
    // allowed.
    QTest::newRow("empty value") << "" << "corp:" << false << false;
    QTest::newRow("empty identity") << "" << "" << false << false;
}

void SharedLocationsTest::domainGate()
{
    QFETCH(QString, domain);
    QFETCH(QString, identity);
    QFETCH(bool, decorations);
    QFETCH(bool, activity);
    qputenv("ZELK_DECORATIONS_FOLDER", "/srv/d");
    qputenv("ZELK_ACTIVITY_FOLDER", "/srv/a");
    qputenv("ZELK_NETWORK_DOMAIN", domain.toUtf8());
    QCOMPARE(!SharedLocations::decorationsFile(identity).isEmpty(), decorations);
    QCOMPARE(!SharedLocations::activityFile(identity).isEmpty(), activity);
}

// Only strings and environment variables are used, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(SharedLocationsTest)
#include "tst_sharedlocations.moc"
