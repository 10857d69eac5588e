/*
 * Shows the breakpoint manager's list as a tree and turns clicks, keys and menu actions into calls
 * on that manager. A refresh first describes the list as flat rows and compares them with the last
 * ones; if they differ, the tree is filled in three steps: mark the rows stale, match or add rows,
 * delete what is still marked. A row knows its breakpoint by address and by a guarded pointer, and
 * code that wants the object goes through breakpointOf, which checks both the pointer and the
 * manager's list. The slots for user changes are disconnected during a fill, so that filled check
 * boxes don't pass for clicks. Dialogs and core requests may change the list while they run, so
 * the breakpoint is checked again after them.
 */
#include "debugger/core/CoreBreakpoints.h"

#include "debugger/core/TreeWidget.h"
#include "debugger/dialogs/AddressBreakpointDialog.h"
#include "debugger/dialogs/DataBreakpointDialog.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace Morvanth::Debugger {

namespace {

// The order matters: the alignment and width tables in createLayout are indexed by these values.
// Two columns also carry hidden data under Qt::UserRole: the location column holds the row's key,
// the type column the stale mark used during a fill.
enum Column { LocationColumn, CoreColumn, TypeColumn, ExtraColumn };

// How long a change in the location column waits before the check box is read and passed on.
const int s_nToggleDelay = 100;
// The breakpoint object a row was filled from: null once that object is gone, also when a new breakpoint
// is made at the same place in memory and so has the row's key.
const int s_nShownRole = Qt::UserRole + 1;

// A key is the breakpoint's address as a number. It is 0 for a null item and for a row that was
// never given a key, so 0 can stand for "no breakpoint".
quint64 keyOf(const QTreeWidgetItem* in_pItem)
{
    return in_pItem ? in_pItem->data(LocationColumn, Qt::UserRole).toULongLong() : 0;
}

// The key of a row whose breakpoint still exists, else 0.
quint64 liveKeyOf(const QTreeWidgetItem* in_pItem)
{
    const quint64 nKey = keyOf(in_pItem);
    // The guarded pointer is read only when there is a key; an item without one, or no item, gets
    // an empty pointer and ends as 0.
    const QPointer<QObject> pShown =
        nKey ? in_pItem->data(LocationColumn, s_nShownRole).value<QPointer<QObject>>() : QPointer<QObject>();
    // Qt clears the guarded pointer when its object is destroyed, which is what tells a dead key
    // from a live one. The comparison relies on the QObject part of a breakpoint having the same
    // address as the breakpoint itself.
    return pShown && quint64(quintptr(pShown.data())) == nKey ? nKey : 0;
}

void setKey(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint)
{
    const quint64 nKey = quint64(quintptr(in_pBreakpoint));
    // An unchanged row is left alone, which saves two change notifications. If the old object is
    // gone and a new one has its address, the live key is 0, so the test fails and the guarded
    // pointer is renewed.
    if (liveKeyOf(in_pItem) == nKey)
        return;
    in_pItem->setData(LocationColumn, Qt::UserRole, nKey);
    in_pItem->setData(LocationColumn, s_nShownRole, QVariant::fromValue(QPointer<QObject>(in_pBreakpoint)));
}

// Tracepoints have no check box, and their menu offers removal on top-level rows only.
bool isTracepoint(const Breakpoint* in_pBreakpoint)
{
    const int nType = in_pBreakpoint->resourceType();
    return nType == Breakpoint::ResourceType::TraceStart || nType == Breakpoint::ResourceType::TraceEnd;
}

// Empty for kinds other than address and data breakpoints, such as source breakpoints, whose core
// column therefore stays blank.
std::string coreOf(const Breakpoint* in_pBreakpoint)
{
    if (const auto* pAddress = qobject_cast<const AddressBreakpoint*>(in_pBreakpoint))
        return pAddress->coreName();
    if (const auto* pData = qobject_cast<const DataBreakpoint*>(in_pBreakpoint))
        return pData->coreName();
    return std::string();
}

// A top-level row is its own answer. The item must not be null and must still exist.
QTreeWidgetItem* topLevelOf(QTreeWidgetItem* in_pItem)
{
    while (in_pItem->parent())
        in_pItem = in_pItem->parent();
    return in_pItem;
}

// Marks everything below the item but not the item itself, so it can be called on the invisible
// root. Marking goes down the whole subtree because populate visits only the levels it fills;
// children it no longer reaches must keep their mark.
void markStale(QTreeWidgetItem* in_pItem)
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        in_pItem->child(i)->setData(TypeColumn, Qt::UserRole, true);
        markStale(in_pItem->child(i));
    }
}

void removeStale(QTreeWidgetItem* in_pItem)
{
    // Backwards, because a deletion moves the later rows up by one. Deleting a row deletes its
    // children too, so only rows that stay are searched further.
    for (int i = in_pItem->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        if (pChild->data(TypeColumn, Qt::UserRole).toBool())
            delete pChild;
        else
            removeStale(pChild);
    }
}

