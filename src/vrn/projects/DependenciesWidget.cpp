/*
 * Shows and edits the session's project dependencies with three linked views: a pool of projects,
 * a dependency tree and a numbered list of build and deploy steps. Edits arrive as drops or the
 * Delete key on the tree; they change the session first and then the matching tree items, and the
 * step list is worked out again from the tree. Items hold a project file path instead of a
 * pointer, so they are resolved afresh at each use. The order list takes its projects from the
 * tree, so the tree must be up to date before updateOrder runs. A pending selection is kept as a
 * raw item pointer and has to be dropped or checked whenever items are deleted.
 */
#include "vrn/projects/DependenciesWidget.h"

#include "vrn/build_deploy_run/StepQueue.h"
#include "vrn/projects/Project.h"

#include "coreplugin/FileIconProvider.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QDataStream>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <set>

using ProjectExplorer::SessionManager;

namespace Morvanth::Vrn::Projects {

namespace {

// The role under which the tree, the pool and the order list all store the project file path that
// projectOf reads back.
const int g_nProjectRole = Qt::UserRole;
// The MIME type Qt's item models give to dragged items; applyDrop decodes it for drags that start
// in the pool.
const char g_cItemListType[] = "application/x-qabstractitemmodeldatalist";

// Searches the open projects on each call. A project closed since the item was made therefore
// yields null and not a dangling pointer, and callers have to handle that null.
ProjectExplorer::Project* projectAt(const QString& in_cPath)
{
    // An item with no stored path, such as an order row whose step has no project, ends here.
    if (in_cPath.isEmpty())
        return nullptr;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        if (pProject->projectFilePath().toString() == in_cPath)
            return pProject;
    return nullptr;
}

QString pathOf(const ProjectExplorer::Project* in_pProject)
{
    return in_pProject->projectFilePath().toString();
}

// Shift and Ctrl do not extend a selection in the panel's views: a click is a plain click.
QMouseEvent plainClick(const QMouseEvent* in_pEvent)
{
    return QMouseEvent(in_pEvent->type(), in_pEvent->localPos(), in_pEvent->windowPos(), in_pEvent->screenPos(),
                       in_pEvent->button(), in_pEvent->buttons(), Qt::NoModifier);
}

QIcon fileIcon(const ProjectExplorer::Project* in_pProject)
{
    return Core::FileIconProvider::icon(QFileInfo(pathOf(in_pProject)));
}

} // namespace

// ---- The views.

DependenciesWidget::TreeWidget::TreeWidget(DependenciesWidget* in_pPanel) : QTreeWidget(in_pPanel), m_pPanel(in_pPanel)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(true);
    // The column and direction are set before sorting is switched on. From then on items added to
    // the tree are placed by name, so an item's index is not the order in which it was added.
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);
}

DependenciesWidget::TreeWidget::~TreeWidget() = default;

void DependenciesWidget::TreeWidget::mousePressEvent(QMouseEvent* in_pEvent)
{
    QMouseEvent cPlain = plainClick(in_pEvent);
    QTreeWidget::mousePressEvent(&cPlain);
}

// Delete removes a dependency, which is a pair of parent and child, so a top-level item is left
// alone. Other keys keep their usual handling.
void DependenciesWidget::TreeWidget::keyPressEvent(QKeyEvent* in_pEvent)
{
    if (in_pEvent->key() != Qt::Key_Delete)
        return QTreeWidget::keyPressEvent(in_pEvent);
    QTreeWidgetItem* pItem = currentItem();
    QTreeWidgetItem* pParent = pItem ? pItem->parent() : nullptr;
    if (!pParent)
        return;
    // The project must be looked up before the item is deleted, because its path is stored in the
    // item.
    ProjectExplorer::Project* pProject = DependenciesWidget::projectOf(pItem);
    m_pPanel->removeItemFromTree(pItem);
    ProjectExplorer::Project* pOwner = DependenciesWidget::projectOf(pParent);
    // If either project is no longer open, the row is still removed but the session is left as it
    // is. Otherwise the call also clears the same dependency wherever else the owner appears in
    // the tree; nothing is kept back, as the current item is already gone.
    if (pOwner && pProject) {
        m_pPanel->removeProjectDependency(pOwner, pProject, nullptr);
        m_pPanel->selectLater(pParent);
    }
    m_pPanel->updateOrder();
}

