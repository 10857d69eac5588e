/*
 * Builds FancyMainWindow objects with labelled docks, changes the docks through the calls and
 * actions a user would cause, and compares what the window reports, saves and restores. The
 * smaller tests make their docks with addDock(); the restore comparison uses TabbedWindow, whose
 * fixed set of docks is addressed by index. Saved settings are a hash keyed by the docks' object
 * names, so the names given to the labels decide which entry belongs to which dock. State is read
 * after the window is exposed or events are processed wherever it depends on a finished layout.
 */
#include "HostTestMain.h"

#include "utils/FancyMainWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>

using Utils::FancyMainWindow;

class TestFancyMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void docksForWidgets();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void trackingKeepsChosenVisibility();
    void dockActionsVisibility();
    void docksFloatTabAndReport();
    void restoreMatchesFloatingEveryDock_data();
    void restoreMatchesFloatingEveryDock();

private:
    static QDockWidget* addDock(FancyMainWindow& io_cWindow, const QString& in_cName, Qt::DockWidgetArea in_nArea);
};

namespace {

// Five docks: three tabbed on the right, two tabbed below, in a shown window.
struct TabbedWindow
{
    FancyMainWindow window;
    // Not owned: the docks are children of the window. The data rows of
    // restoreMatchesFloatingEveryDock() index this list, 0 to 2 being the right tabs and 3 and 4
    // the bottom ones.
    QList<QDockWidget*> docks;

    TabbedWindow()
    {
        window.setCentralWidget(new QLabel(QStringLiteral("centre")));
        window.resize(900, 700);
        const char* const pNames[] = {"Registers", "Watch", "Globals", "Memory", "Callstack"};
        for (int i = 0; i < 5; ++i) {
            auto* pLabel = new QLabel(QLatin1String(pNames[i]));
            // The dock takes its object name from the label's, and both saveState() and the
            // settings keys need names that are unique and the same in each window.
            pLabel->setObjectName(QLatin1String(pNames[i]));
            QDockWidget* pDock = window.addDockForWidget(pLabel);
            window.addDockWidget(i < 3 ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea, pDock);
            // Docks 0 and 3 open their areas; the others are tabbed onto the one before, which is
            // still docks.last() because the append comes afterwards. So 1 joins 0, 2 joins 1 and
            // 4 joins 3.
            if (i != 0 && i != 3)
                window.tabifyDockWidget(docks.last(), pDock);
            docks.append(pDock);
        }
        window.show();
        QCoreApplication::processEvents();
    }

    // What the user sees: the window's state, each dock's place, floating, visibility and whether it is the
    // raised tab, once the layout settled.
    QStringList observed()
    {
        QCoreApplication::processEvents();
        QStringList cSeen{QString::fromLatin1(window.saveState().toBase64())};
        // A dock behind another tab is not hidden, yet its visible region is empty, so the two
        // values together tell a covered tab from a closed dock. The fancyWantedVisible property
        // is included so that a difference in the remembered visibility shows up as well.
        for (QDockWidget* pDock : qAsConst(docks))
            cSeen << QStringLiteral("%1 area %2 floating %3 hidden %4 raised %5 %6")
                         .arg(pDock->objectName())
                         .arg(int(window.dockWidgetArea(pDock)))
                         .arg(pDock->isFloating())
                         .arg(pDock->isHidden())
                         .arg(!pDock->visibleRegion().isEmpty())
                         .arg(pDock->property("fancyWantedVisible").toBool());
        return cSeen;
    }
};

} // namespace

// The name gives the dock its object name, "Memory" becoming "MemoryDockWidget", while the label's
// window title becomes the dock's title. The dock belongs to the window, so callers must not
// delete it.
QDockWidget* TestFancyMainWindow::addDock(FancyMainWindow& io_cWindow, const QString& in_cName,
                                          Qt::DockWidgetArea in_nArea)
{
    auto* pLabel = new QLabel(in_cName);
    pLabel->setObjectName(in_cName);
    pLabel->setWindowTitle(in_cName + QStringLiteral(" View"));
    QDockWidget* pDock = io_cWindow.addDockForWidget(pLabel);
    io_cWindow.addDockWidget(in_nArea, pDock);
    return pDock;
}

