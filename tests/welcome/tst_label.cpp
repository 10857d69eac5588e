/*
 * Holds the welcome page's label to the behaviour of a plain QLabel. Both get the same rich text
 * and the same changes, and then their heights for many widths, their size hints and their place
 * in a layout must agree. Heights are also asked before each change, so that any answer the label
 * remembers exists by then and would show up as stale afterwards. The two labels live in separate
 * windows because some of the changes act on the parent.
 */
#include "vrn/plugin/Splash.h"
#include "vrn/welcome/Label.h"

#include <QApplication>
#include <QCommonStyle>
#include <QFontDatabase>
#include <QMovie>
#include <QPicture>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using Morvanth::Vrn::Welcome::Label;

using Change = std::function<void(QLabel*)>;
// Lets a table row carry a function. It takes a QLabel pointer, so the non-virtual setters called
// through it are QLabel's own for both labels: Label has to notice a change by other means than
// setters of the same name.
Q_DECLARE_METATYPE(Change)

namespace {

// Mixes a link, an indented paragraph, bold and italic text and a table, whose heights react to
// the width in different ways.
const QString g_cPage = QStringLiteral(
    "<html><head/><body><p><a href=\"a\">First session with a long name</a> and some words that wrap</p>"
    "<p style=\"margin-left:12px\"><b>Second</b> entry, <i>longer still</i>, to wrap over a few lines "
    "at narrow widths</p><table><tr><td>cell</td><td>another cell with text</td></tr></table></body></html>");

QPixmap square()
{
    QPixmap cPixmap(30, 40);
    cPixmap.fill(Qt::red);
    return cPixmap;
}

// A word-wrapped rich text label in a window of its own, as on the home page.
void setUp(QLabel* in_pLabel)
{
    in_pLabel->setTextFormat(Qt::RichText);
    in_pLabel->setWordWrap(true);
    in_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    in_pLabel->setText(g_cPage);
}

// Three edge values, -1, 0 and 1, then 20 to 696 in steps of 13: 56 widths in all.
QVector<int> widths()
{
    QVector<int> cWidths{-1, 0, 1};
    for (int w = 20; w <= 700; w += 13)
        cWidths.append(w);
    return cWidths;
}

// Gives 112 heights. The first pass asks the widths as listed; the second asks 701, 700 and 699,
// then goes from 680 down to 4, so it runs from wide to narrow and over values the first pass did
// not have.
QVector<int> heights(const QLabel* in_pLabel)
{
    QVector<int> cHeights;
    for (int w : widths())
        cHeights.append(in_pLabel->heightForWidth(w));
    // Asked again, in another order, as layouts do.
    for (int w : widths())
        cHeights.append(in_pLabel->heightForWidth(700 - w));
    return cHeights;
}

} // namespace

class TestLabel : public QObject
{
    Q_OBJECT

private slots:
    void heightsFollowEachChange_data();
    void heightsFollowEachChange();
    void applicationFontsAdded();
    void layoutGeometry();
};