// The panel changes the tree itself; the view only removes the dragged item of an accepted move.
void DependenciesWidget::TreeWidget::dropEvent(QDropEvent* in_pEvent)
{
    QTreeWidgetItem* pTarget = itemAt(in_pEvent->pos());
    QTreeWidgetItem* pSelect =
        pTarget ? m_pPanel->dropOn(in_pEvent->source(), in_pEvent->proposedAction(), in_pEvent->mimeData(), pTarget)
                : nullptr;
    if (!pSelect) {
        // The ignore action tells the drag's source that no move took place, so the dragged row
        // stays where it is.
        in_pEvent->setDropAction(Qt::IgnoreAction);
        in_pEvent->ignore();
        return;
    }
    in_pEvent->acceptProposedAction();
    // After an accepted move the source view removes its selected row. Selecting the new item at
    // once could make it the one removed, so the selection waits for a timer.
    m_pPanel->selectLater(pSelect);
}

DependenciesWidget::TableWidget::TableWidget(QWidget* in_pParent) : QTableWidget(in_pParent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setVisible(false);
    setColumnCount(1);
    auto* pHeader = new QTableWidgetItem(tr("Available Projects"));
    pHeader->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(0, pHeader);
}

DependenciesWidget::TableWidget::~TableWidget() = default;

void DependenciesWidget::TableWidget::mousePressEvent(QMouseEvent* in_pEvent)
{
    QMouseEvent cPlain = plainClick(in_pEvent);
    QTableWidget::mousePressEvent(&cPlain);
}

// ---- The panel.

DependenciesWidget::DependenciesWidget(Project* in_pProject, QWidget* in_pParent)
    : QWidget(in_pParent), m_pProject(in_pProject)
{
    // The form comes first because the other steps fill its widgets, and the tree comes before the
    // order, which reads it.
    setupForm();
    rebuildTree();
    fillProjectTable();
    updateOrder();
    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this,
            &DependenciesWidget::onStartupProjectChanged);
    connect(m_pTableWidget, &QTableWidget::itemDoubleClicked, this, &DependenciesWidget::onProjectItemDoubleClicked);
    connect(m_pOrder, &QTableWidget::itemDoubleClicked, this, &DependenciesWidget::onProjectItemDoubleClicked);
    // Without a project the panel still works as a pool: the tree stays empty and no project is
    // left out of the table.
    if (m_pProject)
        connect(m_pProject, &Project::refreshDependencies, this, &DependenciesWidget::onRefresh);
}

DependenciesWidget::~DependenciesWidget() = default;

