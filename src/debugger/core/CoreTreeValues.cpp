/*
 * Adds searching, in-place editing, a context menu, deferred refreshing and remembered expansion
 * to a tree of values. Reads and writes of single items go through updateItem, valueText and
 * write, while whole-tree work passes through reloadItems and refreshItems. Reload and refresh
 * requests are kept apart by priority, in pairs of flags indexed 0 and 1, so a hidden view can
 * note what it owes and do it when shown. A write or read may rebuild the rows and delete items,
 * so the editing code compares m_nRowsBuilt before and after such calls. createLayout has to run
 * before the tree's signals reach these slots.
 */
#include "debugger/core/CoreTreeValues.h"

#include "debugger/core/TreeWidget.h"
#include "debugger/dialogs/DataBreakpointDialog.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace Morvanth::Debugger {

namespace {

// Names in the stored settings, giving keys such as layouts/layout0/CoreURI and
// layouts/layout0/items/item0. saveState and restoreState share them; with a changed name, lists
// stored earlier are no longer found.
const char g_cLayouts[] = "layouts";
const char g_cLayout[] = "layout";
const char g_cCoreURI[] = "CoreURI";
const char g_cItems[] = "items";
const int g_nSearchIcon = 56;

// Turns flags into the index of the two-element flag arrays: 1 for high priority, 0 for the rest.
int priority(int in_nFlags)
{
    return (in_nFlags & CoreTreeValues::HighPriorityFlag) ? 1 : 0;
}

} // namespace

// Up and Down are taken for stepping through the matches and do not reach the line edit; other
// keys keep their usual effect.
void CoreLineEdit::keyPressEvent(QKeyEvent* in_pEvent)
{
    if (in_pEvent->key() == Qt::Key_Up)
        emit previous();
    else if (in_pEvent->key() == Qt::Key_Down)
        emit next();
    else
        QLineEdit::keyPressEvent(in_pEvent);
}

// The search box starts without a parent, so until a layout gives it one this object has to delete
// it.
CoreTreeValues::CoreTreeValues(CoreServices* in_pServices, bool in_bClearOnEmptyList)
    : CoreTree(in_pServices, in_bClearOnEmptyList), m_pSearch(new CoreLineEdit)
{
}

CoreTreeValues::~CoreTreeValues()
{
    // An editor still open commits when the tree goes, after this view's own part: it reaches no slot of it.
    disconnectItemChanged();
    m_pEditItem = nullptr;
    // With a parent the box is deleted by Qt; deleting it here as well would free it twice.
    if (!m_pSearch->parent())
        delete m_pSearch;
}

QVBoxLayout* CoreTreeValues::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreTree::createLayout(in_cRow, in_pDuplicateOf);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pSearch);
    pRow->addLayout(new QVBoxLayout);
    m_pSpin = new QSpinBox(this);
    // Just the arrows of this narrow box matter: onSpinChanged looks at the direction of a change,
    // and the range leaves room for many steps either way. The start value is set before the
    // signal is connected, so it causes no step.
    m_pSpin->setRange(-1000, 1000);
    m_pSpin->setValue(0);
    m_pSpin->setMaximumWidth(16);
    pRow->addWidget(m_pSpin);
    auto* pFind = new QPushButton(this);
    if (const BreakpointIcons* pIcons = m_pServices ? m_pServices->breakpointIcons() : nullptr)
        pFind->setIcon((*pIcons)[g_nSearchIcon]);
    pFind->setToolTip(tr("find next"));
    pRow->addWidget(pFind);
    pLayout->addLayout(pRow);

    // With unique connections a second call cannot make a slot run twice for one signal of the
    // same sender. Qt supports this for member functions but not for lambdas.
    const auto eUnique = Qt::UniqueConnection;
    connect(pFind, &QPushButton::clicked, this, &CoreTreeValues::onItemNext, eUnique);
    connect(m_pSearch, &QLineEdit::returnPressed, this, &CoreTreeValues::onItemNext, eUnique);
    connect(m_pSearch, &QLineEdit::textChanged, this, &CoreTreeValues::onSearchChanged, eUnique);
    connect(m_pSearch, &CoreLineEdit::previous, this, &CoreTreeValues::onItemPrevious, eUnique);
    connect(m_pSearch, &CoreLineEdit::next, this, &CoreTreeValues::onItemNext, eUnique);
    connect(m_pSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CoreTreeValues::onSpinChanged, eUnique);
    TreeWidget* pTree = tree();
    pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pTree, &QWidget::customContextMenuRequested, this, &CoreTreeValues::onCustomContextMenuRequested, eUnique);
    connect(pTree, &TreeWidget::keyPressed, this, &CoreTreeValues::onKeyPressed, eUnique);
    connect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreTreeValues::onItemDoubleClicked, eUnique);
    connect(pTree, &QTreeWidget::currentItemChanged, this, &CoreTreeValues::onCurrentItemChanged, eUnique);
    connectItemExpanded();
    if (SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr)
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &CoreTreeValues::onSymbolsChanged, eUnique);
    return pLayout;
}

void CoreTreeValues::clear()
{
    // The counter tells a caller further up the stack that the items it holds are gone, as
    // onItemChanged checks after each read or write.
    ++m_nRowsBuilt;
    CoreTree::clear();
    m_pSearchHit = nullptr;
    m_pEditItem = nullptr;
}

// Deletes nothing and reports that with false; onKeyPressed calls it for the Delete key and does
// not use the result.
bool CoreTreeValues::deleteCurrentItem()
{
    return false;
}

