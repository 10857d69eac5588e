/*
 * Tests the plug-in's tool chains against a temporary installation of two fixture kits and the
 * shipped demo kit. initTestCase() builds the installation, the host fixture and two registered
 * kits; the later slots reach their tool chains through these. Qt Test runs the slots in
 * declaration order, and they share state: devices added, kits registered and folders deleted stay
 * so for the slots that follow. The data-driven slots take their rows from the _data slot of the
 * same name. The two restart tests come last because they replace the factory, restart the host
 * and delete kit folders.
 */
#include "ShippedKit.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/Parser.h"
#include "vrn/toolchain/ToolChain.h"
#include "vrn/toolchain/ToolChainConfigWidget.h"
#include "vrn/toolchain/ToolChainFactory.h"

#include "HostTestMain.h"
#include "KitModelFixture.h"
#include "PluginKits.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "config/DevkitFunctions.h"
#include "config/KitRecordCache.h"
#include "config/WinDevkitManager.h"
#include "platform/ProcessEnvironment.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/ToolChainManager.h"

#include <QDeadlineTimer>
#include <QFormLayout>
#include <QLabel>
#include <QThread>

#include <functional>

using Morvanth::Config::Configurations;
using VrnToolChain = Morvanth::Vrn::ToolChain;
using VrnFactory = Morvanth::Vrn::ToolChainFactory;
using Morvanth::Vrn::Projects::ProjectFile;
using namespace ProjectExplorer;

namespace {

// The fixture kit: a relative build program, an absolute deploy program, a clean command without one, and
// configurations whose names begin alike.
const char g_cFixtureXml[] =
    "<commands>"
    "<command name=\"build\"><run>bin/make</run><options><option name=\"configuration\">-c %1</option>"
    "<option name=\"level\">-L%LEVEL%</option></options></command>"
    "<command name=\"clean\"><options><option name=\"project\">-x %1</option></options></command>"
    "<command name=\"deploy\"><run>/opt/tools/put</run></command>"
    "</commands>"
    "<configurations>"
    "<configuration name=\"Debug\"><property name=\"LEVEL\"><default>1</default></property></configuration>"
    "<configuration name=\"DebugFast\"><property name=\"LEVEL\"><default>3</default></property></configuration>"
    "</configurations>";

// Works on its own copy of the map, so the caller's map stays as it was and calls can be chained.
// A value already under the key is replaced.
QVariantMap withValue(QVariantMap in_cMap, const char* in_pKey, const QString& in_cValue)
{
    in_cMap.insert(QLatin1String(in_pKey), in_cValue);
    return in_cMap;
}

// Asked before the plug-in's factory whether it restores a saved tool chain: calls in_cSeen with each one's
// kit folder, within the host's restore. Restores none.
class WatchingFactory : public ProjectExplorer::ToolChainFactory
{
public:
    // Create it before the plug-in's factory: the order of construction decides which one is asked
    // first.
    explicit WatchingFactory(std::function<void(const QString&)> in_cSeen) : m_cSeen(std::move(in_cSeen)) {}

    // The callback runs as a side effect of the question, and the refusal lets the host go on to
    // the next factory. A map without a path reports an empty folder.
    bool canRestore(const QVariantMap& in_cMap) override
    {
        m_cSeen(in_cMap.value(QStringLiteral("Zelk.ToolChain.Path")).toString());
        return false;
    }

private:
    std::function<void(const QString&)> m_cSeen;
};

// A failed check returns from this helper alone: the test is marked as failed, but the caller runs
// on. The old text has to be present, otherwise an edit that changes nothing would let a later
// check pass for the wrong reason.
void replaceInFile(const QString& in_cPath, const QByteArray& in_cOld, const QByteArray& in_cNew)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    QByteArray cText = cFile.readAll();
    cFile.close();
    QVERIFY(cText.contains(in_cOld));
    cText.replace(in_cOld, in_cNew);
    QVERIFY(KitModelFixture::Maker::writeFile(in_cPath.toStdString(), cText.toStdString()));
}

// Reads the kit through the C interface, apart from tool chains and the list of installed kits,
// and gives an empty name when the read fails. The name is copied into the QString before the
// record is freed.
QString kitNameOf(const QString& in_cFolder)
{
    DK_KIT* pKit = nullptr;
    const QString cName = dk_get_kit(nullptr, in_cFolder.toUtf8().constData(), &pKit) == DK_OK && pKit
                              ? QString::fromUtf8(pKit->info.name)
                              : QString();
    dk_free_kit(&pKit);
    return cName;
}

} // namespace

