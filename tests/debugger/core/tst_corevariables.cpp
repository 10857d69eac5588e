// The Globals and Variables views as the view manager makes them, on the debug engine of a copy of the
// demo kit: the demo program stopped in inner on the dual board.

#include "ShippedKit.h"
#include "PaintCounter.h"
#include "ViewFixture.h"

#include "debugger/core/CoreVariables.h"
#include "debugger/core/CoreWatch.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/core/VariableItem.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/VariableManager.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace Morvanth::Debugger;

// Runs the debugger's variable trees against a simulated board and checks what a user would see:
// rows, values, boxes, tips, menus, edits and repaints. The tests drive the views by calling their
// update passes, emitting the variable manager's signals or sending mouse and key events, then
// compare the rows with the manager's own values or with a tree built again from empty. They share
// one fixture, made anew for each test, that owns the engine and the views. A write to the target
// shows in a row only after a refresh, so most tests write first, run a pass and then read the
// cells. Row pointers hold only until a tree is built again, and paths are therefore looked up
// again after such steps.
Q_DECLARE_METATYPE(std::shared_ptr<int>)
using TestSupport::ViewFixture;

// Qt Test calls the private slots one by one. A slot with a partner named "_data" runs once for
// each row the partner adds, and QFETCH takes the columns of that row by name and type, so a
// column's type there has to match its use here.
class TestCoreVariables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, and cleanup() after it. A
    // test therefore may change target memory, formats or the expansion of rows without undoing
    // it.
    void init();
    void cleanup();
    void contentsAtAStop();
    void unavailableCoreComesBack();
    void notifications_data();
    void notifications();
    void arraysGrowInSteps();
    void moreRowStaysUntilTheLastElement();
    void doubleClickLoadsMoreElements();
    void menus_data();
    void menus();
    void unreadableAddressShowsNoMenu();
    void formatOnSelectedVariables();
    void enumeratorBoxWrites();
    void enumeratorBoxesShowTheValue_data();
    void enumeratorBoxesShowTheValue();
    void pointerTargetsShowTheirValues_data();
    void pointerTargetsShowTheirValues();
    void valueAsAddress();
    void rawActsOnItsParent();
    void findReferencesName_data();
    void findReferencesName();
    void editedValues_data();
    void editedValues();
    void typedValueReplacesTheShownOne_data();
    void typedValueReplacesTheShownOne();
    void removedVariablesGo();
    void showRunsADueReload();
    void textsShownWhole_data();
    void textsShownWhole();
    void refreshShowsWhatARebuildShows();
    void firstPassAfterAStopReads_data();
    void firstPassAfterAStopReads();
    void refreshWritesNothingBack();
    void refreshesOverOtherRows();
    void refreshRepaintsTheChangedRowsAlone();
    void detailsTipsAreThoseOfTheRefresh();
    void sizeTexts_data();
    void sizeTexts();
    void newRowsAsFilledCellByCell();
    void sameListAgainAsAnotherBefore_data();
    void sameListAgainAsAnotherBefore();

private:
    // A failed QVERIFY returns from the function it stands in and no further. Called from init(),
    // a failure here still marks the test as failed, and Qt Test then skips the test function.
    void stopInInner();
    // The demo with further globals, stopped in inner: "mode" (OFF) of an enum with short and long names, "where"
    // pointing to the structure "outline".
    void setUpWithModes();
    // The value cell's box of a row; the row's value and the box's entry.
    static QString boxText(CoreVariableTree* in_pView, QTreeWidgetItem* in_pItem)
    {
        // A missing row, or a value cell without a combo box, gives "no box", so a comparison
        // fails with a readable text and no null pointer is followed. With both in step the result
        // is for example "RED (2) / RED (2)". Only the row's text is trimmed; the box's entry is
        // compared as it stands.
        auto* pBox = in_pItem ? qobject_cast<QComboBox*>(in_pView->tree()->itemWidget(in_pItem, 1)) : nullptr;
        return pBox ? in_pItem->text(1).trimmed() + " / " + pBox->currentText() : QStringLiteral("no box");
    }
    QTreeWidgetItem* watchRow(const QString& in_cName) const
    {
        // The search covers top-level rows alone and compares the whole name, so a watch is found
        // by the text it was added with, such as "samples[1]".
        TreeWidget* pTree = m_pFixture->view<CoreWatch>(QStringLiteral("Docks.Watch"))->tree();
        for (int i = 0; i < pTree->topLevelItemCount(); ++i)
            if (pTree->topLevelItem(i)->text(0) == in_cName)
                return pTree->topLevelItem(i);
        return nullptr;
    }
    // Gives null when the view has no row for the path. The checks for absent rows rely on that,
    // and the others have to test the result before using it.
    QTreeWidgetItem* item(CoreVariables* in_pView, const QString& in_cPath) const
    {
        return in_pView->findItem(in_cPath, nullptr, false);
    }
    // A path with no row is passed over and gives null. Tests open nested rows from the outside
    // in, since a row has to be found before it can be expanded.
    QTreeWidgetItem* expand(CoreVariables* in_pView, const QString& in_cPath) const
    {
        QTreeWidgetItem* pItem = item(in_pView, in_cPath);
        if (pItem)
            pItem->setExpanded(true);
        return pItem;
    }
    // A null item gives an empty list, so a lost row shows up as a failed comparison and not as a
    // crash.
    static QStringList childTexts(QTreeWidgetItem* in_pItem)
    {
        QStringList cTexts;
        for (int i = 0; in_pItem && i < in_pItem->childCount(); ++i)
            cTexts << in_pItem->child(i)->text(0);
        return cTexts;
    }
    // Counts the rows whose name starts with "[". The names "<raw>", "[0]" to "[4]" and "..." thus
    // give 5, with the raw row and the row for more elements left out.
    static int elementCount(QTreeWidgetItem* in_pItem)
    {
        int n = 0;
        for (const QString& cText : childTexts(in_pItem))
            n += cText.startsWith('[') ? 1 : 0;
        return n;
    }
    // The context menu of the item's cell; the texts of its entries, "!" marking a disabled one.
    QStringList menuOf(CoreVariables* in_pView, QTreeWidgetItem* in_pItem, int in_nColumn) const;
    // The entries are looked up among the actions left on the tree by the last context menu, so
    // menuOf() has to run first. The text is compared with its "&" signs, and null means no such
    // entry.
    QAction* action(CoreVariables* in_pView, const QString& in_cText) const;
    // The manager reads the variable again before its text is taken, so the result is the value
    // now held by the target. The rows of the views are not touched, which lets a test compare an
    // old row with a new value.
    QString valueOf(const QString& in_cPath)
    {
        const VariableId cId("cpu0", in_cPath);
        manager()->refreshValue(cId);
        return manager()->displayValue(cId);
    }
    VariableManager* manager() const { return m_pFixture->engine->variableManager(); }
    // The simulated library counts the calls made to it. Tests compare the count before and after
    // a step, since earlier steps may have written too.
    long writes() const { return m_pFixture->cd<long (*)(const char*)>("sim_call_count")("cd_write_variable"); }
    // Each shown row's path with its value and the tips of its columns.
    static QMap<QString, QStringList> shownCells(TreeWidget* in_pTree)
    {
        QMap<QString, QStringList> cCells;
        for (QTreeWidgetItemIterator it(in_pTree); *it; ++it) {
            QStringList cCell{(*it)->text(1).trimmed()};
            for (int i = 0; i < 4; ++i)
                cCell << (*it)->toolTip(i);
            cCells.insert(CoreTree::storedPath(*it), cCell);
        }
        return cCells;
    }
    // Every role of every cell the model gives, by cell.
    static QHash<QModelIndex, QStringList> modelCells(TreeWidget* in_pTree)
    {
        QHash<QModelIndex, QStringList> cCells;
        for (QTreeWidgetItemIterator it(in_pTree); *it; ++it)
            for (int nColumn = 0; nColumn < in_pTree->columnCount(); ++nColumn) {
                const QModelIndex cIndex = indexOf(in_pTree, *it, nColumn);
                QStringList& cRoles = cCells[cIndex];
                // Goes through roles 0 to 15 and then jumps to Qt::UserRole, which ends the loop
                // at its next step. The type name stands before the text so that an unset role and
                // an empty string differ. A brush has no text form, so the colour's name is added
                // for the foreground; without it a row turning red would go unseen.
                for (int nRole = 0; nRole <= Qt::UserRole; nRole = nRole == 15 ? int(Qt::UserRole) : nRole + 1)
                    cRoles << QString::fromLatin1(cIndex.data(nRole).typeName()) + '=' + cIndex.data(nRole).toString()
                                  + (nRole == Qt::ForegroundRole ? cIndex.data(nRole).value<QBrush>().color().name() : "");
            }
        return cCells;
    }
    // Every row in tree order with its roles, expansion and selection; the current row and the scroll position.
    static QStringList viewState(TreeWidget* in_pTree)
    {
        QStringList cLines;
        // The cells are gathered once for the whole tree and then looked up row by row; asking for
        // them inside the loop would walk the tree again for each row.
        const QHash<QModelIndex, QStringList> cCells = modelCells(in_pTree);
        for (QTreeWidgetItemIterator it(in_pTree); *it; ++it) {
            cLines << CoreTree::storedPath(*it) + QStringLiteral(" expanded %1 selected %2 hidden %3")
                                                      .arg((*it)->isExpanded()).arg((*it)->isSelected()).arg((*it)->isHidden());
            for (int nColumn = 0; nColumn < in_pTree->columnCount(); ++nColumn)
                cLines << cCells.value(indexOf(in_pTree, *it, nColumn));
        }
        QTreeWidgetItem* pCurrent = in_pTree->currentItem();
        cLines << QStringLiteral("current %1, scrolled to %2")
                      .arg(pCurrent ? CoreTree::storedPath(pCurrent) : QString())
                      .arg(in_pTree->verticalScrollBar()->value());
        return cLines;
    }
    // The pixels the widget shows in its window's backing store.
    static QImage shownPixels(QWidget* in_pWidget)
    {
        QWidget* pWindow = in_pWidget->window();
        const QPoint cAt = in_pWidget->mapTo(pWindow, QPoint());
        return pWindow->screen()
            ->grabWindow(pWindow->winId(), cAt.x(), cAt.y(), in_pWidget->width(), in_pWidget->height())
            .toImage();
    }
    // Climbs to the top-level row and builds the index on the way back. The parent's index is
    // taken in column 0, since the tree's model hangs child rows under the first column only;
    // another column there would give an invalid index.
    static QModelIndex indexOf(TreeWidget* in_pTree, QTreeWidgetItem* in_pItem, int in_nColumn)
    {
        QTreeWidgetItem* pParent = in_pItem->parent();
        const int nRow = pParent ? pParent->indexOfChild(in_pItem) : in_pTree->indexOfTopLevelItem(in_pItem);
        return in_pTree->model()->index(nRow, in_nColumn, pParent ? indexOf(in_pTree, pParent, 0) : QModelIndex());
    }

    // Owns the engine, the view manager and the views. The two pointers below are borrowed from it
    // and are valid only as long as it lives.
    std::unique_ptr<ViewFixture> m_pFixture;
    CoreVariables* m_pGlobals = nullptr;
    CoreVariables* m_pLocals = nullptr;
};

