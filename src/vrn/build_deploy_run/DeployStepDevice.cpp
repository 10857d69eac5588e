/*
 * Prepares and runs the kit's deploy command for one project and coordinates it with the other
 * device steps of the same run. init() settles the device and the arguments, finalizeSteps()
 * clears what an earlier run left and queues final deploys, doRun() writes the deploy list ahead
 * of the process, and processFinished() turns the result into messages. The steps share one
 * record, deployRun(), which tells a finishing step whose symbol files are still to be rewritten
 * and which were written before. The process parameters hold a copy of the arguments, so a changed
 * deploy list path or all-steps flag needs them built again.
 */
#include "vrn/build_deploy_run/DeployStepDevice.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/DeployStepDeviceConfigWidget.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/build_deploy_run/OverwrittenCode.h"
#include "vrn/build_deploy_run/StepQueue.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"

#include "common/Document.h"
#include "config/Configurations.h"

#include "coreplugin/MessageManager.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace Morvanth {
namespace Vrn {

const char* const DeployStepDevice::kId = "Zelk.ProjectManager.Deploy.Step.Device";

namespace {

// init() and summaryProgram() both use this value, so the command that runs and the one displayed
// are made for the same make type.
const char g_cMakeType[] = "deploy";

// The deploy run under way (GUI thread only): the projects whose device steps are still to run, and the symbol
// files its steps wrote, in order.
struct DeployRun
{
    // Holds one entry per device step, not per project: a project with two device steps is in here
    // twice, and processFinished() takes out one entry at a time. The guarded pointers turn null
    // when a project is closed during the run.
    QList<QPointer<ProjectExplorer::Project>> pending;
    Morvanth::Debugger::ELFlist written;
};

// The record outlives a run and keeps its contents until startDeployRun() replaces it.
DeployRun& deployRun()
{
    static DeployRun s_cRun;
    return s_cRun;
}

// Gives an empty list for a null project, a project without an active target, or an active build
// configuration of another type, so callers can loop over the result without tests.
Morvanth::Debugger::ELFlist symbolFilesOf(ProjectExplorer::Project* in_pProject)
{
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    auto* pBuild = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
    return pBuild ? pBuild->symbolFiles() : Morvanth::Debugger::ELFlist();
}

} // namespace

DeployStepDevice::DeployStepDevice(ProjectExplorer::BuildStepList* in_pList) : DeployStepDevice(in_pList, kId) {}

DeployStepDevice::DeployStepDevice(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId)
    : KitProcessStep(in_pList, in_cId, BuildLog::deploy())
{
    // The second argument of tr() is a hint for translators and is not part of the displayed name.
    setDefaultDisplayName(tr("Using Device", "Device"));
}

bool DeployStepDevice::init()
{
    if (!ProjectExplorer::AbstractProcessStep::init())
        return false;
    // The flag and the list path go into the arguments, so both must be back at their defaults
    // before commandArgumentList() runs below.
    m_bAllSteps = false;
    m_cDeployListPath.clear();
    m_cLastError.clear();
    // This has to come before the arguments are built, as they contain the stored device. The
    // result is not used: a device that does not answer does not make init() fail.
    chooseDevice();
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    const QStringList cArguments = commandArgumentList(true, &cEnvironment);
    return prepare(ToolChain::CommandDeploy, QLatin1String(g_cMakeType), cArguments, cEnvironment);
}

QString DeployStepDevice::activityText() const
{
    return QStringLiteral("Deploying");
}

size_t DeployStepDevice::finalizeStageCount() const
{
    return 3;
}

// Stage 0 resets and records, stage 2 moves steps, and stage 1 is left to the base class. The
// moves are made by device steps of the startup project alone.
void DeployStepDevice::finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                                     QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames)
{
    ProjectExplorer::BuildStep::finalizeSteps(in_nStage, in_cAllSteps, io_cSteps, io_cNames);
    if (in_nStage == 0) {
        // A preview returns before any state is touched, so showing the queue does not disturb
        // deferrals or the record of a run.
        if (StepQueue::previewing())
            return;
        // One step does the reset on behalf of the whole run. If later steps repeated it, they
        // would clear again whatever had been deferred in between.
        if (firstDeviceStep(in_cAllSteps) == this) {
            resetDeviceSteps();
            startDeployRun(in_cAllSteps);
        }
        updateAllSteps(in_cAllSteps);
    } else if (in_nStage == 2 && project() && project() == ProjectExplorer::SessionManager::startupProject()) {
        placeFinalDeploys(in_cAllSteps, io_cSteps, io_cNames);
    }
}

