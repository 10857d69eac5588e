// The instruction set: programs built with the encoder, executed until they stop, their end state.

#include "Isa.h"
#include "Memory.h"
#include "Processor.h"

#include <QtTest>

using namespace Sim;
using namespace Sim::Isa;

namespace {

const uint32_t s_nRam = 0x20000000u;
// The stack grows down from here and this address itself is not part of it: the first push stores
// at 0x2000fffc.
const uint32_t s_nStackTop = 0x20010000u;

// "r1=0x12 sp=... pc=8 m:0x20000000=5": register, program counter or data word values.
void verifyState(const QString& in_cExpected, const Processor& in_cProcessor, const Memory& in_cMemory)
{
    // A failing QVERIFY leaves only this function, not the test that called it, so the call has to
    // be the caller's last check.
    for (const QString& cItem : in_cExpected.split(' ', Qt::SkipEmptyParts)) {
        const QString cName = cItem.section('=', 0, 0);
        // Base 0 lets the prefix decide: "r3=12" means twelve, "r3=0x12" eighteen.
        const uint32_t nExpected = cItem.section('=', 1).toUInt(nullptr, 0);
        uint32_t nActual = 0;
        if (cName == "pc") {
            nActual = in_cProcessor.pc;
        } else if (cName.startsWith("m:")) {
            // The address is what follows "m:", and four bytes are read from the data space. An
            // address that cannot be loaded fails the test.
            QVERIFY(in_cMemory.load(Processor::DataSpace, cName.mid(2).toUInt(nullptr, 0), 4, nActual));
        } else {
            const int nRegister = registerNumber(cName.toStdString());
            // An unknown name gives -1, which has to be caught before it is used as an index.
            QVERIFY2(nRegister >= 0, qPrintable(cName));
            nActual = in_cProcessor.registers[nRegister];
        }
        QVERIFY2(nActual == nExpected, qPrintable(QString("%1 is 0x%2, not 0x%3").arg(cName)
                                                     .arg(nActual, 0, 16).arg(nExpected, 0, 16)));
    }
}

} // namespace

// QtTest keeps column values in a QVariant, which needs this for a type of the program's own.
Q_DECLARE_METATYPE(Processor::Outcome)

class TestProcessor : public QObject
{
    Q_OBJECT

private slots:
    void execution_data();
    void execution();
    void encodingRoundTrip();
};

