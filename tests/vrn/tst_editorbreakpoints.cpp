/*
 * Drives the debugger's breakpoint handling through the host's real editors and checks the outcome
 * in the manager's breakpoint list, in the menus and in the tool tips. The host window and the
 * editor factory are built once for the run, while each test gets a new copy of the kit and a new
 * DebugManager. Tests act as a user would, by triggering commands, sending mouse and help events
 * to the margin or emitting the editor widget's signals. Those that need code lines or variables
 * call connectDual() first; the others work on the list alone and set breakpoint states by hand.
 * Teardown order matters: the editors close before the manager goes, and the manager goes before
 * the kit copy.
 */
#include "ShippedKit.h"
#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/engine/VariableRecord.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "resources/Resources.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"
#include "utils/ToolTip.h"
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/SourceAgent.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

using Morvanth::Debugger::Breakpoint;
using Morvanth::Debugger::ELF;
using Morvanth::Debugger::SourceBreakpoint;
using Morvanth::Debugger::VariableId;
using Morvanth::Vrn::Debugger::BreakpointHandler;
using Morvanth::Vrn::Debugger::DebugActions;
using Morvanth::Vrn::Debugger::DebugManager;
using TestSupport::EngineFixture;

namespace {

// Gives the action behind a registered host command, so a test can trigger it without a menu or a
// key press. The result is null when no command has that id.
QAction* command(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

// The manager's own actions of the margin menu.
const DebugActions::Action g_aMarginActions[] = {
    DebugActions::BreakAdd,   DebugActions::BreakAddDisabled, DebugActions::BreakDelete,
    DebugActions::BreakDisable, DebugActions::BreakEnable,    DebugActions::TraceInAdd,
    DebugActions::TraceOutAdd, DebugActions::TraceInDelete,   DebugActions::TraceOutDelete};

// Goes through the manager's single instance, so it is meant for use inside a test, after init()
// has made the manager.
QAction* marginAction(DebugActions::Action in_eAction)
{
    return DebugManager::instance()->action(in_eAction);
}

// The colour most of an icon's opaque pixels have.
QRgb mainColour(const QIcon& in_cIcon)
{
    // Converted to plain ARGB so that equal colours have equal pixel values, whatever format the
    // pixmap came in.
    const QImage cImage = in_cIcon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> cCounts;
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x)
            if (qAlpha(cImage.pixel(x, y)) == 255)
                ++cCounts[cImage.pixel(x, y)];
    // Zero is a transparent colour, and transparent pixels are not counted, so its count is 0 and
    // the first colour found replaces it. An icon without opaque pixels gives 0. The lookup uses
    // value(), which does not insert into the hash being iterated.
    QRgb nMain = 0;
    for (auto it = cCounts.cbegin(); it != cCounts.cend(); ++it)
        if (it.value() > cCounts.value(nMain))
            nMain = it.key();
    return nMain;
}

// The pixels of the picture close to the colour.
int pixelsOf(const QImage& in_cImage, QRgb in_nColour)
{
    const QImage cImage = in_cImage.convertToFormat(QImage::Format_ARGB32);
    int nCount = 0;
    for (int y = 0; y < cImage.height(); ++y)
        for (int x = 0; x < cImage.width(); ++x) {
            const QRgb nPixel = cImage.pixel(x, y);
            // Each channel may differ by up to 39, so slightly blended shades still count. A red
            // of 200 matches one of 235, but not one of 240.
            nCount += qAbs(qRed(nPixel) - qRed(in_nColour)) < 40 && qAbs(qGreen(nPixel) - qGreen(in_nColour)) < 40
                      && qAbs(qBlue(nPixel) - qBlue(in_nColour)) < 40;
        }
    return nCount;
}

// Builds the expected list of a data row, in the order the actions are given. The overload below
// makes the same kind of list from a real menu, so the two can be compared directly.
QStringList commandIds(std::initializer_list<DebugActions::Action> in_cActions)
{
    QStringList cIds;
    for (DebugActions::Action eAction : in_cActions)
        cIds << QLatin1String(DebugActions::commandId(eAction));
    return cIds;
}

// The command ids of the margin actions a menu shows, in its order.
QStringList commandIds(const QMenu& in_cMenu)
{
    QStringList cIds;
    // Actions are recognised by identity with the manager's own. Entries that come from elsewhere
    // are left out and do not disturb the comparison.
    for (QAction* pAction : in_cMenu.actions())
        for (DebugActions::Action eAction : g_aMarginActions)
            if (marginAction(eAction) == pAction)
                cIds << QLatin1String(DebugActions::commandId(eAction));
    return cIds;
}

} // namespace

