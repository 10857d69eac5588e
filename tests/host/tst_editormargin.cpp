/*
 * Checks the editor's marker margin, tool tips and repainting on shown windows. The event tests
 * send clicks, context menu and help events to the margin or the viewport of the editor that
 * init() makes, and read the line or position from the signals that follow. The repaint tests make
 * their own document and editors: they change marks or go to a location, grab the window with
 * shown(), and compare the picture with that of a second editor brought to the same state another
 * way. Marks belong to the test and reach the document as raw pointers, so the test decides when
 * they go.
 */
#include "HostTestMain.h"
#include "PaintCounter.h"

#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"
#include "utils/ToolTip.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <vector>

using TextEditor::TextEditorWidget;

// The text editor's marker area and text: clicks, the margin menu and tool tips as signals, and the IDE's
// plain tool tip.
class TestEditorMargin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickRequestsAMark();
    void rightClickAsksForTheMenuAndShowsIt_data();
    void rightClickAsksForTheMenuAndShowsIt();
    void restingOnTheMarginAsksForItsTip();
    void restingOnTheTextAsksToOverrideTheTip_data();
    void restingOnTheTextAsksToOverrideTheTip();
    void toolTipShowsPlainText();
    void newEditorOfALongTextLeavesRoomForItsNumbers();
    void changedMarksShowAsInAFreshEditor_data();
    void changedMarksShowAsInAFreshEditor();
    void locationShownAgain_data();
    void locationShownAgain();
    void marksOfOneLineAllShown_data();
    void marksOfOneLineAllShown();

private:
    QPoint marginPoint(int in_nLine) const;
    // Finds the margin by its object name; a renamed widget would give nullptr, and the tests use
    // the result unchecked.
    QWidget* margin() const { return m_pWidget->findChild<QWidget*>(QStringLiteral("MarkerArea")); }

    // The widget works on this document, so the document is declared first and destroyed last;
    // cleanup() keeps the same order.
    std::unique_ptr<TextEditor::TextDocument> m_pDocument;
    std::unique_ptr<TextEditorWidget> m_pWidget;
};

void TestEditorMargin::init()
{
    m_pDocument = std::make_unique<TextEditor::TextDocument>();
    // Three lines of seven characters each, line break included, so the second line starts at
    // position 7. The last break adds an empty fourth block.
    m_pDocument->setPlainText(QStringLiteral("int a;\nint b;\nint c;\n"));
    m_pWidget = std::make_unique<TextEditorWidget>(m_pDocument.get());
    m_pWidget->resize(400, 300);
    m_pWidget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWidget.get()));
}

void TestEditorMargin::cleanup()
{
    // Tool tips belong to the application and not to the editor, so one left open would reach into
    // the next test.
    Utils::ToolTip::hide();
    m_pWidget.reset();
    m_pDocument.reset();
}

// Takes a line counted from 1, while blocks count from 0. The y value is measured in the viewport
// and used in the margin, so the two must start at the same height.
QPoint TestEditorMargin::marginPoint(int in_nLine) const
{
    const QTextBlock cBlock = m_pWidget->document()->findBlockByNumber(in_nLine - 1);
    return QPoint(2, m_pWidget->cursorRect(QTextCursor(cBlock)).center().y());
}

void TestEditorMargin::clickRequestsAMark()
{
    QSignalSpy cRequests(m_pWidget.get(), &TextEditorWidget::markRequested);
    m_pWidget->setRequestMarkEnabled(true);
    QTest::mouseClick(margin(), Qt::LeftButton, Qt::NoModifier, marginPoint(2));
    QCOMPARE(cRequests.count(), 1);
    // The signal's second argument is the line, counted from 1 like marginPoint()'s.
    QCOMPARE(cRequests.at(0).at(1).toInt(), 2);
}

