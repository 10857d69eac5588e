/*
 * Drives the build settings page the way a user would and then checks what the page shows against
 * what the configuration, or the saved project file, holds. init() opens a project called alpha in
 * a fresh temporary directory; a test then adds properties to its active configuration, builds the
 * page over it with makePage() and works on child widgets found by object name. Most page tests
 * therefore depend on this order: properties first, page second, edits last. cleanup() drops the
 * page before the projects are closed, because the page works on a configuration those projects
 * hold. One environment, started before the first test, serves the whole run.
 */
#include "vrn/build_deploy_run/BuildConfigurationWidget.h"
#include "vrn/build_deploy_run/ConfigurationManagerWidget.h"

#include "SettingsSession.h"

#include "projectexplorer/BuildRunPanel.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QXmlStreamReader>

using Morvanth::Vrn::BuildConfigurationWidget;
using Morvanth::Vrn::Projects::ProjectFile;
using namespace SettingsSession;
using namespace ProjectExplorer;

namespace {

// The values serve both as page indexes of the tab widget and as indexes into g_cTables, and
// propertyRows() loops from General to User, so they must stay consecutive from 0.
enum Tab { General = 0, ProjectTab = 1, User = 2 };

// Object names of the tables, in the order of Tab: g_cTables[User] is "tableWidget_user".
const char* const g_cTables[] = {"tableWidget_general", "tableWidget_project", "tableWidget_user"};

// Finds a row by the exact text of its first cell and gives the topmost match, or -1 when there is
// none. item(-1, n) is null, so a caller that dereferences the result relies on the row being
// present.
int rowOf(const QTableWidget* in_pTable, const QString& in_cName)
{
    // A cell that was never filled has no item, so the pointer is tested before its text is read.
    for (int nRow = 0; nRow < in_pTable->rowCount(); ++nRow)
        if (in_pTable->item(nRow, 0) && in_pTable->item(nRow, 0)->text() == in_cName)
            return nRow;
    return -1;
}

// Texts of one column from top to bottom, the names by default; the other projects' table is also
// read at column 2, its values.
QStringList names(const QTableWidget* in_pTable, int in_nColumn = 0)
{
    QStringList cNames;
    // A cell without an item adds an empty string instead of being skipped, so index n of the list
    // stays row n of the table.
    for (int nRow = 0; nRow < in_pTable->rowCount(); ++nRow)
        cNames << (in_pTable->item(nRow, in_nColumn) ? in_pTable->item(nRow, in_nColumn)->text() : QString());
    return cNames;
}

// Names of the user properties in the order the configuration's own container lists them, which
// can differ from the order of the sorted table; rename_data() has an example.
QStringList userNames(ZelkConfiguration* in_pConfiguration)
{
    QStringList cNames;
    const ProjectFile::Properties cProperties = in_pConfiguration->properties();
    // The flag is tested as a bit, so state 6 (2 with 4) counts as a user property just as 2 does.
    for (const QString& cName : cProperties.keys())
        if (cProperties.find(cName)->state & 2)
            cNames << cName;
    return cNames;
}

QString activeName(ProjectExplorer::Project* in_pProject)
{
    return active(in_pProject) ? active(in_pProject)->displayName() : QString();
}

QString valueIn(ZelkConfiguration* in_pConfiguration, const QString& in_cName)
{
    const Property* pProperty = in_pConfiguration ? in_pConfiguration->findProperty(in_cName) : nullptr;
    return pProperty ? QString::fromStdString(pProperty->value) : QStringLiteral("<none>");
}

// The stored records of a saved project file's configuration: name -> value, and alias after a '|' when set.
QMap<QString, QString> savedRecords(const QString& in_cPath, const QString& in_cConfiguration)
{
    QFile cFile(in_cPath);
    QMap<QString, QString> cRecords;
    // A file that can't be opened gives an empty map, which a caller sees as missing values, not
    // as an error of its own.
    if (!cFile.open(QIODevice::ReadOnly))
        return cRecords;
    QXmlStreamReader cReader(&cFile);
    bool bInside = false;
    while (!cReader.atEnd()) {
        cReader.readNext();
        // The flag is set anew at each configuration's start element, so properties of other
        // configurations are passed over.
        if (cReader.isStartElement() && cReader.name() == QLatin1String("configuration"))
            bInside = cReader.attributes().value("name") == in_cConfiguration;
        else if (bInside && cReader.isStartElement() && cReader.name() == QLatin1String("property")) {
            // Both attributes are read before readElementText(), which moves the reader on to the
            // end of the element. Value "a b" with alias "LEVEL" becomes "a b|LEVEL"; a name that
            // occurs twice keeps its later record.
            const QString cName = cReader.attributes().value("name").toString();
            const QString cAlias = cReader.attributes().value("alias").toString();
            cRecords[cName] = cReader.readElementText() + (cAlias.isEmpty() ? QString() : '|' + cAlias);
        }
    }
    return cRecords;
}

} // namespace

// The build settings page: rows of the three property tables, edits through cells, option boxes and buttons,
// the control rules, and the other projects that hold the current property.
class TestBuildSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: the TestCase pair once around the run, init() and
    // cleanup() around every test function and every data row of it. A slot ending in _data
    // supplies the rows of the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void panelShowsTheActivePage();
    void propertyRows_data();
    void propertyRows();
    void options_data();
    void options();
    void pageGoneWhileEditingAValue();
    void add_data();
    void add();
    void rename_data();
    void rename();
    void reset_data();
    void reset();
    void deleteSelectsTheRowAbove_data();
    void deleteSelectsTheRowAbove();
    void emptiedNameRemovesOneRow();
    void controlRules_data();
    void controlRules();
    void savedFileHoldsTheEdits();
    void propertyFileDefaults_data();
    void propertyFileDefaults();
    void tabSwitchWithoutEditLeavesTheProjectUnmodified();
    void decorationFollowsOtherProjects();
    void otherProjectRows_data();
    void otherProjectRows();
    void checkButtons_data();
    void checkButtons();
    void otherProjectEditReachesCheckedProjects();
    void deleteReachesCheckedProjects();
    void doubleClickByColumn_data();
    void doubleClickByColumn();
    void expansionShowsTheGroups();
    void tabOrder();

private:
    // The page of alpha's active configuration with the properties given added; shown when asked (sorted tables).
    BuildConfigurationWidget* makePage(bool in_bShow = true);
    // Looks the table up in the current page on every call, so nothing is kept from a page that
    // has been replaced. It needs a page: makePage() must have run.
    QTableWidget* table(int in_nTab) const { return m_pPage->findChild<QTableWidget*>(g_cTables[in_nTab]); }
    QTableWidget* others() const { return m_pPage->findChild<QTableWidget*>("tableWidget_otherProjects"); }
    void showTab(int in_nTab) const { m_pPage->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(in_nTab); }
    void select(int in_nTab, const QString& in_cName);
    ZelkProject* openOther(const QString& in_cName, const QByteArray& in_cProperties);

    // Members are destroyed in reverse order, so the page, declared last, goes before the
    // directory and the environment.
    std::unique_ptr<Environment> m_pEnvironment;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::string m_cKit;
    // Not owned here. It is valid until closeAll(); init() and propertyFileDefaults() set it again
    // after the projects were closed.
    ZelkProject* m_pAlpha = nullptr;
    std::unique_ptr<BuildConfigurationWidget> m_pPage;
};

