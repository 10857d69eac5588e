/*
 * Drives project templates through finishWizard and checks what is on disk, in the session and in
 * General Messages afterwards. initTestCase registers the kit, the editors and the project types
 * once. The tests then load a template into a ProjectWizardFactory, fill its dialog through
 * dialog() and finish it; createWorkspace does this for the demo workspace that several tests
 * build on. Copies go on in the background after the wizard returns, so tests wait for them before
 * they look at the files or let the temporary folder go. The session, the editors and the message
 * list are shared by the whole run, which is why closeAll empties the first two and the messages
 * are read from a noted position.
 */
#include "ShippedKit.h"
#include "config/Configurations.h"
#include "TemplateFixture.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/Workspace.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/wizards/FileCopy.h"
#include "vrn/wizards/ProjectWizardDialog.h"
#include "vrn/wizards/PropertyPage.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"
#include "ProjectMimeType.h"

#include "coreplugin/BaseFileWizard.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/FutureProgress.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/ProgressManager.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"

#include <QComboBox>
#include <QDirIterator>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>

using namespace Morvanth::Vrn::Projects::Wizards;
using Morvanth::Vrn::Debugger::DebugManager;
using ProjectExplorer::SessionManager;
using ZelkProject = Morvanth::Vrn::Projects::Project;

namespace {

// One address serves two lookups: the host kit is registered under it and Configurations finds the
// demo kit by it.
const char g_cDemoKit[] = "kitres://{74dea6cd-fe2a-463d-8901-05aade376796}";

// The files below the folder but the host's settings files of the opened projects (".user").
QStringList filesBelow(const QString& in_cFolder)
{
    QStringList cFiles;
    // Hidden files are included, so a temporary file left behind would show up in the lists
    // compared.
    QDirIterator itFile(in_cFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (itFile.hasNext()) {
        // Cuts the folder and the slash after it: below "/tmp/d" the file "/tmp/d/App/App.c"
        // becomes "App/App.c". The folder must therefore come without a slash at its end.
        const QString cFile = itFile.next().mid(in_cFolder.size() + 1);
        if (!cFile.endsWith(".user") && !cFile.endsWith(".settings"))
            cFiles << cFile;
    }
    // The iterator promises no order. Sorting is by character code, so "App.x2w" comes before
    // "App/App.c" ('.' is below '/') and capitals come before small letters; expected lists must
    // be written in that order.
    cFiles.sort();
    return cFiles;
}

// Gives the first open project with that display name, or null when there is none or when it is of
// another project class. Callers check the result before they use it.
ZelkProject* openProjectNamed(const QString& in_cName)
{
    for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
        if (pProject->displayName() == in_cName)
            return qobject_cast<ZelkProject*>(pProject);
    }
    return nullptr;
}

// One line pair of the copy report.
QString reportLines(const QString& in_cFrom, const QString& in_cFromStatus, const QString& in_cTo, const QString& in_cToStatus)
{
    // The four texts go in with one arg() call, so a '%' followed by a digit in a path is not
    // taken for a place marker.
    return QString("<b>FROM</b>: %1 [<b>%2</b>]<br/>-> <b>TO</b>: %3 [<b>%4</b>]<hr/>")
        .arg(in_cFrom, in_cFromStatus, in_cTo, in_cToStatus);
}

// Answers the question about unsaved projects with the button of that text ("Cancel": the box's own).
void answerSaveQuestion(TestSupport::DialogAnswerer& io_cDialogs, const QString& in_cAnswer, const QString& in_cText)
{
    if (in_cAnswer == "Cancel")
        io_cDialogs.button(QMessageBox::Cancel);
    else
        io_cDialogs.button(in_cAnswer);
    io_cDialogs.withText(in_cText);
}

} // namespace

// What follows the host's writing of a template's files: the copy report, the background copies, the patches and
// the opened workspace or project, through the host's own wizard flow.
class TemplatePostGenerateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init and cleanup around every data row, not just around every test function,
    // so each row starts with nothing open.
    void init();
    void cleanup();
    void workspaceTemplate();
    void boardNamesTheDevice_data();
    void boardNamesTheDevice();
    void appendTemplate();
    void appendTemplateWithoutApp_data();
    void appendTemplateWithoutApp();
    void appendTemplateAsksFirst_data();
    void appendTemplateAsksFirst();
    void targetsOutside();
    void unsavedProjects_data();
    void unsavedProjects();
    void writeFailures_data();
    void writeFailures();

