/*
 * Implements a project's top tree node, which takes its directory and fallback name from the
 * project and leaves action queries to its first child project node.
 */
#include "projectexplorer/ContainerNode.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectNode.h"

namespace ProjectExplorer {

ContainerNode::ContainerNode(Project* in_pProject)
    : FolderNode(in_pProject->projectDirectory()), m_pProject(in_pProject)
{
}

Project* ContainerNode::project() const
{
    return m_pProject;
}

ProjectNode* ContainerNode::rootProjectNode() const
{
    const QList<FolderNode*> cFolders = folderNodes();
    for (FolderNode* pFolder : cFolders) {
        if (ProjectNode* pProject = pFolder->asProjectNode())
            return pProject;
    }
    return nullptr;
}

QString ContainerNode::displayName() const
{
    const QString cOwn = FolderNode::displayName();
    // An own name equal to the last path part counts as unset: for /work/app, "app" yields to the
    // project's name while "Server" stays.
    return cOwn == filePath().fileName() ? m_pProject->displayName() : cOwn;
}

bool ContainerNode::supportsAction(ProjectAction in_nAction, const Node* in_pNode) const
{
    ProjectNode* pRoot = rootProjectNode();
    return pRoot && pRoot->supportsAction(in_nAction, in_pNode);
}

ContainerNode* ContainerNode::asContainerNode()
{
    return this;
}

} // namespace ProjectExplorer
