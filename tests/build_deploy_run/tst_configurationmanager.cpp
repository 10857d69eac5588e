/*
 * Drives the configuration manager widget against real projects opened from a temporary directory,
 * and checks its two trees, its buttons and what a click does to the projects. init() opens new
 * projects before every test run; a test then builds the widget, makes a row current, clicks a
 * button and reads the result from the trees, the projects or their project files. Where a click
 * or a rename raises a dialog, the DialogAnswerer has to be set up beforehand, because the
 * question is asked inside that call. The host widget and the manager pointer are shared state,
 * and cleanup() drops both before it closes the projects.
 */
#include "vrn/build_deploy_run/ConfigurationManagerWidget.h"

#include "SettingsSession.h"

#include "coreplugin/ICore.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeWidget>

using Morvanth::Vrn::ConfigurationManagerWidget;
using Morvanth::Vrn::Projects::ProjectFile;
using namespace SettingsSession;
using namespace ProjectExplorer;

namespace {

// "group/name: projects" per configuration row.
QStringList rows(const QTreeWidget* in_pTree)
{
    // Flattens the tree in display order, so a comparison checks the sorting as well as the texts.
    // A group without children leaves no trace in the result.
    QStringList cRows;
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i)
        for (int j = 0; j < in_pTree->topLevelItem(i)->childCount(); ++j) {
            const QTreeWidgetItem* pItem = in_pTree->topLevelItem(i)->child(j);
            cRows << in_pTree->topLevelItem(i)->text(0) + '/' + pItem->text(0) + ": " + pItem->text(1);
        }
    return cRows;
}

// Finds a row by the text of column 0. Without a name the group row itself is returned. A miss
// gives nullptr, which setCurrentItem() accepts silently, so a test relying on a row has to notice
// its absence by other means.
QTreeWidgetItem* row(const QTreeWidget* in_pTree, const QString& in_cGroup, const QString& in_cName = QString())
{
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pGroup = in_pTree->topLevelItem(i);
        if (pGroup->text(0) != in_cGroup)
            continue;
        if (in_cName.isEmpty())
            return pGroup;
        for (int j = 0; j < pGroup->childCount(); ++j)
            if (pGroup->child(j)->text(0) == in_cName)
                return pGroup->child(j);
    }
    return nullptr;
}

// A project without an active configuration gives an empty name instead of a crash, so the
// comparison fails with a readable message.
QString activeName(Project* in_pProject)
{
    return active(in_pProject) ? active(in_pProject)->displayName() : QString();
}

// Names keep the order of the projects passed in, so expected lists are read by position: alpha,
// beta, gamma, delta.
QStringList actives(const QList<ZelkProject*>& in_cProjects)
{
    QStringList cNames;
    for (ZelkProject* pProject : in_cProjects)
        cNames << activeName(pProject);
    return cNames;
}

} // namespace

// The configuration manager over four projects on one kit (one target name): alpha {Debug, Fast}, beta
// {Extra, Debug, Fast}, gamma {Debug, Fast, Rel, Extra of Release}, delta {Solo}; the first one active.
class TestConfigurationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around every data row, not just every function, so no row
    // sees projects changed by an earlier one.
    void init();
    void cleanup();
    void fill_data();
    void fill();
    void showAllIsRemembered();
    void buttonEnabling_data();
    void buttonEnabling();
    void changeActive_data();
    void changeActive();
    void addMakesTheConfigurationActive();
    void addOfANameHeldInAnotherGroupIsRefused();
    void remove_data();
    void remove();
    void removeFromRelatedProjects_data();
    void removeFromRelatedProjects();
    void pageGoneWhileAsking_data();
    void pageGoneWhileAsking();
    void renameFollowUp_data();
    void renameFollowUp();
    void contextMenuActsOnTheRowUnderThePointer();
    void rowOfARemovedConfigurationDoesNothing();

