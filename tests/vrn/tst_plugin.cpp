#include "vrn/plugin/Plugin.h"
#include "TestSupport.h"

#include "BlockingFifo.h"
#include "SandboxKits.h"
#include "SplashRecorder.h"

#include "config/Configurations.h"
#include "config/KitDisposal.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/IOptionsPage.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/MessageManager.h"
#include "device/SessionManager.h"
#include "extensionsystem/PluginManager.h"
#include "platform/Registry.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "utils/MimeDatabase.h"
#include "projectexplorer/IDeviceFactory.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunWorkerFactory.h"
#include "projectexplorer/ToolChainFactory.h"
#include "coreplugin/IEditorFactory.h"
#include "coreplugin/INavigationWidgetFactory.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/PluginFactories.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/plugin/KitReadAhead.h"
#include "vrn/plugin/SettingsPage.h"
#include "vrn/plugin/Splash.h"
#include "vrn/welcome/WelcomeMode.h"
#include "coreplugin/ModeManager.h"

#include <QTreeWidget>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFontDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <atomic>
#include <csignal>
#include <chrono>
#include <memory>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using ExtensionSystem::IPlugin;
using ExtensionSystem::PluginManager;
using Morvanth::Config::Configurations;
using Morvanth::Config::KitDisposal;
using Morvanth::Device::SessionManager;
using Morvanth::Helper::IdCheck;
using Morvanth::Helper::debugLogEnabled;
using Morvanth::Vrn::Plugin::KitReadAhead;
using Morvanth::Vrn::Plugin::Plugin;
using Morvanth::Vrn::Plugin::SettingsPage;

Q_DECLARE_METATYPE(QList<bool>)

namespace {

const char* const g_aSwitches[] = {"Avt_DEBUG_LOG", "DEVCTRL_LOG", "COREDEBUG_LOG"};

// The sandbox of the whole test program: configuration folder (not created beforehand) and documents folder.
QString g_cSandbox;

QString configFolder()
{
    return g_cSandbox + QStringLiteral("/config");
}

QString projectsFolder()
{
    return g_cSandbox + QStringLiteral("/Documents/projects");
}

QString registryFile()
{
    return g_cSandbox + QStringLiteral("/registry.json");
}

QString kitFolder()
{
    return g_cSandbox + QStringLiteral("/kits/one");
}

// Kit "One" installed, kit "Two" written in in_cSecond but not installed, both older than the start-up by more
// than the file clock's margin.
bool writeTwoKits(const QString& in_cSecond)
{
    const bool bWritten = SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                                QStringLiteral("One"))
                          && SandboxKits::kitreg(QStringLiteral("add"), kitFolder())
                          && SandboxKits::writeKit(in_cSecond, QStringLiteral("{00000000-0000-4000-8000-0000000000A2}"),
                                                   QStringLiteral("Two"));
    QTest::qWait(int(Morvanth::Vrn::Plugin::KitReadAhead::clockMarginMs) + 100);
    return bWritten;
}

// "edit" renames kit "One", "add" installs the second kit, "remove" uninstalls "One"; nothing for an empty change.
bool applyKitChange(const QString& in_cChange, const QString& in_cSecond)
{
    if (in_cChange.isEmpty())
        return true;
    if (in_cChange == QLatin1String("edit"))
        return SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                     QStringLiteral("Renamed"));
    return SandboxKits::kitreg(in_cChange, in_cChange == QLatin1String("add") ? in_cSecond : kitFolder());
}

// The names of the kit model's kits, sorted; waits for a load that runs.
QStringList kitNames()
{
    QStringList cNames;
    for (const Morvanth::Config::Configurations::Kit* pKit : Morvanth::Config::Configurations::instance()->kits(true))
        cNames << QString::fromUtf8(pKit->info.name);
    cNames.sort();
    return cNames;
}

// The kit of kitFolder() installed, its description (in_cDescription) taken away: its text, to answer a pipe
// put in its place.
bool addKitWithoutDescription(const QString& in_cDescription, QByteArray& out_cText)
{
    if (!SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                               QStringLiteral("One"))
        || !SandboxKits::kitreg(QStringLiteral("add"), kitFolder()))
        return false;
    QFile cFile(in_cDescription);
    if (!cFile.open(QIODevice::ReadOnly))
        return false;
    out_cText = cFile.readAll();
    cFile.close();
    return QFile::remove(in_cDescription);
}

// The trace lines written while it exists, with the time since its creation.
class TraceRecorder
{
public:
    struct Line
    {
        QString text;
        qint64 ms;
    };

    TraceRecorder()
    {
        s_pCurrent = this;
        m_cClock.start();
        m_pPrevious = qInstallMessageHandler(&TraceRecorder::handle);
    }
    ~TraceRecorder()
    {
        qInstallMessageHandler(m_pPrevious);
        s_pCurrent = nullptr;
    }

    QVector<Line> lines(const QString& in_cText) const
    {
        QVector<Line> cFound;
        for (const Line& cLine : m_cLines) {
            if (cLine.text == in_cText)
                cFound.append(cLine);
        }
        return cFound;
    }
    qint64 elapsed() const { return m_cClock.elapsed(); }

private:
    static void handle(QtMsgType in_nType, const QMessageLogContext& in_cContext, const QString& in_cText)
    {
        if (in_nType == QtDebugMsg)
            s_pCurrent->m_cLines.append({in_cText, s_pCurrent->m_cClock.elapsed()});
        else
            s_pCurrent->m_pPrevious(in_nType, in_cContext, in_cText);
    }

