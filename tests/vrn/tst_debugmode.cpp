/*
 * Runs the debugger plug-in in the host's real main window and checks what it adds there: menus,
 * commands and shared keys, the Debug mode, status widgets, docks and stored window settings.
 * initTestCase makes the window, loads the plug-ins and shows the window; the tests then work on
 * the single DebugManager, so whatever one leaves behind is there for the next. main points the
 * settings and the kit registry to temporary folders before any of this starts.
 */
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"

#include "DialogAnswerer.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/NavigationWidget.h"
#include "coreplugin/internal/MainWindow.h"
#include "coreplugin/internal/OutputPaneArea.h"
#include "extensionsystem/PluginManager.h"
#include "utils/QtcAssert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using Morvanth::Vrn::Debugger::DebugActions;
using Morvanth::Vrn::Debugger::DebugMainWindow;
using Morvanth::Vrn::Debugger::DebugManager;
using ExtensionSystem::PluginManager;

namespace {

// The id of the command whose menu entry the action is; "--" for a separator.
QString entryId(QAction* in_pAction)
{
    if (in_pAction->isSeparator())
        return QStringLiteral("--");
    // Searches backwards, from the action to its id: each table row's command is fetched and its
    // action compared by address. An action from elsewhere falls through to its text, which makes
    // a stray entry readable in a failed comparison.
    for (std::size_t i = 0; i < DebugActions::actionCount(); ++i) {
        Core::Command* pCommand = Core::ActionManager::command(DebugActions::actions()[i].id);
        // A row need not have a registered command, hence the null check.
        if (pCommand && pCommand->action() == in_pAction)
            return QLatin1String(DebugActions::actions()[i].id);
    }
    return in_pAction->text();
}

// The entries of a container's menu in order. A missing container gives one telling entry, so the
// comparison fails with a readable text and no null pointer is followed.
QStringList entries(const char* in_pContainer)
{
    QStringList cIds;
    Core::ActionContainer* pContainer = Core::ActionManager::actionContainer(in_pContainer);
    if (!pContainer)
        return {QStringLiteral("no container")};
    for (QAction* pAction : pContainer->menu()->actions())
        cIds.append(entryId(pAction));
    return cIds;
}

// The action of a registered command, or null if the id is unknown.
QAction* command(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace

// The plug-in as the IDE loads it, with the host's main window and modules; the functions run in order.
class TestDebugMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menus_data();
    void menus();
    void disabledAfterStartUp_data();
    void disabledAfterStartUp();
    void startUpState();
    void modeBarButtons();
    void sharedKeyReachesEnabledCommand_data();
    void sharedKeyReachesEnabledCommand();
    void iconsLoad();
    void dockArea_data();
    void dockArea();
    void debugModeShowsSharedWidgets();
    void windowSettingsRoundTrip();
    void findReferencesInFindPane();

private:
    // Released in cleanupTestCase, after the plug-ins have been shut down.
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    QTemporaryDir m_cFiles;
};

void TestDebugMode::initTestCase()
{
    // The window is there before the plug-ins load, since they put their actions and widgets into
    // its menus, mode bar and status bar.
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    PluginManager::addBuiltIn(QStringLiteral("Core"));
    PluginManager::setPluginPaths({QStringLiteral(ZELK_IDE_MODULE_DIR), QStringLiteral(ZELK_IDE_PLUGIN_DIR)});
    PluginManager::loadPlugins();
    // Each plug-in keeps its own load error; asking them one by one puts the text of the failing
    // one into the test's message.
    for (const ExtensionSystem::PluginSpec* pSpec : PluginManager::plugins())
        QVERIFY2(!pSpec->hasError(), qPrintable(pSpec->errorString()));
    // The manager comes from the plug-in, so this shows that the plug-in was found and started and
    // not merely free of errors.
    QVERIFY(DebugManager::instance());
    m_pWindow->show();
    // Later tests ask isVisible, which is false for every widget inside a window that is not
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestDebugMode::cleanupTestCase()
{
    // The plug-ins are shut down while the window still exists, because their widgets and actions
    // sit in it.
    PluginManager::shutdown();
    m_pWindow.reset();
}

void TestDebugMode::menus_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Debug menu") << "ProjectExplorer.Menu.Debug"
                                << QStringList{"Debugger.Start.Active", "Debugger.Start.Active.WithoutDeploy",
                                               "Debugger.Attach.ToRunning", "Debugger.Restart", "Debugger.Pause",
                                               "Debugger.Continue", "Debugger.Stop", "Debugger.Step.Over",
                                               "Debugger.Step.In", "Debugger.Step.Out", "Debugger.Break.Data",
                                               "Debugger.Break.Toggle", "Debugger.Break.Toggle.Disabled",
                                               "Debugger.Trace.In.Toggle", "Debugger.Trace.Out.Toggle", "--"};
    // Separators count even with nothing between them, as the two at the end: actions() lists each
    // one, whether or not the menu draws it.
    QTest::newRow("Debug mode's context menu")
        << "Debugger.Context"
        << QStringList{"--", "Debugger.LoadLayout", "Debugger.SaveLayout", "Debugger.Views.Refresh", "--",
                       "Debugger.Memory.Editor", "Debugger.Disassembler.Editor", "--", "--"};
    QTest::newRow("C/C++ editor's context menu")
        << "CppEditor.ContextMenu"
        << QStringList{"--", "Debugger.Source.Disassembler.New", "Debugger.Source.Disassembler",
                       "Debugger.Source.Locate", "Debugger.Source.SetPC", "Debugger.Source.RunTo",
                       "Debugger.Source.Variable", "Debugger.Source.Watch"};
}

// The commands the placement table names and no action defines ("Debugger.Abort", ".Next", ".RunToLine",
// ".Watch") leave no entry.
void TestDebugMode::menus()
{
    QFETCH(QString, container);
    QFETCH(QStringList, expected);
    // The whole list is compared, so an entry too many, a missing one or a changed order all fail.
    QCOMPARE(entries(container.toLatin1().constData()), expected);
    for (const char* pId : {"Debugger.Abort", "Debugger.Next", "Debugger.RunToLine", "Debugger.Watch"})
        QVERIFY(!Core::ActionManager::command(pId));
}

void TestDebugMode::disabledAfterStartUp_data()
{
    QTest::addColumn<QString>("id");
    for (const char* pId : {"Debugger.Stop", "Debugger.Restart", "Debugger.Busy", "Debugger.Continue", "Debugger.Pause",
                            "Debugger.Step.Over", "Debugger.Step.In", "Debugger.Step.Out", "Debugger.Start.Active",
                            "Debugger.Break.Data", "Debugger.Source.Disassembler", "Debugger.Disassembler.Editor"})
        QTest::newRow(pId) << pId;
}

// No command does nothing: those whose work is not there yet stay disabled, and hidden where they hide.
void TestDebugMode::disabledAfterStartUp()
{
    QFETCH(QString, id);
    QAction* pAction = command(id.toLatin1().constData());
    // The id must be known, as the command is used below without another check.
    QVERIFY(pAction);
    QVERIFY(!pAction->isEnabled());
    const bool bHides = Core::ActionManager::command(id.toLatin1().constData())->hasAttribute(Core::Command::CA_Hide);
    // With CA_Hide a disabled command has to vanish; without it, it stays visible and greyed out.
    QCOMPARE(pAction->isVisible(), !bHides);
}

void TestDebugMode::startUpState()
{
    DebugManager* pManager = DebugManager::instance();
    // The slots of the table's rows and the host's cancel-build hold an action, the others none.
    QSet<int> cFilled{DebugActions::CancelBuild};
    for (std::size_t i = 0; i < DebugActions::actionCount(); ++i)
        cFilled << DebugActions::actions()[i].actionIndex;
    // Goes over all slots and checks both ways: a slot that should be filled but is empty fails,
    // and so does an action in a slot that should have none.
    for (int i = 0; i < DebugActions::actionSlots; ++i)
        QCOMPARE(pManager->action(DebugActions::Action(i)) != nullptr, cFilled.contains(i));
    QVERIFY(pManager->action(DebugActions::Busy));
    QCOMPARE(pManager->action(DebugActions::BreakDelete)->text(), QStringLiteral("Delete Breakpoint"));
    // Compared by address: the manager holds the host's own action, not one of the same name, so
    // its state follows the host.
    QCOMPARE(pManager->action(DebugActions::CancelBuild), command("ProjectExplorer.CancelBuild"));
    for (QWidget* pWidget : pManager->statusWidgets()) {
        QVERIFY(pWidget);
        QVERIFY(!pWidget->isEnabled());
        // They must sit inside the main window's status bar, not float as windows of their own.
        QVERIFY(m_pWindow->statusBar()->isAncestorOf(pWidget));
    }
    QCOMPARE(qobject_cast<QLabel*>(pManager->statusWidgets()[0])->text(), QStringLiteral("No Workspace Loaded"));
    Core::IMode* pMode = pManager->debugMode();
    QCOMPARE(pMode->id(), Core::Id("Debugger.DebugMode"));
    QCOMPARE(pMode->priority(), 85);
    QCOMPARE(pMode->displayName(), QStringLiteral("Debug"));
    QVERIFY(!pMode->icon().isNull());
    QCOMPARE(pMode->widget()->objectName(), QStringLiteral("DebugModeWidget"));
    // Nothing has been opened up to here, so there is nothing to save. The check depends on
    // running before debugModeShowsSharedWidgets, which opens a file.
    QVERIFY(!command("QtCreator.SaveAll")->isEnabled());
}

void TestDebugMode::modeBarButtons()
{
    QList<QAction*> cExpected;
    for (const char* pId : {"Debugger.Start.Active", "Debugger.Attach.ToRunning", "Debugger.Restart", "Debugger.Pause",
                            "ProjectExplorer.Build", "ProjectExplorer.Deploy", "ProjectExplorer.Clean"}) {
        // An unknown id stops here with its name; taken into the list as null it would only show
        // up as an unclear mismatch.
        QVERIFY2(command(pId), pId);
        cExpected.append(command(pId));
    }
    // The mode bar holds the debugger's own buttons followed by those of the project explorer, in
    // this order and with no others.
    QCOMPARE(Core::ModeManager::actions(), cExpected);
    QVERIFY(!command("Debugger.Start.Active")->icon().isNull());
}

void TestDebugMode::sharedKeyReachesEnabledCommand_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("key");
    // Each pair appears twice with the roles swapped, so a key that always went to the same
    // command would fail in one of the two rows.
    QTest::newRow("F5: Continue") << int(DebugActions::Continue) << int(DebugActions::StartActive) << "F5";
    QTest::newRow("F5: Start Debugging") << int(DebugActions::StartActive) << int(DebugActions::Continue) << "F5";
    QTest::newRow("Ctrl+F6: Restart") << int(DebugActions::Restart) << int(DebugActions::StartActiveWithoutDeploy)
                                      << "Ctrl+F6";
    QTest::newRow("Ctrl+F6: Skip All Other Steps")
        << int(DebugActions::StartActiveWithoutDeploy) << int(DebugActions::Restart) << "Ctrl+F6";
}

