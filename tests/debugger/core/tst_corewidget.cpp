/*
 * Drives CoreWidget views docked in a real main window and compares titles, pinned core, followed
 * core and flags with fixed expectations. init() gives each test new services, with core0 paused
 * and core1 running, and a visible window; cleanup() takes both down again. Most tests get a view
 * from dockedView(), which lays it out, docks it, hands it the core list and empties its record.
 * They then act through the core box or by direct calls and read what RecordingView noted, so the
 * order of entries in shownCores tells the order of the base class's notifications.
 */
#include "TestCoreServices.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IContext.h"
#include "debugger/core/CoreBox.h"
#include "debugger/core/CoreWidget.h"
#include "resources/Resources.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace Morvanth::Debugger;

namespace {

// Records what the base class tells its subclasses.
class RecordingView : public CoreWidget
{
public:
    using CoreWidget::CoreWidget;

    // The base handles the name first, so an entry means that it has finished with that core.
    // Empty names are recorded too; pinLostWhenCoreLeaves expects exactly one.
    void setCoreName(const QString& in_cCore) override
    {
        CoreWidget::setCoreName(in_cCore);
        shownCores << in_cCore;
    }
    // Records without calling the base version.
    void currentCoreStateChanged(int in_nState) override { states << in_nState; }

    // Names in call order, repeats included. Tests that pin or set a core as preparation clear
    // this before the step they measure.
    QStringList shownCores;
    QList<int> states;
};

// A view with a tree below its title bar, as the value views have.
class ContentView : public CoreWidget
{
public:
    using CoreWidget::CoreWidget;
    // The base layout has to exist first, since the tree is appended to it and so ends up below
    // the title bar. setContentWidget() then makes the tree the widget that contentWidget()
    // returns and that carries the menu actions.
    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override
    {
        QVBoxLayout* pLayout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
        auto* pContent = new QTreeWidget(this);
        pLayout->addWidget(pContent);
        setContentWidget(pContent);
        return pLayout;
    }
};

// One row shared by the tests, so the expected object name and title are the same everywhere and
// just the flags vary. The key sequence is empty.
CoreViewDescriptor registersRow(int in_nFlags)
{
    return {ViewRegisters, QStringLiteral("Registers"), QStringLiteral("Docks.Register.0"), Qt::RightDockWidgetArea,
            in_nFlags, QKeySequence()};
}

} // namespace

class tst_CoreWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleBarAndFlags_data();
    void titleBarAndFlags();
    void pinnedCoreInDockTitle();
    void pinSurvivesDisconnect();
    void pinLostWhenCoreLeaves_data();
    void pinLostWhenCoreLeaves();
    void followsCurrentCore();
    void stateChangesOfShownCore();
    void duplicateOfPinnedView();
    void floatingHidesStrip();
    void splitButtonAsksForDuplicate();
    void coreDebugNeedsTableAndHandle();
    void menuActionsAndHelp();
    void tallViewGivesItsHeightToContent();

private:
    // The returned view belongs to its dock and, through it, to m_pWindow; callers must not delete
    // it.
    RecordingView* dockedView(int in_nFlags = CoreWidget::TitleBarFlag, CoreWidget* in_pDuplicateOf = nullptr);
    void selectItem(CoreWidget* in_pView, const QString& in_cText);

    TestSupport::TestCoreServices* m_pServices = nullptr;
    QMainWindow* m_pWindow = nullptr;
};

void tst_CoreWidget::initTestCase()
{
    // Needed once, before the first view is built; splitButtonAsksForDuplicate expects a button
    // icon that is not null.
    Morvanth::Vrn::Plugin::registerResources();
}

void tst_CoreWidget::init()
{
    m_pServices = new TestSupport::TestCoreServices;
    // The starting states matter: stateChangesOfShownCore reports Paused for core0 and expects no
    // notification, because that is no change.
    m_pServices->addListedCore("core0", Paused);
    m_pServices->addListedCore("core1", Running);
    m_pWindow = new QMainWindow;
    m_pWindow->resize(800, 600);
    m_pWindow->setCentralWidget(new QWidget);
    // A widget's isVisible() is true only if its ancestors are shown as well, so the tests of
    // title bar and strip need a visible window.
    m_pWindow->show();
}

