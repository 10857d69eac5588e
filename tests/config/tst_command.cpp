/*
 * Checks how a Command turns a kit's XML into a program, a working folder, arguments and an
 * environment, without starting a process. The tests that need a kit share the one built from
 * kPlugins and kCommands in initTestCase() and set it on a fresh TestCommand. Expected texts hold
 * placeholders such as {kit}, which expand() fills in just before the comparison, because the
 * folder is a different one on each run. The arguments depend on the environment, so their test
 * asks for environment() first and passes its result on.
 */
#include "CommandKitFixture.h"
#include "config/Command.h"

#include <QtTest>

using Morvanth::Config::Command;

namespace {

// The defaults under debug become environment entries: speed=4, and boards as a path seen from the
// kit folder. The console entry borrows its program from the build command, viewer brings its own,
// and broken names a command that kCommands does not define.
const char kPlugins[] =
    "<debug><system><defaults><speed>4</speed><boards>../boards</boards></defaults></system></debug>"
    "<env><variable name=\"pe\">PLUGINS_SHARED=1</variable></env>"
    "<console><command>build</command>"
    "<options><option name=\"mode\">-m</option><option name=\"define\">-DP</option></options>"
    "<env><variable name=\"ce\">CONSOLE=1</variable></env></console>"
    "<viewer><run>./bin/view</run><path>./v</path></viewer>"
    "<broken><command>nothing</command></broken>";

// The env block outside the commands applies to each command. Inside build, the variable named
// "delete" is an instruction and not an entry: its text "speed" removes speed=4 from the
// environment. The two define options of build stand apart on purpose, with out between them, to
// show how repeated names are grouped.
const char kCommands[] =
    "<commands>"
    "<env><variable name=\"shared\">SHARED=1</variable></env>"
    "<command name=\"build\"><run>./bin/tool.sh</run><path>./work</path>"
    "<options><option name=\"define\">-DA</option><option name=\"out\">-o out</option>"
    "<option name=\"define\">-DB</option></options>"
    "<env><variable name=\"foo\">FOO=1</variable><variable name=\"delete\">speed</variable></env></command>"
    "<command name=\"project\"><options><option name=\"project\">-p %1</option></options></command>"
    "<command name=\"builtins\"><options><option name=\"kit\">--sdk=%1</option>"
    "<option name=\"KITRES\">--id=%1</option><option name=\"elf\">--elf=%1</option>"
    "<option name=\"fsprefix\">--fs=%1</option><option name=\"other\">--o=%1</option></options></command>"
    "<command name=\"pairs\"><options><option name=\"config\">-D%Config%</option>"
    "<option name=\"two\">%a%%b%</option><option name=\"missing\">%missing% 100%</option></options></command>"
    "<command name=\"tokens\"><options><option name=\"quoted\">\"a b\" c</option>"
    "<option name=\"blanks\">x  y</option><option name=\"unclosed\">\"a b c</option>"
    "<option name=\"joined\">\"a b\"c d</option></options></command>"
    "<command name=\"paths\"><options><option name=\"f\">-f ./bin/tool.cfg</option>"
    "<option name=\"q\">\"./d\" './e'</option><option name=\"abs\">/abs/./p</option>"
    "<option name=\"up\">../up/x</option></options></command>"
    "<command name=\"envrefs\"><options><option name=\"r\">%zelk_dir%/x</option>"
    "<option name=\"u\">%UNKNOWN_ZELK%</option></options>"
    "<env><variable name=\"w\">XZELK_DIR=/wrong</variable><variable name=\"r\">ZELK_DIR=/right</variable></env>"
    "</command>"
    "<command name=\"loop\"><options><option name=\"a\">%a%</option><option name=\"e\">%LOOP%</option></options>"
    "<env><variable name=\"l\">LOOP=x%LOOP%</variable></env></command>"
    "</commands>";

// Gives start() and stop() empty bodies so that the text handling can be tested without a process.
class TestCommand : public Command
{
public:
    using Command::Command;
    void stop() override {}
    bool start(const Pairs&) override { return false; }
};

// Splits at the first equals sign only, so "a=b=c" becomes the name "a" with the value "b=c", and
// "a=" gives an empty value.
Command::Pairs pairsOf(const QStringList& in_cTexts)
{
    Command::Pairs pairs;
    for (const QString& text : in_cTexts)
        pairs.emplace_back(text.section('=', 0, 0).toStdString(), text.section('=', 1).toStdString());
    return pairs;
}

} // namespace

class CommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resolve_data();
    void resolve();
    void optionArguments_data();
    void optionArguments();
    void environment_data();
    void environment();
    void baseEnvironment();
    void argumentText();
    void variables();
    void withoutKit();

