/*
 * Checks the debug main window itself: where it puts its docks, which core it shows and what it
 * keeps for each kit. The host window, the project explorer and the project type live for the
 * whole run, while each test gets a new DebugManager whose window is shown. The core tests attach
 * test services to the manager, build a window of their own and feed it core lists and states by
 * hand; they have to attach the manager's engine again before the services go. The layout tests
 * change modes, targets and docks and compare sorted text descriptions of the result. Host
 * settings are shared between tests, so a test that depends on a stored key being absent, or has
 * written one others would read, removes it.
 */
#include "HostTestMain.h"
#include "ShippedKit.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "TestProjectType.h"


#include "config/Configurations.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "projectexplorer/ToolChainManager.h"
#include "resources/Resources.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/ViewTable.h"
#include "vrn/toolchain/ToolChain.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTabBar>
#include <QToolButton>

#include <cstring>
#include <map>
#include <memory>

using Morvanth::Debugger::CoreManager;
using Morvanth::Debugger::CoreWidget;
using Morvanth::Vrn::Debugger::DebugMainWindow;
using Morvanth::Vrn::Debugger::DebugManager;

namespace {

const Core::Id g_cDebugMode(DebugMainWindow::debugModeId);

// The dock's view kind: its name without the counter.
QString kindOf(const QDockWidget* in_pDock)
{
    // Keeps the first two sections: Docks.Break.7 gives Docks.Break. A console's name has a part
    // more, so Docks.Commands.Commands.12 gives Docks.Commands, and consoles with different names
    // count as one kind.
    return in_pDock->objectName().section(QLatin1Char('.'), 0, 1);
}

// Separators become two dashes, so that a comparison also covers where one group of entries ends.
QStringList actionTexts(const QMenu* in_pMenu)
{
    QStringList cTexts;
    for (QAction* pAction : in_pMenu->actions())
        cTexts << (pAction->isSeparator() ? QStringLiteral("--") : pAction->text());
    return cTexts;
}

// The entries of the next popup menu, which is then closed.
void grabNextPopup(QStringList* out_pTexts)
{
    // Has to be called before the click or event that opens the menu, because the popup can hold
    // its opener in an event loop of its own. The timer fires inside that loop, reads the menu and
    // closes it, which lets the test go on. If no popup is open the list stays as it was. The list
    // must live until the timer has fired.
    QTimer::singleShot(0, [out_pTexts] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            *out_pTexts = actionTexts(pMenu);
            pMenu->close();
        }
    });
}

// A host kit whose C tool chain is the plug-in's, for a kit of that URI.
ProjectExplorer::Kit* pluginKit(const char* in_pUri)
{
    // Zero-filled, which together with copying one byte less than each field holds keeps both
    // strings terminated. A longer URI is cut.
    Morvanth::Config::Configurations::Kit cRecord{};
    std::strncpy(cRecord.info.uri, in_pUri, sizeof(cRecord.info.uri) - 1);
    std::strncpy(cRecord.info.name, in_pUri, sizeof(cRecord.info.name) - 1);
    auto* pToolChain = new Morvanth::Vrn::ToolChain(QString::fromLatin1(in_pUri), cRecord,
                                                    ProjectExplorer::ToolChain::ManualDetection);
    if (!ProjectExplorer::ToolChainManager::registerToolChain(pToolChain))
        return nullptr;
    auto pKit = std::make_unique<ProjectExplorer::Kit>();
    ProjectExplorer::ToolChainKitInformation::setToolChain(pKit.get(), pToolChain);
    // Taken before the move, because registerKit takes over the kit. Callers check the result for
    // null and later pass it to deregisterKit.
    ProjectExplorer::Kit* pResult = pKit.get();
    return ProjectExplorer::KitManager::registerKit(std::move(pKit)) ? pResult : nullptr;
}

// Reads the system scope, where the switches for tracking are kept by group. The dock layout is
// looked for in the default scope instead.
QVariant systemValue(const QString& in_cKey)
{
    return Core::ICore::settings(QSettings::SystemScope)->value(in_cKey);
}

// What a user sees of the docks: per dock its area, floating and shown, per shown tab group its tabs and the
// current one, and each shown dock's geometry.
struct Arrangement
{
    // Sorted lines, so two arrangements are equal whatever order Qt lists the docks and tab bars
    // in.
    QStringList structure;
    // Keyed by the dock name without its counter. If two views of one kind are both in sight, the
    // one found later replaces the other.
    QMap<QString, QRect> geometries;
};

Arrangement arrangementOf(const QMainWindow* in_pWindow)
{
    Arrangement cResult;
    for (QDockWidget* pDock : in_pWindow->findChildren<QDockWidget*>()) {
        // A view's dock without its counter.
        const QString cName = pDock->objectName().remove(QRegularExpression(QStringLiteral("\\.\\d+$")));
        // The counter is dropped because a view made anew gets another number, while the
        // arrangement should still count as the same. Docks.Stack.4 and Docks.Stack.15 both read
        // Docks.Stack.
        cResult.structure << QStringLiteral("%1 area %2%3%4")
                                 .arg(cName)
                                 .arg(int(in_pWindow->dockWidgetArea(pDock)))
                                 .arg(pDock->isFloating() ? QStringLiteral(" floating") : QString(),
                                      pDock->isVisible() ? QString() : QStringLiteral(" hidden"));
        // A dock behind another tab can count as visible although none of it is seen. The test for
        // an empty visible region leaves it out, so only docks in sight are measured.
        if (pDock->isVisible() && !pDock->visibleRegion().isEmpty())
            cResult.geometries.insert(cName, pDock->geometry());
    }
    // QMainWindow keeps the tab bars of its dock groups as direct children. Searching deeper would
    // also find tab bars inside the views.
    for (QTabBar* pBar : in_pWindow->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pBar->isVisible())
            continue;
        QStringList cTabs;
        for (int i = 0; i < pBar->count(); ++i)
            cTabs << pBar->tabText(i);
        // The order of the tabs within a group is not compared, so they are sorted. The current
        // tab is named separately.
        cTabs.sort();
        cResult.structure << QStringLiteral("tabs %1 current %2").arg(cTabs.join(QLatin1Char(',')),
                                                                      pBar->tabText(pBar->currentIndex()));
    }
    cResult.structure.sort();
    return cResult;
}

