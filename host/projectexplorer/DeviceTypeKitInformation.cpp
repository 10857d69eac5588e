#include "projectexplorer/DeviceTypeKitInformation.h"

#include "projectexplorer/Kit.h"
#include "projectexplorer/ProjectExplorerConstants.h"

namespace ProjectExplorer {

Core::Id DeviceTypeKitInformation::id()
{
    return "PE.Profile.DeviceType";
}

Core::Id DeviceTypeKitInformation::deviceTypeId(const Kit* in_pKit)
{
    if (!in_pKit || !in_pKit->hasValue(id()))
        return in_pKit ? Core::Id(Constants::DESKTOP_DEVICE_TYPE) : Core::Id();
    return Core::Id::fromString(in_pKit->value(id()).toString());
}

void DeviceTypeKitInformation::setDeviceTypeId(Kit* in_pKit, Core::Id in_cType)
{
    if (in_pKit)
        in_pKit->setValue(id(), in_cType.toString());
}

} // namespace ProjectExplorer
