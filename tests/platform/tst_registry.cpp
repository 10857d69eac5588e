/*
 * Checks a registry kept in a JSON file: keys and values through RegistryKey, change detection
 * through RegistryWatch and RegistryWatcher, and the zreg command-line tool. Before each test or
 * data row, init makes a new folder and points ZELK_REGISTRY_FILE at a path in it. This process
 * and the zreg processes it starts share that store, so one can change what the other reads or
 * watches. Tests of the file format write the text themselves and inspect the JSON afterwards; the
 * others work through keys and the tool.
 */
#include "platform/Registry.h"
#include "platform/RegistryKey.h"
#include "platform/RegistryWatch.h"
#include "platform/RegistryWatcher.h"
#include "TestSupport.h"

#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using Platform::Registry;
using Platform::RegistryKey;
using Platform::RegistryWatch;
using Platform::RegistryWatcher;

// QTest::addColumn and QFETCH carry values in QVariant, which needs these enums declared as
// metatypes.
Q_DECLARE_METATYPE(Registry::Root)
Q_DECLARE_METATYPE(Registry::View)
Q_DECLARE_METATYPE(Registry::StoreStatus)

namespace {

const Registry::Root HKCU = Registry::CurrentUser;
const Registry::View V64 = Registry::View64;

// Defaults to the 64-bit view of the current user. On failure the returned key is not open, so
// callers test isOpen().
RegistryKey createKey(const QString& in_cPath, Registry::Root in_nRoot = HKCU, Registry::View in_nView = V64)
{
    return RegistryKey::create(in_nRoot, in_nView, in_cPath);
}

// Gives an empty array for an empty file and for one that cannot be opened, so a comparison with
// it cannot tell these apart.
QByteArray readAll(const QString& in_cFile)
{
    QFile file(in_cFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since init only names the "config" folder. The file is closed on
// return, so readers see the complete content.
bool writeAll(const QString& in_cFile, const QByteArray& in_cBytes)
{
    QDir().mkpath(QFileInfo(in_cFile).absolutePath());
    QFile file(in_cFile);
    return file.open(QIODevice::WriteOnly) && file.write(in_cBytes) == in_cBytes.size();
}

// A store in the documented form; in_cKey is the HKEY_CURRENT_USER key.
QByteArray storeText(const QByteArray& in_cKey)
{
    // The key text goes in unchecked, which lets rows supply faulty ones. Other rows replace exact
    // pieces of this text, so a change of spacing here would make those replacements do nothing
    // and leave a valid store.
    return "{ \"format\": \"zelk-registry\", \"version\": 2,\n"
           "  \"HKEY_CURRENT_USER\": " + in_cKey + ",\n"
           "  \"views\": { \"32\": { \"HKEY_LOCAL_MACHINE\": {} }, \"64\": { \"HKEY_LOCAL_MACHINE\": {} } } }\n";
}

// A store in the earlier form, with one HKEY_CURRENT_USER key per view.
QByteArray version1Text(const QByteArray& in_cKey32, const QByteArray& in_cKey64)
{
    // The 64-bit view comes last, so its local machine entry alone is followed by three closing
    // braces. A row below relies on that to remove just this entry.
    return "{ \"format\": \"zelk-registry\", \"version\": 1, \"views\": {\n"
           "  \"32\": { \"HKEY_CURRENT_USER\": " + in_cKey32 + ", \"HKEY_LOCAL_MACHINE\": {} },\n"
           "  \"64\": { \"HKEY_CURRENT_USER\": " + in_cKey64 + ", \"HKEY_LOCAL_MACHINE\": {} } } }\n";
}

QString zregPath()
{
    return TestSupport::tool(QStringLiteral("zreg"));
}

// Returns the exit code of the tool. The tests count on it working on the store that
// ZELK_REGISTRY_FILE names.
int zreg(const QStringList& in_cArguments, QString* out_pOut = nullptr, QString* out_pErr = nullptr)
{
    return TestSupport::runTool(zregPath(), in_cArguments, out_pOut, out_pErr);
}

} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storeFile_data();
    void storeFile();
    void openPaths_data();
    void openPaths();
    void keyNamesKeepCaseAndOrder();
    void values_data();
    void values();
    void valueOverwriteAndDelete();
    void deleteKeys();
    void viewsAndRoots_data();
    void viewsAndRoots();
    void documentedFormat();
    void version1Store();
    void missingOrCorruptStore_data();
    void missingOrCorruptStore();
    void unreadableStoreIsNotReplaced();

    void watch_data();
    void watch();
    void watchNeedsAnOpenKey();
    void disarmClosesTheDescriptor();
    void watcherSignalsOncePerChange();

    void concurrentWriters();
    void concurrentThreads();
    void zregCommands();
    void zregArguments_data();
    void zregArguments();

private:
    // Owned by the test object from init to cleanup. A new object per row gives each row an empty
    // folder.
    QTemporaryDir* m_pDir = nullptr;
    QString m_cFile;
};

void tst_Registry::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // Neither the file nor its "config" folder exists yet, so the first write has to create both.
    m_cFile = m_pDir->filePath(QStringLiteral("config/registry.json"));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cFile));
}

void tst_Registry::cleanup()
{
    // The variable goes first, so it never names a store in a folder that has been removed.
    qunsetenv("ZELK_REGISTRY_FILE");
    delete m_pDir;
    m_pDir = nullptr;
}

void tst_Registry::storeFile_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << true << "/tmp/some/registry.json" << "/tmp/some/registry.json";
    QTest::newRow("relative") << true << "some/registry.json" << QDir::current().absoluteFilePath("some/registry.json");
    // An empty variable counts as one that is not set.
    QTest::newRow("empty") << true << "" << Registry::defaultStoreFile();
    QTest::newRow("unset") << false << "" << Registry::defaultStoreFile();
}

void tst_Registry::storeFile()
{
    QFETCH(bool, set);
    QFETCH(QString, variable);
    QFETCH(QString, expected);

    // Replaces the value that init has set. cleanup removes the variable in either case, so
    // nothing carries over to the next row.
    if (set)
        qputenv("ZELK_REGISTRY_FILE", variable.toUtf8());
    else
        qunsetenv("ZELK_REGISTRY_FILE");
    QCOMPARE(Registry::storeFile(), expected);
    QVERIFY(Registry::defaultStoreFile().endsWith("/zelk/registry.json"));
}

