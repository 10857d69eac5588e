#pragma once

#include "projectexplorer/IDeviceFactory.h"

namespace Morvanth::Vrn::Plugin {

// The IDE's device type of the kits' debug devices. A user adds a device through the device entry dialog; the
// device also goes to the kit model's hand-entered devices.
class DeviceFactory : public ProjectExplorer::IDeviceFactory
{
public:
    static constexpr char typeId[] = "Zelk.Device.Type";

    explicit DeviceFactory(Core::Id in_cType = Core::Id(typeId));

    ProjectExplorer::IDevice::Ptr create() const override;
    bool canRestore(const QVariantMap& in_cMap) const override;
    // A device read back from the IDE's device list.
    ProjectExplorer::IDevice::Ptr restore(const QVariantMap& in_cMap) const override;
};

} // namespace Morvanth::Vrn::Plugin
