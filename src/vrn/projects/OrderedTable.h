#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Morvanth {
namespace Vrn {
namespace Projects {

// A table keyed by text that lists its keys in the order they were first entered, so that "the first key"
// and every file written from the table are the same from run to run. Copies share until changed.
template <typename V>
class OrderedTable
{
public:
    bool contains(const QString& in_cKey) const { return m_cValues.contains(in_cKey); }
    int size() const { return m_cKeys.size(); }
    bool isEmpty() const { return m_cKeys.isEmpty(); }
    const QStringList& keys() const { return m_cKeys; }

    V* find(const QString& in_cKey)
    {
        auto it = m_cValues.find(in_cKey);
        return it == m_cValues.end() ? nullptr : &it.value();
    }
    const V* find(const QString& in_cKey) const
    {
        auto it = m_cValues.constFind(in_cKey);
        return it == m_cValues.constEnd() ? nullptr : &it.value();
    }
    V value(const QString& in_cKey, const V& in_cDefault = V()) const { return m_cValues.value(in_cKey, in_cDefault); }

    // The entry, entered with a default value at the end when missing.
    V& operator[](const QString& in_cKey)
    {
        if (!m_cValues.contains(in_cKey))
            m_cKeys.append(in_cKey);
        return m_cValues[in_cKey];
    }
    // Replaces an entry in its place or appends a new one.
    void insert(const QString& in_cKey, const V& in_cValue) { (*this)[in_cKey] = in_cValue; }
    bool remove(const QString& in_cKey)
    {
        if (!m_cValues.remove(in_cKey))
            return false;
        m_cKeys.removeOne(in_cKey);
        return true;
    }
    void clear()
    {
        m_cKeys.clear();
        m_cValues.clear();
    }

    bool operator==(const OrderedTable& in_cOther) const
    {
        return m_cKeys == in_cOther.m_cKeys && m_cValues == in_cOther.m_cValues;
    }

private:
    QStringList m_cKeys;
    QHash<QString, V> m_cValues;
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
