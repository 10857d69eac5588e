/*
 * Checks how configurations are built from the definitions in a kit, and how they are then copied,
 * edited and mapped to roles such as DEFINES. Two kits are installed once for the whole run: a
 * small one written from the XML below, and the demo kit. Each test then gets a new project in its
 * own temporary folder and works on a Model, whose records it can change directly. The fixture kit
 * is shared by the tests, so the one that rewrites it puts the original definitions back at its
 * end.
 */
#include "ShippedKit.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/PropertiesDocument.h"

#include "HostTestMain.h"
#include "KitModelFixture.h"
#include "PluginKits.h"
#include "TestProjectType.h"

#include "config/DevkitFunctions.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"

#include <QSignalSpy>

using Morvanth::Config::Configurations;
using VrnToolChain = Morvanth::Vrn::ToolChain;
using Morvanth::Vrn::Projects::ProjectFile;
using Morvanth::Vrn::Projects::PropertiesDocument;
using namespace ProjectExplorer;

namespace {

// Written into the fixture kit and also passed to configure(). With this value both the fixture
// kit and the demo kit appear in the kit list, which initTestCase checks by the count of 2.
const char g_cDemoCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
// The fixture kit's identity, once installed.
std::string g_cFixture;

// Base configurations of the fixture kit: B with a property of each kind, Debug and DebugFast, Release,
// Quiet with an empty step text.
const char g_cConfigurations[] =
    "<configurations>"
    "<configuration name=\"B\">"
    "<property name=\"P\"><default>a\nb   c </default><options><option name=\"0\">x</option>"
    "<option name=\"1\">y</option></options><permission>read-write</permission><type>value</type></property>"
    "<property name=\"RO\"><default>1</default><permission>read-only</permission><type>folder</type></property>"
    "<property name=\"HID\"><permission>hidden</permission><type>file</type></property>"
    "<property name=\"UP\"><permission>READ-ONLY</permission><type>Text</type></property>"
    "<property name=\"FREE\"><description>d</description><alias>P</alias><property>kp</property>"
    "<type>text</type></property>"
    "<mappings><DEFINES>P</DEFINES><steps>build|run</steps></mappings>"
    "</configuration>"
    "<configuration name=\"Debug\"><property name=\"G\"><default>-g</default></property></configuration>"
    "<configuration name=\"DebugFast\"><property name=\"F\"><default>-O3</default></property></configuration>"
    "<configuration name=\"Release\"><property name=\"R\"><default>-O2</default></property></configuration>"
    "<configuration name=\"Quiet\"><property name=\"Q\"><default>q</default></property><mappings><steps></steps></mappings></configuration>"
    "<deprecated><configuration name=\"Dbg\">Debug</configuration></deprecated>"
    "</configurations>";

// Hands out references to the model's own tables, so a test can prepare a record in a state it
// needs. Such changes bypass setConfigurationProperty: isModified() stays false after them, which
// copyConfiguration relies on in its last check.
class Model : public ProjectFile
{
public:
    using ProjectFile::ProjectFile;
    Configurations& table() { return m_cConfigurations; }
    Properties& definitions() { return m_cPropertyDefinitions; }
};

// The keys come in the order the properties were added, not sorted by name, so comparisons with
// this list check the order too.
QStringList names(const ProjectFile::Properties& in_cProperties)
{
    return in_cProperties.keys();
}

} // namespace

// Configurations made from kit definitions: the fixture kit and the demo kit.
class TestKitConfigurations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. The first four are its hooks around the run
    // and around each test; a slot ending in _data supplies the rows for the slot of the same
    // name.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void findConfigurations_data();
    void findConfigurations();
    void propertyDefinition_data();
    void propertyDefinition();
    void addConfiguration();
    void copyConfiguration();
    void mappingsAndEdits();
    void definitionsAfterKitReload();
    void demoKit();

private:
    bool writeFixtureKit(const QString& in_cConfigurations);

    // Members are destroyed in reverse order, so the project type goes before the explorer fixture
    // that was created ahead of it.
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    // Lives for the whole run, since it holds the installed fixture kit. The folder in m_pDir is
    // replaced for each test.
    QTemporaryDir m_cKitDir;
    std::unique_ptr<QTemporaryDir> m_pDir;
    Kit* m_pFixtureKit = nullptr;
    Kit* m_pDemoKit = nullptr;
    Project* m_pProject = nullptr;
};

