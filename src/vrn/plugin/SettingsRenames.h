#pragma once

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

// Moves the values of Settings to the new name when a build configuration or a session is renamed, in the
// stores of the projects concerned. Values already stored under the new name are kept and used from then on:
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

private:
    using Rename = std::function<std::string(const std::string&)>;

    void watchTarget(ProjectExplorer::Target* in_pTarget);
    void watchConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onConfigurationRenamed(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    // Another configuration of the project shares the scope of the name.
    static bool scopeShared(const ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName,
                            const std::string& in_cKitGroup);
    static void renameIn(const QString& in_cProjectFile, const Rename& in_cRename, bool in_bCopy,
                         const QString& in_cWhat, const QString& in_cOldName, const QString& in_cNewName);

    // The display name each watched configuration had last.
    QHash<const ProjectExplorer::BuildConfiguration*, QString> m_cNames;
};

} // namespace Vrn
} // namespace Morvanth
