/*
 * Runs the orphans panel and the dependencies panel on generated projects that are opened through
 * the IDE's own project handling. The environment, a second kit and the project type are set up
 * once; each test then opens its projects in the environment's folder and builds a panel on them.
 * The panels are driven through their widgets and by direct calls such as dropOn(), and the
 * outcome is read from the trees and tables as plain text, from the session's dependencies and
 * from the project file. Where a message box is expected, its answer is set up before the action
 * that opens it.
 */
#include "ShippedKit.h"
#include "vrn/projects/DependenciesWidget.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/ProjectOrphansWidget.h"

#include "vrn/build_deploy_run/Constants.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "OpenedProjects.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

using Morvanth::Vrn::Projects::DependenciesWidget;
using Morvanth::Vrn::Projects::ProjectOrphansWidget;
using OpenedProjects::ZelkProject;
using ProjectExplorer::SessionManager;

namespace {

// initTestCase() installs a kit for the first id but none for the second, which gives the two
// kinds of orphan: one whose kit has a name to show and one known by its raw id.
const char g_cSecondKit[] = "kitres://{sec}";
const char g_cGoneKit[] = "kitres://{gone}";

// "label text" per item, depth first, children indented by two blanks.
QStringList treeLines(QTreeWidgetItem* in_pItem, const QString& in_cIndent = QString())
{
    QStringList cLines;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // Trimming removes the blank left over when the second column is empty, as in the row "No
        // orphaned projects". The indent is added outside the trimmed part, as it carries the
        // depth.
        cLines.append(in_cIndent + (pChild->text(0) + ' ' + pChild->text(1)).trimmed());
        cLines.append(treeLines(pChild, in_cIndent + "  "));
    }
    return cLines;
}

// Looks through the whole tree, not just the top level. Returns the first match, or null when
// there is none, so a text that occurs twice needs another way to its item.
QTreeWidgetItem* findItem(QTreeWidget* in_pTree, const QString& in_cText, int in_nColumn)
{
    const QList<QTreeWidgetItem*> cFound =
        in_pTree->findItems(in_cText, Qt::MatchExactly | Qt::MatchRecursive, in_nColumn);
    return cFound.value(0);
}

// The user checks and unchecks a group's box (group boxes start unchecked).
void uncheckGroup(QTreeWidget* in_pTree, const QString& in_cText)
{
    QTreeWidgetItem* pGroup = findItem(in_pTree, in_cText, 1);
    QVERIFY(pGroup);
    // The box is checked first because unchecking a box that is already unchecked changes nothing
    // and sends no signal, and the boxes below would keep their checks.
    pGroup->setCheckState(0, Qt::Checked);
    pGroup->setCheckState(0, Qt::Unchecked);
}

QStringList rows(const QTableWidget* in_pTable)
{
    QStringList cRows;
    for (int i = 0; i < in_pTable->rowCount(); ++i)
        cRows.append(in_pTable->item(i, 0)->text());
    return cRows;
}

// A build step that moves itself behind every other step in the second finalize stage.
class LastStep : public ProjectExplorer::BuildStep
{
public:
    explicit LastStep(ProjectExplorer::BuildStepList* in_pList) : BuildStep(in_pList, "Test.LastStep")
    {
        setDisplayName(QStringLiteral("Last"));
    }
    bool init() override { return true; }
    size_t finalizeStageCount() const override { return 2; }
    void finalizeSteps(size_t in_nStage, const QList<const BuildStep*>&, QList<BuildStep*>& io_cSteps,
                       QStringList& io_cNames) override
    {
        // Two stages are announced, numbered 0 and 1, and the step acts in stage 1, after the
        // others had their turn in stage 0. indexOf() gives -1 when the step is not in the list;
        // takeAt() must not be called with that.
        const int nIndex = io_cSteps.indexOf(this);
        if (in_nStage != 1 || nIndex < 0)
            return;
        // Steps and names are parallel lists, so both get the same move. With this step at index 0
        // of five, the others move up by one and it ends at index 4, with its name beside it.
        io_cSteps.append(io_cSteps.takeAt(nIndex));
        io_cNames.append(io_cNames.takeAt(nIndex));
    }

protected:
    void doRun() override { emit finished(true); }
};

} // namespace

