/*
 * Checks the dialog that lets a user pick which breakpoints get a core's hardware slots, without
 * showing it to a person. Two builders make breakpoints in chosen states and own them; the tests
 * hand plain pointers to the dialog, change marks as a click would, then read the slot label, the
 * OK button and the lists to remove and to apply. In the expected values an entry starts checked
 * if its state is Enabled or Insufficient. Unchecking an Enabled one puts it up for removal, and
 * checking one that is not Enabled puts it up for applying. Both lists are compared as text, so
 * their order counts too.
 */
#include "debugger/dialogs/ResolveBreakpointsDialog.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"

#include "DialogAnswerer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <map>
#include <memory>

using namespace Morvanth::Debugger;

namespace {

using State = Breakpoint::State;

// Breakpoints by name: A1 (c0, Enabled), A2 (c0, Insufficient), A3 (c1, Enabled), A4 (c0, Disabled),
// D1 (data on c0, Enabled), D2 (data on c1, Insufficient), T1 (trace start on c0, Insufficient), S1 (source
// resolved on c0 to S1.0 Enabled and S1.1 Insufficient), S2 (source resolved on c1 to S2.0 Pending).
class Breakpoints
{
public:
    Breakpoints()
    {
        // A1 and A3 share the address 0x100 on different cores, so a listing that ignored the core
        // would show up in the expected text.
        address("A1", "c0", 0x100, State::Enabled);
        address("A2", "c0", 0x104, State::Insufficient);
        address("A3", "c1", 0x100, State::Enabled);
        address("A4", "c0", 0x108, State::Disabled);
        data("D1", "c0", State::Enabled);
        data("D2", "c1", State::Insufficient);
        // The tracepoint gets no address, which is why the trace start row expects its text to
        // read 0x0.
        auto pTrace = std::make_unique<AddressTracepoint>(1, "c0", nullptr);
        pTrace->setState(State::Insufficient);
        keep("T1", std::move(pTrace));
        source("S1", "c0", {State::Enabled, State::Insufficient});
        source("S2", "c1", {State::Pending});
    }

    void address(const char* in_pName, const std::string& in_cCore, std::uint64_t in_nAddress, int in_nState)
    {
        auto pBreakpoint = std::make_unique<AddressBreakpoint>(in_cCore, nullptr);
        pBreakpoint->setAddress(in_nAddress);
        pBreakpoint->setState(in_nState);
        keep(in_pName, std::move(pBreakpoint));
    }

    void data(const char* in_pName, const std::string& in_cCore, int in_nState)
    {
        auto pBreakpoint = std::make_unique<DataBreakpoint>(in_cCore, nullptr);
        pBreakpoint->setRange(0x20, 0x23);
        pBreakpoint->setState(in_nState);
        keep(in_pName, std::move(pBreakpoint));
    }

    // Builds one resolved address per entry of in_cStates, four bytes apart from 0x200: S1 gets
    // S1.0 at 0x200 and S1.1 at 0x204. The source breakpoint's own state is left as constructed.
    void source(const char* in_pName, const std::string& in_cCore, const std::vector<int>& in_cStates)
    {
        auto pSource = std::make_unique<SourceBreakpoint>(nullptr, SourceBreakpoint::TextBuilder());
        pSource->setLocation(std::string("/src/") + in_pName + ".c", 7);
        for (std::size_t i = 0; i < in_cStates.size(); ++i) {
            AddressBreakpoint cChild(in_cCore, nullptr);
            cChild.setAddress(0x200 + 4 * i);
            // cChild ends with each pass of the loop, so state and name go to the breakpoint that
            // addBreakpoint returns, which is the one that stays with the source.
            Breakpoint* pChild = pSource->addBreakpoint(&cChild, true);
            pChild->setState(in_cStates[i]);
            pChild->setObjectName(QStringLiteral("%1.%2").arg(in_pName).arg(i));
        }
        keep(in_pName, std::move(pSource));
    }

    // Takes ownership and gives the name by which the tests recognise the breakpoint. The dialog
    // receives raw pointers from m_cList, so an object of this class has to outlive the dialog.
    void keep(const char* in_pName, std::unique_ptr<Breakpoint> in_pBreakpoint)
    {
        in_pBreakpoint->setObjectName(QLatin1String(in_pName));
        m_cList.push_back(std::move(in_pBreakpoint));
    }

