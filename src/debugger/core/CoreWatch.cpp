/*
 * Shows the manager's watch expressions as top-level rows, followed by a row that takes new ones.
 * Column 0 holds the expression as written, and its user data the variable path once it resolves.
 * A refresh resolves the expressions again, because scope, types and index values can differ from
 * stop to stop. The text is looked up as it stands first, then in a normalised form with variable
 * indexes replaced by their values. The name editor completes names while typing and, when it
 * closes, turns the edit into addWatch and removeWatch calls.
 */
#include "debugger/core/CoreWatch.h"

#include "common/StringFunctions.h"
#include "debugger/core/ItemEditorFactory.h"
#include "debugger/core/LineEdit.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/engine/WatchExpression.h"

#include <QAction>
#include <QDockWidget>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <limits>
#include <utility>

namespace Morvanth::Debugger {

namespace {

// Stored as an int in column 0's user data to mark the row that takes new watches.
const int g_nAddRow = -1;

// The ']' that closes the '[' at the index; -1 for none.
int closingBracket(const QString& in_cText, int in_nOpen)
{
    // In "a[b[1]]" with the index 1 the depth goes 1, 2, 1, 0, and the result is 6, the outer
    // bracket. The text must have a '[' at the index given.
    int nDepth = 0;
    for (int i = in_nOpen; i < in_cText.size(); ++i) {
        if (in_cText.at(i) == QLatin1Char('['))
            ++nDepth;
        else if (in_cText.at(i) == QLatin1Char(']') && --nDepth == 0)
            return i;
    }
    return -1;
}

// The index of an element part ("12]" or "12].b"): the digits up to the ']'.
uint elementIndex(const QString& in_cPart)
{
    // A part without ']' is converted whole. Text that is no unsigned number gives 0, so an index
    // that names a variable must have been replaced by its value before.
    const int nEnd = in_cPart.indexOf(QLatin1Char(']'));
    return (nEnd < 0 ? in_cPart : in_cPart.left(nEnd)).toUInt();
}

} // namespace

CoreWatch::CoreWatch(CoreServices* in_pServices)
    : CoreVariableTree(in_pServices, false), m_pItemEditorFactory(new ItemEditorFactory(this))
{
    setContextHelpId(QStringLiteral("CoreWatch"));
}

CoreWatch::~CoreWatch()
{
    // The delegate, a child of the tree, goes after this view's own part: it must not reach the factory.
    if (TreeWidget* pTree = tree())
        if (auto* pDelegate = qobject_cast<QStyledItemDelegate*>(pTree->itemDelegateForColumn(0)))
            pDelegate->setItemEditorFactory(nullptr);
    delete m_pItemEditorFactory;
}

bool CoreWatch::isAddRow(const QTreeWidgetItem* in_pItem)
{
    const QVariant cData = in_pItem ? in_pItem->data(0, Qt::UserRole) : QVariant();
    // Watch rows keep a string here, and the string "-1" would convert to the same number, so the
    // type is tested too.
    return cData.type() == QVariant::Int && cData.toInt() == g_nAddRow;
}

QVBoxLayout* CoreWatch::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreVariableTree::createLayout(in_cRow, in_pDuplicateOf);
    TreeWidget* pTree = tree();
    auto* pDelegate = new QStyledItemDelegate(pTree);
    // The delegate does not take ownership of the factory, which is why the destructor detaches
    // and deletes it.
    pDelegate->setItemEditorFactory(m_pItemEditorFactory);
    pTree->setItemDelegateForColumn(0, pDelegate);
    const auto eUnique = Qt::UniqueConnection;
    connect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &CoreWatch::onCloseEditor, eUnique);
    connect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreWatch::onItemDoubleClicked, eUnique);
    connectWatchSignals();
    // The row has to exist before the watches are listed: onWatchAdded appends behind it and then
    // moves it back to the end.
    addAddRow();
    // A view made after the watches were read lists them too.
    if (VariableManager* pManager = variableManager())
        for (const QString& cName : pManager->watches())
            onWatchAdded(cName);
    return pLayout;
}

// Kept apart from createLayout because onCloseEditor takes these connections off and puts them
// back around its own addWatch call.
void CoreWatch::connectWatchSignals()
{
    VariableManager* pManager = variableManager();
    if (!pManager)
        return;
    const auto eUnique = Qt::UniqueConnection;
    connect(pManager, &VariableManager::watchAdded, this, &CoreWatch::onWatchAdded, eUnique);
    connect(pManager, &VariableManager::watchRemoved, this, &CoreWatch::onWatchRemoved, eUnique);
    connect(pManager, &VariableManager::watchShow, this, &CoreWatch::onWatchShow, eUnique);
    connect(pManager, &VariableManager::variablesRemoved, this, &CoreWatch::onVariablesRemoved, eUnique);
}