// The Project Orphans and Dependencies panels on projects opened through the IDE.
class TestProjectPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void orphansListed();
    void orphansChecks();
    void orphansDeleted_data();
    void orphansDeleted();
    void orphansCopied();
    void noOrphans();
    void orphansHelpWraps_data();
    void orphansHelpWraps();
    void dependencyDropped();
    void circularDependency_data();
    void circularDependency();
    void treeMoveCopyDelete();
    void refusedMoveChangesNothing_data();
    void refusedMoveChangesNothing();
    void buildAndDeployOrder();
    void dragRulesShowArrows();

private:
    QString path(const QString& in_cName) const { return m_cEnvironment.projectFolder() + '/' + in_cName; }
    ZelkProject* open(const QString& in_cName, const QList<OpenedProjects::Configuration>& in_cConfigurations);
    ZelkProject* openOrphaned();
    QTreeWidgetItem* dropFromTable(DependenciesWidget& io_cPanel, const QString& in_cProject,
                                   QTreeWidgetItem* in_pTarget);

    ProjectFileFixture::Environment m_cEnvironment;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
};

void TestProjectPanels::initTestCase()
{
    KitModelFixture::KitDraft cSecond;
    // The id has a capital letter here and is written in lower case in the projects;
    // orphansListed() expects the kit to be found all the same.
    cSecond.uuid = "{Sec}";
    cSecond.name = "Second Kit";
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), {cSecond});
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(m_cEnvironment.kit(),
                                                               Morvanth::Vrn::Constants::DEVICE_TYPE);
    m_pFactories = std::make_unique<PluginKits::Factories>();
    // Ties the project MIME type to ZelkProject, so that opening a .x2p file creates one.
    // cleanupTestCase() takes the entry out again before the environment stops.
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
}