private:
    // Builds a manager for alpha and replaces any earlier one; pointers into the old trees are
    // invalid afterwards.
    ConfigurationManagerWidget* makeManager();
    // The widgets are looked up by object name on each call, so the accessors follow m_pManager
    // when a test builds a second manager.
    QTreeWidget* defined() const { return m_pManager->findChild<QTreeWidget*>("treeWidget_configurationsDefined"); }
    QTreeWidget* available() const { return m_pManager->findChild<QTreeWidget*>("treeWidget_configurationsAvailable"); }
    QAbstractButton* button(const char* in_pName) const { return m_pManager->findChild<QAbstractButton*>(in_pName); }

    std::unique_ptr<Environment> m_pEnvironment;
    // Holds the project files of the current test. init() replaces it, which deletes the previous
    // directory only after cleanup() has closed the projects in it.
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::string m_cKit;
    QList<ZelkProject*> m_cProjects;
    std::unique_ptr<QWidget> m_pHost;
    // Not owning: it must be cleared whenever m_pHost is reset.
    ConfigurationManagerWidget* m_pManager = nullptr;
};

void TestConfigurationManager::initTestCase()
{
    // The kit name is read only after start() has succeeded; a failure here makes Qt Test skip the
    // test functions.
    m_pEnvironment = std::make_unique<Environment>();
    QVERIFY(m_pEnvironment->start());
    m_cKit = m_pEnvironment->kit;
    // Only the manager's own scopes change other projects.
    SessionManager::setProjectConfigurationCascading(false);
}

void TestConfigurationManager::cleanupTestCase()
{
    m_pEnvironment.reset();
}

void TestConfigurationManager::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    // The order of the configurations matters: the first of each project becomes its active one.
    // Entries without a second value end up in the Debug group, the others in the group they name.
    m_cProjects = {open(*m_pDir, "alpha", m_cKit, {{"Debug"}, {"Fast"}}),
                   open(*m_pDir, "beta", m_cKit, {{"Extra"}, {"Debug"}, {"Fast"}}),
                   open(*m_pDir, "gamma", m_cKit, {{"Debug"}, {"Fast"}, {"Rel", "Release"}, {"Extra", "Release"}}),
                   open(*m_pDir, "delta", m_cKit, {{"Solo"}})};
    // Checked before the names are read, so a project that failed to open stops the test here.
    QVERIFY(!m_cProjects.contains(nullptr));
    // The starting point for the expected lists further down; each of them shows the change from
    // Debug, Extra, Debug, Solo.
    QCOMPARE(actives(m_cProjects), QStringList({"Debug", "Extra", "Debug", "Solo"}));
    SessionManager::setStartupProject(m_cProjects[0]);
    // The setting outlives a test, so the value left by fill() or showAllIsRemembered() would
    // otherwise decide which groups the next manager lists.
    Core::ICore::settings()->remove("showAllConfigurations");
}

void TestConfigurationManager::cleanup()
{
    // The widget goes first because it was built on a configuration of alpha, which closeAll()
    // takes away.
    m_pHost.reset();
    m_pManager = nullptr;
    closeAll();
}

ConfigurationManagerWidget* TestConfigurationManager::makeManager()
{
    // Assigning the new host destroys the previous one, so a second call within a test acts like
    // closing the page and opening it again.
    m_pHost = std::make_unique<QWidget>();
    auto* pLayout = new QHBoxLayout(m_pHost.get());
    m_pManager = new ConfigurationManagerWidget(m_pHost.get(), pLayout, active(m_cProjects[0]));
    return m_pManager;
}

