/*
 * Runs the kit's build or clean command through one step class, the kind being fixed by the step
 * list that owns the step. init() collects arguments and environment, prepares the process and
 * prunes old logs; doRun() then starts what was prepared. While a run is planned, finalizeSteps()
 * reorders the queue so that projects flagged as final build come last. The display methods use
 * the same kit calls as init(), so the summary follows the command.
 */
#include "vrn/build_deploy_run/BuildStep.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/StepQueue.h"
#include "vrn/projects/Project.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"

#include <QSet>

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

// The id argument is ignored: stepId() derives the id from the list, so a step cannot carry the
// build id in a clean list.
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
    // kitArguments() gets the environment by pointer and may change it, so it runs before
    // prepare(), which takes that same environment.
    const QStringList cArguments = kitArguments(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, true,
                                                &cEnvironment, QString(), std::string(), QString(), false);
    if (!prepare(m_bClean ? ToolChain::CommandClean : ToolChain::CommandBuild, QLatin1String(g_cMakeType), cArguments,
                 cEnvironment))
        return false;
    // A clean command that ends with an error code does not fail the step; a build command that
    // does so fails it.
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

// Stage 1: the build steps of final-build projects of the run go directly behind the last of the other
// plug-in build and clean steps, in their own order.
void BuildStep::finalizeSteps(size_t in_nStage, const QList<const ProjectExplorer::BuildStep*>& in_cAllSteps,
                              QList<ProjectExplorer::BuildStep*>& io_cSteps, QStringList& io_cNames)
{
    // Just the startup project's build step goes on, so the steps of other projects do not repeat
    // the moves.
    if (in_nStage != 1 || m_bClean || !project() || project() != ProjectExplorer::SessionManager::startupProject())
        return;
    // A final-build project with no plug-in step in this run is not pulled into it.
    QSet<const ProjectExplorer::Project*> cInRun{project()};
    for (const ProjectExplorer::BuildStep* pStep : in_cAllSteps) {
        if (qobject_cast<const BuildStep*>(pStep))
            cInRun.insert(pStep->project());
    }
    int nPosition = -1;
    for (int i = 0; i < io_cSteps.size(); ++i) {
        if (qobject_cast<const BuildStep*>(io_cSteps.at(i)))
            nPosition = i;
    }
    StepQueue cQueue(io_cSteps, io_cNames);
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        ProjectExplorer::BuildConfiguration* pConfiguration =
            pProject->activeTarget() ? pProject->activeTarget()->activeBuildConfiguration() : nullptr;
        Projects::Project* pFinal = StepQueue::pluginProject(pProject);
        if (!pConfiguration || !pFinal || pProject->needsConfiguration() || !cInRun.contains(pProject)
            || !(pFinal->configurationFlags(pConfiguration) & Projects::OptionFinalBuild))
            continue;
        // The enabled steps of the build list move whatever their class, so a project's extra
        // steps stay beside its build.
        ProjectExplorer::BuildStepList* pList = pConfiguration->stepList(ProjectExplorer::Constants::BUILDSTEPS_BUILD);
        for (ProjectExplorer::BuildStep* pStep : pList ? pList->steps() : QList<ProjectExplorer::BuildStep*>()) {
            // A step the user switched off stays out of the run.
            if (!pStep->enabled())
                continue;
            // take() runs before insert(), and nPosition still counts the step taken out: with A,
            // B, C queued the last index is 2, and once A is out, index 2 lies behind C.
            cQueue.insert(nPosition, pStep, cQueue.take(pStep));
            if (!StepQueue::previewing())
                emit addOutput(tr("MOVED FINAL BUILD TO END OF BUILD STEPS: %1").arg(pProject->displayName()),
                               OutputFormat::NormalMessage);
        }
    }
}

ProjectExplorer::BuildStepConfigWidget* BuildStep::createConfigWidget()
{
    return new BuildStepConfigWidget(this);
}

// Joined with plain spaces and no quoting: text to show, not a line to run.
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

// Reads the command from processParameters(), so init() must have succeeded before.
void BuildStep::doRun()
{
    const QString cProject = project() ? project()->displayName() : QString();
    startRun(tr("BUILD STARTED:\n%1 %2\n").arg(processParameters()->command(), processParameters()->prettyArguments()),
             (m_bClean ? tr("clean '%1'") : tr("build '%1'")).arg(cProject));
}

} // namespace Vrn
} // namespace Morvanth
