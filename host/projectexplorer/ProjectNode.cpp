/*
 * Gives the answers of a project node whose type overrides nothing: the file actions and setData()
 * return false and touch no file. A project type overrides the ones it supports.
 */
#include "projectexplorer/ProjectNode.h"

namespace ProjectExplorer {

ProjectNode::ProjectNode(const Utils::FileName& in_cProjectFilePath, const QByteArray& in_cId)
    : FolderNode(in_cProjectFilePath, NodeType::Project), m_cId(in_cId)
{
}

QByteArray ProjectNode::id() const
{
    return m_cId;
}

bool ProjectNode::supportsAction(ProjectAction, const Node*) const
{
    return false;
}

bool ProjectNode::addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded)
{
    // Reports all the paths as refused, so that a caller such as
    // ProjectFileWizardExtension::processFiles() can name them.
    if (out_pNotAdded)
        *out_pNotAdded = in_cFilePaths;
    return false;
}

bool ProjectNode::removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved)
{
    if (out_pNotRemoved)
        *out_pNotRemoved = in_cFilePaths;
    return false;
}

bool ProjectNode::deleteFiles(const QStringList&)
{
    return false;
}

bool ProjectNode::canRenameFile(const QString&, const QString&)
{
    return false;
}

bool ProjectNode::renameFile(const QString&, const QString&)
{
    return false;
}

bool ProjectNode::setData(Core::Id, const QVariant&) const
{
    return false;
}

const Utils::FileName& ProjectNode::workspaceRootPath() const
{
    // The function returns a reference, so it needs an empty member that lives as long as the
    // node; a temporary would be gone after the call.
    return m_cNoRoot;
}

ProjectNode* ProjectNode::asProjectNode()
{
    return this;
}

} // namespace ProjectExplorer
