// Editing and moving in the memory box: typing into pending edits in either pane, their hand-over as
// blocks, change colours against the snapshot, focus, navigation and Copy.

#include "MemoryBoxOwner.h"

#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using Morvanth::Widgets::MemoryBox;
using Morvanth::Widgets::TextEdit;
using TestSupport::MemoryBoxFixture;
using TestSupport::MemoryBoxOwner;

namespace {

const quint64 s_nBase = 0x100;
const QColor s_cPending(0, 148, 255);

// 1a 2b 3c 4d at the base, then 0x04, 0x05, ...
QByteArray image(int in_nSize)
{
    return MemoryBoxOwner::pattern(in_nSize, QByteArray::fromHex("1a2b3c4d"));
}

// The box in a window beside a line edit that can take the focus.
struct Window
{
    explicit Window(const QByteArray& in_cImage = image(0x2000), quint64 in_nUnitBytes = 1)
        : box(s_nBase, in_cImage, 900, 300, in_nUnitBytes)
    {
        box.box.setParent(&window);
        auto* pLayout = new QVBoxLayout(&window);
        pLayout->addWidget(&box.box);
        pLayout->addWidget(other);
        window.resize(900, 340);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~Window() { box.box.setParent(nullptr); }

    TextEdit* pane(int in_nIndex) { return box.pane(in_nIndex); }
    void setCursor(int in_nPane, int in_nPosition)
    {
        pane(in_nPane)->setFocus();
        QTextCursor cCursor = pane(in_nPane)->textCursor();
        cCursor.setPosition(in_nPosition);
        pane(in_nPane)->setTextCursor(cCursor);
    }
    // The position of group k of a row in the hex pane.
    int hexPosition(int in_nRow, int in_nGroup, int in_nWidth = 1)
    {
        return pane(1)->document()->findBlockByNumber(in_nRow).position() + 1 + in_nGroup * (2 * in_nWidth + 1);
    }
    QTextCharFormat formatAt(int in_nPane, int in_nPosition)
    {
        QTextCursor cCursor(pane(in_nPane)->document());
        cCursor.setPosition(in_nPosition + 1);
        return cCursor.charFormat();
    }
    quint64 topAddress() { return box.row(0, 0).trimmed().toULongLong(nullptr, 16); }
    quint64 perRow() { return quint64(box.groupsInRow(0)); }

    QWidget window;
    MemoryBoxFixture box;
    QLineEdit* other = new QLineEdit(&window);
};

// Letters as a keyboard types them: the text in upper case with Shift.
void type(QWidget* in_pWidget, int in_nKey, int in_nModifiers = 0)
{
    if (in_nKey >= Qt::Key_A && in_nKey <= Qt::Key_Z)
        QTest::keyClick(in_pWidget, char(in_nModifiers & Qt::ShiftModifier ? in_nKey : in_nKey + 32),
                        Qt::KeyboardModifiers(in_nModifiers));
    else
        QTest::keyClick(in_pWidget, Qt::Key(in_nKey), Qt::KeyboardModifiers(in_nModifiers));
}

QString hexOf(const QList<MemoryBox::DataBlock>& in_cBlocks)
{
    QStringList cTexts;
    for (const MemoryBox::DataBlock& cBlock : in_cBlocks)
        cTexts << QStringLiteral("%1-%2:%3")
                      .arg(cBlock.from, 0, 16)
                      .arg(cBlock.to, 0, 16)
                      .arg(QString::fromLatin1(QByteArray(cBlock.data, int(cBlock.length)).toHex()));
    return cTexts.join(QLatin1Char(' '));
}

} // namespace

class TestMemoryEditing : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void typingAfterAClick_data();
    void typingAfterAClick();
    void changedBlocks_data();
    void changedBlocks();
    void commitColoursUntilSnapshot();
    void focus();
    void navigation_data();
    void navigation();
    void addressColumnSelectsRows();
    void copyFromEitherMenu_data();
    void copyFromEitherMenu();
    void screenshot();
};