void TestEditorMargin::rightClickAsksForTheMenuAndShowsIt_data()
{
    QTest::addColumn<bool>("addAction");
    QTest::newRow("an action: the menu shows") << true;
    QTest::newRow("nothing added: no menu") << false;
}

void TestEditorMargin::rightClickAsksForTheMenuAndShowsIt()
{
    QFETCH(bool, addAction);
    int nLine = 0;
    QAction cAction(QStringLiteral("Mine"));
    // QCOMPARE in the lambda leaves just the lambda when it fails; the failure is still recorded
    // for the test.
    connect(m_pWidget.get(), &TextEditorWidget::markContextMenuRequested, this,
            [&](TextEditorWidget* in_pWidget, int in_nLine, QMenu* in_pMenu) {
                QCOMPARE(in_pWidget, m_pWidget.get());
                nLine = in_nLine;
                if (addAction)
                    in_pMenu->addAction(&cAction);
            });
    QStringList cShown;
    // Queued before the event is sent, since a menu that runs its own event loop would block
    // sendEvent() until something closes it. The timer then fires inside that loop, notes the
    // entries and closes the menu.
    QTimer::singleShot(0, this, [&] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* pAction : pMenu->actions())
                cShown << pAction->text();
            pMenu->close();
        }
    });
    const QPoint cPoint = marginPoint(3);
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, cPoint, margin()->mapToGlobal(cPoint));
    QApplication::sendEvent(margin(), &cEvent);
    // Without a menu the timer has not run yet. It fires here, finds no popup and leaves cShown
    // empty; it must not fire later, as it refers to locals of this function.
    QCoreApplication::processEvents();
    QCOMPARE(nLine, 3);
    QCOMPARE(cShown, addAction ? QStringList{"Mine"} : QStringList());
}

void TestEditorMargin::restingOnTheMarginAsksForItsTip()
{
    QSignalSpy cTips(m_pWidget.get(), &TextEditorWidget::tooltipRequested);
    const QPoint cPoint = marginPoint(2);
    QHelpEvent cEvent(QEvent::ToolTip, cPoint, margin()->mapToGlobal(cPoint));
    QApplication::sendEvent(margin(), &cEvent);
    QCOMPARE(cTips.count(), 1);
    // The tip's place comes in global coordinates, although the event was sent with a margin
    // position too.
    QCOMPARE(cTips.at(0).at(0).toPoint(), margin()->mapToGlobal(cPoint));
    QCOMPARE(cTips.at(0).at(1).toInt(), 2);
    QVERIFY(cTips.at(0).size() == 2);
}

void TestEditorMargin::restingOnTheTextAsksToOverrideTheTip_data()
{
    QTest::addColumn<bool>("handled");
    QTest::newRow("handled: the widget's own tip stays away") << true;
    QTest::newRow("not handled: the widget's own tip") << false;
}

void TestEditorMargin::restingOnTheTextAsksToOverrideTheTip()
{
    QFETCH(bool, handled);
    // A tip of its own on the viewport makes the fallback recognizable: it must show up exactly
    // when the signal's receiver leaves the event unhandled.
    m_pWidget->viewport()->setToolTip(QStringLiteral("own tip"));
    int nPosition = -1;
    connect(m_pWidget.get(), &TextEditorWidget::tooltipOverrideRequested, this,
            [&](TextEditorWidget*, const QPoint&, int in_nPosition, bool* inout_pHandled) {
                nPosition = in_nPosition;
                *inout_pHandled = handled;
            });
    // Inside "b" of the second line.
    QTextCursor cCursor(m_pWidget->document()->findBlockByNumber(1));
    // Four steps right from position 7 is 11, just before the "b". The two pixels added below move
    // the point off the boundary and onto the letter, whose left half still maps to 11.
    cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    const QPoint cPoint = m_pWidget->cursorRect(cCursor).center() + QPoint(2, 0);
    QHelpEvent cEvent(QEvent::ToolTip, cPoint, m_pWidget->viewport()->mapToGlobal(cPoint));
    QApplication::sendEvent(m_pWidget->viewport(), &cEvent);
    QCOMPARE(nPosition, cCursor.position());
    if (handled) {
        // An absent tip can't be waited for, so the test gives a wrong one some time to appear
        // before it looks.
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("own tip"));
    }
    QToolTip::hideText();
}