void tst_Registry::openPaths_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("opens");
    // Tells whether the second path is well formed. Such a path can be created even when opening
    // it failed at first.
    QTest::addColumn<bool>("valid");

    QTest::newRow("same path") << "SOFTWARE\\Tarnwick\\SDK" << "SOFTWARE\\Tarnwick\\SDK" << true << true;
    QTest::newRow("other ASCII case") << "SOFTWARE\\Tarnwick\\SDK" << "software\\TARNWICK\\sdk" << true << true;
    QTest::newRow("parent") << "SOFTWARE\\Tarnwick\\SDK" << "SOFTWARE\\Tarnwick" << true << true;
    // The empty path names the root itself, which opens although no key has that name.
    QTest::newRow("root") << "SOFTWARE" << "" << true << true;
    QTest::newRow("missing") << "SOFTWARE\\A" << "SOFTWARE\\B" << false << true;
    QTest::newRow("below a missing key") << "SOFTWARE\\A" << "SOFTWARE\\A\\B" << false << true;
    // The two spellings are different keys: the second fails to open and is then created beside
    // the first.
    QTest::newRow("only ASCII letters fold") << QString::fromUtf8("SOFTWARE\\Ärger")
                                             << QString::fromUtf8("SOFTWARE\\ärger") << false << true;
    QTest::newRow("forward slash is part of a name") << "SOFTWARE\\a/b" << "SOFTWARE\\a/b" << true << true;
    // An empty part at the start, the end or in the middle makes a path invalid, for opening as
    // well as for creating.
    QTest::newRow("leading separator") << "SOFTWARE\\A" << "\\SOFTWARE\\A" << false << false;
    QTest::newRow("trailing separator") << "SOFTWARE\\A" << "SOFTWARE\\A\\" << false << false;
    QTest::newRow("doubled separator") << "SOFTWARE\\A" << "SOFTWARE\\\\A" << false << false;
}

void tst_Registry::openPaths()
{
    QFETCH(QString, created);
    QFETCH(QString, opened);
    QFETCH(bool, opens);
    QFETCH(bool, valid);

    QVERIFY(createKey(created).isOpen());
    // Opened before the second createKey call below. In the "missing" row this fails, then the key
    // is created and the last open succeeds.
    const RegistryKey key = RegistryKey::open(HKCU, V64, opened);
    QCOMPARE(key.isOpen(), opens);
    bool ok = false;
    key.subKeyNames(&ok);
    // Reading through a key that did not open reports failure instead of an empty list that looks
    // valid.
    QCOMPARE(ok, opens);
    // A path that names no key is not created either.
    QCOMPARE(createKey(opened).isOpen(), valid);
    QCOMPARE(RegistryKey::open(HKCU, V64, opened).isOpen(), valid);
}

void tst_Registry::keyNamesKeepCaseAndOrder()
{
    QVERIFY(createKey("SOFTWARE\\Tarnwick").isOpen());
    // The first two parts match existing keys in another case, so just SDK is added and the
    // earlier spellings stay.
    const RegistryKey sdk = createKey("software\\TARNWICK\\SDK");
    QVERIFY(sdk.isOpen());
    QCOMPARE(RegistryKey::open(HKCU, V64, "").subKeyNames(), QStringList{"SOFTWARE"});
    QCOMPARE(RegistryKey::open(HKCU, V64, "SOFTWARE").subKeyNames(), QStringList{"Tarnwick"});

    for (const char* name : {"b", "_c", "C2", "A", "a1"})
        QVERIFY(sdk.createSubKey(name).isOpen());
    QVERIFY(sdk.createSubKey("B").isOpen());   // the existing "b"
    // Names sort as if in upper case: the underscore (0x5F) comes after C (0x43) but before c
    // (0x63), so folding to lower case would put _c first.
    QCOMPARE(sdk.subKeyNames(), (QStringList{"A", "a1", "b", "C2", "_c"}));
    // The path is given in the stored spelling, not in that of the caller: "B" finds "b", and the
    // parents keep the case they were first created with.
    QCOMPARE(sdk.openSubKey("B").path(), QString("SOFTWARE\\Tarnwick\\SDK\\b"));
    QCOMPARE(sdk.createSubKey("a1").path(), QString("SOFTWARE\\Tarnwick\\SDK\\a1"));
}

void tst_Registry::values_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("number");
    QTest::addColumn<QString>("readName");

    QTest::newRow("string") << "InstallDir" << false << "/opt/kits/a" << quint64(0) << "InstallDir";
    QTest::newRow("name in other case") << "InstallDir" << false << "/opt/kits/a" << quint64(0) << "INSTALLDIR";
    QTest::newRow("empty text") << "Name" << false << "" << quint64(0) << "Name";
    // The empty name is allowed and stands for the default value of the key.
    QTest::newRow("default value") << "" << false << "x" << quint64(0) << "";
    QTest::newRow("not ASCII") << QString::fromUtf8("Größe") << false << QString::fromUtf8("√ Ünïcode ✓")
                               << quint64(0) << QString::fromUtf8("Größe");
    // A backslash separates keys in a path but is an ordinary character in a value name.
    QTest::newRow("quotes, separators, line ends") << "a\\b" << false << "say \"x\"\\y\r\nz" << quint64(0) << "A\\B";
    QTest::newRow("number") << "Size" << true << "" << quint64(64) << "size";
    QTest::newRow("zero") << "Size" << true << "" << quint64(0) << "Size";
    // 18446744073709551615 cannot be held exactly by a double, so a plain JSON number would not
    // bring it back intact.
    QTest::newRow("largest number") << "Size" << true << "" << ~quint64(0) << "Size";
}

void tst_Registry::values()
{
    QFETCH(QString, name);
    QFETCH(bool, isNumber);
    QFETCH(QString, text);
    QFETCH(quint64, number);
    QFETCH(QString, readName);

    const RegistryKey written = createKey("SOFTWARE\\Tarnwick\\SDK\\kit");
    QVERIFY(isNumber ? written.writeNumber(name, number) : written.writeString(name, text));

    const RegistryKey key = RegistryKey::open(HKCU, V64, "SOFTWARE\\Tarnwick\\SDK\\kit");
    bool stringOk = false;
    bool numberOk = false;
    // Each value is read as both types. The wrong type must report failure and give an empty text
    // or 0, with no conversion between text and number.
    const QString readText = key.readString(readName, &stringOk);
    const quint64 readNumber = key.readNumber(readName, &numberOk);
    QCOMPARE(stringOk, !isNumber);
    QCOMPARE(numberOk, isNumber);
    QCOMPARE(readText, isNumber ? QString() : text);
    QCOMPARE(readNumber, isNumber ? number : 0);

    const QVector<RegistryKey::Value> values = key.values();
    QCOMPARE(values.size(), 1);
    // The list shows the name as written, also in rows that read it in another case.
    QCOMPARE(values.at(0).name, name);
    QCOMPARE(values.at(0).isNumber, isNumber);
    QVERIFY(key.subKeyNames().isEmpty());
}

