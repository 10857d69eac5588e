// The variable manager on a simulated core running the demo program, through the tests' CoreServices and
// the symbol manager: type descriptions, resolution of globals, members, arrays and frame lists, the
// handle lists it keeps and gives back, look-ups, watches and loading the persisted state.

#include "debugger/engine/VariableManager.h"

#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "common/UserSettings.h"
#include "debugger/engine/SymbolManager.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Common::File::UserSettings;
using Morvanth::Debugger::EnumeratorEntry;
using Morvanth::Debugger::SymbolManager;
using Morvanth::Debugger::TypeInfo;
using Morvanth::Debugger::VariableId;
using Morvanth::Debugger::VariableList;
using Morvanth::Debugger::VariableManager;
using Morvanth::Debugger::VariableRecord;
using TestSupport::TestCoreServices;

namespace {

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

VariableId global(const QString& in_cPath)
{
    return VariableId("cpu0", "/global/" + in_cPath);
}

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

Q_DECLARE_METATYPE(TypeInfo)

class TestVariableManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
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
    void lookupVariable();
    void completeName_data();
    void completeName();
    void descendantPaths();
    void watches();
    void load();
    void updates();
    void leavingAFunction();
    void minimalLibrary();

private:
    bool attach(const QString& in_cElf, const QString& in_cKit = QString());
    QString assemble(const QString& in_cName, const QStringList& in_cOptions, const QString& in_cExtra = QString());
    template <typename Function>
    Function control(const char* in_pName) const;
    long outstanding(const char* in_pKind) const;
    long calls(const char* in_pFunction) const;
    VariableRecord record(const VariableId& in_cId) const;
    bool known(const VariableId& in_cId) const;
    // Resolves the globals and expands what the tests look into below them.
    void resolveGlobals();

    QTemporaryDir m_cDir;
    QString m_cKit;
    QString m_cDemo;
    std::unique_ptr<TestCoreServices> m_pServices;
    std::unique_ptr<SymbolManager> m_pSymbols;
    std::unique_ptr<VariableManager> m_pManager;
};

void TestVariableManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    m_cKit = m_cDir.path() + "/kit";
    QVERIFY(Morvanth::Common::File::copyDirectory(DEMO_KIT, m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    m_cDemo = m_cKit + "/demo/demo.elf";
}

void TestVariableManager::init()
{
    m_pServices.reset(new TestCoreServices);
    m_pSymbols.reset(new SymbolManager(m_pServices.get()));
    m_pServices->setSymbolManager(m_pSymbols.get());
    m_pManager.reset(new VariableManager(m_pServices.get()));
}

void TestVariableManager::cleanup()
{
    QVERIFY(m_pServices->unexpected.empty());
    m_pManager->reset(true, false);
    m_pManager.reset();
    m_pSymbols.reset();
    m_pServices.reset();
}

// Deploys the symbol file's image onto the solo board, attaches its core and loads the file.
bool TestVariableManager::attach(const QString& in_cElf, const QString& in_cKit)
{
    const QString cKit = in_cKit.isEmpty() ? m_cKit : in_cKit;
    return TestSupport::runTool(TestSupport::tool("simdeploy"),
                                {"--boards", cKit + "/boards", in_cElf, "device://sim/solo"}) == 0 &&
           m_pServices->openKit(cKit) && m_pServices->attach("cpu0", s_pCore) &&
           m_pSymbols->addSymbolFile("cpu0", in_cElf.toStdString());
}

// The demo's sources (and an extra one) assembled with the options into the demo folder.
QString TestVariableManager::assemble(const QString& in_cName, const QStringList& in_cOptions, const QString& in_cExtra)
{
    QStringList cSources;
    for (const char* pSource : {"main.s", "levels.s", "variables.s"})
        cSources << m_cKit + "/demo/" + pSource;
    if (!in_cExtra.isEmpty()) {
        cSources << m_cDir.filePath(in_cName + ".s");
        TestSupport::writeBytes(cSources.last(), in_cExtra.toUtf8());
    }
    const QString cElf = m_cKit + "/demo/" + in_cName + ".elf";
    QString cErrors;
    if (TestSupport::runTool(TestSupport::tool("simasm"), in_cOptions + QStringList{"-o", cElf} + cSources, nullptr,
                             &cErrors) != 0) {
        qWarning() << cErrors;
        return QString();
    }
    return cElf;
}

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

bool TestVariableManager::known(const VariableId& in_cId) const
{
    return m_pManager->m_cVariables.contains(in_cId);
}

void TestVariableManager::resolveGlobals()
{
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    VariableList cScratch;
    for (const char* pPath : {"shape/flags", "head/next", "cursor/*"})
        QVERIFY(m_pManager->expandVariable(global(pPath), cScratch));
}

void TestVariableManager::typeGlyph_data()
{
    QTest::addColumn<TypeInfo>("type");
    QTest::addColumn<int>("lifetimeClass");
    QTest::addColumn<QString>("glyph");
    QTest::newRow("const int") << typeOf('b', "int", 4, 1) << 0 << QString::fromUtf8("k:±32");
    QTest::newRow("unsigned char") << typeOf('b', "unsigned char", 1) << 3 << "+8";
    QTest::newRow("static pointer") << typeOf('p', "int*", 4) << 2 << "s:*";
    QTest::newRow("function static") << typeOf('b', "short", 2) << 1 << QString::fromUtf8("s:±16");
    QTest::newRow("array of 10") << typeOf('a', "int[10]", 40, 0, 10) << 0 << "[10]";
    QTest::newRow("array of 1") << typeOf('a', "int[1]", 4, 0, 1) << 0 << "[ ]";
    QTest::newRow("volatile double") << typeOf('b', "double", 8, 2) << 0 << QString::fromUtf8("v:±0.0");
    QTest::newRow("const volatile") << typeOf('b', "unsigned int", 4, 3) << 0 << "vk:+32";
    QTest::newRow("unsigned int") << typeOf('b', "unsigned int", 4) << 3 << "+32";
    QTest::newRow("float") << typeOf('b', "float", 4) << 0 << QString::fromUtf8("±0.0");
    QTest::newRow("void") << typeOf('b', "void", 0) << 0 << "void";
    QTest::newRow("Void is not void") << typeOf('b', "Void", 0) << 0 << QString::fromUtf8("±0");
    QTest::newRow("enum") << typeOf('e', "enum color", 4) << 0 << "E";
    QTest::newRow("function") << typeOf('f', "function", 0) << 0 << QString::fromUtf8("ｆ");
    QTest::newRow("struct") << typeOf('s', "struct point", 8) << 0 << "S";
    QTest::newRow("typedef") << typeOf('t', "counter_t", 4) << 0 << "T";
    QTest::newRow("union") << typeOf('u', "union word", 4) << 0 << QString::fromUtf8("∪");
    QTest::newRow("member") << typeOf('m', "member", 4, 1) << 0 << "k:";
}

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
    QVERIFY(m_pServices->openKit(m_cKit) && m_pServices->attach("cpu0", s_pCore));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    Morvanth::Device::VariableHandleList cList{0, nullptr};
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 31);
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    QVERIFY(m_pSymbols->addSymbolFile("cpu0", m_cDemo.toStdString()));
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 0);
    QCOMPARE(cList.count, 19u);
    uint64_t nType = 0;
    QCOMPARE(pApi->cd_get_type_of_variable(cList.handles[0], &nType), 0);
    const char* pName = nullptr;
    QCOMPARE(pApi->cd_get_type_name(nType, &pName), 0);
    QCOMPARE(QByteArray(pName), QByteArray("int"));
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    QVERIFY(m_pSymbols->removeSymbolFile("cpu0", m_cDemo.toStdString()));
    QCOMPARE(pApi->cd_get_type_name(nType, &pName), 44);
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 31);
    QCOMPARE(pApi->cd_free_variables(pHandle, &cList), 0);

    // Without a globals table the library says so, and the manager collects the globals of every unit.
    const QString cWithout = assemble("noglobals", {"--no-globals-table"});
    QVERIFY(m_pSymbols->addSymbolFile("cpu0", cWithout.toStdString()));
    QCOMPARE(pApi->cd_get_globals(pHandle, &cList), 144);
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(known(global("rounds")) && known(global("letter")) && known(global("samples/[4]")));
    QCOMPARE(record(global("rounds")).order, 1);
    for (const std::string& cLine : m_pServices->systemInfo)
        QVERIFY(cLine.find("updateGlobalList") == std::string::npos);
}

