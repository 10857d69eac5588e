/*
 * Lets the table handle a key press first, then signals it.
 */
#include "debugger/core/TableWidget.h"

namespace Morvanth::Debugger {

void TableWidget::keyPressEvent(QKeyEvent* in_pEvent)
{
    QAbstractItemView::keyPressEvent(in_pEvent);
    emit keyPressed(in_pEvent);
}

} // namespace Morvanth::Debugger
