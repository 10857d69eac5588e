#include "vrn/plugin/Plugin.h"

#include "coreplugin/HelpManager.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using ExtensionSystem::IPlugin;
using Morvanth::Helper::IdCheck;
using Morvanth::Helper::debugLogEnabled;
using Morvanth::Vrn::Plugin::Plugin;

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
    void instance();
    void identityAndSwitches_data();
    void identityAndSwitches();
    void identityBelongsToInitializedPlugin();
    void fontsAndHelp();
    void crashDumpsGoToConfigFolder();
    void workingFolder_data();
    void workingFolder();
};

void TestPlugin::cleanup()
{
    for (const char* pName : g_aSwitches)
        qunsetenv(pName);
    debugLogEnabled = false;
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
    const int nFirst = firstFreeFontId();
    Plugin cPlugin;
    cPlugin.initialize({}, nullptr);
    QCOMPARE(firstFreeFontId(), nFirst + 6);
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

// The sandbox holds the configuration folder and, through the user folders file, the documents folder.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    g_cSandbox = QDir(cSandbox.path()).canonicalPath();
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(configFolder()));
    const QString cXdgConfig = g_cSandbox + QStringLiteral("/xdg");
    QDir().mkpath(cXdgConfig);
    QFile cUserDirs(cXdgConfig + QStringLiteral("/user-dirs.dirs"));
    if (!cUserDirs.open(QIODevice::WriteOnly))
        return 1;
    cUserDirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(g_cSandbox) + "/Documents\"\n");
    cUserDirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cXdgConfig));
    QApplication cApplication(argc, argv);
    TestPlugin cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_plugin.moc"
