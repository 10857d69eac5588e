#include "vrn/build_deploy_run/BuildStep.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

#include <QFileInfo>

namespace Morvanth {
namespace Vrn {

const char* const BuildStep::kBuildId = "Zelk.Avt.BuildStep";
const char* const BuildStep::kCleanId = "Zelk.Avt.CleanStep";

namespace {

Core::Id stepId(const ProjectExplorer::BuildStepList* in_pList)
{
    return in_pList->id() == ProjectExplorer::Constants::BUILDSTEPS_BUILD ? BuildStep::kBuildId : BuildStep::kCleanId;
}

// A copy of the environment with MAKE_TYPE "build": appended to a value that does not end with it.
QProcessEnvironment withMakeType(const QProcessEnvironment& in_cEnvironment)
{
    QProcessEnvironment cCopy = in_cEnvironment;
    const QString cValue = cCopy.value(QStringLiteral("MAKE_TYPE"));
    if (!cValue.endsWith(QLatin1String("build")))
        cCopy.insert(QStringLiteral("MAKE_TYPE"), cValue + QLatin1String("build"));
    return cCopy;
}

} // namespace

BuildStep::BuildStep(ProjectExplorer::BuildStepList* in_pList, Core::Id)
    : ProjectExplorer::BuildStep(in_pList, stepId(in_pList)),
      m_bClean(in_pList->id() == ProjectExplorer::Constants::BUILDSTEPS_CLEAN)
{
    setDefaultDisplayName(tr("Build Project"));
    setDisplayName(m_bClean ? QStringLiteral("Clean Project") : QStringLiteral("Build Project"));
}

bool BuildStep::init()
{
    ProjectExplorer::BuildConfiguration* pConfiguration = buildConfiguration();
    const ToolChain* pToolChain = target() ? ToolChain::ofKit(target()->kit()) : nullptr;
    if (!pConfiguration)
        emit addTask(ProjectExplorer::Task::buildConfigurationMissingTask());
    if (!pToolChain)
        emit addTask(ProjectExplorer::Task::compilerMissingTask());
    if (!pConfiguration || !pToolChain)
        return false;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    m_cArguments = commandLine(true, &cEnvironment);
    m_cProgram = pToolChain->makeCommand(withMakeType(cEnvironment));
    return true;
}

QString BuildStep::activityText() const
{
    return m_bClean ? tr("Cleaning") : tr("Building");
}

size_t BuildStep::finalizeStageCount() const
{
    return 3;
}

// The queue stays as the host made it for now: final builds are moved with the queue finalisation.
void BuildStep::finalizeSteps(size_t, const QList<const ProjectExplorer::BuildStep*>&, QList<ProjectExplorer::BuildStep*>&,
                              QStringList&)
{
}

QString BuildStep::commandLine(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const
{
    const ToolChain* pToolChain = target() ? ToolChain::ofKit(target()->kit()) : nullptr;
    ProjectExplorer::BuildConfiguration* pConfiguration = buildConfiguration();
    if (!pToolChain || !pConfiguration)
        return QString();
    const QString cProjectFile = project()->projectFilePath().toString();
    const QString cProject = in_bFullProjectPath ? cProjectFile : QFileInfo(cProjectFile).fileName();
    return pToolChain->commandArguments(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, project(),
                                        Projects::WorkspaceManager::instance()->fileName().toStdString(),
                                        cProject.toStdString(), pConfiguration->displayName().toStdString(),
                                        std::string(), io_pEnvironment, std::string(), std::string(), false);
}

QString BuildStep::summaryProgram(const QProcessEnvironment& in_cEnvironment) const
{
    const ToolChain* pToolChain = target() ? ToolChain::ofKit(target()->kit()) : nullptr;
    return pToolChain ? pToolChain->makeCommand(withMakeType(in_cEnvironment)) : QStringLiteral("build");
}

void BuildStep::doRun()
{
    if (auto* pConfiguration = qobject_cast<BuildConfiguration*>(buildConfiguration()))
        pConfiguration->clearSymbolFiles();
    emit addOutput(tr("Kit commands cannot be run by this version: %1 %2").arg(m_cProgram, m_cArguments),
                   OutputFormat::ErrorMessage);
    emit finished(false);
}

} // namespace Vrn
} // namespace Morvanth
