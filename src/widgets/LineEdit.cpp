/*
 * A line edit that reports keys and movement requests to its owner by signals. keyPressEvent tries
 * the shared movement tables first, then takes the navigation or the plain path according to the
 * option bits. Navigation rules live in KeyReporting, which calls back into this class through the
 * functions set up in navigationKey.
 */
#include "widgets/LineEdit.h"

#include "widgets/KeyReporting.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace Morvanth {
namespace Widgets {

LineEdit::LineEdit(QWidget* in_pParent, int in_nOptions) : QLineEdit(in_pParent), m_nOptions(in_nOptions)
{
}

bool LineEdit::isInputLocked() const
{
    return m_bInputLocked;
}

void LineEdit::setInputLocked(bool in_bLocked)
{
    // Read when a character is typed in navigation mode and when the context menu decides whether
    // to offer Paste.
    m_bInputLocked = in_bLocked;
}

void LineEdit::onCopy(bool)
{
    // Reports a request and leaves the clipboard alone; acting on it is up to the receiver.
    emit keyPressed(CopyKey, 0, MenuKeyPosition);
}

void LineEdit::onPaste(bool)
{
    emit keyPressed(PasteKey, 0, MenuKeyPosition);
}

void LineEdit::keyPressEvent(QKeyEvent* in_pEvent)
{
    // A matched key ends here, so QLineEdit does not also move the cursor or copy.
    if (KeyReporting::reportTableMoves(in_pEvent, m_nOptions, [this](int in_nMove) { emit movePosition(in_nMove); }))
        return;
    if (m_nOptions & NavigationMode)
        navigationKey(in_pEvent);
    else
        plainKey(in_pEvent);
}

void LineEdit::plainKey(QKeyEvent* in_pEvent)
{
    const int nKey = in_pEvent->key();
    // Return and Enter are only reported, so QLineEdit does not emit returnPressed for them. Other
    // keys are handled first, so receivers see the text already changed.
    if (nKey != Qt::Key_Return && nKey != Qt::Key_Enter)
        QLineEdit::keyPressEvent(in_pEvent);
    emit keyPressed(nKey, int(in_pEvent->modifiers()), -1);
}

bool LineEdit::atGroupBorder() const
{
    // In "AB CD" this holds with the cursor at 2. At the end of the text mid() is empty, so the
    // result is false.
    return !hasSelectedText() && text().mid(cursorPosition(), 1) == QLatin1String(" ");
}

// A selection is dropped before a character is typed, so that the character goes where the cursor is.
void LineEdit::navigationKey(QKeyEvent* in_pEvent)
{
    KeyReporting::NavigationEdit cEdit;
    cEdit.options = m_nOptions;
    cEdit.locked = m_bInputLocked;
    cEdit.atGroupBorder = [this] { return atGroupBorder(); };
    cEdit.prepareTyping = [this] {
        // Setting the cursor to its own position clears the selection without moving it.
        if (hasSelectedText())
            setCursorPosition(cursorPosition());
        return -1;
    };
    cEdit.base = [this](QKeyEvent* in_pKey) { QLineEdit::keyPressEvent(in_pKey); };
    cEdit.moveByUnit = [this](bool in_bNext) { emit moveByUnit(in_bNext); };
    cEdit.keyPressed = [this](int in_nKey, int in_nModifiers, int in_nPosition) {
        emit keyPressed(in_nKey, in_nModifiers, in_nPosition);
    };
    KeyReporting::navigationKey(this, in_pEvent, cEdit);
}

void LineEdit::focusOutEvent(QFocusEvent* in_pEvent)
{
    // The base class finishes first, so receivers of focusOut find its handling done.
    QLineEdit::focusOutEvent(in_pEvent);
    emit focusOut();
}

void LineEdit::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    // Keep this last: members must not be used after it.
    KeyReporting::execEditMenu(this, in_pEvent);
}

} // namespace Widgets
} // namespace Morvanth
