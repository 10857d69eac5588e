/*
 * Runs the project wizard factory against small templates written to a temporary folder, checking
 * how it expands template paths and which dialog it builds, and checks the debug manager's task
 * count. The environment, the factories and the templates are set up once and shared by the tests,
 * while projects are opened by the tests themselves and closed after each run. Path and dialog
 * tests load a fresh factory from one template folder and compare its result with a data row. The
 * order matters: the project must be open and made start-up before the factory is asked for
 * anything.
 */
#include "ShippedKit.h"
#include "TemplateFixture.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/wizards/ProjectWizardDialog.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"

#include "coreplugin/DocumentManager.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QThread>

using namespace Morvanth::Vrn::Projects::Wizards;
using ZelkProject = Morvanth::Vrn::Projects::Project;

// Templates with a start-up project of the plug-in's type open: its properties in template paths, and the
// dialog of an append template.
class TemplateProjectTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase() and cleanupTestCase() run once, init() and
    // cleanup() run around each data row, and a slot ending in _data supplies the rows of its
    // namesake.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void resolvePath_data();
    void resolvePath();
    void createDialog_data();
    void createDialog();
    void projectChoices_data();
    void projectChoices();
    void copyTasks();

private:
    // The project opened last becomes the start-up project, so a test that opens several must set
    // the start-up project again afterwards.
    ZelkProject* openProject(const QString& in_cName = QStringLiteral("Base"));

    ProjectFileFixture::Environment m_cEnvironment;
    // Filled in initTestCase() only after the environment has started, hence a pointer.
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    QTemporaryDir m_cTemplates;
};

void TemplateProjectTest::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    m_pFactories = std::make_unique<PluginKits::Factories>();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    // One project item, shared by the templates. The append templates hold it once and the
    // workspace template twice.
    const QByteArray cProject = "<item src=\"p.x2p\" type=\"project\">p.x2p</item>";
    // The two append templates differ only in their dependent: Base is a project the tests open,
    // App is one they never open. Only the workspace template gives its field a default, which is
    // why its dialog is expected to show Start and the append dialog untitled.
    TemplateFixture::write(m_cTemplates.path(),
                           {{"append/template.xml", TemplateFixture::templateText("<field name=\"project\"/>", cProject, "A",
                                                                                  "<dependent>Base</dependent>")},
                            {"appendApp/template.xml", TemplateFixture::templateText("<field name=\"project\"/>", cProject,
                                                                                     "A", "<dependent>App</dependent>")},
                            {"workspace/template.xml",
                             TemplateFixture::templateText("<field name=\"project\" default=\"Start\"/>", cProject + cProject)}});
    // The workspace template's dialog is expected to propose this folder as its path, the
    // TEMPLATES of createDialog_data().
    Core::DocumentManager::setProjectsDirectory(Utils::FileName::fromString(m_cTemplates.path()));
}

void TemplateProjectTest::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void TemplateProjectTest::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
}

void TemplateProjectTest::cleanup()
{
    // Closing must not stop at a save prompt in an unattended run. The prompt is switched back on
    // afterwards, so the setting does not leak into the next test.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// A project on the fixture kit whose configuration holds the properties DIR, LEAF and SELF (its own reference).
ZelkProject* TemplateProjectTest::openProject(const QString& in_cName)
{
    const QByteArray cText = OpenedProjects::projectText(
        {{ProjectFileFixture::g_cKit, "Debug"}}, {"device"},
        "<property name=\"DIR\">sub</property><property name=\"LEAF\">%DIR%/leaf</property>"
        "<property name=\"SELF\">y%SELF%</property>");
    // Gives null if the project could not be opened. The start-up project is then left alone and
    // the caller has to check the result.
    ZelkProject* pProject = OpenedProjects::open(m_cEnvironment.projectFolder() + '/' + in_cName + ".x2p", cText);
    if (pProject)
        ProjectExplorer::SessionManager::setStartupProject(pProject);
    return pProject;
}

void TemplateProjectTest::resolvePath_data()
{
    // BASE in the expected paths stands for the base folder that resolvePath() passes in.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("property") << "%DIR%/a" << "BASE/sub/a";
    // Expansion repeats on its own result: %LEAF%/a becomes %DIR%/leaf/a and then sub/leaf/a.
    QTest::newRow("property in a property") << "%LEAF%/a" << "BASE/sub/leaf/a";
    QTest::newRow("every occurrence, any case") << "%DIR%/%dir%" << "BASE/sub/sub";
    // The first unknown name stops the work, so even the known %DIR% behind it stays as written.
    QTest::newRow("not a property ends the expansion") << "%NOPE%/%DIR%" << "BASE/%NOPE%/%DIR%";
    // Each replacement turns %SELF% into y%SELF%, adding one y and leaving the reference in place.
    // The limit of 32 ends this, with 32 times y and the last reference unexpanded.
    QTest::newRow("own reference, 32 replacements") << "%SELF%" << "BASE/" + QString(32, 'y') + "%SELF%";
}

void TemplateProjectTest::resolvePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QVERIFY(openProject());
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(m_cTemplates.path()), m_cTemplates.path() + "/workspace"));
    QCOMPARE(cFactory.resolvePath("/base", path.toStdString(), false), QString(expected).replace("BASE", "/base"));
}

