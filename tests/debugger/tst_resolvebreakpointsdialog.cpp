#include "debugger/dialogs/ResolveBreakpointsDialog.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include "DialogAnswerer.h"

#include <QRadioButton>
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
        address("A1", "c0", 0x100, State::Enabled);
        address("A2", "c0", 0x104, State::Insufficient);
        address("A3", "c1", 0x100, State::Enabled);
        address("A4", "c0", 0x108, State::Disabled);
        data("D1", "c0", State::Enabled);
        data("D2", "c1", State::Insufficient);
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

    void source(const char* in_pName, const std::string& in_cCore, const std::vector<int>& in_cStates)
    {
        auto pSource = std::make_unique<SourceBreakpoint>(nullptr, SourceBreakpoint::TextBuilder());
        pSource->setLocation(std::string("/src/") + in_pName + ".c", 7);
        for (std::size_t i = 0; i < in_cStates.size(); ++i) {
            AddressBreakpoint cChild(in_cCore, nullptr);
            cChild.setAddress(0x200 + 4 * i);
            Breakpoint* pChild = pSource->addBreakpoint(&cChild, true);
            pChild->setState(in_cStates[i]);
            pChild->setObjectName(QStringLiteral("%1.%2").arg(in_pName).arg(i));
        }
        keep(in_pName, std::move(pSource));
    }

    void keep(const char* in_pName, std::unique_ptr<Breakpoint> in_pBreakpoint)
    {
        in_pBreakpoint->setObjectName(QLatin1String(in_pName));
        m_cList.push_back(std::move(in_pBreakpoint));
    }

    std::vector<std::unique_ptr<Breakpoint>> m_cList;
};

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
    std::function<QString(QTreeWidgetItem*)> describe = [&describe](QTreeWidgetItem* in_pItem) {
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

} // namespace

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
};

void TestResolveBreakpointsDialog::filterAndMarks_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<QStringList>("toggled"); // top-level item, or "item/child"
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("apply");

    const QString cProgram = "0x100![symbolic information unavailable]:2 0x104![symbolic information unavailable]:2 "
                             "0x108![symbolic information unavailable]:0 !S1.c[7]:-"
                             "[0x200![symbolic information unavailable]:2 0x204![symbolic information unavailable]:2]";
    QTest::newRow("program, marks as shown") << "c0" << 0 << QStringList() << cProgram << "" << "A2 S1.1";
    QTest::newRow("program, choices changed") << "c0" << 0 << QStringList{"0", "2", "3/1"} << cProgram << "A1"
                                              << "A2 A4";
    QTest::newRow("program, child unchecked") << "c0" << 0 << QStringList{"3/0"} << cProgram << "S1.0"
                                              << "A2 S1.1";
    QTest::newRow("program on the other core")
        << "c1" << 0 << QStringList{"1/0"}
        << "0x100![symbolic information unavailable]:2 !S2.c[7]:-[0x200![symbolic information unavailable]:0]"
        << "" << "S2.0";
    QTest::newRow("data") << "c0" << 1 << QStringList() << "0x20-23!Trigger:None:2" << "" << "";
    QTest::newRow("data on the other core") << "c1" << 1 << QStringList() << "0x20-23!Trigger:None:2" << "" << "D2";
    QTest::newRow("trace start") << "c0" << 2 << QStringList() << "IN 0x0![symbolic information unavailable]:2"
                                 << "" << "T1";
    QTest::newRow("trace end") << "c0" << 3 << QStringList() << "" << "" << "";
    QTest::newRow("unknown core") << "c9" << 0 << QStringList() << "" << "" << "";
}

void TestResolveBreakpointsDialog::filterAndMarks()
{
    QFETCH(QString, core);
    QFETCH(int, resourceType);
    QFETCH(QStringList, toggled);
    QFETCH(QString, listed);
    QFETCH(QString, remove);
    QFETCH(QString, apply);
    Breakpoints cBreakpoints;
    ResolveBreakpointsDialog cDialog(nullptr, core.toStdString(), resourceType);
    for (const auto& pBreakpoint : cBreakpoints.m_cList)
        cDialog.addBreakpoint(pBreakpoint.get());
    auto pTree = cDialog.findChild<QTreeWidget*>();
    QVERIFY(pTree);
    QCOMPARE(listing(pTree), listed);

    for (const QString& cPath : toggled) {
        const QStringList cIndexes = cPath.split('/');
        QTreeWidgetItem* pItem = pTree->topLevelItem(cIndexes[0].toInt());
        if (cIndexes.size() > 1)
            pItem = pItem->child(cIndexes[1].toInt());
        pItem->setCheckState(0, pItem->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QCOMPARE(names(cDialog.breakpointsToRemove()), remove);
    QCOMPARE(names(cDialog.breakpointsToApply()), apply);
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
    pBreakpoints->setAutoExclusive(false);
    pBreakpoints->setChecked(false);
    QCOMPARE(cDialog.choice(), 0);
}

void TestResolveBreakpointsDialog::titles_data()
{
    QTest::addColumn<int>("resourceType");
    QTest::addColumn<QString>("title");

    QTest::newRow("program") << 0 << "c0: Resolve Program Breakpoint Conflict(s)";
    QTest::newRow("data") << 1 << "c0: Resolve Data Breakpoint Conflict(s)";
    QTest::newRow("trace start") << 2 << "c0: Resolve Start Tracepoint Conflict(s)";
    QTest::newRow("trace end") << 3 << "c0: Resolve End Tracepoint Conflict(s)";
    QTest::newRow("unknown") << 4 << "c0: Resolve  Conflict(s)";
}

void TestResolveBreakpointsDialog::titles()
{
    QFETCH(int, resourceType);
    QFETCH(QString, title);
    ResolveBreakpointsDialog cDialog(nullptr, "c0", resourceType);
    QCOMPARE(cDialog.windowTitle(), title);
}

// The user's marks and choice made inside the dialog's own loop reach the caller after exec.
void TestResolveBreakpointsDialog::runModally()
{
    Breakpoints cBreakpoints;
    for (bool bAccept : {true, false}) {
        ResolveBreakpointsDialog cDialog(nullptr, "c0", 0);
        for (const auto& pBreakpoint : cBreakpoints.m_cList)
            cDialog.addBreakpoint(pBreakpoint.get());
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.run([bAccept](QWidget* in_pDialog) {
            in_pDialog->findChild<QTreeWidget*>()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            in_pDialog->findChild<QRadioButton*>("radioButton_reset")->click();
            bAccept ? static_cast<QDialog*>(in_pDialog)->accept() : static_cast<QDialog*>(in_pDialog)->reject();
        }).withText("c0: Resolve Program Breakpoint Conflict(s)");
        QCOMPARE(cDialog.exec(), bAccept ? 1 : 0);
        QVERIFY(cDialogs.wait());
        QCOMPARE(cDialog.choice(), 2);
        QCOMPARE(names(cDialog.breakpointsToRemove()), QStringLiteral("A1"));
    }
}

QTEST_MAIN(TestResolveBreakpointsDialog)
#include "tst_resolvebreakpointsdialog.moc"
