/*
 * Keeps a registry of factories and picks the one that fits a project, target or stored map. Each
 * factory enters the registry on construction and is described by the setters: project type, MIME
 * type and device types. canHandle() combines these for a target, and create() and restore() use
 * it before calling the creator set by registerBuildConfiguration(). Where several factories fit,
 * the one registered first is taken.
 */
#include "projectexplorer/BuildConfigurationFactory.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitInformation.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/Target.h"

#include "utils/MimeDatabase.h"

namespace ProjectExplorer {

namespace {

// A function-local static is built on first use, so a factory can register during static
// initialisation whatever the order of the source files.
QList<BuildConfigurationFactory*>& factories()
{
    static QList<BuildConfigurationFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

BuildConfigurationFactory::BuildConfigurationFactory()
{
    factories().append(this);
}

BuildConfigurationFactory::~BuildConfigurationFactory()
{
    factories().removeAll(this);
}

QList<BuildInfo> BuildConfigurationFactory::allAvailableBuilds(const Target* in_pParent) const
{
    return canHandle(in_pParent) ? availableBuilds(in_pParent) : QList<BuildInfo>();
}

QList<BuildInfo> BuildConfigurationFactory::allAvailableSetups(const Kit* in_pKit, const QString& in_cProjectPath) const
{
    if (!in_pKit || !supportsDeviceType(in_pKit))
        return {};
    QList<BuildInfo> cInfos = availableSetups(in_pKit, in_cProjectPath);
    // Stamps the kit on each offer here, so availableSetups() need not do it.
    for (BuildInfo& cInfo : cInfos)
        cInfo.kitId = in_pKit->id();
    return cInfos;
}

// Null when no configuration class was registered or the target does not fit; otherwise the new
// object is initialised from the offer before it is returned.
BuildConfiguration* BuildConfigurationFactory::create(Target* in_pParent, const BuildInfo& in_cInfo) const
{
    if (!m_cCreator || !canHandle(in_pParent))
        return nullptr;
    BuildConfiguration* pConfiguration = m_cCreator(in_pParent);
    pConfiguration->initialize(&in_cInfo);
    return pConfiguration;
}

// An empty list means that every device type is accepted.
bool BuildConfigurationFactory::supportsDeviceType(const Kit* in_pKit) const
{
    return m_cDeviceTypes.isEmpty() || m_cDeviceTypes.contains(DeviceTypeKitInformation::deviceTypeId(in_pKit));
}

bool BuildConfigurationFactory::canHandle(const Target* in_pTarget) const
{
    if (!in_pTarget || !supportsDeviceType(in_pTarget->kit()))
        return false;
    // A project type, once set, decides alone and the MIME type is not looked at. With neither
    // set, any project passes.
    if (m_cProjectType.isValid())
        return in_pTarget->project()->id() == m_cProjectType;
    return m_cMimeType.isEmpty() || Utils::mimeTypeForName(in_pTarget->project()->mimeType()).inherits(m_cMimeType);
}

// There is only a path and no project yet, so the choice rests on the MIME type and the kit, not
// on the project type.
BuildConfigurationFactory* BuildConfigurationFactory::find(const Kit* in_pKit, const QString& in_cProjectPath)
{
    const Utils::MimeType cType = Utils::mimeTypeForFile(in_cProjectPath);
    for (BuildConfigurationFactory* pFactory : qAsConst(factories())) {
        if (cType.inherits(pFactory->m_cMimeType) && pFactory->supportsDeviceType(in_pKit))
            return pFactory;
    }
    return nullptr;
}

BuildConfigurationFactory* BuildConfigurationFactory::find(Target* in_pParent)
{
    for (BuildConfigurationFactory* pFactory : qAsConst(factories())) {
        if (pFactory->canHandle(in_pParent))
            return pFactory;
    }
    return nullptr;
}

BuildConfiguration* BuildConfigurationFactory::restore(Target* in_pParent, const QVariantMap& in_cMap)
{
    const Core::Id cId = ProjectConfiguration::idFromMap(in_cMap);
    for (BuildConfigurationFactory* pFactory : qAsConst(factories())) {
        // The stored id alone is not enough: the factory must also handle the target as it is now.
        if (pFactory->m_cConfigurationId != cId || !pFactory->canHandle(in_pParent))
            continue;
        BuildConfiguration* pConfiguration = pFactory->m_cCreator(in_pParent);
        if (pConfiguration->fromMap(in_cMap))
            return pConfiguration;
        // A configuration that fails to load is deleted and the search ends; later factories are
        // not tried.
        delete pConfiguration;
        return nullptr;
    }
    return nullptr;
}

void BuildConfigurationFactory::setSupportedProjectType(Core::Id in_cId)
{
    m_cProjectType = in_cId;
}

void BuildConfigurationFactory::setSupportedProjectMimeTypeName(const QString& in_cMimeType)
{
    m_cMimeType = in_cMimeType;
}

void BuildConfigurationFactory::setSupportedTargetDeviceTypes(const QList<Core::Id>& in_cIds)
{
    m_cDeviceTypes = in_cIds;
}

} // namespace ProjectExplorer
