// Values of variables: reading one into a value block and writing one back through memory or a
// register, converting blocks to text and texts to blocks, a variable's address, and giving back
// blocks and texts.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"
#include "LogicalAddress.h"
#include "ValueText.h"

#include <cstring>
#include <string>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::LastError;
using Sim::LogicalAddress;
using Sim::ValueData;
using Sim::ValueText;
using Sim::VariableCatalog;
using Sim::VariableInfo;

namespace Morvanth {
namespace Device {

namespace {

using Variable = VariableCatalog::Variable;

// Kinds under which blocks and texts are entered in the ledger. A pointer must be added, looked up
// and removed under the same kind, since the kind also decides how it is deleted.
const char* const s_pData = "variable_data";
const char* const s_pString = "string";

// Where a variable's bytes are: a data address, or a register (from a byte offset in it).
struct Place
{
    // Selects which of the next two fields counts: registerIndex when true, address when false.
    bool inRegister = false;
    uint32_t registerIndex = 0;
    uint32_t address = 0;
};

// How a variable's bytes are read: its size, and the bit-field it is, if one.
struct Shape
{
    // Carries the traits that conversion needs (sign, float, bit count, enumerators) and, after
    // readInto, the bytes and bits too.
    ValueData value;
    // Bytes of the whole underlying type, also for a bit-field, because memory is read and written
    // in that unit.
    uint32_t size = 0;
    // Counted from the least significant bit of the assembled integer, whatever the byte order in
    // memory.
    uint32_t bitOffset = 0;
    bool bitfield = false;
};

int fail(const char* in_pFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, std::string(in_pFunction) + ": " + in_cText);
}

// A layout without a data space counts as little-endian, which also keeps the index in range.
bool bigEndian(CoreConnection& in_cConnection)
{
    const auto& cSpaces = in_cConnection.runner().layout().spaces;
    return cSpaces.size() > Sim::Processor::DataSpace && cSpaces[Sim::Processor::DataSpace].byteOrder == 1;
}

// Finds where a variable is at this moment. A variable reached through a pointer is resolved by
// first placing the pointer itself, recursively, then loading its value; others go by their
// recorded location. On failure the error is already recorded and the caller only passes the code
// on.
int placeOf(const char* in_pFunction, CoreConnection& in_cConnection, const Variable& in_cVariable, Place& out_cPlace)
{
    Sim::CoreRunner& cRunner = in_cConnection.runner();
    if (in_cVariable.pointer) {
        Place cPointer;
        const int nResult = placeOf(in_pFunction, in_cConnection, *in_cVariable.pointer, cPointer);
        // Both forms of a missing location become the child's error, since the caller asked about
        // the target and not the pointer. Other codes, such as a failed memory read, pass through
        // unchanged.
        if (nResult == CD_ERR_NO_LOCATION || nResult == CD_ERR_NO_LOCATION_AT_PC)
            return fail(in_pFunction, CD_ERR_CHILD_WITHOUT_LOCATION, "the pointer has no location");
        if (nResult)
            return nResult;
        uint32_t nTarget = 0;
        if (cPointer.inRegister)
            nTarget = cRunner.processor().registers[cPointer.registerIndex];
        else if (!cRunner.loadWord(Sim::Processor::DataSpace, cPointer.address, nTarget))
            return fail(in_pFunction, CD_ERR_CHIP_ACCESS, "the pointer's memory cannot be read");
        // The offset applies after the load: a pointer holding 0x1000 and an offset of 8 give
        // 0x1008.
        out_cPlace.address = nTarget + in_cVariable.offset;
        return 0;
    }
    const VariableInfo::Location& cLocation = in_cVariable.location;
    switch (cLocation.place) {
    case VariableInfo::Place::Address:
        out_cPlace.address = uint32_t(cLocation.value) + in_cVariable.offset;
        return 0;
    case VariableInfo::Place::Frame: {
        if (!in_cVariable.inFrame)
            return fail(in_pFunction, CD_ERR_NO_LOCATION, "a frame place outside a frame");
        // The walk below starts from the present frame pointer, so a frame index taken at an
        // earlier stop could lead to a different frame.
        if (cRunner.stopSerial() != in_cVariable.frame.stop)
            return fail(in_pFunction, CD_ERR_EARLIER_STOP_FRAME, "the variable's frame belongs to an earlier stop");
        // Index 0 is the frame of the current FP. Each further step loads the word at the frame
        // address, which is the next frame out, so index 2 takes two loads.
        uint32_t nFrame = cRunner.processor().registers[Sim::Isa::FP];
        for (uint32_t n = 0; n < in_cVariable.frame.index; ++n) {
            if (!cRunner.loadWord(Sim::Processor::DataSpace, nFrame, nFrame))
                return fail(in_pFunction, CD_ERR_CHIP_ACCESS, "the frame chain cannot be read");
        }
        // A negative frame offset works through unsigned wraparound: -8 becomes 0xFFFFFFF8, and
        // added to 0x1000 it gives 0xFF8.
        out_cPlace.address = nFrame + uint32_t(cLocation.value) + in_cVariable.offset;
        return 0;
    }
    case VariableInfo::Place::Register:
        // The cast turns a negative register number into a large one, so one comparison covers
        // both ends. A part at an offset inside a register is refused, because Place can name only
        // a whole one.
        if (uint32_t(cLocation.value) >= Sim::Isa::RegisterCount || in_cVariable.offset != 0)
            return fail(in_pFunction, CD_ERR_DECODE_UNSUPPORTED, "not a whole register");
        out_cPlace.inRegister = true;
        out_cPlace.registerIndex = uint32_t(cLocation.value);
        return 0;
    case VariableInfo::Place::None:
        break;
    }
    // Without a location the most specific reason wins: part of a variable first, then a variable
    // whose locations cover only some program counters, then none at all.
    if (in_cVariable.part)
        return fail(in_pFunction, CD_ERR_CHILD_WITHOUT_LOCATION, "a part of a variable without a location");
    if (in_cVariable.rangeLimited)
        return fail(in_pFunction, CD_ERR_NO_LOCATION_AT_PC, "no location at the program counter");
    return fail(in_pFunction, CD_ERR_NO_LOCATION, "the variable has no location");
}

// 48 for a type without a size or a value that no value block holds.
int shapeOf(const char* in_pFunction, const Variable& in_cVariable, Shape& out_cShape)
{
    const VariableInfo& cInfo = *in_cVariable.info;
    const VariableInfo::Type* pType = in_cVariable.type;
    // The bit-field traits must come from the declared type, because underlying() below yields the
    // base type, whose size and name matter for the rest.
    if (pType && pType->kind == 'm' && pType->bitWidth) {
        out_cShape.bitfield = true;
        out_cShape.bitOffset = pType->bitOffset;
    }
    const VariableInfo::Type* pBase = VariableCatalog::underlying(cInfo, pType);
    if (!pBase || pBase->size == 0)
        return fail(in_pFunction, CD_ERR_DECODE_UNSUPPORTED, "the variable's type has no size");
    ValueData& cValue = out_cShape.value;
    out_cShape.size = pBase->size;
    // Kind 'b' covers integers and floating types alike, so the name tells them apart. "long
    // double" matches too, but counts as float only when it is 4 or 8 bytes wide.
    const bool bFloat = pBase->kind == 'b' && (pBase->name.find("float") != std::string::npos ||
                                               pBase->name.find("double") != std::string::npos);
    cValue.isFloat = bFloat && (pBase->size == 4 || pBase->size == 8);
    // Floats, enumerations and base types without "unsigned" in the name count as signed; a plain
    // "char" is therefore signed.
    cValue.isSigned = cValue.isFloat || pBase->kind == 'e' ||
                      (pBase->kind == 'b' && pBase->name.find("unsigned") == std::string::npos);
    // The names are copied into the value, so a block can be turned into text without going back
    // to its type.
    for (const VariableInfo::Enumerator& cEnumerator : pBase->enumerators)
        cValue.enumerators.emplace_back(cEnumerator.value, cEnumerator.name);
    // A 4-byte integer gives 32, while a 3-bit field in the same 4 bytes gives 3; size remains 4
    // in both cases.
    cValue.bitCount = out_cShape.bitfield ? pType->bitWidth : pBase->size * 8;
    return 0;
}

// Reads the variable's bytes and its value (a bit-field's bits) into the shape's value.
int readInto(const char* in_pFunction, CoreConnection& in_cConnection, const Place& in_cPlace, Shape& io_cShape)
{
    ValueData& cValue = io_cShape.value;
    cValue.bytes.assign(io_cShape.size, 0);
    if (in_cPlace.inRegister) {
        // A register holds 32 bits, so a wider value cannot be there as a whole.
        if (io_cShape.size > 4)
            return fail(in_pFunction, CD_ERR_DECODE_UNSUPPORTED, "wider than a register");
        const uint32_t nRegister = in_cConnection.runner().processor().registers[in_cPlace.registerIndex];
        // Register bytes are laid out least significant first, independent of the core's byte
        // order. That is why the big-endian flag below is never set for a register.
        for (uint32_t n = 0; n < io_cShape.size; ++n)
            cValue.bytes[n] = uint8_t(nRegister >> (8 * n));
    } else if (!in_cConnection.runner().read(Sim::Processor::DataSpace, in_cPlace.address, cValue.bytes.data(),
                                             io_cShape.size)) {
        return fail(in_pFunction, CD_ERR_CHIP_ACCESS, "the variable's memory cannot be read");
    }
    const bool bBig = !in_cPlace.inRegister && bigEndian(in_cConnection);
    cValue.bigEndian = bBig;
    uint64_t nBits = 0;
    // The integer holds 8 bytes at most. For wider values it gets the least significant 8, and the
    // full content remains in bytes.
    const uint32_t nCount = io_cShape.size < 8 ? io_cShape.size : 8;
    // Assembles from the least significant byte up: bytes 12 34 (hex) become 0x1234 on a
    // big-endian core and 0x3412 on a little-endian one.
    for (uint32_t n = 0; n < nCount; ++n)
        nBits |= uint64_t(cValue.bytes[bBig ? io_cShape.size - 1 - n : n]) << (8 * n);
    // Example: 0xB4 with offset 4 and width 3 is shifted to 0xB and masked to 3. Width 64 has its
    // own case because shifting a 64-bit value by 64 is undefined.
    if (io_cShape.bitfield)
        nBits = (nBits >> io_cShape.bitOffset) & (cValue.bitCount >= 64 ? ~0ull : (1ull << cValue.bitCount) - 1);
    cValue.bits = nBits;
    return 0;
}

// The variable's shape, place and current value.
int locateAndRead(const char* in_pFunction, CoreConnection& in_cConnection, const Variable& in_cVariable, Shape& out_cShape,
                  Place& out_cPlace)
{
    // The shape comes first because readInto needs its size and it can fail without touching the
    // core. The first failing step ends the sequence, and its error is the one reported.
    int nResult = shapeOf(in_pFunction, in_cVariable, out_cShape);
    if (!nResult)
        nResult = placeOf(in_pFunction, in_cConnection, in_cVariable, out_cPlace);
    if (!nResult)
        nResult = readInto(in_pFunction, in_cConnection, out_cPlace, out_cShape);
    return nResult;
}

// Common entry of the calls on a variable: finds the variable, then the connection, then makes
// sure they belong together, so that frames and registers are never read from another session's
// core.
template <typename Work>
int valueCall(const char* in_pFunction, void* in_pHandle, void* in_pVariable, Work in_cWork)
{
    return simCall(in_pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        const Variable* pVariable = in_cLibrary.variables().find(in_pVariable);
        if (!pVariable)
            return fail(in_pFunction, CD_ERR_INVALID_HANDLE, "not a variable of a live list");
        CoreConnection* pConnection = in_cLibrary.connection(in_pHandle, in_pFunction);
        // connection() has been given the function name for its error, so its code is passed on
        // without a new text.
        if (!pConnection)
            return LastError::code();
        if (pVariable->session != in_pHandle)
            return fail(in_pFunction, CD_ERR_INVALID_PARAMETER, "a variable of another session");
        return in_cWork(in_cLibrary, *pConnection, *pVariable);
    });
}

} // namespace