private:
    void closeAll();
    // Runs the demo workspace template named App on the board with two modules into the folder; false when it
    // failed.
    bool createWorkspace(const QString& in_cFolder, const QString& in_cBoard = QStringLiteral("Dual board"));
    // The dialog of the factory's template with the name, folder, module instances and board given.
    std::unique_ptr<Core::BaseFileWizard> dialog(const ProjectWizardFactory& in_cFactory, const QString& in_cName,
                                                 const QString& in_cFolder, const QStringList& in_cModules = {},
                                                 const QString& in_cBoard = QStringLiteral("Dual board"));

    // Started before the kits and factories are set up and stopped last in cleanupTestCase, after
    // the project types are unregistered.
    ProjectFileFixture::Environment m_cEnvironment;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    // The text items open in editors.
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pEditors;
    // The canonical path, without links. Expected report lines are built from it and compared as
    // text.
    QString m_cKitRoot;
};

void TemplatePostGenerateTest::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    // Must come before a workspace is opened: the host picks the project class by MIME type, and
    // the Workspace class is registered for this type below.
    QVERIFY(TestSupport::addWorkspaceMimeType());
    // The demo kit's targets deploy to the IDE's device type, as in the IDE.
    ProjectExplorer::Kit* pKit = PluginKits::registerKit(g_cDemoKit);
    QVERIFY(pKit);
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pFactories = std::make_unique<PluginKits::Factories>();
    m_pEditors = std::make_unique<TextEditor::PlainTextEditorFactory>();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectExplorer::ProjectManager::registerProjectType<Morvanth::Vrn::Projects::Workspace>("text/x-zelk-workspace");
    m_cKitRoot = QFileInfo(QString(TestSupport::shippedKit(ZELK_DEMO_KIT))).canonicalFilePath();
}

void TemplatePostGenerateTest::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectExplorer::ProjectManager::unregisterProjectCreator("text/x-zelk-workspace");
    m_cEnvironment.stop();
}

void TemplatePostGenerateTest::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
}

void TemplatePostGenerateTest::cleanup()
{
    // Covers tests that stopped at a failed check and those that do not close things themselves.
    // After a test that called closeAll at its end there is nothing left to close.
    closeAll();
}

// Before a test's folder goes: the copies have ended and nothing is open to write into it.
void TemplatePostGenerateTest::closeAll()
{
    // With false the host closes modified editors without asking, so no dialog can hold up the
    // run.
    Core::EditorManager::closeAllEditors(false);
    // Waits in the event loop until the count is 0. A copy still running could write into a folder
    // that is being removed.
    QTRY_COMPARE(Morvanth::Vrn::FileCopy::runningCopies(), 0);
    // The prompt stays off over both closing calls, as tests may leave modified projects behind.
    // It is switched on again afterwards because later tests check that the question comes.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->closeAll();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

std::unique_ptr<Core::BaseFileWizard> TemplatePostGenerateTest::dialog(const ProjectWizardFactory& in_cFactory,
                                                                       const QString& in_cName, const QString& in_cFolder,
                                                                       const QStringList& in_cModules,
                                                                       const QString& in_cBoard)
{
    // The wizard has no parent, so the returned pointer is its only owner and the dialog goes with
    // it.
    std::unique_ptr<Core::BaseFileWizard> pWizard(
        in_cFactory.create(nullptr, Core::WizardDialogParameters(QString(), Core::Id(), {}, {}, {})));
    auto* pDialog = qobject_cast<ProjectWizardDialog*>(pWizard.get());
    // A wizard of another class gives null. The callers test for that before they finish the
    // wizard.
    if (!pDialog)
        return nullptr;
    // The folder is set only when one is given. With an empty one the dialog keeps the path it
    // starts with, which the append tests rely on to add to the open workspace.
    pDialog->setProjectName(in_cName);
    if (!in_cFolder.isEmpty())
        pDialog->setPath(in_cFolder);
    auto* pTable = pDialog->propertyPage()->findChild<QTableWidget*>("tableWidget");
    // Tries the board on every row that has a combo box in column 1. Setting the text of a box
    // that cannot be edited does nothing when the text is not among its items, so boxes for other
    // properties keep their choice.
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        if (auto* pBoard = qobject_cast<QComboBox*>(pTable->cellWidget(nRow, 1)))
            pBoard->setCurrentText(in_cBoard);
    }
    auto* pTree = pDialog->propertyPage()->findChild<QTreeWidget*>("treeWidget");
    // The page starts with one instance of each section.
    for (int i = 0; i < in_cModules.size(); ++i) {
        // For "alpha" and "beta" the first name goes into the instance that is already there. At i
        // = 1 the tree still has one item, so the button is clicked to make the second before the
        // next line uses it.
        if (i >= pTree->topLevelItemCount())
            pDialog->propertyPage()->findChild<QPushButton*>("pushButton_add")->click();
        // The first child of an instance holds its name, with the value in column 1. With no
        // module names the loop does not run and the page keeps its defaults.
        pTree->topLevelItem(i)->child(0)->setText(1, in_cModules[i]);
    }
    return pWizard;
}

