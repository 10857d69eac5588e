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
    // On the active target (or without one) a new configuration; on another target copies of the active
    // target's configurations: the first is returned, the others are added to the target.
    ProjectExplorer::RunConfiguration* create(ProjectExplorer::Target* in_pParent, Core::Id in_cId) const override;
    ProjectExplorer::RunConfiguration* restore(ProjectExplorer::Target* in_pParent, const QVariantMap& in_cMap) const override;
};

} // namespace Vrn
} // namespace Morvanth
