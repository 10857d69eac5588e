/*
 * Runs the IDE program as a child process and judges it by its exit code, its messages on standard
 * error and the files it leaves in a temporary configuration folder. Most tests go through
 * runIde(), which builds the child's environment, waits for the end and returns a Run. They pass
 * --quit-after-start so that the program ends by itself. The test plug-ins are chosen by folder
 * and partly steered by environment variables, and they report back through lines on standard
 * error. Two tests start the process themselves because they need another platform or another
 * program file.
 */
#include "TestSupport.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The values set here stand for a run that did not start, took too long or crashed: exit code -1
// matches neither 0 nor 1, so the callers' comparison fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the IDE offscreen; the environment variable of the configuration folder is set when given.
Run runIde(const QStringList& in_cArguments, const QString& in_cConfigEnvironment = QString(),
           const QProcessEnvironment& in_cMore = QProcessEnvironment(), const QStringList& in_cLess = QStringList())
{
    QProcess cProcess;
    // The order matters: the tester's environment comes first, then the additions, then the
    // removals, and the two fixed variables last, so that an addition cannot change the platform
    // or the configuration folder.
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(in_cMore);
    for (const QString& cName : in_cLess)
        cEnvironment.remove(cName);
    cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A value from the tester's own environment must not reach the child, so the variable is
    // removed first and set again only when a folder is given.
    cEnvironment.remove(QStringLiteral("ZELK_IDE_CONFIG_DIR"));
    if (!in_cConfigEnvironment.isEmpty())
        cEnvironment.insert(QStringLiteral("ZELK_IDE_CONFIG_DIR"), in_cConfigEnvironment);
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.start(QStringLiteral(IDE_PROGRAM), in_cArguments);
    Run cRun;
    // When the time runs out, the QProcess is destroyed on return, which kills the child.
    if (!cProcess.waitForFinished(TestSupport::scaledTime(60000)) || cProcess.exitStatus() != QProcess::NormalExit)
        return cRun;
    cRun.exitCode = cProcess.exitCode();
    // QProcess buffers both channels while it waits, so reading them after the end yields the
    // complete output.
    cRun.out = QString::fromLocal8Bit(cProcess.readAllStandardOutput());
    cRun.err = QString::fromLocal8Bit(cProcess.readAllStandardError());
    return cRun;
}

} // namespace

// The program `ide` as tests and users start it.
class TestIde : public QObject
{
    Q_OBJECT

private slots:
    void quitAfterStartLoadsPlugins_data();
    void quitAfterStartLoadsPlugins();
    void pluginMessagesInLoadOrder_data();
    void pluginMessagesInLoadOrder();
    void startsWithoutPlugins();
    void startedOnceIdleAtTheOutermostLoop();
    void quitAfterStartWithADialogOpen_data();
    void quitAfterStartWithADialogOpen();
    void helpWithoutDisplay();
    void refusesUnknownArguments();
    void lastSessionRestoredAtStart();
    void unchangedSettingsNotRewritten();
    void allocatorSettingsForTheIdeOnly_data();
    void allocatorSettingsForTheIdeOnly();
    void launcherWithoutItsProgram();
};

void TestIde::quitAfterStartLoadsPlugins_data()
{
    QTest::addColumn<bool>("byOption");
    QTest::newRow("--settings-path") << true;
    QTest::newRow("ZELK_IDE_CONFIG_DIR") << false;
}

