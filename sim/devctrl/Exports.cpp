// The exported functions: the device-control list (the minimal build leaves the optional ones out)
// and the test-only sim_ functions.

#include "DeviceControlLibrary.h"
#include "DeviceUri.h"
#include "LastError.h"
#include "SimControl.h"
#include "SimCounters.h"

#include <algorithm>
#include <cstring>
#include <functional>

// The third column of the function list picks one of these by its name: SIM_DECLARE pastes it onto
// SIM_VISIBILITY_. A new kind of entry in the list needs a macro of its own here.
#define SIM_VISIBILITY_Required __attribute__((visibility("default")))
#define SIM_VISIBILITY_Unused __attribute__((visibility("default")))
#ifdef SIM_MINIMAL
// A hidden function is still compiled but not exported, so a client looking it up with dlsym()
// finds it missing.
#define SIM_VISIBILITY_Optional __attribute__((visibility("hidden")))
#else
#define SIM_VISIBILITY_Optional __attribute__((visibility("default")))
#endif
#define SIM_DECLARE(name, args, flag) extern "C" SIM_VISIBILITY_##flag int name args;
// Casts each function to one common pointer type, so that functions with different parameters fit
// into one array. The comma at the end separates the entries.
#define SIM_ADDRESS(name, args, flag) reinterpret_cast<void (*)()>(&name),

namespace Morvanth {
namespace Device {

// These declarations give the functions C linkage and their visibility. The definitions below take
// both over, which is why they repeat neither.
MORVANTH_DEVICE_CONTROL_FUNCTIONS(SIM_DECLARE)

namespace {

// Every function of the list must be defined here.
[[maybe_unused]] __attribute__((used)) void (*const s_aExports[])() = {MORVANTH_DEVICE_CONTROL_FUNCTIONS(SIM_ADDRESS)};

// Its static object is constructed whenever the library is loaded, so the constructor counts
// loads. The count is kept under the library's name, where sim_load_count() reads it.
struct LoadCounter
{
    LoadCounter() { sim_counter_add(SIM_LIBRARY_NAME ".loads", 1); }
} s_cLoadCounter;

Sim::DeviceControlLibrary& library()
{
    return Sim::DeviceControlLibrary::instance();
}

// The common path of the exported device-control calls. An injected result takes the place of the
// work, which then does not run at all, so the library's state stays as it was and only the last
// error tells of it. Either way the result is logged after the work, when the library's mutex is
// free again; log() takes it itself.
int call(const char* in_pName, const std::function<int(Sim::DeviceControlLibrary&)>& in_cWork)
{
    int nResult = library().faults().take(in_pName);
    if (nResult != DC_OK)
        Sim::LastError::set(nResult, std::string(in_pName) + ": injected result " + std::to_string(nResult));
    else
        nResult = in_cWork(library());
    library().log(in_pName, nResult);
    return nResult;
}

// The shared pointer is held until the work is done, so a disconnect on another thread cannot
// destroy the connection under it. An injected result comes first, even for a handle that is not
// known.
int onConnection(const char* in_pName, void* in_pHandle, const std::function<int(Sim::Connection&)>& in_cWork)
{
    return call(in_pName, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int {
        std::shared_ptr<Sim::Connection> pConnection = in_cLibrary.connection(in_pHandle);
        if (!pConnection)
            return Sim::LastError::set(DC_ERR_INVALID_PARAMETER, std::string(in_pName) + ": not a connection");
        return in_cWork(*pConnection);
    });
}

// Looks the pointer up among the lists not yet freed before using it. The identifier is not kept
// alive by this: the caller must not free its list during the call.
int onIdentifier(const char* in_pName, void* in_pId, const std::function<int(const Sim::DeviceIdentifier&)>& in_cWork)
{
    return call(in_pName, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int {
        const Sim::DeviceIdentifier* pId = in_cLibrary.identifier(in_pId);
        if (!pId)
            return Sim::LastError::set(DC_ERR_INVALID_PARAMETER, std::string(in_pName) + ": not a listed device");
        return in_cWork(*pId);
    });
}

// Shared by both ready functions. It is refused in a callback, like dc_disconnect(). A missing
// core URI is passed on as an empty text, because a std::string cannot be made from a null
// pointer.
int signalReady(const char* in_pName, void* in_pHandle, const char* in_pCoreUri, bool in_bRun)
{
    return onConnection(in_pName, in_pHandle, [&](Sim::Connection& in_cConnection) -> int {
        if (in_cConnection.onMonitorThread())
            return Sim::LastError::set(DC_ERR_ON_MONITOR_THREAD, std::string(in_pName) + " was called on the monitor thread");
        return in_cConnection.signalReady(in_pCoreUri ? in_pCoreUri : "", in_bRun);
    });
}

// Callers spell out their function's name, because inside their lambdas __func__ would name the
// lambda's call operator instead.
int invalid(const char* in_pName)
{
    return Sim::LastError::set(DC_ERR_INVALID_PARAMETER, std::string(in_pName) + ": missing argument");
}

} // namespace

int dc_connect(const char* in_pDeviceUri, void** in_pHandle)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.connect(in_pDeviceUri, in_pHandle); });
}

