/*
 * Feeds recorded build output to the parser and compares what comes out: tasks, text to show,
 * symbol files and the fatal flag. Records are built as XML lines by record() and outputRecord(),
 * and tasks are flattened by text() so that rows can hold plain strings. Most tests call the
 * parser directly, while asTheStepsFeedIt() sends the lines through a build step with a real
 * configuration. Tasks can be held back until an end record or flush(), so the tests flush before
 * they compare them. The temporary folder with src/known.c is shared by the tests, and
 * initTestCase() must fill it first.
 */
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/toolchain/Parser.h"

#include "HostTestMain.h"
#include "TestProjectType.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

#include <QSignalSpy>

using Morvanth::Vrn::Parser;
using ProjectExplorer::Task;

namespace {

// The lines that reach the end of the chain.
class Recorder : public ProjectExplorer::IOutputParser
{
public:
    void stdOutput(const QString& in_cLine) override { lines.append(in_cLine); }
    // The prefix keeps standard-error lines apart from standard output in the one list, in the
    // notation the test rows use.
    void stdError(const QString& in_cLine) override { lines.append("E:" + in_cLine); }
    QStringList lines;
};

QString text(const Task& in_cTask)
{
    // Indexed by the task's type, so the order must follow the enum's values: 0 is a note, 1 an
    // error, 2 a warning.
    static const char* const s_cTypes[] = {"note", "error", "warning"};
    // One arg() call with all four strings replaces the places in a single pass, so a "%1" inside
    // a file name or description is left as it is. A task without a line reads like
    // "error|d.c|-1|cannot open".
    return QStringLiteral("%1|%2|%3|%4")
        .arg(QLatin1String(s_cTypes[in_cTask.type]), in_cTask.file.toString(), QString::number(in_cTask.line),
             in_cTask.description);
}

// A build step whose process output comes from the test.
class FedStep : public Morvanth::Vrn::BuildStep
{
public:
    using Morvanth::Vrn::BuildStep::BuildStep;
    using Morvanth::Vrn::KitProcessStep::installParser;
    // Calls the handlers that process output would reach, so no program has to be started.
    void feed(const QString& in_cLine, bool in_bError) { in_bError ? stdError(in_cLine) : stdOutput(in_cLine); }
};

// The attributes follow the id's closing quote directly and so must begin with a space, as in "
// exit_status=\"0\"". The body goes in as markup, unescaped.
QString record(const QString& in_cId, const QString& in_cBody, const QString& in_cAttributes = QString())
{
    return QStringLiteral("<buildlog id=\"%1\"%2>%3</buildlog>").arg(in_cId, in_cAttributes, in_cBody);
}

QString outputRecord(const QStringList& in_cTexts)
{
    QString cBody;
    // Escaping turns quotes, '<' and '&' into entities, so the parser has to decode them before
    // its patterns can match. Each string gets its own text element with nothing between them.
    for (const QString& cText : in_cTexts)
        cBody += "<text>" + cText.toHtmlEscaped() + "</text>";
    return record("buildoutput", cBody);
}

} // namespace

// Recorded tool output through the parser: tasks handed to the host, lines shown, symbol files, failure.
class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void output_data();
    void output();
    void lineEnd_data();
    void lineEnd();
    void asTheStepsFeedIt_data();
    void asTheStepsFeedIt();
    void symbolFiles();

private:
    QTemporaryDir m_cDir;
};

// Creates an empty src/known.c, since the path expected for it in output() depends on the file
// being there; its content does not matter.
void TestParser::initTestCase()
{
    QDir(m_cDir.path()).mkpath("src");
    QFile cFile(m_cDir.filePath("src/known.c"));
    QVERIFY(cFile.open(QIODevice::WriteOnly));
}

