/*
 * Drives the source agent through real text editors, a debug manager and two simulated cores, and
 * checks the marks, breakpoints, actions, tool tips and help it produces. The host window, editor
 * factories and code model live for the whole run, while each test function or data row gets a new
 * kit copy and a new manager. A typical test attaches the cores, stops cpu0 at a known line of
 * demo.c, opens the source, moves the cursor or edits, and compares the agent's state. The stop
 * goes straight to the core's debug interface, so it adds nothing to the breakpoint list under
 * test. Line numbers count from one, while text blocks and columns count from zero.
 */
#include "ShippedKit.h"
#include "HostTestMain.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"
#include "RecycledBreakpoint.h"

#include "common/RemotePathCache.h"
#include "common/UserSettings.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/InfoBar.h"
#include "coreplugin/internal/MainWindow.h"
#include "cpptools/CppToolsPlugin.h"
#include "cpptools/Document.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SourceTracepoint.h"
#include "resources/Resources.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"
#include "utils/ToolTip.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugActions.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/editors/AsmEditor.h"
#include "vrn/editors/AsmEditorFactory.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/disassembler/DisassemblerView.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTreeWidget>

#include <memory>

using Morvanth::Debugger::DebugEngine;
using Morvanth::Debugger::ELF;
using Morvanth::Vrn::Debugger::DebugActions;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Editors::SourceAgent;
using TestSupport::EngineFixture;
using CORE_DEBUG = Morvanth::Device::CORE_DEBUG;

namespace {

// Gives null when no command is registered under the id. Tests that hold a local variable of the
// same name have to call it as ::command.
QAction* command(const char* in_pId)
{
    Core::Command* pCommand = Core::ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace

// The source agent with the host's editors and the Debug mode's manager on a copy of the demo kit.
class TestSourceAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void expressions_data();
    void expressions();
    void expressionUnderThePosition_data();
    void expressionUnderThePosition();
    void breakpointFollowsInsertedLines();
    void movedBreakpointSavedAndLoaded();
    void reloadKeepsTheMarksAndTheStoredLine_data();
    void reloadKeepsTheMarksAndTheStoredLine();
    void marksRedrawnAtOnce();
    void addressBreakpointMarks_data();
    void addressBreakpointMarks();
    void closingTheEditorTakesItsMarks();
    void tracepointShownFromTheDisassemblerToggled_data();
    void tracepointShownFromTheDisassemblerToggled();
    void markLeavesABreakpointMadeInItsPlace_data();
    void markLeavesABreakpointMadeInItsPlace();
    void networkFileWarnsOnce();
    void actionStatesFollowTheLine_data();
    void actionStatesFollowTheLine();
    void runToLineWithoutCodeAsks();
    void variablesUnderTheCursor();
    void tipAndWatchNameTheExpressionUnderThePointer_data();
    void tipAndWatchNameTheExpressionUnderThePointer();
    void macroGivingAnElementNamesIt();
    void variablesSentFromTheCursor_data();
    void variablesSentFromTheCursor();
    void lineWithoutBlanksSelectsEachName();
    void lineVariablesSelectedAtEveryStop_data();
    void lineVariablesSelectedAtEveryStop();
    void disassemblerAtTheCursorLine_data();
    void disassemblerAtTheCursorLine();
    void showDisassemblerOnReturningToTheEditor();
    void contextHelpOfTheWordAtTheCursor_data();
    void contextHelpOfTheWordAtTheCursor();

private:
    DebugEngine* engine() const { return m_pManager->debugEngine(); }
    SourceAgent* agent() const { return m_pManager->sourceAgent(); }
    bool connectDual();
    QString demoSource() const { return m_pFixture->kitFolder + QStringLiteral("/demo/demo.c"); }
    TextEditor::BaseTextEditor* openDemo();
    uint64_t lineAddress(int in_nLine);
    void stopAt(int in_nLine);
    void putCursor(TextEditor::BaseTextEditor* in_pEditor, int in_nLine, int in_nColumn);

    // Members are destroyed in reverse order of declaration, so the manager would go before the
    // fixture, and both before the factories and the host window. The explicit resets in cleanup
    // and cleanupTestCase keep to the same rule: the window goes last.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pFactory;
    std::unique_ptr<CppTools::CppToolsPlugin> m_pCodeModel;
    std::unique_ptr<Morvanth::Vrn::Editors::DisassemblerFactory> m_pDisassemblers;
    std::unique_ptr<Morvanth::Vrn::Editors::AsmEditorFactory> m_pAsm;
    std::unique_ptr<EngineFixture> m_pFixture;
    std::unique_ptr<DebugManager> m_pManager;
};

// Runs once for all tests. The main window comes first because the factories and the code model
// are parts that work inside a host; they are shared by the tests, so a test must not leave
// editors open or settings changed in them.
void TestSourceAgent::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pFactory = std::make_unique<TextEditor::PlainTextEditorFactory>();
    m_pCodeModel = std::make_unique<CppTools::CppToolsPlugin>();
    QVERIFY(m_pCodeModel->initialize({}, nullptr));
    m_pDisassemblers = std::make_unique<Morvanth::Vrn::Editors::DisassemblerFactory>();
    m_pAsm = std::make_unique<Morvanth::Vrn::Editors::AsmEditorFactory>();
}

// Releases what initTestCase made, with the main window last so that the others still have their
// host while they are destroyed. The manager and the fixture are already gone by then, as cleanup
// runs after every test.
void TestSourceAgent::cleanupTestCase()
{
    m_pCodeModel.reset();
    m_pDisassemblers.reset();
    m_pAsm.reset();
    m_pFactory.reset();
    m_pHost.reset();
}

// Every data row starts from its own kit copy, so a row may rewrite demo.c or add files beside it
// without touching the next one. The fixture's own engine is dropped before the manager is made,
// because engine() hands out the manager's engine and the tests are to work on that one alone.
void TestSourceAgent::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pFixture->engine.reset();
    m_pManager = std::make_unique<DebugManager>();
}

// The order matters: editors close while the agent still exists to let go of its marks, then the
// manager goes. Objects released with deleteLater wait for an event loop that does not run here,
// so their delete events are sent by hand before the fixture, whose icons and folder were lent
// out, is destroyed.
void TestSourceAgent::cleanup()
{
    Core::EditorManager::closeAllEditors(false);
    m_pManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pFixture.reset();
}

// Reports failure to the caller, who wraps the call in QVERIFY. cpu1 is not started when attaching
// failed, and the events processed at the end deliver what the two steps queued, so the caller
// sees a settled state.
bool TestSourceAgent::connectDual()
{
    // Both cores attach paused; cpu1 runs, so that the window follows cpu0 when it stops.
    if (!m_pFixture->connectDemoDual(engine()) || !EngineFixture::runCore(engine(), "cpu1"))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Gives null when the file does not open or opens in something other than a text editor. A second
// call while the file is open gives the editor already there, and after closeAllEditors it reads
// the file from disk again.
TextEditor::BaseTextEditor* TestSourceAgent::openDemo()
{
    return qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(demoSource()));
}

// Asks cpu0 for the address where a breakpoint on the line would go. The path is the one the
// program was built with, not that of the kit copy. The result stays 0 when the core is not there
// or the line gives no address, so callers pass lines known to have code, such as 11, 17 and 30.
// The address object is freed here, and the caller gets a plain number.
uint64_t TestSourceAgent::lineAddress(int in_nLine)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug("cpu0", &pApi, &pHandle)
        && pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/demo/demo.c", in_nLine, &pAddress)
               == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

