/*
 * Runs a command of the kit's tool chain as a build step and passes its output through the kit's
 * parser to the log and the base class. prepare checks that the command can be run, sets the
 * process parameters, installs the parser and picks the log name; startRun builds on all of that
 * and starts the process. Output lines of both channels go through rewritten. processFinished
 * closes the log and drops the parser, so a further run needs prepare again.
 */
#include "vrn/build_deploy_run/KitProcessStep.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/Parser.h"

#include "config/Configurations.h"

#include "projectexplorer/BuildManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

#include "coreplugin/IOutputPane.h"

#include "extensionsystem/PluginManager.h"

#include <QDir>
#include <QFileInfo>

namespace Morvanth {
namespace Vrn {

KitProcessStep::KitProcessStep(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId, BuildLog& in_cLog)
    : ProjectExplorer::AbstractProcessStep(in_pList, in_cId), m_cLog(in_cLog)
{
}

// Works on a copy, so the caller's environment does not gain the variable.
QProcessEnvironment KitProcessStep::withMakeType(const QProcessEnvironment& in_cEnvironment, const QString& in_cType)
{
    QProcessEnvironment cCopy = in_cEnvironment;
    cCopy.insert(QStringLiteral("MAKE_TYPE"), in_cType);
    return cCopy;
}

ToolChain* KitProcessStep::toolChain() const
{
    return target() ? ToolChain::ofKit(target()->kit()) : nullptr;
}

// The workspace file decides the place; without one the project file does. baseName stops at the
// first dot, so shop.main.pro gives shop. Both results are empty when neither file is known, and
// prepare then sets no log name.
void KitProcessStep::logPlace(QString& out_cFolder, QString& out_cBase) const
{
    const QString cWorkspace = Projects::WorkspaceManager::instance()->fileName();
    const QFileInfo cFile(cWorkspace.isEmpty() && project() ? project()->projectFilePath().toString() : cWorkspace);
    out_cFolder = cFile.fileName().isEmpty() ? QString() : cFile.absolutePath();
    out_cBase = cFile.baseName();
}

// An empty list can mean that the tool chain or the project is missing. A missing build
// configuration does not stop the call: its name is passed as an empty string.
QStringList KitProcessStep::kitArguments(ToolChain::CommandKind in_nKind, bool in_bFullProjectPath,
                                         QProcessEnvironment* io_pEnvironment, const QString& in_cTarget,
                                         const std::string& in_cDevice, const QString& in_cDeployList,
                                         bool in_bAllSteps) const
{
    const ToolChain* pToolChain = toolChain();
    if (!pToolChain || !project())
        return QStringList();
    const QString cProjectFile = project()->projectFilePath().toString();
    const QString cProject = in_bFullProjectPath ? cProjectFile : QFileInfo(cProjectFile).fileName();
    const ProjectExplorer::BuildConfiguration* pConfiguration = buildConfiguration();
    return pToolChain->commandArgumentList(
        in_nKind, project(), Projects::WorkspaceManager::instance()->fileName().toStdString(), cProject.toStdString(),
        pConfiguration ? pConfiguration->displayName().toStdString() : std::string(), in_cTarget.toStdString(),
        io_pEnvironment, in_cDevice, in_cDeployList.toStdString(), in_bAllSteps);
}

bool KitProcessStep::prepare(ToolChain::CommandKind in_nKind, const QString& in_cMakeType, const QStringList& in_cArguments,
                             const QProcessEnvironment& in_cEnvironment)
{
    const ToolChain* pToolChain = toolChain();
    const ProjectExplorer::BuildConfiguration* pConfiguration = buildConfiguration();
    // Both missing parts are reported before giving up, so the user sees them together.
    if (!pConfiguration)
        emit addTask(ProjectExplorer::Task::buildConfigurationMissingTask());
    if (!pToolChain)
        emit addTask(ProjectExplorer::Task::compilerMissingTask());
    if (!pConfiguration || !pToolChain)
        return false;
    if (!Config::Configurations::instance()->findKit(pToolChain->kitUri().toStdString())) {
        addIssue(tr("The kit %1 (%2) is not installed: its \"%3\" command cannot be run.")
                     .arg(pToolChain->kitName(), pToolChain->kitUri(), in_cMakeType));
        return false;
    }
    // MAKE_TYPE is added only for the choice of the program; the process itself gets
    // in_cEnvironment as it was passed.
    const QString cProgram = pToolChain->makeCommand(withMakeType(in_cEnvironment, in_cMakeType));
    // This text stands for a command the kit does not have, so it must be caught before it is set
    // as the program to run.
    if (cProgram == QLatin1String("missing-command")) {
        addIssue(tr("The kit %1 (%2) has no \"%3\" command.").arg(pToolChain->kitName(), pToolChain->kitUri(), in_cMakeType));
        return false;
    }
    const QString cFolder = pConfiguration->buildDirectory().toString();
    ProjectExplorer::ProcessParameters* pParameters = processParameters();
    pParameters->setCommand(QDir::fromNativeSeparators(cProgram));
    pParameters->setArguments(in_cArguments);
    pParameters->setEnvironment(in_cEnvironment);
    pParameters->setWorkingDirectory(cFolder);
    // Comes after the setters, as it resolves what they stored.
    pParameters->resolveAll();

    installParser(pToolChain->outputParser(), cFolder);

    QString cLogFolder, cBase;
    logPlace(cLogFolder, cBase);
    // Any kind other than CommandDeploy is logged as a build.
    m_cLogName = cLogFolder.isEmpty() ? QString()
                                      : BuildLog::fileName(in_nKind == ToolChain::CommandDeploy ? BuildLog::Deploy : BuildLog::Build,
                                                           cLogFolder, cBase, BuildLog::now());
    return true;
}

void KitProcessStep::installParser(ProjectExplorer::IOutputParser* in_pParser, const QString& in_cFolder)
{
    in_pParser->setWorkingDirectory(in_cFolder);
    // The cast gives null for a parser of another type; rewritten then passes the lines on
    // unchanged.
    m_pParser = qobject_cast<Parser*>(in_pParser);
    if (m_pParser)
        m_pParser->setProject(project());
    setOutputParser(in_pParser);
    outputParser()->setWorkingDirectory(in_cFolder);
}

void KitProcessStep::startRun(const QString& in_cStartMessage, const QString& in_cWhy)
{
    auto* pConfiguration = qobject_cast<BuildConfiguration*>(buildConfiguration());
    // Reports finished(false) itself, since no process is started that could lead to it.
    if (!pConfiguration) {
        emit addOutput(tr("%1 needs a build configuration of a kit project.").arg(displayName()), OutputFormat::ErrorMessage);
        emit finished(false);
        return;
    }
    // The message names what the user asked for, not the step of a dependency that happens to run first.
    const QString cRequest = ProjectExplorer::BuildManager::currentRequest();
    if (auto* pManager = Debugger::DebugManager::instance())
        pManager->stopSessionToRun(cRequest.isEmpty() ? in_cWhy : cRequest);
    pConfiguration->clearSymbolFiles();
    // The kit's parser may sit below others in the chain; the first one found gets the
    // configuration and ends the search.
    for (ProjectExplorer::IOutputParser* pParser = outputParser(); pParser; pParser = pParser->childParser()) {
        if (auto* pKitParser = qobject_cast<Parser*>(pParser)) {
            pKitParser->setBuildConfiguration(pConfiguration);
            break;
        }
    }
    // The pane is looked up among the plug-in manager's objects by its translated title, so both
    // texts must agree for it to be shown.
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects()) {
        auto* pPane = qobject_cast<Core::IOutputPane*>(pObject);
        if (pPane && pPane->displayName() == tr("Compile Output"))
            pPane->showPage(Core::IOutputPane::ModeSwitch);
    }
    stdOutput(in_cStartMessage);
    // Open before the start: the process's first lines may come before the news that it started.
    m_cLog.open(m_cLogName);
    ProjectExplorer::AbstractProcessStep::doRun();
}

// The run printed its own start message.
void KitProcessStep::processStarted()
{
}

void KitProcessStep::processStartupFailed()
{
    // A process that fails to start does not finish either, so the log opened by startRun is
    // closed here.
    m_cLog.close();
    ProjectExplorer::AbstractProcessStep::processStartupFailed();
}

void KitProcessStep::processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    // The base class goes first, so lines it still sends out find the log open and the parser in
    // place.
    ProjectExplorer::AbstractProcessStep::processFinished(in_nExitCode, in_nStatus);
    m_cLog.close();
    m_pParser.clear();
}

// Gives the parser a copy of the line to work on; the log and the caller both get the result, so
// they hold the same text.
QString KitProcessStep::rewritten(const QString& in_cLine, bool in_bError)
{
    QString cLine = in_cLine;
    if (m_pParser && in_bError)
        m_pParser->parseErrorOutput(cLine);
    else if (m_pParser)
        m_pParser->parseXmlOutput(cLine);
    m_cLog.write(cLine);
    return cLine;
}

void KitProcessStep::stdOutput(const QString& in_cLine)
{
    ProjectExplorer::AbstractProcessStep::stdOutput(rewritten(in_cLine, false));
}

void KitProcessStep::stdError(const QString& in_cLine)
{
    ProjectExplorer::AbstractProcessStep::stdError(rewritten(in_cLine, true));
}

// The empty file name and line -1 mark an issue that belongs to the kit and not to a place in a
// source file.
void KitProcessStep::addIssue(const QString& in_cText)
{
    emit addTask(ProjectExplorer::Task(ProjectExplorer::Task::Error, in_cText, Utils::FileName(), -1,
                                       ProjectExplorer::Constants::TASK_CATEGORY_BUILDSYSTEM));
}

} // namespace Vrn
} // namespace Morvanth
