// Run control, hardware breakpoints and the call stack.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "Frame.h"
#include "LastError.h"
#include "LogicalAddress.h"

#include <string>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::CoreRunner;
using Sim::Frame;
using Sim::LastError;
using Sim::LogicalAddress;
using Sim::Operation;
using Sim::Processor;

namespace Morvanth {
namespace Device {

namespace {

// Builds the full text, such as "cd_run_to_address: not a program address", before LastError::set
// runs. Callers can therefore pass LastError::text() itself and keep the runner's own reason
// behind the function name.
int refuse(const char* in_pFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, std::string(in_pFunction) + ": " + in_cText);
}

// The program-space address of a live logical address, else the last error (44, or 12 for another space).
int programAddress(CoreDebugLibrary& in_cLibrary, const char* in_pFunction, const void* in_pAddress, uint32_t& in_nValue)
{
    const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
    if (!pAddress)
        return refuse(in_pFunction, CD_ERR_INVALID_HANDLE, "not a live logical address");
    if (pAddress->space != Processor::ProgramSpace)
        return refuse(in_pFunction, CD_ERR_INVALID_PARAMETER, "not a program address");
    // Written only on success, so the caller's variable keeps its old value when a check fails.
    // The cast keeps the low 32 bits of the stored value.
    in_nValue = uint32_t(pAddress->value);
    return CD_OK;
}

// Common path of cd_run and the instruction-level steps. The target is 0 for operations that need
// none, while cd_step_out sends its frame count through the same parameter.
int operate(const char* in_pFunction, void* in_pHandle, Operation in_nOperation, uint32_t in_nTarget = 0)
{
    return simConnectionCall(in_pFunction, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        // Tested before start, so a core that still waits for the debugger is not set going from
        // here.
        if (in_cConnection.waitingForDebugger())
            return refuse(in_pFunction, CD_ERR_CHIP_ACCESS, "the core waits for the debugger to be signalled ready");
        const int nResult = in_cConnection.runner().start(in_nOperation, in_nTarget);
        // start returns the code and leaves its reason as the last error; refuse keeps the code
        // and puts the function name in front of that reason.
        return nResult ? refuse(in_pFunction, nResult, LastError::text()) : int(CD_OK);
    });
}

// Shared by the code-location and call-site exports, with in_bCallSite choosing the address. The
// frame itself carries the session and stop serial that cd_unwind_call_stack stored, which is how
// a frame is matched to the current stop without a session handle.
int frameLocation(const char* in_pFunction, void* in_pFrame, bool in_bCallSite, const void** in_pAddress)
{
    return simCall(in_pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        // The ledger is asked before the pointer is cast and read, so a pointer it does not know
        // as a frame is refused without being dereferenced.
        if (!in_cLibrary.ledger().contains("frame", in_pFrame))
            return refuse(in_pFunction, CD_ERR_INVALID_HANDLE, "not a frame of a live call stack");
        if (!in_pAddress)
            return refuse(in_pFunction, CD_ERR_INVALID_PARAMETER, "no result pointer");
        const Frame* pFrame = static_cast<const Frame*>(in_pFrame);
        // Frame 0 is the first location of the unwind and was not reached from a deeper frame, so
        // only frames with index 1 and up have a call site.
        if (in_bCallSite && pFrame->index == 0)
            return refuse(in_pFunction, CD_ERR_FRAME_ZERO_CALL_SITE, "frame 0 has no call site");
        // The call site is the instruction word just before the frame's pc. If WordSize were 4, a
        // frame at 0x108 would give 0x104 as call site and 0x108 as code location.
        const uint32_t nValue = in_bCallSite ? pFrame->pc - Sim::Isa::WordSize : pFrame->pc;
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), nValue, Processor::ProgramSpace);
        // The address is already written when this check runs, so a frame of an earlier stop
        // yields both an address and CD_ERR_EARLIER_STOP_FRAME. A session without a live
        // connection ends the same way, because there is no current serial to compare with.
        CoreConnection* pConnection = in_cLibrary.liveConnection(pFrame->session);
        if (!pConnection || pConnection->runner().stopSerial() != pFrame->stop)
            return refuse(in_pFunction, CD_ERR_EARLIER_STOP_FRAME, "the frame belongs to an earlier stop");
        // The cast keeps the lambda's deduced return type int on each path, whatever type CD_OK
        // has.
        return int(CD_OK);
    });
}

