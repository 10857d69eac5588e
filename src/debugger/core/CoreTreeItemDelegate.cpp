/*
 * Draws a tree cell in two passes: the text delegate paints the cell itself, then bold badges are
 * laid over it from left to right until the width runs out.
 */
#include "debugger/core/CoreTreeItemDelegate.h"

#include "debugger/core/CoreColors.h"
#include "debugger/core/TextColorDelegate.h"

#include <QPainter>

namespace Morvanth::Debugger {

// The helper is a child of the same parent as this delegate, so that parent deletes it.
CoreTreeItemDelegate::CoreTreeItemDelegate(QObject* in_pParent)
    : CoreItemDelegate(in_pParent), m_pTextColor(new TextColorDelegate(in_pParent))
{
}

void CoreTreeItemDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                                 const QModelIndex& in_cIndex) const
{
    m_pTextColor->paint(in_pPainter, in_cOption, in_cIndex);
    const QString cTip = in_cIndex.data(Qt::StatusTipRole).toString();
    if (!(in_cOption.state & QStyle::State_Enabled) || cTip.isEmpty())
        return;
    QFont cFont = cellFont(in_cIndex, in_cOption);
    cFont.setBold(true);
    const QFontMetrics cMetrics(cFont);
    const QColor cFrame = foreground(in_cIndex, in_cOption);
    const QRect& r = in_cOption.rect;
    int nLeft = r.left() + 4;
    for (const QString& cPart : cTip.split(QLatin1Char(':'))) {
        const int nWidth = cMetrics.horizontalAdvance(cPart) + 10;
        // In a cell from 0 to 99 with badges 30 wide, the lefts are 4, 38 and 72; 72 + 30 passes
        // 99, so dots replace the third badge and painting stops. The dots move left when needed
        // to stay inside the cell.
        if (nLeft > r.right() || nLeft + nWidth > r.right()) {
            const QString cMore = QStringLiteral("...");
            const int nMore = cMetrics.horizontalAdvance(cMore);
            in_pPainter->save();
            in_pPainter->setFont(cFont);
            in_pPainter->setPen(cFrame);
            in_pPainter->drawText(QRect(qMax(r.left(), qMin(nLeft, r.right() - nMore)), r.top(), nMore, r.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, cMore);
            in_pPainter->restore();
            return;
        }
        QStyleOptionViewItem cBadge(in_cOption);
        cBadge.rect = QRect(nLeft, r.top(), nWidth, r.height());
        paintCore(in_pPainter, cBadge, coreColors(cPart.left(1)), cFont, cFrame, cPart);
        nLeft += nWidth + 4;
    }
}

QSize CoreTreeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A fixed size, so the hint does not grow with the text or badges.
    return QSize(80, 20);
}

} // namespace Morvanth::Debugger
