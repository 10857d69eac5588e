/*
 * Fits a tree into QComboBox, which by itself knows only the rows under one root index. A
 * selection therefore moves the root to the item's parent and then sets the row, while findBelow
 * provides the pre-order walk shared by counting, position lookup and the search by data. setItems
 * and clear swap in a new model through replaceModel, and setModel then goes to the first leaf. A
 * press in the popup reaches eventFilter, which makes the pressed item current and lets hidePopup
 * take it over.
 */
#include "widgets/TreeComboBox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>

namespace Morvanth {
namespace Widgets {

namespace {

// Calls in_fVisit for every item below in_cParent in pre-order until it answers true; that item, or an
// invalid index.
QModelIndex findBelow(const QAbstractItemModel* in_pModel, const QModelIndex& in_cParent,
                      const std::function<bool(const QModelIndex&)>& in_fVisit)
{
    for (int nRow = 0; nRow < in_pModel->rowCount(in_cParent); ++nRow) {
        const QModelIndex cIndex = in_pModel->index(nRow, 0, in_cParent);
        if (in_fVisit(cIndex))
            return cIndex;
        // The children come before the next row: A with a1 and a2, followed by B, is visited as A,
        // a1, a2, B.
        const QModelIndex cFound = findBelow(in_pModel, cIndex, in_fVisit);
        if (cFound.isValid())
            return cFound;
    }
    return {};
}

} // namespace

TreeComboBox::TreeComboBox(QWidget* in_pParent) : QComboBox(in_pParent), m_pView(new QTreeView(this))
{
    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setAlternatingRowColors(true);
    m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pView->setWordWrap(true);
    m_pView->setAllColumnsShowFocus(true);
    setView(m_pView);
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // miss the presses.
    m_pView->viewport()->installEventFilter(this);
}

void TreeComboBox::setItems(const QList<QPair<QString, QVariant>>& in_cItems, QChar in_cSeparator)
{
    // Done before the check for an empty list, so that an empty list also removes the old items.
    clear();
    if (in_cItems.isEmpty())
        return;
    QList<QStandardItem*> cGroups;
    for (const auto& cEntry : in_cItems) {
        const int nSeparator = cEntry.first.indexOf(in_cSeparator);
        // With '/' as separator "A/b/c" gives group "A" and leaf "b/c". Without a separator the
        // index is -1, for which left returns the whole text: the path becomes a group with no
        // leaf.
        const QString cGroup = cEntry.first.left(nSeparator);
        // Just the last group is compared, so A/x, B/y, A/z makes two groups named A. A group
        // keeps the data of the path that opened it.
        if (cGroups.isEmpty() || cGroups.last()->text() != cGroup) {
            cGroups << new QStandardItem(cGroup);
            cGroups.last()->setData(cEntry.second, Qt::UserRole);
        }
        if (nSeparator < 0)
            continue;
        auto pLeaf = new QStandardItem(cEntry.first.mid(nSeparator + 1));
        pLeaf->setData(cEntry.second, Qt::UserRole);
        cGroups.last()->appendRow(pLeaf);
    }
    auto pModel = new QStandardItemModel(this);
    for (QStandardItem* pGroup : cGroups)
        pModel->appendRow(pGroup);
    replaceModel(pModel);
}

bool TreeComboBox::selectData(const QVariant& in_cValue, int in_nRole)
{
    const QAbstractItemModel* pModel = model();
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
        // A group carries the same data as its first path, so the search starts below it and finds
        // the leaf. A top-level item is never the result.
        const QModelIndex cFound = findBelow(pModel, pModel->index(nRow, 0), [&](const QModelIndex& in_cIndex) {
            return in_cIndex.data(in_nRole) == in_cValue;
        });
        if (cFound.isValid()) {
            selectExactly(cFound);
            return true;
        }
    }
    return false;
}

int TreeComboBox::count() const
{
    int nCount = 0;
    // The visitor never stops the walk, so groups count too: one group with two leaves gives 3.
    findBelow(model(), QModelIndex(), [&nCount](const QModelIndex&) {
        ++nCount;
        return false;
    });
    return nCount;
}

QVariant TreeComboBox::itemData(int in_nPosition, int in_nRole) const
{
    return indexAt(in_nPosition).data(in_nRole);
}

void TreeComboBox::setCurrentIndex(int in_nPosition)
{
    // A group's position ends at its first leaf. indexAt is invalid only for a model without
    // top-level rows, and then the selection is cleared.
    const QModelIndex cIndex = indexAt(in_nPosition);
    if (cIndex.isValid())
        selectIndex(cIndex, true);
    else
        QComboBox::setCurrentIndex(-1);
}

void TreeComboBox::setCurrentText(const QString& in_cText)
{
    const QAbstractItemModel* pModel = model();
    auto matches = [&in_cText](const QModelIndex& in_cIndex) { return in_cIndex.data().toString() == in_cText; };
    for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
        const QModelIndex cTop = pModel->index(nRow, 0);
        // The top-level item is tried before its children, and a match on it selects its first
        // leaf. Deeper levels are not searched.
        QModelIndex cMatch = matches(cTop) ? cTop : QModelIndex();
        for (int nChild = 0; !cMatch.isValid() && nChild < pModel->rowCount(cTop); ++nChild)
            cMatch = matches(pModel->index(nChild, 0, cTop)) ? pModel->index(nChild, 0, cTop) : QModelIndex();
        if (cMatch.isValid()) {
            selectIndex(cMatch, true);
            return;
        }
    }
    QComboBox::setCurrentText(in_cText);
}

