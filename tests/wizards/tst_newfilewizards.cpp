// The assembler first: Qt's emit macro would hide its member of that name.
#include "ShippedKit.h"
#include "Assembler.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/PropertiesDocument.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/wizards/AsmWizard.h"
#include "vrn/wizards/CFileWizard.h"
#include "vrn/wizards/CFileWizardDialog.h"
#include "vrn/wizards/HtfWizard.h"
#include "vrn/wizards/PropertiesWizard.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"
#include "ProjectMimeType.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/NavigationWidget.h"
#include "cpptools/AbstractEditorSupport.h"
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectTreeWidget.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "utils/CodeGeneration.h"
#include "utils/FileWizardPage.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QTreeWidget>

using namespace Morvanth::Vrn;
using ZelkProject = Morvanth::Vrn::Projects::Project;

namespace {

// An unreadable file gives the same empty result as an empty one. Comparing with a non-empty text
// therefore also proves that the file exists.
QByteArray readNormalised(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return cFile.readAll().replace("\r\n", "\n");
}

// Empty when no editor is open, so comparing it with a path checks both that a file was opened and
// which one.
QString openedFile()
{
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    return pEditor ? pEditor->document()->filePath().toString() : QString();
}

bool listed(ZelkProject* in_pProject, const QString& in_cPath)
{
    return in_pProject->files(ProjectExplorer::Project::AllFiles).contains(Utils::FileName::fromString(in_cPath));
}

// The project's name as the "Projects" view shows it.
QString shownName(ZelkProject* in_pProject)
{
    // Activating the view makes it exist on the left side. If the widget is of another type the
    // cast gives null, and the function falls through to the text below.
    auto* pTree = qobject_cast<ProjectExplorer::ProjectTreeWidget*>(
        Core::NavigationWidget::activateSubWidget("Projects", Core::Side::Left));
    QStandardItem* pItem = pTree ? pTree->itemForNode(in_pProject->containerNode()) : nullptr;
    // The fallback text equals no project name, so a polling comparison simply goes on until the
    // project's node appears in the tree.
    return pItem ? pItem->text() : QString("(not shown)");
}

// Any kind other than "asm" and "htf" gives the property-file wizard.
std::unique_ptr<Core::IWizardFactory> wizardNamed(const QString& in_cKind)
{
    if (in_cKind == "asm")
        return std::make_unique<Editors::AsmWizard>();
    if (in_cKind == "htf")
        return std::make_unique<Editors::HtfWizard>();
    return std::make_unique<Editors::PropertiesWizard>();
}

} // namespace

// The assembler, HTF and property-file wizards (save dialog, template, project, editor) and the C file wizards
// through the host's file-wizard flow.
class NewFileWizardsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the first two slots once around the whole run, and init and cleanup around
    // every test function and every data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void assemblerTemplate();
    void newFile_data();
    void newFile();
    void unwritableFolder_data();
    void unwritableFolder();
    void cancelled();
    void proposedPropertiesName();
    void exampleProperties();
    void headerGuard_data();
    void headerGuard();
    void cFiles_data();
    void cFiles();
    void newFileLocation_data();
    void newFileLocation();

private:
    // Returns null when the project could not be opened, so callers verify the pointer before
    // using it.
    ZelkProject* openProject();
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }

    // Declared before the factories and therefore destroyed after them.
    ProjectFileFixture::Environment m_cEnvironment;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pEditors;
};

void NewFileWizardsTest::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    QVERIFY(TestSupport::addEditorMimeTypes());
    m_pFactories = std::make_unique<PluginKits::Factories>();
    // Supplies an editor for the files the wizards open; the checks through openedFile() depend on
    // one.
    m_pEditors = std::make_unique<TextEditor::PlainTextEditorFactory>();
    // Lets the host create this project class for files of the plug-in's project type.
    // cleanupTestCase takes the registration back with the same MIME type.
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
}

void NewFileWizardsTest::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void NewFileWizardsTest::init()
{
    // Tests without a project rely on none being open after this; those that need one call
    // openProject() themselves.
    m_cEnvironment.open();
    m_cEnvironment.close();
}

void NewFileWizardsTest::cleanup()
{
    // False closes modified editors without asking. No DialogAnswerer is left at this point to
    // answer a question.
    Core::EditorManager::closeAllEditors(false);
    m_cEnvironment.closeWithoutPrompts();
}

