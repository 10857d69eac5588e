/*
 * Drives the registers view in a real window against a simulated core and checks both what the
 * items show and what the core holds. One copy of the demo kit serves the whole run, while
 * services, breakpoint handler, view and three register values are set up anew for each data row.
 * Tests act on the view and then compare item texts with the register read back directly through
 * the core library, past the view. That same library also counts its calls and fails on request,
 * so tests can prove that a read or write did or did not happen. Cleanup lifts the faults first,
 * then drops the view before the services it points to.
 */
#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "debugger/core/CoreRegisters.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/dialogs/DataBreakpointDialog.h"
#include "debugger/engine/DataBreakpoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Morvanth::Debugger;
using TestSupport::TestCoreServices;

namespace {

const char* const s_pCore = "device://sim/solo/cpu0";

// The settings keys that expandedItemsSaved looks up begin with the same "Registers" text, so a
// change here has to be matched there.
CoreViewDescriptor registersRow()
{
    return {ViewRegisters, QStringLiteral("Registers"), QStringLiteral("Docks.Register"), Qt::RightDockWidgetArea, 1,
            QKeySequence()};
}

// The registers view that logs the flags of its refreshes.
class LoggingRegisters : public CoreRegisters
{
public:
    using CoreRegisters::CoreRegisters;
    // Kept in call order, so hiddenViewDefersWork can compare the positions of two kinds of
    // refresh.
    QList<int> refreshes;

