/*
 * Paints a popup item the usual way, then lays a core badge over it, coloured by the name cut out
 * of the item's text.
 */
#include "debugger/core/CoreComboBoxItemDelegate.h"

#include "debugger/core/CoreColors.h"

namespace Morvanth::Debugger {

void CoreComboBoxItemDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                                     const QModelIndex& in_cIndex) const
{
    QItemDelegate::paint(in_pPainter, in_cOption, in_cIndex);
    const QString cText = in_cIndex.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem cBadge(in_cOption);
    // Starts 24 pixels in, ends 10 before the right edge and is 8 taller than the row.
    cBadge.rect = in_cOption.rect.adjusted(24, -4, -10, 4);
    paintCore(in_pPainter, cBadge, coreColors(coreNameOf(cText)), cellFont(in_cIndex, in_cOption),
              foreground(in_cIndex, in_cOption), cText);
}

QSize CoreComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex&) const
{
    return QSize(in_cOption.decorationSize.width(), 24);
}

QString CoreComboBoxItemDelegate::coreNameOf(const QString& in_cText)
{
    // Without a blank lastIndexOf() gives -1, so the whole text is kept; "Core 1 abc*" gives
    // "abc".
    const QString cName = in_cText.mid(in_cText.lastIndexOf(QLatin1Char(' ')) + 1);
    const int nStar = cName.indexOf(QLatin1Char('*'));
    return nStar < 0 ? cName : cName.left(nStar);
}

} // namespace Morvanth::Debugger
