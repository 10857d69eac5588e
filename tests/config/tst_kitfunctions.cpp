/*
 * Runs the C functions for opening, searching, listing and freeing kits against small kits written
 * into a temporary folder, and checks their result codes, the data they return and the blocks they
 * hand out. Before a test, init makes the folder, points ZELK_REGISTRY_FILE at a file in it,
 * writes the kits "lookup" and "kit" and notes how many blocks the manager holds. Cleanup compares
 * that number again, so a test that keeps a returned block fails. The look-up tests and the layout
 * test read "lookup"; the others work mainly on "kit" and on folders they fill themselves.
 */
#include "KitFixture.h"
#include "config/DevkitFunctions.h"
#include "config/KitLoadScope.h"
#include "config/WinDevkitManager.h"
#include "config/XMLdocument.h"

#include "platform/RegistryKey.h"

#include <QtTest>

using namespace Morvanth::Config;
using namespace KitFixture;
using Pool = DevkitManager::Pool;

namespace {

// The tree of the look-up tests: the commands of the documented example, then one case per rule.
const std::string kLookupKit =
    "<root><commands><command name=\"build\"><run>make</run></command><x>1</x></commands>"
    "<plugins><debug><a name=\"system\">named</a><system>element</system></debug>"
    "<other><entry name=\"system\">attribute</entry></other></plugins>"
    "<path>  tools/x\t</path><empty><item name=\"\">e</item></empty><mixed>top<child>c</child></mixed></root>";

// The dk_ functions must allocate from this same instance, since the tests compare its block
// counts before and after their calls.
DevkitManager& manager()
{
    return WinDevkitManager::instance();
}

// Adds up the pools named here, so a change shows that a block was left or lost but not in which
// pool. A pool missing from the list would escape the check in cleanup.
std::size_t blocks()
{
    std::size_t count = 0;
    for (Pool pool : {Pool::KitLists, Pool::KitRecords, Pool::ExtensionRecords, Pool::Texts, Pool::PairLists})
        count += manager().blockCount(pool);
    return count;
}

QStringList pairs(const DK_LIST* in_pList)
{
    QStringList texts;
    for (std::uint64_t i = 0; in_pList && i < in_pList->count; ++i)
        texts << QString::fromUtf8(in_pList->items[2 * i]) + "=" + QString::fromUtf8(in_pList->items[2 * i + 1]);
    return texts;
}

// The values pass through int columns and index the names array in freeFunctions_data, so their
// order must match that array.
enum Kind { List, Value, Kit, KitList };

// The free functions take the address of a typed pointer and may clear it. The pointer is
// therefore copied into the right type and written back afterwards, so the caller sees whether it
// was cleared or left alone.
int freeAs(Kind in_nKind, void*& io_pBlock)
{
    int result = DK_FAILED;
    switch (in_nKind) {
    case List: {
        auto* list = static_cast<DK_LIST*>(io_pBlock);
        result = dk_free_list(&list);
        io_pBlock = list;
        break;
    }
    case Value: {
        auto* value = static_cast<char*>(io_pBlock);
        result = dk_free_value(&value);
        io_pBlock = value;
        break;
    }
    case Kit:
    // Both kinds are a DK_KIT pointer; just the function called tells them apart.
    case KitList: {
        auto* kit = static_cast<DK_KIT*>(io_pBlock);
        result = in_nKind == Kit ? dk_free_kit(&kit) : dk_free_kit_list(&kit);
        io_pBlock = kit;
        break;
    }
    }
    return result;
}

// The no-root document stands for a tree whose <root> is gone.
DK_HANDLE makeHandle(const QString& in_cKind, const std::string& in_cKitFolder)
{
    if (in_cKind == "invalid")
        return DK_INVALID_HANDLE;
    if (in_cKind == "null")
        return nullptr;
    if (in_cKind == "no root") {
        // The document itself serves as the handle. The test that asked for it passes it to
        // dk_close like an opened kit, so it must live on the heap.
        auto* document = new DevkitManager::XMLdocument("none.xml");
        document->Parse("<other/>");
        return document;
    }
    return dk_open(nullptr, in_cKitFolder.c_str());
}

} // namespace

