// The variable manager on a simulated core running the demo program, through the tests' CoreServices and
// the symbol manager: type descriptions, resolution of globals, members, arrays and frame lists, the
// handle lists it keeps and gives back, look-ups, watches and loading the persisted state.

#include "ShippedKit.h"
#include "debugger/engine/VariableManager.h"

#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "common/UserSettings.h"
#include "debugger/engine/SymbolManager.h"

#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Common::File::UserSettings;
using Morvanth::Debugger::EnumeratorEntry;
using Morvanth::Debugger::SymbolManager;
using Morvanth::Debugger::TypeInfo;
using Morvanth::Debugger::VariableId;
using Morvanth::Debugger::VariableKey;
using Morvanth::Debugger::VariableList;
using Morvanth::Debugger::VariableManager;
using Morvanth::Debugger::VariableRecord;
using TestSupport::TestCoreServices;

namespace {

// Address of the solo board's core cpu0, for the test that attaches by itself because it has to
// question the library before a symbol file is loaded. The other tests reach a core through
// attach(), which builds the same kind of address from the board's name.
const char* const s_pCore = "device://sim/solo/cpu0";

// Added to the demo's sources: a pointer type that points to itself, a structure whose member is a
// pointer type without a name, an array of two structures, and a global of each.
const char* const s_pCyclic = R"(
        .type pointer, "loop", loop
        .type pointer, "", int
        .type struct, "struct holder", p:""
        .type array, "struct point[2]", struct point, 2
        .compdir "/src/demo"
        .unit "/src/demo/cyclic.c"
        .data
        .align 4
cyc:    .word cyc
        .variable global, cyc, loop, addr(cyc)
        .variable global, holder, struct holder, addr(cyc)
        .variable global, points, struct point[2], addr(cyc)
)";

// Added to the demo's sources: values of each size, enumerators, texts and memory dumps, an array whose
// element is wider than the dump, a variable outside every region and one in the test board's read-only
// region, a structure local and a 2-byte parameter of main.
const char* const s_pValues = R"(
        .type array, "char[6]", char, 6
        .type array, "char[4]", char, 4
        .type array, "short[3]", short, 3
        .type array, "block[1]", int[100], 1
        .compdir "/src/demo"
        .unit "/src/demo/values.c"
        .data
        .align 4
v32:    .word 0x1a
v16:    .half 0x1a
v8:     .byte 0x1a
        .align 4
red:    .word 2
other:  .word 7
text:   .asciz "hello"
        .align 2
wide16: .half 0x6800, 0x6900, 0
mixed:  .half 0x4101, 0, 0
dump:   .byte 0, 1, 2, 3
lvl:    .half 5
        .align 4
trio:   .word 0x11223344, 0x55667788, 0x99aabbcc
        .variable global, v32, int, addr(v32)
        .variable global, v16, short, addr(v16)
        .variable global, v8, char, addr(v8)
        .variable global, red, enum color, addr(red)
        .variable global, other, enum color, addr(other)
        .variable global, text, char[6], addr(text)
        .variable global, wide16, short[3], addr(wide16)
        .variable global, mixed, short[3], addr(mixed)
        .variable global, dump, char[4], addr(dump)
        .variable global, block, block[1], addr(dump)
        .variable global, ghost, int, addr(0x40000000)
        .variable global, rodata, int, addr(0x20010000)
        .variable local, main, box, struct shape, addr(v32)
        .variable param, main, level, short, addr(lvl)
        .type struct, "struct trio", a:int, b:int, c:int
        .variable global, trio, struct trio, addr(trio)
)";

// An enumeration whose first enumerator's name begins the second's.
const char* const s_pModes = R"(
        .type enum, "enum mode", 4, MODE_A=1, MODE_AB=2
        .compdir "/src/demo"
        .unit "/src/demo/modes.c"
        .data
        .align 4
mode:   .word 0
        .variable global, mode, enum mode, addr(mode)
)";

// A board whose data space has a read-only region beside the RAM, in little-endian order (flag 0).
const char* const s_pLayoutBoard = R"(<?xml version="1.0" encoding="UTF-8"?>
<board name="layout" description="Test board with a read-only data region" type="sim-board" reset="no">
    <options supported="0" defaults="0"/>
    <core name="cpu0" power="on" control="yes"/>
    <space name="program" addressSize="4" byteOrder="0">
        <region name="flash" first="0x00000000" last="0x0000ffff" readOnly="yes"/>
    </space>
    <space name="data" addressSize="4" byteOrder="0">
        <region name="ram" first="0x20000000" last="0x2000ffff" readOnly="no"/>
        <region name="rodata" first="0x20010000" last="0x200100ff" readOnly="yes"/>
    </space>
</board>
)";

// Turns a path without its root into the identity the manager's table uses, so "shape/origin"
// becomes cpu0's "/global/shape/origin". Members and elements go through it too, as their paths
// only add components behind the global's name.
VariableId global(const QString& in_cPath)
{
    return VariableId("cpu0", "/global/" + in_cPath);
}

// Describes a type by hand, so that the static text functions can be tried without a library. The
// kind is a letter passed as its int code. Qualifiers are a bit set: the glyph rows show 1 giving
// k:, 2 giving v: and 3 giving both. Child types and enumerators keep what a new TypeInfo starts
// with.
TypeInfo typeOf(int in_nKind, const QString& in_cName, uint32_t in_nSize, uint32_t in_nQualifiers = 0,
                uint32_t in_nCount = 0)
{
    TypeInfo cType;
    cType.kind = in_nKind;
    cType.name = in_cName;
    cType.size = in_nSize;
    cType.qualifiers = in_nQualifiers;
    cType.elementCount = in_nCount;
    return cType;
}

} // namespace

// Test columns travel through QVariant, which needs the type known to Qt's meta-type system. The
// macro has to stand outside any namespace and before the first addColumn or QFETCH that uses
// TypeInfo.
Q_DECLARE_METATYPE(TypeInfo)

class TestVariableManager : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, then init and cleanup around each data row of each test.
    // Every row therefore has services, a symbol manager and a variable manager of its own, while
    // the kit copy and the assembled files are shared by the whole run.
    void initTestCase();
    void init();
    void cleanup();
    // A slot ending in _data is no test: QtTest runs it first to fill the table from which the
    // slot of the same name fetches one row per run. A new column has to be added in both slots
    // under the same name and type.
    void typeGlyph_data();
    void typeGlyph();
    void libraryAnswersFromLoadedFiles();
    void typeCache();
    void resolution_data();
    void resolution();
    void orderNumbers();
    void arrayRanges_data();
    void arrayRanges();
    void frameLists();
    void typesOfATestFile();
    void listsGivenBack();
    void findAndEnsure();
    void reexpandedParentDropsStaleHandles_data();
    void reexpandedParentDropsStaleHandles();
    void lookupVariable();
    void completeName_data();
    void completeName();
    void descendantPaths();
    void watches();
    void load();
    void storedCountsNotTrusted();
    void updates();
    void leavingAFunction();
    void minimalLibrary();
    void readVariable_data();
    void readVariable();
    void shownTextAgainstPlain_data();
    void shownTextAgainstPlain();
    void valueTextFollowsTheValue();
    void rawBytesText_data();
    void rawBytesText();
    void arrayAddress();
    void readOnly_data();
    void readOnly();
    void memoryMapAskedAgain();
    void refreshRules();
    void refreshValuesAgainstOneByOne_data();
    void refreshValuesAgainstOneByOne();
    void frameParameters();
    void rebuildAfterStep();
    void resolvedAgainAgainstFresh_data();
    void resolvedAgainAgainstFresh();
    void rebuildFailures();
    void namelessNeverReported();
    void delayedUpdate();
    void symbolsChanged();
    void dropCore();
    void saveAndLoad();
    void setValue_data();
    void setValue();
    void enumeratorByWholeName_data();
    void enumeratorByWholeName();
    void typesReadAgainForAWrite();
    void displayFormats();
    void queries();
    void variablePaths();
    void tableAgainstPlainMap_data();
    void tableAgainstPlainMap();
    void indexFollowsTheRecords_data();
    void indexFollowsTheRecords();
    void grandchildrenUnresolved_data();
    void grandchildrenUnresolved();
    void bitfieldWidthsAgainstLibrary_data();
    void bitfieldWidthsAgainstLibrary();
    void engineCoreName();

private:
    // Answers false as soon as one step fails. Callers wrap it in QVERIFY, as nothing after it
    // makes sense without the attached core and its symbols. An empty kit stands for the shared
    // copy in m_cKit.
    bool attach(const QString& in_cElf, const QString& in_cKit = QString(), const QString& in_cBoard = "solo");
    // The demo with the value globals, on the solo board or on the layout board.
    bool attachValues(const QString& in_cBoard = "solo");
    // Gives the path of the symbol file made, or an empty string when the assembler refused. The
    // name is used for both the extra source and the result, so each caller picks one that no
    // other test uses.
    QString assemble(const QString& in_cName, const QStringList& in_cOptions, const QString& in_cExtra = QString());
    // Fetches one of the simulated library's own control functions, such as the counters or
    // sim_inject. The template argument has to be the function's exact pointer type, because the
    // look-up goes by name alone.
    template <typename Function>
    Function control(const char* in_pName) const;
    // Number of objects of one kind, such as "variable_list" or "string", that the library handed
    // out and has not got back. Tests expect 0 or exactly what the manager still holds.
    long outstanding(const char* in_pKind) const;
    // How often a library function was called so far. Tests compare two readings around the step
    // they look at, as attaching and resolving have made calls of their own before.
    long calls(const char* in_pFunction) const;
    // Gives a copy, so later changes to the table do not show in it. An identity the table lacks
    // gives a default record; tests that depend on the difference ask known() as well.
    VariableRecord record(const VariableId& in_cId) const;
    bool known(const VariableId& in_cId) const;
    // Resolves the globals and expands what the tests look into below them.
    void resolveGlobals();
    // Sets the core's program location without running any code and reads the call stack again.
    // The manager is not told: a test calls rebuildLists afterwards.
    void moveTo(const char* in_pFunction, uint64_t in_nOffset);
    // Each record is found by an identity of its own texts; its path with one more character is not.
    void checkIndex();
    // Every record's bit-field width is what the library says of its type now.
    void checkBitfieldWidths();

    // Holds all that the run writes: the kit copy, the extra assembler sources and the settings
    // files. QTemporaryDir deletes the folder with the test object.
    QTemporaryDir m_cDir;
    // A copy of the shipped kit, because the tests add a board and symbol files to it and one of
    // them starts from it to swap the library.
    QString m_cKit;
    QString m_cDemo;
    // Symbol file of attachValues. It is empty until the first caller has it assembled and is then
    // kept, so the many rows that need it run the assembler once.
    QString m_cValues;
    // Declared ahead of the two managers, which are built with a plain pointer to it. Members are
    // destroyed in reverse order, so the services outlive both.
    std::unique_ptr<TestCoreServices> m_pServices;
    std::unique_ptr<SymbolManager> m_pSymbols;
    std::unique_ptr<VariableManager> m_pManager;
};

// A failure in here keeps QtTest from running the tests, which is right: without the kit copy none
// of those that attach a core could do so.
void TestVariableManager::initTestCase()
{
    // Whatever asks QStandardPaths for a location gets one set apart for tests, so a run leaves
    // the user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
    // Set before the first services object is built, so that whatever reads the variable during
    // the run finds a path inside the temporary folder.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    m_cKit = m_cDir.path() + "/kit";
    // The copy has to report more than 0, so an empty or unreadable source counts as a failure
    // just as a failed copy does.
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    m_cDemo = m_cKit + "/demo/demo.elf";
}

// Builds the objects from the bottom up. The symbol manager needs the services, and the services
// are told of it before the variable manager is built, which receives nothing but the services and
// still has to hear the symbol manager's symbolsChanged signal.
void TestVariableManager::init()
{
    m_pServices.reset(new TestCoreServices);
    m_pSymbols.reset(new SymbolManager(m_pServices.get()));
    m_pServices->setSymbolManager(m_pSymbols.get());
    m_pManager.reset(new VariableManager(m_pServices.get()));
}

void TestVariableManager::cleanup()
{
    // Checked first, so that anything unexpected the services noted during the test fails that
    // very test, in addition to the test's own checks.
    QVERIFY(m_pServices->unexpected.empty());
    // A silent reset while the services and the library are still there, so the manager can let go
    // of what it keeps for the cores. Afterwards the objects go in the reverse order of init, each
    // before the one it was built on.
    m_pManager->reset(true, false);
    m_pManager.reset();
    m_pSymbols.reset();
    m_pServices.reset();
}

// Deploys the symbol file's image onto the solo board, attaches its core and loads the file.
bool TestVariableManager::attach(const QString& in_cElf, const QString& in_cKit, const QString& in_cBoard)
{
    // Only the tests that replace the library pass a kit of their own; they have to look at that
    // kit's counters too, not at those control() finds.
    const QString cKit = in_cKit.isEmpty() ? m_cKit : in_cKit;
    // The steps run in this order and stop at the first failure. The image is on the board before
    // the core is attached, the kit is open before one of its cores is asked for, and the symbol
    // file is added to a core the session already knows.
    return TestSupport::runTool(TestSupport::tool("simdeploy"),
                                {"--boards", cKit + "/boards", in_cElf, "device://sim/" + in_cBoard + "/cpu0"}) == 0 &&
           m_pServices->openKit(cKit) && m_pServices->attach("cpu0", ("device://sim/" + in_cBoard + "/cpu0").toStdString()) &&
           m_pSymbols->addSymbolFile("cpu0", in_cElf.toStdString());
}

// The solo board is enough for values and formats. The layout board adds a read-only data region,
// which the rodata global at 0x20010000 lies in, and is what the location and memory map tests ask
// for.
bool TestVariableManager::attachValues(const QString& in_cBoard)
{
    // Assembled by the first caller only. If that fails the path stays empty, this function
    // answers false, and the next caller tries again.
    if (m_cValues.isEmpty())
        m_cValues = assemble("values", {}, s_pValues);
    // The board is written into the kit copy by the first call, whichever board that call wants.
    // It has to be there before attach(), as simdeploy looks boards up in this folder.
    const QString cBoard = m_cKit + "/boards/layout";
    if (!QFile::exists(cBoard + "/board.xml")) {
        QDir().mkpath(cBoard);
        TestSupport::writeBytes(cBoard + "/board.xml", s_pLayoutBoard);
    }
    return !m_cValues.isEmpty() && attach(m_cValues, QString(), in_cBoard);
}

// The demo's sources (and an extra one) assembled with the options into the demo folder.
QString TestVariableManager::assemble(const QString& in_cName, const QStringList& in_cOptions, const QString& in_cExtra)
{
    // The demo's sources are always part of the result, so an extra text can build on them:
    // s_pValues names struct shape, enum color and main without defining them.
    QStringList cSources;
    for (const char* pSource : {"main.s", "levels.s", "variables.s"})
        cSources << m_cKit + "/demo/" + pSource;
    // Without an extra text only the options make a difference, as with the symbol file that lacks
    // a globals table.
    if (!in_cExtra.isEmpty()) {
        cSources << m_cDir.filePath(in_cName + ".s");
        TestSupport::writeBytes(cSources.last(), in_cExtra.toUtf8());
    }
    const QString cElf = m_cKit + "/demo/" + in_cName + ".elf";
    QString cErrors;
    if (TestSupport::runTool(TestSupport::tool("simasm"), in_cOptions + QStringList{"-o", cElf} + cSources, nullptr,
                             &cErrors) != 0) {
        // The caller sees nothing but an empty path, so the assembler's own message goes to the
        // test log, where it tells which line of the extra source was refused.
        qWarning() << cErrors;
        return QString();
    }
    return cElf;
}

// Looks in the library file of the shared kit copy. Counters and injected faults belong to the
// library that is loaded, so a test running on another copy has to ask that copy, as
// bitfieldWidthsAgainstLibrary does.
template <typename Function>
Function TestVariableManager::control(const char* in_pName) const
{
    return TestSupport::loadedFunction<Function>(m_cKit + "/lib/libsimcd.so", in_pName);
}

long TestVariableManager::outstanding(const char* in_pKind) const
{
    return control<long (*)(const char*)>("sim_outstanding")(in_pKind);
}

long TestVariableManager::calls(const char* in_pFunction) const
{
    return control<long (*)(const char*)>("sim_call_count")(in_pFunction);
}

VariableRecord TestVariableManager::record(const VariableId& in_cId) const
{
    return m_pManager->m_cVariables.value(in_cId);
}

// Uses contains(), which leaves the table as it is. operator[] would add an empty record, which
// some tests do on purpose to make a placeholder.
bool TestVariableManager::known(const VariableId& in_cId) const
{
    return m_pManager->m_cVariables.contains(in_cId);
}

// Listing the globals brings their direct members and, for arrays, the first elements. The three
// expansions add one more level where the tests look: the bit-fields below shape/flags, the target
// of head/next and what belongs to cursor's target. The members of shape/origin stay unknown.
void TestVariableManager::resolveGlobals()
{
    // Has to come first, since the paths expanded below hang under records that this call creates.
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    VariableList cScratch;
    for (const char* pPath : {"shape/flags", "head/next", "cursor/*"})
        QVERIFY(m_pManager->expandVariable(global(pPath), cScratch));
}

void TestVariableManager::typeGlyph_data()
{
    // Each row is a type description, a lifetime class and the short text the two give together.
    QTest::addColumn<TypeInfo>("type");
    QTest::addColumn<int>("lifetimeClass");
    QTest::addColumn<QString>("glyph");
    // Read from the left, the glyph gives the qualifier, the sign and the size in bits: k: for
    // const, then ±, then 4 bytes as 32. The row after it has no qualifier, + for unsigned, and 1
    // byte as 8.
    QTest::newRow("const int") << typeOf('b', "int", 4, 1) << 0 << QString::fromUtf8("k:±32");
    QTest::newRow("unsigned char") << typeOf('b', "unsigned char", 1) << 3 << "+8";
    // Lifetime classes 1 and 2 both put s: in front; 0 and 3, used in the other rows, put nothing
    // there.
    QTest::newRow("static pointer") << typeOf('p', "int*", 4) << 2 << "s:*";
    QTest::newRow("function static") << typeOf('b', "short", 2) << 1 << QString::fromUtf8("s:±16");
    // An array shows its element count and neither its element type nor its size. A count of 1 is
    // the exception and leaves a blank between the brackets, as the next row expects.
    QTest::newRow("array of 10") << typeOf('a', "int[10]", 40, 0, 10) << 0 << "[10]";
    QTest::newRow("array of 1") << typeOf('a', "int[1]", 4, 0, 1) << 0 << "[ ]";
    // Floating types show ±0.0 whatever their size: the 8-byte double here and the 4-byte float
    // below differ only in the qualifier.
    QTest::newRow("volatile double") << typeOf('b', "double", 8, 2) << 0 << QString::fromUtf8("v:±0.0");
    QTest::newRow("const volatile") << typeOf('b', "unsigned int", 4, 3) << 0 << "vk:+32";
    QTest::newRow("unsigned int") << typeOf('b', "unsigned int", 4) << 3 << "+32";
    QTest::newRow("float") << typeOf('b', "float", 4) << 0 << QString::fromUtf8("±0.0");
    QTest::newRow("void") << typeOf('b', "void", 0) << 0 << "void";
    // The comparison with "void" minds upper and lower case. Any other basic name takes the path
    // of the signed numbers, so a type of size 0 ends up as ±0.
    QTest::newRow("Void is not void") << typeOf('b', "Void", 0) << 0 << QString::fromUtf8("±0");
    QTest::newRow("enum") << typeOf('e', "enum color", 4) << 0 << "E";
    QTest::newRow("function") << typeOf('f', "function", 0) << 0 << QString::fromUtf8("ｆ");
    QTest::newRow("struct") << typeOf('s', "struct point", 8) << 0 << "S";
    QTest::newRow("typedef") << typeOf('t', "counter_t", 4) << 0 << "T";
    QTest::newRow("union") << typeOf('u', "union word", 4) << 0 << QString::fromUtf8("∪");
    // A member has no sign of its own, so only the qualifier's prefix is left of the glyph.
    QTest::newRow("member") << typeOf('m', "member", 4, 1) << 0 << "k:";
}

