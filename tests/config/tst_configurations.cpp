/*
 * Exercises the kit records that Configurations loads from a registry file: which kits are listed,
 * which are usable, and how they are looked up, named, added, removed, reloaded and freed. init()
 * and cleanup() give each test a temporary folder, a registry file in it named through an
 * environment variable, and its own model instance. The loading tests write kit folders, register
 * them, call configure() and only then compare the records, while the two tests of the static URI
 * look-ups build their lists by hand. The helpers turn lists into strings, so a comparison covers
 * the order as well as the content and a mismatch prints readable text.
 */
#include "KitModelFixture.h"
#include "config/Configurations.h"
#include "config/KitDisposal.h"
#include "config/DevkitFunctions.h"
#include "TestSupport.h"

#include <QtTest>

#include <atomic>
#include <memory>

using namespace KitModelFixture;
using Morvanth::Config::Configurations;
using Morvanth::Config::KitDisposal;
using Morvanth::Config::UriList;
using Kit = Configurations::Kit;

namespace {

// The tabs stand as b before a, so that the sorting done by childUris() can be seen. Tab a has the
// id 7 for a look-up that succeeds. Of the system entries, coredebug and devices are expected
// among the components of the record, the others are not.
const char kRichPlugins[] =
    "<debug><system><device>lib/libsimdc.so</device><coredebug>lib/libsimcd.so</coredebug>"
    "<defaults><SIM_BOARDS>boards</SIM_BOARDS></defaults><protected><core>c0</core></protected>"
    "<devices>list</devices></system></debug>"
    "<tabs><tab name=\"b\"><title>B</title></tab><tab name=\"a\"><title>A</title><id>7</id></tab></tabs>";
const char kRichExtra[] =
    "<doc><manual>doc/manual.html</manual></doc>"
    "<configurations><configuration name=\"Debug\"><flags>-g</flags></configuration>"
    "<configuration name=\"Release\"><flags>-O2</flags></configuration>"
    "<deprecated><configuration name=\"Dbg\">Debug</configuration></deprecated></configurations>";
const char kFlashCommand[] = "<commands type=\"merge\"><command name=\"flash\"><run>bin/flash</run></command></commands>";

// Gives each pair as "URI=value" in list order, the form that uriList() takes apart again.
QStringList texts(const UriList& in_cList)
{
    QStringList list;
    for (const auto& pair : in_cList)
        list << QString::fromStdString(pair.first + "=" + pair.second);
    return list;
}

QStringList texts(const std::vector<std::string>& in_cList)
{
    QStringList list;
    for (const std::string& text : in_cList)
        list << QString::fromStdString(text);
    return list;
}

// Follows the linked list from info.next, so the kit's own info is left out and a null next gives
// an empty list.
QStringList dependencyNames(const Kit* in_pKit)
{
    QStringList names;
    for (const DK_INFO* info = in_pKit->info.next; info; info = info->next)
        names << QString::fromUtf8(info->name);
    return names;
}

UriList uriList(const QStringList& in_cPairs)
{
    UriList list;
    for (const QString& pair : in_cPairs)
        list.append(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toStdString());
    return list;
}

// Changes the registry from a separate process, so that the model here learns of it only by
// looking at the registry again.
int runKitreg(const QStringList& in_cArguments)
{
    return TestSupport::runTool(TestSupport::tool("kitreg"), in_cArguments);
}

} // namespace

// Qt Test runs init() and cleanup() around each test slot and, where a slot has a data function,
// around each of its rows. Rows therefore share neither the registry nor the loaded records.
class ConfigurationsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadInstalledKits();
    void duplicates_data();
    void duplicates();
    void lookupsFromMemory();
    void uriValue_data();
    void uriValue();
    void childUris_data();
    void childUris();
    void nameDisambiguation_data();
    void nameDisambiguation();
    void addKit();
    void removeKit();
    void registryChangedByAnotherProcess();
    void verifySwitch_data();
    void verifySwitch();
    void rootAliases();
    void emptyRegistry();
    void releaseFreesKitRecords_data();
    void releaseFreesKitRecords();

private:
    std::string folder(const QString& in_cName) const { return m_pDir->filePath(in_cName).toStdString(); }
    // "alpha": usable, with an extension folder and entries in every list.
    void writeAlpha();
    KitDraft draft(const std::string& in_cUuid, const std::string& in_cName = "Kit") const;

    // Owned: created in init() and deleted in cleanup(). Deleting it also removes the folder with
    // the registry and the kits from the disk.
    QTemporaryDir* m_pDir = nullptr;
    // Not owned. After Configurations::release() it must be fetched again through instance()
    // before it is used.
    Configurations* m_pModel = nullptr;
};

