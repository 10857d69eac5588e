/*
 * Shows the symbol files of the session as a tree of files, folders, sources and functions, and
 * lets the user add, replace, remove, hide and remap them. rebuild empties the tree and populate
 * refills it: populateFile makes the rows for the keys of one symbol file, and fillRow gives them
 * path and status. Under Qt::UserRole a row keeps its key in the name column, a symbol handle in
 * the status column, and a found path or a line number in the path column. Functions and included
 * files are read only on expansion. Changes go to the symbol manager first, and the tree follows.
 */
#include "debugger/core/CoreSymbolFiles.h"

#include "debugger/core/FileExistence.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/dialogs/SymbolFileDialog.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace Morvanth::Debugger {

namespace {

enum Column { NameColumn, PathColumn, StatusColumn, CoreColumn, ExtraColumn };

// Added to the key of a source row to form the key of a dummy child. The child makes the row
// expandable before its content has been read.
const char* const s_pPlaceholder = "/...";
// Found anywhere in a key, this marks a source row or a row below one, such as its placeholder or
// its functions.
const char* const s_pFileKey = "/FILE.";
const char* const s_pFolderKey = "COMPDIR.";

// A string_view need not end in a null character, so the length is passed along. The text is
// copied and no longer depends on the view.
QString fromView(std::string_view in_cText)
{
    return QString::fromUtf8(in_cText.data(), int(in_cText.size()));
}

// A path beginning with a drive letter is shown with backslashes.
QString shownPath(const QString& in_cPath)
{
    // The copy is needed because replace() works in place. "C:/src/a.c" becomes "C:\src\a.c",
    // while "/src/a.c" stays as it is.
    return in_cPath.size() > 1 && in_cPath.at(1) == QLatin1Char(':') ? QString(in_cPath).replace('/', '\\')
                                                                      : in_cPath;
}

// The key tells what kind of row it is and where it belongs; the tests below look for the file,
// folder and placeholder marks in it.
QString key(const QTreeWidgetItem* in_pItem)
{
    return CoreTree::storedPath(in_pItem);
}

void setPath(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    in_pItem->setText(PathColumn, in_cText);
    in_pItem->setToolTip(PathColumn, in_cText);
}

// Pads with spaces, not zeros: 7 gives "  7" and 12 gives " 12". Up to 999 the text order
// therefore equals the number order. Longer numbers are not cut.
QString threeWide(int in_nNumber)
{
    return QStringLiteral("%1").arg(in_nNumber, 3);
}

// Restores the cursor on every way out of a scope. Qt stacks override cursors, so a rebuild within
// an outer wait scope only takes back its own.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CoreSymbolFiles::CoreSymbolFiles(CoreServices* in_pServices) : CoreTree(in_pServices, true)
{
    setContextHelpId(QStringLiteral("CoreSymbolFiles"));
}

QVBoxLayout* CoreSymbolFiles::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreTree::createLayout(in_cRow, in_pDuplicateOf);
    TreeWidget* pTree = tree();
    pTree->setColumnCount(5);
    pTree->setHeaderLabels({tr("Name"), tr("Path"), tr("Status"), tr("Core"), tr("...")});
    // One width per column in the order of the Column enum, which is used as the index; a new
    // column needs an entry here.
    const int cWidths[] = {200, 400, 80, 60, 0};
    for (int i = NameColumn; i <= ExtraColumn; ++i)
        pTree->setColumnWidth(i, cWidths[i]);
    QTreeWidgetItem* pHeader = pTree->headerItem();
    pHeader->setTextAlignment(NameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setTextAlignment(PathColumn, Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setTextAlignment(StatusColumn, Qt::AlignCenter);
    pHeader->setTextAlignment(CoreColumn, Qt::AlignCenter);
    // onDoubleClicked opens and closes rows itself. With Qt's own handling left on, a double-click
    // on a name would toggle the row twice and seem to do nothing.
    pTree->setExpandsOnDoubleClick(false);
    // Under this policy Qt shows the tree's own actions as the context menu, which is why
    // buildMenu clears that list before making new entries.
    pTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    buildMenu();
    connect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreSymbolFiles::onDoubleClicked, Qt::UniqueConnection);
    connect(pTree, &QTreeWidget::itemSelectionChanged, this, &CoreSymbolFiles::onItemSelectionChanged,
            Qt::UniqueConnection);
    connect(pTree, &QTreeWidget::itemExpanded, this, &CoreSymbolFiles::onItemExpanded, Qt::UniqueConnection);
    connect(pTree, &TreeWidget::keyPressed, this, &CoreSymbolFiles::onKeyPressed, Qt::UniqueConnection);
    if (SymbolManager* pSymbols = m_pServices->symbolManager())
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &CoreSymbolFiles::onSymbolsChanged,
                Qt::UniqueConnection);
    return pLayout;
}

