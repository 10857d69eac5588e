#include "debugger/core/CoreTree.h"

#include "debugger/core/TextColorDelegate.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/core/VariableItem.h"

#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QSettings>
#include <QSignalBlocker>
#include <QTransform>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

namespace {

const char g_cColumns[] = "columns";
const char g_cItems[] = "items";
const char g_cWidth[] = "width";

void indexSubtree(QTreeWidgetItem* in_pItem, QMultiHash<QString, QTreeWidgetItem*>& io_cIndex)
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        io_cIndex.insert(CoreTree::storedPath(pChild), pChild);
        indexSubtree(pChild, io_cIndex);
    }
}

// Whether the stored value equals a solid brush of the colour, without making one.
bool isSolidBrush(const QVariant& in_cStored, const QColor& in_cColor)
{
    // An empty cell holds no brush.
    if (!in_cStored.isValid())
        return false;
    if (in_cStored.userType() != QMetaType::QBrush)
        return in_cStored == QVariant(QBrush(in_cColor, Qt::SolidPattern));
    const QBrush& cBrush = *static_cast<const QBrush*>(in_cStored.constData());
    return cBrush.style() == Qt::SolidPattern && cBrush.color() == in_cColor && cBrush.transform() == QTransform();
}

// A solid brush of the colour as a variant, the same one for the same colour: rows share it instead of each
// holding a brush of its own.
QVariant solidBrush(const QColor& in_cColor)
{
    static QVector<QPair<QColor, QVariant>> s_cBrushes;
    for (const auto& cBrush : qAsConst(s_cBrushes))
        if (cBrush.first == in_cColor)
            return cBrush.second;
    // Few colours occur; the odd one of a brush set by hand does not make the list grow without end.
    if (s_cBrushes.size() >= 16)
        s_cBrushes.clear();
    s_cBrushes.append({in_cColor, QVariant(QBrush(in_cColor, Qt::SolidPattern))});
    return s_cBrushes.constLast().second;
}

QFont monospace()
{
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter);
    return cFont;
}

// What every new row holds before its text: left-aligned columns with empty tips.
QTreeWidgetItem blankRow()
{
    QTreeWidgetItem cItem;
    for (int i = 0; i < 3; ++i) {
        cItem.setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        cItem.setToolTip(i, QString());
    }
    return cItem;
}

} // namespace

// Items addItems made under parents already in the tree: filled outside it and put in at the end, one block
// of rows per parent, so that the tree hears of each parent's new rows once instead of every cell of them.
struct CoreTree::NewRows
{
    QHash<QTreeWidgetItem*, QTreeWidgetItem*> parents; // new item -> its parent in the tree
    QList<QTreeWidgetItem*> order;                     // those parents, in first-use order
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> children;

    void add(QTreeWidgetItem* in_pParent, QTreeWidgetItem* in_pItem)
    {
        QList<QTreeWidgetItem*>& cChildren = children[in_pParent];
        if (cChildren.isEmpty())
            order.append(in_pParent);
        cChildren.append(in_pItem);
        parents.insert(in_pItem, in_pParent);
    }

    // The item's parent, the root for a top-level item, whether the item is in the tree yet or not.
    QTreeWidgetItem* parentOf(const QTreeWidgetItem* in_pItem, QTreeWidgetItem* in_pRoot) const
    {
        if (QTreeWidgetItem* pParent = in_pItem->parent())
            return pParent;
        return parents.value(const_cast<QTreeWidgetItem*>(in_pItem), in_pRoot);
    }

    // The child indices from the root down to the item, new rows after the parent's present ones: compares
    // items in tree order.
    QList<int> position(const QTreeWidgetItem* in_pItem, QTreeWidgetItem* in_pRoot) const
    {
        QList<int> cPosition;
        for (const QTreeWidgetItem* p = in_pItem; p && p != in_pRoot; p = parentOf(p, in_pRoot)) {
            QTreeWidgetItem* pParent = parentOf(p, in_pRoot);
            auto* pItem = const_cast<QTreeWidgetItem*>(p);
            const auto it = parents.constFind(pItem);
            cPosition.prepend(it == parents.constEnd() ? pParent->indexOfChild(pItem)
                                                       : pParent->childCount() + children.value(pParent).indexOf(pItem));
        }
        return cPosition;
    }