// True means an editor is open, whether it was open before or is opened now. Items with children
// are refused, as in onItemDoubleClicked.
bool CoreTreeValues::editCurrentItem()
{
    if (m_pEditItem)
        return true;
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    if (!pItem || pItem->childCount() > 0)
        return false;
    return beginEdit(pItem);
}

void CoreTreeValues::prepareExpand(QTreeWidgetItem*)
{
}

// Needs data under Qt::UserRole in the value column, and refuses the address form altogether.
// createMemoryMenu uses the answer to enable the breakpoint and memory actions.
bool CoreTreeValues::canShowMemory(QTreeWidgetItem* in_pItem, bool in_bByValue)
{
    return in_bByValue && in_pItem && in_pItem->data(1, Qt::UserRole).isValid();
}

bool CoreTreeValues::isReadOnly(QTreeWidgetItem*)
{
    return false;
}

// The answer decides two things: beginEdit does not read such an item while it shows no value, and
// a double click in column 2 reads it with high priority.
bool CoreTreeValues::isReadSensitive(QTreeWidgetItem*)
{
    return false;
}

// Each code listed has a name in formatName; 12 is left out there too and gives an empty name. A
// new format needs an entry in both.
QList<int> CoreTreeValues::formatCodes()
{
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
}

QString CoreTreeValues::formatName(int in_nFormat)
{
    switch (in_nFormat) {
    case 1: return tr("binary");
    case 2: return tr("octal");
    case 3: return tr("unsigned");
    case 4: return tr("signed");
    case 5: return tr("hex");
    case 6: return tr("symbolic");
    case 7: return tr("char");
    case 8: return tr("ascii");
    case 9: return tr("scientific");
    case 10: return tr("float");
    case 11: return tr("fractional Q1.x");
    case 13: return tr("symbolic (alt)");
    default: return QString();
    }
}

// ---- search

void CoreTreeValues::findItemsByName(QTreeWidget* in_pTree, const QString& in_cName, bool in_bExact,
                                     QList<QTreeWidgetItem*>& out_cItems)
{
    out_cItems.clear();
    if (!in_pTree)
        return;
    // Walks depth first with a stack of its own. Children are pushed last to first so that they
    // are taken in display order: for A with child A1, then B, the result order is A, A1, B.
    // Stepping through matches relies on this order.
    QList<QTreeWidgetItem*> cStack{in_pTree->invisibleRootItem()};
    while (!cStack.isEmpty()) {
        QTreeWidgetItem* pItem = cStack.takeLast();
        for (int i = pItem->childCount() - 1; i >= 0; --i)
            cStack.append(pItem->child(i));
        // The invisible root is not a row, so it must not become a match.
        if (pItem == in_pTree->invisibleRootItem())
            continue;
        // An exact search respects case, a partial one does not. An empty partial name would match
        // each row, which is why showSearchHit does not search for an empty text.
        const QString cText = pItem->text(0);
        if (in_bExact ? cText == in_cName : cText.contains(in_cName, Qt::CaseInsensitive))
            out_cItems.append(pItem);
    }
}

// Follows the shown texts of column 0, not the stored paths. For "a/b/c" it takes the first child
// "a" and looks below it for "b/c". Among equal names the first one decides, even when the rest of
// the path is not below it. A null parent or a missing component gives null.
QTreeWidgetItem* CoreTreeValues::findChildByPath(QTreeWidgetItem* in_pParent, const QString& in_cPath)
{
    if (!in_pParent)
        return nullptr;
    const int nSlash = in_cPath.indexOf(QLatin1Char('/'));
    const QString cFirst = nSlash < 0 ? in_cPath : in_cPath.left(nSlash);
    for (int i = 0; i < in_pParent->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pParent->child(i);
        if (pChild->text(0) == cFirst)
            return nSlash < 0 ? pChild : findChildByPath(pChild, in_cPath.mid(nSlash + 1));
    }
    return nullptr;
}

