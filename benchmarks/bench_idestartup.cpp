// Start-up of the whole IDE process with 50 installed kits registered in a sandbox: with the plug-in and with
// --no-plugins, side by side. Each run starts the IDE offscreen with --quit-after-start (it quits once it is
// idle after showing its window); the runs of each kind before timing let the IDE store its kits, tool
// chains and merged kit files, as at every later start. Time is the whole process; the counters are the IDE's own figures:
// until its main window's first paint and until it was first idle after showing it. ZELK_BENCH_IDE names another IDE program to compare with (the plug-in
// beside it). The third run starts with the plug-in, then switches to the Debug mode once the window was painted:
// its views are made on that first switch, whose time until the IDE is idle again is counted. ZELK_BENCH_KEEP
// keeps the sandbox.
#include "GeneratedKits.h"
#include "config/DevkitFunctions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kKits = 50;
const char kCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

struct Fixture
{
    QTemporaryDir base;

    Fixture()
    {
        // ZELK_BENCH_KEEP leaves the sandbox in place (printed) to start the IDE in it by hand.
        if (qEnvironmentVariableIsSet("ZELK_BENCH_KEEP")) {
            base.setAutoRemove(false);
            std::fprintf(stderr, "sandbox %s\n", qPrintable(base.path()));
        }
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(base.filePath("registry.json")));
        for (int k = 0; k < kKits; ++k) {
            const std::string folder = base.path().toStdString() + "/kit" + std::to_string(k);
            if (!GeneratedKits::Maker::writeKit(folder, GeneratedKits::makeKit(k, kCompatibility))
                || dk_add_kit(folder.c_str()) != DK_OK)
                std::abort();
        }
    }
};

Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

struct Times
{
    double firstPaint = -1;
    double idle = -1;
    double mode = -1;
};

const char kDebugMode[] = "Debugger.DebugMode";

// The IDE's own start-up times as it prints them; negative when the run failed.
Times startIde(bool in_bPlugins, const char* in_pMode = nullptr)
{
    QStringList cArguments{"--quit-after-start", "--settings-path",
                           fixture().base.filePath(in_bPlugins ? "config-plugin" : "config-none")};
    if (!in_bPlugins)
        cArguments << "--no-plugins";
    if (in_pMode)
        cArguments << "--mode-after-start" << QLatin1String(in_pMode);
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.setProcessChannelMode(QProcess::MergedChannels);
    const QString cProgram = qEnvironmentVariable("ZELK_BENCH_IDE", QStringLiteral(IDE_PROGRAM));
    cProcess.start(cProgram, cArguments);
    if (!cProcess.waitForFinished(60000) || cProcess.exitCode() != 0)
        return {};
    const QString cOutput = QString::fromLocal8Bit(cProcess.readAll());
    const auto figure = [&cOutput](const char* in_pPattern) {
        const QRegularExpressionMatch cMatch = QRegularExpression(QLatin1String(in_pPattern)).match(cOutput);
        return cMatch.hasMatch() ? cMatch.captured(1).toDouble() : -1;
    };
    return {figure("first paint in (\\d+) ms"), figure("started in (\\d+) ms"), figure("shown in (\\d+) ms")};
}

void BM_IdeStartup(benchmark::State& in_cState, bool in_bPlugins)
{
    // A later start: the kits' merged files count as current only once they are a few seconds old, so the
    // warm-up start is repeated after pauses: the second marks the merged files, the third keeps what it read of
    // the kits for later starts.
    for (int nRun = 0; nRun < 3; ++nRun) {
        if (nRun > 0)
            QThread::msleep(2600);
        if (startIde(in_bPlugins).idle < 0) {
            in_cState.SkipWithError("the IDE did not start");
            return;
        }
    }
    double nPaint = 0;
    double nIdle = 0;
    for (auto _ : in_cState) {
        const Times cTimes = startIde(in_bPlugins);
        if (cTimes.idle < 0 || cTimes.firstPaint < 0) {
            in_cState.SkipWithError("the IDE did not start");
            return;
        }
        nPaint += cTimes.firstPaint;
        nIdle += cTimes.idle;
    }
    in_cState.counters["first paint ms"] = benchmark::Counter(nPaint, benchmark::Counter::kAvgIterations);
    in_cState.counters["idle ms"] = benchmark::Counter(nIdle, benchmark::Counter::kAvgIterations);
    in_cState.counters["kits"] = kKits;
}
BENCHMARK_CAPTURE(BM_IdeStartup, no_plugins, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_IdeStartup, with_plugin, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The first switch to the Debug mode after a start with the plug-in (the warm-up starts ran above).
void BM_DebugModeFirstShown(benchmark::State& in_cState)
{
    double nPaint = 0;
    double nMode = 0;
    for (auto _ : in_cState) {
        const Times cTimes = startIde(true, kDebugMode);
        if (cTimes.mode < 0 || cTimes.firstPaint < 0) {
            in_cState.SkipWithError("the IDE did not show the Debug mode");
            return;
        }
        nPaint += cTimes.firstPaint;
        nMode += cTimes.mode;
    }
    in_cState.counters["first paint ms"] = benchmark::Counter(nPaint, benchmark::Counter::kAvgIterations);
    in_cState.counters["debug mode ms"] = benchmark::Counter(nMode, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DebugModeFirstShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
