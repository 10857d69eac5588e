#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"

#include <QAction>
#include <QIcon>

namespace Morvanth::Vrn::Debugger {

namespace {

DebugManager* g_pInstance = nullptr;

} // namespace

DebugManager::DebugManager()
{
    delete g_pInstance;
    g_pInstance = this;
    m_cRunActionsDelay.setSingleShot(true);
    m_cRunActionsDelay.setInterval(runActionsDelayMs);
    connect(&m_cRunActionsDelay, &QTimer::timeout, this, &DebugManager::updateRunActions);
    // Made now, so that the kit menus see the help's set-up at the end of the IDE's start.
    Plugin::PluginManager::instance();
    createEngine();
    if (!ProjectExplorer::SessionManager::instance())
        return;
    connect(ProjectExplorer::SessionManager::instance(), &ProjectExplorer::SessionManager::startupProjectChanged, this,
            [this](ProjectExplorer::Project* in_pProject) {
                followStartupProject(in_pProject);
                onUpdateRunActions();
            });
    followStartupProject(ProjectExplorer::SessionManager::startupProject());
}

// The start-up project's kit is that of its active target.
void DebugManager::followStartupProject(ProjectExplorer::Project* in_pProject)
{
    if (m_pStartupProject)
        disconnect(m_pStartupProject, &ProjectExplorer::Project::activeTargetChanged, this,
                   &DebugManager::onUpdateRunActions);
    m_pStartupProject = in_pProject;
    if (in_pProject)
        connect(in_pProject, &ProjectExplorer::Project::activeTargetChanged, this, &DebugManager::onUpdateRunActions);
}

DebugManager::~DebugManager()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

DebugManager* DebugManager::instance()
{
    return g_pInstance;
}

void DebugManager::shutdown()
{
    m_cRunActionsDelay.stop();
    stopSession(false);
    deleteEngine();
    m_pServices = nullptr;
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

void DebugManager::attachEngine(Morvanth::Debugger::CoreServices* in_pServices)
{
    using Morvanth::Debugger::DebugEngine;
    if (auto* pOld = dynamic_cast<DebugEngine*>(m_pServices))
        disconnect(pOld, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
    m_pServices = in_pServices;
    // The engine's reports and error lines go to General Messages.
    if (auto* pEngine = dynamic_cast<DebugEngine*>(m_pServices))
        connect(pEngine, &DebugEngine::systemInfo, this, &DebugManager::onReportSystemInfo);
}

void DebugManager::updateDeviceLock(const std::string& in_cKit, bool in_bForce)
{
    auto yes = [this](const char* in_pName) { return m_pServices->deviceProperty(in_pName) == "yes"; };
    Plugin::PluginManager* pMenus = Plugin::PluginManager::instance();
    if (!m_pServices) {
        pMenus->update(nullptr, nullptr, in_cKit, in_bForce, false, false, false, std::string());
        return;
    }
    pMenus->update(m_pServices->symbolManager(), m_pServices->breakpointManager(), in_cKit, in_bForce,
                   m_pServices->isDeviceConnected(), yes("canLock"), yes("locked"), m_pServices->deviceURI());
}

void DebugManager::stopSession(bool in_bToEditMode)
{
    if (!m_pServices || !m_pServices->isDeviceConnected())
        return;
    Settings cSettings(m_pStartupProject.data());
    m_pServices->setDeviceLost();
    const std::string cDevice = m_pServices->deviceURI();
    if (auto* pEngine = dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices))
        pEngine->saveSettings(&cSettings, cDevice);
    if (RunConfiguration* pRun = startupRunConfiguration())
        pRun->updateSymbols(sessionSymbolFiles(cDevice), false);
    // The hand-over may have run a nested loop: the engine may be gone since.
    if (m_pServices)
        m_pServices->disconnectDevice(&cSettings);
    if (in_bToEditMode)
        Core::ModeManager::activateMode("Edit");
}

void DebugManager::refreshDevices()
{
    const std::string cKit = startupKit();
    if (cKit.empty())
        return;
    Config::Configurations::instance()->devices(true, true, cKit);
    if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject()))
        pProject->notifyDeviceListChanged();
}

