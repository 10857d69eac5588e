/*
 * Runs the manual device list functions against a real file and checks both the entries read back
 * and the raw bytes on disk. init() runs before each test function and each data row and supplies
 * a new temporary folder, so a test starts without a list file and does not depend on the order of
 * the others. Content gets in through ds_add_manual_device() or, for XML the functions would not
 * write themselves, through writeFile(). Results come back parsed through ds_read_device_list() or
 * unparsed through readAll(). The database path serves just to derive the list's path; no database
 * file is created.
 */
#include "device/ManualDeviceList.h"

#include <QtTest>

#include <cstring>

using namespace Morvanth::Device;

namespace {

// Several tests spell kit A's value out in the XML they write or search for, and one uses it in
// upper case, so a new value here has to be carried over there.
const char* const s_pKitA = "kitres://{aaaa}";
const char* const s_pKitB = "kitres://{bbbb}";

DeviceEntry entry(const char* in_pKit, const char* in_pUri, const char* in_pDescription)
{
    DeviceEntry cEntry;
    // The zero fill together with the size - 1 limit below keeps the last byte of each field zero,
    // as strncpy adds no terminator when it cuts. A 64-byte description field thus keeps at most
    // 63 characters.
    std::memset(&cEntry, 0, sizeof(cEntry));
    std::strncpy(cEntry.kit, in_pKit, sizeof(cEntry.kit) - 1);
    std::strncpy(cEntry.uri, in_pUri, sizeof(cEntry.uri) - 1);
    std::strncpy(cEntry.description, in_pDescription, sizeof(cEntry.description) - 1);
    return cEntry;
}

// Keeps the order of the list, so one comparison checks the number of entries, their order and
// their URIs.
QStringList uris(const std::vector<DeviceListEntry>& in_cEntries)
{
    QStringList cUris;
    for (const DeviceListEntry& cEntry : in_cEntries)
        cUris << QString::fromStdString(cEntry.uri);
    return cUris;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. readAll() and writeFile() stay outside the slots section so that they are
// not run as tests.
class TestManualDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listPath_data();
    void listPath();
    void addAndRead();
    void fileLayout();
    void duplicates_data();
    void duplicates();
    void removeRenumbers();
    void removeUnlisted();
    void readerSkipsIncompleteDevices();
    void otherRootElement();
    void unparsableFileIsEmpty();
    void unwritableFolder();
    void fullFieldsWithoutTerminator();

private:
    std::string readAll() const;
    void writeFile(const QByteArray& in_cContent) const;

    // Owns the folder of the current test; destroying the QTemporaryDir deletes the folder with
    // the list file in it.
    QScopedPointer<QTemporaryDir> m_pFolder;
    std::string m_cDatabase;
};

void TestManualDeviceList::init()
{
    // The new folder is made before reset() deletes the old one, so the two exist side by side for
    // a moment and cannot share a path.
    m_pFolder.reset(new QTemporaryDir);
    m_cDatabase = m_pFolder->filePath(QStringLiteral("db.xml")).toStdString();
}

std::string TestManualDeviceList::readAll() const
{
    // Opened without QIODevice::Text, so line ends arrive as stored and \r\n can be checked. A
    // missing file gives an empty string, the same as an empty file.
    QFile cFile(QString::fromStdString(ds_device_list_path(m_cDatabase.c_str())));
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll().toStdString() : std::string();
}

void TestManualDeviceList::writeFile(const QByteArray& in_cContent) const
{
    QFile cFile(QString::fromStdString(ds_device_list_path(m_cDatabase.c_str())));
    // A failed QVERIFY leaves just this helper: the test is marked as failed, but its caller runs
    // on.
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    // The data is flushed when cFile is destroyed at the end of the function, before the caller
    // reads the list.
    cFile.write(in_cContent);
}

// The path is cut at the last ".xml" and ".devices.xml" is put in its place; without a match it is
// appended to the whole path.
void TestManualDeviceList::listPath_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("list");
    QTest::newRow("db.xml") << "/cfg/db.xml" << "/cfg/db.devices.xml";
    QTest::newRow("no suffix") << "/cfg/db" << "/cfg/db.devices.xml";
    // The search covers the whole path, not just the file name: the match lies in "a.xml.d", so
    // ".xml.d/db" is dropped and "/cfg/a" is left to take the new suffix.
    QTest::newRow("suffix inside a folder name") << "/cfg/a.xml.d/db" << "/cfg/a.devices.xml";
    QTest::newRow("last occurrence") << "/cfg/db.xml.xml" << "/cfg/db.xml.devices.xml";
    QTest::newRow("case-sensitive") << "/cfg/db.XML" << "/cfg/db.XML.devices.xml";
}