    static TraceRecorder* s_pCurrent;
    QtMessageHandler m_pPrevious;
    QElapsedTimer m_cClock;
    QVector<Line> m_cLines;
};

TraceRecorder* TraceRecorder::s_pCurrent = nullptr;

// Where in the list the first entry of the type is; -1 for none.
template <class Type, class Base>
int indexOf(const QList<Base*>& in_cList)
{
    for (int i = 0; i < in_cList.size(); ++i) {
        if (dynamic_cast<Type*>(in_cList.at(i)))
            return i;
    }
    return -1;
}

// The places of the plug-in's factories in the host's lists they join, list by list.
QList<QList<int>> factoryPlaces()
{
    namespace Vrn = Morvanth::Vrn;
    const auto cSteps = ProjectExplorer::BuildStepFactory::allBuildStepFactories();
    const auto cEditors = Core::IEditorFactory::allEditorFactories();
    return {{indexOf<Vrn::ToolChainFactory>(ProjectExplorer::ToolChainFactory::allToolChainFactories())},
            {indexOf<Vrn::BuildStepFactory>(cSteps), indexOf<Vrn::CleanStepFactory>(cSteps),
             indexOf<Vrn::DeployStepDeviceFactory>(cSteps), indexOf<Vrn::DeployStepProjectFactory>(cSteps)},
            {indexOf<Vrn::RunConfigurationFactory>(ProjectExplorer::RunConfigurationFactory::allRunConfigurationFactories())},
            {indexOf<Vrn::Plugin::DeviceFactory>(ProjectExplorer::IDeviceFactory::allDeviceFactories())},
            {indexOf<Vrn::Editors::AsmEditorFactory>(cEditors), indexOf<Vrn::Editors::DisassemblerFactory>(cEditors),
             indexOf<Vrn::Editors::MemoryViewFactory>(cEditors), indexOf<Vrn::Editors::PropertiesEditorFactory>(cEditors),
             indexOf<Vrn::Editors::HtfEditorFactory>(cEditors)},
            {indexOf<Vrn::Editors::FindInFilesFactory>(Core::INavigationWidgetFactory::allNavigationFactories())}};
}

int firstFreeFontId()
{
    int nId = 0;
    while (!QFontDatabase::applicationFontFamilies(nId).isEmpty())
        ++nId;
    return nId;
}

} // namespace

// The plug-in object used directly, outside the host's loader.
class TestPlugin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void splashDrawsEmbeddedUprightFaces();
    void instance();
    void identityAndSwitches_data();
    void identityAndSwitches();
    void identityBelongsToInitializedPlugin();
    void fontsAndHelp();
    void crashDumpsGoToConfigFolder();
    void workingFolder_data();
    void workingFolder();
    void splashMessages();
    void destroyWithoutInitialize();
    void destroyWithoutShutdown();
    void shutdownEndsChangeDetection();
    void folderChangesGiveOneReload();
    void folderChangedDuringLoad();
    void kitsChangedBeforeTheirStep_data();
    void kitsChangedBeforeTheirStep();
    void readAheadTakenOverWhileLoading_data() { kitsChangedBeforeTheirStep_data(); }
    void readAheadTakenOverWhileLoading();
    void folderChangedDuringLoadAmongMany_data();
    void folderChangedDuringLoadAmongMany();
    void damagedRegistryReportedOnce_data();
    void damagedRegistryReportedOnce();
    void projectPanels();
    void homePage_data();
    void homePage();
    void registrationsInOrder();
    void startupDoesNotWaitForKitLoad();
    void fileWizardsInOrder();
    void factoriesInOrder();
    void runWorkerForExactId_data();
    void runWorkerForExactId();
    void shutdownInOrder();
    void shutdownWhileKitsLoad();
};

void TestPlugin::cleanup()
{
    for (const char* pName : g_aSwitches)
        qunsetenv(pName);
    debugLogEnabled = false;
    QFile::remove(registryFile());
    QDir(kitFolder()).removeRecursively();
}

// The splash paints at once; the fonts it then matches are the embedded upright faces, not fallbacks. Runs
// first, before any other test has registered the fonts.
void TestPlugin::splashDrawsEmbeddedUprightFaces()
{
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    const struct
    {
        QFont font;
        QString family;
        QString style;
    } aCases[] = {{Morvanth::Vrn::Plugin::Splash::baseFont(12), "Tarnwick Fleem", "Thin"},
                  {Morvanth::Vrn::Plugin::Splash::baseFont(10), "Tarnwick Fleem", "Thin"},
                  {Morvanth::Vrn::Plugin::Splash::titleFont(36), "Tarnwick Next", "Regular"}};
    for (const auto& cCase : aCases) {
        const QFontInfo cUsed(cCase.font);
        QCOMPARE(cUsed.family(), cCase.family);
        QCOMPARE(cUsed.styleName(), cCase.style);
        QVERIFY(!cUsed.italic());
    }
    cPlugin.aboutToShutdown();
}

// A new plug-in object replaces (deletes) the current one.
void TestPlugin::instance()
{
    QVERIFY(!Plugin::instance());
    QPointer<Plugin> pFirst = new Plugin;
    QCOMPARE(Plugin::instance(), pFirst.data());
    auto* pSecond = new Plugin;
    QVERIFY(pFirst.isNull());
    QCOMPARE(Plugin::instance(), pSecond);
    delete pSecond;
    QVERIFY(!Plugin::instance());
}