// Qt Test calls init and cleanup around each data row too, so a row has its own folder, registry
// file and block count and cannot depend on what an earlier row registered.
class KitFunctionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void getValue_data();
    void getValue();
    void find_data();
    void find();
    void listLayout();
    void handleArguments_data();
    void handleArguments();
    void otherArguments();
    void freeFunctions_data();
    void freeFunctions();
    void kitRecordOwnsExtensionRecords();
    void getKitWithoutDescription();
    void listKitsSkipsUnreadableEntry();
    void loadScope();

private:
    // Builds a path and checks nothing: "none" is used on purpose as a folder that does not exist.
    // The string is a temporary, so its c_str() is good just within the call it is passed to.
    std::string folder(const char* in_pName) const { return m_pDir->filePath(in_pName).toStdString(); }
    void writeKit(const char* in_pName, const std::string& in_cSdk);

    // Made in init and deleted in cleanup; the deletion also removes the folder with the kits and
    // the registry file.
    QTemporaryDir* m_pDir = nullptr;
    // Number of blocks held when init ends, the base for the comparisons in cleanup and
    // freeFunctions.
    std::size_t m_nBlocks = 0;
};

void KitFunctionsTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // A new path for each run keeps registered kits apart: otherArguments expects an empty kit
    // list, and listKitsSkipsUnreadableEntry expects exactly two entries.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_pDir->filePath("registry.json")));
    writeKit("lookup", kLookupKit);
    writeKit("kit", kitXml("{K}", "amd64", "<plugins><extensions><path>./ext</path></extensions></plugins>"));
    QVERIFY(Maker::writeFile(folder("kit") + "/ext/e.xml",
                             "<root><ext_id><uuid>{E}</uuid><devkit>{Fam}</devkit></ext_id></root>"));
    // Taken last, so blocks held from before or during the setup belong to the base and are not
    // counted against the test.
    m_nBlocks = blocks();
}

void KitFunctionsTest::cleanup()
{
    QCOMPARE(blocks(), m_nBlocks);
    qunsetenv("ZELK_REGISTRY_FILE");
    delete m_pDir;
    m_pDir = nullptr;
}

void KitFunctionsTest::writeKit(const char* in_pName, const std::string& in_cSdk)
{
    QVERIFY(Maker::writeFile(folder(in_pName) + "/sdk.xml", in_cSdk));
}

// In the DK_NOT_FOUND rows the value column is a filler; getValue compares it only when a text was
// returned.
void KitFunctionsTest::getValue_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("value");

    QTest::newRow("element name") << "kit://commands/x" << int(DK_OK) << "1";
    QTest::newRow("name attribute") << "kit://commands/build/run" << int(DK_OK) << "make";
    // Under debug, the element a with name="system" comes first and the element system second. The
    // result "element" shows that element names are tried over all siblings before name attributes
    // are.
    QTest::newRow("element name before an earlier name attribute") << "kit://plugins/debug/system" << int(DK_OK)
                                                                   << "element";
    QTest::newRow("name attribute when no element has the name") << "kit://plugins/other/system" << int(DK_OK)
                                                                 << "attribute";
    QTest::newRow("text trimmed") << "kit://path" << int(DK_OK) << "tools/x";
    QTest::newRow("text before children") << "kit://mixed" << int(DK_OK) << "top";
    // The element build has a child but no text of its own. That is a successful look-up with an
    // empty string, not a missing key.
    QTest::newRow("element without text") << "kit://commands/build" << int(DK_OK) << "";
    QTest::newRow("empty path is root") << "kit://" << int(DK_OK) << "";
    QTest::newRow("trailing slash") << "kit://commands/x/" << int(DK_OK) << "1";
    // A star segment does not descend: the look-up stays at commands and then finds x there, as if
    // the star were not written.
    QTest::newRow("star stays") << "kit://commands/*/x" << int(DK_OK) << "1";
    // One trailing slash is dropped, which leaves the segments "empty" and "". The empty segment
    // then matches the item whose name attribute is empty.
    QTest::newRow("empty segment names an empty name") << "kit://empty//" << int(DK_OK) << "e";
    QTest::newRow("empty segment, no empty name") << "kit://commands//x" << int(DK_NOT_FOUND) << "";
    QTest::newRow("text before the scheme") << "sdk:kit://commands/x" << int(DK_OK) << "1";
    QTest::newRow("without scheme") << "commands/x" << int(DK_OK) << "1";
    // The scheme is matched by case, so this text counts as a plain path, and no element is called
    // "KIT:".
    QTest::newRow("scheme in other case") << "KIT://commands/x" << int(DK_NOT_FOUND) << "";
    QTest::newRow("element name in other case") << "kit://Commands/x" << int(DK_NOT_FOUND) << "";
    QTest::newRow("attribute in other case") << "kit://commands/Build/run" << int(DK_NOT_FOUND) << "";
    QTest::newRow("missing key") << "kit://commands/missing" << int(DK_NOT_FOUND) << "";
    QTest::newRow("below a missing key") << "kit://missing/x" << int(DK_NOT_FOUND) << "";
}