    std::vector<std::unique_ptr<Breakpoint>> m_cList;
};

// Joins the names in the order given, so a comparison also fails when the dialog returns the right
// breakpoints in another order. An empty list gives an empty string.
QString names(const std::vector<Breakpoint*>& in_cBreakpoints)
{
    QStringList cNames;
    for (Breakpoint* pBreakpoint : in_cBreakpoints)
        cNames << pBreakpoint->objectName();
    return cNames.join(QLatin1Char(' '));
}

// The listed entries as "text:mark" (mark 2 checked, 0 unchecked, - none), children in brackets.
QString listing(QTreeWidget* in_pTree)
{
    // A std::function rather than auto, because the lambda calls itself for the children and
    // captures its own variable by reference.
    std::function<QString(QTreeWidgetItem*)> describe = [&describe](QTreeWidgetItem* in_pItem) {
        // An entry without a check box has no value for this role, and the invalid QVariant keeps
        // it apart from an unchecked one, whose value is 0.
        const QVariant cMark = in_pItem->data(0, Qt::CheckStateRole);
        QString cText = in_pItem->text(0) + ':' + (cMark.isValid() ? QString::number(cMark.toInt()) : "-");
        QStringList cChildren;
        for (int i = 0; i < in_pItem->childCount(); ++i)
            cChildren << describe(in_pItem->child(i));
        return cChildren.isEmpty() ? cText : cText + '[' + cChildren.join(' ') + ']';
    };
    QStringList cItems;
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i)
        cItems << describe(in_pTree->topLevelItem(i));
    return cItems.join(QLatin1Char(' '));
}

// The free slots shown and OK under "Breakpoints"; under "Reset" OK is enabled whatever the count.
void checkSlots(ResolveBreakpointsDialog& in_cDialog, int in_nFree, bool in_bOk)
{
    // Expects the dialog to be on the "Breakpoints" choice and leaves it there. QCOMPARE and
    // QVERIFY return from this function alone when they fail, so the calling test is marked as
    // failed but runs on.
    auto pFree = in_cDialog.findChild<QLabel*>("label_slots_free");
    QPushButton* pOk = in_cDialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    QCOMPARE(pFree->text(), QString::number(in_nFree));
    QCOMPARE(pOk->isEnabled(), in_bOk);
    in_cDialog.findChild<QRadioButton*>("radioButton_reset")->click();
    QVERIFY(pOk->isEnabled());
    // Switching to "Reset" must change the button and not the count, which still describes the
    // marks.
    QCOMPARE(pFree->text(), QString::number(in_nFree));
    in_cDialog.findChild<QRadioButton*>("radioButton_breakpoints")->click();
    QCOMPARE(pOk->isEnabled(), in_bOk);
}

// Breakpoints from a list of words, named B0, B1, ... in order, resolved addresses B3.0, B3.1, ...:
// "A@c0:E" address breakpoint, "T@c0:E" and "U@c0:E" trace start and end, "D@c0:E" data breakpoint,
// "S@c0:P:EI" source breakpoint (its own state, then one per resolved address on that core), "R@c0:E:E" the
// same as source trace start. States: P Pending, I Insufficient, E Enabled, D Disabled.
class BreakpointSet
{
public:
    // Splits the words at spaces and skips empty parts, so extra spaces do not shift the
    // numbering. For "A@c0:E S@c0:P:EI" the names are B0, B1, B1.0 and B1.1.
    explicit BreakpointSet(const QString& in_cWords)
    {
        const QStringList cWords = in_cWords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < cWords.size(); ++i)
            add(i, cWords[i]);
    }

    // Looks through the breakpoints and the resolved addresses of source breakpoints. The pointer
    // stays owned by the set; an unknown name gives null.
    Breakpoint* find(const QString& in_cName) const
    {
        for (const auto& pBreakpoint : m_cList) {
            if (pBreakpoint->objectName() == in_cName)
                return pBreakpoint.get();
            // The cast gives null for other kinds of breakpoint, and the loop condition then skips
            // them.
            auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint.get());
            for (int j = 0; pSource && j < pSource->size(); ++j)
                if (pSource->at(j)->objectName() == in_cName)
                    return pSource->at(j);
        }
        return nullptr;
    }

    // Destroys a breakpoint of the set, and with it the pointer that a dialog was given. Names of
    // resolved addresses such as B2.0 are not searched, so they remove nothing.
    void remove(const QString& in_cName)
    {
        for (auto it = m_cList.begin(); it != m_cList.end(); ++it)
            if ((*it)->objectName() == in_cName) {
                // The erase invalidates the iterator, so the function has to return here instead
                // of going on with the loop.
                m_cList.erase(it);
                return;
            }
    }

    std::vector<std::unique_ptr<Breakpoint>> m_cList;