// The docks whose geometry differs from the expected one by more than a few pixels, and those missing.
QStringList geometryDifferences(const QMap<QString, QRect>& in_cActual, const QMap<QString, QRect>& in_cExpected)
{
    // Each of the four edges may be off by this much, so a dock that keeps its size but moves is
    // found as well. With 100 expected, an edge at 104 passes and one at 105 is reported.
    const int nSlack = 4;
    QStringList cDifferences;
    for (auto it = in_cExpected.cbegin(); it != in_cExpected.cend(); ++it) {
        // A dock that is missing gives a null rectangle with its edges at 0 and -1, so an expected
        // dock of ordinary size is reported without a case of its own.
        const QRect cActual = in_cActual.value(it.key());
        const QRect& cExpected = it.value();
        if (qAbs(cActual.left() - cExpected.left()) > nSlack || qAbs(cActual.top() - cExpected.top()) > nSlack
            || qAbs(cActual.right() - cExpected.right()) > nSlack
            || qAbs(cActual.bottom() - cExpected.bottom()) > nSlack)
            cDifferences << QStringLiteral("%1: %2,%3 %4x%5, expected %6,%7 %8x%9")
                                .arg(it.key())
                                .arg(cActual.x()).arg(cActual.y()).arg(cActual.width()).arg(cActual.height())
                                .arg(cExpected.x()).arg(cExpected.y()).arg(cExpected.width()).arg(cExpected.height());
    }
    // The other direction: docks in sight that the first loop cannot meet because nobody expects
    // them.
    for (auto it = in_cActual.cbegin(); it != in_cActual.cend(); ++it) {
        if (!in_cExpected.contains(it.key()))
            cDifferences << it.key() + QStringLiteral(" shown, expected hidden");
    }
    return cDifferences;
}

} // namespace

class TestDebugWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void viewsButtonAndContextMenu();
    void followsStartupProject();
    void defaultArrangement_data();
    void defaultArrangement();
    void coreTracking_data();
    void coreTracking();
    void waitingCoreRunsBeforeItsItem_data();
    void waitingCoreRunsBeforeItsItem();
    void trackingOffReplaysOnlyAskedCores_data();
    void trackingOffReplaysOnlyAskedCores();
    void trackSwitches();
    void deviceLabel_data();
    void deviceLabel();
    void kitGroup_data();
    void kitGroup();
    void layoutsPerKit();
    void defaultGroupStillRead();
    void wideEditorSqueezesNoDock();
    void resetGivesFirstStartArrangement_data();
    void resetGivesFirstStartArrangement();

private:
    DebugMainWindow* window() const { return m_pManager->debugMainWindow(); }
    CoreManager* views() const { return m_pManager->coreManager(); }
    // The arrangement: per dock its kind, area, the kinds of its tab group and whether it shows.
    QStringList structure() const;

    // Declared in the order in which they are made. Destruction runs the other way, so a manager
    // that is left over goes before the projects and the host it works with.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pProjectType;
    std::unique_ptr<DebugManager> m_pManager;
    QTemporaryDir m_cProjects;
};

void TestDebugWindow::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pProjectType = std::make_unique<TestProjects::TestProjectType>();
}

void TestDebugWindow::cleanupTestCase()
{
    m_pProjectType.reset();
    m_pExplorer.reset();
    m_pHost.reset();
}

void TestDebugWindow::init()
{
    m_pManager = std::make_unique<DebugManager>();
    // The window shows inside the Debug mode's widget.
    window()->window()->resize(1200, 800);
    window()->window()->show();
}