// cpu0 stops at the line by a breakpoint that goes again once it stopped.
void TestSourceAgent::stopAt(int in_nLine)
{
    // The breakpoint is set through the core's own interface and not through the breakpoint
    // handler. Tests that count the handler's list or the agent's breakpoint marks therefore find
    // just what they added themselves.
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(engine()->getCoreDebug("cpu0", &pApi, &pHandle));
    const uint64_t nLine = lineAddress(in_nLine);
    const void* pAddress = engine()->createProgramAddress("cpu0", nLine);
    QVERIFY(pAddress);
    QCOMPARE(pApi->cd_set_program_bp(pHandle, pAddress, -1, nullptr), 0);
    // A stop on the line that was already stopped there is the one reported after the run.
    bool bStopReported = false;
    // Context object of the connection below: the lambda writes to a local variable, and with this
    // object's destruction the connection ends on each way out of the function, including the
    // early returns of the check macros.
    QObject cScope;
    connect(engine(), qOverload<QString, int>(&DebugEngine::coreState), &cScope, [&](const QString& in_cCore, int in_nState) {
        bStopReported = bStopReported || (in_cCore == QLatin1String("cpu0") && in_nState == Morvanth::Debugger::Paused);
    });
    // A core already running is left to run into the breakpoint; only one that stands still is
    // started.
    if (engine()->coreState("cpu0") != Morvanth::Debugger::Running)
        QCOMPARE(pApi->cd_run(pHandle), 0);
    // Waiting processes events, which is how the state signal arrives. Three things must hold
    // together: a stop was reported since the connection was made, the core is still paused, and
    // its program counter equals the line's address. Without the last one, a stop somewhere else
    // would pass for the wanted one. A location that cannot be read counts as not yet there, and
    // the wait goes on.
    QVERIFY(QTest::qWaitFor([&] {
        const void* pPc = nullptr;
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        if (!bStopReported || engine()->coreState("cpu0") != Morvanth::Debugger::Paused
            || pApi->cd_get_program_location(pHandle, &pPc))
            return false;
        pApi->cd_get_logical_address_value(pPc, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pPc);
        return nValue == nLine;
    }, TestSupport::scaledTime(5000)));
    QCoreApplication::processEvents();
    // The breakpoint is taken out with the same address object that set it, so that object may be
    // freed only afterwards.
    QCOMPARE(pApi->cd_remove_program_bp(pHandle, pAddress), 0);
    QVERIFY(engine()->freeAddress("cpu0", &pAddress));
    // The manager follows the stopped core on its own time. Tests go on to use commands and marks
    // that belong to the current core, so the change to cpu0 has to be complete before returning.
    QTRY_COMPARE(m_pManager->currentCoreName(), QStringLiteral("cpu0"));
}

void TestSourceAgent::putCursor(TextEditor::BaseTextEditor* in_pEditor, int in_nLine, int in_nColumn)
{
    Core::EditorManager::activateEditor(in_pEditor);
    in_pEditor->gotoLine(in_nLine, in_nColumn, false);
}

// '|' marks the cursor; it is not part of the text.
void TestSourceAgent::expressions_data()
{
    // "expected" lists the expressions from the one at the cursor to the end of its line, and
    // "under" is the single one at the cursor. The list keeps line breaks inside a member chain
    // ("a.\nb"), while "under" joins the parts ("a.b").
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("addressOf");
    QTest::addColumn<QString>("under"); // the expression under the position alone
    QTest::newRow("member arrow") << "v = p->|x;" << QStringList{"p->x"} << false << QString("p->x");
    // The cursor stands on a, and the list takes the s. before it along; the index 1 follows as an
    // entry of its own.
    QTest::newRow("index") << "v = s.|a[1];" << QStringList{"s.a", "1"} << false << QString("s.a");
    QTest::newRow("address of") << "a = &|x;" << QStringList{"x"} << true << QString("x");
    QTest::newRow("plain") << "a = |x;" << QStringList{"x"} << false << QString("x");
    // With nothing before it, the & stays part of the listed text and is not reported as
    // address-of. The cursor touches the operator and no name, so there is nothing under it.
    QTest::newRow("first in text") << "|&x;" << QStringList{"&x"} << false << QString("");
    // A name that runs up to the line's end is not listed, though it is found as the expression
    // under the cursor. The c on the next line belongs to neither result.
    QTest::newRow("last word without end") << "a = |b\nc;" << QStringList{} << false << QString("b");
    // An element is written with a dot before its bracket, regs.[2], so that the index is one more
    // part of the path, like a member.
    QTest::newRow("macro giving an element") << "#define R2 regs[2]\nv = |R2;"
        << QStringList{"regs.[2]"} << false << QString("regs.[2]");
    // The expansion contains the macro's own name again and must end there instead of being
    // expanded without end.
    QTest::newRow("macro of its own name") << "#define FOO FOO\nv = |FOO;"
        << QStringList{"FOO"} << false << QString("FOO");
    // Both arguments are put in, the cast is dropped and ## joins what stands on its two sides,
    // which gives regs.[i]x; the arguments i and x then follow in the list. The accented letter
    // before the use is one QChar but two bytes in UTF-8, so a macro position counted in bytes
    // would miss the cursor by one.
    QTest::newRow("macro with arguments")
        << "#define REG(n, m) (void *)regs[n] ## m\n/* \u00e9 */ v = |REG( i , x);"
        << QStringList{"regs.[i]x", "i", "x"}
        << false << QString("regs.[i]x");
    // The list follows the chain beyond the macro to s.inner.a. The expression under the cursor
    // ends at the name touched, so it stops at s.inner.
    QTest::newRow("macro in a member chain") << "#define S s.inner\nv = |S.a;"
        << QStringList{"s.inner.a"} << false << QString("s.inner");
    // A macro counts from its definition on, so the use above the #define keeps its name. In the
    // next row the name stands in a comment and is not replaced either.
    QTest::newRow("macro defined after use") << "v = |LATE;\n#define LATE x\n"
        << QStringList{"LATE"} << false << QString("LATE");
    QTest::newRow("macro in a comment") << "#define R2 regs[2]\n// |R2;\n"
        << QStringList{"R2"} << false << QString("R2");
    QTest::newRow("member chain across a line end") << "x = a.\n|b;" << QStringList{"a.\nb"} << false << QString("a.b");
    // The & that makes this an address-of stands three lines above the cursor. A look-up that
    // reads just the lines near the position has to go back through the whole chain to find it.
    // The list goes forward to d->e, while "under" ends at d.
    QTest::newRow("member chain across four line ends")
        << "int y;\nx = &a.\nb.\nc.\n|d->e;\nz = 1;" << QStringList{"a.\nb.\nc.\nd->e"} << true << QString("a.b.c.d");
    // Operators, brackets and commas separate names even without blanks, the * before p is
    // dropped, and -> keeps q and n together as one entry.
    QTest::newRow("operators without blanks") << "|last=rounds+f(x,*p)-q->n;"
        << QStringList{"last", "rounds", "f", "x", "p", "q->n"} << false << QString("last");
    QTest::newRow("address of at a line start") << "x;\n&|y;" << QStringList{"y"} << true << QString("y");
    // The no-break space does not separate words in the list, so the = sticks to the name. The
    // expression under the cursor is not affected and is x.
    QTest::newRow("no-break space before") << QString::fromUtf8("a =\u00a0|x;")
        << QStringList{QString::fromUtf8("=\u00a0x")} << false << QString("x");
    QTest::newRow("position at the text's end") << "a = x|" << QStringList{} << false << QString("x");
}

// Each row goes through four functions: the list and the single expression, each once on a string
// and once on a QTextDocument.
void TestSourceAgent::expressions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, addressOf);
    QFETCH(QString, under);
    const int nPosition = text.indexOf(QLatin1Char('|'));
    text.remove(nPosition, 1);
    CPlusPlus::Document::Ptr pDocument = CPlusPlus::Document::create(QStringLiteral("/x/a.c"));
    pDocument->scan(text, {});
    // The flag starts as the opposite of the expected value, so the check fails if the function
    // leaves it unwritten. The same trick is used for the flags below.
    bool bAddressOf = !addressOf;
    QCOMPARE(SourceAgent::expressionsAt(text, nPosition, pDocument.data(), &bAddressOf), expected);
    QCOMPARE(bAddressOf, addressOf);
    // An editor's document gives what its whole plain text gives, reading only the lines around the position.
    QTextDocument cText(text);
    bool bWhole = false;
    // The reference is computed again from the document's plain text instead of using the expected
    // column, because toPlainText turns a no-break space into an ordinary one. For that row the
    // document's list rightly differs from the string's.
    const QStringList cWhole = SourceAgent::expressionsAt(cText.toPlainText(), nPosition, pDocument.data(), &bWhole);
    bool bAround = !bWhole;
    QCOMPARE(SourceAgent::expressionsInDocument(&cText, nPosition, pDocument.data(), &bAround), cWhole);
    QCOMPARE(bAround, bWhole);
    bool bUnder = !addressOf;
    QCOMPARE(SourceAgent::expressionAt(text, nPosition, pDocument.data(), &bUnder), under);
    QCOMPARE(bUnder, addressOf);
    QCOMPARE(SourceAgent::expressionInDocument(&cText, nPosition, pDocument.data(), nullptr), under);
}

