/*
 * Gives an offered build configuration its factory link and its comparison.
 */
#include "projectexplorer/BuildInfo.h"

namespace ProjectExplorer {

BuildInfo::BuildInfo(const BuildConfigurationFactory* in_pFactory) : m_pFactory(in_pFactory) {}

const BuildConfigurationFactory* BuildInfo::factory() const
{
    return m_pFactory;
}

// Leaves out extraInfo, so two offers that differ only there count as equal.
bool operator==(const BuildInfo& in_cA, const BuildInfo& in_cB)
{
    return in_cA.factory() == in_cB.factory() && in_cA.displayName == in_cB.displayName
           && in_cA.typeName == in_cB.typeName && in_cA.buildDirectory == in_cB.buildDirectory
           && in_cA.kitId == in_cB.kitId && in_cA.buildType == in_cB.buildType;
}

} // namespace ProjectExplorer
