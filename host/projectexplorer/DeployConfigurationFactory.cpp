/*
 * Keeps one registry of deploy configuration factories and answers from it which of them fit a
 * target, how to restore a stored configuration and which settings page belongs to one. Factories
 * join on construction and leave on destruction. The registry searches all rely on canHandle,
 * which checks the creator, the project type and the kit's device type; restore and
 * createConfigWidget also compare the base id.
 */
#include "projectexplorer/DeployConfigurationFactory.h"

#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/KitInformation.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

// Built on first use, so factories that are static objects may register before this file's own
// statics are set up.
QList<DeployConfigurationFactory*>& factories()
{
    static QList<DeployConfigurationFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

DeployConfigurationFactory::DeployConfigurationFactory()
{
    factories().append(this);
}

DeployConfigurationFactory::~DeployConfigurationFactory()
{
    factories().removeAll(this);
}

const QList<DeployConfigurationFactory*> DeployConfigurationFactory::find(Target* in_pParent)
{
    QList<DeployConfigurationFactory*> cResult;
    for (DeployConfigurationFactory* pFactory : qAsConst(factories())) {
        if (pFactory->canHandle(in_pParent))
            cResult.append(pFactory);
    }
    return cResult;
}

DeployConfiguration* DeployConfigurationFactory::restore(Target* in_pParent, const QVariantMap& in_cMap)
{
    const Core::Id cId = ProjectConfiguration::idFromMap(in_cMap);
    for (DeployConfigurationFactory* pFactory : qAsConst(factories())) {
        // canHandle also proves that the creator is set, which makes the call below valid.
        if (pFactory->m_cBaseId != cId || !pFactory->canHandle(in_pParent))
            continue;
        DeployConfiguration* pConfiguration = pFactory->m_cCreator(in_pParent);
        if (pConfiguration->fromMap(in_cMap))
            return pConfiguration;
        // The first matching factory is final: when the map cannot be read, its configuration is
        // deleted and no other factory is tried.
        delete pConfiguration;
        return nullptr;
    }
    return nullptr;
}

Core::Id DeployConfigurationFactory::creationId() const
{
    return m_cBaseId;
}

QString DeployConfigurationFactory::defaultDisplayName() const
{
    return m_cDefaultDisplayName;
}

bool DeployConfigurationFactory::canHandle(Target* in_pParent) const
{
    // The creator stays empty until registerDeployConfiguration has run; before that the factory
    // fits no target.
    if (!m_cCreator || !in_pParent)
        return false;
    // An invalid project type, the default, accepts every project.
    if (m_cProjectType.isValid() && in_pParent->project()->id() != m_cProjectType)
        return false;
    // No device types means no limit; otherwise the type from the target's kit must be among them.
    return m_cDeviceTypes.isEmpty() || m_cDeviceTypes.contains(DeviceTypeKitInformation::deviceTypeId(in_pParent->kit()));
}

DeployConfiguration* DeployConfigurationFactory::create(Target* in_pParent) const
{
    if (!canHandle(in_pParent))
        return nullptr;
    DeployConfiguration* pConfiguration = m_cCreator(in_pParent);
    pConfiguration->setDefaultDisplayName(m_cDefaultDisplayName);
    return pConfiguration;
}

void DeployConfigurationFactory::setSupportedTargetDeviceTypes(const QList<Core::Id>& in_cIds)
{
    // Replaces the earlier types, while addSupportedTargetDeviceType extends them.
    m_cDeviceTypes = in_cIds;
}

void DeployConfigurationFactory::addSupportedTargetDeviceType(Core::Id in_cId)
{
    // The first id added to an empty list narrows the factory from every device type to that one.
    m_cDeviceTypes.append(in_cId);
}

void DeployConfigurationFactory::setSupportedProjectType(Core::Id in_cId)
{
    m_cProjectType = in_cId;
}

void DeployConfigurationFactory::setDefaultDisplayName(const QString& in_cName)
{
    m_cDefaultDisplayName = in_cName;
}

void DeployConfigurationFactory::setConfigWidgetCreator(const WidgetCreator& in_cCreator)
{
    m_cWidgetCreator = in_cCreator;
}

NamedWidget* DeployConfigurationFactory::createConfigWidget(DeployConfiguration* in_pConfiguration)
{
    Target* pTarget = in_pConfiguration ? in_pConfiguration->target() : nullptr;
    if (!pTarget)
        return nullptr;
    for (DeployConfigurationFactory* pFactory : qAsConst(factories())) {
        // The search ends at the first match even if that factory has no widget creator; the
        // answer is then null.
        if (pFactory->m_cBaseId == in_pConfiguration->id() && pFactory->canHandle(pTarget))
            return pFactory->m_cWidgetCreator ? pFactory->m_cWidgetCreator(pTarget) : nullptr;
    }
    return nullptr;
}

} // namespace ProjectExplorer
