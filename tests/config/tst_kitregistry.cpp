/*
 * Checks how kits are registered, listed, removed, pruned and watched, in a registry kept in a
 * JSON store file. For each test, init makes a temporary folder with sample kits and points
 * ZELK_REGISTRY_FILE at a store inside it; cleanup drops both. The environment variable is also
 * inherited by the kitreg and zreg processes that the tests start, so changes made in the test
 * process and in the tools meet in the same store. Results are read back either raw, through
 * sdkKey, or as the kit functions see them, through installed and listInstalled.
 */
#include "KitFixture.h"
#include "config/DevkitFunctions.h"
#include "config/WinDevkitManager.h"
#include "TestSupport.h"

#include "platform/Registry.h"
#include "platform/RegistryKey.h"

#include <QtTest>

using namespace Morvanth::Config;
using namespace KitFixture;
using Platform::Registry;
using Platform::RegistryKey;

namespace {

// Holds one sub-key per registered kit. The path leaves out the root, so the same text serves
// RegistryKey and the arguments of zreg.
const QString kSdk = "SOFTWARE\\Tarnwick\\SDK";
// Relative to the kit folder, with forward slashes for making the files; the registered values
// show the same paths with backslashes.
const std::string kWin32Library = "tools/dorvex_dev/win32/dorvex.dll";
const std::string kWin64Library = "tools/dorvex_dev/win64/dorvex.dll";

// Creates the key when it is missing, so tests can write entries before any kit is registered. It
// therefore must not be called before a check that no store was written.
RegistryKey sdkKey(Registry::View in_nView = Registry::View64)
{
    return RegistryKey::create(Registry::CurrentUser, in_nView, kSdk);
}

// Swaps the separators and nothing else: "/tmp/a/amd" becomes "\tmp\a\amd", the form in which
// InstallDir is stored.
QString windowsForm(const QString& in_cPath)
{
    return QString(in_cPath).replace('/', '\\');
}

// "name=value" for each value of the key, in the order they were written.
QStringList values(const RegistryKey& in_cKey)
{
    QStringList texts;
    for (const RegistryKey::Value& value : in_cKey.values())
        texts << value.name + "=" + value.text;
    return texts;
}

// Gives the same "name=folder" texts as installed, so the manager's lists and the kit functions'
// lists can be compared with the same expectations.
QStringList pairs(const DevkitManager::PairList& in_cPairs)
{
    QStringList texts;
    for (const auto& pair : in_cPairs)
        texts << QString::fromStdString(pair.first) + "=" + QString::fromStdString(pair.second);
    return texts;
}

// A failed call yields one "<failed>" entry instead of an empty list, so that it cannot pass for a
// registry without kits.
QStringList installed()
{
    DK_LIST* list = nullptr;
    if (dk_list_installed(&list) != DK_OK)
        return {"<failed>"};
    QStringList texts;
    // The items alternate entry name and folder while count is the number of pairs: with count 2,
    // the names are at 0 and 2 and the folders at 1 and 3.
    for (std::uint64_t i = 0; i < list->count; ++i)
        texts << QString::fromUtf8(list->items[2 * i]) + "=" + QString::fromUtf8(list->items[2 * i + 1]);
    dk_free_list(&list);
    return texts;
}

using TestSupport::tool;

// Returns the exit code of the tool, which the tests compare with 0 for success, 1 for a failed
// operation and 2 for wrong usage.
int run(const QString& in_cTool, const QStringList& in_cArguments, QString* out_pOut = nullptr,
        QString* out_pErr = nullptr)
{
    return TestSupport::runTool(tool(in_cTool), in_cArguments, out_pOut, out_pErr);
}

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each row starts
// with unregistered kits and no store, and no row depends on an earlier one.
class KitRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registerValues_data();
    void registerValues();
    void listBothViews();
    void addAndRemoveFailures();
    void otherEntries_data();
    void otherEntries();
    void prune();
    void watch_data();
    void watch();
    void watchHandles();
    void twoProcessesAtOnce();
    void kitregTool();
    void readingNeverWrites();
    void damagedStore_data();
    void damagedStore();

private:
    QString path(const QString& in_cName) const { return m_pDir->filePath(in_cName); }
    // The kit functions take a C string; calling c_str() on the returned temporary is fine within
    // a single call expression, but the pointer must not be kept beyond it.
    std::string folder(const QString& in_cName) const { return path(in_cName).toStdString(); }