// The views are taken from the fixture by name, and a missing one ends the set-up before anything
// uses the pointer.
void TestCoreVariables::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pGlobals = m_pFixture->view<CoreVariables>(QStringLiteral("Docks.Globals"));
    m_pLocals = m_pFixture->view<CoreVariables>(QStringLiteral("Docks.Variables"));
    QVERIFY(m_pGlobals && m_pLocals);
    // The roots decide which paths a view takes from the lists sent to both. Later tests build on
    // this split: "/global/..." belongs to Globals and "/frame/..." to Variables.
    QCOMPARE(m_pGlobals->roots(), QStringList{"/global/"});
    QCOMPARE(m_pLocals->roots(), QStringList({"/frame/active/", "/frame/asm/", "/frame/local/", "/frame/formal/",
                                              "/frame/statics/", "/frame/file/"}));
    stopInInner();
}

// The borrowed pointers are cleared before the fixture that owns their views is destroyed.
// setUpWithModes() also calls this in the middle of a test, so it has to leave a state from which
// a new fixture can be made.
void TestCoreVariables::cleanup()
{
    m_pGlobals = m_pLocals = nullptr;
    m_pFixture.reset();
}

// Connected to the dual board with the demo's symbols on cpu0, stopped in inner at line 11.
void TestCoreVariables::stopInInner()
{
    QVERIFY(m_pFixture->connectDemo());
    QVERIFY(m_pFixture->runToLine(11));
    // The lists are rebuilt before the views are updated, as the rows are made from them.
    QVERIFY(manager()->rebuildLists("cpu0", true));
    for (CoreVariables* pView : {m_pGlobals, m_pLocals}) {
        // Both periodic passes are run by hand, the fast one (second argument true) before the
        // slow one. The tests then start from filled trees without waiting for a timer.
        pView->updateData(nullptr, true, true);
        pView->updateData(nullptr, false, true);
    }
}

// Takes down the fixture made by init() and builds another whose demo program has one more source.
// It stops the program but rebuilds no lists and updates no views, so a test can still write to
// memory before anything is shown. The caller has to check for failure itself.
void TestCoreVariables::setUpWithModes()
{
    // The enum mixes a short name, two long ones and a negative value to cover the width and the
    // sign of the shown text. "where" holds the address of "outline", so what the pointer leads to
    // can be compared with the variable itself.
    static const char s_aModes[] = "        .type enum, \"enum mode\", 4, OFF=0, STANDBY_LOW_POWER=300, "
                                   "FULL_SPEED_TURBO=-20\n"
                                   "        .data\n        .align 4\nmode:   .word 0\n"
                                   "        .variable global, mode, enum mode, addr(mode)\n"
                                   "        .type pointer, \"struct shape*\", \"struct shape\"\n"
                                   "outline: .word 1, 2, 10, 20, 5, 1 | 5 << 1, 7, 0\n"
                                   "where:  .word outline\n"
                                   "        .variable global, outline, struct shape, addr(outline)\n"
                                   "        .variable global, where, struct shape*, addr(where)\n";
    cleanup();
    m_pFixture = std::make_unique<ViewFixture>();
    // The function passed in gets the folder of the kit copy and changes the demo there. It gives
    // true only when the assembler ended with 0.
    const bool bSetUp = m_pFixture->setUpViews(
        QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM), [](const QString& in_cKit) {
            const QString cDemo = in_cKit + QStringLiteral("/demo/");
            TestSupport::writeBytes(cDemo + "modes.s", s_aModes);
            // The whole program is assembled again from the three demo sources and the added one,
            // since the new variables have to be in the same file as the code that is loaded and
            // stopped.
            QStringList cArguments{"-o", cDemo + "demo.elf"};
            for (const char* pSource : {"main.s", "levels.s", "variables.s", "modes.s"})
                cArguments << cDemo + pSource;
            return TestSupport::runTool(TestSupport::tool(QStringLiteral("simasm")), cArguments) == 0;
        });
    QVERIFY(bSetUp);
    m_pGlobals = m_pFixture->view<CoreVariables>(QStringLiteral("Docks.Globals"));
    m_pLocals = m_pFixture->view<CoreVariables>(QStringLiteral("Docks.Variables"));
    QVERIFY(m_pGlobals && m_pLocals);
    // The fixture is new, so the connection and the stop made in init() are gone and both have to
    // be made again.
    QVERIFY(m_pFixture->connectDemo());
    QVERIFY(m_pFixture->runToLine(11));
}

// Opens the menu as a right-click would and describes it as text: a disabled entry gets "!" in
// front and a checked one "*" behind, as in "-> symbolic (alt)*". The item becomes the current
// one, which can change the selection; a test that needs several rows selected has to select them
// afterwards.
QStringList TestCoreVariables::menuOf(CoreVariables* in_pView, QTreeWidgetItem* in_pItem, int in_nColumn) const
{
    TreeWidget* pTree = in_pView->tree();
    // The position handed to the view is in viewport coordinates, so the row has to be scrolled
    // into sight before its rectangle is taken.
    pTree->scrollToItem(in_pItem);
    const QRect cRect = pTree->visualItemRect(in_pItem);
    // Two pixels inside the column's left edge, so the click falls in the wanted cell and not on
    // the border with the column before it.
    const int nX = pTree->header()->sectionViewportPosition(in_nColumn) + 2;
    pTree->setCurrentItem(in_pItem);
    in_pView->onCustomContextMenuRequested(QPoint(nX, cRect.center().y()));
    // The menu would otherwise stay open over the window and take later mouse and key events. Its
    // entries can still be read, as they are taken from the tree and not from the menu.
    for (QMenu* pMenu : pTree->findChildren<QMenu*>())
        pMenu->hide();
    QStringList cTexts;
    for (QAction* pAction : pTree->actions())
        cTexts << (pAction->isEnabled() ? QString() : QStringLiteral("!")) + pAction->text()
                      + (pAction->isChecked() ? QStringLiteral("*") : QString());
    return cTexts;
}

QAction* TestCoreVariables::action(CoreVariables* in_pView, const QString& in_cText) const
{
    for (QAction* pAction : in_pView->tree()->actions())
        if (pAction->text() == in_cText)
            return pAction;
    return nullptr;
}

// Checks the rows after the two passes run in init(): which containers exist, how they are
// expanded, and the texts and tips of a few variables of different kinds.
void TestCoreVariables::contentsAtAStop()
{
    // Variables: the frame container with the roots that hold variables, all expanded.
    QTreeWidgetItem* pFrame = item(m_pLocals, "/frame");
    QVERIFY(pFrame && pFrame->isExpanded());
    QTreeWidgetItem* pTwice = item(m_pLocals, "/frame/formal/m");
    QVERIFY(pTwice);
    QVERIFY(pTwice->parent()->isExpanded());
    QVERIFY(item(m_pLocals, "/frame/active/m"));
    QVERIFY(item(m_pLocals, "/frame/file/rounds"));
    QVERIFY(!item(m_pLocals, "/global"));
    // The size is right-aligned in six characters, so 4 bytes are five blanks and the digit. The
    // bit field further down has size 1 and the unit letter behind it.
    QCOMPARE(pTwice->text(3), QStringLiteral("     4"));
    QVERIFY(!pTwice->data(2, Qt::StatusTipRole).toString().isEmpty());
    QVERIFY(pTwice->data(2, Qt::UserRole).toULongLong() != 0);
    QVERIFY(!pTwice->text(1).isEmpty());
    QCOMPARE(pTwice->font(3).family(), QStringLiteral("Monospace"));
    // Globals: only the global container.
    QCOMPARE(m_pGlobals->tree()->topLevelItemCount(), 1);
    QCOMPARE(m_pGlobals->tree()->topLevelItem(0)->text(0), QStringLiteral("global"));
    QVERIFY(m_pGlobals->tree()->topLevelItem(0)->isExpanded());
    expand(m_pGlobals, "/global/shape");
    QTreeWidgetItem* pFlags = item(m_pGlobals, "/global/shape/flags/ready");
    QVERIFY(pFlags);
    QCOMPARE(pFlags->text(3), QStringLiteral("     1b"));
    QTreeWidgetItem* pTicks = item(m_pGlobals, "/global/ticks");
    QVERIFY(pTicks->toolTip(0).startsWith(QStringLiteral("<b><u>Variable's Details</u></b><br/>")));
    // The value in the tip is what the type's own format shows, here 42 as eight hexadecimal
    // digits. The path before it is written with dots and without the leading slash.
    QVERIFY2(pTicks->toolTip(3).endsWith(QStringLiteral("<br/>global.ticks<br/>0x0000002a")), qPrintable(pTicks->toolTip(3)));
    // A value holding markup is shown as it is, and escaped in the rich-text tip.
    expand(m_pGlobals, "/global/label");
    QTreeWidgetItem* pRaw = item(m_pGlobals, "/global/label/<raw>");
    QVERIFY(pRaw);
    QVERIFY2(pRaw->text(1).startsWith(QStringLiteral("<b>hi")), qPrintable(pRaw->text(1)));
    // The tip is rich text, so an unescaped "<b>" in a value would be taken as markup and vanish
    // from the text. The row's name "<raw>" needs the same care, which the next check covers.
    QVERIFY2(pRaw->toolTip(1).contains(QStringLiteral("&lt;b&gt;hi")), qPrintable(pRaw->toolTip(1)));
    QVERIFY(pRaw->toolTip(1).contains(QStringLiteral("label.&lt;raw&gt;")));
    QVERIFY(!pRaw->toolTip(1).contains(QStringLiteral("<b>hi")));
}

