#include "vrn/build_deploy_run/DeployStepProject.h"

namespace Morvanth {
namespace Vrn {

const char* const DeployStepProject::kProjectId = "Zelk.ProjectManager.Deploy.Step.Project";

DeployStepProject::DeployStepProject(ProjectExplorer::BuildStepList* in_pList, Core::Id)
    : DeployStepDevice(in_pList, kProjectId)
{
    setDefaultDisplayName(tr("Using Project", "Project"));
}

} // namespace Vrn
} // namespace Morvanth
