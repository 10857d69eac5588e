/*
 * Ties a run configuration to state kept elsewhere: the run bit is read from and written to the
 * project's record for the active build configuration, and symbol files are passed on to the debug
 * manager. The constructors all end in the one that takes an id; the one for restored
 * configurations also registers the worker factory.
 */
#include "vrn/build_deploy_run/RunConfiguration.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/RunConfigurationWidget.h"
#include "vrn/build_deploy_run/RunWorker.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/Project.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/Target.h"

#include <utility>

namespace Morvanth {
namespace Vrn {

const char* const RunConfiguration::kId = "Zelk.Vrn.Run.RunConfig";

RunConfiguration::RunConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId)
    : ProjectExplorer::RunConfiguration(in_pTarget, in_cId)
{
    setDefaultDisplayName(tr("Default"));
}

// The source serves only to select this overload; nothing is read from it.
RunConfiguration::RunConfiguration(ProjectExplorer::Target* in_pTarget, RunConfiguration*)
    : RunConfiguration(in_pTarget, Core::Id(kId))
{
}

RunConfiguration::RunConfiguration(ProjectExplorer::Target* in_pTarget) : RunConfiguration(in_pTarget, Core::Id(kId))
{
    addDeviceTypeWorkerFactory();
}

// One for the whole run of the IDE, however many configurations are restored.
void RunConfiguration::addDeviceTypeWorkerFactory()
{
    static bool s_bAdded = false;
    // exchange() sets the flag and hands back its old value, so the first call gets false and goes
    // on, and later ones return.
    if (std::exchange(s_bAdded, true))
        return;
    RunWorker::addFactory([](ProjectExplorer::RunConfiguration* in_pConfiguration) {
        ProjectExplorer::Target* pTarget = in_pConfiguration->target();
        return pTarget && ProjectExplorer::DeviceTypeKitInformation::deviceTypeId(pTarget->kit())
                              == Core::Id(Constants::DEVICE_TYPE);
    });
}

QWidget* RunConfiguration::createConfigurationWidget()
{
    // A kit without the plug-in's tool chain gets no page.
    if (!ToolChain::ofKit(target()->kit()))
        return nullptr;
    return new RunConfigurationWidget(this);
}

bool RunConfiguration::skipRun() const
{
    auto* pProject = qobject_cast<Projects::Project*>(project());
    ProjectExplorer::BuildConfiguration* pBuild = pProject ? target()->activeBuildConfiguration() : nullptr;
    // With flags 12, 12 & 8 is 8 and the run goes ahead; with 4 the result is 0 and it is skipped.
    return !pBuild || !(pProject->configurationFlags(pBuild) & runFlag);
}

void RunConfiguration::setSkipRun(bool in_bSkip)
{
    auto* pProject = qobject_cast<Projects::Project*>(project());
    ProjectExplorer::BuildConfiguration* pBuild = pProject ? target()->activeBuildConfiguration() : nullptr;
    if (!pBuild)
        return;
    const std::uint8_t nBits = pProject->configurationFlags(pBuild);
    // Only the run bit changes: skipping turns 12 into 4, and not skipping turns 4 back into 12.
    pProject->setConfigurationFlags(pBuild, in_bSkip ? nBits & ~runFlag : nBits | runFlag);
}

void RunConfiguration::updateSymbols(const Morvanth::Debugger::ELFlist& in_cFiles, bool in_bLastBuild)
{
    Debugger::DebugManager* pManager = Debugger::DebugManager::instance();
    // The build's list is set through a static call and needs no manager object; the session list
    // needs both the manager and a project that can name the device.
    if (in_bLastBuild) {
        Debugger::DebugManager::setBuildSymbolFiles(in_cFiles);
        return;
    }
    if (auto* pProject = qobject_cast<Projects::Project*>(project()); pProject && pManager)
        pManager->setSessionSymbolFiles(pProject->deviceURI(target(), false), in_cFiles);
}

} // namespace Vrn
} // namespace Morvanth
