// The deploy tool: a symbol file's image onto a core's flash, under the board's lock; the demo program
// onto both demo boards.

#include "ShippedKit.h"
#include "BoardLock.h"
#include "BoardStore.h"
#include "FlashImage.h"
#include "SymbolFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Names the cores cpu0, cpu1 and so on, which the URIs and flash file names in the tests rely on;
// two cores give cpu0 and cpu1. All other settings keep their defaults.
Sim::Board board(const std::string& in_cName, int in_nCores)
{
    Sim::Board cBoard;
    cBoard.name = in_cName;
    for (int n = 0; n < in_nCores; ++n) {
        Sim::Core cCore;
        cCore.name = "cpu" + std::to_string(n);
        cBoard.cores.push_back(cCore);
    }
    return cBoard;
}

// The flash image holds exactly the symbol file's image.
void compareImage(const QString& in_cFlash, const QString& in_cSymbolFile)
{
    Sim::SymbolFile cFile;
    QVERIFY(cFile.load(in_cSymbolFile.toStdString()));
    Sim::FlashImage cImage;
    std::string cError;
    QVERIFY2(cImage.load(in_cFlash.toStdString(), &cError), cError.c_str());
    QCOMPARE(cImage.entry, cFile.entry);
    QCOMPARE(cImage.signature, cFile.signature);
    // The loop below indexes both lists, so the sizes must agree first. A failed check returns
    // from this helper only; the calling test is marked as failed but runs on.
    QCOMPARE(cImage.sections.size(), cFile.sections.size());
    for (size_t n = 0; n < cFile.sections.size(); ++n) {
        QCOMPARE(cImage.sections[n].space, cFile.sections[n].space);
        QCOMPARE(cImage.sections[n].address, cFile.sections[n].address);
        QVERIFY(cImage.sections[n].bytes == cFile.sections[n].bytes);
    }
}

} // namespace

// Each test or data row gets its own folder from init(), with a one-core board solo, a two-core
// board dual and a small assembled symbol file. The tests run simdeploy as a separate process on
// that folder and then judge its exit code, its messages and the flash files it left. As the
// folder is new each time, no flash from an earlier row can make a later one pass.
class TestDeploy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deploy_data();
    void deploy();
    void notASymbolFile();
    void imageOutsideMemory();
    void waitsForTheLock();
    void demoOnBothBoards();

private:
    QString m_cBoards;
    QString m_cSymbolFile;
    // Owns the folder on disk that both paths above lead into; replacing or destroying the object
    // deletes it with its contents.
    std::unique_ptr<QTemporaryDir> m_pFolder;
};

void TestDeploy::init()
{
    m_pFolder.reset(new QTemporaryDir);
    m_cBoards = m_pFolder->filePath("boards");
    const Sim::BoardStore cStore(m_cBoards.toStdString());
    QVERIFY(cStore.create(board("solo", 1)));
    QVERIFY(cStore.create(board("dual", 2)));
    const QString cSource = m_pFolder->filePath("p.s");
    // The nop before go makes the entry differ from the start of the code, and the .data word adds
    // a second section, so compareImage() has more than one address and one section to tell apart.
    TestSupport::writeBytes(cSource, ".entry go\n nop\ngo: b go\n.data\nv: .word 42\n");
    m_cSymbolFile = m_pFolder->filePath("p.elf");
    QString cErrors;
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simasm"), {"-o", m_cSymbolFile, cSource}, nullptr, &cErrors), 0);
    QCOMPARE(cErrors, QString());
}

void TestDeploy::deploy_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("flash"); // empty: the deploy fails
    QTest::addColumn<QString>("error");

    // A URI without a core is enough when the board has just one; the image then goes to cpu0.
    // With two cores the same form is refused, as the third row shows.
    QTest::newRow("single core by device") << "device://sim/solo" << "solo/cpu0.flash" << "";
    QTest::newRow("second core") << "device://sim/dual/cpu1" << "dual/cpu1.flash" << "";
    QTest::newRow("device of two cores") << "device://sim/dual" << "" << "device://sim/dual: no such core";
    QTest::newRow("unknown core") << "device://sim/dual/cpu7" << "" << "device://sim/dual/cpu7: no such core";
    QTest::newRow("unknown board") << "device://sim/trio/cpu0" << "" << "device://sim/trio/cpu0: no such board";
    QTest::newRow("foreign uri") << "device://usb/1" << "" << "device://usb/1: not a simulator URI";
}

// An empty flash column marks a row that must fail with exit code 1 and the given message; the
// others must succeed without a word on standard error.
void TestDeploy::deploy()
{
    QFETCH(QString, uri);
    QFETCH(QString, flash);
    QFETCH(QString, error);

    QString cOut, cErrors;
    const int nCode = TestSupport::runTool(TestSupport::tool("simdeploy"), {"--boards", m_cBoards, m_cSymbolFile, uri},
                                           &cOut, &cErrors);
    if (flash.isEmpty()) {
        QCOMPARE(nCode, 1);
        QVERIFY2(cErrors.contains(error), qPrintable(cErrors));
        // Both boards are searched, so a refused deploy may not leave a flash file on a wrong
        // board either.
        QCOMPARE(QDir(m_cBoards + "/solo").entryList({"*.flash"}), QStringList());
        QCOMPARE(QDir(m_cBoards + "/dual").entryList({"*.flash"}), QStringList());
        return;
    }
    QCOMPARE(nCode, 0);
    QCOMPARE(cErrors, QString());
    compareImage(m_cBoards + "/" + flash, m_cSymbolFile);
    // Nothing else on the board's flash.
    const QString cBoard = flash.section('/', 0, 0);
    // For dual/cpu1.flash the first part names the board folder dual and the rest is the one file
    // expected there, so a stray cpu0.flash would fail the row.
    QCOMPARE(QDir(m_cBoards + "/" + cBoard).entryList({"*.flash"}), QStringList{flash.section('/', 1)});
}