void CoreWatch::disconnectWatchSignals()
{
    VariableManager* pManager = variableManager();
    if (!pManager)
        return;
    // The list must match the one in connectWatchSignals; a signal left out here would still reach
    // the view during onCloseEditor's addWatch.
    disconnect(pManager, &VariableManager::watchAdded, this, &CoreWatch::onWatchAdded);
    disconnect(pManager, &VariableManager::watchRemoved, this, &CoreWatch::onWatchRemoved);
    disconnect(pManager, &VariableManager::watchShow, this, &CoreWatch::onWatchShow);
    disconnect(pManager, &VariableManager::variablesRemoved, this, &CoreWatch::onVariablesRemoved);
}

void CoreWatch::connectEditor(QLineEdit* in_pEditor)
{
    const auto eUnique = Qt::UniqueConnection;
    connect(in_pEditor, &QLineEdit::textChanged, this, &CoreWatch::onItemEditorTextChanged, eUnique);
    // A plain QLineEdit has no keyPressed signal: it still completes while typing, but Up and Down
    // do not step through candidates.
    if (auto* pEditor = qobject_cast<LineEdit*>(in_pEditor))
        connect(pEditor, &LineEdit::keyPressed, this, &CoreWatch::onItemEditorKeyPressed, eUnique);
    connect(in_pEditor, &QLineEdit::selectionChanged, this, &CoreWatch::onItemEditorSelectionChanged, eUnique);
}

// ---- rows

void CoreWatch::addAddRow()
{
    TreeWidget* pTree = tree();
    auto* pItem = new QTreeWidgetItem;
    QFont cFont = pItem->font(1);
    cFont.setBold(true);
    cFont.setItalic(true);
    pItem->setFont(1, cFont);
    pItem->setText(1, tr("double-click to add or change variables"));
    pItem->setData(0, Qt::UserRole, g_nAddRow);
    pTree->addTopLevelItem(pItem);
}

void CoreWatch::keepAddRowLast()
{
    TreeWidget* pTree = tree();
    // The last row is skipped, as it is in place already. Going down keeps the indexes still to
    // visit valid when a row is taken out: add, a, b becomes a, b, add.
    for (int i = pTree->topLevelItemCount() - 2; i >= 0; --i) {
        if (isAddRow(pTree->topLevelItem(i)))
            pTree->addTopLevelItem(pTree->takeTopLevelItem(i));
    }
}

QTreeWidgetItem* CoreWatch::createWatchItem(const QString& in_cName, const VariableId& in_cId)
{
    QTreeWidgetItem* pItem = createItem(nullptr, in_cName);
    // An unresolved name is stored as its own text. When a later refresh resolves it to a path
    // that differs, refreshItems takes the row for a changed one and rebuilds its members.
    pItem->setData(0, Qt::UserRole, in_cId.isEmpty() ? in_cName : in_cId.path);
    tree()->addTopLevelItem(pItem);
    return pItem;
}

void CoreWatch::setUnresolved(QTreeWidgetItem* in_pItem)
{
    const ValueUpdate cUpdate{in_pItem, unresolvedValue(in_pItem->text(0)), 0, true};
    updateValues(&cUpdate, 1, MarkFlag);
    in_pItem->setText(2, QString());
    // With the type handle at 0, a record with a real handle counts as another type at the next
    // refresh, so the row is rebuilt even if the path is the same as before.
    in_pItem->setData(2, Qt::UserRole, 0);
    in_pItem->setData(2, Qt::StatusTipRole, QString());
    in_pItem->setText(3, QString());
    // Must come before the removal: a pending edit or search hit may still point at one of the
    // rows about to be deleted.
    forgetItemsBelow(in_pItem);
    removeChildren(in_pItem);
    // The tip is rich text, and an expression such as p->m holds characters that would be read as
    // markup, so the reason is escaped.
    const QString cReason = QStringLiteral("<p>%1</p>").arg(unresolvedReason(in_pItem->text(0)).toHtmlEscaped());
    for (int i = 0; i < 4; ++i)
        in_pItem->setToolTip(i, cReason);
}

// "..." while the look-up waits for a stop; what is wrong once it cannot wait for one.
QString CoreWatch::unresolvedValue(const QString& in_cExpression)
{
    if (WatchExpression::toName(in_cExpression).isEmpty())
        return tr("<not understood>");
    const std::string cCore = selectedCore().toStdString();
    if (cCore.empty() || !m_pServices->isCoreActive(cCore) || m_pServices->isCoreRunning(cCore))
        return tr("...");
    QString cProblem;
    bool bOutside = false;
    // Run for its outcome flag; the text it returns is not needed. The flag tells an index beyond
    // the array's bounds from a name that was not found.
    withIndexValues(selectedCore(), WatchExpression::toName(in_cExpression), &cProblem, &bOutside);
    return bOutside ? tr("<index outside the array>") : tr("<not in scope>");
}

