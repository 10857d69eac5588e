// Connection, core state, address spaces, logical addresses, memory and the memory map.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"
#include "LogicalAddress.h"

#include <string>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::LastError;
using Sim::LogicalAddress;

namespace Morvanth {
namespace Device {

namespace {

// Turns a failed check into the call's result: the code and a text led by the function's name,
// such as "cd_get_core_state: no result pointer", go to LastError::set, and what that returns is
// passed on. The exports return this from inside their lambdas, so the work stops at the first
// check that fails.
int refuse(const char* in_pFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, std::string(in_pFunction) + ": " + in_cText);
}

} // namespace

// The library itself deals with a null URI, an unknown session and a second connection, so nothing
// is checked here. The call goes through simCall because the session has no connection to hand
// over yet.
int cd_connect(void* in_pHandle, const char* in_pCoreUri)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) { return in_cLibrary.connect(in_pHandle, in_pCoreUri); });
}

// CoreDebugLibrary::disconnect looks only at whether the session holds a connection. One that was
// lost is still held, and has to be ended here before the same session can connect again.
int cd_disconnect(void* in_pHandle)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) { return in_cLibrary.disconnect(in_pHandle); });
}

int cd_is_connected(void* in_pHandle, int* in_pConnected)
{
    // Taken outside the lambda: inside it, __func__ would name the lambda's own operator() and the
    // error text would not tell which export failed.
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_pConnected)
            return refuse(pFunction, CD_ERR_INVALID_PARAMETER, "no result pointer");
        // Separates a bad handle from a session without a connection: the first is an error, the
        // second a valid question whose answer is 0.
        if (!in_cLibrary.ledger().contains("session", in_pHandle))
            return refuse("cd_is_connected", CD_ERR_INVALID_HANDLE, "not a session of this library");
        // liveConnection also gives back a connection that was lost, so the runner is asked as
        // well.
        CoreConnection* pConnection = in_cLibrary.liveConnection(in_pHandle);
        *in_pConnected = pConnection && !pConnection->runner().lost() ? 1 : 0;
        return int(CD_OK);
    });
}

int cd_get_core_state(void* in_pHandle, int* in_pState)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        if (!in_pState)
            return refuse("cd_get_core_state", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pState = in_cConnection.runner().state();
        return int(CD_OK);
    });
}

// The two strings are ignored: the map comes from the description of the connected board. If that
// cannot be read, the call fails and the map loaded earlier stays in place.
int cd_memory_map_load_from_dir(void* in_pHandle, const char*, const char*)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        std::string cError;
        if (!in_cConnection.loadMemoryMap(&cError))
            return refuse("cd_memory_map_load_from_dir", CD_ERR_NO_MEMORY_MAP_FILE, cError);
        return int(CD_OK);
    });
}

// Copies just the block pointer and the count. The blocks, regions and names behind them stay in
// the connection, so the copy holds good only until the map is loaded again or the connection
// ends.
int cd_memory_map_get(void* in_pHandle, MemoryMap* in_pMap)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        if (!in_pMap)
            return refuse("cd_memory_map_get", CD_ERR_INVALID_PARAMETER, "no map");
        *in_pMap = in_cConnection.memoryMap();
        return int(CD_OK);
    });
}

// Releases no memory, since the connection owns it: the caller's copy is matched by pointer and
// count, then emptied. Passing the emptied copy again is refused as long as the connection's map
// has blocks.
int cd_memory_map_free(void* in_pHandle, MemoryMap* in_pMap)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        if (!in_pMap || !in_cConnection.ownsMemoryMap(*in_pMap))
            return refuse("cd_memory_map_free", CD_ERR_INVALID_HANDLE, "not the memory map of this connection");
        *in_pMap = MemoryMap{};
        return int(CD_OK);
    });
}

// The array belongs to the connection and is not rebuilt when the memory map is loaded again, so
// the pointer holds until the connection ends.
int cd_address_spaces_list_get(void* in_pHandle, const AddressSpace** in_pList, uint32_t* in_pCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        if (!in_pList || !in_pCount)
            return refuse("cd_address_spaces_list_get", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pList = in_cConnection.spaces();
        *in_pCount = in_cConnection.spaceCount();
        return int(CD_OK);
    });
}

int cd_get_program_address_space_index(void* in_pHandle, uint32_t* in_pIndex)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection&) {
        if (!in_pIndex)
            return refuse("cd_get_program_address_space_index", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pIndex = Sim::Processor::ProgramSpace;
        return int(CD_OK);
    });
}

int cd_get_data_address_space_index(void* in_pHandle, uint32_t* in_pIndex)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection&) {
        if (!in_pIndex)
            return refuse("cd_get_data_address_space_index", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pIndex = Sim::Processor::DataSpace;
        return int(CD_OK);
    });
}

// The unnamed int is ignored. The address is made from the ledger, value and space alone, which is
// why the functions that take one can find it without a session handle.
int cd_create_logical_address(void* in_pHandle, uint64_t in_nValue, int, uint32_t in_nSpace, const void** in_pAddress)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (!in_pAddress)
            return refuse("cd_create_logical_address", CD_ERR_INVALID_PARAMETER, "no result pointer");
        // Indexes start at 0: with two spaces, 0 and 1 pass and 2 is refused.
        if (in_nSpace >= in_cConnection.spaceCount())
            return refuse("cd_create_logical_address", CD_ERR_UNDETERMINED_ADDRESS_SPACE, "no address space " + std::to_string(in_nSpace));
        // The last value accepted is 0xffffffff. The block functions depend on this limit when
        // they narrow the value to uint32_t.
        if (in_nValue > 0xffffffffull)
            return refuse("cd_create_logical_address", CD_ERR_INVALID_ADDRESS, "the value is wider than an address");
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), in_nValue, in_nSpace);
        return int(CD_OK);
    });
}

