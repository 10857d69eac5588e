#pragma once

#include "platform/Registry.h"
#include "platform/linux/RegistryNode.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace Platform {

// Reading and writing the store file (form and locking in Registry.h). The tree's top keys are the shared
// "HKEY_CURRENT_USER" and the views ("32", "64") with "HKEY_LOCAL_MACHINE" below each.
class RegistryStore
{
public:
    struct Snapshot
    {
        Registry::StoreStatus status = Registry::StoreUnreadable;
        std::shared_ptr<const RegistryNode> tree;   // null only when unreadable
    };
    enum Edit { EditFailed, EditNone, EditDone };
    using Editor = std::function<Edit(RegistryNode&)>;

    static Snapshot read(const QString& in_cFile);
    // Runs the editor on the present tree under the store's lock and writes the tree when it reports a
    // change. False when the editor fails or the store cannot be read or written, or is damaged.
    static bool modify(const QString& in_cFile, const Editor& in_cEditor);

    static QStringList rootPath(Registry::Root in_nRoot, Registry::View in_nView);

private:
    static Snapshot parse(const QByteArray& in_cBytes);
    static bool parseRoots(const QJsonObject& in_cTop, int in_nVersion, RegistryNode& io_cTree);
    static QByteArray serialize(const RegistryNode& in_cTree);
    static RegistryNode emptyTree();
    static bool write(const QString& in_cFile, const RegistryNode& in_cTree);
};

} // namespace Platform