    // Records the flags before handing on to the base class, so a refresh is listed even if it
    // changes nothing, and the view behaves as it would without the log.
    bool refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags) override
    {
        refreshes.append(in_nFlags);
        return CoreRegisters::refreshItems(in_pFrom, in_nFlags);
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration: initTestCase once, then init and
// cleanup around every row that a _data slot supplies. A row can therefore rely on the register
// values init writes and need not undo its own writes.
class TestCoreRegisters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formats_data();
    void formats();
    void fieldWrites_data();
    void fieldWrites();
    void fieldOfUnreadableRegisterRefused();
    void readSensitiveRegister();
    void formatEntries();
    void placeholders_data();
    void placeholders();
    void eachStopDecidesAfresh();
    void placeholderDuringAFieldWrite();
    void unreadValueCommitted_data();
    void unreadValueCommitted();
    void selectByName_data();
    void selectByName();
    void search_data();
    void search();
    void commits_data();
    void commits();
    void memoryEntries_data();
    void memoryEntries();
    void valueAddressIsWide();
    void dataBreakpoint();
    void hiddenViewDefersWork();
    void firstPassAfterAStopReads_data();
    void firstPassAfterAStopReads();
    void expandedItemsSaved();
    void textsShownWhole_data();
    void textsShownWhole();

private:
    // Finds a function by name in the library of the kit copy, the same kit that init opens, so
    // counters and faults concern the library the view works with. Nothing checks F against the
    // real signature; the caller has to spell it correctly.
    template <typename F>
    F control(const char* in_pName)
    {
        return TestSupport::loadedFunction<F>(m_cKit + "/lib/libsimcd.so", in_pName);
    }
    // A running total that also includes calls made by the helpers here, so tests take it before
    // and after an action and compare the difference.
    long calls(const char* in_pFunction) { return control<long (*)(const char*)>("sim_call_count")(in_pFunction); }
    // Tests rely on one failing call using up one of in_nCount. With a count of 1, the first read
    // inside the view fails and a registerHex right after it succeeds.
    void inject(const char* in_pFunction, int in_nCode, int in_nCount)
    {
        control<int (*)(const char*, int, int)>("sim_inject")(in_pFunction, in_nCode, in_nCount);
    }
    // Writes a register through the library, the text in hex.
    bool setRegister(uint32_t in_nIndex, const char* in_pHex);
    // Returns an empty string if the read fails. The text has no leading zeros: 0x000000F5 comes
    // back as "F5".
    QString registerHex(uint32_t in_nIndex);
    // Gives null for a path the tree does not have. Rows can be replaced when the view updates, so
    // look the item up again rather than keep the pointer across a change to a placeholder.
    QTreeWidgetItem* item(const QString& in_cPath) { return m_pView->findItem(in_cPath, nullptr, false); }
    // Opens the editor on the item's value and commits the text as a user would.
    void commit(QTreeWidgetItem* in_pItem, const QString& in_cText);
    // Replaces the current view by in_pView and takes ownership of it; item pointers from the old
    // view are invalid afterwards.
    void makeView(CoreRegisters* in_pView);
    QModelIndex indexOf(QTreeWidgetItem* in_pItem, int in_nColumn);

    // Holds the kit copy, the registry file and the settings files, and removes them when the test
    // object is destroyed.
    QTemporaryDir m_cDir;
    QString m_cKit;
    // Lent to each services object by address, hence declared before m_pServices so that it is
    // destroyed later.
    Morvanth::Vrn::Debugger::BreakpointIcons m_cIcons;
    std::unique_ptr<TestCoreServices> m_pServices;
    // The services hold a plain pointer to this handler, so cleanup resets the services first.
    std::unique_ptr<Morvanth::Vrn::Debugger::BreakpointHandler> m_pBreakpoints;
    // Owned, though a plain pointer: makeView and cleanup delete it. It uses the services and must
    // go before them.
    CoreRegisters* m_pView = nullptr;
};

void TestCoreRegisters::initTestCase()
{
    // Sends QStandardPaths to its test locations, so the run does not touch the user's own
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    // Set before init opens a kit for the first time, so the registry path already points into the
    // temporary directory.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    m_cKit = m_cDir.path() + "/kit";
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
}

void TestCoreRegisters::init()
{
    m_pServices.reset(new TestCoreServices);
    m_pBreakpoints.reset(new Morvanth::Vrn::Debugger::BreakpointHandler);
    m_pServices->setBreakpointIcons(&m_cIcons);
    m_pServices->setBreakpointManager(m_pBreakpoints.get());
    // The short-circuit keeps the order: attach is tried only on an opened kit, and the register
    // writes below need the handle that attaching gives.
    QVERIFY(m_pServices->openKit(m_cKit) && m_pServices->attach("cpu0", s_pCore));
    // Index 17 is psr, 18 is cycles and 0 is r0. They are written before the view exists, so its
    // first update already reads these values, and many expected texts below derive from them.
    QVERIFY(setRegister(17, "F00000F5") && setRegister(18, "AB0012345678") && setRegister(0, "20000010"));
    makeView(new CoreRegisters(m_pServices.get()));
}

void TestCoreRegisters::makeView(CoreRegisters* in_pView)
{
    delete m_pView;
    m_pView = in_pView;
    m_pView->createLayout(registersRow(), nullptr);
    m_pView->resize(500, 700);
    m_pView->show();
    // A failing QVERIFY returns only from this helper, not from its caller; the failure is still
    // recorded for the running test.
    QVERIFY(QTest::qWaitForWindowExposed(m_pView));
    // The view first hears of the core, then makes it current, then reads it. The second argument
    // of updateData selects the high-priority pass.
    m_pView->coreListUpdated({"cpu0"});
    m_pView->setCurrentCore("cpu0");
    m_pView->updateData(nullptr, true, true);
    QVERIFY(item("/r0"));
}

void TestCoreRegisters::cleanup()
{
    // Faults can outlive a test: the commits row with two refusals makes just one write and leaves
    // the other waiting. Without this call it would hit the register writes of the next init.
    control<void (*)()>("sim_clear_faults")();
    delete m_pView;
    m_pView = nullptr;
    // Looked at after the view is deleted, so anything its destruction adds to the list counts
    // too.
    QVERIFY(m_pServices->unexpected.empty());
    m_pServices.reset();
    m_pBreakpoints.reset();
}

// Format 5 is the hex format, as in the format columns below. The library allocates the data while
// parsing, so it is also the library that frees it, whether or not the write succeeded; if parsing
// fails, the function leaves before there is anything to free.
bool TestCoreRegisters::setRegister(uint32_t in_nIndex, const char* in_pHex)
{
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    void* pData = nullptr;
    if (pApi->cd_variable_string_to_data(5, in_pHex, &pData) != 0)
        return false;
    const int nResult = pApi->cd_write_register_set(m_pServices->handle("cpu0"), &in_nIndex, &pData, 1);
    pApi->cd_free_variable_data(pData);
    return nResult == 0;
}

// Reads past the view, so a test can tell what the core holds from what the item shows. It is
// itself a cd_read_register_set call: it raises that count and would use up a waiting read fault.
QString TestCoreRegisters::registerHex(uint32_t in_nIndex)
{
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    void* pData = nullptr;
    const char* pText = nullptr;
    if (pApi->cd_read_register_set(m_pServices->handle("cpu0"), &in_nIndex, &pData, 1) != 0)
        return QString();
    pApi->cd_variable_data_to_string(5, pData, &pText);
    // Copied into a QString first, because the library's text is released on the next line.
    const QString cText = QString::fromLatin1(pText);
    pApi->cd_free_string(pText);
    pApi->cd_free_variable_data(pData);
    return cText;
}

void TestCoreRegisters::commit(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    QVERIFY(m_pView->beginEdit(in_pItem));
    // The editor is a child of the tree's viewport while an edit is open, which is how the test
    // reaches it without an accessor.
    auto* pEditor = m_pView->tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    pEditor->setText(in_cText);
    QTest::keyClick(pEditor, Qt::Key_Enter);
    // Waits in the event loop until the view has no edit item, so callers can check the core and
    // the item straight after.
    QTRY_VERIFY(!m_pView->editItem());
}

// psr holds 0xF00000F5 (flags 1111, level 1111, mode 101), cycles 0x0000AB0012345678; the widest register
// has 64 bits, so hex texts are right-aligned to 18 characters.
void TestCoreRegisters::formats_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("text");
    // The low byte F5 is 1111 0101, and its last three bits, 101, are the mode: 5 in octal and
    // 0x05 in hex.
    QTest::newRow("3-bit field in binary") << "/psr/mode" << 1 << false << "101";
    QTest::newRow("3-bit field in octal") << "/psr/mode" << 2 << false << "5";
    // The width 18 is "0x" plus the 16 digits of a 64-bit register, so the four characters of 0x05
    // follow 14 spaces.
    QTest::newRow("3-bit field in hex") << "/psr/mode" << 5 << false << QString("0x05").rightJustified(18);
    // Level is bits 4 to 7, here 1111, which is -1 as a signed 4-bit number.
    QTest::newRow("signed field, two's complement") << "/psr/level" << 4 << false << "-1";
    QTest::newRow("32-bit register in hex") << "/psr" << 5 << false << QString("0xF00000F5").rightJustified(18);
    QTest::newRow("64-bit register in hex") << "/cycles" << 5 << false << "0x0000AB0012345678";
    // Epoch starts at bit 40: 0xAB0012345678 shifted right by 40 is 0xAB, or 171. Arithmetic in 32
    // bits would lose it.
    QTest::newRow("field above bit 31") << "/cycles/epoch" << 3 << false << "171";
    QTest::newRow("field of 32 bits in hex") << "/cycles/count" << 5 << false << QString("0x12345678").rightJustified(18);
    QTest::newRow("unsigned alone when chosen") << "/psr" << 3 << false << "4026532085";
    // The same format gives two texts. Updating the one item shows the unsigned number alone,
    // while a refresh of the tree puts the hex text in front and the number in brackets.
    QTest::newRow("unsigned after hex on refresh")
        << "/psr" << 3 << true << QString("0xF00000F5").rightJustified(18) + " (4026532085)";
}

