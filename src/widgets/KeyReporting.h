#pragma once

#include <QContextMenuEvent>
#include <QPointer>
#include <QString>

#include <functional>

class QKeyEvent;
class QPoint;
class QWidget;

namespace Morvanth {
namespace Widgets {

// Option bits of the key-reporting edits.
enum EEditOption {
    HexDigitsOnly = 1,
    ReportLineMoves = 2,
    NavigationMode = 4,
    TabIsInput = 8,
};

// What a key-reporting edit asks its owner to do instead of moving itself.
enum EMoveType {
    MoveToEndOfDocument = 0,
    MoveToEndOfLine = 1,
    MoveToNextLine = 2,
    MoveToNextPage = 3,
    MoveToPreviousLine = 4,
    MoveToPreviousPage = 5,
    MoveToStartOfDocument = 6,
    MoveToStartOfLine = 7,
    CopySelection = 8,
};

// The key codes the context menu reports for Copy and Paste; no real key carries them.
constexpr int CopyKey = 9;
constexpr int PasteKey = 10;
// The position reported with them.
constexpr int MenuKeyPosition = 8;

// What LineEdit and TextEdit share of their key handling.
namespace KeyReporting {

// Emits a movement code for every row of the edit's key tables that the event matches; true when one did.
bool reportTableMoves(QKeyEvent* in_pEvent, int in_nOptions, const std::function<void(int)>& in_cMove);
// Qt's non-character keys.
bool isSpecial(int in_nKey);
bool isHexDigit(int in_nKey);
// A character key that types no character: a shortcut such as Ctrl+V, or a key without text.
bool typesNothing(QKeyEvent* in_pEvent);
// Keys that move by unit in navigation mode: Return, Enter, and Space in hexadecimal mode.
bool movesByUnit(int in_nKey, int in_nOptions);
// The code reported for a typed key: letters in lower case unless Shift is held or only hex digits are typed.
int reportedKey(int in_nKey, int in_nModifiers, int in_nOptions);
// Sends the widget a Left key press in place of a Backspace.
void sendLeftInstead(QWidget* in_pWidget, QKeyEvent* in_pEvent);
// Runs a menu of Copy and, when in_cPaste is given, Paste at a global position.
void execCopyPasteMenu(const QPoint& in_cGlobal, const QString& in_cCopyText, const std::function<void()>& in_cCopy,
                       const QString& in_cPasteText, const std::function<void()>& in_cPaste);

// The context menu of an edit: Copy, and Paste while its input is not locked, reported by its slots.
// The edit may be gone when the menu's loop returns.
template <class Edit>
void execEditMenu(Edit* in_pEdit, QContextMenuEvent* in_pEvent)
{
    const QPointer<Edit> pEdit(in_pEdit);
    std::function<void()> cPaste;
    if (!in_pEdit->isInputLocked())
        cPaste = [pEdit] {
            if (pEdit)
                pEdit->onPaste(false);
        };
    execCopyPasteMenu(
        in_pEvent->globalPos(), Edit::tr("&Copy"),
        [pEdit] {
            if (pEdit)
                pEdit->onCopy(false);
        },
        Edit::tr("&Paste"), cPaste);
}

// What differs between the edits in navigation mode.
struct NavigationEdit
{
    int options = 0;
    bool locked = false;
    // Whether Left stands at a group border.
    std::function<bool()> atGroupBorder;
    // Makes ready to type a character; the position reported with it.
    std::function<int()> prepareTyping;
    // The base class's key handling.
    std::function<void(QKeyEvent*)> base;
    std::function<void(bool)> moveByUnit;
    std::function<void(int, int, int)> keyPressed;
};

// A key in navigation mode: moves by unit, Backspace as Left, no Insert and Delete, the hexadecimal
// filter and the lock, then the base's handling and the report of a typed key.
void navigationKey(QWidget* in_pWidget, QKeyEvent* in_pEvent, const NavigationEdit& in_cEdit);

} // namespace KeyReporting
} // namespace Widgets
} // namespace Morvanth
