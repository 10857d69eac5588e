// The command console on the demo kit's console tool: binding and refresh from kit and device, the session,
// sending, history, output, completion through the tool's interpreter, the log and the saved state.

#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "config/CommandProcess.h"
#include "config/Configurations.h"
#include "coreplugin/MessageManager.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/engine/SymbolManager.h"
#include "resources/Resources.h"
#include "widgets/LineEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QRegularExpression>
#include <QPainter>
#include <QSettings>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Morvanth::Debugger;
using Morvanth::Config::Configurations;

namespace {

// Both go to setCommand() in makeConsole(). The first brings up a session on the first refresh;
// the second has to be started by its button, which startedConsole() does. Tests that send keys
// and want no completion requests in the tool use the second.
const char* const kCommandsTab = "kit://plugins/tabs/Commands"; // completion on, starts running
const char* const kBoardTab = "kit://plugins/tabs/Board";       // completion off, starts stopped
const char* const kCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
// The header written at the start of a log session: an empty line, then one line of text between
// two rows of 18 dashes. Without the multiline option ^ matches only at the start of the text, so
// a caller cuts off older file content first.
const QRegularExpression s_cHeader(QStringLiteral("^\\n-{18}\\n[^\\n]+\\n-{18}\\n"));

// Reads the file anew on each call, so a wait that calls it repeatedly sees a log grow.
QString fileText(const QString& in_cPath)
{
    return QString::fromUtf8(TestSupport::readBytes(in_cPath));
}

// The demo kit copied, under another identity and with a description changed by in_cEdit.
std::string addKitCopy(const QString& in_cFolder, const QString& in_cUuid,
                       const std::function<void(QString&)>& in_cEdit = {})
{
    // The result counts as failure when it is zero or less. The empty string returned then is what
    // initTestCase() checks for.
    if (Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), in_cFolder.toStdString(), true, {}, nullptr, nullptr) <= 0)
        return std::string();
    QString cText = fileText(in_cFolder + "/sdk.xml");
    // The UUID in sdk.xml tells the copies apart, so each needs one of its own to be registered
    // beside the others. For m_cKit the shipped UUID is passed in and the text stays as it is.
    cText.replace("{74DEA6CD-FE2A-463D-8901-05AADE376796}", in_cUuid);
    // An empty std::function tests as false, so the default argument leaves the description alone.
    if (in_cEdit)
        in_cEdit(cText);
    // The changed description has to be on disk before addKit() is given the folder.
    TestSupport::writeBytes(in_cFolder + "/sdk.xml", cText.toUtf8());
    const Configurations::Kit* pKit = Configurations::instance()->addKit(in_cFolder.toStdString());
    // The URI is copied into a string, so callers keep no pointer to a kit that may be removed
    // later, as the "kit moved" row does.
    return pKit ? std::string(pKit->info.uri) : std::string();
}

} // namespace

// Qt Test runs the private slots in the order of declaration, each once per row of its _data slot,
// with init() before and cleanup() after every row. The three kits are registered once for the
// whole run; services, console, symbol manager and log folder belong to a single row. Tests drive
// the console through its child widgets, found by type, object name or tooltip, and read results
// from the trace, the saved settings and the log files.
class TestCoreCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void refresh_data();
    void refresh();
    void kitDefault_data();
    void kitDefault();
    void variables_data();
    void variables();
    void output_data();
    void output();
    void paste();
    void outputKeptWhileTheKitStays_data();
    void outputKeptWhileTheKitStays();
    void toolRestartedOnlyForAChange_data();
    void toolRestartedOnlyForAChange();
    void history_data();
    void history();
    void missingTool();
    void commandWithoutSessionIsReported();
    void toolEndsByItself();
    void tokenStart_data();
    void tokenStart();
    void completion_data();
    void completion();
    void completionRequests_data();
    void completionRequests();
    void completionTimeout();
    void answerWhileCompleting_data();
    void answerWhileCompleting();
    void nextLogFilename_data();
    void nextLogFilename();
    void sessionPolicies_data();
    void sessionPolicies();
    void limitPolicies_data();
    void limitPolicies();
    void completionOutputLogged();
    void unopenableLog();
    void clearLog_data();
    void clearLog();
    void settingsDialog();
    void savedState();
    void picture();

private:
    CoreCommands* makeConsole(const char* in_pTab, const std::string& in_cKit = std::string());
    CoreCommands* startedConsole(const char* in_pTab);
    void refreshNow(CoreCommands* in_pConsole);
    QTextEdit* trace(CoreCommands* in_pConsole) const;
    Morvanth::Widgets::LineEdit* input(CoreCommands* in_pConsole) const;
    QToolButton* button(CoreCommands* in_pConsole, const QString& in_cToolTip) const;
    Morvanth::Config::CommandProcess* process(CoreCommands* in_pConsole) const;
    void type(CoreCommands* in_pConsole, const QString& in_cLine);
    void paste(CoreCommands* in_pConsole, const QString& in_cText);
    // Sends "6*7" and waits for its answer: the output of what was sent before has arrived then (when no
    // completion request holds the output back).
    bool settle(CoreCommands* in_pConsole);
    QStringList matches(CoreCommands* in_pConsole) const;
    void restore(CoreCommands* in_pConsole, const QVariantMap& in_cValues);
    QVariantMap saved(CoreCommands* in_pConsole);

    // Holds the kit copies, the registry and the configuration database for the whole run. As the
    // first member it is destroyed last.
    QTemporaryDir m_cSandbox;
    // The kit strings are URIs as addKit() reported them, not folders.
    std::string m_cKit;
    // Like m_cKit, but its console tool points at a program that does not exist.
    std::string m_cBrokenKit;
    // The kit whose console gets the ELF files (--elf %elf%).
    std::string m_cElfKit;
    // The console and the symbol manager get this as a plain pointer, so it has to outlive both.
    // The order of the members ensures that at destruction, and cleanup() follows the same order.
    std::unique_ptr<TestSupport::TestCoreServices> m_pServices;
    std::unique_ptr<SymbolManager> m_pSymbols;
    std::unique_ptr<CoreCommands> m_pConsole;
    // One folder per row for the logs and for the settings files of restore() and saved(), so no
    // row sees the files of another.
    std::unique_ptr<QTemporaryDir> m_pLogs;
};

void TestCoreCommands::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    // Set before Configurations is first used here, so that the registry file lies in the sandbox
    // just like the database.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath("registry.json")));
    Configurations::instance()->configure(m_cSandbox.filePath("db.xml").toStdString(), kCompatibility, false);
    m_cKit = addKitCopy(m_cSandbox.filePath("kit"), "{74DEA6CD-FE2A-463D-8901-05AADE376796}");
    QVERIFY(!m_cKit.empty());
    // missingTool() later looks for this changed program name in the trace.
    m_cBrokenKit = addKitCopy(m_cSandbox.filePath("broken"), "{0A0B0C0D-0000-4000-8000-000000000046}",
                              [](QString& io_cText) { io_cText.replace("./bin/simconsole", "./bin/missing"); });
    QVERIFY(!m_cBrokenKit.empty());
    m_cElfKit = addKitCopy(m_cSandbox.filePath("elfkit"), "{0A0B0C0D-0000-4000-8000-000000000104}", [](QString& io_cText) {
        // The search text includes the line break and the exact indentation of sdk.xml. If that
        // layout changes, replace() finds nothing and reports nothing; the kit still registers,
        // and the lack shows only when toolRestartedOnlyForAChange() waits for "argument: cpu0:".
        io_cText.replace("<run>./bin/simconsole</run>\n      <options>",
                         "<run>./bin/simconsole</run>\n      <options>\n        <option name=\"elf\">--elf %1</option>");
    });
    QVERIFY(!m_cElfKit.empty());
}

