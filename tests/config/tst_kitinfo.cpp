/*
 * Tests how a kit's description files become a DK_INFO record, with a chain of further records for
 * its extensions, and how a uuid is checked against a kit. The getInfo rows read one XML text
 * through loadFile and compare record fields and the changed tree with "name=value" checks. The
 * chain tests have Maker write a whole kit into a temporary folder, sometimes edit a file
 * afterwards, and then read it through WinDevkitManager::kitInfo. Expected files must be written
 * before any edit, since the edit is what turns a valid kit into a changed one. The last test puts
 * the same kind of kit through checkCompatibility.
 */
#include "../tools/KitInfoText.h"
#include "KitFixture.h"
#include "config/KitCompatibility.h"
#include "config/KitFiles.h"
#include "config/MergeDumpMemo.h"
#include "config/WinDevkitManager.h"
#include "config/XMLdocument.h"

#include <QtTest>

#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Morvanth::Config;
using namespace KitFixture;

namespace {

// The uuid and family are in mixed case so that lower-casing shows in the record. Rows derive
// variants by replacing or removing exact pieces of this text, and QString does nothing when a
// piece isn't found, so a change of spelling here can quietly turn a row into the plain case.
const QString kId = "<id><uuid>{ABC}</uuid><devkit>{Fam}</devkit><version>1.2.3.4</version><build>77</build>"
                    "<build_time>1700000000</build_time><target>amd64</target></id>";
const QString kInfo = "<info><name>Kit</name><description>D</description><build>rel</build></info>";

// The fallback text differs from an empty value, so a misspelt field name fails even where a check
// such as "uri=" expects nothing.
QString field(const DK_INFO& in_cInfo, const QString& in_cName)
{
    for (const auto& pair : KitInfoText::fields(in_cInfo))
        if (in_cName == QString::fromStdString(pair.first))
            return QString::fromStdString(pair.second);
    return "<no field>";
}

// "tree:a/b" reads the compact text of <root><a><b> after the reading.
QString treeValue(DevkitManager::XMLdocument& in_cTree, const QString& in_cPath)
{
    const tinyxml2::XMLElement* element = in_cTree.root();
    for (const QString& name : in_cPath.split('/'))
        element = element ? element->FirstChildElement(name.toUtf8().constData()) : nullptr;
    return element ? compact(element) : "<none>";
}

// Changes a file's content while keeping it well-formed: an extra element goes in right after the
// root tag, so the file still loads but is no longer what was written. The file must contain a
// plain "<root>" tag, or the text goes back unchanged. A failed QVERIFY returns from this helper
// only, and the calling test runs on.
void breakFile(const QString& in_cPath)
{
    QFile file(in_cPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("<root>", "<root><edited/>");
    QVERIFY(Maker::writeFile(in_cPath.toStdString(), text.toStdString()));
}

// Describes an extension that gives no version and, by default, no target, so the tests can see
// what its record holds in their place.
Maker::DescriptionFile extensionFile(const std::string& in_cUuid, const std::string& in_cDevkit,
                                     const std::string& in_cTarget = std::string())
{
    Maker::DescriptionFile description = file("e.xml");
    Maker::Identity id;
    id.extension = true;
    id.uuid = in_cUuid;
    id.devkit = in_cDevkit;
    id.target = in_cTarget;
    id.name = "Extension";
    description.identity = id;
    return description;
}

// A kit in a temporary folder that is deleted with the fixture. Tests declare it before the
// manager and the locks, so that these are destroyed while the folder still exists.
struct ChainKit
{
    QTemporaryDir base;
    Maker::Kit kit = Maker::simpleKit(identity("{K}", "{Fam}"));

    // An extension needs both halves: the path in the kit's first file, which leads the reader to
    // the folder, and the folder with its description for writeKit to write.
    void addExtension(const std::string& in_cFolder, const Maker::DescriptionFile& in_cFile)
    {
        kit.folders[0].files[0].extensionPaths.push_back("./" + in_cFolder);
        kit.folders.push_back({in_cFolder, {in_cFile}});
    }
    std::string folder() const { return base.path().toStdString(); }
};

// Starts at the record after the given one, so the kit's own record is not in the list. The
// pointers are borrowed, and nothing here frees the records.
std::vector<const DK_INFO*> chain(const DK_INFO& in_cInfo)
{
    std::vector<const DK_INFO*> records;
    for (const DK_INFO* info = in_cInfo.next; info; info = info->next)
        records.push_back(info);
    return records;
}

} // namespace

// QtTest runs the private slots in the order of declaration and feeds each test from the slot of
// the same name ending in _data, so the two names must be kept in step.
class KitInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void getInfo_data();
    void getInfo();
    void getInfoWithoutTree();
    void kitFlags_data();
    void kitFlags();
    void extensionsNamingEachOther();
    void kitFolderLinkedAsExtension();
    void buildTextFromFileTime_data();
    void buildTextFromFileTime();
    void everyFolderGetsItsDump();
    void extensionRecordsWithCurrentDumps();
    void compatibility_data();
    void compatibility();
};

