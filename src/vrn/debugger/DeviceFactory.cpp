/*
 * Makes devices for the IDE in two ways: create asks the user through a dialog and also offers the
 * entry to the kit model, while restore rebuilds a device from a stored map, whose type canRestore
 * checks.
 */
#include "vrn/debugger/DeviceFactory.h"

#include "config/Configurations.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "debugger/dialogs/DeviceSelectDialog.h"
#include "debugger/dialogs/EditDeviceDialog.h"
#include "vrn/debugger/Device.h"

#include <QMainWindow>

namespace Morvanth::Vrn::Plugin {

DeviceFactory::DeviceFactory(Core::Id in_cType) : ProjectExplorer::IDeviceFactory(in_cType)
{
    setObjectName(QStringLiteral("Morvanth::Vrn::DeviceFactory"));
    setDisplayName(QStringLiteral("Tarnwick"));
    setCanCreate(true);
}

// A device the kit model cannot record is still the user's device; the messages pane says so.
ProjectExplorer::IDevice::Ptr DeviceFactory::create() const
{
    Morvanth::Debugger::EditDeviceDialog cDialog(Core::ICore::mainWindow());
    // A cancelled dialog yields a null pointer and records nothing.
    if (cDialog.exec() != QDialog::Accepted)
        return {};
    // Zeroed so that whatever the dialog leaves unset reads as empty text and no options.
    Morvanth::Device::DeviceEntry cEntry{};
    cDialog.getDevice(&cEntry);
    const ProjectExplorer::IDevice::Ptr pDevice(new Device(cEntry));
    Config::Configurations* pKits = Config::Configurations::instance();
    if (!pKits->addDevice(cEntry))
        Core::MessageManager::write(
            tr("Could not record the device '%1' (%2) in the kit's device list: %3")
                .arg(pDevice->displayName(), QString::fromUtf8(cEntry.uri),
                     Morvanth::Debugger::DeviceSelectDialog::manualListRefusal(pKits->manualDeviceResult())));
    return pDevice;
}

bool DeviceFactory::canRestore(const QVariantMap& in_cMap) const
{
    return ProjectExplorer::IDevice::typeFromMap(in_cMap) == Core::Id(typeId);
}

ProjectExplorer::IDevice::Ptr DeviceFactory::restore(const QVariantMap& in_cMap) const
{
    // Starts from a zeroed entry, whose derived id is just ":", and lets fromMap fill in the
    // stored kit, URI, description and options.
    const ProjectExplorer::IDevice::Ptr pDevice(new Device(Morvanth::Device::DeviceEntry{}));
    pDevice->fromMap(in_cMap);
    return pDevice;
}

} // namespace Morvanth::Vrn::Plugin