void TestEditorMargin::toolTipShowsPlainText()
{
    // Holds what a rich text tip would alter: a tag, an ampersand, a line break and leading
    // spaces.
    const QString cText = QStringLiteral("s = <b>x</b> & 1\n   a = 2");
    Utils::ToolTip::show(m_pWidget->mapToGlobal(QPoint(10, 10)), cText, m_pWidget.get());
    QTRY_VERIFY(Utils::ToolTip::isVisible());
    QCOMPARE(Utils::ToolTip::text(), cText);
    QTextDocument cShown;
    // Reads the tip the way Qt would, as HTML, and turns it back into plain text. That matches if
    // the markup was escaped and the spaces and the line break were kept.
    cShown.setHtml(QToolTip::text());
    QCOMPARE(cShown.toPlainText(), cText);
    Utils::ToolTip::hide();
    // Waits, because a tip may stay visible for a moment after it is told to hide.
    QTRY_VERIFY(!Utils::ToolTip::isVisible());
    QCOMPARE(Utils::ToolTip::text(), QString());
}

// A second editor of a loaded text (a split) sizes its margin for the text's line numbers.
void TestEditorMargin::newEditorOfALongTextLeavesRoomForItsNumbers()
{
    // 200 line breaks make 201 blocks, so the numbers need three digits instead of one. The text
    // is there before the second editor exists, so that editor gets no change of the line count to
    // size its margin by.
    m_pDocument->setPlainText(QString(QStringLiteral("x\n")).repeated(200));
    TextEditorWidget cSecond(m_pDocument.get());
    cSecond.resize(400, 300);
    cSecond.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cSecond));
    QWidget* pMargin = cSecond.findChild<QWidget*>(QStringLiteral("MarkerArea"));
    QCOMPARE(pMargin->width(), m_pWidget->markerAreaWidth());
    QCOMPARE(pMargin->width(), cSecond.markerAreaWidth());
    // Besides having the right width, the margin must end before the text begins.
    QVERIFY(pMargin->geometry().right() < cSecond.viewport()->geometry().left());
}

namespace {

enum class MarkChange { Add, Move, Icon, Remove, SameAgain, HigherOnTop, MoveAndScroll, LineAbove, LineBetween };

// The ground stays transparent and the circle leaves the corners free, so whatever lies beneath
// the icon can show through there.
QIcon filledIcon(const QColor& in_cColor)
{
    QPixmap cPixmap(16, 16);
    cPixmap.fill(Qt::transparent);
    QPainter cPainter(&cPixmap);
    cPainter.setBrush(in_cColor);
    cPainter.drawEllipse(1, 1, 13, 13);
    return QIcon(cPixmap);
}

// What the screen shows of the editor's window once its pending repaints are done.
QImage shown(TextEditorWidget* in_pWidget)
{
    // The first call handles waiting events, which may ask for repaints; the second delivers those
    // requests, so the picture isn't taken too early.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // Takes the window's pixels as they are. QWidget::grab() would paint the widget anew and so
    // hide a line whose repaint was missed.
    return in_pWidget->screen()->grabWindow(in_pWidget->winId()).toImage();
}

// Both editors of a comparison come from here, so that size and focus are equal and no text cursor
// blinks in one of the pictures. The caller has to wait until the window is exposed.
std::unique_ptr<TextEditorWidget> shownEditor(TextEditor::TextDocument* in_pDocument)
{
    auto pWidget = std::make_unique<TextEditorWidget>(in_pDocument);
    pWidget->setFocusPolicy(Qt::NoFocus);
    pWidget->setAttribute(Qt::WA_ShowWithoutActivating);
    pWidget->resize(300, 240);
    pWidget->show();
    return pWidget;
}

} // namespace

