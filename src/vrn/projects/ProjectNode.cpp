/*
 * Connects a project's root node in the host's file tree to its Project: adding, removing and
 * renaming go to that object, and only deletion also touches the disk here. Calls that take many
 * files go through the whole list and report the refused ones, so one refusal does not stop the
 * rest.
 */
#include "vrn/projects/ProjectNode.h"

#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>

namespace Morvanth::Vrn::Projects {

using ProjectExplorer::ProjectAction;

ProjectNode::ProjectNode(Project* in_pProject, const QString& in_cPath)
    : ProjectExplorer::ProjectNode(Utils::FileName::fromString(in_cPath)), m_pProject(in_pProject)
{
    // baseName() stops at the first dot, so "app.v2.xml" is shown as "app".
    setDisplayName(QFileInfo(in_cPath).baseName());
    setIcon(QIcon(QStringLiteral(":/morvanth/images/project.png")));
}

ProjectNode::~ProjectNode() = default;

bool ProjectNode::supportsAction(ProjectAction in_nAction, const ProjectExplorer::Node*) const
{
    if (in_nAction == ProjectExplorer::AddSubProject || in_nAction == ProjectExplorer::RemoveSubProject)
        return false;
    if (!isEnabled())
        return in_nAction == ProjectExplorer::HideFolderActions;
    // A range test on the host's enum: it relies on the file actions standing together between
    // AddNewFile and RemoveFile.
    return in_nAction >= ProjectExplorer::AddNewFile && in_nAction <= ProjectExplorer::RemoveFile;
}

// Without a not-added list every requested path is shown, added or not.
bool ProjectNode::addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded)
{
    bool bAll = true;
    QStringList cShown;
    for (const QString& cPath : in_cFilePaths) {
        const bool bAdded = m_pProject->addFile(cPath, false, false);
        if (bAdded || !out_pNotAdded)
            cShown.append(cPath);
        if (!bAdded) {
            if (out_pNotAdded)
                out_pNotAdded->append(cPath);
            bAll = false;
        }
    }
    // One refresh after the loop covers all shown paths.
    m_pProject->refreshFileNodes(cShown);
    return bAll;
}

bool ProjectNode::removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved)
{
    QStringList cNotRemoved;
    // The project gets a list to fill even when the caller passed none.
    return m_pProject->removeFiles(in_cFilePaths, out_pNotRemoved ? out_pNotRemoved : &cNotRemoved);
}

// Only files the project gave up are deleted from disk.
bool ProjectNode::deleteFiles(const QStringList& in_cFilePaths)
{
    QStringList cNotRemoved;
    // The project decides first: with three paths and one refused, the other two are deleted.
    const bool bRemoved = removeFiles(in_cFilePaths, &cNotRemoved);
    for (const QString& cPath : in_cFilePaths)
        if (!cNotRemoved.contains(cPath))
            QFile::remove(cPath);
    return bRemoved;
}

bool ProjectNode::canRenameFile(const QString& in_cFilePath, const QString& in_cNewFilePath)
{
    return QFileInfo::exists(in_cFilePath) && !QFileInfo::exists(in_cNewFilePath);
}

bool ProjectNode::renameFile(const QString& in_cFilePath, const QString& in_cNewFilePath)
{
    return m_pProject->renameFile(in_cFilePath, in_cNewFilePath);
}

const Utils::FileName& ProjectNode::workspaceRootPath() const
{
    // The caller gets a reference, so the value is kept in a member; the next call overwrites what
    // earlier references see.
    m_cWorkspaceRoot = Utils::FileName::fromString(WorkspaceManager::instance()->workspaceRoot());
    return m_cWorkspaceRoot;
}

} // namespace Morvanth::Vrn::Projects