// A check is "field=value" or "tree:path=text", split at its first equals sign. $MTIME stands for
// the file's modification time in seconds, which is known only once getInfo has written the file.
void KitInfoTest::getInfo_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("checks");

    // The uri and group are lower-cased and prefixed, while the name keeps its case. Empty flags
    // mean that a strict reading found nothing to report.
    QTest::newRow("identity in lower case")
        << "<root>" + kId + kInfo + "</root>" << true << int(DK_OK)
        << QStringList{"uri=kitres://{abc}", "group=kitres://{fam}", "name=Kit", "description=D", "build_text=rel",
                       "version=1.2.3.4", "build=77", "build_time=1700000000", "target=amd64", "flags="};
    // A custom block extends the kit's values: its uuid follows the kit's after a colon, and its
    // name comes before the kit's, giving "Mine : Kit".
    QTest::newRow("custom uuid and name")
        << "<root>" + kId + kInfo + "<custom><id><uuid>{X1}</uuid></id><info><name>Mine</name></info></custom></root>"
        << true << int(DK_OK) << QStringList{"uri=kitres://{abc}:{x1}", "name=Mine : Kit", "flags=CUSTOM"};
    // The mere presence of the block sets the flag, even when it adds nothing to uri or name.
    QTest::newRow("empty custom") << "<root>" + kId + kInfo + "<custom/></root>" << true << int(DK_OK)
                                  << QStringList{"uri=kitres://{abc}", "name=Kit", "flags=CUSTOM"};
    // A name containing an at sign is replaced by the name of the folder that holds the file, here
    // "alpha", in the record and in the tree alike.
    QTest::newRow("name with at sign from folder")
        << "<root>" + kId + "<info><name>a@b</name><description>D</description></info></root>" << true << int(DK_OK)
        << QStringList{"name=alpha", "tree:info/name=<name>alpha</name>"};
    // The position matters as well as the value: the missing name goes in front of the existing
    // description, while the missing build text goes to the end.
    QTest::newRow("missing name inserted first")
        << "<root>" + kId + "<info><description>D</description></info></root>" << true << int(DK_OK)
        << QStringList{"name=alpha", "tree:info=<info><name>alpha</name><description>D</description><build>$MTIME</build></info>"};
    QTest::newRow("generic description")
        << "<root>" + kId + "<info><name>N</name><description>x@y</description></info></root>" << true << int(DK_OK)
        << QStringList{"description=Generic Extension", "tree:info/description=<description>Generic Extension</description>"};
    QTest::newRow("build text from modification time")
        << "<root>" + kId + "<info><name>N</name><build>@</build></info></root>" << true << int(DK_OK)
        << QStringList{"build_text=$MTIME", "tree:info/build=<build>$MTIME</build>"};
    // Each component is limited to 0 to 255 on its own, so 300 becomes 255 and -2 becomes 0, while
    // 1 and 4 stay.
    QTest::newRow("version components clamped")
        << "<root><id><uuid>u</uuid><devkit>d</devkit><version>1.300.-2.4</version><build>1</build>"
           "<build_time>2</build_time><target>amd64</target></id>" + kInfo + "</root>"
        << true << int(DK_OK) << QStringList{"version=1.255.0.4", "build=1", "build_time=2"};
    QTest::newRow("missing version numbers are 0")
        << "<root><id><uuid>u</uuid><devkit>d</devkit><version>5.6</version><build>1</build>"
           "<build_time>2</build_time><target>amd64</target></id>" + kInfo + "</root>"
        << true << int(DK_OK) << QStringList{"version=5.6.0.0"};
    QTest::newRow("no build time leaves numbers 0")
        << "<root><id><uuid>u</uuid><devkit>d</devkit><version>1.2.3.4</version><build>9</build>"
           "<target>amd64</target></id>" + kInfo + "</root>"
        << true << int(DK_OK) << QStringList{"version=0.0.0.0", "build=0", "build_time=0"};
    // The target is compared without regard to case but reported as written.
    QTest::newRow("target AMD64") << "<root>" + QString(kId).replace("amd64", "AMD64") + kInfo + "</root>" << true
                                  << int(DK_OK) << QStringList{"target=AMD64", "flags="};
    QTest::newRow("target x86") << "<root>" + QString(kId).replace("amd64", "x86") + kInfo + "</root>" << true
                                << int(DK_OK) << QStringList{"target=x86", "flags=NOT_AMD64"};
    QTest::newRow("no target") << "<root>" + QString(kId).remove("<target>amd64</target>") + kInfo + "</root>"
                               << false << int(DK_OK) << QStringList{"target=", "flags=NOT_AMD64"};
    // The group element is put first in the text, so this shows that devkit wins by its name and
    // not by its position.
    QTest::newRow("devkit wins over devkit_group")
        << "<root>" + QString(kId).replace("<devkit>", "<devkit_group>{G}</devkit_group><devkit>") + kInfo + "</root>"
        << true << int(DK_OK) << QStringList{"group=kitres://{fam}"};
    // Replacing "devkit>" catches the opening and the closing tag at once, because both end in
    // that text.
    QTest::newRow("devkit_group") << "<root>" + QString(kId).replace("devkit>", "devkit_group>") + kInfo + "</root>"
                                  << true << int(DK_OK) << QStringList{"group=kitres://{fam}"};
    // A strict failure still fills the record with what could be read, so a caller can say which
    // kit is incomplete.
    QTest::newRow("strict without family")
        << "<root>" + QString(kId).remove("<devkit>{Fam}</devkit>") + kInfo + "</root>" << true << int(DK_CORRUPTED)
        << QStringList{"flags=ID_MISSING", "uri=kitres://{abc}", "name=Kit", "version=1.2.3.4"};
    // The build time is required only when the family comes from devkit_group: the earlier row
    // without a build time uses devkit and passes the strict reading.
    QTest::newRow("strict devkit_group without build time")
        << "<root>" + QString(kId).replace("devkit>", "devkit_group>").remove("<build_time>1700000000</build_time>")
               + kInfo + "</root>"
        << true << int(DK_CORRUPTED) << QStringList{"flags=ID_MISSING"};
    // An element that is present but empty counts as missing.
    QTest::newRow("strict empty uuid") << "<root>" + QString(kId).replace("{ABC}", "") + kInfo + "</root>" << true
                                       << int(DK_CORRUPTED) << QStringList{"flags=ID_MISSING", "uri="};
    QTest::newRow("lenient accepts an incomplete id")
        << "<root>" + QString(kId).remove("<devkit>{Fam}</devkit>") + kInfo + "</root>" << false << int(DK_OK)
        << QStringList{"flags=", "group="};
    // When a whole block is absent, a strict reading stops before filling the fields, so the name
    // stays empty although the info block has one. The next row shows the same for the uri.
    // Compare the missing family above, where the fields are filled.
    QTest::newRow("strict without id block") << "<root>" + kInfo + "</root>" << true << int(DK_CORRUPTED)
                                             << QStringList{"flags=ID_MISSING", "name="};
    QTest::newRow("strict without info block") << "<root>" + kId + "</root>" << true << int(DK_CORRUPTED)
                                               << QStringList{"flags=ID_MISSING", "uri="};
    // A lenient reading creates the missing blocks under their extension names, ext_id and
    // ext_info, and fills in the defaults. Without a target the record is flagged NOT_AMD64.
    QTest::newRow("lenient inserts blocks")
        << "<root><a/></root>" << false << int(DK_OK)
        << QStringList{"name=alpha", "description=Generic Extension", "flags=NOT_AMD64", "uri=", "tree:ext_id=<ext_id/>",
                       "tree:ext_info/name=<name>alpha</name>"};
    QTest::newRow("extension blocks")
        << "<root><ext_id><uuid>{E}</uuid><devkit>{K}</devkit></ext_id><ext_info><name>E</name></ext_info></root>"
        << false << int(DK_OK) << QStringList{"uri=kitres://{e}", "group=kitres://{k}", "name=E"};
    // Both "old" and "a" are deprecated and defined again, but one reading removes a single
    // definition. "old", the first deprecated name, loses its later definition, and that of "a"
    // stays.
    QTest::newRow("one redefined configuration removed")
        << "<root>" + kId + kInfo
               + "<configurations><deprecated><configuration name=\"old\"/><configuration name=\"a\"/></deprecated>"
                 "<configuration name=\"a\"/><configuration name=\"old\"/></configurations></root>"
        << true << int(DK_OK)
        << QStringList{"flags=DEPRECATED_REDEFINED",
                       "tree:configurations=<configurations><deprecated><configuration name=\"old\"/>"
                       "<configuration name=\"a\"/></deprecated><configuration name=\"a\"/></configurations>"};
    QTest::newRow("configuration names case-sensitive")
        << "<root>" + kId + kInfo
               + "<configurations><deprecated><configuration name=\"A\"/></deprecated><configuration name=\"a\"/>"
                 "</configurations></root>"
        << true << int(DK_OK) << QStringList{"flags="};
    // The letter takes two bytes in UTF-8, so 200 of them need 400 bytes. The 127 that remain take
    // 254 bytes, and no half character is left at the end.
    QTest::newRow("long name cut at a character boundary")
        << "<root>" + kId + "<info><name>" + QString(200, QChar(0xe9)) + "</name></info></root>" << true << int(DK_OK)
        << QStringList{"name=" + QString(127, QChar(0xe9))};
    QTest::newRow("no root") << "<other/>" << true << int(DK_CORRUPTED) << QStringList{"flags=ID_MISSING", "name="};
}

