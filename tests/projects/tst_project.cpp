/*
 * Runs the project type inside the host: project files are written as text, opened through the
 * IDE, and then examined as targets, configurations, deploy steps and file nodes. The environment,
 * two kits and the project type are set up once; each test writes its own files and opens them
 * with open(), which also waits for the load. Most checks compare the host's objects with the
 * project file's model, since a change on one side has to reach the other. Expected message boxes
 * are registered before the call that shows them, because that call does not return until they are
 * answered.
 */
#include "ShippedKit.h"
#include "vrn/projects/Project.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/ProjectFile.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "ProjectFileFixture.h"

#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/FolderNode.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QRegularExpression>
#include <QSignalSpy>

using ZelkProject = Morvanth::Vrn::Projects::Project;
using Morvanth::Vrn::Projects::ProjectFile;
using ProjectFileFixture::writeFile;
using namespace ProjectExplorer;

namespace {

const char g_cSecondKit[] = "kitres://{sec}";

// The arguments go into the XML unescaped, so they must not contain markup characters. Tests also
// call this to find a record in a finished text and cut it out, which works only with exactly the
// arguments projectText() uses.
QByteArray configuration(const char* in_pKit, const char* in_pName, const char* in_pOptions, const char* in_pTarget)
{
    return QByteArray("<configuration name=\"") + in_pName + "\" kit=\"" + in_pKit + "\" options=\"" + in_pOptions
           + "\"><devkitConfiguration>Debug</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>"
             "<target>" + in_pTarget + "</target></configuration>";
}

// A project file with Debug and Release on the fixture kit, Debug on the second kit, the targets "device" and
// "board", and the files given.
QByteArray projectText(const QStringList& in_cFiles, const QByteArray& in_cDefault = "default=\"Release\"")
{
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\">";
    for (const QString& cFile : in_cFiles)
        cText += "<file path=\"" + cFile.toUtf8() + "\"/>";
    // By default the first kit's Release is the active configuration, and its deploy target is
    // "board". Debug uses "device", so a test can tell from the deploy target which configuration
    // is in use.
    cText += "<configurations defaultKit=\"kitres://{fix}\" " + in_cDefault + ">";
    cText += configuration("kitres://{fix}", "Debug", "build|deploy", "device");
    cText += configuration("kitres://{fix}", "Release", "build", "board");
    cText += configuration(g_cSecondKit, "Debug", "build", "device");
    cText += "</configurations><targets><target name=\"device\"/><target name=\"board\"/></targets></project>";
    return cText;
}

// Keeps the order of the list, so comparisons check the order of the configurations as well as
// their names.
QStringList names(const QList<BuildConfiguration*>& in_cList)
{
    QStringList cNames;
    for (BuildConfiguration* p : in_cList)
        cNames.append(p->displayName());
    return cNames;
}

QStringList names(const QList<DeployConfiguration*>& in_cList)
{
    QStringList cNames;
    for (DeployConfiguration* p : in_cList)
        cNames.append(p->displayName());
    return cNames;
}

// The kinds of a deploy configuration's steps, in order: "device" or "project".
QStringList stepKinds(DeployConfiguration* in_pDeploy)
{
    QStringList cKinds;
    // Only the step type for projects is recognised; any other step counts as "device".
    for (BuildStep* pStep : in_pDeploy->stepList()->steps())
        cKinds.append(qobject_cast<Morvanth::Vrn::DeployStepProject*>(pStep) ? "project" : "device");
    return cKinds;
}

} // namespace

// The project type through the host: opening and loading under the lock, targets and configurations per
// configured kit, the settings map without targets, and the file node tree with its file operations.
class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void debugLayoutName();
    void targetsAndConfigurations();
    void configurationProperties();
    void settingsWithoutTargets_data();
    void settingsWithoutTargets();
    void savePrompts_data();
    void savePrompts();
    void kitChangeSpreads();
    void newTargetsFollowDeployChoice_data();
    void newTargetsFollowDeployChoice();
    void buildConfigurationChange();
    void deploySteps_data();
    void deploySteps();
    void treeForm_data();
    void treeForm();
    void treeFormSaved_data();
    void treeFormSaved();
    void commonFolder_data();
    void commonFolder();
    void fileOperations();
    void networkFiles();
    void loadsOneAfterTheOther();
    void kitChoiceAskedPerLoad();