// The plug-in's tool chain: detection and restore, kit command programs and argument lines, configuration
// and device look-ups, its page.
class TestToolChain : public QObject
{
    Q_OBJECT

private slots:
    // Keep detection() ahead of restart(): it expects the kit "gone", whose folder restart()
    // deletes.
    void initTestCase();
    void cleanupTestCase();
    void detection();
    void restore_data();
    void restore();
    void restoreWaitsForRunningLoad();
    void makeCommand_data();
    void makeCommand();
    void commandLines_data();
    void commandLines();
    void commandEnvironment();
    void demoKitDeployFindsItsBoards();
    void lookUps();
    void devices();
    void page();
    void restartSeesKitsChangedBeforeTheRestore();
    void restart();

private:
    QString kitPath(const char* in_pFolder) const { return m_cKitDir.filePath(QLatin1String(in_pFolder)); }
    // Looks the tool chain up at each call instead of keeping a pointer to it.
    VrnToolChain* fixture() const { return VrnToolChain::ofKit(m_pFixtureKit); }

    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<VrnFactory> m_pFactory;
    QTemporaryDir m_cKitDir;
    QTemporaryDir m_cProjectDir;
    Kit* m_pFixtureKit = nullptr;
    Kit* m_pDemoKit = nullptr;
    // URI of the kit "gone", kept as a copy; devices() uses it as the other kit whose device must
    // not be counted.
    std::string m_cGone;
};

// Sets up what the slots share. The folders "fix" and "gone" become installed kits, "other" exists
// on disk alone, and the demo kit is used from where it is shipped.
void TestToolChain::initTestCase()
{
    m_pFactory = std::make_unique<VrnFactory>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    std::vector<KitModelFixture::KitDraft> cKits;
    for (const char* pFolder : {"fix", "gone", "other"}) {
        KitModelFixture::KitDraft cKit;
        cKit.uuid = std::string("{") + pFolder + "}";
        cKit.name = pFolder;
        cKit.extraXml = g_cFixtureXml;
        cKits.push_back(cKit);
    }
    // The last one's folder holds a kit that is not installed.
    QVERIFY(KitModelFixture::writeKit(kitPath("other").toStdString(), cKits.back()));
    // Has to follow the write above, which still needs the draft. What remains for the
    // installation is "fix" and "gone".
    cKits.pop_back();
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, cKits, TestSupport::shippedKit(ZELK_DEMO_KIT)));
    m_pFixtureKit = PluginKits::registerKit(Configurations::instance()->findKitByPath(kitPath("fix").toStdString())->info.uri);
    m_pDemoKit = PluginKits::registerKit(Configurations::instance()->findKitByPath(TestSupport::shippedKit(ZELK_DEMO_KIT))->info.uri);
    m_cGone = Configurations::instance()->findKitByPath(kitPath("gone").toStdString())->info.uri;
    QVERIFY(m_pFixtureKit && m_pDemoKit);
}

