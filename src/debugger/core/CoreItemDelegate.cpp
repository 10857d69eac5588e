/*
 * Draws a core name as a rounded badge in an item view's cell, and reads a cell's foreground
 * colour and font from the model, falling back on the style option where the model gives none.
 */
#include "debugger/core/CoreItemDelegate.h"

#include <QPainter>

namespace Morvanth::Debugger {

bool CoreItemDelegate::paintCore(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                                 const QColor* in_pColors, const QFont& in_cFont, const QColor& in_cFrame,
                                 const QString& in_cText) const
{
    if (!(in_cOption.state & QStyle::State_Enabled))
        return false;
    const QRect& r = in_cOption.rect;
    // The 16 pixel badge sits in the middle of a 24 pixel band that is centred in the cell: with
    // top 100 and height 30, nTop is 103 and the badge starts at 107.
    const int nTop = r.top() + (r.height() - 24) / 2;
    in_pPainter->save();
    in_pPainter->setRenderHint(QPainter::Antialiasing);
    in_pPainter->setBrush(in_pColors[0]);
    in_pPainter->setPen(in_cFrame);
    in_pPainter->drawRoundedRect(QRect(r.left(), nTop + 4, r.width(), 16), 10, 10);
    in_pPainter->setFont(in_cFont);
    in_pPainter->setPen(in_pColors[1]);
    in_pPainter->drawText(QRect(r.left() + 3, nTop + 2, r.width() - 8, 16), Qt::AlignCenter | Qt::TextSingleLine,
                          in_cText);
    in_pPainter->restore();
    return true;
}

QColor CoreItemDelegate::foreground(const QModelIndex& in_cIndex, const QStyleOptionViewItem& in_cOption)
{
    const QVariant cBrush = in_cIndex.data(Qt::ForegroundRole);
    // A brush without a style still reports a colour, black by default, so NoBrush counts as no
    // colour given.
    if (cBrush.canConvert<QBrush>() && cBrush.value<QBrush>().style() != Qt::NoBrush)
        return cBrush.value<QBrush>().color();
    return in_cOption.palette.color(QPalette::WindowText);
}

QFont CoreItemDelegate::cellFont(const QModelIndex& in_cIndex, const QStyleOptionViewItem& in_cOption)
{
    const QVariant cFont = in_cIndex.data(Qt::FontRole);
    return cFont.canConvert<QFont>() ? cFont.value<QFont>() : in_cOption.font;
}

} // namespace Morvanth::Debugger