bool TemplatePostGenerateTest::createWorkspace(const QString& in_cFolder, const QString& in_cBoard)
{
    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    const Morvanth::Config::Configurations::Kit* pKit = Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit);
    // Both an unknown kit and a template that does not load end here with false, before any dialog
    // is made.
    if (!pKit || !cFactory.load(*pKit, m_cKitRoot + "/templates/workspace"))
        return false;
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "App", in_cFolder, {"alpha", "beta"}, in_cBoard);
    QString cError;
    // The null test comes first, so a dialog that could not be made counts as failed. The error
    // text is printed because the callers see nothing but the bool.
    const bool bDone = pWizard && cFactory.finishWizard(pWizard.get(), &cError);
    if (!cError.isEmpty())
        qWarning("%s", qPrintable(cError));
    return bDone;
}

// The demo workspace template with everything it does: report, files, patches per section instance, the opened
// workspace and, after it, the copies that the debug manager counts.
void TemplatePostGenerateTest::workspaceTemplate()
{
    // Made before the wizard runs, with the spy connected at once, so that the start of the copies
    // is counted and their end cannot be missed.
    DebugManager cManager;
    QSignalSpy cTasksFinished(&cManager, &DebugManager::tasksFinished);
    QTemporaryDir cDir;
    // The temporary folder may be reached through a link. The canonical form is used because the
    // report contains full paths that are compared as text.
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    const QString cOutput = cFolder + "/App";
    // Tasks and messages of earlier tests stay in the host's lists. These two sizes mark where the
    // ones of this test begin.
    const int nTasks = Core::ProgressManager::tasks().size();
    const int nMessages = Core::MessageManager::messages().size();
    TestSupport::DialogAnswerer cNoDialogs;
    QVERIFY(createWorkspace(cFolder));
    // Checked before the event loop runs again: both copies, doc and lib, still count when the
    // wizard returns.
    QCOMPARE(cManager.taskCount(), 2);
    // Only the workspace manager's own lines: no warning.
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    QVERIFY2(!cMessages.contains("WARNING") && !cMessages.contains("doesn't exist"), qPrintable(cMessages));

    const QString cTemplate = m_cKitRoot + "/templates/workspace";
    const QString cOk = "<font color='#008000'>OK</font>";
    // The output folder is new, so a target that already exists was made earlier in this same run.
    // The status describes the target and does not mean that the wizard failed.
    const QString cExists = "<font color='#800000'>ALREADY EXISTS</font>";
    QString cReport = "The following files and folders were copied to make '<b>" + cOutput + "</b>'....<hr/>";
    // Source, target and status of each report line, in the order of the report. A search target
    // such as "lib~lib.h" is listed as the template writes it and not as the file it finds. The
    // files of the modules alpha and beta are made too but have no line here.
    const QList<QStringList> cItems{{"workspace.x2w", "App.x2w", cExists},
                                    {"app/app.x2p", "App/App.x2p", cOk},
                                    {"app/app.c", "App/App.c", cExists},
                                    {"app/app.h", "App/App.h", cOk},
                                    {"app/app_cpu0.asm", "App/App_cpu0.asm", cOk},
                                    {"app/app_cpu1.asm", "App/App_cpu1.asm", cOk},
                                    {"app/readme.txt", "App/readme.txt", cOk},
                                    {"lib/lib.x2p", "lib/lib.x2p", cOk},
                                    {"lib/lib.c", "lib/lib.c", cOk},
                                    {"lib/lib.h", "lib/lib.h", cOk},
                                    {"doc", "doc", cOk},
                                    {"patches/title.txt", "App/readme.txt", cOk},
                                    {"patches/author.txt", "App/readme.txt", cOk},
                                    {"patches/cores.txt", "lib~lib.h", cOk},
                                    {"doc", "doc", cOk},
                                    {"lib", "lib/original", cOk}};
    for (const QStringList& cItem : cItems)
        cReport += reportLines(cTemplate + '/' + cItem[0], cOk, cOutput + '/' + cItem[1], cItem[2]);
    cReport += "<b>END OF LIST</b><hr/>";
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cOutput + "/copied.html")), cReport);

    // Several patches land in this one file, so the comparison covers their order as well. The
    // module lines follow the order of the instances and count from 1.
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cOutput + "/App/readme.txt")),
             QString("# App\nApp for the dual board.\nModules:\n- alpha (module 1)\n- beta (module 2)\nNotes by Demo\n"));
    // The patch goes inside the include guard, before its closing line, and the 2 comes from the
    // board chosen: "Dual board".
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cOutput + "/lib/lib.h")),
             QString("#ifndef LIB_H\n#define LIB_H\n\nint lib_scale(int value);\n\n/* for boards with 2 core(s) */\n#endif\n"));
    QStringList cOpen;
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        cOpen << pProject->displayName();
    // Sorted because the session's order is not what is tested. Capitals sort before small
    // letters, hence "Lib" before "alpha".
    cOpen.sort();
    QCOMPARE(cOpen, QStringList({"App", "Lib", "alpha", "beta"}));

    // The copies: the template's doc folder, and of lib only what generation did not make and the skip spares.
    QTRY_COMPARE(cTasksFinished.size(), 1);
    QCOMPARE(cManager.taskCount(), 0);
    QCOMPARE(filesBelow(cOutput),
             QStringList({"App.x2w", "App/App.c", "App/App.h", "App/App.x2p", "App/App_cpu0.asm", "App/App_cpu1.asm",
                          "App/readme.txt", "alpha/alpha.x2p", "alpha/alpha_cpu0.asm", "beta/beta.x2p",
                          "beta/beta_cpu0.asm", "copied.html", "doc/readme.txt", "lib/lib.c", "lib/lib.h", "lib/lib.x2p",
                          "lib/original/notes.txt"}));
    // Skips the tasks of earlier tests, so that index 0 and 1 are the two copies of this one.
    const QList<Core::FutureProgress*> cTasks = Core::ProgressManager::tasks().mid(nTasks);
    QCOMPARE(cTasks.size(), 2);
    // Joining both titles lets a single comparison check the texts and the order in which the
    // copies were started.
    QCOMPARE(cTasks[0]->title() + '|' + cTasks[1]->title(), QString("Copying doc files|Copying lib files"));
    // The progress entries may finish a little later than the manager's signal, so they are waited
    // for separately before their texts are read.
    QTRY_VERIFY(cTasks[0]->isFinished() && cTasks[1]->isFinished());
    QCOMPARE(cTasks[0]->statusText() + '|' + cTasks[1]->statusText(), QString("Copy Complete|Copy Complete"));
    // Needed here and not just in cleanup(): cDir is removed when this function returns, and
    // cleanup() runs after that.
    closeAll();
}

