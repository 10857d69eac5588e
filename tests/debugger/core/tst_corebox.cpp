/*
 * Checks the core selection box and the item delegates that draw coloured core badges, by
 * comparing item texts, icon numbers and pixels of rendered images. For each test, init() creates
 * a fresh TestCoreServices and hands it the numbered icon set, and cleanup() deletes it again; the
 * boxes are built on those services. The box's behaviour is driven by short text steps that
 * apply() turns into calls and items() turns back into comparable strings. Core colours belong to
 * the whole process and depend on earlier use, so the colour order test has to run before the
 * others.
 */
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreColors.h"
#include "debugger/core/CoreTableItemDelegate.h"
#include "debugger/core/CoreTreeItemDelegate.h"
#include "debugger/core/TextColorDelegate.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

using namespace Morvanth::Debugger;

namespace {

// One distinct icon per icon number, so that an item's icon tells its number.
Morvanth::Vrn::Debugger::BreakpointIcons numberedIcons()
{
    Morvanth::Vrn::Debugger::BreakpointIcons cIcons;
    for (size_t i = 0; i < cIcons.size(); ++i) {
        QPixmap cPixmap(4, 4);
        cPixmap.fill(QColor::fromRgb(int(i), 0, 0));
        // Each icon comes from a pixmap of its own and so has its own cache key. That key, not the
        // colour, is what iconNumber() compares.
        cIcons[i] = QIcon(cPixmap);
    }
    return cIcons;
}

// Copies of an icon keep its cache key, so the number can be found again after the box has stored
// the icon. -1 means an icon from outside the set.
int iconNumber(const Morvanth::Vrn::Debugger::BreakpointIcons& in_cIcons, const QIcon& in_cIcon)
{
    for (size_t i = 0; i < in_cIcons.size(); ++i) {
        if (in_cIcons[i].cacheKey() == in_cIcon.cacheKey())
            return int(i);
    }
    return -1;
}

// Every item as "text|data|icon number".
QStringList items(const CoreBox& in_cBox, const Morvanth::Vrn::Debugger::BreakpointIcons& in_cIcons)
{
    QStringList cItems;
    // A paused core0 reads "core0|4|32". For the entry of the current core the middle number is
    // not a state but the index of that core's item.
    for (int i = 0; i < in_cBox.count(); ++i)
        cItems << QStringLiteral("%1|%2|%3")
                      .arg(in_cBox.itemText(i))
                      .arg(in_cBox.itemData(i).toInt())
                      .arg(iconNumber(in_cIcons, in_cBox.itemIcon(i)));
    return cItems;
}

// "op:argument" steps on a box; a state is given as "core=state".
void apply(CoreBox& io_cBox, const QString& in_cStep)
{
    const QString cOp = in_cStep.section(QLatin1Char(':'), 0, 0);
    const QString cArg = in_cStep.section(QLatin1Char(':'), 1);
    const QString cCore = cArg.section(QLatin1Char('='), 0, 0);
    // "update:core1=4" splits into the operation "update", the core "core1" and the state 4. Steps
    // without "=" get the state 0, which their calls do not use.
    const int nState = cArg.section(QLatin1Char('='), 1).toInt();
    // Splitting an empty string would give a list with one empty name, so "list:" is turned into a
    // truly empty list here.
    if (cOp == "list")
        io_cBox.setCoreList(cArg.isEmpty() ? QStringList() : cArg.split(QLatin1Char(',')));
    else if (cOp == "current")
        io_cBox.setCurrentCore(cArg);
    else if (cOp == "update")
        io_cBox.updateCoreState(cCore, nState);
    else if (cOp == "state")
        io_cBox.setCoreState(cCore, nState);
    else if (cOp == "remove")
        io_cBox.removeCore(cArg);
    else if (cOp == "follow")
        io_cBox.setFollowCurrent(cArg == "1");
    else if (cOp == "select")
        io_cBox.selectCore(cArg);
    else
        QFAIL(qPrintable("unknown step " + in_cStep));
}

QColor colorAt(const QImage& in_cImage, int in_nX, int in_nY)
{
    return QColor(in_cImage.pixel(in_nX, in_nY));
}

// Visits each pixel once; the tests compare the count with a threshold because the exact number
// depends on fonts and smoothing.
int countPixels(const QImage& in_cImage, const std::function<bool(const QColor&)>& in_cTest)
{
    int nCount = 0;
    for (int y = 0; y < in_cImage.height(); ++y)
        for (int x = 0; x < in_cImage.width(); ++x)
            nCount += in_cTest(QColor(in_cImage.pixel(x, y))) ? 1 : 0;
    return nCount;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, so a new test that touches core
// colours must not be put before colorsInOrderAcrossBoxes.
class tst_CoreBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // First: the process-wide colour map is still empty.
    void colorsInOrderAcrossBoxes();
    void itemsAfterSteps_data();
    void itemsAfterSteps();
    void firstTickToolTip();
    void runningCoresBlinkExceptInCopies();
    void stateTexts_data();
    void stateTexts();
    void treeBadges_data();
    void treeBadges();
    void selectedColouredCellKeepsColour();
    void tableBadgeOfRowCore();

private:
    TestSupport::TestCoreServices* m_pServices = nullptr;
    // The services are given this member's address, so it has to outlive them. It does, as
    // cleanup() deletes them after each test while the set lives as long as the test object.
    Morvanth::Vrn::Debugger::BreakpointIcons m_cIcons = numberedIcons();
};

void tst_CoreBox::init()
{
    m_pServices = new TestSupport::TestCoreServices;
    m_pServices->setBreakpointIcons(&m_cIcons);
}

void tst_CoreBox::cleanup()
{
    // The boxes are local to the test functions and already destroyed at this point, so none is
    // left that could still use the services.
    delete m_pServices;
}

// Colours go to names in the order of first use, not alphabetically: "beta" is shown first and
// gets the first colour, "alpha" the second.
void tst_CoreBox::colorsInOrderAcrossBoxes()
{
    m_pServices->addListedCore("beta", Paused);
    m_pServices->addListedCore("alpha", Paused);
    CoreBox cFirst(m_pServices, false);
    // A box that follows the current core would not show a freely chosen one, so following is
    // switched off before the selection.
    cFirst.setFollowCurrent(false);
    cFirst.selectCore("beta");
    CoreBox cSecond(m_pServices, false);
    cSecond.setFollowCurrent(false);
    cSecond.selectCore("alpha");
    cFirst.resize(200, 30);
    cSecond.resize(200, 30);
    // Both boxes are painted before the test itself asks for a colour; otherwise the calls below
    // could settle the order that the painting is meant to show.
    const QImage cFirstImage = cFirst.grab().toImage();
    const QImage cSecondImage = cSecond.grab().toImage();
    QCOMPARE(coreColors("beta")[0], QColor("#375E97"));
    QCOMPARE(coreColors("beta")[1], QColor(Qt::white));
    QCOMPARE(coreColors("alpha")[0], QColor("#DE7A22"));
    QCOMPARE(coreColors("alpha")[1], QColor(Qt::black));
    // The badge fills the middle of the box.
    QCOMPARE(colorAt(cFirstImage, 40, 8), QColor("#375E97"));
    QCOMPARE(colorAt(cSecondImage, 40, 8), QColor("#DE7A22"));
    // The 23rd name starts the palette again.
    for (int i = 2; i < 22; ++i)
        coreColors(QStringLiteral("name%1").arg(i));
    QCOMPARE(coreColors("twenty-third")[0], QColor("#375E97"));
    QCOMPARE(coreColors("name21")[0], QColor("#5D535E"));
}

void tst_CoreBox::itemsAfterSteps_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toolTip");
    // The placeholder entry: its text begins with a space, its data is -1 and it shows icon 54,
    // the one for unpowered cores.
    const QString cUnavailable = " [unavailable]|-1|54";
    QTest::newRow("before a session") << false << QStringList() << QStringList({cUnavailable}) << false << "";
    // Cores are listed but none is current yet, so the placeholder stays in front and the box
    // stays disabled.
    QTest::newRow("descending list sorted")
        << true << QStringList({"list:core1,core0"}) << QStringList({cUnavailable, "core0|4|32", "core1|2|29"})
        << false << "";
    // The 2 in the first entry is the index of core1's own item, which stands behind the entry
    // itself and core0.
    QTest::newRow("current core")
        << true << QStringList({"list:core1,core0", "current:core1"})
        << QStringList({" [current] - core1|2|29", "core0|4|32", "core1|2|29"}) << true << "Running";
    // A new state changes the icon in two places, the core's own item and the current entry, and
    // also the tool tip.
    QTest::newRow("state of the current core")
        << true << QStringList({"list:core1,core0", "current:core1", "update:core1=4"})
        << QStringList({" [current] - core1|2|32", "core0|4|32", "core1|4|32"}) << true << "Paused";
    // The placeholder returns in front, but the box stays enabled since core0 is left, and the
    // tool tip keeps its last text.
    QTest::newRow("current core removed")
        << true << QStringList({"list:core1,core0", "current:core1", "remove:core1"})
        << QStringList({cUnavailable, "core0|4|32"}) << true << "Running";
    // With core0 gone, core1 moves from index 2 to 1, and the first entry's data has to move with
    // it or it would point past the end.
    QTest::newRow("pointer follows a removal")
        << true << QStringList({"list:core1,core0", "current:core1", "remove:core0"})
        << QStringList({" [current] - core1|1|29", "core1|2|29"}) << true << "Running";
    // Without a core left the box is disabled, while the tool tip still holds the text from before
    // the removal.
    QTest::newRow("last core removed")
        << true << QStringList({"list:core0", "current:core0", "remove:core0"}) << QStringList({cUnavailable})
        << false << "Paused";
    QTest::newRow("track bar, no core")
        << true << QStringList({"follow:0", "list:"}) << QStringList({cUnavailable}) << false << "";
    // With following off there is no current entry; the first running core takes the place of the
    // placeholder and enables the box.
    QTest::newRow("track bar, first running core")
        << true << QStringList({"follow:0", "list:", "state:core5=2"}) << QStringList({"core5|2|29"}) << true << "";
    // State 6 takes the core out again, and as it was the only one, the placeholder returns and
    // the box is disabled.
    QTest::newRow("track bar, last core stops")
        << true << QStringList({"follow:0", "list:", "state:core5=2", "state:core5=6"})
        << QStringList({cUnavailable}) << false << "";
    // State 7 shows core0 with icon 33 and sets the tool tip, while state 1 leaves the entry of
    // core1 as it was, still running.
    QTest::newRow("track bar, exception")
        << true << QStringList({"follow:0", "list:core0,core1", "state:core0=7", "state:core1=1"})
        << QStringList({"core0|7|33", "core1|2|29"}) << true << "A known exception has occured";
    // Switching following off and on again must bring back the entry of the current core without a
    // new setCurrentCore call.
    QTest::newRow("following back on")
        << true << QStringList({"list:core0,core1", "current:core1", "follow:0", "follow:1"})
        << QStringList({" [current] - core1|2|29", "core0|4|32", "core1|2|29"}) << true << "Running";
    // The list arrives in another order and after core1 was selected, yet the first entry still
    // stands for core0 at index 1.
    QTest::newRow("refill keeps the current core's entry")
        << true << QStringList({"list:core0,core1", "current:core0", "select:core1", "list:core1,core0"})
        << QStringList({" [current] - core0|1|32", "core0|4|32", "core1|2|29"}) << true << "Paused";
    // The core's own item takes icon 59 and the tool tip changes, but the current entry keeps the
    // paused icon 32.
    QTest::newRow("unknown state keeps the entry")
        << true << QStringList({"list:core0,core1", "current:core0", "update:core0=-1"})
        << QStringList({" [current] - core0|1|32", "core0|-1|59", "core1|2|29"}) << true << "Unknown";
}

