/*
 * Paints each cell through the base delegate, first moving the cell's own foreground colour into
 * the highlighted text colour of a copied style option, so that selecting the cell does not hide
 * it.
 */
#include "debugger/core/TextColorDelegate.h"

#include <QWidget>

namespace Morvanth::Debugger {

TextColorDelegate::TextColorDelegate(QObject* in_pParent) : QItemDelegate(in_pParent) {}

void TextColorDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                              const QModelIndex& in_cIndex) const
{
    QStyleOptionViewItem cOption(in_cOption);
    const QVariant cBrush = in_cIndex.data(Qt::ForegroundRole);
    QColor cColor = cBrush.canConvert<QBrush>() ? cBrush.value<QBrush>().color() : QColor();
    // A cell without a brush yields an invalid colour and, like one in the plain text colour, is
    // painted unaltered.
    if (cColor.isValid() && cColor != cOption.palette.color(QPalette::WindowText)) {
        auto* pTree = qobject_cast<QWidget*>(parent());
        if (pTree && pTree->hasFocus() && cOption.palette.color(QPalette::Highlight).value() > 128)
            cColor = cColor.lighter(150);
        cOption.palette.setColor(QPalette::HighlightedText, cColor);
        cOption.font.setBold(true);
    }
    QItemDelegate::paint(in_pPainter, cOption, in_cIndex);
}

} // namespace Morvanth::Debugger
