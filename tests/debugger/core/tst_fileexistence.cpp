// Folder listings answer for files as QFileInfo::exists does, and a new instance sees later changes.
#include "debugger/core/FileExistence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Debugger::FileExistence;

class TestFileExistence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsTheFileSystem_data();
    void sameAsTheFileSystem();
    void laterChangesSeenByANewInstance();

private:
    QTemporaryDir m_cDir;
};

// f/a.c, f/.hidden, f/sub/, f/link (to a.c), f/dangling, f/dirlink (to sub), and a folder without search
// permission holding x.c.
void TestFileExistence::initTestCase()
{
    const QString cRoot = m_cDir.path();
    QVERIFY(QDir().mkpath(cRoot + "/f/sub") && QDir().mkpath(cRoot + "/closed"));
    for (const char* pName : {"/f/a.c", "/f/.hidden", "/f/sub/b.c", "/closed/x.c"}) {
        QFile cFile(cRoot + pName);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(cRoot + "/f/a.c", cRoot + "/f/link"));
    QVERIFY(QFile::link(cRoot + "/f/none.c", cRoot + "/f/dangling"));
    QVERIFY(QFile::link(cRoot + "/f/sub", cRoot + "/f/dirlink"));
    QVERIFY(QFile::setPermissions(cRoot + "/closed", QFile::ReadOwner | QFile::ReadUser));
}

void TestFileExistence::cleanupTestCase()
{
    QFile::setPermissions(m_cDir.path() + "/closed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileExistence::sameAsTheFileSystem_data()
{
    QTest::addColumn<QString>("path");
    for (const char* pPath : {"/f/a.c", "/f/b.c", "/f/.hidden", "/f/sub", "/f/sub/b.c", "/f/link", "/f/dangling",
                              "/f/dirlink/b.c", "/f/dirlink", "/f/sub/", "/f/./a.c", "/f/sub/../a.c", "/f//a.c",
                              "/f/a.c/x", "/missing/a.c", "/closed/x.c", "/closed/y.c", "", "f/a.c"})
        QTest::newRow(pPath) << QString(pPath);
}

// Every path asked after its folder's listing is known, and on a fresh instance.
void TestFileExistence::sameAsTheFileSystem()
{
    QFETCH(QString, path);
    const QString cPath = path.startsWith('/') ? m_cDir.path() + path : path;
    FileExistence cFresh;
    QCOMPARE(cFresh.exists(cPath), QFileInfo::exists(cPath));
    FileExistence cListed;
    cListed.exists(m_cDir.path() + "/f/a.c");
    cListed.exists(m_cDir.path() + "/f/sub/b.c");
    QCOMPARE(cListed.exists(cPath), QFileInfo::exists(cPath));
    // A plain path is its own absolute form.
    if (FileExistence::isPlainPath(cPath))
        QCOMPARE(QFileInfo(cPath).absoluteFilePath(), cPath);
}

void TestFileExistence::laterChangesSeenByANewInstance()
{
    const QString cPath = m_cDir.path() + "/f/new.c";
    FileExistence cFirst;
    QVERIFY(!cFirst.exists(cPath));
    QFile cFile(cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.close();
    QVERIFY(FileExistence().exists(cPath));
    QVERIFY(QFile::remove(cPath));
    QVERIFY(!FileExistence().exists(cPath));
}

QTEST_GUILESS_MAIN(TestFileExistence)
#include "tst_fileexistence.moc"
