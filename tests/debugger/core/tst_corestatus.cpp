// The cores view on the debug engine of a copy of the demo kit: its rows and states, the Symbols column,
// and what a double-click on each column does.

#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "PaintCounter.h"
#include "ViewFixture.h"

#include "debugger/core/CoreStatus.h"
#include "debugger/core/TableWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/SymbolManager.h"

#include <QDir>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::ViewFixture;

namespace {

// The values are the table's column indexes from left to right. Loops over a whole row run from
// CoreColumn to SymbolsColumn, so a new column has to lie between these two or the loops need new
// ends.
enum Column { CoreColumn, StateColumn, SymbolsColumn };

// A board whose core names begin one another, the longer one listed first.
bool writeSimilarBoard(const QString& in_cKit)
{
    const QString cFolder = in_cKit + QStringLiteral("/boards/similar");
    // mkpath also succeeds when the folder is already there, so false means it could not be made.
    if (!QDir().mkpath(cFolder))
        return false;
    QFile cFile(cFolder + QStringLiteral("/board.xml"));
    // write gives the number of bytes or -1, hence the test for more than 0. The file is closed by
    // its destructor on return, which also flushes what is still buffered.
    return cFile.open(QIODevice::WriteOnly)
           && cFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<board name=\"similar\" description=\"Two cores of similar names\" type=\"sim-board\" "
                          "reset=\"yes\">\n    <options supported=\"0\" defaults=\"0\"/>\n"
                          "    <core name=\"core10\" power=\"on\" control=\"yes\"/>\n"
                          "    <core name=\"core1\" power=\"on\" control=\"yes\"/>\n</board>\n")
                  > 0;
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row of it, so each
// row starts with its own fixture and an unconnected view. A check that fails in init keeps the
// test function from running.
class TestCoreStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsOnTheDualBoard();
    void legendReadable();
    void stateLooks_data();
    void stateLooks();
    void reportForOneCoreLeavesSimilarNameAlone();
    void stateReportedAgain_data();
    void stateReportedAgain();
    void blinkingWhileRunning();
    void doubleClickRunsAndPauses();
    void doubleClickCoreMakesItCurrent();
    void doubleClickSymbolsAddsAFile();
    void disconnectRemovesRows();

private:
    TableWidget* table() const { return m_pView->table(); }
    // Gives the row whose core name equals in_cCore exactly, or -1 when there is none.
    int rowOf(const QString& in_cCore) const;
    // A double-click of the mouse on the cell, as the user gives it.
    void doubleClick(int in_nRow, int in_nColumn);
    // Connects to the two-core board with cpu0 as the current core and symbols for cpu0 alone;
    // cpu1 is left without any.
    void connectDual();

    std::unique_ptr<ViewFixture> m_pFixture;
    // Borrowed from the fixture, never deleted here, and valid only between init and cleanup.
    CoreStatus* m_pView = nullptr;
};

void TestCoreStatus::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    // The extra board is written by the callback during this set-up; the test of similar core
    // names connects to it later.
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM), writeSimilarBoard));
    m_pView = m_pFixture->view<CoreStatus>(QStringLiteral("Docks.Cores"));
    QVERIFY(m_pView);
    // On its own, so that every cell can be clicked.
    auto* pDock = qobject_cast<QDockWidget*>(m_pView->parentWidget());
    pDock->setFloating(true);
    pDock->resize(500, 300);
    // Clicks at cell positions and counted repaints both need a window that is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(pDock));
}

void TestCoreStatus::cleanup()
{
    // Cleared before the fixture goes, so that no pointer to a destroyed view is left over.
    m_pView = nullptr;
    m_pFixture.reset();
}

int TestCoreStatus::rowOf(const QString& in_cCore) const
{
    // The name is taken from the user role, not from the text, because an unusable core is shown
    // with a mark: cpu1 reads "cpu1*" but still carries "cpu1" in its data.
    for (int i = 0; i < table()->rowCount(); ++i)
        if (table()->item(i, CoreColumn)->data(Qt::UserRole).toString() == in_cCore)
            return i;
    return -1;
}

