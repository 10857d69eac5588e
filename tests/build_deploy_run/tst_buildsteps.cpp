#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/BuildLog.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"

#include "KitModelFixture.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"

#include "projectexplorer/BuildManager.h"
#include "projectexplorer/BuildRunPanel.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/TaskHub.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QXmlStreamReader>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::BuildLog;
using ZelkProject = Morvanth::Vrn::Projects::Project;
using namespace ProjectExplorer;

namespace {

// Prints its arguments, folder and two variables, one line each; with PRINTER_RECORD also a build-log record.
const char g_cPrinter[] = "#!/bin/sh\n"
                          "for a in \"$@\"; do printf 'ARG[%s]\\n' \"$a\"; done\n"
                          "printf 'PWD[%s]\\n' \"$(pwd)\"\n"
                          "printf 'MAKE_TYPE[%s]\\n' \"${MAKE_TYPE-unset}\"\n"
                          "printf 'KIT_ENV[%s]\\n' \"$KIT_ENV\"\n";

// Build, clean and deploy commands that take every named parameter and the property LEVEL.
const char g_cCommands[] =
    "<commands>"
    "<command name=\"build\"><run>bin/printer</run><options>"
    "<option name=\"project\">--project %1</option><option name=\"workspace\">--workspace %1</option>"
    "<option name=\"configuration\">--configuration %1</option><option name=\"all_steps\">--all-steps %1</option>"
    "<option name=\"level\">--level %LEVEL%</option></options>"
    "<env><variable name=\"kit\">KIT_ENV=from-kit</variable></env></command>"
    "<command name=\"clean\"><options><option name=\"project\">--clean %1</option>"
    "<option name=\"configuration\">--configuration %1</option></options></command>"
    "<command name=\"deploy\"><run>bin/printer</run><options>"
    "<option name=\"project\">--project %1</option><option name=\"configuration\">--configuration %1</option>"
    "<option name=\"target\">--target %1</option><option name=\"device\">--device %1</option>"
    "<option name=\"deploy_list\">--list %1</option><option name=\"all_steps\">--all-steps %1</option></options>"
    "<env><variable name=\"kit\">KIT_ENV=from-kit</variable></env></command>"
    "</commands>"
    "<configurations><configuration name=\"Debug\"><property name=\"LEVEL\"><default>3</default>"
    "<permission>read-write</permission></property></configuration></configurations>";

// A kit whose build command has options but no program.
const char g_cNoProgram[] = "<commands><command name=\"build\"><options><option name=\"project\">--project %1</option>"
                            "</options></command></commands>"
                            "<configurations><configuration name=\"Debug\"/></configurations>";

QByteArray projectText(const std::string& in_cKit)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>"
           "<configurations defaultKit=\"" + QByteArray::fromStdString(in_cKit) + "\" default=\"Debug\">"
           "<configuration name=\"Debug\" kit=\"" + QByteArray::fromStdString(in_cKit) + "\" options=\"clean|build|deploy\">"
           "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>"
           "<target>device</target></configuration></configurations><targets><target name=\"device\"/></targets></project>";
}

QStringList linesWith(const QStringList& in_cOutput, const QString& in_cPrefix)
{
    QStringList cLines;
    for (const QString& cText : in_cOutput)
        for (const QString& cLine : cText.split('\n'))
            if (cLine.startsWith(in_cPrefix))
                cLines << cLine.mid(in_cPrefix.size(), cLine.size() - in_cPrefix.size() - 1);
    return cLines;
}

} // namespace

// The build, clean and deploy steps through the build manager, with a kit whose commands print what they got:
// arguments per kind, environment, refused commands, logs and their pruning, deploy lists and settings widgets.
class TestBuildSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void argumentsPerKind_data();
    void argumentsPerKind();
    void missingCommandIsNotStarted();
    void buildLogHoldsTheCommandOutput_data();
    void buildLogHoldsTheCommandOutput();
    void pruning_data();
    void pruning();
    void deployListIsEscaped();
    void unwritableDeployListFailsTheStep();
    void finalStep_data();
    void finalStep();
    void eachDeployTargetHasItsOwnDevice();
    void buildRunPanelShowsTheSteps();

private:
    ZelkProject* open(const QString& in_cFile, const std::string& in_cKit);
    bool build(Core::Id in_cList, int in_nBusyMs = 0);
    BuildStep* step(Core::Id in_cList) const;

    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    QTemporaryDir m_cKitDir;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::string m_cKit;
    std::string m_cBareKit;
    ZelkProject* m_pProject = nullptr;
    QStringList m_cOutput;
};