void TestCoreCommands::cleanupTestCase()
{
    Configurations::release();
}

void TestCoreCommands::init()
{
    m_pServices = std::make_unique<TestSupport::TestCoreServices>();
    // Every row starts with a valid kit and a simulated device; a test that needs something else
    // changes the services before its refresh.
    m_pServices->setKitURI(m_cKit);
    m_pServices->setDeviceURI("device://sim/solo");
    // Assigning the new folder deletes the one of the row before. The console that logged into it
    // is already gone by then, through cleanup().
    m_pLogs = std::make_unique<QTemporaryDir>();
}

void TestCoreCommands::cleanup()
{
    // The console goes first because it was given the services, which in turn were given the
    // symbol manager. Qt Test calls cleanup() after a failed row too, so a test left early by
    // QVERIFY leaves no console behind.
    m_pConsole.reset();
    m_pSymbols.reset();
    m_pServices.reset();
    // paste() leaves its text on the clipboard, which outlives the row.
    QApplication::clipboard()->clear();
}

// Makes the row's console without refreshing it, so no session runs yet and a test can still
// restore a state or change the services. An empty in_cKit keeps the kit set by init().
CoreCommands* TestCoreCommands::makeConsole(const char* in_pTab, const std::string& in_cKit)
{
    if (!in_cKit.empty())
        m_pServices->setKitURI(in_cKit);
    // A console from an earlier call is destroyed by this assignment, after the new one has been
    // constructed. Pointers to the old console, or to its widgets, are invalid from here on.
    m_pConsole = std::make_unique<CoreCommands>(m_pServices.get());
    m_pConsole->createLayout({ViewCommands, "Commands", "Docks.Commands.10", Qt::BottomDockWidgetArea, 0,
                              QKeySequence()},
                             nullptr);
    m_pConsole->setCommand(in_pTab);
    process(m_pConsole.get())->setStartPause(0);
    // The default log lies in the row's own folder. Tests that only press "Start Logging" look for
    // Commands.log there.
    m_pConsole->setLogFilename(m_pLogs->filePath("Commands.log"));
    return m_pConsole.get();
}

// Returns nullptr on timeout, because QVERIFY cannot be used in a function that returns a value.
// Callers check the result with QVERIFY before they use it.
CoreCommands* TestCoreCommands::startedConsole(const char* in_pTab)
{
    CoreCommands* pConsole = makeConsole(in_pTab);
    refreshNow(pConsole);
    // After the refresh the Commands tab already runs and its button reads "Stop Session", so
    // looking for "Start Session" would find nothing. Only the Board tab needs the click.
    if (!process(pConsole)->isRunning())
        button(pConsole, "Start Session")->click();
    // A running process is not enough: the tool's greeting in the trace shows that its output
    // arrives as well.
    if (!QTest::qWaitFor([&] { return trace(pConsole)->toPlainText().contains("Simulated kit console"); }, TestSupport::scaledTime(10000)))
        return nullptr;
    return pConsole;
}

// What the update event does one second after a change.
void TestCoreCommands::refreshNow(CoreCommands* in_pConsole)
{
    // Called directly, so the effect can be checked as soon as this returns and no test has to sit
    // out the second.
    in_pConsole->onDelayEventUpdate(Morvanth::Helper::DelayEvent());
}

QTextEdit* TestCoreCommands::trace(CoreCommands* in_pConsole) const
{
    return in_pConsole->findChild<QTextEdit*>("textEdit_trace");
}

Morvanth::Widgets::LineEdit* TestCoreCommands::input(CoreCommands* in_pConsole) const
{
    return in_pConsole->findChild<Morvanth::Widgets::LineEdit*>();
}

// Compares only the first line of the tooltip, as more lines may follow. Buttons that switch
// between two meanings are found only under their present one, so the lookup also tests the state:
// "Stop Session" is found while a session is meant to run.
QToolButton* TestCoreCommands::button(CoreCommands* in_pConsole, const QString& in_cToolTip) const
{
    for (QToolButton* pButton : in_pConsole->findChildren<QToolButton*>())
        if (pButton->toolTip().section('\n', 0, 0) == in_cToolTip)
            return pButton;
    // Names the missing button in the test output before a caller uses the null pointer. Tests
    // that expect a button to be absent cause this warning too.
    qWarning() << "no button" << in_cToolTip;
    return nullptr;
}

Morvanth::Config::CommandProcess* TestCoreCommands::process(CoreCommands* in_pConsole) const
{
    return in_pConsole->findChild<Morvanth::Config::CommandProcess*>();
}

// Sends real key events, so on a tab with completion every character may ask the tool for
// completions. Use paste() where such requests would disturb the test.
void TestCoreCommands::type(CoreCommands* in_pConsole, const QString& in_cLine)
{
    QTest::keyClicks(input(in_pConsole), in_cLine);
    QTest::keyClick(input(in_pConsole), Qt::Key_Return);
}

// Text pasted through the input line's menu: no key asks for completion.
void TestCoreCommands::paste(CoreCommands* in_pConsole, const QString& in_cText)
{
    QApplication::clipboard()->setText(in_cText);
    // Only complete lines are sent, so text meant to run has to end with a line break. The
    // clipboard is overwritten.
    input(in_pConsole)->onPaste(false);
}

// Works because the interpreter handles its lines in order: once this answer is there, the lines
// before it have been run. It adds "6*7" to the history, which tests that count stored commands
// have to include.
bool TestCoreCommands::settle(CoreCommands* in_pConsole)
{
    // The answer's line end too: it can come in a read of its own.
    const int nBefore = trace(in_pConsole)->toPlainText().count("42\n");
    paste(in_pConsole, "6*7\n");
    return QTest::qWaitFor([&] { return trace(in_pConsole)->toPlainText().count("42\n") > nBefore; }, TestSupport::scaledTime(10000));
}

// The text "<no completer>" stands for no list at all, which keeps that case apart from an empty
// list.
QStringList TestCoreCommands::matches(CoreCommands* in_pConsole) const
{
    QCompleter* pCompleter = input(in_pConsole)->completer();
    auto* pModel = pCompleter ? qobject_cast<QStringListModel*>(pCompleter->model()) : nullptr;
    return pModel ? pModel->stringList() : QStringList{"<no completer>"};
}

