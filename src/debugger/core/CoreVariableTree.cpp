/*
 * Shows the variables of the selected core as rows with a value, type and size column, where a row
 * is tied to its variable by core name and stored path. The variable manager holds the records;
 * rows only mirror them. addVariables and addChildVariables create rows, and refreshItems then
 * collects those on screen, has the manager read them in one request and writes the changed cells
 * with the model quiet. State changes and manager signals set m_bValuesOwed, which with
 * m_bReadEarly decides in passReads whether a pass reads at all. Edits go through write, and a
 * reload signal rebuilds the rows below a variable, so row pointers must not be held across it.
 */
#include "debugger/core/CoreVariableTree.h"

#include "common/StringFunctions.h"
#include "debugger/core/CoreTreeItemDelegate.h"
#include "debugger/core/TextSizeDelegate.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/core/VariableItem.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHash>
#include <QHeaderView>
#include <QMap>
#include <QPair>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>

#include <map>
#include <memory>
#include <tuple>

namespace Morvanth::Debugger {

namespace {

const char g_cGroup[] = "Variables";
const int g_nTypeWidth = 103;
const int g_nSizeWidth = 50;
// How many further array elements showMoreElements asks for at a time.
const uint g_nElementStep = 50;

// The style hint lets Qt pick another typewriter font where no family of that name is installed.
QFont monospaceFont()
{
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return cFont;
}

// Cuts a path after its first component: "/a/b/c" gives "/a", and "/a" is returned whole. The view
// points into the argument's characters, so it must not outlive that string.
QStringView firstComponent(const QString& in_cPath)
{
    // The search starts at 1 to step over the leading slash; from 0 it would find that one and
    // yield an empty component.
    const int nSecond = in_cPath.indexOf(QLatin1Char('/'), 1);
    return nSecond < 0 ? QStringView(in_cPath) : QStringView(in_cPath).left(nSecond);
}

// The number of element components ("[n]") directly below the path.
int elementCount(const QString& in_cPath, const QStringList& in_cDescendants)
{
    int nCount = 0;
    // The slash belongs to the prefix, so that "/ab/[0]" is not counted for "/a".
    const QString cPrefix = in_cPath + QLatin1Char('/');
    for (const QString& cPath : in_cDescendants) {
        const QString cRest = cPath.mid(cPrefix.size());
        // For "/a", the path "/a/[0]" counts, while "/a/[0]/x" (deeper) and "/a/b" (a member, not
        // an element) do not.
        if (cPath.startsWith(cPrefix) && !cRest.contains(QLatin1Char('/')) && cRest.startsWith(QLatin1Char('[')))
            ++nCount;
    }
    return nCount;
}

// Selects the entry of the shown value ("NAME (n)") by its number; a value no enumerator has is shown by an
// entry of its own, without data, that goes at the next selection.
void selectEnumerator(QComboBox* in_pBox, const QString& in_cValueText)
{
    // Runs backwards, because removing an entry shifts the ones after it.
    for (int i = in_pBox->count() - 1; i >= 0; --i) {
        if (!in_pBox->itemData(i).isValid())
            in_pBox->removeItem(i);
    }
    const QString cText = in_cValueText.trimmed();
    // The last " (" is taken, so parentheses earlier in the text do no harm. In "RED (2)" it is at
    // 3, and the number is the 1 character from position 5: 7 - 3 - 3.
    const int nOpen = cText.lastIndexOf(QLatin1String(" ("));
    int nIndex = -1;
    if (nOpen > 0 && cText.endsWith(QLatin1Char(')'))) {
        bool bNumber = false;
        const int nValue = cText.midRef(nOpen + 2, cText.size() - nOpen - 3).toInt(&bNumber);
        if (bNumber)
            nIndex = in_pBox->findData(nValue);
    }
    // Reached when the text has no number in parentheses or no entry carries that number. The
    // entry added here has no data, which is how the loop above recognises it next time.
    if (nIndex < 0) {
        in_pBox->addItem(cText);
        nIndex = in_pBox->count() - 1;
    }
    // Changing the index emits currentIndexChanged. updateComboBox calls this while its slot is
    // not connected, otherwise showing a value would write it to the core.
    in_pBox->setCurrentIndex(nIndex);
}

} // namespace

CoreVariableTree::CoreComboBox::CoreComboBox(QTreeWidget* in_pTree, QWidget* in_pParent)
    : QComboBox(in_pParent), m_pTree(in_pTree)
{
}

// The box covers the value cell, so a right click there never reaches the tree. It is passed on as
// the tree's own signal and opens the same menu as any other cell.
void CoreVariableTree::CoreComboBox::contextMenuEvent(QContextMenuEvent* in_pEvent)
{
    // The event's own position is relative to the box, whereas the tree's signal carries viewport
    // coordinates; the global position links the two.
    if (m_pTree)
        emit m_pTree->customContextMenuRequested(m_pTree->viewport()->mapFromGlobal(in_pEvent->globalPos()));
}

CoreVariableTree::CoreVariableTree(CoreServices* in_pServices, bool in_bClearWhenNoCores)
    : CoreTreeValues(in_pServices, in_bClearWhenNoCores)
{
}

// Null without services. Many callers use the result unchecked after variableId(item, true)
// returned an id, which it does only when there is a manager.
VariableManager* CoreVariableTree::variableManager() const
{
    return m_pServices ? m_pServices->variableManager() : nullptr;
}

// A variable marked read-only can still be edited when it lives in a register. isReadOnly, the
// value cells and the combo boxes all go by this rule.
bool CoreVariableTree::isEditable(const VariableRecord& in_cRecord)
{
    return !in_cRecord.readOnly || in_cRecord.inRegister;
}

QString CoreVariableTree::sizeText(int in_nSize, bool in_bBits)
{
    // Few sizes occur: each text is made once and shared.
    static QHash<QPair<int, bool>, QString> s_cTexts;
    // The flag is part of the key because 8 bytes and 8 bits give different texts. The table is
    // static and has no lock, so calls belong on one thread.
    const QPair<int, bool> cKey(in_nSize, in_bBits);
    auto it = s_cTexts.constFind(cKey);
    if (it == s_cTexts.constEnd())
        it = s_cTexts.insert(cKey, makeSizeText(in_nSize, in_bBits));
    return it.value();
}

QString CoreVariableTree::makeSizeText(int in_nSize, bool in_bBits)
{
    // Padding to six characters lines the digits up in the monospace font: 12 becomes four spaces
    // and "12". A longer number is not cut. The "b" for bits comes after the padding, so it hangs
    // to the right of the digits.
    QString cText = QString::number(in_nSize).rightJustified(6, QLatin1Char(' '));
    if (in_bBits)
        cText += QLatin1Char('b');
    return cText;
}

// ---- layout and state

QVBoxLayout* CoreVariableTree::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    // The base class goes first: tree() and its header are used from here on.
    QVBoxLayout* pLayout = CoreTreeValues::createLayout(in_cRow, in_pDuplicateOf);
    TreeWidget* pTree = tree();
    // Texts of equal cells are measured once while the columns are widened.
    QAbstractItemDelegate* pPlain = pTree->itemDelegate();
    // A view does not own its delegate and does not delete a replaced one, so the old delegate is
    // deleted by hand, and only once the tree no longer uses it.
    pTree->setItemDelegate(new TextSizeDelegate(pTree));
    delete pPlain;
    pTree->setColumnCount(4);
    QTreeWidgetItem* pHeader = pTree->headerItem();
    pHeader->setText(2, tr("Type Info"));
    pTree->setColumnWidth(2, g_nTypeWidth);
    pTree->setItemDelegateForColumn(2, new CoreTreeItemDelegate(pTree));
    pHeader->setText(3, tr("Size"));
    pHeader->setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    pTree->setColumnWidth(3, g_nSizeWidth);
    // Columns grow to the rows on screen: a refresh then measures a page, not the whole list, and rows
    // scrolled into view are measured as they come.
    pTree->header()->setResizeContentsPrecision(0);
    // With only the rows on screen measured, scrolling has to trigger the measuring of those that
    // come into view.
    connect(pTree->verticalScrollBar(), &QScrollBar::valueChanged, this, &CoreVariableTree::widenTextColumns);
    // Connecting the same signal and slot a second time has no effect with this type, so creating
    // the layout again does not make the manager's signals run a slot twice.
    const auto eUnique = Qt::UniqueConnection;
    if (VariableManager* pManager = variableManager()) {
        connect(pManager, &VariableManager::variableShow, this, &CoreVariableTree::onVariableShow, eUnique);
        connect(pManager, &VariableManager::variableReload, this, &CoreVariableTree::onVariableReload, eUnique);
        connect(pManager, &VariableManager::variablesChanged, this, &CoreVariableTree::onListsChanged, eUnique);
        connect(pManager, &VariableManager::variablesRemoved, this, &CoreVariableTree::onListsRemoved, eUnique);
    }
    connect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreVariableTree::onItemDoubleClicked, eUnique);
    return pLayout;
}

