#pragma once

#include <QStyledItemDelegate>

namespace Morvanth {
namespace Vrn {

// Draws an item's text as rich text (the configuration manager's bold project names).
class RichTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;
};

} // namespace Vrn
} // namespace Morvanth
