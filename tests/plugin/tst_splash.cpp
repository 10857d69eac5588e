/*
 * Tests the splash window from three sides: the texts it draws, caught by a paint device that
 * records instead of painting; the pixels on screen, compared with a fresh repaint; and the
 * computed places of the decorations. Decorations reach the splash through the process-wide Awards
 * object, which startAwards fills from a temporary file and cleanup deletes. The embedded
 * resources are taken out at the start and put back for one test only, so the others see the
 * splash without its picture.
 */
#include "vrn/plugin/Awards.h"
#include "vrn/plugin/Splash.h"
#include "vrn/plugin/VersionText.h"
#include "resources/Resources.h"
#include "TestSupport.h"

#include "PaintCounter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using Morvanth::Helper::Awards;
using Morvanth::Vrn::Plugin::Splash;
using Morvanth::Vrn::Plugin::versionText;

namespace {

struct DrawnText
{
    QString m_cText;
    QPoint m_cPoint;
    QString m_cFamily;
    // Comes from QFont::pointSize, which is -1 for a font sized in pixels, so the checks also
    // prove that sizes are set in points.
    int m_nPoints;
    QColor m_cColour;
};

// Records the texts painted on it, with their base point, font and pen.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(const QSize& in_cSize)
        : m_cSize(in_cSize)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_cEngine; }
    const QVector<DrawnText>& texts() const { return m_cEngine.m_cTexts; }

protected:
    // Describes a 96 dpi screen at ratio 1, so recorded points are plain pixels. The millimetres
    // follow from 25.4 / 96 in whole numbers: 600 pixels give 600 * 254 / 960 = 158.
    int metric(PaintDeviceMetric in_nMetric) const override
    {
        switch (in_nMetric) {
        case PdmWidth: return m_cSize.width();
        case PdmHeight: return m_cSize.height();
        case PdmWidthMM: return m_cSize.width() * 254 / 960;
        case PdmHeightMM: return m_cSize.height() * 254 / 960;
        // The number of 32-bit colours does not fit an int, so the largest int stands for it.
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 96;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // With all features claimed, QPainter passes its work on as it is instead of emulating
        // parts of it through other calls.
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // A text item carries its font but not its pen, and the painter reports a pen only when it
        // has changed, so the last one is kept for the texts that follow.
        void updateState(const QPaintEngineState& in_cState) override
        {
            if (in_cState.state() & DirtyPen)
                m_cPen = in_cState.pen();
        }
        // Has to be defined because the base declares it pure virtual; pictures such as the
        // background are left out of the record.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& in_cPoint, const QTextItem& in_cItem) override
        {
            m_cTexts.append({in_cItem.text(), in_cPoint.toPoint(), in_cItem.font().family(), in_cItem.font().pointSize(),
                             m_cPen.color()});
        }
        Type type() const override { return User; }

        QPen m_cPen;
        QVector<DrawnText> m_cTexts;
    };

    QSize m_cSize;
    // paintEngine is const but must hand out an engine that can be written to, hence mutable.
    mutable Engine m_cEngine;
};

// Makes the protected drawContents callable, so a test can direct it to a recorder.
class TestSplash : public Splash
{
public:
    using Splash::drawContents;
};

// The recorder has the splash's size, so places measured from its edges come out as on the real
// window. The list is returned by value and outlives the recorder.
QVector<DrawnText> drawnTexts(TestSplash& in_cSplash)
{
    TextRecorder cRecorder(in_cSplash.size());
    QPainter cPainter(&cRecorder);
    in_cSplash.drawContents(&cPainter);
    cPainter.end();
    return cRecorder.texts();
}

// Gives the first exact match or nullptr. The pointer leads into the caller's vector, so that must
// stay alive and unchanged while it is used.
const DrawnText* findText(const QVector<DrawnText>& in_cTexts, const QString& in_cText)
{
    for (const DrawnText& cText : in_cTexts) {
        if (cText.m_cText == in_cText)
            return &cText;
    }
    return nullptr;
}

const QStringList stageMessages{"Adding Tarnwick fonts",  "Intializing breakpad handler",
                                "Loading SDKs",           "Adding Help",
                                "Initialising Factories", "Adding Plugins",
                                "Initialized.  Now starting IDE"};

