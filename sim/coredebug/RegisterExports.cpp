// Registers: their descriptions, reading and writing sets of them as value blocks; and the 16- and
// 32-bit block reads and writes of memory.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"
#include "LogicalAddress.h"
#include "SimControl.h"
#include "ValueText.h"

#include <memory>
#include <string>
#include <vector>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::LastError;
using Sim::LogicalAddress;
using Sim::RegisterBank;
using Sim::ValueData;
using Sim::ValueText;

namespace Morvanth {
namespace Device {

namespace {

// Ledger kind of the value blocks; cd_write_register_set accepts only pointers registered under
// it.
const char* const s_pData = "variable_data";

int fail(const char* in_pFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, std::string(in_pFunction) + ": " + in_cText);
}

// Builds a value block with the bytes least significant first: width 32 and bits 0x12345678 give
// 78 56 34 12. Called with zero bits, it serves as a template of a register's width.
ValueData registerValue(uint32_t in_nWidth, uint64_t in_nBits)
{
    ValueData cData;
    cData.bits = in_nBits;
    cData.bitCount = in_nWidth;
    for (uint32_t n = 0; n < in_nWidth / 8; ++n)
        cData.bytes.push_back(uint8_t(in_nBits >> (8 * n)));
    return cData;
}

// A space outside the layout counts as not big-endian, so its bytes are left in order.
bool bigEndian(CoreConnection& in_cConnection, uint32_t in_nSpace)
{
    const auto& cSpaces = in_cConnection.runner().layout().spaces;
    return in_nSpace < cSpaces.size() && cSpaces[in_nSpace].byteOrder == 1;
}

// Elements of in_nSize bytes between memory (the space's byte order) and host values.
void swapElements(uint8_t* io_pBytes, uint32_t in_nCount, uint32_t in_nSize)
{
    // Reverses each element in place: with a size of 4, bytes 0 and 3 change places, then 1 and 2.
    // Applying it twice restores the input, which is why reading and writing can share it.
    for (uint32_t n = 0; n < in_nCount; ++n)
        for (uint32_t i = 0; i < in_nSize / 2; ++i)
            std::swap(io_pBytes[n * in_nSize + i], io_pBytes[n * in_nSize + in_nSize - 1 - i]);
}

// Shared body of the 16- and 32-bit reads. The bytes go straight into the caller's buffer and are
// swapped there if the space is big-endian, so the buffer holds host values only after success.
int readBlock(const char* in_pFunction, void* in_pHandle, const void* in_pAddress, void* in_pBuffer,
              uint32_t in_nCount, uint32_t in_nSize)
{
    return simConnectionCall(in_pFunction, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress)
            return fail(in_pFunction, CD_ERR_INVALID_HANDLE, "not a live logical address");
        // A null buffer is accepted when the count is 0.
        if (!in_pBuffer && in_nCount)
            return fail(in_pFunction, CD_ERR_INVALID_PARAMETER, "no buffer");
        auto* pBytes = static_cast<uint8_t*>(in_pBuffer);
        if (!in_cConnection.runner().read(pAddress->space, uint32_t(pAddress->value), pBytes, in_nCount * in_nSize))
            return fail(in_pFunction, CD_ERR_INVALID_ADDRESS, "the bytes at that address are not all in one memory region");
        if (bigEndian(in_cConnection, pAddress->space))
            swapElements(pBytes, in_nCount, in_nSize);
        return int(CD_OK);
    });
}

// Mirror of readBlock, with the swap before the transfer instead of after it.
int writeBlock(const char* in_pFunction, void* in_pHandle, const void* in_pAddress, const void* in_pData,
               uint32_t in_nCount, uint32_t in_nSize)
{
    return simConnectionCall(in_pFunction, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
        if (!pAddress)
            return fail(in_pFunction, CD_ERR_INVALID_HANDLE, "not a live logical address");
        if (!in_pData && in_nCount)
            return fail(in_pFunction, CD_ERR_INVALID_PARAMETER, "no data");
        const auto* pData = static_cast<const uint8_t*>(in_pData);
        // Works on a copy because the swap is done in place and the caller's data is const.
        std::vector<uint8_t> cBytes(pData, pData + size_t(in_nCount) * in_nSize);
        if (bigEndian(in_cConnection, pAddress->space))
            swapElements(cBytes.data(), in_nCount, in_nSize);
        if (!in_cConnection.runner().write(pAddress->space, uint32_t(pAddress->value), cBytes.data(), uint32_t(cBytes.size())))
            return fail(in_pFunction, CD_ERR_INVALID_ADDRESS, "the bytes at that address are not all in one writable region");
        return int(CD_OK);
    });
}

} // namespace

// Hands out the static table, which the caller does not free. A register's position in it is the
// index that the two set functions below expect.
int cd_core_register_list_get(void* in_pHandle, const RegisterDescription** in_pList, uint32_t* in_pCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary&, CoreConnection&) {
        if (!in_pList || !in_pCount)
            return fail("cd_core_register_list_get", CD_ERR_INVALID_PARAMETER, "no result pointer");
        *in_pList = RegisterBank::descriptions();
        *in_pCount = RegisterBank::Count;
        return int(CD_OK);
    });
}