// Breakpoint and tracepoint commands at editor lines, and what the Debug mode's manager does in the host's
// text editors: margin clicks and menus, tool tips and context help; on a copy of the demo kit.
class TestEditorBreakpoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void modeByState_data();
    void modeByState();
    void toggleOnALineWithoutCodeMovesTheCursor();
    void secondTracepointInReplacesTheFirst();
    void fileInNoProjectAsksFirst_data();
    void fileInNoProjectAsksFirst();
    void marginClickToggles();
    void marginMenu_data();
    void marginMenu();
    void rightClickShowsTheMarginMenu();
    void removedBreakpointsMenuActionDoesNothing();
    void breakpointTipShownOnce();
    void indentVariableNames_data();
    void indentVariableNames();
    void newBreakpointTakesItsLineText();
    void variableTip_data();
    void variableTip();
    void runningCoreLeavesTheHostsTip();
    void marksOfOneLineAllShown_data();
    void marksOfOneLineAllShown();

private:
    // The handler belongs to the manager, so breakpoints taken from it must not be used after
    // cleanup() has reset the manager.
    BreakpointHandler* list() const { return m_pManager->breakpointHandler(); }
    bool connectDual();
    TextEditor::BaseTextEditor* openDemo();
    // Needs an open editor, as does demoFile(): openDemo() has to succeed first.
    TextEditor::TextEditorWidget* widget() const { return m_pEditor->editorWidget(); }
    QString demoFile() const { return m_pEditor->document()->filePath().toString(); }
    Breakpoint* addSource(int in_nLine, int in_nState, int in_nStart = -1);
    // The listed breakpoints of one resource type, in list order; used to tell the tracepoints in
    // and out apart.
    QList<Breakpoint*> listed(int in_nResourceType) const;
    // The host's window with the editor in front.
    void showEditor();
    // Pauses the core and waits until the manager knows.
    void pause(const std::string& in_cCore);

    // The host window and the factory last for the whole run; the fixture and the manager are
    // replaced for each test.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pFactory;
    std::unique_ptr<EngineFixture> m_pFixture;
    std::unique_ptr<DebugManager> m_pManager;
    // Not owned. The editor manager closes and frees the editor, so the pointer is cleared
    // wherever the editor is closed.
    TextEditor::BaseTextEditor* m_pEditor = nullptr;
};

void TestEditorBreakpoints::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pFactory = std::make_unique<TextEditor::PlainTextEditorFactory>();
}

// Reverse order of creation: the factory goes while the host window still exists.
void TestEditorBreakpoints::cleanupTestCase()
{
    m_pFactory.reset();
    m_pHost.reset();
}

void TestEditorBreakpoints::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    // Only the kit copy of the fixture is needed here. The manager comes with its own debug
    // engine, so the fixture's engine is dropped before the manager is made.
    m_pFixture->engine.reset();
    m_pManager = std::make_unique<DebugManager>();
    m_pEditor = nullptr;
}

// Also runs after tests that left a tip or an editor open, and puts the shared host back in a
// state the next test can start from.
void TestEditorBreakpoints::cleanup()
{
    Utils::ToolTip::hide();
    Core::EditorManager::closeAllEditors(false);
    m_pEditor = nullptr;
    // The editors are closed by now, so the manager is not destroyed with text editors still open.
    m_pManager.reset();
    // Objects handed to deleteLater() would otherwise wait for an event loop. They are deleted
    // here, before the fixture and its kit copy go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pFixture.reset();
}

// Connects the manager's engine to the simulated device with two cores, loads the demo's symbols
// for both and selects cpu0. Gives false as soon as connecting or loading fails, so callers wrap
// it in QVERIFY.
bool TestEditorBreakpoints::connectDual()
{
    const std::string cElf = (m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
    auto* pEngine = m_pManager->debugEngine();
    if (!pEngine->connectDevice(nullptr, false, m_pFixture->kitUri, "device://sim/dual", std::string(),
                                {ELF{"cpu0", cElf}, ELF{"cpu1", cElf}}, 0, false))
        return false;
    if (!pEngine->loadSymbols("cpu0") || !pEngine->loadSymbols("cpu1"))
        return false;
    // Lets notifications queued while connecting and loading reach their receivers before a core
    // is selected.
    QCoreApplication::processEvents();
    m_pManager->selectCore(QStringLiteral("cpu0"));
    return true;
}

// Opens demo.c from this test's kit copy and remembers it for widget() and demoFile(). The result
// is null when the file did not open in a text editor.
TextEditor::BaseTextEditor* TestEditorBreakpoints::openDemo()
{
    m_pEditor = qobject_cast<TextEditor::BaseTextEditor*>(
        Core::EditorManager::openEditor(m_pFixture->kitFolder + QStringLiteral("/demo/demo.c")));
    return m_pEditor;
}

// Puts a breakpoint straight into the list, without a command or a device. A negative in_nStart
// makes a source breakpoint; any other value is passed on to make a tracepoint, and marginMenu()
// uses 1 for a tracepoint in.
Breakpoint* TestEditorBreakpoints::addSource(int in_nLine, int in_nState, int in_nStart)
{
    std::unique_ptr<SourceBreakpoint> pBreakpoint;
    if (in_nStart < 0)
        pBreakpoint = std::make_unique<SourceBreakpoint>(nullptr, SourceBreakpoint::TextBuilder());
    else
        pBreakpoint = std::make_unique<Morvanth::Debugger::SourceTracepoint>(in_nStart, nullptr,
                                                                            SourceBreakpoint::TextBuilder());
    pBreakpoint->setLocation(demoFile().toStdString(), in_nLine);
    // The local object is freed on return, so it serves only as a template. The state is set on
    // the object the list hands back, and that is the one callers get.
    Breakpoint* pListed = list()->addBreakpoint(pBreakpoint.get(), false);
    pListed->setState(in_nState);
    return pListed;
}

// Needed by tests that click, hover or grab the margin: the positions come from the editor's
// layout, and the events should meet a window that is really on screen.
void TestEditorBreakpoints::showEditor()
{
    Core::EditorManager::activateEditor(m_pEditor);
    m_pHost->resize(1000, 800);
    m_pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost.get()));
    QTRY_VERIFY(widget()->isVisible());
}

