/*
 * Checks how the text edit and the line edit turn keys, menu choices and the loss of focus into
 * signals, and which keys they still handle themselves. logSignals() writes each signal as text,
 * so a table row can state the expected signals, text and cursor together. Both classes go through
 * the same tables and differ in the "line" column. The option flags decide the behaviour:
 * navigation mode reports movement instead of moving, hex mode limits typing, and with no options
 * a key is edited first and reported afterwards.
 */
#include "widgets/KeyReporting.h"
#include "widgets/LineEdit.h"
#include "widgets/TextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Morvanth::Widgets;

namespace {

// Every signal of an edit as one line: move(4), unit(true), key(81,0,3), focusOut().
template <class Edit>
void logSignals(Edit* in_pEdit, QStringList& io_cLog)
{
    // The log is held by reference and must outlive the edit, as a signal can still arrive while
    // the edit is being destroyed. The tests therefore declare the log before the edit.
    QObject::connect(in_pEdit, &Edit::movePosition, in_pEdit,
                     [&io_cLog](int in_n) { io_cLog << QStringLiteral("move(%1)").arg(in_n); });
    QObject::connect(in_pEdit, &Edit::moveByUnit, in_pEdit, [&io_cLog](bool in_b) {
        io_cLog << QStringLiteral("unit(%1)").arg(in_b ? QStringLiteral("true") : QStringLiteral("false"));
    });
    // The third number is the position: the rows expect the cursor before the key for a text edit
    // in navigation mode, and -1 in plain mode and for a line edit.
    QObject::connect(in_pEdit, &Edit::keyPressed, in_pEdit, [&io_cLog](int in_nKey, int in_nModifiers, int in_nPosition) {
        io_cLog << QStringLiteral("key(%1,%2,%3)").arg(in_nKey).arg(in_nModifiers).arg(in_nPosition);
    });
    QObject::connect(in_pEdit, &Edit::focusOut, in_pEdit, [&io_cLog] { io_cLog << QStringLiteral("focusOut()"); });
}

// Short names that keep the table rows readable. The options are separate bits, so Hex + Nav is
// the same as combining them with |.
const int Hex = HexDigitsOnly;
const int Lines = ReportLineMoves;
const int Nav = NavigationMode;
const int Shift = int(Qt::ShiftModifier);
const int Ctrl = int(Qt::ControlModifier);

} // namespace

class TestKeyEdits : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void contextMenu_data();
    void contextMenu();
    void focusOutAfterTheBase();
};