QString CoreWatch::unresolvedReason(const QString& in_cExpression)
{
    // The cases are tested in the same order as in unresolvedValue, so the tip explains the value
    // the row shows.
    if (WatchExpression::toName(in_cExpression).isEmpty())
        return tr("'%1' is not understood: a watch names a variable, a member (s.m, p->m), a pointer's target "
                  "(*p) or an array element (a[2]).")
            .arg(in_cExpression);
    const QString cCore = selectedCore();
    if (cCore.isEmpty() || !m_pServices->isCoreActive(cCore.toStdString()))
        return tr("'%1' is looked up when a core stops.").arg(in_cExpression);
    if (m_pServices->isCoreRunning(cCore.toStdString()))
        return tr("'%1' is looked up when core %2 stops.").arg(in_cExpression, cCore);
    // An index that has no value or lies outside its array gives a more exact reason than the
    // general text below, so it is asked for first.
    QString cProblem;
    if (withIndexValues(cCore, WatchExpression::toName(in_cExpression), &cProblem, nullptr).isEmpty()
        && !cProblem.isEmpty())
        return cProblem;
    return tr("No variable '%1' is in scope on core %2: the locals, parameters, statics, file variables and "
              "globals were searched.")
        .arg(in_cExpression, cCore);
}

void CoreWatch::fillRow(QTreeWidgetItem* in_pItem, const VariableId& in_cId, CORE_DEBUG* in_pApi)
{
    // The manager is not tested here: callers pass an id that resolveExpression found, which it
    // cannot do without a manager.
    VariableManager* pManager = variableManager();
    const VariableRecord* pRecord = pManager->findRecord(in_cId);
    if (!pRecord)
        return;
    setTypeColumns(in_pItem, pRecord->typeHandle, pManager->declarationText(in_pApi, pRecord->typeHandle, true, -1),
                   in_cId);
    in_pItem->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    in_pItem->setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    // The members known so far become child rows; the empty list means that none of them is to be
    // expanded.
    QStringList cPaths;
    if (pManager->descendantPaths(in_cId, cPaths))
        addVariables(in_pItem, in_cId.coreName, cPaths, QStringList());
}

// Does nothing, so the watch rows stay when the base class asks for the items to be cleared.
// reloadItems empties the tree through clear() instead.
void CoreWatch::clearItems(bool)
{
}

bool CoreWatch::reloadItems(bool in_bHighPriority)
{
    if (!CoreVariableTree::reloadItems(in_bHighPriority))
        return false;
    if (in_bHighPriority)
        return true;
    // clear() takes the row for new watches with it, so that row is made again after the watches
    // have been listed.
    clear();
    const QStringList cWatches = variableManager() ? variableManager()->watches() : QStringList();
    for (const QString& cName : cWatches)
        onWatchAdded(cName);
    addAddRow();
    return true;
}

bool CoreWatch::refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags)
{
    VariableManager* pManager = variableManager();
    const QString cCore = selectedCore();
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!canRefresh(in_nFlags) || !pManager || cCore.isEmpty()
        || !m_pServices->getCoreDebug(cCore.toStdString(), &pApi, &pHandle))
        return false;
    // The names are resolved in the lists of the stop.
    flushLists(in_nFlags);
    TreeWidget* pTree = tree();
    // The whole list is resolved whatever in_pFrom is, because an index may have moved: a[i] can
    // name a[2] at one stop and a[3] at the next.
    const QStringList cWatches = pManager->watches();
    for (const QString& cName : cWatches) {
        const VariableId cId = resolveExpression(cCore, cName);
        // The search does not end at the first match, since two rows may carry the same text.
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* pItem = pTree->topLevelItem(i);
            if (pItem->text(0) != cName)
                continue;
            if (cId.isEmpty()) {
                setUnresolved(pItem);
                continue;
            }
            const VariableRecord* pRecord = pManager->findRecord(cId);
            // Another variable or another type: the members are rebuilt.
            if (storedPath(pItem) != cId.path
                || (pRecord && pRecord->typeHandle != pItem->data(2, Qt::UserRole).toULongLong())) {
                // The old members belong to another variable or layout. They are let go of, then
                // deleted, and the new path is stored so that the next refresh finds the row
                // unchanged.
                forgetItemsBelow(pItem);
                removeChildren(pItem);
                pItem->setExpanded(false);
                pItem->setData(0, Qt::UserRole, cId.path);
            }
            fillRow(pItem, cId, pApi);
        }
    }
    keepAddRowLast();
    // The base class reads the values last, when the rows already stand for the variables of this
    // stop.
    return CoreVariableTree::refreshItems(in_pFrom, in_nFlags);
}