// Installs both kits and registers each with the IDE. The order matters: the registry variable is
// set before the first kit is added, the kits are added before configure() lists them, and their
// identities are read from that list before registerKit() can use them.
void TestKitConfigurations::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cKitDir.filePath("registry.json")));
    KitModelFixture::KitDraft cKit;
    cKit.uuid = "{Fix}";
    cKit.name = "Fixture";
    cKit.compatibility = g_cDemoCompatibility;
    cKit.extraXml = g_cConfigurations;
    const std::string cFolder = m_cKitDir.filePath("fix").toStdString();
    QVERIFY(KitModelFixture::writeKit(cFolder, cKit));
    QCOMPARE(dk_add_kit(cFolder.c_str()), int(DK_OK));
    QCOMPARE(dk_add_kit(TestSupport::shippedKit(ZELK_DEMO_KIT)), int(DK_OK));
    QCOMPARE(Configurations::instance()->configure("db.xml", g_cDemoCompatibility, true), int(DK_OK));
    QCOMPARE(Configurations::instance()->kits(false).size(), std::size_t(2));
    const Configurations::Kit* pFixture = Configurations::instance()->findKitByPath(cFolder);
    QVERIFY(pFixture);
    // The identity is kept as a string of its own because writeFixtureKit reloads the kit list
    // later, and the tests still need the identity after that.
    g_cFixture = pFixture->info.uri;
    m_pFixtureKit = PluginKits::registerKit(g_cFixture);
    QVERIFY(m_pFixtureKit);
    const Configurations::Kit* pDemo = Configurations::instance()->findKitByPath(TestSupport::shippedKit(ZELK_DEMO_KIT));
    QVERIFY(pDemo);
    m_pDemoKit = PluginKits::registerKit(pDemo->info.uri);
    QVERIFY(m_pDemoKit);
}

// The configurations are released while the registry variable still points into the temporary
// folder; only then is it unset.
void TestKitConfigurations::cleanupTestCase()
{
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// Replacing m_pDir deletes the folder of the previous test, whose project cleanup() has closed by
// then.
void TestKitConfigurations::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pProject = PluginKits::openProject(m_pDir->filePath("p.tproj"));
    QVERIFY(m_pProject);
}

void TestKitConfigurations::cleanup()
{
    SessionManager::closeAllProjects();
}

// newName is what the name argument holds after the call. "Debug" is the start of "DebugFast", so
// the first row would also show an F entry if names were matched by their beginning alone.
// "Release2" has no definition and becomes "Release"; a name without any match stays as it was and
// gives no entries.
void TestKitConfigurations::findConfigurations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("exact name, not its longer sibling")
        << "Debug" << true << "Debug" << QStringList({"kit://configurations/Debug/G/default=-g"});
    QTest::newRow("longer sibling, its own entries")
        << "DebugFast" << true << "DebugFast" << QStringList({"kit://configurations/DebugFast/F/default=-O3"});
    QTest::newRow("longer name falls back to the folder")
        << "Release2" << true << "Release" << QStringList({"kit://configurations/Release/R/default=-O2"});
    QTest::newRow("unknown") << "Other" << false << "Other" << QStringList();
    QTest::newRow("empty") << "" << false << "" << QStringList();
}

void TestKitConfigurations::findConfigurations()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, newName);
    QFETCH(QStringList, entries);
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pFixtureKit);
    std::string cName = name.toStdString();
    VrnToolChain::Entries cEntries;
    // The call writes both the name and the entries, so it has to run before the two comparisons
    // below. An entry is a pair of address and text, joined here with '=' to compare it as one
    // string.
    QCOMPARE(pToolChain->findConfigurations(cName, cEntries), found);
    QCOMPARE(QString::fromStdString(cName), newName);
    QStringList cTexts;
    for (const auto& cEntry : cEntries)
        cTexts.append(QString::fromStdString(cEntry.first + '=' + cEntry.second));
    QCOMPARE(cTexts, entries);
}

// Permission is 1 for "read-only" and 2 otherwise, so "hidden", "READ-ONLY" and a missing element
// all give 2. The types folder, file, value and text give 1, 2, 3 and 4; matching is
// case-sensitive, so "Text" gives 0. State is 2 when the definition has no permission element and
// 0 when it has one, even one with an unknown text.
void TestKitConfigurations::propertyDefinition_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<int>("permission");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    // The default in the XML is "a", a line break, "b", three blanks, "c" and a trailing blank.
    // Each run of white space becomes one blank and the trailing one is dropped, which leaves "a b
    // c".
    QTest::newRow("line breaks and blanks") << "P" << "a b c" << 2 << 3 << 0;
    QTest::newRow("read-only folder") << "RO" << "1" << 1 << 1 << 0;
    QTest::newRow("unknown permission") << "HID" << "" << 2 << 2 << 0;
    QTest::newRow("permission and type case") << "UP" << "" << 2 << 0 << 0;
    QTest::newRow("no permission") << "FREE" << "" << 2 << 4 << 2;
    QTest::newRow("not defined") << "NONE" << "" << 2 << 0 << 2;
}