void TestBuildSteps::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pFactories = std::make_unique<PluginKits::Factories>();
    QVERIFY(TestSupport::addProjectMimeType());
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    KitModelFixture::KitDraft cKit;
    cKit.uuid = "{5E5E0000-0000-4000-8000-000000000001}";
    cKit.name = "printing";
    cKit.extraXml = g_cCommands;
    KitModelFixture::KitDraft cBare;
    cBare.uuid = "{5E5E0000-0000-4000-8000-000000000002}";
    cBare.name = "bare";
    cBare.extraXml = g_cNoProgram;
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, {cKit, cBare}, ZELK_DEMO_KIT));
    QFile cPrinter(m_cKitDir.filePath("printing/bin/printer"));
    QVERIFY(QDir().mkpath(m_cKitDir.filePath("printing/bin")));
    QVERIFY(cPrinter.open(QIODevice::WriteOnly) && cPrinter.write(g_cPrinter) > 0);
    cPrinter.close();
    QVERIFY(cPrinter.setPermissions(cPrinter.permissions() | QFileDevice::ExeOwner));
    for (const char* pName : {"printing", "bare"}) {
        const std::string cUri = Configurations::instance()->findKitByPath(m_cKitDir.filePath(pName).toStdString())->info.uri;
        Kit* pKit = PluginKits::registerKit(cUri);
        QVERIFY(pKit);
        DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
        (QByteArray(pName) == "bare" ? m_cBareKit : m_cKit) = cUri;
    }
    connect(BuildManager::instance(), &BuildManager::outputAdded, this, [this](const QString& in_cText) { m_cOutput << in_cText; });
}

void TestBuildSteps::cleanupTestCase()
{
    BuildLog::setClock(nullptr);
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pExplorer.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

void TestBuildSteps::init()
{
    m_cOutput.clear();
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_pDir->filePath("my projects")));
    m_pProject = open(m_pDir->filePath("my projects/p q.x2p"), m_cKit);
    QVERIFY(m_pProject && m_pProject->activeTarget());
    BuildLog::setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5), Qt::OffsetFromUTC, 3600); });
}

void TestBuildSteps::cleanup()
{
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
    qunsetenv("MAKE_TYPE");
}

ZelkProject* TestBuildSteps::open(const QString& in_cFile, const std::string& in_cKit)
{
    QFile cFile(in_cFile);
    const QByteArray cText = projectText(in_cKit).replace("name=\"P\"", "name=\"" + QFileInfo(in_cFile).baseName().toUtf8() + '"');
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cText) <= 0)
        return nullptr;
    cFile.close();
    auto* pProject = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(in_cFile).project());
    QSignalSpy cParsed(pProject, &ZelkProject::parsingFinished);
    if (pProject && pProject->isParsing() && !cParsed.wait(5000))
        return nullptr;
    return pProject;
}

// Runs the project's list through the build manager; answers the run's success.
// With a busy time, the GUI thread stays away from its event loop for that long once the step started.
bool TestBuildSteps::build(Core::Id in_cList, int in_nBusyMs)
{
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    if (!BuildManager::buildProject(m_pProject, {in_cList}, false))
        return false;
    QThread::msleep(static_cast<unsigned long>(in_nBusyMs));
    if (cFinished.isEmpty() && !cFinished.wait(20000))
        return false;
    return cFinished[0][0].toBool();
}

BuildStep* TestBuildSteps::step(Core::Id in_cList) const
{
    Target* pTarget = m_pProject->activeTarget();
    BuildStepList* pList = in_cList == Constants::BUILDSTEPS_DEPLOY ? pTarget->activeDeployConfiguration()->stepList()
                                                                    : pTarget->activeBuildConfiguration()->stepList(in_cList);
    return pList && !pList->isEmpty() ? pList->at(0) : nullptr;
}

void TestBuildSteps::argumentsPerKind_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("makeType");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kitEnvironment");
    const QString cProject = "<project>";
    QTest::newRow("build") << Constants::BUILDSTEPS_BUILD << QString()
                           << QStringList({"--project", cProject, "--configuration", "Debug", "--all-steps", "no",
                                           "--level", "3"}) << "from-kit";
    QTest::newRow("build, MAKE_TYPE inherited") << Constants::BUILDSTEPS_BUILD << "deploy"
                           << QStringList({"--project", cProject, "--configuration", "Debug", "--all-steps", "no",
                                           "--level", "3"}) << "from-kit";
    QTest::newRow("clean runs the build program") << Constants::BUILDSTEPS_CLEAN << QString()
                                                  << QStringList({"--clean", cProject, "--configuration", "Debug"}) << QString();
    QTest::newRow("deploy") << Constants::BUILDSTEPS_DEPLOY << QString()
                            << QStringList({"--project", cProject, "--configuration", "Debug", "--target", "device",
                                            "--device", "nodevice", "--all-steps", "no"}) << "from-kit";
}