// Gives a text to a refusal taken from breakpointRefusals. The runner is not asked in that case,
// so there is no last-error text of its own to reuse.
std::string refusalText(int in_nCode)
{
    switch (in_nCode) {
    case CD_ERR_UNDETERMINED_INSTRUCTION_SET: return "the instruction set at that address is not known yet";
    case CD_ERR_NO_LOADER_ENTRY: return "no entry for that address in the loader's look-up table";
    // Code 12, for example, gives "refused by the session (result 12)".
    default: return "refused by the session (result " + std::to_string(in_nCode) + ")";
    }
}

// Converts the caller's range for cd_set_data_bp and cd_remove_data_bp. The return value is the
// Watch, so failure travels through in_nResult; when that is nonzero the Watch is empty and must
// not be used.
CoreRunner::Watch watchOf(CoreDebugLibrary& in_cLibrary, const DataBreakpointRange* in_pRange, int& in_nResult,
                          const char* in_pFunction)
{
    in_nResult = CD_OK;
    // A null range leaves both pointers null and so ends in the same refusal as a range with a
    // dead address.
    const LogicalAddress* pFirst = in_pRange ? LogicalAddress::find(in_cLibrary.ledger(), in_pRange->first) : nullptr;
    const LogicalAddress* pLast = in_pRange ? LogicalAddress::find(in_cLibrary.ledger(), in_pRange->last) : nullptr;
    if (!pFirst || !pLast)
        in_nResult = refuse(in_pFunction, CD_ERR_INVALID_HANDLE, "the range needs two live logical addresses");
    else if (pFirst->space != Processor::DataSpace || pLast->space != Processor::DataSpace)
        in_nResult = refuse(in_pFunction, CD_ERR_INVALID_PARAMETER, "a data breakpoint watches data addresses");
    if (in_nResult)
        return CoreRunner::Watch{};
    // The ends are copied as plain numbers, so the Watch does not depend on the logical addresses
    // staying live after the call.
    return CoreRunner::Watch{uint32_t(pFirst->value), uint32_t(pLast->value), in_pRange->read, in_pRange->write};
}

} // namespace

int cd_register_run_control_event_callback(void* in_pHandle, void* in_pContext, RunControlCallback in_pCallback)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        // The context pointer is passed on with the callback and is not looked into here.
        in_cConnection.setCallback(in_pContext, in_pCallback);
        return int(CD_OK);
    });
}

int cd_run(void* in_pHandle)
{
    return operate(__func__, in_pHandle, Operation::Run);
}

// Does not go through operate: there is no waiting-for-debugger check, and the runner's result is
// returned as it is, without a function name added to the last error.
int cd_pause(void* in_pHandle)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        return in_cConnection.runner().pause();
    });
}

int cd_step_instruction(void* in_pHandle)
{
    return operate(__func__, in_pHandle, Operation::Step);
}

int cd_step_over(void* in_pHandle)
{
    return operate(__func__, in_pHandle, Operation::StepOver);
}

int cd_step_out(void* in_pHandle, int in_nFrames)
{
    // Counts of 1 or less, negative ones included, step out of one frame; 3 stays 3. The
    // comparison comes before the cast because -1 as uint32_t would ask for 4294967295 frames.
    return operate(__func__, in_pHandle, Operation::StepOut, in_nFrames > 1 ? uint32_t(in_nFrames) : 1u);
}

// The last parameter is accepted and ignored. The target must resolve to a live program-space
// address before the runner is started.
int cd_run_to_address(void* in_pHandle, const void* in_pAddress, int)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        uint32_t nTarget = 0;
        // The name is spelled out because __func__ inside a lambda names the lambda's call
        // operator, not the exported function. The other lambdas here follow the same rule.
        if (const int nResult = programAddress(in_cLibrary, "cd_run_to_address", in_pAddress, nTarget))
            return nResult;
        const int nResult = in_cConnection.runner().start(Operation::RunTo, nTarget);
        return nResult ? refuse("cd_run_to_address", nResult, LastError::text()) : int(CD_OK);
    });
}