private:
    ZelkProject* open(const QString& in_cName, const QByteArray& in_cText);
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }

    // Declared before the factories, so it is destroyed after them.
    ProjectFileFixture::Environment m_cEnvironment;
    Kit* m_pSecondKit = nullptr;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
};

// Both kits get the plug-in's device type, and the factories and the project type are registered,
// before a test opens its first project. The MIME type registered last is what leads openProject()
// to a ZelkProject.
void TestProject::initTestCase()
{
    KitModelFixture::KitDraft cSecond;
    cSecond.uuid = "{Sec}";
    cSecond.name = "Second";
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), {cSecond});
    m_pSecondKit = PluginKits::registerKit(g_cSecondKit);
    QVERIFY(m_pSecondKit);
    for (Kit* pKit : {m_cEnvironment.kit(), m_pSecondKit})
        DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pFactories = std::make_unique<PluginKits::Factories>();
    ProjectManager::registerProjectType<ZelkProject>(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
}

void TestProject::cleanupTestCase()
{
    // The project type is unregistered while the environment is still running, the reverse of the
    // order in initTestCase.
    ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void TestProject::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
}

// Projects left modified close without prompts.
void TestProject::cleanup()
{
    // The flag belongs to a shared instance, so it is set only around the closing. Left on, it
    // would hide the prompts that savePrompts waits for.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// Opens the project file through the IDE and waits for its load.
ZelkProject* TestProject::open(const QString& in_cName, const QByteArray& in_cText)
{
    // Returns null when the file cannot be written, when the host opens no project of this type,
    // or when the load does not end in time. Callers check the result before using it.
    if (!writeFile(path(in_cName), in_cText))
        return nullptr;
    const OpenProjectResult cResult = ProjectExplorerPlugin::openProject(path(in_cName));
    auto* pProject = qobject_cast<ZelkProject*>(cResult.project());
    if (!pProject)
        return nullptr;
    // The spy is created after the project is opened, so a load that has already ended would never
    // be seen by it. Asking isParsing() first avoids waiting for a signal that has passed.
    QSignalSpy cParsed(pProject, &ZelkProject::parsingFinished);
    if (pProject->isParsing() && !cParsed.wait(TestSupport::scaledTime(5000)))
        return nullptr;
    return pProject;
}

// The Debug mode's layout is kept per kit of the start-up project: the kit identity without "kitres://".
void TestProject::debugLayoutName()
{
    // Without a start-up project the name ends in "default". Opening a project is not enough to
    // change that here, so the test sets the start-up project itself.
    QCOMPARE(Morvanth::Vrn::Debugger::DebugManager::layoutName(), QStringLiteral("Zelk.Debugger.Layout.default"));
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    SessionManager::setStartupProject(pProject);
    QCOMPARE(Morvanth::Vrn::Debugger::DebugManager::layoutName(), QStringLiteral("Zelk.Debugger.Layout.{fix}"));
}

// Traces the text from projectText(): three records on two kits give two targets, with two and one
// build configurations. The default kit and default configuration make the first kit's Release
// active, hence its deploy target "board". The second kit has only Debug, hence "device".
void TestProject::targetsAndConfigurations()
{
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    QCOMPARE(pProject->id(), Core::Id(Morvanth::Vrn::Constants::PROJECT_TYPE));
    QCOMPARE(pProject->targets().size(), 2);
    Target* pFixture = pProject->target(m_cEnvironment.kit());
    Target* pSecond = pProject->target(m_pSecondKit);
    QVERIFY(pFixture && pSecond);
    QCOMPARE(pProject->activeTarget(), pFixture);
    QCOMPARE(pProject->activeKitName(), std::string("kitres://{fix}"));
    QCOMPARE(names(pFixture->buildConfigurations()), QStringList({"Debug", "Release"}));
    QCOMPARE(names(pSecond->buildConfigurations()), QStringList({"Debug"}));
    QCOMPARE(pFixture->activeBuildConfiguration()->displayName(), QStringLiteral("Release"));
    QCOMPARE(names(pFixture->deployConfigurations()), QStringList({"device", "board"}));
    // The deploy configurations come from the list of targets in the project, not from the
    // records: the second kit offers "board" too, although its only record uses "device".
    QCOMPARE(names(pSecond->deployConfigurations()), QStringList({"device", "board"}));
    QCOMPARE(ZelkProject::targetName(pFixture), QStringLiteral("board"));
    QCOMPARE(ZelkProject::targetName(pSecond), QStringLiteral("device"));
    QCOMPARE(pProject->loadMessages(0), QString());
    QCOMPARE(pProject->loadMessages(3), QString());
    // The targets are made from the project file at each load, so the settings map must not carry
    // them as well.
    QVERIFY(!pProject->toMap().contains("ProjectExplorer.Project.TargetCount"));
}

// The project's configuration operations change the project file's model, each change marking it modified.
void TestProject::configurationProperties()
{
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    const QString cDebug = QStringLiteral("kitres://{fix}/Debug");
    const QString cUnknown = QStringLiteral("kitres://{fix}/None");
    // A missing configuration and a missing property both give null from configurationProperty(),
    // so its result has to be checked before use. The call for the whole set gives an empty one.
    QVERIFY(!pProject->configurationProperty(cUnknown, "X"));
    QVERIFY(pProject->configurationProperties(cUnknown).isEmpty());
    QVERIFY(!pProject->configurationProperty(cDebug, "X"));

    ProjectFile::Property cProperty;
    cProperty.value = "1";
    QVERIFY(pProject->setConfigurationProperty(cDebug, "X", cProperty));
    QVERIFY(pProject->projectFile()->isModified());
    QCOMPARE(pProject->configurationProperty(cDebug, "X")->value, std::string("1"));
    ProjectFile::Properties cCopy = pProject->configurationProperties(cDebug);
    QVERIFY(cCopy.contains("X"));
    // The set is returned by value: the change stays in cCopy, and the project still has "1".
    cCopy.find("X")->value = "changed in the copy";
    QCOMPARE(pProject->configurationProperty(cDebug, "X")->value, std::string("1"));

    pProject->removeConfigurationProperty(cDebug, "X");
    QVERIFY(!pProject->configurationProperty(cDebug, "X"));
    // Reset so that the checks below show the effect of the renames alone: one that finds no
    // configuration leaves the project unmodified, one that succeeds marks it.
    pProject->projectFile()->setModified(false);
    QVERIFY(!pProject->renameConfiguration(cUnknown, cUnknown + "2"));
    QVERIFY(!pProject->projectFile()->isModified());
    QVERIFY(pProject->renameConfiguration(cDebug, "kitres://{fix}/Checked"));
    QVERIFY(pProject->projectFile()->isModified());
    QVERIFY(pProject->projectFile()->configurations().contains("kitres://{fix}/Checked"));
    QVERIFY(!pProject->projectFile()->configurations().contains(cDebug));
}

void TestProject::settingsWithoutTargets_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QStringList>("kept");
    const QString cTarget = QStringLiteral("ProjectExplorer.Project.Target.");
    QVariantMap cThree{{"ProjectExplorer.Project.ActiveTarget", 1},
                       {"ProjectExplorer.Project.TargetCount", 3},
                       {cTarget + "0", 1}, {cTarget + "1", 1}, {cTarget + "2", 1}, {cTarget + "3", 1}, {"Other", 2}};
    // The count of 3 covers the keys ending in 0, 1 and 2, which go together with the count and
    // the active target. The key ending in 3 lies beyond the count and stays. A QVariantMap sorts
    // its keys, so "Other" comes first.
    QTest::newRow("three targets, a fourth key stays") << cThree << QStringList({"Other", cTarget + "3"});
    QTest::newRow("no count") << QVariantMap{{cTarget + "0", 1}, {"Other", 2}} << QStringList({"Other", cTarget + "0"});
    // A text that is not a number converts to 0, so the count itself is removed but no target key
    // is.
    QTest::newRow("count not a number")
        << QVariantMap{{"ProjectExplorer.Project.TargetCount", "x"}, {cTarget + "0", 1}} << QStringList({cTarget + "0"});
}

