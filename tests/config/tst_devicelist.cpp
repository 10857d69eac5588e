// The kit model's device list, filled by the enumerator programs from fixture kits that hold copies of the
// simulated device-control library, and by a stand-in program for output the real one never prints.

#include "BoardStore.h"
#include "KitModelFixture.h"
#include "TestSupport.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstring>

using namespace KitModelFixture;
using Morvanth::Config::Configurations;
using Morvanth::Device::DeviceEntry;

namespace {

// The tests fill this by position, as in {"{Alpha}", "amd64", {"a1"}, {}, 0}, so a field put in
// between would shift the values after it.
struct FixtureKit
{
    std::string uuid;
    std::string target = "amd64";
    std::vector<std::string> boards;
    std::vector<std::string> lockedBoards;
    int delay = 0; // ms each listing takes
};

// The description is built as "Board " and the name, which is the text simDevices() expects back
// from the enumerator.
Sim::Board board(const std::string& in_cName, bool in_bLocked = false)
{
    Sim::Board cBoard;
    cBoard.name = in_cName;
    cBoard.description = "Board " + in_cName;
    cBoard.locked = in_bLocked;
    cBoard.cores.push_back(Sim::Core{"core0"});
    return cBoard;
}

// "kit|uri|description|supported|defaults|options" per device.
QStringList texts(const Configurations::DeviceList& in_cDevices)
{
    QStringList list;
    for (const DeviceEntry& device : in_cDevices)
        list << QString("%1|%2|%3|%4|%5|%6")
                    .arg(QString::fromUtf8(device.kit), QString::fromUtf8(device.uri),
                         QString::fromUtf8(device.description))
                    .arg(device.supported)
                    .arg(device.defaults)
                    .arg(device.options);
    return list;
}

// The device lines of a kit identity: kitres://{x}|device://sim/<board>|Board <board>|14|0|<options>.
QStringList simDevices(const QString& in_cKit, const QStringList& in_cBoards, int in_nOptions = 11)
{
    QStringList list;
    // %2 stands in the pattern twice, so one name fills both the URI and the description.
    for (const QString& name : in_cBoards)
        list << QString("%1|device://sim/%2|Board %2|14|0|%3").arg(in_cKit, name).arg(in_nOptions);
    return list;
}

// Processes whose command line mentions the text.
int processesMentioning(const QString& in_cText)
{
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile file("/proc/" + pid + "/cmdline");
        // A process that ends between the listing and this call has no file to open any more and
        // is not counted.
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(in_cText))
            ++count;
    }
    return count;
}

// Handed to listener() as its context. listedWhenRemoved is filled during the notice itself and so
// keeps the device list as it was at that moment.
struct Heard
{
    QStringList events;
    QStringList listedWhenRemoved;
};

// Asks the model for its devices from within the notice, so the model has to allow calls back into
// it while it tells its listeners.
void listener(void* in_pContext, int in_nRemoved, const DeviceEntry* in_pDevice)
{
    auto* heard = static_cast<Heard*>(in_pContext);
    heard->events << QString("%1 %2").arg(in_nRemoved ? "removed" : "added", in_pDevice->uri);
    if (in_nRemoved)
        heard->listedWhenRemoved = texts(Configurations::instance()->devices(false, true, std::string()));
}

// The braces set all other fields to zero, hence the 0|0|0 in the expected lines. The texts must
// fit the fixed arrays of DeviceEntry together with their closing zero, as strcpy does not test
// the length.
DeviceEntry manualDevice(const char* in_pKit, const char* in_pUri, const char* in_pDescription)
{
    DeviceEntry device{};
    std::strcpy(device.kit, in_pKit);
    std::strcpy(device.uri, in_pUri);
    std::strcpy(device.description, in_pDescription);
    return device;
}

} // namespace

