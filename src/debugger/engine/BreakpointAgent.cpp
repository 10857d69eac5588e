/*
 * Brings the session's breakpoints onto the cores and writes the outcome back as breakpoint
 * states. A pass of applyBreakpoints() fills in symbols, resolves source lines to address
 * children, sets what is Pending or Insufficient, and offers a dialog for the core and resource
 * type of a failure. m_bBusy keeps passes from nesting: calls arriving meanwhile leave a request
 * that the running loop picks up. Results spread to equal address breakpoints through an index of
 * core, address, kind and resource type, which has to be dropped when children or addresses
 * change.
 */
#include "debugger/engine/BreakpointAgent.h"

#include "debugger/dialogs/ResolveBreakpointsDialog.h"
#include "debugger/engine/AddressTracepoint.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "platform/NativePath.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <utility>

namespace Morvanth::Debugger {

namespace {

using State = Breakpoint::State;
using ResourceType = Breakpoint::ResourceType;
using Kind = Breakpoint::Kind;

// The core is not active: the breakpoint waits.
const int s_nAddressNotMapped = 42;

// Asks the window system for the keys held now, not those of the last event handled, which may be
// old by the time a conflict comes up.
bool controlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Selects what applyPending() tries to set. Disabled, Error and Partial breakpoints are passed
// over until something moves them back to Pending.
bool isUnapplied(const Breakpoint* in_pBreakpoint)
{
    return in_pBreakpoint->state() == State::Pending || in_pBreakpoint->state() == State::Insufficient;
}

void setFailed(Breakpoint* io_pBreakpoint, int in_nState, const std::string& in_cText)
{
    // The state goes first, because setState() empties the error text and would wipe a text set
    // before it.
    io_pBreakpoint->setState(in_nState);
    io_pBreakpoint->setErrorText(in_cText);
}

} // namespace

// resolveConflicts() asks through this pointer, so the key check can be replaced without touching
// the agent.
bool (*BreakpointAgent::isControlHeld)() = controlHeld;

BreakpointAgent::BreakpointAgent(QWidget* in_pParent, CoreServices* in_pServices)
    : m_pServices(in_pServices), m_pParent(in_pParent), m_bBusy(false), m_bResetRequested(false)
{
}

// Lets nested operations share one equal index. The outermost scope drops the index on entry and
// again on exit; inner scopes just raise and lower the user count, so propagateState() need not
// rebuild it for each breakpoint. The guard must be kept in a local variable, otherwise it ends at
// once.
auto BreakpointAgent::indexScope()
{
    if (m_nIndexUsers++ == 0)
        m_pEqual.reset();
    return qScopeGuard([this] {
        if (--m_nIndexUsers == 0)
            m_pEqual.reset();
    });
}

// ---- Applying

void BreakpointAgent::applyBreakpoints()
{
    // Reached from within a running pass, for example through the event loop of the conflict
    // dialog. A second pass here would change states under the first, so the wish is noted and the
    // outer loop runs again.
    if (m_bBusy) {
        m_cRerunRequests = {ResourceType::Program, ResourceType::Data};
        return;
    }
    const auto cIndex = indexScope();
    bool bAgain = true;
    while (bAgain) {
        m_bBusy = true;
        // Requests made before this turn are covered by it; those that come in during applyOnce()
        // decide whether there is another.
        m_cRerunRequests.clear();
        applyOnce();
        m_bBusy = false;
        // A reset asked for meanwhile (the device went away) comes before any re-run.
        if (m_bResetRequested) {
            // The busy flag is already down at this point, otherwise resetBreakpoints() would
            // merely file the request again.
            m_bResetRequested = false;
            resetBreakpoints();
        }
        bAgain = !m_cRerunRequests.empty();
        m_cRerunRequests.clear();
    }
}

// One pass in two stages: first resolve and name what is in the list, then set what waits and
// settle the failures core by core. Source breakpoints are resolved on the active cores before
// anything is set, so that their children exist when applyPending() walks them.
void BreakpointAgent::applyOnce()
{
    BreakpointManager* pList = list();
    if (!pList)
        return;
    const std::vector<std::string> cCores = activeCores();
    for (int i = 0; i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        if (auto pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint)) {
            fillSymbol(pAddress);
        } else if (auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint)) {
            Library cLibrary;
            for (const std::string& cCore : cCores)
                if (library(cCore, cLibrary))
                    resolveOnCore(cCore, cLibrary, pSource);
        }
    }
    FailedApplies cFailed;
    if (!applyPending(cFailed)) {
        for (const std::string& cCore : cCores)
            for (const auto& cFailure : cFailed) {
                if (cFailure.first != cCore)
                    continue;
                // The dialog before may have ended the core's connection.
                Library cLibrary;
                if (library(cCore, cLibrary) && m_pServices->isCoreActive(cCore))
                    resolveConflicts(cCore, cFailure.second);
            }
    }
    // With a re-run due, the Insufficient breakpoints are left as they are, since the next pass
    // tries them again; once Disabled they would be skipped.
    if (m_cRerunRequests.empty())
        disableInsufficient();
}

// Ends the retries for breakpoints that found no free slot, at the top level and among the
// children. As isUnapplied() does not accept Disabled, later passes leave them alone and raise no
// further conflict for them.
void BreakpointAgent::disableInsufficient()
{
    BreakpointManager* pList = list();
    for (int i = 0; pList && i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        if (pBreakpoint->state() == State::Insufficient)
            pBreakpoint->setState(State::Disabled);
        auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint);
        for (int j = 0; pSource && j < pSource->size(); ++j)
            if (pSource->at(j)->state() == State::Insufficient)
                pSource->at(j)->setState(State::Disabled);
    }
}