void TestProjectPanels::cleanupTestCase()
{
    ProjectExplorer::ProjectManager::unregisterProjectCreator(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_cEnvironment.stop();
}

void TestProjectPanels::init()
{
    // Opened and closed at once: the tests open projects of their own and need no host project
    // beside them, but path() still builds on the environment's project folder.
    m_cEnvironment.open();
    m_cEnvironment.close();
}

void TestProjectPanels::cleanup()
{
    // Tests leave projects with unsaved changes behind, and a question about saving them would
    // hold up the run. The prompt is switched back on afterwards, so the setting does not reach
    // beyond the close.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    m_cEnvironment.close();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

ZelkProject* TestProjectPanels::open(const QString& in_cName,
                                     const QList<OpenedProjects::Configuration>& in_cConfigurations)
{
    return OpenedProjects::open(path(in_cName), OpenedProjects::projectText(in_cConfigurations, {"device"},
                                                                            "<property name=\"OPT\">-O3</property>"));
}

// Debug on the fixture kit (its target), "Special" on the installed second kit without a host kit, "Old" on
// a kit that is not installed.
ZelkProject* TestProjectPanels::openOrphaned()
{
    return open("o.x2p", {{ProjectFileFixture::g_cKit, "Debug"},
                          {g_cSecondKit, "Special"},
                          {g_cGoneKit, "Old", "kitres://{lost}"}});
}

void TestProjectPanels::orphansListed()
{
    ZelkProject* pProject = openOrphaned();
    QVERIFY(pProject);
    QCOMPARE(pProject->targets().size(), 1);
    ProjectOrphansWidget cPanel(pProject, nullptr);
    // Debug is not in the tree, as its kit has a target. The missing kit's group and SDK appear by
    // their raw ids, the installed kit's by name. Each orphan takes three lines: group, SDK and
    // configuration.
    QCOMPARE(treeLines(cPanel.tree()->invisibleRootItem()),
             QStringList({"Group: kitres://{lost}", "  SDK: kitres://{gone}", "    Configuration: Old",
                          "Group: Second", "  SDK: Second Kit", "    Configuration: Special"}));
    QTreeWidgetItem* pOld = findItem(cPanel.tree(), "Old", 1);
    QCOMPARE(pOld->data(0, Qt::UserRole).toString(), QStringLiteral("kitres://{gone}/Old"));
    QCOMPARE(pOld->parent()->toolTip(1), QStringLiteral("kitres://{gone}"));
    // The first configuration is current from the start, so the table shows its properties without
    // a click. An SDK row has no properties of its own and empties the table.
    QCOMPARE(cPanel.tree()->currentItem(), pOld);
    QCOMPARE(cPanel.table()->rowCount(), 1);
    QCOMPARE(cPanel.table()->item(0, 0)->text(), QStringLiteral("OPT"));
    QCOMPARE(cPanel.table()->item(0, 1)->text(), QStringLiteral("-O3"));
    cPanel.tree()->setCurrentItem(pOld->parent());
    QCOMPARE(cPanel.table()->rowCount(), 0);
}

// A group's box sets the boxes below it, the buttons follow the configurations checked, and the group's own
// box does not follow its children.
void TestProjectPanels::orphansChecks()
{
    ZelkProject* pProject = openOrphaned();
    QVERIFY(pProject);
    ProjectOrphansWidget cPanel(pProject, nullptr);
    QTreeWidgetItem* pLost = findItem(cPanel.tree(), "kitres://{lost}", 1);
    QTreeWidgetItem* pSecond = findItem(cPanel.tree(), "Second", 1);
    // The configurations start checked although the group boxes do not, so both buttons can be
    // used at once. The state of a group box therefore says nothing about the boxes below it.
    QVERIFY(cPanel.copyButton()->isEnabled() && cPanel.deleteButton()->isEnabled());
    pLost->setCheckState(0, Qt::Checked);
    pLost->setCheckState(0, Qt::Unchecked);
    QCOMPARE(findItem(cPanel.tree(), "Old", 1)->checkState(0), Qt::Unchecked);
    // Special is still checked, and one checked configuration is enough to keep the button
    // enabled. It goes off when Special is unchecked too.
    QVERIFY(cPanel.deleteButton()->isEnabled());
    findItem(cPanel.tree(), "Special", 1)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!cPanel.copyButton()->isEnabled() && !cPanel.deleteButton()->isEnabled());
    QCOMPARE(pSecond->checkState(0), Qt::Unchecked);
    findItem(cPanel.tree(), "Old", 1)->setCheckState(0, Qt::Checked);
    QVERIFY(cPanel.copyButton()->isEnabled() && cPanel.deleteButton()->isEnabled());
    QCOMPARE(pLost->checkState(0), Qt::Unchecked);
}

void TestProjectPanels::orphansDeleted_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Delete removes the checked configurations from the project file, after a question.
void TestProjectPanels::orphansDeleted()
{
    QFETCH(bool, yes);
    ZelkProject* pProject = openOrphaned();
    QVERIFY(pProject);
    ProjectOrphansWidget cPanel(pProject, nullptr);
    // Takes Special out of the selection and leaves Old as the one checked configuration, so the
    // delete must not touch the second kit's entry.
    uncheckGroup(cPanel.tree(), "Second");
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No).withText("Delete Configurations");
    QTest::mouseClick(cPanel.deleteButton(), Qt::LeftButton);
    QVERIFY(cDialogs.wait());
    QCOMPARE(pProject->projectFile()->configurations().contains("kitres://{gone}/Old"), !yes);
    QVERIFY(pProject->projectFile()->configurations().contains("kitres://{sec}/Special"));
    // Two orphans with three lines each make 6. Deleting Old also removes its group and SDK rows,
    // which have nothing left below them, so 3 remain.
    QCOMPARE(treeLines(cPanel.tree()->invisibleRootItem()).size(), yes ? 3 : 6);
    QVERIFY(pProject->projectFile()->save(nullptr));
    QCOMPARE(ProjectFileFixture::readFile(path("o.x2p")).contains("kitres://{gone}"), !yes);
}

