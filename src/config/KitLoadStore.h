#pragma once

#include "config/KitRecordCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// What earlier start-up loads read of each kit folder, kept in a file: the kit's record, its compatibility and the
// lists its opening gave, with the stamps of every file and folder the reading looked at and of the merged dumps it
// kept current. A folder is answered only while all of them are as they were, and only for the same roots,
// compatibility and checksum setting (the context). Readings that began less than a margin after one of their
// files changed are not kept: a change within the same clock tick can leave the stamps alone.
class KitLoadStore
{
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    using Outputs = std::vector<std::pair<std::string, MergeDumpMemo::Stamp>>;

    // What opening the kit gave: the compatibility check's result and, when it opened, its URI lists.
    struct Opened
    {
        int compatibility = 0;
        bool opened = false;
        std::vector<Pairs> lists;
    };

    // An entry found: the opening's lists stay in the file's image (see forEachPair) while the store lives.
    struct Entry
    {
        KitRecordCache::Record record;
        int compatibility = 0;
        bool opened = false;
        std::string_view lists;
        KitRecordCache::Inputs inputs;
        Outputs outputs;
    };
    // Calls in_cPair with the index of the list and each pair of an entry's lists, in order.
    static void forEachPair(std::string_view in_cLists,
                            const std::function<void(std::size_t, std::string_view, std::string_view)>& in_cPair);

    KitLoadStore(std::string in_cPath, std::string in_cContext, std::int64_t in_nMarginNs);

    // Reads the file and checks every entry's stamps, side by side: an entry with a change is dropped.
    void load();
    // The folder's unchanged entry, or null. Safe on several threads once loaded.
    const Entry* find(const std::string& in_cFolder);
    // The opening of a folder that was read; keep() takes it.
    void noteOpened(const std::string& in_cFolder, Opened in_cOpened);
    // Keeps the folder's record with the opening noted for it, when the reading and its dumps had settled.
    void keep(const std::string& in_cFolder, KitRecordCache::Record in_cRecord, const KitRecordCache::Reading& in_cReading);
    // Writes the entries of the folders found or kept since load() when they differ from what was read.
    bool save();

private:
    // An entry as the file holds it: stamps read at once, the rest parsed when first asked for.
    struct Slot
    {
        std::size_t begin = 0;
        std::size_t body = 0;
        std::size_t end = 0;
        std::once_flag parsed;
        bool valid = false;
        Entry entry;
        bool used = false;
    };

    struct Kept
    {
        KitRecordCache::Record record;
        Opened opened;
        KitRecordCache::Inputs inputs;
        Outputs outputs;
    };

    bool read();
    void dropChanged();

    std::string m_cPath;
    std::string m_cContext;
    std::int64_t m_nMargin;
    // The file's image, in memory mapped at once (a large block touched page by page costs a fault per page).
    std::shared_ptr<char> m_pData;
    std::unordered_map<std::string, std::unique_ptr<Slot>> m_cFound;
    std::size_t m_nRead = 0;
    std::mutex m_cMutex;
    std::unordered_map<std::string, Opened> m_cOpened;
    std::unordered_map<std::string, Kept> m_cKept;
};

} // namespace Morvanth::Config
