// A forced list rebuild at a stop: the variable manager's rebuildLists against the same core-debug calls in
// a bare loop, on a simulated core of a copy of the demo kit. The generated program has N globals and a
// function with N locals (each also an active variable of the frame); N is the benchmark's argument.

// First: it includes the assembler, whose member named emit Qt's headers would hide.
#include "GeneratedVariables.h"

#include "debugger/engine/VariableManager.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using Morvanth::Device::VariableHandleList;

using GeneratedVariables::c_nLargest;
using GeneratedVariables::Fixture;

Fixture& fixture()
{
    static Fixture s_cFixture({250, 500, c_nLargest, 5000});
    return s_cFixture;
}

// What the manager asks of each variable it resolves: name, type, lifetime, bit-field test and children.
void describe(Morvanth::Debugger::CORE_DEBUG* in_pApi, const VariableHandleList& in_cList, std::vector<VariableHandleList>& io_cKept)
{
    for (uint32_t n = 0; n < in_cList.count; ++n) {
        void* pVariable = in_cList.handles[n];
        const char* pName = nullptr;
        uint64_t nType = 0;
        int nClass = 0;
        bool bBitfield = false;
        in_pApi->cd_get_variable_name(pVariable, &pName);
        in_pApi->cd_get_type_of_variable(pVariable, &nType);
        in_pApi->cd_is_member_bitfield_ex(nType, &bBitfield);
        in_pApi->cd_get_variable_lifetime_class(pVariable, &nClass);
        VariableHandleList cChildren{0, nullptr};
        if (in_pApi->cd_get_child_variables(pVariable, &cChildren) == 0)
            io_cKept.push_back(cChildren);
    }
    io_cKept.push_back(in_cList);
}

using ListCall = int (*)(void*, void*, VariableHandleList*);

// One pass of the bare calls; a function of its own so that a profiler can count it alone.
[[gnu::noinline]] void bareCalls(Morvanth::Debugger::CORE_DEBUG* in_pApi, void* in_pHandle, void* in_pFrame,
                                 std::vector<VariableHandleList>& io_cKept)
{
    const ListCall aLists[] = {in_pApi->cd_get_asm_cu_variables, in_pApi->cd_get_locals,
                               in_pApi->cd_get_formal_parameters, in_pApi->cd_get_file_scope_statics_by_frame};
    VariableHandleList cList{0, nullptr};
    in_pApi->cd_get_globals(in_pHandle, &cList);
    describe(in_pApi, cList, io_cKept);
    for (ListCall pList : aLists) {
        pList(in_pHandle, in_pFrame, &cList);
        describe(in_pApi, cList, io_cKept);
    }
    in_pApi->cd_get_active_variables(in_pHandle, in_pFrame, 1, 0, &cList);
    describe(in_pApi, cList, io_cKept);
    for (VariableHandleList& cHeld : io_cKept)
        in_pApi->cd_free_variables(in_pHandle, &cHeld);
    io_cKept.clear();
}

void BM_LibraryCalls(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.load(int(io_cState.range(0)))) {
        io_cState.SkipWithError("the generated program did not load");
        return;
    }
    auto* pApi = cFixture.services.table("cpu0");
    void* pHandle = cFixture.services.handle("cpu0");
    void* pFrame = cFixture.services.callStack("cpu0")->frames[0];
    std::vector<VariableHandleList> cKept;
    for (auto _ : io_cState)
        bareCalls(pApi, pHandle, pFrame, cKept);
}

void BM_ManagerRebuild(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.load(int(io_cState.range(0)))) {
        io_cState.SkipWithError("the generated program did not load");
        return;
    }
    Morvanth::Debugger::VariableManager cManager(&cFixture.services);
    // The records exist before the first timed rebuild, as at every stop after the first.
    cManager.rebuildLists("cpu0", true);
    int nVariables = 0;
    for (auto _ : io_cState) {
        if (!cManager.rebuildLists("cpu0", true)) {
            io_cState.SkipWithError("rebuildLists failed");
            break;
        }
        io_cState.PauseTiming();
        QStringList cPaths;
        cManager.variablePaths("cpu0", false, cPaths);
        nVariables = cPaths.size();
        io_cState.ResumeTiming();
    }
    io_cState.counters["variables"] = double(nVariables);
    cManager.reset(true, false);
}

BENCHMARK(BM_LibraryCalls)->Arg(250)->Arg(500)->Arg(c_nLargest)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerRebuild)->Arg(250)->Arg(500)->Arg(c_nLargest)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApplication(argc, argv);
    std::printf("build type: %s\n", ZELK_BUILD_TYPE);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
