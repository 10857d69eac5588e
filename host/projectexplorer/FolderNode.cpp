/*
 * Implements the inner nodes of the project tree. A folder owns its children, and the lists it
 * hands out are plain pointers into that store. Files enter directly through addNode() or through
 * addNestedNode(), which first walks or builds the chain of subfolders leading to them. File
 * operations are not done here but passed to the enclosing project node, and they fail when there
 * is none.
 */
#include "projectexplorer/FolderNode.h"

#include "projectexplorer/FileNode.h"
#include "projectexplorer/ProjectNode.h"

#include <QIcon>

namespace ProjectExplorer {

FolderNode::FolderNode(const Utils::FileName& in_cFolderPath, NodeType in_nType, const QString& in_cDisplayName)
    : Node(in_nType, in_cFolderPath), m_cDisplayName(in_cDisplayName)
{
}

FolderNode::~FolderNode() = default;

// An empty own name means none was set, and the name then comes from Node.
QString FolderNode::displayName() const
{
    return m_cDisplayName.isEmpty() ? Node::displayName() : m_cDisplayName;
}

void FolderNode::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

QIcon FolderNode::icon() const
{
    return m_cIcon;
}

void FolderNode::setIcon(const QIcon& in_cIcon)
{
    m_cIcon = in_cIcon;
}

// The pointers stay owned by the folder and are valid only while it keeps the nodes.
QList<Node*> FolderNode::nodes() const
{
    QList<Node*> cResult;
    for (const auto& pNode : m_cNodes)
        cResult.append(pNode.get());
    return cResult;
}

QList<FolderNode*> FolderNode::folderNodes() const
{
    QList<FolderNode*> cResult;
    for (const auto& pNode : m_cNodes) {
        if (FolderNode* pFolder = pNode->asFolderNode())
            cResult.append(pFolder);
    }
    return cResult;
}

QList<FileNode*> FolderNode::fileNodes() const
{
    QList<FileNode*> cResult;
    for (const auto& pNode : m_cNodes) {
        if (FileNode* pFile = pNode->asFileNode())
            cResult.append(pFile);
    }
    return cResult;
}

// Looks at direct children only and compares whole paths, so a deeper folder is not found from
// here.
FolderNode* FolderNode::folderNode(const Utils::FileName& in_cPath) const
{
    for (const auto& pNode : m_cNodes) {
        FolderNode* pFolder = pNode->asFolderNode();
        if (pFolder && pFolder->filePath() == in_cPath)
            return pFolder;
    }
    return nullptr;
}

Node* FolderNode::findNode(const std::function<bool(Node*)>& in_cPredicate)
{
    if (in_cPredicate(this))
        return this;
    for (const auto& pNode : m_cNodes) {
        // A subfolder tests itself at the start of its own findNode(), so the predicate is not
        // called on it here as well.
        if (FolderNode* pFolder = pNode->asFolderNode()) {
            if (Node* pFound = pFolder->findNode(in_cPredicate))
                return pFound;
        } else if (in_cPredicate(pNode.get())) {
            return pNode.get();
        }
    }
    return nullptr;
}

void FolderNode::addNode(std::unique_ptr<Node>&& in_pNode)
{
    if (!in_pNode)
        return;
    // The parent must be set before the move, which leaves in_pNode empty.
    in_pNode->m_pParent = this;
    m_cNodes.push_back(std::move(in_pNode));
}

// Returns the folder for in_cFolder, reusing existing folders and creating the rest. With base /p
// and folder /p/src/ui the parts are "src" and "ui", and the walk visits /p/src and then
// /p/src/ui. The walk starts at this node even when another base is given, so the chain hangs
// below this folder whatever its own path is.
FolderNode* FolderNode::findOrCreateFolder(const Utils::FileName& in_cFolder, const Utils::FileName& in_cOverrideBaseDir,
                                           const FolderNodeFactory& in_cFactory)
{
    const Utils::FileName cBase = in_cOverrideBaseDir.isEmpty() ? filePath() : in_cOverrideBaseDir;
    if (in_cFolder.isEmpty() || in_cFolder == cBase)
        return this;
    QStringList cParts;
    Utils::FileName cPath;
    if (in_cFolder.isChildOf(cBase)) {
        cParts = in_cFolder.relativeChildPath(cBase).toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        cPath = cBase;
    } else {
        // A folder outside the base is laid out by its full path below this node: /usr/include
        // gives the folders /usr and /usr/include. The leading slash is lost in the split, so it
        // is put back into cPath first.
        cParts = in_cFolder.toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // A network path keeps its two leading slashes.
        if (in_cFolder.toString().startsWith(QLatin1String("//")))
            cPath = Utils::FileName::fromString(QStringLiteral("//"));
        else if (in_cFolder.toString().startsWith(QLatin1Char('/')))
            cPath = Utils::FileName::fromString(QStringLiteral("/"));
    }
    FolderNode* pParent = this;
    for (const QString& cPart : qAsConst(cParts)) {
        cPath = cPath.pathAppended(cPart);
        FolderNode* pNext = pParent->folderNode(cPath);
        if (!pNext) {
            // The factory must return a folder, as the result is used unchecked. It should also
            // keep the given path, or the next lookup will not find the folder and will create a
            // second one.
            std::unique_ptr<FolderNode> pNew = in_cFactory(cPath);
            pNew->setDisplayName(cPart);
            // The plain pointer is taken before the move, after which pNew is empty.
            pNext = pNew.get();
            pParent->addNode(std::move(pNew));
        }
        pParent = pNext;
    }
    return pParent;
}

void FolderNode::addNestedNode(std::unique_ptr<FileNode>&& in_pFile, const Utils::FileName& in_cOverrideBaseDir,
                               const FolderNodeFactory& in_cFactory)
{
    if (!in_pFile)
        return;
    FolderNode* pFolder = findOrCreateFolder(in_pFile->filePath().parentDir(), in_cOverrideBaseDir, in_cFactory);
    pFolder->addNode(std::move(in_pFile));
}

void FolderNode::addNestedNodes(std::vector<std::unique_ptr<FileNode>>&& in_cFiles, const Utils::FileName& in_cOverrideBaseDir,
                                const FolderNodeFactory& in_cFactory)
{
    // Null entries are skipped by addNestedNode(). The vector keeps its size, but its pointers are
    // empty afterwards.
    for (auto& pFile : in_cFiles)
        addNestedNode(std::move(pFile), in_cOverrideBaseDir, in_cFactory);
}

// Hands a direct child back to the caller, who then owns it. A node that is not a direct child
// gives null and changes nothing.
std::unique_ptr<Node> FolderNode::takeNode(Node* in_pNode)
{
    for (auto it = m_cNodes.begin(); it != m_cNodes.end(); ++it) {
        if (it->get() != in_pNode)
            continue;
        // Ownership is moved out before the erase, which would otherwise destroy the node.
        std::unique_ptr<Node> pTaken = std::move(*it);
        m_cNodes.erase(it);
        pTaken->m_pParent = nullptr;
        return pTaken;
    }
    return nullptr;
}

bool FolderNode::isEmpty() const
{
    return m_cNodes.empty();
}

bool FolderNode::supportsAction(ProjectAction in_nAction, const Node* in_pNode) const
{
    const ProjectNode* pProject = parentProjectNode();
    // If the project node found were this node itself, passing the call on could come straight
    // back here without end. The same check guards the file operations below.
    return pProject && pProject != this && pProject->supportsAction(in_nAction, in_pNode);
}

bool FolderNode::addFiles(const QStringList& in_cFilePaths, QStringList* out_pNotAdded)
{
    ProjectNode* pProject = parentProjectNode();
    if (pProject && pProject != this)
        return pProject->addFiles(in_cFilePaths, out_pNotAdded);
    // With no project to ask, every path is reported as not added.
    if (out_pNotAdded)
        *out_pNotAdded = in_cFilePaths;
    return false;
}

bool FolderNode::removeFiles(const QStringList& in_cFilePaths, QStringList* out_pNotRemoved)
{
    ProjectNode* pProject = parentProjectNode();
    if (pProject && pProject != this)
        return pProject->removeFiles(in_cFilePaths, out_pNotRemoved);
    if (out_pNotRemoved)
        *out_pNotRemoved = in_cFilePaths;
    return false;
}

bool FolderNode::deleteFiles(const QStringList& in_cFilePaths)
{
    ProjectNode* pProject = parentProjectNode();
    return pProject && pProject != this && pProject->deleteFiles(in_cFilePaths);
}

bool FolderNode::canRenameFile(const QString& in_cFilePath, const QString& in_cNewFilePath)
{
    ProjectNode* pProject = parentProjectNode();
    return pProject && pProject != this && pProject->canRenameFile(in_cFilePath, in_cNewFilePath);
}

bool FolderNode::renameFile(const QString& in_cFilePath, const QString& in_cNewFilePath)
{
    ProjectNode* pProject = parentProjectNode();
    return pProject && pProject != this && pProject->renameFile(in_cFilePath, in_cNewFilePath);
}

FolderNode* FolderNode::asFolderNode()
{
    return this;
}

FolderNode::FolderNodeFactory FolderNode::defaultFolderNodeFactory()
{
    return [](const Utils::FileName& in_cPath) { return std::make_unique<FolderNode>(in_cPath); };
}

} // namespace ProjectExplorer