// The first row of each key, as a search from the first row finds it.
QHash<quint64, QTreeWidgetItem*> rowsByKey(QTreeWidgetItem* in_pParent)
{
    QHash<quint64, QTreeWidgetItem*> cRows;
    // Going backwards lets the first row win: with the same key in rows 1 and 4, row 4 is stored
    // first and then replaced by row 1.
    for (int i = in_pParent->childCount() - 1; i >= 0; --i)
        cRows.insert(keyOf(in_pParent->child(i)), in_pParent->child(i));
    return cRows;
}

bool holds(const BreakpointContainer& in_cContainer, const Breakpoint* in_pBreakpoint)
{
    for (int i = 0; i < in_cContainer.size(); ++i) {
        Breakpoint* pEntry = in_cContainer.at(i);
        if (pEntry == in_pBreakpoint)
            return true;
        // An entry can hold breakpoints of its own, which have child rows in the tree and so must
        // be found as well. The cast reads the listed entry, not the pointer that is being looked
        // for.
        const auto* pChildren = dynamic_cast<const BreakpointContainer*>(pEntry);
        if (pChildren && holds(*pChildren, in_pBreakpoint))
            return true;
    }
    return false;
}

} // namespace

// The tree, the tip and the menu don't exist yet after construction; createLayout makes them,
// which is why the destructor tests for the tree.
CoreBreakpoints::CoreBreakpoints(CoreServices* in_pServices)
    : CoreWidget(in_pServices),
      m_cToggleDelay(QStringLiteral("CoreBreakpoints::onDelayEventToggleBreakpoint()"), s_nToggleDelay, this,
                     &CoreBreakpoints::onDelayEventToggleBreakpoint)
{
    setContextHelpId(QStringLiteral("CoreBreakpoints"));
}

CoreBreakpoints::~CoreBreakpoints()
{
    // The rows' model outlives this part of the object: its last signals must not reach it.
    if (m_pTree)
        disconnect(m_pTree->model(), nullptr, this, nullptr);
}

// Builds the view, either empty or as a copy of another view's tree. The rows are copied before
// the change slots are connected, and the first refresh comes last, when the label, the menu and
// the model's connections it depends on are in place.
QVBoxLayout* CoreBreakpoints::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
    m_pTree = new TreeWidget(this);
    m_pTree->setFrameShape(QFrame::NoFrame);
    m_pTree->setSortingEnabled(true);
    m_pTree->sortByColumn(LocationColumn, Qt::AscendingOrder);
    m_pTree->setAlternatingRowColors(true);
    m_pTree->setColumnCount(4);
    m_pTree->setHeaderLabels({tr("Location"), tr("Core"), tr("Type"), QStringLiteral("...")});
    QTreeWidgetItem* pHeader = m_pTree->headerItem();
    const Qt::Alignment cAlignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignCenter,
                                         Qt::AlignRight | Qt::AlignVCenter};
    const int cWidths[] = {400, 120, 100, 0};
    for (int i = LocationColumn; i <= ExtraColumn; ++i) {
        pHeader->setTextAlignment(i, cAlignments[i]);
        m_pTree->setColumnWidth(i, cWidths[i]);
    }
    m_pTree->header()->setVisible(true);
    // With this policy Qt shows the tree's own list of actions as its context menu, so buildMenu
    // has to empty that list before it builds a new menu.
    m_pTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (auto* pOther = in_pDuplicateOf ? qobject_cast<TreeWidget*>(in_pDuplicateOf->contentWidget()) : nullptr) {
        const bool bSorting = pOther->isSortingEnabled();
        // With sorting on, an added row could land at another index, and topLevelItem(i) in the
        // loop below would then expand the wrong row.
        m_pTree->setSortingEnabled(false);
        m_pTree->setAlternatingRowColors(pOther->alternatingRowColors());
        m_pTree->setHeaderItem(pOther->headerItem()->clone());
        for (int i = 0; i < pOther->columnCount(); ++i)
            m_pTree->setColumnWidth(i, pOther->columnWidth(i));
        // Expanded while the order is still the other tree's; then sorted as the other tree is.
        for (int i = 0; i < pOther->topLevelItemCount(); ++i) {
            // Cloning takes the children and the hidden data along, so the copied rows have their
            // keys and guarded pointers and can be matched by the first refresh.
            m_pTree->addTopLevelItem(pOther->topLevelItem(i)->clone());
            m_pTree->topLevelItem(i)->setExpanded(pOther->topLevelItem(i)->isExpanded());
        }
        // The indicator is set before sorting is switched on, because switching it on sorts by the
        // column and order the indicator shows.
        m_pTree->header()->setSortIndicator(pOther->header()->sortIndicatorSection(),
                                            pOther->header()->sortIndicatorOrder());
        m_pTree->setSortingEnabled(bSorting);
    }
    pLayout->addWidget(m_pTree, 0);
    m_pTipLabel = new QLabel(QStringLiteral("<b>TIP:</b> Pending breakpoints can be activated by <a href=\"symbols\">"
                                            "adding symbols</a> when connected to a device."),
                             this);
    m_pTipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTipLabel->setMinimumHeight(20);
    m_pTipLabel->setMaximumHeight(20);
    // The line is cut rather than widening the dock.
    m_pTipLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_pTipLabel->setEnabled(false);
    connect(m_pTipLabel, &QLabel::linkActivated, this, &CoreBreakpoints::onLinkActivated);
    auto* pTipLayout = new QHBoxLayout;
    pTipLayout->setContentsMargins(10, 0, 10, 0);
    pTipLayout->addWidget(m_pTipLabel);
    pLayout->addLayout(pTipLayout, 0);
    setContentWidget(m_pTree);
    buildMenu();
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, &CoreBreakpoints::onDoubleClicked, Qt::UniqueConnection);
    connect(m_pTree, &TreeWidget::keyPressed, this, &CoreBreakpoints::onKeyPressed, Qt::UniqueConnection);
    // Direct, so that the rows are up to date when the emit in updateData returns.
    connect(this, &CoreBreakpoints::refresh, this, &CoreBreakpoints::onRefresh,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::DirectConnection));
    connectChanges(true);
    // Any change to the rows (a box clicked, rows cleared or sorted) makes the next refresh fill them again.
    QAbstractItemModel* pModel = m_pTree->model();
    // Marks the last description as no longer matching the tree. Without it, a box clicked by the
    // user could keep its new look when the manager's state didn't change, since the descriptions
    // would still be equal.
    const auto forget = [this] { m_bShownValid = false; };
    connect(pModel, &QAbstractItemModel::dataChanged, this, forget);
    connect(pModel, &QAbstractItemModel::rowsInserted, this, forget);
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(pModel, &QAbstractItemModel::layoutChanged, this, forget);
    connect(pModel, &QAbstractItemModel::modelReset, this, forget);
    // A view made after the list was read shows it at once.
    onRefresh();
    return pLayout;
}