// typeGlyph is static and works on the description alone, so this test attaches no core and never
// touches the library.
void TestVariableManager::typeGlyph()
{
    QFETCH(TypeInfo, type);
    QFETCH(int, lifetimeClass);
    QFETCH(QString, glyph);
    QCOMPARE(VariableManager::typeGlyph(type, lifetimeClass), glyph);
}

// The library describes the types and variables of the files the session loaded, and only while they are.
void TestVariableManager::libraryAnswersFromLoadedFiles()
{
    // Attaches without attach(), which would add a symbol file at once; here the library has to be
    // asked before there is one.
    QVERIFY(m_pServices->openKit(m_cKit) && m_pServices->attach("cpu0", s_pCore));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    Morvanth::Device::VariableHandleList cList{0, nullptr};
    // With no symbol file loaded the library refuses the list with 31. The untouched, empty list
    // may be given back all the same, which the next line relies on.
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 31);
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    QVERIFY(m_pSymbols->addSymbolFile("cpu0", m_cDemo.toStdString()));
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 0);
    // The demo has 24 globals. The load test expects the same number in its removal signal, so
    // both numbers change together if the demo does.
    QCOMPARE(cList.count, 24u);
    // Kept beyond the removal of the file further down, to show that a type handle lives no longer
    // than the file that describes it.
    uint64_t nType = 0;
    QCOMPARE(pApi->cd_get_type_of_variable(cList.handles[0], &nType), 0);
    const char* pName = nullptr;
    QCOMPARE(pApi->cd_get_type_name(nType, &pName), 0);
    QCOMPARE(QByteArray(pName), QByteArray("int"));
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    QVERIFY(m_pSymbols->removeSymbolFile("cpu0", m_cDemo.toStdString()));
    // The same call with the same handle gave "int" a moment ago. Once the file is gone the handle
    // is refused with 44, and the list of globals is back at 31.
    QCOMPARE(pApi->cd_get_type_name(nType, &pName), 44);
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 31);
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    // Without a globals table the library says so, and the manager collects the globals of every unit.
    const QString cWithout = assemble("noglobals", {"--no-globals-table"});
    QVERIFY(m_pSymbols->addSymbolFile("cpu0", cWithout.toStdString()));
    // 144 is another answer than the 31 above: a file is loaded, but it has no table of globals.
    // The manager has to tell the two apart, because only this one has another way to the globals.
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 144);
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // The way through the units gives the same kind of result as the table: plain globals, and an
    // array with its first five elements, [0] to [4], already there.
    QVERIFY(known(global("rounds")) && known(global("letter")) && known(global("samples/[4]")));
    // Globals gathered unit by unit are numbered from 1, just as those of a globals table are.
    QCOMPARE(record(global("rounds")).order, 1);
    // Having no globals table is a normal answer, so the manager may not write it to the log as a
    // failure of updateGlobalList.
    for (const std::string& cLine : m_pServices->systemInfo)
        QVERIFY(cLine.find("updateGlobalList") == std::string::npos);
}

// Every type handle is described once: a structure that points to itself ends the walk through its child
// types; a failed kind query leaves a basic type without a child query.
void TestVariableManager::typeCache()
{
    QVERIFY(attach(m_cDemo));
    auto* pApi = m_pServices->table("cpu0");
    // Run only to learn the type handles of three globals. It fills the type cache as well, which
    // is why the cache is emptied before the counting starts.
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    const quint64 nNode = record(global("head")).typeHandle;
    const quint64 nColor = record(global("palette")).typeHandle;
    const quint64 nSamples = record(global("samples")).typeHandle;
    std::vector<EnumeratorEntry> cEntries{{"untouched", 1}};
    // Empties the cache while the symbol file stays loaded: the three handles remain good, and
    // each description has to be asked for anew.
    m_pManager->releaseTypeInfo("cpu0", pApi);
    // With the type not in the cache the look-up answers true and leaves the caller's entries as
    // they were. A true result therefore does not say that the list was filled.
    QVERIFY(m_pManager->lookupEnumerators(nColor, true, cEntries));
    QCOMPARE(cEntries.size(), size_t(1));
    QCOMPARE(cEntries[0].name, QString("untouched"));

    const long nKinds = calls("cd_get_kind_of_type");
    const long nNames = calls("cd_get_type_name");
    const TypeInfo& cNode = m_pManager->getTypeInfo(pApi, nNode);
    // struct node, its members value and next, int, struct node*
    QCOMPARE(calls("cd_get_kind_of_type") - nKinds, 5L);
    // One name query for each of the five types, and five cache entries. The pointer in struct
    // node leads back to struct node itself, which is already being described and is not counted
    // or asked again.
    QCOMPARE(calls("cd_get_type_name") - nNames, 5L);
    QCOMPARE(m_pManager->m_cTypeCache.size(), 5);
    QCOMPARE(cNode.kind, int('s'));
    QCOMPARE(cNode.name, QString("struct node"));
    QCOMPARE(cNode.size, 8u);
    QCOMPARE(int(cNode.childTypes.size()), 2);
    QCOMPARE(m_pManager->getTypeInfo(pApi, cNode.childTypes[0]).name, QString("int")); // a member is named by its type
    // A second request is answered from the cache; the count compared on the next line is still 5.
    m_pManager->getTypeInfo(pApi, nNode);
    QCOMPARE(calls("cd_get_kind_of_type") - nKinds, 5L);

    const TypeInfo& cColor = m_pManager->getTypeInfo(pApi, nColor);
    QCOMPARE(int(cColor.enumerators.size()), 3);
    // With true the entries are the texts a user picks from, name and value as in "RED (2)"; with
    // false, below, they are the bare names. Now that the type is cached, the "untouched" entry is
    // replaced.
    QVERIFY(m_pManager->lookupEnumerators(nColor, true, cEntries));
    QCOMPARE(cEntries[0].name, QString("RED (2)"));
    QCOMPARE(cEntries[2].name, QString("BLUE (-1)"));
    QVERIFY(m_pManager->lookupEnumerators(nColor, false, cEntries));
    QCOMPARE(cEntries[1].name, QString("GREEN"));
    QVERIFY(m_pManager->isArray(global("samples")));
    // This is the size the type declares. The number of elements the table knows is another
    // matter: only five are resolved after listing the globals.
    QCOMPARE(m_pManager->arraySize(global("samples")), 100u);
    QVERIFY(!m_pManager->isArray(global("head")));
    QCOMPARE(m_pManager->getTypeInfo(pApi, nSamples).elementCount, 100u);

    m_pManager->releaseTypeInfo("cpu0", pApi);
    // sim_inject takes the name of a library function, the result it is to give and the number of
    // calls it applies to. Here the next kind query alone answers 44.
    auto inject = control<int (*)(const char*, int, int)>("sim_inject");
    inject("cd_get_kind_of_type", 44, 1);
    // Read before the failing request, to show that a type falling back to the basic kind is not
    // asked for children it could not have.
    const long nChildQueries = calls("cd_get_child_types");
    const size_t nReports = m_pServices->errorTexts.size();
    const TypeInfo& cFailed = m_pManager->getTypeInfo(pApi, nNode);
    QCOMPARE(cFailed.kind, int('b'));
    QCOMPARE(cFailed.name, QString("struct node"));
    QVERIFY(cFailed.childTypes.empty());
    QCOMPARE(calls("cd_get_child_types"), nChildQueries);
    // One failed query makes one report. The line after it checks that the log names both the
    // manager's function and the library call that failed.
    QCOMPARE(m_pServices->errorTexts.size(), nReports + 1);
    QVERIFY(m_pServices->systemInfo.back().find("VariableManager::getTypeInfo() - cd_get_kind_of_type()") !=
            std::string::npos);
}

void TestVariableManager::resolution_data()
{
    QTest::addColumn<QString>("path");
    // defaultFormat is what the type calls for, format what the record uses. They differ in the
    // first row alone, where the test stores a preference before resolving.
    QTest::addColumn<int>("defaultFormat");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("lifetimeClass");
    QTest::addColumn<int>("bitfieldWidth");
    // Tells whether the entry's own members were looked up. It is true for globals, for raw
    // entries and for what resolveGlobals expands, such as head/next; it is false for a member,
    // element or target that was only found as someone's child.
    QTest::addColumn<bool>("childrenResolved");
    // A preferred format is applied while the default format stays the type's.
    QTest::newRow("int, preferred binary") << "rounds" << 4 << 1 << 3 << 0 << true;
    // A variable whose name is empty gets this word as its path component, so that it still has an
    // identity of its own.
    QTest::newRow("empty name") << "<unassigned>" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("enum") << "palette" << 13 << 13 << 3 << 0 << true;
    QTest::newRow("typedef") << "ticks" << 5 << 5 << 3 << 0 << true;
    QTest::newRow("volatile unsigned char") << "status" << 3 << 3 << 3 << 0 << true;
    // Character types show as numbers by default, as the other integer types do.
    QTest::newRow("char") << "letter" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("unsigned char member") << "shape/flags/level" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("float") << "scale" << 5 << 5 << 3 << 0 << true;
    QTest::newRow("long long") << "big" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("unsigned short") << "wide" << 3 << 3 << 3 << 0 << true;
    QTest::newRow("member") << "origin/x" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("anonymous structure") << "shape/<struct inner>" << 5 << 5 << 3 << 0 << false;
    QTest::newRow("1-bit field") << "shape/flags/ready" << 5 << 5 << 3 << 1 << false;
    QTest::newRow("3-bit field") << "shape/flags/mode" << 5 << 5 << 3 << 3 << false;
    // Nameless bit-fields are numbered in the order they appear. Their records take the unsigned
    // format and are not marked as bit-fields, unlike ready and mode above, so the width column
    // holds 0.
    QTest::newRow("nameless bit-field 1") << "shape/flags/<nameless(1)>" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("nameless bit-field 2") << "shape/flags/<nameless(2)>" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("pointer to a structure") << "head/next" << 5 << 5 << 3 << 0 << true;
    // A pointer's target takes its type's format.
    QTest::newRow("its target") << "head/next/*" << 5 << 5 << 3 << 0 << false;
    // A raw entry has format 14 whatever it belongs to: an array here, a pointer to int and a
    // pointer to void further down.
    QTest::newRow("array raw") << "samples/<raw>" << 14 << 14 << 3 << 0 << true;
    QTest::newRow("element 0") << "samples/[0]" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("element 4") << "samples/[4]" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("pointer to int raw") << "cursor/<raw>" << 14 << 14 << 3 << 0 << true;
    QTest::newRow("pointer to int target") << "cursor/*" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("pointer to void raw") << "nothing/<raw>" << 14 << 14 << 3 << 0 << true;
    QTest::newRow("union member array") << "word/bytes" << 5 << 5 << 3 << 0 << false;
}

void TestVariableManager::resolution()
{
    QFETCH(QString, path);
    QFETCH(int, defaultFormat);
    QFETCH(int, format);
    QFETCH(int, lifetimeClass);
    QFETCH(int, bitfieldWidth);
    QFETCH(bool, childrenResolved);
    QVERIFY(attach(m_cDemo));
    // Stored before anything is resolved, because the preference is applied while the record is
    // made. It changes format and leaves defaultFormat alone.
    m_pManager->m_cPreferredFormats[global("rounds")] = 1;
    resolveGlobals();
    QVERIFY2(known(global(path)), qPrintable(path));
    const VariableRecord cRecord = record(global(path));
    QCOMPARE(cRecord.defaultFormat, defaultFormat);
    QCOMPARE(cRecord.format, format);
    QCOMPARE(cRecord.lifetimeClass, lifetimeClass);
    QCOMPARE(cRecord.bitfieldWidth, bitfieldWidth);
    QCOMPARE(bool(cRecord.isBitfield), bitfieldWidth != 0);
    QCOMPARE(cRecord.childrenResolved, childrenResolved);
    // Raw and nameless entries need both handles as well: without them a later refresh would have
    // nothing to read.
    QVERIFY(cRecord.variableHandle && cRecord.typeHandle);
    // Resolving reads no values. The dots stay until refreshValue or a write replaces them.
    QCOMPARE(cRecord.valueText, QString("..."));
    // Unnamed targets and nameless bit-fields are no errors: nothing is reported.
    QCOMPARE(m_pServices->errorTexts.size(), size_t(0));
    QCOMPARE(m_pServices->systemInfo.size(), size_t(0));
}

// Elements sort after their array; a pointer to a structure gets no raw entry; an array of 100 shows five
// elements; the nameless counter starts again for every list; a failed member is never expanded.
void TestVariableManager::orderNumbers()
{
    QVERIFY(attach(m_cDemo));
    resolveGlobals();
    // The positions count from the array's own number n: the raw entry is n + 1 and element i is n
    // + 2 + i, so element 4 is n + 6. resolveArrayRange uses the same sum for elements added
    // later.
    const qint64 nSamples = record(global("samples")).order;
    QCOMPARE(record(global("samples/<raw>")).order, nSamples + 1);
    QCOMPARE(record(global("samples/[0]")).order, nSamples + 2);
    QCOMPARE(record(global("samples/[4]")).order, nSamples + 6);
    // Numbers are set aside for all 100 elements although five are known, so an element resolved
    // later still sorts between its array and the next global.
    QVERIFY(record(global("head")).order > nSamples + 100);
    QVERIFY(!known(global("samples/[5]")));
    QVERIFY(!known(global("head/next/<raw>")));
    // The structure has two nameless fields. A third number would appear if the counter ran on
    // when the same list is resolved again.
    QVERIFY(!known(global("shape/flags/<nameless(3)>")));

    VariableList cChildren;
    // expand is handed the library table and the core's handle, while expandVariable takes the
    // identity alone. It gives the children in the order of the structure's declaration, nameless
    // fields in their places.
    m_pManager->expand(m_pServices->table("cpu0"), m_pServices->handle("cpu0"), global("shape/flags"), cChildren);
    const VariableList cExpected{global("shape/flags/ready"), global("shape/flags/mode"),
                                 global("shape/flags/<nameless(1)>"), global("shape/flags/level"),
                                 global("shape/flags/<nameless(2)>")};
    QCOMPARE(cChildren, cExpected);
}

void TestVariableManager::arrayRanges_data()
{
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("added");
    // The added column lists elements that have to be there afterwards. The first of them also
    // serves to check the order number.
    QTest::newRow("inside") << 5u << 5u << true << QStringList{"[5]", "[9]"};
    // The range is cut at the array's end: five elements from 98 on leave just 98 and 99.
    QTest::newRow("beyond the end") << 98u << 5u << true << QStringList{"[98]", "[99]"};
    // Starting exactly at the size is accepted and adds nothing, while starting one further is
    // refused. The border lies between 100 and 101, not between 99 and 100.
    QTest::newRow("at the size") << 100u << 3u << true << QStringList();
    QTest::newRow("after the size") << 101u << 1u << false << QStringList();
    // A count of 0 is accepted too: no element is added, but the reload signal is still sent.
    QTest::newRow("nothing") << 10u << 0u << true << QStringList();
}

void TestVariableManager::arrayRanges()
{
    QFETCH(uint, first);
    QFETCH(uint, count);
    QFETCH(bool, result);
    QFETCH(QStringList, added);
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    const int nBefore = m_pManager->m_cVariables.size();
    const size_t nReports = m_pServices->errorTexts.size();
    // The array is reloaded after each accepted request, even one that added nothing, and not at
    // all after a refused one.
    QSignalSpy cReload(m_pManager.get(), &VariableManager::variableReload);
    QCOMPARE(m_pManager->resolveArrayRange(global("samples"), first, count), result);
    QCOMPARE(cReload.count(), result ? 1 : 0);
    for (const QString& cElement : added)
        QVERIFY2(known(global("samples/" + cElement)), qPrintable(cElement));
    // For 98 and 5 this is min(5, 100 - 98) = 2. A refused start is left out by the test of
    // result, since 100 - 101 would wrap round in unsigned arithmetic.
    const int nAdded = count && result ? int(std::min(count, 100 - first)) : 0;
    // Elements 0 to 4 were known before, and no row starts below 5, so each added element is a new
    // record.
    QCOMPARE(m_pManager->m_cVariables.size(), nBefore + nAdded);
    if (nAdded)
        QCOMPARE(record(global("samples/" + added.first())).order, record(global("samples")).order + first + 2);
    // Starting past the end is answered with false alone; it is not written to the error texts.
    QCOMPARE(m_pServices->errorTexts.size(), nReports);

    // A re-expansion asks for as many elements as are known below the array, at least five.
    VariableList cChildren;
    QVERIFY(m_pManager->expandVariable(global("samples"), cChildren));
    QCOMPARE(cChildren.first(), global("samples/<raw>"));
    // What counts is how many elements are known, not which. With 98 and 99 added there are seven,
    // and the expansion lists 0 to 6, its last being 4 + 2.
    QCOMPARE(cChildren.size() - 1, 5 + nAdded);
    QCOMPARE(cChildren.last(), global(QString("samples/[%1]").arg(4 + nAdded)));
}

