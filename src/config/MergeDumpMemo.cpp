/*
 * Describes a file's state by its stat fields and remembers, for each dump path, the inputs and
 * the dump's stamp given to keep(). holds() then confirms a dump only while both still match, and
 * settled() tells a caller whether the times are old enough to be relied on. The map is guarded by
 * one mutex; taking a stamp needs no lock.
 */
#include "config/MergeDumpMemo.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace Morvanth::Config {

namespace {

// Covers file systems that keep whole or even seconds, and the coarse clock that stamps files.
constexpr std::int64_t kSharedMarginNs = 2'500'000'000;

std::int64_t nanoseconds(const timespec& in_cTime)
{
    // Widened before multiplying, since the product would overflow where time_t has 32 bits.
    return std::int64_t(in_cTime.tv_sec) * 1'000'000'000 + in_cTime.tv_nsec;
}

// The 64-bit calls also in a 32-bit program, where large inode numbers fail the narrow ones.
MergeDumpMemo::Stamp fromStat(const struct stat64& in_cStat)
{
    MergeDumpMemo::Stamp stamp;
    stamp.known = true;
    stamp.device = std::uint64_t(in_cStat.st_dev);
    stamp.inode = std::uint64_t(in_cStat.st_ino);
    stamp.size = std::int64_t(in_cStat.st_size);
    stamp.modified = nanoseconds(in_cStat.st_mtim);
    stamp.changed = nanoseconds(in_cStat.st_ctim);
    return stamp;
}

std::int64_t now()
{
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

} // namespace

bool MergeDumpMemo::Stamp::operator==(const Stamp& in_cOther) const
{
    // The change time is compared as well, because a program can set the modification time back.
    // Two stamps of a missing file are equal, so a file that stays absent counts as unchanged.
    return known == in_cOther.known && device == in_cOther.device && inode == in_cOther.inode && size == in_cOther.size
           && modified == in_cOther.modified && changed == in_cOther.changed;
}

void MergeDumpMemo::Stamp::appendTo(std::string& in_cKey) const
{
    // Every field becomes 64 bits wide, so the bytes hold no padding and a stamp always adds 48 of
    // them.
    const std::int64_t values[] = {std::int64_t(known), std::int64_t(device), std::int64_t(inode), size, modified, changed};
    in_cKey.append(reinterpret_cast<const char*>(values), sizeof values);
}

MergeDumpMemo::Stamp MergeDumpMemo::stampOf(int in_nDescriptor)
{
    struct stat64 status;
    return fstat64(in_nDescriptor, &status) == 0 ? fromStat(status) : Stamp();
}

MergeDumpMemo::Stamp MergeDumpMemo::stampOf(const std::string& in_cPath)
{
    struct stat64 status;
    if (stat64(in_cPath.c_str(), &status) == 0)
        return fromStat(status);
    Stamp missing;
    // Absence is a definite answer and can be compared later. Other errors, such as denied access,
    // leave the state unknown, which a reading's settled() refuses.
    missing.known = errno == ENOENT || errno == ENOTDIR;
    return missing;
}

MergeDumpMemo::MergeDumpMemo(std::int64_t in_nMarginNs) : m_nMargin(in_nMarginNs) {}

MergeDumpMemo& MergeDumpMemo::shared()
{
    static MergeDumpMemo s_cMemo(kSharedMarginNs);
    return s_cMemo;
}

bool MergeDumpMemo::holds(const std::string& in_cDump, const std::string& in_cInputs) const
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    const auto it = m_cEntries.find(in_cDump);
    // The stat call comes last, so it is made only when the inputs match.
    return it != m_cEntries.end() && it->second.inputs == in_cInputs && it->second.dump == stampOf(in_cDump);
}

bool MergeDumpMemo::settled(std::int64_t in_nNewestInput, const Stamp& in_cDumpStamp) const
{
    const std::int64_t limit = now() - m_nMargin;
    // The margin counts back from the present: at 100 s with 2.5 s, both times must lie below 97.5
    // s.
    return in_cDumpStamp.size >= 0 && in_nNewestInput < limit && in_cDumpStamp.newest() < limit;
}

void MergeDumpMemo::keep(const std::string& in_cDump, const std::string& in_cInputs, const Stamp& in_cDumpStamp)
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    // Replaces any earlier entry and does not test the margin itself; settled() is a separate
    // call.
    m_cEntries[in_cDump] = Entry{in_cInputs, in_cDumpStamp};
}

void MergeDumpMemo::forget(const std::string& in_cDump)
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    m_cEntries.erase(in_cDump);
}

bool MergeDumpMemo::knows(const std::string& in_cDump) const
{
    const std::lock_guard<std::mutex> lock(m_cMutex);
    // Tells only that an entry exists; unlike holds(), it compares nothing with the disk.
    return m_cEntries.count(in_cDump) != 0;
}

} // namespace Morvanth::Config
