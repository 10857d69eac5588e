// The assembler and linker: sources to instruction words, data and symbols; errors with file and line;
// the symbol file as an independent ELF reader sees it.

#include "Assembler.h"
#include "DebugInfo.h"
#include "SymbolFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sources as "name|text" entries.
using Sources = QStringList;

// Assembles and links the sources in the given order, which is also their order in memory. Returns
// the assembler's verdict; messages are appended to out_pErrors if the caller passes a list.
bool assemble(const Sources& in_cSources, uint32_t in_nProgramBase, uint32_t in_nDataBase, Sim::SymbolFile& out_cFile,
              QStringList* out_pErrors = nullptr)
{
    Sim::Assembler cAssembler(in_nProgramBase, in_nDataBase);
    // Only the first '|' separates name and text. Later ones stay in the text, which the
    // "constants" row needs for its expression (1 << 4) | 3.
    for (const QString& cSource : in_cSources)
        cAssembler.addSource(cSource.section('|', 0, 0).toStdString(), cSource.section('|', 1).toStdString());
    const bool bOk = cAssembler.assemble(out_cFile);
    if (out_pErrors) {
        for (const std::string& cError : cAssembler.errors())
            out_pErrors->append(QString::fromStdString(cError));
    }
    return bOk;
}

// Shows bytes as little-endian words, the way the expected values are written: 34 12 41 ff becomes
// "ff411234". If the length is no multiple of 4, the missing high bytes of the last word read as
// zero.
QString hexWords(const std::vector<uint8_t>& in_cBytes)
{
    QStringList cWords;
    for (size_t n = 0; n < in_cBytes.size(); n += 4) {
        uint32_t nWord = 0;
        for (size_t i = 0; i < 4 && n + i < in_cBytes.size(); ++i)
            nWord |= uint32_t(in_cBytes[n + i]) << (8 * i);
        cWords << QString::asprintf("%08x", nWord);
    }
    return cWords.join(' ');
}

// Finds the first section of an address space, 0 for program and 1 for data, or nullptr if there
// is none. The pointer leads into in_cFile and lasts only as long as its section list is
// unchanged.
const Sim::SymbolFile::Section* section(const Sim::SymbolFile& in_cFile, uint32_t in_nSpace)
{
    for (const Sim::SymbolFile::Section& cSection : in_cFile.sections) {
        if (cSection.space == in_nSpace)
            return &cSection;
    }
    return nullptr;
}

// "name=value" with " global" for exported symbols, "@text" or "@data" for labels, in file order.
QStringList symbolTexts(const Sim::SymbolFile& in_cFile)
{
    QStringList cTexts;
    for (const Sim::SymbolFile::Symbol& cSymbol : in_cFile.symbols) {
        QString cText = QString::asprintf("%s=%x", cSymbol.name.c_str(), cSymbol.value);
        // A negative section index marks a constant from .equ, which gets no suffix. Otherwise the
        // index selects a section, and that section's space decides between the two suffixes.
        if (cSymbol.section >= 0)
            cText += in_cFile.sections[cSymbol.section].space ? "@data" : "@text";
        if (cSymbol.global)
            cText += " global";
        cTexts << cText;
    }
    return cTexts;
}

} // namespace

// Most tests run short sources through assemble() and look at the resulting SymbolFile or at the
// error list. A slot ending in _data supplies the rows for the slot of the same name. The sources
// and errors pair covers code, data and symbols, and the debug pair does the same for line and
// function records. The remaining slots follow a symbol file through writing and reading, once
// with the project's own parser and once with readelf.
class TestAssembler : public QObject
{
    Q_OBJECT

private slots:
    void sources_data();
    void sources();
    void errors_data();
    void errors();
    void unreadableFile();
    void roundTrip();
    void readelfReadsIt();
    void debugInformation();
    void debugErrors_data();
    void debugErrors();
};