    QTemporaryDir* m_pDir = nullptr;
};

void KitRegistryTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // The "registry" folder is not made here. It appears with the first write, which lets
    // readingNeverWrites check for its absence.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(path("registry/registry.json")));
    const std::string declared = "<file_versions><file name=\"tools\\dorvex_dev\\win32\\dorvex.dll\">3.4</file>"
                                 "<file name=\"tools\\dorvex_dev\\win64\\dorvex.dll\">9.9</file></file_versions>";
    QVERIFY(Maker::writeFile(folder("amd") + "/sdk.xml", kitXml("{A}", "amd64", "", declared)));
    QVERIFY(Maker::writeFile(folder("amd") + "/" + kWin32Library, "not a library"));
    QVERIFY(QDir().mkpath(QFileInfo(path("amd/" + QString::fromStdString(kWin64Library))).path()));
    QVERIFY(QFile::copy(ZELK_VERSIONED_TESTLIB, path("amd/" + QString::fromStdString(kWin64Library))));
    QVERIFY(Maker::writeFile(folder("x86") + "/sdk.xml", kitXml("{B}", "x86")));
    // The target differs from that of the "x86" kit in case alone, and is expected to be treated
    // as 64-bit.
    QVERIFY(Maker::writeFile(folder("custom") + "/sdk.xml", kitXml("{C}", "X86")));
    // The second uuid becomes part of the entry name, "{c}:{mine1}", and the second name is put
    // before the kit's own: "Mine : Kit {C}".
    QVERIFY(Maker::writeFile(folder("custom") + "/custom.xml",
                             "<root><id><uuid>{Mine1}</uuid></id><info><name>Mine</name></info></root>"));
    // An existing folder without a description: registering it fails, yet it serves as a valid
    // install folder for entries written by hand.
    QVERIFY(QDir().mkpath(path("empty")));
}

void KitRegistryTest::cleanup()
{
    qunsetenv("ZELK_REGISTRY_FILE");
    // Deleting the QTemporaryDir also removes the folder from disk, with the kits and the store in
    // it.
    delete m_pDir;
    m_pDir = nullptr;
}

// The view column says which list the kit appears in, not where its key is opened. The values are
// compared in the order they were written, so their order in a row matters.
void KitRegistryTest::registerValues_data()
{
    QTest::addColumn<QString>("kit");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("values");   // $DIR: the kit folder in Windows form

    // The entry name is the uuid in lower case, while the Name value keeps the case of the
    // description.
    QTest::newRow("64-bit kit with libraries")
        << "amd" << "64" << "{a}"
        << QStringList{"BuildNum=77", "BuildType=Release", "InstallDir=$DIR", "Name=Kit {A}", "Platform=ext_win_64",
                       "Size=64", "Version=1.2.77", "DorvexRelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "DorvexVersion=3.4.0.0", "Dorvex32RelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "Dorvex32Version=3.4.0.0", "Dorvex64RelPath=tools\\dorvex_dev\\win64\\dorvex.dll",
                       "Dorvex64Version=1.2.3.0"};
    // Without library files the relative paths are still registered, but the version values are
    // left out.
    QTest::newRow("x86 kit without libraries")
        << "x86" << "32" << "{b}"
        << QStringList{"BuildNum=77", "BuildType=Release", "InstallDir=$DIR", "Name=Kit {B}", "Platform=ext_win_32",
                       "Size=32", "Version=1.2.77", "DorvexRelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "Dorvex32RelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "Dorvex64RelPath=tools\\dorvex_dev\\win64\\dorvex.dll"};
    QTest::newRow("customised kit, target X86 is not x86")
        << "custom" << "64" << "{c}:{mine1}"
        << QStringList{"BuildNum=77", "BuildType=Release", "InstallDir=$DIR", "Name=Mine : Kit {C}",
                       "Platform=ext_win_64", "Size=64", "Version=1.2.77",
                       "DorvexRelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "Dorvex32RelPath=tools\\dorvex_dev\\win32\\dorvex.dll",
                       "Dorvex64RelPath=tools\\dorvex_dev\\win64\\dorvex.dll"};
}