// The environment variable is set before instance() is called, so no step of the model can come
// across a registry outside the temporary folder.
void ConfigurationsTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_pDir->filePath("registry.json")));
    m_pModel = Configurations::instance();
}

// The release comes first because it ends a load that may still be running, and such a load reads
// from the folder deleted below. A test may have released the model already; the call then just
// returns false, as emptyRegistry() checks.
void ConfigurationsTest::cleanup()
{
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
    delete m_pDir;
    m_pDir = nullptr;
}

// Everything not set here keeps the defaults of KitDraft, with which a kit is valid and fits
// kCompatibility. A test changes only the field it is about.
KitDraft ConfigurationsTest::draft(const std::string& in_cUuid, const std::string& in_cName) const
{
    KitDraft kit;
    kit.uuid = in_cUuid;
    kit.name = in_cName;
    return kit;
}

// Only writes the files; the caller still has to register the folder with dk_add_kit(). A failing
// QVERIFY in here leaves just this function: the failure is recorded, but the calling test goes
// on.
void ConfigurationsTest::writeAlpha()
{
    KitDraft alpha = draft("{Alpha}", "Alpha");
    alpha.pluginsXml = kRichPlugins;
    alpha.extraXml = kRichExtra;
    // This one command becomes four entries of the record: run, path, one option and one
    // environment variable, in that order.
    alpha.commands = {{"build", "", "bin/build", "work", {{"verbose", "-v"}}, {{"HOME_DIR", "x"}}}};
    // Relative to the kit folder, and it names the folder above the extension, which is written to
    // ext/flash. rootAliases() names the extension folder itself instead; both forms have to be
    // found.
    alpha.extensionPaths = {"./ext"};
    QVERIFY(writeKit(folder("alpha"), alpha));
    QVERIFY(writeExtension(folder("alpha/ext/flash"), "Flasher", kFlashCommand));
}

// Installed kits come from the registry with their description entries; a kit whose folder is gone is not
// listed, an incompatible one is listed but not usable.
void ConfigurationsTest::loadInstalledKits()
{
    writeAlpha();
    KitDraft other = draft("{Other}");
    other.compatibility = "{11111111-2222-3333-4444-555555555555}";
    QVERIFY(writeKit(folder("other"), other));
    QVERIFY(writeKit(folder("gone"), draft("{Gone}")));
    for (const char* name : {"alpha", "other", "gone"})
        QCOMPARE(dk_add_kit(folder(name).c_str()), int(DK_OK));
    // Deleted only after it was registered, which leaves a registry entry that points to no
    // folder.
    QVERIFY(QDir(m_pDir->filePath("gone")).removeRecursively());

    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{other}"));
    QCOMPARE(identities(m_pModel->kits(false)), QString("kitres://{alpha}"));

    const Kit* alpha = m_pModel->kits(true)[0];
    const Kit* incompatible = m_pModel->kits(true)[1];
    QCOMPARE(alpha->info.flags, std::uint16_t(DK_FLAG_VALID));
    // An incompatible kit keeps its valid bit. Code that tests DK_FLAG_VALID alone would take this
    // kit for a usable one.
    QCOMPARE(incompatible->info.flags, std::uint16_t(DK_FLAG_VALID | DK_FLAG_INCOMPATIBLE));
    QCOMPARE(QString(alpha->path), m_pDir->filePath("alpha"));
    // A newly loaded kit is marked for a device scan.
    QVERIFY(alpha->enumerate);
    QCOMPARE(dependencyNames(alpha), QStringList{"Flasher"});
    // The list runs through the array held by dependencies, so the chain lives as long as some
    // shared pointer to that array does. Copies of a record depend on this.
    QCOMPARE(alpha->info.next, &alpha->dependencies[0]);

    QCOMPARE(texts(alpha->doc), QStringList{"kit://doc/manual=doc/manual.html"});
    QCOMPARE(texts(alpha->commands),
             (QStringList{"kit://commands/build/run=bin/build", "kit://commands/build/path=work",
                          "kit://commands/build/options/verbose=-v", "kit://commands/build/env/HOME_DIR=x",
                          "kit://commands/flash/run=bin/flash"}));
    // This list holds only the direct children of the configurations node with "*" as their value,
    // which is why the word deprecated appears like a configuration. The contents are in
    // allConfigurations, where it is replaced by the entry below it.
    QCOMPARE(texts(alpha->configurations),
             (QStringList{"kit://configurations/Debug=*", "kit://configurations/Release=*",
                          "kit://configurations/deprecated=*"}));
    QCOMPARE(texts(alpha->deprecatedConfigurations), QStringList{"kit://configurations/deprecated/Dbg=Debug"});
    QCOMPARE(texts(alpha->allConfigurations),
             (QStringList{"kit://configurations/Debug/flags=-g", "kit://configurations/Release/flags=-O2",
                          "kit://configurations/deprecated/Dbg=Debug"}));
    QCOMPARE(alpha->plugins.size(), std::size_t(9));
    // The device library, the defaults and the protected subtree are no components.
    QCOMPARE(alpha->components,
             (Configurations::Pairs{{"coredebug", "kit://plugins/debug/system/coredebug"},
                                    {"devices", "kit://plugins/debug/system/devices"}}));
}