bool BreakpointAgent::applyPending(FailedApplies& out_cFailed)
{
    out_cFailed.clear();
    // Notes a failure as a pair of core and resource type, once. Three program breakpoints that
    // fail on the same core thus lead to one dialog, not three.
    auto fail = [this, &out_cFailed](const Breakpoint* in_pBreakpoint) {
        for (const std::string& cCore : failedCores(in_pBreakpoint)) {
            const std::pair<std::string, int> cFailure(cCore, in_pBreakpoint->resourceType());
            if (std::find(out_cFailed.begin(), out_cFailed.end(), cFailure) == out_cFailed.end())
                out_cFailed.push_back(cFailure);
        }
    };
    BreakpointManager* pList = list();
    for (int i = 0; pList && i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        if (isUnapplied(pBreakpoint) && !setBreakpointState(pBreakpoint, State::Enabled))
            fail(pBreakpoint);
        // The source breakpoint has just been tried and may have set its children. Those now
        // Enabled are skipped here, and the ones still waiting get a try of their own.
        auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint);
        for (int j = 0; pSource && j < pSource->size(); ++j) {
            Breakpoint* pChild = pSource->at(j);
            if (isUnapplied(pChild) && !setBreakpointState(pChild, State::Enabled))
                fail(pChild);
        }
    }
    return out_cFailed.empty();
}

// A source breakpoint failed on the cores of its children that did not take their place; when none is
// known, on every active core.
std::vector<std::string> BreakpointAgent::failedCores(const Breakpoint* in_pBreakpoint)
{
    if (auto pAddress = qobject_cast<const AddressBreakpoint*>(in_pBreakpoint))
        return {pAddress->coreName()};
    if (auto pData = qobject_cast<const DataBreakpoint*>(in_pBreakpoint))
        return {pData->coreName()};
    std::vector<std::string> cCores;
    auto pSource = qobject_cast<const SourceBreakpoint*>(in_pBreakpoint);
    for (int j = 0; pSource && j < pSource->size(); ++j) {
        auto pChild = qobject_cast<const AddressBreakpoint*>(pSource->at(j));
        // A child that is not an address breakpoint counts as Enabled, which also keeps the
        // condition below from reaching through a null pChild.
        const int nState = pChild ? pChild->state() : State::Enabled;
        if ((nState == State::Insufficient || nState == State::Error)
            && std::find(cCores.begin(), cCores.end(), pChild->coreName()) == cCores.end())
            cCores.push_back(pChild->coreName());
    }
    return cCores.empty() ? activeCores() : cCores;
}

// Moves a breakpoint to the target state through the setter for its kind, and returns false for
// results that applyPending() should treat as a failure. True therefore does not mean that the
// breakpoint is on the device.
bool BreakpointAgent::setBreakpointState(Breakpoint* in_pBreakpoint, int in_nTarget)
{
    if (in_pBreakpoint->state() == in_nTarget)
        return true;
    // The setters may return before they choose a state, for instance when a core has no library.
    // The breakpoint then stays Pending and is tried again in a later pass.
    in_pBreakpoint->setState(State::Pending);
    switch (in_pBreakpoint->kind()) {
    case Kind::Address: {
        const int nResult = setAddressBreakpoint(static_cast<AddressBreakpoint*>(in_pBreakpoint), in_nTarget);
        // An inactive core and an undetermined instruction set are reasons to wait, not conflicts:
        // the breakpoint stays Pending and no dialog is offered for it.
        return nResult == 0 || nResult == s_nAddressNotMapped ||
               nResult == Device::CD_ERR_UNDETERMINED_INSTRUCTION_SET;
    }
    case Kind::Source: {
        const int nResult = setSourceBreakpoint(static_cast<SourceBreakpoint*>(in_pBreakpoint), in_nTarget);
        // CD_ERR_CANNOT_RESOLVE is also what setSourceBreakpoint() returns when no core reported a
        // failure, so it has to count as success here.
        return nResult == 0 || nResult == Device::CD_ERR_CANNOT_RESOLVE;
    }
    case Kind::Data:
        return setDataBreakpoint(static_cast<DataBreakpoint*>(in_pBreakpoint), in_nTarget) == 0;
    default:
        return true;
    }
}

// ---- Setting

int BreakpointAgent::setAddressBreakpoint(AddressBreakpoint* in_pBreakpoint, int in_nTarget)
{
    fillSymbol(in_pBreakpoint);
    const std::string& cCore = in_pBreakpoint->coreName();
    if (!m_pServices->isCoreActive(cCore))
        return s_nAddressNotMapped;
    Library cLibrary;
    if (!library(cCore, cLibrary))
        return Device::CD_ERR_INVALID_URI;
    // Tracepoints take no program breakpoint on the device, and a target other than Enabled places
    // nothing. In both cases the state is recorded and passed on to equal breakpoints.
    if (in_pBreakpoint->resourceType() != ResourceType::Program || in_nTarget != State::Enabled) {
        in_pBreakpoint->setState(in_nTarget);
        propagateState(in_pBreakpoint);
        return 0;
    }
    const int nResult =
        setChild(in_pBreakpoint, cCore, cLibrary, "BreakpointAgent::setAddressBreakpoint() - cd_set_program_bp()");
    // No address could be made, so setChild() left the state alone and there is nothing to pass
    // on.
    if (nResult == Device::CD_ERR_CHIP_ACCESS)
        return nResult;
    // setChild() has marked this result as Error. It is turned back to Pending with the text kept,
    // because Error would take the breakpoint out of later passes.
    if (nResult == Device::CD_ERR_UNDETERMINED_INSTRUCTION_SET)
        setFailed(in_pBreakpoint, State::Pending, m_pServices->errorText(cLibrary.api, nResult));
    propagateState(in_pBreakpoint);
    return nResult;
}

