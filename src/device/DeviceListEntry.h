#pragma once

#include <cstdint>
#include <string>

namespace Morvanth {
namespace Device {

// One device of the manual device list; the options and flags are filled only for discovered devices.
struct DeviceListEntry
{
    std::string kit;
    std::string uri; // lower case once read from the file
    std::string description;
    uint32_t supported = 0;
    uint32_t defaults = 0;
    bool discovered = false;
    bool lockKnown = false;
    bool locked = false;
};

} // namespace Device
} // namespace Morvanth