const DeployStepDevice* DeployStepDevice::firstDeviceStep(const QList<const ProjectExplorer::BuildStep*>& in_cSteps)
{
    for (const ProjectExplorer::BuildStep* pStep : in_cSteps) {
        if (auto* pDevice = qobject_cast<const DeployStepDevice*>(pStep))
            return pDevice;
    }
    return nullptr;
}

void DeployStepDevice::resetArguments()
{
    processParameters()->setArguments(commandArgumentList(true, nullptr));
}

void DeployStepDevice::startDeployRun(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps)
{
    // Assigning a fresh record empties both lists at once, so files written by an earlier run
    // cannot count as overwritten in this one.
    deployRun() = DeployRun();
    for (const ProjectExplorer::BuildStep* pStep : in_cAllSteps)
        if (qobject_cast<const DeployStepDevice*>(pStep) && pStep->project())
            deployRun().pending.append(pStep->project());
}

// Every device step that can run forgets the deferrals and deploy list of an earlier run.
void DeployStepDevice::resetDeviceSteps()
{
    // Walks the open projects and not the run's step list, because placeFinalDeploys() can bring
    // in steps that are missing from that list.
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        for (DeployStepDevice* pStep : StepQueue::deviceSteps(StepQueue::deployConfigurations(pProject))) {
            pStep->m_cDeferred.clear();
            pStep->m_cDeployListPath.clear();
            if (auto* pProjectStep = qobject_cast<DeployStepProject*>(pStep))
                pProjectStep->clearDeferral();
            // Comes after the path is cleared; otherwise the command would still name the deploy
            // list of the earlier run.
            pStep->resetArguments();
        }
    }
}

// Set when every project whose active deploy configuration holds a device step has one in the run.
void DeployStepDevice::updateAllSteps(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps)
{
    // Example: projects A and B have device steps in their active deploy configurations and C has
    // none. A run with A alone leaves B over, so the flag stays false; a run with A and B leaves
    // only C, which has nothing to deploy, so it becomes true.
    m_bAllSteps = false;
    QList<ProjectExplorer::Project*> cLeft = ProjectExplorer::SessionManager::projectOrder();
    for (const ProjectExplorer::BuildStep* pStep : in_cAllSteps) {
        if (qobject_cast<const DeployStepDevice*>(pStep))
            cLeft.removeAll(pStep->project());
    }
    for (ProjectExplorer::Project* pProject : qAsConst(cLeft)) {
        ProjectExplorer::Target* pTarget = pProject->activeTarget();
        ProjectExplorer::DeployConfiguration* pActive = pTarget ? pTarget->activeDeployConfiguration() : nullptr;
        if (!StepQueue::deviceSteps({pActive}).isEmpty())
            return;
    }
    m_bAllSteps = true;
    resetArguments();
}

// Final-deploy projects outside the run are deployed behind the last step to the same target.
void DeployStepDevice::placeFinalDeploys(const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                                         QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames)
{
    // Projects already in the run are left where they are; starting with this step's own project
    // keeps it from being queued a second time.
    QSet<const ProjectExplorer::Project*> cInRun{project()};
    for (const ProjectExplorer::BuildStep* pStep : in_cAllSteps) {
        if (qobject_cast<const DeployStepDevice*>(pStep))
            cInRun.insert(pStep->project());
    }
    StepQueue cQueue(io_cSteps, io_cNames);
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        Projects::Project* pFinal = StepQueue::pluginProject(pProject);
        if (!pFinal || cInRun.contains(pProject) || pProject->needsConfiguration())
            continue;
        for (ProjectExplorer::DeployConfiguration* pConfiguration : StepQueue::deployConfigurations(pProject)) {
            ProjectExplorer::BuildConfiguration* pBuild = pConfiguration->target()->activeBuildConfiguration();
            // The option is read for the target's active build configuration, so a project can be
            // a final deploy under one build configuration and not under another.
            if (!pBuild || !(pFinal->configurationFlags(pBuild) & Projects::OptionFinalDeploy))
                continue;
            for (ProjectExplorer::BuildStep* pStep : pConfiguration->stepList()->steps()) {
                if (!pStep->enabled())
                    continue;
                // All enabled steps of the configuration are moved, not just device steps, so
                // other steps in its list go along with the deploy.
                cQueue.placeDeploy(pStep);
                if (StepQueue::previewing())
                    continue;
                // startDeployRun() ran in stage 0 and did not know this step. Without the entry,
                // an earlier deploy would already be judged against symbol files that this project
                // is about to write again.
                if (qobject_cast<DeployStepDevice*>(pStep))
                    deployRun().pending.append(pProject);
                emit addOutput(tr("MOVED FINAL DEPLOY TO END: %1").arg(pProject->displayName()),
                               OutputFormat::NormalMessage);
            }
        }
    }
}

