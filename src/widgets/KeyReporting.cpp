/*
 * Holds the key handling shared by the edits, which reach it through callbacks and option bits
 * instead of a common base class. A key event is first offered to reportTableMoves, whose tables
 * turn Qt's standard keys into movement codes. In navigation mode an unmatched key goes on to
 * navigationKey, which redirects, drops or forwards it and reports typed characters. Nothing is
 * kept between calls.
 */
#include "widgets/KeyReporting.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <memory>

namespace Morvanth {
namespace Widgets {
namespace KeyReporting {

namespace {

struct MoveRow
{
    QKeySequence::StandardKey key;
    EMoveType move;
};

const MoveRow s_aLineTable[] = {
    {QKeySequence::MoveToPreviousLine, MoveToPreviousLine},
    {QKeySequence::MoveToNextLine, MoveToNextLine},
};

const MoveRow s_aNavigationTable[] = {
    {QKeySequence::MoveToStartOfDocument, MoveToStartOfDocument},
    {QKeySequence::MoveToEndOfDocument, MoveToEndOfDocument},
    {QKeySequence::MoveToStartOfLine, MoveToStartOfLine},
    {QKeySequence::MoveToEndOfLine, MoveToEndOfLine},
    {QKeySequence::MoveToPreviousPage, MoveToPreviousPage},
    {QKeySequence::MoveToNextPage, MoveToNextPage},
    {QKeySequence::Copy, CopySelection},
};

// Does not stop at the first match, so a key bound to several standard keys reports a move for
// each of them.
template <size_t N>
bool reportRows(QKeyEvent* in_pEvent, const MoveRow (&in_aRows)[N], const std::function<void(int)>& in_cMove)
{
    bool bMatched = false;
    for (const MoveRow& cRow : in_aRows)
        if (in_pEvent->matches(cRow.key)) {
            in_cMove(cRow.move);
            bMatched = true;
        }
    return bMatched;
}

} // namespace

bool reportTableMoves(QKeyEvent* in_pEvent, int in_nOptions, const std::function<void(int)>& in_cMove)
{
    bool bMatched = false;
    if (in_nOptions & NavigationMode)
        bMatched = reportRows(in_pEvent, s_aNavigationTable, in_cMove);
    // reportRows stands left of the || so that it runs even when the navigation table has already
    // matched.
    if (in_nOptions & ReportLineMoves)
        bMatched = reportRows(in_pEvent, s_aLineTable, in_cMove) || bMatched;
    return bMatched;
}

bool isSpecial(int in_nKey)
{
    // Qt's non-character keys have this bit set: Key_Left is 0x01000012, Key_A is 0x41.
    return in_nKey & 0x01000000;
}

bool isHexDigit(int in_nKey)
{
    // Qt gives letter keys their upper-case code whether or not Shift is held, so a to f need no
    // range of their own.
    return (in_nKey >= '0' && in_nKey <= '9') || (in_nKey >= 'A' && in_nKey <= 'F');
}

bool typesNothing(QKeyEvent* in_pEvent)
{
    const Qt::KeyboardModifiers nModifiers = in_pEvent->modifiers();
    // Ctrl+Alt is AltGr on some systems, which types.
    const bool bShortcut = (nModifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(nModifiers & Qt::AltModifier);
    const QString cText = in_pEvent->text();
    // The empty test has to come before at(0), which needs a character to read.
    return bShortcut || cText.isEmpty() || !cText.at(0).isPrint();
}

bool movesByUnit(int in_nKey, int in_nOptions)
{
    return in_nKey == Qt::Key_Return || in_nKey == Qt::Key_Enter
           || (in_nKey == Qt::Key_Space && (in_nOptions & HexDigitsOnly));
}

int reportedKey(int in_nKey, int in_nModifiers, int in_nOptions)
{
    // Key_A is 65 and 'a' is 97, hence 32. A hexadecimal edit reports 65 with or without Shift.
    if (!(in_nOptions & HexDigitsOnly) && !(in_nModifiers & Qt::ShiftModifier) && in_nKey >= 'A' && in_nKey <= 'Z')
        return in_nKey + 32;
    return in_nKey;
}

void sendLeftInstead(QWidget* in_pWidget, QKeyEvent* in_pEvent)
{
    // sendEvent delivers before it returns, so the event can live on the stack. It passes through
    // the widget's whole key handling again, where Left follows its own group border rule.
    QKeyEvent cLeft(in_pEvent->type(), Qt::Key_Left, in_pEvent->modifiers(), QString(), false, 1);
    QCoreApplication::sendEvent(in_pWidget, &cLeft);
}

void execCopyPasteMenu(const QPoint& in_cGlobal, const QString& in_cCopyText, const std::function<void()>& in_cCopy,
                       const QString& in_cPasteText, const std::function<void()>& in_cPaste)
{
    // Without a parent the menu is owned by this pointer alone, so it outlives an edit that is
    // destroyed while exec runs.
    const std::unique_ptr<QMenu> pMenu(new QMenu());
    QObject::connect(pMenu->addAction(in_cCopyText), &QAction::triggered, pMenu.get(), [in_cCopy] { in_cCopy(); });
    if (in_cPaste)
        QObject::connect(pMenu->addAction(in_cPasteText), &QAction::triggered, pMenu.get(),
                         [in_cPaste] { in_cPaste(); });
    pMenu->exec(in_cGlobal);
}

void navigationKey(QWidget* in_pWidget, QKeyEvent* in_pEvent, const NavigationEdit& in_cEdit)
{
    const int nKey = in_pEvent->key();
    const bool bHex = in_cEdit.options & HexDigitsOnly;
    const bool bSpecial = isSpecial(nKey);
    if (movesByUnit(nKey, in_cEdit.options)) {
        in_cEdit.moveByUnit(true);
        return;
    }
    if (nKey == Qt::Key_Backspace) {
        sendLeftInstead(in_pWidget, in_pEvent);
        return;
    }
    if (nKey == Qt::Key_Insert || nKey == Qt::Key_Delete)
        return;
    if (nKey == Qt::Key_Left && bHex && in_cEdit.atGroupBorder()) {
        in_cEdit.moveByUnit(false);
        return;
    }
    // Special keys skip this filter and the lock below, so arrow keys still reach the base class
    // in a locked edit.
    if (!bSpecial && ((bHex && !isHexDigit(nKey)) || typesNothing(in_pEvent)))
        return;
    // Asked for before the base class handles the key, because typing moves the cursor.
    const int nPosition = bSpecial ? -1 : in_cEdit.prepareTyping();
    if (!bSpecial && in_cEdit.locked)
        return;
    in_cEdit.base(in_pEvent);
    if (!bSpecial)
        in_cEdit.keyPressed(reportedKey(nKey, int(in_pEvent->modifiers()), in_cEdit.options),
                            int(in_pEvent->modifiers()), nPosition);
}

} // namespace KeyReporting
} // namespace Widgets
} // namespace Morvanth