int cd_read_variable(void* in_pHandle, void* in_pVariable, void** in_pData)
{
    const char* const pFunction = __func__;
    return valueCall(pFunction, in_pHandle, in_pVariable,
                     [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection, const Variable& in_cVariable) {
        if (!in_pData)
            return fail(pFunction, CD_ERR_INVALID_PARAMETER, "no result pointer");
        Shape cShape;
        Place cPlace;
        if (const int nResult = locateAndRead(pFunction, in_cConnection, in_cVariable, cShape, cPlace))
            return nResult;
        // The block is a copy, detached from the variable: later stops do not change it. It is
        // created only after a successful read, and belongs to the ledger's records until
        // cd_free_variable_data.
        ValueData* pData = new ValueData(std::move(cShape.value));
        in_cLibrary.ledger().add(s_pData, pData);
        *in_pData = pData;
        return int(CD_OK);
    });
}

int cd_write_variable(void* in_pHandle, void* in_pVariable, const void* in_pData)
{
    const char* const pFunction = __func__;
    return valueCall(pFunction, in_pHandle, in_pVariable,
                     [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection, const Variable& in_cVariable) {
        // The cast below relies on this check, since the caller's pointer is untyped.
        if (!in_cLibrary.ledger().contains(s_pData, in_pData))
            return fail(pFunction, CD_ERR_INVALID_HANDLE, "not a value block of this library");
        const ValueData& cData = *static_cast<const ValueData*>(in_pData);
        Shape cShape;
        Place cPlace;
        // Writing starts with a read: the neighbours of a bit-field and any bytes past the eighth
        // must go back unchanged. A variable that cannot be read can therefore not be written.
        int nResult = locateAndRead(pFunction, in_cConnection, in_cVariable, cShape, cPlace);
        uint64_t nBits = cData.bits;
        // A block made from text has no bits yet; they are worked out here, where the target's
        // width, sign and enumerators are known. A block from a read supplies its bits directly.
        if (!nResult && cData.fromText)
            nResult = ValueText::bitsFor(cData, cShape.value, nBits);
        if (nResult)
            return nResult == CD_ERR_INVALID_PARAMETER ? fail(pFunction, nResult, "the value does not fit the variable") : nResult;
        const uint32_t nSize = cShape.size < 8 ? cShape.size : 8;
        const bool bBig = !cPlace.inRegister && bigEndian(in_cConnection);
        // Rebuilds the whole storage unit from the bytes, because the shape's own bits were
        // already cut down to the field.
        uint64_t nWhole = 0;
        for (uint32_t n = 0; n < nSize; ++n)
            nWhole |= uint64_t(cShape.value.bytes[bBig ? cShape.size - 1 - n : n]) << (8 * n);
        if (cShape.bitfield) {
            // Example: unit 0xB4, offset 4, width 3, new value 5. The mask is 0x70, the kept part
            // 0x84, the shifted value 0x50, and the result 0xD4.
            const uint64_t nMask = ((cShape.value.bitCount >= 64 ? ~0ull : (1ull << cShape.value.bitCount) - 1)) << cShape.bitOffset;
            nBits = (nWhole & ~nMask) | ((nBits << cShape.bitOffset) & nMask);
        }
        // Starts from the bytes just read and replaces only those that nBits covers, in the same
        // order in which they were assembled.
        std::vector<uint8_t> cBytes = cShape.value.bytes;
        for (uint32_t n = 0; n < nSize; ++n)
            cBytes[bBig ? cShape.size - 1 - n : n] = uint8_t(nBits >> (8 * n));
        if (cPlace.inRegister) {
            // Joined least significant byte first, the mirror of how readInto split the register.
            uint32_t nRegister = 0;
            for (uint32_t n = 0; n < nSize; ++n)
                nRegister |= uint32_t(cBytes[n]) << (8 * n);
            in_cConnection.runner().setRegister(cPlace.registerIndex, nRegister);
        } else if (!in_cConnection.runner().write(Sim::Processor::DataSpace, cPlace.address, cBytes.data(), cShape.size)) {
            return fail(pFunction, CD_ERR_INVALID_ADDRESS, "the variable's memory is not writable");
        }
        return int(CD_OK);
    });
}

