/*
 * Drives the build, clean and deploy steps of a project through BuildManager with a kit whose
 * program is a shell script that prints its arguments, folder and environment. initTestCase
 * installs and registers the kits once; init then gives each test and data row a new folder, a
 * fixed log clock and an opened project "p q". The helpers start a run, wait for
 * buildQueueFinished and answer its success, while outputAdded fills m_cOutput, which linesWith
 * and trace turn into comparable lists. Tests on the queue open their own small projects from
 * short specs, which closes "p q" first. Later tests inspect settings widgets, symbol files and
 * messages instead of the output.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "TestCoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "vrn/build_deploy_run/BuildLog.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/build_deploy_run/DeployStepDeviceConfigWidget.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/projects/DependenciesWidget.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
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
#include "SymbolFile.h"

#include "coreplugin/MessageManager.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <algorithm>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::BuildLog;
using ZelkProject = Morvanth::Vrn::Projects::Project;
using namespace ProjectExplorer;

namespace {

// Prints its arguments, folder and two variables, one line each; with PRINTER_RECORDS also two output records
// of the kit's build log, one a line; PRINTER_ELF ("core=file ...") gives a symbol-file record for each entry,
// an entry "name@core=file" only to the project whose file name ends in "name.x2p".
const char g_cPrinter[] = "#!/bin/sh\n"
                          "project=; previous=\n"
                          "for a in \"$@\"; do printf 'ARG[%s]\\n' \"$a\"; [ \"$previous\" = --project ] && project=\"$a\"; "
                          "previous=\"$a\"; done\n"
                          "printf 'PWD[%s]\\n' \"$(pwd)\"\n"
                          "printf 'MAKE_TYPE[%s]\\n' \"${MAKE_TYPE-unset}\"\n"
                          "if [ -n \"$PRINTER_RECORDS\" ]; then\n"
                          "  printf '<buildlog id=\"%soutput\"><text>made a.o</text></buildlog>\\n' \"$PRINTER_RECORDS\"\n"
                          "  printf '<buildlog id=\"%soutput\"><text>made b.o</text></buildlog>\\n' \"$PRINTER_RECORDS\"\n"
                          "fi\n"
                          "printf 'KIT_ENV[%s]\\n' \"$KIT_ENV\"\n"
                          "for e in $PRINTER_ELF; do\n"
                          "  case \"$e\" in *@*) case \"$project\" in *\"${e%%@*}.x2p\") e=\"${e#*@}\";; *) continue;; esac;; esac\n"
                          "  printf '<buildlog id=\"elfpath\" core=\"%s\"><text>%s</text></buildlog>\\n' \"${e%%=*}\" \"${e#*=}\"\n"
                          "done\n"
                          "exit ${PRINTER_EXIT:-0}\n";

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

// The exact spelling of this text matters: specText, openDeferring and open edit it with
// QByteArray::replace, which changes nothing and reports nothing when its pattern is missing.
// Reordering attributes or adding a blank here would leave those projects with the default names,
// options or targets. The kit is written as given, without XML escaping.
QByteArray projectText(const std::string& in_cKit)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>"
           "<configurations defaultKit=\"" + QByteArray::fromStdString(in_cKit) + "\" default=\"Debug\">"
           "<configuration name=\"Debug\" kit=\"" + QByteArray::fromStdString(in_cKit) + "\" options=\"clean|build|deploy\">"
           "<devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>"
           "<target>device</target></configuration></configurations><targets><target name=\"device\"/></targets></project>";
}

// A project of the printing kit from "Name[:options][@target][>deploy project]"; options are added to
// "clean|build", which gets "deploy" unless the options start with '-'.
QByteArray specText(const std::string& in_cKit, const QString& in_cSpec, QString& out_cName)
{
    // The four captures are name, options, target and deploy project. "F:finalDeploy@other" gives
    // "F", "finalDeploy", "other" and an empty fourth one; "P>Q" gives "P", two empty ones and
    // "Q". The parts must come in this order.
    const QRegularExpressionMatch cMatch =
        QRegularExpression("^([^:@>]+)(?::([^@>]*))?(?:@([^>]*))?(?:>(.*))?$").match(in_cSpec);
    out_cName = cMatch.captured(1);
    QString cOptions = cMatch.captured(2);
    // "F:finalBuild" becomes "clean|build|deploy|finalBuild", and "C:-" becomes "clean|build", a
    // project without a deploy step. A plain "A" ends up as "clean|build|deploy|" with an empty
    // last option.
    cOptions = cOptions.startsWith('-') ? "clean|build" : "clean|build|deploy|" + cOptions;
    const QString cTarget = cMatch.captured(3).isEmpty() ? "device" : cMatch.captured(3);
    QByteArray cText = projectText(in_cKit);
    // The target name stands twice, in the configuration and in the list of targets. Both are
    // changed together, so that the configuration still refers to a target that the project has.
    cText.replace("name=\"P\"", "name=\"" + out_cName.toUtf8() + '"')
        .replace("options=\"clean|build|deploy\"", "options=\"" + cOptions.toUtf8() + '"')
        .replace("<target>device</target>", "<target>" + cTarget.toUtf8() + "</target>")
        .replace("<target name=\"device\"/>", "<target name=\"" + cTarget.toUtf8() + "\"/>");
    // The closing bracket in the pattern keeps "</configurations>" from matching, so the element
    // lands once, inside the single configuration.
    if (!cMatch.captured(4).isEmpty())
        cText.replace("</configuration>", "<deployProject>" + cMatch.captured(4).toUtf8() + "</deployProject></configuration>");
    return cText;
}

// Strips the prefix and the last character, which in the script's lines is the closing bracket:
// "ARG[--clean]" has 12 characters, so mid(4, 7) gives "--clean". Each output text is split by
// itself; a line spread over two texts is not put together again.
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
    void summaryFollowsPropertyEdits();
    void eachDeployTargetHasItsOwnDevice();
    void buildRunPanelShowsTheSteps();
    void wheelOverThePanelChangesNoSetting();
    void finalisation_data();
    void finalisation();
    void secondRunForgetsTheDeferral();
    void disabledStepsStayOut_data();
    void disabledStepsStayOut();
    void deployProjectOutsideTheRunDeploysItself();
    void orderPreviewLeavesTheStepsAlone();
    void projectStepChoosesTheDeployProject();
    void projectStepShowsNoChoiceUntilOneIsMade_data();
    void projectStepShowsNoChoiceUntilOneIsMade();
    void kitRemovalRetiresItsWidgets();
    void deployOverHeldCodeIsReported_data();
    void deployOverHeldCodeIsReported();
    void dependencyOverwrittenOnTheSameCore();
    void sessionEndedByAStepIsTold_data();
    void sessionEndedByAStepIsTold();

private:
    // Opens the projects of the specs (see specText) in a folder of their own, the first one the start-up
    // project, and runs the list of the named ones ("build:" names the build list instead) through the build
    // manager; answers the run's success.
    bool runQueue(const QStringList& in_cSpecs, Core::Id in_cList, const QStringList& in_cRun);
    // Separate from runQueue so that a test can change steps between opening the projects and
    // running them, as disabledStepsStayOut does. Each name in the run must be a key of the hash,
    // because the project found is used without a check.
    bool runOpened(const QHash<QString, ZelkProject*>& in_cProjects, Core::Id in_cList, const QStringList& in_cRun);
    QHash<QString, ZelkProject*> openSpecs(const QStringList& in_cSpecs);
    // A project beside "p q" whose configuration and target have the names given and which names "p q" as its
    // deploy project.
    ZelkProject* openDeferring(const QString& in_cName, const QString& in_cConfiguration, const QString& in_cTarget);
    // Deploys "p q" and the projects, in that order; answers the run's success.
    bool deployWith(const QList<ZelkProject*>& in_cProjects);
    // What the run showed: queue names ("[name]"), each command's project with "+list" when it got a deploy
    // list and "+all" when all_steps was "yes", and the finalisation and deferral messages.
    QStringList trace() const;
    ZelkProject* open(const QString& in_cFile, const std::string& in_cKit);
    // Writes the project file and opens it, parsed.
    ZelkProject* openText(const QString& in_cFile, const QByteArray& in_cText);
    bool build(Core::Id in_cList, int in_nBusyMs = 0);
    // Answers the first step of the list of "p q", or null when the list is missing or empty.
    // Deploy steps hang on the active deploy configuration, the others on the active build
    // configuration.
    BuildStep* step(Core::Id in_cList) const;

    // Lives across the tests and is reset by hand in cleanupTestCase, ahead of
    // Configurations::release().
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // Holds the installed kits, with the script under printing/bin; shared by the tests, which
    // only read it.
    QTemporaryDir m_cKitDir;
    // Replaced in init. Destroying the previous QTemporaryDir deletes its content, so logs and
    // deploy lists of one test cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // The kits' URIs as the configuration store answers them, not the uuids given in the drafts;
    // projectText writes them into the project files.
    std::string m_cKit;
    std::string m_cBareKit;
    // Set by init and not owned by the test. openSpecs closes the session's projects, so a test
    // that calls it works with the projects it answers and not with this pointer.
    ZelkProject* m_pProject = nullptr;
    // The texts of BuildManager::outputAdded in order of arrival. init and runOpened empty it;
    // build and deployWith do not, so two runs through them in one test add up.
    QStringList m_cOutput;
};

// The order matters: the kits are installed on disk, then the script is put into the installed
// "printing" folder, and only then are the kits looked up by path and registered. QtTest runs none
// of the tests when a check in here fails.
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
    QVERIFY(PluginKits::installWithDemoKit(m_cKitDir, {cKit, cBare}, TestSupport::shippedKit(ZELK_DEMO_KIT)));
    QFile cPrinter(m_cKitDir.filePath("printing/bin/printer"));
    QVERIFY(QDir().mkpath(m_cKitDir.filePath("printing/bin")));
    QVERIFY(cPrinter.open(QIODevice::WriteOnly) && cPrinter.write(g_cPrinter) > 0);
    cPrinter.close();
    // A file created through QFile is not executable on Unix, so the start of the command would
    // fail without this permission.
    QVERIFY(cPrinter.setPermissions(cPrinter.permissions() | QFileDevice::ExeOwner));
    // Registers both kits and keeps their URIs. The conditional at the end of the body is the
    // target of the assignment: "bare" selects m_cBareKit, the other name m_cKit.
    for (const char* pName : {"printing", "bare"}) {
        const std::string cUri = Configurations::instance()->findKitByPath(m_cKitDir.filePath(pName).toStdString())->info.uri;
        Kit* pKit = PluginKits::registerKit(cUri);
        QVERIFY(pKit);
        DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
        (QByteArray(pName) == "bare" ? m_cBareKit : m_cKit) = cUri;
    }
    // Connected once for the whole run of tests, with the test object as context. Messages of the
    // build manager and the command's own output arrive here mixed, which lets trace check their
    // relative order.
    connect(BuildManager::instance(), &BuildManager::outputAdded, this, [this](const QString& in_cText) { m_cOutput << in_cText; });
}

// Undoes the process-wide settings: the fixed clock goes first, and the fixture goes before the
// configuration store is released.
void TestBuildSteps::cleanupTestCase()
{
    BuildLog::setClock(nullptr);
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pExplorer.reset();
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// QtTest calls this before each test function and again for each data row, but after the _data
// function. Values that depend on the folder or the project are therefore unknown in the data
// tables and need placeholders. The blanks in "my projects" and "p q" make a wrongly split path
// show up as extra arguments.
void TestBuildSteps::init()
{
    m_cOutput.clear();
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_pDir->filePath("my projects")));
    m_pProject = open(m_pDir->filePath("my projects/p q.x2p"), m_cKit);
    QVERIFY(m_pProject && m_pProject->activeTarget());
    // Log names take their stamp from this clock: 14:05 on this day gives "261213140500", which
    // buildLogHoldsTheCommandOutput expects to the letter.
    BuildLog::setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5), Qt::OffsetFromUTC, 3600); });
}

// Runs after a failed test too, so MAKE_TYPE is removed here and not at the end of
// argumentsPerKind, which a failed check would leave early. The save prompt is held back only
// while projects close, since several tests leave unsaved changes that would open a dialog.
void TestBuildSteps::cleanup()
{
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    SessionManager::closeAllProjects();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
    qunsetenv("MAKE_TYPE");
}

// Answers the projects by name, or an empty hash as soon as one cannot be opened. Two specs with
// the same name would share one key, and the callers' comparison of sizes would then fail. The
// project files lie in "ws", where tests look for the deploy lists as "<name>_deploy.lst".
QHash<QString, ZelkProject*> TestBuildSteps::openSpecs(const QStringList& in_cSpecs)
{
    SessionManager::closeAllProjects();
    QDir().mkpath(m_pDir->filePath("ws"));
    QHash<QString, ZelkProject*> cProjects;
    for (const QString& cSpec : in_cSpecs) {
        QString cName;
        const QByteArray cText = specText(m_cKit, cSpec, cName);
        ZelkProject* pProject = openText(m_pDir->filePath("ws/" + cName + ".x2p"), cText);
        // A project without an active target counts as a failure here because runOpened goes
        // through activeTarget() unchecked.
        if (!pProject || !pProject->activeTarget())
            return {};
        cProjects.insert(cName, pProject);
    }
    return cProjects;
}

ZelkProject* TestBuildSteps::openDeferring(const QString& in_cName, const QString& in_cConfiguration,
                                          const QString& in_cTarget)
{
    // toHtmlEscaped replaces '<', '>', '&' and '"', which is enough for the double-quoted
    // attributes and the element text filled below.
    const auto escaped = [](const QString& in_cText) { return in_cText.toHtmlEscaped().toUtf8(); };
    QByteArray cText = projectText(m_cKit);
    // The configuration's name is changed both where it is the default and where it is defined,
    // otherwise the default would name a configuration that does not exist. The kit's own
    // configuration stays "Debug" in devkitConfiguration.
    cText.replace("name=\"P\"", "name=\"" + escaped(in_cName) + '"')
        .replace("default=\"Debug\"", "default=\"" + escaped(in_cConfiguration) + '"')
        .replace("<configuration name=\"Debug\"", "<configuration name=\"" + escaped(in_cConfiguration) + '"')
        .replace("<target>device</target>", "<target>" + escaped(in_cTarget) + "</target><deployProject>p q</deployProject>")
        .replace("<target name=\"device\"/>", "<target name=\"" + escaped(in_cTarget) + "\"/>");
    ZelkProject* pProject = openText(m_pDir->filePath("my projects/" + in_cName + ".x2p"), cText);
    return pProject && pProject->activeTarget() ? pProject : nullptr;
}

// Answers false alike for a run that was not started, one that did not end in time and one that
// failed; a test that needs to know which has to look at the output or the issues.
bool TestBuildSteps::deployWith(const QList<ZelkProject*>& in_cProjects)
{
    QList<BuildStepList*> cLists{m_pProject->activeTarget()->activeDeployConfiguration()->stepList()};
    QStringList cNames{m_pProject->displayName()};
    for (ZelkProject* pProject : in_cProjects) {
        cLists << pProject->activeTarget()->activeDeployConfiguration()->stepList();
        cNames << pProject->displayName();
    }
    // The spy must exist before the run starts, since the queue may finish before buildLists
    // returns. QSignalSpy::wait only sees signals emitted after it is called, hence the isEmpty
    // test in front of it; without that test an early end would look like a timeout. The other run
    // helpers do the same.
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    if (!BuildManager::buildLists(cLists, cNames) || (cFinished.isEmpty() && !cFinished.wait(TestSupport::scaledTime(20000))))
        return false;
    return cFinished[0][0].toBool();
}

bool TestBuildSteps::runQueue(const QStringList& in_cSpecs, Core::Id in_cList, const QStringList& in_cRun)
{
    const QHash<QString, ZelkProject*> cProjects = openSpecs(in_cSpecs);
    // openSpecs answers an empty hash on failure, so unequal sizes cover that case and duplicate
    // names as well.
    if (cProjects.size() != in_cSpecs.size())
        return false;
    return runOpened(cProjects, in_cList, in_cRun);
}

bool TestBuildSteps::runOpened(const QHash<QString, ZelkProject*>& in_cProjects, Core::Id in_cList,
                               const QStringList& in_cRun)
{
    const QHash<QString, ZelkProject*>& cProjects = in_cProjects;
    QList<BuildStepList*> cLists;
    QStringList cNames;
    // Taken by copy because the prefix is cut off the name in the loop: "build:A" selects the
    // build list and leaves "A" for the lookup and the queue name.
    for (QString cName : in_cRun) {
        const Core::Id cList = cName.startsWith("build:") ? Constants::BUILDSTEPS_BUILD : in_cList;
        cNames << cName.remove("build:");
        Target* pTarget = cProjects.value(cName)->activeTarget();
        // The two kinds of list live in different places: the deploy list belongs to the active
        // deploy configuration, while build and clean lists are asked of the build configuration
        // by their id.
        cLists << (cList == Constants::BUILDSTEPS_DEPLOY ? pTarget->activeDeployConfiguration()->stepList()
                                                         : pTarget->activeBuildConfiguration()->stepList(cList));
    }
    // Drops what opening the projects printed, so that trace describes this run alone.
    m_cOutput.clear();
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    if (!BuildManager::buildLists(cLists, cNames))
        return false;
    if (cFinished.isEmpty() && !cFinished.wait(TestSupport::scaledTime(20000)))
        return false;
    return cFinished[0][0].toBool();
}

// Collects consecutive ARG lines and turns them into one entry as soon as another line comes. The
// script prints its PWD line right after its arguments, so two commands in a row stay two entries.
QStringList TestBuildSteps::trace() const
{
    // Lines that begin with one of these are kept whole. No prefix is the beginning of another, so
    // a line is added at most once by the loop below.
    static const QStringList s_cMessages{"MOVED ", "ADDING ", "ABORTED ", "DEPLOY DEFERRED ", "DEFERRED PROJECTS ",
                                         "Missing project"};
    QStringList cTrace;
    QStringList cArguments;
    const auto endCommand = [&cTrace, &cArguments] {
        if (cArguments.isEmpty())
            return;
        // The argument after "--project" is the path, and "/tmp/ws/Q.x2p" becomes "Q". Backslashes
        // are turned first because QFileInfo on Unix does not take them as separators. Were the
        // flag missing, indexOf would give -1 and the first argument would be used, so this fits
        // the build and deploy commands, not clean with its "--clean".
        QString cEntry = QFileInfo(cArguments.value(cArguments.indexOf("--project") + 1).replace('\\', '/')).baseName();
        if (cArguments.contains("--list"))
            cEntry += " +list";
        // The value is the argument behind the flag. If the flag is missing, the first argument is
        // compared instead, which is "--project" and not "yes".
        if (cArguments.value(cArguments.indexOf("--all-steps") + 1) == "yes")
            cEntry += " +all";
        cTrace << cEntry;
        cArguments.clear();
    };
    for (const QString& cText : m_cOutput) {
        // Skipping empty parts is needed for the grouping: a text "ARG[a]\n" splits into the line
        // and an empty rest, and that rest would otherwise end the command after its first
        // argument.
        for (const QString& cLine : cText.split('\n', Qt::SkipEmptyParts)) {
            if (cLine.startsWith("ARG[")) {
                // Cuts the four characters "ARG[" and the closing bracket: of "ARG[yes]", 8
                // characters long, mid(4, 3) leaves "yes".
                cArguments << cLine.mid(4, cLine.size() - 5);
                continue;
            }
            // Must come before the line itself is looked at, so that the command's entry stands
            // ahead of the message or heading that follows it.
            endCommand();
            // The prefix has 26 characters, and the three at the end of the line are dropped as
            // well; what is left is the queue name given to buildLists or made by the
            // finalisation.
            if (cLine.startsWith("Running steps for project "))
                cTrace << '[' + cLine.mid(26).chopped(3) + ']';
            for (const QString& cPrefix : s_cMessages)
                if (cLine.startsWith(cPrefix))
                    cTrace << cLine;
        }
    }
    // Arguments with no other line behind them still become an entry.
    endCommand();
    return cTrace;
}

// The project takes its name from the file, so "p q.x2p" is shown as "p q", the name that
// openDeferring writes as the deploy project. The base name is not escaped here and must do
// without XML special characters.
ZelkProject* TestBuildSteps::open(const QString& in_cFile, const std::string& in_cKit)
{
    return openText(in_cFile,
                    projectText(in_cKit).replace("name=\"P\"", "name=\"" + QFileInfo(in_cFile).baseName().toUtf8() + '"'));
}

ZelkProject* TestBuildSteps::openText(const QString& in_cFile, const QByteArray& in_cText)
{
    QFile cFile(in_cFile);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(in_cText) <= 0)
        return nullptr;
    // Closing writes out QFile's buffer; the project is opened by name next and would otherwise
    // read an incomplete file.
    cFile.close();
    auto* pProject = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(in_cFile).project());
    QSignalSpy cParsed(pProject, &ZelkProject::parsingFinished);
    // Parsing may already be over when openProject returns, and its signal would then never come
    // again. isParsing decides whether there is anything to wait for.
    if (pProject && pProject->isParsing() && !cParsed.wait(TestSupport::scaledTime(5000)))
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
    // Blocks this thread, which also runs the event loop, so the process can print and exit before
    // its start is noticed. With the default of 0 this does not hold anything up.
    QThread::msleep(static_cast<unsigned long>(in_nBusyMs));
    if (cFinished.isEmpty() && !cFinished.wait(TestSupport::scaledTime(20000)))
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

// "<project>" stands for the path, which is unknown while the table is built; the test puts it in.
// Expected arguments come in the order of the options in g_cCommands. An option without a value is
// left out with its flag, as "--workspace" is in these rows, where no workspace is open.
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
    // The same arguments as above are expected; the inherited variable must reach the command
    // unchanged and not influence how it is called.
    QTest::newRow("build, MAKE_TYPE inherited") << Constants::BUILDSTEPS_BUILD << "deploy"
                           << QStringList({"--project", cProject, "--configuration", "Debug", "--all-steps", "no",
                                           "--level", "3"}) << "from-kit";
    // The kit's clean command has neither a run element nor an environment of its own. It borrows
    // the program of the build command but not that command's variables, so KIT_ENV is expected
    // empty.
    QTest::newRow("clean runs the build program") << Constants::BUILDSTEPS_CLEAN << QString()
                                                  << QStringList({"--clean", cProject, "--configuration", "Debug"}) << QString();
    // all_steps is "yes" because this run deploys the one open project. The deploy list is missing
    // as no project defers to this one.
    QTest::newRow("deploy") << Constants::BUILDSTEPS_DEPLOY << QString()
                            << QStringList({"--project", cProject, "--configuration", "Debug", "--target", "device",
                                            "--device", "nodevice", "--all-steps", "yes"}) << "from-kit";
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
    // Only now is the path known. Native separators are used because that is how the command is
    // expected to get it.
    arguments.replaceInStrings("<project>", QDir::toNativeSeparators(m_pProject->projectFilePath().toString()));
    QVERIFY(build(Core::Id::fromString(list)));
    QCOMPARE(linesWith(m_cOutput, "ARG["), arguments);
    QCOMPARE(linesWith(m_cOutput, "PWD["), QStringList(m_pDir->filePath("my projects")));
    QCOMPARE(linesWith(m_cOutput, "MAKE_TYPE["), QStringList(makeType.isEmpty() ? "unset" : makeType));
    QCOMPARE(linesWith(m_cOutput, "KIT_ENV["), QStringList(kitEnvironment));
    // Clean announces itself as a build too. The command line in the message is joined with plain
    // blanks, without quotes around a path that contains one, so it is for reading and the ARG
    // lines are what prove the splitting.
    const QString cStarted = list == Constants::BUILDSTEPS_DEPLOY ? "DEPLOY STARTED:\n" : "BUILD STARTED:\n";
    QVERIFY(m_cOutput.join(QString()).contains(cStarted + m_cKitDir.filePath("printing/bin/printer") + ' '
                                               + arguments.join(' ')));
}

// A kit without the command's program gets an issue naming kit and command; nothing is started, not even a
// program of that name in the project's folder.
void TestBuildSteps::missingCommandIsNotStarted()
{
    // Closes "p q", so that the project with the program-less kit is the only one in the session.
    SessionManager::closeAllProjects();
    m_pProject = open(m_pDir->filePath("my projects/bare.x2p"), m_cBareKit);
    QVERIFY(m_pProject);
    // The decoy in the project's folder creates this file when it runs, so its absence shows that
    // nothing was started from there.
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

// The kind does double duty: it picks the list to run and is the word expected in the log's file
// name.
void TestBuildSteps::buildLogHoldsTheCommandOutput_data()
{
    QTest::addColumn<int>("busyMs");
    QTest::addColumn<QString>("kind"); // "build" or "deploy"
    QTest::addColumn<bool>("records"); // the command also prints output records of the kit's build log
    QTest::newRow("output read as it comes") << 0 << "build" << false;
    // The command has printed and ended before the GUI thread learns that it started.
    QTest::newRow("GUI thread busy while the command runs") << 300 << "build" << false;
    QTest::newRow("build output records") << 0 << "build" << true;
    QTest::newRow("deploy output records") << 0 << "deploy" << true;
}

// The log beside the project (no workspace is open) holds what the command printed, one line per line of
// output (a record's text included), not the start message; an old log of the project goes when a build step
// is initialised.
void TestBuildSteps::buildLogHoldsTheCommandOutput()
{
    QFETCH(int, busyMs);
    QFETCH(QString, kind);
    QFETCH(bool, records);
    const bool bDeploy = kind == "deploy";
    // Stamped the day before the fixed clock, so neither the current nor the previous hour
    // protects it from pruning.
    const QString cOld = m_pDir->filePath("my projects/p q_261212090000_build.log");
    QFile cOldFile(cOld);
    QVERIFY(cOldFile.open(QIODevice::WriteOnly));
    cOldFile.close();
    const QString cLog = m_pDir->filePath("my projects/p q_261213140500_" + kind + ".log");
    // The script puts this value in front of "output" to form the record's id: "build" gives
    // "buildoutput" and "deploy" gives "deployoutput", so each kind gets records meant for its own
    // log.
    if (records)
        qputenv("PRINTER_RECORDS", kind.toUtf8());
    const Core::Id cList = bDeploy ? Constants::BUILDSTEPS_DEPLOY : Constants::BUILDSTEPS_BUILD;
    // The result is kept instead of checked at once, so that the variable is removed even when the
    // run failed; a check returns from the test and would leave it to the following ones.
    const bool bBuilt = build(cList, busyMs);
    qunsetenv("PRINTER_RECORDS");
    QVERIFY(bBuilt);
    // Only the build row prunes. After a deploy the old log must still be there, hence the
    // comparison with bDeploy.
    QCOMPARE(QFile::exists(cOld), bDeploy);
    QCOMPARE(static_cast<Morvanth::Vrn::KitProcessStep*>(step(cList))->logFileName(), cLog);
    QFile cFile(cLog);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    QByteArray cExpected;
    // linesWith has cut the brackets, which are put back here. The rest follows the order of the
    // script: the records come after MAKE_TYPE and before KIT_ENV. Comparing all bytes also shows
    // that neither the start message nor a record's markup got into the log.
    for (const QString& cLine : linesWith(m_cOutput, "ARG["))
        cExpected += "ARG[" + cLine.toUtf8() + "]\n";
    cExpected += "PWD[" + m_pDir->filePath("my projects").toUtf8() + "]\nMAKE_TYPE[unset]\n";
    if (records)
        cExpected += "made a.o\nmade b.o\n";
    cExpected += "KIT_ENV[from-kit]\n";
    QCOMPARE(cBytes, cExpected);
}

// The rule is by clock hour and not by age. At 14:05 a log of 13:59 stays and one of 12:59, 66
// minutes old, goes; a log of 14:00 the day before goes too, so the date counts as well as the
// hour.
void TestBuildSteps::pruning_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("deleted");
    // Each of these misses the pattern in one way: no stamp, another base name, an extra suffix, a
    // stamp of 10 digits instead of 12, and a base name in other letter case. They must survive
    // although their stamps, where they have one, are old enough.
    const QStringList cForeign{"ws_notes.log", "other_261213100000_build.log", "ws_261213100000_build.log.bak",
                               "ws_2612131000_build.log", "WS_261201000000_build.log"};
    QTest::newRow("UTC+01:00, 14:05") << QDateTime(QDate(2026, 12, 13), QTime(14, 5), Qt::OffsetFromUTC, 3600)
                                      << QStringList({"ws_261213140100_build.log", "ws_261213135900_deploy.log"}) + cForeign
                                      << QStringList({"ws_261213125900_build.log", "ws_261212140000_deploy.log"});
    // The previous hour of 00:30 is 23 on the day before. This also tells local time from UTC: in
    // UTC it is already 01:30, and the 23:00 log would be two hours back and deleted.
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
    // An empty folder or an empty base name must delete nothing; the full count is checked before
    // the real call, since an empty base name taken as a prefix could match too much.
    BuildLog::prune(QString(), "ws", now);
    BuildLog::prune(cFolder.path(), QString(), now);
    QCOMPARE(cFolder.entryList({"*.log*"}, QDir::Files).size(), kept.size() + deleted.size());
    BuildLog::prune(cFolder.path(), "ws", now);
    // The folder's own order may depend on letter case, so both lists are sorted the same way
    // before they are compared.
    QStringList cLeft = cFolder.entryList({"*.log*"}, QDir::Files);
    cLeft.sort();
    kept.sort();
    QCOMPARE(cLeft, kept);
}

// Deferred projects go to the deploy list through XML: names with '&', '<' and '"' come back as they were.
void TestBuildSteps::deployListIsEscaped()
{
    // Used as attribute values in the project files and again in the deploy list, so the names
    // pass through XML twice.
    const QString cConfiguration = "R&D <\"x\">";
    const QString cTarget = "dev \"1\" & <2>";
    const QList<ZelkProject*> cOthers{openDeferring("other1", cConfiguration, cTarget),
                                      openDeferring("other2", cConfiguration, cTarget)};
    QVERIFY(cOthers[0] && cOthers[1]);
    QVERIFY(deployWith(cOthers));
    const QString cList = m_pDir->filePath("my projects/p q_deploy.lst");
    // The list's path is expected as one argument although its folder and its file name contain
    // blanks.
    QVERIFY(linesWith(m_cOutput, "ARG[").contains(cList));
    QFile cFile(cList);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    // XML allows '>' in an attribute value both raw and escaped, so either spelling is accepted.
    QVERIFY(cBytes.contains("R&amp;D &lt;&quot;x&quot;>") || cBytes.contains("R&amp;D &lt;&quot;x&quot;&gt;"));
    QXmlStreamReader cReader(cBytes);
    QStringList cEntries;
    // The first start element is the root "files"; going on from there descends into its children.
    // readElementText consumes each "file" up to its end tag, which leaves the reader ready for
    // the next sibling. The loop ends at the root's end tag or on an error, which is why hasError
    // is checked afterwards.
    while (cReader.readNextStartElement()) {
        if (cReader.name() == "files")
            continue;
        QCOMPARE(cReader.name().toString(), QStringLiteral("file"));
        const QString cEntry = cReader.attributes().value("configuration") + '|' + cReader.attributes().value("target");
        cEntries << cEntry + '|' + cReader.readElementText();
    }
    QVERIFY(!cReader.hasError());
    QCOMPARE(cEntries, QStringList({cConfiguration + '|' + cTarget + '|' + cOthers[0]->projectFilePath().toString(),
                                    cConfiguration + '|' + cTarget + '|' + cOthers[1]->projectFilePath().toString()}));
    // Each deferring project is also listed in the output, in a text of its own: one for "other1("
    // and one for "other2(".
    QCOMPARE(m_cOutput.filter(QRegularExpression("   other[12]\\(")).size(), 2);
}

// A deploy list that cannot be written fails the step with an issue; no stale list is passed on.
void TestBuildSteps::unwritableDeployListFailsTheStep()
{
    ZelkProject* pOther = openDeferring("other", "Debug", "device");
    QVERIFY(pOther);
    // A folder of the list's name makes it impossible to open that path as a file for writing,
    // whatever rights the user running the test has.
    QVERIFY(QDir().mkpath(m_pDir->filePath("my projects/p q_deploy.lst")));
    QVERIFY(!deployWith({pOther}));
    // "other" hands its deploy on and "p q" fails before its command starts, so the script must
    // not have run at all.
    QVERIFY(linesWith(m_cOutput, "ARG[").isEmpty());
    QCOMPARE(TaskHub::tasks().size(), 1);
    QVERIFY(TaskHub::tasks()[0].description.contains("p q_deploy.lst"));
}

// The bits belong to the project's configuration flags: 16 is what the build step's box switches,
// 32 the deploy step's. The deploy summary shows all_steps as "no", while a real run of the same
// project passes "yes", because here no run has been put together.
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
    // The bit is set before the widget is made, so the test also checks that the box reads the
    // stored value. The other bits are kept to show later that the box leaves them alone.
    m_pProject->setConfigurationFlags(pConfiguration, std::uint8_t(nBits | bit));
    m_pProject->setDeviceURI("device", "nodevice", true, false);
    std::unique_ptr<BuildStepConfigWidget> pWidget(step(Core::Id::fromString(list))->createConfigWidget());
    auto* pFinal = pWidget->findChild<QComboBox*>("comboBox_final");
    QVERIFY(pFinal);
    QCOMPARE(pFinal->currentText(), QStringLiteral("Yes"));
    // Entry 0 clears the bit and entry 1, "Yes", sets it. Changing the index from code reaches the
    // configuration the same way for both directions.
    pFinal->setCurrentIndex(0);
    QCOMPARE(int(m_pProject->configurationFlags(pConfiguration)), nBits & ~bit);
    pFinal->setCurrentIndex(1);
    QCOMPARE(int(m_pProject->configurationFlags(pConfiguration)), nBits | bit);
    QCOMPARE(pWidget->summaryText(), summary);
}

// A property written on the build settings page shows in the step's command at once.
void TestBuildSteps::summaryFollowsPropertyEdits()
{
    auto* pConfiguration =
        qobject_cast<Morvanth::Vrn::BuildConfiguration*>(m_pProject->activeTarget()->activeBuildConfiguration());
    QVERIFY(pConfiguration);
    std::unique_ptr<BuildStepConfigWidget> pWidget(step(Constants::BUILDSTEPS_BUILD)->createConfigWidget());
    QVERIFY(pWidget->summaryText().endsWith("--level 3"));
    // The whole property is copied and only its value changed, so its other members, such as the
    // permission, are written back as they were. The widget was made before the edit and is not
    // made again, so the new summary has to come from the live configuration.
    Morvanth::Vrn::Projects::ProjectFile::Property cLevel = *pConfiguration->findProperty("LEVEL");
    cLevel.value = "5";
    pConfiguration->setProperty("LEVEL", cLevel);
    QVERIFY2(pWidget->summaryText().endsWith("--level 5"), qPrintable(pWidget->summaryText()));
}

// With a deploy to all targets, the step of a target that is not the active one passes that target's device.
void TestBuildSteps::eachDeployTargetHasItsOwnDevice()
{
    // Must be prepared before addDeployConfiguration, which asks its question in a modal dialog
    // and does not return until that is answered. "No" keeps the new target to this project.
    TestSupport::DialogAnswerer cDialogs;
    Target* pTarget = m_pProject->activeTarget();
    const QList<DeployConfigurationFactory*> cFactories = DeployConfigurationFactory::find(pTarget);
    QVERIFY(!cFactories.isEmpty());
    DeployConfiguration* pBoard = cFactories.first()->create(pTarget);
    pBoard->setDisplayName("board");
    cDialogs.button(QMessageBox::No).withText("to ALL projects?");
    pTarget->addDeployConfiguration(pBoard);
    QVERIFY(cDialogs.wait());
    // Two different devices, so that a step which asked for the active target's device would be
    // caught passing "solo" instead of "dual".
    QVERIFY(m_pProject->setDeviceURI("device", "device://sim/solo", true, false));
    QVERIFY(m_pProject->setDeviceURI("board", "device://sim/dual", true, false));
    // Makes sure that adding "board" has not activated it; otherwise the step below would belong
    // to the active target and prove nothing.
    QCOMPARE(pTarget->activeDeployConfiguration()->displayName(), QStringLiteral("device"));
    auto* pStep = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(pBoard->stepList()->isEmpty() ? nullptr : pBoard->stepList()->at(0));
    QVERIFY(pStep);
    const QStringList cArguments = pStep->commandArgumentList(true, nullptr);
    // Four arguments from "--target" on: both flags with their values, which must belong to the
    // same target.
    QCOMPARE(cArguments.mid(cArguments.indexOf("--target"), 4), QStringList({"--target", "board", "--device", "device://sim/dual"}));
}

// The target's Build & Run panel shows each step's summary, names escaped, above its settings widget.
void TestBuildSteps::buildRunPanelShowsTheSteps()
{
    // The name contains markup and an ampersand, so an unescaped summary would show it in bold
    // instead of as text.
    m_pProject->activeTarget()->activeDeployConfiguration()->setDisplayName("<b>dev&");
    BuildRunPanel cPanel(m_pProject->activeTarget());
    QStringList cSummaries;
    // A summary has the form title, ":<br/>" and command; section(…, 0, 0) keeps the title. Other
    // labels of the panel do not start with "<b>" and fall out.
    for (const QLabel* pLabel : cPanel.findChildren<QLabel*>())
        if (pLabel->text().startsWith("<b>"))
            cSummaries << pLabel->text().section(":<br/>", 0, 0);
    QCOMPARE(cSummaries, QStringList({"<b>Build Project</b>", "<b>Clean Project</b>", "<b>Using Device</b>"}));
    // Build, clean and deploy each bring one such box.
    QCOMPARE(cPanel.findChildren<QComboBox*>("comboBox_final").size(), 3);
    bool bEscaped = false;
    for (const QLabel* pLabel : cPanel.findChildren<QLabel*>())
        bEscaped = bEscaped || pLabel->text().contains("--target &lt;b&gt;dev&amp;");
    QVERIFY(bEscaped);
}

// The mouse wheel over a combo box of the Build & Run panel scrolls the panel and changes no setting, also
// over the box that the window's activation gave the focus; a box the user clicked or tabbed to takes it.
void TestBuildSteps::wheelOverThePanelChangesNoSetting()
{
    BuildRunPanel cPanel(m_pProject->activeTarget());
    cPanel.resize(900, 300);
    cPanel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cPanel));
    // Sends the event straight to the box, whichever widget lies under the pointer, and returns
    // after it was handled. 120 is the angle of one wheel notch; a negative value turns towards
    // the user and would move a combo box to its next entry.
    const auto wheel = [](QComboBox* in_pCombo, int in_nDelta) {
        const QPoint cPos = in_pCombo->rect().center();
        QWheelEvent cEvent(cPos, in_pCombo->mapToGlobal(cPos), QPoint(), QPoint(0, in_nDelta), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(in_pCombo, &cEvent);
    };
    // Each shown box and its index, after a wheel step either way over every box.
    const auto shownIndexes = [&cPanel] {
        QStringList cIndexes;
        for (QComboBox* pCombo : cPanel.findChildren<QComboBox*>())
            if (pCombo->isVisible())
                cIndexes << pCombo->objectName() + ' ' + QString::number(pCombo->currentIndex());
        return cIndexes;
    };
    // Taken once before any wheel event; the check after it makes sure that each kind of box is
    // really visible, since the loop below skips hidden ones and could otherwise pass without
    // testing anything.
    const QStringList cBefore = shownIndexes();
    QVERIFY2(cBefore.filter("comboBox_final").size() == 3 && !cBefore.filter("comboBox_buildConfiguration").isEmpty()
                 && !cBefore.filter("comboBox_device").isEmpty() && !cBefore.filter("comboBox_skipStep").isEmpty(),
             qPrintable(cBefore.join(", ")));
    // Both directions are needed: a box on its first entry can only move on a step down, one on
    // its last only on a step up. Comparing after each step keeps two opposite changes from
    // cancelling out.
    for (int nDelta : {-120, 120, -120}) {
        for (QComboBox* pCombo : cPanel.findChildren<QComboBox*>())
            if (pCombo->isVisible())
                wheel(pCombo, nDelta);
        QCOMPARE(shownIndexes(), cBefore);
    }
    QComboBox* pFinal = cPanel.findChildren<QComboBox*>("comboBox_final").first();
    cPanel.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the panel has to be active
    // before setFocus can succeed.
    QVERIFY(QTest::qWaitForWindowActive(&cPanel));
    pFinal->setFocus(Qt::MouseFocusReason);
    QVERIFY(pFinal->hasFocus());
    const int nIndex = pFinal->currentIndex();
    // The counterpart to the loop above. The direction is chosen so that there is an entry to go
    // to, and in this box of two entries the index must flip, from 0 to 1 or back.
    wheel(pFinal, nIndex == 0 ? -120 : 120);
    QCOMPARE(pFinal->currentIndex(), 1 - nIndex);
}

// "run" holds the names handed to the build manager, where "build:A" takes A's build list in a
// deploy row. "trace" is the full expected result of trace, and "listed" the content of the deploy
// lists found afterwards.
void TestBuildSteps::finalisation_data()
{
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("run");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QStringList>("listed");
    const QString cBuild = Constants::BUILDSTEPS_BUILD;
    const QString cDeploy = Constants::BUILDSTEPS_DEPLOY;
    QTest::newRow("final build behind the others")
        << QStringList({"A", "F:finalBuild", "B"}) << cBuild << QStringList({"A", "F", "B"}) << true
        << QStringList({"MOVED FINAL BUILD TO END OF BUILD STEPS: F", "[A]", "A", "[B]", "B", "[F]", "F"})
        << QStringList();
    // The message appears although the order does not change.
    QTest::newRow("final build already last")
        << QStringList({"A", "B", "F:finalBuild"}) << cBuild << QStringList({"A", "B", "F"}) << true
        << QStringList({"MOVED FINAL BUILD TO END OF BUILD STEPS: F", "[A]", "A", "[B]", "B", "[F]", "F"})
        << QStringList();
    QTest::newRow("final build outside the run")
        << QStringList({"A", "F:finalBuild"}) << cBuild << QStringList({"A"}) << true << QStringList({"[A]", "A"})
        << QStringList();
    // F is not named in the run and is pulled in. A is the last to deploy to "device", F's target,
    // and B deploys to "board", so F goes between them and not to the very end. None of the
    // commands gets all_steps "yes".
    QTest::newRow("final deploy behind the last deploy to its target")
        << QStringList({"A", "B@board", "F:finalDeploy"}) << cDeploy << QStringList({"A", "B"}) << true
        << QStringList({"MOVED FINAL DEPLOY TO END: F", "[A]", "A", "[F: Deploy Using Device to 'device' device]", "F",
                        "[B]", "B"})
        << QStringList();
    // A's build and deploy lists follow each other under one heading, so "[A]" is followed by two
    // entries of A. The build does not count as a deploy to the target.
    QTest::newRow("final deploy behind the last deploy to its target, builds first")
        << QStringList({"A", "B@board", "F:finalDeploy"}) << cDeploy << QStringList({"build:A", "A", "B"}) << true
        << QStringList({"MOVED FINAL DEPLOY TO END: F", "[A]", "A", "A", "[F: Deploy Using Device to 'device' device]",
                        "F", "[B]", "B"})
        << QStringList();
    // With no deploy to "other" to stand behind, F goes to the end of the queue.
    QTest::newRow("final deploy of a target nobody deploys to")
        << QStringList({"A", "F:finalDeploy@other"}) << cDeploy << QStringList({"A"}) << true
        << QStringList({"MOVED FINAL DEPLOY TO END: F", "[A]", "A", "[F: Deploy Using Device to 'other' device]", "F"})
        << QStringList();
    // Named in the run, F keeps its place and nothing is reported. Both open projects are
    // deployed, hence "+all".
    QTest::newRow("final deploy in the run stays")
        << QStringList({"A", "F:finalDeploy"}) << cDeploy << QStringList({"A", "F"}) << true
        << QStringList({"[A]", "A +all", "[F]", "F +all"})
        << QStringList();
    // "C:-" has no deploy step, so deploying A alone is already a deploy of all.
    QTest::newRow("all steps: projects without a device step do not count")
        << QStringList({"A", "C:-"}) << cDeploy << QStringList({"A"}) << true << QStringList({"[A]", "A +all"})
        << QStringList();
    // B could be deployed but is not in the run, so A must not be told that all steps are there.
    QTest::newRow("all steps: a project left out")
        << QStringList({"A", "B"}) << cDeploy << QStringList({"A"}) << true << QStringList({"[A]", "A"})
        << QStringList();
    // Q stands first in the run but has to wait for P, so it is moved behind it and runs once,
    // with P in its deploy list.
    QTest::newRow("deferring to a project deployed with it")
        << QStringList({"Q", "P>Q"}) << cDeploy << QStringList({"Q", "P"}) << true
        << QStringList({"ADDING DEFERRED DEPLOY: Q on behalf of P", "[P]", "DEPLOY DEFERRED TO PROJECT: Q",
                        "[Q: Deploy Using Device to 'device' device]", "DEFERRED PROJECTS THAT REQUESTED Q(Debug):",
                        "Q +list +all"})
        << QStringList({"Q:P"});
    QTest::newRow("two deferring projects")
        << QStringList({"Q", "P1>Q", "P2>Q"}) << cDeploy << QStringList({"Q", "P1", "P2"}) << true
        << QStringList({"ADDING DEFERRED DEPLOY: Q on behalf of P1", "ADDING DEFERRED DEPLOY: Q on behalf of P2", "[P1]",
                        "DEPLOY DEFERRED TO PROJECT: Q", "[P2]", "DEPLOY DEFERRED TO PROJECT: Q",
                        "[Q: Deploy Using Device to 'device' device]", "DEFERRED PROJECTS THAT REQUESTED Q(Debug):",
                        "Q +list +all"})
        << QStringList({"Q:P1", "Q:P2"});
    // P cannot be deployed by anyone, so the run fails, but only after B was deployed. Compare the
    // next row, where the named project is not open either and the run succeeds.
    QTest::newRow("deploy project not open")
        << QStringList({"B", "P>Gone"}) << cDeploy << QStringList({"B", "P"}) << false
        << QStringList({"ABORTED ADDING DEFERRED DEPLOY PROJECT: Gone requested by P", "[B]", "B +all", "[P]",
                        "DEPLOY DEFERRED TO PROJECT: Gone"})
        << QStringList();
    QTest::newRow("alone, a project step deploys itself")
        << QStringList({"P>Q"}) << cDeploy << QStringList({"P"}) << true << QStringList({"[P]", "P +all"})
        << QStringList();
    // Q passes on what it was given: R's list names Q and also P. R is deployed before Q's own
    // step comes up, and that step then only reports the deferral.
    QTest::newRow("a deploy project that defers in turn")
        << QStringList({"R", "Q>R", "P>Q"}) << cDeploy << QStringList({"R", "Q", "P"}) << true
        << QStringList({"ADDING DEFERRED DEPLOY: R on behalf of Q", "ADDING DEFERRED DEPLOY: Q on behalf of P", "[P]",
                        "DEPLOY DEFERRED TO PROJECT: Q", "[R: Deploy Using Device to 'device' device]",
                        "DEFERRED PROJECTS THAT REQUESTED R(Debug):", "R +list +all",
                        "[Q: Deploy Using Project to 'device' device]", "DEPLOY DEFERRED TO PROJECT: R"})
        << QStringList({"R:Q", "R:P"});
    // Neither project is left to do the deploy, so no command starts, no list is written and the
    // run fails.
    QTest::newRow("deferring in a circle")
        << QStringList({"P>Q", "Q>P"}) << cDeploy << QStringList({"P", "Q"}) << false
        << QStringList({"ADDING DEFERRED DEPLOY: Q on behalf of P", "ADDING DEFERRED DEPLOY: P on behalf of Q",
                        "[Q: Deploy Using Project to 'device' device]", "DEPLOY DEFERRED TO PROJECT: P"})
        << QStringList();
}

// Final builds, final deploys and deferrals reorder and extend the queue; the trace shows what ran, under
// which name, with which deploy list and all_steps value; the deploy lists written name the projects listed
// ("owner:project", in order).
void TestBuildSteps::finalisation()
{
    QFETCH(QStringList, projects);
    QFETCH(QString, list);
    QFETCH(QStringList, run);
    QFETCH(bool, success);
    QFETCH(QStringList, trace);
    QFETCH(QStringList, listed);
    QCOMPARE(runQueue(projects, Core::Id::fromString(list), run), success);
    // The fetched column "trace" hides the method of that name, so the method is called through
    // this.
    QCOMPARE(this->trace(), trace);
    QStringList cListed;
    for (const QString& cProject : projects) {
        // Cuts the spec down to its name: "F:finalDeploy@other" gives "F". Projects without a
        // deploy list are passed over, so an unexpected list would show up as an extra entry.
        QFile cList(m_pDir->filePath("ws/" + cProject.section(QRegularExpression("[:@>]"), 0, 0) + "_deploy.lst"));
        if (!cList.open(QIODevice::ReadOnly))
            continue;
        const QString cText = QString::fromUtf8(cList.readAll());
        // Matches entries whose last attribute is the target "device". The owner comes from the
        // list's file name up to the first underscore, so "Q_deploy.lst" holding ".../P.x2p" gives
        // "Q:P"; names in the specs must not contain an underscore.
        QRegularExpressionMatchIterator it = QRegularExpression("target=\"device\">([^<]*)</file>").globalMatch(cText);
        while (it.hasNext())
            cListed << QFileInfo(cList).baseName().section('_', 0, 0) + ':' + QFileInfo(it.next().captured(1)).baseName();
    }
    QCOMPARE(cListed, listed);
}

void TestBuildSteps::disabledStepsStayOut_data()
{
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("run");
    // "Name" switches off the first step of the project's list; "Name+" adds a second step, switched off.
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QString>("reason");   // a line of the output, when the row checks one
    const QString cBuild = Constants::BUILDSTEPS_BUILD;
    const QString cDeploy = Constants::BUILDSTEPS_DEPLOY;
    // F has one active and one switched-off build step. It is still moved to the end, and its
    // single "F" entry shows that the added step did not run.
    QTest::newRow("final build")
        << QStringList({"A", "F:finalBuild", "B"}) << cBuild << QStringList({"A", "F", "B"}) << QStringList({"F+"})
        << true << QStringList({"MOVED FINAL BUILD TO END OF BUILD STEPS: F", "[A]", "A", "[B]", "B", "[F]", "F"})
        << QString();
    // The switched-off F is neither pulled in nor reported as moved. A still gets no "+all": F's
    // step counts as one that was left out.
    QTest::newRow("final deploy outside the run")
        << QStringList({"A", "F:finalDeploy"}) << cDeploy << QStringList({"A"}) << QStringList({"F"}) << true
        << QStringList({"[A]", "A"}) << QString();
    // Q is open but may not deploy, so P's deploy has nobody to take it. B was deployed before
    // that; the run as a whole fails with the reason given.
    QTest::newRow("deploy project deferred to")
        << QStringList({"B", "Q", "P>Q"}) << cDeploy << QStringList({"B", "P"}) << QStringList({"Q"}) << false
        << QStringList({"[B]", "B", "[P]", "DEPLOY DEFERRED TO PROJECT: Q"})
        << "The device deploy step of the project Q is switched off: P was not deployed.";
}

// A step the user switched off never runs, whatever the finalisation moves into the queue.
void TestBuildSteps::disabledStepsStayOut()
{
    QFETCH(QStringList, projects);
    QFETCH(QString, list);
    QFETCH(QStringList, run);
    QFETCH(QStringList, disabled);
    QFETCH(bool, success);
    QFETCH(QStringList, trace);
    QFETCH(QString, reason);
    const QHash<QString, ZelkProject*> cProjects = openSpecs(projects);
    QCOMPARE(cProjects.size(), projects.size());
    const Core::Id cList = Core::Id::fromString(list);
    // By copy, since the plus sign is removed from the name before the lookup.
    for (QString cName : disabled) {
        const bool bAdded = cName.endsWith('+');
        cName.remove('+');
        QVERIFY(cProjects.contains(cName));
        Target* pTarget = cProjects.value(cName)->activeTarget();
        BuildStepList* pList = cList == Constants::BUILDSTEPS_DEPLOY ? pTarget->activeDeployConfiguration()->stepList()
                                                                     : pTarget->activeBuildConfiguration()->stepList(cList);
        // Appended at the end, so that the first step stays the project's own and the new one is
        // found at count() - 1.
        if (bAdded)
            pList->insertStep(pList->count(), new Morvanth::Vrn::BuildStep(pList));
        pList->at(bAdded ? pList->count() - 1 : 0)->setEnabled(false);
    }
    QCOMPARE(runOpened(cProjects, cList, run), success);
    QCOMPARE(this->trace(), trace);
    // Joined and split again, so that whole lines are compared however the output was cut into
    // texts.
    if (!reason.isEmpty())
        QVERIFY2(m_cOutput.join('\n').split('\n').contains(reason), qPrintable(m_cOutput.join('\n')));
}

// A later run without the deferring project passes no deploy list and writes none.
void TestBuildSteps::secondRunForgetsTheDeferral()
{
    QVERIFY(runQueue({"Q", "P>Q"}, Constants::BUILDSTEPS_DEPLOY, {"Q", "P"}));
    const QString cList = m_pDir->filePath("ws/Q_deploy.lst");
    // Removed by hand so that a file found at the end can only come from the second run. The check
    // also shows that the first run did write one.
    QVERIFY(QFile::remove(cList));
    m_cOutput.clear();
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    // The first spec opened, "Q", is the start-up project.
    Target* pTarget = SessionManager::startupProject()->activeTarget();
    QVERIFY(BuildManager::buildLists({pTarget->activeDeployConfiguration()->stepList()}, {"Q"}));
    QVERIFY(cFinished.wait(TestSupport::scaledTime(20000)));
    QVERIFY(cFinished[0][0].toBool());
    // The plain "Q" carries the result: no "+list", since the deferral is forgotten, and no
    // "+all", since P is open but was left out.
    QCOMPARE(trace(), QStringList({"[Q]", "Q"}));
    QVERIFY(!QFile::exists(cList));
}

// A deploy project outside the run is put into it and deploys the project deferred to it, also when it handed
// its own deploy on in an earlier run.
void TestBuildSteps::deployProjectOutsideTheRunDeploysItself()
{
    // In this first run Q defers to R, which leaves Q's step in the state that must not survive
    // into the next run.
    QVERIFY(runQueue({"R", "Q>R", "P>Q"}, Constants::BUILDSTEPS_DEPLOY, {"R", "Q"}));
    QVERIFY(QFile::remove(m_pDir->filePath("ws/R_deploy.lst")));
    m_cOutput.clear();
    // Lists of R and P, in the order in which the projects were opened; the names given to
    // buildLists below have to follow the same order.
    QList<BuildStepList*> cLists;
    for (Project* pProject : SessionManager::projects())
        if (pProject->displayName() != "Q")
            cLists << pProject->activeTarget()->activeDeployConfiguration()->stepList();
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    QVERIFY(BuildManager::buildLists(cLists, {"R", "P"}));
    QVERIFY(cFinished.wait(TestSupport::scaledTime(20000)));
    QVERIFY(cFinished[0][0].toBool());
    // This time Q runs its command, although it names R as its own deploy project and R is in the
    // run. Its heading still says "Using Project", which is the kind of its step.
    QCOMPARE(trace(), QStringList({"ADDING DEFERRED DEPLOY: Q on behalf of P", "[R]", "R", "[P]",
                                   "DEPLOY DEFERRED TO PROJECT: Q", "[Q: Deploy Using Project to 'device' device]",
                                   "DEFERRED PROJECTS THAT REQUESTED Q(Debug):", "Q +list"}));
    QFile cList(m_pDir->filePath("ws/Q_deploy.lst"));
    QVERIFY(cList.open(QIODevice::ReadOnly));
    QVERIFY(cList.readAll().contains("/P.x2p</file>"));
    QVERIFY(!QFile::exists(m_pDir->filePath("ws/R_deploy.lst")));
}

// The Dependencies panel's order of P alone, after a run that deferred P's deploy to Q: P's step stays
// deferred, Q's keeps P and its deploy list, and the run's output gets nothing.
void TestBuildSteps::orderPreviewLeavesTheStepsAlone()
{
    // Leaves the steps with state worth protecting: P's is deferred and Q's holds P and the path
    // of a written list.
    QVERIFY(runQueue({"Q", "P>Q"}, Constants::BUILDSTEPS_DEPLOY, {"Q", "P"}));
    QHash<QString, Project*> cByName;
    for (Project* pProject : SessionManager::projects())
        cByName.insert(pProject->displayName(), pProject);
    // The steps' types follow from the specs: P names a deploy project and has a project step, Q
    // names none and has a device step.
    auto* pP = qobject_cast<Morvanth::Vrn::DeployStepProject*>(
        cByName.value("P")->activeTarget()->activeDeployConfiguration()->stepList()->at(0));
    auto* pQ = qobject_cast<Morvanth::Vrn::DeployStepDevice*>(
        cByName.value("Q")->activeTarget()->activeDeployConfiguration()->stepList()->at(0));
    QVERIFY(pP && pQ);
    QVERIFY(pP->isDeferred());
    QCOMPARE(pQ->deferredSteps(), QList<BuildStep*>{pP});
    // Kept for the comparison after the panel exists; without a path at this point the later
    // equality would say nothing.
    const QString cList = pQ->deployListPath();
    const QStringList cArguments = pQ->processParameters()->arguments();
    QVERIFY(!cList.isEmpty());
    m_cOutput.clear();
    // Building the widget already works out the order, as the row count shows. That calculation
    // uses the same steps as a run, which is why their state is checked again afterwards.
    Morvanth::Vrn::Projects::DependenciesWidget cPanel(qobject_cast<ZelkProject*>(cByName.value("P")), nullptr);
    QVERIFY(cPanel.orderTable()->rowCount() > 0);
    QVERIFY(pP->isDeferred());
    QVERIFY(pP->isTakenOver());
    QCOMPARE(pQ->deferredSteps(), QList<BuildStep*>{pP});
    QCOMPARE(pQ->deployListPath(), cList);
    QCOMPARE(pQ->processParameters()->arguments(), cArguments);
    QCOMPARE(m_cOutput, QStringList());
}

// The project step's widget lists every open project once, in code-unit order, shows the configuration's
// deploy project and names the one chosen for the active build configuration.
void TestBuildSteps::projectStepChoosesTheDeployProject()
{
    const QHash<QString, ZelkProject*> cProjects = openSpecs({"b", "a", "P>b"});
    QCOMPARE(cProjects.size(), 3);
    ZelkProject* pProject = cProjects.value("P");
    BuildStep* pStep = pProject->activeTarget()->activeDeployConfiguration()->stepList()->at(0);
    QCOMPARE(pStep->displayName(), QStringLiteral("Using Project"));
    std::unique_ptr<BuildStepConfigWidget> pWidget(pStep->createConfigWidget());
    auto* pCombo = pWidget->findChild<QComboBox*>("comboBox_project");
    QVERIFY(pCombo);
    QStringList cItems;
    for (int i = 0; i < pCombo->count(); ++i)
        cItems << pCombo->itemText(i);
    // Opened as b, a, P. An upper-case letter has a lower code than the lower-case ones, so "P"
    // comes first, which a sort that ignores case would not give.
    QCOMPARE(cItems, QStringList({"P", "a", "b"}));
    QCOMPARE(pCombo->currentText(), QStringLiteral("b"));
    // Entry 1 is "a". The choice goes into the project at once, without an apply step.
    pCombo->setCurrentIndex(1);
    QCOMPARE(pProject->deployProject(pProject->activeTarget()->activeBuildConfiguration()), QStringLiteral("a"));
    QVERIFY(pWidget->summaryText().startsWith("<b>Using Project</b>:<br/>Optimize deploy"));
    QVERIFY(pWidget->summaryText().contains("--project P.x2p --configuration Debug --target device"));
}

void TestBuildSteps::projectStepShowsNoChoiceUntilOneIsMade_data()
{
    QTest::addColumn<QString>("named");
    QTest::newRow("a project not open") << "Gone";
    QTest::newRow("none") << QString();
}

// Without an open deploy project named the box shows none; picking its first entry stores it.
void TestBuildSteps::projectStepShowsNoChoiceUntilOneIsMade()
{
    QFETCH(QString, named);
    // The spec names a deploy project so that the deploy step is the project step, the one whose
    // widget has this box; the name under test is then set on the configuration.
    const QHash<QString, ZelkProject*> cProjects = openSpecs({"b", "a", "P>Gone"});
    QCOMPARE(cProjects.size(), 3);
    ZelkProject* pProject = cProjects.value("P");
    BuildConfiguration* pConfiguration = pProject->activeTarget()->activeBuildConfiguration();
    pProject->setDeployProject(pConfiguration, named);
    BuildStep* pStep = pProject->activeTarget()->activeDeployConfiguration()->stepList()->at(0);
    std::unique_ptr<BuildStepConfigWidget> pWidget(pStep->createConfigWidget());
    auto* pCombo = pWidget->findChild<QComboBox*>("comboBox_project");
    QVERIFY(pCombo);
    QCOMPARE(pCombo->count(), 3);
    // An index of -1 means no selection. Showing entry 0 would suggest a deploy project that is
    // not stored.
    QCOMPARE(pCombo->currentIndex(), -1);
    // Filled again, as when a device changes, the box still shows none.
    pProject->notifyDeviceURIchanged();
    QCOMPARE(pCombo->currentIndex(), -1);
    // This only works from -1. QComboBox reports no change when the index stays the same, so a box
    // that already showed entry 0 could not store it.
    pCombo->setCurrentIndex(0);
    QCOMPARE(pProject->deployProject(pConfiguration), QStringLiteral("P"));
}

// A kit removed and installed again, again and again, after a deploy and while its target's panel shows: the
// plug-in's step widgets and pages of the removed target go with it, a device or settings notice sent meanwhile
// reaches nothing of it, and the project's unsaved change stays in memory, still to be saved.
void TestBuildSteps::kitRemovalRetiresItsWidgets()
{
    QVERIFY(build(Constants::BUILDSTEPS_DEPLOY));
    const QString cFile = m_pProject->projectFilePath().toString();
    QFile cSaved(cFile);
    QVERIFY(cSaved.open(QIODevice::ReadOnly));
    // The file's content before the change, to prove at the end that removing the kit did not save
    // the project behind the user's back.
    const QByteArray cOnDisk = cSaved.readAll();
    cSaved.close();
    // Two added files make the project modified in memory. They stay unsaved through the rounds
    // below.
    for (const char* pName : {"extra.c", "more.c"})
        QVERIFY(m_pProject->addFile(m_pDir->filePath(QStringLiteral("my projects/") + pName), true, true));
    QVERIFY(m_pProject->projectFile()->isModified());
    for (int nRound = 0; nRound < 3; ++nRound) {
        Target* pTarget = m_pProject->activeTarget();
        QVERIFY(pTarget);
        BuildRunPanel cPanel(pTarget);
        // A QPointer turns null when its widget is destroyed, so the list can be asked later
        // without touching dead objects.
        QList<QPointer<QWidget>> cOwn;
        // The panel also contains widgets of the IDE, which may live as long as the panel. The
        // class name in the meta-object picks out the plug-in's own.
        for (QWidget* pWidget : cPanel.findChildren<QWidget*>())
            if (QByteArray(pWidget->metaObject()->className()).startsWith("Morvanth::"))
                cOwn << pWidget;
        QCOMPARE(cPanel.findChildren<Morvanth::Vrn::DeployStepDeviceConfigWidget*>().size(), 1);
        // Guards against an empty or tiny list, for which the none_of check below would hold
        // without showing anything.
        QVERIFY(cOwn.size() > 4);
        Kit* pKit = pTarget->kit();
        // The tool chain is taken off first, because it is found through the kit, and the pointer
        // to the kit must not be used after the kit is deregistered.
        ToolChainManager::deregisterToolChain(ToolChainKitInformation::toolChain(pKit, "C"));
        KitManager::deregisterKit(pKit);
        QVERIFY(!m_pProject->activeTarget());
        // What a timer of the debug mode and a change of the IDE's settings send while the panel still shows.
        m_pProject->notifyDeviceURIchanged();
        if (ProjectExplorerPlugin* pPlugin = ProjectExplorerPlugin::instance())
            emit pPlugin->settingsChanged();
        // Retried while the event loop runs, since widgets released with deleteLater go only
        // there. The panel itself is still alive at this point, so they are not just going down
        // with it.
        QTRY_VERIFY(std::none_of(cOwn.cbegin(), cOwn.cend(), [](const QPointer<QWidget>& p) { return bool(p); }));
        m_pProject->notifyDeviceURIchanged();
        // Gives the project a target again for the next round, in which the same kit URI is
        // registered once more.
        QVERIFY(PluginKits::registerKit(m_cKit, Morvanth::Vrn::Constants::DEVICE_TYPE));
        QVERIFY(m_pProject->activeTarget());
    }
    QVERIFY(m_pProject->projectFile()->isModified());
    // "Modified" alone would not show which change survived, so the files still to be written are
    // checked for both additions.
    const QStringList cFiles = m_pProject->projectFile()->filesToWrite();
    QVERIFY2(cFiles.join(' ').contains("extra.c") && cFiles.join(' ').contains("more.c"), qPrintable(cFiles.join(' ')));
    QVERIFY(cSaved.open(QIODevice::ReadOnly));
    QCOMPARE(cSaved.readAll(), cOnDisk);
    // The deploy steps were made anew with the last target and must still work.
    QVERIFY(build(Constants::BUILDSTEPS_DEPLOY));
}

// The held file's code is 0x80 bytes at 0, so it covers 0x00 to 0x7f. An image at 0x7c shares its
// last four bytes, one at 0x80 starts right behind it. On cpu1 the address 0x40 lies within that
// range and is no conflict only because the core differs.
void TestBuildSteps::deployOverHeldCodeIsReported_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("reported");
    QTest::newRow("overlapping") << "cpu0" << 0x7cu << 0 << true;
    QTest::newRow("overlapping, the deploy failed") << "cpu0" << 0x7cu << 1 << false;
    QTest::newRow("not overlapping") << "cpu0" << 0x80u << 0 << false;
    QTest::newRow("other core") << "cpu1" << 0x40u << 0 << false;
}

// A deploy that succeeded and whose image lies where the code of a symbol file that the next session loads for
// that core lies says so in General Messages, with the core and both files, and the next session leaves that
// file out (General Messages names it); code elsewhere, on another core or a failed deploy is no news.
void TestBuildSteps::deployOverHeldCodeIsReported()
{
    QFETCH(QString, core);
    QFETCH(quint32, address);
    QFETCH(int, exitCode);
    QFETCH(bool, reported);
    QTemporaryDir cImages;
    // Writes an image with 0x80 bytes of code at the given address and answers its path, or an
    // empty string on failure. The data section lies at the same address in both images; the row
    // "not overlapping" therefore also shows that shared data is not reported.
    const auto writeImage = [&cImages](const QString& in_cName, quint32 in_nAddress) {
        Sim::SymbolFile cFile;
        cFile.entry = in_nAddress;
        cFile.sections.push_back({".text", 0, in_nAddress, std::vector<uint8_t>(0x80, 0x01)});
        cFile.sections.push_back({".data", 1, 0x20000000, std::vector<uint8_t>(0x100, 0)});
        return cFile.save(cImages.filePath(in_cName).toStdString()) ? cImages.filePath(in_cName) : QString();
    };
    const QString cHeld = writeImage("held.elf", 0);
    const QString cNew = writeImage("new.elf", address);
    QVERIFY(!cHeld.isEmpty() && !cNew.isEmpty());
    // The start-up project's last deploy put the held file onto cpu0; another project is deployed now.
    QCOMPARE(SessionManager::startupProject(), m_pProject);
    auto* pHeld = qobject_cast<Morvanth::Vrn::BuildConfiguration*>(m_pProject->activeTarget()->activeBuildConfiguration());
    QVERIFY(pHeld);
    pHeld->addSymbolFile("cpu0", cHeld.toStdString());
    ZelkProject* pOther = open(m_pDir->filePath("my projects/other.x2p"), m_cKit);
    QVERIFY(pOther && pOther->activeTarget());
    // Messages pile up over the whole program, so only those from this position on are looked at.
    const int nMessages = Core::MessageManager::messages().size();
    // For "cpu0=/tmp/new.elf" the script prints a record with the id "elfpath", the core "cpu0"
    // and the path as its text, as a real kit names the image it deployed.
    qputenv("PRINTER_ELF", (core + '=' + cNew).toUtf8());
    qputenv("PRINTER_EXIT", QByteArray::number(exitCode));
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    const bool bRun = BuildManager::buildProject(pOther, {Constants::BUILDSTEPS_DEPLOY}, false)
                      && (!cFinished.isEmpty() || cFinished.wait(TestSupport::scaledTime(20000)));
    // Both variables go before the first check that can leave the test, or later tests would
    // inherit them.
    qunsetenv("PRINTER_ELF");
    qunsetenv("PRINTER_EXIT");
    // The success has to follow the script's exit code; the failing row must really fail to show
    // that a failed deploy is not reported.
    QVERIFY(bRun && cFinished[0][0].toBool() == (exitCode == 0));
    const QStringList cNews = Core::MessageManager::messages().mid(nMessages).filter(cNew);
    QCOMPARE(cNews.size(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(cNews[0].contains(cHeld) && cNews[0].contains(QStringLiteral("core cpu0")), qPrintable(cNews[0]));
    // The session starts with the held file only while its code is still on the core.
    QCOMPARE(Morvanth::Vrn::Debugger::DebugManager::buildSymbolFiles().contains({"cpu0", cHeld.toStdString()}), !reported);
    // Read after buildSymbolFiles, because the message about the file left out belongs to that
    // call and not to the deploy.
    const QStringList cLeftOut = Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("leaves"));
    QCOMPARE(cLeftOut.size(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(cLeftOut[0].contains(cHeld) && cLeftOut[0].contains(QStringLiteral("core cpu0")), qPrintable(cLeftOut[0]));
    // Deployed again, it is on the core again.
    if (reported) {
        // The held file is deployed to its core by its own project, which takes back the earlier
        // overwriting.
        qputenv("PRINTER_ELF", ("cpu0=" + cHeld).toUtf8());
        QSignalSpy cAgain(BuildManager::instance(), &BuildManager::buildQueueFinished);
        QVERIFY(BuildManager::buildProject(m_pProject, {Constants::BUILDSTEPS_DEPLOY}, false)
                && (!cAgain.isEmpty() || cAgain.wait(TestSupport::scaledTime(20000))));
        qunsetenv("PRINTER_ELF");
        QVERIFY(Morvanth::Vrn::Debugger::DebugManager::buildSymbolFiles().contains({"cpu0", cHeld.toStdString()}));
    }
}

// A dependency deployed before the start-up project onto the same core: General Messages says that the
// dependency's program is overwritten there and does not run, and nothing that the start-up project's program,
// written last, is left out; the next session takes that program.
void TestBuildSteps::dependencyOverwrittenOnTheSameCore()
{
    QTemporaryDir cImages;
    // Both images have 0x80 bytes of code at address 0, so the one written later covers the other
    // completely.
    const auto writeImage = [&cImages](const QString& in_cName) {
        Sim::SymbolFile cFile;
        cFile.sections.push_back({".text", 0, 0, std::vector<uint8_t>(0x80, 0x01)});
        return cFile.save(cImages.filePath(in_cName).toStdString()) ? cImages.filePath(in_cName) : QString();
    };
    const QString cApp = writeImage("app.elf");
    const QString cLib = writeImage("lib.elf");
    QVERIFY(!cApp.isEmpty() && !cLib.isEmpty());
    QCOMPARE(SessionManager::startupProject(), m_pProject);
    ZelkProject* pLib = open(m_pDir->filePath("my projects/lib.x2p"), m_cKit);
    QVERIFY(pLib && pLib->activeTarget());
    // Makes lib part of what a session of "p q" would load; without the dependency its file would
    // be missing from the next session for another reason.
    QVERIFY(SessionManager::addDependency(m_pProject, pLib));
    // What the builds of both named.
    for (auto cBuilt : {qMakePair(static_cast<Project*>(m_pProject), cApp), qMakePair(static_cast<Project*>(pLib), cLib)}) {
        auto* pBuild = qobject_cast<Morvanth::Vrn::BuildConfiguration*>(cBuilt.first->activeTarget()->activeBuildConfiguration());
        QVERIFY(pBuild);
        pBuild->addSymbolFile("cpu0", cBuilt.second.toStdString());
    }
    const int nMessages = Core::MessageManager::messages().size();
    // The script splits this variable at blanks, so "p q" cannot be written as a name. "q" is
    // enough, since the script compares only the end of the project file's name: "p q.x2p" ends in
    // "q.x2p", and "lib.x2p" does not.
    qputenv("PRINTER_ELF", ("lib@cpu0=" + cLib + " q@cpu0=" + cApp).toUtf8());
    QSignalSpy cFinished(BuildManager::instance(), &BuildManager::buildQueueFinished);
    // The order decides the outcome: lib is written first and the application over it, so the
    // application is what remains on cpu0.
    const bool bRun = BuildManager::buildLists({pLib->activeTarget()->activeDeployConfiguration()->stepList(),
                                                m_pProject->activeTarget()->activeDeployConfiguration()->stepList()},
                                               {pLib->displayName(), m_pProject->displayName()})
                      && (!cFinished.isEmpty() || cFinished.wait(TestSupport::scaledTime(20000))) && cFinished[0][0].toBool();
    qunsetenv("PRINTER_ELF");
    QVERIFY(bRun);
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    QVERIFY2(cMessages.filter(cApp).filter(QStringLiteral("leaves")).isEmpty(), qPrintable(cMessages.join('\n')));
    const QStringList cOverwritten = cMessages.filter(QStringLiteral("does not run"));
    QVERIFY2(cOverwritten.size() == 1, qPrintable(cMessages.join('\n')));
    // The text between the two checked parts, which follows "of", is left open; the files, the
    // core and the order in which they were written are fixed.
    QVERIFY2(cOverwritten[0].startsWith(QStringLiteral("Deploy: %1 was written onto the core cpu0 of ").arg(cApp))
                 && cOverwritten[0].endsWith(QStringLiteral(" over %1, deployed before it in this run: that program is "
                                                            "overwritten on cpu0 and does not run.").arg(cLib)),
             qPrintable(cOverwritten[0]));
    const Morvanth::Debugger::ELFlist cNext = Morvanth::Vrn::Debugger::DebugManager::buildSymbolFiles();
    QVERIFY(cNext.contains({"cpu0", cApp.toStdString()}));
    QVERIFY(!cNext.contains({"cpu0", cLib.toStdString()}));
}

// Each step is named in the message by its kind and the project in single quotes.
void TestBuildSteps::sessionEndedByAStepIsTold_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("why");
    QTest::newRow("build") << "build" << "build 'p q'";
    QTest::newRow("clean") << "clean" << "clean 'p q'";
    QTest::newRow("deploy") << "deploy" << "deploy 'p q'";
}

// A step that ends a running debug session says so in General Messages, with the session and the step.
void TestBuildSteps::sessionEndedByAStepIsTold()
{
    QFETCH(QString, list);
    QFETCH(QString, why);
    // Declared before cServices and so destroyed after it. The manager must therefore have let go
    // of cServices before the test ends.
    Morvanth::Vrn::Debugger::DebugManager cManager;
    TestSupport::TestCoreServices cServices;
    // The object plays the part of the debug engine: a connected session on a simulated device
    // with the printing kit, which the step then has to end.
    cServices.answerSessions = true;
    cServices.setKitURI(m_cKit);
    cServices.setDeviceURI("device://sim/dual");
    cServices.setDeviceConnected(true);
    cManager.attachEngine(&cServices);
    const int nMessages = Core::MessageManager::messages().size();
    const Core::Id cList = list == "deploy" ? Constants::BUILDSTEPS_DEPLOY
                           : list == "clean" ? Constants::BUILDSTEPS_CLEAN : Constants::BUILDSTEPS_BUILD;
    const bool bBuilt = build(cList);
    // Gives the manager its own engine back before any check can leave the test, since cServices
    // is destroyed first. It also means that the second run below finds no session.
    cManager.attachEngine(cManager.debugEngine());
    QVERIFY(bBuilt);
    // The step ends the session exactly once.
    QCOMPARE(cServices.disconnects, 1);
    const QStringList cTold = Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("debug session"));
    QCOMPARE(cTold.size(), 1);
    QVERIFY2(cTold[0].contains(QStringLiteral("device://sim/dual")) && cTold[0].contains(why), qPrintable(cTold[0]));
    // No session, nothing to tell.
    QVERIFY(build(cList));
    // Counted from the same position as before, so a total of one means that the second run added
    // no message.
    QCOMPARE(Core::MessageManager::messages().mid(nMessages).filter(QStringLiteral("debug session")).size(), 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output is
// included at the end, where the class is complete.
HOST_GUI_TEST_MAIN(TestBuildSteps)
#include "tst_buildsteps.moc"