void TestCoreCommands::restore(CoreCommands* in_pConsole, const QVariantMap& in_cValues)
{
    QSettings cDock(m_pLogs->filePath("dock.ini"), QSettings::IniFormat);
    QSettings cType(m_pLogs->filePath("restore.ini"), QSettings::IniFormat);
    // A test may restore more than once; without this, keys from the earlier call would still be
    // in the file and reach the console again.
    cType.clear();
    // A '/' in a key makes a settings group, so "MRUcommands/size" is the key "size" in the group
    // "MRUcommands".
    for (auto it = in_cValues.begin(); it != in_cValues.end(); ++it)
        cType.setValue(it.key(), it.value());
    in_pConsole->restoreState(cDock, cType);
}

QVariantMap TestCoreCommands::saved(CoreCommands* in_pConsole)
{
    const QString cPath = m_pLogs->filePath("saved.ini");
    // Keys left by an earlier call would otherwise look as if the console had just saved them.
    QFile::remove(cPath);
    QVariantMap cValues;
    {
        QSettings cDock(m_pLogs->filePath("dock.ini"), QSettings::IniFormat);
        QSettings cType(cPath, QSettings::IniFormat);
        in_pConsole->saveState(cDock, cType);
    }
    QSettings cType(cPath, QSettings::IniFormat);
    for (const QString& cKey : cType.allKeys())
        cValues.insert(cKey, cType.value(cKey));
    return cValues;
}

// ---- Session

void TestCoreCommands::refresh_data()
{
    QTest::addColumn<QString>("kit"); // "demo": the demo kit
    QTest::addColumn<QString>("canLock");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("running");

    // Without a kit there is nothing to start, so the button is disabled as well.
    QTest::newRow("no kit") << "" << "no" << "no" << "Open a project or attach to a device to use commands" << false
                            << false;
    QTest::newRow("locked") << "demo" << "yes" << "yes"
                            << "Current device must be unlocked before this session can be started" << false << false;
    // A lock blocks the session only when the device can be locked at all. With canLock "no", the
    // value of locked has no effect.
    QTest::newRow("locked, not lockable") << "demo" << "no" << "yes" << "Session Started" << true << true;
    QTest::newRow("lockable, unlocked") << "demo" << "yes" << "no" << "Session Started" << true << true;
    // The button stays enabled here, unlike in the row without a kit, but nothing runs.
    QTest::newRow("unknown kit") << "{00000000-0000-4000-8000-000000000000}" << "no" << "no"
                                 << "SDK doesn't support commands" << true << false;
}

void TestCoreCommands::refresh()
{
    QFETCH(QString, kit);
    QFETCH(QString, canLock);
    QFETCH(QString, locked);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    QFETCH(bool, running);

    CoreCommands* pConsole = makeConsole(kCommandsTab);
    // Changed after the console was made, so the refresh has to pick up the new values by itself.
    m_pServices->setKitURI(kit == "demo" ? m_cKit : kit.toStdString());
    m_pServices->setDeviceProperty("canLock", canLock.toStdString());
    m_pServices->setDeviceProperty("locked", locked.toStdString());
    refreshNow(pConsole);
    QVERIFY2(trace(pConsole)->toPlainText().contains(shown), qPrintable(trace(pConsole)->toPlainText()));
    // Looking up by the expected tooltip also checks that the button shows the right one of its
    // two meanings.
    QCOMPARE(button(pConsole, running ? "Stop Session" : "Start Session")->isEnabled(), enabled);
    QCOMPARE(process(pConsole)->isRunning(), running);
}

void TestCoreCommands::kitDefault_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QVariant>("restored"); // "Running", invalid when not restored
    QTest::addColumn<bool>("stopBetween");  // stopped by its button between two refreshes
    QTest::addColumn<bool>("running");

    QTest::newRow("kit default") << kCommandsTab << QVariant() << false << true;
    // The first refresh uses up the kit's default. The user then stops the session, and the second
    // refresh must not bring it back.
    QTest::newRow("kit default only once") << kCommandsTab << QVariant() << true << false;
    // A restored value, even false, takes precedence over the kit's default.
    QTest::newRow("restored stopped wins") << kCommandsTab << QVariant(false) << false << false;
    QTest::newRow("no kit default") << kBoardTab << QVariant() << false << false;
    QTest::newRow("restored running") << kBoardTab << QVariant(true) << false << true;
}

// A refresh with restart starts a session meant to run; the kit's default counts at the first one.
void TestCoreCommands::kitDefault()
{
    QFETCH(QString, tab);
    QFETCH(QVariant, restored);
    QFETCH(bool, stopBetween);
    QFETCH(bool, running);

    CoreCommands* pConsole = makeConsole(qPrintable(tab));
    // An invalid variant means that no state is restored at all. The restore has to come before
    // the first refresh, since that is where the default would count.
    if (restored.isValid())
        restore(pConsole, {{"Running", restored}});
    refreshNow(pConsole);
    if (stopBetween) {
        QVERIFY(process(pConsole)->isRunning());
        button(pConsole, "Stop Session")->click();
        QVERIFY(!process(pConsole)->isRunning());
    }
    // For rows without a stop in between, this second refresh checks that nothing changes; for the
    // stopped one it checks that the stop lasts.
    refreshNow(pConsole);
    QCOMPARE(process(pConsole)->isRunning(), running);
    QVERIFY(trace(pConsole)->toPlainText().contains(running ? "Session Started" : "Stopped Session"));
    QCOMPARE(button(pConsole, running ? "Stop Session" : "Start Session") != nullptr, true);
    // The saved value follows the outcome, so the next console would start in the same state.
    QCOMPARE(saved(pConsole).value("Running").toBool(), running);
}

void TestCoreCommands::variables_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("arguments");

    // The space and the semicolon would split the value, or start another command, if the line
    // went through a shell or were cut at spaces. Expected are exactly four arguments, the last
    // one being the whole text.
    QTest::newRow("device and target")
        << "device://sim/solo" << "my app;rm -rf x"
        << "argument: --device\nargument: device://sim/solo\nargument: --target\nargument: my app;rm -rf x\n";
    // The option is left out together with its value: no bare --device remains, which would take
    // --target as its value.
    QTest::newRow("not a device URI") << "sim/solo" << "app"
                                      << "argument: --target\nargument: app\n";
}

// Every value is one argument of its own, whatever it holds.
void TestCoreCommands::variables()
{
    QFETCH(QString, device);
    QFETCH(QString, target);
    QFETCH(QString, arguments);

    // Set before the start, because the tool gets its arguments only when it is started.
    m_pServices->setDeviceURI(device.toStdString());
    m_pServices->setDeviceProperty("target", target.toStdString());
    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    // The tool's own function prints each argument it received on a line starting with "argument:
    // ".
    paste(pConsole, "arguments()\n");
    QVERIFY(settle(pConsole));
    const QString cText = trace(pConsole)->toPlainText();
    QVERIFY2(cText.contains(arguments), qPrintable(cText));
    // The contains() check alone would accept extra arguments. In the second row, a --device with
    // its value would give 4 lines instead of 2.
    QCOMPARE(cText.count("argument: "), arguments.count("argument: "));
}

