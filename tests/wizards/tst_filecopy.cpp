#include "vrn/wizards/FileCopy.h"

#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "coreplugin/FutureProgress.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ProgressManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QCloseEvent>
#include <QDirIterator>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Morvanth::Vrn::FileCopy;

namespace {

void writeFiles(const QString& in_cFolder, const QStringList& in_cNames)
{
    for (const QString& cName : in_cNames) {
        QDir().mkpath(QFileInfo(in_cFolder + '/' + cName).path());
        TestSupport::writeBytes(in_cFolder + '/' + cName, cName.toUtf8());
    }
}

// The files below the folder, hidden ones included, relative and sorted.
QStringList filesBelow(const QString& in_cFolder)
{
    QStringList cFiles;
    QDirIterator itFile(in_cFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (itFile.hasNext())
        cFiles << itFile.next().mid(in_cFolder.size() + 1);
    cFiles.sort();
    return cFiles;
}

} // namespace

// The background copy of a template folder: what it copies, its task, cancelling it and closing the IDE while
// it runs.
class FileCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void copy_data();
    void copy();
    void cancel_data();
    void cancel();
    void closeWhileCopying();
    void missingSource();

private:
    // Starts the prepared copy and waits until it has deleted itself.
    void runToEnd(FileCopy* in_pCopy);
};

void FileCopyTest::runToEnd(FileCopy* in_pCopy)
{
    const QPointer<FileCopy> pGuard(in_pCopy);
    in_pCopy->start(QThread::LowPriority);
    QTRY_VERIFY_WITH_TIMEOUT(!pGuard, TestSupport::scaledTime(20000));
}

void FileCopyTest::copy_data()
{
    QTest::addColumn<QString>("source"); // below the template folder
    QTest::addColumn<QString>("target"); // below the output folder
    QTest::addColumn<QStringList>("excluded"); // TEMPLATE/..., OUTPUT/...
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("status");

    const QStringList cNone;
    QTest::newRow("folder") << "lib" << "copy" << cNone
                            << QStringList({"copy/a.c", "copy/kept.h", "copy/skip/s.c", "copy/sub/b.c"}) << "Copy Complete";
    QTest::newRow("skipped sources and targets, any case")
        << "lib" << "copy" << QStringList({"TEMPLATE/LIB/SKIP", "OUTPUT/copy/A.C"})
        << QStringList({"copy/kept.h", "copy/sub/b.c"}) << "Copy Complete";
    QTest::newRow("names that only begin others")
        << "lib" << "copy" << QStringList({"TEMPLATE/lib/ski", "OUTPUT/copy/a"})
        << QStringList({"copy/a.c", "copy/kept.h", "copy/skip/s.c", "copy/sub/b.c"}) << "Copy Complete";
    QTest::newRow("one file") << "lib/sub/b.c" << "one/b.c" << cNone << QStringList({"copy/kept.h", "one/b.c"})
                              << "Copy Complete";
    QTest::newRow("unreadable file") << "lib" << "copy" << QStringList({"TEMPLATE/lib/skip"})
                                     << QStringList({"copy/a.c", "copy/kept.h", "copy/sub/b.c"})
                                     << "Copy incomplete: 1 files not copied";
    // A file where the copy needs a folder.
    QTest::newRow("target folder blocked") << "lib" << "copy" << QStringList({"TEMPLATE/lib/skip"})
                                           << QStringList({"copy/a.c", "copy/kept.h", "copy/sub"})
                                           << "Copy incomplete: 1 files not copied";
}

// Without a wait: the files not excluded are copied, existing ones kept; a file that could not be copied makes
// the task incomplete, with a warning.
void FileCopyTest::copy()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, excluded);
    QFETCH(QStringList, expected);
    QFETCH(QString, status);
    QTemporaryDir cDir;
    const QString cTemplate = cDir.filePath("template");
    const QString cOutput = cDir.filePath("output");
    writeFiles(cTemplate, {"lib/a.c", "lib/sub/b.c", "lib/skip/s.c", "lib/.hidden", "lib/kept.h"});
    writeFiles(cOutput, {"copy/kept.h"});
    TestSupport::writeBytes(cOutput + "/copy/kept.h", "mine");
    const bool bIncomplete = status.startsWith("Copy incomplete");
    if (QByteArray(QTest::currentDataTag()) == "unreadable file") {
        if (::geteuid() == 0)
            QSKIP("every file is readable for root");
        TestSupport::writeBytes(cTemplate + "/lib/unreadable.c", "x");
        QVERIFY(QFile::setPermissions(cTemplate + "/lib/unreadable.c", QFileDevice::Permissions()));
    }
    if (QByteArray(QTest::currentDataTag()) == "target folder blocked")
        TestSupport::writeBytes(cOutput + "/copy/sub", "a file");
    for (QString& cPrefix : excluded)
        cPrefix.replace("TEMPLATE", cTemplate).replace("OUTPUT", cOutput);
    const int nMessages = Core::MessageManager::messages().size();
    auto* pCopy = new FileCopy(0);
    QVERIFY(pCopy->start("Copying lib files", cTemplate + '/' + source, cOutput + '/' + target, false, excluded));
    Core::FutureProgress* pTask = Core::ProgressManager::tasks().last();
    runToEnd(pCopy);
    QTRY_VERIFY(pTask->isFinished());
    QCOMPARE(pTask->title(), QString("Copying lib files"));
    QCOMPARE(pTask->statusText(), status);
    QCOMPARE(pTask->value(), pTask->maximum());
    QVERIFY(!pTask->isCanceled());
    QCOMPARE(filesBelow(cOutput), expected);
    QCOMPARE(TestSupport::readBytes(cOutput + "/copy/kept.h"), QByteArray("mine"));
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    QCOMPARE(cMessages.size(), bIncomplete ? 1 : 0);
    if (bIncomplete)
        QVERIFY2(cMessages[0].contains("incomplete: 1 files not copied"), qPrintable(cMessages[0]));
}

