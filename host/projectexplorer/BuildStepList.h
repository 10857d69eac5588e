#pragma once

#include "projectexplorer/ProjectConfiguration.h"

#include <QList>

namespace ProjectExplorer {

class BuildStep;

// The ordered steps of a build, clean or deploy; it owns them.
class BuildStepList : public ProjectConfiguration
{
    Q_OBJECT

public:
    BuildStepList(QObject* in_pParent, Core::Id in_cId);
    ~BuildStepList() override;

    QList<BuildStep*> steps() const;
    int count() const;
    bool isEmpty() const;
    BuildStep* at(int in_nPosition) const;
    void insertStep(int in_nPosition, BuildStep* in_pStep);
    void appendStep(BuildStep* in_pStep);
    // Deletes the step; false for a position out of range.
    bool removeStep(int in_nPosition);
    void moveStepUp(int in_nPosition);
    void clear();

    Target* target() const;
    Project* project() const override;
    bool isActive() const override;

    QVariantMap toMap() const override;
    // Restores the steps through the build step factories; a step no factory restores is left out.
    bool fromMap(const QVariantMap& in_cMap) override;

signals:
    void stepInserted(int in_nPosition);
    void aboutToRemoveStep(int in_nPosition);
    void stepRemoved(int in_nPosition);
    void stepMoved(int in_nFrom, int in_nTo);

private:
    QList<BuildStep*> m_cSteps;
};

} // namespace ProjectExplorer