// The lists of a frame: an answer of 47 (out of scope) is resolved, another code is reported and refused.
void TestVariableManager::frameLists()
{
    QVERIFY(attach(m_cDemo));
    // Frames exist only once the call stack is read; without this call there would be no frame to
    // ask about.
    m_pServices->unwindCallStack("cpu0", 8);
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    void* pFrame = m_pServices->callStack("cpu0")->frames[0];
    // At main's start its local result has no place yet.
    Morvanth::Device::VariableHandleList cList{0, nullptr};
    // The library answers 47 and fills the list nevertheless. That is why the result is passed on
    // to the manager together with the list, instead of ending the matter here.
    QCOMPARE(pApi->cd_get_locals(pHandle, pFrame, &cList), 47);
    // The third argument is the result of the query that gave the list. The fourth picks the root
    // the names go under: 2 is /frame/local and 3, used below, is /frame/formal.
    QVERIFY(m_pManager->resolveFrameVariables("cpu0", pFrame, 47, 2, cList));
    QVERIFY(known(VariableId("cpu0", "/frame/local/round")));
    QCOMPARE(record(VariableId("cpu0", "/frame/local/round")).lifetimeClass, 0);
    // A frame variable remembers its frame. refreshValue compares it with the selected one and
    // refuses a record that belongs to another.
    QCOMPARE(record(VariableId("cpu0", "/frame/local/round")).frameHandle, pFrame);
    // The variable that has no place at this point is left out without a report.
    QVERIFY(!known(VariableId("cpu0", "/frame/local/result")));
    QVERIFY(m_pServices->errorTexts.empty());

    // Asked again, because the first list went to the manager, which keeps it as long as its
    // records need the handles.
    QCOMPARE(pApi->cd_get_locals(pHandle, pFrame, &cList), 47);
    // The list itself is good; only the result handed over differs. That alone is enough for the
    // refusal, the one report and no record under /frame/formal.
    QVERIFY(!m_pManager->resolveFrameVariables("cpu0", pFrame, 12, 3, cList));
    QVERIFY(!known(VariableId("cpu0", "/frame/formal/round")));
    QCOMPARE(m_pServices->errorTexts.size(), size_t(1));
    QVERIFY(m_pServices->systemInfo.back().find("VariableManager::resolveFrameVariables() - variable list error") !=
            std::string::npos);

    // The whole frame update: frame variables count from 65536.
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    QVERIFY(known(VariableId("cpu0", "/frame/active/round")));
    QVERIFY(record(VariableId("cpu0", "/frame/local/round")).order >= 65536);
    // All lists of the frame are kept under the one key "/frame/", whichever root they filled, so
    // a single release gives all of them back.
    QCOMPARE(m_pManager->m_cRetainedLists.keys(), QList<VariableKey>{VariableKey("cpu0", "/frame/")});
}

// Types the demo lacks: following a pointer type that points to itself stops after 32 levels with a report;
// types without a name; an array of structures whose known entries outnumber its elements.
void TestVariableManager::typesOfATestFile()
{
    const QString cElf = assemble("cyclic", {}, s_pCyclic);
    QVERIFY(!cElf.isEmpty());
    QVERIFY(attach(cElf));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // Listing the globals goes one level below a pointer and no further, so this loop of types
    // does no harm until the target is expanded.
    QVERIFY(known(global("cyc/*")));
    const size_t nReports = m_pServices->errorTexts.size();
    VariableList cChildren;
    // The expansion counts as a success with no children: the walk reached its limit without
    // finding a type that has members.
    QVERIFY(m_pManager->expandVariable(global("cyc/*"), cChildren));
    QVERIFY(cChildren.isEmpty());
    int nDepthReports = 0;
    for (const std::string& cLine : m_pServices->systemInfo)
        nDepthReports += cLine.find("VariableManager::resolveChildVariables() - pointer targets of /global/cyc/* nested "
                                    "deeper than 32 levels") != std::string::npos;
    QCOMPARE(nDepthReports, 1);
    // The depth is the one report: an unnamed target (result 59 of the type query) is no error.
    QCOMPARE(m_pServices->errorTexts.size(), nReports + 1);
    // Each level of the walk took one list from the library. All 32 stay with the entry that was
    // expanded and are given back with it.
    QCOMPARE(m_pManager->m_cRetainedLists.value(global("cyc/*")).size(), 32);

    // Types without a name take the word of their kind.
    auto* pApi = m_pServices->table("cpu0");
    // Taken as a copy, since more types are described before it is used for the last time.
    const TypeInfo cHolder = m_pManager->getTypeInfo(pApi, record(global("holder")).typeHandle);
    QCOMPARE(cHolder.name, QString("struct holder"));
    const TypeInfo cMember = m_pManager->getTypeInfo(pApi, cHolder.childTypes.at(0));
    QCOMPARE(cMember.name, QString("member"));
    QCOMPARE(m_pManager->getTypeInfo(pApi, cMember.childTypes.at(0)).name, QString("pointer"));

    // Six entries known below an array of two: its re-expansion asks for two elements, not six.
    VariableList cScratch;
    // Together with the two elements their members make the six entries: two elements and two
    // members below each.
    for (const char* pPath : {"points/[0]", "points/[1]"})
        QVERIFY(m_pManager->expandVariable(global(pPath), cScratch));
    QVERIFY(known(global("points/[1]/y")));
    const size_t nBefore = m_pServices->errorTexts.size();
    // Emptied, so that the comparison sees this one expansion and nothing from the pointer above.
    cChildren.clear();
    QVERIFY(m_pManager->expandVariable(global("points"), cChildren));
    QCOMPARE(cChildren, VariableList({global("points/<raw>"), global("points/[0]"), global("points/[1]")}));
    QCOMPARE(m_pServices->errorTexts.size(), nBefore);
}

// Every list handed out is given back; empty ones at once.
void TestVariableManager::listsGivenBack()
{
    QVERIFY(attach(m_cDemo));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    m_pServices->unwindCallStack("cpu0", 8);
    void* pFrame = m_pServices->callStack("cpu0")->frames[0];
    Morvanth::Device::VariableHandleList cEmpty{0, nullptr};
    QCOMPARE(pApi->cd_get_asm_cu_variables(pHandle, pFrame, &cEmpty), 0);
    QCOMPARE(cEmpty.count, 0u);
    // An empty list counts as handed out until it is given back, although it holds no handle.
    QCOMPARE(outstanding("variable_list"), 1L);
    // No record can depend on an empty list, so the manager returns it at once. The check of
    // m_cRetainedLists shows that no empty key is left behind either.
    m_pManager->retainList(VariableId("cpu0", "/frame/"), cEmpty);
    QCOMPARE(outstanding("variable_list"), 0L);
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());

    resolveGlobals();
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    QVERIFY(m_pManager->resolveArrayRange(global("samples"), 10, 20));
    // Adds up what the manager holds under all keys. If it equals the library's own count, no list
    // was lost on the way and none is held that was already given back.
    long nHeld = 0;
    for (const auto& cLists : m_pManager->m_cRetainedLists)
        nHeld += cLists.size();
    QCOMPARE(outstanding("variable_list"), nHeld);

    // A frame update gives back the frame's lists before it asks for new ones.
    const long nBefore = outstanding("variable_list");
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    // The new lists match the old ones in number, since the core has not moved. Without the
    // release beforehand the count would have grown by a whole frame's worth.
    QCOMPARE(outstanding("variable_list"), nBefore);

    // Kept lists leave the manager and stay the library's until their owner gives them back.
    m_pManager->releaseLists(VariableId("cpu0", "/global/"), false);
    // Copied out before the release below, as afterwards nobody but this test can give these lists
    // back.
    const QList<Morvanth::Device::VariableHandleList> cFrameLists = m_pManager->m_cRetainedLists.value(VariableId("cpu0", "/frame/"));
    QCOMPARE(outstanding("variable_list"), long(cFrameLists.size()));
    // With true the manager forgets the lists and the library still counts them as handed out;
    // with false, as for the globals above, they are given back. Whoever passes true takes over
    // the duty to free them.
    m_pManager->releaseLists(VariableId("cpu0", "/frame/"), true);
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());
    QCOMPARE(outstanding("variable_list"), long(cFrameLists.size()));
    // The loop variable is a copy, because the library's function takes a pointer to a list it may
    // change.
    for (Morvanth::Device::VariableHandleList cList : cFrameLists)
        QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);
    QCOMPARE(outstanding("variable_list"), 0L);
    QCOMPARE(outstanding("variable"), 0L);
}

void TestVariableManager::findAndEnsure()
{
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // Ancestors below the root are resolved on the way.
    QVERIFY(!known(global("shape/origin/x")));
    // findRecord resolves what is missing on the way: shape/origin is expanded to get at its
    // member. A name that is no member, as on the line after next, ends the walk with a null
    // pointer.
    const VariableRecord* pX = m_pManager->findRecord(global("shape/origin/x"));
    QVERIFY(pX && pX->variableHandle);
    QVERIFY(!m_pManager->findRecord(global("shape/origin/z")));

    // Under a frame root the walk of findRecord starts at the root word, that of ensureVariable after it.
    VariableRecord cLocal = record(global("origin"));
    // Another record's copy is planted as if it were a local structure. With the flag cleared its
    // members count as not looked up, so the walk has to resolve them.
    cLocal.childrenResolved = false;
    m_pManager->m_cVariables.insert(VariableId("cpu0", "/frame/local/p"), cLocal);
    // findRecord does not get there by itself, ensureVariable does. Once that has resolved the
    // member, the same findRecord call finds it.
    QVERIFY(!m_pManager->findRecord(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(m_pManager->findRecord(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(!m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/p/z")));
    // With the core unavailable nothing can be resolved, so an unknown name is refused without
    // asking the library.
    m_pServices->setCoreUnavailable("cpu0", true);
    QVERIFY(!m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/q")));
    m_pServices->setCoreUnavailable("cpu0", false);

    // The core's name as the keys hold it finds what a copy of the name finds.
    const QString cCopy = QString::fromLatin1("cpu0");
    // Gives the name as the table's keys hold it, sharing their character data. Comparing two
    // strings that share data needs no look at the characters, which pays off when many keys of
    // one core are searched.
    const QString cKeyName = m_pManager->keyCoreName(cCopy);
    QCOMPARE(cKeyName, cCopy);
    QVERIFY(cKeyName.isSharedWith(m_pManager->m_cVariables.find(global("shape/origin/x")).key().coreName));
    QVERIFY(!cKeyName.isSharedWith(cCopy));
    // A member that is known, one that does not exist and a global: for each of them the shared
    // and the plain name have to give the same answers.
    for (const char* pPath : {"shape/origin/x", "shape/origin/z", "shape"}) {
        const VariableId cPlain(cCopy, global(pPath).path);
        const VariableId cKeyed(cKeyName, global(pPath).path);
        QCOMPARE(m_pManager->ensureVariable(cKeyed), m_pManager->ensureVariable(cPlain));
        QCOMPARE(m_pManager->findRecord(cKeyed), m_pManager->findRecord(cPlain));
    }
    // A core without records has no key to share with, so the name comes back as it was given.
    QCOMPARE(m_pManager->keyCoreName(QStringLiteral("cpu9")), QStringLiteral("cpu9"));
}

// Components in angle brackets are left out of the names users type.
void TestVariableManager::reexpandedParentDropsStaleHandles_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("grandchild");
    QTest::addColumn<QString>("value");

    // The two members hold different values, so a handle that now belongs to the other one would
    // show up as a wrong number.
    QTest::newRow("first member of a member") << "shape/origin" << "shape/origin/x" << "1";
    QTest::newRow("second member of a member") << "shape/origin" << "shape/origin/y" << "2";
}

// Expanding shape again gives back the lists held below it, among them the one of its member's members.
// Other lists are handed out meanwhile, so the library may reuse what it freed: a member's member read
// afterwards shows its own value or reports itself unresolved until a look-up resolves it again.
void TestVariableManager::reexpandedParentDropsStaleHandles()
{
    QFETCH(QString, child);
    QFETCH(QString, grandchild);
    QFETCH(QString, value);
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    VariableList cScratch;
    QVERIFY(m_pManager->expandVariable(global("shape"), cScratch));
    QVERIFY(m_pManager->expandVariable(global(child), cScratch));
    QVERIFY(known(global(grandchild)));
    // Only the lists go back; the record of the grandchild stays in the table. It may no longer
    // use its old handle, and that is what the rest of the test is about.
    QVERIFY(m_pManager->expandVariable(global("shape"), cScratch));
    // Makes the library hand out other lists at once, so that memory it has just freed has a good
    // chance of being used again.
    for (const char* pOther : {"head", "shape/flags", "cursor"})
        QVERIFY(m_pManager->expandVariable(global(pOther), cScratch));
    const VariableId cId = global(grandchild);
    // Two outcomes are right: a refusal, or the member's own value. What must not happen is a
    // successful read that shows something else, which a handle left over from the old list could
    // give.
    if (m_pManager->refreshValue(cId))
        QCOMPARE(m_pManager->displayValue(cId).trimmed(), value);
    // The look-up resolves the member again through its parent, so from here on the handle has to
    // be there and the read has to succeed.
    const VariableRecord* pFound = m_pManager->findRecord(cId);
    QVERIFY(pFound && pFound->variableHandle);
    QVERIFY(m_pManager->refreshValue(cId));
    QCOMPARE(m_pManager->displayValue(cId).trimmed(), value);
}

void TestVariableManager::lookupVariable()
{
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(!known(global("shape/<struct inner>/w")));
    // A user writes the member as if it belonged to shape directly. The look-up puts the unnamed
    // structure's component in, and resolves its members first, as the line above shows them
    // unknown.
    QCOMPARE(m_pManager->lookupVariable(global("shape/w")), global("shape/<struct inner>/w"));
    QCOMPARE(m_pManager->lookupVariable(global("shape/h")), global("shape/<struct inner>/h"));
    // A name that matches nothing comes back unchanged, and so does one of a core that has no
    // variables, as in the last check. The caller can use the result without asking whether
    // anything was found.
    QCOMPARE(m_pManager->lookupVariable(global("shape/d")), global("shape/d"));
    QCOMPARE(m_pManager->lookupVariable(VariableId("cpu1", "/global/shape/w")), VariableId("cpu1", "/global/shape/w"));
}

void TestVariableManager::completeName_data()
{
    // text is where the search stands, prefix what a match has to begin with. deep tells whether
    // entries further down than the prefix's own level count.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QString>("result");
    // Forward is descending order of the paths.
    QTest::newRow("first match") << "" << "s" << true << false << "status";
    // The names with s run in descending order: status, small, shape, scale, samples. Each forward
    // row takes the next one to the right, each backward row the next one to the left.
    QTest::newRow("next") << "status" << "s" << true << false << "small";
    // The closing slash is not compared as a character. If it were, small would sort just below
    // "small/" and be offered again; the search goes on behind small and gives shape.
    QTest::newRow("next of a text ending in /") << "small/" << "s" << true << false << "shape";
    // At either end the search goes round: forward from samples to status, and two rows down
    // backward from status to samples.
    QTest::newRow("wraps forward") << "samples" << "s" << true << false << "status";
    QTest::newRow("backward") << "small" << "s" << false << false << "status";
    QTest::newRow("wraps backward") << "status" << "s" << false << false << "samples";
    // A text that matches no record gives no place to start from, so the search backward begins at
    // its own end of the list.
    QTest::newRow("backward without a reference") << "zzz" << "s" << false << false << "samples";
    // Only entries on the prefix's level count here. The paths below shape/flags sort between
    // origin and flags and are skipped; with deep, in the next row, the first of them is the
    // answer.
    QTest::newRow("level of the prefix") << "shape/origin" << "shape/" << true << false << "shape/flags";
    QTest::newRow("deep") << "shape/origin" << "shape/" << true << true << "shape/flags/ready";
    QTest::newRow("first record last") << "zzz" << "word/w" << true << true << "word/whole";
    // The one match is the text itself. It is not offered again, and the result is an empty
    // identity.
    QTest::newRow("only itself") << "word/whole" << "word/w" << true << true << "";
    QTest::newRow("no match") << "" << "q" << true << true << "";
}

void TestVariableManager::completeName()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, forward);
    QFETCH(bool, deep);
    QFETCH(QString, result);
    QVERIFY(attach(m_cDemo));
    // Entries of several levels are needed, or the rows with and without deep could not differ.
    resolveGlobals();
    const VariableId cFound = m_pManager->completeName("cpu0", text, prefix, forward, deep);
    QCOMPARE(cFound, result.isEmpty() ? VariableId() : global(result));
}

// Children and deeper entries, each group in the order it was resolved.
void TestVariableManager::descendantPaths()
{
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    VariableList cScratch;
    // Only flags is opened beyond the first level. The expected list therefore has deeper entries
    // of flags and none of origin.
    QVERIFY(m_pManager->expandVariable(global("shape/flags"), cScratch));
    QStringList cPaths;
    QVERIFY(m_pManager->descendantPaths(global("shape"), cPaths));
    QStringList cExpected;
    for (const char* pPath : {"origin", "<struct inner>", "color", "flags", "flags/ready", "flags/mode",
                              "flags/<nameless(1)>", "flags/level", "flags/<nameless(2)>"})
        cExpected << "/global/shape/" + QString(pPath);
    QCOMPARE(cPaths, cExpected);
    // Not yet expanded: resolved first.
    QVERIFY(m_pManager->descendantPaths(global("shape/origin"), cPaths));
    // The list still held shape's paths from the call before, so this also shows that a call
    // replaces what it finds there.
    QCOMPARE(cPaths, QStringList({"/global/shape/origin/x", "/global/shape/origin/y"}));
    // A variable without members answers false like one that is unknown, and either leaves the
    // list empty.
    QVERIFY(!m_pManager->descendantPaths(global("rounds"), cPaths));
    QVERIFY(!m_pManager->descendantPaths(global("unknown"), cPaths));
    QVERIFY(cPaths.isEmpty());
    // Every variable's, against all the paths known that begin with its own and a '/'.
    QStringList cAll;
    QVERIFY(m_pManager->variablePaths("cpu0", false, cAll));
    // Starts with the table's own paths and grows by what the questions below resolve, because
    // asking for descendants may itself make new records.
    QStringList cKnown = cAll;
    for (const QString& cPath : qAsConst(cAll)) {
        m_pManager->descendantPaths(VariableId("cpu0", cPath), cPaths);
        cKnown += cPaths;
    }
    cKnown.removeDuplicates();
    int nWithDescendants = 0;
    // Loops over a copy, since the body appends to cKnown.
    for (const QString& cPath : QStringList(cKnown)) {
        // Asking may resolve members: those are known from then on.
        QStringList cFound;
        m_pManager->descendantPaths(VariableId("cpu0", cPath), cFound);
        for (const QString& cFoundPath : qAsConst(cFound))
            QVERIFY2(cFoundPath.startsWith(cPath + '/'), qPrintable(cFoundPath));
        cKnown += cFound;
        cKnown.removeDuplicates();
        QStringList cBelow;
        for (const QString& cOther : qAsConst(cKnown))
            if (cOther.startsWith(cPath + '/'))
                cBelow << cOther;
        // Sorted on both sides: here it matters only which paths are there. The order was checked
        // at the start of the test.
        cFound.sort();
        cBelow.sort();
        QVERIFY2(cFound == cBelow, qPrintable(cPath));
        nWithDescendants += cFound.isEmpty() ? 0 : 1;
    }
    // Guards against a loop that compares nothing but empty lists.
    QVERIFY(nWithDescendants > 3);
    QVERIFY(!m_pManager->descendantPaths(VariableId("cpu1", "/global/shape"), cPaths));
}

void TestVariableManager::watches()
{
    QSignalSpy cAdded(m_pManager.get(), &VariableManager::watchAdded);
    QSignalSpy cShow(m_pManager.get(), &VariableManager::watchShow);
    // An empty text is no watch: it is refused and neither signal is sent.
    QVERIFY(!m_pManager->addWatch("", true));
    QCOMPARE(cAdded.count() + cShow.count(), 0);
    QVERIFY(m_pManager->addWatch("rounds", false));
    QVERIFY(m_pManager->addWatch("shape.origin", true));
    // A second watch with the same text is refused, but as it asks to be shown the existing one
    // is. That makes two of each signal: added for the two new texts, shown for shape.origin and
    // for rounds.
    QVERIFY(!m_pManager->addWatch("rounds", true));
    // The list keeps the order in which the watches were added.
    QCOMPARE(m_pManager->m_cWatches, QStringList({"rounds", "shape.origin"}));
    QCOMPARE(cAdded.count(), 2);
    QCOMPARE(cShow.count(), 2);
    QCOMPARE(cShow.last().first().toString(), QString("rounds"));
}

// Loading drops every variable and replaces the watches and preferred formats by the stored ones.
void TestVariableManager::load()
{
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // The watch that loading has to take away; it accounts for the single watchRemoved signal
    // below.
    m_pManager->addWatch("old", false);
    const QString cName = m_cDir.filePath("project");
    {
        // The writing object ends with this block, before the file is opened a second time for
        // reading.
        UserSettings cSettings;
        QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
        // Of the three stored entries one is empty and two are equal, so exactly one watch is left
        // and watchAdded is sent once.
        cSettings.setInt("watches/number", 3);
        cSettings.setString("watches/0/", "last");
        cSettings.setString("watches/1/", "");
        cSettings.setString("watches/2/", "last");
        // Five entries of which the last gets no format at all. In the map expected below it loads
        // as 15, and so do the texts stored for v2 and v3; the first two texts give 13 and 11.
        cSettings.setInt("preferredFormats/number", 5);
        const char* aFormats[] = {"symbolic (alt)", "fractional Q1.x", "Hex", "hexadecimal", "binary"};
        for (int n = 0; n < 5; ++n) {
            const std::string cKey = "preferredFormats/" + std::to_string(n) + "/";
            cSettings.setString(cKey + "coreName", "cpu0");
            cSettings.setString(cKey + "name", "/global/v" + std::to_string(n));
            if (n < 4)
                cSettings.setString(cKey + "format", aFormats[n]);
        }
    }
    UserSettings cSettings;
    QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
    QSignalSpy cAdded(m_pManager.get(), &VariableManager::watchAdded);
    QSignalSpy cRemoved(m_pManager.get(), &VariableManager::watchRemoved);
    // Loading drops the variables with a signal, unlike the silent reset in cleanup, because views
    // have to let go of them.
    QSignalSpy cVariablesRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
    m_pManager->load(cSettings);
    QCOMPARE(cRemoved.count(), 1);
    QCOMPARE(cAdded.count(), 1);
    QCOMPARE(m_pManager->m_cWatches, QStringList{"last"});
    const QMap<VariableKey, int> cExpected{{global("v0"), 13}, {global("v1"), 11}, {global("v2"), 15},
                                          {global("v3"), 15}, {global("v4"), 15}};
    QCOMPARE(m_pManager->m_cPreferredFormats, cExpected);
    QVERIFY(m_pManager->m_cVariables.isEmpty());
    // With the records gone nobody needs the library's lists. The next line checks with the
    // library that they were given back and not just forgotten.
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());
    QCOMPARE(outstanding("variable_list"), 0L);
    // One signal for the core, with the top-level globals only.
    QCOMPARE(cVariablesRemoved.count(), 1);
    const VariableList cDropped = cVariablesRemoved.first().first().value<VariableList>();
    QVERIFY(cDropped.contains(global("shape")) && !cDropped.contains(global("shape/origin")));
    QCOMPARE(cDropped.size(), 24);

    // Settings without the groups restore nothing.
    UserSettings cEmpty;
    // Nothing was stored under this name. Watches and formats end up empty, so loading replaces
    // what is there instead of adding to it.
    QVERIFY(cEmpty.open(m_cDir.filePath("empty").toUtf8().constData(), "session"));
    m_pManager->load(cEmpty);
    QVERIFY(m_pManager->m_cWatches.isEmpty() && m_pManager->m_cPreferredFormats.isEmpty());
}

// The stored counts are not trusted: only the entries that are there, below the count, are read.
void TestVariableManager::storedCountsNotTrusted()
{
    const QString cName = m_cDir.filePath("counts");
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
        // Entries are numbered from 0, so with this count 9999999 is the last valid number and
        // 10000000 lies just beyond. The first must be loaded, the second ignored, and all the
        // numbers before them have no entry.
        cSettings.setInt("watches/number", 10000000);
        cSettings.setString("watches/9999999/", "far");
        cSettings.setString("watches/10000000/", "beyond");
        cSettings.setInt("preferredFormats/number", 10000000);
        cSettings.setString("preferredFormats/9999999/coreName", "cpu0");
        cSettings.setString("preferredFormats/9999999/name", "/global/v");
        cSettings.setString("preferredFormats/9999999/format", "Hex");
    }
    UserSettings cSettings;
    QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
    // The time is part of the test. Asking for each number up to the count would mean ten million
    // look-ups, while reading just the keys that exist takes next to no time.
    QElapsedTimer cTimer;
    cTimer.start();
    m_pManager->load(cSettings);
    const qint64 nElapsed = cTimer.elapsed();
    QCOMPARE(m_pManager->m_cWatches, QStringList{"far"});
    QCOMPARE(m_pManager->m_cPreferredFormats.keys(), QList<VariableKey>{global("v")});
    // One second, multiplied by the scale from the environment for slow machines; an unset or zero
    // scale counts as 1.
    QVERIFY2(nElapsed < 1000 * qMax(1, qEnvironmentVariableIntValue("ZELK_TEST_TIME_SCALE")),
             qPrintable(QString::number(nElapsed)));
}

// The delayed update: a flush while idle does nothing; a pending one runs at once; changed symbols
// rebuild a core with known variables at once and otherwise force the next delayed rebuild.
void TestVariableManager::updates()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    // Nothing was scheduled, so there is nothing to flush. The answer is false, and no rebuild
    // takes place.
    QVERIFY(!m_pManager->flushUpdate("cpu0"));
    QCOMPARE(cChanged.count(), 0);

    // Sent through the symbol manager instead of calling the slot, which shows that the variable
    // manager listens to it. No variable is known yet, so only the mark for the next rebuild is
    // set.
    emit m_pSymbols->symbolsChanged("cpu0", true);
    QCOMPARE(cChanged.count(), 0);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), true);
    m_pManager->scheduleUpdate("cpu0");
    // Runs the pending rebuild now instead of after the delay. The second flush finds nothing, so
    // the same request cannot lead to another rebuild later.
    QVERIFY(m_pManager->flushUpdate("cpu0"));
    QVERIFY(!m_pManager->flushUpdate("cpu0"));
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), false);
    // The signal carries the core's name and then the paths, in the order the variables were
    // resolved.
    const QStringList cPaths = cChanged.first().at(1).toStringList();
    // Forced: globals first, then the frame's variables.
    QVERIFY(cPaths.indexOf("/global/rounds") >= 0);
    QVERIFY(cPaths.indexOf("/global/rounds") < cPaths.indexOf("/frame/local/round"));

    cChanged.clear();
    // Now the core has variables whose handles belong to the old symbols, so it is rebuilt within
    // this call and no mark stays behind.
    m_pManager->onSymbolsChange("cpu0", true);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), false);
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(record(global("rounds")).valid);

    // A running core is not rebuilt.
    cChanged.clear();
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Running);
    // While the core runs the rebuild is refused even when forced, and listeners are not told of
    // an empty list.
    QVERIFY(!m_pManager->rebuildLists("cpu0", true));
    QCOMPARE(cChanged.count(), 0);
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Paused);
}

