#pragma once

#include "projectexplorer/RunConfigurationFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers one run configuration, "Run on Device", per target of the plug-in's projects on its kits.
class RunConfigurationFactory : public ProjectExplorer::RunConfigurationFactory
{
public:
    static const char* const kId;

    RunConfigurationFactory();

    QList<ProjectExplorer::RunConfigurationCreationInfo> availableCreators(ProjectExplorer::Target* in_pParent) const override;
};

} // namespace Vrn
} // namespace Morvanth
