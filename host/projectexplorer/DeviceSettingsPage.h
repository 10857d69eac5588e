#pragma once

#include "projectexplorer/IDevice.h"

#include "coreplugin/IOptionsPage.h"

#include <QPointer>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace ProjectExplorer {

class IDeviceWidget;

// Tools > Options > Devices: the devices by device type, a device's details, and Add, which asks the chosen
// type's factory for a new device. The page edits a copy of the list; apply hands it to the device manager.
class DeviceSettingsPage : public Core::IOptionsPage
{
    Q_OBJECT

public:
    explicit DeviceSettingsPage(QObject* in_pParent = nullptr);

    QWidget* widget() override;
    void apply() override;
    void finish() override;

private:
    void fillTypes();
    void fillDevices();
    void onAdd();
    void onCurrentDeviceChanged();

    QPointer<QWidget> m_pWidget;
    QComboBox* m_pTypes = nullptr;
    QPushButton* m_pAdd = nullptr;
    QTreeWidget* m_pDevices = nullptr;
    QVBoxLayout* m_pDetailsLayout = nullptr;
    QPointer<IDeviceWidget> m_pDetails;
    QList<IDevice::Ptr> m_cEdited;
    bool m_bChanged = false;
};

} // namespace ProjectExplorer
