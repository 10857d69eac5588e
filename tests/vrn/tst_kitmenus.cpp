#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/PluginManager.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "PluginKits.h"
#include "SandboxKits.h"
#include "TestCoreServices.h"
#include "TestProjectType.h"

#include "config/Configurations.h"
#include "debugger/engine/AddressTracepoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "debugger/engine/DebugEngine.h"
#include "coreplugin/internal/MainWindow.h"
#include "projectexplorer/SessionManager.h"
#include "resources/Resources.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Plugin::PluginManager;

namespace {

const char g_cLock[] = ":/morvanth/debugger/res/lock.png";
const char g_cUnlock[] = ":/morvanth/debugger/res/unlock.png";

bool copyFolder(const QString& in_cFrom, const QString& in_cTo)
{
    QDir().mkpath(in_cTo);
    for (const QFileInfo& cEntry : QDir(in_cFrom).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString cTarget = in_cTo + QLatin1Char('/') + cEntry.fileName();
        if (cEntry.isDir() ? !copyFolder(cEntry.filePath(), cTarget) : !QFile::copy(cEntry.filePath(), cTarget))
            return false;
    }
    return true;
}

QString iconName(const QIcon& in_cIcon)
{
    if (in_cIcon.isNull())
        return QString();
    const QImage cImage = in_cIcon.pixmap(16).toImage();
    for (const char* pName : {g_cLock, g_cUnlock}) {
        if (QIcon(QLatin1String(pName)).pixmap(16).toImage() == cImage)
            return QString::fromLatin1(pName).section('/', -1).section('.', 0, 0);
    }
    return QStringLiteral("other");
}

// The items of a menu below the menu bar's menu: (text, enabled, icon) each.
QStringList menuItems(const char* in_pMenu, const QString& in_cSubMenu)
{
    QStringList cItems;
    for (QAction* pAction : Core::ActionManager::actionContainer(in_pMenu)->menu()->actions()) {
        if (!pAction->menu() || pAction->menu()->title() != in_cSubMenu)
            continue;
        for (QAction* pItem : pAction->menu()->actions()) {
            cItems.append(pItem->text() + (pItem->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"))
                          + (iconName(pItem->icon()).isEmpty() ? QString() : QLatin1Char(' ') + iconName(pItem->icon())));
        }
    }
    return cItems;
}

} // namespace

// The kit menu commands of the demo kit: which entries exist and are enabled in which device state, the
// kit's help, and running an entry.
class TestKitMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menus_data();
    void menus();
    void entryIds();
    void help();
    void running();
    void tracePoints();
    void prompt();
    void picture();
    void debugManager();

private:
    void setState(const std::string& in_cUri, bool in_bConnected, bool in_bCanLock, bool in_bLocked);
    QAction* menuItem(const QString& in_cText) const;
    QStringList runAndWait(const QString& in_cText);

    QTemporaryDir m_cSandbox;
    QString m_cKitFolder;
    std::string m_cKit;
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<DebugManager> m_pDebugManager;
    TestSupport::TestCoreServices m_cServices;
};

void TestKitMenus::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_cKitFolder = m_cSandbox.filePath(QStringLiteral("demokit"));
    QVERIFY(copyFolder(QStringLiteral(ZELK_DEMO_KIT), m_cKitFolder));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), m_cKitFolder));
    Configurations::instance()->configure(m_cSandbox.filePath(QStringLiteral("db.xml")).toStdString(),
                                          "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    m_cKit = Configurations::instance()->findKitByPath(m_cKitFolder.toStdString())->info.uri;
    ProjectExplorer::Kit* pKit = PluginKits::registerKit(m_cKit);
    QVERIFY(pKit);
    ProjectExplorer::Project* pProject = PluginKits::openProject(m_cSandbox.filePath(QStringLiteral("p.tproj")));
    QVERIFY(pProject);
    PluginKits::addTarget(pProject, pKit);
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    m_pDebugManager = std::make_unique<DebugManager>();
    m_pDebugManager->attachEngine(&m_cServices);
    QCOMPARE(DebugManager::startupKit(), m_cKit);
}

void TestKitMenus::cleanupTestCase()
{
    m_pDebugManager.reset();
    ProjectExplorer::SessionManager::closeAllProjects();
    m_pType.reset();
    m_pExplorer.reset();
    Configurations::release();
}

void TestKitMenus::setState(const std::string& in_cUri, bool in_bConnected, bool in_bCanLock, bool in_bLocked)
{
    m_cServices.setDeviceURI(in_cUri);
    m_cServices.setDeviceConnected(in_bConnected);
    m_cServices.setDeviceProperty("canLock", in_bCanLock ? "yes" : "no");
    m_cServices.setDeviceProperty("locked", in_bLocked ? "yes" : "no");
    m_pDebugManager->updateDeviceLock(m_cKit, true);
}

