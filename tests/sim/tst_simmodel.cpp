// The device model's boards folder: descriptions, shared state, URIs and locking across processes.

#include "BoardStore.h"
#include "DeviceUri.h"
#include "FaultTable.h"
#include "Ledger.h"

#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

// Checks the boards folder, device URIs, fault script and ledger against fixed expected values. Qt
// Test calls init() before each test function and data row, so each run starts with a new
// temporary folder holding only the board built here, at serial 0. Store tests change that board
// through update() and read it back, and use this builder again as the source of expected values.
// The URI, control state, fault and ledger tests work on local objects and leave the stored board
// alone.
Sim::Board dualBoard()
{
    Sim::Board cBoard;
    cBoard.name = "dual";
    // The bytes c3 a9 are one accented letter in UTF-8. With the ampersand and angle brackets they
    // show that text needing encoding or escaping comes back unchanged.
    cBoard.description = "Dual \xc3\xa9 & <co>";
    cBoard.resetSupported = true;
    cBoard.defaults = 0x2;
    Sim::Core cFirst;
    cFirst.name = "cpu0";
    Sim::Core cSecond;
    cSecond.name = "cpu1";
    // The second core differs from the first in power and control, so per-core values that were
    // dropped or mixed up would show in descriptionRoundTrip().
    cSecond.power = Sim::Power::Asleep;
    cSecond.control = false;
    cBoard.cores = {cFirst, cSecond};
    return cBoard;
}

// Adds one to the board's serial under its lock, in_nTimes times.
bool bump(const Sim::BoardStore& in_cStore, int in_nTimes)
{
    // The callback edits nothing and returns true, so it is update() itself that raises the
    // serial. The first failed update ends the loop and reports false.
    for (int i = 0; i < in_nTimes; ++i)
        if (!in_cStore.update("dual", [](Sim::Board&) { return true; }))
            return false;
    return true;
}

} // namespace

// Qt Test runs the private slots as tests, except init() and the _data slots; a _data slot
// supplies the rows for the slot of the same name.
class TestSimModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void descriptionRoundTrip();
    void stateIsShared();
    void updateWithoutChangeWritesNothing();
    void concurrentUpdatesAreSerialised();
    void boardNames();
    void uris_data();
    void uris();
    void coreUris();
    void controlStates_data();
    void controlStates();
    void locate();
    void faultTable();
    void ledger();

private:
    // Declared before m_pStore, so it is destroyed after it and the folder is still there when the
    // last store goes.
    QScopedPointer<QTemporaryDir> m_pFolder;
    std::unique_ptr<Sim::BoardStore> m_pStore;
};

void TestSimModel::init()
{
    // The folder must come first because the store is built from its path. Resetting the pointer
    // also deletes the previous run's folder with its contents.
    m_pFolder.reset(new QTemporaryDir);
    m_pStore.reset(new Sim::BoardStore(m_pFolder->path().toStdString()));
    // A failure here makes Qt Test skip the test function that would follow.
    QVERIFY(m_pStore->create(dualBoard()));
}

void TestSimModel::descriptionRoundTrip()
{
    Sim::Board cBoard;
    QVERIFY(m_pStore->read("dual", cBoard));
    QCOMPARE(cBoard.description, dualBoard().description);
    // dualBoard() does not set singleCoreUri, locked or lockKnown, so this also fixes the values
    // of an untouched board.
    QVERIFY(cBoard.resetSupported && !cBoard.singleCoreUri && !cBoard.locked && cBoard.lockKnown);
    // 0x1e is bits 1 to 4, so the default 0x2, bit 1, lies within the supported options.
    QCOMPARE(cBoard.supportedOptions(), 0x1eu);
    QCOMPARE(cBoard.defaults, 0x2u);
    QCOMPARE(cBoard.cores.size(), size_t(2));
    QCOMPARE(cBoard.cores[1].name, std::string("cpu1"));
    QVERIFY(cBoard.cores[1].power == Sim::Power::Asleep && !cBoard.cores[1].control);
    QVERIFY(!m_pStore->read("missing", cBoard));
    // A name that climbs out of the folder must fail like one that has no board.
    QVERIFY(!m_pStore->read("../dual", cBoard));
}

// A second store on the same folder (as another process would open it) sees every change.
void TestSimModel::stateIsShared()
{
    QVERIFY(m_pStore->update("dual", [](Sim::Board& in_cBoard) {
        in_cBoard.locked = true;
        in_cBoard.owner = 4242;
        in_cBoard.cores[0].suspended = true;
        in_cBoard.cores[0].run = Sim::RunState::Waiting;
        return true;
    }));
    Sim::Board cBoard;
    QVERIFY(Sim::BoardStore(m_pFolder->path().toStdString()).read("dual", cBoard));
    QVERIFY(cBoard.locked && cBoard.cores[0].suspended && cBoard.cores[0].run == Sim::RunState::Waiting);
    QCOMPARE(cBoard.owner, 4242L);
    // A created board has serial 0, so one written update gives 1, however many fields it changed.
    QCOMPARE(cBoard.serial, uint64_t(1));
    QCOMPARE(cBoard.description, dualBoard().description);
}

