/*
 * Checks the version text made from an XML file. Each data row is written to a temporary ide.xml,
 * passed to versionTextFrom() and compared in full; a last test checks the path and text used for
 * the running program.
 */
#include "vrn/plugin/VersionText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Morvanth::Vrn::Plugin;

class VersionTextTest : public QObject
{
    Q_OBJECT

private slots:
    void fromFile_data();
    void fromFile();
    void fileAboveProgramFolder();
};

void VersionTextTest::fromFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QByteArray info25 = "<info><build>2.5</build></info>";
    QTest::newRow("version and id") << "<root>" + info25 + "<id><build>12</build></id></root>"
                                    << "64bit Version: 2.5.12.3477073";
    // A version without a dot gets ".0" appended, so 3 with id 12 gives 3.0.12.
    QTest::newRow("version without dot") << QByteArray("<root><info><build>3</build></info><id><build>12</build></id></root>")
                                         << "64bit Version: 3.0.12.3477073";
    QTest::newRow("version 4, id 7") << QByteArray("<root><info><build>4</build></info><id><build>7</build></id></root>")
                                     << "64bit Version: 4.0.7.3477073";
    QTest::newRow("no id") << "<root>" + info25 + "</root>" << "64bit Version: 2.5.3477073";
    // A missing version leaves its place empty, hence the leading dot. The 0.0.0 text is expected
    // only for files that are malformed, empty or missing.
    QTest::newRow("id only") << QByteArray("<root><id><build>12</build></id></root>") << "64bit Version: .12.3477073";
    QTest::newRow("neither") << QByteArray("<root><other/></root>") << "64bit Version: .3477073";
    QTest::newRow("declaration and comments")
        << "<?xml version=\"1.0\"?><!-- v --><root>" + info25 + "<id><!-- c --><build>9</build></id></root>"
        << "64bit Version: 2.5.9.3477073";
    // The version 2.5 comes before the mismatched tag, yet the whole text must fall back instead
    // of keeping what was read so far.
    QTest::newRow("malformed") << QByteArray("<root><info><build>2.5</build></root>") << "64bit Version: 0.0.0.3477073";
    QTest::newRow("empty file") << QByteArray("") << "64bit Version: 0.0.0.3477073";
    QTest::newRow("missing file") << QByteArray() << "64bit Version: 0.0.0.3477073";
}

void VersionTextTest::fromFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir cDir;
    const QString cPath = cDir.filePath("ide.xml");
    // Null content stands for the missing file, so nothing is written; the empty row is not null
    // and does create a file.
    if (!content.isNull()) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(content);
    }
    QCOMPARE(versionTextFrom(cPath), expected);
}

void VersionTextTest::fileAboveProgramFolder()
{
    // For a program in /x/bin the expected path is /x/ide.xml.
    QDir cExpected(QCoreApplication::applicationDirPath());
    QVERIFY(cExpected.cdUp());
    QCOMPARE(versionFilePath(), cExpected.filePath("ide.xml"));
    QCOMPARE(versionText(), versionTextFrom(versionFilePath()));
    // The build writes the file with the product's version and build number.
    QCOMPARE(versionText(), QStringLiteral("64bit Version: " ZELK_PROJECT_VERSION ".%1").arg(buildNumber));
    // The macro and the constant are separate definitions and have to change together.
    QCOMPARE(ZELK_BUILD_NUMBER, buildNumber);
}

// Provides the QCoreApplication that applicationDirPath() needs.
QTEST_GUILESS_MAIN(VersionTextTest)
#include "tst_versiontext.moc"
