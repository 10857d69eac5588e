#pragma once

#include <QObject>

namespace ProjectExplorer {

class FolderNode;
class Node;
class Project;

// The project tree's current node and project: the node selected in a project tree view, or else the
// start-up project. Created by the project explorer plug-in; used on the GUI thread.
class ProjectTree : public QObject
{
    Q_OBJECT

public:
    static ProjectTree* instance();

    static Project* currentProject();
    static Node* findCurrentNode();
    // Sets the current node (null: none) and its project; views call it when their selection changes.
    static void setCurrent(Node* in_pNode, Project* in_pProject);
    static Project* projectForNode(const Node* in_pNode);
    // Tells the views that the nodes below the folder changed.
    static void emitSubtreeChanged(FolderNode* in_pNode);
    // Asks the views to show the node's children.
    static void expandProject(Node* in_pNode);
    // A view is about to show the context menu of the node (null: none) of the project.
    static void emitAboutToShowContextMenu(Project* in_pProject, Node* in_pNode);

signals:
    void currentProjectChanged(ProjectExplorer::Project* in_pProject);
    void currentNodeChanged();
    void subtreeChanged(ProjectExplorer::FolderNode* in_pNode);
    void expandRequested(ProjectExplorer::Node* in_pNode);
    void aboutToShowContextMenu(ProjectExplorer::Project* in_pProject, ProjectExplorer::Node* in_pNode);

private:
    friend class ProjectExplorerPlugin;

    ProjectTree();
    ~ProjectTree() override;

    void update(Node* in_pNode, Project* in_pProject);
    void onProjectRemoved(Project* in_pProject);

    Node* m_pCurrentNode = nullptr;
    Project* m_pCurrentProject = nullptr;
};

} // namespace ProjectExplorer
