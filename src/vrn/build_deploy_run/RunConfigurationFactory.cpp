#include "vrn/build_deploy_run/RunConfigurationFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/Target.h"

namespace Morvanth {
namespace Vrn {

const char* const RunConfigurationFactory::kId = "Zelk.Vrn.Run.RunConfig";

RunConfigurationFactory::RunConfigurationFactory()
{
    registerRunConfiguration<ProjectExplorer::RunConfiguration>(kId);
    addSupportedProjectType(Constants::PROJECT_TYPE);
    setDisplayName(QStringLiteral("Run on Device"));
}

QList<ProjectExplorer::RunConfigurationCreationInfo>
RunConfigurationFactory::availableCreators(ProjectExplorer::Target* in_pParent) const
{
    if (!in_pParent || !ToolChain::ofKit(in_pParent->kit()))
        return {};
    return ProjectExplorer::RunConfigurationFactory::availableCreators(in_pParent);
}

} // namespace Vrn
} // namespace Morvanth