void KitRegistryTest::registerValues()
{
    QFETCH(QString, kit);
    QFETCH(QString, view);
    QFETCH(QString, entry);
    QFETCH(QStringList, values);

    QCOMPARE(dk_add_kit(folder(kit).c_str()), int(DK_OK));
    // The 64-bit view is opened even for the x86 kit, because the entries can be seen through both
    // views; listBothViews checks this.
    const RegistryKey key = sdkKey().openSubKey(entry);
    QVERIFY(key.isOpen());
    // The fetched column hides the helper of the same name, hence the "::". replaceInStrings
    // changes the fetched list in place and returns it.
    QCOMPARE(::values(key), values.replaceInStrings("$DIR", windowsForm(path(kit))));

    WinDevkitManager& manager = WinDevkitManager::instance();
    DevkitManager::PairList listed;
    QVERIFY(manager.listInstalled(view == "32", listed));
    // The listed folder is back in forward slashes, although InstallDir holds backslashes.
    QCOMPARE(pairs(listed), QStringList{entry + "=" + path(kit)});
    listed.clear();
    QVERIFY(manager.listInstalled(view != "32", listed));
    QCOMPARE(pairs(listed), QStringList());
}

void KitRegistryTest::listBothViews()
{
    // The "amd" kit is added twice on purpose: the second call must succeed and leave a single
    // "{a}" entry.
    for (const char* kit : {"amd", "x86", "amd"})
        QCOMPARE(dk_add_kit(folder(kit).c_str()), int(DK_OK));
    QCOMPARE(sdkKey().subKeyNames(), (QStringList{"{a}", "{b}"}));
    QCOMPARE(sdkKey(Registry::View32).subKeyNames(), (QStringList{"{a}", "{b}"}));
    // The 32-bit kits are listed before the 64-bit ones, so "{b}" precedes "{a}" although the key
    // names sort the other way round. The kit list below follows the same order.
    QCOMPARE(installed(), (QStringList{"{b}=" + path("x86"), "{a}=" + path("amd")}));

    DK_KIT* kits = nullptr;
    QCOMPARE(dk_list_kits(nullptr, &kits), int(DK_OK));
    QStringList listed;
    for (const DK_KIT* kit = kits; kit; kit = kit->next)
        listed << QString(kit->info.uri) + " " + kit->path;
    QCOMPARE(listed, (QStringList{"kitres://{b} " + path("x86"), "kitres://{a} " + path("amd")}));
    QCOMPARE(dk_free_kit_list(&kits), int(DK_OK));

    QCOMPARE(dk_remove_kit(folder("amd").c_str()), int(DK_OK));
    QCOMPARE(installed(), QStringList{"{b}=" + path("x86")});
    // The folder and its description are still there, so the result comes from the missing entry.
    QCOMPARE(dk_remove_kit(folder("amd").c_str()), int(DK_NOT_FOUND));
    QCOMPARE(dk_remove_kit(folder("x86").c_str()), int(DK_OK));
    QCOMPARE(installed(), QStringList());
}