// Suspends the core in the simulator and wakes it again. While it is away each view has one
// placeholder row; afterwards the placeholder has to be gone and the variables back.
void TestCoreVariables::unavailableCoreComesBack()
{
    using Suspend = int (*)(const char*, int);
    ViewFixture& f = *m_pFixture;
    // The log is emptied first so that the wait below can end only on a state reported after the
    // suspension, not on one from the set-up.
    f.log.clear();
    QCOMPARE(f.dc<Suspend>("sim_set_core_suspended")("device://sim/dual/cpu0", 1), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Suspended))));
    // The new state is handed to the view manager directly once the engine has reported it, so the
    // passes that follow run with that state known.
    m_pFixture->manager->onCoreState("cpu0", Suspended);
    for (CoreVariables* pView : {m_pGlobals, m_pLocals}) {
        pView->updateData(nullptr, true, true);
        pView->updateData(nullptr, false, true);
        // The old variable rows must have gone as well: one top-level row in all, in either view.
        QCOMPARE(pView->tree()->topLevelItemCount(), 1);
        QCOMPARE(pView->tree()->topLevelItem(0)->text(0), QStringLiteral("Core Unavailable"));
    }
    f.log.clear();
    QCOMPARE(f.dc<Suspend>("sim_set_core_suspended")("device://sim/dual/cpu0", 0), 0);
    QVERIFY(f.waitFor(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))));
    m_pFixture->manager->onCoreState("cpu0", Paused);
    for (CoreVariables* pView : {m_pGlobals, m_pLocals}) {
        pView->updateData(nullptr, true, true);
        pView->updateData(nullptr, false, true);
    }
    QVERIFY(!item(m_pGlobals, "/Core Unavailable"));
    QVERIFY(item(m_pGlobals, "/global/palette"));
    QVERIFY(item(m_pLocals, "/frame/formal/m"));
}

void TestCoreVariables::notifications_data()
{
    QTest::addColumn<bool>("globals");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("Globals") << true << QStringList{"/global/palette"} << QStringList{"/frame"};
    QTest::newRow("Variables") << false << QStringList{"/frame/formal/m"} << QStringList{"/global"};
}

// Both views hear of the same two paths. Each has to take the one below its own roots, pass over
// the other, and pass over a core it does not show.
void TestCoreVariables::notifications()
{
    QFETCH(bool, globals);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    CoreVariables* pView = globals ? m_pGlobals : m_pLocals;
    pView->clear();
    const QStringList cPaths{"/global/palette", "/frame/formal/m"};
    // In the first round the view is empty, so the signal for cpu1 has to leave 0 rows and the one
    // for cpu0 makes 1. In the second round the row exists: cpu1 leaves 1, and the same list again
    // must not add a second copy.
    for (int i = 0; i < 2; ++i) {
        emit manager()->variablesChanged("cpu1", cPaths, false);
        QCOMPARE(pView->tree()->topLevelItemCount(), i);
        emit manager()->variablesChanged("cpu0", cPaths, false);
        QCOMPARE(pView->tree()->topLevelItemCount(), 1);
        for (const QString& cPath : shown) {
            QTreeWidgetItem* pItem = item(pView, cPath);
            QVERIFY(pItem);
            QCOMPARE(pItem->parent()->childCount(), 1);
            QVERIFY(pItem->parent()->isExpanded());
        }
        for (const QString& cPath : absent)
            QVERIFY(!item(pView, cPath));
    }
}

// An array opens with its first elements and a row "..." for the rest. Each further step adds up
// to 50, so "readings" with 60 elements goes from 5 to 55 and then to 60, where "..." disappears.
void TestCoreVariables::arraysGrowInSteps()
{
    QTreeWidgetItem* pSamples = expand(m_pGlobals, "/global/samples");
    const QStringList cFirst{"<raw>", "[0]", "[1]", "[2]", "[3]", "[4]", "..."};
    QCOMPARE(childTexts(pSamples), cFirst);
    // Closing and opening again must not count as asking for more; the same seven rows are
    // expected.
    pSamples->setExpanded(false);
    pSamples->setExpanded(true);
    QCOMPARE(childTexts(pSamples), cFirst);
    QCOMPARE(item(m_pGlobals, "/global/samples/[3]")->text(1).trimmed(), QStringLiteral("0"));

    QTreeWidgetItem* pReadings = expand(m_pGlobals, "/global/readings");
    QVERIFY(m_pGlobals->showMoreElements(pReadings));
    // The row is looked up by its path after the load, so the checks do not depend on the load
    // having kept the old item.
    pReadings = item(m_pGlobals, "/global/readings");
    QCOMPARE(elementCount(pReadings), 55);
    QCOMPARE(childTexts(pReadings).last(), QStringLiteral("..."));
    // The first element of the new step becomes the current row: [5] after the five shown at
    // first, [55] after the next 50. The user thus lands where the new part begins.
    QCOMPARE(m_pGlobals->tree()->currentItem()->text(0), QStringLiteral("[5]"));
    QVERIFY(m_pGlobals->showMoreElements(pReadings));
    pReadings = item(m_pGlobals, "/global/readings");
    QCOMPARE(elementCount(pReadings), 60);
    QCOMPARE(childTexts(pReadings).last(), QStringLiteral("[59]"));
    QCOMPARE(m_pGlobals->tree()->currentItem()->text(0), QStringLiteral("[55]"));
    // A variable without elements has nothing more to show, and the call has to say so with false.
    QVERIFY(!m_pGlobals->showMoreElements(item(m_pGlobals, "/global/palette")));
}

// The row "..." goes only when every element is there, the "<raw>" row not counted as one.
void TestCoreVariables::moreRowStaysUntilTheLastElement()
{
    expand(m_pGlobals, "/global/readings");
    // Loads 54 elements from index 5, which is [5] to [58]. Together with the first five that
    // makes 59, and the raw row brings the count to 60, the length of the array. Code that counted
    // rows in place of elements would take the array for complete and drop "..." too early.
    QVERIFY(manager()->resolveArrayRange(VariableId("cpu0", "/global/readings"), 5, 54));
    QTreeWidgetItem* pReadings = item(m_pGlobals, "/global/readings");
    QCOMPARE(elementCount(pReadings), 59);
    QCOMPARE(childTexts(pReadings).last(), QStringLiteral("..."));
    QVERIFY(m_pGlobals->showMoreElements(pReadings));
    pReadings = item(m_pGlobals, "/global/readings");
    QCOMPARE(elementCount(pReadings), 60);
    QCOMPARE(childTexts(pReadings).last(), QStringLiteral("[59]"));
}

// After one step [0] to [54] are there. A double-click on the name of an element already shown
// loads the next 50, which ends at [104], and "..." stays because the array goes on.
void TestCoreVariables::doubleClickLoadsMoreElements()
{
    QTreeWidgetItem* pHistory = expand(m_pGlobals, "/global/history");
    QVERIFY(m_pGlobals->showMoreElements(pHistory));
    QCOMPARE(elementCount(item(m_pGlobals, "/global/history")), 55);
    emit m_pGlobals->tree()->itemDoubleClicked(item(m_pGlobals, "/global/history/[7]"), 0);
    pHistory = item(m_pGlobals, "/global/history");
    QCOMPARE(elementCount(pHistory), 105);
    QVERIFY(item(m_pGlobals, "/global/history/[104]"));
    QVERIFY(!item(m_pGlobals, "/global/history/[105]"));
    QCOMPARE(childTexts(pHistory).last(), QStringLiteral("..."));
}

// The texts are in the form menuOf() gives, "!" and "*" included. In an action's text "&" marks
// the shortcut letter and "&&" stands for one plain "&". "refused" is the number of conversions
// the simulated library is told to refuse while the menu is being made.
void TestCoreVariables::menus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("refused");
    // A container stands for no variable, so its data entries are there but disabled, and it has
    // no entries for watching, searching or formats.
    QTest::newRow("container") << "/global" << QStringList{"!&Data Breakpoint  (&&) ...", "!Show data  (&&)"}
                               << QStringList{"&Add as Watch", "&Find References", "&Reset Types"} << 0;
    QTest::newRow("enumerated") << "/global/palette"
                                << QStringList{"&Add as Watch", "&Find References", "&Reset Types",
                                               "-> symbolic (alt)*", "&Data Breakpoint  (&&) ...", "Show data  (&&)"}
                                << QStringList{"!Show data  (&&)"} << 0;
    // The library gives this 12-byte structure no text in formats 1 to 7: only ascii is left.
    QTest::newRow("one format") << "/global/shape/flags" << QStringList{"&Add as Watch", "-> ascii"}
                                << QStringList{"&Reset Types", "-> hex*"} << 7;
}

// Besides the listed entries this checks two rules that hold for every row: at most one format is
// checked, and the entry for resetting types appears only when there are at least two formats to
// choose from.
void TestCoreVariables::menus()
{
    QFETCH(QString, path);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(int, refused);
    QTreeWidgetItem* pItem = item(m_pGlobals, path);
    QVERIFY(pItem);
    // Made current first: the conversions refused are then the menu's own.
    m_pGlobals->tree()->setCurrentItem(pItem);
    // Lets the event loop run, so work queued by the change of the current row does not use up the
    // faults set next.
    QTest::qWait(10);
    if (refused)
        m_pFixture->inject(true, "cd_variable_data_to_string", 43, refused);
    const QStringList cMenu = menuOf(m_pGlobals, pItem, 0);
    // The faults go as soon as the menu is made, so that no later call of the test meets one that
    // was not used.
    m_pFixture->clearFaults();
    for (const QString& cText : present)
        QVERIFY2(cMenu.contains(cText), qPrintable(cText + " in " + cMenu.join('|')));
    for (const QString& cText : absent)
        QVERIFY2(!cMenu.contains(cText), qPrintable(cText + " in " + cMenu.join('|')));
    int nFormats = 0;
    int nChecked = 0;
    for (const QString& cText : cMenu) {
        nFormats += cText.startsWith("->") ? 1 : 0;
        nChecked += cText.startsWith("->") && cText.endsWith('*') ? 1 : 0;
    }
    QVERIFY(nChecked <= 1);
    QCOMPARE(cMenu.contains("&Reset Types"), nFormats >= 2);
}

// When the address of a variable cannot be read, no menu opens and the entries of the menu before
// are gone too. An old entry left on the tree would still act on the new row.
void TestCoreVariables::unreadableAddressShowsNoMenu()
{
    QTreeWidgetItem* pPalette = item(m_pGlobals, "/global/palette");
    // A first menu on another variable fills the tree's actions. Without it the check for an empty
    // list would prove nothing.
    QVERIFY(!menuOf(m_pGlobals, pPalette, 0).isEmpty());
    m_pFixture->inject(true, "cd_get_logical_address_value", 1);
    QTreeWidgetItem* pTicks = item(m_pGlobals, "/global/ticks");
    const QRect cRect = m_pGlobals->tree()->visualItemRect(pTicks);
    // The slot is called directly and not through menuOf(), which hides the menus and would so
    // defeat the check that none is open.
    m_pGlobals->onCustomContextMenuRequested(QPoint(2, cRect.center().y()));
    m_pFixture->clearFaults();
    QVERIFY(m_pGlobals->tree()->actions().isEmpty());
    for (QMenu* pMenu : m_pGlobals->tree()->findChildren<QMenu*>())
        QVERIFY(!pMenu->isVisible());
}