// Takes things down against the order of their creation: open projects first, then the project
// type, then the host fixture, and the kit model after those that use it.
void TestToolChain::cleanupTestCase()
{
    SessionManager::closeAllProjects();
    m_pType.reset();
    m_pExplorer.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// Checks that detection gives one tool chain for each usable kit, in the kit model's order. The
// caller owns the returned objects, hence the qDeleteAll() calls.
void TestToolChain::detection()
{
    const QList<VrnToolChain*> cDetected = VrnFactory::detectToolChains();
    QStringList cNames;
    for (VrnToolChain* pToolChain : cDetected) {
        cNames.append(pToolChain->displayName());
        QVERIFY(pToolChain->isValid());
        QVERIFY(pToolChain->isAutoDetected());
        QCOMPARE(pToolChain->typeId(), Core::Id(VrnToolChain::kTypeId));
        QCOMPARE(pToolChain->language(), Core::Id("C"));
    }
    qDeleteAll(cDetected);
    // In the kit model's order of usable kits.
    QStringList cOrder;
    // Reads the order from the model itself, so that the two comparisons below pin both the
    // model's order and the match of the tool chains with it. "other" is absent because it was not
    // installed.
    for (const Configurations::Kit* pKit : Configurations::instance()->kits(false))
        cOrder.append(QString::fromUtf8(pKit->info.name));
    QCOMPARE(cOrder, QStringList({"Simulated Demo Kit", "fix", "gone"}));
    QCOMPARE(cNames, QStringList({"Simulated Demo Kit - demo", "fix - release", "gone - release"}));
    // The argument is the list of tool chains already known. With none known, the three detected
    // ones come back as new.
    const QList<ProjectExplorer::ToolChain*> cAuto = m_pFactory->autoDetect({});
    QCOMPARE(cAuto.size(), 3);
    qDeleteAll(cAuto);
    // A tool chain created for a language has no kit behind it yet, so it must report itself as
    // not valid.
    std::unique_ptr<ProjectExplorer::ToolChain> pCreated(m_pFactory->create("C"));
    QVERIFY(!pCreated->isValid());
}

// "restorable" is the expected answer of canRestore(), "restored" whether restore() then yields a
// tool chain. The two differ on purpose: the first judges the id, the second also needs a folder
// whose kit matches the saved identity. An empty identity keeps the saved one, and "{saved}" keeps
// the saved id.
void TestToolChain::restore_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("restorable");
    QTest::addColumn<bool>("restored");
    const QString cSaved = QStringLiteral("{saved}");
    QTest::newRow("as saved") << cSaved << "fix" << "" << true << true;
    QTest::newRow("factory id and colon") << "Qt4ProjectManager.ToolChain.Zelk:x" << "fix" << "" << true << false;
    // Pairs with the row above: "...Zelk:x" is accepted and "...Zelkx" is not, so the colon
    // belongs to the prefix that is compared.
    QTest::newRow("factory id without colon") << "Qt4ProjectManager.ToolChain.Zelkx" << "fix" << "" << false << false;
    // The folder does hold a readable kit, but its identity is {other} while the map still names
    // the fixture kit. A readable folder alone is not enough.
    QTest::newRow("folder holding another kit") << cSaved << "other" << "" << true << false;
    // The reverse case: the right folder with the identity of a kit that is installed elsewhere.
    // The restore must not switch to that kit.
    QTest::newRow("identity of another kit") << cSaved << "fix" << "kitres://{gone}" << true << false;
    QTest::newRow("folder without a kit") << cSaved << "none" << "" << true << false;
    QTest::newRow("no folder") << cSaved << "" << "" << true << false;
}

// Starts from the settings of a working tool chain and changes what the row asks for, so that a
// refusal can be traced to that one change.
void TestToolChain::restore()
{
    QFETCH(QString, id);
    QFETCH(QString, folder);
    QFETCH(QString, identity);
    QFETCH(bool, restorable);
    QFETCH(bool, restored);
    QVariantMap cMap = fixture()->toMap();
    QCOMPARE(cMap.value("Zelk.ToolChain.KitURI").toString(), fixture()->kitUri());
    QCOMPARE(cMap.value("Zelk.ToolChain.Path").toString(), kitPath("fix"));
    if (id != QLatin1String("{saved}"))
        cMap = withValue(cMap, "ProjectExplorer.ToolChain.Id", id);
    // An empty folder is stored as an empty path. kitPath("") would give the root of the temporary
    // directory instead, which is a different case.
    cMap = withValue(cMap, "Zelk.ToolChain.Path", folder.isEmpty() ? QString() : kitPath(folder.toUtf8().constData()));
    if (!identity.isEmpty())
        cMap = withValue(cMap, "Zelk.ToolChain.KitURI", identity);
    QCOMPARE(m_pFactory->canRestore(cMap), restorable);
    std::unique_ptr<ProjectExplorer::ToolChain> pRestored(m_pFactory->restore(cMap));
    QCOMPARE(bool(pRestored), restored);
    // Rows that expect no tool chain are done here; the comparison above has already checked that.
    if (!pRestored)
        return;
    const auto* pToolChain = static_cast<VrnToolChain*>(pRestored.get());
    QCOMPARE(pToolChain->id(), fixture()->id());
    QCOMPARE(pToolChain->kitUri(), fixture()->kitUri());
    QCOMPARE(pToolChain->displayName(), fixture()->displayName());
    QCOMPARE(pToolChain->devkitPath(true), kitPath("fix"));
    QVERIFY(pToolChain->isValid());
}

