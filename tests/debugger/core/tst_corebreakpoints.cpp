// The breakpoints view as the view manager makes it, on the breakpoint list and debug engine of a copy of
// the demo kit: its tree and boxes, the delayed toggle, delete, new and edited breakpoints, the menu, rows
// whose breakpoint went elsewhere, and the tip's link.

#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "RecycledBreakpoint.h"
#include "ViewFixture.h"

#include "debugger/core/CoreBreakpoints.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::ViewFixture;

namespace {

// Column indexes of the view's tree. The check box, the tool tip and the row's key (under
// Qt::UserRole) are all read from LocationColumn.
enum Column { LocationColumn, CoreColumn, TypeColumn };

// Passed to the constructor of the source breakpoints made by source(); it ignores its argument,
// so the rows shown here owe nothing to text from this callback.
std::string noText(SourceBreakpoint*)
{
    return std::string();
}

} // namespace

// QtTest calls init() before and cleanup() after each test function and each row of its data
// table, so no test sees another's list or tree. Slots ending in _data fill the table for the test
// of the same name. The helpers below name breakpoints, so tables can refer to them before they
// exist.
class TestCoreBreakpoints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rows_data();
    void rows();
    void emptyListHasTheNewEntriesOnly();
    void rowsFollowTheList();
    void boxClicksWithinTheDelayGiveOneCall();
    void deleteKey_data();
    void deleteKey();
    void deletingTheOnlyRowLeavesNoCurrentRow();
    void newBreakpointsFromTheDialogs();
    void addressPastTheCoreRefused_data();
    void addressPastTheCoreRefused();
    void editReplacesTheEditedBreakpointOnly();
    void editedTracepointStaysOne();
    void editIntoAnEqualBreakpointLeavesTheOther();
    void viewClosedWhileEditing_data();
    void viewClosedWhileEditing();
    void menu_data();
    void menu();
    void rowOfARemovedBreakpointDoesNothing();
    void rowLeavesABreakpointMadeInItsPlace();
    void tipLinkOnlyWhenConnected();
    void tipWhilePending_data();
    void tipWhilePending();
    void duplicateKeepsRowsAndKeys();
    void burstOfEditsGivesTheFreshTree();
    void refreshWithNothingChangedLeavesTheRows();
    void newRowsJoinTheTreeFilled();
    void changeOfWhatARowShows_data();
    void changeOfWhatARowShows();

private:
    // Borrowed from the fixture, so the pointer is good between init() and cleanup().
    BreakpointManager* list() const { return m_pFixture->breakpoints.get(); }
    TreeWidget* tree() const { return m_pView->tree(); }
    // Lists a copy of the breakpoint; the listed one is named for the test's tables.
    Breakpoint* add(const QString& in_cName, Breakpoint&& in_cBreakpoint);
    // A resolved child of a listed source breakpoint.
    Breakpoint* addChild(const QString& in_cName, const QString& in_cParent, Breakpoint&& in_cBreakpoint);
    void fillList();
    // Rebuilds the rows from the list. Tests change the list first and call this when the rows
    // should follow; without the call the tree keeps showing the earlier list, which several tests
    // rely on.
    void refresh() { m_pView->updateData(nullptr, false, true); }
    QTreeWidgetItem* rowOf(const Breakpoint* in_pBreakpoint) const;
    QTreeWidgetItem* row(const QString& in_cName) const { return rowOf(m_cNamed.value(in_cName)); }
    void select(const QStringList& in_cNames);
    QStringList menuTexts() const;
    bool isListed(const Breakpoint* in_pBreakpoint) const;
    void connectDual();
    // Every row, depth first in the tree's order, with what it shows and its key.
    QStringList rowDescriptions() const;

    // Owns the breakpoint list, the view manager and with them the view under test; resetting it
    // ends the life of what the other two members point to.
    std::unique_ptr<ViewFixture> m_pFixture;
    // Not owned. viewClosedWhileEditing() sets it to null when it deletes the view in the middle
    // of a test.
    CoreBreakpoints* m_pView = nullptr;
    // Names to breakpoints, not owned. An entry outlives its breakpoint's removal from the list,
    // so after a removal its pointer may be compared or used to look up a row, but not
    // dereferenced.
    QMap<QString, Breakpoint*> m_cNamed;
};

// Starts from a new fixture, an empty list and the breakpoints view. A QVERIFY that fails here
// makes QtTest skip the test function that would have run next.
void TestCoreBreakpoints::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pView = m_pFixture->view<CoreBreakpoints>(QStringLiteral("Docks.Break"));
    QVERIFY(m_pView);
    // The names still point into the previous test's list, which went with its fixture.
    m_cNamed.clear();
}

// Drops the borrowed view pointer before the fixture that keeps the view alive goes.
void TestCoreBreakpoints::cleanup()
{
    m_pView = nullptr;
    m_pFixture.reset();
}

Breakpoint* TestCoreBreakpoints::add(const QString& in_cName, Breakpoint&& in_cBreakpoint)
{
    // The list hands back its own breakpoint, and the state is then set on that one, so a test
    // gets the state it asked for whatever state a newly listed breakpoint starts with.
    Breakpoint* pListed = list()->addBreakpoint(&in_cBreakpoint, false);
    if (pListed)
        pListed->setState(in_cBreakpoint.state());
    // A null result is stored too, and a name used before is overwritten; code that looks names up
    // afterwards has to allow for null where that can happen.
    m_cNamed.insert(in_cName, pListed);
    return pListed;
}

Breakpoint* TestCoreBreakpoints::addChild(const QString& in_cName, const QString& in_cParent,
                                          Breakpoint&& in_cBreakpoint)
{
    // The parent has to be in the name table already and be a source breakpoint, as the cast
    // result is used unchecked. That fixes the order of calls: add() for the parent, then
    // addChild().
    auto* pParent = qobject_cast<SourceBreakpoint*>(m_cNamed.value(in_cParent));
    Breakpoint* pChild = pParent->addBreakpoint(&in_cBreakpoint, false);
    pChild->setState(in_cBreakpoint.state());
    m_cNamed.insert(in_cName, pChild);
    return pChild;
}

template <class T>
T made(T&& in_cBreakpoint, int in_nState)
{
    in_cBreakpoint.setState(in_nState);
    return std::move(in_cBreakpoint);
}

// The file is the same for every breakpoint made here, so the line alone tells two of them apart
// and decides their order in the tree.
SourceBreakpoint source(int in_nLine, int in_nState)
{
    SourceBreakpoint cBreakpoint(nullptr, noText);
    cBreakpoint.setLocation("/src/main.c", in_nLine);
    cBreakpoint.setState(in_nState);
    return cBreakpoint;
}

AddressBreakpoint address(const std::string& in_cCore, uint64_t in_nAddress, int in_nState)
{
    AddressBreakpoint cBreakpoint(in_cCore, nullptr);
    cBreakpoint.setAddress(in_nAddress);
    // The address, tracepoint and data helpers share one padding. Text order agrees with address
    // order only at a fixed width: unpadded, 0x80 would sort after 0x100.
    cBreakpoint.setAddressPadding(8);
    cBreakpoint.setState(in_nState);
    return cBreakpoint;
}

