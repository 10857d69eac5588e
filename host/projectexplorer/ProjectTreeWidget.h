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
    // The id of the context menu shown for the node: project, sub-project, folder or file.
    static const char* contextMenuId(Node* in_pNode);

protected:
    // While the view has the focus, the project tree's context is active.
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override;

private:
    void rebuild();
    void addFolder(QStandardItem* in_pParent, FolderNode* in_pFolder, Project* in_pProject);
    QStandardItem* makeItem(Node* in_pNode, Project* in_pProject);
    void showModified(QStandardItem* io_pItem, Project* in_pProject);
    void onProjectModifiedChanged();
    void onCurrentChanged();
    void onActivated(const QModelIndex& in_cIndex);
    void onExpandRequested(Node* in_pNode);
    void onContextMenuRequested(const QPoint& in_cPosition);

    QTreeView* m_pView;
    QStandardItemModel* m_pModel;
    QHash<const Node*, QStandardItem*> m_cItems;
    QHash<QStandardItem*, Project*> m_cProjects;
};

} // namespace ProjectExplorer