void TestCoreRegisters::formats()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(bool, refresh);
    QFETCH(QString, text);
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pItem = item(path);
    QVERIFY(pItem);
    // Written straight into the entry, past the menu, so the text stays as it was until the
    // refresh or update below.
    m_pView->entryOf(pItem)->format = format;
    if (refresh)
        m_pView->refreshItems(nullptr, CoreTreeValues::HighPriorityFlag | CoreTreeValues::MarkFlag);
    else
        m_pView->updateItem(pItem, CoreTreeValues::HighPriorityFlag | CoreTreeValues::MarkFlag);
    // Compared without trimming, so the padding is under test as well.
    QCOMPARE(pItem->text(1), text);
}

void TestCoreRegisters::fieldWrites_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("hex");
    // Clearing bits 28 to 31 of 0xF00000F5 leaves 0x000000F5, which registerHex returns as "F5".
    QTest::newRow("4 bits at bit 28 cleared") << "/psr/flags" << 1 << "0" << 17u << "F5";
    // -2 in four bits is 1110, or E, so the level digit turns from F to E and the rest of the
    // register stays.
    QTest::newRow("signed field") << "/psr/level" << 4 << "-2" << 17u << "F00000E5";
    // Epoch 1 at bit 40 is 0x10000000000; together with the untouched lower half 12345678 this
    // gives 10012345678.
    QTest::newRow("field above bit 31 keeps the upper half") << "/cycles/epoch" << 1 << "1" << 18u << "10012345678";
    QTest::newRow("register in hex") << "/r1" << 5 << "0x1234" << 1u << "1234";
}

void TestCoreRegisters::fieldWrites()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(uint, index);
    QFETCH(QString, hex);
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pItem = item(path);
    m_pView->entryOf(pItem)->format = format;
    commit(pItem, typed);
    QCOMPARE(registerHex(index), hex);
    // A hex entry comes back filled to eight digits, so typing 0x1234 shows 0x00001234. The other
    // rows show just what was typed.
    QCOMPARE(pItem->text(1).trimmed(), typed.startsWith("0x") ? "0x" + hex.rightJustified(8, '0') : typed);
}

// A field write whose register cannot be read is refused: it would clear the register's other bits.
void TestCoreRegisters::fieldOfUnreadableRegisterRefused()
{
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pItem = item("/psr/mode");
    // One fault is enough because write is called directly. Through the editor, a field is still
    // written after one failed read and refused only after two, as unreadValueCommitted checks.
    inject("cd_read_register_set", 13, 1);
    QVERIFY(!m_pView->write(pItem, "0"));
    // The fault is used up by now, so this read succeeds and shows that the register was left
    // alone.
    QCOMPARE(registerHex(17), QString("F00000F5"));
    QVERIFY(!m_pServices->systemInfo.empty());
}

