#pragma once

#include "KitModelFixture.h"
#include "TestProjectType.h"

#include "vrn/build_deploy_run/BuildConfigurationFactory.h"
#include "vrn/build_deploy_run/BuildStepFactory.h"
#include "vrn/build_deploy_run/CleanStepFactory.h"
#include "vrn/build_deploy_run/DeployConfigurationFactory.h"
#include "vrn/build_deploy_run/DeployStepDeviceFactory.h"
#include "vrn/build_deploy_run/DeployStepProjectFactory.h"
#include "vrn/build_deploy_run/RunConfigurationFactory.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "projectexplorer/ToolChainManager.h"

#include <QtTest>

// Host kits with the plug-in's tool chain of an installed kit, and test projects with a target on them.
namespace PluginKits {

// The plug-in's factories of build configurations, steps, deploy and run configurations, registered while
// they live.
struct Factories
{
    Morvanth::Vrn::BuildConfigurationFactory build;
    Morvanth::Vrn::BuildStepFactory buildSteps;
    Morvanth::Vrn::CleanStepFactory cleanSteps;
    Morvanth::Vrn::DeployConfigurationFactory deploy;
    Morvanth::Vrn::DeployStepDeviceFactory deviceSteps;
    Morvanth::Vrn::DeployStepProjectFactory projectSteps;
    Morvanth::Vrn::RunConfigurationFactory run;
};

// A host kit whose "C" tool chain is the plug-in's tool chain of the installed kit with the identity, of the
// device type when one is given; null when no such kit is installed.
inline ProjectExplorer::Kit* registerKit(const std::string& in_cIdentity, Core::Id in_cDeviceType = Core::Id())
{
    using namespace ProjectExplorer;
    const Morvanth::Config::Configurations::Kit* pRecord =
        Morvanth::Config::Configurations::instance()->findKit(in_cIdentity);
    if (!pRecord)
        return nullptr;
    auto* pToolChain = new Morvanth::Vrn::ToolChain(QString::fromUtf8(pRecord->info.name), *pRecord,
                                                    ToolChain::AutoDetection);
    if (!ToolChainManager::registerToolChain(pToolChain))
        return nullptr;
    auto pKit = std::make_unique<Kit>();
    pKit->setUnexpandedDisplayName(pToolChain->displayName());
    ToolChainKitInformation::setToolChain(pKit.get(), pToolChain);
    if (in_cDeviceType.isValid())
        DeviceTypeKitInformation::setDeviceTypeId(pKit.get(), in_cDeviceType);
    Kit* pResult = pKit.get();
    return KitManager::registerKit(std::move(pKit)) ? pResult : nullptr;
}

// Installs, in a registry of the folder, fixture kits of the demo kit's compatibility (in folders named after
// the kits) and the demo kit of the folder given, and configures the kit model with a database in the folder.
inline bool installWithDemoKit(const QTemporaryDir& in_cDir, const std::vector<KitModelFixture::KitDraft>& in_cKits,
                               const char* in_pDemoKit)
{
    static const char s_cDemoCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(in_cDir.filePath("registry.json")));
    for (KitModelFixture::KitDraft cKit : in_cKits) {
        cKit.compatibility = s_cDemoCompatibility;
        const std::string cFolder = in_cDir.filePath(QString::fromStdString(cKit.name)).toStdString();
        if (!KitModelFixture::writeKit(cFolder, cKit) || dk_add_kit(cFolder.c_str()) != DK_OK)
            return false;
    }
    return dk_add_kit(in_pDemoKit) == DK_OK
           && Morvanth::Config::Configurations::instance()->configure(in_cDir.filePath("db.xml").toStdString(),
                                                                       s_cDemoCompatibility, true) == DK_OK;
}

// The first usable installed kit's identity.
inline std::string firstKit()
{
    const auto& cKits = Morvanth::Config::Configurations::instance()->kits(false);
    return cKits.empty() ? std::string() : std::string(cKits.front()->info.uri);
}

// Opens a test project listing main.c, written at the path, in the session.
inline ProjectExplorer::Project* openProject(const QString& in_cPath)
{
    const QString cFile = TestProjects::writeTestProject(in_cPath, {"main.c"});
    const QList<ProjectExplorer::Project*> cProjects =
        ProjectExplorer::ProjectExplorerPlugin::openProjects({cFile}).projects();
    return cProjects.size() == 1 ? cProjects[0] : nullptr;
}

// A test project (build configurations "Debug" and "Release") with an active target on the kit.
inline ProjectExplorer::Target* addTarget(ProjectExplorer::Project* in_pProject, ProjectExplorer::Kit* in_pKit)
{
    in_pProject->addTarget(in_pProject->createTarget(in_pKit));
    return in_pProject->activeTarget();
}

} // namespace PluginKits