void tst_Registry::valueOverwriteAndDelete()
{
    const RegistryKey key = createKey("SOFTWARE\\Tarnwick\\SDK\\kit");
    QVERIFY(key.writeString("Size", "32"));
    QVERIFY(key.writeString("b", "1") && key.writeString("a", "2") && key.writeString("c", "3"));
    // Overwrites the text "32" with a number through another spelling. The value changes its type
    // but keeps its place and its first spelling, "Size".
    QVERIFY(key.writeNumber("SIZE", 64));

    bool ok = false;
    QCOMPARE(key.readNumber("size", &ok), quint64(64));
    QVERIFY(ok);
    key.readString("Size", &ok);
    QVERIFY(!ok);
    QStringList names;
    for (const RegistryKey::Value& value : key.values())
        names << value.name;
    // Values stay in the order they were first written, whereas sub-keys are sorted.
    QCOMPARE(names, (QStringList{"Size", "b", "a", "c"}));

    QVERIFY(key.deleteValue("sIZE"));
    key.readNumber("Size", &ok);
    QVERIFY(!ok);
    // Deleting something that is not there is a failure, so a second call with the same name
    // returns false.
    QVERIFY(!key.deleteValue("Size"));
    QVERIFY(!key.deleteValue("missing"));
    QCOMPARE(key.values().size(), 3);

    // A key that is not open does nothing.
    const RegistryKey none;
    QVERIFY(!none.writeString("x", "y"));
    QVERIFY(!none.createSubKey("x").isOpen());
    // Listing through such a key reports failure through ok, which tells it from an open key
    // without values.
    none.values(&ok);
    QVERIFY(!ok);
}

void tst_Registry::deleteKeys()
{
    const RegistryKey sdk = createKey("SOFTWARE\\Tarnwick\\SDK");
    const RegistryKey kit1 = sdk.createSubKey("kit1");
    QVERIFY(kit1.writeString("InstallDir", "/opt/kit1"));
    QVERIFY(sdk.createSubKey("kit2\\sub\\deeper").isOpen());

    QVERIFY(!sdk.deleteSubKey("kit2"));   // has sub-keys
    QVERIFY(sdk.openSubKey("kit2\\sub\\deeper").isOpen());
    // deleteSubKey takes a key without sub-keys, even when it still holds values, and finds it in
    // any ASCII case.
    QVERIFY(sdk.deleteSubKey("KIT1"));
    QVERIFY(!sdk.openSubKey("kit1").isOpen());
    QVERIFY(!sdk.deleteSubKey("kit1"));
    QVERIFY(sdk.deleteSubKey("kit2\\sub\\deeper"));
    // Removing the deepest key leaves its parents, so kit2 is still listed.
    QCOMPARE(sdk.subKeyNames(), QStringList{"kit2"});

    QVERIFY(sdk.createSubKey("kit2\\sub\\deeper").writeNumber("n", 1));
    QVERIFY(sdk.deleteTree("kit2"));
    QVERIFY(sdk.subKeyNames().isEmpty());
    QVERIFY(!sdk.deleteTree("kit2"));
    // An empty path would name the key itself, and neither kind of deletion accepts it.
    QVERIFY(!sdk.deleteTree(""));
    QVERIFY(!sdk.deleteSubKey(""));

    // Handles of a deleted key fail, even when the key comes back below them.
    const RegistryKey root = RegistryKey::open(HKCU, V64, "");
    QVERIFY(root.deleteTree("software"));
    bool ok = true;
    kit1.subKeyNames(&ok);
    QVERIFY(!ok);
    QVERIFY(!kit1.writeString("InstallDir", "/opt/kit1"));
    // Unlike RegistryKey::create, createSubKey does not bring back missing parents: it fails when
    // its own key is gone.
    QVERIFY(!sdk.createSubKey("kit3").isOpen());
    QVERIFY(!RegistryKey::open(HKCU, V64, "SOFTWARE").isOpen());
    // The root survives the deletion of its last key and reads as empty, with ok still true.
    QCOMPARE(root.subKeyNames(&ok), QStringList());
    QVERIFY(ok);
}

void tst_Registry::viewsAndRoots_data()
{
    QTest::addColumn<Registry::Root>("root");
    QTest::addColumn<Registry::View>("view");

    QTest::newRow("HKCU 32") << Registry::CurrentUser << Registry::View32;
    QTest::newRow("HKCU 64") << Registry::CurrentUser << Registry::View64;
    QTest::newRow("HKLM 32") << Registry::LocalMachine << Registry::View32;
    QTest::newRow("HKLM 64") << Registry::LocalMachine << Registry::View64;
}

// HKEY_CURRENT_USER is one tree in both views; HKEY_LOCAL_MACHINE has one per view.
void tst_Registry::viewsAndRoots()
{
    QFETCH(Registry::Root, root);
    QFETCH(Registry::View, view);

    // Tells whether a key written at the row's root and view is visible at another place. For HKCU
    // 32 both HKCU views see it; for HKLM 32 just HKLM 32 does.
    const auto sees = [&](Registry::Root in_nRoot, Registry::View in_nView) {
        return in_nRoot == root && (in_nView == view || root == Registry::CurrentUser);
    };
    const QString path = "SOFTWARE\\Tarnwick\\SDK\\kit";
    QVERIFY(createKey(path, root, view).writeString("Platform", "ext_win_64"));
    for (Registry::Root otherRoot : {Registry::CurrentUser, Registry::LocalMachine}) {
        for (Registry::View otherView : {Registry::View32, Registry::View64}) {
            const bool same = sees(otherRoot, otherView);
            QCOMPARE(RegistryKey::open(otherRoot, otherView, path).isOpen(), same);
            QCOMPARE(RegistryKey::open(otherRoot, otherView, path).readString("Platform"),
                     same ? QString("ext_win_64") : QString());
            // Where the key is visible, the root has a single sub-key, SOFTWARE; elsewhere nothing
            // was created as a side effect.
            QCOMPARE(RegistryKey::open(otherRoot, otherView, "").subKeyNames().size(), same ? 1 : 0);
        }
    }

    // The same path in every view and root: the last write to a shared key wins.
    for (Registry::Root r : {Registry::CurrentUser, Registry::LocalMachine}) {
        // The 32-bit view is written before the 64-bit one. For the current user both writes reach
        // the same key, so the second replaces the first.
        for (Registry::View v : {Registry::View32, Registry::View64})
            QVERIFY(createKey(path, r, v).writeString("Where", Registry::rootName(r) + Registry::viewName(v)));
    }
    for (Registry::Root r : {Registry::CurrentUser, Registry::LocalMachine}) {
        for (Registry::View v : {Registry::View32, Registry::View64}) {
            // The current user's key ends with the text of the 64-bit write in both views, while
            // each local machine key keeps its own.
            const QString last = r == Registry::CurrentUser ? "64" : Registry::viewName(v);
            QCOMPARE(RegistryKey::open(r, v, path).readString("Where"), Registry::rootName(r) + last);
            // A key remembers the view it was opened with, even where the views share one tree.
            QCOMPARE(RegistryKey::open(r, v, path).view(), v);
        }
    }
}

