/*
 * Drives status bar tasks from hand-made QFutureInterface objects, so the test itself decides when
 * work starts, reports progress and ends. The future given to ProgressManager::addTask yields a
 * FutureProgress widget, which follows it through the event loop; checks that depend on this
 * therefore wait with the QTRY macros. Spies on allTasksFinished are set up before the tasks are
 * added and show when a type of task counts as finished.
 */
#include "HostTestMain.h"

#include "coreplugin/FutureProgress.h"
#include "coreplugin/ICore.h"
#include "coreplugin/ProgressManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QFutureInterface>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>

using namespace Core;

// The running tasks in the status bar: what they show while running and after, and cancelling them there.
class TestProgressManager : public QObject
{
    Q_OBJECT

private slots:
    void taskFollowsItsFuture_data();
    void taskFollowsItsFuture();
    void cancelTasksOfAType();
};

// The body reports 4 and later 10 out of 10, so a finished task ends at 10 while a cancelled one
// stays at 4.
void TestProgressManager::taskFollowsItsFuture_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("value");

    QTest::newRow("finished") << false << "done" << 10;
    // The cancel button: the future learns it, and later progress does not hide it.
    QTest::newRow("cancelled in the status bar") << true << "Canceled" << 4;
}

void TestProgressManager::taskFollowsItsFuture()
{
    QFETCH(bool, cancel);
    QFETCH(QString, status);
    QFETCH(int, value);
    Internal::MainWindow cWindow;
    QFutureInterface<void> cFuture;
    cFuture.reportStarted();
    cFuture.setProgressRange(0, 10);
    QSignalSpy cAllFinished(ProgressManager::instance(), &ProgressManager::allTasksFinished);
    FutureProgress* pTask = ProgressManager::addTask(cFuture.future(), "Copying", "Test.Task");
    QVERIFY(cWindow.statusBar()->isAncestorOf(pTask));
    QVERIFY(ProgressManager::tasks().contains(pTask));
    QCOMPARE(pTask->title(), QString("Copying"));
    cFuture.setProgressValueAndText(4, "four");
    QTRY_COMPARE(pTask->statusText(), QString("four"));
    QCOMPARE(pTask->value(), 4);
    QCOMPARE(pTask->maximum(), 10);
    if (cancel) {
        // The button is found by its object name. The click has to reach the future at once, as
        // the next check does not wait.
        pTask->findChild<QToolButton*>("cancelButton")->click();
        QVERIFY(cFuture.isCanceled());
    }
    // Sent in the cancelled row too, as work that has not yet noticed the cancel would do.
    cFuture.setProgressValueAndText(10, "done");
    cFuture.reportFinished();
    QTRY_VERIFY(pTask->isFinished());
    QCOMPARE(pTask->isCanceled(), cancel);
    QCOMPARE(pTask->statusText(), status);
    QCOMPARE(pTask->value(), value);
    QCOMPARE(cAllFinished.size(), 1);
    QCOMPARE(cAllFinished[0][0].value<Id>(), Id("Test.Task"));
    delete pTask;
    QVERIFY(!ProgressManager::tasks().contains(pTask));
}

// Only the tasks of the type are cancelled; the type counts as finished when its last task is.
void TestProgressManager::cancelTasksOfAType()
{
    QFutureInterface<void> cCopy;
    QFutureInterface<void> cCopy2;
    QFutureInterface<void> cOther;
    for (QFutureInterface<void>* pFuture : {&cCopy, &cCopy2, &cOther})
        pFuture->reportStarted();
    QSignalSpy cAllFinished(ProgressManager::instance(), &ProgressManager::allTasksFinished);
    // Declared after the futures, so the widgets are destroyed before the futures they watch.
    std::unique_ptr<FutureProgress> pCopy(ProgressManager::addTask(cCopy.future(), "a", "Test.Copy"));
    std::unique_ptr<FutureProgress> pCopy2(ProgressManager::addTask(cCopy2.future(), "b", "Test.Copy"));
    std::unique_ptr<FutureProgress> pOther(ProgressManager::addTask(cOther.future(), "c", "Test.Other"));
    ProgressManager::cancelTasks("Test.Copy");
    QVERIFY(cCopy.isCanceled() && cCopy2.isCanceled());
    QVERIFY(!cOther.isCanceled());
    cCopy.reportFinished();
    // Waiting for the widget first gives the zero count below its meaning: the end of cCopy has
    // been delivered by then.
    QTRY_VERIFY(pCopy->isFinished());
    QCOMPARE(cAllFinished.size(), 0);
    cCopy2.reportFinished();
    QTRY_COMPARE(cAllFinished.size(), 1);
    QCOMPARE(pCopy2->statusText(), QString("Canceled"));
    QVERIFY(!pOther->isFinished());
    cOther.reportFinished();
}

HOST_GUI_TEST_MAIN(TestProgressManager)
#include "tst_progressmanager.moc"
