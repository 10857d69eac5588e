#include "projectexplorer/TaskWindow.h"

#include "projectexplorer/TaskHub.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace ProjectExplorer {

TaskWindow::TaskWindow()
{
    connect(TaskHub::instance(), &TaskHub::taskAdded, this, &TaskWindow::addItem);
    connect(TaskHub::instance(), &TaskHub::tasksCleared, this, &TaskWindow::onTasksCleared);
}

TaskWindow::~TaskWindow()
{
    delete m_pView;
}

QString TaskWindow::displayName() const
{
    return tr("Issues");
}

QWidget* TaskWindow::outputWidget()
{
    if (!m_pView) {
        m_pView = new QTreeWidget;
        m_pView->setObjectName(QStringLiteral("IssuesView"));
        m_pView->setRootIsDecorated(false);
        m_pView->setHeaderLabels({tr("Description"), tr("File"), tr("Line")});
        m_pView->header()->setStretchLastSection(false);
        m_pView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        onTasksCleared();
    }
    return m_pView;
}

void TaskWindow::clearContents()
{
    TaskHub::clearTasks();
}

int TaskWindow::taskCount() const
{
    return TaskHub::tasks().size();
}

void TaskWindow::addItem(const Task& in_cTask)
{
    if (!m_pView)
        return;
    auto* pItem = new QTreeWidgetItem(m_pView, {in_cTask.description, in_cTask.file.toUserOutput(),
                                                in_cTask.line > 0 ? QString::number(in_cTask.line) : QString()});
    QIcon cIcon = in_cTask.icon;
    if (cIcon.isNull() && in_cTask.type != Task::Unknown)
        cIcon = QApplication::style()->standardIcon(in_cTask.type == Task::Error ? QStyle::SP_MessageBoxCritical
                                                                                 : QStyle::SP_MessageBoxWarning);
    pItem->setIcon(0, cIcon);
}

// Shows what is left after a clear.
void TaskWindow::onTasksCleared()
{
    if (!m_pView)
        return;
    m_pView->clear();
    for (const Task& cTask : TaskHub::tasks())
        addItem(cTask);
}

} // namespace ProjectExplorer