void KitFunctionsTest::getValue()
{
    QFETCH(QString, uri);
    QFETCH(int, result);
    QFETCH(QString, value);

    const DK_HANDLE kit = dk_open(nullptr, folder("lookup").c_str());
    QVERIFY(kit != DK_INVALID_HANDLE);
    char* text = nullptr;
    QCOMPARE(dk_get_value(kit, uri.toUtf8().constData(), &text), result);
    // Ties the pointer to the result: an empty value still comes as a block that must be freed,
    // while a failed look-up leaves the pointer null.
    QCOMPARE(text != nullptr, result == DK_OK);
    if (text) {
        QCOMPARE(QString::fromUtf8(text), value);
        QCOMPARE(dk_free_value(&text), int(DK_OK));
        QVERIFY(!text);
    }
    QCOMPARE(dk_close(kit), int(DK_OK));
}

// A plain path lists the direct children, and a star as last segment lists the descendants that
// have text. The value "*" stands for a child that has children but no text.
void KitFunctionsTest::find_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("pairs");

    QTest::newRow("children") << "kit://commands" << int(DK_OK)
                              << QStringList{"kit://commands/build=*", "kit://commands/x=1"};
    QTest::newRow("children, trailing slash") << "kit://commands/" << int(DK_OK)
                                              << QStringList{"kit://commands/build=*", "kit://commands/x=1"};
    // The element build has no text, so it yields no pair of its own here; its child run does.
    QTest::newRow("recursive") << "kit://commands/*" << int(DK_OK)
                               << QStringList{"kit://commands/build/run=make", "kit://commands/x=1"};
    QTest::newRow("element with text and children")
        << "kit://mixed" << int(DK_OK) << QStringList{"kit://mixed/child=c"};
    QTest::newRow("named by attribute, empty name") << "kit://empty" << int(DK_OK) << QStringList{"kit://empty/=e"};
    QTest::newRow("root") << "kit://" << int(DK_OK)
                          << QStringList{"kit://commands=*", "kit://plugins=*", "kit://path=tools/x", "kit://empty=*",
                                         "kit://mixed=top"};
    QTest::newRow("whole kit") << "kit://*" << int(DK_OK)
                               << QStringList{"kit://commands/build/run=make", "kit://commands/x=1",
                                              "kit://plugins/debug/system=named", "kit://plugins/debug/system=element",
                                              "kit://plugins/other/system=attribute", "kit://path=tools/x",
                                              "kit://empty/=e", "kit://mixed=top", "kit://mixed/child=c"};
    // The keys are built on the pattern as given, so without a scheme there they have none either.
    QTest::newRow("without scheme") << "commands" << int(DK_OK) << QStringList{"commands/build=*", "commands/x=1"};
    QTest::newRow("element without children") << "kit://commands/x" << int(DK_EMPTY) << QStringList();
    QTest::newRow("recursive, without children") << "kit://commands/x/*" << int(DK_EMPTY) << QStringList();
    // A search does not tell a missing element from one without children; both give DK_EMPTY,
    // where dk_get_value reports DK_NOT_FOUND for a missing key.
    QTest::newRow("nothing there") << "kit://missing" << int(DK_EMPTY) << QStringList();
    QTest::newRow("other case") << "kit://COMMANDS" << int(DK_EMPTY) << QStringList();
    // The star works only as a segment of its own; here it is part of a name that no element has.
    QTest::newRow("star glued to a name") << "kit://commands*" << int(DK_EMPTY) << QStringList();
}

