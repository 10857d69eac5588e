/*
 * Keeps the list of device factories and the default way a factory makes devices. Subclasses set
 * the name, the create flag and the construction function. Callers then look a factory up by type
 * and ask it for a new or a restored device.
 */
#include "projectexplorer/IDeviceFactory.h"

namespace ProjectExplorer {

namespace {

// Holds plain pointers without owning them, in the order of construction.
QList<IDeviceFactory*> g_cFactories;

} // namespace

IDeviceFactory::IDeviceFactory(Core::Id in_cType) : m_cType(in_cType)
{
    g_cFactories.append(this);
}

IDeviceFactory::~IDeviceFactory()
{
    g_cFactories.removeOne(this);
}

const QList<IDeviceFactory*> IDeviceFactory::allDeviceFactories()
{
    return g_cFactories;
}

// If two factories share a type, the one constructed first is found. An unknown type gives null,
// which callers must check.
IDeviceFactory* IDeviceFactory::find(Core::Id in_cType)
{
    for (IDeviceFactory* pFactory : qAsConst(g_cFactories)) {
        if (pFactory->deviceType() == in_cType)
            return pFactory;
    }
    return nullptr;
}

Core::Id IDeviceFactory::deviceType() const
{
    return m_cType;
}

QString IDeviceFactory::displayName() const
{
    return m_cDisplayName;
}

bool IDeviceFactory::canCreate() const
{
    return m_bCanCreate;
}

IDevice::Ptr IDeviceFactory::create() const
{
    return m_cConstructor ? m_cConstructor() : IDevice::Ptr();
}

bool IDeviceFactory::canRestore(const QVariantMap& in_cMap) const
{
    return IDevice::typeFromMap(in_cMap) == m_cType;
}

// Does not check the map's type itself; canRestore() is there for that.
IDevice::Ptr IDeviceFactory::restore(const QVariantMap& in_cMap) const
{
    if (!m_cConstructor)
        return IDevice::Ptr();
    const IDevice::Ptr pDevice = m_cConstructor();
    // The construction function may return null, which is passed on to the caller.
    if (pDevice)
        pDevice->fromMap(in_cMap);
    return pDevice;
}

void IDeviceFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

void IDeviceFactory::setCanCreate(bool in_bCanCreate)
{
    m_bCanCreate = in_bCanCreate;
}

void IDeviceFactory::setConstructionFunction(const std::function<IDevice::Ptr()>& in_cConstructor)
{
    m_cConstructor = in_cConstructor;
}

} // namespace ProjectExplorer
