#pragma once

#include "debugger/core/CoreItemDelegate.h"

namespace Morvanth::Debugger {

// Draws the items of a core selector's popup with the core name as a badge.
class CoreComboBoxItemDelegate : public CoreItemDelegate
{
    Q_OBJECT

public:
    using CoreItemDelegate::CoreItemDelegate;

    void paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
               const QModelIndex& in_cIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;

    // The core name in an item's text: after its last blank, before a '*'.
    static QString coreNameOf(const QString& in_cText);
};

} // namespace Morvanth::Debugger
