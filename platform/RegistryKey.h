#pragma once

#include "platform/Registry.h"

#include <QStringList>
#include <QVector>

namespace Platform {

// An open registry key: root, view and path in one store file. Paths use '\' between key names
// ("SOFTWARE\\Tarnwick\\SDK"); names are compared without regard to ASCII case and kept with the case they were
// created with. An empty path is the root itself; a path with an empty name in it (leading, trailing or doubled
// '\') names no key.
// Every operation reads the store again, so a key deleted by anyone makes later operations on it fail.
// A key is a small value: copies refer to the same key.
class RegistryKey
{
public:
    struct Value
    {
        QString name;
        bool isNumber = false;
        QString text;
        quint64 number = 0;
    };

    struct SubKey
    {
        QString name;
        QVector<Value> values;
    };

    RegistryKey() = default;

    // Invalid (not open) when the key does not exist or the store cannot be read.
    static RegistryKey open(Registry::Root in_nRoot, Registry::View in_nView, const QString& in_cPath);
    // Opens the key, creating it and any missing key on its path.
    static RegistryKey create(Registry::Root in_nRoot, Registry::View in_nView, const QString& in_cPath);

    bool isOpen() const { return m_bOpen; }
    Registry::Root root() const { return m_nRoot; }
    Registry::View view() const { return m_nView; }
    // The key names with the case they are stored with.
    QString path() const { return m_cNames.join(QLatin1Char('\\')); }
    QString storeFile() const { return m_cFile; }

    RegistryKey openSubKey(const QString& in_cPath) const;
    RegistryKey createSubKey(const QString& in_cPath) const;

    // Sub-key names in ascending order without regard to ASCII case.
    QStringList subKeyNames(bool* out_pOk = nullptr) const;
    // Values in the order they were first written.
    QVector<Value> values(bool* out_pOk = nullptr) const;
    // The sub-keys with their values as subKeyNames and values give them, read at once.
    QVector<SubKey> subKeys(bool* out_pOk = nullptr) const;
    // The value of that name (any ASCII case) in a list of values, or null.
    static const Value* findValue(const QVector<Value>& in_cValues, const QString& in_cName);

    // A missing value, or one of the other type, fails (empty text, 0).
    QString readString(const QString& in_cName, bool* out_pOk = nullptr) const;
    quint64 readNumber(const QString& in_cName, bool* out_pOk = nullptr) const;

    // Writing replaces a value of either type; a new value keeps the name's case as given.
    bool writeString(const QString& in_cName, const QString& in_cText) const;
    bool writeNumber(const QString& in_cName, quint64 in_nNumber) const;
    bool deleteValue(const QString& in_cName) const;

    // Deletes a sub-key (path below this key) that has no sub-keys of its own; its values go with it.
    bool deleteSubKey(const QString& in_cPath) const;
    // Deletes a sub-key with its whole subtree.
    bool deleteTree(const QString& in_cPath) const;

private:
    RegistryKey(Registry::Root in_nRoot, Registry::View in_nView, const QStringList& in_cNames,
                const QString& in_cFile);

    QStringList fullPath() const;
    RegistryKey subKey(const QString& in_cPath, bool in_bCreate) const;
    bool writeValue(const Value& in_cValue) const;
    bool deleteKey(const QString& in_cPath, bool in_bTree) const;

    Registry::Root m_nRoot = Registry::CurrentUser;
    Registry::View m_nView = Registry::View64;
    QStringList m_cNames;
    QString m_cFile;
    bool m_bOpen = false;
};

} // namespace Platform
