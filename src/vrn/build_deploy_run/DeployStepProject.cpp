/*
 * Lets one project's deploy be carried out by another project's device step. In stage 1 of
 * finalizeSteps the step decides whether it defers, and deferTo then finds the named project and
 * queues its enabled device steps as receivers. doRun later relies on that record: it deploys by
 * itself when not deferred, reports success when the receivers lead to a step that deploys, and
 * fails otherwise. A preview goes through the same queueing but leaves the recorded state alone.
 */
#include "vrn/build_deploy_run/DeployStepProject.h"

#include "vrn/build_deploy_run/DeployStepProjectConfigWidget.h"
#include "vrn/build_deploy_run/StepQueue.h"
#include "vrn/projects/Project.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <algorithm>

namespace Morvanth {
namespace Vrn {

const char* const DeployStepProject::kProjectId = "Zelk.ProjectManager.Deploy.Step.Project";

// The id argument is ignored: the step takes kProjectId whatever the caller passes.
DeployStepProject::DeployStepProject(ProjectExplorer::BuildStepList* in_pList, Core::Id)
    : DeployStepDevice(in_pList, kProjectId)
{
    setDefaultDisplayName(tr("Using Project", "Project"));
}

ProjectExplorer::BuildStepConfigWidget* DeployStepProject::createConfigWidget()
{
    return new DeployStepProjectConfigWidget(this);
}

// Empty when the project, the active build configuration or the chosen name is missing;
// finalizeSteps and doRun treat that as having no deploy project.
QString DeployStepProject::deployProjectName() const
{
    Projects::Project* pProject = StepQueue::pluginProject(project());
    ProjectExplorer::BuildConfiguration* pConfiguration =
        target() ? target()->activeBuildConfiguration() : nullptr;
    return pProject && pConfiguration ? pProject->deployProject(pConfiguration) : QString();
}

// Stage 1: with more than one device step in the run, the deploy project's device steps take this one over.
void DeployStepProject::finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                                      QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames)
{
    DeployStepDevice::finalizeSteps(in_nStage, in_cAllSteps, io_cSteps, io_cNames);
    if (in_nStage != 1)
        return;
    // Project steps count too, as they derive from DeployStepDevice: a run with only this step
    // gives 1 and does not defer, while one more device step gives 2 and does.
    const auto nCount = std::count_if(in_cAllSteps.cbegin(), in_cAllSteps.cend(), [](const ProjectExplorer::BuildStep* in_pStep) {
        return qobject_cast<const DeployStepDevice*>(in_pStep) != nullptr;
    });
    const bool bDeferred = nCount > 1;
    // An actual run starts from an empty record, since receivers left from an earlier run would
    // make isTakenOver answer for the wrong one.
    if (!StepQueue::previewing()) {
        m_bDeferred = bDeferred;
        m_cReceivers.clear();
        m_bReceiverSwitchedOff = false;
    }
    const QString cName = deployProjectName();
    // Without a name the step stays deferred but has no receivers, so doRun reports the missing
    // project and fails.
    if (bDeferred && !cName.isEmpty())
        deferTo(cName, io_cSteps, io_cNames);
}

void DeployStepProject::deferTo(const QString& in_cName, QList<ProjectExplorer::BuildStep*>& io_cSteps,
                                QStringList& io_cNames)
{
    const QList<ProjectExplorer::Project*> cProjects = ProjectExplorer::SessionManager::projects();
    // The first open project with this display name wins when several share it.
    const auto it = std::find_if(cProjects.cbegin(), cProjects.cend(), [&in_cName](const ProjectExplorer::Project* in_pProject) {
        return in_pProject->displayName() == in_cName;
    });
    const bool bPreview = StepQueue::previewing();
    if (it == cProjects.cend() || !StepQueue::pluginProject(*it)) {
        if (!bPreview)
            emit addOutput(tr("ABORTED ADDING DEFERRED DEPLOY PROJECT: %1 requested by %2")
                               .arg(in_cName, project()->displayName()),
                           OutputFormat::NormalMessage);
        return;
    }
    StepQueue cQueue(io_cSteps, io_cNames);
    for (DeployStepDevice* pStep : StepQueue::deviceSteps(StepQueue::deployConfigurations(*it))) {
        // A configuration may name its own project, and the step must not become its own receiver.
        if (pStep == this)
            continue;
        if (!pStep->enabled()) {
            // Remembered so that doRun can tell a disabled step from a missing one; a preview
            // leaves the value as it is.
            m_bReceiverSwitchedOff = m_bReceiverSwitchedOff || !bPreview;
            continue;
        }
        cQueue.placeDeploy(pStep);
        if (bPreview)
            continue;
        pStep->addDeferredStep(this);
        m_cReceivers.append(pStep);
        emit addOutput(tr("ADDING DEFERRED DEPLOY: %1 on behalf of %2").arg(in_cName, project()->displayName()),
                       OutputFormat::NormalMessage);
    }
}

bool DeployStepProject::isTakenOver() const
{
    QSet<const DeployStepProject*> cSeen;
    return reachesDeploy(cSeen);
}

void DeployStepProject::clearDeferral()
{
    m_bDeferred = false;
    m_cReceivers.clear();
    m_bReceiverSwitchedOff = false;
}

// A receiver deploys unless it hands its own deploy on; then one of its receivers must, without a cycle.
bool DeployStepProject::reachesDeploy(QSet<const DeployStepProject*>& io_cSeen) const
{
    // Marking the step before following its receivers ends cycles: when two steps defer only to
    // each other, the walk goes from the first to the second, finds the first already seen and
    // returns false, so both fail.
    io_cSeen.insert(this);
    for (const QPointer<DeployStepDevice>& pReceiver : m_cReceivers) {
        const auto* pProjectStep = qobject_cast<const DeployStepProject*>(pReceiver.data());
        // The guarded pointer is null once a receiver has been deleted; such an entry counts for
        // nothing.
        if (pReceiver && (!pProjectStep || !pProjectStep->m_bDeferred))
            return true;
        if (pProjectStep && !io_cSeen.contains(pProjectStep) && pProjectStep->reachesDeploy(io_cSeen))
            return true;
    }
    return false;
}

// Deferred, the step only reports to whom; when no step that deploys took it over, the project is not
// deployed and the step fails.
void DeployStepProject::doRun()
{
    if (!m_bDeferred) {
        DeployStepDevice::doRun();
        return;
    }
    const QString cName = deployProjectName();
    if (isTakenOver()) {
        emit addOutput(tr("DEPLOY DEFERRED TO PROJECT: %1").arg(cName), OutputFormat::NormalMessage);
        emit finished(true);
        return;
    }
    if (cName.isEmpty()) {
        emit addOutput(tr("Missing project to use for deploy"), OutputFormat::ErrorMessage);
    } else {
        // Recorded receivers are looked at first: if there are some, none of them led to a deploy.
        // If there are none, the flag separates a disabled step from a project that is closed or
        // has no device step.
        const QString cReason =
            !m_cReceivers.isEmpty()
                ? tr("The project %1 hands its deploy on in turn and no device deploy step takes it: %2 was not deployed.")
                : m_bReceiverSwitchedOff
                      ? tr("The device deploy step of the project %1 is switched off: %2 was not deployed.")
                      : tr("The project %1 is not open or has no device deploy step: %2 was not deployed.");
        emit addOutput(tr("DEPLOY DEFERRED TO PROJECT: %1").arg(cName) + QLatin1Char('\n')
                           + cReason.arg(cName, project() ? project()->displayName() : QString()),
                       OutputFormat::ErrorMessage);
    }
    emit finished(false);
}

} // namespace Vrn
} // namespace Morvanth
