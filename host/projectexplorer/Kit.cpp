/*
 * Holds a kit's identity, flags and id-keyed values, and turns them into a QVariantMap and back
 * for storage. A setter changes its member and then calls changed(), which takes a new revision
 * and hands the kit to KitManager::notifyAboutUpdate; the manager emits signals only for
 * registered kits, so a kit can be filled quietly before its registration. Revisions come from one
 * counter shared by all kits and are not stored, so a restored kit gets a fresh one.
 */
#include "projectexplorer/Kit.h"

#include "projectexplorer/KitManager.h"

#include <QAtomicInteger>
#include <QUuid>

namespace ProjectExplorer {

namespace {

const char g_cIdKey[] = "PE.Profile.Id";
const char g_cNameKey[] = "PE.Profile.Name";
const char g_cAutoDetectedKey[] = "PE.Profile.AutoDetected";
const char g_cSdkKey[] = "PE.Profile.SDK";
const char g_cIconKey[] = "PE.Profile.Icon";
const char g_cDataKey[] = "PE.Profile.Data";
const char g_cStickyKey[] = "PE.Profile.StickyInfo";

// Counts up from 1 across all kits; the atomic increment keeps the numbers distinct even when kits
// are made on several threads.
quint64 nextRevision()
{
    static QAtomicInteger<quint64> s_nRevision;
    return ++s_nRevision;
}

} // namespace

// An invalid id, which is the default, is replaced by a new UUID, so a kit made without an id can
// still be registered.
Kit::Kit(Core::Id in_cId)
    : m_cId(in_cId.isValid() ? in_cId : Core::Id::fromString(QUuid::createUuid().toString())), m_nRevision(nextRevision())
{
}

// The stored id is taken as it is: unlike the other constructor, this one makes up no id, so
// isValid can answer false and registerKit then refuses the kit.
Kit::Kit(const QVariantMap& in_cData)
    : m_cId(Core::Id::fromString(in_cData.value(QLatin1String(g_cIdKey)).toString())),
      m_cDisplayName(in_cData.value(QLatin1String(g_cNameKey)).toString()),
      m_bAutoDetected(in_cData.value(QLatin1String(g_cAutoDetectedKey)).toBool()),
      m_bSdkProvided(in_cData.value(QLatin1String(g_cSdkKey)).toBool()),
      m_cIconPath(Utils::FileName::fromString(in_cData.value(QLatin1String(g_cIconKey)).toString())),
      m_nRevision(nextRevision())
{
    const QVariantMap cValues = in_cData.value(QLatin1String(g_cDataKey)).toMap();
    for (auto it = cValues.cbegin(); it != cValues.cend(); ++it)
        m_cData.insert(Core::Id::fromString(it.key()), it.value());
    for (const QVariant& cKey : in_cData.value(QLatin1String(g_cStickyKey)).toList())
        m_cSticky.insert(Core::Id::fromString(cKey.toString()));
}

Core::Id Kit::id() const
{
    return m_cId;
}

bool Kit::isValid() const
{
    return m_cId.isValid();
}

QString Kit::displayName() const
{
    return m_cDisplayName;
}

QString Kit::unexpandedDisplayName() const
{
    return m_cDisplayName;
}

void Kit::setUnexpandedDisplayName(const QString& in_cName)
{
    if (m_cDisplayName == in_cName)
        return;
    m_cDisplayName = in_cName;
    changed();
}

bool Kit::isAutoDetected() const
{
    return m_bAutoDetected;
}

void Kit::setAutoDetected(bool in_bAutoDetected)
{
    m_bAutoDetected = in_bAutoDetected;
    changed();
}

bool Kit::isSdkProvided() const
{
    return m_bSdkProvided;
}

void Kit::setSdkProvided(bool in_bSdkProvided)
{
    m_bSdkProvided = in_bSdkProvided;
    changed();
}

Utils::FileName Kit::iconPath() const
{
    return m_cIconPath;
}

void Kit::setIconPath(const Utils::FileName& in_cPath)
{
    m_cIconPath = in_cPath;
    changed();
}

QIcon Kit::icon() const
{
    return m_cIconPath.exists() ? QIcon(m_cIconPath.toString()) : QIcon();
}

QVariant Kit::value(Core::Id in_cKey, const QVariant& in_cDefault) const
{
    return m_cData.value(in_cKey, in_cDefault);
}

bool Kit::hasValue(Core::Id in_cKey) const
{
    return m_cData.contains(in_cKey);
}

void Kit::setValue(Core::Id in_cKey, const QVariant& in_cValue)
{
    // value() gives an invalid QVariant for a missing key too, so contains() is needed: without
    // it, storing an invalid value under a new key would do nothing.
    if (m_cData.value(in_cKey) == in_cValue && m_cData.contains(in_cKey))
        return;
    m_cData.insert(in_cKey, in_cValue);
    changed();
}

void Kit::removeKey(Core::Id in_cKey)
{
    if (m_cData.remove(in_cKey))
        changed();
}

void Kit::makeSticky()
{
    // Only adds to the set: keys marked earlier stay sticky even if their value has been removed
    // since, and a key set later is not sticky until the next call.
    for (auto it = m_cData.cbegin(); it != m_cData.cend(); ++it)
        m_cSticky.insert(it.key());
}

bool Kit::isSticky(Core::Id in_cKey) const
{
    return m_cSticky.contains(in_cKey);
}

QVariantMap Kit::toMap() const
{
    QVariantMap cMap;
    cMap.insert(QLatin1String(g_cIdKey), m_cId.toString());
    cMap.insert(QLatin1String(g_cNameKey), m_cDisplayName);
    cMap.insert(QLatin1String(g_cAutoDetectedKey), m_bAutoDetected);
    cMap.insert(QLatin1String(g_cSdkKey), m_bSdkProvided);
    cMap.insert(QLatin1String(g_cIconKey), m_cIconPath.toString());
    QVariantMap cValues;
    for (auto it = m_cData.cbegin(); it != m_cData.cend(); ++it)
        cValues.insert(it.key().toString(), it.value());
    cMap.insert(QLatin1String(g_cDataKey), cValues);
    QStringList cSticky;
    for (const Core::Id& cKey : m_cSticky)
        cSticky.append(cKey.toString());
    // QSet has no fixed order, so sorting makes equal sticky sets give equal lists in the map.
    cSticky.sort();
    cMap.insert(QLatin1String(g_cStickyKey), cSticky);
    return cMap;
}

quint64 Kit::revision() const
{
    return m_nRevision;
}

void Kit::changed()
{
    // The revision changes first, so slots of the manager's signals already read the new one.
    m_nRevision = nextRevision();
    KitManager::notifyAboutUpdate(this);
}

} // namespace ProjectExplorer
