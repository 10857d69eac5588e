// The device list of 16 kits whose enumerators each take about 200 ms (the simulated library's listing is
// slowed by the kit default SIM_DELAY_MS): all kits at once, one thread per kit, against one kit after the
// other.
#include "BoardStore.h"
#include "KitMaker.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace Maker = Sim::KitMaker;
using Morvanth::Config::Configurations;

// One board goes into each kit, so this is also the device count the benchmarks expect.
constexpr int kKits = 16;
// Milliseconds, written into each kit as SIM_DELAY_MS; 16 kits one after the other therefore wait
// at least 16 * 200 = 3200 ms, against about 200 ms when they overlap.
constexpr int kDelay = 200;
// Stamped into each generated kit and passed to configure() as well, so both sides have to use the
// same string.
const char kCompatibility[] = "{5A1E0C2D-0000-4000-8000-000000000001}";

Maker::Kit makeKit(int in_nKit, const std::string& in_cBoards)
{
    Maker::Identity identity;
    identity.uuid = "{K" + std::to_string(in_nKit) + "}";
    identity.devkit = "{Family}";
    identity.version = "1.0.0.0";
    identity.build = "1";
    identity.buildTime = "1700000000";
    identity.target = "amd64";
    identity.compatibility = {kCompatibility};
    identity.name = "Kit " + std::to_string(in_nKit);
    identity.description = "Generated kit";
    identity.buildText = "release";
    Maker::Kit kit = Maker::simpleKit(identity);
    // Replaces the plugin description that simpleKit made. Its root "bin" and the device library
    // name must match the folder and files that writeKit lays out, and in_cBoards is inserted
    // without XML escaping.
    kit.folders[0].files[0].pluginsXml = "<debug><system><root>bin</root><device>libsimdc.so</device><defaults>"
                                         "<SIM_BOARDS>" + in_cBoards + "</SIM_BOARDS><SIM_DELAY_MS>"
                                         + std::to_string(kDelay) + "</SIM_DELAY_MS></defaults></system></debug>";
    return kit;
}

// Builds one complete kit on disk and registers it last, once its description, board and libraries
// are in place. Any failed step ends the process, since a missing kit would falsify the timings.
void writeKit(int in_nKit, const std::string& in_cFolder)
{
    const std::string boards = in_cFolder + "/boards";
    Sim::Board board;
    board.name = "board" + std::to_string(in_nKit);
    board.description = "Board";
    board.cores.push_back(Sim::Core{"core0"});
    QDir().mkpath(QString::fromStdString(in_cFolder + "/bin"));
    QDir().mkpath(QString::fromStdString(boards));
    bool written = Maker::writeKit(in_cFolder, makeKit(in_nKit, boards)) && Sim::BoardStore(boards).create(board);
    // Once a step has failed, the && skips the remaining copies. QFile::copy does not overwrite,
    // which suits the fresh temporary folder.
    for (const char* library : {"libsimdc.so", "libsimcounters.so"})
        written = written && QFile::copy(QString(SIM_LIBRARY_FOLDER "/") + library,
                                         QString::fromStdString(in_cFolder + "/bin/") + library);
    if (!written || dk_add_kit(in_cFolder.c_str()) != DK_OK)
        std::abort();
}

struct Fixture
{
    QTemporaryDir base;

    Fixture()
    {
        // Set before the first dk_add_kit call, so that the registry path already points into the
        // temporary folder when kits are registered.
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(base.filePath("registry.json")));
        for (int k = 0; k < kKits; ++k)
            writeKit(k, base.path().toStdString() + "/kit" + std::to_string(k));
        Configurations* model = Configurations::instance();
        model->setApplicationFolder(APP_DIR);
        if (model->configure(base.filePath("db.xml").toStdString(), kCompatibility, true) != DK_OK
            || model->kits(false).size() != std::size_t(kKits))
            std::abort();
    }
};

// The static is built on the first call, which the benchmarks make ahead of their timed loops, so
// generating the kits is not measured. It is destroyed after main returns, so the folder outlives
// Configurations::release().
Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

void BM_AllKitsAtOnce(benchmark::State& in_cState)
{
    fixture();
    Configurations* model = Configurations::instance();
    for (auto _ : in_cState) {
        if (model->devices(true, true, std::string()).size() != std::size_t(kKits))
            in_cState.SkipWithError("devices missing");
    }
}
// Wall time is needed here: the default processor time of the main thread would leave out waiting
// and work done on other threads.
BENCHMARK(BM_AllKitsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OneKitAfterAnother(benchmark::State& in_cState)
{
    fixture();
    Configurations* model = Configurations::instance();
    // Copies of the identities, taken before timing, so the loop holds no kit pointers across the
    // devices() calls.
    std::vector<std::string> identities;
    for (const Configurations::Kit* kit : model->kits(true))
        identities.emplace_back(kit->info.uri);
    for (auto _ : in_cState) {
        for (const std::string& identity : identities)
            model->devices(true, true, identity);
        // Reads the combined list after the single-kit calls, within the timed part; all 16
        // devices must be there.
        if (model->devices(false, true, std::string()).size() != std::size_t(kKits))
            in_cState.SkipWithError("devices missing");
    }
}
BENCHMARK(BM_OneKitAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One kit alone: the time of a single enumerator.
void BM_OneKit(benchmark::State& in_cState)
{
    fixture();
    Configurations* model = Configurations::instance();
    const std::string identity = model->kits(true).front()->info.uri;
    for (auto _ : in_cState)
        benchmark::DoNotOptimize(model->devices(true, true, identity).size());
}
BENCHMARK(BM_OneKit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs while the application object and the kit folder still exist.
    Configurations::release();
    return 0;
}
