#pragma once

#include "vrn/projects/AliasTable.h"
#include "vrn/projects/OrderedTable.h"

#include "config/Configurations.h"
#include "coreplugin/IDocument.h"

#include <QFuture>
#include <QFutureInterface>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QFileSystemWatcher;

namespace ProjectExplorer {
class BuildConfiguration;
class BuildStepList;
class DeployConfiguration;
class Project;
class Target;
} // namespace ProjectExplorer

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Morvanth {
namespace XML {
class Document;
}
} // namespace Morvanth

namespace Morvanth {
namespace Vrn {
class ToolChain;
namespace Projects {

class FileLists;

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
        // Never chosen by the user: the value follows its property file's default.
        bool followsDefault = false;

        bool operator==(const Property& in_cOther) const;
    };
    using Properties = OrderedTable<Property>;

    struct Configuration
    {
        std::string devkitGroup;
        std::string devkitConfiguration;
        QString target;
        QString deployProject;
        // Whether the file had the element even though empty; a record of a file without it writes none.
        bool deployProjectElement = false;
        bool targetElement = false;
        // The group text as read when it was not settled ("@@@"); written back in place of the kit's group.
        std::string unsettledGroup;
        // The kit folder (absolute) and revision as read; written back while the kit is not installed.
        QString devkitPath;
        std::string devkitRevision;
        bool kitValid = false;
        std::uint8_t options = 0;
        Properties properties;

        bool operator==(const Configuration& in_cOther) const;
    };
    using Configurations = OrderedTable<Configuration>;
    // (stored path, written path) pairs of a file list.
    using WrittenPaths = QList<QPair<QString, QString>>;

    // While one lives, property definitions read from the kits are kept and reused: every project of a
    // workspace load reads the same ones. Scopes nest; the outermost owns the definitions.
    class DefinitionCache
    {
    public:
        DefinitionCache();
        ~DefinitionCache();
        DefinitionCache(const DefinitionCache&) = delete;
        DefinitionCache& operator=(const DefinitionCache&) = delete;
        // Forgets what was kept (the kits changed).
        static void clear();