// Every type handle is described once: a structure that points to itself ends the walk through its child
// types; a failed kind query leaves a basic type without a child query.
void TestVariableManager::typeCache()
{
    QVERIFY(attach(m_cDemo));
    auto* pApi = m_pServices->table("cpu0");
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    const quint64 nNode = record(global("head")).typeHandle;
    const quint64 nColor = record(global("palette")).typeHandle;
    const quint64 nSamples = record(global("samples")).typeHandle;
    std::vector<EnumeratorEntry> cEntries{{"untouched", 1}};
    m_pManager->releaseTypeInfo("cpu0", pApi);
    QVERIFY(m_pManager->lookupEnumerators(nColor, true, cEntries));
    QCOMPARE(cEntries.size(), size_t(1));
    QCOMPARE(cEntries[0].name, QString("untouched"));

    const long nKinds = calls("cd_get_kind_of_type");
    const long nNames = calls("cd_get_type_name");
    const TypeInfo& cNode = m_pManager->getTypeInfo(pApi, nNode);
    // struct node, its members value and next, int, struct node*
    QCOMPARE(calls("cd_get_kind_of_type") - nKinds, 5L);
    QCOMPARE(calls("cd_get_type_name") - nNames, 5L);
    QCOMPARE(m_pManager->m_cTypeCache.size(), 5);
    QCOMPARE(cNode.kind, int('s'));
    QCOMPARE(cNode.name, QString("struct node"));
    QCOMPARE(cNode.size, 8u);
    QCOMPARE(int(cNode.childTypes.size()), 2);
    QCOMPARE(m_pManager->getTypeInfo(pApi, cNode.childTypes[0]).name, QString("int")); // a member is named by its type
    m_pManager->getTypeInfo(pApi, nNode);
    QCOMPARE(calls("cd_get_kind_of_type") - nKinds, 5L);

    const TypeInfo& cColor = m_pManager->getTypeInfo(pApi, nColor);
    QCOMPARE(int(cColor.enumerators.size()), 3);
    QVERIFY(m_pManager->lookupEnumerators(nColor, true, cEntries));
    QCOMPARE(cEntries[0].name, QString("RED (2)"));
    QCOMPARE(cEntries[2].name, QString("BLUE (-1)"));
    QVERIFY(m_pManager->lookupEnumerators(nColor, false, cEntries));
    QCOMPARE(cEntries[1].name, QString("GREEN"));
    QVERIFY(m_pManager->isArray(global("samples")));
    QCOMPARE(m_pManager->arraySize(global("samples")), 100u);
    QVERIFY(!m_pManager->isArray(global("head")));
    QCOMPARE(m_pManager->getTypeInfo(pApi, nSamples).elementCount, 100u);

    m_pManager->releaseTypeInfo("cpu0", pApi);
    auto inject = control<int (*)(const char*, int, int)>("sim_inject");
    inject("cd_get_kind_of_type", 44, 1);
    const long nChildQueries = calls("cd_get_child_types");
    const size_t nReports = m_pServices->errorTexts.size();
    const TypeInfo& cFailed = m_pManager->getTypeInfo(pApi, nNode);
    QCOMPARE(cFailed.kind, int('b'));
    QCOMPARE(cFailed.name, QString("struct node"));
    QVERIFY(cFailed.childTypes.empty());
    QCOMPARE(calls("cd_get_child_types"), nChildQueries);
    QCOMPARE(m_pServices->errorTexts.size(), nReports + 1);
    QVERIFY(m_pServices->systemInfo.back().find("VariableManager::getTypeInfo() - cd_get_kind_of_type()") !=
            std::string::npos);
}

