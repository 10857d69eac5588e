#pragma once

#include "coreplugin/Id.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Core {

class FutureProgress;

// The running tasks of the IDE: one FutureProgress per future, shown in the main window's status bar (at
// the right), where the user can cancel it. Used on the GUI thread; the futures may be reported from any.
class ProgressManager : public QObject
{
    Q_OBJECT

public:
    enum ProgressFlag { KeepOnFinish = 0x01, ShowInApplicationIcon = 0x02 };
    Q_DECLARE_FLAGS(ProgressFlags, ProgressFlag)

    static ProgressManager* instance();
    // The task's widget, owned by the manager; it goes a few seconds after the future finished (at once when
    // the manager ends) unless KeepOnFinish is given.
    static FutureProgress* addTask(const QFuture<void>& in_cFuture, const QString& in_cTitle, Id in_cType,
                                   ProgressFlags in_nFlags = {});
    // The tasks shown, oldest first.
    static QList<FutureProgress*> tasks();
    static void cancelTasks(Id in_cType);

signals:
    void taskStarted(Core::Id in_cType);
    void allTasksFinished(Core::Id in_cType);

private:
    ProgressManager();
    ~ProgressManager() override;
    QWidget* area();
    void onTaskFinished(FutureProgress* in_pTask);

    QList<QPointer<FutureProgress>> m_cTasks;
    QPointer<QWidget> m_pArea;
};

} // namespace Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Core::ProgressManager::ProgressFlags)