void CoreTreeValues::markSearchHit(QTreeWidgetItem* in_pItem, bool in_bOn)
{
    if (!in_pItem)
        return;
    QFont cFont = in_pItem->font(0);
    cFont.setBold(in_bOn);
    in_pItem->setFont(0, cFont);
    // Opens closed ancestors so the hit can be seen, also when the mark is taken off. Each
    // expansion emits itemExpanded and so reaches onItemExpanded, which refreshes the children.
    for (QTreeWidgetItem* p = in_pItem->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
}

void CoreTreeValues::showSearchHit(const QString& in_cText)
{
    QList<QTreeWidgetItem*> cMatches;
    if (!in_cText.isEmpty())
        findItemsByName(tree(), in_cText, false, cMatches);
    // While the text still matches the present hit, the selection stays put: going from "a" to
    // "ab" does not move away from an item "tab".
    if (m_pSearchHit && cMatches.contains(m_pSearchHit))
        return;
    // No match, or an empty text, takes the mark off and forgets the hit. stepSearch then does
    // nothing until a new text finds one.
    if (cMatches.isEmpty()) {
        markSearchHit(m_pSearchHit, false);
        m_pSearchHit = nullptr;
        return;
    }
    QTreeWidgetItem* pFirst = cMatches.first();
    markSearchHit(m_pSearchHit, false);
    markSearchHit(pFirst, true);
    tree()->setCurrentItem(pFirst);
    m_pSearchHit = pFirst;
}

void CoreTreeValues::stepSearch(bool in_bForward)
{
    QList<QTreeWidgetItem*> cMatches;
    // The matches are collected afresh at each step, since rows may have come or gone since the
    // last one.
    findItemsByName(tree(), m_pSearch->text(), false, cMatches);
    // Stepping needs a hit that is still among the matches. This also makes the modulo below
    // valid, because the list then holds at least one item.
    const int nIndex = m_pSearchHit ? cMatches.indexOf(m_pSearchHit) : -1;
    if (nIndex < 0)
        return;
    // Wraps at both ends: with three matches, forward from index 2 gives 3 % 3 = 0, and backward
    // from 0 gives -1, which becomes 2. A single match leads back to itself and changes nothing.
    int nNext = in_bForward ? nIndex + 1 : nIndex - 1;
    if (nNext < 0)
        nNext = cMatches.size() - 1;
    nNext %= cMatches.size();
    QTreeWidgetItem* pNext = cMatches.at(nNext);
    if (pNext == m_pSearchHit)
        return;
    markSearchHit(m_pSearchHit, false);
    tree()->setCurrentItem(pNext);
    markSearchHit(pNext, true);
    m_pSearchHit = pNext;
}

void CoreTreeValues::onSearchChanged(const QString&)
{
    showSearchHit(m_pSearch->text());
}

void CoreTreeValues::onItemNext()
{
    stepSearch(true);
}

void CoreTreeValues::onItemPrevious()
{
    stepSearch(false);
}

void CoreTreeValues::onSearchClicked()
{
    stepSearch(true);
}

void CoreTreeValues::onSpinChanged(int in_nValue)
{
    // A falling value steps forward, so the down arrow goes down the tree: 0 to -1 gives the next
    // match, -1 to 0 the previous one. The last value is kept because the signal carries just the
    // new one.
    const bool bForward = m_nSpinValue >= in_nValue;
    m_nSpinValue = in_nValue;
    stepSearch(bForward);
}

// ---- editing

bool CoreTreeValues::beginEdit(QTreeWidgetItem* in_pItem)
{
    // Stops before the cell or its flags are touched, so a refused item stays as it is.
    if (!in_pItem || isReadOnly(in_pItem))
        return false;
    const QString cShown = in_pItem->text(1);
    QString cText;
    // A read-sensitive item that shows nothing or "-" is not read, and its editor opens empty.
    // Otherwise the value is read, and a failed read puts "-" into the editor.
    if (!(isReadSensitive(in_pItem) && (cShown.isEmpty() || cShown == QLatin1String("-"))) && !valueText(in_pItem, cText))
        cText = QStringLiteral("-");
    openValueEditor(in_pItem, cText);
    return true;
}

// The editor opens on the value without its padding, all of it selected, so that typing replaces it.
void CoreTreeValues::openValueEditor(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    // Qt opens an editor just for an editable item, so the flag is lent for the call to editItem
    // and the old flags are put back afterwards.
    const Qt::ItemFlags eFlags = in_pItem->flags();
    in_pItem->setFlags(eFlags | Qt::ItemIsEditable);
    // The order matters. Setting the text and making the item current come before m_pEditItem and
    // the connection: otherwise onItemChanged would take this text for a commit, and
    // onCurrentItemChanged would end the edit before it began.
    in_pItem->setText(1, in_cText);
    tree()->setCurrentItem(in_pItem);
    m_pEditItem = in_pItem;
    connectItemChanged();
    tree()->editItem(in_pItem, 1);
    // The flags' change hands the cell's text to the open editor again, which drops its selection. The cell
    // keeps its padded text: a commit of the same value still changes the cell, which ends the edit.
    in_pItem->setFlags(eFlags);
    // If the open widget is not a line edit the cast gives null, and the editor keeps the text it
    // opened with.
    if (auto* pEditor = qobject_cast<QLineEdit*>(tree()->itemWidget(in_pItem, 1))) {
        pEditor->setText(in_cText.trimmed());
        pEditor->selectAll();
    }
}

// After a commit the item is read again, whatever the writes gave: it shows what the target holds. A value
// that cannot be read is written all the same; the write says why when it cannot be done. A write or read
// that rebuilds the rows (a placeholder shown instead) ends the commit: the item is gone.
void CoreTreeValues::onItemChanged(QTreeWidgetItem* in_pItem, int in_eColumn)
{
    // A change to another item ends the watch without writing anything.
    if (in_pItem != m_pEditItem) {
        disconnectItemChanged();
        m_pEditItem = nullptr;
        return;
    }
    // Changes outside the value column, such as the bold font in column 0, are no commit and leave
    // the edit open.
    if (in_eColumn != 1)
        return;
    // Disconnected before the cell is touched, because the colour and text set below would call
    // this slot again.
    disconnectItemChanged();
    m_pEditItem = nullptr;
    // Taken before the first call that may rebuild the rows. Once the counter differs, in_pItem
    // must not be used any more.
    const quint64 nRows = m_nRowsBuilt;
    const QString cNew = in_pItem->text(1);
    QString cOld;
    const bool bRead = valueText(in_pItem, cOld);
    bool bOk = bRead;
    if (m_nRowsBuilt != nRows)
        return;
    // A refused write leaves the target as it was: the shown text is not written back, as it may stand for
    // another value (fewer digits of a float).
    if (!bRead || cNew.trimmed() != cOld.trimmed()) {
        // Texts are compared without padding: "10" typed over "  10" counts as unchanged and
        // nothing is written. When the old value could not be read, the write happens in any case
        // and its result replaces bOk.
        bOk = write(in_pItem, cNew);
        if (m_nRowsBuilt != nRows)
            return;
        in_pItem->setForeground(1, QBrush(Qt::red, Qt::SolidPattern));
    }
    // The typed text goes: the read below shows the value in the view's own form, padding included.
    in_pItem->setText(1, QString());
    // A good outcome marks a changed value, a failed one starts the colour again from the plain
    // one.
    const int nFlags = bOk ? MarkFlag : ResetFlag;
    // The item is updated once per priority, high first. The second update is skipped if the first
    // one rebuilt the rows.
    updateItem(in_pItem, HighPriorityFlag | nFlags);
    if (m_nRowsBuilt == nRows)
        updateItem(in_pItem, nFlags);
}

void CoreTreeValues::onCurrentItemChanged(QTreeWidgetItem* in_pCurrent, QTreeWidgetItem* in_pPrevious)
{
    if (in_pCurrent == in_pPrevious)
        return;
    // Bold in column 0 follows the current item. The same bold marks a search hit, so moving away
    // from a hit takes its mark off too.
    if (in_pPrevious) {
        QFont cFont = in_pPrevious->font(0);
        cFont.setBold(false);
        in_pPrevious->setFont(0, cFont);
    }
    if (in_pCurrent) {
        QFont cFont = in_pCurrent->font(0);
        cFont.setBold(true);
        in_pCurrent->setFont(0, cFont);
    }
    if (m_pEditItem) {
        disconnectItemChanged();
        QTreeWidgetItem* pItem = m_pEditItem;
        m_pEditItem = nullptr;
        // The update may recolour the cell, so the earlier colour is kept and put back, provided
        // the rows were not rebuilt meanwhile.
        const QColor cColor = pItem->foreground(1).color();
        const quint64 nRows = m_nRowsBuilt;
        updateItem(pItem, 0);
        if (m_nRowsBuilt == nRows)
            pItem->setForeground(1, QBrush(cColor, Qt::SolidPattern));
    }
}

void CoreTreeValues::onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    // Rows with children hold no editable value here, so the double click is left to the tree's
    // own handling.
    if (!in_pItem || in_pItem->childCount() > 0)
        return;
    if (in_nColumn == 1)
        beginEdit(in_pItem);
    else if (in_nColumn == 2)
        updateItem(in_pItem, isReadSensitive(in_pItem) ? HighPriorityFlag | MarkFlag : 0);
}