void TestConfigurationManager::fill_data()
{
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("availableRows");
    // Alpha has configurations in Debug only, so the Release group is left out. Extra names beta
    // alone, since gamma's Extra belongs to Release.
    QTest::newRow("own groups") << false << QStringList({"Debug/Extra: <b>beta</b>", "Debug/Solo: <b>delta</b>"});
    // Extra now appears once per group, with beta under Debug and gamma under Release. Gamma is
    // not bold in either Release row because its active configuration is Debug.
    QTest::newRow("every group") << true << QStringList({"Debug/Extra: <b>beta</b>", "Debug/Solo: <b>delta</b>",
                                                         "Release/Extra: gamma", "Release/Rel: gamma"});
}

// Configurations by group and name, each with the projects of the same target name holding it, bold where
// active; a configuration this target has is listed only among its own.
void TestConfigurationManager::fill()
{
    QFETCH(bool, showAll);
    QFETCH(QStringList, availableRows);
    // Has to be stored before the manager is built, so that the first fill already follows it.
    Core::ICore::settings()->setValue("showAllConfigurations", showAll);
    makeManager();
    // Beta holds Debug too but is plain there, because its active configuration is Extra. No
    // project has Fast active, so that row has no bold name.
    QCOMPARE(rows(defined()), QStringList({"Debug/Debug: <b>alpha</b>, beta, <b>gamma</b>", "Debug/Fast: alpha, beta, gamma"}));
    QCOMPARE(rows(available()), availableRows);
    // The bold row marks the configuration active in alpha, which is also the row selected at the
    // start.
    QVERIFY(row(defined(), "Debug", "Debug")->font(0).bold());
    QVERIFY(!row(defined(), "Debug", "Fast")->font(0).bold());
    QCOMPARE(defined()->currentItem(), row(defined(), "Debug", "Debug"));
}

// "&Show All" starts checked and keeps what the user chose for the next manager.
void TestConfigurationManager::showAllIsRemembered()
{
    makeManager();
    auto* pShowAll = m_pManager->findChild<QCheckBox*>("checkBox_showAll");
    QVERIFY(pShowAll->isChecked());
    pShowAll->setChecked(false);
    QCOMPARE(Core::ICore::settings()->value("showAllConfigurations").toBool(), false);
    makeManager();
    QVERIFY(!m_pManager->findChild<QCheckBox*>("checkBox_showAll")->isChecked());
    // Two rows are those of alpha's own group, Debug/Extra and Debug/Solo; with every group shown
    // there would be four.
    QCOMPARE(rows(available()).size(), 2);
}

void TestConfigurationManager::buttonEnabling_data()
{
    QTest::addColumn<bool>("inDefined");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    // Short button names joined by spaces. They must stand in the order of the loop in
    // buttonEnabling(), since the whole string is compared.
    QTest::addColumn<QString>("enabled");
    QTest::newRow("group row") << true << "Debug" << "" << "remove_unrelated addConfig";
    // Debug is already active in alpha, and changeOnlyThis is the one button left disabled.
    QTest::newRow("own configuration") << true << "Debug" << "Debug"
                                       << "changeCurrentActive changeAll remove remove_unrelated addConfig";
    QTest::newRow("other configuration") << true << "Debug" << "Fast"
                                         << "changeOnlyThis changeCurrentActive changeAll remove remove_unrelated addConfig";
    // The test does not touch the current row of the other tree, which is still Debug/Debug. The
    // list is therefore that of "own configuration" without addConfig.
    QTest::newRow("available group row") << false << "Debug" << "" << "changeCurrentActive changeAll remove remove_unrelated";
}

void TestConfigurationManager::buttonEnabling()
{
    QFETCH(bool, inDefined);
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, enabled);
    makeManager();
    QTreeWidget* pTree = inDefined ? defined() : available();
    // Debug/Debug is current from the start, and selecting the current row again emits no change
    // signal. Clearing it first makes every data row go through a real change.
    pTree->setCurrentItem(nullptr);
    pTree->setCurrentItem(row(pTree, group, name));
    QStringList cEnabled;
    for (const char* pName : {"changeOnlyThis", "changeCurrentActive", "changeAll", "remove", "remove_unrelated", "addConfig"}) {
        // The add button is a tool button and has another prefix in its object name. Wrapping one
        // side in QByteArray compares the text rather than the pointers.
        const QByteArray cObject = pName == QByteArray("addConfig") ? QByteArray("toolButton_addConfig")
                                                                     : QByteArray("pushButton_") + pName;
        QAbstractButton* pButton = button(cObject.constData());
        if (pButton->isEnabled())
            cEnabled << pName;
    }
    QCOMPARE(cEnabled.join(' '), enabled);
}