void TestVariableManager::resolution_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("defaultFormat");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("lifetimeClass");
    QTest::addColumn<int>("bitfieldWidth");
    QTest::addColumn<bool>("childrenResolved");
    // A preferred format is applied while the default format stays the type's.
    QTest::newRow("int, preferred binary") << "rounds" << 4 << 1 << 3 << 0 << true;
    QTest::newRow("empty name") << "<unassigned>" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("enum") << "palette" << 13 << 13 << 3 << 0 << true;
    QTest::newRow("typedef") << "ticks" << 5 << 5 << 3 << 0 << true;
    QTest::newRow("volatile unsigned char") << "status" << 3 << 3 << 3 << 0 << true;
    QTest::newRow("float") << "scale" << 5 << 5 << 3 << 0 << true;
    QTest::newRow("long long") << "big" << 4 << 4 << 3 << 0 << true;
    QTest::newRow("unsigned short") << "wide" << 3 << 3 << 3 << 0 << true;
    QTest::newRow("member") << "origin/x" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("anonymous structure") << "shape/<struct inner>" << 5 << 5 << 3 << 0 << false;
    QTest::newRow("1-bit field") << "shape/flags/ready" << 5 << 5 << 3 << 1 << false;
    QTest::newRow("3-bit field") << "shape/flags/mode" << 5 << 5 << 3 << 3 << false;
    QTest::newRow("nameless bit-field 1") << "shape/flags/<nameless(1)>" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("nameless bit-field 2") << "shape/flags/<nameless(2)>" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("pointer to a structure") << "head/next" << 5 << 5 << 3 << 0 << true;
    QTest::newRow("its target") << "head/next/*" << 3 << 3 << 3 << 0 << false;
    QTest::newRow("array raw") << "samples/<raw>" << 14 << 14 << 3 << 0 << true;
    QTest::newRow("element 0") << "samples/[0]" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("element 4") << "samples/[4]" << 4 << 4 << 3 << 0 << false;
    QTest::newRow("pointer to int raw") << "cursor/<raw>" << 14 << 14 << 3 << 0 << true;
    QTest::newRow("pointer to int target") << "cursor/*" << 3 << 3 << 3 << 0 << true;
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
    QVERIFY(cRecord.variableHandle && cRecord.typeHandle);
    QCOMPARE(cRecord.valueText, QString("..."));
    // Reported: the three unnamed targets and the two nameless bit-fields, by the type query.
    QCOMPARE(m_pServices->errorTexts.size(), size_t(5));
    for (const std::string& cLine : m_pServices->systemInfo)
        QVERIFY(cLine.find("VariableManager::resolveVariable() - cd_get_type_of_variable()") != std::string::npos);
}

// Elements sort after their array; a pointer to a structure gets no raw entry; an array of 100 shows five
// elements; the nameless counter starts again for every list; a failed member is never expanded.
void TestVariableManager::orderNumbers()
{
    QVERIFY(attach(m_cDemo));
    resolveGlobals();
    const qint64 nSamples = record(global("samples")).order;
    QCOMPARE(record(global("samples/<raw>")).order, nSamples + 1);
    QCOMPARE(record(global("samples/[0]")).order, nSamples + 2);
    QCOMPARE(record(global("samples/[4]")).order, nSamples + 6);
    QVERIFY(record(global("head")).order > nSamples + 100);
    QVERIFY(!known(global("samples/[5]")));
    QVERIFY(!known(global("head/next/<raw>")));
    QVERIFY(!known(global("shape/flags/<nameless(3)>")));

    VariableList cChildren;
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
    QTest::newRow("inside") << 5u << 5u << true << QStringList{"[5]", "[9]"};
    QTest::newRow("beyond the end") << 98u << 5u << true << QStringList{"[98]", "[99]"};
    QTest::newRow("at the size") << 100u << 3u << true << QStringList();
    QTest::newRow("after the size") << 101u << 1u << false << QStringList();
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
    QSignalSpy cReload(m_pManager.get(), &VariableManager::variableReload);
    QCOMPARE(m_pManager->resolveArrayRange(global("samples"), first, count), result);
    QCOMPARE(cReload.count(), result ? 1 : 0);
    for (const QString& cElement : added)
        QVERIFY2(known(global("samples/" + cElement)), qPrintable(cElement));
    const int nAdded = count && result ? int(std::min(count, 100 - first)) : 0;
    QCOMPARE(m_pManager->m_cVariables.size(), nBefore + nAdded);
    if (nAdded)
        QCOMPARE(record(global("samples/" + added.first())).order, record(global("samples")).order + first + 2);
    QCOMPARE(m_pServices->errorTexts.size(), nReports);

    // A re-expansion asks for as many elements as are known below the array, at least five.
    VariableList cChildren;
    QVERIFY(m_pManager->expandVariable(global("samples"), cChildren));
    QCOMPARE(cChildren.first(), global("samples/<raw>"));
    QCOMPARE(cChildren.size() - 1, 5 + nAdded);
    QCOMPARE(cChildren.last(), global(QString("samples/[%1]").arg(4 + nAdded)));
}

