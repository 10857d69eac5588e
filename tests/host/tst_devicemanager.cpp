/*
 * Checks that devices in the device manager survive a restart of the project explorer, even when
 * the factory for their type is absent for a while. A minimal device type and its factory serve as
 * the subject. The main window and the explorer fixture are built once for the whole class, and
 * the test adds devices, restarts the fixture and compares the list written as "id=name".
 */
#include "HostTestMain.h"
#include "TestProjectType.h"

#include "coreplugin/internal/MainWindow.h"
#include "projectexplorer/DeviceManager.h"
#include "projectexplorer/IDeviceFactory.h"
#include "projectexplorer/IDeviceWidget.h"

#include <memory>

using ProjectExplorer::DeviceManager;
using ProjectExplorer::IDevice;

namespace {

class TestDevice : public IDevice
{
public:
    TestDevice() : IDevice("Test.Device") {}
    TestDevice(const char* in_pId, const QString& in_cName) : IDevice("Test.Device")
    {
        setupId(ManuallyAdded, in_pId);
        setDisplayName(in_cName);
    }

    QString displayType() const override { return QStringLiteral("Test"); }
    ProjectExplorer::IDeviceWidget* createWidget() override { return nullptr; }
    QSharedPointer<ProjectExplorer::DeviceProcessSignalOperation> signalOperation() const override { return {}; }
    Ptr clone() const override { return Ptr(new TestDevice(*this)); }
};

class TestDeviceFactory : public ProjectExplorer::IDeviceFactory
{
public:
    TestDeviceFactory() : IDeviceFactory("Test.Device")
    {
        // Makes a bare device without id or name; those seen after a restart come from the stored
        // data.
        setConstructionFunction([] { return IDevice::Ptr(new TestDevice); });
    }
};

// Keeps the manager's order, so comparisons with it check the order of the devices too.
QStringList names()
{
    QStringList cNames;
    for (const IDevice::Ptr& pDevice : DeviceManager::devices())
        cNames << pDevice->id().toString() + '=' + pDevice->displayName();
    return cNames;
}

} // namespace

class TestDeviceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keptAcrossRestarts();

private:
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
};

void TestDeviceManager::initTestCase()
{
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
}

void TestDeviceManager::cleanupTestCase()
{
    // Reverse order of creation: the main window outlives the explorer fixture.
    m_pExplorer.reset();
    m_pHost.reset();
}

// Devices come back by their type's factory; a device of a type that no factory restores this time is kept
// in the file and comes back with its factory. A device with a listed id replaces that one.
void TestDeviceManager::keptAcrossRestarts()
{
    // Held by pointer so that the test can take the factory away and bring it back between
    // restarts.
    auto pFactory = std::make_unique<TestDeviceFactory>();
    QSignalSpy cAdded(DeviceManager::instance(), &DeviceManager::deviceAdded);
    DeviceManager::addDevice(IDevice::Ptr(new TestDevice("a", "First")));
    DeviceManager::addDevice(IDevice::Ptr(new TestDevice("b", "Second")));
    DeviceManager::addDevice(IDevice::Ptr(new TestDevice("a", "First again")));
    // Replacing "a" is announced like an addition, so three calls give three signals but two
    // devices, and the replacement keeps the first place.
    QCOMPARE(cAdded.size(), 3);
    QCOMPARE(names(), (QStringList{"a=First again", "b=Second"}));

    m_pExplorer->restart();
    QCOMPARE(names(), (QStringList{"a=First again", "b=Second"}));

    pFactory.reset();
    m_pExplorer->restart();
    QVERIFY(names().isEmpty());
    // Saves while no device is listed. The stored entries must stay in the file, or the next
    // restart would find nothing to restore.
    DeviceManager::instance()->save();

    pFactory = std::make_unique<TestDeviceFactory>();
    m_pExplorer->restart();
    QCOMPARE(names(), (QStringList{"a=First again", "b=Second"}));
    // The removal must reach the file as well, or "a" would return with the restart.
    DeviceManager::removeDevice("a");
    m_pExplorer->restart();
    QCOMPARE(names(), QStringList{"b=Second"});
}

HOST_GUI_TEST_MAIN(TestDeviceManager)

#include "tst_devicemanager.moc"
