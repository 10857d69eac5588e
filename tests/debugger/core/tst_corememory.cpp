// The memory pane on a simulated core, the Memory view of one to three panes, and the memory editor.
#include "ShippedKit.h"
#include "MemoryBoxOwner.h"
#include "PaintCounter.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "debugger/core/CoreMemory.h"
#include "debugger/engine/CoreState.h"
#include "debugger/core/MemoryWidget.h"
#include "vrn/editors/memory/MemoryView.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"
#include "widgets/TreeComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Morvanth::Debugger;
using Morvanth::Widgets::MemoryBox;
using TestSupport::MemoryBoxOwner;
using TestSupport::PaintCounter;
using TestSupport::TestCoreServices;

namespace {

// Drives the memory widgets against a simulated core and checks them from two sides: what the
// boxes show, and what the core holds when read and written through its own API. The shipped kit
// is copied to a temporary directory once and given an extra board, and each test then attaches to
// that board's core through a services object of its own. Widgets fill and redraw from timers, so
// helpers build a pane or a view and wait until it is quiet before a test types, counts calls or
// counts paints. Typed digits stay pending in a box until the pane applies them, the view changes
// state or the pane is closed.
const char* const s_pCore = "device://sim/memory/cpu0";

// Spaces of every word size beside the processor's two, and a big-endian one; the data space has a
// read-only region.
const char* const s_pBoard = R"(<?xml version="1.0" encoding="UTF-8"?>
<board name="memory" description="Test board with spaces of every word size" type="sim-board" reset="no">
    <options supported="0" defaults="0"/>
    <core name="cpu0" power="on" control="yes"/>
    <space name="program" addressSize="4" byteOrder="0">
        <region name="flash" first="0x00000000" last="0x0000ffff" readOnly="yes"/>
    </space>
    <space name="data" addressSize="4" byteOrder="0">
        <region name="ram" first="0x20000000" last="0x200fffff" readOnly="no"/>
        <region name="rodata" first="0x20100000" last="0x201000ff" readOnly="yes"/>
    </space>
    <space name="bytes" addressSize="8" byteOrder="0" wordSize="1">
        <region name="b" first="0x30000000" last="0x300000ff" readOnly="no"/>
    </space>
    <space name="halves" addressSize="4" byteOrder="0" wordSize="2">
        <region name="h" first="0x40000000" last="0x400000ff" readOnly="no"/>
    </space>
    <space name="triples" addressSize="4" byteOrder="0" wordSize="3">
        <region name="t" first="0x50000000" last="0x500000ff" readOnly="no"/>
    </space>
    <space name="units" addressSize="4" byteOrder="0" wordSize="3" unitSize="3">
        <region name="u" first="0x60000000" last="0x600000ff" readOnly="no"/>
    </space>
    <space name="big" addressSize="4" byteOrder="1">
        <region name="be" first="0x70000000" last="0x700000ff" readOnly="no"/>
    </space>
</board>
)";

// The row of the view table that createLayout needs; the views built here share it, so they differ
// only in what a test does to them.
CoreViewDescriptor memoryRow()
{
    return {ViewMemory, QStringLiteral("Memory"), QStringLiteral("Docks.Memory"), Qt::BottomDockWidgetArea, 1,
            QKeySequence()};
}

// Gives the texts of the box from first to last, so that comparing lists checks order and count as
// well. Callers with a local variable named widths have to write ::widths to reach it.
QStringList widths(const QComboBox* in_pBox)
{
    QStringList cTexts;
    for (int i = 0; i < in_pBox->count(); ++i)
        cTexts << in_pBox->itemText(i);
    return cTexts;
}

} // namespace

// QtTest runs the private slots as tests. initTestCase runs once, init and cleanup run around each
// test and again for each row of its _data slot, so a row starts with a newly attached core.
class TestCoreMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedAddresses_data();
    void typedAddresses();
    void refreshKeepsAddressText_data();
    void refreshKeepsAddressText();
    void widthsPerWordSize_data();
    void widthsPerWordSize();
    void oneByteEditAtWidth32();
    void byteOrder_data();
    void byteOrder();
    void unitSizeThree();
    void refusedWriteStaysPending();
    void readOnlyRegion();
    void protectedCore();
    void formSwitch();
    void orientation_data();
    void orientation();
    void threePanesAtMost();
    void closingPaneWritesEdits();
    void senderPaneNotReloaded();
    void stateChangePaintsChangedPanes();
    void powerCycleReadsAgain();
    void updatePaintsWhatChanged();
    void memoryEditors();
    void memoryEditorTitles_data();
    void memoryEditorTitles();
    void memoryEditorFollowsItsCore();
    void memoryEditorClosesWithTheDevice();
    void scrollBenchmark();

private:
    // Finds a function of the simulator library by its name in the copied kit. F has to be the
    // exact function pointer type, since a bare name carries no signature to check it by.
    template <typename F>
    F control(const char* in_pName)
    {
        return TestSupport::loadedFunction<F>(m_cKit + "/lib/libsimcd.so", in_pName);
    }
    // Reads the library's counter for one API function. Tests subtract two readings, so that the
    // calls made while a pane was being filled do not count.
    long calls(const char* in_pFunction) { return control<long (*)(const char*)>("sim_call_count")(in_pFunction); }
    // Spaces are numbered in the order of the board's XML, from zero: program 0, data 1, bytes 2,
    // halves 3, triples 4, units 5, big 6.
    QByteArray memory(uint32_t in_nSpace, quint64 in_nAddress, int in_nCount);
    void setMemory(uint32_t in_nSpace, quint64 in_nAddress, const QByteArray& in_cBytes);
    // A pane on the core, shown, at an address of a space, drawn.
    std::unique_ptr<MemoryWidget> pane(quint64 in_nAddress, int in_nSpace, int in_nWidth = 500);
    // Lays the view out on the core and shows it wide.
    void showView(CoreMemory& io_cView);
    // Shown, split in two panes on one address, both read and drawn.
    void showSplitView(CoreMemory& io_cView);
    // Waits until the panes have applied their layouts and addresses and drawn their boxes: timers due
    // during a fixed wait may still fire after it.
    void settle(const QList<MemoryWidget*>& in_cPanes);
    // Types a hex digit over the first digit of group k of the first row.
    void typeDigit(MemoryWidget& io_cPane, int in_nGroup, int in_nGroupChars, Qt::Key in_eKey);

    // Holds the registry file and the copy of the kit for the whole run; QTemporaryDir removes
    // both when the test object goes.
    QTemporaryDir m_cDir;
    QString m_cKit;
    // Made anew for each test, so recorded messages, recorded updates and the protected flag do
    // not carry over from one test to the next.
    std::unique_ptr<TestCoreServices> m_pServices;
};