void TestDebugWindow::cleanup()
{
    // Projects are closed first, while the window that follows the start-up project is still there
    // to let go of its target.
    ProjectExplorer::SessionManager::closeAllProjects();
    m_pManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList TestDebugWindow::structure() const
{
    QStringList cDocks;
    for (QDockWidget* pDock : window()->dockWidgets()) {
        // Leaves out docks that hold no view, such as the one with the tool bar.
        if (!qobject_cast<CoreWidget*>(pDock->widget()))
            continue;
        // tabifiedDockWidgets does not name the dock it is asked about, so that one is put in
        // first. Once sorted, the members of a group all show the same text, such as
        // Docks.Break+Docks.Memory.
        QStringList cGroup{kindOf(pDock)};
        for (QDockWidget* pTab : window()->tabifiedDockWidgets(pDock))
            cGroup << kindOf(pTab);
        cGroup.sort();
        // Only the right area is told apart; a dock anywhere else reads as bottom.
        const char* pArea = window()->dockWidgetArea(pDock) == Qt::RightDockWidgetArea ? "right" : "bottom";
        cDocks << QStringLiteral("%1 %2 [%3]%4").arg(kindOf(pDock), QLatin1String(pArea), cGroup.join(QLatin1Char('+')),
                                                    pDock->isHidden() ? QStringLiteral(" hidden") : QString());
    }
    cDocks.sort();
    return cDocks;
}

// The Views button shows the docks and the Debug mode's context menu; the window's context menu adds the
// host's dock entries (the docks move behind the mode's entries there) and the reset.
void TestDebugWindow::viewsButtonAndContextMenu()
{
    QStringList cViews;
    grabNextPopup(&cViews);
    window()->viewsButton()->click();
    QStringList cContext;
    grabNextPopup(&cContext);
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, QPoint(5, 5), window()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(window(), &cEvent);

    QStringList cModeMenu;
    for (QAction* pAction : Core::ActionManager::actionContainer("Debugger.Context")->menu()->actions())
        cModeMenu << (pAction->isSeparator() ? QStringLiteral("--") : pAction->text());
    QVERIFY(!cViews.isEmpty());
    for (const char* pTitle : {"Registers", "Variables", "Breakpoints", "Symbol Files"})
        QVERIFY2(cViews.contains(QLatin1String(pTitle)), pTitle);
    // The mode's entries have to be the end of the list, directly behind a separator, with the
    // docks ahead of them.
    QVERIFY(cViews.join('\n').endsWith(QStringLiteral("--\n") + cModeMenu.join('\n')));
    // Tests for presence only, as the two menus order their entries differently.
    for (const QString& cEntry : qAsConst(cViews))
        QVERIFY2(cContext.contains(cEntry), qPrintable(cEntry));
    QCOMPARE(cContext.last(), window()->resetLayoutAction()->text());
    QVERIFY(!cViews.contains(window()->resetLayoutAction()->text()));
}

// The window follows the start-up project's target and run configuration; with no start-up project it
// follows nothing, and the old configuration's requests no longer reach it.
void TestDebugWindow::followsStartupProject()
{
    // A plain kit without the plug-in's tool chain is enough, because the window follows the
    // target whatever its kit is.
    auto pNewKit = std::make_unique<ProjectExplorer::Kit>();
    ProjectExplorer::Kit* pKit = pNewKit.get();
    QVERIFY(ProjectExplorer::KitManager::registerKit(std::move(pNewKit)));
    ProjectExplorer::Project* pProject = ProjectExplorer::ProjectExplorerPlugin::openProjects(
        {TestProjects::writeTestProject(m_cProjects.filePath("follow.tproj"), {"main.c"})}).projects().value(0);
    QVERIFY(pProject);
    // The first target of a project becomes its active one, so the test need not choose it.
    pProject->addTarget(pProject->createTarget(pKit));
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    ProjectExplorer::Target* pTarget = pProject->activeTarget();
    QVERIFY(pTarget && pTarget->activeRunConfiguration());
    QCOMPARE(window()->followedProject(), pProject);
    QCOMPARE(window()->followedTarget(), pTarget);
    QCOMPARE(window()->followedRunConfiguration(), pTarget->activeRunConfiguration());

    window()->switchLayout(g_cDebugMode);
    QDockWidget* pDock = m_pManager->dockWidgets("Docks.Register").value(0);
    QVERIFY(pDock && pDock->isVisible());
    // Hiding the dock makes the request visible in its effect: a window that follows the
    // configuration shows the dock again, one that does not leaves it hidden.
    pDock->hide();
    emit pTarget->activeRunConfiguration()->requestRunActionsUpdate();
    QVERIFY(pDock->isVisible());

    ProjectExplorer::SessionManager::setStartupProject(nullptr);
    QVERIFY(!window()->followedProject());
    QVERIFY(!window()->followedTarget());
    QVERIFY(!window()->followedRunConfiguration());
    // The same signal from the same object as before. Now the dock has to stay hidden, which shows
    // that the connection went with the start-up project.
    pDock->hide();
    emit pTarget->activeRunConfiguration()->requestRunActionsUpdate();
    QVERIFY(pDock->isHidden());
    // The project is closed before its kit is removed, so that no target is left that uses the
    // kit.
    ProjectExplorer::SessionManager::closeAllProjects();
    ProjectExplorer::KitManager::deregisterKit(pKit);
}

void TestDebugWindow::defaultArrangement_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // Two tab groups that the rows refer to by name. structure() sorts the kinds, so these texts
    // are alphabetical and say nothing about the order of the tabs.
    const QString cRight = QStringLiteral("right [Docks.Cores+Docks.Globals+Docks.Variables+Docks.Watch]");
    const QString cStack = QStringLiteral("bottom [Docks.Commands+Docks.Stack+Docks.SymbolFiles]");
    QTest::newRow("nine views and a console")
        << "console"
        << QStringList{"Docks.Break bottom [Docks.Break+Docks.Memory]",
                       "Docks.Commands " + cStack,
                       "Docks.Cores " + cRight,
                       "Docks.Globals " + cRight,
                       "Docks.Memory bottom [Docks.Break+Docks.Memory]",
                       "Docks.Register right [Docks.Register]",
                       "Docks.Stack " + cStack,
                       "Docks.SymbolFiles " + cStack,
                       "Docks.Variables " + cRight,
                       "Docks.Watch " + cRight};
    // Both Registers docks stand alone. Tabbed with each other they would read
    // Docks.Register+Docks.Register.
    QTest::newRow("two register views")
        << "registers"
        << QStringList{"Docks.Break bottom [Docks.Break+Docks.Memory]",
                       "Docks.Cores " + cRight,
                       "Docks.Globals " + cRight,
                       "Docks.Memory bottom [Docks.Break+Docks.Memory]",
                       "Docks.Register right [Docks.Register]",
                       "Docks.Register right [Docks.Register]",
                       "Docks.Stack bottom [Docks.Stack+Docks.SymbolFiles]",
                       "Docks.SymbolFiles bottom [Docks.Stack+Docks.SymbolFiles]",
                       "Docks.Variables " + cRight,
                       "Docks.Watch " + cRight};
    // Memory then has the place to itself that it otherwise shares with the breakpoints.
    QTest::newRow("no breakpoint view")
        << "no breakpoints"
        << QStringList{"Docks.Cores " + cRight,
                       "Docks.Globals " + cRight,
                       "Docks.Memory bottom [Docks.Memory]",
                       "Docks.Register right [Docks.Register]",
                       "Docks.Stack bottom [Docks.Stack+Docks.SymbolFiles]",
                       "Docks.SymbolFiles bottom [Docks.Stack+Docks.SymbolFiles]",
                       "Docks.Variables " + cRight,
                       "Docks.Watch " + cRight};
    // A view the arrangement does not know ends up hidden. The tab query is one-sided for it: the
    // hidden Docks.Odd names no partners, yet Docks.Stack and Docks.SymbolFiles name it as theirs.
    QTest::newRow("unknown prefix")
        << "unknown"
        << QStringList{"Docks.Break bottom [Docks.Break+Docks.Memory]",
                       "Docks.Cores " + cRight,
                       "Docks.Globals " + cRight,
                       "Docks.Memory bottom [Docks.Break+Docks.Memory]",
                       "Docks.Odd bottom [Docks.Odd] hidden",
                       "Docks.Register right [Docks.Register]",
                       "Docks.Stack bottom [Docks.Odd+Docks.Stack+Docks.SymbolFiles]",
                       "Docks.SymbolFiles bottom [Docks.Odd+Docks.Stack+Docks.SymbolFiles]",
                       "Docks.Variables " + cRight,
                       "Docks.Watch " + cRight};
}