void TestCoreStatus::doubleClick(int in_nRow, int in_nColumn)
{
    // visualItemRect answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the table itself.
    const QRect cCell = table()->visualItemRect(table()->item(in_nRow, in_nColumn));
    // Qt's item views accept a double-click only on the item that was pressed before it, so a
    // plain click on the same spot comes first.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cCell.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cCell.center());
}

void TestCoreStatus::connectDual()
{
    const QString cElf = m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf");
    QVERIFY(m_pFixture->connectViews("device://sim/dual", {ELF{"cpu0", cElf.toStdString()}}, QStringLiteral("cpu0")));
    // The ELF entry given at connection names the file; this call loads it, and the "1 Loaded"
    // expected for cpu0 rests on it.
    QVERIFY(m_pFixture->engine->loadSymbols("cpu0"));
}

void TestCoreStatus::rowsOnTheDualBoard()
{
    connectDual();
    QCOMPARE(table()->columnCount(), 3);
    QCOMPARE(table()->rowCount(), 2);
    // Row headers count from 1, so the row with index 1 is headed "2".
    QCOMPARE(table()->verticalHeaderItem(1)->text(), QStringLiteral("2"));
    for (const QString& cCore : {QStringLiteral("cpu0"), QStringLiteral("cpu1")}) {
        const int nRow = rowOf(cCore);
        QVERIFY(nRow >= 0);
        const int nState = m_pFixture->engine->coreState(cCore.toStdString());
        // The row may lag behind the engine, so the comparison is repeated until the state arrives
        // or the time runs out.
        QTRY_COMPARE(table()->item(nRow, StateColumn)->data(Qt::UserRole).toInt(), nState);
        QCOMPARE(table()->item(nRow, CoreColumn)->text(), cCore);
        QVERIFY(table()->item(nRow, CoreColumn)->flags() & Qt::ItemIsEnabled);
    }
    // Bold marks the current core, which is cpu0 after connectDual.
    QVERIFY(table()->item(rowOf("cpu0"), CoreColumn)->font().bold());
    QVERIFY(!table()->item(rowOf("cpu1"), CoreColumn)->font().bold());
    // cpu0 has the demo's symbols.
    const QString cElf = QDir::toNativeSeparators(m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf"));
    QCOMPARE(table()->item(rowOf("cpu0"), SymbolsColumn)->text(), QStringLiteral("1 Loaded"));
    // The tooltip has one "name: path" line for each file, then an empty line and the hint. The
    // path is expected with the platform's own separators.
    QCOMPARE(table()->item(rowOf("cpu0"), SymbolsColumn)->toolTip(),
             QStringLiteral("demo: %1\n\ndouble-click to add symbol files").arg(cElf));
    QCOMPARE(table()->item(rowOf("cpu1"), SymbolsColumn)->text(), QStringLiteral("None"));
    // With no files the list and the empty line both drop out and the hint stands alone.
    QCOMPARE(table()->item(rowOf("cpu1"), SymbolsColumn)->toolTip(), QStringLiteral("double-click to add symbol files"));
    // The current core follows the IDE's.
    m_pFixture->manager->setCurrentCore(QStringLiteral("cpu1"));
    // Checked without waiting: the mark has to move from cpu0 to cpu1 before setCurrentCore
    // returns.
    QVERIFY(table()->item(rowOf("cpu1"), CoreColumn)->font().bold());
    QVERIFY(!table()->item(rowOf("cpu0"), CoreColumn)->font().bold());
}

// Each row gives a state and the look expected for it. The icon is a number that the fixture turns
// into a cache key; usable tells whether the row is enabled and its core name free of the '*'.
void TestCoreStatus::stateLooks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("stateTip");

    // The hint names what a double-click would do next: pause for Running and Sleeping, run for
    // Paused and Exception.
    const QString cPause = QStringLiteral("double-click to pause core");
    const QString cRun = QStringLiteral("double-click to run core");
    QTest::newRow("unpowered") << int(Unpowered) << "Unpowered" << 54 << false << QString();
    QTest::newRow("powered") << int(Powered) << "Powered" << 53 << false << QString();
    QTest::newRow("running") << int(Running) << "Running" << 29 << true << cPause;
    QTest::newRow("sleeping") << int(Sleeping) << "Sleeping" << 31 << true << cPause;
    QTest::newRow("paused") << int(Paused) << "Paused" << 32 << true << cRun;
    // This state is shown as "Halted" and stays usable, so the core can still become the current
    // one, but its tip offers neither run nor pause.
    QTest::newRow("unavailable") << int(Unavailable) << "Halted" << 33 << true
                                 << "core control unavailable (no run, pause, step)";
    QTest::newRow("suspended") << int(Suspended) << "Suspended" << 54 << false << QString();
    QTest::newRow("exception") << int(Exception) << "Exception!" << 33 << true << cRun;
    QTest::newRow("unknown") << int(Unknown) << "Unknown" << 54 << false << QString();
    // 42 stands for a number with no entry of its own. It shares the text of Unknown but has a
    // different icon, 59 instead of 54, so the two cases can be told apart.
    QTest::newRow("outside the table") << 42 << "Unknown" << 59 << false << QString();
}