// Has to stand outside the namespace, and before the first addColumn() or QFETCH with this type.
Q_DECLARE_METATYPE(MarkChange)

void TestEditorMargin::changedMarksShowAsInAFreshEditor_data()
{
    QTest::addColumn<MarkChange>("change");
    QTest::newRow("a mark added") << MarkChange::Add;
    QTest::newRow("a mark moved") << MarkChange::Move;
    QTest::newRow("an icon changed") << MarkChange::Icon;
    QTest::newRow("a mark removed") << MarkChange::Remove;
    QTest::newRow("marks placed again as they were") << MarkChange::SameAgain;
    QTest::newRow("a higher mark over a lower one") << MarkChange::HigherOnTop;
    QTest::newRow("the location moved out of sight, the view following") << MarkChange::MoveAndScroll;
    QTest::newRow("a line added above, then an icon changed") << MarkChange::LineAbove;
    QTest::newRow("a line added between marks, then the lower removed") << MarkChange::LineBetween;
}

// The margin repaints only the lines whose marks changed: what it shows after the change must be what a
// new editor of the same text, marks, cursor and scroll shows.
void TestEditorMargin::changedMarksShowAsInAFreshEditor()
{
    QFETCH(MarkChange, change);
    TextEditor::TextDocument cDocument;
    QString cText;
    for (int i = 1; i <= 80; ++i)
        cText += QStringLiteral("int v%1 = %1;\n").arg(i);
    cDocument.setPlainText(cText);
    const QIcon cRed = filledIcon(Qt::red);
    const QIcon cBlue = filledIcon(Qt::blue);
    std::vector<std::unique_ptr<TextEditor::TextMark>> cMarks;
    // cMarks owns the marks and the document gets the bare pointer; unique_ptr keeps that address
    // valid when the vector grows. The properties are set before addMark(), so the document
    // receives a finished mark.
    const auto addMark = [&](int in_nLine, const QIcon& in_cIcon, TextEditor::TextMark::Priority in_nPriority) {
        cMarks.push_back(std::make_unique<TextEditor::TextMark>(QString(), in_nLine, Core::Id("test")));
        cMarks.back()->setPriority(in_nPriority);
        cMarks.back()->setIcon(in_cIcon);
        cDocument.addMark(cMarks.back().get());
        return cMarks.back().get();
    };
    for (int nLine : {3, 5, 7})
        addMark(nLine, cRed, TextEditor::TextMark::NormalPriority);
    TextEditor::TextMark* pLocation = addMark(5, cBlue, TextEditor::TextMark::HighPriority);
    pLocation->setLineHighlighted(true);
    std::unique_ptr<TextEditorWidget> pWidget = shownEditor(&cDocument);
    QVERIFY(QTest::qWaitForWindowExposed(pWidget.get()));
    // Gets the first full paint out of the way; after this, the picture changes just where the
    // editor repaints because of the change.
    shown(pWidget.get());

    switch (change) {
    case MarkChange::Add:
        addMark(9, cRed, TextEditor::TextMark::NormalPriority);
        break;
    case MarkChange::Move:
        cMarks[0]->move(4);
        break;
    case MarkChange::Icon:
        cMarks[2]->setIcon(cBlue);
        break;
    case MarkChange::Remove:
        // Destroying the mark is the whole removal: nothing else here tells the document or the
        // editor.
        cMarks.erase(cMarks.begin());
        break;
    case MarkChange::SameAgain: {
        // Three new marks replace the old ones on the same lines while the document is silent, and
        // one marksChanged() follows. The editor so meets different objects that look the same.
        // pLocation stays valid, since erasing moves its unique_ptr and not the mark.
        cDocument.blockSignals(true);
        cMarks.erase(cMarks.begin(), cMarks.begin() + 3);
        for (int nLine : {3, 5, 7})
            addMark(nLine, cRed, TextEditor::TextMark::NormalPriority);
        cDocument.blockSignals(false);
        emit cDocument.marksChanged();
        break;
    }
    case MarkChange::HigherOnTop:
        addMark(7, cBlue, TextEditor::TextMark::HighPriority);
        break;
    case MarkChange::MoveAndScroll:
        pLocation->move(60);
        pWidget->gotoLine(60);
        break;
    case MarkChange::LineAbove: {
        QTextCursor cCursor(cDocument.document());
        cCursor.insertText(QStringLiteral("int v0;\n"));
        // Finishes the repaint caused by the edit; otherwise it could cover for a missing repaint
        // of the icon.
        shown(pWidget.get());
        cMarks[2]->setIcon(cBlue);
        break;
    }
    case MarkChange::LineBetween: {
        QTextCursor cCursor(cDocument.document()->findBlockByNumber(5));
        cCursor.insertText(QStringLiteral("int w;\n"));
        shown(pWidget.get());
        cMarks.erase(cMarks.begin() + 2);
        break;
    }
    }
    const QImage cChanged = shown(pWidget.get());
    // Read while the first editor still exists, to put the fresh one into the same state.
    const int nPosition = pWidget->textCursor().position();
    const QPoint cScroll(pWidget->horizontalScrollBar()->value(), pWidget->verticalScrollBar()->value());
    pWidget.reset();

    std::unique_ptr<TextEditorWidget> pFresh = shownEditor(&cDocument);
    QVERIFY(QTest::qWaitForWindowExposed(pFresh.get()));
    QTextCursor cCursor = pFresh->textCursor();
    cCursor.setPosition(nPosition);
    // The cursor comes before the scroll bars, because setting it can scroll the view to make it
    // visible.
    pFresh->setTextCursor(cCursor);
    pFresh->horizontalScrollBar()->setValue(cScroll.x());
    pFresh->verticalScrollBar()->setValue(cScroll.y());
    const QImage cFresh = shown(pFresh.get());
    QCOMPARE(cChanged.size(), cFresh.size());
    QVERIFY(cChanged == cFresh);
}

