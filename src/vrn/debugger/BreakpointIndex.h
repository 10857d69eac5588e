#pragma once

#include "debugger/engine/BreakpointKeyWatcher.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morvanth::Debugger {
class AddressBreakpoint;
class Breakpoint;
class SourceBreakpoint;
} // namespace Morvanth::Debugger

namespace Morvanth::Vrn::Debugger {

// The breakpoint list's look-ups by what the breakpoints' isEqual compares. Each held breakpoint is filed under
// its keys with its place in the list; it tells the index when a compared field changes. Each look-up gives the
// first held breakpoint, in list order, that a scan of the list would give. Breakpoints of classes the index
// does not know are scanned.
class BreakpointIndex : public Morvanth::Debugger::BreakpointKeyWatcher
{
public:
    using Breakpoint = Morvanth::Debugger::Breakpoint;

    BreakpointIndex() = default;
    BreakpointIndex(const BreakpointIndex&) = delete;
    BreakpointIndex& operator=(const BreakpointIndex&) = delete;

    // Files the breakpoint after every one held.
    void append(Breakpoint* in_pBreakpoint);
    bool remove(Breakpoint* in_pBreakpoint);
    bool contains(Breakpoint* in_pBreakpoint) const;
    // Forgets every breakpoint; none tells the index anything afterwards.
    void clear();

    Breakpoint* findEqual(const Breakpoint* in_pLike) const;
    Morvanth::Debugger::SourceBreakpoint* findSource(const std::string& in_cFile, int in_nLine, int in_nKind,
                                                     int in_nResourceType) const;
    Morvanth::Debugger::AddressBreakpoint* findAddress(const std::string& in_cCore, std::uint64_t in_nAddress,
                                                       int in_nKind, int in_nResourceType) const;
    Breakpoint* findByKind(int in_nKind, int in_nResourceType) const;

private:
    enum class Field { Kind, Requested, Actual, Address, Data };
    // A file or core name is held as the number it was given when first filed; -1 for a name never filed.
    struct Key
    {
        Field field;
        int kind;
        int resourceType;
        int number;
        int text;
        std::uint64_t first;
        std::uint64_t second;
        bool operator==(const Key& in_cOther) const;
    };
    struct Keys
    {
        std::array<Key, 3> keys;
        int count = 0;
        void add(const Key& in_cKey) { keys[std::size_t(count++)] = in_cKey; }
        const Key* begin() const { return keys.data(); }
        const Key* end() const { return keys.data() + count; }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& in_cKey) const;
    };
    // Breakpoints under one key by place in the list, ascending; most keys hold one, kept without an allocation.
    using Bucket = QVarLengthArray<std::pair<quint64, Breakpoint*>, 1>;
    struct Entry
    {
        quint64 place;
        Keys keys;
    };

    void breakpointKeyChanged(Breakpoint* in_pBreakpoint) override;
    static bool isIndexed(const Breakpoint* in_pBreakpoint);
    Keys keysOf(const Breakpoint* in_pBreakpoint);
    Keys keysLike(const Breakpoint* in_pLike) const;
    template <typename TextNumber>
    static Keys keysLike(const Breakpoint* in_pLike, bool in_bQuery, TextNumber in_cTextNumber);
    int textNumber(const std::string& in_cText) const;
    void file(Breakpoint* in_pBreakpoint, Entry& io_cEntry);
    void unfile(Breakpoint* in_pBreakpoint, const Entry& in_cEntry);
    void putIn(const Key& in_cKey, quint64 in_nPlace, Breakpoint* in_pBreakpoint);
    void takeOut(const Key& in_cKey, quint64 in_nPlace, Breakpoint* in_pBreakpoint);
    // The first breakpoint under the keys, and among those not indexed, that the test accepts.
    template <typename Test>
    Breakpoint* first(const Keys& in_cKeys, Test in_cTest) const;

    std::unordered_map<Breakpoint*, Entry> m_cEntries;
    std::unordered_map<Key, Bucket, KeyHash> m_cBuckets;
    // Items filed under each field, over all its buckets.
    std::array<int, 5> m_aFiled{};
    std::map<quint64, Breakpoint*> m_cUnindexed;
    std::unordered_map<std::string, int> m_cTexts;
    quint64 m_nNextPlace = 0;
};

} // namespace Morvanth::Vrn::Debugger
