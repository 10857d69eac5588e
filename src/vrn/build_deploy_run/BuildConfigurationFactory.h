#pragma once

#include "vrn/projects/OrderedTable.h"

#include "projectexplorer/BuildConfigurationFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers the build configurations of the plug-in's projects: the base configurations of a project's records
// for Add, and for a new target either the pending configurations or those of the project file and kit.
class BuildConfigurationFactory : public ProjectExplorer::BuildConfigurationFactory
{
public:
    // Configuration key -> configuration name, in the order the entries were made.
    using Setups = Projects::OrderedTable<QString>;

    BuildConfigurationFactory();

    QList<ProjectExplorer::BuildInfo> availableBuilds(const ProjectExplorer::Target* in_pParent) const override;
    QList<ProjectExplorer::BuildInfo> availableSetups(const ProjectExplorer::Kit* in_pKit,
                                                      const QString& in_cProjectPath) const override;

    // While not empty, the set-ups of every new target are exactly these.
    void setPendingConfigurations(const Setups& in_cSetups) { m_cPending = in_cSetups; }

private:
    Setups m_cPending;
};

} // namespace Vrn
} // namespace Morvanth