// Filters the manager's list by resource type. The pointers stay owned by the list and are valid
// until their breakpoint is removed.
QList<Breakpoint*> TestEditorBreakpoints::listed(int in_nResourceType) const
{
    QList<Breakpoint*> cFound;
    for (int i = 0; i < list()->size(); ++i)
        if (list()->at(i)->resourceType() == in_nResourceType)
            cFound << list()->at(i);
    return cFound;
}

// Six states under four modes make 24 rows, plus one for a mode that does not exist. The result
// names what a test can observe: removal from the list, a set or unset request, or nothing.
void TestEditorBreakpoints::modeByState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("result");

    using State = Breakpoint::State;
    const struct
    {
        int state;
        const char* name;
    } cStates[] = {{State::Pending, "pending"},   {State::Insufficient, "insufficient"}, {State::Enabled, "enabled"},
                   {State::Disabled, "disabled"}, {State::Error, "error"},               {State::Partial, "partial"}};
    // Toggle (and the tracepoints) removes a working breakpoint and enables any other; Toggle Disabled
    // removes a disabled one and disables any other (the list only unsets what is set or pending).
    const QMap<int, QString> cToggle{{State::Pending, "removed"}, {State::Insufficient, "set"},
                                     {State::Enabled, "removed"}, {State::Disabled, "set"},
                                     {State::Error, "removed"},   {State::Partial, "set"}};
    const QMap<int, QString> cDisabled{{State::Pending, "unset"},  {State::Insufficient, "unchanged"},
                                       {State::Enabled, "unset"},  {State::Disabled, "removed"},
                                       {State::Error, "unchanged"}, {State::Partial, "unchanged"}};
    for (const auto& cState : cStates) {
        // Modes 0, 4 and 5 share one table. For example, a disabled breakpoint gives "set" under
        // all three, while mode 2 removes it.
        for (int nMode : {0, 4, 5})
            QTest::addRow("mode %d, %s", nMode, cState.name) << nMode << cState.state << cToggle.value(cState.state);
        QTest::addRow("mode 2, %s", cState.name) << 2 << cState.state << cDisabled.value(cState.state);
    }
    // An unknown mode leaves the breakpoint alone, yet applyToBreakpoint() still answers true, as
    // modeByState() requires for all rows.
    QTest::newRow("unknown mode") << 7 << int(State::Enabled) << "unchanged";
}

// Uses an address breakpoint, so neither an editor nor a source file is involved, and no device is
// connected.
void TestEditorBreakpoints::modeByState()
{
    QFETCH(int, mode);
    QFETCH(int, state);
    QFETCH(QString, result);
    Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", nullptr);
    cBreakpoint.setAddress(0x100);
    Breakpoint* pListed = list()->addBreakpoint(&cBreakpoint, false);
    pListed->setState(state);
    // The spies are attached after the breakpoint has been added and given its state, so they
    // record just what applyToBreakpoint() requests.
    QSignalSpy cSet(list(), &BreakpointHandler::setBreakpoint);
    QSignalSpy cUnset(list(), &BreakpointHandler::unsetBreakpoint);
    QVERIFY(m_pManager->applyToBreakpoint(mode, pListed));
    QString cResult = QStringLiteral("unchanged");
    // Removal is looked at first, so a removed breakpoint counts as removed even if a set or unset
    // request came along with it.
    if (list()->size() == 0)
        cResult = QStringLiteral("removed");
    else if (cSet.count() == 1)
        cResult = QStringLiteral("set");
    else if (cUnset.count() == 1)
        cResult = QStringLiteral("unset");
    QCOMPARE(cResult, result);
    // Without a breakpoint the answer is false, whatever the mode. pListed may be gone by now and
    // is not used again.
    QVERIFY(!m_pManager->applyToBreakpoint(mode, nullptr));
}