// '|' marks the position: the expression under it is the whole C expression that ends at the name it touches
// (members, elements and brackets before it), or nothing; operators, commas and casts end it.
void TestSourceAgent::expressionUnderThePosition_data()
{
    // No code model document is used for these rows, so they cover the syntax alone, without
    // macros.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("under");
    QTest::addColumn<bool>("addressOf");
    // Brackets around the base are kept as written, (&shape)->origin. The & inside them belongs to
    // the base and does not make the whole expression an address-of.
    QTest::newRow("member of a bracketed address") << "v = (&shape)->|origin;" << "(&shape)->origin" << false;
    QTest::newRow("member of a bracketed name") << "v = (shape).|origin;" << "(shape).origin" << false;
    QTest::newRow("member of a bracketed target") << "v = (*p).|x;" << "(*p).x" << false;
    QTest::newRow("index of an element") << "v = table[|i];" << "i" << false;
    QTest::newRow("array before its index") << "v = |table[i];" << "table" << false;
    QTest::newRow("right operand without blanks") << "last=|rounds;" << "rounds" << false;
    QTest::newRow("left operand without blanks") << "|last=rounds;" << "last" << false;
    QTest::newRow("argument after a comma") << "f(last,|rounds);" << "rounds" << false;
    QTest::newRow("sum without blanks") << "v=last+|rounds;" << "rounds" << false;
    // Elements in the middle of a chain are kept and get the dotted form: journal.entries[1].y
    // becomes journal.entries.[1].y.
    QTest::newRow("member of an element") << "v = journal.entries[1].|y;" << "journal.entries.[1].y" << false;
    QTest::newRow("member of an element by a name") << "v=a[i].|y;" << "a.[i].y" << false;
    QTest::newRow("member of elements of elements") << "v = m[1][g(2)]->|y;" << "m.[1].[g(2)]->y" << false;
    // A chain that begins with a call has no variable to name, so the result is empty and not the
    // bare member name. That differs from g(2) used as an index above, where the call is just text
    // inside the brackets.
    QTest::newRow("member of a call's result") << "v = f(x).|origin;" << "" << false;
    QTest::newRow("member of a call's result through a pointer") << "v = f(x)->|m;" << "" << false;
    // The f touches a number's decimal point and is its suffix, not a member.
    QTest::newRow("suffix of a number") << "v = 1.|f;" << "" << false;
    // A closed bracket directly followed by a name is a cast and ends the expression; followed by
    // -> or a dot, as in the next row, it is the base. There, return before the bracket must not
    // be taken for the name of a called function.
    QTest::newRow("after a cast") << "v = (int)|rounds;" << "rounds" << false;
    QTest::newRow("bracketed operand after return") << "return (p)->|x;" << "(p)->x" << false;
    // After return the & has no left operand, so it takes an address. In "last & rounds" and
    // "last&&rounds" below there is an operand before it, and the flag stays false.
    QTest::newRow("address of after return") << "return &|x;" << "x" << true;
    QTest::newRow("address of without blanks") << "p=&|x;" << "x" << true;
    // The address-of is recognised through the bracket that is still open at the cursor.
    QTest::newRow("address of a bracketed name") << "p = &(|s);" << "s" << true;
    QTest::newRow("bitwise and") << "v = last & |rounds;" << "rounds" << false;
    QTest::newRow("logical and") << "v = last&&|rounds;" << "rounds" << false;
    QTest::newRow("member chain over lines") << "x = a\n    ->b\n    .|c;" << "a->b.c" << false;
    // The semicolon ends the search backwards, so the stray bracket before it does no harm. In the
    // next row the unmatched brackets belong to the chain itself, and there is no result.
    QTest::newRow("bracket closed in another statement") << "a;]\nv = x.|y;" << "x.y" << false;
    QTest::newRow("member of a bracket left open") << "v = a]).|y;" << "" << false;
}

// Each row is checked on the string and on a document. The flag is set to the wrong value before
// both calls, so each of them has to write it.
void TestSourceAgent::expressionUnderThePosition()
{
    QFETCH(QString, text);
    QFETCH(QString, under);
    QFETCH(bool, addressOf);
    const int nPosition = text.indexOf(QLatin1Char('|'));
    text.remove(nPosition, 1);
    bool bAddressOf = !addressOf;
    QCOMPARE(SourceAgent::expressionAt(text, nPosition, nullptr, &bAddressOf), under);
    QCOMPARE(bAddressOf, addressOf);
    QTextDocument cText(text);
    bAddressOf = !addressOf;
    QCOMPARE(SourceAgent::expressionInDocument(&cText, nPosition, nullptr, &bAddressOf), under);
    QCOMPARE(bAddressOf, addressOf);
}

// The breakpoint at line 16 has its code at 17: a line inserted above moves both by one, and the stored
// breakpoints keep the requested line.
void TestSourceAgent::breakpointFollowsInsertedLines()
{
    // lineNumber(true) is the line that was asked for and gets stored; lineNumber(false) is the
    // line where the code was found. Here they are 16 and 17, and the mark stands at the second.
    QVERIFY(connectDual());
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(pEditor->document()->filePath().toString().toStdString(), 16);
    // The handler holds a breakpoint of its own, and the local one serves as a pattern. Later
    // changes show in the returned object, not in cBreakpoint.
    auto* pHeld = static_cast<Morvanth::Debugger::SourceBreakpoint*>(
        m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    QVERIFY(pHeld);
    QTRY_COMPARE(pHeld->lineNumber(false), 17);
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);

    putCursor(pEditor, 3, 0);
    pEditor->editorWidget()->textCursor().insertText(QStringLiteral("x"));
    QCOMPARE(pHeld->lineNumber(true), 16);
    pEditor->editorWidget()->insertPlainText(QStringLiteral("\n"));
    QCOMPARE(agent()->breakpointMarks().first()->lineNumber(), 18);
    QCOMPARE(pHeld->lineNumber(true), 17);
    QCOMPARE(pHeld->lineNumber(false), 18);
    // Typing within the line moves nothing more.
    pEditor->editorWidget()->insertPlainText(QStringLiteral("y"));
    QCOMPARE(pHeld->lineNumber(true), 17);
    // Removing the line moves it back.
    QTextCursor cCursor = pEditor->editorWidget()->textCursor();
    cCursor.movePosition(QTextCursor::StartOfBlock);
    cCursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    pEditor->editorWidget()->setTextCursor(cCursor);
    pEditor->editorWidget()->textCursor().removeSelectedText();
    QCOMPARE(pHeld->lineNumber(true), 16);
    QCOMPARE(pHeld->lineNumber(false), 17);
}

