/*
 * Holds a project's parts and gathers their files into one list.
 */
#include "cpptools/ProjectInfo.h"

#include "projectexplorer/Project.h"

namespace CppTools {

ProjectInfo::ProjectInfo(ProjectExplorer::Project* in_pProject) : m_pProject(in_pProject) {}

bool ProjectInfo::isValid() const
{
    // The QPointer turns null when the project is destroyed, which makes the information invalid
    // although its parts stay.
    return !m_pProject.isNull();
}

ProjectExplorer::Project* ProjectInfo::project() const
{
    return m_pProject;
}

const QVector<ProjectPart::Ptr>& ProjectInfo::projectParts() const
{
    return m_cParts;
}

void ProjectInfo::appendProjectPart(const ProjectPart::Ptr& in_pPart)
{
    // Null parts are left out, so sourceFiles can dereference each entry unchecked.
    if (in_pPart)
        m_cParts.append(in_pPart);
}

QStringList ProjectInfo::sourceFiles() const
{
    QStringList cFiles;
    for (const ProjectPart::Ptr& pPart : m_cParts) {
        for (const ProjectFile& cFile : qAsConst(pPart->files)) {
            // A file shared by several parts is listed once, where it first appears.
            if (!cFiles.contains(cFile.path))
                cFiles.append(cFile.path);
        }
    }
    return cFiles;
}

} // namespace CppTools
