/*
 * Gives a core its engine as parent, a snapshot of its record, and two counters shared between the
 * library thread and the GUI thread. The counters go through sequentially consistent atomic
 * operations, so neither thread sees a half-written number.
 */
#include "debugger/engine/DebugEngineCore.h"

#include "debugger/engine/DebugEngine.h"

namespace Morvanth::Debugger {

DebugEngineCore::DebugEngineCore(DebugEngine* in_pEngine)
    : QObject(in_pEngine)
    , m_pEngine(in_pEngine)
{
}

CoreServices::CoreInfo DebugEngineCore::info() const
{
    CoreServices::CoreInfo cInfo;
    cInfo.name = name;
    cInfo.uri = uri;
    cInfo.api = api;
    cInfo.handle = handle;
    cInfo.eventId = currentEventId();
    cInfo.state = state;
    cInfo.controlAvailable = controlAvailable;
    cInfo.suspended = suspended;
    cInfo.memoryMapLoaded = memoryMapLoaded;
    cInfo.callStack = callStack;
    cInfo.currentFrame = currentFrame;
    return cInfo;
}

uint32_t DebugEngineCore::nextEventId()
{
    // Returns the value after the addition: from 4 it gives 5, and two simultaneous calls get
    // different numbers.
    return __atomic_add_fetch(&eventId, 1u, __ATOMIC_SEQ_CST);
}

uint32_t DebugEngineCore::currentEventId() const
{
    return __atomic_load_n(&eventId, __ATOMIC_SEQ_CST);
}

void DebugEngineCore::setEventId(uint32_t in_nId)
{
    __atomic_store_n(&eventId, in_nId, __ATOMIC_SEQ_CST);
}

uint32_t DebugEngineCore::connection() const
{
    return __atomic_load_n(&m_nConnection, __ATOMIC_SEQ_CST);
}

void DebugEngineCore::endConnection()
{
    __atomic_add_fetch(&m_nConnection, 1u, __ATOMIC_SEQ_CST);
}

} // namespace Morvanth::Debugger
