#pragma once

#include "common/DelayEvent.h"
#include "extensionsystem/IPlugin.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <cstdint>

namespace Morvanth::Helper {
class Awards;
class IdCheck;
} // namespace Morvanth::Helper

namespace Morvanth::Vrn::Plugin {

class SettingsPage;
class Splash;

// The plug-in object that the IDE creates from this library and drives through its start-up and
// shut-down. There is one current instance per library. From the end of initialize until aboutToShutdown
// it follows the installed kits: the registry of installed kits is asked every pollMs whether kits were
// added or removed, and the installed kit folders are watched; either reloads the kit model (a burst of
// folder changes once, folderDelayMs after the last one). A damaged registry store is reported once in
// General Messages; the IDE then has no installed kits until the store is readable again.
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

    // The state of the change detection.
    bool isPollingKits() const;
    std::intptr_t kitWatch() const;
    QStringList watchedKitFolders() const;

public slots:
    void onApplySettings();
    void onAwardsChanged();
    void onDelayEventDevkitWatcher(const Helper::DelayEvent& in_cEvent);
    void onDirectoryChanged();
    void onKitsLoaded();
    void onTimerCheckWatch();

private:
    void createIdentity();
    void showMessage(const QString& in_cMessage);
    void installCrashDumps(const QString& in_cFolder);
    void loadKits(const QString& in_cFolder);
    void registerHelp();
    void addOptionsPage();
    void startKitWatch();
    void startFolderWatch();
    void updateWatcher();
    void reportRegistryStore();

    Helper::IdCheck* m_pIdentity = nullptr;
    Helper::Awards* m_pAwards = nullptr;
    Splash* m_pSplash = nullptr;
    SettingsPage* m_pOptionsPage = nullptr;
    QTimer m_cTimerCheckWatch;
    std::intptr_t m_nKitWatch = -1;
    bool m_bStoreDamageReported = false;
    QFileSystemWatcher m_cDevkitWatcher;
    Helper::DelayEvent m_cDelayEventDevkitWatcher;
};

} // namespace Morvanth::Vrn::Plugin
