/*
 * Runs the plug-in's run configuration inside a hosted main window and project explorer. The
 * environment and two kits are set up once, while a new project file is written, opened and parsed
 * before each test row and closed after it. The tests reach the configuration through the
 * project's active target, change it or the build configuration beside it, and then read the
 * result back from the project record, the factories or the widgets. Kit index 0 carries the
 * opened project, and index 1 stays free for adding a second target.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/build_deploy_run/RunConfigurationWidget.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"

#include "debugger/dialogs/SymbolSelectWidget.h"

#include "KitModelFixture.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"
#include "TestSupport.h"

#include "coreplugin/internal/MainWindow.h"
#include "projectexplorer/BuildRunPanel.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/RunWorkerFactory.h"
#include "projectexplorer/SessionManager.h"

#include "HostTestMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

using Morvanth::Config::Configurations;
using Morvanth::Debugger::ELF;
using Morvanth::Debugger::ELFlist;
using Morvanth::Debugger::SymbolSelectWidget;
using Morvanth::Vrn::Debugger::DebugManager;
using ZelkProject = Morvanth::Vrn::Projects::Project;
using ZelkRun = Morvanth::Vrn::RunConfiguration;
using namespace ProjectExplorer;

namespace {

// Builds a minimal project around one kit address, which is inserted twice without escaping and so
// must hold no XML special characters. The target name "device" is the one
// pageShowsTheCheckedSet() passes to setDeviceURI(), and "Debug" matches the configuration given
// to the kits in initTestCase().
QByteArray projectText(const std::string& in_cKit)
{
    const QByteArray cKit = QByteArray::fromStdString(in_cKit);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>"
           "<configurations defaultKit=\"" + cKit + "\" default=\"Debug\">"
           "<configuration name=\"Debug\" kit=\"" + cKit + "\" options=\"build|deploy|run\">"
           "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>"
           "<target>device</target></configuration>"
           "</configurations><targets><target name=\"device\"/></targets></project>";
}

} // namespace

// The run configuration of the plug-in's projects: the skip choice in the build configuration's record, copies
// for other targets, restoring, and the page with the symbol files of the checked set.
class TestRunConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void skipChoice_data();
    void skipChoice();
    void createCopiesTheActiveTargets();
    void restore();
    void pageShowsTheCheckedSet();

private:
    // Looked up anew on each call, so it follows the active target. It needs the project opened by
    // init(), and yields null when the active run configuration is of another type.
    ZelkRun* runConfiguration() const { return qobject_cast<ZelkRun*>(m_pProject->activeTarget()->activeRunConfiguration()); }
    BuildConfiguration* build() const { return m_pProject->activeTarget()->activeBuildConfiguration(); }

    // These three are created in this order and torn down in reverse by cleanupTestCase().
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    QTemporaryDir m_cKitDir;
    // Replaced in init(), which deletes the previous test's directory along with its project file.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Filled by initTestCase() and not deleted here; index 0 matches m_cKit, index 1 is the kit
    // for the second target.
    Kit* m_pKits[2] = {};
    std::string m_cKit;
    ZelkProject* m_pProject = nullptr;
};

void TestRunConfiguration::initTestCase()
{
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pFactories = std::make_unique<PluginKits::Factories>();
    QVERIFY(TestSupport::addProjectMimeType());
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    std::vector<KitModelFixture::KitDraft> cDrafts(2);
    cDrafts[0].uuid = "{5E5E0000-0000-4000-8000-000000000011}";
    cDrafts[0].name = "first";
    cDrafts[1].uuid = "{5E5E0000-0000-4000-8000-000000000012}";
    cDrafts[1].name = "second";
    // Both kits offer a "Debug" configuration because projectText() refers to one by that name.
    for (auto& cDraft : cDrafts)
        cDraft.extraXml = "<configurations><configuration name=\"Debug\"/></configurations>";
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, cDrafts, TestSupport::shippedKit(ZELK_DEMO_KIT)));
    for (int i = 0; i < 2; ++i) {
        // Kits are found by path, the kit directory plus the draft's name, so "first" lands at
        // index 0 whatever order the registry lists them in.
        const auto* pRecord = Configurations::instance()->findKitByPath(m_cKitDir.filePath(QString::fromStdString(cDrafts[i].name)).toStdString());
        QVERIFY(pRecord);
        m_pKits[i] = PluginKits::registerKit(pRecord->info.uri);
        QVERIFY(m_pKits[i]);
        DeviceTypeKitInformation::setDeviceTypeId(m_pKits[i], Morvanth::Vrn::Constants::DEVICE_TYPE);
        if (i == 0)
            m_cKit = pRecord->info.uri;
    }
}

// Teardown mirrors the setup: the project type goes first, then factories, explorer and window,
// and the kit registry is released after them.
void TestRunConfiguration::cleanupTestCase()
{
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pFactories.reset();
    m_pExplorer.reset();
    m_pWindow.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

void TestRunConfiguration::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    const QString cFile = m_pDir->filePath("P.x2p");
    TestSupport::writeBytes(cFile, projectText(m_cKit));
    m_pProject = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(cFile).project());
    QVERIFY(m_pProject);
    // The spy has to exist before the wait. If parsing has already ended, no further signal is due
    // and waiting would run into the timeout, hence the check first.
    QSignalSpy cParsed(m_pProject, &ZelkProject::parsingFinished);
    if (m_pProject->isParsing())
        QVERIFY(cParsed.wait(TestSupport::scaledTime(5000)));
    QVERIFY(m_pProject->activeTarget() && build());
    SessionManager::setStartupProject(m_pProject);
    QVERIFY(runConfiguration());
}

void TestRunConfiguration::cleanup()
{
    // The tests leave the project modified, and a save prompt would block an unattended run. The
    // manager is a shared instance, so the setting is put back once the projects are closed.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// "Yes" clears bit 8 of the active build configuration's record, "No" sets it; the other bits stay.
void TestRunConfiguration::skipChoice_data()
{
    QTest::addColumn<bool>("runBefore");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("runAfter");

    // The choice is the combo's index, 0 for "No" and 1 for "Yes". Each row starts from the
    // opposite state, because setting an index that is already current emits no change signal and
    // would test nothing.
    QTest::newRow("Yes skips") << true << 1 << false;
    QTest::newRow("No runs") << false << 0 << true;
}

void TestRunConfiguration::skipChoice()
{
    QFETCH(bool, runBefore);
    QFETCH(int, choice);
    QFETCH(bool, runAfter);
    const std::uint8_t nOthers = m_pProject->configurationFlags(build()) & ~ZelkRun::runFlag;
    // With no other flag set, the comparisons below could not show that the remaining bits
    // survive.
    QVERIFY(nOthers != 0);
    // Written before the page is created, so the combo's starting index can be checked against a
    // known state: run set gives 0, run cleared gives 1.
    m_pProject->setConfigurationFlags(build(), std::uint8_t(nOthers | (runBefore ? ZelkRun::runFlag : 0)));
    std::unique_ptr<QWidget> pPage(runConfiguration()->createConfigurationWidget());
    auto* pCombo = pPage->findChild<QComboBox*>("comboBox_skipStep");
    QCOMPARE(pCombo->currentIndex(), runBefore ? 0 : 1);
    // Showing the state wrote nothing back.
    QCOMPARE(m_pProject->configurationFlags(build()), std::uint8_t(nOthers | (runBefore ? ZelkRun::runFlag : 0)));
    pCombo->setCurrentIndex(choice);
    QCOMPARE(m_pProject->configurationFlags(build()), std::uint8_t(nOthers | (runAfter ? ZelkRun::runFlag : 0)));
    // skipRun() is the inverse of the flag: choosing 1 clears it, so runAfter is false and
    // skipRun() must be true.
    QCOMPARE(runConfiguration()->skipRun(), !runAfter);
}

// A target that is not the active one gets copies of the active target's configurations, names included.
void TestRunConfiguration::createCopiesTheActiveTargets()
{
    Target* pActive = m_pProject->activeTarget();
    runConfiguration()->setDisplayName("First");
    // A second configuration makes the source list longer than one, so copying just the active one
    // would fail the test. The target takes ownership when it is added.
    auto* pSecond = new ZelkRun(pActive, Core::Id(ZelkRun::kId));
    pSecond->setDisplayName("Second");
    pActive->addRunConfiguration(pSecond);
    // Nothing below adds a configuration to the new target by hand, so whatever it holds came from
    // creating and adding it here.
    m_pProject->addTarget(m_pProject->createTarget(m_pKits[1]));
    Target* pOther = m_pProject->target(m_pKits[1]);
    QVERIFY(pOther && pOther != pActive && m_pProject->activeTarget() == pActive);
    QStringList cNames;
    for (RunConfiguration* pConfiguration : pOther->runConfigurations()) {
        QVERIFY(qobject_cast<ZelkRun*>(pConfiguration));
        // A copy has to belong to the new target and not keep pointing at the one it was copied
        // from.
        QCOMPARE(pConfiguration->target(), pOther);
        cNames << pConfiguration->displayName();
    }
    // Sorting leaves the order of the copies open, while the exact comparison still rejects a
    // missing, extra or duplicate name.
    cNames.sort();
    QCOMPARE(cNames, QStringList({"First", "Second"}));
    // Without a target the factory must return null.
    QVERIFY(!m_pFactories->run.create(nullptr, Core::Id(ZelkRun::kId)));
}

// Restoring keeps the name, rejects a map without id, and brings the device type's worker factory once.
void TestRunConfiguration::restore()
{
    Target* pTarget = m_pProject->activeTarget();
    runConfiguration()->setDisplayName("Named");
    // Taken after the rename, so the map carries "Named" for the check on the restored object.
    const QVariantMap cMap = runConfiguration()->toMap();
    // Counted before the first restore. Two restores follow, and a total of one more than this
    // shows that the second registered nothing further.
    const int nFactories = RunWorkerFactory::allRunWorkerFactories().size();
    // The restored configurations are not added to the target, so these pointers own and delete
    // them.
    std::unique_ptr<RunConfiguration> pFirst(m_pFactories->run.restore(pTarget, cMap));
    std::unique_ptr<RunConfiguration> pSecond(m_pFactories->run.restore(pTarget, cMap));
    QVERIFY(qobject_cast<ZelkRun*>(pFirst.get()) && pSecond);
    QCOMPARE(pFirst->displayName(), QStringLiteral("Named"));
    QCOMPARE(RunWorkerFactory::allRunWorkerFactories().size(), nFactories + 1);
    QVERIFY(RunWorkerFactory::find(pFirst.get(), Constants::DEBUG_RUN_MODE));
    QVERIFY(!m_pFactories->run.restore(pTarget, QVariantMap()));
}

// Built, the page checks the last build's set and shows its files; a change of the list under that set is the
// build's list; the title is the device pages' one, in the Build & Run panel too.
void TestRunConfiguration::pageShowsTheCheckedSet()
{
    // Declared before the page and the panel, so it is destroyed after both.
    DebugManager cManager;
    const QString cElf = m_pDir->filePath("app.elf");
    // The content is no real ELF image; the test works with the path and the processor name paired
    // with it.
    TestSupport::writeBytes(cElf, "ELF");
    auto* pBuild = qobject_cast<Morvanth::Vrn::BuildConfiguration*>(build());
    pBuild->addSymbolFile("cpu0", cElf.toStdString());
    // Set before the page is created, which is expected to report this address from deviceURI().
    QVERIFY(m_pProject->setDeviceURI("device", "device://sim/dual", true, false));
    std::unique_ptr<QWidget> pPage(runConfiguration()->createConfigurationWidget());
    auto* pRunPage = qobject_cast<Morvanth::Vrn::RunConfigurationWidget*>(pPage.get());
    QVERIFY(pRunPage);
    QCOMPARE(pRunPage->displayName(), QStringLiteral("General (Properties)"));
    QCOMPARE(pRunPage->deviceURI(), std::string("device://sim/dual"));
    SymbolSelectWidget* pSymbols = pRunPage->symbolSelectWidget();
    QCOMPARE(pSymbols->symbolSet(), SymbolSelectWidget::LastBuild);
    QCOMPARE(pSymbols->symbolFiles(), (ELFlist{{"cpu0", cElf.toStdString()}}));
    // The table follows the set the debug manager's reports check: the device's (none stored yet), the build's.
    ELFlist cFiles{{"cpu0", cElf.toStdString()}};
    // Emitting the signal by hand stands in for a report. False selects the device's set, and
    // although one file is passed along, the table must come out empty because it shows what is
    // stored for that set.
    emit runConfiguration()->symbolsChanged(false, cFiles);
    QCOMPARE(pSymbols->symbolSet(), SymbolSelectWidget::PreviousOnDevice);
    QCOMPARE(pSymbols->symbolFiles(), ELFlist());
    // True switches back to the last build's set. The removal below depends on this, since edits
    // go to the list of the set that is checked.
    emit runConfiguration()->symbolsChanged(true, cFiles);
    QCOMPARE(pSymbols->symbolFiles(), cFiles);
    auto* pTable = pSymbols->findChild<QTableWidget*>("tableWidget");
    pTable->setCurrentCell(0, 0);
    // The remove button acts on the selection, so the single row is selected first. click() runs
    // its handlers before returning, and the build's list can be read straight away.
    pTable->selectAll();
    pSymbols->findChild<QPushButton*>("pushButton_remove_elf")->click();
    QVERIFY(pBuild->symbolFiles().isEmpty());
    // The panel shows the page under its title.
    BuildRunPanel cPanel(m_pProject->activeTarget());
    QStringList cTitles;
    for (const QGroupBox* pGroup : cPanel.findChildren<QGroupBox*>())
        cTitles << pGroup->title();
    // The panel puts "Run: " before the page's title; on failure the message lists the titles that
    // were found.
    QVERIFY2(cTitles.contains("Run: General (Properties)"), qPrintable(cTitles.join('|')));
    QCOMPARE(cPanel.findChildren<Morvanth::Vrn::RunConfigurationWidget*>().size(), 1);
}

HOST_GUI_TEST_MAIN(TestRunConfiguration)
#include "tst_runconfiguration.moc"