// A test calls install() first, which writes, registers and loads its kits. Boards may be added
// afterwards, and useEchoingEnumerator() may exchange the program, as long as this happens before
// the scan that is to see it.
class DeviceListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parallelKits();
    void refreshOneKit();
    void manualDevicesAndListeners();
    void hangingEnumerator();
    void outputBeforeTimeLimit();
    void programOutput_data();
    void programOutput();
    void thirtyTwoBitKit_data();
    void thirtyTwoBitKit();
    void upperCaseTargetIs64Bit();
    void testConnection();
    void bestDeviceUri_data();
    void bestDeviceUri();

private:
    std::string folder(const std::string& in_cName) const { return m_pDir->filePath(QString::fromStdString(in_cName)).toStdString(); }
    // The folder name contains a space and a non-ASCII letter, so a listing succeeds only if the
    // path reaches the enumerator as one argument and in the right encoding.
    std::string kitFolder(const FixtureKit& in_cKit) const { return folder("kits/" + in_cKit.uuid + " \u00e4"); }
    // Writes, registers and loads the kits.
    void install(const std::vector<FixtureKit>& in_cKits);
    void writeKit(const FixtureKit& in_cKit);
    void addBoard(const FixtureKit& in_cKit, const Sim::Board& in_cBoard);
    // A stand-in enumerator that prints the file output.txt of the kit folder it is given (and then hangs).
    void useEchoingEnumerator(bool in_bHang = false);

    QTemporaryDir* m_pDir = nullptr;
    Configurations* m_pModel = nullptr;
    // Stays empty where the build defines no SIM_I386_FOLDER; thirtyTwoBitKit() is then skipped.
    QString m_cI386Folder;
};

// Tested once before all else, so that a missing enumerator is reported as such and not as a
// series of wrong device lists.
void DeviceListTest::initTestCase()
{
    QVERIFY(QFileInfo(APP_DIR "/lumaro64/lumaro64").isExecutable());
#ifdef SIM_I386_FOLDER
    m_cI386Folder = SIM_I386_FOLDER;
#endif
}

void DeviceListTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_pDir->filePath("registry.json")));
    // A board folder set in the caller's environment must not mix with the one that each kit names
    // in its defaults.
    qunsetenv("ZELK_SIM_BOARDS");
    m_pModel = Configurations::instance();
    m_pModel->setApplicationFolder(APP_DIR);
}

void DeviceListTest::cleanup()
{
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
    // Set by thirtyTwoBitKit() alone and removed here, so that it is gone even when that test ends
    // early.
    qunsetenv("ZELK_I386_QEMU");
    delete m_pDir;
    m_pDir = nullptr;
}

void DeviceListTest::writeKit(const FixtureKit& in_cKit)
{
    const std::string kit = kitFolder(in_cKit);
    const std::string boards = kit + "/boards";
    KitDraft draft;
    draft.uuid = in_cKit.uuid;
    draft.target = in_cKit.target;
    // The board folder and the delay travel in the kit's defaults, so each kit has its own boards
    // and its own speed although all use copies of one library.
    draft.pluginsXml = "<debug><system><root>bin</root><device>libsimdc.so</device><defaults><SIM_BOARDS>" + boards
                       + "</SIM_BOARDS><SIM_DELAY_MS>" + std::to_string(in_cKit.delay)
                       + "</SIM_DELAY_MS></defaults></system></debug>";
    // The qualified name is needed because the member function of the same name hides the one of
    // the fixture.
    QVERIFY(KitModelFixture::writeKit(kit, draft));
    QVERIFY(QDir().mkpath(QString::fromStdString(boards)));
    for (const std::string& name : in_cKit.boards)
        addBoard(in_cKit, board(name));
    for (const std::string& name : in_cKit.lockedBoards)
        addBoard(in_cKit, board(name, true));
    // The library has to have the word size of the program that loads it. The target is compared
    // without regard to letter case, so "AMD64" gets the 64-bit files; any other target gets the
    // 32-bit ones.
    const bool b64 = QString::fromStdString(in_cKit.target).compare("amd64", Qt::CaseInsensitive) == 0;
    const QString libraries = b64 ? QString(SIM_LIBRARY_FOLDER) : m_cI386Folder;
    QVERIFY(QDir().mkpath(QString::fromStdString(kit + "/bin")));
    // QFile::copy() does not overwrite an existing file but returns false, so a kit can be written
    // only once into a folder.
    for (const char* library : {"libsimdc.so", "libsimcounters.so"})
        QVERIFY(QFile::copy(libraries + "/" + library, QString::fromStdString(kit + "/bin/") + library));
}

