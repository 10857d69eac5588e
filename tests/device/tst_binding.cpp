/*
 * Checks that the device-control and core-debug function tables are filled from a kit library as
 * they should be, and that a library lacking needed names is refused. The binding tests construct
 * a table object from a library path, then open the same path through QLibrary and compare
 * addresses, using the shared name lists as macros so that a name added there is covered here too.
 * Libraries with different sets of exports stand for the cases: full, without optional names, only
 * the called names, and only two names. The address-space test needs no library: it runs the two
 * CORE_DEBUG helpers on a table whose functions are steered by static variables.
 */
#include "device/CoreDebugObject.h"
#include "device/DeviceControlObject.h"
#include "device/FunctionBinder.h"

#include <QtTest>

#include <memory>

using namespace Morvanth::Device;

namespace {

// Each table entry against the library's export of the same name: equal, or null when a Required
// name is absent (never allowed) or an optional one is absent.
struct EntryCheck
{
    QLibrary library;
    // Collects failures instead of stopping at the first, so one run reports the whole set of bad
    // names.
    QStringList wrong;
    // Filled in the order of the check calls, which is the order of the macro list.
    QStringList nullEntries;

    explicit EntryCheck(const char* in_pPath) : library(QString::fromUtf8(in_pPath))
    {
        // A failed load is recorded as a wrong entry, so the caller's isEmpty() test fails with
        // the loader's message.
        if (!library.load())
            wrong << library.errorString();
    }
    ~EntryCheck() { library.unload(); }

    void check(const void* in_pEntry, const char* in_pName, FunctionFlag in_nFlag, const char* in_pExport)
    {
        // The loader maps a file once per process, so a second handle to the same path yields the
        // same addresses as the table's own.
        const void* pExport = reinterpret_cast<const void*>(library.resolve(in_pExport));
        if (in_pEntry != pExport)
            wrong << QString::fromLatin1(in_pName);
        if (!in_pEntry)
            nullEntries << QString::fromLatin1(in_pName);
        // An absent Required name gives null on both sides and passes the comparison above, so it
        // needs this separate test.
        if (!in_pEntry && in_nFlag == FunctionFlag::Required)
            wrong << QString::fromLatin1(in_pName) + QStringLiteral(" (required)");
    }
};

// The optional names the engine tests for null.
const QStringList s_cOptionalDc = {"dc_set_device_filters", "dc_set_global_defaults", "dc_signal_debugger_ready",
                                   "dc_signal_debugger_ready2", "dc_device_identifier_is_locked"};
const QStringList s_cOptionalCd = {"cd_get_code_location_from_frame_ex", "cd_get_function_name_for_code_address",
                                   "cd_get_call_site_location_from_frame_ex", "cd_get_function_line_number",
                                   "cd_get_included_files_from_primary_compilation_unit", "cd_is_member_bitfield_ex",
                                   "cd_get_type_bitfield_properties_ex"};

// A table with hand-made address-space functions, for the two helpers of CORE_DEBUG.
class FakeCoreDebug : public CORE_DEBUG
{
public:
    static AddressSpace s_aSpaces[2];
    static int s_nListResult;
    static int s_nIndexResult;
    static uint32_t s_nProgramIndex;

    FakeCoreDebug()
    {
        // Only these three entries are set; a test on this table must not call through another
        // one.
        cd_address_spaces_list_get = &list;
        cd_get_program_address_space_index = &programIndex;
        cd_get_data_address_space_index = &dataIndex;
    }

private:
    static int list(void*, const AddressSpace** in_pList, uint32_t* in_pCount)
    {
        // On failure the outputs stay untouched, as the caller sees no list at all.
        if (s_nListResult)
            return s_nListResult;
        *in_pList = s_aSpaces;
        *in_pCount = 2;
        return 0;
    }
    static int programIndex(void*, uint32_t* in_pIndex)
    {
        *in_pIndex = s_nProgramIndex;
        // The index is written even when the result is an error, so a helper that ignored the
        // result would still find a valid space and the "index fails" row would catch it.
        return s_nIndexResult;
    }
    static int dataIndex(void*, uint32_t* in_pIndex)
    {
        *in_pIndex = 0;
        return 0;
    }
};

// The positions matter: dataIndex returns 0 for "data", and the default program index 1 selects
// "program".
AddressSpace FakeCoreDebug::s_aSpaces[2] = {{"data", 4, 1, 1, 1}, {"program", 4, 4, 1, 1}};
int FakeCoreDebug::s_nListResult = 0;
int FakeCoreDebug::s_nIndexResult = 0;
uint32_t FakeCoreDebug::s_nProgramIndex = 1;

} // namespace

class TestBinding : public QObject
{
    Q_OBJECT

private slots:
    void deviceControl_data();
    void deviceControl();
    void coreDebug_data();
    void coreDebug();
    void typeQualifierFallback();
    void missingRequiredNameRefused();
    void missingUncalledNamesAccepted();
    void fileThatDoesNotLoad();
    void addressSpaceHelpers_data();
    void addressSpaceHelpers();
};