void TestBuildSettings::initTestCase()
{
    m_pEnvironment = std::make_unique<Environment>();
    // A failure here makes Qt Test skip the tests, since none can open a project without the
    // started environment.
    QVERIFY(m_pEnvironment->start());
    m_cKit = m_pEnvironment->kit;
}

void TestBuildSettings::cleanupTestCase()
{
    // Takes the environment down as the last step of the run instead of leaving it to the
    // destruction of the test object.
    m_pEnvironment.reset();
}

void TestBuildSettings::init()
{
    // Replacing the pointer deletes the directory of the previous test, which is possible here
    // because cleanup() has closed its projects.
    m_pDir = std::make_unique<QTemporaryDir>();
    // The entries are the configuration's name, its base and its own property elements, so the
    // tests begin with LEVEL stored as 5.
    m_pAlpha = open(*m_pDir, "alpha", m_cKit, {{"Debug", "Debug", "<property name=\"LEVEL\">5</property>"}});
    QVERIFY(m_pAlpha && active(m_pAlpha));
    // The table of other projects treats the startup project apart (no check box, bold name), so
    // the tests need alpha in that role.
    SessionManager::setStartupProject(m_pAlpha);
}

void TestBuildSettings::cleanup()
{
    // The page goes first because it was built over alpha's active configuration, which closeAll()
    // takes away.
    m_pPage.reset();
    closeAll();
}

BuildConfigurationWidget* TestBuildSettings::makePage(bool in_bShow)
{
    // The page is bound to the configuration that is active at this moment. A page still held from
    // before is deleted once the new one exists.
    m_pPage = std::make_unique<BuildConfigurationWidget>(active(m_pAlpha));
    if (in_bShow) {
        m_pPage->show();
        // Gives the event loop a turn so that the show events arrive; the first showing of a table
        // also sorts it.
        QTest::qWait(0);
    }
    // Runs for a hidden page as well, so that work posted during construction is done before the
    // caller looks at the rows.
    QCoreApplication::processEvents();
    return m_pPage.get();
}

// Makes a property current as a click on its value cell would, which brings the description, the
// alias controls and the other projects' rows in line with it.
void TestBuildSettings::select(int in_nTab, const QString& in_cName)
{
    showTab(in_nTab);
    // The row is looked up after the tab switch, since the first showing of a table sorts it and
    // can move the row. An unknown name gives row -1, which leaves the table without a current
    // cell.
    table(in_nTab)->setCurrentCell(rowOf(table(in_nTab), in_cName), 1);
    QCoreApplication::processEvents();
}

// Opens a further project with the kit and configuration name of alpha, so that it can hold the
// same properties. The file goes into the shared directory, so a second project of one name needs
// another folder.
ZelkProject* TestBuildSettings::openOther(const QString& in_cName, const QByteArray& in_cProperties)
{
    return open(*m_pDir, in_cName, m_cKit, {{"Debug", "Debug", in_cProperties}});
}

// The Build & Run panel shows the active configuration's page, a new one when another becomes active through
// its chooser, and adds a configuration of a base under the name the user gives.
void TestBuildSettings::panelShowsTheActivePage()
{
    ZelkProject* pTwo = open(*m_pDir, "two", m_cKit, {{"Debug"}, {"Second", "Release"}});
    QVERIFY(pTwo);
    BuildRunPanel cPanel(pTwo->activeTarget());
    // Gives a page only when the panel holds exactly one. While an old and a new page exist side
    // by side, or neither does, the result is null, and the QTRY checks below keep waiting.
    const auto page = [&cPanel] {
        const QList<BuildConfigurationWidget*> cPages = cPanel.findChildren<BuildConfigurationWidget*>();
        return cPages.size() == 1 ? cPages[0] : nullptr;
    };
    // Reads the value in the first row of the General table. It is "3" for the configuration based
    // on Debug and "2" for the one based on Release, which tells whose page is shown.
    const auto level = [](const BuildConfigurationWidget* in_pPage) {
        return in_pPage->findChild<QTableWidget*>("tableWidget_general")->item(0, 1)->text();
    };
    QVERIFY(page());
    QCOMPARE(level(page()), QString("3"));
    auto* pChooser = cPanel.findChild<QComboBox*>("comboBox_buildConfiguration");
    QCOMPARE(pChooser->currentText(), QString("Debug"));
    // The signal is emitted by hand because QComboBox sends activated() for a user's choice and
    // not for setCurrentIndex(). Index 1 is "Second".
    emit pChooser->activated(1);
    // page() is tested first, so level() is not called with null while the pages are being
    // exchanged.
    QTRY_VERIFY(page() && level(page()) == "2");
    QCOMPARE(activeName(pTwo), QString("Second"));

    QMenu* pAdd = cPanel.findChild<QPushButton*>("pushButton_addBuildConfiguration")->menu();
    QAction* pRelease = nullptr;
    for (QAction* pAction : pAdd->actions())
        if (pAction->text() == "Release")
            pRelease = pAction;
    QVERIFY(pRelease);
    TestSupport::DialogAnswerer cDialogs;
    // The answer is prepared before the action is triggered, since the name dialog has to be
    // answered while it is open.
    cDialogs.text("Third").withText("New configuration name:");
    pRelease->trigger();
    QVERIFY(cDialogs.wait());
    QCOMPARE(activeName(pTwo), QString("Third"));
    QCOMPARE(active(pTwo)->baseConfigurations().value(0), QString("Release"));
    QTRY_VERIFY(page() && cPanel.findChild<QComboBox*>("comboBox_buildConfiguration")->currentText() == "Third");

    // A name the target already has (in any case) is refused with the reason; nothing is added.
    for (const QString& cTaken : {QStringLiteral("Third"), QStringLiteral("second")}) {
        // The menu and its action are fetched again in each round instead of using pRelease, so
        // the test doesn't depend on the panel keeping its button and menu after a configuration
        // was added.
        pAdd = cPanel.findChild<QPushButton*>("pushButton_addBuildConfiguration")->menu();
        // The list is kept in a variable because actions() returns a copy: begin and end must
        // belong to the same list, and the iterator must stay valid until the trigger.
        const QList<QAction*> cActions = pAdd->actions();
        const auto itRelease = std::find_if(cActions.begin(), cActions.end(),
                                            [](const QAction* in_pAction) { return in_pAction->text() == "Release"; });
        QVERIFY(itRelease != cActions.end());
        TestSupport::DialogAnswerer cRefusal;
        // Two dialogs are expected in this order: the one that takes the name and the message that
        // refuses it. "second" differs from the existing "Second" only in case.
        cRefusal.text(cTaken).withText("New configuration name:");
        cRefusal.button(QMessageBox::Ok).withText("already exists");
        (*itRelease)->trigger();
        QVERIFY(cRefusal.wait());
        // Still Debug, Second and Third.
        QCOMPARE(pTwo->activeTarget()->buildConfigurations().size(), 3);
        QCOMPARE(activeName(pTwo), QString("Third"));
    }
}

