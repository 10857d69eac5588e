#pragma once

#include "coreplugin/Id.h"

namespace ProjectExplorer {

class Kit;

// The type of device the kit builds for ("Desktop" when the kit names none).
class DeviceTypeKitInformation
{
public:
    static Core::Id id();
    static Core::Id deviceTypeId(const Kit* in_pKit);
    static void setDeviceTypeId(Kit* in_pKit, Core::Id in_cType);
};

} // namespace ProjectExplorer
