#include "vrn/build_deploy_run/DeployConfigurationFactory.h"

#include "vrn/build_deploy_run/Constants.h"

#include "projectexplorer/DeployConfiguration.h"

#include <QObject>

namespace Morvanth {
namespace Vrn {

const char* const DeployConfigurationFactory::kId = "Zelk.Vrn.Deploy.Config";

DeployConfigurationFactory::DeployConfigurationFactory()
{
    registerDeployConfiguration<ProjectExplorer::DeployConfiguration>(kId);
    setSupportedTargetDeviceTypes({Constants::DEVICE_TYPE});
    setSupportedProjectType(Constants::PROJECT_TYPE);
    setDefaultDisplayName(QObject::tr("Deploy on Device"));
}

} // namespace Vrn
} // namespace Morvanth
