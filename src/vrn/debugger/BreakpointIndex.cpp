/*
 * Answers the breakpoint list's look-ups from hash buckets and scans just the breakpoints of
 * classes it has no keys for. append gives a breakpoint a place higher than any before and files
 * it; from then on breakpointKeyChanged moves it between buckets as its fields change, until
 * remove or clear lets it go. The find methods build query keys and pass them with an exact test
 * to first, which returns the accepted breakpoint with the lowest place. The keys narrow the
 * candidates; the test decides.
 */
#include "vrn/debugger/BreakpointIndex.h"

#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <typeinfo>

namespace Morvanth::Vrn::Debugger {

using Morvanth::Debugger::AddressBreakpoint;
using Morvanth::Debugger::AddressTracepoint;
using Morvanth::Debugger::DataBreakpoint;
using Morvanth::Debugger::SourceBreakpoint;
using Morvanth::Debugger::SourceTracepoint;

bool BreakpointIndex::Key::operator==(const Key& in_cOther) const
{
    return field == in_cOther.field && kind == in_cOther.kind && resourceType == in_cOther.resourceType &&
           number == in_cOther.number && first == in_cOther.first && second == in_cOther.second &&
           text == in_cOther.text;
}

std::size_t BreakpointIndex::KeyHash::operator()(const Key& in_cKey) const
{
    // Mixes the same seven fields that operator== compares, so equal keys hash alike. Multiplying
    // before each XOR makes the order of the parts count: swapped start and last addresses
    // normally hash differently. A text of -1 simply becomes a large unsigned number.
    std::size_t nHash = std::size_t(in_cKey.field);
    for (const std::uint64_t nPart : {std::uint64_t(in_cKey.kind), std::uint64_t(in_cKey.resourceType),
                                      std::uint64_t(in_cKey.number), std::uint64_t(in_cKey.text), in_cKey.first,
                                      in_cKey.second})
        nHash = nHash * 1000003u ^ std::hash<std::uint64_t>()(nPart);
    return nHash;
}

void BreakpointIndex::append(Breakpoint* in_pBreakpoint)
{
    // The breakpoint must not be held yet: a second append would overwrite its place and keys, and
    // its old bucket items could no longer be found for removal.
    Entry& cEntry = m_cEntries[in_pBreakpoint];
    // Places are not reused, not even after clear, so ascending places are the order of appending.
    cEntry.place = m_nNextPlace++;
    file(in_pBreakpoint, cEntry);
    in_pBreakpoint->setKeyWatcher(this);
}

bool BreakpointIndex::remove(Breakpoint* in_pBreakpoint)
{
    const auto it = m_cEntries.find(in_pBreakpoint);
    if (it == m_cEntries.end())
        return false;
    // Unfiling goes by the keys stored in the entry, so it has to come before the entry is erased.
    unfile(in_pBreakpoint, it->second);
    m_cEntries.erase(it);
    in_pBreakpoint->setKeyWatcher(nullptr);
    return true;
}

bool BreakpointIndex::contains(Breakpoint* in_pBreakpoint) const
{
    return m_cEntries.count(in_pBreakpoint) != 0;
}

void BreakpointIndex::clear()
{
    // Writes to every held breakpoint, so they must still be alive here: clear the index before
    // deleting them.
    for (auto& cEntry : m_cEntries)
        cEntry.first->setKeyWatcher(nullptr);
    m_cEntries.clear();
    m_cBuckets.clear();
    m_aFiled.fill(0);
    m_cUnindexed.clear();
    // The name numbers can start again from 0 because no key that holds an old number is left.
    m_cTexts.clear();
}

BreakpointIndex::Breakpoint* BreakpointIndex::findEqual(const Breakpoint* in_pLike) const
{
    // For null there are no keys, so just the unindexed breakpoints are asked.
    return first(keysLike(in_pLike), [in_pLike](Breakpoint* in_pListed) { return in_pListed->isEqual(in_pLike); });
}

SourceBreakpoint* BreakpointIndex::findSource(const std::string& in_cFile, int in_nLine, int in_nKind,
                                              int in_nResourceType) const
{
    const std::string cIdentity = SourceBreakpoint::fileIdentity(in_cFile);
    const int nFile = textNumber(cIdentity);
    Keys cKeys;
    // Breakpoints whose actual line differs are found under Actual, the rest under Requested. One
    // requested at 10 and now at 12 is found for 12; for 10 it turns up in the Requested bucket,
    // but the test on the actual line rejects it.
    cKeys.add({Field::Actual, in_nKind, in_nResourceType, in_nLine, nFile, 0, 0});
    cKeys.add({Field::Requested, in_nKind, in_nResourceType, in_nLine, nFile, 0, 0});
    return static_cast<SourceBreakpoint*>(first(cKeys, [&](Breakpoint* in_pListed) {
        auto pSource = qobject_cast<SourceBreakpoint*>(in_pListed);
        return pSource && pSource->kind() == in_nKind && pSource->resourceType() == in_nResourceType &&
               pSource->fileIdentity() == cIdentity && pSource->lineNumber(false) == in_nLine;
    }));
}

AddressBreakpoint* BreakpointIndex::findAddress(const std::string& in_cCore, std::uint64_t in_nAddress, int in_nKind,
                                                int in_nResourceType) const
{
    Keys cKeys;
    cKeys.add({Field::Address, in_nKind, in_nResourceType, 0, textNumber(in_cCore), in_nAddress, 0});
    // The test repeats what the key says because first also applies it to unindexed breakpoints.
    // Its cast check is what makes the static_cast valid.
    return static_cast<AddressBreakpoint*>(first(cKeys, [&](Breakpoint* in_pListed) {
        auto pAddress = qobject_cast<AddressBreakpoint*>(in_pListed);
        return pAddress && pAddress->coreName() == in_cCore && pAddress->address() == in_nAddress &&
               pAddress->kind() == in_nKind && pAddress->resourceType() == in_nResourceType;
    }));
}

BreakpointIndex::Breakpoint* BreakpointIndex::findByKind(int in_nKind, int in_nResourceType) const
{
    Keys cKeys;
    // The unused fields must hold the same fillers as the Kind key in keysOf, or no bucket would
    // match.
    cKeys.add({Field::Kind, in_nKind, in_nResourceType, 0, -1, 0, 0});
    return first(cKeys, [&](Breakpoint* in_pListed) {
        return in_pListed->kind() == in_nKind && in_pListed->resourceType() == in_nResourceType;
    });
}

void BreakpointIndex::breakpointKeyChanged(Breakpoint* in_pBreakpoint)
{
    const auto it = m_cEntries.find(in_pBreakpoint);
    if (it == m_cEntries.end())
        return;
    if (!isIndexed(in_pBreakpoint)) {
        unfile(in_pBreakpoint, it->second);
        file(in_pBreakpoint, it->second);
        return;
    }
    // Only the keys that changed move: the others keep their buckets.
    Entry& cEntry = it->second;
    // The stored keys are still the old ones here and are needed to find the old buckets. If the
    // actual line goes from 10 to 12 with 10 requested, the Requested and Kind keys stay and just
    // Actual 12 is put in, at the breakpoint's old place.
    const Keys cNew = keysOf(in_pBreakpoint);
    const auto has = [](const Keys& in_cKeys, const Key& in_cKey) {
        return std::find(in_cKeys.begin(), in_cKeys.end(), in_cKey) != in_cKeys.end();
    };
    for (const Key& cKey : cEntry.keys)
        if (!has(cNew, cKey))
            takeOut(cKey, cEntry.place, in_pBreakpoint);
    for (const Key& cKey : cNew)
        if (!has(cEntry.keys, cKey))
            putIn(cKey, cEntry.place, in_pBreakpoint);
    cEntry.keys = cNew;
}

// Exactly the classes whose isEqual the keys below follow; subclasses may compare otherwise.
bool BreakpointIndex::isIndexed(const Breakpoint* in_pBreakpoint)
{
    // typeid of the object gives its exact class, where qobject_cast would let subclasses through.
    const std::type_info& cClass = typeid(*in_pBreakpoint);
    return cClass == typeid(SourceBreakpoint) || cClass == typeid(SourceTracepoint) ||
           cClass == typeid(AddressBreakpoint) || cClass == typeid(AddressTracepoint) ||
           cClass == typeid(DataBreakpoint);
}

// A source breakpoint is filed under its requested line, and under its actual line when that differs.
BreakpointIndex::Keys BreakpointIndex::keysOf(const Breakpoint* in_pBreakpoint)
{
    // A new name gets the count of names so far: 0, then 1, then 2. A known name keeps its number.
    Keys cKeys = keysLike(in_pBreakpoint, false, [this](const std::string& in_cText) {
        return m_cTexts.try_emplace(in_cText, int(m_cTexts.size())).first->second;
    });
    // Keys has room for three and add does not check. Filing uses at most Requested, Actual and
    // Kind; a query uses three without Kind. A fourth key needs a larger array.
    cKeys.add({Field::Kind, in_pBreakpoint->kind(), in_pBreakpoint->resourceType(), 0, -1, 0, 0});
    return cKeys;
}

// Equal to a source breakpoint are those with its requested line and those with its actual line: the latter are
// filed under an actual line that differs from their requested one, else under the requested one.
BreakpointIndex::Keys BreakpointIndex::keysLike(const Breakpoint* in_pLike) const
{
    // A query must not number new names; an unknown one becomes -1, which no filed file or core
    // name has.
    return keysLike(in_pLike, true, [this](const std::string& in_cText) { return textNumber(in_cText); });
}

template <typename TextNumber>
BreakpointIndex::Keys BreakpointIndex::keysLike(const Breakpoint* in_pLike, bool in_bQuery,
                                                TextNumber in_cTextNumber)
{
    Keys cKeys;
    if (!in_pLike)
        return cKeys;
    const int nKind = in_pLike->kind();
    const int nType = in_pLike->resourceType();
    if (auto pSource = qobject_cast<const SourceBreakpoint*>(in_pLike)) {
        const int nFile = in_cTextNumber(pSource->fileIdentity());
        const int nRequested = pSource->lineNumber(true);
        const int nActual = pSource->lineNumber(false);
        // With 10 requested and 12 actual, filing gives Requested 10 and Actual 12; a query adds
        // Requested 12, to reach breakpoints that both asked for 12 and sit there.
        cKeys.add({Field::Requested, nKind, nType, nRequested, nFile, 0, 0});
        if (in_bQuery || nActual != nRequested)
            cKeys.add({Field::Actual, nKind, nType, nActual, nFile, 0, 0});
        if (in_bQuery && nActual != nRequested)
            cKeys.add({Field::Requested, nKind, nType, nActual, nFile, 0, 0});
    } else if (auto pAddress = qobject_cast<const AddressBreakpoint*>(in_pLike)) {
        cKeys.add({Field::Address, nKind, nType, 0, in_cTextNumber(pAddress->coreName()), pAddress->address(), 0});
    } else if (auto pData = qobject_cast<const DataBreakpoint*>(in_pLike)) {
        // Read counts 1 and write 2, so a breakpoint on both has 3.
        cKeys.add({Field::Data, nKind, nType, int(pData->isRead()) | int(pData->isWrite()) << 1, -1,
                   pData->startAddress(), pData->lastAddress()});
    }
    return cKeys;
}

int BreakpointIndex::textNumber(const std::string& in_cText) const
{
    const auto it = m_cTexts.find(in_cText);
    return it == m_cTexts.end() ? -1 : it->second;
}

void BreakpointIndex::file(Breakpoint* in_pBreakpoint, Entry& io_cEntry)
{
    if (!isIndexed(in_pBreakpoint)) {
        // Empty keys leave unfile nothing to take from the buckets.
        io_cEntry.keys = Keys();
        m_cUnindexed.emplace(io_cEntry.place, in_pBreakpoint);
        return;
    }
    io_cEntry.keys = keysOf(in_pBreakpoint);
    for (const Key& cKey : io_cEntry.keys)
        putIn(cKey, io_cEntry.place, in_pBreakpoint);
}

void BreakpointIndex::putIn(const Key& in_cKey, quint64 in_nPlace, Breakpoint* in_pBreakpoint)
{
    Bucket& cBucket = m_cBuckets[in_cKey];
    ++m_aFiled[std::size_t(in_cKey.field)];
    const std::pair<quint64, Breakpoint*> cItem(in_nPlace, in_pBreakpoint);
    // An appended breakpoint comes after every one held: no search.
    if (cBucket.empty() || cBucket.back() < cItem)
        cBucket.push_back(cItem);
    else
        cBucket.insert(std::upper_bound(cBucket.begin(), cBucket.end(), cItem), cItem);
}

void BreakpointIndex::takeOut(const Key& in_cKey, quint64 in_nPlace, Breakpoint* in_pBreakpoint)
{
    const auto it = m_cBuckets.find(in_cKey);
    if (it == m_cBuckets.end())
        return;
    Bucket& cBucket = it->second;
    const std::pair<quint64, Breakpoint*> cItem(in_nPlace, in_pBreakpoint);
    // Buckets are sorted by place, so a binary search finds the item. The count drops just when it
    // is really there, which keeps m_aFiled exact for the shortcut in first.
    const auto itItem = std::lower_bound(cBucket.begin(), cBucket.end(), cItem);
    if (itItem != cBucket.end() && *itItem == cItem) {
        cBucket.erase(itItem);
        --m_aFiled[std::size_t(in_cKey.field)];
    }
    if (cBucket.empty())
        m_cBuckets.erase(it);
}

void BreakpointIndex::unfile(Breakpoint* in_pBreakpoint, const Entry& in_cEntry)
{
    // Does nothing for an indexed breakpoint, whose place is not in this map.
    m_cUnindexed.erase(in_cEntry.place);
    for (const Key& cKey : in_cEntry.keys)
        takeOut(cKey, in_cEntry.place, in_pBreakpoint);
}

template <typename Test>
BreakpointIndex::Breakpoint* BreakpointIndex::first(const Keys& in_cKeys, Test in_cTest) const
{
    Breakpoint* pFirst = nullptr;
    quint64 nFirst = std::numeric_limits<quint64>::max();
    // Returns true when the rest of a bucket can be skipped, as places ascend. With 7 already
    // accepted, a bucket of 3 and 9 has 3 tested; if that fails, 9 ends the bucket untested.
    const auto take = [&](quint64 in_nPlace, Breakpoint* in_pBreakpoint) {
        if (in_nPlace >= nFirst)
            return true;
        if (!in_cTest(in_pBreakpoint))
            return false;
        pFirst = in_pBreakpoint;
        nFirst = in_nPlace;
        return true;
    };
    for (const Key& cKey : in_cKeys) {
        // A field nothing is filed under is not looked up: most source breakpoints have no actual line of their own.
        if (m_aFiled[std::size_t(cKey.field)] == 0)
            continue;
        const auto it = m_cBuckets.find(cKey);
        if (it == m_cBuckets.end())
            continue;
        for (const auto& cItem : it->second)
            if (take(cItem.first, cItem.second))
                break;
    }
    // Unindexed breakpoints compete by place too, so one listed earlier wins over a bucket's find.
    for (const auto& cItem : m_cUnindexed)
        if (take(cItem.first, cItem.second))
            break;
    return pFirst;
}

} // namespace Morvanth::Vrn::Debugger
