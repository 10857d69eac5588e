#pragma once

#include "common/ToolPlugin.h"
#include "device/DeviceControl.h"

#include <string>

namespace Morvanth {
namespace Device {

// One loaded device-control library bound by name into its DEVICE_CONTROL table. A library that
// lacks a required function is refused: it is unloaded again and its table stays empty.
class DeviceControlObject : public Common::File::ToolPlugin, public DEVICE_CONTROL
{
public:
    explicit DeviceControlObject(const std::string& in_cPath);

    // Loaded and every required function bound: only then may the table be used.
    bool isBound() const;
    // The loader's error text, or the names of the required functions the library lacks.
    std::string errorString() const;

private:
    void bindTable();
    void clearTable();

    std::string m_cRefusal;
};

} // namespace Device
} // namespace Morvanth
