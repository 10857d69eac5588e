/*
 * Adds a build key to the stored project configuration and answers for its place in the project
 * through the target that is its parent.
 */
#include "projectexplorer/RunConfiguration.h"

#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

const char g_cBuildKeyKey[] = "ProjectExplorer.RunConfiguration.BuildKey";

} // namespace

RunConfiguration::RunConfiguration(Target* in_pTarget, Core::Id in_cId) : StatefulProjectConfiguration(in_pTarget, in_cId)
{
}

QWidget* RunConfiguration::createConfigurationWidget()
{
    return nullptr;
}

QString RunConfiguration::buildKey() const
{
    return m_cBuildKey;
}

void RunConfiguration::setBuildKey(const QString& in_cKey)
{
    m_cBuildKey = in_cKey;
}

// The cast is unchecked: the parent must be the target given to the constructor.
Target* RunConfiguration::target() const
{
    return static_cast<Target*>(parent());
}

Project* RunConfiguration::project() const
{
    return target()->project();
}

bool RunConfiguration::isActive() const
{
    return target()->isActive() && target()->activeRunConfiguration() == this;
}

QVariantMap RunConfiguration::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    cMap.insert(QLatin1String(g_cBuildKeyKey), m_cBuildKey);
    return cMap;
}

// A map without the key gives an empty build key, not a failure; the result is the base class's
// alone.
bool RunConfiguration::fromMap(const QVariantMap& in_cMap)
{
    m_cBuildKey = in_cMap.value(QLatin1String(g_cBuildKeyKey)).toString();
    return ProjectConfiguration::fromMap(in_cMap);
}

} // namespace ProjectExplorer
