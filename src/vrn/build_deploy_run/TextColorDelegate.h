#pragma once

#include <QItemDelegate>

namespace Morvanth {
namespace Vrn {

// Paints a cell that has a text colour of its own in that colour when selected too (lighter while its view
// has the focus on a dark highlight).
class TextColorDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;
};

} // namespace Vrn
} // namespace Morvanth
