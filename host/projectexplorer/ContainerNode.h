#pragma once

#include "projectexplorer/FolderNode.h"

namespace ProjectExplorer {

class Project;
class ProjectNode;

// The top node of a project in the tree: it stands for the project and holds its root project node.
class ContainerNode : public FolderNode
{
public:
    explicit ContainerNode(Project* in_pProject);

    Project* project() const;
    ProjectNode* rootProjectNode() const;
    // The project's display name unless one was set.
    QString displayName() const override;
    bool supportsAction(ProjectAction in_nAction, const Node* in_pNode) const override;

    ContainerNode* asContainerNode() override;

private:
    Project* m_pProject;
};

} // namespace ProjectExplorer
