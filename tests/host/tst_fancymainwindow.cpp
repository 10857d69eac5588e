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

private:
    static QDockWidget* addDock(FancyMainWindow& io_cWindow, const QString& in_cName, Qt::DockWidgetArea in_nArea);
};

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
    QVERIFY(!cWindow.addDockForWidget(nullptr));
    QDockWidget* pDock = addDock(cWindow, QStringLiteral("Memory"), Qt::BottomDockWidgetArea);
    QCOMPARE(pDock->objectName(), QStringLiteral("MemoryDockWidget"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Memory View"));
    QCOMPARE(pDock->parentWidget(), &cWindow);
    QVERIFY(pDock->toggleViewAction());
    QVERIFY(pDock->features() & QDockWidget::DockWidgetClosable);
    QDockWidget* pFixed = cWindow.addDockForWidget(new QLabel, true);
    QCOMPARE(pFixed->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(cWindow.dockWidgets().size(), 2);
    QSignalSpy cReset(&cWindow, &FancyMainWindow::resetLayout);
    cWindow.resetLayoutAction()->trigger();
    QCOMPARE(cReset.size(), 1);
    QVERIFY(cWindow.menuSeparator1()->isSeparator());
}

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

    pMemory->setVisible(!memoryVisible);
    pRegisters->setFloating(!registersFloating);
    cWindow.restoreSettings(cSaved);
    QCOMPARE(!pMemory->isHidden(), memoryVisible);
    QCOMPARE(pRegisters->isFloating(), registersFloating);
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
    pMemory->toggleViewAction()->trigger();
    QVERIFY(pMemory->isHidden());
    cWindow.hide();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), false);
    pMemory->toggleViewAction()->trigger();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), true);
    cWindow.setTrackingEnabled(false);
    pMemory->hide();
    QCOMPARE(cWindow.saveSettings().value(QStringLiteral("MemoryDockWidget.Visible")).toBool(), false);
}

void TestFancyMainWindow::dockActionsVisibility()
{
    FancyMainWindow cWindow;
    QDockWidget* pFirst = addDock(cWindow, QStringLiteral("First"), Qt::BottomDockWidgetArea);
    cWindow.setDockActionsVisible(false);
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
    pFirst->show();
    pSecond->show();
    QSignalSpy cTopLevel(pFirst, &QDockWidget::topLevelChanged);
    QSignalSpy cVisibility(pFirst, &QDockWidget::visibilityChanged);
    cWindow.tabifyDockWidget(pFirst, pSecond);
    QCOMPARE(cWindow.tabifiedDockWidgets(pFirst), QList<QDockWidget*>({pSecond}));
    pFirst->raise();
    pFirst->setFloating(true);
    QCOMPARE(cTopLevel.size(), 1);
    QCOMPARE(cTopLevel.takeFirst().at(0).toBool(), true);
    QVERIFY(pFirst->isWindow());
    pFirst->toggleViewAction()->trigger();
    QVERIFY(pFirst->isHidden());
    QVERIFY(!cVisibility.isEmpty());
    QCOMPARE(cVisibility.last().at(0).toBool(), false);
    pFirst->toggleViewAction()->trigger();
    QCOMPARE(cVisibility.last().at(0).toBool(), true);
    pFirst->setFloating(false);
    QCOMPARE(cTopLevel.size(), 1);
    QCOMPARE(cTopLevel.takeFirst().at(0).toBool(), false);
    QCOMPARE(cWindow.dockWidgetArea(pFirst), Qt::RightDockWidgetArea);
}

HOST_GUI_TEST_MAIN(TestFancyMainWindow)
#include "tst_fancymainwindow.moc"
