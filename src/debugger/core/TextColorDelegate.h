#pragma once

#include <QItemDelegate>

namespace Morvanth::Debugger {

// Keeps a cell's own text colour (bold) when the cell is selected.
class TextColorDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    // The parent is the tree widget whose focus lightens the colour on a dark selection.
    explicit TextColorDelegate(QObject* in_pParent);

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
               const QModelIndex& in_cIndex) const override;
};

} // namespace Morvanth::Debugger