// ---- resolving expressions

VariableId CoreWatch::resolveName(const QString& in_cCore, const QString& in_cExpression)
{
    VariableManager* pManager = variableManager();
    if (!pManager)
        return VariableId();
    // The order of the roots is the order of precedence: the first candidate the manager can
    // provide wins. Entries 1 to 6 are used, so the list must have at least seven.
    const QStringList& cRoots = VariableManager::variableRoots();
    const QString cPath = Helper::nameToVariablePath(in_cExpression);
    QStringList cCandidates{cRoots.at(1) + cPath};
    const int nDot = in_cExpression.indexOf(QLatin1Char('.'));
    // For variables whose path itself has a dot, a second candidate puts '.' back at the place of
    // the expression's first one. This relies on nameToVariablePath keeping the characters before
    // it in place, and the size test keeps the write inside the string.
    if (nDot >= 0 && cRoots.at(1).size() + nDot < cCandidates.first().size()) {
        QString cDotted = cCandidates.first();
        cDotted[cRoots.at(1).size() + nDot] = QLatin1Char('.');
        cCandidates.append(cDotted);
    }
    for (int i = 2; i <= 6; ++i)
        cCandidates.append(cRoots.at(i) + cPath);
    for (const QString& cCandidate : cCandidates) {
        const VariableId cId(in_cCore, cCandidate);
        if (pManager->ensureVariable(cId))
            return cId;
    }
    return VariableId();
}

// The text as the views name rows first (what was stored), then as C writes it, each index that names a
// variable taking that variable's value now.
VariableId CoreWatch::resolveExpression(const QString& in_cCore, const QString& in_cExpression)
{
    const VariableId cId = resolveElements(in_cCore, in_cExpression);
    if (!cId.isEmpty())
        return cId;
    // A second look-up is worth making only if the rewritten name differs from the text; an empty
    // name means that it was not understood or that an index failed.
    const QString cName = withIndexValues(in_cCore, WatchExpression::toName(in_cExpression), nullptr, nullptr);
    return cName.isEmpty() || cName == in_cExpression ? cId : resolveElements(in_cCore, cName);
}

QString CoreWatch::withIndexValues(const QString& in_cCore, const QString& in_cName, QString* out_pProblem,
                                   bool* out_pOutside)
{
    // Works through the outermost brackets from left to right. With i = 2 and j[0] = 1,
    // "a[i].b[j[0]]" first gives "a[2]", then the array "a[2].b" with the index "j[0]", and so
    // "a[2].b[1]". An index with brackets of its own comes back here through indexValue and
    // resolveExpression. An empty result means failure, and both out pointers may be null.
    QString cName;
    int nFrom = 0;
    for (int nOpen = in_cName.indexOf(QLatin1Char('[')); nOpen >= 0;
         nOpen = in_cName.indexOf(QLatin1Char('['), nFrom)) {
        const int nClose = closingBracket(in_cName, nOpen);
        // With a bracket left open, as in "a[i", the name is returned as it came, without the
        // replacements made so far.
        if (nClose < 0)
            return in_cName;
        const QString cArray = cName + in_cName.midRef(nFrom, nOpen - nFrom);
        const QString cIndex = in_cName.mid(nOpen + 1, nClose - nOpen - 1);
        qint64 nValue = 0;
        if (!indexValue(in_cCore, cIndex, &nValue)) {
            if (out_pProblem)
                *out_pProblem = tr("No variable '%1' (the index of '%2') is in scope on core %3 with a value to "
                                   "read: the locals, parameters, statics, file variables and globals were searched.")
                                    .arg(cIndex, in_cName, in_cCore);
            return QString();
        }
        // Tested on the array as rewritten so far, so that in "a[i].b[k]" the bound of k is that
        // of the element i selects.
        const QString cOutside = outsideReason(in_cCore, cArray, cIndex, nValue);
        if (!cOutside.isEmpty()) {
            if (out_pProblem)
                *out_pProblem = cOutside;
            if (out_pOutside)
                *out_pOutside = true;
            return QString();
        }
        cName = cArray + QLatin1Char('[') + QString::number(nValue) + QLatin1Char(']');
        nFrom = nClose + 1;
    }
    return cName + in_cName.midRef(nFrom);
}