void TestBuildSettings::propertyRows_data()
{
    QTest::addColumn<int>("permission");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("withOptions");
    // -1 stands for a property that is expected on none of the tabs.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QColor>("nameColour");
    QTest::addColumn<bool>("valueEditable");
    QTest::addColumn<bool>("dots");
    QTest::addColumn<bool>("italic");
    // The rows cover permissions 0, 1 and 2 and the state bits 2 (user), 4 (property file) and 8
    // (inherited). The colours, fonts and editors of a row without a tab are not looked at.
    QTest::newRow("permission 0 is not shown") << 0 << 0 << false << -1 << QColor() << false << false << false;
    QTest::newRow("read-only") << 1 << 0 << false << int(General) << QColor(Qt::gray) << false << false << false;
    QTest::newRow("read-write") << 2 << 0 << false << int(General) << QColor(Qt::gray) << true << true << false;
    // Same permission as the row before, but with options: a box covers the value cell and the
    // button in the third column is absent.
    QTest::newRow("options") << 2 << 0 << true << int(General) << QColor(Qt::gray) << true << false << false;
    QTest::newRow("inherited") << 2 << 8 << false << int(General) << QColor(Qt::gray) << true << true << true;
    QTest::newRow("property file") << 2 << 4 << false << int(ProjectTab) << QColor(Qt::gray) << true << true << false;
    QTest::newRow("user") << 2 << 2 << false << int(User) << QColor(Qt::blue) << true << true << false;
    // 6 has both the user bit and the property file bit; the user bit decides the tab and the
    // colour.
    QTest::newRow("user from the property file") << 2 << 6 << false << int(User) << QColor(Qt::blue) << true << true << false;
}

// Permission and state flags decide the tab, colours, fonts and the editors of a row.
void TestBuildSettings::propertyRows()
{
    QFETCH(int, permission);
    QFETCH(int, state);
    QFETCH(bool, withOptions);
    QFETCH(int, tab);
    QFETCH(QColor, nameColour);
    QFETCH(bool, valueEditable);
    QFETCH(bool, dots);
    QFETCH(bool, italic);
    ZelkConfiguration* pConfiguration = active(m_pAlpha);
    pConfiguration->setProperty("X", record("v", permission, 0, withOptions ? std::vector<std::string>{"v", "w"}
                                                                                : std::vector<std::string>{}));
    // The state is put straight into the stored property after setProperty(), so the page meets
    // exactly the flags of the data row.
    pConfiguration->findProperty("X")->state = std::uint8_t(state);
    makePage();
    // Looks at the three tables, not just the expected one, so a property listed twice fails too.
    // With tab -1 the name must be missing from each.
    for (int nTab = General; nTab <= User; ++nTab)
        QCOMPARE(rowOf(table(nTab), "X") >= 0, nTab == tab);
    // What follows needs an existing row.
    if (tab < 0)
        return;
    const int nRow = rowOf(table(tab), "X");
    const QTableWidgetItem* pName = table(tab)->item(nRow, 0);
    const QTableWidgetItem* pValue = table(tab)->item(nRow, 1);
    QCOMPARE(pName->foreground().color(), nameColour);
    // Names can be edited on the User tab alone, even where the value can be edited on the other
    // tabs.
    QCOMPARE(bool(pName->flags() & Qt::ItemIsEditable), tab == User);
    QCOMPARE(bool(pValue->flags() & Qt::ItemIsEditable), valueEditable);
    QCOMPARE(qobject_cast<QComboBox*>(table(tab)->cellWidget(nRow, 1)) != nullptr, withOptions);
    QCOMPARE(qobject_cast<QPushButton*>(table(tab)->cellWidget(nRow, 2)) != nullptr, dots);
    QCOMPARE(pName->font().italic(), italic);
    QCOMPARE(pValue->font().italic(), italic);
    QCOMPARE(pValue->toolTip(), italic ? QString("SDK Default") : QString());
    // The third cell holds the button or nothing, never typed text.
    table(tab)->editItem(table(tab)->item(nRow, 2));
    // An editor opened by editItem() would be a line edit inside the viewport; finding none shows
    // that the cell refused to be edited.
    QVERIFY(!table(tab)->viewport()->findChild<QLineEdit*>());
}

void TestBuildSettings::options_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // The index to choose differs from the one shown in each row, because setCurrentIndex() with
    // the current index sends no change and nothing would be stored.
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("stored");
    // The stored value is empty, so the box starts on "OFF" at index 1; choosing index 0 stores
    // "fast".
    QTest::newRow("empty option offered as OFF") << QStringList({"fast", ""}) << "" << "OFF" << 0 << "fast";
    QTest::newRow("choosing OFF stores empty") << QStringList({"fast", ""}) << "fast" << "fast" << 1 << "";
    QTest::newRow("literal OFF stores empty") << QStringList({"fast", "OFF"}) << "fast" << "fast" << 1 << "";
    // "zz" is not offered, so the box shows its first entry although the value is still "zz".
    // Index 1 is chosen, as index 0 is already the current one.
    QTest::newRow("value not among the options") << QStringList({"a", "b"}) << "zz" << "a" << 1 << "b";
}

// An option box over the value cell: what it shows, and what a choice stores.
void TestBuildSettings::options()
{
    QFETCH(QStringList, options);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(int, choose);
    QFETCH(QString, stored);
    std::vector<std::string> cOptions;
    for (const QString& cOption : options)
        cOptions.push_back(cOption.toStdString());
    active(m_pAlpha)->setProperty("OPT", record(value.toStdString(), 2, 0, cOptions));
    makePage();
    const int nRow = rowOf(table(General), "OPT");
    auto* pBox = qobject_cast<QComboBox*>(table(General)->cellWidget(nRow, 1));
    QVERIFY(pBox);
    QCOMPARE(pBox->currentText(), shown);
    // The cell under the box keeps the stored text: it is empty where the box reads "OFF", and
    // "zz" where the box reads "a".
    QCOMPARE(table(General)->item(nRow, 1)->text(), value);
    pBox->setCurrentIndex(choose);
    // No events are processed in between, so the choice must be stored by the time
    // setCurrentIndex() returns.
    QCOMPARE(valueIn(active(m_pAlpha), "OPT"), stored);
}