void TestCoreMemory::initTestCase()
{
    // Sends QStandardPaths to its test locations, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // Set before init makes the first services, so that the variable already names a file in the
    // temporary directory by then.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    m_cKit = m_cDir.path() + "/kit";
    // The tests work on a copy because a board is added to the kit below; the shipped one stays as
    // it is.
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    QVERIFY(QDir().mkpath(m_cKit + "/boards/memory"));
    TestSupport::writeBytes(m_cKit + "/boards/memory/board.xml", s_pBoard);
}

void TestCoreMemory::init()
{
    m_pServices.reset(new TestCoreServices);
    // The core is attached under the name cpu0, by which the tests and helpers look up its API
    // table and handle.
    QVERIFY(m_pServices->openKit(m_cKit) && m_pServices->attach("cpu0", s_pCore));
}

void TestCoreMemory::cleanup()
{
    // Objects passed to deleteLater go now, while the services they may still refer to exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Faults are set in the library and not in the services object, so one that a failed test left
    // behind has to be cleared here.
    control<void (*)()>("sim_clear_faults")();
    // Anything the services recorded as unexpected during a test fails that test, even when its
    // own checks passed.
    QVERIFY(m_pServices->unexpected.empty());
    m_pServices.reset();
}

// Reads bytes from the core directly, past any pane. A failure gives an empty array instead of the
// zeros the buffer starts with, so a comparison with expected bytes fails and cannot match by
// chance.
QByteArray TestCoreMemory::memory(uint32_t in_nSpace, quint64 in_nAddress, int in_nCount)
{
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    const void* pAddress = nullptr;
    QByteArray cBytes(in_nCount, 0);
    if (pApi->cd_create_logical_address(pHandle, in_nAddress, 0, in_nSpace, &pAddress) != 0)
        return QByteArray();
    // The result is kept so that the logical address is freed on a failed read too.
    const int nResult = pApi->cd_read_block8(pHandle, pAddress, reinterpret_cast<uint8_t*>(cBytes.data()), uint32_t(in_nCount));
    pApi->cd_free_logical_address(pAddress);
    return nResult == 0 ? cBytes : QByteArray();
}

// Writes bytes to the core directly, so an open pane learns of them only by reading again. A
// failed QCOMPARE returns from this helper alone: the test is marked as failed, but its caller
// runs on.
void TestCoreMemory::setMemory(uint32_t in_nSpace, quint64 in_nAddress, const QByteArray& in_cBytes)
{
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    const void* pAddress = nullptr;
    QCOMPARE(pApi->cd_create_logical_address(pHandle, in_nAddress, 0, in_nSpace, &pAddress), 0);
    QCOMPARE(pApi->cd_write_block8(pHandle, pAddress, reinterpret_cast<const uint8_t*>(in_cBytes.constData()),
                                   uint32_t(in_cBytes.size())),
             0);
    pApi->cd_free_logical_address(pAddress);
}

// Gives the caller a pane that has already read and drawn its first blocks. The core is named
// before the address, because the space number counts that core's spaces.
std::unique_ptr<MemoryWidget> TestCoreMemory::pane(quint64 in_nAddress, int in_nSpace, int in_nWidth)
{
    auto pPane = std::make_unique<MemoryWidget>(m_pServices.get());
    // The width is at least 900: the default of 500 gives 900, while the 1400 that formSwitch asks
    // for is kept.
    pPane->resize(qMax(in_nWidth, 900), 300);
    pPane->show();
    pPane->setCoreName("cpu0");
    pPane->setAddress(in_nAddress, in_nSpace);
    settle({pPane.get()});
    return pPane;
}

// Leaves the view on cpu0 with its first pane and no address chosen; callers set addresses and
// wait themselves.
void TestCoreMemory::showView(CoreMemory& io_cView)
{
    io_cView.createLayout(memoryRow(), nullptr);
    io_cView.resize(1900, 400);
    io_cView.show();
    // The view gets the list of cores first, so that the core made current next is one it knows.
    io_cView.coreListUpdated({"cpu0"});
    io_cView.setCurrentCore("cpu0");
}

void TestCoreMemory::showSplitView(CoreMemory& io_cView)
{
    showView(io_cView);
    io_cView.onSplit();
    // Space 1 is data. Both panes get the same address, so a change at one place of memory
    // concerns both of them.
    for (MemoryWidget* pPane : io_cView.panes())
        pPane->setAddress(0x20000000, 1);
    settle(io_cView.panes());
}

// The panes must be at least one and share a window, since paints are counted on the first one's
// window. As with setMemory, a timeout fails the test but returns only from here.
void TestCoreMemory::settle(const QList<MemoryWidget*>& in_cPanes)
{
    // What the last timers set off takes a few turns of the loop (layout, then paints): settled and no
    // paint for three turns in a row.
    int nQuiet = 0;
    QVERIFY(QTest::qWaitFor([&] {
        // A new counter for each turn, so that paints of an earlier turn do not keep a later one
        // from being quiet.
        PaintCounter cPaints(in_cPanes.first()->window());
        QCoreApplication::processEvents();
        // Refreshes that wait for a timer are done now. The events before this call let due timers
        // run, the events after it deliver the paints that the refresh asked for.
        for (MemoryWidget* pPane : in_cPanes)
            pPane->memoryBox()->refreshNow();
        QCoreApplication::processEvents();
        const bool bSettled = cPaints.paints == 0 && std::all_of(in_cPanes.cbegin(), in_cPanes.cend(), [](MemoryWidget* in_pPane) {
            return in_pPane->isSettled();
        });
        // A single paint starts the count again: two quiet turns, a paint, and then three more
        // quiet turns are needed.
        nQuiet = bSettled ? nQuiet + 1 : 0;
        return nQuiet == 3;
    }, TestSupport::scaledTime(5000)));
}

