/*
 * Runs a shell script through CommandProcess and checks what the script received and what came
 * back. The script reports its arguments, folder, environment and process ids on its output and
 * then waits for a line of input, so a test decides when it ends. Run starts it, collects the
 * output from the signals and offers calls that wait for a certain line or for the end. Messages
 * pile up over the whole test program, so a test notes their number before it starts a command and
 * looks at the later ones.
 */
#include "../platform/ProcessProbe.h"
#include "CommandKitFixture.h"
#include "TestSupport.h"
#include "config/CommandProcess.h"
#include "coreplugin/MessageManager.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"

#include <QtTest>

#include <utility>

using Morvanth::Config::Command;
using Morvanth::Config::CommandProcess;
using Morvanth::Helper::IdCheck;

namespace {

// Also the name of an environment variable, which cleanupTestCase() removes at the end.
const char kLogSwitch[] = "ZELK_TEST_COMMAND_LOG";

// Prints its process id, arguments, working folder and environment, one line each. With "tree" as first
// argument it starts a child that starts a grandchild, both sleeping; with "orphan" the child ends at once and
// leaves the grandchild without its parent. Ends with code 3 after one input line.
const char kTool[] = "#!/bin/sh\n"
                     "echo \"pid:$$\"\n"
                     "for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
                     "printf 'cwd:%s\\n' \"$(pwd)\"\n"
                     "env | sed 's/^/env:/'\n"
                     "echo 'to stderr' >&2\n"
                     "case \"$1\" in\n"
                     "tree) sh -c 'sleep 30 & echo \"grandchild:$!\"; wait' & echo \"child:$!\" ;;\n"
                     "orphan) sh -c 'sleep 30 & echo \"grandchild:$!\"' & echo \"child:$!\" ;;\n"
                     "esac\n"
                     "read line\n"
                     "printf 'input:%s\\n' \"$line\"\n"
                     "exit 3\n";

// Has options but neither a command nor a program, so there is nothing to start.
const char kPlugins[] = "<bare><options><option name=\"x\">-x</option></options></bare>";

// ZELK_SYS and PATH are here to lose against the base environment. The names from ZELK_API_TOKEN
// to OPENAI_API_KEY must be hidden in the log, in whatever case they are written. ZELK_KEYBOARD
// must stay visible: "KEY" within a name is not enough to hide it.
const char kCommands[] =
    "<commands>"
    "<env><variable name=\"shared\">SHARED=1</variable></env>"
    "<command name=\"tool\"><run>./bin/tool.sh</run>"
    "<options><option name=\"mode\">%1</option><option name=\"define\">-DX=/y</option>"
    "<option name=\"file\">C:/work/a.x2p</option></options>"
    "<env><variable name=\"foo\">ZELK_FOO=kit</variable><variable name=\"sys\">ZELK_SYS=kit</variable>"
    "<variable name=\"path\">PATH=/kit/tools</variable><variable name=\"t\">ZELK_API_TOKEN=abc</variable>"
    "<variable name=\"p\">db_Password=pw</variable><variable name=\"k\">MY_APIKEY=k</variable>"
    "<variable name=\"c\">GH_CREDENTIALS=c</variable><variable name=\"s\">Secret_Thing=s</variable>"
    "<variable name=\"w\">WIFI_PASSWD=w</variable><variable name=\"a\">OPENAI_API_KEY=a</variable>"
    "<variable name=\"kb\">ZELK_KEYBOARD=us</variable></env>"
    "</command>"
    "<command name=\"worker\"><run>./bin/tool.sh</run><path>./work</path>"
    "<options><option name=\"mode\">%1</option></options></command>"
    "<command name=\"norun\"><options><option name=\"x\">-x</option></options></command>"
    "<command name=\"missing\"><run>./bin/nothing.sh</run></command>"
    "</commands>";

// A started command with its output collected as it arrives.
class Run
{
public:
    // The order matters. The spy and the connection exist before start(), so early output or a
    // quick end is not missed. The kit comes before the variable, because setting a kit clears the
    // variables.
    Run(Morvanth::Config::Configurations::Kit* in_pKit, const std::string& in_cText, const std::string& in_cMode)
        : m_pProcess(new CommandProcess(nullptr, in_cText)), m_cFinished(m_pProcess, &CommandProcess::finished)
    {
        m_pProcess->setStartPause(0);
        m_pProcess->setKit(in_pKit);
        m_pProcess->setVariable("mode", in_cMode, false);
        QObject::connect(m_pProcess, &CommandProcess::readReady, m_pProcess, [this](bool in_bStdError) {
            (in_bStdError ? m_cError : m_cOutput) += m_pProcess->readAll(in_bStdError);
            (in_bStdError ? m_bErrorSignal : m_bOutputSignal) = true;
        });
        m_bStarted = m_pProcess->start(Command::Pairs());
    }
    // Runs before the members are destroyed, so the buffers still exist should the process send a
    // signal while it is being deleted. Deleting it also ends a program that is still running.
    ~Run() { delete m_pProcess; }