void TestKitConfigurations::propertyDefinition()
{
    QFETCH(QString, name);
    QFETCH(QString, defaultValue);
    QFETCH(int, permission);
    QFETCH(int, type);
    QFETCH(int, state);
    ProjectFile::Property cProperty;
    // Value and state are filled beforehand to show what the read touches: the state 8 is replaced
    // by 0 or 2, while the value stays, because a definition supplies only the default.
    cProperty.value = "kept";
    cProperty.state = 8;
    ProjectFile::readPropertyDefinition(g_cFixture, "kit://configurations/B/" + name.toStdString(), cProperty);
    QCOMPARE(QString::fromStdString(cProperty.defaultValue), defaultValue);
    QCOMPARE(cProperty.permission, permission);
    QCOMPARE(cProperty.type, type);
    QCOMPARE(int(cProperty.state), state);
    QCOMPARE(cProperty.value, std::string("kept"));
}

void TestKitConfigurations::addConfiguration()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pFixtureKit);
    const QString cKit = QString::fromStdString(g_cFixture);
    // A property defined by the project itself. It joins a new configuration behind those of the
    // kit, hence FROMFILE at the end of the names below.
    cModel.definitions()["FROMFILE"].value = "file";
    QVERIFY(!cModel.addConfiguration(pToolChain, "Nothing", cKit + "/N"));
    QVERIFY(cModel.configurations().isEmpty());

    QVERIFY(cModel.addConfiguration(pToolChain, "B", cKit + "/B"));
    // A copy of the record, so the edits made through table() further down do not reach it.
    const ProjectFile::Configuration cB = cModel.configurations().value(cKit + "/B");
    QCOMPARE(names(cB.properties), QStringList({"P", "RO", "HID", "UP", "FREE", "FROMFILE"}));
    // The steps text "build|run" sets two bits, 1 and 8. Quiet, whose steps element is empty, gets
    // 15 further down, the same as a configuration without mappings.
    QCOMPARE(int(cB.options), 9);
    QCOMPARE(cB.devkitConfiguration, std::string("B"));
    QCOMPARE(cB.devkitGroup, VrnToolChain::ofKit(m_pFixtureKit)->devkitGroup());
    QVERIFY(cB.kitValid);
    const ProjectFile::Property cP = cB.properties.value("P");
    QCOMPARE(cP.value, std::string("a b c"));
    // The options are the texts of the option elements; their name attributes "0" and "1" do not
    // appear.
    QCOMPARE(cP.options, (std::vector<std::string>{"x", "y"}));
    QCOMPARE(cB.properties.value("FREE").kitProperty, std::string("kp"));
    QVERIFY(!cModel.isModified());

    QVERIFY(cModel.addConfiguration(pToolChain, "Quiet", cKit + "/Q"));
    QCOMPARE(int(cModel.configurations().value(cKit + "/Q").options), 15);

    // A record that exists gains missing properties only.
    cModel.table()[cKit + "/B"].properties["P"].value = "edited";
    cModel.table()[cKit + "/B"].properties.remove("RO");
    cModel.table()[cKit + "/B"].options = 1;
    // The key already holds a record made from B, and Release is now added to it. R is appended,
    // the edited P stays, and RO does not return because Release does not define it. Options and
    // devkitConfiguration keep their values too, so the record still belongs to B.
    QVERIFY(cModel.addConfiguration(pToolChain, "Release", cKit + "/B"));
    const ProjectFile::Configuration cAgain = cModel.configurations().value(cKit + "/B");
    QCOMPARE(names(cAgain.properties), QStringList({"P", "HID", "UP", "FREE", "FROMFILE", "R"}));
    QCOMPARE(cAgain.properties.value("P").value, std::string("edited"));
    QCOMPARE(int(cAgain.options), 1);
    QCOMPARE(cAgain.devkitConfiguration, std::string("B"));
}