// A format chosen in the menu goes to all selected variables, here members of two different
// structures, and not only to the one under the pointer.
void TestCoreVariables::formatOnSelectedVariables()
{
    const QStringList cPaths{"/global/shape/origin/x", "/global/shape/origin/y", "/global/origin/x"};
    expand(m_pGlobals, "/global/shape");
    expand(m_pGlobals, "/global/shape/origin");
    expand(m_pGlobals, "/global/origin");
    TreeWidget* pTree = m_pGlobals->tree();
    // Several rows can be selected at once only in this mode.
    pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The menu is made before the rows are selected because menuOf() sets the current item, which
    // in this selection mode would drop the others again.
    menuOf(m_pGlobals, item(m_pGlobals, cPaths[0]), 0);
    for (const QString& cPath : cPaths)
        item(m_pGlobals, cPath)->setSelected(true);
    QAction* pHex = action(m_pGlobals, "-> hex");
    QVERIFY(pHex);
    pHex->trigger();
    for (const QString& cPath : cPaths) {
        // Both ends are checked: the format kept in the manager's record and the text shown in the
        // row.
        QCOMPARE(manager()->findRecord(VariableId("cpu0", cPath))->format, int(VariableManager::FormatHex));
        QVERIFY2(item(m_pGlobals, cPath)->text(1).contains("0x"), qPrintable(item(m_pGlobals, cPath)->text(1)));
    }
    // An item without variable first in the selection: no change.
    pTree->clearSelection();
    item(m_pGlobals, "/global")->setSelected(true);
    item(m_pGlobals, "/global/small")->setSelected(true);
    // The same action is triggered again without a new menu. It works on the selection at the time
    // of the trigger, so "small" would change if the container before it did not stop the step.
    pHex->trigger();
    QVERIFY(manager()->findRecord(VariableId("cpu0", "/global/small"))->format != int(VariableManager::FormatHex));
}

// Choosing an entry in the box has the effect of an edit: the value is written to the target and
// the row's text follows.
void TestCoreVariables::enumeratorBoxWrites()
{
    QTreeWidgetItem* pPalette = item(m_pGlobals, "/global/palette");
    auto* pBox = qobject_cast<QComboBox*>(m_pGlobals->tree()->itemWidget(pPalette, 1));
    QVERIFY(pBox);
    QCOMPARE(pBox->count(), 3);
    QCOMPARE(pBox->currentText(), pPalette->text(1));
    QVERIFY(pBox->currentText().trimmed().startsWith("BLUE"));
    // Each entry carries its number as data, so RED is found by its value 2 whatever its place in
    // the list or the padding of its text.
    const int nRed = pBox->findData(2);
    QVERIFY(nRed >= 0);
    pBox->setCurrentIndex(nRed);
    // Read back through the manager, which shows that the choice reached the target and not only
    // the view.
    QVERIFY2(valueOf("/global/palette").trimmed().startsWith("RED"), qPrintable(valueOf("/global/palette")));
    QVERIFY(pPalette->text(1).trimmed().startsWith("RED"));
    // Another format takes the box away.
    menuOf(m_pGlobals, pPalette, 0);
    // In the signed format the row shows the plain number 2. A box with names would not fit that,
    // so the cell must have no widget left.
    action(m_pGlobals, "-> signed")->trigger();
    pPalette = item(m_pGlobals, "/global/palette");
    QVERIFY(!m_pGlobals->tree()->itemWidget(pPalette, 1));
    QCOMPARE(pPalette->text(1).trimmed(), QStringLiteral("2"));
}

// Written into memory before the views show the variable first, or chosen (typed when no entry has it) in one
// view: both views and their boxes show the value. The names are padded to nine characters when shown.
void TestCoreVariables::enumeratorBoxesShowTheValue_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("editedIn");
    // The shown texts lie on both sides of the padding width: "RED (2)" has seven characters,
    // "GREEN (5)" exactly nine and "STANDBY_LOW_POWER (300)" twenty-three. An empty last column
    // means that the value is written to memory and not chosen in a view.
    QTest::newRow("short name, first display") << "palette" << 2 << "RED (2)" << "";
    QTest::newRow("nine characters, first display") << "palette" << 5 << "GREEN (5)" << "";
    QTest::newRow("long name, first display") << "mode" << 300 << "STANDBY_LOW_POWER (300)" << "";
    // No enumerator has the value 7, so the row and its box have to show the bare number.
    QTest::newRow("no enumerator, first display") << "mode" << 7 << "7" << "";
    QTest::newRow("short name chosen in Watch") << "palette" << 2 << "RED (2)" << "Watch";
    QTest::newRow("short name chosen in Globals") << "palette" << 2 << "RED (2)" << "Globals";
    QTest::newRow("long name chosen in Watch") << "mode" << 300 << "STANDBY_LOW_POWER (300)" << "Watch";
    QTest::newRow("negative long name chosen in Globals") << "mode" << -20 << "FULL_SPEED_TURBO (-20)" << "Globals";
    QTest::newRow("no enumerator typed in Watch") << "palette" << 3 << "3" << "Watch";
    QTest::newRow("no enumerator typed in Globals") << "mode" << 7 << "7" << "Globals";
}

// Brings a value in by one of two ways, past the views or through one of them, and then expects
// Globals and Watch to agree on it in the cell and in the box.
void TestCoreVariables::enumeratorBoxesShowTheValue()
{
    QFETCH(QString, variable);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(QString, editedIn);
    setUpWithModes();
    // A QVERIFY that failed in the set-up has only left the set-up. Going on would use view
    // pointers that cleanup() has set to null.
    if (QTest::currentTestFailed())
        return;
    auto* pWatch = m_pFixture->view<CoreWatch>(QStringLiteral("Docks.Watch"));
    QVERIFY(pWatch);
    const QString cPath = "/global/" + variable;
    QVERIFY(manager()->rebuildLists("cpu0", true));
    if (editedIn.isEmpty()) {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        QVERIFY(m_pFixture->engine->getCoreDebug("cpu0", &pApi, &pHandle));
        // The address is handed out by the manager and has to be given back with freeAddress()
        // when the write is done.
        const void* pAddress = manager()->address(VariableId("cpu0", cPath));
        QVERIFY(pAddress);
        const uint32_t nWord = uint32_t(value);
        QCOMPARE(pApi->cd_write_block32(pHandle, pAddress, &nWord, 1), 0);
        manager()->freeAddress("cpu0", &pAddress);
    }
    // The watch is added after the write, so its first display already meets the new value, as
    // that of Globals does.
    manager()->addWatch(variable, false);
    for (CoreVariableTree* pView : std::initializer_list<CoreVariableTree*>{m_pGlobals, m_pLocals, pWatch}) {
        pView->updateData(nullptr, true, true);
        pView->updateData(nullptr, false, true);
    }
    if (!editedIn.isEmpty()) {
        CoreVariableTree* pView = editedIn == "Watch" ? static_cast<CoreVariableTree*>(pWatch) : m_pGlobals;
        QTreeWidgetItem* pItem = pView == pWatch ? watchRow(variable) : item(m_pGlobals, cPath);
        QVERIFY(pItem);
        auto* pBox = qobject_cast<QComboBox*>(pView->tree()->itemWidget(pItem, 1));
        QVERIFY(pBox);
        // The box must start on another value. Setting the index it already has emits no signal,
        // and the test would pass without anything being written.
        QVERIFY(pBox->currentData().toInt() != value);
        // findData() gives -1 when no entry has the number, as for 3 in "palette" and 7 in "mode".
        // Such a value is then written as typed text.
        const int nEntry = pBox->findData(value);
        if (nEntry >= 0)
            pBox->setCurrentIndex(nEntry);
        else
            QVERIFY(pView->write(pItem, QString::number(value)));
    }
    QCOMPARE(valueOf(cPath).trimmed(), shown);
    const QString cBoth = shown + " / " + shown;
    // Waits with a limit because the view that was not edited may take the value over only later,
    // when events are handled.
    QTRY_COMPARE_WITH_TIMEOUT(boxText(m_pGlobals, item(m_pGlobals, cPath)), cBoth, TestSupport::scaledTime(5000));
    QTRY_COMPARE_WITH_TIMEOUT(boxText(pWatch, watchRow(variable)), cBoth, TestSupport::scaledTime(5000));
}

// A pointer's target shows what a variable of its type at that place shows, members included, and its reading
// reports nothing.
void TestCoreVariables::pointerTargetsShowTheirValues_data()
{
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QString>("same");
    QTest::addColumn<QStringList>("members");
    // "head/next" is expected to lead back to "head", so the row below the pointer can be checked
    // against the row of the variable, member by member.
    QTest::newRow("pointer to a structure") << "/global/head/next" << "/global/head" << QStringList{"value", "next"};
    QTest::newRow("pointer to a wide structure") << "/global/where" << "/global/outline" << QStringList{"origin", "color"};
    // The target is a single number without members, and the element [3] is the variable at the
    // same place.
    QTest::newRow("pointer to an int") << "/global/cursor" << "/global/samples/[3]" << QStringList();
}

void TestCoreVariables::pointerTargetsShowTheirValues()
{
    QFETCH(QString, pointer);
    QFETCH(QString, same);
    QFETCH(QStringList, members);
    setUpWithModes();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(manager()->rebuildLists("cpu0", true));
    for (CoreVariables* pView : {m_pGlobals, m_pLocals}) {
        pView->updateData(nullptr, true, true);
        pView->updateData(nullptr, false, true);
    }
    // The rows used for comparison are opened first, and the log is emptied only after that.
    // Messages counted at the end then come from opening the pointer alone.
    expand(m_pGlobals, "/global/outline");
    expand(m_pGlobals, "/global/samples");
    expand(m_pGlobals, "/global/head");
    m_pFixture->log.clear();
    expand(m_pGlobals, pointer);
    // The row named "*" below a pointer stands for what it points to.
    QTreeWidgetItem* pTarget = expand(m_pGlobals, pointer + "/*");
    QVERIFY(pTarget);
    QVERIFY(item(m_pGlobals, same));
    // Two rows that both could not be read would show the same text and compare equal, so this is
    // ruled out before the comparison.
    QVERIFY2(!pTarget->text(1).contains("unavailable"), qPrintable(pTarget->text(1)));
    QCOMPARE(pTarget->text(1), item(m_pGlobals, same)->text(1));
    for (const QString& cMember : members) {
        QTreeWidgetItem* pMember = item(m_pGlobals, pointer + "/*/" + cMember);
        QVERIFY2(pMember, qPrintable(cMember));
        QCOMPARE(pMember->text(1), item(m_pGlobals, same + '/' + cMember)->text(1));
    }
    QCOMPARE(m_pFixture->logOf({"systemInfo"}), QStringList());
}