void TestDebugWindow::defaultArrangement()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    // Row 0 lends a valid view type to the odd view, so that nothing but its dock id is unknown.
    const Morvanth::Debugger::CoreViewDescriptor& cRegisters = Morvanth::Vrn::Debugger::ViewTable::rows()[0];
    if (change == "console")
        QVERIFY(views()->addView({Morvanth::Debugger::ViewCommands, "Console",
                                  Morvanth::Vrn::Debugger::ViewTable::commandsDockId, Qt::BottomDockWidgetArea, 1, {}}));
    if (change == "registers")
        QVERIFY(views()->duplicateView(views()->findViews("Docks.Register").value(0)));
    if (change == "no breakpoints")
        views()->removeView(views()->findViews("Docks.Break").value(0));
    if (change == "unknown")
        QVERIFY(views()->addView({cRegisters.type, "Odd", "Docks.Odd", Qt::LeftDockWidgetArea, 1, {}}));
    // The dock of a removed view is deleted late. It has to be gone before the layout is applied,
    // or it could still be given a place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window()->applyDefaultLayout();
    QCOMPARE(structure(), expected);
    // The tool-bar dock comes back once the queued separator fix has run.
    QDockWidget* pToolBar = window()->findChild<QDockWidget*>("Debugger Toolbar");
    QTRY_VERIFY(pToolBar->isVisible());
    if (change == "console") {
        // Returns the whole geometry of the first dock with the prefix, not just its top edge.
        auto top = [this](const char* in_pPrefix) { return m_pManager->dockWidgets(in_pPrefix)[0]->geometry(); };
        // The comparisons are strict, so docks that overlap or share an edge fail.
        QVERIFY(top("Docks.Register").bottom() < top("Docks.Variables").top());
        // The console is the current tab of its group.
        QVERIFY(top("Docks.Break").right() < top("Docks.Commands").left());
        QVERIFY(pToolBar->geometry().bottom() < top("Docks.Break").top());
    }
    // Applying the layout to docks that are already in place must change nothing.
    window()->applyDefaultLayout();
    QCOMPARE(structure(), expected);
    if (change == "unknown") {
        // Shown, the hidden dock turns out to be tabbed with the last bottom split.
        QDockWidget* pOdd = m_pManager->dockWidgets("Docks.Odd").value(0);
        pOdd->show();
        QVERIFY(window()->tabifiedDockWidgets(pOdd).contains(m_pManager->dockWidgets("Docks.Stack").value(0)));
    }
}

void TestDebugWindow::coreTracking_data()
{
    QTest::addColumn<bool>("track");
    QTest::addColumn<QStringList>("cores");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("expected");
    // Cores are written as name=state, with 2 for a running core and 4 for a paused one. The same
    // form is used for the start and for the events.
    const QStringList cRunning{"cpu0=2", "cpu1=2"};
    QTest::newRow("a core pauses while the shown one runs") << true << cRunning << "cpu0" << QStringList{"cpu1=4"}
                                                            << "cpu1";
    QTest::newRow("the shown core runs, another is paused")
        << true << QStringList{"cpu0=4", "cpu1=4"} << "cpu0" << QStringList{"cpu0=2"} << "cpu1";
    QTest::newRow("the shown core runs, no other has stopped")
        << true << QStringList{"cpu0=4", "cpu1=2"} << "cpu0" << QStringList{"cpu0=2"} << "cpu0";
    QTest::newRow("track off: a core pauses while one is shown") << false << cRunning << "cpu0"
                                                                 << QStringList{"cpu1=4"} << "cpu0";
    QTest::newRow("track off: the shown core runs, another is paused")
        << false << QStringList{"cpu0=4", "cpu1=4"} << "cpu0" << QStringList{"cpu0=2"} << "cpu0";
    QTest::newRow("stale: the engine has moved on") << true << cRunning << "cpu0" << QStringList{"cpu1=4 stale"}
                                                    << "cpu0";
    QTest::newRow("a stop of a core not yet listed") << true << QStringList{"cpu0=2"} << "cpu0"
                                                     << QStringList{"cpu2=4"} << "cpu2";
    // "list:" is the engine's core list arriving after the stop it was late for.
    QTest::newRow("a core stopping before its item exists")
        << true << QStringList{"cpu0=2"} << "cpu0" << QStringList{"cpu2=4", "list:cpu0,cpu2"} << "cpu2";
    // cpu2 stops while it has no item. As cpu0 is paused itself, the window has no reason to leave
    // it, and the list that brings cpu2 later must not move it either.
    QTest::newRow("a core stopping before its item exists, the shown one paused")
        << true << QStringList{"cpu0=4"} << "cpu0" << QStringList{"cpu2=4", "list:cpu0,cpu2"} << "cpu0";
}