ZelkProject* NewFileWizardsTest::openProject()
{
    // The project file is written with one kit in its "Debug" configuration and then opened, so
    // each test gets it in the same state.
    ZelkProject* pProject = OpenedProjects::open(
        path("Demo.x2p"), OpenedProjects::projectText({{ProjectFileFixture::g_cKit, "Debug"}}, {"device"}));
    // The wizards' project page and the proposed names are tested against the start-up project, so
    // the opened one is made that explicitly.
    if (pProject)
        ProjectExplorer::SessionManager::setStartupProject(pProject);
    return pProject;
}

void NewFileWizardsTest::assemblerTemplate()
{
    ZelkProject* pProject = openProject();
    QVERIFY(pProject);
    TestSupport::DialogAnswerer cDialogs;
    // Answers are queued before the wizard starts, because runWizard shows its dialog and returns
    // only when that is done. wait() afterwards confirms that the queued answers were used.
    cDialogs.file(path("module.asm"));
    Editors::AsmWizard().runWizard(m_cEnvironment.projectFolder(), nullptr);
    QVERIFY(cDialogs.wait());
    const QByteArray cText = readNormalised(path("module.asm"));
    // The size is that of the text with "\n" line ends, since readNormalised has already replaced
    // "\r\n".
    QCOMPARE(cText.size(), 655);
    const QList<QByteArray> cLines = cText.split('\n');
    // 36 lines, each ended by a newline, split into 37 parts, of which the last is empty.
    QCOMPARE(cLines.size(), 37);
    QCOMPARE(cLines.last(), QByteArray());
    QCOMPARE(cLines.at(0), QByteArray("#include \"portability_macros.h\""));
    // Three characters and 77 asterisks make a rule 80 columns wide; the same rule returns at
    // index 23, just above the module's first statement.
    QCOMPARE(cLines.at(3), "// " + QByteArray(77, '*'));
    QCOMPARE(cLines.at(23), cLines.at(3));
    QCOMPARE(cLines.at(24), QByteArray(".MODULE $M.my_module;"));
    QCOMPARE(cLines.at(35), QByteArray(".ENDMODULE;"));
    // The kit's assembler takes it as it stands.
    Sim::Assembler cAssembler;
    Sim::SymbolFile cImage;
    QVERIFY(cAssembler.addFile(path("module.asm").toStdString()));
    QVERIFY2(cAssembler.assemble(cImage), cAssembler.errors().empty() ? "" : cAssembler.errors().front().c_str());
    QCOMPARE(cImage.sections.size(), size_t(1));
    // 17 * 4 = 68 bytes in the single section: the template assembles to actual contents, not
    // merely without errors.
    QCOMPARE(cImage.sections.front().bytes.size(), size_t(17 * 4));
}

// Without a project of the plug-in's type the file is created and opened only; an existing file is kept as it is.
void NewFileWizardsTest::newFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expected");
    // An empty string means that the file keeps the name typed in the dialog.
    QTest::addColumn<QString>("written"); // the file's name when the wizard adds the suffix of its kind

    // Taking the expected text from the wizards checks that it reaches the file unchanged. What
    // the texts contain is checked in assemblerTemplate and exampleProperties.
    const QByteArray cProps = Editors::PropertiesWizard::exampleText();
    const QByteArray cAsm = Editors::AsmWizard::templateText();
    QTest::newRow("htf") << "htf" << "a.htf" << true << QByteArray() << QByteArray("file=app1\n\n") << "";
    QTest::newRow("htf without project") << "htf" << "a.htf" << false << QByteArray() << QByteArray("file=app1\n\n") << "";
    // The file is there before the wizard runs. Its contents must survive, yet it is still added
    // to the project and opened like a new one.
    QTest::newRow("asm existing") << "asm" << "old.asm" << true << QByteArray("keep\n") << QByteArray("keep\n") << "";
    QTest::newRow("asm without project") << "asm" << "b.asm" << false << QByteArray() << cAsm << "";
    QTest::newRow("asm without suffix") << "asm" << "extra" << true << QByteArray() << cAsm << "extra.asm";
    // The suffix is appended, never exchanged: "extra.s" becomes "extra.s.asm".
    QTest::newRow("asm with another suffix") << "asm" << "extra.s" << true << QByteArray() << cAsm << "extra.s.asm";
    QTest::newRow("htf without suffix") << "htf" << "notes" << true << QByteArray() << QByteArray("file=app1\n\n") << "notes.htf";
    QTest::newRow("props") << "props" << "p.props" << true << QByteArray() << cProps << "";
    QTest::newRow("props existing") << "props" << "q.props" << true << QByteArray("<project/>\n") << QByteArray("<project/>\n") << "";
}

