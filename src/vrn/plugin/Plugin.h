#pragma once

#include "common/DelayEvent.h"
#include "vrn/plugin/KitReadAhead.h"
#include "vrn/plugin/PictureReadAhead.h"
#include "extensionsystem/IPlugin.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTimer>

class QEventLoop;

#include <cstdint>
#include <future>
#include <memory>

namespace Morvanth::Helper {
class Awards;
class IdCheck;
} // namespace Morvanth::Helper

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Welcome {
class WelcomeMode;
}

namespace Morvanth::Vrn::Projects::Wizards {
class ProjectWizardFactory;
}

namespace Core {
class IWizardFactory;
}

namespace ProjectExplorer {
class Kit;
class Project;
class ProjectPanelFactory;
class RunWorkerFactory;
class Target;
class ToolChain;
} // namespace ProjectExplorer

namespace Morvanth::Vrn::Plugin {

class PluginFactories;
class ProjectWizards;
class SettingsPage;
class Splash;

// The plug-in object that the IDE creates from this library and drives through its start-up and
// shut-down. There is one current instance per library. From the end of initialize until aboutToShutdown
// it follows the installed kits: the registry of installed kits is asked every pollMs whether kits were
// added or removed, and the installed kit folders are watched; either reloads the kit model (a burst of
// folder changes once, folderDelayMs after the last one). A damaged registry store is reported once in
// General Messages; the IDE then has no installed kits until the store is readable again.
// Each reload keeps the host's tool chains and kits in step with the installed kits: one plug-in tool chain
// and one host kit per usable installed kit. Host kits of other tool chains are never removed.
class Plugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "Zelk4.json")

public:
    static constexpr int pollMs = 2000;
    static constexpr int folderDelayMs = 2000;

    Plugin();
    // Releases the kit model and the kit sessions, also when initialize never ran.
    ~Plugin() override;

    // The current plug-in object; null before the first one is made and after the current one is deleted.
    static Plugin* instance();

    // Ignores its arguments and always succeeds.
    bool initialize(const QStringList& in_cArguments, QString* in_pErrorString) override;
    void extensionsInitialized() override;
    ShutdownFlag aboutToShutdown() override;

    // True from initialize until the kits loaded in the background are taken in.
    bool isLoadingKits() const;
    // The state of the change detection.
    bool isPollingKits() const;
    std::intptr_t kitWatch() const;
    QStringList watchedKitFolders() const;

    // One registered plug-in tool chain per usable installed kit (those of kits no longer installed are
    // deregistered), and a host kit for each tool chain that has none.
    void syncToolChainsAndKits();
    // One host kit per automatically detected plug-in tool chain whose kit is installed; the others go with
    // their tool chains.
    void updateQtCreatorKitList();
    // Watches the install folders of the registered kits, and no others.
    void updateWatcher();

    // A registered tool chain of the list that matches the given one (equal and of the same name), or null.
    static ProjectExplorer::ToolChain* findMatch(const QList<ProjectExplorer::ToolChain*>& in_cList,
                                                 const ProjectExplorer::ToolChain* in_pToolChain);
    // Of the current or the older plug-in tool chain type.
    static bool isPluginToolChain(const ProjectExplorer::ToolChain* in_pToolChain);

    // Rebuilds the project wizards of the kits' templates, unless a wizard runs.
    void updateProjectWizards();
    // The project wizards of the kit, in list order.
    QList<Projects::Wizards::ProjectWizardFactory*> projectWizards(const std::string& in_cKitId) const;

public slots:
    void onApplySettings();
    void onAwardsChanged();
    void onDelayEventDevkitWatcher(const Helper::DelayEvent& in_cEvent);
    void onDeviceListReplaced();
    void onDirectoryChanged();
    void onKitsLoaded();
    // Follows the active target of the start-up project; its kit list is brought up to date.
    void onStartupProjectChanged(ProjectExplorer::Project* in_pProject);
    void onTargetChanged(ProjectExplorer::Target* in_pTarget);
    void onTimerCheckWatch();
    // Shows the About dialog modally.
    void onTriggeredAbout();

private:
    void createIdentity();
    void showMessage(const QString& in_cMessage);
    void installCrashDumps(const QString& in_cFolder);
    void startKitReadAhead();
    void startKitLoad(const QString& in_cFolder, bool in_bReadAhead);
    void loadKits(const QString& in_cFolder);
    void onKitLoadEnded();
    void onKitModelLoaded();
    void waitForKitLoad();
    void followFoldersChangedDuringLoad();
    void registerHelp();
    void addRunWorkerFactory();
    void addOptionsPage();
    void startKitWatch();
    void startFolderWatch();
    void followStartupProject();
    void addAboutAction();
    void registerProjectPanels();
    void registerProjectPanel(ProjectExplorer::ProjectPanelFactory* in_pFactory);
    void destroyProjectPanels();
    void registerWizards();
    static QList<Core::IWizardFactory*> createProjectWizards();
    static QList<Core::IWizardFactory*> createFileWizards();
    void addWelcomeMode();
    // The home page's SDK list, once the kits are loaded.
    void updateWelcomeSdks();
    void reportRegistryStore();
    std::intptr_t& kitWatchHandle() const;
    static std::unique_ptr<ProjectExplorer::Kit> createKit(ProjectExplorer::ToolChain* in_pToolChain);
    static ProjectExplorer::ToolChain* kitToolChain(ProjectExplorer::ToolChain* in_pToolChain);
    static QString kitDisplayName(const ProjectExplorer::ToolChain* in_pToolChain);
    static void registerKit(std::unique_ptr<ProjectExplorer::Kit>&& in_pKit);

    PluginFactories* m_pFactories = nullptr;
    std::unique_ptr<ProjectWizards> m_pProjectWizards;
    Helper::IdCheck* m_pIdentity = nullptr;
    Helper::Awards* m_pAwards = nullptr;
    Debugger::DebugManager* m_pDebugManager = nullptr;
    Splash* m_pSplash = nullptr;
    SettingsPage* m_pOptionsPage = nullptr;
    Welcome::WelcomeMode* m_pWelcomeMode = nullptr;
    // Made and owned here; the host's registry only lists them.
    QList<ProjectExplorer::ProjectPanelFactory*> m_cPanelFactories;
    QTimer m_cTimerCheckWatch;
    mutable std::intptr_t m_nKitWatch = -1;
    mutable std::future<std::intptr_t> m_cKitWatchMade;
    bool m_bStoreDamageReported = false;
    // The kit model was loaded at start and no kit folder changed since: the host's first announcement of
    // its kits needs no second load. A registry change is still seen by the poll.
    bool m_bKitModelFresh = false;
    bool m_bLoadingKits = false;
    // The host announced its kits while the kit model was loading.
    bool m_bSyncAfterLoad = false;
    // The watched folders were set just before this sync of tool chains and kits.
    bool m_bWatcherFresh = false;
    // Runs while the host's announcement waits for the end of the kit load.
    QEventLoop* m_pKitLoadWait = nullptr;
    QDateTime m_cKitLoadStart;
    KitReadAhead m_cReadAhead;
    PictureReadAhead m_cPictureReadAhead;
    // The latest load started; the end of an earlier one is not reported.
    unsigned m_nKitLoad = 0;
    bool m_bKitLoadEnded = false;
    QFileSystemWatcher m_cDevkitWatcher;
    Helper::DelayEvent m_cDelayEventDevkitWatcher;
};

} // namespace Morvanth::Vrn::Plugin