void KitFunctionsTest::find()
{
    QFETCH(QString, pattern);
    QFETCH(int, result);
    QFETCH(QStringList, pairs);

    const DK_HANDLE kit = dk_open(nullptr, folder("lookup").c_str());
    DK_LIST* list = nullptr;
    QCOMPARE(dk_find(kit, pattern.toUtf8().constData(), &list), result);
    // The fetched variable hides the helper of the same name, hence the leading colons. On
    // DK_EMPTY the list must still be null for the comparison with no pairs to hold.
    QCOMPARE(::pairs(list), pairs);
    if (list) {
        QCOMPARE(dk_free_list(&list), int(DK_OK));
        QVERIFY(!list);
    }
    QCOMPARE(dk_close(kit), int(DK_OK));
}

// One block: the two fields, the pointers right behind them, then the texts, key and value after each other.
void KitFunctionsTest::listLayout()
{
    const DK_HANDLE kit = dk_open(nullptr, folder("lookup").c_str());
    DK_LIST* list = nullptr;
    QCOMPARE(dk_find(kit, "kit://commands", &list), int(DK_OK));
    QCOMPARE(list->count, std::uint64_t(2));
    QCOMPARE(static_cast<void*>(list->items), static_cast<void*>(list + 1));
    const char* text = reinterpret_cast<const char*>(list->items + 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(static_cast<const void*>(list->items[i]), static_cast<const void*>(text));
        text += std::strlen(text) + 1;
    }
    // The manager knows the block by the address of the list. Pointers and texts lie inside it, so
    // one call to dk_free_list releases everything.
    QVERIFY(manager().holds(Pool::PairLists, list));
    QCOMPARE(dk_free_list(&list), int(DK_OK));
    QCOMPARE(dk_close(kit), int(DK_OK));
}

// The flags column matters only for the info rows; the close, find and value rows fill it with 0.
void KitFunctionsTest::handleArguments_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<bool>("withUri");
    QTest::addColumn<bool>("withOut");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("flags");   // dk_get_info

    QTest::newRow("close -1") << "close" << "invalid" << true << true << int(DK_FAILED) << 0;
    QTest::newRow("close null") << "close" << "null" << true << true << int(DK_NULL_HANDLE) << 0;
    QTest::newRow("close no root") << "close" << "no root" << true << true << int(DK_OK) << 0;
    QTest::newRow("close kit") << "close" << "kit" << true << true << int(DK_OK) << 0;
    for (const char* function : {"find", "value"}) {
        const QString name = function;
        QTest::addRow("%s -1", function) << name << "invalid" << true << true << int(DK_FAILED) << 0;
        QTest::addRow("%s without URI", function) << name << "kit" << false << true << int(DK_FAILED) << 0;
        QTest::addRow("%s without out", function) << name << "kit" << true << false << int(DK_FAILED) << 0;
        QTest::addRow("%s null", function) << name << "null" << true << true << int(DK_NULL_HANDLE) << 0;
        // With both faults present the missing URI decides: DK_FAILED, not the DK_NULL_HANDLE of
        // the row before.
        QTest::addRow("%s null without URI", function) << name << "null" << false << true << int(DK_FAILED) << 0;
        QTest::addRow("%s no root", function) << name << "no root" << true << true << int(DK_CORRUPTED) << 0;
        QTest::addRow("%s kit", function) << name << "kit" << true << true << int(DK_OK) << 0;
    }
    QTest::newRow("info -1") << "info" << "invalid" << true << true << int(DK_FAILED) << 0;
    QTest::newRow("info without out") << "info" << "kit" << true << false << int(DK_FAILED) << 0;
    // Unlike find and value, info answers a null handle with DK_FAILED, yet it still fills the
    // record and says why in the flags. The no-root row also fills it.
    QTest::newRow("info null") << "info" << "null" << true << true << int(DK_FAILED) << int(DK_FLAG_NO_DEFINITION);
    QTest::newRow("info no root") << "info" << "no root" << true << true << int(DK_CORRUPTED)
                                  << int(DK_FLAG_ID_MISSING);
    QTest::newRow("info kit") << "info" << "kit" << true << true << int(DK_OK) << 0;
}

