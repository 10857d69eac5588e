/*
 * Keeps a list of the live factories and finds the ones that fit a target. creatorsForTarget
 * collects their offers, and an offer's create leads back to its factory; restoreFromMap picks a
 * factory by the stored id. Unless overridden, both ways end in createConfiguration, which checks
 * canHandle and calls the creator set by registerRunConfiguration. Ids are matched by prefix, so
 * one base id can cover many configurations.
 */
#include "projectexplorer/RunConfigurationFactory.h"

#include "projectexplorer/KitInformation.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

// Made on first use, so a factory that is a static object of another source file can register
// before this file's statics are set up.
QList<RunConfigurationFactory*>& factories()
{
    static QList<RunConfigurationFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

RunConfiguration* RunConfigurationCreationInfo::create(Target* in_pTarget) const
{
    return factory ? factory->create(in_pTarget, id) : nullptr;
}

RunConfigurationFactory::RunConfigurationFactory()
{
    factories().append(this);
}

RunConfigurationFactory::~RunConfigurationFactory()
{
    factories().removeAll(this);
}

QList<RunConfigurationCreationInfo> RunConfigurationFactory::availableCreators(Target*) const
{
    RunConfigurationCreationInfo cInfo;
    cInfo.factory = this;
    cInfo.id = m_cBaseId;
    cInfo.displayName = m_cDisplayName;
    return {cInfo};
}

RunConfiguration* RunConfigurationFactory::create(Target* in_pParent, Core::Id in_cId) const
{
    // Base id Base.Run. takes Base.Run.app and refuses Base.Test.app.
    if (!in_cId.name().startsWith(m_cBaseId.name()))
        return nullptr;
    RunConfiguration* pConfiguration = createConfiguration(in_pParent, in_cId);
    if (pConfiguration)
        pConfiguration->setDefaultDisplayName(m_cDisplayName);
    return pConfiguration;
}

RunConfiguration* RunConfigurationFactory::restore(Target* in_pParent, const QVariantMap& in_cMap) const
{
    RunConfiguration* pConfiguration = createConfiguration(in_pParent, ProjectConfiguration::idFromMap(in_cMap));
    // The half-read configuration is not handed out, so it is deleted before null is returned.
    if (pConfiguration && !pConfiguration->fromMap(in_cMap)) {
        delete pConfiguration;
        return nullptr;
    }
    return pConfiguration;
}

RunConfiguration* RunConfigurationFactory::createConfiguration(Target* in_pParent, Core::Id in_cId) const
{
    return m_cCreator && canHandle(in_pParent) ? m_cCreator(in_pParent, in_cId) : nullptr;
}

// An empty list of project or device types sets no limit; a list with entries must contain the
// target's. The null check comes first because the others read the target.
bool RunConfigurationFactory::canHandle(Target* in_pParent) const
{
    if (!in_pParent)
        return false;
    if (!m_cProjectTypes.isEmpty() && !m_cProjectTypes.contains(in_pParent->project()->id()))
        return false;
    return m_cDeviceTypes.isEmpty() || m_cDeviceTypes.contains(DeviceTypeKitInformation::deviceTypeId(in_pParent->kit()));
}

Core::Id RunConfigurationFactory::runConfigurationBaseId() const
{
    return m_cBaseId;
}

const QList<RunConfigurationFactory*> RunConfigurationFactory::allRunConfigurationFactories()
{
    return factories();
}

QList<RunConfigurationCreationInfo> RunConfigurationFactory::creatorsForTarget(Target* in_pParent)
{
    QList<RunConfigurationCreationInfo> cResult;
    for (RunConfigurationFactory* pFactory : qAsConst(factories())) {
        if (pFactory->canHandle(in_pParent))
            cResult.append(pFactory->availableCreators(in_pParent));
    }
    return cResult;
}

RunConfiguration* RunConfigurationFactory::restoreFromMap(Target* in_pParent, const QVariantMap& in_cMap)
{
    const QByteArray cId = ProjectConfiguration::idFromMap(in_cMap).name();
    for (RunConfigurationFactory* pFactory : qAsConst(factories())) {
        // The first match decides: if its restore fails, no later factory is tried. The validity
        // check passes over a factory without a base id, as an empty prefix would match any id.
        if (pFactory->canHandle(in_pParent) && pFactory->m_cBaseId.isValid() && cId.startsWith(pFactory->m_cBaseId.name()))
            return pFactory->restore(in_pParent, in_cMap);
    }
    return nullptr;
}

void RunConfigurationFactory::addSupportedProjectType(Core::Id in_cId)
{
    m_cProjectTypes.append(in_cId);
}

void RunConfigurationFactory::addSupportedTargetDeviceType(Core::Id in_cId)
{
    m_cDeviceTypes.append(in_cId);
}

void RunConfigurationFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

} // namespace ProjectExplorer
