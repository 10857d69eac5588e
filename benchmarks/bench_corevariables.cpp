// The Variables view at a stop of the generated program (GeneratedVariables.h: N globals, N locals each also
// an active variable): a first fill and a refresh after a step, each against the variable manager's own
// rebuild and value refresh of the same variables on a manager without views, in one run at 250 and 1,000.

// First: it includes the assembler, whose member named emit Qt's headers would hide.
#include "GeneratedVariables.h"

#include "debugger/core/CoreVariables.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/VariableManager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Morvanth::Debugger;
using GeneratedVariables::c_nLargest;

struct Fixture : GeneratedVariables::Fixture
{
    VariableManager shown{&services};
    std::unique_ptr<CoreVariables> view;

    Fixture()
    {
        services.setVariableManager(&shown);
        view = std::make_unique<CoreVariables>(&services);
        for (const QString& cRoot : VariableManager::variableRoots())
            if (cRoot.startsWith("/frame/"))
                view->addRoot(cRoot);
        view->createLayout({ViewVariables, QStringLiteral("Variables"), QStringLiteral("Docks.Variables.0"),
                            Qt::RightDockWidgetArea, 1, QKeySequence()},
                           nullptr);
        view->resize(500, 700);
        view->show();
        QApplication::processEvents();
        view->coreListUpdated({"cpu0"});
        view->setCurrentCore("cpu0");
    }
};

// Made on first use, gone before the application.
std::unique_ptr<Fixture> g_pFixture;

Fixture& fixture()
{
    if (!g_pFixture)
        g_pFixture = std::make_unique<Fixture>();
    return *g_pFixture;
}

VariableList frameVariables(VariableManager& in_cManager)
{
    QStringList cPaths;
    in_cManager.variablePaths("cpu0", false, cPaths);
    VariableList cIds;
    for (const QString& cPath : cPaths)
        if (cPath.startsWith("/frame/"))
            cIds.append(VariableId("cpu0", cPath));
    return cIds;
}

// One iteration of each pass, apart so that an instruction count can be taken of it alone (callgrind's
// --toggle-collect).
__attribute__((noinline)) int managerIteration(VariableManager& io_cManager, bool in_bForce)
{
    io_cManager.rebuildLists("cpu0", in_bForce);
    const VariableList cIds = frameVariables(io_cManager);
    io_cManager.refreshValues(cIds);
    return cIds.size();
}

__attribute__((noinline)) void viewIteration(Fixture& io_cFixture, bool in_bForce)
{
    io_cFixture.shown.rebuildLists("cpu0", in_bForce);
    io_cFixture.view->updateData(nullptr, false, true);
}

// The manager alone: a rebuild (forced for a first fill, plain after a step) and a read of the frame's values.
void managerPass(benchmark::State& io_cState, bool in_bForce)
{
    Fixture& cFixture = fixture();
    if (!cFixture.load(int(io_cState.range(0)))) {
        io_cState.SkipWithError("the generated program did not load");
        return;
    }
    VariableManager cManager(&cFixture.services);
    cManager.rebuildLists("cpu0", true);
    // A step is timed as it comes after another step, not after the first fill.
    if (!in_bForce) {
        cManager.rebuildLists("cpu0", false);
        cManager.refreshValues(frameVariables(cManager));
    }
    int nVariables = 0;
    for (auto _ : io_cState)
        nVariables = managerIteration(cManager, in_bForce);
    io_cState.counters["variables"] = double(nVariables);
    cManager.reset(true, false);
}

// The same with the view listening: it builds its items from the manager's notification and shows the values.
void viewPass(benchmark::State& io_cState, bool in_bForce)
{
    Fixture& cFixture = fixture();
    if (!cFixture.load(int(io_cState.range(0)))) {
        io_cState.SkipWithError("the generated program did not load");
        return;
    }
    cFixture.shown.rebuildLists("cpu0", true);
    if (!in_bForce) {
        cFixture.shown.rebuildLists("cpu0", false);
        cFixture.view->updateData(nullptr, false, true);
    }
    for (auto _ : io_cState) {
        if (in_bForce) {
            io_cState.PauseTiming();
            cFixture.view->clear();
            io_cState.ResumeTiming();
        }
        viewIteration(cFixture, in_bForce);
    }
    int nRows = 0;
    for (QTreeWidgetItemIterator it(cFixture.view->tree()); *it; ++it)
        nRows += CoreTree::storedPath(*it).count('/') > 2 ? 1 : 0;
    io_cState.counters["rows"] = double(nRows);
    cFixture.shown.reset(true, false);
    cFixture.view->clear();
}

void BM_ManagerFill(benchmark::State& io_cState)
{
    managerPass(io_cState, true);
}

void BM_ViewFill(benchmark::State& io_cState)
{
    viewPass(io_cState, true);
}

void BM_ManagerStep(benchmark::State& io_cState)
{
    managerPass(io_cState, false);
}

void BM_ViewStep(benchmark::State& io_cState)
{
    viewPass(io_cState, false);
}

BENCHMARK(BM_ManagerFill)->Arg(250)->Arg(c_nLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFill)->Arg(250)->Arg(c_nLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerStep)->Arg(250)->Arg(c_nLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewStep)->Arg(250)->Arg(c_nLargest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    printf("build type: %s\n", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_pFixture.reset();
    return 0;
}
