/*
 * Checks how a device of the plug-in is stored, identified, shown and created, from the single
 * object up to the IDE's Devices page. The first tests build records in memory and pass them
 * through maps, clones and a details widget. The last two go through the entry dialog and compare
 * what the IDE and the kit model hold afterwards. They share one kit, main window, explorer and
 * factory, made in initTestCase, so a device left behind by one test could change the result of
 * the next.
 */
#include "ShippedKit.h"
#include "HostTestMain.h"
#include "EngineFixture.h"
#include "ManualDevices.h"
#include "ShownText.h"
#include "TestProjectType.h"

#include "config/Configurations.h"
#include "coreplugin/IOptionsPage.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "projectexplorer/DeviceManager.h"
#include "resources/Resources.h"
#include "vrn/debugger/Device.h"
#include "vrn/debugger/DeviceDetailsWidget.h"
#include "vrn/debugger/DeviceFactory.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>
#include <memory>

using Morvanth::Device::DeviceEntry;
using Morvanth::Vrn::Plugin::Device;
using Morvanth::Vrn::Plugin::DeviceFactory;
using ProjectExplorer::IDevice;

namespace {

DeviceEntry entry(const char* in_pKit, const char* in_pUri, const char* in_pName, quint32 in_nOptions = 0)
{
    DeviceEntry cEntry = TestSupport::deviceRecord(in_pKit, in_pUri, in_pName);
    cEntry.options = in_nOptions;
    return cEntry;
}

// Flattens a device to four texts so that one QCOMPARE covers the whole record and points at the
// entry that differs. The options become decimal text: 6 gives "6".
QStringList fields(const Device& in_cDevice)
{
    return {in_cDevice.kitURI(), in_cDevice.deviceURI(), QString::fromUtf8(in_cDevice.entry().description),
            QString::number(in_cDevice.entry().options)};
}

// Finds the page by its displayed name and returns null when no page bears it; the caller checks
// for that before it asks for the widget.
Core::IOptionsPage* devicesPage()
{
    for (Core::IOptionsPage* pPage : Core::IOptionsPage::allOptionsPages())
        if (pPage->displayName() == QLatin1String("Devices"))
            return pPage;
    return nullptr;
}

} // namespace

class TestIdeDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void storedForm_data();
    void storedForm();
    void identity_data();
    void identity();
    void restoreTest_data();
    void restoreTest();
    void detailsShowKitAndUri_data();
    void detailsShowKitAndUri();
    void addedOnDevicesPageSurvivesRestart();
    void unrecordedDeviceWarns();

private:
    TestSupport::EngineFixture m_cKit;
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<DeviceFactory> m_pFactory;
};

void TestIdeDevice::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    QVERIFY(m_cKit.setUp(QString(TestSupport::shippedKit(DEMO_KIT))));
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pFactory = std::make_unique<DeviceFactory>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
}

void TestIdeDevice::cleanupTestCase()
{
    m_pExplorer.reset();
    m_pFactory.reset();
    m_pHost.reset();
}

void TestIdeDevice::cleanup()
{
    // Qt Test calls this after each data row as well as after each plain test, so a device
    // recorded by one cannot turn up in another's manualDevices().
    TestSupport::removeManualDevices();
}

void TestIdeDevice::storedForm_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("expected");
    const auto info = [](const QString& in_cKit, const QString& in_cUri, const QString& in_cName, uint in_nOptions) {
        return QVariantMap{{"KitURI", in_cKit}, {"DeviceURI", in_cUri}, {"DeviceDescription", in_cName},
                           {"DeviceOptions", in_nOptions}};
    };
    const QString cKit = QStringLiteral("kitres://{5E5E}");
    QTest::newRow("non-Latin description")
        << info(cKit, "device://sim/dual", QString::fromUtf8("Плата ✓ 板"), 1)
        << QStringList{cKit, "device://sim/dual", QString::fromUtf8("Плата ✓ 板"), "1"};
    QTest::newRow("non-ASCII URI") << info(cKit, QString::fromUtf8("device://sim/für"), "Board", 6)
                                   << QStringList{cKit, QString::fromUtf8("device://sim/für"), "Board", "6"};
    // Of the 130 characters 127 come back: a URI that is too long is shortened, not refused.
    QTest::newRow("130-character URI") << info(cKit, QString(130, 'u'), "Board", 0)
                                       << QStringList{cKit, QString(127, 'u'), "Board", "0"};
    // The limits count UTF-8 bytes. 126 times k plus the two bytes of é make 128, one more than
    // the 127 that fit; a cut there would leave half a character, so é goes whole. In the
    // description 62 times d and the three bytes of € make 65, and again the last character is
    // dropped whole.
    QTest::newRow("cut inside a character")
        << info(QString(126, 'k') + QString::fromUtf8("é"), "device://x", QString(62, 'd') + QString::fromUtf8("€"), 0)
        << QStringList{QString(126, 'k'), "device://x", QString(62, 'd'), "0"};
    QTest::newRow("missing keys") << QVariantMap() << QStringList{"", "", "", "0"};
}