int dc_device_identifier_get_debugging_options(void* in_pId, uint32_t* in_pSupported, uint32_t* in_pDefaults)
{
    return onIdentifier(__func__, in_pId, [&](const Sim::DeviceIdentifier& in_cId) -> int {
        if (!in_pSupported || !in_pDefaults)
            return invalid("dc_device_identifier_get_debugging_options");
        *in_pSupported = in_cId.supported;
        *in_pDefaults = in_cId.defaults;
        // Both values have been written by now, so the caller gets the options of a locked device
        // along with the error.
        return in_cId.locked ? Sim::LastError::set(DC_ERR_DEVICE_LOCKED, in_cId.uri + " is locked for debugging") : DC_OK;
    });
}

int dc_device_identifier_get_description(void* in_pId, const char** in_pText)
{
    return onIdentifier(__func__, in_pId, [&](const Sim::DeviceIdentifier& in_cId) -> int {
        if (!in_pText)
            return invalid("dc_device_identifier_get_description");
        // Unlike the options and the URI, the description of a locked device is withheld and
        // *in_pText stays unchanged.
        if (in_cId.locked)
            return Sim::LastError::set(DC_ERR_DEVICE_LOCKED, in_cId.uri + " is locked for debugging");
        *in_pText = in_cId.description.c_str();
        return DC_OK;
    });
}

// Answers for locked devices too, so that a caller can still name them. The text belongs to the
// identifier and ends with dc_device_list_free().
int dc_device_identifier_get_uri(void* in_pId, const char** in_pText)
{
    return onIdentifier(__func__, in_pId, [&](const Sim::DeviceIdentifier& in_cId) -> int {
        if (!in_pText)
            return invalid("dc_device_identifier_get_uri");
        *in_pText = in_cId.uri.c_str();
        return DC_OK;
    });
}

int dc_device_list_free(DeviceIdList* in_pList)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.freeDevices(in_pList); });
}

int dc_device_list_get(DeviceIdList* in_pList)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.listDevices(in_pList); });
}

int dc_disconnect(void* in_pHandle)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.disconnect(in_pHandle); });
}

int dc_get_core_state(void* in_pHandle, const char* in_pCoreUri, int* in_pState)
{
    // A null core URI becomes an empty text here, so Connection always gets a valid string.
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int {
        return in_cConnection.coreState(in_pCoreUri ? in_pCoreUri : "", in_pState);
    });
}

int dc_get_debugging_options(void* in_pHandle, uint32_t* in_pSupported, uint32_t* in_pDefaults)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int {
        return in_cConnection.debuggingOptions(in_pSupported, in_pDefaults);
    });
}

int dc_get_device_type(void* in_pHandle, const char** in_pType)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int { return in_cConnection.deviceType(in_pType); });
}