void TestSimModel::updateWithoutChangeWritesNothing()
{
    // The callback changes the board it is handed but returns false, so the change is dropped.
    // update() still succeeds: declining to write is no failure, while a missing board is.
    QVERIFY(m_pStore->update("dual", [](Sim::Board& in_cBoard) {
        in_cBoard.locked = true;
        return false;
    }));
    Sim::Board cBoard;
    QVERIFY(m_pStore->read("dual", cBoard));
    QVERIFY(!cBoard.locked);
    QCOMPARE(cBoard.serial, uint64_t(0));
    QVERIFY(!m_pStore->update("missing", [](Sim::Board&) { return true; }));
}

// Two threads and two processes change the state at once; the lock keeps every change.
void TestSimModel::concurrentUpdatesAreSerialised()
{
    const int nEach = 40;
    // The fork comes before the thread starts, since a child inherits only the calling thread and
    // could be left with a lock that another one held.
    const pid_t nChild = ::fork();
    // _exit() skips destructors and exit handlers, so the child neither removes the parent's
    // temporary folder nor reports test results. It opens its own store, as a separate process
    // would.
    if (nChild == 0)
        ::_exit(bump(Sim::BoardStore(m_pFolder->path().toStdString()), nEach) ? 0 : 1);
    bool bThread = false;
    // This thread and the main one share a single store object, so the lock must work within one
    // process as well as between two.
    std::thread cThread([&] { bThread = bump(*m_pStore, nEach); });
    const bool bMain = bump(*m_pStore, nEach);
    // bThread may be read only after the join, which also makes the thread's write visible here.
    cThread.join();
    int nStatus = -1;
    // The child must have ended before the serial is read, or some of its updates could still be
    // to come.
    QCOMPARE(::waitpid(nChild, &nStatus, 0), nChild);
    QVERIFY(bMain && bThread && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    Sim::Board cBoard;
    QVERIFY(m_pStore->read("dual", cBoard));
    // Three writers with 40 updates each give 120; a lost update would leave the serial lower.
    QCOMPARE(cBoard.serial, uint64_t(3 * nEach));
}

void TestSimModel::boardNames()
{
    Sim::Board cSolo = dualBoard();
    cSolo.name = "a-solo";
    QVERIFY(m_pStore->create(cSolo));
    QVERIFY(QDir(m_pFolder->path()).mkdir(QStringLiteral("empty")));
    QVERIFY(QDir(m_pFolder->path()).mkdir(QStringLiteral("Upper")));
    cSolo.name = "Bad Name";
    QVERIFY(!m_pStore->create(cSolo));
    // "dual" was created first but comes second, so the list goes by name. The bare folders made
    // above are not boards and stay out.
    QCOMPARE(m_pStore->boardNames(), std::vector<std::string>({"a-solo", "dual"}));
    // A boards folder that does not exist gives an empty list.
    QVERIFY(Sim::BoardStore(m_pFolder->filePath(QStringLiteral("none")).toStdString()).boardNames().empty());
}

void TestSimModel::uris_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("core");
    QTest::newRow("device") << "device://sim/dual" << true << "dual" << "";
    QTest::newRow("core") << "device://sim/dual/cpu1" << true << "dual" << "cpu1";
    QTest::newRow("other transport") << "device://usb/dual" << false << "" << "";
    QTest::newRow("upper case") << "device://sim/Dual" << false << "" << "";
    QTest::newRow("empty board") << "device://sim/" << false << "" << "";
    QTest::newRow("deeper path") << "device://sim/dual/cpu1/x" << false << "" << "";
}

void TestSimModel::uris()
{
    QFETCH(QString, uri);
    QFETCH(bool, valid);
    QFETCH(QString, board);
    QFETCH(QString, core);
    std::string cBoard;
    std::string cCore;
    QCOMPARE(Sim::DeviceUri::parse(uri.toStdString(), cBoard, cCore), valid);
    // For a refused URI only the return value counts; the output strings are not compared.
    if (valid) {
        QCOMPARE(QString::fromStdString(cBoard), board);
        QCOMPARE(QString::fromStdString(cCore), core);
    }
}

