#pragma once

#include "cpptools/ProjectPart.h"

#include <QPointer>
#include <QVector>

namespace CppTools {

// What the code model knows of a project: its parts.
class ProjectInfo
{
public:
    ProjectInfo() = default;
    explicit ProjectInfo(ProjectExplorer::Project* in_pProject);

    bool isValid() const;
    ProjectExplorer::Project* project() const;
    const QVector<ProjectPart::Ptr>& projectParts() const;
    void appendProjectPart(const ProjectPart::Ptr& in_pPart);
    // The files of every part.
    QStringList sourceFiles() const;

private:
    QPointer<ProjectExplorer::Project> m_pProject;
    QVector<ProjectPart::Ptr> m_cParts;
};

} // namespace CppTools