// Does not go through call(): an injected result would overwrite the very error being asked for.
// The text is optional, the code is always returned.
int dc_get_last_error(const char** in_pText)
{
    if (in_pText)
        *in_pText = Sim::LastError::text();
    return Sim::LastError::code();
}

int dc_get_version(const char** in_pVersion)
{
    // Needs no connection. The text is a constant of the library, so the caller must not free it,
    // and it is gone once the library is unloaded.
    return call(__func__, [&](Sim::DeviceControlLibrary&) -> int {
        if (!in_pVersion)
            return invalid("dc_get_version");
        *in_pVersion = "Simulated device control 1.0";
        return DC_OK;
    });
}

int dc_list_cores(void* in_pHandle, const char*** in_pCoreUris, uint32_t* in_pCount)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int {
        return in_cConnection.listCores(in_pCoreUris, in_pCount);
    });
}

int dc_register_core_state_change_callback(void* in_pHandle, void* in_pContext, CoreStateCallback in_pCallback)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int {
        return in_cConnection.registerCallback(in_pContext, in_pCallback);
    });
}

int dc_set_device_filters(const char** in_pFilters, uint32_t in_nCount, int in_nReplace)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int {
        // A null array is accepted with a count of 0. Together with in_nReplace this removes the
        // filters, after which each readable board is listed again.
        if (in_nCount && !in_pFilters)
            return invalid("dc_set_device_filters");
        in_cLibrary.setFilters(in_pFilters, in_nCount, in_nReplace != 0);
        return DC_OK;
    });
}

int dc_set_global_defaults(const GlobalDefault* in_pDefaults, uint32_t in_nCount)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int {
        // As with the filters, null is fine for a count of 0, which here clears the defaults.
        if (in_nCount && !in_pDefaults)
            return invalid("dc_set_global_defaults");
        in_cLibrary.setDefaults(in_pDefaults, in_nCount);
        return DC_OK;
    });
}

int dc_start_debugging(void* in_pHandle, uint32_t in_nOptions)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int { return in_cConnection.startDebugging(in_nOptions); });
}

int dc_start_log(const char* in_pPath)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.startLog(in_pPath); });
}

int dc_stop_debugging(void* in_pHandle)
{
    return onConnection(__func__, in_pHandle, [&](Sim::Connection& in_cConnection) -> int { return in_cConnection.stopDebugging(); });
}

// A successful stop does not appear in the log, since call() writes its line after the file was
// closed. For the same reason the first line of a new log is that of its own dc_start_log().
int dc_stop_log(void)
{
    return call(__func__, [&](Sim::DeviceControlLibrary& in_cLibrary) -> int { return in_cLibrary.stopLog(); });
}

// The same as dc_signal_debugger_ready2() with a nonzero in_nRun: the core stays stopped for the
// caller.
int dc_signal_debugger_ready(void* in_pHandle, const char* in_pCoreUri)
{
    return signalReady(__func__, in_pHandle, in_pCoreUri, true);
}

int dc_signal_debugger_ready2(void* in_pHandle, const char* in_pCoreUri, int in_nRun)
{
    // With 1 the core stays stopped for the caller to run (cd_run); with 0 it runs on undebugged.
    return signalReady(__func__, in_pHandle, in_pCoreUri, in_nRun != 0);
}

int dc_device_identifier_is_locked(void* in_pId, int* in_pLocked)
{
    return onIdentifier(__func__, in_pId, [&](const Sim::DeviceIdentifier& in_cId) -> int {
        if (!in_pLocked)
            return invalid("dc_device_identifier_is_locked");
        // An unknown lock state is reported through the result, and *in_pLocked is not written, so
        // callers must look at the result before the value.
        if (!in_cId.lockKnown)
            return Sim::LastError::set(1, in_cId.uri + " does not tell its lock state");
        *in_pLocked = in_cId.locked ? 1 : 0;
        return DC_OK;
    });
}

} // namespace Device
} // namespace Morvanth

