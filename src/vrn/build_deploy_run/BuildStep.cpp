#include "vrn/build_deploy_run/BuildStep.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"

namespace Morvanth {
namespace Vrn {

const char* const BuildStep::kBuildId = "Zelk.Avt.BuildStep";
const char* const BuildStep::kCleanId = "Zelk.Avt.CleanStep";

namespace {

const char g_cMakeType[] = "build";

Core::Id stepId(const ProjectExplorer::BuildStepList* in_pList)
{
    return in_pList->id() == ProjectExplorer::Constants::BUILDSTEPS_BUILD ? BuildStep::kBuildId : BuildStep::kCleanId;
}

} // namespace

BuildStep::BuildStep(ProjectExplorer::BuildStepList* in_pList, Core::Id)
    : KitProcessStep(in_pList, stepId(in_pList), BuildLog::build()),
      m_bClean(in_pList->id() == ProjectExplorer::Constants::BUILDSTEPS_CLEAN)
{
    setDefaultDisplayName(tr("Build Project"));
    setDisplayName(m_bClean ? QStringLiteral("Clean Project") : QStringLiteral("Build Project"));
}

bool BuildStep::init()
{
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    const QStringList cArguments = kitArguments(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, true,
                                                &cEnvironment, QString(), std::string(), QString(), false);
    if (!prepare(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, QLatin1String(g_cMakeType), cArguments,
                 cEnvironment))
        return false;
    setIgnoreReturnValue(m_bClean);
    QString cFolder, cBase;
    logPlace(cFolder, cBase);
    BuildLog::prune(cFolder, cBase, BuildLog::now());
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

ProjectExplorer::BuildStepConfigWidget* BuildStep::createConfigWidget()
{
    return new BuildStepConfigWidget(this);
}

QString BuildStep::commandLine(bool in_bFullProjectPath, QProcessEnvironment* io_pEnvironment) const
{
    return kitArguments(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, in_bFullProjectPath,
                        io_pEnvironment, QString(), std::string(), QString(), false)
        .join(QLatin1Char(' '));
}

QString BuildStep::summaryProgram(const QProcessEnvironment& in_cEnvironment) const
{
    const ToolChain* pToolChain = toolChain();
    return pToolChain ? pToolChain->makeCommand(withMakeType(in_cEnvironment, QLatin1String(g_cMakeType)))
                      : QStringLiteral("build");
}

void BuildStep::doRun()
{
    startRun(tr("BUILD STARTED:\n%1 %2\n").arg(processParameters()->command(), processParameters()->prettyArguments()));
}

} // namespace Vrn
} // namespace Morvanth
