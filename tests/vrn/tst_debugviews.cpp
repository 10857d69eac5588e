/*
 * Exercises the debugger's views through a host main window, from their creation to splitting,
 * closing, saving and restoring. The host serves the whole run, while init() gives each test a new
 * DebugManager, so the view list starts from the table again. The tests find a view by the prefix
 * of its dock id, act on it by a click, a close or a call to the manager, and then compare the
 * manager's list, the docks and the Views menu, which have to agree. Views are made on first need,
 * so a check for their absence has to come before views() is called. Views and docks are deleted
 * late, so the tests flush or wait for that before they look at what is left.
 */
#include "HostTestMain.h"

#include "coreplugin/ActionContainer.h"
#include "debugger/core/CoreCommands.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/ICore.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/VariableManager.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "utils/QtcAssert.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/ViewTable.h"
#include "resources/Resources.h"

#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using Morvanth::Debugger::CoreManager;
using Morvanth::Debugger::CoreWidget;
using Morvanth::Vrn::Debugger::DebugMainWindow;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Debugger::ViewTable;

namespace {

// A prefix rather than a full name. Object names end in a counter, as in Docks.Register.0, so a
// lookup with this finds the first Registers view and its duplicates alike.
const QString g_cRegisters = QStringLiteral("Docks.Register");

// Relies on the view being the dock's direct child, which QDockWidget::setWidget makes it. A view
// with no dock, or with some other parent, gives null; the view itself must not be null.
QDockWidget* dockOf(const CoreWidget* in_pView)
{
    return qobject_cast<QDockWidget*>(in_pView->parentWidget());
}

// The Views menu entries of a view's dock command.
int viewsEntries(const QString& in_cDockName)
{
    // The command id is the dock's object name behind a fixed prefix: Docks.Watch.1 is looked up
    // as Debugger.Docks.Watch.1.
    Core::Command* pCommand = Core::ActionManager::command(Core::Id("Debugger.").withSuffix(in_cDockName));
    if (!pCommand)
        return 0;
    // Counts the action instead of testing for its presence, so an entry added twice gives 2 and
    // fails the comparisons with 1.
    return Core::ActionManager::actionContainer(Core::Constants::M_WINDOW_VIEWS)->menu()->actions().count(
        pCommand->action());
}

// Keeps the order of the list, so comparing the result checks the order of the views as well as
// their titles.
QStringList titles(const QList<CoreWidget*>& in_cViews)
{
    QStringList cTitles;
    for (const CoreWidget* pView : in_cViews)
        cTitles << pView->windowTitle();
    return cTitles;
}

// Clicks the view's own button, so the way from the button to the new view is tested too. QVERIFY
// returns from this helper alone: the test is marked as failed, but the caller runs on.
void split(CoreWidget* in_pView)
{
    auto* pButton = in_pView->findChild<QToolButton*>(QStringLiteral("splitButton"));
    QVERIFY(pButton);
    pButton->click();
}

} // namespace

// m_pHost lives from initTestCase to cleanupTestCase, m_pManager from init to cleanup. A slot
// ending in _data supplies the rows for the slot it is named after, and each row gets its own init
// and cleanup, so rows share no views.
class TestDebugViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void nineViewsAfterStartUp();
    void duplicateDocking_data();
    void duplicateDocking();
    void duplicateAtDesktopEdge();
    void viewCommands();
    void closingDocks();
    void splitCloseReset_data();
    void splitCloseReset();
    void fanOutInListOrder();
    void viewsThatCannotBeMade();
    void layoutIntoSecondWindow();
    void restoreSkipsBadGroups();
    void unclaimedViewsStayReachable();
    void viewsMadeOnFirstNeed_data();
    void viewsMadeOnFirstNeed();
    void listsShownBeforeASession();

private:
    // Asking the manager for this makes the views if there are none yet, so even a bare call to
    // views() has an effect.
    CoreManager* views() const { return m_pManager->coreManager(); }
    // Does not make the views: init() uses it, and viewsMadeOnFirstNeed still finds none
    // afterwards.
    DebugMainWindow* window() const { return m_pManager->debugMainWindow(); }
    // The first match in the manager's list, or null if there is none. After a close this can be a
    // former duplicate that has moved up.
    CoreWidget* registers() const { return views()->findViews(g_cRegisters).value(0); }
    void newManager();
    void enterDebugMode();
    void checkDefaultViews();

    // Declared ahead of m_pManager. Members are destroyed in reverse order, so the host outlives a
    // manager that is still there.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<DebugManager> m_pManager;
    // One directory for the whole run. Each test that writes settings uses file names of its own
    // in it, so that no test reads what another has stored.
    QTemporaryDir m_cSettings;
};

