#pragma once

#include "projectexplorer/IDeviceWidget.h"

namespace Morvanth::Vrn {

// The kit and the URI of a kit device, shown read-only.
class DeviceDetailsWidget : public ProjectExplorer::IDeviceWidget
{
public:
    explicit DeviceDetailsWidget(const ProjectExplorer::IDevice::Ptr& in_pDevice, QWidget* in_pParent = nullptr);

    void updateDeviceFromUi() override;
};

} // namespace Morvanth::Vrn