// A stop in another function: the old frame's variables are removed (only the top-most ones are named),
// the new ones listed, and the globals keep their handles without a forced rebuild.
void TestVariableManager::leavingAFunction()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    QVERIFY(known(VariableId("cpu0", "/frame/local/round")));
    // The handle itself is kept for comparison: an unforced rebuild may not exchange it, or
    // whoever refers to the globals would have to start again.
    void* pRounds = record(global("rounds")).variableHandle;
    // The program location now lies in another function, so none of the old frame's variables can
    // be found again.
    moveTo("inner", 8);

    QSignalSpy cRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    QVERIFY(m_pManager->rebuildLists("cpu0", false));
    QCOMPARE(cRemoved.count(), 1);
    // The removed identities come in the order of the table, which is descending by path: local
    // stands before active.
    const VariableList cExpected{VariableId("cpu0", "/frame/local/round"), VariableId("cpu0", "/frame/active/round")};
    QCOMPARE(cRemoved.first().first().value<VariableList>(), cExpected);
    QVERIFY(!known(VariableId("cpu0", "/frame/local/round")));
    QCOMPARE(cChanged.count(), 1);
    const QStringList cPaths = cChanged.first().at(1).toStringList();
    // Each variable of the new frame appears twice, once under its own root, local or formal, and
    // once under active.
    for (const char* pPath : {"/frame/local/twice", "/frame/formal/m", "/frame/active/twice", "/frame/active/m"})
        QVERIFY2(cPaths.contains(pPath), pPath);
    QVERIFY(!cPaths.contains("/global/rounds"));
    // The globals were not asked for again. They are valid and hold the same handles as before,
    // which is also why their paths are missing in the signal.
    QCOMPARE(record(global("rounds")).variableHandle, pRounds);
    QVERIFY(record(global("rounds")).valid);
}

// Without the optional functions: qualifiers through cd_get_type_cv_qualifiers, bit-fields through the member
// forms of the queries.
void TestVariableManager::minimalLibrary()
{
    const QString cKit = m_cDir.path() + "/minimal";
    QVERIFY(Morvanth::Common::File::copyDirectory(m_cKit.toStdString(), cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    // QFile::copy does not overwrite a file, so the full library has to go first.
    QFile::remove(cKit + "/lib/libsimcd.so");
    QVERIFY(QFile::copy(SIM_CD_MIN_LIBRARY, cKit + "/lib/libsimcd.so"));
    QVERIFY(attach(cKit + "/demo/demo.elf", cKit));
    // Makes sure the right library was loaded: an optional function it lacks is a null entry in
    // the table, and callers have to test it before use.
    QVERIFY(!m_pServices->table("cpu0")->cd_is_member_bitfield_ex);
    resolveGlobals();
    // The widths have to be those of the full library, although they now come through other
    // queries.
    QCOMPARE(record(global("shape/flags/mode")).bitfieldWidth, 3);
    QCOMPARE(record(global("shape/flags/level")).bitfieldWidth, 0);
    const TypeInfo& cStatus = m_pManager->getTypeInfo(m_pServices->table("cpu0"), record(global("status")).typeHandle);
    // The volatile qualifier arrives as 2 here too, and the glyph built from it reads as with the
    // full library.
    QCOMPARE(cStatus.qualifiers, 2u);
    QCOMPARE(VariableManager::typeGlyph(cStatus, record(global("status")).lifetimeClass), QString("v:+8"));
}


void TestVariableManager::readVariable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    // The result that the next read is made to give; 0 leaves the read alone.
    QTest::addColumn<int>("injected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    // Hex shows two digits for each byte of the type, and short texts are filled up with blanks on
    // the left to nine characters: "0x001a" gets three. The longer texts below are not cut.
    QTest::newRow("2-byte hex") << "v16" << 5 << 0 << "   0x001a" << true;
    QTest::newRow("4-byte hex") << "v32" << 5 << 0 << "0x0000001a" << true;
    QTest::newRow("1-byte hex") << "v8" << 5 << 0 << "     0x1a" << true;
    QTest::newRow("binary") << "v8" << 1 << 0 << " 00011010" << true;
    QTest::newRow("octal") << "v16" << 2 << 0 << "       32" << true;
    // The same two bytes in three formats. As an unsigned number -3 is 65536 - 3 = 65533, in hex
    // fffd.
    QTest::newRow("unsigned of -3") << "small" << 3 << 0 << "    65533" << true;
    QTest::newRow("signed") << "small" << 4 << 0 << "       -3" << true;
    QTest::newRow("hex of -3") << "small" << 5 << 0 << "   0xfffd" << true;
    QTest::newRow("8-byte hex") << "big" << 5 << 0 << "0xfffffffffffffffe" << true;
    // The structure is shown as one number. Memory is little-endian, so the last of its three
    // words, 0x99aabbcc, comes first in the text.
    QTest::newRow("12-byte structure in hex") << "trio" << 5 << 0 << "0x99aabbcc5566778811223344" << true;
    QTest::newRow("symbolic") << "red" << 6 << 0 << "      red" << true;
    QTest::newRow("signed of a char") << "letter" << 4 << 0 << "      122" << true;
    QTest::newRow("char") << "letter" << 7 << 0 << "      'z'" << true;
    QTest::newRow("char of a high byte") << "status" << 7 << 0 << "   '\\x80'" << true;
    QTest::newRow("ascii") << "letter" << 8 << 0 << "        z" << true;
    QTest::newRow("scientific") << "scale" << 9 << 0 << "1.500000e+00" << true;
    QTest::newRow("float") << "scale" << 10 << 0 << "      1.5" << true;
    // The two bytes are taken as a fraction of 32768: 0x1a is 26, and 26 / 32768 is 0.000793457.
    QTest::newRow("fractional") << "v16" << 11 << 0 << "0.000793457" << true;
    // Format 13 gives the enumerator as declared, with its value. Format 6, further up, gives the
    // name alone and in lower case.
    QTest::newRow("enumerator") << "red" << 13 << 0 << "  RED (2)" << true;
    QTest::newRow("negative enumerator") << "palette" << 13 << 0 << "BLUE (-1)" << true;
    // A value that no enumerator has is shown as a plain number instead of being an error.
    QTest::newRow("no enumerator") << "other" << 13 << 0 << "        7" << true;
    QTest::newRow("no location") << "<unassigned>" << 4 << 0 << "<no location>" << true;
    // Each of these results has a text of its own. Most count as a completed read, so that the
    // view shows the text and goes on.
    QTest::newRow("48") << "v32" << 5 << 48 << "" << true;
    QTest::newRow("62") << "v32" << 5 << 62 << "" << true;
    QTest::newRow("49") << "v32" << 5 << 49 << "<no location>" << true;
    QTest::newRow("70") << "v32" << 5 << 70 << "<noloc@PC>" << true;
    QTest::newRow("88") << "v32" << 5 << 88 << "<no loader entry>" << true;
    // The one injected result that makes the read itself answer false. The row below gives the
    // same text but answers true, so the text alone does not tell the two apart.
    QTest::newRow("13") << "v32" << 5 << 13 << "<unavailable>" << false;
    QTest::newRow("other result") << "v32" << 5 << 12 << "<unavailable>" << true;
    QTest::newRow("outside every region") << "ghost" << 5 << 0 << "<unavailable>" << false;
}

// Values in each format, the texts of the read results; every block and text is given back.
void TestVariableManager::readVariable()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(int, injected);
    QFETCH(QString, text);
    QFETCH(bool, result);
    QVERIFY(attachValues());
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // A copy: readVariable fills in the record it is handed, and the one in the table stays as it
    // was.
    VariableRecord cRecord = record(global(path));
    QVERIFY2(cRecord.variableHandle, qPrintable(path));
    cRecord.format = format;
    // Injected after the globals are listed, so that the fault meets the read under test.
    if (injected)
        control<int (*)(const char*, int, int)>("sim_inject")("cd_read_variable", injected, 1);
    QCOMPARE(m_pManager->readVariable("cpu0", m_pServices->table("cpu0"), m_pServices->handle("cpu0"), cRecord), result);
    QCOMPARE(cRecord.valueText, text);
    // The results that say why there is no value also mark the record as not writable. The two
    // that only say unavailable are left out of this check.
    if (injected && injected != 13 && injected != 12)
        QVERIFY(cRecord.readOnly);
    QVERIFY(!cRecord.inRegister);
    // Data block, text and address have to be given back on each path through the function, the
    // failed reads among them.
    QCOMPARE(outstanding("variable_data"), 0L);
    QCOMPARE(outstanding("string"), 0L);
    QCOMPARE(outstanding("address"), 0L);
    for (const std::string& cLine : m_pServices->systemInfo)
        QVERIFY2(cLine.find("readVariable") == std::string::npos, cLine.c_str());
}

// The value texts written in one pass against the plain conversion, for every text the buffer covers.
void TestVariableManager::shownTextAgainstPlain_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("size");
    QTest::addColumn<QByteArray>("raw");
    // Tells whether the one-pass function takes the case on. If not, it answers false and leaves
    // the text to the plain conversion.
    QTest::addColumn<bool>("covered");
    QTest::newRow("hex, 1 byte") << 5 << 1u << QByteArray("1A") << true;
    QTest::newRow("hex, 2 bytes") << 5 << 2u << QByteArray("1a") << true;
    QTest::newRow("hex, 4 bytes") << 5 << 4u << QByteArray("FfFd") << true;
    // Eight bytes give the longest regular hex text, 16 digits behind the prefix, already wider
    // than the padding.
    QTest::newRow("hex, 8 bytes") << 5 << 8u << QByteArray("FFFFFFFFFFFFFFFE") << true;
    // More digits than two bytes can have: the one-pass form has to treat the surplus exactly as
    // the plain conversion does.
    QTest::newRow("hex longer than its type") << 5 << 2u << QByteArray("123456789ABCDEF") << true;
    QTest::newRow("hex of no size") << 5 << 0u << QByteArray("7") << true;
    QTest::newRow("hex, empty") << 5 << 4u << QByteArray() << true;
    // Padded to two digits a byte, this text would need 10000 digits, which the buffer does not
    // cover, so the case has to be declined.
    QTest::newRow("hex of a huge type") << 5 << 5000u << QByteArray("1") << false;
    QTest::newRow("unsigned") << 3 << 2u << QByteArray("65533") << true;
    QTest::newRow("signed") << 4 << 4u << QByteArray("-3") << true;
    QTest::newRow("binary, 8 digits") << 1 << 1u << QByteArray("00011010") << true;
    QTest::newRow("9 wide") << 4 << 4u << QByteArray("123456789") << true;
    QTest::newRow("wider than 9") << 4 << 8u << QByteArray("-1234567890123") << true;
    QTest::newRow("empty") << 4 << 4u << QByteArray() << true;
    QTest::newRow("symbolic in upper case") << 6 << 4u << QByteArray("RED") << true;
    QTest::newRow("scientific") << 9 << 4u << QByteArray("1.500000E+00") << true;
    // Changing a character's case would change the value shown, so formats 7 and 8 are left as
    // they are, whereas the symbolic and scientific rows above start in upper case to try the
    // conversion.
    QTest::newRow("char keeps its case") << 7 << 1u << QByteArray("'Z'") << true;
    QTest::newRow("ascii keeps its case") << 8 << 1u << QByteArray("Z") << true;
    // Bytes beyond ASCII need more than a copy of characters, so the one-pass form declines them,
    // in either kind of format.
    QTest::newRow("beyond ASCII") << 4 << 1u << QByteArray("\xC0\xDE") << false;
    QTest::newRow("char beyond ASCII") << 7 << 1u << QByteArray("'\xC9'") << false;
    // Turning 2 into a name takes the type's enumerators, and shownText is given no more than the
    // size.
    QTest::newRow("enumerator") << 13 << 4u << QByteArray("2") << false;
}

