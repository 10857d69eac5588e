#pragma once

#include "projectexplorer/BuildStepFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers the build step, as a clean step, to clean step lists of the plug-in's kits.
class CleanStepFactory : public ProjectExplorer::BuildStepFactory
{
public:
    CleanStepFactory();
};

} // namespace Vrn
} // namespace Morvanth
