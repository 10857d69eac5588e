/*
 * Runs the demo kit's menu commands inside a main window and checks which entries appear, how they
 * are marked, what arguments their tool gets and what reaches General Messages. Two copies of the
 * kit are registered once in initTestCase. After that a test typically sets a device state on the
 * shared core services, has the debug manager update the entries from it, then reads the menus or
 * triggers an item and collects the new messages. The kit folder, the projects and the debug
 * manager are shared, so the order of the tests matters.
 */
#include "ShippedKit.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/PluginManager.h"

#include "DialogAnswerer.h"
#include "OpenedProjects.h"
#include "ProjectFileFixture.h"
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
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"
#include "resources/Resources.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Plugin::PluginManager;
using ZelkProject = Morvanth::Vrn::Projects::Project;

namespace {

const char g_cLock[] = ":/morvanth/debugger/res/lock.png";
const char g_cUnlock[] = ":/morvanth/debugger/res/unlock.png";

// Copies the folder with its sub-folders and stops with false at the first entry that fails.
// QFile::copy does not overwrite, so the target must not hold the same files yet; hidden files are
// not listed and so not copied.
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

// Tells which mark an icon bears by drawing it and both known images at 16 pixels and comparing
// the results. The name is cut from the matching path, so ":/morvanth/debugger/res/lock.png" gives
// "lock.png" and then "lock". A null icon gives an empty text, and one that matches neither image
// gives "other", which makes a wrong icon visible in a menu comparison.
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

// The kit description's "Simulator" sub-menus get another title; the description is stamped again.
bool renameSubMenus(const QString& in_cDescription, const QString& in_cTitle)
{
    QFile cFile(in_cDescription);
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    QString cText = QString::fromUtf8(cFile.readAll());
    cFile.close();
    cText.replace(QStringLiteral("/Simulator/"), QLatin1Char('/') + in_cTitle + QLatin1Char('/'));
    // The comma operator closes the file before the stamp program starts, so the program reads the
    // finished text and not a file whose last part is still in the write buffer. An open or write
    // that fails skips the stamping.
    return cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(cText.toUtf8()) > 0
           && (cFile.close(), SandboxKits::run(QStringLiteral(KITSTAMP_PROGRAM), {in_cDescription}));
}

// The items of a menu below the menu bar's menu: (text, enabled, icon) each.
QStringList menuItems(const char* in_pMenu, const QString& in_cSubMenu)
{
    // An enabled, marked item reads "Locked Info on lock", a disabled one without a mark "Board
    // Status off". The items keep the menu's order, and a sub-menu that does not exist gives an
    // empty list, which menus() uses to show that a kit's menus are gone.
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
    // Qt Test runs the slots in this order. running and failureOnErrorOutput need a kit without
    // the board "extra", which prompt adds and leaves there; debugManager uses up the manager the
    // others work with, so it has to stay last.
    void initTestCase();
    void cleanupTestCase();
    void menus_data();
    void menus();
    void markIcons_data();
    void markIcons();
    void entryIds();
    void help();
    void running();
    void outputLines_data();
    void outputLines();
    void failureOnErrorOutput();
    void tracePoints();
    void prompt();
    void projectVariables_data();
    void projectVariables();
    void picture();
    void debugManager();

private:
    void setState(const std::string& in_cUri, bool in_bConnected, bool in_bCanLock, bool in_bLocked,
                  const std::string& in_cKit = std::string());
    QAction* menuItem(const QString& in_cText) const;
    QStringList runAndWait(const QString& in_cText);
    ZelkProject* openZelkProject();

    QTemporaryDir m_cSandbox;
    QString m_cKitFolder;
    std::string m_cKit;
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<DebugManager> m_pDebugManager;
    std::unique_ptr<PluginKits::Factories> m_pFactories;
    TestSupport::TestCoreServices m_cServices;
    // Both project pointers are plain and not deleted by this class; closeAllProjects in
    // cleanupTestCase ends their use. This one is the start-up project the tests return to, the
    // other stays null until openZelkProject has succeeded.
    ProjectExplorer::Project* m_pTestProject = nullptr;
    ZelkProject* m_pZelkProject = nullptr;
    std::string m_cOtherKit;
};

void TestKitMenus::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_cKitFolder = m_cSandbox.filePath(QStringLiteral("demokit"));
    QVERIFY(copyFolder(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), m_cKitFolder));
    // Has to be set before the first kitreg run, so that both kits are registered in the sandbox's
    // registry and the user's own is left alone.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), m_cKitFolder));
    // A second kit with the same menus under another identity.
    const QString cOtherFolder = m_cSandbox.filePath(QStringLiteral("otherkit"));
    QVERIFY(copyFolder(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)), cOtherFolder));
    // The copy needs its own identity before it is registered, or both folders would stand for the
    // same kit. The title is changed as well, because otherwise menus() could not tell the two
    // kits' sub-menus apart.
    QVERIFY(SandboxKits::writeKit(cOtherFolder, QStringLiteral("{0A0B0C0D-0000-4000-8000-000000000001}"),
                                  QStringLiteral("Other Kit")));
    QVERIFY(renameSubMenus(cOtherFolder + QStringLiteral("/sdk.xml"), QStringLiteral("Other Simulator")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cOtherFolder));
    Configurations::instance()->configure(m_cSandbox.filePath(QStringLiteral("db.xml")).toStdString(),
                                          "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    m_cKit = Configurations::instance()->findKitByPath(m_cKitFolder.toStdString())->info.uri;
    m_cOtherKit = Configurations::instance()->findKitByPath(cOtherFolder.toStdString())->info.uri;
    QVERIFY(TestSupport::addProjectMimeType());
    m_pFactories = std::make_unique<PluginKits::Factories>();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    ProjectExplorer::Kit* pKit = PluginKits::registerKit(m_cKit);
    QVERIFY(pKit);
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    ProjectExplorer::Project* pProject = PluginKits::openProject(m_cSandbox.filePath(QStringLiteral("p.tproj")));
    QVERIFY(pProject);
    PluginKits::addTarget(pProject, pKit);
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    m_pTestProject = pProject;
    m_pDebugManager = std::make_unique<DebugManager>();
    // A change of the start-up project ends the session on the device.
    m_cServices.answerSessions = true;
    m_pDebugManager->attachEngine(&m_cServices);
    QCOMPARE(DebugManager::startupKit(), m_cKit);
}

