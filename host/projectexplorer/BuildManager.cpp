/*
 * Runs the steps of build, clean and deploy lists one after another and reports their output,
 * tasks and result. The static entry points gather step lists and pass them to startLists(), which
 * hands the enabled steps to start(). There the steps are initialised, finalizeQueue() lets them
 * rearrange the queue, and runNext() and onStepFinished() alternate until endRun() resets the
 * state. The queue and the project names are parallel lists, matched by index. Messages go out at
 * once by signal but reach the output pane in batches.
 */
#include "projectexplorer/BuildManager.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/TaskHub.h"

#include "coreplugin/internal/TextOutputPane.h"

#include "extensionsystem/PluginManager.h"

#include <algorithm>

namespace ProjectExplorer {

namespace {

// Set by the constructor and cleared by the destructor; the static functions that need a manager
// test it and otherwise report failure or no build.
BuildManager* g_pInstance = nullptr;

const char g_cAllDeployConfigurations[] = "ProjectExplorer.AllDeployConfigurations";

// Finds the pane by its translated display name on each call. The result can be null, so callers
// check it.
Core::Internal::TextOutputPane* compileOutput()
{
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects()) {
        auto* pPane = qobject_cast<Core::Internal::TextOutputPane*>(pObject);
        if (pPane && pPane->displayName() == BuildManager::tr("Compile Output"))
            return pPane;
    }
    return nullptr;
}

// The step lists of one kind on the project's active target: a deploy with every deploy configuration when
// the project asks for all of them.
QList<BuildStepList*> stepListsOf(Project* in_pProject, Core::Id in_cList)
{
    Target* pTarget = in_pProject->activeTarget();
    if (!pTarget)
        return {};
    QList<BuildStepList*> cLists;
    if (in_cList == Constants::BUILDSTEPS_DEPLOY) {
        const bool bAll = in_pProject->property(g_cAllDeployConfigurations).toBool();
        // The active deploy configuration may be null, which gives a list holding one null; the
        // loop below skips it.
        const QList<DeployConfiguration*> cConfigurations =
            bAll ? pTarget->deployConfigurations() : QList<DeployConfiguration*>{pTarget->activeDeployConfiguration()};
        for (DeployConfiguration* pConfiguration : cConfigurations) {
            if (pConfiguration)
                cLists.append(pConfiguration->stepList());
        }
    } else if (BuildConfiguration* pConfiguration = pTarget->activeBuildConfiguration()) {
        cLists.append(pConfiguration->stepList(in_cList));
    }
    // A configuration without a list of the wanted kind contributes null, which must not reach
    // startLists().
    cLists.removeAll(nullptr);
    return cLists;
}

enum class Action { Build, Rebuild, Clean, Deploy };

// Deploy outranks the rest: build with deploy counts as Deploy, clean with build as Rebuild, and
// clean alone as Clean. Anything else, even an empty list, is Build.
Action actionOf(const QList<Core::Id>& in_cStepLists)
{
    if (in_cStepLists.contains(Constants::BUILDSTEPS_DEPLOY))
        return Action::Deploy;
    if (in_cStepLists.contains(Constants::BUILDSTEPS_CLEAN))
        return in_cStepLists.contains(Constants::BUILDSTEPS_BUILD) ? Action::Rebuild : Action::Clean;
    return Action::Build;
}

QString kitName(const BuildStep* in_pStep)
{
    return in_pStep->target() && in_pStep->target()->kit() ? in_pStep->target()->kit()->displayName() : QString();
}

} // namespace

BuildManager::BuildManager()
{
    g_pInstance = this;
    m_cPaneFlush.setSingleShot(true);
    connect(&m_cPaneFlush, &QTimer::timeout, this, &BuildManager::flushPane);
    // The hub has to exist before the manager, otherwise tasksCleared is not passed on.
    if (TaskHub* pHub = TaskHub::instance())
        connect(pHub, &TaskHub::tasksCleared, this, &BuildManager::tasksCleared);
}

BuildManager::~BuildManager()
{
    g_pInstance = nullptr;
}

BuildManager* BuildManager::instance()
{
    return g_pInstance;
}

bool BuildManager::buildProject(Project* in_pProject, const QList<Core::Id>& in_cStepLists, bool in_bDependencies)
{
    if (!in_pProject)
        return false;
    return buildProjects(in_bDependencies ? SessionManager::projectOrder(in_pProject) : QList<Project*>{in_pProject},
                         in_cStepLists, requestText(in_pProject, in_cStepLists));
}

bool BuildManager::buildSession(const QList<Core::Id>& in_cStepLists)
{
    return buildProjects(SessionManager::projectOrder(), in_cStepLists, requestText(nullptr, in_cStepLists));
}

