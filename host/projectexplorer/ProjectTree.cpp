/*
 * Tracks one current node and project for all project tree views and tells listeners when either
 * changes. Views report their selection through setCurrent(), which ends in update(); with no node
 * selected, the start-up project takes over. The static functions reach the single instance
 * through a file-level pointer and do nothing, or return null, while it does not exist. The node
 * pointers are not owned, so they are dropped before their nodes can go away.
 */
#include "projectexplorer/ProjectTree.h"

#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"

#include "coreplugin/DocumentManager.h"

namespace ProjectExplorer {

namespace {

ProjectTree* g_pInstance = nullptr;

} // namespace

ProjectTree::ProjectTree()
{
    g_pInstance = this;
    SessionManager* pSession = SessionManager::instance();
    // With a node selected this changes nothing, as its project stays current; without one, the
    // current project follows the new start-up project.
    connect(pSession, &SessionManager::startupProjectChanged, this, [this] { update(m_pCurrentNode, m_pCurrentProject); });
    connect(pSession, &SessionManager::aboutToRemoveProject, this, &ProjectTree::onProjectRemoved);
    // New files are proposed in the current project's folder.
    connect(this, &ProjectTree::currentProjectChanged, this, [](Project* in_pProject) {
        Core::DocumentManager::setCurrentProjectDirectory(in_pProject ? in_pProject->projectDirectory().toString()
                                                                      : QString());
    });
}

ProjectTree::~ProjectTree()
{
    g_pInstance = nullptr;
}

ProjectTree* ProjectTree::instance()
{
    return g_pInstance;
}

Project* ProjectTree::currentProject()
{
    return g_pInstance ? g_pInstance->m_pCurrentProject : nullptr;
}

Node* ProjectTree::findCurrentNode()
{
    return g_pInstance ? g_pInstance->m_pCurrentNode : nullptr;
}

void ProjectTree::setCurrent(Node* in_pNode, Project* in_pProject)
{
    if (g_pInstance)
        g_pInstance->update(in_pNode, in_pProject);
}

void ProjectTree::update(Node* in_pNode, Project* in_pProject)
{
    // A project given without a node is ignored, and a node given without a project also gets the
    // start-up project.
    Project* pProject = in_pNode ? in_pProject : nullptr;
    if (!pProject)
        pProject = SessionManager::startupProject();
    const bool bNodeChanged = in_pNode != m_pCurrentNode;
    // Both members are set before the first signal, so a listener to either signal reads the new
    // pair.
    m_pCurrentNode = in_pNode;
    if (pProject != m_pCurrentProject) {
        m_pCurrentProject = pProject;
        emit currentProjectChanged(pProject);
    }
    if (bNodeChanged)
        emit currentNodeChanged();
}

void ProjectTree::onProjectRemoved(Project* in_pProject)
{
    if (m_pCurrentProject != in_pProject)
        return;
    // Cleared directly, because update(nullptr, nullptr) would fall back on the start-up project
    // instead of leaving none.
    m_pCurrentNode = nullptr;
    m_pCurrentProject = nullptr;
    emit currentNodeChanged();
    emit currentProjectChanged(nullptr);
}

Project* ProjectTree::projectForNode(const Node* in_pNode)
{
    // Climbs from the node itself to the nearest container node, which knows its project; a node
    // not below a container yields null.
    for (const Node* pNode = in_pNode; pNode; pNode = pNode->parentFolderNode()) {
        if (auto* pContainer = const_cast<Node*>(pNode)->asContainerNode())
            return pContainer->project();
    }
    return nullptr;
}

void ProjectTree::emitSubtreeChanged(FolderNode* in_pNode)
{
    if (!g_pInstance)
        return;
    // The current node may be among those replaced, so it is given up before the views hear of the
    // change. A change in another project leaves the selection alone.
    if (g_pInstance->m_pCurrentNode && projectForNode(in_pNode) == g_pInstance->m_pCurrentProject)
        g_pInstance->update(nullptr, nullptr);
    emit g_pInstance->subtreeChanged(in_pNode);
}

void ProjectTree::expandProject(Node* in_pNode)
{
    if (g_pInstance)
        emit g_pInstance->expandRequested(in_pNode);
}

void ProjectTree::emitAboutToShowContextMenu(Project* in_pProject, Node* in_pNode)
{
    if (g_pInstance)
        emit g_pInstance->aboutToShowContextMenu(in_pProject, in_pNode);
}

} // namespace ProjectExplorer