// Both functions are static, so no core is involved. shownTextOf is the slower reference; rows
// that are not covered check just the refusal.
void TestVariableManager::shownTextAgainstPlain()
{
    QFETCH(int, format);
    QFETCH(uint, size);
    QFETCH(QByteArray, raw);
    QFETCH(bool, covered);
    QString cShown;
    QCOMPARE(VariableManager::shownText(format, size, QLatin1String(raw), cShown), covered);
    if (covered)
        QCOMPARE(cShown, VariableManager::shownTextOf(format, typeOf('b', "int", size), QLatin1String(raw)));
}

// Each read of a value shows what it is then: after a write, a change of format and a failed read.
void TestVariableManager::valueTextFollowsTheValue()
{
    QVERIFY(attachValues());
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    // The format is set straight in the table, so nothing is read until the refresh on the next
    // line.
    m_pManager->m_cVariables[global("v32")].format = 5;
    QVERIFY(m_pManager->refreshValue(global("v32")));
    const QString cFirst = record(global("v32")).valueText;
    QCOMPARE(cFirst, QString("0x0000001a"));
    // Reading an unchanged value again must give the same text, whether or not it is worked out
    // anew.
    QVERIFY(m_pManager->refreshValue(global("v32")));
    QCOMPARE(record(global("v32")).valueText, cFirst);
    // The write reads the value back by itself: the new text is there without a refresh in
    // between, and in the record's own format, lower case and eight digits.
    QVERIFY(m_pManager->setValue(global("v32"), "0x2B"));
    QCOMPARE(record(global("v32")).valueText, QString("0x0000002b"));
    // A change of format alone has to show at the next refresh although the value stays the same:
    // 0x2b is 43.
    m_pManager->m_cVariables[global("v32")].format = 3;
    QVERIFY(m_pManager->refreshValue(global("v32")));
    QCOMPARE(record(global("v32")).valueText, QString("       43"));
    // A failed read shows its own text, and the next one the value again.
    control<int (*)(const char*, int, int)>("sim_inject")("cd_read_variable", 49, 1);
    // A missing location is an answer, not a failure, so the refresh succeeds and shows the text
    // for it. The fault applies to one call, and the next refresh reads the value again.
    QVERIFY(m_pManager->refreshValue(global("v32")));
    QCOMPARE(record(global("v32")).valueText, QString("<no location>"));
    QVERIFY(m_pManager->refreshValue(global("v32")));
    QCOMPARE(record(global("v32")).valueText, QString("       43"));
    QCOMPARE(outstanding("string"), 0L);
    QCOMPARE(outstanding("variable_data"), 0L);
}

void TestVariableManager::rawBytesText_data()
{
    // The swapped row: wide16 lies in memory as 00 68 00 69 00 00. With each pair swapped that is
    // 68 00 and so on, an h and the end of the text. mixed begins 01 41, swapped 41 01, and as 01
    // is no character of a text it falls back to the dump.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << "text/<raw>" << "hello";
    QTest::newRow("first byte 0") << "dump/<raw>" << "00 01 02 03 ...";
    // 2-byte elements in a space of byte-order flag 0: the pairs are swapped for the text test...
    QTest::newRow("swapped pairs") << "wide16/<raw>" << "h";
    // ...and the dump keeps the memory order.
    QTest::newRow("dump in memory order") << "mixed/<raw>" << "01 41 00 00 00 00 ...";
    // One element takes 400 bytes. Above the limit nothing is read at all, and just the dots are
    // shown.
    QTest::newRow("stride above 100") << "block/<raw>" << " ...";
    QTest::newRow("pointer target") << "cursor/<raw>" << "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ...";
}

void TestVariableManager::rawBytesText()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QVERIFY(attachValues());
    resolveGlobals();
    VariableList cScratch;
    // Raw entries are children, so each array has to be expanded again before its raw entry is
    // sure to be there.
    for (const char* pArray : {"text", "dump", "wide16", "mixed", "block"})
        m_pManager->expandVariable(global(pArray), cScratch);
    const long nReads = calls("cd_read_block8");
    QVERIFY(m_pManager->refreshValue(global(path)));
    QCOMPARE(record(global(path)).valueText, text);
    // One block read for each value, however many bytes it shows, and none for the array whose
    // elements are too wide.
    QCOMPARE(calls("cd_read_block8") - nReads, path.startsWith("block") ? 0L : 1L);
    QCOMPARE(outstanding("address"), 0L);
    QCOMPARE(outstanding("variable_data"), 0L);
}

// Arrays show their address at the width of the space's addresses.
void TestVariableManager::arrayAddress()
{
    QVERIFY(attachValues());
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(m_pManager->refreshValue(global("samples")));
    // The caller owns the address that address() gives and has to return it through freeAddress,
    // which also sets the pointer to null.
    const void* pAddress = m_pManager->address(global("samples"));
    uint64_t nValue = 0;
    QVERIFY(m_pServices->getAddressValue("cpu0", pAddress, &nValue, nullptr));
    QVERIFY(m_pManager->freeAddress("cpu0", &pAddress));
    QVERIFY(!pAddress);
    // An array has no value of its own, so its text is the address: 1, a colon and eight hex
    // digits for the four bytes of an address, filled with zeros on the left.
    QCOMPARE(record(global("samples")).valueText, QString("1:%1").arg(nValue, 8, 16, QChar('0')));
    QCOMPARE(outstanding("address"), 0L);
    // An address that cannot be had is reported with the path.
    QVERIFY(!m_pManager->address(global("unknown")));
    QVERIFY(m_pServices->systemInfo.back().find("VariableManager::address() - cd_get_address_of_variable(/global/unknown)") !=
            std::string::npos);
}

void TestVariableManager::readOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("inRegister");
    QTest::newRow("in RAM") << "/global/v32" << false << false;
    QTest::newRow("read-only region") << "/global/rodata" << true << false;
    // An address in no region of the memory map counts as read-only, so no write is offered there.
    QTest::newRow("outside every region") << "/global/ghost" << true << false;
    // A variable held in a register is not in the memory map at all. It is reported as read-only
    // and marked as being in a register.
    QTest::newRow("register") << "/frame/local/round" << true << true;
}

void TestVariableManager::readOnly()
{
    QFETCH(QString, path);
    QFETCH(bool, readOnly);
    QFETCH(bool, inRegister);
    QVERIFY(attachValues("layout"));
    m_pServices->unwindCallStack("cpu0", 8);
    // Forced, so that the globals and the frame's local both exist, as the rows use either.
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    const VariableId cId("cpu0", path);
    VariableRecord cRecord = record(cId);
    bool bInRegister = false;
    // Asked directly first, which also works for the variable that cannot be read; further down
    // the refresh has to leave the same two answers in the record.
    QCOMPARE(m_pManager->isReadOnlyLocation("cpu0", m_pServices->table("cpu0"), m_pServices->handle("cpu0"),
                                            cRecord.variableHandle, &bInRegister),
             readOnly);
    QCOMPARE(bInRegister, inRegister);
    // The value outside every region cannot be read, so for this row a refresh would not succeed.
    if (path != "/global/ghost") {
        QVERIFY(m_pManager->refreshValue(cId));
        QCOMPARE(record(cId).readOnly, readOnly);
        QCOMPARE(record(cId).inRegister, inRegister);
    }
    QCOMPARE(outstanding("address"), 0L);
}

// A memory map that could not be had is asked for again; one that was had is kept.
void TestVariableManager::memoryMapAskedAgain()
{
    QVERIFY(attachValues("layout"));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    void* pVariable = record(global("v32")).variableHandle;
    control<int (*)(const char*, int, int)>("sim_inject")("cd_memory_map_get", 16, 1);
    const long nMaps = calls("cd_memory_map_get");
    // Without a map nothing shows that the place can be written, so the answer is read-only for
    // the time being.
    QVERIFY(m_pManager->isReadOnlyLocation("cpu0", pApi, pHandle, pVariable, nullptr));
    // The failure is not remembered. An empty entry here would make each variable of the core
    // read-only until the next reset.
    QVERIFY(!m_pManager->m_cMemoryRegions.contains("cpu0"));
    QVERIFY(!m_pManager->isReadOnlyLocation("cpu0", pApi, pHandle, pVariable, nullptr));
    QVERIFY(!m_pManager->isReadOnlyLocation("cpu0", pApi, pHandle, pVariable, nullptr));
    // Two requests for three questions: the failed one and the one that succeeded. The third
    // question was answered from what was kept.
    QCOMPARE(calls("cd_memory_map_get") - nMaps, 2L);
    // The regions of both spaces in the order of the board file: flash, ram and rodata. The one at
    // index 2 is the read-only data region, whose flags are 8.
    QCOMPARE(m_pManager->m_cMemoryRegions.value("cpu0").size(), 3);
    QCOMPARE(m_pManager->m_cMemoryRegions.value("cpu0").at(2).flags, 8u);
    // A reset forgets the maps too, so the next question asks the library again.
    m_pManager->reset(true, false);
    QVERIFY(!m_pManager->m_cMemoryRegions.contains("cpu0"));
}

// Which records refreshValue reads, and canDisplay's test of a format.
void TestVariableManager::refreshRules()
{
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    // The count is compared after all the refusals below: none of them may reach the library.
    const long nReads = calls("cd_read_variable");
    // An unknown variable is no failure, and asking for it must not create a record.
    QVERIFY(m_pManager->refreshValue(global("unknown")));
    QVERIFY(!m_pManager->m_cVariables.contains(global("unknown")));
    // operator[] adds an empty record without handles, the kind of placeholder a view may leave
    // behind. There is nothing to read it with, so the refresh is refused.
    m_pManager->m_cVariables[global("placeholder")];
    QVERIFY(!m_pManager->refreshValue(global("placeholder")));
    VariableRecord cOther = record(VariableId("cpu0", "/frame/local/round"));
    // Any pointer will do that equals no frame of the call stack, as it is only compared.
    cOther.frameHandle = &cOther; // a frame that is not the selected one
    m_pManager->m_cVariables.insert(VariableId("cpu0", "/frame/local/other"), cOther);
    QVERIFY(!m_pManager->refreshValue(VariableId("cpu0", "/frame/local/other")));
    m_pServices->setCoreUnavailable("cpu0", true);
    QVERIFY(!m_pManager->refreshValue(global("v32")));
    m_pServices->setCoreUnavailable("cpu0", false);
    // The form for a whole list has to skip the same three records without reading.
    m_pManager->refreshValues({global("unknown"), global("placeholder"), VariableId("cpu0", "/frame/local/other")});
    QCOMPARE(calls("cd_read_variable"), nReads);

    QVERIFY(m_pManager->refreshValue(VariableId("cpu0", "/frame/local/round")));
    QCOMPARE(record(VariableId("cpu0", "/frame/local/round")).valueText, QString("        0"));
    // The failure of a read that was actually made is passed on, in contrast to the refusals
    // above, which never got that far.
    control<int (*)(const char*, int, int)>("sim_inject")("cd_read_variable", 13, 1);
    QVERIFY(!m_pManager->refreshValue(global("v32")));

    // Enumerator text needs an enumeration; scientific suits the float and fractional does not. An
    // unknown variable can be shown in no format.
    QVERIFY(m_pManager->canDisplay(global("red"), 13));
    QVERIFY(!m_pManager->canDisplay(global("v32"), 13));
    QVERIFY(m_pManager->canDisplay(global("scale"), 9));
    QVERIFY(!m_pManager->canDisplay(global("scale"), 11));
    QVERIFY(!m_pManager->canDisplay(global("unknown"), 5));
    QCOMPARE(outstanding("variable_data"), 0L);
    QCOMPARE(outstanding("string"), 0L);
}

// A list refreshed at once reads what refreshValue reads id by id, with the same texts and reports: ids of
// another core between those of the core, ids of texts of their own, and a report after which the core is gone
// or another frame is selected (the frame's records are no longer of the selected one).
void TestVariableManager::refreshValuesAgainstOneByOne_data()
{
    // What the services do when the 21st report comes in; empty means that no fault is injected
    // and no report is expected.
    QTest::addColumn<QString>("afterReport");
    QTest::newRow("no report") << "";
    QTest::newRow("report, nothing changes") << "nothing";
    QTest::newRow("report, core unavailable") << "unavailable";
    QTest::newRow("report, another frame selected") << "frame";
}

// Runs the same list twice from the same starting state, first id by id and then at once. Texts,
// flags, number of reads and the reports in their order have to agree.
void TestVariableManager::refreshValuesAgainstOneByOne()
{
    QFETCH(QString, afterReport);
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    // The list is made once and used by both runs, so any difference comes from the way of
    // reading.
    VariableList cIds;
    int nIndex = 0;
    for (const VariableKey& cKey : m_pManager->m_cVariables.keys()) {
        // Texts of their own; among the first, every third id followed by one of another core.
        cIds.append(VariableId(QString(cKey.coreName.constData(), cKey.coreName.size()), cKey.path));
        // Identities of cpu1 follow the third and the sixth key, which splits the core's ids into
        // runs near the start of the list.
        if (++nIndex % 3 == 0 && nIndex < 7)
            cIds.append(VariableId("cpu1", cKey.path));
    }
    // The three odd cases go into the midst of the list, so the ids on both sides show whether
    // reading carried on properly after them.
    cIds.insert(cIds.size() / 2, global("unknown"));
    cIds.insert(cIds.size() / 3, global("placeholder"));
    cIds.insert(cIds.size() / 4, VariableId("cpu0", "/frame/local/other"));
    // Makes sure the list is long enough for the 21st report to come with many ids still to
    // follow.
    QVERIFY(cIds.size() > 60);

    // What can be seen of a record after reading, and whether the table has it at all. Handles are
    // left out, as each run resolves its own.
    struct Read
    {
        bool known;
        QString text;
        bool readOnly;
        bool inRegister;
        bool operator==(const Read& in_cOther) const
        {
            return known == in_cOther.known && text == in_cOther.text && readOnly == in_cOther.readOnly &&
                   inRegister == in_cOther.inRegister;
        }
    };
    const auto run = [&](bool in_bAtOnce, long& out_nReads, std::vector<std::string>& out_cReports) {
        // Undoes what the first run may have left: a callback, a core marked unavailable or
        // another selected frame.
        m_pServices->afterReport = nullptr;
        m_pServices->setCoreUnavailable("cpu0", false);
        m_pServices->unwindCallStack("cpu0", 8);
        m_pManager->rebuildLists("cpu0", true);
        m_pManager->m_cVariables[global("placeholder")];
        VariableRecord cOther = record(VariableId("cpu0", "/frame/local/round"));
        cOther.frameHandle = &cOther; // a frame that is not the selected one
        m_pManager->m_cVariables.insert(VariableId("cpu0", "/frame/local/other"), cOther);
        // The records of the other core look readable, with handles taken from cpu0. If an id were
        // read under the wrong core, its text would show it.
        VariableRecord cForeign = record(global("v32"));
        for (const VariableId& cId : cIds) {
            if (cId.coreName == "cpu1")
                m_pManager->m_cVariables.insert(cId, cForeign);
        }
        // Every conversion fails and is reported (twice per read); the 21st, after the last id of another
        // core, changes the core's state.
        int nReport = 0;
        if (!afterReport.isEmpty()) {
            // The count is far higher than the number of conversions in a run, so each of them
            // fails. sim_clear_faults takes the rest back afterwards.
            control<int (*)(const char*, int, int)>("sim_inject")("cd_variable_data_to_string", 16, 100000);
            m_pServices->afterReport = [&] {
                // With two reports for each read this is the first report of the eleventh read.
                // The state changes in the middle of a read, and the ids after it have to see the
                // new state.
                if (++nReport != 21)
                    return;
                if (afterReport == "unavailable")
                    m_pServices->setCoreUnavailable("cpu0", true);
                else if (afterReport == "frame")
                    m_pServices->setCurrentFrame("cpu0", 1);
            };
        }
        const size_t nReports = m_pServices->systemInfo.size();
        const long nReads = calls("cd_read_variable");
        if (in_bAtOnce) {
            m_pManager->refreshValues(cIds);
        } else {
            for (const VariableId& cId : cIds)
                m_pManager->refreshValue(cId);
        }
        // The callback refers to the local counter, so it has to go before the function returns.
        m_pServices->afterReport = nullptr;
        control<void (*)()>("sim_clear_faults")();
        out_nReads = calls("cd_read_variable") - nReads;
        out_cReports.clear();
        for (size_t n = nReports; n < m_pServices->systemInfo.size(); ++n) {
            const std::string& cLine = m_pServices->systemInfo[n];
            // The part before the manager's name holds the time and would differ between the runs.
            out_cReports.push_back(cLine.substr(cLine.find("VariableManager"))); // without the time
        }
        std::vector<Read> cReads;
        for (const VariableId& cId : cIds) {
            const VariableRecord cRecord = record(cId);
            cReads.push_back({known(cId), cRecord.valueText, cRecord.readOnly, cRecord.inRegister});
        }
        return cReads;
    };
    long nPlainReads = 0;
    long nReads = 0;
    std::vector<std::string> cPlainReports;
    std::vector<std::string> cReports;
    // The plain run is the reference and needs no knowledge of the list form.
    const std::vector<Read> cPlain = run(false, nPlainReads, cPlainReports);
    const std::vector<Read> cAtOnce = run(true, nReads, cReports);
    QCOMPARE(nReads, nPlainReads);
    // Two runs that read nothing would agree as well, so a least number of reads is asked for.
    QVERIFY(nReads > 3);
    QCOMPARE(cReports, cPlainReports);
    // Proves that the 21st report was reached and the change of state really happened within the
    // run.
    QVERIFY(afterReport.isEmpty() || int(cReports.size()) > 21);
    QCOMPARE(cReports.empty(), afterReport.isEmpty());
    for (int i = 0; i < cIds.size(); ++i)
        QVERIFY2(cAtOnce[size_t(i)] == cPlain[size_t(i)], qPrintable(cIds[i].coreName + cIds[i].path));
    // One row leaves the core unavailable. It is put back before the counts are checked and before
    // cleanup works with the core.
    m_pServices->setCoreUnavailable("cpu0", false);
    QCOMPARE(outstanding("variable_data"), 0L);
    QCOMPARE(outstanding("string"), 0L);
}

