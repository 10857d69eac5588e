#include "ComboBox.h"

#include <QWheelEvent>

ComboBox::ComboBox()
    : QComboBox(nullptr)
{
}

void ComboBox::wheelEvent(QWheelEvent* in_pEvent)
{
    in_pEvent->ignore();
}
