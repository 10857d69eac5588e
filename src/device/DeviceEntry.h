#pragma once

#include <cstdint>

namespace Morvanth {
namespace Device {

enum DeviceOption : uint32_t {
    DEVICE_OPTION_DISCOVERED = 0x1,
    DEVICE_OPTION_READY2 = 0x2,
    DEVICE_OPTION_LOCKED = 0x4,
    DEVICE_OPTION_LOCK_KNOWN = 0x8
};

// One device of a kit as the device lists keep it. The texts are NUL-terminated; kit and uri are
// Latin-1, description UTF-8.
struct DeviceEntry
{
    char kit[128];
    char uri[128];
    char description[64];
    uint32_t supported;
    uint32_t defaults;
    uint32_t options;
};

static_assert(sizeof(DeviceEntry) == 332, "device entry layout");

} // namespace Device
} // namespace Morvanth
