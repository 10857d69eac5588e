#pragma once

#include "projectexplorer/BuildStep.h"

#include "coreplugin/Id.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace ProjectExplorer {

class BuildStepList;
class Project;

// Runs build, clean and deploy queues: init on every queued step (a false answer ends the run, its tasks in
// Issues), the finalize stages below the largest stage count on every step in queue order with the same three
// lists (a step they insert is initialised then), then each step in order, announced under its name, until one
// fails. Created by the project explorer plug-in; GUI thread only.
class BuildManager : public QObject
{
    Q_OBJECT

public:
    static BuildManager* instance();

    // The steps of the lists (by step list id, in order) of the project and, with dependencies, of the
    // projects it depends on, dependencies first. False when nothing could be queued or started.
    static bool buildProject(Project* in_pProject, const QList<Core::Id>& in_cStepLists, bool in_bDependencies);
    // The same for every project of the session, in the session's build order.
    static bool buildSession(const QList<Core::Id>& in_cStepLists);
    // Steps of explicit lists, each list named by the matching entry.
    static bool buildLists(const QList<BuildStepList*>& in_cLists, const QStringList& in_cNames);
    // What the user asks of the lists for the project (every project when null), as messages name it: "deploy
    // 'App'", "clean all projects".
    static QString requestText(const Project* in_pProject, const QList<Core::Id>& in_cStepLists);
    // "Build", "Rebuild", "Clean" or "Deploy": the lists' action as a command names it.
    static QString actionName(const QList<Core::Id>& in_cStepLists);
    // The request of the running queue when buildProject or buildSession started it; empty otherwise.
    static QString currentRequest();
    static bool isBuilding();
    static void cancel();

signals:
    void buildStateChanged(ProjectExplorer::Project* in_pProject);
    void buildQueueFinished(bool in_bSuccess);
    void tasksCleared();
    // Every line the running steps report, as the Compile Output pane shows it.
    void outputAdded(const QString& in_cText, ProjectExplorer::BuildStep::OutputFormat in_nFormat);

private:
    friend class ProjectExplorerPlugin;

    BuildManager();
    ~BuildManager() override;

    static bool buildProjects(const QList<Project*>& in_cProjects, const QList<Core::Id>& in_cStepLists,
                              const QString& in_cRequest);
    bool startLists(const QList<BuildStepList*>& in_cLists, const QStringList& in_cNames, const QString& in_cRequest);
    bool start(const QList<BuildStep*>& in_cSteps, const QStringList& in_cNames);
    bool initSteps(const QList<BuildStep*>& in_cSteps);
    bool finalizeQueue();
    void attach(BuildStep* in_pStep);
    void runNext();
    void onStepFinished(bool in_bSuccess);
    void onAddOutput(const QString& in_cText, BuildStep::OutputFormat in_nFormat, BuildStep::OutputNewlineSetting in_nNewline);
    void onAddTask(const Task& in_cTask);
    void endRun(bool in_bSuccess);
    void addMessage(const QString& in_cText, BuildStep::OutputFormat in_nFormat);
    // Compile Output gets the text of many lines at once: a view that scrolls for every line stalls the GUI.
    void flushPane();

    QList<QPointer<BuildStep>> m_cQueue;
    QStringList m_cNames;
    QList<QPointer<BuildStep>> m_cInitialised;
    QMetaObject::Connection m_cDestroyed;
    QPointer<BuildStep> m_pCurrent;
    QString m_cCurrentName;
    QString m_cRequest;
    int m_nNext = 0;
    bool m_bRunning = false;
    bool m_bCanceled = false;
    QStringList m_cPaneText;
    QTimer m_cPaneFlush;
};

} // namespace ProjectExplorer