// The two commands of a shared key are never enabled at once; the key reaches the enabled one.
void TestDebugMode::sharedKeyReachesEnabledCommand()
{
    QFETCH(int, enabled);
    QFETCH(int, other);
    QFETCH(QString, key);
    DebugManager* pManager = DebugManager::instance();
    QAction* pEnabled = pManager->action(DebugActions::Action(enabled));
    QAction* pOther = pManager->action(DebugActions::Action(other));
    QVERIFY(pEnabled && pOther);
    // Both actions are watched: the enabled one must fire once and the other not at all.
    QSignalSpy cEnabled(pEnabled, &QAction::triggered);
    QSignalSpy cOther(pOther, &QAction::triggered);
    // The actions are disabled after start-up, so the test enables just one. If both were enabled,
    // Qt would find the key ambiguous and trigger neither.
    pEnabled->setEnabled(true);
    m_pWindow->activateWindow();
    // Window shortcuts only work in the active window, so the key is sent after the window has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    const QKeySequence cKey(key);
    // Without a kit the start commands refuse in a box, and the restart finds no device to connect to.
    TestSupport::DialogAnswerer cDialogs;
    // The answers are set before the key is sent, because a modal box could hold up keySequence
    // until it is closed. Continue matches neither branch and has no answer prepared.
    if (enabled == DebugActions::Restart)
        cDialogs.button(QMessageBox::No).withText("Unable to connect to device");
    else if (enabled == DebugActions::StartActive || enabled == DebugActions::StartActiveWithoutDeploy)
        cDialogs.button(QMessageBox::Ok).withText("no suitable platform");
    QTest::keySequence(m_pWindow.get(), cKey);
    QVERIFY(cDialogs.wait());
    // Disabled again before the counts are compared, since a failed comparison leaves the function
    // at once and would hand an enabled action to the next row.
    pEnabled->setEnabled(false);
    QCOMPARE(cEnabled.size(), 1);
    QCOMPARE(cOther.size(), 0);
}