// Line 15 opens middle; its first code is on line 17.
void TestEditorBreakpoints::toggleOnALineWithoutCodeMovesTheCursor()
{
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    widget()->gotoLine(15);
    command("Debugger.Break.Toggle")->trigger();
    QCOMPARE(list()->size(), 1);
    auto* pBreakpoint = qobject_cast<SourceBreakpoint*>(list()->at(0));
    QVERIFY(pBreakpoint);
    QCOMPARE(pBreakpoint->lineNumber(true), 15);
    QCOMPARE(pBreakpoint->resourceType(), int(Breakpoint::ResourceType::Program));
    QCOMPARE(widget()->currentLine(), 17);
    // Toggling again where the cursor went removes it.
    command("Debugger.Break.Toggle")->trigger();
    QCOMPARE(list()->size(), 0);
}

void TestEditorBreakpoints::secondTracepointInReplacesTheFirst()
{
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    widget()->gotoLine(11);
    command("Debugger.Trace.In.Toggle")->trigger();
    widget()->gotoLine(22);
    command("Debugger.Trace.In.Toggle")->trigger();
    widget()->gotoLine(30);
    command("Debugger.Trace.Out.Toggle")->trigger();
    QList<Breakpoint*> cIn = listed(Breakpoint::ResourceType::TraceStart);
    QCOMPARE(cIn.size(), 1);
    QCOMPARE(qobject_cast<SourceBreakpoint*>(cIn.at(0))->lineNumber(true), 22);
    QCOMPARE(listed(Breakpoint::ResourceType::TraceEnd).size(), 1);
    // On the line of the enabled tracepoint in it goes, and none comes.
    cIn.at(0)->setState(Breakpoint::State::Enabled);
    widget()->gotoLine(22);
    command("Debugger.Trace.In.Toggle")->trigger();
    // Removing and replacing are different cases: here the line already has the enabled tracepoint
    // in, so the toggle takes it away and the tracepoint out stays.
    QCOMPARE(listed(Breakpoint::ResourceType::TraceStart).size(), 0);
    QCOMPARE(listed(Breakpoint::ResourceType::TraceEnd).size(), 1);
}

void TestEditorBreakpoints::fileInNoProjectAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No changes nothing") << false;
    QTest::newRow("Yes adds the breakpoint") << true;
}

void TestEditorBreakpoints::fileInNoProjectAsksFirst()
{
    QFETCH(bool, yes);
    // A file outside the kit, so it belongs to no project and the command has to ask.
    QTemporaryDir cFolder;
    const QString cFile = cFolder.filePath(QStringLiteral("loose.c"));
    QFile cLoose(cFile);
    QVERIFY(cLoose.open(QIODevice::WriteOnly));
    cLoose.write("int a;\nint b;\nint c;\n");
    cLoose.close();
    m_pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cFile));
    QVERIFY(m_pEditor);
    widget()->gotoLine(2);
    // The answer must be prepared before the trigger, because the dialog is expected to come up
    // while the command runs.
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No)
        .withText(QStringLiteral("The file you're using isn't associated with a project"));
    command("Debugger.Break.Toggle")->trigger();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().value(0).title, QStringLiteral("Add Breakpoint"));
    QCOMPARE(list()->size(), yes ? 1 : 0);
    QCOMPARE(widget()->currentLine(), 2);
}

void TestEditorBreakpoints::marginClickToggles()
{
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    showEditor();
    // The margin is found by its object name, which the host's text editor must keep.
    auto* pMargin = widget()->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    QVERIFY(pMargin);
    const QTextBlock cBlock = widget()->document()->findBlockByNumber(10);
    const QPoint cPoint(2, widget()->cursorRect(QTextCursor(cBlock)).center().y());
    QCOMPARE(widget()->lineAt(cPoint.y()), 11);
    QTest::mouseClick(pMargin, Qt::LeftButton, Qt::NoModifier, cPoint);
    QCOMPARE(list()->size(), 1);
    QCOMPARE(qobject_cast<SourceBreakpoint*>(list()->at(0))->lineNumber(false), 11);
    // The state is fixed by hand because the next click depends on it: toggling removes an enabled
    // breakpoint but would enable a disabled one.
    list()->at(0)->setState(Breakpoint::State::Enabled);
    QTest::mouseClick(pMargin, Qt::LeftButton, Qt::NoModifier, cPoint);
    QCOMPARE(list()->size(), 0);
}

