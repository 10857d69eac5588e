#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace ProjectExplorer {

class DeviceProcessSignalOperation;
class IDeviceWidget;

// One device of a device type. The device manager keeps devices by id; the device settings page shows
// them with the widget the device makes. A device is shared: it can hand out a shared pointer to itself.
class IDevice : public QEnableSharedFromThis<IDevice>
{
public:
    using Ptr = QSharedPointer<IDevice>;
    using ConstPtr = QSharedPointer<const IDevice>;
    using DeviceInfo = QList<QPair<QString, QString>>;

    enum Origin { ManuallyAdded, AutoDetected };
    enum MachineType { Hardware, Emulator };
    enum DeviceState { DeviceReadyToUse, DeviceConnected, DeviceDisconnected, DeviceStateUnknown };

    virtual ~IDevice();

    Core::Id type() const;
    Core::Id id() const;
    Origin origin() const;
    bool isAutoDetected() const;
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    MachineType machineType() const;
    void setMachineType(MachineType in_eType);
    DeviceState deviceState() const;
    void setDeviceState(DeviceState in_eState);

    virtual DeviceInfo deviceInformation() const;
    virtual QString displayType() const = 0;
    virtual IDeviceWidget* createWidget() = 0;
    virtual bool canAutoDetectPorts() const;
    virtual QSharedPointer<DeviceProcessSignalOperation> signalOperation() const = 0;
    virtual void fromMap(const QVariantMap& in_cMap);
    virtual QVariantMap toMap() const;
    virtual Ptr clone() const = 0;

    Ptr sharedFromThis();

    static Core::Id typeFromMap(const QVariantMap& in_cMap);
    static Core::Id idFromMap(const QVariantMap& in_cMap);

protected:
    explicit IDevice(Core::Id in_cType);
    IDevice(const IDevice& in_cOther);
    IDevice& operator=(const IDevice&) = delete;

    void setupId(Origin in_eOrigin, Core::Id in_cId);

private:
    Core::Id m_cType;
    Core::Id m_cId;
    Origin m_eOrigin = ManuallyAdded;
    QString m_cDisplayName;
    MachineType m_eMachineType = Hardware;
    DeviceState m_eDeviceState = DeviceStateUnknown;
};

} // namespace ProjectExplorer
