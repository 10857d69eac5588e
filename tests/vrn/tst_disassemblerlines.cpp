// The disassembler's line cache and the text of its lines.

#include "vrn/editors/disassembler/DisassemblerLines.h"
#include "vrn/editors/disassembler/DisassemblyReader.h"

#include <QtTest>

using Morvanth::Vrn::Editors::DisassemblerLine;
using Morvanth::Vrn::Editors::DisassemblerLines;
using Morvanth::Vrn::Editors::DisassemblyReader;

namespace {

// A header, a source line and two instructions at 0x100 and 0x104; then a source line and one at 0x108.
DisassemblerLines sample()
{
    // Line indexes run from 0 to 5 in the order of this list. The header is 0, the source lines
    // are 1 and 4 and the instructions are 2, 3 and 5. The rows of queries_data name lines by
    // these indexes.
    DisassemblerLines cLines;
    for (const char* pText : {"-- a.c --", "1: int a;", "i0", "i1", "2: a++;", "i2"})
        cLines.append(DisassemblerLine(QString::fromLatin1(pText)));
    // Only lines given an address here count as instructions to the cache. The arguments are
    // index, address and length, so the last one ends at 0x108 + 4 = 0x10c.
    cLines.setAddress(2, 0x100, 4);
    cLines.setAddress(3, 0x104, 4);
    cLines.setAddress(5, 0x108, 4);
    return cLines;
}

} // namespace

// Checks the line cache's address queries and the static functions of DisassemblyReader that build
// a line's text. Qt Test runs a slot once per row of the slot named after it with "_data", and
// QFETCH reads the columns by name, so both names and column types must match. The tests share no
// state: each builds its own lines, or one library result around a single instruction.
class TestDisassemblerLines : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void setAddressAtTheEnd();
    void emptyCache();
    void sameText_data();
    void sameText();
    void instructionText_data();
    void instructionText();
    void headersAndSourceLines_data();
    void headersAndSourceLines();
    void libraryCountsBounded_data();
    void libraryCountsBounded();
    void addressCut_data();
    void addressCut();
};

void TestDisassemblerLines::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<qlonglong>("argument");
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("bound first") << "bound" << 0x100ll << 1ll;
    // The instruction at 0x104 covers 0x104 to 0x107, so its last byte still counts as inside.
    QTest::newRow("bound inside the last but one") << "bound" << 0x107ll << 1ll;
    // The range that bound accepts ends before the last line's address. Address 0x108 is outside
    // although indexOf finds a line for it.
    QTest::newRow("bound at the last line") << "bound" << 0x108ll << 0ll;
    QTest::newRow("bound before") << "bound" << 0xffll << 0ll;
    // Lines without an address must not be taken for address 0.
    QTest::newRow("indexOf 0: no header, no source line") << "indexOf" << 0ll << -1ll;
    QTest::newRow("indexOf the first instruction") << "indexOf" << 0x100ll << 2ll;
    QTest::newRow("indexOf inside an instruction") << "indexOf" << 0x106ll << 3ll;
    QTest::newRow("indexOf past the end") << "indexOf" << 0x10cll << -1ll;
    QTest::newRow("indexOf group start") << "indexOfGroup" << 0x108ll << 4ll;
    QTest::newRow("indexOf group of the first") << "indexOfGroup" << 0x100ll << 0ll;
    QTest::newRow("groupStart of a source line") << "groupStart" << 4ll << 4ll;
    QTest::newRow("groupStart of the header") << "groupStart" << 0ll << 0ll;
    QTest::newRow("groupStart of a second instruction") << "groupStart" << 3ll << 3ll;
    // A negative index is taken as the first line, while an index past the last gives -1.
    QTest::newRow("groupStart below 0") << "groupStart" << -5ll << 0ll;
    QTest::newRow("groupStart past the last") << "groupStart" << 6ll << -1ll;
    QTest::newRow("addressAfter a source line") << "addressAfter" << 4ll << 0x10cll;
    QTest::newRow("addressAfter past the last") << "addressAfter" << 9ll << 0x10cll;
    QTest::newRow("firstAddressFrom the header") << "firstAddressFrom" << 0ll << 0x100ll;
    QTest::newRow("firstAddressFrom past the last") << "firstAddressFrom" << 6ll << -1ll;
    QTest::newRow("lengthAt a header") << "lengthAt" << 0ll << 1ll;
}