bool CoreWatch::indexValue(const QString& in_cCore, const QString& in_cIndex, qint64* out_pValue)
{
    bool bNumber = false;
    const qulonglong nNumber = in_cIndex.toULongLong(&bNumber);
    // Plain digits need no look-up. Numbers above the signed maximum are cut to it, as the
    // conversion could otherwise make them negative; "-1" does not parse as unsigned and goes on
    // to the look-up below.
    if (bNumber) {
        *out_pValue = qint64(qMin<qulonglong>(nNumber, qulonglong(std::numeric_limits<qint64>::max())));
        return true;
    }
    const VariableId cId = resolveExpression(in_cCore, in_cIndex);
    return !cId.isEmpty() && variableManager()->readSigned(cId, *out_pValue);
}

// Why the index is outside the array the name gives; empty when it is inside or the name gives no array.
QString CoreWatch::outsideReason(const QString& in_cCore, const QString& in_cArray, const QString& in_cIndex,
                                 qint64 in_nValue)
{
    VariableManager* pManager = variableManager();
    const VariableId cArray = resolveElements(in_cCore, in_cArray);
    // 0 stands for no known bound: the name is unresolved, is not an array, or has no size. Then a
    // negative index alone is refused. With 5 elements 4 passes, while 5 and -1 do not; without a
    // bound 7 passes.
    const qint64 nSize = !cArray.isEmpty() && pManager->isArray(cArray) ? pManager->arraySize(cArray) : 0;
    if (in_nValue >= 0 && (nSize == 0 || in_nValue < nSize))
        return QString();
    // A literal index is shown as it is, a variable with its name: "7 (the value of 'i')".
    const QString cIndex = in_cIndex == QString::number(in_nValue)
                               ? QString::number(in_nValue)
                               : tr("%1 (the value of '%2')").arg(in_nValue).arg(in_cIndex);
    if (nSize == 0)
        return tr("Index %1 is outside the array '%2' on core %3: its elements count from 0.")
            .arg(cIndex, in_cArray, in_cCore);
    // For a[i] with i = 7 and 5 elements the text ends in "its 5 elements are 0 to 4".
    return tr("Index %1 is outside the array '%2' on core %3: its %4 elements are %5 to %6.")
        .arg(cIndex, in_cArray, in_cCore)
        .arg(nSize)
        .arg(0)
        .arg(nSize - 1);
}

VariableId CoreWatch::resolveElements(const QString& in_cCore, const QString& in_cExpression)
{
    const VariableId cId = resolveName(in_cCore, in_cExpression);
    VariableManager* pManager = variableManager();
    if (!cId.isEmpty() || !pManager)
        return cId;
    // Array elements may be unknown to the manager until asked for, so they are brought in from
    // the outside in. "a[2].b[1]" splits into "a", "2].b" and "1]": "a" is resolved and its
    // element 2 requested, then "a[2].b" and its element 1. The look-up at the end then finds the
    // whole name.
    QString cPrefix;
    for (const QString& cPart : in_cExpression.split(QLatin1Char('['), Qt::KeepEmptyParts)) {
        if (cPrefix.isEmpty()) {
            cPrefix = cPart;
            continue;
        }
        const VariableId cArray = resolveName(in_cCore, cPrefix);
        if (cArray.isEmpty())
            break;
        // One element is requested, not the whole array. A prefix that is no array, such as a
        // pointer, is passed over and the text goes on growing.
        if (pManager->isArray(cArray))
            pManager->resolveArrayRange(cArray, elementIndex(cPart), 1);
        cPrefix += QLatin1Char('[') + cPart;
    }
    return resolveName(in_cCore, in_cExpression);
}

// ---- manager notifications

void CoreWatch::onWatchAdded(QString in_cName)
{
    const QString cCore = selectedCore();
    const VariableId cId = resolveExpression(cCore, in_cName);
    QTreeWidgetItem* pItem = createWatchItem(in_cName, cId);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (cId.isEmpty()) {
        // The row is kept although the name has no variable yet; later refreshes try it again.
        setUnresolved(pItem);
    } else {
        removeChildren(pItem);
        if (m_pServices->getCoreDebug(cCore.toStdString(), &pApi, &pHandle))
            fillRow(pItem, cId, pApi);
        refreshItems(pItem, ExpandFlag | ResetFlag | MarkFlag);
    }
    // refreshItems does this too, but it is not reached for an unresolved name and returns early
    // when the core cannot be read.
    keepAddRowLast();
}

void CoreWatch::onWatchRemoved(QString in_cName)
{
    TreeWidget* pTree = tree();
    // Goes from the end because discardItem takes rows out, which shifts those behind them.
    for (int i = pTree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* pItem = pTree->topLevelItem(i);
        if (pItem->text(0) == in_cName && !isAddRow(pItem))
            discardItem(pItem);
    }
}