void TestCoreCommands::output_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("answer") << QStringList{"1+1"} << QStringList{"1+1\n2\n"} << QStringList{">>>"};
    // The pieces join to "a>>> b... c" in the tool; with ">>> " and "... " taken out, "abc"
    // remains. The text is built from parts so that the echoed source line contains neither prompt
    // itself.
    QTest::newRow("prompts inside output") << QStringList{"print('a>' + '>> b.' + '.. c')"} << QStringList{"\nabc\n"}
                                           << QStringList{">>>", "..."};
    // The empty third line closes the block, and only then does the interpreter run it and print
    // 25.
    QTest::newRow("continued statement") << QStringList{"if True:", "  5*5", ""} << QStringList{"\n25\n"}
                                         << QStringList{"..."};
    // Text that follows the zero byte is not shown.
    QTest::newRow("zero byte") << QStringList{"zerobyte()"} << QStringList{"before"} << QStringList{"after"};
    // The form feed clears what was in the trace, so the earlier 1+1 is gone, while the note about
    // the session is there once.
    QTest::newRow("form feed") << QStringList{"1+1", "formfeed()"} << QStringList{"Session Started"}
                               << QStringList{"1+1", "cleared"};
    // Neither the echo nor the output may show these texts, and the session has to go on: the
    // answer to 3+3 proves that the tool still runs.
    QTest::newRow("exit() inside a line") << QStringList{"print('exit()')", "print('quit()' * 2)", "3+3"}
                                          << QStringList{"3+3\n6\n"} << QStringList{"exit()", "quit()"};
    QTest::newRow("standard error") << QStringList{"1/0"} << QStringList{"ZeroDivisionError"} << QStringList();
}

void TestCoreCommands::output()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    // One line at a time, as typed: the output of one line is read before the next is sent.
    for (const QString& cLine : lines) {
        type(pConsole, cLine);
        // Return has to empty the input line at once, without waiting for the tool.
        QVERIFY(input(pConsole)->text().isEmpty());
        QTest::qWait(300);
    }
    const auto allShown = [&] {
        return std::all_of(shown.begin(), shown.end(),
                           [&](const QString& in_cText) { return trace(pConsole)->toPlainText().contains(in_cText); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allShown(), TestSupport::scaledTime(10000));
    QTest::qWait(300); // standard error shows 100 ms after its last chunk
    const QString cText = trace(pConsole)->toPlainText();
    // Exactly one occurrence, so that output shown twice fails as well as missing output.
    for (const QString& cShown : shown)
        QVERIFY2(cText.count(cShown) == 1, qPrintable(cShown + " in:\n" + cText));
    for (const QString& cHidden : hidden)
        QVERIFY2(!cText.contains(cHidden), qPrintable(cHidden + " in:\n" + cText));
}

void TestCoreCommands::outputKeptWhileTheKitStays_data()
{
    QTest::addColumn<QString>("kit"); // "demo": the demo kit
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("shown");
    // The same URI is set again, as on a reconnect; the console has to notice that nothing
    // changed.
    QTest::newRow("same kit (a reconnect)") << "demo" << true << "42";
    QTest::newRow("another kit") << "{00000000-0000-4000-8000-000000000000}" << false << "SDK doesn't support commands";
    QTest::newRow("no kit") << "" << false << "Open a project or attach to a device to use commands";
}

// The update after a change of the session: the output so far stays while the kit stays; another kit or none
// shows its note instead.
void TestCoreCommands::outputKeptWhileTheKitStays()
{
    QFETCH(QString, kit);
    QFETCH(bool, kept);
    QFETCH(QString, shown);
    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    // Leaves "6*7" and its answer in the trace as a mark, which the last check looks for after the
    // refresh.
    QVERIFY(settle(pConsole));
    m_pServices->setKitURI(kit == "demo" ? m_cKit : kit.toStdString());
    refreshNow(pConsole);
    const QString cText = trace(pConsole)->toPlainText();
    QVERIFY2(cText.contains(shown), qPrintable(cText));
    QCOMPARE(cText.contains(QStringLiteral("6*7\n42\n")), kept);
}

void TestCoreCommands::toolRestartedOnlyForAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("restarted");
    QTest::newRow("none (a lost connection, new symbols)") << "none" << false;
    QTest::newRow("a device property") << "property" << true;
    QTest::newRow("the device") << "device" << true;
    QTest::newRow("Restart") << "restart" << true;
    QTest::newRow("other symbol files") << "symbols" << true;
    // New symbol files do not restart the tool while the link is down; the same change with the
    // link up does, in the row before.
    QTest::newRow("other symbol files while the link is down") << "symbols, link down" << false;
    // The URI stays the same and only the folder differs, so comparing URIs alone would miss this
    // change.
    QTest::newRow("the kit in another folder") << "kit moved" << true;
}

// The update after a change of the session restarts a running tool only when what it was started with changed,
// or on Restart; otherwise the tool, its state and its output go on.
void TestCoreCommands::toolRestartedOnlyForAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, restarted);
    m_pServices->setDeviceProperty("target", "app");
    // These rows run on a kit of their own whose console takes the ELF files.
    const bool bElfKit = change.startsWith("symbols") || change == "kit moved";
    if (bElfKit) {
        m_pServices->setKitURI(m_cElfKit);
        // The symbol manager and its first file have to be in place before the tool starts. Then
        // cpu0 is part of the first start and only the later cpu1 is a change. The ELF files are
        // names only; this test does not create them.
        m_pSymbols = std::make_unique<SymbolManager>(m_pServices.get());
        m_pServices->setSymbolManager(m_pSymbols.get());
        m_pSymbols->addSymbolFile("cpu0", m_cSandbox.filePath("a.elf").toStdString());
    }
    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    // A variable lives only inside the tool process, so it shows later whether the same process
    // still answers.
    paste(pConsole, "x = 6*7\n");
    QVERIFY(settle(pConsole));
    if (bElfKit) {
        // Makes sure that the ELF file really reached the tool. Otherwise the row that expects no
        // restart could pass merely because symbols play no part.
        paste(pConsole, "arguments()\n");
        QVERIFY(QTest::qWaitFor([&] { return trace(pConsole)->toPlainText().contains("argument: cpu0:"); },
                                TestSupport::scaledTime(10000)));
    }
    if (change.startsWith("symbols")) {
        // The link state has to be set before the file is added, so that the change happens while
        // the link is down.
        m_pServices->setLinkDown(change.endsWith("link down"));
        m_pSymbols->addSymbolFile("cpu1", m_cSandbox.filePath("b.elf").toStdString());
    } else if (change == "kit moved") {
        // The same kit registered from another folder.
        const QString cMoved = m_cSandbox.filePath("elfkit-moved");
        QVERIFY(Morvanth::Common::File::copyDirectory(m_cSandbox.filePath("elfkit").toStdString(), cMoved.toStdString(),
                                                      true, {}, nullptr, nullptr) > 0);
        // Only one kit can hold the URI, so the old registration goes before the copy is added. It
        // is not put back: from here on m_cElfKit names the copy, which is fine as long as this
        // stays the last row that uses it.
        QVERIFY(Configurations::instance()->removeKit(Configurations::instance()->findKit(m_cElfKit)));
        const Configurations::Kit* pMoved = Configurations::instance()->addKit(cMoved.toStdString());
        QVERIFY(pMoved && pMoved->info.uri == m_cElfKit);
    } else if (change == "property")
        m_pServices->setDeviceProperty("target", "probe");
    else if (change == "device")
        m_pServices->setDeviceURI("device://sim/dual");
    else if (change == "restart")
        button(pConsole, "Restart")->click();
    refreshNow(pConsole);
    // A restart keeps the trace, so the notes of both sessions are there. This note is written
    // during the refresh and needs no waiting; the greeting below comes from the tool and does.
    QCOMPARE(trace(pConsole)->toPlainText().count("Session Started"), restarted ? 2 : 1);
    QVERIFY(QTest::qWaitFor([&] { return trace(pConsole)->toPlainText().count("Simulated kit console") == (restarted ? 2 : 1); },
                            TestSupport::scaledTime(10000)));
    paste(pConsole, "print(x)\n");
    // The same process still knows x and prints 42; a fresh one has no such name.
    const QString cAnswer = restarted ? "NameError" : "print(x)\n42\n";
    QVERIFY2(QTest::qWaitFor([&] { return trace(pConsole)->toPlainText().contains(cAnswer); }, TestSupport::scaledTime(10000)),
             qPrintable(trace(pConsole)->toPlainText()));
}

