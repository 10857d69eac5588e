#pragma once

#include "config/DevkitTypes.h"

#include <array>
#include <cstddef>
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

// Owner of every result handed out by the kit functions, and of the root alias list of the
// current loading call.
class DevkitManager
{
public:
    class XMLdocument;

    // Ordered (name, URI) pairs; a pair is added only when no equal pair is present.
    using LockList = std::vector<std::pair<std::string, std::string>>;
    using FolderList = std::vector<std::string>;

    enum class Pool { KitLists, KitRecords, ExtensionRecords, Texts, PairLists };

    DevkitManager();
    DevkitManager(const DevkitManager&) = delete;
    DevkitManager& operator=(const DevkitManager&) = delete;
    virtual ~DevkitManager();

    // Zero-filled block held by the pool until released.
    void* allocate(Pool in_nPool, std::size_t in_nBytes);
    // False when the pool does not hold the block.
    bool release(Pool in_nPool, void* in_pBlock);
    bool holds(Pool in_nPool, const void* in_pBlock) const;
    std::size_t blockCount(Pool in_nPool) const;

    // (alias, folder) pairs of the current loading call; may be null.
    void setRoots(const DK_LIST* in_pRoots) { m_pRoots = in_pRoots; }
    const DK_LIST* roots() const { return m_pRoots; }

    // With a cache, the file is taken from it (read there once).
    static XMLdocument* loadFile(const std::string& in_cPath, LockList& in_cLocks, KitFileCache* in_pCache = nullptr);
    static bool collectLocks(const tinyxml2::XMLElement* in_pRoot, LockList& in_cLocks);
    static bool definesLockedUri(const tinyxml2::XMLElement* in_pElement, const std::string& in_cPrefix,
                                 const LockList& in_cLocks);

    bool extensionFolders(const std::string& in_cFolder, const XMLdocument* in_pDocument,
                          FolderList& in_cFolders) const;

    static int getInfo(XMLdocument* in_pTree, bool in_bStrict, DK_INFO* in_pInfo);
    int kitInfo(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo);

private:
    struct ResultPool
    {
        mutable std::mutex mutex;
        std::unordered_set<void*> blocks;
    };

    ResultPool& pool(Pool in_nPool) const;
    std::string extensionPath(const std::string& in_cFolder, const std::string& in_cText) const;
    struct KitReading;
    int readKit(const std::string& in_cFolder, LockList& in_cLocks, bool in_bStrict, DK_INFO* in_pInfo,
                KitReading& in_cReading);
    void readExtensions(const FolderList& in_cFolders, LockList& in_cLocks, DK_INFO* in_pKit, KitReading& in_cReading);
    void releaseChain(DK_INFO* in_pInfo);

    mutable std::array<ResultPool, 5> m_cPools;
    const DK_LIST* m_pRoots = nullptr;
};

} // namespace Morvanth::Config