void TestManualDeviceList::listPath()
{
    QFETCH(QString, database);
    QFETCH(QString, list);
    QCOMPARE(QString::fromStdString(ds_device_list_path(database.toUtf8().constData())), list);
}

void TestManualDeviceList::addAndRead()
{
    // The description holds a two-byte UTF-8 character and angle brackets, so it returns unchanged
    // only if encoding and XML escaping work in both directions.
    const DeviceEntry cFirst = entry(s_pKitA, "device://usb/One", "Board \xc3\xa9 <1>");
    const DeviceEntry cSecond = entry(s_pKitB, "device://net/2", "Second & last");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cFirst), int(DS_DEVICE_DONE));
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cSecond), int(DS_DEVICE_DONE));

    std::vector<DeviceListEntry> cAll;
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    // Entries come back in the order they were added, with "One" lower-cased by the reader.
    QCOMPARE(uris(cAll), QStringList({"device://usb/one", "device://net/2"}));
    QCOMPARE(cAll[0].kit, std::string(s_pKitA));
    QCOMPARE(cAll[0].description, std::string("Board \xc3\xa9 <1>"));
    QCOMPARE(cAll[1].description, std::string("Second & last"));
    QVERIFY(!cAll[0].discovered && cAll[0].supported == 0 && cAll[0].defaults == 0);

    std::vector<DeviceListEntry> cKitB;
    // A kit argument filters the list, while the null pointer above selects the entries of both
    // kits.
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), s_pKitB, cKitB));
    QCOMPARE(uris(cKitB), QStringList({"device://net/2"}));
}

void TestManualDeviceList::fileLayout()
{
    const DeviceEntry cDevice = entry(s_pKitA, "device://usb/One", "A & B");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_DONE));
    const std::string cText = readAll();
    // rfind() with position 0 can match at the start alone, so the byte order mark has to be the
    // first thing in the file, directly before the XML declaration.
    QVERIFY(cText.rfind("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0) == 0);
    // The URI is written as given; reading lower-cases it.
    QVERIFY2(cText.find("<device id=\"0\">\r\n        <kit>kitres://{aaaa}</kit>\r\n        <uri>device://usb/One</uri>"
                        "\r\n        <description>A &amp; B</description>") != std::string::npos,
             cText.c_str());
}

void TestManualDeviceList::duplicates_data()
{
    QTest::addColumn<QString>("kit");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("result");
    QTest::newRow("same kit and URI") << s_pKitA << "device://usb/1" << int(DS_DEVICE_LISTED);
    QTest::newRow("URI in other letter case") << s_pKitA << "DEVICE://USB/1" << int(DS_DEVICE_LISTED);
    QTest::newRow("other kit") << s_pKitB << "device://usb/1" << int(DS_DEVICE_DONE);
    QTest::newRow("kit in other letter case") << "KITRES://{AAAA}" << "device://usb/1" << int(DS_DEVICE_DONE);
}

void TestManualDeviceList::duplicates()
{
    QFETCH(QString, kit);
    QFETCH(QString, uri);
    QFETCH(int, result);
    const DeviceEntry cListed = entry(s_pKitA, "device://usb/1", "first");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cListed), int(DS_DEVICE_DONE));
    const std::string cBefore = readAll();
    // The description differs from the listed one, which shows that it plays no part in the
    // duplicate check.
    const DeviceEntry cNew = entry(kit.toLatin1().constData(), uri.toLatin1().constData(), "second");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cNew), result);
    std::vector<DeviceListEntry> cAll;
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QCOMPARE(int(cAll.size()), result == DS_DEVICE_DONE ? 2 : 1);
    // A refused device must leave the file byte for byte as it was, so the stored description is
    // still "first".
    if (result != DS_DEVICE_DONE)
        QCOMPARE(readAll(), cBefore);
}