void NewFileWizardsTest::newFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, withProject);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);
    QFETCH(QString, written);
    if (written.isEmpty())
        written = name;

    ZelkProject* pProject = withProject ? openProject() : nullptr;
    QVERIFY(!withProject || pProject);
    // The tree may show the project only after some events, hence the polling. Seeing the name
    // without a star first gives the later check for the star its meaning.
    if (pProject)
        QTRY_COMPARE(shownName(pProject), pProject->displayName());
    // Written after the project was opened and outside of it, so only the wizard can bring the
    // file into the project's list.
    if (!existing.isEmpty())
        QVERIFY(ProjectFileFixture::writeFile(path(name), existing));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.file(path(name));
    wizardNamed(kind)->runWizard(m_cEnvironment.projectFolder(), nullptr);
    QVERIFY(cDialogs.wait());
    QCOMPARE(readNormalised(path(written)), expected);
    // When a suffix was added, nothing may be left under the name as typed: with "extra.asm"
    // written, "extra" must not exist.
    QVERIFY(written == name || !QFileInfo::exists(path(name)));
    QCOMPARE(openedFile(), path(written));
    if (pProject) {
        QVERIFY(listed(pProject, path(written)));
        // The project changed: it is marked where the user sees it, until it is saved.
        QCOMPARE(shownName(pProject), pProject->displayName() + '*');
        // Saving clears the mark again, which ties the star to unsaved changes and not to the
        // added file.
        QVERIFY(Core::DocumentManager::saveDocument(pProject->projectFile()));
        QCOMPARE(shownName(pProject), pProject->displayName());
    }
}

// A file that cannot be written is reported; it is neither added nor opened.
void NewFileWizardsTest::unwritableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("asm") << "asm";
    QTest::newRow("htf") << "htf";
    QTest::newRow("props") << "props";
}

void NewFileWizardsTest::unwritableFolder()
{
    QFETCH(QString, kind);
    ZelkProject* pProject = openProject();
    QVERIFY(pProject);
    // No file can be created in /proc, not even by root, so the failure does not depend on the
    // user who runs the test.
    const QString cTarget = QStringLiteral("/proc/zelk-new-file.") + kind;
    TestSupport::DialogAnswerer cDialogs;
    // Two dialogs are expected in this order: the save dialog, which returns the target, and then
    // the message about the failed write.
    cDialogs.file(cTarget);
    cDialogs.accept().withText("Cannot write the file");
    wizardNamed(kind)->runWizard(m_cEnvironment.projectFolder(), nullptr);
    QVERIFY(cDialogs.wait());
    QVERIFY(!QFileInfo::exists(cTarget));
    QVERIFY(!listed(pProject, cTarget));
    QCOMPARE(Core::EditorManager::currentEditor(), nullptr);
}

void NewFileWizardsTest::cancelled()
{
    ZelkProject* pProject = openProject();
    QVERIFY(pProject);
    // The opened project may already list files, so the count is compared with its earlier value
    // and not with zero.
    const int nFiles = pProject->files(ProjectExplorer::Project::AllFiles).size();
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject();
    Editors::HtfWizard().runWizard(m_cEnvironment.projectFolder(), nullptr);
    QVERIFY(cDialogs.wait());
    QCOMPARE(pProject->files(ProjectExplorer::Project::AllFiles).size(), nFiles);
    QCOMPARE(Core::EditorManager::currentEditor(), nullptr);
}

void NewFileWizardsTest::proposedPropertiesName()
{
    // Without a project there is nothing to derive a name from. With Demo.x2p open, the proposal
    // is the project's name with the new suffix, in the same folder.
    QCOMPARE(Editors::PropertiesWizard::proposedName(), QString());
    QVERIFY(openProject());
    QCOMPARE(Editors::PropertiesWizard::proposedName(), path("Demo.props"));
}

// The example file as the property document reads it: one property with a blank second option.
void NewFileWizardsTest::exampleProperties()
{
    QVERIFY(ProjectFileFixture::writeFile(path("e.props"), Editors::PropertiesWizard::exampleText()));
    Projects::PropertiesDocument cDocument;
    QString cError;
    // Zero is the result for success.
    QCOMPARE(cDocument.open(&cError, path("e.props"), path("e.props")), 0);
    QCOMPARE(cDocument.m_cProperties.keys(), QStringList{"TEST_PROP"});
    // value() returns a temporary; the const reference keeps it alive until the end of the
    // function.
    const auto& cProperty = cDocument.m_cProperties.value("TEST_PROP");
    QCOMPARE(cProperty.description, std::string("Enable test property.  This does nothing, it's just a wizard generated example."));
    QCOMPARE(cProperty.defaultValue, std::string("ON"));
    // The blank option must be kept as an entry of its own: two options, the second one empty.
    QCOMPARE(cProperty.options, (std::vector<std::string>{"ON", ""}));
}

