#pragma once

#include "vrn/projects/AliasTable.h"
#include "vrn/projects/OrderedTable.h"

#include "coreplugin/IDocument.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QFileSystemWatcher;

namespace ProjectExplorer {
class BuildConfiguration;
class Project;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {
class ToolChain;
namespace Projects {

// Option bits of a configuration.
enum ConfigurationOption : std::uint8_t {
    OptionBuild = 1,
    OptionClean = 2,
    OptionDeploy = 4,
    OptionRun = 8,
    OptionFinalBuild = 16,
    OptionFinalDeploy = 32,
    OptionTargetAll = 64,
};

// Bits of an options text: each word is looked for as a part of the whole text, case-sensitively.
std::uint8_t parseConfigurationOptions(const QString& in_cText);

// The model of one project file: configurations per kit and name with options and typed properties, deploy
// targets with their devices, aliases, file lists, and the modified mark.
class ProjectFile : public Core::IDocument
{
    Q_OBJECT

public:
    struct Property
    {
        std::string description;
        std::string value;
        std::string defaultValue;
        std::string alias;
        std::string kitProperty;
        std::vector<std::string> options;
        // 1 read-only, 2 read-write, 0 unknown.
        int permission = 2;
        // 0 none, 1 folder, 2 file, 3 value, 4 text.
        int type = 0;
        // 2 a user property, 4 from a property file, 8 added from the kit after a load.
        std::uint8_t state = 0;

        bool operator==(const Property& in_cOther) const;
    };
    using Properties = OrderedTable<Property>;

    struct Configuration
    {
        std::string devkitGroup;
        std::string devkitConfiguration;
        QString target;
        QString deployProject;
        bool kitValid = false;
        std::uint8_t options = 0;
        Properties properties;

        bool operator==(const Configuration& in_cOther) const;
    };
    using Configurations = OrderedTable<Configuration>;

    ProjectFile(ProjectExplorer::Project* in_pParent, const QString& in_cPath);
    ~ProjectFile() override;

    // The project file model of a project (its child), or null.
    static ProjectFile* ofProject(const ProjectExplorer::Project* in_pProject);

    bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false) override;
    void setFilePath(const Utils::FileName& in_cPath) override;
    bool isModified() const override { return m_bModified; }
    bool isSaveAsAllowed() const override { return false; }
    bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType) override;

    void setOpenedPath(const QString& in_cPath) { m_cOpenedPath = in_cPath; }
    const QString& openedPath() const { return m_cOpenedPath; }
    const QString& directory() const { return m_cDirectory; }