void TestKitMenus::cleanupTestCase()
{
    // The manager goes first, while the services, projects and configuration it worked with still
    // exist. After debugManager() has run, the pointer is already empty and this does nothing.
    m_pDebugManager.reset();
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    ProjectExplorer::SessionManager::closeAllProjects();
    ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    m_pFactories.reset();
    m_pType.reset();
    m_pExplorer.reset();
    Configurations::release();
}

void TestKitMenus::setState(const std::string& in_cUri, bool in_bConnected, bool in_bCanLock, bool in_bLocked,
                            const std::string& in_cKit)
{
    // The state is written first and the update comes last, because the update is what brings it
    // into the menus. An empty in_cKit means the demo kit here, so a test that wants no kit at all
    // calls updateDeviceLock with an empty string itself.
    m_cServices.setDeviceURI(in_cUri);
    m_cServices.setDeviceConnected(in_bConnected);
    m_cServices.setDeviceProperty("canLock", in_bCanLock ? "yes" : "no");
    m_cServices.setDeviceProperty("locked", in_bLocked ? "yes" : "no");
    m_pDebugManager->updateDeviceLock(in_cKit.empty() ? m_cKit : in_cKit, true);
}

QAction* TestKitMenus::menuItem(const QString& in_cText) const
{
    // Looks through the project entries, then the debug entries, and takes the first with that
    // text. An entry without a command, such as the one under an unknown top menu, is passed over.
    // Call it after setState and not before: an update can take the kit's commands away, and with
    // them an action found earlier.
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
    QTest::addColumn<bool>("otherKit");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("debug");

    // The lists are compared in menu order, with the lock or unlock mark as the last word.
    // Throughout the rows Offline Check is on exactly when there is no connection and Online Check
    // exactly when there is one, so a mix-up of the two states shows in either.
    const QString cBoard = QStringLiteral("device://sim/solo");
    QTest::newRow("no device") << QString() << false << false << false << false
                               << QStringList{"Add Board on", "Device Info off", "List Boards on", "Locked Info off",
                                              "Offline Check on", "Online Check off", "Project Info on",
                                              "Unlocked Info off"}
                               << QStringList{"Board Status off"};
    QTest::newRow("device, not connected")
        << cBoard << false << false << false << false
        << QStringList{"Add Board on", "Device Info on", "List Boards on", "Locked Info on", "Offline Check on",
                       "Online Check off", "Project Info on", "Unlocked Info on"}
        << QStringList{"Board Status off"};
    const QStringList cConnected{"Add Board on",      "Device Info on",  "List Boards on",   "Locked Info off",
                                 "Offline Check off", "Online Check on", "Project Info on", "Unlocked Info off"};
    QTest::newRow("connected") << cBoard << true << false << false << false << cConnected
                               << QStringList{"Board Status on"};
    // Against the unconnected row above, the lock turns Device Info and Unlocked Info off. The
    // mark does not depend on that: Locked Info and Project Info carry it and stay on, while Add
    // Board and List Boards have none.
    QTest::newRow("locked") << cBoard << false << true << true << false
                            << QStringList{"Add Board on", "Device Info off lock", "List Boards on", "Locked Info on lock",
                                           "Offline Check on", "Online Check off", "Project Info on lock",
                                           "Unlocked Info off lock"}
                            << QStringList{"Board Status off"};
    // Being lockable but unlocked changes no entry's enabled state against "device, not
    // connected"; the one difference is the unlock mark on Unlocked Info.
    QTest::newRow("lockable, unlocked")
        << cBoard << false << true << false << false
        << QStringList{"Add Board on", "Device Info on", "List Boards on", "Locked Info on", "Offline Check on",
                       "Online Check off", "Project Info on", "Unlocked Info on unlock"}
        << QStringList{"Board Status off"};
    // With a connection the lock shows in other places than without one: Locked Info, Project Info
    // and Unlocked Info lose the mark, Device Info keeps it, and Board Status in the Debug menu
    // gets it.
    QTest::newRow("connected, locked")
        << cBoard << true << true << true << false
        << QStringList{"Add Board on", "Device Info off lock", "List Boards on", "Locked Info on", "Offline Check off",
                       "Online Check on", "Project Info on", "Unlocked Info off"}
        << QStringList{"Board Status on lock"};
    // Connected to a board of another kit: that kit's menus replace the demo kit's.
    QTest::newRow("other kit") << cBoard << true << false << false << true << cConnected
                               << QStringList{"Board Status on"};
}