// An empty list clears the tree. Otherwise it is built only when it has no rows at all, so a
// repeated core list does not disturb rows the user has opened. Even without symbol files a built
// tree holds the hint row.
void CoreSymbolFiles::coreListUpdated(const QStringList& in_cCores)
{
    CoreTree::coreListUpdated(in_cCores);
    if (in_cCores.isEmpty())
        clear();
    else if (m_pServices->isDeviceConnected() && tree()->topLevelItemCount() == 0)
        rebuild();
}

void CoreSymbolFiles::rebuild()
{
    const WaitCursor cWait;
    clear();
    // The hint row is the one with an empty name. Double-clicking it adds a file, and the menu,
    // delete and hide actions use the empty name to leave it out.
    QTreeWidgetItem* pHint = createItem(tree()->invisibleRootItem(), QString());
    pHint->setData(NameColumn, Qt::UserRole, QStringLiteral("/"));
    pHint->setText(PathColumn, tr("double-click to add or change files"));
    QFont cFont = pHint->font(PathColumn);
    cFont.setItalic(true);
    cFont.setBold(true);
    pHint->setFont(PathColumn, cFont);
    populate();
}

// Works on a filled tree as well: fileRow finds the rows already there and populateFile updates
// them in place. remap relies on this to refresh without clearing.
void CoreSymbolFiles::populate()
{
    SymbolManager* pSymbols = m_pServices->symbolManager();
    if (!pSymbols)
        return;
    FileExistence cFiles;
    // Points to a local object, so it has to go back to null before this method ends. While it is
    // set, fileExists asks that object.
    m_pFiles = &cFiles;
    for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
        populateFile(*pSymbols->symbolFile(i), true);
    m_pFiles = nullptr;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        collapsePlaceholders(tree()->topLevelItem(i));
}

// Outside populate, for instance when an included file is expanded, no such object is set and the
// file system is asked directly.
bool CoreSymbolFiles::fileExists(const QString& in_cPath) const
{
    return m_pFiles ? m_pFiles->exists(in_cPath) : QFileInfo::exists(in_cPath);
}

// Finds the top-level row by key and core, so files of the same name on two cores get a row each.
// A new row is returned outside the tree, and the caller has to add it.
QTreeWidgetItem* CoreSymbolFiles::fileRow(const SymbolFile& in_cFile)
{
    const QString cKey = QLatin1Char('/') + QString::fromStdString(in_cFile.name);
    const QString cCore = QString::fromStdString(in_cFile.core);
    TreeWidget* pTree = tree();
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = pTree->topLevelItem(i);
        if (key(pItem) == cKey && pItem->text(CoreColumn) == cCore)
            return pItem;
    }
    // Made outside the tree and put in once filled: the tree's model then hears of it once.
    QTreeWidgetItem* pItem = createItem(nullptr, QString::fromStdString(in_cFile.name));
    pItem->setData(NameColumn, Qt::UserRole, cKey);
    for (int i = StatusColumn; i <= CoreColumn; ++i)
        pItem->setTextAlignment(i, Qt::AlignCenter);
    return pItem;
}

