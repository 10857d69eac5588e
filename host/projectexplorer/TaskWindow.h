#pragma once

#include "coreplugin/IOutputPane.h"

#include "projectexplorer/Task.h"

#include <QPointer>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace ProjectExplorer {

// The Issues pane: the task hub's tasks, one line each (icon, description, file name and line; the full path in
// the file's tool tip). Activating a line (double-click, Enter, or Open in its context menu) opens its file at
// its line.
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
    void openItem(const QTreeWidgetItem* in_pItem);
    void onCurrentItemChanged();

    QPointer<QTreeWidget> m_pView;
    QAction* m_pOpen = nullptr;
};

} // namespace ProjectExplorer