void TestConfigurationManager::changeActive_data()
{
    QTest::addColumn<QString>("button");
    // Zero means that no dialog is expected; any other value is the standard button to press.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("actives");
    QTest::newRow("only this") << "pushButton_changeOnlyThis" << 0 << QStringList({"Fast", "Extra", "Debug", "Solo"});
    // Gamma follows because its active configuration is Debug, the same as alpha's before the
    // change. Beta holds Fast as well but has Extra active, so it stays.
    QTest::newRow("current active") << "pushButton_changeCurrentActive" << 0
                                    << QStringList({"Fast", "Extra", "Fast", "Solo"});
    // Delta is the only project without Fast, so the question names it alone. Yes adds Fast there
    // and activates it.
    QTest::newRow("all, added where missing") << "pushButton_changeAll" << int(QMessageBox::Yes)
                                              << QStringList({"Fast", "Fast", "Fast", "Fast"});
    // The answer concerns only the missing configuration: beta and gamma switch to Fast even after
    // No.
    QTest::newRow("all, not added") << "pushButton_changeAll" << int(QMessageBox::No)
                                    << QStringList({"Fast", "Fast", "Fast", "Solo"});
}

void TestConfigurationManager::changeActive()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QStringList, actives);
    makeManager();
    defined()->setCurrentItem(row(defined(), "Debug", "Fast"));
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer)).withText("Add To Related Projects").withText("delta");
    // The fetched column hides the member function of the same name, hence this->; the global
    // actives() below needs its :: for the same reason.
    this->button(qPrintable(button))->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(::actives(m_cProjects), actives);
    // The Fast added to delta must also be recorded in its project file, based on the group of the
    // selected row.
    if (answer == QMessageBox::Yes)
        QCOMPARE(ProjectFile::ofProject(m_cProjects[3])->baseConfiguration(active(m_cProjects[3])->configurationKey()),
                 QString("Debug"));
}

void TestConfigurationManager::addMakesTheConfigurationActive()
{
    makeManager();
    available()->setCurrentItem(row(available(), "Debug", "Extra"));
    button("toolButton_addConfig")->click();
    QCOMPARE(activeName(m_cProjects[0]), QString("Extra"));
    // The base comes from the group of the row, Debug. value(0) gives an empty string for an empty
    // list, so a missing base fails the comparison instead of crashing.
    QCOMPARE(active(m_cProjects[0])->baseConfigurations().value(0), QString("Debug"));
    // Alpha started with Debug and Fast; Extra is the third.
    QCOMPARE(m_cProjects[0]->activeTarget()->buildConfigurations().size(), 3);
}

