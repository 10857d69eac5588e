/*
 * Calls the kit and session functions with null pointers and compares the result with a fixed
 * error value. The test is a table: nullArguments_data() stores a callable and its expected result
 * per row, and nullArguments() runs one row at a time. initTestCase() comes first, because the
 * rows take the database path it sets and the removal rows need the list it writes. The calls run
 * after the table function has returned, so whatever they refer to has to outlive it.
 */
#include "config/DevkitFunctions.h"
#include "device/KitSessions.h"
#include "device/ManualDeviceList.h"

#include <QtTest>

#include <functional>

using namespace Morvanth::Device;

using Call = std::function<int()>;
// Lets a std::function be stored in a test data column and fetched again. It has to stand at
// global scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(Call)

namespace {

// A handle that is neither null nor invalid: calls that check their other arguments first never use it.
DK_HANDLE unusedHandle()
{
    // Static, so the address stays valid after the return and is the same for each call.
    static char s_cByte = 0;
    return &s_cByte;
}

} // namespace

// Every exported kit and session function answers a null pointer argument with its argument-error result.
class NullArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the rows, and cleanupTestCase() once after them, so the rows share one
    // folder and one list file.
    void initTestCase();
    void cleanupTestCase();
    void nullArguments_data();
    void nullArguments();

private:
    // Owned by this class from initTestCase() to cleanupTestCase(); deleting it removes the folder
    // and the list in it.
    QTemporaryDir* m_pDir = nullptr;
    // The rows keep a pointer into this string, so it must not change once the table is built.
    std::string m_cDatabase;
};

// The manual list holds one entry, so that removal compares with it.
void NullArgumentsTest::initTestCase()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // Set before the first kit call and valid for the whole process, which is why
    // cleanupTestCase() unsets it. The path lies in the temporary folder; no file is created there
    // at this point.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_pDir->filePath("registry.json")));
    m_cDatabase = m_pDir->filePath("db.xml").toStdString();
    DeviceListEntry entry;
    entry.kit = "kitres://{a}";
    entry.uri = "device://x";
    // The description is needed as well, since the list reader drops entries that lack one. Kit
    // and URI are the values the removal rows pass.
    entry.description = "X";
    QVERIFY(ds_write_device_list(m_cDatabase.c_str(), {entry}));
}

void NullArgumentsTest::cleanupTestCase()
{
    qunsetenv("ZELK_REGISTRY_FILE");
    delete m_pDir;
    m_pDir = nullptr;
}

