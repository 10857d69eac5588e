#pragma once

#include "utils/FileName.h"

#include <QString>

namespace ProjectExplorer {

class ContainerNode;
class FileNode;
class FolderNode;
class ProjectNode;

enum class NodeType { File = 1, Folder, VirtualFolder, Project };
enum class FileType { Unknown = 0, Header, Source, Form, StateChart, Resource, QML, Project, FileTypeSize };

// What a node of the project tree offers; the numbers are fixed.
enum ProjectAction {
    InheritedFromParent,
    AddSubProject,
    RemoveSubProject,
    AddNewFile,
    AddExistingFile,
    AddExistingDirectory,
    RemoveFile,
    EraseFile,
    Rename,
    DuplicateFile,
    HidePathActions,
    HideFileActions,
    HideFolderActions,
    HasSubProjectRunConfigurations
};

// A node of the project tree: a file, folder, project or container, with its path and line.
class Node
{
public:
    virtual ~Node();

    NodeType nodeType() const;
    const Utils::FileName& filePath() const;
    int line() const;
    void setAbsoluteFilePathAndLine(const Utils::FileName& in_cPath, int in_nLine);
    virtual QString displayName() const;
    bool isEnabled() const;
    void setEnabled(bool in_bEnabled);
    bool isGenerated() const;

    FolderNode* parentFolderNode() const;
    // The project node that holds the node (the node itself for a project node).
    ProjectNode* parentProjectNode() const;

    virtual FileNode* asFileNode();
    virtual FolderNode* asFolderNode();
    virtual ProjectNode* asProjectNode();
    virtual ContainerNode* asContainerNode();

protected:
    Node(NodeType in_nType, const Utils::FileName& in_cPath, int in_nLine = -1);
    void setGenerated(bool in_bGenerated);

private:
    friend class FolderNode;

    FolderNode* m_pParent = nullptr;
    NodeType m_nType;
    Utils::FileName m_cFilePath;
    int m_nLine;
    bool m_bEnabled = true;
    bool m_bGenerated = false;
};

} // namespace ProjectExplorer
