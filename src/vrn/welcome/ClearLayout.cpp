/*
 * Empties a layout from the front until takeAt returns null, clearing a nested layout before the
 * item that holds it is deleted.
 */
#include "vrn/welcome/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace Morvanth::Vrn::Welcome {

void clearLayout(QLayout* in_pLayout, bool in_bDeleteWidgets)
{
    while (QLayoutItem* pItem = in_pLayout->takeAt(0)) {
        if (in_bDeleteWidgets)
            delete pItem->widget();
        if (QLayout* pLayout = pItem->layout())
            clearLayout(pLayout, in_bDeleteWidgets);
        delete pItem;
    }
}

} // namespace Morvanth::Vrn::Welcome
