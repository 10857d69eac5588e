/*
 * Holds what devices of every type have in common: identity, origin, name, machine type and state.
 * A concrete type passes its type id to the constructor and sets the id with setupId(), or both
 * are read back by fromMap(). toMap() and fromMap() are a pair and must handle the same keys.
 */
#include "projectexplorer/IDevice.h"

namespace ProjectExplorer {

namespace {

// Renaming a key makes fromMap() miss that value in maps written earlier.
const char g_cTypeKey[] = "DeviceType";
const char g_cIdKey[] = "InternalId";
const char g_cNameKey[] = "Name";
const char g_cOriginKey[] = "Origin";
const char g_cMachineTypeKey[] = "Type";

} // namespace

IDevice::IDevice(Core::Id in_cType) : m_cType(in_cType) {}

// The sharing base starts afresh, so the copy is not tied to the original's shared pointers. The
// id is copied as well, so both count as the same device wherever ids are compared.
IDevice::IDevice(const IDevice& in_cOther)
    : QEnableSharedFromThis<IDevice>(), m_cType(in_cOther.m_cType), m_cId(in_cOther.m_cId),
      m_eOrigin(in_cOther.m_eOrigin), m_cDisplayName(in_cOther.m_cDisplayName),
      m_eMachineType(in_cOther.m_eMachineType), m_eDeviceState(in_cOther.m_eDeviceState)
{
}

IDevice::~IDevice() = default;

Core::Id IDevice::type() const
{
    return m_cType;
}

Core::Id IDevice::id() const
{
    return m_cId;
}

IDevice::Origin IDevice::origin() const
{
    return m_eOrigin;
}

bool IDevice::isAutoDetected() const
{
    return m_eOrigin == AutoDetected;
}

QString IDevice::displayName() const
{
    return m_cDisplayName;
}

void IDevice::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

IDevice::MachineType IDevice::machineType() const
{
    return m_eMachineType;
}

void IDevice::setMachineType(MachineType in_eType)
{
    m_eMachineType = in_eType;
}

IDevice::DeviceState IDevice::deviceState() const
{
    return m_eDeviceState;
}

void IDevice::setDeviceState(DeviceState in_eState)
{
    m_eDeviceState = in_eState;
}

void IDevice::setupId(Origin in_eOrigin, Core::Id in_cId)
{
    m_eOrigin = in_eOrigin;
    m_cId = in_cId;
}

IDevice::DeviceInfo IDevice::deviceInformation() const
{
    return {};
}

bool IDevice::canAutoDetectPorts() const
{
    return false;
}

// Overwrites the type given to the constructor as well. The device state is not part of the map
// and stays as it was.
void IDevice::fromMap(const QVariantMap& in_cMap)
{
    m_cType = typeFromMap(in_cMap);
    m_cId = idFromMap(in_cMap);
    m_cDisplayName = in_cMap.value(QLatin1String(g_cNameKey)).toString();
    // A map without an origin gives a manually added device, and one without a machine type gives
    // hardware.
    m_eOrigin = Origin(in_cMap.value(QLatin1String(g_cOriginKey), ManuallyAdded).toInt());
    m_eMachineType = MachineType(in_cMap.value(QLatin1String(g_cMachineTypeKey), Hardware).toInt());
}

QVariantMap IDevice::toMap() const
{
    QVariantMap cMap;
    cMap.insert(QLatin1String(g_cTypeKey), m_cType.toString());
    cMap.insert(QLatin1String(g_cIdKey), m_cId.toString());
    cMap.insert(QLatin1String(g_cNameKey), m_cDisplayName);
    // The enum values are stored as numbers, ManuallyAdded as 0 and AutoDetected as 1, so
    // reordering the enums would change the meaning of stored maps.
    cMap.insert(QLatin1String(g_cOriginKey), int(m_eOrigin));
    cMap.insert(QLatin1String(g_cMachineTypeKey), int(m_eMachineType));
    return cMap;
}

// Gives a null pointer unless a QSharedPointer already owns the device.
IDevice::Ptr IDevice::sharedFromThis()
{
    return QEnableSharedFromThis<IDevice>::sharedFromThis();
}

// Static, so that a factory can check a map's type before any device exists.
Core::Id IDevice::typeFromMap(const QVariantMap& in_cMap)
{
    return Core::Id::fromString(in_cMap.value(QLatin1String(g_cTypeKey)).toString());
}

Core::Id IDevice::idFromMap(const QVariantMap& in_cMap)
{
    return Core::Id::fromString(in_cMap.value(QLatin1String(g_cIdKey)).toString());
}

} // namespace ProjectExplorer