// A tool chain restored while the kits load in the background waits for the load (whose records it then
// finds) instead of reading its kit a second time beside it. The load is held until a thread waits for it: a
// restore that does not wait returns while it still runs.
void TestToolChain::restoreWaitsForRunningLoad()
{
    // Taken before the load starts, so that a wait inside these calls could not be the one that
    // releases the hold.
    const QVariantMap cMap = fixture()->toMap();
    const int nBound = TestSupport::scaledTime(10000);
    // Runs within the background load and keeps it from ending until someone waits for it. The
    // deadline ends the hold if nobody does, so a restore that does not wait fails the test
    // instead of hanging it. The bound is captured by value, which keeps the callback independent
    // of this function's frame.
    const auto holdUntilWaitedFor = [nBound] {
        QDeadlineTimer cDeadline(nBound);
        while (Configurations::loadWaiters() == 0 && !cDeadline.hasExpired())
            QThread::msleep(1);
    };
    Configurations::instance()->configureInBackground(m_cKitDir.filePath("db.xml").toStdString(),
                                                      Configurations::loadCompatibility(), true, {},
                                                      holdUntilWaitedFor);
    // Without a running load the check after the restore would prove nothing.
    QVERIFY(Configurations::isLoading());
    std::unique_ptr<ProjectExplorer::ToolChain> pRestored(m_pFactory->restore(cMap));
    // A restore that had not waited would get here with the load still held, since no waiter had
    // been counted and the deadline was far off.
    QVERIFY(!Configurations::isLoading());
    QVERIFY(pRestored);
    const auto* pToolChain = static_cast<VrnToolChain*>(pRestored.get());
    QCOMPARE(pToolChain->kitUri(), fixture()->kitUri());
    QCOMPARE(pToolChain->devkitPath(true), kitPath("fix"));
    QVERIFY(pToolChain->isValid());
}

// "{kit}" in the expected program stands for the tool chain's kit folder. A relative run entry is
// put below that folder and an absolute one is kept. Without a run entry, or without MAKE_TYPE in
// the environment, the result is the literal "missing-command".
void TestToolChain::makeCommand_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("makeType");
    QTest::addColumn<QString>("program");
    // Another folder for the fixture kit's record; empty keeps the kit's own.
    QTest::addColumn<QString>("folder");
    QTest::newRow("relative run entry") << false << "build" << "{kit}/bin/make" << QString();
    QTest::newRow("absolute run entry") << false << "deploy" << "/opt/tools/put" << QString();
    QTest::newRow("no run entry") << false << "clean" << "missing-command" << QString();
    QTest::newRow("no MAKE_TYPE") << false << "" << "missing-command" << QString();
    QTest::newRow("demo kit build") << true << "build" << "{kit}/bin/simbuild" << QString();
    QTest::newRow("demo kit deploy") << true << "deploy" << "{kit}/bin/simdeploy" << QString();
    // Latin and Cyrillic letters together: a conversion through Latin-1 instead of UTF-8 would
    // lose part of the path.
    QTest::newRow("folder with non-ASCII letters")
        << false << "build" << "{kit}/bin/make" << QStringLiteral("/opt/K\u00e4se/\u00dfdk/\u043a\u0438\u0442");
}

// Takes the kit's registered tool chain, or a moved one built from a copy of its record, and
// compares the program it gives for MAKE_TYPE.
void TestToolChain::makeCommand()
{
    QFETCH(bool, demo);
    QFETCH(QString, makeType);
    QFETCH(QString, program);
    QFETCH(QString, folder);
    const VrnToolChain* pToolChain = demo ? VrnToolChain::ofKit(m_pDemoKit) : fixture();
    // Declared outside the block below because pToolChain points to this object until the end of
    // the test.
    std::unique_ptr<VrnToolChain> pMoved;
    if (!folder.isEmpty()) {
        // Only the path of the copy changes. The URI stays, so commands are still found in the
        // installed kit while the folder comes from the record.
        Configurations::Kit cRecord = *Configurations::instance()->findKit(pToolChain->kitUri().toStdString());
        qstrncpy(cRecord.path, folder.toUtf8().constData(), sizeof(cRecord.path));
        pMoved = std::make_unique<VrnToolChain>(QStringLiteral("moved"), cRecord, ProjectExplorer::ToolChain::AutoDetection);
        pToolChain = pMoved.get();
    }
    QProcessEnvironment cEnvironment;
    if (!makeType.isEmpty())
        cEnvironment.insert("MAKE_TYPE", makeType);
    // The replacement works on a copy of the row's text. For the fixture kit in folder /k,
    // "{kit}/bin/make" becomes "/k/bin/make"; texts without the placeholder are compared as they
    // are.
    QCOMPARE(pToolChain->makeCommand(cEnvironment), QString(program).replace("{kit}", pToolChain->devkitPath(true)));
    // The expected program above is built from devkitPath() itself, so a garbled folder would be
    // garbled on both sides and match. This compares it with the text that was put in.
    if (!folder.isEmpty())
        QCOMPARE(pToolChain->devkitPath(true), folder);
}