// The debug entries are built when the connection state changes: each row starts from a connection.
void TestKitMenus::menus()
{
    QFETCH(QString, device);
    QFETCH(bool, connected);
    QFETCH(bool, canLock);
    QFETCH(bool, locked);
    QFETCH(bool, otherKit);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, debug);
    // For a connected row this call sets disconnected and the next one connects; for the other
    // rows it is the reverse. Without it, a row with the same connection state as the one before,
    // such as "lockable, unlocked" after "locked", would bring no change and so no new debug
    // entries.
    setState("device://sim/dual", !connected, false, false);
    setState(device.toStdString(), connected, canLock, locked, otherKit ? m_cOtherKit : m_cKit);
    const QString cShown = otherKit ? QStringLiteral("Other Simulator") : QStringLiteral("Simulator");
    const QString cGone = otherKit ? QStringLiteral("Simulator") : QStringLiteral("Other Simulator");
    QCOMPARE(menuItems(Core::Constants::M_TOOLS, cShown), tools);
    QCOMPARE(menuItems(Core::Constants::M_DEBUG, cShown), debug);
    QVERIFY(menuItems(Core::Constants::M_TOOLS, cGone).isEmpty());
    QVERIFY(menuItems(Core::Constants::M_DEBUG, cGone).isEmpty());
    // The entry under an unknown top menu has an action but no menu item.
    const auto& cEntries = PluginManager::instance()->projectEntries();
    // The Tools rows list eight items; the ninth entry is the one under the unknown top menu. It
    // stays in the list with its action but has neither command nor container, so code that walks
    // the entries must check the command first, as menuItem does.
    QCOMPARE(int(cEntries.size()), 9);
    const auto it = std::find_if(cEntries.begin(), cEntries.end(), [](const auto& p) { return p->entryUri.find("/orphan") != std::string::npos; });
    QVERIFY(it != cEntries.end() && (*it)->action && !(*it)->command && !(*it)->container);
}