// Every image of the icon table is there, and every icon the manager hands out has it.
void TestDebugMode::iconsLoad()
{
    for (int i = 0; i < DebugActions::iconCount; ++i) {
        const auto& cRow = DebugActions::icons()[i];
        // First the image by its path, then the icon by its index: the one finds a missing
        // resource, the other an icon that never got into the manager.
        QVERIFY2(!QImage(QLatin1String(cRow.path)).isNull(), cRow.path);
        QVERIFY2(!DebugManager::instance()->icon(cRow.index).pixmap(16).isNull(), cRow.path);
    }
    // Not reached through the table above, so it is loaded by its path.
    QVERIFY(!QImage(QStringLiteral(":/morvanth/debugger/res/refresh.png")).isNull());
}

void TestDebugMode::dockArea_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("area");
    // 8 and 2 are the values of Qt::BottomDockWidgetArea and Qt::RightDockWidgetArea.
    QTest::newRow("memory") << "Docks.Memory" << 8;
    QTest::newRow("registers") << "Docks.Register" << 2;
    QTest::newRow("breakpoints") << "Docks.Break" << 8;
    QTest::newRow("watch") << "Docks.Watch" << 2;
    // An id without a row falls back to 8. The id must match in full and in case: "Docks.Register"
    // gives 2, but "docks.register" and "Docks.Register.0" give 8.
    QTest::newRow("no row") << "Docks.Output" << 8;
    QTest::newRow("case differs") << "docks.register" << 8;
    QTest::newRow("numbered view") << "Docks.Register.0" << 8;
}