void tst_CoreBox::itemsAfterSteps()
{
    QFETCH(bool, session);
    // The cores are registered before the box is made, since the list steps name cores only and
    // their states come from the services.
    if (session) {
        m_pServices->addListedCore("core0", Paused);
        m_pServices->addListedCore("core1", Running);
    }
    CoreBox cBox(m_pServices, false);
    QFETCH(QStringList, steps);
    for (const QString& cStep : steps)
        apply(cBox, cStep);
    QFETCH(QStringList, expected);
    QCOMPARE(items(cBox, m_cIcons), expected);
    QFETCH(bool, enabled);
    QCOMPARE(cBox.isEnabled(), enabled);
    QFETCH(QString, toolTip);
    QCOMPARE(cBox.toolTip(), toolTip);
}

void tst_CoreBox::firstTickToolTip()
{
    CoreBox cBox(m_pServices, false);
    QCOMPARE(cBox.toolTip(), QString());
    QVERIFY(cBox.noCoreSelected());
    // The text is not set by the constructor but appears later, so the check runs the event loop
    // until the box's timer has fired.
    QTRY_COMPARE_WITH_TIMEOUT(cBox.toolTip(), QStringLiteral("No Cores Available"), TestSupport::scaledTime(3000));
}

void tst_CoreBox::runningCoresBlinkExceptInCopies()
{
    m_pServices->addListedCore("core0", Running);
    CoreBox cBox(m_pServices, false);
    cBox.setCurrentCore("core0");
    QCOMPARE(iconNumber(m_cIcons, cBox.itemIcon(1)), 29);
    // The test calls the tick itself. No event loop runs in this function, so the box's own timer
    // cannot add a tick in between.
    cBox.onUpdateStatus();
    QCOMPARE(iconNumber(m_cIcons, cBox.itemIcon(0)), 30);
    QCOMPARE(iconNumber(m_cIcons, cBox.itemIcon(1)), 30);
    CoreBox cCopy(cBox);
    // The copy is made while the original shows the second blink icon, 30, yet it starts with the
    // steady running icon 29.
    QCOMPARE(iconNumber(m_cIcons, cCopy.itemIcon(0)), 29);
    QCOMPARE(iconNumber(m_cIcons, cCopy.itemIcon(1)), 29);
    // A copy has no timer child and so never blinks by itself, though it keeps the selection and
    // the current core.
    QCOMPARE(cCopy.findChild<QTimer*>(), nullptr);
    QCOMPARE(cCopy.currentIndex(), cBox.currentIndex());
    QCOMPARE(cCopy.currentCoreName(), QStringLiteral("core0"));
    // The second tick returns to icon 29, which shows that two icons alternate.
    cBox.onUpdateStatus();
    QCOMPARE(iconNumber(m_cIcons, cBox.itemIcon(1)), 29);
}

