/*
 * Drives the property page and the wizard dialog through their widgets, without a screen, and
 * checks what they show and what they hand on. Template sections are built by small helpers and
 * passed to setSections(); the tests then click and edit widgets found by object name, and read
 * back widget texts, values() or the intro page's error. Menus and file dialogs block the click
 * that opens them, so their answers are arranged beforehand. main() points the settings and the
 * documents folder into a sandbox before the application object exists, and init() empties both
 * before each row, because accepting a dialog can store a projects folder.
 */
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "vrn/wizards/ProjectWizardDialog.h"
#include "vrn/wizards/PropertyPage.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "utils/ProjectIntroPage.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace Morvanth::Vrn::Projects::Wizards;

namespace {

// Set by main() before the tests run; init() and defaultFolder() build the documents path from it.
QString g_cSandbox;

// The arguments are ordered by how often tests need them, not as in TemplateField, whose members
// are filled by position below. A field with an empty label gets no row on the page but keeps its
// value.
TemplateField field(const QString& in_cName, const QString& in_cLabel, const QString& in_cValue,
                    TemplateFieldType in_nType = Text, const QMap<QString, QString>& in_cItems = {},
                    const QString& in_cFilter = QString())
{
    return TemplateField{in_cName, in_cLabel, in_cValue, in_cItems, in_cFilter, in_nType};
}

// "name min max" per named section; each has one text field "f" labelled "F".
QList<TemplateSection> sections(const QStringList& in_cNamed)
{
    // The first section is the unnamed main one. Its "project" field has no label, so it stays out
    // of the table, yet its presence turns on the name checks tested in unusableNames().
    QList<TemplateSection> cSections{TemplateSection{QString(), QString(), {field("project", QString(), "P")}, 0, 0}};
    for (const QString& cNamed : in_cNamed) {
        // All three parts are needed, as they are read by index. "A 1 2" is section A with at
        // least 1 and at most 2 instances; a maximum of 0 sets no limit.
        const QStringList cParts = cNamed.split(' ');
        cSections.append(TemplateSection{cParts[0], cParts[0], {field("f", "F", QString())}, cParts[1].toLongLong(),
                                         cParts[2].toLongLong()});
    }
    return cSections;
}

ProjectWizardDialog* newDialog()
{
    // The dialog has no parent, so the caller owns it; the tests hold it in a unique_ptr.
    return new ProjectWizardDialog(nullptr, "Tpl", QIcon(), nullptr,
                                   Core::WizardDialogParameters(QString(), Core::Id(), {}, {}, {}));
}

// Ends the whole run if no child has this name and type, so callers use the result without a null
// check. Renaming a widget in the page or dialog means changing the name here too.
template<typename T>
T* child(const QWidget* in_pPage, const char* in_pName)
{
    T* pChild = in_pPage->findChild<T*>(QLatin1String(in_pName));
    if (!pChild)
        qFatal("no %s", in_pName);
    return pChild;
}

// "label number value" of each instance, '|' between them.
QString instances(const QTreeWidget* in_pTree)
{
    QStringList cInstances;
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i) {
        // Reads only the first field of an instance, which must exist. An empty value leaves a
        // trailing blank, as in "A 1 ".
        const QTreeWidgetItem* pItem = in_pTree->topLevelItem(i);
        cInstances << QStringLiteral("%1 %2 %3").arg(pItem->text(0), pItem->text(1), pItem->child(0)->text(1));
    }
    return cInstances.join('|');
}

// Answers the section menu of Add: records its entries ("label+" enabled, "label-" disabled) and chooses
// the entry with the label (none: dismissed).
void answerMenu(const QString& in_cChoice, QString& out_cEntries)
{
    // Call this before the click on Add. The click does not return while the menu is open, and the
    // timer fires inside the menu's own event loop. out_cEntries is held by reference and must
    // live until then.
    QTimer::singleShot(0, [in_cChoice, &out_cEntries] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            QFAIL("no menu");
        QStringList cEntries;
        QAction* pChosen = nullptr;
        for (QAction* pAction : pMenu->actions()) {
            cEntries << pAction->text() + (pAction->isEnabled() ? "+" : "-");
            if (pAction->text() == in_cChoice)
                pChosen = pAction;
        }
        out_cEntries = cEntries.join(',');
        if (!pChosen) {
            // Closing the menu lets the click on Add return; an empty choice matches no entry and
            // ends up here.
            pMenu->close();
            return;
        }
        // The entry is made active first because Return triggers the active one.
        pMenu->setActiveAction(pChosen);
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
}

} // namespace

class PropertyPageTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void instances_data();
    void instances();
    void emptyPage();
    void values();
    void browse_data();
    void browse();
    void defaultFolder_data();
    void defaultFolder();
    void dependentMode();
    void unusableNames_data();
    void unusableNames();
};

// Qt Test calls this before each test function and again before each data row, so a projects
// folder stored or "untitled" folders made by one row cannot change the proposals of the next.
void PropertyPageTest::init()
{
    QSettings* pSettings = Core::ICore::settings();
    pSettings->clear();
    QDir(g_cSandbox + "/Documents").removeRecursively();
}

void PropertyPageTest::instances_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("actions"); // add, remove:i, set:i=value, menu:label
    QTest::addColumn<QString>("expected");
    // The entries as answerMenu() records them; empty where Add works without a menu, as with a
    // single section.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<bool>("removeEnabled");

    // A single section shows one instance even with a minimum of 0, and that one cannot be
    // removed.
    QTest::newRow("one section, min 0") << QStringList{"A 0 0"} << QStringList() << "A 1 " << "" << true << false;
    QTest::newRow("min 3") << QStringList{"A 3 0"} << QStringList() << "A 1 |A 2 |A 3 " << "" << true << false;
    QTest::newRow("above min") << QStringList{"A 1 0"} << QStringList{"add"} << "A 1 |A 2 " << "" << true << true;
    QTest::newRow("max 2 reached") << QStringList{"A 0 2"} << QStringList{"add"} << "A 1 |A 2 " << "" << false << true;
    // Two adds give A 1, A 2 and A 3; the last two get the values "second" and "third". Removing
    // index 1 takes "second" away, and the old A 3 moves up as A 2 with its value kept.
    QTest::newRow("renumbered after remove")
        << QStringList{"A 1 0"} << QStringList{"add", "add", "set:1=second", "set:2=third", "remove:1"}
        << "A 1 |A 2 third" << "" << true << true;
    // Both instances are needed for the minimum of 2, so Remove is disabled and the click has no
    // effect.
    QTest::newRow("remove down to min") << QStringList{"A 2 0"} << QStringList{"remove:0"} << "A 1 |A 2 " << ""
                                        << true << false;
    QTest::newRow("two sections, full one disabled in the menu")
        << QStringList{"A 1 1", "B 0 0"} << QStringList{"menu:B"} << "A 1 |B 1 " << "A-,B+" << true << true;
    QTest::newRow("two sections, menu dismissed")
        << QStringList{"A 1 1", "B 0 0"} << QStringList{"menu:"} << "A 1 " << "A-,B+" << true << false;
    // Starts with A 1 alone, since B has a minimum of 0. The menu choices give A 1, B 1, A 2, B 2
    // in the order added; removing index 0 turns A 2 into A 1 and leaves B's numbers as they are.
    QTest::newRow("two sections, same numbering per section")
        << QStringList{"A 1 0", "B 0 0"} << QStringList{"menu:B", "menu:A", "menu:B", "remove:0"} << "B 1 |A 1 |B 2 "
        << "A+,B+" << true << true;
}

void PropertyPageTest::instances()
{
    QFETCH(QStringList, named);
    QFETCH(QStringList, actions);
    QFETCH(QString, expected);
    QFETCH(QString, menu);
    QFETCH(bool, addEnabled);
    QFETCH(bool, removeEnabled);
    PropertyPage cPage;
    cPage.setSections(sections(named));
    auto* pTree = child<QTreeWidget>(&cPage, "treeWidget");
    auto* pAdd = child<QPushButton>(&cPage, "pushButton_add");
    auto* pRemove = child<QPushButton>(&cPage, "pushButton_remove");
    QString cMenu;
    for (const QString& cAction : actions) {
        // Everything after the first colon: "set:2=third" gives "2=third", which is split again at
        // the equals sign into row and value.
        const QString cArgument = cAction.section(':', 1);
        if (cAction == "add") {
            pAdd->click();
        } else if (cAction.startsWith("menu:")) {
            // The answer has to be waiting before the click opens the menu.
            answerMenu(cArgument, cMenu);
            pAdd->click();
        } else if (cAction.startsWith("set:")) {
            pTree->topLevelItem(cArgument.section('=', 0, 0).toInt())->child(0)->setText(1, cArgument.section('=', 1));
        } else {
            // Leaves exactly one instance selected for Remove, whatever an earlier add selected.
            pTree->clearSelection();
            pTree->topLevelItem(cArgument.toInt())->setSelected(true);
            pRemove->click();
        }
    }
    // The leading :: picks the helper above; a plain call would find the test slot of the same
    // name.
    QCOMPARE(::instances(pTree), expected);
    QCOMPARE(cMenu, menu);
    QCOMPARE(pAdd->isEnabled(), addEnabled);
    QCOMPARE(pRemove->isEnabled(), removeEnabled);
}

