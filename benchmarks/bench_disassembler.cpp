// The disassembler editor on the demo board's paused cpu0, on the GUI thread: one window of 500
// instructions in mixed mode (fetch and refresh) against the library calls alone, and the slider held at
// the lower end, one line per event-loop turn, for 2,000 lines.

#include "EngineFixture.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/engine/CoreState.h"
#include "resources/Resources.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Morvanth::Vrn::Editors::DisassemblerView;

struct Fixture
{
    std::unique_ptr<Core::Internal::MainWindow> host;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> plain;
    std::unique_ptr<Morvanth::Vrn::Editors::DisassemblerFactory> factory;
    TestSupport::EngineFixture engineFixture;
    std::unique_ptr<Morvanth::Vrn::Debugger::DebugManager> manager;
    DisassemblerView* view = nullptr;
    bool ready = false;

    Fixture()
    {
        Morvanth::Vrn::Plugin::registerResources();
        host = std::make_unique<Core::Internal::MainWindow>();
        plain = std::make_unique<TextEditor::PlainTextEditorFactory>();
        factory = std::make_unique<Morvanth::Vrn::Editors::DisassemblerFactory>();
        if (!engineFixture.setUp(QStringLiteral(DEMO_KIT), QStringLiteral(SIMDEPLOY_PROGRAM)))
            return;
        engineFixture.engine.reset();
        manager = std::make_unique<Morvanth::Vrn::Debugger::DebugManager>();
        if (!engineFixture.connectDemoDual(manager->debugEngine()) || !pause())
            return;
        host->resize(1280, 800);
        host->show();
        view = manager->disassemblerAgent()->openView("cpu0", false);
        QApplication::processEvents();
        ready = view && view->lines().count() >= 500;
    }

    ~Fixture()
    {
        Core::EditorManager::closeAllEditors(false);
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool pause()
    {
        Morvanth::Debugger::DebugEngine* pEngine = manager->debugEngine();
        QElapsedTimer cWait;
        cWait.start();
        while (!(pEngine->isCoreActive("cpu0") && pEngine->coreState("cpu0") == Morvanth::Debugger::Paused)
               && cWait.elapsed() < 5000) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        return pEngine->coreState("cpu0") == Morvanth::Debugger::Paused;
    }

    // The library calls of one window alone: the start address, the fetch in mixed mode and the frees.
    bool libraryWindow(quint64 in_nAddress)
    {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!manager->debugEngine()->getCoreDebug("cpu0", &pApi, &pHandle))
            return false;
        uint32_t nSpace = uint32_t(-1);
        const void* pStart = nullptr;
        if (pApi->cd_get_program_address_space_index(pHandle, &nSpace)
            || pApi->cd_create_logical_address(pHandle, in_nAddress, 0, nSpace, &pStart))
            return false;
        Morvanth::Device::Disassembly cResult{nullptr, 0};
        const int nResult = pApi->cd_disassemble_forward(pHandle, pStart, 500, true, 0, &cResult);
        pApi->cd_free_logical_address(pStart);
        return (nResult == 0 || nResult == Morvanth::Device::CD_WINDOW_SHORT) && pApi->cd_disassemble_free(&cResult) == 0;
    }

    // The editor's own path: an emptied cache, the window fetched around the address and shown.
    void viewWindow(quint64 in_nAddress)
    {
        view->resetLines();
        std::string cCore = "cpu0";
        view->setLocation(Morvanth::Vrn::Debugger::CoreLocation(cCore, in_nAddress), false);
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

void BM_Window500(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("the demo board did not open in a disassembler");
        return;
    }
    qint64 nLibrary = 0;
    qint64 nView = 0;
    QElapsedTimer cTimer;
    for (auto _ : io_cState) {
        cTimer.start();
        if (!cFixture.libraryWindow(0x400)) {
            io_cState.SkipWithError("the library refused the window");
            return;
        }
        nLibrary += cTimer.nsecsElapsed();
        cTimer.start();
        cFixture.viewWindow(0x400);
        nView += cTimer.nsecsElapsed();
    }
    const double nRuns = double(io_cState.iterations());
    io_cState.counters["library_ms"] = double(nLibrary) / nRuns / 1e6;
    io_cState.counters["view_ms"] = double(nView) / nRuns / 1e6;
    io_cState.counters["ratio"] = nLibrary ? double(nView) / double(nLibrary) : 0.0;
    io_cState.counters["lines"] = double(cFixture.view->lines().count());
}

// The slider held at its lower end: each turn of the event loop scrolls one line, fetching when needed.
void BM_ScrollOneLine(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("the demo board did not open in a disassembler");
        return;
    }
    DisassemblerView* pView = cFixture.view;
    cFixture.viewWindow(0);
    QScrollBar* pOwn = pView->textWidget()->verticalScrollBar();
    pView->onSliderPressed();
    pView->scrollBar()->setValue(pView->scrollBar()->maximum());
    for (auto _ : io_cState)
        QApplication::processEvents();
    pView->onSliderReleased();
    io_cState.counters["rows"] = double(pView->rowCount());
    io_cState.counters["top_line"] = double(pOwn->value());
    io_cState.counters["last_address"] = double(pView->lines().lastAddress());
}

BENCHMARK(BM_Window500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneLine)->Iterations(2000)->Unit(benchmark::kMillisecond);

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