namespace {

// The ways to stop at a location again; locationShownAgain() turns them into a line, a column and
// a sideways scroll.
enum class Again { MarksToldOf, SameLine, ScrolledSideways, OtherLine, OtherColumn };

// The editor's cursor, scrolling and highlights, as a later paint would show them.
struct EditorState
{
    int position;
    int anchor;
    // The x position that moving up or down aims for. It can differ between two cursors at the
    // same position, and would show up at the next key press.
    int verticalX;
    QPoint scroll;
    QList<QPair<int, int>> highlights;

    bool operator==(const EditorState& in_cOther) const
    {
        return position == in_cOther.position && anchor == in_cOther.anchor && verticalX == in_cOther.verticalX
               && scroll == in_cOther.scroll && highlights == in_cOther.highlights;
    }
};

EditorState stateOf(const TextEditorWidget* in_pWidget)
{
    EditorState cState{in_pWidget->textCursor().position(), in_pWidget->textCursor().anchor(),
                       in_pWidget->textCursor().verticalMovementX(),
                       QPoint(in_pWidget->horizontalScrollBar()->value(), in_pWidget->verticalScrollBar()->value()),
                       {}};
    // Notes where each highlight lies but not its colour; the comparison of the pictures covers
    // that.
    for (const QTextEdit::ExtraSelection& cSelection : in_pWidget->extraSelections())
        cState.highlights.append({cSelection.cursor.anchor(), cSelection.cursor.position()});
    return cState;
}

// Line 5 of 80 long lines under the cursor and a highlighted location mark, the view centred on it.
std::unique_ptr<TextEditorWidget> locationEditor(TextEditor::TextDocument* in_pDocument)
{
    // Returns nullptr if the window isn't exposed in time, which the caller has to check.
    std::unique_ptr<TextEditorWidget> pWidget = shownEditor(in_pDocument);
    if (!QTest::qWaitForWindowExposed(pWidget.get()))
        return nullptr;
    // Without wrapping, the long lines reach past the 300 pixel wide window, which gives the
    // horizontal scroll bar a range.
    pWidget->setLineWrapMode(QPlainTextEdit::NoWrap);
    pWidget->gotoLine(5);
    shown(pWidget.get());
    return pWidget;
}

} // namespace