    private:
        bool m_bOwner;
    };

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
    // The record of a build configuration, or null.
    const Configuration* configurationRecord(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
    {
        return record(in_pConfiguration);
    }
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
    // Starts a load's alias table from the workspace's; the opened path takes its "sdk" form. The "sdk"
    // location, empty when the workspace has none.
    static QString startAliases(AliasTable& io_cAliases, QString& io_cOpenedPath);
    // The companion property file of a project file: same folder, name up to its first '.', ".props".
    static QString companionPath(const QString& in_cPath);

    void setModified(bool in_bModified);

    // The file on disk.
    bool load();
    // Why the last load could not read the file (one plain sentence naming it); empty otherwise.
    QString loadProblem() const { return m_cLoadProblem; }
    // Writes to in_cPath, else to the file's own path.
    bool write(QString& io_cError, const QString& in_cPath = QString());
    bool isSdkProject() const;
    bool isLoading() const { return m_bLoading; }
    std::string activeKitIdentity() const;
    static bool savePromptSuppressed();
    static int normaliseSdkProject(const QString& in_cPath, const std::string& in_cKitIdentity,
                                   XML::Document& io_cDocument);
    static std::string sdkProjectText(const QString& in_cPath, const std::string& in_cKitIdentity);
    bool mergePropertyFile(const QString& in_cPath);
    void unmergePropertyFile(const QString& in_cPath);
    bool updateProperties(const QString& in_cPath, bool in_bReport);

    // Messages of the latest load: 0 errors, 1 warnings, 2 information.
    void addMessage(int in_nLevel, const QString& in_cText);
    QString message(int in_nLevel) const;

    // File lists.
    std::vector<std::string> patternFiles() const;
    QStringList allFiles() const;
    bool removeFile(const QString& in_cPath);
    QStringList filesToWrite() const;
    QStringList ignoredFilesToWrite() const;
    WrittenPaths pathsForWriting(const QStringList& in_cPaths, bool in_bConvert);
    const QStringList& filePatterns() const { return m_cFilePatterns; }
    const QStringList& recursivePatterns() const { return m_cRecursivePatterns; }
    const QStringList& hiddenFiles() const { return m_cHiddenFiles; }
    const QStringList& watchedFiles() const { return m_cWatchedFiles; }
    const QString& displayName() const { return m_cDisplayName; }

    // Project actions.
    bool rename(const QString& in_cNewBase);
    // Copies the file to its revert point ("<file>.original"), which is replaced in one step; false, with why
    // in out_pError, when the copy could not be made; false without a reason when the file is read-only or a
    // revert point it was not to replace is there.
    bool snapshot(bool in_bReplace, QString* out_pError = nullptr);
    bool revert();
    void discardChanges();
    void clear();
    void refreshEnvironment();

    // Step lists and option bits.
    void connectStepList(ProjectExplorer::BuildStepList* in_pList);
    void disconnectStepList(ProjectExplorer::BuildStepList* in_pList);
    void connectStepLists(ProjectExplorer::BuildConfiguration* in_pBuild, ProjectExplorer::DeployConfiguration* in_pDeploy);
    void disconnectStepLists(ProjectExplorer::BuildConfiguration* in_pBuild,
                             ProjectExplorer::DeployConfiguration* in_pDeploy);
    void syncStepBits(ProjectExplorer::BuildStepList* in_pSender);

    // Code-model inputs.
    QStringList includePaths(bool in_bWithKit);
    QString extractPaths(const QString& in_cText, const QString& in_cPattern, QStringList& out_cPaths);
    QByteArray definesText() const;
    QStringList preIncludeFiles() const;
    void addIncludeDirectories(const QStringList& in_cFolders);
    const QStringList& includeDirectories() const { return m_cIncludeDirectories; }
    QString pathsText(bool in_bExpanded);
    // Hands the inputs of the session's start-up project to the host's code model.
    void updateCodeModel();
    QFuture<void> codeModelUpdate() const { return m_cCodeModelFuture; }

public slots:
    void onAddedTarget(ProjectExplorer::Target* in_pTarget);
    void onAddedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onRemovedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onAddedDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void onRemovedDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void onStepInserted(int in_nPosition);
    void onStepMoved(int in_nFrom, int in_nTo);
    void onStepRemoved(int in_nPosition);
    void onRemovedTarget(ProjectExplorer::Target* in_pTarget);
    void onFileChanged(const QString& in_cFilename);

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
    QFileSystemWatcher* watcher();
    void readProjectElement(const tinyxml2::XMLElement* in_pProject, const FileLists& in_cLists, bool& io_bMigrated);
    void readTreeType(const tinyxml2::XMLElement* in_pElement);
    void applyFileLists(const FileLists& in_cLists);
    void readConfigurations(const tinyxml2::XMLElement* in_pElement, bool& io_bMigrated);
    bool readConfiguration(const tinyxml2::XMLElement* in_pElement, bool& io_bMigrated, QStringList& io_cMoved,
                           QStringList& io_cFolders);
    bool settleKit(std::string& io_cKit, std::string& io_cGroup,
                   std::string& out_cUnsettled, bool& io_bMigrated);
    void settleKitFolder(const QString& in_cName, const QString& in_cPath, const std::string& in_cKit,
                         bool& io_bMigrated, QStringList& io_cMoved, QStringList& io_cFolders);
    std::string deriveBase(const QString& in_cName, const std::string& in_cKit);
    void checkBase(const QString& in_cKey, const std::string& in_cKit, std::string& io_cBase, bool& io_bMigrated);
    bool readProperties(const QString& in_cKey, const tinyxml2::XMLElement* in_pParent, Properties& out_cProperties,
                        const std::string& in_cPrefix);
    void readTargets(const tinyxml2::XMLElement* in_pElement);
    // The file name of the project file as opened, for messages.
    QString openedFileName() const;
    // The companion ".props" file is merged unless listed; whether it exists is known when it is the file
    // looked for (in_cLooked) already.
    void mergeCompanion(bool in_bMerged, const QStringList& in_cAllFiles, const QString& in_cLooked, bool in_bFound);
    bool writeConfigurations(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pProject);
    void writeConfiguration(tinyxml2::XMLElement* in_pConfigurations, const QString& in_cKey,
                            const Configuration& in_cRecord, const ToolChain* in_pToolChain, bool in_bKitReferences,
                            bool in_bDefault);
    static void writeProperties(tinyxml2::XMLElement* in_pConfiguration, const Properties& in_cProperties);
    bool writeFileList(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pParent,
                       const WrittenPaths& in_cPaths, const char* in_pName, const char* in_pFlag,
                       const char* in_pValue);
    bool writeFileEntry(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pParent, const QString& in_cPath,
                        const char* in_pName, const char* in_pFlag, const char* in_pValue);
    bool writeTargets(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pProject);
    bool isCompanionPropertyFile(const QString& in_cPath) const;
    QString roleText(const std::string& in_cRole) const;
    ProjectExplorer::Project* project() const;
    void setDocumentsRegistered(bool in_bRegistered);
    void prepareAliases();
    void removeHostTargets();
    static bool isKitGone(const ProjectExplorer::Target* in_pTarget);
    void settleDefaultKit();
    const Config::Configurations::Kit* registerKitFolder(const QString& in_cFolder);
    static void applyKitSettings();
    void mergeDefinition(const QString& in_cKey, const QString& in_cName, const Property& in_cDefinition,
                         bool in_bOverride, const std::string& in_cRelative, const QString& in_cMapping);
    void restoreKitProperty(const QString& in_cKey, const QString& in_cName);
    std::string relativeToProject(const QString& in_cPath) const;

    // The key of a build configuration's record, whether the record exists or not; empty without the
    // plug-in's tool chain.
    QString recordKey(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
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
    QString m_cLoadProblem;
    // Configuration elements left unread by a cancelled kit choice, written back as they were.
    QList<QByteArray> m_cUnreadConfigurations;
    QFileSystemWatcher* m_pWatcher = nullptr;
    QFutureInterface<void> m_cCodeModelInterface;
    QFuture<void> m_cCodeModelFuture;
    int m_nTreeType = 0;
    // What the file itself said: its tree type (-1: no "type" attribute) and whether it had a "path"
    // attribute. The tree build's own choice of a type and an empty path are not written into a file
    // that did not have them.
    int m_nFileTreeType = -1;
    bool m_bFilePaths = false;
    bool m_bModified = false;
    bool m_bKeepConfigurations = false;
    bool m_bLoading = false;
    bool m_bNetworkFiles = false;
    bool m_bSdkProject = false;
    bool m_bKitChosen = false;
    bool m_bSaveKitChoice = false;
    QStringList m_cDeclinedKitFolders; // kit folders the user chose not to register during this load
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