// Adding a configuration whose name the target holds in another group is refused with the reason; nothing
// changes and the manager goes on following the target.
void TestConfigurationManager::addOfANameHeldInAnotherGroupIsRefused()
{
    // Built by hand because makeManager() always takes alpha. Beta is needed here: it holds Extra
    // in Debug while gamma offers an Extra in Release.
    m_pHost = std::make_unique<QWidget>();
    m_pManager = new ConfigurationManagerWidget(m_pHost.get(), new QHBoxLayout(m_pHost.get()), active(m_cProjects[1]));
    Target* pTarget = m_cProjects[1]->activeTarget();
    const QStringList cBefore = rows(defined());
    QVERIFY(cBefore.contains("Debug/Fast: alpha, beta, gamma"));
    // The Release group is listed although beta has nothing in it, because init() removed the
    // setting and all groups are shown by default.
    available()->setCurrentItem(row(available(), "Release", "Extra"));
    // row() gives nullptr when the row is missing, and the click would then test nothing.
    QVERIFY(available()->currentItem());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::Ok).withText("<b>Extra</b> already exists in the group <b>Debug</b>");
    button("toolButton_addConfig")->click();
    QVERIFY(cDialogs.wait());
    // Extra was already active in beta, so the unchanged count and rows are what show that nothing
    // was added.
    QCOMPARE(activeName(m_cProjects[1]), QString("Extra"));
    QCOMPARE(pTarget->buildConfigurations().size(), 3);
    QCOMPARE(rows(defined()), cBefore);
    BuildConfiguration* pFast = nullptr;
    for (BuildConfiguration* pConfiguration : pTarget->buildConfigurations())
        if (pConfiguration->displayName() == "Fast")
            pFast = pConfiguration;
    // Shows that the manager still reacts to the target after the refusal: removing a
    // configuration must lead to kitChanged. The spy has to exist before the removal.
    QSignalSpy cFollowed(pTarget, &Target::kitChanged);
    // Fast is not active in beta, so removing it does not change the active configuration. The
    // null check keeps a failed search from reaching the call.
    QVERIFY(pFast && pTarget->removeBuildConfiguration(pFast));
    QVERIFY(!cFollowed.isEmpty());
}

void TestConfigurationManager::remove_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rows");
    // The Fast row vanishes altogether, although beta and gamma still hold Fast, because this tree
    // lists only what alpha has.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList({"Debug/Debug: <b>alpha</b>, beta, <b>gamma</b>"});
    QTest::newRow("no") << int(QMessageBox::No)
                        << QStringList({"Debug/Debug: <b>alpha</b>, beta, <b>gamma</b>", "Debug/Fast: alpha, beta, gamma"});
}

void TestConfigurationManager::remove()
{
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    makeManager();
    defined()->setCurrentItem(row(defined(), "Debug", "Fast"));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::StandardButton(answer)).withText("<b>Fast</b>");
    button("pushButton_remove")->click();
    QVERIFY(cDialogs.wait());
    // The fetched column hides the helper of the same name, so the helper is called through the
    // global scope.
    QCOMPARE(::rows(defined()), rows);
    // Holds for both answers: this button removes from alpha only, and beta keeps its three
    // configurations.
    QCOMPARE(m_cProjects[1]->activeTarget()->buildConfigurations().size(), 3);
}

void TestConfigurationManager::removeFromRelatedProjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("beta");
    QTest::addColumn<QStringList>("gamma");
    QTest::addColumn<QStringList>("delta");
    // The row is Debug/Extra, so only beta is named and goes from three configurations to two.
    // Gamma keeps all four, since its Extra is in Release.
    QTest::newRow("with an alternative") << "Extra" << "remove '<b>Extra</b>' from the project(s)?<br/><br/>beta"
                                         << QStringList({"Debug", "Fast"}) << QStringList({"Debug", "Fast", "Rel", "Extra"})
                                         << QStringList({"Solo"});
    // Solo is delta's only configuration. The dialog reports this, and all three projects stay as
    // they were even though it is accepted.
    QTest::newRow("without an alternative") << "Solo" << "no alternative:<br/><br/>delta"
                                            << QStringList({"Extra", "Debug", "Fast"})
                                            << QStringList({"Debug", "Fast", "Rel", "Extra"}) << QStringList({"Solo"});
}

