#pragma once

#include <QItemDelegate>

namespace Morvanth::Debugger {

// Base of the delegates that draw core names as rounded badges in the names' colours.
class CoreItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    // Draws a badge of the colours (background, text) with the frame colour and the text centred; false
    // (nothing drawn) for a cell that is not enabled.
    virtual bool paintCore(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption, const QColor* in_pColors,
                           const QFont& in_cFont, const QColor& in_cFrame, const QString& in_cText) const;

protected:
    static QColor foreground(const QModelIndex& in_cIndex, const QStyleOptionViewItem& in_cOption);
    static QFont cellFont(const QModelIndex& in_cIndex, const QStyleOptionViewItem& in_cOption);
};

} // namespace Morvanth::Debugger