ProjectExplorer::BuildStepConfigWidget* DeployStepDevice::createConfigWidget()
{
    return new DeployStepDeviceConfigWidget(this);
}

QString DeployStepDevice::targetName() const
{
    const ProjectExplorer::DeployConfiguration* pConfiguration = deployConfiguration();
    return pConfiguration ? pConfiguration->displayName() : QString();
}

// Although const, this can write to the project: a name without a stored URI is looked up and the
// result stored, even when the call only serves to display the command line. A deploy
// configuration named like the target takes the project's own lookup instead of the project file's
// entry. The result is empty without a plugin project.
std::string DeployStepDevice::deviceUri() const
{
    auto* pProject = qobject_cast<Projects::Project*>(project());
    if (!pProject)
        return std::string();
    const QString cName = targetName();
    if (cName == Projects::Project::targetName(target()))
        return pProject->deviceURI(target(), true);
    std::string cUri = pProject->projectFile()->deviceURI(cName);
    if (cUri.empty() && !cName.isEmpty()) {
        cUri = pProject->findDeviceURI(cName);
        pProject->setDeviceURI(cName, cUri, false, false);
    }
    return cUri;
}

bool DeployStepDevice::chooseDevice()
{
    auto* pProject = qobject_cast<Projects::Project*>(project());
    const ToolChain* pToolChain = toolChain();
    const QString cName = targetName();
    if (!pProject || !pToolChain || cName.isEmpty())
        return false;
    std::string cUri = deviceUri();
    int nCount = 0;
    // A stored device is the user's choice: one that does not answer stays, and the deploy says why it failed.
    if (!cUri.empty() && cUri != "nodevice")
        return Config::Configurations::instance()->testConnection(pToolChain->devkitPath(true).toStdString(), cUri);
    if (pToolChain->discoverDevice(cUri, nCount)) {
        pProject->setDeviceURI(cName, cUri, false, true);
        return true;
    }
    // The marker is not empty, so for names read from the project file deviceUri() does not start
    // another search.
    pProject->setDeviceURI(cName, "nodevice", false, true);
    return false;
}

