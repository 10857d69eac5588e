// The IDE's window program, ide.bin (users start it through `ide`, launcher/main.cpp): the main window of the host,
// with the plug-ins of its plug-in folder.
//
// Plug-in folder: <program folder>/../lib/ide/plugins (in the build tree: build/lib/ide/plugins), or the
// folders given with --plugin-path. The host's own modules come from <program folder>/../lib/ide/host. Configuration folder: --settings-path, else the environment variable
// ZELK_IDE_CONFIG_DIR, else the user's standard one (QStandardPaths::AppConfigLocation, ~/.config/Zelk/ide).

#include "coreplugin/ICore.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "coreplugin/internal/TextOutputPane.h"
#include "coreplugin/ModeManager.h"

#include "extensionsystem/PluginManager.h"

#include "IdeApplication.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using ExtensionSystem::PluginManager;
using ExtensionSystem::PluginSpec;

namespace {

const char g_cPluginPath[] = "plugin-path";
const char g_cSettingsPath[] = "settings-path";
const char g_cNoPlugins[] = "no-plugins";
const char g_cQuitAfterStart[] = "quit-after-start";
const char g_cModeAfterStart[] = "mode-after-start";

void printLine(const QString& in_cLine)
{
    std::fprintf(stderr, "ide: %s\n", qPrintable(in_cLine));
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zelk"));
    QCoreApplication::setApplicationName(QStringLiteral("ide"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.9.2"));
}

void addOptions(QCommandLineParser& in_cParser)
{
    in_cParser.setApplicationDescription(QStringLiteral(
        "The IDE host. It loads the plug-ins of its plug-in folder, <program folder>/../lib/ide/plugins.\n"
        "Its configuration folder is the user's standard one, unless ZELK_IDE_CONFIG_DIR or --settings-path\n"
        "names another."));
    in_cParser.addHelpOption();
    in_cParser.addOption({QLatin1String(g_cPluginPath),
                          QStringLiteral("Load the plug-ins of <folder> instead (may be given more than once)."),
                          QStringLiteral("folder")});
    in_cParser.addOption({QLatin1String(g_cSettingsPath),
                          QStringLiteral("Keep settings in <folder> (overrides ZELK_IDE_CONFIG_DIR)."),
                          QStringLiteral("folder")});
    in_cParser.addOption({QLatin1String(g_cNoPlugins), QStringLiteral("Start without plug-ins.")});
    in_cParser.addOption({QLatin1String(g_cQuitAfterStart),
                          QStringLiteral("Start, show the window, wait until there is nothing left to do, "
                                         "then shut down and print the start-up time.")});
    in_cParser.addOption({QLatin1String(g_cModeAfterStart),
                          QStringLiteral("With --quit-after-start: once the window was painted, switch to the mode "
                                         "<id>, wait until there is nothing left to do and print the switch's time."),
                          QStringLiteral("id")});
}

// Help is printed before the window system is needed, so that it works without a display.
bool isHelpRequested(int in_nArgc, char** in_pArgv)
{
    for (int i = 1; i < in_nArgc; ++i) {
        if (!std::strcmp(in_pArgv[i], "-h") || !std::strcmp(in_pArgv[i], "--help") || !std::strcmp(in_pArgv[i], "-?")
            || !std::strcmp(in_pArgv[i], "--help-all"))
            return true;
    }
    return false;
}

int printHelp(int in_nArgc, char** in_pArgv)
{
    QCoreApplication cApplication(in_nArgc, in_pArgv);
    setApplicationNames();
    QCommandLineParser cParser;
    addOptions(cParser);
    cParser.process(cApplication);
    return 0;
}

QStringList pluginPaths(const QCommandLineParser& in_cParser)
{
    if (in_cParser.isSet(QLatin1String(g_cPluginPath)))
        return in_cParser.values(QLatin1String(g_cPluginPath));
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/ide/plugins"))};
}

// The host's own modules (ProjectExplorer, TextEditor, CppTools) load like plug-ins, from their own folder.
QString hostModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/ide/host"));
}

// The libraries are read and mapped while the main window is made.
void preloadPlugins(const QStringList& in_cPaths)
{
    PluginManager::addBuiltIn(QStringLiteral("Core"));
    PluginManager::setPluginPaths(QStringList{hostModulePath()} + in_cPaths);
    PluginManager::preloadPlugins();
}

void loadPlugins(const QStringList& in_cPaths)
{
    for (const QString& cPath : in_cPaths) {
        if (!QDir(cPath).exists())
            printLine(QStringLiteral("plug-in folder %1 does not exist").arg(cPath));
    }
    // The help is set up once every plug-in has had its delayed start.
    QObject::connect(PluginManager::instance(), &PluginManager::initializationDone, Core::HelpManager::Signals::instance(),
                     &Core::HelpManager::Signals::setupFinished);
    PluginManager::loadPlugins();
    for (const PluginSpec* pSpec : PluginManager::plugins()) {
        if (pSpec->isBuiltIn())
            continue;
        if (pSpec->hasError())
            printLine(QStringLiteral("plug-in %1 failed: %2").arg(pSpec->name(), pSpec->errorString()));
        else
            printLine(QStringLiteral("loaded plug-in %1 %2 (%3)").arg(pSpec->name(), pSpec->version(), pSpec->filePath()));
    }
}

// Calls in_cStep each time the IDE is idle until it answers true, with the modal dialog that waits for the
// user when there is one. Idle: the outermost event loop (once the application's own runs, in_bRunning) or a
// modal dialog's loop is about to wait, and since it last was, nothing but the probe posted then was delivered
// (a wait inside a handler, such as the start-up's restore of kits and session, is not idle, nor is a wait with
// events still to come).
void onIdle(const std::function<bool(QWidget*)>& in_cStep, const bool& in_bRunning)
{
    auto* pDispatcher = QAbstractEventDispatcher::instance();
    auto* pConnection = new QMetaObject::Connection;
    auto pProbe = std::make_shared<quint64>(0);
    *pConnection = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, [=, &in_bRunning] {
        auto* pApplication = static_cast<IdeApplication*>(qApp);
        QWidget* pDialog = QApplication::activeModalWidget();
        if (!pDialog && !(in_bRunning && pApplication->isOutermost()))
            return;
        // The probe is still to come.
        if (pApplication->delivered() < *pProbe)
            return;
        if (*pProbe > 0 && pApplication->delivered() == *pProbe && in_cStep(pDialog)) {
            QObject::disconnect(*pConnection);
            delete pConnection;
            return;
        }
        QCoreApplication::postEvent(pApplication, new QEvent(QEvent::User));
        *pProbe = pApplication->delivered() + 1;
    });
}

// A dialog that waits for the user at start-up is answered as Escape would; false once too many came.
bool closeStartDialog(QWidget* in_pDialog)
{
    static int s_nClosed = 0;
    printLine(QStringLiteral("dialog \"%1\" closed unanswered").arg(in_pDialog->windowTitle()));
    if (++s_nClosed > 20)
        return false;
    if (auto* pDialog = qobject_cast<QDialog*>(in_pDialog))
        pDialog->reject();
    else
        in_pDialog->close();
    return true;
}

// Prints the time until the window's first paint.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer& in_cClock) : m_cClock(in_cClock) {}

protected:
    bool eventFilter(QObject* in_pObject, QEvent* in_pEvent) override
    {
        if (in_pEvent->type() == QEvent::Paint && !m_bPainted) {
            m_bPainted = true;
            printLine(QStringLiteral("first paint in %1 ms").arg(m_cClock.elapsed()));
        }
        return QObject::eventFilter(in_pObject, in_pEvent);
    }

public:
    bool painted() const { return m_bPainted; }

private:
    const QElapsedTimer& m_cClock;
    bool m_bPainted = false;
};

