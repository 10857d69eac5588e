// The debug engine's device connection, core attachment and device events on copies of the demo kit.

#include "ShippedKit.h"
#include "EngineFixture.h"

#include "debugger/engine/CoreState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>

using namespace Morvanth::Debugger;
using TestSupport::EngineFixture;

namespace {

// Names the condition a connectDevice() row prepares. Some values need no preparation in the
// switch, as the row's device URI or options already bring the condition about.
enum Setup { None, NoKit, BadUri, ChecksumFails, NoDeviceLibrary, Locked, ConnectFails, CallbackFails, NoCores,
             StartFails, ResetUnsupported, ResetRefusedOnce, CoreConnectFails };

} // namespace

class TestEngineConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectDevice_data();
    void connectDevice();
    void reconnectSavesAndDisconnectsFirst();
    void coreNames_data();
    void coreNames();
    void deviceEvents_data();
    void deviceEvents();
    void resetOnAttachChecksCores();
    void waitingCoreAttaches_data();
    void waitingCoreAttaches();
    void powerLossDetachesCore();
    void lossOfAnEarlierConnectionIsStale();
    void attachedCoresArePublished_data();
    void attachedCoresArePublished();
    void lostConnectionFailsCoreCalls();
    void viewFailuresOfALostLinkAreNotTold();
    void failuresWithoutALossAreTold_data();
    void failuresWithoutALossAreTold();
    void lossIsWordedOneWay();
    void noDeviceAnswers();

private:
    void expectNothingOutstanding();

    // Rebuilt for each test function and data row, so faults, logs and edited kit files do not
    // carry over; coreNames() also replaces it in the middle of a test.
    std::unique_ptr<EngineFixture> m_pFixture;
};

// Qt Test runs this before each test function and each data row. If the setup fails here, the test
// function itself is not run.
void TestEngineConnection::init()
{
    m_pFixture = std::make_unique<EngineFixture>();
    QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
}

// Runs after a test function that returned early from a failed check too, so an engine left
// connected is still torn down before the next row.
void TestEngineConnection::cleanup()
{
    m_pFixture.reset();
}

// Checks that what was opened in the two libraries has been given back. A failed QCOMPARE returns
// from this helper only: the test is marked as failed, but its caller carries on.
void TestEngineConnection::expectNothingOutstanding()
{
    QCOMPARE(m_pFixture->outstanding(false, "connection"), 0L);
    QCOMPARE(m_pFixture->outstanding(true, "session"), 0L);
    QCOMPARE(m_pFixture->outstanding(true, "address"), 0L);
    QCOMPARE(m_pFixture->outstanding(true, "call_stack"), 0L);
}

void TestEngineConnection::connectDevice_data()
{
    // Stored as int so that the local enum needs no metatype declaration; connectDevice() casts it
    // back for its switch.
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("device");
    QTest::addColumn<uint>("options");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("report");
    QTest::addColumn<uint>("debuggingOptions");

    const QString dual = QStringLiteral("device://sim/dual");
    // The failure came after the kit was found but before a device was connected, so there is no
    // core list or device URI to take back. A kit that is not found does not even give this line.
    const QStringList failed = {QStringLiteral("kitChanged()")};
    // The device was connected when it failed: the disconnect is published.
    const QStringList closed = {QStringLiteral("kitChanged()"), QStringLiteral("coreListUpdated()"),
                                QStringLiteral("setDeviceURI(Disconnected)"), QStringLiteral("kitChanged()")};
    // The order matters: the cores are listed first, then the device URI is set, and the core
    // checking is reported last.
    const QStringList connected = {QStringLiteral("kitChanged()"), QStringLiteral("coreListUpdated(cpu0,cpu1)"),
                                   QStringLiteral("setDeviceURI(device://sim/dual)"),
                                   QStringLiteral("setCoreChecking(true)")};
    // The same retreat as in the closed list, with the reason told to the user before it and a
    // request to disconnect after it.
    const QStringList loud = {QStringLiteral("kitChanged()"), QStringLiteral("systemInfo"),
                              QStringLiteral("coreListUpdated()"), QStringLiteral("setDeviceURI(Disconnected)"),
                              QStringLiteral("kitChanged()"), QStringLiteral("requestDeviceDisconnect()")};
    // Without a kit nothing is emitted at all, and the empty report pattern means that no text is
    // compared.
    QTest::newRow("kit not found") << int(NoKit) << dual << 0u << false << QStringList() << QString() << 0u;
    QTest::newRow("URI without ://") << int(BadUri) << QStringLiteral("sim/dual") << 0u << false << failed << QString()
                                     << 0u;
    QTest::newRow("checksums fail") << int(ChecksumFails) << dual << 0u << false << failed << QString() << 0u;
    QTest::newRow("no device-control library") << int(NoDeviceLibrary) << dual << 0u << false << failed << QString()
                                               << 0u;
    // The pattern is anchored at both ends: this message has no "Device: " in front and ends in a
    // line break, unlike the reports of the next failures.
    QTest::newRow("locked board")
        << int(Locked) << dual << 0u << false << QStringList{QStringLiteral("kitChanged()"), QStringLiteral("systemInfo")}
        << QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}: Unable to connect to device as it is locked\\.\\n$") << 0u;
    // The library's reason is told: a board in another session, a link that is down.
    QTest::newRow("dc_connect fails")
        << int(ConnectFails) << dual << 0u << false << QStringList{QStringLiteral("kitChanged()"), QStringLiteral("systemInfo")}
        << QStringLiteral("^Device: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: Unable to connect to device://sim/dual - dc_connect: injected "
                          "result 7$")
        << 0u;
    QTest::newRow("callback registration fails") << int(CallbackFails) << dual << 0u << false << closed << QString()
                                                 << 0u;
    QTest::newRow("no cores") << int(NoCores) << dual << 0u << false << closed << QString() << 0u;
    // The device was already connected when debugging failed to start, so the report is followed
    // by the cleared core list and the Disconnected URI.
    QTest::newRow("start fails")
        << int(StartFails) << dual << 0u << false << loud
        << QStringLiteral("^Device: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: Unable to connect to device\\n-check your transport, "
                          "adapter and device\\. - dc_start_debugging: injected result 4$")
        << 0u;
    // The options 0x12 are 0x10 and 0x02 together. The device refuses the reset, the engine goes
    // on without 0x10, and 0x02 is what debuggingOptions() answers afterwards.
    QTest::newRow("reset unsupported: 18 without the reset bit")
        << int(ResetUnsupported) << QStringLiteral("device://sim/solo") << 0x12u << true
        << QStringList{QStringLiteral("kitChanged()"), QStringLiteral("coreListUpdated(cpu0)"),
                       QStringLiteral("setDeviceURI(device://sim/solo)"), QStringLiteral("setCoreChecking(true)")}
        << QString() << 0x02u;
    // Here the refusal is injected for one call on a device that can reset. The connection
    // succeeds without a report, and the full 0x12 is back at the end, unlike in the row above.
    QTest::newRow("18 once: retried without, then restored") << int(ResetRefusedOnce) << dual << 0x12u << true
                                                             << connected << QString() << 0x12u;
    // One core that cannot be attached does not fail the device connection: the result is true and
    // the signals are those of a good connect, plus the report. The options read back are 0x10
    // although 0 was passed.
    QTest::newRow("cd_connect fails") << int(CoreConnectFails) << dual << 0u << true << connected
                                      << QStringLiteral("^Core: .*DebugEngine::connectCoreItem\\(\\) - cd_connect: injected result 13$")
                                      << 0x10u;
}