// The order of the ids is part of the expectation. A line offers to add what it does not have and
// to change or delete what it has.
void TestEditorBreakpoints::marginMenu_data()
{
    QTest::addColumn<int>("breakpointState");  // -1: none
    QTest::addColumn<int>("tracepointIn");     // -1: none, else its line
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("deleteText");

    // The delete text carries a shortcut after the tab, and it follows the state: Ctrl+F9 for a
    // disabled breakpoint, F9 for an enabled one.
    QTest::newRow("disabled breakpoint")
        << int(Breakpoint::State::Disabled) << -1
        << commandIds({DebugActions::BreakEnable, DebugActions::BreakDelete, DebugActions::TraceInAdd,
                       DebugActions::TraceOutAdd})
        << "Delete Breakpoint\tCtrl+F9";
    QTest::newRow("enabled breakpoint")
        << int(Breakpoint::State::Enabled) << -1
        << commandIds({DebugActions::BreakDisable, DebugActions::BreakDelete, DebugActions::TraceInAdd,
                       DebugActions::TraceOutAdd})
        << "Delete Breakpoint\tF9";
    // The line has no breakpoint to delete, so the empty text makes the test skip that check.
    QTest::newRow("tracepoint in only")
        << -1 << 11
        << commandIds({DebugActions::BreakAdd, DebugActions::BreakAddDisabled, DebugActions::TraceInDelete,
                       DebugActions::TraceOutAdd})
        << QString();
}

void TestEditorBreakpoints::marginMenu()
{
    QFETCH(int, breakpointState);
    QFETCH(int, tracepointIn);
    QFETCH(QStringList, commands);
    QFETCH(QString, deleteText);
    QVERIFY(openDemo());
    Breakpoint* pBreakpoint = breakpointState >= 0 ? addSource(11, breakpointState) : nullptr;
    Breakpoint* pTrace = tracepointIn >= 0 ? addSource(tracepointIn, Breakpoint::State::Enabled, 1) : nullptr;
    {
        // The menu lives in this inner block, so it is destroyed before the checks that follow the
        // block.
        QMenu cMenu;
        emit widget()->markContextMenuRequested(widget(), 11, &cMenu);
        QCOMPARE(commandIds(cMenu), commands);
        if (!deleteText.isEmpty())
            QCOMPARE(marginAction(DebugActions::BreakDelete)->text(), deleteText);
        for (QAction* pAction : cMenu.actions()) {
            // An action on an existing breakpoint carries that breakpoint's address as a number in
            // this property. The adding actions have no breakpoint yet and carry the line number
            // instead.
            const QVariant cKey = pAction->property("Breakpoint");
            if (cKey.isValid())
                QVERIFY(cKey.toULongLong() == quintptr(pBreakpoint) || cKey.toULongLong() == quintptr(pTrace));
            else
                QCOMPARE(pAction->property("LineNumber").toInt(), 11);
        }
    }
    // Once the menu is gone its actions carry nothing.
    for (DebugActions::Action eAction : {DebugActions::BreakEnable, DebugActions::BreakDisable,
                                         DebugActions::BreakDelete, DebugActions::TraceInDelete})
        QVERIFY(!marginAction(eAction)->property("Breakpoint").isValid());
}

// The host's margin: a right-click asks for the menu and shows what was added.
void TestEditorBreakpoints::rightClickShowsTheMarginMenu()
{
    QVERIFY(openDemo());
    addSource(11, Breakpoint::State::Disabled);
    showEditor();
    auto* pMargin = widget()->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    const QTextBlock cBlock = widget()->document()->findBlockByNumber(10);
    const QPoint cPoint(2, widget()->cursorRect(QTextCursor(cBlock)).center().y());
    QStringList cShown;
    // Queued before the event is sent, because showing the menu blocks in sendEvent(). The
    // function then runs inside the menu's own event loop, picks an entry and closes the menu,
    // which lets the test continue.
    QTimer::singleShot(0, this, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        cShown = commandIds(*pMenu);
        // The user picks Enable.
        pMenu->actions().constFirst()->trigger();
        pMenu->close();
    });
    // The right-click below triggers the menu's first entry. For a disabled breakpoint that is
    // Enable, so one set request must follow.
    QSignalSpy cSet(list(), &BreakpointHandler::setBreakpoint);
    QContextMenuEvent cEvent(QContextMenuEvent::Mouse, cPoint, pMargin->mapToGlobal(cPoint));
    QApplication::sendEvent(pMargin, &cEvent);
    // If no menu came up, the list is empty and value(0) gives an empty string, which fails here
    // without reading out of range.
    QCOMPARE(cShown.value(0), QLatin1String(DebugActions::commandId(DebugActions::BreakEnable)));
    QCOMPARE(cSet.count(), 1);
}