void TestDebugWindow::coreTracking()
{
    QFETCH(bool, track);
    QFETCH(QStringList, cores);
    QFETCH(QString, shown);
    QFETCH(QStringList, events);
    QFETCH(QString, expected);
    TestSupport::TestCoreServices cServices;
    QStringList cNames;
    for (const QString& cCore : cores) {
        cServices.addListedCore(cCore.section('=', 0, 0).toStdString(), cCore.section('=', 1).toInt());
        cNames << cCore.section('=', 0, 0);
    }
    // Attached before the window is built, so that the window asks these services from the start.
    // No session has to run for that.
    m_pManager->attachEngine(&cServices);
    DebugMainWindow cWindow(m_pManager.get());
    cWindow.initialize(nullptr);
    cWindow.onCoreListUpdated(cNames);
    cWindow.selectCore(shown);
    QCOMPARE(cWindow.coreBox()->currentCoreName(), shown);
    cWindow.trackCores()->setChecked(track);
    for (const QString& cEvent : events) {
        // Cuts off the five characters of "list:", so "list:cpu0,cpu2" passes on cpu0 and cpu2.
        if (cEvent.startsWith("list:")) {
            cWindow.onCoreListUpdated(cEvent.mid(5).split(','));
            continue;
        }
        const std::string cCore = cEvent.section('=', 0, 0).toStdString();
        // In "cpu1=4 stale" the part behind the equals sign is "4 stale"; cutting it at the blank
        // leaves 4.
        const int nState = cEvent.section('=', 1).section(' ', 0, 0).toInt();
        // A core the services do not know yet, like cpu2, is added to them first. The window's
        // list still lacks it, which is the case these rows are about.
        if (!cServices.isCoreActive(cCore))
            cServices.addListedCore(cCore, nState);
        // The services change before the window is told, because the window checks a report
        // against the current state. A stale event sets 2 here and then reports 4, so the stop is
        // already over when it is heard.
        cServices.setCoreState(cCore, cEvent.endsWith("stale") ? 2 : nState);
        cWindow.onCoreState(QString::fromStdString(cCore), nState);
    }
    QCOMPARE(cWindow.coreBox()->currentCoreName(), expected);
    // Whatever the events were, no core may be left waiting to be shown.
    QVERIFY(cWindow.pendingCore().isEmpty());
    // The item has to carry the state the services give, 2, and not the 4 from the late report.
    if (events.first().endsWith("stale"))
        QCOMPARE(cWindow.coreBox()->itemData(cWindow.coreBox()->findText("cpu1")).toInt(), 2);
    // cServices is about to go out of scope, so the manager must not be left pointing to it.
    m_pManager->attachEngine(m_pManager->debugEngine());
}

void TestDebugWindow::waitingCoreRunsBeforeItsItem_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tracking's own pick, stopped when picked") << false << "cpu0";
    QTest::newRow("a core asked for") << true << "cpu1";
}

// Only cpu1 has a symbol file, which tracking prefers; cpu1 is stopped but not in the box yet (the list came
// before it was attached), so showing it waits. It is then reported running: a pick of tracking, made because it was
// stopped, is stale, and the window stays on the stopped core it shows; a core asked for is shown.
void TestDebugWindow::waitingCoreRunsBeforeItsItem()
{
    QFETCH(bool, asked);
    QFETCH(QString, expected);
    TestSupport::TestCoreServices cServices;
    // Built on cServices, so it is declared after it and destroyed before it.
    Morvanth::Debugger::SymbolManager cSymbols(&cServices);
    cServices.setSymbolManager(&cSymbols);
    cServices.addListedCore("cpu0", Morvanth::Debugger::Paused);
    // The test needs only an entry for cpu1; nothing here depends on the file being there.
    cSymbols.addSymbolFile("cpu1", "/absent/cpu1.elf");
    m_pManager->attachEngine(&cServices);
    DebugMainWindow cWindow(m_pManager.get());
    cWindow.initialize(nullptr);
    cWindow.onCoreListUpdated({"cpu0", "cpu1"});
    QCOMPARE(cWindow.coreBox()->currentCoreName(), QStringLiteral("cpu0"));
    cServices.addListedCore("cpu1", Morvanth::Debugger::Paused);
    // Both ways leave cpu1 pending. They differ in who wanted it, and that decides whether the
    // report that it runs drops the wish or fulfils it.
    if (asked)
        cWindow.selectCore("cpu1");
    else
        cWindow.updateTrackedCore();
    QCOMPARE(cWindow.pendingCore(), QStringLiteral("cpu1"));
    cServices.setCoreState("cpu1", Morvanth::Debugger::Sleeping);
    cWindow.onCoreState("cpu1", Morvanth::Debugger::Sleeping);
    QCOMPARE(cWindow.coreBox()->currentCoreName(), expected);
    QVERIFY(cWindow.pendingCore().isEmpty());
    m_pManager->attachEngine(m_pManager->debugEngine());
}

void TestDebugWindow::trackingOffReplaysOnlyAskedCores_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the window's own pick") << false << "cpu0";
    QTest::newRow("a core asked for") << true << "cpu1";
}

// Track Cores off. The engine's list names only cpu0 while cpu1, stopped and with the only symbol file, has no
// item yet: the window picks among the cores the box shows and waits for nothing; a core the user asked for is
// shown once its item appears.
void TestDebugWindow::trackingOffReplaysOnlyAskedCores()
{
    QFETCH(bool, asked);
    QFETCH(QString, expected);
    TestSupport::TestCoreServices cServices;
    Morvanth::Debugger::SymbolManager cSymbols(&cServices);
    cServices.setSymbolManager(&cSymbols);
    cServices.addListedCore("cpu0", Morvanth::Debugger::Paused);
    // Here the services know cpu1 and its stop from the start. What is missing is its name in the
    // list sent below.
    cServices.addListedCore("cpu1", Morvanth::Debugger::Paused);
    cSymbols.addSymbolFile("cpu1", "/absent/cpu1.elf");
    m_pManager->attachEngine(&cServices);
    DebugMainWindow cWindow(m_pManager.get());
    cWindow.initialize(nullptr);
    // Switched off before the first list arrives, so that even the first pick is made without
    // tracking.
    cWindow.trackCores()->setChecked(false);
    cWindow.onCoreListUpdated({"cpu0"});
    QCOMPARE(cWindow.coreBox()->currentCoreName(), QStringLiteral("cpu0"));
    if (asked)
        cWindow.selectCore("cpu1");
    QCOMPARE(cWindow.pendingCore(), asked ? QStringLiteral("cpu1") : QString());
    // This report gives cpu1 its item. A request that was waiting is carried out now; without one
    // the window stays on cpu0.
    cWindow.onCoreState("cpu1", Morvanth::Debugger::Paused);
    QCOMPARE(cWindow.coreBox()->currentCoreName(), expected);
    QVERIFY(cWindow.pendingCore().isEmpty());
    m_pManager->attachEngine(m_pManager->debugEngine());
}

