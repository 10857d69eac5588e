/*
 * Drives the build manager, the process step and the run control from end to end with steps and
 * workers that write what is asked of them to one shared log. A test opens a small project,
 * appends steps to its build or deploy list, starts a queue directly or through a menu command,
 * waits for the queue's end signal and compares the log with the exact expected order. init()
 * empties the log and opens a fresh project before a test or data row, and cleanup() closes it, so
 * the rows don't see each other's entries. Messages the build manager puts out are gathered
 * separately in m_cOutput.
 */
#include "HostTestMain.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "projectexplorer/AbstractProcessStep.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/IOutputParser.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/RunWorker.h"
#include "projectexplorer/RunWorkerFactory.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/TaskHub.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/IOptionsPage.h"
#include "coreplugin/internal/TextOutputPane.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/TextDocument.h"

#include "DialogAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>

#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace ProjectExplorer;

namespace {

// What the recording steps did, in order, as "<event> <name>" lines.
QStringList g_cLog;

// A step that records what the build manager asks of it. It can refuse init, fail its run, stay running until
// canceled, and insert a step of its own after itself at one finalize stage.
class RecordingStep : public BuildStep
{
public:
    // The name doubles as the step's identity in the log, so steps of one test need different
    // names for the expected order to be readable.
    RecordingStep(BuildStepList* in_pList, const QString& in_cName) : BuildStep(in_pList, "Test.Recording")
    {
        setDisplayName(in_cName);
    }

    bool init() override
    {
        // Logged before the result is decided, so a refused init still leaves its line: with B
        // refusing, the log ends at "init B".
        g_cLog << "init " + displayName();
        if (!m_bInit)
            emit addTask(Task(Task::Error, "cannot init " + displayName(), Utils::FileName(), -1,
                              Constants::TASK_CATEGORY_BUILDSYSTEM));
        // The step itself raises the task before it refuses; the build manager is not expected to
        // add one, which is why the init row of firstFailureEndsTheRun() counts exactly one.
        return m_bInit;
    }
    // Zero by default, so a queue in which no step raises it logs no stage lines. The highest
    // count in the queue decides how many stages there are, and a step is also called for stages
    // beyond its own count.
    size_t finalizeStageCount() const override { return m_nStages; }
    void finalizeSteps(size_t in_nStage, const QList<const BuildStep*>& in_cAllSteps, QList<BuildStep*>& io_cSteps,
                       QStringList& io_cNames) override
    {
        g_cLog << QString("stage%1 %2").arg(in_nStage).arg(displayName());
        // Keeps the addresses of the three lists, not their contents, so that a test can tell
        // whether the calls shared the same list objects. They are for comparing only: the lists
        // belong to the caller and may be gone once the queue has ended.
        m_cLists.append({&in_cAllSteps, &io_cSteps, &io_cNames});
        // The stage is cast to int because m_nInsertStage is -1 when nothing is to be inserted;
        // compared as unsigned, the -1 would turn into a huge stage number.
        if (m_pInsert && int(in_nStage) == m_nInsertStage) {
            // Steps and names are parallel lists, so both get their entry at the same index. With
            // steps A, B and names one, one, A at index 0 inserts at 1, giving A, X, B and one, "X
            // project", one. Inserting into just one list would shift the names of the steps
            // behind it.
            const int nAt = io_cSteps.indexOf(this) + 1;
            io_cSteps.insert(nAt, m_pInsert);
            io_cNames.insert(nAt, m_pInsert->displayName() + " project");
        }
    }

    // Switches a test sets after addStep() and before the queue starts. The defaults make a step
    // that accepts init, succeeds at once and takes no part in finalizing.
    bool m_bInit = true;
    bool m_bSucceed = true;
    // When set, doRun() returns without emitting finished, so the queue stays on this step until
    // doCancel() emits it.
    bool m_bWaitForCancel = false;
    // A file whose text the run reads, as a build takes its sources; logged "took <text>".
    QString m_cTakes;
    size_t m_nStages = 0;
    // The step to insert must exist already, and it belongs in a list that is not itself queued;
    // otherwise it would be in the queue twice.
    RecordingStep* m_pInsert = nullptr;
    int m_nInsertStage = -1;
    QList<QList<const void*>> m_cLists;

protected:
    void doRun() override
    {
        // The file is read here and not in init(), so the logged text is what is on disk when the
        // step runs, after any saving that came before the build. An empty or unopenable path logs
        // no "took" line and doesn't fail the step.
        g_cLog << "run " + displayName();
        QFile cTaken(m_cTakes);
        if (!m_cTakes.isEmpty() && cTaken.open(QIODevice::ReadOnly))
            g_cLog << "took " + QString::fromUtf8(cTaken.readAll());
        if (!m_bWaitForCancel)
            emit finished(m_bSucceed);
    }
    void doCancel() override
    {
        g_cLog << "cancel " + displayName();
        // The canceled step has to report its own end: without this signal a step that waits for
        // cancel would never finish, and neither would the queue.
        emit finished(false);
    }
};

// A process step whose program and arguments the test sets; it keeps every line it was handed.
class ProcessStep : public AbstractProcessStep
{
public:
    explicit ProcessStep(BuildStepList* in_pList) : AbstractProcessStep(in_pList, "Test.Process") {}