// The source saved after a line was inserted above a breakpoint and the breakpoint stored with the session
// agree when both are read back: the loaded breakpoint stands at the moved line, whose text is the line it
// was set on.
void TestSourceAgent::movedBreakpointSavedAndLoaded()
{
    QVERIFY(connectDual());
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    const QString cFile = pEditor->document()->filePath().toString();
    const QString cLineText =
        pEditor->textDocument()->document()->findBlockByNumber(15).text().trimmed();
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(cFile.toStdString(), 16);
    Morvanth::Vrn::Debugger::BreakpointHandler* pBreakpoints = m_pManager->breakpointHandler();
    auto* pHeld = static_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->addBreakpoint(&cBreakpoint, true));
    QVERIFY(pHeld);
    QTRY_COMPARE(pHeld->lineNumber(false), 17);
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);
    putCursor(pEditor, 3, 0);
    pEditor->editorWidget()->insertPlainText(QStringLiteral("\n"));
    QCOMPARE(pHeld->lineNumber(true), 17);
    {
        // The saved source no longer matches the loaded program: the user stays connected.
        TestSupport::DialogAnswerer cDialogs;
        // The answer is prepared before the save, so that the box finds it when it comes up.
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("Symbols Out Of Sync"));
        QVERIFY(Core::EditorManager::saveDocument(pEditor));
        QVERIFY(cDialogs.wait());
    }

    const std::string cStore = (m_pFixture->kitFolder + QStringLiteral("/session")).toStdString();
    {
        // The writing settings object ends with this block. The store is opened for reading by
        // another object afterwards, so nothing is passed on in memory.
        Morvanth::Common::File::UserSettings cSettings;
        QVERIFY(cSettings.open(cStore.c_str(), "target"));
        QCOMPARE(pBreakpoints->save(&cSettings), 0);
    }
    // With the editors closed and the list emptied, everything checked below comes from the saved
    // source and the stored session.
    Core::EditorManager::closeAllEditors(false);
    pBreakpoints->clear();
    {
        Morvanth::Common::File::UserSettings cSettings;
        QVERIFY(cSettings.open(cStore.c_str(), "target"));
        pBreakpoints->load(&cSettings, &m_pFixture->icons);
    }
    QCOMPARE(pBreakpoints->size(), 1);
    auto* pLoaded = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->at(0));
    QVERIFY(pLoaded);
    QCOMPARE(QString::fromStdString(pLoaded->fileName()), cFile);
    QCOMPARE(pLoaded->lineNumber(true), 17);
    QFile cSaved(cFile);
    QVERIFY(cSaved.open(QIODevice::ReadOnly));
    const QStringList cLines = QString::fromUtf8(cSaved.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(cLines.value(16).trimmed(), cLineText);
    pEditor = openDemo();
    QVERIFY(pEditor);
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);
    QCOMPARE(agent()->breakpointMarks().first()->lineNumber(), pLoaded->lineNumber(false));
    // The program still describes the source as it was before the insertion, so the exact code
    // line is left open; it must just not lie above the requested one.
    QVERIFY(pLoaded->lineNumber(false) >= 17);
}

void TestSourceAgent::reloadKeepsTheMarksAndTheStoredLine_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("markLine");
    QTest::newRow("line appended, reloaded silently") << "append" << "silent" << 17;
    QTest::newRow("line inserted at the top, reloaded silently") << "insert" << "silent" << 17;
    QTest::newRow("file cut short, reloaded silently") << "cut" << "silent" << 13;
    QTest::newRow("line inserted at the top, Yes to the question") << "insert" << "question" << 17;
}

// A file read again from disk (an outside change, Yes to the reload question) leaves the marks on
// their line numbers, the last line where the file is shorter now, and the breakpoint's stored line as it was;
// the user's next edit moves the breakpoint by that edit only.
void TestSourceAgent::reloadKeepsTheMarksAndTheStoredLine()
{
    QFETCH(QString, change);
    QFETCH(QString, way);
    QFETCH(int, markLine);
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    const QString cFile = pEditor->document()->filePath().toString();
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(cFile.toStdString(), 16);
    Morvanth::Vrn::Debugger::BreakpointHandler* pBreakpoints = m_pManager->breakpointHandler();
    auto* pHeld = static_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->addBreakpoint(&cBreakpoint, true));
    QVERIFY(pHeld);
    QTRY_COMPARE(pHeld->lineNumber(false), 17);
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);
    QVERIFY(agent()->locationMark());
    QCOMPARE(agent()->locationMark()->lineNumber(), 11);

    QFile cSource(cFile);
    QVERIFY(cSource.open(QIODevice::ReadOnly));
    QByteArray cText = cSource.readAll();
    cSource.close();
    if (change == "append")
        cText += "/* x */\n";
    else if (change == "insert")
        cText.prepend("/* x */\n");
    else if (change == "cut")
        cText = cText.split('\n').mid(0, 12).join('\n') + '\n';
    TestSupport::DialogAnswerer cDialogs;
    TextEditor::TextDocument* pDocument = pEditor->textDocument();
    // Unsaved text in the editor is what makes the reload ask; an unmodified document is read
    // again without a question. Yes throws the typed text away, and the document must then equal
    // the file.
    if (way == "question") {
        putCursor(pEditor, 3, 0);
        pEditor->editorWidget()->textCursor().insertText(QStringLiteral("edited "));
        QVERIFY(pDocument->isModified());
        cDialogs.button(QMessageBox::Yes).withText(QStringLiteral("changed on disk"));
    }
    // A rewrite too soon after the last one could leave the file with an unchanged time stamp. The
    // pause lets the clock move on first.
    QThread::msleep(20);
    QVERIFY(cSource.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(cSource.write(cText), qint64(cText.size()));
    cSource.close();
    // The change is noticed by the file watching and not by a call from here, so the text is
    // polled until it equals the new bytes.
    QTRY_COMPARE_WITH_TIMEOUT(pDocument->plainText().toUtf8(), cText, TestSupport::scaledTime(5000));
    QVERIFY(cDialogs.wait());
    QVERIFY(!pDocument->isModified());
    QCoreApplication::processEvents();
    QCOMPARE(agent()->breakpointMarks().size(), 1);
    QCOMPARE(agent()->breakpointMarks().first()->lineNumber(), markLine);
    QVERIFY(agent()->locationMark());
    QCOMPARE(agent()->locationMark()->lineNumber(), 11);
    // Reading the file again is not an edit: even with a line inserted at the top the stored line
    // stays 16 and does not become 17.
    QCOMPARE(pHeld->lineNumber(true), 16);

    putCursor(pEditor, 3, 0);
    pEditor->editorWidget()->insertPlainText(QStringLiteral("\n"));
    QCOMPARE(pHeld->lineNumber(true), 17);
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);
    QCOMPARE(agent()->breakpointMarks().first()->lineNumber(), markLine + 1);
    const std::string cStore = (m_pFixture->kitFolder + QStringLiteral("/session")).toStdString();
    {
        Morvanth::Common::File::UserSettings cSettings;
        QVERIFY(cSettings.open(cStore.c_str(), "target"));
        QCOMPARE(pBreakpoints->save(&cSettings), 0);
    }
    pBreakpoints->clear();
    {
        Morvanth::Common::File::UserSettings cSettings;
        QVERIFY(cSettings.open(cStore.c_str(), "target"));
        pBreakpoints->load(&cSettings, &m_pFixture->icons);
    }
    QCOMPARE(pBreakpoints->size(), 1);
    auto* pLoaded = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->at(0));
    QVERIFY(pLoaded);
    QCOMPARE(pLoaded->lineNumber(true), 17);
}

// A redraw of the breakpoint marks tells each document once, with every mark in place, however many marks
// go and come.
void TestSourceAgent::marksRedrawnAtOnce()
{
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    const std::string cFile = pEditor->document()->filePath().toString().toStdString();
    for (int nLine : {3, 9, 14}) {
        Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
        cBreakpoint.setLocation(cFile, nLine);
        QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, false));
    }
    // The second round starts with the marks already drawn by the first, so it covers replacing
    // three marks by three others, still with one signal.
    for (int nRound = 0; nRound < 2; ++nRound) {
        QList<int> cLinesSeen;
        QSignalSpy cChanged(pEditor->textDocument(), &TextEditor::TextDocument::marksChanged);
        // The lines are noted while the signal is being sent. A signal sent too early would show
        // fewer than three lines, and a second one would show them twice.
        const QMetaObject::Connection cSeen =
            connect(pEditor->textDocument(), &TextEditor::TextDocument::marksChanged, this, [&] {
                for (const TextEditor::TextMark* pMark : pEditor->textDocument()->marks())
                    cLinesSeen << pMark->lineNumber();
            });
        agent()->updateBreakpointMarks();
        // The lambda writes to a list that lives for one round, so the connection must end before
        // the list does.
        disconnect(cSeen);
        QCOMPARE(cChanged.count(), 1);
        QCOMPARE(cLinesSeen, (QList<int>{3, 9, 14}));
        QCOMPARE(pEditor->textDocument()->marks().size(), 3);
    }
}

void TestSourceAgent::addressBreakpointMarks_data()
{
    // "category" is the resource type the held breakpoint has to report and also selects the class
    // to create. "icon" is the number passed to the manager's icon function, with -1 for a row
    // where no mark may appear.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("icon");
    QTest::newRow("breakpoint") << true << 0 << 1;
    QTest::newRow("trace start") << true << 2 << 12;
    QTest::newRow("trace end") << true << 3 << 13;
    QTest::newRow("disabled") << false << 0 << -1;
}