// Loads the same file twice, so that readInfo, which leaves its tree alone, can be compared with
// getInfo, which writes defaults into its tree. Both must return the same result and the same
// record.
void KitInfoTest::getInfo()
{
    QFETCH(QString, xml);
    QFETCH(bool, strict);
    QFETCH(int, result);
    QFETCH(QStringList, checks);
    QTemporaryDir base;
    // The folder name is part of the test data: rows whose name is missing or unusable expect
    // "alpha".
    const QString path = base.filePath("alpha/sdk.xml");
    QVERIFY(Maker::writeFile(path.toStdString(), xml.toStdString()));
    const QString mtime = QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch());
    DevkitManager::LockList locks;
    std::unique_ptr<DevkitManager::XMLdocument> tree(DevkitManager::loadFile(path.toStdString(), locks));
    QVERIFY(tree);
    // Read without touching the tree, the record is the same.
    const std::unique_ptr<DevkitManager::XMLdocument> untouched(DevkitManager::loadFile(path.toStdString(), locks));
    DK_INFO readOnly;
    // The 0xff fill exposes any field the reader forgets to set. Both records get the same fill,
    // so bytes that neither reader writes compare equal in the memcmp below.
    std::memset(&readOnly, 0xff, sizeof readOnly);
    QCOMPARE(DevkitManager::readInfo(untouched.get(), strict, &readOnly), result);
    // Must come before getInfo, which may change its tree. At this point both trees should still
    // equal the loaded file.
    QCOMPARE(compact(untouched.get()), compact(tree.get()));
    DK_INFO info;
    std::memset(&info, 0xff, sizeof info);
    QCOMPARE(DevkitManager::getInfo(tree.get(), strict, &info), result);
    QVERIFY(std::memcmp(&info, &readOnly, sizeof info) == 0);
    QCOMPARE(QString(info.file), path);
    QVERIFY(!info.next);
    for (QString check : checks) {
        check.replace("$MTIME", mtime);
        // The first equals sign is the right one to split at, since expected XML such as
        // name="old" holds more of them, while field names and tree paths hold none.
        const int at = check.indexOf('=');
        const QString name = check.left(at);
        const QString actual = name.startsWith("tree:") ? treeValue(*tree, name.mid(5)) : field(info, name);
        // The name is put on both sides so that a failure message tells which check of the row
        // went wrong.
        QCOMPARE(name + "=" + actual, check);
    }
}

