#pragma once

// The device-control library of a kit: its functions (one list), records, result codes and the table
// DEVICE_CONTROL they are bound into. The library is never linked; see DeviceControlObject.

#include <cstddef>
#include <cstdint>

namespace Morvanth {
namespace Device {

enum DeviceControlResult : int {
    DC_OK = 0,
    DC_ERR_NOT_IMPLEMENTED = 1,
    DC_ERR_INVALID_PARAMETER = 2,
    DC_ERR_LOG_FILE = 3,
    DC_ERR_TRANSPORT = 4,
    DC_ERR_INVALID_DEVICE_URI = 5,
    DC_ERR_INVALID_CORE_URI = 6,
    DC_ERR_CANNOT_OPEN = 7,
    DC_ERR_UNEXPECTED_DEVICE = 8,
    DC_ERR_MONITOR_THREAD = 9,
    DC_ERR_ALREADY_IN_SESSION = 10,
    DC_ERR_SLT_READ = 11,
    DC_ERR_BKCMD_INIT = 12,
    DC_ERR_BKCMD_SEND = 13,
    DC_ERR_TOOLCMD = 14,
    DC_ERR_NOT_STARTED = 15,
    DC_ERR_NOT_WAITING = 16,
    DC_ERR_ON_MONITOR_THREAD = 17,
    DC_ERR_UNSUPPORTED_OPTIONS = 18,
    DC_ERR_IDENTIFICATION = 19,
    DC_ERR_DEBUG_SERVER = 20,
    DC_ERR_DEVICE_LOCKED = 21
};

// Options of dc_start_debugging and of the supported/default option words.
enum DebuggingOption : uint32_t {
    DC_OPTION_SKIP_HANDSHAKE = 0x02,
    DC_OPTION_CONTINUE_ON_HANDSHAKE_FAILURE = 0x04,
    DC_OPTION_DISABLE_DEEP_SLEEP = 0x08,
    DC_OPTION_RESET_ON_ATTACH = 0x10
};

// Core states of dc_get_core_state.
enum DeviceCoreState : int {
    DC_CORE_ATTACHABLE = 0,
    DC_CORE_UNPOWERED = 1,
    DC_CORE_SUSPENDED = 2,
    DC_CORE_ASLEEP = 3,
    DC_CORE_ATTACHABLE_NO_CONTROL = 4
};

// Events of the core-state callback (not the same values as the states).
enum DeviceEvent : int {
    DC_EVENT_WAITING_FOR_DEBUGGER = 0,
    DC_EVENT_CORE_GONE = 1,
    DC_EVENT_SUSPENDED = 2,
    DC_EVENT_RESUMED = 3,
    DC_EVENT_AVAILABLE = 4,
    DC_EVENT_CONNECTION_LOST = 5,
    DC_EVENT_AVAILABLE_NO_CONTROL = 6
};

// Called on the library's own thread; it must not call back into the library.
typedef void (*CoreStateCallback)(void* in_pContext, const char* in_pCoreUri, int in_nEvent);

// Filled by dc_device_list_get, given back with dc_device_list_free.
struct DeviceIdList
{
    uint32_t count;
    void** ids;
};

// One kit debug default handed to dc_set_global_defaults.
struct GlobalDefault
{
    const char* name;
    const char* value;
};

// Entries whose arguments no caller fixes carry /* ours */: the arguments are our choice.
// X(name, (arguments), flag); flag Required, Optional (callers test the entry for null) or Unused
// (never called: may be missing).
#define MORVANTH_DEVICE_CONTROL_FUNCTIONS(X)                                                                   \
    X(dc_connect, (const char* in_pDeviceUri, void** in_pHandle), Required)                                    \
    X(dc_device_identifier_get_debugging_options, (void* in_pId, uint32_t* in_pSupported, uint32_t* in_pDefaults), Required) \
    X(dc_device_identifier_get_description, (void* in_pId, const char** in_pText), Required)                  \
    X(dc_device_identifier_get_uri, (void* in_pId, const char** in_pText), Required)                          \
    X(dc_device_list_free, (DeviceIdList* in_pList), Required)                                                 \
    X(dc_device_list_get, (DeviceIdList* in_pList), Required)                                                  \
    X(dc_disconnect, (void* in_pHandle), Required)                                                             \
    X(dc_get_core_state, (void* in_pHandle, const char* in_pCoreUri, int* in_pState), Required)               \
    X(dc_get_debugging_options, (void* in_pHandle, uint32_t* in_pSupported, uint32_t* in_pDefaults), Required) \
    X(dc_get_device_type, (void* in_pHandle, const char** in_pType), Unused) /* ours */                     \
    X(dc_get_last_error, (const char** in_pText), Required)                                                    \
    X(dc_get_version, (const char** in_pVersion), Unused) /* ours */                                        \
    X(dc_list_cores, (void* in_pHandle, const char*** in_pCoreUris, uint32_t* in_pCount), Required)           \
    X(dc_register_core_state_change_callback, (void* in_pHandle, void* in_pContext, CoreStateCallback in_pCallback), Required) \
    X(dc_set_device_filters, (const char** in_pFilters, uint32_t in_nCount, int in_nReplace), Optional)       \
    X(dc_set_global_defaults, (const GlobalDefault* in_pDefaults, uint32_t in_nCount), Optional)              \
    X(dc_start_debugging, (void* in_pHandle, uint32_t in_nOptions), Required)                                  \
    X(dc_start_log, (const char* in_pPath), Unused) /* ours */                                               \
    X(dc_stop_debugging, (void* in_pHandle), Unused) /* ours */                                              \
    X(dc_stop_log, (void), Unused) /* ours */                                                                \
    X(dc_signal_debugger_ready, (void* in_pHandle, const char* in_pCoreUri), Optional)                        \
    X(dc_signal_debugger_ready2, (void* in_pHandle, const char* in_pCoreUri, int in_nRun), Optional)          \
    X(dc_device_identifier_is_locked, (void* in_pId, int* in_pLocked), Optional) /* ours */

#define MORVANTH_DEVICE_FUNCTION_TYPE(name, args, flag) typedef int(*name##_fn) args;
MORVANTH_DEVICE_CONTROL_FUNCTIONS(MORVANTH_DEVICE_FUNCTION_TYPE)

#define MORVANTH_DEVICE_TABLE_ENTRY(name, args, flag) name##_fn name;

// The bound functions of one loaded device-control library, in this order; a missing optional
// function is null.
struct DEVICE_CONTROL
{
    MORVANTH_DEVICE_CONTROL_FUNCTIONS(MORVANTH_DEVICE_TABLE_ENTRY)
};

static_assert(sizeof(DEVICE_CONTROL) == 23 * sizeof(void*), "DEVICE_CONTROL has 23 entries");

#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(DeviceIdList) == 16 && offsetof(DeviceIdList, ids) == 8, "device list layout");
static_assert(sizeof(GlobalDefault) == 16, "default pair layout");
#endif

} // namespace Device
} // namespace Morvanth