void TestKitMenus::markIcons_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("image");
    QTest::newRow("lock") << true << "Locked Info" << g_cLock;
    QTest::newRow("lock, disabled item") << true << "Device Info" << g_cLock;
    QTest::newRow("unlock") << false << "Unlocked Info" << g_cUnlock;
}

// A marked item's icon, read when first asked about, answers at each size, mode and state as the image's
// plain icon does.
void TestKitMenus::markIcons()
{
    QFETCH(bool, locked);
    QFETCH(QString, item);
    QFETCH(QString, image);
    setState("device://sim/dual", true, false, false);
    setState("device://sim/solo", false, true, locked);
    QAction* pItem = menuItem(item);
    QVERIFY(pItem);
    const QIcon cIcon = pItem->icon();
    const QIcon cPlain(image);
    QCOMPARE(cIcon.isNull(), cPlain.isNull());
    for (QIcon::Mode nMode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (QIcon::State nState : {QIcon::Off, QIcon::On}) {
            QCOMPARE(cIcon.availableSizes(nMode, nState), cPlain.availableSizes(nMode, nState));
            // QIcon makes a pixmap smaller than its image but not larger, so a spread of sizes can
            // reach both the scaled and the unscaled case. Comparing the images as well catches a
            // wrong Disabled look that equal sizes would let through.
            for (int nSize : {8, 16, 22, 32, 64}) {
                QCOMPARE(cIcon.actualSize(QSize(nSize, nSize), nMode, nState), cPlain.actualSize(QSize(nSize, nSize), nMode, nState));
                QCOMPARE(cIcon.pixmap(nSize, nMode, nState).toImage(), cPlain.pixmap(nSize, nMode, nState).toImage());
            }
        }
    }
}

// Command ids and descriptions; the sub-menu is made once and found again by its id.
void TestKitMenus::entryIds()
{
    setState("device://sim/solo", false, false, false);
    // The id is put together from the top menu, the sub-menu and the entry's name, with dots for
    // blanks: "Add Board" under Tools and Simulator gives "Tools.Simulator.Add.Board".
    Core::Command* pCommand = Core::ActionManager::command("Tools.Simulator.Add.Board");
    QVERIFY(pCommand);
    QCOMPARE(pCommand->description(), QStringLiteral("Adds the board \"extra\""));
    QCOMPARE(pCommand->action()->toolTip(), QStringLiteral("Add Board"));
    QCOMPARE(Core::ActionManager::command("Tools.Simulator.List.Boards")->action()->toolTip(),
             QStringLiteral("Lists the boards of the kit"));
    QVERIFY(Core::ActionManager::actionContainer("QtCreator.Group.Tools.Options.Simulator"));
    int nSubMenus = 0;
    // Each matching sub-menu adds 1, since the condition counts as 0 or 1. The tests before this
    // one have updated the entries many times, and a sub-menu made anew each time would give more
    // than one here.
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
    // Sent by hand to mark the end of the help's set-up; until then the file is collected but not
    // registered. From here on the kit's file is registered as soon as the kit comes back, as the
    // checks further down show without another signal.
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
    // The kit is the same as before, yet the update must look at the files again and leave out the
    // one that the settings now name as the user's. The setting is removed afterwards, or later
    // updates would still count the file as his.
    m_pDebugManager->updateDeviceLock(m_cKit, true);
    QVERIFY(pManager->helpFiles().isEmpty());
    Core::ICore::settings()->remove(QStringLiteral("Help/UserDocumentation"));
}