    // The rest of the first output line that begins with the prefix; waits for it.
    QString rest(const QString& in_cPrefix)
    {
        const QString& prefix = in_cPrefix;
        QDeadlineTimer deadline(TestSupport::scaledTime(5000));
        for (;;) {
            for (const QString& line : lines()) {
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            if (deadline.hasExpired())
                return QString();
            QTest::qWait(2);
        }
    }
    QString value(const QString& in_cKey) { return rest(in_cKey + QLatin1Char(':')); }
    // Gives 0 when the line never came or is not a number, so callers check for more than 1 before
    // they use it as a process id.
    qint64 id(const QString& in_cKey) { return value(in_cKey).toLongLong(); }
    QStringList lines() const { return QString::fromUtf8(m_cOutput).split(QLatin1Char('\n')); }
    // Counts the ends since the Run was made, not since the call. After a restart the earlier
    // program's end is already counted, so the second end needs a count of 2.
    bool waitFinished(int in_nCount = 1)
    {
        QDeadlineTimer deadline(TestSupport::scaledTime(5000));
        while (m_cFinished.size() < in_nCount && !deadline.hasExpired())
            m_cFinished.wait(int(deadline.remainingTime()));
        return m_cFinished.size() >= in_nCount;
    }

    // Has to stay ahead of the spy: members are initialised in the order of declaration, and the
    // spy is built from this pointer.
    CommandProcess* m_pProcess;
    QSignalSpy m_cFinished;
    QByteArray m_cOutput;
    QByteArray m_cError;
    bool m_bOutputSignal = false;
    bool m_bErrorSignal = false;
    bool m_bStarted = false;
};

// Expects the number of messages noted before the command was started.
QStringList messagesSince(int in_nCount)
{
    return Core::MessageManager::messages().mid(in_nCount);
}

} // namespace

class CommandProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void notFound_data();
    void notFound();
    void runs();
    void workingFolder();
    void environmentLog();
    void endsTree_data();
    void endsTree();
    void restartStopsEarlierProgram();

private:
    QString expand(QString in_cText) const { return in_cText.replace("{kit}", m_pFixture->folder()); }

    CommandKitFixture* m_pFixture = nullptr;
    IdCheck* m_pCheck = nullptr;
};

void CommandProcessTest::initTestCase()
{
    QVERIFY(ProcessProbe::adoptOrphans());
    m_pFixture = new CommandKitFixture;
    QVERIFY(m_pFixture->create(kPlugins, kCommands));
    QVERIFY(m_pFixture->writeProgram("bin/tool.sh", kTool));
    // The worker command names this folder as its path and the script does not create it.
    QVERIFY(QDir().mkpath(m_pFixture->path("work")));
    m_pCheck = new IdCheck;
    m_pCheck->registerSwitch(kLogSwitch);
    QVERIFY(m_pCheck->setLogSwitch(kLogSwitch));
}

// Runs before each test function and each data row. Without it, the switch turned on in
// environmentLog() would add a message to later tests that compare the exact list.
void CommandProcessTest::init()
{
    QVERIFY(m_pCheck->setSwitch(kLogSwitch, false));
}

void CommandProcessTest::cleanupTestCase()
{
    delete m_pCheck;
    delete m_pFixture;
    qunsetenv(kLogSwitch);
}

void CommandProcessTest::notFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("command without program")
        << "kit://commands/norun" << "ERROR: Command kit://commands/norun could not be found within the PVK.";
    QTest::newRow("unknown command")
        << "kit://commands/none" << "ERROR: Command kit://commands/none could not be found within the PVK.";
    // The two blanks in the message are right: the entry names no command, so the text between
    // them is empty.
    QTest::newRow("plug-in entry without command or program")
        << "kit://plugins/bare" << "ERROR: Command  could not be found within the PVK.";
    QTest::newRow("program file missing")
        << "kit://commands/missing" << "ERROR: File '{kit}/bin/nothing.sh' could not be found.";
}