void TestPlugin::identityAndSwitches_data()
{
    QTest::addColumn<QList<QByteArray>>("values"); // of the three switches, null for unset
    QTest::addColumn<QList<bool>>("on");
    QTest::newRow("none set") << QList<QByteArray>{{}, {}, {}} << QList<bool>{false, false, false};
    QTest::newRow("log switch on") << QList<QByteArray>{"1", {}, {}} << QList<bool>{true, false, false};
    QTest::newRow("log switch true") << QList<QByteArray>{"true", {}, {}} << QList<bool>{false, false, false};
    QTest::newRow("other two on") << QList<QByteArray>{"0", "1", "1"} << QList<bool>{false, true, true};
}

// initialize registers the three switches and makes the first one the log switch; it ignores its arguments
// and leaves the error text alone.
void TestPlugin::identityAndSwitches()
{
    QFETCH(QList<QByteArray>, values);
    QFETCH(QList<bool>, on);
    for (int i = 0; i < 3; ++i) {
        if (!values[i].isNull())
            qputenv(g_aSwitches[i], values[i]);
    }
    debugLogEnabled = !on[0];

    Plugin cPlugin;
    QString cError = QStringLiteral("untouched");
    QVERIFY(cPlugin.initialize({QStringLiteral("-unknown")}, &cError));
    QCOMPARE(cError, QStringLiteral("untouched"));
    QCOMPARE(debugLogEnabled.load(), on[0]);
    QVERIFY(IdCheck::instance());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(IdCheck::instance()->isSwitchOn(QLatin1String(g_aSwitches[i])), on[i]);
    QCOMPARE(cPlugin.aboutToShutdown(), IPlugin::SynchronousShutdown);
}

// The plug-in deletes the identity it created, and no other.
void TestPlugin::identityBelongsToInitializedPlugin()
{
    {
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        QVERIFY(IdCheck::instance());
    }
    QVERIFY(!IdCheck::instance());

    auto* pOther = new IdCheck;
    {
        Plugin cPlugin;
    }
    QCOMPARE(IdCheck::instance(), pOther);
    delete pOther;
}

void TestPlugin::fontsAndHelp()
{
    int nRegistered = 0;
    {
        Plugin cFirst;
        cFirst.initialize({}, nullptr);
        // All six embedded fonts are registered, once per process.
        QCOMPARE(Morvanth::Vrn::Plugin::Splash::addFonts(), 6);
        nRegistered = firstFreeFontId();
        QVERIFY(nRegistered >= 6);
    }
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QCOMPARE(firstFreeFontId(), nRegistered);
    QVERIFY(Core::HelpManager::registeredDocumentation().contains(QCoreApplication::applicationDirPath()
                                                                   + QStringLiteral("/ide.qch")));
}

// initialize installs the crash-dump handler on the configuration folder and creates that folder; a
// crash of a process started from this one leaves its dump there.
void TestPlugin::crashDumpsGoToConfigFolder()
{
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QDir cFolder(configFolder());
    QVERIFY(cFolder.exists());
    QVERIFY(cFolder.entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());

    const pid_t nChild = fork();
    if (nChild == 0) {
        const struct rlimit cNoCore = {0, 0};
        setrlimit(RLIMIT_CORE, &cNoCore);
        raise(SIGSEGV);
        _exit(99);
    }
    int nStatus = 0;
    QCOMPARE(waitpid(nChild, &nStatus, 0), nChild);
    QVERIFY(WIFSIGNALED(nStatus));
    QCOMPARE(WTERMSIG(nStatus), SIGSEGV);
    QCOMPARE(cFolder.entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
}

void TestPlugin::workingFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("projects folder exists") << true;
    QTest::newRow("projects folder missing") << false;
}

// extensionsInitialized enters the documents folder's "projects" when there is one, and creates none.
void TestPlugin::workingFolder()
{
    QFETCH(bool, exists);
    QDir(projectsFolder()).removeRecursively();
    if (exists)
        QVERIFY(QDir().mkpath(projectsFolder()));
    QVERIFY(QDir::setCurrent(g_cSandbox));

    Plugin cPlugin;
    cPlugin.extensionsInitialized();
    QCOMPARE(QDir::currentPath(), exists ? projectsFolder() : g_cSandbox);
    QCOMPARE(QDir(projectsFolder()).exists(), exists);
}

// The stage messages of the steps that exist, in start-up order.
void TestPlugin::splashMessages()
{
    SplashRecorder cRecorder;
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    cPlugin.extensionsInitialized();
    QCOMPARE(cRecorder.m_cMessages, QStringList({"Adding Tarnwick fonts", "Intializing breakpad handler", "Loading SDKs",
                                                 "Adding Help", "Initialising Factories", "Adding Plugins", "Initialized.  Now starting IDE"}));
}

// A plug-in object that never started deletes nothing of others, but releases the kit model and the kit
// sessions.
void TestPlugin::destroyWithoutInitialize()
{
    Configurations::instance();
    SessionManager::instance();
    auto* pIdentity = new IdCheck;
    {
        Plugin cPlugin;
    }
    QVERIFY(!Configurations::release());
    QVERIFY(!SessionManager::destroyInstance());
    QCOMPARE(IdCheck::instance(), pIdentity);
    delete pIdentity;
}

// Deleting a started plug-in object without shut-down leaves no options page behind in the object pool.
void TestPlugin::destroyWithoutShutdown()
{
    auto* pPlugin = new Plugin;
    pPlugin->initialize({}, nullptr);
    QPointer<SettingsPage> pPage = PluginManager::getObject<SettingsPage>();
    QVERIFY(pPage);
    QVERIFY(Core::IOptionsPage::allOptionsPages().contains(pPage.data()));
    delete pPlugin;
    QVERIFY(pPage.isNull());
    QVERIFY(!PluginManager::getObject<SettingsPage>());
    QVERIFY(Core::IOptionsPage::allOptionsPages().isEmpty());
}