void TestEngineConnection::connectDevice()
{
    QFETCH(int, setup);
    QFETCH(QString, device);
    QFETCH(uint, options);
    QFETCH(bool, connected);
    QFETCH(QStringList, lines);
    QFETCH(QString, report);
    QFETCH(uint, debuggingOptions);
    EngineFixture& f = *m_pFixture;
    std::string cKit = f.kitUri;
    // Passed on inverted as the second argument of connectDevice(), so the checksums are tested in
    // the ChecksumFails row and left alone in the others.
    bool bVerify = false;
    switch (Setup(setup)) {
    case NoKit: cKit = "kitres://{00000000-0000-0000-0000-000000000000}"; break;
    case ChecksumFails: {
        // An open session is shared unchecked: only a new one tests the checksums.
        f.closeSession();
        // The description is edited but not stamped again, so its checksum no longer fits.
        // coreNames() makes the same kind of edit and runs the stamp tool after it.
        const QString cSdk = f.kitFolder + QStringLiteral("/sdk.xml");
        QByteArray cText = TestSupport::readBytes(cSdk);
        cText.replace("<filter>sim*</filter>", "<filter>simx*</filter>");
        TestSupport::writeBytes(cSdk, cText);
        bVerify = true;
        break;
    }
    case NoDeviceLibrary:
        // The file is there, but no library: it does not load.
        f.closeSession();
        // The removal has to come first, because QFile::copy() does not overwrite an existing
        // file.
        QVERIFY(QFile::remove(f.deviceLibrary()));
        QVERIFY(QFile::copy(f.kitFolder + QStringLiteral("/demo/demo.elf"), f.deviceLibrary()));
        break;
    case Locked:
        QCOMPARE(f.dc<int (*)(const char*, int)>("sim_set_board_locked")("device://sim/dual", 1), 0);
        break;
    // The first argument picks the library, false for the dc_ calls and true for the cd_ calls.
    // The number is the result the call gives, which comes back in the report as "injected result
    // 7".
    case ConnectFails: f.inject(false, "dc_connect", 7); break;
    case CallbackFails: f.inject(false, "dc_register_core_state_change_callback", 9); break;
    case NoCores: f.inject(false, "dc_list_cores", 4); break;
    case StartFails: f.inject(false, "dc_start_debugging", 4); break;
    case ResetRefusedOnce: f.inject(false, "dc_start_debugging", 18); break;
    case CoreConnectFails: f.inject(true, "cd_connect", 13, 1); break;
    // BadUri and ResetUnsupported end up here: the table's device URI and options are enough for
    // them.
    default: break;
    }
    const bool bResult =
        f.engine->connectDevice(nullptr, !bVerify, cKit, device.toStdString(), std::string(), {}, options, false);
    QCOMPARE(bResult, connected);
    // Only these signals are compared, so coreState lines, for one, may come in between without
    // breaking a row.
    QStringList cLines = f.logOf({QStringLiteral("kitChanged"), QStringLiteral("coreListUpdated"),
                                  QStringLiteral("setDeviceURI"), QStringLiteral("setCoreChecking"),
                                  QStringLiteral("systemInfo"), QStringLiteral("requestDeviceDisconnect")});
    QString cReport;
    // The report holds a time stamp, so its text is taken out for the pattern and the line is
    // reduced to the bare name. "systemInfo(" has 11 characters and the closing bracket is one
    // more: "systemInfo(abc)" has 15, and mid(11, 3) gives "abc".
    for (QString& cLine : cLines) {
        if (cLine.startsWith(QStringLiteral("systemInfo("))) {
            cReport = cLine.mid(11, cLine.size() - 12);
            cLine = QStringLiteral("systemInfo");
        }
    }
    // The expected list is the one of a clean connect, which has no report in it. The text itself
    // is already in cReport and is matched below.
    if (setup == CoreConnectFails)
        cLines.removeAll(QStringLiteral("systemInfo"));
    QCOMPARE(cLines, lines);
    if (!report.isEmpty())
        QVERIFY2(QRegularExpression(report).match(cReport).hasMatch(), qPrintable(cReport));
    QCOMPARE(f.engine->isDeviceConnected(), connected);
    QCOMPARE(f.engine->debuggingOptions(), debuggingOptions);
    if (setup == CoreConnectFails) {
        // The core whose attach failed holds nothing open: it is powered, not attached.
        QCOMPARE(f.engine->coreState("cpu0"), int(Powered));
        QVERIFY(!f.engine->isCoreAttached("cpu0"));
        CORE_DEBUG* pApi = nullptr;
        // The null third argument means that the handle is not asked for. The call has to fail and
        // leave the pointer null.
        QVERIFY(!f.engine->getCoreDebug("cpu0", &pApi, nullptr));
        QVERIFY(!pApi);
        QVERIFY(f.engine->isCoreAttached("cpu1"));
        // The one open session is cpu1's: the failed attach of cpu0 must not leave one behind.
        QCOMPARE(f.outstanding(true, "session"), 1L);
    }
    // Faults are lifted before the disconnect, so that one not used up cannot disturb the clean-up
    // that is checked next.
    f.clearFaults();
    f.engine->disconnectDevice(nullptr);
    QVERIFY(!f.engine->isDeviceConnected());
    // Left out are the two setups that closed the kit's session and spoiled its files before
    // connecting.
    if (setup != NoDeviceLibrary && setup != ChecksumFails)
        expectNothingOutstanding();
    // Looks at the end of the whole log, so a disconnect that emits anything after kitChanged()
    // fails as well as one in another order.
    if (connected)
        QCOMPARE(f.log.mid(f.log.size() - 3),
                 QStringList({QStringLiteral("setDeviceURI(Disconnected)"), QStringLiteral("deviceDisconnected()"),
                              QStringLiteral("kitChanged()")}));
}