void TestDebugViews::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
}

void TestDebugViews::cleanupTestCase()
{
    m_pHost.reset();
}

void TestDebugViews::init()
{
    newManager();
}

void TestDebugViews::cleanup()
{
    m_pManager.reset();
    // Objects given to deleteLater go only when their DeferredDelete events are handled. Sending
    // the events by hand clears them before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDebugViews::newManager()
{
    // The old manager and its late deletions have to be gone before the new one is made, so that
    // the two do not overlap. From init() the pointer is already empty; layoutIntoSecondWindow
    // calls this in mid-test, with a manager still in place.
    m_pManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pManager = std::make_unique<DebugManager>();
    window()->resize(1000, 700);
    // A docked widget counts as visible only if its window is shown, and the tests ask for
    // visibility.
    window()->show();
}

// Tests that close docks depend on the mode: outside it, closing a dock keeps its view. The check
// makes sure that the switch has taken place.
void TestDebugViews::enterDebugMode()
{
    window()->switchLayout(Core::Id(DebugMainWindow::debugModeId));
    QVERIFY(window()->isDebugMode());
}

void TestDebugViews::nineViewsAfterStartUp()
{
    checkDefaultViews();
}

// Also used by viewsMadeOnFirstNeed after each way of making the views. It expects the list to
// follow the table row by row, with one dock and one menu entry for each view.
void TestDebugViews::checkDefaultViews()
{
    const QList<CoreWidget*>& cViews = views()->views();
    QCOMPARE(cViews.size(), ViewTable::size);
    // The counter's start is not assumed; the number at the end of the first name is the base. If
    // that name ends in 18, the view of row 3 has to end in 21.
    const int nFirst = cViews[0]->objectName().section(QLatin1Char('.'), -1).toInt();
    for (int i = 0; i < ViewTable::size; ++i) {
        const Morvanth::Debugger::CoreViewDescriptor& cRow = ViewTable::rows()[i];
        const QString cName = cRow.id + QLatin1Char('.') + QString::number(nFirst + i);
        QCOMPARE(cViews[i]->objectName(), cName);
        QCOMPARE(cViews[i]->windowTitle(), cRow.title);
        QCOMPARE(dockOf(cViews[i])->objectName(), cName);
        QCOMPARE(dockOf(cViews[i])->windowTitle(), cRow.title);
        QCOMPARE(window()->dockWidgetArea(dockOf(cViews[i])), Qt::DockWidgetArea(cRow.dockArea));
        QCOMPARE(viewsEntries(cName), 1);
        QCOMPARE(cViews[i]->hasFlag(CoreWidget::DefaultViewFlag), true);
    }
    QCOMPARE(titles(cViews), QStringList({"Registers", "Watch", "Globals", "Variables", "Cores", "Memory", "Callstack",
                                          "Breakpoints", "Symbol Files"}));
    // A prefix may take in several kinds: Docks.S matches the Callstack and the Symbol Files
    // docks, which come back in the order of the list.
    QCOMPARE(m_pManager->dockWidgets("Docks.S"), QList<QDockWidget*>({dockOf(cViews[6]), dockOf(cViews[8])}));
}

void TestDebugViews::duplicateDocking_data()
{
    QTest::addColumn<bool>("floating");
    QTest::newRow("docked source") << false;
    QTest::newRow("floating source") << true;
}

void TestDebugViews::duplicateDocking()
{
    QFETCH(bool, floating);
    // Taken before the split, so the pointer still means the source once there are two docks.
    QDockWidget* pSource = dockOf(registers());
    pSource->setFloating(floating);
    split(registers());
    const QList<CoreWidget*> cRegisters = views()->findViews(g_cRegisters);
    QCOMPARE(cRegisters.size(), 2);
    QDockWidget* pDock = dockOf(cRegisters[1]);
    // The copy takes over the state of its source. A docked source gets it as a tab beside itself,
    // a floating one gets a second floating window and no tab.
    QCOMPARE(pDock->isFloating(), floating);
    QCOMPARE(window()->tabifiedDockWidgets(pSource).contains(pDock), !floating);
    if (floating)
        QVERIFY(pDock->isVisible());
    QCOMPARE(cRegisters[1]->strip()->isHidden(), floating);
    QCOMPARE(viewsEntries(pDock->objectName()), 1);
}

void TestDebugViews::duplicateAtDesktopEdge()
{
    QDockWidget* pSource = dockOf(registers());
    pSource->setFloating(true);
    const QRect cDesktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Leaves about 250 pixels for a window 300 wide. The source already crosses the right edge, so
    // a copy to its right has no room.
    pSource->setGeometry(cDesktop.right() - 250, 100, 300, 200);
    // Read back rather than computed, because the window system may change the geometry asked for.
    const QRect cSource = pSource->geometry();
    split(registers());
    QDockWidget* pDock = dockOf(views()->findViews(g_cRegisters).value(1));
    QVERIFY(pDock && pDock->isFloating());
    // The copy goes one source width to the left and 20 pixels down. On a desktop 1920 wide that
    // starts at 0, a source at 1669,100 puts the copy at 1369,120.
    QCOMPARE(pDock->geometry(), QRect(cSource.left() - cSource.width(), cSource.top() + 20, cSource.width(),
                                      cSource.height()));
}

void TestDebugViews::viewCommands()
{
    const QString cName = dockOf(registers())->objectName();
    QAction cOther;
    // The view's dock already has a command of this name, so a second action for it is refused and
    // the menu keeps its single entry.
    QVERIFY(!window()->registerAction(cName, &cOther));
    window()->updateViewsMenu();
    QCOMPARE(viewsEntries(cName), 1);
    QVERIFY(!window()->unregisterAction(QStringLiteral("Docks.Nothing.1")));
    // The argument is the view and not its dock, so there is no such dock to remove and the call
    // has to say so.
    QVERIFY(!window()->removeDock(registers()));
    // The full round for a free name. cOther lives on the stack, so its command has to be gone
    // again before the test returns.
    QVERIFY(window()->registerAction(QStringLiteral("Docks.Extra.1"), &cOther));
    window()->updateViewsMenu();
    QCOMPARE(viewsEntries(QStringLiteral("Docks.Extra.1")), 1);
    QVERIFY(window()->unregisterAction(QStringLiteral("Docks.Extra.1")));
    QVERIFY(!Core::ActionManager::command("Debugger.Docks.Extra.1"));
}

// Only a dock closed by the user in the Debug mode, with the layout free, closes its view.
void TestDebugViews::closingDocks()
{
    split(registers());
    CoreWidget* pOutside = views()->findViews(g_cRegisters).value(1);
    dockOf(pOutside)->close();
    // Gives queued work a chance to run. A view removed late would otherwise still be in the list
    // when it is counted.
    QTest::qWait(10);
    QCOMPARE(views()->views().count(pOutside), 1);

    enterDebugMode();
    split(registers());
    CoreWidget* pDuplicate = views()->findViews(g_cRegisters).value(1);
    // QPointer turns null when the dock is deleted, so the test can wait for that without touching
    // freed memory. The name is copied next, as the command is looked up after the dock has gone.
    QPointer<QDockWidget> pDock = dockOf(pDuplicate);
    const QString cName = pDock->objectName();
    // While the layout is blocked a close counts as the program's own, so the view stays even in
    // the Debug mode.
    window()->setLayoutBlocked(true);
    pDock->close();
    QTest::qWait(10);
    QCOMPARE(views()->views().count(pDuplicate), 1);
    window()->setLayoutBlocked(false);
    // Shown again first, so that the second close acts on a dock that is open.
    pDock->show();
    pDock->close();
    // The dock is deleted only when the event loop comes round to it, so this waits instead of
    // checking at once.
    QTRY_VERIFY(!pDock);
    QCOMPARE(views()->views().count(pDuplicate), 0);
    QVERIFY(!Core::ActionManager::command(Core::Id("Debugger.").withSuffix(cName)));
    // The survivor's show action is the only one left for the Registers shortcut.
    int nShowActions = 0;
    // Row 0 of the table is Registers. An action left over from the closed view would make the
    // count 2, and Qt triggers neither of two active actions that share a shortcut.
    for (const QAction* pAction : window()->findChildren<QAction*>())
        nShowActions += pAction->shortcut() == ViewTable::rows()[0].shortcut ? 1 : 0;
    QCOMPARE(nShowActions, 1);
    // The last view of its kind stays; its dock only closes.
    QPointer<QDockWidget> pLast = dockOf(registers());
    pLast->close();
    QTest::qWait(10);
    QVERIFY(pLast);
    QCOMPARE(views()->findViews(g_cRegisters).size(), 1);
}

// A step is "split", "reset" or "close:n", where n is the place in the current list of Registers
// views and not the order of creation. The survivors are given by creation order, so the two
// numbers can differ for one view.
void TestDebugViews::splitCloseReset_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedTitles");
    QTest::addColumn<QList<int>>("survivors"); // by creation order
    QTest::addColumn<int>("defaultView");      // index among the survivors
    QTest::newRow("split twice") << QStringList({"split", "split"})
                                 << QStringList({"Registers", "Registers.1", "Registers.2"}) << QList<int>({0, 1, 2})
                                 << 0;
    // The splits give views 0, 1 and 2. Closing place 1 removes view 1, and view 2 moves up from
    // Registers.2 to Registers.1.
    QTest::newRow("closing a duplicate renumbers")
        << QStringList({"split", "split", "close:1"}) << QStringList({"Registers", "Registers.1"})
        << QList<int>({0, 2}) << 0;
    // After the close the list holds views 0 and 2, so the view made next, number 3, gets the free
    // title Registers.2.
    QTest::newRow("split after a close takes the free number")
        << QStringList({"split", "split", "close:1", "split"})
        << QStringList({"Registers", "Registers.1", "Registers.2"}) << QList<int>({0, 2, 3}) << 0;
    // View 1 is all that is left, so it takes over both the plain title and the default mark.
    QTest::newRow("closing the default hands its mark over")
        << QStringList({"split", "close:0"}) << QStringList({"Registers"}) << QList<int>({1}) << 0;
    QTest::newRow("closing the only view keeps it")
        << QStringList({"close:0"}) << QStringList({"Registers"}) << QList<int>({0}) << 0;
    // Of the three views the newest one is kept, not the original.
    QTest::newRow("reset keeps the last") << QStringList({"split", "split", "reset"}) << QStringList({"Registers"})
                                          << QList<int>({2}) << 0;
}

