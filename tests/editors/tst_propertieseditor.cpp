/*
 * Drives the editor for property files through its named widgets and checks the document behind
 * it. Most tests write a small property file, open it in an editor they own, act on the fields as
 * a user would and compare three things: the rows shown, the document's property table and its
 * modified flag. One test opens and saves through the host's editor manager instead, and one opens
 * a whole project to fill the alias box. The helpers derive descriptions and defaults from the
 * property's name, so an expected value such as "dA" can be read off the call.
 */
#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/editors/properties/PropertiesEditor.h"
#include "vrn/editors/properties/PropertiesEditorDlg.h"
#include "vrn/editors/properties/PropertiesEditorFactory.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/PropertiesDocument.h"
#include "vrn/projects/WorkspaceManager.h"

#include "HostTestMain.h"
#include "OpenedProjects.h"
#include "ProjectMimeType.h"

#include "coreplugin/EditorManager.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

using Morvanth::Vrn::Editors::PropertiesEditor;
using Morvanth::Vrn::Editors::PropertiesEditorDlg;
using Morvanth::Vrn::Projects::PropertiesDocument;
using ZelkProject = Morvanth::Vrn::Projects::Project;

namespace {

// Wraps the properties in the smallest document the tests use: one project with one configuration.
QByteArray propsText(const QByteArray& in_cProperties)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><configurations><configuration>" + in_cProperties
           + "</configuration></configurations></project>\n";
}

// propertyXml("P", "", {"X", "Y"}) gives the description "About P", the default "dP", an empty
// alias and the options X and Y named "1" and "2". The texts go in unescaped, so they must not
// contain XML markup.
QByteArray propertyXml(const QByteArray& in_cName, const QByteArray& in_cAlias, const QList<QByteArray>& in_cOptions)
{
    QByteArray cText = "<property name=\"" + in_cName + "\"><description>About " + in_cName
                       + "</description><default>d" + in_cName + "</default><alias>" + in_cAlias + "</alias>";
    // With no options the element is left out entirely instead of being written empty.
    if (!in_cOptions.isEmpty()) {
        cText += "<options>";
        for (int nIndex = 0; nIndex < in_cOptions.size(); ++nIndex)
            cText += "<option name=\"" + QByteArray::number(nIndex + 1) + "\">" + in_cOptions.at(nIndex) + "</option>";
        cText += "</options>";
    }
    return cText + "</property>";
}

// Gives the labels in the order shown, so comparisons with it also check the sorting.
QStringList rows(const QListWidget* in_pList)
{
    QStringList cRows;
    for (int nRow = 0; nRow < in_pList->count(); ++nRow)
        cRows << in_pList->item(nRow)->text();
    return cRows;
}

QStringList items(const QComboBox* in_pBox)
{
    QStringList cItems;
    for (int nIndex = 0; nIndex < in_pBox->count(); ++nIndex)
        cItems << in_pBox->itemText(nIndex);
    return cItems;
}

// An unknown name gives an empty list, because value() returns a default property. It therefore
// cannot tell a missing property from one without options.
std::vector<std::string> optionsOf(const PropertiesDocument* in_pDocument, const QString& in_cName)
{
    return in_pDocument->m_cProperties.value(in_cName).options;
}

} // namespace

// The property-file editor driven through its widgets: what reaches the document's table, when the document
// counts as modified, and the alias box that follows the start-up project's build configuration.
class PropertiesEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after every data row, while the two TestCase slots
    // run once around all tests.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void factoryOpensPropsFiles();
    void singleOptionSavedOnce();
    void modifiedFlag_data();
    void modifiedFlag();
    void typingNames();
    void deleteThenNew();
    void aliasesFromBuildConfiguration();

private:
    // An editor on the file written with the properties; its widgets are looked up by name.
    bool openEditor(const QByteArray& in_cProperties);
    template <typename T>
    T* widget(const char* in_pName) const
    {
        // Searches by type and object name, and returns null when either does not match. It needs
        // m_pEditor, which openEditor() sets.
        return m_pEditor->widget()->findChild<T*>(QLatin1String(in_pName));
    }
    // The cast is unchecked and relies on the editor having created a document of this class.
    PropertiesDocument* document() const { return static_cast<PropertiesDocument*>(m_pEditor->document()); }
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }
    void selectOption(const QString& in_cText);
    void commitOption(const QString& in_cText);

    ProjectFileFixture::Environment m_cEnvironment;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    std::unique_ptr<PropertiesEditor> m_pEditor;
};

