/*
 * Turns the C kit calls into calls on the one process-wide manager. Null pointers and the invalid
 * handle are turned away here, while dk_find, dk_get_value and dk_get_info pass a null handle on
 * and leave its code to the manager. dk_open, dk_get_kit and dk_list_kits put the caller's roots
 * in force with a RootsScope that lasts for the call. An open handle is the description tree
 * itself and ends with dk_close; records, lists and texts are blocks in the manager's pools and
 * end with the matching dk_free_ function.
 */
#include "config/DevkitFunctions.h"

#include "config/ElementText.h"
#include "config/KitCompatibility.h"
#include "config/KitDescription.h"
#include "config/RootsScope.h"
#include "config/WinDevkitManager.h"
#include "config/XMLdocument.h"

using Morvanth::Config::DevkitManager;
using Morvanth::Config::RootsScope;
using Morvanth::Config::WinDevkitManager;
using Pool = DevkitManager::Pool;

namespace {

DevkitManager& manager()
{
    return WinDevkitManager::instance();
}

DevkitManager::XMLdocument* tree(DK_HANDLE in_pHandle)
{
    return static_cast<DevkitManager::XMLdocument*>(in_pHandle);
}

// The manager looks the address up in the pool of that kind, so a foreign pointer or a block of
// another kind gives DK_FAILED without being read, and the caller's pointer is cleared after a
// success only.
template<typename T>
int freeBlock(Pool in_nPool, T** io_pBlock)
{
    if (!io_pBlock || !manager().release(in_nPool, *io_pBlock))
        return DK_FAILED;
    *io_pBlock = nullptr;
    return DK_OK;
}

} // namespace

extern "C" {

DK_HANDLE dk_open(const DK_LIST* roots, const char* folder)
{
    if (!folder)
        return DK_INVALID_HANDLE;
    const RootsScope scope(manager(), roots);
    DevkitManager::LockList locks;
    DevkitManager::XMLdocument* kit = Morvanth::Config::loadKit(manager(), locks, folder);
    return kit ? kit : DK_INVALID_HANDLE;
}

int dk_close(DK_HANDLE handle)
{
    if (handle == DK_INVALID_HANDLE)
        return DK_FAILED;
    if (!handle)
        return DK_NULL_HANDLE;
    // The tree is in no pool, hence the plain delete: a handle must be closed once only.
    delete tree(handle);
    return DK_OK;
}

int dk_find(DK_HANDLE handle, const char* pattern, DK_LIST** list)
{
    if (handle == DK_INVALID_HANDLE || !pattern || !list)
        return DK_FAILED;
    return manager().find(tree(handle), pattern, list);
}

int dk_get_value(DK_HANDLE handle, const char* uri, char** value)
{
    if (handle == DK_INVALID_HANDLE || !uri || !value)
        return DK_FAILED;
    return manager().getValue(tree(handle), uri, value);
}

int dk_get_info(DK_HANDLE handle, DK_INFO* info)
{
    if (handle == DK_INVALID_HANDLE || !info)
        return DK_FAILED;
    // This read is strict, and it also writes its defaults into the tree, so a later dk_find on
    // the same handle lists them.
    return DevkitManager::getInfo(tree(handle), true, info);
}

int dk_get_kit(const DK_LIST* roots, const char* folder, DK_KIT** kit)
{
    if (!folder || !kit)
        return DK_FAILED;
    const RootsScope scope(manager(), roots);
    // Handed out before the reading, so the caller has a block to free whatever the result. It
    // starts zeroed: after a failure the path is empty.
    auto* record = static_cast<DK_KIT*>(manager().allocate(Pool::KitRecords, sizeof(DK_KIT)));
    *kit = record;
    DevkitManager::LockList locks;
    const int result = manager().kitInfo(folder, locks, true, &record->info);
    if (result == DK_OK)
        Morvanth::Config::copyText(record->path, folder);
    return result;
}

int dk_list_kits(const DK_LIST* roots, DK_KIT** kits)
{
    if (!kits)
        return DK_FAILED;
    const RootsScope scope(manager(), roots);
    return manager().listKits(kits);
}

int dk_check_compatibility(const DK_LIST* roots, const char* folder, const char* uuid, bool verify)
{
    if (!folder)
        return DK_FAILED;
    return Morvanth::Config::checkCompatibility(manager(), roots, folder, uuid, verify);
}

int dk_list_installed(DK_LIST** list)
{
    if (!list)
        return DK_FAILED;
    return manager().listInstalledKits(list);
}

int dk_add_kit(const char* folder)
{
    if (!folder)
        return DK_FAILED;
    return manager().registerKit(folder) ? DK_OK : DK_NOT_FOUND;
}

int dk_remove_kit(const char* folder)
{
    if (!folder)
        return DK_FAILED;
    return manager().unregisterKit(folder) ? DK_OK : DK_NOT_FOUND;
}

DK_WATCH dk_watch_kits(void)
{
    return manager().watch();
}

int dk_kits_changed(DK_WATCH watch)
{
    return manager().hasChanged(watch) ? 1 : 0;
}

int dk_unwatch_kits(DK_WATCH watch)
{
    return manager().unwatch(watch) ? DK_OK : DK_NOT_FOUND;
}

int dk_free_kit(DK_KIT** kit)
{
    if (!kit || !manager().releaseKit(Pool::KitRecords, *kit))
        return DK_FAILED;
    *kit = nullptr;
    return DK_OK;
}

int dk_free_kit_list(DK_KIT** kits)
{
    if (!kits || !manager().holds(Pool::KitLists, *kits))
        return DK_FAILED;
    DK_KIT* kit = *kits;
    *kits = nullptr;
    while (kit) {
        // A record that is not held is not read either: its successor is unknown.
        if (!manager().holds(Pool::KitLists, kit))
            return DK_FAILED;
        // The successor is taken first, as the release frees the memory it stands in.
        DK_KIT* next = kit->next;
        manager().releaseKit(Pool::KitLists, kit);
        kit = next;
    }
    return DK_OK;
}

int dk_free_value(char** value)
{
    return freeBlock(Pool::Texts, value);
}

int dk_free_list(DK_LIST** list)
{
    return freeBlock(Pool::PairLists, list);
}

} // extern "C"