void CoreVariableTree::restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    // The default widths are set before the base class restores its state, so whatever it restores
    // takes precedence.
    if (TreeWidget* pTree = tree()) {
        pTree->setColumnWidth(2, g_nTypeWidth);
        pTree->setColumnWidth(3, g_nSizeWidth);
    }
    SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    io_cDockSettings.beginGroup(QLatin1String(g_cGroup));
    // The state is kept per set of symbol files, under the hash in hexadecimal, or under "0"
    // without a symbol manager. saveState must open the same two groups or nothing is found again.
    io_cDockSettings.beginGroup(QString::number(pSymbols ? pSymbols->symbolFilesHash() : 0, 16));
    CoreTreeValues::restoreState(io_cDockSettings, io_cTypeSettings);
    // One endGroup for each beginGroup: the settings object is the caller's, which goes on using
    // it at its own level.
    io_cDockSettings.endGroup();
    io_cDockSettings.endGroup();
}

void CoreVariableTree::saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    // The groups mirror those of restoreState; a change to one needs the same change in the other.
    SymbolManager* pSymbols = m_pServices ? m_pServices->symbolManager() : nullptr;
    io_cDockSettings.beginGroup(QLatin1String(g_cGroup));
    io_cDockSettings.beginGroup(QString::number(pSymbols ? pSymbols->symbolFilesHash() : 0, 16));
    CoreTreeValues::saveState(io_cDockSettings, io_cTypeSettings);
    io_cDockSettings.endGroup();
    io_cDockSettings.endGroup();
}

// Copying an item takes over its cell data but not its tree, so this shared row can serve as the
// pattern for rows of every view.
const QTreeWidgetItem& CoreVariableTree::blankRow()
{
    // The blank row with the size column aligned, shared as blankItem() is.
    static const QTreeWidgetItem s_cBlank = [] {
        QTreeWidgetItem cItem(blankItem());
        cItem.setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
        return cItem;
    }();
    return s_cBlank;
}

// Gives a pattern row whose type and size cells are already filled, made at the first request for
// a combination. The reference holds only until a later call empties the table, so a caller copies
// the row at once, as addVariables does.
const QTreeWidgetItem& CoreVariableTree::typeColumnsRow(quint64 in_nType, const QString& in_cTags, int in_nSize,
                                                        bool in_bBits)
{
    using Key = std::tuple<quint64, QString, int, bool>;
    // Few types occur; a long session of many programs does not make the cells kept grow without end.
    static std::map<Key, std::unique_ptr<QTreeWidgetItem>> s_cRows;
    Key cKey(in_nType, in_cTags, in_nSize, in_bBits);
    auto it = s_cRows.find(cKey);
    if (it == s_cRows.end()) {
        // The whole table is dropped at 256 entries instead of tracking which were used last; rows
        // made from it are copies and are not affected.
        if (s_cRows.size() >= 256)
            s_cRows.clear();
        auto pRow = std::make_unique<QTreeWidgetItem>(blankRow());
        fillTypeColumns(pRow.get(), in_nType, in_cTags, in_nSize, in_bBits);
        it = s_cRows.emplace(std::move(cKey), std::move(pRow)).first;
    }
    return *it->second;
}

QTreeWidgetItem* CoreVariableTree::createItem(QTreeWidgetItem* in_pParent, const QString& in_cText)
{
    auto* pItem = new VariableItem(blankRow());
    // The text is set before the row joins a parent, so the model sends no change notification for
    // it.
    pItem->setText(0, in_cText);
    // The parent owns the row from here. Without a parent the caller owns it.
    if (in_pParent)
        in_pParent->addChild(pItem);
    return pItem;
}

void CoreVariableTree::clearItems(bool in_bHighPriority)
{
    // Only a low-priority request empties the tree; a high-priority one leaves the rows standing.
    if (!in_bHighPriority)
        clear();
}

// ---- items and variables

VariableId CoreVariableTree::variableId(QTreeWidgetItem* in_pItem, bool in_bCheckKnown)
{
    // An empty id is the answer for a null item, for a row without a path and, when asked to
    // check, for a variable the manager does not know or if there is no manager. Callers therefore
    // test just the id.
    if (!in_pItem)
        return VariableId();
    VariableId cId(selectedCore(), storedPath(in_pItem));
    VariableManager* pManager = variableManager();
    if (cId.path.isEmpty() || (in_bCheckKnown && (!pManager || !pManager->ensureVariable(cId))))
        return VariableId();
    return cId;
}

void CoreVariableTree::collectShownItems(QTreeWidgetItem* in_pParent, QList<QTreeWidgetItem*>& io_cItems)
{
    VariableList cIds;
    collectShown(in_pParent, io_cItems, cIds);
}

void CoreVariableTree::collectShown(QTreeWidgetItem* in_pParent, QList<QTreeWidgetItem*>& io_cItems,
                                    VariableList& io_cIds)
{
    // Counting starts at the present size, so putId finds no old entry to overwrite and appends
    // behind the ids already there.
    int nIds = io_cIds.size();
    collectShown(selectedCore(), in_pParent, io_cItems, io_cIds, nIds);
}

void CoreVariableTree::putId(VariableList& io_cIds, int& io_nIds, const VariableId& in_cId)
{
    // Entries from io_nIds on are leftovers of an earlier use and are overwritten to save new
    // objects. The list may stay longer than the count, so the caller has to cut the tail, as
    // refreshItems does.
    if (io_nIds < io_cIds.size()) {
        VariableId& cKept = io_cIds[io_nIds];
        cKept.coreName = in_cId.coreName;
        cKept.path = in_cId.path;
    } else {
        io_cIds.append(in_cId);
    }
    ++io_nIds;
}