void TestEngineConnection::reconnectSavesAndDisconnectsFirst()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/solo"));
    QVERIFY(f.engine->isCoreAttached("cpu0"));
    // From here on the log holds the second connect alone, including the disconnect it makes by
    // itself.
    f.log.clear();
    QVERIFY(f.connect("device://sim/dual"));
    const QStringList cLines = f.logOf({QStringLiteral("coreListUpdated"), QStringLiteral("deviceDisconnected")});
    // The empty core list and deviceDisconnected() have to come before the new cores; the other
    // way round, views would clear the list they had just been given.
    QCOMPARE(cLines, QStringList({QStringLiteral("coreListUpdated()"), QStringLiteral("deviceDisconnected()"),
                                  QStringLiteral("coreListUpdated(cpu0,cpu1)")}));
    QCOMPARE(f.engine->deviceURI(), std::string("device://sim/dual"));
    // One connection and a session for each of the two cores. If the solo board's had been kept,
    // the counts would be 2 and 3.
    QCOMPARE(f.outstanding(false, "connection"), 1L);
    QCOMPARE(f.outstanding(true, "session"), 2L);
    QVERIFY(f.engine->isCoreAttached("cpu1"));
}

void TestEngineConnection::coreNames_data()
{
    QTest::addColumn<QString>("boardXml");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("names");

    // Two cores under one device, each with a URI of its own whose last segment is the core's
    // name.
    const QString multi = QStringLiteral("<board name=\"multi\" type=\"sim-board\"><options supported=\"0\" defaults=\"0\"/>"
                                         "<core name=\"cpu0\" power=\"on\"/><core name=\"dsp\" power=\"on\"/></board>");
    // With singleCoreUri the core shares the device's URI, so the last segment is "app" and the
    // core is listed under that name, not as the cpu0 of the board file.
    const QString single = QStringLiteral("<board name=\"app\" singleCoreUri=\"yes\" type=\"sim-board\">"
                                          "<options supported=\"0\" defaults=\"0\"/><core name=\"cpu0\" power=\"on\"/>"
                                          "</board>");
    QTest::newRow("by the device URI's last segment") << multi << QString() << QStringLiteral("device://sim/multi")
                                                      << QStringLiteral("cpu0,dsp");
    QTest::newRow("core URI is the device's: filter sim*") << single << QStringLiteral("sim*")
                                                           << QStringLiteral("device://sim/app") << QStringLiteral("app");
    // A filter that lets no core through is not an error: the connect still succeeds and the list
    // is published empty.
    QTest::newRow("filter without a matching part") << single << QStringLiteral("cpu;dsp*")
                                                    << QStringLiteral("device://sim/app") << QString();
    // The semicolons part this filter into an empty piece, "sim" and "si*". The empty piece must
    // not end the search or count as a match.
    QTest::newRow("filter parts: empty ones skipped, first match wins")
        << single << QStringLiteral(";sim;si*") << QStringLiteral("device://sim/app") << QStringLiteral("app");
}

void TestEngineConnection::coreNames()
{
    QFETCH(QString, boardXml);
    QFETCH(QString, filter);
    QFETCH(QString, device);
    QFETCH(QString, names);
    const QString cBoard = device.section(QLatin1Char('/'), -1);
    // The rows with a filter need a kit of their own, since the filter stands in sdk.xml and has
    // to be changed while the fixture is being set up, not afterwards.
    if (!filter.isEmpty()) {
        // A kit whose description names that filter.
        m_pFixture.reset();
        // The reset above is needed: an assignment alone would construct the new fixture while the
        // old one still exists, and both work with the one Configurations instance.
        m_pFixture = std::make_unique<EngineFixture>();
        QVERIFY(m_pFixture->setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QString(), [&](const QString& in_cFolder) {
            const QString cSdk = in_cFolder + QStringLiteral("/sdk.xml");
            QByteArray cText = TestSupport::readBytes(cSdk);
            cText.replace("<filter>sim*</filter>", "<filter>" + filter.toUtf8() + "</filter>");
            TestSupport::writeBytes(cSdk, cText);
            // The edited description is stamped again, so that its checksum fits the new text. The
            // callback answers true only when the tool exits with 0.
            return TestSupport::runTool(QStringLiteral(KITSTAMP_PROGRAM), {cSdk}) == 0;
        }));
        // Makes sure that the edit reached the kit model. If the replaced text were no longer in
        // the demo kit, the row would otherwise run with the old filter.
        QCOMPARE(QString::fromLatin1(Morvanth::Config::Configurations::instance()->findKit(m_pFixture->kitUri)->info.filter),
                 filter);
    }
    EngineFixture& f = *m_pFixture;
    // The board file has to be in place before the connect below, which looks for a device of that
    // name.
    QVERIFY(QDir().mkpath(f.boards() + QLatin1Char('/') + cBoard));
    TestSupport::writeBytes(f.boards() + QLatin1Char('/') + cBoard + QStringLiteral("/board.xml"), boardXml.toUtf8());
    QVERIFY(f.connect(device.toStdString()));
    QStringList cNames;
    for (const auto& cCore : f.engine->cores(false))
        cNames << QString::fromStdString(cCore.name);
    QCOMPARE(cNames.join(QLatin1Char(',')), names);
    // value(0) gives an empty string when the signal never came, so the comparison fails cleanly
    // where an index would go out of range. Without cores the expected line is
    // "coreListUpdated()".
    QCOMPARE(f.logOf({QStringLiteral("coreListUpdated")}).value(0),
             QStringLiteral("coreListUpdated(%1)").arg(names));
}

void TestEngineConnection::deviceEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("disconnectAsked");
    QTest::addColumn<bool>("attachedAfter");

    QTest::newRow("0 waiting, core active: nothing to attach") << 0 << QStringList() << false << true;
    // The one event in this table that detaches the core: cpu1 loses its attachment, while cpu0
    // and the device connection stay.
    QTest::newRow("1 gone") << 1
                            << QStringList{QStringLiteral("coreState(cpu1,0)"), QStringLiteral("coreState(cpu1,0)"),
                                           QStringLiteral("coreListUpdated(cpu0,cpu1)")}
                            << false << false;
    QTest::newRow("2 suspended") << 2 << QStringList{QStringLiteral("coreState(cpu1,6)")} << false << true;
    QTest::newRow("3 resumed, not suspended") << 3 << QStringList() << false << true;
    QTest::newRow("4 available") << 4 << QStringList() << false << true;
    // The core still counts as attached because the engine does not disconnect by itself. It tells
    // the loss and asks for the disconnect, which the test then makes.
    QTest::newRow("5 lost") << 5 << QStringList{QStringLiteral("systemInfo"), QStringLiteral("requestDeviceDisconnect()")}
                            << true << true;
    QTest::newRow("6 no control") << 6 << QStringList{QStringLiteral("coreState(cpu1,5)")} << false << true;
    QTest::newRow("7 unexpected") << 7 << QStringList{QStringLiteral("systemInfo"),
                                                      QStringLiteral("requestDeviceDisconnect()")}
                                  << true << true;
    // A number below the known events is treated like one above them: it is told as a loss, with
    // the number in the text.
    QTest::newRow("-1 unexpected") << -1 << QStringList{QStringLiteral("systemInfo"),
                                                        QStringLiteral("requestDeviceDisconnect()")}
                                   << true << true;
}

