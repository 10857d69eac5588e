#pragma once

#include "config/DevkitTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace Morvanth::Config {

class KitFileCache;
class KitLoadStore;
struct TreeDefaults;

// Owner of every result handed out by the kit functions, and of the root alias list of the
// current loading call. The registry of installed kits is left to the implementation.
class DevkitManager
{
public:
    class XMLdocument;

    // Ordered (name, URI) pairs; a pair is added only when no equal pair is present.
    using LockList = std::vector<std::pair<std::string, std::string>>;
    // (key, value) pairs in order.
    using PairList = std::vector<std::pair<std::string, std::string>>;
    using FolderList = std::vector<std::string>;

    enum class Pool { KitLists, KitRecords, ExtensionRecords, Texts, PairLists };

    DevkitManager();
    DevkitManager(const DevkitManager&) = delete;
    DevkitManager& operator=(const DevkitManager&) = delete;

    // Appends a (registry key name, install folder) pair per installed kit of the view; false when the
    // view cannot be read.
    virtual bool listInstalled(bool in_b32BitView, PairList& io_cPairs) = 0;
    virtual bool registerKit(const std::string& in_cFolder) = 0;
    // A handle unique to the new watch of the installed kits, or -1.
    virtual std::intptr_t watch() = 0;
    // Removes the entries whose install folder is gone; false when one of them stayed or the entries could
    // not be read.
    virtual bool prune() = 0;
    virtual bool unregisterKit(const std::string& in_cFolder) = 0;
    // False when the handle is not a watch of this manager.
    virtual bool unwatch(std::intptr_t in_nHandle) = 0;
    // True once per change of the installed kits (entries added or removed) since the last call.
    virtual bool hasChanged(std::intptr_t in_nHandle) = 0;
    virtual ~DevkitManager();

    // Zero-filled block held by the pool until released.
    void* allocate(Pool in_nPool, std::size_t in_nBytes);
    // False when the pool does not hold the block.
    bool release(Pool in_nPool, void* in_pBlock);
    bool holds(Pool in_nPool, const void* in_pBlock) const;
    std::size_t blockCount(Pool in_nPool) const;

    // (alias, folder) pairs of the current loading call; may be null.
    // The roots of the calling thread: kits load on several threads at once.
    void setRoots(const DK_LIST* in_pRoots) { t_pRoots = in_pRoots; }
    const DK_LIST* roots() const { return t_pRoots; }

    // With a cache, the file is taken from it (read there once).
    static XMLdocument* loadFile(const std::string& in_cPath, LockList& in_cLocks, KitFileCache* in_pCache = nullptr);
    static bool collectLocks(const tinyxml2::XMLElement* in_pRoot, LockList& in_cLocks);
    static bool definesLockedUri(const tinyxml2::XMLElement* in_pElement, const std::string& in_cPrefix,
                                 const LockList& in_cLocks);

    bool extensionFolders(const std::string& in_cFolder, const XMLdocument* in_pDocument,
                          FolderList& in_cFolders) const;

    // The record of a merged tree; the defaults it gives (and a redefined configuration it drops) are also
    // written into the tree.
    static int getInfo(XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo);
    // The same record, leaving the tree as it is.
    static int readInfo(const XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo);
    int kitInfo(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo);
    // The key of the kept record (KitRecordCache) of a folder read on the calling thread.
    std::string recordKey(const std::string& in_cFolder, bool in_bStrict) const;

    // The element that a kit:// URI addresses below <root>, or null.
    static tinyxml2::XMLElement* resolveUri(tinyxml2::XMLElement* in_pRoot, const std::string& in_cUri);
    // (URI, value) pairs of the children of an element; a base ending in '*' lists every value below it.
    static void listChildren(const std::string& in_cBase, const tinyxml2::XMLElement* in_pElement,
                             PairList& io_cPairs);
    // DK_NULL_HANDLE, DK_CORRUPTED, DK_EMPTY, or DK_OK with the pairs appended to out_cPairs (empty before).
    static int findPairs(XMLdocument* in_pTree, const std::string& in_cPattern, PairList& out_cPairs);
    // The same with a pair list in *out_pList.
    int find(XMLdocument* in_pTree, const std::string& in_cPattern, DK_LIST** out_pList);
    // DK_NULL_HANDLE, DK_CORRUPTED, DK_NOT_FOUND, or DK_OK with a text block in *out_pValue.
    int getValue(XMLdocument* in_pTree, const std::string& in_cUri, char** out_pValue);
    // One block in the pair-list pool.
    DK_LIST* makeList(const PairList& in_cPairs);
    // Called on the thread that read it with each record as soon as it is complete.
    using RecordRead = std::function<void(DK_KIT*)>;
    // The readable installed kits of both views; DK_EMPTY (and *out_pKits untouched) when there is none. With a
    // store, a kit it holds unchanged is taken from it (and kept for later readings in this process); each kit read
    // is read with its opening (in_cRead, which notes it in the store) and kept there.
    int listKits(DK_KIT** out_pKits, const RecordRead& in_cRead = RecordRead(), KitLoadStore* in_pStore = nullptr);
    // The registry entries of both views; DK_EMPTY when neither view can be read.
    int listInstalledKits(DK_LIST** out_pList);
    // Releases a kit record with its extension records; false (nothing released) when the pool does not
    // hold the record.
    bool releaseKit(Pool in_nPool, DK_KIT* in_pKit);

private:
    struct ResultPool
    {
        mutable std::mutex mutex;
        std::unordered_set<void*> blocks;
    };

    ResultPool& pool(Pool in_nPool) const;
    static int readInfo(const XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo, TreeDefaults& out_cDefaults);
    std::string extensionPath(const std::string& in_cFolder, const std::string& in_cText) const;
    struct KitReading;
    int readKit(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo,
                KitReading& in_cReading);
    void readExtensions(const FolderList& in_cFolders, LockList& in_cLocks, DK_INFO* in_pKit, KitReading& in_cReading);
    void releaseChain(DK_INFO* in_pInfo);

    mutable std::array<ResultPool, 5> m_cPools;
    inline static thread_local const DK_LIST* t_pRoots = nullptr;
};

} // namespace Morvanth::Config