// Reading this register has an effect: the simulated value goes from 0 to 1 between two reads. The
// view must therefore read it only when the user asks, by a double-click or by starting an edit,
// and show "-" until then.
void TestCoreRegisters::readSensitiveRegister()
{
    auto pReads = control<long (*)(void*)>("sim_status_reads");
    void* pHandle = m_pServices->handle("cpu0");
    QTreeWidgetItem* pStatus = item("/status");
    QCOMPARE(pStatus->text(1), QString("-"));
    QCOMPARE(pStatus->toolTip(2), QString("Read Sensitive\nDouble-click to read"));
    // Passes without an icon on the item if the icon set itself has none at 55.
    QVERIFY(!pStatus->icon(2).isNull() || m_cIcons[55].isNull());
    for (int i = 0; i < 3; ++i)
        m_pView->updateData(nullptr, true, true);
    QCOMPARE(pReads(pHandle), 0L);

    m_pView->onItemDoubleClicked(pStatus, 2);
    QCOMPARE(pReads(pHandle), 1L);
    QCOMPARE(pStatus->text(1).trimmed(), QString("0x00000000"));
    // One read on request does not make the register part of later updates: the count stays at 1.
    m_pView->updateData(nullptr, true, true);
    QCOMPARE(pReads(pHandle), 1L);

    // Starting an edit reads afresh, so the user edits the present value, 1, and not the 0 shown
    // since the double-click.
    QVERIFY(m_pView->beginEdit(pStatus));
    QCOMPARE(pStatus->text(1), QString("0x00000001").rightJustified(18));
    QCOMPARE(pReads(pHandle), 2L);
}

void TestCoreRegisters::formatEntries()
{
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pMode = item("/psr/mode");
    m_pView->tree()->setCurrentItem(pMode);
    m_pView->prepareContextMenu(pMode, nullptr);
    QStringList cFormats;
    QAction* pOctal = nullptr;
    // The format entries are told from the tree's other actions by their "-> " prefix, which
    // mid(3) cuts off; a star marks the checked one.
    for (QAction* pAction : m_pView->tree()->actions()) {
        if (!pAction->text().startsWith("-> "))
            continue;
        cFormats << pAction->text().mid(3) + (pAction->isChecked() ? "*" : "");
        if (pAction->text() == "-> octal")
            pOctal = pAction;
    }
    // Also ensures that pOctal was found before it is triggered, since a mismatch ends the test
    // here.
    QCOMPARE(cFormats, QStringList({"binary*", "octal", "unsigned", "signed", "hex", "symbolic", "char", "ascii",
                                    "scientific", "float", "fractional Q1.x", "symbolic (alt)"}));
    QTreeWidgetItem* pFlags = item("/psr/flags");
    // Taken before the trigger, to show that a new format for mode leaves the colour of its
    // neighbour alone.
    const QColor cFlagsColour = pFlags->foreground(1).color();
    pOctal->trigger();
    QCOMPARE(pMode->text(1), QString("5"));
    QCOMPARE(pFlags->foreground(1).color(), cFlagsColour);
}

// An empty items list means that the registers themselves are shown. The rows also fix the order
// of the decisions: "not active" has no symbols either, yet shows "Core Unavailable", so the state
// is looked at before the symbols, and the source only once both are in order.
void TestCoreRegisters::placeholders_data()
{
    QTest::addColumn<bool>("kitProtected");
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("kit not protected") << false << false << int(Paused) << false << QStringList();
    QTest::newRow("no symbols") << true << false << int(Paused) << false
                                << QStringList({"Content Protected", "(double-click to add symbols)"});
    QTest::newRow("not active") << true << false << int(Unpowered) << false
                                << QStringList({"Core Unavailable", "(state not suitable for debugging)"});
    QTest::newRow("no source here") << true << true << int(Paused) << false
                                    << QStringList({"Content Unavailable", "(no symbol information for current location)"});
    QTest::newRow("source here") << true << true << int(Paused) << true << QStringList();
}

void TestCoreRegisters::placeholders()
{
    QFETCH(bool, kitProtected);
    QFETCH(bool, symbols);
    QFETCH(int, state);
    QFETCH(bool, source);
    QFETCH(QStringList, items);
    m_pServices->kitProtected = kitProtected;
    if (symbols)
        m_pServices->withSymbols.insert("cpu0");
    m_pServices->sourceFound = source;
    m_pServices->setCoreState("cpu0", state);
    m_pView->updateData(nullptr, true, true);
    QStringList cShown;
    for (int i = 0; i < m_pView->tree()->topLevelItemCount(); ++i)
        cShown << m_pView->tree()->topLevelItem(i)->text(0);
    if (items.isEmpty()) {
        QVERIFY(cShown.contains("psr"));
        return;
    }
    QCOMPARE(cShown, items);
    // The first row's tooltip repeats the text of the second row.
    QCOMPARE(m_pView->tree()->topLevelItem(0)->toolTip(0), items.at(1));
    emit m_pView->tree()->itemDoubleClicked(m_pView->tree()->topLevelItem(1), 0);
    // Tests for an empty list first, since back() on an empty vector is undefined.
    const bool bAsked = !m_pServices->requests.empty() && m_pServices->requests.back() == "add symbol file cpu0 ''";
    // Works in both directions: a double-click asks for a symbol file under "Content Protected"
    // and must not do so under the other placeholders.
    QCOMPARE(bAsked, items.first() == "Content Protected");
}