// Sets one program breakpoint at the breakpoint's address: Enabled at the placed address, Insufficient
// without a free slot, Error with its text for other results (reported with the context). 13, and nothing
// changes, when no address could be made.
int BreakpointAgent::setChild(AddressBreakpoint* in_pChild, const std::string& in_cCore, const Library& in_cLibrary,
                              const char* in_pContext)
{
    const void* pAddress = m_pServices->createProgramAddress(in_cCore, in_pChild->address());
    if (!pAddress)
        return Device::CD_ERR_CHIP_ACCESS;
    const void* pPlaced = nullptr;
    const int nResult = in_cLibrary.api->cd_set_program_bp(in_cLibrary.handle, pAddress, -1, &pPlaced);
    if (nResult == 0) {
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        // The device may place the breakpoint elsewhere than asked. If 0x1001 was requested and
        // 0x1000 comes back, the breakpoint takes 0x1000, so that a later removal names the
        // address in use. The index is keyed by address and would otherwise still list it under
        // the old one.
        if (pPlaced && in_cLibrary.api->cd_get_logical_address_value(pPlaced, 0, &nValue, &nSpace) == 0 &&
            nValue != in_pChild->address()) {
            in_pChild->setAddress(nValue);
            m_pEqual.reset();
        }
        in_pChild->setState(State::Enabled);
    } else if (nResult == Device::CD_ERR_NO_FREE_BREAKPOINT) {
        in_pChild->setState(State::Insufficient);
    } else {
        m_pServices->reportError(in_cLibrary.api, in_pContext, nullptr);
        setFailed(in_pChild, State::Error, m_pServices->errorText(in_cLibrary.api, nResult));
    }
    // Both addresses are released whatever the result: the requested one through the services that
    // made it, the placed one through the library that returned it.
    m_pServices->freeAddress(in_cCore, &pAddress);
    if (pPlaced)
        in_cLibrary.api->cd_free_logical_address(pPlaced);
    return nResult;
}

int BreakpointAgent::setDataBreakpoint(DataBreakpoint* in_pBreakpoint, int in_nTarget)
{
    Library cLibrary;
    // The state is not touched on this path, so a call from setBreakpointState() leaves the
    // breakpoint Pending.
    if (!m_pServices->isCoreActive(in_pBreakpoint->coreName()) || !library(in_pBreakpoint->coreName(), cLibrary))
        return Device::CD_ERR_INVALID_URI;
    if (in_nTarget != State::Enabled) {
        in_pBreakpoint->setState(in_nTarget);
        return 0;
    }
    Device::DataBreakpointRange cRange{};
    if (const int nResult = makeDataRange(cLibrary, in_pBreakpoint, cRange))
        return nResult;
    const int nResult = cLibrary.api->cd_set_data_bp(cLibrary.handle, &cRange);
    // The range is needed for the length of the call and is released before the result is looked
    // at, so that no outcome leaks it.
    freeDataRange(cLibrary, cRange);
    if (nResult == 0)
        in_pBreakpoint->setState(State::Enabled);
    else if (nResult == Device::CD_ERR_NO_FREE_BREAKPOINT)
        in_pBreakpoint->setState(State::Insufficient);
    else
        setFailed(in_pBreakpoint, State::Error, m_pServices->errorText(cLibrary.api, nResult));
    return nResult;
}

// Tries the source breakpoint on the active cores in turn. On a core it first probes whether there
// is code at the line or up to nine lines below, and goes on to setBreakpoint() just for cores
// that have some.
int BreakpointAgent::setSourceBreakpoint(SourceBreakpoint* in_pBreakpoint, int in_nTarget)
{
    int nResult = Device::CD_ERR_CANNOT_RESOLVE;
    const std::string& cFile = in_pBreakpoint->fileName();
    for (const std::string& cCore : activeCores()) {
        Library cLibrary;
        if (!library(cCore, cLibrary))
            continue;
        const void* pAddress = nullptr;
        int nCode = Device::CD_ERR_NO_CODE_AT_LINE;
        for (int k = 0; k < 10 && nCode == Device::CD_ERR_NO_CODE_AT_LINE; ++k)
            nCode = cLibrary.api->cd_get_single_break_address_from_source_location(
                cLibrary.handle, cFile.c_str(), in_pBreakpoint->lineNumber(true) + k, &pAddress);
        // The address served as a probe and is released at once. nCode takes over the result of
        // the release, so a failure there skips the core as well.
        if (nCode == 0)
            nCode = cLibrary.api->cd_free_logical_address(pAddress);
        if (nCode != 0)
            continue;
        // Zero does not overwrite nResult, so success on the cores ends as CD_ERR_CANNOT_RESOLVE,
        // which setBreakpointState() accepts. With several failing cores the last one's code is
        // returned.
        if (const int nSet = setBreakpoint(in_pBreakpoint, in_nTarget, cCore))
            nResult = nSet;
    }
    return nResult;
}

// The children on other cores are left as they are; they count for the source breakpoint's state.
int BreakpointAgent::setBreakpoint(SourceBreakpoint* in_pBreakpoint, int in_nTarget, const std::string& in_cCore)
{
    Library cLibrary;
    if (!library(in_cCore, cLibrary))
        return Device::CD_ERR_INVALID_URI;
    if (!resolveSourceAddresses(in_cCore, cLibrary, in_pBreakpoint))
        return Device::CD_ERR_CANNOT_RESOLVE;
    if (in_pBreakpoint->functionName().empty() && in_pBreakpoint->size() > 0)
        if (auto pFirst = qobject_cast<AddressBreakpoint*>(in_pBreakpoint->at(0)))
            fillSymbol(pFirst);
    int nResult = 0;
    // A target other than Enabled needs no slot. The source breakpoint and its children take the
    // state directly, on whichever core they are.
    if (in_nTarget != State::Enabled) {
        in_pBreakpoint->setState(in_nTarget);
        for (int i = 0; i < in_pBreakpoint->size(); ++i) {
            in_pBreakpoint->at(i)->setState(in_nTarget);
            if (auto pChild = qobject_cast<AddressBreakpoint*>(in_pBreakpoint->at(i)))
                pChild->setSymbol(in_pBreakpoint->functionName());
        }
        propagateFrom(in_pBreakpoint);
        return 0;
    }
    // Counts the children that are in place, over the cores together. With two children placed
    // here and a third Enabled on another core, 3 of 3 gives Enabled; while the third is still
    // Pending, 2 of 3 gives Partial.
    int nCounted = 0;
    bool bStopped = false;
    for (int i = 0; i < in_pBreakpoint->size() && !bStopped; ++i) {
        auto pChild = qobject_cast<AddressBreakpoint*>(in_pBreakpoint->at(i));
        if (!pChild)
            continue;
        pChild->setSymbol(in_pBreakpoint->functionName());
        if (pChild->coreName() != in_cCore) {
            nCounted += pChild->state() == State::Enabled;
        } else if (pChild->resourceType() != ResourceType::Program) {
            pChild->setState(State::Enabled);
            ++nCounted;
        } else {
            nResult = setChild(pChild, in_cCore, cLibrary, "BreakpointAgent::setBreakpoint() - cd_set_program_bp()");
            nCounted += nResult == 0;
            // Without a free slot the loop ends, and the children after this one keep the state
            // they had.
            bStopped = nResult == Device::CD_ERR_NO_FREE_BREAKPOINT;
        }
    }
    // A lack of slots outweighs children already placed, so that the source breakpoint shows up as
    // Insufficient and its failure reaches the conflict dialog. If no child is in place for other
    // reasons, it becomes Disabled and is not retried.
    if (bStopped)
        in_pBreakpoint->setState(State::Insufficient);
    else if (nCounted == 0)
        in_pBreakpoint->setState(State::Disabled);
    else
        in_pBreakpoint->setState(nCounted == in_pBreakpoint->size() ? State::Enabled : State::Partial);
    propagateFrom(in_pBreakpoint);
    return nResult;
}