// Enters a logical address for the runner's current pc in the ledger. It is created without the
// true flag that list entries get, because it is handed out on its own and not as part of a list.
int cd_get_program_location(void* in_pHandle, const void** in_pAddress)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!in_pAddress)
            return refuse("cd_get_program_location", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), in_cConnection.runner().pc(), Processor::ProgramSpace);
        return int(CD_OK);
    });
}

int cd_set_program_location(void* in_pHandle, const void* in_pAddress)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        uint32_t nValue = 0;
        if (const int nResult = programAddress(in_cLibrary, "cd_set_program_location", in_pAddress, nValue))
            return nResult;
        // The runner decides whether the pc can be changed; its reason is kept behind the function
        // name.
        const int nResult = in_cConnection.runner().setPc(nValue);
        return nResult ? refuse("cd_set_program_location", nResult, LastError::text()) : int(CD_OK);
    });
}

// Three checks run in a fixed order: the address, a queued refusal, then the runner. The unnamed
// int is ignored.
int cd_set_program_bp(void* in_pHandle, const void* in_pAddress, int, const void** in_pPlaced)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        uint32_t nValue = 0;
        if (const int nResult = programAddress(in_cLibrary, "cd_set_program_bp", in_pAddress, nValue))
            return nResult;
        // Reached only with a valid address, so a call that fails on its address does not use up a
        // refusal queued through sim_refuse_breakpoints. A refused call returns before
        // addBreakpoint and places nothing.
        if (const int nRefused = in_cConnection.breakpointRefusals().take("cd_set_program_bp"))
            return refuse("cd_set_program_bp", nRefused, refusalText(nRefused));
        if (const int nResult = in_cConnection.runner().addBreakpoint(nValue))
            return refuse("cd_set_program_bp", nResult, LastError::text());
        // The result pointer is optional. The address reported is the requested one, as a new
        // logical address that is separate from the caller's.
        if (in_pPlaced)
            *in_pPlaced = LogicalAddress::create(in_cLibrary.ledger(), nValue, Processor::ProgramSpace);
        return int(CD_OK);
    });
}

int cd_remove_program_bp(void* in_pHandle, const void* in_pAddress)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        uint32_t nValue = 0;
        if (const int nResult = programAddress(in_cLibrary, "cd_remove_program_bp", in_pAddress, nValue))
            return nResult;
        // Removing the same breakpoint twice gives CD_ERR_INVALID_ADDRESS the second time, in
        // contrast to cd_remove_all_program_bps, which succeeds with nothing set.
        if (!in_cConnection.runner().removeBreakpoint(nValue))
            return refuse("cd_remove_program_bp", CD_ERR_INVALID_ADDRESS, "no breakpoint at that address");
        return int(CD_OK);
    });
}

int cd_remove_all_program_bps(void* in_pHandle)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        in_cConnection.runner().removeBreakpoints();
        return int(CD_OK);
    });
}

// The list ends with an entry without address, which the count does not include.
int cd_list_program_bps(void* in_pHandle, const ProgramBreakpoint** in_pList, uint32_t* in_pCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!in_pList || !in_pCount)
            return refuse("cd_list_program_bps", CD_ERR_INVALID_PARAMETER, "no result pointer");
        const std::vector<uint32_t> cAddresses = in_cConnection.runner().breakpoints();
        // The trailing parentheses zero the array, so the extra last entry has a null address. Two
        // breakpoints give three entries and a count of 2. cd_free_program_bp_list relies on that
        // null entry, since it gets no count.
        ProgramBreakpoint* pList = new ProgramBreakpoint[cAddresses.size() + 1]();
        // The number stored beside each address is the position in this list, not a lasting
        // identifier; it can differ in the next list.
        for (size_t i = 0; i < cAddresses.size(); ++i)
            pList[i] = ProgramBreakpoint{
                LogicalAddress::create(in_cLibrary.ledger(), cAddresses[i], Processor::ProgramSpace, true), uint32_t(i), 0};
        in_cLibrary.ledger().add("breakpoint_list", pList);
        *in_pList = pList;
        *in_pCount = uint32_t(cAddresses.size());
        return int(CD_OK);
    });
}