// On a protected kit with symbols, each stop shows the registers where the core stopped with source and the
// placeholder elsewhere, whatever earlier stops showed.
void TestCoreRegisters::eachStopDecidesAfresh()
{
    m_pServices->kitProtected = true;
    m_pServices->withSymbols.insert("cpu0");
    // Covers the change in both directions and two stops without source in a row.
    for (const bool bSource : {true, false, true, false, false, true}) {
        m_pServices->sourceFound = bSource;
        m_pView->updateData(nullptr, true, true);
        const QString cFirst = m_pView->tree()->topLevelItemCount() ? m_pView->tree()->topLevelItem(0)->text(0) : QString();
        QVERIFY2(bSource ? item("/r0") != nullptr : cFirst == "Content Unavailable", qPrintable(cFirst));
        // Checks the value too, so rows that come back without being read again would fail.
        if (bSource)
            QCOMPARE(item("/r0")->text(1).trimmed(), QStringLiteral("0x20000010"));
    }
}

// A field write after which the core has no source where it stands turns the view into its placeholder: the
// rows go, and none of them is used after (AddressSanitizer tells); the next stop with source shows them.
void TestCoreRegisters::placeholderDuringAFieldWrite()
{
    m_pServices->kitProtected = true;
    m_pServices->withSymbols.insert("cpu0");
    m_pServices->sourceFound = true;
    m_pView->updateData(nullptr, true, true);
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pMode = item("/psr/mode");
    QVERIFY(pMode && m_pView->beginEdit(pMode));
    auto* pEditor = m_pView->tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    // Changed while the editor is open, so the write goes ahead and the update after it is the one
    // that finds no source.
    m_pServices->sourceFound = false;
    pEditor->setText("0");
    QTest::keyClick(pEditor, Qt::Key_Enter);
    // The edit has to end although its row is gone. From the key press on, pMode may point to a
    // deleted item, so the checks below look items up by path.
    QTRY_VERIFY(!m_pView->editItem());
    // Mode goes from 101 to 000, which turns F5 into F0: the write reached the core before the
    // rows went.
    QCOMPARE(registerHex(17), QString("F00000F0"));
    QVERIFY(!item("/psr"));
    m_pServices->sourceFound = true;
    m_pView->updateData(nullptr, true, true);
    QVERIFY(item("/psr/mode"));
}

// A whole register needs no earlier value, so a failed read does not stop its write. A field needs
// the other bits: after one failure a further read supplies them and F5 becomes F0, after two the
// register keeps F5 and the user is told.
void TestCoreRegisters::unreadValueCommitted_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("failedReads");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("told");
    QTest::newRow("register written") << "/r0" << "0x30" << 1 << 0u << "30" << false;
    QTest::newRow("field merged and written") << "/psr/mode" << "0" << 1 << 17u << "F00000F0" << false;
    QTest::newRow("field of a register still unreadable: told") << "/psr/mode" << "0" << 2 << 17u << "F00000F5" << true;
}

// A value whose read fails when the edit is committed is written all the same, or the user is told why not.
void TestCoreRegisters::unreadValueCommitted()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(int, failedReads);
    QFETCH(uint, index);
    QFETCH(QString, value);
    QFETCH(bool, told);
    m_pView->tree()->expandAll();
    QTreeWidgetItem* pItem = item(path);
    QVERIFY(pItem && m_pView->beginEdit(pItem));
    auto* pEditor = m_pView->tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    pEditor->setText(typed);
    // Injected after beginEdit, so the edit opens normally and the failures fall on the commit.
    inject("cd_read_register_set", 13, failedReads);
    QTest::keyClick(pEditor, Qt::Key_Enter);
    QTRY_VERIFY(!m_pView->editItem());
    QCOMPARE(registerHex(index), value);
    QCOMPARE(!m_pServices->systemInfo.empty(), told);
}

// Alternatives are separated by "|" and tried in order: "sp|pc" stops at sp, and "nothing|pc" goes
// on to pc.
void TestCoreRegisters::selectByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hit");
    QTest::newRow("first alternative") << "sp|pc" << "sp";
    QTest::newRow("second alternative") << "nothing|pc" << "pc";
    QTest::newRow("ignoring case") << "PSR" << "psr";
    QTest::newRow("field in a collapsed register") << "x|Mode" << "mode";
    QTest::newRow("no register") << "zz|yy" << "";
}

void TestCoreRegisters::selectByName()
{
    QFETCH(QString, name);
    QFETCH(QString, hit);
    // A name meant for another core is ignored, even though cpu0 has a pc as well.
    m_pView->selectByName("cpu1", "pc");
    QVERIFY(!m_pView->searchHit());
    m_pView->selectByName("cpu0", name);
    QCOMPARE(m_pView->searchHit() ? m_pView->searchHit()->text(0) : QString(), hit);
    // A field found inside a collapsed register must be made visible, so its parent is opened.
    if (hit == "mode")
        QVERIFY(item("/psr")->isExpanded());
}