void CoreTreeValues::onKeyPressed(QKeyEvent* in_pEvent)
{
    if (in_pEvent->key() == Qt::Key_Return || in_pEvent->key() == Qt::Key_F2)
        editCurrentItem();
    else if (in_pEvent->key() == Qt::Key_Delete)
        deleteCurrentItem();
}

void CoreTreeValues::onRefresh()
{
    if (QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr) {
        updateItem(pItem, HighPriorityFlag | ExplicitFlag | MarkFlag);
        updateItem(pItem, ExplicitFlag | MarkFlag);
    }
}

void CoreTreeValues::onCopy()
{
    if (TreeWidget* pTree = tree())
        pTree->copySelection();
}

// prepareExpand comes first so that it can act on the item before the refresh. The expansion is
// then recorded; a collapse is not, but the next expansion rewrites the whole list and saveState
// leaves out closed items.
void CoreTreeValues::onItemExpanded(QTreeWidgetItem* in_pItem)
{
    prepareExpand(in_pItem);
    refreshItems(in_pItem, ExpandFlag | HighPriorityFlag | MarkFlag | ResetFlag);
    rememberExpandedItems();
}

// Takes the item out together with each ancestor this leaves empty: in a/b/c with no siblings,
// removing c removes b and a as well. A parent that still has children ends the loop.
void CoreTreeValues::removeItem(QTreeWidgetItem* in_pItem)
{
    TreeWidget* pTree = tree();
    for (QTreeWidgetItem* pItem = in_pItem; pItem && pTree;) {
        QTreeWidgetItem* pParent = pItem->parent();
        if (pParent)
            pParent->removeChild(pItem);
        else
            pTree->takeTopLevelItem(pTree->indexOfTopLevelItem(pItem));
        pItem = pParent && pParent->childCount() == 0 ? pParent : nullptr;
    }
    // The hit may be one of the rows taken out, so it is forgotten in any case.
    m_pSearchHit = nullptr;
}

// ---- context menu

void CoreTreeValues::onCustomContextMenuRequested(const QPoint& in_cPos)
{
    TreeWidget* pTree = tree();
    QTreeWidgetItem* pItem = pTree ? pTree->itemAt(in_cPos) : nullptr;
    if (!pItem)
        return;
    // Kept because the menu's actions run later, when the click position is no longer known.
    m_nMenuColumn = pTree->columnAt(in_cPos.x());
    QAction* pLast = nullptr;
    // The tree's action list serves as the menu's content. prepareContextMenu sets it up for this
    // item, and an empty list means no menu.
    prepareContextMenu(pItem, &pLast);
    delete m_pMenu;
    if (pTree->actions().isEmpty())
        return;
    m_pMenu = new QMenu(pTree);
    for (QAction* pAction : pTree->actions()) {
        // An action without text stands for a separator, as createMemoryMenu adds one before the
        // memory entries.
        if (pAction->text().isEmpty())
            m_pMenu->addSeparator();
        else
            m_pMenu->addAction(pAction);
    }
    // popup returns at once, so the chosen action runs after this method. The position is relative
    // to the viewport, not to the tree's frame.
    m_pMenu->popup(pTree->viewport()->mapToGlobal(in_cPos));
}

