/*
 * Registers a small table of actions once and checks what comes out: the actions in the caller's
 * array and the commands in the action manager. The tests after initTestCase rely on that one
 * call. They look at each row's result, at the way from a command back to its action, and at a
 * table passed with a count of zero.
 */
#include "vrn/plugin/ActionDescriptor.h"

#include "coreplugin/ActionManager.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QtTest>

using Core::ActionManager;
using Core::Command;
using Morvanth::Vrn::Plugin::ActionDescriptor;
using Morvanth::Vrn::Plugin::registerActions;

namespace {

// Rows in another order than their action indices; one without icon and shortcut, one with an empty shortcut.
const ActionDescriptor g_aRows[] = {
    {2, 0, Command::CA_Hide, "Test.Start", "Start", "Start the test", "Ctrl+Shift+F5", "Starts"},
    {0, -1, 0, "Test.Stop", "Stop", nullptr, nullptr, nullptr},
    {1, 1, Command::CA_UpdateText, "Test.Step", "Step", "Step once", "", "Steps"},
};

// Icons are compared by cacheKey, which copies of one icon share and separately made icons do not;
// the colour only helps the eye.
QIcon colourIcon(Qt::GlobalColor in_nColour)
{
    QPixmap cPixmap(16, 16);
    cPixmap.fill(in_nColour);
    return QIcon(cPixmap);
}

} // namespace

class TestActionDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void row_data();
    void row();
    void commandTriggersAction();
    void emptyTable();

private:
    // Parent of the registered actions and so their owner; m_aActions merely points to them.
    QObject m_cOwner;
    QIcon m_aIcons[2] = {colourIcon(Qt::red), colourIcon(Qt::blue)};
    // Indexed by action index, not by table row. Null at first, so that row can tell whether a
    // slot was filled.
    QAction* m_aActions[3] = {};
};

void TestActionDescriptor::initTestCase()
{
    Core::Context cContext(Core::Constants::C_GLOBAL);
    cContext.add("Test");
    // The first table row has action index 2, so its action lands in m_aActions[2] and not in slot
    // 0.
    registerActions(cContext, &m_cOwner, g_aRows, 3, m_aIcons, m_aActions);
}

void TestActionDescriptor::row_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("attributes");

    const QKeySequence cStart(QStringLiteral("Ctrl+Shift+F5"));
    // The tool tip is expected with the shortcut behind it in brackets. NativeText is used because
    // the spelling of keys differs between platforms, as on macOS.
    QTest::newRow("icon, shortcut, hide") << 2 << QByteArray("Test.Start") << "Start" << 0 << "Start the test"
                                          << cStart << "Starts (" + cStart.toString(QKeySequence::NativeText) + ")"
                                          << int(Command::CA_Hide);
    // With null texts the description is empty, and the tool tip is the action's text, which
    // QAction falls back to when none is set.
    QTest::newRow("no icon, no texts") << 0 << QByteArray("Test.Stop") << "Stop" << -1 << QString() << QKeySequence()
                                       << "Stop" << 0;
    // An empty shortcut string counts as no shortcut: the key sequence is empty and the tool tip
    // stays "Steps", without brackets.
    QTest::newRow("empty shortcut") << 1 << QByteArray("Test.Step") << "Step" << 1 << "Step once" << QKeySequence()
                                    << "Steps" << int(Command::CA_UpdateText);
}

// Each row's action lands at its own index, with its texts, icon and command.
void TestActionDescriptor::row()
{
    QFETCH(int, index);
    QFETCH(QByteArray, id);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QString, description);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, toolTip);
    QFETCH(int, attributes);

    QAction* pAction = m_aActions[index];
    QVERIFY(pAction);
    QCOMPARE(pAction->parent(), &m_cOwner);
    QCOMPARE(pAction->text(), text);
    QCOMPARE(pAction->toolTip(), toolTip);
    // -1 means no icon and is no index into m_aIcons, so it has to be sorted out before the
    // lookup.
    if (icon == -1)
        QVERIFY(pAction->icon().isNull());
    else
        QCOMPARE(pAction->icon().cacheKey(), m_aIcons[icon].cacheKey());

    Command* pCommand = ActionManager::command(id.constData());
    QVERIFY(pCommand);
    QCOMPARE(pCommand->description(), description);
    QCOMPARE(pCommand->keySequence(), keys);
    // Each attribute is checked both ways: "Test.Start" must report CA_Hide and must not report
    // the other three.
    for (Command::CommandAttribute nAttribute :
         {Command::CA_Hide, Command::CA_UpdateText, Command::CA_UpdateIcon, Command::CA_NonConfigurable})
        QCOMPARE(pCommand->hasAttribute(nAttribute), (attributes & nAttribute) != 0);
}

// The command stands for the registered action in its context.
void TestActionDescriptor::commandTriggersAction()
{
    // Slot 2 belongs to "Test.Start". The signal is watched on the registered action while the
    // command's own action is triggered, so the test fails if the two are not linked or fire
    // twice.
    QSignalSpy cTriggered(m_aActions[2], &QAction::triggered);
    ActionManager::command("Test.Start")->action()->trigger();
    QCOMPARE(cTriggered.size(), 1);
}

void TestActionDescriptor::emptyTable()
{
    // The row is complete in itself, so only the count of 0 can keep it from being registered; the
    // null icon table is then never needed.
    const ActionDescriptor aRow[] = {{0, -1, 0, "Test.None", "None", nullptr, nullptr, nullptr}};
    QAction* aActions[1] = {};
    registerActions(Core::Context(Core::Constants::C_GLOBAL), &m_cOwner, aRow, 0, nullptr, aActions);
    QVERIFY(!aActions[0]);
    QVERIFY(!ActionManager::command("Test.None"));
}

int main(int argc, char** argv)
{
    // Set before QApplication is made, since that is when Qt picks its platform plug-in;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    TestActionDescriptor cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_actiondescriptor.moc"
