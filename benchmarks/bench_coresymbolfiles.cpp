// The symbol files view rebuilt for a large symbol file, against the symbol manager's own source tree build
// for it, in one run, on a simulated core of a copy of the demo kit (the generated file of
// GeneratedSymbolFile.h: 1,000 units in 10 compile folders).

#include "ShippedKit.h"
#include "debugger/core/CoreSymbolFiles.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"

#include "GeneratedSymbolFile.h"
#include "TestCoreServices.h"
#include "common/FileFunctions.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times two builds over one shared set-up: the symbol manager's getFileList on the first symbol
// file record, and the view's rebuild of its tree. The set-up is made by whichever benchmark asks
// for it first and is then reused, and both skip with an error unless its ready flag is set. It
// needs a live QApplication because it creates a widget, and main deletes that widget before the
// application goes.
struct Fixture
{
    QTemporaryDir folder;
    std::string elf;
    // Declared before symbols and view, which are both given its address, so it is destroyed after
    // them.
    TestSupport::TestCoreServices services;
    std::unique_ptr<Morvanth::Debugger::SymbolManager> symbols;
    std::unique_ptr<Morvanth::Debugger::CoreSymbolFiles> view;
    bool ready = false;

    Fixture()
    {
        const QString cKit = folder.path() + "/kit";
        Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr);
        elf = GeneratedSymbolFile::write(folder.path());
        symbols = std::make_unique<Morvanth::Debugger::SymbolManager>(&services);
        services.setSymbolManager(symbols.get());
        // The checks short-circuit in order, so the file is added only once the kit is open and
        // cpu0 attached; a failure leaves view null and ready false.
        if (!services.openKit(cKit) || !services.attach("cpu0", "device://sim/solo/cpu0")
            || !symbols->addSymbolFile("cpu0", elf))
            return;
        view = std::make_unique<Morvanth::Debugger::CoreSymbolFiles>(&services);
        view->createLayout({Morvanth::Debugger::ViewSymbolFiles, QStringLiteral("Symbol Files"),
                            QStringLiteral("Docks.SymbolFiles.0"), Qt::BottomDockWidgetArea, 0, QKeySequence()},
                           nullptr);
        ready = true;
    }
};

Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

void BM_ManagerBuildsTree(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("no symbol file");
        return;
    }
    Morvanth::Debugger::SymbolFile& cRecord = *cFixture.symbols->symbolFile(0);
    // Drops the last path part: "/tmp/x/a.elf" gives "/tmp/x".
    const QStringList cFolders{QString::fromStdString(cFixture.elf).section('/', 0, -2)};
    for (auto _ : io_cState)
        if (!cFixture.symbols->getFileList(cRecord, cFolders)) {
            io_cState.SkipWithError("getFileList failed");
            break;
        }
    io_cState.counters["tree nodes"] = double(cRecord.fileTree.size());
}

void BM_ViewRebuilds(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("no symbol file");
        return;
    }
    for (auto _ : io_cState)
        cFixture.view->rebuild();
    // Counted after the timed loop; the iterator also visits rows under collapsed parents.
    int nRows = 0;
    for (QTreeWidgetItemIterator it(cFixture.view->tree()); *it; ++it)
        ++nRows;
    io_cState.counters["rows"] = double(nRows);
}

BENCHMARK(BM_ManagerBuildsTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRebuilds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which is when Qt picks its platform; a value already
    // in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The static fixture outlives cApplication, and a widget must not, so the view is deleted
    // here.
    fixture().view.reset();
    return 0;
}