void TestDisassemblerLines::queries()
{
    QFETCH(QString, query);
    QFETCH(qlonglong, argument);
    QFETCH(qlonglong, expected);
    const DisassemblerLines cLines = sample();
    // No row expects -2, so a query name that matches no branch fails the comparison.
    qlonglong nResult = -2;
    quint64 nAddress = 0;
    if (query == "bound")
        nResult = cLines.bound(quint64(argument)) ? 1 : 0;
    else if (query == "indexOf" || query == "indexOfGroup")
        nResult = cLines.indexOf(quint64(argument), query == "indexOfGroup");
    else if (query == "groupStart")
        nResult = cLines.groupStart(int(argument));
    else if (query == "addressAfter")
        nResult = qlonglong(cLines.addressAfter(int(argument)));
    else if (query == "firstAddressFrom")
        nResult = cLines.firstAddressFrom(int(argument), &nAddress) ? qlonglong(nAddress) : -1;
    else if (query == "lengthAt")
        nResult = qlonglong(cLines.lengthAt(int(argument)));
    QCOMPARE(nResult, expected);
    // Checked in every row, as no query may disturb the cache's limits.
    QCOMPARE(cLines.firstAddress(), quint64(0x100));
    QCOMPARE(cLines.lastAddress(), quint64(0x108));
    QCOMPARE(cLines.endAddress(), quint64(0x10c));
}

// An index past the last line sets the last line and the end address.
void TestDisassemblerLines::setAddressAtTheEnd()
{
    DisassemblerLines cLines = sample();
    cLines.append(DisassemblerLine(QStringLiteral("i3")));
    cLines.setAddress(99, 0x200, 2);
    QVERIFY(cLines.at(6).hasAddress);
    QCOMPARE(cLines.at(6).address, quint64(0x200));
    QCOMPARE(cLines.endAddress(), quint64(0x202));
    cLines.setAddress(-3, 0x50, 4);
    QCOMPARE(cLines.at(0).address, quint64(0x50));
    QCOMPARE(cLines.endAddress(), quint64(0x202));
    DisassemblerLines cAll;
    // The end address comes along with the appended lines, not just their number.
    cAll.appendAll(cLines);
    QCOMPARE(cAll.count(), 7);
    QCOMPARE(cAll.endAddress(), quint64(0x202));
}

void TestDisassemblerLines::emptyCache()
{
    DisassemblerLines cLines;
    // On an empty cache, at() answers with an empty line without an address, also for -1.
    QCOMPARE(cLines.at(0).text, QString());
    QVERIFY(!cLines.at(-1).hasAddress);
    QVERIFY(!cLines.bound(0));
    QCOMPARE(cLines.indexOf(0, false), -1);
    QCOMPARE(cLines.groupStart(0), -1);
    QCOMPARE(cLines.lastAddress(), quint64(0));
    // There is no line to fall back on here, so both setters must leave the cache empty and its
    // end at 0.
    cLines.setAddress(0, 4, 4);
    cLines.setInstructionSet(0, 2);
    QCOMPARE(cLines.count(), 0);
    QCOMPARE(cLines.endAddress(), quint64(0));
}

void TestDisassemblerLines::sameText_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("same");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("an instruction's text") << 1 << false;
    QTest::newRow("an address") << 2 << false;
    // A length is not part of the shown text, so a different one still counts as the same.
    QTest::newRow("a length") << 3 << true;
    QTest::newRow("a line more") << 4 << false;
    // An address on a source line changes how that line is displayed, even with its text
    // unchanged.
    QTest::newRow("an address on a source line") << 5 << false;
}

// Lines compared as shown: the answer is the one the texts built from them give.
void TestDisassemblerLines::sameText()
{
    QFETCH(int, change);
    QFETCH(bool, same);
    const DisassemblerLines cShown = sample();
    DisassemblerLines cNew;
    // The copy is built line by line, so a changed text goes in before the append. Addresses and
    // the additional line are set on the finished copy.
    for (int n = 0; n < cShown.count(); ++n) {
        DisassemblerLine cLine = cShown.at(n);
        if (change == 1 && n == 3)
            cLine.text = QStringLiteral("i9");
        cNew.append(cLine);
    }
    if (change == 2)
        cNew.setAddress(3, 0x106, 4);
    if (change == 3)
        cNew.setAddress(3, 0x104, 2);
    if (change == 4)
        cNew.append(DisassemblerLine(QStringLiteral("3: a--;")));
    if (change == 5)
        cNew.setAddress(1, 0x100, 4);
    // Asked both ways round, since with one line more either side can be the longer one.
    QCOMPARE(cNew.sameText(cShown), same);
    QCOMPARE(cShown.sameText(cNew), same);
    // Ties the comparison to the texts themselves: a caller may skip building them only as long as
    // both answers agree.
    QCOMPARE(DisassemblyReader::textWithCut(cNew, 0) == DisassemblyReader::textWithCut(cShown, 0), same);
}