// Only the box changes here; the core gets the digit once the edits are applied. The group size
// must fit the selected width, as in 2 characters for 8 bits, 6 for 24 and 8 for 32.
void TestCoreMemory::typeDigit(MemoryWidget& io_cPane, int in_nGroup, int in_nGroupChars, Qt::Key in_eKey)
{
    // Text pane 1 of the box holds the hex digits; pane 0 holds the addresses.
    Morvanth::Widgets::TextEdit* pHex = MemoryBoxOwner::pane(io_cPane.memoryBox(), 1);
    pHex->setFocus();
    QTextCursor cCursor = pHex->textCursor();
    // A row begins with one blank and a blank follows each group. For group 1 of 6 characters this
    // is 1 + 1 * 7 = 8: the blank at 0, digits at 1 to 6, a blank at 7, and the second group from
    // 8. For group 0 the group size drops out.
    cCursor.setPosition(pHex->document()->findBlockByNumber(0).position() + 1 + in_nGroup * (in_nGroupChars + 1));
    pHex->setTextCursor(cCursor);
    QTest::keyClick(pHex, in_eKey);
}

void TestCoreMemory::typedAddresses_data()
{
    QTest::addColumn<quint64>("start");
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("region");
    // Why the region's start is shown instead of what was typed; empty: nothing is said.
    QTest::addColumn<QString>("said");
    QTest::newRow("inside") << Q_UINT64_C(0x20000000) << 1 << "0x20000020" << "0x20000020" << "data@ram" << "";
    // 536870928 is 0x20000010, so decimal input is taken and shown again in hex.
    QTest::newRow("decimal") << Q_UINT64_C(0x20000000) << 1 << "536870928" << "0x20000010" << "data@ram" << "";
    // Both regions lie in the data space, so the address is taken and the region box follows it.
    QTest::newRow("another region") << Q_UINT64_C(0x20000000) << 1 << "0x20100010" << "0x20100010" << "data@rodata"
                                    << "";
    // The pane starts at 0x40 within the region, so the expected 0x20000000 tells a jump to the
    // region's start from an address left as it was.
    QTest::newRow("outside every region")
        << Q_UINT64_C(0x20000040) << 1 << "0x90000000" << "0x20000000" << "data@ram"
        << "Memory: 0x90000000 is not within any of the regions of the address space data; the region is shown "
           "from its first address, 0x20000000.";
    // 536870912 is 0x20000000, which exists in the data space, but the typed address is looked up
    // only in the space the pane is on. The message names it in hex although it was typed in
    // decimal.
    QTest::newRow("in another space") << Q_UINT64_C(0x00000040) << 0 << "536870912" << "0x00000000" << "program@flash"
                                      << "0x20000000 is not within any of the regions of the address space program";
    QTest::newRow("not a number") << Q_UINT64_C(0x20000040) << 1 << "zz" << "0x20000000" << "data@ram"
                                  << "Memory: \"zz\" is not an address;";
    // A space with 8-byte addresses shows 16 digits, so the typed text comes back with zeros in
    // front.
    QTest::newRow("8-byte addresses") << Q_UINT64_C(0x30000000) << 2 << "0x30000010" << "0x0000000030000010"
                                      << "bytes@b" << "";
}

void TestCoreMemory::typedAddresses()
{
    QFETCH(quint64, start);
    QFETCH(int, space);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, region);
    QFETCH(QString, said);
    auto pPane = pane(start, space);
    // Messages from building the pane are dropped, so that what is counted below comes from the
    // typed text.
    m_pServices->systemInfo.clear();
    const MemoryWidget::Form* pForm = pPane->currentForm();
    QLineEdit* pEdit = pForm->address->lineEdit();
    // The selection makes the typed text replace the old address instead of being added to it.
    pEdit->selectAll();
    QTest::keyClicks(pEdit, typed);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCOMPARE(pPane->addressText(), shown);
    // The column reads space@region; section 1 of data@ram is ram.
    QCOMPARE(pForm->region->currentText(), region.section('@', 1));
    // The address box exists once in each form, and both are kept on the same text so that a
    // change of form does not change the address shown.
    QCOMPARE(pPane->singleForm().address->currentText(), pPane->doubleForm().address->currentText());
    // What was shown is in the history of both forms.
    for (const MemoryWidget::Form* pEither : {&pPane->singleForm(), &pPane->doubleForm()})
        QVERIFY2(pEither->address->findText(shown) >= 0, qPrintable(pEither->widget->objectName()));
    // Text that is not an address must not enter the history either.
    if (typed == "zz")
        QCOMPARE(pForm->address->findText("zz"), -1);
    QStringList cSaid;
    for (const std::string& cLine : m_pServices->systemInfo)
        cSaid << QString::fromStdString(cLine);
    // Exactly one message when the address was replaced, none when it was accepted.
    QCOMPARE(cSaid.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(cSaid.first().contains(said), qPrintable(cSaid.first()));
}

// A refresh on the same address leaves untouched address boxes unpainted and as they were; a box the user
// moved in, selected in or edited is set again as before.
void TestCoreMemory::refreshKeepsAddressText_data()
{
    QTest::addColumn<QString>("touch");
    QTest::addColumn<bool>("painted");
    QTest::newRow("untouched") << "" << false;
    QTest::newRow("cursor moved") << "home" << true;
    QTest::newRow("text selected") << "select" << true;
    QTest::newRow("undo step") << "edit" << true;
}