// "kind" is the number of the command: 0 build, 1 clean, 2 deploy. "values" holds, by index,
// project path, workspace path, target, device and list file. Options with an empty value drop out
// of the expected line.
void TestToolChain::commandLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("allSteps");
    QTest::addColumn<QString>("line");
    // The blank in "p q" is deliberate: the path appears in the line as it is, without quotes
    // added around it.
    const QStringList cPaths = {"/w/p q/demo.x2p", "/w/all.x2w", "", "", ""};
    // Paths in the platform's form, as the user reads them in the echoed command line.
    const QString cProject = QDir::toNativeSeparators(cPaths[0]);
    const QString cWorkspace = QDir::toNativeSeparators(cPaths[1]);
    QTest::newRow("build") << 0 << "Debug" << cPaths << false
                           << "--project " + cProject + " --workspace " + cWorkspace + " --configuration Debug "
                              "--defines \"SIM_BOARD=1 DEBUG TRACE_LEVEL=2\" -O0 --all-steps no";
    // A workspace is passed here too, yet the clean line does not show it.
    QTest::newRow("clean") << 1 << "Debug" << cPaths << false << "--clean " + cProject + " --configuration Debug";
    // With an empty workspace there is no --workspace option, while the target "T 1" keeps its
    // blank unquoted.
    QTest::newRow("deploy to all")
        << 2 << "Release" << QStringList({"demo.x2p", "", "T 1", "device://sim/board", "/w/_deploy.lst"}) << true
        << "--project demo.x2p --configuration Release --target T 1 --device device://sim/board "
           "--list /w/_deploy.lst --all-steps yes";
    // commandLines() adds "Debug" and "Release" to the project file, not "Other". Without a record
    // there are no property values, so %DEFINES% and %OPTIMIZE% stay in the line as written.
    QTest::newRow("configuration without a record")
        << 0 << "Other" << QStringList({"demo.x2p", "", "", "", ""}) << false
        << "--project demo.x2p --configuration Other --defines \"%DEFINES%\" %OPTIMIZE% --all-steps no";
}

// Opens a project for each row, gives it a file with two configurations of the demo kit and
// compares the whole argument line.
void TestToolChain::commandLines()
{
    QFETCH(int, kind);
    QFETCH(QString, configuration);
    QFETCH(QStringList, values);
    QFETCH(bool, allSteps);
    QFETCH(QString, line);
    Project* pProject = PluginKits::openProject(m_cProjectDir.filePath("lines.tproj"));
    QVERIFY(pProject);
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pDemoKit);
    auto* pFile = new ProjectFile(pProject, m_cProjectDir.filePath("lines.x2p"));
    // The second argument names the kit's configuration; the last part of the URI is the name used
    // in the project. They are equal here, while lookUps() uses different ones.
    QVERIFY(pFile->addConfiguration(pToolChain, "Debug", pToolChain->kitUri() + "/Debug"));
    QVERIFY(pFile->addConfiguration(pToolChain, "Release", pToolChain->kitUri() + "/Release"));
    const auto cKind = VrnToolChain::CommandKind(kind);
    const auto text = [&values](int in_nIndex) { return values[in_nIndex].toStdString(); };
    // The workspace comes before the project in this call, hence index 1 before index 0. No
    // environment is wanted, so its pointer is null.
    QCOMPARE(pToolChain->commandArguments(cKind, pProject, text(1), text(0), configuration.toStdString(), text(2),
                                          nullptr, text(3), text(4), allSteps),
             line);
    // Closes the project so that the next row can open the same path afresh.
    SessionManager::closeAllProjects();
}

// The deploy tool takes a relative boards folder below the kit (it runs as <kit>/bin/simdeploy).
void TestToolChain::demoKitDeployFindsItsBoards()
{
    QProcessEnvironment cEnvironment;
    const VrnToolChain* pDemo = VrnToolChain::ofKit(m_pDemoKit);
    QVERIFY(pDemo);
    // Called for its effect on the environment; the argument line it returns is of no interest
    // here.
    pDemo->commandArguments(VrnToolChain::CommandDeploy, nullptr, "", "", "Debug", "t", &cEnvironment,
                            "device://sim/dual", "", false);
    const QString cBoards = cEnvironment.value("SIM_BOARDS");
    QVERIFY(!cBoards.isEmpty());
    // A relative folder is resolved against the kit folder and not the test's working directory,
    // where the check below would look in the wrong place.
    const QString cFolder = QDir::isAbsolutePath(cBoards) ? cBoards : QDir(TestSupport::shippedKit(ZELK_DEMO_KIT)).filePath(cBoards);
    QVERIFY2(QFileInfo::exists(cFolder + "/dual/board.xml"), qPrintable(cFolder));
}