// The value dialog's loop may delete the page: the dialog goes with it, once, and nothing is stored.
void TestBuildSettings::pageGoneWhileEditingAValue()
{
    active(m_pAlpha)->setProperty("X", record("v", 2, 0, {}));
    makePage();
    auto* pDots = qobject_cast<QPushButton*>(table(General)->cellWidget(rowOf(table(General), "X"), 2));
    QVERIFY(pDots);
    TestSupport::DialogAnswerer cDialogs;
    // Runs while the value dialog is open, inside the click() below, and deletes the page that
    // opened the dialog.
    cDialogs.run([this](QWidget*) { m_pPage.reset(); });
    // The button belongs to the page, so pDots no longer points to anything once click() returns
    // and must not be used again.
    pDots->click();
    QVERIFY(cDialogs.wait());
    QVERIFY(!m_pPage);
    // The configuration outlives the page, so the untouched value can still be read from it.
    QCOMPARE(valueIn(active(m_pAlpha), "X"), QString("v"));
}

void TestBuildSettings::add_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kitProperty");
    QStringList cThousand;
    // Fills the numbers up to three digits, NAME_000 to NAME_999, so that the next free name is
    // the first with four.
    for (int i = 0; i < 1000; ++i)
        cThousand << QString("NAME_%1").arg(i, 3, 10, QChar('0'));
    // Without a current row the new row goes to the top, row 0, although its number is the
    // highest.
    QTest::newRow("next free number, first without a current row")
        << QStringList({"NAME_000", "NAME_001", "NAME_002"}) << "" << "NAME_003" << 0 << "";
    QTest::newRow("after the current row") << QStringList({"A", "B"}) << "A" << "NAME_000" << 1 << "";
    // NAME_999 is in row 999, so the new row is 1000. Three digits are a minimum width: 1000 is
    // written in full.
    QTest::newRow("four digits after 999") << cThousand << "NAME_999" << "NAME_1000" << 1000 << "";
    // NAME_000 belongs to a property that isn't on the User tab. Names are unique in the whole
    // configuration, so the first free one is NAME_001.
    QTest::newRow("a name of another tab is skipped") << QStringList({"U"}) << "" << "NAME_001" << 0 << "NAME_000";
}

// Add writes a user property at once, with the first free generated name, after the current row.
void TestBuildSettings::add()
{
    QFETCH(QStringList, users);
    QFETCH(QString, current);
    QFETCH(QString, added);
    QFETCH(int, row);
    QFETCH(QString, kitProperty);
    ZelkConfiguration* pConfiguration = active(m_pAlpha);
    for (const QString& cName : users)
        pConfiguration->setProperty(cName, record("", 2, 2));
    if (!kitProperty.isEmpty())
        pConfiguration->setProperty(kitProperty, record("kit"));
    makePage(false);
    // The User tab without its first showing, which sorts the table: rows stay where they are put.
    auto* pTabs = m_pPage->findChild<QTabWidget*>("tabWidget");
    // Blocking stops the signals the tab widget sends, not the change of its page: the User table
    // becomes current without the page being told of it.
    pTabs->blockSignals(true);
    pTabs->setCurrentIndex(User);
    pTabs->blockSignals(false);
    if (!current.isEmpty())
        table(User)->setCurrentCell(rowOf(table(User), current), 0);
    else
        table(User)->setCurrentCell(-1, -1);
    // The checks follow without any event processing, so the property must exist in the
    // configuration as soon as the click returns.
    m_pPage->findChild<QPushButton*>("pushButton_add")->click();
    QCOMPARE(rowOf(table(User), added), row);
    QCOMPARE(table(User)->currentRow(), row);
    QCOMPARE(table(User)->rowCount(), users.size() + 1);
    const Property* pAdded = pConfiguration->findProperty(added);
    QVERIFY(pAdded);
    // Exactly 2, not merely with bit 2 set: a property added here carries no other flag.
    QCOMPARE(int(pAdded->state), 2);
    QCOMPARE(pAdded->value, std::string());
    // The property whose name was skipped must be neither replaced nor changed by the addition.
    if (!kitProperty.isEmpty())
        QCOMPARE(valueIn(pConfiguration, kitProperty), QString("kit"));
}

void TestBuildSettings::rename_data()
{
    QTest::addColumn<QString>("name");
    // "users" is the order in the configuration and "rows" the order in the table. Renaming U1 to
    // NEW puts it behind U2 in the configuration, while the sorted table shows NEW first.
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("renamed") << "NEW" << QStringList({"U2", "NEW"}) << QStringList({"NEW", "U2"});
    QTest::newRow("clash in the table") << "U2" << QStringList({"U1", "U2"}) << QStringList({"U1", "U2"});
    // LEVEL is on the General tab, so the User table alone wouldn't reveal this clash. U1 must get
    // its old name back in the cell.
    QTest::newRow("clash on another tab") << "LEVEL" << QStringList({"U1", "U2"}) << QStringList({"U1", "U2"});
    QTest::newRow("emptied") << "" << QStringList({"U2"}) << QStringList({"U2"});
}

// A new name moves the property; a taken name is refused; an emptied one removes property and row.
void TestBuildSettings::rename()
{
    QFETCH(QString, name);
    QFETCH(QStringList, users);
    QFETCH(QStringList, rows);
    ZelkConfiguration* pConfiguration = active(m_pAlpha);
    pConfiguration->setProperty("U1", record("one", 2, 2));
    pConfiguration->setProperty("U2", record("two", 2, 2));
    makePage();
    select(User, "U1");
    // setText() raises the table's change signal just as a finished cell edit does, so no editor
    // has to be opened.
    table(User)->item(rowOf(table(User), "U1"), 0)->setText(name);
    QCoreApplication::processEvents();
    QCOMPARE(userNames(pConfiguration), users);
    QCOMPARE(names(table(User)), rows);
    // Holds in all rows, above all in the one that tries to take the name LEVEL: the refusal must
    // leave its value alone.
    QCOMPARE(valueIn(pConfiguration, "LEVEL"), QString("5"));
    if (users.contains("NEW"))
        QCOMPARE(valueIn(pConfiguration, "NEW"), QString("one"));
}

void TestBuildSettings::reset_data()
{
    QTest::addColumn<int>("permission");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("defaultValue");
    // Whether the project is expected to be marked as modified by the reset.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("differs") << 2 << QStringList() << "7" << "3" << true << QString();
    QTest::newRow("already the default") << 2 << QStringList() << "3" << "3" << false << QString();
    // Permission 1 bars editing the value, not resetting it.
    QTest::newRow("read-only differs") << 1 << QStringList() << "x" << "y" << true << QString();
    QTest::newRow("empty default in an option box") << 2 << QStringList({"a", ""}) << "a" << "" << true << "OFF";
    // Value and default are both empty, yet a write is expected: the box shows "OFF" for the empty
    // value, and that text differs from the default.
    QTest::newRow("empty default written again") << 2 << QStringList({"a", ""}) << "" << "" << true << "OFF";
}