// The two flags are overwrite and values only, in that order. The cases build on each other: D
// starts as Debug, is filled from B without overwriting, and then takes B's values.
void TestKitConfigurations::copyConfiguration()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pFixtureKit);
    const QString cKit = QString::fromStdString(g_cFixture);
    QVERIFY(cModel.addConfiguration(pToolChain, "B", cKit + "/B"));
    QVERIFY(cModel.addConfiguration(pToolChain, "Debug", cKit + "/D"));
    // B has no G in the kit, so this creates one in the record. D has its own G with "-g", which
    // makes G the property on which both sides conflict.
    cModel.table()[cKit + "/B"].properties["G"].value = "from B";
    cModel.table()[cKit + "/B"].properties["G"].description = "B's";
    QVERIFY(!cModel.copyConfiguration(cKit + "/None", cKit + "/D", true, false));
    QVERIFY(cModel.copyConfiguration(cKit + "/B", cKit + "/New", false, false));
    QVERIFY(cModel.configurations().value(cKit + "/New") == cModel.configurations().value(cKit + "/B"));

    // Without overwrite: properties the destination has stay.
    QVERIFY(cModel.copyConfiguration(cKit + "/B", cKit + "/D", false, false));
    ProjectFile::Configuration cD = cModel.configurations().value(cKit + "/D");
    QCOMPARE(cD.properties.value("G").value, std::string("-g"));
    QCOMPARE(cD.properties.value("P").value, std::string("a b c"));
    // D was made from Debug, which has no steps text, so it has 15. Without overwrite this stays,
    // although B has 9; the overwriting copy below brings the 9.
    QCOMPARE(int(cD.options), 15);
    // Values only: the value, not the metadata.
    QVERIFY(cModel.copyConfiguration(cKit + "/B", cKit + "/D", true, true));
    cD = cModel.configurations().value(cKit + "/D");
    QCOMPARE(cD.properties.value("G").value, std::string("from B"));
    QCOMPARE(cD.properties.value("G").description, std::string());
    QCOMPARE(int(cD.options), 9);
    // The same key: metadata read again from the kit, values kept.
    cModel.table()[cKit + "/B"].properties["RO"].permission = 2;
    // Copying a record onto itself refreshes it. RO goes from permission 2 back to the kit's 1. G
    // is not defined in B, so it gets the metadata of an undefined property, an empty description
    // and state 2, while its value survives.
    QVERIFY(cModel.copyConfiguration(cKit + "/B", cKit + "/B", false, false));
    const ProjectFile::Configuration cB = cModel.configurations().value(cKit + "/B");
    QCOMPARE(cB.properties.value("RO").permission, 1);
    QCOMPARE(cB.properties.value("G").value, std::string("from B"));
    QCOMPARE(cB.properties.value("G").description, std::string());
    QCOMPARE(int(cB.properties.value("G").state), 2);
    QVERIFY(!cModel.isModified());
}

