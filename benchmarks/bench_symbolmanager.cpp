// Adding a large symbol file: the symbol manager's addSymbolFile (library load and source tree) against
// the library's cd_add_symbol_file alone, on a simulated core of a copy of the demo kit. The generated
// file has 10,000 functions in 1,000 units of 10 compile folders; every unit's source exists.

#include "ShippedKit.h"
#include "debugger/engine/SymbolManager.h"

#include "GeneratedSymbolFile.h"
#include "TestCoreServices.h"
#include "common/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Measures what loading a large symbol file costs at two levels, the bare library calls and the
// symbol manager built on them, so that the manager's own share shows in the difference. The
// benchmarks share one set-up, which copies the kit into a temporary folder, writes the ELF beside
// it, opens the kit and attaches to cpu0. The temporary folder is declared before the services and
// is therefore deleted after them. The benchmarks that time an add undo it with the timer paused,
// so that the next iteration starts from the same state.
struct Fixture
{
    QTemporaryDir folder;
    std::string elf;
    TestSupport::TestCoreServices services;

    Fixture()
    {
        const QString cKit = folder.path() + "/kit";
        Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr);
        elf = GeneratedSymbolFile::write(folder.path());
        services.openKit(cKit);
        services.attach("cpu0", "device://sim/solo/cpu0");
    }
};

// Built on the first call, which comes from inside a running benchmark: the Qt application object
// exists by then, and the slow kit copy stays outside the timed loops.
Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

void BM_LibraryAddsSymbolFile(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    auto* pApi = cFixture.services.table("cpu0");
    void* pHandle = cFixture.services.handle("cpu0");
    for (auto _ : io_cState) {
        uint64_t nHandle = 0;
        if (pApi->cd_add_symbol_file(cFixture.elf.c_str(), pHandle, &nHandle) != 0) {
            io_cState.SkipWithError("cd_add_symbol_file failed");
            break;
        }
        // The removal is untimed but has to happen in each pass, or the next add would meet a file
        // that is already loaded.
        io_cState.PauseTiming();
        pApi->cd_remove_symbol_file(nHandle);
        io_cState.ResumeTiming();
    }
}

// What the source tree asks of the library once the file is loaded: every unit's logical and physical path.
void BM_LibraryAnswersUnitPaths(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    auto* pApi = cFixture.services.table("cpu0");
    void* pHandle = cFixture.services.handle("cpu0");
    for (auto _ : io_cState) {
        io_cState.PauseTiming();
        uint64_t nHandle = 0;
        if (pApi->cd_add_symbol_file(cFixture.elf.c_str(), pHandle, &nHandle) != 0) {
            io_cState.SkipWithError("cd_add_symbol_file failed");
            break;
        }
        io_cState.ResumeTiming();
        // One pass makes 1 call for the folder list, 10 for the unit lists and 2,000 for the
        // paths, two for each of the 1,000 units. The path texts are not looked at; only the cost
        // of asking counts.
        Morvanth::Device::HandleList cFolders{0, nullptr};
        pApi->cd_get_compile_dir_list(nHandle, &cFolders);
        for (uint32_t nFolder = 0; nFolder < cFolders.count; ++nFolder) {
            Morvanth::Device::HandleList cUnits{0, nullptr};
            pApi->cd_get_compile_units(cFolders.handles[nFolder], &cUnits);
            for (uint32_t nUnit = 0; nUnit < cUnits.count; ++nUnit) {
                const char* pText = nullptr;
                pApi->cd_get_logical_path(cUnits.handles[nUnit], &pText);
                pApi->cd_get_physical_path(cUnits.handles[nUnit], &pText);
            }
            pApi->cd_free_compile_units(&cUnits);
        }
        // Freed only after the loop, which reads the folder handles out of this list.
        pApi->cd_free_compile_dir_list(&cFolders);
        io_cState.PauseTiming();
        pApi->cd_remove_symbol_file(nHandle);
        io_cState.ResumeTiming();
    }
}

void BM_ManagerAddsSymbolFile(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    size_t nNodes = 0;
    for (auto _ : io_cState) {
        // A new manager in each pass carries no record over from the last one. Its construction
        // and destruction are timed too, as the clock runs again before the closing brace.
        Morvanth::Debugger::SymbolManager cManager(&cFixture.services);
        if (!cManager.addSymbolFile("cpu0", cFixture.elf)) {
            io_cState.SkipWithError("addSymbolFile failed");
            break;
        }
        io_cState.PauseTiming();
        // Read before the unload below, while the record still exists.
        nNodes = cManager.symbolFile(0)->fileTree.size();
        cManager.unloadSymbolFiles("");
        io_cState.ResumeTiming();
    }
    io_cState.counters["tree nodes"] = double(nNodes);
}

// The source tree alone, built again for a file the library holds already: the library's answers per unit
// (BM_LibraryAnswersUnitPaths) and the tree's own work.
void BM_ManagerBuildsTree(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    Morvanth::Debugger::SymbolManager cManager(&cFixture.services);
    if (!cManager.addSymbolFile("cpu0", cFixture.elf)) {
        io_cState.SkipWithError("addSymbolFile failed");
        return;
    }
    Morvanth::Debugger::SymbolFile& cRecord = *cManager.symbolFile(0);
    // Drops the last part of the path to get the ELF's folder: /tmp/a/big.elf gives /tmp/a.
    const QStringList cFolders{QString::fromStdString(cFixture.elf).section('/', 0, -2)};
    for (auto _ : io_cState) {
        if (!cManager.getFileList(cRecord, cFolders)) {
            io_cState.SkipWithError("getFileList failed");
            break;
        }
    }
    io_cState.counters["tree nodes"] = double(cRecord.fileTree.size());
}

BENCHMARK(BM_LibraryAddsSymbolFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryAnswersUnitPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerAddsSymbolFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerBuildsTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
