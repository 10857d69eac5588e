/*
 * Checks that PictureWidget paints pixel for pixel what a plain QWidget with an image style sheet
 * paints. Each data row gives a picture, a size and a parent style; the test grabs one parent
 * holding the styled widget and another holding a PictureWidget, and compares the two images. The
 * translucent picture is drawn into the temporary folder before the rows run, since one of the
 * pictures is read from there.
 */
#include "vrn/welcome/PictureWidget.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Morvanth::Vrn::Welcome::PictureWidget;

namespace {

// A parent of the given size filled by one child that shows the picture.
QImage shown(QWidget* in_pChild, std::unique_ptr<QWidget>& io_pParent, const QSize& in_cSize,
             const QString& in_cParentStyle)
{
    io_pParent->setStyleSheet(in_cParentStyle);
    io_pParent->setFixedSize(in_cSize);
    // The parent has no layout, so the child is stretched over it by hand.
    in_pChild->setGeometry(QRect(QPoint(), in_cSize));
    // The widgets are not shown before the grab, so the style sheets are applied to them
    // explicitly here.
    io_pParent->ensurePolished();
    in_pChild->ensurePolished();
    return io_pParent->grab().toImage();
}

} // namespace

class TestPictureWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asStyleSheetImage_data();
    void asStyleSheetImage();

private:
    QTemporaryDir m_cFolder;
};

// A translucent picture beside the plug-in's opaque ones.
void TestPictureWidget::initTestCase()
{
    QImage cImage(60, 40, QImage::Format_ARGB32);
    cImage.fill(Qt::transparent);
    QPainter cPainter(&cImage);
    cPainter.setRenderHint(QPainter::Antialiasing);
    cPainter.setBrush(QColor(200, 30, 30, 160));
    cPainter.drawEllipse(QRect(2, 2, 55, 35));
    // Painting ends before the image is saved, while cPainter is still in scope.
    cPainter.end();
    QVERIFY(cImage.save(m_cFolder.filePath(QStringLiteral("translucent.png"))));
}

void TestPictureWidget::asStyleSheetImage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("parentStyle");
    const QString cLogo = QStringLiteral(":/morvanth/res/logo.png");
    const QString cBanner = QStringLiteral(":/morvanth/res/tbanner.png");
    const QString cGrey = QStringLiteral("background-color: rgb(163, 163, 163);");
    QTest::newRow("logo, narrow") << cLogo << QSize(250, 50) << QString();
    QTest::newRow("logo, large") << cLogo << QSize(301, 207) << QString();
    QTest::newRow("banner, fits") << cBanner << QSize(600, 80) << QString();
    QTest::newRow("banner, small") << cBanner << QSize(300, 100) << QString();
    QTest::newRow("banner, grey parent") << cBanner << QSize(700, 101) << cGrey;
    QTest::newRow("translucent, grey parent") << QStringLiteral("translucent.png") << QSize(45, 70) << cGrey;
    QTest::newRow("translucent, odd") << QStringLiteral("translucent.png") << QSize(91, 33) << QString();
}

// The same pixels as a plain widget with the style sheet "image: url(...)".
void TestPictureWidget::asStyleSheetImage()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QString, parentStyle);
    // A leading colon marks a Qt resource; a bare name such as translucent.png is looked up in the
    // temporary folder.
    if (!path.startsWith(QLatin1Char(':')))
        path = m_cFolder.filePath(path);
    QVERIFY(QFile::exists(path));

    auto pStyled = std::make_unique<QWidget>();
    auto* pImage = new QWidget(pStyled.get());
    pImage->setStyleSheet(QStringLiteral("image: url(%1);").arg(path));
    const QImage cExpected = shown(pImage, pStyled, size, parentStyle);

    auto pOwn = std::make_unique<QWidget>();
    const QImage cActual = shown(new PictureWidget(QIcon(path), pOwn.get()), pOwn, size, parentStyle);
    QCOMPARE(cActual, cExpected);

    // An empty child must look different. Without this check, a picture that failed to load in
    // both widgets would still compare equal.
    auto pEmpty = std::make_unique<QWidget>();
    QVERIFY(shown(new QWidget(pEmpty.get()), pEmpty, size, parentStyle) != cExpected);
}

QTEST_MAIN(TestPictureWidget)
#include "tst_picturewidget.moc"