// One record goes through all the steps below, so each step depends on the removals and edits
// before it. Its key ends in "/Debug" although it is made from B: the key and the kit's
// configuration are independent of each other.
void TestKitConfigurations::mappingsAndEdits()
{
    Target* pTarget = PluginKits::addTarget(m_pProject, m_pFixtureKit);
    QVERIFY(pTarget);
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    const QString cKey = QString::fromStdString(g_cFixture) + "/Debug";
    QVERIFY(cModel.addConfiguration(VrnToolChain::ofKit(m_pFixtureKit), "B", cKey));
    // With false the call gives the name of the property mapped to the role, with true its value.
    // A role that is not mapped gives an empty text.
    QCOMPARE(cModel.mappedProperty(cKey, "DEFINES", false), QStringLiteral("P"));
    QCOMPARE(cModel.mappedProperty(cKey, "DEFINES", true), QStringLiteral("a b c"));
    QCOMPARE(cModel.mappedProperty(cKey, "PATHS", false), QString());
    QCOMPARE(cModel.activeMappedProperty("DEFINES", false), QStringLiteral("P"));

    // The mapped property missing, two aliases with values: both, in table order.
    cModel.table()[cKey].properties.remove("P");
    ProjectFile::Property cAlias;
    cAlias.alias = "P";
    cAlias.value = "X=1";
    cModel.table()[cKey].properties.insert("A1", cAlias);
    cAlias.value = "";
    cModel.table()[cKey].properties.insert("A2", cAlias);
    cAlias.value = "Y=2";
    cModel.table()[cKey].properties.insert("A3", cAlias);
    // Each value found gets a blank in front, so the text starts with one. A2 is skipped because
    // it is empty, and so is FREE, which is also an alias of P but has no default.
    QCOMPARE(cModel.activeMappedProperty("DEFINES", true), QStringLiteral(" X=1 Y=2"));

    QSignalSpy cTree(&cModel, &ProjectFile::buildFileNodeTree);
    ProjectFile::Property cEdit;
    cEdit.value = "v";
    QVERIFY(cModel.setConfigurationProperty(cKey, "RO", cEdit));
    // RO has no part in the DEFINES mapping, so its edit asks for no new file tree. A1 stands in
    // for the mapped P, and its edit does.
    QCOMPARE(cTree.count(), 0);
    QVERIFY(cModel.isModified());
    QVERIFY(cModel.setConfigurationProperty(cKey, "A1", cEdit));
    QCOMPARE(cTree.count(), 1);
    QCOMPARE(cModel.configurations().value(cKey).properties.value("A1").value, std::string("v"));

    // A user property takes the alias of the edit too; a kit property does not.
    cModel.table()[cKey].properties["FREE"].state = 2 | 8;
    cEdit.alias = "OTHER";
    QVERIFY(cModel.setConfigurationProperty(cKey, "FREE", cEdit));
    QVERIFY(cModel.setConfigurationProperty(cKey, "RO", cEdit));
    const ProjectFile::Configuration cRecord = cModel.configurations().value(cKey);
    QCOMPARE(cRecord.properties.value("FREE").alias, std::string("OTHER"));
    QCOMPARE(int(cRecord.properties.value("FREE").state), 2);
    QCOMPARE(cRecord.properties.value("RO").alias, std::string());

    // Properties the kit defines and the record lacks come back after a load, marked.
    cModel.table()[cKey].properties.remove("UP");
    cModel.table()[cKey].devkitConfiguration = "B";
    // P was removed further up, so it returns here together with UP. The second call finds nothing
    // missing and returns false.
    QVERIFY(cModel.addNewKitProperties());
    QCOMPARE(int(cModel.configurations().value(cKey).properties.value("UP").state), 8);
    QVERIFY(!cModel.addNewKitProperties());

    // While a load's definitions are kept, each look gives the same properties as a look without them.
    cModel.table()[cKey].properties.remove("P");
    QVERIFY(cModel.addNewKitProperties());
    const ProjectFile::Properties cLooked = cModel.configurations().value(cKey).properties;
    QCOMPARE(cLooked.value("P").value, std::string("a b c"));
    // Definitions are kept from here to the end of the function. The loop runs twice so that the
    // second round meets definitions already looked up in the first; both must equal cLooked,
    // including the mark 8.
    const ProjectFile::DefinitionCache cCache;
    for (int i = 0; i < 2; ++i) {
        for (const char* pName : {"P", "UP"})
            cModel.table()[cKey].properties.remove(pName);
        QVERIFY(cModel.addNewKitProperties());
        const ProjectFile::Properties cAdded = cModel.configurations().value(cKey).properties;
        for (const char* pName : {"P", "UP"}) {
            QVERIFY(cAdded.value(pName) == cLooked.value(pName));
            QCOMPARE(int(cAdded.value(pName).state), 8);
        }
        QCOMPARE(cModel.configurations().value(cKey).devkitConfiguration, std::string("B"));
    }
}

// The fixture kit written again with the base configurations given, and the kit list reloaded.
bool TestKitConfigurations::writeFixtureKit(const QString& in_cConfigurations)
{
    KitModelFixture::KitDraft cKit;
    // Same identity and same folder as in initTestCase, so the kit is replaced and g_cFixture
    // stays valid. The reload runs only when the kit has been written.
    cKit.uuid = "{Fix}";
    cKit.name = "Fixture";
    cKit.compatibility = g_cDemoCompatibility;
    cKit.extraXml = in_cConfigurations.toStdString();
    return KitModelFixture::writeKit(m_cKitDir.filePath("fix").toStdString(), cKit)
           && Configurations::instance()->reloadKits() == DK_OK;
}