// Refused calls leave the out argument as it was.
void KitFunctionsTest::handleArguments()
{
    QFETCH(QString, function);
    QFETCH(QString, handle);
    QFETCH(bool, withUri);
    QFETCH(bool, withOut);
    QFETCH(int, result);
    QFETCH(int, flags);

    const DK_HANDLE kit = makeHandle(handle, folder("kit"));
    const char* uri = withUri ? "kit://id" : nullptr;
    // The out arguments start at local objects and the flags at 0xFFFF, so an untouched argument
    // can be told from one that was written, even with null or zero.
    DK_LIST untouchedList{};
    DK_LIST* list = &untouchedList;
    char untouchedText[] = "untouched";
    char* text = untouchedText;
    DK_INFO info{};
    info.flags = 0xFFFF;
    // The handle is used up by this call, so the test ends here and does not reach the dk_close at
    // the end.
    if (function == "close") {
        QCOMPARE(dk_close(kit), result);
        return;
    }
    if (function == "find")
        QCOMPARE(dk_find(kit, uri, withOut ? &list : nullptr), result);
    else if (function == "value")
        QCOMPARE(dk_get_value(kit, uri, withOut ? &text : nullptr), result);
    else
        QCOMPARE(dk_get_info(kit, withOut ? &info : nullptr), result);

    // The argument that the function did not fill still points at a local object, and freeing that
    // must be refused. After a successful find, for example, the list is freed and the text gives
    // DK_FAILED.
    if (result == DK_OK) {
        QCOMPARE(dk_free_list(&list), function == "find" ? int(DK_OK) : int(DK_FAILED));
        QCOMPARE(dk_free_value(&text), function == "value" ? int(DK_OK) : int(DK_FAILED));
    } else {
        QCOMPARE(list, &untouchedList);
        QCOMPARE(text, untouchedText);
    }
    // Only these two flags are compared, so others may be set. The record is checked for the
    // failing null and no-root handles as well, where the uri must be empty; -1 is left out
    // because it leaves the record alone.
    if (function == "info" && withOut && handle != "invalid") {
        QCOMPARE(int(info.flags & (DK_FLAG_NO_DEFINITION | DK_FLAG_ID_MISSING)), flags);
        QCOMPARE(QString(info.uri), result == DK_OK ? QString("kitres://{k}") : QString());
        QVERIFY(!info.next);
    }
    if (function == "info" && handle == "invalid")
        QCOMPARE(info.flags, std::uint16_t(0xFFFF));
    // The other two handles, -1 and null, stand for no document, so there is nothing to close.
    if (handle == "kit" || handle == "no root")
        QCOMPARE(dk_close(kit), int(DK_OK));
}