void PropertyPageTest::emptyPage()
{
    PropertyPage cPage;
    cPage.setSections({TemplateSection{QString(), QString(), {field("project", QString(), "P")}, 0, 0}});
    // The page itself is not shown, so isVisible() would be false for each widget. isHidden() is
    // true only for those hidden explicitly.
    for (const char* pName : {"label", "tableWidget", "label_section", "treeWidget", "pushButton_add", "pushButton_remove"})
        QVERIFY2(child<QWidget>(&cPage, pName)->isHidden(), pName);
}

// What the dialog hands to generation: table values over the first page's, list texts mapped to their values,
// instances in tree order.
void PropertyPageTest::values()
{
    // The key is the text shown in the list, the value is what generation receives: choosing
    // "gamma" must yield "g".
    const QMap<QString, QString> cItems{{"beta", "b"}, {"alpha", "a"}, {"gamma", "g"}};
    QList<TemplateSection> cSections{
        TemplateSection{QString(), QString(),
                        {field("project", "Project", "FromTemplate"), field("root", QString(), "r"),
                         field("mode", "Mode", "alpha", List, cItems), field("hidden", QString(), "kept")},
                        0, 0},
        TemplateSection{"app", "App", {field("board", "Board", "beta", List, cItems), field("n", "N", "1")}, 2, 0}};
    std::unique_ptr<ProjectWizardDialog> pDialog(newDialog());
    pDialog->setSections(cSections);
    pDialog->setProjectName("Typed");
    pDialog->setPath("/some/where");
    auto* pTable = child<QTableWidget>(pDialog->propertyPage(), "tableWidget");
    // Two of the four main fields have a label, so Project is row 0 and Mode row 1; column 1 holds
    // the value.
    QCOMPARE(pTable->rowCount(), 2);
    auto* pMode = qobject_cast<QComboBox*>(pTable->cellWidget(1, 1));
    QVERIFY(pMode);
    QCOMPARE(pMode->currentText(), QString("alpha"));
    pMode->setCurrentText("gamma");
    pTable->item(0, 1)->setText("FromTable");
    auto* pTree = child<QTreeWidget>(pDialog->propertyPage(), "treeWidget");
    // Changes the second instance only. The first must keep "beta", which shows that instances do
    // not share their editors.
    auto* pBoard = qobject_cast<QComboBox*>(pTree->itemWidget(pTree->topLevelItem(1)->child(0), 1));
    QVERIFY(pBoard);
    pBoard->setCurrentText("alpha");
    pTree->topLevelItem(1)->child(1)->setText(1, "2");

    const ProjectWizardValues cValues = pDialog->values();
    QCOMPARE(cValues.path, QString("/some/where"));
    // The main section plus the two instances that the minimum of 2 asks for.
    QCOMPARE(cValues.sections.size(), 3);
    QStringList cMain;
    for (const TemplateField& cField : cValues.sections[0].fields)
        cMain << cField.name + "=" + cField.value;
    // "FromTable" wins over the "Typed" name of the first page, "root" takes the path set there in
    // place of its default "r", and "hidden" passes through although the page has no row for it.
    QCOMPARE(cMain.join(' '), QString("project=FromTable root=/some/where mode=g hidden=kept"));
    QCOMPARE(cValues.sections[1].fields[0].value, QString("b"));
    QCOMPARE(cValues.sections[2].fields[0].value, QString("a"));
    QCOMPARE(cValues.sections[2].fields[1].value, QString("2"));
}

void PropertyPageTest::browse_data()
{
    QTest::addColumn<bool>("inTree");
    // Held as int, so the enum need not be known to Qt's meta type system; browse() casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expectedFilter");

    QTest::newRow("table, file, no filter") << false << int(Filename) << "" << "All Files (*.*)";
    QTest::newRow("table, file, filter") << false << int(Filename) << "Maps (*.map)" << "Maps (*.map)";
    QTest::newRow("tree, folder") << true << int(Folder) << "" << "All Files (*.*)";
}