// The lists of a frame: an answer of 47 (out of scope) is resolved, another code is reported and refused.
void TestVariableManager::frameLists()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    void* pFrame = m_pServices->callStack("cpu0")->frames[0];
    // At main's start its local result has no place yet.
    Morvanth::Device::VariableHandleList cList{0, nullptr};
    QCOMPARE(pApi->cd_get_locals(pHandle, pFrame, &cList), 47);
    QVERIFY(m_pManager->resolveFrameVariables("cpu0", pFrame, 47, 2, cList));
    QVERIFY(known(VariableId("cpu0", "/frame/local/round")));
    QCOMPARE(record(VariableId("cpu0", "/frame/local/round")).lifetimeClass, 0);
    QCOMPARE(record(VariableId("cpu0", "/frame/local/round")).frameHandle, pFrame);
    QVERIFY(!known(VariableId("cpu0", "/frame/local/result")));
    QVERIFY(m_pServices->errorTexts.empty());

    QCOMPARE(pApi->cd_get_locals(pHandle, pFrame, &cList), 47);
    QVERIFY(!m_pManager->resolveFrameVariables("cpu0", pFrame, 12, 3, cList));
    QVERIFY(!known(VariableId("cpu0", "/frame/formal/round")));
    QCOMPARE(m_pServices->errorTexts.size(), size_t(1));
    QVERIFY(m_pServices->systemInfo.back().find("VariableManager::resolveFrameVariables() - variable list error") !=
            std::string::npos);

    // The whole frame update: frame variables count from 65536.
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    QVERIFY(known(VariableId("cpu0", "/frame/active/round")));
    QVERIFY(record(VariableId("cpu0", "/frame/local/round")).order >= 65536);
    QCOMPARE(m_pManager->m_cRetainedLists.keys(), QList<VariableId>{VariableId("cpu0", "/frame/")});
}