void TestProject::settingsWithoutTargets()
{
    QFETCH(QVariantMap, map);
    QFETCH(QStringList, kept);
    QCOMPARE(ZelkProject::stripTargets(map).keys(), kept);
}

void TestProject::savePrompts_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("suppress");
    // An empty save text means that no save box is expected, and a revert of 0 that no revert box
    // is. The revert box comes only after "Cancel", and "Yes" in it clears the modified state.
    QTest::addColumn<QString>("save");
    QTest::addColumn<int>("revert");
    QTest::addColumn<bool>("modifiedAfter");
    QTest::newRow("unchanged") << false << false << QString() << 0 << false;
    QTest::newRow("suppressed") << true << true << QString() << 0 << true;
    QTest::newRow("saved") << true << false << "Save All" << 0 << false;
    QTest::newRow("cancelled, reverted") << true << false << "Cancel" << int(QMessageBox::Yes) << false;
    QTest::newRow("cancelled, kept") << true << false << "Cancel" << int(QMessageBox::No) << true;
}

// Storing the settings of a modified project offers to save it, and to revert it when the save is cancelled;
// a revert leaves the other projects' changes alone.
void TestProject::savePrompts()
{
    QFETCH(bool, modified);
    QFETCH(bool, suppress);
    QFETCH(QString, save);
    QFETCH(int, revert);
    QFETCH(bool, modifiedAfter);
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    ZelkProject* pOther = open("b.x2p", projectText({"b.c"}));
    QVERIFY(pProject && pOther);
    pProject->projectFile()->setModified(modified);
    pOther->projectFile()->setModified(true);
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(suppress);
    {
        // The answers are registered before toMap(), which shows the boxes and blocks until they
        // are closed. wait() then confirms that the registered boxes did appear.
        TestSupport::DialogAnswerer cDialogs;
        if (!save.isEmpty())
            cDialogs.button(save).withText("Save Changes");
        if (revert)
            cDialogs.button(QMessageBox::StandardButton(revert)).withText("Revert Changes");
        const QVariantMap cMap = pProject->toMap();
        QVERIFY(cDialogs.wait());
        QVERIFY(!cMap.contains("ProjectExplorer.Project.TargetCount"));
    }
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
    QCOMPARE(pProject->projectFile()->isModified(), modifiedAfter);
    // "Save All" includes the other project. In the remaining rows it stays modified, also when
    // the first project is reverted.
    QCOMPARE(pOther->projectFile()->isModified(), save != "Save All");
}

