/*
 * Holds the build folder and the step lists of one way to build a target, and saves and restores
 * them. The constructor creates the build and clean lists; after that either initialize() fills in
 * names and folder for a new configuration, or fromMap() loads a stored one into the existing
 * lists. The owning target is reached through the QObject parent.
 */
#include "projectexplorer/BuildConfiguration.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

const char g_cBuildDirectoryKey[] = "ProjectExplorer.BuildConfiguration.BuildDirectory";
const char g_cStepListCountKey[] = "ProjectExplorer.BuildConfiguration.BuildStepListCount";
const char g_cStepListKey[] = "ProjectExplorer.BuildConfiguration.BuildStepList.";

} // namespace

// Both lists must exist before fromMap() runs, since it only fills lists it can find by id. A kit
// change is passed on as environmentChanged().
BuildConfiguration::BuildConfiguration(Target* in_pTarget, Core::Id in_cId) : ProjectConfiguration(in_pTarget, in_cId)
{
    m_cStepLists.append(new BuildStepList(this, Constants::BUILDSTEPS_BUILD));
    m_cStepLists.last()->setDefaultDisplayName(tr("Build"));
    m_cStepLists.append(new BuildStepList(this, Constants::BUILDSTEPS_CLEAN));
    m_cStepLists.last()->setDefaultDisplayName(tr("Clean"));
    connect(in_pTarget, &Target::kitChanged, this, &BuildConfiguration::environmentChanged);
}

// Null leaves the configuration as constructed.
void BuildConfiguration::initialize(const BuildInfo* in_pInfo)
{
    if (!in_pInfo)
        return;
    setDisplayName(in_pInfo->displayName);
    setDefaultDisplayName(in_pInfo->displayName);
    setBuildDirectory(in_pInfo->buildDirectory);
}

NamedWidget* BuildConfiguration::createConfigWidget()
{
    return nullptr;
}

Utils::FileName BuildConfiguration::buildDirectory() const
{
    return m_cBuildDirectory;
}

// Setting the same folder again emits nothing.
void BuildConfiguration::setBuildDirectory(const Utils::FileName& in_cFolder)
{
    if (m_cBuildDirectory == in_cFolder)
        return;
    m_cBuildDirectory = in_cFolder;
    emit buildDirectoryChanged();
}

BuildConfiguration::BuildType BuildConfiguration::buildType() const
{
    return BuildInfo::Unknown;
}

QList<BuildStepList*> BuildConfiguration::stepLists() const
{
    return m_cStepLists;
}

// Null for an id other than those of the lists made in the constructor, so callers have to check.
BuildStepList* BuildConfiguration::stepList(Core::Id in_cId) const
{
    for (BuildStepList* pList : m_cStepLists) {
        if (pList->id() == in_cId)
            return pList;
    }
    return nullptr;
}

// The cast is unchecked and relies on the parent staying the target given to the constructor.
Target* BuildConfiguration::target() const
{
    return static_cast<Target*>(parent());
}

Project* BuildConfiguration::project() const
{
    return target()->project();
}

bool BuildConfiguration::isActive() const
{
    return target()->isActive() && target()->activeBuildConfiguration() == this;
}

// Two lists are stored as a count of 2 and the list key followed by "0" and "1".
QVariantMap BuildConfiguration::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    cMap.insert(QLatin1String(g_cBuildDirectoryKey), m_cBuildDirectory.toString());
    cMap.insert(QLatin1String(g_cStepListCountKey), m_cStepLists.size());
    for (int i = 0; i < m_cStepLists.size(); ++i)
        cMap.insert(QLatin1String(g_cStepListKey) + QString::number(i), m_cStepLists[i]->toMap());
    return cMap;
}

bool BuildConfiguration::fromMap(const QVariantMap& in_cMap)
{
    // Written directly rather than through setBuildDirectory(), so loading emits no
    // buildDirectoryChanged().
    m_cBuildDirectory = Utils::FileName::fromString(in_cMap.value(QLatin1String(g_cBuildDirectoryKey)).toString());
    const int nCount = in_cMap.value(QLatin1String(g_cStepListCountKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        const QVariantMap cListMap = in_cMap.value(QLatin1String(g_cStepListKey) + QString::number(i)).toMap();
        // Matched by stored id, not by position; an entry with an unknown id is skipped, and a
        // missing count reads as 0 and leaves the lists as they are.
        if (BuildStepList* pList = stepList(idFromMap(cListMap)))
            pList->fromMap(cListMap);
    }
    return ProjectConfiguration::fromMap(in_cMap);
}

} // namespace ProjectExplorer
