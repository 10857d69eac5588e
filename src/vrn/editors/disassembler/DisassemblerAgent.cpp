/*
 * Keeps the open disassembler views in step with the debug session. The views are looked up anew
 * in the editor manager for each request, so a view the user closed needs no bookkeeping here; the
 * state kept is the manager pointer and the last stop location. A stop arrives through
 * setLocation(), is handed to the open views and is used again by openView() and refresh(). Marks
 * are not changed one by one: updateMarks() clears them and draws them again from the breakpoint
 * handler's list, and findBreakpoint() checks a mark against that list before returning its
 * breakpoint.
 */
#include "vrn/editors/disassembler/DisassemblerAgent.h"

#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "debugger/dialogs/DataBreakpointDialog.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/editors/disassembler/DisassemblerView.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

namespace Morvanth::Vrn::Editors {

namespace {

// The values of kind() that updateMarks() tells apart.
enum { AddressKind = 1, SourceKind = 2 };
// The states in which a source breakpoint gets its resolved addresses marked; childIconIndex()
// compares a child's own state with Enabled too.
enum { Enabled = 2, Partial = 5 };

} // namespace

DisassemblerAgent::DisassemblerAgent(Vrn::Debugger::DebugManager* in_pManager) : m_pManager(in_pManager) {}

namespace {

// Searches the list and, depth first, the containers nested in it. The breakpoint sought is only
// compared as a pointer and never dereferenced, so the search also works for one that no longer
// exists.
bool holds(const Morvanth::Debugger::BreakpointContainer& in_cList, const Morvanth::Debugger::Breakpoint* in_pBreakpoint)
{
    for (int i = 0; i < in_cList.size(); ++i) {
        const Morvanth::Debugger::Breakpoint* pEntry = in_cList.at(i);
        const auto* pChildren = dynamic_cast<const Morvanth::Debugger::BreakpointContainer*>(pEntry);
        if (pEntry == in_pBreakpoint || (pChildren && holds(*pChildren, in_pBreakpoint)))
            return true;
    }
    return false;
}

} // namespace

// A marked breakpoint may have left the list (or a source breakpoint's resolved addresses) since it was marked.
bool DisassemblerAgent::listed(const Morvanth::Debugger::Breakpoint* in_pBreakpoint) const
{
    Vrn::Debugger::BreakpointHandler* pList = m_pManager ? m_pManager->breakpointHandler() : nullptr;
    return pList && holds(*pList, in_pBreakpoint);
}

DisassemblerAgent::~DisassemblerAgent()
{
    closeAll();
}

QList<DisassemblerView*> DisassemblerAgent::openedViews() const
{
    QList<DisassemblerView*> cViews;
    for (Core::IDocument* pDocument : Core::DocumentModel::openedDocuments())
        for (Core::IEditor* pEditor : Core::DocumentModel::editorsForDocument(pDocument))
            if (auto* pView = qobject_cast<DisassemblerView*>(pEditor))
                cViews << pView;
    return cViews;
}

// An empty core name matches any view only in the Current case, and in the Opened case through its
// first step; the loops compare names exactly.
DisassemblerView* DisassemblerAgent::findView(int in_nMode, const std::string& in_cCore) const
{
    if (in_nMode == Current) {
        auto* pView = qobject_cast<DisassemblerView*>(Core::EditorManager::currentEditor());
        return pView && (in_cCore.empty() || pView->coreName() == in_cCore) ? pView : nullptr;
    }
    if (in_nMode == Opened) {
        if (DisassemblerView* pCurrent = findView(Current, in_cCore))
            return pCurrent;
        for (DisassemblerView* pView : openedViews())
            if (pView->coreName() == in_cCore)
                return pView;
        return nullptr;
    }
    if (in_nMode == Visible)
        for (Core::IEditor* pEditor : Core::EditorManager::visibleEditors())
            if (auto* pView = qobject_cast<DisassemblerView*>(pEditor); pView && pView->coreName() == in_cCore)
                return pView;
    return nullptr;
}

// Reuse is limited to the current editor: a view of the same core in another tab does not prevent
// a new one. Null when the editor manager gives no disassembler view.
DisassemblerView* DisassemblerAgent::openView(const std::string& in_cCore, bool in_bForceNew)
{
    DisassemblerView* pView = in_bForceNew ? nullptr : findView(Current, in_cCore);
    if (!pView) {
        pView = qobject_cast<DisassemblerView*>(
            Core::EditorManager::openEditorWithContents(Core::Id(DisassemblerView::id), QString(), QByteArray(),
                                                        QString()));
        if (!pView)
            return nullptr;
        // A new view must know its core before it gets a location; a reused one was matched by its
        // core above.
        pView->setup(m_pManager, in_cCore);
    }
    // The last stop applies to one core only: with a stop kept for core "A", a view opened for "B"
    // starts at address 0 of "B".
    if (m_cLocation.core == in_cCore) {
        pView->setLocation(m_cLocation, true);
    } else {
        pView->setLocation(Vrn::Debugger::CoreLocation(in_cCore, 0), true);
    }
    // A new view has no marks yet, so they are drawn again in all views.
    updateMarks();
    return pView;
}

// Without a new window nothing is opened; an existing view only drops its lines when a refresh is
// asked for. With a new window, an existing view is enough unless a refresh is asked for as well;
// then, or when the core has no view, openView() runs, which may still reuse the current editor.
void DisassemblerAgent::prepareView(const std::string& in_cCore, bool in_bNewWindow, bool in_bRefresh)
{
    if (DisassemblerView* pView = findView(Opened, in_cCore)) {
        if (!in_bNewWindow) {
            if (in_bRefresh)
                pView->resetLines();
            return;
        }
        if (!in_bRefresh)
            return;
    }
    if (in_bNewWindow)
        openView(in_cCore, false);
}

void DisassemblerAgent::activateView(const std::string& in_cCore)
{
    if (DisassemblerView* pView = findView(Opened, in_cCore))
        Core::EditorManager::activateEditor(pView);
    else
        openView(in_cCore, false);
}

void DisassemblerAgent::setLocation(const Vrn::Debugger::CoreLocation& in_cLocation)
{
    // A location with frame -1 is shown below but not kept, so later calls of openView() and
    // refresh() still use the last real frame.
    if (in_cLocation.frame != -1)
        m_cLocation = in_cLocation;
    if (!in_cLocation.core.empty())
        for (DisassemblerView* pView : openedViews())
            pView->setLocation(in_cLocation, true);
}

Vrn::Debugger::CoreLocation DisassemblerAgent::location() const
{
    return m_cLocation;
}

// Works in two passes: each view first drops its lines and loads its own location again, then all
// get the kept stop. After clearLocation() the core is empty and the second pass is left out.
void DisassemblerAgent::refresh()
{
    for (DisassemblerView* pView : openedViews()) {
        pView->resetLines();
        pView->setLocation(pView->location(), false);
    }
    if (!m_cLocation.core.empty())
        for (DisassemblerView* pView : openedViews())
            pView->setLocation(m_cLocation, true);
}

// The result is an index for the manager's icon(), not a state, although 2 and 5 occur as both.
// Only resource type 0 depends on the state: type 0 in state 5 gives 5, type 2 in state 5 still
// gives 14.
int DisassemblerAgent::childIconIndex(int in_nResourceType, int in_nState)
{
    switch (in_nResourceType) {
    case 0:
        return in_nState == Enabled ? 2 : 5;
    case 1:
        return 2;
    case 2:
        return 14;
    case 3:
        return 15;
    default:
        return 5;
    }
}

void DisassemblerAgent::updateMarks()
{
    const QList<DisassemblerView*> cViews = openedViews();
    // Clearing comes before the check for the list, so that old marks also go when the manager has
    // no breakpoint handler.
    for (DisassemblerView* pView : cViews)
        pView->clearBreakpointMarks();
    Vrn::Debugger::BreakpointHandler* pList = m_pManager ? m_pManager->breakpointHandler() : nullptr;
    if (cViews.isEmpty() || !pList)
        return;
    for (int n = 0; n < pList->size(); ++n) {
        Morvanth::Debugger::Breakpoint* pBreakpoint = pList->at(n);
        // An address breakpoint is marked itself with its own icon. A source breakpoint has no
        // single address, so its children are marked instead, and only while it is Enabled or
        // Partial.
        if (pBreakpoint->kind() == AddressKind) {
            markBreakpoint(pBreakpoint, pBreakpoint->stateIcon());
        } else if (auto* pSource = dynamic_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoint);
                   pSource && pSource->kind() == SourceKind
                   && (pSource->state() == Enabled || pSource->state() == Partial)) {
            for (int i = 0; i < pSource->size(); ++i) {
                Morvanth::Debugger::Breakpoint* pChild = pSource->at(i);
                markBreakpoint(pChild, m_pManager->icon(childIconIndex(pChild->resourceType(), pChild->state())));
            }
        }
    }
}