void TestCoreMemory::refreshKeepsAddressText()
{
    QFETCH(QString, touch);
    QFETCH(bool, painted);
    auto pPane = pane(0x20000010, 1);
    const QString cShown = pPane->addressText();
    QCOMPARE(cShown, QStringLiteral("0x20000010"));
    // Taken before the box is touched, so the last comparison also demands that the refresh puts
    // the cursor and the selection back.
    const QImage cBefore = pPane->currentForm()->widget->grab().toImage();
    QLineEdit* pEdit = pPane->singleForm().address->lineEdit();
    if (touch == "home")
        pEdit->home(false);
    else if (touch == "select")
        pEdit->selectAll();
    else if (touch == "edit") {
        // The text ends as it began, but the edit leaves an undo step and the modified flag
        // behind.
        pEdit->insert(QStringLiteral("1"));
        pEdit->backspace();
    }
    // The text is the same in each row, so a refresh that compared only texts would miss what the
    // user did.
    QCOMPARE(pEdit->text(), cShown);
    // Paints caused by the touch itself are delivered before the counters exist and are not taken
    // for the refresh's.
    QCoreApplication::processEvents();
    PaintCounter cSingle(pPane->singleForm().address);
    PaintCounter cDouble(pPane->doubleForm().address);
    pPane->memoryBox()->refresh(false);
    pPane->memoryBox()->refreshNow();
    QCoreApplication::processEvents();
    // Only one form is visible, so the paints of both boxes are added up and the check need not
    // know which one it is.
    QCOMPARE(cSingle.paints + cDouble.paints > 0, painted);
    for (const MemoryWidget::Form* pForm : {&pPane->singleForm(), &pPane->doubleForm()}) {
        const QLineEdit* pBoxEdit = pForm->address->lineEdit();
        QCOMPARE(pBoxEdit->text(), cShown);
        QCOMPARE(pForm->address->currentIndex(), pForm->address->findText(cShown));
        // The cursor is expected at the end, after the ten characters of 0x20000010.
        QCOMPARE(pBoxEdit->cursorPosition(), cShown.size());
        QVERIFY(!pBoxEdit->hasSelectedText() && !pBoxEdit->isModified() && !pBoxEdit->isUndoAvailable());
    }
    QCOMPARE(pPane->currentForm()->widget->grab().toImage(), cBefore);
}

void TestCoreMemory::widthsPerWordSize_data()
{
    QTest::addColumn<quint64>("address");
    QTest::addColumn<int>("space");
    QTest::addColumn<QStringList>("widths");
    QTest::newRow("word size 1") << Q_UINT64_C(0x30000000) << 2 << QStringList{"8"};
    QTest::newRow("word size 2") << Q_UINT64_C(0x40000000) << 3 << QStringList{"8", "16"};
    // Word size 3 offers 24 bits and no 16, while word size 4 offers 16 and 32 and no 24; the test
    // relies on this gap when it moves between the two spaces.
    QTest::newRow("word size 3") << Q_UINT64_C(0x50000000) << 4 << QStringList{"8", "24"};
    QTest::newRow("word size 4") << Q_UINT64_C(0x20000000) << 1 << QStringList{"8", "16", "32"};
}

void TestCoreMemory::widthsPerWordSize()
{
    QFETCH(quint64, address);
    QFETCH(int, space);
    QFETCH(QStringList, widths);
    auto pPane = pane(address, space);
    QCOMPARE(::widths(pPane->currentForm()->width), widths);
    QCOMPARE(pPane->addressSpaceIndex(), space);
    // A selected 24 becomes the last width of a space of word size 4.
    if (space == 4) {
        // Index 1 of the list 8, 24 is the 24 that the next space does not have.
        pPane->currentForm()->width->setCurrentIndex(1);
        pPane->setAddress(0x20000000, 1);
        // The new space is applied after setAddress returns, so the test waits for it before it
        // reads the width.
        QTRY_COMPARE(pPane->addressSpaceIndex(), 1);
        QCOMPARE(pPane->currentForm()->width->currentText(), QString("32"));
    }
}

// The edit reaches the core in whole groups of the bytes the box holds: the other bytes keep their values.
void TestCoreMemory::oneByteEditAtWidth32()
{
    // Written before the pane exists, so its first read already gets these bytes.
    setMemory(1, 0x20000000, QByteArray::fromHex("1122334455667788"));
    auto pPane = pane(0x20000000, 1);
    pPane->currentForm()->width->setCurrentIndex(2);
    pPane->memoryBox()->refreshNow();
    // The group reads 44332211 and becomes a4332211. In a little-endian space its first digit
    // belongs to the last of the four bytes, so memory goes from 11 22 33 44 to 11 22 33 a4.
    typeDigit(*pPane, 0, 8, Qt::Key_A);
    QList<MemoryBox::DataBlock> cPending;
    QVERIFY(pPane->memoryBox()->changedBlocks(cPending));
    const long nWrites = calls("cd_write_block32");
    pPane->applyChanges();
    // One changed digit costs one 32-bit write, not a write for each byte or row.
    QCOMPARE(calls("cd_write_block32") - nWrites, 1L);
    const QByteArray cAfter = memory(1, 0x20000000, 8);
    QCOMPARE(cAfter.mid(4), QByteArray::fromHex("55667788"));
    // Only the number of changed bytes is checked here; which byte it has to be is checked by
    // byteOrder.
    int nChanged = 0;
    for (int i = 0; i < 4; ++i)
        nChanged += cAfter.at(i) != QByteArray::fromHex("11223344").at(i);
    QCOMPARE(nChanged, 1);
    // After a successful write the box takes its contents as those of the core and has nothing
    // left to write.
    QVERIFY(!pPane->memoryBox()->changedBlocks(cPending));
    // The write is announced under the core's name, by which other views learn that memory
    // changed.
    QCOMPARE(m_pServices->updates.back(), std::string("cpu0"));
}

void TestCoreMemory::byteOrder_data()
{
    QTest::addColumn<int>("space");
    // An index into the width box: 0, 1 and 2 stand for 8, 16 and 32 bits in a space of word size
    // 4.
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("groups");
    // The first four bytes of memory after the edit; the test adds the other four, which have to
    // stay as they were.
    QTest::addColumn<QString>("written");
    // Memory 11 22 33 44 55 66 77 88; A typed over the first digit shown.
    QTest::newRow("little-endian, 8") << 1 << 0 << "11 22 33 44 55 66 77 88" << "a1223344";
    // The first group, 2211, becomes a211. Its first digit lies in the second byte, so 22 turns
    // into a2 and memory reads 11 a2 33 44.
    QTest::newRow("little-endian, 16") << 1 << 1 << "2211 4433 6655 8877" << "11a23344";
    QTest::newRow("little-endian, 32") << 1 << 2 << "44332211 88776655" << "112233a4";
    QTest::newRow("big-endian, 8") << 6 << 0 << "11 22 33 44 55 66 77 88" << "a1223344";
    // In big-endian order the first digit shown is in the first byte at each width, so the three
    // big-endian rows expect the same memory.
    QTest::newRow("big-endian, 16") << 6 << 1 << "1122 3344 5566 7788" << "a1223344";
    QTest::newRow("big-endian, 32") << 6 << 2 << "11223344 55667788" << "a1223344";
}

