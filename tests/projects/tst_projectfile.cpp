/*
 * Checks the project file model in memory against a real host project: paths, option words,
 * configuration records, targets, files and the modified mark. The host, the project type and a
 * registered kit are set up once; each test then gets a new project with one target in its own
 * temporary folder, and the projects are closed after it. The Model subclass lets a test fill the
 * configuration table directly, without a file to read. The tests then call the public methods and
 * compare return values, the modified mark and the projectFileChanged signal.
 */
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "HostTestMain.h"
#include "InstalledKits.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"
#include "TestProjectType.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"

#include <QSignalSpy>

using Morvanth::Vrn::Projects::ProjectFile;
using Morvanth::Vrn::Projects::WorkspaceManager;
using Morvanth::Vrn::Projects::parseConfigurationOptions;
using namespace ProjectExplorer;

namespace {

// The model with its configuration table reachable, as the file reader fills it.
class Model : public ProjectFile
{
public:
    using ProjectFile::ProjectFile;
    // Changes made through this reference bypass the setters, so they neither set the modified
    // mark nor send the signal.
    Configurations& table() { return m_cConfigurations; }
    const Configurations& saved() const { return m_cSavedConfigurations; }
    void addRecord(const QString& in_cKey, const std::string& in_cBase, const QString& in_cTarget = "device")
    {
        // The lookup creates a record for a new key; for a key already there, base, target and
        // options are overwritten.
        Configuration& cRecord = m_cConfigurations[in_cKey];
        cRecord.devkitConfiguration = in_cBase;
        cRecord.target = in_cTarget;
        // 15 is the sum of the bits for clean, build, deploy and run, as the first row of
        // options_data has it.
        cRecord.options = 15;
    }
};

} // namespace

// The project file model: keys of host build configurations, option bits, records and targets, the modified
// mark with its signal, and table order that does not depend on the hash seed.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void path_data();
    void path();
    void options_data();
    void options();
    void configurationKeys();
    void configurationChanges_data();
    void configurationChanges();
    void targets();
    void modifiedMark();
    void files();
    void tableOrder();

private:
    // Members are destroyed in reverse order, so the host fixture, declared first, outlives the
    // project type and the temporary folders.
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    QTemporaryDir m_cKitDir;
    // Assigning a new folder in init deletes the previous one, which is why cleanup has to close
    // the projects first.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // The test does not delete what these pointers refer to. Project and target are set anew by
    // init and must not be used once cleanup has closed the projects.
    Kit* m_pKit = nullptr;
    Project* m_pProject = nullptr;
    Target* m_pTarget = nullptr;
    QString m_cKit;
};

void TestProjectFile::initTestCase()
{
    QVERIFY(TestSupport::addProjectMimeType());
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    InstalledKits::install(m_cKitDir);
    m_cKit = QString::fromStdString(PluginKits::firstKit());
    m_pKit = PluginKits::registerKit(m_cKit.toStdString());
    QVERIFY(m_pKit);
}

void TestProjectFile::cleanupTestCase()
{
    InstalledKits::uninstall();
}

void TestProjectFile::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pProject = PluginKits::openProject(m_pDir->filePath("p.tproj"));
    QVERIFY(m_pProject);
    m_pTarget = PluginKits::addTarget(m_pProject, m_pKit);
    QVERIFY(m_pTarget);
}

void TestProjectFile::cleanup()
{
    SessionManager::closeAllProjects();
}

void TestProjectFile::path_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // Only the last suffix is normalised to .x2p: "a.X2P" becomes "a.x2p", while "a.b.x2p" keeps
    // its inner dot.
    QTest::newRow("upper-case suffix") << "a.X2P" << "a.x2p";
    QTest::newRow("two dots") << "a.b.x2p" << "a.b.x2p";
    QTest::newRow("other suffix") << "sub/a.xml" << "sub/a.x2p";
}

void TestProjectFile::path()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    Model cModel(m_pProject, m_pDir->filePath(given));
    QCOMPARE(cModel.filePath().toString(), m_pDir->filePath(expected));
    QCOMPARE(cModel.directory(), QFileInfo(m_pDir->filePath(expected)).absolutePath());
    // openedPath() keeps the path as it was passed in, while filePath() has the normalised suffix.
    QCOMPARE(cModel.openedPath(), m_pDir->filePath(given));
    QCOMPARE(cModel.mimeType(), QStringLiteral("text/x-zelk-project"));
}

