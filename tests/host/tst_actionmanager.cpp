/*
 * Checks how commands stand between the actions that plug-ins register and the entries that menus
 * show, using one real main window. initTestCase() creates that window, and with it the standard
 * menus; the tests then register actions, put the resulting commands into containers and compare
 * the command's own action with the registered one. Commands outlive the test that made them, so
 * each test or data row uses its own ids, and a test that changes a shared menu must leave it
 * usable for the next. Shortcut tests send real key events and therefore need the window active.
 */
#include "HostTestMain.h"
#include "WarningRecorder.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

using namespace Core;

namespace {

// Whether the menu can be reached from the menu bar through menus and sub-menus.
bool reachable(const QWidget* in_pFrom, const QMenu* in_pMenu)
{
    // Goes down depth first and compares menus by pointer, so a menu with the same title elsewhere
    // doesn't count. A plain entry has no menu and is skipped.
    for (QAction* pAction : in_pFrom->actions()) {
        if (QMenu* pSub = pAction->menu()) {
            if (pSub == in_pMenu || reachable(pSub, in_pMenu))
                return true;
        }
    }
    return false;
}

// Separators come out as "--", so that one list comparison checks both the order of the entries
// and the place of the separator.
QStringList texts(const QMenu* in_pMenu)
{
    QStringList cTexts;
    for (const QAction* pAction : in_pMenu->actions())
        cTexts.append(pAction->isSeparator() ? QStringLiteral("--") : pAction->text());
    return cTexts;
}

} // namespace

class TestActionManager : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the slots in the order they are declared here, with initTestCase() first and
    // cleanupTestCase() last. A slot whose name ends in _data fills the table for the slot of the
    // same name.
    void initTestCase();
    void cleanupTestCase();
    void standardMenusAndGroups_data();
    void standardMenusAndGroups();
    void itemsFollowGroupOrder();
    void menuItemTriggersAction();
    void shortcutTriggersAction();
    void commandFollowsAction();
    void inactiveContext();
    void removedActionDisablesCommand();
    void hiddenWhileDisabled_data();
    void hiddenWhileDisabled();
    void sharedKeyReachesEnabledCommand_data();
    void sharedKeyReachesEnabledCommand();
    void shortcutToolTip_data();
    void shortcutToolTip();
    void lookUps();
    void emptyAdvancedMenuHidden();

private:
    // Shared by the tests; the standard containers they look up exist only while it lives.
    std::unique_ptr<Internal::MainWindow> m_pWindow;
};

void TestActionManager::initTestCase()
{
    m_pWindow = std::make_unique<Internal::MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

// Destroying the window must also take its containers out of the action manager: a look-up of the
// Help menu has to give null afterwards.
void TestActionManager::cleanupTestCase()
{
    m_pWindow.reset();
    QVERIFY(!ActionManager::actionContainer(Constants::M_HELP));
}

void TestActionManager::standardMenusAndGroups_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("group");
    // The ids are kept as plain strings because the test columns are QString; the test turns them
    // back into Ids. Several menus appear twice, each time with another group.
    const QList<QPair<const char*, const char*>> cRows{
        {Constants::M_FILE, Constants::G_FILE_SAVE},         {Constants::M_FILE, Constants::G_FILE_PRINT},
        {Constants::M_EDIT, Constants::G_EDIT_OTHER},        {Constants::M_EDIT_ADVANCED, Constants::G_DEFAULT_TWO},
        {Constants::M_BUILD, Constants::G_BUILD_RUN},        {Constants::M_DEBUG, Constants::G_DEBUG_GENERAL},
        {Constants::M_DEBUG, Constants::G_DEFAULT_ONE},      {Constants::M_TOOLS, Constants::G_TOOLS_OPTIONS},
        {Constants::M_WINDOW, Constants::G_WINDOW_OTHER},    {Constants::M_WINDOW_VIEWS, Constants::G_DEFAULT_THREE},
        {Constants::M_HELP, Constants::G_HELP_ABOUT}};
    for (const auto& cRow : cRows)
        QTest::newRow(QByteArray(cRow.first) + " " + cRow.second) << cRow.first << cRow.second;
}

