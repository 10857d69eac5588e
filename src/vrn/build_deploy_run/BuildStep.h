#pragma once

#include "vrn/build_deploy_run/KitProcessStep.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace Morvanth {
namespace Vrn {

// The build or clean step of a configuration (the kind follows its step list): it runs the kit's build
// command with the build or clean command's arguments, logs the output to a build log beside the workspace
// and prunes the older logs.
class BuildStep : public KitProcessStep
{
    Q_OBJECT

public:
    static const char* const kBuildId;
    static const char* const kCleanId;

    explicit BuildStep(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId = Core::Id());

    bool init() override;
    QString activityText() const override;
    size_t finalizeStageCount() const override;
    void finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                       QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames) override;
    ProjectExplorer::BuildStepConfigWidget* createConfigWidget() override;

    bool isClean() const { return m_bClean; }
    // The argument line of the kit command, for display; empty when the kit's tool chain is not the plug-in's.
    QString commandLine(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const;
    // The program of the kit's build command ("build" without a tool chain).
    QString summaryProgram(const QProcessEnvironment& in_cEnvironment) const;

protected:
    void doRun() override;

private:
    bool m_bClean;
};

} // namespace Vrn
} // namespace Morvanth
