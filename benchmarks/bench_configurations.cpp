// The kit model loading 50 installed kits (each with four extension folders of five files) from the registry,
// 10,000 kit:// look-ups answered from memory, and the folder check that the options page runs per key press.
#include "GeneratedKits.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "config/KitFiles.h"
#include "config/MergeDumpMemo.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/xattr.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace Maker = Sim::KitMaker;
using Morvanth::Config::Configurations;
using Morvanth::Config::MergeDumpMemo;
using Morvanth::Config::UriList;
using Morvanth::Config::mergeDumpPath;

constexpr int kKits = 50;
using GeneratedKits::kFolders;
constexpr int kLookups = 10000;
const char kCompatibility[] = "{5A1E0C2D-0000-4000-8000-000000000001}";

Maker::Kit makeKit(int in_nKit)
{
    Maker::Kit kit = GeneratedKits::makeKit(in_nKit, kCompatibility);
    kit.folders[0].files[0].pluginsXml =
        "<debug><system><device>lib/dc.so</device><coredebug>lib/cd.so</coredebug></system></debug>";
    return kit;
}

struct Fixture
{
    QTemporaryDir base;
    std::string spareKit;
    std::string xmlFolder;

    Fixture()
    {
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(base.filePath("registry.json")));
        for (int k = 0; k < kKits; ++k) {
            const std::string folder = base.path().toStdString() + "/kit" + std::to_string(k);
            if (!Maker::writeKit(folder, makeKit(k)) || dk_add_kit(folder.c_str()) != DK_OK)
                std::abort();
        }
        spareKit = base.path().toStdString() + "/spare";
        xmlFolder = base.path().toStdString() + "/xml";
        if (!Maker::writeKit(spareKit, makeKit(kKits)))
            std::abort();
        for (int n = 0; n < 200; ++n)
            if (!Maker::writeFile(xmlFolder + "/file" + std::to_string(n) + ".xml",
                                  "<project><item name=\"" + std::to_string(n) + "\">text</item></project>"))
                std::abort();
        if (Configurations::instance()->configure("db.xml", kCompatibility, true) != DK_OK
            || Configurations::instance()->kits(false).size() != std::size_t(kKits))
            std::abort();
        // As at a later start of the IDE: the dumps stamped by a load once files have not changed for a while
        // (stamps of files changed within the last seconds are not trusted).
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));
        if (Configurations::instance()->configure("db.xml", kCompatibility, true) != DK_OK)
            std::abort();
    }
};

Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

void BM_LoadInstalledKits(benchmark::State& in_cState)
{
    Configurations* model = Configurations::instance();
    fixture();
    for (auto _ : in_cState) {
        if (model->reloadKits() != DK_OK)
            in_cState.SkipWithError("reload failed");
    }
    in_cState.counters["kits"] = double(model->kits(true).size());
    in_cState.counters["entries per kit"] = double(model->kits(true)[0]->allConfigurations.size()
                                                   + model->kits(true)[0]->commands.size());
}
BENCHMARK(BM_LoadInstalledKits)->Unit(benchmark::kMillisecond);

// The merged dumps of the installed kits.
std::vector<std::string> dumpPaths(const Fixture& in_cKits)
{
    std::vector<std::string> paths;
    for (int k = 0; k < kKits; ++k) {
        const std::string folder = in_cKits.base.path().toStdString() + "/kit" + std::to_string(k);
        paths.push_back(mergeDumpPath(folder));
        for (int f = 0; f < kFolders; ++f)
            paths.push_back(mergeDumpPath(folder + "/ext/p" + std::to_string(f)));
    }
    return paths;
}

