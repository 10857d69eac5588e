/*
 * Shows the session's projects and their nodes as a tree and keeps ProjectTree informed of the
 * node selected in it. Changes to the session or to a subtree build the whole model anew, while a
 * change of a project's modified state only updates the text of its row. Items carry the address
 * of their node, and two maps lead from node to item and from item to project; model and maps are
 * refilled together, so they describe the same rows. Activating a file opens it, and a right click
 * shows the menu for the kind of node.
 */
#include "projectexplorer/ProjectTreeWidget.h"

#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/FileIconProvider.h"
#include "coreplugin/ICore.h"
#include "projectexplorer/ProjectExplorerConstants.h"

#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace ProjectExplorer {

namespace {

// Item data role holding the node's address as a quintptr. The item does not own the node, so the
// address is good only until the next change of the tree.
const int g_nNodeRole = Qt::UserRole + 1;

} // namespace

ProjectTreeWidget::ProjectTreeWidget() : m_pView(new QTreeView(this)), m_pModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("ProjectTreeWidget"));
    m_pView->setModel(m_pModel);
    m_pView->setHeaderHidden(true);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setUniformRowHeights(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pView);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_pView->selectionModel(), &QItemSelectionModel::currentChanged, this, &ProjectTreeWidget::onCurrentChanged);
    connect(m_pView, &QTreeView::activated, this, &ProjectTreeWidget::onActivated);
    m_pView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pView, &QWidget::customContextMenuRequested, this, &ProjectTreeWidget::onContextMenuRequested);
    // The focus events go to the view, not to this widget, so eventFilter() watches them there.
    m_pView->installEventFilter(this);
    SessionManager* pSession = SessionManager::instance();
    connect(pSession, &SessionManager::projectAdded, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::projectRemoved, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::projectDisplayNameChanged, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::startupProjectChanged, this, &ProjectTreeWidget::rebuild);
    connect(ProjectTree::instance(), &ProjectTree::subtreeChanged, this, &ProjectTreeWidget::rebuild);
    connect(ProjectTree::instance(), &ProjectTree::expandRequested, this, &ProjectTreeWidget::onExpandRequested);
    rebuild();
}

ProjectTreeWidget::~ProjectTreeWidget()
{
    // A view destroyed while it has the focus would leave the tree's context active, so it is
    // taken back here.
    if (m_pView->hasFocus())
        Core::ICore::updateAdditionalContexts(Core::Context(Constants::C_PROJECT_TREE), Core::Context());
}

bool ProjectTreeWidget::eventFilter(QObject* in_pObject, QEvent* in_pEvent)
{
    const Core::Context cTree(Constants::C_PROJECT_TREE);
    if (in_pObject == m_pView && in_pEvent->type() == QEvent::FocusIn)
        Core::ICore::updateAdditionalContexts(Core::Context(), cTree);
    else if (in_pObject == m_pView && in_pEvent->type() == QEvent::FocusOut
             && static_cast<QFocusEvent*>(in_pEvent)->reason() != Qt::PopupFocusReason)
        Core::ICore::updateAdditionalContexts(cTree, Core::Context());
    return QWidget::eventFilter(in_pObject, in_pEvent);
}

const char* ProjectTreeWidget::contextMenuId(Node* in_pNode)
{
    if (!in_pNode)
        return nullptr;
    // The order matters: a project node is a folder node too, so the folder test comes last and
    // the most specific kind first.
    if (in_pNode->asContainerNode())
        return Constants::M_PROJECTCONTEXT;
    if (in_pNode->asProjectNode())
        return Constants::M_SUBPROJECTCONTEXT;
    return in_pNode->asFolderNode() ? Constants::M_FOLDERCONTEXT : Constants::M_FILECONTEXT;
}

// The node under the position becomes current, then its menu shows.
void ProjectTreeWidget::onContextMenuRequested(const QPoint& in_cPosition)
{
    const QModelIndex cIndex = m_pView->indexAt(in_cPosition);
    if (!cIndex.isValid())
        return;
    // Goes through onCurrentChanged() to ProjectTree, so the menu's actions find the clicked node
    // as the current one.
    m_pView->setCurrentIndex(cIndex);
    QStandardItem* pItem = m_pModel->itemFromIndex(cIndex);
    Node* pNode = reinterpret_cast<Node*>(pItem->data(g_nNodeRole).value<quintptr>());
    // Picked before the listeners run, since it needs the node and they may change the tree.
    const char* pMenuId = contextMenuId(pNode);
    // The listeners set the menu's actions; the node is not used after them.
    ProjectTree::emitAboutToShowContextMenu(ProjectTree::projectForNode(pNode), pNode);
    Core::ActionContainer* pMenu = Core::ActionManager::actionContainer(pMenuId);
    // The position is in the viewport's coordinates, as indexAt() expects, so it is mapped from
    // the viewport and not from the view.
    if (pMenu && pMenu->menu() && !pMenu->menu()->isEmpty())
        pMenu->menu()->exec(m_pView->viewport()->mapToGlobal(in_cPosition));
}

QTreeView* ProjectTreeWidget::treeView() const
{
    return m_pView;
}

QStandardItem* ProjectTreeWidget::itemForNode(const Node* in_pNode) const
{
    // Null for a node without a row; an item found here lives only until the next rebuild().
    return m_cItems.value(in_pNode);
}

