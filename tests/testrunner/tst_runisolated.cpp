#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

// The wrapper every test program runs in: its temporary folder goes at every end of the run, and folders left
// by runs that were killed go at the next run.
class TestRunIsolated : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void folderRemovedAtEveryEnd_data();
    void folderRemovedAtEveryEnd();
    void leftoversOfEndedRunsRemoved();

private:
    void start(QProcess& io_cProcess, const QString& in_cScript);

    std::unique_ptr<QTemporaryDir> m_pTop;
};

void TestRunIsolated::init()
{
    m_pTop = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pTop->isValid());
}

void TestRunIsolated::start(QProcess& io_cProcess, const QString& in_cScript)
{
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QStringLiteral("TMPDIR"), m_pTop->path());
    io_cProcess.setProcessEnvironment(cEnvironment);
    io_cProcess.start(QStringLiteral(RUN_ISOLATED), {QStringLiteral("bash"), QStringLiteral("-c"), in_cScript});
    QVERIFY(io_cProcess.waitForStarted(TestSupport::scaledTime(10000)));
}

void TestRunIsolated::folderRemovedAtEveryEnd_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("own exit") << 0;
    QTest::newRow("terminated") << int(SIGTERM);
    QTest::newRow("interrupted") << int(SIGINT);
    QTest::newRow("hung up") << int(SIGHUP);
    // What ctest does at a test's timeout: the wrapper and the test are killed at once.
    QTest::newRow("killed at a timeout") << int(SIGKILL);
}

void TestRunIsolated::folderRemovedAtEveryEnd()
{
    QFETCH(int, signal);
    const QString cReport = m_pTop->filePath(QStringLiteral("report"));
    // The report is written by the shell itself (one write of a whole line), so that no child of it runs when
    // the signal comes: a shell that waits for a child when SIGINT comes goes on if the child exits normally.
    const QString cScript = QStringLiteral("echo \"$$ $TMPDIR\" > %1 && %2")
                                .arg(cReport, signal ? QStringLiteral("exec sleep 60") : QStringLiteral("true"));
    QProcess cWrapper;
    start(cWrapper, cScript);
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readBytes(cReport).endsWith('\n'), TestSupport::scaledTime(10000));
    const QStringList cFields = QString::fromUtf8(TestSupport::readBytes(cReport)).trimmed().split(QLatin1Char(' '));
    QCOMPARE(cFields.size(), 2);
    const QString cFolder = QFileInfo(cFields[1]).path();
    QVERIFY2(QFileInfo(cFolder).fileName().startsWith(QStringLiteral("zelk-test.")), qPrintable(cFolder));
    if (signal) {
        QVERIFY(QFileInfo::exists(cFolder));
        ::kill(pid_t(cWrapper.processId()), signal);
        ::kill(pid_t(cFields[0].toLongLong()), signal);
    }
    QTRY_COMPARE_WITH_TIMEOUT(cWrapper.state(), QProcess::NotRunning, TestSupport::scaledTime(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(cFolder), TestSupport::scaledTime(10000));
}

void TestRunIsolated::leftoversOfEndedRunsRemoved()
{
    const QDir cTop(m_pTop->path());
    for (const char* pName : {"zelk-test.ended", "zelk-test.running", "zelk-test.unmarked"})
        QVERIFY(cTop.mkpath(QStringLiteral("%1/home/locked").arg(QLatin1String(pName))));
    QFile::setPermissions(cTop.filePath(QStringLiteral("zelk-test.ended/home")), QFileDevice::ReadOwner);
    for (const char* pName : {"zelk-test.ended", "zelk-test.running"})
        TestSupport::writeBytes(cTop.filePath(QStringLiteral("%1/.held").arg(QLatin1String(pName))), QByteArray());
    // A run still going holds the lock of its folder.
    const int nRunning = ::open(QFile::encodeName(cTop.filePath(QStringLiteral("zelk-test.running"))).constData(),
                                O_RDONLY | O_CLOEXEC);
    QVERIFY(nRunning >= 0);
    QCOMPARE(::flock(nRunning, LOCK_EX), 0);

    QProcess cWrapper;
    start(cWrapper, QStringLiteral("true"));
    QTRY_COMPARE_WITH_TIMEOUT(cWrapper.state(), QProcess::NotRunning, TestSupport::scaledTime(10000));
    QCOMPARE(cWrapper.exitCode(), 0);
    ::close(nRunning);
    QCOMPARE(cTop.entryList({QStringLiteral("zelk-test.*")}, QDir::Dirs),
             QStringList({QStringLiteral("zelk-test.running"), QStringLiteral("zelk-test.unmarked")}));
}

QTEST_GUILESS_MAIN(TestRunIsolated)
#include "tst_runisolated.moc"
