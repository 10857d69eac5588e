/*
 * Builds a leaf of the project tree that carries a file type and answers asFileNode() with itself,
 * which FolderNode::fileNodes() relies on.
 */
#include "projectexplorer/FileNode.h"

namespace ProjectExplorer {

FileNode::FileNode(const Utils::FileName& in_cPath, FileType in_nFileType, bool in_bGenerated, int in_nLine)
    : Node(NodeType::File, in_cPath, in_nLine), m_nFileType(in_nFileType)
{
    setGenerated(in_bGenerated);
}

FileType FileNode::fileType() const
{
    return m_nFileType;
}

FileNode* FileNode::asFileNode()
{
    return this;
}

} // namespace ProjectExplorer