// Each group is a number in the space's byte order, the groups in memory order; a typed digit changes the
// byte it is shown in.
void TestCoreMemory::byteOrder()
{
    QFETCH(int, space);
    QFETCH(int, width);
    QFETCH(QString, groups);
    QFETCH(QString, written);
    const quint64 nAddress = space == 6 ? 0x70000000 : 0x20000000;
    setMemory(uint32_t(space), nAddress, QByteArray::fromHex("1122334455667788"));
    auto pPane = pane(nAddress, space);
    pPane->currentForm()->width->setCurrentIndex(width);
    pPane->memoryBox()->refreshNow();
    const QStringList cGroups = groups.split(' ');
    // A row may hold more than the eight bytes set above, so only the groups with known contents
    // are compared.
    QCOMPARE(MemoryBoxOwner::row(pPane->memoryBox(), 1, 0).split(' ', Qt::SkipEmptyParts).mid(0, cGroups.size()),
             cGroups);
    typeDigit(*pPane, 0, cGroups.first().size(), Qt::Key_A);
    pPane->applyChanges();
    QCOMPARE(memory(uint32_t(space), nAddress, 8).toHex(), (written + "55667788").toLatin1());
}

// Each address of the space is a 24-bit unit, four bytes in buffers: the pane shows three bytes per address
// and writes a typed digit into its unit alone.
void TestCoreMemory::unitSizeThree()
{
    // Twelve buffer bytes make three units. The ff in each fourth place is filler that the space
    // does not keep, which is why reading it back gives 00.
    setMemory(5, 0x60000000, QByteArray::fromHex("112233ff445566ff778899ff"));
    QCOMPARE(memory(5, 0x60000000, 12), QByteArray::fromHex("112233004455660077889900"));
    auto pPane = pane(0x60000000, 5);
    QCOMPARE(::widths(pPane->currentForm()->width), QStringList({"8", "24"}));
    MemoryBox* pBox = pPane->memoryBox();
    pPane->currentForm()->width->setCurrentIndex(0);
    pBox->refreshNow();
    // At width 8 the fourth buffer byte of each unit is left out, so 44 comes right after 33.
    QCOMPARE(MemoryBoxOwner::row(pBox, 1, 0).split(' ', Qt::SkipEmptyParts).mid(0, 7),
             QStringList({"11", "22", "33", "44", "55", "66", "77"}));
    pPane->currentForm()->width->setCurrentIndex(1);
    pBox->refreshNow();
    const QStringList cWords = MemoryBoxOwner::row(pBox, 1, 0).split(' ', Qt::SkipEmptyParts);
    // Each unit is one little-endian number: the bytes 11 22 33 show as 332211.
    QCOMPARE(cWords.mid(0, 3), QStringList({"332211", "665544", "998877"}));
    // Addresses count units and not bytes, so the second row starts as many addresses further on
    // as the first row has words.
    QCOMPARE(MemoryBoxOwner::row(pBox, 0, 1).trimmed().toLower(),
             QStringLiteral("0x%1").arg(0x60000000 + cWords.size(), 8, 16, QLatin1Char('0')));
    // The second group goes from 665544 to a65544, which changes its third byte from 66 to a6; the
    // units on both sides have to come back unchanged.
    typeDigit(*pPane, 1, 6, Qt::Key_A);
    pPane->applyChanges();
    QCOMPARE(memory(5, 0x60000000, 12), QByteArray::fromHex("112233004455a60077889900"));
}

// A write the core refuses is reported and stays pending, to be written again.
void TestCoreMemory::refusedWriteStaysPending()
{
    auto pPane = pane(0x20000000, 1);
    // At width 8 the pane writes through cd_write_block8, the function that is made to fail below.
    pPane->currentForm()->width->setCurrentIndex(0);
    pPane->memoryBox()->refreshNow();
    typeDigit(*pPane, 0, 2, Qt::Key_7);
    // Set after the pane was filled and the digit typed, so it meets the first write; the second
    // applyChanges below gets through.
    control<int (*)(const char*, int, int)>("sim_inject")("cd_write_block8", 13, 1);
    pPane->applyChanges();
    QList<MemoryBox::DataBlock> cPending;
    // The refused edit is still in the box, so a further applyChanges has something to write
    // without any new typing.
    QVERIFY(pPane->memoryBox()->changedBlocks(cPending));
    QVERIFY(QString::fromStdString(m_pServices->systemInfo.back()).contains("cd_write_block8"));
    pPane->applyChanges();
    QVERIFY(!pPane->memoryBox()->changedBlocks(cPending));
    // The 7 was typed as the first digit of the byte, so it is looked for in the upper four bits.
    QCOMPARE(quint8(memory(1, 0x20000000, 1).at(0)) >> 4, 7);
}

void TestCoreMemory::readOnlyRegion()
{
    auto pPane = pane(0x20100000, 1);
    QCOMPARE(pPane->currentForm()->region->currentText(), QString("rodata"));
    const QByteArray cBefore = memory(1, 0x20100000, 4);
    typeDigit(*pPane, 0, 8, Qt::Key_A);
    QList<MemoryBox::DataBlock> cPending;
    // The box does not take the digit at all, so nothing is left that a later applyChanges could
    // send.
    QVERIFY(!pPane->memoryBox()->changedBlocks(cPending));
    QCOMPARE(memory(1, 0x20100000, 4), cBefore);
}

// A protected core is not read: its blocks come as failed zeros.
void TestCoreMemory::protectedCore()
{
    // Set before the pane is made, because making it would already read memory.
    m_pServices->kitProtected = true;
    // The counts of all three read widths are added up, so the check holds whichever width the
    // pane would have read with.
    const long nReads = calls("cd_read_block32") + calls("cd_read_block8") + calls("cd_read_block16");
    auto pPane = pane(0x20000000, 1);
    QCOMPARE(calls("cd_read_block32") + calls("cd_read_block8") + calls("cd_read_block16"), nReads);
    // Bytes that could not be read show as xx, which keeps them apart from zeros that were really
    // read.
    QVERIFY(MemoryBoxOwner::row(pPane->memoryBox(), 1, 0).contains("xx"));
}

