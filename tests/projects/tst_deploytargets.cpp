/*
 * Opens generated projects on a demo kit and checks which device each deploy target gets, and how
 * adding, removing or renaming a deploy configuration carries over to a second open project. A
 * device is kept in two places, the project file and the settings under "/deploy/", and the tests
 * compare both because they can differ. initTestCase sets up the kit and collects the device list
 * once, while projects are opened anew for every data row and closed after it. Questions to the
 * user are answered by a DialogAnswerer that is prepared before the action that raises them.
 */
#include "ShippedKit.h"
#include "vrn/projects/Project.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"

#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QRegularExpression>

using Morvanth::Config::Configurations;
using OpenedProjects::ZelkProject;
using ProjectExplorer::DeployConfiguration;
using ProjectExplorer::Target;

namespace {

// Used to register the kit, to list its devices and to write the configuration of each test
// project, so all three must name the same kit.
const char g_cDemoKit[] = "kitres://{74dea6cd-fe2a-463d-8901-05aade376796}";

// Reads the settings only. What the project file holds is asked separately through
// projectFile()->deviceURI.
QString stored(ZelkProject* in_pProject, const QString& in_cName)
{
    Morvanth::Vrn::Settings cSettings(in_pProject);
    return cSettings.value(QStringLiteral("/deploy/") + in_cName);
}

// Writes the setting directly, without ZelkProject::setDeviceURI, so a test can set up a stored
// device that the project file does not know.
void store(ZelkProject* in_pProject, const QString& in_cName, const QString& in_cUri)
{
    Morvanth::Vrn::Settings cSettings(in_pProject);
    cSettings.setValue(QStringLiteral("/deploy/") + in_cName, in_cUri);
}

// Keeps the target's own order, so the compares also check that a new configuration comes last.
QStringList deployNames(Target* in_pTarget)
{
    QStringList cNames;
    for (DeployConfiguration* pDeploy : in_pTarget->deployConfigurations())
        cNames.append(pDeploy->displayName());
    return cNames;
}

// The target names the project file on disk lists.
QStringList savedTargets(const QString& in_cPath)
{
    // Reads from disk, so the project must be saved first. The text before "<targets>" is cut off
    // to keep elements named "target" elsewhere from being counted.
    const QByteArray cText = ProjectFileFixture::readFile(in_cPath);
    const QString cTargets = QString::fromUtf8(cText.mid(cText.indexOf("<targets>")));
    QStringList cNames;
    // Captures the text up to the next quote, in file order.
    QRegularExpressionMatchIterator it = QRegularExpression("<target name=\"([^\"]*)\"").globalMatch(cTargets);
    while (it.hasNext())
        cNames.append(it.next().captured(1));
    return cNames;
}

// Creates the configuration with the first factory that fits the target, or returns null when none
// does, which the callers' QVERIFY catches.
DeployConfiguration* addDeploy(Target* in_pTarget, const QString& in_cName)
{
    const QList<ProjectExplorer::DeployConfigurationFactory*> cFactories =
        ProjectExplorer::DeployConfigurationFactory::find(in_pTarget);
    if (cFactories.isEmpty())
        return nullptr;
    DeployConfiguration* pDeploy = cFactories.first()->create(in_pTarget);
    // The name is set before the configuration is added, because adding it raises the question
    // that quotes this name.
    pDeploy->setDisplayName(in_cName);
    in_pTarget->addDeployConfiguration(pDeploy);
    return pDeploy;
}

// Returns the first configuration with this display name, or null. The pointer still belongs to
// the target.
DeployConfiguration* findDeploy(Target* in_pTarget, const QString& in_cName)
{
    for (DeployConfiguration* pDeploy : in_pTarget->deployConfigurations())
        if (pDeploy->displayName() == in_cName)
            return pDeploy;
    return nullptr;
}

} // namespace

