#pragma once

#include "device/DeviceEntry.h"
#include "projectexplorer/IDevice.h"

#include <QString>

namespace Morvanth::Vrn::Plugin {

// A device of a kit as the IDE's device list keeps it: one device entry of the kit model, identified by its
// kit and URI.
class Device : public ProjectExplorer::IDevice
{
public:
    static constexpr char extraInfoKey[] = "Zelk.Device.ExtraInfo";

    explicit Device(const Morvanth::Device::DeviceEntry& in_cEntry);

    DeviceInfo deviceInformation() const override;
    QString displayType() const override;
    ProjectExplorer::IDeviceWidget* createWidget() override;
    bool canAutoDetectPorts() const override;
    QSharedPointer<ProjectExplorer::DeviceProcessSignalOperation> signalOperation() const override;
    void fromMap(const QVariantMap& in_cMap) override;
    QVariantMap toMap() const override;
    Ptr clone() const override;

    QString kitURI() const;
    QString deviceURI() const;
    const Morvanth::Device::DeviceEntry& entry() const { return m_cEntry; }

    // The host id of a device: kit identifier and device URI.
    static Core::Id deviceId(const Morvanth::Device::DeviceEntry& in_cEntry);

private:
    Device(const Device& in_cOther) = default;

    void setupIdentity();

    Morvanth::Device::DeviceEntry m_cEntry;
};

} // namespace Morvanth::Vrn::Plugin