void KitFunctionsTest::otherArguments()
{
    DK_KIT untouched{};
    DK_KIT* kit = &untouched;
    QCOMPARE(dk_open(nullptr, nullptr), DK_INVALID_HANDLE);
    QCOMPARE(dk_open(nullptr, folder("none").c_str()), DK_INVALID_HANDLE);
    QCOMPARE(dk_get_kit(nullptr, nullptr, &kit), int(DK_FAILED));
    QCOMPARE(dk_get_kit(nullptr, folder("kit").c_str(), nullptr), int(DK_FAILED));
    QCOMPARE(dk_list_kits(nullptr, nullptr), int(DK_FAILED));
    // No kit has been registered in this test, so the list is empty, and the next line checks that
    // the out pointer was not touched.
    QCOMPARE(dk_list_kits(nullptr, &kit), int(DK_EMPTY));
    QCOMPARE(kit, &untouched);
    QCOMPARE(dk_check_compatibility(nullptr, nullptr, "{x}", true), int(DK_FAILED));
    // Without an id to compare, the kit passes; the next line gives an id the kit does not match.
    // The same call with true as last argument gives DK_CHECKSUM, so that argument adds a check
    // which this kit does not pass.
    QCOMPARE(dk_check_compatibility(nullptr, folder("kit").c_str(), nullptr, false), int(DK_OK));
    QCOMPARE(dk_check_compatibility(nullptr, folder("kit").c_str(), "{x}", false), int(DK_INCOMPATIBLE));
    QCOMPARE(dk_check_compatibility(nullptr, folder("none").c_str(), nullptr, false), int(DK_FAILED));
    QCOMPARE(dk_check_compatibility(nullptr, folder("kit").c_str(), nullptr, true), int(DK_CHECKSUM));
    QCOMPARE(dk_list_installed(nullptr), int(DK_FAILED));
    QCOMPARE(dk_add_kit(nullptr), int(DK_FAILED));
    QCOMPARE(dk_remove_kit(nullptr), int(DK_FAILED));
    // The answer is 0, that is "not changed", rather than an error code; dk_unwatch_kits does
    // report the unknown watch.
    QCOMPARE(dk_kits_changed(DK_INVALID_WATCH), 0);
    QCOMPARE(dk_unwatch_kits(DK_INVALID_WATCH), int(DK_NOT_FOUND));
    QCOMPARE(dk_free_kit(nullptr), int(DK_FAILED));
    QCOMPARE(dk_free_kit_list(nullptr), int(DK_FAILED));
    QCOMPARE(dk_free_value(nullptr), int(DK_FAILED));
    QCOMPARE(dk_free_list(nullptr), int(DK_FAILED));
    // A valid address that holds a null pointer is refused just like a null address.
    DK_KIT* none = nullptr;
    QCOMPARE(dk_free_kit(&none), int(DK_FAILED));
    QCOMPARE(dk_free_kit_list(&none), int(DK_FAILED));
    QCOMPARE(manager().roots(), static_cast<const DK_LIST*>(nullptr));
}

// Crosses the four kinds with the four free functions, 16 rows, of which the four with equal kinds
// skip the wrong-kind step.
void KitFunctionsTest::freeFunctions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("freedAs");

    const char* names[] = {"list", "value", "kit", "kit list"};
    for (int kind : {List, Value, Kit, KitList}) {
        for (int freedAs : {List, Value, Kit, KitList})
            QTest::addRow("%s freed as %s", names[kind], names[freedAs]) << kind << freedAs;
    }
}

// Only the free function of the block's kind releases it and clears the pointer; a second free of the same
// block is refused.
void KitFunctionsTest::freeFunctions()
{
    QFETCH(int, kind);
    QFETCH(int, freedAs);

    // Needed for the kit list, which reads the registered kits; the other kinds open the folder
    // directly.
    QCOMPARE(dk_add_kit(folder("kit").c_str()), int(DK_OK));
    const DK_HANDLE handle = dk_open(nullptr, folder("kit").c_str());
    void* block = nullptr;
    DK_LIST* list = nullptr;
    char* value = nullptr;
    DK_KIT* kit = nullptr;
    switch (Kind(kind)) {
    case List:
        QCOMPARE(dk_find(handle, "kit://id", &list), int(DK_OK));
        block = list;
        break;
    case Value:
        QCOMPARE(dk_get_value(handle, "kit://id/uuid", &value), int(DK_OK));
        block = value;
        break;
    case Kit:
        QCOMPARE(dk_get_kit(nullptr, folder("kit").c_str(), &kit), int(DK_OK));
        block = kit;
        break;
    case KitList:
        QCOMPARE(dk_list_kits(nullptr, &kit), int(DK_OK));
        QVERIFY(kit && !kit->next);
        block = kit;
        break;
    }
    // Closing comes before the block is checked and freed, so the block must not depend on the
    // handle it came from.
    QCOMPARE(dk_close(handle), int(DK_OK));
    QVERIFY(block);
    // The kit must have an extension record here; otherwise the later count could not show that
    // freeing the kit releases that record too.
    if (kind == Kit || kind == KitList)
        QVERIFY(kit->info.next);
    const std::size_t held = blocks();

    void* pointer = block;
    // A refused call must change neither the pointer nor the number of blocks, and the block must
    // still be freeable by its own function below.
    if (kind != freedAs) {
        QCOMPARE(freeAs(Kind(freedAs), pointer), int(DK_FAILED));
        QCOMPARE(pointer, block);
        QCOMPARE(blocks(), held);
    }
    QCOMPARE(freeAs(Kind(kind), pointer), int(DK_OK));
    QCOMPARE(pointer, static_cast<void*>(nullptr));
    QCOMPARE(blocks(), m_nBlocks);
    // The successful call cleared the pointer, so the old address is put back to try a second free
    // with it.
    pointer = block;
    QCOMPARE(freeAs(Kind(kind), pointer), int(DK_FAILED));
    QCOMPARE(pointer, block);
}