void PropertiesEditorTest::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
    QVERIFY(TestSupport::addEditorMimeTypes());
    m_pFactories = std::make_unique<PluginKits::Factories>();
    // Needed by the alias test, which opens a real project file; the other tests work on property
    // files alone.
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
}

// Undoes initTestCase() in reverse: the project type is unregistered while the environment still
// runs.
void PropertiesEditorTest::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void PropertiesEditorTest::init()
{
    m_cEnvironment.open();
    m_cEnvironment.close();
}

// The editor owned by the test goes first, then those of the host. Tests leave documents modified,
// so both closing calls avoid prompts.
void PropertiesEditorTest::cleanup()
{
    m_pEditor.reset();
    Core::EditorManager::closeAllEditors(false);
    m_cEnvironment.closeWithoutPrompts();
}

bool PropertiesEditorTest::openEditor(const QByteArray& in_cProperties)
{
    if (!ProjectFileFixture::writeFile(path("a.props"), propsText(in_cProperties)))
        return false;
    // Created directly and not through the editor manager, so the test owns it, and a previous
    // editor is destroyed here.
    m_pEditor = std::make_unique<PropertiesEditor>();
    QString cError;
    return m_pEditor->document()->open(&cError, path("a.props"), path("a.props")) == Core::IDocument::Success;
}

void PropertiesEditorTest::selectOption(const QString& in_cText)
{
    auto* pOptions = widget<QListWidget>("listWidget_options");
    const QList<QListWidgetItem*> cFound = pOptions->findItems(in_cText, Qt::MatchExactly);
    // A failed check returns from this helper only. The test is marked as failed, but the calling
    // function goes on.
    QVERIFY(!cFound.isEmpty());
    pOptions->setCurrentItem(cFound.first());
}

// Adds a row with the button and types the text into its editor.
void PropertiesEditorTest::commitOption(const QString& in_cText)
{
    auto* pOptions = widget<QListWidget>("listWidget_options");
    // The click adds a row and opens its inline editor, a line edit that is a child of the list,
    // which is how the next line finds it.
    QTest::mouseClick(widget<QPushButton>("pushButton_options_add"), Qt::LeftButton);
    auto* pEditor = pOptions->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    QTest::keyClicks(pEditor, in_cText);
    QTest::keyClick(pEditor, Qt::Key_Return);
    // The item view commits the text through a queued call after Return, so the event loop has to
    // run once before the new row can be relied on.
    QTest::qWait(0);
}

// The host opens ".props" files in the editor, saves its document and opens it again.
void PropertiesEditorTest::factoryOpensPropsFiles()
{
    QVERIFY(ProjectFileFixture::writeFile(path("f.props"), propsText(propertyXml("P", "", {"X", "Y"}))));
    // Must exist before the file is opened and stay alive until the end, since the host asks it
    // for the editor.
    Morvanth::Vrn::Editors::PropertiesEditorFactory cFactory;
    Core::IEditor* pEditor = Core::EditorManager::openEditor(path("f.props"));
    QVERIFY(qobject_cast<PropertiesEditor*>(pEditor));
    auto* pNames = pEditor->widget()->findChild<QListWidget*>("listWidget_name");
    QCOMPARE(rows(pNames), QStringList{"P"});
    // Opening selects the first property, so its fields are filled without a click.
    QCOMPARE(pNames->currentItem()->text(), QString("P"));
    QCOMPARE(pEditor->widget()->findChild<QLineEdit*>("lineEdit_default")->text(), QString("dP"));

    // Saved by the host and opened again.
    QTest::keyClicks(pEditor->widget()->findChild<QLineEdit*>("lineEdit_default"), "2");
    QVERIFY(pEditor->document()->isModified());
    QVERIFY(Core::EditorManager::saveDocument(pEditor));
    QVERIFY(!pEditor->document()->isModified());
    QVERIFY(Core::EditorManager::closeEditor(pEditor, false));
    // The old pointer is no longer valid after the close, so it is assigned again. The new editor
    // shows what was really written to the file.
    pEditor = Core::EditorManager::openEditor(path("f.props"));
    QVERIFY(qobject_cast<PropertiesEditor*>(pEditor));
    QCOMPARE(pEditor->widget()->findChild<QLineEdit*>("lineEdit_default")->text(), QString("dP2"));
    QCOMPARE(rows(pEditor->widget()->findChild<QListWidget*>("listWidget_options")), QStringList({"X", "Y"}));
}