void TestDebugMode::dockArea()
{
    QFETCH(QString, id);
    QFETCH(int, area);
    QCOMPARE(DebugManager::dockArea(id), area);
}

// The Debug mode shows the editor area with its open file, the output panes and its tool bar; back in Edit
// the file is still open there.
void TestDebugMode::debugModeShowsSharedWidgets()
{
    const QString cFile = m_cFiles.filePath(QStringLiteral("main.c"));
    QFile cSource(cFile);
    QVERIFY(cSource.open(QIODevice::WriteOnly));
    cSource.write("int main(void) { return 0; }\n");
    // Closed before the editor opens it, so that the whole text is on disk.
    cSource.close();
    Core::IEditor* pEditor = Core::EditorManager::openEditor(cFile);
    QVERIFY(pEditor);
    QWidget* pModeWidget = DebugManager::instance()->debugMode()->widget();
    QWidget* pEditorArea = Core::EditorManager::editorArea();
    // There is one output pane area, found by its type anywhere below the main window.
    auto* pPanes = m_pWindow->findChild<Core::Internal::OutputPaneArea*>();

    Core::ModeManager::activateMode("Debugger.DebugMode");
    QVERIFY(pModeWidget->isVisible());
    // The editor area is a single widget that moves between the modes. In Debug mode it must be
    // inside the mode's widget, and after the change to Edit no longer.
    QVERIFY(pModeWidget->isAncestorOf(pEditorArea));
    QVERIFY(pEditorArea->isVisible());
    // The name of the parent tells which mode holds the panes at the moment.
    QCOMPARE(pPanes->parentWidget()->objectName(), QStringLiteral("DebuggerOutputPanePlaceHolder"));
    QVERIFY(pPanes->isVisible());
    auto* pToolBar = pModeWidget->findChild<QDockWidget*>(QStringLiteral("Debugger Toolbar"));
    QVERIFY(pToolBar);
    QVERIFY(pToolBar->isVisible());
    // Moving the area must neither close nor change the current editor.
    QCOMPARE(Core::EditorManager::currentEditor(), pEditor);
    QVERIFY(pEditor->widget()->isVisible());

    Core::ModeManager::activateMode("Edit");
    QVERIFY(!pModeWidget->isVisible());
    QVERIFY(!pModeWidget->isAncestorOf(pEditorArea));
    QVERIFY(pEditorArea->isVisible());
    QVERIFY(pPanes->isVisible());
    QCOMPARE(Core::EditorManager::currentEditor(), pEditor);
    QVERIFY(pEditor->widget()->isVisible());
    // Leaves no editor open for the tests that follow.
    QVERIFY(Core::EditorManager::closeEditor(pEditor, false));
}