// Builds the actions for an item's value used as an address, "(*)", or for the item's own address,
// "(&)". By value the slots are connected here; by address the breakpoint and memory actions are
// handed out for the caller to connect. The outputs may be null.
void CoreTreeValues::createMemoryMenu(QTreeWidgetItem* in_pItem, bool in_bByValue, int in_nAddressSpace,
                                      QAction** out_pDataBreakpointAction, QList<QAction*>* out_pMemoryActions)
{
    TreeWidget* pTree = tree();
    if (!in_pItem || !pTree)
        return;
    const QString cSuffix = in_bByValue ? tr(" (*)") : tr(" (&&)");
    // actions() returns a list of its own, so actions can be removed and deleted during the loop.
    // Without this the entries of the last menu would pile up.
    for (QAction* pAction : pTree->actions()) {
        pTree->removeAction(pAction);
        delete pAction;
    }
    // These two need no debug connection, so they are added before the check that may return
    // early.
    connect(addMenuAction(this, tr("Refresh Value")), &QAction::triggered, this, &CoreTreeValues::onRefresh);
    connect(addMenuAction(this, tr("&Copy\tCtrl+C")), &QAction::triggered, this, &CoreTreeValues::onCopy);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return;
    const std::string cCore = selectedCore().toStdString();
    const bool bAllowed = canShowMemory(in_pItem, in_bByValue);
    if (in_bByValue) {
        bool bHasSource = false;
        uchar nSpace = 0xff;
        quint64 nAddress = 0;
        if (valueAddress(in_pItem, nSpace, nAddress)) {
            // 0xff means the value names no address space; the program space is then used, as
            // source is looked up for code.
            uint32_t nIndex = nSpace;
            if (nSpace == 0xff)
                pApi->cd_get_program_address_space_index(pHandle, &nIndex);
            const void* pLogical = nullptr;
            // The logical address is created just for this lookup and given back to the same
            // library right after it.
            if (pApi->cd_create_logical_address(pHandle, nAddress, 0, nIndex, &pLogical) == 0) {
                bHasSource = m_pServices->hasSourceFile(cCore, pLogical, true);
                pApi->cd_free_logical_address(pLogical);
            }
        }
        connect(addMenuAction(this, tr("Show Disassembly")), &QAction::triggered, this,
                &CoreTreeValues::onShowDisassembly);
        QAction* pSource = addMenuAction(this, tr("Show Source"));
        pSource->setEnabled(bHasSource);
        connect(pSource, &QAction::triggered, this, &CoreTreeValues::onShowSource);
    }
    QAction* pBreakpoint = addMenuAction(this, tr("&Data Breakpoint %1 ...").arg(cSuffix));
    pBreakpoint->setEnabled(bAllowed);
    if (in_bByValue)
        connect(pBreakpoint, &QAction::triggered, this, &CoreTreeValues::onDataBreakpoint);
    else if (out_pDataBreakpointAction)
        *out_pDataBreakpointAction = pBreakpoint;
    // The empty text becomes a separator in the menu.
    addMenuAction(this, QString());
    const Device::AddressSpace* pSpaces = nullptr;
    uint32_t nCount = 0;
    if (pApi->cd_address_spaces_list_get(pHandle, &pSpaces, &nCount) != 0) {
        m_pServices->reportError(pApi, "CoreTreeValues::createMemoryMenu() - cd_address_spaces_list_get()", nullptr);
        return;
    }
    // Each action carries the index of its space, which onGotoMemory reads back. An address space
    // of -1 enables all of them if memory may be shown; a value of 1 enables just the action for
    // index 1.
    for (uint32_t i = 0; i < nCount; ++i) {
        QAction* pMemory = addMenuAction(
            this, tr("Show ") + QString::fromLatin1(pSpaces[i].name) + tr(" ") + cSuffix, QVariant(uint(i)));
        pMemory->setEnabled(bAllowed && (in_nAddressSpace == -1 || in_nAddressSpace == int(i)));
        if (in_bByValue)
            connect(pMemory, &QAction::triggered, this, &CoreTreeValues::onGotoMemory);
        else if (out_pMemoryActions)
            out_pMemoryActions->append(pMemory);
    }
}

// Takes the current item's value as an address. A result that is not null belongs to the caller,
// who must free it with cd_free_logical_address of the library returned in out_pApi. Null means no
// item, no address, no debug connection or a failed library call.
const void* CoreTreeValues::currentValueAddress(int in_nSpace, bool in_bDataSpace, CORE_DEBUG** out_pApi)
{
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    uchar nSpace = 0xff;
    quint64 nAddress = 0;
    void* pHandle = nullptr;
    if (!pItem || !valueAddress(pItem, nSpace, nAddress) || !coreDebug(out_pApi, &pHandle))
        return nullptr;
    CORE_DEBUG* pApi = *out_pApi;
    // A space given by the caller wins. With -1 the value's own space counts: 2 stays 2, while
    // 0xff is replaced by the data or program space the library reports.
    uint32_t nIndex = in_nSpace >= 0 ? uint32_t(in_nSpace) : nSpace;
    if (in_nSpace < 0 && nSpace == 0xff) {
        const int nResult = in_bDataSpace ? pApi->cd_get_data_address_space_index(pHandle, &nIndex)
                                          : pApi->cd_get_program_address_space_index(pHandle, &nIndex);
        if (nResult != 0)
            return nullptr;
    }
    const void* pLogical = nullptr;
    return pApi->cd_create_logical_address(pHandle, nAddress, 0, nIndex, &pLogical) == 0 ? pLogical : nullptr;
}

void CoreTreeValues::onShowDisassembly()
{
    CORE_DEBUG* pApi = nullptr;
    if (const void* pLogical = currentValueAddress(-1, false, &pApi)) {
        // The address is freed after the request, since the request is made with the pointer
        // itself.
        m_pServices->requestDisassembler(selectedCore().toStdString(), pLogical, false);
        pApi->cd_free_logical_address(pLogical);
    }
}

