/*
 * Keeps the device list of the single manager object and stores it as a count plus numbered
 * entries. load splits the stored entries into devices that a factory restores and raw maps that
 * none does, and save writes both groups back. The static functions work on the instance set by
 * the constructor; without one they change nothing and find no devices. Each change of the list is
 * saved first and announced afterwards.
 */
#include "projectexplorer/DeviceManager.h"

#include "projectexplorer/IDeviceFactory.h"

#include "coreplugin/ICore.h"

#include <QDir>

#include <algorithm>

namespace ProjectExplorer {

namespace {

DeviceManager* g_pInstance = nullptr;

const char g_cCountKey[] = "DeviceManager.DeviceCount";
const char g_cDataKey[] = "DeviceManager.Device.";

IDevice::Ptr restoreDevice(const QVariantMap& in_cMap)
{
    for (IDeviceFactory* pFactory : IDeviceFactory::allDeviceFactories()) {
        // The first factory that accepts the map decides. If its restore gives null, load treats
        // the entry like one without a factory and keeps the raw map.
        if (pFactory->canRestore(in_cMap))
            return pFactory->restore(in_cMap);
    }
    return IDevice::Ptr();
}

} // namespace

DeviceManager::DeviceManager()
{
    g_pInstance = this;
}

DeviceManager::~DeviceManager()
{
    g_pInstance = nullptr;
}

DeviceManager* DeviceManager::instance()
{
    return g_pInstance;
}

void DeviceManager::replaceInstance()
{
    if (g_pInstance)
        emit g_pInstance->deviceListReplaced();
}

QString DeviceManager::fileName()
{
    return QDir(Core::ICore::userResourcePath()).filePath(QStringLiteral("devices.json"));
}

QList<IDevice::Ptr> DeviceManager::devices()
{
    // Returns the list by value, so a caller can go on iterating its copy while devices are added
    // or removed.
    return g_pInstance ? g_pInstance->m_cDevices : QList<IDevice::Ptr>();
}

IDevice::Ptr DeviceManager::find(Core::Id in_cId)
{
    for (const IDevice::Ptr& pDevice : devices()) {
        if (pDevice->id() == in_cId)
            return pDevice;
    }
    return IDevice::Ptr();
}

void DeviceManager::addDevice(const IDevice::Ptr& in_pDevice)
{
    if (!g_pInstance || !in_pDevice)
        return;
    QList<IDevice::Ptr>& cDevices = g_pInstance->m_cDevices;
    const auto it = std::find_if(cDevices.begin(), cDevices.end(),
                                 [&](const IDevice::Ptr& pDevice) { return pDevice->id() == in_pDevice->id(); });
    // A device with a known id is replaced at its old position, which keeps the order; deviceAdded
    // is emitted in both cases.
    if (it != cDevices.end())
        *it = in_pDevice;
    else
        cDevices.append(in_pDevice);
    g_pInstance->save();
    emit g_pInstance->deviceAdded(in_pDevice->id());
}

void DeviceManager::removeDevice(Core::Id in_cId)
{
    if (!g_pInstance)
        return;
    QList<IDevice::Ptr>& cDevices = g_pInstance->m_cDevices;
    // remove_if only moves the devices to keep to the front and answers where the rest begins. The
    // end means that nothing matched, so there is nothing to save or announce.
    const auto it = std::remove_if(cDevices.begin(), cDevices.end(),
                                   [&](const IDevice::Ptr& pDevice) { return pDevice->id() == in_cId; });
    if (it == cDevices.end())
        return;
    cDevices.erase(it, cDevices.end());
    g_pInstance->save();
    emit g_pInstance->deviceRemoved(in_cId);
}

void DeviceManager::replaceDevices(const QList<IDevice::Ptr>& in_cDevices)
{
    if (!g_pInstance)
        return;
    g_pInstance->m_cDevices = in_cDevices;
    g_pInstance->save();
    // Emits deviceListReplaced once for the whole list, with no added or removed signals for
    // single devices.
    replaceInstance();
}

void DeviceManager::load()
{
    QString cError;
    const QVariantMap cData = Utils::PersistentSettings::load(fileName(), &m_cSaved, &cError);
    if (!cError.isEmpty())
        qWarning("%s", qPrintable(cError));
    // Both lists are emptied first, so loading again does not double the entries.
    m_cDevices.clear();
    m_cUnrestored.clear();
    const int nCount = cData.value(QLatin1String(g_cCountKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        const QVariantMap cMap = cData.value(QLatin1String(g_cDataKey) + QString::number(i)).toMap();
        if (const IDevice::Ptr pDevice = restoreDevice(cMap))
            m_cDevices.append(pDevice);
        else
            m_cUnrestored.append(cMap);
    }
    // Set last, because save writes nothing until this flag is true.
    m_bLoaded = true;
}

void DeviceManager::save() const
{
    if (!m_bLoaded)
        return;
    QVariantMap cData;
    int nCount = 0;
    for (const IDevice::Ptr& pDevice : m_cDevices)
        cData.insert(QLatin1String(g_cDataKey) + QString::number(nCount++), pDevice->toMap());
    // Numbering runs on from the devices: two devices and one raw map give entries 0, 1 and 2 and
    // a count of 3. The raw maps thus end up behind the devices, whatever their place was before.
    for (const QVariantMap& cMap : m_cUnrestored)
        cData.insert(QLatin1String(g_cDataKey) + QString::number(nCount++), cMap);
    cData.insert(QLatin1String(g_cCountKey), nCount);
    QString cError;
    if (!Utils::PersistentSettings::save(fileName(), cData, &m_cSaved, &cError))
        qWarning("%s", qPrintable(cError));
}

} // namespace ProjectExplorer