// Columns: the input, with "E:" marking standard error; the tasks in the form of text(); the text
// shown, followed by what reached the Recorder; and whether the run counts as fatally failed.
void TestParser::output_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("fatal");
    // The exit status decides what becomes of held errors: with 0 they are handed on as notes,
    // with 2 they stay errors.
    const QString cEnd0 = record("buildend", "", " exit_status=\"0\"");
    const QString cEnd2 = record("buildend", "", " exit_status=\"2\"");
    const QString cKnown = m_cDir.filePath("src/known.c");

    // known.c exists in the working directory, so its task carries the full path; names that are
    // not found there, such as a.c below, stay as written.
    QTest::newRow("pattern 1, kept as error on failure")
        << QStringList({outputRecord({"\"known.c\" line 12: error: bad thing"}), cEnd2})
        << QStringList({"error|" + cKnown + "|12|bad thing"}) << QStringList({"\"known.c\" line 12: error: bad thing"})
        << false;
    // Texts of one record are shown joined without a separator, which is why e1 and the next quote
    // touch.
    QTest::newRow("errors become notes on success, warnings stay")
        << QStringList({outputRecord({"\"a.c\" line 3: error: e1", "\"a.c\" line 9: warning: w1"}), cEnd0})
        << QStringList({"note|a.c|3|e1", "warning|a.c|9|w1"}) << QStringList({"\"a.c\" line 3: error: e1\"a.c\" line 9: warning: w1"})
        << false;
    QTest::newRow("pattern 2")
        << QStringList({outputRecord({"Warning : unused x - file path:b.c line:7 column:3"}), cEnd2})
        << QStringList({"warning|b.c|7|unused x"}) << QStringList({"Warning : unused x - file path:b.c line:7 column:3"})
        << false;
    // Same file and line, so one task results. The second text has two spaces after its colon, and
    // one remains to separate "undefined value" from "more".
    QTest::newRow("pattern 3 and merging at the same line")
        << QStringList({outputRecord({"\"c.c\" line 5: undefined value", "\"c.c\" line 5:  more"}), cEnd2})
        << QStringList({"error|c.c|5|undefined value more"})
        << QStringList({"\"c.c\" line 5: undefined value\"c.c\" line 5:  more"}) << false;
    QTest::newRow("pattern 3, another line hands the first on")
        << QStringList({outputRecord({"\"c.c\" line 5: error one", "\"c.c\" line 6: error two"}), cEnd2})
        << QStringList({"error|c.c|5|error one", "error|c.c|6|error two"})
        << QStringList({"\"c.c\" line 5: error one\"c.c\" line 6: error two"}) << false;
    // The end record reports 0, yet the error does not become a note, because a match on standard
    // error marks the run as fatal. The matched line does not reach the Recorder either.
    QTest::newRow("pattern 4 on standard error fails the step and stays an error")
        << QStringList({"E:\"d.c\" cannot open", cEnd0}) << QStringList({"error|d.c|-1|cannot open"}) << QStringList()
        << true;
    // The description keeps the space after the colon.
    QTest::newRow("pattern 5 and an unknown file")
        << QStringList({"E:x.c:12: undefined symbol foo", cEnd2})
        << QStringList({"error|x.c|12| undefined symbol foo"}) << QStringList() << true;
    QTest::newRow("pattern 6")
        << QStringList({"E:ld: fatal: out of memory", cEnd2}) << QStringList({"error||-1|out of memory"})
        << QStringList() << true;
    // Just "abc" gives a task and travels on to the Recorder; the two-character line, the '#' line
    // and the empty one give nothing. Unlike a pattern match, it does not set the fatal flag.
    QTest::newRow("other standard-error lines")
        << QStringList({"E:ab", "E:abc", "E:# comment", "E:", cEnd2}) << QStringList({"error||-1|abc"})
        << QStringList({"E:abc"}) << false;
    // Nothing is shown until the closing tag arrives. That last line also holds a second record,
    // and both texts come out as one string, "one two".
    QTest::newRow("record split over reads, several per buffer")
        << QStringList({"<buildlog id=\"buildoutput\">", "<text>one </text>", "</buildlog>" + outputRecord({"two"})})
        << QStringList() << QStringList({"one two"}) << false;
    // On standard output the patterns apply to texts inside records, so a bare line passes through
    // unchanged.
    QTest::newRow("plain output with a diagnostic shape makes no task")
        << QStringList({"main.c:10: error: x", cEnd2}) << QStringList() << QStringList({"main.c:10: error: x"})
        << false;
    // With no end record, the flush() in output() is what releases the task, and it stays an
    // error.
    QTest::newRow("no end record: tasks handed on at the end of the process")
        << QStringList({outputRecord({"\"e.c\" line 1: error: lost"})}) << QStringList({"error|e.c|1|lost"})
        << QStringList({"\"e.c\" line 1: error: lost"}) << false;
    QTest::newRow("end record without exit status is a failure")
        << QStringList({outputRecord({"\"e.c\" line 1: error: kept"}), record("buildend", "")})
        << QStringList({"error|e.c|1|kept"}) << QStringList({"\"e.c\" line 1: error: kept"}) << false;
    // Handing tasks on must also empty the held list, or the second end record would report the
    // error twice.
    QTest::newRow("a second end record hands nothing again")
        << QStringList({outputRecord({"\"f.c\" line 1: error: once"}), cEnd2, cEnd2})
        << QStringList({"error|f.c|1|once"}) << QStringList({"\"f.c\" line 1: error: once"}) << false;
    // Character references are decoded (&#65; gives A, &#66; gives B) and "\r\n" becomes "\n",
    // whether or not the record has single quotes or a comment in it.
    QTest::newRow("entities, and a record left to the XML document")
        << QStringList({outputRecord({"a<b & c"}), "<buildlog id='buildoutput'><!-- c --><text>x&#65;\r\ny</text></buildlog>",
                        "<buildlog id=\"buildoutput\"><text>&#66;&quot;\r\nz</text></buildlog>"})
        << QStringList() << QStringList({"a<b & c", "xA\ny", "B\"\nz"}) << false;
    // The empty text shows nothing, and the text of a record with the id "other" is dropped, so t3
    // is absent from the result.
    QTest::newRow("one-line records of other shapes")
        << QStringList({"<buildlog id=\"buildoutput\"><text></text></buildlog>",
                        "<buildlog id=\"buildoutput\"><text>t1</text></buildlog> ",
                        "<buildlog id=\"deployoutput\"><text>t2</text></buildlog>",
                        "<buildlog id=\"other\"><text>t3</text></buildlog>",
                        "<buildlog id=\"buildoutput\"><text>\"g.c\" line 4: warning: w</text></buildlog>"})
        << QStringList({"warning|g.c|4|w"}) << QStringList({"t1", "t2", "\"g.c\" line 4: warning: w"}) << false;
    // The text has the colons of a diagnostic but yields no task; it must still come out before
    // "after".
    QTest::newRow("a diagnostic-looking text that no pattern takes is shown in its place")
        << QStringList({"<buildlog id=\"buildoutput\"><text>step 1:2:3</text></buildlog>", "after", cEnd2})
        << QStringList() << QStringList({"step 1:2:3", "after"}) << false;
    // The first five texts vanish, even the two that contain a well-formed diagnostic. The last
    // one is fatal, so its error survives the exit status of 0.
    QTest::newRow("banner texts are dropped, a fatal error is found by its word")
        << QStringList({"<buildlog id=\"buildoutput\"><text>Python 3 \"h.c\" line 1: error: e</text></buildlog>",
                        "<buildlog id=\"deployoutput\"><text>load x.pyd</text></buildlog>",
                        "<buildlog id=\"buildoutput\"><text>import os</text></buildlog>",
                        "<buildlog id=\"buildoutput\"><text>Type \"help\" for more</text></buildlog>",
                        outputRecord({"# \"h.c\" line 2: error: e"}),
                        "<buildlog id=\"buildoutput\"><text>FATAL_ERROR: link: out of memory</text></buildlog>", cEnd0})
        << QStringList({"error||-1|out of memory"}) << QStringList({"FATAL_ERROR: link: out of memory"}) << true;
    // These lines come without line ends. A break inside a text is restored, while neighbouring
    // texts are joined directly: "one", then "two" and "three", gives "onetwo\nthree".
    QTest::newRow("a record held over lines, closed by a line of its own")
        << QStringList({"<buildlog id=\"buildoutput\">", "<text>one</text>", "<text>two", "three</text>", "</buildlog>",
                        outputRecord({"after"})})
        << QStringList() << QStringList({"onetwo\nthree", "after"}) << false;
    QTest::newRow("a stray '<' line does not hold back later lines")
        << QStringList({"<", "after", outputRecord({"shown"})}) << QStringList() << QStringList({"<", "after", "shown"})
        << false;
    // The cut record is not lost: its raw markup is shown, then a line break and the text of the
    // next record, all in one string.
    QTest::newRow("an unfinished record is shown when the next one starts")
        << QStringList({"<buildlog id=\"buildoutput\"><text>cut", outputRecord({"next"})}) << QStringList()
        << QStringList({"<buildlog id=\"buildoutput\"><text>cut\nnext"}) << false;
}