void TestCoreMemory::formSwitch()
{
    auto pPane = pane(0x20000000, 1, 1400);
    QCOMPARE(pPane->currentForm(), &pPane->singleForm());
    // Fifty pixels less than the single form needs, taken from the pane because that width depends
    // on fonts and style.
    pPane->resize(pPane->singleMinimumWidth() - 50, 300);
    // The change of form is delayed: after 200 ms the old form is still expected, and only the
    // wait below sees the new one. Switching at once would fail here.
    QTest::qWait(200);
    QCOMPARE(pPane->currentForm(), &pPane->singleForm());
    QTRY_COMPARE(pPane->currentForm(), &pPane->doubleForm());
    QVERIFY(pPane->doubleForm().widget->isVisible() && !pPane->singleForm().widget->isVisible());
    pPane->resize(1400, 300);
    QTRY_COMPARE(pPane->currentForm(), &pPane->singleForm());
}

void TestCoreMemory::orientation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    // Wider than it is high, and with room for two panes side by side.
    QTest::newRow("wide") << QSize(2000, 300) << int(Qt::Horizontal);
    QTest::newRow("tall") << QSize(2000, 2100) << int(Qt::Vertical);
    // Two panes of at least 450 pixels need 900, so at 700 they are stacked although the view is
    // wider than high.
    QTest::newRow("wide but narrow for two") << QSize(700, 300) << int(Qt::Vertical);
}

void TestCoreMemory::orientation()
{
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    CoreMemory cView(m_pServices.get());
    cView.createLayout(memoryRow(), nullptr);
    // A fixed minimum makes the limit for two panes the same on each platform, whatever its fonts.
    cView.panes().first()->setMinimumWidth(450);
    cView.show();
    cView.resize(size);
    QTRY_COMPARE(int(cView.splitter()->orientation()), orientation);
}

void TestCoreMemory::threePanesAtMost()
{
    CoreMemory cView(m_pServices.get());
    cView.createLayout(memoryRow(), nullptr);
    cView.coreListUpdated({"cpu0"});
    cView.setCurrentCore("cpu0");
    // On the first pane of the view the first action button splits. The pointer stays good through
    // the test, as that pane is not closed.
    QPushButton* pSplit = cView.panes().first()->actionButtons().first();
    pSplit->click();
    QCOMPARE(cView.panes().size(), 2);
    // A new pane comes up on the core of the view without being told.
    QCOMPARE(cView.panes().at(1)->coreName(), std::string("cpu0"));
    pSplit->click();
    QCOMPARE(cView.panes().size(), 3);
    QVERIFY(!pSplit->isEnabled());
    // For a pane added by a split, its action is to close it; the signal is sent directly in place
    // of a click.
    emit cView.panes().at(1)->actionClicked();
    QCOMPARE(cView.panes().size(), 2);
    // With two panes left there is room for a third again, so the button has to come back.
    QVERIFY(pSplit->isEnabled());
}

// Closing a pane writes its pending edits, as a core change does.
void TestCoreMemory::closingPaneWritesEdits()
{
    CoreMemory cView(m_pServices.get());
    showView(cView);
    cView.panes().first()->actionButtons().first()->click();
    MemoryWidget* pSecond = cView.panes().at(1);
    // Away from the first pane's place, so that the byte found changed at the end comes from this
    // pane's edit.
    pSecond->setAddress(0x20000100, 1);
    settle(cView.panes());
    pSecond->currentForm()->width->setCurrentIndex(0);
    pSecond->memoryBox()->refreshNow();
    typeDigit(*pSecond, 0, 2, Qt::Key_9);
    // The test does not call applyChanges, so the write can only come from closing. The pane is
    // not used after this line.
    emit pSecond->actionClicked();
    QCOMPARE(quint8(memory(1, 0x20000100, 1).at(0)) >> 4, 9);
}

void TestCoreMemory::senderPaneNotReloaded()
{
    CoreMemory cView(m_pServices.get());
    showView(cView);
    cView.onSplit();
    cView.onSplit();
    const QList<MemoryWidget*> cPanes = cView.panes();
    for (MemoryWidget* pPane : cPanes) {
        pPane->setAddress(0x20000000, 1);
    }
    // All first reads have to be over, or they would be counted as reads of the update below.
    settle(cPanes);
    QVERIFY(!cView.updateData(nullptr, true, false));
    const long nBefore = calls("cd_read_block32");
    // The second pane is named as the sender, and the update goes to the other two.
    QVERIFY(cView.updateData(cPanes.at(1), false, false));
    // The sender is asked to refresh as well; it has nothing due, so it adds no read.
    for (MemoryWidget* pPane : cPanes)
        pPane->memoryBox()->refreshNow();
    // One block read for each of the two panes that are not the sender.
    QCOMPARE(calls("cd_read_block32") - nBefore, 2L);
}

// A change of the core's state paints the panes at once when one wrote edits; panes left as they were are
// not painted again, and show the same.
void TestCoreMemory::stateChangePaintsChangedPanes()
{
    CoreMemory cView(m_pServices.get());
    showSplitView(cView);
    const QImage cShown = cView.grab().toImage();
    PaintCounter cCounter(cView.splitter());
    cView.coreStateChanged("cpu0", Running);
    cView.coreStateChanged("cpu0", Paused);
    // Checked before any events are processed, so this covers paints made within the two calls.
    QCOMPARE(cCounter.paints, 0);
    QCoreApplication::processEvents();
    QCOMPARE(cView.grab().toImage(), cShown);

    const QByteArray cBefore = memory(1, 0x20000000, 4);
    typeDigit(*cView.panes().at(1), 0, 2, cBefore.toHex().startsWith('7') ? Qt::Key_8 : Qt::Key_7);
    QVERIFY(cView.panes().at(1)->memoryBox()->hasPendingChanges());
    // Typing painted the box too; from here only the state change counts.
    cCounter.paints = 0;
    cView.coreStateChanged("cpu0", Running);
    // No events were processed since the call, so the paint happened inside it.
    QVERIFY(cCounter.paints > 0);
    QVERIFY(!cView.panes().at(1)->memoryBox()->hasPendingChanges());
    QVERIFY(memory(1, 0x20000000, 4) != cBefore);
}

