/*
 * Mirrors the task hub in a tree widget that is built on first request. New tasks are appended as
 * they are announced, and a clear rebuilds the rows from the tasks the hub still holds. Each row
 * carries its full path and line number as item data, which opening a task reads back.
 */
#include "projectexplorer/TaskWindow.h"

#include "projectexplorer/TaskHub.h"

#include "coreplugin/EditorManager.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace ProjectExplorer {

// The hub must exist before the pane is created, or there is nothing to connect to.
TaskWindow::TaskWindow()
{
    connect(TaskHub::instance(), &TaskHub::taskAdded, this, &TaskWindow::addItem);
    connect(TaskHub::instance(), &TaskHub::tasksCleared, this, &TaskWindow::onTasksCleared);
}

TaskWindow::~TaskWindow()
{
    // The QPointer is null if the view was already destroyed, for example by its parent widget,
    // and deleting null does nothing.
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
        m_pView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        m_pView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        connect(m_pView, &QTreeWidget::itemActivated, this, &TaskWindow::openItem);
        // Created before currentItemChanged is connected, because that handler uses m_pOpen.
        m_pOpen = new QAction(tr("Open"), m_pView);
        connect(m_pOpen, &QAction::triggered, this, [this] { openItem(m_pView->currentItem()); });
        m_pView->addAction(m_pOpen);
        m_pView->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(m_pView, &QTreeWidget::currentItemChanged, this, &TaskWindow::onCurrentItemChanged);
        // Fills the new view with tasks that arrived before it existed and sets the initial state
        // of Open.
        onTasksCleared();
    }
    return m_pView;
}

void TaskWindow::clearContents()
{
    // The rows go by way of the hub's tasksCleared signal, not directly.
    TaskHub::clearTasks();
}

int TaskWindow::taskCount() const
{
    return TaskHub::tasks().size();
}

void TaskWindow::addItem(const Task& in_cTask)
{
    // Nothing is lost without a view: the hub keeps the task and outputWidget loads it later.
    if (!m_pView)
        return;
    auto* pItem = new QTreeWidgetItem(m_pView, {in_cTask.description, in_cTask.file.fileName(),
                                                in_cTask.line > 0 ? QString::number(in_cTask.line) : QString()});
    pItem->setToolTip(0, in_cTask.description);
    pItem->setToolTip(1, in_cTask.file.toUserOutput());
    // Column 1 shows just the file name, so the full path is kept as data for openItem.
    pItem->setData(1, Qt::UserRole, in_cTask.file.toString());
    pItem->setData(2, Qt::UserRole, in_cTask.line);
    QIcon cIcon = in_cTask.icon;
    // A task's own icon wins; otherwise errors and warnings get the style's icons, and unknown
    // types none.
    if (cIcon.isNull() && in_cTask.type != Task::Unknown)
        cIcon = QApplication::style()->standardIcon(in_cTask.type == Task::Error ? QStyle::SP_MessageBoxCritical
                                                                                 : QStyle::SP_MessageBoxWarning);
    pItem->setIcon(0, cIcon);
}

void TaskWindow::openItem(const QTreeWidgetItem* in_pItem)
{
    // The item may be null, as Open passes the current item even when there is none.
    const QString cFile = in_pItem ? in_pItem->data(1, Qt::UserRole).toString() : QString();
    if (cFile.isEmpty())
        return;
    const int nLine = in_pItem->data(2, Qt::UserRole).toInt();
    // Lines count from 1; a task with line -1 opens its file without a position.
    if (nLine > 0)
        Core::EditorManager::openEditorAt(cFile, nLine);
    else
        Core::EditorManager::openEditor(cFile);
}

void TaskWindow::onCurrentItemChanged()
{
    const QTreeWidgetItem* pItem = m_pView->currentItem();
    m_pOpen->setEnabled(pItem && !pItem->data(1, Qt::UserRole).toString().isEmpty());
}

// Shows what is left after a clear.
void TaskWindow::onTasksCleared()
{
    if (!m_pView)
        return;
    m_pView->clear();
    for (const Task& cTask : TaskHub::tasks())
        addItem(cTask);
    // Leaves Open disabled when no row is current after the rebuild.
    onCurrentItemChanged();
}

} // namespace ProjectExplorer
