/*
 * Registers the same BuildStep class under its clean id for clean step lists; the list a step is
 * created in, not the factory, makes it a clean step.
 */
#include "vrn/build_deploy_run/CleanStepFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/BuildStep.h"

#include "projectexplorer/ProjectExplorerConstants.h"

namespace Morvanth {
namespace Vrn {

CleanStepFactory::CleanStepFactory()
{
    registerStep<BuildStep>(BuildStep::kCleanId);
    setSupportedStepList(ProjectExplorer::Constants::BUILDSTEPS_CLEAN);
    setSupportedDeviceType(Constants::DEVICE_TYPE);
    setRepeatable(false);
    setDisplayName(QStringLiteral("Clean a Tarnwick Avt Project."));
}

} // namespace Vrn
} // namespace Morvanth