// The formal parameters of a frame as one text; an empty list is given back too.
void TestVariableManager::frameParameters()
{
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    void* pFrame = m_pServices->callStack("cpu0")->frames[0];
    // Type, name and value, the value in hex at the width of its type and with the usual nine
    // places, which accounts for the run of blanks.
    QCOMPARE(m_pManager->frameParameters("cpu0", pFrame), QString("short level =    0x0005"));
    QCOMPARE(outstanding("variable_list"), 0L);
    // The demo's main has no parameters (its code is the same).
    QVERIFY(m_pSymbols->removeSymbolFile("cpu0", m_cValues.toStdString()));
    // The other symbol file replaces the first. The program location is the same, but the call
    // stack is read again, as the old frame belongs to the old symbols.
    QVERIFY(m_pSymbols->addSymbolFile("cpu0", m_cDemo.toStdString()));
    m_pServices->unwindCallStack("cpu0", 8);
    const long nFrees = calls("cd_free_variables");
    QCOMPARE(m_pManager->frameParameters("cpu0", m_pServices->callStack("cpu0")->frames[0]), QString());
    // The library counts an empty list as handed out too, so exactly one call has to return it.
    QCOMPARE(calls("cd_free_variables") - nFrees, 1L);
    QCOMPARE(outstanding("variable_list"), 0L);
}

// Moves the core's program counter to the function's address + offset and reads the call stack again.
// Nameless bit-fields and pointer targets are found again at every rebuild and after the core went: none of
// them is an error to report.
void TestVariableManager::namelessNeverReported()
{
    // Counts the log lines of this one kind. Other reports do not matter here, so they cannot
    // disturb the test.
    const auto reports = [this] {
        return std::count_if(m_pServices->systemInfo.begin(), m_pServices->systemInfo.end(), [](const std::string& in_cLine) {
            return in_cLine.find("resolveVariable() - cd_get_type_of_variable()") != std::string::npos;
        });
    };
    const VariableId cFlags("cpu0", "/frame/local/box/flags");
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    resolveGlobals();
    // The unnamed target has to be there, or the missing reports would prove nothing.
    QVERIFY(known(global("head/next/*")));
    VariableList cScratch;
    QVERIFY(m_pManager->expandVariable(cFlags, cScratch));
    QVERIFY(known(VariableId("cpu0", "/frame/local/box/flags/<nameless(2)>")));
    QCOMPARE(reports(), 0L);
    // A step inside the function: the frame's variables have to be found again under their old
    // paths.
    moveTo("main", 4);
    for (bool bForce : {false, true}) {
        QVERIFY(m_pManager->rebuildLists("cpu0", bForce));
        // Not expanded again by the test. The rebuild itself has to bring back members that were
        // known before.
        QVERIFY(known(VariableId("cpu0", "/frame/local/box/flags/<nameless(2)>")));
        QCOMPARE(reports(), 0L);
    }
    // Now all records and types are gone, so the same nameless entries are resolved from nothing,
    // which must be as quiet as the first time.
    m_pManager->dropCore("cpu0");
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    QVERIFY(m_pManager->expandVariable(cFlags, cScratch));
    QCOMPARE(reports(), 0L);
}

// Finds the function's address, adds the offset and sets the program location there. No
// instruction runs, so memory and registers keep their contents. The call stack is read again at
// the end, because the frames of the old location no longer apply.
void TestVariableManager::moveTo(const char* in_pFunction, uint64_t in_nOffset)
{
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    const void* pFunction = nullptr;
    QCOMPARE(pApi->cd_look_up_code_symbol_by_name(pHandle, in_pFunction, &pFunction), 0);
    uint64_t nAddress = 0;
    QVERIFY(m_pServices->getAddressValue("cpu0", pFunction, &nAddress, nullptr));
    const void* pAt = m_pServices->createProgramAddress("cpu0", nAddress + in_nOffset);
    QCOMPARE(pApi->cd_set_program_location(pHandle, pAt), 0);
    // Both addresses belong to this function: the symbol's from the library and the one made for
    // the new location.
    QVERIFY(m_pServices->freeAddress("cpu0", &pFunction) && m_pServices->freeAddress("cpu0", &pAt));
    m_pServices->unwindCallStack("cpu0", 8);
}

// A step inside a function finds every variable again: nothing is removed, all are listed, globals first
// when forced; a member two levels below a frame variable is found again through its parent.
void TestVariableManager::rebuildAfterStep()
{
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    VariableList cScratch;
    // Brings in a level that a rebuild does not resolve by itself, so only the search for known
    // records can find it again.
    QVERIFY(m_pManager->expandVariable(VariableId("cpu0", "/frame/local/box/origin"), cScratch));
    const VariableId cDeep("cpu0", "/frame/local/box/origin/x");
    QVERIFY(known(cDeep));
    QStringList cAll;
    // All paths before the step; each of them is looked for in the signals below.
    QVERIFY(m_pManager->variablePaths("cpu0", false, cAll));
    moveTo("main", 4);

    for (bool bForce : {false, true}) {
        // New in each pass, so that the signals of the unforced rebuild are not counted with the
        // forced one.
        QSignalSpy cRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
        QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
        QVERIFY(m_pManager->rebuildLists("cpu0", bForce));
        QCOMPARE(cRemoved.count(), 0);
        QCOMPARE(cChanged.count(), 1);
        const QStringList cPaths = cChanged.first().at(1).toStringList();
        QVERIFY(cPaths.contains(cDeep.path));
        QVERIFY(record(cDeep).valid && record(cDeep).variableHandle);
        // The globals are named only when the rebuild was forced to ask for them again.
        QCOMPARE(cPaths.contains("/global/v32"), bForce);
        for (const QString& cPath : cAll) {
            if (cPath.startsWith("/frame/") || bForce)
                QVERIFY2(cPaths.contains(cPath), qPrintable(cPath));
        }
        if (bForce)
            QVERIFY(cPaths.indexOf("/global/v32") < cPaths.indexOf("/frame/local/round"));
    }
}

// Records resolved again under known paths against the same records resolved into an empty table: the same
// identities, fields and told paths; a known record whose report let the records be cleared meanwhile is
// inserted again instead of written into a node that is gone.
void TestVariableManager::resolvedAgainAgainstFresh_data()
{
    QTest::addColumn<bool>("force");
    // In this row the first report during the second rebuild empties the table while a record is
    // being resolved.
    QTest::addColumn<bool>("clearOnReport");
    QTest::newRow("frame lists") << false << false;
    QTest::newRow("globals and frame lists") << true << false;
    QTest::newRow("records cleared by a report") << true << true;
}

void TestVariableManager::resolvedAgainAgainstFresh()
{
    QFETCH(bool, force);
    QFETCH(bool, clearOnReport);
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    // Two preferred formats, one for a global and one for a frame variable, so that both ways of
    // resolving have to apply them.
    m_pManager->m_cPreferredFormats[VariableKey(global("v16"))] = 3;
    m_pManager->m_cPreferredFormats[VariableKey(VariableId("cpu0", "/frame/local/round"))] = 4;
    using Fields = std::tuple<quint64, QString, int, bool, int, int, qint64, int, int, bool, bool, bool, bool>;
    // Runs one rebuild and gathers the paths of all its signals in the order they were sent.
    const auto rebuild = [&](QStringList& out_cTold) {
        QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
        QVERIFY(m_pManager->rebuildLists("cpu0", force));
        out_cTold.clear();
        for (const QList<QVariant>& cSignal : cChanged)
            out_cTold += cSignal.at(1).toStringList();
    };
    // Takes all fields that can be compared between two resolutions. The variable handle changes
    // each time and is left out, and the frame handle is reduced to whether there is one.
    const auto snapshot = [&] {
        std::map<QString, Fields> cFields;
        for (auto it = m_pManager->m_cVariables.constBegin(); it != m_pManager->m_cVariables.constEnd(); ++it) {
            const VariableRecord& r = it.value();
            cFields[it.key().path] = Fields(r.typeHandle, r.valueText, r.lifetimeClass, r.frameHandle != nullptr,
                                            r.format, r.defaultFormat, r.order, r.isBitfield, r.bitfieldWidth,
                                            r.readOnly, r.inRegister, r.valid, r.childrenResolved);
            // Each key should share the one core name. A copy of its own would still be found, but
            // by comparing characters, so it is only noted in the log.
            if (!it.key().coreName.isSharedWith(m_pManager->keyCoreName("cpu0")))
                qWarning() << "core name of its own:" << it.key().path;
        }
        return cFields;
    };
    QStringList cFreshTold;
    QStringList cTold;
    // This first rebuild lets the types become known. Then the records alone are cleared, so the
    // next one resolves into an empty table and gives the reference.
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    m_pManager->m_cVariables.clear();
    rebuild(cFreshTold);
    const std::map<QString, Fields> cFresh = snapshot();
    QVERIFY(cFresh.size() > 10);
    if (clearOnReport) {
        // The types are asked again; the first question fails and its report clears the records.
        m_pManager->releaseTypeInfo("cpu0", m_pServices->table("cpu0"));
        // The kind query is the first one made for a type, so the failure comes while the very
        // first record is being resolved.
        control<int (*)(const char*, int, int)>("sim_inject")("cd_get_kind_of_type", 16, 1);
        m_pServices->afterReport = [&] {
            m_pServices->afterReport = nullptr;
            m_pManager->m_cVariables.clear();
        };
    }
    rebuild(cTold);
    QVERIFY(!m_pServices->afterReport); // the records were cleared, if they were to be
    m_pServices->afterReport = nullptr;
    // After the rebuild, and above all after the table was cleared in the middle of it, each
    // record has to be found by its key.
    checkIndex();
    const std::map<QString, Fields> cAgain = snapshot();
    // What was resolved before the clearing is lost, so the tables cannot be equal here. The
    // entries that are left have to be known ones, and the record in work has to be among them.
    if (clearOnReport) {
        // The record in resolution when the table was cleared (the first global, order 1) is there, and
        // whatever followed it.
        bool bFirst = false;
        for (const auto& cEntry : cAgain) {
            QVERIFY2(cFresh.count(cEntry.first), qPrintable(cEntry.first));
            bFirst = bFirst || (std::get<6>(cEntry.second) == 1 && cEntry.first.startsWith("/global/"));
        }
        QVERIFY(bFirst);
        return;
    }
    // The same paths in the same order are told, whether the records were new or already there.
    QCOMPARE(cTold, cFreshTold);
    QCOMPARE(cAgain.size(), cFresh.size());
    for (const auto& cEntry : cFresh) {
        QVERIFY2(cAgain.count(cEntry.first), qPrintable(cEntry.first));
        QVERIFY2(cAgain.at(cEntry.first) == cEntry.second, qPrintable(cEntry.first));
    }
}

// The rebuild's failures: a running core changes nothing, no frame gives an empty list, 71 ends the frame
// update before the later lists.
void TestVariableManager::rebuildFailures()
{
    QVERIFY(attach(m_cDemo));
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    // No call stack was read, so there is no frame. The rebuild fails, yet it sends an empty list,
    // by which listeners learn that there is nothing to show.
    QVERIFY(!m_pManager->rebuildLists("cpu0", false));
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(cChanged.first().at(0).toString(), QString("cpu0"));
    QVERIFY(cChanged.first().at(1).toStringList().isEmpty());

    m_pServices->unwindCallStack("cpu0", 8);
    cChanged.clear();
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Running);
    QVERIFY(!m_pManager->rebuildLists("cpu0", true));
    // A running core is different: its old variables may still be of use, so listeners hear
    // nothing.
    QCOMPARE(cChanged.count(), 0);
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Paused);

    // Makes the query for locals answer 71 once. The parameters and the active variables come
    // after it and must then not be asked for.
    control<int (*)(const char*, int, int)>("sim_inject")("cd_get_locals", 71, 1);
    const long nParameters = calls("cd_get_formal_parameters");
    const long nActive = calls("cd_get_active_variables");
    QVERIFY(!m_pManager->updateFrameList("cpu0"));
    QCOMPARE(calls("cd_get_formal_parameters"), nParameters);
    QCOMPARE(calls("cd_get_active_variables"), nActive);
    // With force, the globals alone make the rebuild a success.
    control<int (*)(const char*, int, int)>("sim_inject")("cd_get_asm_cu_variables", 71, 1);
    // The failing query now stands before the locals in the frame update, so no frame variable is
    // listed. The globals were done before that and are enough for a true result.
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    QVERIFY(known(global("rounds")) && !known(VariableId("cpu0", "/frame/local/round")));
}

// Two requests 600 ms apart give one rebuild, 1000 ms after the second.
void TestVariableManager::delayedUpdate()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    m_pManager->scheduleUpdate("cpu0");
    // Shorter than the delay, so the first request is still waiting when the second one comes.
    QTest::qWait(600);
    QCOMPARE(cChanged.count(), 0);
    QElapsedTimer cTimer;
    cTimer.start();
    m_pManager->scheduleUpdate("cpu0");
    QVERIFY(cChanged.wait(TestSupport::scaledTime(3000)));
    const qint64 nElapsed = cTimer.elapsed();
    // Measured from the second request. If that did not start the delay afresh, the rebuild would
    // come after about 400 ms; 950 leaves some room for the timer's precision.
    QVERIFY2(nElapsed >= 950 && nElapsed < TestSupport::scaledTime(1600), qPrintable(QString::number(nElapsed)));
    // Gives a rebuild left over from the first request time to show itself.
    QTest::qWait(200);
    QCOMPARE(cChanged.count(), 1);
}

// Changed symbols with the flag clear rebuild at once, twice for a core with known variables.
void TestVariableManager::symbolsChanged()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    // The core has no variables when this call begins. Even so two rebuilds are signalled within
    // it, and no mark is left for a later one.
    m_pManager->onSymbolsChange("cpu0", false);
    QCOMPARE(cChanged.count(), 2);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), false);
    QVERIFY(known(global("rounds")) && record(global("rounds")).valid);
}

// Dropping a core forgets its variables and lists silently; the others stay.
void TestVariableManager::dropCore()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    // An empty record of a core that is not attached. It has to survive the first drop, and later
    // gives the reset a second core.
    m_pManager->m_cVariables.insert(VariableId("cpu1", "/global/x"), VariableRecord());
    QSignalSpy cRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
    m_pManager->dropCore("cpu0");
    QCOMPARE(cRemoved.count(), 0);
    QCOMPARE(m_pManager->m_cVariables.keys(), QList<VariableKey>{VariableKey("cpu1", "/global/x")});
    // The type cache is emptied as a whole, not just for the dropped core. A later write has to be
    // able to ask for a type again, which typesReadAgainForAWrite checks.
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty() && m_pManager->m_cTypeCache.isEmpty());
    QCOMPARE(outstanding("variable_list"), 0L);

    // A reset that is not silent names each core's top-most ids, in the map's core order.
    m_pManager->m_cVariables.insert(VariableId("cpu0", "/global/y"), VariableRecord());
    // Lies below the record before it, so the signal names only /global/y; listeners are expected
    // to drop what is under it.
    m_pManager->m_cVariables.insert(VariableId("cpu0", "/global/y/z"), VariableRecord());
    m_pManager->reset(false, false);
    // One signal for each core. The table sorts descending, so cpu1 comes before cpu0.
    QCOMPARE(cRemoved.count(), 2);
    QCOMPARE(cRemoved.at(0).first().value<VariableList>(), VariableList{VariableId("cpu1", "/global/x")});
    QCOMPARE(cRemoved.at(1).first().value<VariableList>(), VariableList{VariableId("cpu0", "/global/y")});
    QVERIFY(m_pManager->m_cVariables.isEmpty());
}

// Watches and preferred formats saved and loaded again; a format without a name loads as 15.
void TestVariableManager::saveAndLoad()
{
    m_pManager->addWatch("rounds", false);
    m_pManager->addWatch("shape.origin", false);
    m_pManager->m_cPreferredFormats[global("rounds")] = 1;
    m_pManager->m_cPreferredFormats[VariableId("cpu1", "/frame/local/x")] = 13;
    m_pManager->m_cPreferredFormats[global("samples/<raw>")] = 14;
    const QString cName = m_cDir.filePath("saved");
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
        // Left over from a longer list. Saving has to clear the old entries, or a later, larger
        // count would bring this one back.
        cSettings.setString("watches/5/", "stale");
        m_pManager->save(cSettings);
        std::string cText;
        QVERIFY(!cSettings.getString("watches/5/", cText));
        // In identity order: cpu1 first, then the paths of cpu0 descending.
        QVERIFY(cSettings.getString("preferredFormats/1/format", cText));
        // A format without a name is written as its number. Loading does not turn that text back
        // into 14; the map expected further down has 15 for this entry.
        QCOMPARE(QString::fromStdString(cText), QString("14"));
        QVERIFY(cSettings.getString("preferredFormats/2/name", cText));
        QCOMPARE(QString::fromStdString(cText), QString("/global/rounds"));
        QVERIFY(cSettings.getString("preferredFormats/2/format", cText));
        QCOMPARE(QString::fromStdString(cText), QString("binary"));
    }
    QSignalSpy cRemoved(m_pManager.get(), &VariableManager::watchRemoved);
    // Takes the preferred formats away together with the watches; a signal is sent for each watch
    // and none for the formats.
    m_pManager->clearWatches();
    QCOMPARE(cRemoved.count(), 2);
    QVERIFY(m_pManager->m_cWatches.isEmpty() && m_pManager->m_cPreferredFormats.isEmpty());
    cRemoved.clear();
    // With nothing left to clear, nothing is signalled.
    m_pManager->clearWatches();
    QCOMPARE(cRemoved.count(), 0);

    UserSettings cSettings;
    QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
    // The whole state is gone by now, so what is compared below comes from the stored settings
    // alone.
    m_pManager->load(cSettings);
    QCOMPARE(m_pManager->m_cWatches, QStringList({"rounds", "shape.origin"}));
    const QMap<VariableKey, int> cExpected{{global("rounds"), 1}, {VariableId("cpu1", "/frame/local/x"), 13},
                                          {global("samples/<raw>"), 15}};
    QCOMPARE(m_pManager->m_cPreferredFormats, cExpected);

    // Removing an empty or unknown text has no effect and sends no signal.
    m_pManager->removeWatch("");
    m_pManager->removeWatch("unknown");
    QCOMPARE(cRemoved.count(), 0);
    m_pManager->removeWatch("rounds");
    QCOMPARE(cRemoved.count(), 1);
    QCOMPARE(m_pManager->m_cWatches, QStringList{"shape.origin"});

    // No watches: the count 0 and no watch keys.
    m_pManager->clearWatches();
    UserSettings cEmpty;
    QVERIFY(cEmpty.open(m_cDir.filePath("none").toUtf8().constData(), "session"));
    m_pManager->save(cEmpty);
    // Starts at -1, so that a stored 0 can be told from a number that was not found.
    int nCount = -1;
    QVERIFY(cEmpty.getInt("watches/number", nCount));
    QCOMPARE(nCount, 0);
    std::vector<std::string> cKeys;
    cEmpty.childKeys("watches/", cKeys);
    QCOMPARE(cKeys, std::vector<std::string>{"watches/number"});
}

