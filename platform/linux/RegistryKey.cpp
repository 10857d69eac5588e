/*
 * Gives access to registry keys kept in a store file. A RegistryKey holds its root, view, names
 * and file but no node, so a read asks RegistryStore for a snapshot and walks the path again,
 * while a change runs inside RegistryStore::modify. A key can therefore vanish while an object for
 * it is still open, and its reads and value writes fail from then on. Failure shows as a
 * default-built key, as false, or through the optional flag next to an empty or zero result.
 */
#include "platform/RegistryKey.h"

#include "platform/linux/RegistryStore.h"

namespace Platform {

namespace {

// The names of a path; false when one is empty. The empty path has none.
bool splitPath(const QString& in_cPath, QStringList& out_cNames)
{
    out_cNames.clear();
    if (in_cPath.isEmpty())
        return true;
    out_cNames = in_cPath.split(QLatin1Char('\\'));
    // A leading, trailing or doubled backslash yields an empty name and makes the path invalid,
    // whereas A\B gives A and B.
    return !out_cNames.contains(QString());
}

// The key's node in the present store; the snapshot keeps it alive.
const RegistryNode* findKey(const QString& in_cFile, const QStringList& in_cPath, RegistryStore::Snapshot& out_cSnapshot)
{
    out_cSnapshot = RegistryStore::read(in_cFile);
    // A store without a tree gives null, just as a missing key does.
    return out_cSnapshot.tree ? out_cSnapshot.tree->find(in_cPath) : nullptr;
}

// The default value alone cannot be told from a stored empty text or 0, so a caller that cares
// must pass the flag.
template<typename T>
T fail(bool* out_pOk)
{
    if (out_pOk)
        *out_pOk = false;
    return T();
}

} // namespace

// Marks the key open without looking at the store; the check is left to subKey.
RegistryKey::RegistryKey(Registry::Root in_nRoot, Registry::View in_nView, const QStringList& in_cNames,
                         const QString& in_cFile)
    : m_nRoot(in_nRoot), m_nView(in_nView), m_cNames(in_cNames), m_cFile(in_cFile), m_bOpen(true)
{
}

// Starts from an unchecked root key, so that the path passes the same check as a sub key. The
// store file is chosen here and handed on to the keys derived from this one.
RegistryKey RegistryKey::open(Registry::Root in_nRoot, Registry::View in_nView, const QString& in_cPath)
{
    return RegistryKey(in_nRoot, in_nView, {}, Registry::storeFile()).openSubKey(in_cPath);
}

RegistryKey RegistryKey::create(Registry::Root in_nRoot, Registry::View in_nView, const QString& in_cPath)
{
    return RegistryKey(in_nRoot, in_nView, {}, Registry::storeFile()).createSubKey(in_cPath);
}

QStringList RegistryKey::fullPath() const
{
    return RegistryStore::rootPath(m_nRoot, m_nView) + m_cNames;
}

RegistryKey RegistryKey::openSubKey(const QString& in_cPath) const
{
    return subKey(in_cPath, false);
}

RegistryKey RegistryKey::createSubKey(const QString& in_cPath) const
{
    return subKey(in_cPath, true);
}

// Serves both opening and creating. The new key takes its names from storedPath, not from the
// caller's text, and an empty path leads to this key itself.
RegistryKey RegistryKey::subKey(const QString& in_cPath, bool in_bCreate) const
{
    QStringList names;
    if (!m_bOpen || !splitPath(in_cPath, names))
        return RegistryKey();
    const QStringList full = fullPath();
    QStringList stored;
    if (in_bCreate) {
        const bool ok = RegistryStore::modify(m_cFile, [&](RegistryNode& io_cTree) {
            // Checked inside the edit, because ensure on the full path could otherwise bring back
            // a key that was deleted after it was opened.
            if (!io_cTree.find(full))
                return RegistryStore::EditFailed;
            const bool created = io_cTree.ensure(full + names);
            stored = io_cTree.storedPath(full + names);
            // A false result from ensure is not a failure here; the length check below decides
            // whether the path is there.
            return created ? RegistryStore::EditDone : RegistryStore::EditNone;
        });
        if (!ok)
            return RegistryKey();
    } else {
        const RegistryStore::Snapshot snapshot = RegistryStore::read(m_cFile);
        if (snapshot.tree)
            stored = snapshot.tree->storedPath(full + names);
    }
    // Also catches a store without a tree, where stored stays empty while full does not match it
    // in length.
    if (stored.size() != full.size() + names.size())
        return RegistryKey();
    // Cuts off the root and view prefix but keeps this key's own names. With 3 prefix names and 2
    // own names full has 5, so mid(3) leaves the 2 own names and the new ones.
    return RegistryKey(m_nRoot, m_nView, stored.mid(full.size() - m_cNames.size()), m_cFile);
}

// An existing key without sub keys gives an empty list with the flag true; a missing or closed key
// gives the same list with the flag false.
QStringList RegistryKey::subKeyNames(bool* out_pOk) const
{
    RegistryStore::Snapshot snapshot;
    const RegistryNode* node = m_bOpen ? findKey(m_cFile, fullPath(), snapshot) : nullptr;
    if (!node)
        return fail<QStringList>(out_pOk);
    if (out_pOk)
        *out_pOk = true;
    return node->subKeyNames();
}

QVector<RegistryKey::Value> RegistryKey::values(bool* out_pOk) const
{
    RegistryStore::Snapshot snapshot;
    const RegistryNode* node = m_bOpen ? findKey(m_cFile, fullPath(), snapshot) : nullptr;
    if (!node)
        return fail<QVector<Value>>(out_pOk);
    if (out_pOk)
        *out_pOk = true;
    return node->values();
}

// Takes the direct sub keys and their values from one snapshot, so they all show the same state of
// the store. Separate calls could see a change in between.
QVector<RegistryKey::SubKey> RegistryKey::subKeys(bool* out_pOk) const
{
    RegistryStore::Snapshot snapshot;
    const RegistryNode* node = m_bOpen ? findKey(m_cFile, fullPath(), snapshot) : nullptr;
    if (!node)
        return fail<QVector<SubKey>>(out_pOk);
    if (out_pOk)
        *out_pOk = true;
    QVector<SubKey> keys;
    keys.reserve(int(node->subKeys().size()));
    for (const RegistryNode& key : node->subKeys())
        keys.append(SubKey{key.name(), key.values()});
    return keys;
}

// Works on a list already read, without asking the store again. Names are compared folded, and the
// result points into in_cValues, so it must not outlive or survive a change of that list.
const RegistryKey::Value* RegistryKey::findValue(const QVector<Value>& in_cValues, const QString& in_cName)
{
    const QString folded = RegistryNode::fold(in_cName);
    for (const Value& value : in_cValues)
        if (RegistryNode::fold(value.name) == folded)
            return &value;
    return nullptr;
}

QString RegistryKey::readString(const QString& in_cName, bool* out_pOk) const
{
    RegistryStore::Snapshot snapshot;
    const RegistryNode* node = m_bOpen ? findKey(m_cFile, fullPath(), snapshot) : nullptr;
    const Value* value = node ? node->value(in_cName) : nullptr;
    // A number is not converted to text; the wrong kind of value fails just like a missing one,
    // and readNumber does the same for text.
    if (!value || value->isNumber)
        return fail<QString>(out_pOk);
    if (out_pOk)
        *out_pOk = true;
    return value->text;
}

quint64 RegistryKey::readNumber(const QString& in_cName, bool* out_pOk) const
{
    RegistryStore::Snapshot snapshot;
    const RegistryNode* node = m_bOpen ? findKey(m_cFile, fullPath(), snapshot) : nullptr;
    const Value* value = node ? node->value(in_cName) : nullptr;
    if (!value || !value->isNumber)
        return fail<quint64>(out_pOk);
    if (out_pOk)
        *out_pOk = true;
    return value->number;
}

bool RegistryKey::writeString(const QString& in_cName, const QString& in_cText) const
{
    Value value;
    value.name = in_cName;
    value.text = in_cText;
    return writeValue(value);
}

bool RegistryKey::writeNumber(const QString& in_cName, quint64 in_nNumber) const
{
    Value value;
    value.name = in_cName;
    // Without this mark readNumber would refuse the value and readString would return its empty
    // text.
    value.isNumber = true;
    value.number = in_nNumber;
    return writeValue(value);
}

bool RegistryKey::writeValue(const Value& in_cValue) const
{
    const QStringList full = fullPath();
    // The open test comes first, so a closed key does not touch the store.
    return m_bOpen && RegistryStore::modify(m_cFile, [&](RegistryNode& io_cTree) {
        RegistryNode* node = io_cTree.find(full);
        // Writing does not recreate a key that has been deleted meanwhile.
        if (!node)
            return RegistryStore::EditFailed;
        // A false result from setValue means there is no edit to store, not an error.
        return node->setValue(in_cValue) ? RegistryStore::EditDone : RegistryStore::EditNone;
    });
}

bool RegistryKey::deleteValue(const QString& in_cName) const
{
    const QStringList full = fullPath();
    return m_bOpen && RegistryStore::modify(m_cFile, [&](RegistryNode& io_cTree) {
        RegistryNode* node = io_cTree.find(full);
        // A missing key and a removal that returns false both count as failure, whereas writeValue
        // treats a false result as nothing to store.
        return node && node->removeValue(in_cName) ? RegistryStore::EditDone : RegistryStore::EditFailed;
    });
}

bool RegistryKey::deleteSubKey(const QString& in_cPath) const
{
    return deleteKey(in_cPath, false);
}

bool RegistryKey::deleteTree(const QString& in_cPath) const
{
    return deleteKey(in_cPath, true);
}

bool RegistryKey::deleteKey(const QString& in_cPath, bool in_bTree) const
{
    QStringList names;
    // An empty path would address this key itself, so it is refused here although subKey accepts
    // it.
    if (!m_bOpen || !splitPath(in_cPath, names) || names.isEmpty())
        return false;
    const QStringList full = fullPath() + names;
    return RegistryStore::modify(m_cFile, [&](RegistryNode& io_cTree) {
        // The tree flag is passed on to remove, whose false result makes the whole edit fail.
        return io_cTree.remove(full, in_bTree) ? RegistryStore::EditDone : RegistryStore::EditFailed;
    });
}

} // namespace Platform