void TestCoreStatus::stateLooks()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(bool, usable);
    QFETCH(QString, stateTip);
    connectDual();
    const int nRow = rowOf(QStringLiteral("cpu1"));
    // The report goes straight to the view, so states can be shown that the simulated core is not
    // in; the engine's own state is not changed by this test's call.
    m_pView->coreStateChanged(QStringLiteral("cpu1"), state);
    const QTableWidgetItem* pCore = table()->item(nRow, CoreColumn);
    const QTableWidgetItem* pState = table()->item(nRow, StateColumn);
    // The suffix depends on the engine's memory map for the core, so it is asked for instead of
    // assumed: Paused is expected as "Paused" with a map and as "Paused / No Map" without one.
    const bool bMap = m_pFixture->engine->hasMemoryMap("cpu1");
    QCOMPARE(pState->text(), bMap ? text : text + QStringLiteral(" / No Map"));
    // Equal cache keys mean the same icon, which spares a comparison of pixels.
    QCOMPARE(pState->icon().cacheKey(), m_pFixture->iconKey(icon));
    QCOMPARE(pState->toolTip(), stateTip);
    QCOMPARE(pState->data(Qt::UserRole).toInt(), state);
    QCOMPARE(pCore->text(), usable ? QStringLiteral("cpu1") : QStringLiteral("cpu1*"));
    QCOMPARE(pCore->toolTip(), usable ? QStringLiteral("double-click to make current core") : QString());
    // The flags are compared whole, so an extra one, such as editable, would fail as well as a
    // missing one.
    for (int nColumn = CoreColumn; nColumn <= SymbolsColumn; ++nColumn)
        QCOMPARE(table()->item(nRow, nColumn)->flags(),
                 usable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemFlags(Qt::NoItemFlags));
    // A core shown with '*' never gets the bold mark of the current core.
    m_pFixture->manager->setCurrentCore(QStringLiteral("cpu1"));
    // pCore was fetched before the current core changed, so the view has to alter the existing
    // item; replacing it would leave this pointer dangling.
    QCOMPARE(pCore->font().bold(), usable);
    // No run or pause on an unusable row.
    if (!usable) {
        // The simulated library counts calls by function name. The count only grows, so it is
        // compared with its value just before the double-click.
        const long nCalls = m_pFixture->cd<long (*)(const char*)>("sim_call_count")("cd_run");
        doubleClick(nRow, StateColumn);
        QCOMPARE(m_pFixture->cd<long (*)(const char*)>("sim_call_count")("cd_run"), nCalls);
    }
}

void TestCoreStatus::reportForOneCoreLeavesSimilarNameAlone()
{
    // No symbol files are needed here, only the two names.
    QVERIFY(m_pFixture->connectViews("device://sim/similar", {}, QStringLiteral("core1")));
    QCOMPARE(table()->rowCount(), 2);
    // Fixes the order the test depends on: core10 is in row 0, so a search for "core1" by prefix
    // would stop there and change the wrong row.
    QCOMPARE(table()->item(0, CoreColumn)->data(Qt::UserRole).toString(), QStringLiteral("core10"));
    const QString cTenBefore = table()->item(0, StateColumn)->text();
    m_pView->coreStateChanged(QStringLiteral("core1"), Exception);
    // Only the start is compared, since " / No Map" may follow the state's text.
    QVERIFY(table()->item(1, StateColumn)->text().startsWith(QStringLiteral("Exception!")));
    QCOMPARE(table()->item(0, StateColumn)->text(), cTenBefore);
    QCOMPARE(table()->item(0, CoreColumn)->data(Qt::UserRole).toString(), QStringLiteral("core10"));
    // The other direction: core10 becomes unusable and gets its '*', while core1 in row 1 keeps
    // its plain name.
    m_pView->coreStateChanged(QStringLiteral("core10"), Unpowered);
    QCOMPARE(table()->item(0, CoreColumn)->text(), QStringLiteral("core10*"));
    QCOMPARE(table()->item(1, CoreColumn)->text(), QStringLiteral("core1"));
}