// As the plug-in loads them at start-up: checksums not verified, and nothing known yet in the process of the
// merged dumps; their stamps from the start before say that each still holds its tree. Process time counts
// every thread.
void BM_LoadInstalledKitsAtStartup(benchmark::State& in_cState)
{
    Configurations* model = Configurations::instance();
    const std::vector<std::string> dumps = dumpPaths(fixture());
    for (auto _ : in_cState) {
        in_cState.PauseTiming();
        for (const std::string& dump : dumps)
            MergeDumpMemo::shared().forget(dump);
        in_cState.ResumeTiming();
        if (model->configure("db.xml", kCompatibility, false) != DK_OK)
            in_cState.SkipWithError("reload failed");
    }
    model->configure("db.xml", kCompatibility, true);
}
BENCHMARK(BM_LoadInstalledKitsAtStartup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same without stamps: each dump is printed and compared once (and stamped).
void BM_LoadInstalledKitsAtFirstStartup(benchmark::State& in_cState)
{
    Configurations* model = Configurations::instance();
    const std::vector<std::string> dumps = dumpPaths(fixture());
    for (auto _ : in_cState) {
        in_cState.PauseTiming();
        for (const std::string& dump : dumps) {
            MergeDumpMemo::shared().forget(dump);
            ::removexattr(dump.c_str(), "user.zelk.merge-inputs");
        }
        in_cState.ResumeTiming();
        if (model->configure("db.xml", kCompatibility, false) != DK_OK)
            in_cState.SkipWithError("reload failed");
    }
    model->configure("db.xml", kCompatibility, true);
}
BENCHMARK(BM_LoadInstalledKitsAtFirstStartup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The kit functions' listing alone (one of the three reads of each kit in a reload).
void BM_ListKitsOnly(benchmark::State& in_cState)
{
    fixture();
    for (auto _ : in_cState) {
        DK_KIT* kits = nullptr;
        if (dk_list_kits(nullptr, &kits) != DK_OK || dk_free_kit_list(&kits) != DK_OK)
            in_cState.SkipWithError("listing failed");
    }
}
BENCHMARK(BM_ListKitsOnly)->Unit(benchmark::kMillisecond);

// 10,000 look-ups over every kit: entries that exist (in other letter case and with doubled slashes) and absent ones.
void BM_UriLookups(benchmark::State& in_cState)
{
    Configurations* model = Configurations::instance();
    fixture();
    std::vector<std::pair<const UriList*, std::string>> queries;
    std::mt19937 random(7);
    const auto& kits = model->kits(true);
    for (int i = 0; i < kLookups; ++i) {
        const Configurations::Kit* kit = kits[random() % kits.size()];
        const UriList& list = i % 2 ? kit->commands : kit->allConfigurations;
        std::string uri = list[random() % list.size()].first;
        if (i % 5 == 0)
            uri.replace(0, 6, "KIT:///");
        else if (i % 7 == 0)
            uri += "/absent";
        queries.emplace_back(&list, uri);
    }
    std::size_t found = 0;
    for (auto _ : in_cState) {
        found = 0;
        for (const auto& query : queries)
            found += !Configurations::uriValue(*query.first, query.second).empty();
        benchmark::DoNotOptimize(found);
    }
    in_cState.counters["found"] = double(found);
    in_cState.counters["lookups"] = double(kLookups);
}
BENCHMARK(BM_UriLookups)->Unit(benchmark::kMicrosecond);

// What one key press in the options page costs when the text is a kit folder, or a folder of 200 XML files.
void folderCheck(benchmark::State& in_cState, const std::string& in_cFolder)
{
    Configurations* model = Configurations::instance();
    for (auto _ : in_cState) {
        const Configurations::Kit* kit = model->findKitByPath(in_cFolder);
        const DK_HANDLE handle = kit ? DK_INVALID_HANDLE : dk_open(nullptr, in_cFolder.c_str());
        if (handle != DK_INVALID_HANDLE) {
            DK_INFO info;
            if (dk_get_info(handle, &info) == DK_OK)
                kit = model->findKit(info.uri);
            dk_close(handle);
        }
        benchmark::DoNotOptimize(kit ? DK_OK : model->testCompatibility(in_cFolder));
    }
}

void BM_FolderCheckKit(benchmark::State& in_cState)
{
    folderCheck(in_cState, fixture().spareKit);
}
BENCHMARK(BM_FolderCheckKit)->Unit(benchmark::kMillisecond);

void BM_FolderCheckXmlFolder(benchmark::State& in_cState)
{
    folderCheck(in_cState, fixture().xmlFolder);
}
BENCHMARK(BM_FolderCheckXmlFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
