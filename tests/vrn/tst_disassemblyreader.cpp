// Windows of disassembly read through the simulated core-debug library on the demo board.

#include "ShippedKit.h"
#include "EngineFixture.h"

#include "vrn/editors/disassembler/DisassemblyReader.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QtTest>

using Morvanth::Device::CORE_DEBUG;
using Morvanth::Debugger::ELF;
using Morvanth::Vrn::Editors::DisassemblerLines;
using Morvanth::Vrn::Editors::DisassemblyReader;
using TestSupport::EngineFixture;

// Checks DisassemblyReader against a live engine. QtTest calls init() and cleanup() around each
// test function and each data row, so a test starts on a freshly connected engine with its own
// fault injection and call counts. A test makes its own reader for a core, fills a
// DisassemblerLines and compares text, addresses or counts with known values of the demo program.
// cleanup() then compares the library objects still held with the numbers init() noted, so a leak
// in the reader fails the test that caused it.
class TestDisassemblyReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void goldenText_data();
    void goldenText();
    void addressColumn_data();
    void addressColumn();
    void windowCutShortByTheEnd();
    void mixedModeWithoutSymbols();
    void errorText();
    void earlyFailureIsNoSuccess();
    void backwardWindow();
    void instructionSets();
    void windowBenchmark();

private:

    // Owns the engine. m_pApi and m_pHandle are obtained through that engine and are meant for use
    // only while the fixture lives.
    std::unique_ptr<EngineFixture> m_pFixture;
    CORE_DEBUG* m_pApi = nullptr;
    void* m_pHandle = nullptr;
    // Addresses outstanding at the end of init(). The engine may hold some of its own, so
    // cleanup() compares with these numbers and not with zero.
    long m_nAddresses = 0;
    long m_nFixedAddresses = 0;
};

void TestDisassemblyReader::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    const QString cElf = f.kitFolder + QStringLiteral("/demo/demo.elf");
    // Only cpu0 is given an ELF. cpu1 stays without symbols, which mixedModeWithoutSymbols()
    // depends on.
    QVERIFY(f.connect("device://sim/dual", 0, false, {ELF{"cpu0", cElf.toStdString()}}));
    QVERIFY(f.engine->loadSymbols("cpu0"));
    // Both cores must be active before a test starts, because the tests read from cpu0 and from
    // cpu1.
    QVERIFY(QTest::qWaitFor([&] { return f.engine->isCoreActive("cpu0") && f.engine->isCoreActive("cpu1"); }, TestSupport::scaledTime(5000)));
    QVERIFY(f.engine->getCoreDebug("cpu0", &m_pApi, &m_pHandle));
    const QByteArray cSources = QFile::encodeName(f.kitFolder + QStringLiteral("/demo"));
    // The source paths start with /src/demo, which is mapped here to the demo folder of the kit.
    // Mixed mode needs the files themselves to print source rows.
    QCOMPARE(m_pApi->cd_resolve_with_equivalent_paths(m_pHandle, "/src/demo", cSources.constData(), true, nullptr), 0);
    // Taken last, so that whatever connecting and loading symbols left allocated is part of the
    // baseline.
    m_nAddresses = f.outstanding(true, "address");
    m_nFixedAddresses = f.outstanding(true, "fixed address");
}

void TestDisassemblyReader::cleanup()
{
    // init() can stop before there is an engine; then there is nothing to count.
    if (m_pFixture && m_pFixture->engine) {
        // Disassembly results must all be given back, hence zero here, while the two address
        // counts below are held against their baselines.
        QCOMPARE(m_pFixture->outstanding(true, "disassembly"), 0L);
        QCOMPARE(m_pFixture->outstanding(true, "fixed address"), m_nFixedAddresses);
        QCOMPARE(m_pFixture->outstanding(true, "address"), m_nAddresses);
        // Injected results are dropped before the fixture goes. errorText() and instructionSets()
        // inject theirs without a count.
        m_pFixture->clearFaults();
    }
    m_pFixture.reset();
}