void NullArgumentsTest::nullArguments_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("expected");

    // The lambdas can use these static variables without capturing them, and they still exist when
    // the calls run later.
    static DK_LIST* s_pList = nullptr;
    static char* s_pValue = nullptr;
    static DK_KIT* s_pKit = nullptr;
    static DK_INFO s_cInfo;
    static DEVICE_CONTROL* s_pControl = nullptr;
    static CORE_DEBUG* s_pCore = nullptr;
    static std::vector<DeviceListEntry> s_cEntries;
    static const DeviceEntry s_cDevice{};
    const char* folder = "/nonexistent";
    // Like folder, this pointer is captured by value, because the local variables are gone by the
    // time a row is called.
    const char* database = m_cDatabase.c_str();

    // dk_open() returns a handle, not a result code, so the lambda turns the expected invalid
    // handle into 0 and anything else into 1 to fit the int column.
    QTest::newRow("dk_open folder") << Call([] { return dk_open(nullptr, nullptr) == DK_INVALID_HANDLE ? 0 : 1; }) << 0;
    QTest::newRow("dk_close") << Call([] { return dk_close(nullptr); }) << int(DK_NULL_HANDLE);
    QTest::newRow("dk_find handle") << Call([] { return dk_find(nullptr, "kit://*", &s_pList); }) << int(DK_NULL_HANDLE);
    // The handle is no real kit, so the null argument has to be noticed before the handle is used.
    QTest::newRow("dk_find pattern") << Call([] { return dk_find(unusedHandle(), nullptr, &s_pList); }) << int(DK_FAILED);
    QTest::newRow("dk_find list") << Call([] { return dk_find(unusedHandle(), "kit://*", nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_get_value handle") << Call([] { return dk_get_value(nullptr, "kit://id", &s_pValue); })
                                         << int(DK_NULL_HANDLE);
    QTest::newRow("dk_get_value uri") << Call([] { return dk_get_value(unusedHandle(), nullptr, &s_pValue); })
                                      << int(DK_FAILED);
    QTest::newRow("dk_get_value value") << Call([] { return dk_get_value(unusedHandle(), "kit://id", nullptr); })
                                        << int(DK_FAILED);
    // A null handle gives DK_FAILED here, not the DK_NULL_HANDLE that dk_close(), dk_find() and
    // dk_get_value() return.
    QTest::newRow("dk_get_info handle") << Call([] { return dk_get_info(nullptr, &s_cInfo); }) << int(DK_FAILED);
    QTest::newRow("dk_get_info info") << Call([] { return dk_get_info(unusedHandle(), nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_get_kit folder") << Call([] { return dk_get_kit(nullptr, nullptr, &s_pKit); }) << int(DK_FAILED);
    QTest::newRow("dk_get_kit kit") << Call([folder] { return dk_get_kit(nullptr, folder, nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_list_kits") << Call([] { return dk_list_kits(nullptr, nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_check_compatibility folder")
        << Call([] { return dk_check_compatibility(nullptr, nullptr, "{x}", false); }) << int(DK_FAILED);
    QTest::newRow("dk_list_installed") << Call([] { return dk_list_installed(nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_add_kit") << Call([] { return dk_add_kit(nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_remove_kit") << Call([] { return dk_remove_kit(nullptr); }) << int(DK_FAILED);
    // Unlike free(), the kit library's release functions report a null pointer as a failure.
    QTest::newRow("dk_free_kit") << Call([] { return dk_free_kit(nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_free_kit_list") << Call([] { return dk_free_kit_list(nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_free_value") << Call([] { return dk_free_value(nullptr); }) << int(DK_FAILED);
    QTest::newRow("dk_free_list") << Call([] { return dk_free_list(nullptr); }) << int(DK_FAILED);

    // A missing folder and a missing system both give -1 in place of a session number.
    QTest::newRow("ds_open folder")
        << Call([] { return int(ds_open(nullptr, nullptr, nullptr, 0, "kit://plugins/debug/system")); }) << -1;
    QTest::newRow("ds_open system") << Call([folder] { return int(ds_open(nullptr, folder, nullptr, 0, nullptr)); })
                                    << -1;
    // No row opens a session, so the answer must not depend on session 1 existing. The result
    // tells which argument was null: DS_NO_ENTRY for the component, DS_OUT_NOT_NULL for the table.
    QTest::newRow("ds_get_device_control component")
        << Call([] { return ds_get_device_control(1, nullptr, &s_pControl); }) << int(DS_NO_ENTRY);
    QTest::newRow("ds_get_device_control table")
        << Call([] { return ds_get_device_control(1, "kit://plugins/debug/system/device", nullptr); })
        << int(DS_OUT_NOT_NULL);
    QTest::newRow("ds_get_core_debug component") << Call([] { return ds_get_core_debug(1, nullptr, &s_pCore); })
                                                 << int(DS_NO_ENTRY);
    QTest::newRow("ds_get_core_debug table")
        << Call([] { return ds_get_core_debug(1, "kit://plugins/debug/system/core", nullptr); }) << int(DS_OUT_NOT_NULL);
    // The list functions without a result code are mapped to int: an empty path has size 0, and
    // false becomes 0.
    QTest::newRow("ds_device_list_path") << Call([] { return int(ds_device_list_path(nullptr).size()); }) << 0;
    QTest::newRow("ds_read_device_list") << Call([] { return int(ds_read_device_list(nullptr, nullptr, s_cEntries)); })
                                         << 0;
    QTest::newRow("ds_write_device_list") << Call([] { return int(ds_write_device_list(nullptr, s_cEntries)); }) << 0;
    QTest::newRow("ds_add_manual_device path") << Call([] { return ds_add_manual_device(nullptr, &s_cDevice); })
                                               << int(DS_DEVICE_BAD_ARGUMENT);
    QTest::newRow("ds_add_manual_device entry") << Call([database] { return ds_add_manual_device(database, nullptr); })
                                                << int(DS_DEVICE_BAD_ARGUMENT);
    QTest::newRow("ds_remove_manual_device path")
        << Call([] { return ds_remove_manual_device(nullptr, "kitres://{a}", "device://x"); })
        << int(DS_DEVICE_BAD_ARGUMENT);
    // The other argument matches the stored entry in this row and the next. A null must give
    // DS_DEVICE_BAD_ARGUMENT, which keeps it apart from a device that is not listed.
    QTest::newRow("ds_remove_manual_device kit")
        << Call([database] { return ds_remove_manual_device(database, nullptr, "device://x"); })
        << int(DS_DEVICE_BAD_ARGUMENT);
    QTest::newRow("ds_remove_manual_device uri")
        << Call([database] { return ds_remove_manual_device(database, "kitres://{a}", nullptr); })
        << int(DS_DEVICE_BAD_ARGUMENT);
}

void NullArgumentsTest::nullArguments()
{
    // QFETCH looks the column up by the variable's name, so call and expected must match the names
    // given to addColumn().
    QFETCH(Call, call);
    QFETCH(int, expected);
    // The function under test runs here and not while the table is built, so a failure is reported
    // under its row's name.
    QCOMPARE(call(), expected);
}

// Runs the tests under a QCoreApplication, without a window system. The .moc include that follows
// supplies the meta-object code for a Q_OBJECT class defined in a .cpp file, and must come after
// the class.
QTEST_GUILESS_MAIN(NullArgumentsTest)

#include "tst_nullarguments.moc"