// Checks what commandArguments() does to the environment passed in: a found kit replaces its
// content, a kit that is not installed leaves it alone.
void TestToolChain::commandEnvironment()
{
    QProcessEnvironment cEnvironment;
    // A marker that tells replacing from adding: it must be gone after the call.
    cEnvironment.insert("ZELK_ONLY_HERE", "1");
    // The kit's default for LEVEL in "Debug" is 1, but no project is given, so the placeholder
    // stays in the line.
    QCOMPARE(fixture()->commandArguments(VrnToolChain::CommandBuild, nullptr, "", "", "Debug", "", &cEnvironment, "",
                                         "", false),
             QStringLiteral("-c Debug -L%LEVEL%"));
    QVERIFY(!cEnvironment.contains("ZELK_ONLY_HERE"));
    QCOMPARE(cEnvironment.value("PATH"), Platform::ProcessEnvironment::commandSearchPath());

    // A kit that is not installed: the literal error, the environment as it was.
    Configurations::Kit cRecord = *Configurations::instance()->findKit(fixture()->kitUri().toStdString());
    // Only the identity changes; the folder in the record still exists. The look-ups below must
    // therefore go by the URI and not fall back to the path.
    qstrcpy(cRecord.info.uri, "kitres://{nothere}");
    const VrnToolChain cMissing(QStringLiteral("missing"), cRecord, ProjectExplorer::ToolChain::ManualDetection);
    cEnvironment = QProcessEnvironment();
    cEnvironment.insert("KEPT", "1");
    QCOMPARE(cMissing.commandArguments(VrnToolChain::CommandBuild, nullptr, "", "", "Debug", "", &cEnvironment, "",
                                       "", false),
             QStringLiteral("critical-error"));
    QCOMPARE(cEnvironment.keys(), QStringList({"KEPT"}));
    QCOMPARE(cMissing.makeCommand(QProcessEnvironment()), QStringLiteral("missing-command"));
    QVERIFY(cMissing.configurationNames(nullptr).isEmpty());
    QVERIFY(cMissing.kitValue("kit://commands/build/run").empty());
    // isValid() holds although the kit cannot be found, so it does not tell whether commands or
    // look-ups will work.
    QVERIFY(cMissing.isValid());
}

// Reads kit values by path, then shows how a project file changes which configurations the tool
// chain reports.
void TestToolChain::lookUps()
{
    const VrnToolChain* pToolChain = fixture();
    QCOMPARE(pToolChain->kitValue("kit://commands/build/run"), std::string("bin/make"));
    // "Debug" is a prefix of "DebugFast". A look-up that stopped at the first name beginning alike
    // would give 1, not 3.
    QCOMPARE(pToolChain->kitValue("kit://configurations/DebugFast/LEVEL/default"), std::string("3"));
    QVERIFY(pToolChain->kitValue("kit://plugins/debug").empty());

    // Configuration names: the kit's own without a project file, the file's for this kit with one.
    Project* pProject = PluginKits::openProject(m_cProjectDir.filePath("names.tproj"));
    QVERIFY(pProject);
    QCOMPARE(pToolChain->configurationNames(pProject), QStringList({"Debug", "DebugFast"}));
    auto* pFile = new ProjectFile(pProject, m_cProjectDir.filePath("names.x2p"));
    // Makes a project configuration "Fast" from the kit's "DebugFast"; the next one belongs to the
    // demo kit and must not show up for the fixture kit.
    QVERIFY(pFile->addConfiguration(pToolChain, "DebugFast", pToolChain->kitUri() + "/Fast"));
    QVERIFY(pFile->addConfiguration(VrnToolChain::ofKit(m_pDemoKit), "Debug",
                                    VrnToolChain::ofKit(m_pDemoKit)->kitUri() + "/Mine"));
    QCOMPARE(pToolChain->configurationNames(pProject), QStringList({"Fast"}));

    VrnToolChain::Entries cProperties;
    // "Fast" leads back to the kit's "DebugFast", whose default for LEVEL is 3.
    QVERIFY(pToolChain->configurationProperties(pProject, "Fast", cProperties));
    QCOMPARE(cProperties, (VrnToolChain::Entries{{"LEVEL", "3"}}));
    // cProperties still holds LEVEL from the call above, so this also shows that a failed look-up
    // empties the list.
    QVERIFY(!pToolChain->configurationProperties(pProject, "Mine", cProperties));
    QVERIFY(cProperties.empty());
    SessionManager::closeAllProjects();
}