void TemplatePostGenerateTest::boardNamesTheDevice_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("device");
    QTest::newRow("Solo board") << "Solo board" << "device://sim/solo";
    QTest::newRow("Dual board") << "Dual board" << "device://sim/dual";
}

// The new workspace's projects start on the device of the board chosen, shown in the status bar and stored;
// General Messages says which device each got.
void TemplatePostGenerateTest::boardNamesTheDevice()
{
    QFETCH(QString, board);
    QFETCH(QString, device);
    // With a single device each project would start on it whatever board was chosen, and the test
    // would prove nothing.
    QVERIFY(Morvanth::Config::Configurations::instance()->devices(true, true, g_cDemoKit).size() >= 2);
    DebugManager cManager;
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    const int nMessages = Core::MessageManager::messages().size();
    TestSupport::DialogAnswerer cNoDialogs;
    QVERIFY(createWorkspace(cFolder, board));
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    for (const QString& cName : QStringList{"App", "Lib", "alpha", "beta"}) {
        ZelkProject* pProject = openProjectNamed(cName);
        QVERIFY2(pProject && pProject->activeTarget(), qPrintable(cName));
        // The target's name may be filled in only after the wizard has returned, so it is waited
        // for before the device is asked for.
        QTRY_VERIFY(!ZelkProject::targetName(pProject->activeTarget()).isEmpty());
        QCOMPARE(QString::fromStdString(pProject->deviceURI(pProject->activeTarget(), false)), device);
        // The part [^\n]* keeps the match within one line. Otherwise the name of one project could
        // be paired with the device reported for another. The device is escaped since it is plain
        // text and not a pattern.
        const QRegularExpression cSaid('\'' + cName + "'[^\n]*" + QRegularExpression::escape(device));
        QVERIFY2(cMessages.contains(cSaid), qPrintable(cMessages));
    }
    // value(2) gives null when there are fewer than three widgets, so a changed status bar fails
    // the next check instead of crashing.
    const auto* pShown = qobject_cast<QComboBox*>(cManager.statusWidgets().value(2));
    QVERIFY(pShown);
    QCOMPARE(pShown->currentText(), device);
    // The '>' and the closing tag around the device make sure that it is the whole value of an
    // item and not part of a longer one. In the path the first "App" is the workspace folder and
    // the second the project's.
    QVERIFY(TestSupport::readBytes(cFolder + "/App/App/App.settings").contains(">" + device.toUtf8() + "</item>"));
    closeAll();
}