void tst_Registry::documentedFormat()
{
    // Covers a default value at the root, a number kept as text, a serial and a member the format
    // does not know, which must not make the store corrupt.
    const QByteArray key = "{ \"values\": [ { \"name\": \"\", \"string\": \"default\" } ], \"keys\": [\n"
                           "  { \"name\": \"SOFTWARE\", \"keys\": [ { \"name\": \"Tarnwick\", \"values\": [\n"
                           "    { \"name\": \"Size\", \"number\": \"18446744073709551615\" },\n"
                           "    { \"name\": \"Dir\", \"string\": \"/opt/a\" } ], \"unknown\": true, \"serial\": \"7\" } ] } ] }";
    QVERIFY(writeAll(m_cFile, storeText(key)));
    QCOMPARE(Registry::storeStatus(m_cFile), Registry::StoreOk);

    for (Registry::View view : {Registry::View32, Registry::View64}) {
        const RegistryKey tarnwick = RegistryKey::open(HKCU, view, "SOFTWARE\\Tarnwick");
        QVERIFY(tarnwick.isOpen());
        QCOMPARE(tarnwick.readNumber("Size"), ~quint64(0));
        QCOMPARE(tarnwick.readString("Dir"), QString("/opt/a"));
        QCOMPARE(RegistryKey::open(HKCU, view, "").readString(""), QString("default"));
    }

    // Written through the 32-bit view into the shared tree. SDK is the first key created here, so
    // its serial directly follows the 7 in the file.
    QVERIFY(RegistryKey::open(HKCU, Registry::View32, "SOFTWARE\\Tarnwick").createSubKey("SDK").writeNumber("Count", 2));
    QVERIFY(createKey("SOFTWARE\\X", Registry::LocalMachine, Registry::View32).isOpen());
    const QJsonObject top = QJsonDocument::fromJson(readAll(m_cFile)).object();
    // QJsonObject lists its names sorted, so this does not show their order in the file.
    QCOMPARE(top.keys(), (QStringList{"HKEY_CURRENT_USER", "format", "version", "views"}));
    QCOMPARE(top.value("format").toString(), QString("zelk-registry"));
    QCOMPARE(top.value("version").toInt(), 2);
    // Goes down through SOFTWARE and Tarnwick to SDK, the first key at each level.
    const QJsonObject sdk = top["HKEY_CURRENT_USER"]["keys"][0]["keys"][0]["keys"][0].toObject();
    QCOMPARE(sdk.value("name").toString(), QString("SDK"));
    // Numbers are written as text, so 2 becomes "2".
    QCOMPARE(sdk["values"][0].toObject(), (QJsonObject{{"name", "Count"}, {"number", "2"}}));
    QCOMPARE(sdk.value("serial").toString(), QString("8"));   // one more than the highest before
    QCOMPARE(top["views"].toObject().keys(), (QStringList{"32", "64"}));
    for (const char* view : {"32", "64"})
        QCOMPARE(top["views"][view].toObject().keys(), QStringList{"HKEY_LOCAL_MACHINE"});
    QCOMPARE(top["views"]["32"]["HKEY_LOCAL_MACHINE"]["keys"][0]["keys"][0]["name"].toString(), QString("X"));
    // The key created in the 32-bit view of the local machine must not appear in the 64-bit one.
    QVERIFY(top["views"]["64"]["HKEY_LOCAL_MACHINE"].toObject().isEmpty());
}

// An earlier file with one HKEY_CURRENT_USER tree per view reads as one tree; the 64-bit view's wins.
void tst_Registry::version1Store()
{
    const QByteArray key32 = "{ \"keys\": [ { \"name\": \"SOFTWARE\", \"keys\": [ { \"name\": \"Tarnwick\", \"keys\": [\n"
                             "  { \"name\": \"SDK\", \"keys\": [ { \"name\": \"kit32\", \"values\": [\n"
                             "    { \"name\": \"Platform\", \"string\": \"ext_win_32\" } ] },\n"
                             "    { \"name\": \"both\", \"values\": [ { \"name\": \"Name\", \"string\": \"from 32\" },\n"
                             "      { \"name\": \"Only32\", \"string\": \"x\" } ] } ] } ] } ] } ] }";
    // Repeats keys of the other tree in another case (software, BOTH, name), so merging them has
    // to ignore case.
    const QByteArray key64 = "{ \"keys\": [ { \"name\": \"software\", \"keys\": [ { \"name\": \"Tarnwick\", \"keys\": [\n"
                             "  { \"name\": \"SDK\", \"keys\": [ { \"name\": \"kit64\" },\n"
                             "    { \"name\": \"BOTH\", \"values\": [ { \"name\": \"name\", \"string\": \"from 64\" } ] } ] } ] } ] } ] }";
    const QByteArray text = version1Text(key32, key64);
    QVERIFY(writeAll(m_cFile, text));
    QCOMPARE(Registry::storeStatus(m_cFile), Registry::StoreOk);

    for (Registry::View view : {Registry::View32, Registry::View64}) {
        const RegistryKey sdk = RegistryKey::open(HKCU, view, "SOFTWARE\\Tarnwick\\SDK");
        // Keys of both trees are united. "both" and "BOTH" become one key with the spelling from
        // the 64-bit tree.
        QCOMPARE(sdk.subKeyNames(), (QStringList{"BOTH", "kit32", "kit64"}));
        QCOMPARE(sdk.openSubKey("both").readString("Name"), QString("from 64"));
        // Merging goes value by value: "Name" comes from the 64-bit tree, but a value that only
        // the 32-bit key has is kept.
        QCOMPARE(sdk.openSubKey("both").readString("Only32"), QString("x"));
        QCOMPARE(sdk.openSubKey("kit32").readString("Platform"), QString("ext_win_32"));
        QCOMPARE(RegistryKey::open(HKCU, view, "").subKeyNames(), QStringList{"software"});
    }
    QCOMPARE(readAll(m_cFile), text);   // reading changes nothing

    // The first write stores the merged tree in the current form, version 2.
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\SDK\\new").isOpen());
    const QJsonObject top = QJsonDocument::fromJson(readAll(m_cFile)).object();
    QCOMPARE(top.value("version").toInt(), 2);
    // BOTH, kit32, kit64 and the new key make 4.
    QCOMPARE(top["HKEY_CURRENT_USER"]["keys"][0]["keys"][0]["keys"][0]["keys"].toArray().size(), 4);
    // The earlier form is not treated as damage, so no copy is put aside.
    QVERIFY(!QFile::exists(m_cFile + ".corrupt"));
}