// Switching the kit of one project switches the other projects to it, creating the target they miss.
void TestProject::kitChangeSpreads()
{
    ZelkProject* pFirst = open("a.x2p", projectText({"main.c"}));
    QByteArray cOnlyFixture = projectText({"b.c"});
    // Cuts the second kit's record out, so this project starts with one target. The size check
    // below would fail if the text had not matched.
    cOnlyFixture.replace(configuration(g_cSecondKit, "Debug", "build", "device"), "");
    ZelkProject* pSecond = open("b.x2p", cOnlyFixture);
    QVERIFY(pFirst && pSecond);
    QCOMPARE(pSecond->targets().size(), 1);
    QVERIFY(!pFirst->projectFile()->isModified());

    // NoCascade keeps the host from passing the change on, so the switch in the other project is
    // the work of the project type.
    SessionManager::setActiveTarget(pFirst, pFirst->target(m_pSecondKit), SetActive::NoCascade);
    QCOMPARE(pFirst->activeKitName(), std::string(g_cSecondKit));
    QVERIFY(pFirst->projectFile()->isModified());
    QVERIFY(pSecond->target(m_pSecondKit));
    QCOMPARE(pSecond->activeTarget(), pSecond->target(m_pSecondKit));
}

void TestProject::newTargetsFollowDeployChoice_data()
{
    QTest::addColumn<bool>("spread");
    QTest::newRow("kit change spread from another project") << true;
    QTest::newRow("target added in the Projects mode") << false;
}