// Refreshes only for a call with low priority that asks for it; the return value tells whether
// that happened.
bool CoreBreakpoints::updateData(QObject*, bool in_bHighPriority, bool in_bRefresh)
{
    if (in_bHighPriority || !in_bRefresh)
        return false;
    emit refresh();
    return true;
}

void CoreBreakpoints::coreListUpdated(const QStringList& in_cCores)
{
    CoreWidget::coreListUpdated(in_cCores);
    updateData(this, true, true);
    updateData(this, false, true);
}

// Two things are checked: the object still exists, and the manager still lists it. An object can
// outlive its place in the list, and then it must not be edited or removed through its row. A null
// item gives null, so callers may pass the tree's current item untested.
Breakpoint* CoreBreakpoints::breakpointOf(const QTreeWidgetItem* in_pItem) const
{
    auto* pBreakpoint = reinterpret_cast<Breakpoint*>(quintptr(liveKeyOf(in_pItem)));
    return pBreakpoint && isListed(pBreakpoint) ? pBreakpoint : nullptr;
}

// Compares pointers only: a breakpoint that is gone is never read.
bool CoreBreakpoints::isListed(const Breakpoint* in_pBreakpoint) const
{
    // Without a manager nothing counts as listed, so breakpointOf gives null for every row.
    const BreakpointManager* pManager = m_pServices->breakpointManager();
    return pManager && holds(*pManager, in_pBreakpoint);
}

// Unique connections make a repeated call with true harmless: a click still runs each slot once.
void CoreBreakpoints::connectChanges(bool in_bConnect)
{
    if (!in_bConnect) {
        disconnect(m_pTree, &QTreeWidget::itemChanged, this, &CoreBreakpoints::onChanged);
        disconnect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CoreBreakpoints::onItemSelectionChanged);
        return;
    }
    connect(m_pTree, &QTreeWidget::itemChanged, this, &CoreBreakpoints::onChanged, Qt::UniqueConnection);
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CoreBreakpoints::onItemSelectionChanged,
            Qt::UniqueConnection);
}

// Comparing whether the guarded pointers are null catches a reused address. If a breakpoint was
// destroyed and an equal one made in the same place, the address and texts match, but the old
// entry's pointer is now null, so the lists differ and the rows get their new object.
bool CoreBreakpoints::ShownRow::operator==(const ShownRow& in_cOther) const
{
    return breakpoint == in_cOther.breakpoint && shown.isNull() == in_cOther.shown.isNull() && depth == in_cOther.depth
           && state == in_cOther.state && icon == in_cOther.icon && text == in_cOther.text && core == in_cOther.core && kind == in_cOther.kind
           && stateText == in_cOther.stateText;
}