// Each template word is one argument, the project path with its blank included; the kit's environment reaches
// the command, MAKE_TYPE does not, and the command runs in the project's folder.
void TestBuildSteps::argumentsPerKind()
{
    QFETCH(QString, list);
    QFETCH(QString, makeType);
    QFETCH(QStringList, arguments);
    QFETCH(QString, kitEnvironment);
    if (!makeType.isEmpty())
        qputenv("MAKE_TYPE", makeType.toUtf8());
    arguments.replaceInStrings("<project>", m_pProject->projectFilePath().toString().replace('/', '\\'));
    QVERIFY(build(Core::Id::fromString(list)));
    QCOMPARE(linesWith(m_cOutput, "ARG["), arguments);
    QCOMPARE(linesWith(m_cOutput, "PWD["), QStringList(m_pDir->filePath("my projects")));
    QCOMPARE(linesWith(m_cOutput, "MAKE_TYPE["), QStringList(makeType.isEmpty() ? "unset" : makeType));
    QCOMPARE(linesWith(m_cOutput, "KIT_ENV["), QStringList(kitEnvironment));
    const QString cStarted = list == Constants::BUILDSTEPS_DEPLOY ? "DEPLOY STARTED:\n" : "BUILD STARTED:\n";
    QVERIFY(m_cOutput.join(QString()).contains(cStarted + m_cKitDir.filePath("printing/bin/printer") + ' '
                                               + arguments.join(' ')));
}

// A kit without the command's program gets an issue naming kit and command; nothing is started, not even a
// program of that name in the project's folder.
void TestBuildSteps::missingCommandIsNotStarted()
{
    SessionManager::closeAllProjects();
    m_pProject = open(m_pDir->filePath("my projects/bare.x2p"), m_cBareKit);
    QVERIFY(m_pProject);
    const QString cMarker = m_pDir->filePath("started");
    QFile cDecoy(m_pDir->filePath("my projects/missing-command"));
    QVERIFY(cDecoy.open(QIODevice::WriteOnly));
    cDecoy.write("#!/bin/sh\ntouch '" + cMarker.toUtf8() + "'\n");
    cDecoy.close();
    cDecoy.setPermissions(cDecoy.permissions() | QFileDevice::ExeOwner);
    QVERIFY(!build(Constants::BUILDSTEPS_BUILD));
    QVERIFY(!QFile::exists(cMarker));
    QCOMPARE(TaskHub::tasks().size(), 1);
    const QString cIssue = TaskHub::tasks()[0].description;
    QVERIFY2(cIssue.contains("bare") && cIssue.contains("\"build\""), qPrintable(cIssue));
}

void TestBuildSteps::buildLogHoldsTheCommandOutput_data()
{
    QTest::addColumn<int>("busyMs");
    QTest::newRow("output read as it comes") << 0;
    // The command has printed and ended before the GUI thread learns that it started.
    QTest::newRow("GUI thread busy while the command runs") << 300;
}

// The build log beside the project (no workspace is open) holds what the command printed, not the start
// message; an old log of the project goes when the step is initialised.
void TestBuildSteps::buildLogHoldsTheCommandOutput()
{
    QFETCH(int, busyMs);
    const QString cOld = m_pDir->filePath("my projects/p q_261212090000_build.log");
    QFile cOldFile(cOld);
    QVERIFY(cOldFile.open(QIODevice::WriteOnly));
    cOldFile.close();
    const QString cLog = m_pDir->filePath("my projects/p q_261213140500_build.log");
    QVERIFY(build(Constants::BUILDSTEPS_BUILD, busyMs));
    QVERIFY(!QFile::exists(cOld));
    QCOMPARE(static_cast<Morvanth::Vrn::BuildStep*>(step(Constants::BUILDSTEPS_BUILD))->logFileName(), cLog);
    QFile cFile(cLog);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    QByteArray cExpected;
    for (const QString& cLine : linesWith(m_cOutput, "ARG["))
        cExpected += "ARG[" + cLine.toUtf8() + "]\n";
    cExpected += "PWD[" + m_pDir->filePath("my projects").toUtf8() + "]\nMAKE_TYPE[unset]\nKIT_ENV[from-kit]\n";
    QCOMPARE(cBytes, cExpected);
}