void CoreWatch::onWatchShow(QString in_cName)
{
    if (auto* pDock = qobject_cast<QDockWidget*>(parentWidget()))
        pDock->raise();
    QList<QTreeWidgetItem*> cItems;
    findItemsByName(tree(), in_cName, true, cItems);
    if (cItems.isEmpty())
        return;
    // When the name has several rows, the first one found is selected.
    tree()->setCurrentItem(cItems.constFirst());
    tree()->scrollToItem(cItems.constFirst());
}

void CoreWatch::onVariablesRemoved(const VariableList& in_cVariableList)
{
    for (const VariableId& cId : in_cVariableList) {
        QList<QTreeWidgetItem*> cItems;
        findItems(cId, nullptr, cItems);
        // Unlike a plain variable list, the rows stay: the expression is still watched and may
        // resolve again at a later refresh.
        for (QTreeWidgetItem* pItem : cItems)
            setUnresolved(pItem);
    }
}

// ---- editing and deleting rows

void CoreWatch::editName(QTreeWidgetItem* in_pItem)
{
    // Remembered so that onCloseEditor can tell which watch the row stood for before the edit.
    m_cEditedName = isAddRow(in_pItem) ? QString() : in_pItem->text(0);
    TreeWidget* pTree = tree();
    const Qt::ItemFlags eFlags = in_pItem->flags();
    // QTreeWidget opens an editor for editable items only. The flag is lent for the call and taken
    // back, so that the tree's own edit triggers do not open this row later.
    in_pItem->setFlags(eFlags | Qt::ItemIsEditable);
    pTree->setCurrentItem(in_pItem);
    setEditingItem(in_pItem);
    connectItemChanged();
    pTree->editItem(in_pItem, 0);
    in_pItem->setFlags(eFlags);
}

void CoreWatch::onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    TreeWidget* pTree = tree();
    if (!in_pItem || !pTree)
        return;
    if (isAddRow(in_pItem)) {
        auto* pNew = new QTreeWidgetItem;
        // The new row goes just above the last one. It has no user data, so isAddRow does not take
        // it for the row that was clicked.
        pTree->insertTopLevelItem(pTree->topLevelItemCount() - 1, pNew);
        editName(pNew);
        // onCloseEditor finds its row through the selection, so the new row must be the one
        // selected.
        pTree->clearSelection();
        pTree->setCurrentItem(pNew);
        pNew->setSelected(true);
        return;
    }
    const VariableId cId = variableId(in_pItem, true);
    if (in_nColumn == 0) {
        // A name without a known variable may stand for elements still to be shown, so that is
        // tried first. Otherwise a top-level name is edited; member names are not.
        if (cId.isEmpty() && showMoreElements(in_pItem->parent()))
            return;
        if (isTopLevelItem(in_pItem))
            editName(in_pItem);
    } else if (in_nColumn == 1 && (cId.isEmpty() || !variableManager()->findRecord(cId))) {
        showMoreElements(in_pItem->parent());
    }
}

bool CoreWatch::deleteCurrentItem()
{
    CoreVariableTree::deleteCurrentItem();
    deleteSelected();
    return true;
}

bool CoreWatch::editCurrentItem()
{
    QTreeWidgetItem* pCurrent = tree() ? tree()->currentItem() : nullptr;
    // When the base class has nothing to edit, this acts as a double-click on the name, which on
    // the last row starts a new watch.
    if (!CoreVariableTree::editCurrentItem() && pCurrent)
        onItemDoubleClicked(pCurrent, 0);
    return true;
}

void CoreWatch::deleteSelected()
{
    TreeWidget* pTree = tree();
    VariableManager* pManager = variableManager();
    // The top rows are taken before any goes: deleting one deletes its selected member rows with it.
    QList<QTreeWidgetItem*> cRows;
    for (QTreeWidgetItem* pItem : pTree->selectedItems())
        if (!isAddRow(pItem) && isTopLevelItem(pItem))
            cRows.append(pItem);
    for (QTreeWidgetItem* pItem : qAsConst(cRows)) {
        // Copied first, because discardItem deletes the item that holds the text.
        const QString cName = pItem->text(0);
        discardItem(pItem);
        bool bLeft = false;
        // The watch goes with its last row. If two rows read "x" and one is deleted, removing the
        // watch at once would make onWatchRemoved discard the other as well.
        for (int i = 0; i < pTree->topLevelItemCount() && !bLeft; ++i)
            bLeft = pTree->topLevelItem(i)->text(0) == cName;
        if (!bLeft && pManager)
            pManager->removeWatch(cName);
    }
}

void CoreWatch::onDeleteAction()
{
    deleteSelected();
}