// Reset stores the default, and only writes when the row shows something else.
void TestBuildSettings::reset()
{
    QFETCH(int, permission);
    QFETCH(QStringList, options);
    QFETCH(QString, value);
    QFETCH(QString, defaultValue);
    QFETCH(bool, written);
    QFETCH(QString, boxText);
    std::vector<std::string> cOptions;
    for (const QString& cOption : options)
        cOptions.push_back(cOption.toStdString());
    ZelkConfiguration* pConfiguration = active(m_pAlpha);
    Property cProperty = record(value.toStdString(), permission, 0, cOptions);
    cProperty.defaultValue = defaultValue.toStdString();
    pConfiguration->setProperty("R", cProperty);
    makePage();
    select(General, "R");
    // Clears the mark that the preparation may have left, so a project found modified below was
    // modified by the reset.
    ProjectFile::ofProject(m_pAlpha)->setModified(false);
    m_pPage->findChild<QPushButton*>("pushButton_delete_reset")->click();
    QCoreApplication::processEvents();
    QCOMPARE(valueIn(pConfiguration, "R"), defaultValue);
    QCOMPARE(ProjectFile::ofProject(m_pAlpha)->isModified(), written);
    // The box is looked up anew after the reset, so the check doesn't depend on the earlier cell
    // widget being kept.
    if (!boxText.isEmpty())
        QCOMPARE(qobject_cast<QComboBox*>(table(General)->cellWidget(rowOf(table(General), "R"), 1))->currentText(), boxText);
}

void TestBuildSettings::deleteSelectsTheRowAbove_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");
    // Nothing is above the first row, so no row is expected to be selected, which -1 stands for.
    QTest::newRow("first row") << 0 << QStringList({"B", "C"}) << -1;
    // Deleting C in row 2 selects row 1, which is B.
    QTest::newRow("last row") << 2 << QStringList({"A", "B"}) << 1;
}

// Deletes one of three user rows and compares both the table and the configuration, so a row
// removed from just one of them is noticed.
void TestBuildSettings::deleteSelectsTheRowAbove()
{
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    for (const char* pName : {"A", "B", "C"})
        active(m_pAlpha)->setProperty(pName, record("", 2, 2));
    makePage();
    showTab(User);
    table(User)->setCurrentCell(row, 0);
    m_pPage->findChild<QPushButton*>("pushButton_delete_reset")->click();
    QCoreApplication::processEvents();
    QCOMPARE(names(table(User)), rows);
    QCOMPARE(userNames(active(m_pAlpha)), rows);
    const QList<QTableWidgetItem*> cSelected = table(User)->selectedItems();
    // Looks at the selection and not at currentRow(), since a table can have a current cell
    // without any cell being selected.
    QCOMPARE(cSelected.isEmpty() ? -1 : cSelected[0]->row(), selected);
}

// A name emptied and then left asks twice for the row's removal: one row goes, not its successor too.
void TestBuildSettings::emptiedNameRemovesOneRow()
{
    for (const char* pName : {"A", "B", "C"})
        active(m_pAlpha)->setProperty(pName, record("", 2, 2));
    makePage();
    select(User, "A");
    // The first request to remove row 0 comes from the emptied name, the second from the move to
    // row 1 below. Both are made before events are processed. If both took effect, B would have
    // moved up to row 0 and would go as well, leaving C alone.
    table(User)->item(0, 0)->setText(QString());
    table(User)->setCurrentCell(1, 1);
    QCoreApplication::processEvents();
    QCOMPARE(names(table(User)), QStringList({"B", "C"}));
    QCOMPARE(userNames(active(m_pAlpha)), QStringList({"B", "C"}));
}

// Each row gives one property and the exact rich text expected for it. The text begins with the
// name in bold, followed by the description or, where that is empty, by a sentence that depends on
// the state and the default.
void TestBuildSettings::controlRules_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("aliasShown");
    QTest::addColumn<bool>("aliasEnabled");
    QTest::newRow("user") << 2 << "" << "" << "" << "<b>P</b><br/>This property can be renamed, edited and deleted by the "
                          "user.  Care should be taken as the project may require this information." << true << true;
    // The description is plain text shown in a rich text label, so "a<b>&" must appear as
    // "a&lt;b&gt;&amp;" or its angle brackets would be taken for a tag. Having a description also
    // suppresses the sentence about the default.
    QTest::newRow("kit, description escaped") << 0 << "a<b>&" << "3" << "" << "<b>P</b><br/>a&lt;b&gt;&amp;" << false << false;
    QTest::newRow("kit, default to reset") << 0 << "" << "3" << "" << "<b>P</b><br/>No description available.  Property "
                                           "may be reset to a default (3)." << false << false;
    QTest::newRow("kit, no default") << 0 << "" << "" << "" << "<b>P</b><br/>No description available.  Property does "
                                     "not contain a default that can be reset." << false << false;
    // An alias makes the field visible for a property that isn't the user's, but leaves it
    // disabled.
    QTest::newRow("kit with alias") << 0 << "d" << "" << "OTHER" << "<b>P</b><br/>d" << true << false;
}

// Description, "Append To" controls and the Delete/Reset button follow the current property.
void TestBuildSettings::controlRules()
{
    QFETCH(int, state);
    QFETCH(QString, description);
    QFETCH(QString, defaultValue);
    QFETCH(QString, alias);
    QFETCH(QString, shown);
    QFETCH(bool, aliasShown);
    QFETCH(bool, aliasEnabled);
    Property cProperty = record("v", 2, std::uint8_t(state));
    cProperty.description = description.toStdString();
    cProperty.defaultValue = defaultValue.toStdString();
    cProperty.alias = alias.toStdString();
    active(m_pAlpha)->setProperty("P", cProperty);
    makePage();
    // The rows use the states 0 and 2 only, so any state other than 0 means the User tab here.
    const int nTab = state ? User : General;
    select(nTab, "P");
    QCOMPARE(m_pPage->findChild<QLabel*>("label_description")->text(), shown);
    auto* pAlias = m_pPage->findChild<QLineEdit*>("lineEdit_alias");
    // isVisibleTo() asks whether the field would be visible if the page were, so the result
    // depends on the page's rules and not on the window.
    QCOMPARE(pAlias->isVisibleTo(m_pPage.get()), aliasShown);
    QCOMPARE(pAlias->isEnabled(), aliasEnabled);
    QCOMPARE(pAlias->text(), alias);
    QCOMPARE(m_pPage->findChild<QLabel*>("label_aliasOptional")->isVisibleTo(m_pPage.get()), state == 2);
    auto* pButton = m_pPage->findChild<QPushButton*>("pushButton_delete_reset");
    QCOMPARE(pButton->text(), state ? QString("Delete") : QString("&Reset"));
    // Enabled for each of the rows, including the one without a default to reset to.
    QVERIFY(pButton->isEnabled());
    QCOMPARE(m_pPage->findChild<QPushButton*>("pushButton_add")->isVisibleTo(m_pPage.get()), nTab == User);

    // Without a current property the description is emptied, the button disabled and the alias
    // field hidden, whatever was current before.
    table(nTab)->setCurrentCell(-1, -1);
    QCoreApplication::processEvents();
    QCOMPARE(m_pPage->findChild<QLabel*>("label_description")->text(), QString());
    QVERIFY(!pButton->isEnabled());
    QVERIFY(!pAlias->isVisibleTo(m_pPage.get()));
}