// From initialize on, the registry is polled and the registered kit's folder watched; shut-down stops both,
// ends the registry watch and takes the options page out of the object pool.
void TestPlugin::shutdownEndsChangeDetection()
{
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    Plugin cPlugin;
    QVERIFY(!cPlugin.isPollingKits());
    QCOMPARE(cPlugin.kitWatch(), std::intptr_t(-1));
    cPlugin.initialize({}, nullptr);
    QVERIFY(cPlugin.isPollingKits());
    const std::intptr_t nWatch = cPlugin.kitWatch();
    QVERIFY(nWatch != -1);
    QTRY_VERIFY(!cPlugin.isLoadingKits());
    QCOMPARE(cPlugin.watchedKitFolders(), QStringList(kitFolder()));
    QCOMPARE(Configurations::instance()->kits(true).size(), std::size_t(1));
    QVERIFY(PluginManager::getObject<SettingsPage>());

    QCOMPARE(cPlugin.aboutToShutdown(), IPlugin::SynchronousShutdown);
    QVERIFY(!cPlugin.isPollingKits());
    QCOMPARE(cPlugin.kitWatch(), std::intptr_t(-1));
    QCOMPARE(dk_unwatch_kits(nWatch), int(DK_NOT_FOUND));
    QVERIFY(cPlugin.watchedKitFolders().isEmpty());
    QVERIFY(!PluginManager::getObject<SettingsPage>());
}

// Changes in a watched kit folder within a second lead to one reload of the kits, the folder delay after the
// last of them; the reload itself changes nothing there.
void TestPlugin::folderChangesGiveOneReload()
{
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    qputenv("Avt_DEBUG_LOG", "1");
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QVERIFY(debugLogEnabled);
    QTRY_VERIFY(!cPlugin.isLoadingKits());

    TraceRecorder cTrace;
    qint64 nLastChange = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            QTest::qWait(400);
        QFile cFile(kitFolder() + QStringLiteral("/note%1.txt").arg(i));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        nLastChange = cTrace.elapsed();
    }
    QTRY_COMPARE_WITH_TIMEOUT(cTrace.lines(QStringLiteral("Plugin::onKitsLoaded()")).size(), 1, TestSupport::scaledTime(6000));
    QTest::qWait(Plugin::folderDelayMs + 500);
    const QVector<TraceRecorder::Line> cReloads = cTrace.lines(QStringLiteral("Plugin::onKitsLoaded()"));
    QCOMPARE(cReloads.size(), 1);
    // Coarse timers may fire up to 5% early, and the trace counts whole milliseconds; the first change was
    // 800 ms before the last, so a delay counted from it would show up far below this bound.
    QVERIFY2(cReloads[0].ms - nLastChange >= Plugin::folderDelayMs * 90 / 100,
             qPrintable(QString::number(cReloads[0].ms - nLastChange)));
    QVERIFY(!cTrace.lines(QStringLiteral("Plugin::onDirectoryChanged()")).isEmpty());
    QCOMPARE(cTrace.lines(QStringLiteral("Plugin::onDelayEventDevkitWatcher()")).size(), 1);
    QCOMPARE(cPlugin.watchedKitFolders(), QStringList(kitFolder()));
}

// A file of a kit folder changed while the kits loaded, before the folder is watched, is found when the load
// ends and leads to a reload, as a change the watch saw; the load's own merged description is none.
void TestPlugin::folderChangedDuringLoad()
{
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    qputenv("Avt_DEBUG_LOG", "1");
    // Its time says it changed after the load began.
    QFile cLate(kitFolder() + QStringLiteral("/late.txt"));
    QVERIFY(cLate.open(QIODevice::WriteOnly));
    QVERIFY(cLate.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    cLate.close();
    {
        TraceRecorder cTrace;
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        QTRY_VERIFY(!cPlugin.isLoadingKits());
        QTRY_COMPARE_WITH_TIMEOUT(cTrace.lines(QStringLiteral("Plugin::onDelayEventDevkitWatcher()")).size(), 1,
                                  TestSupport::scaledTime(Plugin::folderDelayMs * 3));
        cPlugin.aboutToShutdown();
    }
    QVERIFY(QFile::remove(cLate.fileName()));
    TraceRecorder cQuiet;
    Plugin cAgain;
    cAgain.initialize({}, nullptr);
    QTRY_VERIFY(!cAgain.isLoadingKits());
    QTest::qWait(Plugin::folderDelayMs + 500);
    QVERIFY(cQuiet.lines(QStringLiteral("Plugin::onDelayEventDevkitWatcher()")).isEmpty());
    cAgain.aboutToShutdown();
}

void TestPlugin::kitsChangedBeforeTheirStep_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("nothing") << QString() << QStringList{QStringLiteral("One")};
    QTest::newRow("description edited") << QStringLiteral("edit") << QStringList{QStringLiteral("Renamed")};
    QTest::newRow("kit registered") << QStringLiteral("add")
                                    << QStringList{QStringLiteral("One"), QStringLiteral("Two")};
    QTest::newRow("kit unregistered") << QStringLiteral("remove") << QStringList();
}