// Builds two columns: the pool above the tree on the left, the step order on the right. The
// widgets are children of the panel, which deletes them, so the raw member pointers need no
// cleanup.
void DependenciesWidget::setupForm()
{
    setObjectName(QStringLiteral("DependenciesWidget"));
    setWindowTitle(tr("Form"));
    resize(797, 555);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pColumns = new QHBoxLayout;
    pColumns->setObjectName(QStringLiteral("horizontalLayout"));
    pLayout->addLayout(pColumns);

    auto* pLeft = new QVBoxLayout;
    pLeft->setObjectName(QStringLiteral("verticalLayout_projects"));
    auto* pProjects = new QLabel(tr("<b>Project Dependents</b><br/>Use Drag and Drop to change project dependencies.  "
                                    "Use the pool of available projects to create dependencies."),
                                 this);
    pProjects->setObjectName(QStringLiteral("label_projects"));
    pProjects->setWordWrap(true);
    pLeft->addWidget(pProjects);
    m_pTableWidget = new TableWidget(this);
    pLeft->addWidget(m_pTableWidget);
    auto* pRules = new QHBoxLayout;
    pRules->setObjectName(QStringLiteral("horizontalLayout_dragRules"));
    // A downwards arrow, in the panel's own font.
    const auto arrow = [this](const char* in_pName) {
        auto* pLabel = new QLabel(QStringLiteral("\u2193"), this);
        pLabel->setObjectName(QLatin1String(in_pName));
        QFont cFont = pLabel->font();
        cFont.setPointSize(11);
        pLabel->setFont(cFont);
        pLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        return pLabel;
    };
    pRules->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRules->addWidget(arrow("label_2"));
    auto* pInstructions = new QLabel(tr("<b>Drag </b>to move. Use <b>drag</b>+<b>&lt;ctrl&gt; </b>to copy. "
                                        "<b>&lt;del&gt;</b> to remove dependencies. "),
                                     this);
    pInstructions->setObjectName(QStringLiteral("label_dragInstructions"));
    pInstructions->setAlignment(Qt::AlignCenter);
    pRules->addWidget(pInstructions);
    pRules->addWidget(arrow("label_3"));
    pRules->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pLeft->addLayout(pRules);
    m_pTreeWidget = new TreeWidget(this);
    pLeft->addWidget(m_pTreeWidget);
    pColumns->addLayout(pLeft);

    auto* pRight = new QVBoxLayout;
    pRight->setObjectName(QStringLiteral("verticalLayout_order"));
    auto* pOrderLabel = new QLabel(tr("<b>Build / Deploy Order</b><br/>The list below shows the order steps take when "
                                      "building / deploying this project."),
                                   this);
    pOrderLabel->setObjectName(QStringLiteral("label_order"));
    pOrderLabel->setWordWrap(true);
    pRight->addWidget(pOrderLabel);
    m_pOrder = new QTableWidget(this);
    m_pOrder->setObjectName(QStringLiteral("tableWidget_order"));
    m_pOrder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    m_pOrder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pOrder->setAlternatingRowColors(true);
    m_pOrder->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pOrder->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pOrder->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pOrder->horizontalHeader()->setVisible(false);
    m_pOrder->verticalHeader()->setVisible(false);
    m_pOrder->horizontalHeader()->setStretchLastSection(true);
    pRight->addWidget(m_pOrder);
    pColumns->addLayout(pRight);
}

ProjectExplorer::Project* DependenciesWidget::projectOf(const QTableWidgetItem* in_pItem)
{
    return in_pItem ? projectAt(in_pItem->data(g_nProjectRole).toString()) : nullptr;
}

ProjectExplorer::Project* DependenciesWidget::projectOf(const QTreeWidgetItem* in_pItem)
{
    return in_pItem ? projectAt(in_pItem->data(0, g_nProjectRole).toString()) : nullptr;
}

void DependenciesWidget::fillProjectTable()
{
    // With sorting on, setItem could move the new row at once and nRow would no longer point to
    // it. Rows are therefore added unsorted and sorted once at the end.
    m_pTableWidget->setSortingEnabled(false);
    m_pTableWidget->setRowCount(0);
    bool bSkipped = false;
    for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
        // The panel's own project is left out, as it cannot depend on itself. After it has been
        // found, the flag saves further comparisons.
        if (!bSkipped && pProject == m_pProject) {
            bSkipped = true;
            continue;
        }
        auto* pItem = new QTableWidgetItem(fileIcon(pProject), pProject->displayName());
        pItem->setData(g_nProjectRole, pathOf(pProject));
        const int nRow = m_pTableWidget->rowCount();
        m_pTableWidget->insertRow(nRow);
        m_pTableWidget->setItem(nRow, 0, pItem);
    }
    m_pTableWidget->setDragEnabled(true);
    // Dragging out of the pool copies, so the row stays available for further drops.
    m_pTableWidget->setDefaultDropAction(Qt::CopyAction);
    m_pTableWidget->sortItems(0, Qt::AscendingOrder);
}