void TemplateProjectTest::createDialog_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("withProject");
    // The parts are joined with a bar, so "Start|TEMPLATES|" means a dialog without project
    // choices.
    QTest::addColumn<QString>("expected"); // name, path and choices of the dialog; empty: no dialog

    QTest::newRow("workspace template") << "workspace" << false << "Start|TEMPLATES|";
    QTest::newRow("append template, no project") << "append" << false << "";
    QTest::newRow("append template") << "append" << true << "untitled|PROJECTS|Base";
}

// The dialog a factory makes: a workspace template names the project after its field; an append template
// needs a start-up project and then offers the open projects.
void TemplateProjectTest::createDialog()
{
    QFETCH(QString, folder);
    QFETCH(bool, withProject);
    QFETCH(QString, expected);
    if (withProject)
        QVERIFY(openProject());
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(m_cTemplates.path()), m_cTemplates.path() + "/" + folder));
    // The answer is prepared before create(), so that it is ready when the message box comes up.
    // Rows that expect a dialog prepare none.
    TestSupport::DialogAnswerer cDialogs;
    if (expected.isEmpty())
        cDialogs.button(QMessageBox::Ok).withText("can only be appending to an existing workspace");
    std::unique_ptr<Core::BaseFileWizard> pWizard(
        cFactory.create(nullptr, Core::WizardDialogParameters(QString(), Core::Id(), {}, {}, {})));
    QVERIFY(cDialogs.wait());
    auto* pDialog = qobject_cast<ProjectWizardDialog*>(pWizard.get());
    // A refused template yields no dialog, and the cast of a null wizard is null too, so both
    // sides must agree before the dialog is read.
    QCOMPARE(!pDialog, expected.isEmpty());
    if (!pDialog)
        return;
    QStringList cChoices;
    if (auto* pBox = pDialog->findChild<QComboBox*>("projectComboBox")) {
        // A hidden box counts as no choices. isHidden() also works for a dialog that was never
        // shown, where isVisible() would be false for every child.
        for (int i = 0; !pBox->isHidden() && i < pBox->count(); ++i)
            cChoices << pBox->itemText(i);
    }
    // The root may end with a slash while the expected text has none, so one is cut off before
    // comparing.
    QString cRoot = Morvanth::Vrn::Projects::WorkspaceManager::instance()->workspaceRoot();
    if (cRoot.endsWith('/'))
        cRoot.chop(1);
    QString cExpected = expected;
    cExpected.replace("TEMPLATES", m_cTemplates.path()).replace("PROJECTS", cRoot);
    QCOMPARE(pDialog->projectName() + "|" + pDialog->path() + "|" + cChoices.join(','), cExpected);
    QCOMPARE(pDialog->selectedProject(), withProject ? QString("Base") : QString());
}

void TemplateProjectTest::projectChoices_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("startup");
    QTest::addColumn<QString>("current"); // the project tree's current project; empty: none
    QTest::addColumn<QStringList>("choices");

    // App is not open, so it adds no entry and the list holds just the two open projects.
    QTest::newRow("dependent not open") << "appendApp" << "Base" << "" << QStringList{"Base", "Other"};
    QTest::newRow("start-up project first") << "appendApp" << "Other" << "" << QStringList{"Other", "Base"};
    QTest::newRow("start-up project, then the dependent") << "append" << "Other" << "" << QStringList{"Other", "Base"};
    // Base is the start-up project, yet Other leads because it is current in the tree.
    QTest::newRow("current project first") << "appendApp" << "Base" << "Other" << QStringList{"Other", "Base"};
}

