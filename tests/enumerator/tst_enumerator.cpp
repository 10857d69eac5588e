// The enumerator program run as a process against fixture kits whose device-control library is the
// simulated one. ZELK_TEST_ENUMERATOR=lumaro runs the 32-bit program (through run-i386) with 32-bit kits.

#include "ShippedKit.h"
#include "BoardStore.h"
#include "KitMaker.h"
#include "common/FileFunctions.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

namespace Maker = Sim::KitMaker;

// The writeKit fixtures list this id first, and demoKit passes it as the compatibility argument.
const QString s_cDefaultCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
// The enumeration rows pass this id, which is the second one in the fixture kit, so a match must
// not depend on the first entry alone.
const QString s_cCompatibility = "{0C0FFEE0-1234-4abc-8def-0123456789AB}";
// Written into sdk.xml with upper-case hex digits, while s_cKit holds the same id in lower case.
// The expected lines use s_cKit, so they also check that the program prints the id in lower case.
const std::string s_cUuid = "{5A1E7C00-0000-4000-8000-00000000E001}";
const QString s_cKit = "kitres://{5a1e7c00-0000-4000-8000-00000000e001}";

// The line pattern of the kit model that reads the program's output.
const QRegularExpression s_cDeviceLine(
    "(?P<devkitURI>kitres:\\/\\/{\\S*}),(?P<deviceURI>device:\\/\\/\\S*),description:\"(?P<description>.*)\","
    "default:(?P<default>\\d*),supported:(?P<supported>\\d*),(discovered:(?P<discovered>\\S*)|options:(?P<options>\\d*)).*");

// Which library file the kit names.
enum class Library { Full, Minimal, OtherBitness, Missing, NoEntry };

// One entry of the manual device list, as manualList writes it. The kit field decides which kit
// the entry belongs to: entries whose kit is not s_cKit are expected to be absent from the output.
struct ManualDevice
{
    QString kit;
    QString uri;
    QString description;
};

// Input of one enumeration row. The defaults describe an intact kit with the full library, no
// boards and no manual list, so a row sets just what it is about; Scenario() itself is the "no
// devices" row.
struct Scenario
{
    std::vector<Sim::Board> boards;
    std::vector<ManualDevice> manual;
    QString manualFile;            // whole text of the manual list; replaces manual when set
    Library library = Library::Full;
    // Entries have the form function=result or function=result*count, joined by semicolons. The
    // expected lines rely on the count being the number of calls that fail before the function
    // works again.
    QString faults;                // injected results, as the kit default SIM_FAULTS
    QString filter;                // kit://id/filter
    bool identity = true;
    bool tampered = false;         // sdk.xml changed after its checksum was stamped
    bool brokenBoard = false;      // a board whose description cannot be read
};

// What one program run left behind. A test compares error with an empty string, so a run that did
// not finish shows its reason there instead of a puzzling output difference.
struct Run
{
    QString output;
    // Stays -1 when the process did not finish or crashed. A normal exit gives 0 to 255, so the
    // two cannot be confused.
    int exitCode = -1;
    QString error;
};

// A board with a single core. Without a description it gets one made from the name, "alpha" giving
// "Board alpha", which is the text the expected lines contain.
Sim::Board board(const std::string& in_cName, const std::string& in_cDescription = std::string())
{
    Sim::Board cBoard;
    cBoard.name = in_cName;
    cBoard.description = in_cDescription.empty() ? "Board " + in_cName : in_cDescription;
    cBoard.cores.push_back(Sim::Core{"core0"});
    return cBoard;
}

// The description is still "Board gamma" for "gamma", so an expected "<locked>" shows that the
// real text was held back. With in_bLockKnown false the output carries neither the locked nor the
// lock known option.
Sim::Board lockedBoard(const std::string& in_cName, bool in_bLockKnown = true)
{
    Sim::Board cBoard = board(in_cName);
    cBoard.locked = true;
    cBoard.lockKnown = in_bLockKnown;
    return cBoard;
}

// The defaults come back in decimal in the output: 0x12 is expected as default:18. Reset support
// raises the supported options from 14 to 30.
Sim::Board resetBoard(const std::string& in_cName, uint32_t in_nDefaults)
{
    Sim::Board cBoard = board(in_cName);
    cBoard.resetSupported = true;
    cBoard.defaults = in_nDefaults;
    return cBoard;
}