void KitRegistryTest::addAndRemoveFailures()
{
    // A description with everything but a uuid, which leaves nothing to name the entry by.
    QVERIFY(Maker::writeFile(folder("no uuid") + "/sdk.xml",
                             "<root><id><devkit>d</devkit><version>1</version><build>1</build><target>x</target></id>"
                             "<info/></root>"));
    for (const char* kit : {"empty", "missing", "no uuid"}) {
        QCOMPARE(dk_add_kit(folder(kit).c_str()), int(DK_NOT_FOUND));
        QCOMPARE(dk_remove_kit(folder(kit).c_str()), int(DK_NOT_FOUND));
    }
    // Has to come before the first sdkKey call, which would create the store itself. It shows that
    // neither failed adds nor failed removals write anything.
    QVERIFY(!QFile::exists(path("registry/registry.json")));
    QCOMPARE(dk_add_kit(folder("amd").c_str()), int(DK_OK));
    QVERIFY(QDir(path("amd")).removeRecursively());
    // A kit can no longer be removed by its path once its folder is gone: the call fails and "{a}"
    // stays. Clearing such entries is left to prune.
    QCOMPARE(dk_remove_kit(folder("amd").c_str()), int(DK_NOT_FOUND));
    QCOMPARE(sdkKey().subKeyNames(), QStringList{"{a}"});
}

// Covers which entries are listed when they were not written by dk_add_kit. An empty view means
// the entry appears in neither list.
void KitRegistryTest::otherEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("platform");   // "-": no value
    QTest::addColumn<QString>("installDir");   // "-": no value; "$EMPTY": the empty folder, in Windows form;
                                               // "$N" at the end: padded with '\' to N characters
    QTest::addColumn<QString>("view");         // where it is listed: "32", "64" or ""

    QTest::newRow("other installer, 64") << "{x}" << "win_64" << "$EMPTY" << "64";
    QTest::newRow("other installer, 32") << "{x}" << "win_32" << "$EMPTY" << "32";
    QTest::newRow("own entry, 64") << "{x}" << "ext_win_64" << "$EMPTY" << "64";
    // The platform is compared with regard to case, so "WIN_64" does not count as "win_64".
    QTest::newRow("platform in other case") << "{x}" << "WIN_64" << "$EMPTY" << "";
    QTest::newRow("no platform") << "{x}" << "-" << "$EMPTY" << "";
    QTest::newRow("no install folder") << "{x}" << "win_64" << "-" << "";
    QTest::newRow("empty install folder") << "{x}" << "win_64" << "" << "";
    QTest::newRow("folder gone") << "{x}" << "win_64" << "$EMPTY\\gone" << "";
    // The path only has to exist; it need not be a folder. It is also listed as written, with its
    // ".." kept.
    QTest::newRow("install folder is a file") << "{x}" << "win_64" << "$EMPTY\\..\\amd\\sdk.xml" << "64";
    // The two rows sit on either side of the length limit: 260 characters are still listed, 261
    // are not. The names below do the same with 127 and 128.
    QTest::newRow("install folder of 260 characters") << "{x}" << "win_64" << "$EMPTY$260" << "64";
    QTest::newRow("install folder of 261 characters") << "{x}" << "win_64" << "$EMPTY$261" << "";
    QTest::newRow("name of 127 characters") << QString(127, 'n') << "win_64" << "$EMPTY" << "64";
    QTest::newRow("name of 128 characters") << QString(128, 'n') << "win_64" << "$EMPTY" << "";
}

void KitRegistryTest::otherEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, platform);
    QFETCH(QString, installDir);
    QFETCH(QString, view);

    // The folder goes in before the padding is worked out, so that the length counts the real
    // path. With a folder of 40 characters, "$EMPTY$260" becomes those 40 plus "$260"; the 4
    // characters of the marker are cut and 220 backslashes added. Trailing separators still name
    // the same folder, so length alone decides the outcome.
    installDir.replace("$EMPTY", windowsForm(path("empty")));
    const QRegularExpressionMatch padding = QRegularExpression("\\$(\\d+)$").match(installDir);
    if (padding.hasMatch()) {
        installDir.chop(padding.capturedLength());
        installDir = installDir.leftJustified(padding.captured(1).toInt(), '\\');
    }
    // Written through the 64-bit view for every row, so the list an entry lands in depends on its
    // Platform value and not on the view.
    const RegistryKey entry = sdkKey().createSubKey(name);
    QVERIFY(entry.writeString("Name", "Other"));
    if (platform != "-")
        QVERIFY(entry.writeString("Platform", platform));
    // "-" writes no value at all, whereas an empty text writes an empty value; both cases must
    // stay unlisted.
    if (installDir != "-")
        QVERIFY(entry.writeString("InstallDir", installDir));

    WinDevkitManager& manager = WinDevkitManager::instance();
    for (const QString listedView : {"32", "64"}) {
        DevkitManager::PairList listed;
        QVERIFY(manager.listInstalled(listedView == "32", listed));
        // The path is expected unshortened, padding included, with only the separators turned.
        const QStringList expected{name + "=" + QString(installDir).replace('\\', '/')};
        QCOMPARE(pairs(listed), listedView == view ? expected : QStringList());
    }
}