// Creates the missing rows of one symbol file and fills them. With in_bUpdateExisting the rows
// already present are filled again too; without it they stay untouched, as wanted when an
// expansion only brings in further files.
void CoreSymbolFiles::populateFile(const SymbolFile& in_cFile, bool in_bUpdateExisting)
{
    QTreeWidgetItem* pRow = fileRow(in_cFile);
    const QString cElf = QDir::toNativeSeparators(QString::fromStdString(in_cFile.elfPath));
    setPath(pRow, cElf);
    pRow->setText(CoreColumn, QString::fromStdString(in_cFile.core));
    setStatus(pRow, QString::fromStdString(in_cFile.status), in_cFile.statusOk ? Qt::darkGreen : Qt::darkRed);
    // The top-level row carries the handle for its whole subtree; handleOf climbs up to it from
    // rows that have none.
    pRow->setData(StatusColumn, Qt::UserRole, qulonglong(in_cFile.symbolHandle));
    const std::string& cRoot = m_pServices->deviceProperty("wsroot");
    // The workspace root may occur anywhere in the path, not just at its start. An empty root is
    // found in every path and so counts as inside.
    const bool bInside = in_cFile.elfPath.find(cRoot) != std::string::npos;
    if (const BreakpointIcons* pIcons = m_pServices->breakpointIcons())
        pRow->setIcon(NameColumn, (*pIcons)[bInside ? 60 : 61]);
    pRow->setToolTip(NameColumn, bInside ? tr("<b>OK:</b> No errors.")
                                         : tr("<b>Warning:</b> Symbol file is not within project workspace."));
    const QString cPrefix = key(pRow);
    const QString cPrefixSlash = cPrefix + QLatin1Char('/');
    // Taken before rows are made. A row without children cannot hold any of the keys, which saves
    // a search for each one.
    const bool bEmptyRow = pRow->childCount() == 0;
    QList<QTreeWidgetItem*> cFill;
    QStringList cCreate;
    cFill.reserve(int(in_cFile.fileTree.size()));
    cCreate.reserve(int(in_cFile.fileTree.size()) * 2);
    for (const auto& cEntry : in_cFile.fileTree) {
        // These entries hold the location of a source on disk. fillRow reads them for the source's
        // own row, so they get no row themselves.
        if (cEntry.first.find("/PHYSICAL") != std::string_view::npos)
            continue;
        const QString cKey = fromView(cEntry.first);
        // The slash belongs to the prefix: with "/app.elf" alone, keys below "/app.elf2" would
        // match as well.
        if (!cKey.startsWith(cPrefixSlash))
            continue;
        // An existing row skips the lines below, so a source that was already expanded does not
        // get its placeholder back.
        if (QTreeWidgetItem* pExisting = bEmptyRow ? nullptr : findItem(cKey, pRow, false)) {
            if (in_bUpdateExisting)
                cFill << pExisting;
            continue;
        }
        // The placeholder follows its source directly. addNewRows depends on a parent coming
        // before its children.
        cCreate << cKey;
        if (cKey.contains(QLatin1String(s_pFileKey)))
            cCreate << cKey + QLatin1String(s_pPlaceholder);
    }
    // The short way is open only to a row that is outside the tree and has no children. If
    // addNewRows refuses, it has made nothing, and addItems starts from a clean row.
    if (pRow->treeWidget() || pRow->childCount() > 0 || !addNewRows(pRow, cCreate, cFill))
        addItems(pRow, cPrefix, cCreate, &cFill);
    // The list now holds updated and new rows alike. Placeholders are among them but have no entry
    // to show.
    for (QTreeWidgetItem* pItem : qAsConst(cFill))
        if (!key(pItem).endsWith(QLatin1String(s_pPlaceholder)))
            fillRow(pItem, in_cFile);
    // The finished row goes into the tree before it is expanded, as setExpanded has no effect on
    // an item outside a tree.
    if (!pRow->treeWidget())
        tree()->addTopLevelItem(pRow);
    pRow->setExpanded(true);
}

// The rows of a file row not yet in the tree, made directly when each key's parent is the file row or an
// earlier key: what addItems makes then, without its search of the tree. False (nothing made) otherwise.
bool CoreSymbolFiles::addNewRows(QTreeWidgetItem* in_pRow, const QStringList& in_cKeys,
                                 QList<QTreeWidgetItem*>& io_cMade)
{
    // Cuts the last part off a key: "/app.elf/A/B" gives "/app.elf/A".
    const auto parentKey = [](const QString& in_cKey) { return in_cKey.left(in_cKey.lastIndexOf(QLatin1Char('/'))); };
    QSet<QString> cKnown{key(in_pRow)};
    // This pass only checks. An unknown parent or a key that occurs twice ends it before a single
    // item exists, so there is nothing to undo.
    for (const QString& cKey : in_cKeys) {
        if (!cKnown.contains(parentKey(cKey)) || cKnown.contains(cKey))
            return false;
        cKnown.insert(cKey);
    }
    QHash<QString, QTreeWidgetItem*> cItems{{key(in_pRow), in_pRow}};
    for (const QString& cKey : in_cKeys) {
        QTreeWidgetItem* pItem = createItem(nullptr, cKey.mid(cKey.lastIndexOf(QLatin1Char('/')) + 1));
        pItem->setData(NameColumn, Qt::UserRole, cKey);
        // The first pass has shown that the parent is known by now, so the lookup cannot give
        // null. Each child belongs to its parent item, and in the end all belong to the file row.
        cItems.value(parentKey(cKey))->addChild(pItem);
        cItems.insert(cKey, pItem);
        io_cMade << pItem;
    }
    return true;
}

