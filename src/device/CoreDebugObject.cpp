/*
 * Fills the CORE_DEBUG table from a library while the object is constructed. If the binder finds
 * the table incomplete, the reason is kept, the entries are cleared and the library is unloaded,
 * so callers check isBound before they use an entry.
 */
#include "device/CoreDebugObject.h"

#include "device/FunctionBinder.h"

namespace Morvanth {
namespace Device {

// CORE_DEBUG() value-initialises the base, so the entries are null even when the library does not
// load.
CoreDebugObject::CoreDebugObject(const std::string& in_cPath) : ToolPlugin(in_cPath), CORE_DEBUG()
{
    if (isLoaded())
        bindTable();
}

bool CoreDebugObject::isBound() const
{
    return isLoaded() && m_cRefusal.empty();
}

std::string CoreDebugObject::errorString() const
{
    return m_cRefusal.empty() ? ToolPlugin::errorString() : m_cRefusal;
}

void CoreDebugObject::bindTable()
{
    FunctionBinder cBinder(m_cLibrary);
#define MORVANTH_BIND(name, args, flag) cBinder.bind(name, #name);
#define MORVANTH_BIND_ALT(name, args, entry) cBinder.bindFallback(entry, #name);
#define MORVANTH_CHECK(name, args, flag) cBinder.check(name, #name, FunctionFlag::flag);
#define MORVANTH_SKIP(name, args, entry)
    // The check is a second pass, so a fallback has had its chance before its entry is judged.
    MORVANTH_CORE_DEBUG_FUNCTIONS(MORVANTH_BIND, MORVANTH_BIND_ALT)
    MORVANTH_CORE_DEBUG_FUNCTIONS(MORVANTH_CHECK, MORVANTH_SKIP)
#undef MORVANTH_BIND
#undef MORVANTH_BIND_ALT
#undef MORVANTH_CHECK
#undef MORVANTH_SKIP
    if (cBinder.complete())
        return;
    m_cRefusal = cBinder.missingText();
    // Entries left set would point into unloaded code.
    clearTable();
    m_cLibrary.unload();
}

void CoreDebugObject::clearTable()
{
#define MORVANTH_CLEAR(name, args, flag) name = nullptr;
#define MORVANTH_SKIP(name, args, entry)
    MORVANTH_CORE_DEBUG_FUNCTIONS(MORVANTH_CLEAR, MORVANTH_SKIP)
#undef MORVANTH_CLEAR
#undef MORVANTH_SKIP
}

} // namespace Device
} // namespace Morvanth