    void insert()
    {
        for (QTreeWidgetItem* pParent : qAsConst(order))
            pParent->addChildren(children.value(pParent));
    }
};

CoreTree::CoreTree(CoreServices* in_pServices, bool in_bClearOnEmptyList)
    : CoreWidget(in_pServices), m_bClearOnEmptyList(in_bClearOnEmptyList)
{
}

QVBoxLayout* CoreTree::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
    auto* pTree = new TreeWidget(this);
    pTree->setFrameShape(QFrame::NoFrame);
    pTree->setItemDelegate(new TextColorDelegate(pTree));
    pTree->setAlternatingRowColors(true);
    pTree->setColumnCount(3);
    pTree->setHeaderLabels({tr("Variable"), tr("Value"), tr(" ")});
    pTree->header()->setStretchLastSection(true);
    pTree->setColumnWidth(0, 140);
    pTree->setColumnWidth(1, 95);
    pTree->setColumnWidth(2, 10);
    pLayout->addWidget(pTree);
    setContentWidget(pTree);
    if (in_pDuplicateOf) {
        if (auto* pSource = qobject_cast<TreeWidget*>(in_pDuplicateOf->contentWidget()))
            copyTree(pSource);
    }
    return pLayout;
}

// The source's rows, header, column widths, sorting and top-level expansion.
void CoreTree::copyTree(const TreeWidget* in_pSource)
{
    TreeWidget* pTree = tree();
    pTree->setSortingEnabled(false);
    pTree->setAlternatingRowColors(in_pSource->alternatingRowColors());
    pTree->setHeaderItem(in_pSource->headerItem()->clone());
    for (int i = 0; i < in_pSource->columnCount(); ++i)
        pTree->setColumnWidth(i, in_pSource->columnWidth(i));
    for (int i = 0; i < in_pSource->topLevelItemCount(); ++i)
        pTree->addTopLevelItem(VariableItem::copyTree(in_pSource->topLevelItem(i)));
    pTree->setSortingEnabled(in_pSource->isSortingEnabled());
    for (int i = 0; i < in_pSource->topLevelItemCount(); ++i)
        pTree->topLevelItem(i)->setExpanded(in_pSource->topLevelItem(i)->isExpanded());
}

void CoreTree::dockAttached()
{
    CoreWidget::dockAttached();
}

void CoreTree::coreListUpdated(const QStringList& in_cCores)
{
    CoreWidget::coreListUpdated(in_cCores);
    if (in_cCores.isEmpty() && m_bClearOnEmptyList)
        clear();
}

void CoreTree::saveState(QSettings& io_cDockSettings, QSettings&)
{
    TreeWidget* pTree = tree();
    if (!pTree)
        return;
    io_cDockSettings.beginGroup(QLatin1String(g_cColumns));
    io_cDockSettings.setValue(QLatin1String(g_cItems), pTree->columnCount());
    for (int i = 0; i < pTree->columnCount(); ++i)
        io_cDockSettings.setValue(QLatin1String(g_cWidth) + QString::number(i), pTree->columnWidth(i));
    io_cDockSettings.endGroup();
}

void CoreTree::restoreState(QSettings& io_cDockSettings, QSettings&)
{
    TreeWidget* pTree = tree();
    if (!pTree)
        return;
    io_cDockSettings.beginGroup(QLatin1String(g_cColumns));
    const int nCount = io_cDockSettings.value(QLatin1String(g_cItems), 0).toInt();
    for (int i = 0; i < nCount; ++i)
        pTree->setColumnWidth(i, io_cDockSettings.value(QLatin1String(g_cWidth) + QString::number(i), 0).toInt());
    io_cDockSettings.endGroup();
}

