#pragma once

#include "coreplugin/Id.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace ProjectExplorer {

class DeployConfiguration;
class NamedWidget;
class Target;

// Makes the deploy configurations of one kind for the targets it supports. A factory registers itself
// when constructed and leaves the list when destroyed.
class DeployConfigurationFactory
{
public:
    DeployConfigurationFactory();
    virtual ~DeployConfigurationFactory();

    // The factories that support the target, in the order they were made.
    static const QList<DeployConfigurationFactory*> find(Target* in_pParent);
    static DeployConfiguration* restore(Target* in_pParent, const QVariantMap& in_cMap);

    Core::Id creationId() const;
    QString defaultDisplayName() const;
    bool canHandle(Target* in_pParent) const;
    DeployConfiguration* create(Target* in_pParent) const;

    void setSupportedTargetDeviceTypes(const QList<Core::Id>& in_cIds);
    void addSupportedTargetDeviceType(Core::Id in_cId);
    void setSupportedProjectType(Core::Id in_cId);
    void setDefaultDisplayName(const QString& in_cName);

    // The settings page of the kind's configurations, for a target; it may answer none.
    using WidgetCreator = std::function<NamedWidget*(Target*)>;
    void setConfigWidgetCreator(const WidgetCreator& in_cCreator);
    // The page of the configuration's target, from the factory that makes its kind; null when there is none.
    static NamedWidget* createConfigWidget(DeployConfiguration* in_pConfiguration);

protected:
    template <class Configuration>
    void registerDeployConfiguration(Core::Id in_cBaseId)
    {
        m_cBaseId = in_cBaseId;
        m_cCreator = [in_cBaseId](Target* in_pTarget) -> DeployConfiguration* {
            return new Configuration(in_pTarget, in_cBaseId);
        };
    }

private:
    Core::Id m_cBaseId;
    std::function<DeployConfiguration*(Target*)> m_cCreator;
    QList<Core::Id> m_cDeviceTypes;
    Core::Id m_cProjectType;
    QString m_cDefaultDisplayName;
    WidgetCreator m_cWidgetCreator;
};

} // namespace ProjectExplorer