    // Standard output and standard error are kept apart because they come through two pipes, whose
    // order relative to each other is not fixed.
    QStringList m_cOut;
    QStringList m_cErr;

protected:
    // A line "<taken>" is taken whole, as a kit step's record reader takes a record's lines.
    void stdOutput(const QString& in_cLine) override
    {
        // Recorded before the base class gets the line, so m_cOut holds the raw line even when an
        // empty string is passed on in its place.
        m_cOut << in_cLine;
        AbstractProcessStep::stdOutput(in_cLine.startsWith("<taken>") ? QString() : in_cLine);
    }
    void stdError(const QString& in_cLine) override
    {
        m_cErr << in_cLine;
        AbstractProcessStep::stdError(in_cLine);
    }
};

// A parser that reports a fatal error once it saw the word "fatal".
class FatalParser : public IOutputParser
{
public:
    // The flag latches: later harmless lines don't clear it, so the process step can ask for it
    // after the process has ended.
    void stdOutput(const QString& in_cLine) override { m_bFatal = m_bFatal || in_cLine.contains("fatal"); }
    bool hasFatalErrors() const override { return m_bFatal; }

private:
    bool m_bFatal = false;
};

// A worker that records its start and stop; it reports started unless told to fail.
class RecordingWorker : public RunWorker
{
public:
    using RunWorker::RunWorker;

    // Static because the factory's producer creates the worker inside the run control, where a
    // test can't reach it before start(). It outlives a test, so whoever sets it must set it back.
    static inline bool s_bFail = false;

    void start() override
    {
        g_cLog << "start worker";
        if (s_bFail)
            reportFailure("cannot start");
        else
            RunWorker::start();
    }
    // The base class call reports the stop; without it the run control would wait for an end that
    // doesn't come.
    void stop() override
    {
        g_cLog << "stop worker";
        RunWorker::stop();
    }
};

} // namespace

// The build manager's contract with steps (init first, finalize stages with the same lists, inserted steps,
// first failure, cancel) and the process step (lines in order, success rules), and the queues of projects.
class TestBuildManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around a test function, or
    // around each row of a data-driven one. A function ending in _data supplies the rows of the
    // function with the same name before the ending, so the two must be renamed together.
    void initTestCase();
    void init();
    void cleanup();
    void initThenStagesThenRunInOrder();
    void insertedStepIsInitialisedAndRunInPlace();
    void firstFailureEndsTheRun_data();
    void firstFailureEndsTheRun();
    void cancelEndsTheRun();
    void processLinesArriveInOrder();
    void compileOutputShowsEveryMessage();
    void processSuccess_data();
    void processSuccess();
    void deployQueuesEveryDeployConfigurationWhenAsked_data();
    void deployQueuesEveryDeployConfigurationWhenAsked();
    void buildCommandsFollowTheQueue();
    void runProjectRunsAfterItsQueue_data();
    void runProjectRunsAfterItsQueue();
    void runControlEnds_data();
    void runControlEnds();
    void buildAsksAboutUnsavedFiles_data();
    void buildAsksAboutUnsavedFiles();

private:
    RecordingStep* addStep(const QString& in_cName, Project* in_pProject = nullptr);
    bool runQueue(const QList<BuildStep*>& in_cSteps, const QStringList& in_cNames);
    Project* openProject(const QString& in_cName);

    // Members are destroyed in reverse order of declaration: the worker factory goes first, then
    // the explorer fixture, then the project type, and the folder with the project files last.
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<RunWorkerFactory> m_pWorkers;
    // Set anew by init() for each test or row, and not to be used once cleanup() has closed the
    // projects.
    Project* m_pProject = nullptr;
    // Texts from BuildManager::outputAdded in order of arrival, one entry per signal, with
    // whatever line end they carried.
    QStringList m_cOutput;
};

void TestBuildManager::initTestCase()
{
    // One kit is registered for the whole run; openProject() takes the first kit for a project
    // that has no target yet.
    auto pKit = std::make_unique<Kit>();
    pKit->setUnexpandedDisplayName("Kit");
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    QVERIFY(KitManager::registerKit(std::move(pKit)));
    m_pWorkers = std::make_unique<RunWorkerFactory>();
    m_pWorkers->setProducer([](RunControl* in_pControl) { return new RecordingWorker(in_pControl); });
    // Debug is the one mode this factory is given. runControlEnds() relies on that when it uses
    // the normal run mode to get a run without a worker.
    m_pWorkers->addSupportedRunMode(Constants::DEBUG_RUN_MODE);
}

void TestBuildManager::init()
{
    g_cLog.clear();
    m_cOutput.clear();
    // Replacing the pointer deletes the previous test's folder, which is fine at this point
    // because cleanup() has closed the projects that lived in it.
    m_pFolder = std::make_unique<QTemporaryDir>();
    m_pProject = openProject("one");
    QVERIFY(m_pProject && m_pProject->activeTarget());
    connect(BuildManager::instance(), &BuildManager::outputAdded, this,
            [this](const QString& in_cText) { m_cOutput << in_cText; });
}

