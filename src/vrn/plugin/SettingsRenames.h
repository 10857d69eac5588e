#pragma once

#include "common/UserSettings.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace ProjectExplorer {
class BuildConfiguration;
class Project;
class Target;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

// Moves the values of Settings to the new name when a build configuration or a session is renamed, and copies
// them when a session is cloned, in the stores of the projects concerned. Values already stored under the new name are kept and used from then on:
// the renamed ones then stay under the old name, and General Messages says so.
class SettingsRenames : public QObject
{
    Q_OBJECT

public:
    // Follows the session's projects, those open already included.
    explicit SettingsRenames(QObject* in_pParent = nullptr);

private slots:
    void onProjectAdded(ProjectExplorer::Project* in_pProject);
    void onSessionRenamed(const QString& in_cOldName, const QString& in_cNewName);
    void onSessionCloned(const QString& in_cOriginal, const QString& in_cClone);

private:
    using Rename = std::function<std::string(const std::string&)>;

    void watchTarget(ProjectExplorer::Target* in_pTarget);
    void watchConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onConfigurationRenamed(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    // Another configuration of the project shares the scope of the name.
    static bool scopeShared(const ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName,
                            const std::string& in_cKitGroup);
    // A copy keeps the values under the old name too; for a clone the messages say so.
    enum class Kind { Rename, SharedRename, Clone };
    static void renameIn(const QString& in_cProjectFile, const Rename& in_cRename, Kind in_nKind,
                         const QString& in_cWhat, const QString& in_cOldName, const QString& in_cNewName);
    static void renameSession(const QString& in_cOldName, const QString& in_cNewName, Kind in_nKind);
    static void reportClone(bool in_bDone, bool in_bKept, const Common::File::UserSettings& in_cStore,
                            const QString& in_cOriginal, const QString& in_cClone, const QString& in_cPath);

    // The display name each watched configuration had last.
    QHash<const ProjectExplorer::BuildConfiguration*, QString> m_cNames;
};

} // namespace Vrn
} // namespace Morvanth