QAction* TestKitMenus::menuItem(const QString& in_cText) const
{
    for (const auto* pEntries : {&PluginManager::instance()->projectEntries(), &PluginManager::instance()->debugEntries()}) {
        for (const auto& pEntry : *pEntries) {
            if (pEntry->command && pEntry->command->action()->text() == in_cText)
                return pEntry->command->action();
        }
    }
    return nullptr;
}

void TestKitMenus::menus_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("canLock");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("debug");

    const QString cBoard = QStringLiteral("device://sim/solo");
    QTest::newRow("no device") << QString() << false << false << false
                               << QStringList{"Add Board on", "Device Info off", "List Boards on", "Locked Info off",
                                              "Offline Check on", "Online Check off", "Unlocked Info off"}
                               << QStringList{"Board Status off"};
    QTest::newRow("device, not connected")
        << cBoard << false << false << false
        << QStringList{"Add Board on", "Device Info on", "List Boards on", "Locked Info on", "Offline Check on",
                       "Online Check off", "Unlocked Info on"}
        << QStringList{"Board Status off"};
    QTest::newRow("connected") << cBoard << true << false << false
                               << QStringList{"Add Board on", "Device Info on", "List Boards on", "Locked Info off",
                                              "Offline Check off", "Online Check on", "Unlocked Info off"}
                               << QStringList{"Board Status on"};
    QTest::newRow("locked") << cBoard << false << true << true
                            << QStringList{"Add Board on", "Device Info off lock", "List Boards on", "Locked Info on lock",
                                           "Offline Check on", "Online Check off", "Unlocked Info off lock"}
                            << QStringList{"Board Status off"};
    QTest::newRow("lockable, unlocked")
        << cBoard << false << true << false
        << QStringList{"Add Board on", "Device Info on", "List Boards on", "Locked Info on", "Offline Check on",
                       "Online Check off", "Unlocked Info on unlock"}
        << QStringList{"Board Status off"};
    QTest::newRow("connected, locked")
        << cBoard << true << true << true
        << QStringList{"Add Board on", "Device Info off lock", "List Boards on", "Locked Info on", "Offline Check off",
                       "Online Check on", "Unlocked Info off"}
        << QStringList{"Board Status on lock"};
}

// The debug entries are built when the connection state changes: each row starts from a connection.
void TestKitMenus::menus()
{
    QFETCH(QString, device);
    QFETCH(bool, connected);
    QFETCH(bool, canLock);
    QFETCH(bool, locked);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, debug);
    setState("device://sim/dual", !connected, false, false);
    setState(device.toStdString(), connected, canLock, locked);
    QCOMPARE(menuItems(Core::Constants::M_TOOLS, QStringLiteral("Simulator")), tools);
    QCOMPARE(menuItems(Core::Constants::M_DEBUG, QStringLiteral("Simulator")), debug);
    // The entry under an unknown top menu has an action but no menu item.
    const auto& cEntries = PluginManager::instance()->projectEntries();
    QCOMPARE(int(cEntries.size()), 8);
    const auto it = std::find_if(cEntries.begin(), cEntries.end(), [](const auto& p) { return p->entryUri.find("/orphan") != std::string::npos; });
    QVERIFY(it != cEntries.end() && (*it)->action && !(*it)->command && !(*it)->container);
}

// Command ids and descriptions; the sub-menu is made once and found again by its id.
void TestKitMenus::entryIds()
{
    setState("device://sim/solo", false, false, false);
    Core::Command* pCommand = Core::ActionManager::command("Tools.Simulator.Add.Board");
    QVERIFY(pCommand);
    QCOMPARE(pCommand->description(), QStringLiteral("Adds the board \"extra\""));
    QCOMPARE(pCommand->action()->toolTip(), QStringLiteral("Add Board"));
    QCOMPARE(Core::ActionManager::command("Tools.Simulator.List.Boards")->action()->toolTip(),
             QStringLiteral("Lists the boards of the kit"));
    QVERIFY(Core::ActionManager::actionContainer("QtCreator.Group.Tools.Options.Simulator"));
    int nSubMenus = 0;
    for (QAction* pAction : Core::ActionManager::actionContainer(Core::Constants::M_TOOLS)->menu()->actions())
        nSubMenus += pAction->menu() && pAction->menu()->title() == QStringLiteral("Simulator");
    QCOMPARE(nSubMenus, 1);
    // Without a kit nothing is built and the kit's commands are gone.
    m_pDebugManager->updateDeviceLock(std::string(), true);
    QVERIFY(PluginManager::instance()->projectEntries().empty());
    QVERIFY(!Core::ActionManager::command("Tools.Simulator.Add.Board"));
}