// A one-option property shows a "<blank>" row; an edit saves the single option once.
void PropertiesEditorTest::singleOptionSavedOnce()
{
    QVERIFY(openEditor(propertyXml("A", "", {"ON"})));
    // The "<blank>" row exists in the list only. The count of written options below would be 2 if
    // it were saved.
    QCOMPARE(rows(widget<QListWidget>("listWidget_options")), QStringList({"<blank>", "ON"}));
    QTest::keyClicks(widget<QLineEdit>("lineEdit_default"), "x");
    QVERIFY(document()->isModified());
    QString cError;
    QVERIFY(document()->save(&cError));
    QFile cFile(path("a.props"));
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cSaved = cFile.readAll();
    // The trailing space keeps the enclosing "<options>" element out of the count.
    QCOMPARE(cSaved.count("<option "), 1);
    QVERIFY(cSaved.contains("dAx"));
}

// What an edit does to the selected property "A" and whether the document counts as modified.
void PropertiesEditorTest::modifiedFlag_data()
{
    QTest::addColumn<QByteArray>("alias");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("shown");

    // The file lists ON before OFF, while the list widget sorts them, so the stored and the shown
    // order differ.
    const QStringList cBoth{"ON", "OFF"};
    const QStringList cShown{"OFF", "ON"};
    QTest::newRow("select only") << QByteArray() << "none" << false << cBoth << cShown;
    QTest::newRow("select only with alias") << QByteArray("BASE") << "none" << false << cBoth << cShown;
    // After the removal one option is left, but no "<blank>" row appears, unlike when a one-option
    // property is loaded.
    QTest::newRow("remove with alias") << QByteArray("BASE") << "remove OFF" << true << QStringList{"ON"} << QStringList{"ON"};
    QTest::newRow("remove without alias") << QByteArray() << "remove OFF" << true << QStringList{"ON"} << QStringList{"ON"};
    QTest::newRow("new option") << QByteArray() << "add MID" << true << QStringList{"MID", "OFF", "ON"}
                                << QStringList{"MID", "OFF", "ON"};
    // Typing an option that exists already has to leave the rows, the stored options and the
    // modified flag as they were.
    QTest::newRow("duplicate option") << QByteArray("BASE") << "add ON" << false << cBoth << cShown;
    QTest::newRow("alias to default") << QByteArray("BASE") << "alias <default>" << true << cBoth << cShown;
    // The alias need not be one that the box offers; free text is stored as typed.
    QTest::newRow("typed alias") << QByteArray() << "alias OTHER" << true << cBoth << cShown;
}

void PropertiesEditorTest::modifiedFlag()
{
    QFETCH(QByteArray, alias);
    QFETCH(QString, action);
    QFETCH(bool, modified);
    QFETCH(QStringList, options);
    QFETCH(QStringList, shown);

    // The second property is there so that the selection can move away from A and back at the end.
    QVERIFY(openEditor(propertyXml("A", alias, {"ON", "OFF"}) + propertyXml("B", "", {})));
    QCOMPARE(widget<QListWidget>("listWidget_name")->currentItem()->text(), QString("A"));
    // An empty alias is shown as "<default>", a stored one as it is.
    QCOMPARE(widget<QComboBox>("comboBox_alias")->currentText(), alias.isEmpty() ? QString("<default>") : QString(alias));
    // Splits at the first space: "remove OFF" gives the verb "remove" and the text "OFF". The
    // action "none" matches no branch, so that row tests mere selection.
    const QString cVerb = action.section(' ', 0, 0);
    const QString cText = action.section(' ', 1);
    if (cVerb == "remove") {
        selectOption(cText);
        QTest::mouseClick(widget<QPushButton>("pushButton_options_remove"), Qt::LeftButton);
    } else if (cVerb == "add") {
        commitOption(cText);
    } else if (cVerb == "alias") {
        auto* pAlias = widget<QComboBox>("comboBox_alias");
        // Selecting first makes the typed text replace the alias instead of being inserted into
        // it.
        pAlias->lineEdit()->selectAll();
        QTest::keyClicks(pAlias->lineEdit(), cText);
    }
    QTRY_COMPARE(rows(widget<QListWidget>("listWidget_options")), shown);
    QCOMPARE(document()->isModified(), modified);
    QStringList cStored;
    for (const std::string& cOption : optionsOf(document(), "A"))
        cStored << QString::fromStdString(cOption);
    // Both lists are sorted because only the content of the stored options is compared here; an
    // edit may store them in the order shown.
    cStored.sort();
    options.sort();
    QCOMPARE(cStored, options);
    if (cVerb == "alias")
        QCOMPARE(QString::fromStdString(document()->m_cProperties.value("A").alias), cText == "<default>" ? QString() : cText);
    // Selecting another property and back changes nothing more.
    widget<QListWidget>("listWidget_name")->setCurrentRow(1);
    widget<QListWidget>("listWidget_name")->setCurrentRow(0);
    QCOMPARE(document()->isModified(), modified);
}

