// The GUI thread's work for one stop of a core in the Debug mode: the manager with every view shown side by
// side (none tabbed behind another) and the stop's source open, on the simulated solo board running a
// generated program stopped at a breakpoint ten calls deep, whose frame holds N locals (the Variables view)
// beside N globals, 20 watches, three memory panes and 100 breakpoints. Per stop, every event the GUI thread
// handles from the run-control reports to the end of the slow update and the breakpoint mark redraw is
// timed (the timers' waiting is not: it is no work), split into the time inside the core-debug library
// (its table wrapped) and our own; one table per handler at 250 and 1,000 variables side by side. The wrapper's
// own cost (two clock reads a call, measured once) is left out of both: own_raw_ms still holds it.

// Before Qt's headers: the assembler has a member named emit.
#include "ShippedKit.h"
#include "Assembler.h"
#include "SymbolFile.h"

#include "EngineFixture.h"
#include "TimedCoreDebug.h"

#include "common/DelayEvent.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreMemory.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/core/MemoryWidget.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/VariableManager.h"
#include "resources/Resources.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTreeView>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using Morvanth::Vrn::Debugger::DebugManager;

const int c_nDepth = 10;
const int c_nBreakpoints = 100;
const int c_nWatches = 20;
// The stop line in the deepest function; the first of the spare function's lines.
const int c_nStopLine = 2 * c_nDepth;
const int c_nSpareLine = 30;
// The longest delay of the update chain (the slow update), with a margin.
const int c_nQuietMs = 1200;

// What the GUI thread spent on one kind of handler.
struct Cost
{
    int64_t calls = 0;
    int64_t ns = 0;
    int64_t libraryNs = 0;
    int64_t libraryCalls = 0;
};
using Costs = std::map<std::string, Cost>;

// The timing wrapper's own cost a library call, measured once the library is wrapped.
const TimedCoreDebug::WrapperCost& wrapperCost()
{
    static const TimedCoreDebug::WrapperCost s_cCost = TimedCoreDebug::wrapperCost();
    return s_cCost;
}

double libraryMs(const Cost& in_cCost)
{
    return (double(in_cCost.libraryNs) - double(in_cCost.libraryCalls) * wrapperCost().insideNs) / 1e6;
}

double ownMs(const Cost& in_cCost)
{
    return (double(in_cCost.ns - in_cCost.libraryNs) - double(in_cCost.libraryCalls) * wrapperCost().outsideNs) / 1e6;
}

// Times each event the GUI thread handles while recording (handlers called from handlers count with them).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* in_pReceiver, QEvent* in_pEvent) override
    {
        if (m_nDepth == 0 && in_pEvent->type() == QEvent::Timer)
            noteChain(in_pReceiver);
        if (recording && paintBreakdown && m_nDepth > 0 && in_pEvent->type() == QEvent::Paint)
            return notePaint(in_pReceiver, in_pEvent);
        if (!recording || m_nDepth > 0) {
            ++m_nDepth;
            const bool bResult = QApplication::notify(in_pReceiver, in_pEvent);
            --m_nDepth;
            return bResult;
        }
        const std::string cName = handlerName(in_pReceiver, in_pEvent);
        const int64_t nLibrary = TimedCoreDebug::libraryNs();
        const int64_t nCalls = TimedCoreDebug::libraryCalls();
        const Clock::time_point cStart = Clock::now();
        ++m_nDepth;
        const bool bResult = QApplication::notify(in_pReceiver, in_pEvent);
        --m_nDepth;
        Cost& cCost = costs[cName];
        ++cCost.calls;
        cCost.ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - cStart).count();
        cCost.libraryNs += TimedCoreDebug::libraryNs() - nLibrary;
        cCost.libraryCalls += TimedCoreDebug::libraryCalls() - nCalls;
        return bResult;
    }

    bool recording = false;
    Costs costs;
    // With ZELK_BENCH_PAINTS set, each widget's paint events apart (they count in "painting" all the same).
    const bool paintBreakdown = qEnvironmentVariableIsSet("ZELK_BENCH_PAINTS");
    Costs paints;
    QElapsedTimer lastDelayEvent;