void TestKeyEdits::keys_data()
{
    // "line" chooses the line edit over the text edit. "log" is the expected signals joined by
    // spaces, and empty if there must be none; "text" and "cursor" are the state before the key,
    // the last two columns the state after it.
    QTest::addColumn<bool>("line");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<int>("cursorAfter");

    // Positions in the hex text: the groups start at 1 and 4, the spaces are at 0, 3 and 6.
    const QString cHex = QStringLiteral(" 12 34 ");
    // Positions in the two lines: a 0, b 1, the line break 2, c 3, d 4, and 5 is the end.
    const QString cTwo = QStringLiteral("ab\ncd");
    // Navigation keys become movement requests; the edit does not move.
    QTest::newRow("Home") << false << Nav << false << cTwo << 4 << int(Qt::Key_Home) << 0 << "move(7)" << cTwo << 4;
    QTest::newRow("End") << false << Nav << false << cTwo << 0 << int(Qt::Key_End) << 0 << "move(1)" << cTwo << 0;
    QTest::newRow("Ctrl+Home") << false << Nav << false << cTwo << 4 << int(Qt::Key_Home) << Ctrl << "move(6)" << cTwo << 4;
    QTest::newRow("Ctrl+End") << false << Nav << false << cTwo << 0 << int(Qt::Key_End) << Ctrl << "move(0)" << cTwo << 0;
    QTest::newRow("PageUp") << false << Nav << false << cTwo << 4 << int(Qt::Key_PageUp) << 0 << "move(5)" << cTwo << 4;
    QTest::newRow("PageDown") << false << Nav << false << cTwo << 0 << int(Qt::Key_PageDown) << 0 << "move(3)" << cTwo << 0;
    QTest::newRow("Ctrl+C copies nothing itself") << false << Nav << false << cTwo << 0 << int(Qt::Key_C) << Ctrl << "move(8)" << cTwo << 0;
    // Up and Down at the document's first and last line, Left and Right at its ends.
    QTest::newRow("Up in the first line") << false << Nav << false << cTwo << 1 << int(Qt::Key_Up) << 0 << "move(4)" << cTwo << 1;
    // Position 4 is the second column of the second line, so Up lands on 1, the second column of
    // the first. The edit does this itself and reports nothing.
    QTest::newRow("Up in the second line moves") << false << Nav << false << cTwo << 4 << int(Qt::Key_Up) << 0 << "" << cTwo << 1;
    QTest::newRow("Down in the last line") << false << Nav << false << cTwo << 4 << int(Qt::Key_Down) << 0 << "move(2)" << cTwo << 4;
    QTest::newRow("Down in the first line moves") << false << Nav << false << cTwo << 1 << int(Qt::Key_Down) << 0 << "" << cTwo << 4;
    QTest::newRow("Left at the start") << false << Nav << false << cTwo << 0 << int(Qt::Key_Left) << 0 << "move(4)" << cTwo << 0;
    QTest::newRow("Right at the end") << false << Nav << false << cTwo << 5 << int(Qt::Key_Right) << 0 << "move(2)" << cTwo << 5;
    // Moves by unit.
    QTest::newRow("Return") << false << Nav << false << cTwo << 0 << int(Qt::Key_Return) << 0 << "unit(true)" << cTwo << 0;
    QTest::newRow("Enter") << false << Nav << false << cTwo << 0 << int(Qt::Key_Enter) << 0 << "unit(true)" << cTwo << 0;
    QTest::newRow("Space in hex") << false << Hex + Nav << false << cHex << 1 << int(Qt::Key_Space) << 0 << "unit(true)" << cHex << 1;
    // Overwrite mode is on, so the space replaces the "a" instead of being put in front of it.
    QTest::newRow("Space types without hex") << false << Nav << false << cTwo << 0 << int(Qt::Key_Space) << 0 << "key(32,0,0)"
                                             << QStringLiteral(" b\ncd") << 1;
    // At 4 the character before the cursor is the space between the groups, so Left asks for the
    // previous unit. At 5, in the next row, it is the 3, and the cursor simply moves to 4.
    QTest::newRow("Left at a group border") << false << Hex + Nav << false << cHex << 4 << int(Qt::Key_Left) << 0 << "unit(false)" << cHex << 4;
    QTest::newRow("Left inside a group moves") << false << Hex + Nav << false << cHex << 5 << int(Qt::Key_Left) << 0 << "" << cHex << 4;
    QTest::newRow("Backspace is Left at a border") << false << Hex + Nav << false << cHex << 4 << int(Qt::Key_Backspace) << 0 << "unit(false)" << cHex << 4;
    // The text stays the same: the digit passed over is not removed.
    QTest::newRow("Backspace is Left, never deletes") << false << Hex + Nav << false << cHex << 5 << int(Qt::Key_Backspace) << 0 << "" << cHex << 4;
    QTest::newRow("Delete does nothing") << false << Nav << false << cTwo << 0 << int(Qt::Key_Delete) << 0 << "" << cTwo << 0;
    // Typing: hexadecimal digits only in hex mode, letters in lower case unless Shift is held.
    QTest::newRow("g in hex") << false << Hex + Nav << false << cHex << 1 << int(Qt::Key_G) << 0 << "" << cHex << 1;
    QTest::newRow("minus in hex") << false << Hex + Nav << false << cHex << 1 << int(Qt::Key_Minus) << 0 << "" << cHex << 1;
    // In hex mode the key code is reported, 65 with or without Shift, and only the text shows the
    // case. The position is 1, where the digit was typed, while the cursor has gone on to 2.
    QTest::newRow("a in hex") << false << Hex + Nav << false << cHex << 1 << int(Qt::Key_A) << 0 << "key(65,0,1)"
                              << QStringLiteral(" a2 34 ") << 2;
    QTest::newRow("Shift+A in hex") << false << Hex + Nav << false << cHex << 2 << int(Qt::Key_A) << Shift
                                    << QStringLiteral("key(65,%1,2)").arg(Shift) << QStringLiteral(" 1A 34 ") << 3;
    // Without hex mode the code is that of the character typed: 113 for q, and 81 for Q in the
    // next row.
    QTest::newRow("q") << false << Nav << false << cTwo << 0 << int(Qt::Key_Q) << 0 << "key(113,0,0)" << QStringLiteral("qb\ncd") << 1;
    QTest::newRow("Shift+Q") << false << Nav << false << cTwo << 0 << int(Qt::Key_Q) << Shift
                             << QStringLiteral("key(81,%1,0)").arg(Shift) << QStringLiteral("Qb\ncd") << 1;
    // The lock refuses typing only.
    QTest::newRow("locked digit") << false << Hex + Nav << true << cHex << 1 << int(Qt::Key_5) << 0 << "" << cHex << 1;
    QTest::newRow("locked letter") << false << Nav << true << cTwo << 0 << int(Qt::Key_Q) << 0 << "" << cTwo << 0;
    // Moving stays possible under the lock, from 1 to 2 here, as it changes no text.
    QTest::newRow("locked Right moves") << false << Hex + Nav << true << cHex << 1 << int(Qt::Key_Right) << 0 << "" << cHex << 2;
    QTest::newRow("locked Home reports") << false << Nav << true << cTwo << 4 << int(Qt::Key_Home) << 0 << "move(7)" << cTwo << 4;
    // Shortcuts that would change the text behind its owner's back type nothing in navigation mode.
    QTest::newRow("Ctrl+V") << false << Nav << false << cTwo << 0 << int(Qt::Key_V) << Ctrl << "" << cTwo << 0;
    QTest::newRow("Ctrl+X") << false << Nav << false << cTwo << 3 << int(Qt::Key_X) << Ctrl << "" << cTwo << 3;
    // A is a hexadecimal digit, but with Ctrl it must not be typed. The cursor staying at 1 also
    // shows that nothing was selected, since selecting all would take it to the end.
    QTest::newRow("Ctrl+A in hex") << false << Hex + Nav << false << cHex << 1 << int(Qt::Key_A) << Ctrl << "" << cHex << 1;
    QTest::newRow("line Ctrl+V") << true << Hex + Nav << false << cHex << 1 << int(Qt::Key_V) << Ctrl << "" << cHex << 1;
    // Plain mode: every key reported after the edit, Tab and Return not handled by it; no lock.
    QTest::newRow("plain Tab") << false << 0 << false << cTwo << 0 << int(Qt::Key_Tab) << 0
                               << QStringLiteral("key(%1,0,-1)").arg(int(Qt::Key_Tab)) << cTwo << 0;
    QTest::newRow("plain Return") << false << 0 << false << cTwo << 0 << int(Qt::Key_Return) << 0
                                  << QStringLiteral("key(%1,0,-1)").arg(int(Qt::Key_Return)) << cTwo << 0;
    // The cursor is at the end of the first line, where overwriting has no character to replace;
    // the x is inserted and the line break stays. The code is 88, the key's, although the letter
    // is small.
    QTest::newRow("plain locked letter types") << false << 0 << true << cTwo << 2 << int(Qt::Key_X) << 0
                                               << "key(88,0,-1)" << QStringLiteral("abx\ncd") << 3;
    // The console's line: option 2 only.
    QTest::newRow("line Up") << true << Lines << false << "ls" << 2 << int(Qt::Key_Up) << 0 << "move(4)" << "ls" << 2;
    QTest::newRow("line Down") << true << Lines << false << "ls" << 2 << int(Qt::Key_Down) << 0 << "move(2)" << "ls" << 2;
    QTest::newRow("line Return not handled") << true << Lines << false << "ls" << 2 << int(Qt::Key_Return) << 0
                                             << QStringLiteral("key(%1,0,-1)").arg(int(Qt::Key_Return)) << "ls" << 2;
    QTest::newRow("line x after the edit") << true << Lines << false << "ls" << 2 << int(Qt::Key_X) << 0
                                           << "key(88,0,-1)" << "lsx" << 3;
    // Here the edit moves its cursor itself, from 2 to 1, and the key is reported as well.
    QTest::newRow("line Left") << true << Lines << false << "ls" << 2 << int(Qt::Key_Left) << 0
                               << QStringLiteral("key(%1,0,-1)").arg(int(Qt::Key_Left)) << "ls" << 1;
    // A line edit tests the character at the cursor for the group border.
    QTest::newRow("line Left at a group border") << true << Hex + Nav << false << cHex << 3 << int(Qt::Key_Left) << 0
                                                 << "unit(false)" << cHex << 3;
    // A line edit inserts: the a goes in front of the 1, where the text edit above replaced it.
    QTest::newRow("line a in hex") << true << Hex + Nav << false << cHex << 1 << int(Qt::Key_A) << 0 << "key(65,0,-1)"
                                   << QStringLiteral(" a12 34 ") << 2;
}