namespace {

// Applies a change to one core in the board's stored state, where the monitor threads of other
// processes can notice it too. A board that cannot be updated gives the device error, and a core
// that the board does not have gives the core error. Neither sets the last error.
int changeCore(const char* in_pUri, const std::function<void(Sim::Core&)>& in_cChange)
{
    std::string cBoard;
    std::string cCore;
    if (!in_pUri || !Sim::DeviceUri::parse(in_pUri, cBoard, cCore))
        return Morvanth::Device::DC_ERR_INVALID_CORE_URI;
    bool bFound = false;
    if (!Sim::DeviceControlLibrary::instance().store().update(cBoard, [&](Sim::Board& in_cBoard) {
            Sim::Core* pCore = in_cBoard.findCore(in_pUri);
            bFound = pCore != nullptr;
            if (pCore)
                in_cChange(*pCore);
            return bFound;
        }))
        return Morvanth::Device::DC_ERR_INVALID_DEVICE_URI;
    return bFound ? 0 : Morvanth::Device::DC_ERR_INVALID_CORE_URI;
}

// Runs the work on a snapshot of the connections, without the library's mutex, and returns how
// many there were. A null or empty URI stands for every connection of this library.
int forConnections(const char* in_pUri, const std::function<void(Sim::Connection&)>& in_cWork)
{
    const auto cConnections = Sim::DeviceControlLibrary::instance().connections(in_pUri ? in_pUri : "");
    for (const auto& pConnection : cConnections)
        in_cWork(*pConnection);
    return int(cConnections.size());
}

} // namespace

// A missing name is ignored, and the answer is 0 in either case. The name has to be that of the
// exported function, such as "dc_connect", since call() looks faults up by __func__.
int sim_inject(const char* in_pFunction, int in_nCode, int in_nCount)
{
    if (in_pFunction)
        Sim::DeviceControlLibrary::instance().faults().inject(in_pFunction, in_nCode, in_nCount);
    return 0;
}

void sim_clear_faults()
{
    Sim::DeviceControlLibrary::instance().faults().clear();
}

long sim_call_count(const char* in_pFunction)
{
    return in_pFunction ? Sim::DeviceControlLibrary::instance().faults().calls(in_pFunction) : 0;
}

// The kinds booked by the library are "connection", "device_list" and "device_id". Freeing a list
// takes its identifiers out along with it.
long sim_outstanding(const char* in_pKind)
{
    return Sim::DeviceControlLibrary::instance().ledger().outstanding(in_pKind ? in_pKind : "");
}

long sim_load_count()
{
    return sim_counter_get(SIM_LIBRARY_NAME ".loads");
}

// Returns the full length of the value even if less of it was copied, or -1 if it is not set. For
// "abcdef" and a size of 4, min(6, 3) = 3 characters are copied, the buffer holds "abc" with its
// terminator, and 6 is returned. A result of at least in_nSize thus means the text was cut.
// Without a buffer, the call just asks for the length.
int sim_global_default(const char* in_pName, char* out_pValue, int in_nSize)
{
    std::string cValue;
    if (!in_pName || !Sim::DeviceControlLibrary::instance().defaultValue(in_pName, cValue))
        return -1;
    if (out_pValue && in_nSize > 0) {
        const size_t nCopied = std::min(cValue.size(), size_t(in_nSize - 1));
        std::memcpy(out_pValue, cValue.data(), nCopied);
        out_pValue[nCopied] = '\0';
    }
    return int(cValue.size());
}

int sim_raise_event(const char* in_pUri, int in_nEvent)
{
    // An empty URI is stopped here, because forConnections() would take it for all connections.
    if (!in_pUri || !*in_pUri)
        return 0;
    // The URI selects the connections by its board and is then handed on whole, so the event names
    // the core the caller gave.
    return forConnections(in_pUri, [&](Sim::Connection& in_cConnection) { in_cConnection.raise(in_pUri, in_nEvent); });
}

