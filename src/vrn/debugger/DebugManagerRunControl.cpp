/*
 * Turns user commands into cd_* calls on the current core and brings actions, location marks and
 * editors in line with that core's state. Continue and the steps pass coreReady() and select the
 * top frame before they call the device; they leave the run actions alone. Those change when a
 * state reaches updateRunState(), either from onCoreState() or from selectCore(), which then calls
 * setRunActions() and updateLocation(), or resetRunActions(). Nearly everything here depends on
 * m_cCurrentCore, so it has to be set before a state is passed on.
 */
#include "vrn/debugger/DebugManager.h"

#include "coreplugin/EditorManager.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ModeManager.h"
#include "debugger/core/CoreManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "device/DeviceControl.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/editors/SourceAgent.h"

#include <QAction>

// Run control: continue, pause and step the current core, and what follows its state.

namespace Morvanth::Vrn::Debugger {

namespace {

using Morvanth::Device::CORE_DEBUG;

// Step results that are no errors: done, or a run-control operation still in progress.
constexpr int g_nInProgress = 97;

// No compile unit covers the location: a source-line step becomes an instruction step.
constexpr int g_nNoCompileUnit = 41;

// A sleeping core counts as running: it can be paused, but not continued or stepped.
bool isRunning(int in_nState)
{
    return in_nState == Morvanth::Debugger::Running || in_nState == Morvanth::Debugger::Sleeping;
}

// Unavailable belongs here although such a core can't be continued; updateRunState() makes that
// distinction. Unpowered, Powered and Suspended are neither running nor stopped.
bool isStopped(int in_nState)
{
    return in_nState == Morvanth::Debugger::Paused || in_nState == Morvanth::Debugger::Unavailable
           || in_nState == Morvanth::Debugger::Exception;
}

} // namespace

QString DebugManager::currentCoreName() const
{
    return QString::fromStdString(m_cCurrentCore);
}

// The current core is active, stopped and has a core-debug handle.
bool DebugManager::coreReady(CORE_DEBUG** out_pApi, void** out_pHandle) const
{
    *out_pApi = nullptr;
    *out_pHandle = nullptr;
    // The order matters: m_pServices is tested before its first use, and the handle is asked for
    // only once the core is known to be active and not running. The last two tests refuse a lookup
    // that reports success but leaves a pointer null.
    return m_pServices && m_pServices->isCoreActive(m_cCurrentCore) && !m_pServices->isCoreRunning(m_cCurrentCore)
           && m_pServices->getCoreDebug(m_cCurrentCore, out_pApi, out_pHandle) && *out_pApi && *out_pHandle;
}

// Goes back to frame 0. The handle is fetched only to find out whether the core has one; neither
// pointer is used afterwards.
void DebugManager::selectTopFrame(bool in_bSnapshot)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle))
        return;
    // selectFrame() stands first so that it runs whatever the flag says; the flag only decides
    // whether a failed selection leads to a snapshot request.
    if (!m_pServices->selectFrame(m_cCurrentCore, 0, false) && in_bSnapshot)
        m_pServices->requestSnapshot(m_cCurrentCore);
}

void DebugManager::handleContinue(bool)
{
    // Comes before the readiness check, so the flush takes place even if the core then turns out
    // not to be ready.
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(true);
    if (pApi->cd_run(pHandle) != 0)
        m_pServices->reportError(pApi, "Continue FAILED", nullptr);
}

// coreReady() is of no use here because it demands a stopped core, while Pause needs one that is
// active and running.
void DebugManager::handlePause(bool)
{
    if (!m_pServices)
        return;
    // The loop only ever pauses the current core, and only if the last list given to
    // onCoreListUpdated() contains it.
    for (const QString& cCore : qAsConst(m_cCoreList)) {
        const std::string cName = cCore.toStdString();
        if (cName != m_cCurrentCore || !m_pServices->isCoreActive(cName) || !m_pServices->isCoreRunning(cName))
            continue;
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!m_pServices->getCoreDebug(cName, &pApi, &pHandle) || !pApi || !pHandle)
            return;
        if (pApi->cd_pause(pHandle) != 0)
            m_pServices->reportError(pApi, "DebugManager::handleInterrupt() - cd_pause()", nullptr);
    }
}