void CoreTree::clear()
{
    if (TreeWidget* pTree = tree())
        pTree->clear();
}

QTreeWidgetItem* CoreTree::createItem(QTreeWidgetItem* in_pParent, const QString& in_cText)
{
    // Filled before it is put in: the tree hears of the new row once.
    auto* pItem = new QTreeWidgetItem(blankItem());
    pItem->setText(0, in_cText);
    if (in_pParent)
        in_pParent->addChild(pItem);
    return pItem;
}

const QTreeWidgetItem& CoreTree::blankItem()
{
    // A copy of one blank row shares its cells until they change, instead of building the same cells again
    // for every row.
    static const QTreeWidgetItem s_cBlank = blankRow();
    return s_cBlank;
}

QString CoreTree::storedPath(const QTreeWidgetItem* in_pItem)
{
    if (in_pItem->type() == VariableItem::Type)
        return static_cast<const VariableItem*>(in_pItem)->storedPath();
    return in_pItem->data(0, Qt::UserRole).toString();
}

void CoreTree::setStoredPath(QTreeWidgetItem* in_pItem, const QString& in_cPath, PathIndex* io_pIndex)
{
    if (io_pIndex) {
        const QString cOld = storedPath(in_pItem);
        if (cOld == in_cPath)
            return;
        io_pIndex->remove(cOld, in_pItem);
        io_pIndex->insert(in_cPath, in_pItem);
    }
    in_pItem->setData(0, Qt::UserRole, in_cPath);
}

QTreeWidgetItem* CoreTree::findItem(const QString& in_cPath, QTreeWidgetItem* in_pParent, bool in_bExpandedOnly,
                                    const QTreeWidgetItem* in_pAfter) const
{
    TreeWidget* pTree = tree();
    if (!pTree)
        return nullptr;
    QTreeWidgetItem* pStart = in_pParent ? in_pParent : pTree->invisibleRootItem();
    if (in_pParent && in_bExpandedOnly && (!in_pParent->treeWidget() || !in_pParent->isExpanded()))
        return nullptr;
    bool bPassed = !in_pAfter;
    // Depth first over the children whose stored path begins the path.
    QList<QTreeWidgetItem*> cStack{pStart};
    QList<int> cNext{0};
    while (!cStack.isEmpty()) {
        QTreeWidgetItem* pItem = cStack.last();
        if (cNext.last() >= pItem->childCount()) {
            cStack.removeLast();
            cNext.removeLast();
            continue;
        }
        QTreeWidgetItem* pChild = pItem->child(cNext.last()++);
        const QString cChildPath = storedPath(pChild);
        if (cChildPath == in_cPath) {
            if (bPassed)
                return pChild;
            bPassed = pChild == in_pAfter;
        } else if (in_cPath.startsWith(cChildPath) && pChild->childCount() > 0 &&
                   !(in_bExpandedOnly && !pChild->isExpanded())) {
            cStack.append(pChild);
            cNext.append(0);
        }
    }
    return nullptr;
}

// What findItem without after or expansion check gives, through the index: the first item of the path in
// tree order whose ancestors below the start all have stored paths that begin the path.
QTreeWidgetItem* CoreTree::findIndexed(const QString& in_cPath, QTreeWidgetItem* in_pStart,
                                       const PathIndex& in_cIndex, const NewRows* in_pNew) const
{
    auto it = in_cIndex.constFind(in_cPath);
    if (it == in_cIndex.constEnd())
        return nullptr;
    const NewRows cNone;
    const NewRows& cNew = in_pNew ? *in_pNew : cNone;
    QTreeWidgetItem* pRoot = tree()->invisibleRootItem();
    QTreeWidgetItem* pFound = nullptr;
    // The items of one path follow each other in the index.
    for (; it != in_cIndex.constEnd() && it.key() == in_cPath; ++it) {
        QTreeWidgetItem* pCandidate = it.value();
        QTreeWidgetItem* p = cNew.parentOf(pCandidate, pRoot);
        while (p != in_pStart && p != pRoot) {
            const QString cPath = storedPath(p);
            if (cPath == in_cPath || !in_cPath.startsWith(cPath))
                break;
            p = cNew.parentOf(p, pRoot);
        }
        if (p != in_pStart)
            continue;
        if (!pFound || cNew.position(pCandidate, pRoot) < cNew.position(pFound, pRoot))
            pFound = pCandidate;
    }
    return pFound;
}

