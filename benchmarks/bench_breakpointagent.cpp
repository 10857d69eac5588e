// Applying source breakpoints: the breakpoint agent's applyBreakpoints on the GUI thread with 100, 500 and
// 2,000 source breakpoints of a generated program, one line each, on a simulated core with enough hardware slots.
// The counter "library calls" is the number of core-debug calls of one application.
// Listing: 1,000 and 10,000 source breakpoints of one file added to the list one by one without applying (what
// a session restore does), and the same count read back from a project's settings file by the list's load.

#include "ShippedKit.h"
#include "debugger/engine/BreakpointAgent.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include "DebugInfo.h"
#include "SymbolFile.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "common/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <memory>

namespace {

using Morvanth::Debugger::Breakpoint;
using Morvanth::Debugger::SourceBreakpoint;

// Also the size of the board's program slots and the largest count applied below. Raising one of
// the three means raising the others, or breakpoints run out of lines or slots.
const int s_nLines = 2000;
const char* const s_pUnit = "/build/gen.c";
// The functions whose calls make up the "library calls" counter. A call to a function that is not
// named here does not show in the result.
const char* const s_pCalls[] = {"cd_get_break_addresses_from_source_location",
                                "cd_get_single_break_address_from_source_location",
                                "cd_free_logical_address_list",
                                "cd_free_logical_address",
                                "cd_clone_logical_address",
                                "cd_compare_logical_addresses",
                                "cd_get_logical_address_value",
                                "cd_create_logical_address",
                                "cd_get_program_address_space_index",
                                "cd_get_function_name_for_code_address",
                                "cd_set_program_bp"};

// Built once and shared by the three benchmarks. The folder is declared first and so destroyed
// last, after the services that work on the kit and symbol file inside it.
struct Fixture
{
    QTemporaryDir folder;
    TestSupport::TestCoreServices services;
    Morvanth::Vrn::Debugger::BreakpointIcons icons;
    // Looked up in the simulator library at the end of the constructor; calls() must not run
    // before that.
    long (*callCount)(const char*) = nullptr;

    // One function per ten lines, every line with code at an address of its own.
    Fixture()
    {
        // Works on a copy, as a board of its own is added to the kit.
        const QString cKit = folder.path() + "/kit";
        Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr);
        QDir().mkpath(cKit + "/boards/bench");
        // The board has to be on disk before the core is attached by its name. Its 2000 program
        // slots hold the largest count, so no breakpoint fails for want of a slot.
        TestSupport::writeBytes(cKit + "/boards/bench/board.xml",
                                "<board name=\"bench\" description=\"many slots\" type=\"sim-board\" reset=\"no\">"
                                "<options supported=\"0\" defaults=\"0\"/><core name=\"cpu0\" power=\"on\" "
                                "control=\"yes\"/><breakpoints program=\"2000\" data=\"1\"/></board>");
        Sim::DebugInfo cDebug;
        cDebug.folders.push_back({1, "/build"});
        cDebug.units.push_back({1, 1, 0, s_pUnit});
        for (uint32_t nLine = 1; nLine <= s_nLines; ++nLine)
            cDebug.lines.push_back({(nLine - 1) * 4, 1, nLine});
        for (uint32_t nFunction = 0; nFunction < s_nLines / 10; ++nFunction)
            cDebug.functions.push_back({nFunction + 1, 1, nFunction * 40, nFunction * 40 + 40, nFunction * 10 + 1,
                                        "f" + std::to_string(nFunction)});
        Sim::SymbolFile cFile;
        cFile.sections.push_back({".text", 0, 0, std::vector<uint8_t>(s_nLines * 4, 1)});
        // Taken once the section is in place, since the signature is derived from the image.
        cFile.signature = cFile.imageSignature();
        cDebug.write(cFile.records);
        const std::string cElf = (folder.path() + "/gen.elf").toStdString();
        cFile.save(cElf);
        services.openKit(cKit);
        services.attach("cpu0", "device://sim/bench/cpu0");
        uint64_t nSymbols = 0;
        services.table("cpu0")->cd_add_symbol_file(cElf.c_str(), services.handle("cpu0"), &nSymbols);
        // RTLD_NOLOAD yields a handle only when the library is already in the process, so this
        // follows opening the kit and attaching. It reaches the same loaded copy whose calls are
        // to be counted. The dlclose below gives back just this extra reference; the function
        // pointer stays usable for as long as the library remains loaded.
        void* pLibrary = dlopen(QFile::encodeName(cKit + "/lib/libsimcd.so").constData(), RTLD_NOW | RTLD_NOLOAD);
        callCount = reinterpret_cast<long (*)(const char*)>(dlsym(pLibrary, "sim_call_count"));
        dlclose(pLibrary);
    }

    // A running total since the library began counting, so callers take the difference of two
    // readings.
    long calls() const
    {
        long nCalls = 0;
        for (const char* pName : s_pCalls)
            nCalls += callCount(pName);
        return nCalls;
    }
};

// Created on first use, which is inside a running benchmark and thus after main has made the
// QApplication.
Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