void KitRegistryTest::prune()
{
    for (const char* kit : {"amd", "x86", "custom"})
        QCOMPARE(dk_add_kit(folder(kit).c_str()), int(DK_OK));
    QVERIFY(QDir(path("x86")).removeRecursively());
    QVERIFY(QDir(path("custom")).removeRecursively());
    // A sub-key keeps the entry of the vanished "custom" kit from being deleted, which makes the
    // first prune incomplete.
    QVERIFY(sdkKey().createSubKey("{c}:{mine1}\\sub").isOpen());
    // Entries with no install folder, or an empty one, are pruned like those whose folder is gone.
    QVERIFY(sdkKey().createSubKey("no folder").writeString("Platform", "win_64"));
    QVERIFY(sdkKey().createSubKey("empty folder").writeString("InstallDir", ""));
    // Has no Platform, so it is never listed, but its folder exists and prune must leave it alone.
    QVERIFY(sdkKey().createSubKey("other").writeString("InstallDir", windowsForm(path("empty"))));
    QCOMPARE(installed(), (QStringList{"{a}=" + path("amd")}));

    QVERIFY(!WinDevkitManager::instance().prune());   // "{c}:{mine1}" has a sub-key: it stays
    // Prune goes on past the entry it cannot delete: "{b}", "no folder" and "empty folder" are
    // gone although the call reported failure.
    QCOMPARE(sdkKey().subKeyNames(), (QStringList{"other", "{a}", "{c}:{mine1}"}));
    QCOMPARE(installed(), (QStringList{"{a}=" + path("amd")}));
    QString err;
    QCOMPARE(run("kitreg", {"prune"}, nullptr, &err), 1);
    QCOMPARE(err, QString("kitreg: some entries whose install folder is gone could not be removed\n"));
    // Removes the entry together with its sub-key, so nothing is left that could make the next
    // prune fail.
    QVERIFY(sdkKey().deleteTree("{c}:{mine1}"));
    QVERIFY(WinDevkitManager::instance().prune());
    QCOMPARE(run("kitreg", {"prune"}), 0);
}