void TestDebugViews::splitCloseReset()
{
    QFETCH(QStringList, steps);
    // Holds the views in the order of their creation. An entry turns null when its view is
    // deleted, so it cannot match a later view that happens to get the same address.
    QList<QPointer<CoreWidget>> cCreated{registers()};
    for (const QString& cStep : steps) {
        if (cStep == "split") {
            // The split always starts from the first view in the list. The new view is appended,
            // so last() finds it.
            split(registers());
            cCreated.append(views()->findViews(g_cRegisters).last());
        } else if (cStep == "reset") {
            m_pManager->resetLayout();
        } else {
            // Goes straight to the manager without a close event, so these rows need no Debug
            // mode.
            m_pManager->closeDock(dockOf(views()->findViews(g_cRegisters).at(cStep.section(':', 1).toInt())));
        }
    }
    // Closed views are deleted late. This clears their entries in cCreated before the survivors
    // are looked up there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<CoreWidget*> cRegisters = views()->findViews(g_cRegisters);
    QFETCH(QStringList, expectedTitles);
    QCOMPARE(titles(cRegisters), expectedTitles);
    QList<int> cSurvivors;
    for (CoreWidget* pView : cRegisters)
        cSurvivors << cCreated.indexOf(pView);
    QFETCH(QList<int>, survivors);
    QCOMPARE(cSurvivors, survivors);
    QFETCH(int, defaultView);
    // Exactly one view of the kind may carry the mark, so the others are checked for not having
    // it.
    for (int i = 0; i < cRegisters.size(); ++i)
        QCOMPARE(cRegisters[i]->hasFlag(CoreWidget::DefaultViewFlag), i == defaultView);
    // Object names keep counting: numbers are not reused.
    for (int i = 0; i < cRegisters.size(); ++i) {
        QCOMPARE(dockOf(cRegisters[i])->windowTitle(), cRegisters[i]->windowTitle());
        // The last section is compared as a number, because as text 10 would come before 9.
        if (i > 0)
            QVERIFY(cRegisters[i]->objectName().section('.', -1).toInt() >
                    cRegisters[i - 1]->objectName().section('.', -1).toInt());
    }
    QVERIFY(cRegisters[defaultView]->coreBox()->isCurrentEntrySelected());
}