void TreeComboBox::setModel(QAbstractItemModel* in_pModel)
{
    QComboBox::setModel(in_pModel);
    m_pView->expandAll();
    m_pView->setItemsExpandable(false);
    m_pView->setHeaderHidden(true);
    // Not forced: if the first item has no children, the choice made by the base class stands.
    selectIndex(in_pModel->index(0, 0), false);
}

void TreeComboBox::showPopup()
{
    // A selection leaves the root at the chosen item's parent; without this reset the popup would
    // list that one group's children.
    setRootModelIndex(QModelIndex());
    m_pView->expandAll();
    QComboBox::showPopup();
}

void TreeComboBox::hidePopup()
{
    // While the popup is open the root is the whole tree, so the view's current item has to be
    // turned into a parent and a row again.
    if (isVisible() && m_pView->currentIndex().isValid())
        selectIndex(m_pView->currentIndex(), true);
    QComboBox::hidePopup();
}

bool TreeComboBox::eventFilter(QObject* in_pWatched, QEvent* in_pEvent)
{
    if (in_pWatched == m_pView->viewport() && in_pEvent->type() == QEvent::MouseButtonPress) {
        // A press without a move before it (a touch) chooses the item under it as well.
        const QModelIndex cPressed = m_pView->indexAt(static_cast<QMouseEvent*>(in_pEvent)->pos());
        if (cPressed.isValid())
            m_pView->setCurrentIndex(cPressed);
        // Comes after setCurrentIndex because hidePopup reads the view's current item.
        hidePopup();
    }
    return false;
}

void TreeComboBox::clear()
{
    replaceModel(new QStandardItemModel(this));
}

bool TreeComboBox::selectIndex(QModelIndex in_cIndex, bool in_bForce)
{
    const QAbstractItemModel* pModel = model();
    bool bMoved = false;
    // Goes down through first children until an item has none; bMoved records that the item passed
    // in was a branch.
    for (; in_cIndex.isValid() && pModel->rowCount(in_cIndex) > 0; bMoved = true)
        in_cIndex = pModel->index(0, 0, in_cIndex);
    if (!in_cIndex.isValid() || (!bMoved && !in_bForce))
        return false;
    selectExactly(in_cIndex);
    return true;
}

void TreeComboBox::selectExactly(const QModelIndex& in_cIndex)
{
    // The root goes first because the row counts within it: the second leaf of the first group is
    // that group as root and row 1.
    setRootModelIndex(in_cIndex.parent());
    // The qualified call matters: this class's own setCurrentIndex would read the row as a
    // pre-order position and end up here again.
    QComboBox::setCurrentIndex(in_cIndex.row());
}

QModelIndex TreeComboBox::indexAt(int in_nPosition) const
{
    const QAbstractItemModel* pModel = model();
    int nPosition = 0;
    const QModelIndex cFound = findBelow(pModel, QModelIndex(), [&nPosition, in_nPosition](const QModelIndex&) {
        // Counts the visited items from 0: a group with two leaves takes 0 to 2 and the next group
        // is 3. A negative position matches nothing.
        return nPosition++ == in_nPosition;
    });
    return cFound.isValid() ? cFound : pModel->index(pModel->rowCount() - 1, 0);
}

void TreeComboBox::replaceModel(QAbstractItemModel* in_pModel)
{
    // The old model may be the caller's: it goes as well.
    delete QComboBox::model();
    setModel(in_pModel);
}

} // namespace Widgets
} // namespace Morvanth