void PropertyPageTest::browse()
{
    QFETCH(bool, inTree);
    QFETCH(int, type);
    QFETCH(QString, filter);
    QFETCH(QString, expectedFilter);
    QTemporaryDir cDir;
    QDir(cDir.path()).mkdir("chosen");
    TestSupport::writeBytes(cDir.path() + "/chosen.map", "x");
    // The chosen file or folder really exists, as the file dialog has to accept it.
    const QString cChosen = cDir.path() + (type == Folder ? "/chosen" : "/chosen.map");
    const TemplateField cField = field("path", "Path", cDir.path(), TemplateFieldType(type), {}, filter);
    QList<TemplateSection> cSections{TemplateSection{QString(), QString(), {}, 0, 0}};
    // An unlabelled field in front makes the table row differ from the field index: the path field
    // is field 1 but row 0.
    cSections[0].fields.append(field("x", QString(), QString()));
    if (inTree)
        cSections.append(TemplateSection{"s", "S", {cField}, 1, 0});
    else
        cSections[0].fields.append(cField);
    PropertyPage cPage;
    cPage.setSections(cSections);
    auto* pTable = child<QTableWidget>(&cPage, "tableWidget");
    auto* pTree = child<QTreeWidget>(&cPage, "treeWidget");
    // The browse button sits in column 2, next to the value in column 1.
    auto* pButton = qobject_cast<QPushButton*>(inTree ? pTree->itemWidget(pTree->topLevelItem(0)->child(0), 2)
                                                      : pTable->cellWidget(0, 2));
    QVERIFY(pButton);

    TestSupport::DialogAnswerer cDialogs;
    QString cSeen;
    // Answers the first click: notes title, filters and mode, then cancels. The file() answer
    // below serves the second click.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pFileDialog = qobject_cast<QFileDialog*>(in_pDialog);
        QVERIFY(pFileDialog);
        cSeen = QStringLiteral("%1|%2|%3").arg(pFileDialog->windowTitle(), pFileDialog->nameFilters().join(';'))
                    .arg(pFileDialog->fileMode() == QFileDialog::Directory);
        pFileDialog->reject();
    });
    cDialogs.file(cChosen);
    pButton->click();
    // The title takes the field's label, and the last part is 1 for a folder and 0 for a file, for
    // example "Browse for Path|Maps (*.map)|0".
    QCOMPARE(cSeen, QStringLiteral("Browse for Path|%1|%2").arg(expectedFilter).arg(type == Folder));
    const auto cValue = [&] { return inTree ? pTree->topLevelItem(0)->child(0)->text(1) : pTable->item(0, 1)->text(); };
    // A cancelled dialog must leave the old value in place.
    QCOMPARE(cValue(), cDir.path());
    pButton->click();
    QVERIFY(cDialogs.wait());
    // The chosen path is put in with the platform's separators, so the expected text is converted
    // as well.
    QCOMPARE(cValue(), QDir::toNativeSeparators(cChosen));
}

void PropertyPageTest::defaultFolder_data()
{
    QTest::addColumn<bool>("setFolder");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");

    QTest::newRow("Documents/projects made") << false << QStringList() << "untitled";
    // "untitled" and "untitled1" exist, so the first free name is "untitled2".
    QTest::newRow("names taken") << false << QStringList{"untitled", "untitled1"} << "untitled2";
    QTest::newRow("projects folder set") << true << QStringList{"untitled"} << "untitled1";
}

// The proposed folder and name; accepted with "use as default location" the folder becomes the projects folder.
void PropertyPageTest::defaultFolder()
{
    QFETCH(bool, setFolder);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QTemporaryDir cDir;
    // Without a projects folder in the settings the proposal is "projects" in the documents
    // folder, which main() has moved into the sandbox.
    const QString cFolder = setFolder ? cDir.path() : g_cSandbox + "/Documents/projects";
    if (setFolder)
        Core::DocumentManager::setProjectsDirectory(Utils::FileName::fromString(cFolder));
    // Made before the dialog, which looks for a free name among the existing folders.
    for (const QString& cName : existing)
        QVERIFY(QDir().mkpath(cFolder + "/" + cName));
    std::unique_ptr<ProjectWizardDialog> pDialog(newDialog());
    pDialog->setSections(sections({}));
    // In the first row nothing has created this folder, so the dialog must have made it.
    QVERIFY(QFileInfo(cFolder).isDir());
    QCOMPARE(pDialog->path(), cFolder);
    QCOMPARE(pDialog->projectName(), name);
    pDialog->accept();
    // This tells most in the rows without a set folder, where the setting was empty before
    // accept().
    QCOMPARE(Core::DocumentManager::projectsDirectory().toString(), cFolder);
}

