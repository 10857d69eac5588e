/*
 * Runs tests of how a project's deploy device is chosen, stored and shown, seen from the deploy
 * step, the deploy page and the debug manager's status-bar widgets. One copied kit serves the
 * whole run, while the three projects opened on it are new for each test. A test arranges devices
 * in two ways: board folders present in the kit are the discovered ones, and records given to
 * addDevice are the manual ones. It then creates a debug manager or a page, acts on its widgets,
 * and compares the widget texts with what the projects store. Answers to dialogs are queued before
 * the action that opens them.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployConfigurationWidget.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/debugger/DeviceFactory.h"
#include "vrn/plugin/Settings.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "common/FileFunctions.h"
#include "device/DeviceEntry.h"
#include "device/ManualDeviceList.h"

#include "BoardStore.h"
#include "resources/Resources.h"

#include "KitModelFixture.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/SessionManager.h"
#include "coreplugin/MessageManager.h"

#include "DialogAnswerer.h"
#include "ManualDevices.h"
#include "HostTestMain.h"
#include "TestCoreServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstring>
#include <memory>

using Morvanth::Config::Configurations;
using Morvanth::Device::DeviceEntry;
using TestSupport::deviceRecord;
using TestSupport::TestCoreServices;
using Morvanth::Vrn::DeployConfigurationWidget;
using ZelkProject = Morvanth::Vrn::Projects::Project;
using namespace ProjectExplorer;

namespace {

// Builds a small project file by plain concatenation. Nothing is escaped, so the name, kit and
// target must not contain characters such as & or a quote. The target goes in twice, in the Debug
// configuration and in the list of targets, and both come from the one argument so that they
// agree.
QByteArray projectText(const std::string& in_cKit, const QString& in_cName, const QByteArray& in_cTarget = "device")
{
    const QByteArray cKit = QByteArray::fromStdString(in_cKit);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"" + in_cName.toUtf8()
           + "\"><file path=\"main.c\"/><configurations defaultKit=\"" + cKit + "\" default=\"Debug\">"
             "<configuration name=\"Debug\" kit=\"" + cKit + "\" options=\"clean|build|deploy\">"
             "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>"
             "<target>" + in_cTarget + "</target></configuration></configurations><targets><target name=\""
           + in_cTarget + "\"/></targets></project>";
}

// Keeps the order and any repeated texts, so comparing the result with a list also checks sorting
// and that no entry appears twice.
QStringList itemTexts(const QComboBox* in_pCombo)
{
    QStringList cTexts;
    for (int i = 0; i < in_pCombo->count(); ++i)
        cTexts << in_pCombo->itemText(i);
    return cTexts;
}

// Item texts, "[locked]" or "[unlocked]" after those with a lock icon.
QStringList lockTexts(const QComboBox* in_pCombo)
{
    // QIcon has no equality operator, so icons are compared as images rendered at one size, 16,
    // from the same resources. These paths resolve only after registerResources() has run in
    // initTestCase.
    const QImage cLocked = QIcon(":/morvanth/debugger/res/lock.png").pixmap(16).toImage();
    const QImage cUnlocked = QIcon(":/morvanth/debugger/res/unlock.png").pixmap(16).toImage();
    QStringList cTexts;
    for (int i = 0; i < in_pCombo->count(); ++i) {
        const QImage cIcon = in_pCombo->itemIcon(i).pixmap(16).toImage();
        QString cText = in_pCombo->itemText(i);
        // An item without an icon gets no suffix at all. An icon that matches neither lock image
        // becomes "[other]", which is how the expected lists spell the mark on a stored device
        // that the kit does not list.
        if (!in_pCombo->itemIcon(i).isNull())
            cText += cIcon == cLocked ? " [locked]" : cIcon == cUnlocked ? " [unlocked]" : " [other]";
        cTexts << cText;
    }
    return cTexts;
}

} // namespace

// The device choice of deploy steps and the deploy page, on three projects of a copy of the demo kit (its
// own boards) with manual devices in a sandboxed database.
class TestDeployPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. initTestCase runs once before the tests and
    // cleanupTestCase once after them; init and cleanup run around each test and around each data
    // row of it. A slot ending in _data fills the rows for the slot of the same name without the
    // ending.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void deviceChoice_data();
    void deviceChoice();
    void chosenDeviceAppliesToEveryProject();
    void manualAndDiscoveredShareAUri();
    void lockIcons();
    void duplicateQuestion_data();
    void duplicateQuestion();
    void refusedEditKeepsTheOldDevice();
    void refusedRemovalChangesNothing_data();
    void refusedRemovalChangesNothing();
    void changingTheSelectedDevice_data();
    void changingTheSelectedDevice();
    void otherKitsDevicesAreNotListed();
    void deployToAllTargets();
    void rowOfAClosedProjectDoesNothing();
    void statusDevices_data();
    void statusDevices();
    void statusPlaceholders();
    void statusChoiceStoredForTheTargetName();
    void statusDefaultDevice_data();
    void statusDefaultDevice();
    void statusRefreshKeepsTheStoredDevice();
    void selectDialogRemovalNamesTheProjects();
    void deviceAddedInOptionsJoinsTheStatusBar();

private:
    // Returns null when the file cannot be written or parsing does not finish in time; the callers
    // check for that.
    ZelkProject* open(const QString& in_cName, const QByteArray& in_cTarget = "device");
    QComboBox* statusCombo(Morvanth::Vrn::Debugger::DebugManager& in_cManager, int in_nIndex) const;
    // The page of the first project, its device list filled and its table shown.
    std::unique_ptr<DeployConfigurationWidget> page();
    QTableWidget* table(DeployConfigurationWidget* in_pPage) const;
    // The boards folder inside the copied kit. keepBoards moves its subfolders and Sim::BoardStore
    // changes lock states in it.
    QString boards() const { return m_cKitDir.filePath("demo/boards"); }
    void keepBoards(const QStringList& in_cNames);

    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Holds the copied demo kit, the second kit and the folder for boards moved out. It lives as
    // long as the test object, so whatever one test changes here is still there for the next
    // unless init or cleanup puts it back.
    QTemporaryDir m_cKitDir;
    // The folder of the current test's project files. Assigning a new one in init deletes the
    // previous folder, which is possible because cleanup has closed the projects by then.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // URI of the copied demo kit: the projects name it as their kit, and deviceRecord takes it to
    // file a device under that kit.
    std::string m_cKit;
    // URI of the second kit, needed only to show that its devices stay out of the demo kit's
    // lists.
    std::string m_cOtherKit;
    // Not owned. The order is alpha, beta, gamma, and tests use index 0 as the start-up project.
    // The pointers go stale when the projects are closed in cleanup, until init fills the list
    // again.
    QList<ZelkProject*> m_cProjects;
};

// Sets up what the whole run shares. The order matters: the demo kit is copied before the second
// kit is installed beside it, both are in place before they are looked up by path, and the
// resources are registered before a test renders a lock icon.
void TestDeployPage::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pFactories = std::make_unique<PluginKits::Factories>();
    QVERIFY(TestSupport::addProjectMimeType());
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    Morvanth::Vrn::Plugin::registerResources();
    const QString cDemo = m_cKitDir.filePath("demo");
    // Tests rename board folders and change lock states below this folder, so they must work on a
    // copy; used in place, the shipped kit itself would be altered.
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(ZELK_DEMO_KIT), cDemo.toStdString(), true, {}, nullptr, nullptr) > 0);
    KitModelFixture::KitDraft cOther;
    cOther.uuid = "{5E5E0000-0000-4000-8000-000000000003}";
    cOther.name = "other";
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, {cOther}, cDemo.toUtf8().constData()));
    // Dropped so that a value inherited from the shell cannot reach the code under test and change
    // the outcome.
    qunsetenv("ZELK_SIM_BOARDS");
    Configurations* pKits = Configurations::instance();
    pKits->setApplicationFolder(APP_DIR);
    m_cKit = pKits->findKitByPath(cDemo.toStdString())->info.uri;
    m_cOtherKit = pKits->findKitByPath(m_cKitDir.filePath("other").toStdString())->info.uri;
    Kit* pKit = PluginKits::registerKit(m_cKit);
    QVERIFY(pKit);
    // Gives the registered kit the device type of this plugin, after registerKit has returned it.
    DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    // keepBoards renames folders into this one. A rename does not create the parent of its
    // destination, so the folder must exist before the first board moves out.
    QVERIFY(QDir().mkpath(m_cKitDir.filePath("boards off")));
}

// Releases in an order that keeps users ahead of what they use: the project type goes first, then
// the explorer fixture, and the kit model last.
void TestDeployPage::cleanupTestCase()
{
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pExplorer.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

void TestDeployPage::init()
{
    // Comes first because cleanup does not bring boards back. After changingTheSelectedDevice, for
    // example, both are still moved out, and the device list asked for on the next line has to see
    // both again.
    keepBoards({"dual", "solo"});
    Configurations::instance()->devices(true, true, std::string());
    m_pDir = std::make_unique<QTemporaryDir>();
    m_cProjects.clear();
    // The order fixes the indexes of m_cProjects and also the order in which dialogs are expected
    // to name the projects: 'alpha', 'beta', 'gamma'.
    for (const char* pName : {"alpha", "beta", "gamma"}) {
        ZelkProject* pProject = open(pName);
        QVERIFY(pProject && pProject->activeTarget());
        m_cProjects << pProject;
    }
}

// Closes the projects first, then removes the manual devices and unlocks the board, so these
// changes no longer meet an open project. Board folders are left as they are, since init sorts
// them out.
void TestDeployPage::cleanup()
{
    // Tests change the projects they open, so closing them could ask to save and wait for an
    // answer that nobody gives. Switching the prompt on again afterwards also covers the tests
    // that suppress it themselves and leave it so.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
    TestSupport::removeManualDevices();
    // Undoes lockIcons. The lock is kept in the board's own folder and would otherwise outlive the
    // test, because the kit copy is shared by the run.
    Sim::BoardStore(boards().toStdString()).update("dual", [](Sim::Board& io_cBoard) {
        io_cBoard.locked = false;
        return true;
    });
}

// Writes the project file into the current test's folder, opens it through the project explorer
// and waits until it is parsed, so the caller gets a project whose targets can be used. init must
// have created m_pDir before.
ZelkProject* TestDeployPage::open(const QString& in_cName, const QByteArray& in_cTarget)
{
    QFile cFile(m_pDir->filePath(in_cName + ".x2p"));
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(projectText(m_cKit, in_cName, in_cTarget)) <= 0)
        return nullptr;
    // Closing writes out what is still buffered; the project explorer reads the file by name on
    // the next line.
    cFile.close();
    auto* pProject = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(cFile.fileName()).project());
    QSignalSpy cParsed(pProject, &ZelkProject::parsingFinished);
    // wait() counts only signals that arrive after it is called. For a project that has already
    // been parsed it would run to the time limit and report failure, hence the question to
    // isParsing() first.
    if (pProject && pProject->isParsing() && !cParsed.wait(TestSupport::scaledTime(5000)))
        return nullptr;
    return pProject;
}

// Boards not named move out of the kit's boards folder until a later call brings them back.
void TestDeployPage::keepBoards(const QStringList& in_cNames)
{
    // Only the two boards of the demo kit are handled, and each moves only if it is not yet where
    // it should be, so repeated calls do no harm. With both in place, keepBoards({"solo"}) moves
    // dual out and leaves solo; a later keepBoards({"dual", "solo"}) moves dual back. A failed
    // rename marks the test as failed but returns only from this method, not from the calling
    // test.
    for (const QString& cName : {QStringLiteral("dual"), QStringLiteral("solo")}) {
        const QString cIn = boards() + '/' + cName;
        const QString cOut = m_cKitDir.filePath("boards off/" + cName);
        if (in_cNames.contains(cName) && !QFile::exists(cIn))
            QVERIFY(QDir().rename(cOut, cIn));
        if (!in_cNames.contains(cName) && QFile::exists(cIn))
            QVERIFY(QDir().rename(cIn, cOut));
    }
}

std::unique_ptr<DeployConfigurationWidget> TestDeployPage::page()
{
    // Built on alpha's deploy configuration, which belongs to the project. The tests hold the page
    // in a local variable, so it is destroyed before cleanup closes the projects.
    auto pPage = std::make_unique<DeployConfigurationWidget>(m_cProjects[0]->activeTarget()->activeDeployConfiguration());
    // The rows arrive while events are handled, not in the constructor, so the wait is needed
    // before a test reads the table. On a timeout the failure is recorded and the page is still
    // returned, never null.
    if (!QTest::qWaitFor([&pPage, this] { return table(pPage.get())->rowCount() > 0; }, TestSupport::scaledTime(5000)))
        QTest::qFail("the page's table stayed empty", __FILE__, __LINE__);
    return pPage;
}

// 1 target, 2 device, 3 refresh.
QComboBox* TestDeployPage::statusCombo(Morvanth::Vrn::Debugger::DebugManager& in_cManager, int in_nIndex) const
{
    // Gives null for an index out of range or a widget that is not a combo box. The refresh widget
    // is therefore read straight from statusWidgets() where a test needs its enabled state.
    return qobject_cast<QComboBox*>(in_cManager.statusWidgets().value(in_nIndex));
}

QTableWidget* TestDeployPage::table(DeployConfigurationWidget* in_pPage) const
{
    // Found by its object name, so renaming the widget in the form breaks these tests only when
    // they run. Column 1 holds a row's target and column 2 its device; rows are looked up by the
    // project's name.
    return in_pPage->findChild<QTableWidget*>("tableWidget_devices");
}

void TestDeployPage::deviceChoice_data()
{
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("chosen");
    // What the project file holds afterwards. An empty value here stands for "the same as before
    // the call", not for "no device"; only the row without a target name uses it.
    QTest::addColumn<QByteArray>("result");
    // How many times the project emits deviceURIchanged while the step chooses.
    QTest::addColumn<int>("notices");
    const QStringList cBoth{"dual", "solo"};
    QTest::newRow("stored device answers") << cBoth << "device" << QByteArray("device://sim/dual") << true
                                           << QByteArray("device://sim/dual") << 0;
    // This row and the next two store the same device, which no board answers for, and vary only
    // how many boards are listed: one, two, none. The outcome must not depend on that; above all,
    // a single board must not step in for the stored device.
    QTest::newRow("one board: a stored one that fails stays")
        << QStringList({"solo"}) << "device" << QByteArray("device://sim/gone") << false << QByteArray("device://sim/gone") << 0;
    QTest::newRow("two boards keep it") << cBoth << "device" << QByteArray("device://sim/gone") << false
                                        << QByteArray("device://sim/gone") << 0;
    QTest::newRow("no board: a stored one stays") << QStringList() << "device" << QByteArray("device://sim/gone") << false
                                                  << QByteArray("device://sim/gone") << 0;
    // The text "nodevice" is itself stored as the device, and the step still reports that it has
    // none to use.
    QTest::newRow("none stored, no board: nodevice") << QStringList() << "device" << QByteArray() << false
                                                     << QByteArray("nodevice") << 1;
    QTest::newRow("none stored: one discovered") << QStringList({"solo"}) << "device" << QByteArray() << true
                                                 << QByteArray("device://sim/solo") << 0;
    QTest::newRow("no target name: nothing changes") << cBoth << "" << QByteArray("device://sim/gone") << false
                                                     << QByteArray() << 0;
}

// The device a deploy step uses: the stored one, which stays the project's when it does not answer; one
// discovered when none is stored, "nodevice" when there is none; every change of the stored device is announced.
void TestDeployPage::deviceChoice()
{
    QFETCH(QStringList, boards);
    QFETCH(QString, target);
    QFETCH(QByteArray, stored);
    QFETCH(bool, chosen);
    QFETCH(QByteArray, result);
    QFETCH(int, notices);
    ZelkProject* pProject = m_cProjects[0];
    DeployConfiguration* pDeploy = pProject->activeTarget()->activeDeployConfiguration();
    // The device step has to be the first in the deploy configuration; the cast gives null for
    // another type of step and the check below stops the test.
    auto* pStep = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(pDeploy->stepList()->at(0));
    QVERIFY(pStep);
    QVERIFY(pProject->setDeviceURI("device", stored.toStdString(), true, false));
    // The boards move after the device is stored and, unlike in other tests, without asking the
    // kit model to list its devices again. The step has to notice by itself which boards are
    // there.
    keepBoards(boards);
    // An empty display name falls back to the default display name, so both are cleared to leave
    // the configuration, and with it the step, without a target name.
    if (target.isEmpty()) {
        pDeploy->setDefaultDisplayName(QString());
        pDeploy->setDisplayName(QString());
    }
    // Read through the step's own target name after a possible renaming, so that this value and
    // the one compared below come from the same key.
    const QByteArray cBefore = QByteArray::fromStdString(pProject->projectFile()->deviceURI(pStep->targetName()));
    // Created after the arrangement above, so the signals of setDeviceURI are not counted, only
    // those of chooseDevice().
    QSignalSpy cChanged(pProject, &ZelkProject::deviceURIchanged);
    QCOMPARE(pStep->chooseDevice(), chosen);
    QCOMPARE(QByteArray::fromStdString(pProject->projectFile()->deviceURI(pStep->targetName())),
             result.isEmpty() ? cBefore : result);
    QCOMPARE(cChanged.size(), notices);
}

// The device chosen on one project's page is stored for the target name in every open project, in the
// project file and the project's settings, the table shows it and the status-bar selector gets it.
void TestDeployPage::chosenDeviceAppliesToEveryProject()
{
    // Exists before the page so that it is there when the device is chosen; the status-bar device
    // compared at the end must come from that choice alone.
    Morvanth::Vrn::Debugger::DebugManager cManager;
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    // Matched by its end because an item can start with a description. The "(discovered)" ending
    // tells a found board from a manual device with the same URI.
    const int nDual = pDevices->findText("device://sim/dual (discovered)", Qt::MatchEndsWith);
    const int nSolo = pDevices->findText("device://sim/solo (discovered)", Qt::MatchEndsWith);
    QVERIFY(nDual >= 0 && nSolo >= 0);
    // Picks the board that is not current, as setting the index a combo box already has emits no
    // change and would store nothing. If dual is current, solo is chosen; in any other case dual
    // is.
    pDevices->setCurrentIndex(pDevices->currentIndex() == nDual ? nSolo : nDual);
    const QString cChosen = pDevices->currentIndex() == nDual ? "device://sim/dual" : "device://sim/solo";
    QStringList cTableDevices;
    for (int i = 0; i < table(pPage.get())->rowCount(); ++i)
        cTableDevices << table(pPage.get())->item(i, 2)->text();
    // One row for each of the three projects, although the page belongs to alpha only. The table
    // must have changed at once, with no refresh in between.
    QCOMPARE(cTableDevices, QStringList({cChosen, cChosen, cChosen}));
    for (ZelkProject* pProject : qAsConst(m_cProjects)) {
        QCOMPARE(QString::fromStdString(pProject->projectFile()->deviceURI("device")), cChosen);
        QCOMPARE(Morvanth::Vrn::Settings(pProject).value("/deploy/device"), cChosen);
    }
    QCOMPARE(cManager.statusDevice(), cChosen);
    QCOMPARE(cManager.statusDeviceToolTip(), QStringLiteral("Device shown applies to all '<b>device</b>' based projects."));
}

// A manual device with a discovered device's URI is an item of its own and wins the look-up by URI.
void TestDeployPage::manualAndDiscoveredShareAUri()
{
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/solo", "My solo")));
    m_cProjects[0]->setDeviceURI("device", "device://sim/solo", true, false);
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    QCOMPARE(itemTexts(pDevices).filter("device://sim/solo").size(), 2);
    // The project stores only a URI, which fits both entries; the page has to settle on the manual
    // one.
    QCOMPARE(pDevices->currentText(), QStringLiteral("My solo - device://sim/solo"));
    QVERIFY(pPage->findChild<QPushButton*>("pushButton_edit")->isEnabled());
    // Same URI, other entry: Edit and Remove change manual devices, so both must be off for the
    // discovered one. The buttons follow the selected item, not the URI.
    pDevices->setCurrentIndex(pDevices->findText("device://sim/solo (discovered)", Qt::MatchEndsWith));
    QVERIFY(!pPage->findChild<QPushButton*>("pushButton_edit")->isEnabled());
    QVERIFY(!pPage->findChild<QPushButton*>("pushButton_remove")->isEnabled());
}

// A locked board shows the lock and, when current, says so; an unlocked one that reports its lock shows the
// open lock.
void TestDeployPage::lockIcons()
{
    QVERIFY(Sim::BoardStore(boards().toStdString()).update("dual", [](Sim::Board& io_cBoard) {
        io_cBoard.locked = true;
        return true;
    }));
    // The lock has to be written before this listing, and the page created after it, because the
    // page takes the lock state from the listed devices.
    Configurations::instance()->devices(true, true, std::string());
    m_cProjects[0]->setDeviceURI("device", "device://sim/dual", true, false);
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    const int nDual = pDevices->findText("device://sim/dual (discovered)", Qt::MatchEndsWith);
    const int nSolo = pDevices->findText("device://sim/solo (discovered)", Qt::MatchEndsWith);
    QCOMPARE(pDevices->currentIndex(), nDual);
    QCOMPARE(pDevices->itemIcon(nDual).cacheKey() != 0, true);
    QVERIFY(!pDevices->itemIcon(nDual).isNull() && !pDevices->itemIcon(nSolo).isNull());
    // Only checks that the two icons differ when drawn. Which image belongs to which state is
    // checked by the tests that use lockTexts.
    QVERIFY(pDevices->itemIcon(nDual).pixmap(16).toImage() != pDevices->itemIcon(nSolo).pixmap(16).toImage());
    QCOMPARE(pDevices->toolTip(), QStringLiteral("Device is LOCKED. Unlock to debug."));
    // The tool tip belongs to the combo box, not to an item, so it must change with the selection,
    // from the locked dual to the unlocked solo.
    pDevices->setCurrentIndex(nSolo);
    QCOMPARE(pDevices->toolTip(), QStringLiteral("Device is UNLOCKED"));
}

void TestDeployPage::duplicateQuestion_data()
{
    QTest::addColumn<int>("answer");
    // Expected manual devices, written "description|URI" as TestSupport::manualDevices() returns
    // them. The tags in the first name are there to show that dialogs print them and do not render
    // them.
    QTest::addColumn<QStringList>("manual");
    QTest::newRow("Yes updates the original") << int(QMessageBox::Yes) << QStringList({"Renamed|device://sim/x"});
    QTest::newRow("No changes nothing") << int(QMessageBox::No) << QStringList({"<b>First</b>|device://sim/x"});
}

// Adding a manual device with the URI of another manual device asks first, with the names as plain text.
void TestDeployPage::duplicateQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, manual);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/x", "<b>First</b>")));
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    TestSupport::DialogAnswerer cDialogs;
    TestSupport::fillEntryDialog("Renamed", "device://sim/X", cDialogs);
    // Answers are used in the order they are queued: first the entry dialog, then this question,
    // which appears once the entry is confirmed.
    cDialogs.button(QMessageBox::StandardButton(answer)).withText("duplicate of '<b>First</b> - device://sim/x'");
    pPage->findChild<QPushButton*>("pushButton_add")->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(TestSupport::manualDevices(), manual);
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    QCOMPARE(itemTexts(pDevices).filter("device://sim/x"), QStringList(manual[0].replace('|', " - ")));
}

// An edit that the kit model refuses leaves the device as it was and says so.
void TestDeployPage::refusedEditKeepsTheOldDevice()
{
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/x", "First")));
    m_cProjects[0]->setDeviceURI("device", "device://sim/x", true, false);
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    QCOMPARE(pPage->findChild<QComboBox*>("comboBox_device")->currentText(), QStringLiteral("First - device://sim/x"));
    TestSupport::DialogAnswerer cDialogs;
    // Another program has listed the new location meanwhile; the kit model refuses it as listed.
    const DeviceEntry cElsewhere = deviceRecord(m_cKit, "device://sim/y", "Elsewhere");
    const std::string cDatabase = m_cKitDir.filePath("db.xml").toStdString();
    // Runs while the edit dialog is open. Adding the device earlier could let the page learn of
    // it; here it goes straight into the database, past the kit model, between opening the dialog
    // and pressing Ok. The values are captured by copy, so the function does not depend on the
    // test's locals.
    cDialogs.run([cElsewhere, cDatabase](QWidget* in_pDialog) {
        QCOMPARE(ds_add_manual_device(cDatabase.c_str(), &cElsewhere), int(Morvanth::Device::DS_DEVICE_DONE));
        in_pDialog->findChild<QLineEdit*>("lineEdit_location")->setText("device://sim/y");
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    cDialogs.button(QMessageBox::Ok).withText("could not be stored");
    pPage->findChild<QPushButton*>("pushButton_edit")->click();
    QVERIFY(cDialogs.wait());
    // Looks for the one entry instead of comparing the whole list, because the list may also hold
    // the device added from outside.
    QVERIFY(TestSupport::manualDevices().contains("First|device://sim/x"));
}

void TestDeployPage::refusedRemovalChangesNothing_data()
{
    // Selects how the list file is spoiled before the removal: cut short, or whole but without the
    // device. Each must lead to its own reason in the message.
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("reason");
    QTest::newRow("list file not readable whole") << true << "could not be read whole";
    QTest::newRow("device gone from the list file") << false << "does not hold this device";
}

// A removal the manual device list refuses keeps the item, its record and the projects' device, and says why:
// Edit still opens the device and choosing it again stores it.
void TestDeployPage::refusedRemovalChangesNothing()
{
    QFETCH(bool, damaged);
    QFETCH(QString, reason);
    Morvanth::Vrn::Debugger::DebugManager cManager;
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/x", "First")));
    m_cProjects[0]->setDeviceURI("device", "device://sim/x", true, false);
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    QCOMPARE(pDevices->currentText(), QStringLiteral("First - device://sim/x"));
    const QStringList cItems = itemTexts(pDevices);
    const std::string cDatabase = Configurations::instance()->databasePath();
    const QString cList = QString::fromStdString(ds_device_list_path(cDatabase.c_str()));
    const QByteArray cWhole = TestSupport::readBytes(cList);
    // Restores the file even when a check below ends the test early. The file belongs to the whole
    // run, and this also happens before cleanup, so removeManualDevices() works on a complete
    // file.
    const auto cRepair = qScopeGuard([cList, cWhole] { TestSupport::writeBytes(cList, cWhole); });
    // Cutting off the last 12 bytes leaves a file without its end. In the other case the device is
    // removed through the library call, so the file is sound but the page still offers a device
    // that it lacks.
    if (damaged)
        TestSupport::writeBytes(cList, cWhole.left(cWhole.size() - 12));
    else
        QCOMPARE(ds_remove_manual_device(cDatabase.c_str(), m_cKit.c_str(), "device://sim/x"),
                 int(Morvanth::Device::DS_DEVICE_DONE));
    // Taken after the file was spoiled, unlike cWhole. This is the state that a refused removal
    // must leave byte for byte.
    const QByteArray cBefore = TestSupport::readBytes(cList);
    TestSupport::DialogAnswerer cDialogs;
    // Two dialogs in a row: the question naming the project, answered Yes so that the removal is
    // really tried, and then the message that it was refused.
    cDialogs.button(QMessageBox::Yes).withText("The device 'First - device://sim/x' is chosen for 'alpha'");
    cDialogs.button(QMessageBox::Ok).withText("The device 'First - device://sim/x' was not removed");
    pPage->findChild<QPushButton*>("pushButton_remove")->click();
    QVERIFY(cDialogs.wait());
    QVERIFY2(cDialogs.seen().last().text.contains(reason), qPrintable(cDialogs.seen().last().text));
    QCOMPARE(TestSupport::readBytes(cList), cBefore);
    QCOMPARE(itemTexts(pDevices), cItems);
    QCOMPARE(pDevices->currentText(), QStringLiteral("First - device://sim/x"));
    QVERIFY(TestSupport::manualDevices().contains("First|device://sim/x"));

    QString cEdited;
    // Only looks at the location that Edit offers, then cancels. It is copied out here because the
    // dialog's widgets are within reach only while it is open.
    cDialogs.run([&cEdited](QWidget* in_pDialog) {
        cEdited = in_pDialog->findChild<QLineEdit*>("lineEdit_location")->text();
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    pPage->findChild<QPushButton*>("pushButton_edit")->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cEdited, QStringLiteral("device://sim/x"));

    // Goes to another device and back. The manual device is already current, so selecting it
    // directly would change nothing and not show that it can still be stored.
    pDevices->setCurrentIndex(pDevices->findText("device://sim/solo (discovered)", Qt::MatchEndsWith));
    pDevices->setCurrentIndex(pDevices->findText("First - device://sim/x"));
    QCOMPARE(pDevices->currentText(), QStringLiteral("First - device://sim/x"));
    QCOMPARE(QString::fromStdString(m_cProjects[0]->projectFile()->deviceURI("device")), QStringLiteral("device://sim/x"));
    QCOMPARE(cManager.statusDevice(), QStringLiteral("device://sim/x"));
}

void TestDeployPage::changingTheSelectedDevice_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("action");
    // The text the page's combo box shows afterwards. The column "editable" is the expected state
    // of both Edit and Remove, and "stored" the URI that each of the three projects must hold.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("stored");
    // Each action runs with A alone and with a second device B. B is there to prove that the
    // selection and the projects do not slip over to a remaining device. The names come out as,
    // for example, "two devices: edit name".
    for (const bool bSecond : {false, true}) {
        const char* pCount = bSecond ? "two devices: " : "one device: ";
        QTest::addRow("%sedit name", pCount) << bSecond << "name" << "Renamed - device://sim/a" << true << "device://sim/a";
        QTest::addRow("%sedit location", pCount)
            << bSecond << "location" << "A - device://sim/moved" << true << "device://sim/moved";
        // The projects keep the URI of the removed device. The page therefore still shows it,
        // without its name A and with both buttons off, because there is no manual device left to
        // edit.
        QTest::addRow("%sremove", pCount) << bSecond << "remove" << "device://sim/a (not listed by the kit)" << false
                                          << "device://sim/a";
    }
}

// Editing the selected device keeps it selected (a new location is stored as the projects' device); removing
// it names the projects that use it first, leaves every project's device as it was, whatever device is left,
// and the box shows that device as not listed.
void TestDeployPage::changingTheSelectedDevice()
{
    QFETCH(bool, second);
    QFETCH(QString, action);
    QFETCH(QString, selected);
    QFETCH(bool, editable);
    QFETCH(QString, stored);
    // Without boards the manual devices are the only ones listed, so removing A in the "one
    // device" rows leaves the kit with none.
    keepBoards({});
    Configurations::instance()->devices(true, true, std::string());
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/a", "A")));
    if (second)
        QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/b", "B")));
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        pProject->setDeviceURI("device", "device://sim/a", true, false);
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    QCOMPARE(pDevices->currentText(), QStringLiteral("A - device://sim/a"));
    TestSupport::DialogAnswerer cDialogs;
    // The messages pile up over the whole run. Remembering the count lets mid() pick out only
    // those of this removal.
    const int nMessages = Core::MessageManager::messages().size();
    if (action == "remove") {
        // The question has to name the three projects with their targets, in the order they were
        // opened, and not just the one whose page is shown.
        cDialogs.button(QMessageBox::Yes)
            .withText("The device 'A - device://sim/a' is chosen for 'alpha' (target 'device'), 'beta' (target "
                      "'device'), 'gamma' (target 'device').");
        pPage->findChild<QPushButton*>("pushButton_remove")->click();
        QVERIFY(cDialogs.wait());
        const QStringList cNews = Core::MessageManager::messages().mid(nMessages);
        QVERIFY2(cNews.join('\n').contains("The device device://sim/a was removed from the kit's manual devices; it "
                                           "stays chosen for 'alpha' (target 'device')"),
                 qPrintable(cNews.join('\n')));
    } else {
        TestSupport::fillEntryDialog(action == "name" ? "Renamed" : "A",
                                     action == "name" ? "device://sim/a" : "device://sim/moved", cDialogs);
        pPage->findChild<QPushButton*>("pushButton_edit")->click();
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(pDevices->currentText(), selected);
    QCOMPARE(pPage->findChild<QPushButton*>("pushButton_edit")->isEnabled(), editable);
    QCOMPARE(pPage->findChild<QPushButton*>("pushButton_remove")->isEnabled(), editable);
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        QCOMPARE(QString::fromStdString(pProject->projectFile()->deviceURI("device")), stored);
}

// A device added for another kit is not listed on the page.
void TestDeployPage::otherKitsDevicesAreNotListed()
{
    // The page is open before the devices are added, so they must reach its list without a
    // refresh. Two are added and the list may grow by one only.
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    const QStringList cBefore = itemTexts(pDevices);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cOtherKit, "device://elsewhere/1", "Foreign")));
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, "device://sim/own", "Own")));
    QCOMPARE(itemTexts(pDevices).size(), cBefore.size() + 1);
    QVERIFY(itemTexts(pDevices).contains("Own - device://sim/own"));
}

// Deploying to all targets shows "<all>" and the devices of every target, joined.
void TestDeployPage::deployToAllTargets()
{
    ZelkProject* pProject = m_cProjects[0];
    TestSupport::DialogAnswerer cDialogs;
    Target* pTarget = pProject->activeTarget();
    DeployConfiguration* pBoard = DeployConfigurationFactory::find(pTarget).first()->create(pTarget);
    // The display name serves as the target name, which is why a device can be stored under
    // "board" below. It is set before the configuration joins the target.
    pBoard->setDisplayName("board");
    // Queued before addDeployConfiguration, since adding is what leads to this question. The
    // answer No keeps the addition to this project.
    cDialogs.button(QMessageBox::No).withText("to ALL projects?");
    pTarget->addDeployConfiguration(pBoard);
    QVERIFY(cDialogs.wait());
    QVERIFY(pProject->setDeviceURI("device", "device://sim/solo", true, false));
    QVERIFY(pProject->setDeviceURI("board", "device://sim/dual", true, false));
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    pPage->findChild<QCheckBox*>("checkBox_deployAll")->setChecked(true);
    QVERIFY(pProject->isTargetAll());
    QTableWidget* pTable = table(pPage.get());
    // Exactly one match means that the project keeps a single row for its targets instead of one
    // for each.
    const QList<QTableWidgetItem*> cRows = pTable->findItems("alpha", Qt::MatchExactly);
    QCOMPARE(cRows.size(), 1);
    QCOMPARE(pTable->item(cRows[0]->row(), 1)->text(), QStringLiteral("<all>"));
    QCOMPARE(pTable->item(cRows[0]->row(), 2)->text(), QStringLiteral("device://sim/solo, device://sim/dual"));
}

// A row whose project was closed since the last refresh neither switches the start-up project nor touches
// the project.
void TestDeployPage::rowOfAClosedProjectDoesNothing()
{
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    QTableWidget* pTable = table(pPage.get());
    // The row number is taken while the project is still open; it is used later to reach the row
    // the closed project leaves behind.
    const int nRow = pTable->findItems("beta", Qt::MatchExactly).value(0)->row();
    auto* pType = qobject_cast<QComboBox*>(pTable->cellWidget(nRow, 1));
    QVERIFY(pType && pType->count() == 2);
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    // Ends the project, so m_cProjects[1] must not be used from here on. The test then acts on the
    // old row without waiting for the table to be refilled.
    SessionManager::removeProject(m_cProjects[1]);
    Project* pStartup = SessionManager::startupProject();
    // Called by name through the meta-object and run at once, because the page lives in this
    // thread. If the slot is renamed, the text here has to follow.
    QMetaObject::invokeMethod(pPage.get(), "onDevicesDoubleClicked", Q_ARG(QModelIndex, pTable->model()->index(nRow, 0)));
    QCOMPARE(SessionManager::startupProject(), pStartup);
    const QString cDevice = pTable->item(nRow, 2)->text();
    pType->setCurrentIndex(0);
    QCOMPARE(pTable->item(nRow, 2)->text(), cDevice);
    // Closing beta leaves alpha and gamma; acting on the stale row must neither reopen nor close a
    // project.
    QCOMPARE(SessionManager::projects().size(), 2);
}

void TestDeployPage::statusDevices_data()
{
    QTest::addColumn<QStringList>("boards");
    // Manual devices as "kit|URI|options", where "demo" is the projects' kit and any other word
    // the second kit. The number goes into the record's options: in the rows below 12 leads to the
    // lock icon, 8 to the open lock, and 4 or 0 to no icon.
    QTest::addColumn<QStringList>("devices");
    // The device set both on the engine and on the start-up project.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("toolTip");

    const QString cName = "'device' device is associated with active project";
    const QStringList cNone;
    QTest::newRow("none") << cNone << cNone << "" << QStringList{"No Devices Found"} << "No Devices Found"
                          << "Use refresh to search for devices to associated with a project";
    QTest::newRow("none listed, one stored: shown, marked")
        << cNone << cNone << "device://sim/z" << QStringList{"device://sim/z [other]"} << "device://sim/z"
        << cName + ".  The kit does not list this device now: choose another one to deploy and debug.";
    QTest::newRow("a URI twice, the later wins, byte order")
        << QStringList{"dual"}
        << QStringList{"demo|device://sim/dual|12", "demo|device://sim/Z|0", "other|device://sim/a|0"}
        << "device://sim/dual" << QStringList{"device://sim/Z", "device://sim/dual [locked]"} << "device://sim/dual"
        << cName + ".  Device is LOCKED. Unlock to debug.";
    // The manual entry replaces the discovered one as a whole: its 0 leaves the item without an
    // icon, although the board itself reports a lock state.
    QTest::newRow("a URI twice, the later without lock bits")
        << QStringList{"dual"} << QStringList{"demo|device://sim/dual|0"} << "device://sim/dual"
        << QStringList{"device://sim/dual"} << "device://sim/dual" << cName;
    QTest::newRow("lockable, not locked")
        << cNone << QStringList{"demo|device://sim/b|8", "demo|device://sim/c|4"} << "device://sim/b"
        << QStringList{"device://sim/b [unlocked]", "device://sim/c"} << "device://sim/b"
        << cName + ".  Device is UNLOCKED.";
    QTest::newRow("locked without lockable")
        << cNone << QStringList{"demo|device://sim/b|8", "demo|device://sim/c|4"} << "device://sim/c"
        << QStringList{"device://sim/b [unlocked]", "device://sim/c"} << "device://sim/c" << cName;
    // The unlisted device is added to the listed ones and made current instead of one of them.
    // Having no lock state to report, its tool tip ends with the advice to choose another.
    QTest::newRow("engine device not listed: shown, marked")
        << cNone << QStringList{"demo|device://sim/b|12", "demo|device://sim/c|0"} << "device://sim/z"
        << QStringList{"device://sim/b [locked]", "device://sim/c", "device://sim/z [other]"} << "device://sim/z"
        << cName + ".  The kit does not list this device now: choose another one to deploy and debug.";
    QTest::newRow("without device://")
        << cNone << QStringList{"demo|tcp://10.0.0.1|12", "demo|device://sim/c|0"} << "tcp://10.0.0.1"
        << QStringList{"device://sim/c", "tcp://10.0.0.1 [locked]"} << "tcp://10.0.0.1"
        << cName + ".  Device is LOCKED. Unlock to debug.";
}

// The device combo lists the start-up kit's devices once per URI with their lock state; the engine's device
// (the stored one, listed or not) is current and its lock state ends the tool tip.
void TestDeployPage::statusDevices()
{
    QFETCH(QStringList, boards);
    QFETCH(QStringList, devices);
    QFETCH(QString, engine);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    QFETCH(QString, toolTip);
    keepBoards(boards);
    Configurations* pKits = Configurations::instance();
    pKits->devices(true, true, std::string());
    for (const QString& cDevice : devices) {
        const QStringList cParts = cDevice.split('|');
        DeviceEntry cEntry = deviceRecord(cParts[0] == "demo" ? m_cKit : m_cOtherKit,
                                          cParts[1].toLatin1().constData(), "manual");
        cEntry.options = cParts[2].toUInt();
        QVERIFY(pKits->addDevice(cEntry));
    }
    Morvanth::Vrn::Debugger::DebugManager cManager;
    // Out of a session the engine's device is the start-up project's.
    m_cProjects[0]->setDeviceURI("device", engine.toStdString(), true, false);
    TestCoreServices cServices;
    cServices.setDeviceURI(engine.toStdString());
    cManager.attachEngine(&cServices);
    // Watches from here on, after the device was stored above, so that only a change made by the
    // refill would count.
    QSignalSpy cChanged(m_cProjects[0], &ZelkProject::deviceURIchanged);
    cManager.updateDeviceStatus();
    QComboBox* pDevices = statusCombo(cManager, 2);
    QCOMPARE(lockTexts(pDevices), items);
    QCOMPARE(pDevices->currentText(), current);
    QCOMPARE(pDevices->toolTip(), toolTip);
    // The box is off only when it holds nothing but the placeholder. The refresh widget stays on
    // in both cases, so a search is possible even when no device was found.
    QCOMPARE(pDevices->isEnabled(), !items.startsWith("No Devices Found"));
    QVERIFY(cManager.statusWidgets()[3]->isEnabled());
    // A refill stores nothing.
    QCOMPARE(cChanged.size(), 0);
    // The services object is declared after the manager and so is destroyed before it. Detaching
    // keeps the manager from holding a pointer to it.
    cManager.attachEngine(nullptr);
}

// Follows the selectors from an open project to none. Without a project each combo box holds one
// explaining text and is switched off, and refresh is off too, unlike the case of an open project
// without devices.
void TestDeployPage::statusPlaceholders()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    cManager.onDeployConfigurationChanged();
    QCOMPARE(itemTexts(statusCombo(cManager, 1)), QStringList{"device"});
    QVERIFY(statusCombo(cManager, 1)->isEnabled());
    // Closing happens in the middle of the test here, so the save prompt is suppressed now;
    // cleanup switches it on again.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    cManager.onDeployConfigurationChanged();
    cManager.updateDeviceStatus();
    QComboBox* pTargets = statusCombo(cManager, 1);
    QComboBox* pDevices = statusCombo(cManager, 2);
    QCOMPARE(itemTexts(pTargets), QStringList{"n/a"});
    QVERIFY(!pTargets->isEnabled());
    QCOMPARE(pTargets->toolTip(), "Target device is associated with the active project");
    QCOMPARE(itemTexts(pDevices), QStringList{"Use [Open Project] to see devices"});
    QVERIFY(!pDevices->isEnabled());
    QCOMPARE(pDevices->toolTip(), "Target devices are associated with an active project");
    QVERIFY(!cManager.statusWidgets()[3]->isEnabled());
    // Without a project there is nothing to store a device for. Both calls must leave the
    // placeholder alone and not add the URI as an item.
    cManager.assignDevice("device://sim/dual", true);
    cManager.setStatusDevice("device://sim/dual");
    QCOMPARE(itemTexts(pDevices), QStringList{"Use [Open Project] to see devices"});
}

// Choosing a device stores it for every project whose target has the start-up project's target name;
// choosing the one shown again stores it again.
void TestDeployPage::statusChoiceStoredForTheTargetName()
{
    // Uses the same kit but the target name "board". It is the counter-example: a choice made for
    // "device" must pass it by.
    ZelkProject* pOther = open("delta", "board");
    QVERIFY(pOther && pOther->setDeviceURI("board", "device://sim/solo", true, false));
    Morvanth::Vrn::Debugger::DebugManager cManager;
    // Starting, the manager followed the start-up project and filled in its devices: none again.
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        pProject->setDeviceURI("device", std::string(), true, false);
    TestCoreServices cServices;
    cServices.setDeviceURI("device://sim/solo");
    cManager.attachEngine(&cServices);
    cManager.updateDeviceStatus();
    QComboBox* pDevices = statusCombo(cManager, 2);
    QCOMPARE(itemTexts(pDevices), QStringList({"device://sim/dual", "device://sim/solo"}));
    // delta is last, so the fourth value of stored() and of notices() belongs to it in the
    // comparisons below.
    const QList<ZelkProject*> cProjects = m_cProjects + QList<ZelkProject*>{pOther};
    std::vector<std::unique_ptr<QSignalSpy>> cChanged;
    for (ZelkProject* pProject : cProjects)
        cChanged.push_back(std::make_unique<QSignalSpy>(pProject, &ZelkProject::deviceURIchanged));
    auto stored = [&cProjects] {
        QStringList cDevices;
        for (ZelkProject* pProject : cProjects)
            cDevices << QString::fromStdString(pProject->deviceURI(pProject->activeTarget(), false));
        return cDevices;
    };
    auto notices = [&cChanged] {
        QList<int> cCounts;
        for (const auto& pSpy : cChanged)
            cCounts << pSpy->size();
        return cCounts;
    };

    // Changes the current item from solo to dual, which the selector takes as a choice: one notice
    // for each project with the target "device" and none for delta.
    pDevices->setCurrentText("device://sim/dual");
    const QString cDual = "device://sim/dual";
    const QString cSolo = "device://sim/solo";
    QCOMPARE(stored(), QStringList({cDual, cDual, cDual, cSolo}));
    QCOMPARE(notices(), QList<int>({1, 1, 1, 0}));
    // Out of a session the refill shows what the start-up project stores.
    QCOMPARE(pDevices->currentText(), cDual);

    // Setting a combo box from code does not emit textActivated, so the user's pick is imitated.
    // The first signal changes dual to solo; the second picks what is already shown and must store
    // it again.
    emit pDevices->textActivated(cSolo);
    emit pDevices->textActivated(cSolo);
    QCOMPARE(stored(), QStringList({cSolo, cSolo, cSolo, cSolo}));
    // One notice from the change to dual and one for each signal make three. Now that the four
    // projects hold the same device, only the 0 shows that delta was not written to.
    QCOMPARE(notices(), QList<int>({3, 3, 3, 0}));
    cManager.attachEngine(nullptr);
}

void TestDeployPage::statusDefaultDevice_data()
{
    QTest::addColumn<QStringList>("boards"); // what the kit lists
    QTest::addColumn<QString>("shown");
    // One value each for alpha, beta and gamma, as in the column "result".
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<QString>("message"); // a line General Messages shows; "" none

    const QString cSolo = "device://sim/solo";
    const QString cDual = "device://sim/dual";
    const QString cGone = "device://sim/gone";
    const QStringList cBoth{"dual", "solo"};
    QTest::newRow("none stored: the one shown") << cBoth << cSolo << QStringList{"", "", ""}
                                                << QStringList{cSolo, cSolo, cSolo}
                                                << "The project 'alpha' had no device chosen for the target 'device': "
                                                   "it gets device://sim/solo.";
    // beta keeps its own device. The two empty projects take the one shown, not the one beta
    // stores.
    QTest::newRow("another project's device is no default") << cBoth << cSolo << QStringList{"", "device://sim/x", ""}
                                                             << QStringList{cSolo, "device://sim/x", cSolo} << "";
    // alpha keeps the device that is not listed, but it is not handed on: beta and gamma get dual,
    // the first of the two the kit lists.
    QTest::newRow("the one shown is not listed: a listed one")
        << cBoth << cGone << QStringList{cGone, "", ""} << QStringList{cGone, cDual, cDual}
        << "The project 'beta' had no device chosen for the target 'device': it gets device://sim/dual.";
    QTest::newRow("the kit lists none: none, said")
        << QStringList() << cGone << QStringList{cGone, "", ""} << QStringList{cGone, "", ""}
        << "The project 'beta' has no device chosen for the target 'device', and the kit lists none now: it gets "
           "none. Connect or add a device, then choose it in the status bar's device selector or on the project's "
           "deploy page.";
}

// Projects without a device get the one the combo shows when the kit lists it, else one it lists, or none; General
// Messages says which.
void TestDeployPage::statusDefaultDevice()
{
    QFETCH(QStringList, boards);
    QFETCH(QString, shown);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, result);
    QFETCH(QString, message);
    keepBoards(boards);
    Configurations::instance()->devices(true, true, std::string());
    const int nMessages = Core::MessageManager::messages().size();
    Morvanth::Vrn::Debugger::DebugManager cManager;
    // Set after the manager started: starting, it follows the start-up project and fills in its devices.
    for (int i = 0; i < 3; ++i)
        m_cProjects[i]->setDeviceURI("device", stored[i].toStdString(), true, false);
    TestCoreServices cServices;
    cServices.setDeviceURI(shown.toStdString());
    cManager.attachEngine(&cServices);
    cManager.updateDeviceStatus();
    QStringList cDevices;
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        cDevices << QString::fromStdString(pProject->deviceURI(pProject->activeTarget(), false));
    QCOMPARE(cDevices, result);
    // Filling in defaults for other projects must not move the selection, even when the device
    // shown is not listed by the kit.
    QCOMPARE(statusCombo(cManager, 2)->currentText(), shown);
    const QStringList cNews = Core::MessageManager::messages().mid(nMessages);
    // Messages of other kinds may appear too, so the line is only looked for. A row without a
    // message skips the check and does not demand silence.
    if (!message.isEmpty())
        QVERIFY2(cNews.contains(message), qPrintable(cNews.join('\n')));
    cManager.attachEngine(nullptr);
}

// A search (as every deploy and kit command ends) keeps the stored device, listed or not: the projects, their
// settings, the status bar and the deploy page show it.
void TestDeployPage::statusRefreshKeepsTheStoredDevice()
{
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        pProject->setDeviceURI("device", "device://sim/so", true, false);
    Morvanth::Vrn::Debugger::DebugManager cManager;
    QSignalSpy cListed(m_cProjects[0], &ZelkProject::deviceListChanged);
    cManager.refreshDevices();
    // One search announces the new list to the project once, not once for each device found.
    QCOMPARE(cListed.size(), 1);
    for (ZelkProject* pProject : qAsConst(m_cProjects)) {
        QCOMPARE(pProject->deviceURI(pProject->activeTarget(), false), std::string("device://sim/so"));
        QCOMPARE(Morvanth::Vrn::Settings(pProject).value("/deploy/device"), QStringLiteral("device://sim/so"));
    }
    QCOMPARE(itemTexts(statusCombo(cManager, 2)), QStringList({"device://sim/dual", "device://sim/solo", "device://sim/so"}));
    QCOMPARE(statusCombo(cManager, 2)->currentText(), QStringLiteral("device://sim/so"));
    std::unique_ptr<DeployConfigurationWidget> pPage = page();
    auto* pDevices = pPage->findChild<QComboBox*>("comboBox_device");
    QCOMPARE(pDevices->currentText(), QStringLiteral("device://sim/so (not listed by the kit)"));
    QVERIFY(!pPage->findChild<QPushButton*>("pushButton_remove")->isEnabled());
    QCOMPARE(itemTexts(statusCombo(cManager, 1)), QStringList{"device"});
    // The search must take back any busy cursor it sets; one left on the stack would stay for the
    // whole application.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The Attach dialog's removal of a manual device that projects use names them, and removes it only on Yes; the
// status bar then shows the stored device, marked.
void TestDeployPage::selectDialogRemovalNamesTheProjects()
{
    const char* pUri = "device://sim/bench";
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cKit, pUri, "Bench")));
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        pProject->setDeviceURI("device", pUri, true, false);
    Morvanth::Vrn::Debugger::DebugManager cManager;
    TestSupport::DialogAnswerer cDialogs;
    // Finds the device's row by the URI in column 1, at any depth of the tree, and gives null when
    // there is none. It is asked again after each click instead of keeping the item, since a
    // refill of the tree would delete it.
    const auto benchRow = [pUri](QWidget* in_pDialog) {
        const QList<QTreeWidgetItem*> cRows =
            in_pDialog->findChild<QTreeWidget*>("treeWidget")->findItems(pUri, Qt::MatchExactly | Qt::MatchRecursive, 1);
        return cRows.value(0);
    };
    // Runs inside handleAttach() while the dialog is open, so the locals captured by reference are
    // still alive. The first click on Remove meets the answer No and the row must stay; the second
    // meets Yes and the row must go. Rejecting the dialog at the end leaves without attaching.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pTree = in_pDialog->findChild<QTreeWidget*>("treeWidget");
        QVERIFY(benchRow(in_pDialog));
        pTree->setCurrentItem(benchRow(in_pDialog));
        auto* pRemove = in_pDialog->findChild<QPushButton*>("pushButton_remove_device");
        pRemove->click();
        QVERIFY(benchRow(in_pDialog));
        pTree->setCurrentItem(benchRow(in_pDialog));
        pRemove->click();
        QVERIFY(!benchRow(in_pDialog));
        static_cast<QDialog*>(in_pDialog)->reject();
    }).withText("Attach Debugger");
    // These two answers belong to the questions raised by the clicks above, in that order. The
    // first checks the full list of projects, so the second only looks for its beginning.
    cDialogs.button(QMessageBox::No).withText("'alpha' (target 'device'), 'beta' (target 'device'), 'gamma' (target 'device')");
    cDialogs.button(QMessageBox::Yes).withText("'alpha' (target 'device')");
    cManager.handleAttach();
    QVERIFY(cDialogs.wait());
    QVERIFY(!TestSupport::manualDevices().join(' ').contains(pUri));
    for (ZelkProject* pProject : qAsConst(m_cProjects))
        QCOMPARE(pProject->deviceURI(pProject->activeTarget(), false), std::string(pUri));
    // The status bar may be refilled a little after the dialog has closed, so the comparison is
    // repeated until it holds or the time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(lockTexts(statusCombo(cManager, 2)),
                              QStringList({"device://sim/dual [unlocked]", "device://sim/solo [unlocked]", QString(pUri) + " [other]"}),
                              TestSupport::scaledTime(5000));
}

// A device added on Tools > Options > Devices is in the status bar's selector without a refresh.
void TestDeployPage::deviceAddedInOptionsJoinsTheStatusBar()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    // Fills the selector for the first time. The test does not ask for another update after this,
    // so the new device can only get there by itself.
    cManager.updateDeviceStatus();
    QComboBox* pDevices = statusCombo(cManager, 2);
    QCOMPARE(itemTexts(pDevices), QStringList({"device://sim/dual", "device://sim/solo"}));
    TestSupport::DialogAnswerer cDialogs;
    const QString cKit = QString::fromStdString(m_cKit);
    cDialogs.run([cKit](QWidget* in_pDialog) {
        auto* pKits = in_pDialog->findChild<QComboBox*>("comboBox_kit");
        // The kit is selected by the URI kept as the item's data, not by its visible name.
        pKits->setCurrentIndex(pKits->findData(cKit));
        in_pDialog->findChild<QLineEdit*>("lineEdit_description")->setText("Bench");
        in_pDialog->findChild<QLineEdit*>("lineEdit_location")->setText("device://sim/bench");
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    const Core::Id cType(Morvanth::Vrn::Plugin::DeviceFactory::typeId);
    std::unique_ptr<Morvanth::Vrn::Plugin::DeviceFactory> pOwn;
    // A factory is created only when none is registered for this type, so there are never two for
    // it. The pointer is declared outside the condition to keep the factory alive until the end of
    // the test, as find() is asked for it again below.
    if (!ProjectExplorer::IDeviceFactory::find(cType))
        pOwn = std::make_unique<Morvanth::Vrn::Plugin::DeviceFactory>(cType);
    QVERIFY(ProjectExplorer::IDeviceFactory::find(cType)->create());
    QVERIFY(cDialogs.wait());
    // What the user sees once the dialog has closed and the events it left are handled.
    QCoreApplication::processEvents();
    // The new device is sorted in, not appended: bench comes before dual and solo.
    QCOMPARE(itemTexts(pDevices), QStringList({"device://sim/bench", "device://sim/dual", "device://sim/solo"}));
}

HOST_GUI_TEST_MAIN(TestDeployPage)
#include "tst_deploypage.moc"
