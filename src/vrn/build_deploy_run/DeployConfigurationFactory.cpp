/*
 * Registers the stock deploy configuration type under kId for the plug-in's project type and
 * device type, and supplies the lambda that makes its settings page.
 */
#include "vrn/build_deploy_run/DeployConfigurationFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployConfigurationWidget.h"

#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ToolChainKitInformation.h"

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
    setConfigWidgetCreator([](ProjectExplorer::Target* in_pTarget) -> ProjectExplorer::NamedWidget* {
        // No page is made without a target or when the kit has no C tool chain. The short-circuit
        // also keeps kit() from being called on a null target.
        if (!in_pTarget || !ProjectExplorer::ToolChainKitInformation::toolChain(in_pTarget->kit(), Core::Id("C")))
            return nullptr;
        return new DeployConfigurationWidget(in_pTarget->activeDeployConfiguration());
    });
}

} // namespace Vrn
} // namespace Morvanth