// Edits through the page reach the project file when the project is saved.
void TestBuildSettings::savedFileHoldsTheEdits()
{
    makePage();
    select(General, "LEVEL");
    table(General)->item(rowOf(table(General), "LEVEL"), 1)->setText("9");
    showTab(User);
    m_pPage->findChild<QPushButton*>("pushButton_add")->click();
    QCoreApplication::processEvents();
    // Add leaves the new name open for editing; the editor is a child of the table and already
    // holds the generated name.
    auto* pEditor = table(User)->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    QCOMPARE(pEditor->text(), QString("NAME_000"));
    pEditor->setText("MINE");
    // Return commits the editor, which renames NAME_000 to MINE.
    QTest::keyClick(pEditor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The row is found by its new name, because the rename may have moved it in the sorted table.
    table(User)->item(rowOf(table(User), "MINE"), 1)->setText("a b");
    table(User)->setCurrentCell(rowOf(table(User), "MINE"), 1);
    QCoreApplication::processEvents();
    auto* pAlias = m_pPage->findChild<QLineEdit*>("lineEdit_alias");
    pAlias->setText("LEVEL");
    // setText() doesn't send editingFinished(), so the signal is emitted to make the page take the
    // alias over.
    emit pAlias->editingFinished();
    QString cError;
    QVERIFY2(ProjectFile::ofProject(m_pAlpha)->save(&cError), qPrintable(cError));
    const QMap<QString, QString> cRecords = savedRecords(m_pAlpha->projectFilePath().toString(), "Debug");
    QCOMPARE(cRecords.value("LEVEL"), QString("9"));
    QCOMPARE(cRecords.value("MINE"), QString("a b|LEVEL"));
    // The rename must have moved the generated property, not left it beside MINE.
    QVERIFY(!cRecords.contains("NAME_000"));
}

void TestBuildSettings::propertyFileDefaults_data()
{
    // Texts typed into the value cell one after the other before the project is saved.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("whileClosed");
    QTest::addColumn<QString>("value");
    QTest::newRow("never chosen, default changed while closed") << QStringList() << false << true << "slow";
    QTest::newRow("never chosen, default changed while open") << QStringList() << false << false << "slow";
    // The cell already shows "fast", and setting the same text again is no change for a table
    // item. Going through "slow" first makes "fast" a real choice, which must survive the new
    // default.
    QTest::newRow("chosen the old default, changed while closed") << QStringList({"slow", "fast"}) << false << true
                                                                  << "fast";
    QTest::newRow("chosen the old default, changed while open") << QStringList({"slow", "fast"}) << false << false
                                                                << "fast";
    // The reset gives the choice up, so the value follows the file again and ends as the new
    // default "slow", not as "medium" or "fast".
    QTest::newRow("chosen, then reset") << QStringList({"medium"}) << true << true << "slow";
}

// A value of the companion property file that the user never chose follows the file's default at every load and
// every change of the file; a chosen one stays, also when it equals the old default.
void TestBuildSettings::propertyFileDefaults()
{
    QFETCH(QStringList, choices);
    QFETCH(bool, reset);
    QFETCH(bool, whileClosed);
    QFETCH(QString, value);
    const QString cProps = m_pDir->filePath("alpha.props");
    const QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><configurations><configuration>"
                             "<property name=\"MODE\"><description>Mode one</description><default>fast</default>"
                             "</property></configuration></configurations></project>\n";
    // init() opened alpha without a property file beside it, so the project is closed, the file
    // written and the project opened again.
    closeAll();
    QVERIFY(ProjectFileFixture::writeFile(cProps, cText));
    m_pAlpha = open(*m_pDir, "alpha", m_cKit, {{"Debug", "Debug", "<property name=\"LEVEL\">5</property>"}});
    QVERIFY(m_pAlpha);
    // MODE isn't in the project text given above, so its value can only come from the default in
    // the property file.
    QCOMPARE(valueIn(active(m_pAlpha), "MODE"), QString("fast"));
    makePage();
    select(ProjectTab, "MODE");
    for (const QString& cChoice : choices)
        table(ProjectTab)->item(rowOf(table(ProjectTab), "MODE"), 1)->setText(cChoice);
    if (reset)
        m_pPage->findChild<QPushButton*>("pushButton_delete_reset")->click();
    QCoreApplication::processEvents();
    QString cError;
    const QString cPath = m_pAlpha->projectFilePath().toString();
    QVERIFY2(ProjectFile::ofProject(m_pAlpha)->save(&cError, cPath), qPrintable(cError));
    // Dropped before closeAll() can take away the configuration it was built over.
    m_pPage.reset();

    // The description changes together with the default. It shows that the file was read again,
    // even in the rows where the value has to stay "fast" and so couldn't tell. The replacement
    // works on a copy, as replace() changes its object.
    const QByteArray cChanged = QByteArray(cText).replace("fast", "slow").replace("Mode one", "Mode two");
    if (whileClosed) {
        closeAll();
        QVERIFY(ProjectFileFixture::writeFile(cProps, cChanged));
        // Opens the text just saved, not the one the test began with, so the saved records must
        // tell a chosen value from one that was never chosen.
        m_pAlpha = OpenedProjects::open(cPath, ProjectFileFixture::readFile(cPath));
        QVERIFY(m_pAlpha);
    } else {
        // The project stays open here and has to take up the changed file by itself.
        QVERIFY(ProjectFileFixture::writeFile(cProps, cChanged));
    }
    // Looks the property up on every call, since the wait below repeats it while the file is being
    // read again. A missing property gives an empty text, which just keeps the wait going.
    const auto description = [this] {
        const Property* pProperty = active(m_pAlpha)->findProperty("MODE");
        return pProperty ? QString::fromStdString(pProperty->description) : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(description(), QString("Mode two"), TestSupport::scaledTime(5000));
    QCOMPARE(valueIn(active(m_pAlpha), "MODE"), value);
    makePage();
    select(ProjectTab, "MODE");
    QCOMPARE(table(ProjectTab)->item(rowOf(table(ProjectTab), "MODE"), 1)->text(), value);
    QVERIFY2(ProjectFile::ofProject(m_pAlpha)->save(&cError, cPath), qPrintable(cError));
    // The saved file holds the current value whether it was chosen or follows the default.
    QCOMPARE(savedRecords(cPath, "Debug").value("MODE"), value);
}

// Leaving a tab with a current property and coming back must not count as an edit.
void TestBuildSettings::tabSwitchWithoutEditLeavesTheProjectUnmodified()
{
    active(m_pAlpha)->setProperty("U", record("u", 2, 2));
    makePage();
    select(User, "U");
    // Cleared after the property was made current, so that only the two tab switches can set it
    // again.
    ProjectFile::ofProject(m_pAlpha)->setModified(false);
    showTab(General);
    showTab(User);
    QCoreApplication::processEvents();
    QVERIFY(!ProjectFile::ofProject(m_pAlpha)->isModified());
}

// Bold and tool tips compare with the other projects' stored values as they are at each refresh.
void TestBuildSettings::decorationFollowsOtherProjects()
{
    ZelkProject* pBeta = openOther("beta", "<property name=\"LEVEL\">5</property>");
    QVERIFY(pBeta);
    makePage();
    // Finds the cell anew at each use, since the switches between tabs refresh the table.
    const auto valueCell = [this] { return table(General)->item(rowOf(table(General), "LEVEL"), 1); };
    const QTableWidgetItem* pName = table(General)->item(rowOf(table(General), "LEVEL"), 0);
    QVERIFY(pName->font().bold());
    // The projects that hold the property come first, then the property's own description on a new
    // line.
    QCOMPARE(pName->toolTip(), QString("Defined in projects: alpha, beta\nOptimisation level"));
    QVERIFY(valueCell()->font().bold());
    QCOMPARE(valueCell()->toolTip(), QString("Same value project(s): alpha, beta"));

    // Changes beta directly, without the page. The switch to another tab and back below makes the
    // page compare again.
    active(pBeta)->setProperty("LEVEL", record("6"));
    QCoreApplication::processEvents();
    showTab(User);
    showTab(General);
    // alpha now holds 5 and beta 6, so no other project shares the value: the bold font and the
    // tool tip both go.
    QVERIFY(!valueCell()->font().bold());
    QCOMPARE(valueCell()->toolTip(), QString());
}

void TestBuildSettings::otherProjectRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<QStringList>("values");
    // beta's expected value is 4, from the project opened later under that name; the 7 of the
    // earlier one must not appear.
    QTest::newRow("held by several") << "LEVEL" << QStringList({"alpha", "beta", "gamma"}) << QStringList({"5", "4", "5"});
    QTest::newRow("own project only") << "ONLY" << QStringList({"alpha"}) << QStringList({"o"});
    // A property that belongs to the property file has no rows at all, not even one for alpha.
    QTest::newRow("property file") << "PROJ" << QStringList() << QStringList();
}

// One row per open project holding the property; the startup row has no check box; a later project of the
// same name replaces an earlier one.
void TestBuildSettings::otherProjectRows()
{
    QFETCH(QString, name);
    QFETCH(QStringList, projects);
    QFETCH(QStringList, values);
    QVERIFY(openOther("beta", "<property name=\"LEVEL\">7</property>"));
    // Two files called beta.x2p can't share a folder, so the second is put into one of its own and
    // still gets the same display name.
    QVERIFY(QDir().mkpath(m_pDir->filePath("later")));
    QVERIFY(OpenedProjects::open(m_pDir->filePath("later/beta.x2p"),
                                 projectText(m_cKit, {{"Debug", "Debug", "<property name=\"LEVEL\">4</property>"}})));
    QVERIFY(openOther("gamma", "<property name=\"LEVEL\">5</property>"));
    active(m_pAlpha)->setProperty("ONLY", record("o"));
    active(m_pAlpha)->setProperty("PROJ", record("p", 2, 4));
    makePage();
    select(name == "PROJ" ? ProjectTab : General, name);
    QCOMPARE(names(others()), projects);
    QCOMPARE(names(others(), 2), values);
    for (int nRow = 0; nRow < others()->rowCount(); ++nRow) {
        const bool bStartup = others()->item(nRow, 0)->text() == "alpha";
        // An item without any value for the check state role is drawn without a box, which differs
        // from an unchecked one.
        QCOMPARE(others()->item(nRow, 0)->data(Qt::CheckStateRole).isValid(), !bStartup);
        QCOMPARE(others()->item(nRow, 0)->font().bold(), bStartup);
        // Values equal to alpha's, in row 0, are bold: with 5, 4 and 5 that is the first and the
        // third row. The loop doesn't run for empty lists, so values[0] exists whenever it is
        // read.
        QCOMPARE(others()->item(nRow, 2)->font().bold(), values[nRow] == values[0]);
    }
    if (!projects.isEmpty())
        QCOMPARE(m_pPage->findChild<QGroupBox*>("groupBox_appliesTo")->title(), QString("Apply '%1' Value To:").arg(name));
}

void TestBuildSettings::checkButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("checked");
    // The expected names are in table order, which is alphabetical and not the order in which the
    // projects are opened.
    QTest::newRow("All") << "toolButton_otherCheckAll" << QStringList({"beta", "delta", "gamma"});
    // Values are compared as text: gamma's "05" isn't the same as alpha's "5", so delta alone is
    // checked.
    QTest::newRow("Same") << "toolButton_otherCheckSame" << QStringList({"delta"});
    QTest::newRow("None") << "toolButton_otherCheckNone" << QStringList();
}

