#pragma once

#include "vrn/build_deploy_run/BuildLog.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/AbstractProcessStep.h"

#include <QPointer>
#include <QProcessEnvironment>

namespace Morvanth {
namespace Vrn {

class Parser;

// A step that runs one of the kit's commands: the program of MAKE_TYPE through the tool chain, the command's
// arguments as a list, the kit command's environment, the plug-in's output parser and a time-stamped log of
// what the command prints.
class KitProcessStep : public ProjectExplorer::AbstractProcessStep
{
    Q_OBJECT

public:
    // A copy of the environment with MAKE_TYPE set to the type.
    static QProcessEnvironment withMakeType(const QProcessEnvironment& in_cEnvironment, const QString& in_cType);
    // The plug-in's tool chain of the step's kit, or null.
    ToolChain* toolChain() const;
    // The log the step writes while its process runs, named at init.
    const QString& logFileName() const { return m_cLogName; }

protected:
    KitProcessStep(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId, BuildLog& in_cLog);

    // Sets up the process for the command kind: program of MAKE_TYPE, arguments, environment, working folder,
    // parser and log name. False, with an issue naming kit and command, when the kit cannot run it.
    bool prepare(ToolChain::CommandKind in_nKind, const QString& in_cMakeType, const QStringList& in_cArguments,
                 const QProcessEnvironment& in_cEnvironment);
    // The kit command's environment and argument list for the kind and the named values.
    QStringList kitArguments(ToolChain::CommandKind in_nKind, bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment,
                             const QString& in_cTarget, const std::string& in_cDevice, const QString& in_cDeployList,
                             bool in_bAllSteps) const;
    // Makes the parser (owned by the step) the head of the output chain; a kit parser also rewrites the lines.
    void installParser(ProjectExplorer::IOutputParser* in_pParser, const QString& in_cFolder);
    // Ends a debug session (General Messages says that in_cWhy, "build 'App'", ended it), prepares the parser
    // and Compile Output, prints the start message and starts the process; fails the step without the
    // plug-in's build configuration.
    void startRun(const QString& in_cStartMessage, const QString& in_cWhy);
    // The folder and base name of the logs: the workspace's, else the project file's.
    void logPlace(QString& out_cFolder, QString& out_cBase) const;

    void processStarted() override;
    void processStartupFailed() override;
    void processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus) override;
    void stdOutput(const QString& in_cLine) override;
    void stdError(const QString& in_cLine) override;

private:
    // The line as shown and logged: a record's text, or nothing while a record is being collected.
    QString rewritten(const QString& in_cLine, bool in_bError);
    void addIssue(const QString& in_cText);

    BuildLog& m_cLog;
    QPointer<Parser> m_pParser;
    QString m_cLogName;
};

} // namespace Vrn
} // namespace Morvanth