// A core that went away and came back is a new session: the pane lets go of what it read when the core
// goes, and reads the new session where it stood.
void TestCoreMemory::powerCycleReadsAgain()
{
    // The little-endian bytes c8 00 00 00 show as 000000c8 at width 32, a value easy to find in
    // the row.
    setMemory(1, 0x20000000, QByteArray::fromHex("c8000000"));
    CoreMemory cView(m_pServices.get());
    showView(cView);
    MemoryWidget* pPane = cView.panes().first();
    pPane->setAddress(0x20000000, 1);
    QTRY_COMPARE(pPane->addressText(), QString("0x20000000"));
    pPane->memoryBox()->refreshNow();
    QVERIFY(MemoryBoxOwner::row(pPane->memoryBox(), 1, 0).startsWith(" 000000c8 "));
    // As the engine goes about it: the state, the session closed, an update, the core list.
    cView.coreStateChanged("cpu0", Unpowered);
    m_pServices->detach("cpu0");
    QVERIFY(cView.updateData(nullptr, false, true));
    pPane->memoryBox()->refreshNow();
    QCoreApplication::processEvents();
    cView.coreListUpdated({"cpu0"});
    // Has to be read before the core is attached again, because the new session fills the row
    // anew.
    const bool bLetGo = !MemoryBoxOwner::row(pPane->memoryBox(), 1, 0).contains("c8");
    QVERIFY(m_pServices->attach("cpu0", s_pCore));
    // Differs from the old session's value, so a row kept from before cannot pass for one read
    // now.
    setMemory(1, 0x20000000, QByteArray::fromHex("2a000000"));
    cView.coreStateChanged("cpu0", Paused);
    pPane->memoryBox()->refreshNow();
    const QString cShown = MemoryBoxOwner::row(pPane->memoryBox(), 1, 0);
    // Taken after the pane has read the new session, so the comparison at the end shows that the
    // refresh button reads again even when nothing changed.
    const long nReads = calls("cd_read_block32");
    pPane->currentForm()->refresh->click();
    pPane->memoryBox()->refreshNow();
    QVERIFY(bLetGo);
    QCOMPARE(pPane->addressText(), QString("0x20000000"));
    QVERIFY2(cShown.startsWith(" 0000002a "), qPrintable(cShown));
    QVERIFY(calls("cd_read_block32") > nReads);
}

// An update paints nothing at once; the refresh it starts paints what changed, and the screen then shows
// what painting the whole view shows.
void TestCoreMemory::updatePaintsWhatChanged()
{
    CoreMemory cView(m_pServices.get());
    showSplitView(cView);
    PaintCounter cCounter(cView.splitter());
    QVERIFY(cView.updateData(nullptr, false, true));
    QCoreApplication::processEvents();
    // The core still holds what the panes show, so the update leads to no paint even after events
    // were processed.
    QCOMPARE(cCounter.paints, 0);

    // Written past the panes, so that only an update can bring the new bytes into them.
    setMemory(1, 0x20000000, QByteArray::fromHex("a5a5a5a5"));
    QVERIFY(cView.updateData(nullptr, false, true));
    for (MemoryWidget* pPane : cView.panes())
        pPane->memoryBox()->refreshNow();
    QCoreApplication::processEvents();
    QVERIFY(cCounter.paints > 0);
    QVERIFY(MemoryBoxOwner::row(cView.panes().at(1)->memoryBox(), 1, 0).contains(QStringLiteral("a5")));
    // Grabs the screen and not the widget, since grabbing a widget would paint it anew and hide
    // parts that were left out. The full repaint below then has to give the same picture.
    const QImage cScreen = QGuiApplication::primaryScreen()->grabWindow(cView.winId()).toImage();
    cView.repaint();
    QCOMPARE(cScreen, QGuiApplication::primaryScreen()->grabWindow(cView.winId()).toImage());
}

// Two requests give two editors, each on its core and address.
void TestCoreMemory::memoryEditors()
{
    Morvanth::Vrn::Editors::MemoryViewFactory cFactory;
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(m_pServices.get());
    auto* pFirst = Morvanth::Vrn::Editors::MemoryView::open("cpu0", 0x20000010, 1);
    auto* pSecond = Morvanth::Vrn::Editors::MemoryView::open("cpu0", 0x20000020, 1);
    QVERIFY(pFirst && pSecond && pFirst != pSecond);
    pFirst->widget()->show();
    pSecond->widget()->show();
    QCOMPARE(QString::fromLatin1(pFirst->id), QString("Zelk.MemoryView.Id"));
    // The editors are checked in the opposite order of opening, so an address of the second that
    // reached the first would show.
    QTRY_COMPARE(pSecond->memoryWidget()->addressText(), QString("0x20000020"));
    QTRY_COMPARE(pFirst->memoryWidget()->addressText(), QString("0x20000010"));
    // The title gives core, space and address, the address without its 0x; the path keeps it.
    QCOMPARE(pSecond->document()->displayName(), QString("MEM:/cpu0:1@20000020"));
    QCOMPARE(pSecond->document()->filePath().toString(), QString("?/internal/memory/@cpu0@1@0x20000020"));
    QVERIFY(Core::EditorManager::closeEditor(pFirst, false));
    QVERIFY(Core::EditorManager::closeEditor(pSecond, false));
    // The services are passed as a plain pointer to a static setter and are deleted in cleanup, so
    // the factory has to let go of them first.
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(nullptr);
}

void TestCoreMemory::memoryEditorTitles_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<int>("space");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("address") << "dsp" << 1 << "0x1f00" << "?/internal/memory/@dsp@1@0x1f00" << "MEM:/dsp:1@1f00";
    // Without a space an address has no meaning, so both are left out of the path and the title.
    QTest::newRow("no space") << "dsp" << -1 << "0x1f00" << "?/internal/memory/@dsp" << "MEM:/dsp";
    // The path takes the address text as given; the title takes off a leading 0x only where there
    // is one.
    QTest::newRow("text without x") << "cpu0" << 0 << "1f00" << "?/internal/memory/@cpu0@0@1f00" << "MEM:/cpu0:0@1f00";
}

void TestCoreMemory::memoryEditorTitles()
{
    QFETCH(QString, core);
    QFETCH(int, space);
    QFETCH(QString, address);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QString cPath;
    QString cName;
    Morvanth::Vrn::Editors::MemoryView::titleFor(core, space, address, &cPath, &cName);
    QCOMPARE(cPath, path);
    QCOMPARE(cName, name);
}

