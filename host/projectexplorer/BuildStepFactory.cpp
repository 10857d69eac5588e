/*
 * Keeps one registry of build step factories and uses it to make steps or bring them back from
 * stored maps. A factory enters the registry on construction, and registerStep and the setters
 * then give it a creator and its limits. restoreStep picks a factory by id, whose restore goes
 * through create, and create asks canHandle before it calls the creator.
 */
#include "projectexplorer/BuildStepFactory.h"

#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/KitInformation.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

// The list is built on first use, so a factory that is itself a static object can register
// whatever the order of static initialization.
QList<BuildStepFactory*>& factories()
{
    static QList<BuildStepFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

BuildStepFactory::BuildStepFactory()
{
    factories().append(this);
}

BuildStepFactory::~BuildStepFactory()
{
    factories().removeAll(this);
}

const QList<BuildStepFactory*> BuildStepFactory::allBuildStepFactories()
{
    return factories();
}

BuildStep* BuildStepFactory::restoreStep(BuildStepList* in_pParent, const QVariantMap& in_cMap)
{
    const Core::Id cId = ProjectConfiguration::idFromMap(in_cMap);
    for (BuildStepFactory* pFactory : qAsConst(factories())) {
        // Registration order decides between factories with the same id. The first match is final:
        // if its restore fails, the answer is null and no later factory is tried.
        if (pFactory->stepId() == cId && pFactory->canHandle(in_pParent))
            return pFactory->restore(in_pParent, in_cMap);
    }
    return nullptr;
}

Core::Id BuildStepFactory::stepId() const
{
    return m_cStepId;
}

QString BuildStepFactory::displayName() const
{
    return m_cDisplayName;
}

bool BuildStepFactory::isRepeatable() const
{
    return m_bRepeatable;
}

bool BuildStepFactory::canHandle(BuildStepList* in_pParent) const
{
    // The creator is empty until registerStep has run, and calling an empty std::function would
    // throw.
    if (!m_cCreator || !in_pParent)
        return false;
    // An empty filter means no limit, here and for the device types below.
    if (!m_cStepLists.isEmpty() && !m_cStepLists.contains(in_pParent->id()))
        return false;
    const Target* pTarget = in_pParent->target();
    // A list outside a target passes only while neither a project type nor a device type is
    // required.
    if (m_cProjectType.isValid() && (!pTarget || pTarget->project()->id() != m_cProjectType))
        return false;
    if (!m_cDeviceTypes.isEmpty()
        && (!pTarget || !m_cDeviceTypes.contains(DeviceTypeKitInformation::deviceTypeId(pTarget->kit()))))
        return false;
    return true;
}

BuildStep* BuildStepFactory::create(BuildStepList* in_pParent) const
{
    if (!canHandle(in_pParent))
        return nullptr;
    BuildStep* pStep = m_cCreator(in_pParent);
    // restore comes through here as well, so the default name is in place before the stored map is
    // read.
    pStep->setDefaultDisplayName(m_cDisplayName);
    return pStep;
}

BuildStep* BuildStepFactory::restore(BuildStepList* in_pParent, const QVariantMap& in_cMap) const
{
    BuildStep* pStep = create(in_pParent);
    // The half-restored step is not yet among the list's steps, so it has to be deleted here.
    if (pStep && !pStep->fromMap(in_cMap)) {
        delete pStep;
        return nullptr;
    }
    return pStep;
}

void BuildStepFactory::setSupportedStepList(Core::Id in_cId)
{
    m_cStepLists = {in_cId};
}

void BuildStepFactory::setSupportedStepLists(const QList<Core::Id>& in_cIds)
{
    m_cStepLists = in_cIds;
}

void BuildStepFactory::setSupportedProjectType(Core::Id in_cId)
{
    m_cProjectType = in_cId;
}

void BuildStepFactory::setSupportedDeviceType(Core::Id in_cId)
{
    m_cDeviceTypes = {in_cId};
}

void BuildStepFactory::setSupportedDeviceTypes(const QList<Core::Id>& in_cIds)
{
    m_cDeviceTypes = in_cIds;
}

void BuildStepFactory::setRepeatable(bool in_bRepeatable)
{
    m_bRepeatable = in_bRepeatable;
}

void BuildStepFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

} // namespace ProjectExplorer