void CommandProcessTest::notFound()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const int count = Core::MessageManager::messages().size();
    Run run(m_pFixture->kit(), text.toStdString(), "plain");
    QVERIFY(!run.m_bStarted);
    QVERIFY(!run.m_pProcess->isRunning());
    QVERIFY(run.m_pProcess->commandLine().isEmpty());
    // Compares the whole list, so a second message for the same failure would be noticed.
    QCOMPARE(messagesSince(count), QStringList{expand(message)});
}

// Arguments, environment and input reach the program; output and the end come back through the signals.
void CommandProcessTest::runs()
{
    // Set only around the start, since the constructor of Run already starts the program. The kit
    // has ZELK_SYS=kit, so seeing "system" in the program shows that the existing value wins.
    // ZELK_FOO is removed first so that only the kit's value can show up.
    qputenv("ZELK_SYS", "system");
    qunsetenv("ZELK_FOO");
    const int count = Core::MessageManager::messages().size();
    Run run(m_pFixture->kit(), "kit://commands/tool", "plain");
    qunsetenv("ZELK_SYS");
    QVERIFY(run.m_bStarted);
    QVERIFY(run.m_pProcess->isRunning());
    QCOMPARE(run.m_pProcess->commandLine(), expand("{kit}/bin/tool.sh plain -DX=/y C:/work/a.x2p"));
    // The tool command has no path, so the folder of the program is used. Waiting for this line
    // also shows that the script is running.
    QCOMPARE(run.value("cwd"), expand("{kit}/bin"));
    QCOMPARE(run.m_pProcess->write("hello\n"), 6);
    QVERIFY(run.waitFinished());
    QCOMPARE(run.m_cFinished.first().first().toInt(), 3);
    QVERIFY(!run.m_pProcess->isRunning());

    // Taken after the end, when the output is complete, including the echoed input.
    const QStringList lines = run.lines();
    QCOMPARE(lines.filter(QRegularExpression("^arg:")), (QStringList{"arg:plain", "arg:-DX=/y", "arg:C:/work/a.x2p"}));
    QStringList environment = lines.filter(QRegularExpression("^env:(PATH|ZELK_SYS|ZELK_FOO|SHARED)="));
    environment.sort();
    // Each name must appear once. The kit's PATH=/kit/tools does not reach the program, just as
    // its ZELK_SYS does not.
    QCOMPARE(environment, (QStringList{"env:PATH=/usr/local/bin:/usr/bin:/bin", "env:SHARED=1", "env:ZELK_FOO=kit",
                                       "env:ZELK_SYS=system"}));
    QVERIFY(lines.contains("input:hello"));
    QCOMPARE(run.m_cError, QByteArray("to stderr\n"));
    QVERIFY(run.m_bOutputSignal && run.m_bErrorSignal);
    QCOMPARE(messagesSince(count), QStringList());
}

void CommandProcessTest::workingFolder()
{
    Run run(m_pFixture->kit(), "kit://commands/worker", "w");
    QVERIFY(run.m_bStarted);
    QCOMPARE(run.value("cwd"), expand("{kit}/work"));
    // The script waits for a line, and an empty one is enough to let it end.
    run.m_pProcess->write("\n");
    QVERIFY(run.waitFinished());
}