// Only projects that keep another configuration lose theirs, and only that of the row's group.
void TestConfigurationManager::removeFromRelatedProjects()
{
    QFETCH(QString, name);
    QFETCH(QString, dialog);
    QFETCH(QStringList, beta);
    QFETCH(QStringList, gamma);
    QFETCH(QStringList, delta);
    makeManager();
    available()->setCurrentItem(row(available(), "Debug", name));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.accept().withText(dialog);
    button("pushButton_remove_unrelated")->click();
    QVERIFY(cDialogs.wait());
    // Collects names in the order of the target, so the comparison also shows that the remaining
    // configurations were not reordered.
    const auto names = [](Project* in_pProject) {
        QStringList cNames;
        for (BuildConfiguration* pConfiguration : in_pProject->activeTarget()->buildConfigurations())
            cNames << pConfiguration->displayName();
        return cNames;
    };
    QCOMPARE(names(m_cProjects[1]), beta);
    QCOMPARE(names(m_cProjects[2]), gamma);
    QCOMPARE(names(m_cProjects[3]), delta);
}

void TestConfigurationManager::pageGoneWhileAsking_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("button");
    // Both cases delete the host during the question; they differ in the button, and so in the
    // widget the question is asked on.
    QTest::newRow("asked on the manager") << "treeWidget_configurationsDefined" << "Fast" << "pushButton_remove";
    QTest::newRow("asked on its page") << "treeWidget_configurationsAvailable" << "Extra" << "pushButton_remove_unrelated";
}

// The question's loop may close the page: its box goes with it, once, and nothing is removed.
void TestConfigurationManager::pageGoneWhileAsking()
{
    QFETCH(QString, tree);
    QFETCH(QString, name);
    QFETCH(QString, button);
    makeManager();
    auto* pTree = m_pManager->findChild<QTreeWidget*>(tree);
    pTree->setCurrentItem(row(pTree, "Debug", name));
    TestSupport::DialogAnswerer cDialogs;
    // Runs while the question is open, in place of an answer. The manager pointer is cleared first
    // because resetting the host destroys the manager.
    cDialogs.run([this](QWidget*) {
        m_pManager = nullptr;
        m_pHost.reset();
    });
    // When click() returns, the manager and pTree are gone. Only the projects, the answerer and
    // the empty host pointer may be used from here on.
    m_pManager->findChild<QAbstractButton*>(button)->click();
    QVERIFY(cDialogs.wait());
    QVERIFY(!m_pHost);
    // Alpha still has Debug and Fast, and beta still has its three, so the abandoned question did
    // not count as a yes.
    QCOMPARE(m_cProjects[0]->activeTarget()->buildConfigurations().size(), 2);
    QCOMPARE(m_cProjects[1]->activeTarget()->buildConfigurations().size(), 3);
}

void TestConfigurationManager::renameFollowUp_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("actives");
    QTest::addColumn<QString>("gammaDefault");
    // Beta's active name stays Extra in both rows: its Debug is offered for renaming too, but it
    // is not the active one. Gamma has Debug active, so its name shows the answer.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList({"Main", "Extra", "Main", "Solo"}) << "Main";
    QTest::newRow("no") << int(QMessageBox::No) << QStringList({"Main", "Extra", "Debug", "Solo"}) << "Debug";
}

// A rename of the own configuration names the project's default and offers the rename to the projects holding
// the old name, which then move their records.
void TestConfigurationManager::renameFollowUp()
{
    QFETCH(int, answer);
    QFETCH(QStringList, actives);
    QFETCH(QString, gammaDefault);
    // Taken before the rename and used after it, so the checks below concern the same
    // configuration object and not a replacement.
    ZelkConfiguration* pGamma = active(m_cProjects[2]);
    // Stored while the configuration is still called Debug; finding it at the end shows that the
    // record moved along with the name.
    pGamma->setProperty("KEPT", record("k"));
    makeManager();
    TestSupport::DialogAnswerer cDialogs;
    // The question lists beta and gamma, the other holders of Debug; delta has only Solo and is
    // not named.
    cDialogs.button(QMessageBox::StandardButton(answer)).withText("'<b>Debug</b>' to '<b>Main</b>'").withText("beta<br/>gamma");
    // The rename is made on the configuration, not through the widget, so the manager has to exist
    // already to notice it and ask.
    active(m_cProjects[0])->setDisplayName("Main");
    QVERIFY(cDialogs.wait());
    QCOMPARE(::actives(m_cProjects), actives);
    // Alpha's default follows the rename whatever the answer is; only gamma's depends on it.
    QCOMPARE(ProjectFile::ofProject(m_cProjects[0])->defaultConfiguration(), QString("Main"));
    QCOMPARE(ProjectFile::ofProject(m_cProjects[2])->defaultConfiguration(), gammaDefault);
    // The key ends in the configuration name, so after Yes it must end in /Main and after No still
    // in /Debug.
    QVERIFY(pGamma->configurationKey().endsWith('/' + gammaDefault));
    QVERIFY(pGamma->findProperty("KEPT"));
    QVERIFY(row(defined(), "Debug", "Main"));
}