// A target the project did not make from its file (a kit change of another project, or the user's) offers the
// file's deploy targets, and the deploy target chosen on it is written to the project file.
void TestProject::newTargetsFollowDeployChoice()
{
    QFETCH(bool, spread);
    ZelkProject* pFirst = open("a.x2p", projectText({"main.c"}));
    QByteArray cOnlyFixture = projectText({"b.c"});
    cOnlyFixture.replace(configuration(g_cSecondKit, "Debug", "build", "device"), "");
    ZelkProject* pSecond = open("b.x2p", cOnlyFixture);
    QVERIFY(pFirst && pSecond);
    QVERIFY(!pSecond->target(m_pSecondKit));
    // Both ways give the project a target for which it has no record. In the first it is created
    // by the spread from the other project, in the second by the host's own calls, as when a user
    // adds it.
    if (spread)
        SessionManager::setActiveTarget(pFirst, pFirst->target(m_pSecondKit), SetActive::NoCascade);
    else
        pSecond->addTarget(pSecond->createTarget(m_pSecondKit));
    Target* pTarget = pSecond->target(m_pSecondKit);
    QVERIFY(pTarget && pTarget->activeBuildConfiguration());
    QCOMPARE(names(pTarget->deployConfigurations()), QStringList({"device", "board"}));

    // The two choices are made one after the other, so whichever one is active at the start, at
    // least one round is a real change.
    for (const QString& cChoice : {QStringLiteral("board"), QStringLiteral("device")}) {
        DeployConfiguration* pChosen = nullptr;
        for (DeployConfiguration* pDeploy : pTarget->deployConfigurations())
            if (pDeploy->displayName() == cChoice)
                pChosen = pDeploy;
        SessionManager::setActiveDeployConfiguration(pTarget, pChosen, SetActive::NoCascade);
        // The model has the choice at once; the part below checks that it also reaches the saved
        // text.
        QCOMPARE(pSecond->projectFile()->configurationTarget(pTarget->activeBuildConfiguration()), cChoice);
        QVERIFY(pSecond->projectFile()->save(nullptr));
        const QString cSaved = QString::fromUtf8(ProjectFileFixture::readFile(path("b.x2p")));
        // Name and kit are escaped because the identity contains braces. The lazy match finds the
        // first target element after the record's start, and the dot also matches line breaks, as
        // the record may span several lines. Without a match the captured text is empty and the
        // comparison fails.
        const QRegularExpression cRecord(
            QStringLiteral("<configuration name=\"%1\" kit=\"%2\".*?<target>([^<]*)</target>")
                .arg(QRegularExpression::escape(pTarget->activeBuildConfiguration()->displayName()),
                     QRegularExpression::escape(g_cSecondKit)),
            QRegularExpression::DotMatchesEverythingOption);
        QCOMPARE(cRecord.match(cSaved).captured(1), cChoice);
    }
}

void TestProject::buildConfigurationChange()
{
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    Target* pTarget = pProject->activeTarget();
    // The first build configuration is Debug, while Release is active after the load. The choice
    // becomes the project's default, and the target name changes from "board" to the "device" of
    // Debug.
    SessionManager::setActiveBuildConfiguration(pTarget, pTarget->buildConfigurations().at(0), SetActive::NoCascade);
    QCOMPARE(pProject->projectFile()->defaultConfiguration(), QStringLiteral("Debug"));
    QCOMPARE(ZelkProject::targetName(pTarget), QStringLiteral("device"));
}

void TestProject::deploySteps_data()
{
    QTest::addColumn<bool>("deploy");
    QTest::addColumn<QString>("deployProject");
    QTest::addColumn<QStringList>("steps");
    // A deploy project takes precedence over the deploy bit: with both there is one project step
    // and no device step. It also needs no bit of its own.
    QTest::newRow("deploy bit") << true << QString() << QStringList({"device"});
    QTest::newRow("deploy project") << true << QStringLiteral("other") << QStringList({"project"});
    QTest::newRow("project without bit") << false << QStringLiteral("other") << QStringList({"project"});
    QTest::newRow("neither") << false << QString() << QStringList();
}

// The step list follows the configuration; repeated set-ups never duplicate a step.
void TestProject::deploySteps()
{
    QFETCH(bool, deploy);
    QFETCH(QString, deployProject);
    QFETCH(QStringList, steps);
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    BuildConfiguration* pBuild = pProject->activeTarget()->activeBuildConfiguration();
    DeployConfiguration* pDeploy = pProject->activeTarget()->activeDeployConfiguration();
    QVERIFY(pBuild && pDeploy);
    // The first round sets the deploy project "first", so each row starts its second round with a
    // project step in the list. The expected steps then also show that an outdated step is
    // removed, and the doubled set-up shows that none is added twice.
    for (const bool bFirst : {true, false}) {
        pProject->setConfigurationFlags(pBuild, Morvanth::Vrn::Projects::OptionBuild
                                                    | (deploy ? Morvanth::Vrn::Projects::OptionDeploy : 0));
        pProject->setDeployProject(pBuild, bFirst ? QStringLiteral("first") : deployProject);
        pProject->setupDeployConfiguration(pDeploy);
        pProject->setupDeployConfiguration(pDeploy);
    }
    QCOMPARE(stepKinds(pDeploy), steps);
}