void TestDisassemblerLines::instructionText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("unitWidth");
    QTest::addColumn<int>("hexWidth");
    QTest::addColumn<QString>("text");
    // Bytes are written from the highest address down, so 56 34 12 reads 123456. The expected
    // texts start the mnemonic at column hexWidth + 3, here 8 + 3 = 11, with five spaces after the
    // six digits.
    QTest::newRow("3 bytes of unknown set beside 4") << QByteArray("\x56\x34\x12", 3) << -1 << 0 << 8 << "123456     op";
    QTest::newRow("units of 2") << QByteArray("\x12\x34", 2) << 0 << 2 << 4 << "3412   op";
    QTest::newRow("width 0 groups by 4") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << 0 << 0 << 12
                                         << "04030201 0605  op";
    QTest::newRow("width 8 groups by 4") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8) << 0 << 8 << 16
                                         << "04030201 08070605  op";
    // Two gaps between three groups make 12 characters, so only one space is left before column
    // 13.
    QTest::newRow("5 bytes in units of 2") << QByteArray("\x12\x34\x56\x78\x9a", 5) << 0 << 2 << 10
                                           << "3412 7856 9a op";
    // The test passes one instruction set, so index 3 has no entry and the bytes are grouped by
    // four.
    QTest::newRow("set without an entry") << QByteArray("\x12\x34\x56\x78\x9a", 5) << 3 << 2 << 10
                                          << "78563412 9a  op";
    QTest::newRow("unknown set of 6 bytes") << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << -1 << 0 << 12
                                            << "04030201 0605  op";
}

void TestDisassemblerLines::instructionText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, set);
    QFETCH(int, unitWidth);
    QFETCH(int, hexWidth);
    QFETCH(QString, text);
    const Morvanth::Device::InstructionSet cSet{"set", unitWidth};
    Morvanth::Device::DisassemblyInstruction cInstruction{};
    cInstruction.length = 1;
    // The instruction only points into the row's bytes, which must live until the text is built.
    cInstruction.bytes = reinterpret_cast<const uint8_t*>(bytes.constData());
    cInstruction.byteCount = bytes.size();
    cInstruction.instructionSet = set;
    cInstruction.text = "op";
    Morvanth::Device::DisassemblyBlock cBlock{};
    cBlock.instructions = &cInstruction;
    cBlock.instructionCount = 1;
    const Morvanth::Device::Disassembly cResult{&cBlock, 1};
    // The width is two hex digits per byte of this one instruction. The text below uses the row's
    // width instead, as if a longer instruction stood beside it.
    QCOMPARE(DisassemblyReader::hexWidth(cResult), 2 * bytes.size());
    QCOMPARE(DisassemblyReader::instructionText(cInstruction, &cSet, 1, hexWidth), text);
}

void TestDisassemblerLines::headersAndSourceLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("withAddress");
    const QString cLong(80, QLatin1Char('n'));
    // The expected dashes on each side are 80 less the name's length: 80 - 3 = 77. A name of 80
    // characters gets none.
    QTest::newRow("header of a short name") << DisassemblyReader::fileHeader(QStringLiteral("a.c"))
                                            << QString(77, QLatin1Char('-')) + " a.c " + QString(77, QLatin1Char('-'))
                                            << false;
    QTest::newRow("header of 80 characters") << DisassemblyReader::fileHeader(cLong) << " " + cLong + " " << false;
    // Number 0 stands for no line number and leaves out the prefix.
    QTest::newRow("source line 0") << DisassemblyReader::sourceText(0, "text") << "text" << false;
    QTest::newRow("source line 12") << DisassemblyReader::sourceText(12, "x = 1;") << "12: x = 1;" << false;
    QTest::newRow("source line -7") << DisassemblyReader::sourceText(-7, "z") << "-7: z" << false;
    QTest::newRow("largest source line") << DisassemblyReader::sourceText(2147483647, "") << "2147483647: " << false;
    // Written as a subtraction because 2147483648 does not fit an int.
    QTest::newRow("smallest source line") << DisassemblyReader::sourceText(-2147483647 - 1, "") << "-2147483648: " << false;
    // Beside lines with addresses, a line without one is indented by four spaces.
    QTest::newRow("line without address") << DisassemblyReader::sourceText(3, "y") << "    3: y" << true;
}