// Ids are positions in the file, not lasting names: once a is removed, b moves from id 1 to 0 and
// c from 2 to 1.
void TestManualDeviceList::removeRenumbers()
{
    for (const char* pUri : {"device://sim/a", "device://sim/b", "device://sim/c"}) {
        const DeviceEntry cDevice = entry(s_pKitA, pUri, "board");
        QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_DONE));
    }
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "device://sim/a"), int(DS_DEVICE_DONE));
    std::vector<DeviceListEntry> cAll;
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QCOMPARE(uris(cAll), QStringList({"device://sim/b", "device://sim/c"}));
    const std::string cText = readAll();
    QVERIFY(cText.find("<device id=\"0\">\r\n        <kit>kitres://{aaaa}</kit>\r\n        <uri>device://sim/b<") != std::string::npos);
    QVERIFY(cText.find("<device id=\"1\">\r\n        <kit>kitres://{aaaa}</kit>\r\n        <uri>device://sim/c<") != std::string::npos);
    QVERIFY(cText.find("id=\"2\"") == std::string::npos);
}

void TestManualDeviceList::removeUnlisted()
{
    // A missing file counts as an empty list, so the answer is "not listed" rather than a file
    // error, and the call must not create the file.
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "device://sim/a"), int(DS_DEVICE_NOT_LISTED));
    QVERIFY(!QFile::exists(QString::fromStdString(ds_device_list_path(m_cDatabase.c_str()))));
    const DeviceEntry cDevice = entry(s_pKitA, "device://sim/a", "board");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_DONE));
    const std::string cBefore = readAll();
    // The URI is listed, but under kit A; both parts have to match for a removal.
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitB, "device://sim/a"), int(DS_DEVICE_NOT_LISTED));
    // Compared as given: callers pass the URI in lower case.
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "DEVICE://SIM/A"), int(DS_DEVICE_NOT_LISTED));
    QCOMPARE(readAll(), cBefore);
}

// An entry counts if it is a device element with a non-empty kit, URI and description. The id
// attribute is not required, so of the six elements the first and the last remain.
void TestManualDeviceList::readerSkipsIncompleteDevices()
{
    writeFile("<devices>"
              "<device id=\"0\"><kit>kitres://{aaaa}</kit><uri>device://sim/ok</uri><description>ok</description></device>"
              "<device id=\"1\"><kit>kitres://{aaaa}</kit><uri>device://sim/nodesc</uri><description/></device>"
              "<device id=\"2\"><kit>kitres://{aaaa}</kit><description>no uri</description></device>"
              "<device id=\"3\"><kit></kit><uri>device://sim/nokit</uri><description>x</description></device>"
              "<other><kit>kitres://{aaaa}</kit><uri>device://sim/other</uri><description>x</description></other>"
              "<device><kit>kitres://{aaaa}</kit><uri>Device://Sim/Last</uri><description>no id</description></device>"
              "</devices>");
    std::vector<DeviceListEntry> cAll;
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QCOMPARE(uris(cAll), QStringList({"device://sim/ok", "device://sim/last"}));
    // The next change rewrites the list without the dropped devices.
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "device://sim/ok"), int(DS_DEVICE_DONE));
    const std::string cText = readAll();
    QVERIFY(cText.find("nodesc") == std::string::npos && cText.find("other") == std::string::npos);
    // A removal writes back the entries as the reader returned them, so the URI is now stored in
    // lower case, unlike one just added, which keeps its spelling.
    QVERIFY(cText.find("Device://Sim/Last") == std::string::npos && cText.find("device://sim/last") != std::string::npos);
}

