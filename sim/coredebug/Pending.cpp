// Every function of the list, answering "not implemented" until a real definition (elsewhere in the
// library) replaces it: these definitions are weak.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"

#include <string>

#define SIM_PENDING(name, args, flag) __attribute__((weak)) int name args { return simPendingFunction(#name); }
#define SIM_PENDING_ALT(name, args, entry) SIM_PENDING(name, args, Required)

int simPendingFunction(const char* in_pName)
{
    const int nInjected = Sim::CoreDebugLibrary::instance().faults().take(in_pName);
    if (nInjected)
        return Sim::LastError::set(nInjected, std::string(in_pName) + ": injected result " + std::to_string(nInjected));
    return Sim::LastError::set(Morvanth::Device::CD_ERR_NOT_IMPLEMENTED, std::string(in_pName) + ": this function is not implemented");
}

namespace Morvanth {
namespace Device {
MORVANTH_CORE_DEBUG_FUNCTIONS(SIM_PENDING, SIM_PENDING_ALT)
}
} // namespace Morvanth
