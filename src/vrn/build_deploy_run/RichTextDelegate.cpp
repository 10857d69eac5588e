/*
 * Draws an item in two passes: the style paints it without text, then a QTextDocument paints the
 * HTML into the style's text rectangle. The size hint is measured separately, from the document's
 * plain text.
 */
#include "vrn/build_deploy_run/RichTextDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace Morvanth {
namespace Vrn {

void RichTextDelegate::paint(QPainter* in_pPainter, const QStyleOptionViewItem& in_cOption,
                             const QModelIndex& in_cIndex) const
{
    QStyleOptionViewItem cOption(in_cOption);
    initStyleOption(&cOption, in_cIndex);
    QStyle* pStyle = cOption.widget ? cOption.widget->style() : QApplication::style();
    QTextDocument cDocument;
    cDocument.setDocumentMargin(0);
    cDocument.setDefaultFont(cOption.font);
    cDocument.setTextWidth(cOption.rect.width());
    cDocument.setHtml(cOption.text);
    // Emptied after the document has taken the text and before the style draws, or the raw markup
    // would appear beneath the rich text.
    cOption.text.clear();
    pStyle->drawControl(QStyle::CE_ItemViewItem, &cOption, in_pPainter);

    QAbstractTextDocumentLayout::PaintContext cContext;
    cContext.palette = cOption.palette;
    // The document draws uncoloured text with the Text role, so a selected item needs the
    // highlighted colour put there.
    if (cOption.state & QStyle::State_Active)
        cContext.palette.setColor(QPalette::Text, cOption.palette.color(QPalette::Active, cOption.state & QStyle::State_Selected
                                                                                           ? QPalette::HighlightedText
                                                                                           : QPalette::Text));
    const QRect cText = pStyle->subElementRect(QStyle::SE_ItemViewItemText, &cOption);
    in_pPainter->save();
    in_pPainter->translate(cText.topLeft());
    // The painter's origin is now the text's top left, so the clip moves too: a rectangle at (20,
    // 40) becomes one at (0, 0).
    in_pPainter->setClipRect(cText.translated(-cText.topLeft()));
    cDocument.documentLayout()->draw(in_pPainter, cContext);
    in_pPainter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem& in_cOption, const QModelIndex& in_cIndex) const
{
    QTextDocument cDocument;
    cDocument.setHtml(in_cIndex.data(Qt::DisplayRole).toString());
    QRect cBounds = in_cOption.rect;
    // Text wraps at 200 pixels here, whatever the column's width; the 8 added below widen the
    // result.
    cBounds.setWidth(200);
    const QRect cText =
        in_cOption.fontMetrics.boundingRect(cBounds, Qt::TextWordWrap, cDocument.toPlainText());
    return cText.size() + QSize(8, 0);
}

} // namespace Vrn
} // namespace Morvanth
