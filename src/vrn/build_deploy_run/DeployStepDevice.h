#pragma once

#include "vrn/build_deploy_run/KitProcessStep.h"

#include <QPointer>

namespace Morvanth {
namespace Vrn {

// The deploy step that puts a project onto a device with the kit's deploy command: it chooses the device of
// its deploy configuration, passes the projects deferred to it in a deploy list, logs the output to a deploy
// log beside the workspace and has the devices enumerated again at the end.
class DeployStepDevice : public KitProcessStep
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
    ProjectExplorer::BuildStepConfigWidget* createConfigWidget() override;

    // The kit deploy command's argument line, for display.
    QString commandLine(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const;
    // The same as a list, each element one argument.
    QStringList commandArgumentList(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const;
    // The program of the kit's deploy command ("deploy" without a tool chain).
    QString summaryProgram(const QProcessEnvironment& in_cEnvironment) const;
    // Chooses the device of the step's deploy configuration: the stored one (kept when it does not answer), else
    // one discovered; stores "nodevice" when there is none. True when the device answers.
    bool chooseDevice();
    // The device stored for the step's deploy configuration (found and stored when none is).
    std::string deviceUri() const;
    // The name of the step's deploy configuration, the key of its device.
    QString targetName() const;

    void addDeferredStep(ProjectExplorer::BuildStep* in_pStep);
    void clearDeferredSteps() { m_cDeferred.clear(); }
    // The steps deferred to this one in the current run, each once, gone ones left out; a step that hands its
    // own deploy on brings the steps deferred to it along.
    QList<ProjectExplorer::BuildStep*> deferredSteps() const;
    const QString& deployListPath() const { return m_cDeployListPath; }
    bool allSteps() const { return m_bAllSteps; }
    void setAllSteps(bool in_bAll) { m_bAllSteps = in_bAll; }

protected:
    void doRun() override;
    void processStarted() override;
    void processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus) override;
    void stdError(const QString& in_cLine) override;

private:
    static const DeployStepDevice* firstDeviceStep(const QList<const ProjectExplorer::BuildStep*>& in_cSteps);
    static void resetDeviceSteps();
    // Begins the record of a deploy run: its device steps still to run, none written yet.
    static void startDeployRun(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps);
    void resetArguments();
    void updateAllSteps(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps);
    void placeFinalDeploys(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                           QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames);
    bool writeDeployList();
    void collectDeferred(QList<ProjectExplorer::BuildStep*>& io_cSteps) const;
    void reportOverwrittenCode();
    void reportFailure(int in_nExitCode, QProcess::ExitStatus in_nStatus);

    bool m_bAllSteps = false;
    QList<QPointer<ProjectExplorer::BuildStep>> m_cDeferred;
    QString m_cDeployListPath;
    QString m_cLastError;
};

} // namespace Vrn
} // namespace Morvanth