// Source rows and other rows differ. Rows without the file mark are "OK" or "N/A" by whether their
// own path exists. Source rows are judged by their "/PHYSICAL" entry: "Missing" without one,
// otherwise "Found" or "Missing" by whether that path exists.
void CoreSymbolFiles::fillRow(QTreeWidgetItem* in_pItem, const SymbolFile& in_cFile)
{
    const QString cKey = key(in_pItem);
    const std::string cStdKey = cKey.toStdString();
    const QString cPath = shownPath(fromView(in_cFile.fileTree.value(cStdKey)));
    setPath(in_pItem, cPath);
    in_pItem->setTextAlignment(StatusColumn, Qt::AlignCenter);
    in_pItem->setTextAlignment(CoreColumn, Qt::AlignCenter);
    if (!cKey.contains(QLatin1String(s_pFileKey))) {
        const bool bExists = fileExists(cPath);
        setStatus(in_pItem, bExists ? tr("OK") : tr("N/A"), bExists ? Qt::darkGreen : Qt::gray);
        // Source rows get no handle in this method, so a handle read directly from one is 0 and
        // handleOf has to look further up.
        in_pItem->setData(StatusColumn, Qt::UserRole, qulonglong(in_cFile.symbolHandle));
        in_pItem->setExpanded(false);
        return;
    }
    const auto it = in_cFile.fileTree.find(cStdKey + "/PHYSICAL");
    if (it == in_cFile.fileTree.end()) {
        in_pItem->setText(StatusColumn, tr("Missing"));
        return;
    }
    const QString cPhysical = shownPath(fromView(it->second));
    // Both paths are shown, for example "a.c (/src/a.c)". The text is therefore no usable file
    // name, and the path to open is stored separately below.
    setPath(in_pItem, cPath + QLatin1String(" (") + cPhysical + QLatin1Char(')'));
    const bool bFound = fileExists(cPhysical);
    setStatus(in_pItem, bFound ? tr("Found") : tr("Missing"), bFound ? Qt::darkGreen : Qt::gray);
    // onShowSourceAction opens this stored path. It is set only for a file that was found.
    if (bFound)
        in_pItem->setData(PathColumn, Qt::UserRole, FileExistence::isPlainPath(cPhysical)
                                                        ? cPhysical
                                                        : QFileInfo(cPhysical).absoluteFilePath());
    // One source with a "/PHYSICAL" entry is enough to make its parent "OK", even if the parent's
    // own path gave "N/A" when it was filled earlier. buildMenu and onHideUnmappedAction take any
    // other status as unmapped.
    if (QTreeWidgetItem* pParent = in_pItem->parent())
        setStatus(pParent, tr("OK"), Qt::darkGreen);
}

void CoreSymbolFiles::collapsePlaceholders(QTreeWidgetItem* in_pItem)
{
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // Source rows are passed over with all that is below them, so they stay as open or closed
        // as they were.
        if (key(pChild).contains(QLatin1String(s_pFileKey)))
            continue;
        if (pChild->isExpanded() && pChild->childCount() == 1
            && key(pChild->child(0)).endsWith(QLatin1String(s_pPlaceholder)))
            pChild->setExpanded(false);
        collapsePlaceholders(pChild);
    }
}

void CoreSymbolFiles::buildMenu()
{
    TreeWidget* pTree = tree();
    QTreeWidgetItem* pItem = pTree->currentItem();
    // Without a current row a menu made earlier is kept. The first call has none yet and goes on
    // to create the one with just the add entry.
    if (!pItem && m_pMenu)
        return;
    for (QAction* pAction : pTree->actions())
        pTree->removeAction(pAction);
    delete m_pMenu;
    m_pMenu = new QMenu(pTree);
    const auto add = [this](const QString& in_cText, void (CoreSymbolFiles::*in_pSlot)(), bool in_bEnabled = true) {
        QAction* pAction = addMenuAction(m_pMenu, in_cText);
        pAction->setEnabled(in_bEnabled);
        connect(pAction, &QAction::triggered, this, in_pSlot, Qt::UniqueConnection);
    };
    add(tr("Add Symbols..."), &CoreSymbolFiles::onAddAction);
    const QString cName = pItem ? pItem->text(NameColumn) : QString();
    // With no row or the hint row, adding is all that is offered.
    if (cName.isEmpty())
        return;
    // The status is kept as translated text. The comparisons must use tr() with the same words as
    // fillRow, so a changed word has to be changed in both places.
    const QString cStatus = pItem->text(StatusColumn);
    if (isTopLevelItem(pItem)) {
        const SymbolFile* pFile = m_pServices->symbolManager()->symbolFileByHandle(handleOf(pItem));
        bool bUnmapped = false;
        // Only folders that have rows below them count as unmapped here; one is enough to enable
        // the hide entry.
        for (int i = 0; i < pItem->childCount() && !bUnmapped; ++i)
            bUnmapped = pItem->child(i)->childCount() > 0 && pItem->child(i)->text(StatusColumn) != tr("OK");
        add(tr("Change Location..."), &CoreSymbolFiles::onEditAction);
        // Enabled when the file has hidden paths, and also when no record is found for its handle.
        add(tr("Show Unmapped"), &CoreSymbolFiles::onShowUnmappedAction, !pFile || !pFile->hiddenPaths.empty());
        add(tr("Hide Unmapped"), &CoreSymbolFiles::onHideUnmappedAction, bUnmapped);
        add(tr("Remove"), &CoreSymbolFiles::onDeleteAction);
    } else if (cName.contains(QLatin1String("FILE.")) || cName.contains(QLatin1String("FUNCTION."))) {
        add(tr("Show Source"), &CoreSymbolFiles::onShowSourceAction, cStatus != tr("Missing"));
    } else if (cName.contains(QLatin1String(s_pFolderKey))) {
        add(tr("Remap Files..."), &CoreSymbolFiles::onRemapFilesAction);
        add(tr("Hide"), &CoreSymbolFiles::onHideUnmappedAction, cStatus != tr("OK"));
    }
}