void TestEngineConnection::deviceEvents()
{
    QFETCH(int, event);
    QFETCH(QStringList, expected);
    QFETCH(bool, disconnectAsked);
    QFETCH(bool, attachedAfter);
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    QVERIFY(f.engine->isCoreAttached("cpu1"));
    QCOMPARE(f.engine->coreState("cpu1"), int(Paused));
    // Drops what the connect logged, so that the list compared below holds just the effects of the
    // raised event.
    f.log.clear();
    // Its slots run in the engine's thread, even one called directly.
    std::atomic<int> nEvents{0};
    // Atomic because a direct slot runs in whichever thread emits, and that would be a library
    // thread if the engine passed the event on without queuing it.
    std::atomic<QThread*> pEmitter{nullptr};
    QObject::connect(f.engine.get(), &DebugEngine::deviceEvent, f.engine.get(),
                     [&] {
                         ++nEvents;
                         pEmitter = QThread::currentThread();
                     },
                     Qt::DirectConnection);
    // Raised for cpu1 alone; cpu0 serves as the control and has to be attached still at the end.
    QCOMPARE(f.dc<int (*)(const char*, int)>("sim_raise_event")("device://sim/dual/cpu1", event), 1);
    // The wait runs the event loop, without which an event queued for the engine's thread would
    // not be delivered.
    QVERIFY(QTest::qWaitFor([&] { return nEvents > 0; }, TestSupport::scaledTime(3000)));
    QCOMPARE(pEmitter.load(), f.engine->thread());
    // The signals expected may be followed by others that are not. The pause gives those time to
    // reach the log and fail the comparison.
    QTest::qWait(50);
    QStringList cLines = f.logOf({QStringLiteral("coreState"), QStringLiteral("coreListUpdated"),
                                  QStringLiteral("systemInfo"), QStringLiteral("requestDeviceDisconnect")});
    QString cReport;
    for (QString& cLine : cLines) {
        if (cLine.startsWith(QStringLiteral("systemInfo("))) {
            cReport = cLine;
            cLine = QStringLiteral("systemInfo");
        }
    }
    QCOMPARE(cLines, expected);
    if (event == 5)
        QVERIFY(cReport.contains(QStringLiteral("Connection to the device has been lost: check your transport")));
    if (event == 7 || event == -1)
        QVERIFY2(cReport.contains(QStringLiteral("(unexpected device control event %1): check").arg(event)),
                 qPrintable(cReport));
    // One line: the loss is told in a sentence.
    QVERIFY2(!cReport.contains(QLatin1Char('\n')), qPrintable(cReport));
    // Attachment and connection are read before the test disconnects, so they show what the engine
    // did on its own.
    QCOMPARE(f.engine->isCoreAttached("cpu1"), attachedAfter);
    QVERIFY(f.engine->isCoreAttached("cpu0"));
    QCOMPARE(f.engine->isDeviceConnected(), true);
    // Nobody answers the engine's request in this test, so it disconnects here and checks that a
    // told loss leaves nothing open.
    if (disconnectAsked) {
        f.engine->disconnectDevice(nullptr);
        expectNothingOutstanding();
    }
}

void TestEngineConnection::resetOnAttachChecksCores()
{
    EngineFixture& f = *m_pFixture;
    // Three cores: a board of its own, with reset support.
    QVERIFY(QDir().mkpath(f.boards() + QStringLiteral("/tri")));
    // cpu2 is off, so the test also covers a core that cannot come back after the reset.
    TestSupport::writeBytes(f.boards() + QStringLiteral("/tri/board.xml"),
                            "<board name=\"tri\" type=\"sim-board\" reset=\"yes\"><options supported=\"0\" defaults=\"0\"/>"
                            "<core name=\"cpu0\" power=\"on\"/><core name=\"cpu1\" power=\"on\"/>"
                            "<core name=\"cpu2\" power=\"off\"/></board>");
    // Programs are put on the two powered cores, which are the two expected to run later on.
    for (const char* pUri : {"device://sim/tri/cpu0", "device://sim/tri/cpu1"})
        QVERIFY(f.deploy(pUri));
    // 0x10 is the reset bit. The connect returns before the cores are back, so checking is
    // reported as unfinished and no core is attached yet.
    QVERIFY(f.connect("device://sim/tri", 0x10));
    QCOMPARE(f.logOf({QStringLiteral("setCoreChecking")}), QStringList{QStringLiteral("setCoreChecking(false)")});
    for (const char* pCore : {"cpu0", "cpu1", "cpu2"})
        QVERIFY(!f.engine->isCoreAttached(pCore));
    // Every core reports gone; the powered ones then wait for the debugger and are attached and run.
    QVERIFY(QTest::qWaitFor([&] { return f.engine->isCoreRunning("cpu0") && f.engine->isCoreRunning("cpu1"); }, TestSupport::scaledTime(5000)));
    // The whole log is compared: false once and true once, so the end of checking is not announced
    // separately for each core.
    QCOMPARE(f.logOf({QStringLiteral("setCoreChecking")}),
             QStringList({QStringLiteral("setCoreChecking(false)"), QStringLiteral("setCoreChecking(true)")}));
    QVERIFY(!f.engine->isCoreAttached("cpu2"));
    QCOMPARE(f.engine->coreState("cpu2"), int(Unpowered));
    QCOMPARE(f.engine->debuggingOptions(), 0x10u);
}

void TestEngineConnection::waitingCoreAttaches_data()
{
    QTest::addColumn<bool>("pauseWhenAvailable");
    QTest::addColumn<bool>("readyTwo");
    QTest::addColumn<int>("state");

    // The two switches decide the end state: a core runs only if no pause was asked for and the
    // newer ready call exists. In the last row the call is missing, and the core stays paused
    // although no pause was asked for.
    QTest::newRow("run it") << false << true << int(Running);
    QTest::newRow("pause when available") << true << true << int(Paused);
    QTest::newRow("only the older ready signal: not run") << false << false << int(Paused);
}