// ---- Source lines to addresses

bool BreakpointAgent::resolveSourceAddresses(const std::string& in_cCore, const Library& in_cLibrary,
                                             SourceBreakpoint* in_pBreakpoint)
{
    // Existing children are taken as the answer, whatever core they belong to, so the lookup and
    // its error reports happen just while there are none.
    if (in_pBreakpoint->size() > 0)
        return true;
    const int nResult = resolveOnCore(in_cCore, in_cLibrary, in_pBreakpoint);
    switch (nResult) {
    case 0:
    case Device::CD_ERR_INVALID_PARAMETER:
    case Device::CD_ERR_NO_LOADER_ENTRY:
        // These two codes are passed over in silence and the state is left alone; whether there
        // are children decides the result.
        return in_pBreakpoint->size() > 0;
    case Device::CD_ERR_CANNOT_RESOLVE: {
        const QString cPath = Platform::displayPath(QString::fromStdString(in_pBreakpoint->fileName()));
        m_pServices->reportError(nullptr,
                                 tr("Breakpoint %1(%2) not defined in any specified symbol file. Check the correct "
                                    "file is open.")
                                     .arg(cPath)
                                     .arg(in_pBreakpoint->lineNumber(false))
                                     .toStdString(),
                                 nullptr);
        // Marked as Error, so the next passes do not try it again and repeat the report.
        setFailed(in_pBreakpoint, State::Error, m_pServices->errorText(in_cLibrary.api, nResult));
        return false;
    }
    case Device::CD_ERR_NO_CODE_AT_LINE: {
        SymbolManager* pSymbols = m_pServices->symbolManager();
        // A line without code is an error when the core has symbol files. Without them the
        // question is still open, and the breakpoint keeps its state.
        if (pSymbols && pSymbols->hasSymbolFiles(in_cCore, true))
            setFailed(in_pBreakpoint, State::Error, m_pServices->errorText(in_cLibrary.api, nResult));
        return in_pBreakpoint->size() > 0;
    }
    default:
        m_pServices->reportError(in_cLibrary.api, "BreakpointAgent::resolveSourceAddresses() - findSourceAddress()",
                                 nullptr);
        return true;
    }
}

// Turns the source line into address children for one core and records how far the line had to
// move. Child state, padding and type follow the source breakpoint and the core. On failure no
// child is added and the code of the lookup is returned.
int BreakpointAgent::resolveOnCore(const std::string& in_cCore, const Library& in_cLibrary,
                                   SourceBreakpoint* in_pBreakpoint)
{
    const int nRequested = in_pBreakpoint->lineNumber(true);
    int nLine = nRequested;
    std::vector<const void*> cAddresses;
    int nResult = findSourceAddresses(in_cLibrary, in_pBreakpoint->fileName(), nLine, cAddresses);
    if (nResult == 0 && cAddresses.empty()) {
        ++nLine;
        nResult = findSourceAddresses(in_cLibrary, in_pBreakpoint->fileName(), nLine, cAddresses);
    }
    if (nResult != 0) {
        // The vector holds clones owned by this function, so they have to be released on the way
        // out here as well as at the end.
        for (const void* pAddress : cAddresses)
            in_cLibrary.api->cd_free_logical_address(pAddress);
        return nResult;
    }
    in_pBreakpoint->setLineOffset(nLine - nRequested);
    if (in_pBreakpoint->functionName().empty() && !cAddresses.empty())
        in_pBreakpoint->setFunctionName(m_pServices->functionName(in_cCore, cAddresses.front()));
    const int nType = in_pBreakpoint->resourceType();
    for (const void* pAddress : cAddresses) {
        std::unique_ptr<AddressBreakpoint> pChild;
        if (nType == ResourceType::Program)
            pChild = std::make_unique<AddressBreakpoint>(in_cCore, m_pServices->breakpointIcons());
        else
            pChild = std::make_unique<AddressTracepoint>(nType == ResourceType::TraceStart, in_cCore,
                                                         m_pServices->breakpointIcons());
        // The child starts in the state of its source breakpoint. Under a Pending one it is picked
        // up by applyPending(); under a Disabled one it stays off.
        pChild->setState(in_pBreakpoint->state());
        pChild->setAddressPadding(m_pServices->addressPadding(in_cCore, true));
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        // An address whose value cannot be read gives no child, since it could be neither compared
        // nor set.
        if (in_cLibrary.api->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace) == 0) {
            pChild->setAddress(nValue);
            in_pBreakpoint->addBreakpoint(pChild.get(), true);
        }
    }
    // The index does not know the children added above and is built anew on next use.
    m_pEqual.reset();
    for (const void* pAddress : cAddresses)
        in_cLibrary.api->cd_free_logical_address(pAddress);
    return 0;
}

