#pragma once

#include "projectexplorer/IDevice.h"

#include <QWidget>

namespace ProjectExplorer {

// The details of one device on the device settings page.
class IDeviceWidget : public QWidget
{
    Q_OBJECT

public:
    // Takes the form's values into the device.
    virtual void updateDeviceFromUi() = 0;

protected:
    explicit IDeviceWidget(const IDevice::Ptr& in_pDevice, QWidget* in_pParent = nullptr);

    IDevice::Ptr device() const;

private:
    IDevice::Ptr m_pDevice;
};

} // namespace ProjectExplorer