// A read-ahead still loading when its step takes it over: what changed after its start and before the step is
// in the kits at the end, from a second load on the loading thread; nothing changed, one load.
void TestPlugin::readAheadTakenOverWhileLoading()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    const QString cSecond = g_cSandbox + QStringLiteral("/kits/two");
    QVERIFY(writeTwoKits(cSecond));
    KitReadAhead cReadAhead;
    const QString cFolder = QStringLiteral("config");
    cReadAhead.start(cFolder, QDateTime::currentMSecsSinceEpoch());
    std::mutex cMutex;
    std::condition_variable cWake;
    bool bLoaded = false;
    bool bGo = false;
    int nLoads = 0;
    const auto cAfter = cReadAhead.afterLoad();
    const std::uint64_t nBefore = Configurations::revision();
    Configurations::instance()->configureInBackground(
        "db.xml", "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false, {}, cReadAhead.beforeLoad(),
        [&](const Configurations& in_cModel) {
            std::unique_lock<std::mutex> cLock(cMutex);
            ++nLoads;
            bLoaded = true;
            cWake.notify_all();
            cWake.wait(cLock, [&] { return bGo; });
            cLock.unlock();
            return cAfter(in_cModel);
        });
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        QVERIFY(cWake.wait_for(cLock, std::chrono::milliseconds(TestSupport::scaledTime(20000)), [&] { return bLoaded; }));
    }
    QVERIFY(applyKitChange(change, cSecond));
    QCOMPARE(cReadAhead.adopt(cFolder, QDateTime::currentMSecsSinceEpoch()), KitReadAhead::Adoption::Running);
    {
        const std::lock_guard<std::mutex> cLock(cMutex);
        bGo = true;
    }
    cWake.notify_all();
    QCOMPARE(kitNames(), names);
    QCOMPARE(nLoads, change.isEmpty() ? 1 : 2);
    QCOMPARE(Configurations::revision() - nBefore, std::uint64_t(change.isEmpty() ? 1 : 2));
    cReadAhead.end();
    QVERIFY(Configurations::release());
    SandboxKits::kitreg(QStringLiteral("remove"), cSecond);
    QVERIFY(QDir(cSecond).removeRecursively());
}

// The kits begin to load with the start-up; a change made after that, before the step that loads them, is in the
// kits as soon as the load ends, as if the step had read them itself. Without a change they load once.
void TestPlugin::kitsChangedBeforeTheirStep()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    const QString cSecond = g_cSandbox + QStringLiteral("/kits/two");
    QVERIFY(writeTwoKits(cSecond));
    bool bChanged = false;
    const auto onMessage = [&](const QString& in_cMessage) {
        if (in_cMessage != QLatin1String("Intializing breakpad handler") || change.isEmpty())
            return;
        QElapsedTimer cWaited;
        cWaited.start();
        while (Configurations::isLoading() && cWaited.elapsed() < TestSupport::scaledTime(10000))
            QThread::msleep(5);
        bChanged = applyKitChange(change, cSecond);
    };
    SplashRecorder cHook(onMessage);
    const std::uint64_t nBefore = Configurations::revision();
    {
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        QTRY_VERIFY(!cPlugin.isLoadingKits());
        QCOMPARE(bChanged, !change.isEmpty());
        QCOMPARE(kitNames(), names);
        QCOMPARE(Configurations::revision() - nBefore, std::uint64_t(change.isEmpty() ? 1 : 2));
        cPlugin.aboutToShutdown();
    }
    SandboxKits::kitreg(QStringLiteral("remove"), cSecond);
    QVERIFY(QDir(cSecond).removeRecursively());
}

void TestPlugin::folderChangedDuringLoadAmongMany_data()
{
    QTest::addColumn<int>("changed");
    QTest::newRow("first kit's folder") << 0;
    QTest::newRow("last kit's folder") << 7;
    QTest::newRow("none") << -1;
}

