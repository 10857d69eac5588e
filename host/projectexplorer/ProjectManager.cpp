/*
 * Keeps a list of project creators by MIME type name and searches it in order of registration. The
 * first entry that the type matches decides, both when asking whether a file can be opened and
 * when opening it, so the two answers agree.
 */
#include "projectexplorer/ProjectManager.h"

#include "utils/MimeDatabase.h"

#include <QHash>
#include <QPair>
#include <QVector>

namespace ProjectExplorer {

namespace {

QVector<QPair<QString, ProjectManager::ProjectCreator>>& creators()
{
    // Built on the first call, so a creator can be registered even while other static objects are
    // still being initialized.
    static QVector<QPair<QString, ProjectManager::ProjectCreator>> s_cCreators;
    return s_cCreators;
}

} // namespace

void ProjectManager::registerProjectCreator(const QString& in_cMimeType, const ProjectCreator& in_cCreator)
{
    // Removing the old entry first leaves one creator per name; a type registered again moves to
    // the end of the search order.
    unregisterProjectCreator(in_cMimeType);
    creators().append({in_cMimeType, in_cCreator});
}

void ProjectManager::unregisterProjectCreator(const QString& in_cMimeType)
{
    auto& cCreators = creators();
    cCreators.erase(std::remove_if(cCreators.begin(), cCreators.end(),
                                   [&](const QPair<QString, ProjectCreator>& in_cEntry) { return in_cEntry.first == in_cMimeType; }),
                    cCreators.end());
}

bool ProjectManager::canOpenProjectForMimeType(const Utils::MimeType& in_cType)
{
    for (const auto& cEntry : qAsConst(creators())) {
        if (in_cType.matchesName(cEntry.first))
            return true;
    }
    return false;
}

Project* ProjectManager::openProject(const Utils::MimeType& in_cType, const Utils::FileName& in_cFileName)
{
    for (const auto& cEntry : qAsConst(creators())) {
        if (in_cType.matchesName(cEntry.first))
            return cEntry.second(in_cFileName);
    }
    return nullptr;
}

QStringList ProjectManager::projectFilePatterns()
{
    QStringList cPatterns;
    for (const auto& cEntry : qAsConst(creators()))
        cPatterns.append(Utils::mimeTypeForName(cEntry.first).globPatterns());
    return cPatterns;
}

} // namespace ProjectExplorer
