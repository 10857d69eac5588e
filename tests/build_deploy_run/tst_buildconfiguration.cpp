/*
 * Checks that the build configurations of a target and the records in the project file stay in
 * step. initTestCase installs and registers two kits once, and init opens a fresh project for each
 * test function and data row. A test adds a target, for which the factory makes configurations and
 * records, then changes one side and reads the other through file(). Records are addressed by
 * key(), which joins kit and name. The factories and kits are shared by the tests, so cleanup
 * empties the pending configurations as well as closing the project.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/build_deploy_run/BuildStepFactory.h"
#include "vrn/build_deploy_run/CleanStepFactory.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployConfigurationFactory.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/build_deploy_run/DeployStepDeviceFactory.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/build_deploy_run/DeployStepProjectFactory.h"
#include "vrn/build_deploy_run/RunConfigurationFactory.h"
#include "vrn/build_deploy_run/RunWorker.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "KitModelFixture.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"
#include "TestProjectType.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"

#include <QDir>
#include <QSignalSpy>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Projects::ProjectFile;
using VrnConfiguration = Morvanth::Vrn::BuildConfiguration;
using VrnFactory = Morvanth::Vrn::BuildConfigurationFactory;
using VrnToolChain = Morvanth::Vrn::ToolChain;
using namespace ProjectExplorer;

namespace {

// Base configurations: B builds and runs, Debug takes the standard steps, Release cleans and deploys; B has
// two deprecated names.
const char g_cConfigurations[] =
    "<configurations>"
    "<configuration name=\"B\"><property name=\"P\"><default>p</default><permission>read-write</permission>"
    "</property><mappings><steps>build|run</steps></mappings></configuration>"
    "<configuration name=\"Debug\"><property name=\"G\"><default>-g</default><permission>read-write</permission>"
    "</property></configuration>"
    "<configuration name=\"Release\"><property name=\"R\"><default>-O2</default></property>"
    "<mappings><steps>clean|deploy</steps></mappings></configuration>"
    "<deprecated><configuration name=\"B\">X</configuration><configuration name=\"B\">Y</configuration></deprecated>"
    "</configurations>";

// A project of the plug-in's type with its project file model, as far as build configurations need it.
class KitProject : public Project
{
public:
    // The MIME type given to the base class is the one initTestCase registers this class for.
    explicit KitProject(const Utils::FileName& in_cFile)
        : Project(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE), in_cFile)
    {
        setId(Morvanth::Vrn::Constants::PROJECT_TYPE);
        // The pointer is not kept: file() gets the model back through ProjectFile::ofProject.
        new ProjectFile(this, in_cFile.toString());
    }
};

// Keeps the target's order, so a comparison with a list checks the order along with the names.
QStringList displayNames(const Target* in_pTarget)
{
    QStringList cNames;
    for (BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations())
        cNames.append(pConfiguration->displayName());
    return cNames;
}

// The target must not be null. The result is null when no configuration shows the name, or when
// the first that does is not of the plug-in's class.
VrnConfiguration* configuration(const Target* in_pTarget, const QString& in_cName)
{
    for (BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations())
        if (pConfiguration->displayName() == in_cName)
            return qobject_cast<VrnConfiguration*>(pConfiguration);
    return nullptr;
}

// Kit and build directory keep their defaults; the type name is the bare name of a base
// configuration, such as "Release".
BuildInfo info(const QString& in_cName, const QString& in_cType)
{
    BuildInfo cInfo;
    cInfo.displayName = in_cName;
    cInfo.typeName = in_cType;
    return cInfo;
}

} // namespace

// Build configurations bound to project file records: keys, records made, copied and renamed, initial steps,
// the base configurations, and the factory's builds and set-ups.
class TestBuildConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void setUps_data();
    void setUps();
    void pendingSetUps();
    void availableBuilds();
    void uniqueNames();
    void renameAndCopy();
    void restoredOnItsOwnTarget();
    void propertiesAndFlags();
    void stepsAndWorker();
    void runFlags_data();
    void runFlags();

private:
    // Looked up on each call, because init puts another project into m_pProject for each test.
    ProjectFile* file() const { return ProjectFile::ofProject(m_pProject); }
    QString key(const QString& in_cName, Kit* in_pKit = nullptr) const
    {
        // With a kit URI of U, key("Debug") is "U/Debug". No kit stands for m_pKit. The same name
        // on the demo kit gives another key, so both can have records side by side.
        return VrnToolChain::ofKit(in_pKit ? in_pKit : m_pKit)->kitUri() + '/' + in_cName;
    }
    Target* addTarget(Kit* in_pKit)
    {
        // The new target is handed to the project and then fetched from it by kit, which is the
        // pointer the tests work with.
        m_pProject->addTarget(m_pProject->createTarget(in_pKit));
        return m_pProject->target(in_pKit);
    }

    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Holds the installed kits for the whole run, unlike m_pDir, which is replaced for each test.
    QTemporaryDir m_cKitDir;
    // Assigning a new folder in init deletes the one before with its project file, by which time
    // cleanup has closed that project.
    std::unique_ptr<QTemporaryDir> m_pDir;
    Kit* m_pKit = nullptr;
    Kit* m_pDemoKit = nullptr;
    // Set by init; it must not be used once cleanup has closed the projects.
    Project* m_pProject = nullptr;
};

void TestBuildConfiguration::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pFactories = std::make_unique<PluginKits::Factories>();
    QVERIFY(TestSupport::addProjectMimeType());
    // Has to come before init opens a file: the registration is what makes the host create a
    // KitProject for it.
    ProjectManager::registerProjectType<KitProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    KitModelFixture::KitDraft cKit;
    cKit.uuid = "{Fix}";
    cKit.name = "fix";
    cKit.extraXml = g_cConfigurations;
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, {cKit}, TestSupport::shippedKit(ZELK_DEMO_KIT)));
    // The draft's name is also the name of its folder under m_cKitDir.
    const std::string cFolder = m_cKitDir.filePath("fix").toStdString();
    m_pKit = PluginKits::registerKit(Configurations::instance()->findKitByPath(cFolder)->info.uri);
    m_pDemoKit = PluginKits::registerKit(Configurations::instance()->findKitByPath(TestSupport::shippedKit(ZELK_DEMO_KIT))->info.uri);
    QVERIFY(m_pKit && m_pDemoKit);
    // Both kits get the device type here, before a test makes a target on either.
    for (Kit* pKit : {m_pKit, m_pDemoKit})
        DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
}

void TestBuildConfiguration::cleanupTestCase()
{
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    // The explorer goes before the kit configurations are released, so the host is gone by the
    // time their data is. The factories stay until the test object is destroyed.
    m_pExplorer.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

void TestBuildConfiguration::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    const QString cPath = TestProjects::writeTestProject(m_pDir->filePath("p.x2p"), {});
    const QList<Project*> cProjects = ProjectExplorerPlugin::openProjects({cPath}).projects();
    // The count is checked first because the next line takes the first project without looking.
    QCOMPARE(cProjects.size(), 1);
    m_pProject = cProjects[0];
    // Shows that the file was opened as a KitProject, whose constructor makes the model.
    QVERIFY(file());
}

void TestBuildConfiguration::cleanup()
{
    // A failed check leaves its test function at once, so whatever a test had set is emptied here
    // and cannot shape the next test's target.
    m_pFactories->build.setPendingConfigurations({});
    SessionManager::closeAllProjects();
}

void TestBuildConfiguration::setUps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("buildSteps");
    QTest::addColumn<int>("cleanSteps");
    QTest::addColumn<QStringList>("bases");
    // "build|run" gives 9 and "clean|deploy" gives 6. Debug names no steps and gets 15, which is
    // both together. The run and deploy options add nothing to the two step lists: 9 means one
    // build step and no clean step. B's deprecated names follow its own name among the bases.
    QTest::newRow("build and run") << "B" << 9 << 1 << 0 << QStringList({"B", "X", "Y"});
    QTest::newRow("standard steps") << "Debug" << 15 << 1 << 1 << QStringList({"Debug"});
    QTest::newRow("clean and deploy") << "Release" << 6 << 0 << 1 << QStringList({"Release"});
}

// A new target without pending configurations gets the kit's configurations, each bound to a record made from
// its base, with the steps of its option bits.
void TestBuildConfiguration::setUps()
{
    QFETCH(QString, name);
    QFETCH(int, bits);
    QFETCH(int, buildSteps);
    QFETCH(int, cleanSteps);
    QFETCH(QStringList, bases);
    // No configurations are pending here, since cleanup empties them after each test.
    Target* pTarget = addTarget(m_pKit);
    QVERIFY(pTarget);
    // All three are expected on each row, in the order of the kit's XML; the row then picks one of
    // them for the checks below.
    QCOMPARE(displayNames(pTarget), QStringList({"B", "Debug", "Release"}));
    VrnConfiguration* pConfiguration = configuration(pTarget, name);
    QVERIFY(pConfiguration);
    QCOMPARE(pConfiguration->configurationName(), name);
    QCOMPARE(pConfiguration->configurationKey(), key(name));
    // The record bears the base's own name here, so name and base agree; renameAndCopy shows them
    // apart.
    QCOMPARE(file()->baseConfiguration(key(name)), name);
    QCOMPARE(int(pConfiguration->configurationFlags()), bits);
    QCOMPARE(pConfiguration->baseConfigurations(), bases);
    const BuildStepList* pBuild = pConfiguration->stepList(Constants::BUILDSTEPS_BUILD);
    const BuildStepList* pClean = pConfiguration->stepList(Constants::BUILDSTEPS_CLEAN);
    QCOMPARE(pBuild->count(), buildSteps);
    QCOMPARE(pClean->count(), cleanSteps);
    // at(0) is valid only for a list that has a step, hence the condition.
    if (buildSteps)
        QCOMPARE(pBuild->at(0)->id(), Core::Id(Morvanth::Vrn::BuildStep::kBuildId));
    if (cleanSteps)
        QVERIFY(qobject_cast<Morvanth::Vrn::BuildStep*>(pClean->at(0))->isClean());
    // The map carries the full key with the kit URI, not just the name; restoredOnItsOwnTarget
    // relies on this.
    QCOMPARE(pConfiguration->toMap().value("configuration").toString(), key(name));
    // One deploy and one run configuration are expected on each row, even where the build
    // configuration's options leave out deploying or running.
    QCOMPARE(pTarget->deployConfigurations().size(), 1);
    QCOMPARE(pTarget->deployConfigurations()[0]->id(), Core::Id("Zelk.Vrn.Deploy.Config"));
    QCOMPARE(pTarget->runConfigurations().size(), 1);
    QCOMPARE(pTarget->runConfigurations()[0]->id(), Core::Id("Zelk.Vrn.Run.RunConfig"));
}

// Pending configurations are exactly the set-ups of a new target: an existing record is kept, a missing one is
// made from the base named after the kit.
void TestBuildConfiguration::pendingSetUps()
{
    // This record exists before the target does; Release gets none, so the two pending entries
    // cover both cases.
    QVERIFY(file()->addConfiguration(VrnToolChain::ofKit(m_pKit), "Debug", key("Fast")));
    // Differs from the base's "-g", so a record made anew from Debug would show up in the check
    // below.
    file()->configurationProperty(key("Fast"), "G")->value = "-g3";
    VrnFactory::Setups cPending;
    // The set-ups map a record's key to the name shown.
    cPending.insert(key("Fast"), "Fast");
    cPending.insert(key("Release"), "Release");
    m_pFactories->build.setPendingConfigurations(cPending);
    Target* pTarget = addTarget(m_pKit);
    // Emptied straight after use, because availableSetups is asked below for its answer without
    // pending configurations.
    m_pFactories->build.setPendingConfigurations({});
    // B and Debug are missing although the kit has them: pending configurations take the place of
    // the kit's own list.
    QCOMPARE(displayNames(pTarget), QStringList({"Fast", "Release"}));
    QCOMPARE(file()->configurationProperty(key("Fast"), "G")->value, std::string("-g3"));
    QCOMPARE(file()->baseConfiguration(key("Fast")), QStringLiteral("Debug"));
    QCOMPARE(file()->baseConfiguration(key("Release")), QStringLiteral("Release"));
    // Debug served as the base of Fast but got no record of its own.
    QCOMPARE(file()->configurations().keys(), QStringList({key("Fast"), key("Release")}));

    // Without pending configurations a target that has configurations offers those.
    QStringList cOffered;
    for (const BuildInfo& cInfo : m_pFactories->build.availableSetups(m_pKit, m_pProject->projectFilePath().toString()))
        cOffered.append(cInfo.typeName + '=' + cInfo.displayName);
    QCOMPARE(cOffered, QStringList({key("Fast") + "=Fast", key("Release") + "=Release"}));
    // Without a kit there is nothing to offer, even though the project has configurations.
    QVERIFY(m_pFactories->build.availableSetups(nullptr, m_pProject->projectFilePath().toString()).isEmpty());
}

void TestBuildConfiguration::availableBuilds()
{
    const VrnToolChain* pToolChain = VrnToolChain::ofKit(m_pKit);
    // A and C share the base Debug and D has Release. The builds offered at the end name each of
    // these bases once, and leave out B, which none of the three records uses.
    for (const char* pName : {"A", "C"})
        QVERIFY(file()->addConfiguration(pToolChain, "Debug", key(pName)));
    QVERIFY(file()->addConfiguration(pToolChain, "Release", key("D")));
    Target* pTarget = addTarget(m_pKit);
    QStringList cBases;
    for (const BuildInfo& cInfo : m_pFactories->build.availableBuilds(pTarget)) {
        // An offered build carries the bare base name as its type, where a set-up carries a key;
        // the name shown starts out the same.
        QCOMPARE(cInfo.displayName, cInfo.typeName);
        QCOMPARE(cInfo.kitId, m_pKit->id());
        QCOMPARE(cInfo.buildDirectory, m_pProject->projectDirectory());
        cBases.append(cInfo.typeName);
    }
    QCOMPARE(cBases, QStringList({"Debug", "Release"}));

    // Add: a bare base name makes a record under the new configuration's own name.
    BuildConfiguration* pAdded = m_pFactories->build.create(pTarget, info("Extra", "Release"));
    QVERIFY(pAdded);
    pTarget->addBuildConfiguration(pAdded);
    // The key comes from the name shown and the base from the type name, so "Extra" and "Release"
    // end up in one record.
    QCOMPARE(file()->baseConfiguration(key("Extra")), QStringLiteral("Release"));
}

// A name another configuration of the target shows gets as many "@@@" as make its record its own; the
// initial steps follow the options of the record of the name shown.
void TestBuildConfiguration::uniqueNames()
{
    Target* pTarget = addTarget(m_pKit);
    // Marks the first record, so that the checks after the loop can tell whether a copy overwrote
    // it or took its values.
    file()->configurationProperty(key("Debug"), "G")->value = "mine";
    // The base alone would give one build and one clean step. With the shown name's record set to
    // clean only, the copies must have 0 and 1.
    file()->setConfigurationFlags(configuration(pTarget, "Debug"), Morvanth::Vrn::Projects::OptionClean);
    QStringList cNames;
    for (int i = 0; i < 2; ++i) {
        // Both rounds ask for the name "Debug". The first finds it taken by the target's own
        // configuration and gets one prefix, the second finds the first copy as well and gets two.
        BuildConfiguration* pCopy = m_pFactories->build.create(pTarget, info("Debug", "Debug"));
        QVERIFY(pCopy);
        cNames.append(qobject_cast<VrnConfiguration*>(pCopy)->configurationName());
        // The prefix belongs to the record's name and does not reach the base.
        QCOMPARE(qobject_cast<VrnConfiguration*>(pCopy)->baseConfigurations(), QStringList({"Debug"}));
        QCOMPARE(pCopy->stepList(Constants::BUILDSTEPS_BUILD)->count(), 0);
        QCOMPARE(pCopy->stepList(Constants::BUILDSTEPS_CLEAN)->count(), 1);
        // Added within the loop, because the next round has to find this copy on the target for
        // its own name to grow.
        pTarget->addBuildConfiguration(pCopy);
    }
    QCOMPARE(cNames, QStringList({"@@@Debug", "@@@@@@Debug"}));
    QVERIFY(file()->configurations().contains(key("@@@Debug")));
    QVERIFY(file()->configurations().contains(key("@@@@@@Debug")));
    QCOMPARE(file()->configurationProperty(key("Debug"), "G")->value, std::string("mine"));
    // The copy has the base's "-g" and not "mine": a new configuration starts from the base, not
    // from the record whose name it shows.
    QCOMPARE(file()->configurationProperty(key("@@@@@@Debug"), "G")->value, std::string("-g"));
    // A name that no configuration shows comes back unchanged.
    QCOMPARE(configuration(pTarget, "B")->uniqueName("New"), QStringLiteral("New"));

    // The file gets the name shown once and never an internal name, which a later load would offer.
    QString cError;
    // Written over the project's own file, which is then read back as plain text to see the names
    // exactly as stored.
    QVERIFY2(file()->save(&cError, file()->filePath().toString()), qPrintable(cError));
    QFile cSaved(file()->filePath().toString());
    QVERIFY(cSaved.open(QIODevice::ReadOnly));
    const QByteArray cText = cSaved.readAll();
    // The file's text is passed as the message, so a failure prints what was saved.
    QVERIFY2(!cText.contains("@@@"), cText.constData());
    // The closing quote is part of the pattern, so a longer name that starts with Debug would not
    // be counted.
    QCOMPARE(cText.count("<configuration name=\"Debug\""), 1);
}

// A rename moves the record; a copy lands under the placeholder, then moves to its own name.
void TestBuildConfiguration::renameAndCopy()
{
    Target* pTarget = addTarget(m_pKit);
    VrnConfiguration* pDebug = configuration(pTarget, "Debug");
    // Cleared so that the modified state checked below can come only from the rename.
    file()->setModified(false);
    pDebug->setDisplayName("Renamed");
    QCOMPARE(pDebug->configurationKey(), key("Renamed"));
    QVERIFY(!file()->configurations().contains(key("Debug")));
    // The base is kept in the record: after the rename the name no longer tells it.
    QCOMPARE(file()->baseConfiguration(key("Renamed")), QStringLiteral("Debug"));
    QVERIFY(file()->isModified());

    // 17 differs from the 15 that the base Debug gives, so finding 17 in the copy shows that the
    // flags came from the record.
    pDebug->setConfigurationFlags(1 | 16);
    file()->configurationProperty(key("Renamed"), "G")->value = "copied";
    // The signal is expected from the target's active configuration, whichever that is, and not
    // from the copy. The spy has to be connected before the copy is made.
    auto* pActive = qobject_cast<VrnConfiguration*>(pTarget->activeBuildConfiguration());
    QVERIFY(pActive);
    QSignalSpy cCloning(pActive, &VrnConfiguration::cloningConfiguration);
    // Copying is a round trip: the source is stored in a map and a new configuration is restored
    // from it.
    auto* pCopy = qobject_cast<VrnConfiguration*>(BuildConfigurationFactory::restore(pTarget, pDebug->toMap()));
    QVERIFY(pCopy);
    pTarget->addBuildConfiguration(pCopy);
    QCOMPARE(cCloning.count(), 1);
    QCOMPARE(pCopy->configurationName(), QStringLiteral("@@@temp@@@"));
    // Until the copy gets its name, its record under the placeholder equals the source's record.
    QVERIFY(file()->configurations().value(key("@@@temp@@@")) == file()->configurations().value(key("Renamed")));
    pCopy->setDisplayName("Copy");
    // The record was moved and not duplicated, which leaves the placeholder free for the next
    // copy.
    QVERIFY(!file()->configurations().contains(key("@@@temp@@@")));
    QCOMPARE(file()->configurationProperty(key("Copy"), "G")->value, std::string("copied"));
    QCOMPARE(int(pCopy->configurationFlags()), 1 | 16);
    QCOMPARE(pCopy->baseConfigurations(), QStringList({"Debug"}));
}

// A restored configuration is keyed with its own target's kit; a stored key without record is rebuilt from the
// base named in it.
void TestBuildConfiguration::restoredOnItsOwnTarget()
{
    // Made first so that another target is the active one; the check two lines on confirms it.
    // Otherwise a restore that wrongly used the active target would pass too.
    addTarget(m_pKit);
    Target* pDemo = addTarget(m_pDemoKit);
    QVERIFY(m_pProject->activeTarget() != pDemo);
    VrnConfiguration* pRelease = configuration(pDemo, "Release");
    QVERIFY(pRelease);
    const QVariantMap cMap = pRelease->toMap();
    // The restored configuration is not added to the target, so the test holds and deletes it.
    std::unique_ptr<BuildConfiguration> pRestored(BuildConfigurationFactory::restore(pDemo, cMap));
    QVERIFY(pRestored);
    // The placeholder belongs to the demo kit alone; the same name under m_pKit would mean that
    // the wrong target's kit was used.
    QVERIFY(file()->configurations().contains(key("@@@temp@@@", m_pDemoKit)));
    QVERIFY(!file()->configurations().contains(key("@@@temp@@@")));
    // Takes the first restore's record away, so the last check can be met only by the second
    // restore.
    QVERIFY(file()->removeConfiguration(key("@@@temp@@@", m_pDemoKit)));

    // The key stored in cMap now leads to no record, so the base has to come from the name at the
    // key's end.
    QVERIFY(file()->removeConfiguration(key("Release", m_pDemoKit)));
    // The new configuration is made before the old one is deleted, since reset's argument is
    // evaluated first.
    pRestored.reset(BuildConfigurationFactory::restore(pDemo, cMap));
    QVERIFY(pRestored);
    QCOMPARE(file()->baseConfiguration(key("@@@temp@@@", m_pDemoKit)), QStringLiteral("Release"));
}

void TestBuildConfiguration::propertiesAndFlags()
{
    Target* pTarget = addTarget(m_pKit);
    VrnConfiguration* pB = configuration(pTarget, "B");
    QCOMPARE(pB->properties().keys(), QStringList({"P"}));
    QCOMPARE(pB->findProperty("P")->value, std::string("p"));
    // An empty name yields null instead of some property.
    QVERIFY(!pB->findProperty(QString()));
    ProjectFile::Property cProperty;
    cProperty.value = "v";
    QVERIFY(pB->setProperty("USER", cProperty));
    QCOMPARE(pB->properties().keys(), QStringList({"P", "USER"}));
    QVERIFY(pB->removeProperty("USER"));
    // The second removal finds nothing and says so.
    QVERIFY(!pB->removeProperty("USER"));
    file()->setModified(false);
    // 9 is what B has from its mappings, and setting equal flags must not mark the file as
    // modified.
    pB->setConfigurationFlags(9);
    QVERIFY(!file()->isModified());
    // 64 is not among the four step options of 15, yet it is kept: 9 + 64 = 73.
    pB->setConfigurationFlags(9 | 64);
    QCOMPARE(int(pB->configurationFlags()), 73);

    // Without its record the base is the default configuration's.
    QVERIFY(file()->removeConfiguration(key("B")));
    file()->setDefaultConfiguration("Release");
    // Filled beforehand to show that the call replaces the list and does not append to it.
    QStringList cBases({"kept"});
    QCOMPARE(pB->configurationKey(cBases), key("B"));
    QCOMPARE(cBases, QStringList({"Release"}));
    file()->setDefaultConfiguration("None");
    // The list goes in with "Release" from the call before and must come out the same for a
    // default name that no base of the kit has.
    QCOMPARE(pB->configurationKey(cBases), key("B"));
    QCOMPARE(cBases, QStringList({"Release"}));
}

// What the steps and the run worker do so far: the build step forms its kit command, no step reorders the
// queue, a kit command that refuses the project fails its step, and a debug session fails with a message.
void TestBuildConfiguration::stepsAndWorker()
{
    // The demo kit is used here because the command checked below is a program in its folder.
    Target* pTarget = addTarget(m_pDemoKit);
    VrnConfiguration* pDebug = configuration(pTarget, "Debug");
    QVERIFY(pDebug);
    auto* pBuild = qobject_cast<Morvanth::Vrn::BuildStep*>(pDebug->stepList(Constants::BUILDSTEPS_BUILD)->at(0));
    // The command line is read after init, which prepares the step's process parameters.
    QVERIFY(pBuild && pBuild->init());
    QCOMPARE(pBuild->processParameters()->command(), VrnToolChain::ofKit(m_pDemoKit)->devkitPath(true) + "/bin/simbuild");
    // The defines contain spaces, so they appear as one quoted argument.
    QCOMPARE(pBuild->processParameters()->prettyArguments(), "--project " + QDir::toNativeSeparators(m_pProject->projectFilePath().toString()) +
                                      " --configuration Debug --defines \"SIM_BOARD=1 DEBUG TRACE_LEVEL=2\" -O0"
                                      " --all-steps no");
    // Connected before run, so that no finish is missed; wait then runs the event loop until the
    // process has ended or the scaled time is over.
    QSignalSpy cFinished(pBuild, &ProjectExplorer::BuildStep::finished);
    pBuild->run();
    QVERIFY(cFinished.wait(TestSupport::scaledTime(10000)));
    QCOMPARE(cFinished.count(), 1);
    // The signal's first argument tells success, so false is the expected failure.
    QCOMPARE(cFinished[0][0].toBool(), false);

    BuildStepList* pDeploy = pTarget->deployConfigurations()[0]->stepList();
    // These two steps are created but not inserted into the list, so the test deletes them itself
    // further down.
    BuildStep* pDevice = m_pFactories->deviceSteps.create(pDeploy);
    BuildStep* pProject = m_pFactories->projectSteps.create(pDeploy);
    // The project step is of a class derived from the device step, so the cast succeeds; the ids
    // below tell the two apart.
    QVERIFY(qobject_cast<Morvanth::Vrn::DeployStepDevice*>(pProject));
    QCOMPARE(pProject->id(), Core::Id("Zelk.ProjectManager.Deploy.Step.Project"));
    QCOMPARE(pDevice->id(), Core::Id("Zelk.ProjectManager.Deploy.Step.Device"));
    // The first list is the full set for reading; cSteps and cNames are the queue and its names,
    // which a step could reorder together.
    QList<const BuildStep*> cAll{pBuild, pDevice, pProject};
    QList<BuildStep*> cSteps{pBuild, pDevice, pProject};
    QStringList cNames({"b", "d", "p"});
    // The cast gives all three entries one type, without which the braced list would not compile.
    for (BuildStep* pStep : {static_cast<BuildStep*>(pBuild), pDevice, pProject}) {
        // Three stages for each of three steps make nine calls, after which both lists must read
        // as before.
        QCOMPARE(pStep->finalizeStageCount(), size_t(3));
        for (size_t nStage = 0; nStage < 3; ++nStage)
            pStep->finalizeSteps(nStage, cAll, cSteps, cNames);
    }
    // The outer parentheses keep the commas within the braces from splitting the macro's argument.
    QCOMPARE(cSteps, (QList<BuildStep*>{pBuild, pDevice, pProject}));
    QCOMPARE(cNames, QStringList({"b", "d", "p"}));
    delete pDevice;
    delete pProject;

    RunControl cControl(pTarget->runConfigurations()[0], "RunConfiguration.DebugRunMode");
    auto* pWorker = new Morvanth::Vrn::RunWorker(&cControl);
    // Without the debug manager no session can start: the run ends at once.
    QSignalSpy cStopped(pWorker, &ProjectExplorer::RunWorker::stopped);
    pWorker->start();
    // Checked without waiting, so the signal has to be sent from within start.
    QCOMPARE(cStopped.count(), 1);
}

HOST_GUI_TEST_MAIN(TestBuildConfiguration)
void TestBuildConfiguration::runFlags_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("flags");
    // The first three rows expect 0, each for a different link missing on the way from the project
    // to a configuration of the plug-in.
    QTest::newRow("no project") << "none" << 0;
    QTest::newRow("no target") << "no target" << 0;
    QTest::newRow("configuration of another kind") << "foreign" << 0;
    QTest::newRow("build and run") << "B" << 9;
    QTest::newRow("all option bits") << "all" << 127;
    QTest::newRow("clean and deploy") << "Release" << 6;
}

// The start-up project's run options are those of its active build configuration when that is the plug-in's.
void TestBuildConfiguration::runFlags()
{
    QFETCH(QString, setUp);
    QFETCH(int, flags);
    // The manager reports the kits that fail validation at its start; the fixture kits may.
    QList<Morvanth::Vrn::Debugger::DebugManager::KitState> cKits;
    // Collects name, build text and flags of the kits, from which the report below is worked out
    // ahead of the manager's start.
    for (const Configurations::Kit* pKit : Configurations::instance()->kits(true))
        cKits.append({QString::fromUtf8(pKit->info.name), QString::fromUtf8(pKit->info.build_text), pKit->info.flags});
    // Has to be ready before the manager is built, since a dialog shown by its constructor would
    // hold up the test. An answer is lined up just when a report is due.
    TestSupport::DialogAnswerer cAnswers;
    if (!Morvanth::Vrn::Debugger::DebugManager::kitValidationReport(cKits).isEmpty())
        cAnswers.accept();
    Morvanth::Vrn::Debugger::DebugManager cManager;
    QVERIFY(cAnswers.wait());
    Project* pProject = setUp == QLatin1String("none") ? nullptr : m_pProject;
    if (setUp != QLatin1String("none") && setUp != QLatin1String("no target")) {
        Target* pTarget = addTarget(m_pKit);
        if (setUp == QLatin1String("foreign")) {
            // An object of the host's plain class: it is active and has a target, but the cast to
            // the plug-in's class fails, hence 0.
            auto* pForeign = new BuildConfiguration(pTarget, "Test.Foreign");
            pTarget->addBuildConfiguration(pForeign);
            // Made active explicitly, because the target already has the kit's configurations and
            // one of those may be active.
            SessionManager::setActiveBuildConfiguration(pTarget, pForeign, SetActive::NoCascade);
        } else {
            // "all" is the name of a row and not of a configuration, so it borrows B.
            VrnConfiguration* pConfiguration = configuration(pTarget, setUp == QLatin1String("all") ? "B" : setUp);
            if (setUp == QLatin1String("all"))
                pConfiguration->setConfigurationFlags(127 | 256);
            SessionManager::setActiveBuildConfiguration(pTarget, pConfiguration, SetActive::NoCascade);
        }
    }
    QCOMPARE(int(cManager.runFlags(pProject)), flags);
    // A start-up project of another kind keeps the default layout.
    SessionManager::setStartupProject(m_pProject);
    QCOMPARE(Morvanth::Vrn::Debugger::DebugManager::layoutName(), QStringLiteral("Zelk.Debugger.Layout.default"));
}

#include "tst_buildconfiguration.moc"