void TestMemoryEditing::edits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wordOrder");
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("ascii");

    QTest::newRow("7 over 1a") << 1 << false << 1 << 1 << int(Qt::Key_7) << 0 << "7a2b3c4d" << "7a 2b 3c 4d" << "z+<M";
    QTest::newRow("f over the second digit") << 1 << false << 1 << 2 << int(Qt::Key_F) << 0 << "1f2b3c4d" << "1f 2b 3c 4d" << ".+<M";
    QTest::newRow("7 with the word-order flag") << 1 << true << 1 << 1 << int(Qt::Key_7) << 0 << "1a2b3c7d" << "7d 3c 2b 1a" << "}<+.";
    QTest::newRow("7 over a 16-bit group") << 2 << false << 1 << 1 << int(Qt::Key_7) << 0 << "1a7b3c4d" << "7b1a 4d3c" << "..";
    QTest::newRow("q in the ASCII pane") << 1 << false << 2 << 1 << int(Qt::Key_Q) << 0 << "712b3c4d" << "71 2b 3c 4d" << "q+<M";
    QTest::newRow("Shift+Q in the ASCII pane") << 1 << false << 2 << 1 << int(Qt::Key_Q) << int(Qt::ShiftModifier) << "512b3c4d"
                                               << "51 2b 3c 4d" << "Q+<M";
    QTest::newRow("q with the word-order flag") << 1 << true << 2 << 1 << int(Qt::Key_Q) << 0 << "1a2b3c71" << "71 3c 2b 1a" << "q<+.";
}

// A key typed over a group makes its word pending: the new value in both panes, pending colours, and
// one block for the owner.
void TestMemoryEditing::edits()
{
    QFETCH(int, width);
    QFETCH(bool, wordOrder);
    QFETCH(int, pane);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, bytes);
    QFETCH(QString, hex);
    QFETCH(QString, ascii);

    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff, uchar(width), wordOrder);
    w.setCursor(pane, w.pane(pane)->document()->firstBlock().position() + column);
    type(w.pane(pane), key, modifiers);

    QCOMPARE(w.box.row(1, 0).mid(1, hex.size()), hex);
    QCOMPARE(w.box.row(2, 0).mid(1, ascii.size()), ascii);
    for (int nPane : {1, 2}) {
        const QTextCharFormat cFormat = w.formatAt(nPane, 1);
        QVERIFY(cFormat.fontItalic());
        QCOMPARE(cFormat.fontWeight(), int(QFont::Bold));
        QCOMPARE(cFormat.foreground().color(), s_cPending);
    }
    // The next word keeps its colours.
    QVERIFY(!w.formatAt(1, 1 + 4 / width * (2 * width + 1)).fontItalic());
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(w.box.box.changedBlocks(cBlocks));
    QCOMPARE(hexOf(cBlocks), QStringLiteral("100-100:") + bytes);
    QCOMPARE(w.box.box.address(), s_nBase);
}

void TestMemoryEditing::typingAfterAClick_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("digit"); // the digit of the group under the pointer
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("blocks");

    QTest::newRow("click in the middle of a word") << 4 << false << 1 << 4 << "11111111" << "104-104:11111111";
    QTest::newRow("click on a word's last digit") << 4 << false << 0 << 7 << "11111111" << "100-100:11111111";
    QTest::newRow("double-click on a word") << 4 << true << 0 << 3 << "11111111" << "100-100:11111111";
    QTest::newRow("click on a byte's second digit") << 1 << false << 5 << 1 << "77" << "104-104:04770607";
    QTest::newRow("double-click on a byte") << 1 << true << 2 << 1 << "ee" << "100-100:1a2bee4d";
    QTest::newRow("click in a 16-bit group") << 2 << false << 1 << 2 << "abcd" << "100-100:1a2bcdab";
}

