#pragma once

#include "projectexplorer/OpenProjectResult.h"
#include "projectexplorer/ProjectExplorerSettings.h"

#include "coreplugin/Id.h"
#include "extensionsystem/IPlugin.h"

#include <QPair>
#include <QPointer>
#include <QStringList>

class QMenu;

namespace Core {
class IMode;
}

namespace ProjectExplorer {

class BuildManager;
class DeviceManager;
class DeviceSettingsPage;
class KitManager;
class Project;
class ProjectTree;
class RunControl;
class ProjectTreeWidgetFactory;
class SessionManager;
class TaskHub;
class TaskWindow;
class ToolChainManager;

// The host module of projects: it keeps the session, kits, tool chains, devices, project tree and tasks,
// opens projects through the creators of their MIME type, and offers File > Open File or Project...,
// Recent Projects and Close All Projects, the Projects mode and the "Projects" side view. At start it
// restores the tool chains, the kits and then the last session.
class ProjectExplorerPlugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "ProjectExplorer.json")

public:
    ProjectExplorerPlugin();
    ~ProjectExplorerPlugin() override;

    static ProjectExplorerPlugin* instance();

    bool initialize(const QStringList& in_cArguments, QString* out_pErrorString) override;
    void extensionsInitialized() override;
    ShutdownFlag aboutToShutdown() override;

    static OpenProjectResult openProject(const QString& in_cFileName);
    static OpenProjectResult openProjects(const QStringList& in_cFileNames);
    static void showOpenProjectError(const OpenProjectResult& in_cResult);
    // File and display name, most recent first.
    static QList<QPair<QString, QString>> recentProjects();
    // Builds and deploys the project first (without deploying when skipDeploy; with the projects it depends
    // on unless skipDependencies), then runs its active run configuration in the mode. A failed or cancelled
    // queue runs nothing, nor does a build the user cancelled at the question about unsaved files.
    static void runProject(Project* in_pProject, Core::Id in_cRunMode, bool in_bSkipDeploy, bool in_bSkipDependencies);
    // Before a build of the lists for the project (with the projects it depends on; every project when null): the
    // modified files of what is built (the projects' files, the files in their folders) are saved, without asking
    // when the settings say so; else the user chooses Save All, "<Action> Anyway" (the files as saved are built) or
    // Cancel. False when nothing is to be built: cancelled, or a file that could not be saved.
    static bool saveModifiedFiles(Project* in_pProject, bool in_bDependencies, const QList<Core::Id>& in_cStepLists);
    // The last run started that has not ended; null when none.
    static RunControl* currentRunControl();
    // File > Open File or Project...: asks for files and opens them, projects as projects.
    static void openOpenProjectDialog();
    // The project explorer's settings, kept in the host's settings; a change emits settingsChanged.
    static ProjectExplorerSettings projectExplorerSettings();
    static void setProjectExplorerSettings(const ProjectExplorerSettings& in_cSettings);

signals:
    void aboutToCloseAllProjects();
    void fileListChanged();
    void settingsChanged();
    // What the run actions depend on may have changed: the start-up project, a build or a run.
    void updateRunActions();
    void recentProjectsChanged();
    // A run control made by runProject, about to start.
    void runControlStarted(ProjectExplorer::RunControl* in_pRunControl);

private:
    void createActions();
    static void createContextMenus();
    void restoreKitsAndSession();
    void onOpenFileOrProject();
    void onCloseAllProjects();
    void updateRecentProjectsMenu();
    // (file, display name) pairs in the order opened: the last becomes the most recent.
    void addToRecentProjects(const QList<QPair<QString, QString>>& in_cOpened);
    void startRun(Project* in_pProject, Core::Id in_cRunMode);

    SessionManager* m_pSession = nullptr;
    ProjectTree* m_pProjectTree = nullptr;
    ToolChainManager* m_pToolChains = nullptr;
    KitManager* m_pKits = nullptr;
    DeviceManager* m_pDevices = nullptr;
    DeviceSettingsPage* m_pDeviceSettings = nullptr;
    class ProjectExplorerSettingsPage* m_pSettingsPage = nullptr;
    TaskHub* m_pTaskHub = nullptr;
    BuildManager* m_pBuildManager = nullptr;
    TaskWindow* m_pTaskWindow = nullptr;
    ProjectTreeWidgetFactory* m_pTreeFactory = nullptr;
    class ProjectFileWizardExtension* m_pFileWizardExtension = nullptr;
    Core::IMode* m_pProjectsMode = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    bool m_bRestored = false;
    QPointer<RunControl> m_pRunControl;
};

} // namespace ProjectExplorer