private:
    static int state(QChar in_cLetter) { return QString("PIED").indexOf(in_cLetter); }

    void add(int in_nIndex, const QString& in_cWord)
    {
        // Drops the kind letter and the "@": "S@c0:P:EI" becomes the parts "c0", "P" and "EI",
        // that is core, own state and the states of the addresses.
        const QStringList cParts = in_cWord.mid(2).split(':');
        const std::string cCore = cParts[0].toStdString();
        // Each index gets an address of its own, so B0 is at 0x100 and B3 at 0x10c, and no two
        // address breakpoints of a small set are equal by accident.
        const quint64 nAddress = 0x100 + 4 * in_nIndex;
        std::unique_ptr<Breakpoint> pBreakpoint;
        switch (in_cWord[0].toLatin1()) {
        case 'A':
            pBreakpoint = address(new AddressBreakpoint(cCore, nullptr), nAddress);
            break;
        case 'T':
        case 'U':
            pBreakpoint = address(new AddressTracepoint(in_cWord[0] == 'T', cCore, nullptr), nAddress);
            break;
        case 'D': {
            auto pData = new DataBreakpoint(cCore, nullptr);
            // Ranges of four bytes that do not overlap: B0 covers 0x20 to 0x23, B1 covers 0x30 to
            // 0x33.
            pData->setRange(0x20 + 0x10 * in_nIndex, 0x23 + 0x10 * in_nIndex);
            pBreakpoint.reset(pData);
            break;
        }
        // Handles S and R, and would take other letters as S. These words need a third part:
        // "S@c0:P:" has an empty one and makes an unresolved source breakpoint, whereas leaving
        // out the last colon would index past the end of cParts.
        default: {
            const bool bTrace = in_cWord[0] == 'R';
            SourceBreakpoint* pSource = bTrace ? new SourceTracepoint(1, nullptr, SourceBreakpoint::TextBuilder())
                                               : new SourceBreakpoint(nullptr, SourceBreakpoint::TextBuilder());
            pSource->setLocation(QStringLiteral("/src/B%1.c").arg(in_nIndex).toStdString(), 7);
            for (int j = 0; j < cParts[2].size(); ++j) {
                // A source tracepoint gets tracepoints as its addresses, all of them trace starts.
                // B2.1 lies at 0x200 + 0x20 + 4 = 0x224, and up to four addresses fit before those
                // of the next index begin.
                auto pChild = address(bTrace ? new AddressTracepoint(1, cCore, nullptr)
                                             : new AddressBreakpoint(cCore, nullptr),
                                      0x200 + 0x10 * in_nIndex + 4 * j);
                // pChild is destroyed at the end of the pass, so the state and name are set on the
                // returned breakpoint.
                Breakpoint* pAdded = pSource->addBreakpoint(pChild.get(), true);
                pAdded->setState(state(cParts[2][j]));
                pAdded->setObjectName(QStringLiteral("B%1.%2").arg(in_nIndex).arg(j));
            }
            pBreakpoint.reset(pSource);
        }
        }
        // Runs for every kind and comes after the addresses are added, so the last state given to
        // a source breakpoint is the one in its own word.
        pBreakpoint->setState(state(cParts[1][0]));
        pBreakpoint->setObjectName(QStringLiteral("B%1").arg(in_nIndex));
        m_cList.push_back(std::move(pBreakpoint));
    }

    // Takes ownership of the raw pointer. Tracepoints pass through here as well, since they derive
    // from AddressBreakpoint.
    static std::unique_ptr<Breakpoint> address(AddressBreakpoint* in_pBreakpoint, quint64 in_nAddress)
    {
        in_pBreakpoint->setAddress(in_nAddress);
        return std::unique_ptr<Breakpoint>(in_pBreakpoint);
    }
};

// The entry carries its breakpoint as an untyped pointer under Qt::UserRole. Nothing here tells
// whether that breakpoint still exists, so call this while it is known to be alive.
Breakpoint* breakpointOf(const QTreeWidgetItem* in_pItem)
{
    return static_cast<Breakpoint*>(in_pItem->data(0, Qt::UserRole).value<void*>());
}

