// Reading 50 kits with 20 extension files each into their information records (merging, checksum
// passes, extension chains), against tinyxml2 parsing the same files and nothing else; and the same kits
// read again once their records are kept (the tool chains restored after the kit model's load).
#include "GeneratedKits.h"
#include "config/WinDevkitManager.h"
#include "config/KitFiles.h"
#include "config/KitRecordCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Maker = Sim::KitMaker;
using Morvanth::Config::DevkitManager;
using Morvanth::Config::KitRecordCache;
using Morvanth::Config::WinDevkitManager;

constexpr int kKits = 50;
using GeneratedKits::kFolders;

using GeneratedKits::makeKit;

bool readKits(DevkitManager& in_cManager, const std::vector<std::string>& in_cFolders);

// Kits installed and read (their merged dumps written) a while before: changes younger than the merged
// dump memo's safety margin would keep every load printing its dump.
struct Kits
{
    QTemporaryDir base;
    std::vector<std::string> folders;
    std::vector<std::string> files;

    Kits()
    {
        for (int k = 0; k < kKits; ++k) {
            const std::string folder = base.path().toStdString() + "/kit" + std::to_string(k);
            if (!Maker::writeKit(folder, makeKit(k)))
                std::abort();
            folders.push_back(folder);
            for (const std::string& file : Morvanth::Config::listDescriptionFiles(folder))
                files.push_back(file);
            for (int f = 0; f < kFolders; ++f)
                for (const std::string& file :
                     Morvanth::Config::listDescriptionFiles(folder + "/ext/p" + std::to_string(f)))
                    files.push_back(file);
        }
        WinDevkitManager manager;
        if (!readKits(manager, folders))
            std::abort();
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
};

Kits& kits()
{
    static Kits s_cKits;
    return s_cKits;
}

bool readKits(DevkitManager& in_cManager, const std::vector<std::string>& in_cFolders)
{
    bool valid = true;
    for (const std::string& folder : in_cFolders) {
        DevkitManager::LockList locks;
        DK_INFO info{};
        if (in_cManager.kitInfo(folder, locks, true, &info) != DK_OK || !(info.flags & DK_FLAG_VALID))
            valid = false;
        for (DK_INFO* extension = info.next; extension;) {
            DK_INFO* next = extension->next;
            in_cManager.release(DevkitManager::Pool::ExtensionRecords, extension);
            extension = next;
        }
    }
    return valid;
}

void readKits(benchmark::State& in_cState, DevkitManager& in_cManager, const Kits& in_cKits)
{
    if (!readKits(in_cManager, in_cKits.folders))
        in_cState.SkipWithError("kit not read as valid");
}

// The merged dumps already hold what a load writes, as on every load after the first; no record is kept.
void BM_KitInfo(benchmark::State& in_cState)
{
    WinDevkitManager manager;
    const Kits& fixture = kits();
    for (auto _ : in_cState) {
        in_cState.PauseTiming();
        KitRecordCache::shared().clear();
        in_cState.ResumeTiming();
        readKits(in_cState, manager, fixture);
    }
    in_cState.counters["files"] = double(fixture.files.size());
}
BENCHMARK(BM_KitInfo)->Unit(benchmark::kMillisecond);

// The records kept by an earlier read, each checked against the stamps of what it was read from.
void BM_KitInfoKept(benchmark::State& in_cState)
{
    WinDevkitManager manager;
    const Kits& fixture = kits();
    readKits(in_cState, manager, fixture);
    for (auto _ : in_cState)
        readKits(in_cState, manager, fixture);
}
BENCHMARK(BM_KitInfoKept)->Unit(benchmark::kMillisecond);

// Every merged dump written anew.
void BM_KitInfoWritingDumps(benchmark::State& in_cState)
{
    WinDevkitManager manager;
    const Kits& fixture = kits();
    for (auto _ : in_cState) {
        in_cState.PauseTiming();
        KitRecordCache::shared().clear();
        for (const std::string& folder : fixture.folders) {
            QFile::remove(QString::fromStdString(Morvanth::Config::mergeDumpPath(folder)));
            for (int f = 0; f < kFolders; ++f)
                QFile::remove(QString::fromStdString(
                    Morvanth::Config::mergeDumpPath(folder + "/ext/p" + std::to_string(f))));
        }
        in_cState.ResumeTiming();
        readKits(in_cState, manager, fixture);
    }
}
BENCHMARK(BM_KitInfoWritingDumps)->Unit(benchmark::kMillisecond);

void BM_BareParse(benchmark::State& in_cState)
{
    const Kits& fixture = kits();
    for (auto _ : in_cState) {
        for (const std::string& file : fixture.files) {
            tinyxml2::XMLDocument document;
            if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
                in_cState.SkipWithError("file not parsed");
            benchmark::DoNotOptimize(document.RootElement());
        }
    }
    in_cState.counters["files"] = double(kits().files.size());
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
