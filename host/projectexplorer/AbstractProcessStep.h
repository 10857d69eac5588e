#pragma once

#include "projectexplorer/BuildStep.h"
#include "projectexplorer/ProcessParameters.h"

#include <QByteArray>
#include <QPointer>
#include <QProcess>

#include <memory>

class QTextDecoder;

namespace ProjectExplorer {

class IOutputParser;

// A step that runs one process: its output reaches stdOutput and stdError one line at a time (line end
// included) on the GUI thread, then the installed parser chain. It succeeds when the process started, ended
// normally with exit code 0 (unless the return value is ignored) and the parser chain saw no fatal error.
class AbstractProcessStep : public BuildStep
{
    Q_OBJECT

public:
    ~AbstractProcessStep() override;

    ProcessParameters* processParameters() { return &m_cParameters; }
    bool ignoreReturnValue() const { return m_bIgnoreReturnValue; }
    void setIgnoreReturnValue(bool in_bIgnore) { m_bIgnoreReturnValue = in_bIgnore; }

    // Installs a new parser chain, owned by the step; the old one is deleted.
    void setOutputParser(IOutputParser* in_pParser);
    void appendOutputParser(IOutputParser* in_pParser);
    IOutputParser* outputParser() const { return m_pParser.get(); }

    bool init() override;

protected:
    AbstractProcessStep(BuildStepList* in_pStepList, Core::Id in_cId);

    void doRun() override;
    void doCancel() override;

    virtual void processStarted();
    virtual void processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus);
    virtual void processStartupFailed();
    virtual bool processSucceeded(int in_nExitCode, QProcess::ExitStatus in_nStatus);
    virtual void stdOutput(const QString& in_cLine);
    virtual void stdError(const QString& in_cLine);
    void finish(bool in_bSucceeded);

private:
    struct Channel;

    void onReadyRead(Channel& io_cChannel, bool in_bFlush);
    void onFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus);
    void onError(QProcess::ProcessError in_nError);
    void deliver(const QString& in_cLine, bool in_bError);

    ProcessParameters m_cParameters;
    std::unique_ptr<IOutputParser> m_pParser;
    QPointer<QProcess> m_pProcess;
    std::unique_ptr<Channel> m_pOut;
    std::unique_ptr<Channel> m_pErr;
    bool m_bIgnoreReturnValue = false;
    bool m_bCanceled = false;
    bool m_bRunning = false;
};

} // namespace ProjectExplorer