void TestBinding::deviceControl_data()
{
    // The column names and types must match the QFETCH lines of the test, and the values of a row
    // follow the column order.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("minimal");
    QTest::newRow("full") << SIM_DC_LIBRARY << false;
    QTest::newRow("without optional functions") << SIM_DC_MIN_LIBRARY << true;
}

void TestBinding::deviceControl()
{
    QFETCH(QString, path);
    QFETCH(bool, minimal);
    DeviceControlObject cObject(path.toStdString());
    QVERIFY2(cObject.isBound(), cObject.errorString().c_str());
    EntryCheck cCheck(path.toUtf8().constData());
// One list item gives the table member, its name as text and its flag, so the three cannot drift
// apart.
#define CHECK_ENTRY(name, args, flag) \
    cCheck.check(reinterpret_cast<const void*>(cObject.name), #name, FunctionFlag::flag, #name);
    MORVANTH_DEVICE_CONTROL_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
    QVERIFY2(cCheck.wrong.isEmpty(), qPrintable(cCheck.wrong.join(", ")));
    // List equality depends on order: the expected names must stand in the same order as in the
    // macro list.
    QCOMPARE(cCheck.nullEntries, minimal ? s_cOptionalDc : QStringList());
}

void TestBinding::coreDebug_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("minimal");
    QTest::newRow("full") << SIM_CD_LIBRARY << false;
    QTest::newRow("without optional functions") << SIM_CD_MIN_LIBRARY << true;
}

