/*
 * Draws the same strokes twice, once with QPainter::drawText and once through a ShapedText, and
 * demands identical pictures pixel for pixel. The first test sends a run of strokes through a
 * single ShapedText, so what it keeps from one draw is put to use or has to be replaced in the
 * next. The second limits painting to a region, as a widget's paint event does, and compares with
 * the same region cut from a full drawing. The embedded faces must be registered before either
 * test asks Splash for a font.
 */
#include "vrn/plugin/ShapedText.h"
#include "vrn/plugin/Splash.h"
#include "resources/Resources.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

using Morvanth::Vrn::Plugin::ShapedText;

namespace {

// One text with the font it is set in; the point is the left end of the baseline, as drawText
// takes it, not the top left corner.
struct Stroke
{
    QString m_cText;
    QFont m_cFont;
    QPointF m_cBase;
};

const QColor darkColour(0x1b, 0x26, 0x3b);

// The strokes drawn one after the other, on a dark picture, by drawText or by one ShapedText; only in_cPainted
// is painted where it is given, as in a widget's paint event.
QImage paint(const QVector<Stroke>& in_cStrokes, Qt::LayoutDirection in_nDirection, bool in_bShaped,
             const QRegion& in_cPainted = QRegion())
{
    QImage cImage(400, 120, QImage::Format_RGB32);
    cImage.fill(darkColour);
    // The clip is set on the engine before the painter begins on the image. An empty region, the
    // default, means no clip, so the whole picture is painted.
    cImage.paintEngine()->setSystemClip(in_cPainted);
    QPainter cPainter(&cImage);
    cPainter.setLayoutDirection(in_nDirection);
    cPainter.setPen(Qt::white);
    // One object serves the whole run of strokes. Made anew inside the loop, it would have nothing
    // kept from the stroke before, and the repeated rows would test nothing.
    ShapedText cShaped;
    for (const Stroke& cStroke : in_cStrokes) {
        cPainter.setFont(cStroke.m_cFont);
        if (in_bShaped)
            cShaped.draw(&cPainter, cStroke.m_cBase, cStroke.m_cText);
        else
            cPainter.drawText(cStroke.m_cBase, cStroke.m_cText);
    }
    return cImage;
}

} // namespace

// QTest keeps column values in a QVariant, and QVector<Stroke> can only be stored there once its
// element type is declared. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Stroke)

class ShapedTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePixelsAsDrawText_data();
    void samePixelsAsDrawText();
    void partialPaint_data();
    void partialPaint();
};

// The splash's embedded faces.
void ShapedTextTest::initTestCase()
{
    // The faces are read from the resources, so these have to be registered before addFonts runs.
    Morvanth::Vrn::Plugin::registerResources();
    QCOMPARE(Morvanth::Vrn::Plugin::Splash::addFonts(), 6);
}

// Repeated strokes draw from the kept shape; a changed text, font or place must not.
void ShapedTextTest::samePixelsAsDrawText_data()
{
    QTest::addColumn<QVector<Stroke>>("strokes");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    const QString cNotice("Copyright (c) Morvanth. All rights reserved.");
    const QFont cSmall("DejaVu Sans", 10);
    const QFont cLarge("DejaVu Serif", 24, QFont::Bold);
    QFont cThin("DejaVu Sans", 12, QFont::Thin);
    cThin.setItalic(true);
    // The bytes are UTF-8. The blank before 64 also ends the last hex escape, which would
    // otherwise take in the two digits.
    const QString cMixed = QString::fromUtf8("Avt \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 64");
    QTest::newRow("repeated") << QVector<Stroke>{{cNotice, cSmall, {10, 30}}, {cNotice, cSmall, {10, 30}}}
                              << Qt::LeftToRight;
    // Text and font stay, only the place changes, and to a fractional x (12.5), so a kept shape
    // must also land right between two pixels.
    QTest::newRow("moved") << QVector<Stroke>{{cNotice, cSmall, {10, 30}}, {cNotice, cSmall, {12.5, 70}}}
                           << Qt::LeftToRight;
    QTest::newRow("new text") << QVector<Stroke>{{cNotice, cSmall, {10, 30}}, {"Loading SDKs", cSmall, {10, 70}}}
                              << Qt::LeftToRight;
    // The text stays the same while the font changes twice, in family, size, weight and slant, so
    // a shape looked up by text alone would fail here.
    QTest::newRow("new font") << QVector<Stroke>{{cNotice, cSmall, {10, 30}}, {cNotice, cLarge, {10, 90}},
                                                 {cNotice, cThin, {10, 110}}}
                              << Qt::LeftToRight;
    using Morvanth::Vrn::Plugin::Splash;
    // Mixes both cases: the second stroke changes only the size, the third repeats it on the same
    // spot, and the title pair does the same with another face.
    QTest::newRow("splash faces") << QVector<Stroke>{{cNotice, Splash::baseFont(12), {10, 20}},
                                                     {cNotice, Splash::baseFont(10), {10, 40}},
                                                     {cNotice, Splash::baseFont(10), {10, 40}},
                                                     {"Tarnwick Avt", Splash::titleFont(36), {10, 100}},
                                                     {"Tarnwick Avt", Splash::titleFont(36), {10, 100}}}
                                  << Qt::LeftToRight;
    QTest::newRow("right to left") << QVector<Stroke>{{cMixed, cLarge, {10, 40}}, {cMixed, cLarge, {10, 90}}}
                                   << Qt::RightToLeft;
    QTest::newRow("mixed, left to right") << QVector<Stroke>{{cMixed, cSmall, {10, 40}}, {cMixed, cSmall, {10, 90}}}
                                          << Qt::LeftToRight;
}