void tst_CoreWidget::cleanup()
{
    // The window goes first: it takes the docks and their views with it while the services those
    // views were built with still exist.
    delete m_pWindow;
    delete m_pServices;
}

RecordingView* tst_CoreWidget::dockedView(int in_nFlags, CoreWidget* in_pDuplicateOf)
{
    auto* pView = new RecordingView(m_pServices);
    pView->createLayout(registersRow(in_nFlags), in_pDuplicateOf);
    auto* pDock = new QDockWidget(m_pWindow);
    pDock->setWidget(pView);
    m_pWindow->addDockWidget(Qt::RightDockWidgetArea, pDock);
    pDock->show();
    // By now the dock is the view's parent, which the later lookups through parentWidget() rely on
    // too.
    pView->dockAttached();
    pView->coreListUpdated({"core1", "core0"});
    // Drops whatever the setup reported, so that a test sees the effects of its own steps.
    pView->shownCores.clear();
    return pView;
}

void tst_CoreWidget::selectItem(CoreWidget* in_pView, const QString& in_cText)
{
    const int nItem = in_pView->coreBox()->findText(in_cText);
    // Item 0 stands for following the current core and findText() gives -1 for a missing text, so
    // a real core has an index above 0. A failure here leaves this helper, not the calling test.
    QVERIFY(nItem > 0);
    in_pView->coreBox()->setCurrentIndex(nItem);
}

void tst_CoreWidget::titleBarAndFlags_data()
{
    QTest::addColumn<int>("rowFlags");
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("duplicateFlags");
    // A view adds 2 to the flags of its row and a duplicate does not: 1 becomes 3 against 1, and 0
    // becomes 2 against 0.
    QTest::newRow("title bar") << 1 << true << 3 << 1;
    QTest::newRow("no title bar") << 0 << false << 2 << 0;
}

// A view without a title bar keeps the strip and always follows; a duplicate is never the default view.
void tst_CoreWidget::titleBarAndFlags()
{
    QFETCH(int, rowFlags);
    RecordingView* pView = dockedView(rowFlags);
    QCOMPARE(pView->objectName(), QStringLiteral("Docks.Register.0"));
    QCOMPARE(pView->windowTitle(), QStringLiteral("Registers"));
    QFETCH(bool, titleBar);
    QCOMPARE(pView->titleBar()->isVisible(), titleBar);
    QVERIFY(pView->strip()->isVisible());
    // Equal minimum and maximum heights fix the strip at 8 pixels, whatever space the layout has
    // to give.
    QCOMPARE(pView->strip()->maximumHeight(), 8);
    QCOMPARE(pView->strip()->minimumHeight(), 8);
    QFETCH(int, flags);
    QCOMPARE(pView->flags(), flags);
    bool bFollows = false;
    // Before a current core is set, the name is empty and the view does not count as following;
    // setCurrentCore() changes both.
    QCOMPARE(pView->coreName(bFollows), QString());
    QVERIFY(!bFollows);
    pView->setCurrentCore("core1");
    QCOMPARE(pView->coreName(bFollows), QStringLiteral("core1"));
    QVERIFY(bFollows);
    RecordingView* pDuplicate = dockedView(rowFlags, pView);
    QFETCH(int, duplicateFlags);
    QCOMPARE(pDuplicate->flags(), duplicateFlags);
    QCOMPARE(pDuplicate->titleBar()->isVisible(), pView->titleBar()->isVisible());
}

void tst_CoreWidget::pinnedCoreInDockTitle()
{
    RecordingView* pView = dockedView();
    pView->setCurrentCore("core0");
    pView->shownCores.clear();
    QWidget* pDock = pView->parentWidget();
    selectItem(pView, "core1");
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Registers: core1"));
    // The pinned name goes into the dock's title alone, so the view's own title can still serve as
    // the plain base text.
    QCOMPARE(pView->windowTitle(), QStringLiteral("Registers"));
    QCOMPARE(pView->pinnedCore(), QStringLiteral("core1"));
    QCOMPARE(pView->shownCores, QStringList({"core1"}));
    pView->coreBox()->setCurrentIndex(0);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Registers"));
    QCOMPARE(pView->pinnedCore(), QString());
    // The record was not cleared after pinning: core1 comes from the pin, core0 from falling back
    // to the current core.
    QCOMPARE(pView->shownCores, QStringList({"core1", "core0"}));
    // Pinning by name, as a restore does; an empty name follows again.
    pView->setPinnedCore("core1");
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Registers: core1"));
    pView->setPinnedCore(QString());
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Registers"));
    QVERIFY(pView->coreBox()->isCurrentEntrySelected());
}