void ConfigurationsTest::duplicates_data()
{
    QTest::addColumn<bool>("secondIs32Bit");
    QTest::addColumn<std::uint16_t>("flags");
    // The folder of the one record that remains, which tells which of the two kits was listed
    // first.
    QTest::addColumn<QString>("recordFolder");
    // What kits(false) should give; it is empty where the duplicate flag makes the remaining
    // record unusable.
    QTest::addColumn<QString>("usable");

    QTest::newRow("two 64-bit kits: both flagged, neither usable")
        << false << std::uint16_t(DK_FLAG_VALID | DK_FLAG_DUPLICATE) << "first" << "";
    // The 32-bit view is listed first.
    QTest::newRow("a 64-bit and a 32-bit kit: not flagged")
        << true << std::uint16_t(DK_FLAG_VALID | DK_FLAG_NOT_AMD64) << "second" << "kitres://{dup}";
}

// Of two kits with one identity only the first listed gets a record.
void ConfigurationsTest::duplicates()
{
    QFETCH(bool, secondIs32Bit);
    QFETCH(std::uint16_t, flags);
    QFETCH(QString, recordFolder);
    QFETCH(QString, usable);

    // Written in capitals against {dup} of the first kit: the two count as one identity although
    // the texts differ.
    KitDraft second = draft("{DUP}");
    if (secondIs32Bit)
        second.target = "x86";
    QVERIFY(writeKit(folder("first"), draft("{dup}")));
    QVERIFY(writeKit(folder("second"), second));
    QVERIFY(registerEntry("{dup}", folder("first")));
    // The registry keys have to differ, or this entry would take the place of the first one. In
    // the second row it goes to the 32-bit view, which is read before the other, so the record
    // describes the folder "second" although it was registered last.
    QVERIFY(registerEntry("{dup}-copy", folder("second"), secondIs32Bit));

    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QCOMPARE(m_pModel->kits(true).size(), std::size_t(1));
    const Kit* kit = m_pModel->kits(true)[0];
    QCOMPARE(QString(kit->path), m_pDir->filePath(recordFolder));
    QCOMPARE(kit->info.flags, flags);
    QCOMPARE(identities(m_pModel->kits(false)), usable);
}

// Look-ups are answered from the records, without the kit files.
void ConfigurationsTest::lookupsFromMemory()
{
    writeAlpha();
    QVERIFY(writeKit(folder("beta"), draft("{Beta}", "Beta")));
    for (const char* name : {"alpha", "beta"})
        QCOMPARE(dk_add_kit(folder(name).c_str()), int(DK_OK));
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QVERIFY(QDir(m_pDir->filePath("alpha")).removeRecursively());

    Kit* alpha = m_pModel->findKit("KITRES://{ALPHA}");
    QVERIFY(alpha);
    QCOMPARE(alpha->info.name, "Alpha");
    QCOMPARE(m_pModel->findKit("kitres://{beta}")->info.name, "Beta");
    QVERIFY(!m_pModel->findKit(""));
    QVERIFY(!m_pModel->findKit("kitres://{gamma}"));
    // Paths match without regard to letter case, first with only the last part in capitals, then
    // with the whole path. The folder is already deleted, so the answer can come only from the
    // path text kept in the record.
    QCOMPARE(m_pModel->findKitByPath(m_pDir->filePath("ALPHA").toStdString()), alpha);
    QCOMPARE(m_pModel->findKitByPath(m_pDir->filePath("alpha").toUpper().toStdString()), alpha);
    // A folder inside a kit does not lead to the kit; the whole path has to match.
    QVERIFY(!m_pModel->findKitByPath(folder("alpha/ext")));

    QCOMPARE(Configurations::uriValue(alpha->commands, "KIT://commands//build/run"), std::string("bin/build"));
    QCOMPARE(Configurations::uriValue(alpha->plugins, "kit:///plugins/tabs/a/id"), std::string("7"));
    // A URI that is not there gives an empty string, which a caller cannot tell from an entry
    // whose value is empty.
    QCOMPARE(Configurations::uriValue(alpha->plugins, "kit://plugins/tabs/c/id"), std::string());
    QCOMPARE(texts(Configurations::childUris(alpha->plugins, "kit://plugins/tabs/")),
             (QStringList{"kit://plugins/tabs/a", "kit://plugins/tabs/b"}));
}

