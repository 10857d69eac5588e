#pragma once

#include "debugger/engine/VariableKey.h"
#include "debugger/engine/VariableRecord.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <vector>

namespace Morvanth::Debugger {

// The variable manager's records in identity order, with a hash of the identities beside it: a look-up of
// one identity hashes its path once and compares one key instead of descending the ordered map. The map is
// never shared (a table is not copied), so its nodes, which the hash points to, stay where they are until
// they are erased.
class VariableTable
{
public:
    using Map = QMap<VariableKey, VariableRecord>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    VariableTable() = default;
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    iterator begin() { return m_cMap.begin(); }
    iterator end() { return m_cMap.end(); }
    const_iterator begin() const { return m_cMap.begin(); }
    const_iterator end() const { return m_cMap.end(); }
    const_iterator constBegin() const { return m_cMap.constBegin(); }
    const_iterator constEnd() const { return m_cMap.constEnd(); }
    int size() const { return m_cMap.size(); }
    bool isEmpty() const { return m_cMap.isEmpty(); }
    QList<VariableKey> keys() const { return m_cMap.keys(); }
    iterator lowerBound(const VariableKey& in_cKey) { return m_cMap.lowerBound(in_cKey); }
    const_iterator lowerBound(const VariableKey& in_cKey) const { return m_cMap.lowerBound(in_cKey); }

    iterator find(const VariableKey& in_cKey) { return find(in_cKey.coreName, in_cKey.path); }
    iterator find(const VariableId& in_cId) { return find(in_cId.coreName, in_cId.path); }
    iterator find(const QString& in_cCoreName, const QString& in_cPath);
    const_iterator find(const VariableKey& in_cKey) const { return constFind(in_cKey); }
    const_iterator constFind(const VariableKey& in_cKey) const { return constFind(in_cKey.coreName, in_cKey.path); }
    const_iterator constFind(const VariableId& in_cId) const { return constFind(in_cId.coreName, in_cId.path); }
    const_iterator constFind(const QString& in_cCoreName, const QString& in_cPath) const;
    bool contains(const VariableKey& in_cKey) const { return constFind(in_cKey) != constEnd(); }
    bool contains(const VariableId& in_cId) const { return constFind(in_cId) != constEnd(); }
    VariableRecord value(const VariableKey& in_cKey, const VariableRecord& in_cDefault = VariableRecord()) const;
    VariableRecord value(const VariableId& in_cId, const VariableRecord& in_cDefault = VariableRecord()) const;

    // Inserts a default record for an unknown identity.
    VariableRecord& operator[](const VariableKey& in_cKey);
    VariableRecord& operator[](const VariableId& in_cId);
    // A known identity keeps its key; only the record is replaced.
    iterator insert(const VariableKey& in_cKey, const VariableRecord& in_cRecord);
    // insert of an identity the caller found unknown, without looking for it again.
    iterator insertNew(const VariableKey& in_cKey, const VariableRecord& in_cRecord);
    int remove(const VariableKey& in_cKey);
    iterator erase(iterator in_itEntry);
    void clear();
    // Whether a key has at least that many '/' in its path.
    bool hasDepth(int in_nSlashes) const { return in_nSlashes < int(m_cDepths.size()); }

private:
    // Points to the key of a map node, or to a look-up's texts.
    struct Ref
    {
        const QString* coreName;
        const QString* path;
        uint hash;
        bool operator==(const Ref& in_cOther) const
        {
            return hash == in_cOther.hash && VariableKey::sameText(*path, *in_cOther.path) &&
                   VariableKey::sameText(*coreName, *in_cOther.coreName);
        }
    };
    friend uint qHash(const Ref& in_cRef, uint in_nSeed) { return in_cRef.hash ^ in_nSeed; }
    static Ref refOf(const QString& in_cCoreName, const QString& in_cPath)
    {
        return Ref{&in_cCoreName, &in_cPath, qHash(in_cPath)};
    }
    void index(iterator in_itEntry, bool in_bNew);
    void countDepth(const QString& in_cPath, int in_nChange);

    Map m_cMap;
    QHash<Ref, iterator> m_cIndex;
    // Keys by the number of '/' in their paths; the last count is never zero.
    std::vector<int> m_cDepths;
};

} // namespace Morvanth::Debugger