int cd_free_program_bp_list(const ProgramBreakpoint* in_pList)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        // The ledger entry goes first, so a second free of the same list is refused before its
        // memory is read.
        if (!in_cLibrary.ledger().remove("breakpoint_list", in_pList))
            return refuse("cd_free_program_bp_list", CD_ERR_INVALID_HANDLE, "not a breakpoint list of this library");
        // Releases with the same true flag the entries were created with, and stops at the null
        // address that cd_list_program_bps left at the end.
        for (const ProgramBreakpoint* pEntry = in_pList; pEntry->address; ++pEntry)
            LogicalAddress::release(in_cLibrary.ledger(), pEntry->address, true);
        delete[] in_pList;
        return int(CD_OK);
    });
}

int cd_set_data_bp(void* in_pHandle, const DataBreakpointRange* in_pRange)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        int nResult = CD_OK;
        const CoreRunner::Watch cWatch = watchOf(in_cLibrary, in_pRange, nResult, "cd_set_data_bp");
        // addWatch runs only when the range was converted. The return value of refuse is not
        // needed, because nResult already holds the code; the call is there for the last-error
        // text.
        if (!nResult && (nResult = in_cConnection.runner().addWatch(cWatch)) != CD_OK)
            refuse("cd_set_data_bp", nResult, LastError::text());
        return nResult;
    });
}

int cd_remove_data_bp(void* in_pHandle, const DataBreakpointRange* in_pRange)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        int nResult = CD_OK;
        const CoreRunner::Watch cWatch = watchOf(in_cLibrary, in_pRange, nResult, "cd_remove_data_bp");
        // The Watch carries the read and write flags as well as both ends, so removeWatch receives
        // the full description that cd_set_data_bp would have built from the same range.
        if (!nResult && !in_cConnection.runner().removeWatch(cWatch))
            nResult = refuse("cd_remove_data_bp", CD_ERR_INVALID_ADDRESS, "no data breakpoint on that range");
        return nResult;
    });
}

int cd_remove_all_data_bps(void* in_pHandle)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        in_cConnection.runner().removeWatches();
        return int(CD_OK);
    });
}

// The list ends with an entry without addresses, which the count does not include.
int cd_list_data_bps(void* in_pHandle, const DataBreakpointRange** in_pList, uint32_t* in_pCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!in_pList || !in_pCount)
            return refuse("cd_list_data_bps", CD_ERR_INVALID_PARAMETER, "no result pointer");
        const std::vector<CoreRunner::Watch> cWatches = in_cConnection.runner().watches();
        // As in cd_list_program_bps, a zeroed extra entry ends the array; here the null first
        // address is the mark that cd_free_data_bp_list looks for.
        DataBreakpointRange* pList = new DataBreakpointRange[cWatches.size() + 1]();
        for (size_t i = 0; i < cWatches.size(); ++i)
            pList[i] = DataBreakpointRange{
                LogicalAddress::create(in_cLibrary.ledger(), cWatches[i].first, Processor::DataSpace, true),
                LogicalAddress::create(in_cLibrary.ledger(), cWatches[i].last, Processor::DataSpace, true),
                cWatches[i].read, cWatches[i].write};
        in_cLibrary.ledger().add("data_breakpoint_list", pList);
        *in_pList = pList;
        *in_pCount = uint32_t(cWatches.size());
        return int(CD_OK);
    });
}

int cd_free_data_bp_list(const DataBreakpointRange* in_pList)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_cLibrary.ledger().remove("data_breakpoint_list", in_pList))
            return refuse("cd_free_data_bp_list", CD_ERR_INVALID_HANDLE, "not a data breakpoint list of this library");
        // Each entry owns two logical addresses, and both must be released. Testing first alone is
        // enough, as both are filled together.
        for (const DataBreakpointRange* pEntry = in_pList; pEntry->first; ++pEntry) {
            LogicalAddress::release(in_cLibrary.ledger(), pEntry->first, true);
            LogicalAddress::release(in_cLibrary.ledger(), pEntry->last, true);
        }
        delete[] in_pList;
        return int(CD_OK);
    });
}