void CoreTreeValues::onShowSource()
{
    CORE_DEBUG* pApi = nullptr;
    if (const void* pLogical = currentValueAddress(-1, false, &pApi)) {
        m_pServices->requestSourceFileByAddress(selectedCore().toStdString(), pLogical, true);
        pApi->cd_free_logical_address(pLogical);
    }
}

void CoreTreeValues::onGotoMemory()
{
    // The address space sits in the action's data, so this slot works just when an action's signal
    // calls it; a direct call finds no sender and returns.
    auto* pAction = qobject_cast<QAction*>(sender());
    CORE_DEBUG* pApi = nullptr;
    if (!pAction)
        return;
    if (const void* pLogical = currentValueAddress(int(pAction->data().toUInt()), true, &pApi)) {
        m_pServices->requestMemory(selectedCore().toStdString(), pLogical);
        pApi->cd_free_logical_address(pLogical);
    }
}

void CoreTreeValues::onDataBreakpoint()
{
    CORE_DEBUG* pApi = nullptr;
    const void* pLogical = currentValueAddress(-1, true, &pApi);
    if (!pLogical)
        return;
    uint64_t nAddress = 0;
    const bool bRead = dataBreakpointAddress(pLogical, nAddress);
    // Freed before the question: its loop may end the session and unload the library.
    pApi->cd_free_logical_address(pLogical);
    if (bRead)
        askDataBreakpoint(nAddress);
}

// The logical address stays the caller's; it is turned into a plain number before the dialog opens
// and is not freed here.
void CoreTreeValues::addDataBreakpoint(const void* in_pLogicalAddress)
{
    uint64_t nAddress = 0;
    if (dataBreakpointAddress(in_pLogicalAddress, nAddress))
        askDataBreakpoint(nAddress);
}

// Turns a logical address into the number the dialog works with. The address space that comes with
// it is not passed on. False means no debug connection or a failed conversion.
bool CoreTreeValues::dataBreakpointAddress(const void* in_pLogicalAddress, uint64_t& out_nAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    uint32_t nSpace = 0;
    return coreDebug(&pApi, &pHandle)
           && m_pServices->getAddressValue(selectedCore().toStdString(), in_pLogicalAddress, &out_nAddress, &nSpace);
}

void CoreTreeValues::askDataBreakpoint(uint64_t in_nAddress)
{
    const std::string cCore = selectedCore().toStdString();
    const int nDigits = m_pServices->addressPadding(cCore, false);
    // The dialog is a child of this view and is deleted with it, so a null pointer after exec
    // covers the loss of the view too. No member may be used before that check.
    QPointer<DataBreakpointDialog> pDialog = new DataBreakpointDialog(this);
    pDialog->setRange(in_nAddress, in_nAddress, nDigits);
    pDialog->setStartAddress(in_nAddress);
    pDialog->setLastAddress(in_nAddress);
    pDialog->setTrigger(true, true);
    const int nAnswer = pDialog->exec();
    // The dialog's loop may have run anything, deleting this view and its dialog too.
    if (!pDialog)
        return;
    // From here on the dialog is deleted on each way out, a refused answer included.
    const std::unique_ptr<DataBreakpointDialog> pOwned(pDialog.data());
    BreakpointManager* pManager = m_pServices->breakpointManager();
    if (nAnswer != QDialog::Accepted || !pManager)
        return;
    DataBreakpoint cBreakpoint(cCore, m_pServices->breakpointIcons());
    cBreakpoint.setAddressPadding(nDigits);
    cBreakpoint.setRange(pDialog->startAddress(), pDialog->lastAddress());
    cBreakpoint.setAccess(pDialog->isRead(), pDialog->isWrite());
    pManager->addBreakpoint(&cBreakpoint, true);
}

// ---- visibility and deferred work

bool CoreTreeValues::shownInDock() const
{
    // False for a docked view with no visible region, such as one behind another tab. A floating
    // dock, or a parent that is no dock, counts as shown.
    auto* pDock = qobject_cast<QDockWidget*>(parentWidget());
    return !(pDock && !pDock->isFloating() && visibleRegion().isEmpty());
}

// Decides whether a refresh may run now. A hidden view notes the request under its priority, and
// onVisibilityChanged makes up for it; a refresh that may run clears the note.
bool CoreTreeValues::canRefresh(int in_nFlags)
{
    const int nPrio = priority(in_nFlags);
    if (!m_bVisible) {
        m_bRefreshPending[nPrio] = true;
        return false;
    }
    if (!shownInDock())
        return false;
    m_bRefreshPending[nPrio] = false;
    return true;
}

// Reads no items itself; the result says whether the caller may go on and fill values.
bool CoreTreeValues::refreshItems(QTreeWidgetItem*, int in_nFlags)
{
    return canRefresh(in_nFlags);
}

bool CoreTreeValues::reloadItems(bool in_bHighPriority)
{
    // While forced visible, the view's own visibility is not looked at.
    if (auto* pDock = qobject_cast<QDockWidget*>(parentWidget())) {
        // The connection is made here because the dock is the parent by the time rows are loaded;
        // being unique, it can be asked for on each reload.
        connect(pDock, &QDockWidget::visibilityChanged, this, &CoreTreeValues::onVisibilityChanged,
                Qt::UniqueConnection);
        // Catches up with a visibility change that no signal has reported yet, so the decision
        // below rests on the present state.
        if (!m_bForcedVisible && isVisible() != m_bVisible)
            onVisibilityChanged(isVisible());
    } else if (!m_bForcedVisible && isVisible() != m_bVisible) {
        onVisibilityChanged(isVisible());
    }
    clearItems(in_bHighPriority);
    const int nPrio = in_bHighPriority ? 1 : 0;
    // The rows are cleared in any case. While hidden, the reload stays owed for this priority; the
    // result tells whether the rows can be filled now.
    m_bReloadNeeded[nPrio] = !m_bVisible;
    return m_bVisible;
}