void CoreWatch::onCloseEditor(QWidget* in_pWidget)
{
    setEditingItem(nullptr);
    m_cTypedText.clear();
    // Taken and reset in one step, so that the old name cannot carry over into the next edit,
    // whichever way this method returns.
    const QString cEdited = std::exchange(m_cEditedName, QString());
    TreeWidget* pTree = tree();
    auto* pEditor = qobject_cast<QLineEdit*>(in_pWidget);
    const QList<QTreeWidgetItem*> cSelected = pTree->selectedItems();
    VariableManager* pManager = variableManager();
    if (cSelected.isEmpty() || !pEditor || !pManager)
        return;
    QTreeWidgetItem* pRow = cSelected.constFirst();
    const QString cText = pEditor->text();
    const QString cCore = selectedCore();
    const VariableId cOld = variableId(pRow, false);
    const VariableId cNew = resolveExpression(cCore, cText);
    // The same variable as before, even if written differently, leaves the row and the watch list
    // as they are.
    if ((!cNew.isEmpty() && cNew == cOld) || isAddRow(pRow))
        return;
    pRow->setData(0, Qt::UserRole, cNew.path);
    if (cText.isEmpty()) {
        auto* pDelegate = qobject_cast<QAbstractItemDelegate*>(sender());
        // The slot is off while the row is discarded, so that a closeEditor raised by the deletion
        // cannot enter this method a second time.
        if (pDelegate)
            disconnect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &CoreWatch::onCloseEditor);
        discardItem(pRow);
        if (pDelegate)
            connect(pDelegate, &QAbstractItemDelegate::closeEditor, this, &CoreWatch::onCloseEditor,
                    Qt::UniqueConnection);
    } else {
        // The edited row already stands for the new watch; with the signals on, onWatchAdded would
        // append another one for it.
        disconnectWatchSignals();
        pManager->addWatch(cText, false);
        connectWatchSignals();
        if (pManager->findRecord(cNew)) {
            // Members of the former variable are removed, those below the new path kept. Going
            // from the end keeps the remaining indexes valid.
            for (int i = pRow->childCount() - 1; i >= 0; --i) {
                QTreeWidgetItem* pChild = pRow->child(i);
                if (!storedPath(pChild).startsWith(cNew.path)) {
                    forgetItemsBelow(pRow);
                    delete pRow->takeChild(i);
                }
            }
            refreshItems(pRow, ExpandFlag | ResetFlag | MarkFlag);
        } else {
            setUnresolved(pRow);
        }
    }
    if (cOld.isEmpty())
        return;
    // The list holds the text as written, which may name the variable otherwise than its path does.
    const QString cOldName = !cEdited.isEmpty()
                                 ? cEdited
                                 : Helper::variablePathToName(cOld.path, VariableManager::rootPrefixLength(cOld.path));
    // The old watch is dropped only if the text has changed and no row shows the old variable any
    // more.
    QList<QTreeWidgetItem*> cLeft;
    if (cOldName != cText && !findItems(cOld, nullptr, cLeft))
        pManager->removeWatch(cOldName);
}

// ---- the name editor

void CoreWatch::onItemEditorKeyPressed(QLineEdit* in_pLineEdit, QKeyEvent* in_pEvent)
{
    switch (in_pEvent->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // With "co" typed and "unter" suggested, Backspace removes the suggestion and leaves "co".
        // That is no shorter than the typed text, so onItemEditorTextChanged would not see a
        // deletion and would suggest the same tail again; the flag prevents it.
        m_bSkipCompletion = true;
        break;
    case Qt::Key_Up:
        completeStep(in_pLineEdit, false);
        break;
    case Qt::Key_Down:
        completeStep(in_pLineEdit, true);
        break;
    default:
        break;
    }
}

void CoreWatch::onItemEditorSelectionChanged()
{
    auto* pEditor = qobject_cast<QLineEdit*>(sender());
    if (!pEditor)
        return;
    const QString cText = pEditor->text();
    // The selected part is taken to be the suggestion, the rest what was typed: "counter" with
    // "unter" selected gives "co".
    m_cTypedText = pEditor->hasSelectedText()
                       ? cText.left(pEditor->selectionStart()) + cText.mid(pEditor->selectionStart()
                                                                           + pEditor->selectedText().size())
                       : cText;
}

void CoreWatch::showCompletion(QLineEdit* in_pEditor, const VariableId& in_cCandidate, int in_nFrom)
{
    const QString cName =
        Helper::variablePathToName(in_cCandidate.path, VariableManager::rootPrefixLength(in_cCandidate.path));
    // setText would raise textChanged and start another completion, so the slot is off until the
    // text is in place.
    disconnect(in_pEditor, &QLineEdit::textChanged, this, &CoreWatch::onItemEditorTextChanged);
    in_pEditor->setText(cName);
    in_pEditor->setCursorPosition(in_nFrom);
    // The suggested tail is selected, so the next key typed replaces it. For "co" and "counter"
    // the selection starts at 2 and has 5 characters.
    in_pEditor->setSelection(in_nFrom, cName.size() - in_nFrom);
    connect(in_pEditor, &QLineEdit::textChanged, this, &CoreWatch::onItemEditorTextChanged, Qt::UniqueConnection);
}