// Both rows describe the window of 12 instructions from address 0. With 4 bytes each they cover
// 0x00 to 0x2f, so the last one stands at 0x2c.
void TestDisassemblyReader::goldenText_data()
{
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<QString>("text");
    // One header for the file; in mixed mode each source row before its instructions, line 28 twice.
    QTest::newRow("mixed") << true << QStringLiteral(
                             "    ---------------------------------------------------------------- /src/demo/demo.c ----------------------------------------------------------------\n"
                             "    28:         for (int round = 0; round < ROUNDS; round++) {\n"
                             "00000000 11400000   ldi r4, 0\n"
                             "    29:             int result = outer(round);\n"
                             "00000004 10140000   mov r1, r4\n"
                             "00000008 70000011   call 0x00000050\n"
                             "    30:             rounds = round;\n"
                             "0000000c 11200000   ldi r2, 0\n"
                             "00000010 12202000   ldhi r2, 8192\n"
                             "00000014 4a420000   stw r4, [r2, 0]\n"
                             "    31:             last = result;\n"
                             "00000018 4a120004   stw r1, [r2, 4]\n"
                             "    28:         for (int round = 0; round < ROUNDS; round++) {\n"
                             "0000001c 30440001   addi r4, r4, 1\n"
                             "00000020 51040005   cmpi r4, 5\n"
                             "00000024 63fffff7   blt 0x00000004\n"
                             "    33:         sleep();\n"
                             "00000028 03000000   sleep\n"
                             "    34:         if (fault_request != 0)\n"
                             "0000002c 11200008   ldi r2, 8");
    // The file header stays without mixed mode; just the seven source rows go. The window is
    // measured in instructions, so both texts hold the same 12 although one has 20 lines and the
    // other 13.
    QTest::newRow("instructions only") << false << QStringLiteral(
                             "    ---------------------------------------------------------------- /src/demo/demo.c ----------------------------------------------------------------\n"
                             "00000000 11400000   ldi r4, 0\n"
                             "00000004 10140000   mov r1, r4\n"
                             "00000008 70000011   call 0x00000050\n"
                             "0000000c 11200000   ldi r2, 0\n"
                             "00000010 12202000   ldhi r2, 8192\n"
                             "00000014 4a420000   stw r4, [r2, 0]\n"
                             "00000018 4a120004   stw r1, [r2, 4]\n"
                             "0000001c 30440001   addi r4, r4, 1\n"
                             "00000020 51040005   cmpi r4, 5\n"
                             "00000024 63fffff7   blt 0x00000004\n"
                             "00000028 03000000   sleep\n"
                             "0000002c 11200008   ldi r2, 8");
}

// Compares the whole text, so column widths, blanks and the missing line break after the last line
// are all part of the expectation.
void TestDisassemblyReader::goldenText()
{
    QFETCH(bool, mixed);
    QFETCH(QString, text);
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    DisassemblerLines cLines;
    QVERIFY(cReader.fetchDisassembler(cLines, 0, false, 12, mixed, -1));
    QCOMPARE(cReader.displayText(cLines), text);
}

// The first two rows share address 0 and differ in hasAddress alone, so a column that judged by
// the value would fail one of them. The others go past eight hex digits up to the sixteen of a
// full 64-bit value.
void TestDisassemblyReader::addressColumn_data()
{
    QTest::addColumn<bool>("hasAddress");
    QTest::addColumn<qulonglong>("address");
    QTest::newRow("no address") << false << 0ull;
    QTest::newRow("zero") << true << 0ull;
    QTest::newRow("eight digits") << true << 0x1234abcdull;
    QTest::newRow("nine digits") << true << 0x123456789ull;
    QTest::newRow("sixteen digits") << true << ~0ull;
}

// The column written in place is the one the line's own formatting puts before its text.
void TestDisassemblyReader::addressColumn()
{
    QFETCH(bool, hasAddress);
    QFETCH(qulonglong, address);
    Morvanth::Vrn::Editors::DisassemblerLine cLine(QStringLiteral("nop"));
    cLine.hasAddress = hasAddress;
    cLine.address = address;
    // The largest address takes 16 hex digits, which leaves 4 characters for what the column puts
    // around them. The text is read by the returned length, so no terminating zero is assumed.
    char aColumn[20];
    const int nColumn = DisassemblyReader::addressColumn(aColumn, cLine);
    QCOMPARE(QString(QLatin1String(aColumn, nColumn)) + cLine.text, cLine.displayText(true));
}

