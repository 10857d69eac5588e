/*
 * Turns the selection into text for the clipboard and tells the view about cells that were changed
 * without signals. For a copy, the highest selected item fixes the subtree that is walked, and
 * each selected item met there gives one line. For changes, notifyCellsChanged chooses between
 * telling single cells and handing the rows to notifyRowsChanged, depending on how many cells
 * changed and whether their rows are on screen. Both emit the model's dataChanged themselves.
 */
#include "debugger/core/TreeWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QKeyEvent>
#include <QSet>
#include <QtAlgorithms>

namespace Morvanth::Debugger {

namespace {

int depthOf(const QTreeWidgetItem* in_pItem)
{
    // Top-level items have a null parent, so they count 0 and their children 1.
    int nDepth = 0;
    for (const QTreeWidgetItem* p = in_pItem->parent(); p; p = p->parent())
        ++nDepth;
    return nDepth;
}

// The selected items of the subtree in pre-order, until all are met.
void collect(QTreeWidgetItem* in_pItem, const QSet<QTreeWidgetItem*>& in_cSelected, QList<QTreeWidgetItem*>& io_cOut)
{
    // The size check also ends the outer levels of the recursion once the last selected item is
    // found, which spares the rest of a large tree.
    for (int i = 0; i < in_pItem->childCount() && io_cOut.size() < in_cSelected.size(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        if (in_cSelected.contains(pChild))
            io_cOut.append(pChild);
        collect(pChild, in_cSelected, io_cOut);
    }
}

} // namespace

TreeWidget::TreeWidget(QWidget* in_pParent) : QTreeWidget(in_pParent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QString TreeWidget::selectionText() const
{
    const QList<QTreeWidgetItem*> cSelected = selectedItems();
    if (cSelected.isEmpty())
        return QString();
    QTreeWidgetItem* pHighest = nullptr;
    int nDepth = 0;
    int nIndex = 0;
    for (QTreeWidgetItem* pItem : cSelected) {
        const int nItemDepth = depthOf(pItem);
        const QTreeWidgetItem* pParent = pItem->parent() ? pItem->parent() : invisibleRootItem();
        const int nItemIndex = pParent->indexOfChild(pItem);
        // The smallest depth wins, then the smallest index within the item's own parent. On a full
        // tie the item listed first stays.
        if (!pHighest || nItemDepth < nDepth || (nItemDepth == nDepth && nItemIndex < nIndex)) {
            pHighest = pItem;
            nDepth = nItemDepth;
            nIndex = nItemIndex;
        }
    }
    QList<QTreeWidgetItem*> cItems;
    // Starting from the parent rather than the item itself takes in the item's siblings and what
    // lies below them. Selected items outside this subtree give no line.
    collect(pHighest->parent() ? pHighest->parent() : invisibleRootItem(),
            QSet<QTreeWidgetItem*>(cSelected.begin(), cSelected.end()), cItems);
    QString cText;
    for (const QTreeWidgetItem* pItem : cItems) {
        QString cName = pItem->text(0);
        // Ancestors are put in front one by one: "x" below "pos" below "player" becomes "pos/x",
        // then "player/pos/x". The two-argument arg() fills both places in one go, so a percent
        // sign in a name is not taken for a place marker.
        for (const QTreeWidgetItem* p = pItem->parent(); p; p = p->parent())
            cName = tr("%1/%2").arg(p->text(0), cName);
        cText += tr("%1 = %2\n").arg(cName, pItem->text(1));
    }
    return cText;
}

void TreeWidget::copySelection()
{
    const QString cText = selectionText();
    // With nothing selected the clipboard keeps what it held.
    if (!cText.isEmpty())
        QApplication::clipboard()->setText(cText);
}

void TreeWidget::widenColumnToContents(int in_nColumn)
{
    const int nWidth = sizeHintForColumn(in_nColumn);
    if (nWidth > columnWidth(in_nColumn))
        setColumnWidth(in_nColumn, nWidth);
}

void TreeWidget::notifyRowsChanged(const QList<QTreeWidgetItem*>& in_cRows)
{
    struct Span
    {
        int first;
        int last;
    };
    QHash<QTreeWidgetItem*, Span> cSpans;
    // The hash has no stable order, so this list keeps the parents in the order they were first
    // met.
    QList<QTreeWidgetItem*> cParents;
    QTreeWidgetItem* pRoot = invisibleRootItem();
    for (QTreeWidgetItem* pItem : in_cRows) {
        if (!pItem || pItem->treeWidget() != this)
            continue;
        QTreeWidgetItem* pParent = pItem->parent() ? pItem->parent() : pRoot;
        auto it = cSpans.find(pParent);
        // Rows come in tree order: the next row of a parent is most often the one after its last.
        const int nGuess = it == cSpans.end() ? 0 : it->last + 1;
        // A guess past the last child gives null and falls back to the search. For rows 4, 5 and 7
        // of one parent, 5 is found by the guess, 7 is searched for because the guess is 6, and
        // the span becomes 4 to 7, with the unlisted row 6 inside it.
        const int nRow = pParent->child(nGuess) == pItem ? nGuess : pParent->indexOfChild(pItem);
        if (it == cSpans.end()) {
            cSpans.insert(pParent, {nRow, nRow});
            cParents.append(pParent);
        } else {
            it->first = qMin(it->first, nRow);
            it->last = qMax(it->last, nRow);
        }
    }
    QAbstractItemModel* pModel = model();
    for (QTreeWidgetItem* pParent : qAsConst(cParents)) {
        const Span cSpan = cSpans.value(pParent);
        const QModelIndex cParent = pParent == pRoot ? QModelIndex() : indexFromItem(pParent);
        emit pModel->dataChanged(pModel->index(cSpan.first, 0, cParent),
                                 pModel->index(cSpan.last, columnCount() - 1, cParent));
    }
}

void TreeWidget::notifyCellsChanged(const QVector<ChangedRow>& in_cRows)
{
    // About the cells a page of rows shows: beyond that a single repaint of the whole view costs less. A cell
    // told alone is placed on screen by a walk from the top row: rows out of sight are told as spans.
    const int nMostCells = 64;
    // Masks off bits beyond the last column: 3 columns give 7. Shifting a 32-bit value by 32 is
    // undefined, hence the separate case.
    const uint nColumns = columnCount() >= 32 ? ~0u : (1u << columnCount()) - 1;
    int nCells = 0;
    for (const ChangedRow& cRow : in_cRows)
        nCells += qPopulationCount(cRow.columns & nColumns);
    // Many cells are told at once before the rows on screen are looked for, which lays out rows not laid out yet.
    bool bShown = nCells <= nMostCells;
    // A count of 0 skips the search and leaves bShown true; the loop at the end then finds no
    // column to tell.
    if (bShown && nCells > 0) {
        QTreeWidgetItem* pTop = itemAt(0, 0);
        QTreeWidgetItem* pBottom = itemAt(0, viewport()->height() - 1);
        for (int i = 0; i < in_cRows.size() && bShown; ++i)
            bShown = !(in_cRows[i].columns & nColumns) || isOnScreen(in_cRows[i].item, pTop, pBottom);
    }
    // All or nothing: one changed row out of sight sends every changed row through the spans.
    if (!bShown) {
        QList<QTreeWidgetItem*> cRows;
        cRows.reserve(in_cRows.size());
        for (const ChangedRow& cRow : in_cRows)
            if (cRow.columns & nColumns)
                cRows.append(cRow.item);
        notifyRowsChanged(cRows);
        return;
    }
    QAbstractItemModel* pModel = model();
    for (const ChangedRow& cRow : in_cRows) {
        for (int i = 0; i < columnCount() && i < 32; ++i) {
            if (!(cRow.columns & (1u << i)))
                continue;
            // A row that gets here with a column set has passed isOnScreen, so its item is not
            // null and belongs to this tree.
            const QModelIndex cCell = indexFromItem(cRow.item, i);
            emit pModel->dataChanged(cCell, cCell);
        }
    }
}

bool TreeWidget::isOnScreen(const QTreeWidgetItem* in_pItem, const QTreeWidgetItem* in_pTop,
                            const QTreeWidgetItem* in_pBottom) const
{
    if (!in_pItem || !in_pTop || in_pItem->treeWidget() != this || in_pItem->isHidden())
        return false;
    // A collapsed or hidden ancestor hides the item even when its position falls between the top
    // and bottom rows.
    for (const QTreeWidgetItem* p = in_pItem->parent(); p; p = p->parent())
        if (!p->isExpanded() || p->isHidden())
            return false;
    // Lists compare element by element and a prefix sorts first, as the tree shows its rows: {1}
    // comes before {1, 2}, which comes before {2}.
    const QList<int> cPosition = position(in_pItem);
    // No bottom row: the rows end above the view's bottom.
    return position(in_pTop) <= cPosition && (!in_pBottom || cPosition <= position(in_pBottom));
}

QList<int> TreeWidget::position(const QTreeWidgetItem* in_pItem) const
{
    QList<int> cPosition;
    for (const QTreeWidgetItem* p = in_pItem; p; p = p->parent()) {
        const QTreeWidgetItem* pParent = p->parent() ? p->parent() : invisibleRootItem();
        // Climbs from the item and prepends, so the top-level index ends up first: the third child
        // of the second top-level item gives {1, 2}.
        cPosition.prepend(pParent->indexOfChild(const_cast<QTreeWidgetItem*>(p)));
    }
    return cPosition;
}

void TreeWidget::keyPressEvent(QKeyEvent* in_pEvent)
{
    // The base view answers Ctrl+C by copying the current cell's text, so copySelection has to run
    // after it to replace that text. The modifiers must match exactly: Ctrl+Shift+C does not copy
    // here.
    QTreeView::keyPressEvent(in_pEvent);
    if (in_pEvent->key() == Qt::Key_C && in_pEvent->modifiers() == Qt::ControlModifier)
        copySelection();
    emit keyPressed(in_pEvent);
}

} // namespace Morvanth::Debugger