// Triggers the menu item and waits for the command's end: the messages it wrote.
QStringList TestKitMenus::runAndWait(const QString& in_cText)
{
    const int nBefore = Core::MessageManager::messages().size();
    QAction* pItem = menuItem(in_cText);
    // A missing item comes back as a message, so the caller's own check fails and can print the
    // reason, where calling trigger() on a null pointer would crash the test.
    if (!pItem)
        return {QStringLiteral("no item ") + in_cText};
    pItem->trigger();
    QElapsedTimer cClock;
    cClock.start();
    // qWait keeps the event loop running, which the tool's output needs to arrive. On a timeout
    // the lines so far are returned without a failure of their own, and the caller's check for the
    // exit line fails instead. The extra 100 ms below let a late or doubled line come in, so that
    // checks on the last line see it.
    while (!Core::MessageManager::messages().mid(nBefore).join('\n').contains(QStringLiteral("ended with exit code"))
           && cClock.elapsed() < TestSupport::scaledTime(20000))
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
                                "argument: SIMTOOL_MENU", "SIMTOOL_MENU=device", "boards: dual solo"};
    for (const QString& cLine : cExpected)
        QVERIFY2(cMessages.contains(cLine), qPrintable(cLine + " not in:\n" + cMessages.join('\n')));
    // The six are --boards and its folder, --device and its URI, --print-env and SIMTOOL_MENU. Had
    // the blank in "my board" split the URI, the tool would have counted seven.
    QVERIFY2(cMessages.contains(QStringLiteral("simtool: 6 arguments")), qPrintable(cMessages.join('\n')));
    QVERIFY(!cMessages.join('\n').contains(QStringLiteral("--trace-in")));
    // Lines that end a chunk leave no empty items; a run that went well writes nothing on its error output;
    // the run ends with one line that gives its exit status.
    QVERIFY2(!cMessages.contains(QString()) && cMessages.filter(QRegularExpression(QStringLiteral("^Error:"))).isEmpty(),
             qPrintable(cMessages.join('\n')));
    QCOMPARE(cMessages.last(), QStringLiteral("The command ended with exit code 0."));
    const QStringList cAgain = runAndWait(QStringLiteral("Device Info"));
    QCOMPARE(cAgain.filter(QStringLiteral("ended with exit code")).size(), 1);
    QCOMPARE(cAgain.last(), QStringLiteral("The command ended with exit code 0."));
}

// A tool's failure reaches General Messages as error lines, followed by its exit code. A file where the
// board's folder would go makes adding the board fail.
void TestKitMenus::failureOnErrorOutput()
{
    setState("device://sim/solo", false, false, false);
    const QString cBlocker = m_cKitFolder + QStringLiteral("/boards/extra");
    QVERIFY(!QFileInfo::exists(cBlocker));
    TestSupport::writeBytes(cBlocker, QByteArray("not a board\n"));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::Yes);
    const QStringList cMessages = runAndWait(QStringLiteral("Add Board"));
    QVERIFY(cDialogs.wait());
    // Removed right after the run and before the message checks, so that a failing check cannot
    // leave the file in the way of prompt(), which adds this board.
    QVERIFY(QFile::remove(cBlocker));
    QVERIFY2(!cMessages.filter(QRegularExpression(QStringLiteral("^Error:simtool: cannot add board extra in "))).isEmpty(),
             qPrintable(cMessages.join('\n')));
    QCOMPARE(cMessages.filter(QRegularExpression(QStringLiteral("^Error:"))).size(), 1);
    QCOMPARE(cMessages.last(), QStringLiteral("The command ended with exit code 1."));
}

