/*
 * Holds its device by shared pointer, so the device lives at least as long as the widget.
 */
#include "projectexplorer/IDeviceWidget.h"

namespace ProjectExplorer {

IDeviceWidget::IDeviceWidget(const IDevice::Ptr& in_pDevice, QWidget* in_pParent)
    : QWidget(in_pParent), m_pDevice(in_pDevice)
{
}

IDevice::Ptr IDeviceWidget::device() const
{
    return m_pDevice;
}

} // namespace ProjectExplorer