void TestBuildSteps::pruning_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("deleted");
    const QStringList cForeign{"ws_notes.log", "other_261213100000_build.log", "ws_261213100000_build.log.bak",
                               "ws_2612131000_build.log", "WS_261201000000_build.log"};
    QTest::newRow("UTC+01:00, 14:05") << QDateTime(QDate(2026, 12, 13), QTime(14, 5), Qt::OffsetFromUTC, 3600)
                                      << QStringList({"ws_261213140100_build.log", "ws_261213135900_deploy.log"}) + cForeign
                                      << QStringList({"ws_261213125900_build.log", "ws_261212140000_deploy.log"});
    QTest::newRow("UTC-01:00, after midnight")
        << QDateTime(QDate(2026, 12, 14), QTime(0, 30), Qt::OffsetFromUTC, -3600)
        << QStringList({"ws_261214000000_build.log", "ws_261213230000_deploy.log"}) + cForeign
        << QStringList({"ws_261213220000_build.log", "ws_261213140100_build.log"});
}

// Only this system's logs of the base name go, unless they are of the current or the previous local hour.
void TestBuildSteps::pruning()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, deleted);
    const QDir cFolder(m_pDir->path());
    for (const QString& cName : kept + deleted) {
        QFile cFile(cFolder.filePath(cName));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
    }
    BuildLog::prune(QString(), "ws", now);
    BuildLog::prune(cFolder.path(), QString(), now);
    QCOMPARE(cFolder.entryList({"*.log*"}, QDir::Files).size(), kept.size() + deleted.size());
    BuildLog::prune(cFolder.path(), "ws", now);
    QStringList cLeft = cFolder.entryList({"*.log*"}, QDir::Files);
    cLeft.sort();
    kept.sort();
    QCOMPARE(cLeft, kept);
}

// Deferred projects go to the deploy list through XML: names with '&', '<' and '"' come back as they were.
void TestBuildSteps::deployListIsEscaped()
{
    ZelkProject* pOther = open(m_pDir->filePath("my projects/other.x2p"), m_cKit);
    QVERIFY(pOther);
    Target* pOtherTarget = pOther->activeTarget();
    const QString cConfiguration = "R&D <\"x\">";
    const QString cTarget = "dev \"1\" & <2>";
    pOtherTarget->activeBuildConfiguration()->setDisplayName(cConfiguration);
    pOtherTarget->activeDeployConfiguration()->setDisplayName(cTarget);
    auto* pDeploy = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(step(Constants::BUILDSTEPS_DEPLOY));
    QVERIFY(pDeploy);
    BuildStep* pDeferred = pOtherTarget->activeDeployConfiguration()->stepList()->at(0);
    pDeploy->addDeferredStep(pDeferred);
    pDeploy->addDeferredStep(pDeferred);
    QVERIFY(build(Constants::BUILDSTEPS_DEPLOY));
    const QString cList = m_pDir->filePath("my projects/p q_deploy.lst");
    QVERIFY(linesWith(m_cOutput, "ARG[").contains(cList));
    QFile cFile(cList);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    QVERIFY(cBytes.contains("R&amp;D &lt;&quot;x&quot;>") || cBytes.contains("R&amp;D &lt;&quot;x&quot;&gt;"));
    QXmlStreamReader cReader(cBytes);
    QStringList cEntries;
    while (cReader.readNextStartElement()) {
        if (cReader.name() == "files")
            continue;
        QCOMPARE(cReader.name().toString(), QStringLiteral("file"));
        const QString cEntry = cReader.attributes().value("configuration") + '|' + cReader.attributes().value("target");
        cEntries << cEntry + '|' + cReader.readElementText();
    }
    QVERIFY(!cReader.hasError());
    const QString cEntry = cConfiguration + '|' + cTarget + '|' + pOther->projectFilePath().toString();
    QCOMPARE(cEntries, QStringList({cEntry, cEntry}));
    QCOMPARE(m_cOutput.filter("   other(").size(), 2);
}

// A deploy list that cannot be written fails the step with an issue; no stale list is passed on.
void TestBuildSteps::unwritableDeployListFailsTheStep()
{
    ZelkProject* pOther = open(m_pDir->filePath("my projects/other.x2p"), m_cKit);
    QVERIFY(pOther);
    QVERIFY(QDir().mkpath(m_pDir->filePath("my projects/p q_deploy.lst")));
    auto* pDeploy = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(step(Constants::BUILDSTEPS_DEPLOY));
    pDeploy->addDeferredStep(pOther->activeTarget()->activeDeployConfiguration()->stepList()->at(0));
    QVERIFY(!build(Constants::BUILDSTEPS_DEPLOY));
    QVERIFY(linesWith(m_cOutput, "ARG[").isEmpty());
    QCOMPARE(TaskHub::tasks().size(), 1);
    QVERIFY(TaskHub::tasks()[0].description.contains("p q_deploy.lst"));
}