// The ampersand must be replaced first; otherwise "<" would become "&lt;" and then "&amp;lt;".
// Quotes are left alone, so the result fits element text but not attribute values.
QString escaped(QString in_cText)
{
    return in_cText.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

QString manualList(const std::vector<ManualDevice>& in_cDevices)
{
    QString cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<devices>\n";
    // The index is filled in first, then the three texts in a single arg call. That call replaces
    // its places in one pass, so a text containing something like "%3" is not expanded again.
    for (size_t i = 0; i < in_cDevices.size(); ++i)
        cText += QString("<device id=\"%1\"><kit>%2</kit><uri>%3</uri><description>%4</description></device>\n")
                     .arg(i)
                     .arg(escaped(in_cDevices[i].kit), escaped(in_cDevices[i].uri), escaped(in_cDevices[i].description));
    return cText + "</devices>\n";
}

bool writeText(const QString& in_cPath, const QString& in_cText)
{
    return Maker::writeFile(in_cPath.toStdString(), in_cText.toStdString());
}

QString repeated(const QString& in_cText, int in_nCount)
{
    return in_cText.repeated(in_nCount);
}

} // namespace

// The scenario column and QFETCH carry the type through QVariant, which needs this declaration. It
// must follow the complete type and stand outside the anonymous namespace, because it specialises
// a Qt template.
Q_DECLARE_METATYPE(Scenario)

class TestEnumerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others. A slot whose name ends in _data fills the table
    // for the slot of the same name without the ending, so the two must be renamed together.
    void initTestCase();
    void usage_data();
    void usage();
    void enumeration_data();
    void enumeration();
    void demoKit();
    void runsUnderQemuWhenAsked();

private:
    QString libraryFile(Library in_nLibrary) const;
    // Returns an error text, or an empty string on success. QVERIFY would leave just the helper
    // and let the test go on, so the caller checks the text instead.
    QString writeKit(const QString& in_cFolder, const Scenario& in_cScenario, const QString& in_cBoards) const;
    QString writeFixture(const QTemporaryDir& in_cDir, const Scenario& in_cScenario) const;
    Run run(const QStringList& in_cArguments, const QProcessEnvironment& in_cEnvironment = QProcessEnvironment::systemEnvironment()) const;
    void checkDeviceLines(const QStringList& in_cLines) const;

    bool m_b32 = false;
    QString m_cProgram;
    QString m_cSimFolder;
    QString m_cOtherSimFolder;
    QString m_cTarget;
};

void TestEnumerator::initTestCase()
{
    // Without the variable, or with another value, the 64-bit program is tested. The choice also
    // sets the target written into the kits and which simulated library counts as the other
    // bitness.
    m_b32 = qgetenv("ZELK_TEST_ENUMERATOR") == "lumaro";
    m_cTarget = m_b32 ? "x86" : "amd64";
#ifdef LUMARO_PROGRAM
    const QString cLumaro = LUMARO_PROGRAM;
    const QString cI386Sim = SIM_I386_FOLDER;
#else
    const QString cLumaro;
    const QString cI386Sim;
    // QSKIP in initTestCase skips the whole test program, so no later test runs with an empty
    // program path.
    if (m_b32)
        QSKIP("The 32-bit tree is not built (ZELK_I386=0)");
#endif
    m_cProgram = m_b32 ? cLumaro : QString(LUMARO64_PROGRAM);
    m_cSimFolder = m_b32 ? cI386Sim : QString(SIM_LIBRARY_FOLDER);
    m_cOtherSimFolder = m_b32 ? QString(SIM_LIBRARY_FOLDER) : cI386Sim;
    // A failure here ends the run at once, with the path in the message, instead of failing each
    // row for the same reason.
    QVERIFY2(QFileInfo(m_cProgram).isExecutable(), qPrintable(m_cProgram + " is missing; run scripts/build"));
    QVERIFY(QFileInfo::exists(m_cSimFolder + "/libsimdc.so"));
}

// The counts around the two accepted forms, one and four arguments, which the enumeration rows
// cover. The paths name nothing that was created, as the program is expected to stop at the
// argument count.
void TestEnumerator::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("two") << QStringList{"db.xml", "kit"};
    QTest::newRow("three") << QStringList{"db.xml", "kit", s_cCompatibility};
    QTest::newRow("five") << QStringList{"db.xml", "kit", s_cCompatibility, "false", "more"};
}