void TestBuildSettings::checkButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, checked);
    QVERIFY(openOther("beta", "<property name=\"LEVEL\">7</property>"));
    QVERIFY(openOther("gamma", "<property name=\"LEVEL\">05</property>"));
    QVERIFY(openOther("delta", "<property name=\"LEVEL\">5</property>"));
    makePage();
    select(General, "LEVEL");
    // Checked by hand beforehand, so that Same and None have to remove a check mark and not merely
    // set none.
    others()->item(rowOf(others(), "beta"), 0)->setCheckState(Qt::Checked);
    m_pPage->findChild<QToolButton*>(button)->click();
    QStringList cChecked;
    // alpha's item has no check state and reads as unchecked, so it doesn't get into the list.
    for (int nRow = 0; nRow < others()->rowCount(); ++nRow)
        if (others()->item(nRow, 0)->checkState() == Qt::Checked)
            cChecked << others()->item(nRow, 0)->text();
    QCOMPARE(cChecked, checked);
}

// A value typed in a row goes to the page's configuration, the row's and every checked one.
void TestBuildSettings::otherProjectEditReachesCheckedProjects()
{
    ZelkProject* pBeta = openOther("beta", "<property name=\"LEVEL\">7</property>");
    ZelkProject* pGamma = openOther("gamma", "<property name=\"LEVEL\">6</property>");
    ZelkProject* pDelta = openOther("delta", "<property name=\"LEVEL\">4</property>");
    QVERIFY(pBeta && pGamma && pDelta);
    makePage();
    select(General, "LEVEL");
    others()->item(rowOf(others(), "gamma"), 0)->setCheckState(Qt::Checked);
    // beta itself isn't checked; it receives 8 because the edit is made in its row. gamma receives
    // it through its check mark and delta, with neither, keeps 4.
    others()->item(rowOf(others(), "beta"), 2)->setText("8");
    QCoreApplication::processEvents();
    QCOMPARE(valueIn(active(m_pAlpha), "LEVEL"), QString("8"));
    QCOMPARE(valueIn(active(pBeta), "LEVEL"), QString("8"));
    QCOMPARE(valueIn(active(pGamma), "LEVEL"), QString("8"));
    QCOMPARE(valueIn(active(pDelta), "LEVEL"), QString("4"));
    QCOMPARE(table(General)->item(rowOf(table(General), "LEVEL"), 1)->text(), QString("8"));
    // Waits because the rows may be refreshed later than the values are stored, and looks the row
    // up anew each time for the same reason.
    QTRY_VERIFY(others()->item(rowOf(others(), "gamma"), 2)->font().bold());
    QVERIFY(!others()->item(rowOf(others(), "delta"), 2)->font().bold());
}