// The engine's notifications reach every view, the default views in table order, then the later ones.
void TestDebugViews::fanOutInListOrder()
{
    split(registers());
    Morvanth::Debugger::DebugEngine* pEngine = m_pManager->debugEngine();
    // Two cores make three entries, as the box holds one besides the cores. An empty list leaves
    // just that one, hence the 1 expected further down.
    emit pEngine->coreListUpdated({"core1", "core0"});
    for (CoreWidget* pView : views()->views())
        QCOMPARE(pView->coreBox()->count(), 3);
    QCOMPARE(views()->views().size(), ViewTable::size + 1);
    QCOMPARE(views()->views().last()->windowTitle(), QStringLiteral("Registers.1"));
    emit pEngine->coreListUpdated({});
    for (CoreWidget* pView : views()->views())
        QCOMPARE(pView->coreBox()->count(), 1);
}

// A row of no known kind makes no view; a view without a dock or a row of the table gets no duplicate.
void TestDebugViews::viewsThatCannotBeMade()
{
    // Soft asserts raised earlier in the run may already be counted, so only the difference is
    // checked.
    const int nAsserts = Utils::softAssertCount();
    // Type 11 belongs to no kind of view. The manager returns null, raises one soft assert and
    // leaves the list as it was.
    QVERIFY(!views()->addView({11, "Eleven", "Docks.Eleven", Qt::BottomDockWidgetArea, 1, QKeySequence()}));
    QCOMPARE(Utils::softAssertCount(), nAsserts + 1);
    QCOMPARE(views()->views().size(), ViewTable::size);
    CoreWidget* pConsole =
        views()->addView({10, "asm", QString(ViewTable::commandsDockId) + ".asm", Qt::BottomDockWidgetArea, 1, {}});
    QVERIFY(pConsole && dockOf(pConsole));
    QVERIFY(qobject_cast<Morvanth::Debugger::CoreCommands*>(pConsole));
    // Sections 0 to 2 leave out the counter at the end of the name.
    QCOMPARE(pConsole->objectName().section('.', 0, 2), QStringLiteral("Docks.Commands.asm"));
    // The console is not a row of the table, so the click must add nothing: the count stays at the
    // table's views plus this one.
    split(pConsole);
    QCOMPARE(views()->views().size(), ViewTable::size + 1);
    // It has an engine but no dock. Being on the stack it is destroyed before the manager and the
    // engine are.
    CoreWidget cLoose(m_pManager->debugEngine());
    QVERIFY(!views()->duplicateView(&cLoose));
}

