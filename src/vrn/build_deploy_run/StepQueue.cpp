/*
 * Edits two parallel lists in place, the steps of a run and the names shown for them; both belong
 * to the caller, so they must outlive the queue object. Placing a deploy step takes it out, looks
 * for its slot among the steps that remain, and inserts it there under a freshly built name. The
 * static lookups need no queue: they lead from a project to its deploy configurations and from
 * those to the device steps. The preview count is shared by the whole process and not tied to any
 * one queue.
 */
#include "vrn/build_deploy_run/StepQueue.h"

#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/projects/Project.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Target.h"

#include <QCoreApplication>

#include <algorithm>

namespace Morvanth {
namespace Vrn {

namespace {

// A count, not a flag: with two previews alive, the end of the first leaves 1, and previewing()
// stays true until the second ends too.
int g_nPreviews = 0;

} // namespace

StepQueue::Preview::Preview()
{
    ++g_nPreviews;
}

StepQueue::Preview::~Preview()
{
    --g_nPreviews;
}

bool StepQueue::previewing()
{
    return g_nPreviews > 0;
}

StepQueue::StepQueue(QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames)
    : m_cSteps(io_cSteps), m_cNames(io_cNames)
{
}

QString StepQueue::take(ProjectExplorer::BuildStep* in_pStep)
{
    QString cName;
    bool bLast = true;
    // Walking from the back keeps the lower indices valid after each removal.
    for (int i = m_cSteps.size() - 1; i >= 0; --i) {
        if (m_cSteps.at(i) != in_pStep)
            continue;
        m_cSteps.removeAt(i);
        // The name list may be shorter than the step list; a step beyond its end is removed
        // without a name.
        if (i < m_cNames.size()) {
            if (bLast)
                cName = m_cNames.at(i);
            m_cNames.removeAt(i);
        }
        bLast = false;
    }
    return cName;
}

void StepQueue::insert(int in_nIndex, ProjectExplorer::BuildStep* in_pStep, const QString& in_cName)
{
    // Each index is capped by its own list: with 5 steps and 3 names, an insert at 4 puts the step
    // at 4 and the name at 3.
    m_cSteps.insert(std::min(in_nIndex, int(m_cSteps.size())), in_pStep);
    m_cNames.insert(std::min(in_nIndex, int(m_cNames.size())), in_cName);
}

void StepQueue::placeDeploy(ProjectExplorer::BuildStep* in_pStep)
{
    // Must come before the search, which would otherwise find the step itself and return an index
    // of the longer queue. The name it returns is dropped, as queueName() builds a new one.
    take(in_pStep);
    const ProjectExplorer::DeployConfiguration* pConfiguration = in_pStep->deployConfiguration();
    insert(insertionPosition(pConfiguration ? pConfiguration->displayName() : QString()), in_pStep,
           queueName(in_pStep));
}

// Directly behind the last step that deploys to the target name, counted among all steps of the queue.
int StepQueue::insertionPosition(const QString& in_cTarget) const
{
    for (int i = m_cSteps.size() - 1; i >= 0; --i) {
        const ProjectExplorer::DeployConfiguration* pConfiguration = m_cSteps.at(i)->deployConfiguration();
        if (pConfiguration && pConfiguration->displayName() == in_cTarget)
            return i + 1;
    }
    return m_cSteps.size();
}

QString StepQueue::queueName(const ProjectExplorer::BuildStep* in_pStep)
{
    const ProjectExplorer::DeployConfiguration* pConfiguration = in_pStep->deployConfiguration();
    // The context is spelled out because translations are looked up under it. One arg() call with
    // three strings fills the places in a single pass, so a "%2" inside a project name is left as
    // it is.
    return QCoreApplication::translate("Morvanth::Vrn::DeployStepDevice", "%1: Deploy %2 to '%3' device")
        .arg(in_pStep->project() ? in_pStep->project()->displayName() : QString(), in_pStep->displayName(),
             pConfiguration ? pConfiguration->displayName() : QString());
}

Projects::Project* StepQueue::pluginProject(ProjectExplorer::Project* in_pProject)
{
    return qobject_cast<Projects::Project*>(in_pProject);
}

QList<ProjectExplorer::DeployConfiguration*> StepQueue::deployConfigurations(ProjectExplorer::Project* in_pProject)
{
    Projects::Project* pProject = pluginProject(in_pProject);
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    if (!pTarget)
        return {};
    // A project of another type gives a null pProject and falls through to its active
    // configuration.
    if (pProject && pProject->isTargetAll())
        return pTarget->deployConfigurations();
    if (ProjectExplorer::DeployConfiguration* pActive = pTarget->activeDeployConfiguration())
        return {pActive};
    return {};
}

QList<DeployStepDevice*> StepQueue::deviceSteps(const QList<ProjectExplorer::DeployConfiguration*>& in_cConfigurations)
{
    QList<DeployStepDevice*> cSteps;
    for (ProjectExplorer::DeployConfiguration* pConfiguration : in_cConfigurations) {
        ProjectExplorer::BuildStepList* pList = pConfiguration ? pConfiguration->stepList() : nullptr;
        if (!pList)
            continue;
        for (ProjectExplorer::BuildStep* pStep : pList->steps()) {
            if (auto* pDevice = qobject_cast<DeployStepDevice*>(pStep))
                cSteps.append(pDevice);
        }
    }
    return cSteps;
}

} // namespace Vrn
} // namespace Morvanth