// The core is looked up once for all the items.
void CoreVariableTree::collectShown(const QString& in_cCore, QTreeWidgetItem* in_pParent,
                                    QList<QTreeWidgetItem*>& io_cItems, VariableList& io_cIds, int& io_nIds)
{
    VariableManager* pManager = variableManager();
    // One id for the look-ups, its path replaced per row.
    VariableId cId(in_cCore, QString());
    for (int i = 0; i < in_pParent->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pParent->child(i);
        // A hidden row is not collected itself, but the recursion below still visits its children
        // if it is expanded.
        if (!pChild->isHidden()) {
            cId.path = storedPath(pChild);
            if (!cId.path.isEmpty() && pManager && pManager->ensureVariable(cId)) {
                // Item and id are added together, so the same index in both lists means the same
                // row. refreshItems depends on this.
                io_cItems.append(pChild);
                putId(io_cIds, io_nIds, cId);
            }
        }
        // A row without children adds nothing, expanded or not.
        if (pChild->childCount() > 0 && pChild->isExpanded())
            collectShown(in_cCore, pChild, io_cItems, io_cIds, io_nIds);
    }
}

void CoreVariableTree::setTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags,
                                      const VariableId& in_cId)
{
    bool bBits = false;
    // Uses the manager unchecked: the caller has already found the record through it.
    const int nSize = variableManager()->variableSize(in_cId, bBits);
    setTypeColumns(in_pItem, in_nType, in_cTags, nSize, bBits);
}

void CoreVariableTree::setTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags,
                                      int in_nSize, bool in_bBits)
{
    // Each change is a model notification: what is there already is left alone. A row that holds this fill
    // already, untouched since, would see no cell change.
    auto* pRow = in_pItem->type() == VariableItem::Type ? static_cast<VariableItem*>(in_pItem) : nullptr;
    // Only a VariableItem remembers its last fill, which is why the item type is tested before the
    // cast. Any other row is filled each time.
    if (pRow && pRow->showsTypeColumns(in_nType, in_cTags, in_nSize, in_bBits))
        return;
    fillTypeColumns(in_pItem, in_nType, in_cTags, in_nSize, in_bBits);
    // Noted after the cells are set, so the note describes the finished fill.
    if (pRow)
        pRow->noteTypeColumns(in_nType, in_cTags, in_nSize, in_bBits);
}

void CoreVariableTree::fillTypeColumns(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags,
                                       int in_nSize, bool in_bBits)
{
    // Column 2 has no text of its own. The type's declaration goes under StatusTipRole and its
    // handle under UserRole; a text is cleared only if there is one, to spare a notification.
    if (!in_pItem->text(2).isEmpty())
        in_pItem->setText(2, QString());
    in_pItem->setData(2, Qt::StatusTipRole, in_cTags);
    in_pItem->setData(2, Qt::UserRole, in_nType);
    // One font variant for every row: no copy of it per row.
    static const QVariant s_cFont(monospaceFont());
    in_pItem->setData(3, Qt::FontRole, s_cFont);
    in_pItem->setText(3, sizeText(in_nSize, in_bBits));
}

void CoreVariableTree::addVariables(QTreeWidgetItem* in_pParent, const QString& in_cCore, const QStringList& in_cPaths,
                                    const QStringList& in_cExpandPaths)
{
    VariableManager* pManager = variableManager();
    TreeWidget* pTree = tree();
    if (!pManager || !pTree)
        return;
    // The handler for expanded items stays off while rows are inserted, so that inserting does not
    // set it off.
    disconnectItemExpanded();
    const bool bAtRoot = !in_pParent || in_pParent == pTree->invisibleRootItem();
    // Paths to expand apply only when the rows are added at the top; for rows added below a
    // variable the list stays empty and nothing is expanded.
    QStringList cExpand = bAtRoot ? in_cExpandPaths : QStringList();
    // The type columns are filled before new rows enter the tree; one id for the look-ups.
    VariableId cId(pManager->keyCoreName(in_cCore), QString());
    // The core's library is looked up once for all the rows' type texts.
    CORE_DEBUG* pApi = nullptr;
    // Without the library the rows are still made, with an empty type text.
    const bool bLibrary = pManager->coreLibrary(in_cCore, &pApi);
    // The type columns of the last path looked up: a row made with them is filled with the same.
    struct TypeColumns
    {
        QString path;
        bool recorded = false;
        quint64 type = 0;
        QString tags;
        int size = 0;
        bool bits = false;
    } cLast;
    const auto lookUp = [&](const QString& in_cPath) {
        // One row can ask twice for the same path, first through make and then through fill; the
        // second answer comes from here. The null test keeps the initial state from counting as a
        // path already looked up.
        if (!cLast.path.isNull() && cLast.path == in_cPath)
            return cLast.recorded;
        cLast.path = in_cPath;
        cId.path = in_cPath;
        const VariableRecord* pRecord = cId.path.isEmpty() ? nullptr : pManager->findRecord(cId);
        cLast.recorded = pRecord;
        if (pRecord) {
            cLast.type = pRecord->typeHandle;
            cLast.bits = false;
            // variableSize sets the flag when the size is in bits; it is reset before the call so
            // that the last row's answer cannot carry over.
            cLast.size = pManager->variableSize(*pRecord, cLast.bits);
            cLast.tags = bLibrary ? pManager->recordTypeText(pApi, *pRecord, true) : QString();
        }
        return cLast.recorded;
    };
    // A new row with a record starts from the cells its fill leaves instead of having them set one by one.
    const MakeRow make = [&](const QString& in_cPath, const QString& in_cText) -> QTreeWidgetItem* {
        // Null means that no prepared row exists, because the text is empty or the path has no
        // record.
        if (in_cText.isEmpty() || !lookUp(in_cPath))
            return nullptr;
        auto* pItem = new VariableItem(typeColumnsRow(cLast.type, cLast.tags, cLast.size, cLast.bits));
        pItem->setText(0, in_cText);
        // The copied cells equal a fill with these values, so this note lets the later
        // setTypeColumns call for the row return without touching it.
        pItem->noteTypeColumns(cLast.type, cLast.tags, cLast.size, cLast.bits);
        return pItem;
    };
    const auto fill = [&](QTreeWidgetItem* in_pItem, const QString& in_cPath) {
        if (!lookUp(in_cPath))
            return;
        setTypeColumns(in_pItem, cLast.type, cLast.tags, cLast.size, cLast.bits);
        if (!bAtRoot)
            return;
        // Every recorded path opens its top-level row: adding "/f/x" puts "/f" on the list, once,
        // however many variables lie below it.
        const QStringView cFirst = firstComponent(in_cPath);
        if (!cExpand.contains(cFirst))
            cExpand.append(cFirst.toString());
    };
    addItems(in_pParent, variableId(in_pParent, true).path, in_cPaths, nullptr, fill, make);
    connectItemExpanded();
    if (bAtRoot) {
        disconnectItemExpanded();
        // Expanding from code must not run the handler for expanded items, so it is disconnected
        // around this call.
        expandStoredPaths(cExpand, pTree->invisibleRootItem());
        connectItemExpanded();
    }
    // The expansions above bypassed the handler, so the resulting state is recorded here.
    rememberExpandedItems();
}