void TestAssembler::sources_data()
{
    // Each row must stream its values in this column order and with these exact types, hence the
    // unsigned literals such as 0u.
    QTest::addColumn<Sources>("sources");
    QTest::addColumn<uint>("programBase");
    QTest::addColumn<uint>("dataBase");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<uint>("entry");

    // Register numbers sit in hex digits of the word: "add r1, r2, r3" is 20123000. The names fp,
    // sp and lr come out as c, d and e, so "push lr" is 780e0000. Both ldi with -1 and ldhi with
    // 0xffff encode ffff.
    QTest::newRow("every form")
        << Sources{"a.s|start: nop\n add r1, r2, r3\n addi r1, r2, -4\n mov r1, SP\n ldi r5, -1\n"
                   " ldhi r5, 0xffff\n ldw r3, [sp, 8]\n stw r1, [fp, -4]\n ldb r0, [r15]\n cmp r1, r2\n"
                   " cmpi r4, 3\n push lr\n pop fp\n callr r7\n jr lr\n ret\n sleep\n bkpt\n halt\n"}
        << 0u << 0u
        << "01000000 20123000 3012fffc 101d0000 1150ffff 1250ffff 423d0008 4a1cfffc 400f0000 50012000 "
           "51040003 780e0000 79c00000 71070000 720e0000 05000000 03000000 04000000 02000000"
        << "" << QStringList{"start=0@text"} << 0u;
    // Offsets count words from the following instruction. The first branch, at 100, goes to 108:
    // from 104 that is 1. The beq at 108 goes back to 100: from 10c that is -3, or fffffd in 24
    // bits. Without .entry the program starts at 100, the base of the section.
    QTest::newRow("branches both ways")
        << Sources{"a.s|top: b ahead ; forward\n nop\nahead: beq top\n call top\n bgeu 0x100\n"} << 0x100u << 0u
        << "60000001 01000000 61fffffd 70fffffc 68fffffb" << ""
        << QStringList{"top=100@text", "ahead=108@text"} << 0x100u;
    // Both sources have a local label "here", and each branch finds its own: the one at 4 jumps to
    // itself, the one at c goes back to 8. Only the exported "work" is visible across sources, so
    // the call at 0 reaches c with offset 2.
    QTest::newRow("two sources link")
        << Sources{"main.s|.global main\n.entry main\nmain: call work\nhere: b here\n",
                   "work.s|.global work\nhere: nop\nwork: b here\n ret\n"}
        << 0u << 0u << "70000002 60ffffff 01000000 60fffffe 05000000" << ""
        << QStringList{"main=0@text global", "here=4@text", "here=8@text", "work=c@text global"} << 0u;
    // The .word, .half and .byte lines take 12, 2 and 3 bytes, which puts "text" at offset 11 hex.
    // Its five bytes end at 16, .align pads to 18 and .space ends at 1b, the value of end - first.
    // lo() yields 8000 and ldi accepts it, although a plain 40000 is refused there. The semicolon
    // inside the quotes starts no comment.
    QTest::newRow("data and bases")
        << Sources{"d.s|.data\nfirst: .word 1, -1, end - first\n.half 0x1234\n.byte 'A', 0xff, '\\n'\n"
                   "text: .asciz \"a;b\\x21\"\n.align 4\n.space 3, 0xee\nend:\n"
                   ".text\n.entry go\ngo: ldi r1, lo(first)\n ldhi r1, hi(first)\n ldw r2, [r1, text - first]\n"}
        << 0x200u << 0x12348000u << "11108000 12101234 42210011"
        << "00000001 ffffffff 0000001b ff411234 623b610a 00000021 00eeeeee"
        << QStringList{"first=12348000@data", "text=12348011@data", "end=1234801b@data", "go=200@text"}
        << 0x200u;
    // Operators bind as in C: size is 19, twice is 38, and size / 2 % 5 is 9 % 5 = 4, so ldi gets
    // 34, or 22 hex. Constants appear among the symbols without a section suffix.
    QTest::newRow("constants")
        << Sources{"c.s|.equ size, (1 << 4) | 3\n.equ twice, size * 2\n.equ mask, ~0 & 0xff\n"
                   " ldi r1, twice - size / 2 % 5\n andi r2, r3, mask\n"}
        << 0u << 0u << "11100022 312300ff" << ""
        << QStringList{"size=13", "twice=26", "mask=ff"} << 0u;
    // PUSH_ALL_C expands to eight pushes, r4 to r11, so "done" lies at 20 hex; POP_ALL_C takes
    // them back in reverse order. Directives work in upper case and with a closing semicolon, rts
    // encodes like ret, and the slash in quotes is a character, not the start of a comment.
    QTest::newRow("module template forms")
        << Sources{"m.asm|#include \"portability_macros.h\"\n#include <stack.h>\n// a comment; still one\n"
                   ".MODULE $M.m;\n   .CODESEGMENT PM;\n$_m:\n     PUSH_ALL_C // saved\n done:\n POP_ALL_C\n"
                   " rts;\n ldi r1, '/' // not a comment: '/'\n.ENDMODULE;\n"}
        << 0u << 0u
        << "78040000 78050000 78060000 78070000 78080000 78090000 780a0000 780b0000 "
           "79b00000 79a00000 79900000 79800000 79700000 79600000 79500000 79400000 05000000 1110002f"
        << "" << QStringList{"$_m=0@text", "done=20@text"} << 0u;
}