// Looks for code at the line and up to nine lines below, and moves io_nLine to the line where the
// search ended with an answer. The addresses are appended as clones that the caller must release,
// also when the result is an error.
int BreakpointAgent::findSourceAddresses(const Library& in_cLibrary, const std::string& in_cFile, int& io_nLine,
                                         std::vector<const void*>& out_cAddresses)
{
    Device::LogicalAddressList cFound{0, nullptr};
    int nResult = Device::CD_ERR_NO_CODE_AT_LINE;
    for (int i = 0; i < 10; ++i) {
        nResult = in_cLibrary.api->cd_get_break_addresses_from_source_location(in_cLibrary.handle, in_cFile.c_str(),
                                                                              io_nLine + i, &cFound);
        if (nResult != Device::CD_ERR_NO_CODE_AT_LINE) {
            io_nLine += i;
            break;
        }
        // The same list variable is filled again in the next turn, so what this call left in it is
        // released first.
        in_cLibrary.api->cd_free_logical_address_list(&cFound);
    }
    if (nResult == 0 || nResult == Device::CD_ERR_INVALID_PARAMETER || nResult == Device::CD_ERR_NO_CODE_AT_LINE) {
        // An empty list means no code at the line, whatever the call returned, so callers have one
        // code to check for.
        if (cFound.count == 0) {
            in_cLibrary.api->cd_free_logical_address_list(&cFound);
            return Device::CD_ERR_NO_CODE_AT_LINE;
        }
        for (uint32_t n = 0; n < cFound.count; ++n) {
            const void* pCopy = nullptr;
            // The list is released as a whole below; clones keep the addresses usable after that.
            if (in_cLibrary.api->cd_clone_logical_address(cFound.items[n], &pCopy) == 0 && pCopy)
                out_cAddresses.push_back(pCopy);
        }
        in_cLibrary.api->cd_free_logical_address_list(&cFound);
        bool bCompared = false;
        const int nCompared = dropSharedAddresses(in_cLibrary, in_cFile, io_nLine, out_cAddresses, bCompared);
        // Once addresses were compared, the code of the comparison replaces that of the lookup. An
        // invalid-parameter result that still came with addresses can thus end as 0.
        return bCompared ? nCompared : nResult;
    }
    // An unresolved file and a missing loader entry are left to the callers, which have their own
    // handling for them; other codes are reported here.
    if (nResult != Device::CD_ERR_CANNOT_RESOLVE && nResult != Device::CD_ERR_NO_LOADER_ENTRY)
        m_pServices->reportError(in_cLibrary.api, "BreakpointAgent::findSourceAddresses()", nullptr);
    return nResult;
}

// Drops the addresses that the next line with code (within ten) shares; the code of the last comparison.
int BreakpointAgent::dropSharedAddresses(const Library& in_cLibrary, const std::string& in_cFile, int in_nLine,
                                         std::vector<const void*>& io_cAddresses, bool& out_bCompared)
{
    Device::LogicalAddressList cNext{0, nullptr};
    int nResult = Device::CD_ERR_NO_CODE_AT_LINE;
    for (int i = 1; i < 10 && nResult == Device::CD_ERR_NO_CODE_AT_LINE; ++i) {
        nResult = in_cLibrary.api->cd_get_break_addresses_from_source_location(in_cLibrary.handle, in_cFile.c_str(),
                                                                              in_nLine + i, &cNext);
        if (nResult == Device::CD_ERR_NO_CODE_AT_LINE)
            in_cLibrary.api->cd_free_logical_address_list(&cNext);
    }
    int nCompared = 0;
    for (uint32_t n = 0; cNext.items && n < cNext.count; ++n) {
        // If this line has 0x100 and 0x104 and the next one has 0x104, then 0x100 remains. The
        // iterator moves on by hand because erase() already returns the following element.
        for (auto it = io_cAddresses.begin(); it != io_cAddresses.end();) {
            int nDiffer = 1;
            nCompared = in_cLibrary.api->cd_compare_logical_addresses(cNext.items[n], *it, &nDiffer);
            out_bCompared = true;
            if (nCompared == 0 && nDiffer == 0) {
                in_cLibrary.api->cd_free_logical_address(*it);
                it = io_cAddresses.erase(it);
            } else {
                ++it;
            }
        }
    }
    in_cLibrary.api->cd_free_logical_address_list(&cNext);
    return nCompared;
}

// ---- Unsetting

bool BreakpointAgent::unsetBreakpoint(Breakpoint* in_pBreakpoint)
{
    const int nState = in_pBreakpoint->state();
    // Disabled, Insufficient and Error breakpoints are refused and keep their state and error
    // text.
    if (nState != State::Pending && nState != State::Enabled && nState != State::Partial)
        return false;
    // A pending address or data breakpoint was never placed: there is nothing to take off the device.
    const bool bPlaced = nState != State::Pending;
    int nResult = 0;
    std::string cText;
    Library cLibrary;
    if (auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint)) {
        if (bPlaced && pAddress->resourceType() == ResourceType::Program && library(pAddress->coreName(), cLibrary)) {
            nResult = removeProgramBreakpoint(pAddress->coreName(), cLibrary, pAddress->address());
            cText = m_pServices->errorText(cLibrary.api, nResult);
        }
    } else if (auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint)) {
        // The placed flag is not asked here: a source breakpoint can be Pending while some of its
        // children are Enabled, and the state of the children decides what is removed.
        nResult = removeSourceBreakpoint(pSource, nullptr, &cText);
    } else if (auto pData = qobject_cast<DataBreakpoint*>(in_pBreakpoint)) {
        Device::DataBreakpointRange cRange{};
        if (bPlaced && library(pData->coreName(), cLibrary)) {
            // The device identifies a data breakpoint by its range, so the range is built again
            // from the breakpoint's own addresses and access flags.
            nResult = makeDataRange(cLibrary, pData, cRange);
            if (nResult == 0) {
                nResult = cLibrary.api->cd_remove_data_bp(cLibrary.handle, &cRange);
                freeDataRange(cLibrary, cRange);
            }
            cText = m_pServices->errorText(cLibrary.api, nResult);
        }
    }
    // The result is also 0 when there was nothing to take off, so a Pending breakpoint or a
    // tracepoint simply becomes Disabled.
    if (nResult == 0)
        in_pBreakpoint->setState(State::Disabled);
    else
        setFailed(in_pBreakpoint, State::Error, cText);
    propagateFrom(in_pBreakpoint);
    return nResult == 0;
}

