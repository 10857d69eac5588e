/*
 * Runs the project tree's commands and the property edit dialog in a running host, and checks the
 * results in project state, menus and files on disk. A typical test opens its projects, makes one
 * of them current, registers the answers to the expected dialogs, triggers the command and then
 * waits for the dialogs before it compares anything. The environment, the project type
 * registration and the active tree context are set up once and shared by the tests, so a test that
 * changes one of them has to put it back. Cleanup clears the current node and closes what the test
 * opened.
 */
#include "ShippedKit.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/PropertyEditDialog.h"
#include "vrn/projects/WorkspaceManager.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/ICore.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using Morvanth::Vrn::Projects::PropertyEditDialog;
using OpenedProjects::ZelkProject;
using ProjectExplorer::SessionManager;
using ProjectFileFixture::readFile;

namespace {

// The ids under which the tests look up the commands in the action manager. They have to match the
// registered ids exactly, or the lookup gives null and the checks on the command fail.
const char g_cRename[] = "Zelk.ProjectExplorer.Rename";
const char g_cShow[] = "Zelk.ProjectExplorer.ShowInExplorer";
const char g_cSnapshot[] = "Zelk.ProjectExplorer.SnapshotAllProjects";
const char g_cRevert[] = "Zelk.ProjectExplorer.RevertAllProjects";
const char g_cPaths[] = "Zelk.ProjectExplorer.Paths";
const char g_cParse[] = "Zelk.ProjectExplorer.ParseProject";
const char g_cSave[] = "Zelk.ProjectExplorer.SaveProject";

QStringList rowTexts(const QTableWidget* in_pTable)
{
    QStringList cTexts;
    for (int nRow = 0; nRow < in_pTable->rowCount(); ++nRow)
        cTexts.append(in_pTable->item(nRow, 0) ? in_pTable->item(nRow, 0)->text() : QStringLiteral("<none>"));
    return cTexts;
}

// Finds the button by its object name. An unknown name gives null, so the names passed here must
// follow the names set in the dialog.
QPushButton* button(const PropertyEditDialog& in_cDialog, const char* in_pName)
{
    return in_cDialog.findChild<QPushButton*>(QLatin1String(in_pName));
}

// The browse button is the cell widget in column 1 of its row. The result is null when the row has
// no such widget, which is how dialogEditing checks that a moved row has its button.
QPushButton* browseButton(const PropertyEditDialog& in_cDialog, int in_nRow)
{
    return qobject_cast<QPushButton*>(in_cDialog.table()->cellWidget(in_nRow, 1));
}

} // namespace

// The project tree's commands, triggered through the host's action manager with the tree's context active, on
// projects opened through the IDE; and the property edit dialog the Paths command opens.
class TestProjectActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void registration();
    void saveProject();
    void rename_data();
    void rename();
    void renameOtherProject();
    void snapshotAndRevert();
    void failedSnapshotIsTold();
    void showInFileManager();
    void paths_data();
    void paths();
    void dialogRows_data();
    void dialogRows();
    void dialogEditing();
    void dialogBrowse_data();
    void dialogBrowse();

private:
    // Joins without normalising, so the name may hold subfolders or lead out of the folder, as
    // "../Fixture/inc/k.h" does in dialogBrowse.
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }
    // The extra text is put inside the project element's start tag, so it has to begin with a
    // space, as in " path=\"inc;src\"".
    ZelkProject* open(const QString& in_cName, const QByteArray& in_cExtra = QByteArray());
    // A failed check in here leaves this helper alone: the test is marked as failed, but the
    // calling slot continues with its next line.
    static void trigger(const char* in_pId);
    static void select(ZelkProject* in_pProject);

    // Declared before the factories, so it is destroyed after them; members go in reverse order.
    ProjectFileFixture::Environment m_cEnvironment;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
};

// The order is environment, factories, project type. The registration ties the project MIME type
// to ZelkProject, which is the type the tests work with after opening a file.
void TestProjectActions::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    m_pFactories = std::make_unique<PluginKits::Factories>();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    // The first argument names contexts to remove, the second those to add. Adding the tree's
    // context stands in for the tree having focus; without it the tree commands stay disabled and
    // trigger() fails.
    Core::ICore::updateAdditionalContexts(Core::Context(),
                                          Core::Context(ProjectExplorer::Constants::C_PROJECT_TREE));
}