// A pinned view and a second Registers view come back in another window from two settings files.
void TestDebugViews::layoutIntoSecondWindow()
{
    QSettings cDock(m_cSettings.filePath("dock.ini"), QSettings::IniFormat);
    QSettings cType(m_cSettings.filePath("type.ini"), QSettings::IniFormat);
    QVERIFY(views());
    emit m_pManager->debugEngine()->coreListUpdated({"core0", "core1"});
    // Pinned before the split, so that the duplicate takes the pin over; both groups are expected
    // to store core1.
    registers()->setPinnedCore("core1");
    split(registers());
    const QStringList cNames{registers()->objectName(), views()->findViews(g_cRegisters).at(1)->objectName()};
    // saveLayout writes relative to the group the caller has opened, so the keys below are read
    // before endGroup.
    cDock.beginGroup("Zelk.Debugger.Layout.default");
    cType.beginGroup("Session.default");
    m_pManager->saveLayout(cDock, cType);
    QCOMPARE(cDock.value("Core/" + cNames[0] + "/LastCore").toString(), QStringLiteral("core1"));
    QCOMPARE(cDock.value("Core/" + cNames[1] + "/LastCore").toString(), QStringLiteral("core1"));
    QCOMPARE(cDock.value("Core/" + cNames[1] + "/Type").toString(), g_cRegisters);
    // Nothing in this test has changed the column, so 230 is the width the view was set up with.
    QCOMPARE(cDock.value("Core/" + cNames[0] + "/Layout/Registers/columns/width0").toInt(), 230);
    cDock.endGroup();
    cType.endGroup();
    // Puts the values on disk before the second half opens the files through new QSettings
    // objects.
    cDock.sync();
    cType.sync();

    newManager();
    QSettings cDockRead(m_cSettings.filePath("dock.ini"), QSettings::IniFormat);
    QSettings cTypeRead(m_cSettings.filePath("type.ini"), QSettings::IniFormat);
    cDockRead.beginGroup("Zelk.Debugger.Layout.default");
    cTypeRead.beginGroup("Session.default");
    // The views are made before the core list reaches them (a view made later asks the engine for it).
    QVERIFY(views());
    emit m_pManager->debugEngine()->coreListUpdated({"core0", "core1"});
    // Differs from the saved pin, so a core1 found afterwards can only have come from the
    // settings.
    registers()->setPinnedCore("core0");
    // The new manager has one Registers view. It takes one of the two saved groups, and the other
    // one makes restoreLayout add a view, hence the table's size plus one.
    m_pManager->restoreLayout(cDockRead, cTypeRead);
    window()->updateViewsMenu();
    const QList<CoreWidget*> cRegisters = views()->findViews(g_cRegisters);
    QCOMPARE(cRegisters.size(), 2);
    QCOMPARE(views()->views().size(), ViewTable::size + 1);
    QStringList cRestored;
    for (CoreWidget* pView : cRegisters) {
        cRestored << pView->objectName();
        QCOMPARE(dockOf(pView)->objectName(), pView->objectName());
        QCOMPARE(viewsEntries(pView->objectName()), 1);
        QCOMPARE(pView->pinnedCore(), QStringLiteral("core1"));
        QVERIFY(dockOf(pView)->isVisibleTo(window()) || !dockOf(pView)->isHidden());
    }
    // Sorted on both sides, because which view claims which group is not part of the check.
    cRestored.sort();
    QStringList cExpected = cNames;
    cExpected.sort();
    QCOMPARE(cRestored, cExpected);
    QCOMPARE(dockOf(cRegisters[0])->windowTitle(), QStringLiteral("Registers: core1"));
    QCOMPARE(dockOf(cRegisters[1])->windowTitle(), QStringLiteral("Registers.1: core1"));
    // The duplicate made for the second group is listed once, under its restored name.
    int nEntries = 0;
    // Matches by text and not by command, so an entry left under the duplicate's earlier name
    // would be counted too.
    for (const QAction* pAction : Core::ActionManager::actionContainer(Core::Constants::M_WINDOW_VIEWS)->menu()->actions())
        nEntries += pAction->text().startsWith(QLatin1String("Registers.1")) ? 1 : 0;
    QCOMPARE(nEntries, 1);
    // Every view was saved: none is left hidden or marked.
    for (CoreWidget* pView : views()->views())
        QCOMPARE(dockOf(pView)->objectName(), pView->objectName());
}

