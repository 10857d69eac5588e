// Start-up of the whole IDE process with 50 installed kits registered in a sandbox: with the plug-in and with
// --no-plugins, side by side. Each run starts the IDE offscreen with --quit-after-start (it quits once it is
// idle after showing its window); the first run of each kind before timing lets the IDE store its kits and
// tool chains, as at every later start. ZELK_BENCH_IDE names another IDE program to compare with (the plug-in
// beside it).
#include "GeneratedKits.h"
#include "config/DevkitFunctions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// The IDE's own start-up time as it prints it, or -1 when the run failed.
double startIde(bool in_bPlugins)
{
    QStringList cArguments{"--quit-after-start", "--settings-path",
                           fixture().base.filePath(in_bPlugins ? "config-plugin" : "config-none")};
    if (!in_bPlugins)
        cArguments << "--no-plugins";
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
    cProcess.setProcessEnvironment(cEnvironment);
    cProcess.setProcessChannelMode(QProcess::MergedChannels);
    const QString cProgram = qEnvironmentVariable("ZELK_BENCH_IDE", QStringLiteral(IDE_PROGRAM));
    cProcess.start(cProgram, cArguments);
    if (!cProcess.waitForFinished(60000) || cProcess.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch cMatch =
        QRegularExpression(QStringLiteral("started in (\\d+) ms")).match(QString::fromLocal8Bit(cProcess.readAll()));
    return cMatch.hasMatch() ? cMatch.captured(1).toDouble() : -1;
}

void BM_IdeStartup(benchmark::State& in_cState, bool in_bPlugins)
{
    if (startIde(in_bPlugins) < 0) {
        in_cState.SkipWithError("the IDE did not start");
        return;
    }
    double nReported = 0;
    for (auto _ : in_cState) {
        const double nMs = startIde(in_bPlugins);
        if (nMs < 0) {
            in_cState.SkipWithError("the IDE did not start");
            return;
        }
        nReported += nMs;
    }
    in_cState.counters["reported ms"] = benchmark::Counter(nReported, benchmark::Counter::kAvgIterations);
    in_cState.counters["kits"] = kKits;
}
BENCHMARK_CAPTURE(BM_IdeStartup, no_plugins, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_IdeStartup, with_plugin, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