bool BuildManager::buildProjects(const QList<Project*>& in_cProjects, const QList<Core::Id>& in_cStepLists,
                                 const QString& in_cRequest)
{
    QList<BuildStepList*> cLists;
    QStringList cNames;
    // The kind of list is the outer loop: rebuilding projects A and B cleans A, cleans B, then
    // builds A and builds B. One name is added per list to keep both in step.
    for (Core::Id cList : in_cStepLists) {
        for (Project* pProject : in_cProjects) {
            for (BuildStepList* pList : stepListsOf(pProject, cList)) {
                cLists.append(pList);
                cNames.append(pProject->displayName());
            }
        }
    }
    return g_pInstance && g_pInstance->startLists(cLists, cNames, in_cRequest);
}

bool BuildManager::buildLists(const QList<BuildStepList*>& in_cLists, const QStringList& in_cNames)
{
    // No request text is given, so currentRequest() is empty during such a run.
    return g_pInstance && g_pInstance->startLists(in_cLists, in_cNames, QString());
}

QString BuildManager::actionName(const QList<Core::Id>& in_cStepLists)
{
    switch (actionOf(in_cStepLists)) {
    case Action::Deploy:
        return tr("Deploy");
    case Action::Rebuild:
        return tr("Rebuild");
    case Action::Clean:
        return tr("Clean");
    case Action::Build:
        break;
    }
    return tr("Build");
}

// For a project named app, clean plus build gives "rebuild 'app'" in the untranslated text; a null
// project stands for the whole session.
QString BuildManager::requestText(const Project* in_pProject, const QList<Core::Id>& in_cStepLists)
{
    const QString cVerb = actionName(in_cStepLists).toLower();
    return in_pProject ? tr("%1 '%2'").arg(cVerb, in_pProject->displayName()) : tr("%1 all projects").arg(cVerb);
}

// The stored text outlives its run, so it is returned only while one is going on.
QString BuildManager::currentRequest()
{
    return isBuilding() ? g_pInstance->m_cRequest : QString();
}

bool BuildManager::startLists(const QList<BuildStepList*>& in_cLists, const QStringList& in_cNames,
                              const QString& in_cRequest)
{
    // Only one run at a time. Checked before m_cRequest is replaced, so a refused call does not
    // change the text of the current run.
    if (m_bRunning)
        return false;
    m_cRequest = in_cRequest;
    QList<BuildStep*> cSteps;
    QStringList cNames;
    for (int i = 0; i < in_cLists.size(); ++i) {
        for (BuildStep* pStep : in_cLists.at(i)->steps()) {
            if (pStep->enabled()) {
                cSteps.append(pStep);
                // value() gives an empty name when fewer names than lists were passed.
                cNames.append(in_cNames.value(i));
            }
        }
    }
    return start(cSteps, cNames);
}

bool BuildManager::isBuilding()
{
    return g_pInstance && g_pInstance->m_bRunning;
}

void BuildManager::cancel()
{
    if (!isBuilding())
        return;
    // Set before the step is told, because the step may finish inside cancel() and
    // onStepFinished() reads the flag. Between two steps there is no current one, and runNext()
    // picks the flag up instead.
    g_pInstance->m_bCanceled = true;
    if (g_pInstance->m_pCurrent)
        g_pInstance->m_pCurrent->cancel();
}

// True means that the run got past initialisation, not that it succeeded. False covers an empty
// queue as well as a step that failed to initialise; buildQueueFinished is emitted in both cases.
bool BuildManager::start(const QList<BuildStep*>& in_cSteps, const QStringList& in_cNames)
{
    for (Core::Id cCategory : {Constants::TASK_CATEGORY_COMPILE, Constants::TASK_CATEGORY_BUILDSYSTEM,
                               Constants::TASK_CATEGORY_DEPLOYMENT})
        TaskHub::clearTasks(cCategory);
    // Drops text of the previous run that is still waiting, which would otherwise appear in the
    // freshly cleared pane.
    m_cPaneText.clear();
    m_cPaneFlush.stop();
    if (auto* pPane = compileOutput())
        pPane->clearContents();
    // A queue with nothing to do ends at once, successfully: whoever waits for its end learns it.
    if (in_cSteps.isEmpty()) {
        addMessage(tr("Nothing to do."), BuildStep::OutputFormat::NormalMessage);
        // Emitted directly, as endRun() does nothing when no run is marked as running.
        emit buildQueueFinished(true);
        return false;
    }
    // Has to be set before the steps are initialised, because a failure there goes through
    // endRun().
    m_bRunning = true;
    m_bCanceled = false;
    m_cInitialised.clear();
    m_cQueue.clear();
    m_cNames = in_cNames;
    m_pCurrent.clear();
    m_cCurrentName.clear();
    m_nNext = 0;
    for (BuildStep* pStep : in_cSteps)
        m_cQueue.append(pStep);
    emit buildStateChanged(in_cSteps.first()->project());
    // Both functions have already ended the run when they return false.
    if (!initSteps(in_cSteps) || !finalizeQueue())
        return false;
    runNext();
    return true;
}