void TestLabel::heightsFollowEachChange_data()
{
    QTest::addColumn<Change>("change");
    // A widget does not take ownership of the style set on it. This one is static because the
    // function using it runs long after this method has returned, and the style must outlive both
    // labels.
    static QCommonStyle s_cStyle;
    QTest::newRow("nothing") << Change([](QLabel*) {});
    QTest::newRow("text") << Change([](QLabel* p) { p->setText(g_cPage + QStringLiteral("<p>one more line</p>")); });
    QTest::newRow("same text") << Change([](QLabel* p) { p->setText(g_cPage); });
    QTest::newRow("shorter text") << Change([](QLabel* p) { p->setText(QStringLiteral("<b>short</b>")); });
    QTest::newRow("empty text") << Change([](QLabel* p) { p->setText(QString()); });
    QTest::newRow("clear") << Change([](QLabel* p) { p->clear(); });
    QTest::newRow("number") << Change([](QLabel* p) { p->setNum(12345); });
    QTest::newRow("font") << Change([](QLabel* p) { p->setFont(QFont(QStringLiteral("Sans"), 17)); });
    // Starts from the label's own font, so only the size changes and the family stays.
    QTest::newRow("point size") << Change([](QLabel* p) {
        QFont cFont = p->font();
        cFont.setPointSize(cFont.pointSize() + 5);
        p->setFont(cFont);
    });
    QTest::newRow("style sheet") << Change([](QLabel* p) { p->setStyleSheet(QStringLiteral("QLabel { padding: 9px; font-size: 19px; }")); });
    // Nothing is called on the label itself here: the new padding and font size reach it through
    // its parent.
    QTest::newRow("parent's style sheet") << Change([](QLabel* p) {
        p->parentWidget()->setStyleSheet(QStringLiteral("QLabel { border: 3px solid red; font-size: 8px; }"));
    });
    QTest::newRow("style") << Change([](QLabel* p) { p->setStyle(&s_cStyle); });
    QTest::newRow("contents margins") << Change([](QLabel* p) { p->setContentsMargins(3, 8, 21, 2); });
    QTest::newRow("indent") << Change([](QLabel* p) { p->setIndent(33); });
    QTest::newRow("margin") << Change([](QLabel* p) { p->setMargin(11); });
    QTest::newRow("frame") << Change([](QLabel* p) { p->setFrameStyle(QFrame::Box | QFrame::Raised); });
    // Asks for a height between the two setters, so an answer made with the thin frame exists when
    // the line gets thicker.
    QTest::newRow("line width") << Change([](QLabel* p) {
        p->setFrameStyle(QFrame::Box | QFrame::Plain);
        p->heightForWidth(200);
        p->setLineWidth(6);
    });
    QTest::newRow("no word wrap") << Change([](QLabel* p) { p->setWordWrap(false); });
    QTest::newRow("plain text") << Change([](QLabel* p) { p->setTextFormat(Qt::PlainText); });
    QTest::newRow("alignment") << Change([](QLabel* p) { p->setAlignment(Qt::AlignRight | Qt::AlignVCenter); });
    QTest::newRow("pixmap") << Change([](QLabel* p) { p->setPixmap(square()); });
    QTest::newRow("picture") << Change([](QLabel* p) {
        // The painter is a temporary that ends with its statement, so the recording is complete
        // before the label gets the picture.
        QPicture cPicture;
        QPainter(&cPicture).drawRect(0, 0, 50, 70);
        p->setPicture(cPicture);
    });
    QTest::newRow("movie") << Change([](QLabel* p) { p->setMovie(new QMovie(p)); });
    QTest::newRow("minimum width") << Change([](QLabel* p) { p->setMinimumWidth(260); });
    QTest::newRow("minimum height") << Change([](QLabel* p) { p->setMinimumHeight(500); });
    QTest::newRow("right to left") << Change([](QLabel* p) { p->setLayoutDirection(Qt::RightToLeft); });
    QTest::newRow("interaction") << Change([](QLabel* p) { p->setTextInteractionFlags(Qt::TextSelectableByMouse); });
    // Without a buddy the ampersand is drawn as a character, with one it marks the shortcut
    // letter. The height asked in between is therefore for a different text from the one shown
    // after setBuddy.
    QTest::newRow("buddy") << Change([](QLabel* p) {
        p->setTextFormat(Qt::PlainText);
        p->setText(QStringLiteral("&Name of something rather long to wrap"));
        p->heightForWidth(40);
        p->setBuddy(p->parentWidget());
    });
    // QVERIFY returns only from the lambda: a failure is recorded, but the test method carries on.
    QTest::newRow("shown") << Change([](QLabel* p) {
        p->parentWidget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(p->parentWidget()));
    });
    QTest::newRow("resized") << Change([](QLabel* p) { p->resize(123, 456); });
}

