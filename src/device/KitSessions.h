#pragma once

// Kit sessions: the only way to a kit's debug libraries. A session is one open kit, shared by all users
// of the same kit folder and system entry ("kit://plugins/debug/system"); its libraries are loaded at
// their first look-up and unloaded, with every table handed out, when its last user closes it.
// Every ds_open that returned a handle is matched by one ds_close. The functions may be called from
// any thread.

#include "config/DevkitTypes.h"
#include "device/CoreDebug.h"
#include "device/DeviceControl.h"

#include <cstdint>

namespace Morvanth {
namespace Device {

enum SessionResult : int {
    DS_DONE = 0,
    DS_NO_ENTRY = 1,       // no session with that handle, or no text at the component entry
    DS_OUT_NOT_NULL = 3,   // the out argument was not null on entry; nothing was done
    DS_NOT_LOADABLE = 4    // the component file is missing, lies outside the kit folder or did not load
};

} // namespace Device
} // namespace Morvanth

extern "C" {

// The session handle, -1 when the kit is incompatible, fails its checksums (with in_nVerify 1) or
// cannot be opened. in_pRoots and in_pCompatibility may be null.
int64_t ds_open(const DK_LIST* in_pRoots, const char* in_pKitFolder, const char* in_pCompatibility, int in_nVerify,
                const char* in_pSystem);
// True when a session with that handle existed and one use was dropped.
bool ds_close(int64_t in_nSession);
// in_pComponent: "kit://plugins/debug/system/device". *out_pTable must be null on entry; the table
// stays the session's.
int ds_get_device_control(int64_t in_nSession, const char* in_pComponent,
                          Morvanth::Device::DEVICE_CONTROL** out_pTable);
// in_pComponent: "kit://plugins/debug/system/" + core name.
int ds_get_core_debug(int64_t in_nSession, const char* in_pComponent, Morvanth::Device::CORE_DEBUG** out_pTable);

}