void TestProjectFile::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    // The first four words make 15. With finalBuild (16), finalDeploy (32) and targetAll (64) all
    // seven words add up to 127.
    QTest::newRow("standard") << "clean|build|deploy|run" << 15;
    QTest::newRow("final build only") << "finalBuild" << 16;
    QTest::newRow("final deploy only") << "finalDeploy" << 32;
    // "default" has no bit here, so only the 1 of "build" remains.
    QTest::newRow("build and default") << "build|default" << 1;
    QTest::newRow("all words") << "build|clean|deploy|run|finalBuild|finalDeploy|targetAll" << 127;
    // Words are found as substrings: "truncate" contains "run" and so gives 8.
    QTest::newRow("run inside a word") << "truncate" << 8;
    QTest::newRow("case matters") << "Build|CLEAN" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestProjectFile::options()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QCOMPARE(int(parseConfigurationOptions(text)), bits);
}

void TestProjectFile::configurationKeys()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    // The new target must hold at least two build configurations. Only the first gets a record
    // below, so pRelease serves as the one without.
    BuildConfiguration* pDebug = m_pTarget->buildConfigurations().at(0);
    BuildConfiguration* pRelease = m_pTarget->buildConfigurations().at(1);
    cModel.addRecord(m_cKit + "/Debug", "Debug", "board");
    cModel.addRecord("kitres://{other}/Fast", "DebugFast");
    cModel.addRecord("kitres://{other}/Fast2", "DebugFast");
    QSignalSpy cChanged(&cModel, &ProjectFile::projectFileChanged);

    QCOMPARE(cModel.configurationKey(pDebug), m_cKit + "/Debug");
    QCOMPARE(cModel.configurationTarget(pDebug), QStringLiteral("board"));
    QCOMPARE(int(cModel.configurationFlags(pDebug)), 15);
    QCOMPARE(cModel.configurationNames(m_cKit.toStdString()), QStringList({"Debug"}));
    // A kit without records falls back to the base configurations of the whole table, each named
    // once: three records give two names, because Fast and Fast2 share DebugFast.
    QCOMPARE(cModel.configurationNames("kitres://{none}"), QStringList({"Debug", "DebugFast"}));
    QCOMPARE(cModel.baseConfiguration("kitres://{other}/Fast"), QStringLiteral("DebugFast"));
    QCOMPARE(cModel.baseConfiguration("kitres://{other}/None"), QString());

    // A configuration without a record: neutral answers, setters change nothing.
    QCOMPARE(cModel.configurationKey(pRelease), QString());
    QCOMPARE(cModel.configurationTarget(pRelease), QStringLiteral("device"));
    QCOMPARE(int(cModel.configurationFlags(pRelease)), 0);
    QCOMPARE(cModel.deployProject(pRelease), QString());
    cModel.setConfigurationTarget(pRelease, "x");
    cModel.setConfigurationFlags(pRelease, 3);
    cModel.setDeployProject(pRelease, "x");
    QVERIFY(!cModel.setTargetAll(pRelease, true));
    QVERIFY(!cModel.isModified());
    QCOMPARE(cChanged.count(), 0);
    // Counted again because asking about a configuration without a record must not add an empty
    // one to the table.
    QCOMPARE(cModel.configurations().size(), 3);

    // The active configuration with a record.
    QVERIFY(!cModel.isTargetAll());
    // The first call reports a change and the repeat does not. The flags go from 15 to 79, as
    // targetAll adds 64.
    QVERIFY(cModel.setTargetAll(pDebug, true));
    QVERIFY(!cModel.setTargetAll(pDebug, true));
    QVERIFY(cModel.isTargetAll());
    QCOMPARE(int(cModel.configurationFlags(pDebug)), 79);
    // The target is "board" already, so this is no change and the count stays at the one signal
    // from setTargetAll.
    cModel.setConfigurationTarget(pDebug, "board");
    QCOMPARE(cChanged.count(), 1);
    cModel.setDeployProject(pDebug, "other");
    QCOMPARE(cModel.deployProject(pDebug), QStringLiteral("other"));
    QCOMPARE(cChanged.count(), 2);
    QVERIFY(cModel.isModified());
}