// Devices of deploy targets on the demo kit's simulated boards, and deploy configurations kept alike across
// two open projects, each project's file holding its own targets.
class TestDeployTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init and cleanup around every data row, not just once per function, so a row
    // cannot see projects left by the one before.
    void init();
    void cleanup();
    void chooseDevices();
    void storedDevices_data();
    void storedDevices();
    void setDeviceURI_data();
    void setDeviceURI();
    void addToAll_data();
    void addToAll();
    void removeAll_data();
    void removeAll();
    void renameMirroring();

private:
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }
    ZelkProject* open(const QString& in_cName, const QList<QByteArray>& in_cTargets);
    void openBoth();

    ProjectFileFixture::Environment m_cEnvironment;
    // Held for the whole run. Declared after m_cEnvironment, it is destroyed before it.
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // The URIs in the order the configurations list them. Tests name devices by their index here,
    // and index 0 is the one chosen first.
    QStringList m_cDevices;
    // Set by openBoth only; tests with a single project use a local pointer. Neither pointer owns
    // its project.
    ZelkProject* m_pFirst = nullptr;
    ZelkProject* m_pSecond = nullptr;
};

// The environment is started before the kit is registered, and the kit needs its device type
// before a project is opened on it.
void TestDeployTargets::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    ProjectExplorer::Kit* pKit = PluginKits::registerKit(g_cDemoKit);
    QVERIFY(pKit);
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pFactories = std::make_unique<PluginKits::Factories>();
    // Ties the project MIME type to ZelkProject, so that opening a project file creates this
    // class. cleanupTestCase takes the entry back before the environment stops.
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    for (const auto& cDevice : Configurations::instance()->devices(true, true, g_cDemoKit))
        m_cDevices.append(QString::fromUtf8(cDevice.uri));
    // The tests need one device that is used and another that is free, so fewer than two would
    // make their indexes invalid. The message shows the devices found and the kit's folder.
    QVERIFY2(m_cDevices.size() >= 2, qPrintable(m_cDevices.join(' ') + Configurations::instance()->findKit(g_cDemoKit)->path));
}

void TestDeployTargets::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void TestDeployTargets::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
    // The projects of the previous row have been closed, so their pointers must not be carried
    // into this one.
    m_pFirst = m_pSecond = nullptr;
}