void TestBuildManager::cleanup()
{
    // init() connects a new lambda each time, so without this the next test would receive each
    // message twice, and the tests that compare the output exactly would fail.
    disconnect(BuildManager::instance(), nullptr, this, nullptr);
    SessionManager::closeAllProjects();
}

// Writes a project file with main.c as its source, opens it and makes sure it has a target.
// Returns null unless exactly one project was opened; init() checks for that, while tests that
// open a second project use the result directly. Needs m_pFolder, so it can't be called before
// init() has made the folder.
Project* TestBuildManager::openProject(const QString& in_cName)
{
    const QString cFile = TestProjects::writeTestProject(m_pFolder->filePath(in_cName + ".tproj"), {"main.c"});
    const QList<Project*> cProjects = ProjectExplorerPlugin::openProjects({cFile}).projects();
    if (cProjects.size() != 1)
        return nullptr;
    Project* pProject = cProjects[0];
    // A target is added only if opening didn't provide one, so the build, deploy and run
    // configurations used by the tests come from one active target either way.
    if (!pProject->activeTarget())
        pProject->addTarget(pProject->createTarget(KitManager::kits().value(0)));
    return pProject;
}

// Appends to the build list of the active build configuration, by default that of m_pProject. The
// call order is therefore the run order, and a queue of that list includes every step added so
// far.
RecordingStep* TestBuildManager::addStep(const QString& in_cName, Project* in_pProject)
{
    Project* pProject = in_pProject ? in_pProject : m_pProject;
    BuildStepList* pList = pProject->activeTarget()->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD);
    auto* pStep = new RecordingStep(pList, in_cName);
    pList->appendStep(pStep);
    return pStep;
}

// Starts the queue and waits for its end; answers its success.
bool TestBuildManager::runQueue(const QList<BuildStep*>& in_cSteps, const QStringList& in_cNames)
{
    // The manager takes lists, not steps, so the steps are reduced to their distinct lists in
    // order of first appearance. Names go with lists: A and B of project one and C of project two
    // make two lists and need the two names "one" and "two". A step's whole list is built, even if
    // only one of its steps was passed.
    QList<BuildStepList*> cLists;
    for (BuildStep* pStep : in_cSteps)
        if (!cLists.contains(pStep->stepList()))
            cLists << pStep->stepList();
    // The spy must exist before the queue starts, since a queue that fails early may end inside
    // buildLists().
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    BuildManager::buildLists(cLists, in_cNames);
    // Waits only if the end hasn't been seen yet; waiting after a signal that already came would
    // run into the time limit. That limit also yields false, just like a failed queue.
    if (cFinished.isEmpty() && !cFinished.wait(TestSupport::scaledTime(10000)))
        return false;
    // Demands exactly one end signal, so a queue that reports its end twice counts as failed.
    return cFinished.count() == 1 && cFinished[0][0].toBool();
}

void TestBuildManager::initThenStagesThenRunInOrder()
{
    RecordingStep* pA = addStep("A");
    RecordingStep* pB = addStep("B");
    // A asks for one stage, B for two and C for none. The expected log has two stages with all
    // three steps in both, six calls in total, and every init comes before the first stage.
    pA->m_nStages = 1;
    pB->m_nStages = 2;
    Project* pOther = openProject("two");
    RecordingStep* pC = addStep("C", pOther);
    QVERIFY(runQueue({pA, pB, pC}, {"one", "two"}));
    QCOMPARE(g_cLog, QStringList({"init A", "init B", "init C", "stage0 A", "stage0 B", "stage0 C", "stage1 A",
                                  "stage1 B", "stage1 C", "run A", "run B", "run C"}));
    // Every call saw the same three lists.
    const QList<QList<const void*>> cCalls = pA->m_cLists + pB->m_cLists + pC->m_cLists;
    for (const QList<const void*>& cCall : cCalls)
        QCOMPARE(cCall, cCalls.first());
    // Each project's steps are announced once, under its name.
    const QStringList cAnnounced = m_cOutput.filter("Running steps for project");
    QCOMPARE(cAnnounced, QStringList({"Running steps for project one...\n", "Running steps for project two...\n"}));
}

void TestBuildManager::insertedStepIsInitialisedAndRunInPlace()
{
    RecordingStep* pA = addStep("A");
    RecordingStep* pB = addStep("B");
    pA->m_nStages = 3;
    Project* pOther = openProject("two");
    // X sits in project two's build list, which isn't queued, so it can enter the run only by
    // being inserted by A.
    RecordingStep* pX = addStep("X", pOther);
    pA->m_pInsert = pX;
    pA->m_nInsertStage = 1;
    QVERIFY(runQueue({pA, pB}, {"one"}));
    // X is added during stage 1 but doesn't take part in that stage: B is still called, then X
    // gets its init, and from stage 2 on it is called between A and B. The third stage exists to
    // show this.
    QCOMPARE(g_cLog, QStringList({"init A", "init B", "stage0 A", "stage0 B", "stage1 A", "stage1 B", "init X",
                                  "stage2 A", "stage2 X", "stage2 B", "run A", "run X", "run B"}));
    // A heading appears whenever the name changes from one step to the next, so the inserted name
    // splits project one's steps and "one" is announced a second time.
    QCOMPARE(m_cOutput.filter("Running steps for project"),
             QStringList({"Running steps for project one...\n", "Running steps for project X project...\n",
                          "Running steps for project one...\n"}));
}

