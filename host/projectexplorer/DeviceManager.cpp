#include "projectexplorer/DeviceManager.h"

namespace ProjectExplorer {

namespace {

DeviceManager* g_pInstance = nullptr;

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

} // namespace ProjectExplorer
