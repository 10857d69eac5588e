// The memory box over a simulated core's data memory, through the debug engine: an owner reads every
// requested range from the core and writes the box's changed blocks back to it.

#include "ShippedKit.h"
#include "EngineFixture.h"
#include "MemoryBoxOwner.h"

#include "widgets/MemoryBox.h"
#include "widgets/TextEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

using Morvanth::Widgets::MemoryBox;
using TestSupport::EngineFixture;
using TestSupport::MemoryBoxOwner;

namespace {

const quint64 s_nRam = 0x20000000;
const quint64 s_nPastRam = 0x20010000;

} // namespace

// The test slots share one connection, box and owner. QtTest runs initTestCase() first and then
// the slots in declaration order, so what one test writes or counts is still there in the next.
// Data passes from the core through read() into the box, and typed changes go back through write()
// once the focus leaves it.
class TestMemoryBoxEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typingWritesTheCore();
    void unreadableRangeRefusesTyping();

private:
    bool read(quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes);
    bool write(quint64 in_nAddress, const QByteArray& in_cBytes);
    void showBox(quint64 in_nFirst);

    // Members are destroyed in reverse order: the owner goes first, then the window with its child
    // widgets, and the fixture last.
    EngineFixture m_cFixture;
    Morvanth::Device::CORE_DEBUG* m_pApi = nullptr;
    void* m_pHandle = nullptr;
    QWidget m_cWindow;
    MemoryBox* m_pBox = nullptr;
    QLineEdit* m_pOther = nullptr;
    std::unique_ptr<MemoryBoxOwner> m_pOwner;
};

void TestMemoryBoxEngine::initTestCase()
{
    QVERIFY(m_cFixture.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    QVERIFY(m_cFixture.connect("device://sim/solo"));
    QVERIFY(m_cFixture.engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));

    m_pBox = new MemoryBox(&m_cWindow);
    m_pOther = new QLineEdit(&m_cWindow);
    auto* pLayout = new QVBoxLayout(&m_cWindow);
    pLayout->addWidget(m_pBox);
    pLayout->addWidget(m_pOther);
    m_cWindow.resize(800, 300);
    m_cWindow.show();
    // Focus moves between widgets only in the active window, and the write-back depends on such a
    // move.
    QApplication::setActiveWindow(&m_cWindow);
    m_pOwner = std::make_unique<MemoryBoxOwner>(
        m_pBox, [this](quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes) { return read(in_nAddress, in_nCount, out_cBytes); },
        [this](quint64 in_nAddress, const QByteArray& in_cBytes) { return write(in_nAddress, in_cBytes); });
}

// Reads as the memory pane does: the range through the core's library, at a data address of the engine.
bool TestMemoryBoxEngine::read(quint64 in_nAddress, int in_nCount, QByteArray& out_cBytes)
{
    const void* pAddress = m_cFixture.engine->createDataAddress("cpu0", in_nAddress);
    if (!pAddress)
        return false;
    // The buffer needs its full size before the core fills it through the raw pointer. After a
    // failed read its contents mean nothing.
    out_cBytes.resize(in_nCount);
    const bool bRead = m_pApi->cd_read_block8(m_pHandle, pAddress, reinterpret_cast<uint8_t*>(out_cBytes.data()),
                                              uint32_t(in_nCount)) == 0;
    // Released after the transfer, whether it succeeded or not.
    m_cFixture.engine->freeAddress("cpu0", &pAddress);
    return bRead;
}

bool TestMemoryBoxEngine::write(quint64 in_nAddress, const QByteArray& in_cBytes)
{
    const void* pAddress = m_cFixture.engine->createDataAddress("cpu0", in_nAddress);
    if (!pAddress)
        return false;
    const bool bWritten = m_pApi->cd_write_block8(m_pHandle, pAddress, reinterpret_cast<const uint8_t*>(in_cBytes.constData()),
                                                  uint32_t(in_cBytes.size())) == 0;
    m_cFixture.engine->freeAddress("cpu0", &pAddress);
    return bWritten;
}

void TestMemoryBoxEngine::showBox(quint64 in_nFirst)
{
    // The end address is inclusive, so the box covers 0x1000 addresses.
    m_pOwner->show(in_nFirst, in_nFirst + 0xfff);
}