void tst_Registry::missingOrCorruptStore_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<Registry::StoreStatus>("status");

    // The damaged stores hold a readable SOFTWARE key wherever possible. A reader that kept the
    // part before the fault would show it, and the test would fail.
    const QByteArray software = "{ \"keys\": [ { \"name\": \"SOFTWARE\" } ] }";
    const QByteArray valid = storeText(software);
    QTest::newRow("missing") << QByteArray() << Registry::StoreMissing;
    QTest::newRow("empty file") << QByteArray("") << Registry::StoreCorrupt;
    QTest::newRow("not JSON") << QByteArray("SOFTWARE {") << Registry::StoreCorrupt;
    // Without its last 12 bytes the text lacks closing braces.
    QTest::newRow("cut short") << valid.left(valid.size() - 12) << Registry::StoreCorrupt;
    QTest::newRow("other format")
        << QByteArray(valid).replace("zelk-registry", "other") << Registry::StoreCorrupt;
    // A newer version is refused rather than read as far as it is understood, so a write cannot
    // drop what it holds.
    QTest::newRow("newer version")
        << QByteArray(valid).replace("\"version\": 2", "\"version\": 3") << Registry::StoreCorrupt;
    QTest::newRow("version as text")
        << QByteArray(valid).replace("\"version\": 2", "\"version\": \"2\"") << Registry::StoreCorrupt;
    QTest::newRow("current user missing")
        << QByteArray(valid).replace("\"HKEY_CURRENT_USER\"", "\"HKEY_CURRENT\"") << Registry::StoreCorrupt;
    QTest::newRow("a view's local machine missing")
        << QByteArray(valid).replace("\"32\": { \"HKEY_LOCAL_MACHINE\": {} }", "\"32\": {}") << Registry::StoreCorrupt;
    // Just the 64-bit view loses its local machine entry, since the replaced text with its three
    // closing braces occurs once.
    QTest::newRow("version 1 with a root missing")
        << version1Text(software, software).replace(", \"HKEY_LOCAL_MACHINE\": {} } } }", " } } }")
        << Registry::StoreCorrupt;
    QTest::newRow("version 1 without current user in one view")
        << version1Text("{}", software).replace("\"HKEY_CURRENT_USER\": {},", "") << Registry::StoreCorrupt;
    // The nameless key is in the 32-bit tree only: a valid 64-bit tree, though it wins in merging,
    // does not hide it.
    QTest::newRow("version 1 with a bad key in the 32-bit view")
        << version1Text("{ \"keys\": [ {} ] }", software) << Registry::StoreCorrupt;
    QTest::newRow("keys not a list") << storeText("{ \"keys\": { \"name\": \"SOFTWARE\" } }")
                                     << Registry::StoreCorrupt;
    // The names differ only in case and would be the same key.
    QTest::newRow("same name twice")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" }, { \"name\": \"Software\" } ] }")
        << Registry::StoreCorrupt;
    // After C++ and JSON unescaping the name is a\b, which no path could reach because the
    // backslash separates keys.
    QTest::newRow("separator in a name")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" }, { \"name\": \"a\\\\b\" } ] }")
        << Registry::StoreCorrupt;
    QTest::newRow("nameless key") << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" }, {} ] }")
                                  << Registry::StoreCorrupt;
    QTest::newRow("value of both types")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" } ], "
                     "\"values\": [ { \"name\": \"v\", \"string\": \"a\", \"number\": \"1\" } ] }")
        << Registry::StoreCorrupt;
    QTest::newRow("negative number")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" } ], \"values\": [ { \"name\": \"v\", \"number\": \"-1\" } ] }")
        << Registry::StoreCorrupt;
    QTest::newRow("serial as a JSON number")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\", \"serial\": 3 } ] }") << Registry::StoreCorrupt;
    QTest::newRow("negative serial")
        << storeText("{ \"serial\": \"-1\", \"keys\": [ { \"name\": \"SOFTWARE\" } ] }") << Registry::StoreCorrupt;
    // One more than the largest 64-bit number. It has to be refused, not wrapped to 0.
    QTest::newRow("number too large")
        << storeText("{ \"keys\": [ { \"name\": \"SOFTWARE\" } ], "
                     "\"values\": [ { \"name\": \"v\", \"number\": \"18446744073709551616\" } ] }")
        << Registry::StoreCorrupt;
}

void tst_Registry::missingOrCorruptStore()
{
    QFETCH(QByteArray, content);
    QFETCH(Registry::StoreStatus, status);

    if (!content.isNull())
        QVERIFY(writeAll(m_cFile, content));
    QCOMPARE(Registry::storeStatus(m_cFile), status);
    const RegistryKey root = RegistryKey::open(HKCU, V64, "");
    // The root opens on a missing or damaged store too and reads as an empty key, with ok true.
    // Callers that must tell the cases apart have to ask storeStatus.
    QVERIFY(root.isOpen());
    bool ok = false;
    QCOMPARE(root.subKeyNames(&ok), QStringList());
    QVERIFY(ok);
    QVERIFY(!RegistryKey::open(HKCU, V64, "SOFTWARE").isOpen());
    QCOMPARE(readAll(m_cFile), content.isNull() ? QByteArray() : content);   // reading changes nothing

    // A damaged store is never replaced: writes fail until it is moved aside.
    const bool damaged = status == Registry::StoreCorrupt;
    // With no file at all this write creates the store; on a damaged one it fails and leaves the
    // file as it is.
    QCOMPARE(root.createSubKey("NEW").isOpen(), !damaged);
    // Nothing is set aside automatically: damagedStoreCopy supplies a name, and the rename is left
    // to the caller.
    QCOMPARE(QDir(QFileInfo(m_cFile).path()).entryList(QStringList{"*corrupt*"}), QStringList());
    if (damaged) {
        QCOMPARE(readAll(m_cFile), content);
        QCOMPARE(Registry::damagedStoreCopy(m_cFile), m_cFile + ".corrupt");
        QVERIFY(QFile::rename(m_cFile, Registry::damagedStoreCopy(m_cFile)));
        QCOMPARE(Registry::damagedStoreCopy(m_cFile), m_cFile + ".corrupt.2");   // each copy a name of its own
        QVERIFY(root.createSubKey("NEW").isOpen());
    }
    // Both paths have arrived at the same point: a new store whose one key is NEW.
    QCOMPARE(Registry::storeStatus(m_cFile), Registry::StoreOk);
    QCOMPARE(root.subKeyNames(), QStringList{"NEW"});
}