void DependenciesWidget::rebuildTree()
{
    // Clearing the tree deletes its items while a selection timer may still be running, so the
    // pending pointer is dropped first.
    m_pSelectedItem = nullptr;
    m_pTreeWidget->clear();
    if (m_pProject)
        projectItem(m_pProject, nullptr);
    m_pTreeWidget->expandAll();
}

// Returns an item that belongs to no tree yet; the caller must insert it. Its text has to stay the
// bare display name, because itemsOf, childItem and projectItem find items by comparing that text.
QTreeWidgetItem* DependenciesWidget::createProjectItem(ProjectExplorer::Project* in_pProject)
{
    auto* pItem = new QTreeWidgetItem(QStringList(in_pProject->displayName()));
    pItem->setIcon(0, fileIcon(in_pProject));
    pItem->setData(0, g_nProjectRole, pathOf(in_pProject));
    pItem->setSizeHint(0, QSize(pItem->sizeHint(0).width(), 26));
    if (in_pProject == m_pProject) {
        QFont cFont = pItem->font(0);
        cFont.setBold(true);
        pItem->setFont(0, cFont);
    }
    return pItem;
}

// Adds the missing dependencies below an item, level by level. Children already present are
// skipped together with their subtrees, so a repeated call adds no duplicates. The recursion has
// no depth limit and relies on the session's dependencies being free of circles.
void DependenciesWidget::fillDependencies(QTreeWidgetItem* in_pItem)
{
    ProjectExplorer::Project* pProject = projectOf(in_pItem);
    if (!pProject)
        return;
    for (ProjectExplorer::Project* pDependency : SessionManager::dependencies(pProject)) {
        if (childItem(pDependency, in_pItem))
            continue;
        QTreeWidgetItem* pChild = createProjectItem(pDependency);
        // The child is attached before it is filled and expanded, since expanding has no effect on
        // an item that is not yet in a view.
        in_pItem->addChild(pChild);
        fillDependencies(pChild);
        pChild->setExpanded(true);
    }
}

// Returns the top-level item with the project's name, or creates and fills one. The search passes
// over in_pPassOver; null passes over nothing.
QTreeWidgetItem* DependenciesWidget::projectItem(ProjectExplorer::Project* in_pProject, QTreeWidgetItem* in_pPassOver)
{
    for (int i = 0; i < m_pTreeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pTreeWidget->topLevelItem(i);
        if (pItem != in_pPassOver && pItem->text(0) == in_pProject->displayName())
            return pItem;
    }
    QTreeWidgetItem* pItem = createProjectItem(in_pProject);
    m_pTreeWidget->addTopLevelItem(pItem);
    fillDependencies(pItem);
    pItem->setExpanded(true);
    return pItem;
}

// A project has one item for each place it is used, so several can come back: if A and B both use
// C, C is found below each of them.
QList<QTreeWidgetItem*> DependenciesWidget::itemsOf(ProjectExplorer::Project* in_pProject) const
{
    QList<QTreeWidgetItem*> cItems;
    for (QTreeWidgetItemIterator it(m_pTreeWidget); *it; ++it)
        if ((*it)->text(0) == in_pProject->displayName())
            cItems.append(*it);
    return cItems;
}

// Collects the projects depth first and without repeats; the item passed in is not included. If P
// uses A and B, and both use C, the call on the invisible root gives P, A, C, B.
QList<ProjectExplorer::Project*> DependenciesWidget::projectsBelow(QTreeWidgetItem* in_pItem) const
{
    QList<ProjectExplorer::Project*> cProjects;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        ProjectExplorer::Project* pProject = projectOf(pChild);
        if (pProject && !cProjects.contains(pProject))
            cProjects.append(pProject);
        for (ProjectExplorer::Project* pBelow : projectsBelow(pChild))
            if (!cProjects.contains(pBelow))
                cProjects.append(pBelow);
    }
    return cProjects;
}

