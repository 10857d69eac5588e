/*
 * Implements the common part of a compiler description: identity, name, language, detection and
 * storage, with neutral defaults for what a concrete type may override. The id starts with the
 * type id, which lets typeIdFromMap find the type before an object exists and lets fromMap reject
 * maps of another type. The manager is notified when a tool chain is destroyed or takes over a
 * stored id.
 */
#include "projectexplorer/ToolChain.h"

#include "projectexplorer/ToolChainManager.h"

#include <QUuid>

namespace ProjectExplorer {

namespace {

const char g_cIdKey[] = "ProjectExplorer.ToolChain.Id";
const char g_cDisplayNameKey[] = "ProjectExplorer.ToolChain.DisplayName";
const char g_cAutoDetectedKey[] = "ProjectExplorer.ToolChain.Autodetect";
const char g_cLanguageKey[] = "ProjectExplorer.ToolChain.LanguageV2";

} // namespace

// The id is "<type id>:<unique part>", so that the type can be read from it.
ToolChain::ToolChain(Core::Id in_cTypeId, Detection in_nDetection)
    : m_cId(in_cTypeId.name() + ':' + QUuid::createUuid().toByteArray()), m_cTypeId(in_cTypeId),
      m_nDetection(in_nDetection)
{
}

ToolChain::~ToolChain()
{
    ToolChainManager::changed();
}

QString ToolChain::displayName() const
{
    // Falls back to the type's name, so a tool chain without a name of its own still shows one.
    return m_cDisplayName.isEmpty() ? typeDisplayName() : m_cDisplayName;
}

void ToolChain::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

bool ToolChain::isAutoDetected() const
{
    return m_nDetection == AutoDetection || m_nDetection == AutoDetectionFromSettings;
}

ToolChain::Detection ToolChain::detection() const
{
    return m_nDetection;
}

void ToolChain::setDetection(Detection in_nDetection)
{
    m_nDetection = in_nDetection;
}

QByteArray ToolChain::id() const
{
    return m_cId;
}

Core::Id ToolChain::typeId() const
{
    return m_cTypeId;
}

Core::Id ToolChain::language() const
{
    return m_cLanguage;
}

void ToolChain::setLanguage(Core::Id in_cLanguage)
{
    m_cLanguage = in_cLanguage;
}

int ToolChain::warningFlags(const QStringList&) const
{
    return WarningsDefault;
}

Macros ToolChain::predefinedMacros(const QStringList&) const
{
    return {};
}

HeaderPaths ToolChain::builtInHeaderPaths(const QStringList&, const Utils::FileName&) const
{
    return {};
}

Utils::FileName ToolChain::compilerCommand() const
{
    return {};
}

IOutputParser* ToolChain::outputParser() const
{
    return nullptr;
}

// Detection is compared only as automatic or not, so AutoDetection equals
// AutoDetectionFromSettings. Names are compared as shown, including the fallback.
bool ToolChain::operator==(const ToolChain& in_cOther) const
{
    return m_cTypeId == in_cOther.m_cTypeId && isAutoDetected() == in_cOther.isAutoDetected()
           && m_cLanguage == in_cOther.m_cLanguage && displayName() == in_cOther.displayName();
}

QVariantMap ToolChain::toMap() const
{
    QVariantMap cMap;
    cMap.insert(QLatin1String(g_cIdKey), QString::fromUtf8(m_cId));
    // Stores the raw name, not displayName(), so an unset name stays unset after a restore.
    cMap.insert(QLatin1String(g_cDisplayNameKey), m_cDisplayName);
    cMap.insert(QLatin1String(g_cAutoDetectedKey), isAutoDetected());
    cMap.insert(QLatin1String(g_cLanguageKey), m_cLanguage.toString());
    return cMap;
}

bool ToolChain::fromMap(const QVariantMap& in_cMap)
{
    const QByteArray cId = in_cMap.value(QLatin1String(g_cIdKey)).toString().toUtf8();
    // Checked before any field is changed, so a rejected map leaves the tool chain as it was. The
    // colon keeps a type "A" from accepting an id of type "AB".
    if (!cId.startsWith(m_cTypeId.name() + ':'))
        return false;
    // The stored id replaces the one generated in the constructor, so the tool chain keeps its
    // identity across a save and restore.
    if (m_cId != cId) {
        m_cId = cId;
        ToolChainManager::changed();
    }
    m_cDisplayName = in_cMap.value(QLatin1String(g_cDisplayNameKey)).toString();
    // The map holds just a flag, so AutoDetection comes back as AutoDetectionFromSettings and
    // UninitializedDetection as ManualDetection.
    m_nDetection = in_cMap.value(QLatin1String(g_cAutoDetectedKey)).toBool() ? AutoDetectionFromSettings : ManualDetection;
    m_cLanguage = Core::Id::fromString(in_cMap.value(QLatin1String(g_cLanguageKey)).toString());
    return true;
}

Core::Id ToolChain::typeIdFromMap(const QVariantMap& in_cMap)
{
    const QString cId = in_cMap.value(QLatin1String(g_cIdKey)).toString();
    // Cuts at the first colon: "A:xyz" gives "A", so a type id must not contain a colon itself.
    // Without a colon, left(-1) returns the whole string.
    return Core::Id::fromString(cId.left(cId.indexOf(QLatin1Char(':'))));
}

} // namespace ProjectExplorer