// Checks how the text of a value cell is turned into an address with its memory space. An array
// shows "space:address", and the two parts have to match what the engine reads for the variable.
void TestCoreVariables::valueAsAddress()
{
    QTreeWidgetItem* pSamples = item(m_pGlobals, "/global/samples");
    const QStringList cParts = pSamples->text(1).trimmed().split(':');
    QCOMPARE(cParts.size(), 2);
    // Starts with a number the call has to replace, so a space left unset would show in the next
    // comparison.
    uchar nSpace = 0xff;
    quint64 nAddress = 0;
    QVERIFY(m_pGlobals->valueAddress(pSamples, nSpace, nAddress));
    QCOMPARE(int(nSpace), cParts[0].toInt());
    const void* pAddress = manager()->address(VariableId("cpu0", "/global/samples"));
    uint64_t nValue = 0;
    uint32_t nOwnSpace = 0;
    QVERIFY(m_pFixture->engine->getAddressValue("cpu0", pAddress, &nValue, &nOwnSpace));
    manager()->freeAddress("cpu0", &pAddress);
    QCOMPARE(nAddress, quint64(nValue));
    QCOMPARE(uint32_t(nSpace), nOwnSpace);
    // A plain value is read as an unsigned number.
    QVERIFY(m_pGlobals->valueAddress(item(m_pGlobals, "/global/rounds"), nSpace, nAddress));
    QVERIFY(m_pGlobals->valueAddress(item(m_pGlobals, "/global/ticks"), nSpace, nAddress));
    // The cell shows 0x0000002a, which read as an unsigned number is 42.
    QCOMPARE(nAddress, quint64(42));
    // A structure's text is neither an address nor a number, and the call has to refuse it rather
    // than give some part of it.
    QVERIFY(!m_pGlobals->valueAddress(item(m_pGlobals, "/global/shape"), nSpace, nAddress));
    // A value past 32 bits is taken whole.
    QVERIFY(m_pGlobals->valueAddress(item(m_pGlobals, "/global/big"), nSpace, nAddress));
    // The value needs all 64 bits. Cut to 32 it would be 0xFFFFFFFE, a different address that
    // still looks plausible.
    QCOMPARE(nAddress, quint64(0xFFFFFFFFFFFFFFFEull));
}

// The raw row has no address of its own, so showing its data has to open the memory at the array
// it belongs to.
void TestCoreVariables::rawActsOnItsParent()
{
    expand(m_pGlobals, "/global/samples");
    QTreeWidgetItem* pRaw = item(m_pGlobals, "/global/samples/<raw>");
    const QStringList cMenu = menuOf(m_pGlobals, pRaw, 0);
    QVERIFY2(cMenu.contains("Show data  (&&)"), qPrintable(cMenu.join('|')));
    // Emptied after the menu was made, so the one entry expected below is that of the action.
    m_pFixture->log.clear();
    action(m_pGlobals, "Show data  (&&)")->trigger();
    const void* pAddress = manager()->address(VariableId("cpu0", "/global/samples"));
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    QVERIFY(m_pFixture->engine->getAddressValue("cpu0", pAddress, &nValue, &nSpace));
    manager()->freeAddress("cpu0", &pAddress);
    const QStringList cShown = m_pFixture->logOf({"showMemory"});
    QCOMPARE(cShown.size(), 1);
    // The logged call has to hold the array's address, compared here in hexadecimal without a
    // prefix.
    QVERIFY2(cShown.first().contains(QString::number(nValue, 16)), qPrintable(cShown.first()));
}

void TestCoreVariables::findReferencesName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // An element has no name to search for, so the name of the array above it is expected; a
    // member keeps its own. An empty name means that the cell starts no search.
    QTest::newRow("element of an array in a structure") << "/global/journal/entries/[1]" << 2 << "entries";
    QTest::newRow("collapsed element of an array") << "/global/journal/entries/[2]" << 2 << "entries";
    QTest::newRow("member of an element") << "/global/journal/entries/[1]/y" << 2 << "y";
    QTest::newRow("raw of an array") << "/global/samples/<raw>" << 2 << "samples";
    QTest::newRow("value cell") << "/global/journal/entries/[1]" << 1 << "";
}

// A real double-click on the type cell asks for the references of the name and toggles the row once.
void TestCoreVariables::findReferencesName()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(QString, name);
    // Opened from the outside in. "[2]" stays closed on purpose, so the toggle is tested from both
    // states.
    expand(m_pGlobals, "/global/journal");
    expand(m_pGlobals, "/global/journal/entries");
    expand(m_pGlobals, "/global/journal/entries/[1]");
    expand(m_pGlobals, "/global/samples");
    QTreeWidgetItem* pItem = item(m_pGlobals, path);
    QVERIFY(pItem);
    // Records the engine's signal with its arguments; the first one is the name searched for.
    QSignalSpy cSpy(m_pFixture->engine.get(), &DebugEngine::findAllReferences);
    const bool bExpanded = pItem->isExpanded();
    TreeWidget* pTree = m_pGlobals->tree();
    pTree->scrollTo(indexOf(pTree, pItem, column));
    // A wide cell can reach past the edge of the viewport. The middle of the part in sight is
    // used, since a click outside would not reach the cell.
    const QPoint cAt = pTree->visualRect(indexOf(pTree, pItem, column)).intersected(pTree->viewport()->rect()).center();
    // What a user's double-click brings: a click, then the double-click.
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
    QCOMPARE(cSpy.size(), name.isEmpty() ? 0 : 1);
    if (!name.isEmpty()) {
        QCOMPARE(cSpy.first().first().toString(), name);
        // The row must end in the opposite state. Had both the view and the test's target reacted
        // by toggling, the second change would have undone the first and the row would look
        // untouched.
        QCOMPARE(pItem->isExpanded(), !bExpanded);
    }
}

// An empty "shown" marks an edit the target refuses: 300 is not accepted for "letter", so the old
// value has to stay. The accepted one is typed as 0x2a and shown as 42.
void TestCoreVariables::editedValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("written") << "/global/counter" << "0x2a" << "42";
    QTest::newRow("refused") << "/global/letter" << "300" << "";
}

// An edit starts with a double-click on the value cell and ends when the cell's text is set. The
// text is written, and the row then shows what the target holds, not what was typed.
void TestCoreVariables::editedValues()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTreeWidgetItem* pItem = item(m_pGlobals, path);
    const QString cOld = pItem->text(1);
    // The value in the target is kept beside the cell's text. After a refused edit both have to be
    // as they were.
    const QString cOldHeld = valueOf(path);
    emit m_pGlobals->tree()->itemDoubleClicked(pItem, 1);
    QCOMPARE(m_pGlobals->editItem(), pItem);
    pItem->setText(1, text);
    QVERIFY(!m_pGlobals->editItem());
    const QString cExpected = shown.isEmpty() ? cOld : shown;
    QCOMPARE(pItem->text(1).trimmed(), cExpected.trimmed());
    QCOMPARE(valueOf(path).trimmed(), shown.isEmpty() ? cOldHeld.trimmed() : shown);
    // A read-only variable opens no editor.
    emit m_pGlobals->tree()->itemDoubleClicked(item(m_pGlobals, "/global/shape/flags"), 1);
    QVERIFY(!m_pGlobals->editItem());
}

void TestCoreVariables::typedValueReplacesTheShownOne_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("doubleClick"); // else F2
    QTest::addColumn<QString>("name"); // the watch's text
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("held");
    // A typed 0x1f has to arrive as 31, so input in hexadecimal is covered as well as plain
    // digits. For a watch the row is found by the watch's text and the value through the path of
    // the variable.
    QTest::newRow("Globals, double-click") << "Globals" << true << "" << "/global/counter" << "5" << "5";
    QTest::newRow("Globals, F2") << "Globals" << false << "" << "/global/counter" << "0x1f" << "31";
    QTest::newRow("Variables, double-click") << "Variables" << true << "" << "/frame/formal/m" << "5" << "5";
    QTest::newRow("Variables, F2") << "Variables" << false << "" << "/frame/formal/m" << "3" << "3";
    QTest::newRow("Watch, double-click") << "Watch" << true << "samples[1]" << "/global/samples/[1]" << "7" << "7";
    QTest::newRow("Watch, F2") << "Watch" << false << "counter" << "/global/counter" << "9" << "9";
}

// The editor opens on the value alone, all of it selected: what the user types replaces it on the board.
void TestCoreVariables::typedValueReplacesTheShownOne()
{
    QFETCH(QString, view);
    QFETCH(bool, doubleClick);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(QString, held);
    auto* pWatch = m_pFixture->view<CoreWatch>(QStringLiteral("Docks.Watch"));
    QVERIFY(pWatch);
    // Gives the element a known value other than the 7 typed later. Other rows rely on the demo's
    // values, which the check further down tests for the same condition.
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/samples/[1]"), "8"));
    if (!name.isEmpty())
        manager()->addWatch(name, false);
    // The cast gives both branches of the choice one type, as the two view classes are not related
    // to each other except through their base.
    CoreVariableTree* pView = view == "Watch" ? static_cast<CoreVariableTree*>(pWatch)
                              : view == "Globals" ? m_pGlobals : m_pLocals;
    pView->updateData(nullptr, true, true);
    pView->updateData(nullptr, false, true);
    // Docks can lie behind one another as tabs. The one under test is brought to the front, as
    // mouse and key events need a visible tree.
    if (auto* pDock = qobject_cast<QDockWidget*>(pView->parentWidget()))
        pDock->raise();
    QTreeWidgetItem* pItem = name.isEmpty() ? item(static_cast<CoreVariables*>(pView), path) : watchRow(name);
    QVERIFY(pItem);
    const QString cBefore = valueOf(path).trimmed();
    // If the old value were already the wanted one, the test could not tell a write from no write.
    QVERIFY(!cBefore.isEmpty() && cBefore != held);
    TreeWidget* pTree = pView->tree();
    QTRY_VERIFY_WITH_TIMEOUT(pTree->isVisible(), TestSupport::scaledTime(5000));
    pTree->scrollTo(indexOf(pTree, pItem, 1));
    if (doubleClick) {
        const QPoint cAt = pTree->visualRect(indexOf(pTree, pItem, 1)).intersected(pTree->viewport()->rect()).center();
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
        QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, cAt);
    } else {
        pTree->setCurrentItem(pItem, 1);
        QTest::keyClick(pTree, Qt::Key_F2);
    }
    auto* pEditor = qobject_cast<QLineEdit*>(pTree->itemWidget(pItem, 1));
    QVERIFY(pEditor);
    QCOMPARE(pEditor->text(), cBefore);
    // With everything selected the first key replaces the old text. Were the cursor only placed in
    // it, typing 7 into a cell that shows 8 would give 78 or 87.
    QCOMPARE(pEditor->selectedText(), cBefore);
    QTest::keyClicks(pEditor, typed);
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(valueOf(path).trimmed(), held, TestSupport::scaledTime(5000));
    // The row is looked up at each try, since the view may replace its items while the wait
    // handles events.
    const auto shown = [&] {
        QTreeWidgetItem* pRow = name.isEmpty() ? item(static_cast<CoreVariables*>(pView), path) : watchRow(name);
        return pRow ? pRow->text(1).trimmed() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), held, TestSupport::scaledTime(5000));
}