// The extension record hangs on info.next and has a pool of its own, but the caller frees just the
// kit: the count in that pool goes from 1 to 0 with dk_free_kit.
void KitFunctionsTest::kitRecordOwnsExtensionRecords()
{
    DK_KIT* kit = nullptr;
    QCOMPARE(dk_get_kit(nullptr, folder("kit").c_str(), &kit), int(DK_OK));
    QCOMPARE(QString(kit->path), QString::fromStdString(folder("kit")));
    QCOMPARE(QString(kit->info.uri), QString("kitres://{k}"));
    QVERIFY(kit->info.next);
    QCOMPARE(QString(kit->info.next->uri), QString("kitres://{e}"));
    QCOMPARE(manager().blockCount(Pool::ExtensionRecords), std::size_t(1));
    QVERIFY(manager().holds(Pool::KitRecords, kit));
    QCOMPARE(dk_free_kit(&kit), int(DK_OK));
    QCOMPARE(manager().blockCount(Pool::ExtensionRecords), std::size_t(0));
}

// A failed call can still return a record that the caller must free. A missing folder gives
// DK_FAILED with a record whose path is empty, whereas a null folder in otherArguments gives the
// same code and leaves the pointer alone.
void KitFunctionsTest::getKitWithoutDescription()
{
    DK_KIT* kit = nullptr;
    QCOMPARE(dk_get_kit(nullptr, folder("none").c_str(), &kit), int(DK_FAILED));
    QVERIFY(kit);
    QCOMPARE(QString(kit->path), QString());
    QCOMPARE(dk_free_kit(&kit), int(DK_OK));

    // This description can be read but has no id, hence DK_CORRUPTED and the flag instead of
    // DK_FAILED. The pointer can be used again because dk_free_kit cleared it.
    writeKit("broken", "<root><info><name>N</name></info></root>");
    QCOMPARE(dk_get_kit(nullptr, folder("broken").c_str(), &kit), int(DK_CORRUPTED));
    QVERIFY(kit->info.flags & DK_FLAG_ID_MISSING);
    QCOMPARE(QString(kit->path), QString());
    QCOMPARE(dk_free_kit(&kit), int(DK_OK));
}