// Lists the breakpoints depth first, parent before children, with what fillRow shows of them.
// Something newly shown in a row must be added here and to the comparison, or a change to it alone
// will not reach the tree. The depth tells a child from a sibling: A at 0 and B at 1 differ from
// both at 0.
void CoreBreakpoints::describe(const BreakpointContainer& in_cContainer, int in_nDepth, QVector<ShownRow>& io_cShown)
{
    for (int i = 0; i < in_cContainer.size(); ++i) {
        const Breakpoint* pBreakpoint = in_cContainer.at(i);
        // Tracepoints get -1 because their rows show no check box; their state then doesn't count
        // by itself.
        const int nState = isTracepoint(pBreakpoint) ? -1 : pBreakpoint->state();
        // Icons are compared by cache key, which copies of one QIcon share. An icon built anew for
        // each call would look changed at each refresh and cause a fill every time.
        io_cShown.append({pBreakpoint, pBreakpoint, in_nDepth, pBreakpoint->toString(), coreOf(pBreakpoint),
                          pBreakpoint->kindName(), pBreakpoint->stateIcon().cacheKey(), pBreakpoint->stateText(),
                          nState});
        const auto* pChildren = dynamic_cast<const BreakpointContainer*>(pBreakpoint);
        // The same condition as in fillRow: a pending breakpoint has no child rows. The two must
        // agree, or the description would not match the tree.
        if (pChildren && nState != Breakpoint::State::Pending)
            describe(*pChildren, in_nDepth + 1, io_cShown);
    }
}

// The rows are filled again only when what they would show differs from the last fill.
void CoreBreakpoints::onRefresh()
{
    QVector<ShownRow> cShown;
    cShown.reserve(m_cShown.size());
    const BreakpointManager* pManager = m_pServices->breakpointManager();
    if (pManager)
        describe(*pManager, 0, cShown);
    // The tip is about pending breakpoints: shown only while one is listed.
    m_pTipLabel->setVisible(pManager && pManager->hasPending());
    if (!m_bShownValid || cShown != m_cShown)
        fillTree();
    m_cShown.swap(cShown);
    // Has to follow fillTree: the fill's own changes to the model run the slot that clears this
    // flag.
    m_bShownValid = true;
    m_pTipLabel->setEnabled(m_pServices->isDeviceConnected());
    // Rebuilt even when the rows stay the same, because the entries also depend on whether a
    // device is connected.
    buildMenu();
}

// Sorting is off while rows are filled (a changed text would sort the tree at the next row look-up);
// turning it on again sorts once.
void CoreBreakpoints::fillTree()
{
    // Otherwise setting a check box here would reach onChanged, which would make that row current
    // and start a toggle.
    connectChanges(false);
    const bool bSorting = m_pTree->isSortingEnabled();
    m_pTree->setSortingEnabled(false);
    QTreeWidgetItem* pRoot = m_pTree->invisibleRootItem();
    {
        // The stale marks are bookkeeping, taken off again below: the tree need not hear of them.
        const QSignalBlocker cQuiet(m_pTree->model());
        markStale(pRoot);
    }
    if (const BreakpointManager* pManager = m_pServices->breakpointManager())
        populate(*pManager, nullptr);
    // Comes after populate, which has taken the mark off the rows that still have a breakpoint.
    // New rows never had one, and a missing mark reads as false.
    removeStale(pRoot);
    if (bSorting) {
        // Set while sorting is off, so the rows are sorted once, by the next line. A fill thus
        // goes back to ascending locations, whatever column was chosen before.
        m_pTree->header()->setSortIndicator(LocationColumn, Qt::AscendingOrder);
        m_pTree->setSortingEnabled(true);
    } else {
        m_pTree->sortItems(LocationColumn, Qt::AscendingOrder);
    }
    connectChanges(true);
}

void CoreBreakpoints::populate(const BreakpointContainer& in_cContainer, QTreeWidgetItem* in_pParent)
{
    QTreeWidgetItem* pParent = in_pParent ? in_pParent : m_pTree->invisibleRootItem();
    // Rows are matched among this parent's children only. A breakpoint that moved to another
    // parent gets a new row there, and its old row stays stale and is deleted.
    const QHash<quint64, QTreeWidgetItem*> cRows = rowsByKey(pParent);
    for (int i = 0; i < in_cContainer.size(); ++i) {
        Breakpoint* pBreakpoint = in_cContainer.at(i);
        const quint64 nKey = quint64(quintptr(pBreakpoint));
        QTreeWidgetItem* pRow = cRows.value(nKey);
        if (!pRow) {
            addRow(pParent, pBreakpoint);
            continue;
        }
        {
            const QSignalBlocker cQuiet(m_pTree->model());
            // Keeps the row: what is still marked after the pass is deleted by removeStale.
            pRow->setData(TypeColumn, Qt::UserRole, false);
        }
        fillRow(pRow, pBreakpoint);
        // The match went by address alone, so the row may have belonged to an earlier object in
        // the same place; setKey then stores the new one.
        setKey(pRow, pBreakpoint);
    }
}

