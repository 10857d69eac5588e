/*
 * Checks Platform::listFolderEntries and Platform::longPathName against one temporary folder,
 * which initTestCase fills before the first test function runs. The listing rows pair name filters
 * and QDir kinds with the exact names expected, in order, so a single comparison covers filtering,
 * case folding and sorting. The path rows expect their input back unchanged, whether or not it
 * exists.
 */
#include "platform/FolderListing.h"
#include "platform/LongPath.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestFolderListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listFolderEntries_data();
    void listFolderEntries();
    void longPathNameIsThePath_data();
    void longPathNameIsThePath();

private:
    QTemporaryDir m_cTemp;
};

// b.XML  a.xml  C.txt  .hidden.xml  d.xml/  Sub/  .git/  fifo  broken -> missing  link.xml -> a.xml
void TestFolderListing::initTestCase()
{
    QVERIFY(m_cTemp.isValid());
    const QDir cDir(m_cTemp.path());
    for (const char* pName : {"b.XML", "a.xml", "C.txt", ".hidden.xml"}) {
        QFile cFile(cDir.filePath(QLatin1String(pName)));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
    }
    for (const char* pName : {"d.xml", "Sub", ".git"})
        QVERIFY(cDir.mkdir(QLatin1String(pName)));
    // A fifo is neither a regular file nor a folder, and the expected lists leave it out.
    QCOMPARE(mkfifo(QFile::encodeName(cDir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QVERIFY(QFile::link(cDir.filePath(QStringLiteral("missing")), cDir.filePath(QStringLiteral("broken"))));
    // Unlike the link to a missing target, this one leads to a file and is listed as one, under
    // its own name.
    QVERIFY(QFile::link(cDir.filePath(QStringLiteral("a.xml")), cDir.filePath(QStringLiteral("link.xml"))));
}

void TestFolderListing::listFolderEntries_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QStringList>("names");
    // Sorting ignores case: by character code, C.txt would come before a.xml.
    QTest::newRow("files") << QStringList{} << int(QDir::Files) << QStringList{"a.xml", "b.XML", "C.txt", "link.xml"};
    QTest::newRow("wildcard ignores case") << QStringList{"*.xml"} << int(QDir::Files)
                                           << QStringList{"a.xml", "b.XML", "link.xml"};
    // The question mark stands for one character, so link.xml, with four before the dot, does not
    // match.
    QTest::newRow("pattern ignores case") << QStringList{"?.x*"} << int(QDir::Files) << QStringList{"a.xml", "b.XML"};
    QTest::newRow("ending or pattern") << QStringList{"*.TXT", "[ab].xml"} << int(QDir::Files)
                                       << QStringList{"a.xml", "b.XML", "C.txt"};
    QTest::newRow("whole name") << QStringList{"a.xml"} << int(QDir::Files) << QStringList{"a.xml"};
    // Sub has no dot and would fail the pattern, yet it is expected. The hidden .git stays out.
    QTest::newRow("folders ignore filters") << QStringList{"*.*"} << int(QDir::Dirs) << QStringList{"d.xml", "Sub"};
    // Files and folders are mixed in one order: d.xml, a folder, stands between two files.
    QTest::newRow("both, by name") << QStringList{} << int(QDir::Files | QDir::Dirs)
                                   << QStringList{"a.xml", "b.XML", "C.txt", "d.xml", "link.xml", "Sub"};
}

void TestFolderListing::listFolderEntries()
{
    QFETCH(QStringList, filters);
    QFETCH(int, kinds);
    QFETCH(QStringList, names);
    QCOMPARE(Platform::listFolderEntries(m_cTemp.path(), filters, QDir::Filters(kinds)), names);
}

void TestFolderListing::longPathNameIsThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("existing") << m_cTemp.filePath(QStringLiteral("a.xml"));
    QTest::newRow("missing") << m_cTemp.filePath(QStringLiteral("PROGRA~1/x"));
    // The path must not be tidied up to plain "b".
    QTest::newRow("relative") << QStringLiteral("a/../b");
}

void TestFolderListing::longPathNameIsThePath()
{
    QFETCH(QString, path);
    QCOMPARE(Platform::longPathName(path), path);
}

QTEST_APPLESS_MAIN(TestFolderListing)
#include "tst_folderlisting.moc"