// The watched folders are all looked at: a late file in any one of them leads to one reload, none to none.
void TestPlugin::folderChangedDuringLoadAmongMany()
{
    QFETCH(int, changed);
    QStringList cFolders;
    for (int i = 0; i < 8; ++i) {
        cFolders << g_cSandbox + QStringLiteral("/kits/many%1").arg(i);
        const QString cUuid = QStringLiteral("{00000000-0000-4000-8000-0000000001%1}").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(SandboxKits::writeKit(cFolders.last(), cUuid, QStringLiteral("Many %1").arg(i)));
        QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cFolders.last()));
    }
    if (changed >= 0) {
        QFile cLate(cFolders[changed] + QStringLiteral("/late.txt"));
        QVERIFY(cLate.open(QIODevice::WriteOnly));
        QVERIFY(cLate.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    qputenv("Avt_DEBUG_LOG", "1");
    {
        TraceRecorder cTrace;
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        QTRY_VERIFY(!cPlugin.isLoadingKits());
        QTest::qWait(Plugin::folderDelayMs + 500);
        QCOMPARE(cTrace.lines(QStringLiteral("Plugin::onDelayEventDevkitWatcher()")).size(), changed >= 0 ? 1 : 0);
        QCOMPARE(cPlugin.watchedKitFolders().size(), cFolders.size());
        cPlugin.aboutToShutdown();
    }
    for (const QString& cFolder : cFolders)
        QVERIFY(QDir(cFolder).removeRecursively());
}

// A damaged registry store is reported once in General Messages (by the end of the kit load, whether or not the
// host announced its kits meanwhile) and left as it is; the IDE runs on without installed kits and makes its
// registry watch once the store has been moved aside.
void TestPlugin::damagedRegistryReportedOnce_data()
{
    QTest::addColumn<bool>("hostKitsLoaded");
    QTest::newRow("host announces its kits during the load") << true;
    QTest::newRow("load ends first") << false;
}

void TestPlugin::damagedRegistryReportedOnce()
{
    QFETCH(bool, hostKitsLoaded);
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    QFile cStore(registryFile());
    QVERIFY(cStore.open(QIODevice::ReadWrite));
    QVERIFY(cStore.resize(cStore.size() / 2));
    cStore.close();
    const QString cCopy = Platform::Registry::damagedStoreCopy(registryFile());
    const QString cMessage = QStringLiteral("No installed SDKs are listed. ")
                             + Platform::Registry::damagedStoreMessage(registryFile());
    const int nBefore = Core::MessageManager::messages().size();
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    if (hostKitsLoaded)
        cPlugin.onKitsLoaded();
    QTRY_VERIFY(!cPlugin.isLoadingKits());
    cPlugin.onTimerCheckWatch();
    QCOMPARE(Core::MessageManager::messages().mid(nBefore), QStringList(cMessage));
    QVERIFY(Configurations::instance()->kits(true).empty());
    QCOMPARE(cPlugin.kitWatch(), std::intptr_t(-1));
    QVERIFY(!QFileInfo::exists(cCopy));

    QVERIFY(QFile::rename(registryFile(), cCopy));
    cPlugin.onTimerCheckWatch();
    QVERIFY(cPlugin.kitWatch() != -1);
    QCOMPARE(Core::MessageManager::messages().size(), nBefore + 1);
    QVERIFY(QFile::remove(cCopy));
    cPlugin.aboutToShutdown();
}
// initialize registers the two project panels; panels made by them leave the options page in the object pool
// once, and the Dependencies panel is made for the plug-in's projects only. The plug-in deletes them.
void TestPlugin::projectPanels()
{
    using ProjectExplorer::ProjectPanelFactory;
    const auto named = [](const QString& in_cName) {
        QList<ProjectPanelFactory*> cFound;
        for (ProjectPanelFactory* pFactory : ProjectPanelFactory::factories())
            if (pFactory->displayName() == in_cName)
                cFound.append(pFactory);
        return cFound;
    };
    const int nBefore = named(QStringLiteral("Project Orphans")).size();
    const int nDependenciesBefore = named(QStringLiteral("Dependencies")).size();
    auto pPlugin = std::make_unique<Plugin>();
    Plugin& cPlugin = *pPlugin;
    cPlugin.initialize({}, nullptr);
    const QList<ProjectPanelFactory*> cOrphans = named(QStringLiteral("Project Orphans"));
    const QList<ProjectPanelFactory*> cDependencies = named(QStringLiteral("Dependencies"));
    QCOMPARE(cOrphans.size(), nBefore + 1);
    QCOMPARE(cOrphans.last()->priority(), 30);
    QCOMPARE(cDependencies.last()->priority(), 50);
    QCOMPARE(cOrphans.last()->icon(), QStringLiteral(":/morvanth/images/project.png"));
    std::unique_ptr<QWidget> pFirst(cOrphans.last()->createWidget(nullptr));
    std::unique_ptr<QWidget> pSecond(cOrphans.last()->createWidget(nullptr));
    QVERIFY(pFirst && pSecond);
    const QVector<QObject*> cPool = ExtensionSystem::PluginManager::allObjects();
    QCOMPARE(std::count_if(cPool.cbegin(), cPool.cend(),
                           [](QObject* in_pObject) { return qobject_cast<Morvanth::Vrn::Plugin::SettingsPage*>(in_pObject); }),
             std::ptrdiff_t(1));
    QVERIFY(!cDependencies.last()->createWidget(nullptr));
    cPlugin.aboutToShutdown();
    // Without the host's project explorer nobody else deletes them.
    pPlugin.reset();
    QCOMPARE(named(QStringLiteral("Project Orphans")).size(), nBefore);
    QCOMPARE(named(QStringLiteral("Dependencies")).size(), nDependenciesBefore);
}


// The host announces its kits at start-up while the load still runs (the IDE's start; the kit's description
// answers only once the page is made and the announcement waits), or not at all.
void TestPlugin::homePage_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("kits announced during the load") << true;
    QTest::newRow("no kits announced") << false;
}

// The home page joins the object pool at start-up, is the current mode once the plug-ins are initialized and lists
// the installed kit after the load; shut-down takes it out of the pool.
void TestPlugin::homePage()
{
    QFETCH(bool, announced);
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    const QString cDescription = kitFolder() + QStringLiteral("/sdk.xml");
    QFile cFile(cDescription);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cText = cFile.readAll();
    cFile.close();
    std::unique_ptr<BlockingFifo> pFifo;
    if (announced) {
        QVERIFY(QFile::remove(cDescription));
        pFifo = std::make_unique<BlockingFifo>(cDescription, BlockingFifo::Side::ReadEnd, 30000);
        QVERIFY(pFifo->isValid());
    }
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QPointer<Morvanth::Vrn::Welcome::WelcomeMode> pMode = PluginManager::getObject<Morvanth::Vrn::Welcome::WelcomeMode>();
    QVERIFY(pMode);
    cPlugin.extensionsInitialized();
    QCOMPARE(Core::ModeManager::currentModeId(), Core::Id("Welcome"));
    auto* pTree = pMode->widget()->findChild<QTreeWidget*>(QStringLiteral("treeWidget_devKits"));
    QVERIFY(pTree);
    std::thread cAnswer;
    if (announced) {
        QVERIFY(cPlugin.isLoadingKits());
        cAnswer = std::thread([&pFifo, cText] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pFifo->release(cText);
        });
        cPlugin.onKitsLoaded();
        cAnswer.join();
        QVERIFY(!pFifo->watchdogFired());
    }
    QTRY_VERIFY(!cPlugin.isLoadingKits());
    QTRY_COMPARE(pTree->topLevelItemCount(), 1);
    QCOMPARE(pTree->topLevelItem(0)->text(0), QStringLiteral("One"));
    cPlugin.aboutToShutdown();
    QVERIFY(!PluginManager::getObject<Morvanth::Vrn::Welcome::WelcomeMode>());
    QVERIFY(pMode);
}