// Even with no tree to read, the record must be reset: the 0xff bytes have to give way to an empty
// uri, a null next pointer and the single flag, so a caller can look at it after the failure.
void KitInfoTest::getInfoWithoutTree()
{
    DK_INFO info;
    std::memset(&info, 0xff, sizeof info);
    QCOMPARE(DevkitManager::getInfo(nullptr, true, &info), int(DK_FAILED));
    QCOMPARE(int(info.flags), int(DK_FLAG_NO_DEFINITION));
    QCOMPARE(info.uri[0], '\0');
    QVERIFY(!info.next);
}

// An empty extensionDevkit means no extension, "-" one without an identity, and "!" one whose file
// can't be parsed. "changed" names a file to edit after writing, and chainFlags has one entry for
// each record expected in the chain.
void KitInfoTest::kitFlags_data()
{
    QTest::addColumn<QString>("extensionDevkit");
    QTest::addColumn<QString>("extensionTarget");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("kitFlags");
    QTest::addColumn<QStringList>("chainFlags");

    QTest::newRow("valid kit") << "" << "" << "" << "VALID" << QStringList{};
    QTest::newRow("changed kit") << "" << "" << "sdk.xml" << "CHANGED" << QStringList{};
    QTest::newRow("belonging extension") << "{K}" << "" << "" << "VALID" << QStringList{"VALID"};
    // The extension names "{fam}" and the kit's family is "{Fam}", so belonging is decided without
    // regard to case.
    QTest::newRow("extension of the family") << "{fam}" << "" << "" << "VALID" << QStringList{"VALID"};
    QTest::newRow("extension of another kit dropped") << "{Other}" << "" << "" << "VALID" << QStringList{};
    // The extension is not in the chain, yet its change still costs the kit its VALID flag. The
    // kit doesn't become CHANGED either, so no flag is left.
    QTest::newRow("changed dropped extension") << "{Other}" << "" << "ext/e.xml" << "" << QStringList{};
    // A change in an extension that belongs to the kit marks both records. The next row shows that
    // this doesn't work the other way: a changed kit leaves its extension VALID.
    QTest::newRow("changed extension") << "{K}" << "" << "ext/e.xml" << "CHANGED" << QStringList{"CHANGED"};
    QTest::newRow("changed kit, valid extension") << "{K}" << "" << "sdk.xml" << "CHANGED" << QStringList{"VALID"};
    QTest::newRow("extension target joins the kit's flags")
        << "{K}" << "x86" << "" << "VALID|NOT_AMD64" << QStringList{"VALID|NOT_AMD64"};
    QTest::newRow("extension without identity inherits the family") << "-" << "" << "" << "VALID" << QStringList{"VALID"};
    QTest::newRow("unparsable extension file ignored") << "!" << "" << "" << "VALID" << QStringList{};
}