private:
    // Times a widget's paint event (sent within the window's update) under the widget's name.
    bool notePaint(QObject* in_pReceiver, QEvent* in_pEvent)
    {
        const std::string cName = paintName(in_pReceiver, static_cast<QPaintEvent*>(in_pEvent));
        const Clock::time_point cStart = Clock::now();
        ++m_nDepth;
        const bool bResult = QApplication::notify(in_pReceiver, in_pEvent);
        --m_nDepth;
        Cost& cCost = paints[cName];
        ++cCost.calls;
        cCost.ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - cStart).count();
        return bResult;
    }

    // Class, own name and the nearest named ancestor's; whether the whole widget was painted.
    static std::string paintName(QObject* in_pReceiver, QPaintEvent* in_pEvent)
    {
        std::string cName = in_pReceiver->metaObject()->className();
        if (!in_pReceiver->objectName().isEmpty())
            cName += " " + in_pReceiver->objectName().toStdString();
        for (QObject* pParent = in_pReceiver->parent(); pParent; pParent = pParent->parent())
            if (!pParent->objectName().isEmpty()) {
                cName += " in " + pParent->objectName().toStdString();
                break;
            }
        auto* pWidget = qobject_cast<QWidget*>(in_pReceiver);
        return cName + (pWidget && in_pEvent->rect() == pWidget->rect() ? " (whole)" : " (part)");
    }

    // The delayed calls of a stop's update chain: the engine's fast and slow updates, the variable lists'
    // rebuild and the breakpoint mark redraw.
    void noteChain(QObject* in_pReceiver)
    {
        auto* pDelay = qobject_cast<Morvanth::Helper::DelayEvent*>(in_pReceiver);
        if (pDelay
            && (pDelay->name().startsWith(QLatin1String("DebugEngine::onDelayEvent"))
                || pDelay->name().startsWith(QLatin1String("VariableManager::"))
                || pDelay->name() == QLatin1String("DebugManager::onDelayEventUpdateMarks()")))
            lastDelayEvent.start();
    }

    static std::string handlerName(QObject* in_pReceiver, QEvent* in_pEvent)
    {
        switch (in_pEvent->type()) {
        case QEvent::Timer:
            if (auto* pDelay = qobject_cast<Morvanth::Helper::DelayEvent*>(in_pReceiver))
                return pDelay->name().toStdString();
            return std::string("timer of ") + in_pReceiver->metaObject()->className();
        case QEvent::MetaCall:
            return std::string("queued call to ") + in_pReceiver->metaObject()->className();
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
            return "painting";
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
            return "layout";
        default:
            return "other events";
        }
    }

    int m_nDepth = 0;
};

TimedApplication* application()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// main -> f1 -> .. -> f9, which loops over the stop line counting in its first local; spare holds the
// lines of the other breakpoints and never runs.
std::string program(const std::string& in_cSource, int in_nCount)
{
    std::string cText = "        .compdir \"" + in_cSource.substr(0, in_cSource.rfind('/')) + "\"\n        .unit \""
                        + in_cSource + "\"\n        .type basic, int, 4\n        .text\n        .entry main\n";
    for (int nLevel = 0; nLevel < c_nDepth - 1; ++nLevel) {
        const std::string cName = nLevel ? "f" + std::to_string(nLevel) : std::string("main");
        const int nLine = 2 * nLevel + 1;
        cText += cName + ": .func " + cName + ", " + std::to_string(nLine) + "\n        .line " + std::to_string(nLine)
                 + "\n        call f" + std::to_string(nLevel + 1) + "\n        .line " + std::to_string(nLine + 1)
                 + (nLevel ? "\n        ret\n" : "\n        b main\n") + "        .endfunc\n";
    }
    const std::string cDeepest = "f" + std::to_string(c_nDepth - 1);
    cText += cDeepest + ": .func " + cDeepest + ", " + std::to_string(c_nStopLine - 1) + "\n        .line "
             + std::to_string(c_nStopLine - 1) + "\n        ldi r2, lo(l)\n        ldhi r2, hi(l)\nloop:   .line "
             + std::to_string(c_nStopLine) + "\n        ldw r3, [r2]\n        addi r3, r3, 1\n        stw r3, [r2]\n"
             + "        .line " + std::to_string(c_nStopLine + 1) + "\n        b loop\n        .endfunc\n";
    cText += "spare:  .func spare, " + std::to_string(c_nSpareLine) + "\n";
    for (int n = 0; n < c_nBreakpoints; ++n)
        cText += "        .line " + std::to_string(c_nSpareLine + n) + "\n        nop\n";
    cText += "        ret\n        .endfunc\n        .data\n        .align 4\n";
    cText += "g:      .space " + std::to_string(4 * in_nCount) + "\nl:      .space " + std::to_string(4 * in_nCount) + "\n";
    for (int n = 0; n < in_nCount; ++n) {
        cText += "        .variable global, g" + std::to_string(n) + ", int, addr(g + " + std::to_string(4 * n) + ")\n";
        cText += "        .variable local, " + cDeepest + ", l" + std::to_string(n) + ", int, addr(l + "
                 + std::to_string(4 * n) + ")\n";
    }
    return cText;
}