int cd_variable_data_to_string(int in_nFormat, const void* in_pData, const char** in_pText)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_cLibrary.ledger().contains(s_pData, in_pData) || !in_pText)
            return fail(pFunction, CD_ERR_INVALID_HANDLE, "not a value block of this library");
        std::string cText;
        if (const int nResult = ValueText::toText(in_nFormat, *static_cast<const ValueData*>(in_pData), cText))
            return fail(pFunction, nResult, "no text in format " + std::to_string(in_nFormat));
        // The text needs its own storage to outlive cText. The extra byte holds the terminating
        // zero, and the array form of new matches the delete[] in cd_free_string.
        char* pText = new char[cText.size() + 1];
        std::memcpy(pText, cText.c_str(), cText.size() + 1);
        in_cLibrary.ledger().add(s_pString, pText);
        *in_pText = pText;
        return int(CD_OK);
    });
}

int cd_variable_string_to_data(int in_nFormat, const char* in_pText, void** in_pData)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_pText || !in_pData)
            return fail(pFunction, CD_ERR_INVALID_PARAMETER, "no text or no result pointer");
        // Held by a unique_ptr so that a refused text frees the block on return.
        auto pData = std::make_unique<ValueData>();
        // The text is only parsed here. Whether it fits a variable shows when cd_write_variable is
        // called, as no target is known yet.
        if (ValueText::fromText(in_nFormat, in_pText, *pData) != 0)
            return fail(pFunction, CD_ERR_INVALID_PARAMETER,
                        "'" + std::string(in_pText) + "' is no value in format " + std::to_string(in_nFormat));
        // Entered in the ledger before ownership is released; if the entry threw, the block would
        // still be freed.
        in_cLibrary.ledger().add(s_pData, pData.get());
        *in_pData = pData.release();
        return int(CD_OK);
    });
}