// Checks that rows are freed and not just hidden from the tree, by means of an object whose
// lifetime ends with the row's data.
void TestCoreVariables::removedVariablesGo()
{
    QTreeWidgetItem* pRemoved = item(m_pLocals, "/frame/formal/m");
    QVERIFY(pRemoved);
    // The removed row and the parents it leaves empty are destroyed, not only taken out of the tree.
    auto pToken = std::make_shared<int>(0);
    const std::weak_ptr<int> cToken = pToken;
    // The role lies well above the ones the tests compare, so the token does not disturb the row's
    // own data.
    pRemoved->setData(2, Qt::UserRole + 100, QVariant::fromValue(pToken));
    // From here on the row's data holds the only reference. The weak pointer expires exactly when
    // that data is destroyed, which makes the deletion of the row visible without touching it.
    pToken.reset();
    emit manager()->variablesRemoved({VariableId("cpu0", "/frame/formal/m")});
    QVERIFY(cToken.expired());
    QVERIFY(!item(m_pLocals, "/frame/formal/m"));
    QVERIFY(!item(m_pLocals, "/frame/formal"));
    // The variable of the same name below another root has a path of its own and has to stay.
    QVERIFY(item(m_pLocals, "/frame/active/m"));
}

// A hidden view puts off its reload: the tree is empty and only a mark is kept. Being asked to
// show a variable has to run the reload first, as there is no row to make current before that.
void TestCoreVariables::showRunsADueReload()
{
    auto* pDock = qobject_cast<QDockWidget*>(m_pGlobals->parentWidget());
    pDock->hide();
    QVERIFY(!m_pGlobals->isViewVisible());
    m_pGlobals->reloadItems(false);
    QVERIFY(m_pGlobals->isReloadNeeded(0));
    QCOMPARE(m_pGlobals->tree()->topLevelItemCount(), 0);
    emit manager()->variableShow(VariableId("cpu0", "/global/wide"), false);
    QTreeWidgetItem* pCurrent = m_pGlobals->tree()->currentItem();
    QVERIFY(pCurrent);
    QCOMPARE(CoreTree::storedPath(pCurrent), QStringLiteral("/global/wide"));
}

// A structure's value is as long as its bytes and a member's name is indented below its parents: neither is
// cut short, at a stop nor after an expansion.
void TestCoreVariables::textsShownWhole_data()
{
    QTest::addColumn<bool>("global");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::newRow("structure value") << true << "/global/shape" << 1;
    QTest::newRow("member name, deep") << true << "/global/shape/flags/ready" << 0;
    QTest::newRow("parameter value") << false << "/frame/formal/m" << 1;
}

// Compares the width the text needs with the width of its cell, which is what decides whether the
// text is cut.
void TestCoreVariables::textsShownWhole()
{
    QFETCH(bool, global);
    QFETCH(QString, path);
    QFETCH(int, column);
    CoreVariables* pView = global ? m_pGlobals : m_pLocals;
    // In the Variables view these paths have no row and expand() passes over them, so the data
    // rows for both views can share the steps.
    expand(pView, "/global/shape");
    expand(pView, "/global/shape/flags");
    QTreeWidgetItem* pItem = item(pView, path);
    QVERIFY(pItem);
    TreeWidget* pTree = pView->tree();
    // The columns fit the rows on screen.
    pTree->scrollToItem(pItem);
    QVERIFY(!pItem->text(column).trimmed().isEmpty());
    // Item views keep this margin free at the left and right of a cell's text, so it is added
    // twice to the text's width below.
    const int nMargin = pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1;
    const int nNeeded = QFontMetrics(pItem->font(column)).horizontalAdvance(pItem->text(column)) + 2 * nMargin;
    QVERIFY2(nNeeded <= pTree->visualRect(indexOf(pTree, pItem, column)).width(), qPrintable(pItem->text(column)));
}

// Values changed in target memory between stops: the refresh shows the value and tip a rebuild from empty
// shows, marks the row red and tells the tree of it (the view repaints it).
void TestCoreVariables::refreshShowsWhatARebuildShows()
{
    TreeWidget* pTree = m_pGlobals->tree();
    QTreeWidgetItem* pCounter = item(m_pGlobals, "/global/counter");
    QTreeWidgetItem* pTicks = item(m_pGlobals, "/global/ticks");
    QVERIFY(pCounter && pTicks);
    const QString cTicksTip = pTicks->toolTip(0);
    // 0x5d is shown as 93 in a decimal row, and 0x3c as 0x0000003c in a hexadecimal one. The two
    // rows thus cover both formats in one refresh.
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/counter"), "0x5d"));
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/ticks"), "0x3c"));
    // The signal carries a vector of roles. The spy can only store arguments whose type is known
    // to Qt's type system.
    qRegisterMetaType<QVector<int>>();
    QSignalSpy cChanged(pTree->model(), &QAbstractItemModel::dataChanged);
    m_pGlobals->updateData(nullptr, false, false);
    QCOMPARE(pCounter->text(1).trimmed(), QStringLiteral("93"));
    QVERIFY2(pTicks->toolTip(2).endsWith("<br/>global.ticks<br/>0x0000003c"), qPrintable(pTicks->toolTip(2)));
    // The tip of the name column contains the value too, so it has to change although the name did
    // not.
    QVERIFY(pTicks->toolTip(0) != cTicksTip);
    QCOMPARE(pCounter->foreground(1).color(), QColor(Qt::red));
    for (QTreeWidgetItem* pItem : {pCounter, pTicks}) {
        const QModelIndex cIndex = indexOf(pTree, pItem, 1);
        bool bTold = false;
        for (const QList<QVariant>& cSignal : qAsConst(cChanged)) {
            const auto cFirst = cSignal.at(0).value<QModelIndex>();
            const auto cLast = cSignal.at(1).value<QModelIndex>();
            // A signal can cover a block of cells. The row counts as told when the block has the
            // same parent and includes both its row number and the value column.
            bTold = bTold || (cFirst.parent() == cIndex.parent() && cFirst.row() <= cIndex.row()
                              && cIndex.row() <= cLast.row() && cFirst.column() <= 1 && 1 <= cLast.column());
        }
        QVERIFY2(bTold, qPrintable(pItem->text(0)));
    }
    // The refreshed tree is kept as plain texts, since the reload that follows destroys the rows.
    const QMap<QString, QStringList> cRefreshed = shownCells(pTree);
    // The same rows built from empty.
    m_pGlobals->reloadItems(false);
    m_pGlobals->updateData(nullptr, false, true);
    QCOMPARE(shownCells(pTree), cRefreshed);
}

// "stop" selects what happens before the fast pass: 0 is nothing, 1 a rebuild of the lists, and 2
// a run followed by a stop.
void TestCoreVariables::firstPassAfterAStopReads_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("readByTheFastPass");
    QTest::newRow("no stop") << 0 << false;
    QTest::newRow("lists rebuilt") << 1 << true;
    QTest::newRow("core stopped") << 2 << true;
}

// The 100 ms pass reads the values only when the core stopped or the lists changed since the last read; the
// 1000 ms pass after it leaves the change marked.
void TestCoreVariables::firstPassAfterAStopReads()
{
    QFETCH(int, stop);
    QFETCH(bool, readByTheFastPass);
    QTreeWidgetItem* pCounter = item(m_pGlobals, "/global/counter");
    QVERIFY(pCounter);
    const QString cBefore = pCounter->text(1).trimmed();
    QVERIFY(cBefore != QStringLiteral("93"));
    if (stop == 1)
        QVERIFY(manager()->rebuildLists("cpu0", false));
    // A stop is the change from running to paused, so both states are sent in this order.
    for (int nState : {int(Running), int(Paused)})
        if (stop == 2)
            m_pGlobals->coreStateChanged(QStringLiteral("cpu0"), nState);
    // The value is changed after the stop was announced. The row can therefore show 93 only if the
    // pass itself reads the target.
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/counter"), "0x5d"));
    m_pGlobals->updateData(nullptr, true, true);
    QCOMPARE(pCounter->text(1).trimmed(), readByTheFastPass ? QStringLiteral("93") : cBefore);
    m_pGlobals->updateData(nullptr, false, true);
    QCOMPARE(pCounter->text(1).trimmed(), QStringLiteral("93"));
    // After the fast pass has read the value, the slow one finds it unchanged. It must not take
    // this as a reason to remove the red mark the user has hardly seen.
    QCOMPARE(pCounter->foreground(1).color(), QColor(Qt::red));
}

// Refreshes over more rows, fewer, one item's alone and more again each show every shown row's own value and
// tip.
void TestCoreVariables::refreshesOverOtherRows()
{
    TreeWidget* pTree = m_pGlobals->tree();
    // Writes a value, refreshes either the whole view or only from the given row, and returns the
    // text then shown. Failures come back as texts as well, so the comparison at the call names
    // the step that went wrong.
    const auto setAndRefresh = [&](const QString& in_cPath, const QString& in_cValue, QTreeWidgetItem* in_pFrom) {
        if (!manager()->setValue(VariableId("cpu0", in_cPath), in_cValue))
            return QStringLiteral("not written");
        if (in_pFrom)
            m_pGlobals->refreshItems(in_pFrom, CoreTreeValues::ResetFlag | CoreTreeValues::MarkFlag);
        else
            m_pGlobals->updateData(nullptr, false, false);
        QTreeWidgetItem* pItem = item(m_pGlobals, in_cPath);
        return pItem ? pItem->text(1).trimmed() : QStringLiteral("no row");
    };
    expand(m_pGlobals, "/global/shape");
    expand(m_pGlobals, "/global/shape/origin");
    QCOMPARE(setAndRefresh("/global/shape/origin/x", "0x21", nullptr), QStringLiteral("33"));
    // Closing the structure takes its rows out of the refresh. Values matched to rows by position
    // would now be off by those rows, which the next steps would show.
    item(m_pGlobals, "/global/shape")->setExpanded(false);
    QCOMPARE(setAndRefresh("/global/counter", "0x22", nullptr), QStringLiteral("34"));
    // Only this one row is refreshed, and its hexadecimal format shows 0x23 as eight digits. The
    // full refresh after it has to cope with a list that was just one row long.
    QCOMPARE(setAndRefresh("/global/ticks", "0x23", item(m_pGlobals, "/global/ticks")), QStringLiteral("0x00000023"));
    QCOMPARE(setAndRefresh("/global/counter", "0x24", nullptr), QStringLiteral("36"));
    item(m_pGlobals, "/global/shape")->setExpanded(true);
    QCOMPARE(setAndRefresh("/global/shape/origin/y", "0x25", nullptr), QStringLiteral("37"));
    // The value set before the structure was closed has to be there still, and not that of the
    // neighbour changed last.
    QCOMPARE(item(m_pGlobals, "/global/shape/origin/x")->text(1).trimmed(), QStringLiteral("33"));
    QList<QTreeWidgetItem*> cShown;
    m_pGlobals->collectShownItems(pTree->invisibleRootItem(), cShown);
    // Without a lower limit the loop below would pass on an empty list.
    QVERIFY(cShown.size() >= 10);
    for (QTreeWidgetItem* pItem : qAsConst(cShown)) {
        const QString cPath = CoreTree::storedPath(pItem);
        QCOMPARE(pItem->text(1).trimmed(), manager()->displayValue(VariableId("cpu0", cPath)).trimmed());
        // The tip is checked with the escaped text, as values can contain markup characters.
        QVERIFY2(pItem->toolTip(1).endsWith(manager()->displayValue(VariableId("cpu0", cPath)).trimmed().toHtmlEscaped()),
                 qPrintable(cPath));
    }
}