// The rows start from the state that watch sets up: "custom" is registered, and so is "gone",
// whose folder has been deleted. That is why "prune" has something to remove and adding "custom"
// again changes nothing.
void KitRegistryTest::watch_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");   // $DIR/: the test's folder
    QTest::addColumn<QStringList>("then");        // a second run of the program before the next test, if any
    QTest::addColumn<int>("changed");

    const QStringList none;
    const QString beside = "SOFTWARE\\Tarnwick\\Other";
    QTest::newRow("kit added") << "kitreg" << QStringList{"add", "$DIR/amd"} << none << 1;
    QTest::newRow("x86 kit added in the 32-bit view") << "kitreg" << QStringList{"add", "$DIR/x86"} << none << 1;
    QTest::newRow("kit removed") << "kitreg" << QStringList{"remove", "$DIR/custom"} << none << 1;
    QTest::newRow("gone kit pruned") << "kitreg" << QStringList{"prune"} << none << 1;
    QTest::newRow("kit added again") << "kitreg" << QStringList{"add", "$DIR/custom"} << none << 0;
    QTest::newRow("failed add") << "kitreg" << QStringList{"add", "$DIR/empty"} << none << 0;
    QTest::newRow("value changed") << "zreg" << QStringList{"set", kSdk + "\\{c}:{mine1}", "Name", "x"} << none << 0;
    // Same command as the row above but for the value: InstallDir counts as a change, Name does
    // not.
    QTest::newRow("kit moved to another folder")
        << "zreg" << QStringList{"set", kSdk + "\\{c}:{mine1}", "InstallDir", "$DIR/amd"} << none << 1;
    QTest::newRow("value added to the key") << "zreg" << QStringList{"set", kSdk, "Name", "x"} << none << 0;
    QTest::newRow("key beside the kits") << "zreg" << QStringList{"set", beside, "N", "x"} << none << 0;
    // A bare sub-key counts, even without the values needed to be listed, and also when it is
    // written through the 32-bit view.
    QTest::newRow("entry added by hand") << "zreg" << QStringList{"--view", "32", "set", kSdk + "\\{z}", "N", "x"}
                                         << none << 1;
    // Same key path under another root, which the watch does not cover.
    QTest::newRow("other root") << "zreg" << QStringList{"--root", "HKLM", "set", kSdk + "\\{z}", "N", "x"} << none
                                << 0;

    // The second command restores the first state, so comparing the lists before and after would
    // find nothing; the change must be reported all the same.
    QTest::newRow("kit added and removed again")
        << "kitreg" << QStringList{"add", "$DIR/amd"} << QStringList{"remove", "$DIR/amd"} << 1;
    QTest::newRow("kit removed and added again")
        << "kitreg" << QStringList{"remove", "$DIR/custom"} << QStringList{"add", "$DIR/custom"} << 1;
    QTest::newRow("key beside the kits added and removed again")
        << "zreg" << QStringList{"set", beside, "N", "x"} << QStringList{"delete", beside} << 0;
}

// Changes made by another process are reported once, also when undone before the next test; changes of values
// are not changes, but for a kit's install folder.
void KitRegistryTest::watch()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, then);
    QFETCH(int, changed);

    // Registered first and deleted afterwards, because a kit cannot be added without its folder.
    QVERIFY(Maker::writeFile(folder("gone") + "/sdk.xml", kitXml("{G}")));
    for (const char* kit : {"custom", "gone"})
        QCOMPARE(dk_add_kit(folder(kit).c_str()), int(DK_OK));
    QVERIFY(QDir(path("gone")).removeRecursively());
    const QStringList before = installed();
    const DK_WATCH watch = dk_watch_kits();
    QVERIFY(watch != DK_INVALID_WATCH);
    // What was registered before the watch began is not reported.
    QCOMPARE(dk_kits_changed(watch), 0);

    // Must be worked out before the next line, where replaceInStrings rewrites the arguments in
    // place and "$DIR/empty" is no longer found.
    const int exitCode = arguments.contains("$DIR/empty") ? 1 : 0;
    QCOMPARE(run(program, arguments.replaceInStrings("$DIR", m_pDir->path())), exitCode);
    if (!then.isEmpty()) {
        QCOMPARE(run(program, then.replaceInStrings("$DIR", m_pDir->path())), 0);
        // Confirms that the second run really undid the first, so the change reported below is not
        // one still visible in the list.
        QCOMPARE(installed(), before);
    }
    QCOMPARE(dk_kits_changed(watch), changed);
    // Asking consumes the change: the second answer is 0 until something else happens.
    QCOMPARE(dk_kits_changed(watch), 0);
    QCOMPARE(dk_unwatch_kits(watch), int(DK_OK));
}