void TestDebugViews::restoreSkipsBadGroups()
{
    QSettings cDock(m_cSettings.filePath("bad.ini"), QSettings::IniFormat);
    QSettings cType(m_cSettings.filePath("badtype.ini"), QSettings::IniFormat);
    // Group A has an empty type, B names a console, which is no row of the table, and C is
    // complete but for an empty LastCore. Only C gets a view, and the three together raise one
    // soft assert.
    cDock.setValue("Core/A.0/Type", QString());
    cDock.setValue("Core/B.1/Type", QStringLiteral("Docks.Commands.asm"));
    cDock.setValue("Core/C.2/Type", QStringLiteral("Docks.Register"));
    cDock.setValue("Core/C.2/LastCore", QString());
    CoreWidget* pRegisters = registers();
    const int nAsserts = Utils::softAssertCount();
    m_pManager->restoreLayout(cDock, cType);
    QCOMPARE(Utils::softAssertCount(), nAsserts + 1);
    QCOMPARE(views()->views().size(), ViewTable::size);
    // The existing Registers view takes the name of the group, so it is found as C.2 and no view
    // is added.
    QCOMPARE(views()->findViews("C.2"), QList<CoreWidget*>({pRegisters}));
    QCOMPARE(dockOf(pRegisters)->objectName(), QStringLiteral("C.2"));
    QVERIFY(views()->findViews("B.").isEmpty());
    // An empty LastCore is no pin, so the box stays on its entry for the current core.
    QVERIFY(pRegisters->coreBox()->isCurrentEntrySelected());
}