// Filled before it joins the tree: each setting on a shown row is a notification the tree works on.
void CoreBreakpoints::addRow(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint)
{
    auto* pRow = new QTreeWidgetItem;
    fillRow(pRow, in_pBreakpoint);
    setKey(pRow, in_pBreakpoint);
    in_pParent->addChild(pRow);
    // A new top-level breakpoint becomes the current row; when one fill adds three, the third ends
    // up current. Child rows don't move the current row.
    if (in_pParent == m_pTree->invisibleRootItem())
        m_pTree->setCurrentItem(pRow);
}

// Used for new and existing rows alike, so each value has to be set or cleared here, not left over
// from the last fill. It calls populate for the children, which comes back here for each of them.
void CoreBreakpoints::fillRow(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint)
{
    // Flags and icons are set only when they change: each setting is a notification, changed or not.
    if (!(in_pItem->flags() & Qt::ItemIsUserCheckable))
        in_pItem->setFlags(in_pItem->flags() | Qt::ItemIsUserCheckable);
    in_pItem->setText(LocationColumn, in_pBreakpoint->toString());
    in_pItem->setTextAlignment(LocationColumn, Qt::AlignLeft | Qt::AlignVCenter);
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter);
    in_pItem->setFont(LocationColumn, cFont);
    in_pItem->setText(CoreColumn, QString::fromStdString(coreOf(in_pBreakpoint)));
    in_pItem->setTextAlignment(CoreColumn, Qt::AlignCenter);
    in_pItem->setText(TypeColumn, in_pBreakpoint->kindName());
    in_pItem->setTextAlignment(TypeColumn, Qt::AlignCenter);
    const QIcon cIcon = in_pBreakpoint->stateIcon();
    if (in_pItem->icon(LocationColumn).cacheKey() != cIcon.cacheKey())
        in_pItem->setIcon(LocationColumn, cIcon);
    in_pItem->setToolTip(LocationColumn, in_pBreakpoint->stateText());
    bool bChildren = true;
    if (isTracepoint(in_pBreakpoint)) {
        // An empty value takes the check box away altogether, where Qt::Unchecked would show an
        // empty one.
        in_pItem->setData(LocationColumn, Qt::CheckStateRole, QVariant());
    } else {
        const int nState = in_pBreakpoint->state();
        // Pending counts as checked, like enabled, so a breakpoint waiting to be set looks
        // switched on. Partial shows the third look of the box, and other states stay unchecked.
        Qt::CheckState nCheck = Qt::Unchecked;
        if (nState == Breakpoint::State::Pending || nState == Breakpoint::State::Enabled)
            nCheck = Qt::Checked;
        else if (nState == Breakpoint::State::Partial)
            nCheck = Qt::PartiallyChecked;
        in_pItem->setCheckState(LocationColumn, nCheck);
        // Children of a pending breakpoint are not filled. If it had child rows before, they keep
        // their stale mark and vanish at the end of the fill.
        bChildren = nState != Breakpoint::State::Pending;
    }
    if (const auto* pChildren = dynamic_cast<const BreakpointContainer*>(in_pBreakpoint); pChildren && bChildren)
        populate(*pChildren, in_pItem);
}

void CoreBreakpoints::buildMenu()
{
    for (QAction* pAction : m_pTree->actions())
        m_pTree->removeAction(pAction);
    // Later: the menu is rebuilt from slots of its own actions.
    if (m_pMenu)
        m_pMenu->deleteLater();
    m_pMenu = new QMenu(m_pTree);
    const auto add = [this](const QString& in_cText, void (CoreBreakpoints::*in_pSlot)()) {
        connect(addMenuAction(m_pMenu, in_cText), &QAction::triggered, this, in_pSlot, Qt::UniqueConnection);
    };
    const auto separator = [this] { addMenuAction(m_pMenu, QString())->setSeparator(true); };
    add(tr("New &Address Breakpoint..."), &CoreBreakpoints::onNewAddressAction);
    add(tr("&New Data Breakpoint..."), &CoreBreakpoints::onNewDataAction);
    // The entries follow the current row, while deletion works on the selected rows.
    QTreeWidgetItem* pItem = m_pTree->currentItem();
    Breakpoint* pBreakpoint = breakpointOf(pItem);
    if (!pBreakpoint)
        return;
    const bool bTopLevel = !pItem->parent();
    const int nKind = pBreakpoint->kind();
    if (nKind == Breakpoint::Kind::Address && bTopLevel)
        add(tr("&Edit Address Breakpoint..."), &CoreBreakpoints::onEditAction);
    else if (nKind == Breakpoint::Kind::Data)
        add(tr("&Edit Data Breakpoint..."), &CoreBreakpoints::onEditAction);
    // On a child row this action switches the breakpoint off instead of deleting it; deleteRows
    // makes the difference.
    if (!isTracepoint(pBreakpoint))
        add(tr("&Delete Breakpoint"), &CoreBreakpoints::onDeleteAction);
    else if (bTopLevel)
        add(tr("&Remove Tracepoint"), &CoreBreakpoints::onDeleteAction);
    // Source breakpoints end here: showing a source file needs no device, unlike the entries
    // below.
    if (nKind == Breakpoint::Kind::Source) {
        separator();
        add(tr("&Show Source"), &CoreBreakpoints::onGotoAddressAction);
        return;
    }
    separator();
    if (!m_pServices->isDeviceConnected())
        return;
    if (nKind == Breakpoint::Kind::Address)
        add(tr("&Show Disassembly"), &CoreBreakpoints::onGotoAddressAction);
    addMemoryAction(pItem, pBreakpoint);
}