// Also works on a kit that is already loaded: the new board shows up with the next scan of the
// kit, not before.
void DeviceListTest::addBoard(const FixtureKit& in_cKit, const Sim::Board& in_cBoard)
{
    QVERIFY(Sim::BoardStore(kitFolder(in_cKit) + "/boards").create(in_cBoard));
}

void DeviceListTest::install(const std::vector<FixtureKit>& in_cKits)
{
    for (const FixtureKit& kit : in_cKits) {
        writeKit(kit);
        QCOMPARE(dk_add_kit(kitFolder(kit).c_str()), int(DK_OK));
    }
    QVERIFY(QDir().mkpath(m_pDir->filePath("cfg")));
    QCOMPARE(m_pModel->configure(folder("cfg/db.xml"), kCompatibility, true), int(DK_OK));
    // Makes sure that each kit is usable. Otherwise a faulty fixture would show up only later, as
    // missing devices.
    QCOMPARE(m_pModel->kits(false).size(), in_cKits.size());
}

void DeviceListTest::useEchoingEnumerator(bool in_bHang)
{
    // Has the same place below its application folder as the real 64-bit program, so changing the
    // application folder is enough to exchange the two.
    const QString program = m_pDir->filePath("app/lumaro64/lumaro64");
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    // The second argument is the kit folder; it is quoted because of the space in its name. With
    // exec the shell itself becomes the sleep, so ending the started process leaves no child
    // behind.
    QVERIFY(Maker::writeFile(program.toStdString(),
                             std::string("#!/bin/sh\ncat \"$2/output.txt\"\n") + (in_bHang ? "exec sleep 60\n" : "")));
    // A newly written file is not executable, and the script could not be started without this.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_pModel->setApplicationFolder(m_pDir->filePath("app").toStdString());
}

// Three kits whose listings take 1.5 s each are listed in about the time of one, in kit order.
void DeviceListTest::parallelKits()
{
    install({{"{Alpha}", "amd64", {"a1", "a2"}, {}, 1500},
             {"{Beta}", "amd64", {"b1"}, {}, 1500},
             {"{Gamma}", "amd64", {"g1"}, {}, 1500}});
    QElapsedTimer timer;
    timer.start();
    const QStringList all = texts(m_pModel->devices(true, true, std::string()));
    const qint64 elapsed = timer.elapsed();
    const QStringList expected = simDevices("kitres://{alpha}", {"a1", "a2"}) + simDevices("kitres://{beta}", {"b1"})
                                 + simDevices("kitres://{gamma}", {"g1"});
    QCOMPARE(all, expected);
    // One after the other, three listings of 1.5 s would need at least 4.5 s, more than the 4000
    // ms before scaling.
    QVERIFY2(elapsed < TestSupport::scaledTime(4000), qPrintable(QString("took %1 ms").arg(elapsed)));
    // Without a refresh the list just found is given again. The scan has cleared the marks of the
    // kits, as the loop below checks.
    QCOMPARE(texts(m_pModel->devices(false, false, std::string())), expected);
    for (const Configurations::Kit* kit : m_pModel->kits(true))
        QVERIFY(!kit->enumerate);
}