// Returns CD_ERR_CHIP_ACCESS without calling the library when no address could be made, which lets
// removeSourceBreakpoint() tell that case apart from a refused removal.
int BreakpointAgent::removeProgramBreakpoint(const std::string& in_cCore, const Library& in_cLibrary,
                                             uint64_t in_nAddress)
{
    const void* pAddress = m_pServices->createProgramAddress(in_cCore, in_nAddress);
    if (!pAddress)
        return Device::CD_ERR_CHIP_ACCESS;
    const int nResult = in_cLibrary.api->cd_remove_program_bp(in_cLibrary.handle, pAddress);
    m_pServices->freeAddress(in_cCore, &pAddress);
    return nResult;
}

// Takes the Enabled program children off the device, on one core or, with a null in_pCore, on any.
// The state of the source breakpoint itself is left to the caller. A failure does not end the
// loop; the last failing code and its text are what the caller gets.
int BreakpointAgent::removeSourceBreakpoint(SourceBreakpoint* in_pBreakpoint, const std::string* in_pCore,
                                            std::string* out_pErrorText)
{
    int nResult = 0;
    for (int i = 0; i < in_pBreakpoint->size(); ++i) {
        auto pChild = qobject_cast<AddressBreakpoint*>(in_pBreakpoint->at(i));
        if (!pChild || pChild->resourceType() != ResourceType::Program || pChild->state() != State::Enabled ||
            (in_pCore && pChild->coreName() != *in_pCore))
            continue;
        Library cLibrary;
        if (!library(pChild->coreName(), cLibrary))
            continue;
        const int nCode = removeProgramBreakpoint(pChild->coreName(), cLibrary, pChild->address());
        // No request reached the device, so the child stays Enabled and the case does not count as
        // a failure.
        if (nCode == Device::CD_ERR_CHIP_ACCESS)
            continue;
        if (nCode != 0) {
            m_pServices->reportError(cLibrary.api, "DebugEngine::removeSourceBreakpoint() - cd_remove_program_bp()",
                                     nullptr);
            if (out_pErrorText)
                *out_pErrorText = m_pServices->errorText(cLibrary.api, nCode);
            nResult = nCode;
        }
        // A child whose removal was refused becomes Disabled too; the failure lives on in nResult.
        pChild->setState(State::Disabled);
    }
    return nResult;
}

// Unsets the Enabled children one by one before the breakpoint itself, so that breakpoints equal
// to a child follow through propagateState(). The scope lets these calls share one index, which
// stays valid because states are not part of its key.
bool BreakpointAgent::unsetWithChildren(Breakpoint* in_pBreakpoint)
{
    const auto cIndex = indexScope();
    if (auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint))
        for (int i = 0; i < pSource->size(); ++i)
            if (pSource->at(i)->state() == State::Enabled)
                unsetBreakpoint(pSource->at(i));
    return unsetBreakpoint(in_pBreakpoint);
}

bool BreakpointAgent::requestBreakpoint(Breakpoint* in_pBreakpoint, bool in_bEnabled)
{
    BreakpointManager* pList = list();
    // Anything but a Pending breakpoint is turned down before the list is touched.
    if (!pList || in_pBreakpoint->state() != State::Pending)
        return false;
    const auto cIndex = indexScope();
    // An equal breakpoint already in the list is used in place of the given one, which avoids a
    // duplicate; the state set below lands on the listed object, and the caller's own may stay as
    // it was.
    Breakpoint* pListed = pList->findBreakpoint(in_pBreakpoint, true);
    if (!pListed)
        pListed = pList->addBreakpoint(in_pBreakpoint, false);
    return pListed && setBreakpointState(pListed, in_bEnabled ? State::Enabled : State::Disabled);
}

// ---- Resetting

void BreakpointAgent::resetBreakpoints()
{
    // A pass is walking the list, so the reset is put off. applyBreakpoints() performs it after
    // the pass, and the two requests make it run once more so that the breakpoints are applied
    // afresh.
    if (m_bBusy) {
        m_cRerunRequests = {ResourceType::Program, ResourceType::Data};
        m_bResetRequested = true;
        return;
    }
    BreakpointManager* pList = list();
    if (!pList)
        return;
    const auto cIndex = indexScope();
    pList->unsetAll();
    for (int i = 0; i < pList->size(); ++i) {
        Breakpoint* pBreakpoint = pList->at(i);
        if (auto pAddress = qobject_cast<AddressBreakpoint*>(pBreakpoint)) {
            // fillSymbol() keeps a symbol it finds, so the text must be emptied for the next pass
            // to look it up again.
            pAddress->setSymbol(std::string());
        } else if (auto pSource = qobject_cast<SourceBreakpoint*>(pBreakpoint)) {
            // A source breakpoint that the user switched off must not come back as Pending through
            // a reset.
            if (pSource->state() == State::Disabled)
                continue;
            unsetWithChildren(pSource);
            pSource->unsetAll();
            // The index holds plain pointers to children and is not kept across a call that works
            // on the child list.
            m_pEqual.reset();
            // Has to come last: the unsetting above ends in Disabled or Error, and applyPending()
            // would skip both.
            pSource->setState(State::Pending);
        }
    }
}

