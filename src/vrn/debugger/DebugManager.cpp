#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ModeManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include <QAction>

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
    if (auto* pEngine = dynamic_cast<Morvanth::Debugger::DebugEngine*>(m_pServices))
        pEngine->saveSettings(&cSettings, m_pServices->deviceURI());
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

void DebugManager::watchTask(QThread* in_pTask)
{
    ++m_nTasks;
    connect(in_pTask, &QThread::finished, this, &DebugManager::onTaskFinished, Qt::UniqueConnection);
    onUpdateRunActions();
}

void DebugManager::onTaskFinished()
{
    if (m_nTasks > 0)
        --m_nTasks;
    if (m_nTasks == 0) {
        if (auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject()))
            pProject->notifyFileListChanged();
        emit tasksFinished();
    }
    onUpdateRunActions();
}

} // namespace Morvanth::Vrn::Debugger
