#pragma once

#include "utils/FileName.h"
#include "utils/MimeType.h"

#include <functional>

namespace ProjectExplorer {

class Project;

// The project types: a creator per MIME type makes the project of a project file.
class ProjectManager
{
public:
    using ProjectCreator = std::function<Project*(const Utils::FileName&)>;

    static void registerProjectCreator(const QString& in_cMimeType, const ProjectCreator& in_cCreator);
    template <typename T>
    static void registerProjectType(const QString& in_cMimeType)
    {
        registerProjectCreator(in_cMimeType, [](const Utils::FileName& in_cFile) -> Project* { return new T(in_cFile); });
    }
    // Forgets the creator of the MIME type.
    static void unregisterProjectCreator(const QString& in_cMimeType);

    static bool canOpenProjectForMimeType(const Utils::MimeType& in_cType);
    // A new project for the file (the caller owns it); null when no creator handles the type.
    static Project* openProject(const Utils::MimeType& in_cType, const Utils::FileName& in_cFileName);
    // The glob patterns of the registered project types, for file dialogs.
    static QStringList projectFilePatterns();
};

} // namespace ProjectExplorer