// Prints the start-up time once the IDE is idle and quits; with a mode, first switches to it once the window
// was painted and prints the time until idle again. A dialog that waits for the user ends the start: it is
// closed unanswered, and the IDE goes on to idle.
void quitWhenStarted(const QElapsedTimer& in_cClock, const FirstPaint& in_cPaint, const QString& in_cMode,
                     const bool& in_bRunning)
{
    auto pStarted = std::make_shared<bool>(false);
    auto pSwitch = std::make_shared<QElapsedTimer>();
    onIdle([=, &in_cClock, &in_cPaint](QWidget* in_pDialog) {
        if (!*pStarted) {
            *pStarted = true;
            printLine(QStringLiteral("started in %1 ms").arg(in_cClock.elapsed()));
        }
        if (in_pDialog) {
            if (closeStartDialog(in_pDialog))
                return false;
            QCoreApplication::exit(1);
            return true;
        }
        if (!in_cMode.isEmpty()) {
            if (!in_cPaint.painted())
                return false;
            if (!pSwitch->isValid()) {
                pSwitch->start();
                Core::ModeManager::activateMode(Core::Id::fromString(in_cMode));
                return false;
            }
            printLine(QStringLiteral("mode %1 shown in %2 ms").arg(Core::ModeManager::currentModeId().toString()).arg(pSwitch->elapsed()));
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }, in_bRunning);
}

// Started by `ide`: its allocator settings are for this process only, so the processes it starts get the user's.
void restoreUserTunables()
{
    const char* pSaved = std::getenv("ZELK_IDE_USER_TUNABLES");
    if (!pSaved)
        return;
    if (!std::strncmp(pSaved, "set:", 4))
        setenv("GLIBC_TUNABLES", pSaved + 4, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv("ZELK_IDE_USER_TUNABLES");
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer cClock;
    cClock.start();
    restoreUserTunables();
    if (isHelpRequested(argc, argv))
        return printHelp(argc, argv);

    IdeApplication cApplication(argc, argv);
    setApplicationNames();
    QCommandLineParser cParser;
    addOptions(cParser);
    cParser.process(cApplication);
    if (!cParser.positionalArguments().isEmpty()) {
        printLine(QStringLiteral("unexpected argument %1 (see --help)").arg(cParser.positionalArguments().first()));
        return 1;
    }
    if (cParser.isSet(QLatin1String(g_cSettingsPath)))
        qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cParser.value(QLatin1String(g_cSettingsPath))));

    const QStringList cPluginPaths = cParser.isSet(QLatin1String(g_cNoPlugins)) ? QStringList() : pluginPaths(cParser);
    preloadPlugins(cPluginPaths);
    Core::Internal::MainWindow cWindow;
    Core::Internal::TextOutputPane cCompileOutput(QObject::tr("Compile Output"));
    PluginManager::addObject(&cCompileOutput);

    if (cParser.isSet(QLatin1String(g_cNoPlugins)))
        printLine(QStringLiteral("started without plug-ins"));
    FirstPaint cFirstPaint(cClock);
    bool bRunning = false;
    const bool bQuitAfterStart = cParser.isSet(QLatin1String(g_cQuitAfterStart));
    if (bQuitAfterStart) {
        cWindow.installEventFilter(&cFirstPaint);
        quitWhenStarted(cClock, cFirstPaint, cParser.value(QLatin1String(g_cModeAfterStart)), bRunning);
    }
    loadPlugins(cPluginPaths);
    emit Core::ICore::instance()->coreAboutToOpen();
    cWindow.show();

    bRunning = true;
    const int nResult = cApplication.exec();
    Core::ICore::saveSettings();
    emit Core::ICore::instance()->coreAboutToClose();
    PluginManager::shutdown();
    PluginManager::removeObject(&cCompileOutput);
    return nResult;
}
