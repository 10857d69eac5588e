/*
 * Keeps three parallel lists of build, deploy and run configurations for a project and kit, each
 * with a pointer to its active entry. The target owns what it is given: adding reparents, removing
 * deletes, and the destructor deletes the rest. The active pointers are set through the setActive
 * methods, which accept just null or a member of the matching list. Configurations come from
 * callers, from factories through the updateDefault methods, or from a stored map through fromMap,
 * and each route ends in the same add methods.
 */
#include "projectexplorer/Target.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildConfigurationFactory.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunConfigurationFactory.h"

namespace ProjectExplorer {

namespace {

// toMap and fromMap share these keys. Those ending in a dot are prefixes that take an entry's
// index; renaming a key makes values stored under the old one unreadable.
const char g_cActiveBcKey[] = "ProjectExplorer.Target.ActiveBuildConfiguration";
const char g_cBcCountKey[] = "ProjectExplorer.Target.BuildConfigurationCount";
const char g_cBcKey[] = "ProjectExplorer.Target.BuildConfiguration.";
const char g_cActiveDcKey[] = "ProjectExplorer.Target.ActiveDeployConfiguration";
const char g_cDcCountKey[] = "ProjectExplorer.Target.DeployConfigurationCount";
const char g_cDcKey[] = "ProjectExplorer.Target.DeployConfiguration.";
const char g_cActiveRcKey[] = "ProjectExplorer.Target.ActiveRunConfiguration";
const char g_cRcCountKey[] = "ProjectExplorer.Target.RunConfigurationCount";
const char g_cRcKey[] = "ProjectExplorer.Target.RunConfiguration.";

// Writes a list as a count, the active entry's index and one nested map per entry. Three
// configurations with the second one active give count 3, active 1 and entries with the suffixes
// 0, 1 and 2.
template <class T>
void storeList(QVariantMap& io_cMap, const QList<T*>& in_cList, T* in_pActive, const char* in_pActiveKey,
               const char* in_pCountKey, const char* in_pKey)
{
    // indexOf gives -1 for an empty list or a null active entry; it is stored as 0.
    io_cMap.insert(QLatin1String(in_pActiveKey), qMax(0, in_cList.indexOf(in_pActive)));
    io_cMap.insert(QLatin1String(in_pCountKey), in_cList.size());
    for (int i = 0; i < in_cList.size(); ++i)
        io_cMap.insert(QLatin1String(in_pKey) + QString::number(i), in_cList[i]->toMap());
}

} // namespace

// The kit's id becomes the target's own id, so the kit must not be null.
Target::Target(Project* in_pProject, Kit* in_pKit) : ProjectConfiguration(in_pProject, in_pKit->id()), m_pKit(in_pKit)
{
    setDefaultDisplayName(in_pKit->displayName());
    // Without a kit manager the target still works, but its name no longer follows changes to the
    // kit.
    if (KitManager::instance())
        connect(KitManager::instance(), &KitManager::kitUpdated, this, &Target::onKitUpdated);
}

// The lists still hold valid pointers here, because QObject deletes the remaining children only
// after this body has run. Each deleted configuration takes itself out of the parent's children,
// so none is deleted twice.
Target::~Target()
{
    qDeleteAll(m_cRunConfigurations);
    qDeleteAll(m_cDeployConfigurations);
    qDeleteAll(m_cBuildConfigurations);
}

// The cast relies on the constructor, which takes a Project as the parent.
Project* Target::project() const
{
    return static_cast<Project*>(parent());
}

bool Target::isActive() const
{
    return project()->activeTarget() == this;
}

Kit* Target::kit() const
{
    return m_pKit;
}

// The manager's signal reports whichever kit was updated, so others are filtered out. The name is
// refreshed before kitChanged, and listeners can already read the new default.
void Target::onKitUpdated(Kit* in_pKit)
{
    if (in_pKit != m_pKit)
        return;
    setDefaultDisplayName(m_pKit->displayName());
    emit kitChanged();
}

// Ignores null, which lets the restore methods pass on a factory's result unchecked, and ignores a
// configuration already in the list, so each pointer is held once.
void Target::addBuildConfiguration(BuildConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration || m_cBuildConfigurations.contains(in_pConfiguration))
        return;
    in_pConfiguration->setParent(this);
    m_cBuildConfigurations.append(in_pConfiguration);
    // Listeners hear of the addition before any activation; for the first configuration the active
    // one is still null at this point.
    emit addedBuildConfiguration(in_pConfiguration);
    if (!m_pActiveBuildConfiguration)
        setActiveBuildConfiguration(in_pConfiguration);
}

// Takes the configuration out of the list, announces it, moves the active pointer on and only then
// deletes it, so that listeners to both signals still get or hold a live object.
bool Target::removeBuildConfiguration(BuildConfiguration* in_pConfiguration)
{
    if (!m_cBuildConfigurations.removeOne(in_pConfiguration))
        return false;
    emit removedBuildConfiguration(in_pConfiguration);
    // The first remaining configuration takes over. After the last one is removed, value(0) yields
    // null and the target has no active build configuration.
    if (m_pActiveBuildConfiguration == in_pConfiguration)
        setActiveBuildConfiguration(m_cBuildConfigurations.value(0));
    delete in_pConfiguration;
    return true;
}