void DebugManager::setStatusDevice(const QString& in_cDevice)
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    if (!qobject_cast<Projects::Project*>(pProject) || !pProject->activeTarget())
        return;
    m_cStatusDevice = in_cDevice;
    m_cStatusDeviceToolTip = tr("Device shown applies to all '<b>%1</b>' based projects.")
                                 .arg(Projects::Project::targetName(pProject->activeTarget()).toHtmlEscaped());
}

std::string DebugManager::startupKit()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

void DebugManager::onReportSystemInfo(const QString& in_cMessage)
{
    Core::MessageManager::write(in_cMessage, Core::MessageManager::Flash);
}

void DebugManager::onUpdateRunActions()
{
    m_cRunActionsDelay.start();
}

void DebugManager::updateRunActions()
{
    updateDeviceLock(startupKit(), false);
}

void DebugManager::onProjectFileChanged(Projects::ProjectFile* in_pProjectFile)
{
    Core::Command* pSave = Core::ActionManager::command("Zelk.ProjectExplorer.SaveProject");
    if (!pSave)
        return;
    bool bModified = in_pProjectFile && in_pProjectFile->isModified();
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        auto* pOwn = qobject_cast<Projects::Project*>(pProject);
        bModified = bModified || (pOwn && pOwn->projectFile() && pOwn->projectFile()->isModified());
    }
    pSave->action()->setEnabled(bModified);
}

// Sessions and their symbol files.

void DebugManager::createEngine()
{
    m_pBreakpoints = std::make_unique<BreakpointHandler>();
    m_pDebugEngine = std::make_unique<Morvanth::Debugger::DebugEngine>(
        nullptr, Config::Configurations::instance()->compatibility(), m_pBreakpoints.get(), &m_cIcons);
    m_pDebugEngine->connectDeviceEvents();
    connect(m_pDebugEngine.get(), &Morvanth::Debugger::DebugEngine::requestDeviceDisconnect, this,
            &DebugManager::onRequestDeviceDisconnect);
    attachEngine(m_pDebugEngine.get());
    if (ProjectExplorer::BuildManager* pBuilds = ProjectExplorer::BuildManager::instance())
        connect(pBuilds, &ProjectExplorer::BuildManager::buildQueueFinished, this, &DebugManager::onBuildQueueFinished);
}

// The engine goes before the breakpoint list it works on.
void DebugManager::deleteEngine()
{
    if (m_pServices == m_pDebugEngine.get())
        attachEngine(nullptr);
    m_pDebugEngine.reset();
    m_pBreakpoints.reset();
}

Morvanth::Debugger::DebugEngine* DebugManager::debugEngine() const
{
    return m_pDebugEngine.get();
}

bool DebugManager::startSession(const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                                const Morvanth::Debugger::ELFlist& in_cSymbolFiles, unsigned int in_nOptions,
                                bool in_bAttach)
{
    if (!m_pServices)
        return false;
    std::string cDebugCore;
    auto* pProject = qobject_cast<Projects::Project*>(m_pStartupProject.data());
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (pBuild && !pBuild->displayName().isEmpty()) {
        const QString cName = pBuild->displayName();
        const QString cKey = QString::fromStdString(in_cKitURI) + QLatin1Char('/') + cName;
        if (const auto* pProperty = pProject->configurationProperty(
                cKey, tr("kit://configurations/%1/mappings/DEBUGCORE").arg(cName)))
            cDebugCore = pProperty->value;
    }
    Settings cSettings(m_pStartupProject.data());
    const bool bConnected = m_pServices->connectDevice(&cSettings, false, in_cKitURI, in_cDeviceURI, cDebugCore,
                                                       in_cSymbolFiles, in_nOptions, in_bAttach);
    if (Core::ModeManager::instance())
        Core::ModeManager::activateMode("Debugger.DebugMode");
    if (bConnected && m_pServices)
        updateDeviceLock(in_cKitURI, false);
    return bConnected;
}