void TestEngineConnection::waitingCoreAttaches()
{
    QFETCH(bool, pauseWhenAvailable);
    QFETCH(bool, readyTwo);
    QFETCH(int, state);
    EngineFixture& f = *m_pFixture;
    // The original pointer is saved before the table is changed, as the guard below can only put
    // back what was read here.
    const auto pReadyTwo = f.deviceControl->dc_signal_debugger_ready2;
    // Restored however the test ends: the table outlives it.
    const auto cRestore = qScopeGuard([&] { f.deviceControl->dc_signal_debugger_ready2 = pReadyTwo; });
    if (!readyTwo)
        f.deviceControl->dc_signal_debugger_ready2 = nullptr;
    // 0x10 resets the cores, so that they come up waiting for the debugger and are attached from
    // there, not by the connect itself.
    QVERIFY(f.connect("device://sim/dual", 0x10, pauseWhenAvailable));
    // A running core is asked for through isCoreRunning(), a paused one through its exact state.
    auto reached = [&](const char* in_pCore) {
        return state == Running ? f.engine->isCoreRunning(in_pCore) : f.engine->coreState(in_pCore) == state;
    };
    QVERIFY(QTest::qWaitFor([&] { return reached("cpu0") && reached("cpu1"); }, TestSupport::scaledTime(5000)));
    // The state has to last: a core that pauses for a moment and is then run would pass the wait
    // above but not the check after this.
    QTest::qWait(200);
    QVERIFY(reached("cpu0"));
    // Left paused, whether asked to pause or only given the older signal: published. Run at once: not.
    QCOMPARE(f.log.contains(QStringLiteral("coreState(cpu0,%1)").arg(int(Paused))), state == Paused);
    // The core was signalled: the core-debug library lets it run now.
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(f.engine->getCoreDebug("cpu0", &pApi, &pHandle));
    // Only the paused rows need this: cd_run() succeeding and the engine seeing the core run show
    // that it was not left stuck in its wait.
    if (state == Paused) {
        QCOMPARE(pApi->cd_run(pHandle), 0);
        QVERIFY(QTest::qWaitFor([&] { return f.engine->isCoreRunning("cpu0"); }, TestSupport::scaledTime(3000)));
    }
}

namespace {

// Powers cpu1 of the dual board off and waits for both reports of it, the core library's (it detaches) and the
// device's: a core powered on again before the device saw it off comes back unreported.
bool powerOffCpu1(EngineFixture& io_cFixture)
{
    // The spy is set up before the power goes off, so that a quick report cannot be missed.
    QSignalSpy cEvents(io_cFixture.engine.get(), &DebugEngine::deviceEvent);
    if (io_cFixture.dc<int (*)(const char*, int)>("sim_set_core_power")("device://sim/dual/cpu1", 0) != 0)
        return false;
    // Both conditions are needed, since either report may come first. False means that one of them
    // was still missing when the time ran out, and callers must not power the core on again then.
    return QTest::qWaitFor([&] {
        const bool bTold = std::any_of(cEvents.cbegin(), cEvents.cend(), [](const QList<QVariant>& in_cEvent) {
            return in_cEvent.at(0).toString().endsWith(QLatin1String("/cpu1"))
                   && in_cEvent.at(1).toInt() == Morvanth::Device::DC_EVENT_CORE_GONE;
        });
        return bTold && !io_cFixture.engine->isCoreAttached("cpu1");
    }, TestSupport::scaledTime(3000));
}

} // namespace

void TestEngineConnection::powerLossDetachesCore()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    // The core-debug library sees it too: one of the two reports detaches, the other finds it detached.
    QVERIFY(powerOffCpu1(f));
    // Time for the second of the two reports, which must find the core detached and change nothing
    // more.
    QTest::qWait(100);
    QCOMPARE(f.engine->coreState("cpu1"), int(Unpowered));
    QVERIFY(f.engine->isCoreAttached("cpu0"));
    QCOMPARE(f.outstanding(true, "session"), 1L); // cpu0's
    // Powered again: event 4 attaches it again.
    QCOMPARE(f.dc<int (*)(const char*, int)>("sim_set_core_power")("device://sim/dual/cpu1", 1), 0);
    // No reconnect is made here: the attachment has to come from the device's event alone.
    QVERIFY(QTest::qWaitFor([&] { return f.engine->isCoreAttached("cpu1"); }, TestSupport::scaledTime(3000)));
    QCOMPARE(f.engine->coreState("cpu1"), int(Paused));
}

// The core library's loss report of a connection arrives after the device told the core gone and back and the
// engine attached it again: the new connection stays.
void TestEngineConnection::lossOfAnEarlierConnectionIsStale()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    // Reads cpu1's event id from the engine without running the event loop, so a change can be
    // seen while the report behind it is still waiting in the queue.
    const auto eventId = [&] {
        for (const CoreServices::CoreInfo& cCore : f.engine->cores(false))
            if (cCore.name == "cpu1")
                return cCore.eventId;
        return 0u;
    };
    CORE_DEBUG* pApi = nullptr;
    void* pOld = nullptr;
    // Keeps the handle of the first connection, which is the one about to be lost.
    QVERIFY(f.engine->getCoreDebug("cpu1", &pApi, &pOld));
    // The report is queued; the engine hears it only after the device's two reports.
    const uint32_t nBefore = eventId();
    QCOMPARE(f.cd<int (*)(void*)>("sim_lose_connection")(pOld), 0);
    QElapsedTimer cTimer;
    cTimer.start();
    // Sleeps and does not use qWait(), because a turn of the event loop would deliver the queued
    // loss too early and the order under test would be gone.
    while (eventId() == nBefore && cTimer.elapsed() < TestSupport::scaledTime(3000))
        QThread::msleep(5);
    QVERIFY(eventId() != nBefore);
    // Emitted by hand to fix the order. The engine's slots run within the emit, as the check right
    // after the second one relies on: the first event detaches the core and the second attaches it
    // again.
    emit f.engine->deviceEvent(QStringLiteral("device://sim/dual/cpu1"), Morvanth::Device::DC_EVENT_CORE_GONE);
    emit f.engine->deviceEvent(QStringLiteral("device://sim/dual/cpu1"), Morvanth::Device::DC_EVENT_AVAILABLE);
    QVERIFY(f.engine->isCoreAttached("cpu1"));
    // Now the old report is delivered. It belongs to the connection before, so it must not detach
    // the core from the new one.
    QCoreApplication::processEvents();
    QVERIFY(f.engine->isCoreAttached("cpu1"));
    QCOMPARE(f.engine->coreState("cpu1"), int(Paused));
}