// The project types are there before the home page and the options page join the object pool.
void TestPlugin::registrationsInOrder()
{
    QVERIFY(Utils::MimeDatabase::addMimeTypes(
        QStringLiteral("<mime-info><mime-type type='text/x-zelk-workspace'><glob pattern='*.x2w'/></mime-type>"
                       "<mime-type type='text/x-zelk-project'><glob pattern='*.x2p'/></mime-type></mime-info>")));
    for (const char* pType : {"text/x-zelk-project", "text/x-zelk-workspace"})
        ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(pType));
    QStringList cAdded;
    Plugin cPlugin;
    const QMetaObject::Connection cConnection =
        connect(PluginManager::instance(), &PluginManager::objectAdded, this, [&cAdded](QObject* in_pObject) {
            const bool bTypes = ProjectExplorer::ProjectManager::canOpenProjectForMimeType(
                                    Utils::mimeTypeForName(QStringLiteral("text/x-zelk-project")))
                                && ProjectExplorer::ProjectManager::canOpenProjectForMimeType(
                                    Utils::mimeTypeForName(QStringLiteral("text/x-zelk-workspace")));
            cAdded.append(QStringLiteral("%1 types:%2").arg(QLatin1String(in_pObject->metaObject()->className())).arg(bTypes));
        });
    cPlugin.initialize({}, nullptr);
    disconnect(cConnection);
    QCOMPARE(cAdded, QStringList({"Morvanth::Vrn::Welcome::WelcomeMode types:1",
                                  "Morvanth::Vrn::Plugin::SettingsPage types:1"}));
    cPlugin.aboutToShutdown();
}

// The host's New File dialog lists the plug-in's five file kinds in this order.
void TestPlugin::fileWizardsInOrder()
{
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    Core::IWizardFactory::clearWizardFactories();
    QStringList cIds;
    for (Core::IWizardFactory* pFactory : Core::IWizardFactory::allWizardFactories()) {
        if (pFactory->kind() == Core::IWizardFactory::FileWizard)
            cIds.append(pFactory->id().toString());
    }
    // Each plug-in object of this test registered its creator once.
    const QStringList cFive{"Nork.ASM", "Nork.C.Header", "Nork.C.Source", "Nork.Properties", "Nork.HTF"};
    QVERIFY(!cIds.isEmpty() && cIds.size() % 5 == 0);
    for (int nIndex = 0; nIndex < cIds.size(); ++nIndex)
        QCOMPARE(cIds.at(nIndex), cFive.at(nIndex % 5));
    Core::IWizardFactory::clearWizardFactories();
    cPlugin.aboutToShutdown();
}

// initialize makes the plug-in's factories, each joining the host's list of its kind; those sharing a list
// join it in their order. Shut-down withdraws all of them.
void TestPlugin::factoriesInOrder()
{
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    const QList<QList<int>> cPlaces = factoryPlaces();
    for (const QList<int>& cList : cPlaces) {
        QVERIFY(cList.first() >= 0);
        QVERIFY2(std::is_sorted(cList.begin(), cList.end()) && std::adjacent_find(cList.begin(), cList.end()) == cList.end(),
                 qPrintable(QString::number(cPlaces.indexOf(cList))));
    }
    cPlugin.aboutToShutdown();
    for (const QList<int>& cList : factoryPlaces())
        QVERIFY(std::all_of(cList.begin(), cList.end(), [](int in_nPlace) { return in_nPlace == -1; }));
}

void TestPlugin::runWorkerForExactId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("worker");
    const QByteArray cDebug(ProjectExplorer::Constants::DEBUG_RUN_MODE);
    QTest::newRow("the id, debugging") << QByteArray("Zelk.Vrn.Run.RunConfig") << cDebug << true;
    QTest::newRow("the id, plain run") << QByteArray("Zelk.Vrn.Run.RunConfig")
                                      << QByteArray(ProjectExplorer::Constants::NORMAL_RUN_MODE) << false;
    QTest::newRow("the id with more") << QByteArray("Zelk.Vrn.Run.RunConfig.Second") << cDebug << false;
    QTest::newRow("a start of the id") << QByteArray("Zelk.Vrn.Run.RunConf") << cDebug << false;
    QTest::newRow("other case") << QByteArray("zelk.vrn.run.runconfig") << cDebug << false;
}

// The run worker factory of initialize takes debug runs of the plug-in's run configuration id, whole and exact,
// and stays when the plug-in goes.
void TestPlugin::runWorkerForExactId()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, mode);
    QFETCH(bool, worker);
    {
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        cPlugin.aboutToShutdown();
    }
    ProjectExplorer::RunConfiguration cConfiguration(nullptr, Core::Id(id.constData()));
    QCOMPARE(ProjectExplorer::RunWorkerFactory::find(&cConfiguration, Core::Id(mode.constData())) != nullptr, worker);
}