// An append template with a project chosen: the new project becomes its dependency, the start-up project stays,
// and the project patch changes the open project's file, which is then read again.
void TemplatePostGenerateTest::appendTemplate()
{
    TestSupport::DialogAnswerer cNoDialogs;
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    QVERIFY(createWorkspace(cFolder));
    // The workspace's own copies must be over first, so that what changes from here on comes from
    // the module template.
    QTRY_COMPARE(Morvanth::Vrn::FileCopy::runningCopies(), 0);
    ZelkProject* pApp = openProjectNamed("App");
    QVERIFY(pApp);
    // Set explicitly so that the later check, that the new project does not take over as start-up
    // project, has a known value to compare with.
    SessionManager::setStartupProject(pApp);
    ZelkProject* pLib = openProjectNamed("Lib");
    QVERIFY(pLib);

    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit),
                          m_cKitRoot + "/templates/module"));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "Extra", QString());
    QVERIFY(pWizard);
    // Nothing was chosen in the dialog by the test: App is what it offers by itself.
    QCOMPARE(qobject_cast<ProjectWizardDialog*>(pWizard.get())->selectedProject(), QString("App"));
    // Connected just before the wizard is finished, so earlier reads of the project file are not
    // counted.
    QSignalSpy cReloaded(pApp->projectFile(), &Morvanth::Vrn::Projects::ProjectFile::buildFileNodeTree);
    QString cError;
    QVERIFY2(cFactory.finishWizard(pWizard.get(), &cError), qPrintable(cError));

    ZelkProject* pExtra = openProjectNamed("Extra");
    QVERIFY(pExtra);
    QVERIFY(SessionManager::hasDependency(pApp, pExtra));
    // Lib is open as well, so this shows that only the chosen project gets the dependency.
    QVERIFY(!SessionManager::hasDependency(pLib, pExtra));
    QCOMPARE(SessionManager::startupProject(), pApp);
    const QByteArray cApp = TestSupport::readBytes(pApp->projectFilePath().toString());
    // The patch has to stand directly before the closing tag, with nothing after it. The file's
    // text is shown when the check fails.
    QVERIFY2(cApp.endsWith("    <!-- uses Extra -->\n</project>\n"), cApp.constData());
    // At least one new read is required. How many times the tree is rebuilt is left open.
    QVERIFY(cReloaded.size() >= 1);
    // A patched file that was not read again, or a project still marked as changed, could later
    // overwrite the patch when it is saved.
    QVERIFY(!pApp->projectFile()->isModified());
    QCOMPARE(TestSupport::readBytes(pLib->projectFilePath().toString()).count("uses Extra"), 0);
    closeAll();
}

void TemplatePostGenerateTest::appendTemplateWithoutApp_data()
{
    QTest::addColumn<bool>("chosenCloses");
    QTest::newRow("the start-up project chosen") << false;
    QTest::newRow("the chosen project closed before Finish") << true;
}

// In a workspace without App the module template offers the open projects, the start-up one first; the new
// project becomes its dependency, or General Messages says plainly that no project depends on it.
void TemplatePostGenerateTest::appendTemplateWithoutApp()
{
    QFETCH(bool, chosenCloses);
    TestSupport::DialogAnswerer cNoDialogs;
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    QVERIFY(createWorkspace(cFolder));
    QTRY_COMPARE(Morvanth::Vrn::FileCopy::runningCopies(), 0);
    ZelkProject* pApp = openProjectNamed("App");
    QVERIFY(pApp);
    // Takes App out of the session but leaves its files on disk, so the template still could find
    // an App file there while no such project is open. pApp is not used after this.
    SessionManager::removeProject(pApp);
    ZelkProject* pLib = openProjectNamed("Lib");
    QVERIFY(pLib);
    SessionManager::setStartupProject(pLib);

    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit),
                          m_cKitRoot + "/templates/module"));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "Extra", QString());
    QVERIFY(pWizard);
    auto* pBox = pWizard->findChild<QComboBox*>("projectComboBox");
    QVERIFY(pBox);
    QStringList cChoices;
    for (int i = 0; i < pBox->count(); ++i)
        cChoices << pBox->itemText(i);
    // value(0) gives an empty text for an empty box, so the comparison fails instead of reading
    // past the end.
    QCOMPARE(cChoices.value(0), QString("Lib"));
    QVERIFY2(!cChoices.contains("App"), qPrintable(cChoices.join(',')));
    // The choice is made while Lib is still open. In the second row Lib is removed after this
    // point, so the dialog holds the name of a project that is gone when it finishes.
    QCOMPARE(qobject_cast<ProjectWizardDialog*>(pWizard.get())->selectedProject(), QString("Lib"));
    if (chosenCloses)
        SessionManager::removeProject(pLib);
    // Noted after the removal, so that only messages of the finishing wizard are searched.
    const int nMessages = Core::MessageManager::messages().size();
    QString cError;
    QVERIFY2(cFactory.finishWizard(pWizard.get(), &cError), qPrintable(cError));

    ZelkProject* pExtra = openProjectNamed("Extra");
    QVERIFY(pExtra);
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    const QString cNoDependent = "The new project 'Extra' was added to the workspace, but no project depends on it: "
                                 "the chosen project 'Lib' is not open.";
    // The wizard succeeds in both rows: a missing dependent is reported and does not undo the new
    // project. pLib is used only in the branch where it was not removed.
    if (chosenCloses) {
        QVERIFY2(cMessages.contains(cNoDependent), qPrintable(cMessages));
    } else {
        QVERIFY(SessionManager::hasDependency(pLib, pExtra));
        QVERIFY2(!cMessages.contains("no project depends on it"), qPrintable(cMessages));
    }
    QVERIFY2(!cMessages.contains("cannot be read"), qPrintable(cMessages));
    closeAll();
}