void tst_CoreWidget::pinSurvivesDisconnect()
{
    RecordingView* pView = dockedView();
    selectItem(pView, "core1");
    pView->setConnected(false);
    // Disconnecting leaves one item in the box, yet the pinned name has to survive outside it.
    QCOMPARE(pView->coreBox()->count(), 1);
    // Starts as true so that the false expected below must come from the call.
    bool bFollows = true;
    QCOMPARE(pView->coreName(bFollows), QStringLiteral("core1"));
    QVERIFY(!bFollows);
    // The list returns in another order than dockedView() gave it, so the pin has to be found by
    // name and not by its old index.
    pView->coreListUpdated({"core0", "core1"});
    QCOMPARE(pView->coreBox()->currentText(), QStringLiteral("core1"));
    QCOMPARE(pView->pinnedCore(), QStringLiteral("core1"));
    QCOMPARE(pView->parentWidget()->windowTitle(), QStringLiteral("Registers: core1"));
}

void tst_CoreWidget::pinLostWhenCoreLeaves_data()
{
    QTest::addColumn<QStringList>("cores");
    QTest::newRow("other cores") << QStringList({"core0"});
    // An empty list drops the pin, unlike setConnected(false), which keeps it.
    QTest::newRow("empty list") << QStringList();
}

void tst_CoreWidget::pinLostWhenCoreLeaves()
{
    RecordingView* pView = dockedView();
    selectItem(pView, "core1");
    pView->shownCores.clear();
    QFETCH(QStringList, cores);
    pView->coreListUpdated(cores);
    // No current core was set in this test, so the view falls back to an empty name, reported
    // once.
    QCOMPARE(pView->shownCores, QStringList({QString()}));
    QCOMPARE(pView->pinnedCore(), QString());
    pView->coreListUpdated({"core0", "core1"});
    // The return of core1 does not bring the lost pin back.
    QVERIFY(pView->coreBox()->isCurrentEntrySelected());
    QCOMPARE(pView->parentWidget()->windowTitle(), QStringLiteral("Registers"));
}

void tst_CoreWidget::followsCurrentCore()
{
    RecordingView* pView = dockedView();
    pView->setCurrentCore("core0");
    pView->setCurrentCore("core1");
    QCOMPARE(pView->shownCores, QStringList({"core0", "core1"}));
    QCOMPARE(pView->selectedCore(), QStringLiteral("core1"));
    // A pinned view keeps its core.
    selectItem(pView, "core0");
    // Pinning core0 was itself reported, so the record is emptied before the current core is set
    // again.
    pView->shownCores.clear();
    pView->setCurrentCore("core1");
    QCOMPARE(pView->shownCores, QStringList());
    QCOMPARE(pView->selectedCore(), QStringLiteral("core0"));
}

void tst_CoreWidget::stateChangesOfShownCore()
{
    RecordingView* pView = dockedView();
    selectItem(pView, "core0");
    pView->states.clear();
    // Neither call may be passed on: core1 is not the shown core, and core0 is already paused.
    pView->coreStateChanged("core1", Paused);
    pView->coreStateChanged("core0", Paused);
    QCOMPARE(pView->states, QList<int>());
    pView->coreStateChanged("core0", Running);
    QCOMPARE(pView->states, QList<int>({Running}));
    QCOMPARE(pView->coreBox()->toolTip(), CoreBox::stateText(Running));
}