// Copy makes a build configuration of the orphan's name on the active kit, with its property values, active;
// the orphan stays.
void TestProjectPanels::orphansCopied()
{
    ZelkProject* pProject = openOrphaned();
    QVERIFY(pProject);
    ProjectOrphansWidget cPanel(pProject, nullptr);
    uncheckGroup(cPanel.tree(), "kitres://{lost}");
    QSignalSpy cActive(pProject->activeTarget(), &ProjectExplorer::Target::activeBuildConfigurationChanged);
    QTest::mouseClick(cPanel.copyButton(), Qt::LeftButton);
    ProjectExplorer::BuildConfiguration* pBuild = pProject->activeTarget()->activeBuildConfiguration();
    QVERIFY(pBuild);
    QCOMPARE(pBuild->displayName(), QStringLiteral("Special"));
    QVERIFY(!cActive.isEmpty());
    // The copy is stored under the active kit's id, not the orphan's: {sec}/Special stays and
    // {fix}/Special is added, with the value of OPT carried over.
    const QString cKey = QStringLiteral("kitres://{fix}/Special");
    const auto* pProperty = pProject->projectFile()->configurationProperty(cKey, "OPT");
    QVERIFY(pProperty);
    QCOMPARE(pProperty->value, std::string("-O3"));
    QVERIFY(pProject->projectFile()->configurations().contains("kitres://{sec}/Special"));
}

void TestProjectPanels::noOrphans()
{
    ZelkProject* pProject = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pProject);
    ProjectOrphansWidget cPanel(pProject, nullptr);
    QCOMPARE(treeLines(cPanel.tree()->invisibleRootItem()), QStringList({"No orphaned projects"}));
    QVERIFY(!cPanel.copyButton()->isEnabled() && !cPanel.deleteButton()->isEnabled());
}

// The help text below the orphans takes the lines its width needs, at any panel width.
void TestProjectPanels::orphansHelpWraps_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("form size") << 626;
    QTest::newRow("wide") << 1400;
}

void TestProjectPanels::orphansHelpWraps()
{
    QFETCH(int, width);
    ZelkProject* pProject = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pProject);
    QWidget cWindow;
    auto* pLayout = new QVBoxLayout(&cWindow);
    auto* pPanel = new ProjectOrphansWidget(pProject, nullptr);
    // The layout hands the panel to the window, so the window deletes it; the panel must not be
    // deleted by hand.
    pLayout->addWidget(pPanel);
    cWindow.resize(width, 500);
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    auto* pLabel = pPanel->findChild<QLabel*>(QStringLiteral("label"));
    QVERIFY(pLabel);
    // The layout may settle after the window is shown, so the check is repeated for a while.
    // heightForWidth() is the height the wrapped text needs at the label's present width; a
    // smaller label would cut lines off.
    QTRY_VERIFY2(pLabel->height() >= pLabel->heightForWidth(pLabel->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(pLabel->height()).arg(pLabel->heightForWidth(pLabel->width()))));
}

QTreeWidgetItem* TestProjectPanels::dropFromTable(DependenciesWidget& io_cPanel, const QString& in_cProject,
                                                  QTreeWidgetItem* in_pTarget)
{
    QTableWidget* pTable = io_cPanel.projectTable();
    const QList<QTableWidgetItem*> cFound = pTable->findItems(in_cProject, Qt::MatchExactly);
    if (cFound.isEmpty())
        return nullptr;
    // The model makes the same data as a real drag of that row, and the caller owns it, hence the
    // unique_ptr. It goes straight to dropOn(), so no mouse movement is needed. A project that is
    // not in the pool gives null above, like a refused drop.
    std::unique_ptr<QMimeData> pData(pTable->model()->mimeData({pTable->model()->index(cFound.first()->row(), 0)}));
    return io_cPanel.dropOn(pTable, Qt::CopyAction, pData.get(), in_pTarget);
}