void FileCopyTest::cancel_data()
{
    QTest::addColumn<int>("waitMs");

    QTest::newRow("during the wait") << 60000;
    QTest::newRow("while copying") << 0;
}

// A cancel in the progress area stops the copy at its next callback: what was copied stays, the task ends
// cancelled and never complete.
void FileCopyTest::cancel()
{
    QFETCH(int, waitMs);
    QTemporaryDir cDir;
    const QString cSource = cDir.filePath("many");
    QStringList cNames;
    for (int i = 0; i < 4000; ++i)
        cNames << QString("f%1/%2.txt").arg(i / 100).arg(i);
    writeFiles(cSource, cNames);
    auto* pCopy = new FileCopy(unsigned(waitMs));
    QVERIFY(pCopy->start("Copying many files", cSource, cDir.filePath("out"), false, {}));
    Core::FutureProgress* pTask = Core::ProgressManager::tasks().last();
    QFutureWatcher<void> cWatcher;
    // The watcher reports the present value (0) first; the user cancels once files were copied.
    if (waitMs == 0)
        connect(&cWatcher, &QFutureWatcherBase::progressValueChanged, pTask, [pTask](int in_nValue) {
            if (in_nValue > 0)
                pTask->cancel();
        });
    cWatcher.setFuture(pCopy->future());
    const QPointer<FileCopy> pGuard(pCopy);
    pCopy->start();
    if (waitMs)
        QTRY_COMPARE(FileCopy::runningCopies(), 1);
    if (waitMs)
        pTask->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!pGuard, TestSupport::scaledTime(20000));
    QVERIFY(pTask->isFinished());
    QVERIFY(pTask->isCanceled());
    QCOMPARE(pTask->statusText(), QString("Canceled"));
    const int nCopied = filesBelow(cDir.filePath("out")).size();
    QVERIFY2(waitMs ? nCopied == 0 : nCopied >= 10 && nCopied < cNames.size(), qPrintable(QString::number(nCopied)));
}

// Closing the IDE while a copy runs asks first: No keeps it open, and a second close while the question shows is
// refused; Yes stops the copies and joins them before the IDE closes. Without copies it closes at once.
void FileCopyTest::closeWhileCopying()
{
    QTemporaryDir cDir;
    writeFiles(cDir.filePath("src"), {"a.c"});
    Core::Internal::MainWindow cWindow;
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    auto* pCopy = new FileCopy(60000);
    QVERIFY(pCopy->start("Copying src files", cDir.filePath("src"), cDir.filePath("out"), false, {}));
    const QPointer<FileCopy> pGuard(pCopy);
    pCopy->start();
    QTRY_COMPARE(FileCopy::runningCopies(), 1);

    TestSupport::DialogAnswerer cDialogs;
    bool bSecond = true;
    cDialogs
        .run([&bSecond, &cWindow](QWidget* in_pBox) {
            // QWidget::close does not send a second close event while the first is handled: the window system's
            // request comes as an event.
            QCloseEvent cSecond;
            QApplication::sendEvent(&cWindow, &cSecond);
            bSecond = cSecond.isAccepted();
            static_cast<QMessageBox*>(in_pBox)->button(QMessageBox::No)->click();
        })
        .withText("Are you sure you wish to close the IDE?");
    QVERIFY(!cWindow.close());
    QVERIFY(!bSecond);
    QVERIFY(cWindow.isVisible());
    QCOMPARE(FileCopy::runningCopies(), 1);

    cDialogs.button(QMessageBox::Yes).withText("Interrupting this operation may result in an unusable project.");
    QVERIFY(cWindow.close());
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 2);
    QCOMPARE(cDialogs.seen()[1].title, QString("Copying Files"));
    QCOMPARE(FileCopy::runningCopies(), 0);
    QVERIFY(pGuard && pGuard->isFinished());
    QTRY_VERIFY(!pGuard);
    QVERIFY(!QFileInfo::exists(cDir.filePath("out/a.c")));

    cWindow.show();
    QVERIFY(cWindow.close());
}

// Nothing at the source: no task, and nothing to run.
void FileCopyTest::missingSource()
{
    QTemporaryDir cDir;
    const int nTasks = Core::ProgressManager::tasks().size();
    FileCopy cCopy(0);
    QVERIFY(!cCopy.start("Copying x files", cDir.filePath("none"), cDir.filePath("out"), false, {}));
    QCOMPARE(Core::ProgressManager::tasks().size(), nTasks);
}

QTEST_MAIN(FileCopyTest)
#include "tst_filecopy.moc"