// Refreshing one kit replaces its devices and leaves the others'; a kit is scanned again without refresh only
// when marked.
void DeviceListTest::refreshOneKit()
{
    const FixtureKit alpha{"{Alpha}", "amd64", {"a1"}, {}, 0};
    const FixtureKit beta{"{Beta}", "amd64", {"b1"}, {}, 0};
    install({alpha, beta});
    const QStringList alphaDevices = simDevices("kitres://{alpha}", {"a1"});
    // No refresh is asked for, but a newly loaded kit is marked and so the named one is scanned.
    // Alpha is not, and its devices are missing.
    QCOMPARE(texts(m_pModel->devices(false, true, "kitres://{beta}")), simDevices("kitres://{beta}", {"b1"}));
    // The kit named decides what is scanned, not what is returned: the devices of beta are in the
    // result too.
    QCOMPARE(texts(m_pModel->devices(false, true, "kitres://{alpha}")),
             simDevices("kitres://{beta}", {"b1"}) + alphaDevices);

    addBoard(beta, board("b2"));
    // The board b2 exists by now, but beta lost its mark with the first scan, so the old list is
    // given.
    QCOMPARE(texts(m_pModel->devices(false, true, "kitres://{beta}")), simDevices("kitres://{beta}", {"b1"}) + alphaDevices);
    const QStringList refreshed = alphaDevices + simDevices("kitres://{beta}", {"b1", "b2"});
    // With a refresh the old devices of beta are taken out and the new ones added at the end,
    // which moves beta behind alpha.
    QCOMPARE(texts(m_pModel->devices(true, true, "kitres://{beta}")), refreshed);
    QCOMPARE(texts(m_pModel->devices(false, false, std::string())), refreshed);

    addBoard(alpha, board("a2"));
    // Marks the kits without scanning them. The next call names alpha, so alpha alone is scanned
    // and moves to the end.
    m_pModel->markKitsForEnumeration();
    QCOMPARE(texts(m_pModel->devices(false, true, "kitres://{alpha}")),
             simDevices("kitres://{beta}", {"b1", "b2"}) + simDevices("kitres://{alpha}", {"a1", "a2"}));
    // The identity is compared byte for byte.
    QCOMPARE(m_pModel->devices(true, true, "KITRES://{ALPHA}").size(), std::size_t(4));
}

// Manual devices go to the manual device list, the listeners hear of them, and the enumerator lists them.
void DeviceListTest::manualDevicesAndListeners()
{
    install({{"{Alpha}", "amd64", {"a1"}, {}, 0}});
    Heard heard;
    Heard other;
    m_pModel->addDeviceListener(listener, &heard);
    // The same function with the same context is kept once: heard gets one event for each change,
    // not two. With another context the function counts as a listener of its own.
    m_pModel->addDeviceListener(listener, &heard);
    m_pModel->addDeviceListener(listener, &other);

    QVERIFY(m_pModel->addDevice(manualDevice("kitres://{alpha}", "device://net/Box", "My box")));
    // Refused because URIs of one kit are compared without regard to letter case, and neither
    // listener is told.
    QVERIFY(!m_pModel->addDevice(manualDevice("kitres://{alpha}", "device://net/box", "Again")));
    QCOMPARE(heard.events, QStringList{"added device://net/Box"});
    QCOMPARE(other.events, heard.events);
    // The device is listed at once, without a scan; the board a1 is not there yet.
    QCOMPARE(texts(m_pModel->devices(false, true, std::string())),
             QStringList{"kitres://{alpha}|device://net/Box|My box|0|0|0"});

    // Listed by the enumerator in lower case, before the found devices; not found by the library.
    QCOMPARE(texts(m_pModel->devices(true, true, std::string())),
             QStringList{"kitres://{alpha}|device://net/box|My box|0|0|2"} + simDevices("kitres://{alpha}", {"a1"}));

    m_pModel->removeDeviceListener(listener, &other);
    // The letter case of the URI does not matter here either. The notice carries the URI as it was
    // listed after the scan, in lower case, and comes while the device is still in the list.
    QVERIFY(m_pModel->removeDevice("kitres://{alpha}", "DEVICE://net/box"));
    QCOMPARE(heard.events, (QStringList{"added device://net/Box", "removed device://net/box"}));
    QCOMPARE(heard.listedWhenRemoved,
             QStringList{"kitres://{alpha}|device://net/box|My box|0|0|2"} + simDevices("kitres://{alpha}", {"a1"}));
    QCOMPARE(texts(m_pModel->devices(false, true, std::string())), simDevices("kitres://{alpha}", {"a1"}));
    QCOMPARE(other.events.size(), 1);

    // A second removal finds nothing, returns false and sends no notice.
    QVERIFY(!m_pModel->removeDevice("kitres://{alpha}", "device://net/box"));
    QCOMPARE(heard.events.size(), 2);
    // A new scan does not bring the box back, so it was also taken out of the stored list that the
    // enumerator reads.
    QVERIFY(m_pModel->devices(true, true, std::string()).size() == 1);
}