void TestParser::output()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, shown);
    QFETCH(bool, fatal);
    Parser cParser;
    auto* pRecorder = new Recorder;
    cParser.appendOutputParser(pRecorder);
    // The folder "none" does not exist. Setting it first checks that known.c is still found once
    // src is set after it.
    cParser.setWorkingDirectory(m_cDir.filePath("none"));
    cParser.setWorkingDirectory(m_cDir.filePath("src"));
    QSignalSpy cTasks(&cParser, &ProjectExplorer::IOutputParser::addTask);
    // As the steps do: each standard-output line through the records, what remains is shown.
    QStringList cShown;
    for (const QString& cLine : lines) {
        if (cLine.startsWith("E:")) {
            cParser.stdError(cLine.mid(2));
            continue;
        }
        // parseXmlOutput() rewrites its argument in place, so it gets a copy. An empty result
        // means that the line was used up or is held back.
        QString cRewritten = cLine;
        cParser.parseXmlOutput(cRewritten);
        if (!cRewritten.isEmpty())
            cShown.append(cRewritten);
    }
    // Must come before the tasks are read, since those without an end record are released here.
    cParser.flush();
    QStringList cTexts;
    for (const QList<QVariant>& cArguments : cTasks)
        cTexts.append(text(cArguments.at(0).value<Task>()));
    QCOMPARE(cTexts, tasks);
    // The Recorder's lines are appended last, so "E:" entries stand at the end of a row's expected
    // text wherever they occurred in the input.
    QCOMPARE(cShown + pRecorder->lines, shown);
    QCOMPARE(cParser.hasFatalErrors(), fatal);
}