// "Show" the address space of the breakpoint's core that holds its address.
void CoreBreakpoints::addMemoryAction(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle, in_pItem->text(CoreColumn).toStdString()))
        return;
    uint32_t nIndex = 0;
    // Address breakpoints lie in the program space, the others that get here in the data space.
    const int nResult = in_pBreakpoint->kind() == Breakpoint::Kind::Address
                            ? pApi->cd_get_program_address_space_index(pHandle, &nIndex)
                            : pApi->cd_get_data_address_space_index(pHandle, &nIndex);
    const Device::AddressSpace* pList = nullptr;
    uint32_t nCount = 0;
    // A result of 0 means success. The index comes from a separate query, so it is checked against
    // the list: with 4 spaces, 0 to 3 pass and 4 is refused.
    if (nResult != 0 || pApi->cd_address_spaces_list_get(pHandle, &pList, &nCount) != 0 || !pList || nIndex >= nCount)
        return;
    QAction* pAction = addMenuAction(m_pMenu, tr("Show %1").arg(QString::fromLatin1(pList[nIndex].name)), nIndex);
    connect(pAction, &QAction::triggered, this, &CoreBreakpoints::onGotoMemory, Qt::UniqueConnection);
}

void CoreBreakpoints::onChanged(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (in_nColumn != LocationColumn)
        return;
    // The delayed slot is given no row and reads the tree's current one, so the changed row is
    // made current first.
    m_pTree->setCurrentItem(in_pItem);
    m_cToggleDelay.trigger(false);
}

void CoreBreakpoints::onDelayEventToggleBreakpoint(const Helper::DelayEvent&)
{
    QTreeWidgetItem* pItem = m_pTree->currentItem();
    Breakpoint* pBreakpoint = breakpointOf(pItem);
    // The box is read when the delay ends, not at the click. Only a full check enables; a partial
    // one counts as off. If the breakpoint has gone meanwhile, nothing happens.
    if (BreakpointManager* pManager = m_pServices->breakpointManager(); pManager && pBreakpoint)
        pManager->setBreakpointEnabled(pBreakpoint, pItem->checkState(LocationColumn) == Qt::Checked);
}

void CoreBreakpoints::onDeleteAction()
{
    deleteRows(m_pTree->selectedItems());
}

// A selected row whose top-level row went earlier in the same pass is skipped.
void CoreBreakpoints::deleteRows(const QList<QTreeWidgetItem*>& in_cRows)
{
    // The top-level rows are looked up before the first deletion, because a child's parents can't
    // be asked for once the child was deleted with its top-level row.
    QList<QTreeWidgetItem*> cTops;
    for (QTreeWidgetItem* pItem : in_cRows)
        cTops << topLevelOf(pItem);
    // Holds addresses of deleted rows, which are compared but never read.
    QSet<QTreeWidgetItem*> cGone;
    for (int i = 0; i < in_cRows.size(); ++i) {
        if (cGone.contains(cTops.at(i)))
            continue;
        QTreeWidgetItem* pItem = in_cRows.at(i);
        Breakpoint* pBreakpoint = breakpointOf(pItem);
        BreakpointManager* pManager = m_pServices->breakpointManager();
        if (!pBreakpoint || !pManager)
            continue;
        // A child belongs to its parent breakpoint and is not removed on its own; it is switched
        // off, and only if its box is fully checked.
        if (pItem->parent()) {
            if (pItem->checkState(LocationColumn) == Qt::Checked)
                pManager->setBreakpointEnabled(pBreakpoint, false);
            continue;
        }
        const int nIndex = m_pTree->indexOfTopLevelItem(pItem);
        // The row above becomes current, or the second row when the first goes: index 3 gives 2,
        // index 0 gives 1. For the last remaining row there is no item 1, and the null pointer
        // leaves the tree without a current row.
        QTreeWidgetItem* pNext = m_pTree->topLevelItem(nIndex > 0 ? nIndex - 1 : 1);
        m_pTree->setCurrentItem(pNext);
        cGone.insert(pItem);
        // The breakpoint was read from the row above, as the row can't be asked after this. With
        // the row already gone, a refresh during the removal doesn't meet it.
        delete pItem;
        pManager->removeBreakpoint(pBreakpoint);
    }
}