// A digit typed over a word reaches the core when the focus leaves the box.
void TestMemoryBoxEngine::typingWritesTheCore()
{
    QByteArray cBefore;
    QVERIFY(read(s_nRam + 0x40, 4, cBefore));
    showBox(s_nRam);
    auto* pData = MemoryBoxOwner::pane(m_pBox, 1);
    const QString cRow = MemoryBoxOwner::row(m_pBox, 1, 0);
    const int nGroups = cRow.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    // The row's width depends on the layout, so it is measured. Whole words of four groups keep
    // the word at offset 0x40 on one row: 16 groups give row 4, group 0, while 12 give row 5,
    // group 4.
    QVERIFY(nGroups >= 8 && nGroups % 4 == 0);
    // The word at 0x20000040: its first group's first digit.
    const int nRow = 0x40 / nGroups;
    const int nGroup = 0x40 % nGroups;
    pData->setFocus();
    QTextCursor cCursor = pData->textCursor();
    // A row starts with a space and each group takes two digits and a space, so group 4 starts at
    // column 13.
    cCursor.setPosition(pData->document()->findBlockByNumber(nRow).position() + 1 + 3 * nGroup);
    pData->setTextCursor(cCursor);
    QCOMPARE(m_pBox->address(), s_nRam + 0x40);
    const char cOld = cBefore.at(0);
    // The digit must differ from the current one or the test could not see a change: 0x3c becomes
    // 0xac, but 0xa5 becomes 0xb5.
    const int nDigit = (uchar(cOld) >> 4) == 0xa ? Qt::Key_B : Qt::Key_A;
    QTest::keyClick(pData, Qt::Key(nDigit));

    QByteArray cUnchanged;
    // Until the focus leaves, the edit is pending in the box only.
    QVERIFY(read(s_nRam + 0x40, 4, cUnchanged));
    QCOMPARE(cUnchanged, cBefore);
    m_pOther->setFocus();
    QCOMPARE(m_pOwner->writes, 1);
    QByteArray cAfter;
    QVERIFY(read(s_nRam + 0x40, 4, cAfter));
    QByteArray cExpected = cBefore;
    // Only the high four bits are replaced; the low digit stays.
    cExpected[0] = char(((nDigit == Qt::Key_A ? 0xa : 0xb) << 4) | (uchar(cOld) & 0x0f));
    QCOMPARE(cAfter.toHex(), cExpected.toHex());

    // Read again from the core after a snapshot: the new value, no longer marked.
    m_pBox->snapshotData();
    // Passing true rereads the core, so the row compared below does not come from the box's cached
    // edit.
    m_pBox->refresh(true);
    m_pBox->refreshNow();
    QCOMPARE(MemoryBoxOwner::row(m_pBox, 1, nRow).mid(1 + 3 * nGroup, 2), QString::fromLatin1(cExpected.left(1).toHex()));
}

// Memory the core cannot read shows x and takes no typing.
void TestMemoryBoxEngine::unreadableRangeRefusesTyping()
{
    QByteArray cBytes;
    // Establishes that the core refuses this address, without which the x's would prove nothing.
    QVERIFY(!read(s_nPastRam, 4, cBytes));
    showBox(s_nPastRam);
    auto* pData = MemoryBoxOwner::pane(m_pBox, 1);
    QCOMPARE(MemoryBoxOwner::row(m_pBox, 1, 0).left(12), QStringLiteral(" xx xx xx xx"));
    QVERIFY(pData->isInputLocked());
    pData->setFocus();
    // 5 is a valid hex digit, so only the lock can keep it out.
    QTest::keyClick(pData, Qt::Key_5);
    QCOMPARE(MemoryBoxOwner::row(m_pBox, 1, 0).left(12), QStringLiteral(" xx xx xx xx"));
    // The counter still includes the earlier test's write, so it is compared with itself and not
    // with zero.
    const int nWrites = m_pOwner->writes;
    m_pOther->setFocus();
    QCOMPARE(m_pOwner->writes, nWrites);
    QList<MemoryBox::DataBlock> cBlocks;
    QVERIFY(!m_pBox->changedBlocks(cBlocks));
}

// Creates the QApplication before the test object, whose QWidget member needs one.
QTEST_MAIN(TestMemoryBoxEngine)
#include "tst_memoryboxengine.moc"