// A kit whose enumerator does not end within 5 s has its program killed and lists no devices; the others do.
void DeviceListTest::hangingEnumerator()
{
    const FixtureKit slow{"{Slow}", "amd64", {"s1"}, {}, 60000};
    install({slow, {"{Quick}", "amd64", {"q1"}, {}, 0}});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(texts(m_pModel->devices(true, true, std::string())), simDevices("kitres://{quick}", {"q1"}));
    const qint64 elapsed = timer.elapsed();
    // The lower bound shows that the program was given its full 5 s, the upper one that nobody
    // waited for its delay of 60 s.
    QVERIFY2(elapsed >= 5000 && elapsed < TestSupport::scaledTime(15000), qPrintable(QString("took %1 ms").arg(elapsed)));
    // The enumerator is started with the kit folder as an argument, so a process left over would
    // be found by that text.
    QCOMPARE(processesMentioning(QString::fromStdString(kitFolder(slow))), 0);
}

// What a killed program printed before the time limit is still read; a line cut mid-way is skipped.
void DeviceListTest::outputBeforeTimeLimit()
{
    const FixtureKit alpha{"{Alpha}", "amd64", {}, {}, 0};
    install({alpha});
    useEchoingEnumerator(true);
    const std::string line = "kitres://{alpha},device://x/%1,description:\"One\",default:1,supported:2,options:0\n";
    const std::string whole = QString::fromStdString(line).arg(1).toStdString();
    // Two items are announced, but the second line breaks off after 40 characters, in the middle
    // of the word "description". Only the first line is whole.
    QVERIFY(Maker::writeFile(kitFolder(alpha) + "/output.txt", "items:2\n" + whole + whole.substr(0, 40)));
    QCOMPARE(texts(m_pModel->devices(true, true, std::string())), QStringList{"kitres://{alpha}|device://x/1|One|2|1|2"});
    QCOMPARE(processesMentioning(QString::fromStdString(kitFolder(alpha))), 0);
}

