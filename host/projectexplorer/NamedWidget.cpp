/*
 * Passes the parent on to QWidget; the title starts empty.
 */
#include "NamedWidget.h"

namespace ProjectExplorer {

NamedWidget::NamedWidget(QWidget* in_pParent)
    : QWidget(in_pParent)
{
}

} // namespace ProjectExplorer