// Complete lines are sent and stored, the rest replaces the input line; carriage returns are dropped.
void TestCoreCommands::paste()
{
    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    QTest::keyClicks(input(pConsole), "typed");
    // Two lines are complete and get sent; "3+" has no line end and takes the place of "typed" in
    // the input line.
    paste(pConsole, "1+1\r\n2+2\n3+");
    QCOMPARE(input(pConsole)->text(), QString("3+"));
    QVERIFY(settle(pConsole));
    const QString cText = trace(pConsole)->toPlainText();
    // Both lines are echoed first, one after the other, and their answers 2 and 4 follow.
    QVERIFY2(cText.contains("1+1\n2+2\n") && cText.contains("2\n4\n"), qPrintable(cText));
    QVERIFY(!cText.contains("typed"));
    QCOMPARE(saved(pConsole).value("MRUcommands/size").toInt(), 3); // with "6*7"
    // Number 0 is the oldest command.
    QCOMPARE(saved(pConsole).value("MRUcommands/command0").toString(), QString("1+1"));
}

void TestCoreCommands::history_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("keys"); // U: Up, D: Down
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");

    QStringList c51;
    // Makes 51 commands, c0 to c50. With room for 50, c0 drops out, and 50 presses of Up go from
    // c50 back to c1.
    for (int i = 0; i <= 50; ++i)
        c51 << QString("c%1").arg(i);
    QTest::newRow("51 commands, up to the oldest") << c51 << QString(50, 'U') << "c1" << 50;
    QTest::newRow("up stays at the oldest") << QStringList{"a", "b"} << "UUUU" << "a" << 2;
    QTest::newRow("up and down") << QStringList{"a", "b"} << "UUD" << "b" << 2;
    // The first Down moves past b, the newest, to an empty line, and the second one stays there.
    QTest::newRow("down past the newest") << QStringList{"a", "b"} << "UDD" << "" << 2;
    // A command equal to the newest one is not stored again, hence 2 and not 3.
    QTest::newRow("newest sent again") << QStringList{"a", "b", "b"} << "U" << "b" << 2;
    // Only the newest entry is compared, so the second "a" is stored and the list is a, b, a. Two
    // presses of Up then reach "b".
    QTest::newRow("older sent again") << QStringList{"a", "b", "a"} << "UU" << "b" << 3;
    QTest::newRow("empty history") << QStringList() << "U" << "" << 0;
    QTest::newRow("empty lines not stored") << QStringList{"", "a", ""} << "UU" << "a" << 1;
}

void TestCoreCommands::history()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, stored);

    // No session is needed, since lines are stored even when they cannot be sent.
    CoreCommands* pConsole = makeConsole(kBoardTab);
    for (const QString& cCommand : commands)
        type(pConsole, cCommand);
    for (const QChar cKey : keys)
        QTest::keyClick(input(pConsole), cKey == 'U' ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(input(pConsole)->text(), shown);
    QCOMPARE(saved(pConsole).value("MRUcommands/size").toInt(), stored);
}

void TestCoreCommands::missingTool()
{
    // The message list is shared by the whole run, so only what is added after this count belongs
    // to this test.
    const int nMessages = Core::MessageManager::messages().size();
    CoreCommands* pConsole = makeConsole(kCommandsTab, m_cBrokenKit);
    // The Commands tab starts by itself, so the refresh alone makes the failing attempt.
    refreshNow(pConsole);
    const QString cText = trace(pConsole)->toPlainText();
    QVERIFY2(cText.contains("Stopped Session") && cText.contains("missing does not exist"), qPrintable(cText));
    QVERIFY(!cText.contains("Session Started"));
    QVERIFY(button(pConsole, "Start Session"));
    QVERIFY(!button(pConsole, "Restart")->isEnabled());
    const QString cMessages = Core::MessageManager::messages().mid(nMessages).join('\n');
    QVERIFY2(cMessages.contains("ERROR: File '") && cMessages.contains("could not be found"), qPrintable(cMessages));
    // A failed start also takes back the wish to run, so it is not saved for the next console.
    QCOMPARE(saved(pConsole).value("Running").toBool(), false);
}

// A line typed while no tool runs is not sent: the console says so, and the line is kept in the history.
void TestCoreCommands::commandWithoutSessionIsReported()
{
    CoreCommands* pConsole = makeConsole(kBoardTab);
    QVERIFY(!process(pConsole)->isRunning());
    type(pConsole, "1+1");
    QVERIFY2(trace(pConsole)->toPlainText().contains("the command was not sent"), qPrintable(trace(pConsole)->toPlainText()));
    QTest::keyClick(input(pConsole), Qt::Key_Up);
    QCOMPARE(input(pConsole)->text(), QString("1+1"));

    // This makes a new console with an empty trace, so the note checked at the end cannot stem
    // from the first part.
    pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    type(pConsole, "1+1");
    QVERIFY(settle(pConsole));
    QVERIFY(!trace(pConsole)->toPlainText().contains("the command was not sent"));
}

void TestCoreCommands::toolEndsByItself()
{
    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    paste(pConsole, "import sys\nsys.exit(3)\n");
    QTRY_VERIFY_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains("exit code 3"), TestSupport::scaledTime(10000));
    const QString cText = trace(pConsole)->toPlainText();
    // The Board tab already wrote "Stopped Session" at its first refresh. The last occurrence is
    // the one that belongs to the end of the tool, and the exit code has to stand before it.
    QVERIFY2(cText.indexOf("exit code 3") < cText.lastIndexOf("Stopped Session"), qPrintable(cText));
    QVERIFY(button(pConsole, "Start Session"));
    button(pConsole, "Start Session")->click();
    QVERIFY(process(pConsole)->isRunning());
}

// ---- Completion