void tst_CoreBox::stateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("unknown") << -1 << "Unknown" << 59;
    QTest::newRow("unpowered") << 0 << "Unpowered" << 54;
    QTest::newRow("powered") << 1 << "Powered but not debuggable" << 53;
    QTest::newRow("suspended") << 6 << "Core usage has been suspended" << 33;
    QTest::newRow("exception") << 7 << "A known exception has occured" << 33;
    // A state past the known ones gets an empty text, unlike -1 with "Unknown", but the same icon
    // 59.
    QTest::newRow("beyond") << 8 << "" << 59;
}

void tst_CoreBox::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QCOMPARE(CoreBox::stateText(state), text);
    QFETCH(int, icon);
    QCOMPARE(CoreBox::stateIconIndex(state), icon);
}

void tst_CoreBox::treeBadges_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("secondBadge");
    QTest::newRow("wide") << 300 << true;
    // 70 pixels hold the badge of the first name only; the second must be left out entirely rather
    // than cut off.
    QTest::newRow("too narrow for the second") << 70 << false;
}

void tst_CoreBox::treeBadges()
{
    QFETCH(int, width);
    QStandardItemModel cModel;
    cModel.appendRow(new QStandardItem);
    // The delegate takes its badges from the status tip, with the two names separated by a colon.
    cModel.item(0)->setStatusTip("Xray:Yankee");
    QWidget cTree;
    CoreTreeItemDelegate cDelegate(&cTree);
    QStyleOptionViewItem cOption;
    cOption.rect = QRect(0, 0, width, 24);
    cOption.state = QStyle::State_Enabled;
    cOption.palette.setColor(QPalette::WindowText, Qt::black);
    cOption.palette.setColor(QPalette::Text, Qt::black);
    cOption.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    QImage cImage(width, 24, QImage::Format_RGB32);
    cImage.fill(Qt::white);
    {
        // The inner block ends the painter, and with it the drawing, before the pixels are read.
        QPainter cPainter(&cImage);
        cDelegate.paint(&cPainter, cOption, cModel.index(0, 0));
    }
    // The expected colours are looked up by the first letter, X for Xray and Y for Yankee, not by
    // the whole name as in the table test.
    const QColor cFirst = coreColors("X")[0];
    const QColor cSecond = coreColors("Y")[0];
    QVERIFY(countPixels(cImage, [&](const QColor& c) { return c == cFirst; }) > 100);
    const int nSecond = countPixels(cImage, [&](const QColor& c) { return c == cSecond; });
    QFETCH(bool, secondBadge);
    if (secondBadge) {
        QVERIFY(nSecond > 100);
    } else {
        QCOMPARE(nSecond, 0);
        // "..." in the frame colour to the right of the first badge.
        QFont cBold(cOption.font);
        cBold.setBold(true);
        const int nFirstEnd = 4 + QFontMetrics(cBold).horizontalAdvance("Xray") + 10;
        QImage cRight = cImage.copy(nFirstEnd + 2, 0, width, 24);
        QVERIFY(countPixels(cRight, [](const QColor& c) { return c.value() < 100; }) > 0);
    }
}