// A breakpoint removed while its menu is open, or a later trigger of the same action, changes nothing.
void TestEditorBreakpoints::removedBreakpointsMenuActionDoesNothing()
{
    QVERIFY(openDemo());
    Breakpoint* pBreakpoint = addSource(11, Breakpoint::State::Disabled);
    // A second breakpoint that must survive. It shows that a stale action does not fall back on
    // another entry of the list.
    addSource(20, Breakpoint::State::Disabled);
    QSignalSpy cSet(list(), &BreakpointHandler::setBreakpoint);
    {
        QMenu cMenu;
        emit widget()->markContextMenuRequested(widget(), 11, &cMenu);
        // Removed while the menu is open, so its actions still carry the key of a breakpoint that
        // is no longer listed.
        QVERIFY(list()->removeBreakpoint(pBreakpoint));
        marginAction(DebugActions::BreakEnable)->trigger();
        marginAction(DebugActions::BreakDelete)->trigger();
    }
    QCOMPARE(cSet.count(), 0);
    QCOMPARE(list()->size(), 1);
    // The menu is gone now and the actions carry no key at all; triggering them must again do
    // nothing.
    marginAction(DebugActions::BreakEnable)->trigger();
    marginAction(DebugActions::BreakDelete)->trigger();
    QCOMPARE(cSet.count(), 0);
    QCOMPARE(list()->size(), 1);
}

void TestEditorBreakpoints::breakpointTipShownOnce()
{
    QVERIFY(openDemo());
    Breakpoint* pBreakpoint = addSource(11, Breakpoint::State::Enabled);
    showEditor();
    auto* pMargin = widget()->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    // Sends the margin the help event that a resting mouse would cause at the line. Lines count
    // from 1 and blocks from 0, hence the - 1.
    const auto hover = [&](int in_nLine) {
        const QTextBlock cBlock = widget()->document()->findBlockByNumber(in_nLine - 1);
        const QPoint cPoint(2, widget()->cursorRect(QTextCursor(cBlock)).center().y());
        QHelpEvent cEvent(QEvent::ToolTip, cPoint, pMargin->mapToGlobal(cPoint));
        QApplication::sendEvent(pMargin, &cEvent);
    };
    hover(11);
    QCOMPARE(Utils::ToolTip::text(), pBreakpoint->toString());
    QTRY_VERIFY(QToolTip::isVisible());
    // Hides the visible tip alone. Hovering over the same line again must not bring it back.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    hover(11);
    // Leaves time for a tip that appears with a delay, so the check that follows does not pass too
    // early.
    QTest::qWait(100);
    QVERIFY(!QToolTip::isVisible());
    hover(12);
    QCOMPARE(Utils::ToolTip::text(), QString());
    hover(11);
    QCOMPARE(Utils::ToolTip::text(), pBreakpoint->toString());
}

// The first path is the root and is labelled with its last part. The labels of paths below it are
// relative to their nearest listed parent.
void TestEditorBreakpoints::indentVariableNames_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{"/global/x"} << QStringList{"x"};
    QTest::newRow("members three blanks per level")
        << QStringList{"/global/s", "/global/s/a", "/global/s/b", "/global/s/b/c"}
        << QStringList{"s", "   a", "   b", "      c"};
    // s/b is not in the list, so s/b/c hangs directly below s: one step of three blanks, with the
    // missing level kept in the name as b/c.
    QTest::newRow("skipped level counts once")
        << QStringList{"/frame/local/s", "/frame/local/s/b/c"} << QStringList{"s", "   b/c"};
    // Labels are stored per variable, so both entries of the repeated path look up the same label.
    QTest::newRow("same path twice keeps the first") << QStringList{"/global/s", "/global/s/a", "/global/s/a"}
                                                      << QStringList{"s", "   a", "   a"};
    QTest::newRow("outside the first") << QStringList{"/global/s", "/global/t"} << QStringList{"s", QString()};
    // sx begins with the letters of s, but no slash follows them, so it is not a member and gets
    // no label.
    QTest::newRow("prefix is no parent") << QStringList{"/global/s", "/global/sx"} << QStringList{"s", QString()};
}

void TestEditorBreakpoints::indentVariableNames()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, labels);
    Morvanth::Debugger::VariableList cVariables;
    for (const QString& cPath : paths)
        cVariables << VariableId(QStringLiteral("cpu0"), cPath);
    QMap<VariableId, QString> cLabels;
    DebugManager::indentVariableNames(cVariables, cLabels);
    QStringList cGot;
    // Variables that were given no label read as an empty string, which is what the two rows with
    // a path outside the first expect.
    for (const VariableId& cId : qAsConst(cVariables))
        cGot << cLabels.value(cId);
    QCOMPARE(cGot, labels);
}

