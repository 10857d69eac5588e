#pragma once

#include "projectexplorer/BuildStepFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers the project deploy step to deploy step lists of the plug-in's kits.
class DeployStepProjectFactory : public ProjectExplorer::BuildStepFactory
{
public:
    DeployStepProjectFactory();
};

} // namespace Vrn
} // namespace Morvanth
