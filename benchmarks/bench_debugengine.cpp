// The GUI thread's work for one stop of a core: from the delivery of the run-control report to the end of
// the forced rebuild of the variable lists, on the simulated solo board running a generated program with N
// globals and N locals in its only frame. Every core-debug call is timed on its own, so the time splits into
// the library's and the engine's own (engine_ms: the engine and its managers).

// Before Qt's headers: the assembler has a member named emit.
#include "ShippedKit.h"
#include "Assembler.h"
#include "SymbolFile.h"

#include "EngineFixture.h"
#include "TimedCoreDebug.h"

#include "debugger/engine/DebugEngineCore.h"
#include "debugger/engine/VariableManager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Morvanth::Debugger::CORE_DEBUG;
using TimedCoreDebug::timeLibrary;

std::string program(int in_nCount)
{
    std::string cText = "        .compdir \"/bench\"\n        .unit \"/bench/stop.c\"\n        .type basic, int, 4\n"
                        "        .text\n        .entry main\nmain:   .func main, 1\n        .line 1\n        nop\n"
                        "        .line 2\n        b main\n        .endfunc\n        .data\n";
    cText += "gv:     .space " + std::to_string(4 * in_nCount) + "\nlv:     .space " + std::to_string(4 * in_nCount) + "\n";
    for (int n = 0; n < in_nCount; ++n) {
        const std::string cOffset = std::to_string(4 * n) + ")\n";
        cText += "        .variable global, gv" + std::to_string(n) + ", int, addr(gv + " + cOffset;
        cText += "        .variable local, main, lv" + std::to_string(n) + ", int, addr(lv + " + cOffset;
    }
    return cText;
}

void BM_Stop(benchmark::State& io_cState)
{
    const int nCount = int(io_cState.range(0));
    TestSupport::EngineFixture cFixture;
    if (!cFixture.setUp(QString(TestSupport::shippedKit(DEMO_KIT)))) {
        io_cState.SkipWithError("no kit");
        return;
    }
    Sim::Assembler cAssembler;
    cAssembler.addSource("stop.s", program(nCount));
    Sim::SymbolFile cFile;
    const std::string cElf = (cFixture.kitFolder + QStringLiteral("/stop.elf")).toStdString();
    if (!cAssembler.assemble(cFile) || !cFile.save(cElf)
        || TestSupport::runTool(TestSupport::tool(QStringLiteral("simdeploy")),
                                {QStringLiteral("--boards"), cFixture.boards(), QString::fromStdString(cElf),
                                 QStringLiteral("device://sim/solo")})
               != 0) {
        io_cState.SkipWithError("the generated program did not deploy");
        return;
    }
    Morvanth::Debugger::DebugEngine& cEngine = *cFixture.engine;
    if (!cFixture.connect("device://sim/solo", 0, false, {Morvanth::Debugger::ELF{"cpu0", cElf}})
        || !cEngine.loadSymbols("cpu0")) {
        io_cState.SkipWithError("no connection");
        return;
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    cEngine.getCoreDebug("cpu0", &pApi, &pHandle);
    timeLibrary(pApi);
    const void* pMain = cEngine.createProgramAddress("cpu0", 0);
    pApi->cd_set_program_bp(pHandle, pMain, -1, nullptr);
    cEngine.freeAddress("cpu0", &pMain);
    int nReports = 0;
    auto* pCore = cEngine.findChild<Morvanth::Debugger::DebugEngineCore*>();
    QObject::connect(pCore, &Morvanth::Debugger::DebugEngineCore::coreEvent, pCore, [&] { ++nReports; });
    Morvanth::Debugger::VariableManager& cVariables = *cEngine.variableManager();
    double fLibrary = 0;
    double fTotal = 0;
    QStringList cPaths;
    for (auto _ : io_cState) {
        // The core runs round its loop to the breakpoint; both reports are counted by the library's thread
        // before it queues them to the GUI thread.
        const int nBefore = nReports;
        const uint32_t nIds = pCore->currentEventId();
        pApi->cd_run(pHandle);
        while (pCore->currentEventId() < nIds + 2)
            std::this_thread::yield();
        TimedCoreDebug::libraryNs() = 0;
        const Clock::time_point cStart = Clock::now();
        while (nReports < nBefore + 2)
            QCoreApplication::processEvents();
        cVariables.rebuildLists(QStringLiteral("cpu0"), true);
        const double fSeconds = std::chrono::duration<double>(Clock::now() - cStart).count();
        io_cState.SetIterationTime(fSeconds);
        fTotal += fSeconds;
        fLibrary += double(TimedCoreDebug::libraryNs()) / 1e9;
        // Pending view and variable updates fire outside the measurement.
        cEngine.flushUpdates("cpu0");
        cVariables.flushUpdate(QStringLiteral("cpu0"));
    }
    cVariables.variablePaths(QStringLiteral("cpu0"), false, cPaths);
    const double fIterations = double(io_cState.iterations());
    io_cState.counters["variables"] = double(cPaths.size());
    io_cState.counters["library_ms"] = 1000 * fLibrary / fIterations;
    io_cState.counters["engine_ms"] = 1000 * (fTotal - fLibrary) / fIterations;
    cEngine.disconnectDevice(nullptr);
}

BENCHMARK(BM_Stop)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication cApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