// The rows hold no expected result, since lineEnd() compares two runs of the same line with each
// other.
void TestParser::lineEnd_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << outputRecord({"compiling a.c"});
    QTest::newRow("deploy") << record("deployoutput", "<text>copied</text>");
    QTest::newRow("diagnostic") << outputRecord({"\"known.c\" line 12: error: bad thing"});
    QTest::newRow("empty text") << outputRecord({""});
    QTest::newRow("entity") << outputRecord({"a < b"});
    QTest::newRow("banner") << outputRecord({"import os"});
    QTest::newRow("two texts") << outputRecord({"one", "two"});
    // The space puts something other than a line end behind the closing tag.
    QTest::newRow("space after") << outputRecord({"x"}) + " ";
    QTest::newRow("end") << record("buildend", "", " exit_status=\"2\"");
}

// A record line gives the same with its line end, as a process step hands it on, as without.
void TestParser::lineEnd()
{
    QFETCH(QString, line);
    QStringList cResults[2];
    // Each round has a fresh parser, so nothing held from the run without the line end can leak
    // into the run with it.
    for (int nEnd = 0; nEnd < 2; ++nEnd) {
        Parser cParser;
        cParser.setWorkingDirectory(m_cDir.filePath("src"));
        QSignalSpy cTasks(&cParser, &ProjectExplorer::IOutputParser::addTask);
        QString cLine = nEnd ? line + '\n' : line;
        // The return value, rewritten line, tasks and fatal flag go into one list, so a single
        // comparison covers them all.
        cResults[nEnd].append(QString::number(cParser.parseXmlOutput(cLine)));
        cResults[nEnd].append(cLine);
        cParser.flush();
        for (const QList<QVariant>& cArguments : cTasks)
            cResults[nEnd].append(text(cArguments.at(0).value<Task>()));
        cResults[nEnd].append(QString::number(cParser.hasFatalErrors()));
    }
    // A '\n' left over in the rewritten line of the second run alone would fail here.
    QCOMPARE(cResults[1], cResults[0]);
}

void TestParser::asTheStepsFeedIt_data()
{
    QTest::addColumn<QStringList>("lines"); // "E:" for standard error; each line with its line end
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("tasks");
    // cStart leaves its record and text open, so that lines put between it and cEnd arrive in the
    // middle of a record.
    const QString cStart = "<buildlog id=\"buildoutput\"><text>one\n";
    const QString cEnd = "two</text></buildlog>\n";
    // Line ends between the tags are not shown, but the one inside the text is kept, giving
    // "one\ntwo". The plain line keeps its own line end.
    QTest::newRow("a record over lines")
        << QStringList({"<buildlog id=\"buildoutput\">\n", "<text>one\n", "two</text>\n", "</buildlog>\n", "after\n"})
        << QStringList({"one\ntwo", "after\n"}) << QStringList();
    // The error line overtakes the record: it is shown at once, while "one" waits for the closing
    // tag. Its task description has no line end.
    QTest::newRow("an error line inside a record")
        << QStringList({cStart, "E:x.c:3: error: bad\n", cEnd, record("buildend", "", " exit_status=\"2\"") + '\n'})
        << QStringList({"x.c:3: error: bad\n", "one\ntwo"}) << QStringList({"error|x.c|3| error: bad"});
    // Standard error is not read as XML, so '<' and '&' come through untouched and do not disturb
    // the open record. As no pattern matches, the whole line with its line end becomes the
    // description.
    QTest::newRow("an error line with markup inside a record")
        << QStringList({cStart, "E:a < b & c\n", cEnd}) << QStringList({"a < b & c\n", "one\ntwo"})
        << QStringList({"error||-1|a < b & c\n"});
}

