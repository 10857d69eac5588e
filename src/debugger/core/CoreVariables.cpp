/*
 * Fills a tree with the variables whose paths lie below the view's roots and keeps it in step with
 * the variable manager. Changed paths are filtered by root and become rows through the base class,
 * and the rows of removed ids are looked up and discarded. A low-priority reload sends the core's
 * path list through the same filter and then updates the values. Roots must be added first, since
 * a path that matches none is dropped.
 */
#include "debugger/core/CoreVariables.h"

#include "debugger/core/TreeWidget.h"
#include "debugger/engine/VariableManager.h"

#include <QLineEdit>
#include <QSet>

namespace Morvanth::Debugger {

namespace {

const char g_cUnavailable[] = "/Core Unavailable";

} // namespace

CoreVariables::CoreVariables(CoreServices* in_pServices) : CoreVariableTree(in_pServices, true)
{
    setContextHelpId(QStringLiteral("CoreVariables"));
}

void CoreVariables::addRoot(const QString& in_cRoot)
{
    // "/global/" keeps its slash for the prefix test, so "/globals2/x" does not match, while
    // "/global" is kept as the path to expand. The last character is cut without a look, so a root
    // must end with the slash.
    m_cRoots.append(in_cRoot);
    m_cRootPaths.append(in_cRoot.left(in_cRoot.size() - 1));
}

QVBoxLayout* CoreVariables::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreVariableTree::createLayout(in_cRow, in_pDuplicateOf);
    const auto eUnique = Qt::UniqueConnection;
    VariableManager* pManager = variableManager();
    if (pManager)
        connect(pManager, &VariableManager::variablesRemoved, this, &CoreVariables::onVariablesRemoved, eUnique);
    connect(tree(), &QTreeWidget::itemDoubleClicked, this, &CoreVariables::onItemDoubleClicked, eUnique);
    if (pManager)
        connect(pManager, &VariableManager::variablesChanged, this, &CoreVariables::onVariablesChanged, eUnique);
    return pLayout;
}

void CoreVariables::onVariablesChanged(const QString& in_cCoreName, const QStringList& in_cVariables)
{
    if (isReloadNeeded(0) || in_cCoreName != selectedCore())
        return;
    QStringList cMatches;
    QSet<QString> cSeen;
    cMatches.reserve(in_cVariables.size());
    cSeen.reserve(in_cVariables.size());
    for (const QString& cPath : in_cVariables) {
        for (const QString& cRoot : m_cRoots) {
            if (cPath.startsWith(cRoot)) {
                // The set's growth shows whether the path is new, with one look-up and the order
                // kept. With the root "/global/", the paths "/global/a", "/local/b", "/global/a"
                // leave "/global/a" once.
                const int nSeen = cSeen.size();
                cSeen.insert(cPath);
                if (cSeen.size() != nSeen)
                    cMatches.append(cPath);
                break;
            }
        }
    }
    if (cMatches.isEmpty())
        return;
    // Expansion handling is off while rows are added and their expansion is restored. The returns
    // above come before this line, so the reconnection below is reached.
    disconnectItemExpanded();
    addVariables(nullptr, selectedCore(), cMatches, m_cRootPaths);
    TreeWidget* pTree = tree();
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        pTree->topLevelItem(i)->setToolTip(0, QString());
        pTree->topLevelItem(i)->setToolTip(1, QString());
    }
    restoreExpandedItems();
    connectItemExpanded();
}

void CoreVariables::onVariablesRemoved(const VariableList& in_cVariableList)
{
    for (const VariableId& cId : in_cVariableList) {
        // Searched anew for each id, since discarding a row deletes its member rows too, and a
        // later id may have named one of those.
        QList<QTreeWidgetItem*> cItems;
        findItems(cId, nullptr, cItems);
        for (QTreeWidgetItem* pItem : cItems)
            discardItem(pItem);
    }
}

bool CoreVariables::reloadItems(bool in_bHighPriority)
{
    if (!CoreVariableTree::reloadItems(in_bHighPriority))
        return false;
    if (in_bHighPriority)
        return true;
    QStringList cPaths;
    if (VariableManager* pManager = variableManager())
        pManager->variablePaths(selectedCore(), true, cPaths);
    onVariablesChanged(selectedCore(), cPaths);
    updateData(this, true, true);
    updateData(this, false, true);
    return true;
}

bool CoreVariables::updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh)
{
    if (CoreVariableTree::updateData(in_pSender, in_bHighPriority, in_bRefresh))
        return true;
    addItems(nullptr, QString(), {QLatin1String(g_cUnavailable)});
    return false;
}

void CoreVariables::onItemDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    if (!in_pItem)
        return;
    // A double-click on a name asks the parent row for more elements; one on a value opens the
    // editor if the record can be edited.
    if (in_nColumn == 0) {
        showMoreElements(in_pItem->parent());
    } else if (in_nColumn == 1 && !qobject_cast<QLineEdit*>(tree()->itemWidget(in_pItem, 1))) {
        // A row without members has its editor open already (the base view's double-click).
        const VariableId cId = variableId(in_pItem, true);
        const VariableRecord* pRecord = cId.isEmpty() ? nullptr : variableManager()->findRecord(cId);
        if (pRecord && isEditable(*pRecord))
            editValue(in_pItem);
    }
}

} // namespace Morvanth::Debugger
