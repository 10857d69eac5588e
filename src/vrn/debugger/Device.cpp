/*
 * Wraps one device entry with fixed-size text fields as a device of the IDE's list and converts it
 * to and from the stored map. Text enters the entry through setField and is read through
 * fieldText, so length limits and termination are handled in those two places. The constructor
 * derives id, name and origin from the entry; fromMap replaces the entry later without deriving
 * them again.
 */
#include "vrn/debugger/Device.h"

#include "debugger/dialogs/EditDeviceDialog.h"
#include "vrn/debugger/DeviceDetailsWidget.h"
#include "vrn/debugger/DeviceFactory.h"

#include <cstring>

namespace Morvanth::Vrn::Plugin {

namespace {

// toMap and fromMap share these keys; after a change of one, devices stored earlier would read
// back with that field empty.
const char g_cKitKey[] = "KitURI";
const char g_cUriKey[] = "DeviceURI";
const char g_cDescriptionKey[] = "DeviceDescription";
const char g_cOptionsKey[] = "DeviceOptions";

// The text as UTF-8 in the field, cut at a character boundary so that its terminating zero fits.
template <std::size_t N>
void setField(char (&out_cField)[N], const QString& in_cText)
{
    // A field of 8 bytes takes at most 7 bytes of text.
    const QByteArray cBytes = Morvanth::Debugger::EditDeviceDialog::utf8Within(in_cText, int(N) - 1);
    // Clearing the whole field first supplies the terminating zero and removes the rest of a
    // longer earlier text.
    std::memset(out_cField, 0, N);
    std::memcpy(out_cField, cBytes.constData(), std::size_t(cBytes.size()));
}

template <std::size_t N>
QString fieldText(const char (&in_cField)[N])
{
    // The length is bounded by the field, so a text that fills it without a terminating zero is
    // read only to the field's end.
    return QString::fromUtf8(in_cField, int(qstrnlen(in_cField, N)));
}

} // namespace

Device::Device(const Morvanth::Device::DeviceEntry& in_cEntry)
    : ProjectExplorer::IDevice(Core::Id(DeviceFactory::typeId)), m_cEntry(in_cEntry)
{
    setupIdentity();
}

void Device::setupIdentity()
{
    setupId(m_cEntry.options & Morvanth::Device::DEVICE_OPTION_DISCOVERED ? AutoDetected : ManuallyAdded,
            deviceId(m_cEntry));
    setMachineType(Hardware);
    setDisplayName(fieldText(m_cEntry.description));
    setDeviceState(DeviceReadyToUse);
}

Core::Id Device::deviceId(const Morvanth::Device::DeviceEntry& in_cEntry)
{
    // Entries with the same kit and URI get the same id, whatever their description or options;
    // kit "k" and URI "u" give "k:u".
    return Core::Id::fromString(fieldText(in_cEntry.kit) + QLatin1Char(':') + fieldText(in_cEntry.uri));
}

ProjectExplorer::IDevice::DeviceInfo Device::deviceInformation() const
{
    return {};
}

QString Device::displayType() const
{
    return QStringLiteral("Zelk Devices");
}

ProjectExplorer::IDeviceWidget* Device::createWidget()
{
    return new Morvanth::Vrn::DeviceDetailsWidget(sharedFromThis());
}

bool Device::canAutoDetectPorts() const
{
    return m_cEntry.options & Morvanth::Device::DEVICE_OPTION_DISCOVERED;
}

QSharedPointer<ProjectExplorer::DeviceProcessSignalOperation> Device::signalOperation() const
{
    return {};
}

// Missing keys give empty texts and no options.
void Device::fromMap(const QVariantMap& in_cMap)
{
    ProjectExplorer::IDevice::fromMap(in_cMap);
    const QVariantMap cInfo = in_cMap.value(QLatin1String(extraInfoKey)).toMap();
    setField(m_cEntry.kit, cInfo.value(QLatin1String(g_cKitKey)).toString());
    setField(m_cEntry.uri, cInfo.value(QLatin1String(g_cUriKey)).toString());
    setField(m_cEntry.description, cInfo.value(QLatin1String(g_cDescriptionKey)).toString());
    m_cEntry.options = cInfo.value(QLatin1String(g_cOptionsKey)).toUInt();
}

QVariantMap Device::toMap() const
{
    QVariantMap cMap = ProjectExplorer::IDevice::toMap();
    cMap.insert(QLatin1String(extraInfoKey), QVariantMap{{QLatin1String(g_cKitKey), kitURI()},
                                                         {QLatin1String(g_cUriKey), deviceURI()},
                                                         {QLatin1String(g_cDescriptionKey), fieldText(m_cEntry.description)},
                                                         {QLatin1String(g_cOptionsKey), m_cEntry.options}});
    return cMap;
}

ProjectExplorer::IDevice::Ptr Device::clone() const
{
    // The copy constructor is private, so code outside the class copies a device through here; the
    // entry is copied along.
    return Ptr(new Device(*this));
}

QString Device::kitURI() const
{
    return fieldText(m_cEntry.kit);
}

QString Device::deviceURI() const
{
    return fieldText(m_cEntry.uri);
}

} // namespace Morvanth::Vrn::Plugin