void TestVariableManager::setValue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("injected");
    QTest::addColumn<bool>("result");
    // The memory content afterwards as an unsigned number. In the rows that fail it is the old
    // value, such as 26 for 0x1a or 122 for the letter z.
    QTest::addColumn<uint>("stored");
    QTest::addColumn<QString>("report");
    // Blanks around the text are ignored, and 0x is understood although the record is shown as a
    // signed decimal.
    QTest::newRow("hex on a signed value") << "v32" << 4 << " 0x1F " << "" << true << 31u << "";
    // A negative number is accepted for an unsigned type and stored as it wraps: 4294967296 - 3.
    QTest::newRow("negative on an unsigned one") << "ticks" << 5 << "-3" << "" << true << 4294967293u << "";
    // The enumerator's name is found as a word within the text, so further words around it do no
    // harm.
    QTest::newRow("enumerator name") << "red" << 13 << "set GREEN" << "" << true << 5u << "";
    // The message goes to the user, so it names the variable without its root and lists what would
    // be accepted instead of a result code.
    QTest::newRow("no enumerator named") << "red" << 13 << "PURPLE" << "" << false << 2u
                                         << "The value 'PURPLE' typed for red was not written: red takes one of "
                                            "RED, GREEN, BLUE, decimal or 0x hex.";
    // The message quotes the text without the blanks around it. A digit at the start does not make
    // the rest a number: 8v32 is refused as a whole and not taken as 8.
    QTest::newRow("no number") << "v32" << 4 << " 8v32 " << "" << false << 26u
                               << "The value '8v32' typed for v32 was not written: v32 takes decimal or 0x hex.";
    QTest::newRow("no hex digits") << "v32" << 4 << "0xg" << "" << false << 26u
                                   << "The value '0xg' typed for v32 was not written: v32 takes hex digits, with "
                                      "or without 0x.";
    QTest::newRow("no character") << "letter" << 7 << "ab" << "" << false << 122u
                                  << "The value 'ab' typed for letter was not written: letter takes a character, "
                                     "quoted or not, or '\\xNN'.";
    // 256 is a good number but needs nine bits. The one-byte variable cannot take it, and it is
    // the write itself that is refused and reported.
    QTest::newRow("too wide") << "v8" << 3 << "256" << "" << false << 26u
                              << "VariableManager::setValue() - cd_write_variable()";
    QTest::newRow("refused write") << "v32" << 4 << "7" << "cd_write_variable" << false << 26u
                                   << "VariableManager::setValue() - cd_write_variable()";
    QTest::newRow("bit-field") << "shape/flags/mode" << 3 << "2" << "" << true << 2u << "";
    // The float's bytes read as a number: 2.5 is 1.25 times 2, in single precision 0x40200000.
    QTest::newRow("float") << "scale" << 10 << "2.5" << "" << true << 0x40200000u << "";
    QTest::newRow("character") << "letter" << 7 << "'A'" << "" << true << 65u << "";
    // The reverse of the fractional display: 0.5 times 32768 is 16384.
    QTest::newRow("fraction") << "v16" << 11 << "0.5" << "" << true << 16384u << "";
    QTest::newRow("symbolic name") << "palette" << 6 << "GREEN" << "" << true << 5u << "";
    // A record without handles: false, no report, and nothing that could be read back.
    QTest::newRow("placeholder") << "nowhere" << 3 << "2" << "" << false << 0u << "";
}

// Written values reach memory (read back through the library); failures answer false.
void TestVariableManager::setValue()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, injected);
    QFETCH(bool, result);
    QFETCH(uint, stored);
    QFETCH(QString, report);
    QVERIFY(attachValues());
    resolveGlobals();
    // operator[] adds the empty record. In the other rows the line after it changes a record that
    // is already there.
    if (path == "nowhere")
        m_pManager->m_cVariables[global(path)];
    m_pManager->m_cVariables[global(path)].format = format;
    if (!injected.isEmpty())
        control<int (*)(const char*, int, int)>("sim_inject")(injected.toLatin1().constData(), 13, 1);
    const size_t nReports = m_pServices->systemInfo.size();
    QCOMPARE(m_pManager->setValue(global(path), text), result);
    QCOMPARE(m_pServices->systemInfo.size() - nReports, size_t(report.isEmpty() ? 0 : 1));
    // A text that is no value is told in the user's words alone; a refused write with the library's reason.
    if (report.startsWith("The value"))
        QCOMPARE(QString::fromStdString(m_pServices->systemInfo.back()), report);
    else if (!report.isEmpty())
        QVERIFY(m_pServices->systemInfo.back().find(report.toStdString()) != std::string::npos);
    // An update is announced after a refused write too, so that an edited field goes back to the
    // true value. The placeholder, which has nothing to show, is left out.
    QCOMPARE(m_pServices->updates.size(), size_t(path == "nowhere" ? 0 : 1));
    quint64 nValue = 0;
    // Reads the memory through the library and not the text kept in the record, so it shows what
    // was really stored. For the placeholder it fails and leaves the 0.
    QCOMPARE(m_pManager->readUnsigned(m_pServices->table("cpu0"), m_pServices->handle("cpu0"), global(path), nValue),
             path != "nowhere");
    QCOMPARE(nValue, quint64(stored));
    // The value was read again after success and after failure alike; the dots would mean that the
    // display was left untouched.
    if (path != "nowhere")
        QVERIFY(record(global(path)).valueText != "...");
    QCOMPARE(outstanding("variable_data"), 0L);
    QCOMPARE(outstanding("string"), 0L);
}

void TestVariableManager::enumeratorByWholeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("stored");
    // MODE_A is contained in this text as well. A search that stops at the first name found in it
    // would store 1.
    QTest::newRow("longer name") << "MODE_AB" << 2u;
    // The text as the display shows it, value in brackets included, has to be accepted too, since
    // a user may leave an edited field unchanged.
    QTest::newRow("longer name as shown") << "MODE_AB (2)" << 2u;
    QTest::newRow("shorter name") << "MODE_A" << 1u;
    QTest::newRow("shorter name as shown") << "MODE_A (1)" << 1u;
    QTest::newRow("number") << "2" << 2u;
}

void TestVariableManager::enumeratorByWholeName()
{
    QFETCH(QString, text);
    QFETCH(uint, stored);
    const QString cElf = assemble("modes", {}, s_pModes);
    QVERIFY(!cElf.isEmpty() && attach(cElf));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(known(global("mode")));
    // The variable starts at 0, which neither enumerator has, so the number read at the end can
    // only come from the write.
    m_pManager->m_cVariables[global("mode")].format = 13;
    QVERIFY(m_pManager->setValue(global("mode"), text));
    quint64 nValue = 0;
    QVERIFY(m_pManager->readUnsigned(m_pServices->table("cpu0"), m_pServices->handle("cpu0"), global("mode"), nValue));
    QCOMPARE(nValue, quint64(stored));
}

// Another core's attach or detach drops every core's types; a write reads its variable's type again.
void TestVariableManager::typesReadAgainForAWrite()
{
    QVERIFY(attachValues());
    resolveGlobals();
    // Names another core and passes no library, and still empties the cache for all cores; the
    // next line shows that it is empty.
    m_pManager->releaseTypeInfo("cpu1", nullptr);
    QVERIFY(m_pManager->m_cTypeCache.isEmpty());
    m_pManager->m_cVariables[global("red")].format = 13;
    // Recognising the name takes the enumerators, which were just dropped. The write has to ask
    // for the type before it looks at the text.
    QVERIFY(m_pManager->setValue(global("red"), "BLUE"));
    quint64 nValue = 0;
    QVERIFY(m_pManager->readUnsigned(m_pServices->table("cpu0"), m_pServices->handle("cpu0"), global("red"), nValue));
    // The value -1 in four bytes read as unsigned: 4294967295, without the sign being carried into
    // the upper half.
    QCOMPARE(nValue, quint64(uint32_t(-1)));
}

// One format for the same variable under every root; resetting puts the default back.
void TestVariableManager::displayFormats()
{
    QVERIFY(attachValues());
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    const VariableId cLocal("cpu0", "/frame/local/round");
    const VariableId cActive("cpu0", "/frame/active/round");
    // The variable itself is one of the results. They come in order of their paths, active before
    // local, here the other way round than the table sorts.
    QCOMPARE(m_pManager->sameVariableInRoots(cLocal), VariableList({cActive, cLocal}));
    // The path ends at the root, so there is no name that could be looked for under the others.
    QVERIFY(m_pManager->sameVariableInRoots(VariableId("cpu0", "/frame/local/")).isEmpty());
    QSignalSpy cReload(m_pManager.get(), &VariableManager::variableReload);
    QVERIFY(m_pManager->setDisplayFormat(cLocal, 1));
    // One reload for each root the variable appears under, so that both views show the new format
    // at once.
    QCOMPARE(cReload.count(), 2);
    QCOMPARE(record(cLocal).format, 1);
    QCOMPARE(record(cActive).format, 1);
    // The preference is stored for the other root too, or the next rebuild would give the two
    // records different formats.
    QCOMPARE(m_pManager->m_cPreferredFormats.value(cActive), 1);
    QVERIFY(!m_pManager->setDisplayFormat(VariableId("cpu0", "/frame/local/none"), 1));
    QVERIFY(m_pManager->setDisplayFormat(global("v32"), 5));

    cReload.clear();
    // Resetting is meant for one core only; this entry of another has to be the one left at the
    // end.
    m_pManager->m_cPreferredFormats[VariableId("cpu1", "/global/v32")] = 2;
    m_pManager->resetFormats("cpu0");
    // One for each record that had a preferred format: the local, its twin under active, and v32.
    QCOMPARE(cReload.count(), 3);
    QCOMPARE(record(cLocal).format, record(cLocal).defaultFormat);
    // The value was read again in the default format, not just marked for a later refresh.
    QCOMPARE(record(cLocal).valueText, QString("        0"));
    QCOMPARE(m_pManager->m_cPreferredFormats.keys(), QList<VariableKey>{VariableKey("cpu1", "/global/v32")});
}

// Queries by identity.
void TestVariableManager::queries()
{
    QVERIFY(attachValues());
    resolveGlobals();
    // An unknown variable gives this word, one that is known but not yet read gives the dots.
    // findDisplayValue tells the two cases apart by its result and leaves the text alone when it
    // fails.
    QCOMPARE(m_pManager->displayValue(global("never")), QString("Undefined"));
    QCOMPARE(m_pManager->displayValue(global("v32")), QString("..."));
    QString cText = "untouched";
    QVERIFY(!m_pManager->findDisplayValue(global("never"), cText));
    QCOMPARE(cText, QString("untouched"));
    QVERIFY(m_pManager->refreshValue(global("v32")));
    QVERIFY(m_pManager->findDisplayValue(global("v32"), cText));
    QCOMPARE(cText, QString("       26"));
    bool bBitfield = false;
    // For a bit-field the size is in bits and the flag is set; for any other variable it is in
    // bytes. The number has no meaning without the flag.
    QCOMPARE(m_pManager->variableSize(global("shape/flags/mode"), bBitfield), 3);
    QVERIFY(bBitfield);
    QCOMPARE(m_pManager->variableSize(global("big"), bBitfield), 8);
    QVERIFY(!bBitfield);
    QCOMPARE(m_pManager->variableSize(global("never"), bBitfield), 0);
    QCOMPARE(m_pManager->typeText(global("status"), false), QString("volatile unsigned char"));
    // Here the lifetime class is given by hand: 2 puts static in front, as it puts s: in front of
    // the glyph.
    QCOMPARE(m_pManager->declarationText(m_pServices->table("cpu0"), record(global("v32")).typeHandle, false, 2),
             QString("static int"));
    // The detailed form is made of glyphs, the pointer's first and its target's after the colon.
    QCOMPARE(m_pManager->typeText(global("cursor"), true), QString::fromUtf8("*:±32"));
    QCOMPARE(m_pManager->typeText(global("never"), true), QString());
    // The texts of records with the library looked up once are those typeText gives; no core, no library.
    Morvanth::Device::CORE_DEBUG* pLibrary = nullptr;
    QVERIFY(m_pManager->coreLibrary("cpu0", &pLibrary));
    QCOMPARE(pLibrary, m_pServices->table("cpu0"));
    int nTyped = 0;
    for (const VariableRecord& cRecord : qAsConst(m_pManager->m_cVariables)) {
        // Both forms for each record: the library looked up once for many records may not change
        // the text.
        for (bool bDetailed : {false, true})
            QCOMPARE(m_pManager->recordTypeText(pLibrary, cRecord, bDetailed),
                     m_pManager->typeText("cpu0", cRecord, bDetailed));
        // Counted so that a table of records without types could not pass unnoticed.
        nTyped += cRecord.typeHandle ? 1 : 0;
    }
    QVERIFY(nTyped >= 5);
    // A record without a type gives a null string, not one that is merely empty.
    QVERIFY(m_pManager->recordTypeText(pLibrary, VariableRecord(), true).isNull());
    m_pServices->setCoreUnavailable("cpu0", true);
    QVERIFY(!m_pManager->coreLibrary("cpu0", &pLibrary));
    m_pServices->setCoreUnavailable("cpu0", false);
    // Detailed texts kept from an earlier call are those made anew, and follow the type descriptions.
    auto* pApi = m_pServices->table("cpu0");
    // The first pass makes the texts, the second finds them kept, and the third starts after the
    // type descriptions were released.
    for (int nPass = 0; nPass < 3; ++nPass) {
        if (nPass == 2) {
            m_pManager->releaseTypeInfo("cpu0", pApi);
            // The texts are made from the cached descriptions alone. With the cache empty there is
            // no text, and the library is not asked; nor may a text kept from before be handed
            // out.
            QCOMPARE(m_pManager->typeText(global("cursor"), true), QString());
            m_pManager->getTypeInfo(pApi, record(global("cursor")).typeHandle);
        }
        QStringList cKept;
        // Each cached type with each lifetime class, and -1 besides: a text kept under the type
        // alone would mix up the prefixes.
        for (const quint64 nType : m_pManager->m_cTypeCache.keys())
            for (int nLifetime : {-1, 0, 1, 2, 3})
                cKept << m_pManager->declarationText(pApi, nType, true, nLifetime);
        QStringList cMade;
        for (const quint64 nType : m_pManager->m_cTypeCache.keys())
            for (int nLifetime : {-1, 0, 1, 2, 3}) {
                // Emptied before each single text, so each one is made from scratch and serves as
                // the reference.
                m_pManager->m_cDetailedTexts.clear();
                cMade << m_pManager->declarationText(pApi, nType, true, nLifetime);
            }
        QCOMPARE(cKept, cMade);
        // In the last pass just cursor's pointer type and its int are back in the cache. Two types
        // with five classes make the 10.
        QVERIFY(cKept.size() >= 10);
    }
    QCOMPARE(m_pManager->typeText(global("cursor"), true), QString::fromUtf8("*:±32"));
    QSignalSpy cShow(m_pManager.get(), &VariableManager::variableShow);
    // The signal is sent for a known variable only; the unknown one on the next line is refused,
    // and the count stays at 1.
    QVERIFY(m_pManager->selectVariable(global("v32"), true));
    QVERIFY(!m_pManager->selectVariable(global("never"), true));
    QCOMPARE(cShow.count(), 1);
}

// The paths of a core's variables: one identity per handle and order, grouped by order on request;
// placeholders are dropped then.
void TestVariableManager::variablePaths()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    // A placeholder as operator[] leaves it. Asking without grouping lists it, asking with
    // grouping removes it from the table.
    m_pManager->m_cVariables[global("zz placeholder")];
    QStringList cPaths;
    QVERIFY(m_pManager->variablePaths("cpu0", false, cPaths));
    QVERIFY(cPaths.contains("/global/zz placeholder"));
    QVERIFY(cPaths.contains("/frame/local/round") && cPaths.contains("/global/rounds"));
    QVERIFY(m_pManager->variablePaths("cpu0", true, cPaths));
    QVERIFY(!known(global("zz placeholder")));
    // With grouping the paths follow the order numbers: the globals as they were declared, then
    // the frame, whose numbers start at 65536.
    QVERIFY(cPaths.indexOf("/global/rounds") < cPaths.indexOf("/global/last"));
    QVERIFY(cPaths.indexOf("/global/last") < cPaths.indexOf("/frame/local/round"));
    // While the core runs, only globals (lifetime class 3) are listed.
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Running);
    // A frame's variables have no meaning while the core runs, so they are left out. Their records
    // stay in the table.
    QVERIFY(m_pManager->variablePaths("cpu0", true, cPaths));
    QVERIFY(cPaths.contains("/global/rounds") && !cPaths.contains("/frame/local/round"));
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Paused);
    cPaths.clear();
    // A core without records is no error: the answer is true and the list is empty.
    QVERIFY(m_pManager->variablePaths("cpu1", false, cPaths));
    QVERIFY(cPaths.isEmpty());
}

namespace {

// The same texts in storage of their own, so that no comparison can take the shared-data shortcut.
VariableKey unsharedKey(const QString& in_cCore, const QString& in_cPath)
{
    // Building a QString from characters and a length copies them, so the key shares nothing with
    // the table.
    return VariableKey(QString(in_cCore.constData(), in_cCore.size()), QString(in_cPath.constData(), in_cPath.size()));
}

} // namespace

// Looks each record up by a key with storage of its own and expects to arrive at that very record.
// An index left pointing to a removed or moved entry shows up here.
void TestVariableManager::checkIndex()
{
    const auto& cTable = m_pManager->m_cVariables;
    for (auto it = cTable.constBegin(); it != cTable.constEnd(); ++it) {
        const VariableKey cKey = unsharedKey(it.key().coreName, it.key().path);
        QVERIFY2(cTable.constFind(cKey) == it, qPrintable(it.key().path));
        // A near miss: the same text with one more character must not be found, so a match on a
        // part of the path would fail.
        QVERIFY2(!cTable.contains(VariableKey(cKey.coreName, cKey.path + '/')), qPrintable(it.key().path));
    }
}

// The table against a plain ordered map under the same random edits: the same entries in the same order,
// and the same answer to each look-up, of keys known, erased and never added, in one core or several.
void TestVariableManager::tableAgainstPlainMap_data()
{
    QTest::addColumn<uint>("seed");
    // How many different paths the keys are drawn from. A small number makes the edits hit the
    // same keys again and again, a large one lets the table grow.
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("cores");

    QTest::newRow("few paths, one core") << 1u << 8 << 1;
    QTest::newRow("many paths, one core") << 2u << 300 << 1;
    QTest::newRow("same paths in three cores") << 3u << 40 << 3;
    QTest::newRow("many paths, two cores") << 4u << 300 << 2;
}

