/*
 * Groups the plug-in's host factories as plain members of one object, so that the life of that
 * object is the time for which the host knows them. Declaration order is the order of
 * registration: the tool chain comes first, then build, deploy, run and device, then the editors
 * and the search.
 */
#pragma once

#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/build_deploy_run/BuildStepFactory.h"
#include "vrn/build_deploy_run/CleanStepFactory.h"
#include "vrn/build_deploy_run/DeployConfigurationFactory.h"
#include "vrn/build_deploy_run/DeployStepDeviceFactory.h"
#include "vrn/build_deploy_run/DeployStepProjectFactory.h"
#include "vrn/build_deploy_run/RunConfigurationFactory.h"
#include "vrn/debugger/DeviceFactory.h"
#include "vrn/editors/disassembler/DisassemblerFactory.h"
#include "vrn/editors/find/FindInFilesFactory.h"
#include "vrn/editors/AsmEditorFactory.h"
#include "vrn/editors/HtfEditorFactory.h"
#include "vrn/editors/memory/MemoryViewFactory.h"
#include "vrn/editors/properties/PropertiesEditorFactory.h"
#include "vrn/toolchain/ToolChainFactory.h"

namespace Morvanth::Vrn::Plugin {

// The plug-in's host factories. Each registers itself with the host when made and withdraws when destroyed,
// in the reverse order.
class PluginFactories
{
public:
    // Members are built from here downwards, so a factory that relies on another being registered
    // has to stand below it.
    ToolChainFactory m_cToolChainFactory;
    BuildConfigurationFactory m_cBuildConfigurationFactory;
    BuildStepFactory m_cBuildStepFactory;
    CleanStepFactory m_cCleanStepFactory;
    DeployConfigurationFactory m_cDeployConfigurationFactory;
    DeployStepDeviceFactory m_cDeployStepDeviceFactory;
    DeployStepProjectFactory m_cDeployStepProjectFactory;
    RunConfigurationFactory m_cRunConfigurationFactory;
    // The type id comes from the factory's own constant, which leaves no second copy to keep in
    // step.
    DeviceFactory m_cDeviceFactory{Core::Id(DeviceFactory::typeId)};
    Editors::AsmEditorFactory m_cAsmEditorFactory;
    Editors::DisassemblerFactory m_cDisassemblerFactory;
    Editors::MemoryViewFactory m_cMemoryViewFactory;
    Editors::PropertiesEditorFactory m_cPropertiesEditorFactory;
    Editors::HtfEditorFactory m_cHtfEditorFactory{nullptr};
    // Last of the factories.
    Editors::FindInFilesFactory m_cFindInFilesFactory;
};

} // namespace Morvanth::Vrn::Plugin