// A click puts the cursor, shown, on the first digit of the group under the pointer, a double-click
// selects that group: typing then fills that group and no other.
void TestMemoryEditing::typingAfterAClick()
{
    QFETCH(int, width);
    QFETCH(bool, doubleClick);
    QFETCH(int, group);
    QFETCH(int, digit);
    QFETCH(QString, typed);
    QFETCH(QString, blocks);

    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff, uchar(width));
    TextEdit* pPane = w.pane(1);
    const int nGroup = w.hexPosition(0, group, width);
    QTextCursor cDigit(pPane->document());
    cDigit.setPosition(nGroup + digit);
    // Inside the digit's left half, which a click turns into the position before it.
    const QRect cDigitRect = pPane->cursorRect(cDigit);
    const QPoint cPoint(cDigitRect.left() + 2, cDigitRect.center().y());
    QTest::mouseClick(pPane->viewport(), Qt::LeftButton, Qt::NoModifier, cPoint);
    if (doubleClick)
        QTest::mouseDClick(pPane->viewport(), Qt::LeftButton, Qt::NoModifier, cPoint);
    QVERIFY(pPane->hasFocus());
    QCOMPARE(pPane->textCursor().hasSelection(), doubleClick);
    // Where the next key writes, shown by the block cursor or by the selection's start.
    const int nTyping = doubleClick ? pPane->textCursor().selectionStart() : pPane->textCursor().position();
    const int nCursorWidth = pPane->cursorWidth();
    QCOMPARE(w.box.box.address(), s_nBase + quint64(group * width / 4 * 4));
    QTest::keyClicks(pPane, typed);
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(w.box.box.changedBlocks(cBlocks));
    QCOMPARE(hexOf(cBlocks), blocks);
    QCOMPARE(nTyping, nGroup);
    QVERIFY(doubleClick || nCursorWidth > 1);
}

void TestMemoryEditing::changedBlocks_data()
{
    QTest::addColumn<int>("wordBytes");
    QTest::addColumn<int>("unitBytes");
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QString>("blocks");

    QTest::newRow("consecutive one-address words") << 2 << 2 << QList<int>{0, 2, 4} << "100-102:7a2b7c4d7405";
    QTest::newRow("0x100 and 0x104") << 4 << 1 << QList<int>{0, 4} << "100-100:7a2b3c4d 104-104:74050607";
    QTest::newRow("a gap between words") << 2 << 2 << QList<int>{0, 4} << "100-100:7a2b 102-102:7405";
}

// Pending words are handed over in address order; a word one address after the previous extends its block.
void TestMemoryEditing::changedBlocks()
{
    QFETCH(int, wordBytes);
    QFETCH(int, unitBytes);
    QFETCH(QList<int>, groups);
    QFETCH(QString, blocks);

    Window w(image(0x2000), quint64(unitBytes));
    w.box.owner.show(s_nBase, s_nBase + 0x3ff, 1, false, uchar(wordBytes), uchar(unitBytes));
    for (int i = groups.size() - 1; i >= 0; --i) {
        w.setCursor(1, w.hexPosition(0, groups.at(i)));
        QTest::keyClick(w.pane(1), Qt::Key_7);
    }
    QList<MemoryBox::DataBlock> cBlocks;
    cBlocks << MemoryBoxOwner::block(0, 3, QByteArray("kept"), false);
    QVERIFY(w.box.box.changedBlocks(cBlocks));
    QCOMPARE(hexOf(cBlocks), QStringLiteral("0-3:6b657074 ") + blocks);
}