void ConfigurationsTest::uriValue_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("value");

    const QStringList commands{"kit://commands/build/run=bin/build", "kit://commands/build/path=work"};
    QTest::newRow("exact") << commands << "kit://commands/build/path" << "work";
    QTest::newRow("letter case and doubled slash") << commands << "KIT://commands//build/run" << "bin/build";
    QTest::newRow("slash after the scheme") << commands << "kit:///commands/build/run" << "bin/build";
    QTest::newRow("runs of slashes") << commands << "kit:////commands///build//path" << "work";
    // Only the beginning of two stored URIs. The look-up needs a whole match, so an inner node has
    // no value.
    QTest::newRow("absent") << commands << "kit://commands/build" << "";
    // Without a scheme the doubled slash is left as it is, whereas after "kit:" runs of slashes
    // are reduced before the comparison.
    QTest::newRow("no scheme") << QStringList{"a//b=1"} << "a//b" << "1";
    QTest::newRow("first of equal URIs") << QStringList{"kit://a=1", "KIT://A=2"} << "kit://A" << "1";
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QString("kit://Entry/%1=%1").arg(i);
    QTest::newRow("first of equal URIs among many") << (QStringList{"kit://entry/150=first"} + many) << "kit://entry/150"
                                                    << "first";
    QTest::newRow("last of many") << many << "KIT://ENTRY/199" << "199";
    QTest::newRow("stored doubled slash is not found") << QStringList{"kit://a//b=1"} << "kit://a//b" << "";
    // Letters fold at any place of the URI, whatever its length; nothing else folds.
    QString ascii;
    // '=' is left out because uriList() would end the URI there, '/' because runs of slashes are
    // treated specially. Of the 95 printable characters 93 remain.
    for (char c = ' '; c <= '~'; ++c)
        if (c != '=' && c != '/')
            ascii += QLatin1Char(c);
    // Takes the lengths 1, 4, 7 and so on up to 91. The text is cut from the right end, so each
    // row adds three characters in front and moves every letter already present by three places.
    for (int length = 1; length <= ascii.size(); length += 3) {
        const QString stored = "kit://" + ascii.right(length);
        QTest::addRow("every ASCII character, %d long", length) << QStringList{stored + "=v"} << stored.toUpper() << "v";
    }
    QTest::newRow("neighbours of the letters do not fold")
        << QStringList{"kit://@[`{x=1", "kit://``{{x=2"} << "kit://``{{X" << "2";
    // '@' and '[' are 0x40 and 0x5B, just outside A to Z; '`' and '{' lie 0x20 above them. Folding
    // that added 0x20 without testing for a letter would turn "@[" into "`{" and find the value 1
    // here.
    QTest::newRow("at and bracket are not letters") << QStringList{"kit://12345@[=1"} << "kit://12345`{" << "";
    // In UTF-8 the two letters are C3 A4 and C3 84, again 0x20 apart in the last byte. Folding
    // bytes beyond the ASCII letters would make them equal.
    QTest::newRow("non-ASCII letters do not fold")
        << QStringList{QString::fromUtf8("kit://\u00e4b=1")} << QString::fromUtf8("kit://\u00c4B") << "";
    QTest::newRow("non-ASCII bytes kept, ASCII folded")
        << QStringList{QString::fromUtf8("kit://\u00c4\u00e4\u00dfxyz=1")} << QString::fromUtf8("KIT://\u00c4\u00e4\u00dfXYZ")
        << "1";
    QStringList alike;
    // From i = 100 on all URIs have the same length and differ only in a few digits in the middle.
    // The entry looked up is i = 255, for which i % 7 is 3, hence CFG3-255.
    for (int i = 0; i < 300; ++i)
        alike << QString("kit://configurations/cfg%1-%2/mappings/DEFINES=%3").arg(i % 7).arg(i).arg(i);
    QTest::newRow("many URIs of one length") << alike << "kit://Configurations/CFG3-255/mappings/defines" << "255";
}