void TestProcessor::execution_data()
{
    // The words are placed from address 0 on, four bytes each, so the index times four is an
    // instruction's address.
    QTest::addColumn<QVector<uint>>("program");
    QTest::addColumn<Processor::Outcome>("outcome");
    // What pc shows depends on the outcome. A halt or a faulting instruction leaves it on that
    // instruction, while sleep and a breakpoint leave it behind theirs. Registers that a program
    // does not set read 0 after the reset.
    QTest::addColumn<QString>("after");

    const uint32_t nHalt = encode(OpHalt);
    // ldi sets the low half and ldhi then replaces the high half while keeping the low one, so the
    // order of the two matters. The halt is the third word, hence pc=8.
    QTest::newRow("32-bit constant") << QVector<uint>{encodeI(OpLdi, 1, 0, 0x5678), encodeI(OpLdhi, 1, 0, 0x1234), nHalt}
                                     << Processor::Outcome::Halted << "r1=0x12345678 pc=8";
    QTest::newRow("ldi sign-extends") << QVector<uint>{encodeI(OpLdi, 2, 0, -2), nHalt} << Processor::Outcome::Halted
                                      << "r2=0xfffffffe";
    // The operands are destination, first and second source: the subtraction is 5 - 7, which wraps
    // to 0xfffffffe. 7 divided by 5 gives 1 with remainder 2.
    QTest::newRow("arithmetic") << QVector<uint>{encodeI(OpLdi, 1, 0, 7), encodeI(OpLdi, 2, 0, 5),
                                                 encodeR(OpAdd, 3, 1, 2), encodeR(OpSub, 4, 2, 1), encodeR(OpMul, 5, 1, 2),
                                                 encodeR(OpDivu, 6, 1, 2), encodeR(OpRemu, 7, 1, 2), nHalt}
                                << Processor::Outcome::Halted << "r3=12 r4=0xfffffffe r5=35 r6=1 r7=2";
    // r1 is 0xfffffff0. The arithmetic shift keeps the sign, the logical one brings in zeros. xori
    // takes its immediate without sign: extended, 0xffff would flip all the bits and give 0xf
    // instead of 0xffff000f.
    QTest::newRow("logic and shifts") << QVector<uint>{encodeI(OpLdi, 1, 0, -16), encodeI(OpSari, 2, 1, 2),
                                                       encodeI(OpShri, 3, 1, 28), encodeI(OpShli, 4, 1, 1),
                                                       encodeI(OpAndi, 5, 1, 0xff), encodeI(OpXori, 6, 1, 0xffff), nHalt}
                                      << Processor::Outcome::Halted
                                      << "r2=0xfffffffc r3=0xf r4=0xffffffe0 r5=0xf0 r6=0xffff000f";
    // r2 was never set and is the zero divisor. The result register stays untouched.
    QTest::newRow("division by zero faults") << QVector<uint>{encodeI(OpLdi, 1, 0, 1), encodeR(OpDivu, 3, 1, 2)}
                                             << Processor::Outcome::Fault << "r3=0 pc=4";
    // The address is built as 0x2000 shifted left by 16. Storing 0xfffffffe and then a zero byte
    // at offset 1 leaves the bytes fe 00 ff ff, lowest first, which read as 0xffff00fe. The upper
    // half loads as 0xffff, without sign extension.
    QTest::newRow("stores and loads of 8, 16, 32 bits")
        << QVector<uint>{encodeI(OpLdi, 1, 0, 0x2000), encodeI(OpShli, 1, 1, 16), encodeI(OpLdi, 2, 0, -2),
                         encodeI(OpStw, 2, 1, 0), encodeI(OpStb, 0, 1, 1), encodeI(OpLdb, 3, 1, 1),
                         encodeI(OpLdh, 4, 1, 2), encodeI(OpLdw, 5, 1, 0), nHalt}
        << Processor::Outcome::Halted << "r3=0 r4=0xffff r5=0xffff00fe m:0x20000000=0xffff00fe";
    QTest::newRow("store into read-only memory faults") << QVector<uint>{encodeI(OpLdi, 1, 0, 0x100), encodeI(OpStw, 1, 1, 0)}
                                                        << Processor::Outcome::Fault << "pc=4";
    QTest::newRow("load outside every region faults") << QVector<uint>{encodeI(OpLdi, 1, 0, 0x4000), encodeI(OpLdw, 2, 1, 0)}
                                                      << Processor::Outcome::Fault << "r2=0 pc=4";
    // The base is aligned and lies in RAM, so only the offset of 2 can cause the fault.
    QTest::newRow("misaligned word faults")
        << QVector<uint>{encodeI(OpLdi, 1, 0, 0x2000), encodeI(OpShli, 1, 1, 16), encodeI(OpLdw, 2, 1, 2)}
        << Processor::Outcome::Fault << "pc=8";
    // Compared as signed, -1 is below 0. Offsets count words from the next instruction: the branch
    // at 8 with offset 1 goes to 12 + 4 = 16 and skips the ldi.
    QTest::newRow("signed branch taken") << QVector<uint>{encodeI(OpLdi, 1, 0, -1), encodeI(OpCmpi, 0, 1, 0),
                                                          encodeJ(OpBlt, 1), encodeI(OpLdi, 2, 0, 1), nHalt}
                                         << Processor::Outcome::Halted << "r2=0 pc=16";
    // The same bits as unsigned are 0xffffffff, not below 0, so the ldi runs.
    QTest::newRow("unsigned branch not taken") << QVector<uint>{encodeI(OpLdi, 1, 0, -1), encodeI(OpCmpi, 0, 1, 0),
                                                                encodeJ(OpBltu, 1), encodeI(OpLdi, 2, 0, 1), nHalt}
                                               << Processor::Outcome::Halted << "r2=1";
    // From the branch at 12, offset -3 leads to 16 - 12 = 4, the addi. The loop runs until r1 has
    // gone from 3 to 0.
    QTest::newRow("backward branch loops") << QVector<uint>{encodeI(OpLdi, 1, 0, 3), encodeI(OpAddi, 1, 1, -1),
                                                            encodeI(OpCmpi, 0, 1, 0), encodeJ(OpBne, -3), nHalt}
                                           << Processor::Outcome::Halted << "r1=0 pc=16";
    // call 0x10; halt; ...; at 0x10 the frame pointer points at {caller fp, return address}.
    QTest::newRow("call and return keep the frame chain")
        << QVector<uint>{encodeBranch(OpCall, 0, 0x10), nHalt, encode(OpNop), encode(OpNop), encodeR(OpMov, 1, FP, 0),
                         encodeI(OpLdw, 2, FP, 4), encodeI(OpLdw, 3, FP, 0), encodeR(OpMov, 4, SP, 0), encode(OpRet)}
        << Processor::Outcome::Halted
        << "r1=0x2000fff8 r2=4 r3=0 r4=0x2000fff8 sp=0x20010000 fp=0 lr=4 pc=4";
    // The call at 4 goes to 0xc, the address in r5, and returns to the halt at 8.
    QTest::newRow("callr through a register")
        << QVector<uint>{encodeI(OpLdi, 5, 0, 0xc), encodeR(OpCallr, 0, 5, 0), nHalt, encodeI(OpLdi, 6, 0, 9), encode(OpRet)}
        << Processor::Outcome::Halted << "r6=9 pc=8 sp=0x20010000";
    // The called code takes 32 bytes and does not give them back. ret therefore has to restore sp
    // from the frame pointer, not from where sp stands.
    QTest::newRow("ret drops the locals") << QVector<uint>{encodeBranch(OpCall, 0, 8), nHalt, encodeI(OpAddi, SP, SP, -32),
                                                          encode(OpRet)}
                                          << Processor::Outcome::Halted << "sp=0x20010000 pc=4";
    // The pop restores sp but does not clear the word, so 9 is still found at 0x2000fffc.
    QTest::newRow("push and pop") << QVector<uint>{encodeI(OpLdi, 1, 0, 9), encodeR(OpPush, 0, 1, 0), encodeR(OpPop, 2, 0, 0), nHalt}
                                  << Processor::Outcome::Halted << "r2=9 sp=0x20010000 m:0x2000fffc=9";
    QTest::newRow("pop on an empty stack faults") << QVector<uint>{encodeR(OpPop, 2, 0, 0)} << Processor::Outcome::Fault
                                                  << "pc=0 sp=0x20010000";
    // After the reset no call has set up a frame, and ret must not take a return address from
    // nowhere.
    QTest::newRow("ret without a frame faults") << QVector<uint>{encode(OpRet)} << Processor::Outcome::Fault << "pc=0";
    QTest::newRow("jump through a register") << QVector<uint>{encodeI(OpLdi, 1, 0, 0xc), encodeR(OpJr, 0, 1, 0),
                                                              encodeI(OpLdi, 2, 0, 1), encodeI(OpLdi, 3, 0, 2), nHalt}
                                             << Processor::Outcome::Halted << "r2=0 r3=2";
    QTest::newRow("erased memory is no instruction") << QVector<uint>{encode(OpNop), 0u} << Processor::Outcome::Fault << "pc=4";
    QTest::newRow("unknown opcode") << QVector<uint>{0xff000000u} << Processor::Outcome::Fault << "pc=0";
    // The branch itself succeeds. The fetch at its target faults, so pc shows the target.
    QTest::newRow("running off the program memory") << QVector<uint>{encodeBranch(OpB, 0, 0x10000)}
                                                    << Processor::Outcome::Fault << "pc=0x10000";
    QTest::newRow("sleep") << QVector<uint>{encode(OpSleep)} << Processor::Outcome::Slept << "pc=4";
    QTest::newRow("software breakpoint") << QVector<uint>{encode(OpNop), encode(OpBkpt)}
                                         << Processor::Outcome::Breakpoint << "pc=8";
}