// Committed words are drawn as changed until the next snapshot; their values stay in the cache.
void TestMemoryEditing::commitColoursUntilSnapshot()
{
    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff);
    w.setCursor(1, w.hexPosition(0, 0));
    QTest::keyClick(w.pane(1), Qt::Key_7);
    QVERIFY(w.formatAt(1, 1).fontItalic());

    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(w.box.box.changedBlocks(cBlocks));
    w.box.box.commitChanges();
    QVERIFY(!w.box.box.changedBlocks(cBlocks));
    for (int nPane : {1, 2}) {
        QCOMPARE(w.formatAt(nPane, 1).foreground().color(), QColor(Qt::red));
        QVERIFY(!w.formatAt(nPane, 1).fontItalic());
    }
    w.box.box.refresh(false);
    w.box.box.refreshNow();
    QCOMPARE(w.box.row(1, 0).left(12), QStringLiteral(" 7a 2b 3c 4d"));
    QCOMPARE(w.formatAt(1, 1).foreground().color(), QColor(Qt::red));
    QCOMPARE(w.formatAt(1, 13).foreground().color(), w.pane(1)->palette().color(QPalette::WindowText));

    w.box.box.snapshotData();
    w.box.box.refresh(false);
    w.box.box.refreshNow();
    QCOMPARE(w.box.row(1, 0).left(12), QStringLiteral(" 7a 2b 3c 4d"));
    QCOMPARE(w.formatAt(1, 1).foreground().color(), w.pane(1)->palette().color(QPalette::WindowText));

    // Pending edits survive a reload and are drawn in place of the memory's values; the reload reads
    // the memory, where nothing was written.
    w.setCursor(1, w.hexPosition(0, 5));
    QTest::keyClick(w.pane(1), Qt::Key_E);
    w.box.box.refresh(true);
    w.box.box.refreshNow();
    QCOMPARE(w.box.row(1, 0).left(24), QStringLiteral(" 1a 2b 3c 4d 04 e5 06 07"));
    QVERIFY(w.formatAt(1, 13).fontItalic());
    QVERIFY(!w.formatAt(1, 1).fontItalic());
}

// dataChanged once per loss of the focus to outside the box, not between its panes.
void TestMemoryEditing::focus()
{
    Window w;
    QSignalSpy cChanged(&w.box.box, &MemoryBox::dataChanged);
    w.box.owner.show(s_nBase, s_nBase + 0xfff);
    w.setCursor(1, w.hexPosition(0, 0));
    QTest::keyClick(w.pane(1), Qt::Key_7);
    w.pane(2)->setFocus();
    QVERIFY(w.pane(2)->hasFocus());
    w.pane(1)->setFocus();
    QCOMPARE(cChanged.count(), 0);

    // Another widget: the owner writes and commits.
    w.other->setFocus();
    QCOMPARE(cChanged.count(), 1);
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(!w.box.box.changedBlocks(cBlocks));

    // Nothing pending: no signal.
    w.pane(1)->setFocus();
    w.other->setFocus();
    QCOMPARE(cChanged.count(), 1);

    // Another application.
    w.setCursor(1, w.hexPosition(0, 1));
    QTest::keyClick(w.pane(1), Qt::Key_8);
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::focusWidget());
    QCOMPARE(cChanged.count(), 2);
}