// A project dropped from the pool on the tree becomes a dependency, shown with its own dependencies and
// selected a moment later; a double click makes a project the start-up project.
void TestProjectPanels::dependencyDropped()
{
    ZelkProject* pA = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pB = open("b.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pC = open("c.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pA && pB && pC);
    QVERIFY(SessionManager::addDependency(pB, pC));
    DependenciesWidget cPanel(pA, nullptr);
    // The pool lists the other open projects but not a itself. b already uses c, which shows in
    // the tree as soon as b is dropped there.
    QCOMPARE(rows(cPanel.projectTable()), QStringList({"b", "c"}));
    QCOMPARE(treeLines(cPanel.tree()->invisibleRootItem()), QStringList({"a"}));
    QTreeWidgetItem* pChild = dropFromTable(cPanel, "b", cPanel.tree()->topLevelItem(0));
    QVERIFY(pChild);
    QVERIFY(SessionManager::hasDependency(pA, pB));
    QCOMPARE(treeLines(cPanel.tree()->invisibleRootItem()), QStringList({"a", "  b", "    c"}));
    // The selection is made later, from the event loop, so it is awaited rather than read straight
    // after the call.
    cPanel.selectLater(pChild);
    QTRY_COMPARE_WITH_TIMEOUT(cPanel.tree()->currentItem(), pChild, TestSupport::scaledTime(2000));

    // Row 1 is c. The signal is sent by hand, which calls the panel's handler without a need for
    // the table to be visible.
    emit cPanel.projectTable()->itemDoubleClicked(cPanel.projectTable()->item(1, 0));
    QCOMPARE(SessionManager::startupProject(), pC);
}

void TestProjectPanels::circularDependency_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// A drop that would close a circle is refused by the session; the panel offers to remove the dependencies that
// close it and adds the new one on Yes.
void TestProjectPanels::circularDependency()
{
    QFETCH(bool, yes);
    ZelkProject* pA = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pB = open("b.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pC = open("c.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pA && pB && pC);
    QVERIFY(SessionManager::addDependency(pC, pB));
    // c uses b and b uses a, so a using c would close the circle a, c, b, a. The message names b,
    // the project that uses a directly. On Yes just b's use of a is removed: that opens the
    // circle, and c keeps its use of b.
    QVERIFY(SessionManager::addDependency(pB, pA));
    DependenciesWidget cPanel(pA, nullptr);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No)
        .withText("Unable to add '<b>c</b>' as it would create a <b>circular dependency</b> with:<br/><br/>"
                  "&nbsp;&nbsp;&nbsp;&nbsp;b<br/><br/>The above use(s) '<b>a</b>'");
    QTreeWidgetItem* pResult = dropFromTable(cPanel, "c", cPanel.tree()->topLevelItem(0));
    QVERIFY(cDialogs.wait());
    QCOMPARE(pResult != nullptr, yes);
    QCOMPARE(SessionManager::hasDependency(pA, pC), yes);
    QCOMPARE(SessionManager::hasDependency(pB, pA), !yes);
    QVERIFY(SessionManager::hasDependency(pC, pB));
}