void TestKeyEdits::keys()
{
    QFETCH(bool, line);
    QFETCH(int, options);
    QFETCH(bool, locked);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, log);
    QFETCH(QString, textAfter);
    QFETCH(int, cursorAfter);

    // Declared before the edit, so that it is destroyed after it.
    QStringList cLog;
    std::unique_ptr<QWidget> pEdit;
    // These two functions hide which class is under test, so that the checks at the end are
    // written once.
    std::function<QString()> cText;
    std::function<int()> cCursor;
    if (line) {
        auto* pLine = new LineEdit(nullptr, options);
        pEdit.reset(pLine);
        pLine->setText(text);
        pLine->setCursorPosition(cursor);
        pLine->setInputLocked(locked);
        // Connected after the text, cursor and lock are set, so that the log holds only what the
        // key causes.
        logSignals(pLine, cLog);
        cText = [pLine] { return pLine->text(); };
        cCursor = [pLine] { return pLine->cursorPosition(); };
    } else {
        auto* pText = new TextEdit(nullptr, options);
        pEdit.reset(pText);
        pText->setPlainText(text);
        // The text edit rows assume this; without it a typed character would push the text along
        // instead of replacing one.
        pText->setOverwriteMode(true);
        QTextCursor cStart = pText->textCursor();
        cStart.setPosition(cursor);
        pText->setTextCursor(cStart);
        pText->setInputLocked(locked);
        logSignals(pText, cLog);
        cText = [pText] { return pText->toPlainText(); };
        cCursor = [pText] { return pText->textCursor().position(); };
    }
    pEdit->show();
    // Gives the Ctrl+V rows something to paste, so that unchanged text means the paste was
    // refused.
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    // Letters as a keyboard types them: the text in upper case with Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & Ctrl))
        QTest::keyClick(pEdit.get(), char(modifiers & Shift ? key : key + 32), Qt::KeyboardModifiers(modifiers));
    else
        QTest::keyClick(pEdit.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The exact log is compared: an extra signal fails the row just as a missing one does.
    QCOMPARE(cLog.join(QLatin1Char(' ')), log);
    QCOMPARE(cText(), textAfter);
    QCOMPARE(cCursor(), cursorAfter);
}

