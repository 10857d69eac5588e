#pragma once

#include "projectexplorer/BuildStep.h"

namespace Morvanth {
namespace Vrn {

// The deploy step that puts a project onto a device with the kit's deploy command. Running the command comes
// with the deploy handling; until then a run fails with a message.
class DeployStepDevice : public ProjectExplorer::BuildStep
{
    Q_OBJECT

public:
    static const char* const kId;

    explicit DeployStepDevice(ProjectExplorer::BuildStepList* in_pList);
    DeployStepDevice(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId);

    bool init() override;
    QString activityText() const override;
    size_t finalizeStageCount() const override;
    void finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                       QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames) override;

protected:
    void doRun() override;
};

} // namespace Vrn
} // namespace Morvanth
