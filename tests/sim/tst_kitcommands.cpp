// The demo kit's build and deploy commands as the IDE runs them: images per core with their records, errors on
// standard error, clean, and deploys of a project and of a deploy list onto a copy of the demo boards.

#include "ShippedKit.h"
#include "FlashImage.h"
#include "SymbolFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The defaults describe a tool that never came to a normal end: exitCode stays -1 and both texts
// stay empty after a timeout, a crash or a failed start. The tests expect 0 or 1, so such a run
// fails their first comparison.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString kitPath(QString in_cPath)
{
    // The tools get project paths with backslashes, so "/tmp/x/app.x2p" goes in as
    // "\tmp\x\app.x2p". The records the tests expect carry forward slashes, so the comparisons
    // also check that a tool turns them back. The parameter is a copy because replace() changes
    // the string in place.
    return in_cPath.replace('/', '\\');
}

// Picks the whole lines that open with a record of the given id, in the order of the output. The
// closing quote belongs to the prefix, so an id that merely begins with the same letters does not
// match. A record that follows other text on its line is not found, and no match gives an empty
// list.
QStringList records(const QString& in_cOutput, const QString& in_cId)
{
    QStringList cRecords;
    for (const QString& cLine : in_cOutput.split('\n'))
        if (cLine.startsWith("<buildlog id=\"" + in_cId + "\""))
            cRecords << cLine;
    return cRecords;
}

} // namespace

// Each test works on files below m_pDir: it copies a project there, runs simbuild and then
// simdeploy through run(), and compares the exit code, the records and the files left behind. The
// slots ending in _data only supply the rows for the test of the same name.
class TestKitCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buildAndClean();
    void errorsOnStandardError();
    void underscoreNotNamingACore_data();
    void underscoreNotNamingACore();
    void deploy_data();
    void deploy();
    void deployWithoutAssemblySources();
    void deployShippedProgram();
    void deployList();
    void coreNoLongerBuilt_data();
    void coreNoLongerBuilt();
    void kitsBoardsFolder();
    void deviceInfo_data();
    void helpNamesShippedTools();
    void deviceInfo();

private:
    Run run(const QString& in_cTool, const QStringList& in_cArguments);
    QString copyProject(const QString& in_cName);
    // The copied project gets a source for cpu0 as well, so that it has an image for each core of the dual board.
    static bool addFirstCoreSource(const QString& in_cProject);
    // The configuration goes into the XML as it is, so the caller escapes it; the project path is
    // written with forward slashes.
    QString writeList(const QString& in_cName, const QByteArray& in_cConfiguration, const QString& in_cProject);

    // Holds the boards copy, the copied projects and the deploy lists of the current test. init()
    // replaces it, which deletes the folder before it, so no path may be kept from one test or row
    // to the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

// QtTest calls this before every test function and before every data row, so each row starts with
// boards that no other row has deployed to. The checks that a flash file does not exist depend on
// that.
void TestKitCommands::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    // The target folder exists already, so cp creates "boards" inside it. execute() gives a
    // negative value when cp cannot be started, which fails here too, and QtTest then skips the
    // test function.
    QVERIFY(QProcess::execute("cp", {"-r", QString(TestSupport::shippedKit(DEMO_KIT)) + "/boards", m_pDir->path()}) == 0);
}

// Runs one tool of the shipped kit to its end and collects what it wrote. Nothing is checked here:
// the calling test judges the exit code, since several tests expect a failure.
Run TestKitCommands::run(const QString& in_cTool, const QStringList& in_cArguments)
{
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    // Points the tools at the copied boards, so that a deploy writes there and leaves the shipped
    // kit unchanged. The remaining variables are inherited.
    cEnvironment.insert("ZELK_SIM_BOARDS", m_pDir->filePath("boards"));
    cProcess.setProcessEnvironment(cEnvironment);
    // The arguments go to the process as a list, without a shell, so blanks, backslashes and the &
    // of "R&D" need no quoting.
    cProcess.start(QString(TestSupport::shippedKit(DEMO_KIT)) + "/bin/" + in_cTool, in_cArguments);
    Run cRun;
    // Covers a tool that does not start, one that exceeds the time limit and one that crashes.
    // Returning early destroys cProcess, which kills a tool that is still running.
    if (!cProcess.waitForFinished(TestSupport::scaledTime(30000)) || cProcess.exitStatus() != QProcess::NormalExit)
        return cRun;
    cRun.exitCode = cProcess.exitCode();
    cRun.out = QString::fromUtf8(cProcess.readAllStandardOutput());
    cRun.err = QString::fromUtf8(cProcess.readAllStandardError());
    return cRun;
}