// Steps: "t:text" types into the search box, "n" next, "p" previous, "s:value" sets the spin box.
void TestCoreRegisters::search_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("hit");
    QTest::newRow("first match") << QStringList{"t:r1"} << "r1";
    QTest::newRow("next") << QStringList{"t:r1", "n", "n"} << "r11";
    // The matches for r1 form a ring of four: r1, one more, r11 and r15. Two steps from r1 reach
    // r11, four come back to r1, and one step backward gives r15.
    QTest::newRow("next wraps to the first") << QStringList{"t:r1", "n", "n", "n", "n"} << "r1";
    QTest::newRow("previous wraps to the last") << QStringList{"t:r1", "p"} << "r15";
    // The direction of the change counts, not the number: going down to -1 and then to -2 is two
    // steps forward, and going up to 1 is one step backward.
    QTest::newRow("spin down steps forward") << QStringList{"t:r1", "s:-1", "s:-2"} << "r11";
    QTest::newRow("spin up steps backward") << QStringList{"t:r1", "s:1"} << "r15";
    QTest::newRow("no match clears") << QStringList{"t:r1", "t:qq"} << "";
    QTest::newRow("empty text clears") << QStringList{"t:r1", "t:"} << "";
    QTest::newRow("next without hit") << QStringList{"n"} << "";
    QTest::newRow("match in a collapsed subtree") << QStringList{"t:epo"} << "epoch";
}

void TestCoreRegisters::search()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, hit);
    // Steps run in order on the same view, so each one starts from the hit the previous one left.
    for (const QString& cStep : steps) {
        if (cStep.startsWith("t:"))
            m_pView->searchBox()->setText(cStep.mid(2));
        else if (cStep == "n")
            QTest::keyClick(m_pView->searchBox(), Qt::Key_Down);
        else if (cStep == "p")
            QTest::keyClick(m_pView->searchBox(), Qt::Key_Up);
        else
            m_pView->searchSpin()->setValue(cStep.mid(2).toInt());
    }
    QTreeWidgetItem* pHit = m_pView->searchHit();
    QCOMPARE(pHit ? pHit->text(0) : QString(), hit);
    // A hit is marked bold, made the current item and brought into view by expanding its parent.
    if (pHit) {
        QVERIFY(pHit->font(0).bold());
        QCOMPARE(m_pView->tree()->currentItem(), pHit);
        QVERIFY(!pHit->parent() || pHit->parent()->isExpanded());
    }
}

// After every commit the item shows what the core holds.
void TestCoreRegisters::commits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<long>("writes");
    QTest::addColumn<QString>("value");
    // r0 already holds 0x20000010, so the commit makes no call to the library at all.
    QTest::newRow("same text writes nothing") << "0x20000010" << 0 << 0L << "20000010";
    QTest::newRow("written") << "0x30" << 0 << 1L << "30";
    QTest::newRow("refused: the old text is not written back") << "0x30" << 1 << 1L << "20000010";
    // A retry, or writing the old text back, would use up the second refusal and raise the count
    // to 2.
    QTest::newRow("refused, a second refusal waiting: one write") << "0x30" << 2 << 1L << "20000010";
}

void TestCoreRegisters::commits()
{
    QFETCH(QString, typed);
    QFETCH(int, refusals);
    QFETCH(long, writes);
    QFETCH(QString, value);
    QTreeWidgetItem* pR0 = item("/r0");
    // The register writes in init count too, hence the difference rather than the total.
    const long nBefore = calls("cd_write_register_set");
    if (refusals)
        inject("cd_write_register_set", 13, refusals);
    commit(pR0, typed);
    QCOMPARE(calls("cd_write_register_set") - nBefore, writes);
    QCOMPARE(registerHex(0), value);
    QCOMPARE(pR0->text(1).trimmed(), "0x" + value.rightJustified(8, '0'));
    // The typed text does not stay: the item shows the value as a refresh does, right-aligned.
    QCOMPARE(pR0->text(1), ("0x" + value.rightJustified(8, '0')).rightJustified(18, ' '));
}

// A space of -1 enables the entries of every space, while 1 leaves only the data entry enabled.
void TestCoreRegisters::memoryEntries_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("every space") << -1 << QStringList({"Show program  (*)", "Show data  (*)"});
    QTest::newRow("only space 1") << 1 << QStringList({"Show data  (*)"});
}

void TestCoreRegisters::memoryEntries()
{
    QFETCH(int, space);
    QFETCH(QStringList, enabled);
    QTreeWidgetItem* pR0 = item("/r0");
    m_pView->tree()->setCurrentItem(pR0);
    m_pView->createMemoryMenu(pR0, true, space, nullptr, nullptr);
    QStringList cEnabled;
    QAction* pData = nullptr;
    QAction* pDisassembly = nullptr;
    for (QAction* pAction : m_pView->tree()->actions()) {
        // Only enabled entries are gathered, so an entry that is present but greyed out does not
        // count.
        if (pAction->text().startsWith("Show ") && pAction->text().endsWith("(*)") && pAction->isEnabled())
            cEnabled << pAction->text();
        if (pAction->text() == "Show data  (*)")
            pData = pAction;
        if (pAction->text() == "Show Disassembly")
            pDisassembly = pAction;
    }
    // Both rows expect the data entry, so once this holds pData is set and can be triggered.
    QCOMPARE(cEnabled, enabled);
    pData->trigger();
    pDisassembly->trigger();
    // The address is the value held in r0, not anything about r0 itself. The data entry passes
    // space 1 and the disassembly passes 0, in the order of the two triggers.
    QCOMPARE(m_pServices->requests,
             std::vector<std::string>({"memory cpu0 0x20000010/1", "disassembler cpu0 0x20000010/0"}));
}