// Well-formed XML with another root is taken for a foreign file: reading fails outright, and
// adding and removing are refused without touching it.
void TestManualDeviceList::otherRootElement()
{
    const QByteArray cContent("<settings><device id=\"0\"/></settings>");
    writeFile(cContent);
    std::vector<DeviceListEntry> cAll;
    QVERIFY(!ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QVERIFY(cAll.empty());
    const DeviceEntry cDevice = entry(s_pKitA, "device://sim/a", "board");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_FILE_ERROR));
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "device://sim/a"), int(DS_DEVICE_FILE_ERROR));
    QCOMPARE(readAll(), cContent.toStdString());
}

// Read as an empty list (the kit's own devices are still listed), but never written over: it may hold every
// hand-entered device of a list damaged by one bad character.
void TestManualDeviceList::unparsableFileIsEmpty()
{
    // The undeclared entity &bad; makes the XML malformed after one complete device, so the empty
    // result shows that entries parsed before the error are dropped too.
    const QByteArray cContent("<devices><device id=\"0\"><kit>kitres://{a}</kit><uri>device://sim/x</uri>"
                              "<description>mine</description></device><device id=\"1\"><kit>&bad;</kit></devices>");
    writeFile(cContent);
    std::vector<DeviceListEntry> cAll;
    // Reading succeeds here, whereas a foreign root element makes it return false.
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QVERIFY(cAll.empty());
    const DeviceEntry cDevice = entry(s_pKitA, "device://sim/a", "board");
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_FILE_ERROR));
    // The file's state decides before any matching: this kit is not in the file, which has {a},
    // yet the result is a file error and not DS_DEVICE_NOT_LISTED.
    QCOMPARE(ds_remove_manual_device(m_cDatabase.c_str(), s_pKitA, "device://sim/x"), int(DS_DEVICE_FILE_ERROR));
    QCOMPARE(readAll(), cContent.toStdString());
}

// The list's folder has to exist beforehand. Writing fails without it, even for an empty list, and
// adding passes that failure on as a file error.
void TestManualDeviceList::unwritableFolder()
{
    const std::string cDatabase = m_pFolder->filePath(QStringLiteral("missing/db.xml")).toStdString();
    const DeviceEntry cDevice = entry(s_pKitA, "device://sim/a", "board");
    QCOMPARE(ds_add_manual_device(cDatabase.c_str(), &cDevice), int(DS_DEVICE_FILE_ERROR));
    QVERIFY(!ds_write_device_list(cDatabase.c_str(), {}));
}

// Fields filled to the last byte have no terminator, so their length must be bounded by the field
// size: 128 for kit and URI, 64 for the description. An unbounded string read would run on from
// one field into the next.
void TestManualDeviceList::fullFieldsWithoutTerminator()
{
    DeviceEntry cDevice;
    // Filling from the start of the struct relies on kit being its first member.
    std::memset(&cDevice, 'k', sizeof(cDevice.kit));
    std::memset(cDevice.uri, 'u', sizeof(cDevice.uri));
    std::memset(cDevice.description, 'd', sizeof(cDevice.description));
    QCOMPARE(ds_add_manual_device(m_cDatabase.c_str(), &cDevice), int(DS_DEVICE_DONE));
    std::vector<DeviceListEntry> cAll;
    QVERIFY(ds_read_device_list(m_cDatabase.c_str(), nullptr, cAll));
    QCOMPARE(cAll.size(), size_t(1));
    QCOMPARE(cAll[0].kit, std::string(128, 'k'));
    QCOMPARE(cAll[0].uri, std::string(128, 'u'));
    QCOMPARE(cAll[0].description, std::string(64, 'd'));
}

QTEST_GUILESS_MAIN(TestManualDeviceList)
#include "tst_manualdevicelist.moc"