void TestBuildManager::firstFailureEndsTheRun_data()
{
    QTest::addColumn<bool>("initFails");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("tasks");
    QTest::newRow("init") << true << QStringList({"init A", "init B"}) << 1;
    QTest::newRow("run") << false
                         << QStringList({"init A", "init B", "init C", "stage0 A", "stage0 B", "stage0 C", "run A", "run B"})
                         << 0;
}

// A refused init runs nothing (its task reaches Issues); a failed step stops the queue.
void TestBuildManager::firstFailureEndsTheRun()
{
    QFETCH(bool, initFails);
    QFETCH(QStringList, log);
    QFETCH(int, tasks);
    RecordingStep* pA = addStep("A");
    RecordingStep* pB = addStep("B");
    RecordingStep* pC = addStep("C");
    // A's single stage makes the two rows differ visibly: after a refused init no stage line may
    // appear, while a failing run has all three. The conditional below picks which of B's two
    // switches is turned off.
    pA->m_nStages = 1;
    (initFails ? pB->m_bInit : pB->m_bSucceed) = false;
    QVERIFY(!runQueue({pA, pB, pC}, {"one"}));
    QCOMPARE(g_cLog, log);
    // Counts the whole hub, so a task left over from an earlier row or test would break this as
    // well. The run row expects 0 because B's failing run raises no task of its own.
    QCOMPARE(TaskHub::tasks().size(), tasks);
    QVERIFY(!m_cOutput.filter("When executing step \"B\"").isEmpty());
    QVERIFY(!BuildManager::isBuilding());
}

void TestBuildManager::cancelEndsTheRun()
{
    RecordingStep* pA = addStep("A");
    RecordingStep* pB = addStep("B");
    pA->m_bWaitForCancel = true;
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    // Only A is named, but its list also holds B; that is why "init B" is expected in the log
    // although B must not run.
    QVERIFY(BuildManager::buildLists({pA->stepList()}, {"one"}));
    // Cancel has to hit a running step, so the test first waits until A has logged its run. From
    // then on A stays put until it is canceled.
    QTRY_VERIFY(g_cLog.contains("run A"));
    QVERIFY(BuildManager::isBuilding());
    BuildManager::cancel();
    QTRY_COMPARE(cFinished.count(), 1);
    QCOMPARE(cFinished[0][0].toBool(), false);
    QCOMPARE(g_cLog, QStringList({"init A", "init B", "run A", "cancel A"}));
    Q_UNUSED(pB)
}

// A fast printer's lines come one by one, in order, with their line ends; a last line without one comes too.
void TestBuildManager::processLinesArriveInOrder()
{
    BuildStepList* pList = m_pProject->activeTarget()->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD);
    auto* pStep = new ProcessStep(pList);
    pList->appendStep(pStep);
    // Large enough that the output reaches the step in many chunks, so lines cut at a chunk's end
    // have to be put together again.
    const int nLines = 50000;
    pStep->processParameters()->setCommand("/bin/sh");
    // Gives 50000 numbers, one line with a two-byte character and a last line without a line end,
    // hence nLines + 2 entries. The doubled backslash leaves the \n for printf to interpret. The
    // single line on standard error must not turn up among them.
    pStep->processParameters()->setArguments(
        {"-c", QString("seq 1 %1; printf 'é-split\\nlast'; echo oops >&2").arg(nLines)});
    pStep->processParameters()->setEnvironment(QProcessEnvironment::systemEnvironment());
    pStep->processParameters()->setWorkingDirectory(m_pFolder->path());
    QVERIFY(runQueue({pStep}, {"one"}));
    QCOMPARE(pStep->m_cOut.size(), nLines + 2);
    for (int i = 0; i < nLines; ++i)
        QCOMPARE(pStep->m_cOut[i], QString::number(i + 1) + '\n');
    QCOMPARE(pStep->m_cOut.mid(nLines), QStringList({QString::fromUtf8("\xc3\xa9-split\n"), "last"}));
    QCOMPARE(pStep->m_cErr, QStringList({"oops\n"}));
}