void TestSourceAgent::addressBreakpointMarks()
{
    QFETCH(bool, enabled);
    QFETCH(int, category);
    QFETCH(int, icon);
    QVERIFY(connectDual());
    stopAt(11);
    QVERIFY(openDemo());
    std::unique_ptr<Morvanth::Debugger::AddressBreakpoint> pBreakpoint;
    if (category == 0)
        pBreakpoint = std::make_unique<Morvanth::Debugger::AddressBreakpoint>("cpu0", &m_pFixture->icons);
    else
        pBreakpoint = std::make_unique<Morvanth::Debugger::AddressTracepoint>(category == 2 ? 1 : 0, "cpu0",
                                                                              &m_pFixture->icons);
    pBreakpoint->setAddress(lineAddress(17));
    Morvanth::Debugger::Breakpoint* pHeld = m_pManager->breakpointHandler()->addBreakpoint(pBreakpoint.get(), true);
    QVERIFY(pHeld);
    QCOMPARE(pHeld->resourceType(), category);
    pHeld->setState(enabled ? int(Morvanth::Debugger::Breakpoint::State::Enabled)
                            : int(Morvanth::Debugger::Breakpoint::State::Disabled));
    // Called directly instead of waiting for the delayed redraw, so the marks can be checked in
    // the next statement.
    agent()->updateBreakpointMarks();
    if (icon < 0) {
        QVERIFY(agent()->breakpointMarks().isEmpty());
        return;
    }
    QCOMPARE(agent()->breakpointMarks().size(), 1);
    TextEditor::TextMark* pMark = agent()->breakpointMarks().first();
    QCOMPARE(pMark->lineNumber(), 17);
    QCOMPARE(pMark->toolTip(), pHeld->stateText());
    // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the images
    // compared.
    QCOMPARE(pMark->icon().pixmap(16).toImage(), m_pManager->icon(icon).pixmap(16).toImage());
}

// The agent keeps pointers to the marks it placed. When the document closes, it must drop both the
// breakpoint mark and the location mark, or the next redraw would touch marks that are gone.
void TestSourceAgent::closingTheEditorTakesItsMarks()
{
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    Morvanth::Debugger::SourceBreakpoint cBreakpoint(&m_pFixture->icons, {});
    cBreakpoint.setLocation(pEditor->document()->filePath().toString().toStdString(), 12);
    QVERIFY(m_pManager->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    QTRY_COMPARE(agent()->breakpointMarks().size(), 1);
    QVERIFY(agent()->locationMark());
    TextEditor::TextDocument* pDocument = pEditor->textDocument();
    // One mark is the breakpoint's and the other is the location of the stopped core.
    QCOMPARE(pDocument->marks().size(), 2);
    QVERIFY(Core::EditorManager::closeEditor(pEditor, false));
    QVERIFY(agent()->breakpointMarks().isEmpty());
    QVERIFY(!agent()->locationMark());
}

void TestSourceAgent::tracepointShownFromTheDisassemblerToggled_data()
{
    // The same toggle is reached in two ways: by the command at the cursor's line, and by the
    // action in the menu of the editor's margin.
    QTest::addColumn<bool>("fromMarginMenu");
    QTest::newRow("Tracepoint In toggle") << false;
    QTest::newRow("margin menu Trace In Add") << true;
}

// The address tracepoint marked on line 17 goes at the toggle while its mark stays until the marks are drawn
// again: the toggle's look-up among the marks skips it.
void TestSourceAgent::tracepointShownFromTheDisassemblerToggled()
{
    QFETCH(bool, fromMarginMenu);
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    Morvanth::Debugger::AddressTracepoint cTracepoint(1, "cpu0", &m_pFixture->icons);
    cTracepoint.setAddress(lineAddress(17));
    Morvanth::Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    Morvanth::Debugger::Breakpoint* pHeld = pList->addBreakpoint(&cTracepoint, true);
    QVERIFY(pHeld);
    pHeld->setState(Morvanth::Debugger::Breakpoint::State::Enabled);
    agent()->updateBreakpointMarks();
    QCOMPARE(agent()->breakpointMarks().size(), 1);
    QCOMPARE(agent()->breakpointMarks().first()->lineNumber(), 17);
    pEditor->gotoLine(17);
    if (fromMarginMenu) {
        QMenu cMenu;
        emit pEditor->editorWidget()->markContextMenuRequested(pEditor->editorWidget(), 17, &cMenu);
        QAction* pAdd = m_pManager->action(DebugActions::TraceInAdd);
        QVERIFY(cMenu.actions().contains(pAdd));
        pAdd->trigger();
    } else {
        command("Debugger.Trace.In.Toggle")->trigger();
    }
    // An address tracepoint is also an address breakpoint, so this cast catches the old entry
    // whichever of the two classes it is seen as.
    for (int i = 0; i < pList->size(); ++i)
        QVERIFY(!qobject_cast<Morvanth::Debugger::AddressBreakpoint*>(pList->at(i)));
    // The toggle makes a source tracepoint in at the line in its place.
    QCOMPARE(pList->size(), 1);
    auto* pMade = qobject_cast<Morvanth::Debugger::SourceTracepoint*>(pList->at(0));
    QVERIFY(pMade);
    QCOMPARE(pMade->resourceType(), int(Morvanth::Debugger::Breakpoint::ResourceType::TraceStart));
    QCOMPARE(QString::fromStdString(pMade->fileName()), pEditor->document()->filePath().toString());
    QCOMPARE(pMade->lineNumber(true), 17);
}

void TestSourceAgent::markLeavesABreakpointMadeInItsPlace_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("look-up at the removed one's line") << "look-up";
    QTest::newRow("typing on another line") << "typing";
    QTest::newRow("toggle at the removed one's line") << "toggle";
}

// A breakpoint removed within the redraw delay leaves its mark behind until the marks are drawn again; a new
// breakpoint made where it lay in memory, on another line, is not handed out for that mark, nor moved by it.
void TestSourceAgent::markLeavesABreakpointMadeInItsPlace()
{
    QFETCH(QString, action);
    using Morvanth::Debugger::Breakpoint;
    using Recycled = TestSupport::RecycledBreakpoint<Morvanth::Debugger::SourceBreakpoint>;
    QVERIFY(connectDual());
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    const QString cFile = pEditor->document()->filePath().toString();
    Morvanth::Vrn::Debugger::BreakpointHandler* pList = m_pManager->breakpointHandler();
    // Makes an enabled breakpoint at the line in the handler's list and returns the one held
    // there. The pattern has a type whose memory is used again, which lets a later breakpoint land
    // at a removed one's address.
    const auto add = [&](int in_nLine) {
        Recycled cBreakpoint(&m_pFixture->icons, {});
        cBreakpoint.setLocation(cFile.toStdString(), in_nLine);
        cBreakpoint.setState(Breakpoint::State::Enabled);
        return qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pList->addBreakpoint(&cBreakpoint, false));
    };
    // Kept as a number, because the pointer is no longer valid after the removal while the address
    // is still needed for comparing.
    const quintptr nGone = quintptr(add(11));
    agent()->updateBreakpointMarks();
    QCOMPARE(agent()->breakpointMarks().size(), 1);
    QVERIFY(pList->removeBreakpoint(reinterpret_cast<Breakpoint*>(nGone)));
    Morvanth::Debugger::SourceBreakpoint* pNew = add(22);
    // A precondition of the test: if the memory were not used again, the old mark and the new
    // breakpoint could not be confused and the checks below would prove nothing.
    QCOMPARE(quintptr(pNew), nGone);
    QCOMPARE(agent()->breakpointMarks().size(), 1);
    if (action == QLatin1String("look-up")) {
        QVERIFY(!agent()->findBreakpointAt(cFile, 11, Breakpoint::Kind::Source, Breakpoint::ResourceType::Program));
    } else if (action == QLatin1String("typing")) {
        putCursor(pEditor, 3, 0);
        pEditor->editorWidget()->insertPlainText(QStringLiteral("x"));
    } else {
        putCursor(pEditor, 11, 0);
        command("Debugger.Break.Toggle")->trigger();
        QCOMPARE(pList->size(), 2);
        QVERIFY(pList->findSourceBreakpoint(cFile, 11, Breakpoint::Kind::Source, Breakpoint::ResourceType::Program));
    }
    QCOMPARE(pList->at(0), pNew);
    QCOMPARE(pNew->lineNumber(true), 22);
    QCOMPARE(pNew->state(), int(Breakpoint::State::Enabled));
}