// A value taken as an address keeps all 64 bits.
void TestCoreRegisters::valueAddressIsWide()
{
    // Both start at 0, so the 0xff and the wide address checked below can only come from the call.
    uchar nSpace = 0;
    quint64 nAddress = 0;
    QVERIFY(m_pView->valueAddress(item("/cycles"), nSpace, nAddress));
    QCOMPARE(nAddress, Q_UINT64_C(0x0000AB0012345678));
    QCOMPARE(int(nSpace), 0xff);
}

void TestCoreRegisters::dataBreakpoint()
{
    m_pView->tree()->setCurrentItem(item("/r0"));
    TestSupport::DialogAnswerer cDialogs;
    // The answer is set up before the dialog opens. Its start address must already be the value of
    // r0, the current item.
    cDialogs.run([](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<DataBreakpointDialog*>(in_pDialog);
        QVERIFY(pDialog);
        QCOMPARE(pDialog->startAddress(), Q_UINT64_C(0x20000010));
        // The arguments are read and write in that order, as the isWrite and isRead checks at the
        // end show.
        pDialog->setTrigger(false, true);
        pDialog->accept();
    });
    m_pView->onDataBreakpoint();
    QVERIFY(cDialogs.wait());
    QCOMPARE(m_pBreakpoints->size(), 1);
    auto* pBreakpoint = qobject_cast<DataBreakpoint*>(m_pBreakpoints->at(0));
    QVERIFY(pBreakpoint);
    QCOMPARE(pBreakpoint->coreName(), std::string("cpu0"));
    QCOMPARE(pBreakpoint->startAddress(), Q_UINT64_C(0x20000010));
    QVERIFY(pBreakpoint->isWrite() && !pBreakpoint->isRead());
}

// Tabbed away, the view reads nothing on a stop; brought to front, it refreshes high priority first.
void TestCoreRegisters::hiddenViewDefersWork()
{
    QMainWindow cWindow;
    // The dock takes over the view and the window the dock, so all of them go when cWindow leaves
    // scope, before cleanup resets the services.
    auto* pView = new LoggingRegisters(m_pServices.get());
    pView->createLayout(registersRow(), nullptr);
    auto* pDock = new QDockWidget("Registers", &cWindow);
    pDock->setWidget(pView);
    auto* pOther = new QDockWidget("Other", &cWindow);
    pOther->setWidget(new QWidget);
    cWindow.addDockWidget(Qt::RightDockWidgetArea, pDock);
    cWindow.addDockWidget(Qt::RightDockWidgetArea, pOther);
    cWindow.tabifyDockWidget(pDock, pOther);
    cWindow.resize(600, 600);
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    QTRY_VERIFY(cWindow.findChild<QTabBar*>());
    QTabBar* pFirstTabs = cWindow.findChild<QTabBar*>();
    // Picks the tab by its text, so the test does not depend on the order in which the docks were
    // tabbed.
    pFirstTabs->setCurrentIndex(pFirstTabs->tabText(0) == "Registers" ? 0 : 1);
    QTRY_VERIFY(pView->isVisible());
    pView->coreListUpdated({"cpu0"});
    pView->setCurrentCore("cpu0");
    pView->updateData(nullptr, true, true);
    QVERIFY(pView->findItem("/r0", nullptr, false));

    QTabBar* pTabs = cWindow.findChild<QTabBar*>();
    QVERIFY(pTabs && pTabs->count() == 2);
    const int nOwnTab = pTabs->tabText(0) == "Registers" ? 0 : 1;
    // With exactly two tabs, checked above, 1 minus the own index is the other one.
    pTabs->setCurrentIndex(1 - nOwnTab);
    QTRY_VERIFY(!pView->isViewVisible());
    // The count is for the whole library, but m_pView is not driven in this test, so a rise would
    // come from pView.
    const long nReads = calls("cd_read_register_set");
    pView->currentCoreStateChanged(Paused);
    pView->updateData(nullptr, true, false);
    // A stop with a high-priority and a low-priority pass: neither may read while the view is
    // hidden.
    pView->updateData(nullptr, false, false);
    QCOMPARE(calls("cd_read_register_set"), nReads);

    // Emptied before the tab changes, so the positions found below belong to the refreshes made on
    // coming to front.
    pView->refreshes.clear();
    pTabs->setCurrentIndex(nOwnTab);
    QTRY_VERIFY(calls("cd_read_register_set") > nReads);
    const int nHigh = pView->refreshes.indexOf(CoreTreeValues::HighPriorityFlag | 3);
    const int nLow = pView->refreshes.indexOf(3);
    // indexOf gives -1 for a missing entry, so this demands that both refreshes took place and
    // that the high-priority one came first.
    QVERIFY(nHigh >= 0 && nLow > nHigh);
}