void KitInfoTest::kitFlags()
{
    QFETCH(QString, extensionDevkit);
    QFETCH(QString, extensionTarget);
    QFETCH(QString, changed);
    QFETCH(QString, kitFlags);
    QFETCH(QStringList, chainFlags);
    ChainKit fixture;
    if (extensionDevkit == "-")
        fixture.addExtension("ext", file("e.xml"));
    else if (!extensionDevkit.isEmpty())
        fixture.addExtension("ext", extensionFile("{E}", extensionDevkit.toStdString(), extensionTarget.toStdString()));
    // The kit is written whole first. The broken XML and the edit below replace files that
    // writeKit has made, and would be overwritten if the order were turned round.
    QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    if (extensionDevkit == "!")
        QVERIFY(Maker::writeFile(fixture.folder() + "/ext/e.xml", "<root>"));
    if (!changed.isEmpty())
        breakFile(fixture.base.filePath(changed));

    WinDevkitManager manager;
    DevkitManager::LockList locks;
    DK_INFO info{};
    QCOMPARE(manager.kitInfo(fixture.folder(), locks, true, &info), int(DK_OK));
    QCOMPARE(QString::fromStdString(KitInfoText::flagNames(info.flags)), kitFlags);
    QStringList actual;
    for (const DK_INFO* extension : chain(info))
        actual << QString::fromStdString(KitInfoText::flagNames(extension->flags));
    QCOMPARE(actual, chainFlags);
    // The pool must hold exactly as many blocks as the chain has records, so the record of a
    // dropped extension may not be left behind.
    QCOMPARE(manager.blockCount(DevkitManager::Pool::ExtensionRecords), std::size_t(chainFlags.size()));
    for (const DK_INFO* extension : chain(info)) {
        // An extension that names no target reports amd64. Its version equals the kit's, and its
        // group is filled even when its file has no identity.
        QCOMPARE(QString(extension->target), extensionTarget.isEmpty() ? QString("amd64") : extensionTarget);
        QCOMPARE(extension->version, info.version);
        QCOMPARE(QString(extension->group).isEmpty(), false);
    }
}

