/*
 * Implements what all nodes of the project tree share: path, line, flags and the way up through
 * m_pParent. The kind queries answer null here, so a node is of a kind only where a subclass
 * overrides the query, and parentProjectNode relies on that while climbing.
 */
#include "projectexplorer/Node.h"

#include "projectexplorer/FolderNode.h"
#include "projectexplorer/ProjectNode.h"

namespace ProjectExplorer {

Node::Node(NodeType in_nType, const Utils::FileName& in_cPath, int in_nLine)
    : m_nType(in_nType), m_cFilePath(in_cPath), m_nLine(in_nLine)
{
}

Node::~Node() = default;

NodeType Node::nodeType() const
{
    return m_nType;
}

const Utils::FileName& Node::filePath() const
{
    return m_cFilePath;
}

int Node::line() const
{
    return m_nLine;
}

void Node::setAbsoluteFilePathAndLine(const Utils::FileName& in_cPath, int in_nLine)
{
    m_cFilePath = in_cPath;
    m_nLine = in_nLine;
}

QString Node::displayName() const
{
    return m_cFilePath.fileName();
}

bool Node::isEnabled() const
{
    // A folder's state reaches down without being written to its nodes, so enabling the folder
    // again brings back the state each node had of its own.
    return m_bEnabled && (!m_pParent || m_pParent->isEnabled());
}

void Node::setEnabled(bool in_bEnabled)
{
    m_bEnabled = in_bEnabled;
}

bool Node::isGenerated() const
{
    return m_bGenerated;
}

void Node::setGenerated(bool in_bGenerated)
{
    m_bGenerated = in_bGenerated;
}

FolderNode* Node::parentFolderNode() const
{
    return m_pParent;
}

ProjectNode* Node::parentProjectNode() const
{
    for (const Node* pNode = this; pNode; pNode = pNode->m_pParent) {
        // The cast is needed because asProjectNode is not const. A node with no project above it
        // ends the loop and gives null.
        if (auto* pProject = const_cast<Node*>(pNode)->asProjectNode())
            return pProject;
    }
    return nullptr;
}

FileNode* Node::asFileNode()
{
    return nullptr;
}

FolderNode* Node::asFolderNode()
{
    return nullptr;
}

ProjectNode* Node::asProjectNode()
{
    return nullptr;
}

ContainerNode* Node::asContainerNode()
{
    return nullptr;
}

} // namespace ProjectExplorer
