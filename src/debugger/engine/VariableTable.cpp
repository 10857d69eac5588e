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
    auto it = find(in_cKey);
    if (it != end()) {
        it.value() = in_cRecord;
        return it;
    }
    it = m_cMap.insert(in_cKey, in_cRecord);
    index(it);
    return it;
}

VariableTable::iterator VariableTable::insertNew(const VariableKey& in_cKey, const VariableRecord& in_cRecord)
{
    const auto it = m_cMap.insert(in_cKey, in_cRecord);
    index(it);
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
    m_cIndex.remove(refOf(in_itEntry.key().coreName, in_itEntry.key().path));
    return m_cMap.erase(in_itEntry);
}

void VariableTable::clear()
{
    m_cIndex.clear();
    m_cMap.clear();
}

void VariableTable::index(iterator in_itEntry)
{
    m_cIndex.insert(refOf(in_itEntry.key().coreName, in_itEntry.key().path), in_itEntry);
}

} // namespace Morvanth::Debugger