void ConfigurationsTest::uriValue()
{
    QFETCH(QStringList, pairs);
    QFETCH(QString, uri);
    QFETCH(QString, value);
    QCOMPARE(QString::fromStdString(Configurations::uriValue(uriList(pairs), uri.toStdString())), value);
}

void ConfigurationsTest::childUris_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("children");

    // A child is the URI up to the next slash after the prefix. The entries give b, a, a; the
    // repeated a is dropped and the rest is sorted to a, b.
    QTest::newRow("one level below")
        << QStringList{"kit://plugins/tabs/b/name=", "kit://plugins/tabs/a/name=", "kit://plugins/tabs/a/id="}
        << "kit://plugins/tabs/" << QStringList{"kit://plugins/tabs/a", "kit://plugins/tabs/b"};
    // A child is dropped only when it equals the one just before it, and sorting comes afterwards.
    // The entries a, b, a therefore give a, a, b, so a caller must not expect each child once when
    // the entries of a subtree are scattered.
    QTest::newRow("text seen again after another") << QStringList{"a/x=", "b/y=", "a/z="} << ""
                                                   << QStringList{"a", "a", "b"};
    // No slash follows the prefix here, so the whole URI is the child.
    QTest::newRow("leaf below the prefix") << QStringList{"kit://doc/manual=m"} << "kit://doc/"
                                           << QStringList{"kit://doc/manual"};
    // The prefix ends in a slash that the stored URI lacks, so the node itself is not its own
    // child.
    QTest::newRow("URI not longer than the prefix") << QStringList{"kit://doc=x"} << "kit://doc/" << QStringList{};
    QTest::newRow("other subtree") << QStringList{"kit://doc/manual=m", "kit://plugins/tabs/a/id=1"}
                                   << "kit://plugins/" << QStringList{"kit://plugins/tabs"};
}

void ConfigurationsTest::childUris()
{
    QFETCH(QStringList, pairs);
    QFETCH(QString, prefix);
    QFETCH(QStringList, children);
    QCOMPARE(texts(Configurations::childUris(uriList(pairs), prefix.toStdString())), children);
}

void ConfigurationsTest::nameDisambiguation_data()
{
    // Kits in registry order as "Name@folder"; a leading '!' makes the kit incompatible.
    QTest::addColumn<QStringList>("kits");
    // The names expected in the loaded records, in the order of the kits. Two usable kits with one
    // name get '|' and the part in which their folder names differ.
    QTest::addColumn<QStringList>("names");

    QTest::newRow("different folders") << QStringList{"Kit@sdk/one", "Kit@sdk/two"}
                                       << QStringList{"Kit|one", "Kit|two"};
    // What both folder names have in common at the end is cut off, here the final "a", even where
    // that splits a word.
    QTest::newRow("common last letter") << QStringList{"Kit@sdk/alpha", "Kit@sdk/beta"}
                                        << QStringList{"Kit|alph", "Kit|bet"};
    // Only the last folder of the path is compared. With equal ones nothing is left after the '|',
    // and the two names stay alike.
    QTest::newRow("same folder name") << QStringList{"Kit@x/sdk", "Kit@y/sdk"} << QStringList{"Kit|", "Kit|"};
    // Both ends are cut: without "tools_1." in front and "_win" behind, 2 and 3 remain.
    QTest::newRow("versions") << QStringList{"Tools@tools_1.2_win", "Tools@tools_1.3_win"}
                              << QStringList{"Tools|2", "Tools|3"};
    QTest::newRow("letter case of names") << QStringList{"Kit@sdk/one", "KIT@sdk/two"}
                                          << QStringList{"Kit|one", "KIT|two"};
    // The names are told apart for one pair only; a further kit of the same name stays without an
    // addition.
    QTest::newRow("third kit keeps its name") << QStringList{"Kit@k_a", "Kit@k_b", "Kit@k_c"}
                                              << QStringList{"Kit|a", "Kit|b", "Kit"};
    // The incompatible kit does not count as a namesake, so the usable one keeps its plain name as
    // well.
    QTest::newRow("unusable kit is no member") << QStringList{"!Kit@sdk/one", "Kit@sdk/two"}
                                               << QStringList{"Kit", "Kit"};
    // In UTF-8 these are C3 A4 and C3 B6. Cutting the common beginning byte by byte would take C3
    // away and leave half a character.
    QTest::newRow("characters sharing their first byte") << QStringList{"Kit@kit_\u00e4", "Kit@kit_\u00f6"}
                                                         << QStringList{"Kit|\u00e4", "Kit|\u00f6"};
    // The same at the other end: C3 A4 and C4 A4 share their last byte, so the common ending has
    // to stop at a whole character too.
    QTest::newRow("characters sharing their last byte") << QStringList{"Kit@\u00e4_kit", "Kit@\u0124_kit"}
                                                        << QStringList{"Kit|\u00e4", "Kit|\u0124"};
    QTest::newRow("other names") << QStringList{"Kit@sdk/one", "Tool@sdk/two"} << QStringList{"Kit", "Tool"};
}

