#include "vrn/plugin/Plugin.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/MessageManager.h"
#include "device/SessionManager.h"
#include "extensionsystem/PluginManager.h"
#include "platform/ConfigFolder.h"
#include "platform/Registry.h"
#include "projectexplorer/ProjectManager.h"
#include "vrn/plugin/Awards.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/SettingsPage.h"
#include "vrn/plugin/Splash.h"
#include "vrn/plugin/crash/CrashHandler.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/Project.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace Morvanth::Vrn::Plugin {

namespace {

const char g_pCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

Plugin* g_pInstance = nullptr;

Config::Configurations& kitModel()
{
    return *Config::Configurations::instance();
}

} // namespace

Plugin::Plugin()
    : m_cDelayEventDevkitWatcher(tr("Plugin::onDelayEventDevkitWatcher()"), folderDelayMs, this,
                                 &Plugin::onDelayEventDevkitWatcher)
{
    delete g_pInstance;
    g_pInstance = this;
}

Plugin::~Plugin()
{
    Config::Configurations::release();
    Device::SessionManager::destroyInstance();
    delete m_pAwards;
    delete m_pIdentity;
    delete m_pSplash;
    // Without aboutToShutdown the page would stay in the object pool after it is gone.
    ExtensionSystem::PluginManager::removeObject(m_pOptionsPage);
    delete m_pOptionsPage;
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

Plugin* Plugin::instance()
{
    return g_pInstance;
}

bool Plugin::initialize(const QStringList&, QString*)
{
    createIdentity();
    m_pAwards = new Helper::Awards(m_pIdentity->identityText());
    connect(m_pAwards, &Helper::Awards::awardsChanged, this, &Plugin::onAwardsChanged);
    m_pSplash = new Splash;
    showMessage(tr("Adding Tarnwick fonts"));
    Splash::addFonts();
    const QString cFolder = Platform::configFolder();
    showMessage(tr("Intializing breakpad handler"));
    installCrashDumps(cFolder);
    showMessage(tr("Loading SDKs"));
    loadKits(cFolder);
    showMessage(tr("Adding Help"));
    registerHelp();
    showMessage(tr("Adding Plugins"));
    addOptionsPage();
    ProjectExplorer::ProjectManager::registerProjectType<Projects::Project>(QLatin1String(Constants::PROJECT_MIME_TYPE));
    startKitWatch();
    startFolderWatch();
    return true;
}

void Plugin::extensionsInitialized()
{
    showMessage(tr("Initialized.  Now starting IDE"));
    QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + tr("/projects"));
}

ExtensionSystem::IPlugin::ShutdownFlag Plugin::aboutToShutdown()
{
    m_cTimerCheckWatch.stop();
    dk_unwatch_kits(m_nKitWatch);
    m_nKitWatch = -1;
    const QStringList cFolders = m_cDevkitWatcher.directories();
    if (!cFolders.isEmpty())
        m_cDevkitWatcher.removePaths(cFolders);
    ExtensionSystem::PluginManager::removeObject(m_pOptionsPage);
    return SynchronousShutdown;
}

bool Plugin::isPollingKits() const
{
    return m_cTimerCheckWatch.isActive();
}

std::intptr_t Plugin::kitWatch() const
{
    return m_nKitWatch;
}

QStringList Plugin::watchedKitFolders() const
{
    return m_cDevkitWatcher.directories();
}

void Plugin::onApplySettings()
{
    ZELK_TRACE("Plugin::onApplySettings()");
    kitModel().refresh();
    updateWatcher();
}

void Plugin::onAwardsChanged()
{
    if (m_pSplash)
        m_pSplash->QWidget::repaint();
}

void Plugin::onDelayEventDevkitWatcher(const Helper::DelayEvent&)
{
    ZELK_TRACE("Plugin::onDelayEventDevkitWatcher()");
    onKitsLoaded();
}