// Returns the number of this library's connections that were dropped, or -1 with the last error
// set. 0 is a success: the board may be held by another process, which learns of it from the
// stored state.
int sim_drop_connection(const char* in_pDeviceUri)
{
    std::string cBoard;
    std::string cCore;
    if (!in_pDeviceUri || !Sim::DeviceUri::parse(in_pDeviceUri, cBoard, cCore)) {
        Sim::LastError::set(Morvanth::Device::DC_ERR_INVALID_DEVICE_URI, "sim_drop_connection: not a device URI");
        return -1;
    }
    // Every process's connections to the board see it, the core-debug library's too.
    const Sim::BoardStore cStore = Sim::DeviceControlLibrary::instance().store();
    const bool bDropped = cStore.update(cBoard, [](Sim::Board& in_cBoard) {
        // Lasts until the next successful connect clears it. It does not prevent that connect,
        // which is what linkHeld does.
        in_cBoard.linkDown = true;
        return true;
    });
    if (!bDropped) {
        Sim::LastError::set(Morvanth::Device::DC_ERR_INVALID_DEVICE_URI,
                            "sim_drop_connection: no board " + cBoard + " in the boards folder \"" + cStore.folder() + "\"");
        return -1;
    }
    return forConnections(in_pDeviceUri, [](Sim::Connection& in_cConnection) { in_cConnection.drop(); });
}

int sim_set_link_up(const char* in_pDeviceUri, int in_nUp)
{
    std::string cBoard;
    std::string cCore;
    if (!in_pDeviceUri || !Sim::DeviceUri::parse(in_pDeviceUri, cBoard, cCore))
        return Morvanth::Device::DC_ERR_INVALID_DEVICE_URI;
    const bool bDone = Sim::DeviceControlLibrary::instance().store().update(cBoard, [&](Sim::Board& in_cBoard) {
        // Stored before the connections are dropped, so that a client reconnecting as soon as it
        // sees the drop is already refused.
        in_cBoard.linkHeld = in_nUp == 0;
        return true;
    });
    if (!bDone)
        return Morvanth::Device::DC_ERR_INVALID_DEVICE_URI;
    // Raising the link brings no connection back: it only lets dc_connect() succeed again, and
    // that call clears linkDown.
    if (in_nUp == 0)
        sim_drop_connection(in_pDeviceUri);
    return 0;
}

int sim_set_core_power(const char* in_pCoreUri, int in_nPower)
{
    // 0 is off and 2 is asleep. Any other number, such as 1 or 7, means on.
    const Sim::Power nPower = in_nPower == 0 ? Sim::Power::Off : in_nPower == 2 ? Sim::Power::Asleep : Sim::Power::On;
    return changeCore(in_pCoreUri, [&](Sim::Core& in_cCore) { in_cCore.power = nPower; });
}

int sim_set_core_suspended(const char* in_pCoreUri, int in_nSuspended)
{
    return changeCore(in_pCoreUri, [&](Sim::Core& in_cCore) { in_cCore.suspended = in_nSuspended != 0; });
}

int sim_set_core_control(const char* in_pCoreUri, int in_nControl)
{
    return changeCore(in_pCoreUri, [&](Sim::Core& in_cCore) { in_cCore.control = in_nControl != 0; });
}

// Only the stored state changes. A locked board refuses the next dc_connect(), while no open
// connection is dropped here and device lists already handed out keep the lock state they were
// made with.
int sim_set_board_locked(const char* in_pDeviceUri, int in_nLocked)
{
    std::string cBoard;
    std::string cCore;
    if (!in_pDeviceUri || !Sim::DeviceUri::parse(in_pDeviceUri, cBoard, cCore))
        return Morvanth::Device::DC_ERR_INVALID_DEVICE_URI;
    const bool bDone = Sim::DeviceControlLibrary::instance().store().update(cBoard, [&](Sim::Board& in_cBoard) {
        in_cBoard.locked = in_nLocked != 0;
        return true;
    });
    return bDone ? 0 : Morvanth::Device::DC_ERR_INVALID_DEVICE_URI;
}
