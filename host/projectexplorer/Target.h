#pragma once

#include "projectexplorer/ProjectConfiguration.h"

#include <QList>

namespace ProjectExplorer {

class BuildConfiguration;
class DeployConfiguration;
class Kit;
class RunConfiguration;

// A project with one kit: its build, deploy and run configurations, one of each kind active. The first
// configuration added of a kind becomes the active one.
class Target : public ProjectConfiguration
{
    Q_OBJECT

public:
    Target(Project* in_pProject, Kit* in_pKit);
    ~Target() override;

    Project* project() const override;
    bool isActive() const override;
    Kit* kit() const;

    void addBuildConfiguration(BuildConfiguration* in_pConfiguration);
    // Deletes the configuration; false when it is not the target's.
    bool removeBuildConfiguration(BuildConfiguration* in_pConfiguration);
    QList<BuildConfiguration*> buildConfigurations() const;
    BuildConfiguration* activeBuildConfiguration() const;

    void addDeployConfiguration(DeployConfiguration* in_pConfiguration);
    bool removeDeployConfiguration(DeployConfiguration* in_pConfiguration);
    QList<DeployConfiguration*> deployConfigurations() const;
    DeployConfiguration* activeDeployConfiguration() const;

    void addRunConfiguration(RunConfiguration* in_pConfiguration);
    bool removeRunConfiguration(RunConfiguration* in_pConfiguration);
    QList<RunConfiguration*> runConfigurations() const;
    RunConfiguration* activeRunConfiguration() const;
    void setActiveRunConfiguration(RunConfiguration* in_pConfiguration);

    // One build configuration per set-up the kit's build configuration factory offers.
    void updateDefaultBuildConfigurations();
    // One deploy configuration per factory that supports the target, unless it has one of that kind.
    void updateDefaultDeployConfigurations();
    // One run configuration per offer made for the target, unless it has it.
    void updateDefaultRunConfigurations();

    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

signals:
    void activeBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void addedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void removedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration);
    void activeDeployConfigurationChanged(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void addedDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void removedDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration);
    void activeRunConfigurationChanged(ProjectExplorer::RunConfiguration* in_pConfiguration);
    void addedRunConfiguration(ProjectExplorer::RunConfiguration* in_pConfiguration);
    void removedRunConfiguration(ProjectExplorer::RunConfiguration* in_pConfiguration);
    void kitChanged();

private:
    friend class SessionManager;

    void setActiveBuildConfiguration(BuildConfiguration* in_pConfiguration);
    void setActiveDeployConfiguration(DeployConfiguration* in_pConfiguration);
    void onKitUpdated(Kit* in_pKit);
    void restoreBuildConfigurations(const QVariantMap& in_cMap);
    void restoreDeployConfigurations(const QVariantMap& in_cMap);
    void restoreRunConfigurations(const QVariantMap& in_cMap);

    Kit* m_pKit;
    QList<BuildConfiguration*> m_cBuildConfigurations;
    BuildConfiguration* m_pActiveBuildConfiguration = nullptr;
    QList<DeployConfiguration*> m_cDeployConfigurations;
    DeployConfiguration* m_pActiveDeployConfiguration = nullptr;
    QList<RunConfiguration*> m_cRunConfigurations;
    RunConfiguration* m_pActiveRunConfiguration = nullptr;
};

} // namespace ProjectExplorer