void TestBuildSteps::finalStep_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("summary");
    QTest::newRow("build") << Constants::BUILDSTEPS_BUILD << 16
                           << "<b>Build Project</b>:<br/>printer --project p q.x2p --configuration Debug --all-steps no --level 3";
    QTest::newRow("deploy") << Constants::BUILDSTEPS_DEPLOY << 32
                            << "<b>Using Device</b>:<br/>printer --project p q.x2p --configuration Debug --target device "
                               "--device nodevice --all-steps no";
}

// "Final Step:" shows the configuration's bit and changes only it; the summary shows file names only.
void TestBuildSteps::finalStep()
{
    QFETCH(QString, list);
    QFETCH(int, bit);
    QFETCH(QString, summary);
    BuildConfiguration* pConfiguration = m_pProject->activeTarget()->activeBuildConfiguration();
    const int nBits = m_pProject->configurationFlags(pConfiguration);
    m_pProject->setConfigurationFlags(pConfiguration, std::uint8_t(nBits | bit));
    m_pProject->setDeviceURI("device", "nodevice", true, false);
    std::unique_ptr<BuildStepConfigWidget> pWidget(step(Core::Id::fromString(list))->createConfigWidget());
    auto* pFinal = pWidget->findChild<QComboBox*>("comboBox_final");
    QVERIFY(pFinal);
    QCOMPARE(pFinal->currentText(), QStringLiteral("Yes"));
    pFinal->setCurrentIndex(0);
    QCOMPARE(int(m_pProject->configurationFlags(pConfiguration)), nBits & ~bit);
    pFinal->setCurrentIndex(1);
    QCOMPARE(int(m_pProject->configurationFlags(pConfiguration)), nBits | bit);
    QCOMPARE(pWidget->summaryText(), summary);
}

// With a deploy to all targets, the step of a target that is not the active one passes that target's device.
void TestBuildSteps::eachDeployTargetHasItsOwnDevice()
{
    TestSupport::DialogAnswerer cDialogs;
    Target* pTarget = m_pProject->activeTarget();
    const QList<DeployConfigurationFactory*> cFactories = DeployConfigurationFactory::find(pTarget);
    QVERIFY(!cFactories.isEmpty());
    DeployConfiguration* pBoard = cFactories.first()->create(pTarget);
    pBoard->setDisplayName("board");
    cDialogs.button(QMessageBox::No).withText("to ALL projects?");
    pTarget->addDeployConfiguration(pBoard);
    QVERIFY(cDialogs.wait());
    QVERIFY(m_pProject->setDeviceURI("device", "device://sim/solo", true, false));
    QVERIFY(m_pProject->setDeviceURI("board", "device://sim/dual", true, false));
    QCOMPARE(pTarget->activeDeployConfiguration()->displayName(), QStringLiteral("device"));
    auto* pStep = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(pBoard->stepList()->isEmpty() ? nullptr : pBoard->stepList()->at(0));
    QVERIFY(pStep);
    const QStringList cArguments = pStep->commandArgumentList(true, nullptr);
    QCOMPARE(cArguments.mid(cArguments.indexOf("--target"), 4), QStringList({"--target", "board", "--device", "device://sim/dual"}));
}

// The target's Build & Run panel shows each step's summary, names escaped, above its settings widget.
void TestBuildSteps::buildRunPanelShowsTheSteps()
{
    m_pProject->activeTarget()->activeDeployConfiguration()->setDisplayName("<b>dev&");
    BuildRunPanel cPanel(m_pProject->activeTarget());
    QStringList cSummaries;
    for (const QLabel* pLabel : cPanel.findChildren<QLabel*>())
        if (pLabel->text().startsWith("<b>"))
            cSummaries << pLabel->text().section(":<br/>", 0, 0);
    QCOMPARE(cSummaries, QStringList({"<b>Build Project</b>", "<b>Clean Project</b>", "<b>Using Device</b>"}));
    QCOMPARE(cPanel.findChildren<QComboBox*>("comboBox_final").size(), 3);
    bool bEscaped = false;
    for (const QLabel* pLabel : cPanel.findChildren<QLabel*>())
        bEscaped = bEscaped || pLabel->text().contains("--target &lt;b&gt;dev&amp;");
    QVERIFY(bEscaped);
}

HOST_GUI_TEST_MAIN(TestBuildSteps)
#include "tst_buildsteps.moc"