Q_DECLARE_METATYPE(Again)

void TestEditorMargin::locationShownAgain_data()
{
    QTest::addColumn<Again>("again");
    // True where the step must cause no paint at all; false where at least one is expected.
    QTest::addColumn<bool>("quiet");
    QTest::newRow("marks told of again") << Again::MarksToldOf << true;
    QTest::newRow("the cursor's line gone to again") << Again::SameLine << true;
    // The cursor is already in place, but going to column 0 has to bring the view back from the
    // side, so a repaint is due.
    QTest::newRow("the cursor's line gone to again, scrolled sideways") << Again::ScrolledSideways << false;
    QTest::newRow("another line gone to") << Again::OtherLine << false;
    QTest::newRow("another column of the line gone to") << Again::OtherColumn << false;
}

// A stop at the location shown already: the editor ends as setting its cursor again and centring it
// leaves it, and shows what a new editor shows; with nothing to change it repaints nothing.
void TestEditorMargin::locationShownAgain()
{
    QFETCH(Again, again);
    QFETCH(bool, quiet);
    TextEditor::TextDocument cDocument;
    QString cText;
    for (int i = 1; i <= 80; ++i)
        cText += QStringLiteral("int v%1 = %1; // %2\n").arg(i).arg(QString(120, QLatin1Char('-')));
    cDocument.setPlainText(cText);
    TextEditor::TextMark cLocation(QString(), 5, Core::Id("test"));
    cLocation.setPriority(TextEditor::TextMark::HighPriority);
    cLocation.setLineHighlighted(true);
    cLocation.setIcon(filledIcon(Qt::blue));
    cDocument.addMark(&cLocation);
    // Two editors start out equal on one document: pWidget takes the step under test, pPlain the
    // plain way of setting the cursor and centring.
    std::unique_ptr<TextEditorWidget> pWidget = locationEditor(&cDocument);
    std::unique_ptr<TextEditorWidget> pPlain = locationEditor(&cDocument);
    QVERIFY(pWidget && pPlain);
    if (again == Again::ScrolledSideways)
        for (TextEditorWidget* pEditor : {pWidget.get(), pPlain.get()})
            pEditor->horizontalScrollBar()->setValue(200);
    shown(pWidget.get());
    shown(pPlain.get());
    const int nLine = again == Again::OtherLine ? 40 : 5;
    const int nColumn = again == Again::OtherColumn ? 3 : 0;

    // Counting starts after both editors have done their waiting paints, so what it sees comes
    // from the step below.
    TestSupport::PaintCounter cPaints(pWidget.get());
    QSignalSpy cMoved(pWidget.get(), &QPlainTextEdit::cursorPositionChanged);
    if (again == Again::MarksToldOf) {
        // The mark is moved to the line it is on and given the icon it has: the document may be
        // told, but nothing looks different.
        cLocation.move(5);
        cLocation.setIcon(cLocation.icon());
    } else {
        pWidget->gotoLine(nLine, nColumn, true);
    }
    const QImage cAgain = shown(pWidget.get());
    QCOMPARE(cPaints.paints == 0, quiet);
    QCOMPARE(cMoved.count(), nLine != 5 || nColumn != 0 ? 1 : 0);

    // What the editor did before: the cursor set again whatever it held, and centred.
    const QTextBlock cBlock = cDocument.document()->findBlockByNumber(nLine - 1);
    QTextCursor cCursor(cBlock);
    cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, nColumn);
    // For the marks row pPlain needs no step of its own: the mark sits in the shared document, so
    // both editors hear of it.
    if (again != Again::MarksToldOf) {
        pPlain->setTextCursor(cCursor);
        pPlain->centerCursor();
    }
    const QImage cPlain = shown(pPlain.get());
    // Compares the state as well as the picture, since a different anchor or vertical x need not
    // be visible.
    QVERIFY(stateOf(pWidget.get()) == stateOf(pPlain.get()));
    QVERIFY(cAgain == cPlain);
}