void DisassemblerAgent::markBreakpoint(Morvanth::Debugger::Breakpoint* in_pBreakpoint, const QIcon& in_cIcon)
{
    for (DisassemblerView* pView : openedViews())
        pView->addBreakpointMark(in_pBreakpoint, in_cIcon);
}

// Empties the core so that refresh() no longer brings the old stop back; the views lose their
// location mark but keep their lines.
void DisassemblerAgent::clearLocation()
{
    for (DisassemblerView* pView : openedViews())
        pView->clearLocationMark();
    m_cLocation.core.clear();
    m_cLocation.address = 0;
    m_cLocation.line = 0;
}

void DisassemblerAgent::closeAll()
{
    for (DisassemblerView* pView : openedViews())
        Core::EditorManager::closeEditor(pView, true);
}

void DisassemblerAgent::showMessage(const std::string& in_cCore, const QString& in_cText)
{
    for (DisassemblerView* pView : openedViews())
        if (in_cCore.empty() || pView->coreName() == in_cCore)
            pView->showMessage(in_cText);
}

std::string DisassemblerAgent::currentCore() const
{
    const DisassemblerView* pView = findView(Current, std::string());
    return pView ? pView->coreName() : std::string();
}

// The core is written before the address is looked up, so it is set even when false comes back
// because no instruction follows the line.
bool DisassemblerAgent::addressAtLine(int in_nLine, std::string* out_pCore, quint64* out_pAddress) const
{
    const DisassemblerView* pView = findView(Current, std::string());
    if (!pView)
        return false;
    *out_pCore = pView->coreName();
    return pView->lines().firstAddressFrom(in_nLine, out_pAddress);
}