void tst_CoreWidget::duplicateOfPinnedView()
{
    RecordingView* pView = dockedView();
    selectItem(pView, "core1");
    // Built by hand, without a dock or a core list, so the pinned name can come only from the view
    // given to createLayout().
    auto* pDuplicate = new RecordingView(m_pServices);
    pDuplicate->createLayout(registersRow(1), pView);
    bool bFollows = true;
    QCOMPARE(pDuplicate->coreName(bFollows), QStringLiteral("core1"));
    QVERIFY(!bFollows);
    QVERIFY(!pDuplicate->hasFlag(CoreWidget::DefaultViewFlag));
    // It has no parent, so deleting the window would not reach it.
    delete pDuplicate;
}

void tst_CoreWidget::floatingHidesStrip()
{
    RecordingView* pView = dockedView();
    auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget());
    pDock->setFloating(true);
    QVERIFY(!pView->strip()->isVisible());
    pDock->setFloating(false);
    QVERIFY(pView->strip()->isVisible());
}

void tst_CoreWidget::splitButtonAsksForDuplicate()
{
    RecordingView* pView = dockedView();
    QSignalSpy cSpy(pView, &CoreWidget::addDuplicateCoreWidget);
    auto* pButton = pView->findChild<QToolButton*>(QStringLiteral("splitButton"));
    QVERIFY(pButton);
    QVERIFY(!pButton->icon().isNull());
    pButton->click();
    QCOMPARE(cSpy.count(), 1);
    // The signal carries the view itself, which tells the receiver what to duplicate.
    QCOMPARE(cSpy.at(0).at(0).value<CoreWidget*>(), pView);
}

void tst_CoreWidget::coreDebugNeedsTableAndHandle()
{
    RecordingView* pView = dockedView();
    // The value 1 is a marker that is compared but not dereferenced. It shows whether a call wrote
    // to the output: the first leaves it alone, the second resets both outputs to null although it
    // also returns false.
    CORE_DEBUG* pApi = reinterpret_cast<CORE_DEBUG*>(1);
    void* pHandle = reinterpret_cast<void*>(1);
    // Nothing shown: false before the engine is asked.
    QVERIFY(!pView->coreDebug(&pApi, &pHandle));
    QCOMPARE(pApi, reinterpret_cast<CORE_DEBUG*>(1));
    // A listed core without a table.
    QVERIFY(!pView->coreDebug(&pApi, &pHandle, "core0"));
    QCOMPARE(pApi, nullptr);
    QCOMPARE(pHandle, nullptr);
}

void tst_CoreWidget::menuActionsAndHelp()
{
    // Lives on the stack and is therefore gone before cleanup() deletes the services.
    ContentView cView(m_pServices);
    cView.createLayout(registersRow(1), nullptr);
    QAction* pLast = cView.addMenuAction(&cView, "Last", 2);
    QAction* pFirst = cView.insertMenuAction(&cView, pLast, "First", 1);
    // First was added second but inserted before pLast, so the order on the content widget is
    // First, Last.
    QCOMPARE(cView.contentWidget()->actions(), QList<QAction*>({pFirst, pLast}));
    QCOMPARE(pFirst->data().toInt(), 1);
    QCOMPARE(pFirst->parent(), &cView);
    cView.setContextHelpId("CoreRegisters");
    QCOMPARE(cView.context()->contextHelp().helpId(), QStringLiteral("CoreRegisters"));
    QCOMPARE(cView.context()->widget(), &cView);
    QVERIFY(Core::ICore::contextObjects().contains(cView.context()));
}

// A view made taller (floated and resized, or a tall dock) keeps its title bar at its own height: the
// content gets the rest.
void tst_CoreWidget::tallViewGivesItsHeightToContent()
{
    ContentView cView(m_pServices);
    cView.createLayout(registersRow(CoreWidget::TitleBarFlag), nullptr);
    cView.resize(400, 700);
    cView.show();
    // The layout has given the widgets their final heights only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&cView));
    QCOMPARE(cView.titleBar()->height(), cView.titleBar()->sizeHint().height());
    // Of 700 pixels the tree must get more than 600; an even split with the title bar would leave
    // it about 350.
    QVERIFY(cView.contentWidget()->height() > 600);
}

QTEST_MAIN(tst_CoreWidget)
#include "tst_corewidget.moc"
