/*
 * Measures cells that look alike to the style once during a column fit. beginFit empties the cache
 * and turns it on, sizeHint fills and reads it, and endFit turns it off and drops the hints.
 * Outside that span sizeHint passes straight to the base class.
 */
#include "vrn/welcome/FitDelegate.h"

#include <QApplication>

namespace Morvanth::Vrn::Welcome {

bool FitDelegate::Cell::operator==(const Cell& in_cOther) const
{
    return m_cText == in_cOther.m_cText && m_cFont == in_cOther.m_cFont && m_cRect == in_cOther.m_cRect
           && m_nFeatures == in_cOther.m_nFeatures && m_nState == in_cOther.m_nState
           && m_nDirection == in_cOther.m_nDirection && m_nAlignment == in_cOther.m_nAlignment
           && m_nDecorationPosition == in_cOther.m_nDecorationPosition && m_nElide == in_cOther.m_nElide
           && m_nPosition == in_cOther.m_nPosition && m_pWidget == in_cOther.m_pWidget;
}

uint qHash(const FitDelegate::Cell& in_cCell, uint in_nSeed)
{
    // Three of the compared fields are enough here: equal cells still get equal hashes, and
    // operator== tells apart those that collide.
    return qHash(in_cCell.m_cText, in_nSeed) ^ uint(in_cCell.m_nFeatures) ^ (uint(in_cCell.m_cFont.weight()) << 8);
}

void FitDelegate::beginFit()
{
    m_cHints.clear();
    m_bFitting = true;
}

void FitDelegate::endFit()
{
    // Hints do not outlive the fit, since a later change of style would not show in the key.
    m_bFitting = false;
    m_cHints.clear();
}

QSize FitDelegate::sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const
{
    // A size set by the model takes precedence in the base class, so such cells bypass the cache.
    if (!m_bFitting || in_cIndex.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(in_cOption, in_cIndex);
    QStyleOptionViewItem cOption = in_cOption;
    // Text, font and features come from the model here, so this must precede the checks and the
    // key.
    initStyleOption(&cOption, in_cIndex);
    // The key holds no icon or check box size, so two such cells could wrongly share a hint.
    if (cOption.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))
        return QStyledItemDelegate::sizeHint(in_cOption, in_cIndex);
    // The size of the cell's rectangle only bounds wrapped text.
    const QRect cRect = cOption.features & QStyleOptionViewItem::WrapText ? cOption.rect
                                                                          : QRect(cOption.rect.topLeft(), QSize());
    const Cell cCell{cOption.text, cOption.font, cRect, int(cOption.features), int(cOption.state),
                     int(cOption.direction), int(cOption.displayAlignment), int(cOption.decorationPosition),
                     int(cOption.textElideMode), int(cOption.viewItemPosition), cOption.widget};
    auto pHint = m_cHints.constFind(cCell);
    if (pHint == m_cHints.constEnd()) {
        // What the base class computes, from the option already made.
        const QWidget* pWidget = in_cOption.widget;
        const QStyle* pStyle = pWidget ? pWidget->style() : QApplication::style();
        pHint = m_cHints.insert(cCell, pStyle->sizeFromContents(QStyle::CT_ItemViewItem, &cOption, QSize(), pWidget));
    }
    return *pHint;
}

} // namespace Morvanth::Vrn::Welcome