void TestKeyEdits::contextMenu_data()
{
    // "entries" is the whole menu in order; "choice" is the one triggered.
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("log");

    // The same three rows for each class, told apart by the prefix of the row name.
    for (bool bLine : {false, true}) {
        const QString cKind = bLine ? QStringLiteral("line ") : QStringLiteral("text ");
        // Copy is expected as key 9 and Paste as key 10, without modifiers and with 8 as the last
        // argument, for both classes.
        QTest::newRow(qPrintable(cKind + "Copy")) << bLine << false << "&Copy" << QStringList{"&Copy", "&Paste"} << "key(9,0,8)";
        QTest::newRow(qPrintable(cKind + "Paste")) << bLine << false << "&Paste" << QStringList{"&Copy", "&Paste"} << "key(10,0,8)";
        // Under the lock, Paste is missing from the menu altogether, not just disabled.
        QTest::newRow(qPrintable(cKind + "locked")) << bLine << true << "&Copy" << QStringList{"&Copy"} << "key(9,0,8)";
    }
}

// The menu offers Copy, and Paste while unlocked; both only report keys, the edit copies nothing.
void TestKeyEdits::contextMenu()
{
    QFETCH(bool, line);
    QFETCH(bool, locked);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QString, log);

    QStringList cLog;
    std::unique_ptr<QWidget> pEdit;
    if (line) {
        auto* pLine = new LineEdit(nullptr, HexDigitsOnly | NavigationMode);
        pLine->setText(QStringLiteral("12 34"));
        // With everything selected, a real copy would change the clipboard; the check at the end
        // relies on that.
        pLine->selectAll();
        pLine->setInputLocked(locked);
        logSignals(pLine, cLog);
        pEdit.reset(pLine);
    } else {
        auto* pText = new TextEdit(nullptr, HexDigitsOnly | NavigationMode);
        pText->setPlainText(QStringLiteral("12 34"));
        pText->selectAll();
        pText->setInputLocked(locked);
        logSignals(pText, cLog);
        pEdit.reset(pText);
    }
    pEdit->show();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList cEntries;
    // Has to be scheduled before the event is sent: the popup is handled while sendEvent() is
    // still running, and the timer fires in that time. The references are good because the
    // function has not returned by then.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(pMenu);
        for (QAction* pAction : pMenu->actions()) {
            cEntries << pAction->text();
            // The loop goes on after the choice, so that the list of entries is complete.
            if (pAction->text() == choice)
                pAction->trigger();
        }
        // Triggering an action from code does not close the popup, so it is closed here to let
        // sendEvent() return.
        pMenu->close();
    });
    // The reason given is the keyboard, as with the menu key, so no mouse button has to be
    // simulated.
    QContextMenuEvent cEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), pEdit->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(pEdit.get(), &cEvent);
    QCOMPARE(cEntries, entries);
    // The popup takes the focus for a while: focusOut comes as well.
    QCOMPARE(cLog.filter(QStringLiteral("key(")).join(QLatin1Char(' ')), log);
    // The choice Copy must have left the clipboard to the owner of the edit, who receives the key.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestKeyEdits::focusOutAfterTheBase()
{
    QWidget cWindow;
    auto* pText = new TextEdit(&cWindow, NavigationMode);
    auto* pOther = new QLineEdit(&cWindow);
    QStringList cLog;
    bool bFocusGone = false;
    // Looks at the focus from within the signal: a receiver must already find the edit without it.
    QObject::connect(pText, &TextEdit::focusOut, pText, [&] { bFocusGone = !pText->hasFocus(); });
    logSignals(pText, cLog);
    cWindow.show();
    // A widget gets the focus only in the active window, so this comes before setFocus().
    QApplication::setActiveWindow(&cWindow);
    pText->setFocus();
    // Activation can take a while; without waiting, the edit might never have had the focus to
    // lose.
    QVERIFY(QTest::qWaitFor([&] { return pText->hasFocus(); }));
    pOther->setFocus();
    // Exactly one signal: gaining the focus reports nothing, and losing it reports once.
    QCOMPARE(cLog, QStringList{"focusOut()"});
    QVERIFY(bFocusGone);
    QVERIFY(pText->tabChangesFocus());
    // With TabIsInput the Tab key belongs to the edit, so it must not move the focus on; in
    // navigation mode, checked before, it does.
    QVERIFY(!TextEdit(nullptr, TabIsInput).tabChangesFocus());
}

QTEST_MAIN(TestKeyEdits)
#include "tst_keyedits.moc"