void TestEnumerator::usage()
{
    QFETCH(QStringList, arguments);
    const Run cRun = run(arguments);
    // Compared first, so a timeout or a message on standard error is reported before the output
    // differs.
    QCOMPARE(cRun.error, QString());
    // The text is compared byte for byte, spelling included, and has no newline at its end.
    QCOMPARE(cRun.output, QString("Usage:\nlumaro <device:db> <kit:path> <compatibility:uuid> <check authorisied:true|false>\n"
                                  "lumaro <kit:path>"));
    // The "no library entry, manual devices" row ends with 255 as well, from -1 & 0xff. The usage
    // text is what tells the two cases apart.
    QCOMPARE(cRun.exitCode, 255);
}

QString TestEnumerator::libraryFile(Library in_nLibrary) const
{
    // Missing and NoEntry fall to the default on purpose. For Missing the path still locates the
    // counter library beside it; for NoEntry the file is copied, but sdk.xml does not name it.
    switch (in_nLibrary) {
    case Library::Minimal: return m_cSimFolder + "/libsimdc_min.so";
    case Library::OtherBitness: return m_cOtherSimFolder + "/libsimdc.so";
    default: return m_cSimFolder + "/libsimdc.so";
    }
}

// The kit's library and its counter library are copied into the kit's own bin folder.
QString TestEnumerator::writeKit(const QString& in_cFolder, const Scenario& in_cScenario, const QString& in_cBoards) const
{
    Maker::Identity cIdentity;
    // Without identity the uuid keeps its initial value while the other fields are still filled
    // in, so the row tests the lack of the id alone.
    if (in_cScenario.identity)
        cIdentity.uuid = s_cUuid;
    cIdentity.devkit = "{Fixture}";
    cIdentity.version = "1.2.3.4";
    cIdentity.build = "77";
    cIdentity.buildTime = "1700000000";
    cIdentity.description = "Fixture kit";
    cIdentity.buildText = "release";
    cIdentity.target = m_cTarget.toStdString();
    cIdentity.filter = in_cScenario.filter.toStdString();
    cIdentity.compatibility = {s_cDefaultCompatibility.toStdString(), s_cCompatibility.toStdString()};
    cIdentity.name = "Kit under test";
    Maker::DescriptionFile cSdk;
    cSdk.identity = cIdentity;
    // The library is named relative to this root, which is why it is copied to bin below.
    QString cSystem = "<root>bin</root>";
    if (in_cScenario.library != Library::NoEntry)
        cSystem += "<device>libsimdc.so</device>";
    // Hands the library the boards folder of this fixture, so boards from elsewhere do not get
    // into the result. The path is escaped because it becomes element text.
    cSystem += "<defaults><SIM_BOARDS>" + escaped(in_cBoards) + "</SIM_BOARDS>";
    if (!in_cScenario.faults.isEmpty())
        cSystem += "<SIM_FAULTS>" + escaped(in_cScenario.faults) + "</SIM_FAULTS>";
    cSystem += "</defaults>";
    cSdk.pluginsXml = ("<debug><system>" + cSystem + "</system></debug>").toStdString();
    if (!Maker::writeKit(in_cFolder.toStdString(), Maker::Kit{{Maker::Folder{std::string(), {cSdk}}}, std::nullopt}))
        return "cannot write the kit";
    // Must come after Maker::writeKit, since a change made before the checksum was stamped would
    // be covered by it.
    if (in_cScenario.tampered) {
        QFile cFile(in_cFolder + "/sdk.xml");
        if (!cFile.open(QIODevice::ReadOnly))
            return "cannot read sdk.xml";
        // Changes one letter and keeps the length and the XML valid, so the file still reads
        // normally and just a checksum can notice the difference.
        const QString cText = QString::fromUtf8(cFile.readAll()).replace("Kit under test", "Kit under tesT");
        // Closed before writeText replaces the contents of the same file.
        cFile.close();
        writeText(in_cFolder + "/sdk.xml", cText);
    }
    QDir().mkpath(in_cFolder + "/bin");
    // For Library::Missing the first test is false, so nothing is copied and sdk.xml names a file
    // that is not there.
    if (in_cScenario.library != Library::Missing
        && !QFile::copy(libraryFile(in_cScenario.library), in_cFolder + "/bin/libsimdc.so"))
        return "cannot copy the library";
    // Copied for each kind of library, also the missing one, so that the device library is the one
    // file lacking in that row. For OtherBitness both files come from the other folder.
    const QString cCounters = QFileInfo(libraryFile(in_cScenario.library)).path() + "/libsimcounters.so";
    if (!QFile::copy(cCounters, in_cFolder + "/bin/libsimcounters.so"))
        return "cannot copy the counters library";
    return QString();
}