// A double click in the type or the last column does nothing.
void CoreBreakpoints::onDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (in_nColumn == LocationColumn)
        showLocation(in_pItem);
    else if (in_nColumn == CoreColumn && in_pItem)
        m_pServices->requestCoreSelect(in_pItem->text(CoreColumn).toStdString());
}

std::vector<std::string> CoreBreakpoints::coreNames()
{
    std::vector<std::string> cNames;
    for (const CoreServices::CoreInfo& cInfo : m_pServices->cores(true))
        cNames.push_back(cInfo.name);
    return cNames;
}

// Address widths by core name, for program addresses with true and data addresses with false, so a
// dialog has the width for whichever core is chosen in it.
std::map<std::string, int> CoreBreakpoints::addressDigits(bool in_bProgram)
{
    std::map<std::string, int> cDigits;
    for (const std::string& cName : coreNames())
        cDigits[cName] = m_pServices->addressPadding(cName, in_bProgram);
    return cDigits;
}

QString CoreBreakpoints::rowCore(const QTreeWidgetItem* in_pItem) const
{
    return in_pItem->text(CoreColumn);
}

// The edited breakpoint alone is replaced, by its clone with the dialog's values, so a tracepoint stays one.
// The dialog's loop may change the list: the breakpoint is looked up again after it.
void CoreBreakpoints::onEditAction()
{
    QTreeWidgetItem* pItem = m_pTree->currentItem();
    Breakpoint* pBreakpoint = breakpointOf(pItem);
    // Child rows can't be edited.
    if (!pBreakpoint || pItem->parent())
        return;
    const std::vector<std::string> cCores = coreNames();
    std::unique_ptr<Breakpoint> pCopy;
    if (auto* pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint)) {
        QPointer<AddressBreakpointDialog> pDialog = new AddressBreakpointDialog(this);
        pDialog->setAddress(pAddress->address(), pAddress->addressPadding());
        pDialog->setCores(cCores, pAddress->coreName());
        pDialog->setAddressDigits(addressDigits(true));
        const int nAnswer = pDialog->exec();
        // The loop may have closed this view: its dialog went with it.
        if (!pDialog)
            return;
        // Owns the dialog from here on, so the early return below deletes it too. It is taken over
        // only after the loop, when the guarded pointer shows that the view has not deleted it
        // already.
        const std::unique_ptr<AddressBreakpointDialog> pOwned(pDialog.data());
        if (nAnswer != QDialog::Accepted || !isListed(pBreakpoint))
            return;
        auto* pNew = static_cast<AddressBreakpoint*>(pAddress->clone());
        pCopy.reset(pNew);
        pNew->setCoreName(pDialog->coreName());
        pNew->setAddressPadding(m_pServices->addressPadding(pDialog->coreName(), true));
        pNew->setAddress(pDialog->address());
    } else if (auto* pData = qobject_cast<DataBreakpoint*>(pBreakpoint)) {
        QPointer<DataBreakpointDialog> pDialog = new DataBreakpointDialog(this);
        pDialog->setStartAddress(pData->startAddress());
        pDialog->setLastAddress(pData->lastAddress());
        pDialog->setTrigger(pData->isRead(), pData->isWrite());
        pDialog->setCores(cCores, pData->coreName());
        pDialog->setAddressDigits(addressDigits(false));
        const int nAnswer = pDialog->exec();
        if (!pDialog)
            return;
        const std::unique_ptr<DataBreakpointDialog> pOwned(pDialog.data());
        if (nAnswer != QDialog::Accepted || !isListed(pBreakpoint))
            return;
        auto* pNew = static_cast<DataBreakpoint*>(pData->clone());
        pCopy.reset(pNew);
        pNew->setCoreName(pDialog->coreName());
        pNew->setAddressPadding(m_pServices->addressPadding(pDialog->coreName(), false));
        pNew->setRange(pDialog->startAddress(), pDialog->lastAddress());
        pNew->setAccess(pDialog->isRead(), pDialog->isWrite());
    } else {
        return;
    }
    // The copy starts as pending whatever state the old breakpoint had, since the values it was
    // set with may have changed.
    pCopy->setState(Breakpoint::State::Pending);
    const quint64 nKey = quint64(quintptr(pBreakpoint));
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        if (keyOf(m_pTree->topLevelItem(i)) == nKey)
            deleteRows({m_pTree->topLevelItem(i)});
    if (BreakpointManager* pManager = m_pServices->breakpointManager()) {
        // Normally deleteRows has removed it from the manager already; this covers a breakpoint
        // that had no row.
        if (isListed(pBreakpoint))
            pManager->removeBreakpoint(pBreakpoint);
        // The copy is destroyed when this slot returns, so the manager must not keep this pointer.
        pManager->addBreakpoint(pCopy.get(), true);
    }
}

