#pragma once

#include "projectexplorer/ProjectConfiguration.h"

namespace ProjectExplorer {

class BuildStepList;

// A way to deploy a target: its deploy step list.
class DeployConfiguration : public ProjectConfiguration
{
    Q_OBJECT

public:
    DeployConfiguration(Target* in_pTarget, Core::Id in_cId);

    BuildStepList* stepList() const;
    Target* target() const;
    Project* project() const override;
    bool isActive() const override;

    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

private:
    BuildStepList* m_pStepList;
};

} // namespace ProjectExplorer
