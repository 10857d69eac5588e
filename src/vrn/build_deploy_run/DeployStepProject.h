#pragma once

#include "vrn/build_deploy_run/DeployStepDevice.h"

#include <QSet>

namespace Morvanth {
namespace Vrn {

// The deploy step of a project whose configuration names a deploy project: deployed with other projects, it
// hands its deploy to that project's device step; alone, it deploys like a device step.
class DeployStepProject : public DeployStepDevice
{
    Q_OBJECT

public:
    static const char* const kProjectId;

    explicit DeployStepProject(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId = Core::Id());

    void finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                       QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames) override;
    ProjectExplorer::BuildStepConfigWidget* createConfigWidget() override;

    // Whether the current run hands this step's deploy on, and whether a step that deploys took it, also
    // through steps that hand it on in turn.
    bool isDeferred() const { return m_bDeferred; }
    bool isTakenOver() const;
    // Forgets an earlier run's deferral.
    void clearDeferral();
    // The deploy project named by the configuration of the target's active build configuration.
    QString deployProjectName() const;

signals:
    void deviceChange();

protected:
    void doRun() override;

private:
    void deferTo(const QString& in_cName, QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames);

    bool reachesDeploy(QSet<const DeployStepProject*>& io_cSeen) const;

    bool m_bDeferred = false;
    QList<QPointer<DeployStepDevice>> m_cReceivers;
    bool m_bReceiverSwitchedOff = false;
};

} // namespace Vrn
} // namespace Morvanth