void TestDeployTargets::cleanup()
{
    // Tests leave projects with changes behind. The prompt is held back just for closing them and
    // allowed again afterwards.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// Writes a project with one "Debug" configuration on the demo kit and the given deploy targets,
// then opens it. Callers check the result for null.
ZelkProject* TestDeployTargets::open(const QString& in_cName, const QList<QByteArray>& in_cTargets)
{
    return OpenedProjects::open(path(in_cName),
                                OpenedProjects::projectText({{g_cDemoKit, "Debug", "kitres://sim"}}, in_cTargets));
}

// Two projects, the first with the target "device", the second also with "own".
void TestDeployTargets::openBoth()
{
    m_pFirst = open("first.x2p", {"device"});
    m_pSecond = open("second.x2p", {"device", "own"});
    QVERIFY(m_pFirst && m_pSecond);
    // Checks the starting point, so that a later difference in the names comes from the action
    // under test.
    QCOMPARE(deployNames(m_pFirst->activeTarget()), QStringList({"device"}));
    QCOMPARE(deployNames(m_pSecond->activeTarget()), QStringList({"device", "own"}));
}

// The first target takes the first device and stores it; another target the first device no target uses;
// when every device is used, the first device.
void TestDeployTargets::chooseDevices()
{
    ZelkProject* pProject = open("p.x2p", {"device", "board"});
    QVERIFY(pProject);
    Target* pTarget = pProject->activeTarget();
    QCOMPARE(ZelkProject::targetName(pTarget), QStringLiteral("device"));
    // With false the call only reports, and nothing has been chosen yet; with true, in the next
    // line, it chooses a device and stores it.
    QCOMPARE(pProject->deviceURI(pTarget, false), std::string());
    QCOMPARE(QString::fromStdString(pProject->deviceURI(pTarget, true)), m_cDevices[0]);
    QCOMPARE(QString::fromStdString(pProject->projectFile()->deviceURI("device")), m_cDevices[0]);
    QCOMPARE(stored(pProject, "device"), m_cDevices[0]);
    // Device 0 is held by "device", so the first free one is device 1.
    QCOMPARE(QString::fromStdString(pProject->findDeviceURI("board")), m_cDevices[1]);
    QCOMPARE(stored(pProject, "board"), m_cDevices[1]);
    // findDeviceURI has put the device into the settings. The result true shows that the project
    // file did not hold it yet, since setting a device that is already held gives false.
    QVERIFY(pProject->setDeviceURI("board", m_cDevices[1].toStdString(), false, false));
    // Hands any further devices to the two targets in turn: index 2 to "board", 3 to "device".
    // With exactly two devices the loop does not run.
    for (int i = 2; i < m_cDevices.size(); ++i)
        QVERIFY(pProject->setDeviceURI(i % 2 ? "device" : "board", m_cDevices[i].toStdString(), false, false));
    const QStringList cUsed{QString::fromStdString(pProject->projectFile()->deviceURI("device")),
                            QString::fromStdString(pProject->projectFile()->deviceURI("board"))};
    // Only with two devices are all of them in use at this point. With more, some are free again
    // and the first device would be the wrong expectation.
    if (m_cDevices.size() == 2)
        QCOMPARE(QString::fromStdString(pProject->findDeviceURI("third")), m_cDevices[0]);
    QVERIFY(!cUsed.contains(QString()));
}

// A number in "stored" and "storedAfter" is an index into m_cDevices, other text is a URI as it
// stands; "result" is always an index.
void TestDeployTargets::storedDevices_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("stored device free") << "1" << 1 << "1";
    // Device 0 is held by "device", so "board" gets device 1, and the setting changes from 0 to 1.
    QTest::newRow("stored device used by another target") << "0" << 1 << "1";
    // No device has this URI. Device 0 is in use, so device 1 is chosen, while the setting keeps
    // the old text.
    QTest::newRow("stored device gone") << "device://sim/gone" << 1 << "device://sim/gone";
}

// A stored device is taken when present and used by no other deploy target; one used elsewhere is replaced in
// the settings; one that is gone stays stored while the first unused device is chosen.
void TestDeployTargets::storedDevices()
{
    QFETCH(QString, stored);
    QFETCH(int, result);
    QFETCH(QString, storedAfter);
    // toInt reports through bIndex whether the text was a number, which separates an index from a
    // URI.
    const auto device = [this](const QString& in_cText) {
        bool bIndex = false;
        const int nIndex = in_cText.toInt(&bIndex);
        return bIndex ? m_cDevices[nIndex] : in_cText;
    };
    ZelkProject* pProject = open("p.x2p", {"device", "board"});
    QVERIFY(pProject);
    // Puts device 0 into use before "board" is asked for; without this the row with stored device
    // "0" would find it free.
    QVERIFY(pProject->setDeviceURI("device", m_cDevices[0].toStdString(), false, false));
    store(pProject, "board", device(stored));
    QCOMPARE(QString::fromStdString(pProject->findDeviceURI("board")), m_cDevices[result]);
    // The scope operator is needed because the column variable "stored" hides the function of that
    // name.
    QCOMPARE(::stored(pProject, "board"), device(storedAfter));
}

