#pragma once

#include "projectexplorer/Node.h"

namespace ProjectExplorer {

// A file of a project.
class FileNode : public Node
{
public:
    FileNode(const Utils::FileName& in_cPath, FileType in_nFileType, bool in_bGenerated, int in_nLine = -1);

    FileType fileType() const;
    FileNode* asFileNode() override;

private:
    FileType m_nFileType;
};

} // namespace ProjectExplorer