void TestProject::treeForm_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("tree");
    QTest::newRow("20 files: list") << 20 << false;
    QTest::newRow("21 files: tree") << 21 << true;
}

// The automatic tree type is decided by the number of files at the first build and kept afterwards.
void TestProject::treeForm()
{
    QFETCH(int, count);
    QFETCH(bool, tree);
    QStringList cFiles;
    // The files alternate between src/m0 and src/m1, so the tree form has two folders. They are
    // not created on disk, as the nodes are made from the paths in the project.
    for (int i = 0; i < count; ++i)
        cFiles.append(QStringLiteral("src/m%1/f%2.c").arg(i % 2).arg(i));
    ZelkProject* pProject = open("a.x2p", projectText(cFiles));
    QVERIFY(pProject);
    pProject->rebuildFileNodes();
    ProjectNode* pRoot = pProject->rootProjectNode();
    QVERIFY(pRoot);
    // Type 1 is the tree and 2 the list. In a list the files hang directly below the root. In a
    // tree the root has no files, and the two folder nodes are subtracted from the total below to
    // leave the files.
    QCOMPARE(pProject->projectFile()->treeType(), tree ? 1 : 2);
    QCOMPARE(pRoot->fileNodes().size(), tree ? 0 : count);
    QCOMPARE(ZelkProject::allNodes(pRoot).size() - (tree ? 2 : 0), count);
    QCOMPARE(pProject->rootFolder(), m_cEnvironment.projectFolder());
    QCOMPARE(pProject->treeFiles().size(), count);
    const QString cFirst = path("src/m0/f0.c");
    Node* pNode = pProject->findNode(cFirst);
    QVERIFY(pNode);
    QCOMPARE(pNode->parentFolderNode()->filePath().toString(), tree ? path("src/m0") : pRoot->filePath().toString());

    // For the tree this takes 21 files down to 20, a number that would give a list if the form
    // were decided again.
    QVERIFY(pProject->removeFiles({cFirst}, nullptr));
    pProject->rebuildFileNodes();
    QCOMPARE(pProject->projectFile()->treeType(), tree ? 1 : 2);
    QVERIFY(!pProject->findNode(cFirst));
}

void TestProject::treeFormSaved_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("written");
    // Both rows cross the limit after the form has been chosen: 20 files become 21 and stay a
    // list, 21 become 20 and stay a tree.
    QTest::newRow("20 files, one added: still a list") << 20 << true << 2 << QByteArray("type=\"list\"");
    QTest::newRow("21 files, one removed: still a tree") << 21 << false << 1 << QByteArray("type=\"tree\"");
}

// The form the first tree build chose is saved with the project, so the next session keeps it whatever the
// number of files has become.
void TestProject::treeFormSaved()
{
    QFETCH(int, count);
    QFETCH(bool, add);
    QFETCH(int, type);
    QFETCH(QByteArray, written);
    QStringList cFiles;
    for (int i = 0; i < count; ++i)
        cFiles.append(QStringLiteral("src/m%1/f%2.c").arg(i % 2).arg(i));
    ZelkProject* pProject = open("a.x2p", projectText(cFiles));
    QVERIFY(pProject);
    pProject->rebuildFileNodes();
    QCOMPARE(pProject->projectFile()->treeType(), type);
    if (add)
        QVERIFY(pProject->addFile(path("src/extra.c"), true, false));
    else
        QVERIFY(pProject->removeFiles({path("src/m0/f0.c")}, nullptr));
    QString cError;
    QVERIFY2(pProject->projectFile()->save(&cError), qPrintable(cError));
    QVERIFY(ProjectFileFixture::readFile(path("a.x2p")).contains(written));
    // Closing first makes the next open create a new project object, which knows the form only
    // from the saved text. open() cannot be used for it, since it would write the original text
    // over the file.
    m_cEnvironment.close();
    auto* pAgain = qobject_cast<ZelkProject*>(ProjectExplorerPlugin::openProject(path("a.x2p")).project());
    QVERIFY(pAgain);
    QSignalSpy cParsed(pAgain, &ZelkProject::parsingFinished);
    QVERIFY(!pAgain->isParsing() || cParsed.wait(TestSupport::scaledTime(5000)));
    pAgain->rebuildFileNodes();
    QCOMPARE(pAgain->projectFile()->treeType(), type);
}