void ConfigurationsTest::nameDisambiguation()
{
    QFETCH(QStringList, kits);
    QFETCH(QStringList, names);

    for (int i = 0; i < kits.size(); ++i) {
        QString entry = kits[i];
        // The number makes each identity different, so that kits with one name are not taken for
        // duplicates. The '!' is a mark of the row and is removed from the name.
        KitDraft kit = draft("{N" + std::to_string(i) + "}", entry.section('@', 0, 0).remove('!').toStdString());
        if (entry.startsWith('!'))
            kit.compatibility = "{other}";
        const std::string path = folder(entry.section('@', 1));
        QVERIFY(writeKit(path, kit));
        QVERIFY(registerEntry(QString("n%1").arg(i), path));
    }
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QStringList found;
    for (const Kit* kit : m_pModel->kits(true))
        found << QString::fromUtf8(kit->info.name);
    QCOMPARE(found, names);
}

void ConfigurationsTest::addKit()
{
    writeAlpha();
    QVERIFY(writeKit(folder("fresh"), draft("{Fresh}")));
    KitDraft other = draft("{Other}");
    other.compatibility = "{other}";
    QVERIFY(writeKit(folder("other"), other));
    QVERIFY(QDir().mkpath(m_pDir->filePath("plain")));
    // Only alpha is registered before the load. The other folders exist on disk, but the model
    // hears of them first through addKit().
    QCOMPARE(dk_add_kit(folder("alpha").c_str()), int(DK_OK));
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QCOMPARE(m_pModel->kits(true).size(), std::size_t(1));

    Kit* fresh = m_pModel->addKit(folder("fresh"));
    QVERIFY(fresh);
    QCOMPARE(fresh->info.uri, "kitres://{fresh}");
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{fresh}"));
    std::vector<std::string> installed;
    QVERIFY(m_pModel->installedKitFolders(installed));
    QCOMPARE(installed, (std::vector<std::string>{folder("alpha"), folder("fresh")}));
    // Reading the kits again from the registry gives the same list, so the addition was stored and
    // not just kept in memory.
    QCOMPARE(m_pModel->reloadKits(), int(DK_OK));
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{fresh}"));

    // An identity already listed, an incompatible kit, no kit: nothing is added or registered.
    QVERIFY(!m_pModel->addKit(folder("fresh")));
    QVERIFY(!m_pModel->addKit(folder("other")));
    QVERIFY(!m_pModel->addKit(folder("plain")));
    QVERIFY(!m_pModel->addKit(folder("missing")));
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{fresh}"));
    QVERIFY(m_pModel->installedKitFolders(installed));
    QCOMPARE(installed.size(), std::size_t(2));

    // A listed folder that now holds another identity: the listed kit takes the new flags.
    Kit* alpha = m_pModel->findKitByPath(folder("alpha"));
    Sim::KitMaker::DescriptionFile edited;
    edited.identity = identity(draft("{Alpha2}"));
    edited.checksum = false;
    QVERIFY(Sim::KitMaker::writeFile(folder("alpha") + "/sdk.xml", Sim::KitMaker::render(edited)));
    // The record already listed is returned, not a new one. It keeps the URI {alpha} although the
    // file now says {Alpha2}; the flags show that the folder no longer holds what was loaded.
    QCOMPARE(m_pModel->addKit(folder("alpha")), alpha);
    QCOMPARE(alpha->info.uri, "kitres://{alpha}");
    // Masked with both bits, the result has to be the changed bit alone, so the valid bit must be
    // gone. Other bits are not looked at.
    QCOMPARE(alpha->info.flags & (DK_FLAG_VALID | DK_FLAG_CHANGED), int(DK_FLAG_CHANGED));
    QCOMPARE(m_pModel->kits(true).size(), std::size_t(2));
}

void ConfigurationsTest::removeKit()
{
    writeAlpha();
    QVERIFY(writeKit(folder("beta"), draft("{Beta}")));
    for (const char* name : {"alpha", "beta"})
        QCOMPARE(dk_add_kit(folder(name).c_str()), int(DK_OK));
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));

    QVERIFY(m_pModel->removeKit(m_pModel->findKit("kitres://{alpha}")));
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{beta}"));
    std::vector<std::string> installed;
    // The registry is asked as well as the list, since a kit removed in memory alone would come
    // back with the next load.
    QVERIFY(m_pModel->installedKitFolders(installed));
    QCOMPARE(installed, std::vector<std::string>{folder("beta")});
}

