#pragma once

#include "projectexplorer/DeployConfigurationFactory.h"

namespace Morvanth {
namespace Vrn {

// Makes the deploy configurations of the plug-in's projects on its kits; their steps come from the deploy
// step factories.
class DeployConfigurationFactory : public ProjectExplorer::DeployConfigurationFactory
{
public:
    static const char* const kId;

    DeployConfigurationFactory();
};

} // namespace Vrn
} // namespace Morvanth