// Each line through a real build step, as its process hands them over: what the step shows and the tasks.
void TestParser::asTheStepsFeedIt()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, tasks);
    const QString cProjectFile = TestProjects::writeTestProject(m_cDir.filePath("fed.tproj"), {"known.c"});
    // Each object is built on earlier ones through plain pointers. The order of declaration
    // matters, because they are destroyed in reverse: step, configuration, target, kit, project.
    auto pProject = std::make_unique<TestProjects::TestProject>(Utils::FileName::fromString(cProjectFile));
    auto pKit = std::make_unique<ProjectExplorer::Kit>();
    std::unique_ptr<ProjectExplorer::Target> pTarget = pProject->createTarget(pKit.get());
    QVERIFY(pTarget);
    Morvanth::Vrn::BuildConfiguration cConfiguration(pTarget.get(), Morvanth::Vrn::BuildConfiguration::kId);
    FedStep cStep(cConfiguration.stepList(ProjectExplorer::Constants::BUILDSTEPS_BUILD));
    // The pointer is kept because the test has to flush the parser itself after the last line.
    auto* pParser = new Parser;
    pParser->appendOutputParser(new Recorder);
    cStep.installParser(pParser, m_cDir.path());
    // The spy watches the step and not the parser, so a task counts once the step has passed it
    // on.
    QSignalSpy cTasks(&cStep, &ProjectExplorer::BuildStep::addTask);
    QStringList cShown;
    // Lines that are held back may produce empty output, which the rows do not list.
    connect(&cStep, &ProjectExplorer::BuildStep::addOutput, this, [&cShown](const QString& in_cText) {
        if (!in_cText.isEmpty())
            cShown.append(in_cText);
    });
    for (const QString& cLine : lines)
        cStep.feed(cLine.startsWith("E:") ? cLine.mid(2) : cLine, cLine.startsWith("E:"));
    // Releases what is still held, text as well as tasks, so it has to precede both comparisons.
    pParser->flush();
    QCOMPARE(cShown, shown);
    QStringList cTexts;
    for (const QList<QVariant>& cArguments : cTasks)
        cTexts.append(text(cArguments.at(0).value<Task>()));
    QCOMPARE(cTexts, tasks);
}

void TestParser::symbolFiles()
{
    const QString cProjectFile = TestProjects::writeTestProject(m_cDir.filePath("p.tproj"), {"known.c"});
    auto pProject = std::make_unique<TestProjects::TestProject>(Utils::FileName::fromString(cProjectFile));
    auto pKit = std::make_unique<ProjectExplorer::Kit>();
    std::unique_ptr<ProjectExplorer::Target> pTarget = pProject->createTarget(pKit.get());
    QVERIFY(pTarget);
    Morvanth::Vrn::BuildConfiguration cConfiguration(pTarget.get(), Morvanth::Vrn::BuildConfiguration::kId);
    Parser cParser;
    // The empty source file serves as the symbol file: the path has to exist, but the content
    // plays no part.
    const QString cElf = m_cDir.filePath("src/known.c");
    // No configuration is set yet, so the record has nowhere to go and the list stays empty.
    cParser.stdOutput(record("elfpath", "<text>" + cElf + "</text>", " core=\"cpu0\""));
    QVERIFY(cConfiguration.symbolFiles().isEmpty());
    cParser.setBuildConfiguration(&cConfiguration);
    // Five records in one call leave two entries. The repeated cpu0 is stored once, cpu1 may share
    // the same file, cpu2 is dropped because its file does not exist, and the last is dropped for
    // lack of a core.
    cParser.stdOutput(record("elfpath", "<text>" + cElf + "</text>", " core=\"cpu0\"") +
                      record("elfpath", "<text>" + cElf + "</text>", " core=\"cpu0\"") +
                      record("elfpath", "<text>" + cElf + "</text>", " core=\"cpu1\"") +
                      record("elfpath", "<text>/no/such.elf</text>", " core=\"cpu2\"") +
                      record("elfpath", "<text>" + cElf + "</text>"));
    QCOMPARE(cConfiguration.symbolFiles(),
             (Morvanth::Debugger::ELFlist{{"cpu0", cElf.toStdString()}, {"cpu1", cElf.toStdString()}}));
}

HOST_GUI_TEST_MAIN(TestParser)
#include "tst_parser.moc"