void TestProjectActions::cleanupTestCase()
{
    // Takes back the registration made in initTestCase while the environment is still running.
    ProjectExplorer::ProjectManager::unregisterProjectCreator(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

// Qt Test calls this before each data row as well as before each plain test, so every row of
// rename or paths gets its own opening and closing of the environment.
void TestProjectActions::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
}

// Also runs after a failed check. The current node is cleared first, so the tree does not point to
// a node of a project that is about to close. Some tests end with modified files, for instance the
// accepted row of paths, and a save prompt would then wait for an answer that nobody gives. The
// suppression is switched off again so that it does not reach into the next test.
void TestProjectActions::cleanup()
{
    ProjectExplorer::ProjectTree::setCurrent(nullptr, nullptr);
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

// Builds the project text for one Debug configuration of the fixture kit and inserts the extra
// attributes after the name. With " path=\"inc;src\"" the tag starts as <project name="P"
// path="inc;src". This relies on projectText naming the project P; with another name the replace
// would find nothing and drop the attributes silently. Callers check the result for null.
ZelkProject* TestProjectActions::open(const QString& in_cName, const QByteArray& in_cExtra)
{
    QByteArray cText = OpenedProjects::projectText({{ProjectFileFixture::g_cKit, "Debug"}}, {"device"});
    cText.replace("<project name=\"P\"", "<project name=\"P\"" + in_cExtra);
    return OpenedProjects::open(path(in_cName), cText);
}

void TestProjectActions::trigger(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    QVERIFY(pCommand);
    // Triggering a disabled action does nothing, so this check reports the cause here, with the
    // command's id, instead of a puzzling failure later.
    QVERIFY2(pCommand->action()->isEnabled(), in_pId);
    pCommand->action()->trigger();
}

void TestProjectActions::select(ZelkProject* in_pProject)
{
    // Null clears both the node and the project, which saveProject needs to reach the start-up
    // project.
    ProjectExplorer::ProjectTree::setCurrent(in_pProject ? in_pProject->containerNode() : nullptr, in_pProject);
}

// The seven commands exist once, whatever the number of open projects, with their texts, in the tree's
// context menus; only the tree's context makes the six tree commands work.
void TestProjectActions::registration()
{
    // Two projects are open so that a command added once per project would appear twice in the
    // menu and fail the count of 1 below.
    QVERIFY(open("a.x2p") && open("b.x2p"));
    const QList<QPair<const char*, QString>> cCommands{{g_cSave, "Save &Project"},
                                                       {g_cRename, "Rename..."},
                                                       {g_cShow, "Show in File Manager"},
                                                       {g_cSnapshot, "Snapshot All Projects"},
                                                       {g_cRevert, "Revert All Projects"},
                                                       {g_cPaths, "Paths..."},
                                                       {g_cParse, "&Parse Project"}};
    QMenu* pProjectMenu = Core::ActionManager::actionContainer(ProjectExplorer::Constants::M_PROJECTCONTEXT)->menu();
    QMenu* pFolderMenu = Core::ActionManager::actionContainer(ProjectExplorer::Constants::M_FOLDERCONTEXT)->menu();
    for (const auto& cCommand : cCommands) {
        Core::Command* pCommand = Core::ActionManager::command(cCommand.first);
        QVERIFY2(pCommand, cCommand.first);
        QCOMPARE(pCommand->action()->text(), cCommand.second);
        QCOMPARE(pProjectMenu->actions().count(pCommand->action()), 1);
    }
    // The folder menu holds a lone separator. The project menu's eight entries are the seven
    // commands and one more, so an entry added to either menu has to be reflected in these
    // numbers.
    QCOMPARE(pFolderMenu->actions().size(), 1);
    QVERIFY(pFolderMenu->actions().first()->isSeparator());
    QCOMPARE(pProjectMenu->actions().size(), 8);

    // Rename stands for the tree commands here. The context is removed and then added again,
    // because initTestCase sets it just once and the later tests depend on it.
    QAction* pRename = Core::ActionManager::command(g_cRename)->action();
    QVERIFY(pRename->isEnabled());
    Core::ICore::updateAdditionalContexts(Core::Context(ProjectExplorer::Constants::C_PROJECT_TREE), Core::Context());
    QVERIFY(!pRename->isEnabled());
    Core::ICore::updateAdditionalContexts(Core::Context(), Core::Context(ProjectExplorer::Constants::C_PROJECT_TREE));
    QVERIFY(pRename->isEnabled());
}

// Without a current node the start-up project's file is saved, alone. Save All follows the project files too.
void TestProjectActions::saveProject()
{
    Morvanth::Vrn::Debugger::DebugManager cManager;
    // Save All is registered here when the host does not have it yet, since the lookup below needs
    // a command to return.
    if (!Core::ActionManager::command(Core::Constants::SAVEALL))
        Core::ActionManager::registerAction(new QAction(this), Core::Constants::SAVEALL);
    QAction* pSaveAll = Core::ActionManager::command(Core::Constants::SAVEALL)->action();
    // Disabled by hand first, so that finding it enabled further down proves that the project's
    // change enabled it.
    pSaveAll->setEnabled(false);
    ZelkProject* pFirst = open("a.x2p");
    ZelkProject* pSecond = open("b.x2p");
    QVERIFY(pFirst && pSecond);
    QAction* pSave = Core::ActionManager::command(g_cSave)->action();
    QVERIFY(!pSave->isEnabled());
    SessionManager::setStartupProject(pFirst);
    // Kept from before the second project changes, to show later that saving the first one did not
    // write this file.
    const QByteArray cSecondBefore = readFile(path("b.x2p"));
    pFirst->projectFile()->setPathsText(QStringLiteral("inc"));
    QVERIFY(pSave->isEnabled());
    QVERIFY(pSaveAll->isEnabled());
    // A project opened later leaves the command to the changes of the others.
    QVERIFY(open("c.x2p"));
    QVERIFY(pSave->isEnabled());
    pSecond->projectFile()->setPathsText(QStringLiteral("other"));
    select(nullptr);
    trigger(g_cSave);
    QVERIFY(!pFirst->projectFile()->isModified());
    QVERIFY(readFile(path("a.x2p")).contains("path=\"inc\""));
    QVERIFY(pSecond->projectFile()->isModified());
    QCOMPARE(readFile(path("b.x2p")), cSecondBefore);
    // The start-up project is saved by now, yet the command stays enabled because the second
    // project still has changes. The state follows all open projects, not just the one that would
    // be saved. Saving the second project below leaves nothing modified, and both actions go off.
    QVERIFY(pSave->isEnabled());
    QVERIFY(pSaveAll->isEnabled());
    select(pSecond);
    trigger(g_cSave);
    QVERIFY(!pSave->isEnabled());
    QVERIFY(!pSaveAll->isEnabled());
}

// The answer is what is typed into the dialog, the name is what the project must be called
// afterwards. An empty answer and the unchanged name both leave "a" in place.
void TestProjectActions::rename_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    QTest::newRow("new name") << "c" << "c";
    QTest::newRow("empty") << "" << "a";
    QTest::newRow("same name") << "a" << "a";
}

// A rename moves the project file and its companions and keeps the dependencies in both directions.
void TestProjectActions::rename()
{
    QFETCH(QString, answer);
    QFETCH(QString, name);
    ZelkProject* pProject = open("a.x2p");
    ZelkProject* pUser = open("b.x2p");
    ZelkProject* pUsed = open("u.x2p");
    QVERIFY(pProject && pUser && pUsed);
    // The renamed project sits in the middle: b depends on a, and a depends on u. That way a link
    // lost in either direction is noticed.
    QVERIFY(SessionManager::addDependency(pUser, pProject));
    QVERIFY(SessionManager::addDependency(pProject, pUsed));
    // A companion file with the same base name, which has to move along with the project file.
    QVERIFY(ProjectFileFixture::writeFile(path("a.settings"), "<settings/>"));
    select(pProject);
    TestSupport::DialogAnswerer cDialogs;
    // The answer is captured by reference, which holds because wait() below is reached before the
    // variable goes out of scope. The dialog must offer the current name without its suffix.
    cDialogs.run([&answer](QWidget* in_pDialog) {
        auto* pInput = qobject_cast<QInputDialog*>(in_pDialog);
        QVERIFY(pInput);
        QCOMPARE(pInput->textValue(), QStringLiteral("a"));
        pInput->setTextValue(answer);
        pInput->accept();
    }).withText("New name for project <b>a</b>:");
    trigger(g_cRename);
    QVERIFY(cDialogs.wait());
    // The pointers from before the rename are used again, so the test also requires that the
    // project object survives it.
    QCOMPARE(pProject->displayName(), name);
    QCOMPARE(QFileInfo::exists(path(name + ".x2p")), true);
    QCOMPARE(QFileInfo::exists(path(name + ".settings")), true);
    // The old file may remain only when the name did not change. For "c", c.x2p exists and a.x2p
    // is gone; for the empty answer, a.x2p is still there.
    QCOMPARE(QFileInfo::exists(path("a.x2p")), name == "a");
    QCOMPARE(pProject->projectFilePath().toString(), path(name + ".x2p"));
    QVERIFY(SessionManager::hasDependency(pUser, pProject));
    QVERIFY(SessionManager::hasDependency(pProject, pUsed));
    QCOMPARE(pUser->displayName(), QStringLiteral("b"));
}

// The command concerns the project of the current node: the other project's slot does nothing.
void TestProjectActions::renameOtherProject()
{
    ZelkProject* pFirst = open("a.x2p");
    ZelkProject* pSecond = open("b.x2p");
    QVERIFY(pFirst && pSecond);
    select(pSecond);
    TestSupport::DialogAnswerer cDialogs;
    // The bold name in the prompt shows which project the dialog is about. The single dialog
    // counted below proves that the first project did not ask as well.
    cDialogs.text("second").withText("<b>b</b>");
    trigger(g_cRename);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 1);
    QCOMPARE(pFirst->displayName(), QStringLiteral("a"));
    QCOMPARE(pSecond->displayName(), QStringLiteral("second"));
    QVERIFY(QFileInfo::exists(path("a.x2p")) && QFileInfo::exists(path("second.x2p")));
}