// The good test plug-in registers a help file, which must land in the chosen configuration folder.
void TestIde::quitAfterStartLoadsPlugins()
{
    QFETCH(bool, byOption);
    QTemporaryDir cConfig;
    // Without --quit-after-start the IDE would keep running until runIde() gives up.
    QStringList cArguments{"--plugin-path", HOST_TEST_PLUGIN_DIR, "--quit-after-start"};
    if (byOption)
        cArguments << "--settings-path" << cConfig.path();
    // Exactly one of the two ways names the folder in each row, so finding the settings there
    // proves that this way works on its own.
    const Run cRun = runIde(cArguments, byOption ? QString() : cConfig.path());
    QCOMPARE(cRun.exitCode, 0);
    QVERIFY2(cRun.err.contains("ide: loaded plug-in HostTestGood 1.2.0 (" HOST_TEST_PLUGIN_DIR "/libHostTestGood.so)"),
             qPrintable(cRun.err));
    QVERIFY(cRun.err.contains("ide: loaded plug-in HostTestDependent 1.0.0"));
    // A plug-in whose dependency is absent is reported, but the others load and the exit code
    // stays 0.
    QVERIFY(cRun.err.contains("ide: plug-in HostTestMissing failed: Plug-in HostTestMissing needs HostTestAbsent 1.0.0, "
                              "which is not installed."));
    QVERIFY(cRun.err.contains(QRegularExpression("ide: started in \\d+ ms")));
    // Read after the process has ended, when the IDE has written its settings. The single entry
    // has to be the help file registered by the plug-in.
    const QSettings cSettings(cConfig.filePath("ide.ini"), QSettings::IniFormat);
    const QStringList cHelp = cSettings.value("Help/RegisteredDocumentation").toStringList();
    QCOMPARE(cHelp.size(), 1);
    QVERIFY(cHelp[0].endsWith("/hosttest.qch"));
}

void TestIde::pluginMessagesInLoadOrder_data()
{
    // Ends at the opening bracket because lines are compared by their beginning only; the
    // library's path that follows may differ.
    const QString cHost = QStringLiteral("ide: loaded plug-in %1 4.9.2 (");
    // These three are expected in every row, before the plug-ins from the given folders.
    const QStringList cModules{cHost.arg("CppTools"), cHost.arg("ProjectExplorer"), cHost.arg("TextEditor")};
    const QString cFolder = QStringLiteral(HOST_TEST_PLUGIN_DIR);
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("good library") << QStringList{HOST_TEST_PROJECTS_PLUGIN_DIR}
                                  << cModules + QStringList{"ide: loaded plug-in HostTestProjects 1.0.0 ("
                                                            HOST_TEST_PROJECTS_PLUGIN_DIR "/libHostTestProjects.so)"};
    // A folder that does not exist is reported ahead of the loaded plug-ins, and the next folder
    // is still used.
    QTest::newRow("missing folder") << QStringList{"/nonexistent/plug-ins", HOST_TEST_PROJECTS_PLUGIN_DIR}
                                    << QStringList{"ide: plug-in folder /nonexistent/plug-ins does not exist"} + cModules
                                           + QStringList{"ide: loaded plug-in HostTestProjects 1.0.0 ("};
    // Both failures have to be named with their reason while HostTestGood still loads. The text in
    // brackets comes from the dynamic loader, which misses a library that HostTestUnmappable
    // needs.
    QTest::newRow("library that fails to load, library without the plug-in interface")
        << QStringList{cFolder}
        << cModules
               + QStringList{"ide: loaded plug-in HostTestGood 1.2.0 (",
                             "ide: plug-in HostTestNotAPlugin failed: " + cFolder + "/libHostTestNotAPlugin.so is not a Qt plug-in.",
                             "ide: plug-in HostTestUnmappable failed: Plug-in HostTestUnmappable could not be loaded: "
                             "Cannot load library " + cFolder + "/libHostTestUnmappable.so: (libHostTestGone.so: cannot "
                             "open shared object file: No such file or directory)"};
}