private:
    QString expand(QString in_cText) const;
    QStringList expand(QStringList in_cTexts) const;

    // Owned by the test class, made once in initTestCase() and handed to the commands as a plain
    // pointer, so it has to outlive them.
    CommandKitFixture* m_pFixture = nullptr;
};

void CommandTest::initTestCase()
{
    m_pFixture = new CommandKitFixture;
    QVERIFY(m_pFixture->create(kPlugins, kCommands));
}

void CommandTest::cleanupTestCase()
{
    delete m_pFixture;
}

// Takes the text by value, so the test table's own text stays as it is. {parent} is the folder
// above the kit, which is where "../" in the kit's XML leads.
QString CommandTest::expand(QString in_cText) const
{
    return in_cText.replace("{kit}", m_pFixture->folder())
        .replace("{parent}", QFileInfo(m_pFixture->folder()).absolutePath())
        .replace("{uri}", QString::fromUtf8(m_pFixture->kit()->info.uri));
}

QStringList CommandTest::expand(QStringList in_cTexts) const
{
    for (QString& text : in_cTexts)
        text = expand(text);
    return in_cTexts;
}

// The last column is what isResolved() gives after resolve(). It is false for the viewer entry,
// which runs its own program, and true where a command is named, even if that command is missing
// or has no program.
void CommandTest::resolve_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expectedProgram");
    QTest::addColumn<QString>("expectedFolder");
    QTest::addColumn<bool>("resolved");

    QTest::newRow("command") << "kit://commands/build" << true << "{kit}/bin/tool.sh" << "{kit}/work" << true;
    QTest::newRow("plug-in entry naming a command")
        << "kit://plugins/console" << true << "{kit}/bin/tool.sh" << "{kit}/work" << true;
    QTest::newRow("plug-in entry with its own program")
        << "kit://plugins/viewer" << true << "{kit}/bin/view" << "{kit}/v" << false;
    QTest::newRow("plug-in entry naming a missing command") << "kit://plugins/broken" << false << "" << "" << true;
    QTest::newRow("command without program") << "kit://commands/pairs" << false << "" << "" << true;
    QTest::newRow("doubled slash") << "kit://commands//build" << true << "{kit}/bin/tool.sh" << "{kit}/work" << true;
}

void CommandTest::resolve()
{
    QFETCH(QString, text);
    QFETCH(QString, expectedProgram);
    QFETCH(QString, expectedFolder);
    TestCommand command(text.toStdString());
    command.setKit(m_pFixture->kit());
    // Both start with a marker text so that the failing rows show that resolve() empties them
    // instead of leaving them untouched.
    QString program = "old";
    QString folder = "old";
    QTEST(command.resolve(program, folder), "found");
    QCOMPARE(program, expand(expectedProgram));
    QCOMPARE(folder, expand(expectedFolder));
    QTEST(command.isResolved(), "resolved");
}

