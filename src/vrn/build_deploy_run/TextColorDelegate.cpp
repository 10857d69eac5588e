/*
 * Keeps a cell's own text colour visible under selection by writing it, on a copy of the style
 * option, into the palette role that the base class uses for selected text.
 */
#include "vrn/build_deploy_run/TextColorDelegate.h"

#include <QAbstractItemView>

namespace Morvanth {
namespace Vrn {

void TextColorDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                              const QModelIndex& in_cIndex) const
{
    QStyleOptionViewItem cOption(in_cOption);
    QColor cColor = in_cIndex.data(Qt::ForegroundRole).value<QBrush>().color();
    // Without a foreground role the default brush yields black, which is a valid colour; the
    // invalid one marks the cell as having none.
    if (!in_cIndex.data(Qt::ForegroundRole).isValid())
        cColor = QColor();
    if (cColor.isValid() && cColor != cOption.palette.color(QPalette::WindowText)) {
        const auto* pView = qobject_cast<const QAbstractItemView*>(parent());
        if (pView && pView->hasFocus() && cOption.palette.color(QPalette::Highlight).value() > 128)
            cColor = cColor.lighter(200);
        cOption.palette.setColor(QPalette::HighlightedText, cColor);
    }
    QItemDelegate::paint(in_pPainter, cOption, in_cIndex);
}

} // namespace Vrn
} // namespace Morvanth