// The editor lets go of its core while it is unpowered or suspended and takes it again when it comes back;
// it refreshes for updates from elsewhere, not for its own pane's.
void TestCoreMemory::memoryEditorFollowsItsCore()
{
    Morvanth::Vrn::Editors::MemoryViewFactory cFactory;
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(m_pServices.get());
    auto* pView = Morvanth::Vrn::Editors::MemoryView::open("cpu0", 0x20000010, 1);
    QVERIFY(pView);
    Core::IDocument* pDocument = pView->document();
    // The document has nothing of its own to store: edits go to the core and save reports failure.
    QVERIFY(pDocument->isTemporary() && !pDocument->isModified() && !pDocument->save(nullptr));
    QCOMPARE(pDocument->mimeType(), QString("text/x-zelk-memory"));
    // As a child of the view, the document is deleted with it.
    QCOMPARE(pDocument->parent(), static_cast<QObject*>(pView));
    MemoryWidget* pPane = pView->memoryWidget();
    pView->widget()->show();
    QTRY_COMPARE(pPane->addressText(), QString("0x20000010"));
    pView->onCoreState("cpu0", Unpowered);
    QCOMPARE(pPane->coreName(), std::string());
    // The state of another core must not touch this editor, and Powered alone does not bring its
    // own core back; the name stays empty until Paused.
    pView->onCoreState("cpu1", Paused);
    pView->onCoreState("cpu0", Powered);
    QCOMPARE(pPane->coreName(), std::string());
    pView->onCoreState("cpu0", Paused);
    QCOMPARE(pPane->coreName(), std::string("cpu0"));
    // Taking the core again starts reads; they have to be over before the count is taken.
    settle({pPane});
    const long nBefore = calls("cd_read_block32");
    // Neither call may cause a read: the first names the editor's own pane as sender, the second
    // has no sender but its second argument set.
    pView->onUpdateAllData(pPane, false, false);
    pView->onUpdateAllData(nullptr, true, false);
    pPane->memoryBox()->refreshNow();
    QCOMPARE(calls("cd_read_block32"), nBefore);
    // The same call with that argument cleared and no sender does read again.
    pView->onUpdateAllData(nullptr, false, false);
    pPane->memoryBox()->refreshNow();
    QVERIFY(calls("cd_read_block32") > nBefore);
    QVERIFY(Core::EditorManager::closeEditor(pView, false));
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(nullptr);
}

// A device loss closes the editor without asking; edits not written are said to be lost.
void TestCoreMemory::memoryEditorClosesWithTheDevice()
{
    Morvanth::Vrn::Editors::MemoryViewFactory cFactory;
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(m_pServices.get());
    // QPointer turns null when the view is deleted, so the test can see that without touching
    // freed memory.
    QPointer<Morvanth::Vrn::Editors::MemoryView> pView = Morvanth::Vrn::Editors::MemoryView::open("cpu0", 0x20000100, 1);
    QVERIFY(pView);
    MemoryWidget* pPane = pView->memoryWidget();
    pView->widget()->show();
    settle({pPane});
    pPane->currentForm()->width->setCurrentIndex(0);
    pPane->memoryBox()->refreshNow();
    // Left unwritten on purpose; the message checked below depends on it.
    typeDigit(*pPane, 0, 2, Qt::Key_9);
    m_pServices->systemInfo.clear();
    pView->onDeviceDisconnected();
    // The view is deleted through a posted event, which has to be delivered before the pointer can
    // be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pView);
    QVERIFY(!Core::EditorManager::currentEditor());
    QCOMPARE(m_pServices->systemInfo.size(), size_t(1));
    QVERIFY(QString::fromStdString(m_pServices->systemInfo.front()).contains("unsaved edits were dropped"));
    Morvanth::Vrn::Editors::MemoryViewFactory::setServices(nullptr);
}

// A pane scrolled from one end of a 1 MB region to the other, against the same block reads in a loop.
void TestCoreMemory::scrollBenchmark()
{
    auto pPane = pane(0x20000000, 1);
    pPane->currentForm()->width->setCurrentIndex(2);
    MemoryBox* pBox = pPane->memoryBox();
    pBox->refreshNow();
    QList<QPair<qulonglong, qulonglong>> cRequests;
    // Connected after the first refresh, so the list holds only the blocks asked for while
    // scrolling.
    connect(pBox, &MemoryBox::blockRequest, this,
            [&](qulonglong in_nFrom, qulonglong in_nTo) { cRequests.append({in_nFrom, in_nTo}); });
    QElapsedTimer cTimer;
    cTimer.start();
    // Steps of 0x400 through 0x100000 bytes give 1024 positions, each of them refreshed at once
    // instead of by timer.
    for (quint64 nAddress = 0x20000000; nAddress < 0x20100000; nAddress += 0x400) {
        pBox->setAddress(nAddress);
        pBox->refreshNow();
    }
    const qint64 nPane = cTimer.nsecsElapsed();
    CORE_DEBUG* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    std::vector<uint32_t> cBuffer;
    cTimer.restart();
    for (const auto& cRequest : qAsConst(cRequests)) {
        const void* pAddress = nullptr;
        // The range is turned into 32-bit words: 0x0 to 0x3ff gives 0x403 / 4 = 256. The buffer
        // has one word more than is read.
        cBuffer.assign((cRequest.second - cRequest.first + 4) / 4 + 1, 0);
        pApi->cd_create_logical_address(pHandle, cRequest.first, 0, 1, &pAddress);
        pApi->cd_read_block32(pHandle, pAddress, cBuffer.data(), uint32_t((cRequest.second - cRequest.first + 4) / 4));
        pApi->cd_free_logical_address(pAddress);
    }
    // At least one nanosecond, because the ratio below divides by it.
    const qint64 nLoop = qMax<qint64>(cTimer.nsecsElapsed(), 1);
    qInfo("build type %s: pane %.1f ms, bare reads %.1f ms (%d blocks), ratio %.2f", ZELK_BUILD_TYPE, nPane / 1e6,
          nLoop / 1e6, int(cRequests.size()), double(nPane) / double(nLoop));
    // The times are only reported, as they depend on the machine; the one thing checked is that
    // scrolling asked for blocks at all.
    QVERIFY(!cRequests.isEmpty());
}

QTEST_MAIN(TestCoreMemory)
#include "tst_corememory.moc"
