#pragma once

// The device list of one kit as the enumerator programs build it.

#include "config/DevkitTypes.h"
#include "device/DeviceEntry.h"

#include <cstddef>

namespace Morvanth {
namespace Device {

// One block of the C heap: the count, then count records.
struct DeviceList
{
    size_t count;
    DeviceEntry entries[1];
};

enum EnumerationResult : unsigned {
    ENUMERATION_DONE = 0,
    ENUMERATION_NO_LIST = 1,
    ENUMERATION_NO_DEVICE = 4,
    ENUMERATION_NO_KIT = 5,      // the folder is no kit, or the kit has no identity
    ENUMERATION_NO_SESSION = 6   // the manual device list cannot be read, or the kit fails its tests
};

// Appends the devices of the kit in in_pKitFolder: its devices of the manual device list beside the device
// database in_pDatabase (may be null), then those its device-control library finds. Creates an empty list
// when *in_pList is null. Any other result than the above is that of binding the device-control library.
unsigned enumerateDevices(const DK_LIST* in_pRoots, const char* in_pDatabase, const char* in_pKitFolder,
                          const char* in_pCompatibility, bool in_bVerify, DeviceList** in_pList);

// 1 without an address; else frees the list, clears the pointer and returns 0.
unsigned freeDeviceList(DeviceList** in_pList);

} // namespace Device
} // namespace Morvanth