// The variables column is set by name on the command, while pairs is passed with the call. A
// variable fills %1 in the option of the same name; a pair fills %name% anywhere in an option's
// text.
void CommandTest::optionArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<bool>("asPaths");
    QTest::addColumn<QStringList>("elfs");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("expected");

    const QString project = "kit://commands/project";
    QTest::newRow("variable set as a path") << project << QStringList{"project=/w/a.x2p"} << true << QStringList()
                                            << QStringList() << QStringList{"-p", "/w/a.x2p"};
    // The blank in "-p %1" separates two arguments, but blanks inside the inserted value do not,
    // so a path such as "/w/my project -x" arrives whole.
    QTest::newRow("value with blanks and an option text stays one argument")
        << project << QStringList{"project=/w/my project -x"} << false << QStringList() << QStringList()
        << QStringList{"-p", "/w/my project -x"};
    // An empty value drops the whole option, "-p" included, whereas an unset variable leaves "-p"
    // and a literal "%1".
    QTest::newRow("variable set empty") << project << QStringList{"project="} << false << QStringList()
                                        << QStringList() << QStringList();
    QTest::newRow("variable unset") << project << QStringList() << false << QStringList() << QStringList()
                                    << QStringList{"-p", "%1"};
    // Variable names are case-sensitive, unlike the names of pairs further down.
    QTest::newRow("variable of another case") << project << QStringList{"Project=/w"} << false << QStringList()
                                              << QStringList() << QStringList{"-p", "%1"};

    // Four option names have a value of their own: kit gives the folder, KITRES the uri, elf the
    // added files joined by commas, and fsprefix a fixed text. The name "other" has none and keeps
    // its %1.
    const QString builtins = "kit://commands/builtins";
    QTest::newRow("built-ins") << builtins << QStringList() << false << QStringList{"c0:/a.elf", "c1:/b.elf"}
                               << QStringList()
                               << QStringList{"--sdk={kit}", "--id={uri}", "--elf=c0:/a.elf,c1:/b.elf", "--fs=simfs",
                                              "--o=%1"};
    QTest::newRow("built-ins without ELF files")
        << builtins << QStringList() << false << QStringList() << QStringList()
        << QStringList{"--sdk={kit}", "--id={uri}", "--elf=%1", "--fs=simfs", "--o=%1"};
    // A variable wins over the built-in value of the same name. An empty one wins too, so the elf
    // option vanishes although an ELF file was added.
    QTest::newRow("variable before built-in")
        << builtins << QStringList{"kit=/mine", "elf="} << false << QStringList{"c0:/a.elf"} << QStringList()
        << QStringList{"--sdk=/mine", "--id={uri}", "--fs=simfs", "--o=%1"};

    // With a=1 and b=2 the text "%a%%b%" becomes the single argument "12". A name without a pair
    // keeps its percent signs, and the lone sign in "100%" is left alone.
    const QString pairs = "kit://commands/pairs";
    QTest::newRow("pairs") << pairs << QStringList() << false << QStringList()
                           << QStringList{"config=Debug", "a=1", "b=2"}
                           << QStringList{"-DDebug", "12", "%missing%", "100%"};
    // Pair names ignore case and the first match counts, so CONFIG=Release hides the later
    // config=Debug.
    QTest::newRow("first pair of a name, any case")
        << pairs << QStringList() << false << QStringList() << QStringList{"CONFIG=Release", "config=Debug"}
        << QStringList{"-DRelease", "%a%%b%", "%missing%", "100%"};
    QTest::newRow("no pairs") << pairs << QStringList() << false << QStringList() << QStringList()
                              << QStringList{"-D%Config%", "%a%%b%", "%missing%", "100%"};

    // Quotes hold blanks together and stay in the argument. Two blanks in a row yield an empty
    // argument between "x" and "y". A quote that is not closed runs to the end of the text, and
    // text right behind a closing quote belongs to the same argument.
    QTest::newRow("tokens") << "kit://commands/tokens" << QStringList() << false << QStringList() << QStringList()
                            << QStringList{"\"a b\"", "c", "x", "", "y", "\"a b c", "\"a b\"c", "d"};
    // Relative paths are resolved against the kit folder even behind a quote, which stays in
    // place. An absolute path is only tidied: "/abs/./p" becomes "/abs/p".
    QTest::newRow("paths") << "kit://commands/paths" << QStringList() << false << QStringList() << QStringList()
                           << QStringList{"-f", "{kit}/bin/tool.cfg", "\"{kit}/d\"", "'{kit}/e'", "/abs/p",
                                          "{parent}/up/x"};
    // Options of the same name are gathered at the place of the first one, so -DB moves ahead of
    // "-o out" although it is written after it.
    QTest::newRow("repeated names") << "kit://commands/build" << QStringList() << false << QStringList()
                                    << QStringList() << QStringList{"-DA", "-DB", "-o", "out"};
    // The plug-in's -DP does not replace the command's options of the same name; all three defines
    // are kept.
    QTest::newRow("plug-in options first") << "kit://plugins/console" << QStringList() << false << QStringList()
                                           << QStringList() << QStringList{"-m", "-DP", "-DA", "-DB", "-o", "out"};
    // When no pair fits, the name is looked up in the environment, again ignoring case. XZELK_DIR
    // comes first in the kit and ends in the same letters, so taking it would show that whole
    // names are not compared.
    QTest::newRow("environment references by name")
        << "kit://commands/envrefs" << QStringList() << false << QStringList() << QStringList()
        << QStringList{"/right/x", "%UNKNOWN_ZELK%"};
    // Each replacement adds one x and brings the reference back: %a% becomes x%a%, then xx%a%, and
    // so on. The expected result fixes the limit at 256 rounds, after which the remaining
    // reference stays as text. Without a limit the replacement would not end.
    const QString repeated(256, 'x');
    QTest::newRow("references to themselves end")
        << "kit://commands/loop" << QStringList() << false << QStringList() << QStringList{"a=x%a%"}
        << QStringList{repeated + "%a%", repeated + "%LOOP%"};
}

void CommandTest::optionArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, variables);
    QFETCH(bool, asPaths);
    QFETCH(QStringList, elfs);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, expected);
    TestCommand command(text.toStdString());
    command.setKit(m_pFixture->kit());
    for (const QString& variable : variables)
        command.setVariable(variable.section('=', 0, 0).toStdString(), variable.section('=', 1).toStdString(),
                            asPaths);
    for (const QString& elf : elfs)
        command.addElf(elf.section(':', 0, 0).toStdString(), elf.section(':', 1).toStdString());
    // The same pairs go into both calls, so the environment used for lookups is the one that
    // belongs to these arguments.
    const Command::Pairs pairList = pairsOf(pairs);
    QCOMPARE(command.optionArguments(pairList, command.environment(pairList)), expand(expected));
}