// Each handle keeps its own record of what it has reported: asking through the first must not use
// up the change for the second.
void KitRegistryTest::watchHandles()
{
    const DK_WATCH first = dk_watch_kits();
    const DK_WATCH second = dk_watch_kits();
    QVERIFY(first != DK_INVALID_WATCH && second != DK_INVALID_WATCH);
    QVERIFY(first != second);

    QCOMPARE(dk_add_kit(folder("amd").c_str()), int(DK_OK));
    QCOMPARE(dk_kits_changed(first), 1);
    QCOMPARE(dk_kits_changed(first), 0);
    QCOMPARE(dk_kits_changed(second), 1);
    QCOMPARE(dk_kits_changed(second), 0);

    QCOMPARE(dk_unwatch_kits(first), int(DK_OK));
    QCOMPARE(dk_unwatch_kits(first), int(DK_NOT_FOUND));
    QCOMPARE(dk_remove_kit(folder("amd").c_str()), int(DK_OK));
    // A closed handle answers "no change" instead of an error, even though a kit has just been
    // removed; the open one reports it.
    QCOMPARE(dk_kits_changed(first), 0);
    QCOMPARE(dk_kits_changed(second), 1);
    QCOMPARE(dk_unwatch_kits(second), int(DK_OK));
    // A number that was never given out is refused in the same way as a closed handle.
    QCOMPARE(dk_unwatch_kits(second + 1000), int(DK_NOT_FOUND));

    // A handle is not given out again.
    const DK_WATCH third = dk_watch_kits();
    QVERIFY(third != first && third != second);
    QCOMPARE(dk_unwatch_kits(third), int(DK_OK));
}

// Writers in two processes at once: every entry lands, the store stays whole. (The registry store's own
// test runs eight writing processes against a reader.)
void KitRegistryTest::twoProcessesAtOnce()
{
    for (int round = 0; round < 5; ++round) {
        // The two processes work on different kits, so both changes must survive. If one writer
        // overwrote the other's, the list would hold one entry after either command instead of 2
        // after "add" and 0 after "remove".
        for (const char* command : {"add", "remove"}) {
            QProcess first;
            QProcess second;
            first.start(tool("kitreg"), {command, path("amd")});
            second.start(tool("kitreg"), {command, path("x86")});
            QVERIFY(first.waitForFinished(TestSupport::scaledTime(20000)) && second.waitForFinished(TestSupport::scaledTime(20000)));
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(Registry::storeStatus(Registry::storeFile()), Registry::StoreOk);
            QCOMPARE(installed().size(), QString(command) == "add" ? 2 : 0);
        }
    }
    // Hidden files are included so that any temporary file left behind by a writer would show up
    // here.
    QCOMPARE(QDir(path("registry")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"registry.json", "registry.json.lock"}));
}

void KitRegistryTest::kitregTool()
{
    QString out;
    QString err;
    QCOMPARE(run("kitreg", {"--help"}, &out), 0);
    QVERIFY(out.startsWith("Usage: kitreg"));
    // Wrong usage gives exit code 2 with the usage text on the error output, while "--help" prints
    // it on the standard output and succeeds. An empty folder name counts as wrong usage, not as a
    // failed registration.
    for (const QStringList& arguments : QList<QStringList>{{}, {"show"}, {"list", "x"}, {"add"}, {"add", ""},
                                                          {"remove", "a", "b"}, {"prune", "x"}}) {
        QCOMPARE(run("kitreg", arguments, &out, &err), 2);
        QVERIFY(err.startsWith("Usage: kitreg"));
    }

    QCOMPARE(run("kitreg", {"list"}, &out, &err), 0);
    QCOMPARE(out, QString());
    // Started directly instead of through run because the relative path needs a working folder.
    // "./amd/" must be stored as the absolute path, without the dot or the trailing slash.
    QProcess process;
    process.setWorkingDirectory(m_pDir->path());
    process.start(tool("kitreg"), {"add", "./amd/"});
    QVERIFY(process.waitForFinished(TestSupport::scaledTime(20000)));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(sdkKey().openSubKey("{a}").readString("InstallDir"), windowsForm(path("amd")));
    QCOMPARE(run("kitreg", {"add", path("x86")}), 0);
    QCOMPARE(run("kitreg", {"list"}, &out), 0);
    // One line per kit, entry name and folder separated by a tab, in the same 32-bit first order
    // as installed.
    QCOMPARE(out, "{b}\t" + path("x86") + "\n{a}\t" + path("amd") + "\n");

    QCOMPARE(run("kitreg", {"add", path("empty")}, &out, &err), 1);
    QCOMPARE(err, "kitreg: cannot register " + path("empty") + " (result 4)\n");
    // With its folder gone the kit cannot be removed by path, so the command fails; the prune that
    // follows clears the entry.
    QVERIFY(QDir(path("x86")).removeRecursively());
    QCOMPARE(run("kitreg", {"remove", path("x86")}, &out, &err), 1);
    QCOMPARE(err, "kitreg: cannot unregister " + path("x86") + " (result 4)\n");
    QCOMPARE(run("kitreg", {"prune"}), 0);
    QCOMPARE(run("kitreg", {"list"}, &out), 0);
    QCOMPARE(out, "{a}\t" + path("amd") + "\n");
    QCOMPARE(run("kitreg", {"remove", path("amd")}), 0);
    QCOMPARE(sdkKey().subKeyNames(), QStringList());
}