QTreeWidgetItem* CoreTree::findOrCreateItem(const QString& in_cPath, const QString& in_cPrefix,
                                            QTreeWidgetItem* in_pParent, const QTreeWidgetItem* in_pAfter)
{
    return findOrCreate(in_cPath, in_cPrefix, in_pParent, in_pAfter, nullptr);
}

QTreeWidgetItem* CoreTree::findOrCreate(const QString& in_cPath, const QString& in_cPrefix,
                                        QTreeWidgetItem* in_pParent, const QTreeWidgetItem* in_pAfter,
                                        PathIndex* io_pIndex, NewRows* io_pNew, const MakeRow* in_pMake)
{
    const int nPrefix = in_cPath.indexOf(in_cPrefix);
    const QStringRef cRemainder = nPrefix < 0 ? QStringRef() : in_cPath.midRef(nPrefix + in_cPrefix.size());
    const int nSlash = cRemainder.indexOf(QLatin1Char('/'), 1);
    const QStringRef cComponent = nSlash < 0 ? cRemainder : cRemainder.left(nSlash);
    // The last component right after the prefix ends the path: the path is the item's own.
    const QString cItemPath = nPrefix == 0 && nSlash < 0 ? in_cPath : in_cPrefix + cComponent;
    QTreeWidgetItem* pItem = nullptr;
    QTreeWidgetItem* pParent = in_pParent ? in_pParent : tree()->invisibleRootItem();
    if (io_pIndex && !in_pAfter)
        pItem = findIndexed(cItemPath, pParent, *io_pIndex, io_pNew);
    else
        pItem = findItem(cItemPath, in_pParent, false, in_pAfter);
    if (!pItem) {
        const QString cText = cComponent.mid(1).toString();
        if (nSlash < 0 && in_pMake && *in_pMake)
            pItem = (*in_pMake)(in_cPath, cText);
        if (!pItem)
            pItem = createItem(nullptr, cText);
        // An indexed row of an empty path stores none: it goes straight under its own.
        if (!io_pIndex || !cItemPath.isEmpty())
            pItem->setData(0, Qt::UserRole, cItemPath);
        if (io_pIndex)
            io_pIndex->insert(cItemPath, pItem);
        if (io_pNew && pParent->treeWidget())
            io_pNew->add(pParent, pItem);
        else
            pParent->addChild(pItem);
    }
    return nSlash < 0 ? pItem : findOrCreate(in_cPath, cItemPath, pItem, nullptr, io_pIndex, io_pNew, in_pMake);
}

