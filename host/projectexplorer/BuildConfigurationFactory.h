#pragma once

#include "projectexplorer/BuildInfo.h"

#include "coreplugin/Id.h"

#include <QList>
#include <QVariantMap>

#include <functional>

namespace ProjectExplorer {

class BuildConfiguration;
class Kit;
class Target;

// Offers and makes the build configurations of one kind of project. A factory registers itself when
// constructed and leaves the list when destroyed.
class BuildConfigurationFactory
{
public:
    virtual ~BuildConfigurationFactory();

    // What can be added to the target.
    virtual QList<BuildInfo> availableBuilds(const Target* in_pParent) const = 0;
    // What a new target of the kit for the project file gets.
    virtual QList<BuildInfo> availableSetups(const Kit* in_pKit, const QString& in_cProjectPath) const = 0;

    QList<BuildInfo> allAvailableBuilds(const Target* in_pParent) const;
    QList<BuildInfo> allAvailableSetups(const Kit* in_pKit, const QString& in_cProjectPath) const;
    BuildConfiguration* create(Target* in_pParent, const BuildInfo& in_cInfo) const;
    bool canHandle(const Target* in_pTarget) const;

    // The first factory for the project file's MIME type and the kit's device type.
    static BuildConfigurationFactory* find(const Kit* in_pKit, const QString& in_cProjectPath);
    // The first factory for the target's project type and device type.
    static BuildConfigurationFactory* find(Target* in_pParent);
    // The configuration restored by the factory that made its kind; null when none does.
    static BuildConfiguration* restore(Target* in_pParent, const QVariantMap& in_cMap);

protected:
    BuildConfigurationFactory();

    template <class Configuration>
    void registerBuildConfiguration(Core::Id in_cId)
    {
        m_cConfigurationId = in_cId;
        m_cCreator = [in_cId](Target* in_pTarget) -> BuildConfiguration* { return new Configuration(in_pTarget, in_cId); };
    }

    void setSupportedProjectType(Core::Id in_cId);
    void setSupportedProjectMimeTypeName(const QString& in_cMimeType);
    void setSupportedTargetDeviceTypes(const QList<Core::Id>& in_cIds);

private:
    bool supportsDeviceType(const Kit* in_pKit) const;

    Core::Id m_cConfigurationId;
    std::function<BuildConfiguration*(Target*)> m_cCreator;
    Core::Id m_cProjectType;
    QString m_cMimeType;
    QList<Core::Id> m_cDeviceTypes;
};

} // namespace ProjectExplorer
