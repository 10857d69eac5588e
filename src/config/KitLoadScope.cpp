/*
 * Keeps a thread-local pointer to the current scope and, in that scope, one entry for each folder
 * and set of roots. kit() merges an entry once and lends its tree to readers; take() removes an
 * unread entry and gives its tree away. Both pass the locks, inputs and outputs of the merge on to
 * the caller.
 */
#include "config/KitLoadScope.h"

#include "config/XMLdocument.h"

#include <algorithm>

namespace Morvanth::Config {

namespace {

thread_local KitLoadScope* t_pScope = nullptr;

void addLocks(const DevkitManager::LockList& in_cFound, DevkitManager::LockList& io_cLocks)
{
    for (const auto& lock : in_cFound)
        if (std::find(io_cLocks.begin(), io_cLocks.end(), lock) == io_cLocks.end())
            io_cLocks.push_back(lock);
}

} // namespace

// The former scope is remembered before the body replaces it, so scopes nest and must end in
// reverse order on the thread that made them.
KitLoadScope::KitLoadScope(bool in_bStampsDumps) : m_pPrevious(t_pScope), m_bStampsDumps(in_bStampsDumps)
{
    t_pScope = this;
}

KitLoadScope::~KitLoadScope()
{
    t_pScope = m_pPrevious;
}

KitLoadScope* KitLoadScope::current()
{
    return t_pScope;
}

KitLoadScope::Use::Use(KitLoadScope* in_pScope) : m_pPrevious(t_pScope)
{
    t_pScope = in_pScope;
}

KitLoadScope::Use::~Use()
{
    t_pScope = m_pPrevious;
}

// The roots belong to the key: they decide where extension paths lead.
std::string KitLoadScope::key(const DevkitManager& in_cManager, const std::string& in_cFolder)
{
    std::string key = in_cFolder;
    if (const DK_LIST* roots = in_cManager.roots()) {
        // The list holds two strings per count. The null character keeps neighbours apart: "ab",
        // "c" and "a", "bc" give different keys.
        for (std::uint64_t i = 0; i < 2 * roots->count; ++i) {
            key += '\0';
            key += roots->items[i];
        }
    }
    return key;
}

KitLoadScope::Tree KitLoadScope::kit(const DevkitManager& in_cManager, const std::string& in_cFolder,
                                     DevkitManager::LockList& in_cLocks, const Merge& in_cMerge)
{
    std::shared_ptr<Entry> entry;
    {
        // The mutex covers only the lookup. The merge runs under the entry's own flag, so
        // different folders merge side by side while callers of the same folder wait.
        const std::lock_guard<std::mutex> lock(m_cMutex);
        std::shared_ptr<Entry>& slot = m_cKits[key(in_cManager, in_cFolder)];
        if (!slot)
            slot = std::make_shared<Entry>();
        entry = slot;
    }
    bool merging = false;
    std::call_once(entry->merged, [&] {
        merging = true;
        const KitRecordCache::Reading reading;
        entry->tree.reset(in_cMerge(entry->locks));
        entry->inputs = reading.inputs();
        entry->outputs = reading.outputs();
    });
    if (!merging)
        noteMerge(*entry);
    addLocks(entry->locks, in_cLocks);
    if (!entry->tree)
        return nullptr;
    // The pointer leads to the tree but shares ownership of the entry, which is how take() can
    // count readers.
    return Tree(entry, entry->tree.get());
}

DevkitManager::XMLdocument* KitLoadScope::take(const DevkitManager& in_cManager, const std::string& in_cFolder,
                                               DevkitManager::LockList& in_cLocks)
{
    std::shared_ptr<Entry> entry;
    {
        const std::lock_guard<std::mutex> lock(m_cMutex);
        const auto it = m_cKits.find(key(in_cManager, in_cFolder));
        // A count of one means that the map alone holds the entry: no reader has its tree and no
        // kit() call is at work on it. New holders come from the map under this same mutex.
        if (it == m_cKits.end() || it->second.use_count() != 1)
            return nullptr;
        entry = std::move(it->second);
        m_cKits.erase(it);
    }
    // Made on another thread: the flag orders its merge before this read.
    std::call_once(entry->merged, [] {});
    if (!entry->tree)
        return nullptr;
    noteMerge(*entry);
    addLocks(entry->locks, in_cLocks);
    return entry->tree.release();
}

void KitLoadScope::noteMerge(const Entry& in_cEntry)
{
    KitRecordCache::Reading::note(in_cEntry.inputs);
    KitRecordCache::Reading::noteOutputs(in_cEntry.outputs);
}

} // namespace Morvanth::Config