// Adds rows below a known variable, then fills and reads just the newly created ones. Without a
// core library nothing is added, since the type texts come from it.
void CoreVariableTree::addChildVariables(QTreeWidgetItem* in_pParent, const VariableList& in_cChildren)
{
    VariableManager* pManager = variableManager();
    const VariableId cParent = variableId(in_pParent, true);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!pManager || cParent.isEmpty() || !m_pServices->getCoreDebug(cParent.coreName.toStdString(), &pApi, &pHandle))
        return;
    QStringList cPaths;
    for (const VariableId& cChild : in_cChildren)
        cPaths.append(cChild.path);
    QList<QTreeWidgetItem*> cCreated;
    addItems(in_pParent, cParent.path, cPaths, &cCreated);
    for (QTreeWidgetItem* pItem : cCreated) {
        const VariableId cId = variableId(pItem, true);
        const VariableRecord* pRecord = cId.isEmpty() ? nullptr : pManager->findRecord(cId);
        // A row without a record or a type keeps its blank type and size cells and is not
        // refreshed here.
        if (!pRecord || pRecord->typeHandle == 0)
            continue;
        setTypeColumns(pItem, pRecord->typeHandle, pManager->declarationText(pApi, pRecord->typeHandle, true, -1), cId);
        // ExpandFlag makes passReads answer yes at once, so new rows get values whatever the last
        // pass did, and the bookkeeping of owed values is left as it was.
        refreshItems(pItem, ExpandFlag | ResetFlag | MarkFlag);
    }
}

void CoreVariableTree::expandStoredPaths(const QStringList& in_cPaths, QTreeWidgetItem* in_pItem)
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // The descent follows listed rows only. With "/a" and "/a/b" in the list both open; with
        // "/a/b" alone neither does, because "/a" is never entered.
        if (!in_cPaths.contains(storedPath(pChild)))
            continue;
        if (!pChild->isExpanded())
            pChild->setExpanded(true);
        expandStoredPaths(in_cPaths, pChild);
    }
}

bool CoreVariableTree::findItems(const VariableId& in_cId, QTreeWidgetItem* in_pFrom, QList<QTreeWidgetItem*>& out_cItems)
{
    // Without a starting row the whole tree is searched. A given starting row is not compared
    // itself, only what lies below it.
    QTreeWidgetItem* pFrom = in_pFrom ? in_pFrom : (tree() ? tree()->invisibleRootItem() : nullptr);
    if (!pFrom)
        return false;
    for (int i = 0; i < pFrom->childCount(); ++i) {
        QTreeWidgetItem* pChild = pFrom->child(i);
        // A row that stands for no known variable gives an empty id, and its children are searched
        // all the same, so rows that merely group others do not stop the search.
        const VariableId cId = variableId(pChild, true);
        if (cId.isEmpty())
            findItems(in_cId, pChild, out_cItems);
        else if (cId.coreName == in_cId.coreName) {
            // A match needs equal paths; the prefix test below only leaves out branches. "/ab/c"
            // also starts with "/a", so "/a" is searched in vain, which costs time but adds no
            // wrong row. The children of a match are not searched.
            if (cId.path == in_cId.path)
                out_cItems.append(pChild);
            else if (in_cId.path.startsWith(cId.path) && pChild->childCount() > 0)
                findItems(in_cId, pChild, out_cItems);
        }
    }
    // Tells whether the list holds anything, so it should be empty on the first call; entries from
    // before would count as found.
    return !out_cItems.isEmpty();
}

bool CoreVariableTree::isBelow(const QTreeWidgetItem* in_pItem, const QTreeWidgetItem* in_pAncestor)
{
    // Starts with the item itself, so an item counts as below itself. A null item gives false.
    for (const QTreeWidgetItem* p = in_pItem; p; p = p->parent())
        if (p == in_pAncestor)
            return true;
    return false;
}

void CoreVariableTree::forgetItemsBelow(QTreeWidgetItem* in_pItem)
{
    // The base class keeps plain pointers to the edited row and the search hit. They must be
    // dropped before rows are deleted, or they would dangle. The given item is left out because
    // callers may keep it.
    const QTreeWidgetItem* pEdit = editItem();
    if (pEdit && pEdit != in_pItem && isBelow(pEdit, in_pItem))
        setEditingItem(nullptr);
    const QTreeWidgetItem* pHit = searchHit();
    if (pHit && pHit != in_pItem && isBelow(pHit, in_pItem))
        setSearchHit(nullptr);
}

void CoreVariableTree::discardItem(QTreeWidgetItem* in_pItem)
{
    QTreeWidgetItem* pTop = in_pItem;
    // Climbs while the row is its parent's only child, so no empty parent stays behind. If a holds
    // only b and b only c, discarding c removes a.
    while (pTop->parent() && pTop->parent()->childCount() == 1)
        pTop = pTop->parent();
    forgetItemsBelow(pTop);
    // forgetItemsBelow spares the top row, but here that row is deleted too, so an edit on it is
    // dropped as well.
    if (isBelow(editItem(), pTop))
        setEditingItem(nullptr);
    // Called while the row still exists; the pointer is of no use after the delete.
    removeItem(pTop);
    delete pTop;
}

// ---- expansion

void CoreVariableTree::prepareExpand(QTreeWidgetItem* in_pItem)
{
    VariableManager* pManager = variableManager();
    if (!pManager || !in_pItem)
        return;
    VariableList cCollected;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // Works one level ahead: the children of the row being expanded get their own members now,
        // so each shows whether it can be opened. Children that have rows already were handled
        // before.
        if (pChild->childCount() > 0)
            continue;
        VariableList cMembers;
        pManager->expandVariable(variableId(pChild, true), cMembers);
        addChildVariables(pChild, cMembers);
        // The child is closed with the handler off, so this does not count as a change by the
        // user.
        disconnectItemExpanded();
        pChild->setExpanded(false);
        connectItemExpanded();
        cCollected.append(cMembers);
    }
    const VariableId cId = variableId(in_pItem, true);
    // The text of the last child is compared with "..." so that expanding the array again does not
    // add a second such row.
    const int nChildren = in_pItem->childCount();
    if (!cId.isEmpty() && pManager->isArray(cId) && nChildren >= 1 && uint(nChildren) <= pManager->arraySize(cId)
        && in_pItem->child(nChildren - 1)->text(0) != tr("..."))
        createItem(in_pItem, tr("..."));
    // The members of all children are collected first and read with one request.
    pManager->refreshValues(cCollected);
}

bool CoreVariableTree::showMoreElements(QTreeWidgetItem* in_pArrayItem)
{
    VariableManager* pManager = variableManager();
    if (!in_pArrayItem || !pManager)
        return false;
    const VariableId cId = variableId(in_pArrayItem, true);
    if (cId.isEmpty() || !pManager->isArray(cId))
        return false;
    // Only rows named like "[n]" count, which leaves out the "..." row.
    uint nShown = 0;
    for (int i = 0; i < in_pArrayItem->childCount(); ++i)
        if (in_pArrayItem->child(i)->text(0).startsWith(QLatin1Char('[')))
            ++nShown;
    // With [0] to [49] shown, nShown is 50: the next 50 elements are requested from 50 on, and
    // "[50]" is the row selected below. in_pArrayItem is not touched after this call.
    pManager->resolveArrayRange(cId, nShown, g_nElementStep);
    // The reload rebuilt the item's children: look them up again; the first new element becomes current.
    QList<QTreeWidgetItem*> cItems;
    QTreeWidgetItem* pArray = findItems(cId, nullptr, cItems) ? cItems.constFirst() : nullptr;
    for (int i = 0; pArray && i < pArray->childCount(); ++i) {
        QTreeWidgetItem* pNext = pArray->child(i);
        if (pNext->text(0) == QStringLiteral("[%1]").arg(nShown)) {
            tree()->setCurrentItem(pNext);
            tree()->scrollToItem(pNext);
        }
    }
    // True means the item was an array and the request was made, even if no new row turned up.
    return true;
}

// ---- values