void TestCoreCommands::tokenStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");

    QTest::newRow("call argument") << "foo(ba" << "ba";
    QTest::newRow("attribute") << "os.pa" << "os.pa";
    // A closing bracket does not end the token; it begins after the last "(", here at index 4.
    QTest::newRow("after a call") << "foo(x).ba" << "x).ba";
    QTest::newRow("slice") << "d[1:" << "";
    QTest::newRow("empty") << "" << "";
    // Neither the spaces nor the "=" cut the text, so the token is the whole line.
    QTest::newRow("assignment") << "x = os.pa" << "x = os.pa";
    // The cut comes right after the ":", so the space behind it belongs to the token.
    QTest::newRow("dictionary") << "{'a': b.c" << " b.c";
}

void TestCoreCommands::tokenStart()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    // A start equal to the length of the text gives an empty token, as for "d[1:".
    QCOMPARE(text.mid(CoreCommands::completionTokenStart(text)), token);
}

void TestCoreCommands::completion_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("typed"); // each typed after the answer to the one before
    QTest::addColumn<QStringList>("matches");

    QTest::newRow("global names") << "" << QStringList{"formf"} << QStringList{"formfeed()"};
    // The tool is asked for the token "formf" only, but the list has to hold whole lines, with the
    // "len(" in front put back.
    QTest::newRow("call argument: the whole line") << "" << QStringList{"len(formf"} << QStringList{"len(formfeed()"};
    QTest::newRow("attributes by '.'") << "k = type('K', (), {})()\nk.alpha = 1\nk.alps = 2\nk.beta = 3\n"
                                       << QStringList{"k.al"} << QStringList{"k.alpha", "k.alps"};
    // Replacing global_matches in the tool lets the row dictate the reply, which arrives as b, a,
    // b and is expected sorted with one b.
    QTest::newRow("sorted without duplicates") << "Norkcompleter.global_matches = lambda t: ['b', 'a', 'b']\n"
                                               << QStringList{"x"} << QStringList{"a", "b"};
    // The texts add up in the input line, so the second request asks for "kz" and gets an empty
    // list. The earlier list stays.
    QTest::newRow("empty reply keeps the list")
        << "Norkcompleter.global_matches = lambda t: ['kept'] if t == 'k' else []\n" << QStringList{"k", "z"}
        << QStringList{"kept"};
    // The printed reply is "['b'] [". With an opening bracket after the last closing one it counts
    // as unfinished, so no list is set.
    QTest::newRow("last '[' after the last ']': no reply yet")
        << "Norkcompleter.global_matches = lambda t: \"['b'] [\"\n" << QStringList{"x"}
        << QStringList{"<no completer>"};
    // The object that answers the requests is deleted. The next request has to set it up again
    // without an error in the trace.
    QTest::newRow("lost completer made again") << "del Norkcompleter\n" << QStringList{"formf"}
                                               << QStringList{"formfeed()"};
}

void TestCoreCommands::completion()
{
    QFETCH(QString, setUp);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, matches);

    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    if (!setUp.isEmpty())
        paste(pConsole, setUp);
    QVERIFY(settle(pConsole));
    for (const QString& cText : typed) {
        QTest::keyClicks(input(pConsole), cText);
        // Leaves time for the reply, so that the next text is a request of its own and not merged
        // with this one.
        QTest::qWait(700);
    }
    // The fetched column hides the method of the same name, hence this->.
    QTRY_COMPARE_WITH_TIMEOUT(this->matches(pConsole), matches, TestSupport::scaledTime(10000));
    // An error would come through standard error, which is shown with a delay, so the check waits
    // for it.
    QTest::qWait(300);
    QVERIFY2(!trace(pConsole)->toPlainText().contains("Error"), qPrintable(trace(pConsole)->toPlainText()));
}

void TestCoreCommands::completionRequests_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("requests");

    // "a" is asked for at once. "b" and "c" arrive while that request is open and lead to a single
    // further one for the text as it stands then.
    QTest::newRow("keys meanwhile: one more request") << kCommandsTab << "abc" << "['a', 'abc'] True";
    // Nothing is asked for once the text starts a string, though the completion module is still
    // set up.
    QTest::newRow("quote: no request") << kCommandsTab << "'ab" << "[] True";
    QTest::newRow("completion off") << kBoardTab << "abc" << "[] False";
}

// What the tool was asked, and whether the completion module was set up in it.
void TestCoreCommands::completionRequests()
{
    QFETCH(QString, tab);
    QFETCH(QString, typed);
    QFETCH(QString, requests);

    CoreCommands* pConsole = startedConsole(qPrintable(tab));
    QVERIFY(pConsole);
    paste(pConsole, "calls = []\nclass N:\n  def global_matches(self, t): calls.append(t); return []\n\n"
                    "set_up = 'rlcompleter' in dir()\nNorkcompleter = N()\n");
    QVERIFY(settle(pConsole));
    QTest::keyClicks(input(pConsole), typed);
    QTest::qWait(500);
    // Pasted, so that asking for the record does not add a request to it.
    paste(pConsole, "print(calls, set_up)\n");
    QTRY_VERIFY2_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains(requests + "\n"),
                              qPrintable(trace(pConsole)->toPlainText()), TestSupport::scaledTime(10000));
}

// A request without an answer in time ends; a request asked for meanwhile follows it, and the late answer
// goes to the trace.
void TestCoreCommands::completionTimeout()
{
    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    // append() and sleep() both return None, so "or" runs through to the list: each request is
    // recorded, takes 2.5 seconds and then answers ['slow'].
    paste(pConsole, "import time\ncalls = []\n"
                    "Norkcompleter.global_matches = lambda t: calls.append(t) or time.sleep(2.5) or ['slow']\n");
    QVERIFY(settle(pConsole));
    QTest::keyClicks(input(pConsole), "ab");
    QTRY_VERIFY_WITH_TIMEOUT(matches(pConsole) == QStringList{"slow"}, TestSupport::scaledTime(10000));
    QTRY_VERIFY_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains("['slow']"), TestSupport::scaledTime(10000));
    paste(pConsole, "print(calls)\n");
    // Exactly two requests: "ab" waited for the end of the first one and was not asked for
    // repeatedly.
    QTRY_VERIFY_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains("['a', 'ab']\n"), TestSupport::scaledTime(10000));
}

void TestCoreCommands::answerWhileCompleting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("answer") << "1+1" << "1+1\n2\n";
    QTest::newRow("printed text") << "print('done')" << "print('done')\ndone\n";
}

// A line typed at once and entered while its completions are still being asked for: its answer is shown
// once, whether it reaches the console before or after the replies.
void TestCoreCommands::answerWhileCompleting()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);

    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    QVERIFY(settle(pConsole));
    // Typed on the tab with completion, so requests may still be open when Return sends the line.
    type(pConsole, line);
    QTRY_VERIFY2_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains(shown),
                              qPrintable(trace(pConsole)->toPlainText()), TestSupport::scaledTime(10000));
    // Leaves time for late replies, which could bring the same output a second time.
    QTest::qWait(2500);
    QCOMPARE(trace(pConsole)->toPlainText().count(shown), 1);
}

// ---- Log

