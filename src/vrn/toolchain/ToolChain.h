#pragma once

#include "config/Configurations.h"

#include "projectexplorer/ToolChain.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ProjectExplorer {
class Kit;
class Project;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

class ToolChainConfigWidget;

// The host's tool chain for one installed kit: a copy of the kit's record, the door from projects and
// builds to the kit.
class ToolChain : public ProjectExplorer::ToolChain
{
public:
    static const char* const kTypeId;
    // The beginning of the ids of saved tool chains that the factory restores, before a colon.
    static const char* const kFactoryId;

    // Kinds of kit commands of commandArguments.
    enum CommandKind { CommandBuild = 0, CommandClean = 1, CommandDeploy = 2 };

    ToolChain();
    ToolChain(const QString& in_cDisplayName, const Config::Configurations::Kit& in_cKit, Detection in_nDetection);

    QString typeDisplayName() const override;
    bool isValid() const override;
    int warningFlags(const QStringList& in_cFlags) const override;
    Utils::FileName compilerCommand() const override;
    // A new build output parser, owned by the caller.
    ProjectExplorer::IOutputParser* outputParser() const override;
    QVariantMap toMap() const override;
    // Reads the kit at the stored folder; false unless it is still the stored kit.
    bool fromMap(const QVariantMap& in_cMap) override;
    // Takes the record of a tool chain made now for the same kit when the kit has moved to another folder; false
    // when it is another kit's or in the same folder.
    bool followKit(const ToolChain& in_cNow);
    // The tool chain's page; the caller owns it.
    ToolChainConfigWidget* createConfigurationWidget();

    QString kitUri() const;
    QString kitName() const;
    QString kitBuild() const;
    QString kitDescription() const;
    std::string devkitGroup() const;
    QString devkitPath(bool in_bKeepSeparators) const;
    std::uint32_t devkitRevision() const;

    using Entries = std::vector<std::pair<std::string, std::string>>;

    // The installed kit's value of a "kit://commands/" or "kit://configurations/" URI; empty otherwise.
    std::string kitValue(const std::string& in_cUri) const;
    // The program of the kit command named by the environment's MAKE_TYPE, absolute against the kit folder;
    // "missing-command" when the kit has none.
    QString makeCommand(const QProcessEnvironment& in_cEnvironment) const;
    // The kit command's option arguments, each its own element, from its templates, the named parameters and
    // the configuration's properties; replaces the environment by the command's. Empty when the kit is not
    // installed (the environment is then left alone) or defines no options.
    QStringList commandArgumentList(CommandKind in_nKind, ProjectExplorer::Project* in_pProject,
                                    const std::string& in_cWorkspace, const std::string& in_cProjectFile,
                                    const std::string& in_cConfiguration, const std::string& in_cTarget,
                                    QProcessEnvironment* io_pEnvironment, const std::string& in_cDevice,
                                    const std::string& in_cDeployList, bool in_bAllSteps) const;
    // The same joined by blanks, for display; "critical-error" when the kit is not installed.
    QString commandArguments(CommandKind in_nKind, ProjectExplorer::Project* in_pProject,
                             const std::string& in_cWorkspace, const std::string& in_cProjectFile,
                             const std::string& in_cConfiguration, const std::string& in_cTarget,
                             QProcessEnvironment* io_pEnvironment, const std::string& in_cDevice,
                             const std::string& in_cDeployList, bool in_bAllSteps) const;
    // (name, value) of every property of the project's configuration of this kit and the name.
    bool configurationProperties(ProjectExplorer::Project* in_pProject, const QString& in_cConfiguration,
                                 Entries& out_cProperties) const;
    // The configuration names the project file gives for this kit, else the kit's own configurations.
    QStringList configurationNames(ProjectExplorer::Project* in_pProject) const;
    // The kit's devices in the kit model's list; with refresh the devices are enumerated first (blocks).
    bool findDevices(bool in_bRefresh, std::string& out_cFirstUri, int& out_nCount) const;
    // As findDevices, enumerating only when the list holds none of the kit's devices.
    bool discoverDevice(std::string& out_cFirstUri, int& out_nCount) const;
    // The kit's entries under "kit://configurations/<name>/"; without any, those of the configuration
    // folder that begins the name, whose name then replaces it. False when none or the kit is not installed.
    bool findConfigurations(std::string& io_cName, Entries& out_cEntries) const;

    // The plug-in's tool chain of a kit (its "C" tool chain when of this class), or null.
    static ToolChain* ofKit(const ProjectExplorer::Kit* in_pKit);

protected:
    struct KitRecord
    {
        char path[256];
        DK_INFO info;
    };
    const KitRecord& kitRecord() const { return m_cKit; }
    void setKitRecord(const Config::Configurations::Kit& in_cKit);
    void setKitRecord(const char* in_pPath, const DK_INFO& in_cInfo);

private:
    KitRecord m_cKit;
    // The kit's identity as text, made when the record is set.
    QString m_cKitUri;
};

} // namespace Vrn
} // namespace Morvanth