// The C source the lines map to: one statement per line.
bool writeSource(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::WriteOnly))
        return false;
    for (int nLine = 1; nLine < c_nSpareLine + c_nBreakpoints + 2; ++nLine)
        cFile.write("    step(" + QByteArray::number(nLine) + ");\n");
    return true;
}

// The manager, its views laid out and filled, and the core stopped at the stop line once.
bool withProgramSlots(const QString& in_cBoard, int in_nSlots)
{
    QFile cFile(in_cBoard);
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    QString cText = QString::fromUtf8(cFile.readAll());
    cFile.close();
    cText.replace(QStringLiteral("</board>"),
                  QStringLiteral("    <breakpoints program=\"%1\" data=\"2\"/>\n</board>").arg(in_nSlots));
    return cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(cText.toUtf8()) > 0;
}

struct Session
{
    Core::Internal::MainWindow host;
    TextEditor::PlainTextEditorFactory editors;
    TestSupport::EngineFixture fixture;
    std::unique_ptr<DebugManager> manager;
    QString source;
    Morvanth::Device::CORE_DEBUG* api = nullptr;
    void* handle = nullptr;
    int stops = 0;
    bool ran = false;
    QString error;

    explicit Session(int in_nCount)
    {
        Morvanth::Vrn::Plugin::registerResources();
        if (!fixture.setUp(QString(TestSupport::shippedKit(DEMO_KIT)))) {
            error = "no kit";
            return;
        }
        fixture.engine.reset();
        // Room for every breakpoint on the board: a full board asks the user which to keep.
        if (!withProgramSlots(fixture.boards() + QStringLiteral("/solo/board.xml"), 128)) {
            error = "the board was not written";
            return;
        }
        source = fixture.kitFolder + QStringLiteral("/stop/stop.c");
        const std::string cElf = (fixture.kitFolder + QStringLiteral("/stop/stop.elf")).toStdString();
        Sim::Assembler cAssembler;
        cAssembler.addSource("stop.s", program(source.toStdString(), in_nCount));
        Sim::SymbolFile cFile;
        if (!QDir().mkpath(fixture.kitFolder + QStringLiteral("/stop")) || !writeSource(source)
            || !cAssembler.assemble(cFile) || !cFile.save(cElf)
            || TestSupport::runTool(QStringLiteral(SIMDEPLOY_PROGRAM),
                                    {QStringLiteral("--boards"), fixture.boards(), QString::fromStdString(cElf),
                                     QStringLiteral("device://sim/solo")})
                   != 0) {
            error = "the generated program did not deploy";
            return;
        }
        manager = std::make_unique<DebugManager>();
        countStops();
        showEveryView();
        auto* pEngine = manager->debugEngine();
        if (!pEngine->connectDevice(nullptr, false, fixture.kitUri, "device://sim/solo", std::string(),
                                    {Morvanth::Debugger::ELF{"cpu0", cElf}}, 0, false)
            || !pEngine->loadSymbols("cpu0") || !pEngine->getCoreDebug("cpu0", &api, &handle)) {
            error = "no connection";
            return;
        }
        QCoreApplication::processEvents();
        manager->selectCore(QStringLiteral("cpu0"));
        TimedCoreDebug::timeLibrary(api);
        wrapperCost();
        addBreakpointsAndWatches(in_nCount);
        fillMemoryPanes();
        closeConsoles();
        if (!stopOnce())
            error = "the core did not stop at the breakpoint";
        else if (!checkShown(in_nCount))
            error = "a view does not show what it should";
    }