void CoreVariableTree::currentCoreStateChanged(int in_nState)
{
    // Marked before the base class is told, so that a refresh started from there already finds the
    // values owed.
    if (in_nState == Paused || in_nState == Unavailable || in_nState == Exception)
        m_bValuesOwed = true;
    CoreTreeValues::currentCoreStateChanged(in_nState);
}

void CoreVariableTree::onListsChanged(const QString& in_cCoreName)
{
    // Only the selected core has rows here, so changes to other cores leave nothing to read.
    if (in_cCoreName == selectedCore())
        m_bValuesOwed = true;
}

void CoreVariableTree::onListsRemoved(const VariableList& in_cVariableList)
{
    const QString cCore = selectedCore();
    for (const VariableId& cId : in_cVariableList)
        if (cId.coreName == cCore)
            m_bValuesOwed = true;
}

void CoreVariableTree::flushLists(int in_nFlags)
{
    VariableManager* pManager = variableManager();
    // True for a high-priority pass that is not an expansion: flag 8 alone passes, 8 + 16 and 0 do
    // not.
    if (pManager && (in_nFlags & (HighPriorityFlag | ExpandFlag)) == HighPriorityFlag)
        pManager->flushUpdate(selectedCore());
}

// After a stop the first pass reads, be it the high-priority one: a shown view has the stop's values at once.
// Other high-priority passes read nothing, and the low-priority pass after one that read reads nothing new.
bool CoreVariableTree::passReads(QTreeWidgetItem* in_pFrom, int in_nFlags)
{
    // Expansions read regardless, as their rows are new. They neither use up nor change the two
    // flags.
    if (in_nFlags & ExpandFlag)
        return true;
    if (in_nFlags & HighPriorityFlag) {
        // The flush comes before the test: a change or removal signal sent during it sets
        // m_bValuesOwed, and this pass then reads.
        flushLists(in_nFlags);
        // A high-priority pass that reads nothing also withdraws the note of an early read, so the
        // low-priority pass after it does read.
        if (!m_bValuesOwed)
            m_bReadEarly = false;
        return m_bValuesOwed;
    }
    // After a stop the values are owed; the high-priority pass reads, leaving owed false and early
    // true. The low-priority pass that follows gets false here and clears early, so the one after
    // it reads again. A refresh starting from a single row is never skipped.
    if (!in_pFrom && m_bReadEarly && !m_bValuesOwed) {
        m_bReadEarly = false;
        return false;
    }
    return true;
}

bool CoreVariableTree::refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags)
{
    if (!CoreTreeValues::refreshItems(in_pFrom, in_nFlags))
        return false;
    // A skipped read still reports success, since the request needs no repeating.
    if (!passReads(in_pFrom, in_nFlags))
        return true;
    VariableManager* pManager = variableManager();
    if (!pManager || !tree())
        return false;
    // A running core is not read; the refresh is noted as pending. This stands before the flags
    // change, so values owed stay owed until a pass really reads.
    if (m_pServices->isCoreRunning(selectedCore().toStdString())) {
        setRefreshPending(in_nFlags, true);
        return false;
    }
    // Only a pass over the whole tree settles what is owed. One for a single row leaves other rows
    // stale and must not clear the flag.
    if (!in_pFrom && !(in_nFlags & ExpandFlag)) {
        m_bValuesOwed = false;
        m_bReadEarly = (in_nFlags & HighPriorityFlag) != 0;
    }
    QTreeWidgetItem* pFrom = in_pFrom ? in_pFrom : tree()->invisibleRootItem();
    QList<QTreeWidgetItem*> cItems;
    // The last refresh's id objects take this one's texts; a refresh within a refresh makes its own.
    VariableList cOwnIds;
    // A nested refresh writing into the shared list would overwrite ids the outer one is still
    // going through.
    VariableList& cIds = m_bRefreshIdsInUse ? cOwnIds : m_cRefreshIds;
    // Puts the old flag back on every way out, so the outermost refresh alone releases the shared
    // list.
    const QScopedValueRollback<bool> cInUse(m_bRefreshIdsInUse, true);
    cItems.reserve(cIds.size());
    int nIds = 0;
    // The starting row is refreshed along with those below it, provided it is shown and stands for
    // a known variable.
    const VariableId cFrom = pFrom->isHidden() ? VariableId() : variableId(pFrom, true);
    if (!cFrom.isEmpty()) {
        cItems.append(pFrom);
        putId(cIds, nIds, cFrom);
    }
    collectShown(pManager->keyCoreName(selectedCore()), pFrom, cItems, cIds, nIds);
    // Cuts the ids left from a longer refresh, after which both lists have equal length and index
    // i means the same row in each.
    cIds.erase(cIds.begin() + nIds, cIds.end());
    // Also guarantees the first id that is used further down to look up the library.
    if (cItems.isEmpty())
        return true;
    pManager->refreshValues(cIds);
    QVector<ValueUpdate> cUpdates;
    cUpdates.reserve(cItems.size());
    // Holds copies of the records, since the boxes are updated only after all values are set.
    QMap<QTreeWidgetItem*, VariableRecord> cBoxes;
    // The tips' types of the rows found, from the record their value is read from; null: no record.
    QVector<QString> cTypes(cItems.size());
    QVector<bool> cRecorded(cItems.size(), false);
    // The rows are all of the selected core: its library is looked up once.
    CORE_DEBUG* pApi = nullptr;
    const bool bLibrary = pManager->coreLibrary(cIds.constFirst().coreName, &pApi);
    // Rows of one type and storage class in a row share the type text: asked once for them.
    bool bLastTyped = false;
    quint64 nLastType = 0;
    int nLastLifetime = 0;
    QString cLastType;
    for (int i = 0; i < cItems.size(); ++i) {
        const VariableRecord* pRecord = cIds[i].isEmpty() ? nullptr : pManager->findRecord(cIds[i]);
        // A row whose record is gone stays in the tree, shown as undefined and not editable. Its
        // cRecorded entry stays false, so its tip is built through the manager instead.
        if (!pRecord) {
            cUpdates.append({cItems[i], tr("Undefined"), QVariant(), true});
            continue;
        }
        // The text is asked for again only where type or storage class differs from the row
        // before, so an array of one type needs one call.
        if (bLibrary && !(bLastTyped && pRecord->typeHandle == nLastType && pRecord->lifetimeClass == nLastLifetime)) {
            cLastType = pManager->recordTypeText(pApi, *pRecord, false);
            // An empty text may be one of a type not known yet: it is asked again.
            bLastTyped = !cLastType.isEmpty();
            nLastType = pRecord->typeHandle;
            nLastLifetime = pRecord->lifetimeClass;
        }
        cTypes[i] = bLibrary ? cLastType : QString();
        cRecorded[i] = true;
        const bool bEditable = isEditable(*pRecord);
        cUpdates.append({cItems[i], pRecord->valueText, quint64(quintptr(pRecord->variableHandle)), !bEditable});
        // Only editable variables in this format get a box to choose from; read-only ones keep the
        // plain text.
        if (pRecord->format == VariableManager::FormatSymbolicAlt && bEditable)
            cBoxes.insert(cItems[i], *pRecord);
    }
    // Values and tips are set with the model quiet; the tree hears of the changed cells afterwards.
    QVector<bool> cChanged;
    updateValuesQuietly(cUpdates.constData(), cUpdates.size(), in_nFlags, cChanged);
    for (auto it = cBoxes.constBegin(); it != cBoxes.constEnd(); ++it)
        updateComboBox(it.key(), it.value());
    // The value's cells are in column 1; a row's tip is the same in its four columns.
    QVector<TreeWidget::ChangedRow> cChangedRows;
    {
        // Tips are set without a notification per cell. The block ends with this scope, before the
        // tree is told of the changes, or the model would still be mute then.
        const QSignalBlocker cQuiet(tree()->model());
        for (int i = 0; i < cItems.size(); ++i) {
            const bool bTip = setDetails(cItems[i], cIds[i], cRecorded[i] ? &cTypes[i] : nullptr, cUpdates[i].text);
            // One bit per column: a new value alone gives 0x2, a new tip 0xf, both together 0xf.
            // With 0 the row is not reported at all.
            const uint nColumns = (cChanged[i] ? 0x2u : 0u) | (bTip ? 0xfu : 0u);
            if (nColumns)
                cChangedRows.append({cItems[i], nColumns});
        }
    }
    // The tree measures the changed rows again, then the columns are widened: one pass for both.
    const TextSizeDelegate::Pass cPass(qobject_cast<TextSizeDelegate*>(tree()->itemDelegate()));
    tree()->notifyCellsChanged(cChangedRows);
    widenTextColumns();
    return true;
}