int cd_free_variable_data(void* in_pData)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        // Taking the entry out comes before deleting, so a second call with the same pointer finds
        // nothing and reports an invalid handle.
        if (!in_cLibrary.ledger().remove(s_pData, in_pData))
            return fail(pFunction, CD_ERR_INVALID_HANDLE, "not a value block to give back");
        // The cast back is needed for the destructor of ValueData to run and free its bytes, names
        // and text.
        delete static_cast<ValueData*>(in_pData);
        return int(CD_OK);
    });
}

int cd_free_string(const char* in_pText)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        // A value block passed here was entered under the other kind and must go through
        // cd_free_variable_data, since the two are deleted differently.
        if (!in_cLibrary.ledger().remove(s_pString, in_pText))
            return fail(pFunction, CD_ERR_INVALID_HANDLE, "not a text to give back");
        delete[] in_pText;
        return int(CD_OK);
    });
}

int cd_get_address_of_variable(void* in_pHandle, void* in_pVariable, const void** in_pAddress)
{
    const char* const pFunction = __func__;
    return valueCall(pFunction, in_pHandle, in_pVariable,
                     [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection, const Variable& in_cVariable) {
        if (!in_pAddress)
            return fail(pFunction, CD_ERR_INVALID_PARAMETER, "no result pointer");
        Place cPlace;
        // Only the place is worked out, so this also succeeds for a type without a size. For a
        // bit-field the address is that of its storage unit, without the bit offset.
        if (const int nResult = placeOf(pFunction, in_cConnection, in_cVariable, cPlace))
            return nResult;
        if (cPlace.inRegister)
            return fail(pFunction, CD_ERR_REGISTER_ONLY, "the variable lives in a register");
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), cPlace.address, Sim::Processor::DataSpace);
        return int(CD_OK);
    });
}

} // namespace Device
} // namespace Morvanth
