/*
 * Binds a loaded device-control library to its function table at construction and takes everything
 * back when a required function is missing. A refused library then looks unloaded, and m_cRefusal
 * alone tells why.
 */
#include "device/DeviceControlObject.h"

#include "device/FunctionBinder.h"

namespace Morvanth {
namespace Device {

// DEVICE_CONTROL() zeroes the table, so its entries are null when the load failed and bindTable
// never ran.
DeviceControlObject::DeviceControlObject(const std::string& in_cPath) : ToolPlugin(in_cPath), DEVICE_CONTROL()
{
    if (isLoaded())
        bindTable();
}

bool DeviceControlObject::isBound() const
{
    return isLoaded() && m_cRefusal.empty();
}

std::string DeviceControlObject::errorString() const
{
    return m_cRefusal.empty() ? ToolPlugin::errorString() : m_cRefusal;
}

void DeviceControlObject::bindTable()
{
    FunctionBinder cBinder(m_cLibrary);
#define MORVANTH_BIND(name, args, flag) cBinder.bind(name, #name);
#define MORVANTH_CHECK(name, args, flag) cBinder.check(name, #name, FunctionFlag::flag);
    MORVANTH_DEVICE_CONTROL_FUNCTIONS(MORVANTH_BIND)
    MORVANTH_DEVICE_CONTROL_FUNCTIONS(MORVANTH_CHECK)
#undef MORVANTH_BIND
#undef MORVANTH_CHECK
    if (cBinder.complete())
        return;
    m_cRefusal = cBinder.missingText();
    // The entries point into the library, so they are nulled before it is unloaded.
    clearTable();
    m_cLibrary.unload();
}

void DeviceControlObject::clearTable()
{
#define MORVANTH_CLEAR(name, args, flag) name = nullptr;
    MORVANTH_DEVICE_CONTROL_FUNCTIONS(MORVANTH_CLEAR)
#undef MORVANTH_CLEAR
}

} // namespace Device
} // namespace Morvanth