// Compile Output shows each message on its own line, in parts or not: a message's line end ends its line and adds
// no blank one (an empty output line stays one), a text without a line end (a parser's record text, a process's
// last line) still ends one, and a line the parser took whole shows nothing.
void TestBuildManager::compileOutputShowsEveryMessage()
{
    Core::Internal::TextOutputPane cPane(QStringLiteral("Compile Output"));
    ExtensionSystem::PluginManager::addObject(&cPane);
    auto* pView = qobject_cast<QPlainTextEdit*>(cPane.outputWidget());
    // Old text in the pane must be gone after the run; if starting a queue didn't clear it, the
    // sizes compared below would differ.
    pView->setPlainText("from the run before");
    BuildStepList* pList = m_pProject->activeTarget()->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD);
    auto* pStep = new ProcessStep(pList);
    pList->appendStep(pStep);
    pStep->processParameters()->setCommand("/bin/sh");
    pStep->processParameters()->setArguments({"-c", "seq 1 4500; echo; echo '<taken>'; printf 'no newline'"});
    pStep->processParameters()->setEnvironment(QProcessEnvironment::systemEnvironment());
    pStep->processParameters()->setWorkingDirectory(m_pFolder->path());
    // Kept in a variable and checked after the pane is taken out of the object pool, because a
    // failing QVERIFY returns at once and the pane is a local object.
    const bool bSucceeded = runQueue({pStep}, {"one"});
    // Builds the expected text from the messages themselves: empty ones are dropped, and one line
    // end is removed from the others before joining. A message of just "\n" becomes an empty entry
    // and so stays a blank line, while the taken line's empty text adds nothing.
    QStringList cLines;
    for (const QString& cText : qAsConst(m_cOutput))
        if (!cText.isEmpty())
            cLines << (cText.endsWith('\n') ? cText.chopped(1) : cText);
    const QString cExpected = cLines.join('\n');
    // The pane may show its text later than the queue ends, so this polls. Comparing sizes first
    // keeps the polling cheap; the full text is compared once afterwards.
    QTRY_COMPARE(pView->toPlainText().size(), cExpected.size());
    ExtensionSystem::PluginManager::removeObject(&cPane);
    QVERIFY(bSucceeded);
    QCOMPARE(pView->toPlainText(), cExpected);
    // More than 4500 entries shows that the numbers were sent as separate messages and not as a
    // few large blocks.
    QVERIFY(m_cOutput.size() > 4500);
    QVERIFY2(cExpected.contains("\nno newline\nThe process"), qPrintable(cExpected.right(200)));
    // The lone echo after 4500 gives "4500\n\nno newline", the one place where two line ends may
    // meet. A second pair would mean a blank line came from a message's own line end or from the
    // taken line.
    QCOMPARE(cExpected.count("\n\n"), 1);
}

void TestBuildManager::processSuccess_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ignoreReturnValue");
    QTest::addColumn<bool>("success");
    QTest::newRow("exit 0") << "exit 0" << false << true;
    QTest::newRow("exit 3") << "exit 3" << false << false;
    QTest::newRow("exit 3, ignored") << "exit 3" << true << true;
    QTest::newRow("fatal error, exit 0") << "echo fatal" << false << false;
    // The shell kills itself, so the process doesn't end normally. Ignoring the return value
    // excuses a nonzero exit code, not a crash.
    QTest::newRow("killed, ignored") << "kill -9 $$" << true << false;
    // An empty script is the marker for this row: processSuccess() then sets a command that
    // doesn't exist, so the process can't start.
    QTest::newRow("no such program") << "" << false << false;
}

// Success is exit code 0 (unless ignored) of a normal end and no fatal error of the parser.
void TestBuildManager::processSuccess()
{
    QFETCH(QString, script);
    QFETCH(bool, ignoreReturnValue);
    QFETCH(bool, success);
    BuildStepList* pList = m_pProject->activeTarget()->activeBuildConfiguration()->stepList(Constants::BUILDSTEPS_BUILD);
    auto* pStep = new ProcessStep(pList);
    pList->appendStep(pStep);
    pStep->processParameters()->setCommand(script.isEmpty() ? "no-such-program-here" : "/bin/sh");
    pStep->processParameters()->setArguments({"-c", script});
    pStep->processParameters()->setEnvironment(QProcessEnvironment::systemEnvironment());
    pStep->setIgnoreReturnValue(ignoreReturnValue);
    // Set for all rows, though it makes a difference only where the output contains "fatal": there
    // the exit code is 0 and the parser alone causes the failure.
    pStep->setOutputParser(new FatalParser);
    QCOMPARE(runQueue({pStep}, {"one"}), success);
}

void TestBuildManager::deployQueuesEveryDeployConfigurationWhenAsked_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("active one") << false << QStringList({"run build", "run second"});
    QTest::newRow("all") << true << QStringList({"run build", "run first", "run second"});
}

// Deploy runs the build steps, then the deploy steps of the active deploy configuration, or of every deploy
// configuration of the active target when the project asks for all.
void TestBuildManager::deployQueuesEveryDeployConfigurationWhenAsked()
{
    QFETCH(bool, all);
    QFETCH(QStringList, log);
    Target* pTarget = m_pProject->activeTarget();
    addStep("build");
    auto* pSecond = new DeployConfiguration(pTarget, "ZelkTest.Deploy");
    pTarget->addDeployConfiguration(pSecond);
    const QList<DeployConfiguration*> cDeploys = pTarget->deployConfigurations();
    // The target already comes with one deploy configuration, which gets the step "first"; the
    // expected logs depend on the new one being second.
    QCOMPARE(cDeploys.size(), 2);
    cDeploys[0]->stepList()->appendStep(new RecordingStep(cDeploys[0]->stepList(), "first"));
    pSecond->stepList()->appendStep(new RecordingStep(pSecond->stepList(), "second"));
    // Making the second one active tells the active configuration from the first in the list: the
    // row "active one" must run "second" and not "first".
    SessionManager::setActiveDeployConfiguration(pTarget, pSecond, SetActive::NoCascade);
    m_pProject->setProperty("ProjectExplorer.AllDeployConfigurations", all);
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    QVERIFY(BuildManager::buildProject(m_pProject, {Constants::BUILDSTEPS_BUILD, Constants::BUILDSTEPS_DEPLOY}, true));
    QTRY_COMPARE(cFinished.count(), 1);
    // Only the run lines are compared, which leaves out the init lines that come before them.
    QCOMPARE(g_cLog.filter("run "), log);
}