void tst_Registry::unreadableStoreIsNotReplaced()
{
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");
    QVERIFY(createKey("SOFTWARE\\A").writeString("v", "1"));
    const QByteArray before = readAll(m_cFile);
    // Removes all permissions, so the file exists but cannot be opened.
    QVERIFY(QFile::setPermissions(m_cFile, QFileDevice::Permissions()));

    QCOMPARE(Registry::storeStatus(m_cFile), Registry::StoreUnreadable);
    // An unreadable store may hold keys, so unlike a missing or damaged one it does not pass for
    // an empty root.
    QVERIFY(!RegistryKey::open(HKCU, V64, "").isOpen());
    QVERIFY(!createKey("SOFTWARE\\B").isOpen());
    // Permissions come back before the comparison, since readAll would otherwise return an empty
    // array.
    QVERIFY(QFile::setPermissions(m_cFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readAll(m_cFile), before);
}

void tst_Registry::watch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("then");   // a second zreg run before the next test, if any
    // True when keys were added or removed at or below the watched key, or the watched key itself
    // went away. Values do not count.
    QTest::addColumn<bool>("changed");

    const QString sdk = "SOFTWARE\\Tarnwick\\SDK";
    const QString other = "SOFTWARE\\Tarnwick\\Other\\x";
    const QStringList none;
    QTest::newRow("sub-key added") << QStringList{"set", sdk + "\\kit1", "Name", "x"} << none << true;
    QTest::newRow("deeper sub-key added") << QStringList{"set", sdk + "\\existing\\deep", "Name", "x"} << none
                                          << true;
    QTest::newRow("sub-key deleted") << QStringList{"delete", sdk + "\\existing"} << none << true;
    // Deletes the parent, which takes the watched key with it.
    QTest::newRow("watched key deleted") << QStringList{"delete", "SOFTWARE\\Tarnwick"} << none << true;
    QTest::newRow("value changed below") << QStringList{"set", sdk + "\\existing", "Name", "b"} << none << false;
    QTest::newRow("value added to the key") << QStringList{"set", sdk, "Extra", "x"} << none << false;
    // Finds the existing key despite the case, so just a value is added.
    QTest::newRow("existing key in other case") << QStringList{"set", "software\\tarnwick\\sdk\\EXISTING", "N", "a"}
                                                << none << false;
    QTest::newRow("sibling key") << QStringList{"set", other, "Name", "x"} << none << false;
    // The current user's tree is shared by both views, so a watch opened in the 64-bit view sees
    // this.
    QTest::newRow("sub-key added in the 32-bit view") << QStringList{"--view", "32", "set", sdk + "\\kit1", "Name", "x"}
                                                      << none << true;
    QTest::newRow("other root") << QStringList{"--root", "HKLM", "set", sdk + "\\kit1", "Name", "x"} << none << false;

    // The key names are the same again when the watch is asked, so comparing names alone would
    // miss this change.
    QTest::newRow("sub-key added and removed again")
        << QStringList{"set", sdk + "\\kit1", "Name", "x"} << QStringList{"delete", sdk + "\\kit1"} << true;
    QTest::newRow("deeper sub-key added and removed again")
        << QStringList{"set", sdk + "\\existing\\deep", "Name", "x"} << QStringList{"delete", sdk + "\\existing\\deep"}
        << true;
    QTest::newRow("sub-key removed and added again")
        << QStringList{"delete", sdk + "\\existing"} << QStringList{"set", sdk + "\\existing", "Name", "a"} << true;
    // The watched key is back with the same sub-key, yet its deletion still has to be reported.
    QTest::newRow("watched key deleted and created again")
        << QStringList{"delete", "SOFTWARE\\Tarnwick"} << QStringList{"set", sdk + "\\existing", "Name", "a"} << true;
    QTest::newRow("value changed and changed back")
        << QStringList{"set", sdk + "\\existing", "Name", "b"} << QStringList{"set", sdk + "\\existing", "Name", "a"}
        << false;
    QTest::newRow("sibling key added and removed again")
        << QStringList{"set", other, "Name", "x"} << QStringList{"delete", other} << false;
    QTest::newRow("other root: added and removed again")
        << QStringList{"--root", "HKLM", "set", sdk + "\\kit1", "Name", "x"}
        << QStringList{"--root", "HKLM", "delete", sdk + "\\kit1"} << false;
}

// Changes made by another process, seen once per arming, however many happened between two tests.
void tst_Registry::watch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, then);
    QFETCH(bool, changed);

    // The state at arming: the watched key with one sub-key, and a sibling that lies outside the
    // watch.
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\SDK\\existing").writeString("Name", "a"));
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\Other").isOpen());
    RegistryWatch watch;
    QVERIFY(watch.arm(RegistryKey::open(HKCU, V64, "SOFTWARE\\Tarnwick\\SDK")));
    QVERIFY(watch.isArmed());
    QVERIFY(watch.handle() >= 0);
    QVERIFY(!watch.hasChanged());

    QCOMPARE(zreg(arguments), 0);
    if (!then.isEmpty()) {
        QCOMPARE(zreg(then), 0);
        // Shows that the second command really restored the names, so a reported change cannot
        // come from a visible difference.
        QCOMPARE(RegistryKey::open(HKCU, V64, "SOFTWARE\\Tarnwick\\SDK").subKeyNames(), QStringList{"existing"});
    }
    QCOMPARE(watch.hasChanged(), changed);
    QCOMPARE(watch.hasChanged(), changed);   // stays until re-armed
    // Makes the present state the new starting point. This works even in the row where the watched
    // key is now gone.
    QVERIFY(watch.rearm());
    QVERIFY(!watch.hasChanged());

    // Other files in the store's folder and value changes do not count.
    QVERIFY(writeAll(QFileInfo(m_cFile).dir().filePath("other.txt"), "x"));
    QVERIFY(RegistryKey::open(HKCU, V64, "").writeString("Touched", "1"));
    QVERIFY(!watch.hasChanged());
}

