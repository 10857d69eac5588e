#pragma once

#include "vrn/projects/ProjectFile.h"

#include "projectexplorer/Project.h"

#include <QFuture>
#include <QHash>
#include <QModelIndex>
#include <QPair>
#include <QStringList>

#include <string>
#include <utility>

namespace Core {
class Command;
class Id;
} // namespace Core

namespace ProjectExplorer {
class BuildConfiguration;
class DeployConfiguration;
class FolderNode;
class Kit;
class Node;
class Target;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Helper {
class DelayEvent;
}
namespace Vrn {
namespace Projects {

// The host project of one ".x2p" project file: loads the file under the process-wide load lock, keeps one
// target per configured kit, and shows the file list as a node tree.
class Project : public ProjectExplorer::Project
{
    Q_OBJECT

public:
    explicit Project(const Utils::FileName& in_cFile);
    ~Project() override;

    ProjectFile* projectFile() const { return m_pProjectFile; }
    bool isLoading() const;
    bool hasNetworkFiles() const { return m_bHasNetworkFiles; }
    void finaliseLoad(bool in_bKeepFiles);
    void setWorkspaceName(const QString& in_cName);
    QString workspaceName() const;
    QString loadMessages(int in_nCategory) const;
    void setProjectFilePath(const QString& in_cPath, bool in_bReset);
    bool setDocumentsRegistered(bool in_bRegister);
    void notifyDeviceListChanged() { emit deviceListChanged(); }
    void notifyDeviceURIchanged() { emit deviceURIchanged(); }
    void notifyFileListChanged();
    static void refreshAllDependencies();
    // The kit of the workspace's "sdk" alias is installed in another folder now (registered again from a copy):
    // the alias, the projects in the kit and the symbol files of the old folder take the new folder. A project
    // in the kit with unsaved edits stays open where it is until it is saved; General Messages says so.
    static void followKitFolder();
    // The kit of the workspace's "sdk" alias was installed in in_cOld when the session was last saved and is
    // installed in in_cNew now: the open editors, breakpoints and symbol files follow as for a move while the
    // IDE runs, and General Messages says so, naming the kit's files whose edits stay in the old folder.
    static void followKitMovedBefore(const QString& in_cOld, const QString& in_cNew);
    // A file below a folder a kit left, as found by the load under way, as the same file in the kit's folder of
    // now when that holds it; empty otherwise.
    static QString movedKitFile(const QString& in_cFile);
    // The editors of a loaded session (its saved data) on files of folders kits left are on the kits' files of
    // now, each file once.
    static void restoreMovedEditors(const QVariantMap& in_cSession);
    // The folders kits left, as found by the load under way, each with the kit's folder of now.
    static QList<std::pair<QString, QString>> kitMoves();
    // The load that found the moves has ended: a move is followed once, so that later loads leave alone what
    // the user opened or set on a kit's old folder since.
    static void forgetKitMoves();
    // Where a save of the project file goes instead of its file: the same file in the kit's new folder while
    // the project is kept at a moved kit's old folder for its edits; empty otherwise.
    QString kitMoveSavePath() const;
    // The project file was saved: one kept at a moved kit's old folder for its edits, saved into the kit's new
    // folder, is read from there.
    void onProjectFileSaved();
    // The symbol files of a kit's old folder that the last build, the projects' stores and the debugger list
    // become those of its new folder; a running session's list follows once the session ends.
    static void moveKitSymbolFiles(const QString& in_cOld, const QString& in_cNew);
    // The settings map without the targets and the active target.
    static QVariantMap stripTargets(const QVariantMap& in_cMap);
    static QString sessionKey(const char* in_pName);

    QVariantMap toMap() const override;
    bool needsConfiguration() const override;
    bool isModified() const override;
    QList<Utils::FileName> addedFiles() const override;

