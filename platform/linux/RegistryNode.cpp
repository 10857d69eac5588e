/*
 * Keeps the registry as a tree of nodes, each holding its sub-keys by value in a vector ordered by
 * folded name, so a look-up is one binary search per level. Path methods walk down from the node
 * they are called on. Creating or removing a key ends in stamp, which counts on from that node's
 * serial, so these calls belong on the top of the tree. fromJson fills nodes recursively from what
 * toJson wrote, and settleSerials has to follow it before keys change again. A pointer to a node
 * holds only until a vector that contains it, or one of its ancestors, changes.
 */
#include "platform/linux/RegistryNode.h"

#include <QJsonArray>

#include <algorithm>

namespace Platform {

namespace {

// Numbers are stored as decimal strings because a double holds integers exactly only up to 2^53.
// The largest quint64, 18446744073709551615, has 20 digits; a larger text of 20 digits passes the
// length test and is refused by toULongLong.
bool parseNumber(const QJsonValue& in_cValue, quint64& out_nNumber)
{
    const QString text = in_cValue.toString();
    if (!in_cValue.isString() || text.isEmpty() || text.size() > 20)
        return false;
    // toULongLong alone would also accept a leading plus sign or white space.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    out_nNumber = text.toULongLong(&ok);
    return ok;
}

} // namespace

RegistryNode::RegistryNode(const QString& in_cName)
    : m_cName(in_cName), m_cFolded(fold(in_cName))
{
}

// Changes only a to z, so the result does not depend on the locale: 'k' (107) becomes 107 - 97 +
// 65 = 75, 'K', while accented letters stay as they are. Sorting and comparing keys both rest on
// this form.
QString RegistryNode::fold(const QString& in_cName)
{
    QString folded = in_cName;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return folded;
}

// A backslash separates the names of a path, so a name that held one could not be told from two
// keys.
bool RegistryNode::isValidName(const QString& in_cName)
{
    return !in_cName.isEmpty() && !in_cName.contains(QLatin1Char('\\'));
}

QStringList RegistryNode::subKeyNames() const
{
    QStringList names;
    names.reserve(int(m_cKeys.size()));
    for (const RegistryNode& key : m_cKeys)
        names.append(key.m_cName);
    return names;
}

// Gives the place where the folded name is or would be inserted. The argument must be folded
// already and m_cKeys sorted by m_cFolded.
std::vector<RegistryNode>::iterator RegistryNode::lowerBound(const QString& in_cFolded)
{
    return std::lower_bound(m_cKeys.begin(), m_cKeys.end(), in_cFolded,
                            [](const RegistryNode& in_cKey, const QString& in_cName) {
                                return in_cKey.m_cFolded < in_cName;
                            });
}

RegistryNode* RegistryNode::child(const QString& in_cName)
{
    const QString folded = fold(in_cName);
    auto it = lowerBound(folded);
    // lower_bound may stop at the next greater name, so equality is tested as well.
    return it != m_cKeys.end() && it->m_cFolded == folded ? &*it : nullptr;
}

const RegistryNode* RegistryNode::child(const QString& in_cName) const
{
    return const_cast<RegistryNode*>(this)->child(in_cName);
}

// An empty path gives this node itself.
const RegistryNode* RegistryNode::find(const QStringList& in_cPath) const
{
    const RegistryNode* node = this;
    for (const QString& name : in_cPath) {
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Stops at the first missing name, so the result is then shorter than the path.
QStringList RegistryNode::storedPath(const QStringList& in_cPath) const
{
    QStringList names;
    const RegistryNode* node = this;
    for (const QString& name : in_cPath) {
        node = node->child(name);
        if (!node)
            break;
        names.append(node->m_cName);
    }
    return names;
}

RegistryNode* RegistryNode::find(const QStringList& in_cPath)
{
    return const_cast<RegistryNode*>(static_cast<const RegistryNode*>(this)->find(in_cPath));
}

bool RegistryNode::ensure(const QStringList& in_cPath)
{
    bool created = false;
    RegistryNode* node = this;
    for (const QString& name : in_cPath) {
        RegistryNode* next = node->child(name);
        if (!next) {
            // The insertion moves siblings inside node's own vector but not node itself, so the
            // walk can go on from the new element.
            auto it = node->m_cKeys.insert(node->lowerBound(fold(name)), RegistryNode(name));
            next = &*it;
            created = true;
        }
        node = next;
    }
    // One stamp covers all keys created by this call. With serial 7 at the top and only A present,
    // ensuring A\B creates B and sets the top, A and B to 8.
    if (created)
        stamp(in_cPath);
    return created;
}

bool RegistryNode::remove(const QStringList& in_cPath, bool in_bTree)
{
    // The node the call is made on has no parent here to be erased from.
    if (in_cPath.isEmpty())
        return false;
    RegistryNode* parent = find(in_cPath.mid(0, in_cPath.size() - 1));
    if (!parent)
        return false;
    const QString folded = fold(in_cPath.last());
    auto it = parent->lowerBound(folded);
    if (it == parent->m_cKeys.end() || it->m_cFolded != folded || (!in_bTree && it->hasSubKeys()))
        return false;
    parent->m_cKeys.erase(it);
    // The erased key can no longer be stamped, so the path ends at its parent.
    stamp(in_cPath.mid(0, in_cPath.size() - 1));
    return true;
}

// Each name must exist, as child's result is used without a test; ensure and remove call this only
// with paths they have just walked.
void RegistryNode::stamp(const QStringList& in_cPath)
{
    const quint64 serial = m_nSerial + 1;
    RegistryNode* node = this;
    node->m_nSerial = serial;
    for (const QString& name : in_cPath) {
        node = node->child(name);
        node->m_nSerial = serial;
    }
}

void RegistryNode::clearSerials()
{
    m_nSerial = 0;
    for (RegistryNode& key : m_cKeys)
        key.clearSerials();
}

// Works from the leaves up: a node with serial 3 over keys that settle at 5 and 2 becomes 5. The
// next stamp at the top is then above every serial read.
quint64 RegistryNode::settleSerials()
{
    for (RegistryNode& key : m_cKeys)
        m_nSerial = std::max(m_nSerial, key.settleSerials());
    return m_nSerial;
}

const RegistryNode::Value* RegistryNode::value(const QString& in_cName) const
{
    return RegistryKey::findValue(m_cValues, in_cName);
}

bool RegistryNode::setValue(const Value& in_cValue)
{
    Value* value = const_cast<Value*>(static_cast<const RegistryNode*>(this)->value(in_cValue.name));
    if (!value) {
        m_cValues.append(in_cValue);
        return true;
    }
    // Only the field that belongs to the kind is compared; the other one has no meaning. A value
    // change leaves the serials alone.
    if (value->isNumber == in_cValue.isNumber
        && (value->isNumber ? value->number == in_cValue.number : value->text == in_cValue.text))
        return false;
    // The assignment would also replace the name, so the spelling first stored is put back.
    const QString name = value->name;
    *value = in_cValue;
    value->name = name;
    return true;
}

bool RegistryNode::removeValue(const QString& in_cName)
{
    const Value* value = static_cast<const RegistryNode*>(this)->value(in_cName);
    if (!value)
        return false;
    // The pointer lies within m_cValues, so its distance from the start is the index.
    m_cValues.remove(int(value - m_cValues.constData()));
    return true;
}

// On a conflict this node's value stays. A sub-key present in both is merged in turn, while a
// missing one is copied whole, with its serial, at its sorted place.
void RegistryNode::mergeFrom(const RegistryNode& in_cOther)
{
    for (const Value& value : in_cOther.m_cValues) {
        if (!this->value(value.name))
            m_cValues.append(value);
    }
    for (const RegistryNode& key : in_cOther.m_cKeys) {
        if (RegistryNode* own = child(key.m_cName))
            own->mergeFrom(key);
        else
            m_cKeys.insert(lowerBound(key.m_cFolded), key);
    }
}

// The prefix is empty or ends in a backslash: key A with sub-key B gives "A" and then "A\B".
void RegistryNode::collectPaths(const QString& in_cPrefix, QStringList& out_cPaths) const
{
    for (const RegistryNode& key : m_cKeys) {
        const QString path = in_cPrefix + key.m_cName;
        out_cPaths.append(path);
        key.collectPaths(path + QLatin1Char('\\'), out_cPaths);
    }
}

// Empty lists and a zero serial are left out, and fromJson reads their absence as the same state.
// The name is left out for a key whose place in the file already names it.
QJsonObject RegistryNode::toJson(bool in_bWithName) const
{
    QJsonObject object;
    if (in_bWithName)
        object.insert(QStringLiteral("name"), m_cName);
    QJsonArray values;
    for (const Value& value : m_cValues) {
        QJsonObject entry{{QStringLiteral("name"), value.name}};
        if (value.isNumber)
            entry.insert(QStringLiteral("number"), QString::number(value.number));
        else
            entry.insert(QStringLiteral("string"), value.text);
        values.append(entry);
    }
    if (!values.isEmpty())
        object.insert(QStringLiteral("values"), values);
    QJsonArray keys;
    for (const RegistryNode& key : m_cKeys)
        keys.append(key.toJson(true));
    if (!keys.isEmpty())
        object.insert(QStringLiteral("keys"), keys);
    if (m_nSerial != 0)
        object.insert(QStringLiteral("serial"), QString::number(m_nSerial));
    return object;
}

// Expects a node without values or keys, because both are appended to. After a failure the node
// may be partly filled and should be dropped.
bool RegistryNode::fromJson(const QJsonObject& in_cObject, bool in_bWithName)
{
    if (in_bWithName) {
        const QJsonValue name = in_cObject.value(QStringLiteral("name"));
        if (!name.isString() || !isValidName(name.toString()))
            return false;
        m_cName = name.toString();
        m_cFolded = fold(m_cName);
    }
    const QJsonValue serial = in_cObject.value(QStringLiteral("serial"));
    m_nSerial = 0;
    if (!serial.isUndefined() && !parseNumber(serial, m_nSerial))
        return false;
    return valuesFromJson(in_cObject.value(QStringLiteral("values")))
        && keysFromJson(in_cObject.value(QStringLiteral("keys")));
}

bool RegistryNode::valuesFromJson(const QJsonValue& in_cValues)
{
    if (in_cValues.isUndefined())
        return true;
    if (!in_cValues.isArray())
        return false;
    for (const QJsonValue& item : in_cValues.toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonValue name = entry.value(QStringLiteral("name"));
        const bool isString = entry.contains(QStringLiteral("string"));
        Value value;
        value.name = name.toString();
        value.isNumber = entry.contains(QStringLiteral("number"));
        // Exactly one of "string" and "number" must be present: both or neither make the two flags
        // equal. A name already read is refused; an empty name is allowed.
        if (!item.isObject() || !name.isString() || isString == value.isNumber || this->value(value.name))
            return false;
        if (value.isNumber && !parseNumber(entry.value(QStringLiteral("number")), value.number))
            return false;
        if (isString && !entry.value(QStringLiteral("string")).isString())
            return false;
        value.text = entry.value(QStringLiteral("string")).toString();
        m_cValues.append(value);
    }
    return true;
}

bool RegistryNode::keysFromJson(const QJsonValue& in_cKeys)
{
    if (in_cKeys.isUndefined())
        return true;
    if (!in_cKeys.isArray())
        return false;
    for (const QJsonValue& item : in_cKeys.toArray()) {
        RegistryNode key;
        if (!item.isObject() || !key.fromJson(item.toObject(), true))
            return false;
        m_cKeys.push_back(std::move(key));
    }
    // The order in the file is not relied on; sorting once here sets up what lowerBound needs.
    std::sort(m_cKeys.begin(), m_cKeys.end(), [](const RegistryNode& in_cA, const RegistryNode& in_cB) {
        return in_cA.m_cFolded < in_cB.m_cFolded;
    });
    // After sorting, equal names are neighbours, so one pass finds duplicates: "Abc" and "ABC"
    // both fold to "ABC" and make the read fail.
    auto same = [](const RegistryNode& in_cA, const RegistryNode& in_cB) { return in_cA.m_cFolded == in_cB.m_cFolded; };
    return std::adjacent_find(m_cKeys.begin(), m_cKeys.end(), same) == m_cKeys.end();
}

} // namespace Platform