Morvanth::Debugger::Breakpoint* DisassemblerAgent::findBreakpoint(const std::string& in_cCore, quint64 in_nAddress,
                                                                  int in_nKind, int in_nResourceType) const
{
    for (DisassemblerView* pView : openedViews()) {
        if (pView->coreName() != in_cCore)
            continue;
        // Address, kind and resource type must all match, as several breakpoints can lie at one
        // address. When a view has no match, the next view of the same core is tried.
        for (const DisassemblerView::BreakpointMark& cEntry : pView->breakpointMarks())
            if (cEntry.address == in_nAddress && cEntry.kind == in_nKind && cEntry.resourceType == in_nResourceType
                && cEntry.breakpoint && listed(cEntry.breakpoint))
                return cEntry.breakpoint;
    }
    return nullptr;
}

// The dialog's loop may run anything, the manager's shut-down included: services are looked up after it.
void DisassemblerAgent::addDataBreakpoint(quint64 in_nAddress)
{
    Morvanth::Debugger::CoreServices* pServices = m_pManager ? m_pManager->services() : nullptr;
    if (!pServices)
        return;
    const std::string cCore = currentCore();
    const int nDigits = pServices->addressPadding(cCore, false);
    // The dialog is a child of the main window and can be destroyed with it while its loop runs;
    // the guarded pointer then turns null.
    QPointer<Morvanth::Debugger::DataBreakpointDialog> pDialog =
        new Morvanth::Debugger::DataBreakpointDialog(Core::ICore::mainWindow());
    pDialog->setTrigger(true, true);
    pDialog->setRange(0, 0, nDigits);
    // Address 0 means no preset and leaves the range at 0 to 0; another address presets a range of
    // that one address.
    if (in_nAddress) {
        pDialog->setStartAddress(in_nAddress);
        pDialog->setLastAddress(in_nAddress);
    }
    std::vector<std::string> cCores;
    // Address widths may differ between cores, so the dialog gets one for each core it offers.
    std::map<std::string, int> cDigits;
    for (const Morvanth::Debugger::CoreServices::CoreInfo& cInfo : pServices->cores(true)) {
        cCores.push_back(cInfo.name);
        cDigits[cInfo.name] = pServices->addressPadding(cInfo.name, false);
    }
    pDialog->setCores(cCores, cCore);
    pDialog->setAddressDigits(cDigits);
    QPointer<DisassemblerAgent> pSelf(this);
    const int nAnswer = pDialog->exec();
    if (!pDialog)
        return;
    // Ownership is taken only after the null check above; from here on each return deletes the
    // dialog.
    const std::unique_ptr<Morvanth::Debugger::DataBreakpointDialog> pOwned(pDialog.data());
    // The agent's own pointer is tested first, because m_pManager is a member and cannot be read
    // once the agent is gone.
    pServices = pSelf && m_pManager ? m_pManager->services() : nullptr;
    if (nAnswer != QDialog::Accepted || !pServices)
        return;
    const std::string cChosen = pDialog->coreName();
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    Morvanth::Debugger::BreakpointManager* pList = pServices->breakpointManager();
    // The debug interface and handle are not used further; the call only makes sure that the
    // chosen core can be reached before a breakpoint is listed for it.
    if (!pList || !pServices->getCoreDebug(cChosen, &pApi, &pHandle))
        return;
    Morvanth::Debugger::DataBreakpoint cBreakpoint(cChosen, pServices->breakpointIcons());
    cBreakpoint.setAddressPadding(nDigits);
    cBreakpoint.setRange(pDialog->startAddress(), pDialog->lastAddress());
    cBreakpoint.setAccess(pDialog->isRead(), pDialog->isWrite());
    pList->addBreakpoint(&cBreakpoint, true);
}

} // namespace Morvanth::Vrn::Editors