// One core: Track Cores cannot be clicked, but its button still switches it; the Variables button cycles
// the three states. The engine follows both.
void TestDebugWindow::trackSwitches()
{
    window()->onCoreListUpdated({"cpu0"});
    QCheckBox* pCores = window()->trackCores();
    QVERIFY(!pCores->isEnabled());
    QVERIFY(pCores->isChecked());
    QList<QToolButton*> cButtons;
    // The buttons are found by their text, in which the ampersand marks the shortcut letter. The
    // clicks below rely on the search order: cButtons[0] is Cores and cButtons[1] is Variables.
    for (QToolButton* pButton : window()->findChildren<QToolButton*>())
        if (pButton->text() == "&Cores" || pButton->text() == "&Variables")
            cButtons << pButton;
    QCOMPARE(cButtons.size(), 2);
    cButtons[0]->click();
    QVERIFY(!pCores->isChecked());
    QVERIFY(!m_pManager->debugEngine()->trackCores());
    cButtons[0]->click();
    QVERIFY(pCores->isChecked());
    QVERIFY(m_pManager->debugEngine()->trackCores());
    window()->onCoreListUpdated({"cpu0", "cpu1"});
    QVERIFY(pCores->isEnabled());

    QCheckBox* pVariables = window()->trackVariables();
    QCOMPARE(pVariables->checkState(), Qt::Checked);
    // The box starts out checked. Three clicks lead back to that state, and the fourth shows that
    // the cycle starts over.
    const QList<Qt::CheckState> cCycle{Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked};
    for (Qt::CheckState eState : cCycle) {
        cButtons[1]->click();
        QCOMPARE(pVariables->checkState(), eState);
        // At most one of the two flags is set: unchecked clears both, partly checked sets the
        // first and checked the second.
        QCOMPARE(m_pManager->debugEngine()->trackVariablesPartially(), eState == Qt::PartiallyChecked);
        QCOMPARE(m_pManager->debugEngine()->trackVariablesFully(), eState == Qt::Checked);
    }
}

void TestDebugWindow::deviceLabel_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("label");
    QTest::newRow("device") << "device://sim/dual" << "<b>device://</b>sim/dual";
    // The scheme uses up two slashes, and those behind sim, dual and cpu0 are the third to the
    // fifth. The sixth follows a, so everything from there on is dropped.
    QTest::newRow("cut before the sixth slash") << "device://sim/dual/cpu0/a/b/c" << "<b>device://</b>sim/dual/cpu0/a";
    QTest::newRow("no scheme") << "sim/dual" << "sim/dual";
    // The label is rich text, so angle brackets and ampersands in the URI have to be escaped to
    // show as they are. The bold around the scheme is the only real markup.
    QTest::newRow("markup is text") << "x://<i>a</i>&" << "<b>x://</b>&lt;i&gt;a&lt;/i&gt;&amp;";
}

void TestDebugWindow::deviceLabel()
{
    QFETCH(QString, uri);
    QFETCH(QString, label);
    window()->onSetDeviceURI(uri);
    QCOMPARE(window()->deviceLabel()->text(), label);
    // The escaped text reads correctly only as rich text, so the format is checked along with it.
    QCOMPARE(window()->deviceLabel()->textFormat(), Qt::RichText);
}

void TestDebugWindow::kitGroup_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("group");
    // The scheme and the opening brace turn into a dot, and the closing brace is dropped.
    QTest::newRow("kit resource") << "kitres://{5E5E-01}" << ".5E5E-01";
    // The prefix is recognised whatever its case.
    QTest::newRow("prefix in capitals") << "KitRes://{abc}" << ".abc";
    // Without the prefix there is no dot and the opening brace stays, but both closing braces go.
    QTest::newRow("no prefix") << "{plain}uri}" << "{plainuri";
}

void TestDebugWindow::kitGroup()
{
    QFETCH(QString, uri);
    QFETCH(QString, group);
    QCOMPARE(DebugMainWindow::kitGroupOf(uri), group);
}

