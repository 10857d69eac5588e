// Finalising the deploy queue of a generated session of 50 projects (25 deploying themselves, 25 deferring to
// one of them; p10, p20, p30 and p40 are final deploys left out of the run, p0 is the start-up project) through the deploy steps' three stages, against
// queueing the same run's steps and names as the build manager does without any stage, in one run, and their ratio.
#include "ShippedKit.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/projects/Project.h"

#include "PluginKits.h"
#include "TestProjectType.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "utils/MimeDatabase.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// An odd project defers to the number just below it, so its target exists whatever the count. With
// 50, leaving out p10, p20, p30 and p40 puts 46 entries in the run.
constexpr int kProjects = 50;
const char kMime[] =
    "<?xml version='1.0'?>\n<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "<mime-type type='text/x-zelk-project'><sub-class-of type='text/plain'/><glob pattern='*.x2p' weight='20'/>"
    "</mime-type>\n<mime-type type='text/x-zelk-workspace'><sub-class-of type='text/plain'/>"
    "<glob pattern='*.x2w' weight='20'/></mime-type>\n</mime-info>\n";

// Even projects deploy themselves (every tenth as a final deploy), odd ones defer to the even one before them.
QByteArray projectText(int in_nProject, const QByteArray& in_cKit)
{
    // A multiple of ten is also even, so a final deploy never carries a deferral of its own. But
    // p11, p21, p31 and p41 defer to final deploys that are left out of the run.
    const QByteArray cOptions = in_nProject % 10 == 0 ? "build|deploy|finalDeploy" : "build|deploy";
    // For p7 this gives p6 as the deploy project; an even project gets an empty string, which adds
    // no element to the text below.
    const QByteArray cDeferral =
        in_nProject % 2 ? "<deployProject>p" + QByteArray::number(in_nProject - 1) + "</deployProject>" : QByteArray();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"p" + QByteArray::number(in_nProject)
           + "\"><file path=\"main.asm\"/><configurations defaultKit=\"" + in_cKit + "\" default=\"Debug\">"
             "<configuration name=\"Debug\" kit=\"" + in_cKit + "\" options=\"" + cOptions + "\">"
             "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://sim</devkitGroup>"
             "<target>device</target>" + cDeferral + "</configuration></configurations>"
             "<targets><target name=\"device\"/></targets></project>\n";
}

// Being noreturn, it lets callers use a pointer straight after checking it. abort() runs no
// destructors, so the fixture is not torn down.
[[noreturn]] void fail(const char* in_pText)
{
    std::fprintf(stderr, "bench_deployqueue: %s\n", in_pText);
    std::abort();
}

// Members are destroyed in reverse order, so the directory holding the project files goes last,
// after the factories and the explorer.
struct Fixture
{
    QTemporaryDir base;
    std::unique_ptr<TestProjects::ExplorerFixture> explorer;
    std::unique_ptr<PluginKits::Factories> factories;
    // Runs parallel to names: index i in both is the same project. The pointers are borrowed from
    // the projects' deploy configurations, so the projects must stay open while the benchmarks
    // run.
    QList<ProjectExplorer::BuildStepList*> lists;
    QStringList names;