// Kit folder "kits/Kit ü 1", boards folder and manual list beside "cfg/db.xml"; an error text or empty.
QString TestEnumerator::writeFixture(const QTemporaryDir& in_cDir, const Scenario& in_cScenario) const
{
    const QString cBoards = in_cDir.filePath("boards");
    // Created even when the scenario has no boards, so "no devices" means an empty folder and not
    // an absent one.
    QDir().mkpath(cBoards);
    const Sim::BoardStore cStore(cBoards.toStdString());
    for (const Sim::Board& cBoard : in_cScenario.boards)
        if (!cStore.create(cBoard))
            return "cannot create a board";
    // The text stops inside the opening tag, so it cannot be parsed as XML.
    if (in_cScenario.brokenBoard && !writeText(cBoards + "/broken/board.xml", "<board name="))
        return "cannot write the broken board";
    // Just the folder is made: db.xml itself is never written, and the manual list beside it takes
    // its name, db.devices.xml.
    QDir().mkpath(in_cDir.filePath("cfg"));
    // A set manualFile wins over the manual entries. When both are empty the text is empty too and
    // no list file is written, which differs from a list without devices.
    const QString cManual = in_cScenario.manualFile.isEmpty() && !in_cScenario.manual.empty()
                                ? manualList(in_cScenario.manual)
                                : in_cScenario.manualFile;
    if (!cManual.isEmpty() && !writeText(in_cDir.filePath("cfg/db.devices.xml"), cManual))
        return "cannot write the manual list";
    // The space and the non-ASCII letter in the folder name make each row also test how the path
    // passes through the command line and the file functions.
    return writeKit(in_cDir.filePath("kits/Kit \u00fc 1"), in_cScenario, cBoards);
}

Run TestEnumerator::run(const QStringList& in_cArguments, const QProcessEnvironment& in_cEnvironment) const
{
    QProcess cProcess;
    cProcess.setProcessEnvironment(in_cEnvironment);
    // The runner script takes the program as its first argument and the program's own arguments
    // after it.
    if (m_b32)
        cProcess.start(RUN_I386, QStringList{m_cProgram} + in_cArguments);
    else
        cProcess.start(m_cProgram, in_cArguments);
    Run cRun;
    // Also false when the process could not be started, so errorString tells a failed start from a
    // timeout.
    if (!cProcess.waitForFinished(TestSupport::scaledTime(60000))) {
        cRun.error = "did not finish: " + cProcess.errorString();
        cProcess.kill();
        // Waits for the killed process to end, so that the QProcess object is not destroyed while
        // its process still runs.
        cProcess.waitForFinished();
        return cRun;
    }
    cRun.output = QString::fromUtf8(cProcess.readAllStandardOutput());
    cRun.error = QString::fromUtf8(cProcess.readAllStandardError());
    // After a crash exitCode has no meaning, so -1 is stored, which no expected result matches.
    cRun.exitCode = cProcess.exitStatus() == QProcess::NormalExit ? cProcess.exitCode() : -1;
    return cRun;
}

// Every device line with a device URI, read with the kit model's pattern, gives back its fields.
void TestEnumerator::checkDeviceLines(const QStringList& in_cLines) const
{
    for (const QString& cLine : in_cLines) {
        if (!cLine.contains(",device://"))
            continue;
        const QRegularExpressionMatch cMatch = s_cDeviceLine.match(cLine);
        // A failure leaves this helper but not its caller. The test is still recorded as failed,
        // and nothing follows the call there.
        QVERIFY2(cMatch.hasMatch(), qPrintable(cLine));
        // Builds the line anew from the captured fields. The pattern ends in ".*" and would accept
        // surplus text, so a match alone does not prove that the fields hold the whole line.
        const QString cRebuilt = QString("%1,%2,description:\"%3\",default:%4,supported:%5,options:%6")
                                     .arg(cMatch.captured("devkitURI"), cMatch.captured("deviceURI"),
                                          cMatch.captured("description"), cMatch.captured("default"),
                                          cMatch.captured("supported"), cMatch.captured("options"));
        QCOMPARE(cRebuilt, cLine);
    }
}