// What fromMap reads is what toMap writes again, cut within the fields at character boundaries.
void TestIdeDevice::storedForm()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, expected);
    // Starts from the full map of another device and swaps its extra info, so the rest is a
    // regular stored device and a value left over from "Other" would show in the comparison.
    QVariantMap cMap = Device(entry("other", "device://other", "Other")).toMap();
    cMap.insert(Device::extraInfoKey, stored);
    Device cRead(DeviceEntry{});
    cRead.fromMap(cMap);
    QCOMPARE(fields(cRead), expected);
    Device cAgain(DeviceEntry{});
    // A second round trip has to change nothing: text that was cut once must not get shorter
    // again.
    cAgain.fromMap(cRead.toMap());
    QCOMPARE(fields(cAgain), expected);
    // Looks into the written map itself, which shows that a cut URI is also stored cut and not
    // just shortened on reading.
    QCOMPARE(cRead.toMap().value(Device::extraInfoKey).toMap().value("DeviceURI").toString(), expected[1]);
}

void TestIdeDevice::identity_data()
{
    QTest::addColumn<quint32>("options");
    QTest::addColumn<bool>("discovered");
    QTest::newRow("found by the kit") << quint32(Morvanth::Device::DEVICE_OPTION_DISCOVERED | 0x8) << true;
    QTest::newRow("entered by hand") << quint32(0x2) << false;
}

void TestIdeDevice::identity()
{
    QFETCH(quint32, options);
    QFETCH(bool, discovered);
    const IDevice::Ptr pDevice(new Device(entry("kitres://{5E5E}", "device://sim/dual", "Dual", options)));
    QCOMPARE(pDevice->isAutoDetected(), discovered);
    QCOMPARE(pDevice->canAutoDetectPorts(), discovered);
    QCOMPARE(pDevice->displayName(), QStringLiteral("Dual"));
    QCOMPARE(pDevice->type(), Core::Id("Zelk.Device.Type"));
    QCOMPARE(pDevice->machineType(), IDevice::Hardware);
    QCOMPARE(pDevice->deviceState(), IDevice::DeviceReadyToUse);
    QVERIFY(pDevice->deviceInformation().isEmpty());
    QVERIFY(!pDevice->signalOperation());
    // Name and options differ from pDevice, with ^ 1 flipping the lowest bit (0x2 becomes 0x3),
    // yet the id must be the same. The next check keeps the name, changes the device URI and
    // expects another id. So renaming a device keeps its id.
    const Device cSame(entry("kitres://{5E5E}", "device://sim/dual", "Another name", options ^ 1));
    QCOMPARE(cSame.id(), pDevice->id());
    QVERIFY(Device(entry("kitres://{5E5E}", "device://sim/solo", "Dual")).id() != pDevice->id());
    const IDevice::Ptr pClone = pDevice->clone();
    QCOMPARE(pClone->id(), pDevice->id());
    QCOMPARE(fields(*pClone.dynamicCast<Device>()), fields(*pDevice.dynamicCast<Device>()));
}

void TestIdeDevice::restoreTest_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("restores");
    QTest::newRow("this type") << "Zelk.Device.Type" << true;
    QTest::newRow("another type") << "Desktop" << false;
    QTest::newRow("no type") << "" << false;
}

void TestIdeDevice::restoreTest()
{
    QFETCH(QString, type);
    QFETCH(bool, restores);
    QVariantMap cMap = Device(entry("k", "device://a", "A")).toMap();
    // Overwrites the type that toMap wrote, so the rows differ in this one value and nothing else
    // can decide the answer.
    cMap.insert("DeviceType", type);
    QCOMPARE(m_pFactory->canRestore(cMap), restores);
    QCOMPARE(m_pFactory->objectName(), QStringLiteral("Morvanth::Vrn::DeviceFactory"));
    QCOMPARE(m_pFactory->displayName(), QStringLiteral("Tarnwick"));
    QVERIFY(m_pFactory->canCreate());
}

void TestIdeDevice::detailsShowKitAndUri_data()
{
    QTest::addColumn<QByteArray>("kit");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("plain") << QByteArray("kitres://{5E5E}") << QByteArray("device://sim/dual");
    // Both texts hold tags, and the kit an entity as well. A label that took them for rich text
    // would show a bold k and a plain ampersand instead of the characters given here.
    QTest::newRow("markup") << QByteArray("kitres://<b>k</b>&amp;") << QByteArray("device://<img src=x.png><u>p");
}