// Typing a name that is no property clears the fields and offers New; an existing name loads its property. The
// fields stored on the way change nothing: "<default>" is the empty alias.
void PropertiesEditorTest::typingNames()
{
    QVERIFY(openEditor(propertyXml("A", "", {"ON", "OFF"}) + propertyXml("B", "BASE", {"X", "Y"})));
    auto* pName = widget<QLineEdit>("lineEdit_name");
    // The field holds "A" after opening. With all of it selected, one key changes the name
    // straight to "C".
    pName->selectAll();
    QTest::keyClicks(pName, "C");
    QCOMPARE(widget<QListWidget>("listWidget_name")->currentItem(), nullptr);
    QVERIFY(widget<QLineEdit>("lineEdit_default")->text().isEmpty());
    QVERIFY(widget<QTextEdit>("textEdit_description")->toPlainText().isEmpty());
    // Not even "<default>" remains, so the box is really empty and does not just show an empty
    // alias.
    QCOMPARE(widget<QComboBox>("comboBox_alias")->count(), 0);
    QCOMPARE(widget<QListWidget>("listWidget_options")->count(), 0);
    QVERIFY(widget<QPushButton>("pushButton_name_new")->isEnabled());
    QVERIFY(!widget<QPushButton>("pushButton_name_delete")->isEnabled());
    QVERIFY(!document()->isModified());

    // Passes through an empty name on the way from "C" to "B", a state that must not alter a
    // property either.
    QTest::keyClick(pName, Qt::Key_Backspace);
    QTest::keyClicks(pName, "B");
    QCOMPARE(widget<QListWidget>("listWidget_name")->currentItem()->text(), QString("B"));
    QCOMPARE(widget<QLineEdit>("lineEdit_default")->text(), QString("dB"));
    QCOMPARE(rows(widget<QListWidget>("listWidget_options")), QStringList({"X", "Y"}));
    QVERIFY(!widget<QPushButton>("pushButton_name_new")->isEnabled());
    QVERIFY(widget<QPushButton>("pushButton_name_delete")->isEnabled());
    QVERIFY(!document()->isModified());
    // A was left by typing, so its alias is checked for having taken neither the "<default>" label
    // nor the alias of B.
    QCOMPARE(document()->m_cProperties.value("A").alias, std::string());
    QCOMPARE(widget<QComboBox>("comboBox_alias")->currentText(), QString("BASE"));
}