void TestCoreCommands::nextLogFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("next");

    QTest::newRow("first") << "/logs/Commands.log" << "/logs/Commands1.log";
    QTest::newRow("carry") << "/logs/Commands9.log" << "/logs/Commands10.log";
    // The number is read as a value, so 007 becomes 8 and not 008.
    QTest::newRow("leading zeros") << "/logs/Commands007.log" << "/logs/Commands8.log";
    // The number goes before the first dot of the file name, so the whole ".console.log" counts as
    // the suffix.
    QTest::newRow("complete suffix") << "/logs/my.console.log" << "/logs/my1.console.log";
    QTest::newRow("no suffix") << "/logs/Commands" << "/logs/Commands1";
    // Dots in the folder's name play no part.
    QTest::newRow("dotted folder") << "/my.logs/Commands3" << "/my.logs/Commands4";
}

void TestCoreCommands::nextLogFilename()
{
    QFETCH(QString, name);
    QFETCH(QString, next);
    QCOMPARE(CoreCommands::nextLogFilename(name), next);
}

void TestCoreCommands::sessionPolicies_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("before"); // what the written file holds before the header

    // Taken names are skipped: Commands.log and Commands1.log exist, so the log goes to
    // Commands2.log.
    QTest::newRow("new name") << 0 << QStringList{"Commands.log", "Commands1.log"} << "Commands2.log" << "";
    QTest::newRow("clear") << 1 << QStringList{"Commands.log"} << "Commands.log" << "";
    QTest::newRow("append") << 2 << QStringList{"Commands.log"} << "Commands.log" << "old\n";
    QTest::newRow("outside the range counts as new name") << 3 << QStringList{"Commands.log"} << "Commands1.log"
                                                          << "";
}

void TestCoreCommands::sessionPolicies()
{
    QFETCH(int, policy);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    QFETCH(QString, before);

    for (const QString& cName : existing)
        TestSupport::writeBytes(m_pLogs->filePath(cName), "old\n");
    CoreCommands* pConsole = makeConsole(kBoardTab);
    restore(pConsole, {{"LogFilename", m_pLogs->filePath("Commands.log")}, {"LogSession", policy}});
    // Text standing in the input line when logging starts is expected in the log right after the
    // header.
    QTest::keyClicks(input(pConsole), "typed");
    button(pConsole, "Start Logging")->click();
    QVERIFY(button(pConsole, "Stop Logging"));
    const QString cText = fileText(m_pLogs->filePath(written));
    // Cutting off the old content first puts the header at the start of the text, where s_cHeader
    // matches. The end check shows that nothing else was written.
    QVERIFY2(cText.startsWith(before) && s_cHeader.match(cText.mid(before.size())).hasMatch()
                 && cText.endsWith("\n------------------\ntyped"),
             qPrintable(cText));
    // The setting names the file in use, not the one that was asked for.
    QCOMPARE(saved(pConsole).value("LogFilename").toString(), m_pLogs->filePath(written));
    for (const QString& cName : existing)
        if (cName != written)
            QCOMPARE(fileText(m_pLogs->filePath(cName)), QString("old\n"));
}

void TestCoreCommands::limitPolicies_data()
{
    QTest::addColumn<int>("overflow");
    QTest::addColumn<QString>("next"); // the file after the limit

    QTest::newRow("new file") << 0 << "Commands1.log";
    QTest::newRow("discard") << 1 << "Commands.log";
}

// The chunk that passes the limit still goes to the old file; the next file starts with a header.
void TestCoreCommands::limitPolicies()
{
    QFETCH(int, overflow);
    QFETCH(QString, next);

    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    // Restoring "Logging" as true starts logging at once, without the button. The limit is in
    // bytes.
    restore(pConsole, {{"LogFilename", m_pLogs->filePath("Commands.log")}, {"LogSize", 100},
                       {"LogOverflow", overflow}, {"Logging", true}});
    QVERIFY(button(pConsole, "Stop Logging"));
    // The echoed command holds only one x, so a run of 150 can only be the output, which passes
    // the limit of 100.
    paste(pConsole, "print('x' * 150)\n");
    QTRY_VERIFY_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains(QString(150, 'x')), TestSupport::scaledTime(10000));
    // Its answer comes after the limit was passed and therefore has to land in the next file.
    QVERIFY(settle(pConsole));
    const QString cNext = fileText(m_pLogs->filePath(next));
    const QRegularExpressionMatch cHeader = s_cHeader.match(cNext);
    QVERIFY2(cHeader.hasMatch() && !cNext.contains("xxx") && cNext.mid(cHeader.capturedLength()).contains("42\n"),
             qPrintable(cNext));
    // With the discard policy the same file is used again, so the old content is gone and only the
    // new-file row can look for it.
    if (overflow == 0)
        QVERIFY(fileText(m_pLogs->filePath("Commands.log")).contains(QString(150, 'x') + "\n"));
    QCOMPARE(saved(pConsole).value("LogFilename").toString(), m_pLogs->filePath(next));
}

// What follows a completion reply, and what was gathered when a request timed out, reach the log.
void TestCoreCommands::completionOutputLogged()
{
    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    button(pConsole, "Start Logging")->click();
    // For "a" the reply comes first and "after" follows 20 ms later from a timer; for other texts
    // "partial" is printed and the reply is held back for 2.5 seconds. Both words are joined from
    // two parts, so the echo of this source cannot be taken for the output.
    paste(pConsole, "import threading, time\n"
                    "def late(t):\n  threading.Timer(0.02, lambda: print('aft' + 'er', flush=True)).start()\n"
                    "  return ['a'] if t == 'a' else print('part' + 'ial', flush=True) or time.sleep(2.5) or []\n\n"
                    "Norkcompleter.global_matches = late\n");
    QVERIFY(settle(pConsole));
    QTest::keyClicks(input(pConsole), "a");
    QTRY_VERIFY_WITH_TIMEOUT(trace(pConsole)->toPlainText().contains("after"), TestSupport::scaledTime(10000));
    QTRY_VERIFY_WITH_TIMEOUT(fileText(m_pLogs->filePath("Commands.log")).contains("after\n"), TestSupport::scaledTime(10000));
    // The reply itself belongs to the completion and is kept out of the log.
    QVERIFY(!fileText(m_pLogs->filePath("Commands.log")).contains("['a']"));

    // Empties the line so that the next request asks for "b", which takes the slow branch.
    input(pConsole)->clear();
    QTest::keyClicks(input(pConsole), "b");
    QTRY_VERIFY_WITH_TIMEOUT(fileText(m_pLogs->filePath("Commands.log")).contains("partial\n"), TestSupport::scaledTime(10000));
    // What was gathered until the timeout is logged but not shown in the trace.
    QVERIFY2(!trace(pConsole)->toPlainText().contains("partial"), qPrintable(trace(pConsole)->toPlainText()));
}

void TestCoreCommands::unopenableLog()
{
    // A plain file stands where the path needs a folder, so opening the log below it cannot
    // succeed whatever the user's rights.
    TestSupport::writeBytes(m_pLogs->filePath("file"), "a file, not a folder\n");
    CoreCommands* pConsole = makeConsole(kBoardTab);
    const QString cName = m_pLogs->filePath("file/Commands.log");
    // The name is accepted here; the failure shows only when logging starts.
    QVERIFY(pConsole->setLogFilename(cName));
    button(pConsole, "Start Logging")->click();
    // The button has to keep its "Start" meaning, as no log is open.
    QVERIFY(button(pConsole, "Start Logging"));
    QVERIFY(!button(pConsole, "Stop Logging"));
    QVERIFY2(trace(pConsole)->toPlainText().contains("Cannot open the log file " + cName + ": "),
             qPrintable(trace(pConsole)->toPlainText()));
    QCOMPARE(saved(pConsole).value("Logging").toBool(), false);
}