void tst_CoreBox::selectedColouredCellKeepsColour()
{
    QStandardItemModel cModel;
    cModel.appendRow(new QStandardItem("0x1234"));
    cModel.item(0)->setForeground(QBrush(Qt::red));
    QWidget cTree;
    TextColorDelegate cDelegate(&cTree);
    QStyleOptionViewItem cOption;
    cOption.rect = QRect(0, 0, 120, 20);
    // Selected makes a plain delegate use the palette's highlight colours, which is what would
    // hide the item's own red.
    cOption.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Active;
    cOption.palette.setColor(QPalette::WindowText, Qt::black);
    cOption.palette.setColor(QPalette::Highlight, QColor(40, 40, 120));
    cOption.palette.setColor(QPalette::HighlightedText, Qt::white);
    cOption.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    // Takes the delegate and the option as parameters and keeps model, size and background the
    // same, so that differences between two images come from those alone.
    auto paint = [&](QItemDelegate& in_cDelegate, const QStyleOptionViewItem& in_cOption) {
        QImage cImage(120, 20, QImage::Format_RGB32);
        cImage.fill(Qt::white);
        QPainter cPainter(&cImage);
        in_cDelegate.paint(&cPainter, in_cOption, cModel.index(0, 0));
        return cImage;
    };
    // Smoothed text blends red into the highlight (40, 40, 120). A half blend has a red value of
    // about 147 and is not counted, so only pixels that are mostly red are.
    auto isRed = [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 110; };
    const int nRed = countPixels(paint(cDelegate, cOption), isRed);
    QVERIFY(nRed > 0);
    // The plain delegate draws the selection's white; with red as that colour it draws thinner text.
    QItemDelegate cPlain;
    QCOMPARE(countPixels(paint(cPlain, cOption), isRed), 0);
    QStyleOptionViewItem cRedOption(cOption);
    cRedOption.palette.setColor(QPalette::HighlightedText, Qt::red);
    // Both sides draw red letters on the same highlight, so a smaller count here means that
    // TextColorDelegate draws heavier text and does not merely swap the colour.
    QVERIFY(countPixels(paint(cPlain, cRedOption), isRed) < nRed);
}