// The model holds no node pointers past a change: it is built again from the session's trees.
void ProjectTreeWidget::rebuild()
{
    // Keeps changes of the current index from reaching onCurrentChanged() while the items are
    // replaced, so a rebuild does not alter ProjectTree's current node by itself.
    const QSignalBlocker cBlocker(m_pView->selectionModel());
    // Both maps hold pointers to items that m_pModel->clear() deletes, so they are emptied with
    // it.
    m_cItems.clear();
    m_cProjects.clear();
    m_pModel->clear();
    for (Project* pProject : SessionManager::projects()) {
        ContainerNode* pContainer = pProject->containerNode();
        QStandardItem* pItem = makeItem(pContainer, pProject);
        // This runs again for the same projects on each rebuild. Without the unique connection, a
        // project seen in three rebuilds would call the slot three times per change. Qt can only
        // detect the duplicate for a member function, not for a lambda.
        connect(pProject, &Project::modifiedChanged, this, &ProjectTreeWidget::onProjectModifiedChanged,
                Qt::UniqueConnection);
        showModified(pItem, pProject);
        QFont cFont = pItem->font();
        // The start-up project is bold, which is why a change of it also triggers a rebuild.
        cFont.setBold(pProject == SessionManager::startupProject());
        pItem->setFont(cFont);
        m_pModel->appendRow(pItem);
        addFolder(pItem, pContainer, pProject);
        // Works only after appendRow(), as an item outside a model has no valid index.
        m_pView->expand(pItem->index());
    }
}

// A project with unsaved changes is marked as a modified editor is.
void ProjectTreeWidget::showModified(QStandardItem* io_pItem, Project* in_pProject)
{
    const QString cName = in_pProject->containerNode()->displayName();
    // The text is always derived from the node's name, never from the old text, so marks do not
    // pile up: "app" becomes "app*" and then "app" again.
    io_pItem->setText(in_pProject->isModified() ? cName + QLatin1Char('*') : cName);
}

void ProjectTreeWidget::onProjectModifiedChanged()
{
    // sender() is null outside a signal's delivery, so this works only as a connected slot. The
    // item is looked up by node each time, because a rebuild may have replaced it.
    auto* pProject = qobject_cast<Project*>(sender());
    if (QStandardItem* pItem = pProject ? m_cItems.value(pProject->containerNode()) : nullptr)
        showModified(pItem, pProject);
}

void ProjectTreeWidget::addFolder(QStandardItem* in_pParent, FolderNode* in_pFolder, Project* in_pProject)
{
    // Goes depth first: each node gets a row below its parent, and a node that is itself a folder
    // is filled the same way before its next sibling is added.
    for (Node* pNode : in_pFolder->nodes()) {
        QStandardItem* pItem = makeItem(pNode, in_pProject);
        in_pParent->appendRow(pItem);
        if (FolderNode* pFolder = pNode->asFolderNode())
            addFolder(pItem, pFolder, in_pProject);
    }
}

QStandardItem* ProjectTreeWidget::makeItem(Node* in_pNode, Project* in_pProject)
{
    auto* pItem = new QStandardItem(in_pNode->displayName());
    pItem->setData(QVariant::fromValue(reinterpret_cast<quintptr>(in_pNode)), g_nNodeRole);
    pItem->setToolTip(in_pNode->filePath().toUserOutput());
    pItem->setEnabled(in_pNode->isEnabled());
    FolderNode* pFolder = in_pNode->asFolderNode();
    // A folder's own icon comes first, then the style's directory icon; other nodes get the icon
    // for their file.
    if (pFolder && !pFolder->icon().isNull())
        pItem->setIcon(pFolder->icon());
    else if (pFolder)
        pItem->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    else
        pItem->setIcon(Core::FileIconProvider::icon(QFileInfo(in_pNode->filePath().toString())));
    // Every item made must be entered in both maps: the first serves expanding and marking rows,
    // the second gives the project in onCurrentChanged().
    m_cItems.insert(in_pNode, pItem);
    m_cProjects.insert(pItem, in_pProject);
    return pItem;
}

void ProjectTreeWidget::onCurrentChanged()
{
    // An invalid index gives a null item, hence a null node and project, and ProjectTree then
    // falls back on the start-up project.
    QStandardItem* pItem = m_pModel->itemFromIndex(m_pView->currentIndex());
    Node* pNode = pItem ? reinterpret_cast<Node*>(pItem->data(g_nNodeRole).value<quintptr>()) : nullptr;
    ProjectTree::setCurrent(pNode, m_cProjects.value(pItem));
}

void ProjectTreeWidget::onActivated(const QModelIndex& in_cIndex)
{
    QStandardItem* pItem = m_pModel->itemFromIndex(in_cIndex);
    Node* pNode = pItem ? reinterpret_cast<Node*>(pItem->data(g_nNodeRole).value<quintptr>()) : nullptr;
    // Only file nodes open an editor; activating a folder or project opens nothing.
    if (pNode && pNode->asFileNode())
        Core::EditorManager::openEditor(pNode->filePath().toString());
}

void ProjectTreeWidget::onExpandRequested(Node* in_pNode)
{
    // A request for a node that has no row here is ignored.
    if (QStandardItem* pItem = m_cItems.value(in_pNode))
        m_pView->expand(pItem->index());
}

} // namespace ProjectExplorer