    ~Session()
    {
        if (manager && manager->debugEngine())
            manager->debugEngine()->disconnectDevice(nullptr);
        Core::EditorManager::closeAllEditors(false);
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The consoles the connection added, tabbed with other views.
    void closeConsoles()
    {
        for (Morvanth::Debugger::CoreWidget* pView : manager->coreManager()->views())
            if (auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget()); pDock && isConsole(pView))
                manager->debugMainWindow()->removeDockWidget(pDock);
        QCoreApplication::processEvents();
    }

    // The kit's command consoles show no data of a stop; they are left closed.
    static bool isConsole(const Morvanth::Debugger::CoreWidget* in_pView)
    {
        return in_pView->objectName().startsWith(QLatin1String("Docks.Commands"));
    }

    Morvanth::Debugger::CoreWidget* view(const char* in_pPrefix) const
    {
        return manager->coreManager()->findViews(QLatin1String(in_pPrefix)).value(0);
    }

    // The Debug mode in the host's window: registers, watches, globals, variables and cores stacked on the
    // right; memory, call stack, breakpoints and symbol files side by side below; the editor in the middle.
    void showEveryView()
    {
        Core::ModeManager::activateMode(Core::Id(Morvanth::Vrn::Debugger::DebugMainWindow::debugModeId));
        host.resize(2560, 1600);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            std::fprintf(stderr, "the window was not exposed\n");
        Morvanth::Vrn::Debugger::DebugMainWindow* pWindow = manager->debugMainWindow();
        QDockWidget* pPrevious[2] = {nullptr, nullptr};
        for (Morvanth::Debugger::CoreWidget* pView : manager->coreManager()->views()) {
            auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
            if (!pDock)
                continue;
            if (isConsole(pView)) {
                pWindow->removeDockWidget(pDock);
                continue;
            }
            const bool bRight = DebugManager::dockArea(pView->objectName()) == Qt::RightDockWidgetArea;
            pWindow->removeDockWidget(pDock);
            pWindow->addDockWidget(bRight ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea, pDock);
            if (pPrevious[bRight])
                pWindow->splitDockWidget(pPrevious[bRight], pDock, bRight ? Qt::Vertical : Qt::Horizontal);
            pDock->show();
            pPrevious[bRight] = pDock;
        }
        if (auto* pMemory = qobject_cast<Morvanth::Debugger::CoreMemory*>(view("Docks.Memory")))
            while (pMemory->panes().size() < Morvanth::Debugger::CoreMemory::maxPanes)
                pMemory->onSplit();
        QCoreApplication::processEvents();
    }

    void addBreakpointsAndWatches(int in_nCount)
    {
        manager->setSourceBreakpoint(DebugManager::ModeBreakpoint, source, c_nStopLine);
        for (int n = 0; n < c_nBreakpoints - 1; ++n)
            manager->setSourceBreakpoint(DebugManager::ModeBreakpoint, source, c_nSpareLine + n);
        for (int n = 0; n < c_nWatches; ++n)
            manager->debugEngine()->variableManager()->addWatch(QStringLiteral("g%1").arg(n * in_nCount / c_nWatches),
                                                                true);
    }

    void fillMemoryPanes()
    {
        auto* pMemory = qobject_cast<Morvanth::Debugger::CoreMemory*>(view("Docks.Memory"));
        const QList<Morvanth::Debugger::MemoryWidget*> cPanes = pMemory ? pMemory->panes() : QList<Morvanth::Debugger::MemoryWidget*>();
        auto* pVariables = manager->debugEngine()->variableManager();
        const char* pNames[] = {"/global/g0", "/global/g100", "/global/g200"};
        for (int i = 0; i < cPanes.size() && i < 3; ++i) {
            const Morvanth::Debugger::VariableId cId(QStringLiteral("cpu0"), QLatin1String(pNames[i]));
            const void* pAddress = pVariables->ensureVariable(cId) ? pVariables->address(cId) : nullptr;
            uint64_t nValue = 0;
            uint32_t nSpace = 0;
            if (pAddress && manager->debugEngine()->getAddressValue("cpu0", pAddress, &nValue, &nSpace))
                cPanes[i]->setAddress(nValue, int(nSpace));
            if (pAddress)
                pVariables->freeAddress(cId.coreName, &pAddress);
        }
    }