// Asks the session first, and leaves the tree untouched if it refuses. On success each item of the
// project is refilled, so the new dependency shows up wherever the project appears.
bool DependenciesWidget::addProjectDependency(ProjectExplorer::Project* in_pProject,
                                              ProjectExplorer::Project* in_pDependency)
{
    if (!SessionManager::addDependency(in_pProject, in_pDependency))
        return false;
    for (QTreeWidgetItem* pItem : itemsOf(in_pProject))
        fillDependencies(pItem);
    return true;
}

// Removes the dependency from the session and its items from below each occurrence of the project.
// in_pKeep is the item being dragged in a move: the view takes that one away itself after the
// drop, so it must survive here.
void DependenciesWidget::removeProjectDependency(ProjectExplorer::Project* in_pProject,
                                                 ProjectExplorer::Project* in_pDependency, QTreeWidgetItem* in_pKeep)
{
    SessionManager::removeDependency(in_pProject, in_pDependency);
    for (QTreeWidgetItem* pItem : itemsOf(in_pProject)) {
        // The list was made before any deletion, and removing one child can take listed items
        // along with its subtree. The address is checked before the item is used.
        if (!isInTree(pItem))
            continue;
        // Counting down keeps the remaining indexes valid while children are removed.
        for (int i = pItem->childCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* pChild = pItem->child(i);
            if (pChild != in_pKeep && projectOf(pChild) == in_pDependency)
                removeItemFromTree(pChild);
        }
    }
}

// Deleting an item detaches it from its parent and deletes its whole subtree. The pending
// selection is tested again afterwards because it may have been one of the descendants.
void DependenciesWidget::removeItemFromTree(QTreeWidgetItem* in_pItem)
{
    if (m_pSelectedItem && (m_pSelectedItem == in_pItem || !isInTree(m_pSelectedItem)))
        m_pSelectedItem = nullptr;
    delete in_pItem;
    if (m_pSelectedItem && !isInTree(m_pSelectedItem))
        m_pSelectedItem = nullptr;
}

// Looks at direct children and compares names; if several match, the last one is returned, and if
// none does, null.
QTreeWidgetItem* DependenciesWidget::childItem(ProjectExplorer::Project* in_pProject, QTreeWidgetItem* in_pParent) const
{
    QTreeWidgetItem* pFound = nullptr;
    for (int i = 0; i < in_pParent->childCount(); ++i)
        if (in_pParent->child(i)->text(0) == in_pProject->displayName())
            pFound = in_pParent->child(i);
    return pFound;
}

// The new child is not created here: addProjectDependency refills the items of the owner, in_pItem
// among them, and the child is then looked up. Null means the session refused or a project is
// gone.
QTreeWidgetItem* DependenciesWidget::addDependencyTo(QTreeWidgetItem* in_pItem, ProjectExplorer::Project* in_pProject)
{
    QTreeWidgetItem* pResult = nullptr;
    ProjectExplorer::Project* pOwner = projectOf(in_pItem);
    if (pOwner && in_pProject && addProjectDependency(pOwner, in_pProject))
        pResult = childItem(in_pProject, in_pItem);
    updateOrder();
    return pResult;
}

