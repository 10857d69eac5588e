// The functions of the list that do their work, and the test-only sim_ functions.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"
#include "SimControl.h"
#include "SimCounters.h"

#include <functional>
#include <string>

namespace Morvanth {
namespace Device {

namespace {

// The constructor of the static object below runs when the library is loaded, so each load adds
// one to the counter that sim_load_count reads.
struct LoadCounter
{
    LoadCounter() { sim_counter_add(SIM_LIBRARY_NAME ".loads", 1); }
} s_cLoadCounter;

} // namespace

} // namespace Device
} // namespace Morvanth

// Entry point shared by the exported functions. An injected result is taken first and the work is
// then skipped, so it wins over every argument check and has no side effects of the real function;
// 0 from take means none is due.
int simCall(const char* in_pName, const std::function<int(Sim::CoreDebugLibrary&)>& in_cWork)
{
    Sim::CoreDebugLibrary& cLibrary = Sim::CoreDebugLibrary::instance();
    const int nInjected = cLibrary.faults().take(in_pName);
    if (nInjected)
        return Sim::LastError::set(nInjected, std::string(in_pName) + ": injected result " + std::to_string(nInjected));
    return in_cWork(cLibrary);
}

// Adds the session lookup to simCall. When it yields no connection, connection() has already set
// the error under in_pName, so its code is passed on and the work can rely on a valid reference.
int simConnectionCall(const char* in_pName, void* in_pHandle,
                      const std::function<int(Sim::CoreDebugLibrary&, Sim::CoreConnection&)>& in_cWork)
{
    return simCall(in_pName, [&](Sim::CoreDebugLibrary& in_cLibrary) {
        Sim::CoreConnection* pConnection = in_cLibrary.connection(in_pHandle, in_pName);
        return pConnection ? in_cWork(in_cLibrary, *pConnection) : Sim::LastError::code();
    });
}

namespace Morvanth {
namespace Device {

int cd_open(void** in_pHandle)
{
    return simCall(__func__, [&](Sim::CoreDebugLibrary& in_cLibrary) { return in_cLibrary.open(in_pHandle); });
}

int cd_access_set(void* in_pHandle, int in_nMode)
{
    return simCall(__func__, [&](Sim::CoreDebugLibrary& in_cLibrary) { return in_cLibrary.setAccess(in_pHandle, in_nMode); });
}

int cd_close(void* in_pHandle)
{
    return simCall(__func__, [&](Sim::CoreDebugLibrary& in_cLibrary) { return in_cLibrary.close(in_pHandle); });
}

// Bypasses simCall, so asking for the error neither uses up an injected fault nor replaces the
// error asked for. A null pointer skips the text and still returns the code.
int cd_get_last_error(const char** in_pText)
{
    if (in_pText)
        *in_pText = Sim::LastError::text();
    return Sim::LastError::code();
}

} // namespace Device
} // namespace Morvanth

// A null name is ignored, and the result is 0 either way.
int sim_inject(const char* in_pFunction, int in_nCode, int in_nCount)
{
    if (in_pFunction)
        Sim::CoreDebugLibrary::instance().faults().inject(in_pFunction, in_nCode, in_nCount);
    return 0;
}

void sim_clear_faults()
{
    Sim::CoreDebugLibrary::instance().faults().clear();
}

long sim_call_count(const char* in_pFunction)
{
    return in_pFunction ? Sim::CoreDebugLibrary::instance().faults().calls(in_pFunction) : 0;
}

long sim_outstanding(const char* in_pKind)
{
    return Sim::CoreDebugLibrary::instance().ledger().outstanding(in_pKind ? in_pKind : "");
}

long sim_load_count()
{
    return sim_counter_get(SIM_LIBRARY_NAME ".loads");
}

int sim_session_access(void* in_pHandle)
{
    return Sim::CoreDebugLibrary::instance().access(in_pHandle);
}

// Like the other per-session controls, returns -1 when the session has no live connection.
int sim_fail_steps(void* in_pHandle, int in_nCount)
{
    Sim::CoreConnection* pConnection = Sim::CoreDebugLibrary::instance().liveConnection(in_pHandle);
    if (!pConnection)
        return -1;
    pConnection->runner().failSteps(in_nCount);
    return 0;
}

int sim_lose_connection(void* in_pHandle)
{
    Sim::CoreConnection* pConnection = Sim::CoreDebugLibrary::instance().liveConnection(in_pHandle);
    if (!pConnection)
        return -1;
    pConnection->runner().loseConnection();
    return 0;
}

// Goes into the connection's own fault table, not the library-wide one sim_inject fills, so other
// sessions are unaffected.
int sim_refuse_breakpoints(void* in_pHandle, int in_nCode, int in_nCount)
{
    Sim::CoreConnection* pConnection = Sim::CoreDebugLibrary::instance().liveConnection(in_pHandle);
    if (!pConnection)
        return -1;
    pConnection->breakpointRefusals().inject("cd_set_program_bp", in_nCode, in_nCount);
    return 0;
}
