// The demo kit's console tool as the command consoles drive it: statements and their answers, the completion
// set-up and requests, errors on standard error, the special outputs, and the ways it ends.

#include "ShippedKit.h"
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

namespace {

// Each row runs in a new process, so rows that need the completer put these lines before their own
// statement. The last newline lets that statement start on its own line.
const QByteArray s_cSetUp = "import rlcompleter\n"
                            "Norkcompleter = rlcompleter.Completer(locals())\n"
                            "Norkcompleter.complete('.',0)\n";

} // namespace

// Two tables start one console process per row: answers() checks what a session prints and ends it
// with q, endings() checks the exit itself. No state passes between rows, so they can run alone or
// in any order.
class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void endings_data();
    void endings();
};

// The out and err columns are fragments to be found anywhere in the stream. An empty out matches
// any output, while an empty err demands that nothing at all is written to standard error.
void TestConsole::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("expression") << QStringList() << QByteArray("1+1\n") << QByteArray(">>> 2\n>>> ") << QByteArray();
    QTest::newRow("print statement") << QStringList() << QByteArray("print 'a' + 'b'\n") << QByteArray("ab\n")
                                     << QByteArray();
    // The def line and the return line each bring a "... " prompt, the blank line closes the
    // function and brings ">>> ", and f() then prints 4 right behind that prompt.
    QTest::newRow("continued statement")
        << QStringList() << QByteArray("def f():\n  return 4\n\nf()\n") << QByteArray("... ... >>> 4\n")
        << QByteArray();
    QTest::newRow("completer before the set-up")
        << QStringList() << QByteArray("print Norkcompleter.global_matches('x')\n") << QByteArray()
        << QByteArray("NameError: name 'Norkcompleter' is not defined");
    QTest::newRow("global matches from its own names")
        << QStringList() << s_cSetUp + "print Norkcompleter.global_matches('formf')\n"
        << QByteArray("['formfeed()']") << QByteArray();
    // Only one quoted entry is sought, so other names starting with pa may stand in the list. The
    // closing quote keeps os.pathsep from passing for os.path.
    QTest::newRow("attribute matches")
        << QStringList() << s_cSetUp + "import os\nprint Norkcompleter.attr_matches('os.pa')\n"
        << QByteArray("'os.path'") << QByteArray();
    QTest::newRow("form feed") << QStringList() << QByteArray("formfeed()\n") << QByteArray("\fcleared\n")
                               << QByteArray();
    // The length must be given, as the constructor would otherwise stop at the zero byte: 6 for
    // before, 1 for the zero, 5 for after and 1 for the newline make 13.
    QTest::newRow("zero byte") << QStringList() << QByteArray("zerobyte()\n")
                               << QByteArray("before\0after\n", 13) << QByteArray();
    QTest::newRow("arguments") << QStringList{"--target", "a b;c"} << QByteArray("arguments()\n")
                               << QByteArray("argument: --target\nargument: a b;c\n") << QByteArray();
    QTest::newRow("error") << QStringList() << QByteArray("1/0\n") << QByteArray()
                           << QByteArray("ZeroDivisionError");
}

void TestConsole::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QProcess cProcess;
    cProcess.start(QString(TestSupport::shippedKit(DEMO_KIT)) + "/bin/simconsole", arguments);
    QVERIFY(cProcess.waitForStarted());
    // The q has no newline and the input channel stays open, so the console must end on that one
    // character, also after a statement that failed.
    cProcess.write(input + "q");
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(20000)));
    QCOMPARE(cProcess.exitCode(), 0);
    const QByteArray cOut = cProcess.readAllStandardOutput();
    const QByteArray cErr = cProcess.readAllStandardError();
    QVERIFY2(cOut.startsWith("Simulated kit console"), cOut.constData());
    QVERIFY2(cOut.contains(out), cOut.constData());
    if (err.isEmpty())
        QVERIFY2(cErr.isEmpty(), cErr.constData());
    else
        QVERIFY2(cErr.contains(err), cErr.constData());
}

void TestConsole::endings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("closeInput");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("q") << QByteArray("1\nq") << false << 0;
    QTest::newRow("end of input") << QByteArray("1\n") << true << 0;
    QTest::newRow("exit code") << QByteArray("import sys\nsys.exit(3)\n") << false << 3;
}

void TestConsole::endings()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, closeInput);
    QFETCH(int, exitCode);

    QProcess cProcess;
    cProcess.start(QString(TestSupport::shippedKit(DEMO_KIT)) + "/bin/simconsole", QStringList());
    QVERIFY(cProcess.waitForStarted());
    cProcess.write(input);
    // Only the end of input row closes the channel; in the others q or sys.exit has to end the
    // process by itself.
    if (closeInput)
        cProcess.closeWriteChannel();
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(20000)));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(cProcess.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cProcess.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestConsole)
#include "TestSupport.h"
#include "tst_console.moc"