void TestSourceAgent::networkFileWarnsOnce()
{
    const QString cFile = m_pFixture->kitFolder + QStringLiteral("/demo/demo.h");
    // The cache has to be in place before the file opens, as the warning is decided then. It calls
    // demo.h remote and demo.c local, so the test needs no real network drive.
    Morvanth::Common::RemotePathCache cRemote({{cFile.toStdString(), true}, {demoSource().toStdString(), false}});
    Core::IEditor* pRemote = Core::EditorManager::openEditor(cFile);
    QVERIFY(pRemote);
    Core::InfoBar* pBar = pRemote->document()->infoBar();
    QCOMPARE(pBar->entries().size(), 1);
    QCOMPARE(pBar->entries().first().id(), Core::Id(SourceAgent::networkWarningId));
    QCOMPARE(pBar->entries().first().text(),
             QStringLiteral("<b>Warning:</b> This file is stored on a network.  Performance will improve significantly "
                            "if stored locally."));
    // Opening it again shows the same editor and warns no more.
    QCOMPARE(Core::EditorManager::openEditor(cFile), pRemote);
    // The handler is called by hand as well, so that a repeated notice for the same editor is
    // covered whether or not the second opening sent one.
    agent()->onEditorOpened(pRemote);
    QCOMPARE(pBar->entries().size(), 1);
    Core::IEditor* pLocal = openDemo();
    QVERIFY(pLocal);
    QVERIFY(pLocal->document()->infoBar()->entries().isEmpty());
}

void TestSourceAgent::actionStatesFollowTheLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("hasCode");
    QTest::newRow("code") << 17 << true;
    QTest::newRow("comment") << 1 << false;
}

void TestSourceAgent::actionStatesFollowTheLine()
{
    QFETCH(int, line);
    QFETCH(bool, hasCode);
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    putCursor(pEditor, line, 0);
    // All three commands need an address for the cursor's line, so they are enabled and disabled
    // together. The id is passed as the message to name the one that fails.
    for (const char* pId : {"Debugger.Source.Locate", "Debugger.Source.SetPC", "Debugger.Source.RunTo"})
        QVERIFY2(command(pId)->isEnabled() == hasCode, pId);
    QVERIFY(!command("Debugger.Disassembler.Source")->isEnabled());
}

void TestSourceAgent::runToLineWithoutCodeAsks()
{
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    putCursor(pEditor, 1, 0);
    TestSupport::DialogAnswerer cDialogs;
    QString cTitle;
    // Takes the title for the check below and answers No, which must leave the core where it is.
    cDialogs.run([&](QWidget* in_pDialog) {
        cTitle = in_pDialog->windowTitle();
        static_cast<QMessageBox*>(in_pDialog)->button(QMessageBox::No)->click();
    });
    agent()->onSourceRunTo();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cTitle, QStringLiteral("Run To Line"));
    // A run started in spite of the No would need a moment to show. The pause gives it that time
    // before the state is checked.
    QTest::qWait(200);
    QCOMPARE(engine()->coreState("cpu0"), int(Morvanth::Debugger::Paused));
}

// Stopped in inner, the cursor on m names the formal parameter; p is nothing the core knows.
void TestSourceAgent::variablesUnderTheCursor()
{
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    const QTextBlock cLine = pEditor->textDocument()->document()->findBlockByNumber(10);
    QCOMPARE(cLine.text(), QStringLiteral("    int twice = m + m;"));
    const Morvanth::Debugger::VariableList cFound =
        agent()->variablesAtPosition(pEditor->editorWidget(), cLine.position() + cLine.text().indexOf('m'), nullptr);
    QVERIFY(!cFound.isEmpty());
    for (const Morvanth::Debugger::VariableId& cId : cFound) {
        QCOMPARE(cId.coreName, QStringLiteral("cpu0"));
        QVERIFY2(cId.path.endsWith(QStringLiteral("/m")), qPrintable(cId.path));
    }
    QVERIFY(agent()->variablesFromText(QStringLiteral("nosuchname")).isEmpty());
}

// '|' marks the pointer (and the text cursor); stopped in main at "rounds = round;". The tip's first line and
// the watch "Add Watch" makes from the cursor name the expression under it; empty: neither.
void TestSourceAgent::tipAndWatchNameTheExpressionUnderThePointer_data()
{
    // "tip" is the beginning of the tool tip's first line, name and value, and "watch" is the
    // exact name of the added watch.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("watch");
    QTest::newRow("left side of an assignment") << "    |rounds = round;" << "rounds = " << "rounds";
    QTest::newRow("right side") << "    rounds = |round;" << "round = " << "round";
    QTest::newRow("just after the name's last letter") << "    rounds| = round;" << "rounds = " << "rounds";
    QTest::newRow("on the operator") << "    rounds =| round;" << "" << "";
    // The part .*. stands for following the pointer: head.next->value becomes head.next.*.value.
    QTest::newRow("member through a pointer") << "    v = head.next->|value;" << "head.next.*.value = 1"
                                              << "head.next.*.value";
    // The expression under the pointer begins at the name, so the * before it is left out and the
    // pointer itself is named.
    QTest::newRow("pointer of a pointer's target") << "    v = *|cursor;" << "cursor = " << "cursor";
    QTest::newRow("array of an element") << "    v = journal.|entries[1];" << "journal.entries = " << "journal.entries";
    // The number 3 is no variable, so there is neither a tip nor a watch; with a name as index, as
    // in a later row, that name is used.
    QTest::newRow("the element's index") << "    v = samples[|3];" << "" << "";
    // For an address-of the tip shows the address, which begins with &0x, while the watch is made
    // for the variable itself.
    QTest::newRow("address of") << "    p = &|last;" << "last = &0x" << "last";
    QTest::newRow("member of a bracketed address") << "    v = (&shape)->|origin;" << "shape.origin"
                                                   << "shape.origin";
    QTest::newRow("member of a bracketed name") << "    v = (shape).|origin;" << "shape.origin" << "shape.origin";
    QTest::newRow("member of a call's result") << "    v = f(1).|origin;" << "" << "";
    QTest::newRow("index of an element") << "    v = samples[|round];" << "round = " << "round";
    QTest::newRow("right operand without blanks") << "    last=|rounds;" << "rounds = " << "rounds";
    QTest::newRow("argument after a comma") << "    f(last,|rounds);" << "rounds = " << "rounds";
    QTest::newRow("sum without blanks") << "    v=last+|rounds;" << "rounds = " << "rounds";
    QTest::newRow("bitwise and") << "    v = last & |rounds;" << "rounds = " << "rounds";
    QTest::newRow("member of an element") << "    v = journal.entries[1].|y;" << "journal.entries[1].y = 4"
                                          << "journal.entries[1].y";
    // The element lies beyond those read with the array, so its value has to be fetched when it is
    // asked for.
    QTest::newRow("member of an element past those read") << "    v = journal.entries[110].|y;"
                                                           << "journal.entries[110].y = 0" << "journal.entries[110].y";
}