    QString configurationKey(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    QString baseConfiguration(const QString& in_cKey) const;
    QStringList configurationNames(const std::string& in_cKitIdentity) const;
    QString deployProject(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    QString configurationTarget(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    std::uint8_t configurationFlags(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    bool isTargetAll() const;
    Property* configurationProperty(const QString& in_cKey, const QString& in_cName);
    const QString& defaultConfiguration() const { return m_cDefaultConfiguration; }
    const QString& defaultKit() const { return m_cDefaultKit; }
    std::string deviceURI(const QString& in_cTargetName) const;
    QStringList targetNames() const { return m_cTargets.keys(); }
    int treeType() const { return m_nTreeType; }
    QString resolveAliases(const QString& in_cPath);
    QString aliasPath(const QString& in_cPath);

    const Configurations& configurations() const { return m_cConfigurations; }
    const Properties& propertyDefinitions() const { return m_cPropertyDefinitions; }
    AliasTable& aliases() { return m_cAliases; }
    const QStringList& paths() const { return m_cPaths; }
    const QStringList& files() const { return m_cFiles; }
    const QStringList& ignoredFiles() const { return m_cIgnoredFiles; }
    bool hasNetworkFiles() const { return m_bNetworkFiles; }

    void setDefaultConfiguration(const QString& in_cName);
    void setDefaultKit(const QString& in_cKit) { m_cDefaultKit = in_cKit; }
    void setDeployProject(const ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName);
    void setConfigurationTarget(const ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName);
    void setConfigurationFlags(const ProjectExplorer::BuildConfiguration* in_pConfiguration, std::uint8_t in_nBits);
    bool setTargetAll(const ProjectExplorer::BuildConfiguration* in_pConfiguration, bool in_bOn);
    bool removeConfiguration(const QString& in_cKey);
    bool renameConfiguration(const QString& in_cOldKey, const QString& in_cNewKey);
    bool removeConfigurationProperty(const QString& in_cKey, const QString& in_cName);
    bool addTarget(const QString& in_cName, const QString& in_cCopyFrom);
    bool removeTarget(const QString& in_cName);
    bool renameTarget(const QString& in_cOldName, const QString& in_cNewName);
    void setPathsText(const QString& in_cText);
    bool addFile(const QString& in_cPath, bool in_bForce, QStringList& out_cAdded);

    bool setDeviceURI(const QString& in_cName, const std::string& in_cUri);
    int setPaths(const QString& in_cText);
    void setTreeType(int in_nType) { m_nTreeType = in_nType; }
    void setKeepConfigurations(bool in_bKeep) { m_bKeepConfigurations = in_bKeep; }
    void setSdkAlias(const std::string& in_cKitIdentity);

    void setModified(bool in_bModified);

    static std::string kitValue(const std::string& in_cKitIdentity, const std::string& in_cUri);
    static std::vector<std::string> propertyOptions(const std::string& in_cKitIdentity, const std::string& in_cUri);
    static void readPropertyDefinition(const std::string& in_cKitIdentity, const std::string& in_cUri,
                                       Property& io_cProperty);
    static bool ensureProperty(Properties& io_cProperties, const QString& in_cName, const std::string& in_cKitIdentity,
                               const std::string& in_cUri);
    bool addConfiguration(const ToolChain* in_pToolChain, const QString& in_cBaseName, const QString& in_cKey);
    bool copyConfiguration(const QString& in_cFromKey, const QString& in_cToKey, bool in_bOverwrite,
                           bool in_bValuesOnly);
    bool addNewKitProperties();
    QString mappedProperty(const QString& in_cKey, const std::string& in_cRole, bool in_bWithValue) const;
    QString activeMappedProperty(const std::string& in_cRole, bool in_bWithValue) const;
    bool setConfigurationProperty(const QString& in_cKey, const QString& in_cName, const Property& in_cProperty);

signals:
    void buildFileNodeTree();
    void createTargets(QString in_cDefaultKit, QString in_cDefaultConfiguration);
    void projectFileChanged(Morvanth::Vrn::Projects::ProjectFile* in_pProjectFile);

protected:
    // The record of a build configuration, or null when its key is empty.
    Configuration* record(const ProjectExplorer::BuildConfiguration* in_pConfiguration);
    const Configuration* record(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;

    Configurations m_cConfigurations;
    Configurations m_cSavedConfigurations;
    Properties m_cPropertyDefinitions;
    OrderedTable<std::string> m_cTargets;
    AliasTable m_cAliases;
    QStringList m_cPaths;
    QStringList m_cIncludeDirectories;
    QStringList m_cFilePatterns;
    QStringList m_cRecursivePatterns;
    QStringList m_cFiles;
    QStringList m_cHiddenFiles;
    QStringList m_cIgnoredFiles;
    QString m_cOpenedPath;
    QStringList m_cWatchedFiles;
    QString m_cDirectory;
    QString m_cDisplayName;
    QString m_cDefaultConfiguration;
    QString m_cDefaultKit;
    QStringList m_cMessages;
    QFileSystemWatcher* m_pWatcher;
    int m_nTreeType = 0;
    std::string m_cUnsettledGroup;
    bool m_bModified = false;
    bool m_bKeepConfigurations = false;
    bool m_bLoading = false;
    bool m_bNetworkFiles = false;
    bool m_bSdkProject = false;
    bool m_bKitChosen = false;
    bool m_bSaveKitChoice = false;
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