// Checks that devices are picked by kit: three are added, two of them for the fixture kit.
void TestToolChain::devices()
{
    const auto manual = [](const std::string& in_cKit, const char* in_pUri) {
        // The braces zero the fields that are not set below. qstrncpy() cuts an overlong text and
        // ends it with a null character.
        Morvanth::Device::DeviceEntry cEntry{};
        qstrncpy(cEntry.kit, in_cKit.c_str(), sizeof(cEntry.kit));
        qstrncpy(cEntry.uri, in_pUri, sizeof(cEntry.uri));
        qstrncpy(cEntry.description, "manual", sizeof(cEntry.description));
        return cEntry;
    };
    const std::string cFixture = fixture()->kitUri().toStdString();
    // Goes in first, so that a look-up ignoring the kit would return this device as the first one.
    QVERIFY(Configurations::instance()->addDevice(manual(m_cGone, "device://net/elsewhere")));
    QVERIFY(Configurations::instance()->addDevice(manual(cFixture, "device://net/first")));
    // The kit URI is in upper case here and still has to count, so the comparison of kit URIs
    // ignores case.
    QVERIFY(Configurations::instance()->addDevice(manual(QString::fromStdString(cFixture).toUpper().toStdString(),
                                                         "device://net/second")));
    std::string cFirst;
    // Starts at a value no count can have, so that a count left unset fails the comparison.
    int nCount = -1;
    QVERIFY(fixture()->findDevices(false, cFirst, nCount));
    QCOMPARE(cFirst, std::string("device://net/first"));
    QCOMPARE(nCount, 2);
    // Emptied so that the text from findDevices() cannot pass for the result of discoverDevice().
    cFirst.clear();
    QVERIFY(fixture()->discoverDevice(cFirst, nCount));
    QCOMPARE(cFirst, std::string("device://net/first"));
}

// Finds the value labels by object name and the captions by their row in the form layout, so
// renaming a label or reordering the rows breaks this test.
void TestToolChain::page()
{
    std::unique_ptr<Morvanth::Vrn::ToolChainConfigWidget> pWidget(fixture()->createConfigurationWidget());
    QCOMPARE(pWidget->findChild<QLabel*>("label_description")->text(), QStringLiteral("A kit"));
    QCOMPARE(pWidget->findChild<QLabel*>("label_location")->text(), QDir::toNativeSeparators(kitPath("fix")));
    auto* pLayout = qobject_cast<QFormLayout*>(pWidget->layout());
    QCOMPARE(qobject_cast<QLabel*>(pLayout->itemAt(0, QFormLayout::LabelRole)->widget())->text(),
             QStringLiteral("Description:"));
    QCOMPARE(qobject_cast<QLabel*>(pLayout->itemAt(1, QFormLayout::LabelRole)->widget())->text(),
             QStringLiteral("Location:"));
}