// The build rows lack speed=4 because of the "delete" variable; the pairs row still has it. The
// viewer row lacks SHARED=1, since that entry does not go through a command.
void CommandTest::environment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("command") << "kit://commands/build" << QStringList{"boards={parent}/boards", "SHARED=1", "FOO=1"};
    QTest::newRow("plug-in entry naming a command")
        << "kit://plugins/console"
        << QStringList{"boards={parent}/boards", "PLUGINS_SHARED=1", "CONSOLE=1", "SHARED=1", "FOO=1"};
    QTest::newRow("command without entries of its own")
        << "kit://commands/pairs" << QStringList{"speed=4", "boards={parent}/boards", "SHARED=1"};
    QTest::newRow("plug-in entry with its own program")
        << "kit://plugins/viewer" << QStringList{"speed=4", "boards={parent}/boards", "PLUGINS_SHARED=1"};
}

// The kit's texts follow the base environment: debug defaults, the plug-in's, then the command's.
void CommandTest::environment()
{
    QFETCH(QString, text);
    QFETCH(QStringList, added);
    TestCommand command(text.toStdString());
    command.setKit(m_pFixture->kit());
    const QStringList base = Command::baseEnvironment();
    const QStringList environment = command.environment(Command::Pairs());
    // Comparing the front part and the rest separately keeps the machine's own variables out of
    // the table.
    QCOMPARE(environment.mid(0, base.size()), base);
    QCOMPARE(environment.mid(base.size()), expand(added));
}

void CommandTest::baseEnvironment()
{
    qputenv("ZELK_CMD_BASE", "b");
    const QStringList base = Command::baseEnvironment();
    // Unset before the first check, because a failing QVERIFY leaves the function and the variable
    // would stay for later tests.
    qunsetenv("ZELK_CMD_BASE");
    QVERIFY(base.contains("ZELK_CMD_BASE=b"));
    // There must be exactly one PATH entry, and it is this fixed text whatever PATH the test
    // itself runs with.
    QCOMPARE(base.filter(QRegularExpression("^PATH=")), QStringList{"PATH=/usr/local/bin:/usr/bin:/bin"});
}

void CommandTest::argumentText()
{
    TestCommand command("kit://commands/build");
    command.setKit(m_pFixture->kit());
    QStringList environment;
    QString text;
    QVERIFY(command.argumentText(Command::Pairs(), environment, text));
    QCOMPARE(text, QString("-DA -DB -o out"));
    QCOMPARE(environment, command.environment(Command::Pairs()));

    TestCommand viewer("kit://plugins/viewer");
    viewer.setKit(m_pFixture->kit());
    // Both output variables still hold the values of the first call, so the check below shows that
    // a failing call clears the text.
    QVERIFY(!viewer.argumentText(Command::Pairs(), environment, text));
    QVERIFY(text.isEmpty());
}

void CommandTest::variables()
{
    TestCommand command("kit://commands/project");
    command.setKit(m_pFixture->kit());
    QVERIFY(command.setVariable("project", "/a", false));
    // The result tells whether the value changed. The same text set as a path is no change, while
    // "Project" two lines further on is a variable of its own.
    QVERIFY(!command.setVariable("project", "/a", true));
    QVERIFY(command.setVariable("project", "/b", false));
    QVERIFY(command.setVariable("Project", "/b", false));
    // Setting the kit again, even the same one, forgets the variables. That is why %1 stays
    // unfilled below and setting "/b" once more counts as a change.
    command.setKit(m_pFixture->kit());
    QCOMPARE(command.optionArguments(Command::Pairs(), QStringList()), (QStringList{"-p", "%1"}));
    QVERIFY(command.setVariable("project", "/b", false));
}

void CommandTest::withoutKit()
{
    TestCommand command("kit://commands/build");
    QString program;
    QString folder;
    QVERIFY(!command.resolve(program, folder));
    QVERIFY(command.isResolved());
    // Without a kit even the base environment is left out, so an empty list is expected here and
    // not the system's variables.
    QVERIFY(command.environment(Command::Pairs()).isEmpty());
    QVERIFY(command.optionArguments(Command::Pairs(), QStringList{"A=1"}).isEmpty());

    TestCommand plugin("kit://plugins/console");
    plugin.setKit(nullptr);
    // A plug-in entry needs the kit to learn which command it names, so without one it counts as
    // unresolved; a direct command text does not.
    QVERIFY(!plugin.isResolved());
}

// No GUI is needed, so a core application is enough. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CommandTest)
#include "tst_command.moc"