// Listing and pruning a store that does not exist (or has no kit key) write nothing, not even a lock file.
void KitRegistryTest::readingNeverWrites()
{
    QString out;
    for (const char* command : {"list", "prune"}) {
        QCOMPARE(run("kitreg", {command}, &out), 0);
        QCOMPARE(out, QString());
    }
    QCOMPARE(installed(), QStringList());
    QVERIFY(WinDevkitManager::instance().prune());
    QVERIFY(!QFileInfo::exists(path("registry")));
    // From here on a store exists but has no kit key. It is made with RegistryKey directly, since
    // sdkKey would add the very key that has to be missing.
    QVERIFY(RegistryKey::create(Registry::CurrentUser, Registry::View64, "SOFTWARE\\Other").isOpen());
    const QByteArray store = TestSupport::readBytes(path("registry/registry.json"));
    QCOMPARE(run("kitreg", {"list"}, &out), 0);
    // Compared byte by byte, so even rewriting the store with the same meaning would be noticed if
    // the text differed.
    QCOMPARE(TestSupport::readBytes(path("registry/registry.json")), store);
}

void KitRegistryTest::damagedStore_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << QByteArray("{ \"format\": \"zelk-registry\", \"version\": 2, \"HKEY_CU");
    // The literal is split because "E" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    QTest::newRow("not JSON") << QByteArray("\x7f" "ELF garbage");
}

// A damaged store fails every command with a message saying how to keep it; nothing is written, and the
// kit functions list no installed kits.
void KitRegistryTest::damagedStore()
{
    QFETCH(QByteArray, content);
    const QString file = path("registry/registry.json");
    QVERIFY(Maker::writeFile(file.toStdString(), content.toStdString()));
    const QString message = "kitreg: " + Registry::damagedStoreMessage(file) + "\n";
    // The message must contain a ready command that moves the store aside under a ".corrupt" name,
    // with both paths quoted.
    QVERIFY(message.contains("mv '" + file + "' '" + file + ".corrupt'"));
    for (const QStringList& arguments :
         QList<QStringList>{{"list"}, {"prune"}, {"add", path("amd")}, {"remove", path("amd")}}) {
        QString out;
        QString err;
        QCOMPARE(run("kitreg", arguments, &out, &err), 1);
        QCOMPARE(out, QString());
        QCOMPARE(err, message);
    }
    QCOMPARE(dk_add_kit(folder("amd").c_str()), int(DK_NOT_FOUND));
    DK_LIST* list = nullptr;
    // Differs from a registry that merely has no kits, or no store yet: there the call returns
    // DK_OK with a count of 0, as installed relies on.
    QCOMPARE(dk_list_installed(&list), int(DK_EMPTY));
    QVERIFY(!WinDevkitManager::instance().prune());
    QCOMPARE(TestSupport::readBytes(file), content);
    // The lock file does appear here, unlike with a store that does not exist, but the damaged
    // content itself stays as it was.
    QCOMPARE(QDir(path("registry")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"registry.json", "registry.json.lock"}));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(KitRegistryTest)
#include "tst_kitregistry.moc"