// After an IDE restart the saved tool chains come back through the factory, except the one whose kit folder
// was removed meanwhile.
// The host's restore after a restart gives for each kit what a plain read gives: kits changed, removed or made
// unreadable since their records were kept are read again. A kit changed while the restore runs is seen
// once it has ended.
void TestToolChain::restartSeesKitsChangedBeforeTheRestore()
{
    const QStringList cFolders{"pass unchanged", "pass edited", "pass removed", "pass unreadable", "pass during"};
    for (const QString& cFolder : cFolders) {
        KitModelFixture::KitDraft cKit;
        cKit.uuid = "{" + cFolder.toStdString() + "}";
        cKit.name = cFolder.toStdString();
        QVERIFY(KitModelFixture::writeKit(kitPath(cFolder.toUtf8().constData()).toStdString(), cKit));
    }
    // The first read writes the merged files beside the kit; records of folders changed within the cache's
    // margin are not kept.
    for (const QString& cFolder : cFolders)
        QCOMPARE(kitNameOf(kitPath(cFolder.toUtf8().constData())), cFolder);
    // Lets the last change to the folders grow older than that margin. Without the wait the next
    // read would keep no record and the find() below would fail.
    QTest::qWait(2700);
    QHash<QString, QByteArray> cIds;
    for (const QString& cFolder : cFolders) {
        const QString cPath = kitPath(cFolder.toUtf8().constData());
        DK_KIT* pKit = nullptr;
        QCOMPARE(dk_get_kit(nullptr, cPath.toUtf8().constData(), &pKit), DK_OK);
        Morvanth::Config::KitRecordCache::Record cKept;
        // Proves that a record is kept under the folder's key. Otherwise the restore would read
        // the kits anyway and the test could not catch a stale record.
        QVERIFY(Morvanth::Config::KitRecordCache::shared().find(
            Morvanth::Config::WinDevkitManager::instance().recordKey(cPath.toStdString(), true), cKept));
        QVariantMap cMap = withValue(fixture()->toMap(), "Zelk.ToolChain.Path", cPath);
        cMap = withValue(cMap, "Zelk.ToolChain.KitURI", QString::fromUtf8(pKit->info.uri));
        // The map comes from the fixture's tool chain, so each one needs an id of its own to be
        // found again by it after the restart.
        cMap = withValue(cMap, "ProjectExplorer.ToolChain.Id", QString(VrnToolChain::kTypeId) + ":" + cFolder);
        dk_free_kit(&pKit);
        ToolChain* pToolChain = m_pFactory->restore(cMap);
        // Once registered, the tool chain is left to the manager and is not deleted here.
        QVERIFY(pToolChain && ToolChainManager::registerToolChain(pToolChain));
        cIds.insert(cFolder, pToolChain->id());
    }
    replaceInFile(kitPath("pass edited") + "/sdk.xml", "<name>pass edited</name>", "<name>renamed</name>");
    QVERIFY(QDir(kitPath("pass removed")).removeRecursively());
    // XML that ends inside its elements: the file exists but cannot be parsed, unlike the removed
    // folder.
    QVERIFY(KitModelFixture::Maker::writeFile((kitPath("pass unreadable") + "/sdk.xml").toStdString(), "<root><id>"));
    const QString cDuring = kitPath("pass during");
    // Dropped and created again after the watching factory, which thereby gets asked first.
    m_pFactory.reset();
    WatchingFactory cWatching([&cDuring](const QString& in_cFolder) {
        // Edits the kit at the moment the host asks about it, when the restore is already running.
        if (in_cFolder == cDuring)
            replaceInFile(cDuring + "/sdk.xml", "<name>pass during</name>", "<name>renamed</name>");
    });
    m_pFactory = std::make_unique<VrnFactory>();
    m_pExplorer->restart();

    // Goes by the ids noted before the restart and gives "(none)" for a tool chain that did not
    // come back.
    const auto kitName = [&cIds](const char* in_pFolder) {
        const auto* pToolChain = static_cast<VrnToolChain*>(ToolChainManager::findToolChain(cIds.value(in_pFolder)));
        return pToolChain ? pToolChain->kitName() : QStringLiteral("(none)");
    };
    QCOMPARE(kitName("pass unchanged"), QStringLiteral("pass unchanged"));
    QCOMPARE(kitName("pass edited"), QStringLiteral("renamed"));
    QCOMPARE(kitName("pass removed"), QStringLiteral("(none)"));
    QCOMPARE(kitName("pass unreadable"), QStringLiteral("(none)"));
    // The edit came while the restore was running, so the tool chain still has the old name; the
    // plain read after it already gives the new one.
    QCOMPARE(kitName("pass during"), QStringLiteral("pass during"));
    QCOMPARE(kitNameOf(cDuring), QStringLiteral("renamed"));
}

// Registers the detected tool chains, removes one kit folder and restarts the host. The fixture's
// tool chain must return and the one of the removed kit must not.
void TestToolChain::restart()
{
    const QList<VrnToolChain*> cDetected = VrnFactory::detectToolChains();
    // Still three: the folders written by the test before this one were not added to the
    // installation.
    QCOMPARE(cDetected.size(), 3);
    for (VrnToolChain* pToolChain : cDetected)
        QVERIFY(ToolChainManager::registerToolChain(pToolChain));
    // The order is the one checked in detection(): demo kit, "fix", "gone". Ids are kept because
    // the tool chains are looked up anew after the restart.
    const QByteArray cFixtureId = cDetected[1]->id();
    const QByteArray cGoneId = cDetected[2]->id();
    QVERIFY(QDir(kitPath("gone")).removeRecursively());
    m_pExplorer->restart();
    ToolChain* pBack = ToolChainManager::findToolChain(cFixtureId);
    QVERIFY(pBack);
    QVERIFY(pBack->isValid());
    // This value tells a tool chain that came back from the settings from one that was detected
    // again.
    QCOMPARE(pBack->detection(), ToolChain::AutoDetectionFromSettings);
    QCOMPARE(static_cast<VrnToolChain*>(pBack)->kitUri(), QString::fromStdString(
                                                              Configurations::instance()->findKitByPath(kitPath("fix").toStdString())->info.uri));
    QVERIFY(!ToolChainManager::findToolChain(cGoneId));
}

// page() creates widgets, which need a GUI application.
HOST_GUI_TEST_MAIN(TestToolChain)
#include "tst_toolchain.moc"