void DebugManager::handleStepIn(bool)
{
    step(true, false);
}

void DebugManager::handleStepOver(bool)
{
    stepOver(true);
}

void DebugManager::handleStepOut(bool)
{
    stepOut(true);
}

void DebugManager::stepOver(bool in_bSnapshot)
{
    step(in_bSnapshot, true);
}

// Steps by source line unless a disassembler view is current, and by instruction if one is.
// in_bOver picks the variant that steps over calls; in_bSnapshot is handed to selectTopFrame().
void DebugManager::step(bool in_bSnapshot, bool in_bOver)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(in_bSnapshot);
    // Read before locationEditor() is called, so the kind of step is already settled by then.
    Core::IEditor* pView = currentDisassemblerView();
    locationEditor(!pView);
    if (!pView) {
        const int nResult = in_bOver ? pApi->cd_step_over_source_line(pHandle, 0)
                                     : pApi->cd_step_source_line(pHandle, 0);
        // Both results mean the source step was accepted; without this return the same command
        // would step a second time below.
        if (nResult == 0 || nResult == g_nInProgress)
            return;
        // With 41 nothing is reported and control goes on to the instruction step.
        if (nResult != g_nNoCompileUnit)
            m_pServices->reportError(pApi,
                                     in_bOver ? "DebugManager::stepOver() - cd_step_over_source_line()"
                                              : "DebugManager::handleStepIn() - cd_step_source_line()",
                                     nullptr);
    }
    const int nResult = in_bOver ? pApi->cd_step_over(pHandle) : pApi->cd_step_instruction(pHandle);
    if (nResult != 0 && nResult != g_nInProgress)
        m_pServices->reportError(pApi,
                                 in_bOver ? "DebugManager::stepOver() - cd_step_over()"
                                          : "DebugManager::handleStepIn() - cd_step_instruction()",
                                 nullptr);
}

void DebugManager::stepOut(bool in_bSnapshot)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreReady(&pApi, &pHandle))
        return;
    selectTopFrame(in_bSnapshot);
    // There is no split between source and instruction here, so the current editor plays no part.
    const int nResult = pApi->cd_step_out(pHandle, -1);
    if (nResult != 0 && nResult != g_nInProgress)
        m_pServices->reportError(pApi, "DebugManager::stepOut() - cd_step_out()", nullptr);
}

// Pause takes Continue's place on the mode bar and the tool bar while the core runs, and gives it back.
void DebugManager::setRunActions(bool in_bRunning, bool in_bStopped)
{
    QAction* pContinue = m_pActions[DebugActions::Continue];
    QAction* pPause = m_pActions[DebugActions::Pause];
    QAction* pContinueCommand = commandAction("Debugger.Continue");
    QAction* pPauseCommand = commandAction("Debugger.Pause");
    if (in_bRunning) {
        Core::ModeManager::swapAction(pContinueCommand, pPauseCommand);
        m_pDebugMainWindow->replaceToolBarAction(pContinue, pPause);
    } else {
        Core::ModeManager::swapAction(pPauseCommand, pContinueCommand);
        m_pDebugMainWindow->replaceToolBarAction(pPause, pContinue);
    }
    // The two flags are separate because both can be false: for Unavailable, Continue is back in
    // its place but disabled, and so are Pause and the steps.
    pPause->setEnabled(in_bRunning);
    for (DebugActions::Action eAction :
         {DebugActions::Continue, DebugActions::StepOver, DebugActions::StepIn, DebugActions::StepOut})
        m_pActions[eAction]->setEnabled(in_bStopped);
    enableLocateActions(true);
}