// Deleting the current property removes it from the page's own configuration and from the checked
// projects; an unchecked project that is listed keeps it.
void TestBuildSettings::deleteReachesCheckedProjects()
{
    const QByteArray cUser = "<property name=\"U\">u</property>";
    ZelkProject* pBeta = openOther("beta", cUser);
    ZelkProject* pGamma = openOther("gamma", cUser);
    QVERIFY(pBeta && pGamma);
    active(m_pAlpha)->setProperty("U", record("u", 2, 2));
    makePage();
    select(User, "U");
    QCOMPARE(names(others()), QStringList({"alpha", "beta", "gamma"}));
    others()->item(rowOf(others(), "beta"), 0)->setCheckState(Qt::Checked);
    m_pPage->findChild<QPushButton*>("pushButton_delete_reset")->click();
    QCOMPARE(valueIn(active(m_pAlpha), "U"), QString("<none>"));
    QCOMPARE(valueIn(active(pBeta), "U"), QString("<none>"));
    QCOMPARE(valueIn(active(pGamma), "U"), QString("u"));
}

// The first two columns make the row's project the startup project, while the value column opens
// an editor and leaves alpha in that role.
void TestBuildSettings::doubleClickByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("startup");
    QTest::addColumn<bool>("editing");
    QTest::newRow("project") << 0 << "beta" << false;
    QTest::newRow("configuration") << 1 << "beta" << false;
    QTest::newRow("value") << 2 << "alpha" << true;
}

void TestBuildSettings::doubleClickByColumn()
{
    QFETCH(int, column);
    QFETCH(QString, startup);
    QFETCH(bool, editing);
    QVERIFY(openOther("beta", "<property name=\"LEVEL\">7</property>"));
    makePage();
    select(General, "LEVEL");
    QTableWidgetItem* pCell = others()->item(rowOf(others(), "beta"), column);
    // The signal is emitted without a mouse event, so an editor found below was opened in answer
    // to the signal and not by the view's own handling of double clicks.
    emit others()->itemDoubleClicked(pCell);
    QCOMPARE(SessionManager::startupProject()->displayName(), startup);
    QCOMPARE(others()->findChild<QLineEdit*>() != nullptr, editing);
}

// The expand slots of the page and of its manager (their buttons stay hidden) open both groups; the page's
// group stays closed for a property of the property file.
void TestBuildSettings::expansionShowsTheGroups()
{
    active(m_pAlpha)->setProperty("PROJ", record("p", 2, 4));
    makePage();
    // The manager is a child of the page but has an expand slot of its own, so the two groups open
    // and close separately.
    auto* pManager = m_pPage->findChild<Morvanth::Vrn::ConfigurationManagerWidget*>();
    auto* pGroup = m_pPage->findChild<QGroupBox*>("groupBox_appliesTo");
    auto* pPanel = pManager->findChild<QWidget*>("widget_configurations");
    select(General, "LEVEL");
    QVERIFY(!pGroup->isVisible() && !pPanel->isVisible());
    // The slots are called by name through the meta-object. invokeMethod() gives false when no
    // such slot exists, so a renamed slot fails the test instead of being passed over.
    const auto toggle = [this, pManager] {
        return QMetaObject::invokeMethod(m_pPage.get(), "onExpandShrinkClicked")
               && QMetaObject::invokeMethod(pManager, "onExpandShrinkClicked");
    };
    QVERIFY(toggle());
    QVERIFY(pGroup->isVisible() && pPanel->isVisible());
    select(ProjectTab, "PROJ");
    // The page is still expanded here; the group is hidden because of the current property alone.
    QVERIFY(!pGroup->isVisible());
    QVERIFY(toggle());
    // Back on a property that could show the group, its absence proves that the second toggle took
    // effect while the group was hidden.
    select(General, "LEVEL");
    QVERIFY(!pGroup->isVisible() && !pPanel->isVisible());
}

// The macro gets the class by name. tabOrder() is defined below it but runs like the others,
// because it is declared among the slots of the class.
HOST_GUI_TEST_MAIN(TestBuildSettings)
// Tab goes from the tabs through the three tables, the alias, Add, Delete/Reset and expand/shrink to the
// Also Applies To table and its check buttons.
void TestBuildSettings::tabOrder()
{
    makePage();
    QList<QWidget*> cOrder;
    // "qt_tabwidget_tabbar" is the name Qt gives the tab bar inside a QTabWidget.
    for (const char* pName : {"qt_tabwidget_tabbar", "tableWidget_general", "tableWidget_project", "tableWidget_user",
                              "lineEdit_alias", "pushButton_add", "pushButton_delete_reset"})
        cOrder << m_pPage->findChild<QWidget*>(pName);
    // More than one button can have this object name, as both the page and its manager can be
    // expanded, so the tool tip picks out the one meant here.
    for (QToolButton* pButton : m_pPage->findChildren<QToolButton*>("toolButton_expandShrink"))
        if (pButton->toolTip().contains("where this property applies"))
            cOrder << pButton;
    for (const char* pName : {"tableWidget_otherProjects", "toolButton_otherCheckAll", "toolButton_otherCheckSame",
                              "toolButton_otherCheckNone"})
        cOrder << m_pPage->findChild<QWidget*>(pName);
    // Seven widgets, one expand button and four more. No matching button or a second one would
    // change the count, and a name that isn't found is caught as null by the next check.
    QCOMPARE(cOrder.size(), 12);
    QVERIFY(!cOrder.contains(nullptr));
    QList<QWidget*> cChain;
    QWidget* pWidget = cOrder.first();
    // The focus chain is a ring, so the walk ends when it is back at the first widget; testing at
    // the end lets it start there too. Widgets that aren't listed, such as those inside the
    // manager, are passed over.
    do {
        if (cOrder.contains(pWidget) && !cChain.contains(pWidget))
            cChain << pWidget;
        pWidget = pWidget->nextInFocusChain();
    } while (pWidget != cOrder.first());
    // Names are compared instead of pointers, so that a failure can report which widget is out of
    // place.
    QStringList cNames;
    for (QWidget* pInChain : qAsConst(cChain))
        cNames << pInChain->objectName();
    QStringList cExpected;
    for (QWidget* pListed : qAsConst(cOrder))
        cExpected << pListed->objectName();
    QCOMPARE(cNames, cExpected);
}

#include "tst_buildsettings.moc"