void PropertyPageTest::dependentMode()
{
    std::unique_ptr<ProjectWizardDialog> pDialog(newDialog());
    pDialog->setSections(sections({}));
    QVERIFY(!pDialog->introDescription().contains("dependent"));
    // The order of the names counts: the first, "base", is preselected, and index 2 is "other".
    pDialog->setProjectChoices("/ws", {"base", "ws", "other"});
    pDialog->setDependentMode(true);
    QVERIFY(pDialog->introDescription().contains("configurations.  The project list below specifies this new project "
                                                 "as a dependent."));
    QCOMPARE(pDialog->selectedProject(), QString("base"));
    QCOMPARE(pDialog->path(), QString("/ws"));
    child<QComboBox>(pDialog.get(), "projectComboBox")->setCurrentIndex(2);
    QCOMPARE(pDialog->selectedProject(), QString("other"));
    pDialog->setProjectName("new");
    pDialog->accept();
    // Unlike in defaultFolder(), accepting must not store the workspace's folder as the projects
    // folder.
    QVERIFY(Core::DocumentManager::projectsDirectory().isEmpty());
}

void PropertyPageTest::unusableNames_data()
{
    // False renames the "project" field, and the template then makes no use of the name, so it is
    // not checked.
    QTest::addColumn<bool>("namesCode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("blanks and umlaut") << true << "mein Pr\u00fcf Projekt" << "" << "take only the letters A-Z";
    QTest::newRow("umlaut") << true << "pr\u00fcfung" << "" << "take only the letters A-Z";
    QTest::newRow("leading digit") << true << "1st" << "" << "do not begin with a digit";
    QTest::newRow("hyphen") << true << "my-app" << "" << "take only the letters A-Z";
    // An empty reason stands for a name and folder that are accepted.
    QTest::newRow("identifier") << true << "My_app2" << "" << "";
    QTest::newRow("folder with a blank") << true << "app" << "with blank" << "contains spaces";
    QTest::newRow("no project field: only the folder") << false << "pr\u00fcfung" << "" << "";
}

// The first page refuses, with its reason, a name the template cannot make a project of, before anything is
// written: the wizard cannot go on.
void PropertyPageTest::unusableNames()
{
    QFETCH(bool, namesCode);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir cDir;
    const QString cFolder = cDir.path() + (folder.isEmpty() ? QString() : "/" + folder);
    // The folder is there beforehand, so a refusal cannot come from its absence.
    QVERIFY(QDir().mkpath(cFolder));
    QList<TemplateSection> cSections = sections({});
    if (!namesCode)
        cSections[0].fields[0].name = "other";
    std::unique_ptr<ProjectWizardDialog> pDialog(newDialog());
    pDialog->setSections(cSections);
    pDialog->setPath(cFolder);
    pDialog->setProjectName(name);
    auto* pIntro = pDialog->findChild<Utils::ProjectIntroPage*>();
    QVERIFY(pIntro);
    // This check carries the accepted rows: the one below holds for any error text when the reason
    // is empty.
    QCOMPARE(pIntro->isComplete(), reason.isEmpty());
    QVERIFY2(pIntro->errorText().contains(reason), qPrintable(pIntro->errorText()));
    QCOMPARE(child<QLabel>(pDialog.get(), "errorLabel")->text(), pIntro->errorText());
    // The folder must still be empty, as neither typing nor refusing a name may write to it.
    QCOMPARE(QDir(cFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The sandbox holds the IDE's settings and, through the user folders file, the documents folder.
int main(int argc, char** argv)
{
    // The environment comes before QApplication, which picks its platform plugin when constructed;
    // that is also why QTEST_MAIN is not used here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    // Resolves symbolic links, so that paths reported by the dialog can be compared as plain text.
    g_cSandbox = QDir(cSandbox.path()).canonicalPath();
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(g_cSandbox + "/config"));
    const QString cXdgConfig = g_cSandbox + "/xdg";
    QDir().mkpath(cXdgConfig);
    // Qt looks up the documents folder in this file below XDG_CONFIG_HOME, so the tests do not
    // touch the user's own folder.
    TestSupport::writeBytes(cXdgConfig + "/user-dirs.dirs",
                            "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(g_cSandbox) + "/Documents\"\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cXdgConfig));
    QApplication cApplication(argc, argv);
    PropertyPageTest cTest;
    // The exit code is the number of failed tests, 0 when all pass.
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_propertypage.moc"