// The folders form a loop: a names b and itself, and b names a. Each must be read once, in the
// order in which the kit lists them, and the reading must end with the kit still valid.
void KitInfoTest::extensionsNamingEachOther()
{
    ChainKit fixture;
    Maker::DescriptionFile first = extensionFile("{A}", "{K}");
    // Paths are relative to the folder of the file that names them, so "../b" leads from a to its
    // neighbour and "./" back to a.
    first.extensionPaths = {"../b", "./"};
    Maker::DescriptionFile second = extensionFile("{B}", "{K}");
    second.extensionPaths = {"../a"};
    fixture.addExtension("a", first);
    fixture.addExtension("b", second);
    QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    WinDevkitManager manager;
    DevkitManager::LockList locks;
    DK_INFO info{};
    QCOMPARE(manager.kitInfo(fixture.folder(), locks, true, &info), int(DK_OK));
    QStringList uris;
    for (const DK_INFO* extension : chain(info))
        uris << extension->uri;
    QCOMPARE(uris, QStringList({"kitres://{a}", "kitres://{b}"}));
    QCOMPARE(manager.blockCount(DevkitManager::Pool::ExtensionRecords), std::size_t(2));
    QVERIFY(info.flags & DK_FLAG_VALID);
}

// The kit's own folder met again under another name (a link) is not read as one of its extensions.
void KitInfoTest::kitFolderLinkedAsExtension()
{
    ChainKit fixture;
    fixture.kit.folders[0].files[0].extensionPaths.push_back("./self");
    QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    // The link is made after writeKit and points to the kit's folder, so "./self" is a different
    // path to the same place. Comparing path texts alone would not notice that.
    QVERIFY(QFile::link(fixture.base.path(), fixture.base.filePath("self")));
    WinDevkitManager manager;
    DevkitManager::LockList locks;
    DK_INFO info{};
    QCOMPARE(manager.kitInfo(fixture.folder(), locks, true, &info), int(DK_OK));
    QVERIFY(chain(info).empty());
    QCOMPARE(manager.blockCount(DevkitManager::Pool::ExtensionRecords), std::size_t(0));
}

void KitInfoTest::buildTextFromFileTime_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::newRow("whole second") << qint64(1700000000000);
    QTest::newRow("within a second") << qint64(1700000000999);
    QTest::newRow("before 1970, within a second") << qint64(-1500);
    // This is 4102444800 seconds, above the 2147483647 that a signed 32-bit count can hold.
    QTest::newRow("far ahead") << qint64(4102444800123);
}

// A description without a build text takes its file's modification time, in seconds as the file's time in
// local time gives them.
void KitInfoTest::buildTextFromFileTime()
{
    QFETCH(qint64, msecs);
    QTemporaryDir base;
    const QString path = base.filePath("alpha/sdk.xml");
    QVERIFY(Maker::writeFile(path.toStdString(), "<root><ext_id/><ext_info><name>N</name></ext_info></root>"));
    // Rounds down also for negative times, where plain division would round towards zero. For
    // -1500 it gives -(2499 / 1000) = -2 seconds, which leaves 500 milliseconds, because the
    // nanosecond part of a timespec may not be negative.
    const qint64 wholeSeconds = msecs >= 0 ? msecs / 1000 : -((999 - msecs) / 1000);
    // The first entry is the access time, which UTIME_OMIT leaves as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(wholeSeconds), long(msecs - wholeSeconds * 1000) * 1000000}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    // The expected value is read back from the file, not computed from the row, so a file system
    // that stores times more coarsely doesn't fail the test.
    const qint64 seconds = QFileInfo(path).lastModified().toSecsSinceEpoch();
    DevkitManager::LockList locks;
    const std::unique_ptr<DevkitManager::XMLdocument> tree(DevkitManager::loadFile(path.toStdString(), locks));
    QVERIFY(tree);
    DK_INFO info;
    QCOMPARE(DevkitManager::readInfo(tree.get(), false, &info), int(DK_OK));
    // The seconds are printed as an unsigned 64-bit number, so a time before 1970 gives a very
    // large one: -2 would read 18446744073709551614.
    QCOMPARE(QString(info.build_text), QString::number(static_cast<unsigned long long>(seconds)));
}

