/*
 * Registers the project deploy step under kProjectId for deploy step lists and the plug-in's
 * device type; as it is not repeatable, a list can hold it just once.
 */
#include "vrn/build_deploy_run/DeployStepProjectFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepProject.h"

#include "projectexplorer/ProjectExplorerConstants.h"

namespace Morvanth {
namespace Vrn {

DeployStepProjectFactory::DeployStepProjectFactory()
{
    registerStep<DeployStepProject>(DeployStepProject::kProjectId);
    setSupportedStepList(ProjectExplorer::Constants::BUILDSTEPS_DEPLOY);
    setSupportedDeviceType(Constants::DEVICE_TYPE);
    setRepeatable(false);
    setDisplayName(DeployStepProject::tr("Using Project", "Project"));
}

} // namespace Vrn
} // namespace Morvanth