// "Find References" shows the plug-in's find pane in the side bar and searches there.
void TestDebugMode::findReferencesInFindPane()
{
    // Through the meta-object, so that the plug-in's own code runs.
    QVERIFY(QMetaObject::invokeMethod(DebugManager::instance(), "onFindAllReferences", Q_ARG(QString, "counter")));
    QWidget* pPane = Core::NavigationWidget::activateSubWidget("Zelk.VariablesView.Id", Core::Side::Left);
    QVERIFY(pPane);
    // Compared by class name, and the children below are found by object name, so the test gets by
    // without the pane's header.
    QCOMPARE(QLatin1String(pPane->metaObject()->className()), QLatin1String("Morvanth::Vrn::Editors::FindInFilesWidget"));
    QCOMPARE(pPane->findChild<QLineEdit*>("searchField")->text(), QString("counter"));
    auto* pTree = pPane->findChild<QTreeWidget*>("resultTree");
    // The result may come after the call has returned, so the row is polled until its text fits or
    // the time runs out.
    QTRY_COMPARE(pTree->topLevelItem(0)->text(0), QString("No Matches for 'counter'"));
}

// The layout and the tracking settings go to the user and the system settings files under the layout and
// kit groups, and a second window reads them back.
void TestDebugMode::windowSettingsRoundTrip()
{
    const QString cLayout = DebugManager::layoutName();
    QCOMPARE(cLayout, QStringLiteral("Zelk.Debugger.Layout.default"));
    {
        auto* pWindow = new DebugMainWindow(nullptr);
        const std::unique_ptr<QWidget> pModeWidget(pWindow->createModeWidget(nullptr));
        auto* pView = new QLabel(QStringLiteral("view"));
        // The object name becomes part of the settings key: the dock's state is read back below as
        // "Docks.Memory.5DockWidget.Visible".
        pView->setObjectName(QStringLiteral("Docks.Memory.5"));
        pWindow->addDockWidget(Qt::BottomDockWidgetArea, pWindow->addDockForWidget(pView));
        // An area without docks gives null; only the bottom one has a dock so far.
        QVERIFY(!pWindow->firstDockInArea(Qt::RightDockWidgetArea));
        QCOMPARE(pWindow->firstDockInArea(Qt::BottomDockWidgetArea)->widget(), pView);
        pWindow->switchLayout("Debugger.DebugMode");
        QVERIFY(pWindow->isDebugMode());
        // Both boxes start checked, the defaults while nothing has been stored for this layout.
        QVERIFY(pWindow->trackCores()->isChecked());
        QCOMPARE(pWindow->trackVariables()->checkState(), Qt::Checked);
        QVERIFY(!pWindow->activeStates().isEmpty());
        // Both settings are moved away from their defaults; a second window that read nothing
        // would otherwise look the same as one that read them.
        pWindow->trackCores()->setChecked(false);
        pWindow->trackVariables()->setCheckState(Qt::PartiallyChecked);
        pWindow->switchLayout("Edit");
        QVERIFY(!pWindow->isDebugMode());
    }
    // QSettings may hold changes back; sync writes them out before the files are read by their
    // paths.
    Core::ICore::settings(QSettings::UserScope)->sync();
    Core::ICore::settings(QSettings::SystemScope)->sync();
    const QString cFolder = Core::ICore::userResourcePath();
    const QSettings cUser(cFolder + QStringLiteral("/ide.ini"), QSettings::IniFormat);
    const QSettings cSystem(cFolder + QStringLiteral("/ide-shared.ini"), QSettings::IniFormat);
    // The state of the docks is in the user's file under the layout's name, here
    // "Zelk.Debugger.Layout.default/Default/ActiveStates/State"; the tracking settings are in the
    // shared file under the session's name.
    const QByteArray cState = cUser.value(cLayout + QStringLiteral("/Default/ActiveStates/State")).toByteArray();
    QVERIFY(!cState.isEmpty());
    QCOMPARE(cUser.value(cLayout + QStringLiteral("/Default/ActiveStates/Docks.Memory.5DockWidget.Visible")).toBool(), true);
    QCOMPARE(cSystem.value(QStringLiteral("Session.default/Default/trackCores")).toBool(), false);
    // 1 is Qt::PartiallyChecked. The box has three states, so it is stored as a number; a bool
    // could not tell this one from checked, which is 2.
    QCOMPARE(cSystem.value(QStringLiteral("Session.default/Default/trackVariables")).toInt(), 1);

    // A window without any docks or mode widget: what it shows after switchLayout can only come
    // from the stored settings.
    DebugMainWindow cAgain(nullptr);
    cAgain.switchLayout("Debugger.DebugMode");
    QVERIFY(!cAgain.trackCores()->isChecked());
    QCOMPARE(cAgain.trackVariables()->checkState(), Qt::PartiallyChecked);
    // Compared byte for byte with what the file holds.
    QCOMPARE(cAgain.activeStates().value(QStringLiteral("State")).toByteArray(), cState);
    QCOMPARE(cAgain.activeStates().value(QStringLiteral("Docks.Memory.5DockWidget.Visible")).toBool(), true);
    cAgain.onAboutToQuit();
    // Quitting has to leave the Debug mode as a change of mode does.
    QVERIFY(!cAgain.isDebugMode());
    // Without its manager the window does not connect itself and says so.
    const int nAsserts = Utils::softAssertCount();
    cAgain.initialize(nullptr);
    // The counter runs for the whole process, so the difference counts: exactly one more.
    QCOMPARE(Utils::softAssertCount(), nAsserts + 1);
}

int main(int argc, char** argv)
{
    // The platform, the settings folder and the registry file are set before QApplication and the
    // plug-ins, which could read them as early as their start.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This folder and the one below are declared before the application and the test, so they are
    // deleted after both and are there for the last writes.
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QTemporaryDir cRegistry;
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cRegistry.filePath(QStringLiteral("registry.json"))));
    // Moves Qt's standard locations to test folders, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QApplication cApplication(argc, argv);
    TestDebugMode cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_debugmode.moc"