void tst_Registry::watchNeedsAnOpenKey()
{
    RegistryWatch watch;
    QVERIFY(!watch.arm(RegistryKey()));
    const RegistryKey key = createKey("SOFTWARE\\Tarnwick\\SDK");
    QVERIFY(RegistryKey::open(HKCU, V64, "").deleteTree("SOFTWARE"));
    // The key object was open once, but what counts is whether its key exists at the time of
    // arming.
    QVERIFY(!watch.arm(key));
    QVERIFY(!watch.isArmed());
    QCOMPARE(watch.handle(), -1);
    QVERIFY(!watch.hasChanged());
    QVERIFY(!watch.rearm());

    // Deleted and created again while armed: one change each time.
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\SDK").isOpen());
    // The same key object works again once its path exists.
    QVERIFY(watch.arm(key));
    QVERIFY(RegistryKey::open(HKCU, V64, "").deleteTree("SOFTWARE"));
    QVERIFY(watch.hasChanged());
    // Unlike arm(), rearm() succeeds while the key is missing; otherwise the watch could not
    // report that it was created again.
    QVERIFY(watch.rearm());
    QVERIFY(!watch.hasChanged());
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\SDK").isOpen());
    QVERIFY(watch.hasChanged());
    watch.disarm();
    // Disarming also discards the change that was pending just before.
    QVERIFY(!watch.hasChanged());
}

// Disarming, arming again and the end of the watch each close the descriptor of the watch they end, without
// the caller waiting for it. Descriptor numbers may be taken again at once: the open watches are counted.
void tst_Registry::disarmClosesTheDescriptor()
{
    QVERIFY(createKey("SOFTWARE\\Tarnwick\\SDK").isOpen());
    const RegistryKey key = RegistryKey::open(HKCU, V64, "SOFTWARE\\Tarnwick\\SDK");
    // Counts the links in /proc/self/fd that lead to inotify. They point to no real file, so QDir
    // lists them only with the System filter, and Qt may put the folder before the target, hence
    // endsWith.
    const auto openWatches = [] {
        int nOpen = 0;
        for (const QFileInfo& cEntry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System))
            nOpen += cEntry.symLinkTarget().endsWith(QLatin1String("inotify")) ? 1 : 0;
        return nOpen;
    };
    // Earlier tests' watches close their descriptors in the background: none may close during this one.
    QTRY_COMPARE(openWatches(), 0);
    const int nBefore = openWatches();
    auto pWatch = std::make_unique<RegistryWatch>();
    QVERIFY(pWatch->arm(key));
    QCOMPARE(openWatches(), nBefore + 1);
    QVERIFY(pWatch->arm(key));
    QVERIFY(pWatch->handle() >= 0);
    // The new descriptor is opened before arm() returns, while the old one may close a little
    // later. For a moment there can be two, so this comparison is retried.
    QTRY_COMPARE(openWatches(), nBefore + 1);
    pWatch->disarm();
    QTRY_COMPARE(openWatches(), nBefore);
    QVERIFY(pWatch->arm(key));
    QCOMPARE(openWatches(), nBefore + 1);
    // Destroying an armed watch must close its descriptor just as disarm() does.
    pWatch.reset();
    QTRY_COMPARE(openWatches(), nBefore);
}