// "uri", "held" and "storedAfter" are indexes into m_cDevices or empty. "held" is what the project
// file returns, "storedAfter" what the settings return; each row starts with "device" on device 0.
void TestDeployTargets::setDeviceURI_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<int>("emitted");
    QTest::newRow("another device") << "device" << "1" << false << true << "1" << "1" << 1;
    // Without force an empty URI is refused and both places keep device 0; forced, two rows below,
    // it clears both and is signalled.
    QTest::newRow("empty") << "device" << "" << false << false << "0" << "0" << 0;
    QTest::newRow("the same device") << "device" << "0" << false << false << "0" << "0" << 0;
    QTest::newRow("empty, forced") << "device" << "" << true << true << "" << "" << 1;
    // The result is false and nothing is signalled, yet the settings still take the device; only
    // the project file has no target to keep it in.
    QTest::newRow("unknown name") << "unknown" << "1" << false << false << "" << "1" << 0;
}

// Storing a device: the project file keeps it for a known name, the settings in every case that is stored.
void TestDeployTargets::setDeviceURI()
{
    QFETCH(QString, name);
    QFETCH(QString, uri);
    QFETCH(bool, force);
    QFETCH(bool, result);
    QFETCH(QString, held);
    QFETCH(QString, storedAfter);
    QFETCH(int, emitted);
    const auto device = [this](const QString& in_cText) { return in_cText.isEmpty() ? in_cText : m_cDevices[in_cText.toInt()]; };
    ZelkProject* pProject = open("p.x2p", {"device"});
    QVERIFY(pProject);
    QVERIFY(pProject->setDeviceURI("device", m_cDevices[0].toStdString(), false, false));
    // Clears the setting of the unknown name, so that the device found there afterwards can only
    // come from the call under test.
    if (name != "device")
        store(pProject, name, QString());
    // Created after the preparing call, so that the count covers only the tested one.
    QSignalSpy cChanged(pProject, &ZelkProject::deviceURIchanged);
    QCOMPARE(pProject->setDeviceURI(name, device(uri).toStdString(), force, true), result);
    QCOMPARE(QString::fromStdString(pProject->projectFile()->deviceURI(name)), device(held));
    QCOMPARE(stored(pProject, name), device(storedAfter));
    QCOMPARE(cChanged.size(), emitted);
}

void TestDeployTargets::addToAll_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// A deploy configuration added to one project is offered to all: on Yes every project gets one of that name,
// and each project's file lists its own targets only.
void TestDeployTargets::addToAll()
{
    QFETCH(bool, yes);
    openBoth();
    Target* pFirst = m_pFirst->activeTarget();
    Target* pSecond = m_pSecond->activeTarget();
    {
        // The answer must be set up before addDeploy, as the question comes from adding. wait then
        // confirms that a dialog with the expected text was answered.
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No).withText("add '<b>extra</b>' to ALL projects");
        QVERIFY(addDeploy(pFirst, "extra"));
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(deployNames(pFirst), QStringList({"device", "extra"}));
    QCOMPARE(deployNames(pSecond), yes ? QStringList({"device", "own", "extra"}) : QStringList({"device", "own"}));
    // The new target gets a device in its own project whatever the answer; the second project gets
    // one only on Yes.
    QVERIFY(!m_pFirst->projectFile()->deviceURI("extra").empty());
    QCOMPARE(m_pSecond->projectFile()->deviceURI("extra").empty(), !yes);
    // savedTargets reads the files on disk, so both projects are saved first.
    QVERIFY(m_pFirst->projectFile()->save(nullptr) && m_pSecond->projectFile()->save(nullptr));
    QCOMPARE(savedTargets(path("first.x2p")), QStringList({"device", "extra"}));
    QCOMPARE(savedTargets(path("second.x2p")),
             yes ? QStringList({"device", "own", "extra"}) : QStringList({"device", "own"}));
}