void TestProjectFile::configurationChanges_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("keys");
    const QStringList cBoth = {"k/A", "k/B"};
    // The renamed record comes after the remaining one. In the next row it replaces the record
    // that had the new key, so only one is left.
    QTest::newRow("rename") << "rename" << "k/A" << "k/C" << true << true << QStringList({"k/B", "k/C"});
    QTest::newRow("rename onto a record") << "rename" << "k/A" << "k/B" << true << true << QStringList({"k/B"});
    // The one row where result and modified differ: renaming to the same key succeeds but is not
    // an edit.
    QTest::newRow("rename to itself") << "rename" << "k/A" << "k/A" << true << false << cBoth;
    QTest::newRow("rename unknown") << "rename" << "k/X" << "k/C" << false << false << cBoth;
    QTest::newRow("remove") << "remove" << "k/A" << "" << true << true << QStringList({"k/B"});
    QTest::newRow("remove unknown") << "remove" << "k/X" << "" << false << false << cBoth;
    QTest::newRow("remove property") << "removeProperty" << "k/A" << "p" << true << true << cBoth;
    QTest::newRow("remove unknown property") << "removeProperty" << "k/A" << "q" << false << false << cBoth;
    QTest::newRow("property of unknown key") << "removeProperty" << "k/X" << "p" << false << false << cBoth;
}

void TestProjectFile::configurationChanges()
{
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QString, other);
    QFETCH(bool, result);
    QFETCH(bool, modified);
    QFETCH(QStringList, keys);
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    cModel.addRecord("k/A", "A");
    cModel.table()["k/A"].properties["p"].value = "1";
    cModel.addRecord("k/B", "B");
    // Copied before the operation. A rename must carry all of this to the new key, and removing
    // the property from the table must not reach the copy.
    const ProjectFile::Configuration cA = cModel.table().value("k/A");
    bool bResult = false;
    if (operation == "rename")
        bResult = cModel.renameConfiguration(key, other);
    else if (operation == "remove")
        bResult = cModel.removeConfiguration(key);
    else
        bResult = cModel.removeConfigurationProperty(key, other);
    QCOMPARE(bResult, result);
    QCOMPARE(cModel.isModified(), modified);
    QCOMPARE(cModel.configurations().keys(), keys);
    if (operation == "rename" && result && key != other)
        QVERIFY(cModel.table().value(other) == cA);
    if (operation == "removeProperty" && result) {
        QVERIFY(!cModel.configurationProperty(key, other));
        QCOMPARE(cA.properties.size(), 1);
    }
}

void TestProjectFile::targets()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    cModel.addRecord("k/A", "A", "one");
    cModel.addRecord("k/B", "B", "two");
    // A record that names a target does not create it, so the URI is refused until addTarget has
    // added "one".
    QVERIFY(!cModel.setDeviceURI("one", "sim://1"));
    QVERIFY(!cModel.isModified());
    QVERIFY(cModel.addTarget("one", ""));
    QVERIFY(cModel.setDeviceURI("one", "sim://1"));
    QVERIFY(cModel.addTarget("two", "one"));
    QVERIFY(cModel.addTarget("three", "none"));
    QVERIFY(!cModel.addTarget("one", "two"));
    QCOMPARE(cModel.deviceURI("two"), std::string("sim://1"));
    QCOMPARE(cModel.deviceURI("three"), std::string());
    QCOMPARE(cModel.deviceURI("four"), std::string());
    QCOMPARE(cModel.targetNames(), QStringList({"one", "two", "three"}));

    // Clears the mark left by the additions, so that the refused renames can be seen not to set
    // it.
    cModel.setModified(false);
    QVERIFY(!cModel.renameTarget("one", "two"));
    QVERIFY(!cModel.renameTarget("four", "five"));
    QVERIFY(!cModel.isModified());
    // A renamed target moves to the end of the list, keeps its URI and is followed by the records:
    // k/A goes from "one" to "first", k/B keeps "two".
    QVERIFY(cModel.renameTarget("one", "first"));
    QCOMPARE(cModel.targetNames(), QStringList({"two", "three", "first"}));
    QCOMPARE(cModel.deviceURI("first"), std::string("sim://1"));
    QCOMPARE(cModel.table().value("k/A").target, QStringLiteral("first"));
    QCOMPARE(cModel.table().value("k/B").target, QStringLiteral("two"));
    QVERIFY(cModel.removeTarget("two"));
    QVERIFY(!cModel.removeTarget("two"));
    QCOMPARE(cModel.targetNames(), QStringList({"three", "first"}));
}

