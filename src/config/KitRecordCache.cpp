/*
 * Answers repeated readings of a kit from memory, by stamping again the paths the first reading
 * looked at. An open Reading collects paths and stamps through a thread-local pointer; keep()
 * turns them into an immutable entry, and find() compares that entry with the disk, then passes
 * its paths on to whatever reading is open. A Check makes the comparison for the whole map in
 * advance, and a Use lets find() on one thread rely on it. The mutex guards the map alone: entries
 * are shared and const, so files are examined outside the lock.
 */
#include "config/KitRecordCache.h"

#include "common/Parallel.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <unordered_set>

namespace Morvanth::Config {

namespace {

// As the merged dumps' memo: covers file systems that keep whole or even seconds.
constexpr std::int64_t kSharedMarginNs = 2'500'000'000;

thread_local KitRecordCache::Reading* t_pReading = nullptr;
thread_local const KitRecordCache::Check* t_pCheck = nullptr;

// Wall-clock time, because it is compared with file times; a monotonic clock has another origin.
std::int64_t now()
{
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

KitRecordCache::Inputs KitRecordCache::withoutRepeats(const Inputs& in_cInputs)
{
    KitRecordCache::Inputs unique;
    std::unordered_set<std::string> seen;
    for (const auto& input : in_cInputs) {
        // The key is the path followed by the stamp's bytes, so a path noted with two different
        // stamps stays in twice. One unchanged file cannot equal both, and find() then refuses the
        // entry.
        std::string image = input.first;
        input.second.appendTo(image);
        if (seen.insert(std::move(image)).second)
            unique.push_back(input);
    }
    return unique;
}

// The start is taken before any input is noted, and the outer reading is saved before the body
// replaces it. Readings on a thread must therefore end in reverse order.
KitRecordCache::Reading::Reading() : m_pOuter(t_pReading), m_nStart(now())
{
    t_pReading = this;
}

KitRecordCache::Reading::~Reading()
{
    // Restored first, so that the notes below go to the outer reading and not back into this one's
    // own vectors.
    t_pReading = m_pOuter;
    if (!m_pOuter)
        return;
    note(m_cInputs);
    noteOutputs(m_cOutputs);
}

bool KitRecordCache::Reading::settled(std::int64_t in_nMarginNs) const
{
    // With a margin of 2.5 s and a start at 10 s the limit is 7.5 s: an input changed at 7.4 s
    // passes, one changed at 7.5 s does not. A reading without inputs counts as settled.
    const std::int64_t limit = m_nStart - in_nMarginNs;
    return std::all_of(m_cInputs.begin(), m_cInputs.end(), [limit](const auto& in_cInput) {
        return in_cInput.second.known && in_cInput.second.newest() < limit;
    });
}

void KitRecordCache::Reading::note(const std::string& in_cPath, const MergeDumpMemo::Stamp& in_cStamp)
{
    if (t_pReading)
        t_pReading->m_cInputs.emplace_back(in_cPath, in_cStamp);
}

void KitRecordCache::Reading::note(const std::string& in_cPath)
{
    // Tested here too, to spare the stat call when nobody is collecting.
    if (t_pReading)
        note(in_cPath, MergeDumpMemo::stampOf(in_cPath));
}

void KitRecordCache::Reading::note(const Inputs& in_cInputs)
{
    if (t_pReading)
        t_pReading->m_cInputs.insert(t_pReading->m_cInputs.end(), in_cInputs.begin(), in_cInputs.end());
}

void KitRecordCache::Reading::noteOutputs(const Outputs& in_cOutputs)
{
    if (t_pReading)
        t_pReading->m_cOutputs.insert(t_pReading->m_cOutputs.end(), in_cOutputs.begin(), in_cOutputs.end());
}

bool KitRecordCache::Reading::active()
{
    return t_pReading != nullptr;
}

KitRecordCache::KitRecordCache(std::int64_t in_nMarginNs) : m_nMargin(in_nMarginNs) {}

KitRecordCache& KitRecordCache::shared()
{
    static KitRecordCache s_cCache(kSharedMarginNs);
    return s_cCache;
}

bool KitRecordCache::find(const std::string& in_cKey, Record& out_cRecord) const
{
    // Holding a share keeps the entry alive after the lock is released, even if another thread
    // replaces or erases it.
    std::shared_ptr<const Entry> entry;
    {
        const std::lock_guard<std::mutex> lock(m_cMutex);
        const auto it = m_cEntries.find(in_cKey);
        if (it == m_cEntries.end())
            return false;
        entry = it->second;
    }
    const bool checked = t_pCheck && t_pCheck->covers(this, entry.get());
    for (std::size_t i = 0; !checked && i < entry->inputs.size(); ++i)
        if (!(MergeDumpMemo::stampOf(entry->inputs[i].first) == entry->inputs[i].second))
            return false;
    // The stored stamps are noted, not fresh ones, and also when a check spared the comparison: an
    // outer reading depends on these files as if it had read them itself.
    Reading::note(entry->inputs);
    Reading::noteOutputs(entry->outputs);
    out_cRecord = entry->record;
    return true;
}

void KitRecordCache::keep(const std::string& in_cKey, Record in_cRecord, const Reading& in_cReading)
{
    std::shared_ptr<const Entry> entry;
    if (in_cReading.settled(m_nMargin))
        entry = std::make_shared<const Entry>(
            Entry{std::move(in_cRecord), withoutRepeats(in_cReading.m_cInputs), in_cReading.m_cOutputs});
    const std::lock_guard<std::mutex> lock(m_cMutex);
    if (!entry) {
        // An unsettled reading also removes the older record of the key, so the next find() misses
        // and the kit is read again.
        m_cEntries.erase(in_cKey);
        return;
    }
    m_cEntries[in_cKey] = std::move(entry);
}

void KitRecordCache::seed(const std::string& in_cKey, Record in_cRecord, const Inputs& in_cInputs,
                          const Outputs& in_cOutputs)
{
    // Neither the margin nor repeats are looked at here; the caller's inputs are stored as given
    // and replace an entry already present.
    auto entry = std::make_shared<const Entry>(Entry{std::move(in_cRecord), in_cInputs, in_cOutputs});
    const std::lock_guard<std::mutex> lock(m_cMutex);
    m_cEntries[in_cKey] = std::move(entry);
}

KitRecordCache::Check::Check(const KitRecordCache& in_cCache) : m_pCache(&in_cCache)
{
    std::vector<std::shared_ptr<const Entry>> entries;
    {
        const std::lock_guard<std::mutex> lock(in_cCache.m_cMutex);
        for (const auto& kept : in_cCache.m_cEntries)
            entries.push_back(kept.second);
    }
    // Flattened to one list so that threads share out single files, not whole entries: entries
    // with two and one inputs give (0,0), (0,1), (1,0).
    std::vector<std::pair<std::size_t, std::size_t>> inputs;
    for (std::size_t e = 0; e < entries.size(); ++e)
        for (std::size_t i = 0; i < entries[e]->inputs.size(); ++i)
            inputs.emplace_back(e, i);
    const std::unique_ptr<std::atomic<bool>[]> changed(new std::atomic<bool>[entries.size()]());
    Common::forEachIndex(inputs.size(), [&](std::size_t in_nIndex) {
        const std::size_t e = inputs[in_nIndex].first;
        const auto& input = entries[e]->inputs[inputs[in_nIndex].second];
        // Once one input differs, the entry's remaining files need no stat. A flag seen late costs
        // only an extra one, so relaxed order is enough.
        if (!changed[e].load(std::memory_order_relaxed) && !(MergeDumpMemo::stampOf(input.first) == input.second))
            changed[e].store(true, std::memory_order_relaxed);
    });
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (!changed[e].load(std::memory_order_relaxed)) {
            // The address must be taken before the move below empties the pointer.
            m_cUnchanged.insert(entries[e].get());
            m_cHeld.push_back(std::move(entries[e]));
        }
}

KitRecordCache::Check::Use::Use(std::shared_ptr<const Check> in_pCheck)
    : m_pOuter(t_pCheck), m_pHeld(std::move(in_pCheck))
{
    // A null check leaves an outer Use's check in force.
    if (m_pHeld)
        t_pCheck = m_pHeld.get();
}

KitRecordCache::Check::Use::~Use()
{
    t_pCheck = m_pOuter;
}

void KitRecordCache::Check::close()
{
    // Null equals no cache's address, so find() compares stamps again, even under a Use still open
    // on another thread.
    m_pCache = nullptr;
}

bool KitRecordCache::Check::covers(const KitRecordCache* in_pCache, const void* in_pEntry) const
{
    return in_pCache == m_pCache.load() && m_cUnchanged.count(in_pEntry) != 0;
}

void KitRecordCache::clear()
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    m_cEntries.clear();
}

} // namespace Morvanth::Config