// Each kit keeps its layout and switches: a new kit starts from the default arrangement, switching the target
// in the Debug mode writes the old kit's and reads the new kit's, and quitting in another mode writes nothing.
void TestDebugWindow::layoutsPerKit()
{
    // One URI with the kit prefix and one without, so that groups of both forms are used: .AAA-1
    // and plain-uri.
    ProjectExplorer::Kit* pFirst = pluginKit("kitres://{AAA-1}");
    ProjectExplorer::Kit* pSecond = pluginKit("plain-uri}");
    QVERIFY(pFirst && pSecond);
    ProjectExplorer::Project* pProject = ProjectExplorer::ProjectExplorerPlugin::openProjects(
        {TestProjects::writeTestProject(m_cProjects.filePath("kits.tproj"), {"main.c"})}).projects().value(0);
    QVERIFY(pProject);
    pProject->addTarget(pProject->createTarget(pFirst));
    pProject->addTarget(pProject->createTarget(pSecond));
    ProjectExplorer::Target* pFirstTarget = pProject->targets().value(0);
    ProjectExplorer::Target* pSecondTarget = pProject->targets().value(1);
    // Chosen explicitly and before the project becomes the start-up project, so the first kit is
    // the one the window meets first.
    ProjectExplorer::SessionManager::setActiveTarget(pProject, pFirstTarget, ProjectExplorer::SetActive::NoCascade);
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    QCOMPARE(window()->kitGroup(), QStringLiteral(".AAA-1"));

    window()->switchLayout(g_cDebugMode);
    // Nothing is stored for this kit yet, so the states can only come from the default
    // arrangement.
    QVERIFY(!window()->activeStates().isEmpty());
    QDockWidget* pRegisters = m_pManager->dockWidgets("Docks.Register").value(0);
    QCOMPARE(window()->dockWidgetArea(pRegisters), Qt::RightDockWidgetArea);
    QVERIFY(pRegisters->isVisible());
    QVERIFY(window()->trackCores()->isChecked());
    // Both switches are moved away from their defaults, so that a stored value can be told from an
    // untouched one.
    window()->trackCores()->click();
    window()->trackVariables()->setCheckState(Qt::PartiallyChecked);

    ProjectExplorer::SessionManager::setActiveTarget(pProject, pSecondTarget, ProjectExplorer::SetActive::NoCascade);
    QCOMPARE(window()->kitGroup(), QStringLiteral("plain-uri"));
    const QString cLayout = DebugManager::layoutName();
    QCOMPARE(systemValue("Session.default/.AAA-1/trackCores").toBool(), false);
    // The state is stored as Qt's number for it: 0 is unchecked, 1 partly checked and 2 checked.
    QCOMPARE(systemValue("Session.default/.AAA-1/trackVariables").toInt(), 1);
    QVERIFY(Core::ICore::settings()->contains(cLayout + "/.AAA-1/ActiveStates/State"));
    // A kit with nothing stored begins with the defaults; the switches of the first kit must not
    // carry over to it.
    QVERIFY(window()->trackCores()->isChecked());
    QCOMPARE(window()->trackVariables()->checkState(), Qt::Checked);
    QVERIFY(!window()->activeStates().isEmpty());
    window()->trackVariables()->setCheckState(Qt::Unchecked);

    // Writes the second kit's unchecked Variables switch on the way out and brings back what was
    // stored for the first kit.
    ProjectExplorer::SessionManager::setActiveTarget(pProject, pFirstTarget, ProjectExplorer::SetActive::NoCascade);
    QVERIFY(!window()->trackCores()->isChecked());
    QCOMPARE(window()->trackVariables()->checkState(), Qt::PartiallyChecked);
    QCOMPARE(systemValue("Session.default/plain-uri/trackVariables").toInt(), 0);
    // The engine has to follow a value read from the settings just as it follows a click.
    QVERIFY(!m_pManager->debugEngine()->trackCores());

    window()->switchLayout("Edit");
    // Differs from the stored false, so a write on quitting would show in the check below.
    window()->trackCores()->setChecked(true);
    window()->onAboutToQuit();
    QCOMPARE(systemValue("Session.default/.AAA-1/trackCores").toBool(), false);
    // The window stops following the project before the kits are removed, so it holds no target
    // whose kit is gone.
    ProjectExplorer::SessionManager::setStartupProject(nullptr);
    ProjectExplorer::KitManager::deregisterKit(pFirst);
    ProjectExplorer::KitManager::deregisterKit(pSecond);
}

// Without a target of the plug-in's kits the group is "Default", where earlier versions kept everything.
void TestDebugWindow::defaultGroupStillRead()
{
    QSettings* pSystem = Core::ICore::settings(QSettings::SystemScope);
    // Stored before the mode is entered, because that is when the group is read. Both values
    // differ from the defaults.
    pSystem->setValue("Session.default/Default/trackCores", false);
    pSystem->setValue("Session.default/Default/trackVariables", 1);
    QCOMPARE(window()->kitGroup(), QStringLiteral("Default"));
    window()->switchLayout(g_cDebugMode);
    QVERIFY(!window()->trackCores()->isChecked());
    QCOMPARE(window()->trackVariables()->checkState(), Qt::PartiallyChecked);
    // The settings outlive this test. Left in place, the values would turn up in later tests that
    // also run without a kit.
    pSystem->remove("Session.default/Default");
}

// An editor wider than the space beside the docks (a disassembler at 1280x800) leaves the docks their width,
// in the session, in the layout kept at the stop and in the next session.
void TestDebugWindow::wideEditorSqueezesNoDock()
{
    window()->window()->resize(1280, 800);
    window()->switchLayout(g_cDebugMode);
    // Layout requests are posted events. Handling them here makes sure the sizes are final before
    // they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QDockWidget* pRegisters = m_pManager->dockWidgets("Docks.Register").value(0);
    QDockWidget* pStack = m_pManager->dockWidgets("Docks.Stack").value(0);
    QVERIFY(pRegisters && pRegisters->isVisible() && pStack && pStack->isVisible());
    const QSize cRegisters = pRegisters->size();
    const QSize cStack = pStack->size();
    // Guards the comparisons below, which would also hold for docks that were squeezed from the
    // start.
    QVERIFY(cRegisters.width() >= 300);

    auto* pWide = new QWidget;
    // In a window 1280 wide this leaves at most 180 pixels beside the editor, less than the 300
    // the Registers dock has at least. Something has to give way, and it must not be the docks.
    pWide->setMinimumSize(1100, 700);
    window()->centralWidget()->layout()->addWidget(pWide);
    pWide->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(pRegisters->size(), cRegisters);
    QCOMPARE(pStack->size(), cStack);

    // The stop writes the layout with the editor still open; the editor closes after it.
    window()->onAboutToQuit();
    // Deleting the widget also takes it out of the layout and from its parent, so it is not
    // deleted a second time.
    delete pWide;
    // Leaving the mode and entering it again plays the part of the next session.
    window()->switchLayout("Edit");
    window()->switchLayout(g_cDebugMode);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(pRegisters->size(), cRegisters);
    QCOMPARE(pStack->size(), cStack);
}

