// The disassembler editor on the demo board's paused cpu0, on the GUI thread: one window of 500
// instructions in mixed mode (fetch and refresh) against the library calls alone, and the slider held at
// the lower end, one line per event-loop turn, for 2,000 lines of a generated program on cpu1 (c_nScrollCode
// instructions with a source line every second one), long enough that the scroll never reaches its end.

// Before Qt's headers: the assembler has a member named emit.
#include "ShippedKit.h"
#include "Assembler.h"
#include "SymbolFile.h"

#include "EngineFixture.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/engine/CoreState.h"
#include "resources/Resources.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/disassembler/DisassemblerWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Morvanth::Vrn::Editors::DisassemblerView;

const int c_nScrollCode = 8000;

// The generated program's source (a line per two instructions) and its assembly.
QByteArray scrollSource()
{
    QByteArray cText;
    for (int n = 0; n < c_nScrollCode / 2; ++n)
        cText += "    counter += " + QByteArray::number(n) + ";\n";
    return cText;
}

std::string scrollProgram(const QString& in_cFolder)
{
    std::string cText = "        .compdir \"" + in_cFolder.toStdString() + "\"\n        .unit \"" + in_cFolder.toStdString()
                        + "/scroll.c\"\n        .text\n        .entry main\nmain:   .func main, 1\n";
    for (int n = 0; n < c_nScrollCode / 2; ++n)
        cText += "        .line " + std::to_string(n + 1) + "\n        addi r4, r4, " + std::to_string(n % 100)
                 + "\n        nop\n";
    return cText + "        b main\n        .endfunc\n";
}

struct Fixture
{
    std::unique_ptr<Core::Internal::MainWindow> host;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> plain;
    std::unique_ptr<Morvanth::Vrn::Editors::DisassemblerFactory> factory;
    TestSupport::EngineFixture engineFixture;
    std::unique_ptr<Morvanth::Vrn::Debugger::DebugManager> manager;
    DisassemblerView* view = nullptr;
    DisassemblerView* scrollView = nullptr;
    bool ready = false;