void TestFancyMainWindow::docksForWidgets()
{
    FancyMainWindow cWindow;
    // A null widget gives no dock; the count of 2 further down confirms that nothing was added for
    // it.
    QVERIFY(!cWindow.addDockForWidget(nullptr));
    QDockWidget* pDock = addDock(cWindow, QStringLiteral("Memory"), Qt::BottomDockWidgetArea);
    QCOMPARE(pDock->objectName(), QStringLiteral("MemoryDockWidget"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Memory View"));
    QCOMPARE(pDock->parentWidget(), &cWindow);
    QVERIFY(pDock->toggleViewAction());
    QVERIFY(pDock->features() & QDockWidget::DockWidgetClosable);
    // The second argument asks for a fixed dock, which the user can neither close, move nor float.
    QDockWidget* pFixed = cWindow.addDockForWidget(new QLabel, true);
    QCOMPARE(pFixed->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(cWindow.dockWidgets().size(), 2);
    QSignalSpy cReset(&cWindow, &FancyMainWindow::resetLayout);
    cWindow.resetLayoutAction()->trigger();
    QCOMPARE(cReset.size(), 1);
    QVERIFY(cWindow.menuSeparator1()->isSeparator());
}

// The rows are the four combinations of the two flags, so hiding one dock and floating the other
// are tried alone and together.
void TestFancyMainWindow::settingsRoundTrip_data()
{
    QTest::addColumn<bool>("memoryVisible");
    QTest::addColumn<bool>("registersFloating");
    QTest::newRow("both docked and shown") << true << false;
    QTest::newRow("memory hidden") << false << false;
    QTest::newRow("registers floating") << true << true;
    QTest::newRow("memory hidden, registers floating") << false << true;
}

// What saveSettings gives restores the docks' visibility and floating after they were changed.
void TestFancyMainWindow::settingsRoundTrip()
{
    QFETCH(bool, memoryVisible);
    QFETCH(bool, registersFloating);
    FancyMainWindow cWindow;
    cWindow.setCentralWidget(new QLabel(QStringLiteral("centre")));
    QDockWidget* pMemory = addDock(cWindow, QStringLiteral("Memory"), Qt::BottomDockWidgetArea);
    QDockWidget* pRegisters = addDock(cWindow, QStringLiteral("Registers"), Qt::RightDockWidgetArea);
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    pMemory->setVisible(memoryVisible);
    pRegisters->setFloating(registersFloating);
    const QHash<QString, QVariant> cSaved = cWindow.saveSettings();
    QCOMPARE(cSaved.value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), memoryVisible);
    QCOMPARE(cSaved.value(QStringLiteral("RegistersDockWidget.Floating")).toBool(), registersFloating);
    QVERIFY(!cSaved.value(QStringLiteral("State")).toByteArray().isEmpty());

    // Both docks are turned to the opposite state, so a restore that did nothing would fail in
    // each row.
    pMemory->setVisible(!memoryVisible);
    pRegisters->setFloating(!registersFloating);
    cWindow.restoreSettings(cSaved);
    // isHidden() is the dock's own state; isVisible() would also depend on the window around it.
    QCOMPARE(!pMemory->isHidden(), memoryVisible);
    QCOMPARE(pRegisters->isFloating(), registersFloating);
    // A floating dock still remembers its area, so this holds for the floating rows too.
    QCOMPARE(cWindow.dockWidgetArea(pRegisters), Qt::RightDockWidgetArea);
}

// While tracking, the visibility saved is the one the user chose through the dock's toggle action, also
// while the window itself is hidden (as in another mode); without tracking it is the dock's own.
void TestFancyMainWindow::trackingKeepsChosenVisibility()
{
    FancyMainWindow cWindow;
    QDockWidget* pMemory = addDock(cWindow, QStringLiteral("Memory"), Qt::BottomDockWidgetArea);
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    cWindow.setTrackingEnabled(true);
    // The dock starts shown, so this trigger hides it and, with tracking on, records that as the
    // choice.
    pMemory->toggleViewAction()->trigger();
    QVERIFY(pMemory->isHidden());
    cWindow.hide();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), false);
    // The window is hidden, so the dock cannot be on screen whatever is chosen. The saved value
    // can only turn true if it comes from the recorded choice.
    pMemory->toggleViewAction()->trigger();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), true);
    cWindow.setTrackingEnabled(false);
    // Hidden directly, not through the toggle action: with tracking off the saved value follows
    // the dock itself and drops the true recorded before.
    pMemory->hide();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), false);
}

void TestFancyMainWindow::dockActionsVisibility()
{
    FancyMainWindow cWindow;
    QDockWidget* pFirst = addDock(cWindow, QStringLiteral("First"), Qt::BottomDockWidgetArea);
    cWindow.setDockActionsVisible(false);
    // Added while the actions are hidden: the setting has to reach later docks as well as those
    // present when it was made.
    QDockWidget* pLater = addDock(cWindow, QStringLiteral("Later"), Qt::BottomDockWidgetArea);
    QVERIFY(!pFirst->toggleViewAction()->isVisible());
    QVERIFY(!pLater->toggleViewAction()->isVisible());
    cWindow.setDockActionsVisible(true);
    QVERIFY(pFirst->toggleViewAction()->isVisible());
    QVERIFY(pLater->toggleViewAction()->isVisible());
    QMenu cMenu;
    cWindow.addDockActionsToMenu(&cMenu);
    QCOMPARE(cMenu.actions(),
             QList<QAction*>({pFirst->toggleViewAction(), pLater->toggleViewAction(), cWindow.menuSeparator1(),
                              cWindow.resetLayoutAction()}));
}

