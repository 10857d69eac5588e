#pragma once

#include "projectexplorer/ProjectNode.h"

namespace Morvanth::Vrn::Projects {

class Project;

// The root node of a project's file tree: offers the file actions and hands them to its project, and
// answers the workspace root.
class ProjectNode : public ProjectExplorer::ProjectNode
{
public:
    ProjectNode(Project* in_pProject, const QString& in_cPath);
    ~ProjectNode() override;

    bool supportsAction(ProjectExplorer::ProjectAction in_nAction, const ProjectExplorer::Node* in_pNode) const override;
    bool addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded = nullptr) override;
    bool removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved = nullptr) override;
    bool deleteFiles(const QStringList& in_cFilePaths) override;
    bool canRenameFile(const QString& in_cFilePath, const QString& in_cNewFilePath) override;
    bool renameFile(const QString& in_cFilePath, const QString& in_cNewFilePath) override;
    // The root of the open workspace, taken at every call.
    const Utils::FileName& workspaceRootPath() const override;

private:
    Project* m_pProject;
    mutable Utils::FileName m_cWorkspaceRoot;
};

} // namespace Morvanth::Vrn::Projects
