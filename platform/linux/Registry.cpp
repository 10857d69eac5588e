#include "platform/Registry.h"

#include "platform/linux/RegistryStore.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

QString Registry::storeFile()
{
    const QString file = qEnvironmentVariable("ZELK_REGISTRY_FILE");
    return file.isEmpty() ? defaultStoreFile() : QFileInfo(file).absoluteFilePath();
}

QString Registry::defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/zelk/registry.json");
}

Registry::StoreStatus Registry::storeStatus(const QString& in_cFile)
{
    return RegistryStore::read(in_cFile).status;
}

QString Registry::rootName(Root in_nRoot)
{
    return in_nRoot == CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString Registry::viewName(View in_nView)
{
    return in_nView == View32 ? QStringLiteral("32") : QStringLiteral("64");
}

} // namespace Platform
