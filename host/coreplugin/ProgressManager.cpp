/*
 * Tracks running futures, each through a FutureProgress widget that addTask() makes and, with a
 * main window, puts in the status bar. A task's finished signal leads to onTaskFinished(), which
 * reports when the last task of a type is done. Finished widgets delete themselves later, so the
 * list holds guarded pointers that may be null.
 */
#include "coreplugin/ProgressManager.h"

#include "coreplugin/FutureProgress.h"
#include "coreplugin/ICore.h"
#include "coreplugin/StatusBarManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QTimer>

namespace Core {

namespace {

ProgressManager* g_pInstance = nullptr;
// How long a finished task stays in sight.
const int g_nShowFinishedMs = 5000;

} // namespace

// The application object is the parent and deletes the manager at its own end.
ProgressManager::ProgressManager() : QObject(QCoreApplication::instance())
{
}

ProgressManager::~ProgressManager()
{
    for (const QPointer<FutureProgress>& pTask : qAsConst(m_cTasks))
        delete pTask.data();
    g_pInstance = nullptr;
}

ProgressManager* ProgressManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new ProgressManager;
    return g_pInstance;
}

// The tasks' row in the status bar, made when a main window is there.
QWidget* ProgressManager::area()
{
    if (!m_pArea && ICore::mainWindow()) {
        m_pArea = new QWidget;
        m_pArea->setObjectName(QStringLiteral("ProgressArea"));
        auto* pLayout = new QHBoxLayout(m_pArea);
        pLayout->setContentsMargins(0, 0, 0, 0);
        StatusBarManager::addStatusBarWidget(m_pArea, StatusBarManager::RightCorner);
    }
    return m_pArea;
}

FutureProgress* ProgressManager::addTask(const QFuture<void>& in_cFuture, const QString& in_cTitle, Id in_cType,
                                         ProgressFlags in_nFlags)
{
    ProgressManager* pManager = instance();
    auto* pTask = new FutureProgress(in_cFuture, in_cTitle, in_cType);
    if (QWidget* pArea = pManager->area()) {
        pArea->layout()->addWidget(pTask);
        pTask->show();
    }
    // Listed before taskStarted is emitted, so a slot that calls tasks() finds it.
    pManager->m_cTasks.append(pTask);
    connect(pTask, &FutureProgress::finished, pManager, [pManager, pTask, in_nFlags] {
        pManager->onTaskFinished(pTask);
        // The task is the timer's context: if it is deleted within the 5000 ms, the call is
        // dropped.
        if (!(in_nFlags & KeepOnFinish))
            QTimer::singleShot(g_nShowFinishedMs, pTask, &QObject::deleteLater);
    });
    emit pManager->taskStarted(in_cType);
    return pTask;
}

QList<FutureProgress*> ProgressManager::tasks()
{
    QList<FutureProgress*> cTasks;
    for (const QPointer<FutureProgress>& pTask : qAsConst(instance()->m_cTasks)) {
        if (pTask)
            cTasks.append(pTask);
    }
    return cTasks;
}

void ProgressManager::cancelTasks(Id in_cType)
{
    // tasks() returns a separate list, so a change to m_cTasks during cancel() does not disturb
    // the loop.
    for (FutureProgress* pTask : tasks()) {
        if (pTask->type() == in_cType)
            pTask->cancel();
    }
}

void ProgressManager::onTaskFinished(FutureProgress* in_pTask)
{
    // Drops the entries of deleted tasks; the loop below dereferences each one left.
    m_cTasks.removeAll(nullptr);
    const Id cType = in_pTask->type();
    for (const QPointer<FutureProgress>& pTask : qAsConst(m_cTasks)) {
        // With two tasks of one type, the first to finish returns here and the second gets to the
        // signal.
        if (pTask != in_pTask && pTask->type() == cType && !pTask->isFinished())
            return;
    }
    emit allTasksFinished(cType);
}

} // namespace Core
