#pragma once

#include "projectexplorer/Task.h"

#include <QObject>
#include <QVector>

namespace ProjectExplorer {

// Where tasks go: every task added is announced, kept for the Issues pane, and cleared by category.
// Created by the project explorer plug-in; used on the GUI thread.
class TaskHub : public QObject
{
    Q_OBJECT

public:
    static TaskHub* instance();

    static void addTask(const Task& in_cTask);
    static void addTask(Task::TaskType in_nType, const QString& in_cDescription, Core::Id in_cCategory,
                        const Utils::FileName& in_cFile = Utils::FileName(), int in_nLine = -1);
    // Clears the tasks of the category, or all tasks for the invalid id.
    static void clearTasks(Core::Id in_cCategory = Core::Id());
    static QVector<Task> tasks();

signals:
    void taskAdded(const ProjectExplorer::Task& in_cTask);
    void tasksCleared(Core::Id in_cCategory);

private:
    friend class ProjectExplorerPlugin;

    TaskHub();
    ~TaskHub() override;

    QVector<Task> m_cTasks;
};

} // namespace ProjectExplorer