void TestAssembler::sources()
{
    QFETCH(Sources, sources);
    QFETCH(uint, programBase);
    QFETCH(uint, dataBase);
    QFETCH(QString, words);
    QFETCH(QString, data);
    QFETCH(QStringList, symbols);
    QFETCH(uint, entry);

    Sim::SymbolFile cFile;
    QStringList cErrors;
    // Joined messages appear in the failure text, so an unexpected error can be read directly from
    // the test output.
    QVERIFY2(assemble(sources, programBase, dataBase, cFile, &cErrors), qPrintable(cErrors.join('\n')));
    const Sim::SymbolFile::Section* pText = section(cFile, 0);
    QVERIFY(pText);
    QCOMPARE(pText->address, programBase);
    QCOMPARE(hexWords(pText->bytes), words);
    const Sim::SymbolFile::Section* pData = section(cFile, 1);
    // A source without data may leave out the section altogether; that compares as empty text, and
    // the base address is then not checked.
    QCOMPARE(pData ? hexWords(pData->bytes) : QString(), data);
    if (pData)
        QCOMPARE(pData->address, dataBase);
    QCOMPARE(symbolTexts(cFile), symbols);
    QCOMPARE(cFile.entry, entry);
    // Only the length is checked here; the content is compared in roundTrip().
    QCOMPARE(cFile.signature.size(), size_t(16));
}

void TestAssembler::errors_data()
{
    QTest::addColumn<Sources>("sources");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("instruction and operands")
        << Sources{"a.s|; first\n frob r1\n add r1, r16, r2\n ldi r1, 40000\n andi r1, r1, -1\n add r1, r2\n"
                   " ldw r1, r2\n"}
        << QStringList{"a.s:2: unknown instruction 'frob'", "a.s:3: 'r16' is not a register",
                       "a.s:4: '40000' (40000) does not fit in a signed 16-bit immediate",
                       "a.s:5: '-1' (-1) does not fit in an unsigned 16-bit immediate",
                       "a.s:6: 'add' takes 3 operand(s)", "a.s:7: expected [register] or [register, offset]"};
    // The two .equ lines refer to each other. Each of them is reported, and so is the .word that
    // uses one, so the cycle must end in errors rather than endless evaluation.
    QTest::newRow("symbols")
        << Sources{"a.s|x: nop\nx: nop\n b nowhere\n.equ a, b\n.equ b, a + 1\n.word a\nr3: nop\n"}
        << QStringList{"a.s:2: 'x' is already defined at line 1", "a.s:3: 'nowhere' is not defined",
                       "a.s:4: 'a' is defined in terms of itself", "a.s:5: 'b' is defined in terms of itself",
                       "a.s:6: 'a' is defined in terms of itself", "a.s:7: 'r3' cannot name a symbol"};
    // A clash between exported names is reported where the second definition stands and points
    // back to the first with file and line.
    QTest::newRow("second source")
        << Sources{"a.s|.global f\nf: ret\n", "b.s|nop\n.global f\n\nf: nop\n call g\n"}
        << QStringList{"b.s:4: 'f' is also defined at a.s:2", "b.s:5: 'g' is not defined"};
    QTest::newRow("sections and directives")
        << Sources{"a.s|.data\n nop\n.text\n.byte 1\n nop\n.align 3\nhere: .space here\n.frob\n"
                   ".entry main\n.entry main\n.word 0x100000000\n.byte 256, -129\n.ascii hi\n"}
        << QStringList{"a.s:2: instructions belong in the program section (.text)",
                       "a.s:5: instruction at an address that is not a multiple of 4",
                       "a.s:6: .align needs a power of two up to 4096",
                       "a.s:7: 'here' is a label; a constant is needed here", "a.s:8: unknown directive '.frob'",
                       "a.s:9: 'main' is not defined", "a.s:10: a second .entry (the first is at a.s:9)",
                       "a.s:11: bad number '0x100000000'", "a.s:12: '256' does not fit in 1 byte(s)",
                       "a.s:12: '-129' does not fit in 1 byte(s)", "a.s:13: expected a quoted text"};
    QTest::newRow("module template forms")
        << Sources{"a.s|#include \"mine.h\"\n#define X 1\n PUSH_ALL_C r1\n.module\n.codesegment a, b\n.endmodule x\n"}
        << QStringList{"a.s:1: #include of '\"mine.h\"': only the kit headers portability_macros.h and stack.h",
                       "a.s:2: unknown preprocessor line '#define'", "a.s:3: push_all_c takes no operands",
                       "a.s:4: .module takes 1 operand(s)", "a.s:5: .codesegment takes 1 operand(s)",
                       "a.s:6: .endmodule takes no operands"};
    // The refused inner .module opens nothing: the first .endmodule closes module a, and the
    // second is already one too many.
    QTest::newRow("module structure")
        << Sources{"a.s|.module a\n.module b\n.endmodule\n.endmodule\n.codesegment DM\n.module c\n nop\n"}
        << QStringList{"a.s:2: .module inside the .module of line 1", "a.s:4: .endmodule without .module",
                       "a.s:5: unknown code segment 'DM': only PM (program memory)", "a.s:6: .module without .endmodule"};
    // Targets must be multiples of 4. The offset has 24 bits and counts words, which reaches about
    // 32 MB either way, far less than 0x40000000.
    QTest::newRow("branch targets")
        << Sources{"a.s|b 2\n b 0x40000000\n"}
        << QStringList{"a.s:1: '2' is no instruction address", "a.s:2: '0x40000000' is out of reach"};
}