void KitFunctionsTest::listKitsSkipsUnreadableEntry()
{
    QCOMPARE(dk_add_kit(folder("kit").c_str()), int(DK_OK));
    QVERIFY(QDir().mkpath(m_pDir->filePath("empty folder")));
    // The entry is written directly to the registry because it has to name a folder that exists
    // but holds no sdk.xml.
    const Platform::RegistryKey broken = Platform::RegistryKey::create(
        Platform::Registry::CurrentUser, Platform::Registry::View64, "SOFTWARE\\Tarnwick\\SDK\\{broken}");
    QVERIFY(broken.writeString("Platform", "win_64"));
    QVERIFY(broken.writeString("InstallDir", m_pDir->filePath("empty folder").replace('/', '\\')));

    DK_LIST* installed = nullptr;
    QCOMPARE(dk_list_installed(&installed), int(DK_OK));
    // This function counts registry entries, so the broken one is included. The call to
    // dk_list_kits below reads the kits themselves and returns just one of the two.
    QCOMPARE(installed->count, std::uint64_t(2));
    QCOMPARE(dk_free_list(&installed), int(DK_OK));

    DK_KIT* kits = nullptr;
    QCOMPARE(dk_list_kits(nullptr, &kits), int(DK_OK));
    QVERIFY(kits && !kits->next);
    QCOMPARE(QString(kits->info.uri), QString("kitres://{k}"));
    QCOMPARE(QString(kits->path), QString::fromStdString(folder("kit")));
    QCOMPARE(manager().blockCount(Pool::KitLists), std::size_t(1));
    QCOMPARE(dk_free_kit_list(&kits), int(DK_OK));
    QVERIFY(!kits);

    // The key of a registered kit is named after its id in lower case. With it gone only the
    // broken entry is left, so the result is DK_EMPTY and the pointer stays null, not a list
    // without kits.
    QVERIFY(Platform::RegistryKey::open(Platform::Registry::CurrentUser, Platform::Registry::View64,
                                        "SOFTWARE\\Tarnwick\\SDK")
                .deleteSubKey("{k}"));
    kits = nullptr;
    QCOMPARE(dk_list_kits(nullptr, &kits), int(DK_EMPTY));
    QVERIFY(!kits);
}

// Within a load scope a kit is merged once for calls with the same roots, as its files were then; the first
// opening takes that tree over, later ones merge again; after the scope the files are read anew.
void KitFunctionsTest::loadScope()
{
    writeKit("aliased", kitXml("{A}", "amd64", "<plugins><extensions><path>more://x</path></extensions></plugins>"));
    for (const std::string name : {"one", "two"})
        QVERIFY(Maker::writeFile(folder(name.c_str()) + "/x/m.xml", "<root>" + marker(name) + "</root>"));
    const RootList one({{"more", folder("one")}});
    const RootList two({{"more", folder("two")}});
    const std::string kit = folder("aliased");
    // The markers tell which file, and which state of it, went into the opened tree. They are
    // copied into the list before dk_close, as the tree must not be read after that.
    const auto openedMarkers = [&kit](const RootList& in_cRoots) {
        const DK_HANDLE handle = dk_open(in_cRoots.list(), kit.c_str());
        const QStringList texts = markers(static_cast<DevkitManager::XMLdocument*>(handle)->root());
        dk_close(handle);
        return texts;
    };
    {
        const KitLoadScope scope;
        DK_KIT* record = nullptr;
        // This call merges the kit while the file still says "one". The record is freed at once,
        // but the scope keeps the tree.
        QCOMPARE(dk_get_kit(one.list(), kit.c_str(), &record), int(DK_OK));
        QCOMPARE(dk_free_kit(&record), int(DK_OK));
        QVERIFY(Maker::writeFile(folder("one") + "/x/m.xml", "<root>" + marker("changed") + "</root>"));
        // Uses the same roots, so it works on the kept tree and must leave it there for the first
        // opening.
        QCOMPARE(dk_check_compatibility(one.list(), kit.c_str(), nullptr, false), int(DK_OK));
        // Other roots need a merge of their own, so the tree kept for the first roots is neither
        // returned nor used up.
        QCOMPARE(openedMarkers(two), QStringList{"two"});
        // Still "one" although the file already says "changed": this opening takes over the tree
        // merged before the change. The next opening finds none and reads the file again.
        QCOMPARE(openedMarkers(one), QStringList{"one"});
        QCOMPARE(openedMarkers(one), QStringList{"changed"});
    }
    QVERIFY(Maker::writeFile(folder("two") + "/x/m.xml", "<root>" + marker("later") + "</root>"));
    QCOMPARE(openedMarkers(two), QStringList{"later"});
}

// The tests need no window system, so this main creates a QCoreApplication. The .moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(KitFunctionsTest)
#include "tst_kitfunctions.moc"