void TestVariableManager::tableAgainstPlainMap()
{
    QFETCH(uint, seed);
    QFETCH(int, paths);
    QFETCH(int, cores);
    // The seed is fixed for each row, so a failure comes back with the same sequence of edits.
    QRandomGenerator cRandom(seed);
    const auto randomKey = [&] {
        const int nPath = int(cRandom.bounded(paths));
        // Paths that share prefixes, sort between each other and differ in their last character only.
        const QString cPath = QStringLiteral("/frame/local/v%1/m%2").arg(nPath / 3).arg(nPath % 3);
        const QString cCore = QStringLiteral("cpu%1").arg(cRandom.bounded(cores));
        // Each fourth path is cut back to its parent, so the table holds both parents and members.
        // Number 4, for instance, is v1/m1 and becomes v1. The depths are then 3 and 4 slashes.
        return unsharedKey(cCore, nPath % 4 == 0 ? cPath.left(cPath.lastIndexOf('/')) : cPath);
    };
    Morvanth::Debugger::VariableTable cTable;
    QMap<VariableKey, VariableRecord> cPlain;
    // The number of steps grows with the number of paths, so each of them has a good chance of
    // being added, changed and removed several times.
    for (int nStep = 0; nStep < 20 * paths; ++nStep) {
        const VariableKey cKey = randomKey();
        VariableRecord cRecord;
        // The step's number serves as a mark by which the comparison sees whether both tables hold
        // the same version of a record.
        cRecord.order = nStep;
        // Seven outcomes for five kinds of edit: inserting counts double, so that the table fills
        // up, and one outcome changes nothing and leaves just the look-ups.
        switch (cRandom.bounded(7)) {
        case 0:
        case 1:
            cTable.insert(cKey, cRecord);
            cPlain.insert(cKey, cRecord);
            break;
        case 2:
            // operator[] adds the record if it is missing. Both tables have to do so in the same
            // cases.
            cTable[cKey].format = nStep;
            cPlain[cKey].format = nStep;
            break;
        case 3:
            // Compares the results too: how many entries went, 0 for a key that was not there.
            QCOMPARE(cTable.remove(cKey), cPlain.remove(cKey));
            break;
        case 4: {
            // Finds the first entry not before the key, which may itself be unknown, and removes
            // it by its position. This tries the order and the removal through an iterator at
            // once.
            const auto itTable = cTable.lowerBound(cKey);
            const auto itPlain = cPlain.lowerBound(cKey);
            QCOMPARE(itTable == cTable.end(), itPlain == cPlain.end());
            if (itPlain != cPlain.end()) {
                QCOMPARE(itTable.key(), itPlain.key());
                cTable.erase(itTable);
                cPlain.erase(itPlain);
            }
            break;
        }
        case 5:
            // Rare on purpose: cleared at each such step, the table would hardly ever hold more
            // than a few entries.
            if (cRandom.bounded(paths) == 0) {
                cTable.clear();
                cPlain.clear();
            }
            break;
        default:
            break;
        }
        // Stays at -1 for an empty table, so no depth at all is expected then.
        int nDeepest = -1;
        for (auto it = cPlain.constBegin(); it != cPlain.constEnd(); ++it)
            nDeepest = std::max(nDeepest, int(it.key().path.count('/')));
        // hasDepth(n) is to be true if some path has at least n slashes. The paths made here have
        // 3 or 4, so 5 has to be false throughout.
        for (int nSlashes = 3; nSlashes <= 5; ++nSlashes)
            QCOMPARE(cTable.hasDepth(nSlashes), nSlashes <= nDeepest);
        const auto itFound = cTable.constFind(cKey);
        // Goes through the const form, so the look-up cannot make the map detach a copy of its
        // data.
        const auto itPlain = qAsConst(cPlain).find(cKey);
        QCOMPARE(itFound == cTable.constEnd(), itPlain == cPlain.constEnd());
        if (itPlain != cPlain.constEnd()) {
            QCOMPARE(itFound.key(), itPlain.key());
            QCOMPARE(itFound.value().order, itPlain.value().order);
            QCOMPARE(itFound.value().format, itPlain.value().format);
        }
    }
    // At the end the order of all keys is compared as well, and the loop below reads each entry
    // through a key of its own storage.
    QCOMPARE(cTable.keys(), cPlain.keys());
    QCOMPARE(cTable.size(), cPlain.size());
    for (auto it = cPlain.constBegin(); it != cPlain.constEnd(); ++it)
        QCOMPARE(cTable.value(unsharedKey(it.key().coreName, it.key().path)).order, it.value().order);
}

// The records' index after what adds and takes records: resolution, expansion, a rebuild in the same function
// and after leaving it, a reset, a dropped core, a load and the paths' clean-up of stale records.
void TestVariableManager::indexFollowsTheRecords_data()
{
    // Each word names an action in the loop of the test, and the index is checked after each of
    // them. A new row can combine them freely, as long as a record an action relies on was made
    // before.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("globals and members") << QStringList{"globals", "expand"};
    QTest::newRow("rebuilt in the same function") << QStringList{"frame", "expand", "rebuild", "rebuild"};
    QTest::newRow("function left") << QStringList{"frame", "leave"};
    QTest::newRow("records removed by a reset") << QStringList{"frame", "reset", "frame"};
    QTest::newRow("core dropped") << QStringList{"frame", "foreign", "drop", "frame"};
    QTest::newRow("loaded settings") << QStringList{"globals", "load", "globals"};
    QTest::newRow("stale records left out of the paths") << QStringList{"frame", "foreign", "paths"};
}

void TestVariableManager::indexFollowsTheRecords()
{
    QFETCH(QStringList, steps);
    QVERIFY(attach(m_cDemo));
    // Read for all rows, since those with a frame need it and the others are not disturbed by it.
    m_pServices->unwindCallStack("cpu0", 8);
    VariableList cScratch;
    for (const QString& cStep : steps) {
        if (cStep == "globals") {
            resolveGlobals();
        } else if (cStep == "expand") {
            QVERIFY(m_pManager->expandVariable(global("shape/origin"), cScratch));
        } else if (cStep == "frame") {
            QVERIFY(m_pManager->rebuildLists("cpu0", true));
        } else if (cStep == "rebuild") {
            QVERIFY(m_pManager->rebuildLists("cpu0", false));
        } else if (cStep == "leave") {
            moveTo("inner", 8);
            QVERIFY(m_pManager->rebuildLists("cpu0", false));
            QVERIFY(!known(VariableId("cpu0", "/frame/local/round")));
        } else if (cStep == "reset") {
            m_pManager->reset(false, false);
            // Shows that the reset really emptied the table, so that the check of the index is
            // about what follows.
            QVERIFY(!known(global("rounds")));
        } else if (cStep == "foreign") {
            m_pManager->m_cVariables.insert(VariableId("cpu1", "/global/x"), VariableRecord());
            // operator[] adds an entry below the first, so removal by core has a parent and a
            // member to take.
            m_pManager->m_cVariables[VariableId("cpu1", "/global/x/y")];
        } else if (cStep == "drop") {
            // The other core goes first and cpu0 second; afterwards the table is empty, which the
            // size on the next line confirms.
            m_pManager->dropCore("cpu1");
            m_pManager->dropCore("cpu0");
            QCOMPARE(m_pManager->m_cVariables.size(), 0);
        } else if (cStep == "load") {
            // These settings were never opened, so nothing is found in them. What counts is that
            // loading drops the records.
            UserSettings cSettings;
            m_pManager->load(cSettings);
            QVERIFY(m_pManager->m_cVariables.isEmpty());
        } else if (cStep == "paths") {
            VariableRecord cStale;
            // An order number but no handles: such a record stands for a variable that is no
            // longer resolved, and the grouped list has to drop it from the table.
            cStale.order = 424242;
            m_pManager->m_cVariables.insert(global("stale"), cStale);
            QStringList cPaths;
            QVERIFY(m_pManager->variablePaths("cpu0", true, cPaths));
            QVERIFY(!known(global("stale")));
        }
        checkIndex();
        // A failed QVERIFY in checkIndex leaves only checkIndex. The loop ends here, so that the
        // first step that broke the index is the last one in the log.
        if (QTest::currentTestFailed())
            return;
    }
}

// The entries more than one level below a path lose their handles, and no other: paths that begin with the
// same text and a character before or after '/', those of another core and the entry itself keep theirs.
// A subtree collected for removal holds the entry and every entry below it, known or not.
void TestVariableManager::grandchildrenUnresolved_data()
{
    QTest::addColumn<QString>("entry");

    QTest::newRow("with neighbours on both sides") << "/global/a";
    QTest::newRow("member") << "/global/a/b";
    QTest::newRow("first in the order") << "/global/z";
    // The characters ! and . sort before the slash and 0 sorts after it. Entries such as a! and
    // a.b therefore stand between a and its members, where a plain run from the entry to its last
    // descendant would catch them.
    QTest::newRow("a character before '/' after it") << "/global/a!";
    QTest::newRow("nothing below") << "/global/a/b/c/d";
}

void TestVariableManager::grandchildrenUnresolved()
{
    QFETCH(QString, entry);
    // A small tree with neighbours on each side. Only paths that go on with a slash belong below
    // the entry, however much of the text the others share with it.
    const QStringList cPaths{"/global/a",       "/global/a!",      "/global/a!/b/c",  "/global/a/b",
                             "/global/a/b/c",   "/global/a/b/c/d", "/global/a/<x>/y", "/global/a.b/c/d",
                             "/global/a0/b/c",  "/global/ab/c/d",  "/global/z",       "/global/z/y/x"};
    VariableRecord cRecord;
    // Any pointer that is not null makes the record count as resolved. It is never given to the
    // library.
    cRecord.variableHandle = &cRecord;
    cRecord.childrenResolved = false;
    // The two other core names sort right beside cpu0, one shorter and one longer, and hold the
    // same paths.
    for (const char* pCore : {"cpu0", "cpu00", "cpu"}) {
        for (const QString& cPath : cPaths)
            m_pManager->m_cVariables.insert(VariableKey(pCore, cPath), cRecord);
    }
    VariableManager::RemovedSet cRemoved;
    // Collected before the handles are taken away, though the set depends on the paths alone.
    m_pManager->collectSubtree(VariableKey("cpu0", entry), cRemoved);
    VariableManager::RemovedSet cUnknown;
    // For most rows this path is not in the table. The set has to hold it nevertheless, along with
    // whatever is known below it.
    m_pManager->collectSubtree(VariableKey("cpu0", entry + "/b"), cUnknown);
    m_pManager->unresolveGrandchildren(m_pManager->m_cVariables.find(VariableKey("cpu0", entry)));
    for (const auto& cSet : {std::make_pair(cRemoved, entry), std::make_pair(cUnknown, entry + "/b")}) {
        // The expected set is made by looking at each key in turn, without using the order of the
        // table.
        VariableManager::RemovedSet cExpected{{VariableKey("cpu0", cSet.second), true}};
        for (auto it = m_pManager->m_cVariables.constBegin(); it != m_pManager->m_cVariables.constEnd(); ++it) {
            if (it.key().coreName == "cpu0" && it.key().path.startsWith(cSet.second + '/'))
                cExpected[it.key()] = true;
        }
        QVERIFY2(cSet.first == cExpected, qPrintable(cSet.second));
    }
    for (auto it = m_pManager->m_cVariables.constBegin(); it != m_pManager->m_cVariables.constEnd(); ++it) {
        const QString& cPath = it.key().path;
        // An entry counts if a second slash follows behind the entry's own. Below /global/a the
        // path /global/a/b keeps its handle, while /global/a/b/c loses it. The search starts one
        // character after the slash that joins them.
        const bool bBelow = it.key().coreName == "cpu0" && cPath.startsWith(entry + '/') &&
                            cPath.indexOf('/', entry.size() + 1) >= 0;
        QVERIFY2(it.value().isUnresolved() == bBelow, qPrintable(it.key().coreName + cPath));
    }
    // The made-up handles have to be gone before cleanup lets the manager work with its records.
    m_pManager->m_cVariables.clear();
}

// Asks the library itself about the type of each record, in the way the loaded library allows, and
// compares the answer with what the manager stored. It expects shape/flags to be expanded, as both
// bit-fields it counts are there.
void TestVariableManager::checkBitfieldWidths()
{
    auto* pApi = m_pServices->table("cpu0");
    int nFields = 0;
    for (auto it = m_pManager->m_cVariables.constBegin(); it != m_pManager->m_cVariables.constEnd(); ++it) {
        const quint64 nType = it.value().typeHandle;
        // Records without a type cannot be checked. Nameless fields and raw entries carry no width
        // of their own, whatever the library says of their type.
        if (!nType || it.key().path.contains("<nameless") || it.key().path.endsWith("/<raw>"))
            continue;
        bool bBitfield = false;
        // Anything but 0 means not a bit-field. The value stays 1 if the question is not asked at
        // all.
        int nTest = 1;
        if (pApi->cd_is_member_bitfield_ex)
            nTest = pApi->cd_is_member_bitfield_ex(nType, &bBitfield);
        else if (m_pManager->getTypeInfo(pApi, nType).kind == 'm')
            nTest = pApi->cd_is_member_bitfield(nType, &bBitfield);
        // Both values start at 0, which is the width expected for all that is no bit-field.
        Morvanth::Device::BitfieldProperties cProperties{0, 0};
        if (nTest == 0 && bBitfield)
            QCOMPARE(pApi->cd_get_type_bitfield_properties_ex ? pApi->cd_get_type_bitfield_properties_ex(nType, &cProperties)
                                                              : pApi->cd_get_type_bitfield_properties(nType, &cProperties),
                     0);
        QCOMPARE(it.value().bitfieldWidth, int(cProperties.width));
        QCOMPARE(bool(it.value().isBitfield), cProperties.width != 0);
        nFields += cProperties.width != 0;
    }
    // The two are ready and mode. Without this count the check would also pass on a table with no
    // bit-fields in it.
    QCOMPARE(nFields, 2);
}

// Bit-field widths kept per type against the library's answers: after a rebuild, with a query that failed once
// (kept by no one: the next resolution asks again), after the type descriptions were released and after the
// symbols changed; with and without the optional queries.
void TestVariableManager::bitfieldWidthsAgainstLibrary_data()
{
    // Chooses the library without the optional queries, in which case the failing one has to be
    // named in its member form.
    QTest::addColumn<bool>("minimal");
    QTest::addColumn<QString>("failing");

    QTest::newRow("all queries") << false << QString();
    QTest::newRow("member test failed once") << false << "cd_is_member_bitfield_ex";
    QTest::newRow("width failed once") << false << "cd_get_type_bitfield_properties_ex";
    QTest::newRow("member forms") << true << QString();
    QTest::newRow("member form failed once") << true << "cd_is_member_bitfield";
    QTest::newRow("member form width failed once") << true << "cd_get_type_bitfield_properties";
}

void TestVariableManager::bitfieldWidthsAgainstLibrary()
{
    QFETCH(bool, minimal);
    QFETCH(QString, failing);
    QString cKit = m_cKit;
    if (minimal) {
        // One more copy of the kit, made by the first row that needs it and used by the two rows
        // after it.
        cKit = m_cDir.path() + "/minimal-widths";
        if (!QFile::exists(cKit)) {
            QVERIFY(Morvanth::Common::File::copyDirectory(m_cKit.toStdString(), cKit.toStdString(), true, {}, nullptr,
                                                          nullptr) > 0);
            QFile::remove(cKit + "/lib/libsimcd.so");
            QVERIFY(QFile::copy(SIM_CD_MIN_LIBRARY, cKit + "/lib/libsimcd.so"));
        }
    }
    QVERIFY(attach(cKit + "/demo/demo.elf", cKit));
    m_pServices->unwindCallStack("cpu0", 8);
    // The query by which the loaded library is asked whether a type is a bit-field; counting it
    // shows whether the manager asked at all.
    const char* pTest = minimal ? "cd_is_member_bitfield" : "cd_is_member_bitfield_ex";
    // The controls of the library the core loaded.
    const auto calls = [&](const char* in_pFunction) {
        // Has to look into the kit in use, as the class's own calls() would count in the shared
        // copy's library.
        return TestSupport::loadedFunction<long (*)(const char*)>(cKit + "/lib/libsimcd.so", "sim_call_count")(in_pFunction);
    };
    const auto expandFlags = [&] {
        VariableList cScratch;
        QVERIFY(m_pManager->expandVariable(global("shape/flags"), cScratch));
    };
    // A forced rebuild and the expansion of shape/flags make up one full resolution of both
    // bit-fields; the test repeats the pair after each change.
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    expandFlags();
    checkBitfieldWidths();

    // Known types are not asked again.
    const long nTests = calls(pTest);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    expandFlags();
    // The width is kept for each type, so resolving the same records once more costs no question.
    QCOMPARE(calls(pTest), nTests);
    checkBitfieldWidths();

    if (!failing.isEmpty()) {
        // Without this the answers would come from what is kept, and the injected fault would
        // never be met.
        m_pManager->releaseTypeInfo("cpu0", m_pServices->table("cpu0"));
        TestSupport::loadedFunction<int (*)(const char*, int, int)>(cKit + "/lib/libsimcd.so", "sim_inject")(
            qPrintable(failing), 44, 1);
        const long nFailing = calls(qPrintable(failing));
        expandFlags();
        // Shows that the failing query was really reached. Both fields together have 1 + 3 = 4
        // bits; the sum of 3 checked next means that ready, asked first, went without its width
        // and mode did not.
        QVERIFY(calls(qPrintable(failing)) > nFailing);
        // The failed query gave one of the two fields no width, as the library answered then.
        QCOMPARE(record(global("shape/flags/ready")).bitfieldWidth + record(global("shape/flags/mode")).bitfieldWidth, 3);
        // Expanding again is enough: the failure was not kept, so the library is asked once more
        // and both widths are right.
        expandFlags();
        checkBitfieldWidths();
    }

    // Two ways in which what is kept about a type becomes outdated: its description is released,
    // or the symbols change.
    for (const char* pDrop : {"release", "symbols"}) {
        const long nBefore = calls(pTest);
        if (QByteArray(pDrop) == "release")
            m_pManager->releaseTypeInfo("cpu0", m_pServices->table("cpu0"));
        else
            m_pManager->onSymbolsChange("cpu0", true);
        QVERIFY(m_pManager->rebuildLists("cpu0", true));
        expandFlags();
        // The count has to go up, or the widths compared below would still be the old ones.
        QVERIFY2(calls(pTest) > nBefore, pDrop);
        checkBitfieldWidths();
    }
}

// The engine's form of the core name follows the name asked for, whichever was asked before.
void TestVariableManager::engineCoreName()
{
    // The name repeats, changes, turns empty and returns to an earlier one. A form kept from the
    // last call may be used only while the name asked for is the same.
    for (const char* pName : {"cpu0", "cpu0", "", "device://sim/solo/cpu1", "cpu0", ""})
        QCOMPARE(m_pManager->engineCoreName(QString::fromLatin1(pName)), std::string(pName));
}

// Makes a main() with an application object, whose event loop the timer of the delayed update
// needs. The .moc file is included below because the class with Q_OBJECT is declared in this
// source and not in a header.
QTEST_MAIN(TestVariableManager)
#include "tst_variablemanager.moc"
