#include "projectexplorer/ProjectTreeWidget.h"

#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/FileIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace ProjectExplorer {

namespace {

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
    connect(m_pView->selectionModel(), &QItemSelectionModel::currentChanged, this, &ProjectTreeWidget::onCurrentChanged);
    connect(m_pView, &QTreeView::activated, this, &ProjectTreeWidget::onActivated);
    SessionManager* pSession = SessionManager::instance();
    connect(pSession, &SessionManager::projectAdded, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::projectRemoved, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::projectDisplayNameChanged, this, &ProjectTreeWidget::rebuild);
    connect(pSession, &SessionManager::startupProjectChanged, this, &ProjectTreeWidget::rebuild);
    connect(ProjectTree::instance(), &ProjectTree::subtreeChanged, this, &ProjectTreeWidget::rebuild);
    connect(ProjectTree::instance(), &ProjectTree::expandRequested, this, &ProjectTreeWidget::onExpandRequested);
    rebuild();
}

ProjectTreeWidget::~ProjectTreeWidget() = default;

QTreeView* ProjectTreeWidget::treeView() const
{
    return m_pView;
}

QStandardItem* ProjectTreeWidget::itemForNode(const Node* in_pNode) const
{
    return m_cItems.value(in_pNode);
}

// The model holds no node pointers past a change: it is built again from the session's trees.
void ProjectTreeWidget::rebuild()
{
    const QSignalBlocker cBlocker(m_pView->selectionModel());
    m_cItems.clear();
    m_cProjects.clear();
    m_pModel->clear();
    for (Project* pProject : SessionManager::projects()) {
        ContainerNode* pContainer = pProject->containerNode();
        QStandardItem* pItem = makeItem(pContainer, pProject);
        QFont cFont = pItem->font();
        cFont.setBold(pProject == SessionManager::startupProject());
        pItem->setFont(cFont);
        m_pModel->appendRow(pItem);
        addFolder(pItem, pContainer, pProject);
        m_pView->expand(pItem->index());
    }
}

void ProjectTreeWidget::addFolder(QStandardItem* in_pParent, FolderNode* in_pFolder, Project* in_pProject)
{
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
    if (pFolder && !pFolder->icon().isNull())
        pItem->setIcon(pFolder->icon());
    else if (pFolder)
        pItem->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    else
        pItem->setIcon(Core::FileIconProvider::icon(QFileInfo(in_pNode->filePath().toString())));
    m_cItems.insert(in_pNode, pItem);
    m_cProjects.insert(pItem, in_pProject);
    return pItem;
}

void ProjectTreeWidget::onCurrentChanged()
{
    QStandardItem* pItem = m_pModel->itemFromIndex(m_pView->currentIndex());
    Node* pNode = pItem ? reinterpret_cast<Node*>(pItem->data(g_nNodeRole).value<quintptr>()) : nullptr;
    ProjectTree::setCurrent(pNode, m_cProjects.value(pItem));
}

void ProjectTreeWidget::onActivated(const QModelIndex& in_cIndex)
{
    QStandardItem* pItem = m_pModel->itemFromIndex(in_cIndex);
    Node* pNode = pItem ? reinterpret_cast<Node*>(pItem->data(g_nNodeRole).value<quintptr>()) : nullptr;
    if (pNode && pNode->asFileNode())
        Core::EditorManager::openEditor(pNode->filePath().toString());
}

void ProjectTreeWidget::onExpandRequested(Node* in_pNode)
{
    if (QStandardItem* pItem = m_cItems.value(in_pNode))
        m_pView->expand(pItem->index());
}

} // namespace ProjectExplorer