// An append template's list holds the open projects, the current or else the start-up one first and chosen.
void TemplateProjectTest::projectChoices()
{
    QFETCH(QString, folder);
    QFETCH(QString, startup);
    QFETCH(QString, current);
    QFETCH(QStringList, choices);
    QMap<QString, ZelkProject*> cProjects;
    for (const QString& cName : {QString("Base"), QString("Other")}) {
        cProjects.insert(cName, openProject(cName));
        QVERIFY(cProjects.value(cName));
    }
    // Opening left Other as the start-up project, so the row's choice is set here.
    ProjectExplorer::SessionManager::setStartupProject(cProjects.value(startup));
    // An empty name is not in the map, so value() gives null and the tree's current project is not
    // set.
    if (ZelkProject* pCurrent = cProjects.value(current)) {
        ProjectExplorer::ProjectTree::setCurrent(pCurrent->containerNode(), pCurrent);
        QCOMPARE(ProjectExplorer::ProjectTree::currentProject(), pCurrent);
    }
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(m_cTemplates.path()), m_cTemplates.path() + "/" + folder));
    std::unique_ptr<Core::BaseFileWizard> pWizard(
        cFactory.create(nullptr, Core::WizardDialogParameters(QString(), Core::Id(), {}, {}, {})));
    // The dialog has been built by now, so the tree's selection can be dropped. Doing it before
    // the checks below keeps it from outliving a failed one.
    ProjectExplorer::ProjectTree::setCurrent(nullptr, nullptr);
    auto* pDialog = qobject_cast<ProjectWizardDialog*>(pWizard.get());
    QVERIFY(pDialog);
    auto* pBox = pDialog->findChild<QComboBox*>("projectComboBox");
    QVERIFY(pBox);
    QStringList cShown;
    for (int i = 0; i < pBox->count(); ++i)
        cShown << pBox->itemText(i);
    QCOMPARE(cShown, choices);
    QCOMPARE(pBox->currentText(), choices.first());
    QCOMPARE(pDialog->selectedProject(), choices.first());
}

// The debug manager counts the background copies: after the last one the start-up project announces its files
// and the wizards may be rebuilt, once.
void TemplateProjectTest::copyTasks()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    ZelkProject* pProject = openProject();
    QVERIFY(pProject);
    QSignalSpy cFiles(pProject, &ProjectExplorer::Project::fileListChanged);
    QSignalSpy cFinished(&cManager, &Morvanth::Vrn::Debugger::DebugManager::tasksFinished);
    QThread cFirst;
    QThread cSecond;
    // The count goes by calls, not by threads: the second thread is watched twice, which makes 3.
    cManager.watchTask(&cFirst);
    cManager.watchTask(&cSecond);
    cManager.watchTask(&cSecond);
    QCOMPARE(cManager.taskCount(), 3);
    cFirst.start();
    cFirst.quit();
    QVERIFY(cFirst.wait(TestSupport::scaledTime(5000)));
    // The thread has ended, but the manager may hear of it only through the event loop, which
    // QTRY_COMPARE keeps running until the count drops from 3 to 2. Nothing may be announced yet.
    QTRY_COMPARE(cManager.taskCount(), 2);
    QCOMPARE(cFinished.size(), 0);
    // A copy that never started is taken off the count by hand.
    cManager.onTaskFinished();
    // The call by hand brought the count to 1, so the end of this thread must bring it to 0 and
    // send the signals.
    cSecond.start();
    cSecond.quit();
    QVERIFY(cSecond.wait(TestSupport::scaledTime(5000)));
    QTRY_COMPARE(cFinished.size(), 1);
    QCOMPARE(cManager.taskCount(), 0);
    QCOMPARE(cFiles.size(), 1);
    // A surplus call at zero must leave the count at 0 rather than take it below.
    cManager.onTaskFinished();
    QCOMPARE(cManager.taskCount(), 0);
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here
// at the end.
HOST_GUI_TEST_MAIN(TemplateProjectTest)
#include "tst_templateproject.moc"