// The breakpoint's text is its line's, read through an editor that is opened without being shown.
void TestEditorBreakpoints::newBreakpointTakesItsLineText()
{
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    const QString cFile = demoFile();
    // The editor opened above is closed again, so the line's text cannot come from an editor that
    // is already open.
    QVERIFY(Core::EditorManager::closeEditor(m_pEditor, false));
    m_pEditor = nullptr;
    QCOMPARE(m_pManager->setSourceBreakpoint(DebugManager::ModeBreakpoint, cFile, 11), 11);
    QCOMPARE(list()->size(), 1);
    QVERIFY(list()->at(0)->toString().contains(QStringLiteral("int twice = m + m;")));
    // Reading the text must not leave an editor in front of the user.
    QVERIFY(!Core::EditorManager::currentEditor());
}

void TestEditorBreakpoints::pause(const std::string& in_cCore)
{
    auto* pEngine = m_pManager->debugEngine();
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(pEngine->getCoreDebug(in_cCore, &pApi, &pHandle));
    // A core that is already paused is left alone. Otherwise the pause is requested, and the state
    // is polled until the engine reports it.
    if (pEngine->coreState(in_cCore) != Morvanth::Debugger::Paused)
        QCOMPARE(pApi->cd_pause(pHandle), 0);
    QTRY_COMPARE(pEngine->coreState(in_cCore), int(Morvanth::Debugger::Paused));
    // The engine's state can change before queued notifications are delivered. This delivers them,
    // so the manager knows the core is paused.
    QCoreApplication::processEvents();
}

void TestEditorBreakpoints::variableTip_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("addressOf");
    // Below the variable, opened before (as a view does): their members are known.
    QTest::addColumn<QStringList>("expanded");
    // Empty: the variable's own line only. "%address%" stands for its padded address; a line without " = "
    // gives the label only (a structure's value is the library's).
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("value") << "rounds" << false << QStringList() << QStringList();
    QTest::newRow("address, padded to the core's width") << "rounds" << true << QStringList() << QStringList();
    // Two levels were opened. The members of shape/origin appear six blanks in, and the other
    // members of shape three blanks in.
    QTest::newRow("structure, members indented by level")
        << "shape" << false << QStringList{"shape/origin"}
        << QStringList{"shape", "   origin", "      x = 1", "      y = 2", "   <struct inner>", "   color = GREEN (5)",
                       "   flags"};
    // Asking for the address changes the first line only; the members below still show their
    // values.
    QTest::newRow("address of a structure, then its members' values")
        << "origin" << true << QStringList() << QStringList{"origin = %address%", "   x = 3", "   y = -4"};
    // The element [0] was expanded as well, yet the tip goes no deeper than the entries of the
    // array that are not elements.
    QTest::newRow("array elements left out")
        << "journal" << false << QStringList{"journal/entries", "journal/entries/[0]"}
        << QStringList{"journal", "   count = 2", "   entries", "      <raw>"};
}

// The variable's line: its name and value, or its address.
void TestEditorBreakpoints::variableTip()
{
    QFETCH(QString, variable);
    QFETCH(bool, addressOf);
    QFETCH(QStringList, expanded);
    QFETCH(QStringList, lines);
    QVERIFY(connectDual());
    pause("cpu0");
    auto* pEngine = m_pManager->debugEngine();
    Morvanth::Debugger::VariableManager* pVariables = pEngine->variableManager();
    const VariableId cId(QStringLiteral("cpu0"), QStringLiteral("/global/") + variable);
    // The order matters: the variable must exist before its value is read, and it must be expanded
    // before a member below it can be.
    QVERIFY(pVariables->ensureVariable(cId));
    QVERIFY(pVariables->refreshValue(cId));
    // Reused for each expansion. Only the success of the calls counts here, not the children they
    // return.
    Morvanth::Debugger::VariableList cChildren;
    QVERIFY(pVariables->expandVariable(cId, cChildren));
    for (const QString& cPath : qAsConst(expanded))
        QVERIFY2(pVariables->expandVariable(VariableId(cId.coreName, QStringLiteral("/global/") + cPath), cChildren),
                 qPrintable(cPath));
    QString cExpected = variable + QStringLiteral(" = ") + pVariables->findRecord(cId)->valueText.trimmed();
    if (addressOf) {
        const void* pAddress = pVariables->address(cId);
        QVERIFY(pAddress);
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        QVERIFY(pEngine->getAddressValue("cpu0", pAddress, &nValue, &nSpace));
        // The address object came from the variable manager and is handed back as soon as its
        // numeric value is known.
        pVariables->freeAddress(cId.coreName, &pAddress);
        const int nPadding = pEngine->addressPadding("cpu0", false);
        QVERIFY(nPadding > 0);
        // Padded with zeros to the core's width: with a padding of 8, the address 0x100 reads
        // &0x00000100.
        cExpected = variable + QStringLiteral(" = &0x%1").arg(nValue, nPadding, 16, QLatin1Char('0'));
    }
    QVERIFY(m_pManager->showVariableTooltip(cId, addressOf, QPoint(10, 10)));
    if (lines.isEmpty()) {
        QCOMPARE(Utils::ToolTip::text(), cExpected);
    } else {
        QStringList cShown = Utils::ToolTip::text().split(QLatin1Char('\n'));
        for (int i = 0; i < cShown.size() && i < lines.size(); ++i) {
            // Everything after the first " = " of the expected line is the address text, so
            // "origin = %address%" becomes that whole line.
            lines[i].replace(QStringLiteral("%address%"), cExpected.section(QLatin1String(" = "), 1));
            // A line expected without a value is compared by its label, so the shown line is cut
            // at its first " = ".
            if (!lines.at(i).contains(QLatin1String(" = ")))
                cShown[i] = cShown.at(i).section(QLatin1String(" = "), 0, 0);
        }
        // Joined into one string, so a failure prints the whole tip, and a missing or extra line
        // fails as well.
        QCOMPARE(cShown.join("|"), lines.join("|"));
    }
    // Nothing to show for no variable.
    QVERIFY(!m_pManager->showVariableTooltip(VariableId(), addressOf, QPoint(10, 10)));
}