void TemplatePostGenerateTest::appendTemplateAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("editKept"); // the unsaved edit of App is in memory afterwards
    QTest::addColumn<QString>("patch"); // how the template's project patch names App's file

    QTest::newRow("save it") << "Save All" << true << true << "App.x2p";
    QTest::newRow("drop it") << "Do Not Save" << true << false << "App.x2p";
    // Cancel is the only answer that generates nothing. The edit survives in memory as it does
    // after saving, but the file on disk keeps its old bytes.
    QTest::newRow("cancel") << "Cancel" << false << true << "App.x2p";
    QTest::newRow("save it, named by its path") << "Save All" << true << true << "App/App.x2p";
    QTest::newRow("cancel, named by its path") << "Cancel" << false << true << "App/App.x2p";
    // The bare name, the path and the search all mean the same open project. The question has to
    // come for each form, or the reload would drop the edit without asking.
    QTest::newRow("save it, found by a search") << "Save All" << true << true << "~App.x2p";
}

// An append template that patches and reloads an open project with unsaved edits asks about them first, as a
// workspace template does: saved, they are in the patched file; a cancel generates nothing and keeps them.
void TemplatePostGenerateTest::appendTemplateAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(bool, created);
    QFETCH(bool, editKept);
    QFETCH(QString, patch);
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    {
        // The inner block ends this answerer before the one with the real answer is made below, so
        // the two are never active together.
        TestSupport::DialogAnswerer cNoDialogs;
        QVERIFY(createWorkspace(cFolder));
    }
    const QString cModule = m_cKitRoot + "/templates/module";
    QByteArray cTemplate = TestSupport::readBytes(cModule + "/template.xml");
    // Checked first because replace() does nothing when the text is not found. The rows would then
    // all run with the shipped patch target and still could pass.
    QVERIFY(cTemplate.contains(">App.x2p</patch>"));
    cTemplate.replace(">App.x2p</patch>", ">" + patch.toUtf8() + "</patch>");
    const QString cTemplateFolder = cFolder + "/module";
    // A template folder of its own lets the patch target vary while the shipped kit stays as it
    // is.
    TemplateFixture::write(cTemplateFolder, {{"template.xml", cTemplate},
                                             {"module.x2p", TestSupport::readBytes(cModule + "/module.x2p")},
                                             {"module_cpu0.asm", TestSupport::readBytes(cModule + "/module_cpu0.asm")}});
    QTRY_COMPARE(Morvanth::Vrn::FileCopy::runningCopies(), 0);
    // A QPointer turns null when the project is deleted. The check after the wizard uses it to
    // show that an append keeps the same project object and does not open a new one.
    const QPointer<ZelkProject> pApp = openProjectNamed("App");
    QVERIFY(pApp);
    const QString cAdded = QFileInfo(pApp->projectFilePath().toString()).absolutePath() + "/added.c";
    TestSupport::writeBytes(cAdded, "int added;\n");
    QVERIFY(pApp->addFile(cAdded, true, true));
    // Without an unsaved change no question would come, and the waiting answer would never be
    // used.
    QVERIFY(pApp->projectFile()->isModified());
    // The bytes on disk before the wizard, still without added.c. After a cancel the file must
    // equal them exactly.
    const QByteArray cBefore = TestSupport::readBytes(pApp->projectFilePath().toString());

    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit), cTemplateFolder));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "Extra", QString());
    QVERIFY(pWizard);
    TestSupport::DialogAnswerer cDialogs;
    answerSaveQuestion(cDialogs, answer, "The template changes these project files, which are then read again. Save their changes first?");
    QString cError;
    QCOMPARE(cFactory.finishWizard(pWizard.get(), &cError), created);
    QVERIFY(cDialogs.wait());
    // Exactly one dialog, so the user is not asked a second time when the file is patched or read
    // again.
    QCOMPARE(cDialogs.seen().size(), 1);
    QVERIFY(pApp);
    const QByteArray cAfter = TestSupport::readBytes(pApp->projectFilePath().toString());
    // Looks at the project in memory, while cAfter is the file on disk. After "Do Not Save" the
    // edit is gone from both, after a cancel it is in memory only.
    QCOMPARE(pApp->projectFile()->filesToWrite().join(QLatin1Char('|')).contains("added.c"), editKept);
    QCOMPARE(bool(openProjectNamed("Extra")), created);
    if (!created) {
        QCOMPARE(cError, QString("Nothing was generated: the projects keep their unsaved changes."));
        QVERIFY(pApp->projectFile()->isModified());
        QCOMPARE(cAfter, cBefore);
    } else {
        QVERIFY2(cAfter.contains("<!-- uses Extra -->"), cAfter.constData());
        // After "Save All" the file has both the edit and the patch, which shows that saving came
        // before patching. In the other order one would have overwritten the other.
        QCOMPARE(cAfter.contains("added.c"), editKept);
        QVERIFY(!pApp->projectFile()->isModified());
    }
    closeAll();
}

