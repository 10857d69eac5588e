#pragma once

#include "cpptools/ProjectFile.h"

#include "projectexplorer/HeaderPath.h"
#include "projectexplorer/Macro.h"

#include "coreplugin/Id.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

namespace ProjectExplorer {
class Project;
}

namespace CppTools {

// A part of a project the code model reads with one set of options: its files, macros and header paths.
class ProjectPart
{
public:
    using Ptr = QSharedPointer<ProjectPart>;

    enum LanguageVersion { C89 = 0, C99 = 1, C11 = 2, C18 = 3, CXX98 = 4, CXX03 = 5, CXX11 = 6, CXX14 = 7, CXX17 = 8, CXX2a = 9 };
    enum LanguageExtension { NoExtensions = 0, GnuExtensions = 1, MicrosoftExtensions = 2, BorlandExtensions = 4,
                             OpenMPExtensions = 8, ObjectiveCExtensions = 16 };
    enum QtVersion { UnknownQt = -1, NoQt = 0, Qt4 = 1, Qt5 = 2 };

    struct LanguageFeatures
    {
        bool cxxEnabled = false;
        bool cxx11Enabled = false;
        bool c99Enabled = false;
        bool objCEnabled = false;
        bool qtEnabled = false;
    };

    // Sets the language features from the language version, extensions and Qt version.
    void updateLanguageFeatures();
    QString id() const;

    QString displayName;
    QString projectFile;
    ProjectExplorer::Project* project = nullptr;
    QVector<ProjectFile> files;
    QStringList precompiledHeaders;
    ProjectExplorer::HeaderPaths headerPaths;
    ProjectExplorer::Macros projectMacros;
    ProjectExplorer::Macros toolChainMacros;
    Core::Id toolchainType;
    int warningFlags = 0;
    LanguageVersion languageVersion = CXX17;
    int languageExtensions = NoExtensions;
    QtVersion qtVersion = UnknownQt;
    LanguageFeatures languageFeatures;
    bool selectedForBuilding = true;
};

} // namespace CppTools