void TestEditorBreakpoints::runningCoreLeavesTheHostsTip()
{
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    auto* pEngine = m_pManager->debugEngine();
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(pEngine->getCoreDebug("cpu0", &pApi, &pHandle));
    // The core may already be running after connecting; it is started only if it is not.
    if (!pEngine->isCoreRunning("cpu0"))
        QCOMPARE(pApi->cd_run(pHandle), 0);
    QTRY_VERIFY(pEngine->isCoreRunning("cpu0"));
    bool bHandled = false;
    emit widget()->tooltipOverrideRequested(widget(), QPoint(10, 10), 30, &bHandled);
    // Left false, the flag tells the host that nobody took over the tip, so the host can show its
    // own.
    QVERIFY(!bHandled);
    QCOMPARE(Utils::ToolTip::text(), QString());
}

// The order differs from row to row, so a mark that hides the ones added before or after it would
// be noticed.
void TestEditorBreakpoints::marksOfOneLineAllShown_data()
{
    QTest::addColumn<QStringList>("commands"); // at line 11, in order
    QTest::newRow("tracepoint in, then breakpoint")
        << QStringList{"Debugger.Trace.In.Toggle", "Debugger.Break.Toggle"};
    QTest::newRow("breakpoint, then tracepoint out")
        << QStringList{"Debugger.Break.Toggle", "Debugger.Trace.Out.Toggle"};
    QTest::newRow("both tracepoints and a breakpoint")
        << QStringList{"Debugger.Trace.In.Toggle", "Debugger.Trace.Out.Toggle", "Debugger.Break.Toggle"};
}

// A line with a breakpoint and tracepoints shows the mark of each in the margin.
void TestEditorBreakpoints::marksOfOneLineAllShown()
{
    QFETCH(QStringList, commands);
    QVERIFY(connectDual());
    QVERIFY(openDemo());
    showEditor();
    for (const QString& cId : commands) {
        // Set again before each command, since a toggle can move the cursor to another line.
        widget()->gotoLine(11);
        command(qPrintable(cId))->trigger();
    }
    QCOMPARE(list()->size(), commands.size());
    Morvanth::Vrn::Editors::SourceAgent* pAgent = m_pManager->sourceAgent();
    // The marks are waited for, as they may come later than the entries in the list.
    QTRY_COMPARE(pAgent->breakpointMarks().size(), commands.size());
    auto* pMargin = widget()->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    QVERIFY(pMargin);
    const QRect cLine = widget()->cursorRect(QTextCursor(widget()->document()->findBlockByNumber(10)));
    const QImage cShown = pMargin->grab(QRect(0, cLine.top() - 2, pMargin->width(), cLine.height() + 4)).toImage();
    QSet<QRgb> cColours;
    for (const TextEditor::TextMark* pMark : pAgent->breakpointMarks()) {
        QCOMPARE(pMark->lineNumber(), 11);
        cColours.insert(mainColour(pMark->icon()));
    }
    // The check by colour works only if each mark has a main colour of its own. Two marks with the
    // same one would make the set smaller than the number of commands.
    QCOMPARE(cColours.size(), commands.size());
    // At least 2 pixels close to each colour must be visible. Marks may overlap in part, but none
    // may be covered completely.
    for (QRgb nColour : qAsConst(cColours))
        QVERIFY2(pixelsOf(cShown, nColour) >= 2, qPrintable(QColor(nColour).name()));
}

HOST_GUI_TEST_MAIN(TestEditorBreakpoints)
#include "tst_editorbreakpoints.moc"