// Snapshot All saves and copies every project file; Revert All answered No leaves the files, Yes copies the
// snapshots back.
void TestProjectActions::snapshotAndRevert()
{
    ZelkProject* pFirst = open("a.x2p");
    ZelkProject* pSecond = open("b.x2p");
    QVERIFY(pFirst && pSecond);
    // The change is made in the project that is not current, so it is saved only if the command
    // really covers all projects.
    pFirst->projectFile()->setPathsText(QStringLiteral("snap"));
    select(pSecond);
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::Yes).withText("snapshot ALL your projects");
        // This second dialog is expected because the first project has unsaved changes when the
        // snapshot is confirmed.
        cDialogs.button(QStringLiteral("Save All")).withText("Save Changes");
        trigger(g_cSnapshot);
        QVERIFY(cDialogs.wait());
    }
    QVERIFY(!pFirst->projectFile()->isModified());
    // A snapshot lies beside its project file, with ".original" added to the full file name: a.x2p
    // gives a.x2p.original.
    for (const char* pName : {"a.x2p", "b.x2p"})
        QCOMPARE(readFile(path(pName) + ".original"), readFile(path(pName)));
    QVERIFY(readFile(path("a.x2p.original")).contains("path=\"snap\""));
    const QByteArray cSnapshot = readFile(path("a.x2p"));

    // Saving another value makes the file differ from its snapshot; otherwise a revert could not
    // be told from doing nothing.
    pFirst->projectFile()->setPathsText(QStringLiteral("later"));
    QVERIFY(pFirst->projectFile()->save(nullptr));
    const QByteArray cLater = readFile(path("a.x2p"));
    QVERIFY(cLater.contains("path=\"later\""));
    // No has to come before Yes. After a Yes the file already equals the snapshot, and a No that
    // wrongly reverted would go unnoticed.
    for (const auto nAnswer : {QMessageBox::No, QMessageBox::Yes}) {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(nAnswer).withText("revert ALL your projects");
        trigger(g_cRevert);
        QVERIFY(cDialogs.wait());
        QCOMPARE(readFile(path("a.x2p")), nAnswer == QMessageBox::Yes ? cSnapshot : cLater);
    }
    QCOMPARE(readFile(path("b.x2p")), readFile(path("b.x2p.original")));
}