    // Targets and configurations.
    void connectTargetSignals();
    std::string activeKitName() const;
    static QString targetName(ProjectExplorer::Target* in_pTarget);
    QString deployProject(ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    std::uint8_t configurationFlags(ProjectExplorer::BuildConfiguration* in_pConfiguration) const;
    void setConfigurationFlags(ProjectExplorer::BuildConfiguration* in_pConfiguration, std::uint8_t in_nBits);
    void setDeployProject(ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName);
    bool isTargetAll() const;
    bool setTargetAll(ProjectExplorer::BuildConfiguration* in_pConfiguration, bool in_bOn);
    bool copyConfiguration(const QString& in_cFrom, const QString& in_cTo);
    // The configuration's property; null when the key or the property does not exist.
    ProjectFile::Property* configurationProperty(const QString& in_cKey, const QString& in_cName);
    // A copy of the configuration's properties, in the file's order; empty for an unknown key.
    ProjectFile::Properties configurationProperties(const QString& in_cKey) const;
    bool setConfigurationProperty(const QString& in_cKey, const QString& in_cName,
                                  const ProjectFile::Property& in_cProperty);
    void removeConfigurationProperty(const QString& in_cKey, const QString& in_cName);
    bool renameConfiguration(const QString& in_cFrom, const QString& in_cTo);
    void createDeployConfigurations(ProjectExplorer::Target* in_pTarget);
    void setupDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration);

    // The file node tree.
    bool addFile(const QString& in_cPath, bool in_bRefresh, bool in_bForce);
    void refreshFileNodes(const QStringList& in_cPaths);
    bool removeFiles(const QStringList& in_cPaths, QStringList* out_pNotRemoved);
    bool renameFile(const QString& in_cFrom, const QString& in_cTo);
    void clearFileNodes();
    ProjectExplorer::Node* findNode(const QString& in_cPath, ProjectExplorer::FolderNode* in_pFolder = nullptr) const;
    static QList<ProjectExplorer::Node*> allNodes(ProjectExplorer::FolderNode* in_pParent);
    bool updateNetworkFlags(ProjectExplorer::FolderNode* in_pFolder);
    bool setFolderIcon(ProjectExplorer::FolderNode* in_pFolder);
    void rebuildFileNodes();
    bool buildFileNodes();
    static QString commonFolder(const QStringList& in_cPaths);
    const QString& rootFolder() const { return m_cRootFolder; }
    const QStringList& treeFiles() const { return m_cTreeFiles; }

    // Reads the project file under the load lock; false when the lock is busy or the read failed.
    bool loadProject();

    // The commands of the project tree, shared by every open project.
    using MenuPlacement = QPair<const char*, const char*>;
    static Core::Command* registerTreeAction(QObject* in_pParent, const char* in_pContext, const Core::Id& in_cId,
                                             const QString& in_cText, const QList<MenuPlacement>& in_cMenus);
    static void addTreeSeparators();
    // The project of the node's container; without a node the start-up project. Null for other projects.
    static Project* projectOfNode(ProjectExplorer::Node* in_pNode);

    // Device URIs of deploy targets.
    std::string findDeviceURI(const QString& in_cName);
    std::string deviceURI(ProjectExplorer::Target* in_pTarget, bool in_bFind);
    bool setDeviceURI(const QString& in_cName, const std::string& in_cUri, bool in_bForce, bool in_bNotify);
    // The device stored for the target name under another session (see Settings::otherSessionValue).
    std::string otherSessionDeviceURI(const QString& in_cName, QString& out_cSession);

signals:
    void deviceListChanged();
    void deviceURIchanged();
    void refreshDependencies();

public slots:
    void onActiveTargetChanged(ProjectExplorer::Target* in_pTarget);
    void onBuildFileNodeTree();
    void onBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void onCreateTargets(QString in_cDefaultKit, QString in_cDefaultConfiguration);
    void onCurrentProjectChanged(ProjectExplorer::Project* in_pProject);
    void onProjectActivated(QModelIndex in_cMainIndex);
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onKitRemoved(ProjectExplorer::Kit* in_pKit);
    void onKitAdded(ProjectExplorer::Kit* in_pKit);
    void onTargetAdded(ProjectExplorer::Target* in_pTarget);

