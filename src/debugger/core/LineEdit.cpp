/*
 * Lets a watch name editor report certain keys before the base class changes the text, and widens
 * the selection first so that one key press also removes a neighbouring character.
 */
#include "debugger/core/LineEdit.h"

#include <QKeyEvent>

namespace Morvanth::Debugger {

void LineEdit::keyPressEvent(QKeyEvent* in_pEvent)
{
    switch (in_pEvent->key()) {
    case Qt::Key_Backspace:
        // With "abcd" and "cd" selected, the selection grows to "bcd", which the base class then
        // deletes.
        if (hasSelectedText() && selectionStart() > 0) {
            setSelection(selectionStart() - 1, selectedText().size() + 1);
            emit keyPressed(this, in_pEvent);
        }
        break;
    case Qt::Key_Delete:
        if (hasSelectedText())
            setSelection(selectionStart(), selectedText().size() + 1);
        emit keyPressed(this, in_pEvent);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        emit keyPressed(this, in_pEvent);
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(in_pEvent);
}

} // namespace Morvanth::Debugger
