#pragma once

#include "coreplugin/ActionManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/MessageManager.h"

#include "extensionsystem/IPlugin.h"
#include "extensionsystem/PluginManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <QVariant>

// A test plug-in that records each call of the host as "<name>.<call>" in the application's property
// "hostTestCalls", and behaves as its kind says.
class RecordingPlugin : public ExtensionSystem::IPlugin
{
public:
    enum Behaviour {
        Plain,
        // Uses the host as a real plug-in does: object pool, messages, help and the Help menu.
        UsesHost,
        FailsToInitialize,
        // Answers AsynchronousShutdown and reports the end 20 ms later.
        ShutsDownLater
    };

    RecordingPlugin(const char* in_pName, Behaviour in_nBehaviour)
        : m_cName(QLatin1String(in_pName)), m_nBehaviour(in_nBehaviour)
    {
    }

    ~RecordingPlugin() override { record("deleted"); }

    bool initialize(const QStringList&, QString* in_pErrorString) override
    {
        record("initialize");
        if (m_nBehaviour == FailsToInitialize) {
            *in_pErrorString = QStringLiteral("refused by test");
            return false;
        }
        if (m_nBehaviour == UsesHost)
            useHost();
        return true;
    }

    void extensionsInitialized() override
    {
        record("extensionsInitialized");
        if (m_nBehaviour == UsesHost) {
            busyAfterStart();
            dialogAtStart();
        }
    }

    bool delayedInitialize() override
    {
        record("delayedInitialize");
        return true;
    }

    ShutdownFlag aboutToShutdown() override
    {
        record("aboutToShutdown");
        ExtensionSystem::PluginManager::removeObject(&m_cObject);
        if (m_nBehaviour != ShutsDownLater)
            return SynchronousShutdown;
        QTimer::singleShot(20, this, [this] {
            record("shutdownFinished");
            emit asynchronousShutdownFinished();
        });
        return AsynchronousShutdown;
    }

private:
    void record(const char* in_pCall)
    {
        QStringList cCalls = qApp->property("hostTestCalls").toStringList();
        cCalls.append(m_cName + QLatin1Char('.') + QLatin1String(in_pCall));
        qApp->setProperty("hostTestCalls", cCalls);
    }

    // HOST_TEST_BUSY_MS: once the window is up, a handler processes events and then works that long, as the
    // host's restore of kits and session does.
    void busyAfterStart()
    {
        const int nBusy = qEnvironmentVariableIntValue("HOST_TEST_BUSY_MS");
        if (nBusy <= 0)
            return;
        QTimer::singleShot(0, this, [nBusy] {
            QCoreApplication::processEvents();
            QThread::msleep(static_cast<unsigned long>(nBusy));
            std::fprintf(stderr, "host test: busy done\n");
        });
    }

    // HOST_TEST_START_DIALOG: a modal message box asks the user, "now" from extensionsInitialized itself,
    // "later" from a handler once the window is up (as the restore of kits and session asks).
    void dialogAtStart()
    {
        const QByteArray cWhen = qgetenv("HOST_TEST_START_DIALOG");
        const auto ask = [] {
            QMessageBox::question(nullptr, QStringLiteral("Host Test"), QStringLiteral("Go on?"));
            std::fprintf(stderr, "host test: dialog answered\n");
        };
        if (cWhen == "now")
            ask();
        else if (cWhen == "later")
            QTimer::singleShot(0, this, ask);
    }

    void useHost()
    {
        m_cObject.setObjectName(m_cName + QStringLiteral(".object"));
        ExtensionSystem::PluginManager::addObject(&m_cObject);
        Core::MessageManager::write(m_cName + QStringLiteral(" initialized"));
        Core::HelpManager::registerDocumentation({QCoreApplication::applicationDirPath() + QStringLiteral("/hosttest.qch")});
        Core::ActionContainer* pHelp = Core::ActionManager::actionContainer(Core::Constants::M_HELP);
        if (!pHelp)
            return;
        auto* pAbout = new QAction(QStringLiteral("About Host Test..."), this);
        Core::Command* pCommand = Core::ActionManager::registerAction(pAbout, "HostTest.About");
        pHelp->addAction(pCommand, Core::Constants::G_HELP_ABOUT);
        printTunables();
    }

    // What the processes the host starts inherit, and what glibc read when the host's program started.
    void printTunables() const
    {
        // glibc ends each value it takes with a NUL in place: the tunables after the first follow as entries.
        QFile cStart(QStringLiteral("/proc/self/environ"));
        QByteArray cAtStart("(unset)");
        bool bInTunables = false;
        if (cStart.open(QIODevice::ReadOnly)) {
            for (const QByteArray& cEntry : cStart.readAll().split('\0')) {
                if (bInTunables && cEntry.startsWith("glibc.")) {
                    cAtStart += ':' + cEntry;
                    continue;
                }
                bInTunables = cEntry.startsWith("GLIBC_TUNABLES=");
                if (bInTunables)
                    cAtStart = cEntry.mid(int(sizeof "GLIBC_TUNABLES=") - 1);
            }
        }
        const QByteArray cNow = qEnvironmentVariableIsSet("GLIBC_TUNABLES") ? qgetenv("GLIBC_TUNABLES") : "(unset)";
        std::fprintf(stderr, "%s: tunables at start %s, now %s\n", qPrintable(m_cName), cAtStart.constData(),
                     cNow.constData());
    }

    QString m_cName;
    Behaviour m_nBehaviour;
    QObject m_cObject;
};