// Times applyBreakpoints alone: the list, the agent and the breakpoints are made anew for each
// iteration while the clock is paused.
void BM_ApplySourceBreakpoints(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    const int nCount = int(io_cState.range(0));
    long nCalls = 0;
    int nEnabled = 0;
    for (auto _ : io_cState) {
        io_cState.PauseTiming();
        auto pList = std::make_unique<Morvanth::Vrn::Debugger::BreakpointHandler>();
        Morvanth::Vrn::Debugger::BreakpointHandler& cList = *pList;
        cFixture.services.setBreakpointManager(pList.get());
        Morvanth::Debugger::BreakpointAgent cAgent(nullptr, &cFixture.services);
        for (int nLine = 1; nLine <= nCount; ++nLine) {
            SourceBreakpoint cBreakpoint(&cFixture.icons, [](SourceBreakpoint*) { return std::string(); });
            cBreakpoint.setLocation(s_pUnit, nLine);
            // The false adds without applying, which leaves the whole work to the timed call.
            cList.addBreakpoint(&cBreakpoint, false);
        }
        // Takes the previous iteration's breakpoints off the core, so each application starts from
        // an empty one and finds its slots free. It comes before the first reading of the call
        // count.
        cFixture.services.table("cpu0")->cd_remove_all_program_bps(cFixture.services.handle("cpu0"));
        const long nBefore = cFixture.calls();
        io_cState.ResumeTiming();

        cAgent.applyBreakpoints();

        io_cState.PauseTiming();
        nCalls = cFixture.calls() - nBefore;
        nEnabled = 0;
        // Adds 1 for each enabled breakpoint; the sum is compared with the requested count after
        // the loop.
        for (int i = 0; i < cList.size(); ++i)
            nEnabled += cList.at(i)->state() == Breakpoint::State::Enabled;
        // The services must let go of the list before it is destroyed, or they would keep a
        // dangling pointer.
        cFixture.services.setBreakpointManager(nullptr);
        pList.reset();
        // The benchmark loop stops the clock itself when it ends, so the clock has to be running
        // again here.
        io_cState.ResumeTiming();
    }
    if (nEnabled != nCount)
        io_cState.SkipWithError("not every breakpoint was set");
    // The calls of the last iteration, not a sum or an average.
    io_cState.counters["library calls"] = double(nCalls);
}

BENCHMARK(BM_ApplySourceBreakpoints)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

std::string emptyText(SourceBreakpoint*)
{
    return std::string();
}

// The breakpoints are made before the loop, so an iteration times the making of a list and the
// adding, while its destruction is paused. Lines above 2000 have no code in the generated program,
// which does not matter here because nothing is applied.
void BM_ListBreakpoints(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    const int nCount = int(io_cState.range(0));
    std::vector<std::unique_ptr<SourceBreakpoint>> cBreakpoints;
    for (int nLine = 1; nLine <= nCount; ++nLine) {
        cBreakpoints.push_back(std::make_unique<SourceBreakpoint>(&cFixture.icons, &emptyText));
        cBreakpoints.back()->setLocation(s_pUnit, nLine);
    }
    int nListed = 0;
    for (auto _ : io_cState) {
        auto pList = std::make_unique<Morvanth::Vrn::Debugger::BreakpointHandler>();
        for (const auto& pBreakpoint : cBreakpoints)
            pList->addBreakpoint(pBreakpoint.get(), false);
        io_cState.PauseTiming();
        nListed = pList->size();
        pList.reset();
        io_cState.ResumeTiming();
    }
    if (nListed != nCount)
        io_cState.SkipWithError("not every breakpoint was listed");
}

BENCHMARK(BM_ListBreakpoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A project folder with one source file and a settings file listing that many breakpoints on its lines.
void BM_LoadBreakpoints(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    const int nCount = int(io_cState.range(0));
    // A folder for each count keeps the settings of the 1,000 and the 10,000 run apart.
    const QString cFolder = cFixture.folder.path() + "/project" + QString::number(nCount);
    QDir().mkpath(cFolder + "/src");
    // One source line per breakpoint, so that each listed line exists in the file.
    TestSupport::writeBytes(cFolder + "/src/main.c", QByteArray("int x;\n").repeated(nCount));
    const std::string cName = (cFolder + "/app").toStdString();
    {
        // This list and its settings object go out of scope before the file is opened again below,
        // so the timed loads work from a separate settings object.
        Morvanth::Vrn::Debugger::BreakpointHandler cList;
        cList.setProjectFolder(cFolder);
        for (int nLine = 1; nLine <= nCount; ++nLine) {
            SourceBreakpoint cBreakpoint(&cFixture.icons, &emptyText);
            cBreakpoint.setLocation((cFolder + "/src/main.c").toStdString(), nLine);
            cList.addBreakpoint(&cBreakpoint, false);
        }
        Morvanth::Common::File::UserSettings cSettings;
        cSettings.open(cName.c_str(), "Debug");
        cList.save(&cSettings);
    }
    // Needs the same name and "Debug" as the save above. Opened once outside the loop, so the time
    // covers the list's load and not the opening of the file.
    Morvanth::Common::File::UserSettings cSettings;
    cSettings.open(cName.c_str(), "Debug");
    int nListed = 0;
    for (auto _ : io_cState) {
        auto pList = std::make_unique<Morvanth::Vrn::Debugger::BreakpointHandler>();
        // Folder and text builder are set before load, in the state the list needs when it creates
        // its breakpoints.
        pList->setProjectFolder(cFolder);
        pList->setTextBuilder(&emptyText);
        pList->load(&cSettings, &cFixture.icons);
        io_cState.PauseTiming();
        nListed = pList->size();
        pList.reset();
        io_cState.ResumeTiming();
    }
    if (nListed != nCount)
        io_cState.SkipWithError("not every breakpoint was loaded");
}

BENCHMARK(BM_LoadBreakpoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this while the QApplication is constructed, so it has to be set first; it lets the
    // benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build_type", ZELK_BUILD_TYPE);
    // Takes the benchmark library's own options out of the arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