void NewFileWizardsTest::headerGuard_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("guard");
    QTest::newRow("plain") << "/x/api.h" << "API_H";
    // Only the file name counts. It is put in upper case, and dots and dashes turn into
    // underscores: "my.api.v2.h" gives MY_API_V2_H.
    QTest::newRow("dots") << "/x/my.api.v2.h" << "MY_API_V2_H";
    QTest::newRow("dashes") << "/x/low-level-io.h" << "LOW_LEVEL_IO_H";
    // A macro name cannot begin with a digit, so an underscore goes in front.
    QTest::newRow("leading digit") << "/x/2d-math.h" << "_2D_MATH_H";
    // Dots and dashes in the folders must leave no trace in the guard.
    QTest::newRow("folder with dots") << "/a.b/c-d/e.h" << "E_H";
}

void NewFileWizardsTest::headerGuard()
{
    QFETCH(QString, file);
    QFETCH(QString, guard);
    QCOMPARE(Utils::headerGuard(file), guard);
}

// The C wizards run through the host's flow: the dialog's page, then the host writes and opens the file.
void NewFileWizardsTest::cFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("withProject");
    // The body is only what follows the licence text. The name is typed without a suffix, and the
    // dots in it must not be mistaken for one: ".h" is still added.
    QTest::newRow("header with dots and dashes")
        << int(CFileWizard::Header) << "my.low-level" << "my.low-level.h"
        << "#ifndef MY_LOW_LEVEL_H\n#define MY_LOW_LEVEL_H\n\n#endif // MY_LOW_LEVEL_H\n" << false;
    QTest::newRow("source") << int(CFileWizard::Source) << "main2" << "main2.c" << "\n" << false;
    QTest::newRow("source added to the project") << int(CFileWizard::Source) << "added" << "added.c" << "\n" << true;
    // Only "nested" is typed as the name; "sub" is chosen as the dialog's location.
    QTest::newRow("source in a subfolder added to the project")
        << int(CFileWizard::Source) << "nested" << "sub/nested.c" << "\n" << true;
}

void NewFileWizardsTest::cFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, body);
    QFETCH(bool, withProject);
    ZelkProject* pProject = withProject ? openProject() : nullptr;
    QVERIFY(pProject || !withProject);
    if (pProject)
        QTRY_VERIFY(pProject->rootProjectNode());
    // section with 0 and -2 returns everything before the last slash, "sub" for "sub/nested.c".
    // The folder has to exist before the dialog is pointed at it.
    if (file.contains('/'))
        QVERIFY(QDir().mkpath(path(file.section('/', 0, -2))));

    CFileWizard cWizard(kind);
    QCOMPARE(cWizard.id().toString(), kind == CFileWizard::Header ? QString("Nork.C.Header") : QString("Nork.C.Source"));
    TestSupport::DialogAnswerer cDialogs;
    // The callback runs while runWizard is waiting in its dialog, so the locals captured by
    // reference are still alive. A failed check in it leaves the callback only, not the test
    // function.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<CFileWizardDialog*>(in_pDialog);
        QVERIFY(pDialog);
        QCOMPARE(pDialog->windowTitle(), QString("Add New File"));
        // The dialog starts in the folder that was passed to runWizard.
        QCOMPARE(pDialog->path(), m_cEnvironment.projectFolder());
        pDialog->findChild<QLineEdit*>("nameLineEdit")->setText(name);
        if (file.contains('/'))
            pDialog->setPath(path(file.section('/', 0, -2)));
        // The host's project page follows the dialog's own, on the start-up project when there is one.
        pDialog->next();
        QCOMPARE(pDialog->currentPage()->title(), QString("Project Management"));
        auto* pProjects = pDialog->currentPage()->findChild<QComboBox*>("projectComboBox");
        QVERIFY(pProjects);
        QCOMPARE(pProjects->currentText(), withProject ? pProject->displayName() : QString("<None>"));
        // No page may follow the project page, so accepting here completes the wizard.
        QVERIFY(pDialog->currentPage()->isFinalPage() || pDialog->currentId() == pDialog->pageIds().last());
        pDialog->accept();
    });
    cWizard.runWizard(m_cEnvironment.projectFolder(), nullptr);
    QVERIFY(cDialogs.wait());
    const QString cPath = path(file);
    // The licence text is computed the way the host does it, so the test passes with whatever
    // licence is configured.
    QCOMPARE(QString::fromUtf8(readNormalised(cPath)),
             CppTools::AbstractEditorSupport::licenseTemplate(cPath, QString()) + body);
    QCOMPARE(openedFile(), cPath);
    if (pProject) {
        QVERIFY(listed(pProject, cPath));
        // The project stays modified here; cleanup closes it without prompts.
        QCOMPARE(shownName(pProject), pProject->displayName() + '*');
    }
}

