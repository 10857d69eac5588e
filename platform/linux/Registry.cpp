/*
 * Chooses the registry store file and supplies the texts that describe it, with the environment
 * variable taking priority over the user's configuration folder.
 */
#include "platform/Registry.h"

#include "platform/linux/RegistryStore.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

QString Registry::storeFile()
{
    const QString file = qEnvironmentVariable("ZELK_REGISTRY_FILE");
    // A relative override is resolved at the time of the call, so a key that keeps the result
    // stays with its store if the working folder changes.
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

QString Registry::damagedStoreCopy(const QString& in_cFile)
{
    QString cCopy = in_cFile + QStringLiteral(".corrupt");
    // exists follows links and is false for a dangling one, so isSymLink is needed to count that
    // name as taken. The names tried are .corrupt, .corrupt.2, .corrupt.3 and so on.
    for (int n = 2; QFileInfo::exists(cCopy) || QFileInfo(cCopy).isSymLink(); ++n)
        cCopy = in_cFile + QStringLiteral(".corrupt.") + QString::number(n);
    return cCopy;
}

QString Registry::damagedStoreMessage(const QString& in_cFile)
{
    // Both texts go into one arg call, so a %2 inside the file path is not taken for a
    // placeholder.
    return QStringLiteral("The registry store %1 is damaged; it reads as empty and is not written. "
                          "Move it aside to keep it and start a new one: mv '%1' '%2'")
        .arg(in_cFile, damagedStoreCopy(in_cFile));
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