// Code up to the end of the program memory: the library answers 24 and the lines count.
void TestDisassemblyReader::windowCutShortByTheEnd()
{
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    DisassemblerLines cLines;
    QVERIFY(cReader.fetchDisassembler(cLines, 0xfff0, false, 500, false, -1));
    // From 0xfff0 to 0x10000 there are 16 bytes, which is 4 instructions of 4 bytes out of the 500
    // asked for.
    QCOMPARE(cLines.count(), 4);
    QCOMPARE(cLines.firstAddress(), quint64(0xfff0));
    // The end address is exclusive: the last instruction is at 0xfffc and 0xfffc + 4 = 0x10000.
    QCOMPARE(cLines.endAddress(), quint64(0x10000));
}

// Without symbol files the library cannot mix in source lines: the same window without them.
void TestDisassemblyReader::mixedModeWithoutSymbols()
{
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu1");
    DisassemblerLines cLines;
    const long nBefore = m_pFixture->calls("cd_disassemble_forward");
    QVERIFY(cReader.fetchDisassembler(cLines, 0x10, false, 3, true, -1));
    // Two library calls for one fetch: the mixed one that fails, then the repeat without source
    // lines.
    QCOMPARE(m_pFixture->calls("cd_disassemble_forward"), nBefore + 2);
    QCOMPARE(cLines.count(), 3);
    for (int n = 0; n < 3; ++n) {
        QVERIFY(cLines.at(n).hasAddress);
        // The window starts at 0x10, so the three addresses are 0x10, 0x14 and 0x18.
        QCOMPARE(cLines.at(n).address, quint64(0x10 + 4 * n));
    }
}

void TestDisassemblyReader::errorText()
{
    // The result 10 comes back in both the message and the log line checked below.
    m_pFixture->inject(true, "cd_disassemble_forward", 10);
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    DisassemblerLines cLines;
    QString cMessage;
    QVERIFY(!cReader.fetchDisassembler(cLines, 0, false, 10, false, -1, &cMessage));
    QCOMPARE(cMessage, QStringLiteral("cd_disassemble_forward: injected result 10"));
    QCOMPARE(cLines.count(), 0);
    // Matched as literal text and expected once, so a change of the log wording has to be made
    // here too.
    QVERIFY(m_pFixture->log.filter(QStringLiteral("Unabled to disassemble: 10")).size() == 1);
}

// A failed call in the first block is not forgotten when later calls succeed; the lines formatted stay.
void TestDisassemblyReader::earlyFailureIsNoSuccess()
{
    // The final 1 limits the injection to one call, so the first address lookup fails and the
    // later ones succeed.
    m_pFixture->inject(true, "cd_get_logical_address_value", int(Morvanth::Device::CD_ERR_INVALID_HANDLE), 1);
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    DisassemblerLines cLines;
    QVERIFY(!cReader.fetchDisassembler(cLines, 0, false, 12, true, -1));
    // The full mixed window: 1 header, 7 source rows and 12 instructions make 20 lines.
    QCOMPARE(cLines.count(), 20);
    QVERIFY(!cLines.at(2).hasAddress);
    QCOMPARE(cLines.firstAddress(), quint64(4));
    QCOMPARE(m_pFixture->log.filter(QStringLiteral("cd_get_logical_address_value()")).size(), 1);
}

// Backward, the window ends just before its address and stops at the start of the program memory.
void TestDisassemblyReader::backwardWindow()
{
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    DisassemblerLines cLines;
    // Only 0x20 / 4 = 8 instructions lie before the address, far fewer than the 650 requested. The
    // one at 0x20 itself is not part of the window.
    QVERIFY(cReader.fetchDisassembler(cLines, 0x20, true, 650, false, -1));
    QCOMPARE(cLines.firstAddress(), quint64(0));
    QCOMPARE(cLines.lastAddress(), quint64(0x1c));
}

void TestDisassemblyReader::instructionSets()
{
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    // The old entry shows that a successful read replaces the list and does not append to it.
    QStringList cNames{QStringLiteral("old")};
    QVERIFY(cReader.instructionSetNames(cNames));
    QCOMPARE(cNames, QStringList{QStringLiteral("sim32")});
    m_pFixture->inject(true, "cd_instruction_sets_list_get", 13);
    QVERIFY(!cReader.instructionSetNames(cNames));
    // After a failure the caller's list is as it was before the call.
    QCOMPARE(cNames, QStringList{QStringLiteral("sim32")});
}