void CoreTreeValues::onVisibilityChanged(bool in_bVisible)
{
    const bool bWas = m_bVisible;
    m_bVisible = in_bVisible && shownInDock();
    // Reloads come before refreshes so that values go into rows that exist, and high priority
    // comes before low. Owed refreshes are made up just on the change from hidden to visible.
    if (m_bVisible && m_bReloadNeeded[1])
        reloadItems(true);
    if (m_bVisible && m_bReloadNeeded[0])
        reloadItems(false);
    if (m_bVisible && !bWas && m_bRefreshPending[1])
        refreshItems(nullptr, HighPriorityFlag | ResetFlag | MarkFlag);
    if (m_bVisible && !bWas && m_bRefreshPending[0])
        refreshItems(nullptr, ResetFlag | MarkFlag);
}

bool CoreTreeValues::updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh)
{
    const bool bResult = CoreTree::updateData(in_pSender, in_bHighPriority, in_bRefresh);
    const int nPrio = in_bHighPriority ? 1 : 0;
    // Without an active core the rows are cleared and a reload is noted, so that they are built
    // again at the first update after the core is back.
    if (!m_pServices || !m_pServices->isCoreActive(selectedCore().toStdString())) {
        clearItems(in_bHighPriority);
        m_bReloadNeeded[nPrio] = true;
        return false;
    }
    if (m_bReloadNeeded[nPrio]) {
        // Visibility is looked at again before the reload, as the stored state may be out of date.
        m_bVisible = shownInDock();
        reloadItems(in_bHighPriority);
    }
    // nPrio is 0 or 1, so the product is either no flag or HighPriorityFlag.
    refreshItems(nullptr, nPrio * HighPriorityFlag + (in_bRefresh ? ResetFlag : 0) + MarkFlag);
    return bResult;
}

void CoreTreeValues::currentCoreStateChanged(int in_nState)
{
    CoreTree::currentCoreStateChanged(in_nState);
    // In these states the values shown may be out of date, so both priorities are marked. The
    // marks matter to a hidden view; a refresh that runs clears its own.
    if (in_nState == Paused || in_nState == Unavailable || in_nState == Exception) {
        m_bRefreshPending[0] = true;
        m_bRefreshPending[1] = true;
    }
    if (m_bVisible && m_bReloadNeeded[1])
        reloadItems(true);
    if (m_bVisible && m_bReloadNeeded[0])
        reloadItems(false);
}

void CoreTreeValues::coreListUpdated(const QStringList& in_cCores)
{
    CoreTree::coreListUpdated(in_cCores);
    // Nothing is reloaded here: the next update, state change or visibility change finds the flags
    // and does it.
    m_bReloadNeeded[0] = true;
    m_bReloadNeeded[1] = true;
}

void CoreTreeValues::setCoreName(const QString& in_cCore)
{
    // The base class takes the new name first, so that the reloads below already work for the new
    // core.
    CoreTree::setCoreName(in_cCore);
    if (in_cCore.isEmpty()) {
        clearItems(true);
        clearItems(false);
    } else {
        reloadItems(true);
        reloadItems(false);
    }
}

void CoreTreeValues::onSymbolsChanged(const QString&, bool)
{
    // Both priorities are reloaded, whatever the signal's arguments say.
    reloadItems(true);
    reloadItems(false);
}

void CoreTreeValues::forceVisible()
{
    // One state is saved, so calls do not nest: a second call before restoreVisible would save the
    // forced true instead of the real state.
    m_bSavedVisible = m_bVisible;
    m_bVisible = true;
    m_bForcedVisible = true;
}

void CoreTreeValues::restoreVisible()
{
    m_bVisible = m_bSavedVisible;
    m_bForcedVisible = false;
}

bool CoreTreeValues::isReloadNeeded(int in_nFlags) const
{
    return m_bReloadNeeded[priority(in_nFlags)];
}

void CoreTreeValues::setReloadNeeded(int in_nFlags, bool in_bNeeded)
{
    m_bReloadNeeded[priority(in_nFlags)] = in_bNeeded;
}

void CoreTreeValues::setRefreshPending(int in_nFlags, bool in_bPending)
{
    m_bRefreshPending[priority(in_nFlags)] = in_bPending;
}

void CoreTreeValues::connectItemChanged()
{
    // Unique, so that starting an edit while still connected does not make one commit run the slot
    // twice.
    if (TreeWidget* pTree = tree())
        connect(pTree, &QTreeWidget::itemChanged, this, &CoreTreeValues::onItemChanged, Qt::UniqueConnection);
}

void CoreTreeValues::disconnectItemChanged()
{
    if (TreeWidget* pTree = tree())
        disconnect(pTree, &QTreeWidget::itemChanged, this, &CoreTreeValues::onItemChanged);
}

void CoreTreeValues::connectItemExpanded()
{
    if (TreeWidget* pTree = tree())
        connect(pTree, &QTreeWidget::itemExpanded, this, &CoreTreeValues::onItemExpanded, Qt::UniqueConnection);
}

