/*
 * Keeps three structures in step: the ordered map that owns keys and records, a hash of positions
 * in that map, and a count of keys per path depth. Look-ups go through the hash alone. Insertions
 * write the map first and register the node afterwards, since the hash entry points at the strings
 * inside the node; removals go the other way round.
 */
#include "VariableTable.h"

namespace Morvanth::Debugger {

VariableTable::iterator VariableTable::find(const QString& in_cCoreName, const QString& in_cPath)
{
    const auto it = m_cIndex.constFind(refOf(in_cCoreName, in_cPath));
    return it == m_cIndex.constEnd() ? m_cMap.end() : it.value();
}

VariableTable::const_iterator VariableTable::constFind(const QString& in_cCoreName, const QString& in_cPath) const
{
    const auto it = m_cIndex.constFind(refOf(in_cCoreName, in_cPath));
    return it == m_cIndex.constEnd() ? m_cMap.constEnd() : const_iterator(it.value());
}

VariableRecord VariableTable::value(const VariableKey& in_cKey, const VariableRecord& in_cDefault) const
{
    const auto it = constFind(in_cKey);
    return it == constEnd() ? in_cDefault : it.value();
}

VariableRecord VariableTable::value(const VariableId& in_cId, const VariableRecord& in_cDefault) const
{
    const auto it = constFind(in_cId);
    return it == constEnd() ? in_cDefault : it.value();
}

VariableRecord& VariableTable::operator[](const VariableKey& in_cKey)
{
    const auto it = find(in_cKey);
    return it != end() ? it.value() : insert(in_cKey, VariableRecord()).value();
}

VariableRecord& VariableTable::operator[](const VariableId& in_cId)
{
    const auto it = find(in_cId);
    return it != end() ? it.value() : insert(VariableKey(in_cId), VariableRecord()).value();
}

VariableTable::iterator VariableTable::insert(const VariableKey& in_cKey, const VariableRecord& in_cRecord)
{
    // A known key has its record overwritten in place, so its hash entry and depth count stay
    // right and index() is skipped.
    auto it = find(in_cKey);
    if (it != end()) {
        it.value() = in_cRecord;
        return it;
    }
    it = m_cMap.insert(in_cKey, in_cRecord);
    index(it, true);
    return it;
}

VariableTable::iterator VariableTable::insertNew(const VariableKey& in_cKey, const VariableRecord& in_cRecord)
{
    // QMap::insert replaces the record if the key is present after all, leaving the size
    // unchanged; the comparison keeps such a key from being counted twice.
    const int nBefore = m_cMap.size();
    const auto it = m_cMap.insert(in_cKey, in_cRecord);
    index(it, m_cMap.size() != nBefore);
    return it;
}

int VariableTable::remove(const VariableKey& in_cKey)
{
    const auto it = find(in_cKey);
    if (it == end())
        return 0;
    erase(it);
    return 1;
}

VariableTable::iterator VariableTable::erase(iterator in_itEntry)
{
    // Must come before the map's erase, which destroys the strings this entry is compared through.
    m_cIndex.remove(refOf(in_itEntry.key().coreName, in_itEntry.key().path));
    countDepth(in_itEntry.key().path, -1);
    return m_cMap.erase(in_itEntry);
}

void VariableTable::clear()
{
    m_cIndex.clear();
    m_cMap.clear();
    m_cDepths.clear();
}

void VariableTable::index(iterator in_itEntry, bool in_bNew)
{
    m_cIndex.insert(refOf(in_itEntry.key().coreName, in_itEntry.key().path), in_itEntry);
    if (in_bNew)
        countDepth(in_itEntry.key().path, 1);
}

void VariableTable::countDepth(const QString& in_cPath, int in_nChange)
{
    // "/global/a" has two slashes, so the vector grows to at least three entries and entry 2
    // changes.
    const size_t nSlashes = size_t(in_cPath.count(QLatin1Char('/')));
    if (nSlashes >= m_cDepths.size())
        m_cDepths.resize(nSlashes + 1, 0);
    m_cDepths[nSlashes] += in_nChange;
    // Trailing zeros go because hasDepth looks only at the size; zeros between used depths stay.
    while (!m_cDepths.empty() && m_cDepths.back() == 0)
        m_cDepths.pop_back();
}

} // namespace Morvanth::Debugger