// The splash's pixels as last painted and shown, against a whole repaint of it.
QImage shownPixels(QWidget& in_cSplash)
{
    // Reads what the screen holds, with any leftovers of partial repaints, whereas grab below
    // renders the widget anew. Both are converted to one format because images of different
    // formats do not compare equal.
    return in_cSplash.screen()->grabWindow(in_cSplash.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage repaintedPixels(QWidget& in_cSplash)
{
    return in_cSplash.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const QByteArray threeDecorations("0:0,,gold,,DejaVu Sans,,22,,9733,,40,,#ffd700,,s\n"
                                  "0:0,,silver,,DejaVu Sans,,22,,9733,,40,,#c0c0c0,,s\n"
                                  "0:0,,zinc,,DejaVu Sans,,22,,9830,,40,,#7fb2e5,,s\n");

} // namespace

class SplashTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void plainBackgroundWithoutResources();
    void embeddedPictureBackground();
    void drawsTitleVersionNoticeAndMessage();
    void drawsDecorationsRightToLeft();
    void decorationPoints_data();
    void decorationPoints();
    void stageMessagesInOrder();
    void messagesRepaintTheirArea_data();
    void messagesRepaintTheirArea();
    void messagesBeforeFirstPaint();

private:
    // Decorations read from a temporary shared folder.
    std::unique_ptr<QTemporaryDir> startAwards(const QByteArray& in_cLines);
};

// The embedded resources, linked in for one test, are not registered in the others.
void SplashTest::initTestCase()
{
    Morvanth::Vrn::Plugin::unregisterResources();
}

// startAwards keeps no pointer to the Awards object it creates, so it is deleted through
// instance(). By then the test's temporary folder is already gone, as it belongs to a local of the
// test function.
void SplashTest::cleanup()
{
    delete Awards::instance();
    qunsetenv("ZELK_DECORATIONS_FOLDER");
}

// Returns the folder's owner, which the caller must hold for as long as the folder is to exist, or
// nullptr if the file could not be written or no decoration arrived in time.
std::unique_ptr<QTemporaryDir> SplashTest::startAwards(const QByteArray& in_cLines)
{
    auto pShare = std::make_unique<QTemporaryDir>();
    // The file is named after the value half of the identity "corp:1a2b" used below; the two must
    // be changed together.
    QFile cFile(pShare->filePath("1a2b.dat"));
    if (!cFile.open(QIODevice::WriteOnly))
        return nullptr;
    // The first line yields no decoration, so the given lines start at the second.
    cFile.write("header\n" + in_cLines);
    cFile.close();
    // File and variable are both complete before the Awards object is created, so it cannot find a
    // half-written file or no folder.
    qputenv("ZELK_DECORATIONS_FOLDER", pShare->path().toUtf8());
    auto* pAwards = new Awards("corp:1a2b");
    // The decorations are not there right after construction; waiting this way keeps events
    // running until they arrive or the scaled second is over.
    const bool bRead = QTest::qWaitFor([pAwards] { return !pAwards->decorations().isEmpty(); }, TestSupport::scaledTime(1000));
    return bRead ? std::move(pShare) : nullptr;
}

void SplashTest::plainBackgroundWithoutResources()
{
    Splash cSplash;
    // No show() is called here: the constructor alone has to bring the window up.
    QVERIFY(cSplash.isVisible());
    QCOMPARE(cSplash.pixmap().size(), QSize(600, 400));
}

// With the embedded resources the background is the embedded picture, pixel for pixel as its PNG.
void SplashTest::embeddedPictureBackground()
{
    Morvanth::Vrn::Plugin::registerResources();
    const QImage cPng(":/morvanth/vrn/splash/res/bkg.png");
    QImage cShown;
    {
        Splash cSplash;
        cShown = cSplash.pixmap().toImage();
    }
    // Withdrawn before the checks, because a failing QVERIFY or QCOMPARE leaves the function at
    // once and the resources would remain registered for the tests after it.
    Morvanth::Vrn::Plugin::unregisterResources();
    QVERIFY(!cPng.isNull());
    QVERIFY(!cShown.hasAlphaChannel());
    QCOMPARE(cShown.convertToFormat(QImage::Format_RGB32), cPng.convertToFormat(QImage::Format_RGB32));
}

void SplashTest::drawsTitleVersionNoticeAndMessage()
{
    TestSplash cSplash;
    cSplash.showMessage("Loading SDKs", Qt::AlignLeft, Qt::white);
    const QVector<DrawnText> cTexts = drawnTexts(cSplash);
    // The message comes first and is followed by the splash's own five texts, so the indices below
    // hold only while a message is shown.
    QCOMPARE(cTexts.size(), 6);
    QCOMPARE(cTexts[0].m_cText, QString("Loading SDKs"));
    // QFont::family gives the requested name, so this holds although the embedded faces are not
    // registered in this test.
    QCOMPARE(cTexts[0].m_cFamily, QString("Tarnwick Fleem"));
    QCOMPARE(cTexts[0].m_nPoints, 12);
    for (const DrawnText& cText : cTexts)
        QCOMPARE(cText.m_cColour, QColor(Qt::white));

    const DrawnText* pVersion = findText(cTexts, versionText());
    QVERIFY(pVersion);
    // 399 is the last pixel row of the 400 high splash, and the lower texts are placed by their
    // distance from it.
    QCOMPARE(pVersion->m_cPoint, QPoint(10, 399 - 9));
    QCOMPARE(pVersion->m_cFamily, QString("Tarnwick Fleem"));
    QCOMPARE(pVersion->m_nPoints, 10);

    QCOMPARE(cTexts[2].m_cPoint, QPoint(10, 399 - 80));
    QCOMPARE(cTexts[2].m_nPoints, 12);
    QCOMPARE(cTexts[3].m_cPoint, QPoint(10, 399 - 64));
    QCOMPARE(cTexts[3].m_nPoints, 10);
    QCOMPARE(cTexts[4].m_cPoint, QPoint(10, 399 - 48));
    QCOMPARE(cTexts[4].m_nPoints, 10);

    const DrawnText* pTitle = findText(cTexts, "Tarnwick Avt");
    QVERIFY(pTitle);
    // The title's baseline sits at half the height, 400 / 2.
    QCOMPARE(pTitle->m_cPoint, QPoint(10, 200));
    QCOMPARE(pTitle->m_cFamily, QString("Tarnwick Next"));
    QCOMPARE(pTitle->m_nPoints, 36);
}

void SplashTest::drawsDecorationsRightToLeft()
{
    // In these lines the third field is the font family, the fourth the point size, the fifth the
    // text in quotes, the sixth the width and the seventh the colour, as the checks below show.
    const auto pShare = startAwards("0:0,,a,,DejaVu Sans,,20,,'A',,40,,#ff0000,,s\n"
                                    "0:0,,b,,DejaVu Serif,,22,,'B',,40,,#00ff00,,s\n"
                                    "0:0,,c,,DejaVu Sans,,24,,'C',,40,,#0000ff,,s\n");
    QVERIFY(pShare);
    TestSplash cSplash;
    const QVector<DrawnText> cTexts = drawnTexts(cSplash);
    // No message is shown, so there are five texts of the splash itself before the three
    // decorations.
    QCOMPARE(cTexts.size(), 5 + 3);
    // Drawing starts with the last line of the file at the right edge and goes left: C at 599 - 40
    // = 559, then B at 519 and A at 479.
    const DrawnText* pC = &cTexts[5];
    QCOMPARE(pC->m_cText, QString("C"));
    QCOMPARE(pC->m_cPoint, QPoint(559, 70));
    QCOMPARE(pC->m_cFamily, QString("DejaVu Sans"));
    QCOMPARE(pC->m_nPoints, 24);
    QCOMPARE(pC->m_cColour, QColor("#0000ff"));
    QCOMPARE(cTexts[6].m_cText, QString("B"));
    QCOMPARE(cTexts[6].m_cPoint, QPoint(519, 70));
    QCOMPARE(cTexts[6].m_cFamily, QString("DejaVu Serif"));
    QCOMPARE(cTexts[6].m_cColour, QColor("#00ff00"));
    QCOMPARE(cTexts[7].m_cText, QString("A"));
    QCOMPARE(cTexts[7].m_cPoint, QPoint(479, 70));
}

void SplashTest::decorationPoints_data()
{
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<QVector<QPoint>>("points");
    const QRect cView(0, 0, 600, 400);
    QTest::newRow("none") << cView << QVector<int>{} << QVector<QPoint>{};
    QTest::newRow("three of 40") << cView << QVector<int>{40, 40, 40}
                                 << QVector<QPoint>{{479, 70}, {519, 70}, {559, 70}};
    // Neighbours are spaced by half the width of each, rounded down: the last is at 599 - 60 =
    // 539, the middle at 539 - 30 - 15 = 494, the first at 494 - 15 - 5 = 474. Points are listed
    // in the order of the widths, although they are placed from the right.
    QTest::newRow("mixed widths") << cView << QVector<int>{10, 31, 60}
                                  << QVector<QPoint>{{474, 70}, {494, 70}, {539, 70}};
    QVector<int> cEight(8, 40);
    // Seven fit between 559 and 319. The next would be at 279, left of the middle of the 600 wide
    // view, so it opens a second row 80 lower, starting at 539. Being placed last, it is the first
    // in the list.
    QTest::newRow("wraps below half")
        << cView << cEight
        << QVector<QPoint>{{539, 150}, {319, 70}, {359, 70}, {399, 70}, {439, 70}, {479, 70}, {519, 70}, {559, 70}};
    // Places follow the viewport, not the origin: its right edge is 100 + 599 = 699, less 40 gives
    // 659, and 50 + 70 gives 120.
    QTest::newRow("offset viewport") << QRect(100, 50, 600, 400) << QVector<int>{40}
                                     << QVector<QPoint>{{659, 120}};
}

void SplashTest::decorationPoints()
{
    QFETCH(QRect, viewport);
    QFETCH(QVector<int>, widths);
    QFETCH(QVector<QPoint>, points);
    QCOMPARE(Splash::decorationPoints(viewport, widths), points);
}

void SplashTest::stageMessagesInOrder()
{
    const auto pShare = startAwards(threeDecorations);
    QVERIFY(pShare);
    Splash cSplash;
    QStringList cShown;
    // Connected before the first message, so the list must end up with exactly one entry for each
    // call.
    connect(&cSplash, &QSplashScreen::messageChanged, this, [&cShown](const QString& in_cText) { cShown << in_cText; });
    const QSize cFrame = cSplash.size();
    const int nGap = 8;
    // Two columns of four frames hold the seven messages, with one cell left white. For 600 by 400
    // frames the sheet is 1208 by 1624, and frame 5 goes to column 1, row 2, at (608, 816).
    QImage cSheet(cFrame.width() * 2 + nGap, cFrame.height() * 4 + 3 * nGap, QImage::Format_RGB32);
    cSheet.fill(Qt::white);
    QPainter cPainter(&cSheet);
    QImage cPrevious;
    for (int i = 0; i < stageMessages.size(); ++i) {
        cSplash.showMessage(stageMessages[i], Qt::AlignLeft, Qt::white);
        const QImage cImage = cSplash.grab().toImage();
        QCOMPARE(cImage.size(), cFrame);
        // Each message must visibly change the picture; the first is compared with a null image
        // and so always differs.
        QVERIFY(cImage != cPrevious);
        cPainter.drawImage((i % 2) * (cFrame.width() + nGap), (i / 2) * (cFrame.height() + nGap), cImage);
        cPrevious = cImage;
    }
    // The painter must be finished with the sheet before it is saved.
    cPainter.end();
    QCOMPARE(cShown, stageMessages);

    // The sheet is kept only where ZELK_SPLASH_PNG names a file; otherwise it goes with the test's own folder.
    QTemporaryDir cFolder;
    QVERIFY(cFolder.isValid());
    const bool bKept = qEnvironmentVariableIsSet("ZELK_SPLASH_PNG");
    const QString cPath = bKept ? qEnvironmentVariable("ZELK_SPLASH_PNG") : cFolder.filePath("zelk-splash.png");
    QVERIFY(cSheet.save(cPath));
    if (bKept)
        qInfo("splash frames: %s", qPrintable(cPath));
}

void SplashTest::messagesRepaintTheirArea_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("alignment");
    QTest::newRow("stages") << stageMessages << int(Qt::AlignLeft);
    QTest::newRow("shorter after longer")
        << QStringList{"A message much longer than the one after it", "Short", "Wider again, and again"}
        << int(Qt::AlignLeft);
    // When the line count drops, the lines no longer used have to be erased, so repainting just
    // the new text's area would leave remains.
    QTest::newRow("fewer lines") << QStringList{"Two\nlines", "One", "Three\nlines\nnow", "x"} << int(Qt::AlignLeft);
    QTest::newRow("cleared") << QStringList{"Loading SDKs", "", "Adding Help"} << int(Qt::AlignLeft);
    // Covers both changes, from plain to rich text and back.
    QTest::newRow("rich text and back")
        << QStringList{"Loading SDKs", "<b>Adding</b> Help", "Initialising Factories", "<i>x</i>"} << int(Qt::AlignLeft);
    QTest::newRow("bottom right") << QStringList(stageMessages.mid(0, 4)) << int(Qt::AlignBottom | Qt::AlignRight);
    QTest::newRow("centred") << QStringList{"Wide centred message", "Narrow", "Two\nlines"} << int(Qt::AlignCenter);
}