// Initialises each step once per run, however often it is queued. finalizeQueue() calls this again
// with the changed list, and only the newcomers are handled.
bool BuildManager::initSteps(const QList<BuildStep*>& in_cSteps)
{
    for (BuildStep* pStep : in_cSteps) {
        if (m_cInitialised.contains(pStep))
            continue;
        // Attached before init(), so that output and tasks from init() are shown too.
        attach(pStep);
        m_cInitialised.append(pStep);
        if (!pStep->init()) {
            addMessage(tr("Error while building/deploying project %1 (kit: %2)")
                           .arg(pStep->project() ? pStep->project()->displayName() : QString(), kitName(pStep)),
                       BuildStep::OutputFormat::ErrorMessage);
            addMessage(tr("When executing step \"%1\"").arg(pStep->displayName()), BuildStep::OutputFormat::ErrorMessage);
            endRun(false);
            return false;
        }
    }
    return true;
}

// Every stage sees the same three lists; the steps may reorder or extend the queue and the names.
bool BuildManager::finalizeQueue()
{
    QList<BuildStep*> cSteps;
    for (const QPointer<BuildStep>& pStep : qAsConst(m_cQueue))
        cSteps.append(pStep);
    // A snapshot from before the first stage; it does not follow later changes to cSteps.
    const QList<const BuildStep*> cAllSteps(cSteps.cbegin(), cSteps.cend());
    size_t nStages = 0;
    for (BuildStep* pStep : qAsConst(cSteps))
        nStages = std::max(nStages, pStep->finalizeStageCount());
    // The largest stage count applies to the whole queue: counts of 0, 2 and 1 give two stages,
    // and every step still queued is called in both. Steps added on the way do not raise the
    // number.
    for (size_t nStage = 0; nStage < nStages; ++nStage) {
        // Iterates over a copy because finalizeSteps() may change cSteps. A step removed meanwhile
        // is skipped, and one added is first called in the next stage.
        const QList<BuildStep*> cStageSteps = cSteps;
        for (BuildStep* pStep : cStageSteps) {
            if (cSteps.contains(pStep))
                pStep->finalizeSteps(nStage, cAllSteps, cSteps, m_cNames);
        }
        // Newcomers are initialised before the next stage calls them.
        if (!initSteps(cSteps))
            return false;
    }
    m_cQueue.clear();
    for (BuildStep* pStep : qAsConst(cSteps))
        m_cQueue.append(pStep);
    return true;
}

// Unique connections keep a step that is attached again from reporting everything twice.
void BuildManager::attach(BuildStep* in_pStep)
{
    connect(in_pStep, &BuildStep::addOutput, this, &BuildManager::onAddOutput, Qt::UniqueConnection);
    connect(in_pStep, &BuildStep::addTask, this, &BuildManager::onAddTask, Qt::UniqueConnection);
}

void BuildManager::runNext()
{
    // This call may come from the event loop after the run has already ended.
    if (!m_bRunning)
        return;
    // The queue is used up or a cancel arrived between two steps; the latter ends the run as
    // failed.
    if (m_bCanceled || m_nNext >= m_cQueue.size()) {
        endRun(!m_bCanceled);
        return;
    }
    const int nIndex = m_nNext++;
    BuildStep* pStep = m_cQueue.at(nIndex);
    // The queue holds guarded pointers, so a step deleted while waiting shows up as null.
    if (!pStep) {
        addMessage(tr("A step of the queue was removed before it ran."), BuildStep::OutputFormat::ErrorMessage);
        endRun(false);
        return;
    }
    const QString cName = m_cNames.value(nIndex);
    // A heading appears only when the project changes: names A, A, B give two headings.
    if (nIndex == 0 || cName != m_cCurrentName)
        addMessage(tr("Running steps for project %1...").arg(cName), BuildStep::OutputFormat::NormalMessage);
    m_cCurrentName = cName;
    m_pCurrent = pStep;
    connect(pStep, &BuildStep::finished, this, &BuildManager::onStepFinished);
    // A step deleted while it runs counts as failed; without this the queue would wait for its
    // finished() forever.
    m_cDestroyed = connect(pStep, &QObject::destroyed, this, [this] { onStepFinished(false); });
    pStep->run();
}