// The path for one row, used after an edit or a reload. refreshItems does the same for many rows
// without a notification for each.
void CoreVariableTree::updateItem(QTreeWidgetItem* in_pItem, int in_nFlags)
{
    VariableManager* pManager = variableManager();
    const VariableId cId = variableId(in_pItem, true);
    if (cId.isEmpty() || !pManager)
        return;
    // Only an explicit update reads from the core; otherwise the record is shown as it stands.
    if (in_nFlags & ExplicitFlag)
        pManager->refreshValue(cId);
    // Looked up after the read, so the row shows the new value.
    const VariableRecord* pRecord = pManager->findRecord(cId);
    const bool bEditable = pRecord && isEditable(*pRecord);
    const ValueUpdate cUpdate{in_pItem, pManager->displayValue(cId),
                              pRecord ? QVariant(quint64(quintptr(pRecord->variableHandle))) : QVariant(), !bEditable};
    updateValues(&cUpdate, 1, in_nFlags);
    if (bEditable)
        updateComboBox(in_pItem, *pRecord);
    widenTextColumns();
}

void CoreVariableTree::setDetailsToolTip(QTreeWidgetItem* in_pItem)
{
    setDetailsToolTip(in_pItem, variableId(in_pItem, true));
}

bool CoreVariableTree::setDetailsToolTip(QTreeWidgetItem* in_pItem, const VariableId& in_cId)
{
    VariableManager* pManager = variableManager();
    const VariableId& cId = in_cId;
    if (cId.isEmpty() || !pManager)
        return false;
    return setToolTips(in_pItem, detailsToolTip(cId.path, pManager->typeText(cId, false), pManager->displayValue(cId)));
}

bool CoreVariableTree::setDetails(QTreeWidgetItem* in_pItem, const VariableId& in_cId, const QString* in_pType,
                                  const QString& in_cValue)
{
    // No type text means that the row had no record. All branches report whether the tip changed,
    // from which refreshItems decides which cells to announce.
    if (!in_pType)
        return setDetailsToolTip(in_pItem, in_cId);
    if (in_pItem->type() == VariableItem::Type)
        return static_cast<VariableItem*>(in_pItem)->setDetails(in_cId.path, *in_pType, in_cValue);
    return setToolTips(in_pItem, detailsToolTip(in_cId.path, *in_pType, in_cValue));
}

QString CoreVariableTree::detailsToolTip(const QString& in_cPath, const QString& in_cType, const QString& in_cValue)
{
    // The name begins after the first slash. Without one, indexOf gives -1 and the start becomes
    // 0, the whole path.
    const QString cName = Helper::variablePathToName(in_cPath, in_cPath.indexOf(QLatin1Char('/')) + 1);
    // The tip is rich text, so a type such as "list<int>" has to be escaped or its brackets would
    // be taken for a tag. Passing the three texts in one arg call keeps a "%1" inside a value from
    // being replaced.
    return tr("<b><u>Variable's Details</u></b><br/>%1<br/>%2<br/>%3")
        .arg(in_cType.toHtmlEscaped(), cName.toHtmlEscaped(), in_cValue.trimmed().toHtmlEscaped());
}

bool CoreVariableTree::setToolTips(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    // Unchanged tips are left alone: each change is a model notification.
    bool bChanged = false;
    for (int i = 0; i < 4; ++i) {
        if (in_pItem->toolTip(i) != in_cText) {
            in_pItem->setToolTip(i, in_cText);
            bChanged = true;
        }
    }
    return bChanged;
}

void CoreVariableTree::setComboStyle(QComboBox* in_pBox, QTreeWidgetItem* in_pItem) const
{
    // A widget set on a cell does not take the item's colour by itself, so the row's text colour
    // is copied into its style. A factor of 100 leaves the colour as it is.
    const QColor cColor = in_pItem->foreground(1).color().darker(100);
    in_pBox->setStyleSheet(tr("color: rgb(%1,%2,%3);").arg(cColor.red()).arg(cColor.green()).arg(cColor.blue()));
}

void CoreVariableTree::updateComboBox(QTreeWidgetItem* in_pItem, const VariableRecord& in_cRecord)
{
    TreeWidget* pTree = tree();
    VariableManager* pManager = variableManager();
    if (!pTree || !pManager)
        return;
    QWidget* pWidget = pTree->itemWidget(in_pItem, 1);
    // After a change to another format the box has to go, or it would keep covering the value
    // text. Other widgets in the cell are left alone.
    if (in_cRecord.format != VariableManager::FormatSymbolicAlt) {
        if (qobject_cast<QComboBox*>(pWidget))
            pTree->removeItemWidget(in_pItem, 1);
        return;
    }
    auto* pBox = qobject_cast<QComboBox*>(pWidget);
    if (pBox) {
        // Disconnected while the selection is set from code; otherwise showing a value would count
        // as a choice by the user and be written to the core.
        disconnect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   &CoreVariableTree::onComboboxIndexChanged);
    } else {
        // Enumerators are looked up only when the box is made; later updates just move the
        // selection.
        std::vector<EnumeratorEntry> cEntries;
        pManager->lookupEnumerators(in_cRecord.typeHandle, true, cEntries);
        pBox = new CoreComboBox(pTree, pTree);
        // Lets onComboboxIndexChanged find the row from the box that sent the signal. It is a
        // plain pointer, so it is valid only as long as the row.
        pBox->setProperty("owner", QVariant::fromValue(static_cast<void*>(in_pItem)));
        pBox->setFont(monospaceFont());
        setComboStyle(pBox, in_pItem);
        // Each entry carries its number as data, which selectEnumerator searches.
        for (const EnumeratorEntry& cEntry : cEntries)
            pBox->insertItem(pBox->count(), QIcon(), cEntry.name, cEntry.value);
        pTree->setItemWidget(in_pItem, 1, pBox);
    }
    selectEnumerator(pBox, in_cRecord.valueText);
    pBox->setToolTip(in_cRecord.valueText);
    // Connected last, after the selection is in place, so only later changes reach the slot.
    connect(pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CoreVariableTree::onComboboxIndexChanged,
            Qt::UniqueConnection);
}

void CoreVariableTree::onComboboxIndexChanged(int in_nIndex)
{
    auto* pBox = qobject_cast<QComboBox*>(sender());
    auto* pItem = pBox ? static_cast<QTreeWidgetItem*>(pBox->property("owner").value<void*>()) : nullptr;
    if (!pItem)
        return;
    // Without an owner the change is ignored; otherwise the box takes on the row's present colour
    // before the write.
    setComboStyle(pBox, pItem);
    write(pItem, pBox->itemText(in_nIndex));
    // Reads the variable back, so row and box show what the core now holds, also when the write
    // did not succeed.
    updateItem(pItem, ExplicitFlag | MarkFlag);
}