// The lines about plug-in folders and plug-ins, in the order given (others may come between).
void TestIde::pluginMessagesInLoadOrder()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, lines);
    QTemporaryDir cConfig;
    QStringList cArguments{"--quit-after-start", "--settings-path", cConfig.path()};
    // The option is repeated for each folder, and the order of the folders is kept.
    for (const QString& cFolder : folders)
        cArguments << "--plugin-path" << cFolder;
    const Run cRun = runIde(cArguments);
    QCOMPARE(cRun.exitCode, 0);
    const QStringList cOutput = cRun.err.split(QLatin1Char('\n'));
    // Index of the first output line not used yet. It never moves back, which is what turns the
    // search into a check of the order.
    int nAt = 0;
    for (const QString& cLine : lines) {
        // Skips lines that do not match. With A and B expected, the output A, x, B matches at 0
        // and 2. The output B, A matches A at 1 and then finds no line left for B.
        while (nAt < cOutput.size() && !cOutput[nAt].startsWith(cLine))
            ++nAt;
        QVERIFY2(nAt < cOutput.size(), qPrintable(cLine + QStringLiteral("\n--- not in order in:\n") + cRun.err));
        // Steps past the match, so that one output line cannot serve two expected ones.
        ++nAt;
    }
}

void TestIde::startsWithoutPlugins()
{
    QTemporaryDir cConfig;
    // The folder is given all the same, so the missing plug-in messages are due to --no-plugins
    // and not to an empty search path.
    const Run cRun = runIde({"--no-plugins", "--plugin-path", HOST_TEST_PLUGIN_DIR, "--quit-after-start",
                             "--settings-path", cConfig.path()});
    QCOMPARE(cRun.exitCode, 0);
    QVERIFY(cRun.err.contains("ide: started without plug-ins"));
    // The names of the test plug-ins share this beginning, so its absence covers loaded and failed
    // ones alike.
    QVERIFY(!cRun.err.contains("HostTest"));
}

// A handler that processes events and then works keeps the IDE from being idle: the start-up time counts it.
void TestIde::startedOnceIdleAtTheOutermostLoop()
{
    QTemporaryDir cConfig;
    QProcessEnvironment cBusy;
    // Asks the test plug-in for 400 ms of work during the start.
    cBusy.insert(QStringLiteral("HOST_TEST_BUSY_MS"), QStringLiteral("400"));
    const Run cRun = runIde({"--plugin-path", HOST_TEST_PLUGIN_DIR, "--quit-after-start", "--settings-path", cConfig.path()},
                            QString(), cBusy);
    QCOMPARE(cRun.exitCode, 0);
    // Gives -1 when the line is missing, which the check below turns into a failure that shows the
    // output.
    const int nBusy = cRun.err.indexOf(QLatin1String("host test: busy done"));
    const QRegularExpressionMatch cStarted = QRegularExpression(QStringLiteral("ide: started in (\\d+) ms")).match(cRun.err);
    QVERIFY2(nBusy >= 0 && cStarted.hasMatch(), qPrintable(cRun.err));
    // Compares positions in the output: the start may be announced only after the busy handler has
    // finished.
    QVERIFY2(cStarted.capturedStart() > nBusy, qPrintable(cRun.err));
    // The announced time has to include the work. A start counted from before the handler ran
    // would come out below 400.
    QVERIFY2(cStarted.captured(1).toInt() >= 400, qPrintable(cRun.err));
}

void TestIde::quitAfterStartWithADialogOpen_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("asked while plug-ins load") << "now";
    QTest::newRow("asked from a handler after the window is up") << "later";
}

// A start-up dialog waits for the user: the start is over; the dialog is closed as Escape would, and the IDE quits.
void TestIde::quitAfterStartWithADialogOpen()
{
    QFETCH(QString, when);
    QTemporaryDir cConfig;
    QProcessEnvironment cDialog;
    cDialog.insert(QStringLiteral("HOST_TEST_START_DIALOG"), when);
    const Run cRun = runIde({"--plugin-path", HOST_TEST_PLUGIN_DIR, "--quit-after-start", "--settings-path", cConfig.path()},
                            QString(), cDialog);
    QCOMPARE(cRun.exitCode, 0);
    QVERIFY2(cRun.err.contains(QRegularExpression("ide: started in \\d+ ms")), qPrintable(cRun.err));
    // The two lines have to follow each other directly: the IDE closes the dialog, and then the
    // code that had opened it goes on. Were it left open, the run would end at the time limit with
    // exit code -1.
    QVERIFY2(cRun.err.contains("ide: dialog \"Host Test\" closed unanswered\nhost test: dialog answered\n"),
             qPrintable(cRun.err));
}