void CoreWatch::onItemEditorTextChanged(QString in_cText)
{
    // Going from "cou" to "co" is a deletion and gets no suggestion. The comparison needs the
    // former text, so it comes before the assignment.
    const bool bDeletion = m_cTypedText.startsWith(in_cText) && in_cText.size() < m_cTypedText.size();
    m_cTypedText = in_cText;
    if (m_bSkipCompletion) {
        m_bSkipCompletion = false;
        return;
    }
    auto* pEditor = qobject_cast<QLineEdit*>(sender());
    VariableManager* pManager = variableManager();
    if (bDeletion || !pEditor || !pManager)
        return;
    const QString cTyped = Helper::nameToVariablePath(in_cText);
    // The two arguments differ when the path ends in a slash: "s/" is passed as "s" and "s/".
    const QString cCurrent = cTyped.endsWith(QLatin1Char('/')) ? cTyped.chopped(1) : cTyped;
    const VariableId cCandidate = pManager->completeName(selectedCore(), cCurrent, cTyped, false, false);
    if (!cCandidate.isEmpty())
        showCompletion(pEditor, cCandidate, in_cText.size());
}

void CoreWatch::completeStep(QLineEdit* in_pEditor, bool in_bDown)
{
    VariableManager* pManager = variableManager();
    if (!pManager)
        return;
    // The typed part ends where the selection starts. showCompletion selects from the same place
    // again, so repeated steps keep the prefix "co" while the full text moves from one candidate
    // to the next.
    const int nStart = in_pEditor->hasSelectedText() ? in_pEditor->selectionStart() : in_pEditor->text().size();
    const QString cFull = in_pEditor->text();
    QString cFullPath = Helper::nameToVariablePath(cFull);
    QString cTypedPath = Helper::nameToVariablePath(cFull.left(nStart));
    // The direction is inverted here: Up passes true to completeName, Down false.
    const bool bForward = !in_bDown;
    const QString cCore = selectedCore();
    VariableId cCandidate;
    const int nSlash = cFullPath.indexOf(QLatin1Char('/'));
    if (nSlash >= 0) {
        // As in resolveName, the path may hold a dot where the conversion put a slash, and that
        // form is tried first. One character replaces one, so the typed length still fits; a
        // result without a dot is left to the plain search below.
        QString cAlt = cFullPath;
        cAlt[nSlash] = QLatin1Char('.');
        const VariableId cDotted = pManager->completeName(cCore, cAlt, cAlt.left(cTypedPath.size()), bForward, false);
        if (!cDotted.isEmpty() && cDotted.path.contains(QLatin1Char('.')))
            cCandidate = cDotted;
    }
    if (cCandidate.isEmpty())
        cCandidate = pManager->completeName(cCore, cFullPath, cTypedPath, bForward, false);
    if (!cCandidate.isEmpty())
        showCompletion(in_pEditor, cCandidate, nStart);
}

// ---- context menu

void CoreWatch::prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction)
{
    QAction* pLast = nullptr;
    // A local pointer receives the last action, so the entries below can be placed even if the
    // caller passes null.
    CoreVariableTree::prepareContextMenu(in_pItem, &pLast);
    if (out_pLastAction)
        *out_pLastAction = pLast;
    const auto add = [&](const QString& in_cText) {
        return pLast ? insertMenuAction(this, pLast, in_cText) : addMenuAction(this, in_cText);
    };
    QAction* pShow = add(tr("&Show in Variables"));
    // Only a row that names a variable now can show it.
    pShow->setEnabled(!isAddRow(in_pItem) && !variableId(in_pItem, true).isEmpty());
    connect(pShow, &QAction::triggered, this, &CoreWatch::onShowAction, Qt::UniqueConnection);
    QAction* pDelete = add(tr("&Delete"));
    QTreeWidgetItem* pCurrent = tree()->currentItem();
    // Deletion acts on rows, not members, and the empty name rules out the row for new watches.
    pDelete->setEnabled(pCurrent && isTopLevelItem(pCurrent) && !pCurrent->text(0).isEmpty());
    connect(pDelete, &QAction::triggered, this, &CoreWatch::onDeleteAction, Qt::UniqueConnection);
}

void CoreWatch::onShowAction()
{
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    if (!pItem || pItem->text(0).isEmpty())
        return;
    const VariableId cId = variableId(pItem, true);
    m_pServices->requestSelectByName(cId.coreName.toStdString(), cId.path.toStdString(), true);
}

} // namespace Morvanth::Debugger