void CoreBreakpoints::onGotoAddressAction()
{
    showLocation(m_pTree->currentItem());
}

void CoreBreakpoints::showLocation(QTreeWidgetItem* in_pItem)
{
    Breakpoint* pBreakpoint = breakpointOf(in_pItem);
    if (!pBreakpoint)
        return;
    // Copied before the request, which may refill the row.
    const std::string cCore = rowCore(in_pItem).toStdString();
    m_pServices->requestCoreSelect(cCore);
    // The request may have run any slot: the breakpoint is looked up again.
    pBreakpoint = breakpointOf(in_pItem);
    // The cast accepts null, so a breakpoint that vanished during the request ends here quietly.
    // For a data breakpoint, selecting the core is all that happens.
    if (auto* pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint)) {
        if (!m_pServices->isDeviceConnected())
            return;
        const void* pLogical = m_pServices->createProgramAddress(pAddress->coreName(), pAddress->address());
        if (!pLogical)
            return;
        m_pServices->requestDisassembler(pAddress->coreName(), pLogical, false);
        // Addresses made by the services are given back after use; the early return above needs no
        // such call, as no address was made.
        m_pServices->freeAddress(pAddress->coreName(), &pLogical);
    } else if (auto* pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint)) {
        m_pServices->requestSourceFile(std::string(), pSource->fileName(), pSource->lineNumber(false));
    }
}

void CoreBreakpoints::onGotoMemory()
{
    if (!qobject_cast<QAction*>(sender()))
        return;
    Breakpoint* pBreakpoint = breakpointOf(m_pTree->currentItem());
    // A source breakpoint has no address of its own, so its first child stands in for it. Without
    // children the result is null, and the slot ends at the address test below.
    if (auto* pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint))
        pBreakpoint = pSource->size() > 0 ? pSource->at(0) : nullptr;
    std::string cCore;
    const void* pLogical = nullptr;
    if (auto* pData = qobject_cast<DataBreakpoint*>(pBreakpoint)) {
        cCore = pData->coreName();
        pLogical = m_pServices->createDataAddress(cCore, pData->startAddress());
    } else if (auto* pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint)) {
        cCore = pAddress->coreName();
        pLogical = m_pServices->createProgramAddress(cCore, pAddress->address());
    }
    if (!pLogical)
        return;
    m_pServices->requestMemory(cCore, pLogical);
    m_pServices->freeAddress(cCore, &pLogical);
}

void CoreBreakpoints::onItemSelectionChanged()
{
    buildMenu();
}

void CoreBreakpoints::onKeyPressed(QKeyEvent* in_pEvent)
{
    if (in_pEvent && in_pEvent->key() == Qt::Key_Delete)
        onDeleteAction();
}

// Needs a connected device, as the tip itself says; otherwise the click has no effect.
void CoreBreakpoints::onLinkActivated(const QString&)
{
    if (m_pServices->isDeviceConnected())
        m_pServices->addSymbolFile(selectedCore().toStdString(), std::string());
}

void CoreBreakpoints::onNewAddressAction()
{
    AddressBreakpointDialog cDialog(this);
    cDialog.setCores(coreNames(), selectedCore().toStdString());
    cDialog.setAddressDigits(addressDigits(true));
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const std::string cCore = cDialog.coreName();
    // A local object: it ends with this slot, and addBreakpoint gets no ownership of it.
    AddressBreakpoint cBreakpoint(cCore, m_pServices->breakpointIcons());
    // Taken for the core chosen in the dialog, which may differ from the one it was opened with.
    cBreakpoint.setAddressPadding(m_pServices->addressPadding(cCore, true));
    cBreakpoint.setAddress(cDialog.address());
    if (BreakpointManager* pManager = m_pServices->breakpointManager())
        pManager->addBreakpoint(&cBreakpoint, true);
}

void CoreBreakpoints::onNewDataAction()
{
    DataBreakpointDialog cDialog(this);
    // A new data breakpoint is offered with both read and write set.
    cDialog.setTrigger(true, true);
    cDialog.setCores(coreNames(), selectedCore().toStdString());
    cDialog.setAddressDigits(addressDigits(false));
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const std::string cCore = cDialog.coreName();
    DataBreakpoint cBreakpoint(cCore, m_pServices->breakpointIcons());
    cBreakpoint.setAddressPadding(m_pServices->addressPadding(cCore, false));
    cBreakpoint.setRange(cDialog.startAddress(), cDialog.lastAddress());
    cBreakpoint.setAccess(cDialog.isRead(), cDialog.isWrite());
    if (BreakpointManager* pManager = m_pServices->breakpointManager())
        pManager->addBreakpoint(&cBreakpoint, true);
}

} // namespace Morvanth::Debugger