void TestIde::helpWithoutDisplay()
{
    // runIde() forces the offscreen platform, which would hide what is tested here. With xcb and
    // no display a graphical start cannot succeed, so --help has to be answered before one is
    // attempted.
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    cEnvironment.remove(QStringLiteral("DISPLAY"));
    cEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.start(QStringLiteral(IDE_PROGRAM), {"--help"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(30000)));
    QCOMPARE(cProcess.exitCode(), 0);
    const QString cOut = QString::fromLocal8Bit(cProcess.readAllStandardOutput());
    for (const char* pOption : {"--plugin-path", "--settings-path", "--no-plugins", "--quit-after-start"})
        QVERIFY2(cOut.contains(QLatin1String(pOption)), pOption);
}

void TestIde::refusesUnknownArguments()
{
    QTemporaryDir cConfig;
    // Exactly 1 is expected, which tells a refusal from a crash or a timeout, where runIde() gives
    // -1. The first call has a stray argument, the second an unknown option.
    QCOMPARE(runIde({"--no-plugins", "--settings-path", cConfig.path(), "stray"}).exitCode, 1);
    QCOMPARE(runIde({"--no-such-option", "--settings-path", cConfig.path()}).exitCode, 1);
}

// A project opened in one run of the IDE is open again in the next, with its file's tree read again.
void TestIde::lastSessionRestoredAtStart()
{
    QTemporaryDir cConfig;
    QTemporaryDir cProjects;
    const QString cProject = cProjects.filePath(QStringLiteral("demo.tproj"));
    QFile cFile(cProject);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write("main.c\n");
    // Closed so that the contents are on disk before the child process reads the project.
    cFile.close();
    const QStringList cArguments{"--quit-after-start", "--settings-path", cConfig.path(), "--plugin-path",
                                 HOST_TEST_PROJECTS_PLUGIN_DIR};
    // runIde() copies this process's environment, so the variable reaches the child. It is unset
    // right after the first run, so in the second run only the saved session can open the project.
    qputenv("ZELK_TEST_OPEN_PROJECT", QFile::encodeName(cProject));
    const Run cFirst = runIde(cArguments);
    qunsetenv("ZELK_TEST_OPEN_PROJECT");
    QCOMPARE(cFirst.exitCode, 0);
    QVERIFY2(cFirst.err.contains("test-projects: open " + cProject), qPrintable(cFirst.err));
    // The session file has to be left behind by the first run, since the second one starts from
    // it.
    QVERIFY(QFile::exists(cConfig.filePath(QStringLiteral("default.qws"))));

    // Same arguments and same configuration folder, which is the only link between the two runs.
    const Run cSecond = runIde(cArguments);
    QCOMPARE(cSecond.exitCode, 0);
    QVERIFY2(cSecond.err.contains("test-projects: open " + cProject), qPrintable(cSecond.err));
    QVERIFY(cSecond.err.contains("test-projects: startup demo"));
    QVERIFY(cSecond.err.contains("ide: loaded plug-in ProjectExplorer 4.9.2"));
}

