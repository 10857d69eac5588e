/*
 * Gives build steps their common behaviour: an enabled flag stored with the step, defaults a
 * subclass may override, and lookups of the objects around the step. The lookups start at the
 * QObject parent: it is taken as the step list, the list's parent as the owning configuration, and
 * the list leads to the target and from there to the project. A missing link gives null, or false
 * for isActive, so a step without a list can still be asked.
 */
#include "projectexplorer/BuildStep.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

const char g_cEnabledKey[] = "ProjectExplorer.BuildStep.Enabled";

} // namespace

BuildStep::BuildStep(BuildStepList* in_pStepList, Core::Id in_cId) : ProjectConfiguration(in_pStepList, in_cId) {}

QString BuildStep::activityText() const
{
    // A step without a list gets a default id, which matches neither list constant and so ends at
    // "Building".
    const Core::Id cList = stepList() ? stepList()->id() : Core::Id();
    if (cList == Constants::BUILDSTEPS_CLEAN)
        return tr("Cleaning");
    if (cList == Constants::BUILDSTEPS_DEPLOY)
        return tr("Deploying");
    return tr("Building");
}

size_t BuildStep::finalizeStageCount() const
{
    return 0;
}

// Empty by default, because a step is also called for stages that only other steps asked for.
void BuildStep::finalizeSteps(size_t, const QList<const BuildStep*>&, QList<BuildStep*>&, QStringList&) {}

BuildStepConfigWidget* BuildStep::createConfigWidget()
{
    return new BuildStepConfigWidget(this);
}

void BuildStep::run()
{
    doRun();
}

void BuildStep::cancel()
{
    doCancel();
}

void BuildStep::doCancel() {}

bool BuildStep::enabled() const
{
    return m_bEnabled;
}

void BuildStep::setEnabled(bool in_bEnabled)
{
    // Setting the present value again emits nothing, so listeners hear real changes only.
    if (m_bEnabled == in_bEnabled)
        return;
    m_bEnabled = in_bEnabled;
    emit enabledChanged();
}

BuildStepList* BuildStep::stepList() const
{
    return qobject_cast<BuildStepList*>(parent());
}

ProjectConfiguration* BuildStep::projectConfiguration() const
{
    return stepList() ? qobject_cast<ProjectConfiguration*>(stepList()->parent()) : nullptr;
}

BuildConfiguration* BuildStep::buildConfiguration() const
{
    // The owner of a deploy step is a deploy configuration, so this cast fails for it and the
    // target's active build configuration is answered instead.
    if (auto* pConfiguration = qobject_cast<BuildConfiguration*>(projectConfiguration()))
        return pConfiguration;
    return target() ? target()->activeBuildConfiguration() : nullptr;
}

DeployConfiguration* BuildStep::deployConfiguration() const
{
    if (auto* pConfiguration = qobject_cast<DeployConfiguration*>(projectConfiguration()))
        return pConfiguration;
    return target() ? target()->activeDeployConfiguration() : nullptr;
}

Target* BuildStep::target() const
{
    return stepList() ? stepList()->target() : nullptr;
}

Project* BuildStep::project() const
{
    return target() ? target()->project() : nullptr;
}

bool BuildStep::isActive() const
{
    return projectConfiguration() && projectConfiguration()->isActive();
}

QVariantMap BuildStep::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    cMap.insert(QLatin1String(g_cEnabledKey), m_bEnabled);
    return cMap;
}

bool BuildStep::fromMap(const QVariantMap& in_cMap)
{
    // A map without the key leaves the step enabled. The field is written directly, so restoring
    // does not emit enabledChanged.
    m_bEnabled = in_cMap.value(QLatin1String(g_cEnabledKey), true).toBool();
    return ProjectConfiguration::fromMap(in_cMap);
}

} // namespace ProjectExplorer