// A chunk of output becomes one item per "\r\n"-separated line; the break that ends the chunk adds none.
void TestKitMenus::outputLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("lines ending the chunk") << QByteArray("a\r\nb\r\n") << QStringList{"Error:a", "Error:b"};
    QTest::newRow("last line open") << QByteArray("a\r\nb") << QStringList{"Error:a", "Error:b"};
    // The closing "\r\n" is dropped and the rest is split, so "a", "" and "b" remain and the empty
    // middle line keeps an item with just the prefix.
    QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"Error:a", "Error:", "Error:b"};
    // A line feed alone does not split, so the text stays one item; the closing one is still taken
    // off.
    QTest::newRow("bare line feeds, one item") << QByteArray("a\nb\n") << QStringList{"Error:a\nb"};
    QTest::newRow("an empty line alone") << QByteArray("\r\n") << QStringList{"Error:"};
}

void TestKitMenus::outputLines()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, items);
    const int nBefore = Core::MessageManager::messages().size();
    PluginManager::writeOutput(output, QStringLiteral("Error:"));
    QCOMPARE(Core::MessageManager::messages().mid(nBefore), items);
}

// The first trace-start point's location goes to the command; without a trace-end point that option is left
// out. Offline, no symbol files are handed over.
void TestKitMenus::tracePoints()
{
    Morvanth::Vrn::Debugger::BreakpointHandler cBreakpoints;
    Morvanth::Debugger::AddressTracepoint cStart(1, "core0", nullptr);
    // The location is written as core name, slash and address in eight hex digits, so 0xF1A0 on
    // core0 reaches the tool as core0/0x0000f1a0.
    cStart.setAddress(0xF1A0);
    QVERIFY(cBreakpoints.addBreakpoint(&cStart, false));
    m_cServices.setBreakpointManager(&cBreakpoints);
    setState("device://sim/solo", false, false, false);
    QCOMPARE(PluginManager::instance()->tracepointIds(3), std::string());
    const QStringList cMessages = runAndWait(QStringLiteral("List Boards"));
    // cBreakpoints and cStart live on this function's stack, so the services must let go of the
    // handler before the function returns. It is done before the message checks, because a failing
    // one returns early.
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
    const auto has = [this](const char* in_pUri) {
        for (const auto& cDevice : Configurations::instance()->devices(false, true, m_cKit)) {
            if (std::string(cDevice.uri) == in_pUri)
                return true;
        }
        return false;
    };
    const auto hasExtra = [has] { return has("device://sim/extra"); };
    Configurations::instance()->devices(true, true, m_cKit);
    QVERIFY2(has("device://sim/solo"), "the kit's boards are not listed: is the enumerator program there?");
    QVERIFY(!hasExtra());
    const int nBefore = Core::MessageManager::messages().size();
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.button(QMessageBox::No).withText(QStringLiteral("Add the board \"extra\""));
        menuItem(QStringLiteral("Add Board"))->trigger();
        QVERIFY(cDialogs.wait());
    }
    // There is no end line to wait for when nothing runs, so a fixed pause gives a command started
    // by mistake time to write its command line.
    QTest::qWait(200);
    QCOMPARE(Core::MessageManager::messages().size(), nBefore);

    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(QMessageBox::Yes);
    const QStringList cMessages = runAndWait(QStringLiteral("Add Board"));
    QVERIFY(cDialogs.wait());
    QVERIFY2(cMessages.contains(QStringLiteral("boards: dual extra solo")), qPrintable(cMessages.join('\n')));
    // The end line can arrive before the kit's devices have been enumerated again, so the check is
    // repeated until the board shows up or the time runs out.
    QTRY_VERIFY(hasExtra());
}