    // Runs the core round its loop to the breakpoint and lets the update chain end.
    bool stopOnce()
    {
        const int nStops = stops;
        // A run to a near breakpoint can end before the engine reports it running.
        ran = true;
        if (api->cd_run(handle) != 0 || !QTest::qWaitFor([&] { return stops > nStops; }, 5000))
            return false;
        application()->lastDelayEvent.start();
        QElapsedTimer cLimit;
        cLimit.start();
        while (application()->lastDelayEvent.elapsed() < c_nQuietMs && cLimit.elapsed() < 10000)
            QTest::qWait(20);
        return cLimit.elapsed() < 10000;
    }

    // Counts the stops the engine reports after a run.
    void countStops()
    {
        QObject::connect(manager->debugEngine(), QOverload<QString, int>::of(&Morvanth::Debugger::DebugEngine::coreState),
                         &host, [this](const QString&, int in_nState) {
                             if (in_nState == Morvanth::Debugger::Running)
                                 ran = true;
                             else if (in_nState == Morvanth::Debugger::Paused && ran) {
                                 ran = false;
                                 ++stops;
                             }
                         });
    }

    // The focus away from the locator's line edit, whose cursor blinks while the stops are timed, to the
    // Variables view, which draws no cursor.
    void focusVariables()
    {
        for (QAbstractItemView* pView : view("Docks.Variables")->findChildren<QAbstractItemView*>())
            if (pView->isVisible()) {
                pView->setFocus(Qt::OtherFocusReason);
                break;
            }
        QCoreApplication::processEvents();
        if (QWidget* pFocus = QApplication::focusWidget())
            std::fprintf(stderr, "focus: %s\n", pFocus->metaObject()->className());
    }

    // Rows the first shown item view of the view holds, those below expanded rows included.
    int rows(const char* in_pPrefix) const
    {
        for (const QAbstractItemView* pView : view(in_pPrefix)->findChildren<QAbstractItemView*>())
            if (pView->isVisible() && pView->model())
                return rowsBelow(pView, QModelIndex());
        return -1;
    }

    static int rowsBelow(const QAbstractItemView* in_pView, const QModelIndex& in_cParent)
    {
        const auto* pTree = qobject_cast<const QTreeView*>(in_pView);
        int nRows = in_pView->model()->rowCount(in_cParent);
        for (int i = 0, n = nRows; pTree && i < n; ++i) {
            const QModelIndex cChild = in_pView->model()->index(i, 0, in_cParent);
            if (pTree->isExpanded(cChild))
                nRows += rowsBelow(in_pView, cChild);
        }
        return nRows;
    }

    // Every view visible and none behind another; the lists as long as they should be.
    bool checkShown(int in_nCount) const
    {
        bool bShown = true;
        for (Morvanth::Debugger::CoreWidget* pView : manager->coreManager()->views()) {
            auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
            if (isConsole(pView))
                continue;
            if (!pView->isVisible() || pView->visibleRegion().isEmpty()
                || (pDock && !manager->debugMainWindow()->tabifiedDockWidgets(pDock).isEmpty())) {
                std::fprintf(stderr, "not shown: %s (visible %d, region empty %d, tabbed %d)\n", qPrintable(pView->objectName()),
                             int(pView->isVisible()), int(pView->visibleRegion().isEmpty()),
                             int(pDock && !manager->debugMainWindow()->tabifiedDockWidgets(pDock).isEmpty()));
                bShown = false;
            }
        }
        int nEnabled = 0;
        for (int i = 0; i < manager->breakpointHandler()->size(); ++i)
            nEnabled += manager->breakpointHandler()->at(i)->state() == Morvanth::Debugger::Breakpoint::State::Enabled;
        const int nFrames = int(manager->debugEngine()->callStack("cpu0")->frameCount);
        std::fprintf(stderr,
                     "%d variables, %d globals, %d watches, %d frames, %d of %d breakpoints enabled, %d symbol files\n",
                     rows("Docks.Variables"), rows("Docks.Globals"), rows("Docks.Watch"), rows("Docks.Stack"),
                     nEnabled, manager->breakpointHandler()->size(), rows("Docks.SymbolFiles"));
        return bShown && rows("Docks.Variables") >= in_nCount && nFrames >= c_nDepth
               && nEnabled == c_nBreakpoints;
    }
};