// Shut-down ends the change detection and the debug session before the home page and the options page leave
// the object pool, and withdraws the factories after that.
void TestPlugin::shutdownInOrder()
{
    QVERIFY(SandboxKits::writeKit(kitFolder(), QStringLiteral("{00000000-0000-4000-8000-0000000000A1}"),
                                  QStringLiteral("One")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), kitFolder()));
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QVERIFY(!Morvanth::Vrn::Debugger::DebugManager::instance());
    cPlugin.extensionsInitialized();
    QVERIFY(Morvanth::Vrn::Debugger::DebugManager::instance());
    QTRY_VERIFY(!cPlugin.isLoadingKits());
    QCOMPARE(cPlugin.watchedKitFolders(), QStringList(kitFolder()));

    QStringList cRemoved;
    const QMetaObject::Connection cConnection =
        connect(PluginManager::instance(), &PluginManager::aboutToRemoveObject, this, [&](QObject* in_pObject) {
            const bool bFactories = factoryPlaces().first().first() >= 0;
            cRemoved << QStringLiteral("%1 polling:%2 watch:%3 folders:%4 debugging:%5 factories:%6")
                            .arg(QLatin1String(in_pObject->metaObject()->className()))
                            .arg(cPlugin.isPollingKits())
                            .arg(cPlugin.kitWatch())
                            .arg(cPlugin.watchedKitFolders().size())
                            .arg(Morvanth::Vrn::Debugger::DebugManager::instance() != nullptr)
                            .arg(bFactories);
        });
    QCOMPARE(cPlugin.aboutToShutdown(), IPlugin::SynchronousShutdown);
    disconnect(cConnection);
    QCOMPARE(cRemoved, QStringList({"Morvanth::Vrn::Welcome::WelcomeMode polling:0 watch:-1 folders:0 debugging:0 factories:1",
                                    "Morvanth::Vrn::Plugin::SettingsPage polling:0 watch:-1 folders:0 debugging:0 factories:1"}));
    QCOMPARE(factoryPlaces().first().first(), -1);
}

// Shut-down and deletion while the kits still load: the deletion waits for the load, which ends with the kit,
// and leaves no kit model behind; its records are freed once the release ended.
void TestPlugin::shutdownWhileKitsLoad()
{
    const QString cDescription = kitFolder() + QStringLiteral("/sdk.xml");
    QByteArray cText;
    QVERIFY(addKitWithoutDescription(cDescription, cText));
    BlockingFifo cFifo(cDescription, BlockingFifo::Side::ReadEnd, 30000);
    QVERIFY(cFifo.isValid());
    // The kit is answered only once the plug-in object is being deleted.
    std::atomic<bool> bDeleting{false};
    std::atomic<bool> bAnswered{false};
    std::thread cAnswer([&cFifo, &bDeleting, &bAnswered, cText] {
        while (!bDeleting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bAnswered = true;
        cFifo.release(cText);
    });
    bool bLoading = false;
    bool bSynchronous = false;
    {
        Plugin cPlugin;
        cPlugin.initialize({}, nullptr);
        cPlugin.extensionsInitialized();
        bSynchronous = cPlugin.aboutToShutdown() == IPlugin::SynchronousShutdown;
        bLoading = Configurations::isLoading();
        bDeleting = true;
    }
    const bool bEnded = bAnswered && !Configurations::isLoading();
    cAnswer.join();
    QVERIFY(bSynchronous);
    QVERIFY(bLoading);
    QVERIFY(bEnded);
    QVERIFY(!cFifo.watchdogFired());
    QVERIFY(!Configurations::release());
    KitDisposal::end();
}

// The sandbox holds the configuration folder, the registry and, through the user folders file, the documents
// folder.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    g_cSandbox = QDir(cSandbox.path()).canonicalPath();
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(configFolder()));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(registryFile()));
    const QString cXdgConfig = g_cSandbox + QStringLiteral("/xdg");
    QDir().mkpath(cXdgConfig);
    QFile cUserDirs(cXdgConfig + QStringLiteral("/user-dirs.dirs"));
    if (!cUserDirs.open(QIODevice::WriteOnly))
        return 1;
    cUserDirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(g_cSandbox) + "/Documents\"\n");
    cUserDirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cXdgConfig));
    QApplication cApplication(argc, argv);
    // The main thread's queue of posted events exists before a plug-in starts, as in the IDE: a queue first
    // made by the kit loader's post is handed over under Qt's own lock, which ThreadSanitizer cannot see.
    QCoreApplication::postEvent(&cApplication, new QEvent(QEvent::None));
    QCoreApplication::sendPostedEvents();
    TestPlugin cTest;
    return QTest::qExec(&cTest, argc, argv);
}

// The IDE starts while the kits still load: neither initialize nor extensionsInitialized (the debug manager
// and the home page) waits for the load, which here blocks on a kit description that answers only after
// some seconds. The load then ends with the kit.
void TestPlugin::startupDoesNotWaitForKitLoad()
{
    const QString cDescription = kitFolder() + QStringLiteral("/sdk.xml");
    QByteArray cText;
    QVERIFY(addKitWithoutDescription(cDescription, cText));
    BlockingFifo cFifo(cDescription, BlockingFifo::Side::ReadEnd, 30000);
    QVERIFY(cFifo.isValid());
    std::thread cAnswer([&cFifo, cText] {
        std::this_thread::sleep_for(std::chrono::seconds(8));
        cFifo.release(cText);
    });

    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    cPlugin.extensionsInitialized();
    const bool bLoading = Configurations::isLoading();
    const Core::Id cMode = Core::ModeManager::currentModeId();
    cAnswer.join();
    QVERIFY(bLoading);
    QCOMPARE(cMode, Core::Id("Welcome"));
    QTRY_VERIFY(!cPlugin.isLoadingKits());
    QVERIFY(!cFifo.watchdogFired());
    QCOMPARE(Configurations::instance()->kits(true).size(), std::size_t(1));
    cPlugin.aboutToShutdown();
}

#include "tst_plugin.moc"