// Inside the tree a drag moves a dependency to another project, Ctrl copies it, a drop on its own parent
// changes nothing; Delete removes a dependency but never the top-level item.
void TestProjectPanels::treeMoveCopyDelete()
{
    ZelkProject* pA = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pB = open("b.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pC = open("c.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pA && pB && pC);
    QVERIFY(SessionManager::addDependency(pA, pB));
    QVERIFY(SessionManager::addDependency(pA, pC));
    DependenciesWidget cPanel(pA, nullptr);
    QTreeWidget* pTree = cPanel.tree();
    QTreeWidgetItem* pTop = pTree->topLevelItem(0);
    QCOMPARE(treeLines(pTree->invisibleRootItem()), QStringList({"a", "  b", "  c"}));
    // A drop inside the tree brings no data; what is dragged is the current item, here c. It has
    // to be set before each dropOn(), or another item would be moved.
    pTree->setCurrentItem(pTop->child(1));
    QCOMPARE(cPanel.dropOn(pTree, Qt::MoveAction, nullptr, pTop), nullptr);
    QVERIFY(SessionManager::hasDependency(pA, pC));

    QTreeWidgetItem* pCopied = cPanel.dropOn(pTree, Qt::CopyAction, nullptr, pTop->child(0));
    QVERIFY(pCopied);
    QVERIFY(SessionManager::hasDependency(pB, pC) && SessionManager::hasDependency(pA, pC));
    SessionManager::removeDependency(pB, pC);
    // The session was changed behind the panel's back, so the tree has to be built again. Item
    // pointers from before the refresh must not be used any more, which is why pTop and the
    // dragged item are fetched anew.
    cPanel.onRefresh();
    pTop = pTree->topLevelItem(0);
    QTreeWidgetItem* pDragged = pTop->child(1);
    pTree->setCurrentItem(pDragged);
    QVERIFY(cPanel.dropOn(pTree, Qt::MoveAction, nullptr, pTop->child(0)));
    QVERIFY(SessionManager::hasDependency(pB, pC));
    QVERIFY(!SessionManager::hasDependency(pA, pC));
    // c is shown twice for now. dropOn() adds the item in the new place and switches the
    // dependency, while the old row is left to the view, which removes it at the end of a real
    // drag.
    QCOMPARE(treeLines(pTree->invisibleRootItem()), QStringList({"a", "  b", "    c", "  c"}));
    delete pDragged; // as the view does when a move completes

    pTree->setCurrentItem(pTop);
    QKeyEvent cDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(pTree, &cDelete);
    QCOMPARE(pTree->topLevelItemCount(), 1);
    // The top-level item stands for the panel's own project and survived the key press above. Its
    // child b goes, and c with it from the tree, because c was shown as a dependency of b.
    pTree->setCurrentItem(pTop->child(0));
    QApplication::sendEvent(pTree, &cDelete);
    QVERIFY(!SessionManager::hasDependency(pA, pB));
    QCOMPARE(treeLines(pTree->invisibleRootItem()), QStringList({"a"}));
    QTRY_COMPARE_WITH_TIMEOUT(pTree->currentItem(), pTop, TestSupport::scaledTime(2000));
}

void TestProjectPanels::refusedMoveChangesNothing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

// c, a dependency of a that uses b, moved onto b in the tree: the session refuses b using c. On No the
// dependencies and the tree stay as they were; on Yes c no longer uses b and moves under it.
void TestProjectPanels::refusedMoveChangesNothing()
{
    QFETCH(bool, yes);
    ZelkProject* pA = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pB = open("b.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pC = open("c.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pA && pB && pC);
    QVERIFY(SessionManager::addDependency(pA, pB));
    QVERIFY(SessionManager::addDependency(pA, pC));
    QVERIFY(SessionManager::addDependency(pC, pB));
    DependenciesWidget cPanel(pA, nullptr);
    QTreeWidget* pTree = cPanel.tree();
    const QStringList cBefore{"a", "  b", "  c", "    b"};
    QCOMPARE(treeLines(pTree->invisibleRootItem()), cBefore);
    QTreeWidgetItem* pTop = pTree->topLevelItem(0);
    // The second child is c, with b shown again below it. Dropping it on the first child asks for
    // b to use c, while c already uses b: a circle of two.
    pTree->setCurrentItem(pTop->child(1));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No)
        .withText("Unable to add '<b>c</b>' as it would create a <b>circular dependency</b> with:<br/><br/>"
                  "&nbsp;&nbsp;&nbsp;&nbsp;c<br/><br/>The above use(s) '<b>b</b>'");
    QTreeWidgetItem* pResult = cPanel.dropOn(pTree, Qt::MoveAction, nullptr, pTop->child(0));
    QVERIFY(cDialogs.wait());
    QCOMPARE(pResult != nullptr, yes);
    // The move takes effect as a whole or not at all. On Yes, c loses its use of b, b gains c, and
    // a gives up c. On No, none of these three changes may be made, not even the removal from a.
    QCOMPARE(SessionManager::hasDependency(pA, pC), !yes);
    QCOMPARE(SessionManager::hasDependency(pC, pB), !yes);
    QCOMPARE(SessionManager::hasDependency(pB, pC), yes);
    QVERIFY(SessionManager::hasDependency(pA, pB));
    if (!yes)
        QCOMPARE(treeLines(pTree->invisibleRootItem()), cBefore);
}