void BuildManager::onStepFinished(bool in_bSuccess)
{
    BuildStep* pStep = m_pCurrent;
    // Ignores signals from a step other than the current one. When the current step was destroyed,
    // m_pCurrent is already null, so the sender is compared only while there is a step to compare
    // with.
    if (!m_bRunning || (sender() && sender() != pStep && pStep))
        return;
    // The same step may stand in the queue again; leaving it connected would report its next end
    // twice.
    if (pStep)
        disconnect(pStep, &BuildStep::finished, this, &BuildManager::onStepFinished);
    // From here on, deleting the finished step no longer counts as a failure.
    disconnect(m_cDestroyed);
    m_pCurrent.clear();
    if (!in_bSuccess) {
        // After a cancel the failure is expected, so no step is blamed for it.
        if (m_bCanceled) {
            addMessage(tr("Canceled build/deployment."), BuildStep::OutputFormat::ErrorMessage);
        } else if (pStep) {
            addMessage(tr("Error while building/deploying project %1 (kit: %2)").arg(m_cCurrentName, kitName(pStep)),
                       BuildStep::OutputFormat::ErrorMessage);
            addMessage(tr("When executing step \"%1\"").arg(pStep->displayName()), BuildStep::OutputFormat::ErrorMessage);
        }
        endRun(false);
        return;
    }
    // The next step starts from the event loop, not from inside the finished step's call.
    QMetaObject::invokeMethod(this, &BuildManager::runNext, Qt::QueuedConnection);
}

void BuildManager::onAddOutput(const QString& in_cText, BuildStep::OutputFormat in_nFormat,
                               BuildStep::OutputNewlineSetting in_nNewline)
{
    // Process output comes with its own line ends and asks for none to be added; a second one
    // would show as a blank line.
    addMessage(in_nNewline == BuildStep::DoAppendNewline ? in_cText + QLatin1Char('\n') : in_cText, in_nFormat);
}

void BuildManager::onAddTask(const Task& in_cTask)
{
    TaskHub::addTask(in_cTask);
}

void BuildManager::addMessage(const QString& in_cText, BuildStep::OutputFormat in_nFormat)
{
    QString cText = in_cText;
    // Process output is left as it is, even without a line end; the manager's and the steps' own
    // messages are made to end in one.
    if (!cText.endsWith(QLatin1Char('\n')) && in_nFormat != BuildStep::OutputFormat::Stdout
        && in_nFormat != BuildStep::OutputFormat::Stderr)
        cText += QLatin1Char('\n');
    m_cPaneText.append(cText);
    // During a run, text is gathered for 50 ms before it is shown; otherwise it goes with the next
    // pass of the event loop. A running timer is not restarted, so steady output cannot put the
    // display off.
    if (!m_cPaneFlush.isActive())
        m_cPaneFlush.start(m_bRunning ? 50 : 0);
    emit outputAdded(cText, in_nFormat);
}

// One paragraph per message, its own line end standing for the paragraph's end (a blank line follows only a
// message that ends in two); an empty message (a parser took the whole line) shows nothing. A long backlog goes
// in parts, each from the event loop, so that the GUI answers in between.
void BuildManager::flushPane()
{
    // Counted in messages: a backlog of 4500 goes out as 2000, 2000 and 500.
    static const int s_nPart = 2000;
    m_cPaneFlush.stop();
    if (m_cPaneText.isEmpty())
        return;
    const int nCount = std::min(int(m_cPaneText.size()), s_nPart);
    QStringList cPart;
    for (int i = 0; i < nCount; ++i) {
        const QString& cText = m_cPaneText.at(i);
        if (!cText.isEmpty())
            cPart.append(cText.endsWith(QLatin1Char('\n')) ? cText.chopped(1) : cText);
    }
    if (auto* pPane = compileOutput(); pPane && !cPart.isEmpty())
        pPane->appendText(cPart.join(QLatin1Char('\n')));
    // Removed even when no pane was found, so the backlog cannot grow without end.
    m_cPaneText.erase(m_cPaneText.begin(), m_cPaneText.begin() + nCount);
    if (!m_cPaneText.isEmpty())
        m_cPaneFlush.start(0);
}

// The second call for the same run does nothing, so buildQueueFinished comes once per run.
void BuildManager::endRun(bool in_bSuccess)
{
    if (!m_bRunning)
        return;
    disconnect(m_cDestroyed);
    // Cuts every connection from the attached steps, so later output from them no longer enters
    // the build log.
    for (const QPointer<BuildStep>& pStep : qAsConst(m_cInitialised)) {
        if (pStep)
            disconnect(pStep, nullptr, this, nullptr);
    }
    // Read before the queue is emptied; null if the first step no longer exists.
    Project* pProject = m_cQueue.isEmpty() || !m_cQueue.first() ? nullptr : m_cQueue.first()->project();
    m_bRunning = false;
    m_cInitialised.clear();
    m_cQueue.clear();
    m_pCurrent.clear();
    // The signals come after the reset, so a listener sees isBuilding() as false and may start the
    // next run from here.
    emit buildStateChanged(pProject);
    emit buildQueueFinished(in_bSuccess);
}

} // namespace ProjectExplorer
