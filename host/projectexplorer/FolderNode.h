#pragma once

#include "projectexplorer/Node.h"

#include <QIcon>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ProjectExplorer {

// A folder of the project tree; it owns its nodes, kept in the order added.
class FolderNode : public Node
{
public:
    using FolderNodeFactory = std::function<std::unique_ptr<FolderNode>(const Utils::FileName&)>;

    explicit FolderNode(const Utils::FileName& in_cFolderPath, NodeType in_nType = NodeType::Folder,
                        const QString& in_cDisplayName = QString());
    ~FolderNode() override;

    QString displayName() const override;
    void setDisplayName(const QString& in_cName);
    QIcon icon() const;
    void setIcon(const QIcon& in_cIcon);

    QList<Node*> nodes() const;
    QList<FolderNode*> folderNodes() const;
    QList<FileNode*> fileNodes() const;
    FolderNode* folderNode(const Utils::FileName& in_cPath) const;
    // The first node, depth first, for which the predicate holds (the folder itself included).
    Node* findNode(const std::function<bool(Node*)>& in_cPredicate);

    void addNode(std::unique_ptr<Node>&& in_pNode);
    // Adds the file below the folder chain between the base folder (the folder's own path unless another
    // is given) and the file's folder, creating the missing folders with the factory.
    void addNestedNode(std::unique_ptr<FileNode>&& in_pFile, const Utils::FileName& in_cOverrideBaseDir = Utils::FileName(),
                       const FolderNodeFactory& in_cFactory = defaultFolderNodeFactory());
    void addNestedNodes(std::vector<std::unique_ptr<FileNode>>&& in_cFiles,
                        const Utils::FileName& in_cOverrideBaseDir = Utils::FileName(),
                        const FolderNodeFactory& in_cFactory = defaultFolderNodeFactory());
    std::unique_ptr<Node> takeNode(Node* in_pNode);
    bool isEmpty() const;

    virtual bool supportsAction(ProjectAction in_nAction, const Node* in_pNode) const;
    virtual bool addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded = nullptr);
    virtual bool removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved = nullptr);
    virtual bool deleteFiles(const QStringList& in_cFilePaths);
    virtual bool canRenameFile(const QString& in_cFilePath, const QString& in_cNewFilePath);
    virtual bool renameFile(const QString& in_cFilePath, const QString& in_cNewFilePath);

    FolderNode* asFolderNode() override;

    static FolderNodeFactory defaultFolderNodeFactory();

private:
    FolderNode* findOrCreateFolder(const Utils::FileName& in_cFolder, const Utils::FileName& in_cOverrideBaseDir,
                                   const FolderNodeFactory& in_cFactory);

    std::vector<std::unique_ptr<Node>> m_cNodes;
    QString m_cDisplayName;
    QIcon m_cIcon;
};

} // namespace ProjectExplorer
