/*
 * The C entry points to kit sessions: they adapt their arguments and hand the work to the one
 * SessionManager. A handle from ds_open goes into the look-ups and finally into ds_close.
 */
#include "device/KitSessions.h"

#include "device/SessionManager.h"

using Morvanth::Device::SessionManager;

namespace {

// Table must be the type that belongs to in_nKind: the manager returns an untyped pointer, and the
// cast below checks nothing.
template <class Table>
int lookUp(int64_t in_nSession, const char* in_pComponent, SessionManager::Kind in_nKind, Table** out_pTable)
{
    if (!out_pTable)
        return Morvanth::Device::DS_OUT_NOT_NULL;
    // The local void* carries the caller's value in, so the manager can refuse one that is not
    // null; *out_pTable changes only on DS_DONE.
    void* pTable = *out_pTable;
    const int nResult =
        SessionManager::instance().getInterface(in_nSession, in_pComponent ? in_pComponent : "", in_nKind, &pTable);
    if (nResult == Morvanth::Device::DS_DONE)
        *out_pTable = static_cast<Table*>(pTable);
    return nResult;
}

} // namespace

extern "C" {

int64_t ds_open(const DK_LIST* in_pRoots, const char* in_pKitFolder, const char* in_pCompatibility, int in_nVerify,
                const char* in_pSystem)
{
    // These two become std::string in the manager, which must not be built from null.
    if (!in_pKitFolder || !in_pSystem)
        return -1;
    return SessionManager::instance().openSession(in_pRoots, in_pKitFolder, in_pCompatibility, in_nVerify != 0,
                                                  in_pSystem);
}

bool ds_close(int64_t in_nSession)
{
    return SessionManager::instance().closeSession(in_nSession);
}

int ds_get_device_control(int64_t in_nSession, const char* in_pComponent, Morvanth::Device::DEVICE_CONTROL** out_pTable)
{
    return lookUp(in_nSession, in_pComponent, SessionManager::DeviceControl, out_pTable);
}

int ds_get_core_debug(int64_t in_nSession, const char* in_pComponent, Morvanth::Device::CORE_DEBUG** out_pTable)
{
    return lookUp(in_nSession, in_pComponent, SessionManager::CoreDebug, out_pTable);
}

}
