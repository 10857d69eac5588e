/*
 * Tells the host which build configurations can be created, as build infos that
 * BuildConfiguration::initialize later turns into records. An existing target is offered the base
 * configurations of its project file, by bare name. A project being set up gets infos that carry
 * full keys, so that initialize tries to copy the records of those keys. The form of the type name
 * thus decides which way initialize takes.
 */
#include "vrn/build_deploy_run/BuildConfigurationFactory.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/Kit.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QFileInfo>

namespace Morvanth {
namespace Vrn {

BuildConfigurationFactory::BuildConfigurationFactory()
{
    registerBuildConfiguration<BuildConfiguration>(BuildConfiguration::kId);
    setSupportedProjectType(Constants::PROJECT_TYPE);
    setSupportedProjectMimeTypeName(QLatin1String(Constants::PROJECT_MIME_TYPE));
}

// Records that share a base yield a single info, in the order in which the bases first turn up.
// Records without a base are passed over, and a project without project file gives an empty list.
QList<ProjectExplorer::BuildInfo> BuildConfigurationFactory::availableBuilds(const ProjectExplorer::Target* in_pParent) const
{
    const Projects::ProjectFile* pFile = in_pParent ? Projects::ProjectFile::ofProject(in_pParent->project()) : nullptr;
    if (!pFile)
        return {};
    QStringList cBases;
    for (const QString& cKey : pFile->configurations().keys()) {
        const QString cBase = pFile->baseConfiguration(cKey);
        if (!cBase.isEmpty() && !cBases.contains(cBase))
            cBases.append(cBase);
    }
    QList<ProjectExplorer::BuildInfo> cInfos;
    for (const QString& cBase : cBases) {
        ProjectExplorer::BuildInfo cInfo(this);
        cInfo.displayName = cBase;
        cInfo.typeName = cBase;
        cInfo.buildDirectory = in_pParent->project()->projectDirectory();
        cInfo.kitId = in_pParent->kit()->id();
        cInfos.append(cInfo);
    }
    return cInfos;
}

// Pending setups win over anything found in the project. Without them the names come from the
// active target's configurations or, if it has none, from the tool chain. A kit without tool chain
// offers nothing, even with setups pending.
QList<ProjectExplorer::BuildInfo> BuildConfigurationFactory::availableSetups(const ProjectExplorer::Kit* in_pKit,
                                                                             const QString& in_cProjectPath) const
{
    const ToolChain* pToolChain = ToolChain::ofKit(in_pKit);
    if (!pToolChain)
        return {};
    Setups cSetups = m_cPending;
    if (cSetups.isEmpty()) {
        ProjectExplorer::Project* pProject =
            ProjectExplorer::SessionManager::projectForFile(Utils::FileName::fromString(in_cProjectPath));
        ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
        // The keys must carry the identity of the kit whose configurations are listed, so the
        // active target's tool chain replaces that of the kit asked about.
        if (pTarget && ToolChain::ofKit(pTarget->kit()))
            pToolChain = ToolChain::ofKit(pTarget->kit());
        const QList<ProjectExplorer::BuildConfiguration*> cExisting =
            pTarget ? pTarget->buildConfigurations() : QList<ProjectExplorer::BuildConfiguration*>();
        QStringList cNames;
        for (ProjectExplorer::BuildConfiguration* pConfiguration : cExisting)
            cNames.append(pConfiguration->displayName());
        // The project may be null here, when no open project belongs to the path.
        if (cExisting.isEmpty())
            cNames = pToolChain->configurationNames(pProject);
        // Same form as BuildConfiguration::keyOf. Both texts go into one arg call, which replaces
        // the markers in a single pass, so a "%2" within the kit's identity is not taken for a
        // marker.
        for (const QString& cName : cNames)
            cSetups.insert(QStringLiteral("%1/%2").arg(pToolChain->kitUri(), cName), cName);
    }
    QList<ProjectExplorer::BuildInfo> cInfos;
    // The build directory is the absolute folder of the project file, the same for every info.
    const Utils::FileName cFolder = Utils::FileName::fromString(QFileInfo(in_cProjectPath).absolutePath());
    for (const QString& cKey : cSetups.keys()) {
        ProjectExplorer::BuildInfo cInfo(this);
        cInfo.typeName = cKey;
        cInfo.displayName = cSetups.value(cKey);
        cInfo.buildDirectory = cFolder;
        cInfo.kitId = in_pKit->id();
        cInfos.append(cInfo);
    }
    return cInfos;
}

} // namespace Vrn
} // namespace Morvanth