namespace {

// Every role of every cell of the row, flags included.
QList<QVariant> rowLook(const QTableWidget* in_pTable, int in_nRow)
{
    // The list holds copies of the values, so a look taken earlier stays as it was when the items
    // change.
    QList<QVariant> cLook;
    for (int nColumn = CoreColumn; nColumn <= SymbolsColumn; ++nColumn) {
        const QTableWidgetItem* pItem = in_pTable->item(in_nRow, nColumn);
        // Seven values a cell make 21 for a row. Icons go in by cache key because QIcon has no
        // equality of its own; flags and alignment go in as plain numbers.
        cLook << int(pItem->flags()) << pItem->text() << pItem->toolTip() << pItem->icon().cacheKey()
              << pItem->font() << pItem->data(Qt::UserRole) << int(pItem->textAlignment());
    }
    return cLook;
}

} // namespace

// Rows with two equal states expect silence from the table, rows with two different ones expect a
// change; the test tells them apart by comparing first with second.
void TestCoreStatus::stateReportedAgain_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("paused again") << int(Paused) << int(Paused);
    QTest::newRow("running again") << int(Running) << int(Running);
    QTest::newRow("unpowered again") << int(Unpowered) << int(Unpowered);
    QTest::newRow("halted again") << int(Unavailable) << int(Unavailable);
    QTest::newRow("paused, then unpowered") << int(Paused) << int(Unpowered);
    QTest::newRow("unpowered, then paused") << int(Unpowered) << int(Paused);
    QTest::newRow("paused, then running") << int(Paused) << int(Running);
}

