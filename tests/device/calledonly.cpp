// A kit library that exports only the functions the IDE calls (and a preferred name's fallback): every
// optional and never-called name of both lists is missing. Each function fails with 1.

#include "device/CoreDebug.h"
#include "device/DeviceControl.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define STUB_Required(name, args) \
    extern "C" __attribute__((visibility("default"))) int name args { return 1; }
#define STUB_Optional(name, args)
#define STUB_Preferred(name, args)
#define STUB_Unused(name, args)
#define STUB(name, args, flag) STUB_##flag(name, args)
#define STUB_ALT(name, args, entry) STUB_Required(name, args)

namespace Morvanth {
namespace Device {
MORVANTH_DEVICE_CONTROL_FUNCTIONS(STUB)
MORVANTH_CORE_DEBUG_FUNCTIONS(STUB, STUB_ALT)
} // namespace Device
} // namespace Morvanth