// The column decides: the name opens or closes the row, the path of a symbol file changes its
// location, and the path of a lower row shows the source or offers a remap. Other columns do
// nothing, except on the hint row, where any column adds a file.
void CoreSymbolFiles::onDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (!m_pServices->isDeviceConnected())
        return;
    if (!in_pItem || in_pItem->text(NameColumn).isEmpty())
        return onAddAction();
    if (in_nColumn == NameColumn)
        in_pItem->setExpanded(!in_pItem->isExpanded());
    else if (in_nColumn == PathColumn && isTopLevelItem(in_pItem))
        onEditAction();
    else if (in_nColumn == PathColumn)
        onShowSourceAction();
}

void CoreSymbolFiles::onAddAction()
{
    m_pServices->addSymbolFile(selectedCore().toStdString(), std::string());
}

// The new file is added before the old one goes, so that a failed add keeps the user's file.
void CoreSymbolFiles::onEditAction()
{
    QTreeWidgetItem* pItem = tree()->currentItem();
    if (!pItem || !isTopLevelItem(pItem) || pItem->text(NameColumn).isEmpty())
        return;
    // Path and core are copied out of the row before the dialog runs, as the tree may be rebuilt
    // in its event loop and the item deleted.
    const QString cOldPath = rowPath(pItem);
    const QString cOldCore = pItem->text(CoreColumn).isEmpty() ? selectedCore() : pItem->text(CoreColumn);
    std::vector<std::string> cNames;
    for (const CoreServices::CoreInfo& cInfo : m_pServices->cores(true))
        cNames.push_back(cInfo.name);
    SymbolFileDialog cDialog(this);
    cDialog.setWindowTitle(tr("Change Symbol File"));
    cDialog.setSymbolFile(cOldPath);
    cDialog.setCores(cNames, cOldCore.toStdString());
    if (cDialog.exec() != QDialog::Accepted)
        return;
    SymbolManager* pSymbols = m_pServices->symbolManager();
    const std::string cNewCore = cDialog.coreName();
    const std::string cNewPath = cDialog.symbolFile().toStdString();
    // When the dialog is accepted without a change, add and remove would both be given the same
    // file, and the second call would take away what the user meant to keep.
    const bool bSame = cNewCore == cOldCore.toStdString() && cNewPath == cOldPath.toStdString();
    if (!bSame && pSymbols->addSymbolFile(cNewCore, cNewPath))
        pSymbols->removeSymbolFile(cOldCore.toStdString(), cOldPath.toStdString());
    notify({QString::fromStdString(cNewCore)}, true);
}

void CoreSymbolFiles::onDeleteAction()
{
    SymbolManager* pSymbols = m_pServices->symbolManager();
    QStringList cCores;
    for (QTreeWidgetItem* pItem : tree()->selectedItems()) {
        // Leaves out the hint row and everything in a compile folder, since the folder mark is
        // part of all the keys below it.
        if (key(pItem).contains(QLatin1String(s_pFolderKey)) || pItem->text(NameColumn).isEmpty())
            continue;
        const QString cCore = pItem->text(CoreColumn);
        if (pSymbols->removeSymbolFile(cCore.toStdString(), rowPath(pItem).toStdString()) && !cCores.contains(cCore))
            cCores << cCore;
    }
    // The notice waits until the loop is over: it can lead to a rebuild, which deletes the very
    // rows the selection points to. Each core is named once, however many of its files went.
    if (!cCores.isEmpty())
        notify(cCores, false);
}

void CoreSymbolFiles::onKeyPressed(QKeyEvent* in_pEvent)
{
    if (in_pEvent && in_pEvent->key() == Qt::Key_Delete)
        onDeleteAction();
}