// Per stop and handler, by variable count.
std::map<int, Costs> g_cCosts;
std::map<int, int> g_cStops;
std::map<int, Costs> g_cPaints;
// With ZELK_STOP_VIEWS set: the slow and fast updates split by view, apart from the totals.
std::map<int, Costs> g_cViewCosts;
Costs* g_pViewCosts = nullptr;

// The view's kind: its name without the number the manager appends.
std::string viewKind(const Morvanth::Debugger::CoreWidget* in_pView)
{
    const QString cName = in_pView->objectName();
    int n = cName.size();
    while (n > 0 && cName.at(n - 1).isDigit())
        --n;
    return cName.left(n > 0 ? n - 1 : 0).toStdString();
}

// The manager's fan-out of an update to its views, each view timed.
void timeViews(const Session& in_cSession)
{
    Morvanth::Debugger::CoreManager* pViews = in_cSession.manager->coreManager();
    Morvanth::Debugger::DebugEngine* pEngine = in_cSession.manager->debugEngine();
    QObject::disconnect(pEngine, &Morvanth::Debugger::DebugEngine::updateAllData, pViews,
                        &Morvanth::Debugger::CoreManager::onUpdateAllData);
    QObject::connect(pEngine, &Morvanth::Debugger::DebugEngine::updateAllData, pViews,
                     [pViews](QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) {
                         for (Morvanth::Debugger::CoreWidget* pView : QList<Morvanth::Debugger::CoreWidget*>(pViews->views())) {
                             const int64_t nLibrary = TimedCoreDebug::libraryNs();
                             const int64_t nCalls = TimedCoreDebug::libraryCalls();
                             const Clock::time_point cStart = Clock::now();
                             pView->updateData(in_pSender, in_bHighPriority, in_bRefresh);
                             if (!g_pViewCosts || !application()->recording)
                                 continue;
                             Cost& cCost = (*g_pViewCosts)[(in_bHighPriority ? "  fast: " : "  slow: ") + viewKind(pView)];
                             ++cCost.calls;
                             cCost.ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - cStart).count();
                             cCost.libraryNs += TimedCoreDebug::libraryNs() - nLibrary;
                             cCost.libraryCalls += TimedCoreDebug::libraryCalls() - nCalls;
                         }
                     });
}

void BM_Stop(benchmark::State& io_cState)
{
    const int nCount = int(io_cState.range(0));
    Session cSession(nCount);
    if (!cSession.error.isEmpty()) {
        io_cState.SkipWithError(qPrintable(cSession.error));
        return;
    }
    TimedApplication* pApplication = application();
    Costs& cCosts = g_cCosts[nCount];
    if (qEnvironmentVariableIsSet("ZELK_STOP_VIEWS")) {
        timeViews(cSession);
        g_pViewCosts = &g_cViewCosts[nCount];
    }
    cSession.focusVariables();
    for (auto _ : io_cState) {
        pApplication->costs.clear();
        pApplication->recording = true;
        // Run under callgrind with --collect-atstart=no, only the stops are counted.
        CALLGRIND_TOGGLE_COLLECT;
        const bool bStopped = cSession.stopOnce();
        CALLGRIND_TOGGLE_COLLECT;
        pApplication->recording = false;
        if (!bStopped) {
            io_cState.SkipWithError("the core did not stop");
            return;
        }
        int64_t nNs = 0;
        for (const auto& cEntry : pApplication->costs) {
            Cost& cSum = cCosts[cEntry.first];
            cSum.calls += cEntry.second.calls;
            cSum.ns += cEntry.second.ns;
            cSum.libraryNs += cEntry.second.libraryNs;
            cSum.libraryCalls += cEntry.second.libraryCalls;
            nNs += cEntry.second.ns;
        }
        io_cState.SetIterationTime(double(nNs) / 1e9);
        ++g_cStops[nCount];
        for (const auto& cEntry : pApplication->paints) {
            g_cPaints[nCount][cEntry.first].calls += cEntry.second.calls;
            g_cPaints[nCount][cEntry.first].ns += cEntry.second.ns;
        }
        pApplication->paints.clear();
    }
    Cost cSum;
    for (const auto& cEntry : cCosts) {
        cSum.ns += cEntry.second.ns;
        cSum.libraryNs += cEntry.second.libraryNs;
        cSum.libraryCalls += cEntry.second.libraryCalls;
    }
    const double fStops = double(g_cStops[nCount]);
    io_cState.counters["library_ms"] = libraryMs(cSum) / fStops;
    io_cState.counters["own_ms"] = ownMs(cSum) / fStops;
    io_cState.counters["own_raw_ms"] = double(cSum.ns - cSum.libraryNs) / 1e6 / fStops;
    io_cState.counters["calls"] = double(cSum.libraryCalls) / fStops;
}

