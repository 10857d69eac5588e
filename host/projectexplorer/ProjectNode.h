#pragma once

#include "projectexplorer/FolderNode.h"

#include "coreplugin/Id.h"

#include <QVariant>

namespace ProjectExplorer {

// The root node of a project's files. A project node offers no file actions unless its project type
// says otherwise.
class ProjectNode : public FolderNode
{
public:
    explicit ProjectNode(const Utils::FileName& in_cProjectFilePath, const QByteArray& in_cId = QByteArray());

    QByteArray id() const;

    bool supportsAction(ProjectAction in_nAction, const Node* in_pNode) const override;
    bool addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded = nullptr) override;
    bool removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved = nullptr) override;
    bool deleteFiles(const QStringList& in_cFilePaths) override;
    bool canRenameFile(const QString& in_cFilePath, const QString& in_cNewFilePath) override;
    bool renameFile(const QString& in_cFilePath, const QString& in_cNewFilePath) override;
    // Stores a value of the role; false when the node keeps no values of it.
    virtual bool setData(Core::Id in_cRole, const QVariant& in_cValue) const;
    // The root folder of the workspace the project belongs to; empty when it has none.
    virtual const Utils::FileName& workspaceRootPath() const;

    ProjectNode* asProjectNode() override;

private:
    QByteArray m_cId;
    Utils::FileName m_cNoRoot;
};

} // namespace ProjectExplorer
