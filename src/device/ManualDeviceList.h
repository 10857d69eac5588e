#pragma once

// The devices entered by hand, kept in "<database without .xml>.devices.xml" beside the device
// database. A null database path (or other null argument but the kit filter) is refused: an empty path,
// false or DS_DEVICE_BAD_ARGUMENT.

#include "device/DeviceEntry.h"
#include "device/DeviceListEntry.h"

#include <string>
#include <vector>

namespace Morvanth {
namespace Device {

enum ManualDeviceResult : int {
    DS_DEVICE_DONE = 0,
    DS_DEVICE_BAD_ARGUMENT = 1,
    DS_DEVICE_LISTED = 3,
    DS_DEVICE_NOT_LISTED = 4,
    DS_DEVICE_FILE_ERROR = 6
};

} // namespace Device
} // namespace Morvanth

// The list file beside the database (a C++ result, so not of C linkage like the others).
std::string ds_device_list_path(const char* in_pDatabasePath);
// False when the list file is there but cannot be read whole: its devices are then listed nowhere.
bool ds_device_list_whole(const char* in_pDatabasePath);

extern "C" {

// Appends the file's devices (only those of in_pKit when given). A missing or unreadable file is an
// empty list; false only when the file is XML without a devices element.
bool ds_read_device_list(const char* in_pDatabasePath, const char* in_pKit,
                         std::vector<Morvanth::Device::DeviceListEntry>& in_cEntries);

bool ds_write_device_list(const char* in_pDatabasePath,
                          const std::vector<Morvanth::Device::DeviceListEntry>& in_cEntries);

// Adding and removing leave a list file that is there but cannot be read whole as it is: DS_DEVICE_FILE_ERROR.
int ds_add_manual_device(const char* in_pDatabasePath, const Morvanth::Device::DeviceEntry* in_pDevice);

// in_pUri is compared as given: callers pass it in lower case.
int ds_remove_manual_device(const char* in_pDatabasePath, const char* in_pKit, const char* in_pUri);

}