// A project of the plug-in's type on the demo kit: the target "my board" (active, its device stored as
// "device://sim/sol", a board the kit does not have) and "spare" on "device://sim/dual".
ZelkProject* TestKitMenus::openZelkProject()
{
    // Opened once and then shared by projectVariables and debugManager, so what one test changes
    // in the project the next one sees. A failed open is not remembered and returns null, which
    // the callers check.
    if (m_pZelkProject)
        return m_pZelkProject;
    const QString cKit = QString::fromStdString(m_cKit).toLower();
    const QString cPath = m_cSandbox.filePath(QStringLiteral("zelk/app.x2p"));
    const QString cText = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"App\">\n  <file path=\"main.c\"/>\n"
        "  <configurations defaultKit=\"%1\" default=\"Debug\">\n"
        "    <configuration name=\"Debug\" kit=\"%1\" options=\"clean|build|deploy|run|default\">\n"
        "      <devkitConfiguration>Debug</devkitConfiguration>\n      <devkitGroup>kitres://sim</devkitGroup>\n"
        "      <target>my board</target>\n      <property name=\"OPTIMIZE\">-O1</property>\n"
        "    </configuration>\n  </configurations>\n"
        "  <targets>\n    <target name=\"my board\"/>\n    <target name=\"spare\"/>\n  </targets>\n</project>\n").arg(cKit);
    ZelkProject* pProject = OpenedProjects::open(cPath, cText.toUtf8());
    if (!pProject)
        return nullptr;
    m_pZelkProject = pProject;
    return pProject;
}

void TestKitMenus::projectVariables_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("storedAfter");

    const QString cProject = QStringLiteral("PROJECT");
    // Target devices are given as name:device pairs and as a plain list, both joined with ";" in
    // the order of the project's targets. "my board;spare" is one argument in spite of its blank.
    const QStringList cTargets{"--target", "my board", "--targets", "my board;spare", "--target-devices",
                               "my board:device://sim/sol;spare:device://sim/dual", "--devices",
                               "device://sim/sol;device://sim/dual"};
    // Offline the command gets the target's stored device, which stays though the kit does not list it.
    QTest::newRow("offline") << int(PluginManager::RunMode::Offline)
                             << QStringList{"--device", "device://sim/sol", "--project", cProject} + cTargets
                                    + QStringList{"--configuration", "Debug", "--optimize", "-O1"}
                             << QStringList{"device://sim/other", "device://sim/solo", "--workspace", "%1"}
                             << QStringLiteral("device://sim/sol");
    QTest::newRow("same kit") << int(PluginManager::RunMode::SameKit)
                              << QStringList{"--device", "device://sim/other", "--project", cProject} + cTargets
                                     + QStringList{"--optimize", "%OPTIMIZE%"}
                              << QStringList{"Debug", "-O1", "--workspace"} << QStringLiteral("device://sim/sol");
    // The device search after every command replaces no stored device.
    QTest::newRow("other kit") << int(PluginManager::RunMode::OtherKit)
                               << QStringList{"--device", "device://sim/other"}
                               << QStringList{"PROJECT", "my board", "my board;spare", "Debug"}
                               << QStringLiteral("device://sim/sol");
}