// The Build menu's commands exist in every form; they wait while a queue runs, when only Cancel Build works.
void TestBuildManager::buildCommandsFollowTheQueue()
{
    // Four kinds in four forms plus Cancel Build make 17 ids. The empty form gives the plain id,
    // such as "ProjectExplorer.Build".
    QStringList cIds{"ProjectExplorer.CancelBuild"};
    for (const char* pKind : {"Build", "Rebuild", "Clean", "Deploy"})
        for (const char* pForm : {"", "CM", "ProjectOnly", "Session"})
            cIds << QString("ProjectExplorer.%1%2").arg(pKind, pForm);
    const auto action = [](const QString& in_cId) {
        Core::Command* pCommand = Core::ActionManager::command(Core::Id::fromString(in_cId));
        return pCommand ? pCommand->action() : nullptr;
    };
    for (const QString& cId : cIds) {
        QVERIFY2(action(cId), qPrintable(cId));
        // With no queue running the states are the reverse of those during a build: all commands
        // enabled except Cancel Build.
        QCOMPARE(action(cId)->isEnabled(), cId != "ProjectExplorer.CancelBuild");
    }
    RecordingStep* pA = addStep("A");
    // Keeps the queue open for as long as the test looks at the commands; it ends when Cancel
    // Build reaches the step.
    pA->m_bWaitForCancel = true;
    action("ProjectExplorer.Build")->trigger();
    QTRY_VERIFY(g_cLog.contains("run A"));
    QVERIFY(!action("ProjectExplorer.DeploySession")->isEnabled());
    QVERIFY(action("ProjectExplorer.CancelBuild")->isEnabled());
    action("ProjectExplorer.CancelBuild")->trigger();
    QTRY_VERIFY(!BuildManager::isBuilding());
    QVERIFY(action("ProjectExplorer.DeploySession")->isEnabled());
}

// Run builds and deploys first (without deploying when asked) and runs only after a queue that succeeded; with
// nothing to build it runs at once.
void TestBuildManager::runProjectRunsAfterItsQueue_data()
{
    QTest::addColumn<bool>("withSteps");
    QTest::addColumn<bool>("initOk");
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<bool>("skipDeploy");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("finished"); // the queue's end reported: -1 not at all, else its success

    QTest::newRow("queue succeeds") << true << true << true << false
                                    << QStringList({"init A", "init D", "run A", "run D", "start worker"}) << 1;
    // The steps exist in this row but must stay out of the log, A included, and no queue end is
    // reported because no queue is started.
    QTest::newRow("build and deploy skipped") << true << true << true << true << QStringList({"start worker"}) << -1;
    QTest::newRow("step fails") << true << true << false << false << QStringList({"init A", "init D", "run A"}) << 0;
    QTest::newRow("step cannot start") << true << false << true << false << QStringList({"init A"}) << 0;
    // Those waiting for the end of the queue (the mode bar's Cancel Build) learn it ended.
    QTest::newRow("nothing to build") << false << true << true << false << QStringList({"start worker"}) << 1;
}

void TestBuildManager::runProjectRunsAfterItsQueue()
{
    QFETCH(bool, withSteps);
    QFETCH(bool, initOk);
    QFETCH(bool, succeed);
    QFETCH(bool, skipDeploy);
    QFETCH(QStringList, log);
    QFETCH(int, finished);
    if (withSteps) {
        RecordingStep* pBuild = addStep("A");
        pBuild->m_bInit = initOk;
        pBuild->m_bSucceed = succeed;
        BuildStepList* pDeployList = m_pProject->activeTarget()->activeDeployConfiguration()->stepList();
        pDeployList->appendStep(new RecordingStep(pDeployList, "D"));
    }
    // Both spies are set up before runProject(), since with nothing to build the run may start,
    // and the end be reported, within the call.
    QSignalSpy cStarted(ProjectExplorerPlugin::instance(), &ProjectExplorerPlugin::runControlStarted);
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    ProjectExplorerPlugin::runProject(m_pProject, Constants::DEBUG_RUN_MODE, skipDeploy, false);
    QVERIFY(QTest::qWaitFor([] { return !BuildManager::isBuilding(); }, TestSupport::scaledTime(5000)));
    // A little more event handling after the queue's end gives whatever follows it time to reach
    // the log, including a run that should not have started.
    QTest::qWait(20);
    QCOMPARE(g_cLog, log);
    QCOMPARE(cFinished.count(), finished == -1 ? 0 : 1);
    if (finished != -1)
        QCOMPARE(cFinished[0][0].toBool(), finished == 1);
    // The expected log also says whether a run must start, so the rows need no column of their own
    // for it.
    const bool bRuns = log.endsWith("start worker");
    QCOMPARE(cStarted.count(), bRuns ? 1 : 0);
    RunControl* pControl = ProjectExplorerPlugin::currentRunControl();
    QCOMPARE(pControl != nullptr, bRuns);
    if (!pControl)
        return;
    QCOMPARE(pControl->project(), m_pProject);
    QCOMPARE(pControl->runMode(), Core::Id(Constants::DEBUG_RUN_MODE));
    QVERIFY(pControl->isRunning());
    // Stop ends the run; the ended run goes.
    Core::ActionManager::command("ProjectExplorer.Stop")->action()->trigger();
    // The control goes away some time after the stop, so the test waits for it. A control left
    // over would also upset the next row, which may expect that there is none.
    QVERIFY(QTest::qWaitFor([] { return !ProjectExplorerPlugin::currentRunControl(); }, TestSupport::scaledTime(2000)));
    QCOMPARE(g_cLog.last(), QStringLiteral("stop worker"));
}