// Makes an enabled tracepoint on cpu0. Although it is enabled, its row carries no box, which
// rows_data() expects as -1.
AddressTracepoint tracepoint(bool in_bStart, uint64_t in_nAddress)
{
    // The first argument chooses the kind: 1 gives the one whose resource type is TraceStart, as
    // editedTracepointStaysOne() checks.
    AddressTracepoint cTracepoint(in_bStart ? 1 : 0, "cpu0", nullptr);
    cTracepoint.setAddress(in_nAddress);
    cTracepoint.setAddressPadding(8);
    cTracepoint.setState(Breakpoint::State::Enabled);
    return cTracepoint;
}

// Both ends belong to the range, so 0x300 to 0x3ff covers 256 bytes. Read and write access are
// both on.
DataBreakpoint data(uint64_t in_nStart, uint64_t in_nLast, int in_nState)
{
    DataBreakpoint cBreakpoint("cpu0", nullptr);
    cBreakpoint.setRange(in_nStart, in_nLast);
    cBreakpoint.setAccess(true, true);
    cBreakpoint.setAddressPadding(8);
    cBreakpoint.setState(in_nState);
    return cBreakpoint;
}

// Source breakpoints sort first ("!main.c[..]"), by line; then addresses and data by address.
void TestCoreBreakpoints::fillList()
{
    using State = Breakpoint::State;
    // Eight top-level breakpoints and three children, eleven rows in all. Tests count on these
    // numbers, on the order and on the mix of states, so a change here has to be carried into
    // their expected values.
    add(QStringLiteral("pending"), source(10, State::Pending));
    add(QStringLiteral("enabled"), source(20, State::Enabled));
    addChild(QStringLiteral("enabled/0"), QStringLiteral("enabled"), address("cpu0", 0x40, State::Enabled));
    addChild(QStringLiteral("enabled/1"), QStringLiteral("enabled"), address("cpu1", 0x40, State::Disabled));
    add(QStringLiteral("partial"), source(30, State::Partial));
    addChild(QStringLiteral("partial/0"), QStringLiteral("partial"), address("cpu0", 0x80, State::Enabled));
    add(QStringLiteral("disabled"), address("cpu1", 0x100, State::Disabled));
    add(QStringLiteral("tracein"), tracepoint(true, 0x200));
    add(QStringLiteral("traceout"), tracepoint(false, 0x210));
    add(QStringLiteral("error"), data(0x300, 0x3ff, State::Error));
    add(QStringLiteral("insufficient"), address("cpu0", 0x400, State::Insufficient));
    // Leaves tree and list in step, so signals a test spies on from here come from its own
    // changes.
    refresh();
}

// Finds a row by its key, the breakpoint's address as a number, and gives null when no row has it.
// The breakpoint is not dereferenced, so the pointer of a removed one still finds the row left
// behind. The key alone does not prove that the row shows this breakpoint, as
// rowLeavesABreakpointMadeInItsPlace() demonstrates.
QTreeWidgetItem* TestCoreBreakpoints::rowOf(const Breakpoint* in_pBreakpoint) const
{
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        if ((*it)->data(LocationColumn, Qt::UserRole).toULongLong() == quint64(quintptr(in_pBreakpoint)))
            return *it;
    return nullptr;
}

// Makes the first name's row current and selects the rows of all names. The list must not be empty
// and each name must have a row, as the results are used unchecked.
void TestCoreBreakpoints::select(const QStringList& in_cNames)
{
    // As a click does: the current row first, then the selection.
    tree()->setCurrentItem(row(in_cNames.constFirst()), LocationColumn, QItemSelectionModel::NoUpdate);
    // NoUpdate above moved the current row without touching the selection, so what was selected
    // before has to be cleared by hand.
    tree()->clearSelection();
    for (const QString& cName : in_cNames)
        row(cName)->setSelected(true);
}

// Reads the actions attached to the tree instead of opening a menu. Separators become "-", so a
// comparison also covers the order and grouping of the entries.
QStringList TestCoreBreakpoints::menuTexts() const
{
    QStringList cTexts;
    for (QAction* pAction : tree()->actions())
        cTexts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return cTexts;
}

// Looks at top-level breakpoints, not at the children of a source breakpoint. It compares
// addresses without dereferencing the argument, so it can be asked about a breakpoint that was
// deleted.
bool TestCoreBreakpoints::isListed(const Breakpoint* in_pBreakpoint) const
{
    for (int i = 0; i < list()->size(); ++i)
        if (list()->at(i) == in_pBreakpoint)
            return true;
    return false;
}

// Connects the views to a device with two cores, both loaded with the same program, and with cpu0
// as the chosen core; the rows are then rebuilt for the connected state.
void TestCoreBreakpoints::connectDual()
{
    const std::string cDemo = (m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    // A failure here returns from this helper alone: the calling test is marked as failed but runs
    // on, unconnected.
    QVERIFY(m_pFixture->connectViews("device://sim/dual", {ELF{"cpu0", cDemo}, ELF{"cpu1", cDemo}},
                                     QStringLiteral("cpu0")));
    refresh();
}

void TestCoreBreakpoints::rows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("check"); // -1: no box
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("type");

    // A pending breakpoint shows a full check although it has no children yet; further down, the
    // ones in error or short of resources show an empty box.
    QTest::newRow("pending source") << "pending" << int(Qt::Checked) << 0 << "" << "Source";
    QTest::newRow("enabled source") << "enabled" << int(Qt::Checked) << 2 << "" << "Source";
    QTest::newRow("enabled child") << "enabled/0" << int(Qt::Checked) << 0 << "cpu0" << "Address";
    QTest::newRow("disabled child") << "enabled/1" << int(Qt::Unchecked) << 0 << "cpu1" << "Address";
    // A partial source breakpoint gets the middle state of the box even though its one child is
    // enabled: the box follows the breakpoint's own state, not a count of its children.
    QTest::newRow("partial source") << "partial" << int(Qt::PartiallyChecked) << 1 << "" << "Source";
    QTest::newRow("disabled address") << "disabled" << int(Qt::Unchecked) << 0 << "cpu1" << "Address";
    QTest::newRow("tracepoint in") << "tracein" << -1 << 0 << "cpu0" << "Address Tracepoint";
    QTest::newRow("tracepoint out") << "traceout" << -1 << 0 << "cpu0" << "Address Tracepoint";
    QTest::newRow("data in error") << "error" << int(Qt::Unchecked) << 0 << "cpu0" << "Data";
    QTest::newRow("insufficient") << "insufficient" << int(Qt::Unchecked) << 0 << "cpu0" << "Address";
}