// Puts the listed breakpoints of a resource type back to Pending, children included, and then
// empties the core on the device with one call. Disabled ones stay off. The states change even if
// the core has no library, and trace types involve no device call.
void BreakpointAgent::clearAllBreakpoints(const std::string& in_cCore, int in_nResourceType)
{
    auto clear = [in_nResourceType](Breakpoint* io_pBreakpoint) {
        if (io_pBreakpoint->resourceType() == in_nResourceType && io_pBreakpoint->state() != State::Disabled)
            io_pBreakpoint->setState(State::Pending);
    };
    BreakpointManager* pList = list();
    for (int i = 0; pList && i < pList->size(); ++i) {
        clear(pList->at(i));
        auto pSource = qobject_cast<SourceBreakpoint*>(pList->at(i));
        for (int j = 0; pSource && j < pSource->size(); ++j)
            clear(pSource->at(j));
    }
    Library cLibrary;
    if (!library(in_cCore, cLibrary))
        return;
    if (in_nResourceType == ResourceType::Program) {
        if (cLibrary.api->cd_remove_all_program_bps(cLibrary.handle) != 0)
            m_pServices->reportError(cLibrary.api, "DebugEngine::clearAllBreakpoints() - cd_remove_all_program_bps()",
                                     nullptr);
    } else if (in_nResourceType == ResourceType::Data) {
        if (cLibrary.api->cd_remove_all_data_bps(cLibrary.handle) != 0)
            m_pServices->reportError(cLibrary.api, "DebugEngine::clearAllBreakpoints() - cd_remove_all_data_bps()",
                                     nullptr);
    }
}

// ---- Conflicts

bool BreakpointAgent::resolveConflicts(const std::string& in_cCore, int in_nResourceType)
{
    // Holding Control skips the dialog; the breakpoints without a slot are then left for
    // disableInsufficient().
    if (isControlHeld())
        return false;
    // The nested loop of the dialog may remove breakpoints from the list.
    std::vector<QPointer<Breakpoint>> cRemove;
    std::vector<QPointer<Breakpoint>> cApply;
    int nChoice = 0;
    bool bAccepted = false;
    {
        // The dialog's loop may change the list: calls from it keep no index, and none outlives it.
        const int nIndexUsers = std::exchange(m_nIndexUsers, 0);
        m_pEqual.reset();
        // Puts the count of the interrupted scopes back, also if an exception leaves the block, so
        // that their guards count down to zero correctly. The index is dropped because the dialog
        // may have led to changes in the list.
        const auto cRestore = qScopeGuard([&] {
            m_pEqual.reset();
            m_nIndexUsers = nIndexUsers;
        });
        ResolveBreakpointsDialog cDialog(m_pParent, in_cCore, in_nResourceType);
        BreakpointManager* pList = list();
        for (int i = 0; pList && i < pList->size(); ++i)
            cDialog.addBreakpoint(pList->at(i));
        bAccepted = cDialog.exec() == QDialog::Accepted;
        nChoice = cDialog.choice();
        // The pointers are wrapped before the dialog goes out of scope; a breakpoint deleted later
        // reads as null and is skipped in the loops below.
        for (Breakpoint* pBreakpoint : cDialog.breakpointsToRemove())
            cRemove.emplace_back(pBreakpoint);
        for (Breakpoint* pBreakpoint : cDialog.breakpointsToApply())
            cApply.emplace_back(pBreakpoint);
    }
    // Requests for this type that came in so far are settled by the choice just made. Left in
    // place, they would start another pass, which could bring up the same dialog again. Requests
    // for other types stay.
    m_cRerunRequests.remove(in_nResourceType);
    if (!bAccepted)
        return false;
    if (nChoice == 2) {
        clearAllBreakpoints(in_cCore, in_nResourceType);
        FailedApplies cFailed;
        // The failures are not looked at, so no second dialog follows from here; the choices below
        // are carried out next.
        applyPending(cFailed);
    }
    // Removal comes before applying, because it frees the slots that the breakpoints in the second
    // list need.
    for (const QPointer<Breakpoint>& pBreakpoint : cRemove)
        if (pBreakpoint)
            unsetWithChildren(pBreakpoint);
    for (const QPointer<Breakpoint>& pBreakpoint : cApply)
        if (pBreakpoint)
            setBreakpointState(pBreakpoint, State::Enabled);
    return true;
}

// ---- Symbols and states

void BreakpointAgent::fillSymbol(AddressBreakpoint* in_pBreakpoint)
{
    // One lookup is enough for a known function name; resetBreakpoints() empties the symbol when a
    // new one is needed.
    if (!in_pBreakpoint->symbol().empty())
        return;
    const std::string& cCore = in_pBreakpoint->coreName();
    const void* pAddress = m_pServices->createProgramAddress(cCore, in_pBreakpoint->address());
    if (!pAddress)
        return;
    in_pBreakpoint->setSymbol(m_pServices->functionName(cCore, pAddress));
    m_pServices->freeAddress(cCore, &pAddress);
}

// Copies the state to the listed address breakpoints and children with the same key, then
// recomputes the source breakpoints involved. One address on one core thus shows the same state
// wherever it appears.
void BreakpointAgent::propagateState(AddressBreakpoint* in_pBreakpoint)
{
    const int nState = in_pBreakpoint->state();
    const EqualIndex& cIndex = equalIndex();
    const auto it = cIndex.find(equalKey(in_pBreakpoint));
    if (it == cIndex.end())
        return;
    std::vector<SourceBreakpoint*> cSources;
    for (const EqualEntry& cEntry : it->second) {
        SourceBreakpoint* pSource = cEntry.parent;
        // A source breakpoint in Error keeps its state and message, and its children are left out
        // as well.
        if (pSource && (pSource->state() == State::Error || pSource->size() == 0))
            continue;
        if (cEntry.breakpoint != in_pBreakpoint)
            cEntry.breakpoint->setState(nState);
        if (pSource && std::find(cSources.begin(), cSources.end(), pSource) == cSources.end())
            cSources.push_back(pSource);
    }
    // Runs after the loop above, so that a source breakpoint is judged by the final states of its
    // children, and once even if several of them match.
    for (SourceBreakpoint* pSource : cSources)
        updateSourceState(pSource);
}

