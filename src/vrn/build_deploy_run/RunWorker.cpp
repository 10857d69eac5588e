/*
 * Turns a run in debug mode into a session of the debug manager. start() relies on startSession(),
 * which checks the run bit, asks about network files, lets chooseDevice() settle the device,
 * gathers the symbol files and connects. Each step that fails has already ended the run when it
 * returns. stop() ends the session with the run, and a device that disconnects ends the run;
 * m_bSessionGone links the two, so that a session lost with its device is not stopped again.
 */
#include "vrn/build_deploy_run/RunWorker.h"

#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/SymbolManager.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/RunControl.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include "coreplugin/IOutputPane.h"
#include "extensionsystem/PluginManager.h"

#include <QMessageBox>
#include <memory>
#include <vector>

namespace Morvanth {
namespace Vrn {

// Without a debug manager the engine stays null too, and startSession() then ends the run at its
// first test.
RunWorker::RunWorker(ProjectExplorer::RunControl* in_pRunControl)
    : ProjectExplorer::RunWorker(in_pRunControl), m_pDebugManager(Debugger::DebugManager::instance()),
      m_pDebugEngine(m_pDebugManager ? m_pDebugManager->debugEngine() : nullptr)
{
    setObjectName(QStringLiteral("Morvanth::Vrn::RunWorker"));
}

void RunWorker::addFactory(const ProjectExplorer::RunWorkerFactory::Constraint& in_cConstraint)
{
    // The host's factory list is made first so that it outlives the factories held here.
    ProjectExplorer::RunWorkerFactory::allRunWorkerFactories();
    // The vector owns the factories until the process ends. It holds pointers, so a factory keeps
    // its address when the vector grows.
    static std::vector<std::unique_ptr<ProjectExplorer::RunWorkerFactory>> s_cFactories;
    s_cFactories.push_back(std::make_unique<ProjectExplorer::RunWorkerFactory>());
    ProjectExplorer::RunWorkerFactory* pFactory = s_cFactories.back().get();
    pFactory->setProducer([](ProjectExplorer::RunControl* in_pControl) { return new RunWorker(in_pControl); });
    pFactory->addSupportedRunMode(ProjectExplorer::Constants::DEBUG_RUN_MODE);
    pFactory->addConstraint(in_cConstraint);
}

void RunWorker::start()
{
    // Nothing to report here: startSession() has already told the run control how the run ended.
    if (!startSession())
        return;
    connect(m_pDebugEngine.data(), &Morvanth::Debugger::DebugEngine::deviceDisconnected, this,
            &RunWorker::onDeviceDisconnected, Qt::UniqueConnection);
    // The panes are recognised by their displayed, translated names; a pane with another name
    // stays as it is.
    const QStringList cHidden{tr("Compile Output"), tr("Issues")};
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto* pPane = qobject_cast<Core::IOutputPane*>(pObject); pPane && cHidden.contains(pPane->displayName()))
            pPane->hidePage();
    ProjectExplorer::RunWorker::start();
}

// Every way out without a session ends the run, so that Run is offered again.
bool RunWorker::startSession()
{
    auto* pProject = qobject_cast<Projects::Project*>(runControl()->project());
    ProjectExplorer::Target* pActive = pProject ? pProject->activeTarget() : nullptr;
    ProjectExplorer::BuildConfiguration* pBuild = pActive ? pActive->activeBuildConfiguration() : nullptr;
    // Tested before the run bit because the text about a skipped run is reported through the
    // engine.
    if (!m_pDebugEngine) {
        reportStopped();
        return false;
    }
    // Flags of 4 give 4 & 8 = 0 and skip the run. Without an active build configuration there is
    // no bit to test, and the run goes on.
    if (pBuild && !(pProject->configurationFlags(pBuild) & RunConfiguration::runFlag)) {
        m_pDebugEngine->reportError(nullptr, tr("Skipping run debugger for '%1'").arg(pProject->displayName()).toStdString(),
                                    nullptr);
        reportStopped();
        return false;
    }
    auto* pConfiguration = qobject_cast<RunConfiguration*>(runControl()->runConfiguration());
    ProjectExplorer::Target* pTarget = pConfiguration ? pConfiguration->target() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    // From here the project is the one of the run configuration's target. It becomes null for a
    // foreign configuration, a missing target or a kit without the tool chain, so a single test
    // covers them all.
    pProject = pToolChain ? qobject_cast<Projects::Project*>(pTarget->project()) : nullptr;
    if (!pProject) {
        reportStopped();
        return false;
    }
    ProjectExplorer::SessionManager::setStartupProject(pProject);
    // The question appears only for projects with network files; any answer but Yes, closing the
    // box included, ends the run.
    if (pProject->hasNetworkFiles()
        && QMessageBox::question(nullptr, tr("Start Debugging"),
                                 tr("The project you're about to debug has files stored on the network.  This may "
                                    "adversely effect debugging performance.<br/><br/>Are you sure you wish to continue?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes) {
        reportStopped();
        return false;
    }
    // The question ran a nested loop: everything is looked up again.
    pConfiguration = qobject_cast<RunConfiguration*>(runControl()->runConfiguration());
    pTarget = pConfiguration ? pConfiguration->target() : nullptr;
    pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    std::string cDevice;
    // The order matters: chooseDevice() uses the run configuration's target without a test, and a
    // tool chain found just above proves that both exist.
    if (!pToolChain || !m_pDebugManager || !m_pDebugEngine || !chooseDevice(pToolChain, cDevice)) {
        reportStopped();
        return false;
    }
    const std::string cKit = pToolChain->kitUri().toStdString();
    Morvanth::Debugger::ELFlist cFiles = Debugger::DebugManager::buildSymbolFiles();
    // The last build's files take precedence; only when there are none does the session get the
    // files the engine's symbol manager already holds.
    if (cFiles.isEmpty()) {
        Morvanth::Debugger::SymbolManager* pSymbols = m_pDebugEngine->symbolManager();
        for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i)
            if (const Morvanth::Debugger::SymbolFile* pFile = pSymbols->symbolFile(i))
                cFiles.append({pFile->core, pFile->elfPath});
    }
    if (m_pDebugManager->startSession(cKit, cDevice, cFiles, deviceOptions(cKit, cDevice), false))
        return true;
    if (m_pDebugEngine)
        m_pDebugEngine->reportError(nullptr, tr("Failed to connect to: %1").arg(QString::fromStdString(cDevice)).toStdString(),
                                    nullptr);
    // A refused connection is the one exit here reported as a failure; the others merely report
    // the run as stopped.
    reportFailure(tr("Failed to connect to: %1").arg(QString::fromStdString(cDevice)));
    return false;
}

// Gives the device of the run's target: the stored one if it answers, else, when none is stored, a
// discovered one. False means that the run must not go on.
bool RunWorker::chooseDevice(const ToolChain* in_pToolChain, std::string& out_cDeviceURI)
{
    auto* pProject = qobject_cast<Projects::Project*>(in_pToolChain ? runControl()->project() : nullptr);
    ProjectExplorer::Target* pTarget = runControl()->runConfiguration()->target();
    if (!pProject)
        return false;
    const QString cTargetName = Projects::Project::targetName(pTarget);
    out_cDeviceURI = pProject->deviceURI(pTarget, false);
    // Without a target name a discovered device could not be stored, so the URI is taken as it is,
    // untested and possibly empty.
    if (cTargetName.isEmpty())
        return true;
    bool bUsable = true;
    // A stored device that does not answer stays the project's; the session fails on it and says why and how to
    // choose another.
    std::string cReason;
    // Only a real URI is tested; an empty one and "nodevice" both mean that no device is stored
    // and lead to the discovery below.
    if (!out_cDeviceURI.empty() && out_cDeviceURI != "nodevice"
        && !Config::Configurations::instance()->testConnection(in_pToolChain->devkitPath(true).toStdString(),
                                                              out_cDeviceURI, &cReason)) {
        if (m_pDebugEngine)
            m_pDebugEngine->reportError(
                nullptr,
                tr("The device %1 of the target '%2' does not answer (%4); the project '%3' keeps it. Choose another "
                   "one in the status bar's device selector or on the project's deploy page.")
                    .arg(QString::fromStdString(out_cDeviceURI), cTargetName, pProject->displayName(),
                         QString::fromStdString(cReason))
                    .toStdString(),
                nullptr);
        return false;
    }
    if (out_cDeviceURI.empty() || out_cDeviceURI == "nodevice") {
        // Cleared so that a leftover "nodevice" cannot pass the test for an empty result after the
        // discovery.
        out_cDeviceURI.clear();
        int nCount = 0;
        if (!in_pToolChain->discoverDevice(out_cDeviceURI, nCount) || out_cDeviceURI.empty())
            return false;
        // Stored under the target's name, so that the next run finds the device and tests it
        // instead of searching again.
        pProject->setDeviceURI(cTargetName, out_cDeviceURI, false, false);
        bUsable = true;
    }
    return bUsable;
}

std::uint32_t RunWorker::deviceOptions(const std::string& in_cKitURI, const std::string& in_cDeviceURI)
{
    const QString cKit = QString::fromStdString(in_cKitURI);
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, false, in_cKitURI)) {
        // The kit is compared without regard to case, the device URI exactly. Bit 0x10 comes from
        // the supported options and the rest from the defaults: defaults 0x03 with supported 0x30
        // give 0x13, while defaults 0x13 with supported 0x03 give 0x03. A device that is not
        // listed gets 0.
        if (QString::fromUtf8(cEntry.kit).compare(cKit, Qt::CaseInsensitive) == 0 && in_cDeviceURI == cEntry.uri)
            return (cEntry.defaults & ~0x10u) | (cEntry.supported & 0x10u);
    }
    return 0;
}

void RunWorker::stop()
{
    // After a disconnect the session is already gone, and only the run itself is left to stop.
    if (m_pDebugManager && !m_bSessionGone)
        m_pDebugManager->stopSession(true);
    ProjectExplorer::RunWorker::stop();
}

void RunWorker::onDeviceDisconnected()
{
    // Set before initiateStop(), so that the stop() it leads to finds the flag and leaves the
    // session alone.
    m_bSessionGone = true;
    initiateStop();
    if (m_pDebugEngine)
        m_pDebugEngine->symbolManager()->removeSymbolFileFromDevice();
}

} // namespace Vrn
} // namespace Morvanth