void KitInfoTest::everyFolderGetsItsDump()
{
    ChainKit fixture;
    fixture.addExtension("a", extensionFile("{A}", "{K}"));
    fixture.addExtension("b", extensionFile("{B}", "{K}"));
    QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    WinDevkitManager manager;
    DevkitManager::LockList locks;
    DK_INFO info{};
    QCOMPARE(manager.kitInfo(fixture.folder(), locks, true, &info), int(DK_OK));
    // The empty string stands for the kit's own folder. The folder is also the failure message, so
    // it shows whose dump is missing.
    for (const char* folder : {"", "/a", "/b"})
        QVERIFY2(QFile::exists(QString::fromStdString(mergeDumpPath(fixture.folder() + folder))), folder);
}

// Once the merged dumps are known to be current, an extension's record is read from the parts of its tree that a
// record reads; it is the record read when the whole tree was merged.
void KitInfoTest::extensionRecordsWithCurrentDumps()
{
    ChainKit fixture;
    // Each folder brings a different merging case: a spreads its identity over two files, b has an
    // at sign in its name, c mixes in a custom.xml and names further folders, d starts with a file
    // under another root, and e merges into blocks that no earlier file opened and redefines a
    // deprecated configuration.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a/1.xml", "<root><ext_id><uuid>{A}</uuid><devkit>{K}</devkit></ext_id><ext_info><name>One</name></ext_info>"
                    "<configurations><configuration name=\"c1\"><x/></configuration></configurations></root>"},
        {"a/2.xml", "<root><ext_info type=\"merge\"><description>Two</description></ext_info>"
                    "<ext_id type=\"merge\"><target>x86</target></ext_id><!-- c --><commands><command name=\"z\"/>"
                    "</commands><configurations type=\"merge\"><deprecated><configuration name=\"c1\"/></deprecated>"
                    "</configurations></root>"},
        {"b/e.xml", "<root><ext_id><uuid>{B}</uuid><devkit>{K}</devkit><version>2.0.0.0</version>"
                    "<build_time>5</build_time></ext_id><ext_info><name>@x</name></ext_info></root>"},
        {"c/custom.xml", "<root><id><uuid>{C}</uuid></id><info><name>Custom</name></info></root>"},
        {"c/sdk.xml", "<root><ext_id><uuid>{S}</uuid><devkit>{K}</devkit></ext_id><ext_info><name>Sdk</name></ext_info>"
                      "<plugins><extensions><path>./sub</path></extensions></plugins></root>"},
        {"c/x.xml", "<root><ext_info type=\"replace\"><name>Replaced</name></ext_info><plugins type=\"merge\">"
                    "<extensions type=\"merge\"><path>../e</path></extensions></plugins></root>"},
        {"c/sub/s.xml", "<root><ext_id><uuid>{U}</uuid><devkit>{K}</devkit></ext_id></root>"},
        {"d/1.xml", "<other/>"},
        {"d/2.xml", "<root><ext_id><uuid>{D}</uuid><devkit>{K}</devkit></ext_id></root>"},
        {"e/1.xml", "<root><ext_id type=\"merge\"><uuid>{E}</uuid><devkit>{K}</devkit></ext_id><configurations>"
                    "<deprecated><configuration name=\"old\"/></deprecated></configurations></root>"},
        {"e/2.xml", "<root><ext_id type=\"merge\"><uuid>{E2}</uuid></ext_id><configurations type=\"merge\">"
                    "<configuration name=\"old\" type=\"replace\"><y/></configuration></configurations>"
                    "<custom><info><name>In a file</name></info></custom></root>"},
    };
    // Only the paths are given to the kit. The folders are not in kit.folders, so writeKit doesn't
    // write them and the loop below does. c/sub is missing from this list because c itself names
    // it.
    fixture.kit.folders[0].files[0].extensionPaths = {"./a", "./b", "./c", "./d", "./e"};
    QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    for (const auto& entry : files)
        QVERIFY(Maker::writeFile(fixture.folder() + "/" + entry.first, entry.second));
    WinDevkitManager manager;
    // Each reading has its own lock list, which is gone before the next reading begins.
    const auto read = [&](DK_INFO& out_cInfo) {
        DevkitManager::LockList locks;
        QCOMPARE(manager.kitInfo(fixture.folder(), locks, true, &out_cInfo), int(DK_OK));
    };
    DK_INFO printed{};
    read(printed);
    // The table has six extension folders, while the chain has five records. Fixing the count here
    // keeps the later comparison from passing on an empty chain.
    QCOMPARE(chain(printed).size(), std::size_t(5));
    // Dumps older than the memo's margin are remembered by the next load, and trusted by the one after it.
    QTest::qSleep(2600);
    DK_INFO compared{};
    read(compared);
    // Guards the point of the test: if the memo did not know the dump by now, the third reading
    // would merge the whole tree again and the comparison would prove nothing.
    QVERIFY(MergeDumpMemo::shared().knows(mergeDumpPath(fixture.folder() + "/a")));
    DK_INFO current{};
    read(current);
    const std::vector<const DK_INFO*> expected = chain(printed);
    const std::vector<const DK_INFO*> records = chain(current);
    QCOMPARE(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Compares the bytes up to the next pointer, which must be left out because each reading
        // builds a chain of its own and the addresses differ.
        QVERIFY2(std::memcmp(records[i], expected[i], offsetof(DK_INFO, next)) == 0, records[i]->uri);
        QCOMPARE(records[i]->uri, expected[i]->uri);
    }
    QCOMPARE(current.flags, printed.flags);
}