// A revert point that cannot be written is told, naming the file and why; the others are taken.
void TestProjectActions::failedSnapshotIsTold()
{
    ZelkProject* pFirst = open("a.x2p");
    ZelkProject* pSecond = open("b.x2p");
    QVERIFY(pFirst && pSecond);
    // Removes any earlier snapshot, so that the one compared below must have been written by this
    // run.
    QFile::remove(path("b.x2p.original"));
    // A directory in the snapshot's place makes writing it fail, while the second project's
    // snapshot has a free path.
    QVERIFY(QDir().mkpath(path("a.x2p.original")));
    select(pSecond);
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::Yes).withText("snapshot ALL your projects");
        // The reason is looked up in QSaveFile's own translation context, so it matches Qt's error
        // text in the language in use. Neither project is modified, so no save dialog is answered
        // here.
        cDialogs.accept().withText("The snapshot could not be written for:\n" + QDir::toNativeSeparators(path("a.x2p"))
                                   + ": " + QCoreApplication::translate("QSaveFile", "Filename refers to a directory")
                                   + "\nThe earlier snapshot");
        trigger(g_cSnapshot);
        QVERIFY(cDialogs.wait());
    }
    QVERIFY(QFileInfo(path("a.x2p.original")).isDir());
    QCOMPARE(readFile(path("b.x2p.original")), readFile(path("b.x2p")));
    // Removed so that the directory does not stand in the way of a later snapshot of a.x2p.
    QVERIFY(QDir(path("a.x2p.original")).removeRecursively());
}