// Either result pointer may be null and is then skipped; with both null the call still tells
// whether the address is live.
int cd_get_logical_address_value(const void* in_pAddress, int, uint64_t* in_pValue, uint32_t* in_pSpace)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress)
            return refuse("cd_get_logical_address_value", CD_ERR_INVALID_HANDLE, "not a live logical address");
        if (in_pValue)
            *in_pValue = pAddress->value;
        if (in_pSpace)
            *in_pSpace = pAddress->space;
        return int(CD_OK);
    });
}

// Tells equal from different, not which is lower: 0 needs the same value and the same space. 0x100
// in space 0 and 0x100 in space 1 give 1.
int cd_compare_logical_addresses(const void* in_pFirst, const void* in_pSecond, int* in_pDiffer)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        const LogicalAddress* pFirst = LogicalAddress::find(in_cLibrary.ledger(), in_pFirst);
        const LogicalAddress* pSecond = LogicalAddress::find(in_cLibrary.ledger(), in_pSecond);
        if (!pFirst || !pSecond)
            return refuse("cd_compare_logical_addresses", CD_ERR_INVALID_HANDLE, "not a live logical address");
        if (in_pDiffer)
            *in_pDiffer = pFirst->value == pSecond->value && pFirst->space == pSecond->space ? 0 : 1;
        return int(CD_OK);
    });
}

// The copy is a ledger entry of its own, so incrementing or freeing one address leaves the other
// alone.
int cd_clone_logical_address(const void* in_pAddress, const void** in_pCopy)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress || !in_pCopy)
            return refuse("cd_clone_logical_address", CD_ERR_INVALID_HANDLE, "not a live logical address");
        *in_pCopy = LogicalAddress::create(in_cLibrary.ledger(), pAddress->value, pAddress->space);
        return int(CD_OK);
    });
}

// Changes the address in place, so whoever holds the same pointer sees the new value; clone it
// first to keep the old one.
int cd_increment_logical_address_value(const void* in_pAddress, int64_t in_nIncrement)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        LogicalAddress* pAddress = const_cast<LogicalAddress*>(LogicalAddress::find(in_cLibrary.ledger(), in_pAddress));
        if (!pAddress)
            return refuse("cd_increment_logical_address_value", CD_ERR_INVALID_HANDLE, "not a live logical address");
        // Signed arithmetic lets a step below zero show as negative: 0x10 with an increment of
        // -0x11 gives -1 and is refused. From 0xfffffff0, adding 0xf reaches 0xffffffff and
        // passes, while adding 0x10 is refused. The stored value changes only after this check.
        const int64_t nValue = int64_t(pAddress->value) + in_nIncrement;
        if (nValue < 0 || nValue > 0xffffffffll)
            return refuse("cd_increment_logical_address_value", CD_ERR_INVALID_ADDRESS, "the address leaves its space");
        pAddress->value = uint64_t(nValue);
        return int(CD_OK);
    });
}

// Calls release without the extra flag that the memory map passes when it creates and releases the
// bounds of its regions.
int cd_free_logical_address(const void* in_pAddress)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        if (!LogicalAddress::release(in_cLibrary.ledger(), in_pAddress))
            return refuse("cd_free_logical_address", CD_ERR_INVALID_HANDLE, "not a logical address to free");
        return int(CD_OK);
    });
}

// The address supplies both the space and the start. It is looked up in the ledger before use, so
// a pointer not found there is refused and not followed.
int cd_read_block8(void* in_pHandle, const void* in_pAddress, uint8_t* in_pBuffer, uint32_t in_nCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress)
            return refuse("cd_read_block8", CD_ERR_INVALID_HANDLE, "not a live logical address");
        // A null buffer is let through when the count is 0, as there is nothing to store.
        if (!in_pBuffer && in_nCount)
            return refuse("cd_read_block8", CD_ERR_INVALID_PARAMETER, "no buffer");
        if (!in_cConnection.runner().read(pAddress->space, uint32_t(pAddress->value), in_pBuffer, in_nCount))
            return refuse("cd_read_block8", CD_ERR_INVALID_ADDRESS,
                          std::to_string(in_nCount) + " bytes at that address are not all in one memory region");
        return int(CD_OK);
    });
}

// Mirrors cd_read_block8, including the null pointer allowed for a count of 0, but here the
// runner's refusal also covers regions that cannot be written.
int cd_write_block8(void* in_pHandle, const void* in_pAddress, const uint8_t* in_pData, uint32_t in_nCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress)
            return refuse("cd_write_block8", CD_ERR_INVALID_HANDLE, "not a live logical address");
        if (!in_pData && in_nCount)
            return refuse("cd_write_block8", CD_ERR_INVALID_PARAMETER, "no data");
        if (!in_cConnection.runner().write(pAddress->space, uint32_t(pAddress->value), in_pData, in_nCount))
            return refuse("cd_write_block8", CD_ERR_INVALID_ADDRESS,
                          std::to_string(in_nCount) + " bytes at that address are not all in one writable region");
        return int(CD_OK);
    });
}

} // namespace Device
} // namespace Morvanth