// With three children, 3 Enabled give Enabled and 1 or 2 give Partial. None gives Disabled, except
// that a Pending or Insufficient source breakpoint keeps waiting. Without children 0 equals 0 and
// the result would be Enabled, which is why propagateState() leaves out empty ones.
void BreakpointAgent::updateSourceState(SourceBreakpoint* io_pSource)
{
    int nEnabled = 0;
    for (int j = 0; j < io_pSource->size(); ++j)
        nEnabled += io_pSource->at(j)->state() == State::Enabled;
    if (nEnabled == io_pSource->size())
        io_pSource->setState(State::Enabled);
    else if (nEnabled > 0)
        io_pSource->setState(State::Partial);
    else if (io_pSource->state() != State::Pending && io_pSource->state() != State::Insufficient)
        io_pSource->setState(State::Disabled);
}

// Uses the fields that AddressBreakpoint::isEqual() compares and must change along with it. State
// and symbol are left out, so changing them does not outdate the index.
BreakpointAgent::EqualKey BreakpointAgent::equalKey(const AddressBreakpoint* in_pBreakpoint)
{
    return EqualKey(in_pBreakpoint->coreName(), in_pBreakpoint->address(), in_pBreakpoint->kind(),
                    in_pBreakpoint->resourceType());
}

// Built on first use and kept until m_pEqual is reset. The reference and the raw pointers in it
// are good until then, so no reset may happen while a caller is walking it.
const BreakpointAgent::EqualIndex& BreakpointAgent::equalIndex()
{
    if (m_pEqual)
        return *m_pEqual;
    m_pEqual = std::make_unique<EqualIndex>();
    BreakpointManager* pList = list();
    for (int i = 0; pList && i < pList->size(); ++i) {
        // An entry without a parent is an address breakpoint from the list itself; children carry
        // their source breakpoint, which propagateState() needs to update it.
        if (auto pAddress = qobject_cast<AddressBreakpoint*>(pList->at(i))) {
            (*m_pEqual)[equalKey(pAddress)].push_back({pAddress, nullptr});
            continue;
        }
        auto pSource = qobject_cast<SourceBreakpoint*>(pList->at(i));
        for (int j = 0; pSource && j < pSource->size(); ++j)
            if (auto pChild = qobject_cast<AddressBreakpoint*>(pSource->at(j)))
                (*m_pEqual)[equalKey(pChild)].push_back({pChild, pSource});
    }
    return *m_pEqual;
}

void BreakpointAgent::propagateFrom(Breakpoint* in_pBreakpoint)
{
    const int nState = in_pBreakpoint->state();
    // Error and Insufficient are not spread from here: they describe one attempt, and equal
    // breakpoints keep what they have.
    if (nState == State::Error || nState == State::Insufficient)
        return;
    if (auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint)) {
        propagateState(pAddress);
        return;
    }
    auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint);
    for (int i = 0; pSource && i < pSource->size(); ++i) {
        auto pChild = qobject_cast<AddressBreakpoint*>(pSource->at(i));
        if (pChild && pChild->resourceType() == ResourceType::Program)
            propagateState(pChild);
    }
}

// ---- Helpers

int BreakpointAgent::makeDataRange(const Library& in_cLibrary, const DataBreakpoint* in_pBreakpoint,
                                   Device::DataBreakpointRange& out_cRange)
{
    uint32_t nSpace = 0;
    // Both addresses start as null, so that freeDataRange() can tell which of them were created if
    // a later step fails.
    out_cRange = Device::DataBreakpointRange{nullptr, nullptr, in_pBreakpoint->isRead(), in_pBreakpoint->isWrite()};
    int nResult = in_cLibrary.api->cd_get_data_address_space_index(in_cLibrary.handle, &nSpace);
    if (nResult == 0)
        nResult = in_cLibrary.api->cd_create_logical_address(in_cLibrary.handle, in_pBreakpoint->startAddress(), 0,
                                                              nSpace, &out_cRange.first);
    if (nResult == 0)
        nResult = in_cLibrary.api->cd_create_logical_address(in_cLibrary.handle, in_pBreakpoint->lastAddress(), 0,
                                                              nSpace, &out_cRange.last);
    // On failure the range comes back empty and the caller has nothing to release. After success
    // the caller must pass it to freeDataRange().
    if (nResult != 0)
        freeDataRange(in_cLibrary, out_cRange);
    return nResult;
}

void BreakpointAgent::freeDataRange(const Library& in_cLibrary, Device::DataBreakpointRange& io_cRange)
{
    if (io_cRange.first)
        in_cLibrary.api->cd_free_logical_address(io_cRange.first);
    if (io_cRange.last)
        in_cLibrary.api->cd_free_logical_address(io_cRange.last);
    // Nulled so that a second call on the same range releases nothing twice.
    io_cRange.first = io_cRange.last = nullptr;
}

bool BreakpointAgent::library(const std::string& in_cCore, Library& out_cLibrary)
{
    // Blanked first, because callers reuse one variable for several cores and must not be left
    // with the pointers of the core before.
    out_cLibrary = Library{};
    return m_pServices->getCoreDebug(in_cCore, &out_cLibrary.api, &out_cLibrary.handle) && out_cLibrary.api &&
           out_cLibrary.handle;
}

// Lists the cores that have a usable library and are active, in the order the services give. The
// answer holds for the moment: a dialog may end a connection, so applyOnce() checks again before
// it resolves conflicts.
std::vector<std::string> BreakpointAgent::activeCores()
{
    std::vector<std::string> cCores;
    Library cLibrary;
    for (const CoreServices::CoreInfo& cInfo : m_pServices->cores(false))
        if (library(cInfo.name, cLibrary) && m_pServices->isCoreActive(cInfo.name))
            cCores.push_back(cInfo.name);
    return cCores;
}

// Asked for anew at each use and may be null, for which the callers check before they walk it.
BreakpointManager* BreakpointAgent::list()
{
    return m_pServices->breakpointManager();
}

} // namespace Morvanth::Debugger
