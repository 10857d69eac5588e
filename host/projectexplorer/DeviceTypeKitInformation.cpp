#include "projectexplorer/DeviceTypeKitInformation.h"

#include "projectexplorer/Kit.h"
#include "projectexplorer/ProjectExplorerConstants.h"

namespace ProjectExplorer {

Core::Id DeviceTypeKitInformation::id()
{
    return "PE.Profile.DeviceType";
}

// Asked for every factory a target meets: each thread remembers the answer for the kit as it last saw it
// (a revision is never given to two kit states).
Core::Id DeviceTypeKitInformation::deviceTypeId(const Kit* in_pKit)
{
    if (!in_pKit)
        return Core::Id();
    struct Last
    {
        const Kit* pKit = nullptr;
        quint64 nRevision = 0;
        Core::Id cType;
    };
    thread_local Last s_cLast;
    if (s_cLast.pKit == in_pKit && s_cLast.nRevision == in_pKit->revision())
        return s_cLast.cType;
    const Core::Id cKey = id();
    const Core::Id cType = in_pKit->hasValue(cKey) ? Core::Id::fromString(in_pKit->value(cKey).toString())
                                                   : Core::Id(Constants::DESKTOP_DEVICE_TYPE);
    s_cLast = {in_pKit, in_pKit->revision(), cType};
    return cType;
}

void DeviceTypeKitInformation::setDeviceTypeId(Kit* in_pKit, Core::Id in_cType)
{
    if (in_pKit)
        in_pKit->setValue(id(), in_cType.toString());
}

} // namespace ProjectExplorer