// The registry changed by kitreg in another process, and a kit folder deleted: refresh reloads them.
void ConfigurationsTest::registryChangedByAnotherProcess()
{
    writeAlpha();
    QVERIFY(writeKit(folder("fresh"), draft("{Fresh}")));
    QVERIFY(writeKit(folder("beta"), draft("{Beta}")));
    for (const char* name : {"alpha", "beta"})
        QCOMPARE(dk_add_kit(folder(name).c_str()), int(DK_OK));
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    // refresh() tells whether something had changed. Right after the load nothing has, which gives
    // the true results below their meaning.
    QVERIFY(!m_pModel->refresh());

    QCOMPARE(runKitreg({"add", m_pDir->filePath("fresh")}), 0);
    QVERIFY(m_pModel->refresh());
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{beta} kitres://{fresh}"));

    QCOMPARE(runKitreg({"remove", m_pDir->filePath("alpha")}), 0);
    QVERIFY(m_pModel->refresh());
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{beta} kitres://{fresh}"));
    QVERIFY(!m_pModel->findKitByPath(folder("alpha")));

    // This time no entry of the registry is touched and only a folder disappears. refresh() has to
    // notice that as well.
    QVERIFY(QDir(m_pDir->filePath("beta")).removeRecursively());
    QVERIFY(m_pModel->refresh());
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{fresh}"));
    // The missing folder has been dealt with and is not reported a second time.
    QVERIFY(!m_pModel->refresh());
}

void ConfigurationsTest::verifySwitch_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QString>("usable");
    QTest::newRow("checksums tested") << true << "kitres://{alpha}";
    QTest::newRow("checksums not tested") << false << "kitres://{alpha} kitres://{edited}";
}

// A kit edited after its checksum was stamped is usable only while checksums are not tested.
void ConfigurationsTest::verifySwitch()
{
    QFETCH(bool, verify);
    QFETCH(QString, usable);

    writeAlpha();
    QVERIFY(writeKit(folder("edited"), draft("{Edited}")));
    QFile file(m_pDir->filePath("edited/sdk.xml"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // If the words "A kit" were not in the file, nothing would change, the checksum would still
    // match and the flag check below would fail.
    QByteArray text = file.readAll().replace("A kit", "A changed kit");
    QVERIFY(file.resize(0) && file.write(text) == text.size());
    // Writes out what is still buffered before the library reads the file.
    file.close();
    for (const char* name : {"alpha", "edited"})
        QCOMPARE(dk_add_kit(folder(name).c_str()), int(DK_OK));

    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, verify), int(DK_OK));
    QVERIFY(m_pModel->verifyKitChecksums() == verify);
    QCOMPARE(identities(m_pModel->kits(true)), QString("kitres://{alpha} kitres://{edited}"));
    // The changed flag is set in both rows. The switch decides only whether such a kit counts as
    // usable, not whether the change is noted.
    QCOMPARE(m_pModel->findKit("kitres://{edited}")->info.flags, std::uint16_t(DK_FLAG_CHANGED));
    QCOMPARE(identities(m_pModel->kits(false)), usable);
}

// Alias paths in kit files resolve through the root aliases.
void ConfigurationsTest::rootAliases()
{
    KitDraft kit = draft("{Alias}");
    kit.extensionPaths = {"shared://flash"};
    QVERIFY(writeKit(folder("kit"), kit));
    QVERIFY(writeExtension(folder("shared/flash"), "Flasher", kFlashCommand));
    QCOMPARE(dk_add_kit(folder("kit").c_str()), int(DK_OK));
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    // Without roots the alias leads nowhere. The kit is still listed, just without the extension
    // and its command.
    QCOMPARE(dependencyNames(m_pModel->kits(true)[0]), QStringList());
    QCOMPARE(Configurations::uriValue(m_pModel->kits(true)[0]->commands, "kit://commands/flash/run"), std::string());

    // A false result does not mean failure here: the checks below find the new roots in effect.
    QVERIFY(!m_pModel->setRoots({{"shared", folder("shared")}, {"other", "/nowhere"}}));
    const DK_LIST* roots = m_pModel->roots();
    QVERIFY(roots);
    // Counts pairs, not strings: two roots fill four items, each alias followed by its folder.
    QCOMPARE(roots->count, std::uint64_t(2));
    QCOMPARE(QStringList({roots->items[0], roots->items[1], roots->items[2], roots->items[3]}),
             (QStringList{"shared", m_pDir->filePath("shared"), "other", "/nowhere"}));
    // The record is fetched anew, because setting the roots brings the kits up to date without
    // another configure().
    const Kit* withRoots = m_pModel->kits(true)[0];
    QCOMPARE(dependencyNames(withRoots), QStringList{"Flasher"});
    QCOMPARE(Configurations::uriValue(withRoots->commands, "kit://commands/flash/run"), std::string("bin/flash"));

    // An empty list takes the roots away: roots() is then null rather than an empty list, and the
    // extension is no longer found.
    QVERIFY(!m_pModel->setRoots({}));
    QVERIFY(!m_pModel->roots());
    QCOMPARE(dependencyNames(m_pModel->kits(true)[0]), QStringList());
}