void TestSourceAgent::tipAndWatchNameTheExpressionUnderThePointer()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QFETCH(QString, watch);
    const int nPosition = text.indexOf(QLatin1Char('|'));
    text.remove(nPosition, 1);
    QVERIFY(connectDual());
    stopAt(30);
    const QString cPath = m_pFixture->kitFolder + QStringLiteral("/demo/tip.c");
    // The row's text goes into a source of its own. The program knows nothing of that file, so the
    // names are resolved by the stop in main alone.
    QFile cFile(cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(("void f(void)\n{\n" + text + "\n}\n").toUtf8());
    cFile.close();
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    TextEditor::TextEditorWidget* pWidget = pEditor->editorWidget();
    // Two lines stand before the row's text, so it is block 2, and the marker's offset counts from
    // the start of that block.
    const int nAt = pWidget->document()->findBlockByNumber(2).position() + nPosition;
    Utils::ToolTip::hide();
    bool bHandled = false;
    emit pWidget->tooltipOverrideRequested(pWidget, QPoint(10, 10), nAt, &bHandled);
    // The request may be taken as handled only if there is a tip to show; otherwise it is left to
    // the editor's own tips.
    QCOMPARE(bHandled, !tip.isEmpty());
    const QString cShown = Utils::ToolTip::text().section(QLatin1Char('\n'), 0, 0).trimmed();
    QVERIFY2(tip.isEmpty() ? cShown.isEmpty() : cShown.startsWith(tip), qPrintable(cShown));
    QVERIFY2(cShown.contains(QLatin1String("&0x")) == tip.contains(QLatin1String("&0x")), qPrintable(cShown));
    QTextCursor cCursor = pWidget->textCursor();
    cCursor.setPosition(nAt);
    pWidget->setTextCursor(cCursor);
    const QStringList cBefore = engine()->variableManager()->watches();
    agent()->onSourceWatch();
    // New watches are appended, so whatever lies beyond the former count was added by this call.
    const QStringList cAdded = QStringList(engine()->variableManager()->watches()).mid(cBefore.size());
    QCOMPARE(cAdded, watch.isEmpty() ? QStringList() : QStringList{watch});
    // The tool tip is shared by the whole program. It is hidden before and after, so no row can
    // read the text of the one before.
    Utils::ToolTip::hide();
}

// A macro that stands for an array element names that element, as the element written out does.
void TestSourceAgent::macroGivingAnElementNamesIt()
{
    QVERIFY(connectDual());
    stopAt(11);
    QString cText = QStringLiteral("#define S2 samples[2]\nv = |S2;");
    const int nPosition = cText.indexOf(QLatin1Char('|'));
    cText.remove(nPosition, 1);
    CPlusPlus::Document::Ptr pDocument = CPlusPlus::Document::create(QStringLiteral("/x/a.c"));
    pDocument->scan(cText, {});
    // The macro expands to samples.[2], and the variable look-up turns that into the path
    // /global/samples/[2].
    const QStringList cExpressions = SourceAgent::expressionsAt(cText, nPosition, pDocument.data(), nullptr);
    QCOMPARE(cExpressions.size(), 1);
    QStringList cPaths;
    for (const Morvanth::Debugger::VariableId& cId : agent()->variablesFromText(cExpressions.first()))
        cPaths << cId.path;
    QCOMPARE(cPaths, QStringList{"/global/samples/[2]"});
}

void TestSourceAgent::variablesSentFromTheCursor_data()
{
    // "column" counts from zero. In the inner line, 5 is on the type, 8 on twice, 16 on the first
    // m, 18 on the + and 21 on the semicolon. Names from the column to the line's end count, so up
    // to 18 an m still follows, and at 21 none does.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name"); // the last part of every variable selected; empty for none
    const QString cInner = QStringLiteral("    int twice = m + m;");
    const QString cMain = QStringLiteral("            rounds = round;");
    QTest::newRow("line start") << 11 << cInner << 0 << "m";
    QTest::newRow("on a type") << 11 << cInner << 5 << "m";
    QTest::newRow("on a name the stop does not list") << 11 << cInner << 8 << "m";
    QTest::newRow("on a parameter") << 11 << cInner << 16 << "m";
    QTest::newRow("on an operator") << 11 << cInner << 18 << "m";
    QTest::newRow("on the statement's end") << 11 << cInner << 21 << "";
    // The stop is in inner while this line belongs to main: the global rounds is listed there, but
    // main's local round is not. Column 14 therefore gives rounds alone, and column 22, inside
    // round, gives nothing.
    QTest::newRow("on a global") << 30 << cMain << 14 << "rounds";
    QTest::newRow("on a local of another function") << 30 << cMain << 22 << "";
}

// While tracking fully, a cursor move in the stopped core's source selects the variables the stop lists among the
// names of its line, from the expression at the cursor to the line's end.
void TestSourceAgent::variablesSentFromTheCursor()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, name);
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    // Guards the columns of the rows: if the demo source changes, this fails first and says why.
    QCOMPARE(pEditor->textDocument()->document()->findBlockByNumber(line - 1).text(), text);
    engine()->setTrackVariables(2);
    // The cursor is put on another line before the spy is attached, so the next call is a real
    // move and selections from this one are not counted.
    putCursor(pEditor, line == 1 ? 2 : 1, 0);
    QSignalSpy cShown(engine()->variableManager(), &Morvanth::Debugger::VariableManager::variableShow);
    putCursor(pEditor, line, column);
    QStringList cNames;
    for (const QList<QVariant>& cArguments : cShown)
        cNames << cArguments.at(0).value<Morvanth::Debugger::VariableId>().path.section(QLatin1Char('/'), -1);
    // The line "m + m" can report the same variable twice, and the check is about which names are
    // selected, not how often.
    cNames.removeDuplicates();
    QCOMPARE(cNames, name.isEmpty() ? QStringList() : QStringList{name});
}

// Tracking fully from a line's start selects every variable the line names, operators written without blanks.
void TestSourceAgent::lineWithoutBlanksSelectsEachName()
{
    QVERIFY(connectDual());
    stopAt(30);
    const QString cPath = m_pFixture->kitFolder + QStringLiteral("/demo/dense.c");
    QFile cFile(cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write("void f(void)\n{\n    last=rounds+round;\n}\n");
    cFile.close();
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    engine()->setTrackVariables(2);
    putCursor(pEditor, 1, 0);
    QSignalSpy cShown(engine()->variableManager(), &Morvanth::Debugger::VariableManager::variableShow);
    putCursor(pEditor, 3, 0);
    QStringList cNames;
    for (const QList<QVariant>& cArguments : cShown)
        cNames << cArguments.at(0).value<Morvanth::Debugger::VariableId>().path.section(QLatin1Char('/'), -1);
    cNames.removeDuplicates();
    // The names are compared in the order in which they stand in the line.
    QCOMPARE(cNames, QStringList({"last", "rounds", "round"}));
}

void TestSourceAgent::lineVariablesSelectedAtEveryStop_data()
{
    // The numbers are passed to setTrackVariables: 1 tracks partially and 2 fully. Both must
    // select the line's variables at a stop.
    QTest::addColumn<int>("tracking");
    QTest::newRow("partially") << 1;
    QTest::newRow("fully") << 2;
}

// With the stopped source open, each stop selects in the Variables view what its line names, also a stop on
// the line the cursor already stands on (a breakpoint in a loop): m is 1 at the first stop in inner, 2 at the
// next.
void TestSourceAgent::lineVariablesSelectedAtEveryStop()
{
    QFETCH(int, tracking);
    QVERIFY(connectDual());
    engine()->setTrackVariables(tracking);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    QTreeWidget* pVariables = nullptr;
    for (Morvanth::Debugger::CoreWidget* pView : m_pManager->coreManager()->findViews(QStringLiteral("Docks.Variables")))
        pVariables = pView->findChild<QTreeWidget*>();
    QVERIFY(pVariables);
    const auto current = [pVariables] {
        const QTreeWidgetItem* pItem = pVariables->currentItem();
        return pItem ? pItem->text(0).trimmed() : QString();
    };
    for (int nStop = 1; nStop <= 2; ++nStop) {
        // The selection is cleared before each stop. Otherwise the m left from the first stop
        // would satisfy the check of the second.
        pVariables->setCurrentItem(nullptr);
        stopAt(11);
        QCOMPARE(pEditor->currentLine(), 11);
        QTRY_COMPARE_WITH_TIMEOUT(current(), QStringLiteral("m"), TestSupport::scaledTime(5000));
        const Morvanth::Debugger::VariableList cM = agent()->variablesFromText(QStringLiteral("m"));
        QVERIFY(!cM.isEmpty());
        // The value tells the stops apart: m equals the number of the round, which proves that the
        // core went on and came back to the same line.
        QCOMPARE(engine()->variableManager()->findRecord(cM.first())->valueText.trimmed(), QString::number(nStop));
    }
}

void TestSourceAgent::disassemblerAtTheCursorLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("newView");
    QTest::newRow("show") << "Debugger.Source.Disassembler" << false;
    QTest::newRow("new") << "Debugger.Source.Disassembler.New" << true;
}

