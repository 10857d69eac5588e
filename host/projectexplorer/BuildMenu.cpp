/*
 * Crosses four build actions with four scopes to make the build commands, and adds one that
 * cancels. The constructor hands each pair to addCommand, which registers the command and gives it
 * a handler that finds the project, has modified files saved and passes the step lists to
 * BuildManager. updateActions enables either the build commands or the cancel command, and runs
 * again when the build state or the session's projects change.
 */
#include "projectexplorer/BuildMenu.h"

#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"

#include <QAction>

namespace ProjectExplorer {

namespace {

const Core::Id g_cBuild(Constants::BUILDSTEPS_BUILD);
const Core::Id g_cClean(Constants::BUILDSTEPS_CLEAN);
const Core::Id g_cDeploy(Constants::BUILDSTEPS_DEPLOY);

} // namespace

BuildMenu::BuildMenu(QObject* in_pParent) : QObject(in_pParent)
{
    const struct
    {
        const char* id;
        const char* text;
        // In queue order: Rebuild cleans before it builds, and Deploy builds first so that what it
        // deploys is up to date.
        QList<Core::Id> lists;
    } cKinds[] = {{"Build", QT_TR_NOOP("Build"), {g_cBuild}},
                  {"Rebuild", QT_TR_NOOP("Rebuild"), {g_cClean, g_cBuild}},
                  {"Clean", QT_TR_NOOP("Clean"), {g_cClean}},
                  {"Deploy", QT_TR_NOOP("Deploy"), {g_cBuild, g_cDeploy}}};
    const struct
    {
        const char* suffix;
        const char* text;
        Scope scope;
    } cScopes[] = {{"", QT_TR_NOOP("%1 Project"), Scope::Startup},
                   {"ProjectOnly", QT_TR_NOOP("%1 Without Dependencies"), Scope::ProjectOnly},
                   {"CM", QT_TR_NOOP("%1 Selected Project"), Scope::Context},
                   {"Session", QT_TR_NOOP("%1 All"), Scope::Session}};
    // Scopes form the outer loop, so the four actions of one scope stand together in the menu.
    // "Rebuild" with the suffix "Session" gives the id "ProjectExplorer.RebuildSession" and the
    // text "Rebuild All"; the empty suffix leaves a plain "ProjectExplorer.Rebuild".
    for (const auto& cScope : cScopes) {
        for (const auto& cKind : cKinds) {
            const QByteArray cId = QByteArray("ProjectExplorer.") + cKind.id + cScope.suffix;
            addCommand(cId.constData(), tr(cScope.text).arg(tr(cKind.text)), cKind.lists, cScope.scope);
        }
    }
    m_pCancel = new QAction(tr("Cancel Build"), this);
    connect(m_pCancel, &QAction::triggered, this, [] { BuildManager::cancel(); });
    Core::Command* pCancel = Core::ActionManager::registerAction(m_pCancel, "ProjectExplorer.CancelBuild");
    if (Core::ActionContainer* pMenu = Core::ActionManager::actionContainer(Core::Constants::M_BUILD))
        pMenu->addAction(pCancel, Core::Constants::G_BUILD_RUN);
    if (BuildManager* pManager = BuildManager::instance())
        connect(pManager, &BuildManager::buildStateChanged, this, &BuildMenu::updateActions);
    connect(SessionManager::instance(), &SessionManager::projectAdded, this, &BuildMenu::updateActions);
    connect(SessionManager::instance(), &SessionManager::projectRemoved, this, &BuildMenu::updateActions);
    // The signals report only later changes, so the first state is set here. m_pCancel must exist
    // by now, as updateActions uses it unchecked.
    updateActions();
}

void BuildMenu::addCommand(const char* in_pId, const QString& in_cText, QList<Core::Id> in_cLists, Scope in_nScope)
{
    auto* pAction = new QAction(in_cText, this);
    m_cBuildActions.append(pAction);
    // The lists are captured by value: the table they come from is local to the constructor and
    // gone when the action is triggered.
    connect(pAction, &QAction::triggered, this, [in_cLists, in_nScope] {
        const auto project = [in_nScope] {
            return in_nScope == Scope::Context   ? ProjectTree::currentProject()
                   : in_nScope == Scope::Session ? nullptr
                                                 : SessionManager::startupProject();
        };
        const bool bDependencies = in_nScope != Scope::ProjectOnly;
        Project* pProject = project();
        // Saving is tested last because it may ask the user: with no project or with a build
        // running, no question appears. Null is accepted for Session alone, where it stands for
        // every project.
        if ((in_nScope != Scope::Session && !pProject) || BuildManager::isBuilding()
            || !ProjectExplorerPlugin::saveModifiedFiles(pProject, bDependencies, in_cLists))
            return;
        // The question's loop may have closed the project: it is looked up again.
        if (in_nScope == Scope::Session)
            BuildManager::buildSession(in_cLists);
        else
            BuildManager::buildProject(project(), in_cLists, bDependencies);
    });
    Core::Command* pCommand = Core::ActionManager::registerAction(pAction, in_pId);
    // Registration comes before this return, so the selected project's commands exist but stay out
    // of the Build menu.
    if (in_nScope == Scope::Context)
        return;
    if (Core::ActionContainer* pMenu = Core::ActionManager::actionContainer(Core::Constants::M_BUILD))
        pMenu->addAction(pCommand, Core::Constants::G_BUILD_RUN);
}

void BuildMenu::updateActions()
{
    const bool bBuilding = BuildManager::isBuilding();
    // This asks whether the session has any project, not whether the command's own project is set.
    // An enabled command can therefore still find null, which its handler checks.
    for (QAction* pAction : qAsConst(m_cBuildActions))
        pAction->setEnabled(!bBuilding && SessionManager::hasProjects());
    m_pCancel->setEnabled(bBuilding);
}

} // namespace ProjectExplorer
