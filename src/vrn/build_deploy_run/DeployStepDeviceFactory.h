#pragma once

#include "projectexplorer/BuildStepFactory.h"

namespace Morvanth {
namespace Vrn {

// Offers the device deploy step to deploy step lists of the plug-in's kits.
class DeployStepDeviceFactory : public ProjectExplorer::BuildStepFactory
{
public:
    DeployStepDeviceFactory();
};

} // namespace Vrn
} // namespace Morvanth