// The example project of that name in a folder of its own, with a blank in its path.
QString TestKitCommands::copyProject(const QString& in_cName)
{
    // The blank in "work space" makes every build and deploy of a copied project also a test of
    // paths with blanks.
    const QString cFolder = m_pDir->filePath("work space/" + in_cName);
    QDir().mkpath(cFolder);
    const QDir cSource(QStringLiteral(SIM_WORKSPACE "/") + in_cName);
    // Only the files directly in the example's folder are taken. A Debug folder left there by a
    // build is not copied, so the copy starts without images.
    for (const QString& cFile : cSource.entryList(QDir::Files))
        QFile::copy(cSource.filePath(cFile), cFolder + '/' + cFile);
    return cFolder + '/' + in_cName + ".x2p";
}

// Writes a small program for cpu0 beside the project and enters it in the project file. It returns
// false when a file cannot be opened or written, so callers wrap it in QVERIFY.
bool TestKitCommands::addFirstCoreSource(const QString& in_cProject)
{
    const QFileInfo cInfo(in_cProject);
    // The part after the last underscore selects the core: "app.x2p" gives "app_cpu0.asm", which
    // is built into app_cpu0.elf.
    const QString cName = cInfo.completeBaseName() + "_cpu0.asm";
    QFile cSource(cInfo.absolutePath() + '/' + cName);
    QFile cFile(in_cProject);
    if (!cSource.open(QIODevice::WriteOnly)
        || cSource.write("        .text\n        .global main\n        .entry main\nmain:   ldi r4, 1\n        sleep\n"
                         "        b main\n") < 0
        || !cFile.open(QIODevice::ReadWrite))
        return false;
    QByteArray cText = cFile.readAll();
    // The new entry goes in just before the closing tag. coreNoLongerBuilt() later searches for
    // exactly this text, so its spelling must stay the same in both places.
    cText.replace("</project>", "<file path=\"" + cName.toUtf8() + "\"/></project>");
    // Writing from the start without truncating is enough because the text has only grown. Both
    // files are closed when the function returns, so the next tool sees their full contents.
    return cFile.seek(0) && cFile.write(cText) == cText.size();
}

// A deploy list naming one project with its configuration (as XML attribute text).
QString TestKitCommands::writeList(const QString& in_cName, const QByteArray& in_cConfiguration, const QString& in_cProject)
{
    const QString cList = m_pDir->filePath(in_cName);
    QFile cFile(cList);
    if (cFile.open(QIODevice::WriteOnly))
        cFile.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<files>\n\t<file configuration=\"" + in_cConfiguration
                    + "\" target=\"t\">" + in_cProject.toUtf8() + "</file>\n</files>\n");
    return cList;
}

void TestKitCommands::buildAndClean()
{
    const QString cProject = copyProject("app");
    QVERIFY(addFirstCoreSource(cProject));
    // The project has sources for cpu0 and cpu1, so one build call has to make two images.
    const Run cBuild = run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug", "--all-steps", "no"});
    QCOMPARE(cBuild.exitCode, 0);
    const QStringList cImages = records(cBuild.out, "elfpath");
    // The size is checked before the list is indexed: a failing QCOMPARE leaves the test, so a
    // missing record is reported instead of being read out of range.
    QCOMPARE(cImages.size(), 2);
    const QString cFolder = QFileInfo(cProject).absolutePath() + "/Debug/";
    // The whole record is compared, path included, and cpu0 has to come before cpu1.
    QCOMPARE(cImages[0], "<buildlog id=\"elfpath\" core=\"cpu0\"><text>" + cFolder + "app_cpu0.elf</text></buildlog>");
    QCOMPARE(cImages[1], "<buildlog id=\"elfpath\" core=\"cpu1\"><text>" + cFolder + "app_cpu1.elf</text></buildlog>");
    // Loading the image shows that it is a readable symbol file, which a test for its existence
    // would not.
    Sim::SymbolFile cFile;
    QVERIFY(cFile.load((cFolder + "app_cpu1.elf").toStdString()));
    QCOMPARE(records(cBuild.out, "buildend"), QStringList("<buildlog id=\"buildend\" exit_status=\"0\"></buildlog>"));

    // For a clean the project path follows --clean itself; no --project is given.
    const Run cClean = run("simbuild", {"--clean", kitPath(cProject), "--configuration", "Debug"});
    QCOMPARE(cClean.exitCode, 0);
    QVERIFY(!QFile::exists(cFolder + "app_cpu0.elf") && !QFile::exists(cFolder + "app_cpu1.elf"));
    // The configuration folder has to go as well, not only the images in it.
    QVERIFY(!QDir(cFolder).exists());
    QCOMPARE(records(cClean.out, "buildend").size(), 1);
    // The IDE shows the texts of one record on one line: each line has a record of its own.
    const QStringList cRemoved = records(cClean.out, "buildoutput");
    QCOMPARE(cRemoved.size(), 3);
    for (const QString& cRecord : cRemoved)
        QVERIFY2(cRecord.count("<text>") == 1, qPrintable(cRecord));
}

