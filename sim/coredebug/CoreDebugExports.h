#pragma once

// The core-debug list as this library exports it: the minimal build leaves the optional (and
// preferred) functions out; a fallback name is always exported.

#include "device/CoreDebug.h"

#include <functional>

namespace Sim {
class CoreDebugLibrary;
class CoreConnection;
}

#define SIM_VISIBILITY_Required __attribute__((visibility("default")))
#define SIM_VISIBILITY_Unused __attribute__((visibility("default")))
#ifdef SIM_MINIMAL
#define SIM_VISIBILITY_Optional __attribute__((visibility("hidden")))
#define SIM_VISIBILITY_Preferred __attribute__((visibility("hidden")))
#else
#define SIM_VISIBILITY_Optional __attribute__((visibility("default")))
#define SIM_VISIBILITY_Preferred __attribute__((visibility("default")))
#endif
#define SIM_DECLARE(name, args, flag) extern "C" SIM_VISIBILITY_##flag int name args;
#define SIM_DECLARE_ALT(name, args, entry) extern "C" SIM_VISIBILITY_Required int name args;

namespace Morvanth {
namespace Device {
MORVANTH_CORE_DEBUG_FUNCTIONS(SIM_DECLARE, SIM_DECLARE_ALT)
}
} // namespace Morvanth

// A function not written yet answers 90 ("this function is not implemented").
int simPendingFunction(const char* in_pName);

// Counts the call and answers an injected result, else does the work.
int simCall(const char* in_pName, const std::function<int(Sim::CoreDebugLibrary&)>& in_cWork);
// The same for work on the session's connection (44 unknown session, 16 not connected).
int simConnectionCall(const char* in_pName, void* in_pHandle,
                      const std::function<int(Sim::CoreDebugLibrary&, Sim::CoreConnection&)>& in_cWork);