void TestDebugWindow::resetGivesFirstStartArrangement_data()
{
    QTest::addColumn<bool>("shownAtStart");
    QTest::newRow("window hidden when the mode starts") << false;
    QTest::newRow("window shown when the mode starts") << true;
}

// The first start of the Debug mode with the demo kit's consoles at 1280x800, then a session's changes (a dock
// squeezed, others raised, moved, floated or closed, a second view, a wide editor): Reset gives back the first start's arrangement, in which
// the views' value columns have room.
void TestDebugWindow::resetGivesFirstStartArrangement()
{
    QFETCH(bool, shownAtStart);
    QTemporaryDir cSandbox;
    QVERIFY(cSandbox.isValid());
    // Points the registry into the sandbox before the configurations are set up below. The scope
    // guard takes the variable away again, so later tests do not see it.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cSandbox.filePath("registry.json")));
    TestSupport::TestCoreServices cServices;
    // A failed check returns at once, so the cleaning up sits in a guard that runs on each way
    // out. It is declared after cServices and therefore runs before that is destroyed, which
    // leaves the manager with its own engine again.
    const auto cRestore = qScopeGuard([this] {
        m_pManager->attachEngine(m_pManager->debugEngine());
        Morvanth::Config::Configurations::release();
        qunsetenv("ZELK_REGISTRY_FILE");
    });
    auto* pKits = Morvanth::Config::Configurations::instance();
    pKits->configure(cSandbox.filePath("db.xml").toStdString(), "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    const auto* pKit = pKits->addKit(TestSupport::shippedKit(DEMO_KIT));
    QVERIFY(pKit);
    // Kit and device are set before the services are attached, so the window finds both when it
    // first asks.
    cServices.setKitURI(pKit->info.uri);
    cServices.setDeviceURI("device://sim/solo");
    m_pManager->attachEngine(&cServices);
    // A layout stored by an earlier test would be read in place of the first start's arrangement.
    Core::ICore::settings()->remove(DebugManager::layoutName());

    QWidget* pTop = window()->window();
    // init() has already shown the window. It is hidden here so that the row decides whether it
    // appears before or after the mode starts.
    pTop->hide();
    pTop->resize(1280, 800);
    if (shownAtStart)
        pTop->show();
    window()->switchLayout(g_cDebugMode);
    pTop->show();
    QVERIFY(QTest::qWaitForWindowExposed(pTop));
    QDockWidget* pCommands = m_pManager->dockWidgets("Docks.Commands.Commands").value(0);
    QVERIFY(pCommands);
    // Waits until part of the console can be seen, which it cannot while another tab covers it.
    QTRY_VERIFY_WITH_TIMEOUT(!pCommands->visibleRegion().isEmpty(), TestSupport::scaledTime(5000));
    // The arrangement once the show's events are over: the same two looks in a row.
    Arrangement cFirst;
    // The first call compares with an empty cFirst and so fails. Each call keeps its own look, and
    // the one that finds no change leaves in cFirst the arrangement the rest of the test compares
    // with.
    const auto settled = [this, &cFirst] {
        const Arrangement cNow = arrangementOf(window());
        const bool bSame = cNow.structure == cFirst.structure && cNow.geometries == cFirst.geometries;
        cFirst = cNow;
        return bSame;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), TestSupport::scaledTime(5000));

    QDockWidget* pRegisters = m_pManager->dockWidgets("Docks.Register").value(0);
    QVERIFY(pRegisters);
    for (const char* pKind : {"Docks.Register", "Docks.Variables", "Docks.Break", "Docks.Commands.Commands"}) {
        const QSize cSize = m_pManager->dockWidgets(pKind).value(0)->size();
        QVERIFY2(cSize.width() >= 350 && cSize.height() >= 150, pKind);
    }
    // Each of the following steps disturbs something else that arrangementOf reports: sizes,
    // current tabs, floating, hidden docks, areas and the number of docks. A reset that leaves one
    // of them out is then found.
    window()->resizeDocks({pRegisters}, {190}, Qt::Horizontal);
    window()->resizeDocks({pRegisters}, {60}, Qt::Vertical);
    m_pManager->dockWidgets("Docks.Stack").value(0)->raise();
    m_pManager->dockWidgets("Docks.Globals").value(0)->raise();
    m_pManager->dockWidgets("Docks.Memory").value(0)->setFloating(true);
    m_pManager->dockWidgets("Docks.Cores").value(0)->close();
    window()->addDockWidget(Qt::LeftDockWidgetArea, m_pManager->dockWidgets("Docks.Watch").value(0));
    // Adds a second line for the Variables dock, so the structure can match again only if the
    // reset removes the extra view.
    QVERIFY(views()->duplicateView(views()->findViews("Docks.Variables").value(0)));
    // A wide editor stays open through the reset.
    auto* pWide = new QWidget;
    pWide->setMinimumSize(1100, 700);
    window()->centralWidget()->layout()->addWidget(pWide);
    pWide->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Makes sure the changes have taken effect, as the comparison after the reset would otherwise
    // prove nothing.
    QVERIFY(arrangementOf(window()).structure != cFirst.structure);

    window()->resetLayoutAction()->trigger();
    // The structure has to match exactly, the geometries within the few pixels geometryDifferences
    // allows. Both are polled, since docks settle only as posted events are handled.
    QTRY_COMPARE_WITH_TIMEOUT(arrangementOf(window()).structure, cFirst.structure, TestSupport::scaledTime(5000));
    QTRY_COMPARE_WITH_TIMEOUT(geometryDifferences(arrangementOf(window()).geometries, cFirst.geometries), QStringList(),
                              TestSupport::scaledTime(5000));
    // Deleted after the comparisons, so the reset has to succeed with the editor in place. Until
    // then the central widget owns it, and an early return leaves it to go with the window.
    delete pWide;
}

HOST_GUI_TEST_MAIN(TestDebugWindow)

#include "tst_debugwindow.moc"
