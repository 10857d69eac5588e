#include "ResourceTable.h"

#include "resources/Resources.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QResource>
#include <QtTest/QtTest>

using namespace Morvanth::Vrn::Plugin;
using ResourceTable::Bundle;
using ResourceTable::bundles;

namespace {

// The side length that a name like "x_16", "x_24", "x_32", "x_x2" or "welcome64" asks for; 0 when it asks none.
int sideFromName(const QString& in_cPath)
{
    const QString cBase = QFileInfo(in_cPath).completeBaseName();
    if (cBase.endsWith("_x2"))
        return 32;
    const QRegularExpressionMatch cMatch = QRegularExpression("(16|24|32|64|128)$").match(cBase);
    return cMatch.hasMatch() ? cMatch.captured(1).toInt() : 0;
}

bool isPlain(const QImage& in_cImage)
{
    const QRgb nFirst = in_cImage.pixel(0, 0);
    for (int y = 0; y < in_cImage.height(); ++y) {
        for (int x = 0; x < in_cImage.width(); ++x) {
            if (in_cImage.pixel(x, y) != nFirst)
                return false;
        }
    }
    return true;
}

bool isOpaque(const QImage& in_cImage)
{
    for (int y = 0; y < in_cImage.height(); ++y) {
        for (int x = 0; x < in_cImage.width(); ++x) {
            if (qAlpha(in_cImage.pixel(x, y)) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entry_data();
    void entry();
    void bundleContents_data();
    void bundleContents();
    void unregisterAndRegisterAgain();
};

void TestResources::initTestCase()
{
    registerResources();
}

void TestResources::entry_data()
{
    QTest::addColumn<QString>("path");
    for (const Bundle& cBundle : bundles()) {
        for (const QString& cFile : cBundle.m_cFiles) {
            const QString cPath = cBundle.m_pPrefix + cFile;
            QTest::newRow(qPrintable(cPath)) << cPath;
        }
    }
}

// Each file exists and is usable as what its name says; only the bitmap and the form are stored compressed.
void TestResources::entry()
{
    QFETCH(QString, path);
    QVERIFY(QFile::exists(path));
    const QResource cResource(path);
    QVERIFY(cResource.isValid());
    QCOMPARE(cResource.compressionAlgorithm() != QResource::NoCompression,
             path.endsWith(".bmp") || path.endsWith(".ui"));

    if (path.endsWith(".png") || path.endsWith(".bmp")) {
        const QImage cImage(path);
        QVERIFY(!cImage.isNull());
        const int nSide = sideFromName(path);
        if (nSide > 0) {
            QCOMPARE(cImage.size(), QSize(nSide, nSide));
        } else {
            QVERIFY2(cImage.width() >= 16 && cImage.width() <= 1024, qPrintable(QString::number(cImage.width())));
            QVERIFY2(cImage.height() >= 16 && cImage.height() <= 1024, qPrintable(QString::number(cImage.height())));
        }
        QVERIFY2(!isPlain(cImage), "nothing drawn");
        // A picture without transparent pixels is stored without alpha: it loads without a conversion.
        QVERIFY(!cImage.hasAlphaChannel() || !isOpaque(cImage));
    } else if (path.endsWith(".ttf")) {
        const int nId = QFontDatabase::addApplicationFont(path);
        QVERIFY(nId >= 0);
        const QStringList cFamilies = QFontDatabase::applicationFontFamilies(nId);
        const QString cFamily = path.contains("Fleem") ? QStringLiteral("Tarnwick Fleem") : QStringLiteral("Tarnwick Next");
        QVERIFY2(cFamilies.filter(cFamily).size() == cFamilies.size(), qPrintable(cFamilies.join(", ")));
        // Small, so that it registers fast, yet with the characters of European Latin texts and common marks.
        QVERIFY2(cResource.size() < 100000, qPrintable(QString::number(cResource.size())));
        const QRawFont cRaw(QByteArray(reinterpret_cast<const char*>(cResource.data()), int(cResource.size())), 12);
        for (const QChar c : QString::fromUtf8("Az09 ©é ßŁő–…€™"))
            QVERIFY2(cRaw.supportsCharacter(c), qPrintable(QString(c)));
    } else {
        QFile cFile(path);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        const QByteArray cText = cFile.readAll();
        QVERIFY(!cText.trimmed().isEmpty());
        if (path.endsWith(".ui"))
            QVERIFY(cText.contains("<widget class=\"QWidget\" name=\"Morvanth__Config__SettingsWidget\">"));
    }
}

void TestResources::bundleContents_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("files");
    for (const Bundle& cBundle : bundles())
        QTest::newRow(cBundle.m_pPrefix) << QString(cBundle.m_pPrefix) << cBundle.m_cFiles;
}

// A bundle holds exactly its files, nothing more.
void TestResources::bundleContents()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, files);
    QStringList cFound;
    QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        cFound << it.next().mid(prefix.size());
    cFound.sort();
    files.sort();
    QCOMPARE(cFound, files);
}

void TestResources::unregisterAndRegisterAgain()
{
    const QString cLogo = ":/morvanth/res/logo.png";
    const QString cExpand = ":/morvanth/build_deploy_run/res/expand.png";
    unregisterResources();
    QVERIFY(!QFile::exists(cLogo));
    QVERIFY(!QFile::exists(cExpand));
    registerResources();
    QVERIFY(QFile::exists(cLogo));
    QVERIFY(QFile::exists(cExpand));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication cApp(argc, argv);
    TestResources cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_resources.moc"