// Returns one newly allocated value block per index, in the order given. A repeated index gets its
// own block and its own read, so asking twice for status yields two successive numbers.
int cd_read_register_set(void* in_pHandle, const uint32_t* in_pIndices, void** in_pValues, uint32_t in_nCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (in_nCount && (!in_pIndices || !in_pValues))
            return fail("cd_read_register_set", CD_ERR_INVALID_PARAMETER, "no indices or no result array");
        // All indices are checked before the first read, so a refused call allocates no blocks and
        // does not advance the status counter.
        for (uint32_t n = 0; n < in_nCount; ++n)
            if (in_pIndices[n] >= RegisterBank::Count)
                return fail("cd_read_register_set", CD_ERR_INVALID_PARAMETER, "no register " + std::to_string(in_pIndices[n]));
        for (uint32_t n = 0; n < in_nCount; ++n) {
            uint64_t nValue = 0;
            in_cConnection.registers().read(in_cConnection.runner(), in_pIndices[n], nValue);
            auto* pData = new ValueData(registerValue(RegisterBank::width(in_pIndices[n]), nValue));
            // Registration makes the pointer acceptable to cd_write_register_set and counts it as
            // outstanding in the ledger.
            in_cLibrary.ledger().add(s_pData, pData);
            in_pValues[n] = pData;
        }
        return int(CD_OK);
    });
}

// Works in two passes: the first checks every index and value and collects the bits, the second
// writes them. A bad index or a foreign value block therefore leaves all registers unchanged.
int cd_write_register_set(void* in_pHandle, const uint32_t* in_pIndices, void* const* in_pValues, uint32_t in_nCount)
{
    return simConnectionCall(__func__, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        if (in_nCount && (!in_pIndices || !in_pValues))
            return fail("cd_write_register_set", CD_ERR_INVALID_PARAMETER, "no indices or no values");
        std::vector<uint64_t> cBits(in_nCount);
        for (uint32_t n = 0; n < in_nCount; ++n) {
            if (in_pIndices[n] >= RegisterBank::Count)
                return fail("cd_write_register_set", CD_ERR_INVALID_PARAMETER, "no register " + std::to_string(in_pIndices[n]));
            // Must come before the cast below, since the ledger is the only proof that the pointer
            // is a ValueData.
            if (!in_cLibrary.ledger().contains(s_pData, in_pValues[n]))
                return fail("cd_write_register_set", CD_ERR_INVALID_HANDLE, "not a value block of this library");
            const ValueData& cData = *static_cast<const ValueData*>(in_pValues[n]);
            const ValueData cTarget = registerValue(RegisterBank::width(in_pIndices[n]), 0);
            cBits[n] = cData.bits;
            // A block made from text is converted to the width of its target register; other
            // blocks supply their bits as they are.
            if (cData.fromText && ValueText::bitsFor(cData, cTarget, cBits[n]) != 0)
                return fail("cd_write_register_set", CD_ERR_INVALID_PARAMETER, "the value does not fit the register");
        }
        // Some refusals show up only here, such as a write to id or to pc while the core runs. The
        // loop stops at the first one, and registers earlier in the list keep their new values.
        for (uint32_t n = 0; n < in_nCount; ++n)
            if (const int nResult = in_cConnection.registers().write(in_cConnection.runner(), in_pIndices[n], cBits[n]))
                return fail("cd_write_register_set", nResult, LastError::text());
        return int(CD_OK);
    });
}

// The last argument is the element size in bytes; the count is in elements, so a count of 3 reads
// 6 bytes here and 12 in the 32-bit variant.
int cd_read_block16(void* in_pHandle, const void* in_pAddress, uint16_t* in_pBuffer, uint32_t in_nCount)
{
    return readBlock(__func__, in_pHandle, in_pAddress, in_pBuffer, in_nCount, 2);
}

int cd_read_block32(void* in_pHandle, const void* in_pAddress, uint32_t* in_pBuffer, uint32_t in_nCount)
{
    return readBlock(__func__, in_pHandle, in_pAddress, in_pBuffer, in_nCount, 4);
}

// The data is in host values; writeBlock converts it to the byte order of the address space.
int cd_write_block16(void* in_pHandle, const void* in_pAddress, const uint16_t* in_pData, uint32_t in_nCount)
{
    return writeBlock(__func__, in_pHandle, in_pAddress, in_pData, in_nCount, 2);
}

int cd_write_block32(void* in_pHandle, const void* in_pAddress, const uint32_t* in_pData, uint32_t in_nCount)
{
    return writeBlock(__func__, in_pHandle, in_pAddress, in_pData, in_nCount, 4);
}

} // namespace Device
} // namespace Morvanth

// Asks the bank directly instead of reading the register, so a test can check the counter without
// changing it. Returns -1 when there is no live connection.
long sim_status_reads(void* in_pHandle)
{
    Sim::CoreConnection* pConnection = Sim::CoreDebugLibrary::instance().liveConnection(in_pHandle);
    return pConnection ? pConnection->registers().statusReads() : -1;
}