BENCHMARK(BM_Stop)->Arg(250)->Arg(1000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One line per handler: calls, total, library and own milliseconds per stop at each count.
void printTable()
{
    std::map<std::string, bool> cNames;
    for (const auto& cCount : g_cCosts)
        for (const auto& cEntry : cCount.second)
            cNames[cEntry.first] = true;
    std::printf("\nper stop, ms (calls: handler calls per stop; the timing wrapper's %.1f ns a library call left out)\n%-58s",
                wrapperCost().insideNs + wrapperCost().outsideNs, "handler");
    for (const auto& cCount : g_cCosts)
        std::printf(" | %5d: calls  total library    own", cCount.first);
    std::printf("\n");
    const auto line = [](const char* in_pName, const std::function<Cost(int)>& in_cCost) {
        std::printf("%-58s", in_pName);
        for (const auto& cCount : g_cCosts) {
            const double fStops = double(std::max(1, g_cStops[cCount.first]));
            const Cost cCost = in_cCost(cCount.first);
            std::printf(" |      %6.1f %6.2f  %6.2f %6.2f", double(cCost.calls) / fStops,
                        (libraryMs(cCost) + ownMs(cCost)) / fStops, libraryMs(cCost) / fStops, ownMs(cCost) / fStops);
        }
        std::printf("\n");
    };
    for (const auto& cName : cNames)
        line(cName.first.c_str(), [&](int in_nCount) { return g_cCosts[in_nCount][cName.first]; });
    line("total", [](int in_nCount) {
        Cost cSum;
        for (const auto& cEntry : g_cCosts[in_nCount]) {
            cSum.calls += cEntry.second.calls;
            cSum.ns += cEntry.second.ns;
            cSum.libraryNs += cEntry.second.libraryNs;
            cSum.libraryCalls += cEntry.second.libraryCalls;
        }
        return cSum;
    });
    if (g_cViewCosts.empty())
        return;
    std::map<std::string, bool> cViews;
    for (const auto& cCount : g_cViewCosts)
        for (const auto& cEntry : cCount.second)
            cViews[cEntry.first] = true;
    std::printf("\nthe updates by view (part of the handlers above)\n");
    for (const auto& cName : cViews)
        line(cName.first.c_str(), [&](int in_nCount) { return g_cViewCosts[in_nCount][cName.first]; });
}

// Paint events per stop and their milliseconds, by widget.
void printPaints()
{
    for (const auto& cCount : g_cPaints) {
        const double fStops = double(std::max(1, g_cStops[cCount.first]));
        std::printf("\npaint events per stop at %d: calls, ms\n", cCount.first);
        for (const auto& cEntry : cCount.second)
            std::printf("%-100s %6.1f %7.3f\n", cEntry.first.c_str(), double(cEntry.second.calls) / fStops,
                        double(cEntry.second.ns) / 1e6 / fStops);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication cApplication(argc, argv);
    std::printf("build type: %s\n", ZELK_BUILD_TYPE);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    printPaints();
    return 0;
}