// The desktop's file manager is started with the project's folder as its one argument.
void TestProjectActions::showInFileManager()
{
    const QString cBin = m_cEnvironment.root() + "/bin";
    const QString cLog = m_cEnvironment.root() + "/xdg-open.log";
    QVERIFY(ProjectFileFixture::writeFile(cBin + "/xdg-open",
                                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + cLog.toUtf8()
                                              + "\"\n"));
    QVERIFY(QFile::setPermissions(cBin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray cPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(cBin) + ':' + cPath);
    // The folder name holds a space, a semicolon and a command substitution. A shell would split
    // or expand these, so the comparison below passes only if the path arrives unchanged.
    ZelkProject* pProject = OpenedProjects::open(
        path("with space; $(x)/a.x2p"), OpenedProjects::projectText({{ProjectFileFixture::g_cKit, "Debug"}}, {"device"}));
    QVERIFY(pProject);
    select(pProject);
    trigger(g_cShow);
    // The script runs in a separate process, so the log is polled for. Its redirection creates the
    // file before anything is written, hence the check for content as well.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cLog) && !readFile(cLog).isEmpty(), TestSupport::scaledTime(5000));
    qputenv("PATH", cPath);
    QCOMPARE(QString::fromUtf8(readFile(cLog)), path("with space; $(x)") + '\n');
}

void TestProjectActions::paths_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// Paths... shows the code-model paths; accepted, they are stored (the file is marked modified even without a
// change), cancelled, the project stays as it was.
void TestProjectActions::paths()
{
    QFETCH(bool, accept);
    ZelkProject* pProject = open("a.x2p", " path=\"inc;src\"");
    QVERIFY(pProject);
    QVERIFY(!pProject->projectFile()->isModified());
    // The text is what the dialog must show, the list is what a cancel must leave unchanged.
    const QString cBefore = pProject->projectFile()->pathsText(false);
    const QStringList cPaths = pProject->projectFile()->paths();
    // Only the start is checked, so further paths may follow the two given in the file.
    QVERIFY2(cBefore.startsWith("inc;src"), qPrintable(cBefore));
    select(pProject);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([accept, cBefore](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<PropertyEditDialog*>(in_pDialog);
        QVERIFY(pDialog);
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("Paths..."));
        QVERIFY(pDialog->findChild<QLabel*>("label_info")->text().contains("semicolon (;)"));
        QCOMPARE(pDialog->value(), cBefore);
        accept ? pDialog->accept() : pDialog->reject();
    });
    trigger(g_cPaths);
    QVERIFY(cDialogs.wait());
    QCOMPARE(pProject->projectFile()->isModified(), accept);
    // The list holds absolute paths: the stored "inc" comes back as the project folder followed by
    // "/inc".
    QVERIFY(pProject->projectFile()->paths().contains(path("inc")));
    if (!accept)
        QCOMPARE(pProject->projectFile()->paths(), cPaths);
}

// Spaces and line feeds both separate values, and reading back joins the rows with single spaces
// and skips empty ones: "a  b" gives the rows a, empty and b, but the value "a b". Quotes do not
// hold a value together, so '-I inc' takes two rows, yet joining restores the original text. Empty
// text still gives one empty row.
void TestProjectActions::dialogRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("value");
    QTest::newRow("three values") << "a b c" << QStringList({"a", "b", "c"}) << "a b c";
    QTest::newRow("line feeds") << "a\nb" << QStringList({"a", "b"}) << "a b";
    QTest::newRow("two spaces") << "a  b" << QStringList({"a", "", "b"}) << "a b";
    QTest::newRow("quotes") << "\"-DX=1\" '-I inc'" << QStringList({"\"-DX=1\"", "'-I", "inc'"})
                            << "\"-DX=1\" '-I inc'";
    QTest::newRow("empty") << "" << QStringList({""}) << "";
}