void CoreVariableTree::editValue(QTreeWidgetItem* in_pItem)
{
    QString cText;
    valueText(in_pItem, cText);
    openValueEditor(in_pItem, cText);
}

bool CoreVariableTree::valueText(QTreeWidgetItem* in_pItem, QString& out_cText)
{
    // A checked id that is not empty implies a manager, so none is tested for here or in write.
    const VariableId cId = variableId(in_pItem, true);
    return !cId.isEmpty() && variableManager()->findDisplayValue(cId, out_cText);
}

bool CoreVariableTree::valueAddress(QTreeWidgetItem* in_pItem, uchar& out_nAddressSpace, quint64& out_nAddress)
{
    QString cText;
    if (valueText(in_pItem, cText)) {
        // A text of the form "space:address" is taken apart: "1:20001000" gives space 1, read as
        // decimal, and address 0x20001000. Anything else, or an address that is not hexadecimal,
        // goes on to the numeric value below.
        const QStringList cParts = cText.trimmed().split(QLatin1Char(':'));
        if (cParts.size() == 2) {
            bool bOk = false;
            const quint64 nAddress = cParts[1].trimmed().toULongLong(&bOk, 16);
            if (bOk) {
                out_nAddressSpace = uchar(cParts[0].trimmed().toUInt());
                out_nAddress = nAddress;
                return true;
            }
        }
    }
    const VariableId cId = variableId(in_pItem, true);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    quint64 nValue = 0;
    if (cId.isEmpty() || !m_pServices->getCoreDebug(cId.coreName.toStdString(), &pApi, &pHandle)
        || !variableManager()->readUnsigned(pApi, pHandle, cId, nValue))
        return false;
    // The space is not set on this way, so the caller's preset for it stays in force.
    out_nAddress = nValue;
    return true;
}

bool CoreVariableTree::canShowMemory(QTreeWidgetItem* in_pItem, bool in_bByValue)
{
    // By value the base class decides; otherwise the question is whether the variable itself has
    // an address.
    if (in_bByValue)
        return CoreTreeValues::canShowMemory(in_pItem, in_bByValue);
    const VariableId cId = variableId(in_pItem, true);
    if (cId.isEmpty())
        return false;
    const void* pAddress = variableManager()->address(cId);
    if (!pAddress)
        return false;
    // The address was fetched only to learn that there is one, and has to be given back.
    variableManager()->freeAddress(cId.coreName, &pAddress);
    return true;
}

bool CoreVariableTree::isReadOnly(QTreeWidgetItem* in_pItem)
{
    const VariableId cId = variableId(in_pItem, true);
    const VariableRecord* pRecord = cId.isEmpty() ? nullptr : variableManager()->findRecord(cId);
    // Without a record there is nothing to write to, so the row counts as read-only.
    return !pRecord || !isEditable(*pRecord);
}

bool CoreVariableTree::write(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    const VariableId cId = variableId(in_pItem, true);
    return !cId.isEmpty() && variableManager()->setValue(cId, in_cText);
}

// ---- context menu

void CoreVariableTree::prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction)
{
    Q_UNUSED(out_pLastAction)
    VariableManager* pManager = variableManager();
    TreeWidget* pTree = tree();
    if (!in_pItem || !pManager || !pTree)
        return;
    const VariableId cId = variableId(in_pItem, true);
    const VariableRecord* pRecord = cId.isEmpty() ? nullptr : pManager->findRecord(cId);
    const bool bRaw = pRecord && pRecord->format == VariableManager::FormatRaw;
    uint32_t nSpace = 0;
    if (const void* pAddress = cId.isEmpty() ? nullptr : pManager->address(cId)) {
        uint64_t nValue = 0;
        const bool bRead = m_pServices->getAddressValue(cId.coreName.toStdString(), pAddress, &nValue, &nSpace);
        // Freed before the result is looked at, so the early return below leaks nothing.
        pManager->freeAddress(cId.coreName, &pAddress);
        if (!bRead) {
            // No menu for this request: none of the last request's entries may act on this item.
            for (QAction* pAction : pTree->actions()) {
                pTree->removeAction(pAction);
                delete pAction;
            }
            return;
        }
    }
    const bool bByValue = contextMenuColumn() == 1;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // For the value column the value itself serves as an address, so the space of the variable is
    // replaced by the core's data space.
    if (bByValue && coreDebug(&pApi, &pHandle))
        pApi->cd_get_data_address_space_index(pHandle, &nSpace);
    QAction* pBreakpoint = nullptr;
    QList<QAction*> cMemory;
    // A raw pseudo-member has no memory entry of its own; the menu is made for its parent,
    // matching currentVariableAddress.
    createMemoryMenu(bRaw ? in_pItem->parent() : in_pItem, bByValue, int(nSpace), &pBreakpoint, &cMemory);
    const auto eUnique = Qt::UniqueConnection;
    if (pBreakpoint)
        connect(pBreakpoint, &QAction::triggered, this, &CoreVariableTree::onDataBreakpoint, eUnique);
    for (QAction* pAction : cMemory)
        connect(pAction, &QAction::triggered, this, &CoreVariableTree::onGotoMemory, eUnique);
    addMenuAction(this, QString());
    if (!cId.isEmpty()) {
        if (!isTopLevelItem(in_pItem))
            connect(addMenuAction(this, tr("&Add as Watch")), &QAction::triggered, this,
                    &CoreVariableTree::onAddWatchAction, eUnique);
        connect(addMenuAction(this, tr("&Find References")), &QAction::triggered, this,
                &CoreVariableTree::onFindReferencesAction, eUnique);
    }
    if (!pRecord)
        return;
    QList<int> cFormats;
    // Only formats the variable can be shown in are offered. Resetting makes sense only with a
    // choice, hence the test for two.
    for (int nFormat : formatCodes())
        if (pManager->canDisplay(cId, nFormat))
            cFormats.append(nFormat);
    if (cFormats.size() >= 2)
        connect(addMenuAction(this, tr("&Reset Types")), &QAction::triggered, this,
                &CoreVariableTree::onResetFormatAction, eUnique);
    for (int nFormat : cFormats) {
        // The number travels as the action's data and is read back by onFormatChanged.
        QAction* pAction = addMenuAction(this, tr("-> %1").arg(formatName(nFormat)), nFormat);
        pAction->setCheckable(true);
        pAction->setChecked(nFormat == pRecord->format);
        connect(pAction, &QAction::triggered, this, &CoreVariableTree::onFormatChanged, eUnique);
    }
}

// Gives the address of the current row's variable and, in out_cId, the variable it belongs to,
// which may be the parent. The caller must free a non-null address with the core name of that id.
const void* CoreVariableTree::currentVariableAddress(VariableId& out_cId)
{
    VariableManager* pManager = variableManager();
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    out_cId = variableId(pItem, true);
    const VariableRecord* pRecord = out_cId.isEmpty() ? nullptr : pManager->findRecord(out_cId);
    // The raw pseudo-member stands for its parent variable.
    if (pRecord && pRecord->format == VariableManager::FormatRaw)
        out_cId = variableId(pItem->parent(), true);
    return out_cId.isEmpty() ? nullptr : pManager->address(out_cId);
}