// A start and quit that change nothing leave the settings file as it was.
void TestIde::unchangedSettingsNotRewritten()
{
    QTemporaryDir cConfig;
    const QStringList cArguments{"--no-plugins", "--quit-after-start", "--settings-path", cConfig.path()};
    // The first run creates the settings file; only the second one is expected to leave it
    // untouched.
    QCOMPARE(runIde(cArguments).exitCode, 0);
    const QString cIni = cConfig.filePath(QStringLiteral("ide.ini"));
    // Makes sure that the file holds real settings, as otherwise an unchanged time would prove
    // little.
    QVERIFY(QSettings(cIni, QSettings::IniFormat).contains("ProjectExplorer/StartupSession"));
    // A time far in the past, so that any rewrite shows. It has whole seconds and is compared in
    // UTC, so neither rounding nor the time zone can disturb the comparison.
    const QDateTime cOld(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        // The inner block closes the file before the IDE is started again.
        QFile cFile(cIni);
        QVERIFY(cFile.open(QIODevice::ReadWrite));
        QVERIFY(cFile.setFileTime(cOld, QFileDevice::FileModificationTime));
    }
    QCOMPARE(runIde(cArguments).exitCode, 0);
    QCOMPARE(QFileInfo(cIni).lastModified().toUTC(), cOld);
}

// The windows belong to the child process, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestIde)
void TestIde::allocatorSettingsForTheIdeOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("now");
    // GLIBC_TUNABLES holds name=value pairs separated by colons.
    const QString cOurs = QStringLiteral("glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608");
    QTest::newRow("none of the user's") << QString() << cOurs << "(unset)";
    // At the start the user's value comes after the IDE's own two. Later only the user's is left,
    // exactly as it was given.
    QTest::newRow("the user's after ours")
        << "glibc.malloc.top_pad=0" << cOurs + ":glibc.malloc.top_pad=0" << "glibc.malloc.top_pad=0";
}

// `ide` starts its window program with the allocator's settings, which the processes the IDE starts don't inherit.
void TestIde::allocatorSettingsForTheIdeOnly()
{
    QFETCH(QString, user);
    QFETCH(QString, atStart);
    QFETCH(QString, now);
    QTemporaryDir cConfig;
    QProcessEnvironment cMore;
    if (!user.isEmpty())
        cMore.insert(QStringLiteral("GLIBC_TUNABLES"), user);
    const QStringList cArguments{"--plugin-path", HOST_TEST_PLUGIN_DIR, "--quit-after-start", "--settings-path",
                                 cConfig.path()};
    // Without a value of the user's the variable has to be really absent, so one from the tester's
    // environment is removed; an empty one would not be the same as none.
    const Run cRun = user.isEmpty() ? runIde(cArguments, QString(), cMore, {QStringLiteral("GLIBC_TUNABLES")})
                                    : runIde(cArguments, QString(), cMore);
    QCOMPARE(cRun.exitCode, 0);
    // The plug-in reports the variable as the program got it and as it stands when the plug-in
    // looks, which is what child processes would inherit. Both values are filled in by one call,
    // so a value is not searched for placeholders.
    const QString cLine = QStringLiteral("HostTestGood: tunables at start %1, now %2\n").arg(atStart, now);
    QVERIFY2(cRun.err.contains(cLine), qPrintable(cRun.err));
}

void TestIde::launcherWithoutItsProgram()
{
    QTemporaryDir cFolder;
    const QString cLauncher = cFolder.filePath(QStringLiteral("ide"));
    // Only the launcher is copied, so the program it starts is not beside it. QFile::copy keeps
    // the permissions, so the copy can be run.
    QVERIFY(QFile::copy(QStringLiteral(IDE_PROGRAM), cLauncher));
    QProcess cProcess;
    cProcess.start(cLauncher, {"--help"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(30000)));
    // The code shells use for a command that was not found.
    QCOMPARE(cProcess.exitCode(), 127);
    // Compares all of standard error, so nothing else may be printed. The path shows that the
    // launcher looks for ide.bin in its own folder, even when only --help is asked for.
    QCOMPARE(QString::fromLocal8Bit(cProcess.readAllStandardError()),
             QStringLiteral("ide: cannot start %1: No such file or directory\n").arg(cFolder.filePath("ide.bin")));
}

#include "TestSupport.h"
#include "tst_ide.moc"
