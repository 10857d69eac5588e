#pragma once

// Manual devices for tests of the device pages and dialogs: a record to add, the kit model's manual devices
// as "name|location", and an answer to the device entry dialog for a DialogAnswerer script.
#include "DialogAnswerer.h"

#include "config/Configurations.h"
#include "device/DeviceEntry.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cstring>
#include <string>
#include <vector>

namespace TestSupport {

inline Morvanth::Device::DeviceEntry deviceRecord(const std::string& in_cKit, const char* in_pUri, const char* in_pName)
{
    Morvanth::Device::DeviceEntry cDevice{};
    std::strncpy(cDevice.kit, in_cKit.c_str(), sizeof(cDevice.kit) - 1);
    std::strncpy(cDevice.uri, in_pUri, sizeof(cDevice.uri) - 1);
    std::strncpy(cDevice.description, in_pName, sizeof(cDevice.description) - 1);
    return cDevice;
}

// The manual devices of the kit model's cached list, in its order.
inline QStringList manualDevices()
{
    QStringList cDevices;
    for (const auto& cDevice : Morvanth::Config::Configurations::instance()->devices(false, true, std::string()))
        if (!(cDevice.options & Morvanth::Device::DEVICE_OPTION_DISCOVERED))
            cDevices << QString::fromUtf8(cDevice.description) + '|' + QString::fromUtf8(cDevice.uri);
    return cDevices;
}

// Removes every manual device from the kit model.
inline void removeManualDevices()
{
    auto* pKits = Morvanth::Config::Configurations::instance();
    for (const auto& cDevice : std::vector<Morvanth::Device::DeviceEntry>(pKits->devices(false, true, std::string())))
        if (!(cDevice.options & Morvanth::Device::DEVICE_OPTION_DISCOVERED))
            pKits->removeDevice(cDevice.kit, cDevice.uri);
}

// Answers the device entry dialog with the name and location.
inline void fillEntryDialog(const QString& in_cName, const QString& in_cUri, DialogAnswerer& io_cDialogs)
{
    io_cDialogs.run([in_cName, in_cUri](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>("lineEdit_description")->setText(in_cName);
        in_pDialog->findChild<QLineEdit*>("lineEdit_location")->setText(in_cUri);
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace TestSupport
