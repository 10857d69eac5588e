#pragma once

#include "coreplugin/IOutputPane.h"

#include "projectexplorer/Task.h"

#include <QPointer>

class QTreeWidget;

namespace ProjectExplorer {

// The Issues pane: the task hub's tasks, one line each (icon, description, file and line).
class TaskWindow : public Core::IOutputPane
{
    Q_OBJECT

public:
    TaskWindow();
    ~TaskWindow() override;

    QString displayName() const override;
    QWidget* outputWidget() override;
    // Clears the tasks of every category.
    void clearContents() override;
    int taskCount() const;

private:
    void addItem(const Task& in_cTask);
    void onTasksCleared();

    QPointer<QTreeWidget> m_pView;
};

} // namespace ProjectExplorer