namespace {

// The state the engine last published for a core; a view that heard nothing keeps Unpowered.
int lastPublished(const QStringList& in_cLog, const QString& in_cCore)
{
    // For "coreState(cpu1,6)" the prefix is "coreState(cpu1,"; what follows is "6)", and without
    // its last character that is 6. The search runs from the end, so the latest line counts.
    const QString cPrefix = QStringLiteral("coreState(%1,").arg(in_cCore);
    for (auto it = in_cLog.crbegin(); it != in_cLog.crend(); ++it)
        if (it->startsWith(cPrefix))
            return it->mid(cPrefix.size()).chopped(1).toInt();
    return int(Unpowered);
}

// The ways in which a core comes to be attached; attachedCoresArePublished() expects the same kind
// of publishing after all of them.
enum Attach { AtConnect, AfterPowerCycle, AfterQuickPowerCycle, WaitingWithOlderSignal };

} // namespace

// Views that follow the coreState signal know every attached core's state, however it was attached.
void TestEngineConnection::attachedCoresArePublished_data()
{
    QTest::addColumn<int>("attach");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("cores");
    QTest::addColumn<QList<int>>("states");

    // One board with three outcomes. The core that is off needs no signal, because lastPublished()
    // answers Unpowered for a core it finds no line for.
    QTest::newRow("at connect: on, without control, off")
        << int(AtConnect) << QStringLiteral("device://sim/mixed") << QStringList{"cpu0", "cpu1", "cpu2"}
        << QList<int>{Paused, Unavailable, Unpowered};
    QTest::newRow("dual board at connect") << int(AtConnect) << QStringLiteral("device://sim/dual")
                                           << QStringList{"cpu0", "cpu1"} << QList<int>{Paused, Paused};
    QTest::newRow("powered again: event 4") << int(AfterPowerCycle) << QStringLiteral("device://sim/dual")
                                            << QStringList{"cpu0", "cpu1"} << QList<int>{Paused, Paused};
    // Differs from the row above in that the engine handles no event between off and on, so it
    // learns of both when the core is already back.
    QTest::newRow("off and on before anybody looked")
        << int(AfterQuickPowerCycle) << QStringLiteral("device://sim/dual") << QStringList{"cpu0", "cpu1"}
        << QList<int>{Paused, Paused};
    QTest::newRow("waiting core given the older ready signal")
        << int(WaitingWithOlderSignal) << QStringLiteral("device://sim/dual") << QStringList{"cpu0", "cpu1"}
        << QList<int>{Paused, Paused};
}

void TestEngineConnection::attachedCoresArePublished()
{
    QFETCH(int, attach);
    QFETCH(QString, device);
    QFETCH(QStringList, cores);
    QFETCH(QList<int>, states);
    EngineFixture& f = *m_pFixture;
    // Written for all rows, though just the first one connects to it.
    QVERIFY(QDir().mkpath(f.boards() + QStringLiteral("/mixed")));
    TestSupport::writeBytes(f.boards() + QStringLiteral("/mixed/board.xml"),
                            "<board name=\"mixed\" type=\"sim-board\"><options supported=\"0\" defaults=\"0\"/>"
                            "<core name=\"cpu0\" power=\"on\"/><core name=\"cpu1\" power=\"on\" control=\"no\"/>"
                            "<core name=\"cpu2\" power=\"off\"/></board>");
    const auto pReadyTwo = f.deviceControl->dc_signal_debugger_ready2;
    const auto cRestore = qScopeGuard([&] { f.deviceControl->dc_signal_debugger_ready2 = pReadyTwo; });
    if (attach == WaitingWithOlderSignal) {
        f.deviceControl->dc_signal_debugger_ready2 = nullptr;
        QVERIFY(f.connect(device.toStdString(), 0x10));
    } else {
        QVERIFY(f.connect(device.toStdString()));
    }
    if (attach == AfterPowerCycle) {
        // The helper waits until the power loss has been reported and handled, so switching on
        // again is a separate event.
        QVERIFY(powerOffCpu1(f));
        QCOMPARE(f.dc<int (*)(const char*, int)>("sim_set_core_power")("device://sim/dual/cpu1", 1), 0);
    }
    if (attach == AfterQuickPowerCycle) {
        // The core library loses the connection, the device tells both; the engine attaches the core again.
        QSignalSpy cEvents(f.engine.get(), &DebugEngine::deviceEvent);
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        // The handle is taken while the core is attached, to ask the core library directly whether
        // that connection is still up.
        QVERIFY(f.engine->getCoreDebug("cpu1", &pApi, &pHandle));
        const auto pPower = f.dc<int (*)(const char*, int)>("sim_set_core_power");
        QCOMPARE(pPower("device://sim/dual/cpu1", 0), 0);
        QCOMPARE(pPower("device://sim/dual/cpu1", 1), 0);
        // Not a turn of the event loop meanwhile: the engine keeps the connection open.
        const auto connected = [&] {
            // Starts at -1, so an output left unwritten does not read as connected. A call that
            // fails counts as not connected too.
            int nConnected = -1;
            return pApi->cd_is_connected(pHandle, &nConnected) == 0 && nConnected == 1;
        };
        QElapsedTimer cTimer;
        cTimer.start();
        // Waits for the core library to notice the loss while the engine cannot react, which keeps
        // both device reports unhandled until the wait further down.
        while (connected() && cTimer.elapsed() < TestSupport::scaledTime(3000))
            QThread::msleep(5);
        QVERIFY(!connected());
        // Collects the events reported for cpu1 in the order they came; those of other cores are
        // left out.
        const auto told = [&] {
            QList<int> cTold;
            for (const QList<QVariant>& cEvent : cEvents)
                if (cEvent.at(0).toString().endsWith(QLatin1String("/cpu1")))
                    cTold << cEvent.at(1).toInt();
            return cTold;
        };
        QVERIFY(QTest::qWaitFor([&] { return told().size() >= 2; }, TestSupport::scaledTime(3000)));
        // Exactly these two in this order: going and coming back must not be merged into one event
        // or swapped.
        QCOMPARE(told(), (QList<int>{Morvanth::Device::DC_EVENT_CORE_GONE, Morvanth::Device::DC_EVENT_AVAILABLE}));
    }
    // The wait ends when all cores have their expected state at the same time, not one after the
    // other.
    QVERIFY(QTest::qWaitFor([&] {
        for (int i = 0; i < cores.size(); ++i)
            if (f.engine->coreState(cores[i].toStdString()) != states[i])
                return false;
        return true;
    }, TestSupport::scaledTime(5000)));
    // After the pause both are compared: what the engine answers when asked, and what a view knows
    // that has only listened.
    QTest::qWait(100);
    for (int i = 0; i < cores.size(); ++i) {
        QCOMPARE(f.engine->coreState(cores[i].toStdString()), states[i]);
        QCOMPARE(lastPublished(f.log, cores[i]), states[i]);
    }
    if (attach == AtConnect) {
        // Published before the connect reports its cores checked.
        const int nChecked = f.log.indexOf(QStringLiteral("setCoreChecking(true)"));
        // A missing setCoreChecking(true) gives -1, which is not greater than any index, so the
        // check fails then as well.
        QVERIFY(nChecked > f.log.lastIndexOf(QStringLiteral("coreState(cpu0,%1)").arg(states[0])));
    }
}