// Each host menu is in the menu bar, and has the group the plug-ins put their items in.
void TestActionManager::standardMenusAndGroups()
{
    QFETCH(QString, container);
    QFETCH(QString, group);
    ActionContainer* pContainer = ActionManager::actionContainer(Id::fromString(container));
    QVERIFY(pContainer);
    QVERIFY(pContainer->menu());
    QVERIFY(!pContainer->menu()->title().isEmpty());
    QVERIFY(reachable(m_pWindow->menuBar(), pContainer->menu()));
    auto* pAction = new QAction(QStringLiteral("Row item"), this);
    // The id holds both menu and group, so each row registers a command of its own even where the
    // menu repeats.
    Command* pCommand = ActionManager::registerAction(pAction, Id("Test.Row.").withSuffix(container + group));
    {
        // The block ends the recording before the warnings are read. An unknown group causes a
        // warning, as itemsFollowGroupOrder() shows, so an empty list means that the menu really
        // has the group.
        TestSupport::WarningRecorder cRecorder;
        pContainer->addAction(pCommand, Id::fromString(group));
    }
    const QStringList cWarnings = TestSupport::WarningRecorder::warnings();
    QVERIFY2(cWarnings.isEmpty(), qPrintable(cWarnings.join('\n')));
    QVERIFY(pContainer->menu()->actions().contains(pCommand->action()));
}

// Items are added out of order on purpose. Within a group they keep the order of adding, while the
// groups decide the rest: "one.a" comes in fifth but ends up first, and "second.a" comes in first
// but lands behind the whole first group.
void TestActionManager::itemsFollowGroupOrder()
{
    ActionContainer* pMenu = ActionManager::createMenu("Test.Menu.Order");
    pMenu->appendGroup("Test.Group.First");
    pMenu->appendGroup("Test.Group.Second");
    auto add = [pMenu, this](const char* in_pId, const char* in_pGroup) {
        auto* pAction = new QAction(QLatin1String(in_pId), this);
        // A null group stands for an item added without one. The expected list places such an item
        // after G_DEFAULT_ONE and before the groups appended by the test.
        pMenu->addAction(ActionManager::registerAction(pAction, in_pId), in_pGroup ? Id(in_pGroup) : Id());
    };
    add("second.a", "Test.Group.Second");
    add("first.a", "Test.Group.First");
    add("default.a", nullptr);
    add("first.b", "Test.Group.First");
    add("one.a", Constants::G_DEFAULT_ONE);
    QAction* pSeparator = nullptr;
    // The separator is a command too. Its action comes back through the out parameter and must be
    // the very one the command holds.
    Command* pSeparatorCommand = pMenu->addSeparator(Context(Constants::C_GLOBAL), "Test.Group.First", &pSeparator);
    QCOMPARE(pSeparator, pSeparatorCommand->action());
    QVERIFY(pSeparator->isSeparator());
    ActionContainer* pSub = ActionManager::createMenu("Test.Menu.Sub");
    pSub->menu()->setTitle(QStringLiteral("sub"));
    pMenu->addMenu(pSub, "Test.Group.Second");
    QCOMPARE(texts(pMenu->menu()),
             QStringList({"one.a", "default.a", "first.a", "first.b", "--", "second.a", "sub"}));

    {
        TestSupport::WarningRecorder cRecorder;
        // An unknown group costs one warning but not the item, which is put at the end, behind
        // "sub".
        add("unknown.a", "Test.Group.Unknown");
    }
    QCOMPARE(TestSupport::WarningRecorder::warnings().size(), 1);
    QCOMPARE(texts(pMenu->menu()).last(), QStringLiteral("unknown.a"));
}

void TestActionManager::menuItemTriggersAction()
{
    auto* pAbout = new QAction(QStringLiteral("About Test..."), this);
    QSignalSpy cTriggered(pAbout, &QAction::triggered);
    Command* pCommand = ActionManager::registerAction(pAbout, "Test.About", Context(Constants::C_GLOBAL));
    ActionManager::actionContainer(Constants::M_HELP)->addAction(pCommand, Constants::G_HELP_ABOUT);
    QMenu* pHelp = ActionManager::actionContainer(Constants::M_HELP)->menu();
    QAction* pItem = nullptr;
    // Searches by text, as a user would find the entry. What the menu holds is the command's
    // action, not pAbout, and triggering it must be passed on to pAbout.
    for (QAction* pAction : pHelp->actions()) {
        if (pAction->text() == QLatin1String("About Test..."))
            pItem = pAction;
    }
    QVERIFY(pItem);
    QCOMPARE(pItem, pCommand->action());
    QVERIFY(pItem->isEnabled());
    pItem->trigger();
    QCOMPARE(cTriggered.size(), 1);
}