QList<BuildConfiguration*> Target::buildConfigurations() const
{
    return m_cBuildConfigurations;
}

BuildConfiguration* Target::activeBuildConfiguration() const
{
    return m_pActiveBuildConfiguration;
}

// Null clears the active configuration. One that is not in the list is ignored, so it must be
// added first; setting the current one again emits nothing.
void Target::setActiveBuildConfiguration(BuildConfiguration* in_pConfiguration)
{
    if (m_pActiveBuildConfiguration == in_pConfiguration
        || (in_pConfiguration && !m_cBuildConfigurations.contains(in_pConfiguration)))
        return;
    m_pActiveBuildConfiguration = in_pConfiguration;
    emit activeBuildConfigurationChanged(in_pConfiguration);
}

void Target::addDeployConfiguration(DeployConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration || m_cDeployConfigurations.contains(in_pConfiguration))
        return;
    in_pConfiguration->setParent(this);
    m_cDeployConfigurations.append(in_pConfiguration);
    emit addedDeployConfiguration(in_pConfiguration);
    if (!m_pActiveDeployConfiguration)
        setActiveDeployConfiguration(in_pConfiguration);
}

// Follows the order of removeBuildConfiguration: unlist, announce, replace the active one, delete.
bool Target::removeDeployConfiguration(DeployConfiguration* in_pConfiguration)
{
    if (!m_cDeployConfigurations.removeOne(in_pConfiguration))
        return false;
    emit removedDeployConfiguration(in_pConfiguration);
    if (m_pActiveDeployConfiguration == in_pConfiguration)
        setActiveDeployConfiguration(m_cDeployConfigurations.value(0));
    delete in_pConfiguration;
    return true;
}

QList<DeployConfiguration*> Target::deployConfigurations() const
{
    return m_cDeployConfigurations;
}

DeployConfiguration* Target::activeDeployConfiguration() const
{
    return m_pActiveDeployConfiguration;
}

void Target::setActiveDeployConfiguration(DeployConfiguration* in_pConfiguration)
{
    if (m_pActiveDeployConfiguration == in_pConfiguration
        || (in_pConfiguration && !m_cDeployConfigurations.contains(in_pConfiguration)))
        return;
    m_pActiveDeployConfiguration = in_pConfiguration;
    emit activeDeployConfigurationChanged(in_pConfiguration);
}

void Target::addRunConfiguration(RunConfiguration* in_pConfiguration)
{
    if (!in_pConfiguration || m_cRunConfigurations.contains(in_pConfiguration))
        return;
    in_pConfiguration->setParent(this);
    m_cRunConfigurations.append(in_pConfiguration);
    emit addedRunConfiguration(in_pConfiguration);
    if (!m_pActiveRunConfiguration)
        setActiveRunConfiguration(in_pConfiguration);
}

// The pointer is dangling for the caller once this returns true; on false the configuration is
// untouched.
bool Target::removeRunConfiguration(RunConfiguration* in_pConfiguration)
{
    if (!m_cRunConfigurations.removeOne(in_pConfiguration))
        return false;
    emit removedRunConfiguration(in_pConfiguration);
    if (m_pActiveRunConfiguration == in_pConfiguration)
        setActiveRunConfiguration(m_cRunConfigurations.value(0));
    delete in_pConfiguration;
    return true;
}

QList<RunConfiguration*> Target::runConfigurations() const
{
    return m_cRunConfigurations;
}

RunConfiguration* Target::activeRunConfiguration() const
{
    return m_pActiveRunConfiguration;
}

// Must be called after addRunConfiguration, as a configuration not yet in the list is ignored
// without a signal.
void Target::setActiveRunConfiguration(RunConfiguration* in_pConfiguration)
{
    if (m_pActiveRunConfiguration == in_pConfiguration
        || (in_pConfiguration && !m_cRunConfigurations.contains(in_pConfiguration)))
        return;
    m_pActiveRunConfiguration = in_pConfiguration;
    emit activeRunConfigurationChanged(in_pConfiguration);
}

// Does nothing when no factory matches the kit and project path. A set-up for which the factory
// creates nothing is skipped and the others are still added.
void Target::updateDefaultBuildConfigurations()
{
    BuildConfigurationFactory* pFactory = BuildConfigurationFactory::find(m_pKit, project()->projectFilePath().toString());
    if (!pFactory)
        return;
    for (const BuildInfo& cInfo : pFactory->allAvailableSetups(m_pKit, project()->projectFilePath().toString())) {
        if (BuildConfiguration* pConfiguration = pFactory->create(this, cInfo))
            addBuildConfiguration(pConfiguration);
    }
}