void TestEnumerator::enumeration_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QStringList>("arguments"); // {db}, {kit} stand for the fixture's paths
    QTest::addColumn<QStringList>("expected");  // lines; {kit} stands for the kit identity
    // The signed result of the program. The process gives back its low byte, so enumeration
    // compares -6 as 250.
    QTest::addColumn<int>("result");

    const QStringList cFull{"{db}", "{kit}", s_cCompatibility, "false"};
    const QStringList cVerify{"{db}", "{kit}", s_cCompatibility, "true"};
    // Names a board that exists in the row using it, so an entry wrongly kept would show up as one
    // more line with this description.
    const ManualDevice cOtherKit{"kitres://{other}", "device://sim/alpha", "Other kit's device"};
    // Options: 1 found by the library, 2 library has dc_signal_debugger_ready2, 4 locked, 8 lock known.
    // Supported options of a simulated board: 14, or 30 with reset support.

    Scenario cFound;
    // Both boards have options 11, which is 1 + 2 + 8: found by the library, newer signal function
    // present, lock state known and not locked.
    cFound.boards = {board("alpha"), resetBoard("beta", 0x12)};
    QTest::newRow("found devices") << cFound << cFull
                                   << QStringList{"items:2",
                                                  "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11",
                                                  "{kit},device://sim/beta,description:\"Board beta\",default:18,supported:30,options:11"}
                                   << 0;

    Scenario cManual;
    cManual.boards = {resetBoard("alpha", 0x02), lockedBoard("gamma")};
    // Of four entries one belongs to another kit, so three manual and two found devices give
    // items:5. The upper-case URI is expected in lower case. Alpha appears twice, as manual and
    // found devices are not merged, and "ghost" matches no board and gets supported:0.
    cManual.manual = {{s_cKit, "DEVICE://SIM/ALPHA", "Mine"}, cOtherKit, {s_cKit, "device://sim/ghost", "Not there"},
                      {s_cKit, "device://sim/gamma", "Locked one"}};
    QTest::newRow("manual devices first, options asked from the device")
        << cManual << cFull
        << QStringList{"items:5",
                       "{kit},device://sim/alpha,description:\"Mine\",default:2,supported:30,options:2",
                       "{kit},device://sim/ghost,description:\"Not there\",default:0,supported:0,options:2",
                       "{kit},device://sim/gamma,description:\"Locked one\",default:0,supported:0,options:2",
                       "{kit},device://sim/alpha,description:\"Board alpha\",default:2,supported:30,options:11",
                       "{kit},device://sim/gamma,description:\"<locked>\",default:0,supported:14,options:15"}
        << 0;

    Scenario cLocks;
    // Created out of order but expected sorted by name. Delta's lock state is unknown, so its
    // options are 1 + 2 = 3, while gamma has 1 + 2 + 4 + 8 = 15. Both show "<locked>".
    cLocks.boards = {lockedBoard("gamma"), lockedBoard("delta", false), board("epsilon")};
    QTest::newRow("lock states") << cLocks << cFull
                                 << QStringList{"items:3",
                                                "{kit},device://sim/delta,description:\"<locked>\",default:0,supported:14,options:3",
                                                "{kit},device://sim/epsilon,description:\"Board epsilon\",default:0,supported:14,options:11",
                                                "{kit},device://sim/gamma,description:\"<locked>\",default:0,supported:14,options:15"}
                                 << 0;

    Scenario cLockFault;
    cLockFault.boards = {board("alpha"), board("beta")};
    // Each fault is used up by the first device. Alpha's lock query fails and counts as locked and
    // known, giving 15, and its description result gives "<locked>"; beta is then read normally.
    cLockFault.faults = "dc_device_identifier_is_locked=9*1;dc_device_identifier_get_description=21*1";
    QTest::newRow("lock query failing: locked; description locked")
        << cLockFault << cFull
        << QStringList{"items:2",
                       "{kit},device://sim/alpha,description:\"<locked>\",default:0,supported:14,options:15",
                       "{kit},device://sim/beta,description:\"Board beta\",default:0,supported:14,options:11"}
        << 0;

    Scenario cTextFaults;
    cTextFaults.boards = {board("alpha"), board("beta"), board("gamma")};
    // The counts 1, 2 and 3 reach one device further each time. Alpha fails in its options and is
    // left out, beta loses URI and description, and gamma loses the description alone, so two
    // items remain.
    cTextFaults.faults = "dc_device_identifier_get_debugging_options=5*1;dc_device_identifier_get_uri=5*2;"
                         "dc_device_identifier_get_description=7*3";
    QTest::newRow("options failing: left out; texts failing: empty")
        << cTextFaults << cFull
        << QStringList{"items:2",
                       "{kit},,description:\"\",default:0,supported:14,options:11",
                       "{kit},device://sim/gamma,description:\"\",default:0,supported:14,options:11"}
        << 0;

    Scenario cMinimal;
    cMinimal.boards = {board("alpha"), lockedBoard("gamma")};
    cMinimal.library = Library::Minimal;
    // The filter would drop gamma, yet gamma is expected: this library offers no way to apply it.
    // Options lose 2, 4 and 8 as well, leaving 1 for found devices and 0 for the manual one.
    cMinimal.filter = "alpha";
    cMinimal.manual = {{s_cKit, "device://sim/alpha", "Mine"}};
    QTest::newRow("library without the optional functions")
        << cMinimal << cFull
        << QStringList{"items:3",
                       "{kit},device://sim/alpha,description:\"Mine\",default:0,supported:14,options:0",
                       "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:1",
                       "{kit},device://sim/gamma,description:\"<locked>\",default:0,supported:14,options:1"}
        << 0;

    Scenario cFilter;
    cFilter.boards = {board("alpha"), board("beta2"), board("gamma")};
    // Empty pieces between semicolons are ignored, leaving "alpha" and "beta*". The star matches
    // the "2" of beta2, and gamma matches neither piece.
    cFilter.filter = ";alpha;;beta*;";
    QTest::newRow("filter") << cFilter << cFull
                            << QStringList{"items:2",
                                           "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11",
                                           "{kit},device://sim/beta2,description:\"Board beta2\",default:0,supported:14,options:11"}
                            << 0;

    Scenario cEmptyFilter = cFilter;
    // With no usable piece the filter does not apply, so all three boards are listed instead of
    // none.
    cEmptyFilter.filter = ";;";
    QTest::newRow("filter without pieces")
        << cEmptyFilter << cFull
        << QStringList{"items:3",
                       "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11",
                       "{kit},device://sim/beta2,description:\"Board beta2\",default:0,supported:14,options:11",
                       "{kit},device://sim/gamma,description:\"Board gamma\",default:0,supported:14,options:11"}
        << 0;

    // 62 + 2 bytes: the two-byte character does not fit into 63 and goes whole.
    const QString cAs = repeated("a", 62);
    // 32 characters of two bytes each. A limit of 63 bytes would split the last one, so 31
    // characters, 62 bytes, are left.
    const QString cUmlauts = repeated("\u00e4", 31) + "\u00e4"; // 64 bytes: 31 characters fit
    // After 61 letters just two bytes are free, too few for the four-byte character.
    const QString cEmoji = repeated("b", 61) + "\U0001F600";    // 65 bytes: the four bytes go
    const QString cExact = repeated("c", 61) + "\u00f6";        // 63 bytes: kept whole
    // 13 + 200 = 213 characters, expected to be cut to 127, so 114 of the "x" remain. The limit
    // for URIs differs from the 63 bytes for descriptions.
    const QString cLongUri = "device://net/" + repeated("x", 200);
    Scenario cLong;
    // The cut ends the text at the character that does not fit: "xyz" is dropped too, although "x"
    // alone would have found room.
    cLong.boards = {board("alpha", (cAs + "\u00e9xyz").toStdString())};
    // The line break in the last entry is expected as a space, because the output has one line per
    // device.
    cLong.manual = {{s_cKit, cLongUri, cUmlauts}, {s_cKit, "device://net/emoji", cEmoji},
                    {s_cKit, "device://net/exact", cExact}, {s_cKit, "device://net/lines", "two\nlines"}};
    QTest::newRow("long texts cut at a character")
        << cLong << cFull
        << QStringList{"items:5",
                       "{kit}," + cLongUri.left(127) + ",description:\"" + repeated("\u00e4", 31) + "\",default:0,supported:0,options:2",
                       "{kit},device://net/emoji,description:\"" + repeated("b", 61) + "\",default:0,supported:0,options:2",
                       "{kit},device://net/exact,description:\"" + cExact + "\",default:0,supported:0,options:2",
                       "{kit},device://net/lines,description:\"two lines\",default:0,supported:0,options:2",
                       "{kit},device://sim/alpha,description:\"" + cAs + "\",default:0,supported:14,options:11"}
        << 0;

    Scenario cListFails;
    cListFails.boards = {board("alpha")};
    // The manual device still reports supported:14, so its options are asked for by URI and do not
    // depend on the listing.
    cListFails.faults = "dc_device_list_get=4";
    cListFails.manual = {{s_cKit, "device://sim/alpha", "Mine"}};
    QTest::newRow("listing fails: manual devices only")
        << cListFails << cFull
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Mine\",default:0,supported:14,options:2"} << 0;

    Scenario cBroken;
    cBroken.boards = {board("alpha")};
    cBroken.brokenBoard = true;
    QTest::newRow("listing incomplete: the devices it has")
        << cBroken << cFull
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11"}
        << 0;

    Scenario cOneArgument;
    cOneArgument.boards = {board("alpha")};
    // The list is written to disk all the same; the one-argument form simply gives the program no
    // database path to find it by.
    cOneArgument.manual = {{s_cKit, "device://sim/mine", "Not read without a database"}};
    QTest::newRow("kit folder only")
        << cOneArgument << QStringList{"{kit}"}
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11"}
        << 0;

    // A plain working kit with one board, copied by several rows below. Each copy changes one
    // thing, so the changed result can be put down to that.
    Scenario cChecked;
    cChecked.boards = {board("alpha")};
    QTest::newRow("checksums verified")
        << cChecked << cVerify
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11"}
        << 0;

    Scenario cTampered = cChecked;
    cTampered.tampered = true;
    // Failing checksums, a compatibility id the kit lacks and a wrong manual list all give error
    // 6, so the row name is what tells them apart.
    QTest::newRow("checksums failing") << cTampered << cVerify << QStringList{"error:0x00000006"} << -6;
    // The same altered kit passes here, as just the exact lower-case "true" turns the verification
    // on.
    QTest::newRow("checksums not verified for TRUE")
        << cTampered << QStringList{"{db}", "{kit}", s_cCompatibility, "TRUE"}
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11"}
        << 0;

    QTest::newRow("incompatible") << cChecked << QStringList{"{db}", "{kit}", "{00000000-0000-0000-0000-000000000000}", "false"}
                                  << QStringList{"error:0x00000006"} << -6;
    QTest::newRow("no devices") << Scenario() << cFull << QStringList{"error:0x00000004"} << -4;
    // The placeholder is replaced inside the argument, which gives a folder below the kit that
    // does not exist.
    QTest::newRow("no kit") << cChecked << QStringList{"{db}", "{kit}/missing", s_cCompatibility, "false"}
                            << QStringList{"error:0x00000005"} << -5;

    Scenario cNoIdentity = cChecked;
    cNoIdentity.identity = false;
    QTest::newRow("kit without identity") << cNoIdentity << cFull << QStringList{"error:0x00000005"} << -5;

    Scenario cBadList = cChecked;
    // Well-formed XML with the wrong root element ends the run, although the kit has a board. Text
    // that is not XML, in the next row, counts as an empty list and the run goes on.
    cBadList.manualFile = "<?xml version=\"1.0\"?><other/>";
    QTest::newRow("manual list without devices element") << cBadList << cFull << QStringList{"error:0x00000006"} << -6;

    Scenario cUnreadableList = cChecked;
    cUnreadableList.manualFile = "not XML";
    QTest::newRow("manual list not XML: empty")
        << cUnreadableList << cFull
        << QStringList{"items:1", "{kit},device://sim/alpha,description:\"Board alpha\",default:0,supported:14,options:11"}
        << 0;

    Scenario cNoEntry;
    cNoEntry.library = Library::NoEntry;
    // Without a library entry the result depends on the manual list: with an entry for the kit it
    // is error 1, without one it is error 4 as for no devices.
    cNoEntry.manual = {{s_cKit, "device://sim/alpha", "Mine"}};
    QTest::newRow("no library entry, manual devices") << cNoEntry << cFull << QStringList{"error:0x00000001"} << -1;
    Scenario cNoEntryNoManual = cNoEntry;
    cNoEntryNoManual.manual.clear();
    QTest::newRow("no library entry, no devices") << cNoEntryNoManual << cFull << QStringList{"error:0x00000004"} << -4;

    // Keeps the manual entry from cNoEntry, yet error 4 is expected: a named library that cannot
    // be loaded differs from one that is not named.
    Scenario cMissing = cNoEntry;
    cMissing.library = Library::Missing;
    QTest::newRow("library missing") << cMissing << cFull << QStringList{"error:0x00000004"} << -4;
    Scenario cOtherBitness = cNoEntry;
    cOtherBitness.library = Library::OtherBitness;
    // The board is there so that the empty result comes from the library and not from a lack of
    // boards.
    cOtherBitness.boards = {board("alpha")};
    QTest::newRow("library of the other bitness") << cOtherBitness << cFull << QStringList{"error:0x00000004"} << -4;
}