void TestCoreBreakpoints::rows()
{
    QFETCH(QString, name);
    QFETCH(int, check);
    QFETCH(int, children);
    QFETCH(QString, core);
    QFETCH(QString, type);
    // Runs again for each table row, so the total of eight below holds for every one of them.
    fillList();
    QTreeWidgetItem* pRow = row(name);
    QVERIFY(pRow);
    const QVariant cCheck = pRow->data(LocationColumn, Qt::CheckStateRole);
    // A row without a box has no value at all for the check role, which is different from
    // Qt::Unchecked (0); -1 keeps the two apart.
    QCOMPARE(cCheck.isValid() ? cCheck.toInt() : -1, check);
    // Tracepoint rows have this flag as well. What takes their box away is the empty check role,
    // not the flag.
    QVERIFY(pRow->flags() & Qt::ItemIsUserCheckable);
    QCOMPARE(pRow->childCount(), children);
    QCOMPARE(pRow->text(CoreColumn), core);
    QCOMPARE(pRow->text(TypeColumn), type);
    QCOMPARE(pRow->text(LocationColumn), m_cNamed.value(name)->toString());
    QCOMPARE(pRow->toolTip(LocationColumn), m_cNamed.value(name)->stateText());
    // Children are not counted: the full tree has 11 rows, 3 of them below a source breakpoint.
    QCOMPARE(tree()->topLevelItemCount(), 8);
    QStringList cTexts;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        cTexts << tree()->topLevelItem(i)->text(LocationColumn);
    // QString's own order compares code units, so the tree is held to a plain text sort of the
    // first column, free of locale rules.
    QStringList cSorted = cTexts;
    cSorted.sort();
    QCOMPARE(cTexts, cSorted);
}

void TestCoreBreakpoints::emptyListHasTheNewEntriesOnly()
{
    refresh();
    QCOMPARE(tree()->topLevelItemCount(), 0);
    QCOMPARE(menuTexts(), QStringList({"New &Address Breakpoint...", "&New Data Breakpoint..."}));
    // isVisibleTo() asks whether the label would show if the view did, which gives a useful answer
    // even when the view itself is not on screen.
    QVERIFY(!m_pView->tipLabel()->isVisibleTo(m_pView));
    QVERIFY(!m_pView->tipLabel()->isEnabled());
}

// A rebuild keeps rows of listed breakpoints (and their expansion), drops rows of removed ones and shows a
// source breakpoint's children once it resolves.
void TestCoreBreakpoints::rowsFollowTheList()
{
    fillList();
    // The item is kept to compare its address after the rebuild: a new item with the same text
    // would fail the check below.
    QTreeWidgetItem* pEnabled = row(QStringLiteral("enabled"));
    pEnabled->setExpanded(true);
    Breakpoint* pPending = m_cNamed.value(QStringLiteral("pending"));
    QVERIFY(list()->removeBreakpoint(m_cNamed.value(QStringLiteral("disabled"))));
    auto* pSource = qobject_cast<SourceBreakpoint*>(pPending);
    AddressBreakpoint cResolved = address("cpu0", 0x20, Breakpoint::State::Enabled);
    // The child is added before the parent leaves the pending state, so the next rebuild meets a
    // source breakpoint that is already fully resolved.
    pSource->addBreakpoint(&cResolved, false)->setState(Breakpoint::State::Enabled);
    pSource->setState(Breakpoint::State::Enabled);
    // Created after the list was changed, so the spies count what the rebuild causes and nothing
    // before it.
    QSignalSpy cSet(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::setBreakpoint);
    QSignalSpy cUnset(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::unsetBreakpoint);
    refresh();
    // Eight top-level rows less the removed one; the child added to the pending breakpoint does
    // not count here.
    QCOMPARE(tree()->topLevelItemCount(), 7);
    QCOMPARE(row(QStringLiteral("enabled")), pEnabled);
    QVERIFY(pEnabled->isExpanded());
    QCOMPARE(rowOf(pPending)->childCount(), 1);
    QCOMPARE(rowOf(pPending)->checkState(LocationColumn), Qt::Checked);
    // A rebuild fills boxes too. If the view took that for a click, the toggle would come only
    // after its delay, so the spies are read after waiting that out.
    QTest::qWait(250);
    QCOMPARE(cSet.count() + cUnset.count(), 0);
}

// Only the last box's final state counts, for the row current when the delay runs out.
void TestCoreBreakpoints::boxClicksWithinTheDelayGiveOneCall()
{
    fillList();
    QSignalSpy cSet(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::setBreakpoint);
    QSignalSpy cUnset(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::unsetBreakpoint);
    QTreeWidgetItem* pInsufficient = row(QStringLiteral("insufficient"));
    QTreeWidgetItem* pChild = row(QStringLiteral("enabled/0"));
    QElapsedTimer cTimer;
    cTimer.start();
    // This box is changed first and then overtaken by the child's, so no setBreakpoint may come of
    // it.
    pInsufficient->setCheckState(LocationColumn, Qt::Checked);
    pChild->setCheckState(LocationColumn, Qt::Unchecked);
    pChild->setCheckState(LocationColumn, Qt::Checked);
    // The child's box went off, on and off again. It ends unchecked while the breakpoint is
    // enabled, which makes one unset the right outcome.
    pChild->setCheckState(LocationColumn, Qt::Unchecked);
    // On a slow machine the delay could run out between two changes and give more than one call.
    // This check reports that as what it is, instead of as a wrong count further down.
    QVERIFY2(cTimer.elapsed() < TestSupport::scaledTime(100), "the clicks took longer than the delay");
    // Nothing may be sent straight from the box change; the calls belong to the end of the delay.
    QCOMPARE(cSet.count() + cUnset.count(), 0);
    QTRY_COMPARE(cUnset.count(), 1);
    // QTRY_COMPARE returns as soon as the first call arrives, so a second, late one would be
    // missed without this wait.
    QTest::qWait(200);
    QCOMPARE(cSet.count(), 0);
    QCOMPARE(cUnset.count(), 1);
    // The signal's argument is a pointer held in a QVariant; constData() points at that pointer,
    // hence the cast to a pointer to a pointer.
    QCOMPARE(*static_cast<Breakpoint* const*>(cUnset.at(0).at(0).constData()), m_cNamed.value(QStringLiteral("enabled/0")));
    // The view leaves the box as the user set it until the next rebuild shows the list's state.
    QCOMPARE(pChild->checkState(LocationColumn), Qt::Unchecked);
}

void TestCoreBreakpoints::deleteKey_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QString>("current");

    // The columns name the selected rows, the breakpoints that must leave the list, those that
    // stay but are unset, and the row that must be current afterwards.
    QTest::newRow("first row, the next becomes current") << QStringList{"pending"} << QStringList{"pending"}
                                                          << QStringList() << "enabled";
    QTest::newRow("a later row, the one above becomes current")
        << QStringList{"partial"} << QStringList{"partial"} << QStringList() << "enabled";
    // A resolved child belongs to its parent and cannot be removed by itself, so Delete turns it
    // off instead; one that is off already needs no call.
    QTest::newRow("a checked child is disabled and stays") << QStringList{"enabled/0"} << QStringList()
                                                             << QStringList{"enabled/0"} << "enabled/0";
    QTest::newRow("an unchecked child is left alone") << QStringList{"enabled/1"} << QStringList() << QStringList()
                                                        << "enabled/1";
    // The child goes with its parent. Its name is not among the removed ones, so an unset sent for
    // it as well would turn up in the comparison and fail the test.
    QTest::newRow("parent and child selected") << QStringList{"enabled", "enabled/0"} << QStringList{"enabled"}
                                               << QStringList() << "pending";
    QTest::newRow("tracepoint") << QStringList{"traceout"} << QStringList{"traceout"} << QStringList() << "tracein";
}