void DeviceListTest::programOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected");

    // The program prints default before supported, whereas texts() gives supported first.
    // default:1 and supported:2 therefore appear as |2|1| in the expected lines.
    const QString line = "kitres://{alpha},device://x/%1,description:\"%2\",default:%3,supported:%4,options:%5";
    const QString ok = line.arg("1", "One", "1", "2", "0");
    // Options 2: the kit's library has dc_signal_debugger_ready2.
    const QString okDevice = "kitres://{alpha}|device://x/1|One|2|1|2";

    QTest::newRow("no output") << QString() << QStringList();
    QTest::newRow("error line") << "error:0x00000004\n" << QStringList();
    // A count of 0 ends the reading, even though a well-formed line follows.
    QTest::newRow("items:0") << "items:0\n" + ok + "\n" << QStringList();
    // The count is only an upper limit; fewer lines than announced are no error.
    QTest::newRow("more items than lines") << "items:2\n" + ok + "\n" << QStringList{okDevice};
    QTest::newRow("lines after the count") << "items:1\n" + ok + "\n" + line.arg("2", "Two", "0", "0", "0")
                                           << QStringList{okDevice};
    // Skipped lines use up the count as well: of the six announced, five are malformed, one of
    // them empty, and the good one is the last that is still read. 4294967296 is 2^32, one more
    // than 32 bits can hold.
    QTest::newRow("malformed lines skipped")
        << "items:6\n"
           "kitres://{alpha},device://x/9,description:\"Cut off\",default:1\n"
           "kitres://alpha,device://x/9,description:\"No braces\",default:1,supported:2,options:0\n"
           + line.arg("9", "Too big", "1", "4294967296", "0") + "\n"
           "\n"
           "garbage\n" + ok + "\n"
        << QStringList{okDevice};
    // An empty default counts as 0. "discovered:true" adds 1 to the options, which gives 3
    // together with the 2 of the library, while "yes" adds nothing. The description runs to the
    // quote before ",default", so a quote and a comma inside it are kept.
    QTest::newRow("discovered, text around, CR LF")
        << "count items:2 \r\n>> " + QString("kitres://{alpha},device://x/1,description:\"One\",default:,supported:7,discovered:true") + " more\r\n"
           "kitres://{alpha},device://x/2,description:\"a\",b\",default:0,supported:0,discovered:yes\r\n"
        << QStringList{"kitres://{alpha}|device://x/1|One|7|0|3", "kitres://{alpha}|device://x/2|a\",b|0|0|2"};
    // {ALPHA} still belongs to the kit {alpha}, and the device carries the kit's own spelling. A
    // kit that is not loaded gives no device.
    QTest::newRow("kit identity in other case kept, unknown kit dropped")
        << "items:2\nkitres://{ALPHA},device://x/1,description:\"One\",default:1,supported:2,options:0\n"
           "kitres://{other},device://x/2,description:\"Two\",default:1,supported:2,options:0\n"
        << QStringList{okDevice};
    // 61 + 2 bytes fit into 63; of a further two-byte character nothing is kept.
    const QString name = QString(61, 'n') + "\u00e9\u00e9";
    const QString uri = "device://x/" + QString(200, 'u');
    // The URI of 211 characters is cut to 127. The description keeps 61 letters and one two-byte
    // character, 63 bytes in all. The options are 8 from the line and 2 from the library, hence
    // 10.
    QTest::newRow("long texts cut at a character")
        << "items:1\n" + QString("kitres://{alpha},%1,description:\"%2\",default:0,supported:0,options:8\n").arg(uri, name)
        << QStringList{"kitres://{alpha}|" + uri.left(127) + "|" + name.left(62) + "|0|0|10"};
}

// What the program prints: lines that are no device lines are skipped, the rest is read as far as it fits.
void DeviceListTest::programOutput()
{
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    const FixtureKit alpha{"{Alpha}", "amd64", {}, {}, 0};
    install({alpha});
    useEchoingEnumerator();
    QVERIFY(Maker::writeFile(kitFolder(alpha) + "/output.txt", output.toStdString()));
    QCOMPARE(texts(m_pModel->devices(true, true, std::string())), expected);
}

void DeviceListTest::thirtyTwoBitKit_data()
{
    QTest::addColumn<QByteArray>("forceQemu");
    QTest::newRow("as the machine runs it") << QByteArray("0");
    QTest::newRow("under qemu") << QByteArray("1");
}

// A kit whose target is not amd64 is listed by the 32-bit program (its library is a 32-bit one); its devices
// are not among the 64-bit ones. The registry's 32-bit view comes first.
void DeviceListTest::thirtyTwoBitKit()
{
    QFETCH(QByteArray, forceQemu);
    if (m_cI386Folder.isEmpty())
        QSKIP("The 32-bit tree is not built (ZELK_I386=0)");
    // Tested here and not in initTestCase(), because the 32-bit program is needed only where the
    // 32-bit tree is built.
    QVERIFY(QFileInfo(APP_DIR "/lumaro/lumaro").isExecutable());
    qputenv("ZELK_I386_QEMU", forceQemu);
    // The 64-bit kit is registered first, so finding {narrow} in front shows that the 32-bit view
    // decides the order and not the time of registration.
    install({{"{Wide}", "amd64", {"w1"}, {}, 0}, {"{Narrow}", "x86", {"n1"}, {}, 0}});
    QCOMPARE(texts(m_pModel->devices(true, true, std::string())),
             simDevices("kitres://{narrow}", {"n1"}) + simDevices("kitres://{wide}", {"w1"}));
    // False as the second argument leaves out the devices of kits whose target is not amd64. They
    // stay known to the model, and nothing is scanned again.
    QCOMPARE(texts(m_pModel->devices(false, false, std::string())), simDevices("kitres://{wide}", {"w1"}));
}