void TestProject::commonFolder_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("common");
    QTest::newRow("one folder") << QStringList({"/p/src/a.c", "/p/src/b.c"}) << "/p/src";
    QTest::newRow("nested") << QStringList({"/p/src/a/x.c", "/p/src/b.c", "/p/src/a/y.c"}) << "/p/src";
    // The two paths share the text "/p/src", but that is not a folder of either, so the result
    // goes back to the last complete folder, "/p". Paths on different drives have nothing in
    // common and give an empty text, in either order.
    QTest::newRow("part of a name") << QStringList({"/p/src1/a.c", "/p/src2/b.c"}) << "/p";
    QTest::newRow("two drives") << QStringList({"c:/a/x.c", "d:/a/y.c"}) << "";
    QTest::newRow("two drives, reversed") << QStringList({"d:/a/y.c", "c:/a/x.c"}) << "";
    QTest::newRow("empty") << QStringList() << "";
}

void TestProject::commonFolder()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, common);
    QCOMPARE(ZelkProject::commonFolder(paths), common);
}

// Adding, removing and renaming through the project keep the project file, the list and the tree in step; a
// rename that fails on disk changes nothing.
void TestProject::fileOperations()
{
    const QString cMain = path("main.c");
    const QString cUtil = path("util.c");
    // Both files really exist, because a rename also moves the file on disk.
    QVERIFY(writeFile(cMain, "int main;") && writeFile(cUtil, "int u;"));
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    pProject->rebuildFileNodes();
    QVERIFY(pProject->findNode(cMain));

    QVERIFY(pProject->addFile(cUtil, true, false));
    // The node is there right after addFile(), without a rebuild by the test. Adding the same path
    // again is refused, and the list still has it once.
    QVERIFY(pProject->findNode(cUtil));
    QVERIFY(pProject->projectFile()->allFiles().contains(cUtil));
    QVERIFY(!pProject->addFile(cUtil, true, false));
    QCOMPARE(pProject->treeFiles().count(cUtil), 1);

    const QString cRenamed = path("renamed.c");
    QVERIFY(pProject->renameFile(cUtil, cRenamed));
    QVERIFY(QFileInfo::exists(cRenamed) && !QFileInfo::exists(cUtil));
    QVERIFY(pProject->findNode(cRenamed) && !pProject->findNode(cUtil));
    QVERIFY(pProject->projectFile()->allFiles().contains(cRenamed));
    QVERIFY(!pProject->projectFile()->allFiles().contains(cUtil));

    const QString cMissing = path("missing.c");
    // A file can be added without existing on disk. Its rename then fails there, and the old path
    // must remain in the project file, the list and the tree.
    QVERIFY(pProject->addFile(cMissing, true, false));
    QVERIFY(!pProject->renameFile(cMissing, path("other.c")));
    QVERIFY(pProject->findNode(cMissing));
    QVERIFY(pProject->projectFile()->allFiles().contains(cMissing));
    QVERIFY(pProject->treeFiles().contains(cMissing));
    QVERIFY(!pProject->projectFile()->allFiles().contains(path("other.c")));

    QStringList cNotRemoved;
    // The result is false because one path is unknown, but the known one is removed all the same.
    // The list returned names just the path that was not found.
    QVERIFY(!pProject->removeFiles({cRenamed, path("nowhere.c")}, &cNotRemoved));
    QCOMPARE(cNotRemoved, QStringList({path("nowhere.c")}));
    QVERIFY(!pProject->findNode(cRenamed));
    QVERIFY(!pProject->projectFile()->allFiles().contains(cRenamed));
    QVERIFY(!pProject->treeFiles().contains(cRenamed));
    QVERIFY(pProject->findNode(cMain));
}

