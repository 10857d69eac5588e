/*
 * Registers BuildStep under its build id for build step lists of targets with the plug-in's device
 * type; being not repeatable, the step is offered once per list.
 */
#include "vrn/build_deploy_run/BuildStepFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/BuildStep.h"

#include "projectexplorer/ProjectExplorerConstants.h"

namespace Morvanth {
namespace Vrn {

BuildStepFactory::BuildStepFactory()
{
    registerStep<BuildStep>(BuildStep::kBuildId);
    setSupportedStepList(ProjectExplorer::Constants::BUILDSTEPS_BUILD);
    setSupportedDeviceType(Constants::DEVICE_TYPE);
    setRepeatable(false);
    setDisplayName(QStringLiteral("Build a Tarnwick Avt Project."));
}

} // namespace Vrn
} // namespace Morvanth
