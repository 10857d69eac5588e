#pragma once

#include <cstdint>
#include <string>

namespace Sim {

// One device of a list handed out by dc_device_list_get, valid until dc_device_list_free.
struct DeviceIdentifier
{
    std::string uri;
    std::string description;
    uint32_t supported = 0;
    uint32_t defaults = 0;
    bool locked = false;
    bool lockKnown = true;
};

} // namespace Sim