void CoreTreeValues::disconnectItemExpanded()
{
    if (TreeWidget* pTree = tree())
        disconnect(pTree, &QTreeWidget::itemExpanded, this, &CoreTreeValues::onItemExpanded);
}

// ---- expansion memory

CoreTreeValues::ExpandedItems& CoreTreeValues::expandedRecord(const std::string& in_cUri)
{
    for (ExpandedItems& cRecord : m_cExpandedItems)
        if (cRecord.coreURI == in_cUri)
            return cRecord;
    // A core seen for the first time gets an empty record. The returned reference points into the
    // list and must not be kept past the next change to it.
    m_cExpandedItems.append({in_cUri, QStringList()});
    return m_cExpandedItems.last();
}

// Adds a parent's path before those of its children, as "/a" and then "/a/b". It does not go below
// closed items, so an open item inside a closed one is not recorded.
void CoreTreeValues::collectExpanded(QTreeWidgetItem* in_pItem, const QString& in_cPath, QStringList& io_cPaths) const
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        if (!pChild->isExpanded())
            continue;
        const QString cPath = in_cPath + QLatin1Char('/') + pChild->text(0);
        io_cPaths.append(cPath);
        collectExpanded(pChild, cPath, io_cPaths);
    }
}

void CoreTreeValues::rememberExpandedItems()
{
    TreeWidget* pTree = tree();
    if (!pTree || !m_pServices)
        return;
    QStringList cPaths;
    collectExpanded(pTree->invisibleRootItem(), QString(), cPaths);
    // Replaces the core's whole list, so paths of items closed since then drop out.
    expandedRecord(m_pServices->coreURI(selectedCore().toStdString())).paths = cPaths;
}

void CoreTreeValues::restoreExpandedItems()
{
    TreeWidget* pTree = tree();
    if (!pTree || !m_pServices)
        return;
    const std::string cUri = m_pServices->coreURI(selectedCore().toStdString());
    // The paths are copied because expanding an item reaches onItemExpanded, which rewrites the
    // record while the loop below is running.
    QStringList cPaths;
    for (const ExpandedItems& cRecord : m_cExpandedItems)
        if (cRecord.coreURI == cUri)
            cPaths = cRecord.paths;
    for (const QString& cPath : cPaths) {
        if (cPath.isEmpty())
            continue;
        // The leading slash is cut off, "/a/b" becoming "a/b", since findChildByPath would take it
        // for an empty first name. Paths without an item in the tree are passed over.
        if (QTreeWidgetItem* pItem = findChildByPath(pTree->invisibleRootItem(), cPath.mid(1)))
            pItem->setExpanded(true);
    }
}

// The shown core's record keeps only paths whose items are expanded now; other cores' records, whose
// items the tree does not hold, are kept whole.
void CoreTreeValues::saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    CoreTree::saveState(io_cDockSettings, io_cTypeSettings);
    const std::string cUri = m_pServices ? m_pServices->coreURI(selectedCore().toStdString()) : std::string();
    io_cDockSettings.beginGroup(QLatin1String(g_cLayouts));
    // An empty key removes the whole group, so that records from an earlier, longer list do not
    // stay behind.
    io_cDockSettings.remove(QString());
    int nLayout = 0;
    for (const ExpandedItems& cRecord : m_cExpandedItems) {
        QStringList cPaths;
        for (const QString& cPath : cRecord.paths) {
            QTreeWidgetItem* pItem =
                cRecord.coreURI == cUri && tree() ? findChildByPath(tree()->invisibleRootItem(), cPath.mid(1)) : nullptr;
            if (cRecord.coreURI != cUri || (pItem && pItem->isExpanded()))
                cPaths.append(cPath);
        }
        if (cPaths.isEmpty())
            continue;
        // The number rises just for records that are written, so the groups run from layout0
        // without gaps even when some records are empty.
        io_cDockSettings.beginGroup(QLatin1String(g_cLayout) + QString::number(nLayout++));
        io_cDockSettings.setValue(QLatin1String(g_cCoreURI), QString::fromStdString(cRecord.coreURI));
        io_cDockSettings.beginGroup(QLatin1String(g_cItems));
        for (int i = 0; i < cPaths.size(); ++i)
            io_cDockSettings.setValue(QStringLiteral("item%1").arg(i), cPaths.at(i));
        io_cDockSettings.endGroup();
        io_cDockSettings.endGroup();
    }
    io_cDockSettings.endGroup();
}

void CoreTreeValues::restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    CoreTree::restoreState(io_cDockSettings, io_cTypeSettings);
    io_cDockSettings.beginGroup(QLatin1String(g_cLayouts));
    m_cExpandedItems.clear();
    for (const QString& cGroup : io_cDockSettings.childGroups()) {
        // Other groups under "layouts" are ignored; the number after the name is not used, as the
        // core's URI identifies a record.
        if (!cGroup.startsWith(QLatin1String(g_cLayout)))
            continue;
        io_cDockSettings.beginGroup(cGroup);
        ExpandedItems cRecord{io_cDockSettings.value(QLatin1String(g_cCoreURI)).toString().toStdString(), {}};
        io_cDockSettings.beginGroup(QLatin1String(g_cItems));
        for (const QString& cKey : io_cDockSettings.childKeys())
            cRecord.paths.append(io_cDockSettings.value(cKey).toString());
        io_cDockSettings.endGroup();
        io_cDockSettings.endGroup();
        m_cExpandedItems.append(cRecord);
    }
    io_cDockSettings.endGroup();
    // Applies the list to rows already in the tree, which is why it comes after all records are
    // read.
    restoreExpandedItems();
}

} // namespace Morvanth::Debugger