// A source whose name ends in "_<word>" goes to that core only when a board has a core of that name; a source
// that names no core is built into the project's own program (the one core its other sources name), into the
// first core's when they name several.
void TestKitCommands::underscoreNotNamingACore_data()
{
    // The columns are the extra source's file name, whether the project also gets a cpu0 source,
    // the cores that must have an image, and the core whose image must contain the extra source's
    // symbol.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("firstCoreSource");
    QTest::addColumn<QStringList>("cores");
    QTest::addColumn<QString>("helperCore");
    // The word after the underscore is "file", which is no core. The project's other assembly
    // source names cpu1, so helper belongs in app_cpu1.elf and no third image may appear.
    QTest::newRow("word that is no core") << "extra_file.asm" << false << QStringList{"cpu1"} << "cpu1";
    QTest::newRow("no underscore") << "extra2.asm" << false << QStringList{"cpu1"} << "cpu1";
    // With sources for cpu0 and cpu1 the extra one could go to either. The first core takes it, so
    // helper is looked up in app_cpu0.elf.
    QTest::newRow("project of two cores") << "extra2.asm" << true << QStringList{"cpu0", "cpu1"} << "cpu0";
}

void TestKitCommands::underscoreNotNamingACore()
{
    QFETCH(QString, source);
    QFETCH(bool, firstCoreSource);
    QFETCH(QStringList, cores);
    QFETCH(QString, helperCore);
    const QString cProject = copyProject("app");
    // Adds the cpu0 source only for the rows that ask for it and checks the result only then.
    QVERIFY(!firstCoreSource || addFirstCoreSource(cProject));
    const QString cFolder = QFileInfo(cProject).absolutePath();
    QFile cSource(cFolder + '/' + source);
    QVERIFY(cSource.open(QIODevice::WriteOnly));
    // The source defines a label but no main, so it cannot be a program of its own. Its symbol
    // "helper" serves as the mark that shows which image it was built into.
    cSource.write("; helpers\n        .text\nhelper: ret\n");
    cSource.close();
    QFile cFile(cProject);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    QByteArray cText = cFile.readAll();
    cFile.close();
    // The entry is placed behind the one for app.c, whose text must stand in the example's project
    // file exactly like this. Without a match the project stays unchanged and the search for
    // helper below fails.
    cText.replace("<file path=\"app.c\"/>", "<file path=\"app.c\"/><file path=\"" + source.toUtf8() + "\"/>");
    QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cFile.write(cText);
    cFile.close();
    const Run cBuild = run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"});
    QVERIFY2(cBuild.exitCode == 0, qPrintable(cBuild.err));
    QStringList cBuilt;
    // Cuts the core out of each record: what follows core=" begins with cpu1"><text>, and the part
    // before the next quote is cpu1.
    for (const QString& cImage : records(cBuild.out, "elfpath"))
        cBuilt << cImage.section("core=\"", 1).section('"', 0, 0);
    QCOMPARE(cBuilt, cores);
    Sim::SymbolFile cImage;
    QVERIFY(cImage.load((cFolder + "/Debug/app_" + helperCore + ".elf").toStdString()));
    // A source that was passed over would still leave the list of built cores right; only the
    // symbol proves that it was assembled into the expected image.
    QVERIFY(std::any_of(cImage.symbols.cbegin(), cImage.symbols.cend(),
                        [](const auto& in_cSymbol) { return in_cSymbol.name == "helper"; }));
}

