#pragma once

#include <QHash>
#include <QWidget>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace ProjectExplorer {

class FolderNode;
class Node;
class Project;

// The "Projects" side view: the node trees of the session's projects, the start-up project in bold.
// Selecting a node makes it the project tree's current node; activating a file opens it in an editor.
class ProjectTreeWidget : public QWidget
{
    Q_OBJECT

public:
    ProjectTreeWidget();
    ~ProjectTreeWidget() override;

    QTreeView* treeView() const;
    // The item of the node; null when the node is not shown.
    QStandardItem* itemForNode(const Node* in_pNode) const;

private:
    void rebuild();
    void addFolder(QStandardItem* in_pParent, FolderNode* in_pFolder, Project* in_pProject);
    QStandardItem* makeItem(Node* in_pNode, Project* in_pProject);
    void onCurrentChanged();
    void onActivated(const QModelIndex& in_cIndex);
    void onExpandRequested(Node* in_pNode);

    QTreeView* m_pView;
    QStandardItemModel* m_pModel;
    QHash<const Node*, QStandardItem*> m_cItems;
    QHash<QStandardItem*, Project*> m_cProjects;
};

} // namespace ProjectExplorer
