// The assembler's type and variable directives: layouts, references, locations and the globals table,
// as read back from the written symbol file.

#include "Assembler.h"
#include "SymbolFile.h"
#include "VariableInfo.h"

#include <QtTest>

namespace {

using Sim::VariableInfo;

// Feeds directive text to the assembler, serialises the resulting symbol file, parses it again and
// compares what VariableInfo reads from it. The source below serves the type, variable and globals
// table tests, so its order and sizes decide the offsets, addresses and numbers they expect. Type
// layouts are compared as one line of text each, built by describe(). Bad directives are checked
// by their first error message, and one test hands raw records straight to the reader.
const char* const c_pTypes = R"(
        .type basic, "char", 1
        .type basic, "unsigned char", 1
        .type basic, "short", 2
        .type basic, "unsigned short", 2
        .type basic, int, 4
        .type basic, "unsigned int", 4
        .type basic, "long long", 8
        .type basic, float, 4
        .type basic, void, 0
        .type enum, "enum color", 4, RED=2, GREEN=5, BLUE=-1
        .type struct, "struct flags", ready:unsigned int:1, mode:unsigned int:3, :unsigned int:4, level:unsigned char, :unsigned int:2
        .type struct, "struct node", value:int, next:struct node*, tag:char
        .type pointer, "struct node*", "struct node"
        .type union, "union word", whole:unsigned int, bytes:unsigned char[4]
        .type array, "unsigned char[4]", unsigned char, 4
        .type array, "int[100]", int, 100
        .type pointer, "int*", int
        .type typedef, counter_t, unsigned int
        .type const, "const int", int
        .type volatile, "volatile float", float
        .type cv, "const volatile counter_t", counter_t
        .data
counter: .word 0
table:  .space 400
        .variable global, counter, counter_t, addr(counter)
        .variable global, table, "int[100]", addr(table)
        .variable static, hidden, "const int", addr(counter + 4)
        .variable global, "", int, none
)";

// Errors are copied out whether or not assembly succeeds, so out_pErrors must not be null once
// there are any. The source name given here is the "types.s" that begins each expected message.
bool assemble(const QString& in_cText, Sim::SymbolFile& out_cFile, QStringList* out_pErrors, bool in_bGlobals = true)
{
    Sim::Assembler cAssembler;
    // Set before assemble(), which writes the file.
    cAssembler.setGlobalsTable(in_bGlobals);
    cAssembler.addSource("types.s", in_cText.toStdString());
    const bool bOk = cAssembler.assemble(out_cFile);
    for (const std::string& cError : cAssembler.errors())
        out_pErrors->append(QString::fromStdString(cError));
    return bOk;
}

// The information as a reader of the written file sees it.
bool readBack(const Sim::SymbolFile& in_cFile, VariableInfo& out_cInfo)
{
    Sim::SymbolFile cRead;
    std::string cError;
    // The order matters: parse() fills the records that read() takes. If parsing fails, out_cInfo
    // is not touched. Going through serialize() means the written form is tested, not just the
    // assembler's own objects.
    return cRead.parse(in_cFile.serialize(), &cError) && out_cInfo.read(cRead.records, &cError);
}

// The result points into in_cInfo.types, so it is good only while that object lives and its list
// is unchanged.
const VariableInfo::Type* typeNamed(const VariableInfo& in_cInfo, const QString& in_cName)
{
    for (const VariableInfo::Type& cType : in_cInfo.types) {
        // Members sit in the same list with kind 'm', and their name field holds the name of their
        // type. Without this check a search for "int" could return the member "value" of "struct
        // node".
        if (cType.kind != 'm' && QString::fromStdString(cType.name) == in_cName)
            return &cType;
    }
    return nullptr;
}

// "kind size count qualifiers -> target" and, for members, "name@offset:bitOffset/width type".
QString describe(const VariableInfo& in_cInfo, const VariableInfo::Type& in_cType)
{
    QString cText = QString::asprintf("%c %u %u %u", in_cType.kind, in_cType.size, in_cType.count, in_cType.qualifiers);
    // A type without a target gives null here and gets no arrow.
    if (const VariableInfo::Type* pTarget = in_cInfo.type(in_cType.target))
        cText += " -> " + QString::fromStdString(pTarget->name);
    // A structure holds its members as numbers, which type() turns into entries of the shared
    // list.
    for (uint32_t nMember : in_cType.members) {
        const VariableInfo::Type* pMember = in_cInfo.type(nMember);
        cText += QString::asprintf(" | %s@%u", pMember->member.c_str(), pMember->offset);
        // Width 0 marks an ordinary member, so "value@0 int" has no bit part, while "mode@0:1/3"
        // is three bits wide from bit 1.
        if (pMember->bitWidth)
            cText += QString::asprintf(":%u/%u", pMember->bitOffset, pMember->bitWidth);
        cText += " " + QString::fromStdString(pMember->name);
    }
    for (const VariableInfo::Enumerator& cEnumerator : in_cType.enumerators)
        cText += QString::asprintf(" %s=%d", cEnumerator.name.c_str(), cEnumerator.value);
    return cText;
}

} // namespace