void TestAssembler::errors()
{
    QFETCH(Sources, sources);
    QFETCH(QStringList, expected);

    Sim::SymbolFile cFile;
    QStringList cErrors;
    QVERIFY(!assemble(sources, 0, 0, cFile, &cErrors));
    // Compares the whole list, so wording, order and count all matter, and a follow-up error
    // caused by an earlier one would fail. Messages come in line order, even those that can be
    // known only at the end of a source, such as a missing .endmodule.
    QCOMPARE(cErrors, expected);
}

void TestAssembler::unreadableFile()
{
    Sim::Assembler cAssembler;
    // A file that cannot be read is remembered as an error: assemble() fails later even if the
    // caller ignores the result here. The message has no line number, as no line was read.
    QVERIFY(!cAssembler.addFile("/nonexistent/a.s"));
    Sim::SymbolFile cFile;
    QVERIFY(!cAssembler.assemble(cFile));
    QCOMPARE(QString::fromStdString(cAssembler.errors().at(0)), QString("/nonexistent/a.s: cannot be read"));
}

void TestAssembler::roundTrip()
{
    Sim::SymbolFile cFile;
    QVERIFY(assemble({"a.s|.global go\n.entry go\nx: nop\ngo: b x\n.data\nv: .word 7\n.equ k, 5\n"}, 0x40, 0x80,
                     cFile));
    Sim::SymbolFile cRead;
    std::string cError;
    QVERIFY2(cRead.parse(cFile.serialize(), &cError), cError.c_str());
    // One nop precedes "go", so the entry is 40 + 4 = 44 hex.
    QCOMPARE(cRead.entry, 0x44u);
    QCOMPARE(cRead.signature, cFile.signature);
    // The signature stored in the file and the one obtained from the image after reading must both
    // equal the written one.
    QCOMPARE(cRead.imageSignature(), cFile.signature);
    QCOMPARE(cRead.sections.size(), size_t(2));
    QCOMPARE(cRead.sections[1].bytes, cFile.sections[1].bytes);
    QCOMPARE(cRead.sections[1].space, 1u);
    // Locals come first in the file; the set is the same.
    QStringList cWritten = symbolTexts(cFile), cReadBack = symbolTexts(cRead);
    cWritten.sort();
    cReadBack.sort();
    QCOMPARE(cReadBack, cWritten);

    // Each damaged variant starts from freshly serialized bytes. Byte 18 belongs to the machine
    // field of the ELF header.
    std::vector<uint8_t> cBytes = cFile.serialize();
    cBytes[18] = 3; // another machine
    QVERIFY(!cRead.parse(cBytes, &cError));
    QCOMPARE(QString::fromStdString(cError), QString("not a symbol file of the simulated cores"));
    cBytes = cFile.serialize();
    // Losing only the last 8 bytes must be noticed too, not just a broken header.
    cBytes.resize(cBytes.size() - 8);
    QVERIFY(!cRead.parse(cBytes, &cError));
    QVERIFY(!cRead.parse({}, &cError));
}