void CoreVariableTree::onDataBreakpoint()
{
    // In the value column the value is the address, which the base class handles; elsewhere the
    // variable's own address is used.
    if (contextMenuColumn() == 1) {
        CoreTreeValues::onDataBreakpoint();
        return;
    }
    VariableId cId;
    // The slot acts only when a menu action sent the signal; otherwise no address is fetched and
    // none needs freeing.
    const void* pAddress = qobject_cast<QAction*>(sender()) ? currentVariableAddress(cId) : nullptr;
    if (!pAddress)
        return;
    uint64_t nAddress = 0;
    const bool bRead = dataBreakpointAddress(pAddress, nAddress);
    // Freed before the question: its loop may end the session, and this view with it.
    if (VariableManager* pManager = variableManager())
        pManager->freeAddress(cId.coreName, &pAddress);
    if (bRead)
        askDataBreakpoint(nAddress);
}

void CoreVariableTree::onGotoMemory()
{
    if (contextMenuColumn() == 1) {
        CoreTreeValues::onGotoMemory();
        return;
    }
    VariableId cId;
    if (const void* pAddress = qobject_cast<QAction*>(sender()) ? currentVariableAddress(cId) : nullptr) {
        m_pServices->requestMemory(cId.coreName.toStdString(), pAddress);
        // requestMemory does not take over the address; it is released here with the core name it
        // came from.
        variableManager()->freeAddress(cId.coreName, &pAddress);
    }
}

void CoreVariableTree::onAddWatchAction()
{
    VariableManager* pManager = variableManager();
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    const VariableId cId = variableId(pItem, true);
    if (!qobject_cast<QAction*>(sender()) || cId.isEmpty() || !pManager->findRecord(cId))
        return;
    // The root prefix is cut off, so the watch gets the variable's name and not its place in this
    // tree.
    pManager->addWatch(Helper::variablePathToName(cId.path, VariableManager::rootPrefixLength(cId.path)), true);
}

void CoreVariableTree::onFindReferencesAction()
{
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    if (qobject_cast<QAction*>(sender()) && pItem)
        findReferences(pItem);
}

void CoreVariableTree::findReferences(QTreeWidgetItem* in_pItem)
{
    const QStringList cParts = variableId(in_pItem, true).path.split(QLatin1Char('/'));
    // Searches from the end for a component that is a plain name: "/main/arr/[3]" gives "arr", as
    // elements and parts with "<" are passed over. An empty path yields nothing and no request is
    // made.
    for (int i = cParts.size() - 1; i >= 0; --i) {
        const QString& cPart = cParts[i];
        if (cPart.isEmpty() || cPart.contains(QLatin1Char('[')) || cPart.contains(QLatin1Char('<')))
            continue;
        m_pServices->requestFindAllReferences(cPart.toStdString());
        return;
    }
}

void CoreVariableTree::onFormatChanged()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    TreeWidget* pTree = tree();
    if (!pAction || !pTree)
        return;
    const int nFormat = int(pAction->data().toUInt());
    // The loop runs over a copy of the selection. Checking it against the present selection
    // compares pointers only, so a row already deleted is not accessed.
    for (QTreeWidgetItem* pItem : pTree->selectedItems()) {
        // Each change reloads the variable's items: a selected item may be gone by the next.
        if (!pTree->selectedItems().contains(pItem))
            continue;
        const VariableId cId = variableId(pItem, true);
        if (cId.isEmpty())
            break;
        variableManager()->setDisplayFormat(cId, nFormat);
    }
}

void CoreVariableTree::onResetFormatAction()
{
    // Resets the formats of the whole selected core, not just of the rows selected.
    if (VariableManager* pManager = variableManager())
        pManager->resetFormats(selectedCore());
}

void CoreVariableTree::onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (!in_pItem || in_nColumn != 2)
        return;
    findReferences(in_pItem);
    // If the tree toggles the row as well, toggling it here would cancel that out.
    if (!togglesOnDoubleClick(in_pItem))
        in_pItem->setExpanded(!in_pItem->isExpanded());
}

// The tree toggles a row with shown children itself, after the double-click signal.
bool CoreVariableTree::togglesOnDoubleClick(QTreeWidgetItem* in_pItem) const
{
    TreeWidget* pTree = tree();
    if (!pTree || !pTree->expandsOnDoubleClick() || !pTree->itemsExpandable())
        return false;
    // Children that are all hidden do not count: the tree then leaves the row alone and
    // onItemDoubleClicked toggles it.
    for (int i = 0; i < in_pItem->childCount(); ++i)
        if (!in_pItem->child(i)->isHidden())
            return true;
    return false;
}

// ---- manager notifications

void CoreVariableTree::onVariableReload(VariableId in_sId)
{
    VariableManager* pManager = variableManager();
    if (!pManager)
        return;
    QStringList cPaths;
    pManager->descendantPaths(in_sId, cPaths);
    VariableList cChildren;
    for (const QString& cPath : cPaths)
        cChildren.append(VariableId(in_sId.coreName, cPath));
    // If 50 elements are known of an array of 200, a "..." entry is added below it as the way to
    // the rest.
    if (pManager->isArray(in_sId) && uint(elementCount(in_sId.path, cPaths)) < pManager->arraySize(in_sId))
        cChildren.append(VariableId(in_sId.coreName, in_sId.path + QLatin1Char('/') + tr("...")));
    QList<QTreeWidgetItem*> cItems;
    findItems(in_sId, nullptr, cItems);
    // findItems does not search below a match, so no row in this list lies under another, and
    // removing the children of one leaves the others valid.
    for (QTreeWidgetItem* pItem : cItems) {
        updateItem(pItem, ExplicitFlag | MarkFlag);
        // Must come before the children are removed, while the edited row and the search hit can
        // still be traced up to this item.
        forgetItemsBelow(pItem);
        removeChildren(pItem);
        addChildVariables(pItem, cChildren);
        // With ExpandFlag the new rows are read at once, whether or not values are owed.
        refreshItems(pItem, ExpandFlag | ResetFlag | MarkFlag);
    }
}

void CoreVariableTree::onVariableShow(VariableId in_sId, bool in_bRaise)
{
    QList<QTreeWidgetItem*> cItems;
    if (!findItems(in_sId, nullptr, cItems)) {
        // A hidden view puts its reloads off, so the row may not exist yet. The view passes as
        // visible while the owed reloads run, high priority first, and the search is then
        // repeated.
        forceVisible();
        if (isReloadNeeded(HighPriorityFlag))
            reloadItems(true);
        if (isReloadNeeded(0))
            reloadItems(false);
        // Pairs with forceVisible; without it the view would go on working as if it were on
        // screen.
        restoreVisible();
        findItems(in_sId, nullptr, cItems);
    }
    if (cItems.isEmpty())
        return;
    tree()->setCurrentItem(cItems.constFirst());
    tree()->scrollToItem(cItems.constFirst());
    auto* pDock = qobject_cast<QDockWidget*>(parentWidget());
    if (in_bRaise && pDock)
        pDock->raise();
}

// ---- column widths

void CoreVariableTree::widenTextColumns()
{
    // Only the name and value columns grow with their contents; type and size keep the widths they
    // were given. One measuring pass spans both calls.
    if (TreeWidget* pTree = tree()) {
        const TextSizeDelegate::Pass cPass(qobject_cast<TextSizeDelegate*>(pTree->itemDelegate()));
        pTree->widenColumnToContents(0);
        pTree->widenColumnToContents(1);
    }
}

} // namespace Morvanth::Debugger