// Offscreen the docks float, tab and report their state as those of a plain main window.
void TestFancyMainWindow::docksFloatTabAndReport()
{
    FancyMainWindow cWindow;
    cWindow.resize(800, 600);
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    QDockWidget* pFirst = addDock(cWindow, QStringLiteral("First"), Qt::RightDockWidgetArea);
    QDockWidget* pSecond = addDock(cWindow, QStringLiteral("Second"), Qt::RightDockWidgetArea);
    // The docks were added to a window already on screen, so they are shown explicitly before the
    // spies start to count.
    pFirst->show();
    pSecond->show();
    QSignalSpy cTopLevel(pFirst, &QDockWidget::topLevelChanged);
    QSignalSpy cVisibility(pFirst, &QDockWidget::visibilityChanged);
    cWindow.tabifyDockWidget(pFirst, pSecond);
    // The list names the other docks in the tab group, not the one asked about.
    QCOMPARE(cWindow.tabifiedDockWidgets(pFirst), QList<QDockWidget*>({pSecond}));
    pFirst->raise();
    pFirst->setFloating(true);
    QCOMPARE(cTopLevel.size(), 1);
    // takeFirst() empties the spy, so the count of 1 after docking again covers only that change.
    QCOMPARE(cTopLevel.takeFirst().at(0).toBool(), true);
    QVERIFY(pFirst->isWindow());
    pFirst->toggleViewAction()->trigger();
    QVERIFY(pFirst->isHidden());
    QVERIFY(!cVisibility.isEmpty());
    // Tabbing and raising can emit this signal too, so the last value is checked rather than the
    // number of signals.
    QCOMPARE(cVisibility.last().at(0).toBool(), false);
    pFirst->toggleViewAction()->trigger();
    QCOMPARE(cVisibility.last().at(0).toBool(), true);
    pFirst->setFloating(false);
    QCOMPARE(cTopLevel.size(), 1);
    QCOMPARE(cTopLevel.takeFirst().at(0).toBool(), false);
    QCOMPARE(cWindow.dockWidgetArea(pFirst), Qt::RightDockWidgetArea);
}

// The numbers are indices into TabbedWindow::docks, and -1 skips the step. In the row 1, 4, -1
// Watch is raised, Callstack floats and nothing is hidden.
void TestFancyMainWindow::restoreMatchesFloatingEveryDock_data()
{
    QTest::addColumn<int>("raised");
    QTest::addColumn<int>("floating");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("first tab raised") << 0 << -1 << -1 << false;
    QTest::newRow("last tab raised") << 2 << -1 << -1 << false;
    QTest::newRow("middle tab raised, bottom tab floating") << 1 << 4 << -1 << false;
    QTest::newRow("raised tab floating") << 2 << 2 << -1 << false;
    QTest::newRow("raised tab hidden") << 1 << -1 << 1 << false;
    QTest::newRow("floating dock hidden, tracking") << 0 << 3 << 3 << true;
    QTest::newRow("tracking") << 1 << 0 << 4 << true;
}

// Restoring leaves docks already floating or docked as asked alone; what the user then sees is what
// setting every dock's floating again (which hides and shows it) gave.
void TestFancyMainWindow::restoreMatchesFloatingEveryDock()
{
    QFETCH(int, raised);
    QFETCH(int, floating);
    QFETCH(int, hidden);
    QFETCH(bool, tracking);
    QHash<QString, QVariant> cSaved;
    {
        // The source window ends with this block, so only the saved hash passes from it to the
        // targets.
        TabbedWindow cSource;
        if (floating >= 0)
            cSource.docks[floating]->setFloating(true);
        cSource.docks[raised]->raise();
        if (hidden >= 0)
            cSource.docks[hidden]->hide();
        QCoreApplication::processEvents();
        cSaved = cSource.window.saveSettings();
    }
    // Restores into a new window, by restoreSettings() or by the longer way spelled out here. Both
    // start alike with Callstack raised and the row's tracking, so a difference in what is
    // observed comes from the way of restoring.
    const auto restore = [&](bool in_bEager) {
        TabbedWindow cTarget;
        cTarget.docks[4]->raise();
        cTarget.window.setTrackingEnabled(tracking);
        if (!in_bEager) {
            cTarget.window.restoreSettings(cSaved);
        } else {
            // The whole state goes first, since it sets areas, tabs and floating; the loop then
            // applies each dock's own entries on top.
            cTarget.window.restoreState(cSaved.value(QStringLiteral("State")).toByteArray());
            for (QDockWidget* pDock : cTarget.window.dockWidgets()) {
                pDock->setFloating(cSaved.value(pDock->objectName() + QStringLiteral(".Floating")).toBool());
                const bool bVisible = cSaved.value(pDock->objectName() + QStringLiteral(".Visible")).toBool();
                // This way bypasses restoreSettings(), so the property that observed() reads is
                // set by hand. Visibility comes after setFloating(), which hides and shows the
                // dock and could otherwise undo it.
                pDock->setProperty("fancyWantedVisible", bVisible);
                pDock->setVisible(bVisible);
            }
        }
        return cTarget.observed();
    };
    // The results are plain strings, so they can be compared after both windows are gone.
    QCOMPARE(restore(false), restore(true));
}

HOST_GUI_TEST_MAIN(TestFancyMainWindow)
#include "tst_fancymainwindow.moc"