// A run ends stopped or failed, whether the worker is stopped at once, later or fails to start, or no
// factory makes a worker for the run mode.
void TestBuildManager::runControlEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("workerFails");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("end");

    QTest::newRow("stopped") << Constants::DEBUG_RUN_MODE << false << "stop" << "stopped";
    QTest::newRow("stop initiated") << Constants::DEBUG_RUN_MODE << false << "initiateStop" << "stopped";
    QTest::newRow("worker fails") << Constants::DEBUG_RUN_MODE << true << "" << "failed: cannot start";
    // The factory from initTestCase() supports only the debug mode, so the failure comes from the
    // run control and not from a worker.
    QTest::newRow("no worker for the mode") << Constants::NORMAL_RUN_MODE << false << "" << "failed: Cannot run \"Run Here\" in this mode.";
}

void TestBuildManager::runControlEnds()
{
    QFETCH(QString, mode);
    QFETCH(bool, workerFails);
    QFETCH(QString, stop);
    QFETCH(QString, end);
    RecordingWorker::s_bFail = workerFails;
    RunControl cControl(m_pProject->activeTarget()->activeRunConfiguration(), Core::Id::fromString(mode));
    QStringList cEnds;
    connect(&cControl, &RunControl::stopped, this, [&cEnds] { cEnds << "stopped"; });
    connect(&cControl, &RunControl::failed, this, [&cEnds](const QString& in_cText) { cEnds << "failed: " + in_cText; });
    cControl.start();
    // A direct stop and a failing start must have reported their end by the time the call returns,
    // as cEnds is compared without waiting in those rows.
    if (stop == "stop")
        cControl.stop();
    if (stop == "initiateStop") {
        cControl.worker()->initiateStop();
        // initiateStop() merely asks for the stop: right after the call the run must still be
        // running, and its end arrives through the event loop.
        QVERIFY(cEnds.isEmpty() && cControl.isRunning());
        QVERIFY(QTest::qWaitFor([&cEnds] { return !cEnds.isEmpty(); }, TestSupport::scaledTime(2000)));
    }
    RecordingWorker::s_bFail = false;
    QCOMPARE(cEnds, QStringList({end}));
    QCOMPARE(cControl.state(), RunControl::State::Stopped);
    // Stopping a run that has already ended, whether stopped or failed, must not report a second
    // end.
    cControl.stop();
    QCOMPARE(cEnds.size(), 1);
}

void TestBuildManager::buildAsksAboutUnsavedFiles_data()
{
    QTest::addColumn<QString>("command"); // a Build menu command, or "Run" for the run's build
    QTest::addColumn<bool>("fileOfProject");
    QTest::addColumn<bool>("saveBeforeBuild"); // set on the options page
    QTest::addColumn<QString>("answer");       // the button clicked; empty: no question
    QTest::addColumn<QString>("request");      // what the question names
    QTest::addColumn<QString>("took");         // what the build read; empty: nothing built

    const QString cBuild("ProjectExplorer.Build");
    QTest::newRow("Build, Save All") << cBuild << true << false << "Save All" << "build 'one'" << "edited";
    QTest::newRow("Build, Build Anyway") << cBuild << true << false << "Build Anyway" << "build 'one'" << "saved";
    QTest::newRow("Build, Cancel") << cBuild << true << false << "Cancel" << "build 'one'" << "";
    QTest::newRow("Deploy All, Deploy Anyway") << "ProjectExplorer.DeploySession" << true << false << "Deploy Anyway"
                                               << "deploy all projects" << "saved";
    QTest::newRow("Run's build, Save All") << "Run" << true << false << "Save All" << "deploy 'one'" << "edited";
    QTest::newRow("Run's build, Cancel") << "Run" << true << false << "Cancel" << "deploy 'one'" << "";
    QTest::newRow("Save all files before build") << cBuild << true << true << "" << "" << "edited";
    QTest::newRow("a file of no project built") << cBuild << false << false << "" << "" << "saved";
}