// With the log switch on the environment goes to the messages pane, sorted, secrets hidden; the program still
// gets the real values. Messages keep their order.
void CommandProcessTest::environmentLog()
{
    QVERIFY(m_pCheck->setSwitch(kLogSwitch, true));
    // Cleared here so that the check further down shows that starting a command takes the value
    // over from the switch.
    Morvanth::Helper::debugLogEnabled = false;
    const int count = Core::MessageManager::messages().size();
    // The log text also goes out as a debug message. The test fails if no such message comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Using Environment:\n    "));
    // This command fails before an environment is logged, so two messages are expected in all,
    // with the error ahead of the environment.
    Run failed(m_pFixture->kit(), "kit://commands/norun", "plain");
    Run run(m_pFixture->kit(), "kit://commands/tool", "plain");
    QVERIFY(run.m_bStarted);
    QVERIFY(Morvanth::Helper::debugLogEnabled);

    const QStringList messages = messagesSince(count);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0], QString("ERROR: Command kit://commands/norun could not be found within the PVK."));
    QStringList shown = messages[1].split("\n    ");
    // Takes the heading off, which leaves one entry for each variable.
    QCOMPARE(shown.takeFirst(), QString("Using Environment:"));
    QStringList sorted = shown;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(shown, sorted);
    for (const char* secret : {"ZELK_API_TOKEN", "db_Password", "MY_APIKEY", "GH_CREDENTIALS", "Secret_Thing",
                              "WIFI_PASSWD", "OPENAI_API_KEY"})
        QVERIFY2(shown.contains(secret + QString("=***")), qPrintable(secret));
    QVERIFY(shown.contains("ZELK_FOO=kit"));
    QVERIFY(shown.contains("ZELK_KEYBOARD=us"));
    QVERIFY(shown.contains("PATH=/usr/local/bin:/usr/bin:/bin"));

    // Hiding concerns the log alone: the script still prints the real values.
    QCOMPARE(run.rest("env:ZELK_API_TOKEN="), QString("abc"));
    QCOMPARE(run.rest("env:db_Password="), QString("pw"));
    run.m_pProcess->write("\n");
    QVERIFY(run.waitFinished());
}

// Three endings with two process trees give six rows.
void CommandProcessTest::endsTree_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("ending");
    for (const char* ending : {"destroy", "stop", "restart"}) {
        QTest::addRow("child with grandchild, %s", ending) << "tree" << ending;
        QTest::addRow("grandchild without parent, %s", ending) << "orphan" << ending;
    }
}

// Destroying, stopping or re-running the command ends the program and every process it started.
void CommandProcessTest::endsTree()
{
    QFETCH(QString, mode);
    QFETCH(QString, ending);
    // Kept on the heap so that the "destroy" row can delete it in the middle of the test.
    auto* run = new Run(m_pFixture->kit(), "kit://commands/tool", mode.toStdString());
    QVERIFY(run->m_bStarted);
    const qint64 program = run->id("pid");
    const qint64 child = run->id("child");
    const qint64 grandchild = run->id("grandchild");
    QVERIFY(program > 1 && child > 1 && grandchild > 1);
    // Shows that the grandchild is alive beforehand; otherwise its end would prove nothing.
    QVERIFY(!ProcessProbe::hasEnded(grandchild));
    if (ending == QLatin1String("stop"))
        run->m_pProcess->stop();
    else if (ending == QLatin1String("restart"))
        run->m_pProcess->start(Command::Pairs());
    else
        delete std::exchange(run, nullptr);
    // The results are stored and the leftovers ended before anything is checked, because a failing
    // QVERIFY returns at once and would leave the sleeping processes running.
    const bool childEnded = ProcessProbe::waitEnded(child);
    const bool grandchildEnded = ProcessProbe::waitEnded(grandchild);
    ProcessProbe::end(child);
    ProcessProbe::end(grandchild);
    delete run;
    QVERIFY(childEnded);
    QVERIFY(grandchildEnded);
    // Signal 0 sends nothing and only asks whether the process exists. An ended process that has
    // not been collected still exists for this call, so the program must be gone entirely.
    QVERIFY(::kill(pid_t(program), 0) != 0);
}

void CommandProcessTest::restartStopsEarlierProgram()
{
    Run run(m_pFixture->kit(), "kit://commands/tool", "plain");
    const qint64 first = run.id("pid");
    QVERIFY(first > 1);
    // Without this, asking for "pid" again would find the first program's line.
    run.m_cOutput.clear();
    QVERIFY(run.m_pProcess->start(Command::Pairs()));
    // Checked without waiting: the end of the earlier program must have been signalled by the time
    // start() returns.
    QCOMPARE(run.m_cFinished.size(), 1);
    QVERIFY(::kill(pid_t(first), 0) != 0);
    const qint64 second = run.id("pid");
    QVERIFY(second > 1 && second != first);
    run.m_pProcess->write("\n");
    // One end came from the restart, so the second is the new program's, which finishes normally
    // with code 3.
    QVERIFY(run.waitFinished(2));
    QCOMPARE(run.m_cFinished.last().first().toInt(), 3);
}

QTEST_GUILESS_MAIN(CommandProcessTest)
#include "tst_commandprocess.moc"
