/*
 * Implements a deploy configuration as a child of its target, with one deploy step list stored as
 * a nested map inside its own.
 */
#include "projectexplorer/DeployConfiguration.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

const char g_cStepListKey[] = "ProjectExplorer.BuildConfiguration.BuildStepList.0";

} // namespace

// The step list is a QObject child of the configuration and is destroyed with it.
DeployConfiguration::DeployConfiguration(Target* in_pTarget, Core::Id in_cId)
    : ProjectConfiguration(in_pTarget, in_cId), m_pStepList(new BuildStepList(this, Constants::BUILDSTEPS_DEPLOY))
{
    m_pStepList->setDefaultDisplayName(tr("Deploy"));
}

BuildStepList* DeployConfiguration::stepList() const
{
    return m_pStepList;
}

Target* DeployConfiguration::target() const
{
    // The unchecked cast relies on the constructor, which accepts only a target as parent; moving
    // the object under another parent would break it.
    return static_cast<Target*>(parent());
}

Project* DeployConfiguration::project() const
{
    return target()->project();
}

bool DeployConfiguration::isActive() const
{
    return target()->isActive() && target()->activeDeployConfiguration() == this;
}

QVariantMap DeployConfiguration::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    cMap.insert(QLatin1String(g_cStepListKey), m_pStepList->toMap());
    return cMap;
}

bool DeployConfiguration::fromMap(const QVariantMap& in_cMap)
{
    if (!ProjectConfiguration::fromMap(in_cMap))
        return false;
    const QVariantMap cListMap = in_cMap.value(QLatin1String(g_cStepListKey)).toMap();
    // A missing or empty list entry is no error and leaves the step list as it is; otherwise the
    // list's own result decides.
    return cListMap.isEmpty() || m_pStepList->fromMap(cListMap);
}

} // namespace ProjectExplorer
