/*
 * Checks the embedded resources and the raw picture format that one of them uses. The resources
 * are registered once before the first test; then each path in ResourceTable is opened and
 * examined according to its extension, and each prefix is searched for files that the table does
 * not list. A further test unregisters everything and registers it again, leaving the state as it
 * found it for whatever runs next. The raw picture tests work on bytes made in memory and need no
 * resource.
 */
#include "ResourceTable.h"

#include "resources/RawPicture.h"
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
    // Drops folder and extension, so the digits that count are those at the end of the name:
    // "tracepoint_in_24.png" is matched as "tracepoint_in_24".
    const QString cBase = QFileInfo(in_cPath).completeBaseName();
    // Tested before the digits, since "_x2" means a doubled 16 and ends in a 2 that the pattern
    // would not match.
    if (cBase.endsWith("_x2"))
        return 32;
    // The anchor at the end keeps other digits out: "welcome128" gives 128, while "rank1" matches
    // nothing and gives 0.
    const QRegularExpressionMatch cMatch = QRegularExpression("(16|24|32|64|128)$").match(cBase);
    return cMatch.hasMatch() ? cMatch.captured(1).toInt() : 0;
}

// Tells whether all pixels have one colour, alpha included. The image must have at least one
// pixel, because the first serves as the reference; entry() rules out null images beforehand.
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

// Looks at the pixels, not the format: an image with an alpha channel still counts as opaque if
// every alpha is 255.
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

// Three by two pixels, each of another colour.
QImage smallPicture()
{
    QImage cImage(3, 2, QImage::Format_RGB32);
    // Fills row by row: i = 4 lands at x 1, y 1. With i up to 5 the channels stay within 0 to 255,
    // the last pixel being (200, 55, 35).
    for (int i = 0; i < 6; ++i)
        cImage.setPixel(i % 3, i / 3, qRgb(40 * i, 255 - 40 * i, 7 * i));
    return cImage;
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
    void rawPicture_data();
    void rawPicture();
};

void TestResources::initTestCase()
{
    // Runs once before the other slots, all of which may then rely on the paths being there.
    registerResources();
}