void TestAssembler::readelfReadsIt()
{
    // Without the tool the test is skipped, not failed.
    if (QStandardPaths::findExecutable("readelf").isEmpty())
        QSKIP("readelf is not installed");
    QTemporaryDir cFolder;
    Sim::SymbolFile cFile;
    QVERIFY(assemble({"a.s|.global main\nmain: call f\nf: ret\n.data\nbuffer: .space 64\n"}, 0, 0x1000, cFile));
    const QString cPath = cFolder.filePath("a.elf");
    QVERIFY(cFile.save(cPath.toStdString()));

    QProcess cReadelf;
    // -W keeps each section and symbol on a single line, on which the patterns below depend.
    cReadelf.start("readelf", {"-W", "-h", "-S", "-s", cPath});
    QVERIFY(cReadelf.waitForFinished());
    const QString cOut = QString::fromUtf8(cReadelf.readAllStandardOutput());
    // readelf writes its complaints about a malformed file to standard error, so that has to stay
    // empty.
    QCOMPARE(QString::fromUtf8(cReadelf.readAllStandardError()), QString());
    // Two instructions make 8 bytes. The \S+ stands for the offset in the file, which is left
    // open.
    QVERIFY(cOut.contains(QRegularExpression("\\.text +PROGBITS +00000000 \\S+ 000008 00 +AX")));
    QVERIFY(cOut.contains(QRegularExpression("\\.data +PROGBITS +00001000 \\S+ 000040 00 +WAp")));
    QVERIFY(cOut.contains(QRegularExpression("\\.sim\\.debug +PROGBITS")));
    // The line break after the name makes sure that the symbol is called just "f" and is not a
    // longer name beginning with it.
    QVERIFY(cOut.contains(QRegularExpression("00000004 +0 NOTYPE +LOCAL +DEFAULT +1 f\n")));
    QVERIFY(cOut.contains(QRegularExpression("00001000 +0 OBJECT +LOCAL +DEFAULT +2 buffer\n")));
    QVERIFY(cOut.contains(QRegularExpression("00000000 +0 NOTYPE +GLOBAL +DEFAULT +1 main\n")));
}

// Rows as "address:unit:line".
QStringList rowTexts(const Sim::DebugInfo& in_cDebug)
{
    // Keeps the table's own order, as two rows at one address are told apart only by their
    // position.
    QStringList cRows;
    for (const Sim::DebugInfo::Line& cLine : in_cDebug.lines)
        cRows << QString::asprintf("%x:%u:%u", cLine.address, cLine.unit, cLine.line);
    return cRows;
}