    void onSaveProjectAction();
    void onRenameProjectAction();
    void onShowInExplorerAction();
    void onSnapshotAllAction();
    void onRevertAllAction();
    void onPathsAction();
    void onParseProjectAction();

    void onDeployConfigurationAdded(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void onDeployConfigurationRemoved(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void onDeployConfigurationChanged(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void onDeployNameChanged();

protected:
    RestoreResult fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage) override;
    bool wantsDefaultDeployConfigurations() const override;

private:
    void onDelayEventBuildFileNodeTree(const Helper::DelayEvent& in_cEvent);
    void onDelayEventLoadProject(const Helper::DelayEvent& in_cEvent);
    void onDelayEventSetDefaultConfiguration(const Helper::DelayEvent& in_cEvent);
    void onDelayEventUpdateCodeModel(const Helper::DelayEvent& in_cEvent);
    void onDelayEventUpdatePlugins(const Helper::DelayEvent& in_cEvent);
    void showMissingProject();
    // The device stored for the target name in the project's own store; fills the project file's empty ones.
    std::string storedDeviceURI(const QString& in_cName);
    // The project's file is the one given now (moved or chosen by the user).
    void followProjectFile(const QString& in_cPath);
    // The session keys dependencies by the project's file: those of and on this project are taken off while
    // the file changes and put back after.
    struct HeldDependencies
    {
        QList<ProjectExplorer::Project*> dependants;
        QList<ProjectExplorer::Project*> dependencies;
    };
    HeldDependencies takeDependencies();
    void restoreDependencies(const HeldDependencies& in_cHeld);
    static void warnPlain(const QString& in_cTitle, const QString& in_cText);

    bool isStartupProject() const;
    void restartCodeModelDelay();
    void removeKitTarget(ProjectExplorer::Kit* in_pKit);
    void createKitTarget(ProjectExplorer::Kit* in_pKit, const QString& in_cDefaultKit, QString& io_cDefaultName);
    void connectTargets();
    void connectTarget(ProjectExplorer::Target* in_pTarget);
    void activateConfiguration(ProjectExplorer::Target* in_pTarget, const QString& in_cName);
    void updateRootFolder();
    static void report(const QString& in_cText);
    void registerTreeActions();
    bool ownsCurrentNode(bool in_bStartupWithoutNode) const;
    void syncDeployTargets(ProjectExplorer::Target* in_pTarget);
    void renameDeployConfigurations(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void renameDeployTarget(const QString& in_cOld, const QString& in_cNew);
    void mirrorDeployConfiguration(ProjectExplorer::Target* in_pTarget, const QString& in_cName,
                                   const QString& in_cPrevious, bool in_bActivate);

    QStringList m_cTreeFiles;
    ProjectFile* m_pProjectFile = nullptr;
    // The kit's folders (old, new) while the project waits at the old one for its edits to be saved.
    std::pair<QString, QString> m_cKitMove;
    QString m_cRootFolder;
    QString m_cFileName;
    QString m_cWorkspaceName;
    Helper::DelayEvent* m_pTreeDelay;
    Helper::DelayEvent* m_pLoadDelay;
    Helper::DelayEvent* m_pDefaultConfigurationDelay;
    Helper::DelayEvent* m_pCodeModelDelay;
    Helper::DelayEvent* m_pPluginsDelay;
    bool m_bBuildingNodes = false;
    bool m_bRootKnown = false;
    bool m_bCodeModelPending = false;
    bool m_bLoaded = false;
    bool m_bHasNetworkFiles = false;
    bool m_bCreatingTargets = false;
    // Set while a kit that came or went adds or removes a target.
    bool m_bFollowingKits = false;
    // Kept so that dropping them during a load does not search every project's connections.
    QMetaObject::Connection m_cActiveTargetConnection;
    QMetaObject::Connection m_cTreeConnection;
    bool m_bCreatingDeploy = false;
    QHash<ProjectExplorer::DeployConfiguration*, QString> m_cDeployNames;
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
