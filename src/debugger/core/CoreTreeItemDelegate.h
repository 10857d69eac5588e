#pragma once

#include "debugger/core/CoreItemDelegate.h"

namespace Morvanth::Debugger {

class TextColorDelegate;

// Paints a tree cell with its own text colour, then one badge per ':'-separated part of its status tip,
// coloured as the one-letter name of the part's first character.
class CoreTreeItemDelegate : public CoreItemDelegate
{
    Q_OBJECT

public:
    explicit CoreTreeItemDelegate(QObject* in_pParent);

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
               const QModelIndex& in_cIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;

private:
    TextColorDelegate* m_pTextColor;
};

} // namespace Morvanth::Debugger
