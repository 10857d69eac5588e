#pragma once

#include "config/DevkitManager.h"
#include "config/DevkitTypes.h"
#include "config/MergeDumpMemo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// The kit records that reading kit folders gave (DevkitManager::kitInfo), kept for the process so that a kit
// asked for again (the kit model's load, then each restored tool chain) is not merged again. A record keeps the
// stamps of everything its reading looked at (description files, listed folders, checksum dependencies,
// extension folders) and is answered only while all of them are as they were. Readings that began less than a
// safety margin after one of their inputs changed are not kept: a change within the same clock tick can leave
// the stamps alone.
class KitRecordCache
{
public:
    using Inputs = std::vector<std::pair<std::string, MergeDumpMemo::Stamp>>;
    // Files a reading writes or keeps current (merged dumps), by path.
    using Outputs = std::vector<std::string>;

    struct Record
    {
        int result = DK_FAILED;
        // The kit's record first, then its extension records (next pointers unset).
        std::vector<DK_INFO> infos;
        // The locks the reading collected, in order.
        DevkitManager::LockList locks;
    };

    // What one reading on the calling thread looks at: the file functions of the kit reading note into the
    // innermost one. An inner reading's inputs are also the outer one's.
    class Reading
    {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        // Notes a path with its stamp taken before it was read; nothing without a reading on the thread.
        static void note(const std::string& in_cPath, const MergeDumpMemo::Stamp& in_cStamp);
        // Notes a path as it is now (before it is listed or examined).
        static void note(const std::string& in_cPath);
        static void note(const Inputs& in_cInputs);
        static void noteOutputs(const Outputs& in_cOutputs);
        static bool active();

        const Inputs& inputs() const { return m_cInputs; }
        const Outputs& outputs() const { return m_cOutputs; }
        // True when every input was known and older than the margin when the reading began.
        bool settled(std::int64_t in_nMarginNs) const;
        std::int64_t start() const { return m_nStart; }

    private:
        friend class KitRecordCache;
        Reading* m_pOuter;
        std::int64_t m_nStart;
        Inputs m_cInputs;
        Outputs m_cOutputs;
    };

    // Every kept record checked at once, on several threads: for a pass that asks for many records with nothing
    // in between that could change them on purpose. While a Use of it is open, find() on that thread takes a
    // record the check found unchanged without examining its inputs again.
    class Check
    {
    public:
        explicit Check(const KitRecordCache& in_cCache);
        Check(const Check&) = delete;
        Check& operator=(const Check&) = delete;

        class Use
        {
        public:
            // Nothing when in_pCheck is null. Keeps the check alive while open: it may be closed meanwhile.
            explicit Use(std::shared_ptr<const Check> in_pCheck);
            ~Use();
            Use(const Use&) = delete;
            Use& operator=(const Use&) = delete;

        private:
            const Check* m_pOuter;
            std::shared_ptr<const Check> m_pHeld;
        };

        // From now on the check answers for no record.
        void close();

    private:
        friend class KitRecordCache;
        bool covers(const KitRecordCache* in_pCache, const void* in_pEntry) const;

        std::atomic<const KitRecordCache*> m_pCache;
        // The records found unchanged, held so that no other record can take their place meanwhile.
        std::vector<std::shared_ptr<const void>> m_cHeld;
        std::unordered_set<const void*> m_cUnchanged;
    };

    explicit KitRecordCache(std::int64_t in_nMarginNs);
    static KitRecordCache& shared();

    // The kept record of the key when every input it was read from is unchanged; its inputs are noted into
    // the current reading.
    bool find(const std::string& in_cKey, Record& out_cRecord) const;
    // Keeps the record of a reading whose inputs had settled when it began.
    void keep(const std::string& in_cKey, Record in_cRecord, const Reading& in_cReading);
    // Keeps a record read by an earlier process from these inputs, found unchanged.
    void seed(const std::string& in_cKey, Record in_cRecord, const Inputs& in_cInputs, const Outputs& in_cOutputs);
    std::int64_t margin() const { return m_nMargin; }
    // The inputs without repeats: a path noted again with the same stamp is checked once.
    static Inputs withoutRepeats(const Inputs& in_cInputs);
    void clear();

private:
    struct Entry
    {
        Record record;
        Inputs inputs;
        Outputs outputs;
    };

    std::int64_t m_nMargin;
    mutable std::mutex m_cMutex;
    std::unordered_map<std::string, std::shared_ptr<const Entry>> m_cEntries;
};

} // namespace Morvanth::Config