// Types the demo lacks: following a pointer type that points to itself stops after 32 levels with a report;
// types without a name; an array of structures whose known entries outnumber its elements.
void TestVariableManager::typesOfATestFile()
{
    const QString cElf = assemble("cyclic", {}, s_pCyclic);
    QVERIFY(!cElf.isEmpty());
    QVERIFY(attach(cElf));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(known(global("cyc/*")));
    const size_t nReports = m_pServices->errorTexts.size();
    VariableList cChildren;
    QVERIFY(m_pManager->expandVariable(global("cyc/*"), cChildren));
    QVERIFY(cChildren.isEmpty());
    int nDepthReports = 0;
    for (const std::string& cLine : m_pServices->systemInfo)
        nDepthReports += cLine.find("VariableManager::resolveChildVariables() - pointer targets of /global/cyc/* nested "
                                    "deeper than 32 levels") != std::string::npos;
    QCOMPARE(nDepthReports, 1);
    // Each level's unnamed target is reported as well (result 59 of the type query).
    QCOMPARE(m_pServices->errorTexts.size(), nReports + 32 + 1);
    QCOMPARE(m_pManager->m_cRetainedLists.value(global("cyc/*")).size(), 32);

    // Types without a name take the word of their kind.
    auto* pApi = m_pServices->table("cpu0");
    const TypeInfo cHolder = m_pManager->getTypeInfo(pApi, record(global("holder")).typeHandle);
    QCOMPARE(cHolder.name, QString("struct holder"));
    const TypeInfo cMember = m_pManager->getTypeInfo(pApi, cHolder.childTypes.at(0));
    QCOMPARE(cMember.name, QString("member"));
    QCOMPARE(m_pManager->getTypeInfo(pApi, cMember.childTypes.at(0)).name, QString("pointer"));

    // Six entries known below an array of two: its re-expansion asks for two elements, not six.
    VariableList cScratch;
    for (const char* pPath : {"points/[0]", "points/[1]"})
        QVERIFY(m_pManager->expandVariable(global(pPath), cScratch));
    QVERIFY(known(global("points/[1]/y")));
    const size_t nBefore = m_pServices->errorTexts.size();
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
    QCOMPARE(outstanding("variable_list"), 1L);
    m_pManager->retainList(VariableId("cpu0", "/frame/"), cEmpty);
    QCOMPARE(outstanding("variable_list"), 0L);
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());

    resolveGlobals();
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    QVERIFY(m_pManager->resolveArrayRange(global("samples"), 10, 20));
    long nHeld = 0;
    for (const auto& cLists : m_pManager->m_cRetainedLists)
        nHeld += cLists.size();
    QCOMPARE(outstanding("variable_list"), nHeld);

    // A frame update gives back the frame's lists before it asks for new ones.
    const long nBefore = outstanding("variable_list");
    QVERIFY(m_pManager->updateFrameList("cpu0"));
    QCOMPARE(outstanding("variable_list"), nBefore);

    // Kept lists leave the manager and stay the library's until their owner gives them back.
    m_pManager->releaseLists(VariableId("cpu0", "/global/"), false);
    const QList<Morvanth::Device::VariableHandleList> cFrameLists = m_pManager->m_cRetainedLists.value(VariableId("cpu0", "/frame/"));
    QCOMPARE(outstanding("variable_list"), long(cFrameLists.size()));
    m_pManager->releaseLists(VariableId("cpu0", "/frame/"), true);
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());
    QCOMPARE(outstanding("variable_list"), long(cFrameLists.size()));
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
    const VariableRecord* pX = m_pManager->findRecord(global("shape/origin/x"));
    QVERIFY(pX && pX->variableHandle);
    QVERIFY(!m_pManager->findRecord(global("shape/origin/z")));

    // Under a frame root the walk of findRecord starts at the root word, that of ensureVariable after it.
    VariableRecord cLocal = record(global("origin"));
    cLocal.childrenResolved = false;
    m_pManager->m_cVariables.insert(VariableId("cpu0", "/frame/local/p"), cLocal);
    QVERIFY(!m_pManager->findRecord(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(m_pManager->findRecord(VariableId("cpu0", "/frame/local/p/x")));
    QVERIFY(!m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/p/z")));
    m_pServices->setCoreUnavailable("cpu0", true);
    QVERIFY(!m_pManager->ensureVariable(VariableId("cpu0", "/frame/local/q")));
    m_pServices->setCoreUnavailable("cpu0", false);
}

// Components in angle brackets are left out of the names users type.
void TestVariableManager::lookupVariable()
{
    QVERIFY(attach(m_cDemo));
    QVERIFY(m_pManager->updateGlobalList("cpu0"));
    QVERIFY(!known(global("shape/<struct inner>/w")));
    QCOMPARE(m_pManager->lookupVariable(global("shape/w")), global("shape/<struct inner>/w"));
    QCOMPARE(m_pManager->lookupVariable(global("shape/h")), global("shape/<struct inner>/h"));
    QCOMPARE(m_pManager->lookupVariable(global("shape/d")), global("shape/d"));
    QCOMPARE(m_pManager->lookupVariable(VariableId("cpu1", "/global/shape/w")), VariableId("cpu1", "/global/shape/w"));
}

void TestVariableManager::completeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QString>("result");
    // Forward is descending order of the paths.
    QTest::newRow("first match") << "" << "s" << true << false << "status";
    QTest::newRow("next") << "status" << "s" << true << false << "small";
    QTest::newRow("next of a text ending in /") << "small/" << "s" << true << false << "shape";
    QTest::newRow("wraps forward") << "samples" << "s" << true << false << "status";
    QTest::newRow("backward") << "small" << "s" << false << false << "status";
    QTest::newRow("wraps backward") << "status" << "s" << false << false << "samples";
    QTest::newRow("backward without a reference") << "zzz" << "s" << false << false << "samples";
    QTest::newRow("level of the prefix") << "shape/origin" << "shape/" << true << false << "shape/flags";
    QTest::newRow("deep") << "shape/origin" << "shape/" << true << true << "shape/flags/ready";
    QTest::newRow("first record last") << "zzz" << "word/w" << true << true << "word/whole";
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
    QCOMPARE(cPaths, QStringList({"/global/shape/origin/x", "/global/shape/origin/y"}));
    QVERIFY(!m_pManager->descendantPaths(global("rounds"), cPaths));
    QVERIFY(!m_pManager->descendantPaths(global("unknown"), cPaths));
    QVERIFY(cPaths.isEmpty());
}

void TestVariableManager::watches()
{
    QSignalSpy cAdded(m_pManager.get(), &VariableManager::watchAdded);
    QSignalSpy cShow(m_pManager.get(), &VariableManager::watchShow);
    QVERIFY(!m_pManager->addWatch("", true));
    QCOMPARE(cAdded.count() + cShow.count(), 0);
    QVERIFY(m_pManager->addWatch("rounds", false));
    QVERIFY(m_pManager->addWatch("shape.origin", true));
    QVERIFY(!m_pManager->addWatch("rounds", true));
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
    m_pManager->addWatch("old", false);
    const QString cName = m_cDir.filePath("project");
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(cName.toUtf8().constData(), "session"));
        cSettings.setInt("watches/number", 3);
        cSettings.setString("watches/0/", "last");
        cSettings.setString("watches/1/", "");
        cSettings.setString("watches/2/", "last");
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
    QSignalSpy cVariablesRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
    m_pManager->load(cSettings);
    QCOMPARE(cRemoved.count(), 1);
    QCOMPARE(cAdded.count(), 1);
    QCOMPARE(m_pManager->m_cWatches, QStringList{"last"});
    const QMap<VariableId, int> cExpected{{global("v0"), 13}, {global("v1"), 11}, {global("v2"), 15},
                                          {global("v3"), 15}, {global("v4"), 15}};
    QCOMPARE(m_pManager->m_cPreferredFormats, cExpected);
    QVERIFY(m_pManager->m_cVariables.isEmpty());
    QVERIFY(m_pManager->m_cRetainedLists.isEmpty());
    QCOMPARE(outstanding("variable_list"), 0L);
    // One signal for the core, with the top-level globals only.
    QCOMPARE(cVariablesRemoved.count(), 1);
    const VariableList cDropped = cVariablesRemoved.first().first().value<VariableList>();
    QVERIFY(cDropped.contains(global("shape")) && !cDropped.contains(global("shape/origin")));
    QCOMPARE(cDropped.size(), 19);

    // Settings without the groups restore nothing.
    UserSettings cEmpty;
    QVERIFY(cEmpty.open(m_cDir.filePath("empty").toUtf8().constData(), "session"));
    m_pManager->load(cEmpty);
    QVERIFY(m_pManager->m_cWatches.isEmpty() && m_pManager->m_cPreferredFormats.isEmpty());
}

