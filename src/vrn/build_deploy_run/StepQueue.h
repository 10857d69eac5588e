#pragma once

#include <QList>
#include <QStringList>

namespace ProjectExplorer {
class BuildStep;
class DeployConfiguration;
class Project;
} // namespace ProjectExplorer

namespace Morvanth {
namespace Vrn {

namespace Projects {
class Project;
}

class DeployStepDevice;

// The steps of a run being finalised, with the names the build manager shows for them: the moves and
// insertions the stages make, and what they look up in the session.
class StepQueue
{
public:
    // While one lives, the stages only order the queue they are given: the steps keep the state of their
    // last run and report nothing (a preview of the order).
    class Preview
    {
    public:
        Preview();
        ~Preview();
        Preview(const Preview&) = delete;
        Preview& operator=(const Preview&) = delete;
    };

    StepQueue(QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames);

    static bool previewing();

    // Removes every occurrence of the step with its name; the name of the last one removed, empty if none.
    QString take(ProjectExplorer::BuildStep* in_pStep);
    void insert(int in_nIndex, ProjectExplorer::BuildStep* in_pStep, const QString& in_cName);
    // Moves the step behind the last step deploying to the target name (to the end when none does), under
    // its queue name.
    void placeDeploy(ProjectExplorer::BuildStep* in_pStep);
    int indexOf(ProjectExplorer::BuildStep* in_pStep) const { return m_cSteps.indexOf(in_pStep); }

    // "<project>: Deploy <step> to '<target>' device".
    static QString queueName(const ProjectExplorer::BuildStep* in_pStep);
    // The plug-in project, or null.
    static Projects::Project* pluginProject(ProjectExplorer::Project* in_pProject);
    // The deploy configurations of the project's active target the project deploys with: all of them when it
    // deploys to every target, else the active one.
    static QList<ProjectExplorer::DeployConfiguration*> deployConfigurations(ProjectExplorer::Project* in_pProject);
    // The device-type steps of the configurations' step lists, in order.
    static QList<DeployStepDevice*> deviceSteps(const QList<ProjectExplorer::DeployConfiguration*>& in_cConfigurations);

private:
    int insertionPosition(const QString& in_cTarget) const;

    QList<ProjectExplorer::BuildStep*>& m_cSteps;
    QStringList& m_cNames;
};

} // namespace Vrn
} // namespace Morvanth