// "changed" names a file to edit, or says what to leave out: "-compat" the compatibility list,
// "-all" the whole kit. A null uuid, unlike an empty one, is passed on as a null pointer.
void KitInfoTest::compatibility_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("result");

    QTest::newRow("equal ignoring case") << "{abc}" << false << "" << int(DK_OK);
    QTest::newRow("second entry matches") << "{def}" << false << "" << int(DK_OK);
    QTest::newRow("no match") << "{abd}" << false << "" << int(DK_INCOMPATIBLE);
    // The whole text must match; a listed uuid as the beginning of a longer one is not enough.
    QTest::newRow("longer text") << "{abc}x" << false << "" << int(DK_INCOMPATIBLE);
    QTest::newRow("no uuid given") << QString() << false << "" << int(DK_OK);
    // Without verify an edited kit passes, because only the list of uuids is consulted.
    QTest::newRow("changed kit without verify") << "{abc}" << false << "sdk.xml" << int(DK_OK);
    QTest::newRow("verify intact") << "{abc}" << true << "" << int(DK_OK);
    QTest::newRow("verify changed kit") << "{abc}" << true << "sdk.xml" << int(DK_CHECKSUM);
    QTest::newRow("verify changed extension") << QString() << true << "ext/e.xml" << int(DK_CHECKSUM);
    // "{zzz}" is not in the list, so the checksum result shows that verifying comes before
    // matching.
    QTest::newRow("verify before matching") << "{zzz}" << true << "sdk.xml" << int(DK_CHECKSUM);
    QTest::newRow("no compatibility list") << "{abc}" << false << "-compat" << int(DK_INCOMPATIBLE);
    QTest::newRow("nothing loadable") << "{abc}" << false << "-all" << int(DK_FAILED);
    // The missing kit already fails the verification, so the result differs from the row above,
    // where loading is the first thing to fail.
    QTest::newRow("verify with nothing loadable") << "{abc}" << true << "-all" << int(DK_CHECKSUM);
}

void KitInfoTest::compatibility()
{
    QFETCH(QString, uuid);
    QFETCH(bool, verify);
    QFETCH(QString, changed);
    QFETCH(int, result);
    ChainKit fixture;
    // The empty first entry must neither match a foreign uuid, as "{abd}" shows, nor keep the
    // later entries from being tried, as "{def}" shows.
    if (changed != "-compat")
        fixture.kit.folders[0].files[0].identity->compatibility = {"", "{ABC}", "{DEF}"};
    fixture.addExtension("ext", extensionFile("{E}", "{K}"));
    // The kit also names a folder without files. The intact row expects DK_OK with verify on, so
    // such a folder may not count as a change.
    fixture.kit.folders[0].files[0].extensionPaths.push_back("./empty");
    if (changed != "-all")
        QVERIFY(Maker::writeKit(fixture.folder(), fixture.kit));
    QVERIFY(QDir().mkpath(fixture.base.filePath("empty")));
    if (!changed.isEmpty() && !changed.startsWith('-'))
        breakFile(fixture.base.filePath(changed));

    WinDevkitManager manager;
    // Kept in a variable because the call below receives a pointer into it. Converting a null
    // QString gives empty text and not a null pointer, hence the separate isNull test.
    const QByteArray text = uuid.toUtf8();
    QCOMPARE(checkCompatibility(manager, nullptr, fixture.folder().c_str(), uuid.isNull() ? nullptr : text.constData(),
                                verify),
             result);
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(KitInfoTest)
#include "tst_kitinfo.moc"