// Show Location, Memory Editor and Disassembler follow the session; the commands between source and
// disassembly (current and new view) and Show Variable follow the current editor's cursor, and are off
// without a current core.
void DebugManager::enableLocateActions(bool in_bEnabled)
{
    for (DebugActions::Action eAction :
         {DebugActions::ShowLocation, DebugActions::MemoryEditor, DebugActions::DisassemblerEditor})
        m_pActions[eAction]->setEnabled(in_bEnabled);
    if (in_bEnabled) {
        updateEditorActions(Core::EditorManager::currentEditor());
        return;
    }
    for (DebugActions::Action eAction : {DebugActions::SourceDisassembler, DebugActions::SourceDisassemblerNew,
                                         DebugActions::DisassemblerSource, DebugActions::SourceVariable})
        m_pActions[eAction]->setEnabled(false);
}

// in_cCore may refer to m_cCurrentCore itself, as selectCore() passes it. resetRunActions() clears
// that string, so don't read in_cCore after the branches below.
void DebugManager::updateRunState(const std::string& in_cCore, int in_nState, bool in_bSelect)
{
    // States of other cores are ignored, but with no current core a state from any core gets
    // through.
    if (!m_cCurrentCore.empty() && m_cCurrentCore != in_cCore)
        return;
    if (in_nState == Morvanth::Debugger::Unpowered || in_nState == Morvanth::Debugger::Suspended) {
        resetRunActions();
    } else if (isRunning(in_nState)) {
        setRunActions(true, false);
        updateLocation(in_nState, in_bSelect);
    } else if (isStopped(in_nState)) {
        // Paused and Exception enable Continue and the steps, Unavailable doesn't.
        setRunActions(false, in_nState != Morvanth::Debugger::Unavailable);
        updateLocation(in_nState, false);
    }
    // Any state other than Unpowered and Powered rearms the core check, so that the next of those
    // two can trigger it again while m_bCoreChecking is set.
    if (in_nState != Morvanth::Debugger::Unpowered && in_nState != Morvanth::Debugger::Powered) {
        m_bCoresChecked = false;
        if (in_bSelect)
            selectTopFrame(true);
    } else if (!m_bCoresChecked && m_bCoreChecking) {
        m_cDelayEventCheckCores.trigger(false);
    }
}

void DebugManager::updateLocation(int in_nState, bool in_bShowInEditor)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices || !m_pServices->isCoreActive(m_cCurrentCore)
        || !m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle) || !pApi)
        return;
    // Once the core runs, its last stop location no longer holds, so the marks and the stored
    // location go.
    if (isRunning(in_nState)) {
        m_pDisassemblerAgent->clearLocation();
        m_pSourceAgent->removeLocationMark();
        m_cLocation.reset();
        if (!in_bShowInEditor)
            return;
    } else if (isStopped(in_nState)) {
        const void* pAddress = nullptr;
        if (pApi->cd_get_program_location(pHandle, &pAddress) == 0) {
            applyLocation(m_cCurrentCore, pAddress, true);
            // The address has to be released here after a successful query, so applyLocation()
            // must not keep the pointer.
            pApi->cd_free_logical_address(pAddress);
            return;
        }
        m_pServices->reportError(pApi, "DebugManager::updateLocation() - cd_get_program_location()", nullptr);
    }
    // A failed location query ends up here too, so that no mark of an earlier stop stays visible.
    m_pDisassemblerAgent->clearLocation();
    m_pSourceAgent->removeLocationMark();
}

// Disables the run actions where they are, without swapping: whichever of Continue and Pause was
// showing stays, greyed out.
void DebugManager::resetRunActions()
{
    updateEditorActions(Core::EditorManager::currentEditor());
    for (DebugActions::Action eAction : {DebugActions::Continue, DebugActions::Pause, DebugActions::StepOver,
                                         DebugActions::StepIn, DebugActions::StepOut})
        m_pActions[eAction]->setEnabled(false);
    enableLocateActions(false);
    m_cCurrentCore.clear();
    m_cLocation.reset();
}