void TestDisassemblerLines::headersAndSourceLines()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, withAddress);
    QCOMPARE(DisassemblerLine(text).displayText(withAddress), expected);
    DisassemblerLine cInstruction(QStringLiteral("nop"));
    cInstruction.hasAddress = true;
    cInstruction.address = 0x1f0;
    QCOMPARE(cInstruction.displayText(true), QStringLiteral("000001f0 nop"));
}

// What a kit library answers sizes nothing beyond bounds: a byte count without bytes counts no bytes, and no
// count or text makes a line longer than 64 bytes and 4,096 characters of text would.
void TestDisassemblerLines::libraryCountsBounded_data()
{
    QTest::addColumn<bool>("withBytes");
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("hexWidth");
    QTest::addColumn<int>("lineLength");
    QTest::newRow("huge count without bytes") << false << 728734528 << 2 << 0 << 3 + 2;
    QTest::newRow("count without bytes") << false << 5000000 << 2 << 0 << 3 + 2;
    QTest::newRow("negative count") << true << -4 << 2 << 0 << 3 + 2;
    // 64 bytes give 128 digits in 16 groups of four bytes. With 15 gaps and one space before the
    // text that is 144, more than the usual 128 + 3.
    QTest::newRow("huge count with bytes") << true << (1 << 30) << 2 << 128 << 128 + 16 + 2;
    // Eight digits put the text at column 11, and the text is cut to 4,096 characters.
    QTest::newRow("huge text") << true << 4 << (1 << 20) << 8 << 11 + 4096;
}

void TestDisassemblerLines::libraryCountsBounded()
{
    QFETCH(bool, withBytes);
    QFETCH(int, byteCount);
    QFETCH(int, textLength);
    QFETCH(int, hexWidth);
    QFETCH(int, lineLength);
    // Enough bytes for any bounded count; the library claims byteCount of them.
    const QByteArray cBytes(4096, '\x5a');
    // QByteArray ends its data with a zero byte, so it can serve as the library's C string.
    const QByteArray cText(textLength, 'x');
    const Morvanth::Device::InstructionSet cSet{"set", 4};
    Morvanth::Device::DisassemblyInstruction cInstruction{};
    cInstruction.length = 1;
    cInstruction.bytes = withBytes ? reinterpret_cast<const uint8_t*>(cBytes.constData()) : nullptr;
    cInstruction.byteCount = byteCount;
    cInstruction.text = cText.constData();
    Morvanth::Device::DisassemblyBlock cBlock{};
    cBlock.instructions = &cInstruction;
    cBlock.instructionCount = 1;
    const Morvanth::Device::Disassembly cResult{&cBlock, 1};
    QCOMPARE(DisassemblyReader::hexWidth(cResult), hexWidth);
    QCOMPARE(DisassemblyReader::instructionText(cInstruction, &cSet, 1, hexWidth).size(), lineLength);
}

void TestDisassemblerLines::addressCut_data()
{
    QTest::addColumn<uint>("addressSize");
    QTest::addColumn<int>("cut");
    // Of the eight digits shown, an address of 2 bytes needs four, so four are cut. Sizes of 4
    // bytes and more cut nothing.
    QTest::newRow("2 bytes") << 2u << 4;
    QTest::newRow("4 bytes") << 4u << 0;
    QTest::newRow("8 bytes") << 8u << 0;
    QTest::newRow("no size") << 0u << 0;
    // Doubling this size to get digits leaves the range of int, and doubling 2^31 wraps to 0 in 32
    // bits. Neither may give a cut.
    QTest::newRow("2^30") << (1u << 30) << 0;
    QTest::newRow("2^31") << (1u << 31) << 0;
    QTest::newRow("largest") << 0xffffffffu << 0;
}

void TestDisassemblerLines::addressCut()
{
    QFETCH(uint, addressSize);
    QFETCH(int, cut);
    QCOMPARE(DisassemblyReader::addressCut(addressSize), cut);
}

QTEST_GUILESS_MAIN(TestDisassemblerLines)
#include "tst_disassemblerlines.moc"