// The kit's help file is registered once the help is set up and goes with its kit.
void TestKitMenus::help()
{
    const QString cFile = m_cKitFolder + QStringLiteral("/doc/simkit.qch");
    PluginManager* pManager = PluginManager::instance();
    m_pDebugManager->updateDeviceLock(std::string(), true);
    m_pDebugManager->updateDeviceLock(m_cKit, true);
    QCOMPARE(pManager->helpFiles(), QStringList(cFile));
    QVERIFY(!Core::HelpManager::registeredDocumentation().contains(cFile));
    QVERIFY(pManager->helpNamespace().isEmpty());
    emit Core::HelpManager::Signals::instance()->setupFinished();
    QVERIFY(Core::HelpManager::registeredDocumentation().contains(cFile));
    QCOMPARE(pManager->helpNamespace(), QStringLiteral("org.zelk.simkit.demo"));

    m_pDebugManager->updateDeviceLock(std::string(), true);
    QVERIFY(!Core::HelpManager::registeredDocumentation().contains(cFile));
    QVERIFY(pManager->helpFiles().isEmpty());
    QVERIFY(pManager->helpNamespace().isEmpty());
    m_pDebugManager->updateDeviceLock(m_cKit, true);
    QVERIFY(Core::HelpManager::registeredDocumentation().contains(cFile));

    // A help file the user added himself is left to him.
    Core::ICore::settings()->setValue(QStringLiteral("Help/UserDocumentation"), QStringList(cFile));
    m_pDebugManager->updateDeviceLock(m_cKit, true);
    QVERIFY(pManager->helpFiles().isEmpty());
    Core::ICore::settings()->remove(QStringLiteral("Help/UserDocumentation"));
}

// Triggers the menu item and waits for the command's end: the messages it wrote.
QStringList TestKitMenus::runAndWait(const QString& in_cText)
{
    const int nBefore = Core::MessageManager::messages().size();
    QAction* pItem = menuItem(in_cText);
    if (!pItem)
        return {QStringLiteral("no item ") + in_cText};
    pItem->trigger();
    QElapsedTimer cClock;
    cClock.start();
    while (!Core::MessageManager::messages().mid(nBefore).join('\n').contains(QStringLiteral("Error:simtool:"))
           && cClock.elapsed() < 20000)
        QTest::qWait(50);
    QTest::qWait(100);
    return Core::MessageManager::messages().mid(nBefore);
}

// The command line, then the tool's output and error lines; a device URI with a blank is one argument.
void TestKitMenus::running()
{
    setState("device://sim/my board", false, false, false);
    const QStringList cMessages = runAndWait(QStringLiteral("Device Info"));
    QVERIFY2(!cMessages.isEmpty() && cMessages[0].startsWith(m_cKitFolder + QStringLiteral("/bin/simtool --boards ")),
             qPrintable(cMessages.join('\n')));
    const QStringList cExpected{"argument: --boards", "argument: " + m_cKitFolder + "/boards", "argument: --device",
                                "argument: device://sim/my board", "argument: --print-env",
                                "argument: SIMTOOL_MENU", "SIMTOOL_MENU=device", "boards: dual solo", ""};
    for (const QString& cLine : cExpected)
        QVERIFY2(cMessages.contains(cLine), qPrintable(cLine + " not in:\n" + cMessages.join('\n')));
    QVERIFY(cMessages.contains(QStringLiteral("Error:simtool: 6 arguments")));
    QVERIFY(!cMessages.join('\n').contains(QStringLiteral("--trace-in")));
}

// The first trace-start point's location goes to the command; without a trace-end point that option is left
// out. Offline, no symbol files are handed over.
void TestKitMenus::tracePoints()
{
    Morvanth::Vrn::Debugger::BreakpointHandler cBreakpoints;
    Morvanth::Debugger::AddressTracepoint cStart(1, "core0", nullptr);
    cStart.setAddress(0xF1A0);
    QVERIFY(cBreakpoints.addBreakpoint(&cStart, false));
    m_cServices.setBreakpointManager(&cBreakpoints);
    setState("device://sim/solo", false, false, false);
    QCOMPARE(PluginManager::instance()->tracepointIds(3), std::string());
    const QStringList cMessages = runAndWait(QStringLiteral("List Boards"));
    m_cServices.setBreakpointManager(nullptr);
    setState("device://sim/solo", false, false, false);
    QVERIFY2(cMessages.contains(QStringLiteral("argument: core0/0x0000f1a0")), qPrintable(cMessages.join('\n')));
    QVERIFY(cMessages.contains(QStringLiteral("argument: --trace-in")));
    QVERIFY(!cMessages.contains(QStringLiteral("argument: --trace-out")));
    QVERIFY(cMessages.contains(QStringLiteral("SIMTOOL_MENU=boards")));
}