void DebugManager::selectCore(const QString& in_cCore)
{
    if (!m_pServices || !m_pServices->isDeviceConnected())
        return;
    m_cCurrentCore = in_cCore.toStdString();
    // A lost connection takes the cores away one by one and the window switches to one still there: the session
    // keeps the core it showed while that one is gone.
    const std::string cSessionCore = m_cSessionCore.toStdString();
    // Example: the session core A is Unpowered and the window switches to B, so B becomes current
    // but the session keeps A. If A is merely paused, picking B makes B the session core as well.
    // An empty name never replaces it.
    if (!in_cCore.isEmpty()
        && (cSessionCore.empty() || m_pServices->coreState(cSessionCore) != Morvanth::Debugger::Unpowered))
        m_cSessionCore = in_cCore;
    if (m_pCoreManager)
        m_pCoreManager->setCurrentCore(in_cCore);
    // An empty name keeps this default and so takes the same path as an unpowered core, ending in
    // resetRunActions().
    int nState = Morvanth::Debugger::Unpowered;
    if (!m_cCurrentCore.empty()) {
        nState = m_pServices->coreState(m_cCurrentCore);
        m_cLocation.reset();
    }
    if (m_cCurrentCore.empty() || nState == Morvanth::Debugger::Unpowered) {
        m_pDisassemblerAgent->showMessage(m_cCurrentCore,
                                          tr("No cores are powered.  Disassembly is not possible at this time."));
        m_pSourceAgent->removeLocationMark();
    }
    const bool bViewCurrent = currentDisassemblerView() != nullptr;
    // If locationEditor() yields nothing, an already existing current disassembler view is brought
    // to the front instead.
    if (!locationEditor(!bViewCurrent))
        if (Editors::DisassemblerView* pView = m_pDisassemblerAgent->findView(Editors::DisassemblerAgent::Current, {}))
            Core::EditorManager::activateEditor(pView);
    // Passing true also selects the top frame for powered-up states, which plain state events from
    // onCoreState() don't do.
    updateRunState(m_cCurrentCore, nState, true);
    if (auto* pEngine = engine())
        pEngine->flushUpdates(m_cCurrentCore);
    m_cDelayEventUpdateMarks.trigger(false);
}

// The sets are kept for every core that reports, before updateRunState() filters for the current
// one. A sleeping core is in both sets: Running, then Sleeping adds it to the second, and Paused
// removes it from both.
void DebugManager::onCoreState(QString in_cName, int in_eState)
{
    const std::string cName = in_cName.toStdString();
    if (isRunning(in_eState)) {
        m_cStopAddresses.erase(cName);
        m_cRunningCores.insert(cName);
        if (in_eState == Morvanth::Debugger::Sleeping)
            m_cSleepingCores.insert(cName);
        else
            m_cSleepingCores.erase(cName);
    } else if (isStopped(in_eState)) {
        m_cRunningCores.erase(cName);
        m_cSleepingCores.erase(cName);
    }
    updateRunState(in_cName.toStdString(), in_eState, false);
}

void DebugManager::onCoreListUpdated(QStringList in_cCoreList)
{
    m_cCoreList = in_cCoreList;
}

// Only the window is told; m_cCurrentCore is not changed here.
void DebugManager::onCoreSelect(QString in_cName)
{
    m_pDebugMainWindow->selectCore(in_cName);
}

// Unlike the handlers for user commands, this and onStepOver() pass false, so a failed frame
// selection requests no snapshot.
void DebugManager::onStepOut()
{
    stepOut(false);
}

void DebugManager::onStepOver()
{
    stepOver(false);
}

} // namespace Morvanth::Vrn::Debugger
