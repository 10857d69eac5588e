/*
 * Keeps the id and the two names of a configuration and stores them in a map. The user's name is
 * kept only while it differs from the default; an empty one means that the default is shown. Both
 * setters signal a change, while fromMap sets the fields directly without a signal.
 */
#include "projectexplorer/ProjectConfiguration.h"

namespace ProjectExplorer {

namespace {

const char g_cIdKey[] = "ProjectExplorer.ProjectConfiguration.Id";
const char g_cDisplayNameKey[] = "ProjectExplorer.ProjectConfiguration.DisplayName";
const char g_cDefaultDisplayNameKey[] = "ProjectExplorer.ProjectConfiguration.DefaultDisplayName";

} // namespace

ProjectConfiguration::ProjectConfiguration(QObject* in_pParent, Core::Id in_cId) : QObject(in_pParent), m_cId(in_cId) {}

Core::Id ProjectConfiguration::id() const
{
    return m_cId;
}

QString ProjectConfiguration::displayName() const
{
    return m_cDisplayName.isEmpty() ? m_cDefaultDisplayName : m_cDisplayName;
}

void ProjectConfiguration::setDisplayName(const QString& in_cName)
{
    // With the default "Debug", setting "Debug" stores an empty name, so the shown name follows a
    // later change of the default.
    const QString cName = in_cName == m_cDefaultDisplayName ? QString() : in_cName;
    if (cName == m_cDisplayName)
        return;
    m_cDisplayName = cName;
    emit displayNameChanged();
}

QString ProjectConfiguration::defaultDisplayName() const
{
    return m_cDefaultDisplayName;
}

void ProjectConfiguration::setDefaultDisplayName(const QString& in_cName)
{
    if (m_cDefaultDisplayName == in_cName)
        return;
    // A custom name hides the default, so the shown name is compared before and after to signal
    // only when it changes.
    const QString cOld = displayName();
    m_cDefaultDisplayName = in_cName;
    if (displayName() != cOld)
        emit displayNameChanged();
}

bool ProjectConfiguration::usesDefaultDisplayName() const
{
    return m_cDisplayName.isEmpty();
}

QVariantMap ProjectConfiguration::toMap() const
{
    QVariantMap cMap;
    cMap.insert(QLatin1String(g_cIdKey), m_cId.toString());
    cMap.insert(QLatin1String(g_cDisplayNameKey), m_cDisplayName);
    cMap.insert(QLatin1String(g_cDefaultDisplayNameKey), m_cDefaultDisplayName);
    return cMap;
}

bool ProjectConfiguration::fromMap(const QVariantMap& in_cMap)
{
    m_cId = idFromMap(in_cMap);
    m_cDisplayName = in_cMap.value(QLatin1String(g_cDisplayNameKey)).toString();
    // A map without a default name leaves the current one, whereas a missing display name is read
    // as empty.
    m_cDefaultDisplayName = in_cMap.value(QLatin1String(g_cDefaultDisplayNameKey), m_cDefaultDisplayName).toString();
    return m_cId.isValid();
}

Core::Id ProjectConfiguration::idFromMap(const QVariantMap& in_cMap)
{
    return Core::Id::fromString(in_cMap.value(QLatin1String(g_cIdKey)).toString());
}

} // namespace ProjectExplorer