// Answered No, nothing runs; answered Yes, the board is added and the kit's devices are enumerated again.
void TestKitMenus::prompt()
{
    setState("device://sim/solo", false, false, false);
    const auto hasExtra = [this] {
        for (const auto& cDevice : Configurations::instance()->devices(false, true, m_cKit)) {
            if (std::string(cDevice.uri) == "device://sim/extra")
                return true;
        }
        return false;
    };
    Configurations::instance()->devices(true, true, m_cKit);
    QVERIFY(!hasExtra());
    const int nBefore = Core::MessageManager::messages().size();
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("Add the board \"extra\""));
        menuItem(QStringLiteral("Add Board"))->trigger();
        QVERIFY(cDialogs.wait());
    }
    QTest::qWait(200);
    QCOMPARE(Core::MessageManager::messages().size(), nBefore);

    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::Yes);
    const QStringList cMessages = runAndWait(QStringLiteral("Add Board"));
    QVERIFY(cDialogs.wait());
    QVERIFY2(cMessages.contains(QStringLiteral("boards: dual extra solo")), qPrintable(cMessages.join('\n')));
    QTRY_VERIFY(hasExtra());
}

// The main window after a run, with the Tools menu's Simulator sub-menu beside it, saved for a look by eye.
void TestKitMenus::picture()
{
    setState("device://sim/solo", false, true, true);
    runAndWait(QStringLiteral("List Boards"));
    m_pWindow->resize(900, 600);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QMenu* pSimulator = nullptr;
    for (QAction* pAction : Core::ActionManager::actionContainer(Core::Constants::M_TOOLS)->menu()->actions()) {
        if (pAction->menu() && pAction->menu()->title() == QStringLiteral("Simulator"))
            pSimulator = pAction->menu();
    }
    QVERIFY(pSimulator);
    const QPixmap cWindow = m_pWindow->grab();
    const QPixmap cMenu = pSimulator->grab();
    QPixmap cPicture(cWindow.width() + cMenu.width() + 10, std::max(cWindow.height(), cMenu.height()));
    cPicture.fill(Qt::white);
    QPainter cPainter(&cPicture);
    cPainter.drawPixmap(0, 0, cWindow);
    cPainter.drawPixmap(cWindow.width() + 10, 0, cMenu);
    cPainter.end();
    QVERIFY(cPicture.save(QStringLiteral(ZELK_KITMENUS_PICTURE)));
    qInfo("kit menus saved as %s", ZELK_KITMENUS_PICTURE);
    m_pWindow->hide();
}

// One current manager; the delayed update waits half a second after the last request; system information
// goes to General Messages.
void TestKitMenus::debugManager()
{
    m_pDebugManager->updateDeviceLock(std::string(), true);
    QVERIFY(PluginManager::instance()->projectEntries().empty());
    QElapsedTimer cClock;
    cClock.start();
    m_pDebugManager->onUpdateRunActions();
    QTest::qWait(300);
    m_pDebugManager->onUpdateRunActions();
    QTest::qWait(300);
    QVERIFY(PluginManager::instance()->projectEntries().empty());
    QTRY_VERIFY(!PluginManager::instance()->projectEntries().empty());
    QVERIFY(cClock.elapsed() >= 600 + DebugManager::runActionsDelayMs * 9 / 10 - 300);

    const int nBefore = Core::MessageManager::messages().size();
    m_pDebugManager->onReportSystemInfo(QStringLiteral("board found"));
    QCOMPARE(Core::MessageManager::messages().mid(nBefore), QStringList(QStringLiteral("board found")));
    // An attached engine's reports arrive there too, until another one is attached.
    {
        Morvanth::Debugger::DebugEngine cEngine(nullptr, "{34E71291-920E-4fe0-8871-5F119C8D0E40}", nullptr, nullptr);
        m_pDebugManager->attachEngine(&cEngine);
        cEngine.reportSystemInfo("engine report");
        m_pDebugManager->attachEngine(&m_cServices);
        cEngine.reportSystemInfo("not shown");
    }
    QCOMPARE(Core::MessageManager::messages().mid(nBefore + 1), QStringList(QStringLiteral("engine report")));

    auto* pOther = new DebugManager;
    QCOMPARE(DebugManager::instance(), pOther);
    pOther->shutdown();
    QVERIFY(!DebugManager::instance());
    delete pOther;
    m_pDebugManager.release(); // deleted by the second manager
    QVERIFY(!DebugManager::instance());
}

HOST_GUI_TEST_MAIN(TestKitMenus)

#include "tst_kitmenus.moc"
