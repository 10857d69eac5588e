#pragma once

#include "projectexplorer/IDevice.h"
#include "utils/PersistentSettings.h"

#include <QList>
#include <QObject>

namespace ProjectExplorer {

// The IDE's devices, of every device type, kept in "devices.json" in the configuration folder. At start the
// stored devices are restored by the factories of their types; entries of a type that no factory restores are
// kept as they are and written back. Announces added and removed devices, and the device list replaced as a
// whole (after the device settings were applied). Created by the project explorer plug-in; GUI thread.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    static DeviceManager* instance();
    // Puts the edited device list in place and announces it.
    static void replaceInstance();

    static QList<IDevice::Ptr> devices();
    static IDevice::Ptr find(Core::Id in_cId);
    // A device with the id of one already listed takes its place.
    static void addDevice(const IDevice::Ptr& in_pDevice);
    static void removeDevice(Core::Id in_cId);
    // The edited list of the device settings: stored, then announced with deviceListReplaced.
    static void replaceDevices(const QList<IDevice::Ptr>& in_cDevices);

    void load();
    // Nothing is written before the devices were loaded, so that an early save keeps the stored ones.
    void save() const;

signals:
    void deviceAdded(Core::Id in_cId);
    void deviceRemoved(Core::Id in_cId);
    void deviceListReplaced();

private:
    friend class ProjectExplorerPlugin;

    DeviceManager();
    ~DeviceManager() override;

    static QString fileName();

    QList<IDevice::Ptr> m_cDevices;
    QList<QVariantMap> m_cUnrestored;
    bool m_bLoaded = false;
    mutable Utils::PersistentSettings::Saved m_cSaved;
};

} // namespace ProjectExplorer
