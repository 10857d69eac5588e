/*
 * Registers the device deploy step under its id for deploy step lists and the plug-in's device
 * type; not being repeatable, it can be in a list just once.
 */
#include "vrn/build_deploy_run/DeployStepDeviceFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"

#include "projectexplorer/ProjectExplorerConstants.h"

namespace Morvanth {
namespace Vrn {

DeployStepDeviceFactory::DeployStepDeviceFactory()
{
    registerStep<DeployStepDevice>(DeployStepDevice::kId);
    setSupportedStepList(ProjectExplorer::Constants::BUILDSTEPS_DEPLOY);
    setSupportedDeviceType(Constants::DEVICE_TYPE);
    setRepeatable(false);
    setDisplayName(DeployStepDevice::tr("Using Device", "Device"));
}

} // namespace Vrn
} // namespace Morvanth
