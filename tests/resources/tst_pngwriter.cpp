/*
 * Checks PngWriter::encode() against Qt's own PNG writer. Each data row supplies an image that
 * both encode; Qt's reader loads both files and the results must agree. The yardstick is Qt's
 * round trip and not the source image, so a format change that Qt's reader makes on loading is no
 * failure.
 */
#include "PngWriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest/QtTest>

namespace {

// Honours only RGB32 as a format: for any other value the premultiplied canvas comes back, and the
// caller converts it, as the "straight alpha" row does.
QImage drawn(const QSize& in_cSize, QImage::Format in_nFormat, bool in_bTranslucent)
{
    QImage cImage(in_cSize, QImage::Format_ARGB32_Premultiplied);
    // The white ground keeps alpha at 255 everywhere, which gives "opaque with alpha channel" its
    // point.
    cImage.fill(in_bTranslucent ? Qt::transparent : Qt::white);
    QPainter cPainter(&cImage);
    cPainter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient cGradient(0, 0, in_cSize.width(), in_cSize.height());
    cGradient.setColorAt(0, QColor(10, 20, 200, in_bTranslucent ? 90 : 255));
    cGradient.setColorAt(1, QColor(250, 200, 0));
    cPainter.setBrush(cGradient);
    cPainter.setPen(QPen(QColor(0, 128, 0, in_bTranslucent ? 140 : 255), 1.5));
    cPainter.drawEllipse(QRectF(0.5, 0.5, in_cSize.width() - 1.5, in_cSize.height() - 1.5));
    // The painter has to let go of the image before it is converted or returned.
    cPainter.end();
    return in_nFormat == QImage::Format_RGB32 ? cImage.convertToFormat(QImage::Format_RGB32) : cImage;
}

// What Qt's own writer and reader make of the image.
QImage throughQt(const QImage& in_cImage)
{
    // A failed save gives a null image, which samePicture() rejects before comparing.
    QByteArray cBytes;
    QBuffer cBuffer(&cBytes);
    cBuffer.open(QIODevice::WriteOnly);
    if (!in_cImage.save(&cBuffer, "PNG"))
        return {};
    return QImage::fromData(cBytes, "PNG");
}

} // namespace

class TestPngWriter : public QObject
{
    Q_OBJECT

private slots:
    void samePicture_data();
    void samePicture();
    void nullImage();
};

void TestPngWriter::samePicture_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("translucent") << drawn(QSize(32, 32), QImage::Format_ARGB32_Premultiplied, true);
    QTest::newRow("opaque") << drawn(QSize(600, 80), QImage::Format_RGB32, false);
    QTest::newRow("opaque with alpha channel") << drawn(QSize(24, 24), QImage::Format_ARGB32_Premultiplied, false);
    QTest::newRow("straight alpha") << drawn(QSize(17, 5), QImage::Format_ARGB32_Premultiplied, true)
                                           .convertToFormat(QImage::Format_ARGB32);
    QTest::newRow("one pixel") << drawn(QSize(1, 1), QImage::Format_RGB32, false);
    QImage cDense = drawn(QSize(16, 16), QImage::Format_RGB32, false);
    // The two densities differ so that swapped axes would show.
    cDense.setDotsPerMeterX(5000);
    cDense.setDotsPerMeterY(2000);
    QTest::newRow("other density") << cDense;
}

// The file reads as Qt's own PNG file of the image reads: format, size, density and every pixel.
void TestPngWriter::samePicture()
{
    QFETCH(QImage, image);
    const QImage cExpected = throughQt(image);
    QVERIFY(!cExpected.isNull());
    const QByteArray cFile = PngWriter::encode(image);
    const QImage cRead = QImage::fromData(cFile, "PNG");
    QCOMPARE(cRead.format(), cExpected.format());
    QCOMPARE(cRead.size(), cExpected.size());
    // Image equality ignores density, hence the separate checks.
    QCOMPARE(cRead.dotsPerMeterX(), cExpected.dotsPerMeterX());
    QCOMPARE(cRead.dotsPerMeterY(), cExpected.dotsPerMeterY());
    QCOMPARE(cRead, cExpected);
}

void TestPngWriter::nullImage()
{
    // No picture means no bytes, not a file without pixels.
    QVERIFY(PngWriter::encode(QImage()).isEmpty());
}

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plug-in when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication cApp(argc, argv);
    TestPngWriter cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_pngwriter.moc"