void TestEnumerator::enumeration()
{
    QFETCH(Scenario, scenario);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QFETCH(int, result);

    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QString cProblem = writeFixture(cDir, scenario);
    QVERIFY2(cProblem.isEmpty(), qPrintable(cProblem));
    // In the arguments {kit} becomes the folder path, but in the expected lines below it becomes
    // the kit's URI.
    arguments.replaceInStrings("{db}", cDir.filePath("cfg/db.xml"));
    arguments.replaceInStrings("{kit}", cDir.filePath("kits/Kit \u00fc 1"));
    expected.replaceInStrings("{kit}", s_cKit);

    // For the library without dc_set_global_defaults, which never learns the kit's boards folder.
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert("ZELK_SIM_BOARDS", cDir.filePath("boards"));
    const Run cRun = run(arguments, cEnvironment);
    QCOMPARE(cRun.error, QString());
    QCOMPARE(cRun.output, expected.join('\n') + '\n');
    // An exit code keeps just the low byte, so -4 arrives as 252.
    QCOMPARE(cRun.exitCode, result & 0xff);
    // The output already equals the expected lines here, so checking those is enough. The first
    // line, with the item count, is left out.
    if (result == 0)
        checkDeviceLines(expected.mid(1));
}

// The demo kit, checksums verified; its device library is 64-bit.
void TestEnumerator::demoKit()
{
    if (m_b32)
        QSKIP("64-bit program only");
    QTemporaryDir cDir;
    QVERIFY(cDir.isValid());
    const QString cKit = cDir.filePath("demo");
    // Works on a copy in the temporary folder. The result must be above zero, so an empty source
    // does not pass as copied.
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    // No db.xml and no manual list exist in the new folder, so the two devices can come from the
    // library alone.
    const Run cRun = run({cDir.filePath("db.xml"), cKit, s_cDefaultCompatibility, "true"});
    const QString cIdentity = "kitres://{74dea6cd-fe2a-463d-8901-05aade376796}";
    QCOMPARE(cRun.output, QString("items:2\n"
                                  "%1,device://sim/dual,description:\"Simulated dual-core board\",default:0,supported:30,options:11\n"
                                  "%1,device://sim/solo,description:\"Simulated single-core board\",default:0,supported:14,options:11\n")
                              .arg(cIdentity));
    QCOMPARE(cRun.exitCode, 0);
}

void TestEnumerator::runsUnderQemuWhenAsked()
{
    if (!m_b32)
        QSKIP("32-bit program only");
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert("ZELK_I386_QEMU", "1");
    cProcess.setProcessEnvironment(cEnvironment);
    // Asks the runner which way it would run programs, without starting one. This proves that the
    // variable is heeded before the program itself is tried.
    cProcess.start(RUN_I386, QStringList{"--mode"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(10000)));
    QCOMPARE(cProcess.readAllStandardOutput(), QByteArray("qemu\n"));

    // No arguments are passed, so the usage text is enough to show that the 32-bit program starts
    // under the emulator, without a kit or a device library.
    const Run cRun = run(QStringList{}, cEnvironment);
    QCOMPARE(cRun.exitCode, 255);
    QVERIFY(cRun.output.startsWith("Usage:"));
}

// Runs with a QCoreApplication, which the processes need and which works without a display. The
// moc file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestEnumerator)
#include "tst_enumerator.moc"