void TestEngineConnection::lostConnectionFailsCoreCalls()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    QSignalSpy cAsked(f.engine.get(), &DebugEngine::requestDeviceDisconnect);
    // Plays the part of the application: it answers the request with a disconnect. The slot runs
    // within the emit, as sender and receiver live in the same thread.
    QObject::connect(f.engine.get(), &DebugEngine::requestDeviceDisconnect, f.engine.get(),
                     [&] { f.engine->disconnectDevice(nullptr); });
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(f.engine->getCoreDebug("cpu0", &pApi, &pHandle));
    QCOMPARE(f.dc<int (*)(const char*)>("sim_drop_connection")("device://sim/dual"), 1);
    QVERIFY(QTest::qWaitFor([&] {
        int nState = 0;
        return pApi->cd_get_core_state(pHandle, &nState) == 16 || !f.engine->isDeviceConnected();
    }, TestSupport::scaledTime(3000)));
    QVERIFY(QTest::qWaitFor([&] { return cAsked.count() > 0; }, TestSupport::scaledTime(3000)));
    // Two cores were attached when the link broke, but the loss is one event and must ask for one
    // disconnect.
    QCOMPARE(cAsked.count(), 1);
    QVERIFY(!f.engine->isDeviceConnected());
    // The disconnect after a broken link has to give back connection and sessions too, although
    // the device no longer answers.
    expectNothingOutstanding();
    // The next connection restores the link.
    QVERIFY(f.connect("device://sim/dual"));
    QVERIFY(f.engine->isCoreAttached("cpu0"));
}

// The core library sees the loss before the device's report of it arrives: a view's failure then is no news,
// the loss is told once by the device's line.
void TestEngineConnection::viewFailuresOfALostLinkAreNotTold()
{
    EngineFixture& f = *m_pFixture;
    QVERIFY(f.connect("device://sim/dual"));
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QVERIFY(f.engine->getCoreDebug("cpu0", &pApi, &pHandle));
    f.log.clear();
    QCOMPARE(f.dc<int (*)(const char*)>("sim_drop_connection")("device://sim/dual"), 1);
    // No event loop runs here: the device's report is still queued.
    int nState = 0;
    QElapsedTimer cTimer;
    cTimer.start();
    // The core call answering 16 is the sign that the core library knows of the loss; with no
    // event loop running, the engine does not know yet.
    while (pApi->cd_get_core_state(pHandle, &nState) != 16 && cTimer.elapsed() < TestSupport::scaledTime(3000))
        QThread::msleep(5);
    // The failure is reported in between the two: the engine has to find out from the core library
    // that the link is down and keep the message back.
    f.engine->reportError(pApi, "CoreRegisters::getRegisterList() - cd_core_register_list_get()", nullptr);
    QVERIFY(QTest::qWaitFor([&] { return !f.logOf({QStringLiteral("requestDeviceDisconnect")}).isEmpty(); },
                            TestSupport::scaledTime(3000)));
    // The same after the loss was told: a late failure of another view must not add a second
    // message.
    f.engine->reportError(pApi, "CoreCallstack::createMenu()", nullptr);
    const QStringList cTold = f.logOf({QStringLiteral("systemInfo")});
    // One message for two reported failures and one loss, and the checks below make sure that it
    // is the device's.
    QCOMPARE(cTold.size(), 1);
    QVERIFY2(cTold[0].contains(QStringLiteral("Device: ")) && cTold[0].contains(QStringLiteral("has been lost")),
             qPrintable(cTold[0]));
    f.engine->disconnectDevice(nullptr);
}

void TestEngineConnection::failuresWithoutALossAreTold_data()
{
    QTest::addColumn<bool>("atConnect");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("told"); // after the stamp

    // 16 and 4 are the two results that can name a dead link. The expected text is the caller's
    // own, without the old library error added to it.
    QTest::newRow("an earlier call's Requires Connection")
        << false << 16 << "Core: cd_write_block8 - the edit at 16 is not whole groups";
    QTest::newRow("an earlier call's Transport Dead")
        << false << 4 << "Core: cd_write_block8 - the edit at 16 is not whole groups";
    // Here the code comes from the failing call itself, so it belongs in the message, although the
    // link is up and cpu1 attaches.
    QTest::newRow("cd_connect answers Requires Connection")
        << true << 16 << "Core: DebugEngine::connectCoreItem() - cd_connect: injected result 16";
    QTest::newRow("cd_connect answers Transport Dead")
        << true << 4 << "Core: DebugEngine::connectCoreItem() - cd_connect: injected result 4";
}