void CoreTree::addItems(QTreeWidgetItem* in_pParent, const QString& in_cPrefix, const QStringList& in_cPaths,
                        QList<QTreeWidgetItem*>* out_pItems,
                        const std::function<void(QTreeWidgetItem*, const QString&)>& in_fFill,
                        const MakeRow& in_fMake)
{
    TreeWidget* pTree = tree();
    if (!pTree)
        return;
    const bool bSorting = pTree->isSortingEnabled();
    pTree->setSortingEnabled(false);
    QTreeWidgetItem* pStart = in_pParent ? in_pParent : pTree->invisibleRootItem();
    // The same paths over the rows the last add left find the same items again: no index is needed.
    const bool bTop = pStart == pTree->invisibleRootItem() && !bSorting;
    if (const QVector<QTreeWidgetItem*>* pFound = bTop ? foundAgain(in_cPrefix, in_cPaths) : nullptr) {
        const QVector<QTreeWidgetItem*> cFound = *pFound;
        for (int i = 0; i < cFound.size(); ++i) {
            if (out_pItems)
                out_pItems->append(cFound[i]);
            if (in_fFill)
                in_fFill(cFound[i], in_cPaths[i]);
        }
        pTree->setSortingEnabled(bSorting);
        return;
    }
    m_cFound = FoundRows();
    PathIndex cIndex;
    cIndex.reserve(in_cPaths.size());
    indexSubtree(pStart, cIndex);
    NewRows cNew;
    QVector<QTreeWidgetItem*> cFound;
    bool bAllFound = bTop;
    if (bAllFound)
        cFound.reserve(in_cPaths.size());
    for (const QString& cPath : in_cPaths) {
        QTreeWidgetItem* pItem = findIndexed(cPath, pStart, cIndex, &cNew);
        if (!pItem) {
            bAllFound = false;
            pItem = findOrCreate(cPath, in_cPrefix, in_pParent, nullptr, &cIndex, &cNew, &in_fMake);
            setStoredPath(pItem, cPath, &cIndex);
        }
        if (bAllFound)
            cFound.append(pItem);
        if (out_pItems)
            out_pItems->append(pItem);
        if (in_fFill)
            in_fFill(pItem, cPath);
    }
    cNew.insert();
    if (bAllFound)
        rememberFound(in_cPrefix, in_cPaths, std::move(cFound));
    pTree->setSortingEnabled(bSorting);
    if (bSorting)
        pTree->sortItems(0, Qt::AscendingOrder);
}

void CoreTree::collectShape(const QTreeWidgetItem* in_pItem, QVector<ShapeRow>& io_cRows)
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        const QTreeWidgetItem* pChild = in_pItem->child(i);
        io_cRows.append({pChild, pChild->childCount(), storedPath(pChild)});
        collectShape(pChild, io_cRows);
    }
}

bool CoreTree::hasShape(const QTreeWidgetItem* in_pItem, const QVector<ShapeRow>& in_cRows, int& io_nRow)
{
    const int nChildren = in_pItem->childCount();
    for (int i = 0; i < nChildren; ++i) {
        const QTreeWidgetItem* pChild = in_pItem->child(i);
        if (io_nRow >= in_cRows.size())
            return false;
        const ShapeRow& cRow = in_cRows[io_nRow++];
        if (cRow.item != pChild || cRow.children != pChild->childCount())
            return false;
        const bool bSamePath = pChild->type() == VariableItem::Type
                                   ? static_cast<const VariableItem*>(pChild)->storedPath() == cRow.path
                                   : storedPath(pChild) == cRow.path;
        if (!bSamePath || !hasShape(pChild, in_cRows, io_nRow))
            return false;
    }
    return true;
}

const QVector<QTreeWidgetItem*>* CoreTree::foundAgain(const QString& in_cPrefix, const QStringList& in_cPaths) const
{
    if (m_cFound.items.isEmpty() || m_cFound.prefix != in_cPrefix || m_cFound.paths != in_cPaths)
        return nullptr;
    int nRow = 0;
    const bool bSame = hasShape(tree()->invisibleRootItem(), m_cFound.rows, nRow) && nRow == m_cFound.rows.size();
    return bSame ? &m_cFound.items : nullptr;
}

void CoreTree::rememberFound(const QString& in_cPrefix, const QStringList& in_cPaths,
                             QVector<QTreeWidgetItem*>&& in_cItems)
{
    m_cFound.prefix = in_cPrefix;
    m_cFound.paths = in_cPaths;
    m_cFound.items = std::move(in_cItems);
    m_cFound.rows.clear();
    collectShape(tree()->invisibleRootItem(), m_cFound.rows);
}

QString CoreTree::itemPath(QTreeWidgetItem* in_pItem)
{
    QStringList cNames;
    for (QTreeWidgetItem* p = in_pItem; p; p = p->parent())
        cNames.prepend(p->text(0));
    return cNames.join(QLatin1Char('/'));
}