// One window of 500 instructions in mixed mode, fetched and shown in a text edit, against the library calls alone.
void TestDisassemblyReader::windowBenchmark()
{
    const int nRounds = 20;
    DisassemblyReader cReader(m_pFixture->engine.get(), "cpu0");
    // The edit is not made visible, so the measured time covers setting the text and not painting
    // it.
    QPlainTextEdit cEdit;
    QElapsedTimer cTimer;
    cTimer.start();
    qint64 nFetch = 0;
    qint64 nText = 0;
    for (int n = 0; n < nRounds; ++n) {
        DisassemblerLines cLines;
        const qint64 nStart = cTimer.nsecsElapsed();
        QVERIFY(cReader.fetchDisassembler(cLines, 0, false, 500, true, -1));
        const qint64 nFetched = cTimer.nsecsElapsed();
        const QString cText = cReader.displayText(cLines);
        nFetch += nFetched - nStart;
        nText += cTimer.nsecsElapsed() - nFetched;
        cEdit.setPlainText(cText);
    }
    // The total also includes setPlainText() and freeing the lines, so it exceeds the sum of
    // nFetch and nText.
    const qint64 nEditor = cTimer.nsecsElapsed();

    // The library calls the fetch makes: the window, then per block its file and per instruction its address.
    cTimer.restart();
    for (int n = 0; n < nRounds; ++n) {
        const void* pStart = nullptr;
        QCOMPARE(m_pApi->cd_create_logical_address(m_pHandle, 0, 0, 0, &pStart), 0);
        Morvanth::Device::Disassembly cResult{nullptr, 0};
        QCOMPARE(m_pApi->cd_disassemble_forward(m_pHandle, pStart, 500, true, -1, &cResult), 0);
        m_pApi->cd_free_logical_address(pStart);
        for (int nBlock = 0; nBlock < cResult.count; ++nBlock) {
            // The cursor is a clone because it is advanced in place by the length of each
            // instruction; the block's own address stays unchanged.
            const void* pCursor = nullptr;
            m_pApi->cd_clone_logical_address(cResult.blocks[nBlock].address, &pCursor);
            const char* pFolder = nullptr;
            const char* pFile = nullptr;
            const char* pPath = nullptr;
            m_pApi->cd_get_logical_file_path_for_code_address(m_pHandle, pCursor, &pFolder, &pFile, &pPath);
            for (int i = 0; i < cResult.blocks[nBlock].instructionCount; ++i) {
                uint64_t nValue = 0;
                uint32_t nSpace = 0;
                m_pApi->cd_get_logical_address_value(pCursor, 0, &nValue, &nSpace);
                m_pApi->cd_increment_logical_address_value(pCursor, cResult.blocks[nBlock].instructions[i].length);
            }
            m_pApi->cd_free_logical_address(pCursor);
        }
        // Each round gives back its result, its start address and its cursors, otherwise the
        // counts in cleanup() would not match.
        m_pApi->cd_disassemble_free(&cResult);
    }
    // At least 1, as it is the divisor of the ratio below.
    const qint64 nLibrary = qMax<qint64>(cTimer.nsecsElapsed(), 1);
    // The times are only reported and no limit is checked. Nanoseconds / 1e6 / rounds gives
    // milliseconds per window: 40,000,000 ns over 20 rounds is 2 ms.
    qInfo("build type %s: window of 500 fetched and shown %.2f ms (fetch %.2f, text %.2f), library calls alone %.2f ms, "
          "ratio %.2f", ZELK_BUILD_TYPE, nEditor / 1e6 / nRounds, nFetch / 1e6 / nRounds, nText / 1e6 / nRounds,
          nLibrary / 1e6 / nRounds, double(nEditor) / double(nLibrary));
}

// The benchmark creates a widget, so the generated main must provide a GUI application and not
// just a core one.
QTEST_MAIN(TestDisassemblyReader)
#include "tst_disassemblyreader.moc"