// A failure whose library error names the link, while the link is up and no loss follows: the user reads it.
void TestEngineConnection::failuresWithoutALossAreTold()
{
    QFETCH(bool, atConnect);
    QFETCH(int, code);
    QFETCH(QString, told);
    EngineFixture& f = *m_pFixture;
    // Has to be injected before the connect to hit the first core. One call takes the fault, so
    // cpu0 fails and cpu1 is attached.
    if (atConnect)
        f.inject(true, "cd_connect", code);
    QVERIFY(f.connect("device://sim/dual"));
    QCOMPARE(f.engine->isCoreAttached("cpu0"), !atConnect);
    QVERIFY(f.engine->isCoreAttached("cpu1"));
    if (!atConnect) {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        QVERIFY(f.engine->getCoreDebug("cpu0", &pApi, &pHandle));
        // One call fails with the code; the calls after it succeed and leave the library's last error as it was.
        f.inject(true, "cd_get_program_location", code);
        const void* pPc = nullptr;
        // Uses up the injected fault. It leaves the code behind as the library's last error, which
        // the engine must not take for a lost link.
        QCOMPARE(pApi->cd_get_program_location(pHandle, &pPc), code);
        int nState = 0;
        QCOMPARE(pApi->cd_get_core_state(pHandle, &nState), 0);
        // Cleared after the staged failure, so that the single line expected below can only come
        // from reportError().
        f.log.clear();
        // The memory pane's own refusal, no library call failed.
        f.engine->reportError(pApi, "cd_write_block8 - the edit at 16 is not whole groups", nullptr);
    }
    const QRegularExpression cStamp(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: "));
    QStringList cTold;
    // Waits because a message that could mean a lost link need not be told at once. A failure
    // prints the whole log for diagnosis.
    QVERIFY2(QTest::qWaitFor([&] {
        cTold = f.logOf({QStringLiteral("systemInfo")}).replaceInStrings(cStamp, QString());
        return !cTold.isEmpty();
    }, TestSupport::scaledTime(5000)), qPrintable(f.log.join(QLatin1Char('\n'))));
    // The full list is compared, so a failure told twice is caught as well as one not told.
    QCOMPARE(cTold, QStringList{QStringLiteral("systemInfo(%1)").arg(told)});
    QVERIFY(f.engine->isDeviceConnected());
    // A link error without a loss must not lead to a disconnect.
    QVERIFY(f.logOf({QStringLiteral("requestDeviceDisconnect")}).isEmpty());
}

// Every loss reads the same, whatever the device library's last error was left at by the loss before.
void TestEngineConnection::lossIsWordedOneWay()
{
    EngineFixture& f = *m_pFixture;
    const QRegularExpression cStamp(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: "));
    QStringList cTold;
    for (int nLoss = 0; nLoss < 2; ++nLoss) {
        QVERIFY(f.connect("device://sim/dual"));
        // A device that does not answer, looked for in between: the library's last error is that call's.
        void* pAbsent = nullptr;
        // Only in the second round: this failed connect changes the library's last error, so the
        // two losses start from different error states.
        if (nLoss == 1)
            QVERIFY(f.deviceControl->dc_connect("device://sim/absent", &pAbsent) != 0);
        // Cleared in each round, after the connect and the failed search, so that the list
        // gathered below gets the loss message alone.
        f.log.clear();
        QCOMPARE(f.dc<int (*)(const char*)>("sim_drop_connection")("device://sim/dual"), 1);
        QVERIFY(QTest::qWaitFor([&] { return !f.logOf({QStringLiteral("requestDeviceDisconnect")}).isEmpty(); },
                                TestSupport::scaledTime(3000)));
        cTold << f.logOf({QStringLiteral("systemInfo")}).replaceInStrings(cStamp, QString());
        // No one answers the engine's request here, so the test disconnects before the next round
        // connects again.
        f.engine->disconnectDevice(nullptr);
    }
    // The sentence ends without a library function or result code; a leftover error added to it
    // would make the two rounds differ.
    const QString cLoss = QStringLiteral(
        "systemInfo(Device: Connection to the device has been lost: check your transport, adapter and device.)");
    QCOMPARE(cTold, QStringList({cLoss, cLoss}));
}

void TestEngineConnection::noDeviceAnswers()
{
    EngineFixture& f = *m_pFixture;
    DebugEngine& e = *f.engine;
    QVERIFY(e.cores(false).empty());
    QCOMPARE(e.coreState("cpu0"), int(Unpowered));
    // The value for no current frame. Frame 0 is a real index, as in the selectFrame() call below,
    // so it could not stand for none.
    QCOMPARE(e.currentFrame("cpu0"), 0xFFFFFFFFu);
    // A made-up pointer that is compared but not followed. It has to be unchanged after the failed
    // call, which shows that the output is written on success only.
    CORE_DEBUG* pApi = reinterpret_cast<CORE_DEBUG*>(0x1);
    QVERIFY(!e.getCoreDebug("cpu0", &pApi, nullptr));
    QCOMPARE(pApi, reinterpret_cast<CORE_DEBUG*>(0x1));
    QVERIFY(!e.isCoreActive("cpu0") && !e.isCoreAttached("cpu0") && !e.isCoreRunning("cpu0"));
    QCOMPARE(e.coreURI("cpu0"), std::string());
    QVERIFY(!e.createDataAddress("cpu0", 1) && !e.createProgramAddress("cpu0", 1) && !e.frameAddress("cpu0", 0));
    QVERIFY(!e.callStack("cpu0"));
    // The same check for an in-out pointer: with no core to free it, the address has to stay with
    // the caller and not be set to null.
    const void* pAddress = reinterpret_cast<const void*>(0x2);
    QVERIFY(!e.freeAddress("cpu0", &pAddress));
    QCOMPARE(pAddress, reinterpret_cast<const void*>(0x2));
    QCOMPARE(e.addressPadding("cpu0", true), 0);
    QCOMPARE(e.functionName("cpu0", nullptr), std::string());
    QVERIFY(!e.hasMemoryMap("cpu0") && !e.hasProgramBreakpoint("cpu0", nullptr) && !e.hasSourceFile("cpu0", nullptr, false));
    QCOMPARE(e.relativeFilename("cpu0", "demo.c", 10), std::string());
    // The answer for not found is -1, as 0 could be taken for a line.
    QCOMPARE(e.findSourceLine("cpu0", "demo.c", 10), -1);
    QVERIFY(!e.selectFrame("cpu0", 0, true));
    QVERIFY(e.isCoreProtected(""));
    QVERIFY(!e.isDeviceConnected());
    // The depth can be raised but not lowered: 5 is taken, the later 3 is ignored, and both calls
    // answer the depth in force.
    QCOMPARE(e.raiseCallStackDepth(5), 5u);
    QCOMPARE(e.raiseCallStackDepth(3), 5u);
    QCOMPARE(e.callStackDepth(), 5u);
    // Both properties can be set without a connection and are read back through deviceURI() and
    // kitURI(). Nothing is connected by this.
    e.setDeviceProperty("device", "device://sim/solo", false);
    e.setDeviceProperty("kitURI", "kitres://{x}", false);
    QCOMPARE(e.deviceURI(), std::string("device://sim/solo"));
    QCOMPARE(e.kitURI(), std::string("kitres://{x}"));
    QVERIFY(!e.devicePropertyType("absent"));
    QCOMPARE(e.memberSeparator(), QLatin1Char('.'));
    QCOMPARE(e.scopeSeparator(), QLatin1Char(':'));
    QVERIFY(e.trackCores() && e.trackVariablesFully() && !e.trackVariablesPartially());
    QCOMPARE(e.breakpointManager(), static_cast<BreakpointManager*>(f.breakpoints.get()));
    // The cast through Qt's meta-object system has to give the same pointer as the static one, so
    // CoreServices must stay declared to it as an interface.
    QCOMPARE(qobject_cast<CoreServices*>(&e), static_cast<CoreServices*>(&e));
    // Nothing is connected: a disconnect does nothing and emits nothing.
    f.log.clear();
    // The log was cleared after the property calls above, so a line found now can only come from
    // this disconnect.
    e.disconnectDevice(nullptr);
    QVERIFY(f.log.isEmpty());
}

QTEST_MAIN(TestEngineConnection)
#include "tst_engineconnection.moc"