void TestCoreRegisters::firstPassAfterAStopReads_data()
{
    QTest::addColumn<bool>("highPriority"); // the pass that comes first after the stop
    QTest::newRow("high priority first") << true;
    QTest::newRow("low priority first") << false;
}

// The stop's first update shows the registers the core stopped with, whichever pass it is; a low-priority pass
// without a stop before it reads nothing.
void TestCoreRegisters::firstPassAfterAStopReads()
{
    QFETCH(bool, highPriority);
    QTreeWidgetItem* pR0 = item("/r0");
    QVERIFY(pR0);
    // Rules out that the new value was on show before the stop, which would make the check below
    // meaningless.
    QVERIFY(!pR0->text(1).contains(QStringLiteral("12345678")));
    m_pView->coreStateChanged(QStringLiteral("cpu0"), Running);
    // Written between Running and Paused, as if the program had changed r0 on its way to the stop.
    QVERIFY(setRegister(0, "12345678"));
    m_pView->coreStateChanged(QStringLiteral("cpu0"), Paused);
    m_pView->updateData(nullptr, highPriority, true);
    QVERIFY2(pR0->text(1).contains(QStringLiteral("12345678")), qPrintable(pR0->text(1)));
    const long nReads = calls("cd_read_register_set");
    // The first pass has dealt with the stop, so a further low-priority pass must make no read,
    // whichever kind came first.
    m_pView->updateData(nullptr, false, true);
    QCOMPARE(calls("cd_read_register_set"), nReads);
}

void TestCoreRegisters::expandedItemsSaved()
{
    item("/cycles")->setExpanded(true);
    QSettings cDock(m_cDir.filePath("layout.ini"), QSettings::IniFormat);
    QSettings cType(m_cDir.filePath("type.ini"), QSettings::IniFormat);
    m_pView->saveState(cDock, cType);
    // The item is saved by its path, so it can be found again in a newly built tree.
    QCOMPARE(cDock.value("Registers/layouts/layout0/items/item0").toString(), QString("/cycles"));
    QCOMPARE(cDock.value("Registers/layouts/layout0/CoreURI").toString(), QString::fromStdString(m_pServices->coreURI("cpu0")));

    // A new view starts without the old one's expansion. restoreState reads the saved paths, and
    // the items are checked once reloadItems has run.
    makeView(new CoreRegisters(m_pServices.get()));
    m_pView->restoreState(cDock, cType);
    m_pView->reloadItems(true);
    QVERIFY(item("/cycles")->isExpanded());
    // Shows that only the saved item is opened, not the whole tree.
    QVERIFY(!item("/psr")->isExpanded());
}

// Builds the model index from the row upwards: for /psr/flags, the row of flags within psr under
// the index of psr itself. The parent is asked for column 0, as child rows in a tree model hang
// there whatever column is wanted.
QModelIndex TestCoreRegisters::indexOf(QTreeWidgetItem* in_pItem, int in_nColumn)
{
    QTreeWidgetItem* pParent = in_pItem->parent();
    const int nRow = pParent ? pParent->indexOfChild(in_pItem) : m_pView->tree()->indexOfTopLevelItem(in_pItem);
    return m_pView->tree()->model()->index(nRow, in_nColumn, pParent ? indexOf(pParent, 0) : QModelIndex());
}

// Values are right-aligned to the widest register (64 bits here) and field names indented below their
// register: neither is cut short in the view's first layout, nor after a register is expanded.
void TestCoreRegisters::textsShownWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::newRow("64-bit value") << "/cycles" << 1;
    QTest::newRow("32-bit value, padded") << "/r0" << 1;
    QTest::newRow("field name") << "/psr/flags" << 0;
    QTest::newRow("field value") << "/psr/mode" << 1;
    QTest::newRow("current field name, bold") << "/psr/level" << 0;
}

void TestCoreRegisters::textsShownWhole()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    item("/psr")->setExpanded(true);
    QTreeWidgetItem* pItem = item(path);
    QVERIFY(pItem);
    TreeWidget* pTree = m_pView->tree();
    // Made current before measuring, because the current item's name may turn bold and then needs
    // more room.
    pTree->setCurrentItem(pItem);
    QVERIFY(!pItem->text(column).trimmed().isEmpty());
    // Qt's styles keep this margin, plus one pixel, on both sides of an item's text, so the text
    // alone would be too small a measure.
    const int nMargin = pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1;
    const int nNeeded = QFontMetrics(pItem->font(column)).horizontalAdvance(pItem->text(column)) + 2 * nMargin;
    // Retried, as the column widths may settle only in the event loop. The visual rectangle leaves
    // out the indentation, so an indented field name has to fit in what remains.
    QTRY_VERIFY2(nNeeded <= pTree->visualRect(indexOf(pItem, column)).width(), qPrintable(pItem->text(column)));
}

// Supplies main with an application object, which the widgets need. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestCoreRegisters)
#include "tst_coreregisters.moc"