// Makes one attempt at the drop, without asking the user anything. out_pDragged is set even when
// the drop is refused, which lets dropOn find out whether a circle was the reason.
QTreeWidgetItem* DependenciesWidget::applyDrop(QObject* in_pSource, Qt::DropAction in_nAction,
                                               const QMimeData* in_pData, QTreeWidgetItem* in_pTarget,
                                               ProjectExplorer::Project*& out_pDragged)
{
    out_pDragged = nullptr;
    if (in_pSource == m_pTreeWidget) {
        QTreeWidgetItem* pDragged = m_pTreeWidget->currentItem();
        out_pDragged = projectOf(pDragged);
        // Dropping an item on its present parent would change nothing.
        if (!pDragged || !out_pDragged || in_pTarget == pDragged->parent())
            return nullptr;
        if (in_nAction == Qt::CopyAction)
            return addDependencyTo(in_pTarget, out_pDragged);
        if (in_nAction != Qt::MoveAction)
            return nullptr;
        // A move the session refuses leaves the old dependency in place.
        ProjectExplorer::Project* pNewOwner = projectOf(in_pTarget);
        if (!pNewOwner || !SessionManager::canAddDependency(pNewOwner, out_pDragged))
            return nullptr;
        QTreeWidgetItem* pResult = nullptr;
        // The dragged item is handed over as the one to keep, while the old owner's other items
        // for this dependency are deleted.
        if (ProjectExplorer::Project* pOldOwner = projectOf(pDragged->parent()))
            removeProjectDependency(pOldOwner, out_pDragged, pDragged);
        if (addProjectDependency(pNewOwner, out_pDragged))
            pResult = childItem(out_pDragged, in_pTarget);
        updateOrder();
        return pResult;
    }
    if (in_pSource != m_pTableWidget || !in_pData || !in_pData->hasFormat(QLatin1String(g_cItemListType)))
        return nullptr;
    QByteArray cEncoded = in_pData->data(QLatin1String(g_cItemListType));
    QDataStream cStream(&cEncoded, QIODevice::ReadOnly);
    int nRow = -1;
    int nColumn = -1;
    QMap<int, QVariant> cRoles;
    // Qt writes row, column and a map of roles for each dragged item, and the first one is read.
    // The row and column lead back to the pool's own cell, from which the project is taken; the
    // roles are not used.
    cStream >> nRow >> nColumn >> cRoles;
    out_pDragged = projectOf(m_pTableWidget->item(nRow, nColumn));
    return out_pDragged ? addDependencyTo(in_pTarget, out_pDragged) : nullptr;
}

// The projects that the dragged project uses, itself included, which use the target project directly: their
// dependencies on it close the circle.
QList<ProjectExplorer::Project*> DependenciesWidget::circularUsers(ProjectExplorer::Project* in_pDragged,
                                                                   ProjectExplorer::Project* in_pTarget) const
{
    // The list serves as queue and visited set at once, so the loop goes by index while entries
    // are appended, and the contains test brings it to an end. If A uses B, B uses T, and A is
    // dropped on T, the list grows to A, B, T and the result is B.
    QList<ProjectExplorer::Project*> cReached{in_pDragged};
    for (int i = 0; i < cReached.size(); ++i)
        for (ProjectExplorer::Project* pNext : SessionManager::dependencies(cReached[i]))
            if (!cReached.contains(pNext))
                cReached.append(pNext);
    QList<ProjectExplorer::Project*> cUsers;
    for (ProjectExplorer::Project* pProject : cReached)
        if (SessionManager::hasDependency(pProject, in_pTarget))
            cUsers.append(pProject);
    return cUsers;
}

// Tries the drop and, if a circle prevented it, offers to remove the dependencies that close the
// circle before trying once more.
QTreeWidgetItem* DependenciesWidget::dropOn(QObject* in_pSource, Qt::DropAction in_nAction, const QMimeData* in_pData,
                                            QTreeWidgetItem* in_pTarget)
{
    ProjectExplorer::Project* pDragged = nullptr;
    QTreeWidgetItem* pResult = applyDrop(in_pSource, in_nAction, in_pData, in_pTarget, pDragged);
    ProjectExplorer::Project* pTarget = projectOf(in_pTarget);
    // There is nothing to ask after a success, when a project could not be resolved, or when a
    // project was dropped on itself.
    if (pResult || !pDragged || !pTarget || pDragged == pTarget)
        return pResult;
    const QList<ProjectExplorer::Project*> cUsers = circularUsers(pDragged, pTarget);
    // Without such users a circle was not the cause, so the drop simply fails.
    if (cUsers.isEmpty())
        return nullptr;
    QStringList cNames;
    // The message is shown as rich text, so markup characters in project names have to be escaped.
    for (ProjectExplorer::Project* pUser : cUsers)
        cNames.append(pUser->displayName().toHtmlEscaped());
    const QString cText =
        tr("Unable to add '<b>%1</b>' as it would create a <b>circular dependency</b> with:<br/><br/>&nbsp;&nbsp;"
           "&nbsp;&nbsp;%2<br/><br/>The above use(s) '<b>%3</b>' which is also part of '<b>%1</b>'.<br/><br/>Do "
           "you wish to <b>REMOVE</b> the dependencies and add this new one?")
            .arg(pDragged->displayName().toHtmlEscaped(),
                 cNames.join(QStringLiteral("<br/>&nbsp;&nbsp;&nbsp;&nbsp;")), pTarget->displayName().toHtmlEscaped());
    // Any answer other than Yes leaves the session and the tree unchanged.
    if (QMessageBox::question(this, tr("Unable To Add (Circular Dependency)"), cText, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::NoButton) != QMessageBox::Yes)
        return nullptr;
    for (ProjectExplorer::Project* pUser : cUsers)
        removeProjectDependency(pUser, pTarget, nullptr);
    // The removal above deletes the users' items for the target project, and in_pTarget may have
    // been one of them.
    if (!isInTree(in_pTarget))
        return nullptr;
    return applyDrop(in_pSource, in_nAction, in_pData, in_pTarget, pDragged);
}