void TestCoreBreakpoints::deleteKey()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, unset);
    QFETCH(QString, current);
    fillList();
    // Taken as text before the key press, because the deletion may destroy or rebuild row items.
    const QString cCurrentText = row(current) ? row(current)->text(LocationColumn) : QString();
    QSignalSpy cUnsetSpy(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::unsetBreakpoint);
    select(selected);
    const int nRows = tree()->topLevelItemCount();
    QTest::keyClick(tree(), Qt::Key_Delete);
    for (const QString& cName : removed)
        QVERIFY2(!isListed(m_cNamed.value(cName)), qPrintable(cName));
    // Eight is the number of top-level breakpoints fillList() adds. An unset child leaves the size
    // as it is.
    QCOMPARE(list()->size(), 8 - removed.size());
    QCOMPARE(tree()->topLevelItemCount(), nRows - removed.size());
    // Unsets of breakpoints that stay listed; a removed one is gone and only compared.
    QStringList cUnset;
    for (const QList<QVariant>& cCall : qAsConst(cUnsetSpy)) {
        // Looks the name up by pointer value. A pointer that belongs to no known name yields an
        // empty name, which also lands in the result and makes the comparison fail.
        const QString cName = m_cNamed.key(*static_cast<Breakpoint* const*>(cCall.at(0).constData()));
        if (!removed.contains(cName))
            cUnset << cName;
    }
    QCOMPARE(cUnset, unset);
    QVERIFY(tree()->currentItem());
    QCOMPARE(tree()->currentItem()->text(LocationColumn), cCurrentText);
}

// With no row left to move to, the current row has to become none, and the menu falls back to the
// two entries for new breakpoints.
void TestCoreBreakpoints::deletingTheOnlyRowLeavesNoCurrentRow()
{
    add(QStringLiteral("only"), address("cpu0", 0x100, Breakpoint::State::Enabled));
    refresh();
    select({QStringLiteral("only")});
    QTest::keyClick(tree(), Qt::Key_Delete);
    QCOMPARE(list()->size(), 0);
    QCOMPARE(tree()->topLevelItemCount(), 0);
    QVERIFY(!tree()->currentItem());
    QCOMPARE(menuTexts().size(), 2);
}