// The listed entries by name as "name:mark" (mark 0, 1 partly, 2 checked, - none), children in brackets.
QString namedListing(const QTreeWidget* in_pTree, const QTreeWidgetItem* in_pParent = nullptr)
{
    QStringList cItems;
    const int nCount = in_pParent ? in_pParent->childCount() : in_pTree->topLevelItemCount();
    for (int i = 0; i < nCount; ++i) {
        const QTreeWidgetItem* pItem = in_pParent ? in_pParent->child(i) : in_pTree->topLevelItem(i);
        const QVariant cMark = pItem->data(0, Qt::CheckStateRole);
        QString cText = breakpointOf(pItem)->objectName() + ':' + (cMark.isValid() ? cMark.toString() : "-");
        if (pItem->childCount() > 0)
            cText += '[' + namedListing(in_pTree, pItem) + ']';
        cItems << cText;
    }
    return cItems.join(QLatin1Char(' '));
}

// Clicks the mark of the named entry, as the user does.
void toggle(QTreeWidget* in_pTree, const QString& in_cName)
{
    // The iterator also visits child entries, so a resolved address such as B0.1 can be toggled by
    // name.
    for (QTreeWidgetItemIterator it(in_pTree); *it; ++it)
        if (breakpointOf(*it)->objectName() == in_cName) {
            (*it)->setCheckState(0, (*it)->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return;
        }
    // QFAIL returns from this helper only; the test is marked as failed and its caller continues.
    QFAIL(qPrintable("no entry " + in_cName));
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row and reads its columns
// with QFETCH.
class TestResolveBreakpointsDialog : public QObject
{
    Q_OBJECT

private slots:
    void filterAndMarks_data();
    void filterAndMarks();
    void choice();
    void titles_data();
    void titles();
    void runModally();
    void slotCounts_data();
    void slotCounts();
    void deletedWhileOpen_data();
    void deletedWhileOpen();
    void form();
};

void TestResolveBreakpointsDialog::filterAndMarks_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<QStringList>("toggled"); // top-level item, or "item/child"
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("apply");
    QTest::addColumn<int>("free");          // slots held less checked entries
    QTest::addColumn<bool>("ok");           // under "Breakpoints"

    // Sorted by text: a source breakpoint without a function name comes first.
    const QString cProgram = "!S1.c[7]:2"
                             "[0x200![symbolic information unavailable]:2 0x204![symbolic information unavailable]:2] "
                             "0x100![symbolic information unavailable]:2 0x104![symbolic information unavailable]:2 "
                             "0x108![symbolic information unavailable]:0";
    // Slots held on c0: A1 and S1.0; on c1: A3.
    QTest::newRow("program, marks as shown") << "c0" << 0 << QStringList() << cProgram << "" << "S1.1 A2" << -2
                                             << false;
    // Unchecks A1 and S1.1 and checks A4. Checked are then S1.0, A2 and A4, and held are A1 and
    // S1.0, so the count is 2 - 3 = -1.
    QTest::newRow("program, choices changed") << "c0" << 0 << QStringList{"1", "3", "0/1"} << cProgram << "A1"
                                              << "A2 A4" << -1 << false;
    // S1.0 holds a slot until it is really removed, so it still counts as held: 2 held less S1.1,
    // A1 and A2 gives -1.
    QTest::newRow("program, child unchecked") << "c0" << 0 << QStringList{"0/0"} << cProgram << "S1.0"
                                              << "S1.1 A2" << -1 << false;
    // Unchecking S1.1 and A2, which are Insufficient, leaves both lists empty: they hold nothing
    // to remove, and what stays checked is already Enabled. The count is 2 - 2 = 0, which is
    // enough for OK.
    QTest::newRow("program, down to the slots held") << "c0" << 0 << QStringList{"0/1", "2"} << cProgram << ""
                                                     << "" << 0 << true;
    // S2 resolved to one address: its own item stands for it, by its own state.
    QTest::newRow("program on the other core")
        << "c1" << 0 << QStringList{"0"}
        << "!S2.c[7]:0[0x200![symbolic information unavailable]:-] 0x100![symbolic information unavailable]:2"
        << "" << "S2" << -1 << false;
    QTest::newRow("data") << "c0" << 1 << QStringList() << "0x20-23!Trigger:None:2" << "" << "" << 0 << true;
    QTest::newRow("data on the other core") << "c1" << 1 << QStringList() << "0x20-23!Trigger:None:2" << "" << "D2"
                                            << -1 << false;
    QTest::newRow("trace start") << "c0" << 2 << QStringList() << "IN 0x0![symbolic information unavailable]:2"
                                 << "" << "T1" << -1 << false;
    // T1 is a trace start, so nothing is listed here. An empty list counts 0 and leaves OK
    // enabled.
    QTest::newRow("trace end") << "c0" << 3 << QStringList() << "" << "" << "" << 0 << true;
    QTest::newRow("unknown core") << "c9" << 0 << QStringList() << "" << "" << "" << 0 << true;
}

void TestResolveBreakpointsDialog::filterAndMarks()
{
    QFETCH(QString, core);
    QFETCH(int, resourceType);
    QFETCH(QStringList, toggled);
    QFETCH(QString, listed);
    QFETCH(QString, remove);
    QFETCH(QString, apply);
    QFETCH(int, free);
    QFETCH(bool, ok);
    // Declared before the dialog so that it is destroyed after it; the dialog never holds pointers
    // to breakpoints that are gone. The same holds for the sets in the other tests.
    Breakpoints cBreakpoints;
    ResolveBreakpointsDialog cDialog(nullptr, core.toStdString(), resourceType);
    // Breakpoints of all cores and kinds are offered, as the filtering is the dialog's own work.
    for (const auto& pBreakpoint : cBreakpoints.m_cList)
        cDialog.addBreakpoint(pBreakpoint.get());
    auto pTree = cDialog.findChild<QTreeWidget*>();
    QVERIFY(pTree);
    // Compared before the toggles, so this checks the marks the dialog chose itself.
    QCOMPARE(listing(pTree), listed);

    for (const QString& cPath : toggled) {
        const QStringList cIndexes = cPath.split('/');
        // The numbers are positions in the sorted tree, not in the order of adding: "0/1" is the
        // second address of the first entry, S1.1.
        QTreeWidgetItem* pItem = pTree->topLevelItem(cIndexes[0].toInt());
        if (cIndexes.size() > 1)
            pItem = pItem->child(cIndexes[1].toInt());
        pItem->setCheckState(0, pItem->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QCOMPARE(names(cDialog.breakpointsToRemove()), remove);
    QCOMPARE(names(cDialog.breakpointsToApply()), apply);
    checkSlots(cDialog, free, ok);
}

void TestResolveBreakpointsDialog::choice()
{
    ResolveBreakpointsDialog cDialog(nullptr, "c0", 0);
    QCOMPARE(cDialog.choice(), 1);
    auto pReset = cDialog.findChild<QRadioButton*>("radioButton_reset");
    QVERIFY(pReset);
    QCOMPARE(pReset->text(), QStringLiteral("&Reset"));
    pReset->click();
    QCOMPARE(cDialog.choice(), 2);
    auto pBreakpoints = cDialog.findChild<QRadioButton*>("radioButton_breakpoints");
    QCOMPARE(pBreakpoints->text(), QStringLiteral("&Breakpoints"));
    pBreakpoints->click();
    QCOMPARE(cDialog.choice(), 1);
    // Qt does not let the checked button of an exclusive group be unchecked, so the group is
    // opened first. With neither button checked the choice is 0.
    pBreakpoints->setAutoExclusive(false);
    pBreakpoints->setChecked(false);
    QCOMPARE(cDialog.choice(), 0);
}

void TestResolveBreakpointsDialog::titles_data()
{
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reason");

    // The "s" after the place marker makes the plural: "Program Breakpoint" gives "which Program
    // Breakpoints to apply".
    const QString cReason = "No hardware slots are available. Please review which %1s to apply.";
    QTest::newRow("program") << 0 << "c0: Resolve Program Breakpoint Conflict(s)"
                             << cReason.arg("Program Breakpoint");
    QTest::newRow("data") << 1 << "c0: Resolve Data Breakpoint Conflict(s)" << cReason.arg("Data Breakpoint");
    QTest::newRow("trace start") << 2 << "c0: Resolve Start Tracepoint Conflict(s)"
                                 << cReason.arg("Start Tracepoint");
    QTest::newRow("trace end") << 3 << "c0: Resolve End Tracepoint Conflict(s)" << cReason.arg("End Tracepoint");
    // A resource type outside 0 to 3 has an empty name, which leaves two spaces in the title.
    QTest::newRow("unknown") << 4 << "c0: Resolve  Conflict(s)" << cReason.arg("");
}

void TestResolveBreakpointsDialog::titles()
{
    QFETCH(int, resourceType);
    QFETCH(QString, title);
    QFETCH(QString, reason);
    ResolveBreakpointsDialog cDialog(nullptr, "c0", resourceType);
    QCOMPARE(cDialog.windowTitle(), title);
    QCOMPARE(cDialog.findChild<QLabel*>("label_reason")->text(), reason);
}

// The user's marks and choice made inside the dialog's own loop reach the caller after exec.
void TestResolveBreakpointsDialog::runModally()
{
    Breakpoints cBreakpoints;
    // Both passes use the same breakpoints, and A1 is expected for removal in each. That works
    // only while A1 is still Enabled, so the second pass also shows that the first dialog did not
    // change it.
    for (bool bAccept : {true, false}) {
        ResolveBreakpointsDialog cDialog(nullptr, "c0", 0);
        for (const auto& pBreakpoint : cBreakpoints.m_cList)
            cDialog.addBreakpoint(pBreakpoint.get());
        TestSupport::DialogAnswerer cDialogs;
        // The answer has to be set up before exec, because exec does not return until something
        // closes the dialog.
        cDialogs.run([bAccept](QWidget* in_pDialog) {
            // A1, after S1 which sorts first.
            in_pDialog->findChild<QTreeWidget*>()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            in_pDialog->findChild<QRadioButton*>("radioButton_reset")->click();
            bAccept ? static_cast<QDialog*>(in_pDialog)->accept() : static_cast<QDialog*>(in_pDialog)->reject();
        }).withText("c0: Resolve Program Breakpoint Conflict(s)");
        QCOMPARE(cDialog.exec(), bAccept ? 1 : 0);
        QVERIFY(cDialogs.wait());
        // Expected after reject as well: cancelling shows in the result of exec, while the choice
        // and the marks stay readable.
        QCOMPARE(cDialog.choice(), 2);
        QCOMPARE(names(cDialog.breakpointsToRemove()), QStringLiteral("A1"));
    }
}

void TestResolveBreakpointsDialog::slotCounts_data()
{
    QTest::addColumn<QString>("breakpoints");
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<QStringList>("toggled");
    QTest::addColumn<QString>("listed"); // after the toggles
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("apply");

    const QString cFour = "A@c0:E A@c0:E A@c0:E A@c0:I";
    QTest::newRow("three Enabled, one Insufficient")
        << cFour << 0 << QStringList() << "B0:2 B1:2 B2:2 B3:2" << -1 << false << "" << "B3";
    // Three slots are held and three entries stay checked, so B0 makes room for B3: 3 - 3 = 0.
    QTest::newRow("one of them unchecked")
        << cFour << 0 << QStringList{"B1"} << "B0:2 B1:0 B2:2 B3:2" << 0 << true << "B1" << "B3";
    // The Disabled B0 holds no slot, so checking it adds demand alone: 1 held by B2 less 2 checked
    // gives -1.
    QTest::newRow("Pending and Disabled unchecked, one checked")
        << "A@c0:D A@c0:P A@c0:E" << 0 << QStringList{"B0"} << "B0:2 B1:0 B2:2" << -1 << false << "" << "B0";
    QTest::newRow("source of two addresses, Enabled and Insufficient")
        << "S@c0:P:EI" << 0 << QStringList() << "B0:2[B0.0:2 B0.1:2]" << -1 << false << "" << "B0.1";
    // Unchecking the source unchecks both addresses. B0.0 is Enabled and is to be removed; B0.1
    // holds nothing and appears in neither list. The count is 1 - 0 = 1.
    QTest::newRow("source unchecked: both addresses")
        << "S@c0:P:EI" << 0 << QStringList{"B0"} << "B0:0[B0.0:0 B0.1:0]" << 1 << true << "B0.0" << "";
    // Neither address holds a slot, so one checked address gives 0 - 1 = -1. The partly checked
    // source itself adds nothing to the count.
    QTest::newRow("one address of two checked: the source partly")
        << "S@c0:P:PD" << 0 << QStringList{"B0.0"} << "B0:1[B0.0:2 B0.1:0]" << -1 << false << "" << "B0.0";
    QTest::newRow("both addresses checked: the source too")
        << "S@c0:P:PD" << 0 << QStringList{"B0.0", "B0.1"} << "B0:2[B0.0:2 B0.1:2]" << -2 << false << ""
        << "B0.0 B0.1";
    // The source starts partly checked, as B0.0 is Insufficient and B0.1 Disabled. Toggling a
    // partly checked entry checks it, and the mark passes on to both addresses.
    QTest::newRow("partly checked source checked: both addresses")
        << "S@c0:P:ID" << 0 << QStringList{"B0"} << "B0:2[B0.0:2 B0.1:2]" << -2 << false << "" << "B0.0 B0.1";
    QTest::newRow("source of one address stands for it")
        << "S@c0:E:E A@c0:I" << 0 << QStringList() << "B0:2[B0.0:-] B1:2" << -1 << false << "" << "B1";
    // The single address has no mark of its own, so the list names B0 and not B0.0.
    QTest::newRow("source of one address unchecked: the source is removed")
        << "S@c0:E:E A@c0:I" << 0 << QStringList{"B0"} << "B0:0[B0.0:-] B1:2" << 0 << true << "B0" << "B1";
    // A disabled source breakpoint's addresses take the state of an equal breakpoint; they are not its own.
    QTest::newRow("disabled source, its address Insufficient: neither wanted nor held")
        << "A@c0:E A@c0:I S@c0:D:I" << 0 << QStringList() << "B2:0[B2.0:-] B0:2 B1:2" << -1 << false << ""
        << "B1";
    // B0.0 is Enabled but belongs to a disabled source, so it is not counted as held: 0 less the
    // checked B1 gives -1. Counting it would give 0 and enable OK.
    QTest::newRow("disabled source of two addresses, Enabled and Insufficient")
        << "S@c0:D:EI A@c0:I" << 0 << QStringList() << "B0:0[B0.0:0 B0.1:0] B1:2" << -1 << false << "" << "B1";
    QTest::newRow("unresolved source: not listed") << "S@c0:P: A@c0:E" << 0 << QStringList() << "B1:2" << 0 << true
                                                   << "" << "";
    // The trace end B1 is left out of both the list and the count: B0 holds 1, B0 and B2 are
    // checked, giving -1.
    QTest::newRow("trace start") << "T@c0:E U@c0:I T@c0:I" << 2 << QStringList() << "B0:2 B2:2" << -1 << false
                                 << "" << "B2";
    QTest::newRow("trace end") << "T@c0:E U@c0:I T@c0:I" << 3 << QStringList() << "B1:2" << -1 << false << ""
                               << "B1";
    // Held is 1, for B0.0. If the Enabled source counted as well, the result would be 2 - 2 = 0
    // instead of -1.
    QTest::newRow("source tracepoint holds the slots of its addresses only")
        << "R@c0:E:E T@c0:I" << 2 << QStringList() << "B0:2[B0.0:-] B1:2" << -1 << false << "" << "B1";
    QTest::newRow("source tracepoint of two addresses")
        << "R@c0:E:EE" << 2 << QStringList() << "B0:2[B0.0:2 B0.1:2]" << 0 << true << "" << "";
    // The two Enabled breakpoints on c1 hold slots of that core and do not help c0, so the count
    // is 0 - 1 = -1.
    QTest::newRow("another core") << "A@c1:E A@c0:I S@c1:P:E" << 0 << QStringList() << "B1:2" << -1 << false << ""
                                  << "B1";
    // The data breakpoint is on the same core but does not count for program breakpoints: 1 held
    // less 1 checked gives 0, not 1.
    QTest::newRow("another kind: program") << "D@c0:E A@c0:E" << 0 << QStringList() << "B1:2" << 0 << true << ""
                                           << "";
    QTest::newRow("another kind: data") << "D@c0:E A@c0:E" << 1 << QStringList{"B0"} << "B0:0" << 1 << true << "B0"
                                        << "";
}

void TestResolveBreakpointsDialog::slotCounts()
{
    QFETCH(QString, breakpoints);
    QFETCH(int, resourceType);
    QFETCH(QStringList, toggled);
    QFETCH(QString, listed);
    QFETCH(int, free);
    QFETCH(bool, ok);
    QFETCH(QString, remove);
    QFETCH(QString, apply);

    BreakpointSet cSet(breakpoints);
    ResolveBreakpointsDialog cDialog(nullptr, "c0", resourceType);
    for (const auto& pBreakpoint : cSet.m_cList)
        cDialog.addBreakpoint(pBreakpoint.get());
    auto pTree = cDialog.findChild<QTreeWidget*>("treeWidget_breakpoints");
    for (const QString& cName : toggled)
        toggle(pTree, cName);
    // Compared after the toggles, unlike in filterAndMarks, so it also shows how marks pass
    // between a source and its addresses.
    QCOMPARE(namedListing(pTree), listed);
    checkSlots(cDialog, free, ok);
    QCOMPARE(names(cDialog.breakpointsToRemove()), remove);
    QCOMPARE(names(cDialog.breakpointsToApply()), apply);
}

void TestResolveBreakpointsDialog::deletedWhileOpen_data()
{
    QTest::addColumn<QString>("deleted"); // a breakpoint, or "B2.*" for the resolved addresses of B2
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("apply");

    // The case to compare the others with: B0 and B2.0 are Enabled and get unchecked, B1 and B2.1
    // are Insufficient and stay checked. B2 sorts first, so its addresses lead both lists.
    QTest::newRow("nothing") << "" << "B2.0 B0" << "B2.1 B1";
    QTest::newRow("an address breakpoint") << "B0" << "B2.0" << "B2.1 B1";
    QTest::newRow("a source breakpoint") << "B2" << "B0" << "B1";
    QTest::newRow("the addresses of a source breakpoint") << "B2.*" << "B0" << "B1";
}

// The engine may delete breakpoints or their resolved addresses inside the dialog's loop (a disconnect
// resets them): those are left out of both lists.
void TestResolveBreakpointsDialog::deletedWhileOpen()
{
    QFETCH(QString, deleted);
    QFETCH(QString, remove);
    QFETCH(QString, apply);

    BreakpointSet cSet("A@c0:E A@c0:I S@c0:I:EI");
    ResolveBreakpointsDialog cDialog(nullptr, "c0", 0);
    for (const auto& pBreakpoint : cSet.m_cList)
        cDialog.addBreakpoint(pBreakpoint.get());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        auto pTree = in_pDialog->findChild<QTreeWidget*>("treeWidget_breakpoints");
        // Both marks are changed before anything is deleted, because toggle reads names through
        // the pointers kept in the entries.
        toggle(pTree, "B0");
        toggle(pTree, "B2.0");
        // Tested first, since remove would find no breakpoint called "B2.*". The first two
        // characters are the name of the source, which stays in the set while its resolved
        // addresses go.
        if (deleted.endsWith(".*"))
            static_cast<SourceBreakpoint*>(cSet.find(deleted.left(2)))->unsetAll();
        else if (!deleted.isEmpty())
            cSet.remove(deleted);
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QVERIFY(cDialogs.wait());
    // names reads each returned breakpoint, so a deleted one left in a list would be used after
    // its end.
    QCOMPARE(names(cDialog.breakpointsToRemove()), remove);
    QCOMPARE(names(cDialog.breakpointsToApply()), apply);
}

// The columns, and source text from a file shown as it stands in the tool tip.
void TestResolveBreakpointsDialog::form()
{
    // The line holds both tags and a bare ampersand, which would be lost or altered if the tool
    // tip were taken as rich text unescaped. It is declared first because the text builder refers
    // to it.
    const std::string cLine = "if (a <b>c</b> && d) return;";
    SourceBreakpoint cSource(nullptr, [&cLine](SourceBreakpoint*) { return cLine; });
    cSource.setLocation("/src/main.c", 12);
    AddressBreakpoint cChild("c0", nullptr);
    cChild.setAddress(0x400);
    cSource.addBreakpoint(&cChild, true)->setState(Breakpoint::State::Enabled);
    ResolveBreakpointsDialog cDialog(nullptr, "c0", 0);
    // Without any entries nothing is held and nothing is checked, so the label already reads 0.
    QCOMPARE(cDialog.findChild<QLabel*>("label_slots_free")->text(), QStringLiteral("0"));
    cDialog.addBreakpoint(&cSource);
    auto pTree = cDialog.findChild<QTreeWidget*>("treeWidget_breakpoints");
    QVERIFY(pTree->isHeaderHidden());
    QCOMPARE(pTree->columnCount(), 3);
    QCOMPARE(QList<int>({pTree->columnWidth(0), pTree->columnWidth(1), pTree->columnWidth(2)}),
             QList<int>({450, 80, 80}));
    const QTreeWidgetItem* pItem = pTree->topLevelItem(0);
    QCOMPARE(pItem->text(0), cSource.toString());
    QCOMPARE(pItem->text(1), QString());
    QCOMPARE(pItem->text(2), QStringLiteral("Source"));
    QCOMPARE(pItem->font(0).family(), QStringLiteral("Monospace"));
    QCOMPARE(pItem->font(0).styleHint(), QFont::TypeWriter);
    QCOMPARE(pItem->textAlignment(0), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(pItem->textAlignment(1), int(Qt::AlignCenter));
    QCOMPARE(pItem->textAlignment(2), int(Qt::AlignCenter));
    const QString cTip = pItem->toolTip(0);
    QTextDocument cShown;
    // Qt uses the same test to choose how a tool tip is drawn, so the document shows what the user
    // would read, whether the dialog escapes the text or leaves it plain.
    if (Qt::mightBeRichText(cTip))
        cShown.setHtml(cTip);
    else
        cShown.setPlainText(cTip);
    QCOMPARE(cShown.toPlainText(), QString::fromStdString(cLine));
    QCOMPARE(cDialog.findChild<QLabel*>("label_slots_free")->text(), QStringLiteral("0"));
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestResolveBreakpointsDialog)
#include "tst_resolvebreakpointsdialog.moc"