void ConfigurationsTest::emptyRegistry()
{
    // An empty registry has a result code of its own. A caller that compares with DK_OK alone
    // would treat it as an error, yet the queries below still work.
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_EMPTY));
    QVERIFY(m_pModel->kits(true).empty());
    QVERIFY(m_pModel->kits(false).empty());
    QVERIFY(!m_pModel->findKit("kitres://{alpha}"));
    // Filled beforehand to show that the call empties the vector even when it returns false.
    std::vector<std::string> installed{"left"};
    QVERIFY(!m_pModel->installedKitFolders(installed));
    QVERIFY(installed.empty());
    // The first call has an instance to release, the second finds none.
    QVERIFY(Configurations::release());
    QVERIFY(!Configurations::release());
}

void ConfigurationsTest::releaseFreesKitRecords_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("keepCopy");
    QTest::newRow("loaded") << false << false;
    QTest::newRow("loaded, record copied") << false << true;
    QTest::newRow("still loading") << true << false;
    QTest::newRow("still loading, record copied") << true << true;
}

// Release ends a load still running first; once the release ended, the records are freed, while a copy of a
// record keeps the extension records it shares.
void ConfigurationsTest::releaseFreesKitRecords()
{
    QFETCH(bool, background);
    QFETCH(bool, keepCopy);
    writeAlpha();
    QCOMPARE(dk_add_kit(folder("alpha").c_str()), int(DK_OK));
    // Watches the extension records without keeping them alive, so expired() tells whether their
    // last owner is gone.
    std::weak_ptr<DK_INFO[]> dependencies;
    std::unique_ptr<Kit> copy;
    // Guards the check at the end: if no record had been found, the weak pointer would be empty,
    // would count as expired, and the rows without a copy would pass without testing anything.
    bool taken = false;
    // On the loading thread, as the load ends, when in the background.
    auto takeRecord = [&, path = folder("alpha")] {
        const Kit* kit = Configurations::instance()->findKitByPath(path);
        // Just returns, as this may run outside the test's thread; the test looks at the flag
        // taken afterwards.
        if (!kit)
            return;
        taken = true;
        dependencies = kit->dependencies;
        if (keepCopy)
            copy = std::make_unique<Kit>(*kit);
    };
    // Atomic because the loading thread sets it while the test reads it on its own thread.
    std::atomic<bool> loaded{false};
    if (background) {
        // The callback refers to locals of this function, so the load must have ended before they
        // go out of scope. The release below sees to that.
        m_pModel->configureInBackground("db.xml", kCompatibility, true, [&] {
            takeRecord();
            loaded = true;
        });
    } else {
        QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
        takeRecord();
    }

    QVERIFY(Configurations::release());
    // In the background rows this has to be true: the release waited for the load and its callback
    // instead of dropping them. In the other rows nothing sets it.
    QCOMPARE(loaded.load(), background);
    QVERIFY(taken);
    // The records count as freed only once this has returned, so the weak pointer is looked at
    // afterwards.
    KitDisposal::end();
    // A copied record shares the array through its shared pointer and keeps it alive after the
    // model is gone. Without a copy no owner may be left.
    QCOMPARE(dependencies.expired(), !keepCopy);
    if (copy)
        QCOMPARE(dependencyNames(copy.get()), QStringList{"Flasher"});
    // The pointer from init() belongs to the released instance. The new one starts without kits
    // and has to be configured again.
    m_pModel = Configurations::instance();
    QVERIFY(m_pModel->kits(true).empty());
    QCOMPARE(m_pModel->configure("db.xml", kCompatibility, true), int(DK_OK));
    QCOMPARE(dependencyNames(m_pModel->kits(true)[0]), QStringList{"Flasher"});
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(ConfigurationsTest)
#include "tst_configurations.moc"