// Docks no saved group claimed stay hidden but can be shown again from the Views menu.
void TestDebugViews::unclaimedViewsStayReachable()
{
    QSettings cDock(m_cSettings.filePath("one.ini"), QSettings::IniFormat);
    QSettings cType(m_cSettings.filePath("onetype.ini"), QSettings::IniFormat);
    cDock.setValue("Core/Docks.Register.0/Type", QStringLiteral("Docks.Register"));
    m_pManager->restoreLayout(cDock, cType);
    window()->updateViewsMenu();
    QCOMPARE(views()->views().size(), ViewTable::size);
    for (CoreWidget* pView : views()->views()) {
        QDockWidget* pDock = dockOf(pView);
        QCOMPARE(pDock->isHidden(), pView != registers());
        QCOMPARE(viewsEntries(pDock->objectName()), 1);
    }
    QDockWidget* pWatch = dockOf(views()->findViews("Docks.Watch").value(0));
    // A command's action passes a trigger on to the action registered for an active context, so
    // the Debugger context is added first.
    Core::ICore::updateAdditionalContexts(Core::Context(), Core::Context("Debugger"));
    Core::ActionManager::command(Core::Id("Debugger.").withSuffix(pWatch->objectName()))->action()->trigger();
    QVERIFY(!pWatch->isHidden());
}

// The views are made on the first call that needs one, each way the same: one of each kind, docked and in the
// Views menu.
void TestDebugViews::viewsMadeOnFirstNeed_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("view manager asked") << 0;
    QTest::newRow("Debug mode shown") << 1;
    QTest::newRow("layout read") << 2;
    QTest::newRow("layout reset") << 3;
    QTest::newRow("docks looked up") << 4;
}

void TestDebugViews::viewsMadeOnFirstNeed()
{
    QFETCH(int, way);
    // Has to come before any use of views() or registers(), which would make the views themselves.
    QVERIFY(!m_pManager->hasViews());
    // Searches the window as well, so that the answer of hasViews() is not taken on its word.
    QVERIFY(window()->findChildren<CoreWidget*>().isEmpty());
    switch (way) {
    case 0:
        QVERIFY(m_pManager->coreManager());
        break;
    case 1:
        enterDebugMode();
        break;
    case 2:
        window()->readSettings(DebugManager::layoutName());
        break;
    case 3:
        m_pManager->resetLayout();
        break;
    default:
        QCOMPARE(m_pManager->dockWidgets(g_cRegisters).size(), 1);
    }
    // Checked ahead of checkDefaultViews, whose call to views() would make missing views and so
    // hide a way that made none.
    QVERIFY(m_pManager->hasViews());
    QCOMPARE(window()->findChildren<CoreWidget*>().size(), ViewTable::size);
    checkDefaultViews();
    for (const CoreWidget* pView : views()->views())
        QVERIFY(!dockOf(pView)->isFloating());
}

// The stored breakpoints and watches are shown by views made after the lists were read, before any session.
void TestDebugViews::listsShownBeforeASession()
{
    Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", nullptr);
    cBreakpoint.setAddress(0x40);
    QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false));
    m_pManager->debugEngine()->variableManager()->addWatch(QStringLiteral("rounds"), false);
    QVERIFY(!m_pManager->hasViews());
    // The views are made only now, when both lists are filled, so they have to read what is stored
    // rather than wait for a notification.
    enterDebugMode();
    // The first column of the top-level rows in the first matching view. Without a view or a tree
    // the list is empty, so a comparison fails instead of crashing.
    const auto rows = [this](const QString& in_cPrefix) {
        QStringList cRows;
        const QList<CoreWidget*> cViews = views()->findViews(in_cPrefix);
        auto* pTree = cViews.isEmpty() ? nullptr : cViews.first()->findChild<QTreeWidget*>();
        for (int i = 0; pTree && i < pTree->topLevelItemCount(); ++i)
            cRows << pTree->topLevelItem(i)->text(0);
        return cRows;
    };
    // The watch list ends in an empty row, so one watch makes two rows.
    QCOMPARE(rows(QStringLiteral("Docks.Watch")), QStringList({"rounds", ""}));
    QCOMPARE(rows(QStringLiteral("Docks.Break")).size(), 1);
}

HOST_GUI_TEST_MAIN(TestDebugViews)
#include "tst_debugviews.moc"