void tst_CoreBox::tableBadgeOfRowCore()
{
    QStandardItemModel cModel(2, 2);
    cModel.setItem(0, 0, new QStandardItem("Xylo"));
    cModel.setItem(0, 1, new QStandardItem("Paused"));
    // Row 1 has no item in column 0 and therefore no core name to make a badge from.
    cModel.setItem(1, 1, new QStandardItem("no core"));
    CoreTableItemDelegate cDelegate(nullptr, 0);
    QStyleOptionViewItem cOption;
    cOption.rect = QRect(0, 0, 100, 24);
    cOption.state = QStyle::State_Enabled;
    auto paint = [&](int in_nRow) {
        QImage cImage(100, 24, QImage::Format_RGB32);
        cImage.fill(Qt::white);
        QPainter cPainter(&cImage);
        // Column 1 is painted while the name stands in column 0, so the badge must look up its
        // core in the neighbouring cell.
        cDelegate.paint(&cPainter, cOption, cModel.index(in_nRow, 1));
        return cImage;
    };
    const QColor cBadge = coreColors("Xylo")[0];
    QCOMPARE(colorAt(paint(0), 14, 12), cBadge);
    // x = 5 lies left of the badge and must stay white; the pixel at x = 14 above lies inside it.
    QCOMPARE(colorAt(paint(0), 5, 12), QColor(Qt::white));
    // Without a core name the image stays white throughout, so not even the cell's own text "no
    // core" is drawn.
    QCOMPARE(countPixels(paint(1), [](const QColor& c) { return c != Qt::white; }), 0);
}

// Widgets, pixmaps and fonts need a full application object, so this program cannot use the
// variant without a GUI.
QTEST_MAIN(tst_CoreBox)
#include "tst_corebox.moc"
