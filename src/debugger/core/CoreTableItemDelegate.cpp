/*
 * Paints a cell as a badge holding the cell's own text, in colours looked up from the text of
 * column m_nColumn in the same row.
 */
#include "debugger/core/CoreTableItemDelegate.h"

#include "debugger/core/CoreColors.h"

namespace Morvanth::Debugger {

CoreTableItemDelegate::CoreTableItemDelegate(QObject* in_pParent, int in_nColumn)
    : CoreItemDelegate(in_pParent), m_nColumn(in_nColumn)
{
}

void CoreTableItemDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                                  const QModelIndex& in_cIndex) const
{
    // Disabled cells get Qt's plain drawing and skip the badge.
    if (!(in_cOption.state & QStyle::State_Enabled)) {
        QItemDelegate::paint(in_pPainter, in_cOption, in_cIndex);
        return;
    }
    const QString cCore = in_cIndex.sibling(in_cIndex.row(), m_nColumn).data(Qt::DisplayRole).toString();
    // With no core name the cell stays unpainted, even if it has text.
    if (cCore.isEmpty())
        return;
    QStyleOptionViewItem cBadge(in_cOption);
    // A cell 100 pixels wide gets a badge 80 wide, 10 in from either side.
    cBadge.rect = in_cOption.rect.adjusted(10, 0, -10, 0);
    paintCore(in_pPainter, cBadge, coreColors(cCore), cellFont(in_cIndex, in_cOption),
              foreground(in_cIndex, in_cOption), in_cIndex.data(Qt::DisplayRole).toString());
}

QSize CoreTableItemDelegate::sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex&) const
{
    return QSize(in_cOption.decorationSize.width(), 24);
}

} // namespace Morvanth::Debugger