// Delete keeps the values in the fields; New makes the property again from them.
void PropertiesEditorTest::deleteThenNew()
{
    QVERIFY(openEditor(propertyXml("A", "BASE", {"ON", "OFF"}) + propertyXml("B", "", {})));
    // A copy, taken before the deletion, so it stays valid for the comparison at the end.
    const Morvanth::Vrn::Projects::ProjectFile::Property cBefore = document()->m_cProperties.value("A");
    QTest::mouseClick(widget<QPushButton>("pushButton_name_delete"), Qt::LeftButton);
    QVERIFY(!document()->m_cProperties.contains("A"));
    QVERIFY(document()->isModified());
    // A is gone from the list while its name and values stay in the fields. That is also why New
    // is enabled and Delete is not.
    QCOMPARE(rows(widget<QListWidget>("listWidget_name")), QStringList{"B"});
    QCOMPARE(widget<QLineEdit>("lineEdit_name")->text(), QString("A"));
    QCOMPARE(widget<QLineEdit>("lineEdit_default")->text(), QString("dA"));
    QVERIFY(widget<QPushButton>("pushButton_name_new")->isEnabled());
    QVERIFY(!widget<QPushButton>("pushButton_name_delete")->isEnabled());

    QTest::mouseClick(widget<QPushButton>("pushButton_name_new"), Qt::LeftButton);
    QVERIFY(document()->m_cProperties.contains("A"));
    const auto cAfter = document()->m_cProperties.value("A");
    QCOMPARE(cAfter.description, cBefore.description);
    QCOMPARE(cAfter.defaultValue, cBefore.defaultValue);
    QCOMPARE(cAfter.alias, cBefore.alias);
    QStringList cOptions;
    for (const std::string& cOption : cAfter.options)
        cOptions << QString::fromStdString(cOption);
    // The options come back in the order of the list widget, OFF before ON, not in that of the
    // file. They are therefore compared with a literal and not with cBefore.
    QCOMPARE(cOptions, QStringList({"OFF", "ON"}));
    QCOMPARE(widget<QListWidget>("listWidget_name")->currentItem()->text(), QString("A"));
}

// The alias box lists the start-up project's configuration properties not defined by property files, sorted
// case-sensitively; a change of the build configuration keeps the shown alias and the document's flag.
void PropertiesEditorTest::aliasesFromBuildConfiguration()
{
    QVERIFY(ProjectFileFixture::writeFile(path("Demo.props"), propsText(propertyXml("FROMFILE", "", {}))));
    // The names mix upper and lower case and are not in order, so the expected list shows how the
    // box sorts.
    const QByteArray cExtra = "<property name=\"beta\">1</property><property name=\"Alpha\">2</property>"
                              "<property name=\"gamma\">3</property>";
    const QByteArray cText = OpenedProjects::projectText(
        {{ProjectFileFixture::g_cKit, "Debug"}, {ProjectFileFixture::g_cKit, "Release"}}, {"device"}, cExtra);
    ZelkProject* pProject = OpenedProjects::open(path("Demo.x2p"), cText);
    QVERIFY(pProject);
    // Set before the editor opens, since the alias box takes its entries from the start-up
    // project.
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    QVERIFY(openEditor(propertyXml("A", "beta", {})));
    auto* pConfiguration =
        qobject_cast<Morvanth::Vrn::BuildConfiguration*>(pProject->activeTarget()->activeBuildConfiguration());
    QVERIFY(pConfiguration);
    // Kept in a local variable because pFromFile points into it.
    const auto cProperties = pConfiguration->properties();
    const auto* pFromFile = cProperties.find("FROMFILE");
    // Proves that the configuration knows FROMFILE. Its absence from the expected entries is then
    // due to the box leaving it out, not to the property never having been loaded.
    QVERIFY(pFromFile && (pFromFile->state & 4));
    // The fixture kit's own properties come with the project's.
    const QStringList cExpected{"<default>", "Alpha", "DEFINES", "OPT", "PATHS", "PRE", "PRIVATE_DEFINES", "beta", "gamma"};
    QCOMPARE(items(widget<QComboBox>("comboBox_alias")), cExpected);
    QCOMPARE(widget<QComboBox>("comboBox_alias")->currentText(), QString("beta"));

    ProjectExplorer::Target* pTarget = pProject->activeTarget();
    QVERIFY(pTarget && pTarget->buildConfigurations().size() == 2);
    ProjectExplorer::BuildConfiguration* pOther = pTarget->buildConfigurations().first();
    // Picks whichever of the two configurations is not active, so the call below is a real change.
    if (pOther == pTarget->activeBuildConfiguration())
        pOther = pTarget->buildConfigurations().last();
    ProjectExplorer::SessionManager::setActiveBuildConfiguration(pTarget, pOther, ProjectExplorer::SetActive::NoCascade);
    QCOMPARE(pTarget->activeBuildConfiguration(), pOther);
    QCOMPARE(items(widget<QComboBox>("comboBox_alias")), cExpected);
    QCOMPARE(widget<QComboBox>("comboBox_alias")->currentText(), QString("beta"));
    // Refilling the box must not count as an edit of the alias, although its text is set again.
    QVERIFY(!document()->isModified());
}

// The generated moc code is included below because the test class is declared in this source file.
HOST_GUI_TEST_MAIN(PropertiesEditorTest)
#include "tst_propertieseditor.moc"