// One row per value; Restore Defaults after setValue without a default gives the same rows again.
void TestProjectActions::dialogRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, value);
    PropertyEditDialog cDialog(nullptr, 3);
    cDialog.setValue(text);
    QCOMPARE(rowTexts(cDialog.table()), rows);
    QCOMPARE(cDialog.value(), value);
    // Changes a row first, so that Restore Defaults has something to undo. The first row exists in
    // every data row, even for empty text.
    cDialog.table()->item(0, 0)->setText(QStringLiteral("changed"));
    QTest::mouseClick(cDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::RestoreDefaults),
                      Qt::LeftButton);
    QCOMPARE(rowTexts(cDialog.table()), rows);
}

// Adding, emptying, moving and removing rows, with the buttons that follow the rows.
void TestProjectActions::dialogEditing()
{
    PropertyEditDialog cDialog(nullptr, 3);
    // Differs from the value set next, so the end of the test can tell a restored default from a
    // restored value.
    cDialog.setDefaultValue(QStringLiteral("d1\nd2"));
    cDialog.setValue(QStringLiteral("a b c"));
    cDialog.show();
    // The clicks and the cell editor further down need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&cDialog));
    QTableWidget* pTable = cDialog.table();
    // An edited cell is not split again: the text with a space stays one row and is joined as it
    // is. Setting a cell to empty text, in contrast, removes its row.
    pTable->item(1, 0)->setText(QStringLiteral("with space"));
    QCOMPARE(cDialog.value(), QStringLiteral("a with space c"));
    pTable->item(1, 0)->setText(QString());
    QCOMPARE(rowTexts(pTable), QStringList({"a", "c"}));

    pTable->setCurrentCell(0, 0);
    QVERIFY(!button(cDialog, "pushButton_up")->isEnabled());
    QVERIFY(button(cDialog, "pushButton_down")->isEnabled());
    // Moves a below c. The moved row must still have its browse button, which is a cell widget and
    // not part of the item's text.
    QTest::mouseClick(button(cDialog, "pushButton_down"), Qt::LeftButton);
    QCOMPARE(rowTexts(pTable), QStringList({"c", "a"}));
    QVERIFY(browseButton(cDialog, 1));

    pTable->setCurrentCell(0, 0);
    // The new row goes below the current one, so from row 0 it lands in row 1 and becomes current.
    // It may stay empty while it is being edited, and the value leaves it out.
    QTest::mouseClick(button(cDialog, "pushButton_add"), Qt::LeftButton);
    QCOMPARE(rowTexts(pTable), QStringList({"c", "", "a"}));
    QCOMPARE(pTable->currentRow(), 1);
    QCOMPARE(cDialog.value(), QStringLiteral("c a"));
    QLineEdit* pEditor = nullptr;
    // The editor for the new row may appear a little later, so it is polled for. Return then
    // commits the text to the cell.
    QTRY_VERIFY((pEditor = pTable->findChild<QLineEdit*>()) != nullptr);
    pEditor->setText(QStringLiteral("new"));
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTRY_COMPARE(rowTexts(pTable), QStringList({"c", "new", "a"}));

    // The old selection is dropped so that just the last row is removed. With no row below it, the
    // current row moves up to 1.
    pTable->clearSelection();
    pTable->setCurrentCell(2, 0);
    pTable->selectRow(2);
    QTest::mouseClick(button(cDialog, "pushButton_remove"), Qt::LeftButton);
    QCOMPARE(rowTexts(pTable), QStringList({"c", "new"}));
    QCOMPARE(pTable->currentRow(), 1);
    // Row 0 is removed both times, since the remaining row moves up. The empty table then has
    // nothing to remove or move, so the three buttons must be off.
    for (int i = 0; i < 2; ++i) {
        pTable->selectRow(0);
        QTest::mouseClick(button(cDialog, "pushButton_remove"), Qt::LeftButton);
    }
    QCOMPARE(pTable->rowCount(), 0);
    for (const char* pName : {"pushButton_remove", "pushButton_up", "pushButton_down"})
        QVERIFY2(!button(cDialog, pName)->isEnabled(), pName);
    QTest::mouseClick(cDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::RestoreDefaults),
                      Qt::LeftButton);
    QCOMPARE(cDialog.value(), QStringLiteral("d1 d2"));
}