class TestVariableDirectives : public QObject
{
    Q_OBJECT

private slots:
    void types_data();
    void types();
    void variables();
    void globalsTable();
    void errors_data();
    void errors();
    void malformedRecord();
};

void TestVariableDirectives::types_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("char") << "char" << "b 1 0 0";
    QTest::newRow("unsigned short") << "unsigned short" << "b 2 0 0";
    QTest::newRow("long long") << "long long" << "b 8 0 0";
    QTest::newRow("float") << "float" << "b 4 0 0";
    // Void is a basic type of size 0, so a zero size has to survive the round trip.
    QTest::newRow("void") << "void" << "b 0 0 0";
    QTest::newRow("enum") << "enum color" << "e 4 0 0 RED=2 GREEN=5 BLUE=-1";
    // The first three fields take bits 0, 1 to 3 and 4 to 7 of the unit at byte 0. The char
    // follows at byte 4, after the whole unit, and the last field opens a new unit at 8, which
    // makes 12 bytes. Nameless fields are kept, with nothing before the @.
    QTest::newRow("bit-fields") << "struct flags"
                                << "s 12 0 0 | ready@0:0/1 unsigned int | mode@0:1/3 unsigned int | @0:4/4 unsigned int"
                                   " | level@4 unsigned char | @8:0/2 unsigned int";
    // The members end at byte 9 and the size is rounded up to 12, a multiple of 4. The source uses
    // "struct node*" here before declaring it, so a later type must be found as well.
    QTest::newRow("own pointer") << "struct node" << "s 12 0 0 | value@0 int | next@4 struct node* | tag@8 char";
    QTest::newRow("pointer to struct") << "struct node*" << "p 4 0 0 -> struct node";
    // Union members all start at 0, and the size is that of the largest, 4 bytes.
    QTest::newRow("union") << "union word" << "u 4 0 0 | whole@0 unsigned int | bytes@0 unsigned char[4]";
    // 100 elements of 4 bytes give 400; the second number is the element count.
    QTest::newRow("array") << "int[100]" << "a 400 100 0 -> int";
    QTest::newRow("pointer to basic") << "int*" << "p 4 0 0 -> int";
    QTest::newRow("typedef") << "counter_t" << "t 4 0 0 -> unsigned int";
    // Qualifiers are bits, 1 for const and 2 for volatile, so both give 3. A qualified type keeps
    // the kind and size of its base: "const int" stays basic, and the qualified typedef still
    // leads to unsigned int.
    QTest::newRow("const") << "const int" << "b 4 0 1";
    QTest::newRow("volatile") << "volatile float" << "b 4 0 2";
    QTest::newRow("const volatile typedef") << "const volatile counter_t" << "t 4 0 3 -> unsigned int";
}

void TestVariableDirectives::types()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    Sim::SymbolFile cFile;
    QStringList cErrors;
    QVERIFY2(assemble(c_pTypes, cFile, &cErrors), qPrintable(cErrors.join('\n')));
    VariableInfo cInfo;
    QVERIFY(readBack(cFile, cInfo));
    const VariableInfo::Type* pType = typeNamed(cInfo, name);
    // Must come before the dereference below; a failed QVERIFY returns from the function.
    QVERIFY(pType);
    QCOMPARE(describe(cInfo, *pType), description);
}

void TestVariableDirectives::variables()
{
    Sim::SymbolFile cFile;
    QStringList cErrors;
    QVERIFY2(assemble(c_pTypes, cFile, &cErrors), qPrintable(cErrors.join('\n')));
    VariableInfo cInfo;
    QVERIFY(readBack(cFile, cInfo));
    // Checked first because the lines below index up to 3; a failed QCOMPARE returns before they
    // run.
    QCOMPARE(int(cInfo.variables.size()), 4);
    const VariableInfo::Variable& cCounter = cInfo.variables[0];
    QCOMPARE(QString::fromStdString(cCounter.name), QString("counter"));
    QCOMPARE(QString::fromStdString(cInfo.type(cCounter.type)->name), QString("counter_t"));
    QCOMPARE(int(cCounter.location.place), int(VariableInfo::Place::Address));
    // counter is the first thing in .data, so this is also where that section starts.
    QCOMPARE(uint32_t(cCounter.location.value), 0x20000000u);
    QCOMPARE(int(cInfo.variables[2].scope), int(VariableInfo::Scope::FileStatic));
    // The location was written as counter + 4, so 0x20000000 becomes 0x20000004; an expression is
    // worked out before it is stored.
    QCOMPARE(uint32_t(cInfo.variables[2].location.value), 0x20000004u);
    QCOMPARE(VariableInfo::lifetimeClass(cInfo.variables[2].scope), 2);
    QVERIFY(cInfo.variables[3].name.empty());
    QCOMPARE(int(cInfo.variables[3].location.place), int(VariableInfo::Place::None));
    // Numbers start at 1, so variables[0] is 1. The static one, number 3, is left out, while the
    // nameless global, number 4, is listed.
    QCOMPARE(cInfo.globals, std::vector<uint32_t>({1, 2, 4}));
}

