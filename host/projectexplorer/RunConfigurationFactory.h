#pragma once

#include "projectexplorer/RunConfigurationCreationInfo.h"

#include <QList>
#include <QVariantMap>

#include <functional>

namespace ProjectExplorer {

// Offers and makes the run configurations of one kind for the targets it supports. A factory registers
// itself when constructed and leaves the list when destroyed.
class RunConfigurationFactory
{
public:
    RunConfigurationFactory();
    virtual ~RunConfigurationFactory();

    // One offer per build key; by default one offer with the factory's id and display name.
    virtual QList<RunConfigurationCreationInfo> availableCreators(Target* in_pParent) const;
    // A new configuration of the id on the target; null when the factory does not make that id there.
    virtual RunConfiguration* create(Target* in_pParent, Core::Id in_cId) const;
    // A configuration restored from its map; null when the map cannot be read.
    virtual RunConfiguration* restore(Target* in_pParent, const QVariantMap& in_cMap) const;

    bool canHandle(Target* in_pParent) const;
    Core::Id runConfigurationBaseId() const;

    static const QList<RunConfigurationFactory*> allRunConfigurationFactories();
    static QList<RunConfigurationCreationInfo> creatorsForTarget(Target* in_pParent);
    // Restores through the factory whose id the map's id begins with.
    static RunConfiguration* restoreFromMap(Target* in_pParent, const QVariantMap& in_cMap);

protected:
    template <class Configuration>
    void registerRunConfiguration(Core::Id in_cBaseId)
    {
        m_cBaseId = in_cBaseId;
        m_cCreator = [](Target* in_pTarget, Core::Id in_cId) -> RunConfiguration* {
            return new Configuration(in_pTarget, in_cId);
        };
    }

    void addSupportedProjectType(Core::Id in_cId);
    void addSupportedTargetDeviceType(Core::Id in_cId);
    void setDisplayName(const QString& in_cName);
    RunConfiguration* createConfiguration(Target* in_pParent, Core::Id in_cId) const;

private:
    Core::Id m_cBaseId;
    std::function<RunConfiguration*(Target*, Core::Id)> m_cCreator;
    QList<Core::Id> m_cProjectTypes;
    QList<Core::Id> m_cDeviceTypes;
    QString m_cDisplayName;
};

} // namespace ProjectExplorer