// From the source line with code, the disassembly opens at that line's address; the stop keeps its mark.
void TestSourceAgent::disassemblerAtTheCursorLine()
{
    using Morvanth::Vrn::Editors::DisassemblerView;
    QFETCH(QString, command);
    QFETCH(bool, newView);
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    DisassemblerView* pFirst = nullptr;
    for (int nLine : {17, 11}) {
        // From a line without code, so that the cursor moves even where the stop put it.
        putCursor(pEditor, 1, 0);
        putCursor(pEditor, nLine, 0);
        QAction* pCommand = ::command(command.toLatin1().constData());
        QVERIFY2(pCommand && pCommand->isEnabled(), qPrintable(QStringLiteral("line %1").arg(nLine)));
        pCommand->trigger();
        auto* pView = qobject_cast<DisassemblerView*>(Core::EditorManager::currentEditor());
        QVERIFY(pView);
        QCOMPARE(pView->coreName(), std::string("cpu0"));
        quint64 nCursor = 0;
        // The view's lines count from one and the list of lines from zero, hence the subtraction.
        // The first address from that line on is used, as a line of the view need not carry an
        // address itself.
        QVERIFY(pView->lines().firstAddressFrom(pView->currentLine() - 1, &nCursor));
        QCOMPARE(nCursor, quint64(lineAddress(nLine)));
        QVERIFY(pView->locationMark());
        quint64 nMarked = 0;
        QVERIFY(pView->lines().firstAddressFrom(pView->locationMark()->lineNumber() - 1, &nMarked));
        // The location mark stays at the stop's address in both rounds, whichever line the view
        // was opened for.
        QCOMPARE(nMarked, quint64(lineAddress(11)));
        // From the second round on: the show command must come back to the same view, and the new
        // command must open another one.
        if (pFirst)
            QCOMPARE(pView != pFirst, newView);
        pFirst = pView;
    }
    putCursor(pEditor, 1, 0);
    QVERIFY(!::command(command.toLatin1().constData())->isEnabled());
}

// Back from the disassembler it opened, the source editor's line still has code: the command is enabled
// again without a cursor move.
void TestSourceAgent::showDisassemblerOnReturningToTheEditor()
{
    QVERIFY(connectDual());
    stopAt(11);
    TextEditor::BaseTextEditor* pEditor = openDemo();
    QVERIFY(pEditor);
    putCursor(pEditor, 1, 0);
    putCursor(pEditor, 17, 0);
    QAction* pShow = command("Debugger.Source.Disassembler");
    QVERIFY(pShow && pShow->isEnabled());
    pShow->trigger();
    QVERIFY(qobject_cast<Morvanth::Vrn::Editors::DisassemblerView*>(Core::EditorManager::currentEditor()));
    // With the disassembler as the current editor, the command for source lines has no line to act
    // on.
    QVERIFY(!pShow->isEnabled());
    Core::EditorManager::activateEditor(pEditor);
    QCOMPARE(pEditor->currentLine(), 17);
    QVERIFY(pShow->isEnabled());
    QVERIFY(command("Debugger.Source.Disassembler.New")->isEnabled());
}

// '|' marks the cursor, "[...]" a selection; neither is part of the text. The kit's help has the
// keyword "simtool", and the assembler's instructions and directives.
void TestSourceAgent::contextHelpOfTheWordAtTheCursor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("help");
    const QString cKeyword = QStringLiteral("qthelp://org.zelk.simkit.demo/doc/simkit.html#simtool");
    const QString cIndex = QStringLiteral("qthelp://org.zelk.simkit.demo/doc/index.html");
    QTest::newRow("in the keyword") << "help.c" << "int a = sim|tool;" << cKeyword;
    QTest::newRow("keyword first in the text") << "help.c" << "|simtool = 1;" << cKeyword;
    QTest::newRow("just after the keyword") << "help.c" << "int simtool| = 1;" << cKeyword;
    QTest::newRow("on a later line") << "help.c" << "int a;\n  x = 2 * |simtool;" << cKeyword;
    // The whole word is looked up, so a longer word that merely begins with the keyword falls back
    // to the index page.
    QTest::newRow("keyword inside a longer word") << "help.c" << "int simtool2| = 1;" << cIndex;
    QTest::newRow("word of no keyword") << "help.c" << "i|nt a;" << cIndex;
    // The text is "int xsimtoolsim", where the word around the cursor is no keyword. The selected
    // part is, and it takes precedence. The next row shows the reverse: the word would match, but
    // its selected part does not.
    QTest::newRow("selection before the word") << "help.c" << "int x[simtool]|sim = 1;" << cKeyword;
    QTest::newRow("selection of part of the keyword") << "help.c" << "int [sim]|tool = 1;" << cIndex;
    const QString cAsm = QStringLiteral("qthelp://org.zelk.simkit.demo/doc/simkit.html#%1");
    // The assembler editor looks up instructions and directives, which have their own places on
    // the help page. A label is the program's own name and leads to the index.
    QTest::newRow("assembler: instruction") << "help.asm" << "main:   ld|i r4, 0" << cAsm.arg("instructions");
    QTest::newRow("assembler: directive") << "help.asm" << "        .li|ne 26" << cAsm.arg("debug");
    QTest::newRow("assembler: label") << "help.asm" << "ma|in:   ldi r4, 0" << cIndex;
}

// The cursor's keyword reaches the editor's context help through the manager: its help page when the
// kit's help names it, else the kit's index page.
void TestSourceAgent::contextHelpOfTheWordAtTheCursor()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, help);
    // Each marker is searched after the ones before it were removed, so the numbers are positions
    // in the final text. For "int x[simtool]|sim" the selection runs from 5 to 12 and the cursor
    // is at 12. Without a selection both numbers are -1, which the code below tests.
    const int nStart = text.indexOf(QLatin1Char('['));
    text.remove(QLatin1Char('['));
    const int nEnd = text.indexOf(QLatin1Char(']'));
    text.remove(QLatin1Char(']'));
    const int nCursor = text.indexOf(QLatin1Char('|'));
    text.remove(nCursor, 1);
    // Gives the manager the kit, whose help then answers the look-ups; the signal after it tells
    // the listeners that the help system is ready.
    m_pManager->updateDeviceLock(m_pFixture->kitUri, true);
    emit Core::HelpManager::Signals::instance()->setupFinished();
    const QString cPath = m_pFixture->kitFolder + QStringLiteral("/demo/") + file;
    QFile cFile(cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(text.toUtf8());
    cFile.close();
    // The assembler editor is asked for by its id. An invalid id leaves the choice to the editor
    // manager, and the check below confirms that this is no assembler editor.
    const Core::Id cEditor = file.endsWith(QLatin1String(".asm")) ? Core::Id(Morvanth::Vrn::Editors::AsmEditorFactory::editorId)
                                                                  : Core::Id();
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cPath, cEditor));
    QVERIFY(pEditor);
    QCOMPARE(qobject_cast<Morvanth::Vrn::Editors::AsmEditor*>(pEditor) != nullptr, cEditor.isValid());
    QTextCursor cCursor = pEditor->editorWidget()->textCursor();
    // With a selection the cursor is set to its start first and then taken to its end with the
    // anchor kept; otherwise it goes to the marked position.
    cCursor.setPosition(nStart < 0 ? nCursor : nStart);
    if (nStart >= 0)
        cCursor.setPosition(nEnd, QTextCursor::KeepAnchor);
    pEditor->editorWidget()->setTextCursor(cCursor);
    QCOMPARE(Core::HelpManager::contextHelpFor(pEditor->editorWidget()->viewport()).helpId(), help);
    // Equal addresses alone would also pass if the expected page did not exist, so its content is
    // fetched from the help too.
    QVERIFY2(!Core::HelpManager::fileData(QUrl(help)).isEmpty(), "the kit's help has no such page");
    m_pManager->updateDeviceLock(std::string(), true);
}

// The class with Q_OBJECT is declared in this source and not in a header, so the generated moc
// code has to be included after it.
HOST_GUI_TEST_MAIN(TestSourceAgent)
#include "tst_sourceagent.moc"