void TestActionManager::shortcutTriggersAction()
{
    auto* pAction = new QAction(QStringLiteral("Start"), this);
    QSignalSpy cTriggered(pAction, &QAction::triggered);
    Command* pCommand = ActionManager::registerAction(pAction, "Test.Shortcut");
    pCommand->setDefaultKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
    QCOMPARE(pCommand->keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
    // Key events reach a window's shortcuts only while it is active, so wait for that before the
    // first click.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(cTriggered.size(), 1);
    pAction->setEnabled(false);
    QTest::keyClick(m_pWindow.get(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // The count stays at 1: with the registered action disabled, the same key must do nothing.
    QCOMPARE(cTriggered.size(), 1);
}

// Enabled, visible and checked states reach the command's action at once. Text and icon are taken
// at registration and follow later changes only after CA_UpdateText or CA_UpdateIcon is set.
void TestActionManager::commandFollowsAction()
{
    auto* pAction = new QAction(QIcon(), QStringLiteral("Old"), this);
    pAction->setCheckable(true);
    Command* pCommand = ActionManager::registerAction(pAction, "Test.Follow");
    QAction* pProxy = pCommand->action();
    QCOMPARE(pProxy->text(), QStringLiteral("Old"));
    pAction->setEnabled(false);
    QVERIFY(!pProxy->isEnabled());
    pAction->setEnabled(true);
    pAction->setVisible(false);
    QVERIFY(!pProxy->isVisible());
    pAction->setVisible(true);
    pAction->setChecked(true);
    QVERIFY(pProxy->isCheckable());
    QVERIFY(pProxy->isChecked());
    // The checked state also travels back: triggering the command's action unchecks the registered
    // one, and both must agree afterwards.
    pProxy->trigger();
    QVERIFY(!pAction->isChecked());
    QVERIFY(!pProxy->isChecked());

    pAction->setText(QStringLiteral("New"));
    QCOMPARE(pProxy->text(), QStringLiteral("Old"));
    pCommand->setAttribute(Command::CA_UpdateText);
    // Setting the attribute catches up with the earlier change; no further setText() is needed.
    // The icon below behaves in the same way.
    QCOMPARE(pProxy->text(), QStringLiteral("New"));
    QPixmap cPixmap(16, 16);
    cPixmap.fill(Qt::red);
    pAction->setIcon(QIcon(cPixmap));
    QVERIFY(pProxy->icon().isNull());
    pCommand->setAttribute(Command::CA_UpdateIcon);
    QVERIFY(!pProxy->icon().isNull());
    QVERIFY(pCommand->hasAttribute(Command::CA_UpdateText));
    pCommand->setDescription(QStringLiteral("Follows"));
    QCOMPARE(pCommand->description(), QStringLiteral("Follows"));
}

// An action of a context that is not active does not trigger; one of the global context does.
void TestActionManager::inactiveContext()
{
    auto* pOther = new QAction(QStringLiteral("Other"), this);
    QSignalSpy cOtherTriggered(pOther, &QAction::triggered);
    Command* pCommand = ActionManager::registerAction(pOther, "Test.Context", Context(Id("Test.Context.Other")));
    // Being in an inactive context disables the command but leaves it visible; only CA_Hide makes
    // it disappear as well.
    QVERIFY(!pCommand->action()->isEnabled());
    QVERIFY(pCommand->action()->isVisible());
    pCommand->setAttribute(Command::CA_Hide);
    QVERIFY(!pCommand->action()->isVisible());
    pCommand->action()->trigger();
    QCOMPARE(cOtherTriggered.size(), 0);

    auto* pGlobal = new QAction(QStringLiteral("Global"), this);
    QSignalSpy cGlobalTriggered(pGlobal, &QAction::triggered);
    // Registering under a known id adds a second action to the same command. Doing it twice with
    // the same action must be harmless and return that command again.
    QCOMPARE(ActionManager::registerAction(pGlobal, "Test.Context"), pCommand);
    QCOMPARE(ActionManager::registerAction(pGlobal, "Test.Context"), pCommand);
    QVERIFY(pCommand->action()->isEnabled());
    QVERIFY(pCommand->action()->isVisible());
    // The enabled state now comes from the global action, but the text is still that of the first
    // one, because CA_UpdateText isn't set.
    QCOMPARE(pCommand->action()->text(), QStringLiteral("Other"));
    pCommand->action()->trigger();
    QCOMPARE(cGlobalTriggered.size(), 1);
    QCOMPARE(cOtherTriggered.size(), 0);
}

void TestActionManager::removedActionDisablesCommand()
{
    auto* pAction = new QAction(QStringLiteral("Gone"), this);
    Command* pCommand = ActionManager::registerAction(pAction, "Test.Gone");
    QVERIFY(pCommand->action()->isEnabled());
    // Deleting the action leaves the command registered, only disabled. The trigger() that follows
    // must not reach the deleted object.
    delete pAction;
    QVERIFY(!pCommand->action()->isEnabled());
    pCommand->action()->trigger();
    auto* pAgain = new QAction(QStringLiteral("Back"), this);
    QCOMPARE(ActionManager::registerAction(pAgain, "Test.Gone"), pCommand);
    QVERIFY(pCommand->action()->isEnabled());
    // Here the new text is taken over without CA_UpdateText, unlike in inactiveContext(), where
    // the first action was still alive.
    QCOMPARE(pCommand->action()->text(), QStringLiteral("Back"));
}

// In each row, shown is actionVisible and, with CA_Hide set, also enabled. The "update text" row
// makes sure that another attribute doesn't hide a disabled command.
void TestActionManager::hiddenWhileDisabled_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("actionVisible");
    QTest::addColumn<bool>("shown");
    QTest::newRow("hide, enabled") << int(Command::CA_Hide) << true << true << true;
    QTest::newRow("hide, disabled") << int(Command::CA_Hide) << false << true << false;
    QTest::newRow("hide, enabled, action hidden") << int(Command::CA_Hide) << true << false << false;
    QTest::newRow("update text, disabled") << int(Command::CA_UpdateText) << false << true << true;
    QTest::newRow("none, disabled") << 0 << false << true << true;
}

// The menu entry of a command with CA_Hide goes while its action is disabled and comes back with it.
void TestActionManager::hiddenWhileDisabled()
{
    QFETCH(int, attributes);
    QFETCH(bool, enabled);
    QFETCH(bool, actionVisible);
    QFETCH(bool, shown);
    // Counts the rows over the whole run, so that each gets a new id and a command without
    // attributes left by the row before.
    static int s_nRow = 0;
    auto* pAction = new QAction(QStringLiteral("Hideable"), this);
    Command* pCommand = ActionManager::registerAction(pAction, Id("Test.Hide").withSuffix(++s_nRow));
    if (attributes)
        pCommand->setAttribute(Command::CommandAttribute(attributes));
    ActionContainer* pMenu = ActionManager::actionContainer(Constants::M_DEBUG);
    pMenu->addAction(pCommand);
    pAction->setEnabled(enabled);
    pAction->setVisible(actionVisible);
    QCOMPARE(pCommand->action()->isVisible(), shown);
    // A hidden entry stays in the menu's action list; only its visibility changes. That is how it
    // can come back in its old place below.
    QVERIFY(pMenu->menu()->actions().contains(pCommand->action()));
    pAction->setEnabled(true);
    pAction->setVisible(true);
    QVERIFY(pCommand->action()->isVisible());
}

void TestActionManager::sharedKeyReachesEnabledCommand_data()
{
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<bool>("hide");
    QTest::newRow("first enabled") << true << false;
    QTest::newRow("second enabled") << false << false;
    QTest::newRow("first enabled, hidden when disabled") << true << true;
    QTest::newRow("second enabled, hidden when disabled") << false << true;
}

// Two commands with the same default key: the key triggers the enabled one, whichever was registered first.
void TestActionManager::sharedKeyReachesEnabledCommand()
{
    QFETCH(bool, firstEnabled);
    QFETCH(bool, hide);
    static int s_nRow = 0;
    // Used as a suffix for both ids, so each row starts with two new commands.
    ++s_nRow;
    auto* pFirst = new QAction(QStringLiteral("First"), this);
    auto* pSecond = new QAction(QStringLiteral("Second"), this);
    QSignalSpy cFirst(pFirst, &QAction::triggered);
    QSignalSpy cSecond(pSecond, &QAction::triggered);
    const QKeySequence cKey(QStringLiteral("Ctrl+Shift+F7"));
    for (QAction* pAction : {pFirst, pSecond}) {
        Command* pCommand = ActionManager::registerAction(pAction, Id(pAction == pFirst ? "Test.KeyA" : "Test.KeyB").withSuffix(s_nRow));
        pCommand->setDefaultKeySequence(cKey);
        if (hide)
            pCommand->setAttribute(Command::CA_Hide);
    }
    // Exactly one of the two is enabled when the key is pressed. With both enabled, Qt would see
    // an ambiguous shortcut and trigger neither.
    pFirst->setEnabled(firstEnabled);
    pSecond->setEnabled(!firstEnabled);
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    QTest::keyClick(m_pWindow.get(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(cFirst.size(), firstEnabled ? 1 : 0);
    QCOMPARE(cSecond.size(), firstEnabled ? 0 : 1);
    // Removing the actions disables their commands, which keep Ctrl+Shift+F7 as their key.
    // Otherwise they would compete with the pair of the next row.
    delete pFirst;
    delete pSecond;
}

// The second row uses an empty key sequence: the tool tip must then stay as it is, without empty
// brackets.
void TestActionManager::shortcutToolTip_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("with shortcut") << "Ctrl+Shift+F5" << "Start Debugging (Ctrl+Shift+F5)";
    QTest::newRow("without shortcut") << "" << "Start Debugging";
}

void TestActionManager::shortcutToolTip()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, toolTip);
    auto* pAction = new QAction(QStringLiteral("Start"), this);
    pAction->setToolTip(QStringLiteral("Start Debugging"));
    // The row's name serves as the id suffix, which keeps the two rows from sharing a command and
    // its key.
    Command* pCommand = ActionManager::registerAction(pAction, Id("Test.ToolTip.").withSuffix(QTest::currentDataTag()));
    pCommand->setDefaultKeySequence(QKeySequence(shortcut));
    pCommand->augmentActionWithShortcutToolTip(pAction);
    QCOMPARE(pAction->toolTip(), toolTip);
}

void TestActionManager::lookUps()
{
    QVERIFY(!ActionManager::command("Test.NoSuchCommand"));
    QVERIFY(!ActionManager::actionContainer("Test.NoSuchMenu"));
    QVERIFY(ActionManager::command(Constants::OPTIONS));
    QVERIFY(ActionManager::command(Constants::EXIT));
    // Creating a menu under an id already in use gives back the existing container, so a plug-in
    // can ask for a standard menu this way without replacing it.
    QCOMPARE(ActionManager::createMenu(Constants::M_HELP), ActionManager::actionContainer(Constants::M_HELP));
    QCOMPARE(ActionManager::actionContainer(Constants::MENU_BAR)->menuBar(), m_pWindow->menuBar());
}

// Edit > Advanced is offered only while it has an entry to show.
void TestActionManager::emptyAdvancedMenuHidden()
{
    QMenu* pEdit = ActionManager::actionContainer(Constants::M_EDIT)->menu();
    QMenu* pAdvanced = ActionManager::actionContainer(Constants::M_EDIT_ADVANCED)->menu();
    // Earlier tests may have left entries in this menu, for instance the row item of
    // standardMenusAndGroups(). The visible ones are hidden to make the menu count as empty, and
    // remembered so that they can be shown again at the end.
    QList<QAction*> cShown;
    for (QAction* pAction : pAdvanced->actions())
        if (pAction->isVisible()) {
            cShown << pAction;
            pAction->setVisible(false);
        }
    // Emitted by hand, since no menu is opened here. The sub-menu's visibility is checked after
    // this signal, and a second one is needed once the new item is in.
    emit pEdit->aboutToShow();
    QVERIFY(!pAdvanced->menuAction()->isVisible());
    auto* pAction = new QAction(QStringLiteral("Advanced item"), this);
    ActionManager::actionContainer(Constants::M_EDIT_ADVANCED)
        ->addAction(ActionManager::registerAction(pAction, "Test.Advanced.Item"));
    emit pEdit->aboutToShow();
    QVERIFY(pAdvanced->menuAction()->isVisible());
    for (QAction* pShown : cShown)
        pShown->setVisible(true);
}

// The macro creates the QApplication before the test object, as the widgets made in initTestCase()
// need it. The moc include has to follow because the Q_OBJECT class is declared in this source
// file.
HOST_GUI_TEST_MAIN(TestActionManager)
#include "tst_actionmanager.moc"
