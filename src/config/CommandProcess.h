#pragma once

#include "config/Command.h"
#include "platform/GroupProcess.h"
#include "platform/ProcessTree.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace Morvanth::Config {

// Runs a kit command as a child process. Stopping, re-running or destroying it while the program runs ends
// the program and every process it started. Errors go to the general messages pane. GUI thread only.
class CommandProcess : public Command
{
    Q_OBJECT

public:
    CommandProcess(QWidget* in_pOwner, const std::string& in_cText);
    ~CommandProcess() override;

    // Ends the program and every process it started.
    void stop() override;
    // False when the command or its program was not found; a program that fails to start only shows as not
    // running.
    bool start(const Pairs& in_cPairs) override;

    QByteArray readAll(bool in_bStdError);
    qint64 write(const QByteArray& in_cData);
    bool isRunning() const;
    QString commandLine() const;
    // True when the running program would now be started otherwise: another program, folder, argument or
    // environment text for the pairs and the variables, kit and ELF files set now. False when none runs.
    bool startsDifferently(const Pairs& in_cPairs) const;

    // How long start pauses after the program has started; one second unless set.
    void setStartPause(int in_nMilliseconds);

signals:
    void finished(int in_nExitCode);
    void readReady(bool in_bStdError);

private slots:
    void onFinished(int in_nExitCode);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();

private:
    struct Launch
    {
        QString program;
        QString folder;
        QStringList arguments;
        QStringList environment;
        bool operator==(const Launch& in_cOther) const
        {
            return program == in_cOther.program && folder == in_cOther.folder && arguments == in_cOther.arguments
                   && environment == in_cOther.environment;
        }
    };
    // False when the command has no program.
    bool launch(const Pairs& in_cPairs, Launch& out_cLaunch) const;
    void logEnvironment(const QStringList& in_cEnvironment) const;
    void endProcessTree();
    static void killProcessTree(const std::vector<Platform::ProcessTree::Entry>& in_cProcesses, qint64 in_nId,
                                std::vector<qint64>& io_cPath);
    static QString maskedText(const QString& in_cText);

    QPointer<QWidget> m_pOwner;
    std::unique_ptr<Platform::GroupProcess> m_pProcess;
    QString m_cCommandLine;
    Launch m_cStarted;
    int m_nStartPause = 1000;
};

} // namespace Morvanth::Config