// Compares addresses without reading in_pItem, so a pointer to an item that may already be deleted
// can be passed. This walks the tree, so the cost grows with its size.
bool DependenciesWidget::isInTree(const QTreeWidgetItem* in_pItem) const
{
    for (QTreeWidgetItemIterator it(m_pTreeWidget); *it; ++it)
        if (*it == in_pItem)
            return true;
    return false;
}

// One pending item is held, and a later call replaces it. If a second call comes 150 ms after the
// first, the first timer selects the second item 50 ms later and the second timer finds null.
// Timers do not fire once the panel is destroyed.
void DependenciesWidget::selectLater(QTreeWidgetItem* in_pItem)
{
    m_pSelectedItem = in_pItem;
    QTimer::singleShot(200, this, &DependenciesWidget::onSetSelectedItem);
}

void DependenciesWidget::onSetSelectedItem()
{
    QTreeWidgetItem* pItem = m_pSelectedItem;
    m_pSelectedItem = nullptr;
    if (!pItem || !isInTree(pItem))
        return;
    m_pTreeWidget->setFocus();
    m_pTreeWidget->updateGeometry();
    pItem->setSelected(true);
    m_pTreeWidget->setCurrentItem(pItem);
}

// Rebuilds the list in three passes: build steps by project, deploy steps by configuration name,
// then the finalizing stages, which may rearrange the result.
void DependenciesWidget::updateOrder()
{
    m_pOrder->clear();
    m_pOrder->setRowCount(0);
    const QList<ProjectExplorer::Project*> cOrder = SessionManager::projectOrder();
    if (cOrder.isEmpty())
        return;
    QList<ProjectExplorer::Project*> cShownInTree = projectsBelow(m_pTreeWidget->invisibleRootItem());
    QList<ProjectExplorer::Project*> cShown;
    // Filtering the session's order, not the tree's, keeps the sequence the session gives.
    for (ProjectExplorer::Project* pProject : cOrder)
        if (cShownInTree.contains(pProject))
            cShown.append(pProject);
    QList<ProjectExplorer::BuildStep*> cQueue;
    QList<const ProjectExplorer::BuildStep*> cAll;
    QStringList cTexts;
    const auto append = [&](ProjectExplorer::BuildStep* in_pStep, const QString& in_cText) {
        cQueue.append(in_pStep);
        cAll.append(in_pStep);
        cTexts.append(in_cText);
    };
    for (ProjectExplorer::Project* pProject : cShown) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
        ProjectExplorer::BuildStepList* pList =
            pBuild ? pBuild->stepList(ProjectExplorer::Constants::BUILDSTEPS_BUILD) : nullptr;
        // Projects without an active target or build configuration add no build steps.
        if (!pList)
            continue;
        for (ProjectExplorer::BuildStep* pStep : pList->steps())
            append(pStep, tr("%1: %2").arg(pProject->displayName(), pStep->displayName()));
    }
    // The map groups by configuration name and iterates in name order. If projects A and B both
    // deploy to x and y, the steps run A to x, B to x, A to y, B to y.
    std::map<QString, QList<ProjectExplorer::DeployConfiguration*>> cDeploys;
    for (ProjectExplorer::Project* pProject : cShown) {
        // Deploy steps are taken from projects of this plugin's own class; for others the cast
        // gives null and they are passed over.
        auto* pOwn = qobject_cast<Project*>(pProject);
        ProjectExplorer::Target* pTarget = pOwn ? pOwn->activeTarget() : nullptr;
        if (!pTarget)
            continue;
        QList<ProjectExplorer::DeployConfiguration*> cList;
        if (pOwn->isTargetAll())
            cList = pTarget->deployConfigurations();
        else if (pTarget->activeDeployConfiguration())
            cList.append(pTarget->activeDeployConfiguration());
        for (ProjectExplorer::DeployConfiguration* pDeploy : cList)
            cDeploys[pDeploy->displayName()].append(pDeploy);
    }
    for (const auto& cEntry : cDeploys)
        for (ProjectExplorer::DeployConfiguration* pDeploy : cEntry.second)
            for (ProjectExplorer::BuildStep* pStep : pDeploy->stepList()->steps())
                append(pStep, tr("%1: Deploy %2 to '%3' device")
                                  .arg(pDeploy->project()->displayName(), pStep->displayName(), cEntry.first));
    // The stages only order the preview: the steps keep what their last run set.
    const StepQueue::Preview cPreview;
    // The enabled step with the most stages sets the count, and each enabled step is called for
    // every stage. With counts of 1 and 3, stages 0, 1 and 2 run, and the first step is also
    // called for 1 and 2.
    size_t nStages = 0;
    for (ProjectExplorer::BuildStep* pStep : cQueue)
        if (pStep->enabled())
            nStages = std::max(nStages, pStep->finalizeStageCount());
    for (size_t nStage = 0; nStage < nStages; ++nStage) {
        // The walk uses a copy because finalizeSteps is handed the queue itself; steps it adds or
        // removes count from the next stage on.
        const QList<ProjectExplorer::BuildStep*> cCopy = cQueue;
        for (ProjectExplorer::BuildStep* pStep : cCopy)
            if (pStep->enabled())
                pStep->finalizeSteps(nStage, cAll, cQueue, cTexts);
    }
    m_pOrder->setColumnCount(1);
    m_pOrder->setRowCount(cQueue.size());
    for (int i = 0; i < cQueue.size(); ++i) {
        ProjectExplorer::Project* pProject = cQueue[i]->project();
        // The number is filled in before the text, so a percent sign in a project or step name is
        // not taken for a placeholder. Row 0 is shown as 1.
        auto* pItem = new QTableWidgetItem(tr("%1. %2").arg(i + 1).arg(cTexts.value(i)));
        pItem->setToolTip(pItem->text());
        if (pProject) {
            pItem->setData(g_nProjectRole, pathOf(pProject));
            pItem->setIcon(fileIcon(pProject));
        }
        m_pOrder->setItem(i, 0, pItem);
    }
}

// Serves both the pool and the order list. Rows without a project that is still open do nothing.
void DependenciesWidget::onProjectItemDoubleClicked(QTableWidgetItem* in_pItem)
{
    if (ProjectExplorer::Project* pProject = projectOf(in_pItem))
        SessionManager::setStartupProject(pProject);
}

void DependenciesWidget::onRefresh()
{
    fillProjectTable();
    rebuildTree();
    updateOrder();
}

// Rebuilds when this panel's own project becomes the startup project; the pool does not depend on
// that choice and is left alone.
void DependenciesWidget::onStartupProjectChanged(ProjectExplorer::Project* in_pProject)
{
    if (!m_pProject || in_pProject != m_pProject)
        return;
    rebuildTree();
    updateOrder();
}

} // namespace Morvanth::Vrn::Projects
