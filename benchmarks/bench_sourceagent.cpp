// The source agent on the GUI thread, with the Debug mode's manager on the dual board of the demo kit:
// redrawing the marks of 500 enabled address breakpoints over 10 open documents against the symbol manager's
// look-ups of the same addresses alone; one keystroke (a line break, then its removal) in a 50,000-line file
// with 500 breakpoint marks, the agent's text and cursor handling against the editor's own.
#include "ShippedKit.h"
#include "EngineFixture.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "resources/Resources.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextEditorWidget.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/SourceAgent.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTextBlock>

#include <cstdlib>
#include <memory>

namespace {

using Morvanth::Vrn::Debugger::DebugManager;
using TestSupport::EngineFixture;

const int kBreakpoints = 500;
const int kDocuments = 10;
const int kLines = 50000;

// The members' order matters: they are destroyed in reverse, so the manager goes before the
// fixture it was set up with, and the main window goes last.
struct Session
{
    Core::Internal::MainWindow host;
    TextEditor::PlainTextEditorFactory editors;
    EngineFixture fixture;
    std::unique_ptr<DebugManager> manager;
    std::vector<quint64> addresses;

    Session()
    {
        Morvanth::Vrn::Plugin::registerResources();
        if (!fixture.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)))
            std::abort();
        // The fixture's own engine is let go first; from here on the session works with the
        // manager's engine.
        fixture.engine.reset();
        manager = std::make_unique<DebugManager>();
        if (!fixture.connectDemoDual(manager->debugEngine()) || !EngineFixture::runCore(manager->debugEngine(), "cpu1"))
            std::abort();
        QCoreApplication::processEvents();
        // Comes last because the look-up needs the connected engine.
        addresses = codeAddresses();
    }

    // Consecutive byte addresses from the demo source's first line with code on.
    std::vector<quint64> codeAddresses() const
    {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!manager->debugEngine()->getCoreDebug("cpu0", &pApi, &pHandle))
            std::abort();
        // Starts at the highest value so that the first address found replaces it.
        quint64 nFirst = ~quint64(0);
        for (int nLine = 1; nLine < 100; ++nLine) {
            const void* pAddress = nullptr;
            uint64_t nValue = 0;
            uint32_t nSpace = 0;
            // A result other than zero means that the line gave no break address, as with blank
            // lines or comments, and the line is passed over.
            if (pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/demo/demo.c", nLine, &pAddress))
                continue;
            pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
            pApi->cd_free_logical_address(pAddress);
            nFirst = std::min<quint64>(nFirst, nValue);
        }
        std::vector<quint64> cAddresses;
        // The addresses are one byte apart whatever the length of the instructions, so several can
        // fall on the same source line.
        for (int i = 0; i < kBreakpoints; ++i)
            cAddresses.push_back(nFirst + quint64(i));
        return cAddresses;
    }
};

// Made on first use and ended in main, while the application still exists.
std::unique_ptr<Session> g_pSession;

Session& session()
{
    if (!g_pSession)
        g_pSession = std::make_unique<Session>();
    return *g_pSession;
}

// The demo source and nine other sources open, 500 enabled address breakpoints listed.
void openDocumentsAndBreakpoints(Session& io_cSession)
{
    const QString cDemo = io_cSession.fixture.kitFolder + QStringLiteral("/demo/demo.c");
    if (!Core::EditorManager::openEditor(cDemo))
        std::abort();
    for (int i = 1; i < kDocuments; ++i) {
        const QString cCopy = io_cSession.fixture.kitFolder + QStringLiteral("/demo/copy%1.c").arg(i);
        // Each copy has its own path, so it opens as a document of its own. QFile::copy does not
        // overwrite: a copy left by an earlier call is opened as it is.
        QFile::copy(cDemo, cCopy);
        if (!Core::EditorManager::openEditor(cCopy))
            std::abort();
    }
    auto* pList = io_cSession.manager->breakpointHandler();
    pList->clear();
    for (quint64 nAddress : io_cSession.addresses) {
        Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", &io_cSession.fixture.icons);
        cBreakpoint.setAddress(nAddress);
        Morvanth::Debugger::Breakpoint* pHeld = pList->addBreakpoint(&cBreakpoint, false);
        if (!pHeld)
            std::abort();
        // The state is set on the breakpoint the list handed back, not on the local one, which
        // ends with this pass of the loop.
        pHeld->setState(int(Morvanth::Debugger::Breakpoint::State::Enabled));
    }
}

void BM_UpdateBreakpointMarks(benchmark::State& io_cState)
{
    Session& cSession = session();
    openDocumentsAndBreakpoints(cSession);
    Morvanth::Vrn::Editors::SourceAgent* pAgent = cSession.manager->sourceAgent();
    for (auto _ : io_cState)
        pAgent->updateBreakpointMarks();
    io_cState.counters["marks"] = double(pAgent->breakpointMarks().size());
    // The session is shared with the later benchmarks, so the breakpoints, their marks and the
    // editors are removed again. The marks are redrawn after the list is emptied, while the
    // documents are still open.
    cSession.manager->breakpointHandler()->clear();
    pAgent->updateBreakpointMarks();
    Core::EditorManager::closeAllEditors(false);
}
// With a fixed count the library calls the function once per repetition instead of several times
// to find a count, so the costly set-up is not repeated.
BENCHMARK(BM_UpdateBreakpointMarks)->Unit(benchmark::kMillisecond)->Iterations(300);

