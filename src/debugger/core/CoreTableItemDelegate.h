#pragma once

#include "debugger/core/CoreItemDelegate.h"

namespace Morvanth::Debugger {

// Draws a table's cells as badges in the colours of the core named in the row's core column.
class CoreTableItemDelegate : public CoreItemDelegate
{
    Q_OBJECT

public:
    CoreTableItemDelegate(QObject* in_pParent, int in_nColumn);

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
               const QModelIndex& in_cIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;

private:
    int m_nColumn;
};

} // namespace Morvanth::Debugger