void TestDeployTargets::removeAll_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Removing a deploy configuration offers to remove its namesakes, naming their projects; one without
// namesakes asks nothing.
void TestDeployTargets::removeAll()
{
    QFETCH(bool, yes);
    openBoth();
    Target* pFirst = m_pFirst->activeTarget();
    Target* pSecond = m_pSecond->activeTarget();
    {
        TestSupport::DialogAnswerer cDialogs;
        // Answered with Yes in both rows, so that each project has "extra" before the removal
        // under test begins.
        cDialogs.button(QMessageBox::Yes);
        QVERIFY(addDeploy(pFirst, "extra"));
        QVERIFY(cDialogs.wait());
    }
    {
        TestSupport::DialogAnswerer cDialogs;
        // The question lists only the other project, "second", and not the one where the removal
        // started.
        cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No)
            .withText("remove '<b>extra</b>' from ALL these projects?<blockquote>second</blockquote>");
        QVERIFY(pFirst->removeDeployConfiguration(findDeploy(pFirst, "extra")));
        QVERIFY(cDialogs.wait());
    }
    // The answer decides about the namesakes only; in the first project "extra" goes in either
    // case.
    QCOMPARE(deployNames(pFirst), QStringList({"device"}));
    QCOMPARE(deployNames(pSecond), yes ? QStringList({"device", "own"}) : QStringList({"device", "own", "extra"}));
    // "own" exists in the second project alone. No DialogAnswerer is active here, in line with no
    // question being expected.
    QVERIFY(pSecond->removeDeployConfiguration(findDeploy(pSecond, "own")));
    QVERIFY(m_pFirst->projectFile()->save(nullptr) && m_pSecond->projectFile()->save(nullptr));
    QCOMPARE(savedTargets(path("first.x2p")), QStringList({"device"}));
    QCOMPARE(savedTargets(path("second.x2p")), yes ? QStringList({"device"}) : QStringList({"device", "extra"}));
}

// Renaming a deploy configuration renames its namesakes in every project once, and the stored device follows
// the name.
void TestDeployTargets::renameMirroring()
{
    openBoth();
    Target* pFirst = m_pFirst->activeTarget();
    Target* pSecond = m_pSecond->activeTarget();
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::Yes);
        QVERIFY(addDeploy(pFirst, "extra"));
        QVERIFY(cDialogs.wait());
    }
    // Taken before the rename, so that the device under the new name can be compared with it.
    const QString cDevice = QString::fromStdString(m_pFirst->projectFile()->deviceURI("extra"));
    QCOMPARE(stored(m_pFirst, "extra"), cDevice);
    // The spies start after "extra" has been added, so they count only the signals of the rename.
    QSignalSpy cFirstChanged(m_pFirst, &ZelkProject::deviceListChanged);
    QSignalSpy cSecondChanged(m_pSecond, &ZelkProject::deviceListChanged);
    // Renames in the first project only; the second follows without a question, so no answer is
    // prepared.
    findDeploy(pFirst, "extra")->setDisplayName(QStringLiteral("renamed"));
    QCOMPARE(deployNames(pFirst), QStringList({"device", "renamed"}));
    QCOMPARE(deployNames(pSecond), QStringList({"device", "own", "renamed"}));
    // Exactly one signal per project shows that the change made in the second project does not
    // come back to the first as another rename.
    QCOMPARE(cFirstChanged.size(), 1);
    QCOMPARE(cSecondChanged.size(), 1);
    QCOMPARE(QString::fromStdString(m_pFirst->projectFile()->deviceURI("renamed")), cDevice);
    QCOMPARE(stored(m_pFirst, "renamed"), cDevice);
    // The setting under the old name is emptied, so the device does not stay behind there.
    QCOMPARE(stored(m_pFirst, "extra"), QString());
    QVERIFY(m_pFirst->projectFile()->save(nullptr) && m_pSecond->projectFile()->save(nullptr));
    QCOMPARE(savedTargets(path("first.x2p")), QStringList({"device", "renamed"}));
    QCOMPARE(savedTargets(path("second.x2p")), QStringList({"device", "own", "renamed"}));
}

// The questions are QMessageBox dialogs, which need a widget application, so a main without a GUI
// would not do here.
HOST_GUI_TEST_MAIN(TestDeployTargets)
#include "tst_deploytargets.moc"