void TestSimModel::coreUris()
{
    Sim::Board cBoard = dualBoard();
    QCOMPARE(cBoard.coreUri(cBoard.cores[1]), std::string("device://sim/dual/cpu1"));
    // The addresses are compared: findCore() returns a pointer into the board's own vector, not to
    // a copy.
    QCOMPARE(cBoard.findCore("device://sim/dual/cpu1"), &cBoard.cores[1]);
    QVERIFY(!cBoard.findCore("device://sim/dual"));
    cBoard.cores.resize(1);
    // With this flag the core goes by the board's URI, which named no core while the flag was off.
    cBoard.singleCoreUri = true;
    QCOMPARE(cBoard.coreUri(cBoard.cores[0]), std::string("device://sim/dual"));
    QCOMPARE(cBoard.findCore("device://sim/dual"), &cBoard.cores[0]);
}

void TestSimModel::controlStates_data()
{
    QTest::addColumn<int>("power");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<int>("state");
    QTest::newRow("attachable") << int(Sim::Power::On) << true << false << 0;
    QTest::newRow("without run control") << int(Sim::Power::On) << false << false << 4;
    QTest::newRow("suspended") << int(Sim::Power::On) << true << true << 2;
    // Suspended is set too, yet 1 is expected rather than 2: missing power outranks suspension.
    QTest::newRow("unpowered") << int(Sim::Power::Off) << true << true << 1;
    QTest::newRow("asleep") << int(Sim::Power::Asleep) << true << false << 3;
}

void TestSimModel::controlStates()
{
    QFETCH(int, power);
    QFETCH(bool, control);
    QFETCH(bool, suspended);
    QFETCH(int, state);
    Sim::Core cCore;
    cCore.power = Sim::Power(power);
    cCore.control = control;
    cCore.suspended = suspended;
    QCOMPARE(Sim::Board::controlState(cCore), state);
}

void TestSimModel::locate()
{
    // Both variables are set at first to show the order: a given path wins, then ZELK_SIM_BOARDS,
    // then SIM_BOARDS. Each is unset in turn to reach the next, and with none left the result is
    // empty.
    qputenv("ZELK_SIM_BOARDS", "/from/test");
    qputenv("SIM_BOARDS", "/from/kit");
    // A relative path is joined to the second argument; an absolute one is taken as it stands.
    QCOMPARE(Sim::BoardStore::locate("boards", "/kit/lib"), std::string("/kit/lib/boards"));
    QCOMPARE(Sim::BoardStore::locate("/abs", "/kit/lib"), std::string("/abs"));
    QCOMPARE(Sim::BoardStore::locate("", "/kit/lib"), std::string("/from/test"));
    qunsetenv("ZELK_SIM_BOARDS");
    QCOMPARE(Sim::BoardStore::locate("", "/kit/lib"), std::string("/from/kit"));
    qunsetenv("SIM_BOARDS");
    QCOMPARE(Sim::BoardStore::locate("", "/kit/lib"), std::string());
}

void TestSimModel::faultTable()
{
    Sim::FaultTable cFaults;
    // A count after the star limits the fault: 21*2 gives 21 twice, then 0. Without a count, as
    // with 4, it keeps coming until it is replaced.
    cFaults.injectAll("dc_connect=21*2; dc_list_cores=4");
    QCOMPARE(cFaults.take("dc_connect"), 21);
    QCOMPARE(cFaults.take("dc_connect"), 21);
    QCOMPARE(cFaults.take("dc_connect"), 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(cFaults.take("dc_list_cores"), 4);
    cFaults.inject("dc_list_cores", 0, 0);
    QCOMPARE(cFaults.take("dc_list_cores"), 0);
    // Three calls with the fault and one after it was cleared make 4, so calls without a fault
    // count too.
    QCOMPARE(cFaults.calls("dc_list_cores"), 4L);
    QCOMPARE(cFaults.calls("dc_other"), 0L);
}

void TestSimModel::ledger()
{
    Sim::Ledger cLedger;
    // Only the addresses matter; the ledger is never asked for the values.
    int aObjects[2] = {0, 0};
    cLedger.add("list", &aObjects[0]);
    cLedger.add("string", &aObjects[1]);
    // An empty kind counts the objects of every kind.
    QCOMPARE(cLedger.outstanding(""), 2L);
    // Kind and address must both match. The refusal leaves the entry in place, so the next removal
    // succeeds, and a repeat of it fails.
    QVERIFY(!cLedger.remove("string", &aObjects[0]));
    QVERIFY(cLedger.remove("list", &aObjects[0]));
    QVERIFY(!cLedger.remove("list", &aObjects[0]));
    QCOMPARE(cLedger.outstanding("list"), 0L);
    QCOMPARE(cLedger.outstanding(""), 1L);
}

QTEST_GUILESS_MAIN(TestSimModel)
#include "tst_simmodel.moc"
