#include "ComboBox.h"

#include <QFocusEvent>
#include <QWheelEvent>

ComboBox::ComboBox(QWidget* in_pParent)
    : QComboBox(in_pParent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ComboBox::wheelEvent(QWheelEvent* in_pEvent)
{
    if (m_bChosen && hasFocus())
        QComboBox::wheelEvent(in_pEvent);
    else
        in_pEvent->ignore();
}

// The focus a window passes on when it becomes active is not the user's choice of this box. Its own popup list
// takes the focus for a while: the choice stays.
void ComboBox::focusInEvent(QFocusEvent* in_pEvent)
{
    const Qt::FocusReason nReason = in_pEvent->reason();
    if (nReason != Qt::PopupFocusReason)
        m_bChosen = nReason == Qt::MouseFocusReason || nReason == Qt::TabFocusReason
                    || nReason == Qt::BacktabFocusReason || nReason == Qt::ShortcutFocusReason;
    QComboBox::focusInEvent(in_pEvent);
}

void ComboBox::focusOutEvent(QFocusEvent* in_pEvent)
{
    if (in_pEvent->reason() != Qt::PopupFocusReason)
        m_bChosen = false;
    QComboBox::focusOutEvent(in_pEvent);
}
