/*
 * Turns the key presses, menu choices, mouse releases and focus loss of a QTextEdit into signals
 * for its owner. A key first goes to the table-move report; if that leaves it, it takes plainKey
 * without NavigationMode, or with it the border check and then navigationKey. The option bits
 * given at construction pick the path. The input lock is merely stored here and handed to
 * KeyReporting with each navigation key.
 */
#include "widgets/TextEdit.h"

#include "widgets/KeyReporting.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace Morvanth {
namespace Widgets {

TextEdit::TextEdit(QWidget* in_pParent, int in_nOptions) : QTextEdit(in_pParent), m_nOptions(in_nOptions)
{
    // Without TabIsInput, Tab moves the focus on and is not reported as a key; with it Qt's
    // default stays and Tab arrives in keyPressEvent.
    if (!(m_nOptions & TabIsInput))
        setTabChangesFocus(true);
}

bool TextEdit::isInputLocked() const
{
    return m_bInputLocked;
}

void TextEdit::setInputLocked(bool in_bLocked)
{
    m_bInputLocked = in_bLocked;
}

void TextEdit::onCopy(bool)
{
    // The clipboard is not touched here: the owner gets CopyKey without modifiers, and
    // MenuKeyPosition in place of a cursor position.
    emit keyPressed(CopyKey, 0, MenuKeyPosition);
}

void TextEdit::onPaste(bool)
{
    emit keyPressed(PasteKey, 0, MenuKeyPosition);
}

void TextEdit::keyPressEvent(QKeyEvent* in_pEvent)
{
    if (KeyReporting::reportTableMoves(in_pEvent, m_nOptions, [this](int in_nMove) { emit movePosition(in_nMove); }))
        return;
    if (!(m_nOptions & NavigationMode))
        plainKey(in_pEvent);
    else if (!reportDocumentBorder(in_pEvent))
        navigationKey(in_pEvent);
}

void TextEdit::plainKey(QKeyEvent* in_pEvent)
{
    const int nKey = in_pEvent->key();
    // Tab and Return are kept from the base class, so they put no tab or line break into the text,
    // but they are still reported below. Other keys are reported after the base class has handled
    // them, so the owner sees the text already changed.
    if (nKey != Qt::Key_Tab && nKey != Qt::Key_Backtab && nKey != Qt::Key_Return && nKey != Qt::Key_Enter)
        QTextEdit::keyPressEvent(in_pEvent);
    emit keyPressed(nKey, int(in_pEvent->modifiers()), -1);
}

// Up in the first line and Left at the start ask for the previous line; Down in the last line and
// Right at the end for the next one.
bool TextEdit::reportDocumentBorder(QKeyEvent* in_pEvent)
{
    const QTextCursor cCursor = textCursor();
    // A copy is moved to the end, so the visible cursor stays where it is.
    QTextCursor cEnd = cCursor;
    cEnd.movePosition(QTextCursor::End);
    int nMove = -1;
    // A line is a text block here: with three blocks, numbered 0 to 2, Up asks for the previous
    // line in block 0 and Down for the next one in block 2.
    if (in_pEvent->matches(QKeySequence::MoveToPreviousLine) && cCursor.blockNumber() == 0)
        nMove = MoveToPreviousLine;
    else if (in_pEvent->matches(QKeySequence::MoveToNextLine) && cEnd.blockNumber() == cCursor.blockNumber())
        nMove = MoveToNextLine;
    else if (in_pEvent->matches(QKeySequence::MoveToPreviousChar) && cCursor.position() == 0)
        nMove = MoveToPreviousLine;
    else if (in_pEvent->matches(QKeySequence::MoveToNextChar) && cEnd.position() == cCursor.position())
        nMove = MoveToNextLine;
    if (nMove < 0)
        return false;
    emit movePosition(nMove);
    return true;
}

bool TextEdit::atGroupBorder() const
{
    const QTextCursor cCursor = textCursor();
    // The test for a position above 0 keeps the lookup of the character before it in range. In "12
    // 34" position 3 is a border, since character 2 is a space; position 2 is not.
    return !cCursor.hasSelection() && cCursor.position() > 0
           && document()->characterAt(cCursor.position() - 1) == QLatin1Char(' ');
}

// Typing over a selection starts where the selection starts; the owner may move the cursor on.
int TextEdit::collapseSelection()
{
    QTextCursor cCursor = textCursor();
    // Moving without KeepAnchor drops the selection but leaves its text: a selection from 4 to 9
    // becomes a cursor at 4. Without a selection the cursor stays put.
    cCursor.setPosition(cCursor.selectionStart());
    setTextCursor(cCursor);
    // Read back from the widget, not from cCursor, because setTextCursor can emit
    // cursorPositionChanged and a handler may have moved the cursor.
    return textCursor().position();
}

void TextEdit::navigationKey(QKeyEvent* in_pEvent)
{
    KeyReporting::NavigationEdit cEdit;
    cEdit.options = m_nOptions;
    cEdit.locked = m_bInputLocked;
    cEdit.atGroupBorder = [this] { return atGroupBorder(); };
    cEdit.prepareTyping = [this] { return collapseSelection(); };
    // The qualified call goes past this class's override; a virtual call would send the key back
    // into keyPressEvent and round again.
    cEdit.base = [this](QKeyEvent* in_pKey) { QTextEdit::keyPressEvent(in_pKey); };
    cEdit.moveByUnit = [this](bool in_bNext) { emit moveByUnit(in_bNext); };
    cEdit.keyPressed = [this](int in_nKey, int in_nModifiers, int in_nPosition) {
        emit keyPressed(in_nKey, in_nModifiers, in_nPosition);
    };
    KeyReporting::navigationKey(this, in_pEvent, cEdit);
}

void TextEdit::mouseReleaseEvent(QMouseEvent* in_pEvent)
{
    QTextEdit::mouseReleaseEvent(in_pEvent);
    emit mouseReleased();
}

void TextEdit::focusOutEvent(QFocusEvent* in_pEvent)
{
    QTextEdit::focusOutEvent(in_pEvent);
    emit focusOut();
}

void TextEdit::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    KeyReporting::execEditMenu(this, in_pEvent);
}

} // namespace Widgets
} // namespace Morvanth