// What the redraw cannot do without: each address made, looked up and freed.
void BM_SymbolLookupsAlone(benchmark::State& io_cState)
{
    Session& cSession = session();
    Morvanth::Debugger::CoreServices* pServices = cSession.manager->services();
    Morvanth::Debugger::SymbolManager* pSymbols = pServices->symbolManager();
    int nFound = 0;
    for (auto _ : io_cState) {
        // Reset in each pass, so the counter gives the addresses found in one pass and not the sum
        // over all of them.
        nFound = 0;
        for (quint64 nAddress : cSession.addresses) {
            const void* pAddress = pServices->createProgramAddress("cpu0", nAddress);
            std::string cFile;
            uint32_t nLine = 0;
            // Adds one for an address that was made and has a source line. When no address was
            // made, the look-up is skipped.
            nFound += pAddress && pSymbols->sourceLocation("cpu0", pAddress, cFile, nLine);
            pServices->freeAddress("cpu0", &pAddress);
        }
    }
    io_cState.counters["found"] = nFound;
}
BENCHMARK(BM_SymbolLookupsAlone)->Unit(benchmark::kMillisecond)->Iterations(300);

// A 50,000-line source open with 500 source breakpoints, one every hundred lines, and their marks.
TextEditor::BaseTextEditor* openBigSource(Session& io_cSession)
{
    const QString cPath = io_cSession.fixture.kitFolder + QStringLiteral("/demo/big.c");
    QFile cFile(cPath);
    // Opening for writing empties the file, so both keystroke benchmarks start from the same text.
    if (!cFile.open(QIODevice::WriteOnly))
        std::abort();
    for (int nLine = 1; nLine <= kLines; ++nLine)
        cFile.write(QByteArray("int v") + QByteArray::number(nLine) + " = " + QByteArray::number(nLine) + ";\n");
    cFile.close();
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cPath));
    if (!pEditor)
        std::abort();
    auto* pList = io_cSession.manager->breakpointHandler();
    pList->clear();
    for (int i = 0; i < kBreakpoints; ++i) {
        Morvanth::Debugger::SourceBreakpoint cBreakpoint(&io_cSession.fixture.icons, {});
        cBreakpoint.setLocation(pEditor->document()->filePath().toString().toStdString(), 50 + 100 * i);
        if (!pList->addBreakpoint(&cBreakpoint, false))
            std::abort();
    }
    io_cSession.manager->sourceAgent()->updateBreakpointMarks();
    // With fewer marks the keystrokes would be timed on a lighter load than the one announced, so
    // the run ends instead.
    if (io_cSession.manager->sourceAgent()->breakpointMarks().size() != kBreakpoints)
        std::abort();
    pEditor->editorWidget()->resize(800, 600);
    pEditor->editorWidget()->show();
    pEditor->gotoLine(10);
    QCoreApplication::processEvents();
    return pEditor;
}

void keystrokes(benchmark::State& io_cState, bool in_bAgent)
{
    Session& cSession = session();
    TextEditor::BaseTextEditor* pEditor = openBigSource(cSession);
    TextEditor::TextEditorWidget* pWidget = pEditor->editorWidget();
    // Cuts the connections that lead from the widget to the agent. Those with another sender, such
    // as the document, stay. The breakpoints and marks stay too, so the editor's own handling of
    // them is part of both measurements.
    if (!in_bAgent)
        QObject::disconnect(pWidget, nullptr, cSession.manager->sourceAgent(), nullptr);
    for (auto _ : io_cState) {
        // Return moves the first breakpoint's line from 50 to 51 and Backspace brings it back, so
        // every pass starts from the same text and cursor position.
        QTest::keyClick(pWidget, Qt::Key_Return);
        QTest::keyClick(pWidget, Qt::Key_Backspace);
        // Inside the timing, so that repaints and other work posted by the two keys are counted.
        QCoreApplication::processEvents();
    }
    // Shows whether the marks came back to their lines. Taking the first one needs a list that is
    // not empty, which openBigSource checked before the loop.
    io_cState.counters["line_of_first_mark"] = cSession.manager->sourceAgent()->breakpointMarks().first()->lineNumber();
    cSession.manager->breakpointHandler()->clear();
    cSession.manager->sourceAgent()->updateBreakpointMarks();
    Core::EditorManager::closeAllEditors(false);
}

void BM_KeystrokeWithAgent(benchmark::State& io_cState)
{
    keystrokes(io_cState, true);
}
BENCHMARK(BM_KeystrokeWithAgent)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_KeystrokeEditorAlone(benchmark::State& io_cState)
{
    keystrokes(io_cState, false);
}
BENCHMARK(BM_KeystrokeEditorAlone)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application is made, as Qt picks its platform plug-in there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_pSession.reset();
    return 0;
}
