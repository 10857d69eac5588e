// Adding a large symbol file: the symbol manager's addSymbolFile (library load and source tree) against
// the library's cd_add_symbol_file alone, on a simulated core of a copy of the demo kit. The generated
// file has 10,000 functions in 1,000 units of 10 compile folders; every unit's source exists.

#include "debugger/engine/SymbolManager.h"

#include "DebugInfo.h"
#include "SymbolFile.h"
#include "TestCoreServices.h"
#include "common/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    std::string elf;
    TestSupport::TestCoreServices services;

    Fixture()
    {
        const QString cKit = folder.path() + "/kit";
        Morvanth::Common::File::copyDirectory(DEMO_KIT, cKit.toStdString(), true, {}, nullptr, nullptr);
        Sim::DebugInfo cDebug;
        for (uint32_t nFolder = 1; nFolder <= 10; ++nFolder)
            cDebug.folders.push_back({nFolder, "/build/part" + std::to_string(nFolder)});
        uint32_t nAddress = 0;
        for (uint32_t nUnit = 1; nUnit <= 1000; ++nUnit) {
            const uint32_t nFolder = (nUnit - 1) / 100 + 1;
            const std::string cName = "unit" + std::to_string(nUnit) + ".c";
            cDebug.units.push_back({nUnit, nFolder, 0, cDebug.folders[nFolder - 1].path + "/" + cName});
            const QString cLocal = folder.path() + "/src/build/part" + QString::number(nFolder);
            QDir().mkpath(cLocal);
            QFile(cLocal + "/" + QString::fromStdString(cName)).open(QIODevice::WriteOnly);
            for (uint32_t nFunction = 0; nFunction < 10; ++nFunction, nAddress += 8) {
                cDebug.lines.push_back({nAddress, nUnit, nFunction * 3 + 1});
                cDebug.functions.push_back({uint32_t(cDebug.functions.size() + 1), nUnit, nAddress, nAddress + 8,
                                            nFunction * 3 + 1, "f" + std::to_string(cDebug.functions.size())});
            }
        }
        Sim::SymbolFile cFile;
        cFile.sections.push_back({".text", 0, 0, std::vector<uint8_t>(nAddress, 1)});
        cFile.signature = cFile.imageSignature();
        cDebug.write(cFile.records);
        elf = (folder.path() + "/src/build/big.elf").toStdString();
        cFile.save(elf);
        services.openKit(cKit);
        services.attach("cpu0", "device://sim/solo/cpu0");
    }
};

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
        Morvanth::Debugger::SymbolManager cManager(&cFixture.services);
        if (!cManager.addSymbolFile("cpu0", cFixture.elf)) {
            io_cState.SkipWithError("addSymbolFile failed");
            break;
        }
        io_cState.PauseTiming();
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