void TestVariableDirectives::globalsTable()
{
    Sim::SymbolFile cFile;
    QStringList cErrors;
    QVERIFY(assemble(c_pTypes, cFile, &cErrors, false));
    VariableInfo cInfo;
    QVERIFY(readBack(cFile, cInfo));
    // The flag tells a file without the table from one whose table is empty; the list alone could
    // not.
    QVERIFY(!cInfo.hasGlobalsTable);
    QVERIFY(cInfo.globals.empty());
    // Only the table is gone; the variables themselves are still written.
    QCOMPARE(int(cInfo.variables.size()), 4);
}

void TestVariableDirectives::errors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown type") << ".variable global, x, widget, none" << "types.s:1: no type named 'widget'";
    QTest::newRow("unknown kind") << ".type class, x, 4" << "types.s:1: .type needs a kind";
    QTest::newRow("operands") << ".type basic, x" << "types.s:1: .type basic has the wrong number of operands";
    QTest::newRow("twice") << ".type basic, x, 4\n.type basic, x, 2" << "types.s:2: a second type named 'x'";
    QTest::newRow("location") << ".type basic, x, 4\n.variable global, v, x, stack(4)" << "types.s:2: 'stack(4)' is no location";
    QTest::newRow("register") << ".type basic, x, 4\n.variable global, v, x, reg(r16)" << "types.s:2: 'reg(r16)' is no location";
    // No type x is declared here either, but the scope is the first error reported.
    QTest::newRow("scope") << ".variable auto, v, x, none" << "types.s:1: .variable needs a scope";
    QTest::newRow("function") << ".type basic, x, 4\n.variable local, nowhere, v, x, frame(-4)"
                              << "types.s:2: no function named 'nowhere'";
    // 33 is one past the widest bit-field allowed.
    QTest::newRow("width") << ".type basic, x, 4\n.type struct, s, a:x:33" << "types.s:2: a bit-field is 1 to 32 bits wide";
    QTest::newRow("nameless member") << ".type basic, x, 4\n.type struct, s, :x" << "types.s:2: only a bit-field, structure or union member may be nameless";
    // The member holds the structure by value, so its size could never be settled. "struct node"
    // assembles because it refers to itself only through a pointer.
    QTest::newRow("contains itself") << ".type struct, s, a:s" << "types.s:1: 's' contains itself";
    QTest::newRow("range") << ".type basic, x, 4\n.variable global, v, x, none, range(1, 2)" << "types.s:2: 'range(1, 2)' is no range";
}

void TestVariableDirectives::errors()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    Sim::SymbolFile cFile;
    QStringList cErrors;
    QVERIFY(!assemble(source, cFile, &cErrors));
    // Only the start of the first message is compared, so it may go on, and later errors do not
    // matter. The empty check guards first().
    QVERIFY2(!cErrors.isEmpty() && cErrors.first().startsWith(error), qPrintable(cErrors.join('\n')));
}

void TestVariableDirectives::malformedRecord()
{
    // Two records: a type record that the reader must refuse, and one with tag 99, which it does
    // not know.
    std::vector<Sim::SymbolFile::DebugRecord> cRecords = {{VariableInfo::TagType, {1, 0, 0, 0, 'b', 0, 0, 0}},
                                                          {99, {1, 2, 3}}};
    VariableInfo cInfo;
    std::string cError;
    QVERIFY(!cInfo.read(cRecords, &cError));
    QCOMPARE(QString::fromStdString(cError), QString("malformed debug record of tag 64"));
    // With the bad record gone only tag 99 is left. Reading now succeeds and yields no types, so
    // an unknown tag is passed over, not treated as an error.
    cRecords.erase(cRecords.begin());
    QVERIFY(cInfo.read(cRecords, &cError));
    QVERIFY(cInfo.types.empty());
}

// Supplies main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestVariableDirectives)
#include "tst_variabledirectives.moc"