// "AMD64" is a 64-bit kit to the device list as to the kit record.
void DeviceListTest::upperCaseTargetIs64Bit()
{
    // The list is asked for without the 32-bit kits, so it would be empty if the capitals made
    // this kit a 32-bit one.
    install({{"{Upper}", "AMD64", {"u1"}, {}, 0}});
    QCOMPARE(texts(m_pModel->devices(true, false, std::string())), simDevices("kitres://{upper}", {"u1"}));
}

void DeviceListTest::testConnection()
{
    const FixtureKit alpha{"{Alpha}", "amd64", {"free"}, {"locked"}, 0};
    install({alpha});
    QVERIFY(m_pModel->testConnection(kitFolder(alpha), "device://sim/free"));
    // The connection was given back: the board can be connected again.
    QVERIFY(m_pModel->testConnection(kitFolder(alpha), "device://sim/free"));
    // A refusal says why, in the library's words where it gives them.
    const std::pair<std::string, std::string> cRefused[] = {
        {"device://sim/locked", "locked is locked for debugging"},
        {"device://sim/none", "Could not open a debug connection to device://sim/none"}};
    for (const auto& cCase : cRefused) {
        // A new string for each case, so that a reason left from the case before cannot pass for
        // this one.
        std::string cReason;
        QVERIFY(!m_pModel->testConnection(kitFolder(alpha), cCase.first, &cReason));
        QCOMPARE(QString::fromStdString(cReason), QString::fromStdString(cCase.second));
    }
    std::string cReason;
    // The folder does not exist, so the reason is about the kit and not about the board.
    QVERIFY(!m_pModel->testConnection(folder("nokit"), "device://sim/free", &cReason));
    QCOMPARE(QString::fromStdString(cReason), QStringLiteral("the kit could not be opened"));
}

void DeviceListTest::bestDeviceUri_data()
{
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("best");

    QTest::newRow("equal") << QStringList{"device://usb/1", "device://usb/12"} << "device://usb/12" << "device://usb/12";
    QTest::newRow("longest shared beginning") << QStringList{"device://usb/1", "device://net/5"} << "device://usb/12"
                                              << "device://usb/1";
    // Both share the same 9 characters, and on a tie the earlier device is kept.
    QTest::newRow("first of equal ones") << QStringList{"device://net/5", "device://net/6"} << "device://usb/12"
                                         << "device://net/5";
    // Even with nothing in common some device is chosen; the result is empty only when there are
    // no devices at all.
    QTest::newRow("nothing shared") << QStringList{"device://net/5", "device://net/6"} << "" << "device://net/5";
    QTest::newRow("no devices") << QStringList() << "device://usb/1" << "";
}

void DeviceListTest::bestDeviceUri()
{
    QFETCH(QStringList, uris);
    QFETCH(QString, wanted);
    QFETCH(QString, best);
    install({{"{Alpha}", "amd64", {}, {}, 0}});
    // The kit has no boards and is not scanned, so the list holds just the URIs of the row, in
    // their order.
    for (const QString& uri : uris)
        QVERIFY(m_pModel->addDevice(manualDevice("kitres://{alpha}", uri.toUtf8().constData(), "D")));
    QCOMPARE(QString::fromStdString(m_pModel->bestDeviceUri(wanted.toStdString(), false, true, std::string())), best);
}

QTEST_GUILESS_MAIN(DeviceListTest)
#include "tst_devicelist.moc"