void TestProjectFile::modifiedMark()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    QSignalSpy cChanged(&cModel, &ProjectFile::projectFileChanged);
    cModel.addRecord("k/A", "A");
    // Switched on first, so that the change below can be seen to switch it off again.
    WorkspaceManager::instance()->setSuppressSavePrompt(true);
    cModel.setDefaultConfiguration("A");
    QVERIFY(cModel.isModified());
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(cChanged.at(0).at(0).value<ProjectFile*>(), static_cast<ProjectFile*>(&cModel));
    QVERIFY(!WorkspaceManager::instance()->suppressSavePrompt());
    // Setting the same value again sends no second signal. The saved copy is still empty, as the
    // mark has not been cleared yet.
    cModel.setDefaultConfiguration("A");
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(cModel.saved().isEmpty());

    // Clearing the mark keeps the table as saved; later changes leave the saved copy alone.
    cModel.setModified(false);
    QVERIFY(cModel.saved() == cModel.configurations());
    QVERIFY(cModel.removeConfiguration("k/A"));
    QCOMPARE(cModel.saved().keys(), QStringList({"k/A"}));

    QString cError;
    // Neither call may bring back the removed k/A, and the first must cope with a null error
    // string.
    QVERIFY(cModel.reload(nullptr, Core::IDocument::FlagReload, Core::IDocument::TypeContents));
    QVERIFY(cModel.reload(&cError, Core::IDocument::FlagIgnore, Core::IDocument::TypeContents));
    QCOMPARE(cModel.configurations().size(), 0);
    // With the mark cleared, save() without a path is expected to succeed and write no file.
    cModel.setModified(false);
    QVERIFY(cModel.save(&cError));
    QVERIFY(!QFile::exists(cModel.filePath().toString()));
}

void TestProjectFile::files()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    cModel.aliases().setAlias("src", m_pDir->filePath("src"));
    QStringList cAdded;
    QVERIFY(cModel.addFile("src://a.c", false, cAdded));
    // A file already listed is accepted when the second argument is true and refused when it is
    // false. The accepted repeat is reported in cAdded again, but files() keeps one entry.
    QVERIFY(cModel.addFile("src://a.c", true, cAdded));
    QVERIFY(!cModel.addFile(m_pDir->filePath("src/a.c"), false, cAdded));
    QCOMPARE(cAdded, QStringList({m_pDir->filePath("src/a.c"), m_pDir->filePath("src/a.c")}));
    QCOMPARE(cModel.files(), QStringList({m_pDir->filePath("src/a.c")}));
    QVERIFY(cModel.hasNetworkFiles());

    cModel.setModified(false);
    // Empty parts between semicolons are skipped, so this text gives two paths, the first with its
    // alias resolved. Unlike setPathsText below, setPaths leaves the modified mark alone.
    QCOMPARE(cModel.setPaths(QStringLiteral(";src://inc;;") + m_pDir->filePath("x") + ';'), 2);
    QVERIFY(!cModel.isModified());
    QCOMPARE(cModel.paths(),
             QStringList({QDir::toNativeSeparators(m_pDir->filePath("src/inc")), QDir::toNativeSeparators(m_pDir->filePath("x"))}));
    cModel.setPathsText("src://b");
    QVERIFY(cModel.isModified());
    QCOMPARE(cModel.paths().size(), 1);
}

// Keys keep the order they were entered in, whatever the hash seed (ctest runs this program with two seeds).
void TestProjectFile::tableOrder()
{
    Model cModel(m_pProject, m_pDir->filePath("p.x2p"));
    QStringList cNames;
    // 37 and 64 share no factor, so each number from 0 to 63 comes up once but out of order: C0,
    // C37, C10, C47 and so on. A table that sorted its keys would fail the comparison.
    for (int nIndex = 0; nIndex < 64; ++nIndex) {
        cNames.append(QStringLiteral("C%1").arg((nIndex * 37) % 64));
        cModel.addRecord("k/" + cNames.last(), "base");
        QVERIFY(cModel.addTarget(cNames.last(), QString()));
    }
    QCOMPARE(cModel.configurationNames("k"), cNames);
    QCOMPARE(cModel.targetNames(), cNames);
}

HOST_GUI_TEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