void ShapedTextTest::samePixelsAsDrawText()
{
    QFETCH(QVector<Stroke>, strokes);
    QFETCH(Qt::LayoutDirection, direction);
    const QImage cPlain = paint(strokes, direction, false);
    const QImage cShaped = paint(strokes, direction, true);
    // Guards against an empty success: if nothing were drawn at all, both pictures would be plain
    // dark and still equal.
    QVERIFY(cPlain != paint({}, direction, false));
    QCOMPARE(cShaped, cPlain);
}

void ShapedTextTest::partialPaint_data()
{
    QTest::addColumn<QRegion>("painted");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("ratio");
    QTest::newRow("through the first line") << QRegion(0, 15, 400, 20) << QPoint() << 1;
    // The first baseline is at y 30 and the region covers rows 31 to 33, so only what hangs below
    // the baseline shows.
    QTest::newRow("descenders only") << QRegion(0, 31, 400, 3) << QPoint() << 1;
    QTest::newRow("between the lines") << QRegion(0, 40, 400, 20) << QPoint() << 1;
    // A region of two separate rectangles; its bounding box also takes in the space between them,
    // which must stay unpainted.
    QTest::newRow("two corners") << (QRegion(0, 0, 50, 50) + QRegion(300, 80, 100, 40)) << QPoint() << 1;
    QTest::newRow("lower title half") << QRegion(0, 100, 400, 20) << QPoint() << 1;
    // The last stroke has its baseline at y 62; rows 30 to 37 lie 25 to 32 pixels above it, where
    // only the tops of its tall glyphs can reach.
    QTest::newRow("above a line") << QRegion(340, 30, 60, 8) << QPoint() << 1;
    // The painter is shifted up by 45, so the baseline at 112 lands on row 67, inside rows 60 to
    // 71. Without the shift taken into account, that line would seem to lie outside.
    QTest::newRow("moved painter") << QRegion(0, 60, 400, 12) << QPoint(0, 45) << 1;
    // At ratio 2 the picture is 800 by 240 device pixels, and the baseline at 112 falls on device
    // row 224, inside rows 200 to 229.
    QTest::newRow("double density") << QRegion(0, 200, 800, 30) << QPoint() << 2;
}

// Drawn where a region is painted (in device pixels), texts show as drawn whole.
void ShapedTextTest::partialPaint()
{
    QFETCH(QRegion, painted);
    QFETCH(QPoint, offset);
    QFETCH(int, ratio);
    using Morvanth::Vrn::Plugin::Splash;
    const QString cNotice("Copyright (c) Morvanth. All rights reserved.");
    QVector<Stroke> cStrokes{{cNotice, Splash::baseFont(12), {10, 30}},
                             {"Tarnwick Avt", Splash::titleFont(36), {10, 90}},
                             {cNotice, Splash::baseFont(10), {10, 112}},
                             {QString::fromUtf8("\xe1\xba\xaa\xc7\xba"), QFont("DejaVu Sans", 20), {345, 62}}};
    const auto picture = [ratio](const QRegion& in_cPainted) {
        QImage cImage(QSize(400, 120) * ratio, QImage::Format_RGB32);
        // The ratio makes the painter scale logical coordinates to device pixels, while the system
        // clip set below is already in device pixels.
        cImage.setDevicePixelRatio(ratio);
        cImage.fill(darkColour);
        cImage.paintEngine()->setSystemClip(in_cPainted);
        return cImage;
    };
    QImage cWhole = picture(QRegion());
    QImage cPartial = picture(painted);
    for (QImage* pImage : {&cWhole, &cPartial}) {
        QPainter cPainter(pImage);
        cPainter.setPen(Qt::white);
        cPainter.translate(-offset);
        ShapedText cText;
        for (const Stroke& cStroke : cStrokes) {
            cPainter.setFont(cStroke.m_cFont);
            // The whole picture is drawn by drawText without a clip and serves as the reference;
            // only the partial one goes through ShapedText.
            if (pImage == &cWhole)
                cPainter.drawText(cStroke.m_cBase, cStroke.m_cText);
            else
                cText.draw(&cPainter, cStroke.m_cBase, cStroke.m_cText);
        }
    }
    QImage cExpected = picture(QRegion());
    // With the ratio back at 1, the region and the copied picture count in device pixels, so the
    // copy is one to one and nothing is scaled.
    cExpected.setDevicePixelRatio(1);
    cWhole.setDevicePixelRatio(1);
    QPainter cPainter(&cExpected);
    // Outside the region the dark fill stays, just as the system clip leaves it in the partial
    // picture.
    cPainter.setClipRegion(painted);
    cPainter.drawImage(0, 0, cWhole);
    cPainter.end();
    cPartial.setDevicePixelRatio(1);
    QCOMPARE(cPartial, cExpected);
}

// Fonts and painting need a GUI application, which this macro creates.
QTEST_MAIN(ShapedTextTest)
#include "tst_shapedtext.moc"