// An assembler error names file and line on standard error; the core's image is not made and the end record
// reports the failure.
void TestKitCommands::errorsOnStandardError()
{
    const QString cProject = copyProject("app");
    QVERIFY(addFirstCoreSource(cProject));
    const QString cSource = QFileInfo(cProject).absolutePath() + "/app_cpu1.asm";
    QFile cFile(cSource);
    // Append mode puts what is written at the end of the file wherever the position stands, so the
    // same open file can be read first and then extended.
    QVERIFY(cFile.open(QIODevice::ReadWrite | QIODevice::Append));
    // A file opened for appending stands at its end, so without this step readAll() would return
    // nothing and the line number would come out as 1.
    cFile.seek(0);
    const int nLine = cFile.readAll().count('\n') + 1;
    cFile.write("        bogus r1, r2\n");
    cFile.close();
    const Run cBuild = run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"});
    QCOMPARE(cBuild.exitCode, 1);
    // The ^ matches only at the very start of the text, so this message must be the first thing on
    // standard error. The path is escaped because its dots would otherwise match any character.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(cSource) + ':' + QString::number(nLine) + ": .+\n")
                 .match(cBuild.err).hasMatch(),
             qPrintable(cBuild.err));
    // The error is in the cpu1 source only. The cpu0 image is still built and reported, although
    // the build as a whole ends with 1.
    QCOMPARE(records(cBuild.out, "elfpath").size(), 1);
    QCOMPARE(records(cBuild.out, "buildend"), QStringList("<buildlog id=\"buildend\" exit_status=\"1\"></buildlog>"));
}

void TestKitCommands::deploy_data()
{
    // An empty error marks a row whose deploy must succeed. Otherwise the column holds the message
    // without its "error: " prefix. built decides whether simbuild runs first, firstCore whether
    // the project gets a cpu0 source.
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("firstCore");
    QTest::newRow("dual board") << "device://sim/dual" << true << QString() << true;
    // The quoted name in the message is the value that deploy() passes with --target, so the two
    // have to be changed together.
    QTest::newRow("no device") << "nodevice" << true << "no device was found for the target \"device\"" << true;
    QTest::newRow("unknown board") << "device://sim/none" << true << "device://sim/none: no such board" << true;
    QTest::newRow("not built") << "device://sim/dual" << false << "app (Debug) has no image for the board dual: build it first"
                               << true;
    // Without the cpu0 source the build makes an image for cpu1 only, while the board solo has
    // only cpu0. The images exist but none fits, and the message must name both sides instead of
    // asking for a build.
    QTest::newRow("built for cores the board lacks")
        << "device://sim/solo" << true
        << "app (Debug) has no image for the board solo: its images are for the core cpu1, the board has the core cpu0"
        << false;
}

