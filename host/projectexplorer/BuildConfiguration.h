#pragma once

#include "projectexplorer/BuildInfo.h"
#include "projectexplorer/ProjectConfiguration.h"

#include "utils/FileName.h"

#include <QList>

namespace ProjectExplorer {

class BuildStepList;
class NamedWidget;

// A way to build a target: its build and clean step lists and its build folder.
class BuildConfiguration : public ProjectConfiguration
{
    Q_OBJECT

public:
    using BuildType = BuildInfo::BuildType;

    BuildConfiguration(Target* in_pTarget, Core::Id in_cId);

    // Sets up a new configuration from what its factory offered: names and folder, and the two step lists.
    virtual void initialize(const BuildInfo* in_pInfo);

    Utils::FileName buildDirectory() const;
    void setBuildDirectory(const Utils::FileName& in_cFolder);
    virtual BuildType buildType() const;
    // The settings page of the configuration, owned by the caller; null when the kind has none.
    virtual NamedWidget* createConfigWidget();

    QList<BuildStepList*> stepLists() const;
    BuildStepList* stepList(Core::Id in_cId) const;

    Target* target() const;
    Project* project() const override;
    bool isActive() const override;

    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

signals:
    void environmentChanged();
    void buildDirectoryChanged();
    void buildTypeChanged();

private:
    Utils::FileName m_cBuildDirectory;
    QList<BuildStepList*> m_cStepLists;
};

} // namespace ProjectExplorer