// Targets outside the new project, as a parent path, in the kit or as a search above it: warned and skipped,
// nothing written there.
void TemplatePostGenerateTest::targetsOutside()
{
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    // The patch source is a file that exists in the kit, so the target is the only thing that
    // differs from a patch that would be applied.
    const QByteArray cPatch = "src=\"sdk://templates/workspace/patches/title.txt\" where=\"before first\"";
    // Two valid projects stand beside the bad targets, to show that skipping a target does not
    // stop the rest. The three items and three patches cover a parent path, the kit and a search
    // that starts above the project.
    const QByteArray cContent = "<item src=\"sdk://templates/module/module.x2p\" type=\"project\">a/a.x2p</item>"
                                "<item src=\"sdk://templates/module/module.x2p\" type=\"project\">b/b.x2p</item>"
                                "<item src=\"in.txt\">../outside.txt</item>"
                                "<item src=\"dir\" type=\"copy\">../outside</item>"
                                "<item src=\"dir\" type=\"copy\">sdk://x</item>"
                                "<patch " + cPatch + ">../outside.txt</patch>"
                                "<patch " + cPatch + ">sdk://templates/module/module.x2p</patch>"
                                "<patch " + cPatch + ">../~outside.txt</patch>";
    // The project goes to new/P, so "../outside.txt" means new/outside.txt. That file is made
    // beforehand with "keep", and a write or a patch that got through would change it.
    TemplateFixture::write(cFolder, {{"t/template.xml", TemplateFixture::templateText("<field name=\"project\"/>", cContent)},
                                     {"t/in.txt", "in"}, {"t/dir/f.txt", "f"}, {"new/outside.txt", "keep"}});
    // Read before the wizard runs, because one of the patches names this very file of the kit.
    const QByteArray cModule = TestSupport::readBytes(m_cKitRoot + "/templates/module/module.x2p");
    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit), cFolder + "/t"));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "P", cFolder + "/new");
    QVERIFY(pWizard);
    const int nMessages = Core::MessageManager::messages().size();
    QString cError;
    // Skipped targets are warnings only: the wizard still reports success.
    QVERIFY2(cFactory.finishWizard(pWizard.get(), &cError), qPrintable(cError));
    // Folder items are copied in the background, so an unwanted copy might appear only later. The
    // lists below are compared after the last copy has ended.
    QTRY_COMPARE(Morvanth::Vrn::FileCopy::runningCopies(), 0);

    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    for (const char* pWarning :
         {"template item '../outside.txt' would write", "template item '../outside' would write",
          "template item 'sdk://x' would write", "template patch '../outside.txt' would change",
          "template patch 'sdk://templates/module/module.x2p' would change", "template patch '../~outside.txt' would change"})
        QVERIFY2(cMessages.contains(pWarning), pWarning);
    // The first four are what the template may make, under P. The last is the file that was there
    // before, and there is no folder "outside".
    QCOMPARE(filesBelow(cFolder + "/new"), QStringList({"P/P.x2w", "P/a/a.x2p", "P/b/b.x2p", "P/copied.html", "outside.txt"}));
    QCOMPARE(TestSupport::readBytes(cFolder + "/new/outside.txt"), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(m_cKitRoot + "/x"));
    QCOMPARE(TestSupport::readBytes(m_cKitRoot + "/templates/module/module.x2p"), cModule);
}

void TemplatePostGenerateTest::unsavedProjects_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("created");

    QTest::newRow("save them") << "Save All" << true;
    QTest::newRow("leave them") << "Do Not Save" << true;
    QTest::newRow("cancel") << "Cancel" << false;
}

