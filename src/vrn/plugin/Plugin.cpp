#include "vrn/plugin/Plugin.h"

#include "coreplugin/HelpManager.h"
#include "platform/ConfigFolder.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/Splash.h"
#include "vrn/plugin/crash/CrashHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Morvanth::Vrn::Plugin {

namespace {

Plugin* g_pInstance = nullptr;

} // namespace

Plugin::Plugin()
{
    delete g_pInstance;
    g_pInstance = this;
}

Plugin::~Plugin()
{
    delete m_pIdentity;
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
    Splash::addFonts();
    installCrashDumps();
    registerHelp();
    return true;
}

void Plugin::extensionsInitialized()
{
    QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + tr("/projects"));
}

ExtensionSystem::IPlugin::ShutdownFlag Plugin::aboutToShutdown()
{
    return SynchronousShutdown;
}

void Plugin::createIdentity()
{
    m_pIdentity = new Helper::IdCheck;
    m_pIdentity->registerSwitch(QStringLiteral("Avt_DEBUG_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("DEVCTRL_LOG"));
    m_pIdentity->registerSwitch(QStringLiteral("COREDEBUG_LOG"));
    m_pIdentity->setLogSwitch(QStringLiteral("Avt_DEBUG_LOG"));
}

// The handler is installed before the folder exists.
void Plugin::installCrashDumps()
{
    const QString cFolder = Platform::configFolder();
    installCrashHandler(cFolder);
    QDir().mkpath(cFolder);
}

void Plugin::registerHelp()
{
    Core::HelpManager::registerDocumentation(
        {QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("ide.qch"))});
}

} // namespace Morvanth::Vrn::Plugin
