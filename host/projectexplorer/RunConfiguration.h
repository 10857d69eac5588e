#pragma once

#include "projectexplorer/StatefulProjectConfiguration.h"

class QWidget;

namespace ProjectExplorer {

// A way to run a target, made by a run configuration factory.
class RunConfiguration : public StatefulProjectConfiguration
{
    Q_OBJECT

public:
    RunConfiguration(Target* in_pTarget, Core::Id in_cId);

    // The page of the configuration in the Projects mode; null when it has none.
    virtual QWidget* createConfigurationWidget();

    QString buildKey() const;
    void setBuildKey(const QString& in_cKey);

    Target* target() const;
    Project* project() const override;
    bool isActive() const override;

    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

signals:
    // What the run actions depend on changed in this configuration.
    void requestRunActionsUpdate();

private:
    QString m_cBuildKey;
};

} // namespace ProjectExplorer
