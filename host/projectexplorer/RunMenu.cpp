/*
 * Registers the Run and Stop actions, adds them to the Build menu and keeps their enabled state up
 * to date. The state is not tracked here: changes of a run, of the build and of the startup
 * project all lead to updateActions, which asks the current run control, BuildManager and
 * SessionManager afresh. A run control is connected when the plugin announces it.
 */
#include "projectexplorer/RunMenu.h"

#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/SessionManager.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"

#include <QAction>

#include <utility>

namespace ProjectExplorer {

RunMenu::RunMenu(QObject* in_pParent) : QObject(in_pParent)
{
    m_pRun = new QAction(tr("Run"), this);
    connect(m_pRun, &QAction::triggered, this, [] {
        ProjectExplorerPlugin::runProject(SessionManager::startupProject(), Constants::DEBUG_RUN_MODE, false, false);
    });
    m_pStop = new QAction(tr("Stop"), this);
    connect(m_pStop, &QAction::triggered, this, [] {
        // Looked up at the moment of the click, as there may be no run control then.
        if (RunControl* pControl = ProjectExplorerPlugin::currentRunControl())
            pControl->stop();
    });
    Core::ActionContainer* pMenu = Core::ActionManager::actionContainer(Core::Constants::M_BUILD);
    const std::pair<QAction*, const char*> cCommands[] = {{m_pRun, "ProjectExplorer.Run"}, {m_pStop, "ProjectExplorer.Stop"}};
    for (const auto& cEntry : cCommands) {
        Core::Command* pCommand = Core::ActionManager::registerAction(cEntry.first, cEntry.second);
        // Without a Build menu the commands are still registered, just not added there.
        if (pMenu)
            pMenu->addAction(pCommand, Core::Constants::G_BUILD_RUN);
    }
    if (ProjectExplorerPlugin* pPlugin = ProjectExplorerPlugin::instance()) {
        connect(pPlugin, &ProjectExplorerPlugin::runControlStarted, this, [this](RunControl* in_pControl) {
            // started and stopped share one signature and fit one loop; failed carries a message
            // and is connected by itself.
            for (auto pSignal : {&RunControl::started, &RunControl::stopped})
                connect(in_pControl, pSignal, this, &RunMenu::updateActions);
            connect(in_pControl, &RunControl::failed, this, &RunMenu::updateActions);
            // Queued, so that the update runs from the event loop, after the control's destructor
            // is done.
            connect(in_pControl, &QObject::destroyed, this, &RunMenu::updateActions, Qt::QueuedConnection);
            updateActions();
        });
    }
    if (BuildManager* pManager = BuildManager::instance())
        connect(pManager, &BuildManager::buildStateChanged, this, &RunMenu::updateActions);
    connect(SessionManager::instance(), &SessionManager::startupProjectChanged, this, &RunMenu::updateActions);
    updateActions();
}

// Run while nothing builds or runs and there is a startup project; Stop while a run is on.
void RunMenu::updateActions()
{
    RunControl* pControl = ProjectExplorerPlugin::currentRunControl();
    // Any state but Stopped counts, so Run stays off from Initialized through Stopping.
    const bool bRunning = pControl && pControl->state() != RunControl::State::Stopped;
    m_pRun->setEnabled(!bRunning && !BuildManager::isBuilding() && SessionManager::startupProject());
    m_pStop->setEnabled(bRunning);
}

} // namespace ProjectExplorer