void CoreSymbolFiles::onHideUnmappedAction()
{
    SymbolManager* pSymbols = m_pServices->symbolManager();
    QList<QTreeWidgetItem*> cRows;
    for (QTreeWidgetItem* pItem : tree()->selectedItems()) {
        // A selected source stands for its folder. Selecting three sources of one folder thus
        // gives a single entry in cRows.
        QTreeWidgetItem* pRow = pItem->text(NameColumn).contains(QLatin1String("FILE.")) && pItem->parent()
                                    ? pItem->parent()
                                    : pItem;
        if (!cRows.contains(pRow))
            cRows << pRow;
    }
    QList<QTreeWidgetItem*> cGone;
    const auto hide = [&](QTreeWidgetItem* in_pFolder, uint64_t in_nHandle, const QString& in_cPath) {
        // A folder can come up twice, once by itself and once through its selected symbol file. It
        // must enter the list once only, as each entry is deleted below.
        if (cGone.contains(in_pFolder))
            return;
        pSymbols->hideUnmappedFile(in_nHandle, in_cPath.toStdString());
        cGone << in_pFolder;
    };
    for (QTreeWidgetItem* pRow : qAsConst(cRows)) {
        if (key(pRow).contains(QLatin1String(s_pFolderKey)) && pRow->parent()) {
            hide(pRow, handleOf(pRow->parent()), pRow->text(PathColumn));
        } else if (isTopLevelItem(pRow) && !pRow->text(NameColumn).isEmpty()) {
            for (int i = 0; i < pRow->childCount(); ++i)
                if (pRow->child(i)->text(StatusColumn) != tr("OK"))
                    hide(pRow->child(i), handleOf(pRow), pRow->child(i)->text(PathColumn).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
    }
    // Deleted last, because removing a row inside the loop would shift the child indexes and leave
    // dead pointers in cRows. An item takes itself out of the tree when it is deleted.
    qDeleteAll(cGone);
    buildMenu();
}

// Hidden compile folders come back when the file is read again; a file that cannot be read keeps its record.
void CoreSymbolFiles::onShowUnmappedAction()
{
    SymbolManager* pSymbols = m_pServices->symbolManager();
    std::map<uint64_t, std::pair<std::string, std::string>> cFiles;
    for (QTreeWidgetItem* pItem : tree()->selectedItems()) {
        // Read from the row itself and not through handleOf, so selected rows without a handle of
        // their own are skipped.
        const uint64_t nHandle = pItem->data(StatusColumn, Qt::UserRole).toULongLong();
        SymbolFile* pFile = nHandle ? pSymbols->symbolFileByHandle(nHandle) : nullptr;
        if (!pFile || cFiles.count(nHandle))
            continue;
        // Core and path are copied, so the second step does not depend on the record while files
        // are read again. The handle as map key keeps a file from being read twice when several of
        // its rows are selected.
        cFiles[nHandle] = {pFile->core, pFile->elfPath};
        // Loops over a copy, so the calls may change the file's own list of hidden paths
        // meanwhile.
        const std::vector<std::string> cHidden = pFile->hiddenPaths;
        for (const std::string& cPath : cHidden)
            pSymbols->showUnmappedFile(nHandle, cPath);
    }
    {
        const WaitCursor cWait;
        QStringList cCores;
        for (const auto& cEntry : cFiles) {
            const auto& [cCore, cPath] = cEntry.second;
            if (!pSymbols->rereadSymbolFile(cCore, cPath)) {
                m_pServices->reportSystemInfo(tr("Could not read the symbol file '%1' of core %2 again: its symbols "
                                                 "stay as they were loaded.")
                                                  .arg(QDir::toNativeSeparators(QString::fromStdString(cPath)),
                                                       QString::fromStdString(cCore))
                                                  .toStdString());
                continue;
            }
            if (!cCores.contains(QString::fromStdString(cCore)))
                cCores << QString::fromStdString(cCore);
        }
        // Only cores with at least one file read successfully are announced, each once, after all
        // files are done.
        if (!cCores.isEmpty())
            notify(cCores, true);
    }
    buildMenu();
}

// Source files and their included files are read when first expanded: the placeholder row goes then.
void CoreSymbolFiles::onItemExpanded(QTreeWidgetItem* in_pItem)
{
    const QString cKey = key(in_pItem);
    // A row whose placeholder is gone has been read already, so opening it again does nothing.
    if (!cKey.contains(QLatin1String(s_pFileKey)) || in_pItem->childCount() == 0
        || !key(in_pItem->child(0)).endsWith(QLatin1String(s_pPlaceholder)))
        return;
    // takeChild hands the item over to the caller, who has to delete it. It goes before the
    // lookups, so a source without a known unit is left as an empty row.
    delete in_pItem->takeChild(0);
    SymbolManager* pSymbols = m_pServices->symbolManager();
    SymbolFile* pFile = pSymbols->symbolFileByHandle(handleOf(in_pItem->parent()));
    const uint64_t nUnit = pFile ? pFile->keyUnits.value(cKey.toStdString()) : 0;
    if (!nUnit)
        return;
    // For an included-files row the record is extended and populateFile then adds rows for the new
    // keys only. The rows already open stay as they are.
    if (cKey.endsWith(QLatin1String("/INCLUDE"))) {
        if (pSymbols->expandIncludedFiles(pFile, cKey.toStdString()))
            populateFile(*pFile, false);
        return;
    }
    addFunctions(in_pItem, *pFile, nUnit);
}

void CoreSymbolFiles::addFunctions(QTreeWidgetItem* in_pItem, const SymbolFile& in_cFile, uint64_t in_nUnit)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Device::HandleList cList{0, nullptr};
    if (!coreDebug(&pApi, &pHandle, in_cFile.core) || pApi->cd_get_functions(in_nUnit, &cList) != 0)
        return;
    // Distinct function texts in alphabetical order; a later function of the same text gives the line.
    std::map<QString, int> cLines;
    QStringList cKeys;
    for (uint32_t i = 0; i < cList.count; ++i) {
        const char* pName = nullptr;
        pApi->cd_get_function_name(cList.handles[i], &pName);
        int nLine = -1;
        if (!pApi->cd_get_function_line_number)
            nLine = 1;
        else
            pApi->cd_get_function_line_number(cList.handles[i], &nLine);
        cLines[QStringLiteral("%1()").arg(QString::fromUtf8(pName ? pName : ""))] = nLine;
        cKeys << key(in_pItem) + QStringLiteral("/FUNCTION.") + threeWide(int(i) + 1);
    }
    // Names and lines have been taken over into cLines by now, so the list can be released before
    // the rows are made.
    pApi->cd_free_functions(&cList);
    QList<QTreeWidgetItem*> cRows;
    addItems(in_pItem, key(in_pItem), cKeys, &cRows);
    auto it = cLines.cbegin();
    for (int i = 0; i < cRows.size() && it != cLines.cend(); ++i, ++it) {
        // The '@' in this text matters: onShowSourceAction uses it to tell that the value stored
        // below is a line number and not a path.
        setPath(cRows.at(i), QStringLiteral("%1 @line %2").arg(it->first).arg(it->second));
        cRows.at(i)->setData(PathColumn, Qt::UserRole, it->second);
    }
}

void CoreSymbolFiles::onShowSourceAction()
{
    QTreeWidgetItem* pItem = tree()->currentItem();
    if (!pItem)
        return;
    QString cCore;
    QString cFile;
    for (QTreeWidgetItem* pRow = pItem; pRow; pRow = pRow->parent()) {
        if (cCore.isEmpty())
            cCore = pRow->text(CoreColumn);
        if (cFile.isEmpty() && !pRow->text(PathColumn).contains(QLatin1Char('@')))
            cFile = pRow->data(PathColumn, Qt::UserRole).toString();
    }
    const QString cName = pItem->text(NameColumn);
    if (cName.contains(QLatin1String(s_pFolderKey)))
        return remap(true);
    if (cName.contains(QLatin1String("FILE."))) {
        // A source that is not on disk cannot be shown, so the user is asked for its location
        // instead.
        if (pItem->text(StatusColumn) != tr("Found"))
            return remap(false);
        // -1 stands in for the line, as a source row names none.
        if (!cCore.isEmpty() && !cFile.isEmpty())
            m_pServices->requestSourceFile(cCore.toStdString(), cFile.toStdString(), -1);
        return;
    }
    if (!cCore.isEmpty() && !cFile.isEmpty())
        m_pServices->requestSourceFile(cCore.toStdString(), cFile.toStdString(),
                                       pItem->data(PathColumn, Qt::UserRole).toInt());
}

void CoreSymbolFiles::onChangeFileAction()
{
    if (tree()->selectedItems().size() > 1)
        remap(true);
    remap(false);
}

void CoreSymbolFiles::onChangeCompDirAction()
{
    remap(true);
}

void CoreSymbolFiles::onRemapFilesAction()
{
    remap(true);
}

// Asks for a new place for the path behind the current row, a directory or a single file depending
// on in_bFolder. Nothing happens without a current row, a known symbol file or a path for its key.
void CoreSymbolFiles::remap(bool in_bFolder)
{
    QTreeWidgetItem* pItem = tree()->currentItem();
    SymbolManager* pSymbols = m_pServices->symbolManager();
    const uint64_t nHandle = pItem ? handleOf(pItem) : 0;
    const std::string cKey = pItem ? key(pItem).toStdString() : std::string();
    const SymbolFile* pFile = nHandle ? pSymbols->symbolFileByHandle(nHandle) : nullptr;
    const std::string cFrom = pFile && !cKey.empty() ? pSymbols->pathForKey(nHandle, cKey) : std::string();
    if (cFrom.empty())
        return;
    const QString cFromPath = QString::fromStdString(cFrom);
    // Starts in the old folder if it exists on this machine, otherwise beside the symbol file.
    const QString cStart = QFileInfo(cFromPath).isDir() ? cFromPath
                                                         : QFileInfo(QString::fromStdString(pFile->elfPath)).absolutePath();
    // Fetched as text before the dialog opens, because the item may no longer exist once it
    // closes.
    const std::string cParentKey = pItem->parent() ? key(pItem->parent()).toStdString() : std::string();
    QFileDialog cDialog(this, in_bFolder ? tr("Remap Files") : tr("Remap File"), cStart);
    cDialog.setOption(QFileDialog::DontUseNativeDialog);
    cDialog.setFileMode(in_bFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    cDialog.setOption(QFileDialog::ShowDirsOnly, in_bFolder);
    if (cDialog.exec() != QDialog::Accepted || cDialog.selectedFiles().isEmpty())
        return;
    // The dialog's loop may have changed the files: everything is looked up again.
    pSymbols = m_pServices->symbolManager();
    const std::string cTo = cDialog.selectedFiles().constFirst().toStdString();
    bool bDone = pSymbols->remapFile(in_bFolder, nHandle, cFrom, cTo);
    // Second try for a single file: the path may be known only together with its parent's. With
    // "src/a.c" below "/build", the call is repeated for "/build/src/a.c".
    if (!bDone && !in_bFolder && !cParentKey.empty()) {
        const std::string cParent = pSymbols->pathForKey(nHandle, cParentKey);
        bDone = !cParent.empty() && pSymbols->remapFile(false, nHandle, cParent + "/" + cFrom, cTo);
    }
    if (bDone)
        populate();
}

// Rebuilds for any core. The dock is brought to the front only on request, so a removal, announced
// with false, does not pull the view forward.
void CoreSymbolFiles::onSymbolsChanged(const QString&, bool in_bShowSymbols)
{
    rebuild();
    if (auto* pDock = qobject_cast<QDockWidget*>(parentWidget()); pDock && in_bShowSymbols)
        pDock->raise();
}

void CoreSymbolFiles::onItemSelectionChanged()
{
    TreeWidget* pTree = tree();
    if (pTree->currentItem() && pTree->currentColumn() != NameColumn) {
        // Moving the current cell to the name column could send this signal again, so the tree is
        // silenced meanwhile. NoUpdate keeps a selection of several rows intact.
        const QSignalBlocker cBlocker(pTree);
        pTree->setCurrentItem(pTree->currentItem(), NameColumn, QItemSelectionModel::NoUpdate);
    }
    buildMenu();
}

void CoreSymbolFiles::setStatus(QTreeWidgetItem* in_pItem, const QString& in_cText, Qt::GlobalColor in_nColor)
{
    // Shared brushes: a row's colour costs no brush of its own.
    static const QBrush s_cGreen(Qt::darkGreen);
    static const QBrush s_cRed(Qt::darkRed);
    static const QBrush s_cGray(Qt::gray);
    in_pItem->setText(StatusColumn, in_cText);
    in_pItem->setForeground(StatusColumn, in_nColor == Qt::darkGreen ? s_cGreen
                                          : in_nColor == Qt::darkRed ? s_cRed
                                          : in_nColor == Qt::gray    ? s_cGray
                                                                     : QBrush(in_nColor));
}

// The nearest handle counts, starting with the row itself. 0 means that neither the row nor any
// row above it has one, and callers treat it as no file.
uint64_t CoreSymbolFiles::handleOf(const QTreeWidgetItem* in_pItem)
{
    for (const QTreeWidgetItem* pRow = in_pItem; pRow; pRow = pRow->parent())
        if (const uint64_t nHandle = pRow->data(StatusColumn, Qt::UserRole).toULongLong())
            return nHandle;
    return 0;
}

// Turns the shown path back into the form with forward slashes that is given to the symbol
// manager. Meant for symbol file rows, whose path column holds nothing but the path.
QString CoreSymbolFiles::rowPath(const QTreeWidgetItem* in_pItem)
{
    return QDir::fromNativeSeparators(in_pItem->text(PathColumn));
}

// Does nothing without a symbol manager. in_bShow is what onSymbolsChanged takes as the request to
// raise the dock.
void CoreSymbolFiles::notify(const QStringList& in_cCores, bool in_bShow)
{
    if (SymbolManager* pSymbols = m_pServices->symbolManager())
        pSymbols->notifySymbolsChanged(in_cCores, in_bShow);
}

} // namespace Morvanth::Debugger