Morvanth::Debugger::ELFlist DebugManager::buildSymbolFiles()
{
    Morvanth::Debugger::ELFlist cFiles;
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return cFiles;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup)) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        auto* pBuild = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
        if (!pBuild)
            continue;
        for (const Morvanth::Debugger::ELF& cFile : pBuild->symbolFiles())
            if (!cFiles.contains(cFile))
                cFiles.append(cFile);
    }
    return cFiles;
}

void DebugManager::setBuildSymbolFiles(const Morvanth::Debugger::ELFlist& in_cFiles)
{
    ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject();
    if (!pStartup)
        return;
    auto buildOf = [](ProjectExplorer::Project* in_pProject) -> BuildConfiguration* {
        ProjectExplorer::Target* pTarget = in_pProject->activeTarget();
        return pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
    };
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projectOrder(pStartup))
        if (BuildConfiguration* pBuild = buildOf(pProject))
            pBuild->clearSymbolFiles();
    if (BuildConfiguration* pBuild = buildOf(pStartup))
        for (const Morvanth::Debugger::ELF& cFile : in_cFiles)
            pBuild->addSymbolFile(cFile.core, cFile.file);
}

Morvanth::Debugger::ELFlist DebugManager::sessionSymbolFiles(const std::string& in_cDeviceURI)
{
    Settings cSettings(m_pStartupProject.data());
    if (!m_pDebugEngine || !cSettings.isOpen())
        return {};
    return m_pDebugEngine->loadSettings(&cSettings, in_cDeviceURI.empty() ? std::string("*") : in_cDeviceURI);
}

void DebugManager::setSessionSymbolFiles(const std::string& in_cDeviceURI, const Morvanth::Debugger::ELFlist& in_cFiles)
{
    if (!m_pDebugEngine)
        return;
    Morvanth::Debugger::SymbolManager* pSymbols = m_pDebugEngine->symbolManager();
    for (const Morvanth::Debugger::ELF& cFile : pSymbols->setCores(in_cFiles))
        pSymbols->addSymbolFile(cFile.core, cFile.file);
    Settings cSettings(m_pStartupProject.data());
    m_pDebugEngine->saveSettings(&cSettings, "*");
    m_pDebugEngine->saveSettings(&cSettings, in_cDeviceURI);
}

bool DebugManager::validateSymbolFile(const Morvanth::Debugger::ELF& in_cFile, QIcon& out_cIcon, QString& out_cToolTip)
{
    const std::string cRoot = Projects::WorkspaceManager::instance()->workspaceRoot().toStdString();
    const bool bInside = in_cFile.file.find(cRoot) != std::string::npos;
    out_cIcon = QIcon(bInside ? QStringLiteral(":/morvanth/vrn/debugger/res/symbol_ok.png")
                              : QStringLiteral(":/morvanth/vrn/debugger/res/symbol_error.png"));
    out_cToolTip = bInside ? QStringLiteral("<b>OK:</b> Valid and suitable for use.")
                           : QStringLiteral("<b>Warning:</b> This ELF is not within the domain of your project "
                                            "workspace.<hr/>Breakpoints within source code may not resolve as expected.");
    return bInside;
}

void DebugManager::onRequestDeviceDisconnect()
{
    stopSession(true);
}

// The run page follows every build: the build's files become the run's.
void DebugManager::onBuildQueueFinished()
{
    RunConfiguration* pRun = startupRunConfiguration();
    if (!pRun)
        return;
    Morvanth::Debugger::ELFlist cFiles = buildSymbolFiles();
    pRun->updateSymbols(cFiles, true);
    cFiles = buildSymbolFiles();
    emit pRun->symbolsChanged(true, cFiles);
}

RunConfiguration* DebugManager::startupRunConfiguration()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    return pTarget ? qobject_cast<RunConfiguration*>(pTarget->activeRunConfiguration()) : nullptr;
}

} // namespace Morvanth::Vrn::Debugger