void TestCoreBreakpoints::newBreakpointsFromTheDialogs()
{
    // The dialogs offer the kit's cores, known once connected.
    connectDual();
    // The answers are queued before the actions run and are used in order, one per dialog: an
    // address breakpoint, a data breakpoint, then a cancel. The actions below have to come in the
    // same order.
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_address"))->setText(QStringLiteral("0x1234"));
        in_pDialog->findChild<QComboBox*>(QStringLiteral("comboBox_coreList"))->setCurrentText(QStringLiteral("cpu1"));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    cDialogs.run([](QWidget* in_pDialog) {
        QVERIFY(in_pDialog->findChild<QCheckBox*>(QStringLiteral("checkBox_read"))->isChecked());
        QVERIFY(in_pDialog->findChild<QCheckBox*>(QStringLiteral("checkBox_write"))->isChecked());
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_start"))->setText(QStringLiteral("0x80"));
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_end"))->setText(QStringLiteral("0x2ff"));
        // Read stays ticked and write is cleared, so the two flags differ and the checks below
        // would notice if they were swapped or ignored.
        in_pDialog->findChild<QCheckBox*>(QStringLiteral("checkBox_write"))->setChecked(false);
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    cDialogs.reject();
    m_pView->onNewAddressAction();
    m_pView->onNewDataAction();
    m_pView->onNewAddressAction();
    QVERIFY(cDialogs.wait());
    // Three dialogs were opened, but the cancelled one lists nothing.
    QCOMPARE(list()->size(), 2);
    auto* pAddress = qobject_cast<AddressBreakpoint*>(list()->at(0));
    QVERIFY(pAddress);
    QCOMPARE(pAddress->coreName(), std::string("cpu1"));
    QCOMPARE(pAddress->address(), quint64(0x1234));
    // A breakpoint from the dialog starts out pending, although the device is connected.
    QCOMPARE(pAddress->state(), int(Breakpoint::State::Pending));
    auto* pData = qobject_cast<DataBreakpoint*>(list()->at(1));
    QVERIFY(pData);
    QCOMPARE(pData->startAddress(), quint64(0x80));
    QCOMPARE(pData->lastAddress(), quint64(0x2ff));
    QVERIFY(pData->isRead());
    QVERIFY(!pData->isWrite());
    refresh();
    QCOMPARE(tree()->topLevelItemCount(), 2);
}

void TestCoreBreakpoints::addressPastTheCoreRefused_data()
{
    QTest::addColumn<bool>("data");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");
    // 0x1ffffffff needs 33 bits, so it lies past what a 32-bit core can address. The test types it
    // in capitals while the reason shows it in lower case: the message is made from the value, not
    // from the typed text.
    QTest::newRow("address") << false << "lineEdit_address"
                             << "Address 0x1ffffffff lies past the 32-bit addresses of core cpu0: the highest is "
                                "0xffffffff.";
    QTest::newRow("data start") << true << "lineEdit_start"
                                << "Start 0x1ffffffff lies past the 32-bit addresses of core cpu0: the highest is "
                                   "0xffffffff.";
    QTest::newRow("data last") << true << "lineEdit_end"
                               << "Last 0x1ffffffff lies past the 32-bit addresses of core cpu0: the highest is "
                                  "0xffffffff.";
}

// An address the chosen core cannot hold keeps OK off and says why, as a typo does; nothing is listed.
void TestCoreBreakpoints::addressPastTheCoreRefused()
{
    QFETCH(bool, data);
    QFETCH(QString, field);
    QFETCH(QString, reason);
    connectDual();
    TestSupport::DialogAnswerer cDialogs;
    // Captures the test's locals by reference, which works because the dialog is answered before
    // wait() returns and so before they go out of scope.
    cDialogs.run([&](QWidget* in_pDialog) {
        QPushButton* pOk = in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        // Gives every field a value the core can hold, so that OK starts enabled and what happens
        // next is due to the one field under test. In the data dialog start and last are then
        // equal, a range of one byte.
        for (auto* pEdit : in_pDialog->findChildren<QLineEdit*>())
            pEdit->setText(QStringLiteral("0xfffffff0"));
        QVERIFY(pOk->isEnabled());
        auto* pField = in_pDialog->findChild<QLineEdit*>(field);
        pField->clear();
        // Key presses take the path of real typing, including the field's input checks, which
        // setText() would pass by.
        QTest::keyClicks(pField, QStringLiteral("0x1FFFFFFFF"));
        QVERIFY(!pOk->isEnabled());
        QCOMPARE(in_pDialog->findChild<QLabel*>("label_reason")->text(), reason);
        pField->clear();
        // The highest address itself has to be accepted. The start field gets 0xFFFFFFF0 instead,
        // because the last address is still 0xfffffff0 and a start of 0xFFFFFFFF would lie behind
        // it.
        QTest::keyClicks(pField, field == "lineEdit_start" ? QStringLiteral("0xFFFFFFF0") : QStringLiteral("0xFFFFFFFF"));
        QVERIFY(pOk->isEnabled());
        QCOMPARE(in_pDialog->findChild<QLabel*>("label_reason")->text(), QString());
        pField->clear();
        QTest::keyClicks(pField, QStringLiteral("0x1FFFFFFFF"));
        // Return is the way round a disabled OK button: the dialog has to stay open on it as well.
        QTest::keyClick(pField, Qt::Key_Return);
        QVERIFY(in_pDialog->isVisible());
        // Ends the dialog's event loop, so that the action that opened it can return.
        static_cast<QDialog*>(in_pDialog)->reject();
    });
    if (data)
        m_pView->onNewDataAction();
    else
        m_pView->onNewAddressAction();
    QVERIFY(cDialogs.wait());
    QCOMPARE(list()->size(), 0);
}

// Only the edited breakpoint goes, whatever else is selected; a data range can be widened.
void TestCoreBreakpoints::editReplacesTheEditedBreakpointOnly()
{
    // The dialogs offer the kit's cores, known once connected.
    connectDual();
    // Named, as the replacement may take the freed address of the edited one.
    add(QStringLiteral("data"), data(0x100, 0x1ff, Breakpoint::State::Enabled))->setObjectName(QStringLiteral("data"));
    add(QStringLiteral("other"), address("cpu0", 0x500, Breakpoint::State::Enabled));
    refresh();
    // The first name is the current row and the other is merely selected too, which is the case
    // where an edit could hit the wrong breakpoint.
    select({QStringLiteral("data"), QStringLiteral("other")});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([](QWidget* in_pDialog) {
        auto* pStart = in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_start"));
        auto* pEnd = in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_end"));
        // The dialog opens with the edited range. Base 16 accepts the text with or without a 0x
        // prefix.
        QCOMPARE(pStart->text().toULongLong(nullptr, 16), quint64(0x100));
        QCOMPARE(pEnd->text().toULongLong(nullptr, 16), quint64(0x1ff));
        pStart->setText(QStringLiteral("0x80"));
        pEnd->setText(QStringLiteral("0x2ff"));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    m_pView->onEditAction();
    QVERIFY(cDialogs.wait());
    QVERIFY(isListed(m_cNamed.value(QStringLiteral("other"))));
    QCOMPARE(list()->size(), 2);
    // The name was set on the edited object alone. Finding it nowhere shows that the object was
    // replaced, even if the new one happens to lie at the same address.
    QVERIFY(list()->at(0)->objectName().isEmpty() && list()->at(1)->objectName().isEmpty());
    // The replacement joins at the end of the list, so it comes after the untouched one.
    auto* pData = qobject_cast<DataBreakpoint*>(list()->at(1));
    QVERIFY(pData);
    QCOMPARE(pData->startAddress(), quint64(0x80));
    QCOMPARE(pData->lastAddress(), quint64(0x2ff));
    // The edited breakpoint was enabled; its replacement does not take that over and is pending
    // until it is set.
    QCOMPARE(pData->state(), int(Breakpoint::State::Pending));
}

void TestCoreBreakpoints::editedTracepointStaysOne()
{
    // The dialogs offer the kit's cores, known once connected.
    connectDual();
    add(QStringLiteral("tracein"), tracepoint(true, 0x200));
    refresh();
    select({QStringLiteral("tracein")});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_address"))->setText(QStringLiteral("0x240"));
        in_pDialog->findChild<QComboBox*>(QStringLiteral("comboBox_coreList"))->setCurrentText(QStringLiteral("cpu1"));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    m_pView->onEditAction();
    QVERIFY(cDialogs.wait());
    QCOMPARE(list()->size(), 1);
    auto* pTrace = qobject_cast<AddressTracepoint*>(list()->at(0));
    QVERIFY(pTrace);
    // The dialog asks for address and core, not for the kind, so the kind has to be carried over
    // from the edited tracepoint.
    QCOMPARE(pTrace->resourceType(), int(Breakpoint::ResourceType::TraceStart));
    QCOMPARE(pTrace->address(), quint64(0x240));
    QCOMPARE(pTrace->coreName(), std::string("cpu1"));
}

void TestCoreBreakpoints::editIntoAnEqualBreakpointLeavesTheOther()
{
    // The dialogs offer the kit's cores, known once connected.
    connectDual();
    add(QStringLiteral("a"), address("cpu0", 0x100, Breakpoint::State::Enabled));
    add(QStringLiteral("b"), address("cpu0", 0x200, Breakpoint::State::Enabled));
    refresh();
    select({QStringLiteral("a")});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([](QWidget* in_pDialog) {
        // Same core and now the same address as the second breakpoint, so the edit produces one
        // that is listed already.
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit_address"))->setText(QStringLiteral("0x200"));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    m_pView->onEditAction();
    QVERIFY(cDialogs.wait());
    QCOMPARE(list()->size(), 1);
    // Compares pointers: the second breakpoint itself must survive, not an equal one made in its
    // place.
    QCOMPARE(list()->at(0), m_cNamed.value(QStringLiteral("b")));
}

void TestCoreBreakpoints::viewClosedWhileEditing_data()
{
    QTest::addColumn<bool>("dataBreakpoint");
    QTest::newRow("address breakpoint") << false;
    QTest::newRow("data breakpoint") << true;
}

// The dialog's loop may close the view (a kit reload does): the dialog goes with it, once, and the
// breakpoint stays as it was.
void TestCoreBreakpoints::viewClosedWhileEditing()
{
    QFETCH(bool, dataBreakpoint);
    connectDual();
    if (dataBreakpoint)
        add(QStringLiteral("edited"), data(0x100, 0x1ff, Breakpoint::State::Enabled));
    else
        add(QStringLiteral("edited"), address("cpu0", 0x100, Breakpoint::State::Enabled));
    refresh();
    select({QStringLiteral("edited")});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([this](QWidget*) {
        // The view's parent is the dock that holds it. Manager, test and dock let go of the view
        // in that order, so nobody is left with a pointer to it when the dock deletes its child.
        QWidget* pDock = m_pView->parentWidget();
        m_pFixture->manager->removeView(m_pView);
        m_pView = nullptr;
        delete pDock;
    });
    // The member is set to null while the call below is still running, hence the local copy. It
    // dangles once the call returns and must not be used after that.
    CoreBreakpoints* pView = m_pView;
    pView->onEditAction();
    QVERIFY(cDialogs.wait());
    QVERIFY(!m_pView);
    QCOMPARE(list()->size(), 1);
    QCOMPARE(list()->at(0), m_cNamed.value(QStringLiteral("edited")));
}

void TestCoreBreakpoints::menu_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");

    // These two entries lead the menu for every kind of row, so the table adds just what differs.
    const QStringList cNew{"New &Address Breakpoint...", "&New Data Breakpoint..."};
    QTest::newRow("address, connected")
        << true << "disabled"
        << cNew + QStringList{"&Edit Address Breakpoint...", "&Delete Breakpoint", "-", "&Show Disassembly", "Show program"};
    // Unconnected, the entries behind the separator are gone but the separator itself stays.
    QTest::newRow("address") << false << "disabled"
                             << cNew + QStringList{"&Edit Address Breakpoint...", "&Delete Breakpoint", "-"};
    // A resolved child has no edit entry, as its address comes from the source breakpoint above
    // it.
    QTest::newRow("resolved child, connected")
        << true << "enabled/0" << cNew + QStringList{"&Delete Breakpoint", "-", "&Show Disassembly", "Show program"};
    QTest::newRow("tracepoint, connected")
        << true << "tracein"
        << cNew + QStringList{"&Edit Address Breakpoint...", "&Remove Tracepoint", "-", "&Show Disassembly", "Show program"};
    QTest::newRow("data, connected") << true << "error"
                                     << cNew + QStringList{"&Edit Data Breakpoint...", "&Delete Breakpoint", "-", "Show data"};
    // A source breakpoint cannot be edited through the menu either, but its source can be shown
    // without a connection.
    QTest::newRow("source") << false << "partial" << cNew + QStringList{"&Delete Breakpoint", "-", "&Show Source"};
}

void TestCoreBreakpoints::menu()
{
    QFETCH(bool, connected);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    if (connected)
        connectDual();
    fillList();
    select({name});
    QCOMPARE(menuTexts(), entries);
}

// The list changed behind the view (an editor's toggle, a reset): the row stays until the next rebuild and
// every action on it does nothing.
void TestCoreBreakpoints::rowOfARemovedBreakpointDoesNothing()
{
    connectDual();
    fillList();
    // Both items are fetched while their breakpoints still exist; afterwards they are the rows
    // under test.
    QTreeWidgetItem* pRow = row(QStringLiteral("disabled"));
    QTreeWidgetItem* pChild = row(QStringLiteral("enabled/0"));
    QVERIFY(list()->removeBreakpoint(m_cNamed.value(QStringLiteral("disabled"))));
    // Takes the children away from the source breakpoint, which itself stays listed; the last
    // check of this test sees its row without children.
    qobject_cast<SourceBreakpoint*>(m_cNamed.value(QStringLiteral("enabled")))->unsetAll();
    QSignalSpy cSet(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::setBreakpoint);
    QSignalSpy cUnset(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::unsetBreakpoint);
    // Connecting and filling have written to the log, and the check after the loop is about the
    // actions alone.
    m_pFixture->log.clear();
    const int nListed = list()->size();
    // No answers are queued, as the edit action below must not open a dialog.
    TestSupport::DialogAnswerer cNoDialogs;
    for (QTreeWidgetItem* pItem : {pRow, pChild}) {
        tree()->setCurrentItem(pItem);
        QCOMPARE(menuTexts().size(), 2);
        // Flips whatever the box shows, because setting the state it already has would signal no
        // change and test nothing.
        pItem->setCheckState(LocationColumn,
                             pItem->checkState(LocationColumn) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_pView->onEditAction();
        m_pView->onGotoAddressAction();
        m_pView->onDoubleClicked(pItem, LocationColumn);
        QTest::keyClick(tree(), Qt::Key_Delete);
        // Lets the toggle delay run out, so that a call made by the box change would be counted
        // before the next row is tried.
        QTest::qWait(200);
        QCOMPARE(tree()->currentItem(), pItem);
    }
    QCOMPARE(cSet.count() + cUnset.count(), 0);
    QCOMPARE(list()->size(), nListed);
    QCOMPARE(m_pFixture->logOf({QStringLiteral("coreSelect"), QStringLiteral("showDisassembler")}), QStringList());
    refresh();
    QVERIFY(!row(QStringLiteral("disabled")));
    QCOMPARE(row(QStringLiteral("enabled"))->childCount(), 0);
}

// A row acts on the breakpoint it shows alone: a new breakpoint that the allocator puts where a removed one
// lay has that one's row's key, and the row leaves it alone until a rebuild shows it.
void TestCoreBreakpoints::rowLeavesABreakpointMadeInItsPlace()
{
    using Recycled = TestSupport::RecycledBreakpoint<AddressBreakpoint>;
    // The recycled breakpoint type places a new object where the last one was freed, which turns a
    // chance of the allocator into a certainty.
    fillList();
    add(QStringLiteral("recycled"), Recycled(address("cpu1", 0x180, Breakpoint::State::Disabled)));
    refresh();
    QTreeWidgetItem* pRow = row(QStringLiteral("recycled"));
    QVERIFY(pRow);
    const QString cText = pRow->text(LocationColumn);
    Breakpoint* pGone = m_cNamed.value(QStringLiteral("recycled"));
    QVERIFY(list()->removeBreakpoint(pGone));
    Breakpoint* pNew = add(QStringLiteral("new"), Recycled(address("cpu1", 0x2000, Breakpoint::State::Disabled)));
    // The whole test rests on this: both breakpoints had the same address, so the old row's key
    // now matches the new breakpoint.
    QCOMPARE(pNew, pGone);
    QCOMPARE(pRow->text(LocationColumn), cText);
    QSignalSpy cSet(m_pFixture->breakpoints.get(), &Morvanth::Vrn::Debugger::BreakpointHandler::setBreakpoint);
    // The old name still holds that shared address, so the lookup finds the row that was left
    // behind.
    select({QStringLiteral("recycled")});
    QCOMPARE(menuTexts().size(), 2);
    {
        // With the tree's signals blocked the box changes without starting the delay; the delayed
        // handler is then called directly, so the outcome does not hang on timing.
        const QSignalBlocker cNoDelay(tree());
        pRow->setCheckState(LocationColumn, Qt::Checked);
    }
    m_pView->onDelayEventToggleBreakpoint(Morvanth::Helper::DelayEvent());
    QTest::keyClick(tree(), Qt::Key_Delete);
    QVERIFY(isListed(pNew));
    // The key matches a listed breakpoint and the answer is still null: more than the address has
    // to agree before a row may act.
    QVERIFY(!m_pView->breakpointOf(pRow));
    QCOMPARE(cSet.count(), 0);
    QCOMPARE(pNew->state(), int(Breakpoint::State::Disabled));
    refresh();
    QCOMPARE(m_pView->breakpointOf(rowOf(pNew)), pNew);
    QVERIFY(tree()->findItems(cText, Qt::MatchExactly).isEmpty());
}

void TestCoreBreakpoints::tipWhilePending_data()
{
    using State = Breakpoint::State;
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no breakpoints") << QList<int>() << false;
    QTest::newRow("one pending") << QList<int>{State::Pending} << true;
    QTest::newRow("every one resolved") << QList<int>{State::Enabled, State::Disabled, State::Error} << false;
    QTest::newRow("one of several pending") << QList<int>{State::Enabled, State::Pending} << true;
}

// The tip on pending breakpoints is shown only while one is pending.
void TestCoreBreakpoints::tipWhilePending()
{
    QFETCH(QList<int>, states);
    QFETCH(bool, shown);
    // Addresses four apart (0x100, 0x104, 0x108) keep the breakpoints distinct; equal ones would
    // not be listed separately.
    for (int i = 0; i < states.size(); ++i)
        add(QStringLiteral("b%1").arg(i), address("cpu0", 0x100 + 4 * i, states.at(i)));
    refresh();
    QCOMPARE(m_pView->tipLabel()->isVisibleTo(m_pView), shown);
}

void TestCoreBreakpoints::tipLinkOnlyWhenConnected()
{
    refresh();
    QVERIFY(!m_pView->tipLabel()->isEnabled());
    {
        // Unconnected, the link must open no dialog, so no answer is queued. The block ends this
        // answerer before the next one takes over.
        TestSupport::DialogAnswerer cNoDialogs;
        m_pView->onLinkActivated(QStringLiteral("symbols"));
    }
    connectDual();
    QVERIFY(m_pView->tipLabel()->isEnabled());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject();
    m_pView->onLinkActivated(QStringLiteral("symbols"));
    // Succeeds once the queued cancel was used, which shows that the link did open a dialog this
    // time.
    QVERIFY(cDialogs.wait());
}

// A second view starts with the first one's rows, which its own rebuild then updates in place.
void TestCoreBreakpoints::duplicateKeepsRowsAndKeys()
{
    fillList();
    row(QStringLiteral("enabled"))->setExpanded(true);
    m_pView->onAddWidget();
    const QList<CoreWidget*> cViews = m_pFixture->manager->findViews(QStringLiteral("Docks.Break"));
    QCOMPARE(cViews.size(), 2);
    // Picks the view that is not the first one, so the order in which the manager reports them
    // does not matter.
    auto* pCopy = qobject_cast<CoreBreakpoints*>(cViews.at(1) == m_pView ? cViews.at(0) : cViews.at(1));
    QVERIFY(pCopy);
    QCOMPARE(pCopy->tree()->topLevelItemCount(), tree()->topLevelItemCount());
    QTreeWidgetItem* pFirst = pCopy->tree()->topLevelItem(1);
    QCOMPARE(pFirst->text(LocationColumn), tree()->topLevelItem(1)->text(LocationColumn));
    QVERIFY(pFirst->isExpanded());
    pCopy->updateData(nullptr, false, true);
    // The same item after the copy's own rebuild shows that the copied rows carry usable keys;
    // without them the rebuild would have to make new rows.
    QCOMPARE(pCopy->tree()->topLevelItem(1), pFirst);
    // The first view deletes a breakpoint; the copy's row of it does nothing until its rebuild.
    select({QStringLiteral("disabled")});
    const QString cText = row(QStringLiteral("disabled"))->text(LocationColumn);
    QTest::keyClick(tree(), Qt::Key_Delete);
    // value(0) gives null when nothing is found, so an early removal shows up in the next check
    // and not as a crash.
    QTreeWidgetItem* pStale = pCopy->tree()->findItems(cText, Qt::MatchExactly).value(0);
    QVERIFY(pStale);
    QVERIFY(!pCopy->breakpointOf(pStale));
    pCopy->updateData(nullptr, false, true);
    QVERIFY(pCopy->tree()->findItems(cText, Qt::MatchExactly).isEmpty());
}

// Puts what can be compared about a row into one line, so two trees can be checked as string
// lists. The key and the icon's cache key are included, so the texts are comparable within one run
// but not between runs, and equal icons must share their data. Expansion, selection and the
// current row are left out.
QStringList TestCoreBreakpoints::rowDescriptions() const
{
    QStringList cRows;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        const QTreeWidgetItem* pRow = *it;
        QStringList cFields;
        // One mark for each ancestor, so a child that moved to the top level would differ even if
        // its texts stayed the same.
        for (const QTreeWidgetItem* pUp = pRow->parent(); pUp; pUp = pUp->parent())
            cFields << QStringLiteral(">");
        const QVariant cCheck = pRow->data(LocationColumn, Qt::CheckStateRole);
        cFields << pRow->text(LocationColumn) << pRow->text(CoreColumn) << pRow->text(TypeColumn)
                << pRow->toolTip(LocationColumn) << (cCheck.isValid() ? QString::number(cCheck.toInt()) : "-")
                << QString::number(int(pRow->flags())) << QString::number(pRow->icon(LocationColumn).cacheKey())
                << pRow->font(LocationColumn).family() << QString::number(int(pRow->font(LocationColumn).styleHint()))
                << QString::number(pRow->textAlignment(LocationColumn)) << QString::number(pRow->textAlignment(CoreColumn))
                << QString::number(pRow->textAlignment(TypeColumn))
                << QString::number(pRow->data(LocationColumn, Qt::UserRole).toULongLong(), 16);
        cRows << cFields.join(QLatin1Char('|'));
    }
    return cRows;
}

// Rebuilds after each of many edits (lines moved across the sort order, states changed, breakpoints
// removed, added and resolved) leave the tree a rebuild from nothing makes; expanded rows stay expanded.
void TestCoreBreakpoints::burstOfEditsGivesTheFreshTree()
{
    using State = Breakpoint::State;
    fillList();
    for (int i = 0; i < 60; ++i)
        add(QStringLiteral("line%1").arg(i), source(5 + 3 * i, i % 3 ? State::Enabled : State::Pending));
    // Gives a child to line1, line4 and so on up to line58, which are among the enabled ones.
    // line4, expanded below, is one of them.
    for (int i = 1; i < 60; i += 3)
        addChild(QStringLiteral("line%1/0").arg(i), QStringLiteral("line%1").arg(i),
                 address("cpu0", 0x1000 + 4 * i, State::Enabled));
    refresh();
    row(QStringLiteral("enabled"))->setExpanded(true);
    row(QStringLiteral("line4"))->setExpanded(true);
    for (int nEdit = 0; nEdit < 40; ++nEdit) {
        for (int i = 0; i < 60; ++i) {
            // A breakpoint taken out of the name table in an earlier round gives null here and is
            // skipped.
            auto* pSource = qobject_cast<SourceBreakpoint*>(m_cNamed.value(QStringLiteral("line%1").arg(i)));
            // Neighbours move in opposite directions by one to four lines, so rows keep overtaking
            // each other. line0 and line1 start on 5 and 8, go to 4 and 9, 6 and 7, 3 and 10, and
            // in the fourth round to 7 and 6, which swaps them.
            if (pSource)
                pSource->setLineNumber(pSource->lineNumber(true) + ((i + nEdit) % 2 ? 1 : -1) * (nEdit % 4 + 1));
        }
        // Disables line2, line7, line12 and so on up to line37. The result is used unchecked,
        // which works because none of them has been removed by then: line17 is disabled in round
        // 15 and removed in round 17.
        if (nEdit % 5 == 0)
            m_cNamed.value(QStringLiteral("line%1").arg(nEdit + 2))->setState(State::Disabled);
        if (nEdit % 7 == 3) {
            // take() removes the name together with the breakpoint, so later rounds cannot reach
            // the deleted object through the table.
            QVERIFY(list()->removeBreakpoint(m_cNamed.take(QStringLiteral("line%1").arg(nEdit))));
            add(QStringLiteral("new%1").arg(nEdit), source(400 - nEdit, State::Pending));
        }
        if (nEdit == 11) {
            // line12 began as pending and was disabled the round before; here it gains its first
            // child, so a row without children has to grow one.
            auto* pPending = qobject_cast<SourceBreakpoint*>(m_cNamed.value(QStringLiteral("line12")));
            AddressBreakpoint cResolved = address("cpu1", 0x2000, State::Enabled);
            pPending->addBreakpoint(&cResolved, false)->setState(State::Enabled);
            pPending->setState(State::Enabled);
        }
        // Refreshing inside the loop makes each rebuild start from the tree the last one left, so
        // a small error would be carried along and show at the end.
        refresh();
    }
    QVERIFY(row(QStringLiteral("enabled"))->isExpanded());
    QVERIFY(row(QStringLiteral("line4"))->isExpanded());
    const QStringList cEdited = rowDescriptions();
    // Emptying the tree leaves the rebuild nothing to reuse, which gives the reference to compare
    // the edited tree with.
    tree()->clear();
    refresh();
    const QStringList cFresh = rowDescriptions();
    // Equal sizes are required first, as the loop below indexes both lists; going row by row makes
    // a failure name the first row that differs.
    QCOMPARE(cEdited.size(), cFresh.size());
    for (int i = 0; i < cFresh.size(); ++i)
        QCOMPARE(cEdited.at(i), cFresh.at(i));
    // A rebuild has to leave sorting on, or rows that come later would not be put in order.
    QVERIFY(tree()->isSortingEnabled());
}

// A refresh on an unchanged list touches no row; a changed state, or a box the user clicked, is filled
// again as a rebuild from nothing fills it.
void TestCoreBreakpoints::refreshWithNothingChangedLeavesTheRows()
{
    fillList();
    QAbstractItemModel* pModel = tree()->model();
    // Spying on the model catches changes to any row, including a value that is written again and
    // signalled although it looks the same.
    QSignalSpy cData(pModel, &QAbstractItemModel::dataChanged);
    QSignalSpy cLayout(pModel, &QAbstractItemModel::layoutChanged);
    QSignalSpy cInserted(pModel, &QAbstractItemModel::rowsInserted);
    QSignalSpy cRemoved(pModel, &QAbstractItemModel::rowsRemoved);
    refresh();
    QCOMPARE(cData.count() + cLayout.count() + cInserted.count() + cRemoved.count(), 0);

    m_cNamed.value(QStringLiteral("enabled/1"))->setState(Breakpoint::State::Enabled);
    refresh();
    QCOMPARE(row(QStringLiteral("enabled/1"))->checkState(LocationColumn), Qt::Checked);
    // Changes the box without the tree's signal, so no toggle is pending that could alter the
    // breakpoint; the list still has it disabled.
    QSignalBlocker cNoToggle(tree());
    row(QStringLiteral("disabled"))->setCheckState(LocationColumn, Qt::Checked);
    cNoToggle.unblock();
    refresh();
    // The list did not change, only the box did, so a rebuild that compared nothing but
    // breakpoints would leave the wrong check standing.
    QCOMPARE(row(QStringLiteral("disabled"))->checkState(LocationColumn), Qt::Unchecked);
    const QStringList cKept = rowDescriptions();
    tree()->clear();
    refresh();
    QCOMPARE(cKept, rowDescriptions());
    QVERIFY(tree()->isSortingEnabled());
}

// A new row (and a new child of a shown row) is filled before the tree has it: one insertion each, no
// change notifications; the rows are those a fill from nothing makes, the last new top-level row current.
void TestCoreBreakpoints::newRowsJoinTheTreeFilled()
{
    using State = Breakpoint::State;
    fillList();
    QAbstractItemModel* pModel = tree()->model();
    QSignalSpy cData(pModel, &QAbstractItemModel::dataChanged);
    QSignalSpy cInserted(pModel, &QAbstractItemModel::rowsInserted);
    // Parent and child are both listed before the refresh, so the child's row can be part of its
    // parent's when that enters the tree.
    add(QStringLiteral("late"), source(40, State::Enabled));
    addChild(QStringLiteral("late/0"), QStringLiteral("late"), address("cpu0", 0xc0, State::Enabled));
    add(QStringLiteral("later"), address("cpu1", 0x500, State::Disabled));
    addChild(QStringLiteral("enabled/2"), QStringLiteral("enabled"), address("cpu1", 0x44, State::Enabled));
    refresh();
    QCOMPARE(cData.count(), 0);
    // One for "late" together with its child, one for "later" and one for the new child of
    // "enabled".
    QCOMPARE(cInserted.count(), 3);
    QCOMPARE(tree()->currentItem(), row(QStringLiteral("later")));
    QCOMPARE(row(QStringLiteral("late/0"))->parent(), row(QStringLiteral("late")));
    QCOMPARE(row(QStringLiteral("enabled/2"))->parent(), row(QStringLiteral("enabled")));
    const QStringList cAdded = rowDescriptions();
    tree()->clear();
    refresh();
    QCOMPARE(cAdded, rowDescriptions());
}

void TestCoreBreakpoints::changeOfWhatARowShows_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("shown");

    // The number selects a case in the switch of the test; 0 matches none and leaves the list
    // alone.
    QTest::newRow("nothing") << 0 << false;
    QTest::newRow("source line") << 1 << true;
    QTest::newRow("address") << 2 << true;
    QTest::newRow("core") << 3 << true;
    QTest::newRow("child state") << 4 << true;
    QTest::newRow("parent pending: children gone") << 5 << true;
    QTest::newRow("data range") << 6 << true;
    QTest::newRow("child's core") << 7 << true;
}

// Each thing a row shows, changed, makes the refresh fill the rows as a fill from nothing does; nothing
// changed, no row is touched.
void TestCoreBreakpoints::changeOfWhatARowShows()
{
    QFETCH(int, change);
    QFETCH(bool, shown);
    using State = Breakpoint::State;
    fillList();
    // Taken before the change, to tell a refresh that altered the rows from one that did not.
    const QStringList cBefore = rowDescriptions();
    switch (change) {
    case 1:
        qobject_cast<SourceBreakpoint*>(m_cNamed.value(QStringLiteral("enabled")))->setLocation("/src/main.c", 21);
        break;
    case 2:
        qobject_cast<AddressBreakpoint*>(m_cNamed.value(QStringLiteral("disabled")))->setAddress(0x104);
        break;
    case 3:
        qobject_cast<AddressBreakpoint*>(m_cNamed.value(QStringLiteral("disabled")))->setCoreName("cpu0");
        break;
    case 4:
        m_cNamed.value(QStringLiteral("partial/0"))->setState(State::Disabled);
        break;
    case 5:
        // The breakpoint keeps its two children, but a pending one shows none, so the refresh has
        // to remove rows without anything having left the list.
        m_cNamed.value(QStringLiteral("enabled"))->setState(State::Pending);
        break;
    case 6:
        qobject_cast<DataBreakpoint*>(m_cNamed.value(QStringLiteral("error")))->setRange(0x300, 0x3fb);
        break;
    case 7:
        qobject_cast<AddressBreakpoint*>(m_cNamed.value(QStringLiteral("enabled/1")))->setCoreName("cpu2");
        break;
    default:
        break;
    }
    QAbstractItemModel* pModel = tree()->model();
    QSignalSpy cData(pModel, &QAbstractItemModel::dataChanged);
    QSignalSpy cRemoved(pModel, &QAbstractItemModel::rowsRemoved);
    refresh();
    const QStringList cRefreshed = rowDescriptions();
    // Checks what can be seen in the rows, and the next line what the model signalled. With
    // nothing changed, both have to stay quiet.
    QCOMPARE(cRefreshed != cBefore, shown);
    // Either signal will do, as a change may be shown by refilling a row or by taking rows away.
    QCOMPARE(cData.count() + cRemoved.count() > 0, shown);
    tree()->clear();
    refresh();
    QCOMPARE(cRefreshed, rowDescriptions());
}

// Makes the application object, which widgets need, and runs the tests. The moc file is included
// after it because the Q_OBJECT class is defined in a source file, and its generated code has to
// see that definition.
QTEST_MAIN(TestCoreBreakpoints)
#include "tst_corebreakpoints.moc"