    Fixture()
    {
        Morvanth::Vrn::Plugin::registerResources();
        host = std::make_unique<Core::Internal::MainWindow>();
        plain = std::make_unique<TextEditor::PlainTextEditorFactory>();
        factory = std::make_unique<Morvanth::Vrn::Editors::DisassemblerFactory>();
        if (!engineFixture.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)))
            return;
        engineFixture.engine.reset();
        const std::string cScrollElf = scrollElf();
        manager = std::make_unique<Morvanth::Vrn::Debugger::DebugManager>();
        if (cScrollElf.empty() || !connect(cScrollElf) || !pause())
            return;
        host->resize(1280, 800);
        host->show();
        view = manager->disassemblerAgent()->openView("cpu0", false);
        scrollView = manager->disassemblerAgent()->openView("cpu1", true);
        QApplication::processEvents();
        ready = view && view->lines().count() >= 500 && scrollView && scrollView->lines().count() >= 500;
    }

    ~Fixture()
    {
        Core::EditorManager::closeAllEditors(false);
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The generated program assembled and deployed onto the dual board's cpu1; empty on failure.
    std::string scrollElf() const
    {
        const QString cFolder = engineFixture.kitFolder + QStringLiteral("/scroll");
        QFile cSource(cFolder + QStringLiteral("/scroll.c"));
        Sim::Assembler cAssembler;
        cAssembler.addSource("scroll.s", scrollProgram(cFolder));
        Sim::SymbolFile cFile;
        const std::string cElf = (cFolder + QStringLiteral("/scroll.elf")).toStdString();
        if (!QDir().mkpath(cFolder) || !cSource.open(QIODevice::WriteOnly) || cSource.write(scrollSource()) < 0
            || !cAssembler.assemble(cFile) || !cFile.save(cElf)
            || TestSupport::runTool(QStringLiteral(SIMDEPLOY_PROGRAM),
                                    {QStringLiteral("--boards"), engineFixture.boards(), QString::fromStdString(cElf),
                                     QStringLiteral("device://sim/dual/cpu1")})
                   != 0)
            return std::string();
        return cElf;
    }

    // The dual board: the demo on cpu0, the generated program on cpu1, both with their symbols.
    bool connect(const std::string& in_cScrollElf)
    {
        Morvanth::Debugger::DebugEngine* pEngine = manager->debugEngine();
        const std::string cDemo = (engineFixture.kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
        return pEngine->connectDevice(nullptr, false, engineFixture.kitUri, "device://sim/dual", std::string(),
                                      {Morvanth::Debugger::ELF{"cpu0", cDemo}, Morvanth::Debugger::ELF{"cpu1", in_cScrollElf}},
                                      0, false)
            && pEngine->loadSymbols("cpu0") && pEngine->loadSymbols("cpu1");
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
    bool libraryWindow(const std::string& in_cCore, quint64 in_nAddress)
    {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!manager->debugEngine()->getCoreDebug(in_cCore, &pApi, &pHandle))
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
    void viewWindow(DisassemblerView* in_pView, const std::string& in_cCore, quint64 in_nAddress)
    {
        in_pView->resetLines();
        in_pView->setLocation(Morvanth::Vrn::Debugger::CoreLocation(in_cCore, in_nAddress), false);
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

// Arguments: the core (0: cpu0 with the demo, whose code ends before 0x400; 1: cpu1 with the generated program,
// a source line every two instructions) and the step: above 0 each window starts that many bytes after the one
// before, as at a stop a few instructions on.
void BM_Window500(benchmark::State& io_cState)
{
    const std::string cCore = io_cState.range(0) ? "cpu1" : "cpu0";
    const quint64 nStep = quint64(io_cState.range(1));
    quint64 nAddress = 0x400;
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("the demo board did not open in a disassembler");
        return;
    }
    DisassemblerView* pView = io_cState.range(0) ? cFixture.scrollView : cFixture.view;
    Core::EditorManager::activateEditor(pView);
    qint64 nLibrary = 0;
    qint64 nView = 0;
    QElapsedTimer cTimer;
    for (auto _ : io_cState) {
        nAddress = nStep && nAddress + nStep < 0x800 ? nAddress + nStep : 0x400;
        cTimer.start();
        if (!cFixture.libraryWindow(cCore, nAddress)) {
            io_cState.SkipWithError("the library refused the window");
            return;
        }
        nLibrary += cTimer.nsecsElapsed();
        cTimer.start();
        cFixture.viewWindow(pView, cCore, nAddress);
        nView += cTimer.nsecsElapsed();
    }
    const double nRuns = double(io_cState.iterations());
    io_cState.counters["library_ms"] = double(nLibrary) / nRuns / 1e6;
    io_cState.counters["view_ms"] = double(nView) / nRuns / 1e6;
    io_cState.counters["ratio"] = nLibrary ? double(nView) / double(nLibrary) : 0.0;
    io_cState.counters["lines"] = double(pView->lines().count());
}

// The slider held at its lower end: each turn of the event loop scrolls one line, fetching when needed.
void BM_ScrollOneLine(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    if (!cFixture.ready) {
        io_cState.SkipWithError("the demo board did not open in a disassembler");
        return;
    }
    DisassemblerView* pView = cFixture.scrollView;
    Core::EditorManager::activateEditor(pView);
    cFixture.viewWindow(pView, "cpu1", 0);
    QScrollBar* pOwn = pView->textWidget()->verticalScrollBar();
    const int nStart = pOwn->value();
    quint64 nTop = 0;
    pView->lines().firstAddressFrom(nStart, &nTop);
    pView->onSliderPressed();
    pView->scrollBar()->setValue(pView->scrollBar()->maximum());
    for (auto _ : io_cState)
        QApplication::processEvents();
    pView->onSliderReleased();
    quint64 nEndTop = 0;
    pView->lines().firstAddressFrom(pOwn->value(), &nEndTop);
    io_cState.counters["rows"] = double(pView->rowCount());
    io_cState.counters["top_address_moved"] = double(nEndTop - nTop);
    io_cState.counters["last_address"] = double(pView->lines().lastAddress());
    io_cState.counters["program_end"] = double(4 * (c_nScrollCode + 1));
}

BENCHMARK(BM_Window500)->Args({0, 0})->Args({1, 0})->Args({1, 16})->Unit(benchmark::kMillisecond);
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
