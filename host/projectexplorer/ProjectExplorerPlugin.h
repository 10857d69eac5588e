#pragma once

#include "projectexplorer/OpenProjectResult.h"

#include "extensionsystem/IPlugin.h"

#include <QPair>
#include <QStringList>

class QMenu;

namespace Core {
class IMode;
}

namespace ProjectExplorer {

class BuildManager;
class DeviceManager;
class KitManager;
class ProjectTree;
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
    // File > Open File or Project...: asks for files and opens them, projects as projects.
    static void openOpenProjectDialog();

signals:
    void aboutToCloseAllProjects();
    void fileListChanged();
    void settingsChanged();
    void recentProjectsChanged();

private:
    void createActions();
    static void createContextMenus();
    void restoreKitsAndSession();
    void onOpenFileOrProject();
    void onCloseAllProjects();
    void updateRecentProjectsMenu();
    // (file, display name) pairs in the order opened: the last becomes the most recent.
    void addToRecentProjects(const QList<QPair<QString, QString>>& in_cOpened);

    SessionManager* m_pSession = nullptr;
    ProjectTree* m_pProjectTree = nullptr;
    ToolChainManager* m_pToolChains = nullptr;
    KitManager* m_pKits = nullptr;
    DeviceManager* m_pDevices = nullptr;
    TaskHub* m_pTaskHub = nullptr;
    BuildManager* m_pBuildManager = nullptr;
    TaskWindow* m_pTaskWindow = nullptr;
    ProjectTreeWidgetFactory* m_pTreeFactory = nullptr;
    Core::IMode* m_pProjectsMode = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    bool m_bRestored = false;
};

} // namespace ProjectExplorer