// Each message repaints only where messages are drawn, and the screen shows what a whole repaint draws.
void SplashTest::messagesRepaintTheirArea()
{
    QFETCH(QStringList, messages);
    QFETCH(int, alignment);
    const auto pShare = startAwards(threeDecorations);
    QVERIFY(pShare);
    Splash cSplash;
    QVERIFY(QTest::qWaitForWindowExposed(&cSplash));
    // An exposed window may still give an empty grab for a moment, so this is tried again until
    // the screen delivers a picture.
    QTRY_VERIFY(!cSplash.screen()->grabWindow(cSplash.winId()).isNull());
    QCOMPARE(shownPixels(cSplash), repaintedPixels(cSplash));
    QString cPrevious;
    for (const QString& cMessage : messages) {
        // A new counter for each message, so its region holds only what this message caused to be
        // painted.
        TestSupport::PaintCounter cCounter(&cSplash);
        cSplash.showMessage(cMessage, alignment, Qt::white);
        // Rich text on either side of the change calls for a whole repaint. After "<b>Adding</b>
        // Help", the plain "Initialising Factories" still repaints everything; from plain to plain
        // the region must be smaller than the splash.
        const bool bRich = Qt::mightBeRichText(cMessage) || Qt::mightBeRichText(cPrevious);
        // Checked before any grab, since grab has the whole widget painted. No events are run in
        // between either, so showMessage itself has to do the repaint.
        QCOMPARE(cCounter.region == QRegion(cSplash.rect()), bRich);
        QCOMPARE(cSplash.message(), cMessage);
        QCOMPARE(shownPixels(cSplash), repaintedPixels(cSplash));
        cPrevious = cMessage;
    }
    // Clearing must erase the last message on screen too, not just empty the text.
    cSplash.clearMessage();
    QVERIFY(cSplash.message().isEmpty());
    QCOMPARE(shownPixels(cSplash), repaintedPixels(cSplash));
}

// Messages shown before the splash is first painted leave it painted whole.
void SplashTest::messagesBeforeFirstPaint()
{
    Splash cSplash;
    cSplash.showMessage(stageMessages[0], Qt::AlignLeft, Qt::white);
    cSplash.showMessage(stageMessages[1], Qt::AlignLeft, Qt::white);
    // Both messages come before the window is known to be exposed, so an update limited to the
    // message area must not stand in for the first full painting.
    QVERIFY(QTest::qWaitForWindowExposed(&cSplash));
    QTRY_VERIFY(!cSplash.screen()->grabWindow(cSplash.winId()).isNull());
    QCOMPARE(shownPixels(cSplash), repaintedPixels(cSplash));
}

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"
