#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Morvanth::Config {

// Remembers, per merged dump path, what the last load read (its inputs) and the dump file as it was
// when its content was found to match. When both are the same on a later load, the dump already holds
// exactly what would be printed. Files changed less than a safety margin before they were looked at are
// never remembered, since a change within the same clock tick can leave size and times as they were.
class MergeDumpMemo
{
public:
    // Device, inode, size and times of a file; all zero when it cannot be examined. A missing file is
    // known (its absence counts); a file that exists but cannot be examined is not.
    struct Stamp
    {
        bool known = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // ns
        std::int64_t changed = 0;  // ns
        // The later of both times.
        std::int64_t newest() const { return modified > changed ? modified : changed; }
        bool operator==(const Stamp& in_cOther) const;
        // Appends a fixed-size image of the stamp.
        void appendTo(std::string& in_cKey) const;
    };

    static Stamp stampOf(int in_nDescriptor);
    static Stamp stampOf(const std::string& in_cPath);

    explicit MergeDumpMemo(std::int64_t in_nMarginNs);

    // The one memo of the process.
    static MergeDumpMemo& shared();

    // True when the dump was remembered for these inputs and is unchanged on disk.
    bool holds(const std::string& in_cDump, const std::string& in_cInputs) const;
    // True when inputs and dump are older than the margin, so that a later change shows in their stamps;
    // in_nNewestInput is the latest time among the inputs' stamps.
    bool settled(std::int64_t in_nNewestInput, const Stamp& in_cDumpStamp) const;
    // Remembers the dump as it is now, for inputs found settled.
    void keep(const std::string& in_cDump, const std::string& in_cInputs, const Stamp& in_cDumpStamp);
    void forget(const std::string& in_cDump);
    bool knows(const std::string& in_cDump) const;

private:
    struct Entry
    {
        std::string inputs;
        Stamp dump;
    };

    std::int64_t m_nMargin;
    mutable std::mutex m_cMutex;
    std::unordered_map<std::string, Entry> m_cEntries;
};

} // namespace Morvanth::Config