// Produces an array of frame pointers, each frame entered in the ledger by itself and the array
// entered as the call stack. That lets frameLocation check one frame without knowing its stack.
// in_nDepth goes to the runner, and frameCount is what the runner returned.
int cd_unwind_call_stack(void* in_pHandle, uint32_t in_nDepth, CallStack* in_pStack)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!in_pStack)
            return refuse("cd_unwind_call_stack", CD_ERR_INVALID_PARAMETER, "no call stack");
        CoreRunner& cRunner = in_cConnection.runner();
        // A running core has no settled stack to unwind, so nothing is allocated and the caller's
        // CallStack stays untouched.
        if (cRunner.state() == CoreRunner::Running)
            return refuse("cd_unwind_call_stack", CD_ERR_OPERATION_IN_PROGRESS, "the core is running");
        // Stamped into each frame; once the runner's serial has moved on, frameLocation reports
        // the frame as belonging to an earlier stop.
        const uint64_t nStop = cRunner.stopSerial();
        const std::vector<uint32_t> cLocations = cRunner.unwind(in_nDepth);
        // With no locations this is still a non-null array of length zero, so it is entered in the
        // ledger and freed like any other.
        void** pFrames = new void*[cLocations.size()];
        for (size_t i = 0; i < cLocations.size(); ++i) {
            pFrames[i] = new Frame{in_pHandle, nStop, cLocations[i], uint32_t(i)};
            in_cLibrary.ledger().add("frame", pFrames[i]);
        }
        in_cLibrary.ledger().add("call_stack", pFrames);
        in_pStack->frameCount = uint32_t(cLocations.size());
        in_pStack->frames = pFrames;
        return int(CD_OK);
    });
}

int cd_free_call_stack(void* in_pHandle, CallStack* in_pStack)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        // Only the session's ledger entry is required, not a core connection, so a stack can still
        // be given back after the connection is lost.
        if (!in_cLibrary.ledger().contains("session", in_pHandle))
            return refuse("cd_free_call_stack", CD_ERR_INVALID_HANDLE, "not a session of this library");
        if (!in_pStack)
            return refuse("cd_free_call_stack", CD_ERR_INVALID_PARAMETER, "no call stack");
        // A CallStack that was cleared by an earlier free is accepted as already done.
        if (!in_pStack->frames && in_pStack->frameCount == 0)
            return int(CD_OK);
        if (!in_cLibrary.ledger().remove("call_stack", in_pStack->frames))
            return refuse("cd_free_call_stack", CD_ERR_INVALID_HANDLE, "not a call stack of this library");
        // A frame is deleted only if its ledger entry was still there, so a pointer that occurs
        // twice in the array is deleted once. From then on frameLocation refuses the frame as an
        // invalid handle.
        for (uint32_t i = 0; i < in_pStack->frameCount; ++i)
            if (in_cLibrary.ledger().remove("frame", in_pStack->frames[i]))
                delete static_cast<Frame*>(in_pStack->frames[i]);
        delete[] in_pStack->frames;
        *in_pStack = CallStack{};
        return int(CD_OK);
    });
}

int cd_get_code_location_from_frame(void* in_pFrame, const void** in_pAddress)
{
    return frameLocation(__func__, in_pFrame, false, in_pAddress);
}

// The first parameter is ignored, because the frame stores the session it was unwound from.
int cd_get_code_location_from_frame_ex(void*, void* in_pFrame, const void** in_pAddress)
{
    return frameLocation(__func__, in_pFrame, false, in_pAddress);
}

int cd_get_call_site_location_from_frame(void* in_pFrame, const void** in_pAddress)
{
    return frameLocation(__func__, in_pFrame, true, in_pAddress);
}

int cd_get_call_site_location_from_frame_ex(void*, void* in_pFrame, const void** in_pAddress)
{
    return frameLocation(__func__, in_pFrame, true, in_pAddress);
}

} // namespace Device
} // namespace Morvanth