void TestCoreCommands::clearLog_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("keep the file") << false;
    QTest::newRow("delete the file") << true;
}

void TestCoreCommands::clearLog()
{
    QFETCH(bool, yes);

    CoreCommands* pConsole = startedConsole(kBoardTab);
    QVERIFY(pConsole);
    button(pConsole, "Start Logging")->click();
    QVERIFY(settle(pConsole));
    TestSupport::DialogAnswerer cDialogs;
    // Set up before the click that opens the question, so the answer is ready when the dialog
    // appears.
    cDialogs.button(yes ? QMessageBox::Yes : QMessageBox::No).withText("Commands.log");
    button(pConsole, "Clear Log")->click();
    QVERIFY(cDialogs.wait());
    // The trace is cleared whichever answer is given; the answer decides only about the file.
    QVERIFY(!trace(pConsole)->toPlainText().contains("42"));
    QVERIFY(trace(pConsole)->toPlainText().contains("Session Started"));
    const QString cText = fileText(m_pLogs->filePath("Commands.log"));
    const QRegularExpressionMatch cHeader = s_cHeader.match(cText);
    QVERIFY(cHeader.hasMatch());
    // After Yes the file starts again with a header and holds no 42; after No the earlier content
    // is still there.
    QCOMPARE(cText.mid(cHeader.capturedLength()).contains("42"), !yes);
    QVERIFY(button(pConsole, "Stop Logging"));
}

// Accepting unchanged keeps the byte limit; a stored per-session policy outside the range counts as 0.
void TestCoreCommands::settingsDialog()
{
    CoreCommands* pConsole = makeConsole(kBoardTab);
    // 1500000 is a whole number neither of millions nor of units of 1024, so a dialog that rounds
    // the limit would change it.
    restore(pConsole, {{"LogSize", 1500000}, {"LogSession", 7}, {"LogOverflow", 1}});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.accept().withText("Log Settings");
    button(pConsole, "Settings")->click();
    QVERIFY(cDialogs.wait());
    const QVariantMap cSaved = saved(pConsole);
    QCOMPARE(cSaved.value("LogSize").toULongLong(), quint64(1500000));
    QCOMPARE(cSaved.value("LogSession").toInt(), 0);
    QCOMPARE(cSaved.value("LogOverflow").toInt(), 1);

    // Leaving the dialog by reject() must not write its values back, so the limit restored below
    // has to survive.
    cDialogs.run([](QWidget* in_pDialog) { static_cast<QDialog*>(in_pDialog)->reject(); });
    restore(pConsole, {{"LogSize", 3000000}});
    button(pConsole, "Settings")->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(saved(pConsole).value("LogSize").toULongLong(), quint64(3000000));
}

// Saved by one console, restored by another and saved again: every key the same.
void TestCoreCommands::savedState()
{
    // LogSession is 2, append, so that the log name can stay the same: state.log already exists
    // when the second console starts logging, and the policy for new names would pick another
    // file.
    const QVariantMap cState{{"Logging", true},
                             {"Running", true},
                             {"LogFilename", m_pLogs->filePath("state.log")},
                             {"LogSize", 2500000},
                             {"LogSession", 2},
                             {"LogOverflow", 1},
                             {"MRUcommands/size", 3},
                             {"MRUcommands/command0", "first"},
                             {"MRUcommands/command1", "second"},
                             {"MRUcommands/command2", "third"}};
    CoreCommands* pFirst = makeConsole(kBoardTab);
    restore(pFirst, cState);
    // Starts the session asked for by "Running", so the value saved next is that of a running
    // console.
    refreshNow(pFirst);
    const QVariantMap cSaved = saved(pFirst);
    // A QVariantMap keeps its keys sorted, so this finds both missing and additional keys whatever
    // order they were saved in.
    QCOMPARE(cSaved.keys(), cState.keys());
    for (const QString& cKey : cState.keys())
        QVERIFY2(cSaved.value(cKey).toString() == cState.value(cKey).toString(), qPrintable(cKey));

    // makeConsole() would construct the second console before destroying the first. Ending the
    // first one here keeps both from using the same log file at once.
    m_pConsole.reset();
    CoreCommands* pSecond = makeConsole(kBoardTab);
    restore(pSecond, cSaved);
    refreshNow(pSecond);
    QCOMPARE(saved(pSecond), cSaved);
    QTest::keyClick(input(pSecond), Qt::Key_Up);
    QCOMPARE(input(pSecond)->text(), QString("third"));
}

// The console of a running tool with its completion popup, for a look by eye.
void TestCoreCommands::picture()
{
    CoreCommands* pConsole = startedConsole(kCommandsTab);
    QVERIFY(pConsole);
    pConsole->resize(700, 320);
    pConsole->show();
    // These are the tooltips of a running session that is not logging. A missing icon resource
    // gives a null pixmap.
    for (const char* cToolTip : {"Stop Session", "Restart", "Start Logging", "Show Log Folder", "Clear Log",
                                    "Settings"})
        QVERIFY2(!button(pConsole, cToolTip)->icon().pixmap(16).isNull(), qPrintable(cToolTip));
    paste(pConsole, "import os\nprint 'answer:', 6*7\n");
    QVERIFY(settle(pConsole));
    QTest::keyClicks(input(pConsole), "os.pa");
    QTRY_VERIFY_WITH_TIMEOUT(input(pConsole)->completer() && input(pConsole)->completer()->popup()->isVisible(),
                             TestSupport::scaledTime(10000));
    QTest::qWait(200);
    // The popup is a window of its own: drawn onto the console's picture where it stands.
    QAbstractItemView* pPopup = input(pConsole)->completer()->popup();
    // The popup's position in the console's coordinates; it can be negative or lie beyond the
    // console's edge.
    const QPoint cOffset = pPopup->mapToGlobal(QPoint()) - pConsole->mapToGlobal(QPoint());
    // Covers both windows. A popup of 200 x 100 at (60, 300) under a console of 700 x 320 gives an
    // area of 700 x 400.
    const QRect cArea = pConsole->rect().united(QRect(cOffset, pPopup->size()));
    QPixmap cPicture(cArea.size());
    cPicture.fill(Qt::white);
    QPainter cPainter(&cPicture);
    // Shifted by the corner of the area: if the popup begins at x = -10, the console is drawn at x
    // = 10.
    cPainter.drawPixmap(-cArea.topLeft(), pConsole->grab());
    cPainter.drawPixmap(cOffset - cArea.topLeft(), pPopup->grab());
    // The painter has to be finished before the pixmap it draws on is saved.
    cPainter.end();
    QVERIFY(cPicture.save(QStringLiteral(CONSOLE_PICTURE)));
}

// Provides main(). The moc file is included below because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_MAIN(TestCoreCommands)
#include "tst_corecommands.moc"
