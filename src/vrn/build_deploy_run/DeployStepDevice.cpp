#include "vrn/build_deploy_run/DeployStepDevice.h"

#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Target.h"

namespace Morvanth {
namespace Vrn {

const char* const DeployStepDevice::kId = "Zelk.ProjectManager.Deploy.Step.Device";

DeployStepDevice::DeployStepDevice(ProjectExplorer::BuildStepList* in_pList) : DeployStepDevice(in_pList, kId) {}

DeployStepDevice::DeployStepDevice(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId)
    : ProjectExplorer::BuildStep(in_pList, in_cId)
{
    setDefaultDisplayName(tr("Using Device", "Device"));
}

bool DeployStepDevice::init()
{
    if (!target() || !ToolChain::ofKit(target()->kit())) {
        emit addTask(ProjectExplorer::Task::compilerMissingTask());
        return false;
    }
    return deployConfiguration() && !deployConfiguration()->displayName().isEmpty();
}

QString DeployStepDevice::activityText() const
{
    return tr("Deploying");
}

size_t DeployStepDevice::finalizeStageCount() const
{
    return 3;
}

// The queue stays as the host made it for now: final and deferred deploys are placed with the queue
// finalisation.
void DeployStepDevice::finalizeSteps(size_t, const QList<const ProjectExplorer::BuildStep*>&,
                                     QList<ProjectExplorer::BuildStep*>&, QStringList&)
{
}

void DeployStepDevice::doRun()
{
    emit addOutput(tr("Kit deploy commands cannot be run by this version."), OutputFormat::ErrorMessage);
    emit finished(false);
}

} // namespace Vrn
} // namespace Morvanth