void NewFileWizardsTest::newFileLocation_data()
{
    QTest::addColumn<QString>("opened"); // "project", a document's name, or nothing
    QTest::addColumn<QString>("proposed");
    // An empty proposal stands for the project folder itself; the other rows name a folder below
    // it.
    QTest::newRow("the current project's folder") << "project" << "";
    QTest::newRow("the current document's folder") << "doc/notes.txt" << "doc";
    QTest::newRow("the projects folder") << "" << "projects";
}

// File > New File or Project... proposes a C file's location; "Browse..." chooses another, where the file goes.
void NewFileWizardsTest::newFileLocation()
{
    QFETCH(QString, opened);
    QFETCH(QString, proposed);
    QVERIFY(QDir().mkpath(path("projects")) && QDir().mkpath(path("chosen")));
    // This folder is the last resort, proposed when neither a project nor a document is open. The
    // two other rows show that it gives way to them.
    Core::DocumentManager::setProjectsDirectory(Utils::FileName::fromString(path("projects")));
    if (opened == "project") {
        QVERIFY(openProject());
    } else if (!opened.isEmpty()) {
        QVERIFY(QDir().mkpath(path("doc")) && ProjectFileFixture::writeFile(path(opened), "text"));
        QVERIFY(Core::EditorManager::openEditor(path(opened)));
    }
    const QString cProposed = proposed.isEmpty() ? m_cEnvironment.projectFolder() : path(proposed);
    // The test owns the wizard. It is deleted only after wait() has returned, because the dialogs
    // use it until then.
    auto* pWizard = new CFileWizard(CFileWizard::Source);
    TestSupport::DialogAnswerer cDialogs;
    // The first dialog lists the wizards. The entry is searched recursively, as it may sit below a
    // category.
    cDialogs.run([](QWidget* in_pDialog) {
        auto* pTree = in_pDialog->findChild<QTreeWidget*>("wizardTree");
        QVERIFY(pTree);
        pTree->setCurrentItem(pTree->findItems("C Source File", Qt::MatchExactly | Qt::MatchRecursive).value(0));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    // Filled inside the next callback and compared at the end, once all dialogs are finished.
    QString cShown;
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<CFileWizardDialog*>(in_pDialog);
        QVERIFY(pDialog);
        // Read before "Browse..." is clicked, since that replaces the proposed location.
        cShown = pDialog->path();
        pDialog->findChild<QLineEdit*>("nameLineEdit")->setText("placed");
        // The click opens a folder dialog from within this callback. The answer queued last, the
        // "chosen" folder, serves it, so the path has already changed when click() returns.
        pDialog->findChild<QPushButton*>("browseButton")->click();
        QCOMPARE(pDialog->path(), path("chosen"));
        // Created only, in no project.
        pDialog->next();
        if (auto* pProjects = pDialog->currentPage()->findChild<QComboBox*>("projectComboBox"))
            pProjects->setCurrentIndex(pProjects->findText("<None>"));
        pDialog->accept();
    });
    // Queued third although it is used inside the second callback: the answers are taken in the
    // order in which the dialogs appear.
    cDialogs.file(path("chosen"));
    Core::ICore::showNewItemDialog("New File", {pWizard});
    QVERIFY(cDialogs.wait());
    delete pWizard;
    // Both paths are cleaned, so a trailing or doubled slash makes no difference.
    QCOMPARE(QDir::cleanPath(cShown), QDir::cleanPath(cProposed));
    // The file has to be in the folder picked with "Browse...", not in the one first proposed.
    QVERIFY(QFile::exists(path("chosen/placed.c")));
}

HOST_GUI_TEST_MAIN(NewFileWizardsTest)
#include "tst_newfilewizards.moc"