void Plugin::onDirectoryChanged()
{
    ZELK_TRACE("Plugin::onDirectoryChanged()");
    m_cDelayEventDevkitWatcher.trigger(false);
}

void Plugin::onKitsLoaded()
{
    ZELK_TRACE("Plugin::onKitsLoaded()");
    reportRegistryStore();
    kitModel().refresh();
    updateWatcher();
}

// A watch that could not be made (the store was damaged) is tried again; once made, the kits are reloaded.
void Plugin::onTimerCheckWatch()
{
    if (m_nKitWatch == -1) {
        m_nKitWatch = dk_watch_kits();
        if (m_nKitWatch != -1)
            onKitsLoaded();
    } else if (dk_kits_changed(m_nKitWatch)) {
        onKitsLoaded();
    }
}

void Plugin::createIdentity()
{
    m_pIdentity = new Helper::IdCheck;
    m_pIdentity->registerSwitch(QStringLiteral("Avt_DEBUG_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("DEVCTRL_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("COREDEBUG_LOG"));
    m_pIdentity->setLogSwitch(QStringLiteral("Avt_DEBUG_LOG"));
}

void Plugin::showMessage(const QString& in_cMessage)
{
    if (m_pSplash)
        m_pSplash->showMessage(in_cMessage, Qt::AlignLeft, Qt::white);
}

// The handler is installed before the folder exists.
void Plugin::installCrashDumps(const QString& in_cFolder)
{
    installCrashHandler(in_cFolder);
    QDir().mkpath(in_cFolder);
}

void Plugin::loadKits(const QString& in_cFolder)
{
    reportRegistryStore();
    kitModel().configure((in_cFolder + QStringLiteral("/db.xml")).toUtf8().toStdString(), g_pCompatibility, false);
}

void Plugin::registerHelp()
{
    Core::HelpManager::registerDocumentation(
        {QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("ide.qch"))});
}

void Plugin::addOptionsPage()
{
    m_pOptionsPage = new SettingsPage(this);
    ExtensionSystem::PluginManager::addObject(m_pOptionsPage);
    connect(m_pOptionsPage, &SettingsPage::applySettings, this, &Plugin::onApplySettings, Qt::UniqueConnection);
}

void Plugin::startKitWatch()
{
    connect(&m_cTimerCheckWatch, &QTimer::timeout, this, &Plugin::onTimerCheckWatch);
    m_nKitWatch = dk_watch_kits();
    m_cTimerCheckWatch.start(pollMs);
}

// Until the host announces its restored kits, the watch starts from the kits loaded above.
void Plugin::startFolderWatch()
{
    connect(&m_cDevkitWatcher, &QFileSystemWatcher::directoryChanged, this, &Plugin::onDirectoryChanged);
    updateWatcher();
}

// Watches the install folders of the registered kits, and no others.
void Plugin::updateWatcher()
{
    ZELK_TRACE("Plugin::updateWatcher()");
    QStringList cWatched = m_cDevkitWatcher.directories();
    std::vector<std::string> cFolders;
    kitModel().installedKitFolders(cFolders);
    for (const std::string& cFolder : cFolders) {
        const QString cPath = QString::fromUtf8(cFolder.c_str(), int(cFolder.size()));
        if (cWatched.contains(cPath))
            cWatched.removeAll(cPath);
        else
            m_cDevkitWatcher.addPath(cPath);
    }
    if (!cWatched.isEmpty())
        m_cDevkitWatcher.removePaths(cWatched);
}

void Plugin::reportRegistryStore()
{
    const QString cFile = Platform::Registry::storeFile();
    const bool bDamaged = Platform::Registry::storeStatus(cFile) == Platform::Registry::StoreCorrupt;
    if (bDamaged && !m_bStoreDamageReported)
        Core::MessageManager::write(tr("No installed SDKs are listed. %1").arg(Platform::Registry::damagedStoreMessage(cFile)));
    m_bStoreDamageReported = bDamaged;
}

} // namespace Morvanth::Vrn::Plugin