    Fixture()
    {
        if (!PluginKits::installWithDemoKit(base, {}, TestSupport::shippedKit(ZELK_DEMO_KIT)))
            fail("the demo kit cannot be installed");
        if (!Utils::MimeDatabase::addMimeTypes(kMime))
            fail("the project MIME type cannot be added");
        explorer = std::make_unique<TestProjects::ExplorerFixture>();
        // The demo kit's identity as the kit model has it.
        const QByteArray cKit = QByteArray::fromStdString(PluginKits::firstKit());
        ProjectExplorer::Kit* pKit = PluginKits::registerKit(cKit.toStdString());
        if (!pKit)
            fail("the demo kit cannot be registered");
        ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
        factories = std::make_unique<PluginKits::Factories>();
        ProjectExplorer::ProjectManager::registerProjectType<Morvanth::Vrn::Projects::Project>(
            QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
        QStringList cFiles;
        for (int p = 0; p < kProjects; ++p) {
            cFiles << base.filePath(QStringLiteral("ws/p%1.x2p").arg(p));
            QDir().mkpath(base.filePath("ws"));
            // The file closes at the end of each pass, so its text is flushed to disk before the
            // projects are opened.
            QFile cFile(cFiles.last());
            if (!cFile.open(QIODevice::WriteOnly) || cFile.write(projectText(p, cKit)) <= 0)
                fail("a project file cannot be written");
        }
        ProjectExplorer::ProjectExplorerPlugin::openProjects(cFiles);
        const QList<ProjectExplorer::Project*> cProjects = ProjectExplorer::SessionManager::projects();
        if (cProjects.size() != kProjects)
            fail("not every project opened");
        // A project makes its targets once it has loaded, from the event loop.
        for (ProjectExplorer::Project* pProject : cProjects) {
            // The spy is connected before the state is checked, and wait() runs the event loop.
            // Other projects may finish during that wait; they then report that they are not
            // parsing and are passed over without waiting.
            QSignalSpy cParsed(pProject, &ProjectExplorer::Project::parsingFinished);
            if (pProject->isParsing() && !cParsed.wait(10000))
                fail("a project did not finish loading");
        }
        for (ProjectExplorer::Project* pProject : cProjects) {
            // Reads the number back from the name projectText() wrote: "p30" gives 30 and is
            // skipped, while "p0" gives 0 and stays in through the second condition.
            const int nNumber = pProject->displayName().mid(1).toInt();
            if (nNumber % 10 == 0 && nNumber > 0)
                continue;
            ProjectExplorer::Target* pTarget = pProject->activeTarget();
            if (!pTarget || !pTarget->activeDeployConfiguration())
                fail("a project has no target with a deploy configuration");
            lists << pTarget->activeDeployConfiguration()->stepList();
            names << pProject->displayName();
        }
    }
};

// Benchmark functions receive only their state, so the fixture reaches them through this pointer,
// which main() sets before running them.
Fixture* g_pFixture = nullptr;

// The steps and names of the run, as the build manager queues them.
void queue(QList<ProjectExplorer::BuildStep*>& out_cSteps, QStringList& out_cNames)
{
    out_cSteps.clear();
    out_cNames.clear();
    for (int i = 0; i < g_pFixture->lists.size(); ++i) {
        for (ProjectExplorer::BuildStep* pStep : g_pFixture->lists.at(i)->steps()) {
            if (pStep->enabled()) {
                out_cSteps << pStep;
                out_cNames << g_pFixture->names.at(i);
            }
        }
    }
}

void BM_QueueOnly(benchmark::State& state)
{
    QList<ProjectExplorer::BuildStep*> cSteps;
    QStringList cNames;
    for (auto _ : state) {
        queue(cSteps, cNames);
        benchmark::DoNotOptimize(cSteps.size());
    }
    state.counters["steps"] = double(cSteps.size());
}

// Queueing is repeated inside the timed loop because the stages work on the queue itself. The time
// therefore includes queueing: a ratio of 3.0 means finalising took twice as long as queueing.
void BM_QueueAndFinalise(benchmark::State& state)
{
    QList<ProjectExplorer::BuildStep*> cSteps;
    QStringList cNames;
    for (auto _ : state) {
        queue(cSteps, cNames);
        // Taken before the first stage, so every stage is given the full original run even if
        // cSteps has changed since.
        const QList<const ProjectExplorer::BuildStep*> cAll(cSteps.cbegin(), cSteps.cend());
        for (size_t nStage = 0; nStage < 3; ++nStage) {
            // The loop walks a copy because cSteps is handed to each call and may change under it.
            // A step dropped during a stage still gets its call in that stage, but not in the
            // next.
            const QList<ProjectExplorer::BuildStep*> cStageSteps = cSteps;
            for (ProjectExplorer::BuildStep* pStep : cStageSteps)
                pStep->finalizeSteps(nStage, cAll, cSteps, cNames);
        }
        benchmark::DoNotOptimize(cSteps.size());
    }
    // Counts the steps left after the last stage, to compare with the count BM_QueueOnly reports.
    state.counters["steps"] = double(cSteps.size());
}

// Prints the runs as the console does and keeps each one's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& in_cRuns) override
    {
        for (const Run& cRun : in_cRuns)
            times[cRun.run_name.function_name] = cRun.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(in_cRuns);
    }

    std::map<std::string, double> times;
};

// Both benchmarks use the same unit, since the adjusted times are divided by each other directly.
BENCHMARK(BM_QueueOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_QueueAndFinalise)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QApplication cApplication(argc, argv);
    QTimer cCloser;
    // A modal dialog would wait forever with nobody to answer it. The timer also fires in the
    // dialog's own event loop and closes the active one, at most one per 100 ms tick.
    QObject::connect(&cCloser, &QTimer::timeout, [] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            fprintf(stderr, "closing dialog: %s\n", qPrintable(pModal->windowTitle()));
            pModal->close();
        }
    });
    cCloser.start(100);
    // Built after the application and the running timer, because loading needs the event loop and
    // may open dialogs; destroyed before both.
    Fixture cFixture;
    g_pFixture = &cFixture;
    std::printf("build type: %s\n", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    RatioReporter cReporter;
    benchmark::RunSpecifiedBenchmarks(&cReporter);
    // A benchmark that was filtered out has no entry, so the lookup gives 0 and the ratio is not
    // printed.
    const double nQueue = cReporter.times["BM_QueueOnly"];
    const double nFinalise = cReporter.times["BM_QueueAndFinalise"];
    if (nQueue > 0 && nFinalise > 0)
        std::printf("queue and finalise / queue only: %.1f\n", nFinalise / nQueue);
    benchmark::Shutdown();
    return 0;
}