// What a kit names is shown as it is, markup included.
void TestIdeDevice::detailsShowKitAndUri()
{
    QFETCH(QByteArray, kit);
    QFETCH(QByteArray, uri);
    const IDevice::Ptr pDevice(new Device(entry(kit.constData(), uri.constData(), "Dual")));
    std::unique_ptr<ProjectExplorer::IDeviceWidget> pWidget(pDevice->createWidget());
    QVERIFY(pWidget);
    QCOMPARE(pWidget->objectName(), QStringLiteral("Morvanth__Vrn__DeviceDetailsWidget"));
    QCOMPARE(TestSupport::shownText(pWidget->findChild<QLabel*>("label_sdk")), QString::fromUtf8(kit));
    QCOMPARE(TestSupport::shownText(pWidget->findChild<QLabel*>("label_device")), QString::fromUtf8(uri));
    QCOMPARE(pWidget->findChild<QLabel*>("label_device_title")->text(), QStringLiteral("Device:"));
}

// A user adds a device on Tools > Options > Devices; the IDE and the kit model keep it across a restart.
void TestIdeDevice::addedOnDevicesPageSurvivesRestart()
{
    Core::IOptionsPage* pPage = devicesPage();
    QVERIFY(pPage);
    QWidget* pWidget = pPage->widget();
    auto* pTypes = pWidget->findChild<QComboBox*>("deviceTypes");
    pTypes->setCurrentIndex(pTypes->findText("Tarnwick"));
    TestSupport::DialogAnswerer cDialogs;
    // The answers are laid down before the click, since the click is what opens the dialog; wait()
    // then confirms that the dialog was dealt with.
    TestSupport::fillEntryDialog(QString::fromUtf8("Bänk board"), "device://sim/dual", cDialogs);
    pWidget->findChild<QPushButton*>("addDevice")->click();
    QVERIFY(cDialogs.wait());
    auto* pTree = pWidget->findChild<QTreeWidget*>("devices");
    QVERIFY(pTree->currentItem());
    QCOMPARE(pTree->currentItem()->text(0), QString::fromUtf8("Bänk board"));
    QCOMPARE(pTree->currentItem()->parent()->text(0), QStringLiteral("Tarnwick"));
    QCOMPARE(pWidget->findChild<QLabel*>("label_device")->text(), QStringLiteral("device://sim/dual"));
    // So far the new device is known to the page alone; the IDE's list must not change before
    // apply().
    QVERIFY(ProjectExplorer::DeviceManager::devices().isEmpty());
    QSignalSpy cReplaced(ProjectExplorer::DeviceManager::instance(), &ProjectExplorer::DeviceManager::deviceListReplaced);
    pPage->apply();
    pPage->finish();
    QCOMPARE(cReplaced.size(), 1);
    QCOMPARE(TestSupport::manualDevices(), QStringList{QString::fromUtf8("Bänk board|device://sim/dual")});

    m_pExplorer->restart();
    const QList<IDevice::Ptr> cDevices = ProjectExplorer::DeviceManager::devices();
    QCOMPARE(cDevices.size(), 1);
    const auto pDevice = cDevices[0].dynamicCast<Device>();
    QVERIFY(pDevice);
    QCOMPARE(fields(*pDevice), (QStringList{QString::fromStdString(m_cKit.kitUri), "device://sim/dual",
                                            QString::fromUtf8("Bänk board"), "0"}));
    QCOMPARE(pDevice->id(), Device::deviceId(pDevice->entry()));
    // cleanup deals with the manual devices; the IDE's own list is emptied here.
    ProjectExplorer::DeviceManager::replaceDevices({});
}

// The kit model cannot store the device: the user still gets it, and General Messages says so and why.
void TestIdeDevice::unrecordedDeviceWarns()
{
    // The kit model's list of manual devices beside its database.
    QString cDatabase = QString::fromStdString(Morvanth::Config::Configurations::instance()->databasePath());
    cDatabase.replace(QStringLiteral(".xml"), QStringLiteral(".devices.xml"));
    // A folder takes the place of the list's file, so it cannot be opened as a file. The file has
    // to go first, since mkpath fails where a file bears that name. The inner folder "blocked"
    // keeps the outer one from being empty.
    QFile::remove(cDatabase);
    QVERIFY(QDir().mkpath(cDatabase + "/blocked"));
    TestSupport::DialogAnswerer cDialogs;
    TestSupport::fillEntryDialog("Lost board", "device://sim/lost", cDialogs);
    const IDevice::Ptr pDevice = m_pFactory->create();
    QVERIFY(cDialogs.wait());
    // The folder is removed before the results are checked, because a failing check returns at
    // once and would leave the list blocked for later tests.
    QVERIFY(QDir(cDatabase).removeRecursively());
    QVERIFY(pDevice);
    QCOMPARE(pDevice->displayName(), QStringLiteral("Lost board"));
    QVERIFY(TestSupport::manualDevices().isEmpty());
    const QString cMessages = Core::MessageManager::messages().join('\n');
    QVERIFY2(cMessages.contains("Lost board") && cMessages.contains("could not be read whole"), qPrintable(cMessages));

    // Cancelling the dialog gives a null device, unlike the storage failure above, which still
    // gives one.
    cDialogs.reject();
    QVERIFY(!m_pFactory->create());
    QVERIFY(cDialogs.wait());
}

HOST_GUI_TEST_MAIN(TestIdeDevice)

#include "tst_idedevice.moc"
