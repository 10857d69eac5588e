/*
 * Makes run configurations for targets whose kit has the plug-in's tool chain: new ones, copies
 * from the project's active target, or ones restored from a saved map. The configuration a method
 * returns is not added to the target here; only the further copies are.
 */
#include "vrn/build_deploy_run/RunConfigurationFactory.h"

#include "vrn/build_deploy_run/Constants.h"
#include "vrn/build_deploy_run/RunConfiguration.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/Target.h"

namespace Morvanth {
namespace Vrn {

const char* const RunConfigurationFactory::kId = RunConfiguration::kId;

RunConfigurationFactory::RunConfigurationFactory()
{
    registerRunConfiguration<RunConfiguration>(kId);
    addSupportedProjectType(Constants::PROJECT_TYPE);
    setDisplayName(QStringLiteral("Run on Device"));
}

QList<ProjectExplorer::RunConfigurationCreationInfo>
RunConfigurationFactory::availableCreators(ProjectExplorer::Target* in_pParent) const
{
    if (!in_pParent || !ToolChain::ofKit(in_pParent->kit()))
        return {};
    return ProjectExplorer::RunConfigurationFactory::availableCreators(in_pParent);
}

ProjectExplorer::RunConfiguration* RunConfigurationFactory::create(ProjectExplorer::Target* in_pParent, Core::Id in_cId) const
{
    ProjectExplorer::Project* pProject = in_pParent ? in_pParent->project() : nullptr;
    if (!pProject)
        return nullptr;
    ProjectExplorer::Target* pActive = pProject->activeTarget();
    // Without another active target there is nothing to copy, so a fresh configuration with the
    // given id is made.
    if (!pActive || pActive == in_pParent)
        return new RunConfiguration(in_pParent, in_cId);
    QList<RunConfiguration*> cCopies;
    for (ProjectExplorer::RunConfiguration* pSource : pActive->runConfigurations()) {
        auto* pOwn = qobject_cast<RunConfiguration*>(pSource);
        if (!pOwn)
            continue;
        auto* pCopy = new RunConfiguration(in_pParent, pOwn);
        pCopy->setDisplayName(pOwn->displayName());
        cCopies.append(pCopy);
    }
    // Starts at 1 because the first copy is returned: of three copies, numbers 1 and 2 are added
    // here and number 0 is left to the caller.
    for (int i = 1; i < cCopies.size(); ++i)
        in_pParent->addRunConfiguration(cCopies.at(i));
    // value(0) gives null for an empty list, which happens when the active target has no
    // configuration of this class.
    return cCopies.value(0);
}

ProjectExplorer::RunConfiguration* RunConfigurationFactory::restore(ProjectExplorer::Target* in_pParent,
                                                                   const QVariantMap& in_cMap) const
{
    if (!in_pParent)
        return nullptr;
    auto* pConfiguration = new RunConfiguration(in_pParent);
    // On failure the caller gets only null and could not free the object, so it is deleted here.
    if (!pConfiguration->fromMap(in_cMap)) {
        delete pConfiguration;
        return nullptr;
    }
    return pConfiguration;
}

} // namespace Vrn
} // namespace Morvanth