// The menu of the project list activates the configuration of the row clicked, not of the current row.
void TestConfigurationManager::contextMenuActsOnTheRowUnderThePointer()
{
    makeManager();
    // The position below is computed from item and column geometry, which is reliable only once
    // the window is shown and laid out.
    m_pHost->show();
    m_pManager->findChild<QWidget*>("widget_configurations")->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost.get()));
    // Debug has to stay current, otherwise activating Fast at the end would not prove that the
    // clicked row was used.
    QCOMPARE(defined()->currentItem()->text(0), QString("Debug"));
    const QRect cCell = defined()->visualItemRect(row(defined(), "Debug", "Fast"));
    // Five pixels into column 1, which lists the projects, at the height of the Fast row. Both
    // values are viewport coordinates.
    const QPoint cPos(defined()->columnViewportPosition(1) + 5, cCell.center().y());
    // Emitting the signal directly avoids a simulated mouse click. The call returns while the menu
    // is still open, so the menu can be found as a child of the tree.
    emit defined()->customContextMenuRequested(cPos);
    auto* pMenu = defined()->findChild<QMenu*>();
    QVERIFY(pMenu);
    QStringList cEntries;
    QAction* pGamma = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        cEntries << pAction->text();
        // The project is recognised by the action's data, since the visible text carries an arrow
        // in front of the name.
        if (pAction->data().toString() == "gamma")
            pGamma = pAction;
    }
    // Only beta and gamma are offered: alpha is already the startup project and delta does not
    // hold Fast.
    QCOMPARE(cEntries, QStringList({"Change Active Project", "", " -> beta", " -> gamma"}));
    pGamma->trigger();
    QCOMPARE(SessionManager::startupProject(), m_cProjects[2]);
    // One entry does two things: gamma becomes the startup project and its active configuration
    // changes from Debug to Fast.
    QCOMPARE(activeName(m_cProjects[2]), QString("Fast"));
    pMenu->close();
}

// A row outlives its configuration when another page removes it: its buttons then do nothing.
void TestConfigurationManager::rowOfARemovedConfigurationDoesNothing()
{
    makeManager();
    defined()->setCurrentItem(row(defined(), "Debug", "Fast"));
    Target* pTarget = m_cProjects[0]->activeTarget();
    // Index 1 is Fast, from the order given in init(). It is removed on the target directly,
    // behind the manager's back, while its row is selected.
    QVERIFY(pTarget->removeBuildConfiguration(pTarget->buildConfigurations().value(1)));
    // No answerer is set up, because neither click may ask anything for a configuration that no
    // longer exists.
    button("pushButton_changeOnlyThis")->click();
    button("pushButton_remove")->click();
    QCOMPARE(activeName(m_cProjects[0]), QString("Debug"));
    // One is left after the direct removal; a lower count would mean that the remove button had
    // taken Debug instead.
    QCOMPARE(pTarget->buildConfigurations().size(), 1);
}

HOST_GUI_TEST_MAIN(TestConfigurationManager)
#include "tst_configurationmanager.moc"
