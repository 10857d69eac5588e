#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace Morvanth::Vrn::Welcome {

// The plain styled delegate. Between beginFit and endFit (one fit of a view's columns) cells that the style
// sees alike share one size hint: same text, font, features and layout of the item, no icon, no check box (the
// width asked for a column and the height asked for a row meet there).
class FitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void beginFit();
    void endFit();
    QSize sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const override;

private:
    // What the style reads for the size of a cell without icon and check box.
    struct Cell
    {
        QString m_cText;
        QFont m_cFont;
        QRect m_cRect;
        int m_nFeatures = 0;
        int m_nState = 0;
        int m_nDirection = 0;
        int m_nAlignment = 0;
        int m_nDecorationPosition = 0;
        int m_nElide = 0;
        int m_nPosition = 0;
        const QWidget* m_pWidget = nullptr;

        bool operator==(const Cell& in_cOther) const;
    };
    friend uint qHash(const Cell& in_cCell, uint in_nSeed);

    mutable QHash<Cell, QSize> m_cHints;
    bool m_bFitting = false;
};

} // namespace Morvanth::Vrn::Welcome