// A build with unsaved changes to a file of what it builds asks first: Save All builds the edits, "<Action>
// Anyway" the files as saved, Cancel nothing (no run either); the setting saves without asking; a file of
// no project built is no question.
void TestBuildManager::buildAsksAboutUnsavedFiles()
{
    QFETCH(QString, command);
    QFETCH(bool, fileOfProject);
    QFETCH(bool, saveBeforeBuild);
    QFETCH(QString, answer);
    QFETCH(QString, request);
    QFETCH(QString, took);
    QTemporaryDir cElsewhere;
    const QString cSource = m_pFolder->filePath("main.c");
    // In the last row the edited file lies outside the project while the step still reads main.c.
    // When the file belongs to the project both paths are the same, and the loop below simply
    // writes it twice.
    const QString cEdited = fileOfProject ? cSource : cElsewhere.filePath("notes.c");
    for (const QString& cFile : {cSource, cEdited}) {
        QFile cWrite(cFile);
        QVERIFY(cWrite.open(QIODevice::WriteOnly) && cWrite.write("saved") == 5);
    }
    RecordingStep* pBuild = addStep("A");
    // The "took" line in the log then shows which state was built: "saved" is the text on disk
    // from the start, "edited" the text of the open document, which reaches the disk only by
    // saving.
    pBuild->m_cTakes = cSource;
    BuildStepList* pDeployList = m_pProject->activeTarget()->activeDeployConfiguration()->stepList();
    pDeployList->appendStep(new RecordingStep(pDeployList, "D"));

    Core::IOptionsPage* pPage = nullptr;
    for (Core::IOptionsPage* pCandidate : Core::IOptionsPage::allOptionsPages())
        if (pCandidate->displayCategory() == "Build & Run" && pCandidate->displayName() == "General")
            pPage = pCandidate;
    QVERIFY(pPage);
    auto* pSetting = pPage->widget()->findChild<QCheckBox*>("saveBeforeBuild");
    // Requiring the box to be unchecked also confirms that the previous row's setting was put
    // back.
    QVERIFY(pSetting && pSetting->text() == "Save all files before build" && !pSetting->isChecked());
    pSetting->setChecked(saveBeforeBuild);
    pPage->apply();
    pPage->finish();
    // The setting applies to the whole application, so it is reset even if a check below returns
    // early.
    const auto cRestore = qScopeGuard([] { ProjectExplorerPlugin::setProjectExplorerSettings({}); });

    TextEditor::TextDocument cDocument;
    QString cError;
    QCOMPARE(cDocument.open(&cError, cEdited, cEdited), Core::IDocument::Success);
    Core::DocumentManager::addDocument(&cDocument);
    // Declared after the document and therefore run before the document is destroyed, so the
    // manager isn't left with a pointer to it.
    const auto cRemove = qScopeGuard([&cDocument] { Core::DocumentManager::removeDocument(&cDocument); });
    cDocument.setPlainText("edited");

    // Prepared before the command is triggered, so that the answer is ready when the question
    // opens. With "build 'one'" the expected text is "Save the changes before you build 'one'?".
    TestSupport::DialogAnswerer cDialogs;
    if (!answer.isEmpty())
        cDialogs.button(answer).withText("Save the changes before you " + request + "?");
    QSignalSpy cStarted(ProjectExplorerPlugin::instance(), &ProjectExplorerPlugin::runControlStarted);
    if (command == "Run")
        Core::ActionManager::command("ProjectExplorer.Run")->action()->trigger();
    else
        Core::ActionManager::command(Core::Id::fromString(command))->action()->trigger();
    QVERIFY(cDialogs.wait());
    QVERIFY(QTest::qWaitFor([] { return !BuildManager::isBuilding(); }, TestSupport::scaledTime(5000)));
    // value(0) gives an empty entry if no dialog was seen, so the check fails with a message
    // instead of reading past the list's end.
    if (!answer.isEmpty())
        QVERIFY2(cDialogs.seen().value(0).text.contains(QDir::toNativeSeparators(cEdited)),
                 qPrintable(cDialogs.seen().value(0).text));
    QCOMPARE(g_cLog.filter("took "), took.isEmpty() ? QStringList() : QStringList("took " + took));
    QFile cOnDisk(cEdited);
    QVERIFY(cOnDisk.open(QIODevice::ReadOnly));
    // The document must have been written in two cases: on Save All, and when the setting is on
    // and the file belongs to the project. In the others the disk keeps "saved" and the document
    // stays modified.
    const bool bSaved = answer == "Save All" || (saveBeforeBuild && fileOfProject);
    QCOMPARE(QString::fromUtf8(cOnDisk.readAll()), bSaved ? QString("edited") : QString("saved"));
    QCOMPARE(cDocument.isModified(), !bSaved);
    QCOMPARE(cStarted.count(), command == "Run" && !took.isEmpty() ? 1 : 0);
    // A run started by a "Run" row is ended here, so that the next test finds no current run
    // control.
    if (RunControl* pControl = ProjectExplorerPlugin::currentRunControl()) {
        pControl->stop();
        QVERIFY(QTest::qWaitFor([] { return !ProjectExplorerPlugin::currentRunControl(); }, TestSupport::scaledTime(2000)));
    }
}

// Supplies the program's entry point. The moc include after it is needed because the class with
// Q_OBJECT is defined in this source file and not in a header.
HOST_GUI_TEST_MAIN(TestBuildManager)
#include "tst_buildmanager.moc"