// A file on a network share (tree form) marks the project and warns at every build; the tree is built all the
// same.
void TestProject::networkFiles()
{
    ZelkProject* pProject = open("a.x2p", projectText({"main.c"}));
    QVERIFY(pProject);
    // With a single file the automatic choice would be the list form, so the tree form is set by
    // hand before the first build.
    pProject->projectFile()->setTreeType(1);
    pProject->rebuildFileNodes();
    QVERIFY(!pProject->hasNetworkFiles());
    // Messages accumulate over the tests, so only those after this point are examined. Two
    // warnings are expected: one from the build within addFile() and one from the explicit build
    // after it.
    const int nBefore = Core::MessageManager::messages().size();
    const QString cRemote = QStringLiteral("//server/share/net.c");
    QVERIFY(pProject->addFile(cRemote, true, true));
    QVERIFY(pProject->findNode(cRemote));
    QVERIFY(pProject->hasNetworkFiles());
    pProject->buildFileNodes();
    const QStringList cNew = Core::MessageManager::messages().mid(nBefore);
    QCOMPARE(cNew.filter("contains files on the network.  Your IDE").size(), 2);
    QVERIFY(cNew.first().contains("(a.x2p)"));
}

// While one project shows its failure message, the other's load waits for the lock and follows after. (The
// bad file is XML without a project: one that cannot be read opens no project at all.)
void TestProject::loadsOneAfterTheOther()
{
    QVERIFY(writeFile(path("bad.x2p"), "<workspace name=\"broken\"/>"));
    QVERIFY(writeFile(path("good.x2p"), projectText({"main.c"})));
    // Captured by reference and filled only after openProjects() has returned. The failure box is
    // shown later, from the event loop, when the pointer is already set; the handler checks this
    // first.
    ZelkProject* pGood = nullptr;
    bool bDeferred = false;
    TestSupport::DialogAnswerer cDialogs(10000);
    cDialogs.run([&](QWidget* in_pBox) {
        QVERIFY(pGood && pGood->isParsing());
        // A second load is refused while the project is still waiting for its first.
        QVERIFY(!pGood->loadProject());
        QSignalSpy cParsed(pGood, &ZelkProject::parsingFinished);
        // Runs the event loop with the box still open, which gives the waiting project time to try
        // its load. It must still be parsing afterwards; closing the box then lets the load go on.
        QTest::qWait(1200);
        bDeferred = cParsed.isEmpty() && pGood->isParsing();
        static_cast<QMessageBox*>(in_pBox)->accept();
    }).withText("Failed opening project");
    const OpenProjectResult cResult = ProjectExplorerPlugin::openProjects({path("bad.x2p"), path("good.x2p")});
    QCOMPARE(cResult.projects().size(), 2);
    auto* pBad = qobject_cast<ZelkProject*>(cResult.projects().at(0));
    pGood = qobject_cast<ZelkProject*>(cResult.projects().at(1));
    QVERIFY(pBad && pGood);
    QSignalSpy cBad(pBad, &ZelkProject::parsingFinished);
    QVERIFY(cBad.wait(TestSupport::scaledTime(5000)));
    // The first argument of the signal is the success of the load, false for the bad project.
    QCOMPARE(cBad.at(0).at(0).toBool(), false);
    QVERIFY(cDialogs.wait());
    // A failed check inside the handler leaves only the handler, so this flag carries its result
    // out to the test.
    QVERIFY(bDeferred);
    QTRY_VERIFY_WITH_TIMEOUT(!pGood->isParsing(), TestSupport::scaledTime(5000));
    QCOMPARE(pGood->targets().size(), 2);
    QVERIFY(pBad->targets().isEmpty());
}

// A kit choice cancelled while one project loads does not keep a project opened later from asking.
void TestProject::kitChoiceAskedPerLoad()
{
    const QString cSource = QStringLiteral(PROJECT_DATA "/migration/cancelled.x2p");
    TestSupport::DialogAnswerer cDialogs;
    // Both boxes are registered up front and told apart by the file name in their text, because
    // open() waits for the load that shows them. The two projects have the same content, so an
    // answer remembered from the first would suppress the second box, and wait() would fail.
    cDialogs.reject().withText("first.x2p");
    cDialogs.reject().withText("second.x2p");
    ZelkProject* pFirst = open("first.x2p", ProjectFileFixture::readFile(cSource));
    QVERIFY(pFirst);
    ZelkProject* pSecond = open("second.x2p", ProjectFileFixture::readFile(cSource));
    QVERIFY(pSecond);
    QVERIFY(cDialogs.wait());
    QCOMPARE(pSecond->targets().size(), 1);
}

HOST_GUI_TEST_MAIN(TestProject)
#include "tst_project.moc"