// A workspace template closes the open projects: their unsaved changes are asked about first, once; a cancel
// ends the wizard with a message before anything is written or closed.
void TemplatePostGenerateTest::unsavedProjects()
{
    QFETCH(QString, answer);
    QFETCH(bool, created);
    // A project of the test's own kit and not of the demo kit, so what is asked about has nothing
    // to do with the template.
    const QByteArray cText = OpenedProjects::projectText({{ProjectFileFixture::g_cKit, "Debug"}}, {"device"});
    const QPointer<ZelkProject> pBase = OpenedProjects::open(m_cEnvironment.projectFolder() + "/Base.x2p", cText);
    QVERIFY(pBase);
    // Marks the project as changed without an edit, which is enough to bring up the question.
    pBase->projectFile()->setModified(true);
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    TestSupport::DialogAnswerer cDialogs;
    // Set up before finishWizard, which does not return until the question has been answered.
    answerSaveQuestion(cDialogs, answer, "The open projects are closed for the new workspace. Save their changes first?");
    ProjectWizardFactory cFactory;
    cFactory.setCopyWait(0);
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit),
                          m_cKitRoot + "/templates/workspace"));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "App", cFolder);
    QVERIFY(pWizard);
    QString cError;
    QCOMPARE(cFactory.finishWizard(pWizard.get(), &cError), created);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 1);
    // The report belongs to every finished run, so its presence stands for whether anything was
    // generated.
    QCOMPARE(QFileInfo::exists(cFolder + "/App/copied.html"), created);
    // The pointer turns null when the old project is closed and deleted. After a cancel the same
    // object must still be there.
    QCOMPARE(pBase.isNull(), created);
    if (created) {
        QVERIFY(openProjectNamed("App"));
        closeAll();
    } else {
        QCOMPARE(cError, QString("The new workspace was not created: the open projects stay open."));
        QVERIFY(pBase->projectFile()->isModified());
        // Not even an empty "App" folder may be left, as the listing includes folders and files.
        QCOMPARE(QDir(cFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

void TemplatePostGenerateTest::writeFailures_data()
{
    QTest::addColumn<QString>("blocked"); // a folder where the wizard writes a file
    QTest::addColumn<QString>("question"); // the host's overwrite question, when it comes

    QTest::newRow("a file the wizard writes") << "a.txt" << "The following files already exist";
    // The host asks about the files it is given to write. The report is written outside that list,
    // so no question comes and only the error tells of it.
    QTest::newRow("the copy report") << "copied.html" << "";
}

// A file the wizard cannot write fails the wizard with the reason; the rest is still made and opened.
void TemplatePostGenerateTest::writeFailures()
{
    QFETCH(QString, blocked);
    QFETCH(QString, question);
    QTemporaryDir cDir;
    const QString cFolder = QFileInfo(cDir.path()).canonicalFilePath();
    const QByteArray cContent = "<item src=\"sdk://templates/module/module.x2p\" type=\"project\">a/a.x2p</item>"
                                "<item src=\"sdk://templates/module/module.x2p\" type=\"project\">b/b.x2p</item>"
                                "<item src=\"a.txt\">a.txt</item>";
    TemplateFixture::write(cFolder, {{"t/template.xml", TemplateFixture::templateText("<field name=\"project\"/>", cContent)},
                                     {"t/a.txt", "a"}});
    // A folder with the name of the file makes the write fail for every user. Taking away write
    // permission would not stop a test that runs as root.
    QVERIFY(QDir().mkpath(cFolder + "/new/P/" + blocked));
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(*Morvanth::Config::Configurations::instance()->findKit(g_cDemoKit), cFolder + "/t"));
    std::unique_ptr<Core::BaseFileWizard> pWizard = dialog(cFactory, "P", cFolder + "/new");
    QVERIFY(pWizard);
    TestSupport::DialogAnswerer cDialogs;
    // Yes agrees to overwriting, so the wizard goes on and reaches the write that fails. For the
    // report row no answer is set up.
    if (!question.isEmpty())
        cDialogs.button(QMessageBox::Yes).withText(question);
    QString cError;
    QVERIFY(!cFactory.finishWizard(pWizard.get(), &cError));
    // The error must name the full path that could not be written, and not just say that something
    // failed.
    QVERIFY2(cError.contains(cFolder + "/new/P/" + blocked), qPrintable(cError));
    // Failure here does not mean that nothing happened: the projects a and b are open although
    // finishWizard returned false.
    QVERIFY(SessionManager::hasProjects());
}

HOST_GUI_TEST_MAIN(TemplatePostGenerateTest)
#include "tst_templatepostgenerate.moc"