void TestMemoryEditing::navigation_data()
{
    QTest::addColumn<int>("startRows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("topRows");
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<int>("cursorGroup");

    // Start: the view startRows rows down (-3: the region's last page), the cursor on a group; after: the
    // view topRows rows down (-2: one page down, -3: the region's last page) and the cursor on a row and
    // group of the page (negative: counted from the row's end, -1 its last group, -4 its last word's first
    // group; row -1: the last). The action is a key sequence of up to four keys.
    QTest::newRow("Page up in the first page") << 1 << 2 << 3 << "PgUp" << 0 << 0 << 0;
    QTest::newRow("Page down") << 0 << 0 << 0 << "PgDown" << -2 << 0 << 0;
    QTest::newRow("wheel towards the user") << 0 << 0 << 0 << "wheel down" << -2 << 0 << 0;
    QTest::newRow("wheel away at the start") << 0 << 1 << 0 << "wheel up" << 0 << 0 << 0;
    QTest::newRow("Left at the first group, room to scroll") << 1 << 0 << 0 << "Left" << 0 << 0 << -4;
    QTest::newRow("Left at the first group, no room") << 0 << 0 << 0 << "Left" << 0 << 0 << 0;
    QTest::newRow("Backspace at a later row's first group") << 0 << 1 << 0 << "Backspace" << 0 << 0 << -1;
    QTest::newRow("Up in the first row") << 2 << 0 << 5 << "Up" << 1 << 0 << 4;
    QTest::newRow("Down in the last row") << 0 << -1 << 2 << "Down" << 1 << -1 << 0;
    QTest::newRow("Home") << 0 << 1 << 6 << "Home" << 0 << 1 << 0;
    QTest::newRow("End") << 0 << 1 << 6 << "End" << 0 << 1 << -1;
    QTest::newRow("Return") << 0 << 1 << 6 << "Return" << 0 << 1 << 7;
    QTest::newRow("Return at the row's end") << 0 << 1 << -1 << "Return" << 0 << 2 << 0;
    QTest::newRow("Ctrl+End") << 0 << 0 << 0 << "Ctrl+End" << -3 << -1 << -4;
    QTest::newRow("Ctrl+Home") << 3 << 1 << 1 << "Ctrl+Home" << 0 << 0 << 0;
    QTest::newRow("Right past the region's last digit") << -3 << -1 << -1 << "Right, Right" << -3 << -1 << -1;
}

void TestMemoryEditing::navigation()
{
    QFETCH(int, startRows);
    QFETCH(int, row);
    QFETCH(int, group);
    QFETCH(QString, action);
    QFETCH(int, topRows);
    QFETCH(int, cursorRow);
    QFETCH(int, cursorGroup);

    Window w;
    const quint64 nLast = s_nBase + 0x1fff;
    w.box.owner.show(s_nBase, nLast);
    const quint64 nPerRow = w.perRow();
    const int nRows = w.box.rows(1);
    auto groupOf = [&](int in_nGroup) { return in_nGroup < 0 ? int(nPerRow) + in_nGroup : in_nGroup; };
    const quint64 nLastTop = nLast + 1 - quint64(nRows) * nPerRow;
    const quint64 nStartTop = startRows == -3 ? nLastTop : s_nBase + quint64(startRows) * nPerRow;
    w.box.box.setAddress(startRows == -3 ? nLast : nStartTop);
    w.box.box.refreshNow();
    QCOMPARE(w.topAddress(), nStartTop);
    w.setCursor(1, w.hexPosition(row < 0 ? nRows - 1 : row, groupOf(group)));

    if (action.startsWith(QLatin1String("wheel"))) {
        QWheelEvent cWheel(QPointF(5, 5), QPointF(w.box.box.mapToGlobal(QPoint(5, 5))), QPoint(),
                           QPoint(0, action.endsWith(QLatin1String("down")) ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w.box.box, &cWheel);
    } else {
        const QKeySequence cKeys(action);
        for (int i = 0; i < cKeys.count(); ++i)
            QTest::keyClick(w.pane(1), Qt::Key(cKeys[i] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(cKeys[i] & Qt::KeyboardModifierMask));
    }
    // What a refresh then shows: the cursor moves only with the view.
    w.box.box.refreshNow();

    const quint64 nTop = topRows == -3 ? nLastTop : s_nBase + quint64(topRows < 0 ? nRows : topRows) * nPerRow;
    QCOMPARE(w.topAddress(), nTop);
    const int nCursorRow = cursorRow < 0 ? nRows - 1 : cursorRow;
    const int nCursorGroup = groupOf(cursorGroup);
    QCOMPARE(w.box.box.address(), nTop + quint64(nCursorRow) * nPerRow + quint64(nCursorGroup / 4 * 4));
    QCOMPARE(w.pane(1)->textCursor().position(), w.hexPosition(nCursorRow, nCursorGroup));
}

// A selection in the address column widens to whole rows, selects the same rows in both panes and makes
// the first word of the cursor's row current.
void TestMemoryEditing::addressColumnSelectsRows()
{
    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff);
    const QTextDocument* pAddresses = w.pane(0)->document();
    QTextCursor cCursor(w.pane(0)->document());
    cCursor.setPosition(pAddresses->findBlockByNumber(2).position() + 4);
    cCursor.setPosition(pAddresses->findBlockByNumber(3).position() + 2, QTextCursor::KeepAnchor);
    w.pane(0)->setTextCursor(cCursor);
    QCOMPARE(w.box.box.address(), s_nBase + 3 * w.perRow());
    for (int nPane : {0, 1, 2}) {
        const QTextDocument* pDocument = w.pane(nPane)->document();
        const QTextCursor cSelection = w.pane(nPane)->textCursor();
        QCOMPARE(cSelection.selectionStart(), pDocument->findBlockByNumber(2).position());
        QCOMPARE(cSelection.selectionEnd(), pDocument->findBlockByNumber(4).position());
    }
}

void TestMemoryEditing::copyFromEitherMenu_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("Copy in the hex pane") << 1 << "&Copy" << "2b 3";
    QTest::newRow("Copy in the ASCII pane") << 2 << "&Copy" << "2b 3";
    QTest::newRow("Paste in the hex pane") << 1 << "&Paste" << "before";
    QTest::newRow("Paste in the ASCII pane") << 2 << "&Paste" << "before";
}

// Copy from either pane's menu copies the hex pane's selection; Paste changes nothing.
void TestMemoryEditing::copyFromEitherMenu()
{
    QFETCH(int, pane);
    QFETCH(QString, choice);
    QFETCH(QString, clipboard);
    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff);
    w.pane(1)->setFocus();
    QTextCursor cCursor = w.pane(1)->textCursor();
    cCursor.setPosition(w.hexPosition(0, 1) + 1);
    cCursor.setPosition(w.hexPosition(0, 2) + 1, QTextCursor::KeepAnchor);
    w.pane(1)->setTextCursor(cCursor);
    QCOMPARE(w.pane(1)->textCursor().selectedText(), QStringLiteral("2b 3"));
    QCOMPARE(w.pane(2)->textCursor().selectedText(), QStringLiteral("+<"));
    const QString cHex = w.pane(1)->toPlainText();
    const QString cAscii = w.pane(2)->toPlainText();

    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTimer::singleShot(0, [choice] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(pMenu);
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == choice)
                pAction->trigger();
        pMenu->close();
    });
    QContextMenuEvent cEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), w.pane(pane)->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(w.pane(pane), &cEvent);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(w.pane(1)->toPlainText(), cHex);
    QCOMPARE(w.pane(2)->toPlainText(), cAscii);
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(!w.box.box.changedBlocks(cBlocks));
}

