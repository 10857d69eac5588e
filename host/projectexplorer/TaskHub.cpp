/*
 * Stores tasks in one list and reports changes by signals. The static methods forward to the
 * single hub, which registers itself on construction; without it, adding and clearing do nothing
 * and the list reads as empty.
 */
#include "projectexplorer/TaskHub.h"

#include "utils/QtcAssert.h"

namespace ProjectExplorer {

namespace {

TaskHub* g_pInstance = nullptr;

} // namespace

TaskHub::TaskHub()
{
    g_pInstance = this;
    // Lets tasks travel through queued connections, which look up argument types by name.
    qRegisterMetaType<ProjectExplorer::Task>("ProjectExplorer::Task");
}

TaskHub::~TaskHub()
{
    g_pInstance = nullptr;
}

TaskHub* TaskHub::instance()
{
    return g_pInstance;
}

void TaskHub::addTask(const Task& in_cTask)
{
    QTC_ASSERT(g_pInstance, return);
    g_pInstance->m_cTasks.append(in_cTask);
    // Emitted after the append, so a listener calling tasks() already finds the new task.
    emit g_pInstance->taskAdded(in_cTask);
}

void TaskHub::addTask(Task::TaskType in_nType, const QString& in_cDescription, Core::Id in_cCategory,
                      const Utils::FileName& in_cFile, int in_nLine)
{
    addTask(Task(in_nType, in_cDescription, in_cFile, in_nLine, in_cCategory));
}

void TaskHub::clearTasks(Core::Id in_cCategory)
{
    QTC_ASSERT(g_pInstance, return);
    QVector<Task>& cTasks = g_pInstance->m_cTasks;
    cTasks.erase(std::remove_if(cTasks.begin(), cTasks.end(),
                                [&](const Task& in_cTask) { return !in_cCategory.isValid() || in_cTask.category == in_cCategory; }),
                 cTasks.end());
    // Sent even when no task matched.
    emit g_pInstance->tasksCleared(in_cCategory);
}

QVector<Task> TaskHub::tasks()
{
    return g_pInstance ? g_pInstance->m_cTasks : QVector<Task>();
}

} // namespace ProjectExplorer