void TestDeploy::notASymbolFile()
{
    // The assembly source that init() wrote serves as a file that exists but is not ELF.
    const QString cText = m_pFolder->filePath("p.s");
    QString cErrors;
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"), {"--boards", m_cBoards, cText, "device://sim/solo"},
                                  nullptr, &cErrors),
             1);
    QVERIFY2(cErrors.contains(cText + ": not an ELF file"), qPrintable(cErrors));
    QVERIFY(!QFile::exists(m_cBoards + "/solo/cpu0.flash"));
}

// Pins the end of the memory region from both sides: at 0xfffc one nop still deploys, and a second
// one pushes .text over the edge. The same source and output files are written anew for the second
// half.
void TestDeploy::imageOutsideMemory()
{
    const QString cSource = m_pFolder->filePath("far.s");
    TestSupport::writeBytes(cSource, "nop\n");
    const QString cFar = m_pFolder->filePath("far.elf");
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simasm"), {"--program-base", "0xfffc", "-o", cFar, cSource}), 0);
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"), {"--boards", m_cBoards, cFar, "device://sim/solo"}),
             0);
    TestSupport::writeBytes(cSource, "nop\nnop\n");
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simasm"), {"--program-base", "0xfffc", "-o", cFar, cSource}), 0);
    QString cErrors;
    QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"), {"--boards", m_cBoards, cFar, "device://sim/solo"},
                                  nullptr, &cErrors),
             1);
    QVERIFY2(cErrors.contains(cFar + ": .text does not lie in one memory region of the board"), qPrintable(cErrors));
}

void TestDeploy::waitsForTheLock()
{
    const QString cFlash = m_cBoards + "/dual/cpu0.flash";
    QProcess cDeploy;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert("ZELK_SIM_BOARDS", m_cBoards); // the folder from the environment
    cDeploy.setProcessEnvironment(cEnvironment);
    {
        // The test process holds the lock until this block ends, and the deploy started inside it
        // has to wait that long.
        Sim::BoardLock cLock((m_cBoards + "/dual/board.lock").toStdString());
        QVERIFY(cLock.locked());
        cDeploy.start(TestSupport::tool("simdeploy"), {m_cSymbolFile, "device://sim/dual/cpu0"});
        QVERIFY(cDeploy.waitForStarted());
        // Here the timeout is the expected result: waitForFinished() gives false while the tool is
        // still running. The flash file must not exist yet, so the tool may not write before it
        // has the lock.
        QVERIFY(!cDeploy.waitForFinished(500));
        QVERIFY(!QFile::exists(cFlash));
    }
    // The lock is free again, and the same process must now finish its work without being
    // restarted.
    QVERIFY(cDeploy.waitForFinished(TestSupport::scaledTime(10000)));
    QCOMPARE(cDeploy.exitCode(), 0);
    compareImage(cFlash, m_cSymbolFile);
}

void TestDeploy::demoOnBothBoards()
{
    const QString cDemo = QString(TestSupport::shippedKit(DEMO_KIT)) + "/demo/demo.elf";
    Sim::SymbolFile cFile;
    std::string cError;
    QVERIFY2(cFile.load(cDemo.toStdString(), &cError), cError.c_str());
    for (const char* pName : {"main", "outer", "middle", "inner"}) {
        const Sim::SymbolFile::Symbol* pSymbol = cFile.findSymbol(pName);
        // The null test comes first, as the other two conditions read through the pointer. The
        // section number of the symbol indexes the file's section list, and that section must lie
        // in space 0.
        QVERIFY2(pSymbol && pSymbol->global && cFile.sections[pSymbol->section].space == 0, pName);
    }
    // The loop has returned already if main is missing, so the pointer can be used without a
    // further test.
    QCOMPARE(cFile.entry, cFile.findSymbol("main")->value);

    // A copy of the kit's boards: the kit itself stays as built.
    const QString cBoards = m_pFolder->filePath("demoboards");
    QVERIFY(QDir().mkpath(cBoards));
    const QDir cKitBoards(QString(TestSupport::shippedKit(DEMO_KIT)) + "/boards");
    for (const QString& cBoard : cKitBoards.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // QFile::copy() does not create folders, so each board's folder must exist first. Only
        // board.xml is copied, so the new boards start without any flash file.
        QVERIFY(QDir().mkpath(cBoards + "/" + cBoard));
        QVERIFY(QFile::copy(QString(TestSupport::shippedKit(DEMO_KIT)) + "/boards/" + cBoard + "/board.xml",
                            cBoards + "/" + cBoard + "/board.xml"));
    }
    for (const QString cUri : {"device://sim/solo/cpu0", "device://sim/dual/cpu0", "device://sim/dual/cpu1"}) {
        QString cErrors;
        QCOMPARE(TestSupport::runTool(TestSupport::tool("simdeploy"), {"--boards", cBoards, cDemo, cUri}, nullptr,
                                      &cErrors),
                 0);
        QCOMPARE(cErrors, QString());
        compareImage(cBoards + "/" + cUri.section('/', 3, 3) + "/" + cUri.section('/', 4, 4) + ".flash", cDemo);
    }
}

QTEST_GUILESS_MAIN(TestDeploy)
#include "tst_deploy.moc"
