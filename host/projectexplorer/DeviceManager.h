#pragma once

#include <QObject>

namespace ProjectExplorer {

// The IDE's devices. Announces when its device list is replaced as a whole (after the device settings were
// applied). Created by the project explorer plug-in.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    static DeviceManager* instance();
    // Puts the edited device list in place and announces it.
    static void replaceInstance();

signals:
    void deviceListReplaced();

private:
    friend class ProjectExplorerPlugin;

    DeviceManager();
    ~DeviceManager() override;
};

} // namespace ProjectExplorer