// Modes 1 and 2 browse for a folder and a file, 3 edits in the cell, and 0 decides by the value:
// "x.h" asks for a file, "inc/sub" for a folder, and "word" is edited. The kind column names the
// expected reaction. The mode is wrapped in quint64 because Qt Test wants exactly the column's
// type.
void TestProjectActions::dialogBrowse_data()
{
    QTest::addColumn<quint64>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("result");
    QTest::newRow("folders") << quint64(1) << "inc" << "folder" << "src" << "src";
    QTest::newRow("files") << quint64(2) << "inc/a.h" << "file" << "inc/b.h" << "inc/b.h";
    QTest::newRow("decide: file name") << quint64(0) << "x.h" << "file" << "inc/a.h" << "inc/a.h";
    QTest::newRow("decide: folder") << quint64(0) << "inc/sub" << "folder" << "src" << "src";
    QTest::newRow("decide: word") << quint64(0) << "word" << "edit" << "" << "word";
    QTest::newRow("value mode") << quint64(3) << "inc" << "edit" << "" << "inc";
    QTest::newRow("outside the project") << quint64(1) << "inc" << "folder" << "<root>" << "..";
    QTest::newRow("in the kit") << quint64(1) << "inc" << "folder" << "<root>/Fixture/inc" << "sdk://inc";
    QTest::newRow("cancelled") << quint64(1) << "inc" << "cancel" << "" << "inc";
}

// The "..." of a row browses by mode and value and stores the choice relative to the project.
void TestProjectActions::dialogBrowse()
{
    QFETCH(quint64, mode);
    QFETCH(QString, value);
    QFETCH(QString, kind);
    QFETCH(QString, choice);
    QFETCH(QString, result);
    ZelkProject* pProject = open("a.x2p");
    QVERIFY(pProject);
    // The dialog is not handed the project, so the start-up project is set before it browses.
    SessionManager::setStartupProject(pProject);
    // Creates the folders and files that the rows choose. The values "x.h", "inc/sub" and "word"
    // are not created here, so mode 0 is tried on names without a matching entry from this loop.
    for (const char* pFile : {"inc/a.h", "inc/b.h", "src/s.c", "../Fixture/inc/k.h"})
        QVERIFY(ProjectFileFixture::writeFile(path(pFile), "x"));
    choice.replace("<root>", m_cEnvironment.root());
    result.replace("<root>", m_cEnvironment.root());
    PropertyEditDialog cDialog(nullptr, mode);
    cDialog.setWindowTitle(QStringLiteral("PROP"));
    cDialog.setValue(value);
    cDialog.show();
    TestSupport::DialogAnswerer cDialogs;
    // For "edit" no answer is registered, since no file dialog is expected.
    if (kind == "cancel") {
        cDialogs.reject().withText("Browse for PROP");
    } else if (kind != "edit") {
        // Choices under the root are absolute by now and are taken as they are; the others are
        // placed in the project folder.
        const QString cChosen = QFileInfo(choice).isAbsolute() ? choice : path(choice);
        cDialogs.run([kind, cChosen](QWidget* in_pDialog) {
            auto* pFiles = qobject_cast<QFileDialog*>(in_pDialog);
            QVERIFY(pFiles);
            QCOMPARE(pFiles->fileMode(), kind == "file" ? QFileDialog::AnyFile : QFileDialog::Directory);
            TestSupport::DialogAnswerer::selectFiles(pFiles, {cChosen});
        }).withText("Browse for PROP");
    }
    QTest::mouseClick(browseButton(cDialog, 0), Qt::LeftButton);
    QVERIFY(cDialogs.wait());
    const QString cValue = cDialog.value();
    QCOMPARE(cValue.contains("://") ? cValue : QDir::cleanPath(cValue), result);
    QCOMPARE(cDialog.table()->currentRow(), 0);
    // Editing in place shows as a line edit inside the table, with the value still unchanged.
    if (kind == "edit")
        QVERIFY(cDialog.table()->findChild<QLineEdit*>());
}

HOST_GUI_TEST_MAIN(TestProjectActions)
#include "tst_projectactions.moc"