void TestAssembler::debugInformation()
{
    Sim::SymbolFile cFile;
    QStringList cErrors;
    // The first source names one unit and its included file, and leaves a nop after .endfunc
    // without a line. The second continues the same unit, then switches to another folder and unit
    // in the middle.
    QVERIFY2(assemble({"a.s|.compdir \"/b\"\n.unit \"/b/a.c\"\n.include \"/b/a.h\"\n"
                       "f: .func f\n.line 3\n.line 4\nnop\n.line 7, \"/b/a.h\"\nnop\n.line 3\nret\n.endfunc\n"
                       "nop\n.data\n.word 1\n",
                       "b.s|.compdir \"/b\"\n.unit \"/b/a.c\"\n.line 9\nnop\n"
                       "c: .compdir \"/c\"\n.unit \"/c/c.c\"\n.func g, 20\n.line 21\nret\n.endfunc\n"},
                      0x100, 0x1000, cFile, &cErrors),
             qPrintable(cErrors.join('\n')));
    Sim::SymbolFile cRead;
    QVERIFY(cRead.parse(cFile.serialize()));
    Sim::DebugInfo cDebug;
    std::string cError;
    QVERIFY2(cDebug.read(cRead.records, &cError), cError.c_str());

    // Folder and unit numbers start at 1; 0 stands for none.
    QCOMPARE(int(cDebug.folders.size()), 2);
    QCOMPARE(QString::fromStdString(cDebug.folder(2)->path), QString("/c"));
    QCOMPARE(int(cDebug.units.size()), 3); // a.c once for both sources, a.h included by it, c.c
    QCOMPARE(cDebug.unit(2)->includer, 1u);
    QCOMPARE(cDebug.unit(3)->folder, 2u);
    QCOMPARE(rowTexts(cDebug), QStringList({"100:1:3", "100:1:4", "104:2:7", "108:1:3", "10c:0:0", "110:1:9",
                                            "114:3:21", "118:0:0"}));
    QCOMPARE(cDebug.lineAt(0x100)->line, 4u); // of two lines at one address the later holds
    // 107 has no row of its own and falls under the one at 104, which belongs to the included
    // file.
    QCOMPARE(cDebug.lineAt(0x107)->unit, 2u);
    QVERIFY(!cDebug.lineAt(0x10c));           // after .endfunc
    QVERIFY(!cDebug.lineAt(0xfc));
    QCOMPARE(cDebug.addressesOf(1, 3), std::vector<uint32_t>({0x100, 0x108}));
    QVERIFY(cDebug.addressesOf(1, 5).empty()); // a line without code

    QCOMPARE(int(cDebug.functions.size()), 2);
    const Sim::DebugInfo::Function* pF = cDebug.findFunction("f");
    QVERIFY(pF);
    QCOMPARE(pF->first, 0x100u);
    // The end is exclusive: 10c is the first address behind f, so functionAt() finds nothing
    // there.
    QCOMPARE(pF->end, 0x10cu);
    QCOMPARE(pF->line, 3u); // its first row
    QCOMPARE(cDebug.functionAt(0x114)->name, std::string("g"));
    // The line given to .func wins over the first row, which would be 21.
    QCOMPARE(cDebug.functionAt(0x114)->line, 20u);
    QVERIFY(!cDebug.functionAt(0x10c));
    QCOMPARE(cDebug.unitsWithPath("/b/a.c"), std::vector<uint32_t>({1}));

    // A record of an unknown tag is skipped; one cut short is refused.
    std::vector<Sim::SymbolFile::DebugRecord> cRecords = cRead.records;
    // The unknown record goes in front, so the reader has to step over it to reach the others.
    cRecords.insert(cRecords.begin(), {99, {1, 2, 3}});
    QVERIFY(cDebug.read(cRecords));
    // Still three units after a second read into the same object: reading replaces the earlier
    // content and does not add to it.
    QCOMPARE(int(cDebug.units.size()), 3);
    cRecords.back().bytes.resize(6);
    QVERIFY(!cDebug.read(cRecords, &cError));
}

void TestAssembler::debugErrors_data()
{
    QTest::addColumn<Sources>("sources");
    QTest::addColumn<QStringList>("expected");

    // The directives build on each other: .compdir, then .unit, then the rest. That is why
    // .include appears twice, first lacking the folder and then the unit. A refused .func opens
    // nothing, so the .endfunc after it is an error as well.
    QTest::newRow("order")
        << Sources{"a.s|.unit \"x\"\n.line 1\n.include \"y\"\n.compdir \"/\"\n.include \"y\"\n.func f\n"
                   ".endfunc\n.compdir x\n"}
        << QStringList{"a.s:1: .unit needs a .compdir before it", "a.s:2: .line needs a .unit before it",
                       "a.s:3: .include needs a .compdir before it", "a.s:5: .include needs a .unit before it",
                       "a.s:6: .func needs a .unit before it", "a.s:7: .endfunc without .func",
                       "a.s:8: .compdir needs a quoted path"};
    QTest::newRow("lines and functions")
        << Sources{"a.s|.compdir \"/\"\n.unit \"/a\"\n.line 0\n.line 2, \"/b\"\n.data\n.line 3\n.text\n"
                   ".func f\n.func g\nnop\n"}
        << QStringList{"a.s:3: .line needs a line number from 1",
                       "a.s:4: '/b' is neither the unit nor one of its .include files",
                       "a.s:6: .line belongs in the program section (.text)", "a.s:8: .func without .endfunc",
                       "a.s:9: .func inside another .func"};
}

void TestAssembler::debugErrors()
{
    QFETCH(Sources, sources);
    QFETCH(QStringList, expected);

    Sim::SymbolFile cFile;
    QStringList cErrors;
    // Mistakes in debug directives make the whole assembly fail, just like those in code.
    QVERIFY(!assemble(sources, 0, 0, cFile, &cErrors));
    QCOMPARE(cErrors, expected);
}

// Needs no GUI application, and so no platform setting as in the resource tests.
QTEST_GUILESS_MAIN(TestAssembler)
#include "tst_assembler.moc"