namespace {

// The pixels of the picture that show the colour (within a small difference per channel).
int pixelsOf(const QImage& in_cImage, const QColor& in_cColour)
{
    int nCount = 0;
    const QImage cImage = in_cImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x) {
            const QColor cPixel = QColor::fromRgba(cImage.pixel(x, y));
            // Adds 1 when the three channels each differ by less than 40: for red (255, 0, 0) a
            // pixel of (216, 39, 39) counts and one of (215, 0, 0) does not. Blended edge pixels
            // mostly drop out that way.
            nCount += qAbs(cPixel.red() - in_cColour.red()) < 40 && qAbs(cPixel.green() - in_cColour.green()) < 40
                      && qAbs(cPixel.blue() - in_cColour.blue()) < 40;
        }
    return nCount;
}

} // namespace

void TestEditorMargin::marksOfOneLineAllShown_data()
{
    QTest::addColumn<QStringList>("marks"); // colour, with "!" before a high priority one, in the document's order
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("one mark") << QStringList{"red"} << QStringList{"red"} << QStringList();
    QTest::newRow("two marks") << QStringList{"red", "green"} << QStringList{"red", "green"} << QStringList();
    QTest::newRow("three marks") << QStringList{"red", "green", "blue"} << QStringList{"red", "green", "blue"}
                                 << QStringList();
    // The names give the order of adding: the normal red mark first, then the blue one of high
    // priority, after which no red may be left.
    QTest::newRow("a higher mark over a lower one")
        << QStringList{"red", "!blue"} << QStringList{"blue"} << QStringList{"red"};
}

// Each mark of a line is seen whole beside the others of its priority; one of a higher priority covers them.
void TestEditorMargin::marksOfOneLineAllShown()
{
    QFETCH(QStringList, marks);
    // This local list hides the function shown() within the test.
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    std::vector<std::unique_ptr<TextEditor::TextMark>> cMarks;
    // Taken by value, because the "!" is cut off to leave a colour name that QColor understands.
    for (QString cName : marks) {
        const bool bHigh = cName.startsWith(QLatin1Char('!'));
        cName.remove(QLatin1Char('!'));
        cMarks.push_back(std::make_unique<TextEditor::TextMark>(QString(), 2, Core::Id("test")));
        cMarks.back()->setPriority(bHigh ? TextEditor::TextMark::HighPriority : TextEditor::TextMark::NormalPriority);
        cMarks.back()->setIcon(filledIcon(QColor(cName)));
        m_pDocument->addMark(cMarks.back().get());
    }
    // grab() paints the margin anew, which is enough here: the test is about how marks are laid
    // out, not about which repaints happen.
    const QImage cMargin = margin()->grab().toImage();
    // Four pixels of the colour are enough, so a mark may be drawn smaller to fit beside others. A
    // covered mark must not leave a single one.
    for (const QString& cName : shown)
        QVERIFY2(pixelsOf(cMargin, QColor(cName)) >= 4, qPrintable(cName));
    for (const QString& cName : hidden)
        QCOMPARE(pixelsOf(cMargin, QColor(cName)), 0);
}

// Stands after the class, as the moc file below does, because both need its full definition.
HOST_GUI_TEST_MAIN(TestEditorMargin)
#include "tst_editormargin.moc"
