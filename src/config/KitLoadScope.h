#pragma once

#include "config/DevkitManager.h"
#include "config/KitRecordCache.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Morvanth::Config {

// While one lives, the kit functions called on its thread (and on the threads that use it) merge each kit
// folder once: a reload of the kit model asks for every kit three times (listing, compatibility, opening).
// It holds what the files held when first merged, and is meant for one such pass only.
class KitLoadScope
{
public:
    // A merged tree to read; shared with the scope or owned.
    using Tree = std::shared_ptr<const DevkitManager::XMLdocument>;
    // Merges the kit folder, adding the locks it collects.
    using Merge = std::function<DevkitManager::XMLdocument*(DevkitManager::LockList&)>;

    // A scope that stamps dumps lets the merges keep what they found with the dumps themselves (MergeDumpStamp).
    // Storing a stamp changes the dump's attributes, which a watcher of the folder notices: only a load that
    // configures the kit model (the one at start-up, before kit folders are watched) does it.
    explicit KitLoadScope(bool in_bStampsDumps = false);
    ~KitLoadScope();
    KitLoadScope(const KitLoadScope&) = delete;
    KitLoadScope& operator=(const KitLoadScope&) = delete;

    // The scope of the calling thread, or null.
    static KitLoadScope* current();
    bool stampsDumps() const { return m_bStampsDumps; }

    // Makes a scope current on the calling thread for its life (a worker of the scope's thread).
    class Use
    {
    public:
        explicit Use(KitLoadScope* in_pScope);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        KitLoadScope* m_pPrevious;
    };

    // The folder's merged tree under the manager's current roots, merged on first use; its locks are added
    // to in_cLocks as the merge added them, and what the merge read to the calling thread's reading. Null when
    // the folder has no tree.
    Tree kit(const DevkitManager& in_cManager, const std::string& in_cFolder, DevkitManager::LockList& in_cLocks,
             const Merge& in_cMerge);
    // The merged tree, handed over to the caller, when one was made and nobody reads it; the next use merges
    // again. Null otherwise.
    DevkitManager::XMLdocument* take(const DevkitManager& in_cManager, const std::string& in_cFolder,
                                     DevkitManager::LockList& in_cLocks);

private:
    struct Entry
    {
        std::once_flag merged;
        std::unique_ptr<DevkitManager::XMLdocument> tree;
        DevkitManager::LockList locks;
        // What the merge read and kept current: a reading that takes the tree from the scope read them too.
        KitRecordCache::Inputs inputs;
        KitRecordCache::Outputs outputs;
    };

    static void noteMerge(const Entry& in_cEntry);

    static std::string key(const DevkitManager& in_cManager, const std::string& in_cFolder);

    KitLoadScope* m_pPrevious;
    bool m_bStampsDumps;
    std::mutex m_cMutex;
    std::unordered_map<std::string, std::shared_ptr<Entry>> m_cKits;
};

} // namespace Morvanth::Config