// The delayed update: a flush while idle does nothing; a pending one runs at once; changed symbols
// rebuild a core with known variables at once and otherwise force the next delayed rebuild.
void TestVariableManager::updates()
{
    QVERIFY(attach(m_cDemo));
    m_pServices->unwindCallStack("cpu0", 8);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    QVERIFY(!m_pManager->flushUpdate("cpu0"));
    QCOMPARE(cChanged.count(), 0);

    emit m_pSymbols->symbolsChanged("cpu0", true);
    QCOMPARE(cChanged.count(), 0);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), true);
    m_pManager->scheduleUpdate("cpu0");
    QVERIFY(m_pManager->flushUpdate("cpu0"));
    QVERIFY(!m_pManager->flushUpdate("cpu0"));
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), false);
    const QStringList cPaths = cChanged.first().at(1).toStringList();
    // Forced: globals first, then the frame's variables.
    QVERIFY(cPaths.indexOf("/global/rounds") >= 0);
    QVERIFY(cPaths.indexOf("/global/rounds") < cPaths.indexOf("/frame/local/round"));

    cChanged.clear();
    m_pManager->onSymbolsChange("cpu0", true);
    QCOMPARE(m_pManager->m_cForceRebuild.value("cpu0"), false);
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(record(global("rounds")).valid);

    // A running core is not rebuilt.
    cChanged.clear();
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Running);
    QVERIFY(!m_pManager->rebuildLists("cpu0", true));
    QCOMPARE(cChanged.count(), 0);
    m_pServices->setCoreState("cpu0", Morvanth::Debugger::Paused);
}