bool CoreTree::isTopLevelItem(QTreeWidgetItem* in_pItem) const
{
    return !in_pItem->parent() || (tree() && in_pItem->parent() == tree()->invisibleRootItem());
}

void CoreTree::removeChildren(QTreeWidgetItem* in_pItem)
{
    while (in_pItem->childCount() > 0)
        delete in_pItem->takeChild(0);
}

void CoreTree::updateValues(const ValueUpdate* in_pUpdates, int in_nCount, int in_nFlags)
{
    // Each change is told to the tree, whose listeners may add item widgets: every row looks for its own.
    for (int i = 0; i < in_nCount; ++i)
        updateValue(in_pUpdates[i], in_nFlags, true);
}

void CoreTree::updateValuesQuietly(const ValueUpdate* in_pUpdates, int in_nCount, int in_nFlags,
                                   QVector<bool>& io_cChanged)
{
    TreeWidget* pTree = tree();
    if (!pTree)
        return;
    io_cChanged.resize(qMax(io_cChanged.size(), in_nCount));
    // No one hears of the changes, so no item widget comes meanwhile: the tree is looked at once for boxes.
    const bool bBoxes = hasComboBoxes();
    const QSignalBlocker cQuiet(pTree->model());
    for (int i = 0; i < in_nCount; ++i)
        if (updateValue(in_pUpdates[i], in_nFlags, bBoxes))
            io_cChanged[i] = true;
}

bool CoreTree::hasComboBoxes() const
{
    TreeWidget* pTree = tree();
    return pTree && pTree->findChild<QComboBox*>();
}

bool CoreTree::updateValue(const ValueUpdate& in_cUpdate, int in_nFlags, bool in_bBoxes)
{
    TreeWidget* pTree = tree();
    QTreeWidgetItem* pItem = in_cUpdate.item;
    if (!pItem)
        return false;
    // Font and colour are read once; a cell that holds the value already is not set again.
    const QVariant cOldForeground = pItem->data(1, Qt::ForegroundRole);
    QColor cColor = in_cUpdate.dimmed ? QColor(Qt::gray) : pTree->palette().color(QPalette::WindowText);
    if (!(in_nFlags & ResetColors))
        cColor = qvariant_cast<QBrush>(cOldForeground).color();
    const QString cOld = pItem->text(1);
    bool bChanged = false;
    if (in_cUpdate.text != cOld && in_cUpdate.text.trimmed() != cOld.trimmed()) {
        pItem->setText(1, in_cUpdate.text);
        pItem->setData(1, Qt::UserRole, in_cUpdate.data);
        if ((in_nFlags & MarkChanges) && !cOld.isEmpty())
            cColor = in_cUpdate.dimmed ? QColor(255, 106, 0) : QColor(Qt::red);
        bChanged = true;
    }
    static const QVariant s_cFontData(monospace());
    // Only fonts and brushes are stored in these roles: the stored values compare as the cast ones.
    const QVariant cOldFont = pItem->data(1, Qt::FontRole);
    const bool bNewFont = !cOldFont.isValid() || cOldFont != s_cFontData;
    const bool bNewBrush = !isSolidBrush(cOldForeground, cColor);
    bChanged = bChanged || bNewFont || bNewBrush;
    if (bNewFont)
        pItem->setData(1, Qt::FontRole, s_cFontData);
    if (bNewBrush)
        pItem->setData(1, Qt::ForegroundRole, solidBrush(cColor));
    auto* pCombo = in_bBoxes ? qobject_cast<QComboBox*>(pTree->itemWidget(pItem, 1)) : nullptr;
    if (pCombo)
        pCombo->setStyleSheet(
            QStringLiteral("color: rgb(%1,%2,%3);").arg(cColor.red()).arg(cColor.green()).arg(cColor.blue()));
    return bChanged;
}

TreeWidget* CoreTree::tree() const
{
    return qobject_cast<TreeWidget*>(contentWidget());
}

} // namespace Morvanth::Debugger