// The project's images go onto the cores of the device's board; without a device, on an unknown board or
// without images the deploy fails with an error record and nothing is written.
void TestKitCommands::deploy()
{
    QFETCH(QString, device);
    QFETCH(bool, built);
    QFETCH(QString, error);
    QFETCH(bool, firstCore);
    const QString cProject = copyProject("app");
    QVERIFY(!firstCore || addFirstCoreSource(cProject));
    if (built)
        QCOMPARE(run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"}).exitCode, 0);
    const Run cDeploy = run("simdeploy", {"--project", kitPath(cProject), "--configuration", "Debug", "--target",
                                          "device", "--device", device, "--all-steps", "no"});
    // The file looked at is the one of cpu1 on the dual board in every row, also in those that
    // name another board.
    const QString cFlash = m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"));
    QCOMPARE(cDeploy.exitCode, error.isEmpty() ? 0 : 1);
    QCOMPARE(records(cDeploy.out, "deployend").size(), 1);
    if (!error.isEmpty()) {
        // The record carries the message with its markup characters escaped, so "device" in quotes
        // becomes &quot;device&quot;. Standard error has the same message as plain text.
        QCOMPARE(records(cDeploy.out, "deployoutput"),
                 QStringList("<buildlog id=\"deployoutput\"><text>error: " + error.toHtmlEscaped() + "</text></buildlog>"));
        QVERIFY(cDeploy.err.contains("error: " + error));
        QVERIFY(!QFile::exists(cFlash));
        // A failed deploy has no flash image to compare, so the error rows end here.
        return;
    }
    Sim::FlashImage cImage;
    QVERIFY(cImage.load(cFlash.toStdString()));
    Sim::SymbolFile cFile;
    QVERIFY(cFile.load((QFileInfo(cProject).absolutePath() + "/Debug/app_cpu1.elf").toStdString()));
    // Equal signatures tie the flash contents to the image just built; the mere presence of the
    // file would not show what was written.
    QCOMPARE(cImage.signature, cFile.signature);
    const QStringList cTexts = records(cDeploy.out, "deployoutput");
    QCOMPARE(cTexts.size(), 3);
    // The second text belongs to cpu1, as the images are deployed in the order of the cores. The
    // arrow appears as -&gt; because record texts are escaped.
    QVERIFY2(cTexts[1].endsWith("-&gt; device://sim/dual/cpu1</text></buildlog>") && cTexts[1].count("<text>") == 1,
             qPrintable(cTexts[1]));
    // The deploy step starts with an empty symbol-file list: the deployed files come back as records.
    const QString cFolder = QFileInfo(cProject).absolutePath() + "/Debug/";
    QCOMPARE(records(cDeploy.out, "elfpath"),
             QStringList({"<buildlog id=\"elfpath\" core=\"cpu0\"><text>" + cFolder + "app_cpu0.elf</text></buildlog>",
                          "<buildlog id=\"elfpath\" core=\"cpu1\"><text>" + cFolder + "app_cpu1.elf</text></buildlog>"}));
}

// The kit's own example project has C sources only: its build makes no image, and its deploy, alone or with
// the projects of a deploy list, passes it over instead of failing the queue it stands in.
void TestKitCommands::deployWithoutAssemblySources()
{
    const QString cDemo = m_pDir->filePath("work space/demo/demo.x2p");
    QVERIFY(QDir().mkpath(QFileInfo(cDemo).absolutePath()));
    // Only the project file is copied. The program demo.elf stays behind, since with it beside the
    // project there would be something to deploy, as deployShippedProgram() shows.
    QVERIFY(QFile::copy(QString(TestSupport::shippedKit(DEMO_KIT)) + "/demo/demo.x2p", cDemo));
    // A build without any assembly source counts as a success, so that it does not stop a queue.
    QCOMPARE(run("simbuild", {"--project", kitPath(cDemo), "--configuration", "Debug"}).exitCode, 0);
    const QStringList cArguments{"--project", kitPath(cDemo), "--configuration", "Debug", "--device", "device://sim/dual"};
    const Run cAlone = run("simdeploy", cArguments);
    QVERIFY2(cAlone.exitCode == 0, qPrintable(cAlone.err));
    QVERIFY2(records(cAlone.out, "deployoutput").join('\n').contains("demo (Debug): no assembly sources, nothing to deploy"),
             qPrintable(cAlone.out));
    // Passing the project over must not name any symbol file for the debugger.
    QVERIFY(records(cAlone.out, "elfpath").isEmpty());

    const QString cApp = copyProject("app");
    QVERIFY(addFirstCoreSource(cApp));
    QCOMPARE(run("simbuild", {"--project", kitPath(cApp), "--configuration", "Debug"}).exitCode, 0);
    const QString cList = writeList("demo_deploy.lst", "Debug", cApp);
    // The same deploy with a list added: the demo project still contributes nothing, and both
    // images of app must reach the board.
    const Run cWithList = run("simdeploy", cArguments + QStringList{"--list", kitPath(cList)});
    QVERIFY2(cWithList.exitCode == 0, qPrintable(cWithList.err));
    QCOMPARE(records(cWithList.out, "elfpath").size(), 2);
    QVERIFY(QFile::exists(m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"))));
}

// The kit's example project ships its program beside its file: its deploy puts that program onto the board's
// first core and names it for the debugger.
void TestKitCommands::deployShippedProgram()
{
    const QString cDemo = m_pDir->filePath("kit/demo/demo.x2p");
    const QString cElf = m_pDir->filePath("kit/demo/demo.elf");
    QVERIFY(QDir().mkpath(QFileInfo(cDemo).absolutePath()));
    QVERIFY(QFile::copy(QString(TestSupport::shippedKit(DEMO_KIT)) + "/demo/demo.x2p", cDemo));
    QVERIFY(QFile::copy(QString(TestSupport::shippedKit(DEMO_KIT)) + "/demo/demo.elf", cElf));
    const Run cDeploy = run("simdeploy", {"--project", kitPath(cDemo), "--configuration", "Debug", "--device",
                                          "device://sim/dual", "--all-steps", "no"});
    QVERIFY2(cDeploy.exitCode == 0, qPrintable(cDeploy.err));
    // The shipped program's name has no core in it. It is reported for cpu0, the first core of the
    // dual board, and no other record may appear.
    QCOMPARE(records(cDeploy.out, "elfpath"),
             QStringList("<buildlog id=\"elfpath\" core=\"cpu0\"><text>" + cElf + "</text></buildlog>"));
    Sim::FlashImage cImage;
    QVERIFY(cImage.load((m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu0"))).toStdString()));
    Sim::SymbolFile cFile;
    QVERIFY(cFile.load(cElf.toStdString()));
    QCOMPARE(cImage.signature, cFile.signature);
    // The dual board has a cpu1 too, which the shipped program must leave untouched.
    QVERIFY(!QFile::exists(m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"))));

    // Deployed with a project that built an image for that core, the shipped program does not replace it.
    const QString cApp = copyProject("app");
    // The cpu0 source is what creates the conflict. Without it app would have an image for cpu1
    // only, and the shipped program could take cpu0 unopposed.
    QVERIFY(addFirstCoreSource(cApp));
    QCOMPARE(run("simbuild", {"--project", kitPath(cApp), "--configuration", "Debug"}).exitCode, 0);
    const QString cList = writeList("demo_deploy.lst", "Debug", cApp);
    const Run cWithList = run("simdeploy", {"--project", kitPath(cDemo), "--configuration", "Debug", "--device",
                                            "device://sim/dual", "--list", kitPath(cList)});
    QVERIFY2(cWithList.exitCode == 0, qPrintable(cWithList.err));
    const QStringList cFiles = records(cWithList.out, "elfpath");
    // The flash of cpu0 was already written by the first deploy, so the records tell what this
    // second one did: two files, both from app.
    QCOMPARE(cFiles.size(), 2);
    QVERIFY2(!cFiles.join('\n').contains("demo.elf"), qPrintable(cFiles.join('\n')));
}

// The projects of the deploy list follow the project, each with its own configuration.
void TestKitCommands::deployList()
{
    const QString cApp = copyProject("app");
    QVERIFY(addFirstCoreSource(cApp));
    const QString cProbe = copyProject("probe");
    QCOMPARE(run("simbuild", {"--project", kitPath(cApp), "--configuration", "Debug"}).exitCode, 0);
    // The ampersand makes this configuration name a test of escaping, and probe has to be built
    // under it before the list can refer to it.
    QCOMPARE(run("simbuild", {"--project", kitPath(cProbe), "--configuration", "R&D"}).exitCode, 0);
    // The name is "R&D" on the command line and in the folder, "R&amp;D" in the XML of the list,
    // and escaped again in the output records below.
    const QString cList = writeList("app_deploy.lst", "R&amp;D", cProbe);
    const Run cDeploy = run("simdeploy", {"--project", kitPath(cApp), "--configuration", "Debug", "--device",
                                          "device://sim/dual", "--list", kitPath(cList), "--all-steps", "yes"});
    QCOMPARE(cDeploy.exitCode, 0);
    const QString cOutput = records(cDeploy.out, "deployoutput").join('\n');
    QVERIFY2(cOutput.contains("/app/Debug/app_cpu0.elf -&gt; device://sim/dual/cpu0"), qPrintable(cOutput));
    // app has an image for cpu1 as well, but probe comes later in the queue and its image is the
    // one that must end up there. cpu0, for which only app is named, keeps app's image.
    QVERIFY2(cOutput.contains("/probe/R&amp;D/probe_cpu1.elf -&gt; device://sim/dual/cpu1"), qPrintable(cOutput));
    Sim::FlashImage cImage;
    QVERIFY(cImage.load((m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"))).toStdString()));
    Sim::SymbolFile cProbeImage;
    QVERIFY(cProbeImage.load((QFileInfo(cProbe).absolutePath() + "/R&D/probe_cpu1.elf").toStdString()));
    // Confirms on the board what the output claims: the final contents of cpu1 are probe's.
    QCOMPARE(cImage.signature, cProbeImage.signature);
}

void TestKitCommands::coreNoLongerBuilt_data()
{
    // The text that takes the place of the cpu0 source's entry in the project file.
    QTest::addColumn<QByteArray>("replacement");
    // The word "main" after the underscore is no core, so the file joins the cpu1 program.
    QTest::newRow("source renamed to name no core") << QByteArray("<file path=\"app_main.asm\"/>");
    // An empty replacement deletes the entry. The file app_main.asm is still written in this row
    // but the project does not list it.
    QTest::newRow("source left out of the project") << QByteArray();
}

// A project whose cpu0 source was renamed or left out builds no cpu0 program any more: the build removes the
// earlier image of cpu0 and says so, and the deploy leaves cpu0 alone. Another project's image stays.
void TestKitCommands::coreNoLongerBuilt()
{
    QFETCH(QByteArray, replacement);
    const QString cProject = copyProject("app");
    QVERIFY(addFirstCoreSource(cProject));
    const QString cFolder = QFileInfo(cProject).absolutePath();
    // This first build makes the cpu0 image that the second one has to remove.
    QCOMPARE(run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"}).exitCode, 0);
    const QString cStale = cFolder + "/Debug/app_cpu0.elf";
    QVERIFY(QFile::exists(cStale));
    // The name begins with "app_" and ends in "_cpu0.elf" like an image of this project might, so
    // a removal that went by such a pattern would wrongly take it.
    const QString cOther = cFolder + "/Debug/app_x_cpu0.elf";
    QVERIFY(QFile::copy(cStale, cOther));

    // The renamed source now holds helpers of the cpu1 program.
    QVERIFY(QFile::remove(cFolder + "/app_cpu0.asm"));
    TestSupport::writeBytes(cFolder + "/app_main.asm", "; helpers\n        .text\nhelper: ret\n");
    QFile cFile(cProject);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    QByteArray cText = cFile.readAll();
    cFile.close();
    cText.replace("<file path=\"app_cpu0.asm\"/>", replacement);
    // Truncating matters for the row that drops the entry: the new text is shorter, and the end of
    // the old one would otherwise remain behind it.
    QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(cText) == cText.size());
    cFile.close();
    const Run cBuild = run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"});
    QVERIFY2(cBuild.exitCode == 0, qPrintable(cBuild.err));
    // If the old image stayed, a later deploy would put a program onto cpu0 that the project no
    // longer contains.
    QVERIFY(!QFile::exists(cStale));
    QVERIFY(QFile::exists(cOther));
    QVERIFY2(records(cBuild.out, "buildoutput")
                 .contains("<buildlog id=\"buildoutput\"><text>removed " + cStale
                           + ": app builds no program for cpu0 now</text></buildlog>"),
             qPrintable(cBuild.out));

    const Run cDeploy = run("simdeploy", {"--project", kitPath(cProject), "--configuration", "Debug", "--device",
                                          "device://sim/dual", "--all-steps", "no"});
    QVERIFY2(cDeploy.exitCode == 0, qPrintable(cDeploy.err));
    // The record for cpu1 alone shows that the deploy took neither the removed image nor
    // app_x_cpu0.elf.
    QCOMPARE(records(cDeploy.out, "elfpath"),
             QStringList("<buildlog id=\"elfpath\" core=\"cpu1\"><text>" + cFolder + "/Debug/app_cpu1.elf</text></buildlog>"));
    QVERIFY(!QFile::exists(m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu0"))));
    QVERIFY(QFile::exists(m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"))));
}

// The kit's deploy command names its boards folder relative to the kit; it runs in the project's folder.
void TestKitCommands::kitsBoardsFolder()
{
    const QString cProject = copyProject("app");
    QCOMPARE(run("simbuild", {"--project", kitPath(cProject), "--configuration", "Debug"}).exitCode, 0);
    QVERIFY(QDir().mkpath(m_pDir->filePath("bin")));
    // With the tool in "bin" beside "boards", the temporary folder has the layout of a kit, so a
    // path relative to the kit leads to the copied boards.
    QVERIFY(QFile::copy(QString(TestSupport::shippedKit(DEMO_KIT)) + "/bin/simdeploy", m_pDir->filePath("bin/simdeploy")));
    // run() is no help here: it starts the tool of the shipped kit and sets the very variable that
    // must be absent.
    QProcess cProcess;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the environment of the test run could decide the folder in place of
    // SIM_BOARDS.
    cEnvironment.remove("ZELK_SIM_BOARDS");
    cEnvironment.insert("SIM_BOARDS", "./boards");
    cProcess.setProcessEnvironment(cEnvironment);
    // The project's folder has no "boards" of its own. Taken relative to the working directory,
    // "./boards" would miss the dual board, so success shows that it is resolved from the kit.
    cProcess.setWorkingDirectory(QFileInfo(cProject).absolutePath());
    cProcess.start(m_pDir->filePath("bin/simdeploy"), {"--project", kitPath(cProject), "--configuration", "Debug",
                                                       "--target", "device", "--device", "device://sim/dual"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(30000)));
    QVERIFY2(cProcess.exitCode() == 0, cProcess.readAllStandardError().constData());
    QVERIFY(QFile::exists(m_pDir->filePath("boards/dual/") + QString::fromStdString(Sim::FlashImage::fileName("cpu1"))));
}

// The menu tool's Device Info tells what the device is: its board, cores and lock.
void TestKitCommands::deviceInfo_data()
{
    // Each entry of lines must appear in the output as a complete line.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("dual board") << "device://sim/dual"
                                << QStringList{"cores: cpu0 cpu1", "locked: no"};
    // The blank in the address checks that it reaches the tool and its message in one piece.
    QTest::newRow("no such board") << "device://sim/my board"
                                   << QStringList{"device device://sim/my board: no board of the kit has this address"};
}

void TestKitCommands::deviceInfo()
{
    QFETCH(QString, device);
    QFETCH(QStringList, lines);
    // The boards folder is also given as an argument here, in addition to the variable that run()
    // sets.
    const Run cRun = run("simtool", {"--boards", m_pDir->filePath("boards"), "--device", device});
    // An address without a board is an answer, not a failure: that row expects 0 as well.
    QCOMPARE(cRun.exitCode, 0);
    // The tool ends its lines with \r\n. Split at \n alone, each line would keep a \r and equal
    // none of the expected ones.
    const QStringList cOut = cRun.out.split("\r\n");
    // The heading has a description in parentheses that the test leaves open, so it is matched by
    // a pattern, exactly once.
    if (device == "device://sim/dual")
        QVERIFY2(cOut.filter(QRegularExpression("^device device://sim/dual: board dual \\(.+\\)$")).size() == 1,
                 qPrintable(cRun.out));
    for (const QString& cLine : lines)
        QVERIFY2(cOut.contains(cLine), qPrintable(cLine + " not in:\n" + cRun.out));
}

// The kit's help names only tools that the kit ships.
void TestKitCommands::helpNamesShippedTools()
{
    QFile cHelp(QStringLiteral(SIM_WORKSPACE "/../../doc/simkit.html"));
    QVERIFY(cHelp.open(QIODevice::ReadOnly));
    const QString cText = QString::fromUtf8(cHelp.readAll());
    // Takes the letters, digits and underscores after "bin/", so an extension is left off:
    // "bin/simbuild.exe" would give simbuild.
    QRegularExpressionMatchIterator it = QRegularExpression("bin/([A-Za-z0-9_]+)").globalMatch(cText);
    QStringList cNamed;
    while (it.hasNext())
        cNamed << it.next().captured(1);
    // Guards the loop below, which would pass without checking anything if the pattern found no
    // tool.
    QVERIFY(cNamed.contains("simbuild"));
    for (const QString& cTool : cNamed)
        QVERIFY2(QFileInfo::exists(QString(TestSupport::shippedKit(DEMO_KIT)) + "/bin/" + cTool), qPrintable(cTool));
}

// The tests need an event loop for the tools they start but no window, so they also run without a
// display.
QTEST_GUILESS_MAIN(TestKitCommands)
#include "tst_kitcommands.moc"