void Target::updateDefaultDeployConfigurations()
{
    for (DeployConfigurationFactory* pFactory : DeployConfigurationFactory::find(this)) {
        // A configuration counts as present when its id equals the factory's creation id, whatever
        // its name or settings.
        const bool bHasOne = std::any_of(m_cDeployConfigurations.cbegin(), m_cDeployConfigurations.cend(),
                                         [pFactory](DeployConfiguration* p) { return p->id() == pFactory->creationId(); });
        if (!bHasOne)
            addDeployConfiguration(pFactory->create(this));
    }
}

// Can be called again when the offers change: existing configurations stay and only absent ones
// are added. It removes none whose offer has gone.
void Target::updateDefaultRunConfigurations()
{
    for (const RunConfigurationCreationInfo& cInfo : RunConfigurationFactory::creatorsForTarget(this)) {
        // Offers in other creation modes are not created automatically.
        if (cInfo.creationMode != RunConfigurationCreationInfo::AlwaysCreate)
            continue;
        // Id and build key must both match. Two offers with the same id but build keys "a" and "b"
        // therefore give two run configurations.
        const bool bHasIt = std::any_of(m_cRunConfigurations.cbegin(), m_cRunConfigurations.cend(), [&cInfo](RunConfiguration* p) {
            return p->id() == cInfo.id && p->buildKey() == cInfo.buildKey;
        });
        if (bHasIt)
            continue;
        if (RunConfiguration* pConfiguration = cInfo.create(this)) {
            // The key is set before adding, so listeners to addedRunConfiguration see it and the
            // comparison above has it on the next call.
            pConfiguration->setBuildKey(cInfo.buildKey);
            addRunConfiguration(pConfiguration);
        }
    }
}

QVariantMap Target::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    storeList(cMap, m_cBuildConfigurations, m_pActiveBuildConfiguration, g_cActiveBcKey, g_cBcCountKey, g_cBcKey);
    storeList(cMap, m_cDeployConfigurations, m_pActiveDeployConfiguration, g_cActiveDcKey, g_cDcCountKey, g_cDcKey);
    storeList(cMap, m_cRunConfigurations, m_pActiveRunConfiguration, g_cActiveRcKey, g_cRcCountKey, g_cRcKey);
    return cMap;
}

// When the base class rejects the map, no configuration is restored. Otherwise the stored entries
// are added to whatever the lists already hold, since nothing is cleared first.
bool Target::fromMap(const QVariantMap& in_cMap)
{
    if (!ProjectConfiguration::fromMap(in_cMap))
        return false;
    restoreBuildConfigurations(in_cMap);
    restoreDeployConfigurations(in_cMap);
    restoreRunConfigurations(in_cMap);
    return true;
}

// The active index refers to the stored position, not the position in the list. With count 3 and
// active 2, if entry 1 can't be restored, entries 0 and 2 land at positions 0 and 1, yet entry 2
// is still made active.
void Target::restoreBuildConfigurations(const QVariantMap& in_cMap)
{
    // A missing count reads as 0, so nothing is restored.
    const int nCount = in_cMap.value(QLatin1String(g_cBcCountKey)).toInt();
    const int nActive = in_cMap.value(QLatin1String(g_cActiveBcKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        BuildConfiguration* pConfiguration =
            BuildConfigurationFactory::restore(this, in_cMap.value(QLatin1String(g_cBcKey) + QString::number(i)).toMap());
        addBuildConfiguration(pConfiguration);
        // If the stored active entry can't be restored, the one activated by addBuildConfiguration
        // stays active.
        if (pConfiguration && i == nActive)
            setActiveBuildConfiguration(pConfiguration);
    }
}

void Target::restoreDeployConfigurations(const QVariantMap& in_cMap)
{
    const int nCount = in_cMap.value(QLatin1String(g_cDcCountKey)).toInt();
    const int nActive = in_cMap.value(QLatin1String(g_cActiveDcKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        DeployConfiguration* pConfiguration =
            DeployConfigurationFactory::restore(this, in_cMap.value(QLatin1String(g_cDcKey) + QString::number(i)).toMap());
        addDeployConfiguration(pConfiguration);
        if (pConfiguration && i == nActive)
            setActiveDeployConfiguration(pConfiguration);
    }
}

// As for build configurations, entry 0 may be active briefly before the stored one replaces it, so
// activeRunConfigurationChanged can fire twice.
void Target::restoreRunConfigurations(const QVariantMap& in_cMap)
{
    const int nCount = in_cMap.value(QLatin1String(g_cRcCountKey)).toInt();
    const int nActive = in_cMap.value(QLatin1String(g_cActiveRcKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        RunConfiguration* pConfiguration =
            RunConfigurationFactory::restoreFromMap(this, in_cMap.value(QLatin1String(g_cRcKey) + QString::number(i)).toMap());
        addRunConfiguration(pConfiguration);
        if (pConfiguration && i == nActive)
            setActiveRunConfiguration(pConfiguration);
    }
}

} // namespace ProjectExplorer