// A box with changed and pending words and a selection, saved as a picture when ZELK_MEMORYBOX_PNG names a file.
void TestMemoryEditing::screenshot()
{
    Window w;
    w.box.owner.show(s_nBase, s_nBase + 0xfff);
    w.setCursor(1, w.hexPosition(0, 0));
    QTest::keyClick(w.pane(1), Qt::Key_7);
    w.other->setFocus();
    w.setCursor(1, w.hexPosition(1, 4));
    QTest::keyClick(w.pane(1), Qt::Key_E);
    QTest::keyClick(w.pane(1), Qt::Key_E);
    w.setCursor(2, w.pane(2)->document()->findBlockByNumber(2).position() + 3);
    type(w.pane(2), Qt::Key_Z, Qt::ShiftModifier);
    QTextCursor cCursor = w.pane(1)->textCursor();
    cCursor.setPosition(w.hexPosition(3, 2));
    cCursor.setPosition(w.hexPosition(4, 5) + 2, QTextCursor::KeepAnchor);
    w.pane(1)->setFocus();
    w.pane(1)->setTextCursor(cCursor);
    QCOMPARE(w.box.box.address(), s_nBase + 4 * w.perRow() + 4);
    const QString cPath = qEnvironmentVariable("ZELK_MEMORYBOX_PNG");
    if (!cPath.isEmpty())
        QVERIFY(w.window.grab().save(cPath));
}

QTEST_MAIN(TestMemoryEditing)
#include "tst_memoryediting.moc"