// Definitions kept through a load are those of the kits as they are now: a reload of the kits within the
// load (a dialog's event loop runs the plug-in's timers) gives the new ones to the configurations made after.
void TestKitConfigurations::definitionsAfterKitReload()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    const QString cKit = QString::fromStdString(g_cFixture);
    // Stays alive across the reload below. The configuration "Before" has Debug's definitions
    // looked up, so a stale "-g" would show in "After" in place of "-g3".
    const ProjectFile::DefinitionCache cCache;
    QVERIFY(cModel.addConfiguration(VrnToolChain::ofKit(m_pFixtureKit), "Debug", cKit + "/Before"));
    QCOMPARE(cModel.configurations().value(cKit + "/Before").properties.value("G").value, std::string("-g"));
    QVERIFY(writeFixtureKit(QString::fromLatin1(g_cConfigurations)
                                .replace("<default>-g</default>", "<default>-g3</default><description>more</description>")));
    QVERIFY(cModel.addConfiguration(VrnToolChain::ofKit(m_pFixtureKit), "Debug", cKit + "/After"));
    const ProjectFile::Property cAfter = cModel.configurations().value(cKit + "/After").properties.value("G");
    QCOMPARE(cAfter.value, std::string("-g3"));
    QCOMPARE(cAfter.description, std::string("more"));
    // Puts the original definitions back for whatever uses the fixture kit next.
    QVERIFY(writeFixtureKit(QString::fromLatin1(g_cConfigurations)));
}

void TestKitConfigurations::demoKit()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pDemoKit);
    const QString cKit = pToolChain->kitUri();
    QVERIFY(cModel.addConfiguration(pToolChain, "Debug", cKit + "/Debug"));
    QVERIFY(cModel.addConfiguration(pToolChain, "Release", cKit + "/Release"));
    const ProjectFile::Configuration cDebug = cModel.configurations().value(cKit + "/Debug");
    QCOMPARE(names(cDebug.properties),
             QStringList({"DEFINES", "PATHS", "LINKER_SCRIPT", "OPTIMIZE", "BANNER", "EXTRA_DEFINES", "DEBUG_CORE"}));
    QCOMPARE(cDebug.properties.value("DEFINES").value, std::string("SIM_BOARD=1 DEBUG TRACE_LEVEL=2"));
    QCOMPARE(cDebug.properties.value("DEFINES").kitProperty, std::string("defines"));
    QCOMPARE(cDebug.properties.value("PATHS").type, 1);
    QCOMPARE(cDebug.properties.value("LINKER_SCRIPT").permission, 1);
    QCOMPARE(cDebug.properties.value("LINKER_SCRIPT").type, 2);
    QCOMPARE(cDebug.properties.value("OPTIMIZE").options, (std::vector<std::string>{"-O0", "-O1", "-O2"}));
    // As with FREE in the fixture kit, state 2 means that the definition names no permission, and
    // type 4 is text.
    QCOMPARE(int(cDebug.properties.value("BANNER").state), 2);
    QCOMPARE(cDebug.properties.value("BANNER").type, 4);
    QCOMPARE(int(cDebug.options), 15);
    QCOMPARE(int(cModel.configurations().value(cKit + "/Release").options), 1 | 4 | 32);
    QCOMPARE(cModel.mappedProperty(cKit + "/Debug", "PATHS", false), QStringLiteral("PATHS"));
    // Release maps PATHS to a property it does not have: the role has no value. A role not mapped has no name.
    QCOMPARE(cModel.mappedProperty(cKit + "/Release", "PATHS", false), QStringLiteral("PATHS"));
    QCOMPARE(cModel.mappedProperty(cKit + "/Release", "PATHS", true), QString());
    QCOMPARE(cModel.mappedProperty(cKit + "/Release", "UNMAPPED", false), QString());
    // The kit's deprecated names are a lookup from old to new: the entry for "Dbg" holds "Debug".
    QCOMPARE(Configurations::uriValue(Configurations::instance()->findKit(cKit.toStdString())->deprecatedConfigurations,
                                      "kit://configurations/deprecated/Dbg"),
             std::string("Debug"));

    // The demo program's property definitions.
    PropertiesDocument cDocument;
    const QString cProps = QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/demo/demo.props";
    QCOMPARE(cDocument.open(nullptr, cProps, cProps), Core::IDocument::Success);
    // Again the order of definition, not of the alphabet. The alias of DEMO_DEFINES ties it to the
    // kit's DEFINES.
    QCOMPARE(cDocument.m_cProperties.keys(), QStringList({"LEVELS", "DEMO_DEFINES"}));
    QCOMPARE(cDocument.m_cProperties.value("LEVELS").options, (std::vector<std::string>{"2", "4", "8"}));
    QCOMPARE(cDocument.m_cProperties.value("DEMO_DEFINES").alias, std::string("DEFINES"));
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
HOST_GUI_TEST_MAIN(TestKitConfigurations)
#include "tst_kitconfigurations.moc"