// What the command is told of the start-up project in each run mode; a target name with a blank stays one
// argument.
void TestKitMenus::projectVariables()
{
    QFETCH(int, mode);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, storedAfter);
    ZelkProject* pProject = openZelkProject();
    QVERIFY(pProject && pProject->activeTarget());
    QCOMPARE(ZelkProject::targetName(pProject->activeTarget()), QStringLiteral("my board"));
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    Morvanth::Vrn::Projects::ProjectFile* pFile = pProject->projectFile();
    // Both devices are written again for each row, so a row starts with the same stored devices
    // whatever the run before did to them.
    QVERIFY(pProject->setDeviceURI(QStringLiteral("my board"), "device://sim/sol", true, false));
    QVERIFY(pProject->setDeviceURI(QStringLiteral("spare"), "device://sim/dual", true, false));

    const auto eMode = PluginManager::RunMode(mode);
    m_cServices.setDeviceURI("device://sim/other");
    // The mode is not passed on but brought about: no connection gives Offline, a connection with
    // the start-up project's kit gives SameKit, and a connection with the second kit gives
    // OtherKit.
    m_cServices.setDeviceConnected(eMode != PluginManager::RunMode::Offline);
    m_pDebugManager->updateDeviceLock(eMode == PluginManager::RunMode::OtherKit ? m_cOtherKit : m_cKit, true);
    const QStringList cMessages = runAndWait(QStringLiteral("Project Info"));
    // Set back before the checks, since a failing one returns at once and later tests count on the
    // test project and no connection.
    ProjectExplorer::SessionManager::setStartupProject(m_pTestProject);
    m_cServices.setDeviceConnected(false);

    // Variables the mode does not set stay as the kit wrote them ("%1"); empty ones leave their option out.
    for (int i = 0; i < present.size() + absent.size(); ++i) {
        QString cArgument = i < present.size() ? present[i] : absent[i - present.size()];
        cArgument.replace(QStringLiteral("PROJECT"), pProject->projectFilePath().toString());
        QVERIFY2(cMessages.contains(QStringLiteral("argument: ") + cArgument) == (i < present.size()),
                 qPrintable(cArgument + " wrong in:\n" + cMessages.join('\n')));
    }
    QCOMPARE(QString::fromStdString(pFile->deviceURI(QStringLiteral("my board"))), storedAfter);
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
    // grab() draws the menu without opening it, so no pop-up has to be on the screen. The picture
    // is as wide as both parts plus a gap of 10 pixels and as high as the higher one.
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
    // Asks again after 300 ms. Had the first request's half second run on, the entries would be
    // there at 500 ms; the check at about 600 ms finds none, so the second request must have
    // started the wait anew.
    m_pDebugManager->onUpdateRunActions();
    QTest::qWait(300);
    QVERIFY(PluginManager::instance()->projectEntries().empty());
    QTRY_VERIFY(!PluginManager::instance()->projectEntries().empty());
    // The second request comes at about 300 ms, so the update is due at about 800. With a delay of
    // 500 the bound is 600 + 450 - 300 = 750, which leaves a tenth of the delay for an imprecise
    // timer.
    QVERIFY(cClock.elapsed() >= 600 + DebugManager::runActionsDelayMs * 9 / 10 - 300);
    // A change of the start-up project's active target may change its kit.
    m_pDebugManager->updateDeviceLock(std::string(), true);
    emit m_pTestProject->activeTargetChanged(m_pTestProject->activeTarget());
    QTRY_VERIFY(!PluginManager::instance()->projectEntries().empty());

    const int nBefore = Core::MessageManager::messages().size();
    m_pDebugManager->onReportSystemInfo(QStringLiteral("board found"));
    QCOMPARE(Core::MessageManager::messages().mid(nBefore), QStringList(QStringLiteral("board found")));
    // An attached engine's reports arrive there too, until another one is attached.
    {
        Morvanth::Debugger::DebugEngine cEngine(nullptr, "{34E71291-920E-4fe0-8871-5F119C8D0E40}", nullptr, nullptr);
        m_pDebugManager->attachEngine(&cEngine);
        cEngine.reportSystemInfo("engine report");
        // Attaching the services again must cut the link to cEngine, and must happen before the
        // block ends and destroys that engine. The report after it shows that the link is gone.
        m_pDebugManager->attachEngine(&m_cServices);
        cEngine.reportSystemInfo("not shown");
    }
    QCOMPARE(Core::MessageManager::messages().mid(nBefore + 1), QStringList(QStringLiteral("engine report")));

    // A device refresh tells the start-up project that its devices may have changed.
    ZelkProject* pProject = openZelkProject();
    QVERIFY(pProject);
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    QSignalSpy cDevices(pProject, &ZelkProject::deviceListChanged);
    m_pDebugManager->refreshDevices();
    QCOMPARE(cDevices.count(), 1);
    ProjectExplorer::SessionManager::setStartupProject(m_pTestProject);

    // A new manager takes over as instance() and deletes the one before it. The unique_ptr still
    // holds that old address, so release() below drops it without a delete; reset() would destroy
    // the object a second time.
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