// The order table lists the build steps of the shown projects in build order, then their deploy steps by
// deploy target; the finalize stages may move steps.
void TestProjectPanels::buildAndDeployOrder()
{
    ZelkProject* pA = open("a.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    ZelkProject* pB = open("b.x2p", {{ProjectFileFixture::g_cKit, "Debug"}});
    QVERIFY(pA && pB);
    QVERIFY(SessionManager::addDependency(pA, pB));
    ProjectExplorer::BuildStepList* pList = pB->activeTarget()->activeBuildConfiguration()->stepList(
        ProjectExplorer::Constants::BUILDSTEPS_BUILD);
    QVERIFY(pList);
    // Taken from b's build list and used for a's row as well, since both projects are generated
    // with the same configuration.
    const QString cStep = pList->steps().value(0) ? pList->steps().value(0)->displayName() : QString();
    DependenciesWidget cPanel(pA, nullptr);
    const auto* pLabel = cPanel.findChild<QLabel*>(QStringLiteral("label_order"));
    QVERIFY(pLabel);
    QVERIFY2(pLabel->text().endsWith(QStringLiteral("The list below shows the order steps take when building / "
                                                    "deploying this project.")),
             qPrintable(pLabel->text()));
    const QStringList cRows = rows(cPanel.orderTable());
    const QString cDeploy = pA->activeTarget()->activeDeployConfiguration()->stepList()->steps().value(0)->displayName();
    // a uses b, so b comes first in both parts. The numbers run on through the list: build steps
    // take 1 and 2, deploy steps 3 and 4.
    QCOMPARE(cRows, QStringList({"1. b: " + cStep, "2. a: " + cStep, "3. b: Deploy " + cDeploy + " to 'device' device",
                                 "4. a: Deploy " + cDeploy + " to 'device' device"}));

    pList->insertStep(0, new LastStep(pList));
    // The order is worked out again on request. The new step is first in b's build list and would
    // be row 1; its second finalize stage sends it behind the deploy steps, so it is row 5 and the
    // other four keep their numbers.
    cPanel.updateOrder();
    QCOMPARE(rows(cPanel.orderTable()).mid(3), QStringList({"4. a: Deploy " + cDeploy + " to 'device' device",
                                                            "5. b: Last"}));
    QCOMPARE(rows(cPanel.orderTable()).value(0), "1. b: " + cStep);
    // A row cut short by a narrow table still shows its whole text as its tool tip.
    for (int i = 0; i < cPanel.orderTable()->rowCount(); ++i)
        QCOMPARE(cPanel.orderTable()->item(i, 0)->toolTip(), cPanel.orderTable()->item(i, 0)->text());
}

// The arrows around the drag rules are drawn as arrows, in a font this machine has.
void TestProjectPanels::dragRulesShowArrows()
{
    // The panel has to cope with no project at all, which is enough here, as the labels come with
    // the form.
    DependenciesWidget cPanel(nullptr, nullptr);
    for (const char* pName : {"label_2", "label_3"}) {
        auto* pLabel = cPanel.findChild<QLabel*>(QLatin1String(pName));
        QVERIFY(pLabel);
        QCOMPARE(pLabel->text(), QStringLiteral("\u2193"));
        // The text alone is not enough: 0x2193 is the same arrow as a code point, and the label's
        // own font must have a glyph for it, or a box could be drawn instead.
        QVERIFY(QFontMetrics(pLabel->font()).inFontUcs4(0x2193));
    }
}

HOST_GUI_TEST_MAIN(TestProjectPanels)
#include "tst_projectpanels.moc"