// A refresh after a value changed tells the tree of changed cells one by one, every cell whose data changed
// among them, so the view repaints the changed row alone; it then shows what a whole repaint shows.
void TestCoreVariables::refreshRepaintsTheChangedRowsAlone()
{
    TreeWidget* pTree = m_pGlobals->tree();
    QTreeWidgetItem* pCounter = item(m_pGlobals, "/global/counter");
    QVERIFY(pCounter);
    // A window of its own, rows above and below the counter's in sight.
    auto* pDock = qobject_cast<QDockWidget*>(m_pGlobals->parentWidget());
    QVERIFY(pDock);
    pDock->setFloating(true);
    pDock->resize(600, 400);
    QVERIFY(QTest::qWaitForWindowExposed(pDock));
    pTree->scrollToItem(pCounter);
    // One refresh beforehand brings the rows up to date, so that changes left from the set-up are
    // not counted in the rounds below.
    m_pGlobals->updateData(nullptr, false, false);
    // The row turns red in the first round and is red already in the second, so the repaint is
    // checked with and without a change of colour.
    for (const QString& cValue : {QStringLiteral("0x5e"), QStringLiteral("0x5f")}) {
        // Whatever is due painted first, columns resized on a timer included: until the view stays unpainted
        // for a while, which a loaded machine can take long to reach.
        pDock->repaint();
        // At most 50 waits of 100 ms each, about five seconds. The loop ends at the first wait in
        // which nothing was painted.
        for (int nTry = 0; nTry < 50; ++nTry) {
            TestSupport::PaintCounter cSettling(pTree->viewport());
            QTest::qWait(100);
            if (cSettling.paints == 0)
                break;
        }
        QVERIFY(manager()->setValue(VariableId("cpu0", "/global/counter"), cValue));
        // Taken after the write, so only the refresh lies between this state and the one compared
        // with it.
        const QHash<QModelIndex, QStringList> cBefore = modelCells(pTree);
        qRegisterMetaType<QVector<int>>();
        QSignalSpy cChanged(pTree->model(), &QAbstractItemModel::dataChanged);
        TestSupport::PaintCounter cPaints(pTree->viewport());
        m_pGlobals->updateData(nullptr, false, false);
        QTRY_VERIFY(cPaints.paints > 0);
        // Gives a second, late paint the time to arrive; it would be part of the painted area
        // checked below.
        QTest::qWait(50);
        QSet<QModelIndex> cTold;
        for (const QList<QVariant>& cSignal : qAsConst(cChanged)) {
            // Each signal has to name a single cell. For a range of cells an item view may update
            // its whole viewport, which would undo the point of telling the changes apart.
            QCOMPARE(cSignal.at(0).value<QModelIndex>(), cSignal.at(1).value<QModelIndex>());
            cTold.insert(cSignal.at(0).value<QModelIndex>());
        }
        const QHash<QModelIndex, QStringList> cAfter = modelCells(pTree);
        QCOMPARE(cAfter.keys().size(), cBefore.keys().size());
        int nChanged = 0;
        for (auto it = cAfter.constBegin(); it != cAfter.constEnd(); ++it) {
            if (it.value() == cBefore.value(it.key()))
                continue;
            ++nChanged;
            // Every cell that differs must have been told, whatever the role. The reverse is not
            // asked: a told cell may hold the same data as before.
            QVERIFY2(cTold.contains(it.key()), qPrintable(it.key().data().toString()));
        }
        // The value's cell is one. The tips contain the value as well and belong to the other
        // columns, so a single changed cell would mean that they were left behind.
        QVERIFY(nChanged >= 2);
        const QRect cRow = pTree->visualItemRect(pCounter);
        // The counter's row and nothing else.
        QVERIFY(cPaints.region.intersects(cRow));
        QVERIFY(cPaints.region.subtracted(cRow).isEmpty());
        // What the partial repaint left on the screen is kept, then everything is drawn again. Any
        // difference would be a spot the partial repaint had missed.
        const QImage cShown = shownPixels(pTree->viewport());
        pTree->viewport()->repaint();
        QCOMPARE(shownPixels(pTree->viewport()), cShown);
    }
}

// A refresh while a value is being edited writes nothing to the target; an edit afterwards still does.
void TestCoreVariables::refreshWritesNothingBack()
{
    TreeWidget* pTree = m_pGlobals->tree();
    QTreeWidgetItem* pCounter = item(m_pGlobals, "/global/counter");
    emit pTree->itemDoubleClicked(pCounter, 1);
    QCOMPARE(m_pGlobals->editItem(), pCounter);
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/counter"), "0x11"));
    // Counted after the test's own write, so the refresh alone is measured.
    const long nWrites = writes();
    m_pGlobals->updateData(nullptr, false, false);
    QCOMPARE(writes(), nWrites);
    // The target still holds 0x11, which is 17. Had the old text been written back, the change
    // would be lost.
    QCOMPARE(valueOf("/global/counter").trimmed(), QStringLiteral("17"));
    QCOMPARE(pCounter->text(1).trimmed(), QStringLiteral("17"));
    emit pTree->itemDoubleClicked(pCounter, 1);
    QCOMPARE(m_pGlobals->editItem(), pCounter);
    pCounter->setText(1, "0x12");
    // Exactly one more write: the edit reaches the target, and showing its result does not write a
    // second time.
    QCOMPARE(writes(), nWrites + 1);
    QCOMPARE(valueOf("/global/counter").trimmed(), QStringLiteral("18"));
    QCOMPARE(pCounter->text(1).trimmed(), QStringLiteral("18"));
}

// The details tips, built when read, are those the last refresh would have stored: through the item and the
// model alike, in a copy of the rows, after a later change in the manager, and after a tip set by hand.
void TestCoreVariables::detailsTipsAreThoseOfTheRefresh()
{
    TreeWidget* pTree = m_pGlobals->tree();
    int nChecked = 0;
    // Locals beside static file variables: rows of several types and storage classes.
    for (CoreVariables* pView : {m_pLocals, m_pGlobals}) {
        // The slow pass brings the rows and the manager to the same state, as the expected tips
        // are made from the manager's values.
        pView->updateData(nullptr, false, true);
        for (QTreeWidgetItemIterator it(pView->tree()); *it; ++it) {
            const VariableId cId("cpu0", CoreTree::storedPath(*it));
            // A row counts as shown only when it is not hidden and every parent up to the top is
            // expanded. Others are skipped, as a refresh need not have given them current values.
            bool bShown = !(*it)->isHidden();
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                bShown = bShown && p->isExpanded();
            if (!bShown || cId.path.isEmpty() || !manager()->findRecord(cId))
                continue;
            const QString cTip =
                CoreVariableTree::detailsToolTip(cId.path, manager()->typeText(cId, false), manager()->displayValue(cId));
            for (int i = 0; i < 4; ++i) {
                QCOMPARE((*it)->toolTip(i), cTip);
                QCOMPARE(pView->tree()->model()->data(indexOf(pView->tree(), *it, i), Qt::ToolTipRole).toString(), cTip);
            }
            ++nChecked;
        }
    }
    QVERIFY(nChecked > 3);
    const QMap<QString, QStringList> cShown = shownCells(pTree);
    // The copies live in another tree that no view refreshes. Their tips have to come from what
    // the cloned rows hold themselves.
    TreeWidget cCopy;
    cCopy.setColumnCount(4);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        cCopy.addTopLevelItem(pTree->topLevelItem(i)->clone());
    QCOMPARE(shownCells(&cCopy), cShown);

    // A value changed in the manager after the refresh: the tip still shows the refreshed one.
    QTreeWidgetItem* pTicks = item(m_pGlobals, "/global/ticks");
    QVERIFY(pTicks && pTicks->type() == VariableItem::Type);
    const QString cTicksTip = pTicks->toolTip(3);
    QVERIFY(manager()->setValue(VariableId("cpu0", "/global/ticks"), "0x3d"));
    // This reads the new value into the manager. The row was not refreshed, so its tip has to go
    // on showing the old value, in step with the cell beside it.
    QCOMPARE(valueOf("/global/ticks").trimmed(), QStringLiteral("0x0000003d"));
    QCOMPARE(pTicks->toolTip(3), cTicksTip);

    // A tip set on one column leaves the others as shown; the next refresh shows the details everywhere.
    qRegisterMetaType<QVector<int>>();
    QSignalSpy cChanged(pTree->model(), &QAbstractItemModel::dataChanged);
    pTicks->setToolTip(1, QStringLiteral("by hand"));
    // One change, one signal: setting a tip must not report the other columns, whose tips are as
    // they were.
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(pTicks->toolTip(1), QStringLiteral("by hand"));
    for (int i : {0, 2, 3})
        QCOMPARE(pTicks->toolTip(i), cTicksTip);
    // The refresh replaces the tip set by hand, so such a tip lasts only until the next one.
    m_pGlobals->updateData(nullptr, false, false);
    QVERIFY2(pTicks->toolTip(1).endsWith("<br/>global.ticks<br/>0x0000003d"), qPrintable(pTicks->toolTip(1)));
    for (int i : {0, 2, 3})
        QCOMPARE(pTicks->toolTip(i), pTicks->toolTip(1));
    const QMap<QString, QStringList> cRefreshed = shownCells(pTree);
    m_pGlobals->reloadItems(false);
    m_pGlobals->updateData(nullptr, false, true);
    QCOMPARE(shownCells(pTree), cRefreshed);
}

void TestCoreVariables::sizeTexts_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bits");
    // The cases lie around the width of six: "     0" is filled up, 123456 fits exactly, and
    // 12345678 is longer and must be kept whole. For -5 the sign takes up one of the six places,
    // which gives four blanks before it.
    QTest::addRow("zero") << 0 << false;
    QTest::addRow("bytes") << 12 << false;
    QTest::addRow("bits") << 3 << true;
    QTest::addRow("six digits") << 123456 << false;
    QTest::addRow("wider than the field") << 12345678 << true;
    QTest::addRow("negative") << -5 << false;
}

