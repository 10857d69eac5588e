/*
 * Gives each task built with details a fresh number, which is its identity: copies compare equal,
 * while two tasks with the same text do not.
 */
#include "projectexplorer/Task.h"

#include "projectexplorer/ProjectExplorerConstants.h"

#include <QCoreApplication>

#include <atomic>

namespace ProjectExplorer {

namespace {

// Counting starts at 1 because 0 marks the null task. The atomic counter lets tasks be created on
// several threads without sharing a number.
unsigned nextTaskId()
{
    static std::atomic<unsigned> s_nNext{1};
    return s_nNext++;
}

} // namespace

Task::Task(TaskType in_nType, const QString& in_cDescription, const Utils::FileName& in_cFile, int in_nLine,
           Core::Id in_cCategory, const QIcon& in_cIcon, unsigned in_nOptions)
    : taskId(nextTaskId()), type(in_nType), options(in_nOptions), description(in_cDescription), file(in_cFile),
      line(in_nLine), movedLine(in_nLine), category(in_cCategory), icon(in_cIcon)
{
}

// The empty file name and line -1 mean the issue points to no place in a file.
Task Task::buildConfigurationMissingTask()
{
    return Task(Error,
                QCoreApplication::translate("ProjectExplorer::Task",
                                            "The project has no build configuration: add one in the Projects mode."),
                Utils::FileName(), -1, Constants::TASK_CATEGORY_COMPILE);
}

Task Task::compilerMissingTask()
{
    return Task(Error,
                QCoreApplication::translate("ProjectExplorer::Task",
                                            "The kit has no compiler: choose a kit with a tool chain."),
                Utils::FileName(), -1, Constants::TASK_CATEGORY_COMPILE);
}

bool Task::isNull() const
{
    return taskId == 0;
}

// Compares nothing but ids, so default-constructed tasks, all with id 0, equal each other.
bool operator==(const Task& in_cA, const Task& in_cB)
{
    return in_cA.taskId == in_cB.taskId;
}

} // namespace ProjectExplorer
