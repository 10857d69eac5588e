#pragma once

#include "platform/RegistryKey.h"

#include <QJsonObject>

#include <vector>

namespace Platform {

// One key of the store in memory: its name, values and sub-keys (kept sorted without regard to ASCII case).
// Its serial changes whenever a key is created or removed in its subtree (or it is created itself): adding or
// removing keys on a tree stamps every key on the path with one more than the tree's own serial, so the tree
// holds the highest serial and a key created again never gets the serial it had before.
class RegistryNode
{
public:
    using Value = RegistryKey::Value;

    RegistryNode() = default;
    explicit RegistryNode(const QString& in_cName);

    const QString& name() const { return m_cName; }
    const QVector<Value>& values() const { return m_cValues; }
    bool hasSubKeys() const { return !m_cKeys.empty(); }
    QStringList subKeyNames() const;
    const std::vector<RegistryNode>& subKeys() const { return m_cKeys; }
    quint64 serial() const { return m_nSerial; }

    const RegistryNode* find(const QStringList& in_cPath) const;
    RegistryNode* find(const QStringList& in_cPath);
    // The names of an existing path with the case they are stored with.
    QStringList storedPath(const QStringList& in_cPath) const;
    // Finds or creates every key on the path; true when one was created.
    bool ensure(const QStringList& in_cPath);
    // Removes the last key of the path from its parent; false when it is missing, or has sub-keys and
    // in_bTree is false.
    bool remove(const QStringList& in_cPath, bool in_bTree);
    // Raises every serial to at least the highest one below it (after reading keys).
    quint64 settleSerials();
    void clearSerials();

    const Value* value(const QString& in_cName) const;
    // False when the value was already so.
    bool setValue(const Value& in_cValue);
    bool removeValue(const QString& in_cName);

    // Adds the values and sub-keys (recursively) that this key lacks and the other one has.
    void mergeFrom(const RegistryNode& in_cOther);

    // The paths of every key below this one, relative to it, depth first in sub-key order.
    void collectPaths(const QString& in_cPrefix, QStringList& out_cPaths) const;

    QJsonObject toJson(bool in_bWithName) const;
    // False when the object breaks the store's rules (see Registry.h).
    bool fromJson(const QJsonObject& in_cObject, bool in_bWithName);

    static bool isValidName(const QString& in_cName);
    static QString fold(const QString& in_cName);

private:
    RegistryNode* child(const QString& in_cName);
    const RegistryNode* child(const QString& in_cName) const;
    std::vector<RegistryNode>::iterator lowerBound(const QString& in_cFolded);
    bool valuesFromJson(const QJsonValue& in_cValues);
    bool keysFromJson(const QJsonValue& in_cKeys);
    void stamp(const QStringList& in_cPath);

    QString m_cName;
    QString m_cFolded;
    QVector<Value> m_cValues;
    std::vector<RegistryNode> m_cKeys;
    quint64 m_nSerial = 0;
};

} // namespace Platform