// A stop in another function: the old frame's variables are removed (only the top-most ones are named),
// the new ones listed, and the globals keep their handles without a forced rebuild.
void TestVariableManager::leavingAFunction()
{
    QVERIFY(attach(m_cDemo));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    m_pServices->unwindCallStack("cpu0", 8);
    QVERIFY(m_pManager->rebuildLists("cpu0", true));
    QVERIFY(known(VariableId("cpu0", "/frame/local/round")));
    void* pRounds = record(global("rounds")).variableHandle;

    const void* pInner = nullptr;
    QCOMPARE(pApi->cd_look_up_code_symbol_by_name(pHandle, "inner", &pInner), 0);
    uint64_t nInner = 0;
    QVERIFY(m_pServices->getAddressValue("cpu0", pInner, &nInner, nullptr));
    const void* pAt = m_pServices->createProgramAddress("cpu0", nInner + 8);
    QCOMPARE(pApi->cd_set_program_location(pHandle, pAt), 0);
    QVERIFY(m_pServices->freeAddress("cpu0", &pInner) && m_pServices->freeAddress("cpu0", &pAt));
    m_pServices->unwindCallStack("cpu0", 8);

    QSignalSpy cRemoved(m_pManager.get(), &VariableManager::variablesRemoved);
    QSignalSpy cChanged(m_pManager.get(), &VariableManager::variablesChanged);
    QVERIFY(m_pManager->rebuildLists("cpu0", false));
    QCOMPARE(cRemoved.count(), 1);
    const VariableList cExpected{VariableId("cpu0", "/frame/local/round"), VariableId("cpu0", "/frame/active/round")};
    QCOMPARE(cRemoved.first().first().value<VariableList>(), cExpected);
    QVERIFY(!known(VariableId("cpu0", "/frame/local/round")));
    QCOMPARE(cChanged.count(), 1);
    const QStringList cPaths = cChanged.first().at(1).toStringList();
    for (const char* pPath : {"/frame/local/twice", "/frame/formal/m", "/frame/active/twice", "/frame/active/m"})
        QVERIFY2(cPaths.contains(pPath), pPath);
    QVERIFY(!cPaths.contains("/global/rounds"));
    QCOMPARE(record(global("rounds")).variableHandle, pRounds);
    QVERIFY(record(global("rounds")).valid);
}

// Without the optional functions: qualifiers through cd_get_type_cv_qualifiers, bit-fields through the member
// forms of the queries.
void TestVariableManager::minimalLibrary()
{
    const QString cKit = m_cDir.path() + "/minimal";
    QVERIFY(Morvanth::Common::File::copyDirectory(m_cKit.toStdString(), cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    QFile::remove(cKit + "/lib/libsimcd.so");
    QVERIFY(QFile::copy(SIM_CD_MIN_LIBRARY, cKit + "/lib/libsimcd.so"));
    QVERIFY(attach(cKit + "/demo/demo.elf", cKit));
    QVERIFY(!m_pServices->table("cpu0")->cd_is_member_bitfield_ex);
    resolveGlobals();
    QCOMPARE(record(global("shape/flags/mode")).bitfieldWidth, 3);
    QCOMPARE(record(global("shape/flags/level")).bitfieldWidth, 0);
    const TypeInfo& cStatus = m_pManager->getTypeInfo(m_pServices->table("cpu0"), record(global("status")).typeHandle);
    QCOMPARE(cStatus.qualifiers, 2u);
    QCOMPARE(VariableManager::typeGlyph(cStatus, record(global("status")).lifetimeClass), QString("v:+8"));
}

QTEST_MAIN(TestVariableManager)
#include "tst_variablemanager.moc"