void tst_Registry::watcherSignalsOncePerChange()
{
    const QString sdk = "SOFTWARE\\Tarnwick\\SDK";
    QVERIFY(createKey(sdk).isOpen());
    RegistryWatcher watcher;
    QSignalSpy spy(&watcher, &RegistryWatcher::changed);
    QVERIFY(watcher.watch(RegistryKey::open(HKCU, V64, sdk)));

    QCOMPARE(zreg({"set", sdk + "\\kit1", "Name", "x"}), 0);
    // Waits in the event loop, which the watcher needs to deliver its signal.
    QVERIFY(spy.wait(TestSupport::scaledTime(5000)));
    // Of these three commands just the last one changes keys below the watched key, so the count
    // rises from 1 to 2.
    QCOMPARE(zreg({"set", "SOFTWARE\\Tarnwick\\Other", "Name", "x"}), 0);
    QCOMPARE(zreg({"set", sdk + "\\kit1", "Name", "y"}), 0);
    QCOMPARE(zreg({"delete", sdk + "\\kit1"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, TestSupport::scaledTime(5000));
    // Gives a surplus signal time to arrive. Without the pause the count could be right merely
    // because it was read too early.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 2);

    // Added and removed again before the watcher looks: still one change.
    QCOMPARE(zreg({"set", sdk + "\\kit3", "Name", "x"}), 0);
    QCOMPARE(zreg({"delete", sdk + "\\kit3"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, TestSupport::scaledTime(5000));
    QTest::qWait(50);
    QCOMPARE(spy.count(), 3);

    watcher.stop();
    // Would count as a change for a running watcher, so the unchanged count shows that stop() took
    // effect.
    QCOMPARE(zreg({"set", sdk + "\\kit2", "Name", "x"}), 0);
    QTest::qWait(50);
    QCOMPARE(spy.count(), 3);
}

void tst_Registry::concurrentWriters()
{
    // Eight lanes run side by side, each starting its 20 processes one after another, which makes
    // 160 writes to one key.
    const int lanes = 8;
    const int perLane = 20;
    QVector<int> done(lanes, 0);
    QVector<QProcess*> processes;
    int failures = 0;
    int running = lanes;
    QEventLoop loop;
    // A std::function, because the lambda starts the next process by calling itself. It captures
    // locals by reference, which holds since the event loop ends within this function.
    std::function<void(int)> startNext = [&](int in_nLane) {
        auto* process = new QProcess(this);
        processes << process;
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                [&, in_nLane](int in_nCode, QProcess::ExitStatus in_nStatus) {
                    failures += in_nCode != 0 || in_nStatus != QProcess::NormalExit;
                    // Counts the finished process first, so the next one gets the following number
                    // in its name. The last lane to finish ends the loop.
                    if (++done[in_nLane] < perLane) {
                        startNext(in_nLane);
                    } else if (--running == 0) {
                        loop.quit();
                    }
                });
        const QString name = QString("lane%1_%2").arg(in_nLane).arg(done[in_nLane]);
        process->start(zregPath(), {"set", "SOFTWARE\\Stress", name, "value of " + name});
    };
    for (int lane = 0; lane < lanes; ++lane)
        startNext(lane);

    // Readers take no lock and must never see a partly written file.
    QTimer reader;
    int corrupt = 0;
    connect(&reader, &QTimer::timeout, this, [&] { corrupt += Registry::storeStatus(m_cFile) == Registry::StoreCorrupt; });
    reader.start(1);
    // A guard against a hang; checking builds start each zreg several times slower.
    QTimer::singleShot(TestSupport::scaledTime(60000), &loop, &QEventLoop::quit);
    loop.exec();
    reader.stop();
    // Above zero when the guard ended the loop, for instance because a zreg failed to start: Qt
    // then emits no finished signal.
    QCOMPARE(running, 0);
    // Deleted here and not in the handler, where a process would be destroyed while emitting its
    // own signal.
    qDeleteAll(processes);

    QCOMPARE(failures, 0);
    QCOMPARE(corrupt, 0);
    QCOMPARE(Registry::storeStatus(m_cFile), Registry::StoreOk);
    const RegistryKey key = RegistryKey::open(HKCU, V64, "SOFTWARE\\Stress");
    // Each zreg has to read the store, add its value and write all of it back. Two doing so at
    // once without a lock would lose values and leave fewer than 160.
    QCOMPARE(key.values().size(), lanes * perLane);
    for (int lane = 0; lane < lanes; ++lane) {
        for (int i = 0; i < perLane; ++i) {
            const QString name = QString("lane%1_%2").arg(lane).arg(i);
            QCOMPARE(key.readString(name), "value of " + name);
        }
    }
    // The lock file stays beside the store, but no temporary file may be left, hidden ones
    // included.
    QCOMPARE(QFileInfo(m_cFile).dir().entryList(QDir::Files | QDir::Hidden),
             (QStringList{"registry.json", "registry.json.lock"}));
}

void tst_Registry::concurrentThreads()
{
    const RegistryKey key = createKey("SOFTWARE\\Threads");
    std::vector<std::thread> threads;
    // QtTest's checks leave just the function they stand in, so the threads count failures and the
    // main thread compares after joining them.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // All threads share one parent key. Each creates its own sub-key in its first
                // round and gets the existing one in the later 24.
                const RegistryKey sub = key.createSubKey(QString("t%1").arg(t));
                failures += !sub.writeNumber(QString::number(i), quint64(i)) || sub.values().isEmpty();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(key.subKeyNames(), (QStringList{"t0", "t1", "t2", "t3"}));
    // 25 different value names per thread: a smaller number means that one thread's write replaced
    // another's.
    for (const QString& name : key.subKeyNames())
        QCOMPARE(key.openSubKey(name).values().size(), 25);
}

void tst_Registry::zregCommands()
{
    const RegistryKey tarnwick = createKey("SOFTWARE\\Tarnwick");
    QVERIFY(tarnwick.writeString("", "default"));
    QVERIFY(tarnwick.writeNumber("Size", 64));
    QVERIFY(tarnwick.createSubKey("SDK\\kit").writeString("Dir", "C:\\kits\\\"a\""));

    QString out;
    QString err;
    QCOMPARE(zreg({"list", "software\\tarnwick"}, &out, &err), 0);
    // The listing uses the stored spelling, not that of the command line. The default value shows
    // as @, numbers carry a prefix, and sub-keys follow their parent after an empty line.
    QCOMPARE(out, QString("[HKEY_CURRENT_USER\\SOFTWARE\\Tarnwick]\n"
                          "@=\"default\"\n"
                          "\"Size\"=number:64\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\SOFTWARE\\Tarnwick\\SDK]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\SOFTWARE\\Tarnwick\\SDK\\kit]\n"
                          "\"Dir\"=\"C:\\\\kits\\\\\\\"a\\\"\"\n"));
    QVERIFY(err.isEmpty());

    QCOMPARE(zreg({"--root", "HKLM", "--view", "32", "set", "SOFTWARE\\X", "Name", "y"}), 0);
    QCOMPARE(RegistryKey::open(Registry::LocalMachine, Registry::View32, "software\\x").readString("name"),
             QString("y"));
    // The key was set in the 32-bit view, so the 64-bit one lacks it. The tool answers with exit
    // code 1, which is distinct from 2 for wrong arguments.
    QCOMPARE(zreg({"--root", "HKEY_LOCAL_MACHINE", "--view", "64", "list", "SOFTWARE\\X"}, &out, &err), 1);
    QVERIFY(err.startsWith("zreg: no such key: HKEY_LOCAL_MACHINE\\SOFTWARE\\X (view 64)"));

    // Takes the kit key below along with it, as deleteTree does and deleteSubKey would refuse to.
    QCOMPARE(zreg({"delete", "SOFTWARE\\Tarnwick\\SDK"}), 0);
    QCOMPARE(tarnwick.subKeyNames(), QStringList());
    QCOMPARE(zreg({"delete", "SOFTWARE\\Tarnwick\\SDK"}, &out, &err), 1);
    QVERIFY(err.startsWith("zreg: cannot delete"));

    QVERIFY(writeAll(m_cFile, "not a store"));
    // On a damaged store the tool refuses even to list, although opening the root through
    // RegistryKey would show an empty one.
    for (const QStringList& arguments : QList<QStringList>{{"list"}, {"set", "SOFTWARE\\X", "a", "b"}}) {
        QCOMPARE(zreg(arguments, &out, &err), 1);
        QCOMPARE(out, QString());
        QCOMPARE(err, "zreg: " + Registry::damagedStoreMessage(m_cFile) + "\n");
    }
    QCOMPARE(readAll(m_cFile), QByteArray("not a store"));
}

void tst_Registry::zregArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("help") << QStringList{"--help"} << 0;
    // The option before it is read without complaint, and no command is needed.
    QTest::newRow("help after an option") << QStringList{"--view", "32", "--help"} << 0;
    QTest::newRow("nothing") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList{"show"} << 2;
    QTest::newRow("unknown option") << QStringList{"--verbose", "1", "list"} << 2;
    QTest::newRow("bad view") << QStringList{"--view", "16", "list"} << 2;
    QTest::newRow("bad root") << QStringList{"--root", "HKCR", "list"} << 2;
    QTest::newRow("option without value") << QStringList{"--root"} << 2;
    QTest::newRow("set without text") << QStringList{"set", "K", "N"} << 2;
    QTest::newRow("set with too much") << QStringList{"set", "K", "N", "T", "U"} << 2;
    QTest::newRow("list two keys") << QStringList{"list", "a", "b"} << 2;
    QTest::newRow("delete without key") << QStringList{"delete"} << 2;
    // The empty key is turned down as a wrong argument, before the store is looked at for a key to
    // delete.
    QTest::newRow("delete the root") << QStringList{"delete", ""} << 2;
    // Root names are accepted in any case. No store exists here, so listing succeeds on an empty
    // root.
    QTest::newRow("lower-case root") << QStringList{"--root", "hklm", "list"} << 0;
}

void tst_Registry::zregArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    QString out;
    QString err;
    QCOMPARE(zreg(arguments, &out, &err), exitCode);
    if (exitCode == 0 && arguments.contains("--help"))
        QVERIFY(out.startsWith("Usage: zreg"));
    // Misuse prints the usage to the error stream and leaves the output empty, whereas --help
    // prints it as normal output.
    if (exitCode == 2) {
        QVERIFY(err.startsWith("Usage: zreg"));
        QVERIFY(out.isEmpty());
    }
}

// The timers, processes and event loops used here need an application object, but no display.
QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