QStringList DeployStepDevice::commandArgumentList(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const
{
    return kitArguments(ToolChain::CommandDeploy, in_bFullProjectPath, io_pEnvironment, targetName(), deviceUri(),
                        m_cDeployListPath, m_bAllSteps);
}

QString DeployStepDevice::commandLine(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const
{
    // Arguments are joined without quotes, so one that contains a space looks like two. Code that
    // needs the separate arguments has to take commandArgumentList().
    return commandArgumentList(in_bFullProjectPath, io_pEnvironment).join(QLatin1Char(' '));
}

QString DeployStepDevice::summaryProgram(const QProcessEnvironment& in_cEnvironment) const
{
    const ToolChain* pToolChain = toolChain();
    return pToolChain ? pToolChain->makeCommand(withMakeType(in_cEnvironment, QLatin1String(g_cMakeType)))
                      : QStringLiteral("deploy");
}

void DeployStepDevice::addDeferredStep(ProjectExplorer::BuildStep* in_pStep)
{
    m_cDeferred.append(in_pStep);
}

QList<ProjectExplorer::BuildStep*> DeployStepDevice::deferredSteps() const
{
    QList<ProjectExplorer::BuildStep*> cSteps;
    collectDeferred(cSteps);
    return cSteps;
}

// The output list also serves as the record of visited steps: the recursion continues only from a
// newly added step, so steps deferred to each other cannot loop forever. Example: this step holds
// B and C, and B holds C and D. B is added, then C and D through B, and the direct C is skipped,
// giving B, C, D.
void DeployStepDevice::collectDeferred(QList<ProjectExplorer::BuildStep*>& io_cSteps) const
{
    for (const QPointer<ProjectExplorer::BuildStep>& pStep : m_cDeferred) {
        if (!pStep || pStep == this || io_cSteps.contains(pStep))
            continue;
        io_cSteps.append(pStep);
        if (auto* pDevice = qobject_cast<const DeployStepDevice*>(pStep.data()))
            pDevice->collectDeferred(io_cSteps);
    }
}

// "<project base>_deploy.lst" beside the project file: one entry per deferred project, in order.
bool DeployStepDevice::writeDeployList()
{
    const QFileInfo cProjectFile(project()->projectFilePath().toString());
    // baseName() stops at the first dot, so a project file "pump.v2.xml" gives "pump_deploy.lst".
    const QString cPath = cProjectFile.absoluteDir().filePath(cProjectFile.baseName() + QStringLiteral("_deploy.lst"));
    const ProjectExplorer::BuildConfiguration* pOwn = buildConfiguration();
    emit addOutput(tr("DEFERRED PROJECTS THAT REQUESTED %1(%2):")
                       .arg(project()->displayName(), pOwn ? pOwn->displayName() : QString()),
                   OutputFormat::NormalMessage);
    XML::Document cDocument;
    cDocument.InsertEndChild(cDocument.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* pFiles = cDocument.NewElement("files");
    cDocument.InsertEndChild(pFiles);
    for (ProjectExplorer::BuildStep* pStep : deferredSteps()) {
        ProjectExplorer::BuildConfiguration* pConfiguration = pStep->buildConfiguration();
        // An entry needs the build configuration's name and the project's path, so a step lacking
        // either is left out of the list.
        if (!pConfiguration || !pStep->project())
            continue;
        const ProjectExplorer::DeployConfiguration* pDeploy = pStep->deployConfiguration();
        const QString cTarget = pDeploy ? pDeploy->displayName() : QString();
        const QString cFile = pStep->project()->projectFilePath().toString();
        tinyxml2::XMLElement* pFile = cDocument.NewElement("file");
        pFile->SetAttribute("configuration", pConfiguration->displayName().toUtf8().constData());
        pFile->SetAttribute("target", cTarget.toUtf8().constData());
        pFile->SetText(cFile.toUtf8().constData());
        pFiles->InsertEndChild(pFile);
        emit addOutput(tr("   %1(%2:%3) -> %4")
                           .arg(pStep->project()->displayName(), pConfiguration->displayName(), cTarget,
                                QDir::toNativeSeparators(cFile)),
                       OutputFormat::NormalMessage);
    }
    if (cDocument.SaveFile(QFile::encodeName(cPath).constData(), true) != tinyxml2::XML_SUCCESS) {
        emit addTask(ProjectExplorer::Task(ProjectExplorer::Task::Error,
                                           tr("The deploy list %1 cannot be written.").arg(QDir::toNativeSeparators(cPath)),
                                           Utils::FileName(), -1, ProjectExplorer::Constants::TASK_CATEGORY_DEPLOYMENT));
        return false;
    }
    // Set only after a successful save, so the arguments never name a list that could not be
    // written.
    m_cDeployListPath = cPath;
    processParameters()->setArguments(commandArgumentList(true, nullptr));
    return true;
}

void DeployStepDevice::doRun()
{
    // Stopping here keeps the command from running without the deferred projects. No process will
    // start, so finished(false) has to be emitted by hand to end the step.
    if (!m_cDeferred.isEmpty() && project() && !writeDeployList()) {
        emit finished(false);
        return;
    }
    startRun(tr("DEPLOY STARTED:\n%1 %2\n").arg(processParameters()->command(), processParameters()->prettyArguments()),
             tr("deploy '%1'").arg(project() ? project()->displayName() : QString()));
}

void DeployStepDevice::processStarted()
{
    // The arguments are not rebuilt here, so the choice changes the stored device that later
    // reports read, not the command line.
    chooseDevice();
    KitProcessStep::processStarted();
}

void DeployStepDevice::processFinished(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    KitProcessStep::processFinished(in_nExitCode, in_nStatus);
    // Both tests are needed, as the exit code means nothing after a crash.
    if (in_nStatus == QProcess::NormalExit && in_nExitCode == 0)
        reportOverwrittenCode();
    else
        reportFailure(in_nExitCode, in_nStatus);
    // Done after a failure too; otherwise the project would stay pending and its symbol files
    // would be left out of the checks of later deploys.
    deployRun().pending.removeOne(project());
    if (auto* pManager = Debugger::DebugManager::instance())
        pManager->refreshDevices();
}

// The kit's last error line is the reason a failed deploy gives.
void DeployStepDevice::stdError(const QString& in_cLine)
{
    const QString cLine = in_cLine.trimmed();
    const int nError = cLine.indexOf(QLatin1String("error: "));
    if (!cLine.isEmpty())
        m_cLastError = nError >= 0 ? cLine.mid(nError + 7) : cLine;
    KitProcessStep::stdError(in_cLine);
}

// General Messages: why the deploy failed, and how to choose another device where the kit does not list the
// project's device now.
void DeployStepDevice::reportFailure(int in_nExitCode, QProcess::ExitStatus in_nStatus)
{
    const QString cDevice = QString::fromStdString(deviceUri());
    QString cReason = m_cLastError;
    if (cReason.isEmpty())
        cReason = in_nStatus == QProcess::NormalExit ? tr("the kit's deploy command ended with exit code %1").arg(in_nExitCode)
                                                      : tr("the kit's deploy command crashed");
    m_cLastError.clear();
    const QString cProject = project() ? project()->displayName() : QString();
    if (auto* pManager = Debugger::DebugManager::instance())
        pManager->noteDeployFailure(cProject, cDevice, cReason);
    const ToolChain* pToolChain = toolChain();
    if (!pToolChain || cDevice.isEmpty())
        return;
    const std::string cKit = pToolChain->kitUri().toStdString();
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, true, cKit))
        if (cKit == cEntry.kit && cDevice.toStdString() == cEntry.uri)
            return;
    Core::MessageManager::write(tr("Deploy: the kit does not list the device %1 of the target '%2' of the project "
                                   "'%3' now. Choose another one in the status bar's device selector or on the "
                                   "project's deploy page (Projects mode).")
                                    .arg(cDevice, targetName(), cProject),
                                Core::MessageManager::Flash);
}

// The symbol files this deploy wrote, against those the next session loads and those written before them.
void DeployStepDevice::reportOverwrittenCode()
{
    auto* pConfiguration = qobject_cast<BuildConfiguration*>(buildConfiguration());
    if (!pConfiguration || pConfiguration->symbolFiles().isEmpty())
        return;
    // The files of projects this run deploys later are written again: they are judged when they are.
    Morvanth::Debugger::ELFlist cLoaded = Debugger::DebugManager::buildSymbolFiles();
    // Example: a run deploys A, then B. When A finishes, B is pending and its files are taken out
    // of the comparison; when B finishes, A's files are in the written list and are compared. The
    // step's own project is still pending at this point and has to be excepted.
    for (const QPointer<ProjectExplorer::Project>& pProject : qAsConst(deployRun().pending))
        if (pProject && pProject != project())
            for (const Morvanth::Debugger::ELF& cFile : symbolFilesOf(pProject))
                cLoaded.removeAll(cFile);
    Morvanth::Debugger::ELFlist cOverwritten;
    const QStringList cMessages = OverwrittenCode::messages(pConfiguration->symbolFiles(), cLoaded,
                                                            QString::fromStdString(deviceUri()), &cOverwritten,
                                                            deployRun().written);
    // Added after the comparison, or this deploy's files would be matched against themselves.
    deployRun().written += pConfiguration->symbolFiles();
    for (const QString& cMessage : cMessages)
        Core::MessageManager::write(cMessage, Core::MessageManager::Flash);
    // Needs the list that messages() was given to fill, so the two calls must stay in this order.
    for (const QString& cMessage : OverwrittenCode::noteDeploy(pConfiguration->symbolFiles(), cOverwritten))
        Core::MessageManager::write(cMessage, Core::MessageManager::Flash);
}

} // namespace Vrn
} // namespace Morvanth
