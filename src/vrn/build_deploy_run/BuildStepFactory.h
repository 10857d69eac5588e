#pragma once

#include "projectexplorer/BuildStepFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers the build step to build step lists of the plug-in's kits.
class BuildStepFactory : public ProjectExplorer::BuildStepFactory
{
public:
    BuildStepFactory();
};

} // namespace Vrn
} // namespace Morvanth