void TestResources::entry_data()
{
    QTest::addColumn<QString>("path");
    for (const Bundle& cBundle : bundles()) {
        for (const QString& cFile : cBundle.m_cFiles) {
            // The full path doubles as the row name, so a failure names the file.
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
    // Has to hold before the branches below use data(), which hands out the stored bytes: for a
    // compressed entry these would not be the file's content.
    QCOMPARE(cResource.compressionAlgorithm() != QResource::NoCompression,
             path.endsWith(".bmp") || path.endsWith(".ui"));

    if (path.endsWith(".png") || path.endsWith(".bmp")) {
        const QImage cImage(path);
        QVERIFY(!cImage.isNull());
        const int nSide = sideFromName(path);
        // Icons whose name states a size must have exactly that size and be square; for the others
        // only a plausible range is checked.
        if (nSide > 0) {
            QCOMPARE(cImage.size(), QSize(nSide, nSide));
        } else {
            QVERIFY2(cImage.width() >= 16 && cImage.width() <= 1024, qPrintable(QString::number(cImage.width())));
            QVERIFY2(cImage.height() >= 16 && cImage.height() <= 1024, qPrintable(QString::number(cImage.height())));
        }
        QVERIFY2(!isPlain(cImage), "nothing drawn");
        // A picture without transparent pixels is stored without alpha: it loads without a conversion.
        QVERIFY(!cImage.hasAlphaChannel() || !isOpaque(cImage));
    } else if (path.endsWith(".rgb32")) {
        // The raw pixels of the PNG of the same name.
        const QImage cRaw = RawPicture::wrap(cResource.data(), cResource.size());
        QVERIFY(!cRaw.isNull());
        // Cutting the five letters "rgb32" leaves the dot, so "bkg.rgb32" leads to "bkg.png". The
        // conversion is needed because images of different formats never compare equal.
        QCOMPARE(cRaw, QImage(path.left(path.size() - 5) + "png").convertToFormat(QImage::Format_RGB32));
    } else if (path.endsWith(".ttf")) {
        // Qt returns -1 for a font it cannot load.
        const int nId = QFontDatabase::addApplicationFont(path);
        QVERIFY(nId >= 0);
        const QStringList cFamilies = QFontDatabase::applicationFontFamilies(nId);
        const QString cFamily = path.contains("Fleem") ? QStringLiteral("Tarnwick Fleem") : QStringLiteral("Tarnwick Next");
        // The filtered list keeps its length only if every family name contains the expected one.
        QVERIFY2(cFamilies.filter(cFamily).size() == cFamilies.size(), qPrintable(cFamilies.join(", ")));
        // Small, so that it registers fast, yet with the characters of European Latin texts and common marks.
        QVERIFY2(cResource.size() < 100000, qPrintable(QString::number(cResource.size())));
        // The size of 12 pixels has no bearing on which characters the font supports.
        const QRawFont cRaw(QByteArray(reinterpret_cast<const char*>(cResource.data()), int(cResource.size())), 12);
        for (const QChar c : QString::fromUtf8("Az09 ©é ßŁő–…€™"))
            QVERIFY2(cRaw.supportsCharacter(c), qPrintable(QString(c)));
    } else {
        QFile cFile(path);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        const QByteArray cText = cFile.readAll();
        // What remains are the page, the style sheet and the form: they must hold more than white
        // space.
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
    // The iterator promises no order, so both lists are sorted before they are compared.
    cFound.sort();
    files.sort();
    QCOMPARE(cFound, files);
}

void TestResources::unregisterAndRegisterAgain()
{
    // One file from each of two bundles, to see that both calls reach more than one of them.
    const QString cLogo = ":/morvanth/res/logo.png";
    const QString cExpand = ":/morvanth/build_deploy_run/res/expand.png";
    unregisterResources();
    QVERIFY(!QFile::exists(cLogo));
    QVERIFY(!QFile::exists(cExpand));
    registerResources();
    QVERIFY(QFile::exists(cLogo));
    QVERIFY(QFile::exists(cExpand));
}

void TestResources::rawPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QByteArray cBytes = RawPicture::encode(smallPicture());
    QByteArray cOtherMagic = cBytes;
    cOtherMagic[0] = 'X';
    QByteArray cNoWidth = cBytes;
    // Zeroes bytes 4 to 7 and keeps the length, so that only the header can give this row away.
    cNoWidth.replace(4, 4, QByteArray(4, '\0'));
    QTest::newRow("as written") << cBytes << true;
    QTest::newRow("other magic") << cOtherMagic << false;
    // One pixel is four bytes. Together with the next row this demands an exact length, neither
    // shorter nor longer.
    QTest::newRow("pixel missing") << cBytes.left(cBytes.size() - 4) << false;
    QTest::newRow("pixel too many") << cBytes + QByteArray(4, '\0') << false;
    QTest::newRow("no width") << cNoWidth << false;
    QTest::newRow("header only") << cBytes.left(RawPicture::headerSize) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Bytes of the raw layout give the picture they were made from, wherever they lie; any other bytes give none.
void TestResources::rawPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // Four successive offsets cover every alignment, wherever the buffer happens to start: exactly
    // one of them puts the pixels on a 4-byte boundary.
    for (int nOffset = 0; nOffset < 4; ++nOffset) {
        // Pixels that do not start on a 4-byte boundary are copied.
        QByteArray cBuffer(nOffset, 'x');
        cBuffer += bytes;
        const auto* pData = reinterpret_cast<const uchar*>(cBuffer.constData()) + nOffset;
        // The image may point straight into cBuffer, which therefore has to outlive it; declared
        // earlier in the loop body, it does.
        const QImage cRaw = RawPicture::wrap(pData, bytes.size());
        QCOMPARE(!cRaw.isNull(), valid);
        if (valid) {
            QCOMPARE(cRaw, smallPicture());
            // Equal addresses mean that the pixels were wrapped in place. This must happen exactly
            // when they are aligned, so a needless copy fails as well.
            QCOMPARE(cRaw.constBits() == pData + RawPicture::headerSize,
                     (reinterpret_cast<quintptr>(pData) + RawPicture::headerSize) % 4 == 0);
        }
    }
}

int main(int argc, char** argv)
{
    // Set before the application starts, so that the test runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication cApp(argc, argv);
    TestResources cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_resources.moc"