// The size column: the number right-aligned in six characters, "b" for bits, as a padded argument gives it.
void TestCoreVariables::sizeTexts()
{
    QFETCH(int, size);
    QFETCH(bool, bits);
    const QString cExpected =
        QStringLiteral("%1").arg(size, 6, 10, QLatin1Char(' ')) + (bits ? QStringLiteral("b") : QString());
    QCOMPARE(CoreVariableTree::makeSizeText(size, bits), cExpected);
    // Asked again, with the other unit between, the kept text is still that of the size and unit asked.
    QCOMPARE(CoreVariableTree::sizeText(size, bits), cExpected);
    // Asks for the same number with the other unit, so a text kept by number alone would now be
    // the wrong one.
    CoreVariableTree::sizeText(size, !bits);
    QCOMPARE(CoreVariableTree::sizeText(size, bits), cExpected);
    QCOMPARE(CoreVariableTree::sizeText(size, !bits), CoreVariableTree::makeSizeText(size, !bits));
}

// Every role of a row's name, type and size cells but its tips: column, role, type and value.
static QStringList nameAndTypeCells(const QTreeWidgetItem* in_pItem)
{
    QStringList cLines;
    for (int nColumn : {0, 2, 3})
        for (int nRole = 0; nRole <= Qt::UserRole + 1; nRole = nRole == 15 ? int(Qt::UserRole) : nRole + 1) {
            const QVariant cValue = in_pItem->data(nColumn, nRole);
            if (nRole != Qt::ToolTipRole && cValue.isValid())
                cLines << QStringLiteral("%1:%2:%3=%4").arg(nColumn).arg(nRole).arg(cValue.typeName(), cValue.toString());
        }
    cLines << QStringLiteral("flags %1, policy %2").arg(int(in_pItem->flags())).arg(int(in_pItem->childIndicatorPolicy()));
    return cLines;
}

// The rows a fill makes, of several types, tags and sizes, made again from empty after a cell was set by hand,
// hold the name, type and size cells of a new row whose type columns are set cell by cell.
void TestCoreVariables::newRowsAsFilledCellByCell()
{
    CORE_DEBUG* pApi = nullptr;
    QVERIFY(manager()->coreLibrary("cpu0", &pApi));
    // Gives an empty text when all rows match, otherwise the path of the first row that differs or
    // the counts that were too low. The minimum counts keep it from passing when hardly any row
    // was compared.
    const auto compare = [&](CoreVariables* in_pView, int in_nRows, int in_nTypes) {
        int nChecked = 0;
        QSet<QString> cTypes;
        for (QTreeWidgetItemIterator it(in_pView->tree()); *it; ++it) {
            const QString cPath = CoreTree::storedPath(*it);
            // Containers and other rows without a record have no type to compare and are passed
            // over.
            const VariableRecord* pRecord = cPath.isEmpty() ? nullptr : manager()->findRecord(VariableId("cpu0", cPath));
            if (!pRecord || (*it)->type() != VariableItem::Type)
                continue;
            bool bBits = false;
            const int nSize = manager()->variableSize(*pRecord, bBits);
            const QString cTags = manager()->recordTypeText(pApi, *pRecord, true);
            // Made without a parent, so it belongs to no tree and the pointer here has to free it.
            std::unique_ptr<QTreeWidgetItem> pPlain(in_pView->createItem(nullptr, (*it)->text(0)));
            pPlain->setData(0, Qt::UserRole, cPath);
            // This is the reference: the type, tags, size and unit set through the ordinary calls
            // from the manager's record.
            in_pView->setTypeColumns(pPlain.get(), pRecord->typeHandle, cTags, nSize, bBits);
            if (nameAndTypeCells(*it) != nameAndTypeCells(pPlain.get()))
                return cPath;
            // A copy filled with other values, then with the row's again, as the plain row is.
            std::unique_ptr<QTreeWidgetItem> pCopy((*it)->clone());
            for (QTreeWidgetItem* p : {pCopy.get(), pPlain.get()}) {
                // Each of the four arguments is changed, and then all are set back. Anything a row
                // keeps from its first filling would show as a difference between the copy and the
                // plain row.
                in_pView->setTypeColumns(p, pRecord->typeHandle + 1, cTags + "x", nSize + 1, !bBits);
                in_pView->setTypeColumns(p, pRecord->typeHandle, cTags, nSize, bBits);
            }
            if (nameAndTypeCells(pCopy.get()) != nameAndTypeCells(pPlain.get()))
                return QStringLiteral("copy of ") + cPath;
            cTypes.insert(cTags + QString::number(nSize) + (bBits ? "b" : ""));
            ++nChecked;
        }
        return nChecked >= in_nRows && cTypes.size() >= in_nTypes ? QString() : QStringLiteral("%1 rows, %2 types").arg(nChecked).arg(cTypes.size());
    };
    expand(m_pGlobals, "/global/shape");
    QCOMPARE(compare(m_pGlobals, 6, 4), QString());
    QCOMPARE(compare(m_pLocals, 5, 1), QString());
    // Made again from empty, with a type cell of a kept row set by hand before.
    item(m_pGlobals, "/global/counter")->setText(3, "x");
    m_pGlobals->reloadItems(false);
    m_pGlobals->updateData(nullptr, false, true);
    QCOMPARE(compare(m_pGlobals, 6, 4), QString());
    m_pLocals->reloadItems(false);
    m_pLocals->updateData(nullptr, false, true);
    QCOMPARE(compare(m_pLocals, 5, 1), QString());
}

void TestCoreVariables::sameListAgainAsAnotherBefore_data()
{
    QTest::addColumn<bool>("globals");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("Globals, a structure expanded, rows selected")
        << true << "/global/shape" << QStringList({"/global/shape/origin", "/global/counter"});
    // The rows cover a view with a selection and one without, since keeping the selection and the
    // current row is part of what is compared.
    QTest::newRow("Globals, nothing selected") << true << "/global/label" << QStringList();
    QTest::newRow("Variables, a row selected") << false << "" << QStringList({"/frame/formal/m"});
}

// The list of a stop given again, over the rows the last one left, leaves the view (rows, cells, expansion,
// selection, current row, scroll position) and tells the changes as the same list after another one does.
void TestCoreVariables::sameListAgainAsAnotherBefore()
{
    QFETCH(bool, globals);
    QFETCH(QString, expanded);
    QFETCH(QStringList, selected);
    CoreVariables* pView = globals ? m_pGlobals : m_pLocals;
    TreeWidget* pTree = pView->tree();
    if (!expanded.isEmpty())
        QVERIFY(expand(pView, expanded));
    for (const QString& cPath : selected) {
        QTreeWidgetItem* pItem = item(pView, cPath);
        QVERIFY2(pItem, qPrintable(cPath));
        pItem->setSelected(true);
        // Makes the row current without touching the selection. The usual call would select this
        // row alone and drop those selected in earlier rounds.
        pTree->setCurrentItem(pItem, 0, QItemSelectionModel::NoUpdate);
        pTree->scrollToItem(pItem);
    }
    QStringList cPaths;
    manager()->variablePaths("cpu0", true, cPaths);
    QVERIFY(cPaths.size() > 5);
    QStringList cTold;
    QAbstractItemModel* pModel = pTree->model();
    // Writes a signal down as text with the path of its row, taken from column 0, and its
    // position. An invalid index, such as the parent of a top-level row, gives an empty path.
    const auto tell = [&](const QString& in_cWhat, const QModelIndex& in_cIndex) {
        cTold << in_cWhat + ' ' + (in_cIndex.isValid() ? in_cIndex.sibling(in_cIndex.row(), 0).data(Qt::UserRole).toString() : QString())
                     + QStringLiteral(" %1:%2").arg(in_cIndex.row()).arg(in_cIndex.column());
    };
    connect(pModel, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& in_cFirst, const QModelIndex& in_cLast) {
        tell("changed", in_cFirst);
        tell("to", in_cLast);
    });
    connect(pModel, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex& in_cParent, int in_nFirst) {
        tell(QStringLiteral("inserted %1 below").arg(in_nFirst), in_cParent);
    });
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex& in_cParent, int in_nFirst) {
        tell(QStringLiteral("removed %1 below").arg(in_nFirst), in_cParent);
    });
    connect(pModel, &QAbstractItemModel::layoutChanged, this, [&] { cTold << "layout"; });
    connect(pTree, &QTreeWidget::itemExpanded, this, [&](QTreeWidgetItem* in_pItem) { cTold << "expanded " + CoreTree::storedPath(in_pItem); });
    connect(pTree, &QTreeWidget::itemCollapsed, this, [&](QTreeWidgetItem* in_pItem) { cTold << "collapsed " + CoreTree::storedPath(in_pItem); });
    connect(pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [&] { cTold << "selection"; });
    connect(pTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [&] { cTold << "current"; });
    connect(pTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [&](int in_nValue) { cTold << QString::number(in_nValue); });
    // Twice: the second finds every row the first left.
    emit manager()->variablesChanged("cpu0", cPaths, false);
    emit manager()->variablesChanged("cpu0", cPaths, false);
    const QStringList cBefore = viewState(pTree);
    // The signals of the two calls before are dropped, so the record holds just those of the
    // repeated list.
    cTold.clear();
    emit manager()->variablesChanged("cpu0", cPaths, false);
    const QStringList cAgain = viewState(pTree);
    const QStringList cToldAgain = cTold;
    // Another list first: the same list is then looked for row by row.
    QString cOther;
    for (const QString& cPath : qAsConst(cPaths))
        for (const QString& cRoot : pView->roots())
            if (cOther.isEmpty() && cPath.startsWith(cRoot))
                cOther = cPath;
    QVERIFY(!cOther.isEmpty());
    emit manager()->variablesChanged("cpu0", {cOther}, false);
    // A shorter list removes nothing: rows it does not name stay as they are. This also makes both
    // recordings start from the same state.
    QCOMPARE(viewState(pTree), cBefore);
    cTold.clear();
    emit manager()->variablesChanged("cpu0", cPaths, false);
    // The handlers write to variables of this function by reference. The tree lives on until
    // cleanup() and sends signals while it is destroyed, so they have to be cut off before the
    // function returns.
    disconnect(pModel, nullptr, this, nullptr);
    disconnect(pTree, nullptr, this, nullptr);
    disconnect(pTree->selectionModel(), nullptr, this, nullptr);
    disconnect(pTree->verticalScrollBar(), nullptr, this, nullptr);
    QCOMPARE(cAgain, viewState(pTree));
    // The signals have to agree in number, order and position, not only in their final effect, as
    // other parts of the program may listen to them.
    QCOMPARE(cToldAgain, cTold);
    QCOMPARE(cAgain, cBefore);
}

// Makes the main function with an application object, which widgets need, and runs the tests. The
// file included after it holds the meta-object code of the test class, needed here because the
// class is declared in a source file and not in a header.
QTEST_MAIN(TestCoreVariables)
#include "tst_corevariables.moc"