void TestProcessor::execution()
{
    QFETCH(QVector<uint>, program);
    QFETCH(Processor::Outcome, outcome);
    QFETCH(QString, after);
    Memory cMemory(MemoryLayout::standard());
    // The program goes into the program space from address 0, where the reset below sets pc.
    for (int i = 0; i < program.size(); ++i)
        QVERIFY(cMemory.write(Processor::ProgramSpace, uint32_t(i) * 4, reinterpret_cast<const uint8_t*>(&program[i]), 4, true));
    Processor cProcessor;
    cProcessor.reset(0, s_nStackTop);
    Processor::Result cResult;
    // A fresh result counts as Executed, so the loop gets started. The limit of 100 steps ends a
    // program that never stops; its outcome is then still Executed and the comparison below fails.
    for (int nSteps = 0; nSteps < 100 && cResult.outcome == Processor::Outcome::Executed; ++nSteps)
        cResult = cProcessor.step(cMemory);
    QCOMPARE(int(cResult.outcome), int(outcome));
    // A fault has to bring a text, and any other outcome must not leave one.
    QCOMPARE(cResult.fault.empty(), outcome != Processor::Outcome::Fault);
    verifyState(after, cProcessor, cMemory);
    Q_UNUSED(s_nRam);
}

// Every opcode decodes to what was encoded and disassembles to its mnemonic.
void TestProcessor::encodingRoundTrip()
{
    // The table ends with an entry that has no mnemonic, so a new opcode is covered as soon as it
    // is entered.
    for (const OpInfo* pOp = table(); pOp->mnemonic; ++pOp) {
        // The immediate suits the operation: -7 where it is signed, 7 where it is not, since an
        // unsigned field could not give -7 back.
        const uint32_t nWord = pOp->form == Form::Offset ? encodeJ(pOp->opcode, -5) : encodeI(pOp->opcode, 3, 14, pOp->signedImm ? -7 : 7);
        const Instruction cIn = decode(nWord);
        QVERIFY(cIn.valid);
        QCOMPARE(int(cIn.opcode), int(pOp->opcode));
        // Comparing the pointers requires the same entry to come back, so two operations cannot
        // share a mnemonic.
        QCOMPARE(find(pOp->mnemonic), pOp);
        QVERIFY(disassemble(nWord, 0x100).rfind(pOp->mnemonic, 0) == 0);
        // With offset -5 at address 0x100 the target is 0x100 + 4 - 20 = 0xf0. Forms without
        // offset or immediate have no number to compare.
        if (pOp->form == Form::Offset)
            QCOMPARE(branchTarget(0x100, cIn.imm), 0x100u + 4 - 20);
        else if (pOp->form == Form::RdRaImm)
            QCOMPARE(cIn.imm, pOp->signedImm ? -7 : 7);
    }
    QCOMPARE(disassemble(encodeI(OpLdw, 2, FP, -8), 0), std::string("ldw r2, [fp, -8]"));
    // The call is stored as a distance but shown with its absolute target, which is why
    // disassemble() needs the address of the instruction.
    QCOMPARE(disassemble(encodeBranch(OpCall, 0x20, 0x40), 0x20), std::string("call 0x00000040"));
    QCOMPARE(disassemble(0, 0), std::string("<invalid 0x00000000>"));
    QCOMPARE(registerNumber("sp"), int(SP));
    QCOMPARE(registerNumber("r15"), 15);
    // One past the last register; verifyState() depends on the -1 to detect a wrong name.
    QCOMPARE(registerNumber("r16"), -1);
    // 40000 is above 32767, the limit of a signed 16-bit immediate, but fits an unsigned one. 1 <<
    // 23 is one more than a signed 24-bit offset can hold.
    QVERIFY(!immediateFits(OpLdi, 40000) && immediateFits(OpOri, 40000) && !offsetFits(1 << 23));
}

QTEST_GUILESS_MAIN(TestProcessor)
#include "tst_processor.moc"