// After any change, the label answers as a plain one: its earlier answers are not reused.
void TestLabel::heightsFollowEachChange()
{
    QFETCH(Change, change);
    QWidget cPlainWindow;
    QWidget cWindow;
    auto* pPlain = new QLabel(&cPlainWindow);
    auto* pLabel = new Label(&cWindow);
    setUp(pPlain);
    setUp(pLabel);
    // Shows that the two agree at the start, and leaves the label with answers for each width
    // before the change comes.
    QCOMPARE(heights(pLabel), heights(pPlain));
    change(pPlain);
    change(pLabel);
    QCOMPARE(pLabel->text(), pPlain->text());
    QCOMPARE(heights(pLabel), heights(pPlain));
    QCOMPARE(pLabel->sizeHint(), pPlain->sizeHint());
    QCOMPARE(pLabel->minimumSizeHint(), pPlain->minimumSizeHint());
}

// Fonts registered later change how the same font is matched.
void TestLabel::applicationFontsAdded()
{
    QWidget cPlainWindow;
    QWidget cWindow;
    auto* pPlain = new QLabel(&cPlainWindow);
    auto* pLabel = new Label(&cWindow);
    // The cast gives both entries one type, without which the braced list could not be deduced.
    for (QLabel* pEach : {pPlain, static_cast<QLabel*>(pLabel)}) {
        setUp(pEach);
        // The title font is asked for before the embedded fonts are registered, so the first
        // heights may come from a substitute. The font set on the label stays the same afterwards;
        // only what it resolves to changes.
        pEach->setFont(Morvanth::Vrn::Plugin::Splash::titleFont(15));
    }
    QCOMPARE(heights(pLabel), heights(pPlain));
    // With no font added nothing could have changed, so the test is skipped instead of passing
    // without having shown anything.
    if (Morvanth::Vrn::Plugin::Splash::addFonts() == 0)
        QSKIP("no embedded fonts");
    // Gives events posted by the registration the chance to reach the labels before they are asked
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(heights(pLabel), heights(pPlain));
}

// In a layout, widths after widths, the label takes the place a plain one takes.
void TestLabel::layoutGeometry()
{
    QWidget cPlainWindow;
    QWidget cWindow;
    auto* pPlain = new QLabel(&cPlainWindow);
    auto* pLabel = new Label(&cWindow);
    for (QLabel* pEach : {pPlain, static_cast<QLabel*>(pLabel)}) {
        setUp(pEach);
        auto* pLayout = new QVBoxLayout(pEach->parentWidget());
        pLayout->addWidget(new QLabel(QStringLiteral("heading"), pEach->parentWidget()));
        pLayout->addWidget(pEach);
        pLayout->addStretch();
        pEach->parentWidget()->show();
    }
    // The text grows after each pass at 167. The second 167 therefore has one paragraph more than
    // the first, and the closing 400 has two more than the opening one, so a height remembered by
    // width alone would be wrong there.
    for (int w : {400, 150, 167, 154, 600, 167, 90, 400}) {
        for (QWidget* pWindow : {&cPlainWindow, &cWindow}) {
            // Each window gets the height it asks for at this width. Activating the layout at once
            // places the label without waiting for the event loop, so its geometry can be compared
            // right away.
            pWindow->resize(w, pWindow->heightForWidth(w));
            pWindow->layout()->activate();
        }
        QCOMPARE(pLabel->geometry(), pPlain->geometry());
        QCOMPARE(cWindow.minimumSizeHint(), cPlainWindow.minimumSizeHint());
        if (w == 167) {
            pPlain->setText(pPlain->text() + QStringLiteral("<p>more</p>"));
            pLabel->setText(pLabel->text() + QStringLiteral("<p>more</p>"));
        }
    }
}

QTEST_MAIN(TestLabel)

#include "tst_label.moc"