void TestBinding::coreDebug()
{
    QFETCH(QString, path);
    QFETCH(bool, minimal);
    CoreDebugObject cObject(path.toStdString());
    QVERIFY2(cObject.isBound(), cObject.errorString().c_str());
    EntryCheck cCheck(path.toUtf8().constData());
    // The qualifier entry is checked on its own (typeQualifierFallback).
#define CHECK_ENTRY(name, args, flag)                                                    \
    if (FunctionFlag::flag != FunctionFlag::Preferred)                                   \
        cCheck.check(reinterpret_cast<const void*>(cObject.name), #name, FunctionFlag::flag, #name);
// The fallback names carry a table entry instead of a flag and are left out here.
#define SKIP(name, args, entry)
    MORVANTH_CORE_DEBUG_FUNCTIONS(CHECK_ENTRY, SKIP)
#undef CHECK_ENTRY
#undef SKIP
    QVERIFY2(cCheck.wrong.isEmpty(), qPrintable(cCheck.wrong.join(", ")));
    // Preferred names never reach nullEntries. With the minimal library such an entry holds the
    // fallback's address, which would differ from the missing export of its own name.
    QCOMPARE(cCheck.nullEntries, minimal ? s_cOptionalCd : QStringList());
}

void TestBinding::typeQualifierFallback()
{
    CoreDebugObject cFull(SIM_CD_LIBRARY);
    QLibrary cFullLibrary(SIM_CD_LIBRARY);
    QVERIFY(cFullLibrary.load());
    // The full library exports the fallback as well, so the next comparison shows that the
    // preferred name wins when both exist.
    QVERIFY(cFullLibrary.resolve("cd_get_type_cv_qualifiers"));
    QCOMPARE(reinterpret_cast<const void*>(cFull.cd_get_type_qualifiers),
             reinterpret_cast<const void*>(cFullLibrary.resolve("cd_get_type_qualifiers")));

    CoreDebugObject cMinimal(SIM_CD_MIN_LIBRARY);
    QLibrary cMinimalLibrary(SIM_CD_MIN_LIBRARY);
    QVERIFY(cMinimalLibrary.load());
    QVERIFY(!cMinimalLibrary.resolve("cd_get_type_qualifiers"));
    QVERIFY(cMinimal.isBound());
    QVERIFY(cMinimal.cd_get_type_qualifiers);
    QCOMPARE(reinterpret_cast<const void*>(cMinimal.cd_get_type_qualifiers),
             reinterpret_cast<const void*>(cMinimalLibrary.resolve("cd_get_type_cv_qualifiers")));
}

// The library exports dc_connect and cd_open only: neither table may be used.
void TestBinding::missingRequiredNameRefused()
{
    DeviceControlObject cDeviceControl(PARTIAL_LIBRARY);
    QVERIFY(!cDeviceControl.isBound());
    QVERIFY(!cDeviceControl.isLoaded());
    // The library does export dc_connect, so null here shows that a refused binding does not leave
    // this found entry behind.
    QVERIFY(!cDeviceControl.dc_connect);
    QVERIFY2(cDeviceControl.errorString().find("dc_disconnect") != std::string::npos, cDeviceControl.errorString().c_str());

    CoreDebugObject cCoreDebug(PARTIAL_LIBRARY);
    QVERIFY(!cCoreDebug.isBound());
    QVERIFY(!cCoreDebug.cd_open);
    QVERIFY(cCoreDebug.errorString().find("cd_close") != std::string::npos);
    // Neither the preferred name nor its fallback is exported, and the error gives the preferred
    // one.
    QVERIFY(cCoreDebug.errorString().find("cd_get_type_qualifiers") != std::string::npos);
    // This name is absent too, but the engine does not call it, so it must not be reported as a
    // reason for the refusal.
    QVERIFY2(cCoreDebug.errorString().find("cd_get_version") == std::string::npos, cCoreDebug.errorString().c_str());
}

// The library exports only the functions the IDE calls: both tables are bound, the rest stay null.
void TestBinding::missingUncalledNamesAccepted()
{
    DeviceControlObject cDeviceControl(CALLED_ONLY_LIBRARY);
    QVERIFY2(cDeviceControl.isBound(), cDeviceControl.errorString().c_str());
    QVERIFY(cDeviceControl.dc_device_list_get && cDeviceControl.dc_connect);
    QVERIFY(!cDeviceControl.dc_get_version && !cDeviceControl.dc_stop_debugging && !cDeviceControl.dc_set_device_filters);

    CoreDebugObject cCoreDebug(CALLED_ONLY_LIBRARY);
    QVERIFY2(cCoreDebug.isBound(), cCoreDebug.errorString().c_str());
    // The second entry can only come from the fallback, because STUB_Preferred expands to nothing
    // in that library.
    QVERIFY(cCoreDebug.cd_open && cCoreDebug.cd_get_type_qualifiers);
    QVERIFY(!cCoreDebug.cd_get_version && !cCoreDebug.cd_is_connected && !cCoreDebug.cd_variable_get_type_name);
}

void TestBinding::fileThatDoesNotLoad()
{
    QTemporaryDir cFolder;
    const QString cPath = cFolder.filePath(QStringLiteral("libnotalibrary.so"));
    QFile cFile(cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write("not a library");
    // Closing flushes the buffered bytes, so the loader meets a file with invalid content rather
    // than an empty one.
    cFile.close();
    DeviceControlObject cDeviceControl(cPath.toStdString());
    QVERIFY(!cDeviceControl.isLoaded());
    QVERIFY(!cDeviceControl.isBound());
    QVERIFY(!cDeviceControl.errorString().empty());
    QVERIFY(!cDeviceControl.dc_connect);
    // The other way to fail: here the file does not exist.
    CoreDebugObject cCoreDebug((cFolder.path() + QStringLiteral("/missing.so")).toStdString());
    QVERIFY(!cCoreDebug.isBound());
    QVERIFY(!cCoreDebug.errorString().empty());
}

void TestBinding::addressSpaceHelpers_data()
{
    QTest::addColumn<int>("listResult");
    QTest::addColumn<int>("indexResult");
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("descriptor");
    QTest::newRow("program space") << 0 << 0 << 1u << 0 << 1;
    QTest::newRow("list fails") << 13 << 0 << 1u << 13 << -1;
    QTest::newRow("index fails") << 0 << 44 << 1u << 44 << -1;
    // The list holds two spaces, so valid indexes are 0 and 1, and 2 is the first one outside.
    // Both table calls return 0, so the error must come from the helper itself.
    QTest::newRow("index past the list") << 0 << 0 << 2u << int(CD_ERR_UNDETERMINED_ADDRESS_SPACE) << -1;
}

void TestBinding::addressSpaceHelpers()
{
    QFETCH(int, listResult);
    QFETCH(int, indexResult);
    QFETCH(uint, index);
    QFETCH(int, result);
    QFETCH(int, descriptor);
    // The statics outlive a row, so the three are set anew each time; otherwise the 13 of "list
    // fails" would leak into the next row.
    FakeCoreDebug::s_nListResult = listResult;
    FakeCoreDebug::s_nIndexResult = indexResult;
    FakeCoreDebug::s_nProgramIndex = index;
    FakeCoreDebug cTable;
    CORE_DEBUG& cApi = cTable;
    const void* pDescriptor = nullptr;
    QCOMPARE(cApi.cd_get_program_address_space(nullptr, &pDescriptor), result);
    // A descriptor of -1 means that the pointer must still be null after the failed call.
    QCOMPARE(pDescriptor, descriptor < 0 ? nullptr : &FakeCoreDebug::s_aSpaces[descriptor]);
    if (result == 0) {
        // The pointer still holds the program space from the call above, so reading the name
        // "data" afterwards proves that it was replaced.
        QCOMPARE(cApi.cd_get_data_address_space(nullptr, &pDescriptor), 0);
        QCOMPARE(static_cast<const AddressSpace*>(pDescriptor)->name, "data");
    }
}

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestBinding)
#include "tst_binding.moc"