// A report of the state a row shows leaves it and the table as they are: no change told, nothing
// repainted. Another state's report changes the row as a first report of it does.
void TestCoreStatus::stateReportedAgain()
{
    QFETCH(int, first);
    QFETCH(int, second);
    connectDual();
    // The running icon's blink would change the row meanwhile.
    for (QTimer* pTimer : m_pView->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        pTimer->stop();
    const int nRow = rowOf(QStringLiteral("cpu1"));
    // The second state is reported once to record its look, then the first is set as the starting
    // point. For "paused, then unpowered" the row goes Unpowered, Paused, Unpowered, and the last
    // look must equal the recorded one.
    m_pView->coreStateChanged(QStringLiteral("cpu1"), second);
    const QList<QVariant> cFresh = rowLook(table(), nRow);
    m_pView->coreStateChanged(QStringLiteral("cpu1"), first);
    // The window's repaint comes from a timer of its own; what came before is painted before counting, in
    // every view of the window (the other views' work after the connection lays the window out anew).
    TestSupport::settlePaints(m_pFixture->window.get());
    // Grabbing paints the viewport too, so the picture is taken before the counter exists, and the
    // later one only after the count has been checked.
    const QImage cBefore = table()->viewport()->grab().toImage();

    TestSupport::PaintCounter cPaints(table()->viewport());
    QSignalSpy cChanged(table()->model(), &QAbstractItemModel::dataChanged);
    m_pView->coreStateChanged(QStringLiteral("cpu1"), second);
    QCOMPARE(rowLook(table(), nRow), cFresh);
    // The look alone would not show a value set again to what it was; the model's signal does.
    QCOMPARE(cChanged.isEmpty(), first == second);
    if (first != second) {
        // The view paints from the event loop, not inside the report, so the repaint has to be
        // waited for.
        QTRY_VERIFY(cPaints.paints > 0);
        return;
    }
    // Nothing may come of the report; a repaint would have come by now.
    QTest::qWait(100);
    QCOMPARE(cPaints.paints, 0);
    QVERIFY(table()->viewport()->grab().toImage() == cBefore);
}

void TestCoreStatus::blinkingWhileRunning()
{
    connectDual();
    // Only cpu1 is made to run; cpu0 stays paused and serves as the row that must not blink.
    m_pView->coreStateChanged(QStringLiteral("cpu1"), Running);
    const QTableWidgetItem* pRunning = table()->item(rowOf("cpu1"), StateColumn);
    const QTableWidgetItem* pPaused = table()->item(rowOf("cpu0"), StateColumn);
    const qint64 nPausedIcon = pPaused->icon().cacheKey();
    QList<qint64> cSeen;
    for (int i = 0; i < 3; ++i) {
        // The update is called directly, so the test need not wait for the blink's own pace.
        m_pView->onUpdateStatus();
        cSeen << pRunning->icon().cacheKey();
        QCOMPARE(pPaused->icon().cacheKey(), nPausedIcon);
    }
    QCOMPARE(cSeen[0], cSeen[2]);
    // Which of the two icons comes first is left open: 29, 30, 29 passes and so does 30, 29, 30. A
    // set of the first two steps also fails if the icon stands still.
    QCOMPARE(QSet<qint64>({cSeen[0], cSeen[1]}), QSet<qint64>({m_pFixture->iconKey(29), m_pFixture->iconKey(30)}));
}

void TestCoreStatus::doubleClickRunsAndPauses()
{
    connectDual();
    ViewFixture& f = *m_pFixture;
    const auto pCalls = f.cd<long (*)(const char*)>("sim_call_count");
    QVERIFY(pCalls);
    const int nRow = rowOf(QStringLiteral("cpu0"));
    // The double-click runs a paused core and pauses a running one, so the starting state has to
    // be certain.
    QCOMPARE(f.engine->coreState("cpu0"), int(Paused));
    const long nRuns = pCalls("cd_run");
    f.log.clear();
    doubleClick(nRow, StateColumn);
    // Compared at once, so cd_run has to be called, exactly once, while the double-click is being
    // handled.
    QCOMPARE(pCalls("cd_run"), nRuns + 1);
    QVERIFY(QTest::qWaitFor([&] { return f.engine->isCoreRunning("cpu0"); }, TestSupport::scaledTime(5000)));
    // The engine may know of the run before the row does. The next double-click is held back until
    // the row shows the engine's state, which is read anew at each try.
    QVERIFY(QTest::qWaitFor([&] {
        return table()->item(nRow, StateColumn)->data(Qt::UserRole).toInt() == f.engine->coreState("cpu0");
    }, TestSupport::scaledTime(5000)));
    const long nPauses = pCalls("cd_pause");
    // Emptied so that the selection and the paused state looked for below can only come from the
    // second double-click.
    f.log.clear();
    doubleClick(nRow, StateColumn);
    QCOMPARE(pCalls("cd_pause"), nPauses + 1);
    QVERIFY(f.log.contains(QStringLiteral("coreSelect(cpu0)")));
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    QVERIFY(table()->item(nRow, StateColumn)->text().startsWith(QStringLiteral("Paused")));
}

void TestCoreStatus::doubleClickCoreMakesItCurrent()
{
    connectDual();
    // Drops the entries left by the connection, which could include a selection.
    m_pFixture->log.clear();
    doubleClick(rowOf(QStringLiteral("cpu1")), CoreColumn);
    // The whole filtered list is compared, so the plain click that precedes the double-click must
    // not add a second selection.
    QCOMPARE(m_pFixture->logOf({QStringLiteral("coreSelect")}), QStringList{QStringLiteral("coreSelect(cpu1)")});
}

void TestCoreStatus::doubleClickSymbolsAddsAFile()
{
    connectDual();
    ViewFixture& f = *m_pFixture;
    // A copy under another name gives cpu1 a file whose name and path both differ from the demo's.
    const QString cCopy = f.kitFolder + QStringLiteral("/demo/second.elf");
    QVERIFY(QFile::copy(f.kitFolder + QStringLiteral("/demo/demo.elf"), cCopy));
    const int nRow = rowOf(QStringLiteral("cpu1"));
    {
        // The answerer is in place before the double-click, because a modal dialog would hold up
        // the test until something answers it.
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.file(cCopy).withText(QStringLiteral("Select Symbol File"));
        doubleClick(nRow, SymbolsColumn);
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(table()->item(nRow, SymbolsColumn)->text(), QStringLiteral("1 Loaded"));
    {
        TestSupport::DialogAnswerer cDialogs;
        // This file is already loaded for cpu0; the count in the column is kept for each core, so
        // cpu1 goes from one to two.
        cDialogs.file(f.kitFolder + QStringLiteral("/demo/demo.elf"));
        doubleClick(nRow, SymbolsColumn);
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(table()->item(nRow, SymbolsColumn)->text(), QStringLiteral("2 Loaded"));
    // Two files make four lines: second, demo, an empty one and the hint. The files stand in the
    // order they were added.
    const QStringList cLines = table()->item(nRow, SymbolsColumn)->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(cLines.size(), 4);
    QCOMPARE(cLines[0], QStringLiteral("second: %1").arg(QDir::toNativeSeparators(cCopy)));
    QVERIFY(cLines[1].startsWith(QStringLiteral("demo: ")));
    QCOMPARE(cLines.mid(2), QStringList({QString(), QStringLiteral("double-click to add symbol files")}));
    // A cancelled dialog adds nothing.
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.reject();
        doubleClick(nRow, SymbolsColumn);
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(table()->item(nRow, SymbolsColumn)->text(), QStringLiteral("2 Loaded"));
}

void TestCoreStatus::disconnectRemovesRows()
{
    connectDual();
    QCOMPARE(table()->rowCount(), 2);
    // Only the view is told; it has to drop its rows at once, without waiting for the engine.
    m_pView->setConnected(false);
    QCOMPARE(table()->rowCount(), 0);
}

// Widgets are in use, so the generated main creates a QApplication before it runs the tests.
QTEST_MAIN(TestCoreStatus)
namespace {

// The relative luminance of a colour (sRGB), for the contrast ratio of two colours.
double luminance(const QColor& in_cColour)
{
    // Turns a channel from 0 to 1 back into linear light: a straight line for the darkest values,
    // a power curve above them.
    const auto channel = [](double in_dValue) {
        return in_dValue <= 0.03928 ? in_dValue / 12.92 : std::pow((in_dValue + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(in_cColour.redF()) + 0.7152 * channel(in_cColour.greenF()) + 0.0722 * channel(in_cColour.blueF());
}

} // namespace

// The legend below the table is white on its bar: every pixel of the bar (grabbed without the text) is dark
// enough to read it.
void TestCoreStatus::legendReadable()
{
    QLabel* pLegend = nullptr;
    // The label is found by its text, which is why the text may be emptied only afterwards.
    for (QLabel* pLabel : m_pView->findChildren<QLabel*>())
        if (pLabel->text() == QStringLiteral("*Denotes no debug support"))
            pLegend = pLabel;
    QVERIFY(pLegend);
    QVERIFY(pLegend->isVisible());
    // The contrast below is worked out for white text, so the colour itself is checked here.
    QVERIFY(pLegend->styleSheet().contains(QStringLiteral("color: white")));
    pLegend->setText(QString());
    const QImage cBar = pLegend->grab().toImage();
    // Starts above any possible result: the highest contrast, white on black, is 1.05 / 0.05 = 21.
    double dWorst = 100;
    // Every second pixel in both directions is sampled, and the lowest contrast found is kept. The
    // 1.05 is the luminance of white plus the 0.05 that the ratio adds to both colours.
    for (int nY = 0; nY < cBar.height(); nY += 2)
        for (int nX = 0; nX < cBar.width(); nX += 2)
            dWorst = std::min(dWorst, 1.05 / (luminance(cBar.pixelColor(nX, nY)) + 0.05));
    // A ratio of 4.5 allows a background luminance of about 0.183 at most, since 1.05 / (0.183 +
    // 0.05) is about 4.5. The worst ratio is printed on failure.
    QVERIFY2(dWorst >= 4.5, qPrintable(QString::number(dWorst)));
}

#include "tst_corestatus.moc"
